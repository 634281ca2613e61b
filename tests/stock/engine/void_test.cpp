/*
 * Checks what voiding and erasing a saved receipt do to its lots, the running totals and the
 * document's own rows. Each test saves through receive(), alters rows by plain SQL where the case
 * needs it, then calls VoidStockDocument or EraseStockDocument with the number it got back.
 * Refusals are judged by comparing the database before and after the call, as a snapshot or as the
 * raw bytes of the file. A receipt has to be voided before it can be erased.
 */
#include "data/document_numbering.h"
#include "tests/stock/engine/stock_engine_test_support.h"

using stock::StockDocumentKind;
using namespace stocktest;

namespace {

class Void : public EngineTest {
  protected:
    // Returns the number reported by the save, not the one proposed in the header, so later calls
    // follow the document as it was stored. A failed save is recorded but does not stop the test.
    qint64 receive(std::vector<stock::StockDocumentLine> lines) {
        stock::StockDocumentHeader h = header();
        h.DocNo = NewDocumentCounter(c, kReceiveNumbering);
        const auto r = stock::SaveStockDocument(ctx, StockDocumentKind::Receive, h, lines);
        EXPECT_TRUE(r.ok);
        return r.DocNo;
    }
};

TEST_F(Void, UntouchedReceiptIsReleasedAndItsTotalsGoBack) {
    const QString before = snapshot(c);
    // Saving a receipt moves this counter, and neither the void nor the erase moves it back. It is
    // kept here and restored at the end so that the whole snapshots can be compared.
    const QVariant counter = c.scalar(QStringLiteral("SELECT RecDocNo FROM Company"));
    const qint64 doc =
        receive({line("NUT", "MAIN", 3, "2.50"), line("NUT", "SHOP", 24, "0.25", "PC", 12)});
    const auto r = stock::VoidStockDocument(ctx, StockDocumentKind::Receive, doc);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(value("SELECT count(*) FROM StockIn"), 0);
    // total() gives 0 instead of null when there are no rows, so this holds whether the void
    // deletes the Inventory rows or brings them to zero.
    EXPECT_EQ(value("SELECT total(OnHand) + total(PtdRecQ) + total(PtdRecV) FROM Inventory"), 0);
    EXPECT_EQ(value("SELECT BalQty FROM Item WHERE ItemID = 'NUT'"), 0);
    EXPECT_EQ(value("SELECT PtdRecV FROM Contact WHERE ID = 'ACME'"), 0);
    EXPECT_EQ(value("SELECT Voided FROM Receive"), 1);
    EXPECT_EQ(value("SELECT count(*) FROM ReceiveDetail WHERE Voided = 0"), 0);

    // A second void (another workstation's) changes nothing.
    const QString voided = snapshot(c);
    const auto again = stock::VoidStockDocument(ctx, StockDocumentKind::Receive, doc);
    EXPECT_FALSE(again.ok);
    // stale tells this refusal, a document already voided, apart from one caused by the state of
    // its lots.
    EXPECT_TRUE(again.stale);
    EXPECT_EQ(snapshot(c), voided);

    const auto erased = stock::EraseStockDocument(ctx, StockDocumentKind::Receive, doc);
    ASSERT_TRUE(erased.ok);
    // Only the counter moved on.
    c.exec(QStringLiteral("UPDATE Company SET RecDocNo = ?"), {counter});
    EXPECT_EQ(snapshot(c), before);
}

// The erase must fail as a whole here: the lot and the totals of a live receipt still depend on
// its rows.
TEST_F(Void, EraseRefusesALiveDocument) {
    const qint64 doc = receive({line("NUT", "MAIN", 3, "2.50")});
    const QString before = snapshot(c);
    const auto r = stock::EraseStockDocument(ctx, StockDocumentKind::Receive, doc);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(snapshot(c), before);
}

}  // namespace

namespace {

// These texts are compared whole with what the engine reports, so a change of wording there has to
// be made here too.
const char* const kIssued =
    "Some items in this transaction have been issued out. You can only void this transaction if "
    "those associated issues are deleted first.";
const char* const kAdjusted =
    "There are some adjustments associated with some of the items in this transaction. You can "
    "only void this transaction if those associated adjustments are deleted first.";
const char* const kTransferred =
    "There are some transfers associated with some of the items in this transaction. You can only "
    "void this transaction if those associated transfers are deleted first.";
const char* const kWrittenOff =
    "There are some write-offs associated with some of the items in this transaction. You can "
    "only void this transaction if those associated write-offs are deleted first.";

// A later document touched the lot of the second line: the void is
// refused with that document's message and the file keeps every byte.
TEST_F(Void, ATouchedLotRefusesTheVoidAndTheFileStaysAsItWas) {
    struct Case {
        const char* what;
        const char* touch;  // on the second line's lot, :key its AutoKey
        const char* message;
    };
    // The lot enters with 4 as Qty, Original_Qty and Balance, and the figures that moved tell the
    // cases apart. Balance alone at 3 means issued; Qty and Balance at 3 under an Original_Qty of
    // 4 means adjusted; all three at 3 against the line's 4 means transferred. The live transfer
    // leaves the lot alone and is known only by its StockInKey; the write-off shows as a New_Cost
    // of 0.5 against 2.50.
    const Case cases[] = {
        {"issued", "UPDATE StockIn SET Balance = Balance - 1 WHERE AutoKey = :key", kIssued},
        {"adjusted", "UPDATE StockIn SET Qty = Qty - 1, Balance = Balance - 1 WHERE AutoKey = :key",
         kAdjusted},
        {"transferred in part",
         "UPDATE StockIn SET Original_Qty = Original_Qty - 1, Qty = Qty - 1, Balance = Balance - 1 "
         "WHERE AutoKey = :key",
         kTransferred},
        {"taken by a live transfer",
         "INSERT INTO TransferDetail (DocNo, Num, ItemID, Qty, Factor, Voided, StockInKey) VALUES "
         "(1, 1, 'NUT', 1, 1, 0, :key)",
         kTransferred},
        {"written off", "UPDATE StockIn SET New_Cost = 0.5 WHERE AutoKey = :key", kWrittenOff},
        {"lot gone", "DELETE FROM StockIn WHERE AutoKey = :key",
         "An entry in stock-in database is missing."},
    };
    // Refused receipts stay in the file from one case to the next, so every round saves its own
    // and finds its lot by that document number.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The untouched BOLT line comes first: anything already released for it when the NUT lot
        // is refused must be undone.
        const qint64 doc =
            receive({line("BOLT", "SHOP", 5, "1", "PC"), line("NUT", "MAIN", 4, "2.50")});
        const QVariant key = c.scalar(
            QStringLiteral("SELECT AutoKey FROM StockIn WHERE DocNo = ? AND Num = 2"), {doc});
        db::Statement touch(c, QLatin1String(k.touch));
        touch.bind(QStringLiteral(":key"), key);
        touch.exec();
        // Read after the touch, so that only the void can account for a difference.
        const QByteArray before = fileBytes();

        auto r = stock::VoidStockDocument(ctx, StockDocumentKind::Receive, doc);
        EXPECT_FALSE(r.ok);
        // A transaction left open by the refusal would carry over into the next case's save.
        EXPECT_FALSE(c.inTransaction());
        EXPECT_EQ(boxesOf(r), QStringList{QLatin1String(k.message)});
        // Compared inside EXPECT_TRUE so that a failure does not print the whole file twice.
        EXPECT_TRUE(fileBytes() == before);
    }
}

// Quantities that went out and came back through unit factors may differ
// from the lot's in the last bit; that is not a touch.
TEST_F(Void, ALotBackToItsQuantityWithinRoundingIsReleased) {
    const qint64 doc = receive({line("NUT", "MAIN", 3, "2.50")});
    // This is the next double above 3, so an exact comparison with the received quantity would
    // take the lot for a changed one.
    c.exec(QStringLiteral("UPDATE StockIn SET Balance = ?"), {3.0000000000000004});
    EXPECT_TRUE(stock::VoidStockDocument(ctx, StockDocumentKind::Receive, doc).ok);
    EXPECT_EQ(value("SELECT count(*) FROM StockIn"), 0);
}

// Identifiers that are also column names must match as values: quoted,
// "ItemID" would be read as the column and match every row.
TEST_F(Void, ItemAndLocationNamedLikeColumnsTouchOnlyTheirOwnRows) {
    testsupport::CompanyBuilder(c)
        .location(QStringLiteral("LocID"))
        .item(QStringLiteral("ItemID"), QStringLiteral("PC"));
    const qint64 doc = receive({line("ItemID", "LocID", 2, "1", "PC")});
    // This receipt is the one at risk: a condition true for every row would take the other
    // receipt's 2 off its 3 as well and leave 1.
    receive({line("NUT", "MAIN", 3, "1")});
    // A transferred-in copy of another item under the same document number
    // and line must survive.
    c.exec(
        QStringLiteral(
            "INSERT INTO StockIn (ItemID, Type, DocNo, Num, LocID, Qty, Original_Qty, Balance, "
            "Factor, UOM, TransferType) VALUES ('BOLT', 'T', ?, 1, 'SHOP', 1, 1, 1, 1, 'PC', 1)"),
        {doc});
    ASSERT_TRUE(stock::VoidStockDocument(ctx, StockDocumentKind::Receive, doc).ok);
    // The row shares DocNo and Num with the voided line, so a delete by those two alone would
    // remove it; item and type have to match too.
    EXPECT_EQ(value("SELECT count(*) FROM StockIn WHERE ItemID = 'BOLT' AND Type = 'T'"), 1);
    EXPECT_EQ(value("SELECT OnHand FROM Inventory WHERE ItemID = 'NUT' AND LocID = 'MAIN'"), 3);
    EXPECT_EQ(value("SELECT total(OnHand) FROM Inventory WHERE ItemID = 'ItemID'"), 0);
}

}  // namespace
