// The main window as a new user reads it, through the whole program and the user's own controls:
// every tool button shows a glyph of its own with its caption as the tool tip in the language
// chosen from the Language menu.
#include "mainform.h"

#include "captions.h"
#include "editablegrid.h"
#include "filechoice.h"
#include "files.h"
#include "geometricset.h"
#include "imagewidget.h"
#include "kdmessage.h"
#include "oneofeach.h"
#include "recordingcanvas.h"
#include "screens.h"
#include "services.h"
#include "shapefm.h"
#include "spcform.h"
#include "stringgridwidget.h"
#include "toolglyphs.h"
#include "uisetupform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include "wholeprogram.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The tool bars and the panel of view buttons above the drawing.
const char* const kToolStrips[] = {"ToolBar1", "ToolBar2", "ToolBar5", "tbGeoBasic",
                                   "tbGeo",    "tbImage",  "Panel6"};

std::vector<QToolButton*> ToolButtons() {
    std::vector<QToolButton*> buttons;
    for (const char* strip : kToolStrips) {
        auto* holder = MainForm->findChild<QWidget*>(strip);
        EXPECT_NE(holder, nullptr) << strip;
        if (!holder) continue;
        for (QToolButton* button : holder->findChildren<QToolButton*>())
            buttons.push_back(button);
    }
    return buttons;
}

QAction* LanguageItem(int language) {
    QAction* items[] = {MainForm->L_English, MainForm->L_TriditionalChinese, MainForm->L_SimplifiedChinese};
    return items[language];
}

// The button's caption as the caption rows give it in the language: its hint, or the caption of
// the control it takes its tip from.
QString HintOf(const QString& button, int language) {
    const std::string source(ToolTipSource(button.toStdString()));
    for (const TCaptionRow& row : CaptionRowsOf("TMainForm")) {
        const std::string property = row.Property;
        if (source != row.Object ||
            (property != "Hint" && (source == button.toStdString() || property != "Caption")))
            continue;
        if (row.Texts[language]) return QString::fromUtf8(row.Texts[language]);
        if (row.MessageText >= 0) return QString::fromStdString(MessageTable().Text(row.MessageText));
    }
    return {};
}

QImage GlyphOf(const QToolButton* button) {
    return button->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
}

int InkedPixels(const QImage& image) {
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 128;
    return inked;
}

using Readability = wholeprogram::Program;

TEST_F(Readability, EveryToolButtonShowsItsOwnGlyphAndItsCaptionAsTipInEachLanguage) {
    const std::vector<QToolButton*> buttons = ToolButtons();
    ASSERT_GT(buttons.size(), 70u);
    std::set<std::string> shown;
    for (QToolButton* button : buttons)
        shown.insert(button->objectName().toStdString());
    for (std::string_view drawn : ToolGlyphButtons())
        EXPECT_TRUE(shown.count(std::string(drawn)))
            << "the glyph table names " << drawn << ", which the window lacks";

    // One glyph per command: buttons that share a handler may share it.
    const std::set<std::set<std::string>> sharing = {
        {"Btn_ShowCrossMark", "SpeedButton47"},
        {"Btn_ObjectOfPointMeasuring", "Btn_ObjectOfPointMeasuring2"}};
    std::map<QByteArray, std::set<std::string>> byGlyph;
    for (QToolButton* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        const QImage glyph = GlyphOf(button);
        EXPECT_GT(InkedPixels(glyph), 12);
        const QByteArray key = QCryptographicHash::hash(
            QByteArray(reinterpret_cast<const char*>(glyph.constBits()), glyph.sizeInBytes()),
            QCryptographicHash::Md5);
        byGlyph[key].insert(button->objectName().toStdString());
    }
    for (const auto& [key, names] : byGlyph) {
        if (names.size() > 1) {
            EXPECT_TRUE(sharing.count(names)) << "one glyph for " << *names.begin() << " and others";
        }
    }

    for (int language : {1, 2, 0}) {
        SCOPED_TRACE(language);
        LanguageItem(language)->trigger();
        for (QToolButton* button : buttons) {
            // The design's placeholder that clears a pending selection is never shown.
            if (button->objectName() == "temp1SBtn") continue;
            const QString expected = HintOf(button->objectName(), language);
            EXPECT_FALSE(expected.isEmpty()) << button->objectName().toStdString() << " has no caption";
            EXPECT_EQ(button->toolTip().toStdString(), expected.toStdString())
                << button->objectName().toStdString();
        }
        // The readout panel's buttons keep their short texts and follow the language by their tips.
        for (const char* name : {"Btn_Home", "Btn_LocalMachineSwitch", "Btn_ClearXY", "Btn_Reset", "Btn_XY",
                                 "Btn_RA", "Btn_mm", "Btn_inch", "Btn_dd", "Btn_dms"}) {
            auto* button = MainForm->findChild<QToolButton*>(name);
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(button->toolTip().toStdString(), HintOf(name, language).toStdString()) << name;
        }
    }
}

// File, "Show ImageBox": the live image in a window of its own, the main window as it was; the
// second time, or its close button, puts it back, and the window is as at the start.
TEST_F(Readability, ShowImageBoxGivesTheLiveImageItsOwnWindowAndTwiceReturnsToTheStart) {
    QWidget* image = MainForm->imageRawImage;
    const QRect window = MainForm->geometry();
    const QSize pages = MainForm->PageControl1->size();
    QWidget* page = MainForm->ScrollBox1->parentWidget();
    const QRect place = MainForm->ScrollBox1->geometry();
    ASSERT_TRUE(WaitFor([&] { return image->isVisible(); }));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        MainForm->ShowImageBox1->trigger();
        EXPECT_TRUE(MainForm->ShowImageBox1->isChecked());
        ASSERT_TRUE(WaitFor([&] { return image->isVisible() && image->window() != MainForm; }));
        QWidget* box = image->window();
        EXPECT_TRUE(box->isVisible());
        // The whole picture in view, and the main window untouched.
        EXPECT_GE(MainForm->ScrollBox1->viewport()->width(), 640);
        EXPECT_GE(MainForm->ScrollBox1->viewport()->height(), 480);
        EXPECT_EQ(MainForm->geometry(), window);
        EXPECT_EQ(MainForm->PageControl1->size(), pages);
        if (round == 0)
            MainForm->ShowImageBox1->trigger();
        else
            box->close();
        EXPECT_FALSE(MainForm->ShowImageBox1->isChecked());
        ASSERT_TRUE(WaitFor([&] { return image->isVisible() && image->window() == MainForm; }));
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(MainForm->ScrollBox1->parentWidget(), page);
        EXPECT_TRUE(WaitFor([&] { return MainForm->ScrollBox1->geometry() == place; }));
        EXPECT_EQ(MainForm->geometry(), window);
        EXPECT_EQ(MainForm->PageControl1->size(), pages);
    }
}

// The project's file through the File menu: the dialogs open in the machine folder's project
// folder, the title names the open project, and after Open both Save and "Save File?" Yes write
// that file without asking for a name; a part its file holds as it stands is closed unasked.
TEST_F(Readability, FileDialogsStartInTheProjectFolderAndTheTitleNamesTheOpenProject) {
    using namespace wholeprogram;
    const QString caption = MainForm->windowTitle();
    const std::filesystem::path projects = tavro::MachineFolder() / tavro::kProjectFolderName;
    const std::filesystem::path file = projects / "first.kdp";
    ASSERT_TRUE(PlaceStage(kHole.x, kHole.y));
    ASSERT_NE(MeasureHole(), nullptr);
    tavro::MessageBoxRecorder boxes;
    tavro::FileChoiceRecorder files;
    files.Answer(file.string());
    MainForm->SaveNewFile->trigger();
    ASSERT_EQ(files.Calls().size(), 1u);
    EXPECT_EQ(files.Calls()[0].folder, projects.string());
    EXPECT_EQ(MainForm->windowTitle(), caption + " - first.kdp");

    // The part is in its file as it stands: New asks nothing.
    MainForm->New->trigger();
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(MainForm->windowTitle(), caption);
    files.Answer(file.string());
    MainForm->Open->trigger();
    ASSERT_EQ(files.Calls().size(), 2u);
    EXPECT_EQ(files.Calls()[1].folder, projects.string());
    EXPECT_EQ(MainForm->GeometricSet.Elements.size(), 1u);
    EXPECT_EQ(MainForm->windowTitle(), caption + " - first.kdp");

    const auto elementsIn = [](const std::filesystem::path& name) {
        TGeometricSet set;
        return set.LoadFromFile(name.string()) ? set.Elements.size() : std::size_t{0};
    };
    ASSERT_NE(MeasureHole(), nullptr);
    MainForm->Save->trigger();
    EXPECT_EQ(files.Calls().size(), 2u);
    EXPECT_EQ(elementsIn(file), 2u);
    ASSERT_NE(MeasureHole(), nullptr);
    boxes.Answer(tavro::MsgResult::Yes); // "Save File?"
    MainForm->New->trigger();
    EXPECT_EQ(files.Calls().size(), 2u);
    EXPECT_EQ(elementsIn(file), 3u);
    EXPECT_TRUE(MainForm->GeometricSet.Elements.empty());
    EXPECT_EQ(MainForm->windowTitle(), caption);
}

// Each kind of file's dialog opens where a file of that kind was last chosen, in the next run
// too: the settings file keeps the folder. A folder removed since opens the project folder.
TEST_F(Readability, FileDialogsOpenWhereTheirKindOfFileWasLastChosenAlsoAfterARestart) {
    namespace fs = std::filesystem;
    using namespace wholeprogram;
    const fs::path parts = Folder() / "parts";
    const fs::path drawings = Folder() / "drawings";
    fs::create_directories(parts);
    fs::create_directories(drawings);
    ASSERT_TRUE(PlaceStage(kHole.x, kHole.y));
    ASSERT_NE(MeasureHole(), nullptr);
    tavro::MessageBoxRecorder boxes;
    const auto opensIn = [](QAction* item) {
        tavro::FileChoiceRecorder files; // cancels
        item->trigger();
        return files.Calls().empty() ? std::string("no dialog") : files.Calls().back().folder;
    };
    {
        tavro::FileChoiceRecorder files;
        files.Answer((parts / "plate.kdp").string());
        files.Answer((drawings / "plate.dxf").string());
        MainForm->SaveNewFile->trigger();
        MainForm->DXF->trigger();
        ASSERT_EQ(files.Calls().size(), 2u);
    }
    EXPECT_EQ(opensIn(MainForm->DXFINPUT), drawings.string());

    boxes.Answer(tavro::MsgResult::Yes); // the exit question
    MainForm->Exit->trigger();
    ASSERT_TRUE(MainForm->Closed());
    program.reset();
    const std::string settings = ReadText(Folder() / "TAVRO.INI");
    EXPECT_NE(settings.find("[FileFolders]\nkdp=" + parts.string() + "\ndxf=" + drawings.string() + "\n"),
              std::string::npos)
        << settings;
    fs::remove_all(drawings);
    program = std::make_unique<TProgram>(10);
    ASSERT_TRUE(program->Start());
    EXPECT_EQ(opensIn(MainForm->Open), parts.string());
    EXPECT_EQ(opensIn(MainForm->SaveNewFile), parts.string());
    const fs::path projects = tavro::MachineFolder() / tavro::kProjectFolderName;
    EXPECT_EQ(opensIn(MainForm->DXF), projects.string());
    EXPECT_EQ(opensIn(MainForm->DXFINPUT), projects.string());
}

// The windows the menus open without holding the main window open centred on the screen, not
// in its corner over the main window's menus.
TEST_F(Readability, TheWindowsOpenedBesideTheMainWindowOpenCentredOnTheScreen) {
    using namespace wholeprogram;
    ASSERT_TRUE(PlaceStage(kHole.x, kHole.y));
    ASSERT_NE(MeasureHole(), nullptr); // the tolerance dialog shows only for an element
    const struct {
        QAction* item;
        QWidget* window;
    } opened[] = {
        {MainForm->W_SPC, SpcFm}, {MainForm->UISetup, UISetupForm}, {MainForm->PopmenuDetail, ShapeFm}};
    for (const auto& o : opened) {
        SCOPED_TRACE(o.window->objectName().toStdString());
        o.item->trigger();
        ASSERT_TRUE(WaitFor([&] { return o.window->isVisible(); }));
        QApplication::processEvents();
        const QRect room = o.window->screen()->availableGeometry();
        const QRect frame = o.window->frameGeometry();
        EXPECT_LE(std::abs(frame.center().x() - room.center().x()), 2);
        if (frame.height() < room.height()) {
            EXPECT_LE(std::abs(frame.center().y() - room.center().y()), 2);
        }
        o.window->close();
    }
}

// The element of the part chosen with a click on its row of the element tree.
void ChooseInTree(int index) {
    auto* tree = static_cast<QTreeView*>(MainForm->ObjectXTreeView);
    QApplication::processEvents();
    const QModelIndex item = tree->model()->index(index, 0);
    ASSERT_TRUE(item.isValid()) << index;
    tree->scrollTo(item);
    const QRect row = tree->visualRect(item);
    wholeprogram::Click(tree->viewport(), Qt::LeftButton, QPoint(row.left() + 60, row.center().y()));
    QApplication::processEvents();
    ASSERT_EQ(MainForm->GeometricSet.Current, index);
}

// A caption shown whole in its control: on one line within it, or wrapped at its blanks within it.
void ExpectWhole(const QLabel& label, const QWidget& room) {
    SCOPED_TRACE(label.objectName().toStdString() + ": " + label.text().toStdString());
    const QFontMetrics metrics(label.font());
    const int width = label.contentsRect().width();
    if (label.wordWrap()) {
        for (const QString& word : label.text().split(' ', Qt::SkipEmptyParts))
            EXPECT_LE(metrics.horizontalAdvance(word), width);
        EXPECT_LE(label.heightForWidth(label.width()), label.height());
    } else {
        EXPECT_LE(metrics.horizontalAdvance(label.text()), width);
    }
    EXPECT_TRUE(QRect(QPoint(0, 0), room.size()).contains(label.geometry()));
}

// Every text the tolerance dialog shows, whole: each cell of the content grid (all its rows) within
// its column and the columns within the grid's view; every caption of every page within its
// control and its page, no control over another; each item of the reference boxes within the box;
// the button's caption.
void ExpectToleranceDialogWhole() {
    TShapeFm& dialog = *ShapeFm;
    TEditableGrid& grid = *dialog.StringGrid1;
    const TStringGrid& cells = *grid.Grid();
    TRecordingCanvas canvas(grid.viewport()->width(), 4000);
    grid.PaintCells(canvas);
    int texts = 0;
    for (const TCanvasCall& call : canvas.CallsOf("TextOut")) {
        if (call.Text.empty()) continue;
        const QPoint at(call.Args[0], call.Args[1]);
        for (int row = 0; row < cells.RowCount(); ++row)
            for (int col = 0; col < cells.ColCount(); ++col) {
                const QRect cell = grid.CellRect(col, row);
                if (!cell.contains(at)) continue;
                TCanvas measure(1, 1);
                measure.Font = call.Font;
                ++texts;
                EXPECT_LE(at.x() + measure.TextWidth(call.Text), cell.right() + 1)
                    << "column " << col << ": " << call.Text;
                EXPECT_LE(cell.right() + 1, grid.viewport()->width()) << "column " << col << " out of view";
            }
    }
    EXPECT_GT(texts, 6);

    const QWidget& page = *dialog.PageControl1->currentWidget();
    for (int k = 0; k < dialog.PageControl1->count(); ++k) {
        const QWidget* sheet = dialog.PageControl1->widget(k);
        const QList<QWidget*> controls = sheet->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (const QWidget* control : controls) {
            if (control->isHidden()) continue;
            EXPECT_TRUE(QRect(QPoint(0, 0), page.size()).contains(control->geometry()))
                << control->objectName().toStdString() << " leaves its page";
            for (const QWidget* other : controls)
                if (other != control && !other->isHidden()) {
                    EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                        << control->objectName().toStdString() << " over "
                        << other->objectName().toStdString();
                }
        }
        for (const QLabel* label : sheet->findChildren<QLabel*>())
            if (!label->text().isEmpty()) ExpectWhole(*label, page);
        for (const QComboBox* box : sheet->findChildren<QComboBox*>()) {
            QStyleOptionComboBox option;
            option.initFrom(box);
            const QRect field =
                box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
            const QFontMetrics metrics(box->font());
            for (int item = 0; item < box->count(); ++item)
                EXPECT_LE(metrics.horizontalAdvance(box->itemText(item)) + 2, field.width())
                    << box->objectName().toStdString() << ": " << box->itemText(item).toStdString();
        }
    }
    const QPushButton& ok = *dialog.Btn_OK;
    EXPECT_LE(QFontMetrics(ok.font()).horizontalAdvance(ok.text()) +
                  2 * ok.style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &ok),
              ok.width());
    EXPECT_TRUE(QRect(QPoint(0, 0), dialog.size()).contains(ok.geometry()));
}

// A grid cell's text whole in its cell: on one line, or on two broken at a blank.
bool CellShowsWhole(const QTableWidget& grid, int row, int col) {
    const QTableWidgetItem* cell = grid.item(row, col);
    const QFontMetrics metrics(grid.font());
    const int width = grid.columnWidth(col) - 8;
    if (metrics.horizontalAdvance(cell->text()) <= width) return true;
    const QRect needed = metrics.boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, cell->text());
    return needed.width() <= width && needed.height() <= grid.rowHeight(row);
}

// In each language every column of the window's grids (the object grid, the SPC window's) is as
// wide as its widest text, every text of the tolerance dialog shows whole, for every kind of
// element, and every list of the user-interface set-up shows its longest item without scrolling
// sideways.
TEST_F(Readability, EveryGridColumnAndListFitsItsTextsInEachLanguage) {
    // A part with one element of every kind, opened as a project.
    const std::filesystem::path file = Folder() / "every kind.kdp";
    {
        TGeometricSet part;
        ASSERT_TRUE(AddOneOfEachKind(part));
        ASSERT_TRUE(part.SaveToFile(file.string()));
    }
    {
        tavro::FileChoiceRecorder files;
        files.Answer(file.string());
        MainForm->Open->trigger();
    }
    const int elements = static_cast<int>(MainForm->GeometricSet.Elements.size());
    ASSERT_GE(elements, 12);
    MainForm->PopmenuDetail->trigger();
    ASSERT_TRUE(WaitFor([] { return ShapeFm->isVisible(); }));
    MainForm->W_SPC->trigger();
    MainForm->UISetup->trigger();
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        LanguageItem(language)->trigger();
        QApplication::processEvents();
        for (int element = 0; element < elements; ++element) {
            SCOPED_TRACE(MainForm->GeometricSet.Elements[static_cast<std::size_t>(element)]->GetName());
            ChooseInTree(element);
            QList<QTableWidget*> grids = MainForm->findChildren<QTableWidget*>();
            if (element == 0)
                for (QTableWidget* grid : SpcFm->findChildren<QTableWidget*>())
                    grids.push_back(grid);
            ASSERT_GE(grids.size(), element == 0 ? 5 : 1);
            for (QTableWidget* grid : grids) {
                if (auto* view = dynamic_cast<TStringGridWidget*>(grid)) view->Refresh();
                for (int col = 0; col < grid->columnCount(); ++col) {
                    if (grid->isColumnHidden(col)) continue;
                    for (int row = 0; row < grid->rowCount(); ++row) {
                        const QTableWidgetItem* cell = grid->item(row, col);
                        if (grid->isRowHidden(row) || !cell || cell->text().isEmpty()) continue;
                        EXPECT_TRUE(CellShowsWhole(*grid, row, col))
                            << grid->objectName().toStdString() << " column " << col << ": "
                            << cell->text().toStdString();
                    }
                }
            }
            ExpectToleranceDialogWhole();
        }
        QTabWidget* pages = UISetupForm->PageControl1;
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            QApplication::processEvents();
            for (QListWidget* list : pages->widget(page)->findChildren<QListWidget*>()) {
                EXPECT_LE(list->sizeHintForColumn(0), list->viewport()->width())
                    << list->objectName().toStdString();
            }
        }
    }
}

// The object grid's four captions stand whole in its view in each language, beside each other or
// wrapped at a blank, without scrolling sideways: what a new user reads first.
TEST_F(Readability, TheObjectGridShowsItsCaptionsWholeInEachLanguage) {
    QTableWidget* results = MainForm->ObjectStringGrid;
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        LanguageItem(language)->trigger();
        QApplication::processEvents();
        for (int col = 0; col < results->columnCount(); ++col) {
            const QTableWidgetItem* caption = results->item(0, col);
            ASSERT_NE(caption, nullptr);
            EXPECT_EQ(caption->text().toStdString(), MessageTable().Text(1506 + col));
            const QRect cell = results->visualItemRect(caption);
            EXPECT_TRUE(results->viewport()->rect().contains(cell)) << caption->text().toStdString();
            EXPECT_TRUE(CellShowsWhole(*results, 0, col)) << caption->text().toStdString();
        }
    }
}

// On a laptop's screen and a large one, the object grid shows every column of a measured circle
// in its view, each cell whole, in each language: nothing to scroll sideways for.
TEST_F(Readability, TheObjectGridShowsAMeasuredCircleWithoutScrollingSidewaysOnTheScreens) {
    TAVRO_SKIP_UNLESS_ON_A_SCREEN_SIZE();
    using namespace wholeprogram;
    ASSERT_TRUE(PlaceStage(kHole.x, kHole.y));
    ASSERT_NE(MeasureHole(), nullptr);
    QTableWidget* results = MainForm->ObjectStringGrid;
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        LanguageItem(language)->trigger();
        // The circle's rows in the language: shown again from the tree.
        ChooseInTree(0);
        ASSERT_TRUE(WaitFor([&] {
            const QTableWidgetItem* label = results->item(1, 0);
            return label && !label->text().isEmpty() &&
                   results->item(0, 3)->text().toStdString() == MessageTable().Text(1509);
        }));
        QApplication::processEvents();
        int columns = 0;
        for (int col = 0; col < results->columnCount(); ++col)
            if (!results->isColumnHidden(col))
                columns += results->columnWidth(col) + (results->showGrid() ? 1 : 0);
        EXPECT_LE(columns, results->viewport()->width());
        EXPECT_EQ(results->horizontalScrollBar()->maximum(), 0);
        for (int row = 0; row < results->rowCount(); ++row)
            for (int col = 0; col < results->columnCount(); ++col) {
                const QTableWidgetItem* cell = results->item(row, col);
                if (results->isRowHidden(row) || !cell || cell->text().isEmpty()) continue;
                EXPECT_TRUE(CellShowsWhole(*results, row, col)) << cell->text().toStdString();
            }
    }
}

} // namespace

// The calibration box's quick slots take the language chosen from the menu whole: the slot's
// caption and what it holds both in the new language, whichever language was in use before.
TEST_F(Readability, TheCalibrationSlotsAreNamedInTheLanguageChosenFromTheMenu) {
    const char* const first[] = {"Calibrated 1 (", "校正檔 1 (", "校正档 1 ("};
    for (int language : {1, 2, 0, 2}) {
        SCOPED_TRACE(language);
        LanguageItem(language)->trigger();
        QApplication::processEvents();
        const QString slot = MainForm->cbCalibrateFile->itemText(0);
        EXPECT_TRUE(slot.startsWith(QString::fromUtf8(first[language]))) << slot.toStdString();
        EXPECT_TRUE(slot.endsWith(QString::fromStdString(MessageTable().Text(6481)) + ')'))
            << slot.toStdString();
    }
}
