#pragma once

// Every fixed SQL text of the data modules, written once in SQLite's
// dialect. Later forms reuse these texts (and extend the cross-tab ones
// with " WHERE " and a condition), so they live here rather than inside the
// modules that first run them.
//
// Conventions of the texts: values are single-quoted literals or
// parameters; aliases are double-quoted; names that are keywords (the
// table "DO", the columns "Date", "Group", "Default", "All") are quoted;
// Boolean columns hold 0 or 1, so "Voided = false" reads as written.
// DatePart(interval, date) is a function of ours registered on the company
// connection (registerSqlFunctions), taking the interval strings "yyyy",
// "q", "m", "y", "d", "w", "ww", "h", "n" and "s".

#include <QString>
#include <QVariant>

#include <vector>

namespace db {
class Connection;
}

namespace querytext {

// ----- dm
QString inventoryAll();  // queReport and queInventory before their users set them
// Every column of Item but Picture, quoted and joined by ", ": lists and
// searches of items leave the pictures out (they are read for the item
// shown only).
QString itemColumnsWithoutPicture();
// tblItem: every item, ItemID order, without the pictures.
QString itemList();
QString stockInReport();
// The reorder check's statement; the flags choose the levels compared.
QString reorderLevels(bool bReorderQty, bool bMinQty);

// ----- dmLookup
QString lookupCustomers();
QString lookupVendors();
QString lookupLocations();
QString lookupItems();
QString lookupConversions();  // parameter :UOMID

// ----- dmMtn
QString maintenanceInventory();
QString maintenancePriceSchedule();
QString maintenanceContacts();

// ----- dmReport
// A document print-out: the header query and the detail query whose
// parameter (named after `link`) follows the header's current row.
struct DocumentReportQuery {
    QString header;  // data set names
    QString detail;
    QString link;  // the document number column
    QString headerSql;
    QString detailSql;
};
const std::vector<DocumentReportQuery>& documentReportQueries();
// A trade document's header with its contact's name, phones, fax, e-mail
// and web address; `table` is the header table.
QString tradeDocumentHeader(const QString& table);
QString reportItems();
QString reportInventory();
QString reportContacts();
QString reportGeneral();
// The report designer's data dictionary, on the system database.
QString dictionaryTables();
QString dictionaryFields();
QString dictionaryJoins();

// ----- dmReport1
// The cross-tab summaries: the document key as "Transaction", the year,
// quarter and month of its date, then the kind's columns.
struct NamedQuery {
    QString name;  // data set name
    QString sql;
};
const std::vector<NamedQuery>& crossTabQueries();

// ----- the user's conditions
// The tables a criteria condition may read (every document and line table,
// the master data, lots, the company record and the pick lists; never the
// users, the log, the preferences or the stored layouts) and the functions
// the texts call, LIKE included. The read-only connection of the report
// queries allows nothing else.
QStringList readableTables();
QStringList readableFunctions();
// `sql` restricted by `condition`: " WHERE " and the condition inserted
// before the text's GROUP BY or ORDER BY clause (else at its end), the
// condition ending its line so that a comment at its end cannot swallow
// the clause after it. The text unchanged for a condition of blanks only.
QString withCondition(const QString& sql, const QString& condition);

// ----- functions of the dialect
// DatePart as the texts use it: a part of a date or date-and-time held as
// ISO text. A null date gives null; an unknown interval or a text that is
// no date raises.
QVariant datePart(const QString& interval, const QVariant& date);
// Registers DatePart on `connection` (it stays registered across reopens).
void registerSqlFunctions(db::Connection& connection);

}  // namespace querytext
