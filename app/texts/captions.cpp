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
    const auto it = std::find_if(set.begin(), set.end(), [index](const TKdText& t) { return t.Index == index; });
    return it == set.end() ? std::string() : std::string(it->Text);
}

bool CaptionText(const TCaptionRow& row, int language, std::string& text) {
    if (language < DesignCaptions || language > 2) return false;
    if (row.MessageText >= 0) {
        // The design of a numbered caption is the text the layout was drawn with: Traditional.
        text = TextInLanguage(language == DesignCaptions ? 1 : language, row.MessageText);
        return true;
    }
    const char* literal = language == DesignCaptions ? (row.Texts[3] ? row.Texts[3] : row.Texts[1])
                                                     : row.Texts[language];
    if (!literal) return false;
    text = literal;
    return true;
}
