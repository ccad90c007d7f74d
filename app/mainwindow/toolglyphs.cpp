/*
 * Draws the tool buttons' icons from code and puts them on the buttons found by object name. A
 * table pairs each name with a drawing function; the function draws strokes through TGlyph on a 24
 * x 24 grid, and Render scales that grid to the wanted pixel size. The image and point tools share
 * family functions that add handles, a pointer or picked points to one common set of shapes, so
 * related icons look alike. ApplyToolGlyphs sets the icons on a window's buttons, and
 * BorrowToolTips gives the buttons without a hint the text of the control they duplicate.
 */
#include "toolglyphs.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

#include <cmath>
#include <numbers>

namespace {

// The coordinates in the glyphs are plain numbers for this grid, so another value here would
// shrink or crop the drawings unless they were redrawn. It is also the icon size set on the
// buttons.
constexpr int kGrid = 24;

// Glyphs name the part a stroke plays, and ColourOf alone decides its colour. Accent marks what a
// tool finds or makes, Tool the handles, pointer and selection frames, Faint what lies in the
// background.
enum class TRole { Ink, Accent, Tool, Faint };

QColor ColourOf(TRole role) {
    switch (role) {
    case TRole::Ink:
        return QColor(0x30, 0x30, 0x30);
    case TRole::Accent:
        return QColor(0x15, 0x65, 0xC0);
    case TRole::Tool:
        return QColor(0xE0, 0x60, 0x00);
    case TRole::Faint:
        return QColor(0x9A, 0x9A, 0x9A);
    }
    // Each enumerator returns above; this serves a value that is none of them.
    return Qt::black;
}

// The strokes a glyph is made of, on the 24 x 24 grid.
class TGlyph {
public:
    // Keeps a reference, so the painter must outlive the glyph. Pen and brush stay set on the
    // painter between strokes, which is why each method sets what it depends on.
    explicit TGlyph(QPainter& painter) : p_(painter) {}

    void Line(double x1, double y1, double x2, double y2, TRole role = TRole::Ink, bool dashed = false) {
        // Widths are in grid units and scale with the painter: 1.6 becomes 3.2 pixels in the
        // 48-pixel icon.
        Pen(role, 1.6, dashed);
        p_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
    void Circle(double cx, double cy, double r, TRole role = TRole::Ink) {
        Pen(role, 1.6);
        // Without this the circle would be filled with the brush a Disc or Handle before it left
        // behind.
        p_.setBrush(Qt::NoBrush);
        p_.drawEllipse(QPointF(cx, cy), r, r);
    }
    void Disc(double cx, double cy, double r, TRole role) {
        // No outline, so the disc ends exactly at its radius; a pen would add half its width all
        // round.
        p_.setPen(Qt::NoPen);
        p_.setBrush(ColourOf(role));
        p_.drawEllipse(QPointF(cx, cy), r, r);
    }
    // Degrees counter-clockwise from the positive X axis, as the screen shows them.
    void Arc(double cx, double cy, double r, double fromDeg, double spanDeg, TRole role = TRole::Ink) {
        Pen(role, 1.6);
        p_.setBrush(Qt::NoBrush);
        // Qt takes arc angles in sixteenths of a degree: a span of 140 degrees is passed as 2240.
        p_.drawArc(QRectF(cx - r, cy - r, 2 * r, 2 * r), static_cast<int>(fromDeg * 16),
                   static_cast<int>(spanDeg * 16));
    }
    void Ellipse(double cx, double cy, double rx, double ry, double angleDeg, TRole role = TRole::Ink) {
        Pen(role, 1.6);
        p_.setBrush(Qt::NoBrush);
        // The move and the turn must not reach the strokes drawn after this one, so the transform
        // is saved and restored.
        p_.save();
        p_.translate(cx, cy);
        // Qt turns clockwise for a positive angle because Y grows downwards; the minus sign makes
        // the angle counter-clockwise, as in Arc. Moving to the centre first makes the ellipse
        // turn about itself.
        p_.rotate(-angleDeg);
        p_.drawEllipse(QPointF(0, 0), rx, ry);
        p_.restore();
    }
    // A picked or made point: a dot.
    void Dot(double x, double y, TRole role = TRole::Ink) {
        // Accent dots are larger so that a result stands out from the ink points it was made from.
        Disc(x, y, role == TRole::Accent ? 2.2 : 1.6, role);
    }
    // A point mark: a cross with a dot.
    void Cross(double x, double y, double half, TRole role) {
        // Draws the two strokes; a caller that wants the dot in the middle adds it with Dot, as
        // DrawShape does for a point.
        Line(x - half, y, x + half, y, role);
        Line(x, y - half, x, y + half, role);
    }
    void Rect(double x, double y, double w, double h, TRole role, bool dashed = false) {
        // The outline straddles the edges by 0.7 on either side: a rectangle from 2.5 to 21.5
        // covers 1.8 to 22.2 and so stays inside the grid.
        Pen(role, 1.4, dashed);
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(QRectF(x, y, w, h));
    }
    void FilledRect(double x, double y, double w, double h, TRole role) {
        p_.setPen(Qt::NoPen);
        p_.setBrush(ColourOf(role));
        p_.drawRect(QRectF(x, y, w, h));
    }
    // A small square handle of an interactive tool.
    void Handle(double x, double y) {
        Pen(TRole::Tool, 1.2);
        // The white fill hides the stroke beneath, so handles have to be drawn after the element
        // they sit on.
        p_.setBrush(Qt::white);
        p_.drawRect(QRectF(x - 1.8, y - 1.8, 3.6, 3.6));
    }
    // The mouse pointer of an automatic tool: one click finds the element.
    void Pointer(double x, double y) {
        QPainterPath arrow;
        // The tip is at (x, y) and the outline reaches 7 to the right and 10.4 down, so a tip at
        // (13, 11) ends at (20, 21.4), still inside the grid.
        arrow.moveTo(x, y);
        arrow.lineTo(x, y + 9);
        arrow.lineTo(x + 2.4, y + 6.8);
        arrow.lineTo(x + 4.2, y + 10.4);
        arrow.lineTo(x + 5.8, y + 9.6);
        arrow.lineTo(x + 4.0, y + 6.2);
        arrow.lineTo(x + 7.0, y + 6.0);
        arrow.closeSubpath();
        Pen(TRole::Tool, 1.0);
        p_.setBrush(Qt::white);
        p_.drawPath(arrow);
    }
    // An arrow head at (x, y) pointing along (dx, dy).
    void Head(double x, double y, double dx, double dy, TRole role) {
        const double length = std::hypot(dx, dy);
        // A zero vector has no direction and would divide by zero below; no head is drawn then.
        if (length <= 0) return;
        dx /= length;
        dy /= length;
        QPainterPath head;
        head.moveTo(x, y);
        // The two back corners lie 4 behind the tip and 2.2 to either side. A head at (20, 6)
        // pointing along (1, 0) has them at (16, 3.8) and (16, 8.2).
        head.lineTo(x - 4 * dx + 2.2 * dy, y - 4 * dy - 2.2 * dx);
        head.lineTo(x - 4 * dx - 2.2 * dy, y - 4 * dy + 2.2 * dx);
        head.closeSubpath();
        p_.setPen(Qt::NoPen);
        p_.setBrush(ColourOf(role));
        p_.drawPath(head);
    }
    void Arrow(double x1, double y1, double x2, double y2, TRole role) {
        // The shaft stops 2 short of the tip, or its round end would blunt the point; the head is
        // 4 long and covers the gap. From (15, 5) to (23, 5) the shaft ends at x = 21 and the head
        // spans 19 to 23. The lower bound of 1 keeps coinciding ends from dividing by zero.
        Line(x1, y1, x2 - 2 * (x2 - x1) / std::max(1.0, std::hypot(x2 - x1, y2 - y1)),
             y2 - 2 * (y2 - y1) / std::max(1.0, std::hypot(x2 - x1, y2 - y1)), role);
        Head(x2, y2, x2 - x1, y2 - y1, role);
    }
    // A dimension: a line with a head at both ends.
    void Dimension(double x1, double y1, double x2, double y2, TRole role = TRole::Accent) {
        // Ends that coincide give a zero unit vector rather than a division by zero, and Head then
        // draws nothing.
        const double length = std::max(1.0, std::hypot(x2 - x1, y2 - y1));
        const double ux = (x2 - x1) / length, uy = (y2 - y1) / length;
        // Shortened by 2 at both ends for the heads: from (12, 6.5) to (12, 17.5) the line runs
        // from y = 8.5 to 15.5.
        Line(x1 + 2 * ux, y1 + 2 * uy, x2 - 2 * ux, y2 - 2 * uy, role);
        // The heads point outwards, so the first one takes the reversed direction.
        Head(x1, y1, -ux, -uy, role);
        Head(x2, y2, ux, uy, role);
    }
    // A coordinate frame: the X and Y axes from the origin, turned by the angle.
    void Axes(double x, double y, double length, double angleDeg, TRole role) {
        const double a = angleDeg * std::numbers::pi / 180;
        const double cx = std::cos(a), sy = std::sin(a);
        // Y is subtracted because the screen's Y grows downwards. With the origin at (5, 19),
        // length 14 and angle 0, X ends at (19, 19) and Y at (5, 5); a positive angle turns both
        // counter-clockwise.
        Arrow(x, y, x + length * cx, y - length * sy, role);
        Arrow(x, y, x - length * sy, y - length * cx, role);
    }
    void Path(const QPainterPath& path, TRole role, double width = 1.6) {
        Pen(role, width);
        p_.setBrush(Qt::NoBrush);
        p_.drawPath(path);
    }
    void FilledPath(const QPainterPath& path, TRole role) {
        // Fills without an outline, so a contour drawn later along the same path sits exactly on
        // the edge of the fill.
        p_.setPen(Qt::NoPen);
        p_.setBrush(ColourOf(role));
        p_.drawPath(path);
    }
    void Text(double x, double y, const QString& text, TRole role, double size = 8) {
        QFont font = p_.font();
        // A size in pixels is scaled by the painter like the strokes, so 9 gives 18 pixels in the
        // 48-pixel icon; a size in points would depend on the screen's resolution.
        font.setPixelSize(static_cast<int>(size));
        font.setBold(true);
        p_.setFont(font);
        p_.setPen(ColourOf(role));
        // The position is the left end of the baseline, so the letters stand above y.
        p_.drawText(QPointF(x, y), text);
    }
    QPainter& Painter() { return p_; }

private:
    void Pen(TRole role, double width, bool dashed = false) {
        QPen pen(ColourOf(role), width, dashed ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        // Dash lengths count in pen widths: at width 1.4 the dash is 2.8 and the gap 2.24, before
        // the round caps lengthen each dash. Setting a pattern makes any pen dashed, hence the
        // condition.
        if (dashed) pen.setDashPattern({2.0, 1.6});
        p_.setPen(pen);
    }
    QPainter& p_;
};

// ---- Families ----

// The elements an image tool finds, drawn at the centre of the grid.
enum class TShape { Point, Line, Circle, Arc, Ellipse, Cloud, EdgePoint, Centroid };

// The handles of DraggableTool and the dots of PickedElement are placed by hand on these outlines,
// so a shape moved here must be moved there too.
void DrawShape(TGlyph& g, TShape shape, TRole role) {
    switch (shape) {
    case TShape::Point:
        g.Cross(12, 12, 5, role);
        g.Dot(12, 12, role);
        break;
    case TShape::Line:
        g.Line(4, 17, 20, 7, role);
        break;
    case TShape::Circle:
        g.Circle(12, 12, 6.5, role);
        break;
    case TShape::Arc:
        // Spans 20 to 160 degrees, so the ends lie near (18.6, 11.6) and (5.4, 11.6) and the top
        // at (12, 7).
        g.Arc(12, 14, 7, 20, 140, role);
        break;
    case TShape::Ellipse:
        g.Ellipse(12, 12, 8, 4.6, 20, role);
        break;
    case TShape::Cloud:
        for (const QPointF p : {QPointF(6, 9), QPointF(10, 6), QPointF(15, 8), QPointF(18, 12),
                                QPointF(8, 14), QPointF(13, 13), QPointF(11, 18), QPointF(16, 17)})
            g.Disc(p.x(), p.y(), 1.3, role);
        break;
    case TShape::EdgePoint:
        // The edge stays faint whatever role is passed; the role colours the point found on it.
        g.Line(4, 12, 20, 12, TRole::Faint);
        g.Cross(12, 12, 4, role);
        g.Dot(12, 12, role);
        break;
    case TShape::Centroid:
        g.Cross(12, 12, 4, role);
        break;
    }
}

// Rectangle-select tools: the element inside the dragged rectangle.
void InRectangle(TGlyph& g, TShape shape) {
    g.Rect(2.5, 2.5, 19, 19, TRole::Tool, true);
    DrawShape(g, shape, TRole::Accent);
}

// The draggable tools: the element with the handles the operator drags.
void DraggableTool(TGlyph& g, TShape shape) {
    // The shape comes first, so that the white handles cover its line.
    DrawShape(g, shape, TRole::Accent);
    switch (shape) {
    case TShape::Line:
        // Both ends of the line and its middle, (4 + 20) / 2 = 12 and (17 + 7) / 2 = 12.
        g.Handle(4, 17), g.Handle(20, 7), g.Handle(12, 12);
        break;
    case TShape::Circle:
        // One handle on the rim, at 12 + 6.5 = 18.5, and one at the centre.
        g.Handle(18.5, 12), g.Handle(12, 12);
        break;
    case TShape::Arc:
        g.Handle(18.6, 11.6), g.Handle(5.4, 11.6), g.Handle(12, 7);
        break;
    case TShape::Ellipse:
        // The end of the long axis: 12 + 8 cos 20 is about 19.5 and 12 - 8 sin 20 about 9.3.
        g.Handle(19.5, 9.3), g.Handle(12, 12);
        break;
    default:
        // Shapes without ends or a rim, such as the point and the cloud, get handles at two
        // opposite corners of the grid.
        g.Handle(4, 4), g.Handle(20, 20);
        break;
    }
}

// The automatic tools: one click near the element finds it.
void AutoTool(TGlyph& g, TShape shape) {
    DrawShape(g, shape, TRole::Accent);
    // Drawn last, with the tip just beside the grid's centre, so the white arrow lies over the
    // element.
    g.Pointer(13, 11);
}

// The object tools: the dark object the threshold separates, and what is found on it.
void ObjectTool(TGlyph& g, TShape shape) {
    QPainterPath blob;
    // The first switch builds the object and the second draws what is found on it. Their numbers
    // must agree for a contour to follow the object's edge.
    switch (shape) {
    case TShape::Circle:
        blob.addEllipse(QPointF(12, 12), 7, 7);
        break;
    case TShape::Ellipse: {
        QTransform turn;
        turn.translate(12, 12);
        // The same turn that TGlyph::Ellipse makes for an angle of 20, so the contour drawn below
        // with 20 fits this object.
        turn.rotate(-20);
        QPainterPath e;
        e.addEllipse(QPointF(0, 0), 8.5, 5);
        blob = turn.map(e);
        break;
    }
    case TShape::Line:
        blob.moveTo(3, 21);
        // The upper edge, from (3, 15) to (21, 7), is the line drawn again below in the accent
        // colour.
        blob.lineTo(3, 15);
        blob.lineTo(21, 7);
        blob.lineTo(21, 21);
        blob.closeSubpath();
        break;
    default:
        // A rounded irregular object shared by the cloud and the centroid; the last curve returns
        // to the starting point, so the outline is closed.
        blob.moveTo(5, 7);
        blob.cubicTo(9, 2, 17, 3, 19, 8);
        blob.cubicTo(22, 14, 18, 21, 12, 20);
        blob.cubicTo(6, 20, 1, 13, 5, 7);
        break;
    }
    // Filled before the second switch, or the object would cover what was found on it.
    g.FilledPath(blob, TRole::Faint);
    switch (shape) {
    case TShape::Circle:
        g.Circle(12, 12, 7, TRole::Accent);
        break;
    case TShape::Ellipse:
        g.Ellipse(12, 12, 8.5, 5, 20, TRole::Accent);
        break;
    case TShape::Line:
        g.Line(3, 15, 21, 7, TRole::Accent);
        break;
    case TShape::Centroid:
        g.Cross(12, 12, 4, TRole::Accent);
        g.Dot(12, 12, TRole::Accent);
        break;
    default:
        // The points follow the irregular outline above; (5, 7), (19, 8) and (12, 20) are the
        // joints of its curves.
        for (const QPointF p : {QPointF(5, 7), QPointF(12, 3.8), QPointF(19, 8), QPointF(19.6, 15),
                                QPointF(12, 20), QPointF(4.4, 14)})
            g.Disc(p.x(), p.y(), 1.5, TRole::Accent);
        break;
    }
}

// The elements measured point by point: the element through the picked points.
void PickedElement(TGlyph& g, TShape shape) {
    DrawShape(g, shape, TRole::Accent);
    switch (shape) {
    case TShape::Line:
        // Both points lie on the line of DrawShape: at x = 6 it has dropped 2 * 10 / 16 from 17,
        // which gives 15.75.
        g.Dot(6, 15.75), g.Dot(18, 8.25);
        break;
    case TShape::Circle:
        // Three points a third of a turn apart on the radius of 6.5, the first at the top, 12 -
        // 6.5 = 5.5.
        g.Dot(12, 5.5), g.Dot(6.4, 15.3), g.Dot(17.6, 15.3);
        break;
    case TShape::Arc:
        g.Dot(18.6, 11.6), g.Dot(12, 7), g.Dot(5.4, 11.6);
        break;
    case TShape::Ellipse:
        // Five points, as many as it takes to fix an ellipse; the first and third are the ends of
        // the long axis.
        g.Dot(19.5, 9.3), g.Dot(12, 7.2), g.Dot(4.5, 14.7), g.Dot(12, 16.8), g.Dot(17, 15.5);
        break;
    // A point needs no further dots, since DrawShape already puts one in its cross.
    default:
        break;
    }
}

// The foot pedal, with the port it is read on beside it.
void Pedal(TGlyph& g) {
    // Keeps to the left and below y = 11, which leaves the upper right corner free for the plug,
    // card or cable its three callers add.
    QPainterPath pedal;
    pedal.moveTo(3, 20);
    pedal.lineTo(15, 20);
    pedal.lineTo(14, 11);
    pedal.lineTo(4, 16);
    pedal.closeSubpath();
    g.Path(pedal, TRole::Ink, 1.4);
    g.Line(2, 21.5, 16, 21.5, TRole::Ink);
}

void PageOutline(TGlyph& g) {
    QPainterPath page;
    page.moveTo(5, 2.5);
    page.lineTo(15, 2.5);
    page.lineTo(19.5, 7);
    page.lineTo(19.5, 21.5);
    page.lineTo(5, 21.5);
    page.closeSubpath();
    // A second subpath in the same path: the fold of the cut corner, drawn with the same pen as
    // the outline.
    page.moveTo(15, 2.5);
    page.lineTo(15, 7);
    page.lineTo(19.5, 7);
    g.Path(page, TRole::Ink, 1.3);
}

// ---- The table ----

struct TGlyphRow {
    // The button's object name, matched letter for letter; a button renamed in the window loses
    // its icon unless its row changes too.
    const char* Button;
    // A plain function pointer, so the lambdas in the table cannot capture anything; all they need
    // comes through the glyph.
    void (*Draw)(TGlyph&);
    // The control whose caption is the tip, for a button without a hint of its own (the tool
    // bar's copies of the coordinate menu's buttons); null: the button's own hint.
    const char* TipFrom = nullptr;
};

// clang-format off
const TGlyphRow kGlyphRows[] = {
    // Project, reports and display switches.
    {"Btn_NewProject", [](TGlyph& g) { PageOutline(g); g.Line(12, 10, 12, 18, TRole::Accent); g.Line(8, 14, 16, 14, TRole::Accent); }},
    {"Btn_OpenProject", [](TGlyph& g) {
        QPainterPath back; back.moveTo(2.5, 19.5); back.lineTo(2.5, 5); back.lineTo(8, 5); back.lineTo(10, 7.5);
        back.lineTo(18, 7.5); back.lineTo(18, 10.5); g.Path(back, TRole::Ink, 1.4);
        // Starts at the lower left corner where the back started, so the two outlines join there
        // into one open folder.
        QPainterPath front; front.moveTo(2.5, 19.5); front.lineTo(6, 10.5); front.lineTo(22, 10.5); front.lineTo(18.5, 19.5);
        front.closeSubpath(); g.Path(front, TRole::Accent, 1.4); }},
    {"Btn_SaveProject", [](TGlyph& g) {
        QPainterPath disk; disk.moveTo(3.5, 3.5); disk.lineTo(17.5, 3.5); disk.lineTo(20.5, 6.5); disk.lineTo(20.5, 20.5);
        disk.lineTo(3.5, 20.5); disk.closeSubpath(); g.Path(disk, TRole::Accent, 1.4);
        g.Rect(7, 3.5, 9, 5.5, TRole::Accent); g.Rect(6.5, 13, 11, 7.5, TRole::Ink); }},
    // The part program: the steps taught, with the dot of a recording; the steps played.
    {"Btn_Learn", [](TGlyph& g) {
        for (double y : {6.0, 11.0, 16.0}) { g.Line(3, y, 13, y, TRole::Ink); }
        g.Disc(18.5, 17, 3.5, TRole::Accent); }},
    {"Btn_Run", [](TGlyph& g) {
        // The lines end at x = 9, shorter than in the recording glyph, to leave room for the
        // triangle that starts at 12.
        for (double y : {6.0, 11.0, 16.0}) { g.Line(3, y, 9, y, TRole::Ink); }
        QPainterPath play; play.moveTo(12, 5); play.lineTo(21.5, 12); play.lineTo(12, 19); play.closeSubpath();
        g.FilledPath(play, TRole::Accent); }},
    {"Btn_ExportDXF", [](TGlyph& g) { PageOutline(g); g.Circle(10.5, 14, 3.5, TRole::Accent); g.Line(8, 18.5, 17, 10, TRole::Accent); g.Arrow(15, 17.5, 23, 17.5, TRole::Tool); }},
    {"Btn_ToWord", [](TGlyph& g) { PageOutline(g); for (double y : {10.0, 13.0, 16.0, 19.0}) { g.Line(8, y, y < 11 ? 13 : 17, y, TRole::Accent); } g.Arrow(15, 5, 23, 5, TRole::Tool); }},
    {"Btn_ToExcel", [](TGlyph& g) {
        // The header band is filled before the grid lines, which then run over it.
        g.Rect(3.5, 7.5, 17, 13, TRole::Ink); g.FilledRect(3.5, 7.5, 17, 3.2, TRole::Accent);
        for (double x : {9.2, 14.8}) { g.Line(x, 7.5, x, 20.5, TRole::Ink); }
        for (double y : {13.9, 17.2}) { g.Line(3.5, y, 20.5, y, TRole::Ink); }
        g.Arrow(12, 3.5, 22, 3.5, TRole::Tool); }},
    {"MM2Inch", [](TGlyph& g) {
        // The middle mark is longer, down to 17 instead of 15. The exact comparison holds because
        // 12.5 has an exact binary value and is the same literal in the list.
        g.Rect(2.5, 12.5, 19, 7, TRole::Ink); for (double x : {5.5, 9.0, 12.5, 16.0, 19.5}) { g.Line(x, 12.5, x, x == 12.5 ? 17 : 15, TRole::Ink); }
        // The arrow has a head at its right end; the second head, pointing left, makes it read
        // both ways.
        g.Arrow(4, 6, 20, 6, TRole::Accent); g.Head(4, 6, -1, 0, TRole::Accent); }},
    {"Degree2Sec", [](TGlyph& g) { g.Line(3, 20, 21, 20, TRole::Ink); g.Line(3, 20, 17, 5, TRole::Ink); g.Arc(3, 20, 11, 0, 47, TRole::Accent); g.Text(15, 12, "\u2032\u2033", TRole::Accent, 9); }},
    // The coordinate tools of the tool bar (the frame they make in the accent colour).
    {"tbCoor", [](TGlyph& g) { g.Axes(5, 19, 14, 0, TRole::Accent); g.Dot(5, 19, TRole::Accent); }},
    {"Btn_MachineOrigin1", [](TGlyph& g) { g.Axes(5, 19, 14, 0, TRole::Ink); g.FilledRect(2.5, 16.5, 5, 5, TRole::Accent); }, "Btn_MachineOrigin"},
    {"Btn_TranslateCoordinate1", [](TGlyph& g) { g.Axes(3, 21, 9, 0, TRole::Faint); g.Axes(10, 14, 11, 0, TRole::Accent); g.Arrow(3.5, 20.5, 9, 15, TRole::Tool); }, "Btn_TranslateCoordinate"},
    {"Btn_2PointsFormX1", [](TGlyph& g) { g.Axes(4, 17, 16, 20, TRole::Accent); g.Dot(8.2, 15.5); g.Dot(16.7, 12.4); }, "Btn_2PointsFormX"},
    {"Btn_2PointsFormY1", [](TGlyph& g) { g.Axes(5, 20, 15, -20, TRole::Accent); g.Dot(7.6, 14.1); g.Dot(10.1, 7.3); }, "Btn_2PointsFormY"},
    {"Btn_RotateCoordinate1", [](TGlyph& g) { g.Axes(5, 19, 14, 0, TRole::Faint); g.Axes(5, 19, 14, 30, TRole::Accent); g.Arc(5, 19, 9, 2, 26, TRole::Tool); }, "Btn_RotateCoordinate"},
    {"Btn_PointLineTransform11", [](TGlyph& g) { g.Line(2, 19, 22, 19); g.Dot(12, 6); g.Line(12, 7, 12, 19, TRole::Faint, true); g.Axes(12, 19, 9, 0, TRole::Accent); }, "Btn_PointLineTransform1"},
    {"Btn_PointLineTransform21", [](TGlyph& g) { g.Line(5, 22, 5, 2); g.Dot(18, 12); g.Line(6, 12, 18, 12, TRole::Faint, true); g.Axes(5, 12, 9, 0, TRole::Accent); }, "Btn_PointLineTransform2"},
    {"Btn_TwoPointsMidpoint1", [](TGlyph& g) { g.Dot(3.5, 17); g.Dot(20.5, 17); g.Line(3.5, 17, 20.5, 17, TRole::Faint, true); g.Axes(12, 17, 10, 0, TRole::Accent); }, "Btn_TwoPointsMidpoint"},
    {"Btn_TwoLinesIntersection1", [](TGlyph& g) { g.Line(2, 20, 22, 12); g.Line(5, 3, 13, 22); g.Axes(11.5, 16.2, 9, 22, TRole::Accent); }, "Btn_TwoLinesIntersection"},
    {"Btn_PanAfterRotate1", [](TGlyph& g) { g.Axes(4, 20, 9, 30, TRole::Faint); g.Axes(11, 15, 10, 30, TRole::Accent); g.Arrow(4.5, 19.5, 10, 15.5, TRole::Tool); }, "Btn_RePan"},
    // Elements measured point by point, and the automatic tools beside them.
    {"Btn_Point", [](TGlyph& g) { PickedElement(g, TShape::Point); }},
    {"Btn_Line", [](TGlyph& g) { PickedElement(g, TShape::Line); }},
    {"Btn_Circle", [](TGlyph& g) { PickedElement(g, TShape::Circle); }},
    {"Btn_Arc", [](TGlyph& g) { PickedElement(g, TShape::Arc); }},
    {"Btn_Ellipse", [](TGlyph& g) { PickedElement(g, TShape::Ellipse); }},
    {"Btn_ToolOfPointAutoMeasuring", [](TGlyph& g) { AutoTool(g, TShape::EdgePoint); }},
    {"Btn_ToolOfLineAutoMeasuring", [](TGlyph& g) { AutoTool(g, TShape::Line); }},
    {"Btn_ToolOfCircleAutoMeasuring", [](TGlyph& g) { AutoTool(g, TShape::Circle); }},
    {"Btn_ToolOfArcAutoMeasuring", [](TGlyph& g) { AutoTool(g, TShape::Arc); }},
    {"Btn_ToolOfEllipseAutoMeasuring", [](TGlyph& g) { AutoTool(g, TShape::Ellipse); }},
    {"Btn_PCIFoot", [](TGlyph& g) { Pedal(g); g.Rect(16.5, 3.5, 6, 9, TRole::Accent); for (double y : {6.0, 8.5, 11.0}) { g.Line(22.5, y, 23.8, y, TRole::Accent); } }},
    {"Btn_CMMPointPoint", [](TGlyph& g) { g.Dot(4, 16); g.Dot(20, 8); g.Dimension(4, 16, 20, 8); }},
    // Constructions: what they take in ink, what they make in the accent colour.
    {"Btn_PointGroup", [](TGlyph& g) { DrawShape(g, TShape::Cloud, TRole::Accent); }},
    {"Btn_LineMidPoint", [](TGlyph& g) { g.Line(3, 17, 21, 7); g.Dot(3, 17); g.Dot(21, 7); g.Dot(12, 12, TRole::Accent); }},
    {"Btn_PointLineDistance", [](TGlyph& g) { g.Line(2, 20, 22, 20); g.Dot(12, 4); g.Dimension(12, 5.5, 12, 19.5); }},
    {"Btn_PointCircleTangentLines", [](TGlyph& g) { g.Circle(15, 14, 5.5); g.Dot(3, 5); g.Line(3, 5, 22, 11.7, TRole::Accent); g.Line(3, 5, 10.5, 22, TRole::Accent); }},
    {"Btn_TwoLineCrossPoint", [](TGlyph& g) { g.Line(2, 20, 22, 12); g.Line(4, 4, 15, 21.5); g.Arc(12.4, 15.8, 6, 22, 35, TRole::Accent); g.Dot(12.4, 15.8, TRole::Accent); }},
    {"Btn_CentralLine", [](TGlyph& g) { g.Line(2, 6, 22, 3); g.Line(2, 18, 22, 21); g.Line(2, 12, 22, 12, TRole::Accent, true); }},
    {"Btn_Width", [](TGlyph& g) { g.Line(2, 5, 22, 5); g.Line(2, 19, 22, 19); g.Dimension(12, 6.5, 12, 17.5); }},
    {"Btn_CenterToLineDistance", [](TGlyph& g) { g.Circle(9, 8, 5); g.Cross(9, 8, 1.8, TRole::Ink); g.Line(2, 21, 22, 21); g.Dimension(9, 9.5, 9, 20); }},
    {"Btn_CircleAndLineIntersection", [](TGlyph& g) { g.Circle(12, 12, 7); g.Line(2, 15, 22, 15); g.Dot(5.5, 15, TRole::Accent); g.Dot(18.5, 15, TRole::Accent); }},
    {"Btn_CirclesIntersection", [](TGlyph& g) { g.Circle(9, 12, 6); g.Circle(15, 12, 6); g.Dot(12, 6.8, TRole::Accent); g.Dot(12, 17.2, TRole::Accent); }},
    {"Btn_CenterToCenterDistance", [](TGlyph& g) { g.Circle(6.5, 15.5, 4); g.Circle(17, 8, 4.5); g.Dimension(6.5, 15.5, 17, 8); }},
    {"Btn_TwoCircleTangentLine", [](TGlyph& g) { g.Circle(7, 12, 4); g.Circle(17, 12, 4); g.Line(3, 7.2, 21, 7.2, TRole::Accent); g.Line(3, 16.8, 21, 16.8, TRole::Accent); }},
    {"Btn_BSpline", [](TGlyph& g) {
        QPainterPath s; s.moveTo(2, 18); s.cubicTo(7, 2, 14, 22, 22, 6); g.Path(s, TRole::Accent);
        g.Dot(2, 18); g.Dot(8.4, 10.6); g.Dot(15.6, 13.4); g.Dot(22, 6); }},
    {"Btn_RegressionLine", [](TGlyph& g) {
        // The points lie by turns above and below the line and not on it: at x = 4 the line is at
        // 16.8 and the point at 15, at x = 8 they are at 14.4 and 16.8.
        g.Line(2, 18, 22, 6, TRole::Accent);
        for (const QPointF p : {QPointF(4, 15), QPointF(8, 16.8), QPointF(11, 11.5), QPointF(15, 12.6), QPointF(18, 7), QPointF(21, 9)}) { g.Dot(p.x(), p.y()); } }},
    {"Btn_InputCoordinates", [](TGlyph& g) {
        g.Rect(2.5, 11.5, 19, 9, TRole::Ink); for (double x : {5.0, 9.0, 13.0, 17.0}) { g.FilledRect(x, 13.5, 2.5, 2, TRole::Ink); }
        g.FilledRect(7, 17, 10, 2, TRole::Ink); g.Cross(12, 5, 3.5, TRole::Accent); g.Dot(12, 5, TRole::Accent); }},
    {"Btn_ObjectOfPointMeasuring2", [](TGlyph& g) { ObjectTool(g, TShape::Cloud); }},
    // The image tools.
    {"Btn_PointInRectangle", [](TGlyph& g) { InRectangle(g, TShape::Cloud); }},
    {"Btn_LineInRectangle", [](TGlyph& g) { InRectangle(g, TShape::Line); }},
    {"Btn_CircleInRectangle", [](TGlyph& g) { InRectangle(g, TShape::Circle); }},
    {"Btn_ArcInRectangle", [](TGlyph& g) { InRectangle(g, TShape::Arc); }},
    {"Btn_EllipseInRectangle", [](TGlyph& g) { InRectangle(g, TShape::Ellipse); }},
    {"Btn_ToolOfPointMeasuring", [](TGlyph& g) { DraggableTool(g, TShape::Point); }},
    {"Btn_ToolOfLineMeasuring", [](TGlyph& g) { DraggableTool(g, TShape::Line); }},
    {"Btn_ToolOfCircleMeasuring", [](TGlyph& g) { DraggableTool(g, TShape::Circle); }},
    {"Btn_ToolOfArcMeasuring", [](TGlyph& g) { DraggableTool(g, TShape::Arc); }},
    {"Btn_ToolOfEllipseMeasuring", [](TGlyph& g) { DraggableTool(g, TShape::Ellipse); }},
    {"Btn_ToolOfpointGroupMeasuring", [](TGlyph& g) { DraggableTool(g, TShape::Cloud); }},
    {"Btn_EdgePointMeasuring", [](TGlyph& g) { DraggableTool(g, TShape::EdgePoint); }},
    {"Btn_ObjectOfPointMeasuring", [](TGlyph& g) { ObjectTool(g, TShape::Cloud); }},
    {"Btn_ObjectOfLineMeasuring", [](TGlyph& g) { ObjectTool(g, TShape::Line); }},
    {"Btn_ObjectOfCircleMeasuring", [](TGlyph& g) { ObjectTool(g, TShape::Circle); }},
    {"Btn_ObjectOfCentroidMeasuring", [](TGlyph& g) { ObjectTool(g, TShape::Centroid); }},
    {"Btn_ObjectOfEllipseMeasuring", [](TGlyph& g) { ObjectTool(g, TShape::Ellipse); }},
    {"Btn_Depth", [](TGlyph& g) { g.Line(2, 6, 14, 6); g.Line(2, 19, 14, 19); g.Dimension(8, 7, 8, 18); g.Line(14, 6, 22, 6, TRole::Faint); }},
    {"Btn_Lock", [](TGlyph& g) { g.Rect(5.5, 11, 13, 10, TRole::Ink); g.Arc(12, 11, 4.5, 0, 180, TRole::Ink); g.Line(7.5, 11, 7.5, 11, TRole::Ink); g.Line(12, 14.5, 12, 17.5, TRole::Accent); }},
    {"Btn_FootInput", [](TGlyph& g) {
        Pedal(g); g.Line(19.5, 3, 19.5, 13, TRole::Accent); g.Line(19.5, 10, 16.5, 7, TRole::Accent); g.Line(19.5, 8.5, 22.5, 5.5, TRole::Accent);
        g.Disc(19.5, 13.5, 1.5, TRole::Accent); g.Disc(16.5, 6.5, 1.2, TRole::Accent); g.FilledRect(21.6, 4.3, 2, 2, TRole::Accent); }},
    {"Btn_RS232FootInput", [](TGlyph& g) {
        Pedal(g); QPainterPath plug; plug.moveTo(14.5, 3.5); plug.lineTo(23, 3.5); plug.lineTo(21.8, 9); plug.lineTo(15.7, 9);
        plug.closeSubpath(); g.Path(plug, TRole::Accent, 1.3); for (double x : {16.8, 18.8, 20.8}) { g.Disc(x, 5.6, 0.7, TRole::Accent); } }},
    // The view buttons above the drawing.
    {"Btn_SelectView", [](TGlyph& g) { g.Rect(2.5, 2.5, 12, 12, TRole::Tool, true); g.Circle(14, 14, 4.5, TRole::Accent); g.Line(17.3, 17.3, 21.5, 21.5, TRole::Accent); }},
    {"Btn_BestFittedWindow", [](TGlyph& g) {
        // Each arrow runs from near a corner of the window to the same corner of the grid, so the
        // picture reads as growing outwards.
        g.Rect(7.5, 7.5, 9, 9, TRole::Ink); g.Arrow(7, 7, 2.5, 2.5, TRole::Accent); g.Arrow(17, 7, 21.5, 2.5, TRole::Accent);
        g.Arrow(7, 17, 2.5, 21.5, TRole::Accent); g.Arrow(17, 17, 21.5, 21.5, TRole::Accent); }},
    {"Btn_DeleteSelect", [](TGlyph& g) { g.Rect(2.5, 2.5, 19, 19, TRole::Tool, true); g.Line(7, 7, 17, 17, TRole::Accent); g.Line(17, 7, 7, 17, TRole::Accent); }},
    {"Btn_CrossLine_abs_inc", [](TGlyph& g) { g.Line(2, 12, 22, 12, TRole::Ink); g.Line(12, 2, 12, 22, TRole::Ink); g.Circle(12, 12, 5, TRole::Ink); g.Text(14, 9, "\u0394", TRole::Accent, 9); }},
    {"Btn_DisplayDataGroupNumber", [](TGlyph& g) { g.Circle(9, 14, 6); g.Text(14, 10, "12", TRole::Accent, 9); }},
    {"Btn_ShowCrossMark", [](TGlyph& g) { g.Circle(12, 12, 7); g.Cross(12, 12, 3, TRole::Accent); g.Cross(5, 12, 2.5, TRole::Accent); g.Cross(19, 12, 2.5, TRole::Accent); }},
    {"SpeedButton47", [](TGlyph& g) { g.Circle(12, 12, 7); g.Cross(12, 12, 3, TRole::Accent); g.Cross(5, 12, 2.5, TRole::Accent); g.Cross(19, 12, 2.5, TRole::Accent); }, "Btn_ShowCrossMark"},
    {"temp1SBtn", [](TGlyph& g) { g.Rect(2.5, 2.5, 19, 19, TRole::Faint, true); }},
};
// clang-format on

QPixmap Render(const TGlyphRow& row, int size) {
    QPixmap pixmap(size, size);
    // A new pixmap's pixels are undefined until filled, and the button must show through around
    // the strokes.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The conversion to double matters for sizes that are not multiples of 24, where an integer
    // division would cut the factor down.
    painter.scale(size / double(kGrid), size / double(kGrid));
    TGlyph glyph(painter);
    row.Draw(glyph);
    return pixmap;
}

// Compares the text and not the pointers, and returns the first match, so a second row with the
// same name would have no effect. Null means the button has no glyph.
const TGlyphRow* RowOf(std::string_view button) {
    for (const TGlyphRow& row : kGlyphRows)
        if (button == row.Button) return &row;
    return nullptr;
}

} // namespace

QIcon ToolGlyphIcon(std::string_view button) {
    const TGlyphRow* row = RowOf(button);
    // The null icon tells the caller that there is no row; ApplyToolGlyphs relies on it to leave
    // such a button alone.
    if (!row) return {};
    QIcon icon;
    // The larger picture is for screens with two pixels per unit, where a stretched 24-pixel one
    // would look blurred.
    for (int size : {24, 48})
        icon.addPixmap(Render(*row, size));
    return icon;
}

// The names come in table order and point at the table's string literals, so they stay valid as
// long as the program runs.
std::vector<std::string_view> ToolGlyphButtons() {
    std::vector<std::string_view> names;
    for (const TGlyphRow& row : kGlyphRows)
        names.emplace_back(row.Button);
    return names;
}

// A button without a borrowed hint, or without a row at all, is its own source: SpeedButton47
// gives Btn_ShowCrossMark, Btn_Line gives Btn_Line. In that second case the result views the
// caller's own text, which must outlive it.
std::string_view ToolTipSource(std::string_view button) {
    const TGlyphRow* row = RowOf(button);
    return row && row->TipFrom ? std::string_view(row->TipFrom) : button;
}

// Copies the text as it stands at the time of the call, so the sources need their captions first,
// and a caption changed later needs another call.
void BorrowToolTips(QWidget& root) {
    for (const TGlyphRow& row : kGlyphRows) {
        if (!row.TipFrom) continue;
        auto* button = root.findChild<QToolButton*>(QString::fromLatin1(row.Button));
        // The root may hold just some of the table's buttons; the missing ones are passed over.
        if (!button) continue;
        const QString source = QString::fromLatin1(row.TipFrom);
        // Menu items are looked up first and give their caption, freed of the & signs that mark
        // shortcut letters: &Rotate becomes Rotate. Another widget gives its own tool tip, and if
        // neither is found the button keeps what it has.
        if (auto* item = root.findChild<QAction*>(source))
            button->setToolTip(QString(item->text()).remove(QLatin1Char('&')));
        else if (auto* control = root.findChild<QWidget*>(source))
            button->setToolTip(control->toolTip());
    }
}

void ApplyToolGlyphs(QWidget& root) {
    // The search goes through all levels below the root, so one call on a window covers its tool
    // bars and panels.
    for (QToolButton* button : root.findChildren<QToolButton*>()) {
        const QIcon icon = ToolGlyphIcon(button->objectName().toStdString());
        // A button without a row keeps the icon and style it already has.
        if (icon.isNull()) continue;
        button->setIcon(icon);
        button->setIconSize(QSize(kGrid, kGrid));
        // The caption is hidden but stays set on the button, so code that reads it still finds it.
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}
