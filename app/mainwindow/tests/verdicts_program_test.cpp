// The whole program on the simulated machine: a hole measured and toleranced through the window's
// controls; every change the operator makes (the display digits, the part frame, the unit, a
// deletion undone, a frame origin measured again) judges the verdict again before the result
// table or a report shows it. And what the report buttons and the SPC window's item run.
#include "wholeprogram.h"

#include "editablegrid.h"
#include "formatfloat.h"
#include "kdmessage.h"
#include "methodsetupfm.h"
#include "officepackage.h"
#include "opener.h"
#include "shapefm.h"
#include "shownvalue.h"
#include "spcform.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cctype>

namespace {

using namespace wholeprogram;

using VerdictProgram = Program;

void Type(QWidget* target, const std::string& text) {
    for (char c : text) {
        const Qt::Key key = c == '.' ? Qt::Key_Period : c == '-' ? Qt::Key_Minus : Qt::Key(std::toupper(c));
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(target, &event);
    }
}

void Press(QWidget* target, Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void Hover(QWidget* view, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

// A cell of the tolerance dialog's grid typed and committed with Enter.
void EnterCell(TShapeFm& dialog, int col, int row, const std::string& text) {
    Click(dialog.StringGrid1->viewport(), Qt::LeftButton, dialog.StringGrid1->CellRect(col, row).center());
    Type(dialog.StringGrid1->Editor(), text);
    Press(dialog.StringGrid1->Editor(), Qt::Key_Return);
}

std::string Shown(const std::string& format, double value) {
    return tavro::FormatFloat(format, value);
}
double ShownNumber(const std::string& format, double value) {
    return *ShownValue(format, value);
}

// The display digits as the digits dialog sets them.
void ChooseDigits(int millimetre) {
    MainForm->DigitDialogShow = [millimetre](TMethodSetUpFm& dialog, int) {
        dialog.cbmmNoDRO->setCurrentIndex(millimetre);
        dialog.Confirm();
    };
    MainForm->G_Digit->trigger();
}

// The part origin moved onto a circle: the translate command, the mouse over the circle's edge
// on the drawing, and a right click there.
void TranslateOriginOnto(const TCircle& circle) {
    MainForm->Btn_TranslateCoordinate->trigger();
    const QPoint edge(circle.PixelBox.Right, circle.Center.PixelY);
    Hover(MainForm->InspectImg, edge);
    Click(MainForm->InspectImg, Qt::RightButton, edge);
}

// The result table's excess cell of a row.
std::string ShownExcess(int row) {
    return MainForm->ObjectStringGridModel.Cell(3, row);
}

// The Word report's excess cell of a table row, the report made by its tool button.
std::string ReportedExcess(std::size_t row) {
    tavro::OpenerRecorder opener;
    MainForm->Btn_ToWord->click();
    if (opener.Opened().size() != 1) return "no report";
    const auto doc =
        tavro::office::testing::ReadWordDocument(tavro::office::testing::Package(opener.Opened()[0]));
    if (doc.Tables.empty() || doc.Tables[0].Rows.size() <= row) return "no row";
    return doc.Tables[0].Rows[row][6].Text;
}

TEST_F(VerdictProgram, EveryChangeJudgesTheVerdictAgain) {
    ASSERT_TRUE(PlaceStage(-3.7, -1.6));
    const TCircle* hole = MeasureHole();
    ASSERT_NE(hole, nullptr);
    ASSERT_EQ(MessageTable().NumberFormat, "0.000");

    // The centre's X one unit of the third digit beyond its upper limit, which two digits show
    // equal to it.
    const int row = 1;
    const double value = hole->Center.LocalX;
    const double upper = ShownNumber("0.000", value) - 0.001;
    ASSERT_EQ(Shown("0.00", upper), Shown("0.00", value));
    const double nominal = upper - 0.005;

    // Nominal and tolerance typed into the tolerance dialog, opened from the object number panel.
    Click(MainForm->ObjectIDPanel, Qt::LeftButton, QPoint(5, 5));
    ASSERT_TRUE(WaitFor([] { return ShapeFm && ShapeFm->isVisible(); }));
    EnterCell(*ShapeFm, 2, row, Shown("0.000", nominal));
    EnterCell(*ShapeFm, 3, row, "0.005");
    ShapeFm->Btn_OK->click();
    EXPECT_EQ(ShownExcess(row), "0.001");

    // Two digits: on the limit, inside; in the report too.
    ChooseDigits(2);
    ASSERT_EQ(MessageTable().NumberFormat, "0.00");
    EXPECT_EQ(ShownExcess(row), "");
    EXPECT_EQ(ReportedExcess(static_cast<std::size_t>(row)), "");
    ChooseDigits(3);
    EXPECT_EQ(ShownExcess(row), "0.001");
    EXPECT_EQ(ReportedExcess(static_cast<std::size_t>(row)), "0.001");

    // The part origin on the hole: X becomes 0, far above its upper limit.
    TranslateOriginOnto(*hole);
    ASSERT_EQ(MainForm->ObjectStringGridModel.Cell(1, row), "0.000");
    EXPECT_EQ(ShownExcess(row), Shown("0.000", 0.0 - upper));

    // In inches, at the inch digits, the same verdict in the other unit.
    MainForm->Btn_inch->click();
    ASSERT_EQ(MessageTable().NumberFormat, "0.0000");
    EXPECT_EQ(ShownExcess(row), Shown("0.0000", 0.0 - ShownNumber("0.0000", upper / 25.4)));
    MainForm->Btn_mm->click();
    MainForm->Btn_MachineOrigin->trigger();
    EXPECT_EQ(ShownExcess(row), "0.001");

    // Deleted, the digits changed meanwhile, then undone: shown as judged now.
    MainForm->E_DeletebyCall->trigger();
    ASSERT_TRUE(MainForm->GeometricSet.Elements.empty());
    ChooseDigits(2);
    MainForm->E_Undo->trigger();
    ASSERT_EQ(MainForm->GeometricSet.Elements.size(), 1u);
    EXPECT_EQ(ShownExcess(row), "");

    // The frame's origin measured again as a second hole: the first is reported in that frame.
    ASSERT_TRUE(PlaceStage(-3.4, -1.6));
    const TCircle* again = MeasureHole();
    ASSERT_NE(again, nullptr);
    TranslateOriginOnto(*again);
    const TCircle& first = dynamic_cast<const TCircle&>(*MainForm->GeometricSet.Elements.front());
    EXPECT_LT(std::abs(first.Center.LocalX), 0.01);
    EXPECT_EQ(ReportedExcess(static_cast<std::size_t>(row)),
              Shown("0.00", ShownNumber("0.00", first.Center.LocalX) - ShownNumber("0.00", upper)));
}

// Each report button writes its own report: the Word report, the Excel table (a row per element)
// and, from the File menu, the Excel list of the Word report's rows.
TEST_F(VerdictProgram, TheReportCommandsWriteTheirOwnReports) {
    ASSERT_TRUE(PlaceStage(-3.7, -1.6));
    ASSERT_NE(MeasureHole(), nullptr);
    const auto written = [](auto command) {
        tavro::OpenerRecorder opener;
        command();
        return opener.Opened().size() == 1 ? opener.Opened()[0].filename().string() : std::string("none");
    };
    EXPECT_EQ(written([] { MainForm->Btn_ToWord->click(); }).rfind("Inspection", 0), 0u);
    EXPECT_NE(written([] { MainForm->Btn_ToWord->click(); }).find(".docx"), std::string::npos);
    EXPECT_EQ(written([] { MainForm->Btn_ToExcel->click(); }).rfind("Inspection table", 0), 0u);
    EXPECT_EQ(written([] { MainForm->Excel1->trigger(); }).rfind("Inspection list", 0), 0u);
}

// The Windows menu's SPC item shows and hides the SPC window with its check mark; closing the
// window itself clears the mark.
TEST_F(VerdictProgram, TheSpcItemShowsAndHidesTheSpcWindow) {
    ASSERT_NE(SpcFm, nullptr);
    EXPECT_FALSE(MainForm->W_SPC->isChecked());
    MainForm->W_SPC->trigger();
    EXPECT_TRUE(SpcFm->isVisible());
    EXPECT_TRUE(MainForm->W_SPC->isChecked());
    MainForm->W_SPC->trigger();
    EXPECT_FALSE(SpcFm->isVisible());
    EXPECT_FALSE(MainForm->W_SPC->isChecked());
    MainForm->W_SPC->trigger();
    ASSERT_TRUE(SpcFm->isVisible());
    SpcFm->close(); // its close box
    EXPECT_FALSE(SpcFm->isVisible());
    EXPECT_FALSE(MainForm->W_SPC->isChecked());
    MainForm->W_SPC->trigger();
    EXPECT_TRUE(SpcFm->isVisible());
}

} // namespace
