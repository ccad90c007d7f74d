#pragma once
// Utility, the hardware set-up wizard: the selection window and the manual and automatic pages
// over section "KERNEL" of "TAVROPAR.ini" in the machine folder. Each page shows the file's
// choices when it is shown and writes only its own keys; every field that applies is checked
// against the range the main program reads it with before anything is written, and the keys go
// to the file in one atomic save.

#include <QDialog>
#include <QWidget>

#include "serialport.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavro {
class TIniFile;
}

namespace utility {

inline constexpr const char* kCaption = "Utility";
inline constexpr const char* kSamePort = "Can't assign the same port!!";
inline constexpr const char* kDone = "Set up completely!!";

// The configuration file in a folder.
std::filesystem::path ConfigFile(const std::filesystem::path& folder);

} // namespace utility

// What both pages share: the file, the field checks and the save.
class TUtilityPage : public QDialog {
public:
    TUtilityPage(std::filesystem::path folder, QWidget* parent);
    const std::filesystem::path& Folder() const { return folder_; }

    // "Ruler Sign": X, Y, Z ticked when the scale reader negates that axis's reading
    // ("RulerSignX".."RulerSignZ"). Unticked for a key the file lacks: the simulated scales, like
    // the first start's configuration, count with the stage. Greyed, and not written, while the
    // counter chosen ignores the signs (PCI1240, Orvane).
    QGroupBox* RulerSignGB = nullptr;
    std::array<QCheckBox*, 3> RulerSignCb{};

protected:
    QGroupBox* MakeRulerSigns();
    void ShowRulerSigns(const tavro::TIniFile& config);
    void WriteRulerSigns(tavro::TIniFile& config) const;
    // A field that fails its check: its message box; false.
    static bool Refuse(const std::string& text);
    // Checks a port combo's text against its list.
    static bool PortFromList(const QComboBox* combo, const char* what);
    // Two devices on one port: the second open fails in the main program. Told with the port and
    // the devices; false.
    static bool PortsApart(const std::vector<tavro::serial::PortUse>& uses);
    // Saves the written keys; a failure is reported and the page stays open.
    bool Save(tavro::TIniFile& config);
    void showEvent(QShowEvent* event) override;
    virtual void FormShow() = 0;

private:
    std::filesystem::path folder_;
};

// "Manual Device Tool": a machine without motors.
class TManualFm : public TUtilityPage {
public:
    explicit TManualFm(std::filesystem::path folder, QWidget* parent = nullptr);
    void FormShow() override;
    void SpeedButton1Click();
    void QLEnableClick();
    void PPRs232Click();
    void PPNoneClick();
    void PPCounterClick();

    QRadioButton* PicoloRb;
    QRadioButton* SorvikImgCardRb;
    QRadioButton* CounterUsb;
    QRadioButton* CounterPci;
    QRadioButton* Laisei;
    QCheckBox* QLEnable;
    QComboBox* QLCombo;
    QRadioButton* PPNone;
    QRadioButton* PPRs232;
    QComboBox* PPCombo;
    QRadioButton* PPCounter;
    QGroupBox* RulerResolutionGB;
    QLineEdit* RulerResolutionEdt;
    QPushButton* SpeedButton1;
    QPushButton* Button1;
};

// "Automatic Device Tool ": a motorised machine.
class TAutoFm : public TUtilityPage {
public:
    explicit TAutoFm(std::filesystem::path folder, QWidget* parent = nullptr);
    void FormShow() override;
    void SpeedButton1Click();
    void PCI1240RbClick();
    void OrvaneRbClick();
    void GalilRbClick();
    void QLEnable1Click();
    void QLEnable2Click();
    void JoyNoneRbClick();
    void HIDRbClick();
    void JoyHarvickRbClick();

    QGroupBox* MCGb;
    QRadioButton* PCI1240Rb;
    QRadioButton* OrvaneRb;
    QRadioButton* GalilRb;
    QRadioButton* CounterUsb;
    QRadioButton* CounterPci;
    QRadioButton* CounterPCI1240;
    QRadioButton* CounterOrvane;
    QRadioButton* CounterGalil;
    QRadioButton* Laisei;
    QGroupBox* PitchGB;
    QLineEdit* XEdit;
    QLineEdit* YEdit;
    QLineEdit* ZEdit;
    QCheckBox* QLEnable1;
    QComboBox* QLCombo1;
    QCheckBox* QLEnable2;
    QComboBox* QLCombo2;
    QRadioButton* JoyNoneRb;
    QRadioButton* HIDRb;
    QRadioButton* JoyHarvickRb;
    QComboBox* JoyCombo;
    QRadioButton* PicoloRb;
    QRadioButton* SorvikImgCardRb;
    QLineEdit* RulerResolutionEdt;
    // "Joystick Sign": X, Y, Z ticked where the stick's deflection is negated ("JoyStickSignX".."Z");
    // a change of the card sets its defaults, so the stage follows the stick on every card.
    QGroupBox* JoystickSignGB;
    std::array<QCheckBox*, 3> JoystickSignCb{};
    QPushButton* SpeedButton1;
    QPushButton* Button1;

private:
    int MotionCardCode() const;
    void ShowCardJoystickSigns();
    // The ports of the devices this page sets, and the folder's serial pedal.
    std::vector<tavro::serial::PortUse> PortUses() const;
    // The joystick's port moved off a port another device uses, when one is free.
    void ProposeJoystickPort();
    // The counter choices a motion card allows, and the one it checks.
    void ApplyMotionRule(bool pitches, QRadioButton* checked, bool usb, bool pci, bool pci1240, bool orvane,
                         bool galil, bool laisei);
};

// "TAVRO Utility": chooses the page.
class TSeletcFm : public QWidget {
public:
    TSeletcFm(TManualFm* manual, TAutoFm* automatic, QWidget* parent = nullptr);
    void SpeedButton1Click();
    void Button1Click();

    QGroupBox* GroupBox1;
    QRadioButton* ManualRb;
    QRadioButton* AutoRb;
    QPushButton* SpeedButton1;
    QPushButton* Button1;
    QLabel* Image1;

private:
    TManualFm* manual_;
    TAutoFm* auto_;
};
