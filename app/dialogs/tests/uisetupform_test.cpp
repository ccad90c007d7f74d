/*
 * Tests the user-interface set-up window from its item table and its tick file up to its effect on
 * a main window. A form built on a window loads TAVRO.cfg from the machine folder, or mirrors the
 * window's commands if there is none. Its ticks then reach the window through Apply or a single
 * toggle, and the file through saving. The item table fixes one order for ticks, file lines and
 * the visibility list, so index i means the same command in all three.
 */
#include "captionapply.h"
#include "kdmessage.h"
#include "machinefolder.h"
#include "services.h"
#include "uisetupform.h"
#include "uisetupitems.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace {

// A stand-in main window with the 153 named commands: buttons as widgets, menu items as actions.
// Everything is shown except what the layout hides.
class FakeMainWindow : public QWidget {
public:
    // Builds one control per table item. The window is the parent of each, so it owns them and
    // findChild can reach them by the object name set here.
    FakeMainWindow() {
        for (const TUISetupItem& item : UISetupItems()) {
            const QString name = QString::fromUtf8(item.Control);
            QObject* control = nullptr;
            if (name.startsWith("Btn_")) {
                control = new QToolButton(this);
            } else {
                auto* action = new QAction(this);
                addAction(action);
                control = action;
            }
            control->setObjectName(name);
            ShowCommand(control, !LayoutHides(name));
        }
    }
    // Static, so a test can work out the expected ticks of an untouched window without asking one.
    static bool LayoutHides(const QString& name) {
        return name == "P_ObjectLineMeasuring" || name == "P_ObjectCircleMeasuring" ||
               name == "P_ObjectEllipseMeasuring" || name == "P_ObjectCentroidMeasuring" ||
               name == "P_LockRegressionObject" || name == "Btn_Lock";
    }
    bool Shown(const char* name) const { return CommandShown(findChild<QObject*>(name)); }
    // Follows the table's order, so entry i can be compared directly with tick i.
    std::vector<bool> Visibility() const {
        std::vector<bool> shown;
        for (const TUISetupItem& item : UISetupItems()) shown.push_back(Shown(item.Control));
        return shown;
    }
};

// With the default ending a line takes two characters, so line n starts at offset 2 * (n - 1). The
// tests that damage a file rely on this.
std::string Lines(const TUITicks& ticks, const char* end = "\n") {
    std::string text;
    for (const bool tick : ticks) text += std::string(tick ? "1" : "0") + end;
    return text;
}

TUITicks Pattern() {
    TUITicks ticks{};
    for (std::size_t i = 0; i < ticks.size(); ++i) ticks[i] = i % 3 != 0;
    return ticks;
}

// Toggles a tick as the operator does.
void Toggle(TUISetupForm& form, const char* list, int item) {
    QListWidgetItem* entry = form.List(list)->item(item);
    entry->setCheckState(entry->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Line numbers count from 1 and table indexes from 0. A list ends where the next begins: clDDMGeo
// starts at 39 and clbtnImage at 63, so the former has 24 rows.
TEST(UISetupItems, ListsAndFileOrder) {
    ASSERT_EQ(UISetupItems().size(), static_cast<std::size_t>(UISetupTickCount));
    // The first line of each list in the file.
    const std::pair<const char*, int> firsts[] = {
        {"clDDMFile", 1},   {"clbtnEdit", 9},    {"clDDMEdit", 12},  {"clbtnGeo", 17},
        {"clDDMGeo", 39},   {"clbtnImage", 63},  {"clDDMImage", 87}, {"clbtnCoor", 118},
        {"clDDMCoor", 129}, {"clDDMCalibration", 140}, {"clDDMLang", 151}};
    for (const auto& [list, line] : firsts) {
        const TUISetupItem& item = UISetupItems()[static_cast<std::size_t>(line - 1)];
        EXPECT_STREQ(item.List, list);
        EXPECT_EQ(item.Item, 0);
    }
    int hideOnly = 0;
    for (const TUISetupItem& item : UISetupItems()) hideOnly += item.HideOnly;
    EXPECT_EQ(hideOnly, 7); // six menu rows and Btn_Depth
}

TEST(UISetupFile, ReadsUpToTheFirstBadValue) {
    struct Case {
        const char* name;
        std::string text;
        int read;
    };
    const std::string all = Lines(Pattern());
    // In the damaged case the first 18 characters are nine whole lines; "2" and its line end
    // replace the tenth, and the rest follows from offset 20. The word 01 stops the reading
    // although its number is 1, and lines beyond the 153rd are not counted.
    const Case cases[] = {
        {"lf", all, 153},
        {"crlf", Lines(Pattern(), "\r\n"), 153},
        {"blanks and empty lines", " 0 \n\n1\t\n", 2},
        {"tenth value 2", all.substr(0, 18) + "2\n" + all.substr(20), 9},
        {"word", "1\n01\n", 1},
        {"empty", "", 0},
        {"longer", all + "1\n0\n", 153},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUITicks ticks{};
        // All ticks start true so that the loop below can see whether those past the stopping
        // point were left alone.
        ticks.fill(true);
        std::istringstream in(c.text);
        EXPECT_EQ(ReadUISettings(in, ticks), c.read);
        for (int i = c.read; i < UISetupTickCount; ++i) EXPECT_TRUE(ticks[static_cast<std::size_t>(i)]) << i;
        // Values are compared just for the texts that begin as the pattern does and pass this
        // test; the CRLF text gets its own comparison below.
        if (c.text == all || c.read == 9) {
            for (int i = 0; i < c.read; ++i)
                EXPECT_EQ(ticks[static_cast<std::size_t>(i)], Pattern()[static_cast<std::size_t>(i)]) << i;
        }
    }
    TUITicks ticks{};
    std::istringstream crlf(Lines(Pattern(), "\r\n"));
    ReadUISettings(crlf, ticks);
    EXPECT_EQ(ticks, Pattern());
    std::istringstream blanks(" 0 \n\n1\t\n");
    ReadUISettings(blanks, ticks);
    EXPECT_FALSE(ticks[0]);
    EXPECT_TRUE(ticks[1]);
}

// The folder is declared before the window, so it exists first and goes last. A test must write
// TAVRO.cfg before it builds a form, since the form reads it while being constructed.
class UISetupTest : public ::testing::Test {
protected:
    TestMachineFolder folder;
    FakeMainWindow root;
};

TEST_F(UISetupTest, WithoutAFileTheTicksMirrorTheWindowAndNothingIsApplied) {
    // Both commands are moved off their starting state, so the ticks must come from the window as
    // it is now and not from the layout.
    ShowCommand(root.findChild<QObject*>("E_Undo"), false);
    ShowCommand(root.findChild<QObject*>("P_DepthMeasuring"), true);
    const auto before = root.Visibility();
    TUISetupForm form(&root);
    const TUITicks ticks = form.Ticks();
    // A hide-only row starts clear even when its command is shown, as P_DepthMeasuring is here. A
    // tick there would hide the command at the next Apply.
    for (std::size_t i = 0; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i], !UISetupItems()[i].HideOnly && before[i]) << UISetupItems()[i].Control;
    EXPECT_EQ(form.PageControl1->currentWidget()->objectName(), "tsImage");
    // Applying unchanged ticks alters nothing in the window, and Apply does not write the file.
    form.btnApply->click();
    EXPECT_EQ(root.Visibility(), before);
    EXPECT_FALSE(std::filesystem::exists(folder.path / "TAVRO.cfg"));
}

TEST_F(UISetupTest, SaveWritesEveryTickAndLoadGivesThemBack) {
    folder.Write("TAVRO.cfg", Lines(Pattern()));
    TUISetupForm form(&root);
    EXPECT_EQ(form.Ticks(), Pattern());
    // Loading already applies the ticks; no button has been pressed yet.
    EXPECT_FALSE(root.Shown("New"));  // line 1 clear
    EXPECT_TRUE(root.Shown("Open"));  // line 2 ticked
    form.findChild<QPushButton*>("btnSAclDDMGeo")->click();
    form.btnSaveSettings->click();
    const std::string text = folder.Read("TAVRO.cfg");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 153);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    TUITicks expected = Pattern();
    for (int line = 39; line <= 62; ++line) expected[static_cast<std::size_t>(line - 1)] = true;
    EXPECT_EQ(text, Lines(expected));

    // A fresh window and form share nothing with the first pair but the file, so equal ticks prove
    // the round trip.
    FakeMainWindow other;
    TUISetupForm again(&other);
    EXPECT_EQ(again.Ticks(), expected);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(again.List(UISetupItems()[i].List)->item(UISetupItems()[i].Item)->checkState() == Qt::Checked,
                  expected[i]);
}

TEST_F(UISetupTest, CrlfReadsAlikeAndADamagedFileAppliesWhatItRead) {
    TUITicks none{};
    folder.Write("TAVRO.cfg", Lines(none, "\r\n"));
    TUISetupForm crlf(&root);
    EXPECT_EQ(crlf.Ticks(), none);
    EXPECT_FALSE(root.Shown("Exit"));

    FakeMainWindow other;
    std::string text = Lines(none);
    // The tenth line starts at offset 2 * 9 = 18.
    text[18] = '2'; // the tenth value
    folder.Write("TAVRO.cfg", text);
    // The recorder has to exist before the form, because the message comes from the form's
    // constructor.
    tavro::MessageBoxRecorder boxes;
    TUISetupForm damaged(&other);
    ASSERT_EQ(boxes.Calls().size(), 1u) << "the damage is told";
    // The message names the first bad value, one past the nine that were read.
    EXPECT_NE(boxes.Calls()[0].text.find(MessageTable().Text(6340) + " 10."), std::string::npos);
    for (int i = 0; i < UISetupTickCount; ++i) {
        const TUISetupItem& item = UISetupItems()[static_cast<std::size_t>(i)];
        // The nine values read are all 0 and give clear ticks. From the tenth on the ticks mirror
        // the window, which still has its layout state.
        const bool mirrored = !item.HideOnly && !FakeMainWindow::LayoutHides(item.Control);
        EXPECT_EQ(damaged.Ticks()[static_cast<std::size_t>(i)], i < 9 ? false : mirrored) << item.Control;
    }
    EXPECT_FALSE(other.Shown("New"));
    EXPECT_FALSE(other.Shown("Btn_SelectView")); // line 9
    EXPECT_TRUE(other.Shown("Btn_BestFittedWindow"));
}

TEST_F(UISetupTest, RemoveAllWaitsForApplyOrAToggle) {
    TUISetupForm form(&root);
    // Clearing a whole list changes the ticks but not the window, so Exit is still shown.
    form.findChild<QPushButton*>("btnRAclDDMFile")->click();
    EXPECT_TRUE(root.Shown("Exit"));
    // One toggled row applies the whole form, so the cleared file commands disappear together with
    // Btn_Arc.
    Toggle(form, "clbtnGeo", 3); // Btn_Arc
    EXPECT_FALSE(root.Shown("Btn_Arc"));
    EXPECT_FALSE(root.Shown("Exit"));
    EXPECT_FALSE(root.Shown("New"));
    Toggle(form, "clbtnGeo", 3);
    EXPECT_TRUE(root.Shown("Btn_Arc"));
    // Relabelling a list is no toggle.
    form.List("clDDMFile")->item(7)->setText("Quit");
    // Ticking a whole list waits just as clearing does: Exit stays hidden until Apply.
    form.findChild<QPushButton*>("btnSAclDDMFile")->click();
    EXPECT_FALSE(root.Shown("Exit"));
    form.btnApply->click();
    EXPECT_TRUE(root.Shown("Exit"));
}

// For a hide-only row a tick hides the command and a clear row leaves it as it is. The first half
// ticks both image lists, the second clears them, and P_Camera serves as the ordinary row that
// follows its tick both ways.
TEST_F(UISetupTest, HideOnlyRowsNeverShow) {
    ShowCommand(root.findChild<QObject*>("P_DepthMeasuring"), true);
    ShowCommand(root.findChild<QObject*>("Btn_Depth"), false);
    TUISetupForm form(&root);
    form.findChild<QPushButton*>("btnSAclDDMImage")->click();
    form.findChild<QPushButton*>("btnSAclbtnImage")->click();
    form.btnApply->click();
    EXPECT_FALSE(root.Shown("P_ObjectLineMeasuring"));
    EXPECT_FALSE(root.Shown("P_DepthMeasuring")); // a tick hides it
    EXPECT_FALSE(root.Shown("Btn_Depth"));
    EXPECT_TRUE(root.Shown("P_Camera"));

    // The commands are shown from outside the form, so the clear rows have something they could
    // wrongly hide.
    ShowCommand(root.findChild<QObject*>("P_DepthMeasuring"), true); // the highest access level
    ShowCommand(root.findChild<QObject*>("Btn_Depth"), true);
    form.findChild<QPushButton*>("btnRAclDDMImage")->click();
    form.findChild<QPushButton*>("btnRAclbtnImage")->click();
    form.btnApply->click();
    EXPECT_TRUE(root.Shown("P_DepthMeasuring"));
    EXPECT_TRUE(root.Shown("Btn_Depth"));
    EXPECT_FALSE(root.Shown("P_Camera"));
}

TEST_F(UISetupTest, AFailedSaveTellsTheOperatorAndKeepsWhatWasThere) {
    // A folder with content stands where the file belongs, so it can be neither read as a file nor
    // simply replaced by one.
    std::filesystem::create_directories(folder.path / "TAVRO.cfg" / "keep");
    // Held by pointer so that the form outlives the first recorder; the second then counts the
    // messages of the save alone.
    std::unique_ptr<TUISetupForm> made;
    {
        tavro::MessageBoxRecorder told; // a folder where the file belongs cannot be read
        made = std::make_unique<TUISetupForm>(&root);
        EXPECT_EQ(told.Calls().size(), 1u);
    }
    TUISetupForm& form = *made;
    tavro::MessageBoxRecorder boxes;
    EXPECT_FALSE(form.SaveUiSettings());
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_NE(boxes.Calls()[0].text.find("could not be saved"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(folder.path / "TAVRO.cfg" / "keep"));
    // TAVRO.cfg must be the folder's sole entry: a failed save leaves no extra file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
}

TEST_F(UISetupTest, LanguageItemsKeepTheirTabs) {
    TUISetupForm form(&root);
    // The two trailing tabs must survive every language. The loop ends on language 2, which the
    // Simplified texts below depend on.
    for (int language : {0, 1, 2}) {
        ApplyCaptions(&form, "TUISetupForm", language);
        EXPECT_EQ(form.List("clDDMLang")->item(1)->text(), "Triditional Chinese\t\t");
    }
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("使用者接口设定"));
    EXPECT_EQ(form.List("clDDMFile")->item(0)->text(), QString::fromUtf8("建立专案"));
    EXPECT_EQ(form.List("clDDMFile")->item(1)->text(), QString::fromUtf8("开启专案"));
}

} // namespace
