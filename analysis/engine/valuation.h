#pragma once

// The stock valuation: every chosen item costed in memory in one ordered
// pass, then its results stored in the twelve valuation columns of Item,
// all of them in one transaction. A failure leaves the last valuation
// whole; the report prints the run it made, not what Item holds later.

#include "analysis/engine/cost_reader.h"
#include "analysis/engine/costing.h"

#include <QStringList>
#include <QVariantList>

#include <vector>

class TProgress;

namespace db {
class Connection;
}

namespace costing {

struct TValuationChoice {
    TCostMethod Method = TCostMethod::FIFO;
    TItemFilter Filter;
    TCostPlace Place;
};

struct TItemValuation {
    TItemHeader Item;
    TCostTotals Totals;
};

// Costs every item the filter takes, in ItemID order, stepping Progress
// once per item. Writes nothing. A value of an item beyond the range of
// money raises EAmountBeyondRange naming the item (and the location
// chosen); an amount on file beyond it, StoredAmountBeyondRange naming
// where it lies.
std::vector<TItemValuation> ValueItems(db::Connection& Company, const TValuationChoice& Choice,
                                       TProgress* Progress = nullptr);

// The closing inventory of all the run's items, which the report totals;
// EAmountBeyondRange naming that total when it lies beyond the range.
db::Currency TotalClosing(const std::vector<TItemValuation>& Run);

// The valuation columns of Item, in the order StoredValues gives them.
const QStringList& ValuationColumns();
// An item's values as Item stores them: the cost of goods sold, the
// adjustment and the write-off negated; WriteOffQty always 0.
QVariantList StoredValues(const TCostTotals& Totals);

// Zeroes the valuation columns of every item and writes the run's values,
// in one transaction (joined to an open one); nothing else of Item is
// touched, so an item edited meanwhile does not stop the run.
void StoreValuation(db::Connection& Company, const std::vector<TItemValuation>& Run);

}  // namespace costing
