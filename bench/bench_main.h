#pragma once

// The main of every benchmark program: the Qt application (`App`:
// QCoreApplication, or QApplication where widgets or fonts are measured,
// drawn off screen unless QT_QPA_PLATFORM names another platform), then
// the benchmarks the arguments ask for. Each benchmark makes its company
// before its timed loop, so that a listing of the benchmarks generates
// nothing.

#include <QByteArray>
#include <QtGlobal>

#include <benchmark/benchmark.h>

namespace bench {

template <class App>
int runBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
