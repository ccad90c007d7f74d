#pragma once
// The process-wide table of numbered texts in the interface language, with the display number
// format, the message-box caption and the version texts.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

// One text of a language's set.
struct TKdText {
    int Index;
    const char* Text; // UTF-8
};

class TKdMessage {
public:
    static constexpr int TextCount = 9700;

    explicit TKdMessage(std::uint8_t language);

    // Switches the interface language (0 English, 1 Traditional Chinese, 2 Simplified Chinese).
    void SetLanguage(std::uint8_t language);
    void FillTexts(std::uint8_t language);
    void FillEnglish();
    void FillTraditionalChinese();
    void FillSimplifiedChinese();

    // Text at index in the language loaded last; an index outside the table reads as empty.
    const std::string& Text(int index) const;
    void SetText(int index, std::string text);

    std::string NumberFormat = "0.000";
    std::string Caption = "TAVRO";
    std::string ManualVersion;
    std::string MotorizedVersion;
    std::uint8_t Language = 0;

private:
    void Assign(std::span<const TKdText> set);
    std::vector<std::string> Texts;
};

// The text sets, as data.
std::span<const TKdText> EnglishTexts();
std::span<const TKdText> TraditionalChineseTexts();
std::span<const TKdText> SimplifiedChineseTexts();

// The global table: built with language 1 on first use and never destroyed, so it is safe to
// read from any static initialiser or destructor.
TKdMessage& MessageTable();

// The text with "%1", "%2" … replaced by the values in order.
std::string FillText(std::string text, std::initializer_list<std::string> values);
