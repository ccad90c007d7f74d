#include "bandorrig.h"

#include <functional>

using namespace bandortest;

namespace {

// The intensity the board's outputs show: high nibble on Y's, low on X's (WR3 bits 8-11, inverted).
int OutputIntensity(const sim::MotionBoardRegisters& r) {
    const auto nibble = [&](int axis) { return (~r.axes[static_cast<std::size_t>(axis)].wr3 >> 8) & 0x0F; };
    return nibble(1) << 4 | nibble(0);
}

} // namespace

namespace {

// A move of the board's X and Y by these pulses, run to its end.
void MoveXY(std::int32_t x, std::int32_t y, const std::function<bool(std::function<bool()>)>& run) {
    ASSERT_EQ(OrvaneMotPtP(NUM, 3, 0, x, y, 0, 0), 0);
    ASSERT_TRUE(run([] {
        std::uint8_t busy = 0xFF;
        return OrvaneMotBusy(NUM, 15, &busy) == 0 && busy == 0;
    }));
}

} // namespace

TEST_F(BandorTest, ProfileDrawsThePathAboutTheCentreAndSurvivesARepaint) {
    OpenBoard();
    bandor::TForm6& page = *forms->Form6;
    const auto run = [this](std::function<bool()> done) { return Run(done); };
    page.Timer1Timer();
    MoveXY(10, -5, run);
    page.Timer1Timer();
    // Four pixels a pulse about (150, 150), Y up.
    EXPECT_EQ(page.PenPosition(), QPoint(190, 170));
    EXPECT_EQ(page.ScaleLabel->text(), "4 px per pulse");
    const QImage& surface = page.PaintBox1->Surface();
    EXPECT_EQ(surface.pixelColor(170, 160), QColor(Qt::black));
    EXPECT_EQ(surface.pixelColor(0, 0), QColor(Qt::white));
    page.show();
    const QImage shown = page.PaintBox1->grab().toImage();
    page.hide();
    page.show();
    page.PaintBox1->repaint();
    EXPECT_EQ(page.PaintBox1->grab().toImage(), shown);
    EXPECT_EQ(shown.pixelColor(170, 160), QColor(Qt::black));

    // Clear paints the box over and draws on in red from where the stage stood.
    page.Button1Click();
    EXPECT_EQ(surface.pixelColor(170, 160), QColor(Qt::white));
    MoveXY(10, 0, run);
    page.Timer1Timer();
    EXPECT_EQ(surface.pixelColor(210, 170), QColor(Qt::red));
}

// A real move, thousands of pulses: the path is drawn smaller, whole and within the box.
TEST_F(BandorTest, ProfileScalesToTheMove) {
    OpenBoard();
    bandor::TForm6& page = *forms->Form6;
    const auto run = [this](std::function<bool()> done) {
        return Run([&] {
            forms->Form6->Timer1Timer();
            return done();
        });
    };
    page.Timer1Timer();
    MoveXY(20000, 0, run);
    MoveXY(0, -12000, run);
    page.Timer1Timer();
    EXPECT_EQ(page.PulsesPerPixel(), 200); // 20000 pulses in 100 pixels, the first scale with room
    EXPECT_EQ(page.ScaleLabel->text(), "1 px per 200 pulses");
    EXPECT_EQ(page.PenPosition(), QPoint(250, 210));
    const QImage& surface = page.PaintBox1->Surface();
    for (const QPoint along :
         {QPoint(150, 150), QPoint(200, 150), QPoint(250, 150), QPoint(250, 180), QPoint(250, 210)})
        EXPECT_EQ(surface.pixelColor(along), QColor(Qt::black)) << along.x() << "," << along.y();
    EXPECT_EQ(surface.pixelColor(200, 200), QColor(Qt::white));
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
