// The stock valuation of every item by FIFO, LIFO and the weighted average
// (costing and storing, no pages) beside the floor: one plain pass reading
// the same lots and issues, in the same order, into vectors. And the stock
// ledger card of the item with 10,000 movements and of one with 1,000:
// read, costed and its rows in the card's data set.

#include "analysis/engine/cost_reader.h"
#include "analysis/engine/costing.h"
#include "analysis/engine/valuation.h"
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

// The floor: what any valuation must do at the least, read every lot and
// issue of every item once, ordered as costing takes them.
struct FloorRow {
    QString itemId;
    QDate date;
    double qty, factor, balance, originalQty;
    db::Currency originalCost, newCost;
    int action;
};

std::size_t ReadFloor(db::Connection& c) {
    std::vector<QString> items;
    db::Statement item(c, QStringLiteral("SELECT ItemID FROM Item ORDER BY ItemID"));
    while (item.next()) {
        items.push_back(item.value(0).toString());
    }
    std::vector<FloorRow> lots, issues;
    db::Statement in(
        c, QStringLiteral("SELECT i.ItemID, r.TranDate, r.Qty, r.Factor, r.Original_Cost, "
                          "r.New_Cost, r.Balance, r.Action, r.Original_Qty FROM Item i JOIN "
                          "StockIn r ON r.ItemID = i.ItemID ORDER BY i.ItemID, r.TranDate, "
                          "r.Action, r.AutoKey"));
    while (in.next()) {
        lots.push_back({in.value(0).toString(), in.value(1).toDate(), in.value(2).toDouble(),
                        in.value(3).toDouble(), in.value(6).toDouble(), in.value(8).toDouble(),
                        in.value(4).value<db::Currency>(), in.value(5).value<db::Currency>(),
                        in.value(7).toInt()});
    }
    db::Statement out(
        c, QStringLiteral("SELECT i.ItemID, r.TranDate, r.Qty, r.Factor, r.Original_Cost, "
                          "r.New_Cost, r.Balance, r.Action FROM Item i JOIN StockOut r ON "
                          "r.ItemID = i.ItemID ORDER BY i.ItemID, r.TranDate, r.Action, "
                          "r.rowid"));
    while (out.next()) {
        issues.push_back({out.value(0).toString(), out.value(1).toDate(), out.value(2).toDouble(),
                          out.value(3).toDouble(), out.value(6).toDouble(), 0,
                          out.value(4).value<db::Currency>(), out.value(5).value<db::Currency>(),
                          out.value(7).toInt()});
    }
    return items.size() + lots.size() + issues.size();
}

void BM_Valuation(benchmark::State& state) {
    const TCostMethod method = costing::MethodFromIndex(int(state.range(0)));
    state.SetLabel(costing::MethodInfo(method).Caption);
    db::Connection c;
    c.open(benchFile());
    bench::Samples engine, floor;
    std::size_t items = 0;
    int turn = 0;
    for (auto _ : state) {
        bench::timeInTurns(
            turn++, engine,
            [&] {
                const auto run = costing::ValueItems(c, {method, {}, {}});
                costing::StoreValuation(c, run);
                items = run.size();
            },
            floor, [&] { benchmark::DoNotOptimize(ReadFloor(c)); });
    }
    state.counters["items"] = double(items);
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
    for (auto _ : state) {
        const double start = bench::now();
        const costing::TItemMovements history = costing::ReadItemMovements(c, item, {});
        costing::CostItem(TCostMethod::FIFO, history, &rows);
        costing::FillMovements(movements, item, rows);
        card.add(bench::now() - start);
        read = history.Lots.size() + history.Issues.size();
    }
    bench::report(state, "card", card);
    state.counters["movements"] = double(read);
    state.counters["rows"] = double(movements.recordCount());
}

}  // namespace

BENCHMARK(BM_Valuation)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_Card)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The multi-dimensional result grid needs a screen; none is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Each benchmark opens its generated company before its timed loop, so
    // a filtered run makes only the company it needs.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
