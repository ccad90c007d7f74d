// The whole program started on a machine configuration whose pedal port name names no port: it
// starts, says which name it could not use, and runs without the pedal.
#include "mainform.h"

#include "kdmessage.h"
#include "programentry.h"
#include "services.h"

#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include "startuptest.h"

#include <cstdlib>
#include <fstream>

namespace {

TEST(ProgramStart, APortNameThatNamesNoPortIsToldAndItsDeviceLeftOut) {
    QTemporaryDir dir;
    std::string savedHome;
    if (const char* home = std::getenv("TAVRO_HOME")) savedHome = home;
    ::setenv("TAVRO_HOME", dir.path().toUtf8().constData(), 1);
    const std::filesystem::path config = std::filesystem::path(dir.path().toStdString()) / "TAVROPAR.ini";
    {
        // The first start writes the simulated machine's configuration, with its pedal on COM2.
        TProgram first(10);
        ASSERT_TRUE(first.Start());
    }
    std::string text = ReadText(config);
    const std::size_t at = text.find("PedalPort=COM2\n");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 15, "PedalPort=COM99999999999\n");
    std::ofstream(config, std::ios::binary | std::ios::trunc) << text;

    tavro::MessageBoxRecorder boxes;
    {
        TProgram program(10);
        ASSERT_TRUE(program.Start());
        ASSERT_NE(MainForm, nullptr);
        EXPECT_TRUE(WaitFor([] { return MainForm->timerLive->isActive(); }));
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text,
                  MessageTable().Text(6200) + "\n\"COM99999999999\"\n" + MessageTable().Text(6201));
        EXPECT_EQ(MainForm->Devices.Pedal.Manager, nullptr);
        EXPECT_EQ(MainForm->Devices.Pedal.Foot, nullptr);
        EXPECT_FALSE(MainForm->Btn_RS232FootInput->isVisible());
    }
    ::setenv("TAVRO_HOME", savedHome.c_str(), 1);
}

} // namespace
