#pragma once

// The dense rows: every item has one Inventory row at every location, and
// one PriceSchedule row at every location for every customer and vendor.
// Stock posting and line pricing expect them and never create them; the
// master records create them with themselves, here, in one place.

#include "master/rules/maintenance_member.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace db {
class Connection;
}
class TProgress;

// The statements that write the dense rows of a new record of one
// dimension: the query of the outer rows (the dimension that the progress
// steps over), and one INSERT ... SELECT per dense table that writes the
// rows of one outer row. The statements take the new record's key and the
// outer row's key as named parameters (:ItemID, :LocID, :Type, :ID) and the
// audit values as :UserID and :Now.
struct TDenseRowsSql {
    QString Outer;
    // The parameter names (without the colon) of the outer row's key, in
    // the outer query's column order.
    QStringList OuterParameters;
    // The parameter names of the new record's key, in its key order.
    QStringList KeyParameters;
    QStringList Inserts;
};
const TDenseRowsSql& DenseRowsSql(TDenseDimension dimension);

// Writes the dense rows of a new record of `dimension` whose key is `key`
// (an item's ItemID, a location's LocID, a contact's Type and ID), inside
// the caller's transaction (one is begun when none is open). A row already
// there for a pair (left over, or a key in other letter case) is reset to
// zeros as a new one would be, never added twice. The lists of the other
// dimensions are read inside the transaction, so a master record another
// workstation added meanwhile is in them. `progress` (may be null) steps
// once per outer row. Raises on failure.
void AddDenseRows(db::Connection& c, TDenseDimension dimension, const QVariantList& key,
                  const QString& userId, const QDateTime& now, TProgress* progress);
