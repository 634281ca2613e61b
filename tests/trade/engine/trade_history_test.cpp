#include "tests/trade/engine/trade_engine_test_support.h"

using trade::TradeDocumentLine;
using namespace tradetest;

namespace {

using K = TradeDocumentKind;

class TradeHistory : public TradeTest {
  protected:
    void SetUp() override {
        TradeTest::SetUp();
        setHistory(K::Invoice, true);
    }

    qint64 sell(K kind, const QDate& date, const TradeDocumentLine& line) {
        trade::TradeDocumentHeader h = tradeHeader(kind);
        h.TranDate = date;
        auto r = saveTrade(kind, h, {line});
        EXPECT_TRUE(r.ok) << boxesOf(r).join('|').toStdString();
        return r.DocNo;
    }

    // Max/Min/Last/New of JOE's row at `loc`.
    QString row(const char* loc = "MAIN") {
        db::Statement st(c, QStringLiteral("SELECT \"Max\", \"Min\", \"Last\", \"New\" FROM "
                                           "PriceSchedule WHERE Type = 'C' AND ID = 'JOE' AND "
                                           "LocID = ? AND ItemID = 'NUT'"));
        st.bind(1, QLatin1String(loc));
        EXPECT_TRUE(st.next());
        return QStringLiteral("%1/%2/%3/%4")
            .arg(st.value(0).toDouble())
            .arg(st.value(1).toDouble())
            .arg(st.value(2).toDouble())
            .arg(st.value(3).toInt());
    }
};

// Each save moves the row on by its price per base unit; a document dated
// before the latest one of its kind leaves Last alone, one dated the same
// day takes it; a price of 0 is a price.
TEST_F(TradeHistory, SavesMoveTheHistoryByDateAndPrice) {
    const struct {
        const char* what;
        QDate date;
        TradeDocumentLine line;
        const char* loc;
        const char* after;  // Max/Min/Last/New
    } steps[] = {
        {"first", {2024, 3, 5}, typed("NUT", "MAIN", 1, "5"), "MAIN", "5/5/5/0"},
        {"backdated", {2024, 3, 1}, typed("NUT", "MAIN", 1, "7"), "MAIN", "7/5/5/0"},
        {"same day as the latest, in a unit of 12",
         {2024, 3, 5},
         typed("NUT", "MAIN", 12, "0.5", "PC", 12),
         "MAIN",
         "7/5/6/0"},
        {"price 0", {2024, 3, 6}, typed("NUT", "MAIN", 1, "0"), "MAIN", "7/0/0/0"},
        {"price 0 on a new row", {2024, 3, 6}, typed("NUT", "SHOP", 1, "0"), "SHOP", "0/0/0/0"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        sell(K::Invoice, s.date, s.line);
        EXPECT_EQ(row(s.loc), QLatin1String(s.after));
    }
}

// Voiding an invoice recomputes Max and Min from every live line of every
// kind that keeps the history for that contact, item and location (a
// receipt's cost included), and starts the row afresh only when none is
// left.
TEST_F(TradeHistory, AVoidRecomputesFromEverySourceStillKeepingTheHistory) {
    const struct {
        bool quotation;
        bool receipts;
        const char* after;
    } cases[] = {
        {true, true, "8/3/10/0"},
        {true, false, "8/8/10/0"},
        {false, true, "3/3/10/0"},
        {false, false, "0/0/0/1"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.quotation << k.receipts);
        c.exec(
            QStringLiteral("UPDATE PriceSchedule SET \"Max\" = 0, \"Min\" = 0, \"Last\" = 0, "
                           "\"New\" = 1"));
        setHistory(K::Quotation, true);
        ctx.preferences.Rec_HisPrice = true;
        // A receipt from JOE at 3, a quotation to him at 8, an invoice at 10.
        stock::StockDocumentHeader rh = stocktest::header("C", "JOE");
        rh.DocNo = NewDocumentCounter(c, kReceiveNumbering);
        auto received = stock::SaveStockDocument(ctx, stock::StockDocumentKind::Receive, rh,
                                                 {stocktest::line("NUT", "MAIN", 1, "3")});
        ASSERT_TRUE(received.ok);
        sell(K::Quotation, {2024, 3, 2}, typed("NUT", "MAIN", 1, "8"));
        const qint64 invoice = sell(K::Invoice, {2024, 3, 3}, typed("NUT", "MAIN", 2, "10"));
        EXPECT_EQ(row(), QStringLiteral("10/3/10/0"));

        setHistory(K::Quotation, k.quotation);
        tctx.preferences.Rec_HisPrice = k.receipts;
        auto v = trade::VoidDocument(tctx, K::Invoice, invoice);
        ASSERT_TRUE(v.ok) << boxesOf(v).join('|').toStdString();
        EXPECT_EQ(row(), QLatin1String(k.after));
        // The next case starts from no live line.
        for (const char* t : {"Quotation", "QuotationDetail", "Receive", "ReceiveDetail"}) {
            c.exec(QStringLiteral("UPDATE %1 SET Voided = 1").arg(QLatin1String(t)));
        }
    }
}

// A void needs the row it recomputes: without it nothing is voided.
TEST_F(TradeHistory, AVoidWithoutItsPriceScheduleRowChangesNothing) {
    const qint64 invoice = sell(K::Invoice, {2024, 3, 5}, typed("NUT", "MAIN", 1, "5"));
    c.exec(
        QStringLiteral("DELETE FROM PriceSchedule WHERE Type = 'C' AND ID = 'JOE' AND LocID = "
                       "'MAIN' AND ItemID = 'NUT'"));
    const QByteArray before = fileBytes();
    auto v = trade::VoidDocument(tctx, K::Invoice, invoice);
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(boxesOf(v), QStringList{"A record in price schedule is missing."});
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(trade::ReadDocumentState(tctx, K::Invoice, invoice), stock::StockDocumentState::Live);
}

}  // namespace
