#pragma once

// Lines made from picked lots, put into the line buffer (DocumentDetails)
// as their lots priced them: by a stock document's Confirm (at the lots'
// costs) and by a trade document's (at the trade price rule's prices).

#include "stock/engine/stock_document_engine.h"

#include <vector>

namespace db {
class DataSet;
}

namespace stock {

// Appends one buffer line per line, in order, with the line engine's field
// handlers detached so that nothing is priced again; each line takes its
// Num from the buffer's line counter (its new-record handler). UCost,
// Original_Cost and ExtCost go to UPrice, Original_Price and ExtPrice.
// The buffer is left on its first line.
void AppendPickedLines(db::DataSet& buffer, const std::vector<StockDocumentLine>& lines);

}  // namespace stock
