#include "inifile.h"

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
        EXPECT_FALSE(ini.WriteFloat("Axes", "Bad", std::nan("")));
        ini.DeleteKey("KERNEL", "Junk");
        std::string why;
        ASSERT_TRUE(ini.UpdateFile(&why)) << why;
    }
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

TEST_F(IniFileTest, AMissingFileReadsDefaultsAndPendingWritesAreSavedOnClose) {
    {
        TIniFile ini(file);
        EXPECT_EQ(ini.ReadInteger("KERNEL", "CounterCardType", 3), 3);
        ini.WriteInteger("KERNEL", "CounterCardType", 1);
        EXPECT_TRUE(ini.Modified());
    }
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
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_FALSE(ini.Modified());
}

} // namespace
} // namespace tavro
