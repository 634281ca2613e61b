/*
 * Writes a document as an XLS workbook with a single sheet, passing the cells of the position grid
 * on with their bold, alignment and number format, and saves it once the workbook has been turned
 * into bytes.
 */
#include "platform/report/report_export.h"
#include "platform/report/sheet_grid.h"
#include "platform/spreadsheet/xls_writer.h"

namespace report {

bool exportXls(const Document& document, const QString& path, QString* error) {
    const detail::SheetGrid grid = detail::buildSheetGrid(document);
    spreadsheet::XlsWorkbook book;
    spreadsheet::XlsWorkbook::Sheet& sheet =
        book.addSheet(document.title.isEmpty() ? QStringLiteral("Report") : document.title);
    for (int c = 0; c < grid.columnCount(); ++c) {
        // About 2 mm to a character of the default font.
        sheet.setColumnWidth(c, std::max(1.0, grid.columnWidths[c] / 2.0));
    }
    for (const detail::SheetCell& cell : grid.cells) {
        spreadsheet::CellFormat format;
        format.bold = cell.bold;
        // Left becomes General, under which spreadsheets put text to the left and numbers to the
        // right.
        format.align = cell.align == HAlign::Right    ? spreadsheet::CellFormat::Align::Right
                       : cell.align == HAlign::Center ? spreadsheet::CellFormat::Align::Center
                                                      : spreadsheet::CellFormat::Align::General;
        if (cell.isNumber) {
            // The number format is set for numbers alone; text cells keep the default one.
            format.numberFormat = cell.format;
            sheet.setNumber(cell.row, cell.column, cell.number, format);
        } else {
            sheet.setText(cell.row, cell.column, cell.text, format);
        }
    }
    const QByteArray bytes = book.toBytes(error);
    // An empty result counts as failure, and returning here keeps an existing file from being
    // replaced by an empty one.
    if (bytes.isEmpty()) {
        return false;
    }
    return detail::saveFile(path, bytes, error);
}

}  // namespace report
