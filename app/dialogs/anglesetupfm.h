#pragma once
// The angle choice: a new two-line crossing point drawn large with its four angles; a click inside
// one chooses the angle the crossing reports. The dialog works on the angle set, which draws into
// its two pictures (the hit map holds the four sectors in the colours 1 to 4).

#include "image.h"

#include <QDialog>
#include <functional>

class QPushButton;
class TGeometricSet;
class TImageView;

class TAngleSetupFm : public QDialog {
public:
    static constexpr int ImageWidth = 373;
    static constexpr int ImageHeight = 339;

    explicit TAngleSetupFm(QWidget* parent = nullptr);

    int ExecuteInLanguage(int language, TGeometricSet* set);
    // ExecuteInLanguage before showing.
    void Prepare(int language, TGeometricSet* set);

    TGeometricSet* AngleSet = nullptr;
    TImage GeoImg{ImageWidth, ImageHeight};
    TImage BackImg{ImageWidth, ImageHeight};
    TImageView* GeoView = nullptr;
    QPushButton* SpeedButton1 = nullptr;

    void ClearImages();
    void GeoImgMouseDown(int button, int x, int y);
};

using TAngleShow = std::function<void(TAngleSetupFm&, int language)>;

// After a crossing point at crossIndex of the part was built: a copy in the angle set, drawn with
// all four angles, is shown in the dialog; the chosen angle mode goes back to the part's crossing,
// which is recomputed and redrawn, and the copy leaves the angle set. False when the element is
// no crossing point.
bool RunAngleChoice(TGeometricSet& part, int crossIndex, TGeometricSet& angleSet, int language,
                    const TAngleShow& show = {});
