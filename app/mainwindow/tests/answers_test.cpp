// The whole program answering a new user in the language chosen, through the user's controls:
// the zoom's own calibration chosen where the zoom stops, or the calibration of another zoom
// marked; Open Program, the unlock and a wrong password answered; the SPC item dialog telling
// what its fields take; Qt's own dialogs in Chinese.
#include "screens.h"
#include "whenshown.h"
#include "wholeprogram.h"
#include "engineerlevel.h"

#include "aboutbox.h"
#include "editablegrid.h"
#include "filechoice.h"
#include "kdmessage.h"
#include "passwordform.h"
#include "passwordstore.h"
#include "programfile.h"
#include "sampleprogram.h"
#include "services.h"
#include "shapefm.h"
#include "simulatorwindow.h"
#include "spcdefineform.h"
#include "stringgridwidget.h"
#include "tolerance.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <fstream>
#include <functional>

namespace {

using namespace wholeprogram;

constexpr const char* kLevelTwo = "level two";

QAction* LanguageItem(int language) {
    QAction* items[] = {MainForm->L_English, MainForm->L_TriditionalChinese, MainForm->L_SimplifiedChinese};
    return items[language];
}

std::string Status() {
    return MainForm->StatusBar1->currentMessage().toStdString();
}

// Text n of the table with %1, %2 given.
std::string TextWith(int n, const std::string& first, const std::string& second = {}) {
    return FillText(MessageTable().Text(n), {first, second});
}

// The operator opens the box's list and clicks the item (the list takes no click in the first
// moments after it opened, as a hand's opening click would otherwise choose).
void ChooseItem(QComboBox* box, int index) {
    box->showPopup();
    QAbstractItemView* list = box->view();
    const QPoint at = list->visualRect(box->model()->index(index, 0)).center();
    ASSERT_TRUE(WaitFor([&] {
        Click(list->viewport(), Qt::LeftButton, at);
        return !list->isVisible();
    }));
}

void Send(QWidget* view, QEvent::Type type, QPoint at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

class Answers : public Program {
protected:
    // Passwords of both levels, as an engineer sets them.
    void PrepareFolder(const std::filesystem::path& folder) override {
        tavro::TPasswordStore store;
        store.SetEntry(1, tavro::TPasswordEntry::Make("level one", 1000));
        store.SetEntry(2, tavro::TPasswordEntry::Make(kLevelTwo, 1000));
        ASSERT_TRUE(store.Write(folder / "Engineer.pwd"));
    }
    // Help, About, a double-click on the logo and the password typed.
    static void Unlock(const QString& password) { UnlockThroughAbout(password); }
};

// A window manager's title bar and frame at the most (Windows' at 96 dpi), which the test
// platform's frame is thinner than.
constexpr int kTitleBarAndFrame = 32;

// The window whole on the screen, its status line (where a run's steps and verdict are told) whole
// inside it and on the screen; and a window no taller than it must be fits under a real title bar.
bool WindowAndStatusLineWhole() {
    if (!ShownWholeOnTheScreen(*MainForm)) return false;
    const int room = MainForm->screen()->availableGeometry().height() - kTitleBarAndFrame;
    if (MainForm->minimumSizeHint().height() > room || MainForm->minimumHeight() > room) return false;
    const QStatusBar* status = MainForm->statusBar();
    const QRect line(status->mapTo(MainForm, QPoint(0, 0)), status->size());
    const QRect onScreen(status->mapToGlobal(QPoint(0, 0)), status->size());
    return status->isVisible() && MainForm->rect().contains(line) &&
           status->height() >= status->fontMetrics().height() &&
           MainForm->screen()->availableGeometry().contains(onScreen);
}

// On a laptop's screen the window stays whole after the engineer's level 2 is unlocked, which
// shows more buttons, in each language.
TEST_F(Answers, TheWindowStaysWholeAtLevelTwoOnTheScreens) {
    TAVRO_SKIP_UNLESS_ON_A_SCREEN_SIZE();
    EXPECT_TRUE(WindowAndStatusLineWhole()) << MainForm->frameGeometry().height();
    Unlock(QString::fromUtf8(kLevelTwo));
    ASSERT_TRUE(WaitFor([] { return MainForm->Btn_Depth->isVisible() && MainForm->Windows->isVisible(); }));
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        LanguageItem(language)->trigger();
        EXPECT_TRUE(WindowAndStatusLineWhole()) << MainForm->frameGeometry().height();
        // Every button of the image tools' column within the window.
        for (const QToolButton* button : MainForm->tbImage->findChildren<QToolButton*>())
            if (button->isVisible()) {
                EXPECT_TRUE(
                    MainForm->rect().contains(QRect(button->mapTo(MainForm, QPoint(0, 0)), button->size())))
                    << button->objectName().toStdString();
            }
    }
}

// At zoom 1200 the hole reads 1.200 with "Zoom 1200" chosen by itself where the zoom stopped; at a
// zoom without a calibration of its own the readouts and the object grid are marked and the
// status line says whose calibration is in use, in each language.
TEST_F(Answers, TheZoomsCalibrationIsChosenWhereTheZoomStopsOrTheOtherZoomsIsMarked) {
    auto* slider = MainForm->SimulatedMachine->Window().findChild<QSlider*>("zoom");
    ASSERT_NE(slider, nullptr);
    slider->setValue(1200);
    QComboBox* box = MainForm->cbCalibrateFile;
    ASSERT_TRUE(WaitFor([&] {
        return box->currentText() == QString::fromStdString(MessageTable().Text(6054)) + " 1200";
    })) << box->currentText().toStdString();
    EXPECT_EQ(Status(), TextWith(6463, "1200"));
    const TCircle* hole = MeasureHole();
    ASSERT_NE(hole, nullptr);
    EXPECT_NEAR(hole->Diameter, 2 * kHoleRadius, 0.002);
    ASSERT_NE(MainForm->ZoomMark, nullptr);
    EXPECT_TRUE(MainForm->ZoomMark->isHidden());

    // A manual zoom turned between the slider's stops, where no calibration was made.
    sim::TheMachine().SetZoom(1250);
    ASSERT_TRUE(WaitFor([] { return !MainForm->ZoomMark->isHidden(); }));
    EXPECT_EQ(Status(), TextWith(6462, "1200", "1250"));
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        LanguageItem(language)->trigger();
        const std::string told = TextWith(6462, "1200", "1250");
        EXPECT_NE(MainForm->ZoomMark->text().toStdString().find(TextWith(6464, "1200")), std::string::npos)
            << MainForm->ZoomMark->text().toStdString();
        EXPECT_EQ(MainForm->ZoomMark->toolTip().toStdString(), told);
        EXPECT_TRUE(MainForm->PanelDRO->rect().contains(MainForm->ZoomMark->geometry()));
        for (QLabel* readout : {MainForm->Xdimension, MainForm->Ydimension, MainForm->Zdimension})
            EXPECT_EQ(readout->toolTip().toStdString(), told);
        const QTableWidgetItem* data = MainForm->ObjectStringGrid->item(0, 1);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->toolTip().toStdString(), told);
        EXPECT_NE(data->background().style(), Qt::NoBrush);
    }
    LanguageItem(0)->trigger();
    sim::TheMachine().SetZoom(1200);
    ASSERT_TRUE(WaitFor([] { return MainForm->ZoomMark->isHidden(); }));
    EXPECT_EQ(MainForm->Xdimension->toolTip(), QString());
    EXPECT_EQ(MainForm->ObjectStringGrid->item(0, 1)->background().style(), Qt::NoBrush);
}

// The operator chooses a quick slot in the calibration box: one never saved is refused and says
// so; one saved at zoom 1000, taken at zoom 1200, is named by its zoom in the box and marked on
// the readouts, the object grid and the status line in each language, however the zoom's own
// calibration had been chosen before. A circle tool that finds no edge says so.
TEST_F(Answers, ACalibrationChosenByHandForAnotherZoomIsMarkedAndAToolThatFindsNoEdgeSaysSo) {
    tavro::MessageBoxRecorder boxes;
    QComboBox* box = MainForm->cbCalibrateFile;
    const auto item = [&](int i) { return box->itemText(i).toStdString(); };
    const std::string empty = MessageTable().Text(6481);
    EXPECT_NE(item(0).find(empty), std::string::npos) << item(0);
    // A slot never saved: told, and the calibration in use stays (it would map every pixel to one
    // point, and every tool would find nothing).
    const double scale = MainForm->Calibrate.LocalScale(0, 0);
    ChooseItem(box, 1);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, TextWith(6480, "2", "2"));
    EXPECT_EQ(MainForm->Calibrate.LocalScale(0, 0), scale);

    // Saved at the start zoom 1000, the slot is named by it.
    ASSERT_TRUE(LiveTicks(2));
    MainForm->C_SaveCalibratedFile1->trigger();
    const std::string zoom = MessageTable().Text(6054);
    EXPECT_NE(item(0).find(zoom + " 1000"), std::string::npos) << item(0);
    auto* slider = MainForm->SimulatedMachine->Window().findChild<QSlider*>("zoom");
    slider->setValue(1200);
    ASSERT_TRUE(WaitFor([&] { return box->currentText() == QString::fromStdString(zoom + " 1200"); }));
    EXPECT_EQ(Status(), TextWith(6463, "1200"));

    // Chosen by hand in the box and loaded with Yes: the calibration of zoom 1000 at zoom 1200.
    boxes.Answer(tavro::MsgResult::Yes);
    ChooseItem(box, 0);
    EXPECT_EQ(boxes.Calls().back().text, MessageTable().Text(2600));
    ASSERT_NE(MainForm->ZoomMark, nullptr);
    EXPECT_FALSE(MainForm->ZoomMark->isHidden());
    const std::string told = TextWith(6462, "1000", "1200");
    EXPECT_EQ(Status(), told);
    // It stays chosen and marked on the frames that follow: the zoom's own is not put over it.
    ASSERT_TRUE(LiveTicks(4));
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_FALSE(MainForm->ZoomMark->isHidden());
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        LanguageItem(language)->trigger();
        EXPECT_NE(MainForm->ZoomMark->text().toStdString().find(TextWith(6464, "1000")), std::string::npos)
            << MainForm->ZoomMark->text().toStdString();
        EXPECT_EQ(MainForm->Xdimension->toolTip().toStdString(), TextWith(6462, "1000", "1200"));
        const QTableWidgetItem* caption = MainForm->ObjectStringGrid->item(0, 1);
        ASSERT_NE(caption, nullptr);
        EXPECT_NE(caption->background().style(), Qt::NoBrush);
        EXPECT_NE(item(0).find(MessageTable().Text(6054) + " 1000"), std::string::npos) << item(0);
    }
    LanguageItem(0)->trigger();

    // The tool measures with it (at the other zoom's scale, as the mark says).
    const TCircle* hole = MeasureHole();
    ASSERT_NE(hole, nullptr);
    EXPECT_GT(std::abs(hole->Diameter - 2 * kHoleRadius), 0.1);
    // Clicks far off the rim: the tool finds no edge on its ring, and says so.
    const std::size_t calls = boxes.Calls().size();
    EXPECT_EQ(MeasureHole(40), nullptr);
    ASSERT_EQ(boxes.Calls().size(), calls + 1);
    EXPECT_EQ(boxes.Calls().back().text, MessageTable().Text(6482));

    // The zoom's own calibration chosen in the box: the mark goes.
    ChooseItem(box, box->findText(QString::fromStdString(zoom + " 1200")));
    EXPECT_TRUE(MainForm->ZoomMark->isHidden());
    EXPECT_EQ(Status(), TextWith(6463, "1200"));
}

// A slot keeps the zoom it was saved at in the next run too: the box names it, and chosen at
// another zoom it is marked as that zoom's.
TEST_F(Answers, ASlotKeepsItsZoomAcrossARestart) {
    tavro::MessageBoxRecorder boxes;
    ASSERT_TRUE(LiveTicks(2));
    MainForm->C_SaveCalibratedFile2->trigger();
    boxes.Answer(tavro::MsgResult::Yes); // the exit question
    MainForm->Exit->trigger();
    ASSERT_TRUE(MainForm->Closed());
    program.reset();
    program = std::make_unique<TProgram>(10);
    ASSERT_TRUE(program->Start());
    ASSERT_TRUE(WaitFor([] { return MainForm->timerLive->isActive() && MainForm->P_Camera->isChecked(); }));
    const std::string zoom = MessageTable().Text(6054);
    QComboBox* box = MainForm->cbCalibrateFile;
    EXPECT_NE(box->itemText(1).toStdString().find(zoom + " 1000"), std::string::npos)
        << box->itemText(1).toStdString();
    MainForm->SimulatedMachine->Window().findChild<QSlider*>("zoom")->setValue(1300);
    ASSERT_TRUE(WaitFor([&] { return box->currentText() == QString::fromStdString(zoom + " 1300"); }));
    boxes.Answer(tavro::MsgResult::Yes);
    ChooseItem(box, 1);
    ASSERT_NE(MainForm->ZoomMark, nullptr);
    EXPECT_FALSE(MainForm->ZoomMark->isHidden());
    EXPECT_EQ(Status(), TextWith(6462, "1000", "1300"));
}

// Open Program names the program and its steps; the unlock the level reached; a wrong password
// says so; each in the language chosen.
TEST_F(Answers, OpenProgramTheUnlockAndAWrongPasswordAnswer) {
    TGeometricSet part;
    const TProgramFile program = sampleprogram::Program(part);
    const std::filesystem::path file = Folder() / "two holes.tpp";
    std::string error;
    ASSERT_TRUE(SaveProgramFile(file, program, error)) << error;
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        LanguageItem(language)->trigger();
        {
            tavro::FileChoiceRecorder choices;
            choices.Answer(file.string());
            tavro::MessageBoxRecorder boxes;
            boxes.Answer(tavro::MsgResult::Yes);
            MainForm->PR_OpenProgram->trigger();
        }
        ASSERT_EQ(MainForm->AutoInspection.Steps.size(), program.Steps.size());
        EXPECT_EQ(Status(), TextWith(6456, "two holes.tpp", std::to_string(program.Steps.size())));

        MainForm->StatusBar1->clearMessage();
        Unlock(QString::fromUtf8(kLevelTwo));
        ASSERT_TRUE(WaitFor([] { return Status() == MessageTable().Text(6458); })) << Status();
        EXPECT_TRUE(MainForm->W_Learn->isVisible());
        Unlock("level one");
        ASSERT_TRUE(WaitFor([] { return Status() == MessageTable().Text(6457); }));
        {
            tavro::MessageBoxRecorder boxes;
            Unlock("Level two");
            ASSERT_TRUE(WaitFor([&] { return !boxes.Calls().empty(); }));
            EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(6459));
        }
    }
}

// Save Program with nothing taught shows the way to learning that this level has: at the
// start the Window menu is not there, so the way begins with the unlock.
TEST_F(Answers, SaveProgramWithNothingTaughtNamesTheWayThisLevelHas) {
    const auto told = [] {
        tavro::MessageBoxRecorder boxes;
        boxes.Answer(tavro::MsgResult::Ok);
        MainForm->PR_SaveProgram->trigger();
        return boxes.Calls().empty() ? std::string() : boxes.Calls()[0].text;
    };
    ASSERT_FALSE(MainForm->Windows->isVisible());
    EXPECT_EQ(told(), MessageTable().Text(6281));
    Unlock(QString::fromUtf8(kLevelTwo));
    ASSERT_TRUE(WaitFor([] { return MainForm->Windows->isVisible(); }));
    EXPECT_EQ(told(), MessageTable().Text(6246));
}

// In learning, a double-click on a quantity's row opens the SPC item dialog, which says in the
// language chosen what each of its Chinese-labelled fields takes; Qt's own buttons and file
// dialog speak that language too.
TEST_F(Answers, TheSpcItemDialogAndQtsOwnDialogsSpeakTheLanguage) {
    Unlock(QString::fromUtf8(kLevelTwo));
    ASSERT_TRUE(WaitFor([] { return MainForm->W_Learn->isVisible(); }));
    MainForm->W_Learn->trigger();
    ASSERT_NE(MeasureHole(), nullptr);
    const char* ok[] = {"OK", "確定", "确定"};
    const char* yes[] = {"&Yes", "是", "是"};
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        LanguageItem(language)->trigger();
        std::vector<std::string> explained;
        QString upperLabel;
        WhenShown<TSpcDefineForm>([&](TSpcDefineForm& form) {
            for (QLabel* line : form.Explanations)
                explained.push_back(line->text().toStdString());
            upperLabel = form.Upper_Limit->text();
            form.SpcCancelBBtn->click();
        });
        TStringGridWidget* grid = MainForm->ObjectStringGrid;
        const QPoint at = grid->visualRect(grid->model()->index(3, 1)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
            Send(grid->viewport(), type, at);
        ASSERT_TRUE(WaitFor([&] { return !explained.empty(); }));
        EXPECT_EQ(upperLabel, QString::fromUtf8("上限"));
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(explained[static_cast<std::size_t>(k)], MessageTable().Text(6450 + k));

        QMessageBox question(QMessageBox::NoIcon, "TAVRO", "?", QMessageBox::Ok | QMessageBox::Yes);
        EXPECT_TRUE(question.button(QMessageBox::Ok)->text().startsWith(QString::fromUtf8(ok[language])));
        EXPECT_TRUE(question.button(QMessageBox::Yes)->text().startsWith(QString::fromUtf8(yes[language])));
        QFileDialog files;
        files.setOption(QFileDialog::DontUseNativeDialog);
        const auto* lookIn = files.findChild<QLabel*>("lookInLabel");
        ASSERT_NE(lookIn, nullptr);
        EXPECT_EQ(lookIn->text() == "Look in:", language == 0) << lookIn->text().toStdString();
    }
}

// Keys typed into a widget, as a hand types them.
void TypeKeys(QWidget* target, const std::string& text) {
    for (char c : text) {
        const Qt::Key key = c == '.' ? Qt::Key_Period : c == '-' ? Qt::Key_Minus : Qt::Key(c);
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(target, &event);
    }
}
void PressKey(QWidget* target, Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The 1.2 mm hole toleranced in the tolerance dialog as peer programs take it, the negative
// tolerance typed with its sign and each cell left with Tab: the hole is in tolerance, and the
// grid shows the lower tolerance with its sign.
TEST_F(Answers, ANegativeToleranceTypedWithItsSignLiesBelowTheNominal) {
    const TCircle* hole = MeasureHole();
    ASSERT_NE(hole, nullptr);
    MainForm->PopmenuDetail->trigger();
    ASSERT_TRUE(WaitFor([] { return ShapeFm->isVisible(); }));
    TEditableGrid* grid = ShapeFm->StringGrid1;
    const QPoint nominal = grid->CellRect(2, 3).center(); // the diameter's row
    Send(grid->viewport(), QEvent::MouseButtonPress, nominal);
    Send(grid->viewport(), QEvent::MouseButtonRelease, nominal);
    ASSERT_EQ(grid->Col(), 2);
    for (const char* typed : {"1.2", "0.005", "-0.005"}) {
        TypeKeys(grid->Editor(), typed);
        PressKey(grid->Editor(), Qt::Key_Tab);
    }
    const TStandardValue_Tolerance& diameter = hole->Tolerances[TCircle::DiameterRecord];
    EXPECT_DOUBLE_EQ(diameter.Nominal, 1.2);
    EXPECT_DOUBLE_EQ(diameter.UpperTol, 0.005);
    EXPECT_DOUBLE_EQ(diameter.LowerTol, 0.005);
    EXPECT_NEAR(diameter.LowerLimit, 1.195, 1e-12);
    EXPECT_FALSE(diameter.OutOfTolerance) << hole->Diameter;
    EXPECT_EQ(TShapeFm::QuantityCellText(4, "", hole->Diameter, diameter), "-0.005");
    ShapeFm->Btn_OK->click();
    // The result table shows no excess for the diameter.
    ASSERT_TRUE(WaitFor([] { return MainForm->ObjectStringGrid->item(3, 2) != nullptr; }));
    EXPECT_EQ(MainForm->ObjectStringGrid->item(3, 3)->text(), QString());
}

// A zoom calibration that cannot be read: its load tells so once, the calibration in use stays
// and is marked as the start zoom's.
class DamagedZoomCalibration : public Answers {
protected:
    void PrepareFolder(const std::filesystem::path& folder) override {
        Answers::PrepareFolder(folder);
        std::filesystem::create_directories(folder / "Zoom calibrations");
        std::ofstream(folder / "Zoom calibrations" / "Zoom 1300.clf") << "no calibration\n";
    }
};

TEST_F(DamagedZoomCalibration, IsToldOnceAndTheCalibrationInUseIsMarked) {
    tavro::MessageBoxRecorder boxes;
    const double scale = MainForm->Calibrate.LocalScale(0, 0);
    MainForm->SimulatedMachine->Window().findChild<QSlider*>("zoom")->setValue(1300);
    ASSERT_TRUE(WaitFor([] { return MainForm->ZoomMark && !MainForm->ZoomMark->isHidden(); }));
    const auto shown = MainForm->LiveFramesShown;
    ASSERT_TRUE(WaitFor([&] { return MainForm->LiveFramesShown >= shown + 3; }));
    EXPECT_EQ(boxes.Calls().size(), 1u) << "the load tells its file once, not at every frame";
    EXPECT_EQ(MainForm->Calibrate.LocalScale(0, 0), scale);
    EXPECT_EQ(Status(), TextWith(6462, "1000", "1300"));
}

} // namespace
