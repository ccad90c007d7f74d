#pragma once
// The image-processing settings: noise filter, binarisation threshold, smallest object area,
// edge-pick range, curve plot step and the cross hair's look. Every control writes its value into
// the object that uses it the moment it changes; there is no cancel. The window keeps its control
// states between showings and never reads the objects back, so the first showing has the design
// positions whatever the objects hold.

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QToolButton;
class TCalibrate;
class TCrossAxis;
class TMeasure;
class TMeasureUI;

class TMeasureSetupForm : public QDialog {
public:
    TMeasureSetupForm(TMeasure& engine, TMeasureUI& interaction, TCrossAxis& crossAxis,
                      const TCalibrate& calibrate, QWidget* parent = nullptr);

    // The threshold of a grey-scale position (1 to 100): the integer part of position x 2.55 as
    // exact decimals give it, one below the exact value where that is a whole number short of 255.
    static std::int32_t ThresholdOf(int position);
    // Millimetres of one image pixel with the current calibration.
    double PixelSize() const;
    // The texts of the caption rows in the language (0 to 2); the language switch writes the same
    // rows. The window is first labelled in English; values, units and the delay read-out are its own.
    void Relabel(int language);

    void Button1Click();
    void RadioButton3Click();
    void RadioButton4Click();
    void tbNoiseFilterChange();
    void RadioButton7Click();
    void RadioButton5Click();
    void tbGrayScaleChange();
    void tbMeasureOfAreaChange();
    void tbSamplingRateChange();
    void DetectPixelChange();
    void DelayBarChange();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton6Click();
    void RadioButton8Click();
    void RadioButton9Click();
    void Btn_CrossLineColorClick();
    void CheckBox1Click();
    void CheckBox2Click();
    void PlotPixelsBarChange();

    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    QLabel* Label19;
    QSlider* tbNoiseFilter;
    QLineEdit* ShapeEdit;
    QGroupBox* GroupBox3;
    QGroupBox* GroupBox5;
    QRadioButton* RadioButton7;
    QRadioButton* RadioButton5;
    QLabel* Label16;
    QSlider* tbGrayScale;
    QLineEdit* Illuminate;
    QGroupBox* GroupBox6;
    QLabel* Label15;
    QSlider* tbMeasureOfArea;
    QLineEdit* AreaEdit;
    QGroupBox* GroupBox7;
    QLabel* Label18;
    QSlider* tbSamplingRate;
    QLineEdit* SamplingEdit;
    QGroupBox* GroupBox4;
    QSlider* DetectPixel;
    QLabel* DetectPixelLabel;
    QCheckBox* DetectSectionShow;
    QGroupBox* GroupBox8;
    QSlider* DelayBar;
    QLabel* DelayLabel;
    QGroupBox* GroupBox9;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QGroupBox* GroupBox10;
    QRadioButton* RadioButton6;
    QRadioButton* RadioButton8;
    QRadioButton* RadioButton9;
    QToolButton* Btn_CrossLineColor;
    QGroupBox* GroupBox11;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    // The limit angle of this group is not read by anything; the group keeps its caption only.
    QGroupBox* GroupBox12;
    QLabel* Label1;
    QGroupBox* GroupBox13;
    QSlider* PlotPixelsBar;
    QLabel* PlotPixel;
    QPushButton* Button1;

private:
    void BuildControls();
    void Connect();
    void SetCrossColour(std::uint32_t colour);

    TMeasure& engine_;
    TMeasureUI& interaction_;
    TCrossAxis& crossAxis_;
    const TCalibrate& calibrate_;
};
