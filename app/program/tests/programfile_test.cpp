// The part program file: every field of every step kind reads back exactly, a malformed file is
// refused with the line of its fault and the program in use stays, a save replaces the file only
// when every line was written.
#include "programfile.h"

#include "boundset.h"
#include "files.h"
#include "heappeak.h"
#include "sampleprogram.h"
#include "units.h"

#include "circle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The element's text form at full precision: equal texts, equal elements.
std::string TextOf(const std::shared_ptr<TElement>& element) {
    // A missing element gets a text of its own, so two missing ones compare equal and a lost one
    // shows up as "none" against the other's text.
    if (!element) return "none";
    std::ostringstream out;
    // A stream takes the global locale when it is made; the classic one keeps the decimal point a
    // point and puts no grouping into numbers.
    out.imbue(std::locale::classic());
    // 17 significant digits tell any two different doubles apart, so a value changed in its last
    // bit still gives another text.
    out.precision(17);
    element->Write(out);
    return out.str();
}

// The coordinates are compared with plain equality and no tolerance: a value written to the file
// must come back as the same number. The name passed in tells which of a step's many points
// differs.
void ExpectSamePoint(const TImgPoint& a, const TImgPoint& b, const char* what) {
    EXPECT_EQ(a.PixelX, b.PixelX) << what;
    EXPECT_EQ(a.PixelY, b.PixelY) << what;
    EXPECT_EQ(a.RealX, b.RealX) << what;
    EXPECT_EQ(a.RealY, b.RealY) << what;
    EXPECT_EQ(a.RealZ, b.RealZ) << what;
    EXPECT_EQ(a.Marked, b.Marked) << what;
}

void ExpectSameRect(const TIntRect& a, const TIntRect& b, const char* what) {
    // Tied together, the four corners make one comparison, and a failure prints both rectangles
    // whole.
    EXPECT_EQ(std::tie(a.X1, a.Y1, a.X2, a.Y2), std::tie(b.X1, b.Y1, b.X2, b.Y2)) << what;
}

// Field by field, so a field the file leaves out shows here even when writer and reader agree.
void ExpectSameStep(const TAutoMethodInspection& a, const TAutoMethodInspection& b) {
    EXPECT_EQ(a.Kind, b.Kind);
    EXPECT_EQ(a.SubMode, b.SubMode);
    ExpectSameRect(a.ToolRect, b.ToolRect, "ToolRect");
    // std::tie holds references, so nothing is copied. The order of the names must be the same on
    // both sides, since the tuples are compared place by place.
    EXPECT_EQ(std::tie(a.StageX, a.StageY, a.StageZ, a.Scale),
              std::tie(b.StageX, b.StageY, b.StageZ, b.Scale));
    ExpectSamePoint(a.ImagePoint1, b.ImagePoint1, "ImagePoint1");
    ExpectSamePoint(a.ImagePoint2, b.ImagePoint2, "ImagePoint2");
    ExpectSameRect(a.EdgeSearchRect, b.EdgeSearchRect, "EdgeSearchRect");
    ExpectSameRect(a.EdgeLine, b.EdgeLine, "EdgeLine");
    EXPECT_EQ(a.FrameAngle, b.FrameAngle);
    // The sizes must agree before the loop indexes both tables. A fatal assertion returns from
    // this helper alone: the remaining fields of this step go unchecked, and the calling test goes
    // on with its next step.
    ASSERT_EQ(a.PointTable.size(), b.PointTable.size());
    for (std::size_t i = 0; i < a.PointTable.size(); ++i)
        EXPECT_EQ(std::tie(a.PointTable[i].ElementIndex, a.PointTable[i].PointIndex),
                  std::tie(b.PointTable[i].ElementIndex, b.PointTable[i].PointIndex));
    EXPECT_EQ(std::tie(a.RefX, a.RefY), std::tie(b.RefX, b.RefY));
    ExpectSamePoint(a.ImageLine.StartPoint, b.ImageLine.StartPoint, "line start");
    ExpectSamePoint(a.ImageLine.EndPoint, b.ImageLine.EndPoint, "line end");
    ExpectSamePoint(a.ImageLine.MiddlePoint, b.ImageLine.MiddlePoint, "line middle");
    EXPECT_EQ(std::tie(a.ImageLine.Length, a.ImageLine.MeanDistance, a.ImageLine.MaxDistance,
                       a.ImageLine.MinDistance),
              std::tie(b.ImageLine.Length, b.ImageLine.MeanDistance, b.ImageLine.MaxDistance,
                       b.ImageLine.MinDistance));
    EXPECT_EQ(std::tie(a.PickX, a.PickY, a.DetectPixel), std::tie(b.PickX, b.PickY, b.DetectPixel));
    EXPECT_EQ(a.Spc.ItemName, b.Spc.ItemName);
    EXPECT_EQ(a.Spc.QuantityName, b.Spc.QuantityName);
    EXPECT_EQ(std::tie(a.Spc.SubgroupSize, a.Spc.ElementNumber, a.Spc.Nominal, a.Spc.UpperTolerance,
                       a.Spc.LowerTolerance, a.Spc.UpperLimit, a.Spc.LowerLimit),
              std::tie(b.Spc.SubgroupSize, b.Spc.ElementNumber, b.Spc.Nominal, b.Spc.UpperTolerance,
                       b.Spc.LowerTolerance, b.Spc.UpperLimit, b.Spc.LowerLimit));
    EXPECT_EQ(std::tie(a.SpcIndex, a.SpcDefined), std::tie(b.SpcIndex, b.SpcDefined));
    EXPECT_EQ(std::tie(a.PanTranslated, a.PanRotated, a.PanRotatedTranslated),
              std::tie(b.PanTranslated, b.PanRotated, b.PanRotatedTranslated));
    EXPECT_EQ(std::tie(a.AxisAngle, a.FrameNumber), std::tie(b.AxisAngle, b.FrameNumber));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a.LampLevels[i], b.LampLevels[i]);
    EXPECT_EQ(std::tie(a.LampSegments, a.FromPointSets), std::tie(b.LampSegments, b.FromPointSets));
    EXPECT_EQ(std::tie(a.CoordinateSetup.X, a.CoordinateSetup.Y, a.CoordinateSetup.Angle),
              std::tie(b.CoordinateSetup.X, b.CoordinateSetup.Y, b.CoordinateSetup.Angle));
    ExpectSameRect(a.Window.Corners, b.Window.Corners, "Window");
    EXPECT_EQ(std::tie(a.Window.Value1, a.Window.Value2, a.Window.Count, a.Window.Flag, a.Window.Option),
              std::tie(b.Window.Value1, b.Window.Value2, b.Window.Count, b.Window.Flag, b.Window.Option));
    EXPECT_EQ(std::tie(a.ZoomSection.ZoomPulse, a.ZoomSection.Ratio, a.PartFrame),
              std::tie(b.ZoomSection.ZoomPulse, b.ZoomSection.Ratio, b.PartFrame));
    for (int i = 0; i < 5; ++i)
        ExpectSamePoint(a.ImagePoints1[i], b.ImagePoints1[i], "ImagePoints1");
    EXPECT_EQ(std::tie(a.ToolValues[0], a.ToolValues[1], a.ToolValues[2], a.ToolFlag),
              std::tie(b.ToolValues[0], b.ToolValues[1], b.ToolValues[2], b.ToolFlag));
    EXPECT_EQ(std::tie(a.ElementCounter, a.ElementIndex, a.AngleMode),
              std::tie(b.ElementCounter, b.ElementIndex, b.AngleMode));
    EXPECT_EQ(std::tie(a.Selection.Index, a.Selection.Flag, a.SelectionTaken),
              std::tie(b.Selection.Index, b.Selection.Flag, b.SelectionTaken));
    ExpectSamePoint(a.Selection.PickPoint, b.Selection.PickPoint, "Selection");
    ExpectSamePoint(a.MatchPoint1, b.MatchPoint1, "MatchPoint1");
    ExpectSamePoint(a.MatchPoint2, b.MatchPoint2, "MatchPoint2");
    EXPECT_EQ(std::tie(a.MatchValues[0], a.MatchValues[1]), std::tie(b.MatchValues[0], b.MatchValues[1]));
    for (int i = 0; i < 4; ++i)
        ExpectSamePoint(a.MatchCorners[i], b.MatchCorners[i], "MatchCorners");
    ExpectSamePoint(a.MatchPoint3, b.MatchPoint3, "MatchPoint3");
    ExpectSamePoint(a.MatchPoint4, b.MatchPoint4, "MatchPoint4");
    EXPECT_EQ(std::tie(a.ToolCode, a.StageMode, a.Threshold, a.InvertBinary, a.Locked, a.PointsNeeded,
                       a.GestureOrdinal),
              std::tie(b.ToolCode, b.StageMode, b.Threshold, b.InvertBinary, b.Locked, b.PointsNeeded,
                       b.GestureOrdinal));
    // As with the pick table, unequal lengths end the comparison here, before b.Gesture could be
    // read past its end.
    ASSERT_EQ(a.Gesture.size(), b.Gesture.size());
    for (std::size_t i = 0; i < a.Gesture.size(); ++i) {
        const TStepEvent& e = a.Gesture[i];
        const TStepEvent& f = b.Gesture[i];
        EXPECT_EQ(std::tie(e.Kind, e.Button, e.Shift, e.PixelX, e.PixelY, e.RealX, e.RealY, e.StageX,
                           e.StageY, e.StageZ),
                  std::tie(f.Kind, f.Button, f.Shift, f.PixelX, f.PixelY, f.RealX, f.RealY, f.StageX,
                           f.StageY, f.StageZ));
    }
    EXPECT_EQ(std::tie(a.FirstProductSet, a.SecondProductSet),
              std::tie(b.FirstProductSet, b.SecondProductSet));
    // The two programs hold separate element objects, so comparing the pointers would fail for
    // equal elements; their text forms are compared instead.
    EXPECT_EQ(TextOf(a.FirstProduct), TextOf(b.FirstProduct));
    EXPECT_EQ(TextOf(a.SecondProduct), TextOf(b.SecondProduct));
}

std::string Written(const TProgramFile& program) {
    std::ostringstream out;
    // A fatal assertion can't stand in a function that returns a value, so a refused write is
    // marked as a failure and the caller still gets the text written up to then.
    EXPECT_TRUE(WriteProgram(out, program));
    return out.str();
}

// The test framework builds a new fixture for each test, so a test may cut down or change its
// sample without touching another's.
class ProgramFileTest : public ::testing::Test {
protected:
    // Must be declared before the sample: members are built in the order of their declaration, and
    // the sample is made from this set.
    TBoundSet bound{400, 300};
    TProgramFile sample = sampleprogram::Program(bound.set);
};

TEST_F(ProgramFileTest, EveryStepKindReadsBackExactly) {
    // One step for each kind, so the loop below leaves no sample kind out.
    ASSERT_EQ(sample.Steps.size(), sampleprogram::Kinds().size());
    // Built again in inch so that the unit flag is true in the file: a reader that dropped the
    // flag would leave it at false and be noticed.
    sample = sampleprogram::Program(bound.set, InchToMillimetre);
    ASSERT_TRUE(sample.InchUnits);
    const std::string text = Written(sample);
    TProgramFile read;
    // Starts at a value no line has, so the check for 0 after a good read proves that the reader
    // set it.
    int faultLine = -1;
    std::istringstream in(text);
    ASSERT_TRUE(ReadProgram(in, read, faultLine)) << "line " << faultLine;
    EXPECT_EQ(faultLine, 0);
    EXPECT_TRUE(read.InchUnits);
    // Fatal, because the loop below indexes read.Steps by the sample's count.
    ASSERT_EQ(read.Steps.size(), sample.Steps.size());
    int products = 0;
    for (std::size_t i = 0; i < sample.Steps.size(); ++i) {
        SCOPED_TRACE("kind " + std::to_string(sample.Steps[i].Kind));
        ExpectSameStep(sample.Steps[i], read.Steps[i]);
        // The comparison with null adds 1 for a step that came back with an element and 0 for one
        // without.
        products += read.Steps[i].FirstProduct != nullptr;
    }
    // Two missing elements compare equal in ExpectSameStep, so a sample without elements would
    // pass there; this count rules that out.
    EXPECT_GT(products, 40) << "the element kinds keep their elements";
    // Writing what was read must give the same text again, which also covers anything the text
    // holds that the field comparison doesn't look at.
    EXPECT_EQ(Written(read), text);
    // The first line carries the format's name and version, and the reader refuses another name or
    // number there, as the malformed cases show.
    EXPECT_TRUE(text.starts_with("TAVRO part program 1\n"));
}

TEST_F(ProgramFileTest, AMalformedFileIsRefusedWithItsLineAndTheProgramStays) {
    // Two steps are enough here, and their count differs from the three of the program in use
    // below, so a partly replaced program can be told from a kept one.
    sample.Steps.resize(2);
    const std::string good = Written(sample);
    std::vector<std::string> lines;
    std::istringstream split(good);
    // getline drops the line ends, so whoever joins the lines again has to put one after each.
    for (std::string line; std::getline(split, line);)
        lines.push_back(line);
    // The line of a field in the first step, counted from 1.
    const auto lineOf = [&](const std::string& key) {
        // Index 4 is the fifth line, the first after the four lines of the file's head. The blank
        // after the key keeps a longer key with the same beginning from matching; a line holding
        // the key alone matches too.
        for (std::size_t i = 4; i < lines.size(); ++i)
            if (lines[i].rfind(key + " ", 0) == 0 || lines[i] == key) return static_cast<int>(i) + 1;
        // No line has the number 0, so it stands for a key that wasn't found.
        return 0;
    };
    // Gives the whole text with one line replaced. The line is counted from 1 and must exist, as
    // it is turned into an index by taking 1 off; a 0 from lineOf would index far outside the
    // list.
    const auto with = [&](int line, const std::string& text) {
        std::vector<std::string> changed = lines;
        changed[static_cast<std::size_t>(line - 1)] = text;
        std::string joined;
        for (const std::string& l : changed)
            joined += l + "\n";
        return joined;
    };
    const int kind = lineOf("Kind"), stage = lineOf("Stage"), pick = lineOf("Pick"),
              product = lineOf("FirstProduct");
    ASSERT_GT(kind, 0);
    struct Case {
        const char* what;
        std::string text;
        int line;
    };
    // The expected line is where the reader must stop. For the text cut before DetectPixel that is
    // the line the missing field would have had, and for the text added at the end it is one past
    // the last good line. Kind 70000 is a plain number but lies above 65535, the most that 16 bits
    // hold.
    const Case cases[] = {
        {"an empty file", "", 1},
        {"another file's header", "TAVRO project\n" + good.substr(good.find('\n') + 1), 1},
        {"a later version", with(1, "TAVRO part program 2"), 1},
        {"a field out of its order", with(kind, lines[static_cast<std::size_t>(stage - 1)]), kind},
        {"a word for a number", with(stage, "Stage 1 x 3"), stage},
        {"a value that is not finite", with(stage, "Stage nan 0 0"), stage},
        {"a value left over", with(kind, "Kind 12 13"), kind},
        {"a kind beyond its 16 bits", with(kind, "Kind 70000"), kind},
        {"more picks than the file holds", with(pick, "PointTable 99999999"), pick},
        {"an element of no kind a step keeps", with(product + 1, "Spaceship"), product + 1},
        {"a file cut short", good.substr(0, good.find("\nDetectPixel")), lineOf("DetectPixel")},
        {"text after the last step", good + "Kind 3\n", static_cast<int>(lines.size()) + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TProgramFile program;
        // The program in use gets a size and a kind that the file doesn't give it. A reader that
        // cleared it or filled it in place before finding the fault would change one of the two.
        program.Steps.resize(3);
        program.Steps[1].Kind = 9;
        int faultLine = -1;
        std::istringstream in(c.text);
        EXPECT_FALSE(ReadProgram(in, program, faultLine));
        EXPECT_EQ(faultLine, c.line);
        EXPECT_EQ(program.Steps.size(), 3u);
        EXPECT_EQ(program.Steps[1].Kind, 9);
    }
}

// The lines of a written text, and the text with one field's line (the first after the file's
// head with that key) replaced.
class ProgramFileValues : public ProgramFileTest {
protected:
    void SetUp() override {
        // The first two steps are then replaced by chosen kinds, so that a test knows which of
        // them is the SPC step.
        sample.Steps.resize(2);
        // The second step an SPC step, the first one a two-element construction.
        sample.Steps[0] = sampleprogram::Step(42, bound.set.Elements);
        sample.Steps[1] = sampleprogram::Step(1015, bound.set.Elements);
        // The lines are kept as they are now: a later change to the sample doesn't reach them.
        std::istringstream split(Written(sample));
        for (std::string line; std::getline(split, line);)
            lines.push_back(line);
    }
    int LineOf(const std::string& key, int from = 4) const {
        for (std::size_t i = static_cast<std::size_t>(from); i < lines.size(); ++i)
            if (lines[i].rfind(key + " ", 0) == 0) return static_cast<int>(i) + 1;
        return 0;
    }
    std::string With(int line, const std::string& text) const {
        std::string joined;
        for (std::size_t i = 0; i < lines.size(); ++i)
            joined += (static_cast<int>(i) + 1 == line ? text : lines[i]) + "\n";
        return joined;
    }
    std::vector<std::string> lines;
};

// Unlike the malformed texts above, these lines have the right form and readable numbers; it is
// the value that must be refused.
TEST_F(ProgramFileValues, AValueNoProgramOrMachineGivesIsRefusedOnItsLine) {
    // The unchanged text has to be read first: were it refused already, the refusals below would
    // prove nothing about the changed values.
    ASSERT_TRUE([&] {
        TProgramFile read;
        int faultLine = -1;
        std::istringstream in(With(0, ""));
        return ReadProgram(in, read, faultLine);
    }()) << "the fixture reads";
    // The inner call finds the first step's Kind, the outer one searches on from there and finds
    // that of the second, the SPC step.
    const int spcStep = LineOf("Kind", LineOf("Kind"));
    ASSERT_GT(spcStep, 0);
    struct Case {
        const char* what;
        const char* key;
        const char* text;
        // Rows that leave this out are tried on the first step.
        bool inSpcStep = false;
    };
    // Several values lie just past a limit: 256 is one more than the highest grey level of 255.
    // 2147483647 is the largest 32-bit int, so counting on from it by one would overflow.
    const Case cases[] = {
        {"a kind no step has", "Kind", "Kind 0"},
        {"a kind beyond the last", "Kind", "Kind 1024"},
        {"a composition variant beyond 2", "SubMode", "SubMode 3"},
        {"a stage beyond any table", "Stage", "Stage 1e300 0 0"},
        {"a pick of no element", "Pick", "Pick -1 0"},
        {"a pick at the top of the index range", "Pick", "Pick 2147483647 0"},
        {"a frame number whose next one overflows", "FrameNumber", "FrameNumber 2147483647"},
        {"a negative zoom pulse", "ZoomSection", "ZoomSection -5 6.5"},
        {"a light level beyond a byte", "Lamps", "Lamps 40 300 40 40 40 3"},
        {"two elements ending at the first place", "ElementIndex", "ElementIndex 0"},
        {"an element index below none", "ElementIndex", "ElementIndex -2"},
        {"a threshold beyond the grey levels", "Tool", "Tool 27 1000 256 0 0"},
        {"an event of no kind", "Event", "Event 3 0 0 1 2 0 0 0 0 0"},
        {"a negative point count", "PointsNeeded", "PointsNeeded -1"},
        // What an SPC file cannot hold poisons every later SPC file.
        {"an SPC subgroup of 0", "SpcDefinition", "SpcDefinition 0 3 1 0.05 0.02 1.05 0.98", true},
        {"an SPC subgroup of 7", "SpcDefinition", "SpcDefinition 7 3 1 0.05 0.02 1.05 0.98", true},
        {"an SPC limit beyond the SPC range", "SpcDefinition", "SpcDefinition 5 3 1 0.05 0.02 1e200 0.98",
         true},
        {"an SPC step of no element", "SpcDefinition", "SpcDefinition 5 0 1 0.05 0.02 1.05 0.98", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting at the SPC step's Kind passes over the first step's lines, so a definition is
        // changed in the step that uses it.
        const int line = LineOf(c.key, c.inSpcStep ? spcStep : 4);
        ASSERT_GT(line, 0);
        TProgramFile program;
        program.Steps.resize(3);
        int faultLine = -1;
        std::istringstream in(With(line, c.text));
        EXPECT_FALSE(ReadProgram(in, program, faultLine));
        EXPECT_EQ(faultLine, line);
        // The text holds two steps, so three left over means that the program was not replaced.
        EXPECT_EQ(program.Steps.size(), 3u);
    }
    // The writer refuses what the reader would.
    TProgramFile unsized = sample;
    // Step 1 is the SPC step, and a subgroup of 0 is the value the reader refused in the table
    // above.
    unsized.Steps[1].Spc.SubgroupSize = 0;
    std::ostringstream out;
    EXPECT_FALSE(WriteProgram(out, unsized));
}

TEST_F(ProgramFileValues, ACountAllocatesNothingBeforeItsItemsAreRead) {
    // A million steps announced, four megabytes of text that holds none.
    const int steps = LineOf("Steps", 0);
    // The search began at index 0 because the count stands in the head, on its fourth line, which
    // the usual start at index 4 would skip.
    ASSERT_EQ(steps, 4);
    std::string text;
    // Copies the three head lines before the count, so the head is valid and the reader gets as
    // far as the steps.
    for (int i = 0; i < steps - 1; ++i)
        text += lines[static_cast<std::size_t>(i)] + "\n";
    text += "Steps 1000000\n";
    // Four million characters are more than the million steps announced, so the count isn't
    // refused for being larger than the text left; the reader goes on to the first step and meets
    // an empty line.
    text.append(4'000'000, '\n');
    TProgramFile program;
    int faultLine = -1;
    std::istringstream huge(text);
    const std::optional<long long> peak =
        heappeak::PeakBytes([&] { EXPECT_FALSE(ReadProgram(huge, program, faultLine)); });
    EXPECT_EQ(faultLine, steps + 1) << "the first step's kind is missing";
    // The text once more for line keeping; no step sized from the count.
    if (peak) {
        // The limit is a little over 8 million bytes. A million steps of even 100 bytes each would
        // take 100 million, so sizing the list from the count would go far past it. Where no peak
        // could be measured, the refusal alone is tested.
        EXPECT_LT(*peak, 2 * static_cast<long long>(text.size()));
    }
    // A count larger than the text left is refused at once, on its line.
    std::istringstream in(With(steps, "Steps 1000000"));
    // Here the two real steps follow the count, far fewer than a million characters, so the fault
    // is on the count's own line and not on the one after it.
    EXPECT_FALSE(ReadProgram(in, program, faultLine));
    EXPECT_EQ(faultLine, steps);
}

TEST_F(ProgramFileTest, AnEarlierProgramInInchLoadsInMillimetres) {
    sample = sampleprogram::Program(bound.set, InchToMillimetre);
    // Twelve steps are enough for the conversion; the count at the end makes sure that elements
    // are among them.
    sample.Steps.resize(12);
    const fs::path file = ProgramFolder() / "inch.tpp";
    std::string error;
    ASSERT_TRUE(SaveProgramFile(file, sample, error)) << error;
    TProgramFile loaded;
    int faultLine = -1;
    ASSERT_TRUE(LoadProgramFile(file, loaded, faultLine));
    // Loading a file converts it, whereas ReadProgram keeps the inch flag and the values as
    // written, as the test of all kinds shows.
    EXPECT_FALSE(loaded.InchUnits);
    int converted = 0;
    for (std::size_t i = 0; i < sample.Steps.size(); ++i) {
        // The frame's shift was taught in the part's inch too; its turn is no length.
        const TCoordinateSetup& shift = loaded.Steps[i].CoordinateSetup;
        // A shift of 2 inch must load as 50.8 mm. The product is rounded, so this allows a
        // difference in the last few bits; the angle isn't converted and has to be equal.
        EXPECT_DOUBLE_EQ(shift.X, sample.Steps[i].CoordinateSetup.X * 25.4) << "step " << i;
        EXPECT_DOUBLE_EQ(shift.Y, sample.Steps[i].CoordinateSetup.Y * 25.4) << "step " << i;
        EXPECT_EQ(shift.Angle, sample.Steps[i].CoordinateSetup.Angle) << "step " << i;
        const std::shared_ptr<TElement>& was = sample.Steps[i].FirstProduct;
        // Only a step with an element has one to convert; its shift was checked above all the
        // same.
        if (!was) continue;
        // SwitchUnit changes the element it is called on, so the expected value is made from a
        // copy and the sample stays in inch.
        std::shared_ptr<TElement> inMillimetres = TAutoInspection::CopyElement(*was);
        inMillimetres->SwitchUnit(false);
        EXPECT_EQ(TextOf(loaded.Steps[i].FirstProduct), TextOf(inMillimetres)) << "step " << i;
        ++converted;
    }
    // Guards against a sample whose steps were all passed over for want of an element.
    EXPECT_GT(converted, 5);
}

TEST_F(ProgramFileTest, ASaveReplacesTheFileOnlyWhenEveryLineWasWritten) {
    const fs::path file = ProgramFolder() / "kept.tpp";
    EXPECT_EQ(ProgramFolder(), tavro::MachineFolder() / "programs");
    std::string error;
    ASSERT_TRUE(SaveProgramFile(file, sample, error)) << error;
    // Kept to show at the end that neither the saves nor the load changed the element of the
    // program in memory.
    const std::string before = TextOf(sample.Steps[0].FirstProduct);
    TProgramFile loaded;
    int faultLine = -1;
    ASSERT_TRUE(LoadProgramFile(file, loaded, faultLine));
    EXPECT_EQ(loaded.Steps.size(), sample.Steps.size());
    std::ifstream in(file);
    // Reads the file character by character with its blanks and line ends, so the later comparison
    // covers the whole content.
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    // A value that cannot be stored: the old file stays as it was.
    TProgramFile broken = sample;
    // The reader refuses a stage value of nan, so a file with one could not be loaded again.
    broken.Steps[3].StageX = std::nan("");
    EXPECT_FALSE(SaveProgramFile(file, broken, error));
    // A new copy of the sample, not of the broken program: the save must fail for the name alone.
    TProgramFile named = sample;
    // The file is read line by line, so a name with a line end in it would spill into the place of
    // the next field.
    named.Steps[4].Spc.ItemName = "two\nlines";
    EXPECT_FALSE(SaveProgramFile(file, named, error));
    // A second stream, because the first has already been read to its end.
    std::ifstream again(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()), saved);
    EXPECT_EQ(TextOf(sample.Steps[0].FirstProduct), before);

    EXPECT_FALSE(LoadProgramFile(ProgramFolder() / "missing.tpp", loaded, faultLine));
    // No line is at fault when there is no file, so a caller can tell this from a malformed file,
    // whose fault line is 1 or more.
    EXPECT_EQ(faultLine, 0);
}

} // namespace

// A step's element copy pairs with what a run finds: one that cannot be where its step was
// measured would aim the stage anywhere, so the reader refuses it on its line and the writer never
// writes it.
TEST_F(ProgramFileTest, AnElementCopyOutOfTheStepsReachIsRefused) {
    // A measured circle step taken at stage positions beside its circle.
    const auto circleStep =
        std::find_if(sample.Steps.begin(), sample.Steps.end(), [](const TAutoMethodInspection& s) {
            // The gesture's events carry the stage positions that the circle is held against, so a
            // step without events wouldn't do. A second element is ruled out to leave one element
            // to change.
            return s.FirstProduct && s.FirstProduct->GetName() == "Circle" && !s.Gesture.empty() &&
                   !s.SecondProduct;
        });
    // Fatal, because the iterator is dereferenced next.
    ASSERT_NE(circleStep, sample.Steps.end());
    TProgramFile good;
    // The step is copied, but its element pointer is shared with the sample, which is why the
    // cases below change a copy of the element.
    good.Steps = {*circleStep};
    const std::string text = Written(good);
    // The circle's own text form in the file, to be replaced by a changed circle's.
    std::ostringstream own;
    // Locale and precision have to be those of the file, or the circle's text would not be found
    // in it.
    own.imbue(std::locale::classic());
    own.precision(std::numeric_limits<double>::max_digits10);
    good.Steps[0].FirstProduct->Write(own);
    const std::size_t at = text.find(own.str());
    // Without this check a missing text would give a position far past the end for the count and
    // the replacement below.
    ASSERT_NE(at, std::string::npos);
    const int productLine =
        static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;

    struct Case {
        const char* what;
        // Takes the circle by reference and changes it in place.
        std::function<void(TCircle&)> change;
    };
    // 1e300 is a finite number, so a check for nan and infinity alone would let it pass. The 3000
    // and 40 are in millimetres and are added to the measured centre, which is itself accepted at
    // the end of the test.
    const Case cases[] = {
        {"a centre 3 m off its stations", [](TCircle& c) { c.Center.GlobalX += 3000; }},
        {"a centre at 1e300", [](TCircle& c) { c.Center.GlobalX = 1e300; }},
        {"a centre just past the station reach", [](TCircle& c) { c.Center.GlobalY += 40; }},
        {"a radius beyond the machine",
         [](TCircle& c) {
             // Radius and diameter are changed together, so the two still agree and the size alone
             // is wrong.
             c.Radius = 1e300;
             c.Diameter = 2e300;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<TElement> changed = TAutoInspection::CopyElement(*good.Steps[0].FirstProduct);
        // A cast to a reference throws if the copy isn't a circle, so a wrong sample ends the test
        // here.
        c.change(dynamic_cast<TCircle&>(*changed));
        std::ostringstream form;
        form.imbue(std::locale::classic());
        form.precision(std::numeric_limits<double>::max_digits10);
        changed->Write(form);
        const std::string circle = form.str();
        std::string bad = text;
        // Cuts out as many characters as the old form has; the new one may be longer or shorter,
        // as each case starts from the unchanged text.
        bad.replace(at, own.str().size(), circle);
        TProgramFile program;
        program.Steps.resize(3);
        int faultLine = -1;
        std::istringstream in(bad);
        EXPECT_FALSE(ReadProgram(in, program, faultLine));
        // On the circle's lines, and nothing of the program in use lost.
        EXPECT_GE(faultLine, productLine);
        // The circle's form can run over several lines, and any of them may be the one blamed, so
        // a range is checked: the first line plus the line ends in the new form.
        EXPECT_LE(faultLine, productLine + static_cast<int>(std::count(circle.begin(), circle.end(), '\n')));
        EXPECT_EQ(program.Steps.size(), 3u);
        // The writer refuses what the reader would.
        TProgramFile unwritten = good;
        // Replaces the pointer in a copied program; the good one keeps its own circle for the next
        // case.
        unwritten.Steps[0].FirstProduct = changed;
        std::ostringstream out;
        EXPECT_FALSE(WriteProgram(out, unwritten));
    }
    // The circle where it was measured reads.
    TProgramFile read;
    int faultLine = -1;
    std::istringstream in(text);
    // The same text without a change must be accepted, which shows that the refusals came from the
    // changed circle and not from the single step.
    EXPECT_TRUE(ReadProgram(in, read, faultLine)) << faultLine;
}
