// The state of an inventory row against its limits, and the rows the
// reorder schedule lists for each choice.

#include "analysis/engine/stock_watch.h"
#include "platform/db/connection.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using stockwatch::TReorderChoice;
using stockwatch::TStockState;

namespace {

// The inputs are variants, as a database row delivers them, so that nulls and text can stand
// beside numbers.
struct StateCase {
    QVariant onHand, reorder, minimum;
    TStockState state;
};

// The minimum is tested before the reorder quantity. An on-hand of 2 against limits 5 and 2 meets
// both, and must come out as AtOrBelowMinimum. Both limits include the value itself.
TEST(StockState, FollowsTheOrderOfTests) {
    const StateCase cases[] = {
        {5.0, 5.0, 2.0, TStockState::Reorder},                     // at the reorder quantity
        {3.0, 5.0, 2.0, TStockState::Reorder},                     // between the limits
        {2.0, 5.0, 2.0, TStockState::AtOrBelowMinimum},            // at the minimum
        {6.0, 5.0, 2.0, TStockState::Sufficient},                  // above both
        {3.0, 2.0, 5.0, TStockState::AtOrBelowMinimum},            // reorder under the minimum
        {6.0, 2.0, 5.0, TStockState::Sufficient},                  //   and above both
        {-1.0, 0.0, 0.0, TStockState::AtOrBelowMinimum},           // negative, no limits
        {0.0, 0.0, 0.0, TStockState::AtOrBelowMinimum},            // nothing at all
        {QVariant(), 5.0, 2.0, TStockState::AtOrBelowMinimum},     // a null balance is 0
        {1.0, QVariant(), QVariant(), TStockState::Sufficient},    // null limits are 0
        {1.0, QStringLiteral("x"), 0.5, TStockState::Sufficient},  // unreadable is 0
        {QStringLiteral("4"), 5.0, 2.0, TStockState::Reorder},     // a number in text counts
    };
    for (const auto& c : cases) {
        // The three inputs are printed on failure because the cases have no names; a null shows as
        // an empty string.
        EXPECT_EQ(stockwatch::StockState(c.onHand, c.reorder, c.minimum), c.state)
            << c.onHand.toString().toStdString() << " " << c.reorder.toString().toStdString() << " "
            << c.minimum.toString().toStdString();
    }
}

// Checks the SQL that picks the rows against a real company file, and checks it against StockState
// as well, since the two state the same limits separately and could drift apart.
TEST(ReorderSchedule, ListsTheRowsOfEachChoiceInLocationAndItemOrder) {
    testsupport::TempDir dir;
    db::Connection c;
    testsupport::makeCompanyFile(dir.file(QStringLiteral("r.zqv")), c);
    testsupport::CompanyBuilder b(c);
    // MAIN is added before ANNEX, yet ANNEX is expected first, so the order has to come from the
    // statement and not from insertion.
    b.unit(QStringLiteral("PCS"))
        .location(QStringLiteral("MAIN"), true)
        .location(QStringLiteral("ANNEX"));
    // Item: on hand, reorder, minimum, the same at both locations.
    struct Row {
        const char* item;
        double onHand, reorder, minimum;
    };
    // Not in alphabetical order, for the same reason. SWAPPED has its minimum above its reorder
    // quantity, and NEG and NIL have no limits, so the order of the tests decides where they
    // belong.
    const Row rows[] = {{"ATMIN", 2, 5, 2},   {"BETWEEN", 4, 5, 2}, {"ATREORDER", 5, 5, 2},
                        {"PLENTY", 9, 5, 2},  {"ZERO", 0, 5, 2},    {"NEG", -1, 0, 0},
                        {"SWAPPED", 3, 2, 5}, {"NIL", 0, 0, 0}};
    for (const Row& r : rows) {
        b.item(QString::fromLatin1(r.item), QStringLiteral("PCS"));
        // An update adds no rows, so the builder must already have made them. Without a location
        // in the condition, it sets the item's row at MAIN and at ANNEX alike.
        c.exec(QStringLiteral("UPDATE Inventory SET OnHand = ?, ReorderQty = ?, MinQty = ? WHERE "
                              "ItemID = ?"),
               {r.onHand, r.reorder, r.minimum, QString::fromLatin1(r.item)});
    }

    // Runs the statement for one choice and joins its rows as LocID/ItemID, so that a single
    // comparison covers which rows came and in what order.
    auto listed = [&](TReorderChoice choice) {
        QStringList got;
        db::Statement st(c, stockwatch::ReorderStatement(choice));
        while (st.next()) {
            got << st.value(QStringLiteral("LocID")).toString() + QLatin1Char('/') +
                       st.value(QStringLiteral("ItemID")).toString();
            // The state the grids colour agrees with the choice.
            const auto state = stockwatch::StockState(st.value(QStringLiteral("OnHand")),
                                                      st.value(QStringLiteral("ReorderQty")),
                                                      st.value(QStringLiteral("MinQty")));
            // AllItems mixes the states, so there is nothing to check for it here. A failed EXPECT
            // does not stop the loop, and the full list is still compared.
            if (choice == TReorderChoice::ReorderItemsOnly) {
                EXPECT_EQ(state, TStockState::Reorder) << got.last().toStdString();
            } else if (choice == TReorderChoice::BelowMinimumQuantity) {
                EXPECT_EQ(state, TStockState::AtOrBelowMinimum) << got.last().toStdString();
            }
        }
        return got.join(QLatin1Char(' ')).toStdString();
    };
    // All 8 items at both locations, 16 rows, including PLENTY, which neither of the other choices
    // lists.
    EXPECT_EQ(listed(TReorderChoice::AllItems),
              "ANNEX/ATMIN ANNEX/ATREORDER ANNEX/BETWEEN ANNEX/NEG ANNEX/NIL ANNEX/PLENTY "
              "ANNEX/SWAPPED ANNEX/ZERO MAIN/ATMIN MAIN/ATREORDER MAIN/BETWEEN MAIN/NEG MAIN/NIL "
              "MAIN/PLENTY MAIN/SWAPPED MAIN/ZERO");
    // BETWEEN (4) and ATREORDER (5) are above the minimum of 2 and not above 5. ATMIN and ZERO are
    // under 5 too, but the minimum claims them first.
    EXPECT_EQ(listed(TReorderChoice::ReorderItemsOnly),
              "ANNEX/ATREORDER ANNEX/BETWEEN MAIN/ATREORDER MAIN/BETWEEN");
    // SWAPPED belongs here because 3 is under its minimum of 5, although it is above its reorder
    // quantity of 2. NIL counts as well: 0 on hand is at a minimum of 0.
    EXPECT_EQ(
        listed(TReorderChoice::BelowMinimumQuantity),
        "ANNEX/ATMIN ANNEX/NEG ANNEX/NIL ANNEX/SWAPPED ANNEX/ZERO MAIN/ATMIN MAIN/NEG MAIN/NIL "
        "MAIN/SWAPPED MAIN/ZERO");
}

}  // namespace
