// A company generated as the benchmarks make theirs (its stock history
// saved and some of it voided through the stock document engine, its
// invoices written as their save leaves them) holds every invariant of the
// stock model, and its totals agree with its live document lines.

#include "bench/company_generator.h"
#include "platform/db/connection.h"
#include "tests/data/stock_invariants.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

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
    size.busyMovements = 40;
    size.invoices = 25;
    db::Connection c;
    c.open(bench::companyFile(dir.path(), size));
    EXPECT_EQ(stocktest::lotFaults(c), QStringList());
    EXPECT_EQ(stocktest::documentLineFaults(c), QStringList());

    const auto text = [&c](const char* sql) { return c.scalar(QString::fromUtf8(sql)).toString(); };
    // Every document numbered once, each counter one past its last number;
    // the busy items' documents come after the others.
    EXPECT_EQ(text("SELECT count(DISTINCT DocNo) || '/' || max(DocNo) FROM Receive"), "60/60");
    EXPECT_EQ(text("SELECT (RecDocNo - 1) || '/' || (IssDocNo - 1) || '/' || (TrnDocNo - 1) || "
                   "'/' || (InvDocNo - 1) FROM Company"),
              text("SELECT (SELECT max(DocNo) FROM Receive) || '/' || (SELECT max(DocNo) FROM "
                   "Issue) || '/' || (SELECT max(DocNo) FROM Transfer) || '/' || (SELECT "
                   "max(DocNo) FROM Invoice)"));
    // Every kind saved, and every fifth of the history voided again.
    for (const char* table : {"Receive", "OpeningBalance", "Issue", "Transfer", "Adjustment"}) {
        SCOPED_TRACE(table);
        const int all = c.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
        const int voided =
            c.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE Voided = 1").arg(table))
                .toInt();
        EXPECT_GE(all, 6);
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

    // The invoices as their save leaves them: lines summed into the header
    // and into the location's and the customer's period totals.
    EXPECT_EQ(text("SELECT count(*) || '/' || max(DocNo) FROM Invoice"), "25/25");
    EXPECT_EQ(c.scalar("SELECT count(*) FROM InvoiceDetail").toInt(), 250);
    EXPECT_EQ(text("SELECT count(*) FROM Invoice h WHERE NetTotal <> GrossTotal OR abs(GrossTotal "
                   "- (SELECT total(ExtPrice) FROM InvoiceDetail d WHERE d.DocNo = h.DocNo)) > "
                   "1e-6"),
              "0");
    EXPECT_EQ(text("SELECT count(*) FROM Inventory i WHERE abs(PtdInvQ - (SELECT total(Qty / "
                   "Factor) FROM InvoiceDetail d WHERE d.ItemID = i.ItemID AND d.LocID = "
                   "i.LocID)) > 1e-6 OR abs(PtdInvV - (SELECT total(ExtPrice) FROM InvoiceDetail "
                   "d WHERE d.ItemID = i.ItemID AND d.LocID = i.LocID)) > 1e-6"),
              "0");
    EXPECT_EQ(text("SELECT count(*) FROM Contact k WHERE abs(PtdInvV - (SELECT total(GrossTotal) "
                   "FROM Invoice h WHERE h.Type = k.Type AND h.ID = k.ID)) > 1e-6"),
              "0");
}

}  // namespace
