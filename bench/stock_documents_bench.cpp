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

#include "bench/bench_support.h"
#include "bench/company_generator.h"
#include "platform/db/connection.h"
#include "platform/os/message_service.h"
#include "stock/engine/stock_document_engine.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QRandomGenerator>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace {

using db::Currency;
using stock::StockDocumentKind;

bench::CompanySize companySize() {
    return bench::companySizeFromEnvironment();
}

const QString kVendor = QStringLiteral("V001");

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

// One prepared statement of the C API; values bound by their own types,
// texts as the UTF-8 the file holds.
class Sql {
  public:
    Sql(sqlite3* db, const char* text) : db_(db) {
        if (sqlite3_prepare_v3(db, text, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) !=
            SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db));
        }
    }
    ~Sql() { sqlite3_finalize(st_); }
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;

    template <typename... Values>
    Sql& with(const Values&... values) {
        sqlite3_reset(st_);
        int i = 0;
        (put(++i, values), ...);
        return *this;
    }
    bool row() {
        const int rc = sqlite3_step(st_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
        return rc == SQLITE_ROW;
    }
    int run() {
        while (row()) {
        }
        return sqlite3_changes(db_);
    }
    void reset() { sqlite3_reset(st_); }
    double real(int col) const { return sqlite3_column_double(st_, col); }
    qint64 integer(int col) const { return sqlite3_column_int64(st_, col); }
    QString text(int col) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st_, col)));
    }

  private:
    void put(int i, double v) { sqlite3_bind_double(st_, i, v); }
    void put(int i, qint64 v) { sqlite3_bind_int64(st_, i, v); }
    void put(int i, int v) { sqlite3_bind_int64(st_, i, v); }
    void put(int i, Currency v) { sqlite3_bind_double(st_, i, v.toDouble()); }
    void put(int i, std::nullptr_t) { sqlite3_bind_null(st_, i); }
    void put(int i, const QString& v) {
        const QByteArray t = v.toUtf8();
        sqlite3_bind_text(st_, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    void put(int i, const char* v) { sqlite3_bind_text(st_, i, v, -1, SQLITE_STATIC); }

    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

class Floor {
  public:
    explicit Floor(db::Connection& c) : db_(c.handle()) {}

    qint64 saveReceipt(const std::vector<stock::StockDocumentLine>& lines) {
        check(lines, true);
        exec("BEGIN IMMEDIATE");
        Sql& counter = sql("SELECT \"RecDocNo\" FROM Company LIMIT 1");
        counter.with().row();
        const qint64 docNo = counter.integer(0);
        sql("UPDATE Company SET \"RecDocNo\" = ?").with(docNo + 1).run();
        Currency gross;
        for (const auto& l : lines) {
            gross += l.ExtCost;
        }
        sql("INSERT INTO \"Receive\" (\"DocNo\", \"Type\", \"ID\", \"TranDate\", \"RefNo\", "
            "\"Status\", \"GrossTotal\", \"NetTotal\", \"CreatedBy\", \"ModifiedBy\", "
            "\"CreatedAt\", \"ModifiedAt\", \"Discount\", \"Discount$\", \"ApplyTax1\", \"Tax1\", "
            "\"Tax1%\", \"ApplyTax2\", \"Tax2\", \"Tax2%\", \"ApplyShpCost\", \"ShpCost\") VALUES "
            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .with(docNo, "V", kVendor, "2024-06-01", "", "", gross, gross, "BENCH", "BENCH",
                  "2024-06-01 10:00:00", "2024-06-01 10:00:00", 0.0, 0.0, 0, "", 0.0, 0, "", 0.0, 1,
                  0.0)
            .run();
        int num = 0;
        for (const auto& l : lines) {
            line("\"ReceiveDetail\"", docNo, ++num, l);
            const double q = l.Qty / l.Factor;
            one(sql("UPDATE Inventory SET PtdRecQ = PtdRecQ + ?, PtdRecV = ROUND(PtdRecV + ?, "
                    "4) WHERE LocID = ? AND ItemID = ?")
                    .with(q, l.ExtCost, l.LocID, l.ItemID));
            one(sql("UPDATE Contact SET PtdRecV = ROUND(PtdRecV + ?, 4) WHERE Type = ? AND ID = ?")
                    .with(l.ExtCost, "V", kVendor));
            Sql& price =
                sql("SELECT AutoKey, \"Max\", \"Min\", \"Last\", \"New\" FROM PriceSchedule WHERE "
                    "Type = ? AND ID = ? AND LocID = ? AND ItemID = ?");
            price.with("V", kVendor, l.LocID, l.ItemID).row();
            const qint64 key = price.integer(0);
            const Currency cost = l.UCost.times(l.Factor);
            const Currency max = std::max(Currency::fromDouble(price.real(1)), cost);
            const Currency min =
                price.integer(4) ? cost : std::min(Currency::fromDouble(price.real(2)), cost);
            sql("SELECT MAX(TranDate) AS MaxDate FROM Receive WHERE Voided = 0").with().run();
            sql("UPDATE PriceSchedule SET \"Max\" = ?, \"Min\" = ?, \"Last\" = ?, \"New\" = ? "
                "WHERE AutoKey = ?")
                .with(max, min, cost, 0, key)
                .run();
            one(sql("UPDATE Inventory SET OnHand = OnHand + ? WHERE LocID = ? AND ItemID = ?")
                    .with(q, l.LocID, l.ItemID));
            one(sql("UPDATE Item SET BalQty = BalQty + ? WHERE ItemID = ?").with(q, l.ItemID));
            lot(l, "R", docNo, num, 1);
        }
        exec("COMMIT");
        return docNo;
    }

    qint64 saveOpening(const std::vector<stock::StockDocumentLine>& lines) {
        check(lines, false);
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
            one(sql("UPDATE Inventory SET OnHand = OnHand + ?, OpenBal = OpenBal + ?, OpenCost = "
                    "ROUND(OpenCost + ?, 4) WHERE LocID = ? AND ItemID = ?")
                    .with(q, q, l.ExtCost, l.LocID, l.ItemID));
            one(sql("UPDATE Item SET BalQty = BalQty + ?, OpenBal = OpenBal + ?, OpenCost = "
                    "ROUND(OpenCost + ?, 4) WHERE ItemID = ?")
                    .with(q, q, l.ExtCost, l.ItemID));
            lot(l, "O", docNo, num, 0);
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
            Sql& lotRead = sql(
                "SELECT AutoKey, Qty, Original_Qty, Balance, Original_Cost, New_Cost FROM StockIn "
                "WHERE ItemID = ? AND Type = ? AND DocNo = ? AND Num = ?");
            lotRead.with(l.item, receipt ? "R" : "O", docNo, l.num).row();
            const qint64 key = lotRead.integer(0);
            sql("SELECT 1 FROM TransferDetail WHERE Voided = 0 AND StockInKey = ? LIMIT 1")
                .with(key)
                .run();
            sql("DELETE FROM StockIn WHERE ItemID = ? AND Type = 'T' AND DocNo = ? AND Num = ? "
                "AND TransferType = ?")
                .with(l.item, docNo, l.num, receipt ? 1 : 2)
                .run();
            sql("DELETE FROM StockIn WHERE AutoKey = ?").with(key).run();
            const double q = l.qty / l.factor;
            if (receipt) {
                one(sql("UPDATE Inventory SET PtdRecQ = PtdRecQ - ?, PtdRecV = ROUND(PtdRecV - ?, "
                        "4), OnHand = OnHand - ? WHERE LocID = ? AND ItemID = ?")
                        .with(q, l.value, q, l.loc, l.item));
                one(sql("UPDATE Item SET BalQty = BalQty - ? WHERE ItemID = ?").with(q, l.item));
                one(sql("UPDATE Contact SET PtdRecV = ROUND(PtdRecV - ?, 4) WHERE Type = ? AND ID "
                        "= ?")
                        .with(l.value, type, id));
            } else {
                one(sql("UPDATE Inventory SET OpenBal = OpenBal - ?, OpenCost = ROUND(OpenCost - "
                        "?, 4), OnHand = OnHand - ? WHERE LocID = ? AND ItemID = ?")
                        .with(q, l.value, q, l.loc, l.item));
                one(sql("UPDATE Item SET OpenBal = OpenBal - ?, OpenCost = ROUND(OpenCost - ?, 4), "
                        "BalQty = BalQty - ? WHERE ItemID = ?")
                        .with(q, l.value, q, l.item));
            }
            sql(QStringLiteral("UPDATE %1 SET Voided = 1 WHERE \"DocNo\" = ? AND Num = ?")
                    .arg(QLatin1String(detail)))
                .with(docNo, l.num)
                .run();
            if (receipt) {
                Sql& price =
                    sql("SELECT AutoKey FROM PriceSchedule WHERE Type = ? AND ID = ? AND LocID = ? "
                        "AND ItemID = ?");
                price.with(type, id, l.loc, l.item).row();
                const qint64 key = price.integer(0);
                Sql& live = sql(
                    "SELECT d.\"UCost\", d.Factor FROM \"ReceiveDetail\" AS d JOIN \"Receive\" AS "
                    "h ON h.DocNo = d.DocNo WHERE d.ItemID = ? AND d.LocID = ? AND d.Voided = 0 "
                    "AND h.Type = ? AND h.ID = ?");
                live.with(l.item, l.loc, type, id);
                Currency max, min;
                bool any = false;
                while (live.row()) {
                    const Currency c = Currency::fromDouble(live.real(0)).times(live.real(1));
                    max = any ? std::max(max, c) : c;
                    min = any ? std::min(min, c) : c;
                    any = true;
                }
                sql("UPDATE PriceSchedule SET \"Max\" = ?, \"Min\" = ? WHERE AutoKey = ?")
                    .with(max, min, key)
                    .run();
            }
        }
        exec("COMMIT");
    }

  private:
    Sql& sql(const QString& text) {
        auto it = cache_.find(text);
        if (it == cache_.end()) {
            it = cache_.emplace(text, std::make_unique<Sql>(db_, text.toUtf8().constData())).first;
        }
        return *it->second;
    }
    Sql& sql(const char* text) { return sql(QString::fromUtf8(text)); }
    void exec(const char* text) {
        // A statement left on a row would keep its read lock past the
        // commit, and hold the other connection off.
        for (auto& [sqlText, st] : cache_) {
            st->reset();
        }
        if (sqlite3_exec(db_, text, nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
    }
    static void one(Sql& st) {
        if (st.run() != 1) {
            throw std::runtime_error("floor: a row to change is missing");
        }
    }
    // The engine's checks before its transaction: the contact, then each
    // line's item, location and unit.
    void check(const std::vector<stock::StockDocumentLine>& lines, bool contact) {
        if (contact) {
            sql("SELECT 1 FROM Contact WHERE Type = ? AND ID = ?").with("V", kVendor).run();
        }
        for (const auto& l : lines) {
            sql("SELECT 1 FROM Item WHERE ItemID = ?").with(l.ItemID).run();
            sql("SELECT 1 FROM Location WHERE LocID = ?").with(l.LocID).run();
            sql("SELECT 1 FROM UOM WHERE UOMID = ?").with(l.UOM).run();
        }
    }
    void line(const char* table, qint64 docNo, int num, const stock::StockDocumentLine& l) {
        sql(QStringLiteral("INSERT INTO %1 (DocNo, Num, LocID, ItemID, ItemDesc, Notes, Batch, "
                           "SerialNo, ExpDate, Qty, Factor, UOM, UCost, Original_Cost, Discount, "
                           "\"Discount$\", Tax, ExtCost, Voided) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)")
                .arg(QLatin1String(table)))
            .with(docNo, num, l.LocID, l.ItemID, l.ItemDesc, "", "", "", nullptr, l.Qty, l.Factor,
                  l.UOM, l.UCost, l.Original_Cost, 0.0, 0.0, 0.0, l.ExtCost)
            .run();
    }
    void lot(const stock::StockDocumentLine& l, const char* type, qint64 docNo, int num,
             int action) {
        sql("INSERT INTO StockIn (ItemID, Type, DocNo, Num, LocID, TranDate, Batch, SerialNo, "
            "ExpDate, Notes, Qty, Original_Qty, Balance, Factor, ProposedFactor, ConvertedFactor, "
            "Proposed, UOM, ProposedUOM, Original_Cost, New_Cost, ProposedCost, Action, "
            "Serialized, StkType, \"All\", TransferType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, 1, 0, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)")
            .with(l.ItemID, type, docNo, num, l.LocID, "2024-06-01", "", "", nullptr, "", l.Qty,
                  l.Qty, l.Qty, l.Factor, l.Factor, l.UOM, l.UOM, l.UCost, l.UCost, l.UCost, action,
                  0, 0, 0)
            .run();
    }

    sqlite3* db_;
    std::unordered_map<QString, std::unique_ptr<Sql>> cache_;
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

// Saves and voids `kind` through the engine and the floor in turns, each
// on its own connection to one fresh copy of the generated company.
void saveAndVoid(benchmark::State& state, StockDocumentKind kind) {
    const QString file = bench::freshCopy(bench::companyFile(bench::dataFolder(), companySize()),
                                          "stock_documents.zqv");
    db::Connection engineConnection;
    engineConnection.open(file);
    db::Connection floorConnection;
    floorConnection.open(file);
    Floor floor(floorConnection);
    stock::StockDocumentContext ctx;
    ctx.company = &engineConnection;
    ctx.UserID = QStringLiteral("BENCH");
    ctx.now = QDateTime(QDate(2024, 6, 1), QTime(10, 0));
    ctx.preferences.Rec_HisPrice = true;
    const bool receipt = kind == StockDocumentKind::Receive;

    QRandomGenerator random(42);
    bench::Samples engineSave, floorSave, engineVoid, floorVoid;
    const auto turn = [&](bool timed, int r) {
        const auto lines = documentLines(random, kLines);
        stock::StockDocumentHeader h;
        h.Type = QStringLiteral("V");
        h.ID = receipt ? kVendor : QString();
        h.TranDate = QDate(2024, 6, 1);
        qint64 engineDoc = 0;
        qint64 floorDoc = 0;
        const std::function<void()> saves[] = {
            [&] {
                h.DocNo = engineConnection.scalar(QStringLiteral("SELECT RecDocNo FROM Company"))
                              .toLongLong();
                const double start = bench::now();
                auto result = stock::SaveStockDocument(ctx, kind, h, lines);
                const double ms = bench::now() - start;
                if (!result.ok) {
                    failed(result);
                }
                engineDoc = result.DocNo;
                if (timed) {
                    engineSave.add(ms);
                }
            },
            [&] {
                const double start = bench::now();
                floorDoc = receipt ? floor.saveReceipt(lines) : floor.saveOpening(lines);
                if (timed) {
                    floorSave.add(bench::now() - start);
                }
            }};
        const std::function<void()> voids[] = {[&] {
                                                   const double start = bench::now();
                                                   auto result = stock::VoidStockDocument(
                                                       ctx, kind, engineDoc);
                                                   if (!result.ok) {
                                                       failed(result);
                                                   }
                                                   if (timed) {
                                                       engineVoid.add(bench::now() - start);
                                                   }
                                               },
                                               [&] {
                                                   const double start = bench::now();
                                                   floor.voidDocument(receipt, floorDoc);
                                                   if (timed) {
                                                       floorVoid.add(bench::now() - start);
                                                   }
                                               }};
        // Each side goes first in turn.
        saves[r % 2]();
        saves[1 - r % 2]();
        voids[r % 2]();
        voids[1 - r % 2]();
    };
    turn(false, 0);
    for (auto _ : state) {
        for (int r = 0; r < kRepetitions; ++r) {
            turn(true, r);
        }
    }
    bench::report(state, "save_engine", engineSave);
    bench::report(state, "save_floor", floorSave);
    bench::reportRatio(state, "save_ratio", engineSave, floorSave);
    bench::report(state, "void_engine", engineVoid);
    bench::report(state, "void_floor", floorVoid);
    bench::reportRatio(state, "void_ratio", engineVoid, floorVoid);
}

void BM_Receipt100Lines(benchmark::State& state) {
    saveAndVoid(state, StockDocumentKind::Receive);
}
BENCHMARK(BM_Receipt100Lines)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpeningBalance100Lines(benchmark::State& state) {
    saveAndVoid(state, StockDocumentKind::OpeningBalance);
}
BENCHMARK(BM_OpeningBalance100Lines)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
