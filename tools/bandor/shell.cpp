/*
 * The main window, the board selection and the object that builds and connects the tool's windows.
 * Forms creates the pages and registers them with TForm1, which shows them, places each one once
 * and knows their timers. The user scans for boards and picks one in TForm2; a successful open
 * unlocks the page buttons that start disabled. NUM, the number of the chosen board, is shared
 * with the other windows. Exit keeps a fixed order: timers stop, the board closes, the interrupt
 * thread ends, its event is closed, and then the main window closes the pages and quits.
 */
#include "forms.h"

#include "deviceio.h"
#include "kestin.h"
#include "windowplacement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace bandor {

namespace deviceio = tavro::deviceio;

TForm1::TForm1() {
    setWindowTitle("Harvick Motion Card");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* layout = new QHBoxLayout(this);
    auto* column = new QVBoxLayout;
    // The buttons stand in the order of these calls. Those made disabled wait for
    // EnableBoardPages.
    const auto add = [&](const char* caption, bool enabled) {
        auto* b = new QPushButton(caption, this);
        b->setEnabled(enabled);
        b->setMinimumWidth(160);
        column->addWidget(b);
        return b;
    };
    Button1 = add("Board Selection", true);
    Button2 = add("Parameters Setting", false);
    Button3 = add("Operation", false);
    Button4 = add("Input Status", false);
    Button9 = add("Interrupt", false);
    Button7 = add("Profile", false);
    Button8 = add("Laser", true);
    Button5 = add("Help", true);
    Button6 = add("Exit", true);
    layout->addLayout(column);
    // The picture: the card's four axes in a frame.
    auto* picture = new QLabel("X   Y\nZ   U", this);
    picture->setAlignment(Qt::AlignCenter);
    picture->setFrameStyle(QFrame::Box);
    picture->setMinimumSize(160, 160);
    picture->setStyleSheet("font: bold 24px; color: navy;");
    layout->addWidget(picture);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
}

void TForm1::SetForms(TForm2* form2, TForm3* form3, TForm9* form9) {
    Form2 = form2;
    Form3 = form3;
    Form9 = form9;
    // The order of registration sets each page's offset in ShowPage; this page is the first and
    // has no timer to stop.
    AddPage(form2, {});
    SetPage(Button2, form3, form3->Timer1);
    SetPage(Button9, form9, form9->Timer2, {form9->Timer1});
}

void TForm1::SetPage(QPushButton* button, QWidget* page, QTimer* timer, std::vector<QTimer*> timers) {
    // The single timer is started when the page opens and stopped on leaving; the others are only
    // stopped.
    if (timer) timers.insert(timers.begin(), timer);
    AddPage(page, std::move(timers));
    connect(button, &QPushButton::clicked, this, [this, page, timer] {
        ShowPage(page);
        // A running timer is left alone, since start() would begin its interval anew.
        if (timer && !timer->isActive()) timer->start();
    });
}

void TForm1::AddPage(QWidget* page, std::vector<QTimer*> timers) {
    pages_.push_back({page, std::move(timers)});
}

void TForm1::ShowPage(QWidget* page) {
    const auto it =
        std::find_if(pages_.begin(), pages_.end(), [&](const Page& p) { return p.window == page; });
    // Only the first showing places a page, so one the user has moved stays where it was put.
    if (it != pages_.end() && !it->placed) {
        // Each page a step further down and right of the first free place beside the main window,
        // never off the screen. A page not yet shown has no frame: this window's decoration stands
        // for its own.
        const int step = 28 * static_cast<int>(it - pages_.begin());
        // Sized first, because the free place is sought for the page's size.
        page->adjustSize();
        const std::vector<QRect> clear = FramesToKeepClear();
        const QSize decoration = frameGeometry().size() - size();
        const QPoint beside = frameGeometry().topRight() + QPoint(8, 0);
        const QPoint first = tavro::ClearPlace(*page, beside, clear, decoration).value_or(beside);
        // The offset grows with the index: the sixth page registered has index 5 and aims 140
        // pixels right of and below the first place.
        tavro::PlaceClearOf(*page, first + QPoint(step, step), clear, decoration);
        it->placed = true;
    }
    page->show();
    page->raise();
    tavro::KeepOnScreen(*page);
}

void TForm1::KeepPagesClearOf(const QWidget* window) {
    keepClear_.push_back(window);
}

std::vector<QRect> TForm1::FramesToKeepClear() const {
    // A gap of a few pixels about each, so the frames do not touch.
    const QMargins gap(8, 8, 8, 8);
    std::vector<QRect> frames{frameGeometry() + gap};
    for (const QWidget* window : keepClear_)
        if (window->isVisible()) frames.push_back(window->frameGeometry() + gap);
    return frames;
}

// Returns only the timers that were running, so a caller can restart those and leave idle ones
// idle.
std::vector<QTimer*> TForm1::StopPageTimers() {
    std::vector<QTimer*> running;
    for (const Page& page : pages_)
        for (QTimer* timer : page.timers)
            if (timer->isActive()) {
                running.push_back(timer);
                timer->stop();
            }
    return running;
}

void TForm1::EnableBoardPages() {
    for (QPushButton* b : {Button2, Button3, Button4, Button9, Button7})
        b->setEnabled(true);
}

void TForm1::Button1Click() {
    std::uint16_t mask = 0;
    // Any status but zero is an error. Bit i of the mask stands for board i: 0x0005 enables Board0
    // and Board2.
    if (const KestinStatus status = OrvaneMotDevAvailable(&mask)) {
        ShowError(status);
        return;
    }
    // A board seen once stays selectable.
    for (int i = 0; i < 16; ++i)
        if (mask & (1u << i)) Form2->RadioButtons[static_cast<std::size_t>(i)]->setEnabled(true);
    ShowPage(Form2);
}

void TForm1::Button6Click() {
    // Every page stops polling before the board closes, so no tick reaches a closed board.
    const std::vector<QTimer*> running = StopPageTimers();
    // Tried before the thread and its event are taken down, so after a failure only the timers
    // have to be restarted.
    if (const KestinStatus status = OrvaneMotDevClose(NUM)) {
        ShowError(status);
        // The program goes on as it was.
        for (QTimer* timer : running)
            timer->start();
        return;
    }
    // The thread is ended before its event goes, so it never waits on a closed handle.
    Form3->EndInterruptThread();
    if (hEvent_T != KESTIN_NO_HANDLE) deviceio::CloseHandle(hEvent_T);
    // This leads to closeEvent, which ends the thread again, so EndInterruptThread must bear
    // repeated calls.
    close();
}

// Closing from the title bar comes here without Button6Click, so the timers and the thread are
// stopped here too, before any page closes.
void TForm1::closeEvent(QCloseEvent* event) {
    // The program ends with its main window, whatever pages are open.
    StopPageTimers();
    Form3->EndInterruptThread();
    event->accept();
    for (const Page& page : pages_)
        page.window->close();
    QCoreApplication::quit();
}

TForm2::TForm2(TForm1* main) : main_(main) {
    setWindowTitle("Board Selection");
    setWindowFlags(Qt::Window);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Board Selection", this);
    auto* grid = new QGridLayout(group);
    for (int i = 0; i < 16; ++i) {
        auto* b = new QRadioButton(QString("Board%1").arg(i), group);
        // Enabled by the scan in TForm1::Button1Click once the board has been seen.
        b->setEnabled(false);
        // Two columns of eight: Board9 goes to row 1, column 1, counted from 0.
        grid->addWidget(b, i % 8, i / 8);
        RadioButtons[static_cast<std::size_t>(i)] = b;
    }
    layout->addWidget(group);
    auto* row = new QHBoxLayout;
    Button1 = new QPushButton("OK", this);
    Button2 = new QPushButton("Exit", this);
    row->addWidget(Button1);
    row->addWidget(Button2);
    layout->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

// Radio buttons under one parent exclude each other, so the loop sets NUM at most once.
void TForm2::Button1Click() {
    // None checked: the board the library enumerated last.
    for (int i = 0; i < 16; ++i)
        if (RadioButtons[static_cast<std::size_t>(i)]->isChecked()) NUM = static_cast<std::uint8_t>(i);
    // After a failure the window stays open for another choice, and the page buttons stay as they
    // were.
    if (const KestinStatus status = OrvaneMotDevOpen(NUM)) {
        ShowError(status);
        return;
    }
    main_->EnableBoardPages();
    close();
}

void TForm2::Button2Click() {
    close();
}

// The order matters: TForm2 needs Form1, TForm4 and TForm8 need Form3, and SetPage needs the
// timers of pages already built.
Forms::Forms() {
    Form1 = std::make_unique<TForm1>();
    Form2 = std::make_unique<TForm2>(Form1.get());
    Form3 = std::make_unique<TForm3>();
    Form4 = std::make_unique<TForm4>(Form3.get());
    Form5 = std::make_unique<TForm5>();
    Form6 = std::make_unique<TForm6>();
    Form8 = std::make_unique<TForm8>(Form3.get());
    Form9 = std::make_unique<TForm9>();
    Form10 = std::make_unique<TForm10>();
    Form1->SetForms(Form2.get(), Form3.get(), Form9.get());
    Form1->SetPage(Form1->Button3, Form4.get(), Form4->Timer1);
    Form1->SetPage(Form1->Button4, Form5.get(), Form5->Timer1);
    Form1->SetPage(Form1->Button7, Form6.get(), Form6->Timer1);
    // Opening the laser page starts no timer, as its ramp waits for its own Start button; the
    // timer is listed so that leaving stops it.
    Form1->SetPage(Form1->Button8, Form10.get(), nullptr, {Form10->Timer1});
    // This page has no button on the main window; Form4 opens it through the callback below.
    Form1->AddPage(Form8.get(), {Form8->Timer1});
    // Both callbacks hold plain pointers to windows owned here, so they must not be called once
    // those windows are gone.
    Form3->EnableBitDrive = [button = Form4->Button9](bool on) { button->setEnabled(on); };
    Form4->ShowBitInterpolation = [main = Form1.get(), page = Form8.get()] { main->ShowPage(page); };
}

Forms::~Forms() {
    // A destructor's body runs before the members are destroyed, so the thread is ended while the
    // windows still exist.
    Form3->EndInterruptThread();
}

} // namespace bandor
