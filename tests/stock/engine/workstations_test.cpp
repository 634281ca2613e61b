// Two workstations on one company file: receipts saved by another process
// at the same time still get unique, consecutive numbers; a receipt voided
// from two connections at once is voided once.

#include "data/document_numbering.h"
#include "tests/stock/engine/stock_engine_test_support.h"

#include <QCoreApplication>
#include <QProcess>

#include <latch>
#include <thread>

using stock::StockDocumentKind;
using namespace stocktest;

namespace {

class Workstations : public EngineTest {};

// Two processes save 25 receipts each into the same file. The collisions depend on timing, so the
// test checks only the final numbering, which must hold however the saves interleave.
TEST_F(Workstations, ReceiptsSavedAlongsideAnotherProcessGetConsecutiveNumbers) {
    constexpr int kEach = 25;
    QProcess peer;
    peer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/stock_engine_peer"),
               {dir.file(QStringLiteral("c.zqv")), QString::number(kEach)});
    ASSERT_TRUE(peer.waitForStarted());
    int notes = 0;
    for (int i = 0; i < kEach; ++i) {
        stock::StockDocumentHeader h = header();
        // The peer may save under this number before the call below does, so it is a proposal
        // until the save returns.
        h.DocNo = NewDocumentCounter(c, kReceiveNumbering);
        auto r = stock::SaveStockDocument(ctx, StockDocumentKind::Receive, h,
                                          {line("NUT", "MAIN", 1, "1")});
        ASSERT_TRUE(r.ok) << boxesOf(r).join(QLatin1Char('\n')).toStdString();
        // Even a save that succeeds may report messages; their count varies from run to run and is
        // recorded, not checked.
        notes += int(boxesOf(r).size());
    }
    // The counts below are final only once the peer has ended.
    ASSERT_TRUE(peer.waitForFinished(60000));
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    // With 50 different numbers, the lowest 1 and the highest 50, there can be neither a gap nor a
    // duplicate.
    EXPECT_EQ(value("SELECT count(DISTINCT DocNo) FROM Receive"), 2 * kEach);
    EXPECT_EQ(value("SELECT min(DocNo) FROM Receive"), 1);
    EXPECT_EQ(value("SELECT max(DocNo) FROM Receive"), 2 * kEach);
    EXPECT_EQ(value("SELECT RecDocNo FROM Company"), 2 * kEach + 1);
    EXPECT_EQ(value("SELECT count(*) FROM StockIn"), 2 * kEach);
    EXPECT_EQ(value("SELECT count(*) FROM Receive WHERE CreatedBy = 'PEER'"), kEach);
    RecordProperty("takenNotes", notes);
}

TEST_F(Workstations, AReceiptVoidedFromTwoConnectionsAtOnceIsVoidedOnce) {
    stock::StockDocumentHeader h = header();
    h.DocNo = NewDocumentCounter(c, kReceiveNumbering);
    const auto saved =
        stock::SaveStockDocument(ctx, StockDocumentKind::Receive, h, {line("NUT", "MAIN", 4, "1")});
    ASSERT_TRUE(saved.ok);
    // Both threads open their connections before either goes on, so the time taken to open does
    // not separate the two voids. The count must match the number of threads, or the wait never
    // ends.
    std::latch start(2);
    bool ok[2] = {false, false};
    bool stale[2] = {false, false};
    // Each thread has its own connection and its own copy of the context, and writes only its own
    // element of ok and stale. The arrays are read after both joins, so they need no lock.
    const auto run = [&](int n) {
        db::Connection own;
        own.open(dir.file(QStringLiteral("c.zqv")));
        stock::StockDocumentContext mine = ctx;
        mine.company = &own;
        start.arrive_and_wait();
        const auto r = stock::VoidStockDocument(mine, StockDocumentKind::Receive, saved.DocNo);
        ok[n] = r.ok;
        stale[n] = r.stale;
    };
    std::thread a(run, 0);
    std::thread b(run, 1);
    a.join();
    b.join();
    // Exactly one call may succeed and exactly one may report the document as stale.
    EXPECT_NE(ok[0], ok[1]);
    EXPECT_NE(stale[0], stale[1]);
    // One void takes the 4 received back to 0; a second one taking effect would leave -4.
    EXPECT_EQ(value("SELECT OnHand FROM Inventory WHERE ItemID = 'NUT' AND LocID = 'MAIN'"), 0);
    EXPECT_EQ(value("SELECT BalQty FROM Item WHERE ItemID = 'NUT'"), 0);
    EXPECT_EQ(value("SELECT PtdRecV FROM Contact WHERE ID = 'ACME'"), 0);
}

}  // namespace
