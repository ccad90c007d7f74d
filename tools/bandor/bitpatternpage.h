#pragma once
// The bit interpolation page: two or three axes, a drive speed and six lists of 16-bit pulse
// patterns (plus and minus words per axis) handed to the library's pattern buffer and run.

#include "controls.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bandor {

class TForm3;

class TForm8 : public QWidget {
public:
    explicit TForm8(TForm3* parameters);

    static constexpr int kMaxRows = 50;
    // Pulses per second: not below the start speed nor above the maximum speed of the library's
    // parameter file (1000, 4000) or of the parameter page's defaults (3000, 8000).
    static constexpr int kDefaultDriveSpeed = 4000;
    RadioGroup *Axes = nullptr, *Master = nullptr, *Second = nullptr, *Third = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr;
    std::array<QListWidget*, 6> ListBoxes{}; // ListBox1 .. ListBox6: 1P, 1M, 2P, 2M, 3P, 3M
    std::array<QPushButton*, 6> AddButtons{}, DeleteButtons{};
    QPushButton *Button17 = nullptr, *Button18 = nullptr, *Button14 = nullptr, *Button13 = nullptr,
                *Button15 = nullptr;
    QLabel* Panel1 = nullptr;
    QTimer* Timer1 = nullptr;

    void Button17Click(); // Set
    void Button18Click(); // Reset
    void Button14Click(); // Save
    void Button13Click(); // Start
    void Button15Click(); // Exit
    void Timer1Timer();

    // The three pattern arrays (master, second, third) and the word count Save hands on, or the
    // message that refuses them.
    struct Patterns {
        std::array<std::array<std::int32_t, 2 * kMaxRows>, 3> arrays{};
        std::uint16_t count = 0;
    };
    struct Composed {
        std::optional<Patterns> patterns;
        std::string error;
    };
    Composed ComposePatterns() const;
    // The master, second and third axis codes "Set" hands on (0 for none).
    std::array<std::uint8_t, 3> SettingAxes() const;

private:
    void ShowSpeedBelowStart(std::uint8_t master, std::int32_t speed);
    TForm3* parameters_;
};

} // namespace bandor
