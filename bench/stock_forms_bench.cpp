// Entering the receive module and showing one receipt, in the main window
// as the program makes it, on a company of 50,000 receipts of 10 lines
// (BENCH_RECEIPTS). The module reads its list of receipts whole and only
// the lines of the receipt shown; the goal is under 0.5 s from the click
// on the menu to the receipt on screen. Each repetition enters from the
// information page, shows a receipt further down the list and goes back; the
// first repetition warms the program and is not counted. Min and median.

#include "app/main_window.h"
#include "app/startup.h"
#include "bench/bench_main.h"
#include "bench/bench_program.h"
#include "bench/bench_support.h"
#include "bench/company_generator.h"
#include "data/app_context.h"
#include "data/tdm.h"
#include "platform/db/dataset.h"
#include "platform/os/message_service.h"
#include "stock/receive_form.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

QString generatedFile() {
    static const QString path = [] {
        bench::CompanySize s;
        s.items = bench::environmentInt("BENCH_ITEMS", 10000);
        s.receipts = bench::environmentInt("BENCH_RECEIPTS", 50000);
        return bench::companyFile(bench::dataFolder(), s);
    }();
    return path;
}

void BM_EnterReceiveAndShowOne(benchmark::State& state) {
    const int repetitions = bench::environmentInt("BENCH_REPETITIONS", 10);
    const QString file = bench::freshCopy(generatedFile(), QStringLiteral("receive.zqv"));
    bench::Program program;
    program.frm->Registry().Register<TfrmReceive>(6);
    if (!program.frm->OpenCompanyFile(file)) {
        state.SkipWithError("the company did not open");
        return;
    }
    bench::Samples samples;
    int receipts = 0;
    int lines = 0;
    for (auto _ : state) {
        for (int r = 0; r < repetitions + 1; ++r) {
            const double start = bench::now();
            program.frm->ShowModule(6);
            auto* form = program.frm->Switcher().FormAs<TfrmReceive>(6);
            if (form == nullptr) {
                state.SkipWithError("the receive module did not open");
                return;
            }
            db::DataSet& header = dm().tblReceive;
            receipts = header.recordCount();
            header.moveTo((r + 1) * receipts / (repetitions + 2));
            form->tbEditClick();
            lines = dm().tblReceiveDetail.recordCount();
            QApplication::processEvents();
            const double ms = bench::now() - start;
            if (r > 0) {
                samples.add(ms);
            }
            program.frm->ShowModule(13);
        }
        state.SetIterationTime(samples.median() / 1000);
    }
    state.counters["receipts"] = receipts;
    state.counters["lines_shown"] = lines;
    bench::report(state, "enter_show", samples);
}

BENCHMARK(BM_EnterReceiveAndShowOne)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
