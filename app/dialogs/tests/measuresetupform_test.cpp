/*
 * Moves the controls of the measuring set-up form and checks what their handlers write into the
 * engine, the interaction and the cross hair, and what the labels show. The fixture's form shares
 * its four objects with the test, so a change on the form can be read directly from them. Some
 * tests go on to run a real measurement or open a second form to see its starting state.
 */
#include "measuresetupform.h"

#include "colourchoice.h"
#include "crossaxis.h"
#include "interactiontest.h"
#include "kdmessage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

class MeasureSetup : public interactiontest::Interaction {
protected:
    // The bar moved away and back, so its handler runs at the position.
    static void MoveTo(QSlider* bar, int position) {
        // A slider signals only when its value changes. For position 1 on a bar that starts at 1,
        // the detour goes to the maximum and back; the handler runs there too, but the last call
        // is the one for the wanted position.
        bar->setValue(position == bar->minimum() ? bar->maximum() : bar->minimum());
        bar->setValue(position);
    }

    TCrossAxis cross;
    TMeasureSetupForm form{ui.Measure, ui, cross, calibration};
};

TEST_F(MeasureSetup, MillimetreSettingsBecomePixelsOfTheCalibration) {
    struct Case {
        double s;
        double tolerance, area, tolerance50;
    };
    // s x s of 0.16 mm2 is no pixel area the engine takes.
    const Case cases[] = {{0.0, 5.0, 30.0, 5.0}, {0.005, 0.2, 0.4, 10.0}, {0.4, 0.0025, 30.0, 0.125}};
    // Position 1 stands for 0.001 mm and 1E-5 mm2. At 0.005 mm per pixel that is 0.001 / 0.005 =
    // 0.2 pixels and 0.00001 / 0.000025 = 0.4 square pixels, and position 50 gives 10 pixels.
    // Without a calibration (0.0) the tolerance is 5 at both positions and the area 30.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        interactiontest::SetLinearCalibration(calibration, c.s, 320, 240);
        EXPECT_NEAR(form.PixelSize(), c.s, 1e-12);
        MoveTo(form.tbNoiseFilter, 1);
        EXPECT_NEAR(ui.Measure.FitTolerance, c.tolerance, 1e-12 * c.tolerance);
        EXPECT_EQ(form.ShapeEdit->text(), "0.001");
        MoveTo(form.tbNoiseFilter, 50);
        EXPECT_NEAR(ui.Measure.FitTolerance, c.tolerance50, 1e-12 * c.tolerance50);
        MoveTo(form.tbMeasureOfArea, 1);
        EXPECT_FLOAT_EQ(ui.Measure.MinBlobArea, static_cast<float>(c.area));
        EXPECT_EQ(form.AreaEdit->text(), "1E-5");
    }
    // The area shown is the position times 1E-5, so 10 reads 0.0001 and 10000 reads 0.1.
    MoveTo(form.tbMeasureOfArea, 10);
    EXPECT_EQ(form.AreaEdit->text(), "0.0001");
    MoveTo(form.tbMeasureOfArea, 10000);
    EXPECT_EQ(form.AreaEdit->text(), "0.1");
}

TEST_F(MeasureSetup, GreyPositionsGiveTheThresholdsOfTheOriginalProduct) {
    const std::pair<int, int> table[] = {{1, 2},    {7, 17},   {20, 50},  {40, 101}, {50, 127},
                                         {60, 152}, {80, 203}, {91, 232}, {100, 255}};
    // Manual mode has to be on first, because in automatic mode the interaction's own threshold
    // stays at -1 however the bar moves.
    form.RadioButton5->setChecked(true);
    for (const auto& [position, threshold] : table) {
        SCOPED_TRACE(position);
        MoveTo(form.tbGrayScale, position);
        EXPECT_EQ(form.Illuminate->text(), QString::number(position));
        EXPECT_EQ(ui.Measure.ThresholdMode, threshold);
        EXPECT_EQ(ui.Measure.FixedThreshold, threshold);
        EXPECT_EQ(ui.ThresholdMode, threshold);
    }
    // Below 100 the product falls just short of p x 2.55, so a whole value loses one.
    for (int p = 1; p < 100; ++p) {
        // For 7 the product is 17.85 and the threshold 17; for 20 it is 51 and the threshold 50.
        // Both lie below the product by no more than one.
        const double exact = p * 2.55;
        const int t = TMeasureSetupForm::ThresholdOf(p);
        EXPECT_TRUE(t < exact && t >= exact - 1) << p;
    }
}

TEST_F(MeasureSetup, ManualAndAutoChooseTheInteractionsThreshold) {
    EXPECT_FALSE(form.tbGrayScale->isEnabled());
    MoveTo(form.tbGrayScale, 60); // while automatic the interaction keeps -1
    EXPECT_EQ(ui.ThresholdMode, -1);
    form.RadioButton5->setChecked(true);
    EXPECT_TRUE(form.tbGrayScale->isEnabled());
    EXPECT_TRUE(form.Label16->isEnabled());
    // The bar was not moved again: choosing manual takes over position 60, where 153 falls just
    // short and gives 152.
    EXPECT_EQ(ui.ThresholdMode, 152);
    form.RadioButton7->setChecked(true);
    EXPECT_EQ(ui.ThresholdMode, -1);
    EXPECT_FALSE(form.Label16->isEnabled());
}

TEST_F(MeasureSetup, ARectangleToolBinarisesAtTheManualThreshold) {
    Render(DiscAt(320, 240, 60));
    form.RadioButton5->setChecked(true);
    MoveTo(form.tbGrayScale, 60);
    ui.SelectCircleInRectangle();
    // The rectangle is centred on the disc at 320, 240. The same tool stays selected for the
    // second drag, so only the threshold mode differs between the two.
    Drag(200, 120, 440, 360);
    EXPECT_EQ(ui.Measure.Threshold, 152);

    form.RadioButton7->setChecked(true);
    Drag(200, 120, 440, 360);
    // The iterative mean of a dark disc on a bright table lies between the two.
    EXPECT_NEAR(ui.Measure.Threshold, (interactiontest::kBright + interactiontest::kDark) / 2, 15);
}

TEST_F(MeasureSetup, ChoicesWriteTheEngineAndTheCrossHair) {
    form.RadioButton4->setChecked(true);
    EXPECT_EQ(ui.Measure.NoiseFilterMode, 3);
    EXPECT_FALSE(form.tbNoiseFilter->isEnabled());
    form.RadioButton3->setChecked(true);
    EXPECT_EQ(ui.Measure.NoiseFilterMode, 1);
    EXPECT_TRUE(form.Label19->isEnabled());

    const std::pair<QRadioButton*, TColor> colours[] = {
        {form.RadioButton8, 65535}, {form.RadioButton9, 32768}, {form.RadioButton6, 255}};
    for (const auto& [radio, colour] : colours) {
        radio->setChecked(true);
        EXPECT_EQ(cross.BaseColour, colour);
    }
    form.RadioButton2->setChecked(true);
    EXPECT_TRUE(cross.bVirtual);
    form.RadioButton1->setChecked(true);
    EXPECT_FALSE(cross.bVirtual);
    // Both flags start cleared, so each box can be seen to change its own flag and leave the other
    // alone.
    cross.bScaleShow = cross.bAutoDetective = false;
    form.CheckBox1->setChecked(true);
    EXPECT_TRUE(cross.bScaleShow);
    EXPECT_FALSE(cross.bAutoDetective);
    form.CheckBox2->setChecked(true);
    form.CheckBox1->setChecked(false);
    EXPECT_FALSE(cross.bScaleShow);
    EXPECT_TRUE(cross.bAutoDetective);

    MoveTo(form.DetectPixel, 12);
    EXPECT_EQ(ui.Measure.DetectPixel, 12);
    EXPECT_EQ(form.DetectPixelLabel->text(), "12");
    MoveTo(form.PlotPixelsBar, 20);
    EXPECT_EQ(form.PlotPixel->text(), "20Pixels");
    MoveTo(form.PlotPixelsBar, 35);
    EXPECT_DOUBLE_EQ(ui.VsDist, 35.0);
    EXPECT_EQ(form.PlotPixel->text(), "35Pixels");
}

TEST_F(MeasureSetup, TheColourDialogSetsTheColourOnlyWhenConfirmed) {
    tavro::ColourChoiceRecorder colours;
    cross.BaseColour = 0x123456;
    colours.Cancel();
    form.Btn_CrossLineColorClick();
    EXPECT_EQ(cross.BaseColour, 0x123456u);
    colours.Answer(0xFF00FF);
    form.Btn_CrossLineColorClick();
    EXPECT_EQ(cross.BaseColour, 0xFF00FFu);
    // The dialog was opened both times with 0x123456, so the cancelled call had not altered the
    // colour that the second one started from.
    EXPECT_EQ(colours.Calls(), (std::vector<std::uint32_t>{0x123456, 0x123456}));
}

TEST_F(MeasureSetup, DelayTextsCoverEveryPosition) {
    // The texts come from the shared message table, so the language is fixed before they are
    // compared.
    MessageTable().SetLanguage(0);
    // The pairs 18 and 19, and 34 and 35, sit on either side of the two limits between the speeds.
    const std::pair<int, const char*> table[] = {{2, "High"},    {17, "High"}, {18, "High"}, {19, "Medium"},
                                                 {34, "Medium"}, {35, "Low"},  {50, "Low"}};
    for (const auto& [position, text] : table) {
        MoveTo(form.DelayBar, position);
        EXPECT_EQ(form.DelayLabel->text(), text) << position;
    }
}

TEST_F(MeasureSetup, TheFirstOpeningShowsTheDesignPositionsWhateverTheObjectsHold) {
    // These values differ from the form's design positions and are set before it is built, so a
    // form that read them on opening would show them.
    ui.VsDist = 50;
    cross.bScaleShow = cross.bAutoDetective = cross.bVirtual = true;
    TMeasureSetupForm fresh(ui.Measure, ui, cross, calibration);
    fresh.show();
    EXPECT_EQ(fresh.size(), QSize(500, 530));
    EXPECT_EQ(fresh.PlotPixelsBar->value(), 20);
    EXPECT_EQ(fresh.PlotPixel->text(), "20Pixels");
    EXPECT_FALSE(fresh.CheckBox1->isChecked());
    EXPECT_FALSE(fresh.CheckBox2->isChecked());
    EXPECT_TRUE(fresh.RadioButton1->isChecked());
    EXPECT_TRUE(fresh.RadioButton6->isChecked());
    EXPECT_TRUE(fresh.RadioButton3->isChecked());
    EXPECT_TRUE(fresh.RadioButton7->isChecked());
    EXPECT_EQ(fresh.tbNoiseFilter->value(), 1);
    EXPECT_EQ(fresh.tbGrayScale->value(), 50);
    EXPECT_EQ(fresh.tbMeasureOfArea->value(), 1);
    EXPECT_EQ(fresh.tbSamplingRate->value(), 50);
    EXPECT_EQ(fresh.DetectPixel->value(), 8);
    EXPECT_EQ(fresh.DelayBar->value(), 20);
    EXPECT_EQ(fresh.DelayLabel->text(), "Medium");
    EXPECT_EQ(fresh.ShapeEdit->text(), "0.001");
    EXPECT_EQ(fresh.Illuminate->text(), "50");
    EXPECT_EQ(ui.VsDist, 50); // opening writes nothing
    EXPECT_TRUE(cross.bVirtual);
    EXPECT_TRUE(fresh.windowFlags() & Qt::WindowStaysOnTopHint);
}

} // namespace
