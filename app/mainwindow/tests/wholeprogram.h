#pragma once
// The whole program for a test: started as the entry starts it on a fresh machine folder of its
// own, its live loop running on its timer; ended with the test.

#include "mainform.h"
#include "programentry.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "startuptest.h"

#include <cstdlib>
#include <memory>
#include <string>

class WholeProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* home = std::getenv("TAVRO_HOME")) savedHome_ = home;
        ::setenv("TAVRO_HOME", dir_.path().toUtf8().constData(), 1);
        program = std::make_unique<TProgram>(10);
        ASSERT_TRUE(program->Start());
        ASSERT_NE(MainForm, nullptr);
        // The live loop runs on its timer; the camera starts on its fourth event.
        ASSERT_TRUE(
            WaitFor([] { return MainForm->timerLive->isActive() && MainForm->P_Camera->isChecked(); }));
    }
    void TearDown() override {
        program.reset();
        ::setenv("TAVRO_HOME", savedHome_.c_str(), 1);
    }

    std::unique_ptr<TProgram> program;

private:
    QTemporaryDir dir_;
    std::string savedHome_;
};
