/*
 * Tests the ellipse element from its input to its output: picks or stored points are fitted, the
 * fit frame yields a thirty-point outline, and the element is then converted, drawn, tabulated and
 * written as text. The first fixture supplies a set whose grid maps positions to drawing pixels
 * and a recorder for message boxes; the second adds a camera calibration and sends picks through
 * the set's working ellipse. BuildOutline reads MA, MB, Angle and FitCenter, so these must be in
 * place before it is called. Pixel positions and boxes are later steps that the tests request
 * themselves where they need them.
 */
#include "ellipse.h"

#include "calibrate.h"
#include "control.h"
#include "curvetest.h"
#include "ellipseoutline.h"
#include "geometricset.h"
#include "geometry.h"
#include "grid.h"
#include "imagerecords.h"
#include "kdmessage.h"
#include "line.h"
#include "pointbox.h"
#include "recordingcanvas.h"
#include "services.h"
#include "stringgrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <sstream>

namespace {

// Areas are expected with this shortened pi, as in the tests of the fits; angles use
// std::numbers::pi.
constexpr double kPi = 3.1415926535;

// CurveTest resets the program-wide globals around each test, while the set and the recorder are
// members and so start fresh with every fixture object.
class EllipseTest : public CurveTest {
protected:
    // Puts position (0, 0) at pixel (0, 400), with pixel Y growing downward: (100, 220) is drawn
    // at (100, 180).
    EllipseTest() { set.Grid.SetImageOrigin(0, 400); }

    static void SetGlobal(TPoint2D& p, double x, double y) {
        p.GlobalX = x;
        p.GlobalY = y;
    }
    // An ellipse 40 x 20 about (100, 200) with five input points on it at whole millimetres,
    // placed on the drawing (pixel = (X, 400 - Y)).
    TEllipse Drawn() {
        // The fields are set by hand with no fit involved. FitCenter equals Center because the
        // angle is 0; for a turned ellipse the two would differ.
        TEllipse e;
        e.MA = 40;
        e.MB = 20;
        e.Area = 800 * kPi;
        SetGlobal(e.FitCenter, 100, 200);
        SetGlobal(e.Center, 100, 200);
        const double ends[4][2] = {{140, 200}, {60, 200}, {100, 220}, {100, 180}};
        for (int j = 0; j < 4; ++j)
            SetGlobal(e.AxisEnds[j], ends[j][0], ends[j][1]);
        e.BuildOutline(&set);
        // Offsets from the centre that satisfy x²/1600 + y²/400 = 1 exactly, for instance 576/1600
        // + 256/400 = 0.36 + 0.64. Being whole numbers they survive the trip to pixels and back,
        // so a refit finds 40 x 20 again.
        const double on[5][2] = {{24, 16}, {-24, 16}, {-32, -12}, {-24, -16}, {32, -12}};
        e.SetPointCount(5);
        for (int i = 0; i < 5; ++i)
            SetGlobal(e.GetPoints()[i], 100 + on[i][0], 200 + on[i][1]);
        // Must follow the points and the outline, since it derives the pixel positions that hit
        // tests and drawing rely on.
        e.GlobalToPixel(&set.Grid);
        e.UpdateRealBox();
        return e;
    }

    // The outline of e as thirty points, made as the outline is, to go through the same steps.
    static std::vector<TPoint2D> OutlineAsPoints(const TEllipse& e, TGrid* grid) {
        // Calls EllipseOutline with the element's own fields, so the starting coordinates are
        // identical doubles and any later difference comes from the conversions.
        std::vector<TPoint2D> points;
        for (const TCurveXY& xy :
             EllipseOutline(e.MA, e.MB, e.Angle, e.FitCenter.GlobalX, e.FitCenter.GlobalY)) {
            SetGlobal(points.emplace_back(), xy.X, xy.Y);
            points.back().GlobalToPixel(grid);
        }
        return points;
    }
    // The outline's vertices, its drawn segments and its boxes are those of the points, to the
    // bit; the number of segments drawn.
    static std::size_t ExpectOutlineOf(TEllipse& e, const std::vector<TPoint2D>& points) {
        EXPECT_EQ(e.Outline.size(), points.size());
        // A wrong size ends the comparison here, because the loop below indexes both containers
        // with the same i.
        if (e.Outline.size() != points.size()) return 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(e.Outline[i].GlobalX, points[i].GlobalX);
            EXPECT_EQ(e.Outline[i].GlobalY, points[i].GlobalY);
            EXPECT_EQ(e.Outline[i].LocalX, points[i].LocalX);
            EXPECT_EQ(e.Outline[i].LocalY, points[i].LocalY);
            EXPECT_EQ(e.Outline[i].PixelX, points[i].PixelX);
            EXPECT_EQ(e.Outline[i].PixelY, points[i].PixelY);
        }
        // The reference box grows point by point from the same data, and the comparison is exact:
        // a box derived from the semi-axes would not match it.
        TPointBox box;
        for (const TPoint2D& p : points)
            box.Add(p);
        e.UpdateRealBox();
        e.UpdatePixelBox();
        EXPECT_EQ(e.RealBox, box.Real);
        EXPECT_EQ(e.PixelBox, box.Pixel);
        // The second canvas of the dual drawing gets the outline alone.
        TRecordingCanvas first(640, 480), second(640, 480), expected(640, 480);
        e.DrawDual(&first, &second);
        // The modulo closes the polygon by joining vertex 29 to vertex 0.
        for (std::size_t i = 0; i < points.size(); ++i)
            DrawSegment(&expected, points[i], points[(i + 1) % points.size()]);
        // Pens are left out of the comparison, since the expected segments are drawn without the
        // ellipse's colour. A segment is a MoveTo followed by a LineTo, hence the division by two
        // in the result.
        const auto segments = [](const TRecordingCanvas& canvas) {
            std::vector<std::pair<std::string, std::vector<int>>> calls;
            for (const TCanvasCall& call : canvas.Calls())
                if (call.Operation == "MoveTo" || call.Operation == "LineTo")
                    calls.emplace_back(call.Operation, call.Args);
            return calls;
        };
        EXPECT_EQ(segments(second), segments(expected));
        return segments(second).size() / 2;
    }

    TGeometricSet set;
    tavro::MessageBoxRecorder messages;
};

TEST_F(EllipseTest, OutlineOfThirtyPointsFromTheFitFrame) {
    TEllipse e;
    e.MA = 2;
    e.MB = 1;
    SetGlobal(e.FitCenter, 10, 5);
    // Built twice, because a second build must replace the thirty vertices and not append to them.
    for (int build = 0; build < 2; ++build) {
        e.BuildOutline(&set);
        ASSERT_EQ(e.Outline.size(), 30u);
        EXPECT_EQ(e.Outline[0].GlobalX, 12.0);
        EXPECT_EQ(e.Outline[0].GlobalY, 5.0);
        EXPECT_EQ(e.Outline[0].PixelX, 12);
        EXPECT_EQ(e.Outline[0].PixelY, 395);
        // The step is 2 * 3.1415926535 / 30. With full pi the last vertex would move by about
        // 7e-11, which this tolerance does not allow.
        EXPECT_NEAR(e.Outline[29].GlobalX, 10 + 2 * std::cos(29 * 0.20943951023333335), 1e-12);
    }
    e.UpdateRealBox();
    EXPECT_EQ(e.RealBox.Right, 12.0);
    EXPECT_NEAR(e.RealBox.Left, 8.0, 1e-3);
    // Vertices come every 12 degrees, so the nearest to the top are at 84 and 96. The box ends at
    // 5 + sin(84°) = 5.9945, slightly below the true 6.
    EXPECT_NEAR(e.RealBox.Top, 6.0, 1e-2);

    // Turned by 90 degrees the outline starts MA above the turned fit-frame centre.
    e.Angle = std::numbers::pi / 2;
    // Without a set the global positions are still made. FitCenter (10, 5) turned by 90 degrees
    // becomes (-5, 10), and MA = 2 adds to Y.
    e.BuildOutline(nullptr);
    ASSERT_EQ(e.Outline.size(), 30u);
    EXPECT_NEAR(e.Outline[0].GlobalX, -5, 1e-12);
    EXPECT_NEAR(e.Outline[0].GlobalY, 12, 1e-12);
}

TEST_F(EllipseTest, TheOutlineGoesThroughEveryConversionAsItsPointsWould) {
    // A turned ellipse on the drawing, and a flat one reaching from the drawing to far beyond
    // the int range of pixels (its first and last segments run from the drawing to far ends,
    // drawn clipped from the unclamped positions).
    TEllipse turned = Drawn();
    turned.Angle = 0.4;
    TEllipse reaching;
    // Vertex 0 lies at X = 300, while vertex 1 is 1e11 * (1 - cos 12°), about 2.19e9, further
    // left. That is below the smallest int, so its pixel is clamped, as asserted after the build.
    reaching.MA = 1e11;
    reaching.MB = 100;
    SetGlobal(reaching.FitCenter, 300 - 1e11, 200);
    TGrid translated, rotated, turnedAndMoved;
    translated.SetMode(TGridMode::Translated);
    SetGlobal(translated.PartOrigin, 12.5, -7.25);
    rotated.SetMode(TGridMode::Rotated);
    rotated.RotOrigin.Angle = 0.7;
    rotated.SetOriginPixel(320, 240);
    turnedAndMoved.SetMode(TGridMode::RotatedTranslated);
    turnedAndMoved.RotOrigin.Angle = -1.1;
    SetGlobal(turnedAndMoved.RotOrigin, 30.125, 44.5);
    turnedAndMoved.WorldOrigin.PixelX = 100;
    turnedAndMoved.WorldOrigin.PixelY = 350;
    turnedAndMoved.SetImageOrigin(-20, 300);
    // Ellipse and point are both TElement, so one function can drive the outline and its reference
    // points through identical calls.
    struct Step {
        const char* name;
        std::function<void(TElement&)> apply;
    };
    // The steps are cumulative: each starts from the state the previous one left, rounding
    // included. That is why moving by 3e9 and back still has to agree to the bit, and why
    // reordering the steps changes what is tested.
    const Step steps[] = {
        {"as built", [](TElement&) {}},
        {"to the translated frame", [&](TElement& x) { x.GlobalToLocal(&translated); }},
        {"turned on the drawing", [&](TElement& x) { x.GlobalToPixel(&rotated); }},
        {"moved far off",
         [&](TElement& x) {
             x.Translate(3e9, -5e9);
             x.GlobalToPixelRaw(&set.Grid);
         }},
        {"turned back",
         [&](TElement& x) {
             x.Translate(-3e9, 5e9);
             x.Rotate(0.3);
             x.LocalToGlobal(&rotated);
             x.GlobalToPixel(&rotated);
         }},
        {"in inches",
         [&](TElement& x) {
             x.ToInch();
             x.GlobalToLocal(&turnedAndMoved);
             x.GlobalToPixel(&turnedAndMoved);
         }},
        {"in millimetres",
         [&](TElement& x) {
             x.ToMillimetre();
             x.RotateToGlobal(&turnedAndMoved, -0.2);
             x.GlobalToPixelRaw(&set.Grid);
         }},
    };
    turned.BuildOutline(&set);
    reaching.BuildOutline(&set);
    ASSERT_EQ(reaching.Outline.size(), 30u);
    EXPECT_EQ(reaching.Outline[1].PixelX, std::numeric_limits<int>::min());
    for (TEllipse* e : {&turned, &reaching}) {
        SCOPED_TRACE(e->MA);
        // Taken before the first step; made later, the points would miss the conversions the
        // outline has already gone through.
        std::vector<TPoint2D> points = OutlineAsPoints(*e, &set.Grid);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.apply(*e);
            for (TPoint2D& p : points)
                step.apply(p);
            // Nothing is drawn of an outline far off the drawing.
            EXPECT_EQ(ExpectOutlineOf(*e, points) > 0, step.name != std::string("moved far off"));
        }
    }
}

TEST_F(EllipseTest, FitThroughTheElement) {
    // 2 x 1 mm at (300, 300) turned by 30 degrees, then a circle of radius 3 about (1, 2).
    TEllipse e;
    e.SetPointCount(8);
    const double turn = std::numbers::pi / 6;
    for (int i = 0; i < 8; ++i) {
        const double t = i * std::numbers::pi / 4 + 0.1;
        double x = 0, y = 0;
        RotateXY(turn, 2 * std::cos(t), std::sin(t), x, y);
        SetGlobal(e.GetPoints()[i], 300 + x, 300 + y);
    }
    ASSERT_TRUE(e.FitLeastSquares());
    EXPECT_TRUE(messages.Calls().empty());
    EXPECT_NEAR(e.Angle, turn, 1e-9);
    EXPECT_NEAR(e.MA, 2, 1e-9);
    EXPECT_NEAR(e.MB, 1, 1e-9);
    EXPECT_NEAR(e.FocalDistance, std::sqrt(3.0), 1e-9);
    EXPECT_NEAR(e.Area, 2 * kPi, 1e-8);
    EXPECT_NEAR(e.Center.GlobalX, 300, 1e-9);
    EXPECT_NEAR(e.Center.GlobalY, 300, 1e-9);
    EXPECT_NEAR(e.AxisEnds[0].GlobalX, 300 + 2 * std::cos(turn), 1e-9);
    EXPECT_NEAR(e.AxisEnds[3].GlobalY, 300 - std::cos(turn), 1e-9);
    // The outline is not part of the fit's result, so it is built from the new frame here. Its
    // first vertex must then meet axis end 0, which was computed separately.
    e.BuildOutline(nullptr);
    EXPECT_NEAR(e.Outline[0].GlobalX, e.AxisEnds[0].GlobalX, 1e-9);
    EXPECT_NEAR(e.Outline[0].GlobalY, e.AxisEnds[0].GlobalY, 1e-9);

    TEllipse circle;
    circle.SetPointCount(6);
    for (int i = 0; i < 6; ++i)
        SetGlobal(circle.GetPoints()[i], 1 + 3 * std::cos(i), 2 + 3 * std::sin(i));
    ASSERT_TRUE(circle.FitLeastSquares());
    EXPECT_EQ(circle.Angle, 0.0);
    EXPECT_NEAR(circle.MA, 3, 1e-9);
    EXPECT_NEAR(circle.MB, 3, 1e-9);
    EXPECT_EQ(circle.FocalDistance, 0.0);
    EXPECT_NEAR(circle.Area, 28.2743338815, 1e-9);

    // A hyperbola is no ellipse: message text 3, and nothing of the ellipse changes.
    const std::string before = TextOf(e);
    const double hyperbola[6][2] = {{3, 0}, {5, 4}, {5, -4}, {-3, 0}, {-5, 4}, {-5, -4}};
    // The copy starts with e's good fit, so comparing it with e afterwards shows whether the
    // failed fit wrote anything. The points satisfy x² - y² = 9.
    TEllipse failed = e;
    failed.SetPointCount(6);
    for (int i = 0; i < 6; ++i)
        SetGlobal(failed.GetPoints()[i], hyperbola[i][0], hyperbola[i][1]);
    EXPECT_FALSE(failed.FitLeastSquares());
    ASSERT_EQ(messages.Calls().size(), 1u);
    EXPECT_EQ(messages.Calls()[0].text, MessageTable().Text(3));
    EXPECT_EQ(failed.MA, e.MA);
    EXPECT_EQ(failed.Center.GlobalX, e.Center.GlobalX);

    // PixelToGlobal takes the input points from the drawing and refits.
    TEllipse drawn = Drawn();
    // Wiping the global positions leaves the pixels as the one source from which the refit can
    // recover the ellipse.
    for (TPoint2D& p : drawn.GetPoints())
        p.GlobalX = p.GlobalY = 0;
    drawn.PixelToGlobal(&set.Grid);
    EXPECT_TRUE(drawn.FitValid);
    EXPECT_NEAR(drawn.MA, 40, 1e-9);
    EXPECT_NEAR(drawn.Center.GlobalY, 200, 1e-9);
    // Follows the fitted value and not the literal 100: a centre of 99.9999999999 would truncate
    // to pixel 99.
    EXPECT_EQ(drawn.Center.PixelX, static_cast<int>(drawn.Center.GlobalX));
}

TEST_F(EllipseTest, DistinctAndCollinearPoints) {
    TEllipse e;
    // Pixels are truncated straight from the coordinates, bypassing the grid, and PointsNeeded is
    // set to the count because the distinctness checks look at that many points.
    const auto place = [&e](std::initializer_list<std::pair<double, double>> xy) {
        e.SetPointCount(static_cast<int>(xy.size()));
        int i = 0;
        for (const auto& [x, y] : xy) {
            TPoint2D& p = e.GetPoints()[i++];
            SetGlobal(p, x, y);
            p.PixelX = static_cast<int>(x);
            p.PixelY = static_cast<int>(y);
        }
        PointsNeeded = e.GetPointCount();
    };
    // The last point is 1e-10 from (0, 0) in both coordinates and counts as the same; 2e-10 in one
    // coordinate, in the next set, is enough to count as different.
    place({{0, 0}, {1, 0}, {2, 1}, {3, 3}, {1e-10, 1e-10}});
    EXPECT_FALSE(e.HasFiveDistinctPoints());
    place({{0, 0}, {1, 0}, {2, 1}, {3, 3}, {2e-10, 0}});
    EXPECT_TRUE(e.HasFiveDistinctPoints());
    EXPECT_FALSE(e.HasFiveDistinctPixelPoints()); // (0, 0) twice on the drawing
    place({{0, 0}, {1, 0}, {2, 1}, {3, 3}, {4, 0}});
    EXPECT_TRUE(e.HasFiveDistinctPixelPoints());
    PointsNeeded = 4; // only the first N points count
    EXPECT_FALSE(e.HasFiveDistinctPoints());

    TLine line;
    SetGlobal(line.StartPoint, 300, 250);
    SetGlobal(line.EndPoint, 305, 255);
    // The line rises at 45 degrees, so a shift in X moves a point across it by that shift divided
    // by sqrt(2). The accepted distance therefore lies between 0.00004 and 0.00006.
    const double off = 0.00004 * std::numbers::sqrt2; // 0.00004 across the line
    // The last two points lie beyond the line's ends: what counts is the distance to the endless
    // line, not to the segment.
    place({{300, 250}, {301, 251}, {302 + off, 252}, {303, 253}, {310, 260}, {290, 240}});
    EXPECT_TRUE(e.PointsOnLine(line));
    place({{300, 250}, {301, 251}, {302 + 1.5 * off, 252}, {303, 253}});
    EXPECT_FALSE(e.PointsOnLine(line));
    // With no points there is nothing off the line, so the answer is true.
    e.SetPointCount(0);
    EXPECT_TRUE(e.PointsOnLine(line));
}

TEST_F(EllipseTest, CopiesRecordsAndUnits) {
    TEllipse source = Drawn();
    source.Number = 5;
    source.Tolerances[TEllipse::MARecord].Nominal = 40;
    TEllipse target;
    target.Number = 7;
    // Assignment copies the geometry but leaves the target its own number, while the copy
    // constructor below starts at -1.
    target = source;
    EXPECT_EQ(target.Number, 7);
    EXPECT_EQ(target.Outline.size(), 30u);
    EXPECT_EQ(target.Tolerances[TEllipse::MARecord].Nominal, 40.0);
    const TEllipse copy(source);
    EXPECT_EQ(copy.Number, -1);
    EXPECT_EQ(copy.GetPointCount(), 5);

    TImgEllipse record;
    source.GlobalToLocal(&set.Grid);
    // Set after the conversion, which would overwrite it. Local and global X now differ, so the -1
    // in the record shows that the local position was taken.
    source.Center.LocalX = -1;
    source.ToImgEllipse(record, true);
    EXPECT_EQ(record.Center.RealX, -1.0);
    EXPECT_EQ(record.AxisPoints[0].RealX, 140.0);
    EXPECT_EQ(record.MA, 40.0);
    TEllipse back;
    ASSERT_TRUE(back.SetFromImgEllipse(record));
    // The record's centre becomes the single input point, replacing whatever points the ellipse
    // had.
    ASSERT_EQ(back.GetPointCount(), 1);
    EXPECT_EQ(back.GetPoints()[0].GlobalX, -1.0);
    EXPECT_EQ(back.Center.GlobalX, -1.0);
    EXPECT_EQ(back.AxisEnds[2].GlobalY, 220.0);
    // An infinite value refuses the record, and the angle still at 0 shows that it was not copied
    // in before the check.
    record.Angle = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(back.SetFromImgEllipse(record));
    EXPECT_EQ(back.Angle, 0.0);

    TEllipse units = Drawn();
    units.Angle = 0.3;
    units.ToInch();
    EXPECT_DOUBLE_EQ(units.MA, MillimetresToInches(40));
    // The outline was built at angle 0 and the angle set to 0.3 afterwards. Finding vertex 0 at
    // 140 mm in inches shows that the vertices are converted in place; a rebuild would have turned
    // them.
    EXPECT_DOUBLE_EQ(units.Outline[0].GlobalX, MillimetresToInches(140));
    EXPECT_DOUBLE_EQ(units.AxisEnds[3].GlobalY, MillimetresToInches(180));
    units.ToMillimetre();
    EXPECT_NEAR(units.Area, Drawn().Area, 1e-9);
    EXPECT_NEAR(units.MB, 20, 1e-12);
    EXPECT_NEAR(units.FitCenter.GlobalY, 200, 1e-12);
    EXPECT_EQ(units.Angle, 0.3);
}

TEST_F(EllipseTest, HitPartsAndDrawing) {
    TEllipse e = Drawn();
    TPoint2D hit;
    // The 42 is a marker: a hit on the centre leaves HitPart as the caller had it, an input point
    // gives its index plus one, and the first axis end gives 6.
    hit.HitPart = 42;
    ASSERT_TRUE(e.HitTest(e.Center, hit));
    EXPECT_EQ(hit.HitPart, 42);
    ASSERT_TRUE(e.HitTest(e.AxisEnds[0], hit));
    EXPECT_EQ(hit.HitPart, 6);
    ASSERT_TRUE(e.HitTest(e.GetPoints()[2], hit));
    EXPECT_EQ(hit.HitPart, 3);
    TPoint2D far;
    far.PixelX = 400;
    EXPECT_FALSE(e.HitTest(far, hit));

    const auto count = [](const TRecordingCanvas& c) { return c.CallsOf("LineTo").size(); };
    {
        // Polygon of 30 segments in lime, five input crosses, the centre and four axis ends.
        TRecordingCanvas canvas(495, 414);
        e.Draw(&canvas);
        EXPECT_EQ(count(canvas), 30u + 2 * 5 + 2 * 5);
        EXPECT_EQ(canvas.CallsOf("LineTo")[29].Pen.Color, clLime);
        // The thirtieth LineTo returns to the first vertex, so the outline is closed.
        EXPECT_EQ(canvas.CallsOf("LineTo")[29].Args, (std::vector<int>{140, 200}));
        EXPECT_EQ(canvas.Calls()[0].Brush.Style, bsClear);
    }
    {
        // Colored: the first input point is left out.
        TRecordingCanvas canvas(495, 414);
        e.DrawColored(&canvas, 7, 3);
        EXPECT_EQ(count(canvas), 30u + 2 * 4 + 2 * 5);
        for (const TCanvasCall& call : canvas.CallsOf("LineTo"))
            EXPECT_EQ(call.Pen.Color, 7u);
    }
    {
        TRecordingCanvas first(495, 414), second(495, 414);
        e.DrawDual(&first, &second);
        // The first canvas gets the outline and the five input crosses, but no marks for the
        // centre or the axis ends.
        EXPECT_EQ(count(first), 30u + 2 * 5);
        EXPECT_EQ(first.CallsOf("LineTo")[0].Pen.Color, clGreen);
        EXPECT_EQ(count(second), 30u);
        EXPECT_EQ(second.CallsOf("LineTo")[0].Pen.Color, clBlack);
    }
    {
        // Off the drawing only the centre and the axis ends are asked to draw.
        TEllipse off = e;
        // The box alone is moved; the pixels stay on the drawing. The outline and the input
        // crosses are skipped because of the box, leaving two strokes for each of the five
        // remaining marks.
        off.PixelBox = {-100, -100, -50, -50};
        TRecordingCanvas canvas(495, 414);
        off.Draw(&canvas);
        EXPECT_EQ(count(canvas), 2u * 5);
        off.Draw(nullptr);
        ASSERT_EQ(messages.Calls().size(), 1u);
        EXPECT_EQ(messages.Calls()[0].text, MessageTable().Text(0));
    }
    // The number label sits at the first input point; none without input points.
    TRecordingCanvas labels(495, 414);
    TEllipse().DrawNumber(&labels, 0);
    EXPECT_TRUE(labels.Calls().empty());
    e.DrawNumber(&labels, 1);
    ASSERT_EQ(labels.CallsOf("TextRect").size(), 1u);
    EXPECT_EQ(labels.CallsOf("TextRect")[0].Args[4], e.GetPoints()[0].PixelX + 3);
}

TEST_F(EllipseTest, ResultGridRows) {
    TEllipse e;
    SetGlobal(e.Center, 10.02, 5.0);
    e.MA = 1.5;
    e.MB = 2.5;
    e.Area = 11.78;
    auto& records = e.Tolerances;
    // With X off by 0.02 and Y exact, the position value is twice the distance from the nominal
    // centre, 0.04, which is inside the 0.05 zone. It is kept in the Nominal field of its record.
    EnterNominal(records[TEllipse::CXRecord], 10);
    EnterNominal(records[TEllipse::CYRecord], 5);
    EnterNominal(records[TEllipse::MARecord], 1.4);
    records[TEllipse::PositionRecord].UpperTol = 0.05;
    records[TEllipse::PositionRecord].UpperSet = true;
    TGrid grid;
    // EvaluatePosition and the grid work with the local centre, so the conversion has to come
    // first.
    e.GlobalToLocal(&grid);
    e.EvaluatePosition();
    EXPECT_NEAR(records[TEllipse::CXRecord].Deviation, 0.02, 1e-12);
    EXPECT_NEAR(records[TEllipse::PositionRecord].Nominal, 0.04, 1e-12);

    TStringGrid table(4, 1);
    TControl caption;
    OutputQuantityFlags flags;
    e.FillResultGrid(&grid, &table, &caption, 0, flags);
    EXPECT_EQ(caption.Caption(), MessageTable().Text(1510) + "1 : " + MessageTable().Text(2070));
    ASSERT_EQ(table.RowCount(), 7);
    EXPECT_EQ(table.Cell(1, 1), "10.020");
    EXPECT_EQ(table.Cell(2, 1), "10.000");
    // The larger semi-axis is the major row, with its own record.
    EXPECT_EQ(table.Cell(0, 3), MessageTable().Text(2073));
    EXPECT_EQ(table.Cell(1, 3), "2.500");
    EXPECT_EQ(table.Cell(2, 3), "2.500"); // MB's nominal follows its value while unset
    EXPECT_EQ(table.Cell(1, 4), "1.500");
    EXPECT_EQ(table.Cell(2, 4), "1.400");
    EXPECT_EQ(table.Cell(1, 6), "0.040");
    EXPECT_EQ(table.Cell(2, 6), "");
    EXPECT_EQ(table.Cell(3, 6), ""); // within its zone
    // A tie goes to MB, so the 1.4 entered for MA stays on the minor row.
    e.MA = e.MB = 2.5;
    e.FillResultGrid(&grid, &table, &caption, 0, flags);
    EXPECT_EQ(table.Cell(2, 3), "2.500"); // equal axes: the major row shows MB
    EXPECT_EQ(table.Cell(2, 4), "1.400");

    // The plain records are judged like every other element's.
    records[TEllipse::MARecord].Nominal = 2.0;
    records[TEllipse::MARecord].UpperTol = records[TEllipse::MARecord].LowerTol = 0.01;
    records[TEllipse::MARecord].UpperSet = records[TEllipse::MARecord].LowerSet = true;
    e.MA = 2.05;
    e.MB = 1;
    e.EvaluateTolerances(set.Elements);
    EXPECT_TRUE(records[TEllipse::MARecord].OutOfTolerance);
    e.FillResultGrid(&grid, &table, &caption, 0, flags);
    // The last column shows how far the limit is exceeded, not the deviation: 2.05 - (2.0 + 0.01)
    // = 0.04. MA is now the larger axis and has moved to row 3.
    EXPECT_EQ(table.Cell(3, 3), "0.040");

    struct Case {
        std::vector<int> clear;
        std::vector<int> heights; // rows 1 to 6
    };
    // Flags 33 to 38 switch rows 1 to 6. Of a run of hidden rows the last gets height 0 and those
    // before it -1: clearing 34 and 35 gives -1 for row 2 and 0 for row 3.
    const Case cases[] = {
        {{33, 34, 35, 36, 37, 38}, {-1, -1, -1, -1, -1, 0}},
        {{34}, {24, 0, 24, 24, 24, 24}},
        {{34, 35}, {24, -1, 0, 24, 24, 24}},
    };
    for (const Case& c : cases) {
        // Fresh flags for each case, but the same table: rows hidden by the first case must return
        // to 24, so filling has to set the shown heights as well.
        OutputQuantityFlags some;
        for (int f : c.clear)
            some.Flags[static_cast<std::size_t>(f)] = false;
        e.FillResultGrid(&grid, &table, &caption, 0, some);
        for (int row = 1; row <= 6; ++row)
            EXPECT_EQ(table.RowHeight(row), c.heights[static_cast<std::size_t>(row - 1)]) << row;
    }
}

TEST_F(EllipseTest, TextForm) {
    // The point's part is taken from TPoint2D itself, so this test pins the order of the ellipse's
    // fields and not the format of a point.
    const std::string point = TextOf(TPoint2D());
    const std::string zeros = "0\n0\n0\n0\n0\n";
    std::string records;
    for (int r = 0; r < 6; ++r)
        records += "0\n0\n0\n0\n0\n0\n0\n0\n";
    // The order is the name, two points, five values, the count of input points, four axis ends,
    // six records of eight values, the number and the checked flag. A reader depends on this
    // sequence, as the values carry no labels.
    EXPECT_EQ(TextOf(TEllipse()), "Ellipse\n" + point + point + zeros + "0\n" + point + point + point +
                                      point + records + "-1\n1\n");

    TEllipse e = Drawn();
    e.Angle = 0.25;
    e.Area = 2513.27;
    e.Number = 9;
    e.Checked = false;
    e.Tolerances[TEllipse::MBRecord].UpperTol = 0.1;
    e.Tolerances[TEllipse::MBRecord].UpperSet = true;
    const std::string text = TextOf(e);
    std::istringstream in(text);
    TEllipse back;
    back.Read(in);
    ASSERT_FALSE(in.fail());
    EXPECT_EQ(TextOf(back), text);
    EXPECT_EQ(back.GetPointCount(), 5);
    EXPECT_TRUE(back.Outline.empty()); // rebuilt by whoever reads a project

    // A text cut short, a point count with no points behind it, and the name of another element.
    const std::string damaged[] = {text.substr(0, text.size() - 10),
                                   "Ellipse\n" + point + point + zeros + "99\n", "Circle\n" + point};
    for (const std::string& bad : damaged) {
        std::istringstream badIn(bad);
        TEllipse kept = e;
        // Copying resets the number to -1, so it is restored to make the text match. The
        // comparison after the failed read then proves that no field was changed halfway.
        kept.Number = 9;
        kept.Read(badIn);
        EXPECT_TRUE(badIn.fail());
        EXPECT_EQ(TextOf(kept), text);
    }
}

// A calibration of 0.01 mm per pixel with the pixel (250, 200) at the machine's (300, 300) and
// image Y downward: the picks below lie exactly on the 2 x 1 mm ellipse about (300, 300).
class EllipseInputTest : public EllipseTest {
protected:
    EllipseInputTest() {
        // X = 0.01 * 250 + 297.5 and Y = -0.01 * 200 + 302 both give 300; the negative factor
        // turns the image's downward Y upward.
        const double coefficients[6] = {0.01, 0.0, 297.5, 0.0, -0.01, 302.0};
        for (int i = 0; i < 6; ++i)
            calibration.CoeffLinear(i, 0) = coefficients[i];
    }
    void SetUp() override {
        // The base SetUp sets PointsNeeded to 0, so the six must be written after it.
        EllipseTest::SetUp();
        PointsNeeded = 6;
    }
    bool Pick(int dx, int dy) {
        // The pick is counted before it is handed over, and InputPoint corrects the count when it
        // refuses the pick or finishes the input.
        ++PointsTaken;
        return set.WorkEllipse.InputPoint(250 + dx, 200 - dy, &set, &calibration);
    }
    // Six picks; the result of the last.
    bool PickAll(const int (&offsets)[6][2]) {
        // A success before the sixth pick is reported as false, so an ellipse closed too early
        // fails the caller's check.
        for (int i = 0; i < 5; ++i)
            if (Pick(offsets[i][0], offsets[i][1])) return false;
        return Pick(offsets[5][0], offsets[5][1]);
    }

    // Pixel offsets from the centre with dy upward. (120, 80) is (1.2, 0.8) mm, and 1.44/4 + 0.64
    // = 1.
    static constexpr int kOnEllipse[6][2] = {{200, 0},   {120, 80}, {0, 100},
                                             {-160, 60}, {-200, 0}, {-120, -80}};
    TCalibrate calibration;
};

TEST_F(EllipseInputTest, SixPicksMakeOneEllipse) {
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(Pick(kOnEllipse[i][0], kOnEllipse[i][1]));
        EXPECT_EQ(set.InputPoints.size(), static_cast<std::size_t>(i + 1));
    }
    EXPECT_TRUE(set.Elements.empty());
    ASSERT_TRUE(Pick(kOnEllipse[5][0], kOnEllipse[5][1]));
    EXPECT_EQ(PointsTaken, 0);
    EXPECT_TRUE(set.InputPoints.empty());
    EXPECT_TRUE(messages.Calls().empty());
    // The finished input leaves the working ellipse marked as not fitted although its points
    // remain, while the set holds an element of its own.
    EXPECT_FALSE(set.WorkEllipse.FitValid);
    EXPECT_EQ(set.WorkEllipse.GetPointCount(), 6); // the working ellipse keeps its points

    ASSERT_EQ(set.Elements.size(), 1u);
    const auto& e = dynamic_cast<const TEllipse&>(*set.Elements[0]);
    EXPECT_NEAR(e.Center.GlobalX, 300, 1e-9);
    EXPECT_NEAR(e.Center.GlobalY, 300, 1e-9);
    EXPECT_NEAR(e.MA, 2, 1e-9);
    EXPECT_NEAR(e.MB, 1, 1e-9);
    EXPECT_NEAR(e.Angle, 0, 1e-9);
    EXPECT_NEAR(e.Area, 2 * kPi, 1e-8);
    // The stored element carries its centre as the one input point, not the six picks.
    ASSERT_EQ(e.GetPointCount(), 1);
    EXPECT_EQ(e.GetPoints()[0].GlobalX, e.Center.GlobalX);
    ASSERT_EQ(e.Outline.size(), 30u);
    EXPECT_NEAR(e.Outline[0].GlobalX, 302, 1e-9);
    EXPECT_NEAR(e.RealBox.Right, 302, 1e-9);

    // A further input makes a second element.
    ASSERT_TRUE(PickAll(kOnEllipse));
    EXPECT_EQ(set.Elements.size(), 2u);
}

TEST_F(EllipseInputTest, StepBacksDiscardThePointsTaken) {
    struct Case {
        const char* name;
        int picks[6][2];
        int message;
    };
    // The first case has four distinct points among its six. The upright line has no finite slope,
    // and its points come out of order. The hyperbola passes the checks for distinct points and
    // for a line and is refused by the fit itself.
    const Case cases[] = {
        {"same points", {{200, 0}, {120, 80}, {120, 80}, {0, 100}, {0, 100}, {-200, 0}}, 2},
        {"same line", {{0, 0}, {10, 10}, {20, 20}, {30, 30}, {40, 40}, {50, 50}}, 9},
        {"same upright line", {{0, 0}, {0, 10}, {0, 20}, {0, 50}, {0, 40}, {0, 30}}, 9},
        {"a hyperbola", {{30, 0}, {50, 40}, {50, -40}, {-30, 0}, {-50, 40}, {-50, -40}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A recorder of its own for each case, so that one message is expected every time. The set
        // is deliberately not reset: a case that left points behind would disturb the next.
        tavro::MessageBoxRecorder recorder;
        EXPECT_FALSE(PickAll(c.picks));
        EXPECT_EQ(PointsTaken, 0);
        EXPECT_TRUE(set.InputPoints.empty());
        EXPECT_TRUE(set.Elements.empty());
        ASSERT_EQ(recorder.Calls().size(), 1u);
        EXPECT_EQ(recorder.Calls()[0].text, MessageTable().Text(c.message));
    }
    // The operator starts again from the first point.
    EXPECT_TRUE(PickAll(kOnEllipse));
    EXPECT_EQ(set.Elements.size(), 1u);
}

TEST_F(EllipseInputTest, TheOutlineTakesTheCalibrationsPixelsOverFarDrawingPixels) {
    // The drawing's pixels lie beyond the int range; the camera's, from the calibration, do not.
    set.Grid.SetImageOrigin(-3e9, 400);
    ASSERT_TRUE(PickAll(kOnEllipse));
    TEllipse& e = set.WorkEllipse;
    std::vector<TPoint2D> points = OutlineAsPoints(e, &set.Grid);
    for (TPoint2D& p : points) {
        TImgPoint work;
        // Replaces the drawing's pixels that OutlineAsPoints gave the point with the camera's. The
        // record is only scratch space for the conversion.
        ASSERT_TRUE(GlobalToPixelByCalibration(work, p, &calibration));
    }
    ExpectOutlineOf(e, points);
    EXPECT_LT(e.PixelBox.Right, 1000);
    // Moved, they stay the camera's; placed on the drawing again, they are the drawing's.
    for (int step = 0; step < 2; ++step) {
        // The first pass moves without placing, so the camera's pixels have to survive the
        // translation; the second also places the result on the drawing.
        SCOPED_TRACE(step);
        const auto move = [&](TElement& x) {
            x.Translate(0.5, 0.25);
            if (step) x.GlobalToPixelRaw(&set.Grid);
        };
        move(e);
        for (TPoint2D& p : points)
            move(p);
        ExpectOutlineOf(e, points);
    }
}

TEST_F(EllipseInputTest, APickTheCalibrationCannotPlaceIsNotTaken) {
    EXPECT_FALSE(Pick(kOnEllipse[0][0], kOnEllipse[0][1]));
    calibration.CalibrateMethod = 9;
    EXPECT_FALSE(Pick(kOnEllipse[1][0], kOnEllipse[1][1]));
    // The refused pick had raised the count to 2. Falling back to 1 keeps the count in step with
    // the stored points, so the input can go on with the second pick.
    EXPECT_EQ(PointsTaken, 1);
    EXPECT_EQ(set.InputPoints.size(), 1u);
    calibration.CalibrateMethod = TCalibrate::MethodLinear;
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(Pick(kOnEllipse[i][0], kOnEllipse[i][1]));
    EXPECT_TRUE(Pick(kOnEllipse[5][0], kOnEllipse[5][1]));
}

TEST_F(EllipseInputTest, AnInchSetHoldsTheEllipseInInches) {
    set.InchUnits = true;
    ASSERT_TRUE(PickAll(kOnEllipse));
    ASSERT_EQ(set.Elements.size(), 1u);
    const auto& e = dynamic_cast<const TEllipse&>(*set.Elements[0]);
    EXPECT_NEAR(e.MA, MillimetresToInches(2), 1e-11);
    // An area needs the length conversion twice, once for each dimension, while the angle below
    // stays identical.
    EXPECT_NEAR(e.Area, MillimetresToInches(MillimetresToInches(2 * kPi)), 1e-11);
    EXPECT_NEAR(e.Center.GlobalX, MillimetresToInches(300), 1e-9);
    EXPECT_NEAR(e.Outline[0].GlobalX, MillimetresToInches(302), 1e-9);
    EXPECT_EQ(e.Angle, set.WorkEllipse.Angle);
}

TEST_F(EllipseTest, ImageRecordJoinsTheSet) {
    TImgEllipse record;
    record.Center.RealX = record.FitCenter.RealX = 10;
    record.Center.RealY = record.FitCenter.RealY = 5;
    record.MA = 2;
    record.MB = 1;
    record.Area = 2 * kPi;
    // The record is in millimetres and its angle is 0, so both centres coincide and vertex 0 lies
    // at 10 + 2 = 12 mm before the set converts it to inches.
    set.InchUnits = true;
    set.AddImageElement(record);
    ASSERT_EQ(set.Elements.size(), 1u);
    const auto& e = dynamic_cast<const TEllipse&>(*set.Elements[0]);
    ASSERT_EQ(e.Outline.size(), 30u);
    EXPECT_DOUBLE_EQ(e.Outline[0].GlobalX, MillimetresToInches(12));
    EXPECT_DOUBLE_EQ(e.MA, MillimetresToInches(2));
    EXPECT_DOUBLE_EQ(e.RealBox.Right, MillimetresToInches(12));
    EXPECT_EQ(set.Current, 0);

    // A semi-axis that is not a number keeps the record out, so the count of elements stays at
    // one.
    record.MB = std::numeric_limits<double>::quiet_NaN();
    set.AddImageElement(record);
    EXPECT_EQ(set.Elements.size(), 1u);
}

} // namespace
