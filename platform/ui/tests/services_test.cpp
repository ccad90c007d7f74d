#include "services.h"

#include "filechoice.h"
#include "files.h"

#include <filesystem>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(Services, RecordersAnswerFromAScriptAndRestoreThePrevious) {
    MessageBoxRecorder outer;
    {
        MessageBoxRecorder inner;
        inner.Answer(MsgResult::No);
        EXPECT_EQ(MessageBox("Save?", "TAVRO", MsgButtons::YesNoCancel), MsgResult::No);
        EXPECT_EQ(MessageBox("Again?", "TAVRO", MsgButtons::YesNo), MsgResult::Yes);
        EXPECT_EQ(MessageBox("Done", "", MsgButtons::Ok), MsgResult::Ok);
        ASSERT_EQ(inner.Calls().size(), 3u);
        EXPECT_EQ(inner.Calls()[0].text, "Save?");
        EXPECT_EQ(inner.Calls()[2].caption, "");
    }
    MessageBox("after", "c");
    EXPECT_EQ(outer.Calls().size(), 1u);

    BeepRecorder beeps;
    Beep(1000, 50);
    Beep(700, 50);
    EXPECT_EQ(beeps.Beeps(), (std::vector<std::pair<int, int>>{{1000, 50}, {700, 50}}));
    // System sounds are logged apart from the tones.
    PlaySystemSound(SystemSound::Asterisk);
    EXPECT_EQ(beeps.Sounds(), std::vector<SystemSound>{SystemSound::Asterisk});
    EXPECT_EQ(beeps.Beeps().size(), 2u);
}

// A box no test scripted fails the test with its text rather than wait for a click that never
// comes; a recorder still scripts it.
TEST(Services, AnUnscriptedMessageBoxFailsTheTestWithItsText) {
    EXPECT_NONFATAL_FAILURE(MessageBox("Calibration Fail!!", "TAVRO", MsgButtons::Ok), "Calibration Fail!!");
    MessageBoxRecorder scripted;
    MessageBox("Calibration Fail!!", "TAVRO", MsgButtons::Ok);
    EXPECT_EQ(scripted.Calls().size(), 1u);
}

} // namespace
} // namespace tavro

// File dialogs open in the machine folder's "Projects", then where the last file of their kind
// was chosen; each kind keeps its own folder.
TEST(Services, FileDialogsStartInTheProjectFolderThenWhereTheirKindWasLastChosen) {
    const std::string projects = "Project File(*.kdp)|*.kdp|All Files(*.*)|*.*";
    const std::string drawings = "DXF File(*.dxf)|*.dxf";
    const std::filesystem::path home = tavro::MachineFolder() / tavro::kProjectFolderName;
    EXPECT_EQ(tavro::StartFolder(projects), home.string());
    EXPECT_TRUE(std::filesystem::is_directory(home));
    const std::filesystem::path elsewhere = tavro::MachineFolder() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    tavro::FileChoiceRecorder files;
    files.Answer((elsewhere / "part.kdp").string());
    files.Cancel();
    ASSERT_TRUE(tavro::ChooseFile(tavro::FileChoiceKind::Save, projects));
    EXPECT_FALSE(tavro::ChooseFile(tavro::FileChoiceKind::Open, projects)); // a cancel keeps the folder
    ASSERT_EQ(files.Calls().size(), 2u);
    EXPECT_EQ(files.Calls()[0].folder, home.string());
    EXPECT_EQ(files.Calls()[1].folder, elsewhere.string());
    EXPECT_EQ(tavro::StartFolder(drawings), home.string());
    // A folder that went away: the project folder again.
    std::filesystem::remove_all(elsewhere);
    EXPECT_EQ(tavro::StartFolder(projects), home.string());
}
