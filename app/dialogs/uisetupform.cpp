/*
 * Links ticks in check lists to the visibility of the main window's commands. The shared state is
 * one flat array of ticks in the order of UISetupItems. The constructor builds the pages, fills
 * the array from the commands' present visibility, then lets the settings file override it. A
 * click on an item passes through ItemChanged, which updates the array and applies it, while the
 * select-all and remove-all buttons change the ticks without applying them. btnApplyClick carries
 * the array to the commands, found by object name under the root.
 */
#include "uisetupform.h"

#include "filetrouble.h"

#include "captionapply.h"
#include "captions.h"
#include "checklist.h"
#include "dialogparts.h"
#include "files.h"
#include "kdmessage.h"
#include "services.h"
#include "uisetupitems.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <fstream>

namespace {

// The commands the file no longer holds keep the window's own ticks.
constexpr int kUiSettingsTroubleText = 6345;

} // namespace

// Actions are not widgets, so each kind needs its own cast; null or any other object counts as not
// shown. For widgets isHidden is asked, because isVisible is also false while a parent window has
// not been shown yet.
bool CommandShown(const QObject* control) {
    if (const auto* action = qobject_cast<const QAction*>(control)) return action->isVisible();
    if (const auto* widget = qobject_cast<const QWidget*>(control)) return !widget->isHidden();
    return false;
}

void ShowCommand(QObject* control, bool shown) {
    if (auto* action = qobject_cast<QAction*>(control))
        action->setVisible(shown);
    else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setVisible(shown);
}

namespace {
// Searches the whole tree below root. A null root or an unknown name gives null, which callers
// must expect.
QObject* FindCommand(QWidget* root, const char* name) {
    return root ? root->findChild<QObject*>(QString::fromUtf8(name)) : nullptr;
}

// Compares the text through string_view, since equal names need not share one address.
int ItemCount(const char* list) {
    int count = 0;
    for (const TUISetupItem& item : UISetupItems())
        if (std::string_view(item.List) == list) ++count;
    return count;
}
} // namespace

TUISetupForm::TUISetupForm(QWidget* root, QWidget* parent) : QWidget(parent, Qt::Window), root_(root) {
    setObjectName("TUISetupForm");
    // try_emplace keeps the first index met: for a list filling entries 5 to 9, 5 is stored and
    // the other four are ignored. SetAll and ItemChanged add a row number to it, so a list's items
    // must stand together in the table, in row order.
    for (std::size_t i = 0; i < UISetupItems().size(); ++i)
        firstIndex_.try_emplace(UISetupItems()[i].List, static_cast<int>(i));
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    layout->addWidget(PageControl1);
    BuildPage("tsFile", nullptr, "clDDMFile");
    BuildPage("tsEdit", "clbtnEdit", "clDDMEdit");
    BuildPage("tsGeo", "clbtnGeo", "clDDMGeo");
    BuildPage("tsImage", "clbtnImage", "clDDMImage");
    BuildPage("tsCoor", "clbtnCoor", "clDDMCoor");
    BuildPage("tsCalibration", nullptr, "clDDMCalibration");
    BuildPage("tsLang", nullptr, "clDDMLang");
    btnApply = NamedButton(this, "btnApply");
    btnClose = NamedButton(this, "btnClose");
    btnSaveSettings = NamedButton(this, "btnSaveSettings");
    layout->addLayout(ButtonRow({btnApply, btnClose, btnSaveSettings}));
    connect(btnApply, &QPushButton::clicked, this, &TUISetupForm::btnApplyClick);
    connect(btnClose, &QPushButton::clicked, this, &TUISetupForm::btnCloseClick);
    connect(btnSaveSettings, &QPushButton::clicked, this, &TUISetupForm::SaveUiSettings);
    ApplyCaptions(this, "TUISetupForm", DesignCaptions);

    PageControl1->setCurrentWidget(findChild<QWidget*>("tsImage"));
    // The order matters: the mirrored visibility is the starting point that LoadUiSettings reads
    // over, and it stands alone when there is no file.
    MirrorRoot();
    LoadUiSettings();
    FitListsToItems();
}

void TUISetupForm::FitListsToItems() {
    for (QListWidget* list : findChildren<QListWidget*>()) {
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // Room for the vertical scroll bar is always reserved, so its appearance cannot cover
        // text. With a longest item of 150, a frame of 1 and a bar of 16 the minimum is 150 + 2 +
        // 16 + 4 = 172.
        list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + scrollBar + 4);
    }
    // Makes the layout take in the new minimum widths now, so that minimumSizeHint below already
    // reflects them.
    if (layout()) layout()->activate();
    // Grows but never shrinks: a 400 x 300 window with a hint of 500 x 250 becomes 500 x 300.
    resize(size().expandedTo(minimumSizeHint()));
}

// A null left name gives a page with one column. The sheet is made without a parent because addTab
// takes it over, so PageControl1 must exist before the first call.
void TUISetupForm::BuildPage(const char* page, const char* left, const char* right) {
    auto* sheet = new QWidget;
    sheet->setObjectName(page);
    auto* columns = new QHBoxLayout(sheet);
    if (left) columns->addWidget(BuildColumn(sheet, left, ItemCount(left)));
    columns->addWidget(BuildColumn(sheet, right, ItemCount(right)));
    PageControl1->addTab(sheet, QString());
}

QWidget* TUISetupForm::BuildColumn(QWidget* page, const char* list, int count) {
    auto* column = new QWidget(page);
    auto* layout = new QVBoxLayout(column);
    auto* label = new QLabel(column);
    label->setObjectName(QStringLiteral("lbl") + list);
    QListWidget* checks = MakeCheckList(column, list, count);
    QPushButton* selectAll = NamedButton(column, QStringLiteral("btnSA") + list);
    QPushButton* removeAll = NamedButton(column, QStringLiteral("btnRA") + list);
    layout->addWidget(label);
    layout->addWidget(checks);
    layout->addLayout(ButtonRow({selectAll, removeAll}));
    connect(selectAll, &QPushButton::clicked, this, [this, checks] { SetAll(checks, true); });
    connect(removeAll, &QPushButton::clicked, this, [this, checks] { SetAll(checks, false); });
    // Connected after MakeCheckList has returned, so nothing done to the items while the list is
    // made reaches ItemChanged.
    connect(checks, &QListWidget::itemChanged, this, [this, checks] { ItemChanged(checks); });
    return column;
}

QListWidget* TUISetupForm::List(const char* name) const {
    return findChild<QListWidget*>(QString::fromUtf8(name));
}

TUITicks TUISetupForm::Ticks() const {
    return ticks_;
}

void TUISetupForm::SetTicks(const TUITicks& ticks) {
    // Setting a tick makes the list emit itemChanged. Without this guard ItemChanged would compare
    // half-updated lists with the old ticks_ and apply them in the middle of the loop.
    syncing_ = true;
    for (std::size_t i = 0; i < UISetupItems().size(); ++i) {
        const TUISetupItem& item = UISetupItems()[i];
        SetTicked(List(item.List), item.Item, ticks[i]);
    }
    syncing_ = false;
    ticks_ = ticks;
}

void TUISetupForm::SetAll(QListWidget* list, bool ticked) {
    // Starts from a copy of the present ticks, so the other lists keep theirs. The commands
    // themselves follow at the next apply.
    TUITicks ticks = ticks_;
    const int first = firstIndex_.at(list->objectName().toStdString());
    for (int i = 0; i < list->count(); ++i) ticks[static_cast<std::size_t>(first + i)] = ticked;
    SetTicks(ticks);
}

// An operator's toggle applies every list at once; a caption change or our own setting does not.
void TUISetupForm::ItemChanged(QListWidget* list) {
    if (syncing_) return;
    const int first = firstIndex_.at(list->objectName().toStdString());
    bool toggled = false;
    for (int i = 0; i < list->count(); ++i) {
        // Row i of the list is entry first + i of the array: with first 12, row 3 is entry 15.
        // Only a difference from the remembered tick counts as a toggle, since itemChanged is also
        // emitted for a new text.
        bool& tick = ticks_[static_cast<std::size_t>(first + i)];
        if (tick != Ticked(list, i)) {
            tick = !tick;
            toggled = true;
        }
    }
    if (toggled) btnApplyClick();
}

// Hide-only rows start clear, which leaves their commands as the main window has them.
void TUISetupForm::MirrorRoot() {
    TUITicks ticks{};
    for (std::size_t i = 0; i < UISetupItems().size(); ++i) {
        const TUISetupItem& item = UISetupItems()[i];
        const QObject* control = FindCommand(root_, item.Control);
        // A command that is not found under the root gets a clear tick.
        ticks[i] = !item.HideOnly && control && CommandShown(control);
    }
    SetTicks(ticks);
}

void TUISetupForm::btnApplyClick() {
    for (std::size_t i = 0; i < UISetupItems().size(); ++i) {
        const TUISetupItem& item = UISetupItems()[i];
        QObject* control = FindCommand(root_, item.Control);
        if (!control) continue;
        // A hide-only item acts in one direction: ticked it hides its command, clear it does
        // nothing, so clearing the tick does not show the command again.
        if (item.HideOnly) {
            if (ticks_[i]) ShowCommand(control, false);
        } else {
            ShowCommand(control, ticks_[i]);
        }
    }
}

bool TUISetupForm::LoadUiSettings() {
    // The commands the file no longer holds are shown as without a file: the operator is told.
    TellFileTrouble(FlagFileTrouble(UISetupFile(), UISetupTickCount, kUiSettingsTroubleText));
    std::ifstream in(UISetupFile(), std::ios::binary);
    if (!in) return false;
    // Reading goes over a copy of the current ticks, so an entry the read does not touch keeps its
    // value.
    TUITicks ticks = ticks_;
    ReadUISettings(in, ticks);
    SetTicks(ticks);
    btnApplyClick();
    return true;
}

bool TUISetupForm::SaveUiSettings() {
    tavro::AtomicFile out(UISetupFile());
    std::string error;
    // Writes the remembered ticks, not the commands' visibility, so a select-all that has not been
    // applied yet is saved too.
    WriteUISettings(out.Stream(), ticks_);
    if (out.Commit(&error)) return true;
    tavro::MessageBox("The user-interface settings could not be saved (" + error +
                          "). The previous settings file is kept.",
                      MessageTable().Caption, tavro::MsgButtons::Ok);
    return false;
}
