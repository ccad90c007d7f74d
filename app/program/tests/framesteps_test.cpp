/*
 * Checks the steps that set up a part's coordinate frame from picked points. A test lays points
 * into the shared element set, builds a step whose picks name them by element and point number,
 * and has the document evaluate it. The result is read from the set's grid as mode, angle and
 * flags, and from the local coordinates the points then have. The document's element count has to
 * match the list before a step is evaluated. Evaluations that fail must leave the machine frame,
 * whatever frame stood before.
 */
#include "programbench.h"

#include "circle.h"
#include "parallelline.h"
#include "regressionline.h"
#include "twolinecrosspoint.h"

#include <cmath>

namespace {

// The angles are compared to within a few units in the last place, so a more exact pi here would
// fail those checks.
constexpr double kPi = 3.1415927; // as the stored angles take it

TAutoMethodInspection FrameStep(int kind, std::vector<TObjectPointTable> picks) {
    TAutoMethodInspection step;
    step.Kind = static_cast<std::int16_t>(kind);
    step.PointTable = std::move(picks);
    return step;
}

class FrameStepsTest : public ::testing::Test, protected ProgramBench {
protected:
    // Points as image results, so they have pixel positions; ElementTotal as the caller sets it.
    void Points(std::initializer_list<std::pair<double, double>> points) {
        for (const auto& [x, y] : points)
            AddPoint(x, y);
        // Taken from the whole list, so elements added earlier count too. A test that adds one
        // afterwards has to set the total again.
        doc.ElementTotal = static_cast<int>(set.Elements.size());
    }
    // Picks the evaluation by the step's kind; 52 takes the default. The step is passed by
    // reference because evaluating writes its AxisAngle.
    void Evaluate(TAutoMethodInspection& step) {
        switch (step.Kind) {
        case 53: return doc.EvaluateTranslateStep(step);
        case 54: return doc.EvaluateRotateStep(step);
        case 55: return doc.EvaluatePointLineTransform1Step(step);
        case 56: return doc.EvaluateTwoPointsMidpointStep(step);
        case 57: return doc.EvaluatePointLineTransform2Step(step);
        case 58: return doc.EvaluateTwoLinesIntersectionStep(step);
        case 59: return doc.Evaluate2PointsFormXStep(step);
        case 60: return doc.Evaluate2PointsFormYStep(step);
        case 61: return doc.EvaluatePanAfterRotateStep(step);
        default: return doc.ResetToMachineFrame();
        }
    }
    // MeasureMode is left out on purpose, since it differs by route: step 52 keeps it, while a pan
    // without flags sets 1010.
    void ExpectMachineFrame() {
        EXPECT_EQ(set.Grid.Mode(), TGridMode::None);
        EXPECT_FALSE(set.Grid.Translated || set.Grid.Rotated || set.Grid.RotatedTranslated);
        EXPECT_EQ(set.Grid.RotOrigin.GetAngle(), 0.0);
        EXPECT_TRUE(doc.PointTables.empty());
    }
    double Angle() const { return set.Grid.RotOrigin.GetAngle(); }
};

TEST_F(FrameStepsTest, TheMachineFrameStepLeavesTheModeAlone) {
    Points({{0, 0}, {5, 5}});
    set.Grid.SetMode(TGridMode::RotatedTranslated);
    set.Grid.RotOrigin.SetAngle(0.7);
    set.MeasureMode = 1005;
    doc.PointTables = {{0, 0}};
    TAutoMethodInspection step = FrameStep(52, {});
    Evaluate(step);
    ExpectMachineFrame();
    EXPECT_EQ(set.MeasureMode, 1005);
}

TEST_F(FrameStepsTest, AxisAnglesOfTheTwoPointAndRotateKinds) {
    Points({{2, 1}, {-3, 1}, {2, 4}});
    TAutoMethodInspection left = FrameStep(59, {{0, 0}, {1, 0}});
    Evaluate(left);
    EXPECT_EQ(set.Grid.Mode(), TGridMode::RotatedTranslated);
    // The axis from (2, 1) to (-3, 1) points left, half a turn; the frame stores the angle
    // negated.
    EXPECT_DOUBLE_EQ(Angle(), -kPi);
    EXPECT_DOUBLE_EQ(left.AxisAngle, -kPi);
    EXPECT_EQ(set.MeasureMode, 1008);
    EXPECT_TRUE(doc.PointTables.empty());

    TAutoMethodInspection up = FrameStep(60, {{0, 0}, {2, 0}});
    Evaluate(up);
    // Not quite zero: the vertical's 1.57079632675 and kPi / 2 = 1.57079635 are rounded
    // differently, which leaves about -2.3e-8.
    EXPECT_DOUBLE_EQ(Angle(), 1.57079632675 - kPi / 2);
    EXPECT_EQ(set.MeasureMode, 1009);
    // The picked point is the origin.
    EXPECT_NEAR(Point(0).LocalX, 0, 1e-9);
    EXPECT_NEAR(Point(0).LocalY, 0, 1e-9);

    // The same point picked twice gives no direction. The angle becomes 0 and replaces the 5 set
    // beforehand.
    TAutoMethodInspection still = FrameStep(54, {{0, 0}, {0, 0}});
    still.AxisAngle = 5;
    Evaluate(still);
    EXPECT_EQ(set.Grid.Mode(), TGridMode::Rotated);
    EXPECT_EQ(Angle(), 0.0);
    EXPECT_EQ(still.AxisAngle, 0.0);
    EXPECT_EQ(set.MeasureMode, 1003);
}

TEST_F(FrameStepsTest, ThePointLineFrameTakesTheStepsSetUpAndClearsTheGrids) {
    // p0 (3, 4); the line through (0, 0) and (10, 2); its foot from p0 added as element 3.
    Points({{3, 4}, {0, 0}, {10, 2}});
    // The share of the line at which the foot lies: 38 / 104, about 0.365, puts it near (3.65,
    // 0.73). The element only serves as a probe; the step does not pick it.
    const double t = (3 * 10 + 4 * 2) / 104.0;
    AddPoint(10 * t, 2 * t);
    doc.ElementTotal = 4;
    TAutoMethodInspection step = FrameStep(55, {{0, 0}, {1, 0}, {2, 0}});
    step.CoordinateSetup = {1.5, -2.0, 0.25};
    Evaluate(step);
    const double a = -VectorAngle(10, 2);
    EXPECT_DOUBLE_EQ(step.AxisAngle, a);
    // The step keeps the angle of the picked line alone, while the grid also takes the set-up's
    // 0.25. The set-up's shift moves the origin away from the foot, so the foot reads (-1.5, 2).
    EXPECT_DOUBLE_EQ(Angle(), a + 0.25);
    EXPECT_NEAR(Point(3).LocalX, -1.5, 1e-9);
    EXPECT_NEAR(Point(3).LocalY, 2.0, 1e-9);
    EXPECT_EQ(set.Grid.Offset.X, 0.0);
    EXPECT_EQ(set.Grid.Offset.Y, 0.0);
    EXPECT_EQ(set.Grid.Offset.Angle, 0.0);
    EXPECT_FALSE(set.Grid.Recompute);
    EXPECT_EQ(set.MeasureMode, 1004);
}

// Every rotated frame kind to its end: a probe point's local position in the frame installed.
// The line A (10, 0) to B (10, 6) runs up, the line C (0, 2) to D (8, 2) across; P is (3, 4) and
// the probe Q (12, 5).
TEST_F(FrameStepsTest, EveryRotatedFrameKindPlacesTheProbe) {
    // The names are element indices and must stay in the order of the Points call below.
    enum { P, A, B, C, D, Q };
    struct Case {
        int kind;
        std::vector<TObjectPointTable> picks;
        double x, y; // Q's local position
    };
    // With X up, local X is the distance upwards and local Y the distance to the left. For kind
    // 55, Q lies 2 right of and 1 above (10, 4), which gives (1, -2).
    const Case cases[] = {
        {55, {{P, 0}, {A, 0}, {B, 0}}, 1, -2},          // origin P's foot (10, 4), X up
        {56, {{A, 0}, {B, 0}}, 2, -2},                  // origin the middle (10, 3), X up
        {57, {{P, 0}, {A, 0}, {B, 0}}, 1, -9},          // origin P, X up
        {58, {{A, 0}, {B, 0}, {C, 0}, {D, 0}}, 3, -2},  // origin the crossing (10, 2), X up
        {59, {{A, 0}, {B, 0}}, 5, -2},                  // origin A, X up
        {60, {{A, 0}, {B, 0}}, 2, 5},                   // origin A, Y up
    };
    Points({{3, 4}, {10, 0}, {10, 6}, {0, 2}, {8, 2}, {12, 5}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TAutoMethodInspection step = FrameStep(c.kind, c.picks);
        Evaluate(step);
        EXPECT_EQ(set.Grid.Mode(), TGridMode::RotatedTranslated);
        // The tolerance leaves room for the rounded pi: an angle off by 2.3e-8 moves a point 9
        // away by about 2e-7.
        EXPECT_NEAR(Point(Q).LocalX, c.x, 1e-6);
        EXPECT_NEAR(Point(Q).LocalY, c.y, 1e-6);
    }
}

TEST_F(FrameStepsTest, PointNumbersNameThePointsOfEachType) {
    auto circle = std::make_unique<TCircle>();
    circle->Points.resize(2);
    // These addresses are taken before the element is handed over. They stay good because the
    // object itself does not move and its point list is not resized afterwards.
    const TPoint2D* centre = &circle->Center;
    const TPoint2D* circleFirst = &circle->Points[0];
    Add(std::move(circle));
    auto regression = std::make_unique<TRegressionLine>();
    regression->InputPoints.resize(3);
    const TPoint2D* regressionFirst = &regression->InputPoints[0];
    Add(std::move(regression));
    const TParallelLine& pair = Add(std::make_unique<TParallelLine>());
    const TPoint2D& point = Add(std::make_unique<TPoint2D>());
    const TTwoLineCrossPoint& cross = Add(std::make_unique<TTwoLineCrossPoint>());
    doc.ElementTotal = 5;
    // A circle's number 0 is its centre and its points follow from 1, so with two points 3 is out
    // of range. A regression line's input points start at 2, so with three of them 5 is out of
    // range. A single point or crossing answers to any number tried here, even 7 or -2.
    const std::pair<TObjectPointTable, const TPoint2D*> cases[] = {
        {{0, 0}, centre},
        {{0, 1}, circleFirst},
        {{0, 3}, nullptr},
        {{1, 2}, regressionFirst},
        {{1, 5}, nullptr},
        {{2, 3}, &pair.SecondLine.EndPoint},
        {{2, 4}, nullptr},
        {{3, 7}, &point},
        {{4, -2}, &cross},
        {{5, 0}, nullptr},
        {{-1, 0}, nullptr},
    };
    for (const auto& [entry, expected] : cases) {
        SCOPED_TRACE(testing::Message() << entry.ElementIndex << " " << entry.PointIndex);
        doc.PointTables.clear();
        doc.LoadStepPoints(FrameStep(55, {entry}));
        EXPECT_EQ(doc.GetTablePoint(0), expected);
        EXPECT_EQ(doc.GetTablePoint(1), nullptr);
    }
}

TEST_F(FrameStepsTest, APanTakesTheAngleOfTheNearestEarlierFrame) {
    Points({{1, 1}, {4, 5}});
    // The pan looks back from its own place in the list. It passes over the machine frame step 52
    // and takes 0.4 from the rotation before it, replacing its own 0.9.
    doc.Steps = {FrameStep(1001, {}), FrameStep(54, {{0, 0}, {1, 0}}), FrameStep(52, {}),
                 FrameStep(61, {{1, 0}})};
    doc.Steps[1].AxisAngle = 0.4;
    doc.Steps[3].PanRotated = 1;
    doc.Steps[3].AxisAngle = 0.9;
    Evaluate(doc.Steps[3]);
    EXPECT_EQ(doc.Steps[3].AxisAngle, 0.4);
    EXPECT_EQ(set.Grid.Mode(), TGridMode::Rotated);
    EXPECT_EQ(Angle(), 0.4);
    EXPECT_EQ(set.MeasureMode, 1010);

    doc.Steps[3].PanRotated = 0;
    doc.Steps[3].PanRotatedTranslated = 1;
    Evaluate(doc.Steps[3]);
    EXPECT_EQ(set.Grid.Mode(), TGridMode::RotatedTranslated);
    EXPECT_FALSE(set.Grid.Recompute);
    EXPECT_NEAR(Point(1).LocalX, 0, 1e-9);
    EXPECT_NEAR(Point(1).LocalY, 0, 1e-9);

    // With neither flag set the pan installs no frame and ends in the machine frame, yet still
    // sets its measure mode.
    doc.Steps[3].PanRotatedTranslated = 0;
    Evaluate(doc.Steps[3]);
    ExpectMachineFrame();
    EXPECT_EQ(set.MeasureMode, 1010);
}

TEST_F(FrameStepsTest, AnEvaluationThatCannotFinishEndsInTheMachineFrame) {
    struct Case {
        const char* name;
        int kind;
        std::vector<TObjectPointTable> picks;
        bool empty;
    };
    const std::vector<Case> cases = {
        {"deleted element", 55, {{0, 0}, {1, 0}, {9, 0}}, false},
        {"point number out of range", 53, {{4, 2}}, false},
        {"too few picks", 56, {{0, 0}}, false},
        {"empty element list", 59, {{0, 0}, {1, 0}}, true},
        {"empty element list, pan", 61, {{0, 0}}, true},
        {"lines that do not cross", 58, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false},
        {"rotation with a point number out of range", 54, {{0, 0}, {4, 5}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the elements and their count are both cleared, or the
        // empty cases would still find the previous points.
        set.Elements.clear();
        doc.ElementTotal = 0;
        if (!c.empty) {
            Points({{0, 0}, {4, 0}, {0, 2}, {4, 2}});
            AddLine(0, 0, 1, 3);
            doc.ElementTotal = 5;
        }
        // A rotated frame is in place beforehand, so the check passes only if the failing
        // evaluation really takes it down.
        set.Grid.SetMode(TGridMode::RotatedTranslated);
        set.Grid.RotOrigin.SetAngle(0.3);
        TAutoMethodInspection step = FrameStep(c.kind, c.picks);
        // Matters for the pan case: without a flag a pan ends in the machine frame anyway, and the
        // missing element would go untested.
        step.PanRotatedTranslated = 1;
        Evaluate(step);
        ExpectMachineFrame();
    }
}

} // namespace
