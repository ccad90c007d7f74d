#pragma once
// The camera settings window: per camera whether it is used, its video standard and image type,
// and the gain, offset and hue bars. OK (btnClose) and Reset (btnDefault) build a new frame
// grabber of the kind the machine configuration names, hand it to the main window, size the live
// images for the video standard and push the picture settings into the grabber. The window owns
// the grabber; the main window's pointer is cleared before a grabber is destroyed and set only to
// a working one, so a live tick during a rebuild's message box finds no grabber or a working one.

#include "cameracontext.h"
#include "tavroframegrabber.h"

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QStatusBar;
class QWidget;

// A titled group of radio items, one of them chosen.
class TRadioGroup : public QWidget {
public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent);
    int ItemIndex() const;
    // -1 (or any index that names no item) leaves no item chosen; it runs no OnClick.
    void SetItemIndex(int index);
    // Runs when the operator chooses an item.
    std::function<void()> OnClick;
    void SetCaption(const QString& caption);
    void SetItems(const QStringList& items);

private:
    QGroupBox* box_;
    QButtonGroup* buttons_;
};

class TAcquisitionDeviceForm : public QDialog {
public:
    explicit TAcquisitionDeviceForm(TCameraWindowHost& host, QWidget* parent = nullptr);
    // Clears the main window's pointer, then destroys the grabber.
    ~TAcquisitionDeviceForm() override;

    // What the about box does at start-up: lays the window out for the card type (one camera
    // row), then creates the first grabber through btnDefaultClick.
    void PrepareForCardType();
    // Captions of the language (0 to 2) from the caption rows.
    void Relabel(int language);

    void FormCreate() {}
    void cbEnableCamera1Click() { EnableCameraClick(0); }
    void cbEnableCamera2Click() { EnableCameraClick(1); }
    void cbEnableCamera3Click() { EnableCameraClick(2); }
    void tbGainChange() { GainChange(tbGain); }
    void tbGain2Change() { GainChange(tbGain2); }
    void tbGain3Change() { GainChange(tbGain3); }
    void tbOffsetChange() { OffsetChange(tbOffset); }
    void tbOffset2Change() { OffsetChange(tbOffset2); }
    void tbOffset3Change() { OffsetChange(tbOffset3); }
    void tbHueChange() { HueChange(tbHue); }
    void tbHue2Change() { HueChange(tbHue2); }
    void tbHue3Change() { HueChange(tbHue3); }
    void btnCloseClick();
    void btnDefaultClick();

    QWidget* Panel1;
    QGroupBox* gbAcqDeviceSetting;
    QGroupBox* gbCamera1;
    QGroupBox* gbCamera2;
    QGroupBox* gbCamera3;
    QCheckBox* cbEnableCamera1;
    QCheckBox* cbEnableCamera2;
    QCheckBox* cbEnableCamera3;
    TRadioGroup* rgSyncTypeCamera1;
    TRadioGroup* rgSyncTypeCamera2;
    TRadioGroup* rgSyncTypeCamera3;
    TRadioGroup* rgCamera1ImageType;
    TRadioGroup* rgCamera2ImageType;
    TRadioGroup* rgCamera3ImageType;
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox3;
    QSlider* tbGain;
    QSlider* tbOffset;
    QSlider* tbHue;
    QSlider* tbGain2;
    QSlider* tbOffset2;
    QSlider* tbHue2;
    QSlider* tbGain3;
    QSlider* tbOffset3;
    QSlider* tbHue3;
    QStatusBar* sbStatus;
    QLabel* sbGainValue;
    QLabel* sbOffsetValue;
    QLabel* sbHueValue;
    QLineEdit* editFGIndex;
    QLineEdit* edit2DCameraIndex;
    QLineEdit* edit3DCameraIndex;
    QPushButton* btnDefault;
    QPushButton* btnClose;

private:
    void NameControls();
    struct CameraRow {
        QGroupBox* group;
        QCheckBox* enable;
        TRadioGroup* sync;
        TRadioGroup* imageType;
        QGroupBox* bars;
        QSlider* gain;
        QSlider* offset;
        QSlider* hue;
    };

    void BuildControls();
    CameraRow BuildCameraRow(int camera);
    void EnableCameraClick(int camera);
    using Setter = void (TTAVROFrameGrabber::*)(int);
    // A bar's position to the grabber through one or both setters, and into its status panel.
    void SendBar(QSlider* bar, Setter first, Setter second, QLabel* panel);
    void GainChange(QSlider* bar);
    void OffsetChange(QSlider* bar);
    void HueChange(QSlider* bar);
    // Steps common to OK and Reset: the old grabber goes, a new one is built from the controls;
    // false (the handler ends there) when it could not be initialised.
    bool RebuildGrabber();
    void SetEngineLensCentre();
    void Save();

    TCameraWindowHost& host_;
    std::array<CameraRow, 3> rows_{};
    std::unique_ptr<TTAVROFrameGrabber> grabber_;
};
