/*
 * Saves issues, adjustments and transfers that must succeed, checks the lots and running totals
 * they leave, then voids them and expects the earlier numbers back. The kinds differ in what they
 * lower on the source lot: an issue only Balance, an adjustment Qty and Balance, a transfer
 * Original_Qty as well. Most tests receive stock, pick from the lot by key, save through the
 * fixture and void by document number. The suite names are aliases of one fixture, so they share
 * its helpers but no data rows are carried over by name. The last tests cover repeated voids and
 * fractional units.
 */
#include "tests/stock/engine/stock_out_test_support.h"

using stock::StockDocumentKind;
using testsupport::money;
using namespace stocktest;

namespace {

using Issue = StockOutTest;

// A lot of 30 pieces (12 to the box) at 2.50, issued as 2 boxes.
TEST_F(Issue, TakesFromTheLotAtItsCostPerChosenUnitAndItsVoidGivesEverythingBack) {
    // The unit with factor 1 is the box and the piece has factor 12, so lot figures below are in
    // pieces while Inventory and Item count boxes.
    stockIn({line("NUT", "MAIN", 30, "2.50", "PC", 12)});
    const qint64 lot = lotKey("NUT", "MAIN");
    const QString before = snapshot(c);
    // Saving draws an issue number from Company. The old value is put back before the final
    // snapshot comparison, which keeps the counter out of it.
    const QVariant counter = c.scalar(QStringLiteral("SELECT IssDocNo FROM Company"));

    const std::vector<stock::StockDocumentLine> lines = pick({{lot, 2, "BOX"}});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Qty, 2);
    EXPECT_EQ(lines[0].Factor, 1);
    EXPECT_EQ(lines[0].UOM, QStringLiteral("BOX"));
    // The lot's cost is per piece, so a box costs 12 x 2.50 = 30 and two boxes 60. Original_Cost
    // and Balance stay in the lot's own unit.
    EXPECT_EQ(lines[0].UCost, money("30"));
    EXPECT_EQ(lines[0].ExtCost, money("60"));
    EXPECT_EQ(lines[0].Original_Cost, money("2.50"));
    EXPECT_EQ(lines[0].StockInKey, lot);
    EXPECT_EQ(lines[0].Balance, 30);

    const qint64 doc = saved(StockDocumentKind::Issue, lines);
    // Two boxes are 24 pieces, and 30 - 24 leaves 6. Qty keeps the received 30, because an issue
    // draws on the balance alone.
    EXPECT_EQ(lotValue(lot, "Balance"), 6);
    EXPECT_EQ(lotValue(lot, "Qty"), 30);
    EXPECT_EQ(lotValue(lot, "Proposed"), 0);
    // Period quantity is counted in boxes, not in the lot's pieces.
    EXPECT_EQ(value("SELECT PtdIssQ FROM Inventory WHERE LocID = 'MAIN' AND ItemID = 'NUT'"), 2);
    EXPECT_EQ(value("SELECT PtdIssV FROM Inventory WHERE LocID = 'MAIN' AND ItemID = 'NUT'"), 60);
    // The 6 pieces left are 6 / 12 = 0.5 box.
    EXPECT_DOUBLE_EQ(value("SELECT OnHand FROM Inventory WHERE LocID = 'MAIN' AND ItemID = 'NUT'"),
                     0.5);
    EXPECT_DOUBLE_EQ(value("SELECT BalQty FROM Item WHERE ItemID = 'NUT'"), 0.5);
    EXPECT_EQ(value("SELECT PtdIssV FROM Contact WHERE ID = 'JOE'"), 60);
    // Both totals are 60; adding them checks the two columns in one query.
    EXPECT_EQ(value("SELECT GrossTotal + NetTotal FROM Issue WHERE DocNo = ?", {doc}), 120);
    EXPECT_EQ(value("SELECT StockInKey FROM IssueDetail WHERE DocNo = ?", {doc}), lot);
    EXPECT_EQ(
        value("SELECT count(*) FROM StockOut WHERE Type = 'I' AND DocNo = ? AND Qty = 2", {doc}),
        1);

    const auto r = voidOf(StockDocumentKind::Issue, doc);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(value("SELECT count(*) FROM StockOut"), 0);
    EXPECT_EQ(value("SELECT count(*) FROM IssueDetail WHERE Voided = 0"), 0);
    // Needed before the comparison, since the snapshot was taken before the number was drawn.
    c.exec(QStringLiteral("UPDATE Company SET IssDocNo = ?"), {counter});
    EXPECT_EQ(snapshot(c), before);

    ASSERT_TRUE(stock::EraseStockDocument(ctx, StockDocumentKind::Issue, doc).ok);
    // Neither count can be negative, so a sum of 0 means that header and detail rows are both
    // gone.
    EXPECT_EQ(value("SELECT count(*) FROM Issue") + value("SELECT count(*) FROM IssueDetail"), 0);
}

// Calls the writing step directly, inside a transaction the test owns, to show that the step
// leaves the commit to its caller.
TEST_F(Issue, WritingStepJoinsTheCallersTransaction) {
    stockIn({line("BOLT", "MAIN", 10, "1.00", "PC")});
    const std::vector<stock::StockDocumentLine> lines = pick({{lotKey("BOLT", "MAIN"), 4, "PC"}});
    stock::StockDocumentHeader h = outHeader(StockDocumentKind::Issue);
    // Replaces the type and the contact JOE that outHeader fills in, so this issue names no
    // contact.
    h.Type = QStringLiteral("I");
    h.ID.clear();
    {
        db::TransactionGuard t(c);
        // The number is passed in by the caller, and the result must report this 41 rather than
        // the number drawn into the header.
        const stock::WrittenStockDocument w = stock::WriteIssueDocument(ctx, h, lines, 41);
        EXPECT_EQ(w.DocNo, 41);
        EXPECT_EQ(w.GrossTotal, money("4"));
        // Not committed: the caller's rollback takes it all back.
    }
    // A commit inside the writing step would leave one Issue row here and a balance of 6.
    EXPECT_EQ(value("SELECT count(*) FROM Issue"), 0);
    EXPECT_EQ(value("SELECT Balance FROM StockIn"), 10);
}

using Adjustment = StockOutTest;

// A lot of 24 pieces at 0.50, adjusted by one box.
TEST_F(Adjustment, LowersQtyAndBalanceAndItsVoidBringsEveryNumberBackExactly) {
    stockIn({line("NUT", "MAIN", 24, "0.50", "PC", 12)});
    const qint64 lot = lotKey("NUT", "MAIN");
    // No counter has to be saved as in the issue test, because outHeader draws no number for an
    // adjustment.
    const QString before = snapshot(c);

    const qint64 doc = saved(StockDocumentKind::Adjustment, pick({{lot, 1, "BOX"}}));
    // One box is 12 pieces, so Qty and Balance both fall from 24 to 12, while Original_Qty keeps
    // the received amount.
    EXPECT_EQ(lotValue(lot, "Qty"), 12);
    EXPECT_EQ(lotValue(lot, "Balance"), 12);
    EXPECT_EQ(lotValue(lot, "Original_Qty"), 24);
    EXPECT_EQ(value("SELECT PtdAdjQ FROM Inventory WHERE LocID = 'MAIN' AND ItemID = 'NUT'"), 1);
    // 12 pieces x 0.50 = 6, the same figure as the cost of the one box.
    EXPECT_EQ(value("SELECT PtdAdjV FROM Inventory WHERE LocID = 'MAIN' AND ItemID = 'NUT'"), 6);
    EXPECT_EQ(value("SELECT OnHand FROM Inventory WHERE LocID = 'MAIN' AND ItemID = 'NUT'"), 1);
    EXPECT_EQ(value("SELECT BalQty FROM Item WHERE ItemID = 'NUT'"), 1);
    EXPECT_EQ(value("SELECT GrossTotal FROM Adjustment WHERE AdjustID = ?", {doc}), 6);
    EXPECT_EQ(value("SELECT UCost FROM AdjustmentDetail WHERE AdjustID = ?", {doc}), 6);

    ASSERT_TRUE(voidOf(StockDocumentKind::Adjustment, doc).ok);
    EXPECT_EQ(snapshot(c), before);

    // A second workstation's void of the same adjustment changes nothing.
    auto again = voidOf(StockDocumentKind::Adjustment, doc);
    EXPECT_FALSE(again.ok);
    // The stale flag tells a document that has changed since from other reasons for a refusal.
    EXPECT_TRUE(again.stale);
    EXPECT_EQ(snapshot(c), before);
    ASSERT_TRUE(stock::EraseStockDocument(ctx, StockDocumentKind::Adjustment, doc).ok);
    EXPECT_EQ(value("SELECT count(*) FROM Adjustment"), 0);
}

using Transfer = StockOutTest;

TEST_F(Transfer, MovesIntoOneTransferInLotAndBackIntoTheOriginLot) {
    stockIn({line("BOLT", "MAIN", 100, "1.00", "PC")});
    const qint64 origin = lotKey("BOLT", "MAIN");
    // Reads the three quantity columns together, because a transfer has to move all of them by the
    // same amount.
    const auto quantities = [&](qint64 key) {
        return std::vector<double>{lotValue(key, "Qty"), lotValue(key, "Original_Qty"),
                                   lotValue(key, "Balance")};
    };
    const auto onHand = [&](const char* loc) {
        return value("SELECT OnHand FROM Inventory WHERE ItemID = 'BOLT' AND LocID = ?",
                     {QLatin1String(loc)});
    };

    saved(StockDocumentKind::Transfer, pick({{origin, 30, "PC"}}));
    // Type T selects the lot the transfer made at SHOP; lotKey looks for receipts by default.
    const qint64 in = lotKey("BOLT", "SHOP", "T");
    // Later picks and checks depend on this key, so the test stops if there is no such lot.
    ASSERT_GT(in, 0);
    EXPECT_EQ(quantities(origin), (std::vector<double>{70, 70, 70}));
    EXPECT_EQ(quantities(in), (std::vector<double>{30, 30, 30}));
    EXPECT_EQ(lotValue(in, "TransferType"), 1);
    EXPECT_EQ(lotValue(in, "Action"), 2);
    // The new lot carries the document number of the lot it came from, so the link to the receipt
    // survives the move.
    EXPECT_EQ(lotValue(in, "DocNo"), lotValue(origin, "DocNo"));

    // A second transfer from the same origin adds to the existing lot at SHOP, 30 + 10 = 40,
    // instead of opening another.
    saved(StockDocumentKind::Transfer, pick({{origin, 10, "PC"}}));
    EXPECT_EQ(quantities(in), (std::vector<double>{40, 40, 40}));
    EXPECT_EQ(onHand("MAIN"), 60);
    EXPECT_EQ(onHand("SHOP"), 40);
    EXPECT_EQ(value("SELECT PtdTrnOQ FROM Inventory WHERE ItemID = 'BOLT' AND LocID = 'MAIN'"), 40);

    // Sent back, the 20 join the origin lot, 60 + 20 = 80, and no third lot appears.
    const qint64 back = saved(StockDocumentKind::Transfer, pick({{in, 20, "PC"}}), "SHOP", "MAIN");
    EXPECT_EQ(quantities(origin), (std::vector<double>{80, 80, 80}));
    EXPECT_EQ(quantities(in), (std::vector<double>{20, 20, 20}));
    EXPECT_EQ(value("SELECT count(*) FROM StockIn"), 2);
    EXPECT_EQ(onHand("MAIN") + onHand("SHOP"), 100);

    // Only the return trip is voided: the 20 go back to SHOP, giving 60 and 40, and the first two
    // transfers stand.
    ASSERT_TRUE(voidOf(StockDocumentKind::Transfer, back).ok);
    EXPECT_EQ(quantities(origin), (std::vector<double>{60, 60, 60}));
    EXPECT_EQ(quantities(in), (std::vector<double>{40, 40, 40}));
    EXPECT_EQ(onHand("MAIN"), 60);
}

TEST_F(Transfer, FromAnOpeningLotMakesAndVoidsAnOpeningTransferInLot) {
    stockIn({line("BOLT", "MAIN", 50, "2.00", "PC")}, StockDocumentKind::OpeningBalance);
    // Opening lots are stored under type O, so the default type would not find this one.
    const qint64 opening = lotKey("BOLT", "MAIN", "O");
    const qint64 doc = saved(StockDocumentKind::Transfer, pick({{opening, 20, "PC"}}));
    const qint64 in = lotKey("BOLT", "SHOP", "T");
    // A lot that stems from an opening balance is marked 2, where one from a receipt is marked 1.
    EXPECT_EQ(lotValue(in, "TransferType"), 2);
    EXPECT_EQ(lotValue(in, "Balance"), 20);
    ASSERT_TRUE(voidOf(StockDocumentKind::Transfer, doc).ok);
    EXPECT_EQ(lotValue(in, "Balance"), 0);
    EXPECT_EQ(lotValue(opening, "Balance"), 50);
    // The transfer lowered Original_Qty too, so the void has to restore it along with Balance.
    EXPECT_EQ(lotValue(opening, "Original_Qty"), 50);
}

TEST_F(Transfer, AWrittenDownSourceMovesAtItsCurrentCostAndANewLotTakesTheOriginalCost) {
    stockIn({line("BOLT", "MAIN", 50, "2.00", "PC")});
    const qint64 lot = lotKey("BOLT", "MAIN");
    // Must run before the pick, which reads the cost from the lot. It has no WHERE because this is
    // the only lot on file.
    c.exec(QStringLiteral("UPDATE StockIn SET New_Cost = 1.5, ProposedCost = 1.5"));
    const std::vector<stock::StockDocumentLine> lines = pick({{lot, 10, "PC"}});
    EXPECT_EQ(lines.at(0).UCost, money("1.50"));
    saved(StockDocumentKind::Transfer, lines);
    // 10 pieces at the current 1.50 make 15, booked the same on the way out of MAIN and into SHOP.
    EXPECT_EQ(value("SELECT PtdTrnOV FROM Inventory WHERE ItemID = 'BOLT' AND LocID = 'MAIN'"), 15);
    EXPECT_EQ(value("SELECT PtdTrnIV FROM Inventory WHERE ItemID = 'BOLT' AND LocID = 'SHOP'"), 15);
    const qint64 in = lotKey("BOLT", "SHOP", "T");
    // The lot at SHOP starts again from the original 2.00 in both cost columns, although the
    // movement was valued at 1.50.
    EXPECT_EQ(lotValue(in, "Original_Cost"), 2);
    EXPECT_EQ(lotValue(in, "New_Cost"), 2);
}

TEST_F(Transfer, VoidIsRefusedWhileTheDestinationLotIsIssuedFromAndAllowedAfterThatIssuesVoid) {
    stockIn({line("BOLT", "MAIN", 30, "1.00", "PC")});
    const qint64 transfer =
        saved(StockDocumentKind::Transfer, pick({{lotKey("BOLT", "MAIN"), 30, "PC"}}));
    // Takes 15 of the 30 moved to SHOP, so the transfer's void, which needs all 30 back, can't be
    // met.
    const qint64 issue =
        saved(StockDocumentKind::Issue, pick({{lotKey("BOLT", "SHOP", "T"), 15, "PC"}}));
    const QString before = snapshot(c);
    auto refused = voidOf(StockDocumentKind::Transfer, transfer);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(boxesOf(refused),
              QStringList{"There is insufficient quantity at this location to be voided. Some "
                          "records related to this transfer exist in other tables. Please delete "
                          "those related records first before deleting this transfer record."});
    EXPECT_EQ(snapshot(c), before);
    EXPECT_EQ(value("SELECT Voided FROM Transfer"), 0);

    // The order matters: voiding the issue first brings the SHOP lot back to 30, which the
    // transfer's void then takes out.
    ASSERT_TRUE(voidOf(StockDocumentKind::Issue, issue).ok);
    ASSERT_TRUE(voidOf(StockDocumentKind::Transfer, transfer).ok);
    EXPECT_EQ(lotValue(lotKey("BOLT", "MAIN"), "Balance"), 30);
    // Two workstations voiding one transfer reverse it once.
    const QString voided = snapshot(c);
    // The counts were already reversed above; a second reversal would move the 30 pieces again.
    EXPECT_TRUE(voidOf(StockDocumentKind::Transfer, transfer).stale);
    EXPECT_EQ(snapshot(c), voided);
    ASSERT_TRUE(stock::EraseStockDocument(ctx, StockDocumentKind::Transfer, transfer).ok);
}

// Quantities of pieces taken from lots whose unit factor makes the lot
// units fractions that doubles cannot hold exactly: every document saves,
// voids and leaves the lots whole, so the receipt can go in the end.
using VoidElsewhere = StockOutTest;

// A transfer or an adjustment voided on another workstation first: the
// void here is refused with the message that says so, changes nothing, and
// has the list read again.
TEST_F(VoidElsewhere, ASecondVoidFromAnotherWorkstationIsRefusedAndSaysWhy) {
    for (const StockDocumentKind kind :
         {StockDocumentKind::Transfer, StockDocumentKind::Adjustment}) {
        SCOPED_TRACE(stock::StockKind(kind).title);
        // The second round receives a new lot, and lotKey returns the newest one, so the first
        // round's lot is not picked again.
        stockIn({line("BOLT", "MAIN", 10, "1.00", "PC")});
        const qint64 doc = saved(kind, pick({{lotKey("BOLT", "MAIN"), 4, "PC"}}));
        db::Connection other;
        other.open(dir.file(QStringLiteral("c.zqv")));
        // Copies the context and swaps only the connection, so the void below runs as another
        // workstation on the same company file.
        stock::StockDocumentContext elsewhere = ctx;
        elsewhere.company = &other;
        ASSERT_TRUE(stock::VoidStockDocument(elsewhere, kind, doc).ok);
        // Covers the stock tables and both kinds of document, so a second reversal would show in
        // either place.
        const QString before = snapshotOf(c, {"StockIn", "Inventory", "Item", "Transfer",
                                              "TransferDetail", "Adjustment", "AdjustmentDetail"});

        auto again = voidOf(kind, doc);
        EXPECT_FALSE(again.ok);
        EXPECT_TRUE(again.stale);
        EXPECT_EQ(boxesOf(again), QStringList{stock::VoidedElsewhereText()});
        EXPECT_EQ(snapshotOf(c, {"StockIn", "Inventory", "Item", "Transfer", "TransferDetail",
                                 "Adjustment", "AdjustmentDetail"}),
                  before);
    }
}

using Units = StockOutTest;

// Runs 4 factors x 12 quantities x 3 kinds, which is 144 saves and as many voids. Each one starts
// from the whole lot that the void before it restored, so even a tiny leftover would carry into
// the next round.
TEST_F(Units, PiecesOutOfBoxLotsComeBackWholeForEveryUnitFactor) {
    struct Kind {
        StockDocumentKind kind;
        const char* name;
    };
    const Kind kinds[] = {{StockDocumentKind::Issue, "issue"},
                          {StockDocumentKind::Transfer, "transfer"},
                          {StockDocumentKind::Adjustment, "adjustment"}};
    // The last value is 1/12 cut to 16 decimals, a slightly different double from 1.0 / 12, so the
    // two take separate paths through the rounding.
    for (const double factor : {1.0, 12.0, 1.0 / 12, 0.0833333333333333}) {
        // One box's worth of nuts in a lot whose unit has `factor`.
        const qint64 receipt = stockIn({line("NUT", "MAIN", factor, "1.20", "BOX", factor)});
        const qint64 lot = lotKey("NUT", "MAIN");
        for (int pieces = 1; pieces <= 12; ++pieces) {
            for (const Kind& k : kinds) {
                const std::string what = std::string(k.name) + " of " + std::to_string(pieces) +
                                         " PC, factor " + std::to_string(factor);
                const std::vector<stock::StockDocumentLine> lines =
                    pick({{lot, double(pieces), "PC"}});
                ASSERT_EQ(lines.size(), 1u) << what;
                const qint64 doc = saved(k.kind, lines);
                // Twelve pieces are the whole lot, so the balance must be exactly 0 and not a
                // rounding remainder.
                if (pieces == 12) {
                    EXPECT_EQ(lotValue(lot, "Balance"), 0) << what;
                }
                // Looks at all lots, so a remainder in the lot a transfer made is caught too.
                EXPECT_EQ(dustLots(), 0) << what;
                auto r = voidOf(k.kind, doc);
                // Stops on failure, because later rounds would otherwise pick from a lot that is
                // no longer whole.
                ASSERT_TRUE(r.ok) << what << ": " << boxesOf(r).join('|').toStdString();
                // Compared exactly, not within a tolerance: the lot must get back the very value
                // it was received with.
                EXPECT_EQ(lotValue(lot, "Balance"), factor) << what;
                EXPECT_EQ(lotValue(lot, "Qty"), factor) << what;
                EXPECT_EQ(lotValue(lot, "Original_Qty"), factor) << what;
                EXPECT_EQ(dustLots(), 0) << what;
            }
        }
        // Clears the lot before the next factor; a lot still short of its received quantity would
        // be in the way here.
        auto released = voidOf(StockDocumentKind::Receive, receipt);
        EXPECT_TRUE(released.ok) << factor << ": " << boxesOf(released).join('|').toStdString();
    }
    EXPECT_EQ(value("SELECT count(*) FROM StockIn"), 0);
    // On-hand figures are sums of many converted steps, so they get a small tolerance that the
    // lots do not.
    EXPECT_NEAR(value("SELECT total(OnHand) FROM Inventory"), 0, 1e-12);
}

}  // namespace
