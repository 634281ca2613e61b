#pragma once

// The main of every benchmark program: the Qt application (`App`:
// QCoreApplication, or QApplication where widgets or fonts are measured,
// drawn off screen unless QT_QPA_PLATFORM names another platform), then
// the benchmarks the arguments ask for. Each benchmark makes its company
// before its timed loop, so that a listing of the benchmarks generates
// nothing. The program exits with 1 when a benchmark failed (a floor that
// ran other statements than the side it is the floor of).

#include "bench/bench_support.h"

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
    return anyBenchmarkFailed() ? 1 : 0;
}

}  // namespace bench
