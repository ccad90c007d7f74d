/*
 * Shows an enlarged copy of a two-line crossing point and carries the angle picked on it back to
 * the part. RunAngleChoice places the copy in the angle set, points that set at the dialog's two
 * pictures and lets the dialog run. A click travels from the view through GeoImgMouseDown to the
 * set's ChooseCrossAngle, which works on the copy. Afterwards the mode is written to the original
 * and the set is detached again.
 */
#include "anglesetupfm.h"

#include "captionapply.h"
#include "captions.h"
#include "geometricset.h"
#include "imageview.h"
#include "twolinecrosspoint.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr TColor kCrossColor = 0x00FF00;
constexpr int kCrossWidth = 10;
} // namespace

TAngleSetupFm::TAngleSetupFm(QWidget* parent) : QDialog(parent) {
    setObjectName("TAngleSetupFm");
    auto* layout = new QVBoxLayout(this);
    SpeedButton1 = new QPushButton("OK", this);
    SpeedButton1->setObjectName("SpeedButton1");
    GeoView = new TImageView(&GeoImg, this);
    GeoView->setObjectName("GeoImg");
    GeoView->OnMouseDown = [this](int button, int x, int y) { GeoImgMouseDown(button, x, y); };
    layout->addWidget(SpeedButton1);
    layout->addWidget(GeoView);
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::accept);
    // Plain copying while the pictures are cleared; Prepare changes the mode for the drawing that
    // follows.
    GeoImg.Canvas()->Pen.Mode = pmCopy;
    ClearImages();
    ApplyCaptions(this, "TAngleSetupFm", DesignCaptions);
}

void TAngleSetupFm::ClearImages() {
    FillCanvasBox(&GeoImg, ImageWidth, ImageHeight, clBlack);
    FillCanvasBox(&BackImg, ImageWidth, ImageHeight, clWhite);
}

void TAngleSetupFm::Prepare(int language, TGeometricSet* set) {
    ApplyCaptions(this, "TAngleSetupFm", language);
    AngleSet = set;
    // In this mode drawing the same figure twice restores the picture beneath, so a highlight can
    // be removed by repeating it.
    GeoImg.Canvas()->Pen.Mode = pmNotXor;
    if (set && !set->Elements.empty() && set->Elements.front())
        set->Elements.front()->DrawColored(GeoImg.Canvas(), kCrossColor, kCrossWidth);
    GeoView->Refresh();
}

int TAngleSetupFm::ExecuteInLanguage(int language, TGeometricSet* set) {
    Prepare(language, set);
    return exec();
}

void TAngleSetupFm::GeoImgMouseDown(int button, int x, int y) {
    if (AngleSet) AngleSet->ChooseCrossAngle(button, x, y);
    GeoView->Refresh();
}

bool RunAngleChoice(TGeometricSet& part, int crossIndex, TGeometricSet& angleSet, int language,
                    const TAngleShow& show) {
    // Checked before the cast to an unsigned index, where -1 would become a huge number.
    if (crossIndex < 0 || crossIndex >= static_cast<int>(part.Elements.size())) return false;
    auto* crossing = dynamic_cast<TTwoLineCrossPoint*>(part.Elements[static_cast<std::size_t>(crossIndex)].get());
    if (!crossing) return false;

    auto copy = std::make_unique<TTwoLineCrossPoint>(*crossing);
    copy->ShowAllAngles = true;
    // Stays valid after the move below, since only ownership changes hands and the object keeps
    // its address.
    TTwoLineCrossPoint* shown = copy.get();
    // Placed first because Prepare highlights the front element.
    angleSet.Elements.insert(angleSet.Elements.begin(), std::move(copy));

    TAngleSetupFm dialog;
    angleSet.Init(nullptr, &dialog.GeoImg, &dialog.BackImg, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    angleSet.FitView();
    angleSet.RedrawAll();
    // Turned off after the full redraw, so the four angles are already in the pictures when
    // Prepare draws the crossing by itself.
    shown->ShowAllAngles = false;
    if (show) {
        dialog.Prepare(language, &angleSet);
        show(dialog, language);
    } else {
        dialog.ExecuteInLanguage(language, &angleSet);
    }

    // Taken over however the dialog was closed, and before the erase below destroys the copy.
    crossing->AngleMode = shown->AngleMode;
    crossing->ComputeAngle();
    part.RedrawAll();
    angleSet.Elements.erase(angleSet.Elements.begin());
    // The dialog and its pictures end with this function, so the set must not keep pointers to
    // them.
    angleSet.Init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return true;
}
