/*
 * Writes a document as a WK1 or WQ1 worksheet. Both entry points share exportLotus(), which
 * differs only in the variant it passes on: it builds the position grid, checks it against the
 * format's limits, fills the sheet and saves the bytes. Bold is not carried over, and alignment is
 * passed on for text but not for numbers.
 */
#include "platform/report/lotus_worksheet.h"
#include "platform/report/report_export.h"
#include "platform/report/sheet_grid.h"

#include <cmath>

namespace report {

namespace {

// Decimals and thousands separators of a spreadsheet format code.
void numberShape(const QString& format, int* decimals, bool* thousands) {
    // An empty format means general, which is passed on as -1 decimals; 0 would mean a format
    // without decimals.
    if (format.isEmpty()) {
        *decimals = -1;
        *thousands = false;
        return;
    }
    // The section before the first semicolon decides: "#,##0.00;-#,##0.0" gives two decimals and
    // thousands separators.
    const QString positive = format.section(u';', 0, 0);
    *thousands = positive.contains(u',');
    const int point = positive.indexOf(u'.');
    int count = 0;
    if (point >= 0) {
        for (int i = point + 1; i < positive.size(); ++i) {
            // Counting stops at the first character that is no digit placeholder, so "0.00%" still
            // gives 2.
            if (positive[i] == u'0' || positive[i] == u'#') {
                ++count;
            } else {
                break;
            }
        }
    }
    *decimals = count;
}

bool exportLotus(const Document& document, const QString& path, QString* error,
                 LotusWorksheet::Variant variant) {
    const detail::SheetGrid grid = detail::buildSheetGrid(document);
    // Checked before anything is written, so a report that is too large leaves an existing file
    // untouched.
    if (grid.rowCount > LotusWorksheet::kMaxRows ||
        grid.columnCount() > LotusWorksheet::kMaxColumns) {
        if (error) {
            *error = QStringLiteral(
                "The report has more rows or columns than this worksheet format can hold");
        }
        return false;
    }
    LotusWorksheet sheet(variant);
    for (int c = 0; c < grid.columnCount(); ++c) {
        // Takes about 2 mm to a character and rounds up, so 25 mm becomes 13 characters.
        sheet.setColumnWidth(c, int(std::ceil(grid.columnWidths[c] / 2.0)));
    }
    for (const detail::SheetCell& cell : grid.cells) {
        if (cell.isNumber) {
            int decimals = -1;
            bool thousands = false;
            numberShape(cell.format, &decimals, &thousands);
            sheet.setNumber(cell.row, cell.column, cell.number, decimals, thousands);
        } else {
            const auto align = cell.align == HAlign::Right    ? LotusWorksheet::Align::Right
                               : cell.align == HAlign::Center ? LotusWorksheet::Align::Center
                                                              : LotusWorksheet::Align::Left;
            sheet.setText(cell.row, cell.column, cell.text, align);
        }
    }
    return detail::saveFile(path, sheet.bytes(), error);
}

}  // namespace

bool exportWk1(const Document& document, const QString& path, QString* error) {
    return exportLotus(document, path, error, LotusWorksheet::Variant::Wk1);
}

bool exportWq1(const Document& document, const QString& path, QString* error) {
    return exportLotus(document, path, error, LotusWorksheet::Variant::Wq1);
}

}  // namespace report
