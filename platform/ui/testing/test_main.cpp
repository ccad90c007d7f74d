// Test entry shared by every test program: a widget application on Qt's offscreen platform, so
// drawing, fonts and windows work without a display.
#include "opener.h"
#include "services.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

// A modal box waits forever on the offscreen platform: a box that no test scripted (with a
// MessageBoxRecorder) fails the running test and names its text instead, and the code goes on
// with the answer a recorder would give.
tavro::MsgResult FailUnscriptedBox(const std::string& text, const std::string& caption,
                                   tavro::MsgButtons buttons) {
    ADD_FAILURE() << "unexpected message box \"" << text << "\" (caption \"" << caption << "\")";
    const bool yesNo = buttons == tavro::MsgButtons::YesNo || buttons == tavro::MsgButtons::YesNoCancel;
    return yesNo ? tavro::MsgResult::Yes : tavro::MsgResult::Ok;
}

// Without a recorder a report would start the desktop's office program from a test.
bool FailUnrecordedOpen(const std::filesystem::path& file) {
    ADD_FAILURE() << "unexpected opening of " << file;
    return true;
}

// Tests never write into the user's own machine folder: unless the run names one, each test
// process gets a private folder, removed when it ends.
std::filesystem::path PrivateMachineFolder() {
    if (const char* home = std::getenv("TAVRO_HOME"); home && *home) return {};
    std::string pattern = (std::filesystem::temp_directory_path() / "tavro-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    ::setenv("TAVRO_HOME", pattern.c_str(), 1);
    return pattern;
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::filesystem::path machineFolder = PrivateMachineFolder();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    tavro::SetMessageBoxHandler(FailUnscriptedBox);
    tavro::SetOpenerHandler(FailUnrecordedOpen);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    if (!machineFolder.empty()) std::filesystem::remove_all(machineFolder, ignored);
    return result;
}
