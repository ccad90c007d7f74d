/*
 * Checks the two set-up pages against the configuration file they write, and that file against the
 * main program's own start-up code. A test usually writes a file, loads it into a page with
 * FormShow, changes the widgets directly and presses OK with SpeedButton1Click. The results are
 * then read from the file, the recorded message boxes and the widgets. Later tests pass the same
 * file to CreateMotionCard, CreateCounterCard, StartJoystick or StartDevices and check the devices
 * that come out, on a simulated machine where one is needed.
 */
#include "utility.h"

#include "cnc.h"
#include "counterboards.h"
#include "countercard.h"
#include "countercards.h"
#include "devicestartup.h"
#include "eventually.h"
#include "firststart.h"
#include "inifile.h"
#include "joystick.h"
#include "lampmanager.h"
#include "machine.h"
#include "motioncard.h"
#include "screens.h"
#include "serialboxes.h"
#include "services.h"
#include "settingrange.h"
#include "triggermanager.h"
#include "windowplacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Binary mode keeps line ends as they are, so two results can be compared byte for byte. A file
// that cannot be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The machine folder with both pages over it.
struct Pages {
    // The order of the members matters: folder is made from dir, file from folder, and both pages
    // from folder. Destruction runs backwards, so the temporary directory is removed only after
    // the pages are gone.
    QTemporaryDir dir;
    std::filesystem::path folder = dir.path().toStdString();
    std::filesystem::path file = utility::ConfigFile(folder);
    TManualFm manual{folder};
    TAutoFm automatic{folder};
    tavro::MessageBoxRecorder boxes;

    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // text is on disk before the next line of the test reads it.
    void Write(const std::string& text) const { std::ofstream(file, std::ios::binary) << text; }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& call : boxes.Calls())
            texts.push_back(call.text);
        return texts;
    }
    tavro::TIniFile Config() const { return tavro::TIniFile(file); }
};

// Both pages must give this same wording; cases for either page compare against it.
const std::string kResolutionRefused = "The ruler resolution must be a number from 1e-07 to 1.";

// Holds what a careless rewrite would lose: a comment, a key with spaces around its equals sign,
// and a PedalType in a second section. QLPort1=COM2 also puts the first light on COM2, which some
// port cases below rely on.
const std::string kOtherLines =
    "; set up by the installer\n[KERNEL]\nSLFX = 1234\nQLPort1=COM2\n[OTHER]\nPedalType=9\n";

} // namespace

TEST(Utility, PagesWithoutAFileShowUtilitysDefaults) {
    Pages p;
    p.manual.FormShow();
    EXPECT_EQ(p.manual.RulerResolutionEdt->text(), "0.001");
    EXPECT_TRUE(p.manual.CounterUsb->isChecked());
    EXPECT_TRUE(p.manual.SorvikImgCardRb->isChecked());
    EXPECT_TRUE(p.manual.QLEnable->isChecked());
    EXPECT_TRUE(p.manual.QLCombo->isEnabled());
    EXPECT_EQ(p.manual.QLCombo->currentText(), "COM1");
    EXPECT_TRUE(p.manual.PPNone->isChecked());
    EXPECT_FALSE(p.manual.PPCombo->isEnabled());

    // Galil is ticked first so that the check for Orvane below proves FormShow resets the choice,
    // instead of finding a state nobody had changed.
    p.automatic.GalilRb->setChecked(true);
    p.Write("[kernel]\nMotionCardType=2.7\n"); // not an integer: Utility's default
    p.automatic.FormShow();
    EXPECT_TRUE(p.automatic.OrvaneRb->isChecked());
    EXPECT_TRUE(p.automatic.PitchGB->isEnabled());
    EXPECT_TRUE(p.automatic.CounterUsb->isChecked());
    for (QLineEdit* edit : {p.automatic.XEdit, p.automatic.YEdit, p.automatic.ZEdit})
        EXPECT_EQ(edit->text(), "5");
    EXPECT_TRUE(p.automatic.QLEnable1->isChecked());
    EXPECT_FALSE(p.automatic.QLEnable2->isChecked());
    EXPECT_FALSE(p.automatic.QLCombo2->isEnabled());
    EXPECT_TRUE(p.automatic.JoyNoneRb->isChecked());
    EXPECT_FALSE(p.automatic.JoyCombo->isEnabled());
    EXPECT_TRUE(p.Texts().empty());
}

// Every refusal leaves the file byte for byte; the accepted cases write.
TEST(Utility, OkChecksEveryFieldBeforeWritingAnything) {
    struct Case {
        const char* name;
        bool manualPage;
        // Gets both pages so that all cases share one signature; manualPage decides whose OK is
        // pressed.
        std::function<void(TManualFm&, TAutoFm&)> set;
        std::string message; // empty: written
    };
    const std::string same = utility::kSamePort;
    const std::vector<Case> cases{
        {"lamp and serial pedal on COM2", true,
         [](TManualFm& m, TAutoFm&) {
             m.QLEnable->setChecked(true);
             m.QLCombo->setCurrentText("COM2");
             m.PPRs232->setChecked(true);
             m.PPCombo->setCurrentText("COM2");
         },
         same + "\nCOM2: the light and the foot pedal"},
        {"lamp off, serial pedal on COM1", true,
         [](TManualFm& m, TAutoFm&) {
             // Both port boxes say COM1, but a light that is switched off occupies no port, so
             // this case is saved.
             m.QLEnable->setChecked(false);
             m.QLCombo->setCurrentText("COM1");
             m.PPRs232->setChecked(true);
             m.PPCombo->setCurrentText("COM1");
         },
         ""},
        {"resolution with a line break", true,
         [](TManualFm& m, TAutoFm&) { m.RulerResolutionEdt->setText("0.001\n[KERNEL]"); },
         kResolutionRefused},
        {"resolution zero", true, [](TManualFm& m, TAutoFm&) { m.RulerResolutionEdt->setText("0"); },
         kResolutionRefused},
        {"resolution above a millimetre", false,
         [](TManualFm&, TAutoFm& a) { a.RulerResolutionEdt->setText("2"); }, kResolutionRefused},
        {"pedal port off the list", true,
         [](TManualFm& m, TAutoFm&) {
             // setCurrentText keeps a text that is not in the list only if the combo box is
             // editable, so the page has to check the port itself.
             m.PPRs232->setChecked(true);
             m.PPCombo->setCurrentText("COM7");
         },
         "\"COM7\" is not a port for the pedal."},
        {"joystick on the first light's port", false,
         [](TManualFm&, TAutoFm& a) {
             // The first light is not touched here: it is on by default and kOtherLines puts it on
             // COM2, which makes the clash.
             a.JoyHarvickRb->setChecked(true);
             a.JoyCombo->setCurrentText("COM2");
         },
         same + "\nCOM2: the first light and the joystick"},
        {"both lights on COM1, no joystick", false,
         [](TManualFm&, TAutoFm& a) {
             a.QLCombo1->setCurrentText("COM1");
             a.QLEnable2->setChecked(true);
             a.QLCombo2->setCurrentText("COM1");
         },
         same + "\nCOM1: the first light and the second light"},
        {"joystick on the second light's port", false,
         [](TManualFm&, TAutoFm& a) {
             // Switching the first light off frees the COM2 it has from the file. The second
             // light's port is not set, so the expected message also shows that the page proposes
             // COM2 for it. The joystick port is set last, because ticking a device can change the
             // proposed port.
             a.QLEnable1->setChecked(false);
             a.QLEnable2->setChecked(true);
             a.JoyHarvickRb->setChecked(true);
             a.JoyCombo->setCurrentText("COM2");
         },
         same + "\nCOM2: the second light and the joystick"},
        {"a pitch that is no number", false, [](TManualFm&, TAutoFm& a) { a.YEdit->setText("5,0"); },
         "The Y pitch must be a number from 0.001 to 1000."},
        {"an infinite pitch", false, [](TManualFm&, TAutoFm& a) { a.ZEdit->setText("1e999"); },
         "The Z pitch must be a number from 0.001 to 1000."},
        {"a pitch of 5000", false, [](TManualFm&, TAutoFm& a) { a.XEdit->setText("5000"); },
         "The X pitch must be a number from 0.001 to 1000."},
        {"Galil's greyed pitch is not checked", false,
         [](TManualFm&, TAutoFm& a) {
             a.GalilRb->setChecked(true);
             a.XEdit->setText("5000");
         },
         ""},
        {"joystick and a light on different ports", false,
         [](TManualFm&, TAutoFm& a) {
             // The first light stays on COM2 from the file, so COM3 is free and the page saves.
             a.JoyHarvickRb->setChecked(true);
             a.JoyCombo->setCurrentText("COM3");
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New pages, folder and recorder for each case, so no tick or message carries over from
        // the case before.
        Pages p;
        p.Write(kOtherLines);
        p.manual.FormShow();
        p.automatic.FormShow();
        c.set(p.manual, p.automatic);
        c.manualPage ? p.manual.SpeedButton1Click() : p.automatic.SpeedButton1Click();
        // An accepted page shows exactly one box and closes as Accepted. Here it is enough that
        // the file changed; its exact content is checked in the next test.
        if (c.message.empty()) {
            EXPECT_EQ(p.Texts(), std::vector<std::string>{utility::kDone});
            EXPECT_NE(ReadAll(p.file), kOtherLines);
            // The cast gives both branches of the conditional one type, since the two pages are
            // different classes with QDialog as their base.
            EXPECT_EQ((c.manualPage ? static_cast<QDialog&>(p.manual) : p.automatic).result(),
                      QDialog::Accepted);
        } else {
            // Comparing the whole list also proves that a refusal shows one box and no second
            // message after it.
            EXPECT_EQ(p.Texts(), std::vector<std::string>{c.message});
            EXPECT_EQ(ReadAll(p.file), kOtherLines);
        }
    }
}

TEST(Utility, EachPageWritesItsKeysAndKeepsEveryOtherLine) {
    Pages p;
    p.Write(kOtherLines);
    p.manual.FormShow();
    // The port comes from QLPort1 in kOtherLines, which shows that the page loaded the file and
    // not its default COM1.
    EXPECT_EQ(p.manual.QLCombo->currentText(), "COM2");
    p.manual.PicoloRb->setChecked(true);
    p.manual.CounterPci->setChecked(true);
    p.manual.PPCounter->setChecked(true);
    // The surrounding spaces must not reach the file; the text below expects
    // RulerResolution=0.0005.
    p.manual.RulerResolutionEdt->setText(" 0.0005 ");
    p.manual.SpeedButton1Click();
    // Lines already there keep their place and spelling, even "SLFX = 1234" with its spaces, and
    // new keys go to the end of [KERNEL], before [OTHER]. PedalType is 2 because the pedal hangs
    // on the counter card with code 1. The PedalType=9 of the other section stays.
    EXPECT_EQ(ReadAll(p.file),
              "; set up by the installer\n[KERNEL]\nSLFX = 1234\nQLPort1=COM2\nMotorized=0\n"
              "RulerResolution=0.0005\nRulerSignX=0\nRulerSignY=0\nRulerSignZ=0\nImageCardType=0\n"
              "CounterCardType=1\nQLEnable1=1\n"
              "PedalType=2\n[OTHER]\nPedalType=9\n");

    // The automatic page leaves the manual page's pedal alone; Galil's disabled pitches are not
    // written.
    p.automatic.FormShow();
    // The automatic page loads what the manual page has just saved, so the two pages share the
    // resolution through the file.
    EXPECT_EQ(p.automatic.RulerResolutionEdt->text(), "0.0005");
    p.automatic.GalilRb->setChecked(true);
    EXPECT_FALSE(p.automatic.XEdit->isEnabled());
    EXPECT_FALSE(p.automatic.PitchGB->isEnabled());
    EXPECT_TRUE(p.automatic.CounterGalil->isChecked());
    EXPECT_FALSE(p.automatic.CounterUsb->isEnabled());
    // setText works on a disabled edit too, so 2.5 really is in the widget. The missing PitchX
    // further down therefore proves that the page skips greyed pitches.
    p.automatic.XEdit->setText("2.5");
    p.automatic.SpeedButton1Click();
    const tavro::TIniFile config = p.Config();
    EXPECT_EQ(config.ReadInteger("KERNEL", "Motorized", -1), 1);
    EXPECT_EQ(config.ReadInteger("KERNEL", "MotionCardType", -1), 2);
    EXPECT_FALSE(config.ValueExists("KERNEL", "PitchX"));
    EXPECT_EQ(config.ReadInteger("KERNEL", "CounterCardType", -1), 4);
    // Still 2, although this page has just changed the counter card code from 1 to 4.
    EXPECT_EQ(config.ReadInteger("KERNEL", "PedalType", 0), 2);
    // The fallback is 0 and the expected value -1, so this passes only if the key was really
    // written. The checks above use -1 as fallback for the same reason.
    EXPECT_EQ(config.ReadInteger("KERNEL", "JoyStickType", 0), -1);
    EXPECT_EQ(config.ReadInteger("OTHER", "PedalType", 0), 9);
    EXPECT_EQ(config.ReadInteger("KERNEL", "SLFX", 0), 1234);
}

// The PCI1240 and Orvane readers return the motion card's count unsigned: their Ruler Sign is
// greyed and OK leaves the file's signs as they were.
TEST(Utility, RulerSignIsGreyedWhereTheCounterIgnoresIt) {
    Pages p;
    p.Write("[KERNEL]\nRulerSignX=1\nRulerSignY=0\nRulerSignZ=1\n");
    p.automatic.FormShow();
    TAutoFm& a = p.automatic;
    // Each row is a motion card, a counter offered with it, and whether the signs may be edited.
    // The same motion card appears with both answers, so the counter decides and not the card.
    const struct {
        QRadioButton* motion;
        QRadioButton* counter;
        bool signs;
    } cases[] = {{a.PCI1240Rb, a.CounterPCI1240, false}, {a.PCI1240Rb, a.CounterPci, true},
                 {a.OrvaneRb, a.CounterOrvane, false},   {a.OrvaneRb, a.CounterUsb, true},
                 {a.OrvaneRb, a.Laisei, true},           {a.GalilRb, a.CounterGalil, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter->text().toStdString() + " on " + c.motion->text().toStdString());
        // The motion card comes first because it decides which counters can be chosen: with Galil,
        // for example, the USB counter is disabled.
        c.motion->setChecked(true);
        c.counter->setChecked(true);
        EXPECT_EQ(a.RulerSignGB->isEnabled(), c.signs);
    }
    a.OrvaneRb->setChecked(true);
    // The X sign is unticked while the file says 1, and only then is the Orvane counter chosen. If
    // OK wrote the greyed boxes, RulerSignX would become 0; the check below expects the 1 from the
    // file.
    a.RulerSignCb[0]->setChecked(false);
    a.CounterOrvane->setChecked(true);
    a.SpeedButton1Click();
    const tavro::TIniFile config = p.Config();
    EXPECT_EQ(config.ReadInteger("KERNEL", "CounterCardType", -1), 3);
    EXPECT_EQ(config.ReadInteger("KERNEL", "RulerSignX", -1), 1);
    EXPECT_EQ(config.ReadInteger("KERNEL", "RulerSignY", -1), 0);
    // Every reader of the manual page takes the signs.
    p.manual.FormShow();
    EXPECT_TRUE(p.manual.RulerSignGB->isEnabled());
}

TEST(Utility, PedalOnTheCounterCardTakesTheReadersCode) {
    // Pairs of counter code and expected pedal code. The pedal code is the counter code plus one,
    // so counter 5 gives pedal 6.
    const std::vector<std::pair<int, int>> cases{{0, 1}, {1, 2}, {5, 6}};
    for (const auto& [counter, pedal] : cases) {
        SCOPED_TRACE(counter);
        Pages p;
        p.Write("[KERNEL]\nPedalType=0\nCounterCardType=" + std::to_string(counter) + "\n");
        p.manual.FormShow();
        p.manual.PPCounter->setChecked(true);
        p.manual.SpeedButton1Click();
        EXPECT_EQ(p.Config().ReadInteger("KERNEL", "PedalType", 0), pedal);
        // Moves the choice away first, so that the tick found after FormShow must come from the
        // file.
        p.manual.PPNone->setChecked(true);
        p.manual.FormShow(); // the code written reads back as the counter card pedal
        EXPECT_TRUE(p.manual.PPCounter->isChecked());
    }
}

TEST(Utility, ManualPageKeepsItsCounterChoiceForACodeItDoesNotOffer) {
    Pages p;
    p.Write("[KERNEL]\nCounterCardType=3\n");
    // Laisei is not the page's default, so finding it ticked after loading code 3 tells a kept
    // choice from a reset one. OK then replaces the 3 with Laisei's own code, 5.
    p.manual.Laisei->setChecked(true);
    p.manual.FormShow();
    EXPECT_TRUE(p.manual.Laisei->isChecked());
    p.manual.SpeedButton1Click();
    EXPECT_EQ(p.Config().ReadInteger("KERNEL", "CounterCardType", -1), 5);
}

TEST(Utility, SecondLightMovesTheJoystickPort) {
    Pages p;
    p.automatic.FormShow();
    p.automatic.JoyHarvickRb->setChecked(true);
    // COM1 is also the first light's default port. That is allowed here because the ports are only
    // compared when OK is pressed, and this test never presses it.
    p.automatic.JoyCombo->setCurrentText("COM1");
    p.automatic.QLEnable2->setChecked(true);
    EXPECT_TRUE(p.automatic.QLCombo2->isEnabled());
    // With both lights on, COM1 and COM2 are taken, so the joystick moves to COM3. Once the second
    // light is off again, the proposal below is COM2.
    EXPECT_EQ(p.automatic.JoyCombo->currentText(), "COM3");
    // Put back on COM1 so that the next proposal shows up as a change.
    p.automatic.JoyCombo->setCurrentText("COM1");
    p.automatic.QLEnable2->setChecked(false);
    EXPECT_EQ(p.automatic.JoyCombo->currentText(), "COM2");

    // A stored joystick port wins over the one the second light's rule set while loading.
    p.Write("[KERNEL]\nQLEnable2=1\nJoyStickType=2\nJoyStickPort=COM1\n");
    p.automatic.FormShow();
    EXPECT_EQ(p.automatic.JoyCombo->currentText(), "COM1");
    EXPECT_TRUE(p.automatic.JoyCombo->isEnabled());
}

// A folder started as one card and switched to another on the automatic page: the page shows the
// new card's signs and writes them with the card, so the main program's start gives the card the
// signs under which the stage follows the stick.
TEST(Utility, TheJoystickSignsFollowAChangeOfTheCard) {
    // Pairs of old and new motion card code. The codes are also the indexes into cards below: 0 is
    // PCI1240, 1 is Orvane and 2 is Galil.
    const std::pair<int, int> changes[] = {{2, 1}, {1, 2}, {0, 2}, {2, 0}};
    for (const auto& [from, to] : changes) {
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
        Pages p;
        p.Write("[KERNEL]\nMotorized=1\nMotionCardType=" + std::to_string(from) + "\n");
        // Completes the short file as a first start would, so the page finds the old card's signs
        // in it when it loads.
        WriteFirstStartFiles(p.folder, tavro::sim::MachineSettings{}, 0);
        p.automatic.FormShow();
        for (QCheckBox* sign : p.automatic.JoystickSignCb)
            EXPECT_EQ(sign->isChecked(), DefaultJoystickSign(from));
        QRadioButton* cards[] = {p.automatic.PCI1240Rb, p.automatic.OrvaneRb, p.automatic.GalilRb};
        cards[to]->setChecked(true);
        for (QCheckBox* sign : p.automatic.JoystickSignCb)
            EXPECT_EQ(sign->isChecked(), DefaultJoystickSign(to));
        p.automatic.JoyHarvickRb->setChecked(true);
        p.automatic.SpeedButton1Click();
        ASSERT_EQ(p.Texts(), std::vector<std::string>{utility::kDone});
        // The next start: nothing to mend, nothing told; the card gets the signs.
        WriteFirstStartFiles(p.folder, tavro::sim::MachineSettings{}, 0);
        // The count is still 1, the page's own kDone, so the second start has shown no message.
        EXPECT_EQ(p.Texts().size(), 1u);
        const tavro::TIniFile config = p.Config();
        // The file also records which card the signs belong to, and that must now be the new card.
        EXPECT_EQ(config.ReadInteger("KERNEL", "JoyStickSignCard", -1), to);
        TCNC cnc;
        const auto card = CreateMotionCard(config, cnc);
        ASSERT_NE(card, nullptr);
        // The card's sign is compared as zero or not zero, because DefaultJoystickSign gives a yes
        // or no.
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(card->JoyStickSign[a] != 0, DefaultJoystickSign(to)) << "XYZ"[a];
    }
}

// The folder's pedal box is on COM2: the joystick is never proposed there, and refused there with
// the port and both devices named.
TEST(Utility, TheJoystickIsNeverProposedOnAnotherDevicesPort) {
    Pages p;
    p.Write("[KERNEL]\nPedalType=0\nPedalPort=COM2\nQLEnable1=1\nQLPort1=COM1\n");
    p.automatic.FormShow();
    p.automatic.JoyHarvickRb->setChecked(true);
    // COM1 belongs to the first light and COM2 to the pedal in the file, so COM3 is the first port
    // left.
    EXPECT_EQ(p.automatic.JoyCombo->currentText(), "COM3");
    // Unticking the first light frees its port, but the joystick keeps its own.
    p.automatic.QLEnable1->setChecked(false);
    EXPECT_EQ(p.automatic.JoyCombo->currentText(), "COM3");
    const std::string before = ReadAll(p.file);
    p.automatic.JoyCombo->setCurrentText("COM2");
    // The pedal is set on the other page, so the automatic page has to take its port from the file
    // to notice this clash.
    p.automatic.SpeedButton1Click();
    EXPECT_EQ(p.Texts(), std::vector<std::string>{std::string(utility::kSamePort) +
                                                  "\nCOM2: the foot pedal and the joystick"});
    EXPECT_EQ(ReadAll(p.file), before);
}

TEST(Utility, SaveThatFailsIsReportedAndThePageStaysOpen) {
    Pages p;
    // A directory at the file's path makes the write fail whatever rights the test runs with,
    // which a read-only file would not ensure.
    std::filesystem::create_directory(p.file); // a folder where the file should be
    p.manual.FormShow();
    p.manual.SpeedButton1Click();
    ASSERT_EQ(p.boxes.Calls().size(), 1u);
    // Only the fixed part of the message is looked for, so the rest of its wording can change
    // without breaking the test.
    EXPECT_NE(p.boxes.Calls()[0].text.find("could not be saved"), std::string::npos);
    EXPECT_NE(p.manual.result(), QDialog::Accepted);
}

// What Utility wrote is what the main program's device start-up makes.
TEST(Utility, TheMainProgramStartsWithTheDevicesWritten) {
    // Simulated time moves only when the test advances it, so the joystick's waits cost no real
    // time and the box sends only when pumped.
    const auto clock = std::make_shared<tavro::sim::ManualClock>();
    tavro::sim::Machine machine{{}, clock};
    tavro::sim::SerialBoxes serialBoxes(machine); // the joystick box on "COM3"
    // The box streams while the start reads its rest position.
    const TJoyStick* reading = nullptr;
    // Puts the previous wait function back when the test ends, also when an ASSERT leaves it
    // early. The replacement captures locals by reference, so this object is declared after them
    // and is destroyed before them.
    struct WaitsRestored {
        JoystickWait previous;
        ~WaitsRestored() { SetJoystickWait(previous); }
    } restored{SetJoystickWait([&](std::chrono::milliseconds) {
        // Stands in for a real wait: the clock moves by a fixed step, whatever time was asked for,
        // and the box sends what is due.
        clock->Advance(30);
        serialBoxes.Pump();
        // Before the port exists and is open there is nothing to wait for. reading is null except
        // during StartJoystick.
        if (!reading || !reading->Device.Port || !reading->Device.Port->IsOpen()) return;
        const tavro::serial::SerialPort& port = *reading->Device.Port;
        // The bytes arrive on their own schedule, so this holds the start until at least 20 are
        // queued; otherwise the joystick could read too early and find no rest position.
        EXPECT_TRUE(Eventually([&] { return port.BytesQueued().value_or(0) >= 20; }));
    })};
    // Done before the first CreateCounterCard, so that the makers are known when the file names a
    // reader.
    RegisterCounterCardMakers();
    Pages p;
    p.automatic.FormShow();
    p.automatic.PCI1240Rb->setChecked(true);
    p.automatic.CounterPci->setChecked(true);
    // Only Y differs from the default 5, so the expected pitches {5, 4, 5} would also reveal
    // swapped axes.
    p.automatic.YEdit->setText("4");
    p.automatic.QLEnable1->setChecked(false);
    p.automatic.JoyHarvickRb->setChecked(true);
    p.automatic.JoyCombo->setCurrentText("COM3");
    p.automatic.SpeedButton1Click();
    // The stick as Falbrin calibrates the simulated box: its whole range.
    std::ofstream(p.folder / "JoyStick.sys") << "1\n255\n128\n254\n127\n127\n1\n255\n128\n254\n127\n127\n"
                                                "1\n255\n128\n254\n127\n127\n";
    {
        // The inner block ends the first set of devices before the manual page rewrites the same
        // file for the second set.
        const tavro::TIniFile config = p.Config();
        TCNC cnc;
        const auto card = CreateMotionCard(config, cnc);
        EXPECT_EQ(cnc.Motorized, 1);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(cnc.MotionCardType, 0);
        EXPECT_EQ(cnc.Pitch, (std::array<double, 3>{5, 4, 5}));
        const TCounterCardStart reader = CreateCounterCard(config, p.folder);
        ASSERT_NE(reader.Card, nullptr);
        EXPECT_EQ(reader.Card->CounterType, 1);
        TJoyStick joystick;
        // Set only around StartJoystick, so the wait function watches this joystick's port and
        // never one that is gone.
        reading = &joystick;
        StartJoystick(config, cnc, joystick, p.folder);
        reading = nullptr;
        EXPECT_EQ(joystick.Type, 2);
        EXPECT_EQ(cnc.JoystickPresent, 1);
        TLampManager lamps;
        StartLamps(config, lamps, cnc);
        EXPECT_FALSE(lamps.LedEnabled1);
    }

    p.manual.FormShow();
    p.manual.Laisei->setChecked(true);
    p.manual.PPCounter->setChecked(true);
    p.manual.SpeedButton1Click();
    const tavro::TIniFile config = p.Config();
    TCNC cnc;
    // The file still holds the motion card written by the automatic page, but the manual page has
    // set Motorized to 0, and that alone must keep the card from being made.
    EXPECT_EQ(CreateMotionCard(config, cnc), nullptr);
    EXPECT_EQ(cnc.Motorized, 0);
    const TCounterCardStart reader = CreateCounterCard(config, p.folder);
    ASSERT_NE(reader.Card, nullptr);
    EXPECT_EQ(reader.Card->CounterType, 5);
    const TPedalStart pedal = StartPedal(config, false, nullptr, reader.Card.get());
    ASSERT_NE(pedal.Manager, nullptr);
    // The pedal code is the counter code 5 plus one, and the main program must take it as a pedal
    // on that reader.
    EXPECT_EQ(pedal.Manager->First.PedalType, 6);
    EXPECT_TRUE(pedal.ButtonVisible);
}

// Every value the pages take, the main program reads as it is; every value they refuse, the main
// program refuses too (with its message and its default).
TEST(Utility, RangesAreTheMainProgramsRanges) {
    struct Case {
        const char* key;
        const char* text;
        bool taken;
    };
    // Both limits belong to the range, so 1 and 1000 are taken. The refused values include some
    // just outside: 0.00000009 lies below 1e-07, and 0.0009 below 0.001.
    const std::vector<Case> cases{
        {"RulerResolution", "0.0000001", true},
        {"RulerResolution", "1", true},
        {"RulerResolution", "0.00000009", false},
        {"RulerResolution", "1.5", false},
        {"RulerResolution", "-0.001", false},
        {"PitchY", "0.001", true},
        {"PitchY", "1000", true},
        {"PitchY", "5000", false},
        {"PitchY", "0.0009", false},
        {"PitchY", "-5", false},
    };
    RegisterCounterCardMakers();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.text);
        Pages p;
        p.automatic.FormShow();
        (std::string(c.key) == "PitchY" ? p.automatic.YEdit : p.automatic.RulerResolutionEdt)
            ->setText(c.text);
        p.automatic.SpeedButton1Click();
        EXPECT_EQ(p.Texts() == std::vector<std::string>{utility::kDone}, c.taken);
        // A refused value never reached the file, so it is written by hand to see what the main
        // program makes of it. Motorized=1 is needed for the motion card to be made and the pitch
        // read.
        if (!c.taken) p.Write(std::string("[KERNEL]\nMotorized=1\n") + c.key + "=" + c.text + "\n");

        // A second recorder, made after the page's OK, so that only the start-up's messages are
        // counted against it.
        tavro::MessageBoxRecorder startBoxes;
        const tavro::TIniFile config = p.Config();
        TCNC cnc;
        const auto motion = CreateMotionCard(config, cnc);
        const TCounterCardStart reader = CreateCounterCard(config, p.folder);
        ASSERT_NE(reader.Card, nullptr);
        const double read = std::string(c.key) == "PitchY" ? cnc.Pitch[1] : reader.Card->DisplayResolution;
        EXPECT_EQ(startBoxes.Calls().empty(), c.taken);
        const double typed = std::stod(c.text);
        const TSettingRange& range = std::string(c.key) == "PitchY" ? kPitchRange : kRulerResolutionRange;
        // A refused 5000 for PitchY must end as kPitchRange.Default, while a taken 1000 must
        // arrive as 1000. The comparison is made in float precision.
        EXPECT_FLOAT_EQ(read, c.taken ? typed : range.Default);
    }
}

// A folder set up with Utility reads the simulated stage as a folder written by the main
// program's first start does: the same values, with the stage's sign.
TEST(Utility, AFolderSetUpByUtilityReadsTheStageAsTheFirstStartDoes) {
    tavro::sim::Machine machine{{}, std::make_shared<tavro::sim::ManualClock>()};
    tavro::vendor::SimulatedScaleBoards scales(machine);
    tavro::sim::SerialBoxes serialBoxes(machine); // the light the first start configures
    machine.PlaceAt(tavro::sim::Axis::X, 0.117);
    machine.PlaceAt(tavro::sim::Axis::Y, -3.8241);
    machine.PlaceAt(tavro::sim::Axis::Z, 12.5);
    // Returns what the counter card reports for X, Y and Z after a complete start in the given
    // folder. It serves both the folders set up by Utility and the fresh one at the end, so both
    // go through the same steps.
    const auto readouts = [&](const std::filesystem::path& folder) {
        // What the main program does at start: the first start's files, then the devices.
        WriteFirstStartFiles(folder, machine.Settings(), 0);
        TCNC cnc;
        TJoyStick joystick;
        TLampManager lamps;
        const TStartedDevices devices = StartDevices(folder, {&cnc, &joystick, &lamps, nullptr});
        std::array<double, 3> values{};
        for (int a = 0; a < 3; ++a)
            values[static_cast<std::size_t>(a)] = devices.CounterCard->GetPosition(a);
        lamps.Shutdown();
        return values;
    };
    // Must repeat the positions given to PlaceAt above. The three values differ in size and sign,
    // so a swapped axis or a lost sign would show.
    const std::array<double, 3> stage{0.117, -3.8241, 12.5};
    struct Case {
        const char* name;
        std::function<void(TManualFm&)> set;
        std::array<double, 3> sign;
    };
    const std::vector<Case> cases{
        {"the USB box", [](TManualFm&) {}, {1, 1, 1}},
        {"the PCI card", [](TManualFm& m) { m.CounterPci->setChecked(true); }, {1, 1, 1}},
        {"Y negated by the installer",
         [](TManualFm& m) {
             m.CounterPci->setChecked(true);
             // Index 1 is Y. The stage stands at -3.8241, so the reading must be 3.8241 while X
             // and Z keep their signs.
             m.RulerSignCb[1]->setChecked(true);
         },
         {1, -1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pages p;
        p.manual.FormShow();
        c.set(p.manual);
        p.manual.SpeedButton1Click();
        ASSERT_EQ(p.Texts(), std::vector<std::string>{utility::kDone});
        // Taken before readouts runs, because the first start inside it may add keys to the same
        // file.
        const std::string written = ReadAll(p.file);
        const std::array<double, 3> read = readouts(p.folder);
        for (std::size_t a = 0; a < 3; ++a)
            EXPECT_NEAR(read[a], c.sign[a] * stage[a], 0.001) << "XYZ"[a];
        // The first start added nothing Utility had written, and took nothing away.
        const std::string completed = ReadAll(p.file);
        // The saved text must still be the beginning of the file, so whatever was added stands
        // after it.
        EXPECT_EQ(completed.substr(0, written.size()), written);
        p.manual.FormShow();
        // Loads the page again after the start: the Y box must be ticked in the negated case and
        // clear in the others.
        EXPECT_EQ(p.manual.RulerSignCb[1]->isChecked(), c.sign[1] < 0);
    }

    // A folder Utility never touched; the first start creates its files alone, and no axis is
    // negated.
    QTemporaryDir fresh;
    const std::array<double, 3> firstStart = readouts(fresh.path().toStdString());
    for (std::size_t a = 0; a < 3; ++a)
        EXPECT_NEAR(firstStart[a], stage[a], 0.001) << "XYZ"[a];
}

TEST(Utility, WindowsAsTheInstallerSeesThem) {
    Pages p;
    TSeletcFm select(&p.manual, &p.automatic);
    p.automatic.FormShow();
    for (QWidget* w : std::initializer_list<QWidget*>{&select, &p.manual, &p.automatic}) {
        // The windows are never shown in this test, so they are sized by hand before grab draws
        // them.
        w->adjustSize();
        const QImage picture = w->grab().toImage();
        EXPECT_GT(picture.width(), 100);
        // Pictures are saved only when the variable names a directory. The title gives the file
        // name: "Automatic Device Tool " is trimmed and becomes Automatic_Device_Tool.png.
        if (const char* out = std::getenv("TAVRO_SHOT_DIR"))
            picture.save(QString("%1/%2.png").arg(out, w->windowTitle().trimmed().replace(' ', '_')));
    }
    EXPECT_EQ(select.windowTitle(), "TAVRO Utility");
    // The blank at the end belongs to the title and is compared too.
    EXPECT_EQ(p.automatic.windowTitle(), "Automatic Device Tool ");
}

// The selection window and both pages open centred, whole on the screen.
TEST(Utility, OpensWholeOnTheScreens) {
    TAVRO_SKIP_UNLESS_ON_A_SCREEN_SIZE();
    Pages p;
    TSeletcFm select(&p.manual, &p.automatic);
    // Sized before it is centred, as in the program's main, because the centre position depends on
    // the final size.
    select.adjustSize();
    tavro::CentreOnScreen(select);
    for (QWidget* w : std::initializer_list<QWidget*>{&select, &p.manual, &p.automatic}) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        w->show();
        EXPECT_TRUE(ShownWholeOnTheScreen(*w));
        // Hidden again so that the next window is checked alone on the screen.
        w->hide();
    }
}
