#pragma once

// Which items the line look-ups of the stock documents offer: the stock
// types and the discontinued items the preferences let the user see. The
// line grid's item look-up shows only these, and an item the user finds
// through the search is added only when it is one of them.

#include "platform/db/dataset.h"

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
