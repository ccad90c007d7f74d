#pragma once
// The small windows of the calibration menu: the radii of the zoom-ratio circles, the diameter of
// the ratio circle, and the plane calibration's tool window.

#include <QDialog>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class TCalibrate;
class TCalibrationCommands;

// A positive finite number in the classic locale, or false.
bool ReadPositiveNumber(const QString& text, double& value);

// "校正圓輸入": the radii of the two zoom-ratio circles.
class TCalibrateCircleForm : public QDialog {
public:
    explicit TCalibrateCircleForm(TCalibrate& calibrate, QWidget* parent = nullptr);
    // Both radii are stored and the window closes only when both are positive numbers.
    void BitBtn1Click();

    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* BitBtn1;

private:
    TCalibrate& calibrate_;
};

// "比例校正": the diameter of the ratio circle.
class TRatioForm : public QDialog {
public:
    explicit TRatioForm(TCalibrate& calibrate, QWidget* parent = nullptr);
    void BitBtn1Click();

    QLineEdit* Edit1;
    QPushButton* BitBtn1;

private:
    TCalibrate& calibrate_;
};

// The plane calibration's tool window: "Input" takes a point, "Ok" fits the plane.
class TPlaneCabForm : public QWidget {
public:
    explicit TPlaneCabForm(TCalibrationCommands& commands, QWidget* parent = nullptr);
    void Relabel(int language);
    void SpeedButton1Click();
    void SpeedButton2Click();
    // Shows the commands' picked-point count.
    void ShowCount();

    QLabel* Label1;
    QLabel* Label2;
    QPushButton* SpeedButton1;
    QPushButton* SpeedButton2;

private:
    TCalibrationCommands& commands_;
};
