#pragma once
// The reference-frame definition dialog: the operator chooses how the workpiece's reference
// frame is to be defined at the head of the measurement program. OK appends the definition step,
// arms the document for the clicks on the live image and empties the picked edge points.

#include "imagerecords.h"

#include <QDialog>
#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QToolButton;
class TAutoInspection;

class TFundamentalFm : public QDialog {
public:
    // The document, the engine's picked edge points, and what enables the main window's ToolBar2
    // and Btn_InputCoordinates; any may be null.
    TFundamentalFm(TAutoInspection* document, std::vector<TImgPoint>* pickedPoints,
                   std::function<void()> enableToolBar2, std::function<void()> enableInputCoordinates,
                   QWidget* parent = nullptr);

    // True after OK, false after Cancel.
    bool Confirmed = false;
    // The method number of the last confirmation (1000 none, else the step kind appended).
    int Method = 0;

    QWidget* Panel3 = nullptr;
    QGroupBox* gbMethod = nullptr;
    QToolButton* NoneSbt = nullptr;
    QToolButton* CrossLineSbt = nullptr;
    QToolButton* ObjctCircleSbt = nullptr;
    QToolButton* PointCircleSbt = nullptr;
    QToolButton* PointCirclePointLineSbt = nullptr;
    QToolButton* PointLineSbt = nullptr;
    QToolButton* PointCircleManualLineSbt = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QCheckBox* ObjectFundamentalCbx = nullptr;
    QToolButton* Btn_OK = nullptr;
    QToolButton* Btn_Cancel = nullptr;

    // Every showing starts with no reference frame chosen and the box clear.
    void FormShow();
    void Btn_OKClick();
    void Btn_CancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* MethodButton(int x, int y, int width, int height, const QPixmap& picture);
    QLabel* MethodLabel(int x, int y, int width, int height, const char* text);

    TAutoInspection* document_;
    std::vector<TImgPoint>* pickedPoints_;
    std::function<void()> enableToolBar2_;
    std::function<void()> enableInputCoordinates_;
    QButtonGroup* methods_ = nullptr;
};
