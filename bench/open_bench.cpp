// Opening a company of 100,000 items the way the main window opens one:
// from connecting the file to the main window showing it, the log-on left
// out (it waits for the user). Each repetition opens a fresh, fsynced copy
// in a new main window; the cold variant drops the copy from the page
// cache first. Min and median over the repetitions.

#include "app/main_window.h"
#include "app/startup.h"
#include "bench/bench_program.h"
#include "bench/bench_support.h"
#include "bench/company_generator.h"
#include "data/app_context.h"
#include "data/tdm.h"
#include "platform/os/message_service.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

QString generatedFile() {
    static const QString path = [] {
        bench::CompanySize s;
        s.items = bench::environmentInt("BENCH_OPEN_ITEMS", 100000);
        s.contacts = bench::environmentInt("BENCH_OPEN_CONTACTS", 20);
        return bench::companyFile(bench::dataFolder(), s);
    }();
    return path;
}

void openRun(benchmark::State& state, bool cold) {
    const int repetitions = bench::environmentInt("BENCH_REPETITIONS", cold ? 5 : 10);
    bench::Samples samples;
    int items = 0;
    for (auto _ : state) {
        for (int r = 0; r < repetitions + 1; ++r) {
            const QString file = bench::freshCopy(generatedFile(), QStringLiteral("open.zqv"));
            if (cold) {
                bench::dropFromPageCache(file);
            }
            bench::Program program;
            const double start = bench::now();
            if (!program.frm->OpenCompanyFile(file)) {
                state.SkipWithError("the company did not open");
                return;
            }
            const double ms = bench::now() - start;
            // The first opening of the run warms the program itself.
            if (r > 0) {
                samples.add(ms);
            }
            items = dm().tblItem.recordCount();
        }
        state.SetIterationTime(samples.median() / 1000);
    }
    state.counters["items"] = items;
    bench::report(state, "open", samples);
}

void BM_OpenCompany(benchmark::State& state) {
    openRun(state, false);
}

void BM_OpenCompanyCold(benchmark::State& state) {
    openRun(state, true);
}

BENCHMARK(BM_OpenCompany)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_OpenCompanyCold)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    generatedFile();  // generated before any timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
