#pragma once
// The user-interface set-up window: one tick per main-window command in eleven check lists; a
// ticked command is shown, a clear one hidden. It lives for the whole run and is shown without
// being modal. The ticks are read from "TAVRO.cfg" when it is made and written by "Save Settings".

#include "uisetupfile.h"

#include <QWidget>
#include <map>
#include <string>

class QListWidget;
class QPushButton;
class QTabWidget;

class TUISetupForm : public QWidget {
public:
    // root holds the commands by object name (the main window). Without "TAVRO.cfg" the ticks
    // mirror the commands' visibility and nothing is applied.
    explicit TUISetupForm(QWidget* root, QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnSaveSettings = nullptr;

    QListWidget* List(const char* name) const;
    TUITicks Ticks() const;

    // False when there was no file; otherwise the ticks read are set and applied.
    bool LoadUiSettings();
    // Atomic; a failed save tells the operator and keeps the old file.
    bool SaveUiSettings();
    void btnApplyClick();
    void btnCloseClick() { hide(); }
    // Every list as wide as its longest item, so none scrolls sideways; the window follows. The
    // main window runs it after every language switch.
    void FitListsToItems();

private:
    void BuildPage(const char* page, const char* left, const char* right);
    QWidget* BuildColumn(QWidget* page, const char* list, int count);
    void MirrorRoot();
    void SetTicks(const TUITicks& ticks);
    void SetAll(QListWidget* list, bool ticked);
    void ItemChanged(QListWidget* list);

    QWidget* root_;
    // The ticks as last set, to tell the operator's toggles from caption changes.
    TUITicks ticks_{};
    // Where each list's items start in the file order.
    std::map<std::string, int> firstIndex_;
    bool syncing_ = false;
};

// Whether a command is shown: an action's visibility, or a widget not hidden explicitly.
bool CommandShown(const QObject* control);
void ShowCommand(QObject* control, bool shown);
