// A company generated as the benchmarks make theirs (its stock history,
// write-offs and trade documents saved and some of them voided through the
// engines) holds every invariant of the stock model, its totals agree with
// its lots and its live document lines, and every trade document has its
// generated issue or receipt.

#include "bench/company_generator.h"
#include "platform/db/connection.h"
#include "tests/data/stock_invariants.h"
#include "tests/support/test_support.h"
#include "tests/trade/engine/trade_invariants.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

TEST(GeneratedCompany, TotalsAgreeWithLotsAndLiveDocumentLines) {
    testsupport::TempDir dir;
    bench::CompanySize size;
    size.items = 60;
    size.locations = 3;
    size.contacts = 8;
    size.receipts = 40;
    size.openings = 6;
    size.issues = 30;
    size.transfers = 12;
    size.adjustments = 12;
    size.voidEvery = 5;
    size.writeOffs = 10;
    size.busyMovements = 40;
    size.invoices = 25;
    size.purchaseOrders = 10;
    size.creditNotes = 5;
    size.debitNotes = 5;
    db::Connection c;
    c.open(bench::companyFile(dir.path(), size));
    EXPECT_EQ(stocktest::lotFaults(c), QStringList());
    EXPECT_EQ(stocktest::documentLineFaults(c), QStringList());
    EXPECT_EQ(stocktest::writeOffFaults(c), QStringList());
    EXPECT_EQ(tradetest::tradeLineFaults(c), QStringList());
    EXPECT_EQ(tradetest::tradeGrossFaults(c), QStringList());
    const std::pair<TradeDocumentKind, const char*> generated[] = {
        {TradeDocumentKind::Invoice, "Issue"},
        {TradeDocumentKind::DebitNote, "Issue"},
        {TradeDocumentKind::PurchaseOrder, "Receive"},
        {TradeDocumentKind::CreditNote, "Receive"}};
    for (const auto& [kind, table] : generated) {
        SCOPED_TRACE(TradeKind(kind).caption);
        EXPECT_EQ(tradetest::generatedDocumentFaults(c, kind, table), QStringList());
    }

    const auto text = [&c](const char* sql) { return c.scalar(QString::fromUtf8(sql)).toString(); };
    // Every document numbered once, each counter one past its last number;
    // the busy items' documents come after the others.
    EXPECT_EQ(text("SELECT count(DISTINCT DocNo) || '/' || max(DocNo) FROM Receive"), "75/75");
    EXPECT_EQ(text("SELECT (RecDocNo - 1) || '/' || (IssDocNo - 1) || '/' || (TrnDocNo - 1) || "
                   "'/' || (InvDocNo - 1) || '/' || (PurDocNo - 1) || '/' || (CNDocNo - 1) || '/' "
                   "|| (DNDocNo - 1) FROM Company"),
              text("SELECT (SELECT max(DocNo) FROM Receive) || '/' || (SELECT max(DocNo) FROM "
                   "Issue) || '/' || (SELECT max(DocNo) FROM Transfer) || '/' || (SELECT "
                   "max(DocNo) FROM Invoice) || '/' || (SELECT max(DocNo) FROM Purchase) || '/' "
                   "|| (SELECT max(DocNo) FROM CN) || '/' || (SELECT max(DocNo) FROM DN)"));
    // Every kind saved, and every fifth of each voided again.
    for (const char* table : {"Receive", "OpeningBalance", "Issue", "Transfer", "Adjustment",
                              "WriteOff", "Invoice", "Purchase", "CN", "DN"}) {
        SCOPED_TRACE(table);
        const int all = c.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
        const int voided =
            c.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE Voided = 1").arg(table))
                .toInt();
        EXPECT_GE(all, 5);
        EXPECT_GE(voided, 1);
        EXPECT_LT(voided, all);
    }
    // The lines took stock, and some of it in pieces out of boxes.
    EXPECT_GT(c.scalar("SELECT count(*) FROM IssueDetail").toInt(), 100);
    EXPECT_GT(c.scalar("SELECT count(*) FROM IssueDetail WHERE Factor <> 1").toInt(), 0);
    EXPECT_GT(c.scalar("SELECT count(*) FROM StockIn WHERE Type = 'T'").toInt(), 0);
    // A transfer moves stock between locations and leaves each item's
    // total alone; an adjustment takes it away.
    EXPECT_EQ(text("SELECT round(total(PtdTrnOQ) - total(PtdTrnIQ), 6) FROM Inventory"), "0");
    EXPECT_GT(c.scalar("SELECT total(PtdAdjQ) FROM Inventory").toDouble(), 0);

    // The trade documents took their lines from lots, some in pieces out of
    // boxes, and their receipts made lots that later documents took from;
    // the write-offs lowered lots' costs.
    EXPECT_EQ(text("SELECT count(*) || '/' || max(DocNo) FROM Invoice"), "25/25");
    EXPECT_EQ(c.scalar("SELECT count(*) FROM InvoiceDetail").toInt(), 250);
    EXPECT_GT(c.scalar("SELECT count(*) FROM IssueDetail d JOIN StockIn s ON s.AutoKey = "
                       "d.StockInKey WHERE d.UOM = 'PC' AND s.UOM = 'BOX' AND d.DocNo IN (SELECT "
                       "DocNo FROM Issue WHERE RefNo <> '')")
                  .toInt(),
              0);
    EXPECT_GT(
        c.scalar(
             "SELECT count(*) FROM IssueDetail d JOIN StockIn s ON s.AutoKey = "
             "d.StockInKey JOIN Receive r ON r.DocNo = s.DocNo AND s.Type = 'R' JOIN "
             "Purchase p ON r.RefNo = (SELECT coalesce(PurPre, '') FROM Company) || p.DocNo WHERE "
             "r.Type = 'V'")
            .toInt(),
        0);
    EXPECT_GT(c.scalar("SELECT count(*) FROM StockIn WHERE New_Cost < Original_Cost").toInt(), 0);
    // Like a user's file, it has no statistics: no ANALYZE ran on it.
    EXPECT_EQ(c.scalar("SELECT count(*) FROM sqlite_master WHERE name LIKE 'sqlite_stat%'").toInt(),
              0);
}

// A second benchmark started while the first still fills the file waits
// for it and takes the finished file: it neither removes the half-built
// file nor makes one of its own.
TEST(GeneratedCompany, ASecondCallerWaitsForTheFileBeingMade) {
    testsupport::TempDir dir;
    std::atomic<int> fills{0};
    std::promise<void> filling;
    std::promise<void> finish;
    std::shared_future<void> finished = finish.get_future().share();
    const auto fill = [&](db::Connection& c) {
        if (fills++ == 0) {
            filling.set_value();
            finished.wait();
        }
        c.exec(QStringLiteral("CREATE TABLE Filled (Caller INTEGER)"));
    };
    const QString name = QStringLiteral("once.zqv");
    QString first, second;
    std::thread firstCaller([&] { first = bench::generatedOnce(dir.path(), name, fill); });
    filling.get_future().wait();
    std::atomic<bool> secondDone{false};
    std::thread secondCaller([&] {
        second = bench::generatedOnce(dir.path(), name, fill);
        secondDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(secondDone) << "the second caller did not wait";
    finish.set_value();
    firstCaller.join();
    secondCaller.join();

    EXPECT_EQ(fills, 1);
    EXPECT_EQ(first, second);
    db::Connection c;
    c.open(first);
    EXPECT_TRUE(c.tableExists(QStringLiteral("Filled")));
    EXPECT_FALSE(QFile::exists(first + QStringLiteral(".new")));
}

}  // namespace
