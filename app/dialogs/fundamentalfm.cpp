/*
 * Builds a dialog of mutually exclusive picture buttons and turns the one that is down into a
 * method number. OK writes that choice into the document: a new step unless the method is 1000,
 * the input step in every case, and FrameArmed, which tells the two apart. Cancel leaves the
 * document alone and only runs the two callbacks. Each showing resets the choice first. The
 * document and the point list belong to the caller and may be null, so each use tests them.
 */
#include "fundamentalfm.h"

#include "autoinspection.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolButton>

namespace {

// The method pictures, 72 x 36, drawn here.
constexpr int kPictureWidth = 72;
constexpr int kPictureHeight = 36;

// The pen and antialiasing are set before draw runs, so a helper that changes the pen has to put
// this black 1.5 one back for whatever is drawn after it.
QPixmap Picture(const std::function<void(QPainter&)>& draw) {
    QPixmap picture(kPictureWidth, kPictureHeight);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5));
    draw(painter);
    return picture;
}

// The head is two strokes going 5 back along the unit vector u and 3 to each side along its normal
// n. From (8, 18) to (64, 18), u is (1, 0) and n is (0, 1), so the strokes end at (59, 21) and
// (59, 15).
void Arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    // Both ends on one point give no direction, and the division below would be by zero.
    if (length <= 0) return;
    const QPointF u = d / length, n(-u.y(), u.x());
    p.drawLine(to, to - 5 * u + 3 * n);
    p.drawLine(to, to - 5 * u - 3 * n);
}

// The angle is in radians, counter-clockwise as seen on the screen. Picture y grows downwards,
// hence the negated terms: angle 0 gives x = (1, 0) to the right and y = (0, -1) upwards.
void Axes(QPainter& p, QPointF origin, double angle) {
    const QPointF x(std::cos(angle), -std::sin(angle)), y(-std::sin(angle), -std::cos(angle));
    p.setPen(QPen(Qt::red, 1.5));
    Arrow(p, origin, origin + 18 * x);
    Arrow(p, origin, origin + 14 * y);
    p.setPen(QPen(Qt::black, 1.5));
}

void EdgeMarks(QPainter& p, std::initializer_list<QPointF> points) {
    p.setPen(QPen(Qt::blue, 1.5));
    for (const QPointF& m : points)
        p.drawLine(m + QPointF(-2, -2), m + QPointF(2, 2)), p.drawLine(m + QPointF(-2, 2), m + QPointF(2, -2));
    p.setPen(QPen(Qt::black, 1.5));
}

void Numbered(QPainter& p, QPointF at, const char* text) {
    p.drawText(QRectF(at.x() - 5, at.y() - 6, 10, 12), Qt::AlignCenter, text);
}

QPixmap WrenchPicture() {
    return Picture([](QPainter& p) {
        p.setBrush(Qt::gray);
        QPainterPath wrench;
        wrench.addEllipse(QPointF(22, 18), 9, 9);
        wrench.addRect(QRectF(28, 15, 26, 6));
        p.drawPath(wrench);
        p.setBrush(Qt::white);
        // Drawn after the grey head, which spans x 13 to 31, so that the white box opens a jaw at
        // its left edge.
        p.drawRect(QRectF(13, 15, 8, 6));
    });
}

QPixmap CrossLinePicture() {
    return Picture([](QPainter& p) {
        Arrow(p, {8, 18}, {64, 18});
        Arrow(p, {36, 33}, {36, 3});
    });
}

QPixmap TwoCirclesPicture(bool fromPoints) {
    return Picture([fromPoints](QPainter& p) {
        p.drawEllipse(QPointF(16, 22), 9, 9);
        p.drawEllipse(QPointF(54, 14), 9, 9);
        Numbered(p, {16, 22}, "1");
        Numbered(p, {54, 14}, "2");
        if (fromPoints) {
            // Three marks to a circle, each 9 from its centre: (7, 22), (16, 13) and (25, 22)
            // around (16, 22).
            EdgeMarks(p, {{7, 22}, {16, 13}, {25, 22}, {45, 14}, {54, 5}, {63, 14}});
        } else {
            // The boxes enclose the circles with a margin of 3: 4 + 12 = 16 and 10 + 12 = 22 is
            // the first centre.
            p.drawRect(QRectF(4, 10, 24, 24));
            p.drawRect(QRectF(42, 2, 24, 24));
        }
        // Circle 2 lies 38 to the right of circle 1 and 8 above it, so this angle, about 0.21,
        // points the x axis from centre 1 towards centre 2.
        Axes(p, {16, 22}, std::atan2(8.0, 38.0));
    });
}

QPixmap CircleAndLinePicture() {
    return Picture([](QPainter& p) {
        p.drawEllipse(QPointF(18, 18), 10, 10);
        Numbered(p, {24, 28}, "1");
        EdgeMarks(p, {{8, 18}, {18, 8}, {28, 18}});
        p.drawLine(QPointF(38, 30), QPointF(68, 30));
        Numbered(p, {62, 22}, "2");
        EdgeMarks(p, {{44, 30}, {56, 30}});
        Axes(p, {18, 18}, 0.0);
    });
}

QPixmap TwoLinesPicture() {
    return Picture([](QPainter& p) {
        p.drawLine(QPointF(6, 30), QPointF(66, 30));
        p.drawLine(QPointF(14, 34), QPointF(40, 4));
        Numbered(p, {60, 24}, "1");
        Numbered(p, {44, 8}, "2");
        EdgeMarks(p, {{30, 30}, {52, 30}, {22, 25}, {33, 12}});
        // The origin is where the two lines cross: the slanted one reaches y = 30 after 4/30 of
        // its run, at x = 14 + 26 * 4/30, about 17.5.
        Axes(p, {17.5, 30}, 0.0);
    });
}

// Method number, whether the appended step is fitted from point sets, and whether the input step is.
struct TMethodRow {
    int Kind;
    bool StepFromPoints;
    bool InputFromPoints;
};

} // namespace

TFundamentalFm::TFundamentalFm(TAutoInspection* document, std::vector<TImgPoint>* pickedPoints,
                               std::function<void()> enableToolBar2, std::function<void()> enableInputCoordinates,
                               QWidget* parent)
    : QDialog(parent), document_(document), pickedPoints_(pickedPoints), enableToolBar2_(std::move(enableToolBar2)),
      enableInputCoordinates_(std::move(enableInputCoordinates)) {
    setObjectName("FundamentalFm");
    setWindowTitle(QString::fromUtf8("機械基準面定義"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    setFont(font);
    setGeometry(301, 116, 299, 508);

    Panel3 = new QWidget(this);
    Panel3->setGeometry(0, 0, 291, 481);
    gbMethod = new QGroupBox(QString::fromUtf8("定位方法"), Panel3);
    gbMethod->setGeometry(8, 8, 273, 377);

    methods_ = new QButtonGroup(this);
    // Checking one button releases the others, and a click on the one that is down does not
    // release it. FormShow and Btn_OKClick rely on this.
    methods_->setExclusive(true);
    NoneSbt = MethodButton(8, 24, 72, 49, WrenchPicture());
    CrossLineSbt = MethodButton(8, 80, 72, 49, CrossLinePicture());
    ObjctCircleSbt = MethodButton(8, 136, 72, 49, TwoCirclesPicture(false));
    PointCircleSbt = MethodButton(8, 192, 72, 49, TwoCirclesPicture(true));
    PointCirclePointLineSbt = MethodButton(8, 248, 72, 49, CircleAndLinePicture());
    PointLineSbt = MethodButton(8, 304, 72, 49, TwoLinesPicture());
    PointCircleManualLineSbt = MethodButton(168, 8, 97, 22, QPixmap());
    // Disabled and hidden, so the operator cannot press it; its row in Btn_OKClick applies only if
    // code checks it.
    PointCircleManualLineSbt->setEnabled(false);
    PointCircleManualLineSbt->setVisible(false);
    NoneSbt->setChecked(true);

    Label3 = MethodLabel(81, 43, 169, 13, "夾置具定位.");
    Label4 = MethodLabel(81, 97, 169, 13, "十字線定位.");
    Label5 = MethodLabel(83, 153, 169, 13, "物件圓定位.");
    Label6 = MethodLabel(83, 208, 182, 13, "點集合圓定位.");
    Label7 = MethodLabel(83, 264, 185, 13, "點集合圓, 點集合線定位.");
    Label8 = MethodLabel(82, 320, 182, 13, "點集合線定位.");

    ObjectFundamentalCbx = new QCheckBox(QString::fromUtf8("設為工件基準面"), Panel3);
    ObjectFundamentalCbx->setGeometry(9, 396, 256, 17);
    ObjectFundamentalCbx->setStyleSheet("color: blue; font-weight: bold;");

    Btn_OK = new QToolButton(Panel3);
    Btn_OK->setText(QString::fromUtf8("確定"));
    Btn_OK->setGeometry(126, 435, 65, 25);
    Btn_Cancel = new QToolButton(Panel3);
    Btn_Cancel->setText(QString::fromUtf8("取消"));
    Btn_Cancel->setGeometry(202, 434, 75, 25);
    connect(Btn_OK, &QToolButton::clicked, this, [this] { Btn_OKClick(); });
    connect(Btn_Cancel, &QToolButton::clicked, this, [this] { Btn_CancelClick(); });
}

// Needs gbMethod and methods_ to exist already, as the button becomes a child of the first and
// joins the second. A null picture leaves the button without an icon.
QToolButton* TFundamentalFm::MethodButton(int x, int y, int width, int height, const QPixmap& picture) {
    auto* button = new QToolButton(gbMethod);
    button->setGeometry(x, y, width, height);
    button->setCheckable(true);
    button->setAutoRaise(false);
    if (!picture.isNull()) {
        button->setIcon(QIcon(picture));
        button->setIconSize(picture.size());
    }
    methods_->addButton(button);
    return button;
}

QLabel* TFundamentalFm::MethodLabel(int x, int y, int width, int height, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), gbMethod);
    label->setGeometry(x, y, width, height);
    label->setStyleSheet("color: blue; font-weight: bold;");
    return label;
}

void TFundamentalFm::showEvent(QShowEvent* event) {
    // Replaces the position given in the constructor on each showing. With 1920 x 1040 available,
    // the centre (959, 519) less the dialog's own (149, 253) puts the corner at (810, 266).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
    QDialog::showEvent(event);
}

void TFundamentalFm::FormShow() {
    NoneSbt->setChecked(true);
    ObjectFundamentalCbx->setChecked(false);
}

// Arms the document first and disarms it again if the method turns out to be 1000. ObjctCircleSbt
// and PointCircleSbt share number 1003 and differ only in the point-set flags, so the number alone
// does not tell which was chosen.
void TFundamentalFm::Btn_OKClick() {
    Confirmed = true;
    if (document_) document_->FrameArmed = 1;
    TAutoMethodInspection record;
    record.PartFrame = ObjectFundamentalCbx->isChecked() ? 1 : 0;

    // The first button found down decides, in the form's order.
    const std::pair<QToolButton*, TMethodRow> rows[] = {
        {NoneSbt, {1000, false, false}},
        {CrossLineSbt, {1001, false, false}},
        {ObjctCircleSbt, {1003, false, false}},
        {PointCircleSbt, {1003, true, true}},
        {PointCirclePointLineSbt, {1006, true, true}},
        {PointCircleManualLineSbt, {1012, true, false}},
        {PointLineSbt, {1009, true, true}},
    };
    // Stands if no button is down, with the same outcome as NoneSbt.
    TMethodRow chosen{1000, false, false};
    for (const auto& [button, row] : rows)
        if (button->isChecked()) {
            chosen = row;
            break;
        }
    Method = chosen.Kind;
    if (chosen.Kind == 1000) {
        if (document_) document_->FrameArmed = 0;
    } else if (document_) {
        // The record is complete before push_back copies it, and it is in Steps before
        // ListLastStep runs.
        record.Kind = static_cast<std::int16_t>(chosen.Kind);
        record.FromPointSets = chosen.StepFromPoints ? 1 : 0;
        document_->Steps.push_back(record);
        document_->ListLastStep();
    }
    if (document_) {
        // Written for 1000 too, so the input step does not keep the kind of an earlier
        // confirmation. Its point-set flag comes from its own column: for 1012 the appended step
        // gets 1 and this one 0.
        document_->InputStep.Kind = static_cast<std::int16_t>(Method);
        document_->InputStep.PartFrame = record.PartFrame;
        document_->InputStep.FromPointSets = chosen.InputFromPoints ? 1 : 0;
    }
    // Points picked earlier are dropped whichever method was chosen, 1000 included.
    if (pickedPoints_) pickedPoints_->clear();
    accept();
}

// Method, the document and the picked points stay as they were.
void TFundamentalFm::Btn_CancelClick() {
    Confirmed = false;
    if (enableToolBar2_) enableToolBar2_();
    if (enableInputCoordinates_) enableInputCoordinates_();
    reject();
}
