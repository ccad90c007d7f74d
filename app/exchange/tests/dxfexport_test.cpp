/*
 * Exports sets of geometric elements to DXF and checks the files from several sides: byte by byte
 * against the templates, through the program's own reader, and through ezdxf and dxflib as
 * independent readers. Elements are added to a TGeometricSet and leave it through ExportDxf, or
 * through TDxfExportCommand when the questions and the file dialog are under test. Recorders with
 * scripted answers stand in for the dialog and the message boxes, so they have to be set up before
 * the command runs. The fixture installs the DXF writer before each of its tests and removes it
 * afterwards.
 */
#include "dxfcheck.h"
#include "dxfdocument.h"
#include "dxfexport.h"
#include "dxftemplates.h"

#include "bsplinemath.h"
#include "circle.h"
#include "filechoice.h"
#include "files.h"
#include "geometricset.h"
#include "kdmessage.h"
#include "line.h"
#include "point2d.h"
#include "projectfile.h"
#include "screencursor.h"
#include "services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace dxfcheck;

class DxfExport : public ::testing::Test {
protected:
    // The writer is set through free functions and would outlive the fixture object, so every test
    // sets it up and clears it again.
    void SetUp() override { InstallDxfWriter(); }
    void TearDown() override { SetDxfWriter(nullptr); }

    std::string Path(const std::string& name) const { return (folder / name).string(); }
    // Reads the template as it lies in the machine folder. The tests call it after an export,
    // since an export puts a missing template back there.
    static std::string Template(const char* name) { return ReadAll(tavro::MachineFolder() / name); }
    // The file's entities as our reader takes them.
    static TDxfObj Read(const std::string& file) {
        TDxfObj document;
        document.ReadEntities(file);
        // An EXPECT, because a fatal ASSERT only works in a function returning void. The caller
        // gets the document even when it is damaged.
        EXPECT_FALSE(document.Damaged) << document.Fault.Text() << " at line " << document.Fault.Line;
        return document;
    }

    ScratchFolder folder;
    TGeometricSet set;
};

std::string PointLines(const char* handle, const char* x, const char* y) {
    return std::string("  0\nPOINT\n5\n") + handle +
           "\n330\n1f\n100\nAcDbEntity\n8\n0\n100\nAcDbPoint\n10\n" + x + "\n20\n" + y + "\n30\n0\n";
}

TEST_F(DxfExport, OnePointIsWrittenBetweenTheTemplates) {
    TImgPoint point = At(10, 20);
    ASSERT_TRUE(set.AddImageElement(point));
    tavro::FileChoiceRecorder files;
    files.Answer(Path("drawing"));
    // No question in the machine frame: an unscripted message box fails the test.
    EXPECT_TRUE(TDxfExportCommand(set).Execute());
    // Two handles are written between the templates, both counted on from the entities. One point
    // takes 2b, so the end handle after Header1 is 2c and the seed after Header is 2d; two points,
    // as in the next test, move them to 2d and 2e.
    EXPECT_EQ(ReadAll(folder / "drawing.dxf"), Template("Header") + "2d\n" + Template("Header1") + "2c\n" +
                                                   Template("Header2") + PointLines("2b", "10", "20") +
                                                   Template("End"));
    ASSERT_EQ(files.Calls().size(), 1u);
    EXPECT_EQ(files.Calls()[0].filter, "DXF File(*.dxf)|*.dxf|All Files(*.*)|*.*");
}

TEST_F(DxfExport, HandlesCountFromTwoBAndAnInchPartTakesTheInchTemplate) {
    // The elements are still given in millimetres; the flag changes the numbers written and the
    // template that states the unit.
    set.InchUnits = true;
    for (double x : {25.4, 50.8}) {
        TImgPoint point = At(x, 0);
        ASSERT_TRUE(set.AddImageElement(point));
    }
    ASSERT_TRUE(set.ExportDxf(Path("inch.dxf"), false));
    // 25.4 and 50.8 mm are whole inches to the last digit.
    EXPECT_EQ(ReadAll(folder / "inch.dxf"), Template("Header") + "2e\n" + Template("Header1I") + "2d\n" +
                                                Template("Header2") + PointLines("2b", "1", "0") +
                                                PointLines("2c", "2", "0") + Template("End"));
}

// Our templates as a CAD reader needs them: fixed handles below the first entity's, the model
// space's block record where the entities point, one $INSUNITS, and the section names only where
// they belong.
TEST_F(DxfExport, TheTemplatesKeepTheirPromises) {
    const TDxfTemplates& t = BuiltInDxfTemplates();
    const std::string all = t.Header + t.Header1 + t.Header2 + t.End;
    // Header and Header1 stop right after a code 5, because the export writes the handle that
    // belongs to it as the next line. A further line at their end would take that handle's place.
    EXPECT_TRUE(t.Header.ends_with("9\n$HANDSEED\n5\n"));
    EXPECT_TRUE(t.Header1.ends_with("\n5\n"));
    EXPECT_TRUE(t.Header2.ends_with("0\nSECTION\n2\nENTITIES\n"));
    EXPECT_TRUE(t.End.starts_with("0\nENDSEC\n"));
    EXPECT_TRUE(t.End.ends_with("0\nEOF\n"));
    for (const std::string* unit : {&t.Header1, &t.Header1I}) {
        const std::string text = t.Header + *unit + t.Header2 + t.End;
        // Equal first and last positions mean that the name does not occur twice; that it occurs
        // at all is checked below, together with its value.
        EXPECT_EQ(text.find("$INSUNITS"), text.rfind("$INSUNITS"));
        EXPECT_EQ(text.find("$DIMLFAC"), std::string::npos);
        // The searched text is 10 characters long, so its first occurrence must be the very end of
        // Header2. The 5 in the EOF check works the same way.
        EXPECT_EQ(text.find("\nENTITIES\n"), t.Header.size() + unit->size() + t.Header2.size() - 10);
        EXPECT_EQ(text.find("\nEOF\n"), text.size() - 5);
    }
    EXPECT_NE(t.Header1.find("$INSUNITS\n70\n4\n"), std::string::npos);
    EXPECT_NE(t.Header1I.find("$INSUNITS\n70\n1\n"), std::string::npos);
    EXPECT_NE(all.find("BLOCK_RECORD\n5\n1f\n"), std::string::npos);
    // Every handle (after 5, 105, 330, 340, 350, 390) is lower-case hex below 2b, and the record
    // that takes the end handle after Header1 is referred to by nothing.
    std::istringstream lines(all);
    int handles = 0;
    for (std::string code, value; std::getline(lines, code) && std::getline(lines, value);) {
        if (code != "5" && code != "105" && code != "330" && code != "340" && code != "350" && code != "390")
            continue;
        ++handles;
        EXPECT_EQ(value.find_first_not_of("0123456789abcdef"), std::string::npos) << value;
        EXPECT_LT(std::stoul(value, nullptr, 16), 0x2bu) << value;
    }
    EXPECT_GT(handles, 40);
}

TEST_F(DxfExport, AMissingTemplateWritesNoFileAndSaysSo) {
    const auto header = tavro::MachineFolder() / "Header";
    fs::remove(header);
    // A merely missing template would be written again by the export. A directory of the same name
    // stands in the way of that, which forces the failure; being empty, it can be taken away with
    // fs::remove afterwards.
    fs::create_directory(header); // present, but no file
    TImgPoint point = At(1, 2);
    ASSERT_TRUE(set.AddImageElement(point));
    tavro::MessageBoxRecorder boxes;
    EXPECT_FALSE(set.ExportDxf(Path("none.dxf"), false));
    EXPECT_FALSE(fs::exists(folder / "none.dxf"));
    EXPECT_EQ(boxes.Calls().size(), 1u);
    fs::remove(header);
    // Written again from the program's own copy at the next export.
    EXPECT_TRUE(set.ExportDxf(Path("again.dxf"), false));
    EXPECT_EQ(Template("Header"), BuiltInDxfTemplates().Header);
}

// The part in the file's frame and unit: from machine millimetres to the part frame (turned by
// angle about origin) and then to the unit.
struct Frame {
    double angle = 0, ox = 0, oy = 0, unit = 1;
    std::array<double, 2> Of(double x, double y) const {
        // The order matters: the origin is in machine millimetres along the machine axes, so it is
        // subtracted before turning, and the unit divides last. Unturned and in inches, (50.8, 0)
        // becomes (2, 0).
        const auto t = Turn(x - ox, y - oy, angle);
        return {t[0] / unit, t[1] / unit};
    }
};

// What the file must hold for AddAllKinds, independent of the writer: kinds, positions and sizes.
void ExpectAllKinds(const TDxfObj& document, const Frame& f) {
    constexpr double tol = 1e-9; // every digit written
    const auto near = [&](double actual, double expected) { EXPECT_NEAR(actual, expected, tol); };
    const auto nearXY = [&](const TDxfXYZ& p, std::array<double, 2> e) {
        near(p.X, e[0]);
        near(p.Y, e[1]);
        EXPECT_EQ(p.Z, 0);
    };
    std::vector<std::string> kinds;
    for (const auto& e : document.Entities)
        kinds.emplace_back(e->KindName());
    // Fatal, because everything below picks entities by index and casts them by kind. A wrong
    // order would otherwise end in std::bad_cast or an index past the end.
    ASSERT_EQ(kinds, (std::vector<std::string>{"POINT", "POINT", "POINT", "POINT", "POINT", "POINT", "LINE",
                                               "LINE", "CIRCLE", "ARC", "ELLIPSE", "SPLINE"}));
    // Consecutive handles: the rectangle and the pair took none.
    for (std::size_t i = 0; i < document.Entities.size(); ++i)
        EXPECT_EQ(document.Entities[i]->Handle, 0x2b + i);
    const auto& E = document.Entities;
    nearXY(dynamic_cast<const TdxfPoint&>(*E[0]).Position, f.Of(12.5, -3.25));
    const double group[5][2] = {{1, 1}, {2, 4}, {3.5, -2}, {-7, 0.125}, {100.5, 60}};
    for (int i = 0; i < 5; ++i)
        nearXY(dynamic_cast<const TdxfPoint&>(*E[1 + i]).Position, f.Of(group[i][0], group[i][1]));
    const auto& line = dynamic_cast<const TdxfLine&>(*E[6]);
    nearXY(line.Start, f.Of(1, 2));
    nearXY(line.End, f.Of(40, 2.5));
    const auto& regression = dynamic_cast<const TdxfLine&>(*E[7]);
    nearXY(regression.Start, f.Of(0, 1));
    nearXY(regression.End, f.Of(6, 4));
    const auto& circle = dynamic_cast<const TdxfCircle&>(*E[8]);
    nearXY(circle.Centre, f.Of(-4, 7.5));
    near(circle.Radius, 2.5 / f.unit);
    const auto& arc = dynamic_cast<const TdxfArc&>(*E[9]);
    nearXY(arc.Centre, f.Of(20, 10));
    near(arc.Radius, 5 / f.unit);
    // In degrees, as the file has it. The written angle may differ from the sum by whole turns: at
    // -2 radians the start is 30 - 114.59 = -84.59, and a written 275.41 is matched by adding 360
    // to the expectation.
    const double turn = f.angle * 180 / 3.14159265358979323846;
    // The arc's angles in a turned frame are the arc's own, found with the program's stored pi.
    for (auto [actual, expected] :
         {std::pair{arc.StartAngle, 30 + turn}, std::pair{arc.EndAngle, 120 + turn}})
        EXPECT_NEAR(actual, expected + 360 * std::round((actual - expected) / 360), 1e-7);
    const auto& ellipse = dynamic_cast<const TdxfEllipse&>(*E[10]);
    nearXY(ellipse.Centre, f.Of(10, 5));
    // The longer semi-axis (4, across the element's first axis) is the major one.
    const auto major = Turn(0, 4 / f.unit, kEllipseAngle + f.angle);
    // The axis is a vector from the centre, so it turns and scales with the frame but the origin
    // must not enter. That is why Turn is used directly and not f.Of.
    nearXY(ellipse.MajorAxis, major);
    near(ellipse.Ratio, 0.5);
    EXPECT_EQ(ellipse.StartParameter, 0);
    EXPECT_EQ(ellipse.EndParameter, 6.283185307179586);
    const auto& spline = dynamic_cast<const TdxfSpline&>(*E[11]);
    ASSERT_EQ(spline.Record.InputPoints.size(), kSplinePoints.size());
    for (std::size_t i = 0; i < kSplinePoints.size(); ++i) {
        const TImgPoint& p = spline.Record.InputPoints[i];
        nearXY({p.RealX, p.RealY, p.RealZ}, f.Of(kSplinePoints[i][0], kSplinePoints[i][1]));
    }
    EXPECT_EQ(spline.Degree, 3);
    // A cubic through n points with a condition at each end has n + 2 control points, and the
    // knots are that number plus degree plus one, n + 6.
    EXPECT_EQ(spline.Record.ControlPoints.size(), kSplinePoints.size() + 2);
    EXPECT_EQ(spline.Record.Knots.size(), kSplinePoints.size() + 6);
}

// The curve of the written control net through the fit points, before rounding to the file's
// digits: inner points at their chord-length parameters, the ends at the clamped end points.
void ExpectNetThroughFitPoints(const TdxfSpline& spline) {
    const TImgBSpline& r = spline.Record;
    std::vector<double> u;
    bspline::ChordLengthParameters(u, r.InputPoints);
    // Fatal, as sampling a net and knots that do not fit together would be meaningless. It leaves
    // only this function; the calling test goes on.
    ASSERT_TRUE(bspline::IsSampleable(r.ControlPoints, r.Knots, 3));
    // The last fit point is left out here and compared with the last control point below, where a
    // clamped curve ends. Writing i + 1 on the left also keeps an empty list from wrapping round,
    // though back() still needs at least one point.
    for (std::size_t i = 0; i + 1 < r.InputPoints.size(); ++i) {
        const TCurveXY at = bspline::CurvePoint(r.ControlPoints, r.Knots, 3, u[i]);
        EXPECT_NEAR(at.X, r.InputPoints[i].RealX, 1e-6) << i;
        EXPECT_NEAR(at.Y, r.InputPoints[i].RealY, 1e-6) << i;
    }
    EXPECT_NEAR(r.ControlPoints.back().RealX, r.InputPoints.back().RealX, 1e-6);
    EXPECT_NEAR(r.ControlPoints.back().RealY, r.InputPoints.back().RealY, 1e-6);
}

// The same entities as ezdxf and dxflib read them; ezdxf's audit finds nothing to report or repair.
void ExpectOtherReadersAgree(const std::string& file, const TDxfObj& ours) {
    int status = 0;
    // Error output is merged into the result so that a failing script explains itself in the
    // assertion. The path stands in single quotes and must not contain one.
    const std::string ezdxf =
        Run("/usr/bin/python3 " TAVRO_TEST_DATA_DIR "/tests/ezdxfcheck.py '" + file + "' 2>&1", status);
    ASSERT_EQ(status, 0) << ezdxf << "\n(scripts/setup installs python3-ezdxf for Debian's python3)";
    std::vector<Entity> ezdxfEntities = ParseDump(ezdxf);
    ASSERT_FALSE(ezdxfEntities.empty());
    // The script's first record is its audit, not an entity. It is checked and then erased, so
    // that the rest lines up one to one with our own entities.
    EXPECT_EQ(ezdxfEntities.front().kind, "AUDIT");
    EXPECT_EQ(ezdxfEntities.front().values, (std::vector<double>{0, 0})) << ezdxf;
    ezdxfEntities.erase(ezdxfEntities.begin());
    // Both sides come from the same written digits, so the tolerance can be far tighter than the
    // 1e-9 used against the expected geometry.
    ExpectSameEntities(ezdxfEntities, DumpOf(ours), 1e-12);
#ifdef TAVRO_DXFLIB_DUMP
    const std::string dxflib = Run(std::string(TAVRO_DXFLIB_DUMP) + " '" + file + "'", status);
    ASSERT_EQ(status, 0) << dxflib;
    ExpectSameEntities(ParseDump(dxflib), DumpOf(ours), 1e-12);
#else
    // A build without dxflib fails here instead of passing with one reader less.
    ADD_FAILURE() << "dxflib was not found (scripts/setup installs libdxflib-dev)";
#endif
}

TEST_F(DxfExport, EveryKindInEveryFrameAndUnitReadsBack) {
    const struct {
        const char* name;
        bool inch;
        bool turned;
        double angle, ox, oy;
    } cases[] = {
        {"millimetres, machine frame", false, false, 0, 0, 0},
        {"inches, machine frame", true, false, 0, 0, 0},
        {"millimetres, turned frame", false, true, 0.3, 5, -2},
        {"inches, frame turned back", true, true, -2.0, -30, 12.7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TGeometricSet part;
        part.InchUnits = c.inch;
        AddAllKinds(part);
        const Frame frame{c.angle, c.ox, c.oy, c.inch ? 25.4 : 1.0};
        // The table gives the origin in millimetres, but SetPartOrigin takes it in the part's
        // unit: 12.7 in the inch case is passed as 0.5.
        if (c.turned) part.SetPartOrigin(c.ox / frame.unit, c.oy / frame.unit, c.angle);
        const std::string file =
            Path(std::string(c.inch ? "inch" : "mm") + (c.turned ? "_part" : "") + ".dxf");
        ASSERT_TRUE(part.ExportDxf(file, c.turned));

        {
            const TGeometricSet::TViewScope scope(part);
            // The same expectations are checked on entities filled directly and on those read from
            // the file, so an error in filling can be told from one in writing or reading.
            TDxfObj filled;
            filled.AddElements(part.Elements, c.turned);
            ExpectAllKinds(filled, frame);
            ExpectNetThroughFitPoints(dynamic_cast<const TdxfSpline&>(*filled.Entities.back()));
        }
        const TDxfObj read = Read(file);
        ExpectAllKinds(read, frame);
        EXPECT_EQ(read.UnitCode, c.inch ? DxfUnitInch : DxfUnitMillimetre);
        ExpectOtherReadersAgree(file, read);
    }
}

// Coordinates as measurements have them, beyond six digits and past a metre: another reader takes
// them back to the last digit, not to 0.6 µm or 5 µm.
TEST_F(DxfExport, AMeasuredPartReadsBackInAnotherReaderToTheLastDigit) {
    TImgPoint point = At(150.0003, -20.000049);
    ASSERT_TRUE(set.AddImageElement(point));
    TImgLine line;
    line.StartPoint = At(1000.0001234, 3.14159265);
    line.EndPoint = At(1500.987654321, -0.000123);
    ASSERT_TRUE(set.AddImageElement(line));
    TImgCircle circle;
    circle.Center = At(1234.567890123, 987.654321098);
    circle.Radius = circle.MaxRadius = circle.MinRadius = 12.3456789012;
    circle.Diameter = 2 * circle.Radius;
    ASSERT_TRUE(set.AddImageElement(circle));
    const std::string file = Path("measured.dxf");
    ASSERT_TRUE(set.ExportDxf(file, false));

    int status = 0;
    const std::string ezdxf = dxfcheck::Run(
        "/usr/bin/python3 " TAVRO_TEST_DATA_DIR "/tests/ezdxfcheck.py '" + file + "' 2>&1", status);
    ASSERT_EQ(status, 0) << ezdxf;
    std::vector<Entity> read = ParseDump(ezdxf);
    ASSERT_EQ(read.size(), 4u) << ezdxf;
    EXPECT_EQ(read[0].values, (std::vector<double>{0, 0})) << ezdxf; // the audit
    // The expected values come from the elements as the set stores them, in the order they were
    // added, and not from the literals above.
    const auto& p = dynamic_cast<const TPoint2D&>(*set.Elements[0]);
    const auto& l = dynamic_cast<const TLine&>(*set.Elements[1]);
    const auto& c = dynamic_cast<const TCircle&>(*set.Elements[2]);
    const std::vector<Entity> expected{
        {"POINT", {p.GlobalX, p.GlobalY, 0}},
        {"LINE", {l.StartPoint.GlobalX, l.StartPoint.GlobalY, 0, l.EndPoint.GlobalX, l.EndPoint.GlobalY, 0}},
        {"CIRCLE", {c.Center.GlobalX, c.Center.GlobalY, 0, c.Radius}},
    };
    read.erase(read.begin());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(read[i].kind, expected[i].kind);
        ASSERT_EQ(read[i].values.size(), expected[i].values.size());
        for (std::size_t k = 0; k < expected[i].values.size(); ++k)
            EXPECT_NEAR(read[i].values[k], expected[i].values[k], 1e-9) << read[i].kind << " value " << k;
    }
    // Exact on purpose: the written text must lead another parser to the same double. Cut to six
    // digits it would be 150.
    EXPECT_EQ(read[0].values[0], 150.0003);
}

TEST_F(DxfExport, ASplineWhoseInputCannotBeInterpolatedFallsBackOnItsCurve) {
    // Fit points come from the input if there are at least three without a repeat; a repeated
    // point makes a chord of length zero, so two parameters would coincide. Otherwise the curve
    // points take their place: two input points with four curve points give 4. With a single curve
    // point as well, the call returns false and the record stays without fit points.
    const struct {
        const char* name;
        std::vector<TImgPoint> input, curve;
        std::size_t fitPoints; // 0: no entity
    } cases[] = {
        {"input points", {At(0, 0), At(1, 1), At(2, 0)}, {}, 3},
        {"two input points", {At(0, 0), At(1, 1)}, {At(0, 0), At(0.5, 0.7), At(1, 1), At(1.5, 0.7)}, 4},
        {"repeated input points", {At(0, 0), At(0, 0), At(2, 0)}, {At(0, 0), At(1, 1), At(2, 0)}, 3},
        {"neither", {At(0, 0), At(1, 1)}, {At(0, 0)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TImgBSpline record;
        record.InputPoints = c.input;
        record.CurvePoints = c.curve;
        TdxfSpline spline;
        EXPECT_EQ(spline.SetFromImgBSpline(record, 0x2b), c.fitPoints != 0);
        EXPECT_EQ(spline.Record.InputPoints.size(), c.fitPoints);
        if (c.fitPoints) ExpectNetThroughFitPoints(spline);
    }
}

struct CommandCase {
    const char* name;
    bool turned = false;
    std::optional<tavro::MsgResult> frameAnswer; // the answer to question 1504
    std::vector<std::string> existing;           // files there before, holding "old"
    std::optional<std::string> chosen;           // nothing: the dialog is cancelled
    std::optional<tavro::MsgResult> replaceAnswer;
    std::string written; // the file written; "" none
};

TEST_F(DxfExport, TheCommandAsksWhereItMustAndWritesOnlyDxfNames) {
    using tavro::MsgResult;
    // A bare name gets .dxf added before the check for an existing file, so choosing old asks
    // about old.dxf. New files are written only as .dxf or .DXF; .Dxf and .txt are refused without
    // a message box. An existing file may have another ending, as old.txt shows, once the user
    // agrees. The question about the frame comes even when the dialog is then cancelled, so it is
    // asked first.
    const CommandCase cases[] = {
        {"a bare name", false, {}, {}, "drawing", {}, "drawing.dxf"},
        {".dxf", false, {}, {}, "drawing.dxf", {}, "drawing.dxf"},
        {".DXF", false, {}, {}, "drawing.DXF", {}, "drawing.DXF"},
        {"a new .Dxf", false, {}, {}, "drawing.Dxf", {}, ""},
        {"a new .txt", false, {}, {}, "drawing.txt", {}, ""},
        {"cancelled", false, {}, {}, std::nullopt, {}, ""},
        {"replace Yes", false, {}, {"old.txt"}, "old.txt", MsgResult::Yes, "old.txt"},
        {"replace No", false, {}, {"old.dxf"}, "old.dxf", MsgResult::No, ""},
        {"a bare name whose .dxf exists, No", false, {}, {"old.dxf"}, "old", MsgResult::No, ""},
        {"turned, part coordinates", true, MsgResult::Yes, {}, "part.dxf", {}, "part.dxf"},
        {"turned, machine coordinates", true, MsgResult::No, {}, "part.dxf", {}, "part.dxf"},
        {"turned, cancelled", true, MsgResult::Yes, {}, std::nullopt, {}, ""},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        TGeometricSet part;
        TImgPoint point = At(10, 0);
        ASSERT_TRUE(part.AddImageElement(point));
        // Only turning asks: a frame whose origin alone moved exports in machine coordinates.
        if (c.turned)
            part.SetPartOrigin(0, 0, 3.14159265358979323846 / 2);
        else
            part.StartCoordinateCommand(1002);
        for (const std::string& name : c.existing)
            WriteAll(scratch / name, "old");
        tavro::FileChoiceRecorder files;
        if (c.chosen)
            files.Answer((scratch / *c.chosen).string());
        else
            files.Cancel();
        tavro::MessageBoxRecorder boxes;
        // The answers are queued in the order of the questions: the frame before the dialog,
        // replacing a file after it.
        if (c.frameAnswer) boxes.Answer(*c.frameAnswer);
        if (c.replaceAnswer) boxes.Answer(*c.replaceAnswer);
        // A cursor other than the usual one shows that the command puts back what it found and
        // does not just set a default.
        tavro::ScreenCursor() = crCross;

        const bool written = TDxfExportCommand(part).Execute();

        EXPECT_EQ(written, !c.written.empty());
        EXPECT_EQ(tavro::ScreenCursor(), crCross);
        std::vector<std::string> questions;
        if (c.frameAnswer) questions.push_back(MessageTable().Text(1504));
        // The question names the file that would be overwritten, with its ending, and not the name
        // as chosen.
        if (c.replaceAnswer)
            questions.push_back((scratch / (c.existing[0])).string() + MessageTable().Text(1502));
        ASSERT_EQ(boxes.Calls().size(), questions.size());
        for (std::size_t i = 0; i < questions.size(); ++i) {
            EXPECT_EQ(boxes.Calls()[i].text, questions[i]);
            EXPECT_EQ(boxes.Calls()[i].buttons, tavro::MsgButtons::YesNo);
        }
        for (const std::string& name : c.existing) {
            if (name == c.written) continue;
            EXPECT_EQ(ReadAll(scratch / name), "old") << name;
        }
        std::size_t filesThere = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(scratch.Path()))
            ++filesThere;
        // A replaced file is already among the existing ones, so only a file written without that
        // question adds one to the count.
        EXPECT_EQ(filesThere, c.existing.size() + (c.written.empty() || c.replaceAnswer ? 0 : 1));
        if (c.written.empty()) continue;
        const TDxfObj read = Read((scratch / c.written).string());
        ASSERT_EQ(read.Entities.size(), 1u);
        // Turned a quarter about the origin, machine (10, 0) lies on the part's Y axis.
        const TDxfXYZ at = dynamic_cast<const TdxfPoint&>(*read.Entities[0]).Position;
        // An empty optional never equals Yes, so the unturned cases, where nothing is asked,
        // expect machine coordinates.
        const bool local = c.frameAnswer == MsgResult::Yes;
        EXPECT_NEAR(at.X, local ? 0 : 10, 1e-9);
        EXPECT_NEAR(at.Y, local ? 10 : 0, 1e-9);
    }
}

} // namespace
