#pragma once

// The steps that bring the schema of an older company file up to version
// 3.00, and the rebuilds some of them need.

#include "data/progress.h"

#include <QString>
#include <QStringList>

#include <exception>

namespace db {
class Connection;
}
class Tdm;
class TPendingMessages;

// The step boundaries, in ten-thousandths (versions are fixed-point).
namespace upgrade {
inline constexpr long long kVersion202 = 20200;
inline constexpr long long kVersion205 = 20500;
inline constexpr long long kVersion210 = 21000;
inline constexpr long long kVersion300 = 30000;
}  // namespace upgrade

// Runs the steps whose test holds for the version row of dm.tblVersion, in
// their order, in one transaction on the company connection (joined to the
// caller's when one is open). Boxes are not shown here but added to
// `messages`: the barcode notice to be shown once the transaction has
// committed, the failure of the totals rebuild to be shown after the
// rollback. Raises on failure. `progress` may be null.
void ApplySchemaUpgrades(Tdm& dm, TPendingMessages& messages, TProgress* progress);

// Creates the indexes of the company schema that the file lacks: those
// added for the program's own queries after the file was made (the lots
// that live transfers and write-offs name, say). Only plain indexes: they
// change no data and cannot fail on it, and the queries work without
// them, so a file that cannot take one now (read-only, busy) gets it at a
// later opening. Commits on its own transaction unless one is open;
// writes nothing when no index is missing. Returns the indexes created.
QStringList AddMissingIndexes(db::Connection& c);

// Item.OpenBal and Item.OpenCost from the opening balances not voided, and
// Item.BalQty from the lots; items without rows keep their values.
void RebuildItemTotals(Tdm& dm);
// The period value totals of each contact from the documents not voided;
// a contact without documents of a kind keeps its value for that kind.
void RebuildContactTotals(Tdm& dm);
// Copies every report template of the template database into the company
// file's ReportItem (by ItemID; a template the file lacks is appended with
// a new ItemID); the file's own rows that the template lacks stay.
void RefreshReportTemplates(Tdm& dm);

// Adds columns of the company schema to an existing table, each as a new
// file defines it (SQLite adds one column per statement).
void AddSchemaColumns(db::Connection& c, const QString& table, const QStringList& columns);

// An error as the upgrade's boxes tell it: its text, and the name of its
// kind ("DbError", "EValdermok", ...).
QString UpgradeErrorText(const std::exception& e);
QString UpgradeErrorClass(const std::exception& e);
