/*
 * Runs SPC steps against a small part and checks which value reaches which item, the result file
 * and the companion program. A step names a quantity, an element by its number counted from 1, and
 * an item by name; posting finds the element and the item, reads the value, converts it to the
 * item's unit and adds it to the item's statistics. PostSpcValue does this alone and returns
 * whether it posted, while PostSpcStep also pauses and, with DdeOn set, waits for the companion.
 * The wait recorder counts pauses and event passes, and its handler plays the companion or the
 * user by setting the document's flags in the middle of a wait. A second fixture compares postings
 * with the part shown in millimetres and in inch.
 */
#include "programbench.h"
#include "spcposting.h"
#include "waitservices.h"

#include "arc.h"
#include "circle.h"
#include "depth.h"
#include "oneofeach.h"
#include "parallelline.h"
#include "regressionline.h"
#include "twolinecrosspoint.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// A step feeding the item of that name.
TAutoMethodInspection SpcStep(const std::string& quantity, int elementNumber, const std::string& item) {
    TAutoMethodInspection step;
    step.Kind = 1015;
    step.Spc.QuantityName = quantity;
    // Counted from 1, unlike positions in set.Elements: number 1 is the element at position 0.
    step.Spc.ElementNumber = elementNumber;
    step.Spc.ItemName = item;
    return step;
}

// A part of six elements and two items, A and B, which the tests rename or replace as they need.
class SpcPostingTest : public ::testing::Test, protected ProgramBench {
protected:
    SpcPostingTest() {
        items.Items.resize(2);
        items.Items[0].ItemName = "A";
        items.Items[1].ItemName = "B";
        // The order of adding gives the numbers the steps use: 1 circle, 2 regression line, 3
        // depth, 4 crossing, 5 arc, 6 parallel line. A new element belongs at the end, since the
        // table of cases counts on 7 being past the last.
        auto circle = std::make_unique<TCircle>();
        circle->Diameter = 10.01;
        Add(std::move(circle));
        Add(std::make_unique<TRegressionLine>()).Length = 4.25;
        Add(std::make_unique<TDepth>()).Length = 0.75;
        Add(std::make_unique<TTwoLineCrossPoint>()).LocalX = -3.5;
        Add(std::make_unique<TArc>());
        Add(std::make_unique<TParallelLine>());
    }
    tavro::WaitRecorder waits;
};

// A row that posts nothing is still a step done: PostSpcStep returns true for it, and only
// PostSpcValue tells the difference.
TEST_F(SpcPostingTest, TheQuantityNameChoosesThePostAndTheElementsClassIsChecked) {
    struct Case {
        const char* name;
        int element;
        const char* item;
        int posted; // the item's index, -1 for none
        double value;
    };
    // Names of quantities and items must match to the letter. A class may serve another's
    // quantity, as the regression line and the depth do for Line_Length, but an arc does not serve
    // Circle_CX. Element numbers 0, 7 and INT32_MIN name no element, and INT32_MIN less 1 would
    // overflow if it were turned into a position before the range check.
    const Case cases[] = {
        {"Circle_Diameter", 1, "B", 1, 10.01},
        {"circle_Diameter", 1, "B", -1, 0},
        {"", 1, "B", -1, 0},
        {"Line_Length", 2, "A", 0, 4.25},
        {"Line_Length", 3, "A", 0, 0.75},
        {"Point2D_X", 4, "A", 0, -3.5},
        {"Circle_CX", 5, "A", -1, 0},
        {"ParallelLine_AuxAngle", 6, "A", -1, 0},
        {"Circle_Diameter", 0, "A", -1, 0},
        {"Circle_Diameter", 7, "A", -1, 0},
        {"Circle_Diameter", INT32_MIN, "A", -1, 0},
        {"Circle_Diameter", 1, "", -1, 0},
        {"Circle_Diameter", 1, "C", -1, 0},
        {"Circle_Diameter", 1, "b", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + std::to_string(c.element) + " " + c.item);
        items.Posted.clear();
        const std::size_t pauses = waits.Pauses().size();
        const TAutoMethodInspection step = SpcStep(c.name, c.element, c.item);
        EXPECT_TRUE(doc.PostSpcStep(step));
        // One pause of 50 follows each step whether or not it posted, and no event pass is made,
        // because the companion is off in this test.
        EXPECT_EQ(waits.Pauses().size(), pauses + 1);
        EXPECT_EQ(waits.Pauses().back(), 50);
        EXPECT_EQ(waits.EventPasses(), 0);
        EXPECT_EQ(doc.PostSpcValue(step), c.posted >= 0) << "the run's posting says whether it posted";
        if (c.posted >= 0) {
            // Two entries, as PostSpcStep and then PostSpcValue have each posted the same step.
            ASSERT_EQ(items.Posted.size(), 2u);
            EXPECT_EQ(items.Posted[0], std::make_pair(c.posted, c.value));
        } else {
            EXPECT_TRUE(items.Posted.empty());
        }
    }
    // Clearing Posted empties the bench's record but not the item's statistics. The first row is
    // the one that posts to B, and it does so twice.
    EXPECT_EQ(items.Items[1].TotalCount, 2);
}

TEST_F(SpcPostingTest, TheCompanionWaitEndsByStopAcknowledgementOrTime) {
    doc.DdeOn = 1;
    const TAutoMethodInspection step = SpcStep("Circle_Diameter", 1, "A");

    // The stop comes on the third event pass, so the wait must end there with false, and the flag
    // is put back to 0 for the next step.
    waits.OnEventPass = [&] {
        if (waits.EventPasses() == 3) doc.StopWaiting = 1;
    };
    EXPECT_FALSE(doc.PostSpcStep(step));
    EXPECT_EQ(doc.StopWaiting, 0);
    EXPECT_EQ(waits.EventPasses(), 3);

    // An acknowledgement ends the wait with true and is used up: its flag is 0 again afterwards.
    waits.OnEventPass = [&] { doc.DdeAcknowledged = 1; };
    EXPECT_TRUE(doc.PostSpcStep(step));
    EXPECT_EQ(doc.DdeAcknowledged, 0);

    waits.OnEventPass = nullptr;
    // With both flags raised beforehand the stop is looked at first. It gives false and is
    // cleared, while the acknowledgement stays at 1 and has to be cleared by hand below.
    doc.StopWaiting = 1;
    doc.DdeAcknowledged = 1;
    EXPECT_FALSE(doc.PostSpcStep(step));
    EXPECT_EQ(doc.StopWaiting, 0);
    EXPECT_EQ(doc.DdeAcknowledged, 1);
    doc.DdeAcknowledged = 0;

    // Nothing acknowledges: the wait ends after its bound with true.
    const int before = waits.EventPasses();
    EXPECT_TRUE(doc.PostSpcStep(step));
    // One event pass is made for each 100 ms of the bound.
    EXPECT_EQ(waits.EventPasses() - before, TAutoInspection::CompanionWaitMs / 100);

    // A post from a handler inside the wait posts at once and does not wait again.
    int nested = 0;
    waits.OnEventPass = [&] {
        // Just the first pass posts from inside; without the counter, each pass would post again.
        if (nested++ == 0) {
            EXPECT_TRUE(doc.PostSpcStep(step));
        }
        // Set after the inner post, so it is the outer wait that takes the acknowledgement and
        // ends on its first pass.
        doc.DdeAcknowledged = 1;
    };
    const int passes = waits.EventPasses();
    const std::size_t posted = items.Posted.size();
    EXPECT_TRUE(doc.PostSpcStep(step));
    EXPECT_EQ(waits.EventPasses() - passes, 1);
    // One value from the outer step and one from the post made inside its wait.
    EXPECT_EQ(items.Posted.size(), posted + 2);
}

// Stands in for the companion and keeps the last text, item name and value sent to it.
class TLinkRecorder : public TCompanionLink {
public:
    std::vector<std::string> Texts;
    void PublishDdeValues(const std::string& text, const std::string& item, const std::string& value) override {
        Texts = {text, item, value};
    }
};

TEST_F(SpcPostingTest, APostedValueGoesToTheResultFileAndTheCompanion) {
    TSpcStatistic& item = items.Items[0];
    // The limits of 10.05 and 9.95 around a nominal of 10 give both tolerances as 0.05, and the
    // circle's 10.01 gives a deviation of 0.01.
    item.ItemName = "D1";
    item.Nominal = 10;
    item.UpperLimit = 10.05;
    item.LowerLimit = 9.95;
    // The process number in the name keeps test processes running side by side from writing to the
    // same file.
    const auto file = std::filesystem::temp_directory_path() / ("tavro_result_" + std::to_string(::getpid()) + ".txt");
    // A file left by an earlier run could add lines of its own to the text compared below.
    std::filesystem::remove(file);
    doc.ResultFileOn = 1;
    doc.ResultFileName = file.string();
    TLinkRecorder link;
    doc.DdeLink = &link;
    doc.DdeOn = 1;
    doc.DdeText = "TAVRO";
    // Acknowledges on the first pass; otherwise the step would wait through its whole bound.
    waits.OnEventPass = [&] { doc.DdeAcknowledged = 1; };

    EXPECT_TRUE(doc.PostSpcStep(SpcStep("Circle_Diameter", 1, "D1")));
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The line holds the item's name in quotes, value, nominal, upper tolerance, lower tolerance
    // and deviation, each followed by a space. The file is read in binary so that the line end is
    // compared as written.
    EXPECT_EQ(text.str(), "\"D1\" 10.01 10 0.05 0.05 0.01 \n");
    // The companion gets the value with five decimals, 10.01000, where the file has 10.01.
    EXPECT_EQ(link.Texts, (std::vector<std::string>{"TAVRO", "D1", "10.01000"}));
    std::filesystem::remove(file);
}

// The line keeps the value's digits and writes the upper tolerance before the lower one.
TEST_F(SpcPostingTest, TheResultLineKeepsTheDigitsAndTheOrderOfTheTolerances) {
    struct Case {
        double value, upperLimit, lowerLimit;
        const char *written, *upper, *lower;
    };
    // With a stream's usual six digits both values would be written as 150. The tolerances differ
    // within each row, 0.05 above and 0.02 below in the first, so exchanging them would show.
    const Case cases[] = {
        {150.0003, 150.05, 149.98, "150.0003", "0.05", "0.02"},
        {149.99999, 150.1, 149.7, "149.99999", "0.1", "0.3"},
    };
    const auto file = std::filesystem::temp_directory_path() / ("tavro_digits_" + std::to_string(::getpid()) + ".txt");
    TSpcStatistic& item = items.Items[1];
    item.ItemName = "D";
    item.Nominal = 150;
    doc.ResultFileOn = 1;
    doc.ResultFileName = file.string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // Each case starts without a file, so that the first line read is its own.
        std::filesystem::remove(file);
        item.UpperLimit = c.upperLimit;
        item.LowerLimit = c.lowerLimit;
        // The item's tolerances carry a sign, -0.02 for the lower one of the first case, while the
        // file has the plain 0.02. 150.05 - 150 is also not exactly 0.05 in binary, yet 0.05 must
        // be written.
        item.UpperTolerance = c.upperLimit - 150;
        item.LowerTolerance = c.lowerLimit - 150;
        dynamic_cast<TCircle&>(*set.Elements[0]).Diameter = c.value;
        EXPECT_TRUE(doc.PostSpcStep(SpcStep("Circle_Diameter", 1, "D")));
        std::ifstream in(file, std::ios::binary);
        std::string name, value, nominal, upper, lower;
        double deviation = 0;
        in >> name >> value >> nominal >> upper >> lower >> deviation;
        EXPECT_EQ(value, c.written);
        EXPECT_EQ(nominal, "150");
        EXPECT_EQ(upper, c.upper);
        EXPECT_EQ(lower, c.lower);
        EXPECT_NEAR(deviation, c.value - 150, 1e-9);
    }
    std::filesystem::remove(file);
}

// Every quantity that posts a value, with the element of its class in the part of one of each
// kind (point, line, circle, rectangle, regression line, arc, cloud, B-spline, crossing, pair,
// depth, ellipse).
struct TNamedQuantity {
    const char* Name;
    // A position counted from 0; Posted adds 1 to make the step's element number.
    int Element;
};
// The positions follow the order in which AddOneOfEachKind fills the part. Positions 6 and 7, the
// cloud and the B-spline, have no rows here.
const TNamedQuantity kQuantities[] = {
    {"Point2D_X", 0},
    {"Point2D_Y", 0},
    {"Point2D_SVT_PositionRFS", 0},
    {"Line_Length", 1},
    {"Line_SX", 1},
    {"Line_SY", 1},
    {"Line_EX", 1},
    {"Line_EY", 1},
    {"Line_DeltaX", 1},
    {"Line_DeltaY", 1},
    {"Line_SVT_Straightness", 1},
    {"Line_SVT_Parallelism", 1},
    {"Line_SVT_Angularity", 1},
    {"Line_SVT_Perpendicularity", 1},
    {"Circle_CX", 2},
    {"Circle_CY", 2},
    {"Circle_Diameter", 2},
    {"Circle_Radius", 2},
    {"Circle_MaxRadius", 2},
    {"Circle_MinRadius", 2},
    {"Circle_Area", 2},
    {"Circle_SVT_PositionRFS", 2},
    {"Circle_SVT_TrueCircle", 2},
    {"Circle_SVT_Concentricity", 2},
    {"Rectangle_WIDTH", 3},
    {"Rectangle_HEIGHT", 3},
    {"Ellipse_CX", 11},
    {"Ellipse_CY", 11},
    {"Ellipse_MA", 11},
    {"Ellipse_MB", 11},
    {"Ellipse_Area", 11},
    {"Ellipse_SVT_PositionRFS", 11},
    {"TwoLineCrossPoint_X", 8},
    {"TwoLineCrossPoint_Y", 8},
    {"TwoLineCrossPoint_Angle", 8},
    {"TwoLineCrossPoint_SVT_PositionRFS", 8},
    {"RegressionLine_Length", 4},
    {"RegressionLine_SX", 4},
    {"RegressionLine_SY", 4},
    {"RegressionLine_EX", 4},
    {"RegressionLine_EY", 4},
    {"RegressionLine_DeltaX", 4},
    {"RegressionLine_DeltaY", 4},
    {"RegressionLine_AveragecShift", 4},
    {"RegressionLine_MaxShift", 4},
    {"RegressionLine_MinShift", 4},
    {"RegressionLine_SVT_Straightness", 4},
    {"RegressionLine_SVT_Parallelism", 4},
    {"RegressionLine_SVT_Angularity", 4},
    {"RegressionLine_SVT_Perpendicularity", 4},
    {"Arc_CX", 5},
    {"Arc_CY", 5},
    {"Arc_Diameter", 5},
    {"Arc_Radius", 5},
    {"Arc_StartAngle", 5},
    {"Arc_EndAngle", 5},
    {"Arc_ArcAngle", 5},
    {"Arc_ArcLength", 5},
    {"Arc_SVT_PositionRFS", 5},
    {"ParallelLine_FLLength", 9},
    {"ParallelLine_FLSX", 9},
    {"ParallelLine_FLSY", 9},
    {"ParallelLine_FLEX", 9},
    {"ParallelLine_FLEY", 9},
    {"ParallelLine_FLDeltaX", 9},
    {"ParallelLine_FLDeltaY", 9},
    {"ParallelLine_SLLength", 9},
    {"ParallelLine_SLSX", 9},
    {"ParallelLine_SLSY", 9},
    {"ParallelLine_SLEX", 9},
    {"ParallelLine_SLEY", 9},
    {"ParallelLine_SLDeltaX", 9},
    {"ParallelLine_SLDeltaY", 9},
    {"ParallelLine_AverageLength", 9},
    {"ParallelLine_MaxLength", 9},
    {"ParallelLine_MinLength", 9},
    {"ParallelLine_Angle", 9},
    {"Depth_Depth", 10},
};

// One item in millimetres and one in inch, so that the same quantity can be posted into either and
// the two values compared.
class SpcUnits : public ::testing::Test, protected ProgramBench {
protected:
    SpcUnits() {
        EXPECT_TRUE(AddOneOfEachKind(set));
        // Every record written, so that the geometric zones hold values that a switch scales.
        for (const auto& element : set.Elements)
            element->DefaultNominals();
        items.Items.resize(2);
        items.Items[0].ItemName = "mm";
        items.Items[1].ItemName = "inch";
        items.Items[1].InchUnits = true;
    }
    // The value the step of the quantity posts into the item of that name.
    double Posted(const TNamedQuantity& quantity, const std::string& item) {
        // Emptied first, so that the last entry can come only from this post.
        items.Posted.clear();
        TAutoMethodInspection step;
        step.Kind = 1015;
        step.Spc.QuantityName = quantity.Name;
        step.Spc.ElementNumber = quantity.Element + 1;
        step.Spc.ItemName = item;
        EXPECT_TRUE(doc.PostSpcValue(step));
        // If nothing was posted the result is not a number, which fails every comparison by
        // EXPECT_NEAR, so a missing value cannot pass as 0.
        return items.Posted.empty() ? std::nan("") : items.Posted.back().second;
    }
};

// The values an item takes do not depend on the unit the part is shown in: the posting converts
// what the elements' own unit switch converts (lengths once, areas twice) and leaves the angles.
TEST_F(SpcUnits, AnItemTakesItsValuesInItsOwnUnitWhateverThePartIsShownIn) {
    std::vector<double> inMillimetres, inInch;
    // Local positions as the result table shows them.
    set.ApplyCoordinateSystem();
    for (const TNamedQuantity& q : kQuantities) {
        inMillimetres.push_back(Posted(q, "mm"));
        inInch.push_back(Posted(q, "inch"));
    }
    // The flag and the conversion belong together: the flag says which unit the numbers are in,
    // the call scales them. The local positions are then worked out again from the scaled ones.
    set.InchUnits = true;
    set.ConvertAllToInch();
    set.ApplyCoordinateSystem();
    int lengths = 0, areas = 0, angles = 0, nonZero = 0;
    for (std::size_t i = 0; i < std::size(kQuantities); ++i) {
        const TNamedQuantity& q = kQuantities[i];
        SCOPED_TRACE(q.Name);
        const double mm = inMillimetres[i];
        // The power of length in the quantity: 0 for an angle, 1 for a length, 2 for an area.
        const int power = SpcQuantityLengthPower(q.Name);
        (power == 0 ? angles : power == 2 ? areas : lengths) += 1;
        nonZero += mm != 0;
        // The allowed difference grows with the value above 1, as large areas lose more digits in
        // the conversion than small lengths.
        EXPECT_NEAR(Posted(q, "mm"), mm, 1e-9 * std::max(1.0, std::abs(mm)));
        EXPECT_NEAR(Posted(q, "inch"), inInch[i], 1e-9 * std::max(1.0, std::abs(inInch[i])));
        // An inch value is the millimetre value divided by 25.4 once for a length and twice for an
        // area, so 645.16 square millimetres become 1; an angle is divided by 1.
        EXPECT_NEAR(inInch[i], mm / std::pow(25.4, power), 1e-9 * std::max(1.0, std::abs(mm)));
    }
    // The angles are the crossing's, three of the arc's and the pair's; the areas are the circle's
    // and the ellipse's. A new row of either sort in kQuantities changes these counts.
    EXPECT_EQ(angles, 5);
    EXPECT_EQ(areas, 2);
    EXPECT_GT(nonZero, 50) << "the part gives values a wrong unit would change";
}

// A program keeps machine millimetres: an SPC step made from an item in inch keeps its definition
// and its values in millimetres (an angle as it is), so that an item made again from the step is
// right in any unit.
TEST_F(SpcUnits, AnSpcStepKeepsItsDefinitionInMillimetres) {
    struct Case {
        const char* quantity;
        double inch, millimetres; // the nominal, the lower limit and the value
    };
    // 0.15 inch is 3.81 mm, while the 90 of the arc's angle must not be scaled.
    for (const Case& c : {Case{"Line_Length", 0.15, 3.81}, Case{"Arc_ArcAngle", 90, 90}}) {
        SCOPED_TRACE(c.quantity);
        TSpcStatistic item;
        item.ItemName = "D";
        item.QuantityName = c.quantity;
        item.InchUnits = true;
        item.Nominal = c.inch;
        item.UpperLimit = c.inch * 1.01;
        item.LowerLimit = c.inch * 0.99;
        item.SubgroupSize = 2;
        // The limits are 1% either side of the nominal, so just the second value, 2% above, is
        // out. With subgroups of two, the first two values close a subgroup and the third waits in
        // Values.
        for (double value : {c.inch, c.inch * 1.02, c.inch * 0.995})
            item.AddValue(value);
        ASSERT_EQ(item.OutCount, 1);
        TAutoMethodInspection step;
        step.Kind = 1015;
        step.Spc = item;
        // The change to millimetres happens on the way into the document; the item itself is left
        // in inch.
        doc.CommitStep(step);
        ASSERT_EQ(doc.Steps.size(), 1u);
        const TSpcStatistic& kept = doc.Steps[0].Spc;
        EXPECT_FALSE(kept.InchUnits);
        EXPECT_DOUBLE_EQ(kept.Nominal, c.millimetres);
        EXPECT_DOUBLE_EQ(kept.LowerLimit, c.millimetres * 0.99);
        // The lower tolerance is the signed distance from the nominal, about -0.0381 for the line,
        // and must agree with the converted limits.
        EXPECT_DOUBLE_EQ(kept.LowerTolerance, kept.LowerLimit - kept.Nominal);
        ASSERT_EQ(kept.TotalCount, 3);
        EXPECT_EQ(kept.OutCount, 1);
        ASSERT_EQ(kept.Subgroups.size(), 1u);
        EXPECT_DOUBLE_EQ(kept.Subgroups.ValuesOf(0)[1], c.millimetres * 1.02);
        EXPECT_DOUBLE_EQ(kept.Values[0], c.millimetres * 0.995);
        // Emptied so that the next case finds its step at index 0 again.
        doc.Steps.clear();
    }
}

// The fault of a list position: an item deleted before a step's item sent its values into the
// next item. Each step finds its own item by name wherever the list holds it, and a step whose
// item is gone posts nothing.
TEST_F(SpcPostingTest, AStepPostsToItsItemByNameWhereverTheListHoldsIt) {
    TSpcStatistic x, a, b;
    x.ItemName = "X";
    a.ItemName = "A";
    b.ItemName = "B";
    // Replaces the fixture's two items with three, which puts A at 1 and B at 2.
    items.Items = {x, a, b};
    TAutoMethodInspection toA = SpcStep("Circle_Diameter", 1, "A"), toB = SpcStep("Line_Length", 2, "B");
    toA.SpcIndex = 1; // where A stood when the step was made
    toB.SpcIndex = 2;
    // With X gone, A stands at 0 and B at 1, while the steps still hold 1 and 2. Going by those,
    // A's value would land in B and B's would find no item.
    items.Items.erase(items.Items.begin());
    EXPECT_TRUE(doc.PostSpcValue(toA));
    EXPECT_TRUE(doc.PostSpcValue(toB));
    EXPECT_EQ(items.Posted, (std::vector<std::pair<int, double>>{{0, 10.01}, {1, 4.25}}));
    EXPECT_EQ(doc.SpcItemOf(toA), 0);
    EXPECT_EQ(items.Items[0].TotalCount, 1);
    EXPECT_EQ(items.Items[1].TotalCount, 1);

    // Removes A, so B moves to 0: toA must now post nothing, though there is still an item at the
    // front of the list.
    items.Items.erase(items.Items.begin());
    items.Posted.clear();
    EXPECT_FALSE(doc.PostSpcValue(toA)) << "its item is gone";
    EXPECT_EQ(doc.SpcItemOf(toA), -1);
    EXPECT_TRUE(items.Posted.empty());
    EXPECT_TRUE(doc.PostSpcValue(toB));
    EXPECT_EQ(items.Posted, (std::vector<std::pair<int, double>>{{0, 4.25}}));
}

} // namespace
