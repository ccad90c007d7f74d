#pragma once
// The language switch: refills the message table, has Qt's own dialogs and buttons translated,
// relabels the main window and the windows that live for the whole run from their caption rows, then has the
// main window rebuild what carries language-dependent texts. The main window implements the host; the switch
// reaches the windows only through it.

#include <QString>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QWidget;

class TLanguageHost {
public:
    virtual ~TLanguageHost() = default;
    // The live window whose caption rows carry this name (TMainForm for the main window); null
    // when it does not exist.
    virtual QWidget* CaptionWindow(std::string_view window) = 0;
    // The SPC window's fixed grid titles, read from the message table.
    virtual void SetSpcGridTitles() = 0;
    // Panel_A, which names the angle read-out of the polar display.
    virtual void SetAngleCaption(const QString& caption) = 0;
    // Both element trees and the result grid, so that element names follow the language.
    virtual void RefreshSelection() = 0;
    // The column titles of the object grid.
    virtual void SetupObjectGrid() = 0;
    virtual void SetStatusText(const QString& text) = 0;
    // What the main window stores at exit and hands to the dialogs it opens.
    virtual void SetLanguageIndex(int language) = 0;
    // Every caption of the language is written: what follows from the new texts (tips taken from
    // another control's caption, columns and lists sized to their texts). The language is given
    // because the menu's switch stores its choice only afterwards.
    virtual void CaptionsApplied(int /*language*/) {}
};

// Qt's translation catalog of the language ("qtbase_zh_TW", "qtbase_zh_CN"), which the switch
// loads from Qt's translations folder for Qt's own dialogs and buttons; empty for English.
QString PlatformTranslationCatalog(int language);

// The windows the switch labels, in the order it labels them.
const std::vector<std::string_view>& SwitchedWindows();

// 0 English, 1 Traditional Chinese, 2 Simplified Chinese; another value changes no caption but
// still refreshes the trees, the object grid and the status line from the table as loaded.
// Returns the rows that found no control ("window: object.property[item]"), an error of the
// window's make-up that tests report; a missing window counts as all its rows.
std::vector<std::string> ChangeLanguage(TLanguageHost& host, int language);

// What a Language menu item does: the whole switch, also for the language in use, then the
// choice is stored.
void ChooseLanguage(TLanguageHost& host, int language);
// Hooks the three Language menu items (English, Traditional, Simplified) to ChooseLanguage.
void ConnectLanguageMenu(TLanguageHost& host, QAction* english, QAction* traditional, QAction* simplified);
