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
// steps over: the locations of a new item, the items of a new location or
// contact), and one INSERT ... SELECT per dense table that writes the rows
// of a run of outer rows. The statements take the new record's key as named
// parameters (:ItemID, :LocID, :Type, :ID), the run's first and last outer
// key as :OuterFirst and :OuterLast, and the audit values as :UserID and
// :Now.
struct TDenseRowsSql {
    QString Outer;
    // The parameter names (without the colon) of the new record's key, in
    // its key order.
    QStringList KeyParameters;
    QStringList Inserts;
};
// How many outer rows one statement writes. One statement per outer row
// would journal the pages it shares with the next one again for each of
// them: a new location took three times as long.
inline constexpr int DenseRowsRun = 100;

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
