// The measurement dispatcher and the reference-frame captures on a simulated frame: two discs
// and two bars rendered into the window's colour frame, pixels mapped one to one to millimetres.
#include "mainform.h"

#include "countercard.h"
#include "fundamentalfm.h"
#include "kdmessage.h"
#include "scene.h"
#include "services.h"

#include <QCheckBox>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using tavro::sim::Colour;
using tavro::sim::Shape;
using tavro::sim::Vec2;

constexpr int kWidth = 640, kHeight = 480;
constexpr double kRadius = 50;
const Vec2 kDiscA{200, 200}, kDiscB{440, 200};
// A horizontal bar whose top edge is y = 380 and a vertical bar whose left edge is x = 580.
constexpr int kBarTop = 380, kBarLeft = 580;

const tavro::sim::View kView{{0, 0}, 1.0, 0.0};

// Turns a pixel position into table coordinates through the same view that renders the frame, so
// shapes can be placed by the pixels where the tests later press.
Vec2 Table(Vec2 pixel) {
    return tavro::sim::ToTable(kView, kWidth, kHeight, pixel);
}

void RenderParts(KzImageC24& frame) {
    // The rectangles are given by centre and size. The horizontal bar has its centre at y = 410
    // and height 60, so its top edge is 410 - 30 = 380, and it spans x = 100 to 540. The vertical
    // bar has its centre at x = 600 and width 40, so its left edge is 580, and it spans y = 100 to
    // 300.
    const tavro::sim::Scene scene{Colour::Gray(220),
                                  {Shape::Disc(Table(kDiscA), kRadius, Colour::Gray(40)),
                                   Shape::Disc(Table(kDiscB), kRadius, Colour::Gray(40)),
                                   Shape::Rectangle(Table({320, kBarTop + 30}), 440, 60, 0, Colour::Gray(40)),
                                   Shape::Rectangle(Table({kBarLeft + 20, 200}), 40, 200, 0, Colour::Gray(40))}};
    frame.Resize(kWidth, kHeight);
    tavro::sim::RenderColour(scene, kView, {}, frame.PixelAddress(0, 0), kWidth, kHeight, frame.GetPitch());
}

// Pixels are millimetres (the stage offset aside).
void IdentityCalibration(TCalibrate& calibrate) {
    calibrate.CalibrateMethod = TCalibrate::MethodLinear;
    const double a[6] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0};
    for (int i = 0; i < 6; ++i)
        calibrate.CoeffLinear(i, 0) = a[i];
}

enum class Press { Left, Right, Middle };
struct Action {
    Press press;
    int x, y;
};

// Three points on a disc's rim, two on a bar's edge.
std::vector<Action> Rim(Vec2 centre, int count = 3) {
    std::vector<Action> picks;
    for (int i = 0; i < count; ++i) {
        // The step is a third of a turn in radians. For kDiscA the rounded picks are (250, 200),
        // (175, 243) and (175, 157). A count of 2 gives the first two, one short of what a circle
        // fit needs.
        const double a = i * 2.0943951;
        picks.push_back({Press::Left, static_cast<int>(std::lround(centre.x + kRadius * std::cos(a))),
                         static_cast<int>(std::lround(centre.y + kRadius * std::sin(a)))});
    }
    return picks;
}
std::vector<Action> TopEdge(int count = 2) {
    std::vector<Action> picks;
    // The picks lie at x = 150, 300 and so on, within the bar's span of 100 to 540 for the one or
    // two points used here.
    for (int i = 0; i < count; ++i)
        picks.push_back({Press::Left, 150 + 150 * i, kBarTop});
    return picks;
}
std::vector<Action> LeftEdge() {
    return {{Press::Left, kBarLeft, 140}, {Press::Left, kBarLeft, 260}};
}
// Closes a point set, where the place of the press does not matter to the tests. The object circle
// rows give their right presses real positions instead, inside the discs.
const Action kRight{Press::Right, 0, 0};

// Takes the left side by value and appends to that copy, so a row can chain picks and presses in
// the order they are dispatched. The overload below appends a single press such as kRight.
std::vector<Action> operator+(std::vector<Action> a, const std::vector<Action>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<Action> operator+(std::vector<Action> a, const Action& b) {
    a.push_back(b);
    return a;
}

class Dispatcher : public ::testing::Test {
protected:
    // One form serves the whole suite. Whatever a test changes on it lasts into the next test
    // unless SetUp or the test itself puts it back.
    static void SetUpTestSuite() {
        form_ = new TMainForm;
        form_->FormCreate();
    }
    static void TearDownTestSuite() {
        delete form_;
        form_ = nullptr;
    }
    // Puts the shared form back to a known start: language 0 for the texts, a fresh frame and
    // calibration, nothing armed, and no steps, elements or points. Tests also call it directly to
    // begin again halfway through.
    void SetUp() override {
        TMainForm& f = Form();
        MessageTable().SetLanguage(0);
        IdentityCalibration(f.Calibrate);
        RenderParts(f.ColorImage);
        f.AutoInspection.Steps.clear();
        f.AutoInspection.FrameArmed = 0;
        f.AutoInspection.InsertMode = 0;
        f.GeometricSet.ReturnToMachineFrame();
        f.GeometricSet.Elements.clear();
        f.MeasureUI.Measure.PickedPoints.clear();
        f.MeasureUI.ClickPoints.clear();
        f.ResetFrameCapture();
    }
    static TMainForm& Form() { return *form_; }

    // The reference-frame dialog confirmed with a method and the set-as-part box.
    void Arm(QToolButton* TFundamentalFm::*method, bool partFrame) {
        TMainForm& f = Form();
        // The dialog works on the form's own inspection and picked points, so confirming it leaves
        // its step and the armed state where MeasureDispatch finds them. The show and OK handlers
        // are called directly, without a modal loop.
        TFundamentalFm dialog(&f.AutoInspection, &f.MeasureUI.Measure.PickedPoints, {}, {});
        dialog.FormShow();
        (dialog.*method)->setChecked(true);
        dialog.ObjectFundamentalCbx->setChecked(partFrame);
        dialog.Btn_OKClick();
        // A confirmed dialog restarts the capture at the first element. A definition abandoned at
        // stage 1 would otherwise leave its stage behind for the next one.
        if (dialog.Confirmed) f.ResetFrameCapture();
    }
    void Run(const std::vector<Action>& actions) {
        for (const Action& a : actions) {
            const TMouseButton button = a.press == Press::Left    ? mbLeft
                                        : a.press == Press::Right ? mbRight
                                                                  : mbMiddle;
            // The shift state is empty for every press sent this way. An armed capture still takes
            // such left presses as points, whereas the idle pick tool ignores them until ssLeft is
            // set.
            Form().MeasureDispatch(a.x, a.y, button, TShiftState());
        }
    }
    // The first kind is the step the dialog records, and each captured element adds one more. Two
    // point-set circles therefore read 1003, 1004, 1005.
    std::vector<int> Kinds() const {
        std::vector<int> kinds;
        for (const auto& step : form_->AutoInspection.Steps)
            kinds.push_back(step.Kind);
        return kinds;
    }
private:
    static TMainForm* form_;
};
TMainForm* Dispatcher::form_ = nullptr;

std::string Text(int index) {
    return MessageTable().Text(index);
}

TEST_F(Dispatcher, PressesCaptureTheDefinitions) {
    using M = QToolButton* TFundamentalFm::*;
    struct Case {
        const char* name;
        M method; // null: the document armed by hand with `kind`
        int kind;
        bool partFrame;
        std::vector<Action> actions;
        std::vector<int> kinds;
        std::size_t elements;
        std::vector<std::string> texts;
        // Expected FundamentalStage: 0 while the first element is awaited, 1 once it has been
        // captured, and 0 again when the second completes the definition.
        std::uint32_t stage;
        bool armed;
        // True just for the rows that complete both elements with partFrame set. The object
        // circles complete as well, but without the box no frame is built.
        bool frameBuilt;
    };
    const std::string reInput = "Re input point set";
    const Case cases[] = {
        {"a recorded kind does nothing", nullptr, 1002, false, {kRight}, {}, 0, {}, 0, true, false},
        {"kind 1000 does nothing", nullptr, 1000, false, {kRight}, {}, 0, {}, 0, true, false},
        {"two point-set circles build the X axis", &TFundamentalFm::PointCircleSbt, 0, true,
         Rim(kDiscA) + kRight + Rim(kDiscB) + kRight, {1003, 1004, 1005}, 2, {}, 0, false, true},
        {"two points: texts 1003 and 3029, then a third point succeeds", &TFundamentalFm::PointCircleSbt, 0, true,
         Rim(kDiscA, 2) + kRight, {1003}, 0, {Text(1003), Text(3029)}, 0, true, false},
        {"object circles without set-as-part: steps and elements, no frame", &TFundamentalFm::ObjctCircleSbt, 0,
         false, {{Press::Right, 200, 200}, {Press::Right, 440, 200}}, {1003, 1004, 1005}, 2, {}, 0, false, false},
        {"a failing line stays at stage 1", &TFundamentalFm::PointCirclePointLineSbt, 0, true,
         Rim(kDiscA) + kRight + TopEdge(1) + kRight, {1006, 1007}, 1, {Text(1003), reInput}, 1, true, false},
        {"circle and point-set line", &TFundamentalFm::PointCirclePointLineSbt, 0, true,
         Rim(kDiscA) + kRight + TopEdge() + kRight, {1006, 1007, 1008}, 2, {}, 0, false, true},
        {"two point-set lines", &TFundamentalFm::PointLineSbt, 0, true,
         TopEdge() + kRight + LeftEdge() + kRight, {1009, 1010, 1011}, 2, {}, 0, false, true},
        {"one click point: the manual line fails", &TFundamentalFm::PointCircleManualLineSbt, 0, true,
         Rim(kDiscA) + kRight + Action{Press::Left, 300, 400} + kRight, {1012, 1013}, 1, {reInput}, 1, true, false},
        {"circle and manual line", &TFundamentalFm::PointCircleManualLineSbt, 0, true,
         Rim(kDiscA) + kRight + Action{Press::Left, 100, 400} + Action{Press::Left, 500, 400} + kRight,
         {1012, 1013, 1014}, 2, {}, 0, false, true},
        {"a middle press while armed does nothing", &TFundamentalFm::PointCircleSbt, 0, true,
         Rim(kDiscA) + Action{Press::Middle, 0, 0}, {1003}, 0, {}, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture runs SetUp once for the whole test, so each row calls it again. Without this
        // the steps, elements and stage of one row would count in the next.
        SetUp();
        TMainForm& f = Form();
        // Created anew for each row, so the texts compared below are the boxes of this row alone.
        tavro::MessageBoxRecorder boxes;
        if (c.method) {
            Arm(c.method, c.partFrame);
        } else {
            f.AutoInspection.FrameArmed = 1;
            f.AutoInspection.InputStep.Kind = static_cast<std::int16_t>(c.kind);
        }
        Run(c.actions);
        std::vector<std::string> texts;
        for (const auto& call : boxes.Calls())
            texts.push_back(call.text);
        EXPECT_EQ(Kinds(), c.kinds);
        EXPECT_EQ(f.GeometricSet.Elements.size(), c.elements);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(f.FundamentalStage, c.stage);
        EXPECT_EQ(f.AutoInspection.FrameArmed != 0, c.armed);
        EXPECT_EQ(f.GeometricSet.Grid.RotatedTranslated, c.frameBuilt);
        // Every recorded step carries the scale reading.
        for (std::size_t i = 1; i < f.AutoInspection.Steps.size(); ++i)
            EXPECT_DOUBLE_EQ(f.AutoInspection.Steps[i].StageX, f.CounterCard->GetPosition(0));
    }
}

TEST_F(Dispatcher, FailuresKeepWhatWasGathered) {
    TMainForm& f = Form();
    tavro::MessageBoxRecorder boxes;
    Arm(&TFundamentalFm::PointCircleSbt, false);
    // Two points are too few for a circle, so the right press fails. The picks must survive,
    // because the next presses build on them.
    Run(Rim(kDiscA, 2) + kRight);
    EXPECT_EQ(f.MeasureUI.Measure.PickedPoints.size(), 2u) << "the points stay picked";
    // (200, 150) is the topmost point of kDiscA, 50 above its centre. Together with the two kept
    // picks it makes three, and the same definition now goes through.
    Run(std::vector<Action>{{Press::Left, 200, 150}, kRight});
    EXPECT_EQ(Kinds(), (std::vector<int>{1003, 1004}));
    EXPECT_TRUE(f.MeasureUI.Measure.PickedPoints.empty()) << "a successful fit empties them";
    EXPECT_EQ(f.MeasureUI.Measure.ToolCode, 20 + 1) << "edge picking leaves the automatic circle tool";

    // The manual line: after the circle left presses collect click points; a failure returns
    // them to edge picking while the definition stays at stage 1.
    SetUp();
    Arm(&TFundamentalFm::PointCircleManualLineSbt, true);
    Run(Rim(kDiscA) + kRight);
    // The captured circle switches left presses from edge picking to plain click points, so the
    // next press must land in ClickPoints and leave PickedPoints empty.
    EXPECT_TRUE(f.AutoInspection.ManualLineInput);
    Run({{Press::Left, 300, 400}});
    EXPECT_EQ(f.MeasureUI.ClickPoints.size(), 1u);
    EXPECT_TRUE(f.MeasureUI.Measure.PickedPoints.empty());
    Run({kRight});
    EXPECT_FALSE(f.AutoInspection.ManualLineInput);
    // With ManualLineInput off again, the same kind of left press is an edge pick: it goes into
    // PickedPoints, although the stage is still 1.
    Run({{Press::Left, 150, kBarTop}});
    EXPECT_EQ(f.MeasureUI.Measure.PickedPoints.size(), 1u);
    EXPECT_EQ(f.FundamentalStage, 1u);
}

TEST_F(Dispatcher, CrossLineRecordsThePointUnderTheCross) {
    TMainForm& f = Form();
    Arm(&TFundamentalFm::CrossLineSbt, false);
    // Both values are exact in binary, so the float fields compare equal to the double constants
    // below without a tolerance.
    f.StageX = 12.5f;
    f.StageY = -3.25f;
    Run({kRight});
    // The cross line needs a single right press: 1001 is the dialog's step and 1002 the recorded
    // point. RefX and RefY come from the form's stage position, StageY from the counter card.
    ASSERT_EQ(Kinds(), (std::vector<int>{1001, 1002}));
    const auto& step = f.AutoInspection.Steps[1];
    EXPECT_EQ(step.RefX, 12.5);
    EXPECT_EQ(step.RefY, -3.25);
    EXPECT_EQ(step.StageY, f.CounterCard->GetPosition(1));
    EXPECT_TRUE(f.GeometricSet.Elements.empty());
    EXPECT_FALSE(f.AutoInspection.FrameArmed);
}

TEST_F(Dispatcher, IdlePressesAndUnarmedLeftPressesGoWhereTheyBelong) {
    TMainForm& f = Form();
    // Counts the hook that runs after a press. The armed press below must leave it at 0, and the
    // two idle presses bring it to 2, including the one that picks nothing.
    int followUps = 0;
    f.AfterStagePointPress = [&] { ++followUps; };
    // Armed, but without the dialog's step: no point.
    f.AutoInspection.FrameArmed = 1;
    Run(Rim(kDiscA, 1));
    EXPECT_TRUE(f.MeasureUI.Measure.PickedPoints.empty());
    EXPECT_EQ(followUps, 0);

    // Idle: the interaction's pick tool sees the press with its shift state.
    f.AutoInspection.FrameArmed = 0;
    f.MeasureUI.SelectToolOfCircleAutoMeasuring();
    // The rightmost rim point of kDiscA, (250, 200), so the edge is there to be found and the
    // shift state alone decides between the two presses.
    const int x = static_cast<int>(kDiscA.x + kRadius), y = static_cast<int>(kDiscA.y);
    f.MeasureDispatch(x, y, mbLeft, TShiftState());
    EXPECT_TRUE(f.MeasureUI.Measure.PickedPoints.empty());
    f.MeasureDispatch(x, y, mbLeft, TShiftState(ssLeft));
    EXPECT_EQ(f.MeasureUI.Measure.PickedPoints.size(), 1u);
    EXPECT_EQ(followUps, 2);
    // The form outlives this test, and the counting hook refers to the local followUps. It has to
    // be replaced before that variable goes out of scope.
    f.AfterStagePointPress = [&f] { f.ChooseCrossAngleAfterConstruction(); };
}

TEST_F(Dispatcher, ANewDefinitionStartsAtTheFirstElement) {
    TMainForm& f = Form();
    Arm(&TFundamentalFm::PointCircleSbt, false);
    Run(Rim(kDiscA) + kRight);
    // Clearing the steps below does not touch the stage, so it is still 1 when the second dialog
    // is confirmed. The new definition must then record 1004 for its first circle, not 1005.
    ASSERT_EQ(f.FundamentalStage, 1u);
    // Abandoned; the program starts again with a new definition.
    f.AutoInspection.Steps.clear();
    Arm(&TFundamentalFm::PointCircleSbt, false);
    Run(Rim(kDiscB) + kRight);
    EXPECT_EQ(Kinds(), (std::vector<int>{1003, 1004}));
}

TEST_F(Dispatcher, TheFrameComesFromTheCapturedElements) {
    TMainForm& f = Form();
    // A part of three elements before the definition.
    for (double x : {20.0, 60.0, 100.0}) {
        TImgCircle circle;
        circle.Center.RealX = x;
        circle.Center.RealY = 400;
        circle.Radius = 5;
        circle.Diameter = 10;
        ASSERT_TRUE(f.GeometricSet.AddImageElement(circle));
    }
    Arm(&TFundamentalFm::PointCircleSbt, true);
    Run(Rim(kDiscA) + kRight);
    // Steps[0] is the dialog's own step, so Steps[1] holds the centre of the first captured
    // circle, which the frame's origin must match.
    const double firstX = f.AutoInspection.Steps[1].RefX, firstY = f.AutoInspection.Steps[1].RefY;
    Run(Rim(kDiscB) + kRight);
    ASSERT_EQ(f.GeometricSet.Elements.size(), 5u);
    EXPECT_EQ(f.FundamentalElements, (std::array<int, 2>{3, 4}));
    ASSERT_TRUE(f.GeometricSet.Grid.RotatedTranslated);
    // The origin at the first captured centre, the X axis along the line of the two centres
    // (horizontal on this frame).
    EXPECT_NEAR(f.GeometricSet.Grid.RotOrigin.GlobalX, firstX, 1e-6);
    EXPECT_NEAR(f.GeometricSet.Grid.RotOrigin.GlobalY, firstY, 1e-6);
}

TEST_F(Dispatcher, Captures) {
    TMainForm& f = Form();
    TMeasure& engine = f.MeasureUI.Measure;
    tavro::MessageBoxRecorder boxes;
    TImgCircle circle;
    TImgLine line;
    for (const Action& a : Rim(kDiscA, 2))
        ASSERT_TRUE(f.PickFrameEdgePoint(a.x, a.y));
    // The failed fit shows one box and keeps its two points, which is why they are cleared by hand
    // before the three-point attempt.
    EXPECT_FALSE(f.FitFrameCircle(0, 0, circle));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, Text(1003));
    engine.PickedPoints.clear();
    for (const Action& a : Rim(kDiscA))
        f.PickFrameEdgePoint(a.x, a.y);
    ASSERT_TRUE(f.FitFrameCircle(0, 0, circle));
    // One pixel is one millimetre here, so the fitted radius may be off by at most one pixel.
    EXPECT_NEAR(circle.Radius, kRadius, 1.0);
    EXPECT_TRUE(engine.PickedPoints.empty());

    f.PickFrameEdgePoint(150, kBarTop);
    // A line needs two points. The first stays picked after the failure, so the single pick at x =
    // 450 is enough for the next fit to succeed.
    EXPECT_FALSE(f.FitFrameLine(0, 0, line));
    EXPECT_EQ(boxes.Calls().size(), 2u);
    f.PickFrameEdgePoint(450, kBarTop);
    ASSERT_TRUE(f.FitFrameLine(0, 0, line));
    EXPECT_NEAR(line.StartPoint.RealY, kBarTop, 1.0);
    EXPECT_NEAR(line.EndPoint.RealY, kBarTop, 1.0);

    // The object tool on an empty frame: the empty circle.
    f.ColorImage.Resize(kWidth, kHeight);
    const tavro::sim::Scene empty{Colour::Gray(220), {}};
    tavro::sim::RenderColour(empty, kView, {}, f.ColorImage.PixelAddress(0, 0), kWidth, kHeight,
                             f.ColorImage.GetPitch());
    // With nothing to find, the call still returns a usable circle: its names are set and its
    // figures are zero.
    const TImgCircle none = f.FindObjectCircle(320, 240);
    EXPECT_EQ(none.GetName(), "Circle");
    EXPECT_EQ(none.Center.GetName(), "Point");
    for (double v : {none.Center.RealX, none.Center.RealY, none.Center.PixelX, none.Radius, none.Diameter, none.Area,
                     none.MaxRadius, none.MinRadius})
        EXPECT_EQ(v, 0.0);

    // The manual line: one click point is no line; two give one segment from the centre to the foot.
    TImgCircle centre;
    centre.Center.RealX = 10;
    centre.Center.RealY = 20;
    f.MeasureUI.ClickPoints.clear();
    f.AddManualClickPoint(100, 400);
    EXPECT_FALSE(f.BuildManualFrameLine(0, 0, line, centre));
    EXPECT_TRUE(f.GeometricSet.Elements.empty());
    TImgPoint a, b;
    a.RealX = 0;
    a.RealY = 50;
    b.RealX = 40;
    b.RealY = 50;
    // The points are set directly in real coordinates, giving the horizontal line y = 50. The
    // perpendicular from the centre (10, 20) meets it at (10, 50), so the segment runs from (10,
    // 20) to (10, 50).
    f.MeasureUI.ClickPoints = {a, b};
    ASSERT_TRUE(f.BuildManualFrameLine(0, 0, line, centre));
    EXPECT_EQ(f.GeometricSet.Elements.size(), 1u);
    EXPECT_DOUBLE_EQ(line.StartPoint.RealX, 10);
    EXPECT_DOUBLE_EQ(line.StartPoint.RealY, 20);
    EXPECT_NEAR(line.EndPoint.RealX, 10, 1e-9);
    EXPECT_NEAR(line.EndPoint.RealY, 50, 1e-9);
}

} // namespace
