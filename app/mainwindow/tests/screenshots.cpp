// tavro_screenshots: the program as a new user sees it, in each language, as pictures to look at.
// Started on a machine folder of its own under a real X server (scripts/screenshots runs it under
// Xvfb), it measures two holes of the test part and the distance of their centres, then for
// English, Traditional and Simplified Chinese, chosen from the Language menu, writes the whole
// screen and the main window, every page of the tolerance dialog for a circle and for the
// distance (a line), the user-interface set-up and the SPC window, each opened from its own menu
// item, and the windows that answer the operator (the SPC item dialog, the password window, the
// distance box, Qt's own dialogs, the zoom's mark). Last, at the engineer's level, a part program
// is taught on the two holes and their distance and run again: the step list and its menu, a run
// guiding the operator, and its verdict.
//     tavro_screenshots <folder for the pictures>
#include "mainform.h"

#include "appwindows.h"
#include "camera.h"
#include "circle.h"
#include "distancemethodfm.h"
#include "eventually.h"
#include "imagewidget.h"
#include "machine.h"
#include "passwordform.h"
#include "programentry.h"
#include "quantityrows.h"
#include "scenes.h"
#include "services.h"
#include "shapefm.h"
#include "spcdefineform.h"
#include "spcform.h"
#include "tolerance.h"
#include "uisetupform.h"
#include "windowshot.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace {

namespace sim = tavro::sim;

bool WaitFor(const std::function<bool()>& done) {
    return Eventually(
        [&] {
            QApplication::processEvents();
            return done();
        },
        std::chrono::seconds(20));
}

// A few rounds of events and the live loop's frames, so what was changed is painted.
void Settle() {
    int rounds = 0;
    WaitFor([&] { return ++rounds > 40; });
}

void Click(QWidget* view, Qt::MouseButton button, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), view->mapToGlobal(QPointF(at)), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), view->mapToGlobal(QPointF(at)), button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &release);
}

// The circle tool: three clicks on the hole's rim and a right click, where the camera sees them.
void MeasureHole(sim::Vec2 centre, double radius) {
    const double x = centre.x + 0.2;
    const double y = centre.y + 0.1;
    sim::TheMachine().PlaceAt(sim::Axis::X, x);
    sim::TheMachine().PlaceAt(sim::Axis::Y, y);
    // Frames until the readouts, and so the picture measured on, show the new place.
    int ticks = 0;
    WaitFor([&] {
        const bool there = std::abs(MainForm->StageX - x) < 0.01 && std::abs(MainForm->StageY - y) < 0.01;
        ticks = there ? ticks + 1 : 0;
        return ticks > 3;
    });
    Settle();
    // The button toggles its tool: pressed until the circle tool is the one chosen.
    for (int presses = 0; presses < 2 && MainForm->MeasureUI.Measure.ToolCode != 27; ++presses)
        MainForm->Btn_ToolOfCircleMeasuring->click();
    const sim::CameraGeometry geometry = sim::Camera(sim::TheMachine()).Geometry();
    // The live frame is the centre of the camera's picture.
    const int left = (sim::TheMachine().Settings().width - MainForm->imageRawImage->width()) / 2;
    const int top = (sim::TheMachine().Settings().height - MainForm->imageRawImage->height()) / 2;
    const auto at = [&](sim::Vec2 stage) {
        const sim::Vec2 pixel = geometry.StageToPixel(stage);
        return QPoint(static_cast<int>(std::lround(pixel.x)) - left,
                      static_cast<int>(std::lround(pixel.y)) - top);
    };
    for (double degrees : {30.0, 150.0, 270.0}) {
        const double a = degrees * std::numbers::pi / 180.0;
        Click(MainForm->imageRawImage, Qt::LeftButton,
              at({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)}));
    }
    Click(MainForm->imageRawImage, Qt::RightButton, at(centre));
    Settle();
}

void Hover(QWidget* view, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

// The distance of the two circles' centres, picked on the drawing with the right button.
void MeasureCentreDistance() {
    if (MainForm->GeometricSet.Elements.size() < 2) return;
    MainForm->PageControl1->setCurrentWidget(MainForm->TS_Geometric);
    Settle();
    // Asked once: the centres' distance, without asking again.
    DistanceMethodFm->TwoCircleCb->setChecked(true);
    MainForm->Btn_CenterToCenterDistance->click();
    for (int index : {0, 1}) {
        const auto& circle = dynamic_cast<const TCircle&>(*MainForm->GeometricSet.Elements[index]);
        const QPoint edge(circle.PixelBox.Right, static_cast<int>(std::lround(circle.Center.PixelY)));
        Hover(MainForm->InspectImg, edge);
        Click(MainForm->InspectImg, Qt::RightButton, edge);
    }
    Settle();
    MainForm->PageControl1->setCurrentWidget(MainForm->TS_Image);
}

// The element of the list chosen in the element tree, as a click on its row.
void ChooseElement(int index) {
    auto* tree = static_cast<QTreeView*>(MainForm->ObjectXTreeView);
    const QModelIndex item = tree->model()->index(index, 0);
    if (!item.isValid()) return;
    const QPoint at = tree->visualRect(item).center();
    Click(tree->viewport(), Qt::LeftButton, at);
    Settle();
}

bool Save(const QImage& image, const QString& file) {
    if (image.save(file)) {
        std::printf("%s\n", qPrintable(file));
        return true;
    }
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return false;
}

bool Shoot(QWidget* window, const QString& file) {
    window->raise();
    window->activateWindow();
    Settle();
    return Save(WindowShot(window), file);
}

// A right click on the drawing where it shows the element, after the mouse came there.
void PickOnDrawing(int index) {
    const TImage* hits = MainForm->GeometricSet.HitMapImage;
    if (!hits) return;
    for (int y = 0; y < hits->Height(); ++y)
        for (int x = 0; x < hits->Width(); ++x)
            if (MainForm->GeometricSet.HitIndexAt(x, y) == index) {
                Hover(MainForm->InspectImg, QPoint(x, y));
                Click(MainForm->InspectImg, Qt::RightButton, QPoint(x, y));
                return;
            }
}

// The two holes and their distance taught, then in each language the step list and its menu, a
// run on the manual machine while its arrow guides (the stage then brought to each target, as
// the operator brings it), and the run's verdict.
bool ShootPartProgram(const QString& folder, QAction* const (&languages)[3], const char* const (&names)[3]) {
    MainForm->ShowAllEngineeringItems();
    MainForm->W_Learn->trigger();
    // The circle tool each time, not the construction chosen last.
    const auto chooseCircleTool = [] {
        for (int presses = 0; presses < 2 && !MainForm->Btn_ToolOfCircleMeasuring->isChecked(); ++presses)
            MainForm->Btn_ToolOfCircleMeasuring->click();
    };
    chooseCircleTool();
    MeasureHole(sim::TestPartLayout::smallHole, sim::TestPartLayout::smallHoleRadius);
    chooseCircleTool();
    MeasureHole(sim::TestPartLayout::largeHole, sim::TestPartLayout::largeHoleRadius);
    const int first = static_cast<int>(MainForm->GeometricSet.Elements.size()) - 2;
    DistanceMethodFm->TwoCircleCb->setChecked(true);
    MainForm->Btn_CenterToCenterDistance->click();
    PickOnDrawing(first);
    PickOnDrawing(first + 1);
    Settle();
    bool written = true;
    for (int language = 0; language < 3; ++language) {
        const QString tag = QString::fromLatin1(names[language]);
        languages[language]->trigger();
        if (!MainForm->W_Learn->isChecked()) MainForm->W_Learn->trigger();
        Settle();
        written = Shoot(MainForm, folder + "/program-" + tag + ".png") && written;
        QListWidget* list = MainForm->ListBox1;
        list->setCurrentRow(1);
        MainForm->PopupSteps->popup(list->mapToGlobal(list->visualItemRect(list->item(1)).center()));
        Settle();
        written = Save(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                       folder + "/program-steps-menu-" + tag + ".png") &&
                  written;
        MainForm->PopupSteps->hide();
        sim::TheMachine().PlaceAt(sim::Axis::X, 0.0);
        sim::TheMachine().PlaceAt(sim::Axis::Y, 0.0);
        Settle();
        {
            // The taught part is not kept: a run measures on an empty part.
            tavro::MessageBoxRecorder keepNothing;
            keepNothing.Answer(tavro::MsgResult::No);
            MainForm->Btn_Run->click();
        }
        WaitFor([] { return MainForm->AutoInspection.ReplayOverlay != 0; });
        Settle();
        written = Shoot(MainForm, folder + "/program-run-" + tag + ".png") && written;
        // The operator's hands: the stage where the arrow points, until the run ends.
        WaitFor([] {
            const TAutoInspection& document = MainForm->AutoInspection;
            if (MainForm->ProgramRunning() && document.ReplayOverlay && !document.ReplayBlink) {
                sim::TheMachine().PlaceAt(sim::Axis::X, MainForm->StageX + document.DirectionX);
                sim::TheMachine().PlaceAt(sim::Axis::Y, MainForm->StageY + document.DirectionY);
            }
            return !MainForm->ProgramRunning();
        });
        Settle();
        written = Shoot(MainForm, folder + "/program-verdict-" + tag + ".png") && written;
    }
    return written;
}

// The windows that answer the operator, in the language chosen: the SPC item dialog with limits
// typed as deviations, the password window, the distance box, Qt's message box and file dialog,
// and the main window marked while the zoom stands where no calibration of its own was made.
bool ShootAnswers(const QString& folder, const QString& tag) {
    bool written = true;
    SpcDefineForm->Edit1->setText("3.8");
    SpcDefineForm->Edit2->setText("3.81");
    SpcDefineForm->Edit3->setText("3.79");
    SpcDefineForm->show();
    written = Shoot(SpcDefineForm, folder + "/spcitem-" + tag + ".png") && written;
    SpcDefineForm->hide();

    TPasswordForm password(folder.toStdString() + "/none.pwd");
    password.LabelIn(MainForm->IniLanguage);
    password.show();
    written = Shoot(&password, folder + "/password-" + tag + ".png") && written;
    password.close();

    for (int kind : {0, 1}) {
        DistanceMethodFm->DistanceKind = static_cast<std::uint8_t>(kind);
        DistanceMethodFm->FormShow();
        DistanceMethodFm->show();
        written =
            Shoot(DistanceMethodFm, folder + "/distance-" + QString::number(kind) + "-" + tag + ".png") &&
            written;
        DistanceMethodFm->hide();
    }

    QMessageBox question(QMessageBox::Question, "TAVRO", "?",
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    question.show();
    written = Shoot(&question, folder + "/messagebox-" + tag + ".png") && written;
    question.close();
    QFileDialog files(MainForm, QString(), QDir::homePath());
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.show();
    written = Shoot(&files, folder + "/filedialog-" + tag + ".png") && written;
    files.close();

    // A manual zoom turned between the slider's stops, then back.
    sim::TheMachine().SetZoom(1250);
    WaitFor([] { return MainForm->ZoomMark && !MainForm->ZoomMark->isHidden(); });
    Settle();
    written = Shoot(MainForm, folder + "/zoommark-" + tag + ".png") && written;
    sim::TheMachine().SetZoom(1000);
    WaitFor([] { return MainForm->ZoomMark && MainForm->ZoomMark->isHidden(); });

    // Quick slot 1 saved at zoom 1000 and chosen in the calibration box at zoom 1200: the box's
    // list names each slot's zoom, and the readouts and the grid carry the mark.
    MainForm->C_SaveCalibratedFile1->trigger();
    QComboBox* box = MainForm->cbCalibrateFile;
    sim::TheMachine().SetZoom(1200);
    WaitFor([box] { return box->currentIndex() >= 4; });
    {
        tavro::MessageBoxRecorder yes;
        yes.Answer(tavro::MsgResult::Yes);
        box->setCurrentIndex(0);
        emit box->activated(0);
    }
    Settle();
    written = Shoot(MainForm, folder + "/handcalibration-" + tag + ".png") && written;
    box->showPopup();
    Settle();
    written = Save(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                   folder + "/calibrationbox-" + tag + ".png") &&
              written;
    box->hidePopup();
    sim::TheMachine().SetZoom(1000);
    WaitFor([] { return MainForm->ZoomMark && MainForm->ZoomMark->isHidden(); });
    return written;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavro_screenshots <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    QTemporaryDir home;
    ::setenv("TAVRO_HOME", home.path().toUtf8().constData(), 1);

    TProgram program(10);
    if (!program.Start()) return 1;
    if (!WaitFor([] { return MainForm->timerLive->isActive() && MainForm->P_Camera->isChecked(); })) return 1;
    Settle();
    bool written =
        Save(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), folder + "/first-sight.png");

    MeasureHole(sim::TestPartLayout::smallHole, sim::TestPartLayout::smallHoleRadius);
    MeasureHole(sim::TestPartLayout::largeHole, sim::TestPartLayout::largeHoleRadius);
    MeasureCentreDistance();
    // The first hole's diameter toleranced, the lower side typed with its sign as peers type it.
    for (int element : {0, 1})
        if (auto* hole = dynamic_cast<TCircle*>(MainForm->GeometricSet.Elements[element].get())) {
            TStandardValue_Tolerance& diameter = hole->Tolerances[TCircle::DiameterRecord];
            diameter.UpperSet = true; // as typing a digit there sets it
            CommitQuantityText(UpperColumn, "0.005", hole->Diameter, diameter);
            CommitQuantityText(LowerColumn, "-0.005", hole->Diameter, diameter);
        }

    QAction* const languages[] = {MainForm->L_English, MainForm->L_TriditionalChinese,
                                  MainForm->L_SimplifiedChinese};
    const char* const names[] = {"english", "traditional", "simplified"};
    for (int language = 0; language < 3; ++language) {
        const QString tag = QString::fromLatin1(names[language]);
        languages[language]->trigger();
        Settle();
        written = Shoot(MainForm, folder + "/main-" + tag + ".png") && written;
        // Each page of the tolerance dialog the circle and the distance have.
        for (int element : {1, 2}) {
            ChooseElement(element);
            MainForm->PopmenuDetail->trigger();
            QTabWidget* pages = ShapeFm->PageControl1;
            for (int page = 0; page < pages->count(); ++page) {
                if (!pages->isTabVisible(page) || (element == 2 && page == 0)) continue;
                pages->setCurrentIndex(page);
                const QString name =
                    page == 0 ? QString() : "-" + pages->widget(page)->objectName().chopped(3).toLower();
                written = Shoot(ShapeFm, folder + "/tolerance-" + tag + name + ".png") && written;
            }
            pages->setCurrentIndex(0);
        }
        MainForm->UISetup->trigger();
        written = Shoot(UISetupForm, folder + "/uisetup-" + tag + ".png") && written;
        MainForm->W_SPC->trigger();
        written = Shoot(SpcFm, folder + "/spc-" + tag + ".png") && written;
        written = Save(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                       folder + "/screen-" + tag + ".png") &&
                  written;
        MainForm->W_SPC->trigger();
        UISetupForm->close();
        ShapeFm->close();
        written = ShootAnswers(folder, tag) && written;
    }
    written = ShootPartProgram(folder, languages, names) && written;
    return written ? 0 : 1;
}
