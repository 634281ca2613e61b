#pragma once

// Copying the lines of a saved trade document into the line buffer of a
// new document: a receipt, an opening balance or another trade document (a
// quotation becoming a sales order, an order becoming an invoice). The user
// picks the kind of document and its number; the lines found are shown,
// and Add copies them all, as they stand: units, factors, prices,
// discounts and taxes are the source's (on a receipt its unit prices become
// unit costs), nothing is priced again for the new document's contact, and
// nothing links the two documents.

#include "platform/db/currency.h"
#include "stock/lines/item_display_filter.h"

#include <QString>

#include <exception>
#include <functional>
#include <vector>

class IDocumentFooter;
namespace db {
class Connection;
class DataSet;
}  // namespace db

// The trade documents a copy can come from, in the order of the kind box.
struct TReferenceKind {
    const char* Caption;  // "Invoice"
    const char* Header;   // "Invoice"
    const char* Detail;   // "InvoiceDetail"
};
const std::vector<TReferenceKind>& ReferenceKinds();

// Reads the lines of document `docNo` of kind `kind` (a position of
// ReferenceKinds()) into `query`, which is closed first; the number is
// bound, never spliced.
void OpenReferenceLines(db::DataSet& query, db::Connection& company, int kind, qint64 docNo);

// What the tab shows about the document found: whether its first line is
// voided, and its contact ("Vendor ID : V1", "Customer ID : C1"), empty
// when no line or no header was found.
struct TReferenceFound {
    bool Voided = false;
    QString Target;
};
TReferenceFound DescribeReference(db::Connection& company, int kind, qint64 docNo,
                                  const db::DataSet& lines);

// The item facts a copied line takes when the item is one the look-ups
// offer (its serial flag and stock type); false for an item they hide.
using TItemFacts = std::function<bool(const QString& itemId, bool* serialized, int* stkType)>;

// The facts as the item table of `company` holds them, offered as `flags`
// say: an item not on file is hidden too, its facts left as they were.
// Also what the offset pages ask of a lot's item before making its line.
TItemFacts ItemFactsOnFile(db::Connection& company, const TItemDisplayFlags& flags);

// Appends one buffer line per line of `source`, in order, with the
// buffer's field handlers detached so that nothing is priced or totalled
// meanwhile (they are attached again whatever happens). `source` is left on
// the row it was on. All lines or none: a failure part way takes the lines
// already appended out of the buffer again and raises, so no part of the
// source stays untotalled. After a copy `footer` (when given) gets the
// buffer's new total (BufferLinesTotal), for the form to re-total its
// footer. Returns the number of lines copied.
int CopyReferenceLines(db::DataSet& source, db::DataSet& buffer, const TItemFacts& facts,
                       const std::function<void(db::Currency linesTotal)>& footer = {});

// The sum of the buffer lines' extended amounts, each rounded to four
// decimals: the footer total after a copy.
db::Currency BufferLinesTotal(const db::DataSet& buffer);

// The footer after a copy: the gross becomes `linesTotal`, the net follows
// by the footer rule with the discount amount, taxes and shipping shown,
// and then the discount percentage leads again (ceDiscChange), as after
// any change of the lines.
void ReTotalAfterCopy(IDocumentFooter& footer, db::Currency linesTotal);

// What the user is told when a copy stopped and took back the lines it had
// appended: that none was copied, and why.
QString CopyRefusedText(const std::exception& error);
