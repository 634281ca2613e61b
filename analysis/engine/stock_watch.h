#pragma once

// Stock against its limits: the state of one Inventory row from its on-hand,
// reorder and minimum quantities, and the statements of the reorder
// schedule. The colours of the inventory grids and the rows the reorder
// schedule prints both come from here, so they never disagree.

#include <QString>
#include <QVariant>

namespace stockwatch {

enum class TStockState {
    AtOrBelowMinimum,  // OnHand <= MinQty
    Reorder,           // MinQty < OnHand <= ReorderQty
    Sufficient,        // above both limits
};

// Anything that is not a number (a null, an empty text) counts as 0. The
// tests run in this order: reorder first, then above the minimum, else at or
// below it; a reorder quantity under the minimum therefore never gives
// Reorder.
TStockState StockState(const QVariant& OnHand, const QVariant& ReorderQty, const QVariant& MinQty);

// The rows the reorder schedule prints.
enum class TReorderChoice {
    AllItems,
    ReorderItemsOnly,      // the Reorder state
    BelowMinimumQuantity,  // the AtOrBelowMinimum state
};

// The report's statement over every Inventory row with its item and
// location, ordered by location and item; no values to bind.
QString ReorderStatement(TReorderChoice Choice);

}  // namespace stockwatch
