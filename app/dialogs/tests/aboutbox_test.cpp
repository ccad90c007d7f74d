/*
 * Runs the about box against a recording main window and a scratch folder, so start-up, the
 * company links and the password levels are checked without the real application. Calls made on
 * the host land in one ordered list, while caption and status text are kept apart, and the tests
 * compare that list as a whole. The password tests write a store, then double-click the logo while
 * a timer queued beforehand answers the modal password window. The message table is shared by the
 * tests, so the set-up resets its caption and manual version before each one.
 */
#include "aboutbox.h"

#include "files.h"
#include "inifile.h"
#include "kdmessage.h"
#include "passwordform.h"
#include "passwordstore.h"
#include "services.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The main window as the about box sees it: every call in order.
class RecordingMainWindow final : public TAboutBoxHost {
public:
    int LanguageIndex() const override { return language; }
    void ChangeLanguage(int index) override { calls.push_back("language " + std::to_string(index)); }
    bool PartInInches() const override { return inch; }
    void BuildDroFormat(bool inchFlag) override { calls.push_back(inchFlag ? "format inch" : "format mm"); }
    void PrepareCameraWindow() override { calls.push_back("camera window"); }
    // The version is read at the moment of the call, so the entry shows whether the message table
    // was already filled in when the timer started.
    void EnableLiveTimer() override { calls.push_back("timer on, version " + MessageTable().ManualVersion); }
    void SetCaption(const std::string& text) override { caption = text; }
    void HideEngineeringItems() override { calls.push_back("level 0"); }
    void ShowEngineeringItems() override { calls.push_back("level 1"); }
    void ShowAllEngineeringItems() override { calls.push_back("level 2"); }
    // The recorder keeps ownership; a test that resets ini makes this return null.
    tavro::TIniFile* ApplicationIni() override { return ini.get(); }
    void SetStatusText(const QString& text) override { status = text.toStdString(); }

    int language = 0;
    bool inch = false;
    std::vector<std::string> calls;
    std::string caption;
    std::string status;
    std::unique_ptr<tavro::TIniFile> ini;
};

class AboutBox : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart, and a folder left by an earlier run with the
        // same id is removed before use.
        folder = fs::temp_directory_path() / ("tavro-about-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        host.ini = std::make_unique<tavro::TIniFile>(folder / "TAVRO.INI");
        MessageTable().Caption = "TAVRO Zezi";
        MessageTable().ManualVersion.clear();
        // The path points into the scratch folder before any test calls FormCreate, which would
        // otherwise write its entries elsewhere.
        about.PasswordFile = folder / "Engineer.pwd";
        // Addresses are collected here instead of being handed to the desktop, so a test can count
        // them and no browser starts.
        about.OpenUrl = [this](const QUrl& url) { opened.push_back(url.toString().toStdString()); };
    }
    void TearDown() override { fs::remove_all(folder); }

    // Test passwords of levels 1 and 2, cheaply hashed.
    void WritePasswords() {
        tavro::TPasswordStore store;
        // The minimum iteration count keeps the many unlock attempts quick.
        store.SetEntry(1, tavro::TPasswordEntry::Make("Engineer-1", tavro::TPasswordEntry::MinIterations));
        store.SetEntry(2, tavro::TPasswordEntry::Make("service two", tavro::TPasswordEntry::MinIterations));
        ASSERT_TRUE(store.Write(about.PasswordFile));
    }
    // The logo's double-click with the password window answered by `answer` once it shows.
    void Unlock(std::function<void(TPasswordForm&)> answer) {
        // The box is shown first, so that finding it hidden at the end proves the double-click
        // closed it.
        about.show();
        // The timer has to be queued before the double-click, because that call blocks in the
        // password window's own event loop. The zero timeout fires once that loop runs, when the
        // form is the active modal widget.
        QTimer::singleShot(0, [answer] {
            auto* form = dynamic_cast<TPasswordForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->AccessLevel, 0);
            EXPECT_TRUE(form->maskeditEngineerPassword->text().isEmpty());
            answer(*form);
            if (form->isVisible()) form->close(); // never leave the test waiting
        });
        about.IMG_TAVRODblClick();
        EXPECT_FALSE(about.isVisible()) << "the about box closes in every case";
    }
    // Both values are captured by copy, since the returned function runs later, from inside the
    // modal loop.
    static std::function<void(TPasswordForm&)> Type(const QString& text, bool enter) {
        return [text, enter](TPasswordForm& form) {
            form.maskeditEngineerPassword->setText(text);
            if (enter) {
                // Return is sent straight to the edit and handled before sendEvent returns, so the
                // check for an empty edit below already sees the result.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QCoreApplication::sendEvent(form.maskeditEngineerPassword, &press);
            } else {
                form.sbUnlockUI->click();
            }
            EXPECT_TRUE(form.maskeditEngineerPassword->text().isEmpty()) << "the edit is cleared after use";
        };
    }

    fs::path folder;
    // Must stay declared before the about box: members are built in this order and destroyed in
    // reverse, so the host exists for as long as the box refers to it.
    RecordingMainWindow host;
    TAboutBox about{host};
    std::vector<std::string> opened;
};

} // namespace

TEST_F(AboutBox, StartUpLabelsFormatsPreparesTheCameraAndOnlyThenStartsTheLiveTimer) {
    // Pairs of the index the host reports and the language the box must apply. Indexes outside 0
    // to 2 fall back to 0, as 5 and -1 show.
    const std::pair<int, int> languages[] = {{0, 0}, {1, 1}, {2, 2}, {5, 0}, {-1, 0}};
    for (const auto& [index, applied] : languages) {
        SCOPED_TRACE(index);
        host.calls.clear();
        host.language = index;
        host.inch = index == 1;
        // Cleared on each round, so the version seen by the timer entry must come from this
        // FormCreate and not from the one before.
        MessageTable().ManualVersion.clear();
        TAboutBox box(host);
        box.PasswordFile = about.PasswordFile;
        box.FormCreate();
        // The whole list is compared, which fixes the order as well as the calls. The stored
        // version begins with a blank, so the timer entry has two blanks after "version", and the
        // window caption needs no separator of its own.
        EXPECT_EQ(host.calls,
                  (std::vector<std::string>{"language " + std::to_string(applied),
                                            host.inch ? "format inch" : "format mm", "camera window",
                                            "timer on, version  2.00.2006.001"}));
        EXPECT_EQ(box.Version->text(), "Version 2.00.2006.001");
        EXPECT_EQ(box.ProductName->text(), "TAVRO Zezi");
        EXPECT_EQ(host.caption, "TAVRO Zezi 2.00.2006.001");
        EXPECT_EQ(MessageTable().MotorizedVersion, " 5.01.2005.004");
        EXPECT_FALSE(box.IMG_TAVRO->isHidden());
    }
    // With no product name the label stays empty and the window caption begins with the version's
    // own blank.
    MessageTable().Caption.clear();
    TAboutBox unnamed(host);
    unnamed.PasswordFile = about.PasswordFile;
    unnamed.FormCreate();
    EXPECT_EQ(unnamed.ProductName->text(), "");
    EXPECT_EQ(host.caption, " 2.00.2006.001");
}

TEST_F(AboutBox, TheFirstStartInstallsTheShippedPasswordEntries) {
    EXPECT_FALSE(fs::exists(about.PasswordFile));
    about.FormCreate();
    // Stops the test if the file is missing or unreadable, because the next line dereferences the
    // result.
    ASSERT_TRUE(tavro::TPasswordStore::Read(about.PasswordFile).has_value());
    EXPECT_EQ(tavro::TPasswordStore::Read(about.PasswordFile)->Text(), tavro::ShippedPasswordEntries());
}

TEST_F(AboutBox, TheCompanyLabelsOpenOnlyAWebAddressOfTheSettings) {
    const std::pair<const char*, const char*> table[] = {
        {"", nullptr},
        {"https://www.example.com/tavro", "https://www.example.com/tavro"},
        {"http://example.com", "http://example.com"},
        {"file:///bin/sh", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"javascript:alert(1)", nullptr},
        {"https://", nullptr},
    };
    for (const auto& [setting, expected] : table) {
        SCOPED_TRACE(setting);
        opened.clear();
        host.ini->WriteString("MainForm", "WebSite", setting);
        about.CompanyNameClick();
        about.CompanyLinkClick();
        // Both labels are clicked for each setting, so an accepted address must appear twice.
        const std::vector<std::string> twice =
            expected ? std::vector<std::string>{expected, expected} : std::vector<std::string>{};
        EXPECT_EQ(opened, twice);
    }
    // Without settings there is no address to open. The list is not cleared again here, because
    // the last table row has already left it empty.
    host.ini.reset();
    about.CompanyLinkClick();
    EXPECT_TRUE(opened.empty());
}

TEST_F(AboutBox, ThePasswordSelectsTheAccessLevel) {
    WritePasswords();
    struct Case {
        QString typed;
        bool enter;
        const char* level;
    };
    // Passwords must match exactly: a change of case, a blank before or after, or an empty edit
    // gives level 0. Button and Return key are both used for right and wrong passwords.
    const Case cases[] = {
        {"Engineer-1", false, "level 1"},  {"service two", true, "level 2"},
        {"Engineer-1", true, "level 1"},   {"engineer-1", false, "level 0"},
        {"SERVICE TWO", false, "level 0"}, {"Engineer-1 ", false, "level 0"},
        {" service two", true, "level 0"}, {"", false, "level 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        host.calls.clear();
        host.status.clear();
        // Made anew for each case, so the count below covers this one attempt.
        tavro::MessageBoxRecorder boxes;
        Unlock(Type(c.typed, c.enter));
        EXPECT_EQ(host.calls, std::vector<std::string>{c.level});
        // The level reached is told on the status line; a password not right in a message.
        const std::string level = c.level;
        if (level == "level 0") {
            ASSERT_EQ(boxes.Calls().size(), 1u);
            EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(6459));
            EXPECT_EQ(host.status, "");
        } else {
            EXPECT_TRUE(boxes.Calls().empty());
            EXPECT_EQ(host.status, MessageTable().Text(level == "level 1" ? 6457 : 6458));
        }
    }
}

// The password window asks in the language of the main window.
TEST_F(AboutBox, ThePasswordWindowAsksInTheLanguage) {
    WritePasswords();
    const char* titles[] = {"Engineer password", "工程師密碼", "工程师密码"};
    const char* prompts[] = {"Please enter password.", "請輸入密碼。", "请输入密码。"};
    for (int language : {0, 1, 2}) {
        host.language = language;
        tavro::MessageBoxRecorder boxes;
        // Capturing by reference works because Unlock does not return before the password window
        // has been answered and closed.
        Unlock([&](TPasswordForm& form) {
            EXPECT_EQ(form.windowTitle().toStdString(), titles[language]);
            EXPECT_EQ(form.Label1->text().toStdString(), prompts[language]);
            form.close();
        });
        EXPECT_TRUE(boxes.Calls().empty()) << "closing is no try";
    }
}

TEST_F(AboutBox, TheCloseBoxGivesLevelZero) {
    WritePasswords();
    Unlock([](TPasswordForm& form) {
        // The right password is typed but neither the button nor Return follows, so closing the
        // window must not submit it.
        form.maskeditEngineerPassword->setText(QStringLiteral("Engineer-1"));
        form.close();
    });
    EXPECT_EQ(host.calls, std::vector<std::string>{"level 0"});
}

TEST_F(AboutBox, AMissingCutOrAlteredPasswordFileGivesLevelZero) {
    {
        // No password file exists yet, and this attempt gives the first "level 0" of the final
        // list. The block ends this recorder before the next one is made.
        tavro::MessageBoxRecorder missing;
        Unlock(Type(QStringLiteral("Engineer-1"), false));
    }
    WritePasswords();
    const auto store = tavro::TPasswordStore::Read(about.PasswordFile);
    const std::string good = store->Text();
    // A letter of each hash changed: still well formed, but neither password matches any more.
    std::string altered = good;
    // In an entry that ends in "ab=" the line break's index less 3 is the letter a. The second
    // entry's matching letter is at size() - 4, as the text itself ends with a line break.
    altered[altered.find('\n') - 3] ^= 1;
    altered[altered.size() - 4] ^= 1;
    tavro::MessageBoxRecorder boxes;
    // Cutting ten characters damages the second entry and leaves the first whole, yet the level 1
    // password is refused too: a damaged file counts for nothing as a whole.
    for (const std::string& damaged : {good.substr(0, good.size() - 10), altered}) {
        ASSERT_TRUE(tavro::WriteFileAtomically(about.PasswordFile, damaged));
        Unlock(Type(QStringLiteral("Engineer-1"), false));
        Unlock(Type(QStringLiteral("service two"), false));
    }
    // One attempt without a file, then two damaged files with two passwords each, make five.
    EXPECT_EQ(host.calls, std::vector<std::string>(5, "level 0"));
}

TEST_F(AboutBox, LooksAsDesigned) {
    about.FormCreate();
    about.show();
    EXPECT_EQ(about.size(), QSize(305, 206));
    EXPECT_EQ(about.windowTitle(), "About...");
    // Built directly on the password path, without the logo, to check the window's own look.
    TPasswordForm password(about.PasswordFile);
    password.show();
    EXPECT_EQ(password.windowTitle(), "Engineer password");
    EXPECT_EQ(password.Label1->text(), "Please enter password.");
    EXPECT_EQ(password.sbUnlockUI->size(), QSize(40, 40));
    EXPECT_EQ(password.maskeditEngineerPassword->echoMode(), QLineEdit::Password);
}
