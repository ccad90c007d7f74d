#include "shapefm.h"

#include "arc.h"
#include "bspline.h"
#include "captionapply.h"
#include "circle.h"
#include "depth.h"
#include "editablegrid.h"
#include "element.h"
#include "elementkinds.h"
#include "ellipse.h"
#include "filterededit.h"
#include "formatfloat.h"
#include "geometricset.h"
#include "image.h"
#include "kdmessage.h"
#include "line.h"
#include "parallelline.h"
#include "point2d.h"
#include "point2dcollect.h"
#include "quantityrows.h"
#include "rectangle.h"
#include "regressionline.h"
#include "services.h"
#include "tolerance.h"
#include "twolinecrosspoint.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>

// What the refresh does for one element kind.
struct TShapeKind {
    const char* TypeName;
    // Caption after "Object" and the number: a message text, or FixedCaption when -1.
    int CaptionText;
    const char* FixedCaption;
    // Header row included.
    int GridRows;
    // Bits of the tolerance pages made visible (bit k: TolerancePage(k)).
    unsigned Pages;
    void (*DefaultNominals)(TElement& element);
    // The kind's page fills, after the default nominals.
    void (*RefreshPages)(TShapeFm& dialog);
    // A new element of the kind, whose rows give the kind's labels.
    std::unique_ptr<TElement> (*Make)();
};

namespace {

enum : unsigned {
    kPosition = 1u << 0,
    kStraightness = 1u << 1,
    kParallelism = 1u << 2,
    kAngularity = 1u << 3,
    kPerpendicularity = 1u << 4,
    kCircularity = 1u << 5,
    kConcentricity = 1u << 6,
};
constexpr int kTolerancePageCount = 7;

// The grid's column titles.
constexpr int kHeaderTexts[] = {2578, 2579, 2580, 2581, 2582};
// The design's sizes: the grid's columns, the grid, the page control and the reference boxes. The
// dialog grows from them as far as its texts need.
constexpr int kDesignColWidths[] = {104, 58, 58, 58, 58, 58};
constexpr QSize kDesignGrid{411, 169};
constexpr QSize kDesignPages{425, 260};
// A cell's text starts 2 pixels in; as much again stays free at its right.
constexpr int kCellTextMargin = 4;
// What stays free around the controls of a page.
constexpr int kPageMargin = 4;
// The widest figure a column is made for before any is shown: areas and coordinates to 99999.
constexpr double kWideFigure = -88888.8888;
// How many measured cell texts the dialog keeps.
constexpr std::size_t kKeptTextWidths = 4096;

template <class T> std::unique_ptr<TElement> Make() {
    return std::make_unique<T>();
}

template <class T> void Defaults(TElement& element) {
    dynamic_cast<T&>(element).DefaultNominals();
}

void FillLinePages(TShapeFm& dialog) {
    dialog.FillLineReferences();
    dialog.FillStraightnessPage();
    dialog.FillParallelismPage();
    dialog.FillAngularityPage();
    dialog.FillPerpendicularityPage();
}

void FillCirclePages(TShapeFm& dialog) {
    dialog.FillCircleReferences();
    dialog.FillCircularityPage();
    dialog.FillConcentricityPage();
}

// Point-like kinds and lines default through the element's own virtual operation, so a crossing
// point, a depth or a regression line applies its own version.
const TShapeKind kShapeKinds[] = {
    {"Point2D", 2584, nullptr, 3, kPosition, Defaults<TPoint2D>, nullptr, Make<TPoint2D>},
    {"TwoLineCrossPoint", 2585, nullptr, 4, kPosition, Defaults<TPoint2D>, nullptr, Make<TTwoLineCrossPoint>},
    {"Depth", 2586, nullptr, 2, 0, Defaults<TLine>, nullptr, Make<TDepth>},
    {"BSpline", -1, " : BSpline", 3, 0, nullptr, nullptr, Make<TBSpline>},
    {"Point2DCollect", 2522, nullptr, 2, 0, nullptr, nullptr, Make<TPoint2DCollect>},
    {"Rectangle", 2522, nullptr, 3, 0, nullptr, nullptr, Make<TRectangle>},
    {"Line", 2587, nullptr, 8, kStraightness | kParallelism | kAngularity | kPerpendicularity,
     Defaults<TLine>, FillLinePages, Make<TLine>},
    {"RegressionLine", 2588, nullptr, 11, kStraightness | kParallelism | kAngularity | kPerpendicularity,
     Defaults<TLine>, FillLinePages, Make<TRegressionLine>},
    {"Circle", 2592, nullptr, 8, kPosition | kCircularity | kConcentricity, Defaults<TCircle>,
     FillCirclePages, Make<TCircle>},
    {"Ellipse", 2589, nullptr, 6, kPosition, Defaults<TEllipse>, nullptr, Make<TEllipse>},
    {"Arc", 2590, nullptr, 9, kPosition, Defaults<TArc>, nullptr, Make<TArc>},
    {"ParallelLine", 2591, nullptr, 19, 0, Defaults<TParallelLine>, nullptr, Make<TParallelLine>},
};

// The dialog's kind of an element, told by the type name of the model's kinds table; null for
// no element and for a kind the dialog does not know.
const TShapeKind* ShapeKindOf(const TElement* element) {
    if (!element) return nullptr;
    const TElementKind* kind = KindOfType(element->GetName());
    if (!kind) return nullptr;
    for (const TShapeKind& shape : kShapeKinds)
        if (std::strcmp(shape.TypeName, kind->TypeName) == 0) return &shape;
    return nullptr;
}

// What a cell of a quantity row shows; a count row shows its label and its count.
std::string RowCellText(const TQuantityRow& row, int col) {
    if (row.Record) return TShapeFm::QuantityCellText(col, row.Label, row.Value, *row.Record);
    if (col == 0) return row.Label;
    return col == 1 ? row.Text : std::string();
}

bool IsEditableColumn(int col) {
    return col >= NominalColumn && col <= LowerColumn;
}

// The tab pictures, 32 x 32: the symbol of each tolerance kind.
QImage TabIcon(int page) {
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    switch (page) {
    case 0: // the content grid
        p.setPen(QPen(Qt::darkBlue, 1.5));
        p.drawRect(QRectF(4, 6, 24, 20));
        for (double y : {12.0, 18.0})
            p.drawLine(QPointF(4, y), QPointF(28, y));
        p.drawLine(QPointF(12, 6), QPointF(12, 26));
        break;
    case 1: // position
        p.drawEllipse(QPointF(16, 16), 9, 9);
        p.drawLine(QPointF(3, 16), QPointF(29, 16));
        p.drawLine(QPointF(16, 3), QPointF(16, 29));
        break;
    case 2: // straightness
        p.drawLine(QPointF(4, 16), QPointF(28, 16));
        break;
    case 3: // parallelism
        p.drawLine(QPointF(8, 26), QPointF(16, 6));
        p.drawLine(QPointF(16, 26), QPointF(24, 6));
        break;
    case 4: // angularity
        p.drawLine(QPointF(5, 25), QPointF(27, 25));
        p.drawLine(QPointF(5, 25), QPointF(25, 7));
        break;
    case 5: // perpendicularity
        p.drawLine(QPointF(5, 25), QPointF(27, 25));
        p.drawLine(QPointF(16, 25), QPointF(16, 5));
        break;
    case 6: // circularity
        p.drawEllipse(QPointF(16, 16), 10, 10);
        break;
    default: // concentricity
        p.drawEllipse(QPointF(16, 16), 11, 11);
        p.drawEllipse(QPointF(16, 16), 5, 5);
        break;
    }
    return icon;
}

} // namespace

TShapeFm::TShapeFm(TGeometricSet* set, QWidget* parent) : QDialog(parent), set_(set) {
    setObjectName("ShapeFm");
    // A tool window over its parent, closed only with OK.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    setFont(font);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setIconSize(QSize(32, 32));
    PageControl1->setGeometry(QRect(QPoint(0, 0), kDesignPages));

    QWidget** pages[] = {&ContentTbs,    &PositionTbs,         &StraightnessTbs, &ParallelismTbs,
                         &AngularityTbs, &PerpendicularityTbs, &CircularityTbs,  &ConcentricityTbs};
    const char* names[] = {"ContentTbs",    "PositionTbs",         "StraightnessTbs", "ParallelismTbs",
                           "AngularityTbs", "PerpendicularityTbs", "CircularityTbs",  "ConcentricityTbs"};
    for (int k = 0; k < 8; ++k) {
        *pages[k] = new QWidget;
        (*pages[k])->setObjectName(names[k]);
        PageControl1->addTab(*pages[k], QIcon(QPixmap::fromImage(TabIcon(k))), QString());
    }

    Cells.SetColCount(6);
    Cells.SetRowCount(2);
    for (int row = 0; row < Cells.RowCount(); ++row)
        Cells.SetRowHeight(row, 16);
    for (int col = 0; col < 6; ++col)
        Cells.SetColWidth(col, kDesignColWidths[col]);
    StringGrid1 = new TEditableGrid(&Cells, ContentTbs);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setGeometry(QRect(QPoint(4, 4), kDesignGrid));
    StringGrid1->Color = clHighlightText;
    StringGrid1->OnSelectCell = [this](int col, int row, bool& canSelect) {
        StringGrid1SelectCell(col, row, canSelect);
    };
    StringGrid1->OnDrawCell = [this](TCanvas& canvas, int col, int row, const TRect& rect) {
        StringGrid1DrawCell(canvas, col, row, rect);
    };
    StringGrid1->OnKeyPress = [this](char& key) { StringGrid1KeyPress(key); };
    StringGrid1->OnKeyDown = [this](std::uint16_t& key) { StringGrid1KeyDown(key); };
    StringGrid1->OnClick = [this] { StringGrid1Click(); };
    StringGrid1->OnShownText = [this](int col, int row) { return ShownCellText(col, row); };

    Btn_OK = new QPushButton(Panel1);
    Btn_OK->setObjectName("Btn_OK");
    Btn_OK->setGeometry(425 - 55 - 4, 264, 55, 22);
    connect(Btn_OK, &QPushButton::clicked, this, [this] { Btn_OKClick(); });

    Panel1->setGeometry(0, 0, 425, 290);
    setFixedSize(425, 290);
    BuildTolerancePages();
    ApplyLanguage(1);
    FitToTexts();

    if (set_ && !set_->Elements.empty()) {
        SelectedIndex = 0;
        SelectedElement = set_->Elements.front().get();
    }
}

TShapeFm::~TShapeFm() {
    // The grid watches Cells, a member gone before the base class deletes the child widgets.
    delete StringGrid1;
    StringGrid1 = nullptr;
}

QWidget* TShapeFm::TolerancePage(int page) const {
    QWidget* const pages[kTolerancePageCount] = {PositionTbs,     StraightnessTbs,     ParallelismTbs,
                                                 AngularityTbs,   PerpendicularityTbs, CircularityTbs,
                                                 ConcentricityTbs};
    return page >= 0 && page < kTolerancePageCount ? pages[page] : nullptr;
}

void TShapeFm::ApplyLanguage(std::uint8_t language) {
    ApplyCaptions(this, "TShapeFm", language);
    FitToTexts();
}

void TShapeFm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window is mapped after this event: a refresh that finds the part empty hides it once
    // the showing is over.
    inShowEvent_ = true;
    FormShow();
    inShowEvent_ = false;
    // Centred at the size the refresh gave it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TShapeFm::FormShow() {
    SelectPage(ContentTbs);
    ShowSelectedElement();
}

void TShapeFm::Btn_OKClick() {
    ApplyToElement();
    hide();
}

void TShapeFm::HideTolerancePages() {
    ShowTolerancePages(0);
}

void TShapeFm::ShowTolerancePages(unsigned pages) {
    // Hiding the active tab moves to another page: the dialog's own doing, not the operator's.
    // Only the tabs that change are touched, as each change lays out a shown tab bar again.
    ++pageChangesByDialog_;
    for (int page = 0; page < kTolerancePageCount; ++page) {
        const int tab = PageControl1->indexOf(TolerancePage(page));
        const bool visible = (pages & (1u << page)) != 0;
        if (PageControl1->isTabVisible(tab) != visible) PageControl1->setTabVisible(tab, visible);
    }
    --pageChangesByDialog_;
}

TElement* TShapeFm::ShownElement() const {
    TElement* element = set_ ? set_->ElementAt(SelectedIndex) : nullptr;
    return element && element == SelectedElement ? element : nullptr;
}

TElement* TShapeFm::ElementToWrite(bool* refreshed) {
    if (TElement* element = ShownElement()) return element;
    // A refresh that showed no element has nothing to catch up with.
    if (SelectedElement) {
        ShowSelectedElement();
        if (refreshed) *refreshed = true;
    }
    return nullptr;
}

void TShapeFm::ShowSelectedElement() {
    Cells.ClearCells();
    for (int col = 1; col <= 5; ++col)
        Cells.SetCell(col, 0, MessageTable().Text(kHeaderTexts[col - 1]));
    if (!set_ || set_->Elements.empty()) {
        if (inShowEvent_)
            QTimer::singleShot(0, this, [this] {
                if (!set_ || set_->Elements.empty()) hide();
            });
        else
            hide();
    } else {
        const TElement* shownBefore = SelectedElement;
        SelectedIndex = set_->Current;
        // An index that names no element is shown as an unknown kind.
        SelectedElement = set_->ElementAt(SelectedIndex);
        // Shown as of now: the part frame, unit and digits may have changed since the last refresh.
        set_->JudgeTolerances(SelectedIndex);
        if (SelectedElement != shownBefore) positionEdited_[0] = positionEdited_[1] = false;
        // The active page stays active when the new kind has it too; otherwise the content page
        // is, as when every tolerance page is hidden before the kind's are shown.
        QWidget* active = PageControl1->currentWidget();
        const TShapeKind* kind = ShapeKindOf(SelectedElement);
        ++pageChangesByDialog_;
        ShowTolerancePages(kind ? kind->Pages : 0);
        if (kind) ShowKind(*kind);
        PageControl1->setCurrentWidget(
            PageControl1->isTabVisible(PageControl1->indexOf(active)) ? active : ContentTbs);
        --pageChangesByDialog_;
        EvaluateSelectedPosition();
        ShowPositionResults();
        // The typed boxes of an active position page follow a new element at once, so they never
        // show the previous element's nominals beside the new deviations.
        if (SelectedElement != positionFilledFor_ && PageControl1->currentWidget() == PositionTbs)
            SyncPositionPage();
    }
    FitToTexts();
    RepaintGrid();
    // Nothing typed survives a refresh: the editor shows the refreshed element's value.
    StringGrid1->RestartEditor();
}

bool TShapeFm::Showing() const {
    return isVisible() || inShowEvent_;
}

void TShapeFm::FitToTexts() {
    // Measuring the texts is most of a refresh: a hidden dialog is fitted when it is shown.
    if (!Showing()) return;
    FitGridColumns();
    FitReferenceBoxes();
    FitPagesAndWindow();
}

void TShapeFm::FitGridColumns() {
    // The titles, a wide figure and the labels of every kind, so the grid keeps its width from
    // one element to the next; the same texts at every refresh in a language and number format.
    TFixedWidths& fixed = fixedWidths_;
    if (fixed.Language != MessageTable().Language || fixed.NumberFormat != MessageTable().NumberFormat) {
        fixed = {MessageTable().Language, MessageTable().NumberFormat, {}};
        for (const TShapeKind& kind : kShapeKinds) {
            const std::unique_ptr<TElement> element = kind.Make();
            for (const TQuantityRow& row : QuantityRows(*element))
                fixed.Widest[0] = std::max(fixed.Widest[0], TextWidth(row.Label));
        }
        const std::string wide = tavro::FormatFloat(MessageTable().NumberFormat, kWideFigure);
        for (int col = 1; col <= 5; ++col)
            fixed.Widest[col] =
                std::max(TextWidth(MessageTable().Text(kHeaderTexts[col - 1])), TextWidth(wide));
    }
    int widest[6];
    std::copy(std::begin(fixed.Widest), std::end(fixed.Widest), widest);
    if (TElement* element = ShownElement())
        for (const TQuantityRow& row : QuantityRows(*element))
            for (int col = 0; col <= 5; ++col)
                widest[col] = std::max(widest[col], TextWidth(RowCellText(row, col)));
    for (int col = 0; col <= 5; ++col) {
        const int width = std::max(kDesignColWidths[col], widest[col] + kCellTextMargin);
        if (Cells.ColWidth(col) != width) Cells.SetColWidth(col, width);
    }
}

int TShapeFm::TextWidth(const std::string& text) {
    if (text.empty()) return 0;
    if (const auto known = textWidths_.find(text); known != textWidths_.end()) return known->second;
    // A part's figures are many: past the limit the widths are measured afresh.
    if (textWidths_.size() >= kKeptTextWidths) textWidths_.clear();
    const TCanvas measure(1, 1); // the grid's cells are painted in the canvas's own font
    return textWidths_[text] = measure.TextWidth(text);
}

int TShapeFm::ReferenceBoxSlot(const QComboBox* box) const {
    return box == ParallelismCbx ? 0 : box == AngularityCbx ? 1 : box == PerpendicularityCbx ? 2 : 3;
}

void TShapeFm::FitReferenceBoxes() {
    // In the order of ReferenceBoxSlot.
    const struct {
        QComboBox* Box;
        int DesignWidth;
    } boxes[] = {
        {ParallelismCbx, 160}, {AngularityCbx, 160}, {PerpendicularityCbx, 160}, {ConcentricityCbx, 161}};
    for (std::size_t k = 0; k < std::size(boxes); ++k) {
        const auto& b = boxes[k];
        const QFontMetrics metrics(b.Box->font());
        // Measured again only when the items or the font changed: a box may list every element.
        TBoxWidth& known = referenceWidths_[k];
        if (!known.Known || known.Font != b.Box->font()) {
            known.Widest = 0;
            for (int item = 0; item < b.Box->count(); ++item)
                known.Widest = std::max(known.Widest, metrics.horizontalAdvance(b.Box->itemText(item)));
            known.Font = b.Box->font();
            known.Known = true;
        }
        const int widest = known.Widest;
        QStyleOptionComboBox option;
        option.initFrom(b.Box);
        const QSize needed = b.Box->style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                              QSize(widest + 4, metrics.height()), b.Box);
        b.Box->resize(std::max(b.DesignWidth, needed.width()), b.Box->height());
    }
    // The angle stands beside its reference box.
    const int angleX = std::max(196, AngularityCbx->geometry().right() + 25);
    Label25->move(angleX, Label25->y());
    Edit22->move(angleX, Edit22->y());
}

void TShapeFm::FitPagesAndWindow() {
    int columns = 0;
    for (int col = 0; col < Cells.ColCount(); ++col)
        columns += Cells.ColWidth(col) + 1;
    // Room for the grid lines, the frame and the scroll bar the longest kinds need.
    const int bar = StringGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, StringGrid1);
    StringGrid1->resize(std::max(kDesignGrid.width(), columns + 2 * StringGrid1->frameWidth() + bar),
                        kDesignGrid.height());
    for (int k = 0; k < PageControl1->count(); ++k) {
        QWidget* page = PageControl1->widget(k);
        const QRect used = page->childrenRect();
        page->setMinimumSize(used.right() + 1 + kPageMargin, used.bottom() + 1 + kPageMargin);
    }
    const QSize pages = PageControl1->minimumSizeHint().expandedTo(kDesignPages);
    PageControl1->resize(pages);
    Btn_OK->move(pages.width() - Btn_OK->width() - 4, pages.height() + 4);
    const QSize window(pages.width(), pages.height() + 30);
    Panel1->resize(window);
    setFixedSize(window);
}

void TShapeFm::ShowKind(const TShapeKind& kind) {
    const std::string caption =
        kind.CaptionText >= 0 ? MessageTable().Text(kind.CaptionText) : kind.FixedCaption;
    setWindowTitle(
        QString::fromStdString(MessageTable().Text(2583) + std::to_string(SelectedIndex + 1) + caption));
    Cells.SetRowCount(kind.GridRows);
    for (int row = 0; row < kind.GridRows; ++row)
        Cells.SetRowHeight(row, 16);
    if (kind.DefaultNominals) kind.DefaultNominals(*SelectedElement);
    if (kind.RefreshPages) kind.RefreshPages(*this);
}

void TShapeFm::ApplyToElement() {
    if (!set_ || set_->Elements.empty()) return;
    // A cell typed into and not yet left is kept as if it had been left.
    CommitEditedCell();
    SelectedIndex = set_->Current;
    SelectedElement = set_->ElementAt(SelectedIndex);
    EvaluateSelectedPosition();
    ShowPositionResults();
    set_->ShowSelectedResult();
}

void TShapeFm::RepaintGrid() {
    // A commit may have changed the value the editor shows on a cell not typed into (an upper
    // tolerance alone gives the lower side too): the editor shows it as the grid does.
    if (!StringGrid1->Edited()) StringGrid1->RestartEditor();
    StringGrid1->Invalidate();
}

void TShapeFm::ShowInputError() {
    tavro::MessageBox("輸入有誤", "TAVRO", tavro::MsgButtons::Ok);
}

// The content grid

void TShapeFm::StringGrid1SelectCell(int col, int row, bool& canSelect) {
    // The cell the editor leaves, if it leaves: what a click commits. The attempts below may be
    // refused and leave the editor where it is.
    leftCol_ = StringGrid1->Col();
    leftRow_ = StringGrid1->Row();
    leftEdited_ = StringGrid1->Edited();
    PreviousCol = CurrentCol;
    PreviousRow = CurrentRow;
    CurrentCol = col;
    CurrentRow = row;
    canSelect = IsEditableColumn(col) && row != 0;
}

void TShapeFm::StringGrid1DrawCell(TCanvas& canvas, int col, int row, const TRect& rect) {
    try {
        if (row == 0) {
            const TColor kept = canvas.Brush.Color;
            canvas.Brush.Color = clInactiveCaptionText;
            canvas.FillRect(rect);
            canvas.TextOut(rect.Left + 2, rect.Top + 2, Cells.Cell(col, row));
            canvas.Brush.Color = kept;
        }
        TElement* element = ShownElement();
        if (!element) return;
        const std::vector<TQuantityRow> rows = QuantityRows(*element);
        if (rows.empty()) return;
        const TColor kept = canvas.Brush.Color;
        if (!IsEditableColumn(col) && row > 0) {
            canvas.Brush.Color = clInfoBk;
            canvas.FillRect(rect);
        }
        if (row >= 1 && row <= static_cast<int>(rows.size())) {
            const TQuantityRow& quantity = rows[static_cast<std::size_t>(row - 1)];
            if (quantity.Record)
                DrawQuantityCell(canvas, col, rect, quantity.Label, quantity.Value, *quantity.Record);
            else if (col == 0 || col == 1)
                canvas.TextOut(rect.Left + 2, rect.Top + 2, RowCellText(quantity, col));
        }
        canvas.Brush.Color = kept;
    } catch (const std::exception&) {
        // A cell that fails to paint keeps what was drawn.
    }
}

void TShapeFm::DrawQuantityCell(TCanvas& canvas, int col, const TRect& rect, const std::string& label,
                                double value, const TStandardValue_Tolerance& record) {
    if (col < 0 || col > 5) return;
    canvas.TextOut(rect.Left + 2, rect.Top + 2, QuantityCellText(col, label, value, record));
}

std::string TShapeFm::ShownCellText(int col, int row) {
    if (row < 1 || !IsEditableColumn(col)) return {};
    TElement* element = ShownElement();
    if (!element) return {};
    const std::vector<TQuantityRow> rows = QuantityRows(*element);
    if (row > static_cast<int>(rows.size())) return {};
    return RowCellText(rows[static_cast<std::size_t>(row - 1)], col);
}

std::string TShapeFm::QuantityCellText(int col, const std::string& label, double value,
                                       const TStandardValue_Tolerance& record) {
    const auto format = [](double number) { return tavro::FormatFloat(MessageTable().NumberFormat, number); };
    switch (col) {
    case 0:
        return label;
    case 1:
        return format(value);
    case NominalColumn:
        return format(record.Nominal);
    case UpperColumn:
        return record.UpperSet ? format(record.UpperTol) : std::string();
    case LowerColumn:
        return record.LowerSet ? LowerToleranceText(record.LowerTol) : std::string();
    case 5:
        return format(record.Deviation);
    default:
        return {};
    }
}

void TShapeFm::StringGrid1KeyPress(char& key) {
    try {
        bool refreshed = false;
        TElement* element = ElementToWrite(&refreshed);
        if (!element) {
            if (refreshed) key = 0; // typed for an element no longer shown
            return;
        }
        std::vector<TQuantityRow> rows = QuantityRows(*element);
        // A B-spline's or a point cloud's rows are counts: nothing can be typed there.
        if (!rows.empty() && !rows.front().Record) {
            key = 0;
            return;
        }
        const int row = StringGrid1->Row();
        if (row < 1 || row > static_cast<int>(rows.size())) return;
        TQuantityRow& quantity = rows[static_cast<std::size_t>(row - 1)];
        FilterQuantityKey(quantity.Value, *quantity.Record, key);
    } catch (const std::exception&) {
        ShowInputError();
    }
}

std::string TShapeFm::TypingText() const {
    // The key replaces the editor's selection: the editor arrives with its text selected.
    const QLineEdit* editor = StringGrid1->Editor();
    QString text = editor->text();
    if (editor->hasSelectedText()) text.remove(editor->selectionStart(), editor->selectedText().size());
    return text.toStdString();
}

void TShapeFm::StartEmptyCell(char& key) {
    if (TypingText().empty() && key >= '0' && key <= '9')
        Cells.SetCell(StringGrid1->Col(), StringGrid1->Row(), std::string(1, key));
}

void TShapeFm::FilterQuantityKey(double, TStandardValue_Tolerance&, char& key) {
    // The key goes into the cell the editor is on, whatever cell a refused click named. The record
    // changes only when the cell is left: a key alone never changes what the grid shows.
    if (!IsEditableColumn(StringGrid1->Col())) return;
    const std::string text = TypingText();
    StartEmptyCell(key);
    FilterNumericKey(text, key);
}

void TShapeFm::StringGrid1KeyDown(std::uint16_t& key) {
    // Tab leaves the cell as Enter and the arrows do, so what was typed is kept.
    if (key != 13 && key != 9 && (key < 37 || key > 40)) return;
    CommitEditedCell();
    RepaintGrid();
}

void TShapeFm::StringGrid1Click() {
    // Only a cell typed into is taken in: one left as it was shown keeps its value.
    if (!leftEdited_) return;
    leftEdited_ = false;
    CommitTypedCell(leftCol_, leftRow_);
    RepaintGrid();
}

void TShapeFm::CommitEditedCell() {
    if (StringGrid1->Edited()) CommitTypedCell(StringGrid1->Col(), StringGrid1->Row());
}

void TShapeFm::CommitTypedCell(int col, int row) {
    CommitCell(col, row);
    // The cell shows the record again, the value just stored; an editor still on it starts over.
    if (col >= 0 && row >= 0) Cells.SetCell(col, row, "");
    if (col == StringGrid1->Col() && row == StringGrid1->Row()) StringGrid1->RestartEditor();
}

void TShapeFm::CommitCell(int col, int row) {
    try {
        TElement* element = ElementToWrite();
        if (!element) return;
        std::vector<TQuantityRow> rows = QuantityRows(*element);
        if (row < 1 || row > static_cast<int>(rows.size())) return;
        TQuantityRow& quantity = rows[static_cast<std::size_t>(row - 1)];
        if (quantity.Record) CommitQuantityCell(col, row, quantity.Value, *quantity.Record);
    } catch (const std::exception&) {
        ShowInputError();
    }
}

void TShapeFm::CommitQuantityCell(int col, int row, double value, TStandardValue_Tolerance& record) {
    CommitQuantityText(col, Cells.Cell(col, row), value, record);
}
