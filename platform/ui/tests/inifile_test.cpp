/*
 * Drives TIniFile against real files in a temporary folder and compares what it reads, what it
 * refuses and the exact bytes it writes back. Writes change the object in memory; UpdateFile, or
 * else the destructor, carries them to the file, so many tests close the object in an inner block
 * before they read the file again. Values that do not convert give the caller's default and are
 * kept as refusals, which later decide whether a write may replace the operator's line. The rest
 * covers files that are missing, unreadable, cut short or damaged.
 */
#include "inifile.h"
#include "textio.h"

#include "unreadablefile.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace tavro {
namespace {

class IniFileTest : public ::testing::Test {
protected:
    IniFileTest() {
        // mkdtemp overwrites the X's in the string it is given, so the name must be writable. Each
        // test gets a folder of its own, and the destructor removes it with all that the test left
        // there.
        std::string name = (fs::temp_directory_path() / "tavro-ini-XXXXXX").string();
        folder = ::mkdtemp(name.data());
        file = folder / "TAVROPAR.ini";
    }
    ~IniFileTest() override { fs::remove_all(folder); }
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path folder;
    fs::path file;
};

// Two tests share this text: one reads it, the other compares the whole file after a save. A line
// added or changed here must be changed in that expected text too.
const char* const kMachine = "; written by the set-up wizard\r\n"
                             "[Kernel]\r\n"
                             "CounterCardType = 0x10\r\n"
                             "rulerresolution=0.0005\r\n"
                             "RulerSignX=0\r\n"
                             "OpticalComp=1\r\n"
                             "Port=  \"COM3\"  \r\n"
                             "Empty=\r\n"
                             "Junk=12abc\r\n"
                             "Comma=1,5\r\n"
                             "NaN=nan\r\n"
                             "Big=4294967296\r\n"
                             "Negative=-7\r\n"
                             "a line without a key\r\n"
                             "\r\n"
                             "[Other]\r\n"
                             "PedalType=5\r\n";

TEST_F(IniFileTest, ReadsAnyCaseRawValuesAndDefaultsForWhatDoesNotConvert) {
    Write(kMachine);
    const TIniFile ini(file);
    // ReadInteger takes the hexadecimal form, 0x10 being 16, and the blanks around the equals sign
    // are no part of key or value. ReadFloat refuses the same form, as the test of the shared
    // syntax shows.
    EXPECT_EQ(ini.ReadInteger("KERNEL", "CounterCardType", 0), 16);
    EXPECT_EQ(ini.ReadInteger("kernel", "COUNTERCARDTYPE", 0), 16);
    EXPECT_EQ(ini.ReadInteger("KERNEL", "Negative", 0), -7);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("KERNEL", "RulerResolution", 0.001), 0.0005);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("KERNEL", "RulerSignX", 1.5), 0.0);
    EXPECT_FALSE(ini.ReadBool("KERNEL", "RulerSignX", true));
    EXPECT_TRUE(ini.ReadBool("KERNEL", "OpticalComp ", false));      // the key with its trailing blank
    EXPECT_EQ(ini.ReadString("KERNEL", "Port", "COM2"), "\"COM3\""); // no unquoting
    EXPECT_EQ(ini.ReadString("KERNEL", "Empty", "COM2"), "");
    EXPECT_EQ(ini.ReadString("KERNEL", "a line without a key", "x"), "x");
    EXPECT_EQ(ini.ReadInteger("Other", "PedalType", 0), 5);
    EXPECT_EQ(ini.ReadInteger("KERNEL", "PedalType", -1), -1); // another section's key

    // Missing or malformed: the caller's default.
    struct Case {
        const char* section;
        const char* key;
    } defaulted[] = {{"KERNEL", "Missing"}, {"Nowhere", "CounterCardType"},
                     {"KERNEL", "Junk"},    {"KERNEL", "Comma"},
                     {"KERNEL", "NaN"},     {"KERNEL", "Big"},
                     {"KERNEL", "Empty"},   {"KERNEL", "Port"}};
    for (const Case& c : defaulted) {
        EXPECT_EQ(ini.ReadInteger(c.section, c.key, 42), 42) << c.key;
        // Big is 2 to the power of 32: too large for the integer, which falls back to 42, but a
        // good float, so only here does ReadFloat return the file's own figure.
        EXPECT_EQ(ini.ReadFloat(c.section, c.key, 2.5), c.key == std::string("Big") ? 4294967296.0 : 2.5)
            << c.key;
        EXPECT_TRUE(ini.ReadBool(c.section, c.key, true)) << c.key;
    }
    EXPECT_EQ(ini.ReadString("KERNEL", "Missing", "COM2"), "COM2");
    EXPECT_TRUE(ini.SectionExists("other"));
    EXPECT_FALSE(ini.ValueExists("other", "CounterCardType"));
}

TEST_F(IniFileTest, WritesKeepEveryOtherLineInPlace) {
    Write(kMachine);
    {
        TIniFile ini(file);
        ini.WriteInteger("KERNEL", "countercardtype", 5); // in place, spelt as written now
        ini.WriteString("KERNEL", "QLPort1", "COM1");     // new key: end of its section
        ini.WriteBool("other", "QLEnable1", true);
        EXPECT_TRUE(ini.WriteFloat("Axes", "PitchX", 5.0)); // new section at the end
        EXPECT_TRUE(ini.WriteFloat("Axes", "RulerResolution", 0.001));
        // A value that is not a number is turned down at once: the call returns false and no Bad
        // line shows up in the saved file.
        EXPECT_FALSE(ini.WriteFloat("Axes", "Bad", std::nan("")));
        ini.DeleteKey("KERNEL", "Junk");
        std::string why;
        ASSERT_TRUE(ini.UpdateFile(&why)) << why;
    }
    // Line ends come out as a bare line feed whatever they were. QLPort1 goes in before the blank
    // line that closes its section, not after it, and the new [Axes] gets a blank line ahead of
    // it. The untouched Port line keeps its blanks and quotes.
    EXPECT_EQ(Read(), "; written by the set-up wizard\n"
                      "[Kernel]\n"
                      "countercardtype=5\n"
                      "rulerresolution=0.0005\n"
                      "RulerSignX=0\n"
                      "OpticalComp=1\n"
                      "Port=  \"COM3\"  \n"
                      "Empty=\n"
                      "Comma=1,5\n"
                      "NaN=nan\n"
                      "Big=4294967296\n"
                      "Negative=-7\n"
                      "a line without a key\n"
                      "QLPort1=COM1\n"
                      "\n"
                      "[Other]\n"
                      "PedalType=5\n"
                      "QLEnable1=1\n"
                      "\n"
                      "[Axes]\n"
                      "PitchX=5\n"
                      "RulerResolution=0.001\n");
    const TIniFile again(file);
    EXPECT_DOUBLE_EQ(again.ReadFloat("AXES", "rulerresolution", 0), 0.001);
}

// Doubled carriage returns leave one at the line's end: the value reads the same before and after
// the file is written back, which drops it.
TEST_F(IniFileTest, AValueEndingInACarriageReturnReadsTheSameAfterASave) {
    Write("[Kernel]\r\r\nPort=3\r\r\nName=a\r\r\n");
    {
        TIniFile ini(file);
        EXPECT_EQ(ini.ReadInteger("Kernel", "Port", 0), 3);
        EXPECT_EQ(ini.ReadString("Kernel", "Name", ""), "a");
        // This write to another section makes the object modified, so that UpdateFile writes the
        // whole file anew, the Kernel lines included.
        ini.WriteInteger("Other", "Key", 1);
        ASSERT_TRUE(ini.UpdateFile());
    }
    const TIniFile back(file);
    EXPECT_EQ(back.ReadInteger("Kernel", "Port", 0), 3);
    EXPECT_EQ(back.ReadString("Kernel", "Name", ""), "a");
}

TEST_F(IniFileTest, AMissingFileReadsDefaultsAndPendingWritesAreSavedOnClose) {
    {
        TIniFile ini(file);
        EXPECT_EQ(ini.ReadInteger("KERNEL", "CounterCardType", 3), 3);
        ini.WriteInteger("KERNEL", "CounterCardType", 1);
        EXPECT_TRUE(ini.Modified());
    }
    // Nothing called UpdateFile: the destructor at the end of the block wrote the pending key, so
    // the file can be checked only from here on.
    EXPECT_EQ(Read(), "[KERNEL]\nCounterCardType=1\n");
}

TEST_F(IniFileTest, AFailedSaveKeepsTheChangesPendingAndSaysWhy) {
    TIniFile ini(folder / "no-such-folder" / "TAVRO.INI");
    ini.WriteInteger("MainForm", "Machinetype", 2);
    std::string why;
    EXPECT_FALSE(ini.UpdateFile(&why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(ini.Modified());
    fs::create_directories(folder / "no-such-folder");
    // The value is not set again: the failed save left it pending, so the same object can be saved
    // once the folder exists. Only the save that succeeds clears Modified.
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_FALSE(ini.Modified());
}

TEST_F(IniFileTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    Write("[CoeffLinear]\nCoeffLinear0=0.0123\n");
    std::string why;
    {
        // Declared before ini and so destroyed after it: the file is still locked when ini's
        // destructor runs with a write pending, which shows that closing does not write over it
        // either.
        UnreadableFile locked(file);
        if (!locked.Set()) GTEST_SKIP() << "the file cannot be made unreadable here";
        TIniFile ini(file);
        EXPECT_EQ(ini.State(), FileRead::Unreadable);
        EXPECT_EQ(ini.UnreadableReason(), "Permission denied");
        EXPECT_EQ(ini.ReadFloat("CoeffLinear", "CoeffLinear0", 0.0), 0.0);
        ini.WriteFloat("CoeffLinear", "CoeffLinear0", 0.0);
        EXPECT_FALSE(ini.UpdateFile(&why));
    } // nor when it goes
    EXPECT_EQ(why, "not written: the file could not be read (Permission denied)");
    EXPECT_EQ(Read(), "[CoeffLinear]\nCoeffLinear0=0.0123\n");
    // Missing and unreadable are kept apart because a missing file may be created by a save, while
    // an unreadable one may hold settings that a save would destroy.
    EXPECT_EQ(TIniFile(folder / "missing.ini").State(), FileRead::Missing);
}

TEST_F(IniFileTest, AValueThatCannotBeReadIsToldAndKeepsItsLineUnlessChanged) {
    Write("[CoeffLinear]\nCoeffLinear0=0,0123\nCoeffLinear1=2\n[MainForm]\nTimerInterval=0\nTop=x\n");
    {
        TIniFile ini(file);
        EXPECT_EQ(ini.ReadFloat("coefflinear", "CoeffLinear0", 0.0), 0.0);
        EXPECT_EQ(ini.ReadInteger("MainForm", "Top", 4), 4);
        EXPECT_EQ(ini.ReadFloat("MainForm", "Missing", 1.5), 1.5) << "a missing key is no refusal";
        // A range the caller checks: refused the same way.
        EXPECT_EQ(ini.ReadInteger("MainForm", "TimerInterval", 150), 0);
        ini.Refuse("MainForm", "TimerInterval", "150");
        ini.Refuse("MainForm", "Missing", "1.5");
        ASSERT_EQ(ini.Refusals().size(), 3u);
        const TIniFile::Refusal& first = ini.Refusals()[0];
        EXPECT_EQ(first.Line, 2);
        EXPECT_EQ(first.Section, "coefflinear");
        EXPECT_EQ(first.Key, "CoeffLinear0");
        EXPECT_EQ(first.Text, "CoeffLinear0=0,0123");
        EXPECT_EQ(first.Used, "0");
        EXPECT_EQ(ini.Refusals()[1].Line, 6);
        EXPECT_EQ(ini.Refusals()[2].Used, "150");
        // Writing back what was used instead keeps the operator's line; a new figure replaces it.
        ini.WriteFloat("CoeffLinear", "CoeffLinear0", 0.0);
        // Top was read as 4 in place of x, so 40 is a new figure and replaces the line.
        // TimerInterval is written as 150, just what its refusal says was used, so the file keeps
        // its 0.
        ini.WriteInteger("MainForm", "Top", 40);
        ini.WriteInteger("MainForm", "TimerInterval", 150);
        EXPECT_TRUE(ini.UpdateFile());
    }
    EXPECT_EQ(Read(),
              "[CoeffLinear]\nCoeffLinear0=0,0123\nCoeffLinear1=2\n[MainForm]\nTimerInterval=0\nTop=40\n");
}

// A number is what the system's one reader takes, in the settings as in every other file.
TEST_F(IniFileTest, NumbersFollowTheSharedReadersSyntax) {
    const std::pair<const char*, bool> cases[] = {
        {"+-5", false}, {"--5", false}, {"5e", false}, {"0x10", false}, {"++5", false},   {"1,5", false},
        {"nan", false}, {"+5", true},   {"-5", true},  {"5e-3", true},  {"0.0049", true},
    };
    for (const auto& [text, number] : cases) {
        Write(std::string("[CoeffLinear]\nCoeffLinear0=") + text + "\n");
        const TIniFile ini(file);
        std::istringstream word(text);
        // The same 7 is the default given to ReadFloat below. A refused word must leave shared
        // untouched, so both sides stay at 7 and one comparison serves good and bad texts alike.
        double shared = 7;
        EXPECT_EQ(ReadNumber(word, shared), number) << text;
        EXPECT_EQ(ini.ReadFloat("CoeffLinear", "CoeffLinear0", 7), shared) << text;
        EXPECT_EQ(ini.Refusals().size(), number ? 0u : 1u) << text;
    }
}

// The file's end cuts the last number short: 0.0049 of 0.004999969 is no value to run on.
TEST_F(IniFileTest, ANumberCutByTheFilesEndIsRefusedAsCut) {
    // The last line has no line feed, so its number may have lost digits. It gives the default 0,
    // not 0.0049, and the refusal is marked Cut; the line above ends properly and reads as 2.
    Write("[CoeffLinear]\nCoeffLinear1=2\nCoeffLinear0=0.0049");
    const TIniFile ini(file);
    EXPECT_EQ(ini.ReadFloat("CoeffLinear", "CoeffLinear1", 0), 2);
    EXPECT_EQ(ini.ReadFloat("CoeffLinear", "CoeffLinear0", 0), 0);
    ASSERT_EQ(ini.Refusals().size(), 1u);
    EXPECT_TRUE(ini.Refusals()[0].Cut);
    EXPECT_EQ(ini.Refusals()[0].Line, 3);
    EXPECT_EQ(ini.Refusals()[0].Used, "0");
}

TEST_F(IniFileTest, TellsTheSignsOfADamagedFile) {
    struct Case {
        const char* text;
        std::vector<int> foreign;
        bool cut;
        bool blank;
    };
    // Foreign lines, counted from 1, are those that are no heading, key, comment or blank:
    // "[KERNEL" without its bracket is one. A last line broken off before its equals sign is both
    // foreign and cut. The 7f literal is split because the E after it would otherwise be read as
    // another hexadecimal digit.
    const Case cases[] = {
        {"[KERNEL]\nCounterCardType=1\n", {}, false, false},
        {"; comment\n\n[KERNEL]\n# note\nA=1\n", {}, false, false},
        {"[KERNEL]\nCounterCardType=1\nRulerReso", {3}, true, false},
        {"\x7f"
         "ELF\x02\x01\nA=1\n[KERNEL\n",
         {1, 3},
         false,
         false},
        {"", {}, false, true},
        {"  \n\t\n", {}, false, true},
    };
    for (const Case& c : cases) {
        Write(c.text);
        const TIniFile ini(file);
        EXPECT_EQ(ini.State(), FileRead::Read);
        EXPECT_EQ(ini.ForeignLines(), c.foreign) << c.text;
        EXPECT_EQ(ini.EndsInsideALine(), c.cut) << c.text;
        EXPECT_EQ(ini.Blank(), c.blank) << c.text;
    }
}

// The index finds what a scan of every line would: the first section of a name, the first of a key
// in it, after writes that move the lines under it.
TEST_F(IniFileTest, TheIndexFollowsWritesAndKeepsTheFirstOfEachName) {
    Write("[A]\nx=1\nx=2\n\n[B]\ny=3\n[a]\nx=9\nz=4\n");
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger("a", "X", 0), 1);
    EXPECT_EQ(ini.ReadInteger("A", "z", 0), 0) << "the second [a] is not read";
    // The fifty keys go in at the end of the first [A] and push [B] and the second [a] down;
    // deleting k10 then moves k11 and all below it up by one. The reads that follow fail if the
    // index still holds the old positions.
    for (int i = 0; i < 50; ++i)
        ini.WriteInteger("A", "k" + std::to_string(i), i);
    ini.WriteInteger("C", "w", 5);
    ini.DeleteKey("A", "k10");
    EXPECT_EQ(ini.ReadInteger("B", "y", 0), 3);
    EXPECT_EQ(ini.ReadInteger("A", "k49", 0), 49);
    EXPECT_EQ(ini.ReadInteger("A", "k10", -1), -1);
    EXPECT_EQ(ini.ReadInteger("A", "k11", -1), 11);
    EXPECT_EQ(ini.ReadInteger("C", "w", 0), 5);
    ini.EraseSection("B");
    EXPECT_FALSE(ini.SectionExists("B"));
    ini.WriteInteger("C", "v", 6);
    ASSERT_TRUE(ini.UpdateFile());
    // Only the first [A] has grown. The blank line that closed it now stands before the second
    // [a], as [B] went with its heading and key, and v joined w in [C] after the lines had moved
    // once more.
    std::string expected = "[A]\nx=1\nx=2\n";
    for (int i = 0; i < 50; ++i)
        if (i != 10) expected += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    expected += "\n[a]\nx=9\nz=4\n\n[C]\nw=5\nv=6\n";
    EXPECT_EQ(Read(), expected);
}

} // namespace
} // namespace tavro
