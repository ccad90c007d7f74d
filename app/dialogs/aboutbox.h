#pragma once
// The about window. Its creation handler is the last step of start-up that touches other windows:
// the language's captions everywhere, the readout format, the camera settings window with its
// frame grabber, the version texts, and only then the live timer, so the live loop starts with
// every window it uses in place. A double-click on the logo asks for the engineer password.

#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>

class QLabel;
class QPushButton;
class QUrl;

namespace tavro {
class TIniFile;
}

// What the about box and the password flow reach of the main window.
class TAboutBoxHost {
public:
    virtual ~TAboutBoxHost() = default;

    virtual int LanguageIndex() const = 0;
    // Switches the message table and relabels every window that exists (never the about box).
    virtual void ChangeLanguage(int language) = 0;
    // The inch flag of the part's measuring set.
    virtual bool PartInInches() const = 0;
    virtual void BuildDroFormat(bool inch) = 0;
    // The camera settings window laid out for the configured card type, which then builds the
    // frame grabber and reports its own failures.
    virtual void PrepareCameraWindow() = 0;
    virtual void EnableLiveTimer() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // The access levels 0, 1 and 2.
    virtual void HideEngineeringItems() = 0;
    virtual void ShowEngineeringItems() = 0;
    virtual void ShowAllEngineeringItems() = 0;
    // The application settings the main window holds; null when there are none.
    virtual tavro::TIniFile* ApplicationIni() = 0;
    // The main window's status line, where the level an unlock reached is told.
    virtual void SetStatusText(const QString& /*text*/) {}
};

class TAboutBox : public QDialog {
public:
    explicit TAboutBox(TAboutBoxHost& host, QWidget* parent = nullptr);

    // Runs once, when start-up creates the window.
    void FormCreate();
    void OKButtonClick();
    void CompanyNameClick() { OpenWebSite(); }
    void CompanyLinkClick() { OpenWebSite(); }
    // The engineer password flow; the about box closes after it in every case. The level reached
    // is told on the main window's status line, a password that is not right in a message.
    void IMG_TAVRODblClick();

    // The http(s) address of the setting "WebSite" of section "MainForm"; empty when unset or not
    // such an address, so nothing else can be started from the settings.
    QUrl WebSite() const;
    static QUrl WebSiteOf(const tavro::TIniFile& ini);

    // Where the engineer passwords are kept (the machine folder's file unless a test says).
    std::filesystem::path PasswordFile;
    // Opens a web address; the desktop's browser unless a test replaces it.
    std::function<void(const QUrl&)> OpenUrl;

    QWidget* Panel1;
    QLabel* IMG_TAVRO;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    QLabel* CompanyName;
    QLabel* CompanyLink;
    QPushButton* OKButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void OpenWebSite();
    void TellAccessLevel(int level, bool tried);

    TAboutBoxHost& host_;
};
