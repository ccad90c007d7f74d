// SPC items and steps from the object grid's rows, through the program's windows.
#include "mainform.h"

#include "appwindows.h"
#include "kdmessage.h"
#include "services.h"
#include "spcdefineform.h"
#include "spcform.h"
#include "stringgridwidget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Drives the real windows through their global pointers: a test puts elements in the part,
// double-clicks a row of the object grid and reads the SPC items and steps that result. The
// windows are built once for the suite and shared, so anything a test leaves in them reaches the
// next one unless SetUp resets it.
class SpcItems : public ::testing::Test {
protected:
    static void SetUpTestSuite() { windows_ = new TApplicationWindows; }
    static void TearDownTestSuite() {
        delete windows_;
        windows_ = nullptr;
    }
    // Also called by hand inside a test to start over between cases. It restores the lists, the
    // modes and the typed limits, but not the unit of the part or the level of the menus.
    void SetUp() override {
        MessageTable().SetLanguage(0);
        TMainForm& f = *MainForm;
        f.GeometricSet.Elements.clear();
        f.AutoInspection.Steps.clear();
        f.AutoInspection.InsertMode = 0;
        f.AutoInspection.Learning = 0;
        f.AutoInspection.Mode = 0;
        // W_LearnClick flips the state, as a second call turns learning off again. Learning and
        // the button are therefore put to off first, so that this call ends with learning on
        // whatever the last test left.
        f.W_Learn->setChecked(false);
        f.W_LearnClick(); // learning on
        SpcFm->Items.clear();
        SpcFm->WorkItem.Clear();
        Define("10.000", "0.050", "0.020", "5");
    }
    // Writes straight into the fields of the definition dialog, which keep their text between
    // openings. The lower deviation is typed as a positive size: 0.020 below a nominal of 5 gives
    // the limit 4.98.
    static void Define(const char* nominal, const char* upper, const char* lower, const char* size) {
        SpcDefineForm->Edit1->setText(nominal);
        SpcDefineForm->Edit2->setText(upper);
        SpcDefineForm->Edit3->setText(lower);
        SpcDefineForm->cbSampleNum->setEditText(size);
        SpcDefineForm->cbSampleNum->setCurrentText(size);
    }
    // A circle of radius 5 at (30, 40) in the part's list.
    static int AddCircle() {
        TImgCircle circle;
        circle.Center.RealX = 30;
        circle.Center.RealY = 40;
        circle.Radius = 5;
        circle.Diameter = 10;
        EXPECT_TRUE(MainForm->GeometricSet.AddImageElement(circle));
        // Indexes count from 0, while an item's ElementNumber counts from 1.
        return static_cast<int>(MainForm->GeometricSet.Elements.size()) - 1;
    }
    // Takes ownership and appends directly, without AddImageElement, so an element reaches the
    // list exactly as the test filled it.
    static int Add(std::unique_ptr<TElement> element) {
        MainForm->GeometricSet.Elements.push_back(std::move(element));
        return static_cast<int>(MainForm->GeometricSet.Elements.size()) - 1;
    }
    // The grid row of the shown element double-clicked, the dialog confirmed as it stands.
    static void DoubleClick(int element, int row) {
        TMainForm& f = *MainForm;
        f.GeometricSet.ShownIndex = element;
        // Starts false so that the check proves the handler allowed the selection. This is
        // expected of refused rows too, such as the title row: the refusal comes at the double
        // click.
        bool canSelect = false;
        f.ObjectStringGridSelectCell(0, row, canSelect);
        EXPECT_TRUE(canSelect);
        // Queued before the double click because the dialog holds that call until it is closed;
        // the timer then fires inside the dialog's own event loop. Queued afterwards, it would
        // never get to confirm it.
        QTimer::singleShot(0, [] {
            if (SpcDefineForm->isVisible()) SpcDefineForm->SpcOKBbtnClick();
        });
        f.ObjectStringGridDblClick();
        // When the row is refused and no dialog opens, the timer is still pending. It is run off
        // here, where the visibility check makes it do nothing, so it cannot confirm a dialog of a
        // later call.
        QApplication::processEvents();
    }
    static std::size_t SpcSteps() {
        std::size_t count = 0;
        for (const auto& step : MainForm->AutoInspection.Steps)
            count += step.Kind == 1015;
        return count;
    }

private:
    static TApplicationWindows* windows_;
};
TApplicationWindows* SpcItems::windows_ = nullptr;

TEST_F(SpcItems, ARowBecomesAnItemAndAStep) {
    const int circle = AddCircle();
    DoubleClick(circle, 4);
    ASSERT_EQ(SpcFm->Items.size(), 1u);
    // This reference serves only until the next double click, which may change the list; the
    // checks after that index the list afresh.
    const TSpcStatistic& item = SpcFm->Items[0];
    EXPECT_EQ(item.ItemName, "1 Circle_Radius")
        << "the element number and the quantity are the proposed name";
    EXPECT_EQ(item.QuantityName, "Circle_Radius");
    EXPECT_EQ(item.ElementNumber, 1);
    EXPECT_EQ(item.TotalCount, 1);
    EXPECT_DOUBLE_EQ(item.Values[0], 5.0);
    // The nominal starts at the radius; the deviations stay as typed before.
    EXPECT_EQ(SpcDefineForm->Edit1->text(), "5.000");
    EXPECT_DOUBLE_EQ(item.Nominal, 5.0);
    // The typed 0.050 is added to the nominal of 5 and the typed 0.020 taken from it, giving 5.05
    // and 4.98. The 10.000 from SetUp plays no part.
    EXPECT_DOUBLE_EQ(item.UpperLimit, 5.05);
    EXPECT_DOUBLE_EQ(item.LowerLimit, 4.98);
    EXPECT_FALSE(item.InchUnits) << "made with the part in millimetres";
    ASSERT_EQ(SpcSteps(), 1u);
    const auto& step = MainForm->AutoInspection.Steps.back();
    EXPECT_EQ(step.Spc.QuantityName, "Circle_Radius");
    EXPECT_EQ(step.SpcIndex, 0);
    EXPECT_EQ(SpcFm->SpcObjectStrGd.Cell(1, 1), "1 Circle_Radius") << "the item grid shows the new row";

    // The same name again: the item takes a second value, the list does not grow.
    DoubleClick(circle, 4);
    EXPECT_EQ(SpcFm->Items.size(), 1u);
    EXPECT_EQ(SpcFm->Items[0].TotalCount, 2);
    EXPECT_DOUBLE_EQ(SpcFm->Items[0].Values[1], 5.0);
    EXPECT_EQ(SpcSteps(), 2u);
}

// An item made with the part in inch keeps inch: a value taken after the switch to millimetres
// comes to it in inch, as the verdict of the part judges the same value.
TEST_F(SpcItems, AnItemKeepsTheUnitItWasMadeIn) {
    TMainForm& f = *MainForm;
    const int circle = AddCircle();
    f.Btn_inch->click();
    ASSERT_TRUE(f.GeometricSet.InchUnits);
    DoubleClick(circle, 4);
    ASSERT_EQ(SpcFm->Items.size(), 1u);
    EXPECT_TRUE(SpcFm->Items[0].InchUnits);
    // The tolerance is wide because the field holds rounded text, about 0.1969; the stored values
    // below are checked to full precision.
    EXPECT_NEAR(SpcDefineForm->Edit1->text().toDouble(), 5 / 25.4, 1e-4) << "the radius in inch";
    // Besides preparing the second value, this returns the shared windows to millimetres for the
    // tests that follow.
    f.Btn_mm->click();
    ASSERT_FALSE(f.GeometricSet.InchUnits);
    DoubleClick(circle, 4);
    ASSERT_EQ(SpcFm->Items.size(), 1u);
    ASSERT_EQ(SpcFm->Items[0].TotalCount, 2);
    EXPECT_NEAR(SpcFm->Items[0].Values[0], 5 / 25.4, 1e-12);
    // Without the conversion the second value would be 5.0 beside a first one of about 0.197.
    EXPECT_NEAR(SpcFm->Items[0].Values[1], 5 / 25.4, 1e-12);
}

TEST_F(SpcItems, EachTypeReadsItsOwnQuantities) {
    TMainForm& f = *MainForm;
    auto regression = std::make_unique<TRegressionLine>();
    regression->AverageShift = 0.125;
    const int line = Add(std::move(regression));
    DoubleClick(line, 8);
    ASSERT_EQ(SpcFm->Items.size(), 1u);
    EXPECT_EQ(SpcFm->Items[0].QuantityName, "RegressionLine_AveragecShift");
    EXPECT_DOUBLE_EQ(SpcFm->Items[0].Values[0], 0.125);

    // An ellipse lists its larger axis first: row 3 is the larger one, whatever its name.
    auto ellipse = std::make_unique<TEllipse>();
    ellipse->MA = 2;
    ellipse->MB = 3;
    const int e = Add(std::move(ellipse));
    DoubleClick(e, 3);
    ASSERT_EQ(SpcFm->Items.size(), 2u);
    EXPECT_EQ(SpcFm->Items[1].QuantityName, "Ellipse_MB");
    EXPECT_DOUBLE_EQ(SpcFm->Items[1].Values[0], 3.0);
    EXPECT_EQ(SpcFm->Items[1].ElementNumber, e + 1);

    // A depth is a line, yet its one quantity is its depth.
    auto depth = std::make_unique<TDepth>();
    depth->Depth = 0.75;
    const int d = Add(std::move(depth));
    DoubleClick(d, 1);
    ASSERT_EQ(SpcFm->Items.size(), 3u);
    EXPECT_EQ(SpcFm->Items[2].QuantityName, "Depth_Depth");
    EXPECT_DOUBLE_EQ(SpcFm->Items[2].Values[0], 0.75);

    // The family members act only on their own type name.
    EXPECT_FALSE(f.DefineLineSpcItem("Circle", line, 0));
    EXPECT_FALSE(f.DefineCircleSpcItem("circle", line, 0));
    EXPECT_EQ(SpcFm->Items.size(), 3u);
}

TEST_F(SpcItems, RefusedRowsDefineNothing) {
    TMainForm& f = *MainForm;
    // The part of each case.
    const auto addPart = [] {
        AddCircle();
        Add(std::make_unique<TRectangle>());
        Add(std::make_unique<TBSpline>());
        Add(std::make_unique<TPoint2DCollect>());
    };
    // These are positions in the order addPart appends, and hold only when the list was empty
    // before it.
    const int circle = 0, rectangle = 1, spline = 2, cloud = 3;
    struct Case {
        const char* name;
        std::function<void()> prepare;
        int element, row;
        // The exact boxes expected, in order; an empty list means that no box may appear.
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"the title row", [] {}, circle, 0, {}},
        {"a row below the last quantity", [] {}, circle, 11, {}},
        {"a rectangle", [] {}, rectangle, 1, {}},
        {"learning off: the operator is told how an item is made, where the Window menu is",
         [&] {
             f.W_LearnClick();
             // The level is set by the case itself, since it decides between a message and silence
             // and SetUp does not restore it.
             f.ShowAllEngineeringItems();
         },
         circle,
         4,
         {MessageTable().Text(6240)}},
        {"learning off at level 0: no menu to name, nothing said",
         [&] {
             f.W_LearnClick();
             f.HideEngineeringItems();
         },
         circle,
         4,
         {}},
        {"a B-spline", [] {}, spline, 1, {MessageTable().Text(540)}},
        {"a point cloud", [] {}, cloud, 1, {MessageTable().Text(541)}},
        {"insert mode beyond the insertion step",
         [&] {
             f.AutoInspection.InsertMode = 1;
             f.AutoInspection.CurrentStep = 0;
         },
         circle,
         4,
         {MessageTable().Text(572)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs learning on and an empty part before its own preparation, because
        // W_LearnClick in a case would otherwise turn learning on instead of off.
        SetUp();
        addPart();
        c.prepare();
        // Made after the preparation and anew for each case, so it holds only what this double
        // click raised.
        tavro::MessageBoxRecorder boxes;
        DoubleClick(c.element, c.row);
        std::vector<std::string> texts;
        for (const auto& call : boxes.Calls())
            texts.push_back(call.text);
        EXPECT_EQ(texts, c.texts);
        EXPECT_TRUE(SpcFm->Items.empty());
        EXPECT_EQ(SpcSteps(), 0u);
    }

    // A subgroup size outside 2 to 6 is refused with a message.
    SetUp();
    addPart();
    // Must follow SetUp, which writes a size of 5 into the same field. The 7 is the first whole
    // number above the range.
    Define("1", "0.1", "0.1", "7");
    tavro::MessageBoxRecorder boxes;
    EXPECT_FALSE(f.DefineCircleSpcItem("Circle", circle, 3));
    EXPECT_EQ(boxes.Calls().size(), 1u);
    EXPECT_TRUE(SpcFm->Items.empty());
}

TEST_F(SpcItems, TheGridMarksExcessesAndFollowsTheLanguage) {
    struct Case {
        int col, row;
        const char* text;
        bool red;
    };
    // Red needs column 3, a row below the title and some text. The case at column 0, row 3 would
    // turn red if column and row were swapped.
    for (const Case& c : {Case{3, 1, "0.01", true}, Case{3, 5, "1", true}, Case{3, 1, "", false},
                          Case{3, 0, "Beyond", false}, Case{2, 1, "0.01", false}, Case{0, 3, "0.01", false}})
        EXPECT_EQ(TMainForm::ObjectCellMarked(c.col, c.row, c.text), c.red) << c.col << "," << c.row;

    // Painted: the excess cell red, its neighbour not.
    TMainForm& f = *MainForm;
    f.ObjectStringGridModel.SetRowCount(3);
    // Both cells hold the same text, so only the column can make their colours differ.
    f.ObjectStringGridModel.SetCell(2, 1, "0.5");
    f.ObjectStringGridModel.SetCell(3, 1, "0.5");
    f.ObjectStringGrid->Refresh();
    f.ObjectStringGrid->resize(400, 200);
    const QImage image = f.ObjectStringGrid->grab().toImage();
    // Reads a pixel just inside the bottom right corner of the visible part, not its middle. The
    // cell's rectangle is in viewport coordinates, while the image shows the whole widget, hence
    // the mapping. The model takes row before column, unlike the grid's own calls.
    const auto centre = [&](int col, int row) {
        // The part of the cell in view: the columns widen to their texts.
        const QRect r = f.ObjectStringGrid->visualRect(f.ObjectStringGrid->model()->index(row, col))
                            .intersected(f.ObjectStringGrid->viewport()->rect());
        return image.pixelColor(
            f.ObjectStringGrid->viewport()->mapTo(f.ObjectStringGrid, r.bottomRight() - QPoint(2, 2)));
    };
    EXPECT_EQ(centre(3, 1), QColor(255, 0, 0));
    EXPECT_NE(centre(2, 1), QColor(255, 0, 0));
    EXPECT_NE(centre(3, 0), QColor(255, 0, 0));

    f.ChangeLanguage(1);
    // The expected text is looked up after the switch, so it is already in the new language.
    EXPECT_EQ(f.ObjectStringGridModel.Cell(3, 0), MessageTable().Text(1509));
    // Shows that the titles and the button follow back as well, and leaves the shared windows in
    // language 0; SetUp sets only the message table.
    f.ChangeLanguage(0);
    EXPECT_EQ(f.ObjectStringGridModel.Cell(0, 0), "Content");
    EXPECT_EQ(f.W_Learn->text().toStdString(), "Learn");
}

} // namespace
