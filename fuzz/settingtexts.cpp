// The settings read as text: the inspector's and the signer's names of "TAVRO.INI", which the
// reports carry, the maker's web site the about box opens, and the frame grabber code of
// "TAVROPAR.ini".
#include "entries.h"
#include "support.h"

#include "aboutbox.h"
#include "files.h"
#include "inifile.h"
#include "reportrows.h"
#include "spcreportfiles.h"
#include "textio.h"

#include <QUrl>

#include <charconv>

namespace tavro::fuzz {

namespace {

// No control character, and valid UTF-8: what a report's XML and a window's text can hold.
bool Printable(const std::string& text) {
    if (PrintableText(text) != text) return false;
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUtf8().toStdString() == text;
}

} // namespace

void SettingTexts(const std::uint8_t* data, std::size_t size) {
    const std::string text = Bytes(data, size);
    const std::filesystem::path settings = MachineFolder() / "TAVRO.INI";
    WriteFile(settings, text);
    const TIniFile ini(settings);
    const std::string inspector = InspectorName(), signer = spc::SignerName();
    Check(Printable(inspector) && Printable(signer), "the names the reports carry are printable UTF-8");
    // What was printable already is kept as it was typed.
    const std::string rawInspector = ini.ReadString("MainForm", "InspectorName", "");
    if (PrintableText(rawInspector) == rawInspector)
        Check(inspector == rawInspector, "a printable name is kept");

    const QUrl site = TAboutBox::WebSiteOf(ini);
    Check(site.isEmpty() || ((site.scheme() == "http" || site.scheme() == "https") && !site.host().isEmpty()),
          "the about box opens a web address or nothing");

    // The grabber code: the integer the text holds when it is one, else the default.
    const std::filesystem::path config = ScratchFolder() / "TAVROPAR.ini";
    WriteFile(config, text);
    const TIniFile machine(config);
    const int code = machine.ReadInteger("KERNEL", "ImageCardType", 0);
    const std::string raw = machine.ReadString("KERNEL", "ImageCardType", "");
    int decimal = 0;
    const auto [end, error] = std::from_chars(raw.data(), raw.data() + raw.size(), decimal);
    if (error == std::errc() && end == raw.data() + raw.size() && !raw.empty() && raw[0] != '-' &&
        raw[0] != '+')
        Check(code == decimal, "a decimal grabber code reads as written");
    if (raw.empty()) Check(code == 0, "no grabber code reads as the default");
}

} // namespace tavro::fuzz
