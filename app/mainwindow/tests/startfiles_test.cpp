// The whole program started on a machine folder whose files are damaged, unreadable or hold a
// value that cannot be read: it says which file, what is wrong and what it uses instead, runs,
// and never writes over what the operator had.
#include "wholeprogram.h"

#include "kdmessage.h"
#include "services.h"
#include "unreadablefile.h"

#include <fstream>

namespace {

using namespace wholeprogram;
namespace fs = std::filesystem;

// A configuration holding every key the first start would add, so that it adds none.
const std::string kKernel = "[KERNEL]\nMotorized=0\nCounterCardType=0\nRulerResolution=0.001\nRulerSignX=0\n"
                            "RulerSignY=0\nRulerSignZ=0\nImageCardType=0\nQLEnable1=1\nQLPort1=COM1\n"
                            "PedalType=-1\nPedalPort=COM2\nJoyStickSignX=1\nJoyStickSignY=1\n"
                            "JoyStickSignZ=1\nJoyStickSignCard=1\n";

struct Case {
    const char* name;
    const char* file;
    std::string content;
    bool unreadable;
    // What the box holds besides the file's name: a text of the table (0: none) and what follows it.
    std::vector<std::pair<int, std::string>> told;
    const char* named = nullptr; // the file the box names, when not the one written
};

std::vector<Case> Cases() {
    std::string comma = kKernel;
    comma.replace(comma.find("0.001"), 5, "0,001");
    std::string flags81;
    for (int i = 0; i < 40; ++i)
        flags81 += "1\n";
    return {
        {"SettingsUnreadable",
         "TAVRO.INI",
         "[CoeffLinear]\nCoeffLinear0=0.005\n",
         true,
         {{0, "Permission denied"}, {6341, ""}}},
        {"SettingsDecimalComma",
         "TAVRO.INI",
         "[CoeffLinear]\nCoeffLinear0=0,005\nCoeffLinear1=0\n",
         false,
         {{6339, " 2: CoeffLinear0=0,005  ->  0"}, {6342, ""}}},
        {"SettingsRandom",
         "TAVRO.INI",
         std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         false,
         {{6336, ""}, {6342, ""}}},
        {"SettingsEmpty", "TAVRO.INI", "", false, {{6335, ""}}},
        {"ConfigurationUnreadable", "TAVROPAR.ini", kKernel, true, {{0, "Permission denied"}, {6343, ""}}},
        {"ConfigurationCut",
         "TAVROPAR.ini",
         "[KERNEL]\nCounterCardType=0\nRulerSig",
         false,
         {{6336, " 3."}, {6337, ""}, {6343, ""}}},
        {"ConfigurationEmpty", "TAVROPAR.ini", "", false, {{6335, ""}, {6343, ""}}},
        {"ConfigurationDecimalComma",
         "TAVROPAR.ini",
         comma,
         false,
         {{6339, " 4: RulerResolution=0,001  ->  0.001"}, {6343, ""}}},
        {"OutputFlagsCut", "UI.sys", flags81, false, {{6340, " 41."}, {6344, ""}}},
        {"OutputFlagsRandom", "UI.sys", "1\n0\nyes\n", false, {{6340, " 3."}, {6344, ""}}},
        {"InterfaceTicksEmpty", "TAVRO.cfg", "\n", false, {{6335, ""}, {6345, ""}}},
        {"CompensationMissing", "TAVROPAR.ini", kKernel + "OpticalComp =1\n", false, {{6346, ""}}, "XY.ocf"},
    };
}

class StartFiles : public Program, public ::testing::WithParamInterface<Case> {
protected:
    void PrepareFolder(const fs::path& folder) override {
        file_ = folder / GetParam().file;
        std::ofstream(file_, std::ios::binary) << GetParam().content;
        if (GetParam().unreadable) {
            locked_ = std::make_unique<UnreadableFile>(file_);
            if (!locked_->Set()) GTEST_SKIP() << "the file cannot be made unreadable here";
        }
    }
    // The file's bytes, read with every right for a moment.
    std::string Bytes() {
        const bool unreadable = locked_ != nullptr;
        locked_.reset();
        std::ifstream in(file_, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), {}};
        if (unreadable) {
            locked_ = std::make_unique<UnreadableFile>(file_);
            EXPECT_TRUE(locked_->Set());
        }
        return bytes;
    }
    // The box that names the file.
    const tavro::MessageBoxRecorder::Call* Told() const {
        const fs::path named = GetParam().named ? file_.parent_path() / GetParam().named : file_;
        for (const auto& call : boxes.Calls())
            if (call.text.rfind(named.string(), 0) == 0) return &call;
        return nullptr;
    }

    tavro::MessageBoxRecorder boxes;
    fs::path file_;
    std::unique_ptr<UnreadableFile> locked_;
};

TEST_P(StartFiles, SaysWhatIsWrongRunsAndKeepsTheFile) {
    const Case& c = GetParam();
    const tavro::MessageBoxRecorder::Call* told = Told();
    ASSERT_NE(told, nullptr) << "no box names " << file_;
    for (const auto& [index, rest] : c.told) {
        const std::string part = (index ? MessageTable().Text(index) : "") + rest;
        EXPECT_NE(told->text.find(part), std::string::npos) << told->text << "\n  lacks: " << part;
    }
    // The program runs, live, and has not touched the file.
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_TRUE(MainForm->P_Camera->isChecked());
    EXPECT_EQ(Bytes(), c.content) << "the start changed the file";

    // The exit keeps what it cannot read; a settings file it may not write is asked about.
    const std::size_t before = boxes.Calls().size();
    MainForm->Exit->trigger();
    ASSERT_TRUE(MainForm->Closed());
    bool askedAboutSettings = false;
    for (std::size_t i = before; i < boxes.Calls().size(); ++i)
        askedAboutSettings =
            askedAboutSettings || boxes.Calls()[i].text.find(MessageTable().Text(6332)) != std::string::npos;
    const bool settings = std::string(c.file) == "TAVRO.INI";
    EXPECT_EQ(askedAboutSettings, settings && c.unreadable);
    if (settings && c.unreadable) {
        EXPECT_EQ(Bytes(), c.content);
    }
    if (std::string(c.name) == "SettingsDecimalComma") {
        EXPECT_NE(Bytes().find("\nCoeffLinear0=0,005\n"), std::string::npos) << "the operator's line stays";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, StartFiles, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// An empty lock, as a power cut right after its creation leaves it, holds no start.
class StartOnAnEmptyLock : public Program {
protected:
    void PrepareFolder(const fs::path& folder) override { std::ofstream(folder / "TAVRO.lock"); }
};

TEST_F(StartOnAnEmptyLock, TheWindowComesUp) {
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_TRUE(MainForm->P_Camera->isChecked());
}

// The closing replaces a settings file the start found damaged only after the operator's Yes,
// keeping the damaged one under a name of its own ("TAVRO.INI.damaged", here ".damaged.2"); No
// leaves it as it was.
class ClosingOnDamagedSettings : public Program, public ::testing::WithParamInterface<bool> {
protected:
    void PrepareFolder(const fs::path& folder) override {
        std::ofstream(folder / "TAVRO.INI", std::ios::binary) << kDamaged;
        // What an earlier closing kept stays as it is.
        std::ofstream(folder / "TAVRO.INI.damaged", std::ios::binary) << "earlier\n";
    }
    static std::string Bytes(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static constexpr const char* kDamaged = "\x7f"
                                            "ELF\x02\x01 garbage\n[MainForm]\nTop=4";
    tavro::MessageBoxRecorder boxes;
};

TEST_P(ClosingOnDamagedSettings, AsksBeforeReplacingAndKeepsTheDamagedFile) {
    const bool replace = GetParam();
    const fs::path file = Folder() / "TAVRO.INI";
    const fs::path kept = Folder() / "TAVRO.INI.damaged.2";
    const std::size_t before = boxes.Calls().size();
    boxes.Answer(tavro::MsgResult::Yes); // the exit
    boxes.Answer(replace ? tavro::MsgResult::Yes : tavro::MsgResult::No);
    MainForm->Exit->trigger();
    ASSERT_TRUE(MainForm->Closed());
    const std::string question = FillText(MessageTable().Text(6353), {file.string(), kept.string()});
    bool asked = false;
    for (std::size_t i = before; i < boxes.Calls().size(); ++i)
        asked = asked || boxes.Calls()[i].text == question;
    EXPECT_TRUE(asked);
    EXPECT_EQ(Bytes(Folder() / "TAVRO.INI.damaged"), "earlier\n");
    if (replace) {
        EXPECT_EQ(Bytes(kept), kDamaged);
        EXPECT_NE(Bytes(file), kDamaged);
        EXPECT_NE(Bytes(file).find("\nWidth="), std::string::npos) << Bytes(file);
    } else {
        EXPECT_EQ(Bytes(file), kDamaged) << "written over without a Yes";
        EXPECT_FALSE(fs::exists(kept));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ClosingOnDamagedSettings, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Yes" : "No");
                         });

// A settings file that is a link to a file not there: told at the start, made at closing, and the
// link stays.
class StartOnALinkToMissingSettings : public Program {
protected:
    void PrepareFolder(const fs::path& folder) override {
        fs::create_symlink(folder / "shared.ini", folder / "TAVRO.INI");
    }
    tavro::MessageBoxRecorder boxes;
};

TEST_F(StartOnALinkToMissingSettings, TellsTheLinkAndMakesItsFileAtClosing) {
    const std::string told = FillText(
        MessageTable().Text(6354), {(Folder() / "TAVRO.INI").string(), (Folder() / "shared.ini").string()});
    bool said = false;
    for (const auto& call : boxes.Calls())
        said = said || call.text.find(told) != std::string::npos;
    EXPECT_TRUE(said);
    MainForm->Exit->trigger();
    ASSERT_TRUE(MainForm->Closed());
    EXPECT_TRUE(fs::is_symlink(Folder() / "TAVRO.INI"));
    EXPECT_TRUE(fs::is_regular_file(Folder() / "shared.ini"));
}

} // namespace
