/*
 * Checks how 81 output flags are loaded from and saved to a text file of 0s and 1s. The fixture
 * points TAVRO_HOME at a fresh folder before a test body runs, so the load and save calls, which
 * are given no path, work on UI.sys there. Tests write that file by hand or through a save, load
 * it into flags that start out true, and compare.
 */
#include "outputflags.h"

#include "files.h"
#include "services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Each test gets a machine folder of its own: the tests run in parallel.
class FlagsFileTest : public ::testing::Test {
protected:
    FlagsFileTest() {
        // Copied into a string before setenv below, which may invalidate the pointer getenv
        // returned.
        if (const char* home = std::getenv("TAVRO_HOME")) previous_ = home;
        std::string folder = (std::filesystem::temp_directory_path() / "tavro-uisys-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so folder holds the real name only
        // after this call.
        if (!mkdtemp(folder.data())) ADD_FAILURE() << "no temporary folder";
        folder_ = folder;
        setenv("TAVRO_HOME", folder.c_str(), 1);
    }
    ~FlagsFileTest() override {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        if (previous_.empty())
            unsetenv("TAVRO_HOME");
        else
            setenv("TAVRO_HOME", previous_.c_str(), 1);
    }
    // The temporary stream closes at the end of the statement, so the text is complete before a
    // load; binary mode keeps line ends as given.
    void WriteFile(const std::string& text) { std::ofstream(folder_ / "UI.sys", std::ios::binary) << text; }
    static std::string ReadFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path folder_;
    std::string previous_;
};

TEST_F(FlagsFileTest, TheFileIsTheMachineFoldersUISys) {
    EXPECT_EQ(OutputQuantityFlagsFile(), tavro::MachineFolder() / "UI.sys");
    EXPECT_EQ(OutputQuantityFlagsFile().parent_path(), folder_);
}

TEST_F(FlagsFileTest, WithoutAFileEveryFlagStaysAsItWas) {
    OutputQuantityFlags flags;
    LoadOutputQuantityFlags(flags);
    EXPECT_EQ(std::count(flags.Flags.begin(), flags.Flags.end(), true), 81);
    flags.Flags[3] = false;
    LoadOutputQuantityFlags(flags);
    EXPECT_FALSE(flags[3]);
}

// A damaged file changes only the flags before its fault, without a message.
TEST_F(FlagsFileTest, AShortOrDamagedFileSetsOnlyTheFlagsBeforeTheFault) {
    struct Case {
        std::string text;
        int read; // flags taken from the file: 0 1 0 1 ...
    };
    const auto alternating = [](int n, const std::string& sep) {
        std::string text;
        for (int k = 0; k < n; ++k)
            text += (k % 2 ? "1" : "0") + sep;
        return text;
    };
    // Only a lone 0 or 1 counts: 1.0, -0 and 01 stop the read although their values are 1 or 0. A
    // 0 placed after the fault must not reach a flag.
    const Case cases[] = {
        {"", 0},
        {alternating(3, "\n"), 3},
        {alternating(81, "\n"), 81},
        {alternating(81, "\r\n"), 81}, // any white space separates
        {alternating(90, " \t"), 81},  // what follows the 81st is not read
        {alternating(4, "\n") + "2\n0\n", 4},
        {alternating(2, "\n") + "x\n0\n", 2},
        {alternating(5, "\n") + "1.0\n0\n", 5},
        {alternating(1, "\n") + "-0\n0\n", 1},
        {alternating(6, "\n") + "01\n", 6},
    };
    tavro::MessageBoxRecorder boxes;
    for (const Case& c : cases) {
        WriteFile(c.text);
        OutputQuantityFlags flags;
        LoadOutputQuantityFlags(flags);
        // Flags start true, so only a 0 that was read shows: with 4 read, flags 0 and 2 are false
        // and the rest true.
        for (int k = 0; k < 81; ++k)
            ASSERT_EQ(flags[k], k >= c.read || k % 2 == 1) << "case " << c.read << ", flag " << k;
    }
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(FlagsFileTest, ASaveWritesExactly81LinesThatReadBack) {
    OutputQuantityFlags flags;
    for (int k : {0, 14, 36, 79, 80})
        flags.Flags[static_cast<std::size_t>(k)] = false;
    ASSERT_TRUE(SaveOutputQuantityFlags(flags));

    const std::string text = ReadFile(folder_ / "UI.sys");
    std::string expected;
    for (int k = 0; k < 81; ++k)
        expected += flags[k] ? "1\n" : "0\n";
    EXPECT_EQ(text, expected);

    OutputQuantityFlags back;
    LoadOutputQuantityFlags(back);
    EXPECT_EQ(back.Flags, flags.Flags);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1); // no leftovers
}

TEST_F(FlagsFileTest, ASaveThatFailsTellsTheOperatorAndKeepsTheOldFile) {
    // A folder in the file's place cannot be replaced by a file.
    std::filesystem::create_directories(folder_ / "UI.sys" / "keep");
    tavro::MessageBoxRecorder boxes;
    OutputQuantityFlags flags;
    EXPECT_FALSE(SaveOutputQuantityFlags(flags));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_NE(boxes.Calls()[0].text.find("could not be saved"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "UI.sys" / "keep"));
    // Counts direct entries only: the UI.sys folder is the one, and a temporary file left by the
    // save would make two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

} // namespace
