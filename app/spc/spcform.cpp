/*
 * Keeps a list of SPC items and shows the current one as analysis figures, charts and a grid of
 * its values. Selecting a row of the item grid sets CurrentItem, and the views are then refilled
 * from that item. Values are judged against the item's limits while the data grid is written, and
 * the cells outside are remembered for the delegate that paints them red. Deleting changes the
 * item's records first, then recomputes its figures, then redraws. Opening or starting a project
 * first offers to save the list, and a file replaces the list after it was read completely.
 */
#include "spcform.h"

#include "filetrouble.h"

#include "filechoice.h"
#include "files.h"
#include "formatfloat.h"
#include "kdmessage.h"
#include "services.h"
#include "spcchartview.h"
#include "spcfile.h"
#include "spchost.h"
#include "spctext.h"
#include "stringgridwidget.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr const char* kCaption = "SPC";
constexpr const char* kSpfFilter = "Spc Files(*.spf)|*.spf|All Files(*.*)|*.*";
// The smallest row count RebuildDataGrid gives the data grid, title row included; an item with
// more subgroups gets more.
constexpr int kGridRows = 2048;

// Paints the data grid's out-of-limit cells red, wherever the grid is scrolled, and its title
// row and number column in the button face colour.
class DataCellDelegate : public QStyledItemDelegate {
public:
    // The grid view is the delegate's parent, and the form deletes that view in its destructor, so
    // form_ stays valid for as long as the delegate lives.
    DataCellDelegate(const TSpcFm* form, QObject* parent) : QStyledItemDelegate(parent), form_(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool out = form_->IsOutCell(index.column(), index.row());
        const bool fixed = index.row() == 0 || index.column() == 0;
        // Red and fixed cells bypass the default painting, so a selection does not cover their
        // colour. The other cells keep the normal look, selection included.
        if (!out && !fixed) return QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->fillRect(option.rect, out ? QColor(255, 0, 0) : option.palette.color(QPalette::Button));
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data().toString());
        painter->restore();
    }

private:
    const TSpcFm* form_;
};

// The values a record or the open subgroup holds, never more than a record can.
int RecordSize(const TSpcStatistic& item) {
    // A negative size becomes 0, so loops over the values do not run; a size that is too large
    // stops at the end of the record.
    return std::clamp(item.SubgroupSize, 0, SpcMaxSize);
}
int OpenSize(const TSpcStatistic& item) {
    return std::clamp(item.OpenCount, 0, SpcMaxSize);
}

bool SpfExtension(const std::filesystem::path& file) {
    // Just these two spellings count; a name ending in ".Spf" is treated as having another
    // extension.
    const std::string extension = file.extension().string();
    return extension == ".spf" || extension == ".SPF";
}

} // namespace

TSpcFm::TSpcFm(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QString::fromUtf8("Spc統計"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setFixedSize(570, 670);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    BuildToolBar();
    layout->addWidget(ToolBar1);
    BuildPages();
    layout->addWidget(PageControl1, 3);
    SpcObjectStrGdView = new TStringGridWidget(&SpcObjectStrGd, this);
    layout->addWidget(SpcObjectStrGdView, 1);
    // The signal gives the row first and the handler takes the column first, so the two change
    // places here.
    connect(SpcObjectStrGdView, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        bool canSelect = true;
        SpcObjectStrGdSelectCell(col, row, canSelect);
    });

    SetGridTitles();
    // Checking a button in code does not emit clicked, so the chart handler does not run here.
    SpcXRSBtn->setChecked(true);
    ChartBitmapPath = tavro::MachineFolder() / "Chart.bmp";
}

// The grid views go first: they point at the grids, which are members and die before the
// children that the widget base deletes.
TSpcFm::~TSpcFm() {
    // Deleting a child widget also takes it out of its parent's list, so the base destructor does
    // not delete it again.
    delete SpcObjectStrGdView;
    delete SpcDataStrGdView;
    delete SpcAnalysisStrGdView;
    delete SpcDesbribeStrGdView;
}

void TSpcFm::BuildToolBar() {
    ToolBar1 = new QWidget(this);
    auto* bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(1);
    auto button = [this, bar](const char* text, const char* hint) {
        auto* b = new QToolButton(ToolBar1);
        b->setText(QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(hint));
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    SpcClearSBtn = button("New", "建立SPC專案");
    SpcOpenFileSBtn = button("Open", "開啟SPC專案");
    SpcSaveFileSBtn = button("Save", "儲存SPC專案");
    SpcOutToExcelSBtn = button("Excel", "輸出Excel");
    SpeedButton2 = button("Sheet", "");
    SpcOutToWordSBtn = button("Word", "輸出Word");
    SpeedButton4 = button("Row-", "刪除最後一列資料");
    SpeedButton5 = button("Value-", "刪除最後一筆資料");
    SpcXRSBtn = button("X-R", "X-R圖");
    SpcXmRSBtn = button("Xm-R", "Xm-R圖");
    SpcXRmSBtn = button("X-Rm", "X-Rm圖");
    SpcXSSBtn = button("X-S", "X-S圖");
    Btn_SPChistogram = button("Hist", "");
    Btn_DozevORSPC = button("Text", "");
    Btn_Hollis = button("Hollis", "");
    SpeedButton3 = button("Wendry", "");
    SpeedButton1 = button("Del", "");
    bar->addStretch();

    // One chart type at a time; the histogram belongs to the same group.
    auto* group = new QButtonGroup(this);
    // ChartTypeWord and ChartLines take the first checked button as the chart type, which relies
    // on at most one being checked.
    group->setExclusive(true);
    for (QToolButton* b : {SpcXRSBtn, SpcXmRSBtn, SpcXRmSBtn, SpcXSSBtn, Btn_SPChistogram}) {
        b->setCheckable(true);
        group->addButton(b);
    }
    SpeedButton2->hide();
    Btn_SPChistogram->hide();
    Btn_DozevORSPC->hide();
    SpeedButton3->hide();
    SpeedButton3->setEnabled(false);
    SpeedButton1->setEnabled(false);

    connect(SpcClearSBtn, &QToolButton::clicked, this, [this] { SpcClearSBtnClick(); });
    connect(SpcOpenFileSBtn, &QToolButton::clicked, this, [this] { SpcOpenFileSBtnClick(); });
    connect(SpcSaveFileSBtn, &QToolButton::clicked, this, [this] { SpcSaveFileSBtnClick(); });
    connect(SpcOutToExcelSBtn, &QToolButton::clicked, this, [this] { SpcOutToExcelSBtnClick(); });
    connect(SpcOutToWordSBtn, &QToolButton::clicked, this, [this] { SpcOutToWordSBtnClick(); });
    connect(Btn_DozevORSPC, &QToolButton::clicked, this, [this] { Btn_DozevORSPCClick(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(Btn_Hollis, &QToolButton::clicked, this, [this] { Btn_HollisClick(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpcXRSBtn, &QToolButton::clicked, this, [this] { SpcXRSBtnClick(); });
    connect(SpcXmRSBtn, &QToolButton::clicked, this, [this] { SpcXmRSBtnClick(); });
    connect(SpcXRmSBtn, &QToolButton::clicked, this, [this] { SpcXRmSBtnClick(); });
    connect(SpcXSSBtn, &QToolButton::clicked, this, [this] { SpcXSSBtnClick(); });
    connect(Btn_SPChistogram, &QToolButton::clicked, this, [this] { Btn_SPChistogramClick(); });
}

void TSpcFm::BuildPages() {
    PageControl1 = new QTabWidget(this);
    AnalysisTbSht = new QWidget;
    GraphTbSht = new QWidget;
    DataTbSht = new QWidget;
    PageControl1->addTab(AnalysisTbSht, QString::fromUtf8("分析數據"));
    PageControl1->addTab(GraphTbSht, QString::fromUtf8("圖形數據"));
    PageControl1->addTab(DataTbSht, QString::fromUtf8("資料表格"));

    for (int col = 0; col < SpcAnalysisStrGd.ColCount(); ++col)
        SpcAnalysisStrGd.SetColWidth(col, 129);
    for (int col = 0; col < SpcDesbribeStrGd.ColCount(); ++col)
        SpcDesbribeStrGd.SetColWidth(col, 389);
    auto* analysis = new QVBoxLayout(AnalysisTbSht);
    analysis->setContentsMargins(0, 0, 0, 0);
    SpcAnalysisStrGdView = new TStringGridWidget(&SpcAnalysisStrGd, AnalysisTbSht);
    SpcDesbribeStrGdView = new TStringGridWidget(&SpcDesbribeStrGd, AnalysisTbSht);
    analysis->addWidget(SpcAnalysisStrGdView, 5);
    analysis->addWidget(SpcDesbribeStrGdView, 2);

    auto* data = new QVBoxLayout(DataTbSht);
    data->setContentsMargins(0, 0, 0, 0);
    SpcDataStrGdView = new TStringGridWidget(&SpcDataStrGd, DataTbSht);
    // The view is the delegate's parent because setItemDelegate does not take ownership.
    SpcDataStrGdView->setItemDelegate(new DataCellDelegate(this, SpcDataStrGdView));
    data->addWidget(SpcDataStrGdView);
    connect(SpcDataStrGdView, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        bool canSelect = true;
        SpcDataStrGdSelectCell(col, row, canSelect);
    });

    BuildCharts();
}

bool TSpcFm::Busy() const {
    // Without a host the window counts as idle. New and Open ask this first and do nothing while
    // it is true.
    return Host && Host->Busy();
}

TSpcStatistic* TSpcFm::Current() {
    // CurrentItem can be 0 while the list is empty, as after ResetView, so the range is checked
    // and null means no item. The pointer goes into the Items vector and must not be kept across
    // an append, a delete or a load.
    if (CurrentItem < 0 || CurrentItem >= ItemCount()) return nullptr;
    return &Items[CurrentItem];
}

// ---- The seam ------------------------------------------------------------------------------

bool TSpcFm::AddValue(int item, double value) {
    // An index outside the list fails without a message, whereas a refused value is reported by
    // RefusesValue first. No grid or chart is redrawn by this function itself.
    if (item < 0 || item >= ItemCount()) return false;
    if (RefusesValue(Items[item], value)) return false;
    return Items[item].AddValue(value);
}

bool TSpcFm::RefusesValue(const TSpcStatistic& item, double value) {
    // The answer is turned round: true means the value was refused and the operator has been told,
    // so the caller has nothing left to report.
    if (SpcValueAccepted(value)) return false;
    tavro::MessageBox(spc::WithArguments(spc::Text(6120), {tavro::FloatToStr(value), item.ItemName}),
                      MessageTable().Caption, tavro::MsgButtons::Ok);
    return true;
}

void TSpcFm::RejudgeItems() {
    // Every item is judged again, then the item rows show the new counts. The current item's data
    // grid is rebuilt as well, because its red marks were set under the previous judgement.
    for (TSpcStatistic& item : Items)
        item.CountOutside();
    ShowAllItemRows();
    if (TSpcStatistic* item = Current()) RebuildDataGrid(*item);
}

const TSpcStatistic* TSpcFm::ItemRecord(int item) const {
    // The record stays in the list, so the pointer holds until Items changes; null for an index
    // outside the list.
    if (item < 0 || item >= ItemCount()) return nullptr;
    return &Items[item];
}

void TSpcFm::ShiftStepIndices(int position) {
    // ElementNumber counts from 1 and position from 0. With position 2, an item at element 3 moves
    // to 4, while one at element 2 stays.
    for (TSpcStatistic& item : Items)
        if (item.ElementNumber - 1 >= position) ++item.ElementNumber;
}

void TSpcFm::ShowItemRow(int i) {
    if (i < 0 || i >= ItemCount()) return;
    const TSpcStatistic& item = Items[i];
    // Row 0 holds the titles, so item 4 stands in row 5 and needs six rows. The grid grows here
    // and is not shortened when items go; ClearItemGrid blanks the rows instead.
    const int row = i + 1;
    if (row >= SpcObjectStrGd.RowCount()) SpcObjectStrGd.SetRowCount(row + 1);
    SpcObjectStrGd.SetCell(0, row, spc::Count(row));
    SpcObjectStrGd.SetCell(1, row, item.ItemName);
    SpcObjectStrGd.SetCell(2, row, spc::Shown(item.Nominal));
    SpcObjectStrGd.SetCell(3, row, spc::Count(item.TotalCount));
    SpcObjectStrGd.SetCell(4, row, spc::Count(item.OutCount));
    SpcObjectStrGd.SetCell(5, row, spc::Percent(item.OutRatio));
}

void TSpcFm::ShowAllItemRows() {
    for (int i = 0; i < ItemCount(); ++i)
        ShowItemRow(i);
}

int TSpcFm::ItemNamed(const std::string& name) const {
    // The comparison is exact, including case. Of several items with one name the first is found;
    // -1 means none.
    const auto found = std::find_if(Items.begin(), Items.end(),
                                    [&name](const TSpcStatistic& item) { return item.ItemName == name; });
    return found == Items.end() ? -1 : static_cast<int>(found - Items.begin());
}

bool TSpcFm::AppendItem() {
    // An item the SPC file cannot hold would make every later save of the file unreadable.
    if (!WorkItem.DefinitionAccepted()) {
        spc::ShowStructureError("", MessageTable().Caption);
        WorkItem.Clear();
        return false;
    }
    // The check comes before the append, so the list can reach SpfMaxItems but not pass it this
    // way.
    if (ItemCount() >= SpfMaxItems) {
        spc::ShowStructureError("", MessageTable().Caption);
        WorkItem.Clear();
        return false;
    }
    // The list gets a copy, and WorkItem is cleared on every way out, after a refusal too.
    // Appending can move the vector's storage, which makes earlier pointers into Items stale.
    Items.push_back(WorkItem);
    ShowItemRow(ItemCount() - 1);
    // Shows the current item, which need not be the one just added: appending does not change
    // CurrentItem.
    ShowDataGrid();
    WorkItem.Clear();
    return true;
}

// ---- The data grid -------------------------------------------------------------------------

bool TSpcFm::IsOutCell(int col, int row) const {
    // Asked for each cell that is painted, hence the lookup in a set instead of a search through
    // OutCells.
    return outCellSet_.count({col, row}) > 0;
}

void TSpcFm::AddOutCell(int col, int row) {
    // The list and the set must change together. A cell written twice is listed twice but is in
    // the set once, so the length of OutCells is not a count of outside values.
    OutCells.push_back({col, row});
    outCellSet_.insert({col, row});
}

// One value of the data grid, red when outside the limits.
void TSpcFm::WriteValueCell(const TSpcStatistic& item, int col, int row, double value) {
    SpcDataStrGd.SetCell(col, row, spc::ShownData(value));
    // A mark is added here but not taken off: a cell rewritten with a value inside the limits
    // stays red until the marks are cleared.
    if (item.IsOutside(value)) AddOutCell(col, row);
}

// Adds the newest values to a grid that already shows the earlier ones; RebuildDataGrid writes
// everything.
void TSpcFm::ShowDataGrid() {
    const TSpcStatistic* item = Current();
    if (!item || item->TotalCount <= 0) return;
    const int S = RecordSize(*item), c = static_cast<int>(item->Subgroups.size());
    if (S < SpcMinSize) return;
    // The open subgroup belongs in row c + 1, below the titles and c full rows, so c + 2 rows are
    // needed.
    if (c + 1 >= SpcDataStrGd.RowCount()) SpcDataStrGd.SetRowCount(c + 2);
    if (item->OpenCount > 0) {
        SpcDataStrGd.SetCell(0, c + 1, spc::Count(c + 1));
        // With size 5 and 12 values there are two full subgroups and two open values, which go to
        // columns 1 and 2 of row 3.
        for (int k = 0; k < OpenSize(*item); ++k)
            WriteValueCell(*item, k + 1, c + 1, item->Values[k]);
    } else if (c > 0) {
        // The newest value has just completed a subgroup. Its row got the other values while they
        // were open, so the last value, the mean and the range are what is left to write: for size
        // 5 and 10 values, columns 5, 7 and 8 of row 2.
        const TSpcBasicStatistic& record = item->Subgroups.back();
        WriteValueCell(*item, S, c, record.Values[S - 1]);
        SpcDataStrGd.SetCell(7, c, spc::ShownData(record.Mean));
        SpcDataStrGd.SetCell(8, c, spc::ShownData(record.Range));
    }
}

void TSpcFm::RebuildDataGrid(TSpcStatistic& item) {
    // Clears the old red marks too, so it must come before the values are written and marked
    // again.
    ClearDataGrid();
    item.OutCount = 0;
    const int S = RecordSize(item), c = static_cast<int>(item.Subgroups.size());
    // Every subgroup gets its row, however many there are.
    SpcDataStrGd.SetRowCount(std::max(kGridRows, c + 2));
    // Writing and counting share one step, so the red cells and OutCount come from the same test.
    // TotalCount must be right beforehand: 3 outside of 12 values end as a ratio of 0.25.
    auto take = [&](int col, int row, double value) {
        WriteValueCell(item, col, row, value);
        if (item.IsOutside(value)) ++item.OutCount;
        item.OutRatio = item.TotalCount > 0 ? static_cast<double>(item.OutCount) / item.TotalCount : 0.0;
    };
    for (int j = 0; j < c; ++j) {
        const TSpcBasicStatistic& record = item.Subgroups[j];
        SpcDataStrGd.SetCell(0, j + 1, spc::Count(j + 1));
        for (int i = 0; i < S; ++i)
            take(i + 1, j + 1, record.Values[i]);
        SpcDataStrGd.SetCell(7, j + 1, spc::ShownData(record.Mean));
        SpcDataStrGd.SetCell(8, j + 1, spc::ShownData(record.Range));
    }
    if (OpenSize(item) > 0) {
        SpcDataStrGd.SetCell(0, c + 1, spc::Count(c + 1));
        for (int k = 0; k < OpenSize(item); ++k)
            take(k + 1, c + 1, item.Values[k]);
    }
    // Without values the ratio is not set by the loops above and would keep its old figure.
    if (item.TotalCount <= 0) item.OutRatio = 0;
}

void TSpcFm::SpcDataStrGdSelectCell(int ACol, int ARow, bool& CanSelect) {
    CanSelect = true;
    const TSpcStatistic* item = Current();
    // The title row, the row of the open subgroup and the blank rows below have no record, so the
    // analysis stays as it is for them.
    if (!item || ARow < 1 || ARow > static_cast<int>(item->Subgroups.size())) return;
    const TSpcBasicStatistic& record = item->Subgroups[ARow - 1];
    SpcAnalysisStrGd.SetCell(1, 0, item->ItemName);
    SpcAnalysisStrGd.SetCell(3, 0, spc::Count(item->SubgroupSize));
    SpcAnalysisStrGd.SetCell(1, 1, spc::Shown(item->Nominal));
    SpcAnalysisStrGd.SetCell(3, 1, spc::Shown(item->UpperLimit));
    SpcAnalysisStrGd.SetCell(5, 1, spc::Shown(item->LowerLimit));
    SpcAnalysisStrGd.SetCell(1, 2, spc::Shown(item->UpperTolerance));
    SpcAnalysisStrGd.SetCell(3, 2, spc::Shown(item->LowerTolerance));
    // The lines are those of the X-R chart whichever chart is chosen, while ShowAnalysis takes the
    // lines of the chosen one.
    WriteRecordRows(*item, &record, record.XRLimits);
    SpcAnalysisStrGd.SetCell(3, 4, spc::Shown(record.SampleStdDev));
    SpcAnalysisStrGd.SetCell(1, 8, spc::Shown(record.Capability[0]));
    SpcAnalysisStrGd.SetCell(3, 8, spc::Shown(record.Capability[4]));
}

// ---- Analysis ------------------------------------------------------------------------------

// Rows 3 to 7 from a record and a set of lines; without a record they stay empty. Without a
// spread the capability indices say nothing, so Cp and Cpk stay empty too.
void TSpcFm::WriteRecordRows(const TSpcStatistic& item, const TSpcBasicStatistic* record,
                             const TSpcLimits& lines) {
    // Without a record the cell is emptied rather than skipped, so figures of the item shown
    // before do not stay.
    auto put = [this, record](int col, int row, double value) {
        SpcAnalysisStrGd.SetCell(col, row, record ? spc::Shown(value) : std::string());
    };
    // Lets the calls below read r without a null test each; put does not show its numbers.
    const TSpcBasicStatistic empty;
    const TSpcBasicStatistic& r = record ? *record : empty;
    put(1, 3, r.Max);
    put(3, 3, r.Min);
    put(5, 3, r.Mean);
    put(1, 4, r.SampleStdDev);
    put(1, 5, lines.CentreX);
    put(3, 5, lines.UpperX);
    put(5, 5, lines.LowerX);
    put(1, 6, lines.CentreR);
    put(3, 6, lines.UpperR);
    put(5, 6, lines.LowerR);
    // Capability[1], [2] and [3] are graded by ShowAnalysis as Ca, Cp and Cpk. The first is shown
    // even without a spread.
    put(1, 7, r.Capability[1]);
    const bool spread = record && r.MeanRange != 0;
    SpcAnalysisStrGd.SetCell(3, 7, spread ? spc::Shown(r.Capability[2]) : std::string());
    SpcAnalysisStrGd.SetCell(5, 7, spread ? spc::Shown(r.Capability[3]) : std::string());
}

void TSpcFm::ShowAnalysis(int k) {
    if (k < 0 || k >= ItemCount()) return;
    const TSpcStatistic& item = Items[k];
    // A copy of the newest record, and record points into it, so last must live until the function
    // ends. An item without a full subgroup has no record yet, even if it holds open values.
    const std::optional<TSpcBasicStatistic> last =
        item.Subgroups.empty() ? std::nullopt : std::optional(item.Subgroups.back());
    const TSpcBasicStatistic* record = last ? &*last : nullptr;
    SpcAnalysisStrGd.SetCell(1, 0, item.ItemName);
    SpcAnalysisStrGd.SetCell(3, 0, spc::Count(item.SubgroupSize));
    SpcAnalysisStrGd.SetCell(1, 1, spc::Shown(item.Nominal));
    SpcAnalysisStrGd.SetCell(3, 1, spc::Shown(item.UpperLimit));
    SpcAnalysisStrGd.SetCell(5, 1, spc::Shown(item.LowerLimit));
    SpcAnalysisStrGd.SetCell(1, 2, spc::Shown(item.UpperTolerance));
    SpcAnalysisStrGd.SetCell(3, 2, spc::Shown(item.LowerTolerance));

    WriteRecordRows(item, record, record ? ChartLines(item, *record) : TSpcLimits{});

    // The grade texts are emptied here because they would otherwise still describe the item shown
    // before.
    if (!record) {
        for (int row = 0; row < 3; ++row)
            SpcDesbribeStrGd.SetCell(1, row, "");
        return;
    }
    ShowCaGrade(record->Capability[1]);
    // A mean range of 0 means no spread, so Cp and Cpk get no grade and their texts are emptied;
    // Ca was graded above.
    if (record->MeanRange != 0) {
        ShowCpGrade(record->Capability[2]);
        ShowCpkGrade(record->Capability[3]);
    } else {
        SpcDesbribeStrGd.SetCell(1, 1, "");
        SpcDesbribeStrGd.SetCell(1, 2, "");
    }
}

std::string TSpcFm::ChartTypeWord() const {
    if (SpcXRSBtn->isChecked()) return "X-R";
    if (SpcXmRSBtn->isChecked()) return "Xm-R";
    if (SpcXRmSBtn->isChecked()) return "X-Rm";
    if (SpcXSSBtn->isChecked()) return "X-S";
    return {};
}

TSpcLimits TSpcFm::ChartLines(const TSpcStatistic& item, const TSpcBasicStatistic& record) const {
    if (SpcXRSBtn->isChecked()) return record.XRLimits;
    if (SpcXmRSBtn->isChecked()) return record.XmRLimits;
    // Takes the lines at the index of the subgroup's last value: size 5 reads PointLimits[4]. The
    // clamp keeps a size outside the allowed range from reading past the array.
    if (SpcXRmSBtn->isChecked()) return record.PointLimits[std::clamp(item.SubgroupSize, SpcMinSize, SpcMaxSize) - 1];
    if (SpcXSSBtn->isChecked()) return record.XSLimits;
    return {}; // the histogram shows no lines: zeros
}

namespace {

// The first band whose lower bound the value reaches, from A down; below them all is E.
// Nothing for a value that is not a number.
int Band(double value, const double (&bounds)[4], bool (*reaches)(double, double)) {
    // Needs its own test, since every comparison with NaN is false and the loop would end in grade
    // E.
    if (std::isnan(value)) return -1;
    // The bounds run from the strictest to the loosest, so the first one reached is the best grade
    // the value earns.
    for (int band = 0; band < 4; ++band)
        if (reaches(value, bounds[band])) return band;
    return 4;
}

} // namespace

// Writes the grade text of a band (the first text is grade A) into its row of the description
// grid; nothing for no band.
std::string TSpcFm::ShowGrade(int row, int firstText, int band) {
    // Leaves the row's text as it is and returns an empty string, so a caller that wants the row
    // blank must empty it itself.
    if (band < 0) return {};
    const std::string& text = spc::Text(firstText + band);
    SpcDesbribeStrGd.SetCell(1, row, text);
    return text;
}

std::string TSpcFm::ShowCaGrade(double ca) {
    static constexpr double bounds[4] = {0.0625, 0.125, 0.25, 0.5};
    // Smaller is better here, and a shift to either side counts alike, hence the absolute value.
    // For -0.2 the bounds 0.0625 and 0.125 are missed and 0.25 holds: band 2, text 544.
    return ShowGrade(0, 542, Band(std::fabs(ca), bounds, [](double v, double b) { return v <= b; }));
}

std::string TSpcFm::ShowCpGrade(double cp) {
    static constexpr double bounds[4] = {1.67, 1.33, 1.0, 0.67};
    // Larger is better, so the test is turned round. A Cp of 1.1 misses 1.67 and 1.33 and reaches
    // 1.0: band 2, text 549.
    return ShowGrade(1, 547, Band(cp, bounds, [](double v, double b) { return v >= b; }));
}

std::string TSpcFm::ShowCpkGrade(double cpk) {
    static constexpr double bounds[4] = {1.67, 1.33, 1.0, 0.67};
    // The texts start at 553 because 552 is the title of this row. A Cpk of 0.5, or a negative
    // one, reaches no bound: band 4, text 557.
    return ShowGrade(2, 553, Band(cpk, bounds, [](double v, double b) { return v >= b; }));
}

void TSpcFm::SetGridTitles() {
    // Column, row and text number of each title; the values go into the cells to the right of
    // them.
    static constexpr int analysisTitles[][3] = {
        {0, 0, 500}, {2, 0, 501}, {0, 1, 502}, {2, 1, 503}, {4, 1, 504}, {0, 2, 505}, {2, 2, 506},
        {0, 3, 507}, {2, 3, 508}, {4, 3, 509}, {0, 4, 510}, {0, 5, 512}, {2, 5, 513}, {4, 5, 514},
        {0, 6, 515}, {2, 6, 516}, {4, 6, 517}, {0, 7, 518}, {2, 7, 519}, {4, 7, 520}};
    for (const auto& t : analysisTitles)
        SpcAnalysisStrGd.SetCell(t[0], t[1], spc::Text(t[2]));
    static constexpr int grades[] = {523, 524, 552};
    for (int row = 0; row < 3; ++row)
        SpcDesbribeStrGd.SetCell(0, row, spc::Text(grades[row]));
    for (int col = 0; col < 6; ++col)
        SpcObjectStrGd.SetCell(col, 0, spc::Text(526 + col));
    // The text numbers are listed singly because they do not run on: column 6, the sixth value,
    // takes 565 between 537 and 538. Columns 7 and 8 are the mean and the range.
    static constexpr int dataTitles[] = {532, 533, 534, 535, 536, 537, 565, 538, 539};
    for (int col = 0; col < 9; ++col)
        SpcDataStrGd.SetCell(col, 0, spc::Text(dataTitles[col]));
    // Replaces the width BuildPages gave the text column; the title column keeps 389.
    SpcDesbribeStrGd.SetColWidth(1, 3000);
}

void TSpcFm::ClearDataGrid() {
    // Both stores of red marks are emptied with the cells, or the delegate would paint empty cells
    // red.
    OutCells.clear();
    outCellSet_.clear();
    for (int row = 1; row < SpcDataStrGd.RowCount(); ++row)
        for (int col = 0; col < SpcDataStrGd.ColCount(); ++col)
            SpcDataStrGd.SetCell(col, row, "");
    // The red marks are not part of the cell text, so the view is asked to repaint for their
    // removal to show.
    SpcDataStrGdView->viewport()->update();
}

void TSpcFm::ClearItemGrid() {
    for (int row = 1; row < SpcObjectStrGd.RowCount(); ++row)
        for (int col = 0; col < SpcObjectStrGd.ColCount(); ++col)
            SpcObjectStrGd.SetCell(col, row, "");
}

void TSpcFm::ClearAnalysisGrid() {
    SpcAnalysisStrGd.ClearCells();
}

void TSpcFm::ClearDescriptionGrid() {
    SpcDesbribeStrGd.ClearCells();
}

void TSpcFm::ResetGrids() {
    // The titles are written last, so they stand whatever the clearing took away.
    ClearDataGrid();
    ClearItemGrid();
    ClearAnalysisGrid();
    ClearDescriptionGrid();
    SetGridTitles();
}

void TSpcFm::SpcObjectStrGdSelectCell(int ACol, int ARow, bool& CanSelect) {
    CanSelect = true;
    // Row 0 holds the titles, and rows left over from a longer list have no item; selecting either
    // keeps the current item.
    if (ARow < 1 || ARow > ItemCount()) return;
    OutCells.clear();
    outCellSet_.clear();
    // Set before the calls below, which fill the views for this item.
    CurrentItem = ARow - 1;
    ShowAnalysis(CurrentItem);
    SelectDefaultChart();
    FillCharts(Items[CurrentItem]);
    RebuildDataGrid(Items[CurrentItem]);
}

// ---- Commands ------------------------------------------------------------------------------

void TSpcFm::ResetView() {
    ChartPointCount = 0;
    ChartLastSubgroup = 0;
    // Points at the first item although the list may be empty; Current then gives null. Items is
    // left alone here, so a caller that needs the old index must keep it first.
    CurrentItem = 0;
    SelectDefaultChart();
    ResetGrids();
    WorkItem.Clear();
}

// Offers to save a non-empty list: true to go on (saved, or not wanted), false to stop.
bool TSpcFm::AskToSaveFirst() {
    PageControl1->setCurrentWidget(AnalysisTbSht);
    if (Items.empty()) return true;
    switch (tavro::MessageBox(spc::Text(1500), kCaption, tavro::MsgButtons::YesNoCancel)) {
    case tavro::MsgResult::Yes:
        // The result of saving is passed on: a cancelled file choice, a declined overwrite or a
        // failed write stops the caller, and the unsaved list stays.
        return SpcSaveFileSBtnClick();
    case tavro::MsgResult::No:
        return true;
    default:
        return false;
    }
}

bool TSpcFm::NewProject() {
    // On false nothing has been cleared yet, so the list and its views are kept.
    if (!AskToSaveFirst()) return false;
    ResetView();
    Items.clear();
    return true;
}

void TSpcFm::SpcClearSBtnClick() {
    if (Busy()) return;
    NewProject();
}

void TSpcFm::SpcOpenFileSBtnClick() {
    if (Busy()) return;
    if (!AskToSaveFirst()) return;
    const auto name = tavro::ChooseFile(tavro::FileChoiceKind::Open, kSpfFilter);
    if (!name) return;
    // With an error code the file test does not throw; a path that cannot be examined is reported
    // like a missing file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(*name, error)) {
        tavro::MessageBox(*name + spc::Text(1501), kCaption);
        return;
    }
    if (!SpfExtension(*name)) return;
    LoadFile(*name);
}

// Replaces the list by a file's items, or shows why the file was refused and changes nothing.
bool TSpcFm::LoadFile(const std::string& name) {
    // The file is read into its own list, so a failure halfway leaves Items and the views as they
    // were.
    std::vector<TSpcStatistic> loaded;
    int failedLine = 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = LoadSpfFile(name, loaded, &failedLine);
    // The cursor goes back before any message appears, so the operator does not meet a message box
    // under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // A file that cannot be read is not damaged: the system says why.
        std::string content, reason;
        if (failedLine == 0 && tavro::ReadWholeFile(name, content, &reason) != tavro::FileRead::Read)
            tavro::MessageBox(name + "\n" + UnreadableProblem(reason), kCaption);
        else
            spc::ShowStructureError(failedLine > 0 ? name + ":" + std::to_string(failedLine) : name,
                                    kCaption);
        return false;
    }
    // Reset first, while the old list still stands: it sets the index and the grids back, and
    // ShowLoadedItems then fills them from the new list.
    ResetView();
    Items = std::move(loaded);
    ShowLoadedItems();
    return true;
}

// Every item's row and analysis, then the last item as the current one.
void TSpcFm::ShowLoadedItems() {
    for (int i = 0; i < ItemCount(); ++i) {
        ShowItemRow(i);
        ShowAnalysis(i);
    }
    // Also reached after the last item was deleted; ResetView has already emptied the views then.
    if (Items.empty()) return;
    CurrentItem = ItemCount() - 1;
    ShowAnalysis(CurrentItem);
    SelectDefaultChart();
    FillCharts(Items[CurrentItem]);
    RebuildDataGrid(Items[CurrentItem]);
    // RebuildDataGrid has just counted the outside values again, so the row written in the loop
    // may hold an older count.
    ShowItemRow(CurrentItem);
}

bool TSpcFm::SpcSaveFileSBtnClick() {
    PageControl1->setCurrentWidget(AnalysisTbSht);
    const auto name = tavro::ChooseFile(tavro::FileChoiceKind::Save, kSpfFilter);
    if (!name) return false;
    std::filesystem::path file = *name;
    std::error_code error;
    // A new file is always an SPC file; an existing one is replaced only when the operator says so.
    if (!std::filesystem::exists(file, error) && !SpfExtension(file)) file += ".spf";
    // Tested again after the extension was added: "report" may be new while "report.spf" exists,
    // and that file needs the question too.
    if (std::filesystem::exists(file, error) &&
        tavro::MessageBox(file.string() + spc::Text(1502), kCaption, tavro::MsgButtons::YesNo) !=
            tavro::MsgResult::Yes)
        return false;
    std::string reason;
    if (!SaveSpfFile(file, Items, &reason)) {
        spc::ShowSaveFailure(reason, kCaption);
        return false;
    }
    return true;
}

// After values or records were taken off the current item: every figure recomputed from the
// values left, then every view of it.
void TSpcFm::RefreshAfterDelete() {
    // The caller must have made sure that there is a current item, and must already have adjusted
    // its records, OpenCount and TotalCount.
    TSpcStatistic& item = Items[CurrentItem];
    item.Rebuild();
    RebuildDataGrid(item);
    SelectDefaultChart();
    FillCharts(item);
    ShowAnalysis(CurrentItem);
    // Comes after RebuildDataGrid, which sets the counts the rows show.
    ShowAllItemRows();
}

void TSpcFm::SpeedButton5Click() {
    TSpcStatistic* item = Current();
    if (!item || item->TotalCount <= 0) return;
    const int S = RecordSize(*item);
    if (item->OpenCount > 0) {
        // Lowering the count is enough: the value stays in the array but is no longer read, since
        // readers stop at OpenCount.
        --item->OpenCount;
    } else {
        if (item->Subgroups.empty()) return;
        // The value completed the last subgroup: its other values become the open ones again.
        const TSpcBasicStatistic last = item->Subgroups.back();
        // last is a copy because this call destroys the record whose values are still needed.
        item->Subgroups.pop_back();
        // With size 5 and 10 values, the second subgroup goes and its first four values become
        // open, which leaves 9 values.
        std::copy(last.Values, last.Values + S - 1, item->Values);
        item->OpenCount = S - 1;
    }
    --item->TotalCount;
    RefreshAfterDelete();
}

void TSpcFm::SpeedButton4Click() {
    TSpcStatistic* item = Current();
    if (!item || item->TotalCount <= 0) return;
    if (item->OpenCount > 0) {
        // An open row is removed before a full one: with size 5 and 12 values the first click
        // leaves 10, the next one 5.
        item->TotalCount -= item->OpenCount;
    } else {
        if (item->Subgroups.empty()) return;
        item->TotalCount -= RecordSize(*item);
        item->Subgroups.pop_back();
    }
    // Ends the open subgroup in both cases. Its values stay in the array, but with a count of 0
    // they are not read.
    item->OpenCount = 0;
    RefreshAfterDelete();
}

void TSpcFm::SpeedButton1Click() {
    if (Items.empty()) return;
    if (tavro::MessageBox("Delete this object?", kCaption, tavro::MsgButtons::YesNo) != tavro::MsgResult::Yes)
        return;
    // Kept now because ResetView sets CurrentItem to 0.
    const int removed = CurrentItem;
    ResetView();
    // The list is not empty here, so the upper end is at least 0 and the clamp gives a valid item
    // even for an index outside the list. Afterwards ShowLoadedItems makes the last item current,
    // not the neighbour of the removed one.
    Items.erase(Items.begin() + std::clamp(removed, 0, ItemCount() - 1));
    ShowLoadedItems();
}

void TSpcFm::closeEvent(QCloseEvent* event) {
    // The host is told before the base class handles the event; a window without a host just
    // closes.
    if (Host) Host->SpcWindowClosed();
    QWidget::closeEvent(event);
}
