#pragma once

#include <QString>

namespace bench {

// The generated company of the default size with its 200,000 invoice
// lines copied, 40,000 each, into the seven other trade kinds by plain
// statements, numbered after the kind's own documents, beside its
// receipts, issues, transfers, opening balances, write-offs and the
// purchase orders and notes it saved itself: about 700,000 document lines
// over twelve kinds. Made once into the data folder.
QString multiDimensionFile();

}  // namespace bench
