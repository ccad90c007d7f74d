/*
 * Turns one typed password into an access level with the help of the password file. The button and
 * the Enter key both end in sbUnlockUIClick, which empties the edit, looks the level up, records
 * AccessLevel and Evaluated, and closes the window. The caller reads those two afterwards; closing
 * the window any other way leaves them untouched.
 */
#include "passwordform.h"

#include "captionapply.h"
#include "passwordstore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A padlock, drawn rather than shipped.
QIcon PadlockIcon() {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 3));
    // Arc angles count sixteenths of a degree, so 180 * 16 is the upper half circle. It ends at y
    // = 11 on x = 9 and x = 23, where the two straight shackle lines begin.
    painter.drawArc(QRect(9, 3, 14, 16), 0, 180 * 16);
    painter.drawLine(9, 11, 9, 15);
    painter.drawLine(23, 11, 23, 15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(212, 160, 23));
    painter.drawRoundedRect(QRect(5, 14, 22, 16), 3, 3);
    painter.setBrush(QColor(60, 40, 0));
    painter.drawEllipse(QPoint(16, 21), 2, 2);
    painter.drawRect(15, 21, 2, 5);
    return QIcon(picture);
}

} // namespace

TPasswordForm::TPasswordForm(std::filesystem::path passwordFile, QWidget* parent)
    : QDialog(parent), passwordFile_(std::move(passwordFile)) {
    setObjectName("TPasswordForm");
    setWindowTitle(QStringLiteral("Engineer password"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    auto* panel = new QWidget(this);
    Label1 = new QLabel(QStringLiteral("Please enter password."), panel);
    Label1->setObjectName("Label1");
    maskeditEngineerPassword = new QLineEdit(panel);
    maskeditEngineerPassword->setEchoMode(QLineEdit::Password);
    // Character 42 is the asterisk, shown for each typed character.
    maskeditEngineerPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    maskeditEngineerPassword->setMinimumWidth(160);
    sbUnlockUI = new QToolButton(panel);
    sbUnlockUI->setFixedSize(40, 40);
    sbUnlockUI->setIcon(PadlockIcon());
    sbUnlockUI->setIconSize({32, 32});
    sbUnlockUI->setFocusPolicy(Qt::NoFocus); // the edit stays first and only in the tab order

    auto* fields = new QVBoxLayout;
    fields->addWidget(Label1);
    fields->addWidget(maskeditEngineerPassword);
    auto* row = new QHBoxLayout(panel);
    row->addLayout(fields);
    row->addWidget(sbUnlockUI);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(panel);
    // Must follow the filling of both layouts, because the size hint comes from them.
    setFixedSize(sizeHint());
    maskeditEngineerPassword->setFocus();

    connect(sbUnlockUI, &QToolButton::clicked, this, [this] { sbUnlockUIClick(); });
    connect(maskeditEngineerPassword, &QLineEdit::returnPressed, this,
            [this] { maskeditEngineerPasswordKeyPress(); });
}

void TPasswordForm::sbUnlockUIClick() {
    QByteArray typed = maskeditEngineerPassword->text().toUtf8();
    // setText also drops the edit's undo history.
    maskeditEngineerPassword->setText(QString());
    AccessLevel = tavro::AccessLevelOf(passwordFile_, typed);
    Evaluated = true;
    typed.fill('\0');
    // Closing a dialog this way gives the result Rejected even after a correct password, so
    // callers have to judge by Evaluated and AccessLevel.
    close();
}

void TPasswordForm::maskeditEngineerPasswordKeyPress() {
    sbUnlockUIClick();
}

void TPasswordForm::LabelIn(int language) {
    ApplyCaptions(this, "TPasswordForm", language);
    // Translated captions can need another width, and the size fixed in the constructor would not
    // follow by itself.
    setFixedSize(sizeHint());
}
