// The main window's commands through the whole program on the simulated machine, driven by the
// operator's controls only: the drawing view shows each change at once, Delete and Undo act on
// what the tree and the grid show, the DXF export, the reports and the distance choice write and
// measure what they should, a project opened while the stage stands is on the next live frame,
// the readouts read the stage and every zoom has its calibration, a picture loaded at start is
// shown, and every shown, enabled control of the command table answers with something visible.
#include "wholeprogram.h"

#include "calibrationcommands.h"
#include "distancemethodfm.h"
#include "filechoice.h"
#include "firststart.h"
#include "imageview.h"
#include "inifile.h"
#include "kdmessage.h"
#include "line.h"
#include "methodsetupfm.h"
#include "opener.h"
#include "regressionline.h"
#include "screencursor.h"
#include "services.h"
#include "simulatorwindow.h"
#include "spcform.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>

#include <fstream>
#include <map>
#include <set>

namespace {

using namespace wholeprogram;
namespace fs = std::filesystem;

// The big hole of the test part, radius 1 mm at (-4, 2), and the plate's left edge at X -6.
constexpr sim::Vec2 kBigHole{-4.0, 2.0};
constexpr double kBigHoleRadius = 1.0;
constexpr double kPlateLeftEdge = -6.0;

QPoint FramePixel(const sim::CameraGeometry& geometry, sim::Vec2 stage) {
    const sim::Vec2 pixel = geometry.StageToPixel(stage);
    return {static_cast<int>(std::lround(pixel.x)) - kCropLeft,
            static_cast<int>(std::lround(pixel.y)) - kCropTop};
}

void Drag(QWidget* view, QPoint from, QPoint to) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), view->mapToGlobal(QPointF(from)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + (to - from) * step / 4;
        QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), view->mapToGlobal(QPointF(to)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &release);
}

void Hover(QWidget* view, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

// The stage placed at once, then a few live frames of the new place (whatever the readouts show:
// another unit, zeroed scales).
bool PlaceStageAt(sim::Vec2 place) {
    sim::TheMachine().PlaceAt(sim::Axis::X, place.x);
    sim::TheMachine().PlaceAt(sim::Axis::Y, place.y);
    int frames = 0;
    const QMetaObject::Connection counting =
        QObject::connect(MainForm->timerLive, &QTimer::timeout, MainForm, [&] { ++frames; });
    const bool shown = WaitFor([&] { return frames > 3; });
    QObject::disconnect(counting);
    return shown;
}

// The stage placed over the circle and the circle measured with the interactive tool.
const TCircle* MeasureCircle(sim::Vec2 centre, double radius) {
    if (!PlaceStageAt(centre)) return nullptr;
    MainForm->Btn_ToolOfCircleMeasuring->click();
    const sim::CameraGeometry geometry = sim::Camera(sim::TheMachine()).Geometry();
    const std::size_t before = MainForm->GeometricSet.Elements.size();
    for (double degrees : {30.0, 150.0, 270.0}) {
        const double a = degrees * std::numbers::pi / 180.0;
        Click(MainForm->imageRawImage, Qt::LeftButton,
              FramePixel(geometry, {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)}));
    }
    Click(MainForm->imageRawImage, Qt::RightButton, FramePixel(geometry, centre));
    if (MainForm->GeometricSet.Elements.size() != before + 1) return nullptr;
    return dynamic_cast<const TCircle*>(MainForm->GeometricSet.Elements.back().get());
}

// The plate's left edge measured with the line-in-rectangle tool: a drag around it.
const TLine* MeasurePlateEdge() {
    if (!PlaceStageAt({kPlateLeftEdge, 0})) return nullptr;
    MainForm->Btn_LineInRectangle->click();
    const sim::CameraGeometry geometry = sim::Camera(sim::TheMachine()).Geometry();
    const std::size_t before = MainForm->GeometricSet.Elements.size();
    Drag(MainForm->imageRawImage, FramePixel(geometry, {kPlateLeftEdge - 0.3, 0.8}),
         FramePixel(geometry, {kPlateLeftEdge + 0.3, -0.8}));
    if (MainForm->GeometricSet.Elements.size() != before + 1) return nullptr;
    return dynamic_cast<const TLine*>(MainForm->GeometricSet.Elements.back().get());
}

// A pixel of the element in the drawing's hit map, where a click picks it.
QPoint DrawnPixelOf(std::size_t index) {
    const TImage& hits = MainForm->InspectionBackImage1->Picture;
    const QImage& map = hits.Picture();
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x)
            if (tavro::ColorFromRgb(map.pixel(x, y)) == index) return {x, y};
    ADD_FAILURE() << "element " << index << " is not on the drawing";
    return {};
}

// The mouse comes over the element, which lights up, and the right button picks it.
void PickInDrawing(std::size_t index) {
    const QPoint at = DrawnPixelOf(index);
    Hover(MainForm->InspectImg, at);
    Click(MainForm->InspectImg, Qt::RightButton, at);
}

void ShowPage(QWidget* page) {
    QTabBar* tabs = MainForm->PageControl1->tabBar();
    Click(tabs, Qt::LeftButton, tabs->tabRect(MainForm->PageControl1->indexOf(page)).center());
}

void ClickTreeNode(int row) {
    QTreeView* tree = MainForm->ObjectXTreeView;
    const QModelIndex item = tree->model()->index(row, 0);
    ASSERT_TRUE(item.isValid());
    Click(tree->viewport(), Qt::LeftButton, tree->visualRect(item).center());
}

// What the screen shows of the view, and its picture there: they are the same once the view shows
// its picture as it is.
bool ShowsItsPicture(TImageWidget* view) {
    QWidget* top = view->window();
    const QRect visible = view->visibleRegion().boundingRect();
    if (visible.isEmpty()) return false;
    const QPoint at = view->mapTo(top, visible.topLeft());
    const QImage shown = top->screen()
                             ->grabWindow(top->winId(), at.x(), at.y(), visible.width(), visible.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    return shown == view->Picture.Picture().copy(visible).convertToFormat(QImage::Format_RGB32);
}

// The files below the folder and their sizes. The program's own temporaries come and go while
// it runs (the running backup's writer): a listing that met one going is taken again.
std::map<std::string, std::uintmax_t> FilesIn(const fs::path& folder) {
    std::map<std::string, std::uintmax_t> files;
    for (int listing = 0; listing < 100; ++listing) {
        files.clear();
        std::error_code ec;
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code gone;
            if (!it->is_regular_file(gone)) continue;
            const std::uintmax_t size = it->file_size(gone);
            if (!gone) files[it->path().string()] = size;
        }
        if (!ec) break;
    }
    return files;
}

// Answers the modal dialogs the commands open: each dialog seen once goes to the handler, which
// uses the dialog's own controls.
class DialogResponder : public QObject {
public:
    explicit DialogResponder(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                ++Popups;
                popup->close();
            }
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog == last_) return;
            last_ = dialog;
            ++Answered;
            answer_(dialog);
        });
        timer_.start(10);
    }
    int Answered = 0;
    int Popups = 0;

private:
    std::function<void(QWidget*)> answer_;
    QTimer timer_;
    QWidget* last_ = nullptr;
};

// The distance dialog: a click on a candidate line (1 centre, 2 far sides, 3 near sides), the
// kind's "Set Default" box ticked when asked, then OK.
void ChooseDistance(QWidget* window, int candidate, bool makeDefault) {
    auto* dialog = dynamic_cast<TDistanceMethodFm*>(window);
    ASSERT_NE(dialog, nullptr);
    const bool circles = dialog->DistanceKind == 0;
    // Points on the candidate lines of the two figures.
    const QPoint onCircles[] = {{186, 166}, {186, 249}, {186, 83}};
    const QPoint onLine[] = {{186, 200}, {279, 150}, {93, 200}};
    Click(dialog->GeoView, Qt::LeftButton, (circles ? onCircles : onLine)[candidate - 1]);
    if (makeDefault) (circles ? dialog->TwoCircleCb : dialog->CircleLineCb)->click();
    dialog->Btn_OK->click();
}

class CommandProgram : public Program {
protected:
    // Two circles and the centre distance between them, through the drawing view.
    void MeasureTwoHoles() {
        ASSERT_NE(MeasureCircle(kBigHole, kBigHoleRadius), nullptr);
        ASSERT_NE(MeasureCircle(kHole, kHoleRadius), nullptr);
    }
    // The distance is kept as the line it measures.
    const TLine* CentreDistance() {
        MainForm->Btn_CenterToCenterDistance->click();
        const std::size_t before = MainForm->GeometricSet.Elements.size();
        PickInDrawing(0);
        PickInDrawing(1);
        if (MainForm->GeometricSet.Elements.size() != before + 1) return nullptr;
        return dynamic_cast<const TLine*>(MainForm->GeometricSet.Elements.back().get());
    }
    std::string GridCaption() const { return MainForm->ObjectIDPanel->text().toStdString(); }
    std::string CaptionOf(int index) const {
        return MessageTable().Text(1510) + std::to_string(index + 1) + " : " +
               MainForm->GeometricSet.GetElementTypeText(index);
    }
};

TEST_F(CommandProgram, TheDrawingShowsEachChangeAtOnceAndDeleteTakesWhatTheTreeShows) {
    MeasureTwoHoles();
    ShowPage(MainForm->TS_Geometric);
    ASSERT_TRUE(WaitFor([] { return ShowsItsPicture(MainForm->InspectImg); }));
    auto changedAndShown = [last = MainForm->InspectImg->Picture.Picture().copy()]() mutable {
        const QImage now = MainForm->InspectImg->Picture.Picture().copy();
        const bool changed = now != last;
        last = now;
        return changed && WaitFor([] { return ShowsItsPicture(MainForm->InspectImg); });
    };

    // A construction: the centre distance (the dialog asked, through the centres).
    DialogResponder centres([](QWidget* dialog) { ChooseDistance(dialog, 1, false); });
    const TLine* distance = CentreDistance();
    ASSERT_NE(distance, nullptr);
    EXPECT_EQ(centres.Answered, 1);
    EXPECT_NEAR(distance->GetLength(), 3.8, 0.001);
    EXPECT_TRUE(changedAndShown()) << "the construction";
    EXPECT_EQ(GridCaption(), CaptionOf(2));

    // Delete right after it takes what the tree and the grid show, the distance, not the circle
    // picked last; the grid follows, and Undo puts the distance back in its place.
    MainForm->E_DeletebyCall->trigger();
    ASSERT_EQ(MainForm->GeometricSet.Elements.size(), 2u);
    EXPECT_NE(dynamic_cast<const TCircle*>(MainForm->GeometricSet.Elements[1].get()), nullptr);
    EXPECT_TRUE(changedAndShown()) << "the deletion";
    EXPECT_EQ(GridCaption(), CaptionOf(1)) << "the grid follows";
    MainForm->E_Undo->trigger();
    ASSERT_EQ(MainForm->GeometricSet.Elements.size(), 3u);
    EXPECT_EQ(MainForm->GeometricSet.Elements[2].get(), distance);
    EXPECT_TRUE(changedAndShown()) << "the undo";

    // A selection: the mouse over the first circle lights it up; the tree chooses the second.
    Hover(MainForm->InspectImg, DrawnPixelOf(0));
    EXPECT_TRUE(changedAndShown()) << "the hover";
    EXPECT_EQ(GridCaption(), CaptionOf(0));
    const TElement* second = MainForm->GeometricSet.Elements[1].get();
    ClickTreeNode(1);
    EXPECT_TRUE(changedAndShown()) << "the tree's choice";
    EXPECT_EQ(GridCaption(), CaptionOf(1));

    // The circle the tree chose is deleted, and comes back as number 2.
    MainForm->E_DeletebyCall->trigger();
    ASSERT_EQ(MainForm->GeometricSet.Elements.size(), 2u);
    EXPECT_NE(MainForm->GeometricSet.Elements[1].get(), second);
    MainForm->E_Undo->trigger();
    ASSERT_EQ(MainForm->GeometricSet.Elements.size(), 3u);
    EXPECT_EQ(MainForm->GeometricSet.Elements[1].get(), second);
    EXPECT_EQ(GridCaption(), CaptionOf(1));
    EXPECT_TRUE(changedAndShown()) << "the second undo";
}

TEST_F(CommandProgram, DxfReportsAndTheFarSidesThroughTheWindow) {
    MeasureTwoHoles();
    // Geometric, "Options...": the far sides, made the default for two circles.
    {
        DialogResponder farSides([](QWidget* dialog) { ChooseDistance(dialog, 2, true); });
        MainForm->G_GoeMothod->trigger();
        EXPECT_EQ(farSides.Answered, 1);
    }
    const TLine* distance = CentreDistance();
    ASSERT_NE(distance, nullptr);
    EXPECT_NEAR(distance->GetLength(), 3.8 + kBigHoleRadius + kHoleRadius, 0.001);

    // The centre-to-line distance asks for its own kind: the far side from the plate's edge.
    ASSERT_NE(MeasurePlateEdge(), nullptr);
    const std::size_t line = MainForm->GeometricSet.Elements.size() - 1;
    {
        DialogResponder farSide([](QWidget* dialog) { ChooseDistance(dialog, 2, false); });
        MainForm->Btn_CenterToLineDistance->click();
        PickInDrawing(0);
        PickInDrawing(line);
        EXPECT_EQ(farSide.Answered, 1);
    }
    const auto* toLine = dynamic_cast<const TLine*>(MainForm->GeometricSet.Elements.back().get());
    ASSERT_NE(toLine, nullptr);
    EXPECT_NEAR(toLine->GetLength(), kBigHole.x - kPlateLeftEdge + kBigHoleRadius, 0.002);

    // "Export DXF" from the menu and from the button, the second named without an extension.
    tavro::FileChoiceRecorder files;
    files.Answer((Folder() / "menu.dxf").string());
    MainForm->DXF->trigger();
    files.Answer((Folder() / "button").string());
    MainForm->Btn_ExportDXF->click();
    for (const char* name : {"menu.dxf", "button.dxf"}) {
        SCOPED_TRACE(name);
        const std::string drawing = ReadText(Folder() / name);
        std::size_t circles = 0;
        for (std::size_t at = drawing.find("\nCIRCLE\n"); at != std::string::npos;
             at = drawing.find("\nCIRCLE\n", at + 1))
            ++circles;
        EXPECT_EQ(circles, 2u);
        EXPECT_NE(drawing.find("\nLINE\n"), std::string::npos);
        EXPECT_NE(drawing.find("EOF"), std::string::npos);
    }

    // The reports are written under the busy cursor and handed to the desktop.
    std::vector<std::pair<fs::path, bool>> opened;
    auto previous = tavro::SetOpenerHandler([&](const fs::path& file) {
        const QCursor* cursor = QApplication::overrideCursor();
        opened.emplace_back(file, cursor && cursor->shape() == Qt::WaitCursor);
        return true;
    });
    MainForm->Word1->trigger();
    MainForm->Excel1->trigger();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].first.extension(), ".docx");
    EXPECT_EQ(opened[1].first.extension(), ".xlsx");
    for (const auto& [file, busy] : opened) {
        EXPECT_GT(fs::file_size(file), 0u) << file;
        EXPECT_TRUE(busy) << file;
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(tavro::ScreenCursor(), crDefault);

    // Where no desktop program opens a report, the operator is told where it was written.
    tavro::SetOpenerHandler([](const fs::path&) { return false; });
    tavro::MessageBoxRecorder boxes;
    MainForm->Word1->trigger();
    tavro::SetOpenerHandler(std::move(previous));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    const std::string& told = boxes.Calls()[0].text;
    ASSERT_EQ(told.rfind(MessageTable().Text(6051) + "\n", 0), 0u) << told;
    EXPECT_TRUE(fs::is_regular_file(told.substr(told.find('\n') + 1))) << told;
}

TEST_F(CommandProgram, AProjectOpenedWhileTheStageStandsIsOnTheNextLiveFrame) {
    ASSERT_NE(MeasureHole(), nullptr);
    tavro::FileChoiceRecorder files;
    files.Answer((Folder() / "part.kdp").string());
    MainForm->SaveNewFile->trigger();
    ASSERT_TRUE(fs::is_regular_file(Folder() / "part.kdp"));
    // New asks whether to save the part first; the live image is empty again.
    {
        tavro::MessageBoxRecorder boxes;
        boxes.Answer(tavro::MsgResult::No);
        MainForm->New->trigger();
    }
    ASSERT_TRUE(WaitFor([] { return MainForm->MeasureUI.LiveElements.empty(); }));
    files.Answer((Folder() / "part.kdp").string());
    MainForm->Open->trigger();
    ASSERT_EQ(MainForm->GeometricSet.Elements.size(), 1u);
    EXPECT_TRUE(WaitFor([] { return MainForm->MeasureUI.LiveElements == std::vector<std::uint32_t>{0}; }));
    MainForm->E_DeletebyCall->trigger();
    EXPECT_TRUE(WaitFor([] { return MainForm->MeasureUI.LiveElements.empty(); }));
    MainForm->E_Undo->trigger();
    EXPECT_TRUE(WaitFor([] { return MainForm->MeasureUI.LiveElements == std::vector<std::uint32_t>{0}; }));
}

TEST_F(CommandProgram, TheReadoutsReadTheStageAndEveryZoomHasItsCalibration) {
    // Geometric, "DRO Digit Setup...": four millimetre digits; at four digits the readouts are the
    // stage's own position.
    {
        DialogResponder digits([](QWidget* window) {
            auto* dialog = dynamic_cast<TMethodSetUpFm*>(window);
            ASSERT_NE(dialog, nullptr);
            dialog->cbmmNoDRO->setFocus();
            while (dialog->cbmmNoDRO->currentIndex() < 4) {
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                QApplication::sendEvent(dialog->cbmmNoDRO, &down);
            }
            dialog->btnOK->click();
        });
        MainForm->G_Digit->trigger();
        ASSERT_EQ(digits.Answered, 1);
    }
    ASSERT_TRUE(PlaceStage(-4, 2));
    ASSERT_TRUE(WaitFor([] { return MainForm->Xdimension->text().trimmed() == "-4.0000"; }))
        << MainForm->Xdimension->text().toStdString();
    EXPECT_EQ(MainForm->Ydimension->text().trimmed(), "2.0000");

    // The simulator's zoom slider moved to 1500: where the zoom comes to rest the box chooses
    // "Zoom 1500" by itself, and choosing it by hand again keeps the hole right.
    auto* slider = MainForm->SimulatedMachine->Window().findChild<QSlider*>("zoom");
    ASSERT_NE(slider, nullptr);
    slider->setValue(1540);
    ASSERT_TRUE(WaitFor([] { return sim::TheMachine().Zoom() == 1500; }));
    QComboBox* box = MainForm->cbCalibrateFile;
    const int item = box->findText(QString::fromStdString(MessageTable().Text(6054)) + " 1500");
    ASSERT_GE(item, 4);
    ASSERT_TRUE(WaitFor([&] { return box->currentIndex() == item; }));
    const TCircle* chosen = MeasureCircle(kHole, kHoleRadius);
    ASSERT_NE(chosen, nullptr);
    EXPECT_NEAR(chosen->Diameter, 2 * kHoleRadius, 0.001);
    box->showPopup();
    QAbstractItemView* list = box->view();
    const QPoint at = list->visualRect(list->model()->index(item, 0)).center();
    ASSERT_TRUE(WaitFor([&] { return list->isVisible(); }));
    Click(list->viewport(), Qt::LeftButton, at);
    ASSERT_EQ(box->currentIndex(), item);
    const TCircle* right = MeasureHole();
    ASSERT_NE(right, nullptr);
    EXPECT_NEAR(right->Diameter, 2 * kHoleRadius, 0.001);
    EXPECT_NEAR(right->GetCenter().GlobalX, kHole.x, 0.001);
    EXPECT_NEAR(right->GetCenter().GlobalY, kHole.y, 0.001);
}

// A folder whose settings ask for a picture at start, and the picture the operator then chooses.
class PictureAtStart : public CommandProgram {
protected:
    void PrepareFolder(const fs::path& folder) override {
        QImage picture(640, 480, QImage::Format_RGB888);
        picture.fill(QColor(10, 200, 30));
        picture.save(QString::fromStdString((folder / "part.bmp").string()), "BMP");
        std::ofstream(folder / "TAVRO.INI") << "[MainForm]\nbLoadImgeFile=1\n";
        files_.Answer((folder / "part.bmp").string());
    }
    tavro::FileChoiceRecorder files_;
};

TEST_F(PictureAtStart, TheChosenPictureIsShownInPlaceOfTheCamera) {
    ASSERT_EQ(files_.Calls().size(), 1u);
    EXPECT_TRUE(MainForm->LoadBmp->isChecked());
    // Live frames go by and the picture stays.
    const int ticks = MainForm->CameraStartCount;
    ASSERT_TRUE(WaitFor([&] { return MainForm->CameraStartCount > ticks || !MainForm->CameraStartPending; }));
    int frames = 0;
    QObject::connect(MainForm->timerLive, &QTimer::timeout, MainForm, [&] { ++frames; });
    ASSERT_TRUE(WaitFor([&] { return frames > 3; }));
    EXPECT_EQ(MainForm->imageRawImage->Picture.Picture().pixel(320, 20), qRgb(10, 200, 30));
}

TEST_F(CommandProgram, TheKeysOfTheTableAnswer) {
    ASSERT_NE(MeasureHole(), nullptr);
    MainForm->activateWindow();
    ASSERT_TRUE(WaitFor([] { return MainForm->isActiveWindow(); }));
    tavro::MessageBoxRecorder boxes;
    tavro::FileChoiceRecorder files;
    // Ctrl+N with a part asks whether to save it first (Cancel keeps it).
    boxes.Answer(tavro::MsgResult::Cancel);
    QTest::keyClick(MainForm, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(1500));
    // Ctrl+S of an unnamed project, Ctrl+Alt+S and Ctrl+O ask for a file.
    QTest::keyClick(MainForm, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(MainForm, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(files.Calls().size(), 2u);
    boxes.Answer(tavro::MsgResult::Cancel);
    QTest::keyClick(MainForm, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(boxes.Calls().size(), 2u);
    // Del takes the last collected point back after its question.
    boxes.Answer(tavro::MsgResult::No);
    QTest::keyClick(MainForm, Qt::Key_Delete);
    ASSERT_EQ(boxes.Calls().size(), 3u);
    EXPECT_EQ(boxes.Calls()[2].text, MessageTable().Text(2614));
    // F4 shows the SPC window although its menu is an engineer's.
    ASSERT_FALSE(MainForm->Windows->isVisible());
    QTest::keyClick(MainForm, Qt::Key_F4);
    EXPECT_TRUE(WaitFor([] { return SpcFm->isVisible(); }));
    EXPECT_TRUE(MainForm->W_SPC->isChecked());
    // Back in the main window, F4 closes it again.
    MainForm->activateWindow();
    ASSERT_TRUE(WaitFor([] { return MainForm->isActiveWindow(); }));
    QTest::keyClick(MainForm, Qt::Key_F4);
    EXPECT_TRUE(WaitFor([] { return !SpcFm->isVisible(); }));
}

// Ctrl+O right after a project was saved or opened asks nothing of the part; once the part
// changed it asks "Save File?" again.
TEST_F(CommandProgram, OpenAsksToSaveOnlyAPartChangedSinceItsFile) {
    ASSERT_NE(MeasureHole(), nullptr);
    MainForm->activateWindow();
    ASSERT_TRUE(WaitFor([] { return MainForm->isActiveWindow(); }));
    tavro::MessageBoxRecorder boxes;
    tavro::FileChoiceRecorder files;
    const std::string file = (Folder() / "kept.kdp").string();
    files.Answer(file);
    QTest::keyClick(MainForm, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(files.Calls().size(), 1u);
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        files.Answer(file);
        QTest::keyClick(MainForm, Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(files.Calls().size(), 2u + open);
        EXPECT_TRUE(boxes.Calls().empty());
        ASSERT_EQ(MainForm->GeometricSet.Elements.size(), 1u);
    }
    // A change since: the question comes back, and Cancel keeps the part.
    ASSERT_NE(MeasureHole(), nullptr);
    boxes.Answer(tavro::MsgResult::Cancel);
    QTest::keyClick(MainForm, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(1500));
    EXPECT_EQ(files.Calls().size(), 3u);
    EXPECT_EQ(MainForm->GeometricSet.Elements.size(), 2u);
}

// ---- Every control of the table answers ----

// Whether the operator can reach the control now: shown and enabled, its menus and its panel too.
// A control on another page of the page control counts: its tab is a click away.
bool Reachable(QObject* control) {
    if (auto* action = qobject_cast<QAction*>(control)) {
        if (!action->isVisible() || !action->isEnabled()) return false;
        for (QObject* holder : action->associatedObjects()) {
            // A top-level menu, or an item the window holds for its key.
            if (holder == MainForm->menuBar()) return true;
            if (holder == MainForm && !action->shortcut().isEmpty()) return true;
            auto* menu = qobject_cast<QMenu*>(holder);
            if (!menu) continue;
            // The element and coordinate menus open from their views.
            if (menu == MainForm->PopupMenu1) return true;
            if (menu == MainForm->PopupMenuCoor) return MainForm->tbCoor->isVisibleTo(MainForm);
            if (Reachable(menu->menuAction())) return true;
        }
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(control);
    if (!widget || !widget->isEnabled()) return false;
    for (QWidget* w = widget; w && w != MainForm; w = w->parentWidget()) {
        const int page = MainForm->PageControl1->indexOf(w);
        if (page >= 0) return MainForm->PageControl1->isTabVisible(page);
        if (w->isHidden()) return false;
    }
    return true;
}

QWidget* PageOf(QWidget* widget) {
    for (QWidget* w = widget; w && w != MainForm; w = w->parentWidget())
        if (MainForm->PageControl1->indexOf(w) >= 0) return w;
    return nullptr;
}

// What the operator can see: the window (less the live camera picture), the other windows shown,
// the menus' ticks, the boxes, dialogs, file choices and files, the desktop's opened files, and
// the state the window shows (the part, the tool, the picks, the cursor).
struct Sight {
    QImage Window;
    std::set<const QWidget*> Windows;
    std::map<const QAction*, bool> Ticks;
    int Boxes = 0, Choices = 0, Dialogs = 0, Opened = 0, Sites = 0;
    std::map<std::string, std::uintmax_t> Files;
    std::vector<const TElement*> Part;
    int Current = 0, DragAction = 0, Mode = 0, Tool = 0, Picks = 0, StagePoints = 0;
    bool operator==(const Sight&) const = default;
};

class Walk : public CommandProgram {
protected:
    Sight Look() const {
        Sight sight;
        sight.Window = MainForm->grab().toImage();
        if (MainForm->PageControl1->currentWidget() == MainForm->TS_Image) {
            QPainter blank(&sight.Window);
            blank.fillRect(
                QRect(MainForm->imageRawImage->mapTo(MainForm, QPoint()), MainForm->imageRawImage->size()),
                Qt::black);
        }
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window != static_cast<QWidget*>(&MainForm->SimulatedMachine->Window()))
                sight.Windows.insert(window);
        for (const QAction* action : MainForm->findChildren<QAction*>())
            if (action->isCheckable()) sight.Ticks[action] = action->isChecked();
        sight.Boxes = boxes;
        sight.Choices = choices;
        sight.Dialogs = responder ? responder->Answered + responder->Popups : 0;
        sight.Opened = opened;
        sight.Sites = sites;
        sight.Files = FilesIn(Folder());
        for (const auto& element : MainForm->GeometricSet.Elements)
            sight.Part.push_back(element.get());
        sight.Current = MainForm->GeometricSet.Current;
        sight.DragAction = MainForm->GeometricSet.DragAction;
        sight.Mode = MainForm->GeometricSet.MeasureMode;
        sight.Tool = MainForm->MeasureUI.Measure.ToolCode;
        sight.Picks = static_cast<int>(MainForm->MeasureUI.Measure.PickedPoints.size());
        sight.StagePoints = static_cast<int>(MainForm->MeasureUI.StagePoints.size());
        return sight;
    }

    // The control used as the operator would; false when it turned out disabled at that moment
    // (an item of the element menu that does not apply).
    bool Use(QObject* control) {
        bool used = true;
        if (auto* action = qobject_cast<QAction*>(control)) {
            const bool popup = action->associatedObjects().contains(MainForm->PopupMenu1);
            if (popup) MainForm->PopupMenu1->popup(MainForm->ObjectXTreeView->mapToGlobal(QPoint(10, 10)));
            used = action->isEnabled();
            if (used) action->trigger();
            if (popup) MainForm->PopupMenu1->hide();
        } else if (auto* widget = qobject_cast<QWidget*>(control)) {
            if (QWidget* page = PageOf(widget); page && MainForm->PageControl1->currentWidget() != page)
                ShowPage(page);
            if (auto* button = qobject_cast<QToolButton*>(widget)) {
                button->click();
            } else if (auto* upDown = qobject_cast<QSpinBox*>(widget)) {
                upDown->stepUp();
            } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
                // The next item chosen from the open list.
                box->showPopup();
                QAbstractItemView* list = box->view();
                const int item = (box->currentIndex() + 1) % box->count();
                Click(list->viewport(), Qt::LeftButton,
                      list->visualRect(list->model()->index(item, 0)).center());
            }
        }
        // What the command started shows within a few turns of the event loop.
        for (int turn = 0; turn < 5; ++turn)
            QApplication::processEvents();
        return used;
    }

    // Each control used once (after its own preparation, where it has one); the names of those
    // after which nothing the operator sees changed.
    std::vector<std::string> Pass(const std::vector<std::string>& only,
                                  const std::map<std::string, std::function<void()>>& prepare = {}) {
        std::vector<std::string> silent;
        for (const auto& [name, control] : MainForm->CommandedControls()) {
            if (!only.empty() && std::find(only.begin(), only.end(), name) == only.end()) continue;
            if (const auto found = prepare.find(name); found != prepare.end()) found->second();
            if (!Reachable(control)) continue;
            const Sight before = Look();
            if (!Use(control)) continue;
            if (MainForm->isHidden()) ADD_FAILURE() << name << " closed the program";
            if (Look() == before) silent.push_back(name);
        }
        return silent;
    }

    int boxes = 0, choices = 0, opened = 0, sites = 0;
    std::unique_ptr<DialogResponder> responder;
};

TEST_F(Walk, EveryShownEnabledControlDoesSomethingTheOperatorSees) {
    MeasureTwoHoles();
    // The part kept, to be opened again before the second pass.
    {
        tavro::FileChoiceRecorder files;
        files.Answer((Folder() / "walk.kdp").string());
        MainForm->SaveNewFile->trigger();
        ASSERT_TRUE(fs::is_regular_file(Folder() / "walk.kdp"));
    }
    // Every question is answered No (or Cancel), every file choice cancelled, every dialog closed
    // with its own close, every file and address handed to the desktop recorded.
    bool keepPart = true;
    std::optional<std::string> chosen;
    const auto previousBoxes =
        tavro::SetMessageBoxHandler([&](const std::string&, const std::string&, tavro::MsgButtons buttons) {
            ++boxes;
            switch (buttons) {
            case tavro::MsgButtons::YesNo:
                return tavro::MsgResult::No;
            case tavro::MsgButtons::YesNoCancel:
                return keepPart ? tavro::MsgResult::Cancel : tavro::MsgResult::No;
            case tavro::MsgButtons::OkCancel:
            case tavro::MsgButtons::RetryCancel:
                return tavro::MsgResult::Cancel;
            default:
                return tavro::MsgResult::Ok;
            }
        });
    const auto previousChoices = tavro::SetFileChoiceHandler(
        [&](tavro::FileChoiceKind, const std::string&, const std::string&) -> std::optional<std::string> {
            ++choices;
            return std::exchange(chosen, std::nullopt);
        });
    const auto previousOpener = tavro::SetOpenerHandler([this](const fs::path&) {
        ++opened;
        return true;
    });
    AboutBox->OpenUrl = [this](const QUrl&) { ++sites; };
    responder = std::make_unique<DialogResponder>([](QWidget* dialog) {
        if (auto* modal = qobject_cast<QDialog*>(dialog))
            modal->reject();
        else
            dialog->close();
    });

    // First as the program stands after two holes; then once more for those that had nothing to
    // do, with the part opened again and one of it deleted, a pick waiting on the live image, the
    // view zoomed, a construction under way, a node chosen and the other choices taken.
    std::vector<std::string> silent = Pass({});
    if (!MainForm->P_Camera->isChecked()) MainForm->P_Camera->trigger();
    keepPart = false;
    chosen = (Folder() / "walk.kdp").string();
    MainForm->Open->trigger();
    keepPart = true;
    ASSERT_EQ(MainForm->GeometricSet.Elements.size(), 2u);
    MainForm->E_DeletebyCall->trigger();
    MainForm->Btn_ToolOfCircleAutoMeasuring->click();
    ASSERT_TRUE(PlaceStageAt(kHole));
    Click(MainForm->imageRawImage, Qt::LeftButton,
          FramePixel(sim::Camera(sim::TheMachine()).Geometry(), {kHole.x + kHoleRadius, kHole.y}));
    ASSERT_FALSE(MainForm->MeasureUI.Measure.PickedPoints.empty());
    MainForm->Btn_inch->click();
    MainForm->Btn_CenterToCenterDistance->click();
    ClickTreeNode(0);
    // Fitting the view answers once the view is zoomed in (an undo on the way fits it).
    const auto zoomIn = [] {
        ShowPage(MainForm->TS_Geometric);
        MainForm->E_SelectView->trigger();
        Drag(MainForm->InspectImg, {100, 100}, {200, 180});
    };
    silent = Pass(silent, {{"E_FillView", zoomIn}, {"Btn_BestFittedWindow", zoomIn}});
    EXPECT_TRUE(silent.empty()) << [&] {
        std::string names;
        for (const std::string& name : silent)
            names += name + " ";
        return names;
    }();

    responder.reset();
    tavro::SetOpenerHandler(previousOpener);
    tavro::SetFileChoiceHandler(previousChoices);
    tavro::SetMessageBoxHandler(previousBoxes);
}

} // namespace
