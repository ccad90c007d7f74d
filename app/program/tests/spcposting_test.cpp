#include "programbench.h"
#include "waitservices.h"

#include "arc.h"
#include "circle.h"
#include "depth.h"
#include "parallelline.h"
#include "regressionline.h"
#include "twolinecrosspoint.h"

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

TAutoMethodInspection SpcStep(const std::string& quantity, int elementNumber, int spcIndex) {
    TAutoMethodInspection step;
    step.Kind = 1015;
    step.Spc.QuantityName = quantity;
    step.Spc.ElementNumber = elementNumber;
    step.SpcIndex = spcIndex;
    return step;
}

class SpcPostingTest : public ::testing::Test, protected ProgramBench {
protected:
    SpcPostingTest() {
        items.Items.resize(2);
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

TEST_F(SpcPostingTest, TheQuantityNameChoosesThePostAndTheElementsClassIsChecked) {
    struct Case {
        const char* name;
        int element, item;
        bool posts;
        double value;
    };
    const Case cases[] = {
        {"Circle_Diameter", 1, 1, true, 10.01},
        {"circle_Diameter", 1, 1, false, 0},
        {"", 1, 1, false, 0},
        {"Line_Length", 2, 0, true, 4.25},
        {"Line_Length", 3, 0, true, 0.75},
        {"Point2D_X", 4, 0, true, -3.5},
        {"Circle_CX", 5, 0, false, 0},
        {"ParallelLine_AuxAngle", 6, 0, false, 0},
        {"Circle_Diameter", 0, 0, false, 0},
        {"Circle_Diameter", 7, 0, false, 0},
        {"Circle_Diameter", INT32_MIN, 0, false, 0},
        {"Circle_Diameter", 1, -1, false, 0},
        {"Circle_Diameter", 1, 2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + std::to_string(c.element) + " " + std::to_string(c.item));
        items.Posted.clear();
        const std::size_t pauses = waits.Pauses().size();
        const TAutoMethodInspection step = SpcStep(c.name, c.element, c.item);
        EXPECT_TRUE(doc.PostSpcStep(step));
        EXPECT_EQ(waits.Pauses().size(), pauses + 1);
        EXPECT_EQ(waits.Pauses().back(), 50);
        EXPECT_EQ(waits.EventPasses(), 0);
        if (c.posts) {
            ASSERT_EQ(items.Posted.size(), 1u);
            EXPECT_EQ(items.Posted[0], std::make_pair(c.item, c.value));
        } else {
            EXPECT_TRUE(items.Posted.empty());
        }
    }
    EXPECT_EQ(items.Items[1].TotalCount, 1);
}

TEST_F(SpcPostingTest, TheCompanionWaitEndsByStopAcknowledgementOrTime) {
    doc.DdeOn = 1;
    const TAutoMethodInspection step = SpcStep("Circle_Diameter", 1, 0);

    waits.OnEventPass = [&] {
        if (waits.EventPasses() == 3) doc.StopWaiting = 1;
    };
    EXPECT_FALSE(doc.PostSpcStep(step));
    EXPECT_EQ(doc.StopWaiting, 0);
    EXPECT_EQ(waits.EventPasses(), 3);

    waits.OnEventPass = [&] { doc.DdeAcknowledged = 1; };
    EXPECT_TRUE(doc.PostSpcStep(step));
    EXPECT_EQ(doc.DdeAcknowledged, 0);

    waits.OnEventPass = nullptr;
    doc.StopWaiting = 1;
    doc.DdeAcknowledged = 1;
    EXPECT_FALSE(doc.PostSpcStep(step));
    EXPECT_EQ(doc.StopWaiting, 0);
    EXPECT_EQ(doc.DdeAcknowledged, 1);
    doc.DdeAcknowledged = 0;

    // Nothing acknowledges: the wait ends after its bound with true.
    const int before = waits.EventPasses();
    EXPECT_TRUE(doc.PostSpcStep(step));
    EXPECT_EQ(waits.EventPasses() - before, TAutoInspection::CompanionWaitMs / 100);

    // A post from a handler inside the wait posts at once and does not wait again.
    int nested = 0;
    waits.OnEventPass = [&] {
        if (nested++ == 0) {
            EXPECT_TRUE(doc.PostSpcStep(step));
        }
        doc.DdeAcknowledged = 1;
    };
    const int passes = waits.EventPasses();
    const std::size_t posted = items.Posted.size();
    EXPECT_TRUE(doc.PostSpcStep(step));
    EXPECT_EQ(waits.EventPasses() - passes, 1);
    EXPECT_EQ(items.Posted.size(), posted + 2);
}

class TLinkRecorder : public TCompanionLink {
public:
    std::vector<std::string> Texts;
    void PublishDdeValues(const std::string& text, const std::string& item, const std::string& value) override {
        Texts = {text, item, value};
    }
};

TEST_F(SpcPostingTest, APostedValueGoesToTheResultFileAndTheCompanion) {
    TSpcStatistic& item = items.Items[0];
    item.ItemName = "D1";
    item.Nominal = 10;
    item.UpperLimit = 10.05;
    item.LowerLimit = 9.95;
    const auto file = std::filesystem::temp_directory_path() / ("tavro_result_" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(file);
    doc.ResultFileOn = 1;
    doc.ResultFileName = file.string();
    TLinkRecorder link;
    doc.DdeLink = &link;
    doc.DdeOn = 1;
    doc.DdeText = "TAVRO";
    waits.OnEventPass = [&] { doc.DdeAcknowledged = 1; };

    EXPECT_TRUE(doc.PostSpcStep(SpcStep("Circle_Diameter", 1, 0)));
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "\"D1\" 10.01 10 0.05 0.05 0.01 \n");
    EXPECT_EQ(link.Texts, (std::vector<std::string>{"TAVRO", "D1", "10.01000"}));
    std::filesystem::remove(file);
}

// The line keeps the value's digits and writes the upper tolerance before the lower one.
TEST_F(SpcPostingTest, TheResultLineKeepsTheDigitsAndTheOrderOfTheTolerances) {
    struct Case {
        double value, upperLimit, lowerLimit;
        const char *written, *upper, *lower;
    };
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
        std::filesystem::remove(file);
        item.UpperLimit = c.upperLimit;
        item.LowerLimit = c.lowerLimit;
        item.UpperTolerance = c.upperLimit - 150;
        item.LowerTolerance = c.lowerLimit - 150;
        dynamic_cast<TCircle&>(*set.Elements[0]).Diameter = c.value;
        EXPECT_TRUE(doc.PostSpcStep(SpcStep("Circle_Diameter", 1, 1)));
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

} // namespace
