/*
 * Grades a stock level against its reorder and minimum quantities, and builds the inventory report
 * statement whose filters draw the same lines in SQL. A change to the bounds in one has to be made
 * in the other.
 */
#include "analysis/engine/stock_watch.h"

#include "data/query_texts.h"

namespace stockwatch {

namespace {

// Null or text that is no number counts as 0.
double Quantity(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

}  // namespace

TStockState StockState(const QVariant& OnHand, const QVariant& ReorderQty, const QVariant& MinQty) {
    const double onHand = Quantity(OnHand);
    const double reorder = Quantity(ReorderQty);
    const double minimum = Quantity(MinQty);
    // With reorder 10 and minimum 5, 10 on hand is Reorder, 11 Sufficient and 5 AtOrBelowMinimum.
    // If reorder is not above the minimum, Reorder cannot occur.
    if (onHand <= reorder && onHand > minimum) {
        return TStockState::Reorder;
    }
    if (onHand > minimum) {
        return TStockState::Sufficient;
    }
    return TStockState::AtOrBelowMinimum;
}

QString ReorderStatement(TReorderChoice Choice) {
    static const QString onHand = QStringLiteral("Inventory.OnHand");
    static const QString reorder = QStringLiteral("Inventory.ReorderQty");
    static const QString minimum = QStringLiteral("Inventory.MinQty");
    QString where;
    switch (Choice) {
        case TReorderChoice::AllItems:
            break;
        case TReorderChoice::ReorderItemsOnly:
            where = QStringLiteral(" WHERE (%1 >= %2) AND (%2 > %3)").arg(reorder, onHand, minimum);
            break;
        // Stock equal to the minimum is included.
        case TReorderChoice::BelowMinimumQuantity:
            where = QStringLiteral(" WHERE (%1 >= %2)").arg(minimum, onHand);
            break;
    }
    return querytext::reportInventory() + where +
           QStringLiteral(" ORDER BY Inventory.LocID, Inventory.ItemID");
}

}  // namespace stockwatch
