#pragma once
// Falbrin, the joystick test and calibration tool: opens the joystick box on any port the machine
// offers, records each axis's limits while the stick is moved, takes the rest position as the
// centre, shows the normalised deflections and writes "JoyStick.sys" for the main program.
// Calibration and Test run as loops inside their click handlers; each turn lets the window run
// first. A reading that gets nothing from the box ends the step with a message (a silent box is
// given up within one joystick timer period, so the window keeps answering), and OK writes only a
// calibration that was read from the box and fits its readings.

#include "image.h"
#include "joystick.h"

#include <QWidget>

#include <filesystem>

#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

class TForm1 : public QWidget {
public:
    // folder: where "JoyStick.sys" is written and "TAVROPAR.ini" names the joystick's port (the
    // machine folder). defaultPort: the port chosen when the configuration names none the machine
    // offers.
    explicit TForm1(std::filesystem::path folder, const std::string& defaultPort = "COM2",
                    QWidget* parent = nullptr);

    void SpeedButton5Click(); // Open Device
    void SpeedButton2Click(); // Calibration
    void SpeedButton4Click(); // Center
    void SpeedButton3Click(); // Test
    void SpeedButton1Click(); // OK
    void FormClose();
    void ShowReadings();
    void DrawCross();

    TImage Picture{250, 215}; // Image1's picture
    QLabel* Image1;
    QSlider* TrackBar1;
    QLabel* Image2;
    QLabel* XLab;
    QLabel* YLab;
    QLabel* ZLab;
    QLabel* JXLab;
    QLabel* JYLab;
    QLabel* JZLab;
    QComboBox* SelectDevice;
    QComboBox* PortCombo; // the serial ports the machine offers
    QPushButton* SpeedButton5;
    QPushButton* SpeedButton2;
    QPushButton* SpeedButton4;
    QPushButton* SpeedButton3;
    QPushButton* SpeedButton1;

    TSorvikJoyStick Joystick;
    bool Calibrating = false; // the calibration loop runs
    bool Testing = false;     // the test loop runs
    int CrossX = 10, CrossY = 10;
    int ZPosition = 10;
    // Since the last Open Device: the limits were widened by a reading, the centre was read.
    bool LimitsRead = false;
    bool CentreRead = false;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // "No reading from the joystick box ...": the step that read nothing stops there.
    void ShowNoReading();
    void ShowRaw();
    void ShowPicture();
    std::filesystem::path folder_;
    int imageWidth_ = 250, imageHeight_ = 215;
};
