/*
 * Builds the three compensation windows in code and links their widgets to the set-up state. The
 * section dialog yields counts or a loaded table, which the menu code passes to the set-up. The
 * set-up window then works in a loop: a button or a double-click changes SetUp, and ShowState
 * redraws labels, buttons and grid from it. The pair dialog returns two texts that go back through
 * SetUp.SetPair. Both dialogs report their outcome in Accepted, and their Execute applies language
 * and card before showing them.
 */
#include "compensationforms.h"

#include "compensationcommands.h"
#include "countercard.h"
#include "formatfloat.h"
#include "image.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using Captions = std::array<const char*, 3>;

// A language outside 0 to 2 falls back to the first caption: for kOk, 2 gives "确定", while -1 and 7
// give "OK". The literals are read as UTF-8, so the source must be compiled with that encoding.
QString Pick(const Captions& captions, int language) {
    return QString::fromUtf8(captions[language >= 0 && language < 3 ? language : 0]);
}

const Captions kOk{"OK", "確定", "确定"};
const Captions kCancel{"Cancel", "取消", "取消"};

} // namespace

// ---- TOpticalCalFm ----

TOpticalCalFm::TOpticalCalFm(QWidget* parent) : QDialog(parent) {
    setObjectName("OpticalCalFm");
    auto* grid = new QGridLayout(this);
    Label7 = new QLabel(this);
    grid->addWidget(Label7, 0, 0, 1, 3);
    const char* const axes[3] = {"X", "Y", "Z"};
    // Ticked axes with the text "1" are the starting state, so pressing OK at once yields the
    // counts 1, 1, 1.
    for (int a = 0; a < 3; ++a) {
        CheckBoxes[a] = new QCheckBox(axes[a], this);
        CheckBoxes[a]->setChecked(true);
        Edits[a] = new QLineEdit("1", this);
        SectionLabels[a] = new QLabel(this);
        grid->addWidget(CheckBoxes[a], a + 1, 0);
        grid->addWidget(Edits[a], a + 1, 1);
        grid->addWidget(SectionLabels[a], a + 1, 2);
    }
    SpeedButton1 = new QPushButton("...", this);
    Btn_OK = new QPushButton(this);
    Btn_Cancel = new QPushButton(this);
    grid->addWidget(SpeedButton1, 4, 0);
    grid->addWidget(Btn_OK, 4, 1);
    grid->addWidget(Btn_Cancel, 4, 2);
    connect(Btn_OK, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { Btn_CancelClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    // Gives the dialog captions and a defined state even before Execute; Execute repeats this with
    // the real language and card.
    Setup(0, nullptr);
}

void TOpticalCalFm::Setup(int language, TCounterCard* counterCard) {
    // Cleared on each Setup, so a table loaded in an earlier run of the same dialog is not
    // reported again.
    LoadedFromFile = false;
    CounterCard = counterCard;
    setWindowTitle(Pick({"Optical Ruler Compensation", "光學尺補償", "光学尺补偿"}, language));
    Label7->setText(Pick({"Please input the No. to compensate", "請輸入光學尺欲補償區段", "请输入光学尺欲补偿区段"}, language));
    for (QLabel* label : SectionLabels)
        label->setText(Pick({"Section", "段", "段"}, language));
    Btn_OK->setText(Pick(kOk, language));
    Btn_Cancel->setText(Pick(kCancel, language));
    MissingFileText = Pick({"\n File Doesn't Exsit. \n Please Check File Name. \n", "\n 查無檔案. \n 請確定檔案名稱. \n",
                            "\n 查无档案. \n 请确定文件名称. \n"},
                           language)
                          .toStdString();
}

void TOpticalCalFm::Execute(int language, TCounterCard* counterCard) {
    Setup(language, counterCard);
    exec();
}

void TOpticalCalFm::Btn_OKClick() {
    // Counts are gathered locally and stored once all three pass. With X "4", Y unticked and Z "0"
    // the result is 4, -1, 1; with X "4" and Y "abc" the loop returns at Y and SectionCount keeps
    // its old values.
    std::array<int, 3> counts{};
    for (int a = 0; a < 3; ++a) {
        const auto count = SectionCountOf(CheckBoxes[a]->isChecked(), Edits[a]->text().toStdString());
        if (!count) return; // text 3 was shown; the operator corrects the count
        counts[a] = *count;
    }
    SectionCount = counts;
    Accepted = true;
    // Closing ends exec() with the same dialog result as Cancel does, so callers must read
    // Accepted instead.
    close();
}

void TOpticalCalFm::Btn_CancelClick() {
    Accepted = false;
    close();
}

void TOpticalCalFm::SpeedButton1Click() {
    // A cancelled choice and a failed load both leave this dialog open; the failure has already
    // been shown by the call.
    if (!OpenCompensationTables(CounterCard)) return;
    // SectionCount is not touched on this path; LoadedFromFile tells the set-up that a table file
    // was used.
    LoadedFromFile = true;
    Accepted = true;
    close();
}

// ---- TOpUnitSegSetupFm ----

TOpUnitSegSetupFm::TOpUnitSegSetupFm(const TOpticalSetUp& setUp, QWidget* parent) : QDialog(parent), setUp_(setUp) {
    // The set-up is held by reference, so it must outlive this dialog.
    setObjectName("OpUnitSegSetupFm");
    auto* grid = new QGridLayout(this);
    Label1 = new QLabel(this);
    Label4 = new QLabel(this);
    Label5 = new QLabel(this);
    Label2 = new QLabel(this);
    Label3 = new QLabel(this);
    Edit1 = new QLineEdit("0.0", this);
    Edit2 = new QLineEdit("0.0", this);
    btnRefresh = new QPushButton("R", this);
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label4, 0, 1);
    grid->addWidget(Label5, 0, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(btnRefresh, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Edit2, 2, 1);
    grid->addWidget(btnOK, 3, 1);
    grid->addWidget(btnCancel, 3, 2);
    // Both value fields send their key presses through eventFilter before handling them
    // themselves.
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
    connect(btnRefresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        Accepted = true;
        close();
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        Accepted = false;
        close();
    });
    Setup(0, nullptr);
}

// Ends in FormShow, which reads EditAxis and SectionNumber, so both must be set before Setup or
// Execute is called.
void TOpUnitSegSetupFm::Setup(int language, TCounterCard* counterCard) {
    CounterCard = counterCard;
    setWindowTitle(Pick({"Calibration Setup", "補償設定", "补偿设定"}, language));
    Label4->setText(Pick({"Section :", "補償區間 :", "补偿区间 :"}, language));
    Label2->setText(Pick({"Ruler Read Out", "光學尺讀數值", "光学尺读数值"}, language));
    Label3->setText(Pick({"Calibrated Value", "光學尺補償值", "光学尺补偿值"}, language));
    btnRefresh->setToolTip(
        Pick({"Refresh current scale ruler read out", "讀取光學尺目前讀數", "读取光学尺目前读数"}, language));
    btnOK->setText(Pick(kOk, language));
    btnCancel->setText(Pick(kCancel, language));
    FormShow();
}

bool TOpUnitSegSetupFm::Execute(int language, TCounterCard* counterCard) {
    Setup(language, counterCard);
    exec();
    // Closing the window by its frame leaves Accepted at the false set in FormShow, so it counts
    // as a cancel.
    return Accepted;
}

void TOpUnitSegSetupFm::FormShow() {
    Accepted = false;
    const char* const names[3] = {"X Axis", "Y Axis", "Z Axis"};
    // An axis outside 0 to 2 is captioned as X here; EditAxis itself is not changed.
    Label1->setText(names[EditAxis >= 0 && EditAxis < 3 ? EditAxis : 0]);
    Label5->setText(QString::number(SectionNumber));
}

void TOpUnitSegSetupFm::btnRefreshClick() {
    // The reading in the grid's own unit, so the pair lands there like the input buttons' pairs.
    const double shown = CounterCard ? setUp_.Shown(CounterCard->GetPosition(EditAxis)) : 0.0;
    // Only the read-out is filled in; the calibrated value in Edit2 stays as typed. Without a card
    // the field returns to its starting text.
    Edit1->setText(CounterCard ? QString::fromStdString(tavro::FormatFloat("0.00000", shown)) : QString("0.0"));
}

// Returning true swallows the key press, returning false lets the field handle it, and anything
// not decided here goes to the base class.
bool TOpUnitSegSetupFm::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::KeyPress) {
        auto* press = static_cast<QKeyEvent*>(event);
        const QString typed = press->text();
        // Only printable keys and backspace go through the filter; moving keys stay the edit's own.
        if (typed.size() == 1 && (typed[0].unicode() < 128)) {
            char key = static_cast<char>(typed[0].unicode());
            // The filter judges the key against the text already in the field and answers through
            // key itself: 0 means the key is dropped.
            FilterNumericKey(edit->text().toStdString(), key);
            if (key == 0) return true;
            if (key == '\b') return false;
            // The character is inserted from key rather than from the event, so a key replaced by
            // the filter arrives as replaced. The event is then consumed, otherwise the character
            // would appear twice.
            edit->insert(QString(QChar(key)));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- TOpticalSetUpFm ----

TOpticalSetUpFm::TOpticalSetUpFm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName("OpticalSetUpFm");
    auto* row = new QHBoxLayout(this);
    // Created without a parent; row->addLayout below takes it over.
    auto* inputs = new QGridLayout;
    Label1 = new QLabel(this);
    inputs->addWidget(Label1, 0, 0, 1, 4);
    const char* const axes[3] = {"X Axis", "Y Axis", "ZAxis"};
    for (int a = 0; a < 3; ++a) {
        RealEdits[a] = new QLineEdit("0.0", this);
        Labs[a] = new QLabel(this);
        UnitLabels[a] = new QLabel("mm", this);
        Sbtns[a] = new QPushButton(this);
        inputs->addWidget(new QLabel(axes[a], this), a + 1, 0);
        inputs->addWidget(RealEdits[a], a + 1, 1);
        inputs->addWidget(UnitLabels[a], a + 1, 2);
        inputs->addWidget(Sbtns[a], a + 1, 3);
        inputs->addWidget(Labs[a], a + 1, 4);
        // The axis is captured by value because the loop variable is gone by the time a button is
        // clicked.
        connect(Sbtns[a], &QPushButton::clicked, this, [this, a] { InputClick(a); });
    }
    Btn_OK = new QPushButton(this);
    Btn_Cancel = new QPushButton(this);
    SpeedButton1 = new QPushButton("<<", this);
    inputs->addWidget(Btn_OK, 4, 1);
    inputs->addWidget(Btn_Cancel, 4, 2);
    inputs->addWidget(SpeedButton1, 4, 3);
    row->addLayout(inputs);
    Panel2 = new QWidget(this);
    auto* panel = new QVBoxLayout(Panel2);
    panel->setContentsMargins(0, 0, 0, 0);
    OpticalRealStrGrid = new QTableWidget(Panel2);
    // Cells cannot be typed into, since the table mirrors SetUp.Grid and ShowState would overwrite
    // such edits. Values enter through the input buttons or the pair dialog.
    OpticalRealStrGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OpticalRealStrGrid->horizontalHeader()->hide();
    OpticalRealStrGrid->verticalHeader()->hide();
    panel->addWidget(OpticalRealStrGrid);
    row->addWidget(Panel2);
    connect(Btn_OK, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { Btn_CancelClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    // Qt reports row before column while the handler takes column first, so the two are swapped
    // here.
    connect(OpticalRealStrGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { OpticalRealStrGridSelectCell(column, row); });
    connect(OpticalRealStrGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        // Selection is repeated because a double-click on the cell that is already current raises
        // no currentCellChanged.
        OpticalRealStrGridSelectCell(column, row);
        OpticalRealStrGridDblClick();
    });
    Relabel(0);
    // GridShown is shared by all windows of this class, so a newly built one starts with the panel
    // as it was last left.
    ShowGridState();
    ShowState();
}

void TOpticalSetUpFm::Relabel(int language) {
    setWindowTitle(Pick({"Compensation Setup", "補償設定", "补偿设定"}, language));
    Label1->setText(Pick({"Please Input Value", "請填入設定值", "请填入设定值"}, language));
    for (QPushButton* button : Sbtns)
        button->setText(Pick({"Input", "輸入", "输入"}, language));
    Btn_OK->setText(Pick(kOk, language));
    Btn_Cancel->setText(Pick(kCancel, language));
}

// SectionCount is not a parameter and is used as it stands in SetUp; BeginSetUp, by contrast,
// stores the counts before making the same SetUp.Prepare call.
void TOpticalSetUpFm::Prepare(bool loaded, int language, bool compensationWasOn, TCounterCard* counterCard) {
    Relabel(language);
    SetUp.Prepare(loaded, language, compensationWasOn, counterCard);
    ShowState();
}

// Copies in one direction, from SetUp to the widgets, and must follow every change of SetUp. The
// input fields are left out, so what the operator typed survives a redraw.
void TOpticalSetUpFm::ShowState() {
    for (int a = 0; a < 3; ++a) {
        Labs[a]->setText(QString::fromStdString(SetUp.Progress[a]));
        UnitLabels[a]->setText(QString::fromStdString(SetUp.UnitCaption));
        Sbtns[a]->setEnabled(SetUp.InputEnabled[a]);
    }
    Btn_OK->setEnabled(SetUp.OkEnabled);
    const TStringGrid& grid = SetUp.Grid;
    // The table is resized before filling, because an item can only be placed in a cell that
    // exists.
    OpticalRealStrGrid->setColumnCount(grid.ColCount());
    OpticalRealStrGrid->setRowCount(grid.RowCount());
    for (int c = 0; c < grid.ColCount(); ++c)
        for (int r = 0; r < grid.RowCount(); ++r) {
            const QString text = QString::fromStdString(grid.Cell(c, r));
            // A cell that was never filled has no item yet, so one is created and then owned by
            // the table; later calls just change its text.
            if (auto* item = OpticalRealStrGrid->item(r, c))
                item->setText(text);
            else
                OpticalRealStrGrid->setItem(r, c, new QTableWidgetItem(text));
        }
}

void TOpticalSetUpFm::InputClick(int axis) {
    // Only the pressed axis is handed over, so text waiting in the other two fields has no effect
    // yet.
    SetUp.RealEdit[axis] = RealEdits[axis]->text().toStdString();
    SetUp.Input(axis);
    ShowState();
}

void TOpticalSetUpFm::Btn_OKClick() {
    if (!SetUp.Ok()) return; // a cell is not a number: the window stays for the correction
    // The window is reused, so its widgets are brought up to date before it disappears.
    ShowState();
    close();
}

void TOpticalSetUpFm::Btn_CancelClick() {
    SetUp.Cancel();
    ShowState();
    close();
}

void TOpticalSetUpFm::ShowGridState() {
    // At width 0 the panel vanishes but the table stays in place, so ShowState goes on filling it
    // while hidden.
    Panel2->setFixedWidth(GridShown ? 500 : 0);
    SpeedButton1->setText(GridShown ? "<<" : ">>");
}

void TOpticalSetUpFm::SpeedButton1Click() {
    GridShown = !GridShown;
    ShowGridState();
}

// Qt passes -1 for both when no cell is current, so the stored selection is not necessarily a real
// cell.
void TOpticalSetUpFm::OpticalRealStrGridSelectCell(int column, int row) {
    SelectedCol = column;
    SelectedRow = row;
}

void TOpticalSetUpFm::OpticalRealStrGridDblClick() {
    const int axis = TOpticalSetUp::AxisOfRow(SelectedRow);
    // A row that belongs to no axis gives a negative number, and EditAxis then keeps the axis of
    // the last double-click that had one.
    if (axis >= 0) EditAxis = axis;
    if (!SetUp.EditsSection(EditAxis, SelectedCol)) return;
    TOpUnitSegSetupFm dialog(SetUp, this);
    // Set before Execute, whose FormShow turns them into the axis and section captions.
    dialog.EditAxis = EditAxis;
    dialog.SectionNumber = SelectedCol;
    if (dialog.Execute(SetUp.Language, SetUp.CounterCard)) {
        // Both texts go to the set-up as typed, and the redraw then shows what it made of them.
        // After a cancel neither step runs and the grid is unchanged.
        SetUp.SetPair(EditAxis, SelectedCol, dialog.Edit1->text().toStdString(), dialog.Edit2->text().toStdString());
        ShowState();
    }
}
