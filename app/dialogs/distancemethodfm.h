#pragma once
// The distance solution choice: a sketch of two circles, or a circle and a line, with the three
// candidate distances (through the centres, across the far sides, across the near sides); a click
// on one chooses it. It lives for the whole run and is what the distance tools ask.

#include "distancemethod.h"
#include "image.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class TImageView;

class TDistanceMethodFm : public QDialog, public TDistanceMethodSeam {
public:
    static constexpr int ImageWidth = 372;
    static constexpr int ImageHeight = 332;
    static constexpr TColor HighlightColor = 0xFF00FF;

    explicit TDistanceMethodFm(QWidget* parent = nullptr);

    TImage GeoImg{ImageWidth, ImageHeight};
    TImage BackImg{ImageWidth, ImageHeight};
    TImageView* GeoView = nullptr;
    QCheckBox* TwoCircleCb = nullptr;
    QCheckBox* CircleLineCb = nullptr;
    QPushButton* Btn_OK = nullptr;

    QLabel* Explanation = nullptr;
    bool TwoCircleCbTicked() const override;
    bool CircleLineCbTicked() const override;
    // The tools' showing and the Geometric menu's: the last choice highlighted and kept, so
    // closing at once takes the distance taken last.
    int ShowModal() override;
    int ShowFromMenu() { return ShowModal(); }
    // Shows the prepared dialog; modal when empty (tests drive it).
    std::function<void(TDistanceMethodFm&)> Show;

    // Caption, what the click chooses and box of the kind, the figure, and the last choice
    // highlighted.
    void FormShow();
    void ClearImages();
    void DrawFigure();
    void Highlight(int candidate);
    void GeoImgMouseDown(int button, int x, int y);

private:
    // Wide enough for its title in the title bar (the platform adds the program's name).
    void FitTitle();
};
