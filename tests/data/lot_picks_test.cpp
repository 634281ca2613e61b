/*
 * Checks how quantities and costs are picked from stock lots and then taken from the lots on save.
 * The fixture posts two lots in a temporary company file and opens them in a data set attached to
 * TLotPicks, which corrects edited fields and reports through proposedClamped. Edits stay in the
 * data set's rows until PickedLots turns the changed rows into a list and WritePickedLots applies
 * that list to StockIn. The write compares the balance as read with the one on file, so a lot that
 * changed in between is refused as a stale row.
 */
#include "data/lot_picks.h"
#include "data/posting.h"
#include "platform/db/connection.h"
#include "platform/db/sql_value.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <limits>

using db::Currency;
using testsupport::money;
using testsupport::number;

namespace {

// The bolts are posted first and the nuts second, and tests rely on the keys this gives: AutoKey 1
// for the bolts, 2 for the nuts.
class LotPicks : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::makeCompanyFile(dir.file(QStringLiteral("c.zqv")), c);
        testsupport::CompanyBuilder(c)
            .unit(QStringLiteral("BOX"))
            .unit(QStringLiteral("PC"))
            .conversion(QStringLiteral("BOX"), QStringLiteral("PC"), 12)
            .location(QStringLiteral("MAIN"), true)
            .item(QStringLiteral("NUT"), QStringLiteral("BOX"))
            .item(QStringLiteral("BOLT"), QStringLiteral("PC"));
        // A lot of 10 bolts and a lot of 24 nut pieces (2 boxes).
        lot("BOLT", "PC", 10, 1, "2");
        // Factor 12 is the number of pieces in the item's base unit, so 24 pieces count as 24 / 12
        // = 2 boxes; the cost of 0.5 is per piece.
        lot("NUT", "PC", 24, 12, "0.5");
        picks.setConnection(&c);
        query.setConnection(&c);
        picks.attachQuantityPage(query);
        // Newest lot first, so the nuts come before the bolts. Tests find their row with locate
        // and do not depend on this order.
        query.setSql(TLotPicks::baseSql() + QStringLiteral(" ORDER BY StockIn.AutoKey DESC"));
        query.open();
    }

    // Posts one lot at MAIN in a transaction of its own. The value is cost times quantity, so 10
    // bolts at 2 are posted as 20.
    void lot(const char* item, const char* uom, double qty, double factor, const char* cost) {
        db::TransactionGuard t(c);
        // Inside this method lot::kReceipt still finds the lot scope, because a name in front of
        // :: is looked up without regard to functions. The counter gives each lot its own line
        // number on document 1.
        PostStockInLine(c, item, "MAIN", uom, "", "", "", qty, factor, money(cost).times(qty),
                        money(cost), 1, ++line, 0, QDateTime(QDate(2024, 1, 1), QTime()),
                        QDateTime(), false, false, lot::kReceipt, 0);
        t.commit();
    }

    // Edits one field as a user would and leaves the cursor on that row, which v and all then
    // read. A failed ASSERT here ends this helper but not the test that called it.
    void pick(const char* item, const char* field, const QVariant& value) {
        ASSERT_TRUE(query.locate(QStringLiteral("ItemID"), {QLatin1String(item)}));
        query.edit();
        query.setValue(QLatin1String(field), value);
        // Setting the value may leave the row out of edit already; then there is nothing left to
        // post.
        if (query.state() != db::DataSetState::Browse) {
            query.post();
        }
    }
    double v(const char* field) { return query.asDouble(QLatin1String(field)); }
    bool all() { return query.asBool(QStringLiteral("All")); }

    // Members are destroyed in reverse order, so the query goes before the picks and the
    // connection, and the directory with the file goes last.
    testsupport::TempDir dir;
    db::Connection c;
    TLotPicks picks;
    db::DataSet query{QStringLiteral("queStockIn")};
    int line = 0;
};

// A quantity outside what the lot can give is brought into range, and
// the page is told so that the user learns why the figure typed changed.
TEST_F(LotPicks, ProposedQuantityIsClampedToTheBalance) {
    QStringList told;
    QObject::connect(&picks, &TLotPicks::proposedClamped,
                     [&told](const QString& text) { told << text; });
    // A null word means that no message is expected.
    struct Case {
        double entered, kept;
        bool all;
        const char* word;
    };
    // The cases run in order on the same row, each starting from what the one before left.
    // Reaching the balance sets All whether the figure was lowered to 10 or typed as 10, and an
    // exact 10 brings no message.
    const Case cases[] = {
        {12, 10, true, "The lot holds only 10 PC: the quantity is lowered to it."},
        {-1, 0, false, "A quantity taken from a lot cannot be below 0: it is set to 0."},
        {10, 10, true, nullptr},
        {4.5, 4.5, false, nullptr}};
    for (const Case& k : cases) {
        told.clear();
        pick("BOLT", "Proposed", k.entered);
        EXPECT_DOUBLE_EQ(v("Proposed"), k.kept) << k.entered;
        EXPECT_EQ(all(), k.all) << k.entered;
        // The whole list is compared, so a message told twice for one edit fails as well.
        EXPECT_EQ(told, k.word ? QStringList{QString::fromUtf8(k.word)} : QStringList())
            << k.entered;
    }
    // All also drives the quantity: switched off it takes the 4.5 of the last case to 0, switched
    // on it proposes the full 10.
    pick("BOLT", "All", false);
    EXPECT_DOUBLE_EQ(v("Proposed"), 0);
    pick("BOLT", "All", true);
    EXPECT_DOUBLE_EQ(v("Proposed"), 10);
}

TEST_F(LotPicks, LargerUnitsConvertAgainstTheLotsUnit) {
    pick("NUT", "ProposedUOM", QStringLiteral("BOX"));
    // ConvertedFactor counts the lot's units in one proposed unit, here 12 pieces in a box, while
    // ProposedFactor relates the proposed unit to the base unit, here 1 because the box is the
    // base unit.
    EXPECT_DOUBLE_EQ(v("ConvertedFactor"), 12);
    EXPECT_DOUBLE_EQ(v("ProposedFactor"), 1);
    pick("NUT", "All", true);
    // The balance is offered in the proposed unit: 24 pieces / 12 = 2 boxes.
    EXPECT_DOUBLE_EQ(v("Proposed"), 2);
    pick("NUT", "Proposed", 3.0);
    // 3 boxes would be 36 pieces, more than the 24 in the lot, so the pick comes back to 2 boxes
    // and again takes everything.
    EXPECT_DOUBLE_EQ(v("Proposed"), 2);
    EXPECT_TRUE(all());
    // No unit: back to the lot's own unit and every factor with it, and the
    // two boxes proposed are re-clamped as pieces.
    pick("NUT", "ProposedUOM", QString());
    EXPECT_EQ(query.asString(QStringLiteral("ProposedUOM")), QStringLiteral("PC"));
    EXPECT_DOUBLE_EQ(v("ProposedFactor"), 12);
    EXPECT_DOUBLE_EQ(v("ConvertedFactor"), 1);
    // The figure 2 stays but now means 2 of 24 pieces, which is why All is cleared below.
    EXPECT_DOUBLE_EQ(v("Proposed"), 2);
    EXPECT_FALSE(all());
}

TEST_F(LotPicks, WholeBalanceIsRecognisedAfterDivisions) {
    // 10 pieces in a unit of 3: 10/3 per proposed unit cannot be held exactly.
    c.exec(QStringLiteral("INSERT INTO UOM (UOMID) VALUES ('PK3')"));
    // One piece is a third of a PK3. The factor is written 1.0/3 because 1/3 would be an integer
    // division and give 0.
    c.exec(QStringLiteral(
        "INSERT INTO Conversion (UOMID, ConvertedUOM, Factor) VALUES ('PC', 'PK3', 1.0/3)"));
    pick("BOLT", "ProposedUOM", QStringLiteral("PK3"));
    pick("BOLT", "All", true);
    // Typing back the displayed quantity, about 3.3333, has to count as the whole lot again; an
    // exact comparison could miss it through rounding.
    pick("BOLT", "Proposed", v("Proposed"));
    EXPECT_TRUE(all());
    EXPECT_TRUE(takesWholeBalance(10, 3.0 * (10.0 / 3.0)));
    // The tolerance covers rounding and no more: being 0.0001 short of 10 is a partial take.
    EXPECT_FALSE(takesWholeBalance(10, 9.9999));
}

// On the write-off page the cost is edited instead of the quantity. It may run from 0 up to the
// lot's present cost, which is 2 for the bolts.
TEST_F(LotPicks, WriteOffCostStaysBetweenZeroAndTheLotsCost) {
    db::DataSet wo(QStringLiteral("queWOStockIn"));
    wo.setConnection(&c);
    picks.attachWriteOffPage(wo);
    wo.setSql(TLotPicks::writeOffSql());
    wo.open();
    ASSERT_TRUE(wo.locate(QStringLiteral("ItemID"), {QStringLiteral("BOLT")}));
    // Works on the row located above and does not post, so the checks see the field as it stands
    // right after setValue.
    const auto set = [&wo](const char* field, const QVariant& value) {
        wo.edit();
        wo.setValue(QLatin1String(field), value);
    };
    QStringList told;
    QObject::connect(&picks, &TLotPicks::proposedClamped,
                     [&told](const QString& text) { told << text; });
    set("ProposedCost", QVariant::fromValue(money("3")));
    // 3 is above the lot's cost and is brought down to 2, with the limit named in the message.
    EXPECT_EQ(wo.asCurrency(QStringLiteral("ProposedCost")), money("2"));
    EXPECT_EQ(told, QStringList{QStringLiteral(
                        "A write-off can only lower the lot's cost of 2.0000: the new cost is "
                        "lowered to it.")});
    set("ProposedCost", QVariant::fromValue(money("-1")));
    EXPECT_EQ(wo.asCurrency(QStringLiteral("ProposedCost")), Currency());
    // A new cost of 0 writes off the whole value, so here All goes with cost 0.
    EXPECT_TRUE(wo.asBool(QStringLiteral("All")));
    EXPECT_EQ(told.size(), 2);
    set("All", false);
    // Switching All off restores the lot's own cost of 2, where the quantity page would go to 0.
    EXPECT_EQ(wo.asCurrency(QStringLiteral("ProposedCost")), money("2"));
    set("ProposedCost", QVariant::fromValue(money("1.25")));
    EXPECT_EQ(WritePickedLots(c, PickedLots(wo), LotTake::WriteOff), 1);
    EXPECT_DOUBLE_EQ(
        number(c, QStringLiteral("SELECT New_Cost FROM StockIn WHERE ItemID = 'BOLT'")), 1.25);
    // After the save the work column rests at the new cost, ready for a further write-off.
    EXPECT_DOUBLE_EQ(number(c, QStringLiteral("SELECT ProposedCost FROM StockIn WHERE ItemID = "
                                              "'BOLT'")),
                     1.25);
}

TEST_F(LotPicks, SaveLowersBalancesAndReturnsTheWorkColumnsToRest) {
    pick("NUT", "ProposedUOM", QStringLiteral("BOX"));
    pick("NUT", "Proposed", 1.0);
    pick("BOLT", "Proposed", 10.0);
    // Both lots were changed, so both are written: the nuts by 1 box, the bolts by all 10 pieces.
    EXPECT_EQ(WritePickedLots(c, PickedLots(query), LotTake::Transfer), 2);
    db::Statement st(c, QStringLiteral("SELECT ItemID, Balance, Qty, Original_Qty, Proposed, "
                                       "\"All\", ProposedUOM, ProposedFactor, ConvertedFactor "
                                       "FROM StockIn ORDER BY ItemID"));
    ASSERT_TRUE(st.next());  // BOLT: all taken
    EXPECT_DOUBLE_EQ(st.value(1).toDouble(), 0);
    EXPECT_DOUBLE_EQ(st.value(2).toDouble(), 0);
    ASSERT_TRUE(st.next());  // NUT: one box of 12 pieces taken
    // 1 box times ConvertedFactor 12 takes 12 of the 24 pieces. With LotTake::Transfer,
    // Original_Qty falls by the same amount as Balance and Qty.
    EXPECT_DOUBLE_EQ(st.value(1).toDouble(), 12);
    EXPECT_DOUBLE_EQ(st.value(2).toDouble(), 12);
    EXPECT_DOUBLE_EQ(st.value(3).toDouble(), 12);
    // The work columns go back to the lot's own unit: nothing proposed, PC with factor 12, and a
    // conversion of 1. Left in boxes, they would carry this pick's unit into the next one.
    EXPECT_DOUBLE_EQ(st.value(4).toDouble(), 0);
    EXPECT_FALSE(st.value(5).toBool());
    EXPECT_EQ(st.value(6).toString(), QStringLiteral("PC"));
    EXPECT_DOUBLE_EQ(st.value(7).toDouble(), 12);
    EXPECT_DOUBLE_EQ(st.value(8).toDouble(), 1);
}

TEST_F(LotPicks, OnlyTheChangedLotsArePickedWithTheirBalanceAsRead) {
    pick("NUT", "ProposedUOM", QStringLiteral("BOX"));
    pick("NUT", "Proposed", 1.0);
    const std::vector<PickedLot> picked = PickedLots(query);
    ASSERT_EQ(picked.size(), 1u);
    const PickedLot& p = picked.front();
    EXPECT_EQ(p.StockInKey, 2);
    // The balance is the 24 read from the file, not reduced by the pick, because the save uses it
    // to detect a change. Proposed stays in boxes, and ConvertedFactor goes along to turn it into
    // pieces.
    EXPECT_DOUBLE_EQ(p.Balance, 24);
    EXPECT_EQ(p.New_Cost, money("0.5"));
    EXPECT_DOUBLE_EQ(p.ConvertedFactor, 12);
    EXPECT_DOUBLE_EQ(p.Proposed, 1);
}

TEST_F(LotPicks, AListBuiltFromLinesIsCheckedAgainstTheLotAsRead) {
    // What a document builds from its confirmed lines: lot 1 (10 bolts at 2)
    // with 4 taken, lot 2 with nothing taken.
    const PickedLot bolts{1, 10, money("2"), 1, 4, {}};
    const PickedLot nuts{2, 24, money("0.5"), 1, 0, {}};
    // The nuts entry takes nothing and is not counted, so the result is 1.
    EXPECT_EQ(WritePickedLots(c, {bolts, nuts}, LotTake::Adjustment), 1);
    // Both columns fell from 10 to 6, and 6 + 6 = 12.
    EXPECT_DOUBLE_EQ(
        number(c, QStringLiteral("SELECT Balance + Qty FROM StockIn WHERE AutoKey = 1")), 12);
    // Read before that save: the balance no longer holds, and nothing is written.
    const PickedLot stale{1, 10, money("2"), 1, 1, {}};
    const PickedLot fresh{2, 24, money("0.5"), 1, 2, {}};
    try {
        db::TransactionGuard t(c);
        // The valid entry stands first, so whatever was written for it before the stale one fails
        // has to be undone by the guard. The stale entry expects a balance of 10 where the file
        // now holds 6.
        WritePickedLots(c, {fresh, stale}, LotTake::Issue);
        t.commit();
        FAIL() << "a lot changed since it was read was written";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::StaleRow);
    }
    EXPECT_DOUBLE_EQ(number(c, QStringLiteral("SELECT Balance FROM StockIn WHERE AutoKey = 2")),
                     24);
}

// A lot whose balance another program stored as a text that is no number
// (or a blob, or an infinity) is listed as it stands, never as 0: a pick
// on it is kept as typed and said to be refused where the file holds no
// number, instead of being brought down to nothing, and the pick list
// refuses it by that place; the lot is never written.
TEST_F(LotPicks, ALotWhoseBalanceIsNoNumberIsShownAsItIsAndItsPickRefusedWhereItLies) {
    QStringList told;
    QObject::connect(&picks, &TLotPicks::proposedClamped,
                     [&told](const QString& text) { told << text; });
    const QString refusal = QStringLiteral(
        "The value in StockIn (AutoKey 1): Balance is not a number and cannot be used. Please "
        "correct it.");
    // The blob holds the bytes of 10 and is still refused: what counts is the stored type, not
    // whether the content looks like a number.
    const struct {
        QVariant stored;
        const char* shown;  // the text it is listed as, where it is one
    } stored[] = {{QStringLiteral("abc"), "abc"},
                  {QStringLiteral("NaN"), "NaN"},
                  {QByteArray("10"), nullptr},
                  {std::numeric_limits<double>::infinity(), nullptr}};
    for (const auto& k : stored) {
        SCOPED_TRACE(k.stored.toString().toStdString() + " " + k.stored.typeName());
        c.exec(QStringLiteral("UPDATE StockIn SET Balance = ? WHERE AutoKey = 1"), {k.stored});
        // Reopened so that the rows hold the balance just written behind the query's back.
        query.close();
        query.open();
        ASSERT_TRUE(query.locate(QStringLiteral("ItemID"), {QStringLiteral("BOLT")}));
        EXPECT_FALSE(db::numberOf(query.value(QStringLiteral("Balance"))).has_value());
        if (k.shown) {
            EXPECT_EQ(query.value(QStringLiteral("Balance")), QVariant(QLatin1String(k.shown)));
        }
        // Typing a quantity and ticking All are separate ways to pick, and both must give the same
        // refusal.
        for (const auto& [field, value] :
             {std::pair{"Proposed", QVariant(4.0)}, std::pair{"All", QVariant(true)}}) {
            SCOPED_TRACE(field);
            told.clear();
            // Drops the previous pick, so the second field starts from the row as read.
            query.cancelBatch();
            pick("BOLT", field, value);
            EXPECT_EQ(told, QStringList{refusal});
            // Kept as the user left it.
            if (QLatin1String(field) == QLatin1String("All")) {
                EXPECT_TRUE(all());
            } else {
                EXPECT_DOUBLE_EQ(v("Proposed"), 4);
            }
            try {
                PickedLots(query);
                // Records the failure without leaving the test, so the remaining balances are
                // still tried.
                ADD_FAILURE() << "picked";
            } catch (const db::StoredNotANumber& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), refusal);
            }
        }
        query.cancelBatch();
        // The file still holds the odd balance exactly as stored, and Proposed is still 0.
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM StockIn WHERE AutoKey = 1 AND "
                                          "Balance IS ? AND Proposed = 0"),
                           {k.stored})
                      .toInt(),
                  1);
    }
}

TEST_F(LotPicks, PicksStayInMemoryAndClearingWritesNothing) {
    pick("BOLT", "Proposed", 4.0);
    // Read by SQL from the file, where Proposed is still 0 although the row in memory says 4.
    EXPECT_DOUBLE_EQ(
        number(c, QStringLiteral("SELECT Proposed FROM StockIn WHERE ItemID = 'BOLT'")), 0);
    query.cancelBatch();
    EXPECT_DOUBLE_EQ(v("Proposed"), 0);
    // After cancelBatch no row counts as changed, so the list is empty and no lot is written.
    EXPECT_EQ(WritePickedLots(c, PickedLots(query), LotTake::Issue), 0);
}

// Two connections to one file play two workstations. Both read the bolts at a balance of 10 before
// either saves, so the second save works from an outdated figure.
TEST_F(LotPicks, SecondWorkstationPickingTheSameLotFailsAndWritesNothing) {
    db::Connection other;
    other.open(c.path());
    TLotPicks otherPicks;
    otherPicks.setConnection(&other);
    db::DataSet otherQuery(QStringLiteral("queStockIn"));
    otherQuery.setConnection(&other);
    otherPicks.attachQuantityPage(otherQuery);
    otherQuery.setSql(TLotPicks::baseSql());
    otherQuery.open();

    pick("BOLT", "Proposed", 3.0);
    pick("NUT", "Proposed", 2.0);
    ASSERT_TRUE(otherQuery.locate(QStringLiteral("ItemID"), {QStringLiteral("BOLT")}));
    otherQuery.edit();
    otherQuery.setValue(QStringLiteral("Proposed"), 5.0);

    // The other workstation saves first and takes the bolts from 10 to 5.
    EXPECT_EQ(WritePickedLots(other, PickedLots(otherQuery), LotTake::Issue), 1);
    try {
        db::TransactionGuard t(c);
        WritePickedLots(c, PickedLots(query), LotTake::Issue);
        t.commit();
        FAIL() << "a lot changed by another workstation was written";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::StaleRow);
    }
    // 5 is the other workstation's result alone; the 3 picked here were not taken as well.
    EXPECT_DOUBLE_EQ(number(c, QStringLiteral("SELECT Balance FROM StockIn WHERE ItemID = 'BOLT'")),
                     5);
    // The pick of 2 nuts was valid in itself but shares the transaction with the refused bolts, so
    // it is not kept either.
    EXPECT_DOUBLE_EQ(number(c, QStringLiteral("SELECT Balance FROM StockIn WHERE ItemID = 'NUT'")),
                     24);
}

}  // namespace
