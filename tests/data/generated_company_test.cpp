// A company generated as the benchmarks make theirs (receipts and issues
// numbered by their Company counters, written header first, posted
// through the posting routines, lots taken through WritePickedLots) holds
// every invariant of the stock model, and its totals agree with its live
// document lines.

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
    size.issues = 30;
    db::Connection c;
    c.open(bench::companyFile(dir.path(), size));
    EXPECT_EQ(stocktest::lotFaults(c), QStringList());
    EXPECT_EQ(stocktest::documentLineFaults(c), QStringList());

    // Every document numbered once, each counter one past its last number.
    EXPECT_EQ(c.scalar("SELECT count(DISTINCT DocNo) || '/' || max(DocNo) FROM Receive").toString(),
              "40/40");
    EXPECT_EQ(c.scalar("SELECT count(DISTINCT DocNo) || '/' || max(DocNo) FROM Issue").toString(),
              "30/30");
    EXPECT_EQ(c.scalar("SELECT RecDocNo || '/' || IssDocNo FROM Company").toString(), "41/31");
    // The issues took stock, and some of it in boxes of pieces.
    EXPECT_GT(c.scalar("SELECT count(*) FROM IssueDetail").toInt(), 100);
    EXPECT_GT(c.scalar("SELECT count(*) FROM IssueDetail WHERE Factor <> 1").toInt(), 0);
}

}  // namespace
