// A part of 100,000 elements opened through File > Open in the whole program on the simulated
// machine: an element changed where it stands by the operator's controls is on the very next live
// frame, the live and the pick image the same as a full redraw of that frame (every element
// projected, nothing kept from the frame before).
#include "wholeprogram.h"
#include "engineerlevel.h"

#include "filechoice.h"
#include "passwordform.h"
#include "passwordstore.h"
#include "point2d.h"
#include "projectfile.h"
#include "whenshown.h"

#include "aboutbox.h"
#include "boundset.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <fstream>
#include <sstream>

namespace {

using namespace wholeprogram;
namespace fs = std::filesystem;

constexpr std::size_t kBlock = 1000;
constexpr std::size_t kBlocks = 100;

// The element texts of a set, without the unit line.
std::string ElementsText(TGeometricSet& set) {
    std::ostringstream out;
    {
        const TGeometricSet::TViewScope scope(set);
        WriteProject(out, false, set.Elements);
    }
    const std::string text = out.str();
    return text.substr(text.find('\n') + 1);
}

// A block of points, lines and circles in a square of side mm from (x, y) on, the target last
// when there is one.
std::string Block(double x, double y, double side, const TImgPoint* target) {
    TBoundSet rig(160, 120);
    const std::size_t bulk = target ? kBlock - 1 : kBlock;
    const auto at = [&](std::size_t i, double dx = 0) {
        TImgPoint point;
        point.RealX = x + side * static_cast<double>(i % 40) / 40 + dx;
        point.RealY = y + side * static_cast<double>(i / 40) / 25;
        return point;
    };
    for (std::size_t i = 0; i < bulk; ++i) {
        if (i % 3 == 0) {
            TImgPoint point = at(i);
            rig.set.AddImageElement(point);
        } else if (i % 3 == 1) {
            TImgLine line;
            line.StartPoint = at(i);
            line.EndPoint = at(i, side / 80);
            rig.set.AddImageElement(line);
        } else {
            TImgCircle circle;
            circle.Center = at(i);
            circle.Radius = side / 200;
            circle.Diameter = 2 * circle.Radius;
            rig.set.AddImageElement(circle);
        }
    }
    if (target) {
        TImgPoint point = *target;
        rig.set.AddImageElement(point);
    }
    EXPECT_EQ(rig.set.Elements.size(), kBlock);
    return ElementsText(rig.set);
}

// A pixel of the element in the drawing's hit map, where the mouse picks it.
QPoint DrawnPixelOf(std::size_t index) {
    const QImage& map = MainForm->InspectionBackImage1->Picture.Picture();
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x)
            if (tavro::ColorFromRgb(map.pixel(x, y)) == index) return {x, y};
    ADD_FAILURE() << "element " << index << " is not on the drawing";
    return {};
}

void Hover(QWidget* view, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

// The two images as the live loop left them after a frame, and as a full redraw of the same frame
// draws them: culling and the kept element layer off for it.
struct TFrameCheck {
    bool sameLive = false, samePick = false;
    int labelRed = 0;
};

TFrameCheck CheckFrame() {
    TMeasureUI& ui = MainForm->MeasureUI;
    const QImage live = MainForm->imageRawImage->Picture.Picture().copy();
    const QImage pick = MainForm->PlotImage->Picture.Picture().copy();
    ui.CullElements = ui.KeepElementLayer = false;
    MainForm->DisplayFrame();
    ui.CullElements = ui.KeepElementLayer = true;
    const QImage fullLive = MainForm->imageRawImage->Picture.Picture();
    TFrameCheck check;
    check.sameLive = live == fullLive;
    check.samePick = pick == MainForm->PlotImage->Picture.Picture();
    // The target's coordinate label starts left of the view, at mid-height.
    const int mid = fullLive.height() / 2;
    for (int y = mid; y < mid + 20; ++y)
        for (int x = 0; x < 80; ++x)
            if (tavro::ColorFromRgb(fullLive.pixel(x, y)) == clRed) ++check.labelRed;
    return check;
}

// A wait with the window's events running, generous for a part this large under a sanitiser.
template <class Done> bool LongWaitFor(Done done) {
    return WaitFor(done, std::chrono::seconds(180));
}

// Checks the first live frame on which the condition holds against its full redraw, from the
// moment it is made until it is dropped.
class TNextFrameCheck {
public:
    explicit TNextFrameCheck(std::function<bool()> condition) {
        connection_ = QObject::connect(MainForm->timerLive, &QTimer::timeout, [this, condition] {
            if (checked_ || !condition()) return;
            check_ = CheckFrame();
            checked_ = true;
        });
    }
    ~TNextFrameCheck() { QObject::disconnect(connection_); }
    TNextFrameCheck(const TNextFrameCheck&) = delete;
    TNextFrameCheck& operator=(const TNextFrameCheck&) = delete;
    bool Wait() {
        return LongWaitFor([this] { return checked_; });
    }
    const TFrameCheck& Check() const { return check_; }

private:
    QMetaObject::Connection connection_;
    bool checked_ = false;
    TFrameCheck check_;
};

class LargePart : public Program {
protected:
    void PrepareFolder(const fs::path& folder) override {
        ASSERT_TRUE(WriteEngineerPasswords(folder));
    }

    // The engineer's level, through the about box's logo and the password window.
    static void UnlockEngineerLevel() { UnlockThroughAbout(); }
};

// The operator toggles the coordinate label of a point that stands just left of the live view by
// picking it twice in the drawing with the callout input on: the label reaches into the view.
TEST_F(LargePart, ALabelToggledInTheDrawingIsOnTheNextLiveFrameAtAHundredThousandElements) {
    UnlockEngineerLevel();
    ASSERT_TRUE(WaitFor([] { return MainForm->Btn_bCall->isVisible() && MainForm->Btn_bCall->isEnabled(); }));
    MainForm->Btn_bCall->click();
    ASSERT_TRUE(MainForm->bUsePickColour);
    ASSERT_TRUE(PlaceStage(0, 0));

    // Where the view's pixels stand on the stage now: the target 30 px left of the view, the rest
    // of the part a few thousand pixels away, beyond every drawing's reach.
    const TImage& view = MainForm->imageRawImage->Picture;
    const auto stageAt = [](double x, double y) {
        TImgPoint point;
        point.PixelX = x;
        point.PixelY = y;
        MainForm->Calibrate.PointToStage(point);
        return point;
    };
    const TImgPoint target = stageAt(-30, view.Height() / 2);
    const TImgPoint far = stageAt(4000, 4000);
    const double side = std::hypot(far.RealX - target.RealX, far.RealY - target.RealY) / 2;
    const fs::path file = Folder() / "large.kdp";
    {
        const std::string bulk = Block(far.RealX, far.RealY, side, nullptr);
        std::ofstream out(file, std::ios::binary);
        out << ProjectUnitLine(false, kBlock * kBlocks);
        for (std::size_t n = 0; n + 1 < kBlocks; ++n)
            out << bulk;
        out << Block(far.RealX, far.RealY, side, &target);
        ASSERT_TRUE(out.good());
    }

    tavro::FileChoiceRecorder files;
    files.Answer(file.string());
    MainForm->Open->trigger();
    const std::size_t last = kBlock * kBlocks - 1;
    ASSERT_EQ(MainForm->GeometricSet.Elements.size(), last + 1);
    const auto* point = dynamic_cast<const TPoint2D*>(MainForm->GeometricSet.Elements[last].get());
    ASSERT_NE(point, nullptr);
    ASSERT_FALSE(point->RecallMark);

    // Before: the culled frames are the full ones, and no label is in view.
    {
        int frames = 0;
        TNextFrameCheck before([&] { return ++frames > 2; });
        ASSERT_TRUE(before.Wait());
        EXPECT_TRUE(before.Check().sameLive && before.Check().samePick);
        EXPECT_EQ(before.Check().labelRed, 0);
    }

    // The point picked twice in the drawing, each time with the mouse over it first; the first
    // frame after the toggle is checked wherever it comes (between the press and the release too).
    const QPoint at = DrawnPixelOf(last);
    Hover(MainForm->InspectImg, at);
    ASSERT_EQ(MainForm->GeometricSet.Current, static_cast<int>(last));
    Click(MainForm->InspectImg, Qt::RightButton, at);
    ASSERT_EQ(MainForm->CombineImageElement.Count(), 1);
    Hover(MainForm->InspectImg, at);
    TNextFrameCheck after([point] { return point->RecallMark; });
    Click(MainForm->InspectImg, Qt::RightButton, at);
    ASSERT_TRUE(point->RecallMark);
    ASSERT_TRUE(after.Wait());
    EXPECT_GT(after.Check().labelRed, 20) << "the label reaches into the view";
    EXPECT_TRUE(after.Check().sameLive) << "live image";
    EXPECT_TRUE(after.Check().samePick) << "pick image";
}

} // namespace
