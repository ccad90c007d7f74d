#include "bandorrig.h"

using namespace bandortest;

namespace {

// The intensity the board's outputs show: high nibble on Y's, low on X's (WR3 bits 8-11, inverted).
int OutputIntensity(const sim::MotionBoardRegisters& r) {
    const auto nibble = [&](int axis) { return (~r.axes[static_cast<std::size_t>(axis)].wr3 >> 8) & 0x0F; };
    return nibble(1) << 4 | nibble(0);
}

} // namespace

TEST_F(BandorTest, ProfileDrawsFromTheCornerToThePositionAndSurvivesARepaint) {
    OpenBoard();
    bandor::TForm6& page = *forms->Form6;
    ASSERT_EQ(OrvaneMotPtP(NUM, 3, 0, 10, -5, 0, 0), 0);
    ASSERT_TRUE(Run([] {
        std::uint8_t busy = 0xFF;
        return OrvaneMotBusy(NUM, 15, &busy) == 0 && busy == 0;
    }));
    page.Timer1Timer();
    EXPECT_EQ(page.PenPosition(), QPoint(190, 170));
    const QImage& surface = page.PaintBox1->Surface();
    // The first line starts at the corner, the pen's starting place.
    EXPECT_EQ(surface.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(surface.pixelColor(95, 85), QColor(Qt::black));
    EXPECT_EQ(surface.pixelColor(190, 0), QColor(Qt::white));
    page.show();
    const QImage shown = page.PaintBox1->grab().toImage();
    page.hide();
    page.show();
    page.PaintBox1->repaint();
    EXPECT_EQ(page.PaintBox1->grab().toImage(), shown);
    EXPECT_EQ(shown.pixelColor(95, 85), QColor(Qt::black));

    // Clear paints the box over and draws on in red from where the pen stood.
    page.Button1Click();
    page.Timer1Timer();
    EXPECT_EQ(surface.pixelColor(95, 85), QColor(Qt::white));
    EXPECT_EQ(surface.pixelColor(190, 170), QColor(Qt::red));
}

TEST_F(BandorTest, LaserRampSendsTheValueItShowsUpTo255) {
    OpenBoard();
    bandor::TForm10& page = *forms->Form10;
    for (int tick = 1; tick <= 260; ++tick) {
        page.Timer1Timer();
        const int shown = page.Label3->text().toInt();
        ASSERT_EQ(shown, std::min(tick, 255)) << tick;
        ASSERT_EQ(OutputIntensity(boards[0]->Registers()), shown) << tick;
    }
    page.Button5Click();
    EXPECT_EQ((~boards[0]->Registers().axes[2].wr3 >> 8) & 3, 0); // Z's enable outputs off
}

TEST_F(BandorTest, LaserSetMovesXBackAndForthByTwoPulses) {
    OpenBoard();
    bandor::TForm10& page = *forms->Form10;
    page.TrackBar1->setValue(0xA5);
    page.CheckBox1->setChecked(true);
    page.CheckBox2->setChecked(true);
    boards[0]->ClearCommands();
    page.Button4Click();
    EXPECT_EQ(OutputIntensity(boards[0]->Registers()), 0xA5);
    EXPECT_EQ(page.Label3->text(), "165");
    std::vector<int> drives;
    for (const sim::MotionCommand& c : boards[0]->Commands())
        if ((c.word & 0xFF) == 0x20 || (c.word & 0xFF) == 0x21) drives.push_back(c.word & 0xFF);
    EXPECT_EQ(drives, (std::vector<int>{0x21, 0x20}));
}
