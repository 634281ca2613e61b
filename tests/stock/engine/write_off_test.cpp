/*
 * Checks write-offs, which lower the unit cost of a lot without moving the running totals of
 * items, locations or contacts. Lots are received first, new costs are entered on the write-off
 * page through writeOffPicks(), and the resulting lines are saved, voided or erased. Each detail
 * row keeps the cost its lot had before, which is how a void finds its way back, even when several
 * write-offs follow each other on one lot. Lines hold what the page showed when it was read, so a
 * lot changed since then makes the save fail. Failed saves and voids must leave every table as it
 * was.
 */
#include "tests/stock/engine/write_off_assembly_test_support.h"

using stock::StockDocumentKind;
using testsupport::money;
using namespace stocktest;

namespace {

class WriteOff : public LotDocumentTest {
  protected:
    // Goes through text with four decimals, so that the number read from the database compares
    // exactly with money("8") and the like. The temporary byte array lives until the whole
    // expression is done, so the pointer stays valid during the call.
    db::Currency cost(qint64 lot, const char* column = "New_Cost") {
        return money(QString::number(lotValue(lot, column), 'f', 4).toLatin1().constData());
    }

    // The running totals a write-off must not move.
    QString totals() {
        // Rows come in rowid order and every value is followed by a bar, so equal tables give
        // equal texts and 1, 23 cannot pass for 12, 3.
        QString all;
        for (const char* sql :
             {"SELECT * FROM Inventory ORDER BY rowid", "SELECT * FROM Item ORDER BY rowid",
              "SELECT * FROM Contact ORDER BY rowid"}) {
            db::Statement st(c, QLatin1String(sql));
            while (st.next()) {
                for (int i = 0; i < st.columnCount(); ++i) {
                    all += st.value(i).toString() + QLatin1Char('|');
                }
            }
        }
        return all;
    }
};

// A lot entering at 10.0000, written down to 8.0000 and then 5.0000;
// the two write-offs voided in either order.
TEST_F(WriteOff, TheChainOfTwoWriteOffsVoidedInEitherOrderEndsAtTheCostAtEntry) {
    // Both orders start from a fresh lot: 10 is written down to 8 by w1, then to 5 by w2.
    for (const bool laterFirst : {true, false}) {
        SCOPED_TRACE(laterFirst ? "later first" : "earlier first");
        stockIn({line("NUT", "MAIN", 6, "10")});
        const qint64 lot = lotKey("NUT", "MAIN");
        const QString totalsBefore = totals();

        const qint64 w1 = writtenOff({{lot, "8"}});
        const qint64 w2 = writtenOff({{lot, "5"}});
        EXPECT_EQ(cost(lot), money("5"));
        EXPECT_EQ(cost(lot, "ProposedCost"), money("5"));
        // Each write-off remembers the cost it found, not the cost at entry: 10 for the first, 8
        // for the second. These two values form the chain that the voids below unwind.
        EXPECT_EQ(value("SELECT Original_Cost FROM WriteOffDetail WHERE WriteOffID = ?", {w1}), 10);
        EXPECT_EQ(value("SELECT Original_Cost FROM WriteOffDetail WHERE WriteOffID = ?", {w2}), 8);
        EXPECT_EQ(value("SELECT ExtCost FROM WriteOffDetail WHERE WriteOffID = ?", {w2}), 10);
        EXPECT_EQ(value("SELECT Qty FROM WriteOffDetail WHERE WriteOffID = ?", {w2}), 6);

        const qint64 first = laterFirst ? w2 : w1;
        const qint64 second = laterFirst ? w1 : w2;
        ASSERT_TRUE(voidOf(StockDocumentKind::WriteOff, first).ok);
        // Voiding the later one steps back to 8; voiding the earlier one
        // hands 10 on to the later one, and the lot stays at 5.
        EXPECT_EQ(cost(lot), money(laterFirst ? "8" : "5"));
        if (!laterFirst) {
            EXPECT_EQ(value("SELECT Original_Cost FROM WriteOffDetail WHERE WriteOffID = ?", {w2}),
                      10);
        }
        EXPECT_EQ(lotFaults(c), QStringList());
        ASSERT_TRUE(voidOf(StockDocumentKind::WriteOff, second).ok);
        // Whichever went last, it holds 10 as its original cost by now: w1 from the start, w2
        // because the void of w1 handed it on.
        EXPECT_EQ(cost(lot), money("10"));
        EXPECT_EQ(cost(lot, "ProposedCost"), money("10"));
        EXPECT_EQ(value("SELECT count(*) FROM WriteOffDetail WHERE Voided = 0"), 0);
        EXPECT_EQ(totals(), totalsBefore);
        EXPECT_EQ(lotFaults(c), QStringList());
        // Clean slate for the other order: the lot is released again.
        c.exec(QStringLiteral("DELETE FROM WriteOffDetail"));
        c.exec(QStringLiteral("DELETE FROM WriteOff"));
        // Works only because the cost is back at 10: a receipt whose lot is still written down
        // refuses its void. With the lot gone, lotKey() finds the new one in the next round.
        ASSERT_TRUE(voidOf(StockDocumentKind::Receive,
                           value("SELECT DocNo FROM StockIn WHERE AutoKey = ?", {lot}))
                        .ok);
    }
}

TEST_F(WriteOff, TwoLotsTotalTheirNewUnitCostsAndMoveNoRunningTotal) {
    stockIn({line("NUT", "MAIN", 7, "10"), line("BOLT", "SHOP", 40, "9", "PC")});
    const qint64 nut = lotKey("NUT", "MAIN");
    const qint64 bolt = lotKey("BOLT", "SHOP");
    const QString totalsBefore = totals();
    const std::vector<stock::StockDocumentLine> lines = writeOffPicks({{nut, "8"}, {bolt, "5"}});
    ASSERT_EQ(lines.size(), 2u);
    auto r = writeOff(lines);
    ASSERT_TRUE(r.ok) << boxesOf(r).join('|').toStdString();
    // The total adds up the new unit costs, 8 + 5, and leaves the quantities out; with them it
    // would be 7 x 8 + 40 x 5 = 256.
    EXPECT_EQ(r.GrossTotal, money("13"));
    EXPECT_EQ(r.NetTotal, money("13"));
    EXPECT_EQ(value("SELECT GrossTotal FROM WriteOff WHERE WriteOffID = ?", {r.DocNo}), 13);
    EXPECT_EQ(value("SELECT NetTotal FROM WriteOff WHERE WriteOffID = ?", {r.DocNo}), 13);
    // Compared before the issue below, which does move the running totals.
    EXPECT_EQ(totals(), totalsBefore);
    EXPECT_EQ(lotFaults(c), QStringList());

    // What is issued afterwards is costed at the new cost: 3 boxes of 8.
    const qint64 issue = saved(StockDocumentKind::Issue, pick({{nut, 3, "BOX"}}));
    // At the cost of entry the same 3 boxes would come to 30.
    EXPECT_EQ(value("SELECT ExtCost FROM IssueDetail WHERE DocNo = ?", {issue}), 24);
    EXPECT_EQ(value("SELECT PtdIssV FROM Inventory WHERE ItemID = 'NUT' AND LocID = 'MAIN'"), 24);
}

TEST_F(WriteOff, AllWritesTheLotDownToNothingAndItLeavesThePage) {
    stockIn({line("BOLT", "MAIN", 4, "2.5", "PC")});
    const qint64 lot = lotKey("BOLT", "MAIN");
    // The empty cost ticks All on the page instead of typing a figure.
    const std::vector<stock::StockDocumentLine> lines = writeOffPicks({{lot, ""}});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].UCost, money("0"));
    // The line carries the old cost beside the new one of nothing; without it a void could not
    // restore the lot.
    EXPECT_EQ(lines[0].Original_Cost, money("2.5"));
    auto r = writeOff(lines);
    ASSERT_TRUE(r.ok) << boxesOf(r).join('|').toStdString();
    EXPECT_EQ(r.GrossTotal, money("0"));
    EXPECT_EQ(cost(lot), money("0"));
    EXPECT_TRUE(writeOffPicks({}).empty());
    // This is the only lot in the file, so the count drops to 0 as soon as its New_Cost does.
    EXPECT_EQ(value("SELECT count(*) FROM StockIn WHERE New_Cost > 0 AND Balance > 0"), 0);
}

TEST_F(WriteOff, ACostSetBackGivesNoLineAndEmptyLinesAreRefused) {
    stockIn({line("BOLT", "MAIN", 4, "2.5", "PC")});
    const qint64 lot = lotKey("BOLT", "MAIN");
    // The same lot is edited twice on one page. The second edit returns it to the 2.5 it already
    // has, so there is no change left to confirm.
    EXPECT_TRUE(writeOffPicks({{lot, "2"}, {lot, "2.5"}}).empty());

    const QString before = everything();
    stock::StockDocumentLine blank;  // appended below in the grid, no item
    // No lines at all and a single line without an item must be refused alike, with the same
    // message and the focus on the lines.
    for (const auto& lines :
         {std::vector<stock::StockDocumentLine>{}, std::vector<stock::StockDocumentLine>{blank}}) {
        auto r = writeOff(lines);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(boxesOf(r), QStringList{QStringLiteral("There is no write-off details yet.")});
        EXPECT_EQ(r.focus, stock::StockField::Lines);
    }
    // A blank line beside a real one is dropped.
    std::vector<stock::StockDocumentLine> lines = writeOffPicks({{lot, "1"}});
    lines.push_back(blank);
    auto r = writeOff(lines);
    ASSERT_TRUE(r.ok) << boxesOf(r).join('|').toStdString();
    EXPECT_EQ(value("SELECT count(*) FROM WriteOffDetail"), 1);
    // The refused saves came after this snapshot too, but the one that went through must show,
    // which also proves that everything() sees a write-off.
    EXPECT_NE(everything(), before);
}

TEST_F(WriteOff, ALotChangedElsewhereFailsTheSaveWholeAndTheLinesStayTheCallers) {
    stockIn({line("NUT", "MAIN", 6, "10"), line("BOLT", "MAIN", 6, "3", "PC")});
    const qint64 nut = lotKey("NUT", "MAIN");
    const qint64 bolt = lotKey("BOLT", "MAIN");
    // These lines are read while BOLT still costs 3 and become outdated when the other connection
    // saves. NUT comes first and is still valid, so the failure also has to undo whatever was done
    // for it.
    const std::vector<stock::StockDocumentLine> lines = writeOffPicks({{nut, "8"}, {bolt, "2"}});
    db::Connection other;
    other.open(c.path());
    // A copy of the context in which only the connection differs plays the other workstation.
    stock::StockDocumentContext there = ctx;
    there.company = &other;
    auto first = stock::SaveStockDocument(
        there, StockDocumentKind::WriteOff,
        [] {
            stock::StockDocumentHeader h;
            h.TranDate = QDate(2024, 3, 3);
            return h;
        }(),
        writeOffPicks({{bolt, "1"}}, &other));
    ASSERT_TRUE(first.ok);

    const QString before = everything();
    auto r = writeOff(lines);
    EXPECT_FALSE(r.ok);
    // The message names the lot that changed, not the first line of the document.
    EXPECT_EQ(boxesOf(r), QStringList{stock::StaleLotText("BOLT", "MAIN")});
    EXPECT_EQ(everything(), before);
    // The other workstation's cost stands, and NUT keeps its 10 because no part of the failed save
    // remains.
    EXPECT_EQ(cost(bolt), money("1"));
    EXPECT_EQ(cost(nut), money("10"));
}

TEST_F(WriteOff, AVoidWhoseLotIsGoneFailsAndChangesNothing) {
    stockIn({line("NUT", "MAIN", 6, "10"), line("BOLT", "MAIN", 6, "3", "PC")});
    const qint64 nut = lotKey("NUT", "MAIN");
    const qint64 bolt = lotKey("BOLT", "MAIN");
    // BOLT is picked before NUT, whose lot is deleted next, so a void working in that order has
    // already dealt with BOLT when it meets the missing lot.
    const qint64 doc = writtenOff({{bolt, "2"}, {nut, "7"}});
    c.exec(QStringLiteral("DELETE FROM StockIn WHERE AutoKey = ?"), {nut});
    const QString before = everything();
    auto r = voidOf(StockDocumentKind::WriteOff, doc);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(boxesOf(r), QStringList{QStringLiteral("An entry in stock-in database is missing.")});
    EXPECT_EQ(everything(), before);
    // Still 2 and not the 3 it entered at: a void that cannot restore all of its lots restores
    // none.
    EXPECT_EQ(cost(bolt), money("2"));
}

// Walks one write-off through its states: live, where the erase is refused, then voided, then
// gone.
TEST_F(WriteOff, OnlyAVoidedWriteOffIsErasedAndItsLotsStayAsTheVoidLeftThem) {
    stockIn({line("NUT", "MAIN", 6, "10")});
    const qint64 lot = lotKey("NUT", "MAIN");
    const qint64 doc = writtenOff({{lot, "4"}});
    auto live = stock::EraseStockDocument(ctx, StockDocumentKind::WriteOff, doc);
    EXPECT_FALSE(live.ok);
    EXPECT_EQ(boxesOf(live), QStringList{stock::EraseLiveText()});
    EXPECT_EQ(stock::ReadStockDocumentState(ctx, StockDocumentKind::WriteOff, doc),
              stock::StockDocumentState::Live);
    ASSERT_TRUE(voidOf(StockDocumentKind::WriteOff, doc).ok);
    EXPECT_EQ(stock::ReadStockDocumentState(ctx, StockDocumentKind::WriteOff, doc),
              stock::StockDocumentState::Voided);
    ASSERT_TRUE(stock::EraseStockDocument(ctx, StockDocumentKind::WriteOff, doc).ok);
    // Counts cannot be negative, so a sum of 0 means that both tables are empty.
    EXPECT_EQ(value("SELECT count(*) FROM WriteOff") + value("SELECT count(*) FROM WriteOffDetail"),
              0);
    // The void brought the lot from 4 back to 10; the erase removes the document's rows and leaves
    // that cost alone.
    EXPECT_EQ(cost(lot), money("10"));
}

}  // namespace
