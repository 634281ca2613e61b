// Write-offs and assemblies on two workstations: a void run on both at
// once reverses once, and an assembly whose lot another workstation took
// first fails whole.

#include "tests/stock/engine/write_off_assembly_test_support.h"

#include <latch>
#include <thread>

using stock::StockDocumentKind;
using testsupport::money;
using namespace stocktest;

namespace {

class LotDocumentWorkstations : public LotDocumentTest {
  protected:
    // Runs `act` on two connections of their own at the same moment;
    // which of them succeeded.
    template <typename Act>
    std::pair<stock::StockDocumentResult, stock::StockDocumentResult> together(Act act) {
        std::latch start(2);
        stock::StockDocumentResult results[2];
        const auto run = [&](int n) {
            db::Connection own;
            own.open(c.path());
            stock::StockDocumentContext mine = ctx;
            mine.company = &own;
            start.arrive_and_wait();
            results[n] = act(mine);
        };
        std::thread a(run, 0);
        std::thread b(run, 1);
        a.join();
        b.join();
        return {std::move(results[0]), std::move(results[1])};
    }
};

TEST_F(LotDocumentWorkstations, AWriteOffVoidedOnBothAtOnceIsReversedOnce) {
    stockIn({line("NUT", "MAIN", 6, "10")});
    const qint64 lot = lotKey("NUT", "MAIN");
    writtenOff({{lot, "8"}});
    const qint64 doc = writtenOff({{lot, "5"}});
    auto [a, b] = together([doc](const stock::StockDocumentContext& mine) {
        return stock::VoidStockDocument(mine, StockDocumentKind::WriteOff, doc);
    });
    EXPECT_NE(a.ok, b.ok);
    stock::StockDocumentResult& refused = a.ok ? b : a;
    EXPECT_TRUE(refused.stale);
    EXPECT_EQ(boxesOf(refused), QStringList{stock::VoidedElsewhereText()});
    // Reversed once: back to the first write-off's cost, not past it.
    EXPECT_EQ(lotValue(lot, "New_Cost"), 8);
    EXPECT_EQ(lotFaults(c), QStringList());
}

TEST_F(LotDocumentWorkstations, AnAssemblyVoidedOnBothAtOnceIsReversedOnce) {
    stockIn({line("BOLT", "MAIN", 5, "3", "PC")});
    const qint64 lot = lotKey("BOLT", "MAIN");
    ASSERT_TRUE(assemble(kit(), pick({{lot, 2, "PC"}})).ok);
    auto [a, b] = together([](const stock::StockDocumentContext& mine) {
        return stock::VoidAssembly(mine, QStringLiteral("KIT-1"));
    });
    EXPECT_NE(a.ok, b.ok);
    stock::StockDocumentResult& refused = a.ok ? b : a;
    EXPECT_TRUE(refused.stale);
    EXPECT_EQ(boxesOf(refused), QStringList{stock::VoidedElsewhereText()});
    EXPECT_EQ(lotValue(lot, "Balance"), 5);
    EXPECT_EQ(value("SELECT OnHand FROM Inventory WHERE ItemID = 'BOLT' AND LocID = 'MAIN'"), 5);
    EXPECT_EQ(value("SELECT PtdIssV FROM Contact WHERE Type = 'I'"), 0);
    EXPECT_EQ(faults(), QStringList());
}

// Both pages were read before either saved; the second save finds the lot
// changed, writes nothing, and its lines are still there to pick again.
TEST_F(LotDocumentWorkstations, TwoAssembliesFromOneLotTheSecondFailsStaleAndKeepsItsLines) {
    stockIn({line("BOLT", "MAIN", 5, "3", "PC")});
    const qint64 lot = lotKey("BOLT", "MAIN");
    db::Connection other;
    other.open(c.path());
    stock::StockDocumentContext there = ctx;
    there.company = &other;
    const std::vector<stock::StockDocumentLine> mine = pick({{lot, 4, "PC"}});
    const std::vector<stock::StockDocumentLine> theirs = pick({{lot, 3, "PC"}}, &other);
    ASSERT_TRUE(stock::SaveAssembly(there, kit("THEIRS"), theirs).ok);

    const QString before = everything();
    auto r = assemble(kit("MINE"), mine);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(boxesOf(r), QStringList{stock::StaleLotText("BOLT", "MAIN")});
    EXPECT_EQ(everything(), before);
    // Picked again on the re-read page, within what the lot has left.
    const std::vector<stock::StockDocumentLine> again = repick(mine);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].Qty, 2);
    auto retried = assemble(kit("MINE"), again);
    ASSERT_TRUE(retried.ok) << boxesOf(retried).join('|').toStdString();
    EXPECT_EQ(retried.GrossTotal, money("6"));
    EXPECT_EQ(faults(), QStringList());
}

}  // namespace
