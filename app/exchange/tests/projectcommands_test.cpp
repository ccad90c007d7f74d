/*
 * Checks closing, creating, opening and saving a project with a real part and real files in a
 * scratch folder, while recorders answer the file dialogs and message boxes. The answers are
 * queued before a command runs, and the recorders then tell how often and with what text the user
 * was asked. The window side is a host that logs its calls by name, so the order of its updates is
 * checked too. The project's path and its named flag live in the part itself, so a later command
 * object carries on from them.
 */
#include "dxfcheck.h"
#include "projectcommands.h"

#include "filechoice.h"
#include "geometricset.h"
#include "kdmessage.h"
#include "point2d.h"
#include "projectfile.h"
#include "screencursor.h"
#include "services.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace dxfcheck;
using tavro::MsgResult;

// The main window's part, logged in call order.
class RecordingHost : public TProjectHost {
public:
    void temp1SBtnClick() override { calls.push_back("temp1"); }
    void Btn_MachineOriginClick() override { calls.push_back("origin"); }
    void ReleaseElementButtons() override { calls.push_back("release elements"); }
    void ReleaseImageToolButtons() override { calls.push_back("release tools"); }
    void SetStatusText(const std::string& text) override { calls.push_back("status " + text); }
    void ResetMeasureState() override { calls.push_back("reset"); }
    void P_ClearImageClick() override { calls.push_back("clear image"); }
    void ShowSelectedElement() override { calls.push_back("tolerance dialog"); }
    void ShowUnit(bool inch) override { calls.push_back(inch ? "inch" : "mm"); }
    // Counted apart from the log, so the expected call lists need not say when the name is
    // announced.
    void ProjectNameChanged() override { ++nameChanges; }
    std::vector<std::string> calls;
    int nameChanges = 0;
};

// The log of a completed close. Its first entry is made even when the user then refuses, so a
// refused close logs that one alone.
const std::vector<std::string> kClosed = {"temp1", "origin", "release elements", "release tools",
                                          "status " + MessageTable().Text(2500)};

class ProjectCommands : public ::testing::Test {
protected:
    void AddPoint(TGeometricSet& part, double x = 1) {
        TImgPoint point = At(x, 2);
        ASSERT_TRUE(part.AddImageElement(point));
    }
    std::string Name(const std::string& name) const { return (folder / name).string(); }

    ScratchFolder folder;
};

// Yes closes the part only once the save has succeeded: a cancelled dialog, a refused extension or
// a failed write leaves the elements and the named flag as they were. No closes without writing.
TEST_F(ProjectCommands, ClosingOffersToSaveAndKeepsThePartUnlessItWasSavedOrGivenUp) {
    const struct {
        const char* name;
        bool elements;
        bool named;                        // the project has its file, part.kdp
        std::optional<MsgResult> answer;   // to "Save File?"
        std::optional<std::string> chosen; // the Save As dialog; nothing: cancelled
        bool closed;
        bool written; // part.kdp holds the part
    } cases[] = {
        {"an empty part", false, false, {}, {}, true, false},
        {"Yes, saved", true, false, MsgResult::Yes, "part", true, true},
        {"Yes, a named project: its own file, no dialog", true, true, MsgResult::Yes, {}, true, true},
        {"Yes, the dialog cancelled", true, false, MsgResult::Yes, std::nullopt, false, false},
        {"Yes, another extension", true, false, MsgResult::Yes, "part.txt", false, false},
        {"Yes, the write failed", true, false, MsgResult::Yes, "no folder/part.kdp", false, false},
        {"No", true, true, MsgResult::No, {}, true, false},
        {"Cancel", true, true, MsgResult::Cancel, {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        TGeometricSet part;
        if (c.elements) AddPoint(part);
        part.SetPartOrigin(1, 1, 0.5);
        // The flag and the path are set by hand and nothing is written, so part.kdp can exist
        // afterwards only if the close wrote it.
        part.ProjectNamed = c.named;
        part.ProjectFileName = (scratch / "part.kdp").string();
        RecordingHost host;
        tavro::MessageBoxRecorder boxes;
        if (c.answer) boxes.Answer(*c.answer);
        tavro::FileChoiceRecorder files;
        // The Save As dialog is due just when the answer is Yes and the project has no file yet.
        // In the other rows no answer is queued and no dialog is expected.
        const bool asksName = c.answer == MsgResult::Yes && !c.named;
        if (asksName) {
            if (c.chosen)
                files.Answer((scratch / *c.chosen).string());
            else
                files.Cancel();
        }
        EXPECT_EQ(TProjectCommands(part, host).CloseProject(), c.closed);
        EXPECT_EQ(files.Calls().size(), asksName ? 1u : 0u);
        // A lower bound, as a save that fails may add a message of its own after the question; the
        // question itself must come first.
        ASSERT_GE(boxes.Calls().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(1500));
            EXPECT_EQ(boxes.Calls()[0].buttons, tavro::MsgButtons::YesNoCancel);
        }
        // The bare name "part" ends up here as part.kdp, while part.txt and the path through a
        // missing folder leave nothing.
        EXPECT_EQ(fs::exists(scratch / "part.kdp"), c.written);
        if (c.closed) {
            EXPECT_TRUE(part.Elements.empty());
            EXPECT_FALSE(part.ProjectNamed);
            EXPECT_EQ(host.calls, kClosed);
            EXPECT_GE(host.nameChanges, 1);
        } else {
            EXPECT_EQ(part.Elements.size(), 1u);
            EXPECT_EQ(part.ProjectNamed, c.named);
            EXPECT_EQ(host.calls, std::vector<std::string>{"temp1"});
        }
    }
}

// New goes on after a refused close: the part keeps its point, yet the host is still told to
// reset, to show the tolerance dialog and to clear the image, in that order. The four entries are
// the whole log, so the later steps of a close must not have run.
TEST_F(ProjectCommands, NewRefreshesTheWindowEvenWhenTheCloseWasCancelled) {
    TGeometricSet part;
    AddPoint(part);
    RecordingHost host;
    tavro::MessageBoxRecorder boxes;
    boxes.Answer(MsgResult::Cancel);
    tavro::ScreenCursor() = crCross;
    TProjectCommands(part, host).NewClick();
    EXPECT_EQ(tavro::ScreenCursor(), crCross);
    EXPECT_EQ(part.Elements.size(), 1u);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"temp1", "reset", "tolerance dialog", "clear image"}));
}

// A new file must end in .kdp or .KDP, in just these two spellings; a bare name gets .kdp.
// Question 1502 comes up for a file that exists, and it is put to the completed name: "old" is
// asked about because old.kdp is there.
TEST_F(ProjectCommands, SaveAsWritesProjectNamesOnlyAndNamesTheProjectOnlyWhenWritten) {
    const struct {
        const char* name;
        std::string chosen;
        bool existing;                    // the chosen file holds "old" before
        std::optional<MsgResult> replace; // the answer to question 1502
        std::string written;              // the file that holds the project; "" none
    } cases[] = {
        {".kdp", "part.kdp", false, {}, "part.kdp"},
        {".KDP", "part.KDP", false, {}, "part.KDP"},
        {"a new .Kdp", "part.Kdp", false, {}, ""},
        {"a bare name", "part", false, {}, "part.kdp"},
        {"a new .txt", "part.txt", false, {}, ""},
        {"an existing .txt, Yes", "part.txt", true, MsgResult::Yes, "part.txt"},
        {"an existing .txt, No", "part.txt", true, MsgResult::No, ""},
        {"a bare name whose .kdp exists, No", "old", false, MsgResult::No, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        if (c.existing) WriteAll(scratch / c.chosen, "old");
        // The row is picked by the word "whose" in its name, so renaming it would drop the file it
        // needs; "old" would then be saved as a new old.kdp without a question.
        if (std::string(c.name).find("whose") != std::string::npos) WriteAll(scratch / "old.kdp", "old");
        TGeometricSet part;
        AddPoint(part);
        RecordingHost host;
        tavro::FileChoiceRecorder files;
        files.Answer((scratch / c.chosen).string());
        tavro::MessageBoxRecorder boxes;
        if (c.replace) boxes.Answer(*c.replace);
        tavro::ScreenCursor() = crCross;
        TProjectCommands commands(part, host);
        EXPECT_EQ(commands.SaveNewFileClick(), !c.written.empty());
        EXPECT_EQ(tavro::ScreenCursor(), crCross);
        // Rows without a queued answer expect no box at all, so a new file with a refused
        // extension fails without a message.
        EXPECT_EQ(boxes.Calls().size(), c.replace ? 1u : 0u);
        ASSERT_EQ(files.Calls().size(), 1u);
        EXPECT_EQ(files.Calls()[0].filter, "Project File(*.kdp)|*.kdp|All Files(*.*)|*.*");
        EXPECT_EQ(part.ProjectNamed, !c.written.empty());
        if (c.existing && c.written.empty()) {
            EXPECT_EQ(ReadAll(scratch / c.chosen), "old");
        }
        if (c.written.empty()) continue;
        EXPECT_EQ(part.ProjectFileName, (scratch / c.written).string());
        const std::string saved = ReadAll(scratch / c.written);
        EXPECT_EQ(saved.substr(0, 2), "0 ");
        // Save then writes the same file again without a dialog or a question.
        WriteAll(scratch / c.written, "overwritten");
        EXPECT_TRUE(commands.SaveClick());
        EXPECT_EQ(files.Calls().size(), 1u);
        EXPECT_EQ(ReadAll(scratch / c.written), saved);
    }
}

// The part takes the new name only after a successful write. Were it set earlier, the next Save
// would go to second.kdp in the missing folder and no longer to first.kdp.
TEST_F(ProjectCommands, AFailedSaveKeepsTheNameTheProjectHad) {
    TGeometricSet part;
    AddPoint(part);
    part.ProjectNamed = true;
    part.ProjectFileName = Name("first.kdp");
    RecordingHost host;
    tavro::FileChoiceRecorder files;
    files.Answer(Name("no folder/second.kdp"));
    tavro::MessageBoxRecorder boxes; // SaveToFile's own message
    EXPECT_FALSE(TProjectCommands(part, host).SaveNewFileClick());
    EXPECT_EQ(boxes.Calls().size(), 1u);
    EXPECT_TRUE(part.ProjectNamed);
    EXPECT_EQ(part.ProjectFileName, Name("first.kdp"));
}

TEST_F(ProjectCommands, OpenReadsProjectFilesAndShowsTheirUnit) {
    TGeometricSet source;
    AddPoint(source, 25.4);
    ASSERT_TRUE(source.SaveToFile(Name("mm.kdp")));
    source.ToggleInchUnits();
    // Both files hold the same project, so the refusal of inch.Kdp rests on the spelling of its
    // extension.
    for (const char* name : {"inch.KDP", "inch.Kdp"})
        ASSERT_TRUE(source.SaveToFile(Name(name)));
    const std::string status2501 = "status " + MessageTable().Text(2501);
    const struct {
        const char* name;
        std::optional<std::string> chosen;
        bool read;
        bool inch;
        std::string message; // after the file name
        // A file that was chosen but not read still has a unit shown, millimetres; a cancelled
        // dialog shows none.
        std::vector<std::string> unitCalls;
    } cases[] = {
        {"a millimetre project", "mm.kdp", true, false, "", {"mm"}},
        {"an inch project, .KDP", "inch.KDP", true, true, "", {"inch"}},
        {".Kdp is no project", "inch.Kdp", false, false, MessageTable().Text(6056), {"mm"}},
        {"missing", "gone.kdp", false, false, MessageTable().Text(1501), {"mm"}},
        {"cancelled", std::nullopt, false, false, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TGeometricSet part;
        RecordingHost host;
        tavro::FileChoiceRecorder files;
        if (c.chosen)
            files.Answer(Name(*c.chosen));
        else
            files.Cancel();
        tavro::MessageBoxRecorder boxes;
        // The format outlives each row, and an inch project changes it to four decimals. Without
        // this line the row after the inch project would start from the 0.0000 left by the one
        // before.
        MessageTable().NumberFormat = "0.000";
        EXPECT_EQ(TProjectCommands(part, host).OpenClick(), c.read);
        EXPECT_EQ(part.Elements.size(), c.read ? 1u : 0u);
        EXPECT_EQ(part.InchUnits, c.inch);
        EXPECT_EQ(MessageTable().NumberFormat, c.inch ? "0.0000" : "0.000");
        // Opening closes the part it had whatever comes of the file dialog, so the close's log
        // comes first even when that dialog is cancelled. The last status and the tolerance dialog
        // follow in each row, read or not.
        std::vector<std::string> expected = kClosed;
        expected.insert(expected.end(), c.unitCalls.begin(), c.unitCalls.end());
        expected.insert(expected.end(), {status2501, "tolerance dialog"});
        EXPECT_EQ(host.calls, expected);
        if (c.message.empty()) {
            EXPECT_TRUE(boxes.Calls().empty());
        } else {
            ASSERT_EQ(boxes.Calls().size(), 1u);
            EXPECT_EQ(boxes.Calls()[0].text, Name(*c.chosen) + c.message);
        }
        // A file read whole names the project; Save then writes it back.
        EXPECT_EQ(part.ProjectNamed, c.read);
        if (c.read) {
            EXPECT_EQ(part.ProjectFileName, Name(*c.chosen));
        }
    }
    MessageTable().NumberFormat = "0.000";
}

TEST_F(ProjectCommands, OpenAsksNothingOfAnEmptyPartAndNotTheFileAfterCancel) {
    TGeometricSet part;
    RecordingHost host;
    {
        tavro::FileChoiceRecorder files;
        files.Answer(Name("gone.kdp"));
        tavro::MessageBoxRecorder boxes;
        TProjectCommands(part, host).OpenClick();
        ASSERT_EQ(boxes.Calls().size(), 1u); // only the missing file
        EXPECT_EQ(files.Calls().size(), 1u);
    }
    // The failed open left the part empty; with a point in it the question comes, and Cancel there
    // must end the command before the file dialog.
    AddPoint(part);
    tavro::FileChoiceRecorder files;
    tavro::MessageBoxRecorder boxes;
    boxes.Answer(MsgResult::Cancel);
    EXPECT_FALSE(TProjectCommands(part, host).OpenClick());
    EXPECT_TRUE(files.Calls().empty());
    EXPECT_EQ(part.Elements.size(), 1u);
}

// Open then Save writes the opened file itself, without a dialog; a damaged file is never saved
// over: its project stays unnamed, so Save asks for a name.
// A project its file holds as it stands is closed without the question; any change since it was
// opened or saved, or a file that no longer holds it, brings the question back.
TEST_F(ProjectCommands, OnlyAPartItsFileDoesNotHoldIsOfferedForSaving) {
    const struct {
        const char* name;
        void (*change)(TGeometricSet& part, const std::string& file);
        bool asks;
    } cases[] = {
        {"unchanged", [](TGeometricSet&, const std::string&) {}, false},
        {"a point added",
         [](TGeometricSet& part, const std::string&) {
             TImgPoint point = At(5, 6);
             part.AddImageElement(point);
         },
         true},
        {"a tolerance set",
         [](TGeometricSet& part, const std::string&) {
             auto& point = dynamic_cast<TPoint2D&>(*part.Elements[0]);
             point.XTolerance().UpperSet = true;
             point.XTolerance().UpperTol = 0.01;
         },
         true},
        {"the unit switched", [](TGeometricSet& part, const std::string&) { part.ToggleInchUnits(); }, true},
        {"the file written over", [](TGeometricSet&, const std::string& file) { WriteAll(file, "0\n"); },
         true},
        {"the file gone", [](TGeometricSet&, const std::string& file) { fs::remove(file); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TGeometricSet source;
        AddPoint(source);
        AddPoint(source, 2.123456789);
        const std::string file = Name("kept.kdp");
        for (const bool savedHere : {false, true}) {
            SCOPED_TRACE(savedHere ? "saved here" : "opened");
            // Written anew in each turn, because the turns before may have overwritten or removed
            // the file.
            ASSERT_TRUE(source.SaveToFile(file));
            TGeometricSet part;
            RecordingHost host;
            TProjectCommands commands(part, host);
            {
                tavro::FileChoiceRecorder files;
                files.Answer(file);
                ASSERT_TRUE(commands.OpenClick());
            }
            // The project has its name from the open, so Save needs no dialog and no recorder is
            // there to answer one.
            if (savedHere) {
                ASSERT_TRUE(commands.SaveClick());
            }
            c.change(part, file);
            tavro::MessageBoxRecorder boxes;
            // Cancel is queued in each row. Where the question comes it keeps the part, so the
            // return value, the count of boxes and the elements must agree; where it does not come
            // the answer stays unused and the part is emptied.
            boxes.Answer(MsgResult::Cancel);
            EXPECT_EQ(commands.CloseProject(), !c.asks);
            EXPECT_EQ(boxes.Calls().size(), c.asks ? 1u : 0u);
            EXPECT_EQ(part.Elements.empty(), !c.asks);
        }
    }
}

TEST_F(ProjectCommands, AnOpenedProjectIsSavedToItsOwnFileButADamagedOneIsNot) {
    TGeometricSet source;
    AddPoint(source);
    ASSERT_TRUE(source.SaveToFile(Name("a.kdp")));
    TGeometricSet part;
    RecordingHost host;
    {
        tavro::FileChoiceRecorder files;
        files.Answer(Name("a.kdp"));
        ASSERT_TRUE(TProjectCommands(part, host).OpenClick());
        AddPoint(part, 3);
        EXPECT_TRUE(TProjectCommands(part, host).SaveClick());
        EXPECT_EQ(files.Calls().size(), 1u);
    }
    TGeometricSet reread;
    ASSERT_TRUE(reread.LoadFromFile(Name("a.kdp")));
    EXPECT_EQ(reread.Elements.size(), 2u);

    const std::string whole = ReadAll(folder / "a.kdp");
    // Without its last 8 bytes the file still begins like a whole project, so its start gives no
    // sign of the damage.
    WriteAll(folder / "cut.kdp", whole.substr(0, whole.size() - 8));
    TGeometricSet damaged;
    tavro::FileChoiceRecorder files;
    // The answers are used in order: cut.kdp for the open, then Cancel for the dialog that Save
    // must show because the project is unnamed.
    files.Answer(Name("cut.kdp"));
    files.Cancel();
    tavro::MessageBoxRecorder boxes; // the reader tells of the damage
    EXPECT_FALSE(TProjectCommands(damaged, host).OpenClick());
    EXPECT_FALSE(damaged.ProjectNamed);
    EXPECT_FALSE(TProjectCommands(damaged, host).SaveClick());
    EXPECT_EQ(files.Calls().size(), 2u);
    EXPECT_EQ(ReadAll(folder / "cut.kdp"), whole.substr(0, whole.size() - 8));
}

} // namespace
