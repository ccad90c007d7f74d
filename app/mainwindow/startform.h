#pragma once
// The splash window: a borderless picture with the version, centred, closing itself after one
// interval of its timer.

#include <QDialog>
#include <QTimer>

class QLabel;

class TStartForm : public QDialog {
public:
    static constexpr int DefaultIntervalMs = 3000;

    explicit TStartForm(int intervalMs = DefaultIntervalMs, QWidget* parent = nullptr);

    QLabel* StartFormImage;
    QLabel* VersionLabel;
    QTimer StartFormTimer;

    void StartFormTimerTimer() { close(); }
};

// The splash picture, 577 x 385.
QImage SplashPicture();
