#pragma once

// How the lists show quantities: in the program's quantity format
// (QuantityDisplayFormat), never as the raw figure the file holds, and
// totalled only over records of one unit. A total of 12 BOX and 1,224 PC
// is no 1,236 of anything: such a total is left blank, and one over a
// single unit names it ("1,224 PC").

#include "platform/grid/grid_types.h"

#include <QString>

#include <vector>

// Whether `field` holds a quantity: a line's Qty, an item's balances, an
// inventory row's on-hand, limits and period quantities, a valuation's
// quantities. A lot's "Balance" is left out: a contact's is money.
bool IsQuantityField(const QString& field);

// Gives every quantity column of `columns` without a format of its own
// the quantity format.
void ShowQuantities(std::vector<grid::GridColumn>& columns);

// The sum of the quantity `field`, shown only where the records it adds
// share the unit that `unitField` names, and followed by that unit.
grid::SummaryItem QuantityTotal(const QString& field,
                                const QString& unitField = QStringLiteral("UOM"),
                                bool inFooter = true, bool inGroupFooter = true);
