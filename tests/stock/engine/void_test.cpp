#include "data/document_numbering.h"
#include "tests/stock/engine/stock_engine_test_support.h"

using stock::StockDocumentKind;
using namespace stocktest;

namespace {

class Void : public EngineTest {
  protected:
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
    const QVariant counter = c.scalar(QStringLiteral("SELECT RecDocNo FROM Company"));
    const qint64 doc =
        receive({line("NUT", "MAIN", 3, "2.50"), line("NUT", "SHOP", 24, "0.25", "PC", 12)});
    const auto r = stock::VoidStockDocument(ctx, StockDocumentKind::Receive, doc);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(value("SELECT count(*) FROM StockIn"), 0);
    EXPECT_EQ(value("SELECT total(OnHand) + total(PtdRecQ) + total(PtdRecV) FROM Inventory"), 0);
    EXPECT_EQ(value("SELECT BalQty FROM Item WHERE ItemID = 'NUT'"), 0);
    EXPECT_EQ(value("SELECT PtdRecV FROM Contact WHERE ID = 'ACME'"), 0);
    EXPECT_EQ(value("SELECT Voided FROM Receive"), 1);
    EXPECT_EQ(value("SELECT count(*) FROM ReceiveDetail WHERE Voided = 0"), 0);

    // A second void (another workstation's) changes nothing.
    const QString voided = snapshot(c);
    const auto again = stock::VoidStockDocument(ctx, StockDocumentKind::Receive, doc);
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.stale);
    EXPECT_EQ(snapshot(c), voided);

    const auto erased = stock::EraseStockDocument(ctx, StockDocumentKind::Receive, doc);
    ASSERT_TRUE(erased.ok);
    // Only the counter moved on.
    c.exec(QStringLiteral("UPDATE Company SET RecDocNo = ?"), {counter});
    EXPECT_EQ(snapshot(c), before);
}

TEST_F(Void, EraseRefusesALiveDocument) {
    const qint64 doc = receive({line("NUT", "MAIN", 3, "2.50")});
    const QString before = snapshot(c);
    const auto r = stock::EraseStockDocument(ctx, StockDocumentKind::Receive, doc);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(snapshot(c), before);
}

}  // namespace
