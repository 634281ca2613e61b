#pragma once

// Saving the reorder and minimum quantities edited in the inventory grid.

namespace db {
class DataSet;
}

namespace stockwatch {

// Writes every pending change of the batch data set over Inventory (keyed
// by AutoKey) in one transaction, checking only the columns edited: a
// posting elsewhere that moved OnHand meanwhile does not stop it. When
// another workstation changed an edited limit, nothing is written, the
// edits stay pending, and the error names the item and location of each
// such row.
void SaveInventoryLimits(db::DataSet& Inventory);

}  // namespace stockwatch
