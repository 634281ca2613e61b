// Receipts and opening balances of 100 lines saved and voided through the
// stock document engine, beside the floor: the same statements, prepared
// through the SQLite C API and run bare in one transaction each (the same
// checks before it, the same number taken, the same rows written,
// posted, released and reversed). The generated company (10,000 items, 5
// locations, 200 contacts, history) keeps the purchase price history on.
// Every run works on a fresh, fsynced copy; each side saves and voids one
// untimed document first; the sides take turns going first. The counters
// give the minimum and the median (ms) of each side and the ratios of
// engine to floor.

#include "bench/bench_main.h"
#include "bench/bench_support.h"
#include "bench/c_api_statement.h"
#include "bench/company_generator.h"
#include "bench/document_floor.h"
#include "bench/running_totals_sql.h"
#include "data/lot_picks.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/os/message_service.h"
#include "stock/engine/assembly.h"
#include "stock/engine/stock_document_engine.h"
#include "stock/engine/stock_out_documents.h"
#include "stock/engine/write_off.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace {

using bench::Sql;
namespace totals = bench::totals;
using db::Currency;
using stock::StockDocumentKind;

bench::CompanySize companySize() {
    return bench::companySizeFromEnvironment();
}

const QString kVendor = QStringLiteral("V001");
const QString kCustomer = QStringLiteral("C001");

std::vector<stock::StockDocumentLine> documentLines(QRandomGenerator& random, int count) {
    const bench::CompanySize s = companySize();
    std::vector<stock::StockDocumentLine> lines;
    for (int n = 0; n < count; ++n) {
        const bool box = random.bounded(2) == 1;
        stock::StockDocumentLine l;
        l.ItemID = bench::itemId(random.bounded(s.items));
        l.LocID = bench::locationId(random.bounded(s.locations));
        l.ItemDesc = QStringLiteral("Item %1").arg(n);
        l.UOM = box ? QStringLiteral("BOX") : QStringLiteral("PC");
        l.Factor = box ? 1.0 / 12 : 1.0;
        l.Qty = 1 + random.bounded(40);
        l.UCost = Currency::fromRaw(10000 + random.bounded(300000));
        l.Original_Cost = l.UCost;
        l.ExtCost = l.UCost.times(l.Qty);
        lines.push_back(l);
    }
    return lines;
}

// ------------------------------------------------------------ the floor

class Floor : bench::DocumentFloor {
  public:
    explicit Floor(db::Connection& c) : bench::DocumentFloor(c) {}

    qint64 saveReceipt(const std::vector<stock::StockDocumentLine>& lines) {
        check(lines, "V", kVendor);
        exec("BEGIN IMMEDIATE");
        const qint64 docNo = number("RecDocNo");
        Currency gross;
        for (const auto& l : lines) {
            gross += l.ExtCost;
        }
        receiptHeader(docNo, "V", kVendor, "", gross, gross, Currency());
        receiptLines(docNo, lines, "V", kVendor, true);
        exec("COMMIT");
        return docNo;
    }

    qint64 saveOpening(const std::vector<stock::StockDocumentLine>& lines) {
        check(lines);
        exec("BEGIN IMMEDIATE");
        Currency gross;
        for (const auto& l : lines) {
            gross += l.ExtCost;
        }
        sql("INSERT INTO \"OpeningBalance\" (\"DocNo\", \"Type\", \"ID\", \"TranDate\", "
            "\"RefNo\", \"Status\", \"GrossTotal\", \"NetTotal\", \"CreatedBy\", \"ModifiedBy\", "
            "\"CreatedAt\", \"ModifiedAt\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .with(nullptr, "V", "", "2024-06-01", "", "", gross, gross, "BENCH", "BENCH",
                  "2024-06-01 10:00:00", "2024-06-01 10:00:00")
            .run();
        const qint64 docNo = sqlite3_last_insert_rowid(db_);
        int num = 0;
        for (const auto& l : lines) {
            line("\"OpeningBalanceDetail\"", docNo, ++num, l);
            const double q = l.Qty / l.Factor;
            one(sql(totals::kInventoryOpening).with(q, q, l.ExtCost, l.LocID, l.ItemID));
            one(sql(totals::kItemOpening).with(q, q, l.ExtCost, l.ItemID));
            newLot(l, "O", docNo, num, 0);
        }
        exec("COMMIT");
        return docNo;
    }

    void voidDocument(bool receipt, qint64 docNo) {
        const char* header = receipt ? "\"Receive\"" : "\"OpeningBalance\"";
        const char* detail = receipt ? "\"ReceiveDetail\"" : "\"OpeningBalanceDetail\"";
        exec("BEGIN IMMEDIATE");
        Sql& head = sql(QStringLiteral("SELECT Type, ID, Voided FROM %1 WHERE \"DocNo\" = ?")
                            .arg(QLatin1String(header)));
        head.with(docNo).row();
        const QString type = head.text(0);
        const QString id = head.text(1);
        one(sql(QStringLiteral("UPDATE %1 SET Voided = 1 WHERE \"DocNo\" = ? AND Voided = 0")
                    .arg(QLatin1String(header)))
                .with(docNo));
        Sql& read = sql(QStringLiteral("SELECT Num, ItemID, LocID, Qty, Factor, ExtCost FROM %1 "
                                       "WHERE \"DocNo\" = ? AND Voided = 0 ORDER BY Num")
                            .arg(QLatin1String(detail)));
        struct Line {
            int num;
            QString item, loc;
            double qty, factor;
            Currency value;
        };
        std::vector<Line> lines;
        read.with(docNo);
        while (read.row()) {
            lines.push_back({int(read.integer(0)), read.text(1), read.text(2), read.real(3),
                             read.real(4), Currency::fromDouble(read.real(5))});
        }
        for (const Line& l : lines) {
            reverseLot(l.item, receipt ? "R" : "O", docNo, l.num, receipt ? 1 : 2);
            const double q = l.qty / l.factor;
            if (receipt) {
                receiptTotalsBack(l.item, l.loc, type, id, q, l.value);
            } else {
                one(sql(totals::kInventoryOpeningBack).with(q, l.value, q, l.loc, l.item));
                one(sql(totals::kItemOpeningBack).with(q, l.value, q, l.item));
            }
            sql(QStringLiteral("UPDATE %1 SET Voided = 1 WHERE \"DocNo\" = ? AND Num = ?")
                    .arg(QLatin1String(detail)))
                .with(docNo, l.num)
                .run();
            if (receipt) {
                recomputeHistory(type, id, l.loc, l.item, {{"ReceiveDetail", "Receive", "UCost"}});
            }
        }
        exec("COMMIT");
    }

    // ----- the documents that take from lots

    qint64 saveIssue(const std::vector<stock::StockDocumentLine>& lines) {
        check(lines, "C", kCustomer);
        readLots(lines);
        exec("BEGIN IMMEDIATE");
        const qint64 docNo = number("IssDocNo");
        const Currency gross = grossOf(lines);
        issueHeader(docNo, "C", kCustomer, "", gross, gross);
        issueLines(docNo, lines, "C", kCustomer);
        takeLots(lines, totals::kTakeIssue, 0);
        exec("COMMIT");
        return docNo;
    }

    qint64 saveTransfer(const std::vector<stock::StockDocumentLine>& lines, const QString& from,
                        const QString& to) {
        for (const QString& loc : {from, to}) {
            sql("SELECT 1 FROM Location WHERE LocID = ?").with(loc).run();
        }
        check(lines);
        readLots(lines);
        exec("BEGIN IMMEDIATE");
        const qint64 docNo = number("TrnDocNo");
        sql("INSERT INTO \"Transfer\" (\"DocNo\", \"TranDate\", \"Status\", \"RefNo\", "
            "\"LocFrom\", \"LocTo\", \"NetTotal\", \"CreatedBy\", \"ModifiedBy\", \"CreatedAt\", "
            "\"ModifiedAt\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .with(docNo, "2024-06-01", "", "", from, to, grossOf(lines), "BENCH", "BENCH",
                  "2024-06-01 10:00:00", "2024-06-01 10:00:00")
            .run();
        int num = 0;
        for (const auto& l : lines) {
            sql("INSERT INTO \"TransferDetail\" (\"DocNo\", \"Num\", \"ItemID\", \"ItemDesc\", "
                "\"Notes\", \"Batch\", \"SerialNo\", \"ExpDate\", \"Qty\", \"Factor\", \"UOM\", "
                "\"UCost\", \"Original_Cost\", \"ExtCost\", \"Voided\", \"StockInKey\") VALUES (?, "
                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .with(docNo, ++num, l.ItemID, l.ItemDesc, "", "", "", nullptr, l.Qty, l.Factor,
                      l.UOM, l.UCost, l.Original_Cost, l.ExtCost, 0, l.StockInKey)
                .run();
            transferTotals(l.Qty / l.Factor, l.ExtCost, from, to, l.ItemID);
        }
        takeLots(lines, totals::kTakeTransfer, 2);
        // Each lot's stock into its destination at `to`: the origin lot, the
        // origin line's transfer-in lot there, or a new one.
        for (const auto& l : lines) {
            const LotRead s = lot(l.StockInKey);
            const double m = l.Qty * l.ConvertedFactor;
            const Origin origin = originOf(s);
            std::optional<LotRead> d = findLot(l.ItemID, origin.type, s.docNo, s.num, to, 0);
            if (!d) {
                d = findLot(l.ItemID, "T", s.docNo, s.num, to, origin.transferType);
            }
            if (!d) {
                sql("INSERT INTO StockIn (ItemID, Type, DocNo, Num, LocID, TranDate, Batch, "
                    "SerialNo, ExpDate, Notes, Qty, Original_Qty, Balance, Factor, "
                    "ProposedFactor, ConvertedFactor, Proposed, UOM, ProposedUOM, Original_Cost, "
                    "New_Cost, ProposedCost, Action, \"All\", TransferType) SELECT ItemID, 'T', "
                    "DocNo, Num, ?, ?, Batch, SerialNo, ExpDate, Notes, ?, ?, ?, Factor, Factor, "
                    "1, 0, UOM, UOM, Original_Cost, Original_Cost, Original_Cost, 2, 0, ? FROM "
                    "StockIn WHERE AutoKey = ?")
                    .with(to, "2024-06-01", m, m, m, origin.transferType, l.StockInKey)
                    .run();
                continue;
            }
            if (takesWholeBalance(0.0, d->originalQty)) {
                one(sql("UPDATE StockIn SET TranDate = ? WHERE AutoKey = ?")
                        .with("2024-06-01", d->key));
            }
            setQuantities(d->key, d->originalQty + m, d->qty + m, d->balance + m);
        }
        exec("COMMIT");
        return docNo;
    }

    qint64 saveAdjustment(const std::vector<stock::StockDocumentLine>& lines) {
        check(lines);
        readLots(lines);
        exec("BEGIN IMMEDIATE");
        const Currency gross = grossOf(lines);
        sql("INSERT INTO \"Adjustment\" (\"Status\", \"Remarks\", \"GrossTotal\", \"NetTotal\", "
            "\"AdjDate\", \"CreatedBy\", \"ModifiedBy\", \"CreatedAt\", \"ModifiedAt\") VALUES "
            "(?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .with("", "", gross, gross, "2024-06-01", "BENCH", "BENCH", "2024-06-01 10:00:00",
                  "2024-06-01 10:00:00")
            .run();
        const qint64 id = sqlite3_last_insert_rowid(db_);
        int num = 0;
        for (const auto& l : lines) {
            sql("INSERT INTO \"AdjustmentDetail\" (\"AdjustID\", \"Num\", \"ItemID\", "
                "\"ItemDesc\", \"LocID\", \"Qty\", \"Factor\", \"UOM\", \"Notes\", \"Batch\", "
                "\"SerialNo\", \"ExpDate\", \"UCost\", \"Original_Cost\", \"Discount\", \"Tax\", "
                "\"ExtCost\", \"Voided\", \"StockInKey\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, ?, ?, ?, ?, ?)")
                .with(id, ++num, l.ItemID, l.ItemDesc, l.LocID, l.Qty, l.Factor, l.UOM, "", "", "",
                      nullptr, l.UCost, l.Original_Cost, 0.0, 0.0, l.ExtCost, 0, l.StockInKey)
                .run();
            adjustmentTotals(l.Qty / l.Factor, l.ExtCost, l.LocID, l.ItemID);
        }
        takeLots(lines, totals::kTakeAdjustment, 1);
        exec("COMMIT");
        return id;
    }

    void voidIssue(qint64 docNo) {
        const auto [type, id] = beginVoid("Issue", "DocNo", docNo, true);
        reverseIssue(docNo, type, id);
        exec("COMMIT");
    }

    void voidTransfer(qint64 docNo) {
        beginVoid("Transfer", "DocNo", docNo, false);
        Sql& locs = sql("SELECT LocFrom, LocTo FROM Transfer WHERE DocNo = ?");
        locs.with(docNo).row();
        const QString from = locs.text(0);
        const QString to = locs.text(1);
        locs.reset();
        for (const OutLine& l : outLines("\"TransferDetail\"", "DocNo", docNo)) {
            const LotRead s = lot(l.key);
            const Origin origin = originOf(s);
            std::optional<LotRead> d;
            if (s.type == QLatin1String("T")) {
                d = findLot(l.item, origin.type, s.docNo, s.num, to, 0);
            }
            if (!d) {
                d = findLot(l.item, "T", s.docNo, s.num, to, origin.transferType);
            }
            if (!d) {
                throw std::runtime_error("floor: the destination lot is missing");
            }
            const double back = LotUnits(l.qty, l.factor, d->factor);
            if (back > d->balance && !takesWholeBalance(d->balance, back)) {
                throw std::runtime_error("floor: the destination lot holds too little");
            }
            giveBack(*d, -back, Changed::All);
            const LotRead again = lot(l.key);
            giveBack(again, LotUnits(l.qty, l.factor, again.factor), Changed::All);
            transferTotals(-l.qty / l.factor, -l.value, from, to, l.item);
            one(sql("UPDATE \"TransferDetail\" SET Voided = 1 WHERE \"DocNo\" = ? AND Num = ?")
                    .with(docNo, l.num));
        }
        exec("COMMIT");
    }

    void voidAdjustment(qint64 id) {
        beginVoid("Adjustment", "AdjustID", id, false);
        for (const OutLine& l : outLines("\"AdjustmentDetail\"", "AdjustID", id)) {
            const LotRead s = lot(l.key);
            giveBack(s, LotUnits(l.qty, l.factor, s.factor), Changed::QtyAndBalance);
            adjustmentTotals(-l.qty / l.factor, -l.value, l.loc, l.item);
            one(sql("UPDATE \"AdjustmentDetail\" SET Voided = 1 WHERE \"AdjustID\" = ? AND Num = ?")
                    .with(id, l.num));
        }
        exec("COMMIT");
    }

  private:
    // A transfer line's totals at both locations (negated by the void).
    void transferTotals(double q, Currency value, const QString& from, const QString& to,
                        const QString& item) {
        one(sql(totals::kInventoryTransferOut).with(q, value, q, from, item));
        one(sql(totals::kInventoryTransferIn).with(q, value, q, to, item));
    }
    // An adjustment line's totals (negated by the void).
    void adjustmentTotals(double q, Currency value, const QString& loc, const QString& item) {
        one(sql(totals::kInventoryAdjustment).with(q, value, q, loc, item));
        one(sql(totals::kItemOut).with(q, item));
    }

    qint64 number(const char* counter) {
        Sql& read =
            sql(QStringLiteral("SELECT \"%1\" FROM Company LIMIT 1").arg(QLatin1String(counter)));
        read.with().row();
        const qint64 docNo = read.integer(0);
        read.reset();
        sql(QStringLiteral("UPDATE Company SET \"%1\" = ?").arg(QLatin1String(counter)))
            .with(docNo + 1)
            .run();
        return docNo;
    }
    static Currency grossOf(const std::vector<stock::StockDocumentLine>& lines) {
        Currency gross;
        for (const auto& l : lines) {
            gross += l.ExtCost;
        }
        return gross;
    }
    // The checks of the picks before the transaction: every lot read.
    void readLots(const std::vector<stock::StockDocumentLine>& lines) {
        lots_.clear();
        for (const auto& l : lines) {
            lots_[l.StockInKey] = lot(l.StockInKey);
        }
    }
    std::unordered_map<qint64, LotRead> lots_;
};

// ------------------------------------------------------------- the runs

// Stops the run with what the engine would have shown.
[[noreturn]] void failed(stock::StockDocumentResult& result) {
    os::ScriptedMessages boxes;
    result.messages.ShowFailed();
    QStringList texts;
    for (const QString& t : boxes.texts()) {
        texts << t;
    }
    throw std::runtime_error("engine: " + texts.join(QLatin1Char(' ')).toStdString());
}

const int kRepetitions = bench::environmentInt("BENCH_REPETITIONS", 20);
const int kLines = 100;
// The untimed turns before the timed ones, whose statements are logged.
const int kLoggedTurns = 3;

// One fresh copy of the generated company with a connection for the
// engine and one for the floor.
struct FreshCompany {
    FreshCompany()
        : file(bench::freshCopy(bench::companyFile(bench::dataFolder(), companySize()),
                                "stock_documents.zqv")) {
        engineConnection.open(file);
        floorConnection.open(file);
        floor = std::make_unique<Floor>(floorConnection);
        ctx.company = &engineConnection;
        ctx.UserID = QStringLiteral("BENCH");
        ctx.now = QDateTime(QDate(2024, 6, 1), QTime(10, 0));
    }
    QString file;
    db::Connection engineConnection;
    db::Connection floorConnection;
    std::unique_ptr<Floor> floor;
    stock::StockDocumentContext ctx;
};

// One side of a save-and-void measure: its document prepared untimed,
// then saved and voided, each timed.
struct Side {
    std::function<void(bool timed)> prepare;  // may be empty
    // Untimed, right before the save: the number New showed (may be empty).
    std::function<void()> showNumber;
    std::function<qint64()> save;  // returns the document's number
    std::function<void(qint64)> voidDocument;
    bench::Samples saves, voids;
};

// The engine and the floor save, then void, one document each per turn,
// taking turns going first; one untimed turn first, in which the
// statements of each side's save and void are logged: the floor must run
// the engine's.
void saveAndVoidInTurns(benchmark::State& state, FreshCompany& company, Side& engine, Side& floor) {
    Side* sides[] = {&engine, &floor};
    sqlite3* const connections[] = {company.engineConnection.handle(),
                                    company.floorConnection.handle()};
    std::vector<std::unique_ptr<bench::StatementLog>> saveLogs, voidLogs;
    for (sqlite3* c : connections) {
        saveLogs.push_back(std::make_unique<bench::StatementLog>(c));
        saveLogs.back()->stop();
        voidLogs.push_back(std::make_unique<bench::StatementLog>(c));
        voidLogs.back()->stop();
    }
    const auto turn = [&](bool timed, int r) {
        qint64 docs[2] = {};
        for (const int k : {r % 2, 1 - r % 2}) {
            Side& side = *sides[k];
            if (side.prepare) {
                side.prepare(timed);
            }
            if (side.showNumber) {
                side.showNumber();
            }
            if (!timed) {
                saveLogs[k]->start();
            }
            const double start = bench::now();
            docs[k] = side.save();
            if (timed) {
                side.saves.add(bench::now() - start);
            } else {
                saveLogs[k]->stop();
            }
        }
        for (const int k : {r % 2, 1 - r % 2}) {
            if (!timed) {
                voidLogs[k]->start();
            }
            const double start = bench::now();
            sides[k]->voidDocument(docs[k]);
            if (timed) {
                sides[k]->voids.add(bench::now() - start);
            } else {
                voidLogs[k]->stop();
            }
        }
    };
    // Which statements a document runs depends on the lots it meets (an
    // opening balance's lot, a later write-off); over a few documents
    // each side meets them all.
    for (int r = 0; r < kLoggedTurns; ++r) {
        turn(false, r);
    }
    bench::sameStatements(state, "same_save_statements", "save", *saveLogs[0], *saveLogs[1]);
    bench::sameStatements(state, "same_void_statements", "void", *voidLogs[0], *voidLogs[1]);
    for (auto _ : state) {
        for (int r = 0; r < kRepetitions; ++r) {
            turn(true, r);
        }
    }
    bench::report(state, "save_engine", engine.saves);
    bench::report(state, "save_floor", floor.saves);
    bench::reportRatio(state, "save_ratio", engine.saves, floor.saves);
    bench::report(state, "void_engine", engine.voids);
    bench::report(state, "void_floor", floor.voids);
    bench::reportRatio(state, "void_ratio", engine.voids, floor.voids);
}

// The engine's side: `lines` saved as `kind` with `header`, then voided.
Side engineSide(const stock::StockDocumentContext& ctx, StockDocumentKind kind,
                stock::StockDocumentHeader& header,
                const std::vector<stock::StockDocumentLine>& lines) {
    Side side;
    side.showNumber = [&ctx, kind, &header] {
        const stock::StockDocumentKindInfo& info = stock::StockKind(kind);
        if (info.counterColumn) {
            header.DocNo = ctx.company
                               ->scalar(QStringLiteral("SELECT %1 FROM Company")
                                            .arg(QLatin1String(info.counterColumn)))
                               .toLongLong();
        }
    };
    side.save = [&ctx, kind, &header, &lines] {
        auto result = stock::SaveStockDocument(ctx, kind, header, lines);
        if (!result.ok) {
            failed(result);
        }
        return result.DocNo;
    };
    side.voidDocument = [&ctx, kind](qint64 docNo) {
        auto result = stock::VoidStockDocument(ctx, kind, docNo);
        if (!result.ok) {
            failed(result);
        }
    };
    return side;
}

// Saves and voids `kind` through the engine and the floor in turns, each
// on its own connection to one fresh copy of the generated company.
void saveAndVoid(benchmark::State& state, StockDocumentKind kind) {
    FreshCompany company;
    Floor& floor = *company.floor;
    company.ctx.preferences.Rec_HisPrice = true;
    const bool receipt = kind == StockDocumentKind::Receive;

    QRandomGenerator random(42);
    std::vector<stock::StockDocumentLine> engineLines, floorLines;
    stock::StockDocumentHeader h;
    h.Type = QStringLiteral("V");
    h.ID = receipt ? kVendor : QString();
    h.TranDate = QDate(2024, 6, 1);
    // On the logged turns both sides save the same lines: a receipt's void
    // recomputes the price history of each line's item, and which statement
    // that runs depends on whether other receipts of the item are live. With
    // the same lines, the side that voids first finds the other's, the
    // second none, and as the sides take turns going first each meets both.
    std::vector<stock::StockDocumentLine> loggedLines;
    int loggedDraws = 0;
    const auto draw = [&](bool timed, std::vector<stock::StockDocumentLine>& lines) {
        if (timed) {
            lines = documentLines(random, kLines);
            return;
        }
        if (loggedDraws++ % 2 == 0) {
            loggedLines = documentLines(random, kLines);
        }
        lines = loggedLines;
    };
    Side engine = engineSide(company.ctx, kind, h, engineLines);
    engine.prepare = [&](bool timed) { draw(timed, engineLines); };
    Side floorSide;
    floorSide.prepare = [&](bool timed) { draw(timed, floorLines); };
    floorSide.save = [&] {
        return receipt ? floor.saveReceipt(floorLines) : floor.saveOpening(floorLines);
    };
    floorSide.voidDocument = [&](qint64 docNo) { floor.voidDocument(receipt, docNo); };
    saveAndVoidInTurns(state, company, engine, floorSide);
}

BENCHMARK_CAPTURE(saveAndVoid, Receipt100Lines, StockDocumentKind::Receive)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(saveAndVoid, OpeningBalance100Lines, StockDocumentKind::OpeningBalance)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// ------------------------------------------- documents taking from lots

// The offset page of a document as its form opens it (every open lot, or
// those at the transfer's from-location), the user's picks made through
// the page's handlers, and Confirm turning them into lines.
class OffsetPage {
  public:
    OffsetPage(db::Connection& c, const QString& from) : page_(QStringLiteral("queStockIn")) {
        picks_.setConnection(&c);
        page_.setConnection(&c);
        picks_.attachQuantityPage(page_);
        if (from.isEmpty()) {
            page_.setSql(TLotPicks::baseSql());
        } else {
            page_.setSql(TLotPicks::transferSql());
            page_.setParameter(QStringLiteral("LocID"), from);
        }
    }

    // Reads the page; returns its rows.
    int open() {
        page_.close();
        page_.open();
        return page_.recordCount();
    }

    // One unit picked from each of `count` random lots with a unit left.
    void pick(QRandomGenerator& random, int count) {
        const int cBalance = page_.fieldIndex(QStringLiteral("Balance"));
        std::vector<int> rows;
        for (int r = 0; r < page_.recordCount(); ++r) {
            if (page_.valueAt(r, cBalance).toDouble() >= 1) {
                rows.push_back(r);
            }
        }
        for (int n = 0; n < count && n < int(rows.size()); ++n) {
            std::swap(rows[n], rows[n + random.bounded(int(rows.size()) - n)]);
            page_.moveTo(rows[n]);
            page_.edit();
            page_.setValue(QStringLiteral("Proposed"), 1.0);
        }
    }

    // Confirm; `ms` receives its time.
    std::vector<stock::StockDocumentLine> confirm(double* ms) {
        const double start = bench::now();
        std::vector<stock::StockDocumentLine> lines = stock::ConfirmPicks(page_);
        *ms = bench::now() - start;
        return lines;
    }

  private:
    TLotPicks picks_;
    db::DataSet page_;
};

// Saves and voids `kind` (issue, transfer, adjustment) of 100 lines
// picked on its offset page through the engine and the floor in turns,
// each on its own connection to one fresh copy of the generated company.
void saveAndVoidOut(benchmark::State& state, StockDocumentKind kind) {
    FreshCompany company;
    Floor& floor = *company.floor;
    const bool transfer = kind == StockDocumentKind::Transfer;
    const QString from = transfer ? bench::locationId(0) : QString();
    const QString to = bench::locationId(1);
    OffsetPage enginePage(company.engineConnection, from);
    OffsetPage floorPage(company.floorConnection, from);

    QRandomGenerator random(42);
    stock::StockDocumentHeader h;
    h.TranDate = QDate(2024, 6, 1);
    if (kind == StockDocumentKind::Issue) {
        h.Type = QStringLiteral("C");
        h.ID = kCustomer;
    }
    h.LocFrom = from;
    h.LocTo = transfer ? to : QString();
    std::vector<stock::StockDocumentLine> engineLines, floorLines;
    bench::Samples confirm;
    int pageRows = 0;
    Side engine = engineSide(company.ctx, kind, h, engineLines);
    // Each side picks its own lots on a page read afresh, as a new
    // document opens it.
    engine.prepare = [&](bool timed) {
        pageRows = enginePage.open();
        enginePage.pick(random, kLines);
        double ms = 0;
        engineLines = enginePage.confirm(&ms);
        if (timed) {
            confirm.add(ms);
        }
    };
    Side floorSide;
    floorSide.prepare = [&](bool) {
        floorPage.open();
        floorPage.pick(random, kLines);
        double ms = 0;
        floorLines = floorPage.confirm(&ms);
    };
    floorSide.save = [&] {
        return kind == StockDocumentKind::Issue ? floor.saveIssue(floorLines)
               : transfer                       ? floor.saveTransfer(floorLines, from, to)
                                                : floor.saveAdjustment(floorLines);
    };
    floorSide.voidDocument = [&](qint64 docNo) {
        if (kind == StockDocumentKind::Issue) {
            floor.voidIssue(docNo);
        } else if (transfer) {
            floor.voidTransfer(docNo);
        } else {
            floor.voidAdjustment(docNo);
        }
    };
    saveAndVoidInTurns(state, company, engine, floorSide);
    state.counters["page_rows"] = pageRows;
    bench::report(state, "confirm", confirm);
}

BENCHMARK_CAPTURE(saveAndVoidOut, Issue100Lines, StockDocumentKind::Issue)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(saveAndVoidOut, Transfer100Lines, StockDocumentKind::Transfer)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(saveAndVoidOut, Adjustment100Lines, StockDocumentKind::Adjustment)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// ------------------------------------------------- the offset page itself

// A company of 200,000 open lots (20,000 receipts of 10 lines, nothing
// taken from them); BENCH_PAGE_RECEIPTS makes it smaller.
QString openLotsFile() {
    bench::CompanySize s = companySize();
    s.contacts = 20;
    s.receipts = bench::environmentInt("BENCH_PAGE_RECEIPTS", 20000);
    s.openings = 0;
    s.issues = 0;
    s.transfers = 0;
    s.adjustments = 0;
    s.writeOffs = 0;
    s.voidEvery = 0;
    s.invoices = 0;
    s.purchaseOrders = 0;
    s.creditNotes = 0;
    s.debitNotes = 0;
    return bench::freshCopy(bench::companyFile(bench::dataFolder(), s), "open_lots.zqv");
}

// Opening the offset page over every open lot (the query, its rows read
// into the data set with the page's handlers attached) beside the bare
// SELECT stepped through the C API into memory; then Confirm of 100
// picks on it.
void BM_OffsetPageOpenLots(benchmark::State& state) {
    db::Connection c;
    c.open(openLotsFile());
    OffsetPage page(c, QString());
    const QByteArray floorSql = TLotPicks::baseSql().toUtf8();
    std::size_t floorBytes = 0;
    QRandomGenerator random(7);
    bench::Samples open, select, confirm;
    int rows = 0;
    page.open();
    for (auto _ : state) {
        for (int r = 0; r < kRepetitions; ++r) {
            bench::timeInTurns(
                r, open, [&] { rows = page.open(); }, select,
                [&] { bench::selectIntoMemory(c.handle(), floorSql, {}, &floorBytes); });
            page.pick(random, kLines);
            double ms = 0;
            if (page.confirm(&ms).size() != std::size_t(kLines)) {
                throw std::runtime_error("confirm: not every pick became a line");
            }
            confirm.add(ms);
        }
    }
    state.counters["rows"] = rows;
    bench::report(state, "open", open);
    bench::report(state, "select", select);
    bench::reportRatio(state, "ratio", open, select);
    bench::report(state, "confirm", confirm);
}
BENCHMARK(BM_OffsetPageOpenLots)->Iterations(1)->Unit(benchmark::kMillisecond);

// --------------------------------------------------------------- write-off

// The write-off page over every lot with stock and a cost left, new costs
// typed on `count` random lots through the page's handlers, and Confirm.
std::vector<stock::StockDocumentLine> writeOffPicks(db::Connection& c, QRandomGenerator& random,
                                                    int count) {
    TLotPicks handlers;
    handlers.setConnection(&c);
    db::DataSet page(QStringLiteral("queWOStockIn"));
    page.setConnection(&c);
    handlers.attachWriteOffPage(page);
    page.setSql(TLotPicks::writeOffSql());
    page.open();
    std::vector<int> rows(std::size_t(page.recordCount()));
    for (int r = 0; r < page.recordCount(); ++r) {
        rows[std::size_t(r)] = r;
    }
    for (int n = 0; n < count && n < int(rows.size()); ++n) {
        std::swap(rows[std::size_t(n)],
                  rows[std::size_t(n + random.bounded(int(rows.size()) - n))]);
        page.moveTo(rows[std::size_t(n)]);
        page.edit();
        const Currency cost = page.asCurrency(QStringLiteral("New_Cost"));
        page.setValue(QStringLiteral("ProposedCost"),
                      QVariant::fromValue(Currency::fromRaw(cost.raw() * 9 / 10)));
    }
    return stock::ConfirmWriteOffPicks(page);
}

// The write-off's statements bare: each line's item, location, unit and
// lot read as the engine checks them, then header, lines and the lots'
// new costs in one transaction; the void walks each lot's later live
// write-offs and gives the cost back.
class WriteOffFloor : bench::DocumentFloor {
  public:
    explicit WriteOffFloor(db::Connection& c) : bench::DocumentFloor(c) {}

    qint64 save(const std::vector<stock::StockDocumentLine>& lines) {
        checkWithLots(lines,
                      "SELECT ItemID, LocID, Balance, New_Cost FROM StockIn WHERE AutoKey = ?");
        sql("BEGIN IMMEDIATE").run();
        Currency gross;
        for (const auto& l : lines) {
            gross += l.UCost;
        }
        sql("INSERT INTO WriteOff (WriteOffDate, Status, Remarks, GrossTotal, NetTotal, "
            "CreatedBy, ModifiedBy, CreatedAt, ModifiedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .with("2024-06-01", "", "", gross, gross, "BENCH", "BENCH", "2024-06-01 10:00:00",
                  "2024-06-01 10:00:00")
            .run();
        const qint64 id = sqlite3_last_insert_rowid(db_);
        int num = 0;
        for (const auto& l : lines) {
            sql("INSERT INTO WriteOffDetail (WriteOffID, Num, ItemID, ItemDesc, LocID, Qty, "
                "Factor, UOM, Notes, Batch, SerialNo, ExpDate, UCost, Original_Cost, Discount, "
                "Tax, ExtCost, Voided, StockInKey) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, 0, 0, ?, 0, ?)")
                .with(id, ++num, l.ItemID, l.ItemDesc, l.LocID, l.Qty, l.Factor, l.UOM, l.Notes,
                      l.Batch, l.SerialNo, nullptr, l.UCost, l.Original_Cost, l.ExtCost,
                      l.StockInKey)
                .run();
        }
        for (const auto& l : lines) {
            if (sql("UPDATE StockIn SET New_Cost = ?, Proposed = 0, \"All\" = 0, ProposedUOM = "
                    "UOM, ProposedFactor = Factor, ConvertedFactor = 1, ProposedCost = ? WHERE "
                    "AutoKey = ? AND Balance = ? AND ROUND(New_Cost, 4) = ?")
                    .with(l.UCost, l.UCost, l.StockInKey, l.Balance, l.New_Cost)
                    .run() != 1) {
                throw std::runtime_error("floor: a lot changed");
            }
        }
        sql("COMMIT").run();
        return id;
    }

    void voidWriteOff(qint64 id) {
        beginVoid("WriteOff", "WriteOffID", id, false);
        struct Line {
            int num;
            qint64 lot;
            Currency cost;
        };
        std::vector<Line> lines;
        Sql& read =
            sql("SELECT Num, StockInKey, Original_Cost FROM WriteOffDetail WHERE "
                "WriteOffID = ? AND Voided = 0 ORDER BY Num");
        read.with(id);
        while (read.row()) {
            lines.push_back(
                {int(read.integer(0)), read.integer(1), Currency::fromDouble(read.real(2))});
        }
        for (const Line& l : lines) {
            sql("SELECT 1 FROM StockIn WHERE AutoKey = ?").with(l.lot).run();
            Sql& next =
                sql("SELECT WriteOffID, Num FROM WriteOffDetail WHERE StockInKey = ? AND "
                    "Voided = 0 AND (WriteOffID > ? OR (WriteOffID = ? AND Num > ?)) "
                    "ORDER BY WriteOffID, Num LIMIT 1");
            next.with(l.lot, id, id, l.num);
            if (next.row()) {
                const qint64 laterId = next.integer(0);
                const qint64 laterNum = next.integer(1);
                next.reset();
                sql("UPDATE WriteOffDetail SET Original_Cost = ? WHERE WriteOffID = ? AND Num = ?")
                    .with(l.cost, laterId, laterNum)
                    .run();
            } else {
                next.reset();
                sql("UPDATE StockIn SET New_Cost = ?, ProposedCost = ? WHERE AutoKey = ?")
                    .with(l.cost, l.cost, l.lot)
                    .run();
            }
            sql("UPDATE WriteOffDetail SET Voided = 1 WHERE WriteOffID = ? AND Num = ?")
                .with(id, l.num)
                .run();
        }
        sql("COMMIT").run();
    }
};

// Saves and voids a write-off of 100 lots picked on its page through the
// engine and the floor in turns, each on its own connection to one fresh
// copy of the generated company.
void BM_WriteOff100Lots(benchmark::State& state) {
    FreshCompany company;
    WriteOffFloor floor(company.floorConnection);
    QRandomGenerator random(42);
    stock::StockDocumentHeader h;
    h.TranDate = QDate(2024, 6, 1);
    std::vector<stock::StockDocumentLine> engineLines, floorLines;
    Side engine = engineSide(company.ctx, StockDocumentKind::WriteOff, h, engineLines);
    engine.prepare = [&](bool) {
        engineLines = writeOffPicks(company.engineConnection, random, kLines);
    };
    Side floorSide;
    floorSide.prepare = [&](bool) {
        floorLines = writeOffPicks(company.floorConnection, random, kLines);
    };
    floorSide.save = [&] { return floor.save(floorLines); };
    floorSide.voidDocument = [&](qint64 id) { floor.voidWriteOff(id); };
    saveAndVoidInTurns(state, company, engine, floorSide);
}
BENCHMARK(BM_WriteOff100Lots)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- assembly

// The assembly's statements bare: the header's item, unit and location,
// each material line's item, location, unit and lot read as the engine
// checks them; then both counters, the internal issue with its stock-out
// rows, totals and lots, the internal receipt with its lot and totals,
// and the BOM with its lines, in one transaction. The void gives the
// receipt's lot and totals back and deletes it, gives the materials back
// to their lots and deletes the issue, and flags the BOM.
class AssemblyFloor : bench::DocumentFloor {
  public:
    explicit AssemblyFloor(db::Connection& c) : bench::DocumentFloor(c) {}

    void save(const QString& bomId, const std::vector<stock::StockDocumentLine>& lines) {
        const QString item = QStringLiteral("KIT");
        const QString loc = bench::locationId(0);
        sql("SELECT 1 FROM Location WHERE LocID = ?").with(loc).run();
        sql("SELECT ItemDesc, UOM, Serialized, StkType, BOMContainer FROM Item WHERE ItemID = ?")
            .with(item)
            .run();
        sql("SELECT Factor FROM Conversion WHERE UOMID = ? AND ConvertedUOM = ?")
            .with("PC", "PC")
            .run();
        Currency material;
        checkWithLots(lines,
                      "SELECT AutoKey, ItemID, Type, LocID, DocNo, Num, TransferType, Qty, "
                      "Original_Qty, Balance, Factor FROM StockIn WHERE AutoKey = ?");
        for (const auto& l : lines) {
            material += l.ExtCost;
        }
        const Currency labour = Currency::fromRaw(50000);
        const Currency other = Currency::fromRaw(10000);
        const Currency total = material + labour + other;
        exec("BEGIN IMMEDIATE");
        sql("SELECT Voided, IssDocNo, RecDocNo FROM BOM WHERE BOMID = ?").with(bomId).run();
        Sql& counters = sql("SELECT IssDocNo, RecDocNo FROM Company LIMIT 1");
        counters.with().row();
        const qint64 issue = counters.integer(0);
        const qint64 receipt = counters.integer(1);
        counters.reset();
        sql("UPDATE Company SET IssDocNo = ?, RecDocNo = ?").with(issue + 1, receipt + 1).run();
        issueHeader(issue, "I", kInternal, bomId, material, material);
        issueLines(issue, lines, "I", kInternal);
        for (const auto& l : lines) {
            const double left = l.Balance - l.Qty * l.ConvertedFactor;
            one(sql(totals::kTakeIssue).with(left, l.StockInKey, l.Balance, l.New_Cost));
        }
        sql("UPDATE Issue SET NetTotal = ? WHERE DocNo = ?").with(total, issue).run();
        sql("SELECT Tax1, Tax2 FROM Company LIMIT 1").with().run();
        stock::StockDocumentLine unit;
        unit.ItemID = item;
        unit.LocID = loc;
        unit.ItemDesc = QStringLiteral("Kit");
        unit.Qty = 1;
        unit.Factor = 1;
        unit.UOM = QStringLiteral("PC");
        unit.UCost = unit.Original_Cost = unit.ExtCost = total;
        receiptHeader(receipt, "I", kInternal, bomId, material, total, labour + other);
        receiptLines(receipt, {unit}, "I", kInternal, false);
        sql("INSERT INTO BOM (BOMID, ItemID, ItemDesc, UOM, LocID, \"Date\", Status, Batch, "
            "SerialNo, ExpDate, Remarks, MaterialCost, LabourCost, OtherCost, TotalCost, "
            "IssDocNo, RecDocNo, Voided, Report, CreatedBy, ModifiedBy, CreatedAt, ModifiedAt) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?)")
            .with(bomId, item, "Kit", "PC", loc, "2024-06-01", "", "", "", nullptr, "", material,
                  labour, other, total, issue, receipt, "BENCH", "BENCH", "2024-06-01 10:00:00",
                  "2024-06-01 10:00:00")
            .run();
        for (const auto& l : lines) {
            sql("INSERT INTO BOMDetail (BOMID, ItemID, ItemDesc, LocID, Qty, Factor, UOM, Notes, "
                "Batch, SerialNo, ExpDate, UCost, Original_Cost, Discount, Tax, ExtCost, Voided) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)")
                .with(bomId, l.ItemID, l.ItemDesc, l.LocID, l.Qty, l.Factor, l.UOM, "", "", "",
                      nullptr, l.UCost, l.Original_Cost, 0.0, 0.0, l.ExtCost)
                .run();
        }
        exec("COMMIT");
    }

    void voidAssembly(const QString& bomId) {
        exec("BEGIN IMMEDIATE");
        Sql& bom = sql("SELECT Voided, IssDocNo, RecDocNo FROM BOM WHERE BOMID = ?");
        bom.with(bomId).row();
        const qint64 issue = bom.integer(1);
        const qint64 receipt = bom.integer(2);
        bom.reset();
        one(sql("UPDATE BOM SET Voided = 1 WHERE BOMID = ? AND Voided = 0").with(bomId));
        const auto [receiptType, receiptId] = generated("Receive", receipt);
        struct Line {
            int num;
            QString item, loc;
            double qty, factor;
            Currency value;
        };
        std::vector<Line> made;
        Sql& read = sql(
            "SELECT Num, ItemID, LocID, Qty, Factor, ExtCost FROM ReceiveDetail WHERE DocNo = ? "
            "ORDER BY Num");
        read.with(receipt);
        while (read.row()) {
            made.push_back({int(read.integer(0)), read.text(1), read.text(2), read.real(3),
                            read.real(4), Currency::fromDouble(read.real(5))});
        }
        for (const Line& l : made) {
            reverseLot(l.item, "R", receipt, l.num, 1);
            receiptTotalsBack(l.item, l.loc, receiptType, receiptId, l.qty / l.factor, l.value);
        }
        deleteDocument("Receive", receipt);
        const auto [issueType, issueId] = generated("Issue", issue);
        reverseIssue(issue, issueType, issueId);
        deleteDocument("Issue", issue);
        sql("UPDATE BOMDetail SET Voided = 1 WHERE BOMID = ?").with(bomId).run();
        exec("COMMIT");
    }

  private:
    // The party of a document the assembly generated.
    std::pair<QString, QString> generated(const char* table, qint64 docNo) {
        Sql& st = sql(QStringLiteral("SELECT Type, ID FROM %1 WHERE DocNo = ? AND Type = ?")
                          .arg(QLatin1String(table)));
        st.with(docNo, "I").row();
        std::pair<QString, QString> party{st.text(0), st.text(1)};
        st.reset();
        return party;
    }
    void deleteDocument(const char* table, qint64 docNo) {
        sql(QStringLiteral("DELETE FROM %1Detail WHERE DocNo = ?").arg(QLatin1String(table)))
            .with(docNo)
            .run();
        sql(QStringLiteral("DELETE FROM %1 WHERE DocNo = ?").arg(QLatin1String(table)))
            .with(docNo)
            .run();
    }

    const QString kInternal = QStringLiteral("Internal");
};

// Saves and voids an assembly of 100 material lines picked on its offset
// page through the engine and the floor in turns, each on its own
// connection to one fresh copy of the generated company with an item
// KIT to assemble.
void BM_Assembly100Lines(benchmark::State& state) {
    FreshCompany company;
    company.engineConnection.exec(QStringLiteral(
        "INSERT INTO Item (ItemID, ItemDesc, UOM, BOMContainer) VALUES ('KIT', 'Kit', 'PC', 1)"));
    company.engineConnection.exec(QStringLiteral(
        "INSERT INTO Inventory (LocID, ItemID, UOM) SELECT LocID, 'KIT', 'PC' FROM Location"));
    AssemblyFloor floor(company.floorConnection);
    OffsetPage enginePage(company.engineConnection, QString());
    OffsetPage floorPage(company.floorConnection, QString());
    QRandomGenerator random(42);
    std::vector<stock::StockDocumentLine> engineLines, floorLines;
    int made = 0;
    QString bomIds[2];
    // Each side picks on a page read afresh; the other side's assembled
    // unit is no material of this one.
    const auto materials = [&random](OffsetPage& page) {
        page.open();
        page.pick(random, kLines);
        double ms = 0;
        std::vector<stock::StockDocumentLine> lines = page.confirm(&ms);
        std::erase_if(lines, [](const auto& l) { return l.ItemID == QLatin1String("KIT"); });
        return lines;
    };
    Side engine;
    engine.prepare = [&](bool) { engineLines = materials(enginePage); };
    engine.save = [&] {
        stock::AssemblyHeader h;
        h.BOMID = bomIds[0] = QStringLiteral("E%1").arg(++made);
        h.ItemID = QStringLiteral("KIT");
        h.UOM = QStringLiteral("PC");
        h.LocID = bench::locationId(0);
        h.Date = QDate(2024, 6, 1);
        h.LabourCost = Currency::fromRaw(50000);
        h.OtherCost = Currency::fromRaw(10000);
        auto result = stock::SaveAssembly(company.ctx, h, engineLines);
        if (!result.ok) {
            failed(result);
        }
        return qint64(made);
    };
    engine.voidDocument = [&](qint64) {
        auto result = stock::VoidAssembly(company.ctx, bomIds[0]);
        if (!result.ok) {
            failed(result);
        }
    };
    Side floorSide;
    floorSide.prepare = [&](bool) { floorLines = materials(floorPage); };
    floorSide.save = [&] {
        bomIds[1] = QStringLiteral("F%1").arg(++made);
        floor.save(bomIds[1], floorLines);
        return qint64(made);
    };
    floorSide.voidDocument = [&](qint64) { floor.voidAssembly(bomIds[1]); };
    saveAndVoidInTurns(state, company, engine, floorSide);
}
BENCHMARK(BM_Assembly100Lines)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QCoreApplication>(argc, argv);
}
