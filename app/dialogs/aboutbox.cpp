/*
 * Builds the about window, finishes the application's start-up and runs the engineer password
 * flow. The constructor lays out the controls but leaves the version, product and link texts
 * blank; FormCreate fills them once the host has switched the language. Mouse events on the logo
 * and the two company labels arrive through eventFilter, which leads to the password form or to
 * the web site. Whatever touches the main window goes through the host interface, which must
 * outlive the dialog because it is held by reference.
 */
#include "aboutbox.h"

#include "inifile.h"
#include "kdmessage.h"
#include "passwordform.h"
#include "passwordstore.h"
#include "services.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

#include <memory>

namespace {

// The leading space separates the number from the word or caption it is appended to without
// further formatting.
constexpr const char* kVersionTitle = " 2.00.2006.001";
constexpr const char* kSecondVersionTitle = " 5.01.2005.004";
// What the password flow answers: the level reached, or that the password is not right.
constexpr int kLevelOneText = 6457;
constexpr int kLevelTwoText = 6458;
constexpr int kWrongPasswordText = 6459;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The product logo, drawn rather than shipped.
QPixmap Logo() {
    QPixmap picture(96, 96);
    picture.fill(QColor(16, 52, 110));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(240, 200, 40), 3));
    painter.drawEllipse(QPoint(48, 40), 26, 26);
    painter.drawLine(48, 8, 48, 72);
    painter.drawLine(16, 40, 80, 40);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(16);
    painter.setFont(font);
    painter.drawText(QRect(0, 72, 96, 22), Qt::AlignCenter, QStringLiteral("TAVRO"));
    return picture;
}

} // namespace

TAboutBox::TAboutBox(TAboutBoxHost& host, QWidget* parent)
    : QDialog(parent), PasswordFile(tavro::TPasswordStore::DefaultPath()),
      OpenUrl([](const QUrl& url) { QDesktopServices::openUrl(url); }), host_(host) {
    setWindowTitle(QStringLiteral("About..."));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // The fixed positions in BuildControls rely on this size: the panel ends at 8 + 289 = 297,
    // leaving 8 on the right, and the button has 115 on either side of its 75.
    setFixedSize(305, 206);
    BuildControls();
}

void TAboutBox::BuildControls() {
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setGeometry(8, 8, 289, 153);
    Panel1 = frame;

    IMG_TAVRO = new QLabel(Panel1);
    IMG_TAVRO->setGeometry(8, 8, 65, 65);
    IMG_TAVRO->setPixmap(Logo());
    // Shrinks the 96 x 96 drawing to the label's 65 x 65.
    IMG_TAVRO->setScaledContents(true);
    // Stays hidden until FormCreate has run, so the password flow cannot be started from it
    // earlier.
    IMG_TAVRO->hide();
    // A QLabel has no click signal, so its mouse events are watched from here.
    IMG_TAVRO->installEventFilter(this);

    ProductName = new QLabel(Panel1);
    ProductName->setGeometry(88, 12, 190, 16);
    QFont bold = ProductName->font();
    bold.setBold(true);
    ProductName->setFont(bold);
    Version = new QLabel(Panel1);
    Version->setGeometry(88, 36, 190, 16);
    Copyright = new QLabel(QStringLiteral("Copyright © TAVRO. All rights reserved."), Panel1);
    Copyright->setGeometry(8, 84, 272, 16);
    CompanyName = new QLabel(QStringLiteral("TAVRO"), Panel1);
    CompanyName->setGeometry(8, 106, 272, 16);
    CompanyName->setCursor(Qt::PointingHandCursor);
    CompanyName->installEventFilter(this);
    CompanyLink = new QLabel(Panel1);
    CompanyLink->setGeometry(8, 128, 272, 16);
    CompanyLink->setStyleSheet(QStringLiteral("QLabel { color: blue; text-decoration: underline; }"));
    CompanyLink->setCursor(Qt::PointingHandCursor);
    CompanyLink->installEventFilter(this);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(115, 170, 75, 27);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
}

// The double-click is consumed, since it ends in closing the window. Releases over the company
// labels are acted on and still passed to the base class.
bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == IMG_TAVRO && event->type() == QEvent::MouseButtonDblClick) {
        IMG_TAVRODblClick();
        return true;
    }
    // The event type is tested first because the cast to QMouseEvent is valid only for mouse
    // events.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == CompanyName) CompanyNameClick();
        if (watched == CompanyLink) CompanyLinkClick();
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::FormCreate() {
    const int language = host_.LanguageIndex();
    // An index outside 0 to 2 falls back to language 0, so both -1 and 3 give 0.
    host_.ChangeLanguage(language >= 0 && language <= 2 ? language : 0);
    host_.BuildDroFormat(host_.PartInInches());
    host_.PrepareCameraWindow();

    // Read after ChangeLanguage, which switches the table; the caption used below would otherwise
    // be in the former language.
    TKdMessage& table = MessageTable();
    table.ManualVersion = kVersionTitle;
    table.MotorizedVersion = kSecondVersionTitle;
    Version->setText(QStringLiteral("Version") + Text(table.ManualVersion));
    host_.SetCaption(table.Caption + table.ManualVersion);
    ProductName->setText(Text(table.Caption));
    CompanyLink->setText(WebSite().toString());
    IMG_TAVRO->show();

    // The first start puts the delivered password entries in place; a file already there stays.
    tavro::InstallShippedPasswords(PasswordFile);
    host_.EnableLiveTimer();
}

void TAboutBox::OKButtonClick() {
    close();
}

QUrl TAboutBox::WebSite() const {
    tavro::TIniFile* ini = host_.ApplicationIni();
    // Without application settings the address is empty, which leaves the link label blank and
    // OpenWebSite without effect.
    return ini ? WebSiteOf(*ini) : QUrl();
}

// Strict parsing refuses malformed text instead of repairing it. An address without a scheme, or
// with another one such as file, comes back empty as well.
QUrl TAboutBox::WebSiteOf(const tavro::TIniFile& ini) {
    const QUrl url(Text(ini.ReadString("MainForm", "WebSite", "")), QUrl::StrictMode);
    const bool web =
        url.isValid() && (url.scheme() == "http" || url.scheme() == "https") && !url.host().isEmpty();
    return web ? url : QUrl();
}

void TAboutBox::OpenWebSite() {
    const QUrl url = WebSite();
    // OpenUrl can be replaced from outside, and calling an empty std::function would throw.
    if (!url.isEmpty() && OpenUrl) OpenUrl(url);
}

// Runs the password form, applies the level it reached, closes this window and reports the outcome
// last.
void TAboutBox::IMG_TAVRODblClick() {
    int level = 0;
    bool tried = false;
    {
        auto password = std::make_unique<TPasswordForm>(PasswordFile);
        password->LabelIn(host_.LanguageIndex());
        password->maskeditEngineerPassword->setText(QString());
        password->exec();
        // Both results are copied out because the form is destroyed at the end of this block,
        // before the window closes and any message appears.
        level = password->AccessLevel;
        tried = password->Evaluated;
        switch (level) {
        case 1:
            host_.ShowEngineeringItems();
            break;
        case 2:
            host_.ShowAllEngineeringItems();
            break;
        default:
            // Any result other than 1 or 2 hides the engineering items, even those an earlier
            // unlock had shown.
            host_.HideEngineeringItems();
            break;
        }
    }
    close();
    TellAccessLevel(level, tried);
}

// Levels 1 and 2 go to the status line. Level 0 brings up a message if a password was evaluated,
// and otherwise nothing is said.
void TAboutBox::TellAccessLevel(int level, bool tried) {
    const TKdMessage& table = MessageTable();
    if (level == 1 || level == 2) {
        host_.SetStatusText(Text(table.Text(level == 1 ? kLevelOneText : kLevelTwoText)));
    } else if (tried) {
        // Closing the window is no try: only a password that was tried and is not right is told.
        tavro::MessageBox(table.Text(kWrongPasswordText), table.Caption, tavro::MsgButtons::Ok);
    }
}
