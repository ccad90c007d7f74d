// The scale compensation set-up: sections, the grid, inch display and the tables OK builds.

#include "filechoice.h"
#include "kdmessage.h"
#include "opticalsetup.h"
#include "services.h"
#include "testcounter.h"

#include <gtest/gtest.h>

namespace {

// Runs the set-up form without a window: the test counter supplies stage readings, and recorders
// take the place of message boxes and file dialogs.
class SetUp : public ::testing::Test {
protected:
    // With the signs off a reading has the sign of Raw, so tests can compare the two directly.
    SetUp() { reader.RulerSign = {false, false, false}; }
    // The counts must be set before Prepare uses them. A count of -1 leaves the axis out: its
    // input stays disabled and OK does not wait for it.
    void Start(int x, int y, int z, bool compensationOn = false) {
        form.SectionCount = {x, y, z};
        form.Prepare(false, 0, compensationOn, &reader);
    }
    // Moves the stage to `reading` and takes `truth` as the next section of the axis.
    void Take(int axis, float reading, const std::string& truth) {
        // Raw is in millimetres, but the truth is text in the displayed unit, as a user would type
        // it.
        reader.Raw[axis] = reading;
        form.RealEdit[axis] = truth;
        form.Input(axis);
    }

    // Declared before the form, which is given a pointer to it, and so destroyed after it.
    TTestCounter reader;
    TOpticalSetUp form;
    tavro::MessageBoxRecorder boxes;
    tavro::FileChoiceRecorder files;
};

TEST_F(SetUp, SectionsProgressAndGrid) {
    Start(3, 5, -1);
    // One heading column plus the largest section count, 5.
    EXPECT_EQ(form.Grid.ColCount(), 6);
    EXPECT_EQ(form.Progress[2], "Z : 0");
    EXPECT_FALSE(form.InputEnabled[2]);
    EXPECT_EQ(form.Grid.Cell(0, 1), MessageTable().Text(2570));
    for (int k = 0; k < 3; ++k)
        Take(0, 10.0f * (k + 1), "1.5");
    EXPECT_EQ(form.Progress[0], "X : 3/3");
    EXPECT_FALSE(form.InputEnabled[0]);
    // X is complete, but Y still has 0 of its 5 sections.
    EXPECT_FALSE(form.OkEnabled);
    EXPECT_EQ(form.Grid.Cell(2, 1), "20.00000");
    EXPECT_EQ(form.Grid.Cell(4, 1), "");
    // Text that is not a number shows one message and leaves the section count and the grid as
    // they were.
    Take(1, 7, "1.2.3");
    EXPECT_EQ(form.CurrentSection[1], 0);
    EXPECT_EQ(form.Grid.Cell(1, 3), "");
    EXPECT_EQ(boxes.Calls().size(), 1u);
    for (int k = 0; k < 5; ++k)
        Take(1, 7, "7");
    EXPECT_EQ(form.Grid.Cell(1, 4), "7.0000");
    EXPECT_TRUE(form.OkEnabled);
}

TEST_F(SetUp, OkBuildsSortedTablesAndRestoresTheCorrection) {
    // Z is not measured here, so its table must survive OK.
    reader.Compensation.TablePresent[2] = true;
    Start(2, -1, -1, true);
    // Taken from high to low, so the ascending tables below show that OK sorts the pairs together.
    Take(0, 200, "199.98");
    Take(0, 100, "100.01");
    // Queued beforehand because Ok() asks message 2556 before it returns.
    boxes.Answer(tavro::MsgResult::No);
    ASSERT_TRUE(form.Ok());
    const auto& tables = reader.Compensation;
    EXPECT_EQ(tables.Table.Readings[0], (std::vector<float>{100, 200}));
    EXPECT_EQ(tables.Table.TrueValues[0], (std::vector<float>{100.01f, 199.98f}));
    EXPECT_TRUE(tables.TablePresent[0]);
    EXPECT_FALSE(tables.TablePresent[1]);
    EXPECT_TRUE(tables.TablePresent[2]);
    EXPECT_TRUE(tables.Active[0]);
    EXPECT_EQ(boxes.Calls().back().text, MessageTable().Text(2556));

    // A damaged cell keeps everything; a second procedure on the loaded tables keeps its grid's pairs.
    form.Prepare(true, 0, false, &reader);
    EXPECT_EQ(form.Grid.Cell(1, 1), "100.0000");
    // Changes the second pair while the first is damaged; the refused OK must not store even this
    // good one.
    form.SetPair(0, 2, "250", "250.5");
    form.Grid.SetCell(1, 2, "x");
    EXPECT_FALSE(form.Ok());
    EXPECT_EQ(tables.Table.Readings[0], (std::vector<float>{100, 200}));
    form.Grid.SetCell(1, 2, "100.02");
    ASSERT_TRUE(form.Ok());
    EXPECT_EQ(tables.Table.Readings[0], (std::vector<float>{100, 250}));
    EXPECT_EQ(tables.Table.TrueValues[0], (std::vector<float>{100.02f, 250.5f}));
    // Follows the compensation flag given to the latest Prepare, which was false.
    EXPECT_FALSE(tables.Active[0]);
}

TEST_F(SetUp, InchDisplayStoresMillimetres) {
    reader.InchUnits = true;
    Start(2, -1, -1);
    EXPECT_EQ(form.UnitCaption, "Inch");
    Take(0, 25.4f, "1");
    EXPECT_EQ(form.Grid.Cell(1, 1), "1.00000");
    Take(0, 50.8f, "2.0004");
    ASSERT_TRUE(form.Ok());
    EXPECT_NEAR(reader.Compensation.Table.Readings[0][0], 25.4f, 1e-4);
    // 2.0004 inch × 25.4 = 50.81016 mm.
    EXPECT_NEAR(reader.Compensation.Table.TrueValues[0][1], 50.81016f, 1e-3);
    float reading = 38.1f;
    reader.Compensation.Compensate(reading, 0);
    // 38.1 lies halfway between 25.4 and 50.8, so it gets half of the 0.01016 mm correction at the
    // second point.
    EXPECT_NEAR(reading, 38.1f + 0.00508f, 2e-3);
}

// Cancel drops the section just taken and switches compensation back on as it was at Prepare.
TEST_F(SetUp, CancelKeepsTheTables) {
    reader.Compensation.Table.Readings[0] = {1, 2};
    reader.Compensation.Table.TrueValues[0] = {1, 2};
    reader.Compensation.TablePresent[0] = true;
    Start(2, -1, -1, true);
    Take(0, 5, "5");
    form.Cancel();
    EXPECT_EQ(reader.Compensation.Table.Readings[0], (std::vector<float>{1, 2}));
    EXPECT_TRUE(reader.Compensation.Active[0]);
    EXPECT_EQ(form.CurrentSection[0], 0);
    EXPECT_TRUE(form.EditsSection(0, 2));
    EXPECT_FALSE(form.EditsSection(0, 3));
    // Row 0 is the heading, and each axis then has a reading row and a true value row, so row 4
    // belongs to Y.
    EXPECT_EQ(TOpticalSetUp::AxisOfRow(4), 1);
    EXPECT_EQ(TOpticalSetUp::AxisOfRow(0), -1);
}

} // namespace
