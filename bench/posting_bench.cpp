// Saving a 100-line receipt and a 100-line issue through the posting
// routines, beside the floor: the same rows written by plain prepared
// statements in one transaction on the same file. The "ratio" counter is
// engine time over floor time.

#include "bench/company_generator.h"
#include "data/lot_picks.h"
#include "data/posting.h"
#include "platform/db/connection.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdlib>

namespace {

using db::Currency;

bench::CompanySize sizeFromEnvironment() {
    bench::CompanySize s;
    if (const char* items = std::getenv("BENCH_ITEMS")) {
        s.items = std::atoi(items);
    }
    if (const char* contacts = std::getenv("BENCH_CONTACTS")) {
        s.contacts = std::atoi(contacts);
    }
    return s;
}

QString benchFile() {
    static const QString path = [] {
        const char* folder = std::getenv("BENCH_DATA");
        return bench::companyFile(
            folder ? QString::fromLocal8Bit(folder) : QStringLiteral("bench-data"),
            sizeFromEnvironment());
    }();
    return path;
}

struct Line {
    QString item, loc, uom;
    double qty, factor;
    Currency cost;
};

std::vector<Line> receiptLines(QRandomGenerator& random, int items, int locations) {
    std::vector<Line> lines;
    for (int n = 0; n < 100; ++n) {
        const bool box = random.bounded(2) == 1;
        lines.push_back(
            {QStringLiteral("I%1").arg(1 + random.bounded(items), 5, 10, QLatin1Char('0')),
             QStringLiteral("L%1").arg(1 + random.bounded(locations)),
             box ? QStringLiteral("BOX") : QStringLiteral("PC"), double(1 + random.bounded(40)),
             box ? 1.0 / 12 : 1.0, Currency::fromRaw(10000 + random.bounded(300000))});
    }
    return lines;
}

const QString kReceiptHeader =
    QStringLiteral("INSERT INTO Receive (DocNo, Type, ID, TranDate) VALUES (?, 'V', 'V001', ?)");
const QString kReceiptLine = QStringLiteral(
    "INSERT INTO ReceiveDetail (DocNo, Num, LocID, ItemID, Qty, Factor, UOM, UCost, "
    "Original_Cost, ExtCost) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

void saveReceiptThroughEngine(db::Connection& c, qint64 docNo, const std::vector<Line>& lines) {
    const QDateTime date = QDateTime::currentDateTime();
    db::TransactionGuard t(c);
    c.cached(kReceiptHeader).bindAll({docNo, date.date()}).exec();
    int num = 0;
    for (const Line& l : lines) {
        const Currency value = l.cost.times(l.qty);
        c.cached(kReceiptLine)
            .bindAll({docNo, ++num, l.loc, l.item, l.qty, l.factor, l.uom,
                      QVariant::fromValue(l.cost), QVariant::fromValue(l.cost.times(l.factor)),
                      QVariant::fromValue(value)})
            .exec();
        PostReceiptTotals(c, l.item, l.loc, QStringLiteral("V"), QStringLiteral("V001"), l.qty,
                          l.factor, l.cost, l.cost, value, date, true);
        PostStockInLine(c, l.item, l.loc, l.uom, QString(), QString(), QString(), l.qty, l.factor,
                        value, l.cost, docNo, num, 0, date, QDateTime(), false, false,
                        lot::kReceipt, 0);
    }
    t.commit();
}

// The floor: the same rows, written by statements prepared once, with no
// checks and nothing around them.
struct ReceiptFloor {
    explicit ReceiptFloor(db::Connection& c)
        : header(c, kReceiptHeader),
          line(c, kReceiptLine),
          inventoryRec(c, QStringLiteral("UPDATE Inventory SET PtdRecQ = PtdRecQ + ?, PtdRecV = "
                                         "ROUND(PtdRecV + ?, 4) WHERE LocID = ? AND ItemID = ?")),
          contactRec(c, QStringLiteral("UPDATE Contact SET PtdRecV = ROUND(PtdRecV + ?, 4) WHERE "
                                       "Type = 'V' AND ID = 'V001'")),
          price(c,
                QStringLiteral("SELECT AutoKey, \"Max\", \"Min\" FROM PriceSchedule WHERE Type = "
                               "'V' AND ID = 'V001' AND LocID = ? AND ItemID = ?")),
          latest(c, QStringLiteral("SELECT MAX(TranDate) FROM Receive WHERE Voided = 0")),
          priceWrite(c,
                     QStringLiteral("UPDATE PriceSchedule SET \"Max\" = ?, \"Min\" = ?, \"Last\" "
                                    "= ?, \"New\" = 0 WHERE AutoKey = ?")),
          inventory(c,
                    QStringLiteral("UPDATE Inventory SET OnHand = OnHand + ? WHERE LocID = ? AND "
                                   "ItemID = ?")),
          item(c, QStringLiteral("UPDATE Item SET BalQty = BalQty + ? WHERE ItemID = ?")),
          lot(c, QStringLiteral(
                     "INSERT INTO StockIn (ItemID, Type, DocNo, Num, LocID, TranDate, Qty, "
                     "Original_Qty, Balance, Factor, ProposedFactor, ConvertedFactor, UOM, "
                     "ProposedUOM, Original_Cost, New_Cost, ProposedCost, Action) VALUES (?, 'R', "
                     "?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, 1)")) {}

    void save(db::Connection& c, qint64 docNo, const std::vector<Line>& lines) {
        const QDate date = QDate::currentDate();
        c.beginImmediate();
        header.reset();
        header.bindAll({docNo, date}).exec();
        int num = 0;
        for (const Line& l : lines) {
            const double q = l.qty / l.factor;
            const double value = l.cost.times(l.qty).toDouble();
            const double cost = l.cost.toDouble();
            line.reset();
            line.bindAll({docNo, ++num, l.loc, l.item, l.qty, l.factor, l.uom, cost,
                          l.cost.times(l.factor).toDouble(), value})
                .exec();
            inventoryRec.reset();
            inventoryRec.bindAll({q, value, l.loc, l.item}).exec();
            contactRec.reset();
            contactRec.bindAll({value}).exec();
            price.reset();
            price.bindAll({l.loc, l.item});
            price.next();
            const QVariant key = price.value(0);
            latest.reset();
            latest.next();
            const double base = l.cost.times(l.factor).toDouble();
            priceWrite.reset();
            priceWrite.bindAll({base, base, base, key}).exec();
            inventory.reset();
            inventory.bindAll({q, l.loc, l.item}).exec();
            item.reset();
            item.bindAll({q, l.item}).exec();
            lot.reset();
            lot.bindAll({l.item, docNo, num, l.loc, date, l.qty, l.qty, l.qty, l.factor, l.factor,
                         l.uom, l.uom, cost, cost, cost})
                .exec();
        }
        c.commit();
    }

    db::Statement header, line, inventoryRec, contactRec, price, latest, priceWrite, inventory,
        item, lot;
};

void BM_Receipt100(benchmark::State& state) {
    db::Connection c;
    c.open(benchFile());
    const int items = c.scalar(QStringLiteral("SELECT count(*) FROM Item")).toInt();
    const int locations = c.scalar(QStringLiteral("SELECT count(*) FROM Location")).toInt();
    qint64 docNo = c.scalar(QStringLiteral("SELECT max(DocNo) FROM Receive")).toLongLong() + 1;
    ReceiptFloor floor(c);
    QRandomGenerator random(7);
    qint64 engineNs = 0;
    qint64 floorNs = 0;
    bool engineFirst = true;
    for (auto _ : state) {
        // Each side saves lines of its own, and they take turns going first,
        // so that neither finds the pages the other just read in the cache.
        const auto engineLines = receiptLines(random, items, locations);
        const auto floorLines = receiptLines(random, items, locations);
        QElapsedTimer timer;
        const auto runEngine = [&] {
            timer.restart();
            saveReceiptThroughEngine(c, docNo++, engineLines);
            engineNs += timer.nsecsElapsed();
        };
        const auto runFloor = [&] {
            state.PauseTiming();
            timer.restart();
            floor.save(c, docNo++, floorLines);
            floorNs += timer.nsecsElapsed();
            state.ResumeTiming();
        };
        if (engineFirst) {
            runEngine();
            runFloor();
        } else {
            runFloor();
            runEngine();
        }
        engineFirst = !engineFirst;
    }
    state.counters["engine_ms"] = double(engineNs) / 1e6 / double(state.iterations());
    state.counters["floor_ms"] = double(floorNs) / 1e6 / double(state.iterations());
    state.counters["ratio"] = double(engineNs) / double(std::max<qint64>(1, floorNs));
}

// An issue of 100 lines, each taking part of a different open lot.
void BM_Issue100(benchmark::State& state) {
    db::Connection c;
    c.open(benchFile());
    qint64 docNo = c.scalar(QStringLiteral("SELECT max(DocNo) FROM Issue")).toLongLong() + 1;
    TLotPicks picks;
    picks.setConnection(&c);
    db::DataSet query(QStringLiteral("queStockIn"));
    query.setConnection(&c);
    picks.attachQuantityPage(query);
    query.setSql(TLotPicks::baseSql() + QStringLiteral(" AND Balance >= 2 ORDER BY AutoKey"));
    db::Statement line(
        c, QStringLiteral("INSERT INTO IssueDetail (DocNo, Num, LocID, ItemID, Qty, Factor, "
                          "UOM, UCost, ExtCost, StockInKey) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                          "?, ?)"));
    db::Statement floorInventory(
        c, QStringLiteral("UPDATE Inventory SET PtdIssQ = PtdIssQ + ?, PtdIssV = "
                          "ROUND(PtdIssV + ?, 4), OnHand = OnHand - ? WHERE LocID = "
                          "? AND ItemID = ?"));
    db::Statement floorItem(c,
                            QStringLiteral("UPDATE Item SET BalQty = BalQty - ? WHERE ItemID = ?"));
    db::Statement floorContact(c, QStringLiteral("UPDATE Contact SET PtdIssV = ROUND(PtdIssV + ?, "
                                                 "4) WHERE Type = 'C' AND ID = 'C001'"));
    db::Statement floorOut(
        c, QStringLiteral("INSERT INTO StockOut (ItemID, Type, DocNo, Num, LocID, TranDate, "
                          "Qty, Factor, UOM, Original_Cost, New_Cost, Balance, Action) "
                          "VALUES (?, 'I', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 4)"));
    db::Statement floorLot(c, QStringLiteral("UPDATE StockIn SET Balance = ? WHERE AutoKey = ? AND "
                                             "Balance = ?"));
    qint64 engineNs = 0;
    qint64 floorNs = 0;
    int offset = 0;
    for (auto _ : state) {
        state.PauseTiming();
        query.close();
        query.open();
        struct Taken {
            QString item, loc, uom;
            double qty, factor, balance;
            qint64 key;
            Currency cost;
        };
        std::vector<Taken> taken;
        for (int n = 0; n < 100 && query.recordCount() > 0; ++n) {
            query.moveTo((offset + n * 37) % query.recordCount());
            query.edit();
            query.setValue(QStringLiteral("Proposed"), 1.0);
        }
        offset += 3701;
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        {
            const QDateTime date = QDateTime::currentDateTime();
            db::TransactionGuard t(c);
            c.cached(QStringLiteral("INSERT INTO Issue (DocNo, Type, ID, TranDate) VALUES (?, 'C', "
                                    "'C001', ?)"))
                .bindAll({docNo, date.date()})
                .exec();
            int num = 0;
            const int proposedColumn = query.fieldIndex(QStringLiteral("Proposed"));
            query.forEachRow([&](const db::RowRef& r) {
                const double proposed = r.value(proposedColumn).toDouble();
                if (!(proposed > 0)) {
                    return;
                }
                const Currency cost = r.value(QStringLiteral("New_Cost")).value<Currency>();
                const QString item = r.value(QStringLiteral("ItemID")).toString();
                const QString loc = r.value(QStringLiteral("LocID")).toString();
                const QString uom = r.value(QStringLiteral("ProposedUOM")).toString();
                const double factor = r.value(QStringLiteral("ProposedFactor")).toDouble();
                line.reset();
                line.bindAll({docNo, ++num, loc, item, proposed, factor, uom,
                              QVariant::fromValue(cost), QVariant::fromValue(cost.times(proposed)),
                              r.value(QStringLiteral("AutoKey"))})
                    .exec();
                PostIssueLine(c, item, loc, uom, QString(), QString(), QStringLiteral("C"),
                              QStringLiteral("C001"), proposed, factor, cost, cost.times(proposed),
                              docNo, num, date, QDateTime(), false);
                taken.push_back({item, loc, uom, proposed, factor,
                                 r.value(QStringLiteral("Balance")).toDouble(),
                                 r.value(QStringLiteral("AutoKey")).toLongLong(), cost});
            });
            WritePickedLots(c, PickedLots(query), LotTake::Issue);
            t.commit();
        }
        engineNs += timer.nsecsElapsed();
        ++docNo;

        state.PauseTiming();
        timer.restart();
        c.beginImmediate();
        c.cached(QStringLiteral("INSERT INTO Issue (DocNo, Type, ID, TranDate) VALUES (?, 'C', "
                                "'C001', ?)"))
            .bindAll({docNo, QDate::currentDate()})
            .exec();
        int num = 0;
        for (const Taken& k : taken) {
            const double q = k.qty / k.factor;
            const double value = k.cost.times(k.qty).toDouble();
            line.reset();
            line.bindAll({docNo, ++num, k.loc, k.item, k.qty, k.factor, k.uom, k.cost.toDouble(),
                          value, k.key})
                .exec();
            floorInventory.reset();
            floorInventory.bindAll({q, value, q, k.loc, k.item}).exec();
            floorItem.reset();
            floorItem.bindAll({q, k.item}).exec();
            floorContact.reset();
            floorContact.bindAll({value}).exec();
            floorOut.reset();
            floorOut
                .bindAll({k.item, docNo, num, k.loc, QDate::currentDate(), k.qty, k.factor, k.uom,
                          k.cost.toDouble(), k.cost.toDouble(), k.qty})
                .exec();
            // The lot was lowered by the engine's save; this takes as much again.
            const double now = k.balance - k.qty;
            floorLot.reset();
            floorLot.bindAll({now - k.qty, k.key, now}).exec();
        }
        c.commit();
        floorNs += timer.nsecsElapsed();
        ++docNo;
        state.ResumeTiming();
    }
    state.counters["engine_ms"] = double(engineNs) / 1e6 / double(state.iterations());
    state.counters["floor_ms"] = double(floorNs) / 1e6 / double(state.iterations());
    state.counters["ratio"] = double(engineNs) / double(std::max<qint64>(1, floorNs));
}

BENCHMARK(BM_Receipt100)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_Issue100)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchFile();  // generated before any timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
