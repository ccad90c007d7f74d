#include "services.h"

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
