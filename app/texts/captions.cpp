/*
 * Finds the caption rows of a window by name and turns a row into the text for a language.
 * CaptionWindows and CaptionRowsOf read the same table, so the names from the first can be passed
 * to the second. CaptionText prefers the row's literal and otherwise takes a numbered text, from
 * the shared message table or, through TextInLanguage, from a fixed set.
 */
#include "captions.h"

#include "captionsets.h"
#include "kdmessage.h"

#include <algorithm>

namespace {

struct TWindowRows {
    std::string_view Window;
    std::span<const TCaptionRow> Rows;
};

const std::vector<TWindowRows>& Windows() {
    // Built on the first call, once. The rows are only referred to, so their storage must last as
    // long as the program.
    static const std::vector<TWindowRows> windows{
        {"TExportDataFormatFm", OutputFormatCaptionRows()},
        {"TMethodSetUpFm", DigitsCaptionRows()},
        {"TUISetupForm", UISetupCaptionRows()},
        {"TManualInput", ManualInputCaptionRows()},
        {"TCoorSetupFm", CoorSetupCaptionRows()},
        {"TReCoorSetupForm", ReCoorSetupCaptionRows()},
        {"TBSSmoothFm", SmoothCaptionRows()},
        {"TAngleSetupFm", AngleSetupCaptionRows()},
        {"TDistanceMethodFm", DistanceMethodCaptionRows()},
        {"TPasswordForm", PasswordCaptionRows()},
        {"TMainForm", MainWindowCaptionRows()},
        {"TAcquisitionDeviceForm", AcquisitionDeviceCaptionRows()},
        {"TPlaneCabForm", PlaneCabCaptionRows()},
        {"TMeasureSetupForm", MeasureSetupCaptionRows()},
        {"TShapeFm", ShapeCaptionRows()},
    };
    return windows;
}

} // namespace

std::span<const TCaptionRow> CaptionRowsOf(std::string_view window) {
    for (const TWindowRows& w : Windows())
        if (w.Window == window) return w.Rows;
    return {};
}

std::vector<std::string_view> CaptionWindows() {
    std::vector<std::string_view> names;
    for (const TWindowRows& w : Windows()) names.push_back(w.Window);
    return names;
}

std::string TextInLanguage(int language, int index) {
    std::span<const TKdText> set;
    switch (language) {
    case 0: set = EnglishTexts(); break;
    case 1: set = TraditionalChineseTexts(); break;
    case 2: set = SimplifiedChineseTexts(); break;
    default: return {};
    }
    // Found by its Index field, not its position, so a set may have gaps.
    const auto it = std::find_if(set.begin(), set.end(), [index](const TKdText& t) { return t.Index == index; });
    return it == set.end() ? std::string() : std::string(it->Text);
}

bool CaptionText(const TCaptionRow& row, int language, std::string& text) {
    if (language < DesignCaptions || language > 2) return false;
    // A literal of the language wins; a row may name a numbered text for the languages that have
    // no literal (the tolerance window reads some texts from the table in one language only).
    const char* literal = language == DesignCaptions ? (row.Texts[3] ? row.Texts[3] : row.Texts[1])
                                                     : row.Texts[language];
    // These two negative markers must be handled before the test for a negative number below,
    // which would drop the row. Without a literal the caption stays as it is, and text is not
    // touched.
    if (row.MessageText == ProductNameFirst || row.MessageText == ProductNameLast) {
        if (!literal) return false;
        const std::string& product = MessageTable().Caption;
        text = row.MessageText == ProductNameFirst ? product + literal : literal + product;
        return true;
    }
    if (literal) {
        text = literal;
        return true;
    }
    if (row.MessageText < 0) return false;
    // The design of a numbered caption is the text the layout was drawn with: Traditional.
    const int set = language == DesignCaptions ? 1 : language;
    text = MessageTable().Language == set ? MessageTable().Text(row.MessageText)
                                          : TextInLanguage(set, row.MessageText);
    // True even if the set lacks the number, in which case text is empty.
    return true;
}
