#pragma once
// The whole program on the simulated machine, started as the entry starts it on a fresh machine
// folder of its own, the live loop running on its timer; and what an operator does with it through
// its controls: the stage placed, a hole of the test part measured with the interactive circle
// tool by three clicks on its edge and a right click.
#include "mainform.h"

#include "appwindows.h"
#include "camera.h"
#include "circle.h"
#include "imagewidget.h"
#include "machine.h"
#include "programentry.h"
#include "scenes.h"
#include "shiftstate.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "startuptest.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

namespace wholeprogram {

namespace sim = tavro::sim;

// The test part's hole of radius 0.6 mm at (-4, -1.8).
inline constexpr sim::Vec2 kHole = sim::TestPartLayout::smallHole;
inline constexpr double kHoleRadius = sim::TestPartLayout::smallHoleRadius;
// The grabber's frame is the camera picture less this crop.
inline constexpr int kCropLeft = 64;
inline constexpr int kCropTop = 48;

// A hand's click: what the press set going (a refresh, a repaint) runs before the release comes.
inline void Click(QWidget* view, Qt::MouseButton button, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), view->mapToGlobal(QPointF(at)), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    QCoreApplication::processEvents();
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), view->mapToGlobal(QPointF(at)), button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &release);
}

// The stage placed at once, then live frames until the readouts show the new place.
inline bool PlaceStage(double x, double y) {
    sim::TheMachine().PlaceAt(sim::Axis::X, x);
    sim::TheMachine().PlaceAt(sim::Axis::Y, y);
    int ticks = 0;
    return WaitFor([&] {
        const bool there = std::abs(MainForm->StageX - x) < 0.01 && std::abs(MainForm->StageY - y) < 0.01;
        ticks = there ? ticks + 1 : 0;
        return ticks > 3;
    });
}

// Three clicks on the hole's edge (or offRim pixels outside it, inside when negative, as a hand
// clicks), a right click, and the circle the part gained (null: none).
inline const TCircle* MeasureHole(double offRim = 0) {
    MainForm->Btn_ToolOfCircleMeasuring->click();
    const sim::CameraGeometry geometry = sim::Camera(sim::TheMachine()).Geometry();
    const std::size_t before = MainForm->GeometricSet.Elements.size();
    for (double degrees : {30.0, 150.0, 270.0}) {
        const double a = degrees * std::numbers::pi / 180.0;
        const double r = kHoleRadius + offRim * geometry.mmPerPixel;
        const sim::Vec2 edge{kHole.x + r * std::cos(a), kHole.y + r * std::sin(a)};
        const sim::Vec2 pixel = geometry.StageToPixel(edge);
        Click(MainForm->imageRawImage, Qt::LeftButton,
              QPoint(static_cast<int>(std::lround(pixel.x)) - kCropLeft,
                     static_cast<int>(std::lround(pixel.y)) - kCropTop));
        const auto seen = MainForm->LiveFramesShown;
        if (!WaitFor([&] { return MainForm->LiveFramesShown >= seen + 3; })) return nullptr;
    }
    // A hand takes a few frames to reach the right button: the live image shows the tool meanwhile.
    const auto shown = MainForm->LiveFramesShown;
    if (!WaitFor([&] { return MainForm->LiveFramesShown >= shown + 3; })) return nullptr;
    const sim::Vec2 centre = geometry.StageToPixel(kHole);
    Click(MainForm->imageRawImage, Qt::RightButton,
          QPoint(static_cast<int>(centre.x) - kCropLeft, static_cast<int>(centre.y) - kCropTop));
    if (MainForm->GeometricSet.Elements.size() != before + 1) return nullptr;
    return dynamic_cast<const TCircle*>(MainForm->GeometricSet.Elements.back().get());
}

// Waits until the live loop has run this many more times.
inline bool LiveTicks(int count) {
    int ticks = 0;
    const QMetaObject::Connection counting =
        QObject::connect(MainForm->timerLive, &QTimer::timeout, [&] { ++ticks; });
    const bool done = WaitFor([&] { return ticks >= count; });
    QObject::disconnect(counting);
    return done;
}

// The program started on a machine folder of its own, the camera live.
class Program : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* home = std::getenv("TAVRO_HOME")) savedHome_ = home;
        ::setenv("TAVRO_HOME", dir_.path().toUtf8().constData(), 1);
        PrepareFolder(Folder());
        program = std::make_unique<TProgram>(10);
        ASSERT_TRUE(program->Start());
        ASSERT_NE(MainForm, nullptr);
        // The live loop runs on its timer; the camera starts on its fourth event.
        ASSERT_TRUE(
            WaitFor([] { return MainForm->timerLive->isActive() && MainForm->P_Camera->isChecked(); }));
    }
    void TearDown() override {
        program.reset();
        ::setenv("TAVRO_HOME", savedHome_.c_str(), 1);
    }
    // What the folder holds before the program starts (nothing: a first start).
    virtual void PrepareFolder(const std::filesystem::path&) {}
    std::filesystem::path Folder() const { return dir_.path().toStdString(); }

    std::unique_ptr<TProgram> program;
    tavro::ShiftKeyOverride shiftUp{false};

private:
    QTemporaryDir dir_;
    std::string savedHome_;
};

} // namespace wholeprogram
