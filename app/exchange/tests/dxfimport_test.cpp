/*
 * Runs the DXF import command on drawings written to a scratch folder and compares the elements,
 * unit, message box and loss counts it leaves with values worked out by the tests. The drawings
 * come from group-code text built here, from the program's own exporter and from a Python script
 * using ezdxf. One recorder answers the file choice, another collects the message boxes, and
 * RecordingHost takes the main window's place, so an import runs without an operator. The
 * recorders must exist before Execute is called, because the command asks and reports while it
 * runs. Tests that import once per case give each case its own set, so neither elements nor unit
 * carry over.
 */
#include "dxfcheck.h"
#include "dxfdocument.h"
#include "dxfexport.h"
#include "dxfimport.h"

#include "arc.h"
#include "bspline.h"
#include "bsplinemath.h"
#include "circle.h"
#include "ellipse.h"
#include "filechoice.h"
#include "geometricset.h"
#include "kdmessage.h"
#include "line.h"
#include "matrix.h"
#include "point2d.h"
#include "point2dcollect.h"
#include "projectfile.h"
#include "screencursor.h"
#include "services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace dxfcheck;
using std::numbers::pi;

// The main window's part of the import: the unit question answered from a script, the unit
// buttons switching the set as the main window's do.
class RecordingHost : public TDxfImportHost {
public:
    // Keeps a reference, not a copy, so the set must outlive the host and must be the one the
    // command imports into. Otherwise the unit would be switched on a set that nobody checks.
    explicit RecordingHost(TGeometricSet& set) : set_(set) {}
    bool AskDxfUnitIsMillimetre() override {
        calls.push_back("ask");
        return answerMillimetre;
    }
    void Btn_mmClick() override {
        calls.push_back("mm");
        // The set offers a toggle here, so the button acts only when the unit differs. Pressing it
        // for a unit already chosen is recorded but changes nothing; an unconditional toggle would
        // switch to the wrong unit.
        if (set_.InchUnits) set_.ToggleInchUnits();
    }
    void Btn_inchClick() override {
        calls.push_back("inch");
        if (!set_.InchUnits) set_.ToggleInchUnits();
    }
    // Calls in the order they arrive, so a test can check that the question comes before the
    // button, as in ask, mm.
    std::vector<std::string> calls;
    bool answerMillimetre = true;

private:
    TGeometricSet& set_;
};

// Both arguments must be whole group code and value line pairs ending in a newline, since they are
// joined in without separators. The HEADER section is present even when header is empty, so a
// drawing without a unit still has a well-formed header.
std::string FileWith(const std::string& body, const std::string& header) {
    return "0\nSECTION\n2\nHEADER\n" + header + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + body +
           "0\nENDSEC\n0\nEOF\n";
}

std::string Units(int code) {
    return "9\n$INSUNITS\n70\n" + std::to_string(code) + "\n";
}

// Groups 10, 20 and 30 hold the start point and 11, 21 and 31 the end, so this line runs from the
// origin to x = 0.5. Its last value is the single digit 0 and a newline; the test of cut files
// removes exactly those two characters to leave a code without its value.
const std::string kLineToHalf = "0\nLINE\n5\n2b\n10\n0\n20\n0\n30\n0\n11\n0.5\n21\n0\n31\n0\n";
const std::string kLineToOne = "0\nLINE\n5\n2b\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n";

// A part of its own that imports text written to file, and the messages it showed.
struct FreshImport {
    // The body runs after all members are built, although they are declared below it: host already
    // refers to part, and boxes is already recording when Execute shows its message. The file
    // recorder is needed only during the call and may end with the constructor.
    FreshImport(const std::filesystem::path& file, const std::string& text) {
        WriteAll(file, text);
        tavro::FileChoiceRecorder files;
        files.Answer(file.string());
        read = TDxfImportCommand(part, host).Execute();
    }
    // Must stay declared before host, because members are built in declaration order and host is
    // bound to it.
    TGeometricSet part;
    RecordingHost host{part};
    tavro::MessageBoxRecorder boxes;
    bool read = false;
};

// A new fixture object is built for each test, so set starts without elements and the counts at
// zero. Within one test, repeated calls of Import would add to the same set but overwrite the
// counts.
class DxfImport : public ::testing::Test {
protected:
    // The message table outlasts a single test, and one test switches it to language 1. Setting it
    // back here keeps the English texts expected elsewhere independent of the order in which tests
    // run.
    void SetUp() override { MessageTable().SetLanguage(0); }

    // Imports the text as the file name (in the scratch folder) chosen by the operator.
    bool Import(const std::string& text, const std::string& name = "drawing.dxf") {
        WriteAll(folder / name, text);
        tavro::FileChoiceRecorder files;
        files.Answer((folder / name).string());
        // The command is a named object because its counts and losses are read after Execute and
        // have to be copied into the fixture before it goes out of scope. They are copied even
        // when the import returns false.
        TDxfImportCommand command(set, host);
        const bool read = command.Execute();
        added = command.Added();
        notAdded = command.NotAdded();
        losses = command.Losses();
        EXPECT_EQ(files.Calls().size(), 1u);
        // EXPECT_EQ does not stop the function, so the guard keeps a missing file choice from
        // indexing an empty list.
        if (!files.Calls().empty()) {
            EXPECT_EQ(files.Calls()[0].filter, "dxf file(*.dxf)|*.dxf");
        }
        return read;
    }
    // Fails the test by an exception rather than by undefined behaviour: at throws when there is
    // no element i, and the cast to a reference throws when the element is of another kind.
    template <class T> T& Element(std::size_t i) { return dynamic_cast<T&>(*set.Elements.at(i)); }

    ScratchFolder folder;
    TGeometricSet set;
    RecordingHost host{set};
    int added = 0, notAdded = 0;
    std::map<std::pair<std::string, TDxfLoss>, int> losses;
};

TEST_F(DxfImport, TheFileUnitChoosesTheProgramsUnit) {
    // Each case gives the unit before the import, the operator's answer, the calls expected and
    // the end of the imported line. Metres with a factor of 2 take x = 1 to 1 * 1000 * 2 = 2000
    // mm, and feet take it to 12 inches. For parsecs no button is pressed: the set keeps whichever
    // unit it had and the coordinates stay as written.
    const struct {
        const char* name;
        std::string header;
        std::string body;
        bool startInch;
        bool answerMillimetre;
        std::vector<std::string> calls;
        bool inch;
        double endX;
    } cases[] = {
        {"no unit, OK", "", kLineToHalf, true, true, {"ask", "mm"}, false, 0.5},
        {"no unit, inch chosen", "", kLineToHalf, false, false, {"ask", "inch"}, true, 0.5},
        {"metres", Units(6), kLineToHalf, true, true, {"mm"}, false, 500},
        {"metres, scaled by 2",
         Units(6) + "9\n$DIMLFAC\n40\n2\n",
         kLineToOne,
         false,
         true,
         {"mm"},
         false,
         2000},
        {"feet", Units(2), kLineToOne, false, true, {"inch"}, true, 12},
        {"parsecs into millimetres", Units(20), kLineToOne, false, true, {}, false, 1},
        {"parsecs into inches", Units(20), kLineToOne, true, true, {}, true, 1},
        {"a scale that is no number counts as 1",
         Units(4) + "9\n$DIMLFAC\n40\n-3\n",
         kLineToOne,
         false,
         true,
         {"mm"},
         false,
         1},
        {"no entities still asks", "", "", false, true, {"ask", "mm"}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TGeometricSet part;
        // Set before the import so that cases can start in the unit opposite to the one expected.
        // A command that never switched would then fail them.
        part.InchUnits = c.startInch;
        RecordingHost recording(part);
        recording.answerMillimetre = c.answerMillimetre;
        WriteAll(folder / "unit.dxf", FileWith(c.body, c.header));
        tavro::FileChoiceRecorder files;
        files.Answer((folder / "unit.dxf").string());
        EXPECT_TRUE(TDxfImportCommand(part, recording).Execute());
        EXPECT_EQ(recording.calls, c.calls);
        EXPECT_EQ(part.InchUnits, c.inch);
        // A drawing without entities still counts as read and still settles the unit, but leaves
        // no line to measure, so the checks below are skipped.
        if (c.body.empty()) {
            EXPECT_TRUE(part.Elements.empty());
            continue;
        }
        ASSERT_EQ(part.Elements.size(), 1u);
        const auto& line = dynamic_cast<const TLine&>(*part.Elements[0]);
        EXPECT_DOUBLE_EQ(line.StartPoint.GlobalX, 0);
        EXPECT_NEAR(line.EndPoint.GlobalX, c.endX, 1e-4);
        EXPECT_NEAR(line.Length, c.endX, 1e-4);
    }
}

TEST_F(DxfImport, EachKindBecomesItsElement) {
    // The first arc runs from 350 to 10 degrees, across zero, and must sweep 20 degrees, not -340.
    // The second starts and ends at 45 and must become a full turn of 360, not an empty arc. The
    // ellipse has its major axis along y, with length 3 and ratio 0.5.
    const std::string body =
        "0\nARC\n5\n2b\n10\n0\n20\n0\n30\n0\n40\n2\n50\n350\n51\n10\n"
        "0\nARC\n5\n2c\n10\n0\n20\n0\n30\n0\n40\n2\n50\n45\n51\n45\n"
        "0\nCIRCLE\n5\n2d\n10\n1\n20\n2\n30\n0\n40\n2\n"
        "0\nELLIPSE\n5\n2e\n10\n1\n20\n2\n30\n0\n11\n0\n21\n3\n31\n0\n40\n0.5\n41\n0\n42\n6.283185307179586\n"
        "0\nPOINT\n5\n2f\n10\n1\n20\n1\n30\n7\n";
    // Unit code 4 is millimetres, so the scale is 1 and the numbers in the body can be compared
    // directly with those of the elements.
    ASSERT_TRUE(Import(FileWith(body, Units(4))));
    ASSERT_EQ(set.Elements.size(), 5u);
    EXPECT_EQ(added, 5);

    const auto& arc = Element<TArc>(0);
    EXPECT_NEAR(arc.ArcAngle, 20, 1e-9);
    EXPECT_NEAR(arc.EndAngle, 10, 1e-4);
    EXPECT_NEAR(arc.StartAngle, 350, 1e-4);
    // The length uses pi cut to 3.1415926. The full value would give a result about 1.2e-8 larger,
    // which the tolerance of 1e-9 rejects, so this also pins the constant used.
    EXPECT_NEAR(arc.ArcLength, 20 * 3.1415926 * 2 / 180, 1e-9);
    // The middle of 350 to 10 is the point at 0 degrees.
    EXPECT_NEAR(arc.GetPoints()[2].GlobalX, 2, 1e-6);
    EXPECT_NEAR(arc.GetPoints()[2].GlobalY, 0, 1e-6);
    EXPECT_NEAR(Element<TArc>(1).ArcAngle, 360, 1e-9);

    const auto& circle = Element<TCircle>(2);
    // The area is 4 * 3.1415926; with full pi it would be about 2.1e-7 larger and miss the
    // tolerance.
    EXPECT_NEAR(circle.Area, 12.5663704, 1e-7);
    EXPECT_EQ(circle.Roundness, 0);
    EXPECT_EQ(circle.Diameter, 4);

    const auto& ellipse = Element<TEllipse>(3);
    EXPECT_DOUBLE_EQ(ellipse.MA, 3);
    EXPECT_DOUBLE_EQ(ellipse.MB, 1.5);
    EXPECT_NEAR(ellipse.Angle, 1.5707963, 1e-7);
    EXPECT_NEAR(ellipse.Center.GlobalX, 1, 1e-12);
    // Its ends lie along its axes about its centre.
    EXPECT_NEAR(ellipse.AxisEnds[0].GlobalX, 1, 1e-9);
    EXPECT_NEAR(ellipse.AxisEnds[0].GlobalY, 5, 1e-9);
    EXPECT_NEAR(ellipse.AxisEnds[2].GlobalX, -0.5, 1e-9);
    EXPECT_NEAR(ellipse.AxisEnds[2].GlobalY, 2, 1e-9);

    const auto& point = Element<TPoint2D>(4);
    EXPECT_EQ(point.GlobalX, 1);
    EXPECT_EQ(point.GlobalY, 1);
}

TEST_F(DxfImport, TheFrameMatrixPlacesTheDrawing) {
    // A frame moved to (5, 0) without turning: the matrix's last row is (5, 0, 1).
    set.Grid.SetMode(TGridMode::Translated);
    set.Grid.PartOrigin.GlobalX = 5;
    const Matrix frame = set.GetFrameMatrix();
    // Checks the layout before relying on it: points are multiplied as row vectors, so the shift
    // stands in the last row. With the two indices swapped the shift would be looked for in the
    // wrong place.
    ASSERT_EQ(frame(2, 0), 5);
    TdxfPoint point;
    point.Position = {1, 1, 7};
    TImgPoint record;
    ASSERT_TRUE(point.ToImgPoint(record, frame));
    // The matrix acts in the plane only: x goes from 1 to 1 + 5 = 6, y stays 1, and the height 7
    // passes through unchanged.
    EXPECT_EQ(record.RealX, 6);
    EXPECT_EQ(record.RealY, 1);
    EXPECT_EQ(record.RealZ, 7);

    // An ellipse drawn at 0.2 rad in a frame turned by 0.3 lies at -0.1 rad on the machine,
    // whichever way and however far the frame turns.
    for (const double a : {0.3, 2.5, -(pi + 0.3), -5.0}) {
        SCOPED_TRACE(a);
        TGeometricSet part;
        part.SetPartOrigin(2, -1, a);
        TdxfEllipse ellipse;
        ellipse.Centre = {4, 3, 0};
        ellipse.MajorAxis = {2 * std::cos(0.2), 2 * std::sin(0.2), 0};
        ellipse.Ratio = 0.5;
        TImgEllipse mapped;
        ASSERT_TRUE(ellipse.ToImgEllipse(mapped, part.GetFrameMatrix()));
        // Angles a whole turn apart are the same direction, so the difference is folded into -pi
        // to pi first. For a = -5 the expected 0.2 + 5 = 5.2 rad may equally come back as about
        // -1.083.
        EXPECT_NEAR(std::remainder(mapped.Angle - (0.2 - a), 2 * pi), 0, 1e-12);
        // The axis end lies where the part frame puts the drawing's axis end.
        const auto end = Turn(4 + 2 * std::cos(0.2), 3 + 2 * std::sin(0.2), -a);
        const auto centre = Turn(4, 3, -a);
        // Only the offset from the centre is compared. The frame's origin (2, -1) shifts both
        // points alike and cancels, so turning by -a is enough to find the expected offset.
        EXPECT_NEAR(mapped.AxisPoints[0].RealX - mapped.Center.RealX, end[0] - centre[0], 1e-9);
        EXPECT_NEAR(mapped.AxisPoints[0].RealY - mapped.Center.RealY, end[1] - centre[1], 1e-9);
    }
}

// The longer semi-axis and its direction modulo pi.
std::pair<double, double> LongerAxis(const TEllipse& e) {
    // The MB axis lies a quarter turn from Angle, and an axis pointing either way is the same
    // axis, hence modulo pi. With MA = 1, MB = 2 and Angle = 0.3 the result is length 2 and
    // direction 0.3 + pi/2 - pi, about -1.271. For a circle-like ellipse MA counts as the longer.
    const bool aLonger = e.MA >= e.MB;
    const double direction = aLonger ? e.Angle : e.Angle + pi / 2;
    return {aLonger ? e.MA : e.MB, std::remainder(direction, pi)};
}

// Walks the original's elements and takes the matching ones from imported by position, so the
// import must keep the file order. Kinds are told apart by casts, and a different kind on the
// imported side throws. The caller chooses tol, which serves lengths, degrees and radians alike.
void ExpectSamePart(const TGeometricSet& imported, const TGeometricSet& original, double tol) {
    // The original's elements as entities, in file order: a group gives one point per point.
    std::vector<std::array<double, 2>> points;
    // Index of the next imported element. It advances separately from the loop because a point
    // group of n points uses up n imported points, while the other kinds handled here use one
    // each.
    std::size_t at = 0;
    const auto near = [tol](double a, double b) { EXPECT_NEAR(a, b, tol); };
    const auto nearPoint = [&](const TPoint2D& a, const TPoint2D& b) {
        near(a.GlobalX, b.GlobalX);
        near(a.GlobalY, b.GlobalY);
    };
    for (const auto& owned : original.Elements) {
        const TElement* e = owned.get();
        SCOPED_TRACE("element " + e->GetName() + ", imported " + std::to_string(at));
        if (const auto* group = dynamic_cast<const TPoint2DCollect*>(e)) {
            for (int i = 0; i < group->GetCount(); ++i)
                nearPoint(dynamic_cast<const TPoint2D&>(*imported.Elements.at(at++)), group->GetPoints()[i]);
        } else if (const auto* p = dynamic_cast<const TPoint2D*>(e)) {
            nearPoint(dynamic_cast<const TPoint2D&>(*imported.Elements.at(at++)), *p);
        } else if (const auto* l = dynamic_cast<const TLine*>(e)) {
            const auto& back = dynamic_cast<const TLine&>(*imported.Elements.at(at++));
            nearPoint(back.StartPoint, l->StartPoint);
            nearPoint(back.EndPoint, l->EndPoint);
        } else if (const auto* c = dynamic_cast<const TCircle*>(e)) {
            const auto& back = dynamic_cast<const TCircle&>(*imported.Elements.at(at++));
            nearPoint(back.Center, c->Center);
            near(back.Radius, c->Radius);
        } else if (const auto* a = dynamic_cast<const TArc*>(e)) {
            const auto& back = dynamic_cast<const TArc&>(*imported.Elements.at(at++));
            nearPoint(back.Center, a->Center);
            near(back.Radius, a->Radius);
            // Start and end angles may differ by a full turn and still be the same, such as 360
            // and 0, so the difference is folded around zero before the comparison.
            near(std::remainder(back.StartAngle - a->StartAngle, 360.0), 0);
            near(std::remainder(back.EndAngle - a->EndAngle, 360.0), 0);
            nearPoint(back.GetPoints()[0], a->GetPoints()[0]);
            nearPoint(back.GetPoints()[1], a->GetPoints()[1]);
        } else if (const auto* el = dynamic_cast<const TEllipse*>(e)) {
            const auto& back = dynamic_cast<const TEllipse&>(*imported.Elements.at(at++));
            nearPoint(back.Center, el->Center);
            EXPECT_NEAR(std::min(back.MA, back.MB), std::min(el->MA, el->MB), tol);
            // Which of MA and MB holds the longer axis may differ between the two parts, with
            // Angle a quarter turn apart to match. Comparing the shorter length, the longer length
            // and the longer axis's direction gives the same verdict either way.
            const auto [length, direction] = LongerAxis(back);
            const auto [originalLength, originalDirection] = LongerAxis(*el);
            near(length, originalLength);
            near(std::remainder(direction - originalDirection, pi), 0);
        } else if (const auto* s = dynamic_cast<const TBSpline*>(e)) {
            const auto& back = dynamic_cast<const TBSpline&>(*imported.Elements.at(at++));
            ASSERT_EQ(back.GetPointCount(), s->GetPointCount());
            for (int i = 0; i < s->GetPointCount(); ++i)
                nearPoint(back.GetPoints()[static_cast<std::size_t>(i)],
                          s->GetPoints()[static_cast<std::size_t>(i)]);
            // The curve is the cubic through the original's input points, sampled as the element does.
            std::vector<TImgPoint> q, controls;
            std::vector<double> knots;
            for (const TPoint2D& p : s->GetPoints())
                q.push_back(At(p.GlobalX, p.GlobalY));
            ASSERT_TRUE(bspline::ComputeControlPoints(q, controls, knots, 3));
            std::vector<TCurveXY> curve;
            bspline::SampleCurve(controls, knots, 3, back.SmoothDegree, curve);
            // The file's rounded knots may fall short of the end by a hair, which adds a sample there.
            ASSERT_LE(std::max(back.CurvePoints.size(), curve.size()) -
                          std::min(back.CurvePoints.size(), curve.size()),
                      1u);
            for (std::size_t i = 0; i < std::min(back.CurvePoints.size(), curve.size()); ++i) {
                near(back.CurvePoints[i].GlobalX, curve[i].X);
                near(back.CurvePoints[i].GlobalY, curve[i].Y);
            }
        }
    }
    // Catches surplus elements: the loop above notices a missing or wrong one, but would pass over
    // extra ones at the end.
    EXPECT_EQ(at, imported.Elements.size());
}

TEST_F(DxfImport, APartExportedInItsFrameComesBackInTheSameFrame) {
    // ExportDxf needs a writer installed first. It is removed again at the end, since it is set
    // globally and not per part.
    InstallDxfWriter();
    const struct {
        const char* name;
        bool inch;
        double angle, ox, oy;
    } cases[] = {
        {"millimetres, frame turned by 0.3", false, 0.3, 0, 0},
        {"millimetres, frame turned by -2 and moved", false, -2.0, 30, -12},
        {"inches, frame turned by 0.3 and moved", true, 0.3, 1.5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TGeometricSet original;
        original.InchUnits = c.inch;
        // The elements are added before the frame is set and keep their machine coordinates. The
        // export then writes them relative to the frame, and the import must undo precisely that.
        AddAllKinds(original);
        original.SetPartOrigin(c.ox, c.oy, c.angle);
        const std::string file = (folder / "part.dxf").string();
        ASSERT_TRUE(original.ExportDxf(file, true));

        TGeometricSet part;
        part.InchUnits = c.inch;
        // The importing part needs the same unit and origin before Execute, because the frame
        // matrix is what carries the drawing's coordinates back to the machine. Without it the
        // elements would land turned and shifted.
        part.SetPartOrigin(c.ox, c.oy, c.angle);
        RecordingHost recording(part);
        tavro::FileChoiceRecorder files;
        files.Answer(file);
        ASSERT_TRUE(TDxfImportCommand(part, recording).Execute());
        // The exported file states its unit, so the operator is not asked. The matching button is
        // still pressed although the part already has that unit.
        EXPECT_EQ(recording.calls, std::vector<std::string>{c.inch ? "inch" : "mm"});
        EXPECT_EQ(part.InchUnits, c.inch);
        // Every digit written and read; the arc's angles and ends are found again with the stored pi.
        ExpectSamePart(part, original, 1e-5);
    }
    SetDxfWriter(nullptr);
}

// A spline's curve: from its control net when that is a plain cubic one, else through its fit
// points, else none.
TEST_F(DxfImport, SplinesGetTheirCurveFromTheirNetOrTheirFitPoints) {
    const std::string bezierNet =
        "10\n0\n20\n0\n30\n0\n10\n1\n20\n2\n30\n0\n10\n3\n20\n2\n30\n0\n10\n4\n20\n0\n30\n0\n";
    const std::string quadraticNet = "10\n0\n20\n0\n30\n0\n10\n1\n20\n2\n30\n0\n10\n3\n20\n2\n30\n0\n";
    // A clamped cubic with 4 control points needs 4 + 3 + 1 = 8 knots, here four zeros and four
    // ones, which makes the curve a single Bezier piece. The case one knot short has 7 and falls
    // back to its fit points.
    const std::string clamped = "40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n";
    const std::string fits =
        "11\n0\n21\n0\n31\n0\n11\n1\n21\n1\n31\n0\n11\n2\n21\n0\n31\n0\n11\n3\n21\n2\n31\n0\n";
    const std::string twoFits = "11\n0\n21\n0\n31\n0\n11\n1\n21\n1\n31\n0\n";
    const auto spline = [](const std::string& groups) { return "0\nSPLINE\n5\n2b\n70\n8\n" + groups; };
    // Weights that are all 1 change nothing and the net is used. Weights of 1, 2, 1, 1 make the
    // spline rational, and it is skipped even though it has fit points; four equal weights of 2
    // are skipped too. The degree 2 net is complete, with 3 + 2 + 1 = 6 knots, but is not cubic,
    // so its fit points are used.
    const struct {
        const char* name;
        std::string entity;
        const char* curve; // "net", "fit" or "" (skipped)
    } cases[] = {
        {"a cubic net", spline("71\n3\n" + clamped + bezierNet), "net"},
        {"a cubic net, weights 1", spline("71\n3\n" + clamped + bezierNet + "41\n1\n41\n1\n41\n1\n41\n1\n"),
         "net"},
        {"fit points only", spline("71\n3\n" + fits), "fit"},
        {"one knot short",
         spline("71\n3\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n" + bezierNet + fits), "fit"},
        {"weights, fit points too",
         spline("71\n3\n" + clamped + bezierNet + "41\n1\n41\n2\n41\n1\n41\n1\n" + fits), ""},
        {"degree 2", spline("71\n2\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n" + quadraticNet + fits),
         "fit"},
        {"weights, two fit points",
         spline("71\n3\n" + clamped + bezierNet + "41\n2\n41\n2\n41\n2\n41\n2\n" + twoFits), ""},
        {"knots falling",
         spline("71\n3\n40\n1\n40\n1\n40\n1\n40\n1\n40\n0\n40\n0\n40\n0\n40\n0\n" + bezierNet), ""},
        {"empty", spline(""), ""},
    };
    // All cases go into one drawing and one import, which also shows that a skipped spline does
    // not stop those after it. Of the nine, five become elements and four are counted as lost.
    std::string body;
    int expectedAdded = 0;
    for (const auto& c : cases) {
        body += c.entity;
        if (*c.curve) ++expectedAdded;
    }
    tavro::MessageBoxRecorder boxes;
    ASSERT_TRUE(Import(FileWith(body, Units(4))));
    EXPECT_EQ(added, expectedAdded);
    EXPECT_EQ(notAdded, static_cast<int>(std::size(cases)) - expectedAdded);
    // The weighted ones are rational; the others have no curve to draw.
    using Losses = std::map<std::pair<std::string, TDxfLoss>, int>;
    EXPECT_EQ(losses, (Losses{{{"SPLINE", TDxfLoss::Rational}, 2}, {{"SPLINE", TDxfLoss::NoCurve}, 2}}));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_NE(boxes.Calls()[0].text.find(std::to_string(expectedAdded) + " entities became elements"),
              std::string::npos)
        << boxes.Calls()[0].text;
    EXPECT_NE(boxes.Calls()[0].text.find("\n  SPLINE, rational (weighted): 2"), std::string::npos);
    EXPECT_NE(boxes.Calls()[0].text.find("\n  SPLINE, no curve can be drawn: 2"), std::string::npos);

    std::size_t at = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A skipped spline leaves no element, so at moves on only for cases that have a curve.
        // This keeps cases and elements in step.
        if (!*c.curve) continue;
        const auto& element = Element<TBSpline>(at++);
        ASSERT_FALSE(element.CurvePoints.empty());
        if (std::string(c.curve) == "net") {
            // The Bezier curve of the four control points, evaluated on its own (the file's values
            // pass through floats on their way to the unit).
            const double px[] = {0, 1, 3, 4}, py[] = {0, 2, 2, 0};
            // Sample i lies at t = i / SmoothDegree. The weights b are the cubic Bernstein
            // polynomials: at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125, which gives x = 2
            // and y = 1.5.
            const double step = 1.0 / element.SmoothDegree;
            for (std::size_t i = 0; i < element.CurvePoints.size(); ++i) {
                const double t = static_cast<double>(i) * step, u = 1 - t;
                const double b[] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
                double x = 0, y = 0;
                for (int k = 0; k < 4; ++k) {
                    x += b[k] * px[k];
                    y += b[k] * py[k];
                }
                EXPECT_NEAR(element.CurvePoints[i].GlobalX, x, 1e-6) << i;
                EXPECT_NEAR(element.CurvePoints[i].GlobalY, y, 1e-6) << i;
            }
        } else {
            // Rebuilt through the four fit points: the curve passes each within one sample step.
            const double fx[] = {0, 1, 2, 3}, fy[] = {0, 1, 0, 2};
            for (int k = 0; k < 3; ++k) {
                // Starts above any distance that can occur here, so the first sample replaces it.
                // The samples need not hit a fit point exactly, hence the nearest one is measured.
                double nearest = 1e9;
                for (const TPoint2D& p : element.CurvePoints)
                    nearest = std::min(nearest, std::hypot(p.GlobalX - fx[k], p.GlobalY - fy[k]));
                EXPECT_LT(nearest, 0.05) << k;
            }
            ASSERT_EQ(element.GetPointCount(), 4);
            EXPECT_EQ(element.GetPoints()[3].GlobalY, 2);
        }
    }
}

TEST_F(DxfImport, EntitiesThatCannotBeElementsAreCountedAndTheFaultNamed) {
    // The five faulty shapes are a zero radius, a radius too large, a negative radius, a major
    // axis of length zero and a ratio of zero. 3e306 itself fits a double, but times 1000 it
    // passes the limit of about 1.8e308, so the range has to be checked after scaling. The last
    // point has a value that is no number and breaks off the reading.
    const std::string body = "0\nCIRCLE\n5\n2b\n10\n0\n20\n0\n30\n0\n40\n0\n"
                             "0\nCIRCLE\n5\n2c\n10\n0\n20\n0\n30\n0\n40\n3e306\n"
                             "0\nARC\n5\n2d\n10\n0\n20\n0\n30\n0\n40\n-1\n50\n0\n51\n90\n"
                             "0\nELLIPSE\n5\n2e\n10\n0\n20\n0\n30\n0\n11\n0\n21\n0\n31\n0\n40\n0.5\n"
                             "0\nELLIPSE\n5\n2f\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n40\n0\n"
                             "0\nPOINT\n5\n30\n10\n1\n20\n2\n30\n0\n"
                             "0\nPOINT\n5\n31\n10\nabc\n";
    // Metres: the circle of 3e306 m does not fit the program's numbers.
    const std::string text = FileWith(body, Units(6));
    tavro::MessageBoxRecorder boxes;
    // A damaged file still counts as read when the fault comes after the entities have begun: what
    // was found before it is kept.
    ASSERT_TRUE(Import(text));
    EXPECT_EQ(added, 1);
    // Only the five shapes are counted here. The malformed point is reported as damage to the file
    // instead.
    EXPECT_EQ(notAdded, 5);
    ASSERT_EQ(set.Elements.size(), 1u);
    EXPECT_EQ(Element<TPoint2D>(0).GlobalX, 1000);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    const std::string& message = boxes.Calls()[0].text;
    // Line numbers in the message start at 1 and name the value's line, not its group code's: the
    // newlines before abc, plus one.
    const int faultLine =
        1 +
        static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(text.find("abc")), '\n'));
    EXPECT_NE(message.find(": 1 entities became elements."), std::string::npos) << message;
    for (const char* kind :
         {"CIRCLE, values out of range: 2", "ARC, values out of range: 1", "ELLIPSE, values out of range: 2"})
        EXPECT_NE(message.find(std::string("\n  ") + kind), std::string::npos) << kind << "\n" << message;
    EXPECT_NE(message.find("The file is damaged at line " + std::to_string(faultLine) +
                           " (the value of group 10 of a POINT entity is malformed or not finite)"),
              std::string::npos)
        << message;
    // The flag must be cleared when the reading ended at a fault as well, or the set would go on
    // behaving as if an import were running.
    EXPECT_FALSE(set.ImportingDxf);
}

// A drawing as a CAD program writes it (ezdxf): what the program imports lands where ezdxf puts
// it in the drawing (mirrored circles and arcs by the arbitrary-axis rule, splines clamped or not
// sampled over their whole valid range), and the message names everything else by kind and count.
TEST_F(DxfImport, ACadDrawingImportsWhatItCanAndNamesTheRest) {
    const std::string file = (folder / "cad.dxf").string();
    int status = 0;
    // The script writes the drawing to file and prints the positions expected, one entity per
    // element in the same order. Its error output is joined to the same text, so a failed run
    // shows its reason in the assertion below.
    const std::string expected = dxfcheck::Run(
        "/usr/bin/python3 " TAVRO_TEST_DATA_DIR "/tests/ezdxfdrawing.py '" + file + "' 2>&1", status);
    ASSERT_EQ(status, 0) << expected << "\n(scripts/setup installs python3-ezdxf for Debian's python3)";
    const std::vector<Entity> entities = ParseDump(expected);
    tavro::MessageBoxRecorder boxes;
    tavro::FileChoiceRecorder files;
    files.Answer(file);
    TDxfImportCommand command(set, host);
    ASSERT_TRUE(command.Execute());
    EXPECT_EQ(host.calls, std::vector<std::string>{"mm"});
    ASSERT_EQ(set.Elements.size(), entities.size());

    constexpr double tol = 1e-5;
    const auto near = [](const TPoint2D& p, double x, double y) {
        EXPECT_NEAR(p.GlobalX, x, tol);
        EXPECT_NEAR(p.GlobalY, y, tol);
    };
    for (std::size_t i = 0; i < entities.size(); ++i) {
        // The layout of the values depends on the kind: an arc has centre, radius, start point and
        // end point; an ellipse has centre, major axis vector and ratio; a line has its two ends.
        const std::vector<double>& v = entities[i].values;
        SCOPED_TRACE(std::to_string(i) + " " + entities[i].kind);
        if (entities[i].kind == "POINT") {
            near(Element<TPoint2D>(i), v[0], v[1]);
        } else if (entities[i].kind == "LINE") {
            near(Element<TLine>(i).StartPoint, v[0], v[1]);
            near(Element<TLine>(i).EndPoint, v[2], v[3]);
        } else if (entities[i].kind == "CIRCLE") {
            near(Element<TCircle>(i).Center, v[0], v[1]);
            EXPECT_NEAR(Element<TCircle>(i).Radius, v[2], tol);
        } else if (entities[i].kind == "ARC") {
            const auto& arc = Element<TArc>(i);
            near(arc.Center, v[0], v[1]);
            EXPECT_NEAR(arc.Radius, v[2], tol);
            near(arc.GetPoints()[0], v[3], v[4]);
            near(arc.GetPoints()[1], v[5], v[6]);
        } else if (entities[i].kind == "ELLIPSE") {
            const auto& ellipse = Element<TEllipse>(i);
            near(ellipse.Center, v[0], v[1]);
            EXPECT_NEAR(ellipse.MA, std::hypot(v[2], v[3]), tol);
            EXPECT_NEAR(ellipse.MB, std::hypot(v[2], v[3]) * v[4], tol);
            // Modulo pi, because the major axis may be given from either of its ends and still
            // describe the same full ellipse.
            EXPECT_NEAR(std::remainder(ellipse.Angle - std::atan2(v[3], v[2]), pi), 0, 1e-9);
        } else if (entities[i].kind == "SPLINE") {
            const auto& curve = Element<TBSpline>(i).CurvePoints;
            // The first value is the number of intervals, so there is one sample more. Sample k
            // has its x at 1 + 2k and its y at 2 + 2k.
            ASSERT_EQ(curve.size(), static_cast<std::size_t>(v[0]) + 1);
            for (std::size_t k = 0; k < curve.size(); ++k)
                near(curve[k], v[1 + 2 * k], v[2 + 2 * k]);
        }
    }

    ASSERT_EQ(boxes.Calls().size(), 1u);
    const std::string& message = boxes.Calls()[0].text;
    EXPECT_TRUE(message.starts_with("DXF drawing " + file + ": " + std::to_string(entities.size()) +
                                    " entities became elements.\nNot imported (entity: count):"))
        << message;
    // Each entry is searched with the line breaks around it, so a count of 1 cannot match the
    // start of 10 or more. The break added to the message lets its last line match as well.
    for (const char* line :
         {"INSERT: 3", "LWPOLYLINE: 1", "POLYLINE: 1", "TEXT: 1", "CIRCLE, not in the drawing plane: 1",
          "ELLIPSE, elliptical arc: 1", "SPLINE, rational (weighted): 1"})
        EXPECT_NE((message + "\n").find(std::string("\n  ") + line + "\n"), std::string::npos) << line << "\n"
                                                                                               << message;
    // Exactly those: the parts of a polyline (VERTEX, SEQEND) count with it.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 8) << message;

    // In the chosen language.
    MessageTable().SetLanguage(1);
    TGeometricSet again;
    RecordingHost chinese(again);
    tavro::MessageBoxRecorder chineseBoxes;
    files.Answer(file);
    ASSERT_TRUE(TDxfImportCommand(again, chinese).Execute());
    ASSERT_EQ(chineseBoxes.Calls().size(), 1u);
    EXPECT_NE(chineseBoxes.Calls()[0].text.find(MessageTable().Text(6155) + "\n  INSERT: 3"),
              std::string::npos)
        << chineseBoxes.Calls()[0].text;
    EXPECT_NE(chineseBoxes.Calls()[0].text.find("ELLIPSE" + MessageTable().Text(6156) + ": 1"),
              std::string::npos);
}

// A file that holds no drawing says so first, and asks and changes nothing.
TEST_F(DxfImport, AFileWithoutADrawingIsToldBeforeAnyUnitIsAsked) {
    // The binary text is built with an explicit length because it contains zero bytes, at which a
    // plain C string would end. The header in inches shows that a stated unit has no effect
    // without an ENTITIES section: the part must stay in millimetres.
    const struct {
        const char* name;
        std::string text;
        std::string reason;
    } cases[] = {
        {"empty", "", "it has no ENTITIES section (it is empty or no DXF drawing)"},
        {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0\x00\x01\x02", 26) + "SECTION",
         "it is a binary DXF file, which this program does not read; save it from the CAD program as a text "
         "(ASCII) DXF file"},
        {"a text", "hello\nworld\n", "a group code line is malformed or has no value line (line 1)"},
        {"a header alone, in inches", "0\nSECTION\n2\nHEADER\n" + Units(1) + "0\nENDSEC\n0\nEOF\n",
         "it has no ENTITIES section (it is empty or no DXF drawing)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FreshImport import(folder / "none.dxf", c.text);
        EXPECT_FALSE(import.read);
        EXPECT_TRUE(import.host.calls.empty());
        EXPECT_FALSE(import.part.InchUnits);
        EXPECT_TRUE(import.part.Elements.empty());
        ASSERT_EQ(import.boxes.Calls().size(), 1u);
        EXPECT_EQ(import.boxes.Calls()[0].text,
                  "The DXF drawing " + (folder / "none.dxf").string() + " cannot be read: " + c.reason + ".");
    }
}

// A file cut after its last whole entity (no ENDSEC, no EOF, or a last code without its value)
// keeps that entity and says the file ends early; one cut inside a pair drops the entity it cuts.
TEST_F(DxfImport, AFileCutAfterItsLastEntityKeepsIt) {
    const std::string head = "0\nSECTION\n2\nHEADER\n" + Units(4) + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    // The line to 0.5 comes first and the line to 1 second, so the end of the last element kept
    // tells which of them survived the cut.
    const std::string lines = kLineToHalf + kLineToOne;
    const std::string ends = "the file ends before its ENTITIES section is closed";
    const std::string malformed = "a group code line is malformed or has no value line";
    const auto lineCount = [](const std::string& text) {
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    };
    // With N lines in the whole text, a file that just stops is faulted at N + 1, the line where
    // more was expected. A lone code added after it is itself line N + 1. Without the last value,
    // the code 31 on line N - 1 is left alone, and only the first line entity is kept.
    const struct {
        std::string text;
        std::size_t kept;
        int faultLine;
        std::string reason;
    } cases[] = {
        {head + lines, 2, lineCount(head + lines) + 1, ends},
        {head + lines + "0\n", 2, lineCount(head + lines) + 1, malformed},
        {head + lines.substr(0, lines.size() - 2), 1, lineCount(head + lines) - 1, malformed},
    };
    for (const auto& c : cases) {
        const FreshImport import(folder / "cut.dxf", c.text);
        const auto& boxes = import.boxes;
        ASSERT_TRUE(import.read);
        ASSERT_EQ(import.part.Elements.size(), c.kept);
        EXPECT_NEAR(dynamic_cast<const TLine&>(*import.part.Elements.back()).EndPoint.GlobalX,
                    c.kept == 2 ? 1 : 0.5, 1e-12);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_NE(boxes.Calls()[0].text.find("The file is damaged at line " + std::to_string(c.faultLine) +
                                             " (" + c.reason + ")"),
                  std::string::npos)
            << boxes.Calls()[0].text;
    }
}

TEST_F(DxfImport, TheCommandReadsOnlyDxfNamesThatExist) {
    const std::string drawing = FileWith(kLineToOne, Units(4));
    // Only the endings .dxf and .DXF are accepted; mixed case such as .Dxf is refused without a
    // message, as is .txt, although both files hold a valid drawing. A missing file is the one
    // refusal that is told to the operator.
    const struct {
        const char* name;
        std::optional<std::string> chosen; // nothing: cancelled
        bool create;
        bool read;
        std::string message;
    } cases[] = {
        {".dxf", "a.dxf", true, true, ""},
        {".DXF", "b.DXF", true, true, ""},
        {".txt", "c.txt", true, false, ""},
        {".Dxf", "d.Dxf", true, false, ""},
        {"missing", "gone.dxf", false, false, MessageTable().Text(1501)},
        {"cancelled", std::nullopt, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TGeometricSet part;
        RecordingHost recording(part);
        tavro::FileChoiceRecorder files;
        if (c.chosen) {
            if (c.create) WriteAll(folder / *c.chosen, drawing);
            files.Answer((folder / *c.chosen).string());
        } else {
            files.Cancel();
        }
        tavro::MessageBoxRecorder boxes;
        // A cursor other than the usual one is set first, so the check after Execute shows that
        // the earlier cursor is put back, whether the file was read, refused or cancelled.
        tavro::ScreenCursor() = crCross;
        EXPECT_EQ(TDxfImportCommand(part, recording).Execute(), c.read);
        EXPECT_EQ(tavro::ScreenCursor(), crCross);
        EXPECT_EQ(part.Elements.size(), c.read ? 1u : 0u);
        // The unit is touched only when a file is really read; a refused or cancelled choice must
        // reach neither the question nor the buttons.
        EXPECT_EQ(recording.calls.empty(), !c.read);
        if (c.message.empty()) {
            EXPECT_TRUE(boxes.Calls().empty());
        } else {
            ASSERT_EQ(boxes.Calls().size(), 1u);
            EXPECT_EQ(boxes.Calls()[0].text, (folder / *c.chosen).string() + c.message);
        }
    }
}

} // namespace
