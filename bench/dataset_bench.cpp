// The data set's rows: reading 100,000 lots (the offset page's query) and
// a table of 10,000 items into data sets, with the memory each row takes,
// beside the floor of the same SELECT read into memory through the C API.
// Min and median over repetitions; the sides take turns going first.

#include "bench/bench_main.h"
#include "bench/bench_support.h"
#include "bench/company_generator.h"
#include "data/lot_picks.h"
#include "data/posting.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

constexpr int kLots = 100000;
constexpr int kItems = 10000;
constexpr int kLocations = 5;

// A company with 10,000 items and 100,000 open lots spread over them and
// five locations, with batches, some serial numbers, notes and expiry
// dates; made once into the data folder.
QString lotsFile() {
    static const QString path = bench::generatedOnce(
        bench::dataFolder(), QStringLiteral("lots-v3-%1.zqv").arg(kLots), [](db::Connection& c) {
            db::TransactionGuard t(c);
            c.exec(QStringLiteral("INSERT INTO UOM (UOMID) VALUES ('PC')"));
            c.exec(QStringLiteral(
                "INSERT INTO Conversion (UOMID, ConvertedUOM, Factor) VALUES ('PC', 'PC', 1)"));
            for (int l = 0; l < kLocations; ++l) {
                c.exec(QStringLiteral("INSERT INTO Location (LocID, LocDesc) VALUES (?, ?)"),
                       {bench::locationId(l), QStringLiteral("Location %1").arg(l + 1)});
            }
            db::Statement item(
                c, QStringLiteral("INSERT INTO Item (ItemID, ItemDesc, Category, Class, "
                                  "ProductGroup, UOM, UCost, UPrice) VALUES (?, ?, ?, ?, ?, 'PC', "
                                  "?, ?)"));
            for (int i = 0; i < kItems; ++i) {
                item.bindValues(bench::itemId(i), QStringLiteral("Item number %1").arg(i + 1),
                                QStringLiteral("Category %1").arg(i % 20),
                                QStringLiteral("Class %1").arg(i % 7),
                                QStringLiteral("Group %1").arg(i % 40), 1.0 + i % 97, 2.0 + i % 89)
                    .exec();
            }
            c.exec(
                QStringLiteral("INSERT INTO Inventory (LocID, ItemID, UOM) SELECT l.LocID, "
                               "i.ItemID, 'PC' FROM Location l, Item i"));
            const QDateTime date(QDate(2024, 3, 1), QTime());
            for (int n = 0; n < kLots; ++n) {
                const int i = int((qint64(n) * 7919) % kItems);
                const QString notes = n % 10 == 0
                                          ? QStringLiteral(
                                                "Checked on arrival; pallet %1 of the delivery, "
                                                "stored on the upper shelf.")
                                                .arg(n % 37)
                                          : QString();
                PostStockInLine(c, bench::itemId(i), bench::locationId(n % kLocations),
                                QStringLiteral("PC"), QStringLiteral("B%1").arg(n % 500),
                                n % 10 == 3 ? QStringLiteral("SN%1").arg(n) : QString(), notes,
                                1 + n % 50, 1, db::Currency::fromRaw((1 + n % 50) * 25000),
                                db::Currency::fromRaw(25000), 1 + n / 10, 1 + n % 10, 0,
                                date.addDays(n % 300),
                                QDateTime(QDate(2026, 1, 1).addDays(n % 700), QTime()), n % 2 == 0,
                                false, lot::kReceipt, 0);
            }
            t.commit();
        });
    return path;
}

// Reads `ds` `repetitions` times beside the floor reading `sql`, taking
// turns; reports the time of each, their ratio and the memory per row.
void measure(benchmark::State& state, db::Connection& c, db::DataSet& ds, const QString& sql,
             int repetitions) {
    const QByteArray floorSql = sql.toUtf8();
    std::size_t floorBytes = 0;
    ds.close();
    const long long before = bench::heapBytes();
    ds.open();
    const long long after = bench::heapBytes();
    const int rows = ds.recordCount();
    // The floor's first read too is not counted.
    bench::selectIntoMemory(c.handle(), floorSql, {}, &floorBytes);
    bench::Samples engine, floor;
    for (auto _ : state) {
        for (int r = 0; r < repetitions; ++r) {
            bench::timeInTurns(
                r, engine,
                [&] {
                    ds.close();
                    ds.open();
                },
                floor, [&] { bench::selectIntoMemory(c.handle(), floorSql, {}, &floorBytes); });
        }
        state.SetIterationTime(engine.median() / 1000);
    }
    state.counters["rows"] = rows;
    state.counters["bytes_per_row"] = double(after - before) / std::max(1, rows);
    state.counters["floor_bytes_per_row"] = double(floorBytes) / std::max(1, rows);
    bench::report(state, "load", engine);
    bench::report(state, "select", floor);
    bench::reportRatio(state, "ratio", engine, floor);
}

// The offset page over every open lot, as an issue opens it.
void BM_LoadLotPage(benchmark::State& state) {
    db::Connection c;
    c.open(lotsFile());
    TLotPicks picks;
    picks.setConnection(&c);
    db::DataSet page(QStringLiteral("queStockIn"));
    page.setConnection(&c);
    picks.attachQuantityPage(page);
    page.setSql(TLotPicks::baseSql());
    measure(state, c, page, TLotPicks::baseSql(), bench::environmentInt("BENCH_REPETITIONS", 10));
}

// The item table, as the company's opening reads it.
void BM_LoadItemTable(benchmark::State& state) {
    db::Connection c;
    c.open(lotsFile());
    db::DataSet items(QStringLiteral("tblItem"));
    items.setConnection(&c);
    items.setTableName(QStringLiteral("Item"));
    items.setIndexFieldNames(QStringLiteral("ItemID"));
    measure(state, c, items, QStringLiteral("SELECT rowid, * FROM Item ORDER BY ItemID"),
            bench::environmentInt("BENCH_REPETITIONS", 10));
}

BENCHMARK(BM_LoadLotPage)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_LoadItemTable)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QCoreApplication>(argc, argv);
}
