#pragma once
// The main of a benchmark program of the whole program: started as the entry starts it on the
// simulated machine, on the X display in DISPLAY (an Xvfb for instance), else offscreen, in a
// home folder of its own, with message boxes answered at once.

#include "eventguard.h"
#include "programentry.h"
#include "services.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>

// The window's events for the time given, the thread asleep between them as in the program.
inline void RunEvents(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Starts the program, lets it settle for 3 s and calls run (the home folder's path given), whose
// result is the program's (non-zero: the program could not be started as the benchmarks need).
inline int RunWholeProgram(int argc, char** argv, tavro::MsgResult answer,
                           const std::function<int(const QString& home)>& run) {
    if (!std::getenv("DISPLAY")) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir folder;
    ::setenv("TAVRO_HOME", folder.path().toUtf8().constData(), 1);
    TTavroApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    tavro::SetMessageBoxHandler(
        [answer](const std::string&, const std::string&, tavro::MsgButtons) { return answer; });
    int result = 0;
    {
        TProgram program(10);
        if (!program.Start()) return 1;
        RunEvents(3000);
        result = run(folder.path());
    }
    benchmark::Shutdown();
    return result;
}
