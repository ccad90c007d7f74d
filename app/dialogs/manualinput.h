#pragma once
// Manual coordinate input: a point, a line or a circle from typed part coordinates in the display
// unit. Each Input press adds one element to the set at once; the window stays open until Close.

#include <QDialog>
#include <array>

class QGroupBox;
class QLineEdit;
class QPushButton;
class TGeometricSet;

class TManualInput : public QDialog {
public:
    explicit TManualInput(QWidget* parent = nullptr);

    // Sets the captions (0 to 2; other values keep the layout's), keeps the set and shows the
    // window modally.
    int ExecuteInLanguage(int language, TGeometricSet* set);
    void Prepare(int language, TGeometricSet* set);

    TGeometricSet* MeasuringSet = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    // Edit1 to Edit13 at [1] to [13]; the Z boxes (3, 6, 9, 12) only show 0.0.
    std::array<QLineEdit*, 14> Edit{};
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;

    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    // The numbers of the boxes, or false after one message naming the first invalid text.
    template <std::size_t N> bool ReadBoxes(const std::array<int, N>& boxes, std::array<double, N>& values) const;
    // A value the set refused (not finite, negative radius) is told with text 3.
    void Added(bool added) const;
};
