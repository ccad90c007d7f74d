#include "languageswitch.h"

#include "captionapply.h"
#include "captions.h"
#include "kdmessage.h"

#include <QAction>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <memory>

namespace {

constexpr int kStatusText = 2500;

bool IsLanguage(int language) {
    return language >= 0 && language <= 2;
}

void RelabelWindow(TLanguageHost& host, std::string_view window, int language,
                   std::vector<std::string>& misses) {
    std::vector<std::string> rows;
    if (QWidget* root = host.CaptionWindow(window)) {
        ApplyCaptions(root, window, language, &rows);
    } else {
        std::string text;
        for (const TCaptionRow& row : CaptionRowsOf(window))
            if (CaptionText(row, language, text)) rows.push_back(row.Object);
    }
    for (std::string& row : rows)
        misses.push_back(std::string(window) + ": " + row);
}

// Qt's own texts (file dialogs, the message boxes' buttons) from Qt's translations of the
// language; English is Qt's own. A translation that is not installed leaves them in English.
void TranslatePlatform(int language) {
    // Owned by the application, so it goes with it; the guard then reads null.
    static QPointer<QTranslator> installed;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    if (installed) {
        QCoreApplication::removeTranslator(installed.data());
        delete installed.data();
    }
    const QString catalog = PlatformTranslationCatalog(language);
    if (catalog.isEmpty()) return;
    auto translator = std::make_unique<QTranslator>(application);
    if (!translator->load(catalog, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
    installed = translator.release();
    QCoreApplication::installTranslator(installed.data());
}

// The table first: the SPC titles and every numbered caption read it.
void Relabel(TLanguageHost& host, int language, std::vector<std::string>& misses) {
    MessageTable().SetLanguage(static_cast<std::uint8_t>(language));
    TranslatePlatform(language);
    host.SetSpcGridTitles();
    for (std::string_view window : SwitchedWindows())
        RelabelWindow(host, window, language, misses);
    // The English path restores the main window's own "A", which a Chinese switch replaced.
    host.SetAngleCaption(language == 0 ? QStringLiteral("A") : QStringLiteral("θ"));
    host.CaptionsApplied(language);
}

} // namespace

QString PlatformTranslationCatalog(int language) {
    switch (language) {
    case 1:
        return QStringLiteral("qtbase_zh_TW");
    case 2:
        return QStringLiteral("qtbase_zh_CN");
    default:
        return {};
    }
}

const std::vector<std::string_view>& SwitchedWindows() {
    static const std::vector<std::string_view> windows{
        "TMainForm",         "TUISetupForm", "TAcquisitionDeviceForm", "TMeasureSetupForm",
        "TDistanceMethodFm", "TShapeFm",     "TPlaneCabForm",
    };
    return windows;
}

std::vector<std::string> ChangeLanguage(TLanguageHost& host, int language) {
    std::vector<std::string> misses;
    if (IsLanguage(language)) Relabel(host, language, misses);
    host.RefreshSelection();
    host.SetupObjectGrid();
    host.SetStatusText(QString::fromStdString(MessageTable().Text(kStatusText)));
    return misses;
}

void ChooseLanguage(TLanguageHost& host, int language) {
    ChangeLanguage(host, language);
    host.SetLanguageIndex(language);
}

void ConnectLanguageMenu(TLanguageHost& host, QAction* english, QAction* traditional, QAction* simplified) {
    QAction* const items[] = {english, traditional, simplified};
    for (int language = 0; language < 3; ++language)
        QObject::connect(items[language], &QAction::triggered, items[language],
                         [&host, language] { ChooseLanguage(host, language); });
}
