#pragma once
// The main of a benchmark program that needs Qt's painting but no display.

#include "services.h"

#include <QByteArray>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

// Runs the benchmarks named on the command line in an offscreen application whose message boxes
// answer at once: nothing a benchmark does may wait for an operator. A benchmark of windows passes
// QApplication.
template <class Application = QGuiApplication> int RunBenchmarksOffscreen(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    tavro::MessageBoxRecorder quiet;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
