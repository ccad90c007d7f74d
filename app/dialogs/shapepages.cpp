// The seven tolerance pages of the tolerance dialog: position, straightness, parallelism,
// angularity, perpendicularity, circularity and concentricity. Each handler family is one routine
// over the page's rule (boxes, record, when the excess shows, evaluation); the records live in the
// shown element and every operator entry goes into them at once.

#include "shapefm.h"

#include "elementkinds.h"
#include "filterededit.h"
#include "formatfloat.h"
#include "geometricset.h"
#include "image.h"
#include "kdmessage.h"
#include "quantityrows.h"
#include "tolerance.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>

namespace {

// The format is looked up in the message table on each call rather than kept, so a box filled
// later follows the table as it stands then.
std::string Format(double value) {
    return tavro::FormatFloat(MessageTable().NumberFormat, value);
}

// setText does not emit textEdited, the signal the entry handlers hang on, so filling a box from a
// record cannot start a handler that would write the rounded text back.
void SetText(TFilteredEdit* edit, const std::string& text) {
    edit->setText(QString::fromStdString(text));
}

// A geometric tolerance is a zone from 0: its excess is shown only while the value lies beyond.
std::string ExcessText(const TStandardValue_Tolerance& record) {
    // The empty string also wipes an excess left in the box by an earlier judgement, so callers
    // can set the box without testing first.
    return record.OutOfTolerance ? Format(record.Excess) : std::string();
}

// Compares the kind's name exactly; a derived kind passes only if its own name is in the list. The
// code that casts after this test uses reference casts, which throw std::bad_cast if name and
// class disagree.
bool IsType(const TElement& element, std::initializer_list<const char*> types) {
    const std::string name = element.GetName();
    for (const char* type : types)
        if (name == type) return true;
    return false;
}

// The position page's view of a point-like element or of a centre: measured part coordinates,
// the X, Y and position records, and the kind's evaluation.
struct TPositionView {
    // The coordinates are copies taken when the view is built, whereas the records below are
    // pointers into the element, so a nominal written through them lands in the element itself.
    double X = 0.0;
    double Y = 0.0;
    TStandardValue_Tolerance* XRecord = nullptr;
    TStandardValue_Tolerance* YRecord = nullptr;
    TStandardValue_Tolerance* Position = nullptr;
    // Holds a reference to the element, so a view must not outlive it. The functions here build a
    // fresh view for each use and drop it on return.
    std::function<void()> Evaluate;
};

// One body serves circle, arc and ellipse because it asks only for matching member names; each
// class supplies its own record indexes, so the three need not number their records alike.
template <class Curve> TPositionView CentreView(Curve& curve) {
    return {curve.Center.LocalX,
            curve.Center.LocalY,
            &curve.Tolerances[Curve::CXRecord],
            &curve.Tolerances[Curve::CYRecord],
            &curve.Tolerances[Curve::PositionRecord],
            [&curve] { curve.EvaluatePosition(); }};
}

// A crossing point is judged through its point part.
std::optional<TPositionView> PositionOf(TElement* element) {
    // Null is accepted so that callers can pass the shown element straight in and test only the
    // result.
    if (!element) return std::nullopt;
    if (IsType(*element, {"Point2D", "TwoLineCrossPoint"})) {
        // TwoLineCrossPoint must derive from TPoint2D for this to work, since a failed cast to a
        // reference throws instead of giving null.
        auto& point = dynamic_cast<TPoint2D&>(*element);
        return TPositionView{point.LocalX,
                             point.LocalY,
                             &point.XTolerance(),
                             &point.YTolerance(),
                             &point.PositionTolerance(),
                             [&point] { point.ComputeTruePosition(); }};
    }
    if (IsType(*element, {"Circle"})) return CentreView(dynamic_cast<TCircle&>(*element));
    if (IsType(*element, {"Arc"})) return CentreView(dynamic_cast<TArc&>(*element));
    if (IsType(*element, {"Ellipse"})) return CentreView(dynamic_cast<TEllipse&>(*element));
    // No view means the kind has no position to judge; callers take it as nothing to do.
    return std::nullopt;
}

// The pointer stays good after the local view is gone, because it points into the element and not
// into the view.
TStandardValue_Tolerance* PositionRecord(TElement& element) {
    const auto view = PositionOf(&element);
    return view ? view->Position : nullptr;
}

void EvaluatePositionOf(TElement& element) {
    if (const auto view = PositionOf(&element)) view->Evaluate();
}

// A line's page records, through TLine for a regression line too.
template <TLine::Record R> TStandardValue_Tolerance* LineRecord(TElement& element) {
    // Null tells the page handlers that the page does not apply to this element; they then leave
    // the boxes and the record alone.
    if (!IsType(element, {"Line", "RegressionLine"})) return nullptr;
    return &dynamic_cast<TLine&>(element).Tolerances[R];
}

// There is no kind test here, so call it only after the matching LineRecord has returned a record
// for the same element.
template <void (TLine::*Evaluation)()> void EvaluateLine(TElement& element) {
    (dynamic_cast<TLine&>(element).*Evaluation)();
}

// Only full circles are judged for circularity and concentricity. An arc gets no record here,
// although FillCircleReferences lets it serve as a datum.
template <TCircle::Record R> TStandardValue_Tolerance* CircleRecord(TElement& element) {
    if (!IsType(element, {"Circle"})) return nullptr;
    return &dynamic_cast<TCircle&>(element).Tolerances[R];
}

template <void (TCircle::*Evaluation)()> void EvaluateCircle(TElement& element) {
    (dynamic_cast<TCircle&>(element).*Evaluation)();
}

// These three predicates decide whether a new tolerance may be judged at once. Pages without a
// reference need nothing beyond the tolerance.
bool Always(const TStandardValue_Tolerance&) {
    return true;
}
// Until a datum is picked, ToleranceEdited stores the tolerance but neither judges it nor touches
// the excess box.
bool WithDatum(const TStandardValue_Tolerance& record) {
    return record.HasDatum;
}
// With a datum but no angle yet, a typed tolerance is kept unjudged; the excess appears once
// Edit22Change has evaluated the line.
bool WithDatumAndAngle(const TStandardValue_Tolerance& record) {
    return record.HasDatum && record.AngleSet;
}

// The angle as the operator types it and as the record holds it.
constexpr double kPi = 3.1415926535;
// A typed 90 is stored as 1.57079632675.
double DegreesToRadians(double degrees) {
    return (1.0 / 180.0) * degrees * kPi;
}
// Uses the same kPi as the way in, so the shortened constant cancels: 45 is stored as
// 0.785398163375 and comes back as 45 up to rounding.
double RadiansToDegrees(double radians) {
    return radians * 180.0 * (1.0 / kPi);
}

// The page is the Qt parent and deletes the label with itself. BuildTolerancePages gives a text
// only to Label1 and Label5.
QLabel* MakeLabel(QWidget* page, const char* name, int x, int y, int width = 100) {
    auto* label = new QLabel(page);
    label->setObjectName(name);
    label->setGeometry(x, y, width, 16);
    return label;
}

TFilteredEdit* MakeEdit(QWidget* page, const char* name, int x, int y, bool typed, const char* design = "") {
    auto* edit = new TFilteredEdit(page);
    edit->setObjectName(name);
    edit->setGeometry(x, y, 90, 21);
    edit->setText(design);
    // The read-only boxes are disabled controls.
    edit->setEnabled(typed);
    // The handler is stored in the box it captures, so the pointer is valid whenever it runs. The
    // key goes by reference so that the filter can alter it.
    if (typed) edit->OnKeyPress = [edit](char& key) { TShapeFm::EditKeyPress(*edit, key); };
    return edit;
}

QComboBox* MakeCombo(QWidget* page, const char* name, int x, int y, int width) {
    auto* combo = new QComboBox(page);
    combo->setObjectName(name);
    combo->setGeometry(x, y, width, 21);
    return combo;
}

// The clear buttons' two-state picture: an eraser, greyed when disabled.
QToolButton* MakeClearButton(QWidget* page, const char* name, int x, int y, int size, bool enabled) {
    auto* button = new QToolButton(page);
    button->setObjectName(name);
    button->setGeometry(x, y, size, size);
    QPixmap picture(24, 24);
    // A new pixmap has undefined content, so it has to be filled before anything is drawn on it.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkRed, 2.5));
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    // Only the normal picture is drawn; QIcon derives the greyed one for the disabled state from
    // it.
    button->setIcon(QIcon(picture));
    button->setIconSize(QSize(24, 24));
    button->setEnabled(enabled);
    return button;
}

} // namespace

// Building the pages

void TShapeFm::BuildTolerancePages() {
    // Position page.
    QWidget* page = PositionTbs;
    // The page is a grid with columns at 100, 210 and 320. In the X and Y rows they hold the
    // measured coordinate, the nominal and the deviation; in the bottom row the position value,
    // its tolerance and the excess. Only the middle column is typed.
    Label2 = MakeLabel(page, "Label2", 100, 6);
    Label3 = MakeLabel(page, "Label3", 210, 6);
    Label4 = MakeLabel(page, "Label4", 320, 6);
    Label1 = MakeLabel(page, "Label1", 8, 28, 60);
    Label1->setText("X ");
    Edit1 = MakeEdit(page, "Edit1", 100, 26, false, "0.0000");
    Edit2 = MakeEdit(page, "Edit2", 210, 26, true, "0.0000");
    Edit3 = MakeEdit(page, "Edit3", 320, 26, false, "0.0000");
    Label5 = MakeLabel(page, "Label5", 8, 54, 60);
    Label5->setText("Y");
    Edit4 = MakeEdit(page, "Edit4", 100, 52, false, "0.0000");
    Edit5 = MakeEdit(page, "Edit5", 210, 52, true, "0.0000");
    Edit6 = MakeEdit(page, "Edit6", 320, 52, false, "0.0000");
    Label7 = MakeLabel(page, "Label7", 100, 92, 108);
    Label8 = MakeLabel(page, "Label8", 210, 92);
    Label9 = MakeLabel(page, "Label9", 320, 92);
    // Long titles wrap rather than run into the next column.
    for (QLabel* title : {Label7, Label8, Label9}) {
        // Replaces the geometry given by MakeLabel: 32 high from 78 ends at 110, just above the
        // boxes at 112, and a width of 106 stops short of the next column, 110 further on.
        title->setGeometry(title->x(), 78, 106, 32);
        title->setWordWrap(true);
        // Bottom alignment keeps a title of one line next to its box instead of at the top of the
        // taller label.
        title->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    }
    Label6 = MakeLabel(page, "Label6", 8, 114, 90);
    Edit7 = MakeEdit(page, "Edit7", 100, 112, false, "0.0000");
    Edit8 = MakeEdit(page, "Edit8", 210, 112, true);
    Edit9 = MakeEdit(page, "Edit9", 320, 112, false);
    connect(Edit2, &QLineEdit::textEdited, this, [this] { Edit2Change(); });
    connect(Edit5, &QLineEdit::textEdited, this, [this] { Edit5Change(); });
    connect(Edit8, &QLineEdit::textEdited, this, [this] { Edit8Change(); });

    // Straightness page.
    page = StraightnessTbs;
    Label11 = MakeLabel(page, "Label11", 12, 30);
    Label12 = MakeLabel(page, "Label12", 112, 30);
    Label13 = MakeLabel(page, "Label13", 212, 30);
    Edit10 = MakeEdit(page, "Edit10", 12, 50, false, "0.0000");
    Edit11 = MakeEdit(page, "Edit11", 112, 50, true);
    Edit12 = MakeEdit(page, "Edit12", 212, 50, false);
    connect(Edit11, &QLineEdit::textEdited, this, [this] { Edit11Change(); });

    // The three orientation pages and the concentricity page: a reference row above the value,
    // tolerance and excess row with its clear button at the right.
    struct TReferencePage {
        QWidget* Page;
        // Addresses of the dialog's own member pointers: the loop below creates each widget and
        // stores it through them, so the handlers can use the members by name.
        QLabel** Reference;
        const char* ReferenceName;
        QComboBox** Combo;
        const char* ComboName;
        int ComboWidth;
        QLabel** Titles[3];
        const char* TitleNames[3];
        TFilteredEdit** Edits[3];
        const char* EditNames[3];
        QToolButton** Clear;
        const char* ClearName;
        int ClearSize;
        // The state before any pick; afterwards ReferencePicked enables the button and
        // ClearPressed disables it.
        bool ClearEnabled;
    };
    // clang-format off
    const TReferencePage referencePages[] = {
        {ParallelismTbs, &Label24, "Label24", &ParallelismCbx, "ParallelismCbx", 160,
         {&Label10, &Label14, &Label15}, {"Label10", "Label14", "Label15"}, {&Edit13, &Edit14, &Edit15},
         {"Edit13", "Edit14", "Edit15"}, &SpeedButton2, "SpeedButton2", 38, false},
        {AngularityTbs, &Label16, "Label16", &AngularityCbx, "AngularityCbx", 160,
         {&Label17, &Label18, &Label19}, {"Label17", "Label18", "Label19"}, {&Edit16, &Edit17, &Edit18},
         {"Edit16", "Edit17", "Edit18"}, &SpeedButton3, "SpeedButton3", 38, false},
        {PerpendicularityTbs, &Label20, "Label20", &PerpendicularityCbx, "PerpendicularityCbx", 160,
         {&Label21, &Label22, &Label23}, {"Label21", "Label22", "Label23"}, {&Edit19, &Edit20, &Edit21},
         {"Edit19", "Edit20", "Edit21"}, &SpeedButton4, "SpeedButton4", 38, true},
        {ConcentricityTbs, &Label29, "Label29", &ConcentricityCbx, "ConcentricityCbx", 161,
         {&Label30, &Label31, &Label32}, {"Label30", "Label31", "Label32"}, {&Edit26, &Edit27, &Edit28},
         {"Edit26", "Edit27", "Edit28"}, &SpeedButton5, "SpeedButton5", 32, false},
    };
    // clang-format on
    for (const TReferencePage& r : referencePages) {
        *r.Reference = MakeLabel(r.Page, r.ReferenceName, 12, 8);
        *r.Combo = MakeCombo(r.Page, r.ComboName, 12, 26, r.ComboWidth);
        // The columns start at 12, 112 and 212 for value, tolerance and excess. Only k == 1, the
        // tolerance, can be typed in.
        for (int k = 0; k < 3; ++k) {
            *r.Titles[k] = MakeLabel(r.Page, r.TitleNames[k], 12 + 100 * k, 66);
            *r.Edits[k] = MakeEdit(r.Page, r.EditNames[k], 12 + 100 * k, 86, k == 1);
        }
        *r.Clear = MakeClearButton(r.Page, r.ClearName, 318, 78, r.ClearSize, r.ClearEnabled);
    }
    // The angle box belongs to the angularity page alone and sits right of its reference box,
    // which ends at 172.
    Label25 = MakeLabel(AngularityTbs, "Label25", 196, 8);
    Edit22 = MakeEdit(AngularityTbs, "Edit22", 196, 26, true);
    connect(Edit14, &QLineEdit::textEdited, this, [this] { Edit14Change(); });
    connect(Edit17, &QLineEdit::textEdited, this, [this] { Edit17Change(); });
    connect(Edit20, &QLineEdit::textEdited, this, [this] { Edit20Change(); });
    connect(Edit22, &QLineEdit::textEdited, this, [this] { Edit22Change(); });
    connect(Edit27, &QLineEdit::textEdited, this, [this] { Edit27Change(); });
    // activated reports the operator's choice only, and also when the same item is chosen again.
    // The setCurrentIndex calls in the fills and in ClearPressed therefore do not run
    // ReferencePicked.
    connect(ParallelismCbx, &QComboBox::activated, this, [this] { ParallelismCbxChange(); });
    connect(AngularityCbx, &QComboBox::activated, this, [this] { AngularityCbxChange(); });
    connect(PerpendicularityCbx, &QComboBox::activated, this, [this] { PerpendicularityCbxChange(); });
    connect(ConcentricityCbx, &QComboBox::activated, this, [this] { ConcentricityCbxChange(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });

    // Circularity page.
    page = CircularityTbs;
    Label26 = MakeLabel(page, "Label26", 12, 30);
    Label27 = MakeLabel(page, "Label27", 112, 30);
    Label28 = MakeLabel(page, "Label28", 212, 30);
    Edit23 = MakeEdit(page, "Edit23", 12, 50, false);
    Edit24 = MakeEdit(page, "Edit24", 112, 50, true);
    Edit25 = MakeEdit(page, "Edit25", 212, 50, false);
    connect(Edit24, &QLineEdit::textEdited, this, [this] { Edit24Change(); });

    using L = TLine;
    using C = TCircle;
    // The rows must stand in the order of TPageIndex, since the handlers index this table with it.
    // Each row holds the value, tolerance, excess and angle boxes, the reference box, the clear
    // button, and then the record getter, the test for showing the excess and the evaluation. Null
    // marks a control the page lacks. The widget pointers are copied, so the table has to be built
    // after the widgets.
    pageRules_ = {
        {Edit7, Edit8, Edit9, nullptr, nullptr, nullptr, PositionRecord, Always, EvaluatePositionOf},
        {Edit10, Edit11, Edit12, nullptr, nullptr, nullptr, LineRecord<L::StraightnessRecord>, Always,
         EvaluateLine<&L::EvaluateStraightness>},
        {Edit13, Edit14, Edit15, nullptr, ParallelismCbx, SpeedButton2, LineRecord<L::ParallelismRecord>,
         WithDatum, EvaluateLine<&L::EvaluateParallelism>},
        {Edit16, Edit17, Edit18, Edit22, AngularityCbx, SpeedButton3, LineRecord<L::AngularityRecord>,
         WithDatumAndAngle, EvaluateLine<&L::EvaluateAngularity>},
        {Edit19, Edit20, Edit21, nullptr, PerpendicularityCbx, SpeedButton4,
         LineRecord<L::PerpendicularityRecord>, WithDatum, EvaluateLine<&L::EvaluatePerpendicularity>},
        {Edit23, Edit24, Edit25, nullptr, nullptr, nullptr, CircleRecord<C::RoundnessRecord>, Always,
         EvaluateCircle<&C::EvaluateRoundness>},
        {Edit26, Edit27, Edit28, nullptr, ConcentricityCbx, SpeedButton5,
         CircleRecord<C::ConcentricityRecord>, WithDatum, EvaluateCircle<&C::EvaluateConcentricity>},
    };
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (pageChangesByDialog_ == 0) PageControl1Change();
    });
}

// Switches the page without running PageControl1Change, because the tab widget emits
// currentChanged inside setCurrentWidget, while the count is above 0. With a count instead of a
// flag, nested calls stay quiet until the outermost one returns.
void TShapeFm::SelectPage(QWidget* page) {
    ++pageChangesByDialog_;
    PageControl1->setCurrentWidget(page);
    --pageChangesByDialog_;
}

// The key is judged against the text already in the box, and the verdict goes back through key.
void TShapeFm::EditKeyPress(const TFilteredEdit& edit, char& key) {
    FilterNumericKey(edit.text().toStdString(), key);
}

// Position page

void TShapeFm::EvaluateSelectedPosition() {
    // Takes a new view each time, so it follows the element shown at the moment of the call.
    if (const auto view = PositionOf(ShownElement())) view->Evaluate();
}

// Rewrites only the derived boxes. Edit2 and Edit5 are left out because this runs on each edit in
// them, and reformatting would replace a half-typed number and move the cursor.
void TShapeFm::ShowPositionResults() {
    const auto view = PositionOf(ShownElement());
    if (!view) return;
    SetText(Edit3, Format(view->XRecord->Deviation));
    SetText(Edit6, Format(view->YRecord->Deviation));
    SetText(Edit7, Format(view->Position->Nominal));
    if (view->Position->UpperSet) SetText(Edit9, ExcessText(*view->Position));
}

void TShapeFm::PageControl1Change() {
    // Without elements there is nothing to fill or to store.
    if (!set_ || set_->Elements.empty()) return;
    SyncPositionPage();
}

// Works in two directions, by the page now in front: on the content page the typed nominals go
// into the records, on the position page the boxes are filled from the element. Other pages are
// left alone.
void TShapeFm::SyncPositionPage() {
    TElement* element = ElementToWrite();
    const auto view = PositionOf(element);
    if (!view) return;
    if (PageControl1->currentWidget() == ContentTbs) {
        TransferPositionNominals();
        return;
    }
    if (PageControl1->currentWidget() != PositionTbs) return;
    SetText(Edit1, Format(view->X));
    SetText(Edit2, Format(view->XRecord->Nominal));
    SetText(Edit3, Format(view->XRecord->Deviation));
    SetText(Edit4, Format(view->Y));
    SetText(Edit5, Format(view->YRecord->Nominal));
    SetText(Edit6, Format(view->YRecord->Deviation));
    // Has to run before the position record is read below, so that Edit7, Edit8 and Edit9 show the
    // result for the present nominals.
    view->Evaluate();
    SetText(Edit7, Format(view->Position->Nominal));
    const bool tolerance = view->Position->UpperSet;
    SetText(Edit8, tolerance ? Format(view->Position->UpperTol) : std::string());
    SetText(Edit9, ExcessText(*view->Position));
    // Notes whose numbers the boxes now hold. TransferPositionNominals only compares this pointer
    // and never follows it.
    positionFilledFor_ = element;
    // The texts just set are rounded copies of the records, not entries, so neither box counts as
    // edited until the operator types.
    positionEdited_[0] = positionEdited_[1] = false;
}

void TShapeFm::TransferPositionNominals() {
    // Only a box the operator edited for this element, and only a number: the boxes may hold
    // another element's texts, and a mere visit must not round a nominal to the display.
    TElement* element = ShownElement();
    const auto view = PositionOf(element);
    // If another element has been shown since the page was filled, the boxes still carry the old
    // one's numbers, and storing them would overwrite the new element's nominals.
    if (!view || element != positionFilledFor_) return;
    TFilteredEdit* const boxes[2] = {Edit2, Edit5};
    TStandardValue_Tolerance* const records[2] = {view->XRecord, view->YRecord};
    for (int k = 0; k < 2; ++k) {
        // With a format of four decimals a nominal of 10.00004 is shown as 10.0000; without this
        // test, looking at the page and going on to the content page would store 10.
        if (!positionEdited_[k]) continue;
        if (const auto number = ParseQuantityNumber(boxes[k]->text().toStdString()))
            records[k]->Nominal = *number;
    }
}

// The selector is the number in the box's name, 2 for X and 5 for Y; any other value does nothing.
// Called on each edit, so the record follows the typing.
void TShapeFm::StorePositionNominal(int selector) {
    const auto view = PositionOf(ElementToWrite());
    if (!view || (selector != 2 && selector != 5)) return;
    const bool x = selector == 2;
    // A text that is not yet a number, such as an empty box, leaves the old nominal in force; the
    // evaluation and display below still run with it.
    if (const auto number = ParseQuantityNumber((x ? Edit2 : Edit5)->text().toStdString())) {
        TStandardValue_Tolerance& record = x ? *view->XRecord : *view->YRecord;
        record.Nominal = *number;
        record.NominalSet = true;
    }
    // Evaluate first, then show: ShowPositionResults only reads the records and computes nothing.
    EvaluateSelectedPosition();
    ShowPositionResults();
}

void TShapeFm::Edit2Change() {
    // Marks the X box as typed in, which allows TransferPositionNominals to take its text; the
    // next fill of the page takes the mark back.
    positionEdited_[0] = true;
    StorePositionNominal(2);
}

void TShapeFm::Edit5Change() {
    positionEdited_[1] = true;
    StorePositionNominal(5);
}

// Page fills

void TShapeFm::FillReferences(QComboBox* const* combos, int comboCount, const char* const* types,
                              const int* texts, int typeCount) {
    // Only the pointer is kept, and IsReferenceCandidate and AddReference read through it in later
    // calls. The array must therefore outlive this call, which is why the callers pass static
    // ones.
    referenceTypes_ = types;
    referenceTypeCount_ = typeCount;
    if (!Showing()) {
        // Nothing to pick from while hidden; the refresh that shows the dialog fills the boxes.
        referencesFilled_ = false;
        ReferenceCandidates.clear();
        candidateElements_.clear();
        return;
    }
    // The cheap update is tried first; when it declines, the boxes are emptied and rebuilt from
    // the whole list.
    if (!UpdateReferences(combos, comboCount, texts)) {
        for (int c = 0; c < comboCount; ++c)
            combos[c]->clear();
        ReferenceCandidates.clear();
        candidateElements_.clear();
        TReferenceFill& from = referencesFilledFrom_;
        // The state this fill is made from, which UpdateReferences compares with later. The first
        // box stands for the whole family of boxes. It is set before the loop because the loop
        // takes its end from the count in the mark.
        from = {combos[0], SelectedIndex, MessageTable().Language,
                set_ ? set_->Elements.Mark() : TElementList::TMark{}};
        // Walking the list upwards and appending keeps ReferenceCandidates ascending, which the
        // binary searches in UpdateReferences and FillReferencePage depend on.
        for (int i = 0; i < static_cast<int>(from.List.Count); ++i)
            if (IsReferenceCandidate(i)) AddReference(combos, comboCount, texts, i, -1);
        // The widest item may have gone with the old contents, so the kept widths are dropped.
        for (TBoxWidth& width : referenceWidths_)
            width.Known = false;
        referencesFilled_ = true;
    }
    // Qt makes the first item put into an empty box current by itself, which would look like a
    // chosen datum. FillReferencePage selects the right item afterwards.
    for (int c = 0; c < comboCount; ++c)
        combos[c]->setCurrentIndex(-1);
}

// False without a set, which sends FillReferences to the full rebuild.
bool TShapeFm::ListOnlyGrew() const {
    const TReferenceFill& last = referencesFilledFrom_;
    return set_ && set_->Elements.OnlyGrewSince(last.List);
}

// Brings the boxes up to date by single insertions and removals. Returns false, with nothing
// changed, if they were never filled, belong to the other family, carry texts of another language,
// or if the list did more than grow.
bool TShapeFm::UpdateReferences(QComboBox* const* combos, int comboCount, const int* texts) {
    TReferenceFill& last = referencesFilledFrom_;
    if (!referencesFilled_ || combos[0] != last.Family || MessageTable().Language != last.Language ||
        !ListOnlyGrew())
        return false;
    // The list only grew: the newly shown element leaves the boxes, the one shown before joins
    // them at its place, and the new elements follow.
    const auto place = [this](int index) {
        return static_cast<int>(
            std::lower_bound(ReferenceCandidates.begin(), ReferenceCandidates.end(), index) -
            ReferenceCandidates.begin());
    };
    if (SelectedIndex != last.Selected) {
        const int leaving = place(SelectedIndex);
        // The newly shown element may not be listed at all, being of another kind or added since
        // the last fill; then nothing is removed.
        if (leaving < static_cast<int>(ReferenceCandidates.size()) &&
            ReferenceCandidates[static_cast<std::size_t>(leaving)] == SelectedIndex) {
            for (int c = 0; c < comboCount; ++c)
                combos[c]->removeItem(leaving);
            ReferenceCandidates.erase(ReferenceCandidates.begin() + leaving);
            candidateElements_.erase(candidateElements_.begin() + leaving);
            // The removed item may have been the widest, and a maximum cannot be taken back, so
            // the width must be measured anew.
            for (TBoxWidth& width : referenceWidths_)
                width.Known = false;
        }
        // An index at or beyond the old count is left to the loop below, which would otherwise add
        // it twice. A negative one means that no element was shown at the last fill.
        if (last.Selected >= 0 && last.Selected < static_cast<int>(last.List.Count) &&
            IsReferenceCandidate(last.Selected))
            AddReference(combos, comboCount, texts, last.Selected, place(last.Selected));
        last.Selected = SelectedIndex;
    }
    // New elements have higher indexes than those already listed, so appending keeps the order.
    for (std::size_t i = last.List.Count; i < set_->Elements.size(); ++i)
        if (IsReferenceCandidate(static_cast<int>(i)))
            AddReference(combos, comboCount, texts, static_cast<int>(i), -1);
    last.List = set_->Elements.Mark();
    return true;
}

// The item row, ReferenceCandidates and candidateElements_ run in parallel: place n in each means
// the same element. Whoever inserts or removes must change all three alike. A negative place
// appends.
void TShapeFm::AddReference(QComboBox* const* combos, int comboCount, const int* texts, int index, int at) {
    const TElement* element = set_->ElementAt(index);
    const std::string name = element->GetName();
    // The place of the kind in the type array also selects its text, so both arrays must have the
    // same order. The kind must be listed, or t would point one past the end; callers make sure
    // with IsReferenceCandidate.
    const int t = static_cast<int>(std::find(referenceTypes_, referenceTypes_ + referenceTypeCount_, name) -
                                   referenceTypes_);
    // The list counts from 0 but the operator sees numbers from 1: the element at index 4 is
    // listed as 5.
    const QString item = QString::fromStdString(MessageTable().Text(texts[t]) + std::to_string(index + 1));
    if (at < 0) at = static_cast<int>(ReferenceCandidates.size());
    for (int c = 0; c < comboCount; ++c) {
        combos[c]->insertItem(at, item);
        TBoxWidth& width = referenceWidths_[ReferenceBoxSlot(combos[c])];
        // One more item can only widen the box, so comparing with the new text is enough while the
        // font is the same. After a font change the old figure means nothing and is dropped.
        if (width.Known && width.Font == combos[c]->font())
            width.Widest = std::max(width.Widest, QFontMetrics(width.Font).horizontalAdvance(item));
        else
            width.Known = false;
    }
    ReferenceCandidates.insert(ReferenceCandidates.begin() + at, index);
    // Kept so that ReferencePicked can tell whether the list still holds the same element at that
    // index.
    candidateElements_.insert(candidateElements_.begin() + at, element);
}

// The shown element is left out, as it cannot be its own datum. The answer depends on the kinds
// given to the last FillReferences, so it holds for that family of pages only.
bool TShapeFm::IsReferenceCandidate(int index) const {
    const TElement* element = set_ ? set_->ElementAt(index) : nullptr;
    if (!element || index == SelectedIndex) return false;
    const std::string name = element->GetName();
    return std::find(referenceTypes_, referenceTypes_ + referenceTypeCount_, name) !=
           referenceTypes_ + referenceTypeCount_;
}

// The three orientation pages share one candidate list, so the same item number means the same
// line in each of their boxes.
void TShapeFm::FillLineReferences() {
    QComboBox* const combos[] = {ParallelismCbx, AngularityCbx, PerpendicularityCbx};
    static const char* const types[] = {"Line", "RegressionLine"};
    static const int texts[] = {2001, 2027};
    FillReferences(combos, 3, types, texts, 2);
}

// Uses the same candidate list as the line pages, so filling one family replaces the candidates of
// the other; the differing first box then forces a full rebuild.
void TShapeFm::FillCircleReferences() {
    QComboBox* const combos[] = {ConcentricityCbx};
    static const char* const types[] = {"Circle", "Arc", "Ellipse", "TwoLineCrossPoint", "Point2D"};
    static const int texts[] = {2008, 2015, 2070, 2004, 2000};
    FillReferences(combos, 1, types, texts, 5);
}

// Shows the record as it stands, without evaluating or judging; callers that need current numbers
// evaluate first.
void TShapeFm::ShowPageRecord(TPageIndex page, const TStandardValue_Tolerance& record) {
    const TPageRule& rule = pageRules_[page];
    SetText(rule.Value, Format(record.Nominal));
    SetText(rule.Tolerance, record.UpperSet ? Format(record.UpperTol) : std::string());
    SetText(rule.Excess, ExcessText(record));
}

void TShapeFm::FillStraightnessPage() {
    TElement* element = ShownElement();
    // For an element that is not a line there is no record, and the page keeps its texts.
    TStandardValue_Tolerance* record = element ? pageRules_[StraightnessPage].Record(*element) : nullptr;
    if (!record) return;
    pageRules_[StraightnessPage].Evaluate(*element);
    ShowPageRecord(StraightnessPage, *record);
}

void TShapeFm::FillCircularityPage() {
    TElement* element = ShownElement();
    TStandardValue_Tolerance* record = element ? pageRules_[CircularityPage].Record(*element) : nullptr;
    if (!record) return;
    // Evaluated on each fill, since this page has no pick or angle entry that would do it earlier.
    pageRules_[CircularityPage].Evaluate(*element);
    ShowPageRecord(CircularityPage, *record);
}

// Shows what the record already holds and evaluates nothing; on these pages the evaluation runs
// when a reference is picked or an angle is typed.
void TShapeFm::FillReferencePage(TPageIndex page) {
    const TPageRule& rule = pageRules_[page];
    TElement* element = ShownElement();
    const TStandardValue_Tolerance* record = element ? rule.Record(*element) : nullptr;
    if (!record) return;
    bool listed = false;
    if (referencesFilled_) {
        // The candidates ascend.
        const auto found =
            std::lower_bound(ReferenceCandidates.begin(), ReferenceCandidates.end(), record->DatumIndex);
        // The position in the candidates is also the item number: with candidates 0, 1, 4 a datum
        // index of 4 selects item 2. HasDatum is tested as well because the index may be left over
        // from a datum since dropped.
        listed = record->HasDatum && found != ReferenceCandidates.end() && *found == record->DatumIndex;
        rule.Reference->setCurrentIndex(listed ? static_cast<int>(found - ReferenceCandidates.begin()) : -1);
    } else {
        // While the dialog is hidden the candidate list is empty, so the element is asked directly
        // and the value boxes can still be filled.
        listed = record->HasDatum && IsReferenceCandidate(record->DatumIndex);
    }
    // Emptied first, so that each early return below leaves blank boxes and not the previous
    // element's numbers. Angle is null except on the angularity page.
    for (TFilteredEdit* box : {rule.Value, rule.Tolerance, rule.Excess, rule.Angle})
        if (box) box->clear();
    // A datum that is not on offer only hides the numbers; the record keeps it.
    if (!listed) return;
    if (!rule.Angle) {
        ShowPageRecord(page, *record);
        return;
    }
    // Angularity: the value and excess only once an angle is set.
    if (!record->AngleSet) return;
    SetText(rule.Angle, Format(RadiansToDegrees(record->Angle)));
    SetText(rule.Value, Format(record->Nominal));
    if (record->UpperSet) {
        SetText(rule.Tolerance, Format(record->UpperTol));
        SetText(rule.Excess, ExcessText(*record));
    }
}

void TShapeFm::FillParallelismPage() {
    FillReferencePage(ParallelismPage);
}

void TShapeFm::FillAngularityPage() {
    FillReferencePage(AngularityPage);
}

void TShapeFm::FillPerpendicularityPage() {
    FillReferencePage(PerpendicularityPage);
}

void TShapeFm::FillConcentricityPage() {
    FillReferencePage(ConcentricityPage);
}

// The handler families

void TShapeFm::ToleranceEdited(TPageIndex page) {
    // Runs on each keystroke in a tolerance box. It stores the tolerance and judges the last
    // evaluated value against it; nothing is evaluated anew, because the tolerance does not enter
    // into the value.
    const TPageRule& rule = pageRules_[page];
    TElement* element = ElementToWrite();
    TStandardValue_Tolerance* record = element ? rule.Record(*element) : nullptr;
    if (!record) return;
    const std::string text = rule.Tolerance->text().toStdString();
    // An emptied box means no tolerance, so the out-of-tolerance mark has to go too, or ExcessText
    // would go on showing an excess.
    if (text.empty()) {
        record->UpperSet = false;
        record->OutOfTolerance = false;
        rule.Tolerance->clear();
        rule.Excess->clear();
        return;
    }
    const auto number = ParseQuantityNumber(text);
    // A difference that is not finite cannot be judged: a nominal of -1e308 less a typed 1e308
    // overflows a double. It is treated like a text that is no number.
    if (!number || !std::isfinite(record->Nominal - *number)) {
        // The tolerance keeps its last number; the boxes stay as typed.
        record->UpperSet = false;
        record->OutOfTolerance = false;
        return;
    }
    // Stored before the test below, so a tolerance typed ahead of the reference is not lost;
    // ReferencePicked shows its excess once a datum is there.
    record->UpperSet = true;
    record->UpperTol = *number;
    if (!rule.ExcessShown(*record)) return;
    // The value as last evaluated, judged against the new zone.
    record->JudgeZone();
    SetText(rule.Excess, ExcessText(*record));
}

// Takes the chosen item as the datum, evaluates the element against it and shows the result. The
// steps depend on each other: the choice is checked first, then stored, then evaluated.
void TShapeFm::ReferencePicked(TPageIndex page) {
    const TPageRule& rule = pageRules_[page];
    TElement* element = ElementToWrite();
    TStandardValue_Tolerance* record = element ? rule.Record(*element) : nullptr;
    if (!record) return;
    const int item = rule.Reference->currentIndex();
    TElement* datum = item >= 0 && item < static_cast<int>(ReferenceCandidates.size())
                          ? set_->ElementAt(ReferenceCandidates[static_cast<std::size_t>(item)])
                          : nullptr;
    // With nothing chosen only the datum is withdrawn; the tolerance and an angle stay in the
    // record for the next pick.
    if (!datum) {
        record->HasDatum = false;
        // On this page NominalSet decides below whether the value is shown, so it must not survive
        // from the former datum.
        if (page == PerpendicularityPage) record->NominalSet = false;
        return;
    }
    // The index alone is not enough: after a deletion it can mean another element than the one
    // whose text the operator picked. The pointer noted at the fill shows the difference.
    if (static_cast<std::size_t>(item) >= candidateElements_.size() ||
        datum != candidateElements_[static_cast<std::size_t>(item)]) {
        // The list changed behind the dialog: show it as it is now and take nothing.
        ShowSelectedElement();
        return;
    }
    // Index and pointer are set together and before the evaluation. FillReferencePage finds the
    // item again by the index.
    record->DatumIndex = ReferenceCandidates[static_cast<std::size_t>(item)];
    record->HasDatum = true;
    record->Datum = datum;
    // Angularity needs its angle before it can be evaluated.
    if (!rule.Angle || record->AngleSet) {
        rule.Evaluate(*element);
        if (page != PerpendicularityPage || record->NominalSet) SetText(rule.Value, Format(record->Nominal));
        // The excess the evaluation left in the record, so the box never shows the old reference's.
        if (record->UpperSet && rule.ExcessShown(*record)) SetText(rule.Excess, ExcessText(*record));
    }
    // Enabled even when nothing could be evaluated yet, as there is now a datum to clear.
    rule.Clear->setEnabled(true);
}

// Resets the record as well as the boxes, so the page stays empty when it is filled again.
void TShapeFm::ClearPressed(TPageIndex page) {
    const TPageRule& rule = pageRules_[page];
    TElement* element = ElementToWrite();
    TStandardValue_Tolerance* record = element ? rule.Record(*element) : nullptr;
    if (!record) return;
    // Does not emit activated, so ReferencePicked does not run in the middle of the clearing.
    rule.Reference->setCurrentIndex(-1);
    record->Clear();
    for (TFilteredEdit* box : {rule.Value, rule.Tolerance, rule.Excess, rule.Angle})
        if (box) box->clear();
    // The next picked reference enables it again.
    rule.Clear->setEnabled(false);
}

// The position value does not depend on this entry, so the common routine only judges it again; a
// new position is computed when a nominal in Edit2 or Edit5 changes.
void TShapeFm::Edit8Change() {
    ToleranceEdited(PositionPage);
}
void TShapeFm::Edit11Change() {
    ToleranceEdited(StraightnessPage);
}
void TShapeFm::Edit14Change() {
    ToleranceEdited(ParallelismPage);
}
void TShapeFm::Edit17Change() {
    ToleranceEdited(AngularityPage);
}
void TShapeFm::Edit20Change() {
    ToleranceEdited(PerpendicularityPage);
}
void TShapeFm::Edit24Change() {
    ToleranceEdited(CircularityPage);
}
void TShapeFm::Edit27Change() {
    ToleranceEdited(ConcentricityPage);
}

// Unlike a tolerance, the angle enters into the value itself, so each valid entry leads to a new
// evaluation and not just a new judgement.
void TShapeFm::Edit22Change() {
    const TPageRule& rule = pageRules_[AngularityPage];
    TElement* element = ElementToWrite();
    TStandardValue_Tolerance* record = element ? rule.Record(*element) : nullptr;
    // An angle typed before a reference is picked is not stored.
    if (!record || !record->HasDatum) return;
    const auto degrees = ParseQuantityNumber(Edit22->text().toStdString());
    // Without a valid angle WithDatumAndAngle fails, so a tolerance typed meanwhile is stored but
    // not judged.
    if (!degrees) {
        record->AngleSet = false;
        return;
    }
    record->Angle = DegreesToRadians(*degrees);
    record->AngleSet = true;
    // The datum as the list holds it now.
    record->Datum = set_->ElementAt(record->DatumIndex);
    // Angle and datum must both be in the record by now, as the evaluation receives nothing but
    // the element.
    rule.Evaluate(*element);
    SetText(Edit16, Format(record->Nominal));
    // Without a tolerance there is no zone to exceed, and the excess box is left as it is.
    if (record->UpperSet) SetText(Edit18, ExcessText(*record));
}

// The four reference boxes differ only in the page they name; the rule table supplies the rest,
// including the extra angle condition for angularity.
void TShapeFm::ParallelismCbxChange() {
    ReferencePicked(ParallelismPage);
}
void TShapeFm::AngularityCbxChange() {
    ReferencePicked(AngularityPage);
}
void TShapeFm::PerpendicularityCbxChange() {
    ReferencePicked(PerpendicularityPage);
}
void TShapeFm::ConcentricityCbxChange() {
    ReferencePicked(ConcentricityPage);
}

// Buttons 2 to 5 belong to parallelism, angularity, perpendicularity and concentricity, the same
// pairing as in the rule table. Both places must agree, or a button would clear another page's
// record.
void TShapeFm::SpeedButton2Click() {
    ClearPressed(ParallelismPage);
}
void TShapeFm::SpeedButton3Click() {
    ClearPressed(AngularityPage);
}
void TShapeFm::SpeedButton4Click() {
    ClearPressed(PerpendicularityPage);
}
void TShapeFm::SpeedButton5Click() {
    ClearPressed(ConcentricityPage);
}
