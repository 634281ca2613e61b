// Two workstations on one company file: invoices that take from the same
// lot in two processes at once get unique numbers and never take the lot
// below 0; the save that finds its lot changed writes nothing and gets its
// picks back within the new balance; an invoice voided from two
// connections at once is reversed once.

#include "tests/trade/engine/sell_from_lot.h"
#include "tests/trade/engine/trade_engine_test_support.h"

#include <QCoreApplication>
#include <QProcess>

#include <latch>
#include <thread>

using trade::TradeDocumentLine;
using namespace tradetest;

namespace {

using K = TradeDocumentKind;

class TradeWorkstations : public TradeTest {
  protected:
    void SetUp() override {
        TradeTest::SetUp();
        tctx.preferences.Issue[std::size_t(K::Invoice)] = true;
    }
};

TEST_F(TradeWorkstations, InvoicesFromOneLotInTwoProcessesNeverOversell) {
    constexpr int kStock = 40;
    constexpr int kEach = 25;  // together more than the lot holds
    stockIn({stocktest::line("NUT", "MAIN", kStock, "2.00", "BOX")});
    const qint64 lot = lotKey("NUT", "MAIN");
    QProcess peer;
    peer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/trade_engine_peer"),
               {dir.file(QStringLiteral("c.zqv")), QString::number(lot), QString::number(kEach)});
    ASSERT_TRUE(peer.waitForStarted());
    ASSERT_TRUE(peer.waitForReadyRead(30000));
    ASSERT_EQ(peer.readLine().trimmed(), QByteArray("ready"));
    const Sales mine = SellFromLot(c, lot, kEach, QStringLiteral("ADMIN"));
    ASSERT_TRUE(peer.waitForFinished(120000));
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    const QStringList theirs = QString::fromLatin1(peer.readAllStandardOutput()).split(' ');
    ASSERT_EQ(theirs.size(), 3);
    EXPECT_EQ(mine.failed, 0);
    // Every unit was sold once, by one of the two.
    EXPECT_EQ(mine.saved + theirs[0].toInt(), kStock);
    EXPECT_EQ(lotValue(lot, "Balance"), 0);
    EXPECT_EQ(value("SELECT count(DISTINCT DocNo) FROM Invoice"), kStock);
    EXPECT_EQ(value("SELECT min(DocNo) FROM Invoice"), 1);
    EXPECT_EQ(value("SELECT max(DocNo) FROM Invoice"), kStock);
    EXPECT_EQ(value("SELECT InvDocNo FROM Company"), kStock + 1);
    EXPECT_EQ(value("SELECT count(DISTINCT DocNo) FROM Issue"), kStock);
    EXPECT_EQ(value("SELECT count(*) FROM Invoice WHERE CreatedBy = 'PEER'"), theirs[0].toInt());
    // Nothing of a refused save stayed behind.
    EXPECT_EQ(value("SELECT count(*) FROM InvoiceDetail"), kStock);
    EXPECT_EQ(value("SELECT PtdInvQ FROM Inventory WHERE ItemID = 'NUT' AND LocID = 'MAIN'"),
              kStock);
    EXPECT_TRUE(stocktest::lotFaults(c).isEmpty())
        << stocktest::lotFaults(c).join('\n').toStdString();
    EXPECT_TRUE(stocktest::documentLineFaults(c).isEmpty())
        << stocktest::documentLineFaults(c).join('\n').toStdString();
    RecordProperty("staleRetries", mine.staleRetries + theirs[1].toInt());
}

// The save that loses the lot to another workstation writes nothing,
// names the lot, and asks for the offset page again; its picks go back
// onto the re-read page within what the lot still holds.
TEST_F(TradeWorkstations, ASaveOnAStaleLotWritesNothingAndGetsItsPicksBack) {
    stockIn({stocktest::line("NUT", "MAIN", 10, "2.00", "BOX")});
    const qint64 lot = lotKey("NUT", "MAIN");
    const std::vector<TradeDocumentLine> late = tradePick({{lot, 6, "BOX"}});
    const std::vector<TradeDocumentLine> early = tradePick({{lot, 7, "BOX"}});
    auto first = saveTrade(K::Invoice, tradeHeader(K::Invoice), early);
    ASSERT_TRUE(first.ok);

    const QByteArray before = fileBytes();
    auto r = saveTrade(K::Invoice, tradeHeader(K::Invoice), late);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.staleLots);
    EXPECT_EQ(boxesOf(r),
              QStringList{stock::StaleLotText(QStringLiteral("NUT"), QStringLiteral("MAIN"))});
    EXPECT_EQ(fileBytes(), before);

    // The user's 6 come back as the 3 the lot still holds; confirmed and
    // saved again they take the lot to 0.
    OffsetPage reread(c);
    trade::ReapplyTradePicks(reread.page, late);
    const auto again = trade::ConfirmTradePicks(reread.page, c, {}, {});
    ASSERT_EQ(again.lines.size(), 1u);
    EXPECT_EQ(again.lines[0].Qty, 3);
    auto second = saveTrade(K::Invoice, tradeHeader(K::Invoice), again.lines);
    ASSERT_TRUE(second.ok) << boxesOf(second).join('|').toStdString();
    EXPECT_EQ(lotValue(lot, "Balance"), 0);
    EXPECT_TRUE(stocktest::lotFaults(c).isEmpty());
}

TEST_F(TradeWorkstations, AnInvoiceVoidedFromTwoConnectionsAtOnceIsReversedOnce) {
    tctx.preferences.Issue[std::size_t(K::Invoice)] = false;
    setHistory(K::Invoice, true);
    auto saved = saveTrade(K::Invoice, tradeHeader(K::Invoice), {typed("NUT", "MAIN", 4, "2.5")});
    ASSERT_TRUE(saved.ok);
    std::latch start(2);
    bool ok[2] = {false, false};
    bool stale[2] = {false, false};
    const auto run = [&](int n) {
        db::Connection own;
        own.open(dir.file(QStringLiteral("c.zqv")));
        trade::TradeDocumentContext mine = tctx;
        mine.company = &own;
        start.arrive_and_wait();
        const auto r = trade::VoidDocument(mine, K::Invoice, saved.DocNo);
        ok[n] = r.ok;
        stale[n] = r.stale;
    };
    std::thread a(run, 0);
    std::thread b(run, 1);
    a.join();
    b.join();
    EXPECT_NE(ok[0], ok[1]);
    EXPECT_NE(stale[0], stale[1]);
    EXPECT_EQ(value("SELECT PtdInvQ FROM Inventory WHERE ItemID = 'NUT' AND LocID = 'MAIN'"), 0);
    EXPECT_EQ(value("SELECT PtdInvV FROM Inventory WHERE ItemID = 'NUT' AND LocID = 'MAIN'"), 0);
    EXPECT_EQ(value("SELECT PtdInvV FROM Contact WHERE ID = 'JOE'"), 0);
    EXPECT_EQ(value("SELECT \"New\" FROM PriceSchedule WHERE Type = 'C' AND ID = 'JOE' AND LocID "
                    "= 'MAIN' AND ItemID = 'NUT'"),
              1);
}

}  // namespace
