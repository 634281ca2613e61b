#pragma once

// The spreadsheet pivot-table export of the cross-tab summaries: one kind's
// records, optionally between two dates, written as a workbook whose first
// sheet holds a pivot table over them, and handed to the desktop's program
// for spreadsheets. Headless: the module form above only collects the
// choices and shows the outcome.

#include "platform/db/query_control.h"
#include "platform/spreadsheet/pivot_workbook.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace db {
class Connection;
}

namespace pivot {

// The export's date range: each end optional.
struct TPivotRange {
    std::optional<QDate> From;
    std::optional<QDate> To;
};

// The kind's caption, and when a date is chosen " (From: d1 - Until: d2)",
// " (From: d1)" or " (Until: d2)", the dates in `locale`'s short format.
QString PivotTitle(const QString& caption, const TPivotRange& range,
                   const QLocale& locale = QLocale());

// The records' condition on the kind's date column, its dates bound rather
// than written into the text (a written date is read month first or day
// first depending on the desktop); empty without dates. The To date takes
// the whole of its day.
struct TPivotCondition {
    QString Text;
    QVariantList Values;
};
TPivotCondition PivotCondition(int index, const TPivotRange& range);

// The cross-tab text of kind `index` (0 to 14); empty outside that range.
QString PivotSourceSQL(int index);

// How kind `index` arranges its pivot table; nullopt outside 0 to 14.
struct TPivotArrangement {
    QStringList PageFields;  // in this order
    QString RowField;
    QString ColumnField;
    QString DataField;  // summed; empty: none
};
std::optional<TPivotArrangement> ArrangePivotFields(int index);

// Reads kind `index`'s records (the source text restricted by the range's
// condition) from `readOnly`'s file by one run of `queries` and builds the
// workbook: the records, the arrangement and the table's cells as the
// pivot engine computes them. Database errors, a cancelled run and one
// past the row bound included, are thrown as db::DbError.
spreadsheet::PivotWorkbook BuildPivotWorkbook(db::Connection& readOnly, int index,
                                              const TPivotRange& range, const QString& title,
                                              db::QueryRunner& queries = db::directQueries());

// `folder` + the title made usable as a file name + ".xlsx"; when that
// file exists, " (2)", " (3)" and so on before the extension.
QString UniqueWorkbookPath(const QString& folder, const QString& title);

// The media type of the workbook, for the desktop's choice of program.
QString WorkbookMimeType();

// What the export needs of the desktop: whether a program opens workbooks,
// and handing the file to it (true once started; never waited on).
struct TPivotDesktop {
    std::function<bool()> HasSpreadsheetProgram;
    std::function<bool(const QString& path)> Open;
};
// The desktop's own: a default or associated application for
// WorkbookMimeType(), and xdg-open handed the path as its one argument
// (never waited on beyond what it says at once).
TPivotDesktop SystemDesktop();

struct TPivotResult {
    bool Ok = false;
    QString Path;                          // the workbook written (also when the hand-off failed)
    QString Message;                       // what to show when not Ok
    bool NeedsSpreadsheetProgram = false;  // the message is the missing program's
};

// The whole export of kind `index` into `folder`. Without a program for
// workbooks nothing is read or written. The folder is made when missing.
TPivotResult ExportPivotTable(db::Connection& readOnly, int index, const TPivotRange& range,
                              const QString& caption, const QString& folder,
                              const TPivotDesktop& desktop, const QLocale& locale = QLocale(),
                              db::QueryRunner& queries = db::directQueries());

// "MS Excel 2000 is required in order to utilize this function."
QString SpreadsheetProgramMessage();

// The author of the workbooks.
QString WorkbookCreator();

}  // namespace pivot
