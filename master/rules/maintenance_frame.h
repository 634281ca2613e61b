#pragma once

// The maintenance frame's save and delete, once for every member: one
// transaction on the company file that writes the record through the
// member's data set with trimmed texts and the audit columns, moves or
// deletes the rows the record owns, writes the dense rows of a new record
// and the member's Log event, and commits. A failure rolls everything back
// (the data set included) and raises; the form maps the error to the
// member's message (MaintenanceErrorText) once the transaction has ended.

#include "master/rules/maintenance_member.h"

#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace db {
class Connection;
class DataSet;
}  // namespace db
class TDenseRowsNotice;
class TLog;
class TProgress;

// What the routines need besides the record.
struct TMaintenanceWork {
    db::Connection& Database;  // the company file
    QString UserID;            // the logged-on user: the audit columns
    TLog& Log;                 // records the acting user
    TProgress* Progress = nullptr;
    TDenseRowsNotice* Notice = nullptr;  // sent once the dense rows changed and committed
};

// Column values in the order written.
using TColumnValues = std::vector<std::pair<QString, QVariant>>;

struct TMasterRecord {
    bool New = true;
    // Written on every save. Holds every key column (the fixed type of a
    // customer or vendor included). Texts are trimmed when written.
    TColumnValues Columns;
    // Written on a new record only.
    TColumnValues NewColumns;
    // The member's own work inside the transaction, once the row is written
    // (a unit's native conversion, an item's picture); may be empty. Gets
    // the record's key as saved.
    std::function<void(db::Connection&, const QVariantList& key)> AfterWrite;
};

// Saves `record` through `table`, the member's data set: a new record is
// appended, an existing one is the current row of `table`. A changed key
// first moves the rows the record owns (refused while other rows hold it);
// a new record of a dense dimension gets its dense rows. Raises after the
// rollback.
void SaveMasterRecord(const TMaintenanceMember& member, db::DataSet& table,
                      const TMasterRecord& record, const TMaintenanceWork& work);

// Deletes the current row of `table` with the rows it owns; refused with
// nothing deleted while other rows hold it. Raises after the rollback.
void DeleteMasterRecord(const TMaintenanceMember& member, db::DataSet& table,
                        const TMaintenanceWork& work);

// The key of the current row of `table` as the member's key columns hold it.
QVariantList CurrentKey(const TMaintenanceMember& member, const db::DataSet& table);

enum class TMaintenanceAction { Save, Delete };

// The error box of a failed save or delete: the member's duplicate message
// for a key in use; its related-records message for a refused delete, or
// the refusal's own text, which names what holds the record, for a refused
// key change; the stale-row text for a row changed elsewhere since it was
// shown; any other error's own text.
QString MaintenanceErrorText(const TMaintenanceMember& member, TMaintenanceAction action,
                             const std::exception& error);

// The value written for `value` into a column: texts trimmed.
QVariant TrimmedValue(const QVariant& value);
