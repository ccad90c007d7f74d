// The whole program on the simulated machine: started as the entry starts it on a fresh machine
// folder, the live loop running on its timer, a hole of the test part measured with the
// interactive circle tool by three clicks on its edge and a right click.
#include "mainform.h"

#include "appwindows.h"
#include "camera.h"
#include "circle.h"
#include "imagewidget.h"
#include "machine.h"
#include "programentry.h"
#include "shiftstate.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include "startuptest.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

namespace sim = tavro::sim;

// The test part's hole of radius 0.6 mm at (-4, -1.8).
constexpr sim::Vec2 kHole{-4.0, -1.8};
constexpr double kHoleRadius = 0.6;
// The grabber's frame is the camera picture less this crop.
constexpr int kCropLeft = 64;
constexpr int kCropTop = 48;

void Click(QWidget* view, Qt::MouseButton button, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), view->mapToGlobal(QPointF(at)), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), view->mapToGlobal(QPointF(at)), button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &release);
}

class Mission : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* home = std::getenv("TAVRO_HOME")) savedHome_ = home;
        ::setenv("TAVRO_HOME", dir_.path().toUtf8().constData(), 1);
        program = std::make_unique<TProgram>(10);
        ASSERT_TRUE(program->Start());
        ASSERT_NE(MainForm, nullptr);
        // The live loop runs on its timer; the camera starts on its fourth event.
        ASSERT_TRUE(WaitFor([] { return MainForm->timerLive->isActive() && MainForm->P_Camera->isChecked(); }));
    }
    void TearDown() override {
        program.reset();
        ::setenv("TAVRO_HOME", savedHome_.c_str(), 1);
    }

    // The stage placed at once, then live frames until the picture shows the new place.
    void PlaceStage(double x, double y) {
        sim::TheMachine().PlaceAt(sim::Axis::X, x);
        sim::TheMachine().PlaceAt(sim::Axis::Y, y);
        int ticks = 0;
        ASSERT_TRUE(WaitFor([&] {
            const bool there = std::abs(MainForm->StageX - x) < 0.01 && std::abs(MainForm->StageY - y) < 0.01;
            ticks = there ? ticks + 1 : 0;
            return ticks > 3;
        }));
    }

    // Three clicks on the hole's edge, a right click, and the circle the part gained.
    const TCircle* MeasureHole() {
        MainForm->Btn_ToolOfCircleMeasuring->click();
        const sim::CameraGeometry geometry = sim::Camera(sim::TheMachine()).Geometry();
        const std::size_t before = MainForm->GeometricSet.Elements.size();
        for (double degrees : {30.0, 150.0, 270.0}) {
            const double a = degrees * std::numbers::pi / 180.0;
            const sim::Vec2 edge{kHole.x + kHoleRadius * std::cos(a), kHole.y + kHoleRadius * std::sin(a)};
            const sim::Vec2 pixel = geometry.StageToPixel(edge);
            Click(MainForm->imageRawImage, Qt::LeftButton,
                  QPoint(static_cast<int>(std::lround(pixel.x)) - kCropLeft,
                         static_cast<int>(std::lround(pixel.y)) - kCropTop));
        }
        const sim::Vec2 centre = geometry.StageToPixel(kHole);
        Click(MainForm->imageRawImage, Qt::RightButton,
              QPoint(static_cast<int>(centre.x) - kCropLeft, static_cast<int>(centre.y) - kCropTop));
        if (MainForm->GeometricSet.Elements.size() != before + 1) return nullptr;
        return dynamic_cast<const TCircle*>(MainForm->GeometricSet.Elements.back().get());
    }

    std::unique_ptr<TProgram> program;
    tavro::ShiftKeyOverride shiftUp{false};

private:
    QTemporaryDir dir_;
    std::string savedHome_;
};

TEST_F(Mission, ThreeClicksOnAHoleEdgeMeasureItsCircle) {
    // The hole in view, off the lens centre.
    PlaceStage(-3.7, -1.6);
    const TCircle* circle = MeasureHole();
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(MainForm->GeometricSet.Elements.size(), 1u);
    EXPECT_EQ(circle->Name, "Circle");
    EXPECT_NEAR(circle->Diameter, 2 * kHoleRadius, 0.001);
    EXPECT_NEAR(circle->GetCenter().GlobalX, kHole.x, 0.005);
    EXPECT_NEAR(circle->GetCenter().GlobalY, kHole.y, 0.005);
    // The object grid shows the new circle.
    bool shown = false;
    const TStringGrid& grid = MainForm->ObjectStringGridModel;
    for (int row = 0; row < grid.RowCount(); ++row)
        for (int col = 0; col < grid.ColCount(); ++col)
            shown = shown || grid.Cell(col, row).find("1.2") != std::string::npos;
    EXPECT_TRUE(shown);

    // The stage moved by 0.3 mm: the same centre.
    const TPoint2D first = circle->GetCenter();
    PlaceStage(-3.4, -1.6);
    const TCircle* second = MeasureHole();
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(second->GetCenter().GlobalX, first.GlobalX, 0.005);
    EXPECT_NEAR(second->GetCenter().GlobalY, first.GlobalY, 0.005);
    EXPECT_NEAR(second->Diameter, 2 * kHoleRadius, 0.001);
}

} // namespace
