#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace spreadsheet {

// A workbook in the Office Open XML format (.xlsx) whose first sheet holds
// one pivot table over the records of its second sheet, so that a
// spreadsheet program opens it as a live pivot table: the fields can be
// moved, filtered and refreshed there. The records travel in the file
// (sheet and pivot cache); nothing outside it is read.
struct PivotWorkbook {
    // The most rows and columns one sheet of the format holds.
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;

    // Document properties: title, subject and author.
    QString title;
    QString subject;
    QString creator;
    QDateTime created;  // invalid: now

    QString tableName = QStringLiteral("PivotTable1");
    QString dataSheetName = QStringLiteral("Data");

    // The records: the field names (the data sheet's header row) and the
    // values of each record in that order. Numbers (integers, doubles) are
    // numbers, a null is an empty cell, everything else text.
    QStringList fields;
    std::vector<QVariantList> records;

    // The arrangement, by field name, each list in its order.
    QStringList pageFields;
    QStringList rowFields;
    QStringList columnFields;
    QStringList dataFields;  // summed, captioned "Sum of " + field

    // The table as it stands once computed, row by row from its top left
    // (header rows first), written below the page fields so that a program
    // that does not refresh pivot tables still shows the figures. The
    // header rows end before `firstDataRow`; the row labels take
    // `firstDataColumn` columns.
    std::vector<QVariantList> table;
    int firstHeaderRow = 1;
    int firstDataRow = 2;
    int firstDataColumn = 1;
    // The format code of the summed cells (an empty text: General).
    QString dataNumberFormat = QStringLiteral("#,##0.00");

    // The top left cell of the pivot table, page fields included (0-based
    // row and column): A3.
    int anchorRow = 2;
    int anchorColumn = 0;

    // "Sum of Net Total"
    static QString dataCaption(const QString& field);

    // The .xlsx file's bytes; empty with a reason when the workbook does
    // not fit the format (more records than a sheet holds, a field named
    // in the arrangement that the records lack).
    QByteArray toBytes(QString* error = nullptr) const;
    // Writes the file under a temporary name beside `path` and renames it
    // once complete; false with a reason.
    bool save(const QString& path, QString* error = nullptr) const;
};

// "A1", "AB12" for a 0-based row and column.
QString cellReference(int row, int column);

}  // namespace spreadsheet
