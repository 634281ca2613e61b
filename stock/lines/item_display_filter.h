#pragma once

// Which items the line look-ups of the stock documents offer: the stock
// types and the discontinued items the preferences let the user see. The
// line grid's item look-up shows only these, and an item the user finds
// through the search is added only when it is one of them.

#include "platform/db/dataset.h"

namespace db {
class Connection;
}

#include <QString>

struct TItemDisplayFlags {
    bool Inventory = true;     // stock type 0
    bool Asset = true;         // stock type 1
    bool Service = true;       // stock type 2
    bool Discontinued = true;  // items marked Discontinue
};

// The flags as the preferences hold them now (RegSettings).
TItemDisplayFlags CurrentItemDisplayFlags();

// The filter in its written form ("(StkType <> '1' AND StkType <> '2')
// AND (Discontinue = false)"), empty when every item is shown. Kept beside
// the predicate so that the two say the same thing.
QString ItemDisplayFilterText(const TItemDisplayFlags& flags);

// Whether an item of `stkType` (discontinued or not) passes the filter.
bool ItemShown(const TItemDisplayFlags& flags, int stkType, bool discontinued);

// The predicate for the item table (fields StkType and Discontinue); an
// empty predicate when every item is shown.
db::DataSet::Predicate ItemDisplayPredicate(const TItemDisplayFlags& flags);

// Whether the file holds an item the look-ups would offer (one that the
// flags show) whose ID, or with `byDescription` whose ID or description,
// is `text` (letter case aside): an item the list read earlier may lack,
// added since on another workstation. One query: by the key for an ID.
bool ShownItemInFile(db::Connection& company, const QString& text, bool byDescription,
                     const TItemDisplayFlags& flags);
