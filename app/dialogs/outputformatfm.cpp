/*
 * Lets the operator tick which quantities are output for each kind of element, one tab per kind.
 * The page table ties each list row to a flag number, and the constructor, LoadTicks and
 * StoreTicks all walk that table. Ticks are loaded from the flags whenever the window is shown and
 * are written back and saved on OK alone.
 */
#include "outputformatfm.h"

#include "captionapply.h"
#include "captions.h"
#include "checklist.h"
#include "dialogparts.h"
#include "element.h"
#include "outputflags.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

const std::array<TOutputFormatPage, 11>& OutputFormatPages() {
    // Each row holds the sheet name, the list name, the first flag and the number of items. The
    // pages follow the tab order, not the flag order, yet together they cover flags 0 to 78
    // without gap or overlap: page 9 has 39 to 42, page 10 has 43 to 60, and page 6 goes on at 61.
    // A changed item count therefore shifts the first flags of the ranges after it.
    static const std::array<TOutputFormatPage, 11> pages{{
        {"TabSheet1", "PointClb", 0, 3},
        {"TabSheet2", "LineClb", 3, 11},
        {"TabSheet3", "CircleClb", 14, 10},
        {"TabSheet4", "ArcClb", 24, 9},
        {"TabSheet5", "EllipseClb", 33, 6},
        {"TabSheet6", "BSplineClb", 61, 2},
        {"TabSheet7", "RegressionLineClb", 63, 14},
        {"TabSheet8", "PointGroupClb", 77, 1},
        {"TabSheet9", "TwoLineCrossPointClb", 39, 4},
        {"TabSheet10", "TwoLineDistanceClb", 43, 18},
        {"TabSheet11", "DepthClb", 78, 1},
    }};
    return pages;
}

namespace {
// Counts from 0 in the page table, and equally in the tabs, since the constructor adds them in
// table order.
constexpr int EllipsePage = 4;
} // namespace

TExportDataFormatFm::TExportDataFormatFm(QWidget* parent) : QDialog(parent) {
    setObjectName("TExportDataFormatFm");
    auto* layout = new QVBoxLayout(this);
    ExportPCtr = new QTabWidget(this);
    ExportPCtr->setObjectName("ExportPCtr");
    layout->addWidget(ExportPCtr);
    for (std::size_t p = 0; p < OutputFormatPages().size(); ++p) {
        const TOutputFormatPage& page = OutputFormatPages()[p];
        // The sheet needs no parent here, because addTab hands it to the tab widget.
        auto* sheet = new QWidget;
        sheet->setObjectName(page.Sheet);
        auto* sheetLayout = new QVBoxLayout(sheet);
        QListWidget* list = MakeCheckList(sheet, page.List, page.Items);
        Lists[p] = list;
        sheetLayout->addWidget(list);
        QPushButton* selectAll = NamedButton(sheet, QStringLiteral("btnSA") + page.List);
        QPushButton* removeAll = NamedButton(sheet, QStringLiteral("btnRA") + page.List);
        connect(selectAll, &QPushButton::clicked, this, [list] { SetAllTicked(list, true); });
        connect(removeAll, &QPushButton::clicked, this, [list] { SetAllTicked(list, false); });
        sheetLayout->addLayout(ButtonRow({selectAll, removeAll}));
        ExportPCtr->addTab(sheet, QString());
    }
    btnOK = NamedButton(this, "btnOK");
    btnCancel = NamedButton(this, "btnCancel");
    layout->addLayout(ButtonRow({btnOK, btnCancel}));
    connect(btnOK, &QPushButton::clicked, this, &TExportDataFormatFm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TExportDataFormatFm::btnCancelClick);
    // Tabs are added without a title, so the captions are applied once all sheets and buttons
    // exist and have their names.
    ApplyCaptions(this, "TExportDataFormatFm", DesignCaptions);
    ExportPCtr->setCurrentIndex(EllipsePage);
    resize(600, 380); // room for most page tabs; the rest scroll
    LoadTicks();
}

void TExportDataFormatFm::Prepare(int language, OutputQuantityFlags* flags) {
    ApplyCaptions(this, "TExportDataFormatFm", language);
    // The pointer is kept, not a copy, so the flags must stay alive while the dialog uses them.
    // Ticks are not touched here; showEvent loads them.
    flags_ = flags;
}

int TExportDataFormatFm::ExecuteInLanguage(int language, OutputQuantityFlags* flags) {
    Prepare(language, flags);
    return exec();
}

QListWidget* TExportDataFormatFm::List(const char* name) const {
    // Searches by object name through all child levels and gives null for an unknown name.
    return findChild<QListWidget*>(QString::fromUtf8(name));
}

void TExportDataFormatFm::LoadTicks() {
    if (!flags_) return;
    for (std::size_t p = 0; p < Lists.size(); ++p)
        for (int i = 0; i < Lists[p]->count(); ++i)
            SetTicked(Lists[p], i, (*flags_)[OutputFormatPages()[p].FirstFlag + i]);
}

void TExportDataFormatFm::StoreTicks() {
    if (!flags_) return;
    for (std::size_t p = 0; p < Lists.size(); ++p)
        for (int i = 0; i < Lists[p]->count(); ++i) {
            // Row i of a page belongs to flag FirstFlag + i: the last row of TwoLineDistanceClb,
            // row 17, is flag 43 + 17 = 60.
            const int flag = OutputFormatPages()[p].FirstFlag + i;
            if (flag < OutputQuantityFlags::Count) flags_->Flags[static_cast<std::size_t>(flag)] = Ticked(Lists[p], i);
        }
}

void TExportDataFormatFm::btnOKClick() {
    // The ticks must reach the flags before these are saved. Without a flag set both steps are
    // skipped and the dialog still closes as accepted.
    StoreTicks();
    if (flags_) SaveOutputQuantityFlags(*flags_);
    accept();
}

void TExportDataFormatFm::btnCancelClick() {
    // Puts the lists back to the stored flags, so dropped changes do not linger in the hidden
    // window.
    LoadTicks();
    reject();
}

void TExportDataFormatFm::showEvent(QShowEvent* event) {
    // Loading before the base class call has the ticks ready when the window appears.
    LoadTicks();
    QDialog::showEvent(event);
}
