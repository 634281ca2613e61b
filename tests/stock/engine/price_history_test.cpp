// The purchase price history after voids: Max and Min come back from the
// receipts still live for that contact, item and location; with none
// left the row starts again (New, Last 0).

#include "data/document_numbering.h"
#include "tests/stock/engine/stock_engine_test_support.h"

using stock::StockDocumentKind;
using testsupport::money;
using namespace stocktest;

namespace {

// Receipts of NUT at MAIN are saved through the engine, then the one price row they share for ACME
// is read back.
class PriceHistory : public EngineTest {
  protected:
    // The base SetUp has to run first: it builds the company and fills ctx. The preference set
    // here makes receipts write the price row that these tests read.
    void SetUp() override {
        EngineTest::SetUp();
        ctx.preferences.Rec_HisPrice = true;
    }
    // Takes the number from the counter first, so the save finds it still current and stores it
    // unchanged. The check is EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    qint64 receive(const char* unitCost, const char* uom = "BOX", double factor = 1,
                   const char* vendor = "ACME") {
        stock::StockDocumentHeader h = header("V", vendor);
        h.DocNo = NewDocumentCounter(c, kReceiveNumbering);
        const auto r = stock::SaveStockDocument(ctx, StockDocumentKind::Receive, h,
                                                {line("NUT", "MAIN", 2, unitCost, uom, factor)});
        EXPECT_TRUE(r.ok);
        return r.DocNo;
    }
    // A column name cannot be bound as a parameter, so it is put into the text, in double quotes
    // as an identifier.
    double history(const char* column) {
        return value(QStringLiteral("SELECT \"%1\" FROM PriceSchedule WHERE Type = 'V' AND ID = "
                                    "'ACME' AND LocID = 'MAIN' AND ItemID = 'NUT'")
                         .arg(QLatin1String(column)));
    }
};

TEST_F(PriceHistory, VoidingOneOfTwoReceiptsKeepsTheOtherAndLast) {
    const qint64 dear = receive("5");
    receive("0.25", "PC", 12);  // 3.00 a box, the last price
    ASSERT_EQ(history("Max"), 5);
    ASSERT_EQ(history("Last"), 3);
    ASSERT_TRUE(stock::VoidStockDocument(ctx, StockDocumentKind::Receive, dear).ok);
    // With the receipt at 5 voided, only the one at 3.00 a box is live, so Max falls to meet Min.
    // Last was already 3 and stays.
    EXPECT_EQ(history("Max"), 3);
    EXPECT_EQ(history("Min"), 3);
    EXPECT_EQ(history("Last"), 3);
    EXPECT_EQ(history("New"), 0);
}

TEST_F(PriceHistory, VoidingTheLastLiveReceiptStartsTheRowAgain) {
    const qint64 doc = receive("4");
    ASSERT_TRUE(stock::VoidStockDocument(ctx, StockDocumentKind::Receive, doc).ok);
    EXPECT_EQ(history("Max"), 0);
    EXPECT_EQ(history("Min"), 0);
    EXPECT_EQ(history("Last"), 0);
    EXPECT_EQ(history("New"), 1);
}

// The trade documents write the same row: their live lines count when
// their preference is on, and only then.
TEST_F(PriceHistory, LiveTradeLinesCountWhenTheirPreferenceIsOn) {
    // Written straight to the tables, so no save puts the 9 in the price row; it can only enter
    // when a void works the row out again.
    c.exec(QStringLiteral("INSERT INTO Purchase (DocNo, Type, ID) VALUES (1, 'V', 'ACME')"));
    c.exec(
        QStringLiteral("INSERT INTO PurchaseDetail (DocNo, Num, LocID, ItemID, Qty, Factor, "
                       "UPrice, Voided) VALUES (1, 1, 'MAIN', 'NUT', 1, 1, 9, 0)"));
    for (const bool poHistory : {false, true}) {
        SCOPED_TRACE(poHistory);
        ctx.preferences.PO_HisPrice = poHistory;
        const qint64 doc = receive("4");
        receive("2");
        ASSERT_TRUE(stock::VoidStockDocument(ctx, StockDocumentKind::Receive, doc).ok);
        // The receipt at 4 is voided and the one at 2 stays, also into the second pass. Min is
        // therefore 2 both times, while Max is 9 only when the purchase line counts.
        EXPECT_EQ(history("Max"), poHistory ? 9 : 2);
        EXPECT_EQ(history("Min"), 2);
    }
}

TEST_F(PriceHistory, AMissingRowRefusesTheVoid) {
    const qint64 doc = receive("4");
    c.exec(QStringLiteral("DELETE FROM PriceSchedule WHERE ID = 'ACME'"));
    // Taken after the row is deleted, so the comparison covers the void alone.
    const QByteArray before = fileBytes();
    auto r = stock::VoidStockDocument(ctx, StockDocumentKind::Receive, doc);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(boxesOf(r), QStringList{QStringLiteral("A record in price schedule is missing.")});
    EXPECT_TRUE(fileBytes() == before);
}

TEST_F(PriceHistory, OpeningBalancesLeaveItAlone) {
    receive("4");
    // The default header names ACME too, so only the kind of document keeps the 7 out of the row.
    const auto r = stock::SaveStockDocument(ctx, StockDocumentKind::OpeningBalance, header(),
                                            {line("NUT", "MAIN", 2, "7")});
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(stock::VoidStockDocument(ctx, StockDocumentKind::OpeningBalance, r.DocNo).ok);
    EXPECT_EQ(history("Max"), 4);
    EXPECT_EQ(history("Last"), 4);
}

}  // namespace
