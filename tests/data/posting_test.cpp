/*
 * Checks what posting a receipt, an opening lot or an issue does to the running totals and the
 * stock rows. The tests call the posting routines inside a transaction, as a document would, and
 * read the results back by SQL. Quantities are entered in the line's unit and totalled in the
 * item's base unit by dividing by the factor, while stock rows keep the line's unit. A row missing
 * for a total raises EPostingError, and the guard then rolls back everything the line had posted.
 */
#include "data/posting.h"
#include "platform/db/connection.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using db::Currency;
using testsupport::money;
using testsupport::number;

namespace {

// The time of 10:30 is there on purpose: dates are stored and compared by day, and a time that
// slipped through would show.
QDateTime day(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(10, 30));
}

// One item, NUT, with BOX as its base unit and 12 PC to the box, two locations, the vendor ACME
// and the customer JOE.
class Posting : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::makeCompanyFile(dir.file(QStringLiteral("c.zqv")), c);
        testsupport::CompanyBuilder(c)
            .unit(QStringLiteral("BOX"))
            .unit(QStringLiteral("PC"))
            .conversion(QStringLiteral("BOX"), QStringLiteral("PC"), 12)
            .location(QStringLiteral("MAIN"), true)
            .location(QStringLiteral("SHOP"))
            .item(QStringLiteral("NUT"), QStringLiteral("BOX"))
            .contact(QStringLiteral("V"), QStringLiteral("ACME"), 1)
            .contact(QStringLiteral("C"), QStringLiteral("JOE"));
    }

    // A receipt line as the receive document posts it.
    void receive(double qty, double factor, const char* unitCost, const QDateTime& date,
                 bool history, const QString& vendor = QStringLiteral("ACME"),
                 const QString& loc = QStringLiteral("MAIN")) {
        // The cost is per unit of the line, so 24 pieces at 1.5 give a value of 36.
        const Currency cost = money(unitCost);
        const Currency value = cost.times(qty);
        db::TransactionGuard t(c);
        PostReceiptTotals(c, QStringLiteral("NUT"), loc, QStringLiteral("V"), vendor, qty, factor,
                          cost, cost, value, date, history);
        // The unit follows from the factor: 1 stands for the base unit BOX, anything else is
        // posted as PC.
        PostStockInLine(c, QStringLiteral("NUT"), loc, factor == 1 ? "BOX" : "PC", "B1", "", "note",
                        qty, factor, value, cost, ++docNo, 1, 0, date, QDateTime(), false, false,
                        lot::kReceipt, 0);
        // The document row goes in last, so this receipt is not yet on file while its own totals
        // are posted. Later receipts find its date here when they decide which one is the latest.
        c.exec(
            QStringLiteral("INSERT INTO Receive (DocNo, Type, ID, TranDate) VALUES (?, 'V', ?, ?)"),
            {docNo, vendor, date.date()});
        t.commit();
    }

    // A column name cannot be bound as a parameter, so it is put into the text; the location is
    // bound.
    double inv(const char* column, const char* loc = "MAIN") {
        return number(c,
                      QStringLiteral("SELECT %1 FROM Inventory WHERE LocID = ? AND ItemID = 'NUT'")
                          .arg(QLatin1String(column)),
                      {QLatin1String(loc)});
    }
    // The column is quoted because Max and Min are also SQL function names.
    double price(const char* column, const char* loc = "MAIN") {
        return number(c,
                      QStringLiteral("SELECT \"%1\" FROM PriceSchedule WHERE Type = 'V' AND "
                                     "ID = 'ACME' AND LocID = ? AND ItemID = 'NUT'")
                          .arg(QLatin1String(column)),
                      {QLatin1String(loc)});
    }

    testsupport::TempDir dir;
    db::Connection c;
    qint64 docNo = 0;
};

TEST_F(Posting, ReceiptInASmallerUnitCountsInBaseUnitsAndMakesALot) {
    receive(24, 12, "1.5000", day(2024, 3, 1), false);
    // 24 pieces / 12 = 2 boxes, in the location's totals and in the item's balance alike.
    EXPECT_DOUBLE_EQ(inv("OnHand"), 2);
    EXPECT_DOUBLE_EQ(inv("PtdRecQ"), 2);
    EXPECT_DOUBLE_EQ(inv("PtdRecV"), 36);
    EXPECT_DOUBLE_EQ(number(c, QStringLiteral("SELECT BalQty FROM Item WHERE ItemID = 'NUT'")), 2);
    EXPECT_DOUBLE_EQ(number(c, QStringLiteral("SELECT PtdRecV FROM Contact WHERE ID = 'ACME'")),
                     36);
    db::Statement lotRow(
        c, QStringLiteral("SELECT Type, Qty, Original_Qty, Balance, UOM, Factor, "
                          "Original_Cost, New_Cost, Action, TranDate || '', Proposed, \"All\", "
                          "ProposedUOM, ProposedFactor, ConvertedFactor, ProposedCost, "
                          "TransferType, ExpDate FROM StockIn"));
    ASSERT_TRUE(lotRow.next());
    EXPECT_EQ(lotRow.value(0).toString(), QStringLiteral("R"));
    // The lot keeps the unit it was received in: 24 pieces, not 2 boxes.
    for (int col : {1, 2, 3}) {
        EXPECT_DOUBLE_EQ(lotRow.value(col).toDouble(), 24) << col;
    }
    EXPECT_EQ(lotRow.value(4).toString(), QStringLiteral("PC"));
    EXPECT_DOUBLE_EQ(lotRow.value(5).toDouble(), 12);
    EXPECT_EQ(lotRow.value(6).value<Currency>(), money("1.5"));
    EXPECT_EQ(lotRow.value(7).value<Currency>(), money("1.5"));
    EXPECT_EQ(lotRow.value(8).toInt(), lot::kReceipt);
    // Just the day is stored; the 10:30 passed in is gone.
    EXPECT_EQ(lotRow.value(9).toString(), QStringLiteral("2024-03-01"));
    // Work columns at rest.
    EXPECT_DOUBLE_EQ(lotRow.value(10).toDouble(), 0);
    EXPECT_FALSE(lotRow.value(11).toBool());
    EXPECT_EQ(lotRow.value(12).toString(), QStringLiteral("PC"));
    EXPECT_DOUBLE_EQ(lotRow.value(13).toDouble(), 12);
    // ProposedUOM equals the lot's own unit, so one proposed unit is one lot unit.
    EXPECT_DOUBLE_EQ(lotRow.value(14).toDouble(), 1);
    EXPECT_EQ(lotRow.value(15).value<Currency>(), money("1.5"));
    EXPECT_EQ(lotRow.value(16).toInt(), 0);
    // The invalid QDateTime passed as expiry date is stored as null.
    EXPECT_TRUE(lotRow.value(17).isNull());
}

TEST_F(Posting, OpeningLotRaisesOpeningColumnsOnBothTotals) {
    db::TransactionGuard t(c);
    // Posted without PostReceiptTotals: the opening flag makes this call fill the opening columns,
    // and it raises OnHand by itself.
    PostStockInLine(c, "NUT", "SHOP", "BOX", "", "", "", 3, 1, money("7.5"), money("2.5"), 1, 1, 0,
                    day(2024, 1, 1), day(2025, 1, 1), true, false, lot::kOpening, 0);
    t.commit();
    EXPECT_DOUBLE_EQ(inv("OpenBal", "SHOP"), 3);
    EXPECT_DOUBLE_EQ(inv("OpenCost", "SHOP"), 7.5);
    EXPECT_DOUBLE_EQ(inv("OnHand", "SHOP"), 3);
    EXPECT_DOUBLE_EQ(number(c, QStringLiteral("SELECT OpenBal + OpenCost + BalQty FROM Item")),
                     3 + 7.5 + 3);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Type || ExpDate FROM StockIn")).toString(),
              QStringLiteral("O2025-01-01"));
    // Opening stock is not a receipt of the period.
    EXPECT_DOUBLE_EQ(inv("PtdRecQ", "SHOP"), 0);
}

TEST_F(Posting, PriceHistoryKeepsMaxMinAndTheLatestReceiptsCost) {
    // Expected values are those after the step, with the effects of earlier steps included; loc
    // falls back to MAIN when a step names none.
    struct Step {
        const char* cost;
        QDateTime date;
        double max, min, last;
        const char* loc = "MAIN";
    };
    // Costs per piece at 12 pieces per box: the history is per base unit.
    const Step steps[] = {
        {"1.0000", day(2024, 5, 1), 12, 12, 12},          // first receipt sets all three
        {"1.2500", day(2024, 6, 1), 15, 12, 15},          // later and dearer
        {"0.5000", day(2024, 4, 1), 15, 6, 15},           // backdated: history, not last
        {"0.0833", day(2024, 6, 1), 15, 0.9996, 0.9996},  // same day as the latest counts
        {"2.0000", day(2024, 7, 1), 24, 24, 24, "SHOP"},  // each location keeps its own
    };
    // Costs are multiplied by 12 to get the price per box: 1.25 gives 15, 0.5 gives 6 and 0.0833
    // gives 0.9996. The backdated 6 lowers Min but leaves Last at 15, since a receipt of a later
    // day is on file.
    for (const Step& s : steps) {
        receive(24, 12, s.cost, s.date, true, QStringLiteral("ACME"), QLatin1String(s.loc));
        EXPECT_DOUBLE_EQ(price("Max", s.loc), s.max) << s.cost;
        EXPECT_DOUBLE_EQ(price("Min", s.loc), s.min) << s.cost;
        EXPECT_DOUBLE_EQ(price("Last", s.loc), s.last) << s.cost;
        // A posted receipt leaves the row's New mark cleared.
        EXPECT_FALSE(c.scalar(QStringLiteral("SELECT New FROM PriceSchedule WHERE ID = 'ACME' "
                                             "AND LocID = ?"),
                              {QLatin1String(s.loc)})
                         .toBool());
    }
    // The receipt at the second location left the first one's history alone.
    EXPECT_DOUBLE_EQ(price("Max"), 15);
    EXPECT_DOUBLE_EQ(price("Last"), 0.9996);
}

TEST_F(Posting, AVoidedReceiptIsNeverTheLatest) {
    c.exec(
        QStringLiteral("INSERT INTO Receive (DocNo, Type, ID, TranDate, Voided) VALUES "
                       "(900, 'V', 'ACME', '2024-12-31', 1)"));
    // The voided receipt is dated 31 December, later than this one, and must not keep it from
    // setting Last.
    receive(1, 1, "3", day(2024, 6, 1), true);
    EXPECT_DOUBLE_EQ(price("Last"), 3);
    // A later receipt that stands still counts.
    c.exec(QStringLiteral("UPDATE Receive SET Voided = 0 WHERE DocNo = 900"));
    receive(1, 1, "4", day(2024, 6, 2), true);
    // Document 900 now counts and is later than 2 June, so the cost of 4 does not become the last
    // one.
    EXPECT_DOUBLE_EQ(price("Last"), 3);
}

TEST_F(Posting, MissingPriceScheduleRowMattersOnlyWithHistoryOn) {
    c.exec(QStringLiteral("DELETE FROM PriceSchedule"));
    receive(1, 1, "2", day(2024, 1, 1), false);  // history off: fine
    EXPECT_DOUBLE_EQ(inv("OnHand"), 1);
    try {
        // Receives the same goods again with history on, so the missing row now stops the line.
        receive(1, 1, "2", day(2024, 1, 2), true);
        FAIL() << "a missing price schedule row was accepted";
    } catch (const EPostingError& e) {
        // routineMessage says which posting failed and for which item, message gives the cause.
        EXPECT_EQ(e.routineMessage(),
                  QStringLiteral("There is an error updating receipt for Item ID : NUT"));
        EXPECT_EQ(e.message(), QStringLiteral("A record in price schedule is missing."));
    }
    // The guard rolled the whole line back.
    EXPECT_DOUBLE_EQ(inv("OnHand"), 1);
    // Both totals show the first receipt alone; anything the failed one had added is gone.
    EXPECT_DOUBLE_EQ(inv("PtdRecQ"), 1);
}

TEST_F(Posting, IssuedLineWritesItsStockOutRowAndTotals) {
    receive(2, 1, "10", day(2024, 1, 1), false);
    {
        db::TransactionGuard t(c);
        // 6 pieces at factor 12 are half a box, and 6 times 0.8333 gives the value of 4.9998.
        PostIssueLine(c, "NUT", "MAIN", "PC", "B1", "S1", "C", "JOE", 6, 12, money("0.8333"),
                      money("4.9998"), 7, 2, day(2024, 2, 2), QDateTime(), false);
        t.commit();
    }
    // 2 boxes received less 0.5 issued.
    EXPECT_DOUBLE_EQ(inv("OnHand"), 1.5);
    EXPECT_DOUBLE_EQ(inv("PtdIssQ"), 0.5);
    EXPECT_DOUBLE_EQ(inv("PtdIssV"), 4.9998);
    EXPECT_DOUBLE_EQ(number(c, QStringLiteral("SELECT BalQty FROM Item")), 1.5);
    EXPECT_DOUBLE_EQ(number(c, QStringLiteral("SELECT PtdIssV FROM Contact WHERE ID = 'JOE'")),
                     4.9998);
    db::Statement out(c, QStringLiteral("SELECT Type, DocNo, Num, Qty, Balance, Factor, UOM, "
                                        "Original_Cost, New_Cost, Action FROM StockOut"));
    ASSERT_TRUE(out.next());
    EXPECT_EQ(out.value(0).toString(), QStringLiteral("I"));
    EXPECT_EQ(out.value(1).toInt(), 7);
    EXPECT_EQ(out.value(2).toInt(), 2);
    // The stock-out row keeps 6 in pieces, as a lot does, while the totals moved by 0.5.
    EXPECT_DOUBLE_EQ(out.value(3).toDouble(), 6);
    EXPECT_DOUBLE_EQ(out.value(4).toDouble(), 6);
    EXPECT_EQ(out.value(7).value<Currency>(), money("0.8333"));
    EXPECT_EQ(out.value(8).value<Currency>(), money("0.8333"));
    EXPECT_EQ(out.value(9).toInt(), lot::kIssued);
    // The lot itself is the caller's business.
    EXPECT_DOUBLE_EQ(number(c, QStringLiteral("SELECT Balance FROM StockIn")), 2);
}

TEST_F(Posting, RowsThatDoNotExistFailTheLineInsteadOfLosingItsTotals) {
    // routine is the exact routine message expected; names is a text the detailed message has to
    // contain, so that the user can tell which row is missing.
    struct Case {
        const char* what;
        std::function<void()> post;
        const char* routine;
        const char* names;
    };
    const Case cases[] = {
        {"unknown location",
         [&] {
             PostStockInLine(c, "NUT", "NOWHERE", "BOX", "", "", "", 1, 1, Currency(), Currency(),
                             1, 1, 0, day(2024, 1, 1), QDateTime(), false, false, 1, 0);
         },
         "There is an error updating stock-in item quantity for Item ID : NUT", "NOWHERE"},
        {"unknown item",
         [&] {
             PostIssueLine(c, "BOLT", "MAIN", "BOX", "", "", "C", "JOE", 1, 1, Currency(),
                           Currency(), 1, 1, day(2024, 1, 1), QDateTime(), false);
         },
         "There is an error updating issue for Item ID : BOLT", "BOLT"},
        {"unknown contact",
         [&] {
             PostReceiptTotals(c, "NUT", "MAIN", "V", "NOBODY", 1, 1, Currency(), Currency(),
                               money("1"), day(2024, 1, 1), false);
         },
         "There is an error updating receipt for Item ID : NUT", "NOBODY"},
    };
    for (const Case& k : cases) {
        try {
            // A new guard for each case: the exception leaves it uncommitted, so one failure
            // cannot affect the next.
            db::TransactionGuard t(c);
            k.post();
            t.commit();
            ADD_FAILURE() << k.what << " was accepted";
        } catch (const EPostingError& e) {
            EXPECT_EQ(e.routineMessage(), QString::fromLatin1(k.routine)) << k.what;
            EXPECT_TRUE(e.message().contains(QLatin1String(k.names))) << e.message().toStdString();
        }
    }
    // total() gives 0 even when there is nothing to add up, so this compares as a number and shows
    // that no case left a quantity or value behind.
    EXPECT_DOUBLE_EQ(number(c, QStringLiteral("SELECT total(OnHand) + total(PtdRecV) FROM "
                                              "Inventory")),
                     0);
    // A document without a contact leaves the contact totals alone.
    db::TransactionGuard t(c);
    PostIssueLine(c, "NUT", "MAIN", "BOX", "", "", "C", "", 1, 1, Currency(), money("3"), 1, 1,
                  day(2024, 1, 1), QDateTime(), false);
    t.commit();
    // Nothing was in stock, and the issue is still posted: OnHand goes to 0 - 1 = -1 instead of
    // the line being refused.
    EXPECT_DOUBLE_EQ(inv("OnHand"), -1);
}

}  // namespace
