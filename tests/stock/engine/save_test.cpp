/*
 * Saves single documents into a fresh company and reads back what the save wrote: the document,
 * its lot, and the running totals of item, location and contact. Each test builds a header and a
 * line, hands them to the engine's save, and compares the returned totals and the stored rows with
 * figures worked out by hand. Receipts first take their number from the company's counter, as the
 * save expects the number that was shown.
 */
#include "data/document_numbering.h"
#include "tests/stock/engine/stock_engine_test_support.h"

using db::Currency;
using stock::StockDocumentKind;
using testsupport::money;
using namespace stocktest;

namespace {

class Save : public EngineTest {};

TEST_F(Save, ReceiptOfThreeUnitsMakesOneLotAndMovesTheTotals) {
    stock::StockDocumentHeader h = header();
    h.DocNo = NewDocumentCounter(c, kReceiveNumbering);
    const auto r = stock::SaveStockDocument(ctx, StockDocumentKind::Receive, h,
                                            {line("BOLT", "MAIN", 3, "2.50", "PC")});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.DocNo, 1);
    EXPECT_EQ(r.GrossTotal, money("7.50"));
    EXPECT_EQ(r.NetTotal, money("7.50"));
    EXPECT_EQ(value("SELECT NetTotal FROM Receive WHERE DocNo = 1"), 7.5);
    // The lot carries the receipt's type and number, which tie it back to its document. A
    // receipt's lot has Action 1, while an opening balance's has 0.
    EXPECT_EQ(value("SELECT count(*) FROM StockIn WHERE Type = 'R' AND DocNo = 1 AND Qty = 3 AND "
                    "New_Cost = 2.5 AND Action = 1"),
              1);
    EXPECT_EQ(value("SELECT OnHand FROM Inventory WHERE ItemID = 'BOLT' AND LocID = 'MAIN'"), 3);
    EXPECT_EQ(value("SELECT BalQty FROM Item WHERE ItemID = 'BOLT'"), 3);
    EXPECT_EQ(value("SELECT PtdRecV FROM Contact WHERE ID = 'ACME'"), 7.5);
    // The save took number 1 and moved the counter on to the next.
    EXPECT_EQ(value("SELECT RecDocNo FROM Company"), 2);
    EXPECT_EQ(c.scalar("SELECT CreatedBy FROM Receive").toString(), QStringLiteral("ADMIN"));
}

TEST_F(Save, OpeningBalanceOfTenInPairsAddsFiveToEveryOpeningColumn) {
    stock::StockDocumentHeader h = header("V", "");
    // As the form hands it over: the line's Original_Cost is the cost of a
    // base unit (UCost x Factor), the lot's costs are per lot unit.
    stock::StockDocumentLine pairs = line("NUT", "MAIN", 10, "1.50", "PC", 2);
    // Two pieces make one base unit here, so 1.50 x 2 = 3.00 a base unit.
    pairs.Original_Cost = pairs.UCost.times(pairs.Factor);
    const auto r = stock::SaveStockDocument(ctx, StockDocumentKind::OpeningBalance, h, {pairs});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.NetTotal, money("15"));
    EXPECT_EQ(c.scalar("SELECT ID FROM OpeningBalance WHERE DocNo = ?", {r.DocNo}).toString(),
              QString());
    EXPECT_EQ(value("SELECT count(*) FROM StockIn WHERE Type = 'O' AND Action = 0 AND Qty = 10 AND "
                    "Original_Qty = 10 AND Balance = 10 AND Original_Cost = 1.5 AND New_Cost = "
                    "1.5 AND ProposedCost = 1.5"),
              1);
    // The detail row keeps the 3.00 of a base unit, while the lot above holds 1.50 for each of its
    // own units.
    EXPECT_EQ(value("SELECT Original_Cost FROM OpeningBalanceDetail"), 3);
    // On-hand and opening columns count base units: 10 pieces / 2 = 5. The lot itself still says
    // 10.
    for (const char* sql : {"SELECT OnHand FROM Inventory WHERE ItemID = 'NUT' AND LocID = 'MAIN'",
                            "SELECT OpenBal FROM Inventory WHERE ItemID = 'NUT' AND LocID = 'MAIN'",
                            "SELECT BalQty FROM Item WHERE ItemID = 'NUT'",
                            "SELECT OpenBal FROM Item WHERE ItemID = 'NUT'"}) {
        EXPECT_EQ(value(QLatin1String(sql)), 5) << sql;
    }
    // Value does not depend on the unit: 10 x 1.50 is the same 15 as 5 x 3.00.
    EXPECT_EQ(value("SELECT OpenCost FROM Item WHERE ItemID = 'NUT'"), 15);
}

TEST_F(Save, ReceiptFooterTakesDiscountTaxAndShipping) {
    stock::StockDocumentHeader h = header();
    h.DocNo = NewDocumentCounter(c, kReceiveNumbering);
    h.Discount = money("10");
    h.DiscountAmount = money("-10");
    h.ApplyTax1 = true;
    h.Tax1Pct = money("5");
    h.Tax2Pct = money("7");  // not applied: stored as 0
    h.ShpCost = money("2.50");
    const auto r = stock::SaveStockDocument(ctx, StockDocumentKind::Receive, h,
                                            {line("NUT", "MAIN", 40, "2.50")});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.GrossTotal, money("100"));
    // 100 less 10 is 90; 5% tax on that is 4.50, and shipping adds 2.50, making 97. Tax on the
    // undiscounted 100 would give 97.50.
    EXPECT_EQ(r.NetTotal, money("97"));
    EXPECT_EQ(value("SELECT \"Tax2%\" FROM Receive"), 0);
    // The test sets only the shipping cost; the stored flag comes out as 1.
    EXPECT_EQ(value("SELECT ApplyShpCost FROM Receive"), 1);
}

}  // namespace
