#pragma once
// Falbrin, the joystick test and calibration tool: opens the joystick box, records each axis's
// limits while the stick is moved, takes the rest position as the centre, shows the normalised
// deflections and writes "JoyStick.sys" for the main program. Calibration and Test run as loops
// inside their click handlers; each turn lets the window run first.

#include "image.h"
#include "joystick.h"

#include <QWidget>

#include <filesystem>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

class TForm1 : public QWidget {
public:
    // folder: where "JoyStick.sys" is written (the machine folder).
    explicit TForm1(std::filesystem::path folder, QWidget* parent = nullptr);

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
    QRadioButton* COM1Rb;
    QRadioButton* COM2Rb;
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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowRaw();
    void ShowPicture();
    std::filesystem::path folder_;
    int imageWidth_ = 250, imageHeight_ = 215;
};
