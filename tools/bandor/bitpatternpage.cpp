/*
 * Builds the bit interpolation page and passes its entries to the motion library. Set sends the
 * axes and drive speed, Save checks the pattern lists and sends them as one array per axis, Start
 * runs the stored patterns, and Reset and Exit disable the mode. Input is checked before the
 * library is called, and a refused entry or a failed status ends in a message box. A timer keeps
 * the library's pattern count on display, independent of the buttons.
 */
#include "bitpatternpage.h"

#include "forms.h"
#include "kestin.h"
#include "services.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <string>

namespace bandor {

namespace {

// The order matters: index / 2 is the axis and index % 2 is 0 for plus, 1 for minus, which
// ComposePatterns relies on.
const char* const kListNames[6] = {"1P", "1M", "2P", "2M", "3P", "3M"};
// The library's status for a drive speed below the master axis's start speed, and the register
// that holds that start speed in pulses per second.
constexpr KestinStatus kSpeedBelowStart = 9;
constexpr std::uint16_t kRegStartSpeed = 769;

// The library takes one bit per axis: X is 1, Y is 2, Z is 4 and U is 8. With no button chosen the
// code is 0.
std::uint8_t AxisCode(const RadioGroup* group) {
    const int i = group->ItemIndex();
    return i < 0 ? 0 : static_cast<std::uint8_t>(1u << i);
}

} // namespace

TForm8::TForm8(TForm3* parameters) : parameters_(parameters) {
    setWindowTitle("Bit Interpolation");
    setWindowFlags(Qt::Window);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    const QStringList axes{"X Axis", "Y Axis", "Z Axis", "U Axis"};
    // The defaults are a run the board takes as it is: X and Y, at a drive speed within the start
    // and maximum speeds both of the library's parameter file and of the parameter page.
    Axes = new RadioGroup(" Axes ", {"2", "3"}, 0, this);
    Master = new RadioGroup(" Master Axis ( 1st )", axes, 0, this);
    Second = new RadioGroup(" Slave Axis ( 2nd )", axes, 1, this);
    Third = new RadioGroup(" Slave Axis ( 3rd )", axes, -1, this);
    for (QWidget* w : std::initializer_list<QWidget*>{Axes, Master, Second, Third})
        top->addWidget(w);
    auto* settings = new QVBoxLayout;
    settings->addWidget(new QLabel("Drive Speed", this));
    Edit1 = new QLineEdit(QString::number(kDefaultDriveSpeed), this);
    settings->addWidget(Edit1);
    Button17 = new QPushButton("Set", this);
    Button18 = new QPushButton("Reset", this);
    settings->addWidget(Button17);
    settings->addWidget(Button18);
    top->addLayout(settings);
    layout->addLayout(top);

    auto* lists = new QGridLayout;
    // The third axis starts with empty lists, matching the default of two axes. Choosing three
    // axes without filling them makes Save refuse with list "3P", row 1, unless "1P" is empty.
    const std::vector<QStringList> defaults = {{"0", "63230", "8155", "16384"},
                                               {"11263", "0", "0", "32757"},
                                               {"65492", "15", "255", "0"},
                                               {"0", "16320", "64512", "2815"},
                                               {},
                                               {}};
    for (std::size_t k = 0; k < 6; ++k) {
        const int column = static_cast<int>(k);
        // Each list spans two grid columns, so that its Add and Delete buttons fit side by side
        // under it.
        lists->addWidget(new QLabel(kListNames[k], this), 0, column * 2, 1, 2, Qt::AlignCenter);
        ListBoxes[k] = new QListWidget(this);
        ListBoxes[k]->addItems(defaults[k]);
        ListBoxes[k]->setMinimumWidth(90);
        lists->addWidget(ListBoxes[k], 1, column * 2, 1, 2);
        AddButtons[k] = new QPushButton("Add", this);
        DeleteButtons[k] = new QPushButton("Delete", this);
        lists->addWidget(AddButtons[k], 2, column * 2);
        lists->addWidget(DeleteButtons[k], 2, column * 2 + 1);
        QListWidget* list = ListBoxes[k];
        // Edit2 is created further down, which works because the text is read at the click. The
        // entry is taken as typed; ComposePatterns checks it on Save.
        connect(AddButtons[k], &QPushButton::clicked, this, [this, list] { list->addItem(Edit2->text()); });
        connect(DeleteButtons[k], &QPushButton::clicked, this, [list] {
            const int row = list->currentRow();
            // A list can have a current row that is not selected, so both are checked before
            // deleting. takeItem gives up ownership, so the item has to be deleted here.
            if (row >= 0 && list->currentItem() && list->currentItem()->isSelected())
                delete list->takeItem(row);
        });
    }
    layout->addLayout(lists);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel("Input data", this));
    Edit2 = new QLineEdit("1000", this);
    bottom->addWidget(Edit2);
    Panel1 = new QLabel("0", this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setMinimumWidth(60);
    Panel1->setAlignment(Qt::AlignCenter);
    bottom->addWidget(Panel1);
    Button14 = new QPushButton("Save", this);
    Button13 = new QPushButton("Start", this);
    Button15 = new QPushButton("Exit", this);
    for (QPushButton* b : {Button14, Button13, Button15})
        bottom->addWidget(b);
    layout->addLayout(bottom);

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // The timer starts with the page's construction and is not stopped when Exit hides the page.
    Timer1->start();
    connect(Button17, &QPushButton::clicked, this, [this] { Button17Click(); });
    connect(Button18, &QPushButton::clicked, this, [this] { Button18Click(); });
    connect(Button14, &QPushButton::clicked, this, [this] { Button14Click(); });
    connect(Button13, &QPushButton::clicked, this, [this] { Button13Click(); });
    connect(Button15, &QPushButton::clicked, this, [this] { Button15Click(); });
}

// With two axes chosen the third code is forced to 0, even if a third axis is still marked. The
// defaults give 1, 2, 0.
std::array<std::uint8_t, 3> TForm8::SettingAxes() const {
    const std::uint8_t third = Axes->ItemIndex() == 0 ? 0 : AxisCode(Third);
    return {AxisCode(Master), AxisCode(Second), third};
}

void TForm8::Button17Click() {
    const auto speed = UnsignedOf(Edit1, "Drive Speed");
    // UnsignedOf has already told the user what is wrong, so the page just stops here.
    if (!speed) return;
    const std::array<std::uint8_t, 3> axes = SettingAxes();
    const KestinStatus status = OrvaneMotBPSetting(NUM, axes[0], axes[1], axes[2], *speed);
    // This status is taken out before Failed, which would show the general sentence, since the
    // page can name the actual start speed.
    if (status == kSpeedBelowStart) {
        ShowSpeedBelowStart(axes[0], *speed);
        return;
    }
    Failed(status);
}

void TForm8::ShowSpeedBelowStart(std::uint8_t master, std::int32_t speed) {
    // Status 9's sentence says what is wrong; the master axis's start speed says what to type.
    std::int32_t start = 0;
    // If the register cannot be read either, the general text for status 9 is shown in place of a
    // made-up speed.
    if (OrvaneMotRdReg(NUM, master, kRegStartSpeed, &start) != 0) {
        ShowError(kSpeedBelowStart);
        return;
    }
    tavro::MessageBox("Error " + std::to_string(kSpeedBelowStart) + "\nThe drive speed " +
                          std::to_string(speed) + " is below the start speed " + std::to_string(start) +
                          " of the master axis",
                      "Bandor", tavro::MsgButtons::Ok);
}

TForm8::Composed TForm8::ComposePatterns() const {
    // Everything is checked before anything is queued.
    const int rows = ListBoxes[0]->count();
    if (rows > kMaxRows) return {std::nullopt, "More than 50 rows in \"1P\""};
    // Two axes use the first four lists; the last two are then not even checked, and the third
    // array stays zero.
    const std::size_t lists = Axes->ItemIndex() == 1 ? 6 : 4;
    Patterns p;
    for (int row = 0; row < rows; ++row)
        for (std::size_t k = 0; k < lists; ++k) {
            const QString name = kListNames[k];
            const QListWidgetItem* item = ListBoxes[k]->item(row);
            // item returns null past the end of a list, so this must come before its text is read.
            if (!item)
                return {std::nullopt,
                        QString("List \"%1\" has no row %2").arg(name).arg(row + 1).toStdString()};
            bool ok = false;
            const int word = item->text().trimmed().toInt(&ok);
            if (!ok || word < 0 || word > 65535)
                return {std::nullopt, QString("List \"%1\", row %2: \"%3\" is no word from 0 to 65535")
                                          .arg(name)
                                          .arg(row + 1)
                                          .arg(item->text())
                                          .toStdString()};
            // Plus and minus words alternate within an axis's array. Row index 1 of "2M" (k = 3)
            // goes to arrays[1][3], which with the default lists is 16320.
            p.arrays[k / 2][static_cast<std::size_t>(2 * row) + k % 2] = word;
        }
    // The count is in words per array, two to a row: the default four rows give 8, and 50 rows
    // give 100, the full array.
    p.count = static_cast<std::uint16_t>(2 * rows);
    return {p, {}};
}

void TForm8::Button14Click() {
    const Composed composed = ComposePatterns();
    if (!composed.patterns) {
        tavro::MessageBox(composed.error, "Bandor", tavro::MsgButtons::Ok);
        return;
    }
    const Patterns& p = *composed.patterns;
    // The three arrays go over together with one count. For two axes the third holds zeros.
    Failed(OrvaneMotBPData(NUM, p.arrays[0].data(), p.arrays[1].data(), p.arrays[2].data(), p.count));
}

void TForm8::Button13Click() {
    // The interrupt thread is resumed before the run starts, so that the request is already made
    // when the first pattern is driven.
    if (Flag_Thread == 1) parameters_->ResumeInterruptThread();
    Failed(OrvaneMotBPStart(NUM));
}

void TForm8::Button18Click() {
    Failed(OrvaneMotBPDisable(NUM));
}

void TForm8::Button15Click() {
    // The page stays visible if the library could not disable the mode. Hiding keeps the lists and
    // settings for the next showing.
    if (!Failed(OrvaneMotBPDisable(NUM))) hide();
}

void TForm8::Timer1Timer() {
    // The count is a global of the library, so it is polled here and not sent to the page.
    Panel1->setText(QString::number(KestinGlobals.GV[GV_BP_COUNT]));
}

} // namespace bandor
