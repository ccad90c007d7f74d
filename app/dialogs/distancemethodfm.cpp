/*
 * Draws a figure with three candidate distances and turns a click into the choice of one. Each
 * candidate is drawn twice: thin and white in the visible GeoImg, and wide in the hidden BackImg,
 * in a colour equal to its number, so the BackImg pixel under a click names the candidate.
 * ShowModal runs FormShow first, which sets the texts, redraws and highlights the stored choice.
 * Solution counts from 0, while the colours and Highlight count from 1.
 */
#include "distancemethodfm.h"

#include "captionapply.h"
#include "captions.h"
#include "dialogparts.h"
#include "imageview.h"
#include "kdmessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

namespace {

struct TSegment {
    int X1, Y1, X2, Y2;
};

// One figure: its elements (circles by their boxes, at most one line) and the three candidates.
struct TFigure {
    std::array<TSegment, 2> Circles;
    int CircleCount;
    TSegment Line;
    bool HasLine;
    std::array<TSegment, 3> Candidates;
};

const TFigure& FigureOf(int kind) {
    // In the first figure the circles are 84 pixels across with centres at x 93 and 279, so the
    // candidates span 186, 186 + 84 = 270 and 186 - 84 = 102. In the second the centre is 197
    // above the line and the radius 60, giving 197, 257 and 137.
    static const TFigure figures[2] = {
        {{{{51, 124, 135, 208}, {237, 124, 321, 208}}},
         2,
         {},
         false,
         {{{93, 166, 279, 166}, {51, 249, 321, 249}, {135, 83, 237, 83}}}},
        {{{{126, 23, 246, 143}, {}}},
         1,
         {46, 280, 325, 280},
         true,
         {{{186, 83, 186, 280}, {279, 23, 279, 280}, {93, 143, 93, 280}}}},
    };
    // Kinds other than 1 get the two circles; the callers turn away kinds above 1 first.
    return figures[kind == 1 ? 1 : 0];
}

void DrawSegment(TCanvas* canvas, const TSegment& s, TColor color, int width) {
    canvas->Pen.Color = color;
    canvas->Pen.Width = width;
    canvas->Pen.Mode = pmCopy;
    canvas->MoveTo(s.X1, s.Y1);
    canvas->LineTo(s.X2, s.Y2);
}

constexpr TColor kElementColor = 0x00FF00;
// What a click on the figure chooses, for two circles and for a circle and a line.
constexpr int kExplainCircles = 6460;
constexpr int kExplainLine = 6461;
constexpr int kTitleBarButtons = 120;

} // namespace

TDistanceMethodFm::TDistanceMethodFm(QWidget* parent) : QDialog(parent) {
    setObjectName("TDistanceMethodFm");
    auto* layout = new QVBoxLayout(this);
    Explanation = new QLabel(this);
    Explanation->setObjectName("lbExplanation");
    Explanation->setWordWrap(true);
    layout->addWidget(Explanation);
    GeoView = new TImageView(&GeoImg, this);
    GeoView->setObjectName("GeoImg");
    GeoView->OnMouseDown = [this](int button, int x, int y) { GeoImgMouseDown(button, x, y); };
    TwoCircleCb = new QCheckBox(this);
    TwoCircleCb->setObjectName("TwoCircleCb");
    CircleLineCb = new QCheckBox(this);
    CircleLineCb->setObjectName("CircleLineCb");
    Btn_OK = NamedButton(this, "Btn_OK");
    layout->addWidget(GeoView);
    layout->addWidget(TwoCircleCb);
    layout->addWidget(CircleLineCb);
    layout->addWidget(Btn_OK);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    ApplyCaptions(this, "TDistanceMethodFm", DesignCaptions);
    ClearImages();
}

bool TDistanceMethodFm::TwoCircleCbTicked() const {
    return TwoCircleCb->isChecked();
}

bool TDistanceMethodFm::CircleLineCbTicked() const {
    return CircleLineCb->isChecked();
}

// With Show set, the result is whatever the dialog holds once Show returns, so Show has to close
// it for a fresh answer.
int TDistanceMethodFm::ShowModal() {
    FormShow();
    if (!Show) return exec();
    Show(*this);
    return result();
}

void TDistanceMethodFm::FormShow() {
    const bool circles = DistanceKind == 0;
    setWindowTitle(QString::fromStdString(MessageTable().Text(circles ? 2576 : 2577)));
    Explanation->setText(
        QString::fromStdString(MessageTable().Text(circles ? kExplainCircles : kExplainLine)));
    TwoCircleCb->setVisible(circles);
    CircleLineCb->setVisible(!circles);
    FitTitle();
    DrawFigure();
    // Solution survives from one showing to the next; a value outside 0 to 2 falls back to the
    // first candidate, since it becomes an index into Candidates.
    if (Solution < 0 || Solution > 2) Solution = 0;
    Highlight(Solution + 1);
}

void TDistanceMethodFm::FitTitle() {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    QString title = windowTitle();
    if (!QGuiApplication::applicationDisplayName().isEmpty())
        title += QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
    // The title bar's icon and buttons beside the text.
    setMinimumWidth(QFontMetrics(font).horizontalAdvance(title) + kTitleBarButtons);
}

void TDistanceMethodFm::ClearImages() {
    FillCanvasBox(&GeoImg, ImageWidth, ImageHeight, clBlack);
    // White in BackImg means that no candidate lies there.
    FillCanvasBox(&BackImg, ImageWidth, ImageHeight, clWhite);
}

void TDistanceMethodFm::DrawFigure() {
    ClearImages();
    // Such a kind has no figure: the view stays black and BackImg white, so clicks choose nothing.
    if (DistanceKind > 1) {
        GeoView->Refresh();
        return;
    }
    const TFigure& figure = FigureOf(DistanceKind);
    TCanvas* geo = GeoImg.Canvas();
    geo->Pen.Color = kElementColor;
    geo->Pen.Width = 1;
    geo->Pen.Mode = pmCopy;
    // A clear brush leaves the circles as outlines instead of filling them.
    geo->Brush.Style = bsClear;
    for (int i = 0; i < figure.CircleCount; ++i) {
        const TSegment& box = figure.Circles[static_cast<std::size_t>(i)];
        geo->Ellipse(box.X1, box.Y1, box.X2, box.Y2);
    }
    if (figure.HasLine) DrawSegment(geo, figure.Line, kElementColor, 1);
    // The stroke in BackImg is 10 pixels wide, so a click some 5 pixels beside the thin line still
    // hits it. Its colours are 1, 2 and 3.
    for (std::size_t k = 0; k < figure.Candidates.size(); ++k) {
        DrawSegment(geo, figure.Candidates[k], clWhite, 1);
        DrawSegment(BackImg.Canvas(), figure.Candidates[k], static_cast<TColor>(k + 1), 10);
    }
    GeoView->Refresh();
}

// Paints over the visible image only, so BackImg keeps its numbers and later clicks still resolve.
void TDistanceMethodFm::Highlight(int candidate) {
    if (DistanceKind > 1 || candidate < 1 || candidate > 3) return;
    DrawSegment(GeoImg.Canvas(), FigureOf(DistanceKind).Candidates[static_cast<std::size_t>(candidate - 1)],
                HighlightColor, 5);
    GeoView->Refresh();
}

void TDistanceMethodFm::GeoImgMouseDown(int /*button*/, int x, int y) {
    const TColor c = BackImg.Canvas()->GetPixel(x, y);
    // A pixel value with its top bit set turns negative in the cast and is refused like white,
    // leaving the choice as it was.
    if (c == clWhite || static_cast<std::int32_t>(c) < 0) return;
    // Redrawing removes the earlier highlight, which would otherwise stay beside the new one.
    DrawFigure();
    if (c >= 1 && c <= 3) {
        // Colour 2 gives Solution 1, and Highlight(2) goes back to Candidates[1].
        Solution = static_cast<std::int32_t>(c) - 1;
        Highlight(static_cast<int>(c));
    }
}
