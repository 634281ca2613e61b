/*
 * Checks two pure functions by table, the paint chosen for a line's cell and the positions in the
 * order info panel, so neither test needs a database or a widget.
 */
#include "trade/engine/trade_line_grid.h"

#include <gtest/gtest.h>

namespace {

TEST(TradeLineGrid, ExtendedIsAlwaysGreyAndIssueModeGreysWhatItLocks) {
    using P = TradeCellPaint;
    // Expected paint for an ordinary row, outside and inside issue mode.
    struct Case {
        const char* field;
        P normal, issue;
    };
    const Case cases[] = {
        {"ExtPrice", P::GreyWhite, P::GreyWhite},
        // New document's lookup columns and Details' stored ones alike.
        {"ProductID", P::AsIs, P::GreyWhite},
        {"ProductDesc", P::AsIs, P::GreyWhite},
        {"ProductLocation", P::AsIs, P::GreyWhite},
        {"ProductUOM", P::AsIs, P::GreyWhite},
        {"ItemID", P::AsIs, P::GreyWhite},
        {"LocID", P::AsIs, P::GreyWhite},
        {"Qty", P::AsIs, P::GreyWhite},
        {"Notes", P::AsIs, P::AsIs},
        {"ExpDate", P::AsIs, P::AsIs},
        {"Batch", P::AsIs, P::AsIs},
        {"SerialNo", P::AsIs, P::AsIs},
        {"UPrice", P::AsIs, P::AsIs},
        {"Discount", P::AsIs, P::AsIs},
        {"Tax", P::AsIs, P::AsIs},
    };
    for (const Case& c : cases) {
        const QString field = QString::fromLatin1(c.field);
        // The three flags are, in order, selected row, group row and issue mode.
        EXPECT_EQ(LineCellPaint(field, false, false, false), c.normal) << c.field;
        EXPECT_EQ(LineCellPaint(field, false, false, true), c.issue) << c.field << " issue";
        // The selected row and group rows keep the grid's colours.
        EXPECT_EQ(LineCellPaint(field, true, false, true), P::AsIs) << c.field;
        EXPECT_EQ(LineCellPaint(field, false, true, true), P::AsIs) << c.field;
    }
}

TEST(TradeLineGrid, OrderInfoGrowsWithThePanelFromItsSmallestLayout) {
    struct Case {
        int width;
        TradeOrderInfoLayout layout;
    };
    // Above 534, the first three positions shift by c and the last three by v: at 538, 126 becomes
    // 127 and 274 becomes 276.
    const Case cases[] = {
        {300, {126, 245, 158, 274, 393, 361}},  // narrower than 534: the smallest
        {534, {126, 245, 158, 274, 393, 361}},
        {535, {126, 245, 158, 274, 393, 361}},   // v = 0 still
        {538, {127, 246, 159, 276, 395, 363}},   // v = 2, c = 1
        {1000, {300, 419, 332, 507, 626, 594}},  // v = 233, c = 174
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OrderInfoLayout(c.width), c.layout) << c.width;
    }
}

}  // namespace
