// The stock valuation of every item by FIFO, LIFO and the weighted average
// (costing and storing, no pages) beside the floor: the engine's reads of
// the items, lots and issues stepped bare through the C API. And the stock
// ledger card of the item with 10,000 movements and of one with 1,000:
// read, costed and its rows in the card's data set.

#include "analysis/engine/cost_reader.h"
#include "analysis/engine/costing.h"
#include "analysis/engine/valuation.h"
#include "bench/bench_main.h"
#include "bench/bench_support.h"
#include "bench/company_generator.h"
#include "data/schema.h"
#include "data/schema_fields.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

using costing::TCostMethod;

QString benchFile() {
    static const QString path = [] {
        bench::CompanySize s;
        s.receipts = 18000;  // 180,000 lots; transfers add about 20,000
        s.issues = 10000;
        s.transfers = 2000;
        s.adjustments = 1000;
        s.writeOffs = 1000;
        s.busyMovements = 10000;
        s.items = bench::environmentInt("BENCH_ITEMS", s.items);
        s.contacts = bench::environmentInt("BENCH_CONTACTS", s.contacts);
        // The valuation stores its values: it works on a fresh copy.
        return bench::freshCopy(bench::companyFile(bench::dataFolder(), s),
                                QStringLiteral("analysis.zqv"));
    }();
    return path;
}

// The floor: what any valuation must do at the least, read every item,
// lot and issue once, ordered as costing takes them. It runs the engine's
// own reads (every SELECT of its untimed first turn, so the texts and
// the plans are the same) bare through the C API, every value copied
// into memory; the engine then also stores its twelve columns per item.
std::vector<QByteArray> readsOf(const bench::StatementLog& log) {
    std::vector<QByteArray> reads;
    for (const std::string& text : log.texts()) {
        if (text.rfind("SELECT", 0) == 0) {
            reads.emplace_back(QByteArray::fromStdString(text));
        }
    }
    return reads;
}

std::size_t readFloor(db::Connection& c, const std::vector<QByteArray>& reads) {
    std::size_t rows = 0;
    std::size_t bytes = 0;
    for (const QByteArray& sql : reads) {
        rows += std::size_t(bench::selectIntoMemory(c.handle(), sql, {}, &bytes));
    }
    return rows;
}

void BM_Valuation(benchmark::State& state) {
    const TCostMethod method = costing::MethodFromIndex(int(state.range(0)));
    state.SetLabel(costing::MethodInfo(method).Caption);
    db::Connection c;
    c.open(benchFile());
    const auto value = [&c, method] {
        const auto run = costing::ValueItems(c, {method, {}, {}});
        costing::StoreValuation(c, run);
        return run.size();
    };
    // The engine's first turn, untimed, tells the floor what it reads.
    std::vector<QByteArray> reads;
    {
        const bench::StatementLog log(c.handle());
        value();
        reads = readsOf(log);
    }
    bench::Samples engine, floor;
    std::size_t items = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        bench::warmThenTimeInTurns(
            bench::repetitions(5), engine, [&] { items = value(); }, floor,
            [&] { rows = readFloor(c, reads); });
    }
    state.counters["items"] = double(items);
    state.counters["rows"] = double(rows);
    state.counters["reads"] = double(reads.size());
    bench::report(state, "engine", engine);
    bench::report(state, "floor", floor);
    bench::reportRatio(state, "ratio", engine, floor);
}

// The card of the first item (10,000 movements) or the second (1,000).
void BM_Card(benchmark::State& state) {
    db::Connection c;
    c.open(benchFile());
    const QString item = state.range(0) == 0 ? QStringLiteral("I00001") : QStringLiteral("I00002");
    db::DataSet movements(QStringLiteral("tblStockMovement"));
    movements.setFieldDefs(
        FieldDefsOf(*schema::findTable(schema::systemTables(), QStringLiteral("StockMovement"))));
    std::vector<costing::TCardRow> rows;
    std::size_t read = 0;
    bench::Samples card;
    const auto cardOnce = [&] {
        const double start = bench::now();
        const costing::TItemMovements history = costing::ReadItemMovements(c, item, {});
        costing::CostItem(TCostMethod::FIFO, history, &rows);
        costing::FillMovements(movements, item, rows);
        read = history.Lots.size() + history.Issues.size();
        return bench::now() - start;
    };
    for (auto _ : state) {
        // The first, untimed, reads the pages from the disk.
        card = bench::warmThenSample(bench::repetitions(20), cardOnce);
    }
    bench::report(state, "card", card);
    state.counters["movements"] = double(read);
    state.counters["rows"] = double(movements.recordCount());
}

}  // namespace

BENCHMARK(BM_Valuation)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Card)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
