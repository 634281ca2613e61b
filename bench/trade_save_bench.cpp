// Part of trade_bench (its main is trade_bench.cpp's).
//
// Trade documents of 100 lines saved and voided through the trade engine
// on the generated company, beside the floor: the same statements,
// prepared through the SQLite C API and run bare in one transaction each
// (the same checks before it, the same numbers taken, the same rows
// written, posted and reversed):
//
//   BM_InvoiceWithIssue100Lines  an invoice in issue mode, its lines picked
//                                from 100 open lots, with its generated
//                                Issue and the sales price history kept;
//   BM_PurchaseWithReceive100Lines  a purchase order with its generated
//                                Receive (100 new lots), the purchase and
//                                receipt price histories kept.
//   BM_TwoWorkstations50InvoicesEach  two processes of this program
//                                saving 50 one-line invoices each from the
//                                same ten lots at once.
//
// Every run works on a fresh, fsynced copy; each side saves and voids one
// untimed document first; the sides take turns going first. Goal: at most
// 1.5x the floor and under 80 ms. Counters: min and median (ms) of each
// side and the ratios of engine to floor.

#include "bench/bench_support.h"
#include "bench/c_api_statement.h"
#include "bench/company_generator.h"
#include "bench/document_floor.h"
#include "bench/running_totals_sql.h"
#include "platform/db/connection.h"
#include "platform/os/message_service.h"
#include "trade/engine/trade_document_engine.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdio>
#include <cstring>

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <unordered_map>

namespace {

using bench::Sql;
namespace totals = bench::totals;
using db::Currency;
using K = TradeDocumentKind;

// The generated company of trade_bench: its invoices (BENCH_INVOICES) with
// the stock history beneath.
QString companyOf() {
    return bench::companyFile(bench::dataFolder(), bench::tradeCompanySizeFromEnvironment());
}

const QString kCustomer = QStringLiteral("C001");
const QString kVendor = QStringLiteral("V001");
const int kLines = 100;
const int kRepetitions = bench::environmentInt("BENCH_REPETITIONS", 20);

// ------------------------------------------------------------ the lines

// 100 typed lines at random items and locations.
std::vector<trade::TradeDocumentLine> typedLines(QRandomGenerator& random) {
    const bench::CompanySize s = bench::companySizeFromEnvironment();
    std::vector<trade::TradeDocumentLine> lines;
    for (int n = 0; n < kLines; ++n) {
        const bool box = random.bounded(2) == 1;
        trade::TradeDocumentLine l;
        l.ItemID = bench::itemId(random.bounded(s.items));
        l.LocID = bench::locationId(random.bounded(s.locations));
        l.ItemDesc = QStringLiteral("Item %1").arg(n);
        l.UOM = box ? QStringLiteral("BOX") : QStringLiteral("PC");
        l.Factor = box ? 1.0 / 12 : 1.0;
        l.Qty = 1 + random.bounded(40);
        l.UPrice = Currency::fromRaw(10000 + random.bounded(300000));
        l.Original_Price = l.UPrice;
        l.ExtPrice = l.UPrice.times(l.Qty);
        lines.push_back(l);
    }
    return lines;
}

// One unit taken from each of 100 random open lots, as Confirm makes the
// lines, read on `c` as the offset page reads them.
const char* const kLotColumns = "AutoKey, ItemID, LocID, UOM, Factor, Balance, New_Cost";

// One unit of the lot on the current row of a statement over kLotColumns,
// at `price`.
trade::TradeDocumentLine unitOfLot(db::Statement& st, Currency price) {
    trade::TradeDocumentLine l;
    l.StockInKey = st.value(0).toLongLong();
    l.ItemID = st.value(1).toString();
    l.LocID = st.value(2).toString();
    l.UOM = st.value(3).toString();
    l.Factor = st.value(4).toDouble();
    l.Balance = st.value(5).toDouble();
    l.New_Cost = st.value(6).value<Currency>();
    l.ConvertedFactor = 1;
    l.Qty = 1;
    l.UPrice = price;
    l.Original_Price = l.UPrice.times(l.Factor);
    l.ExtPrice = l.UPrice;
    return l;
}

std::vector<trade::TradeDocumentLine> pickedLines(db::Connection& c, QRandomGenerator& random) {
    std::vector<trade::TradeDocumentLine> lines;
    db::Statement st(c, QStringLiteral("SELECT %1 FROM StockIn WHERE Balance >= 1 ORDER BY "
                                       "random() LIMIT ?")
                            .arg(QLatin1String(kLotColumns)));
    st.bind(1, kLines);
    while (st.next()) {
        lines.push_back(unitOfLot(st, Currency::fromRaw(10000 + random.bounded(300000))));
    }
    return lines;
}

// ------------------------------------------------------------ the floor

// A trade kind's tables and columns, as the floor names them.
struct FloorKind {
    const char* header;
    const char* detail;
    const char* qty;    // period quantity of Inventory
    const char* value;  // period value of Inventory and Contact
    const char* counter;
    const char* prefix;
    const char* orderNo;  // the header's order-number column
    const char* takenBy;
};
const FloorKind kInvoiceKind{"Invoice",  "InvoiceDetail", "PtdInvQ", "PtdInvV",
                             "InvDocNo", "InvPre",        "OrderNo", "TakenBy"};
const FloorKind kPurchaseKind{"Purchase", "PurchaseDetail", "PtdPurQ",   "PtdPurV",
                              "PurDocNo", "PurPre",         "YourQuoNo", "PreparedBy"};

class Floor : bench::DocumentFloor {
  public:
    explicit Floor(db::Connection& c) : DocumentFloor(c) {}

    // The invoice and its Issue: `lines` picked from lots.
    qint64 saveInvoice(const std::vector<trade::TradeDocumentLine>& lines) {
        check(lines, "C", kCustomer);
        for (const auto& l : lines) {
            lot(l.StockInKey);
        }
        exec("BEGIN IMMEDIATE");
        const auto [docNo, issNo] = numbers(kInvoiceKind, "IssDocNo");
        const Currency gross = grossOf(lines);
        document(kInvoiceKind, docNo, "C", kCustomer, gross, lines);
        const std::vector<stock::StockDocumentLine> taken = stockLines(lines);
        issueHeader(issNo, "C", kCustomer, QString::number(docNo), gross, gross);
        issueLines(issNo, taken, "C", kCustomer);
        takeLots(taken, totals::kTakeIssue, 0);
        sql("UPDATE Issue SET GrossTotal = ?, NetTotal = ? WHERE DocNo = ?")
            .with(gross, gross, issNo)
            .run();
        exec("COMMIT");
        return docNo;
    }

    // The purchase order and its Receive: 100 new lots.
    qint64 savePurchase(const std::vector<trade::TradeDocumentLine>& lines) {
        check(lines, "V", kVendor);
        exec("BEGIN IMMEDIATE");
        const auto [docNo, recNo] = numbers(kPurchaseKind, "RecDocNo");
        const Currency gross = grossOf(lines);
        document(kPurchaseKind, docNo, "V", kVendor, gross, lines);
        receiptHeader(recNo, "V", kVendor, QString::number(docNo), gross, gross, Currency());
        receiptLines(recNo, stockLines(lines), "V", kVendor, true);
        exec("COMMIT");
        return docNo;
    }

    // The void of either: the period totals and the price history of every
    // source whose history is kept (the receipts, then the kind's own).
    void voidDocument(const FloorKind& k, qint64 docNo) {
        const QString h = quoted(k.header);
        const QString d = quoted(k.detail);
        exec("BEGIN IMMEDIATE");
        Sql& head = sql(QStringLiteral("SELECT Type, ID, Voided FROM %1 WHERE DocNo = ?").arg(h));
        head.with(docNo).row();
        const QString type = head.text(0);
        const QString id = head.text(1);
        head.reset();
        one(sql(QStringLiteral("UPDATE %1 SET Voided = 1 WHERE DocNo = ? AND Voided = 0").arg(h))
                .with(docNo));
        struct Line {
            QString item, loc;
            double qty, factor;
            Currency value;
        };
        std::vector<Line> lines;
        Sql& read = sql(QStringLiteral("SELECT ItemID, LocID, Qty, Factor, ExtPrice FROM %1 WHERE "
                                       "DocNo = ? AND Voided = 0 ORDER BY Num")
                            .arg(d));
        read.with(docNo);
        while (read.row()) {
            lines.push_back({read.text(0), read.text(1), read.real(2), read.real(3),
                             Currency::fromDouble(read.real(4))});
        }
        for (const Line& l : lines) {
            totals(k, -(l.qty / l.factor), -l.value, l.loc, l.item, type, id);
        }
        sql(QStringLiteral("UPDATE %1 SET Voided = 1 WHERE DocNo = ? AND Voided = 0").arg(d))
            .with(docNo)
            .run();
        std::set<std::pair<QString, QString>> done;
        for (const Line& l : lines) {
            if (done.insert({l.loc.toUpper(), l.item.toUpper()}).second) {
                recomputeHistory(
                    type, id, l.loc, l.item,
                    {{"ReceiveDetail", "Receive", "UCost"}, {k.detail, k.header, "UPrice"}});
            }
        }
        exec("COMMIT");
    }

  private:
    static QString quoted(const char* name) {
        return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
    }
    static Currency grossOf(const std::vector<trade::TradeDocumentLine>& lines) {
        Currency gross;
        for (const auto& l : lines) {
            gross += l.ExtPrice;
        }
        return gross;
    }
    // The lines of the generated document.
    static std::vector<stock::StockDocumentLine> stockLines(
        const std::vector<trade::TradeDocumentLine>& lines) {
        std::vector<stock::StockDocumentLine> out;
        for (const auto& l : lines) {
            stock::StockDocumentLine s;
            s.ItemID = l.ItemID;
            s.LocID = l.LocID;
            s.ItemDesc = l.ItemDesc;
            s.Qty = l.Qty;
            s.Factor = l.Factor;
            s.UOM = l.UOM;
            s.UCost = l.UPrice;
            s.Original_Cost = l.Original_Price;
            s.ExtCost = l.ExtPrice;
            s.StockInKey = l.StockInKey;
            s.Balance = l.Balance;
            s.New_Cost = l.New_Cost;
            s.ConvertedFactor = l.ConvertedFactor;
            out.push_back(s);
        }
        return out;
    }
    // The document's number and its generated document's, each counter
    // read and moved on as the numbering does.
    std::pair<qint64, qint64> numbers(const FloorKind& k, const char* generated) {
        sql(QStringLiteral("SELECT Tax1, Tax2, %1 FROM Company LIMIT 1").arg(quoted(k.prefix)))
            .with()
            .run();
        const qint64 docNo = counter(k.counter);
        setCounter(k.counter, docNo + 1);
        counter(generated);
        const qint64 genNo = counter(generated);
        setCounter(generated, genNo + 1);
        return {docNo, genNo};
    }
    qint64 counter(const char* column) {
        Sql& read = sql(QStringLiteral("SELECT %1 FROM Company LIMIT 1").arg(quoted(column)));
        read.with().row();
        const qint64 value = read.integer(0);
        read.reset();
        return value;
    }
    void setCounter(const char* column, qint64 value) {
        sql(QStringLiteral("UPDATE Company SET %1 = ?").arg(quoted(column))).with(value).run();
    }
    // The header, the lines with their totals and price history.
    void document(const FloorKind& k, qint64 docNo, const char* type, const QString& id,
                  Currency gross, const std::vector<trade::TradeDocumentLine>& lines) {
        QStringList columns;
        for (const char* c :
             {"DocNo",          "Type",        "ID",           "TranDate",     "RefNo",
              "Status",         "Shipment",    "Attention",    "Remarks",      "Terms",
              "SlsPerson",      "Discount",    "Discount$",    "ShowDelAdd",   "DeliveryAddType",
              "BillingAddType", "BillingAddr", "DeliveryAddr", k.orderNo,      k.takenBy,
              "Inst",           "GrossTotal",  "ApplyTax1",    "Tax1",         "Tax1%",
              "ApplyTax2",      "Tax2",        "Tax2%",        "ApplyShpCost", "ShpCost",
              "NetTotal",       "CreatedBy",   "ModifiedBy",   "CreatedAt",    "ModifiedAt"}) {
            columns << quoted(c);
        }
        sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(quoted(k.header), columns.join(QStringLiteral(", ")),
                     QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))))
            .with(docNo, type, id, "2024-06-01", "", "", "", "", "", "", "", 0.0, 0.0, 0, "", "",
                  "", "", "", "", "", gross, 0, "", 0.0, 0, "", 0.0, 1, 0.0, gross, "BENCH",
                  "BENCH", "2024-06-01 10:00:00", "2024-06-01 10:00:00")
            .run();
        sql(QStringLiteral("SELECT MAX(TranDate) AS MaxDate FROM %1 WHERE Voided = 0")
                .arg(quoted(k.header)))
            .with()
            .run();
        int num = 0;
        for (const auto& l : lines) {
            sql(QStringLiteral("INSERT INTO %1 (DocNo, Num, LocID, ItemID, ItemDesc, Notes, "
                               "Batch, SerialNo, ExpDate, Qty, Factor, UOM, UPrice, "
                               "Original_Price, Discount, \"Discount$\", Tax, ExtPrice, Voided) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)")
                    .arg(quoted(k.detail)))
                .with(docNo, ++num, l.LocID, l.ItemID, l.ItemDesc, "", "", "", nullptr, l.Qty,
                      l.Factor, l.UOM, l.UPrice, l.Original_Price, 0.0, 0.0, 0.0, l.ExtPrice)
                .run();
            totals(k, l.Qty / l.Factor, l.ExtPrice, l.LocID, l.ItemID, type, id);
            postHistory(type, id, l.LocID, l.ItemID, l.UPrice.times(l.Factor), nullptr);
        }
    }
    // A line's period totals of its location and item, and of the contact.
    void totals(const FloorKind& k, double q, Currency value, const QString& loc,
                const QString& item, const QString& type, const QString& id) {
        one(sql(totals::tradeInventory(quoted(k.qty), quoted(k.value),
                                       db::quoteLiteral(QLatin1String(k.qty))))
                .with(q, value, loc, item));
        one(sql(totals::tradeContact(quoted(k.value))).with(value, type, id));
    }
};

// ------------------------------------------------------------- the runs

// The boxes a refused save or void would have shown.
QString failureText(trade::TradeDocumentResult& result) {
    os::ScriptedMessages boxes;
    result.messages.ShowFailed();
    QStringList texts;
    for (const QString& t : boxes.texts()) {
        texts << t;
    }
    return texts.join(QLatin1Char(' '));
}

[[noreturn]] void failed(trade::TradeDocumentResult& result) {
    throw std::runtime_error("engine: " + failureText(result).toStdString());
}

// Saves and voids `kind` through the engine and the floor in turns, each
// on its own connection to one fresh copy of the generated company.
void saveAndVoid(benchmark::State& state, K kind) {
    const TradeDocumentKindInfo& info = TradeKind(kind);
    const bool invoice = kind == K::Invoice;
    const QString file = bench::freshCopy(companyOf(), "trade_documents.zqv");
    db::Connection engineConnection;
    engineConnection.open(file);
    db::Connection floorConnection;
    floorConnection.open(file);
    Floor floor(floorConnection);
    trade::TradeDocumentContext ctx;
    ctx.company = &engineConnection;
    ctx.UserID = QStringLiteral("BENCH");
    ctx.now = QDateTime(QDate(2024, 6, 1), QTime(10, 0));
    const std::size_t k = std::size_t(kind);
    ctx.preferences.HisPrice[k] = true;
    ctx.preferences.Issue[k] = invoice;
    ctx.preferences.Receive[k] = !invoice;
    ctx.preferences.Rec_HisPrice = true;

    QRandomGenerator random(42);
    bench::Samples engineSave, floorSave, engineVoid, floorVoid;
    const auto turn = [&](bool timed, int r) {
        // The untimed turn logs the statements of each side's save and void
        // (engine save, floor save, engine void, floor void): the floor must
        // run the engine's.
        std::unique_ptr<bench::StatementLog> logs[4];
        const auto logged = [&](int log, db::Connection& c, const std::function<void()>& step) {
            if (!timed) {
                logs[log] = std::make_unique<bench::StatementLog>(c.handle());
            }
            step();
            if (logs[log]) {
                logs[log]->stop();
            }
        };
        trade::TradeDocumentHeader h;
        h.ID = invoice ? kCustomer : kVendor;
        h.TranDate = QDate(2024, 6, 1);
        qint64 engineDoc = 0;
        qint64 floorDoc = 0;
        const std::function<void()> saves[] = {
            [&] {
                const auto lines =
                    invoice ? pickedLines(engineConnection, random) : typedLines(random);
                h.DocNo = engineConnection
                              .scalar(QStringLiteral("SELECT %1 FROM Company")
                                          .arg(QLatin1String(info.counterColumn)))
                              .toLongLong();
                const double start = bench::now();
                trade::TradeDocumentResult result;
                logged(0, engineConnection,
                       [&] { result = trade::SaveDocument(ctx, kind, h, lines); });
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
                const auto lines =
                    invoice ? pickedLines(floorConnection, random) : typedLines(random);
                const double start = bench::now();
                logged(1, floorConnection, [&] {
                    floorDoc = invoice ? floor.saveInvoice(lines) : floor.savePurchase(lines);
                });
                if (timed) {
                    floorSave.add(bench::now() - start);
                }
            }};
        const std::function<void()> voids[] = {
            [&] {
                const double start = bench::now();
                trade::TradeDocumentResult result;
                logged(2, engineConnection,
                       [&] { result = trade::VoidDocument(ctx, kind, engineDoc); });
                if (!result.ok) {
                    failed(result);
                }
                if (timed) {
                    engineVoid.add(bench::now() - start);
                }
            },
            [&] {
                const double start = bench::now();
                logged(3, floorConnection, [&] {
                    floor.voidDocument(invoice ? kInvoiceKind : kPurchaseKind, floorDoc);
                });
                if (timed) {
                    floorVoid.add(bench::now() - start);
                }
            }};
        // Each side goes first in turn.
        saves[r % 2]();
        saves[1 - r % 2]();
        voids[r % 2]();
        voids[1 - r % 2]();
        if (!timed) {
            bench::sameStatements(state, "same_save_statements", "save", *logs[0], *logs[1]);
            bench::sameStatements(state, "same_void_statements", "void", *logs[2], *logs[3]);
        }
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

void BM_InvoiceWithIssue100Lines(benchmark::State& state) {
    saveAndVoid(state, K::Invoice);
}
BENCHMARK(BM_InvoiceWithIssue100Lines)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PurchaseWithReceive100Lines(benchmark::State& state) {
    saveAndVoid(state, K::PurchaseOrder);
}
BENCHMARK(BM_PurchaseWithReceive100Lines)->Iterations(1)->Unit(benchmark::kMillisecond);

// One workstation saving `count` invoices of one line on the company file,
// every line one unit of a random lot of `lots`: a save that finds its lot
// changed reads the lot again and picks anew.
struct Sales {
    int saved = 0;
    int stale = 0;    // saves refused on a lot changed meanwhile, then tried again
    QString failure;  // the first other refusal; the selling stops there
};

Sales sellFromLots(const QString& file, int seed, const std::vector<qint64>& lots, int count) {
    db::Connection c;
    c.open(file);
    trade::TradeDocumentContext ctx;
    ctx.company = &c;
    ctx.UserID = QStringLiteral("WS%1").arg(seed);
    ctx.preferences.Issue[std::size_t(K::Invoice)] = true;
    QRandomGenerator random(seed);
    Sales sales;
    while (sales.saved < count) {
        const qint64 lot = lots[random.bounded(int(lots.size()))];
        db::Statement st(c, QStringLiteral("SELECT %1 FROM StockIn WHERE AutoKey = ?")
                                .arg(QLatin1String(kLotColumns)));
        st.bind(1, lot);
        if (!st.next()) {
            sales.failure = QStringLiteral("lot %1 is gone").arg(lot);
            break;
        }
        const trade::TradeDocumentLine l = unitOfLot(st, Currency::fromRaw(50000));
        // A statement left on its row would hold a read lock through the
        // save and keep the other workstation's commit waiting.
        st.reset();
        trade::TradeDocumentHeader h;
        h.DocNo = c.scalar(QStringLiteral("SELECT InvDocNo FROM Company")).toLongLong();
        h.ID = kCustomer;
        h.TranDate = QDate(2024, 6, 1);
        auto r = trade::SaveDocument(ctx, K::Invoice, h, {l});
        if (r.ok) {
            ++sales.saved;
        } else if (r.staleLots) {
            ++sales.stale;
        } else {
            sales.failure = failureText(r);
            break;
        }
    }
    return sales;
}

const char* const kWorkstationSwitch = "--workstation";

// Two workstations, each a process of its own with its own connection,
// saving 50 invoices of one line at once, every line picked from the same
// 10 lots. Each process opens the file and says it is ready; the time runs
// from telling both to start until both have finished. Counters: that
// time, the saves refused on a changed lot, and whether the numbers are
// unique and no lot went below 0 (1 each when so).
void BM_TwoWorkstations50InvoicesEach(benchmark::State& state) {
    const QString file = bench::freshCopy(companyOf(), "trade_workstations.zqv");
    QStringList lots;
    {
        db::Connection c;
        c.open(file);
        db::Statement st(c, QStringLiteral("SELECT AutoKey FROM StockIn WHERE Balance >= 20 "
                                           "ORDER BY AutoKey LIMIT 10"));
        while (st.next()) {
            lots << st.value(0).toString();
        }
    }
    int stale = 0;
    QStringList failures;
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> workstations;
        for (int seed : {1, 2}) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     {QLatin1String(kWorkstationSwitch), file, QString::number(seed),
                      QStringLiteral("50"), lots.join(QLatin1Char(','))});
            workstations.push_back(std::move(p));
        }
        for (auto& p : workstations) {
            if (!p->waitForReadyRead(60000) || !p->readLine().startsWith("ready")) {
                state.SkipWithError("a workstation did not start");
                return;
            }
        }
        const double start = bench::now();
        for (auto& p : workstations) {
            p->write("go\n");
            p->waitForBytesWritten();
        }
        for (auto& p : workstations) {
            p->waitForFinished(-1);
        }
        state.counters["both_ms"] = bench::now() - start;
        for (auto& p : workstations) {
            // "<saved> <stale retries>" and, after a refusal, its text.
            const QStringList out =
                QString::fromUtf8(p->readAll()).trimmed().split(QLatin1Char('\n'));
            const QStringList counts = out.value(0).split(QLatin1Char(' '));
            stale += counts.value(1).toInt();
            if (counts.value(0).toInt() != 50 || out.size() > 1) {
                failures << out.mid(1).join(QLatin1Char(' '));
            }
        }
    }
    db::Connection c;
    c.open(file);
    const bool unique =
        c.scalar(QStringLiteral("SELECT count(DISTINCT DocNo) = count(*) FROM Invoice")).toBool();
    const bool oversold =
        c.scalar(QStringLiteral("SELECT count(*) FROM StockIn WHERE Balance < 0")).toInt() > 0;
    state.counters["stale_retries"] = stale;
    state.counters["unique_numbers"] = unique ? 1 : 0;
    state.counters["no_lot_below_0"] = oversold ? 0 : 1;
    if (!failures.isEmpty()) {
        throw std::runtime_error("workstation: " + failures.join(QLatin1Char(' ')).toStdString());
    }
}
BENCHMARK(BM_TwoWorkstations50InvoicesEach)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int runWorkstation(int argc, char** argv) {
    if (argc != 6 || std::strcmp(argv[1], kWorkstationSwitch) != 0) {
        return -1;
    }
    QCoreApplication app(argc, argv);
    std::vector<qint64> lots;
    for (const QString& lot : QString::fromLocal8Bit(argv[5]).split(QLatin1Char(','))) {
        lots.push_back(lot.toLongLong());
    }
    // Ready once the program is loaded; the selling starts on "go".
    std::printf("ready\n");
    std::fflush(stdout);
    char go[8] = {};
    if (!std::fgets(go, sizeof go, stdin)) {
        return 2;
    }
    const Sales sales =
        sellFromLots(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), lots, std::atoi(argv[4]));
    std::printf("%d %d\n", sales.saved, sales.stale);
    if (!sales.failure.isEmpty()) {
        std::printf("%s\n", sales.failure.toUtf8().constData());
    }
    return sales.failure.isEmpty() ? 0 : 1;
}
