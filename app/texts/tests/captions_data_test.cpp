// The caption rows as data: every language names the same controls, in the counts the windows
// have, with the texts the windows are known by.
#include "captions.h"
#include "kdmessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace {

using TTarget = std::tuple<std::string, std::string, std::string, int>;

// The tuple copies the names into strings, so the set in the first test compares their characters
// and not their addresses.
TTarget TargetOf(const TCaptionRow& row) {
    return {row.Window, row.Object, row.Property, row.Item};
}

// The language list's items keep their texts: the switch writes none of them.
bool IsLanguageItem(const TCaptionRow& row) {
    // Goes by the object name alone, so any row of that control is left out of the counts,
    // whatever its property.
    return std::strcmp(row.Object, "clDDMLang") == 0;
}

std::string Text(const TCaptionRow& row, int language) {
    std::string text;
    return CaptionText(row, language, text) ? text : "<none>";
}

// The default item -1 finds a property that is not a list. A list entry has to be asked for by its
// index.
const TCaptionRow* Find(std::string_view window, std::string_view object, std::string_view property,
                        int item = -1) {
    // The first match is returned. That is enough because the first test holds each target to a
    // single row.
    for (const TCaptionRow& row : CaptionRowsOf(window))
        if (row.Object == object && row.Property == property && row.Item == item) return &row;
    return nullptr;
}

// Two rows for one control and property would leave its text to the order of writing, so each
// window collects its targets in a set.
TEST(CaptionRows, EveryLanguageNamesTheSameTargetsOnce) {
    for (std::string_view window : CaptionWindows()) {
        std::set<TTarget> seen;
        for (const TCaptionRow& row : CaptionRowsOf(window)) {
            // insert reports false in second when the target is already there. EXPECT lets the
            // loop go on, so one run lists all the repeats.
            EXPECT_TRUE(seen.insert(TargetOf(row)).second) << row.Window << " " << row.Object << " twice";
            // Asks for the three interface languages only; the design captions are not covered
            // here.
            for (int language = 0; language <= 2; ++language) {
                std::string text;
                EXPECT_TRUE(CaptionText(row, language, text))
                    << row.Window << " " << row.Object << " " << row.Item << " has no text in " << language;
            }
        }
    }
}

// Guards against rows lost or added by accident. A deliberate change has to be followed in the
// window's count and in the total, and for the main window also in the counts by property.
TEST(CaptionRows, TheSwitchWritesTheCountsOfItsWindows) {
    // Lists only these seven windows; other sets, such as the password dialog's, are not counted
    // here.
    const std::map<std::string_view, int> counts{
        {"TMainForm", 284},        {"TUISetupForm", 194},    {"TAcquisitionDeviceForm", 10},
        {"TMeasureSetupForm", 33}, {"TDistanceMethodFm", 4}, {"TShapeFm", 40},
        {"TPlaneCabForm", 1},
    };
    int total = 0;
    for (const auto& [window, count] : counts) {
        int rows = 0;
        for (const TCaptionRow& row : CaptionRowsOf(window))
            rows += IsLanguageItem(row) ? 0 : 1;
        EXPECT_EQ(rows, count) << window;
        total += rows;
    }
    // The English and Traditional routines' 552; the Simplified one writes a hint twice. Two more
    // are the Windows menu's ways into learning and the reference-frame dialog, twelve the part
    // program's menu, its two tool buttons and the step list's menu.
    EXPECT_EQ(total, 566);
    // Splits the main window's rows by property. The three counts make 283 of its 284 rows; the
    // "Text" row of cbCalibrateFile belongs to none of them.
    int hints = 0, items = 0, menus = 0;
    for (const TCaptionRow& row : CaptionRowsOf("TMainForm")) {
        hints += std::strcmp(row.Property, "Hint") == 0;
        items += std::strcmp(row.Property, "Items") == 0;
        menus += std::strcmp(row.Property, "Caption") == 0;
    }
    EXPECT_EQ(hints, 104);
    EXPECT_EQ(items, 7);
    EXPECT_EQ(menus, 172); // 169 menu items and 3 captions
}

// A Chinese text that reads as the English one, on purpose: names and codes.
const std::set<std::string> kSameInChinese{
    "English(&E)",
    "Triditional Chinese(&T)",
    "Simplified Chinese(&S)",
    "CCD 1",
    "English\t\t",
    "Triditional Chinese\t\t",
    "Simplified Chinese\t\t",
    "X",
    "Y",
    "DX",
    "DY",
    "BSpline",
};

// Catches a row whose English text was left in a Chinese column. Equal texts pass only if they are
// on the list above or the row names a message-table slot.
TEST(CaptionRows, EveryChineseTextIsWrittenAndDiffersFromTheEnglishOneUnlessMeant) {
    for (std::string_view window : CaptionWindows()) {
        for (const TCaptionRow& row : CaptionRowsOf(window)) {
            const std::string english = Text(row, 0);
            for (int language = 1; language <= 2; ++language) {
                const std::string chinese = Text(row, language);
                EXPECT_FALSE(chinese.empty()) << row.Window << " " << row.Object << " " << row.Item;
                // A MessageText below 0 means that the row names no slot. Rows with a slot are
                // exempt, since their texts may come from the message table.
                if (chinese == english && row.MessageText < 0) {
                    EXPECT_TRUE(kSameInChinese.count(english))
                        << row.Window << " " << row.Object << " \"" << english << "\"";
                }
            }
        }
    }
}

// One expected text: the first four fields find the row, and the last two give the language and
// the exact wording.
struct QuotedText {
    const char* Window;
    const char* Object;
    const char* Property;
    // The index within a list property, or -1 when the property is a single text.
    int Item;
    // 0 to 2 as for the message table, or DesignCaptions. The rows quoted for the latter have no
    // fourth text of their own and expect the Traditional Chinese one.
    int Language;
    // Compared exactly, with its spaces: " 位置度 " and "位置度" are different texts, expected for
    // languages 1 and 2 of the same hint.
    const char* Text;
};

// Texts the windows are known by, in each language (the product name is the table's caption).
const QuotedText kQuoted[] = {
    {"TMainForm", "File", "Caption", -1, 0, "File[&F]"},
    {"TMainForm", "File", "Caption", -1, 1, "檔案"},
    {"TMainForm", "File", "Caption", -1, 2, "档案"},
    {"TMainForm", "Edit", "Caption", -1, 1, "編輯[&E]"},
    {"TMainForm", "Geometric", "Caption", -1, 2, "几何量测[&G]"},
    {"TMainForm", "Image", "Caption", -1, 1, "影像量測[&I]"},
    {"TMainForm", "Coordinate", "Caption", -1, 2, "座标转换[&T]"},
    {"TMainForm", "Calibration", "Caption", -1, 1, "校正處理[&C]"},
    {"TMainForm", "Windows", "Caption", -1, 2, "视窗显示[&W]"},
    {"TMainForm", "Language", "Caption", -1, 1, "語言[&L]"},
    {"TMainForm", "Help", "Caption", -1, 2, "说明[&H]"},
    {"TMainForm", "L_TriditionalChinese", "Caption", -1, 2, "Triditional Chinese(&T)"},
    {"TMainForm", "H_TAVRO25Help", "Caption", -1, 0, "TAVRO Help"},
    {"TMainForm", "H_TAVRO25Help", "Caption", -1, 1, "TAVRO 說明"},
    {"TMainForm", "H_AboutTAVRO25", "Caption", -1, 2, "关于 TAVRO"},
    {"TMainForm", "H_AboutHarvick", "Caption", -1, 0, "About Harvick TECHNOLOGY CO. LTD."},
    {"TMainForm", "H_AboutHarvick", "Caption", -1, 1, "關於 Harvick"},
    {"TMainForm", "G_BSpline", "Caption", -1, 1, "&BSpline曲線"},
    {"TMainForm", "G_BSpline", "Caption", -1, 2, "&BSpline曲线"},
    {"TMainForm", "T_MachineOrigin", "Caption", -1, 0, "Machinery Origin(&M)"},
    {"TMainForm", "T_MachineOrigin", "Caption", -1, 1, "機械原點"},
    {"TMainForm", "T_MachineOrigin", "Caption", -1, 2, "机械基点"},
    {"TMainForm", "T_PointLineTransform2", "Caption", -1, 0, "Line-Point Cross point 2(&2)"},
    {"TMainForm", "Btn_dd", "Hint", -1, 0, " the decimal system; decimalism"},
    {"TMainForm", "Panel_A", "Hint", -1, 0, "Angle  in Polar coordinate"},
    {"TMainForm", "cbCalibrateFile", "Text", -1, 0, "Calibrated 1"},
    {"TUISetupForm", "clDDMFile", "Items", 0, 1, "建立專案"},
    {"TUISetupForm", "clDDMFile", "Items", 0, 2, "建立专案"},
    {"TUISetupForm", "TUISetupForm", "Caption", -1, 2, "使用者接口设定"},
    {"TUISetupForm", "btnSaveSettings", "Caption", -1, 2, "存贮设定"},
    {"TUISetupForm", "clDDMEdit", "Items", 4, 0, "Rectangular Select Delete "},
    {"TMeasureSetupForm", "DelayLabel", "Caption", -1, 0, "Medium"},
    {"TMeasureSetupForm", "DelayLabel", "Caption", -1, 1, "中速"},
    {"TMeasureSetupForm", "DelayLabel", "Caption", -1, 2, "中速"},
    {"TMeasureSetupForm", "GroupBox1", "Caption", -1, DesignCaptions, "毛邊雜點控制"},
    {"TMeasureSetupForm", "GroupBox13", "Caption", -1, DesignCaptions, "即時繪圖解析度"},
    {"TMeasureSetupForm", "Button1", "Caption", -1, DesignCaptions, "確定"},
    {"TShapeFm", "TShapeFm", "Caption", -1, 0, "Tolerance"},
    {"TShapeFm", "TShapeFm", "Caption", -1, 1, "公差"},
    {"TShapeFm", "PositionTbs", "Hint", -1, 1, " 位置度 "},
    {"TShapeFm", "PositionTbs", "Hint", -1, 2, "位置度"},
    {"TShapeFm", "Label30", "Caption", -1, 1, " 同心度 "},
    {"TShapeFm", "Label9", "Caption", -1, 0, "Beyond Tolerance"},
    {"TShapeFm", "StraightnessTbs", "Hint", -1, 2, " 直线度 "},
    {"TAcquisitionDeviceForm", "rgCamera2ImageType", "Items", 1, 0, "Grayscale"},
    {"TPlaneCabForm", "TPlaneCabForm", "Caption", -1, 0, "Plane Calibration"},
};

TEST(CaptionRows, TheKnownTextsAreExact) {
    // Texts such as "TAVRO Help" contain the table's caption, so it is set here to keep the result
    // independent of what ran before.
    MessageTable().Caption = "TAVRO";
    for (const QuotedText& q : kQuoted) {
        // ASSERT_NE ends the test when the row is missing, before the pointer is used.
        const TCaptionRow* row = Find(q.Window, q.Object, q.Property, q.Item);
        ASSERT_NE(row, nullptr) << q.Object;
        EXPECT_EQ(Text(*row, q.Language), q.Text) << q.Object << " in " << q.Language;
    }
}

// One command reads alike in its menu item, its tool-button hint and its set-up list item.
TEST(CaptionRows, ACommandReadsAlikeWhereverItIsNamed) {
    // The menu item is always looked up as a caption of the main window, so only the other place
    // needs its window, property and item. Item 13 of clbtnGeo, for example, has to read like the
    // menu item G_Width.
    const struct {
        const char* MenuItem;
        const char* Other;
        const char* OtherProperty;
        int Item;
        const char* OtherWindow;
    } pairs[] = {
        {"New", "clDDMFile", "Items", 0, "TUISetupForm"},
        {"New", "Btn_NewProject", "Hint", -1, "TMainForm"},
        {"DXF", "Btn_ExportDXF", "Hint", -1, "TMainForm"},
        {"E_RegtangleSelectDelete", "Btn_DeleteSelect", "Hint", -1, "TMainForm"},
        {"G_Width", "Btn_Width", "Hint", -1, "TMainForm"},
        {"G_Width", "clbtnGeo", "Items", 13, "TUISetupForm"},
        {"P_RectangularSelectArcMeasuring", "Btn_ArcInRectangle", "Hint", -1, "TMainForm"},
        {"P_ToolOfPointAutoMeasuring", "Btn_ToolOfPointAutoMeasuring", "Hint", -1, "TMainForm"},
        {"P_ToolOfPointAutoMeasuring", "clbtnImage", "Items", 10, "TUISetupForm"},
        {"P_CCDSetup", "clDDMImage", "Items", 0, "TUISetupForm"},
        {"T_RePan", "Btn_RePan", "Caption", -1, "TMainForm"},
        {"T_RePan", "clbtnCoor", "Items", 9, "TUISetupForm"},
        {"C_SaveCalibratedFile4", "clDDMCalibration", "Items", 10, "TUISetupForm"},
    };
    for (const auto& p : pairs) {
        const TCaptionRow* menu = Find("TMainForm", p.MenuItem, "Caption");
        const TCaptionRow* other = Find(p.OtherWindow, p.Other, p.OtherProperty, p.Item);
        ASSERT_TRUE(menu && other) << p.MenuItem;
        // Starts at 1, so the English texts of a pair are not compared and may differ.
        for (int language = 1; language <= 2; ++language)
            EXPECT_EQ(Text(*menu, language), Text(*other, language)) << p.MenuItem << " / " << p.Other;
    }
}

// The texts that show the way to learning name the menu and its item as each language captions
// them (the menu without its accelerator).
TEST(CaptionRows, TheWayToLearningNamesTheMenusAsTheyAre) {
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        std::string menu = Text(*Find("TMainForm", "Windows", "Caption"), language);
        // Cuts the accelerator off: "视窗显示[&W]" becomes "视窗显示". Without a bracket, find gives npos
        // and substr keeps the whole caption.
        menu = menu.substr(0, menu.find('['));
        const std::string item = Text(*Find("TMainForm", "W_Learn", "Caption"), language);
        // A table of its own for each language, so the global one is not switched for other tests.
        TKdMessage table(static_cast<std::uint8_t>(language));
        // Both texts must contain the menu's and the item's caption word for word, so renaming
        // either one means rewording these two slots in that language.
        for (int text : {6240, 6246}) {
            const std::string& way = table.Text(text);
            EXPECT_NE(way.find(menu), std::string::npos) << text << ": " << way;
            EXPECT_NE(way.find(item), std::string::npos) << text << ": " << way;
        }
    }
}

} // namespace
