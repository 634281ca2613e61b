#pragma once

#include <QString>

namespace bench {

// The generated company of the default size with its 200,000 invoice
// lines copied, 40,000 each, into the seven other trade kinds by plain
// statements (the generator writes only invoices among them), beside its
// receipts, issues, transfers and opening balances: about 500,000 document
// lines over twelve kinds. Made once into the data folder.
QString multiDimensionFile();

}  // namespace bench
