#pragma once
// The B-spline smoothing dialog: the smooth degree (0 to 100 %) of the B-splines measured next.

#include "confirmdialog.h"

#include <functional>

class QLabel;
class QPushButton;
class QSlider;

class TBSSmoothFm : public TConfirmDialog {
public:
    explicit TBSSmoothFm(QWidget* parent = nullptr);

    // Sets the captions and the bar to degree, then shows the dialog modally.
    int ExecuteInLanguage(int language, int degree);
    void Prepare(int language, int degree);

    QSlider* tbSmooth = nullptr;
    QLabel* lblDegree = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;

    void tbSmoothChange();
};

using TSmoothShow = std::function<void(TBSSmoothFm&, int language)>;

// The B-spline tool's flow: OK stores the bar's position in degree.
bool RunSmoothDialog(int& degree, int language, const TSmoothShow& show = {});
