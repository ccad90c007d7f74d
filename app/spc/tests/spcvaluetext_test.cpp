/*
 * Presses the SPC form's text export button and compares the written file with the expected lines
 * byte for byte. Each test fills the form's item list, queues the dialog's answer before the
 * click, then reads the file back from the private machine folder. Recorders stand in for the file
 * dialog, the wait box and the message box, so a test can also choose cancel or overwrite and
 * check what was asked. Two calls go straight to the writing method, for the wait box's cancel and
 * for a folder that does not exist.
 */
#include "filechoice.h"
#include "officepackage.h"
#include "services.h"
#include "spcform.h"
#include "spcwindowtesting.h"
#include "wait.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class SpcValueTextTest : public ::testing::Test {
protected:
    fs::path File(const std::string& name) const { return home.Path() / name; }
    // Binary mode keeps a carriage return visible on every platform, so comparisons see the exact
    // bytes.
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // Exports through the button, answering the dialog with a name.
    void Export(const std::string& name) {
        files.Answer(name);
        form.Btn_DozevORSPCClick();
    }

    // Members are built in this order: the folder and the English texts must be in place before
    // the form's constructor runs.
    tavro::office::testing::ScopedMachineFolder home;
    EnglishInterface english;
    tavro::FileChoiceRecorder files;
    tavro::WaitScript waits;
    TSpcFm form;
};

TEST_F(SpcValueTextTest, OneLinePerValueInMeasuringOrderWithLabelNominalAndLimitDistances) {
    form.Items.push_back(Item("Circle_CX", 5, 10, 10.05, 9.98, {10.0000004}));
    // An item without values writes no line but still counts as a step of the progress, hence 3
    // and not 2 in the box.
    form.Items.push_back(Item("Empty", 5, 1, 2, 0));
    std::vector<double> values;
    for (int i = 1; i <= 13; ++i)
        values.push_back(i);
    // Thirteen values in subgroups of 5 leave an incomplete last subgroup of 3, whose values must
    // be written too.
    form.Items.push_back(Item("CX", 5, 20, 20.5, 19, values));
    Export(File("data.txt").string());

    std::string expected = "\"Circl\"\t10\t10\t0.05\t0.02\n";
    for (int i = 1; i <= 13; ++i)
        expected += "\"CX\"\t" + std::to_string(i) + "\t20\t0.5\t1\n";
    EXPECT_EQ(Read(File("data.txt")), expected);
    // The box counted the items done.
    ASSERT_EQ(waits.Calls().size(), 1u);
    EXPECT_EQ(waits.Calls()[0].text, "0 / 3");
    EXPECT_EQ(waits.Calls()[0].texts, (std::vector<std::string>{"1 / 3", "2 / 3", "3 / 3"}));
}

TEST_F(SpcValueTextTest, LabelsAreFiveBytesCutOnACharacterAndNumbersSixDigits) {
    struct Case {
        const char* name;
        double nominal;
        // Only the start of the line, up to the tab after the nominal; the limit distances are not
        // compared here.
        const char* line;
    } cases[] = {
        {"CX", 12.3456789, "\"CX\"\t0\t12.3457\t"},
        {"圓心X", 20.0, "\"圓\"\t0\t20\t"}, // 3 + 3 + 1 bytes: the second character would be cut
        {"ab\"c\td", 0.00001234, "\"ab c \"\t0\t1.234e-05\t"}, // quotes and tabs would break the line
        {"x\r\ny", 1234567.0, "\"x  y\"\t0\t1.23457e+06\t"},
        {"", -0.5, "\"\"\t0\t-0.5\t"},
    };
    for (const Case& c : cases)
        form.Items.push_back(Item(c.name, 2, c.nominal, c.nominal + 1, c.nominal - 1, {0.0}));
    Export(File("labels.txt").string());
    std::istringstream lines(Read(File("labels.txt")));
    for (const Case& c : cases) {
        std::string line;
        // A line break left in a label would split its line and shift the cases after it.
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line.substr(0, std::string(c.line).size()), c.line) << c.name;
        EXPECT_EQ(line.find('\r'), std::string::npos);
    }
}

TEST_F(SpcValueTextTest, TheChosenNameDecidesWhetherAndWhereTheFileIsWritten) {
    form.Items.push_back(Item("CX", 5, 10, 11, 9, {10.0}));
    // The temporary stream closes at the end of the statement, so the old content is on disk
    // before the export.
    std::ofstream(File("data.csv")) << "old";
    {
        tavro::MessageBoxRecorder boxes;
        boxes.Answer(tavro::MsgResult::Yes);
        Export(File("data.csv").string());
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text,
                  File("data.csv").string() + " has already existed! Do you want to overwrite it?");
        EXPECT_EQ(boxes.Calls()[0].caption, "SPC");
        EXPECT_EQ(boxes.Calls()[0].buttons, tavro::MsgButtons::YesNo);
        boxes.Answer(tavro::MsgResult::No);
        std::ofstream(File("keep.txt")) << "keep";
        Export(File("keep.txt").string());
    }
    EXPECT_EQ(Read(File("data.csv")), "\"CX\"\t10\t10\t1\t1\n");
    EXPECT_EQ(Read(File("keep.txt")), "keep");

    // None of these files exists yet, so no overwrite question arises; the ending alone makes the
    // export write nothing.
    Export(File("new.csv").string());
    Export(File("new.Txt").string());
    Export(File("new.").string());
    EXPECT_FALSE(fs::exists(File("new.csv")));
    EXPECT_FALSE(fs::exists(File("new.Txt")));
    EXPECT_FALSE(fs::exists(File("new.")));
    Export(File("data.TXT").string());
    EXPECT_TRUE(fs::exists(File("data.TXT")));

    Export(File("plain").string());
    EXPECT_TRUE(fs::exists(File("plain.txt")));
    EXPECT_FALSE(fs::exists(File("plain")));
    files.Cancel();
    form.Btn_DozevORSPCClick();
    EXPECT_EQ(files.Calls().front().proposed, "DozevORSPC");
    EXPECT_EQ(files.Calls().front().filter, "txt|*.txt|All file|*.*");
    // The next proposal is the name really written, with its added ending, not the name typed.
    EXPECT_EQ(files.Calls().back().proposed, File("plain.txt").string());
}

TEST_F(SpcValueTextTest, NothingIsAskedForAnEmptyListAndNothingLeftByACancelOrAFailure) {
    form.Btn_DozevORSPCClick();
    EXPECT_TRUE(files.Calls().empty());

    form.Items.push_back(Item("A", 2, 1, 2, 0, {1.0}));
    form.Items.push_back(Item("B", 2, 1, 2, 0, {1.0}));
    // With two items the cancel falls between them, after output has begun; the empty folder shows
    // that no partial or temporary file stays behind.
    waits.CancelAfter(1);
    EXPECT_FALSE(form.WriteValuesText(File("cancelled.txt").string()));
    EXPECT_TRUE(fs::is_empty(home.Path()));

    tavro::MessageBoxRecorder boxes;
    const std::string missing = File("no-such-folder/values.txt").string();
    EXPECT_FALSE(form.WriteValuesText(missing));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text,
              "cannot write " + missing + ": No such file or directory\n" + MessageTable().Text(6349));
}

} // namespace
