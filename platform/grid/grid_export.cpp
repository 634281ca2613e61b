/*
 * Exports a grid's columns and records as a spreadsheet workbook, an HTML table, XML or
 * tab-separated text. exportTo() picks the writer and, after a success, may open the result. HTML,
 * XML and text go out record by record through writeFile(), while the workbook is built whole in
 * memory and saved at the end. The writers share columns() and forEachRow(), so the formats agree
 * on which columns and records they hold. HTML and text carry the shown text; XML and the workbook
 * prefer stored values.
 */
#include "platform/grid/grid_export.h"

#include "platform/db/currency.h"
#include "platform/grid/data_grid.h"
#include "platform/spreadsheet/xls_writer.h"

#include <QDate>
#include <QDesktopServices>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamWriter>

namespace grid {

namespace {

// Writes through `write` into a file that replaces `path` only when all
// of it was written.
bool writeFile(const QString& path, const std::function<void(QIODevice&)>& write, QString* error) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        write(file);
        // The writers do not check their own writes, so a failed one is noticed here through
        // error(). commit() can still fail by itself. In both cases the temporary file is dropped
        // and an earlier file at `path` stays as it was.
        if (file.error() == QFileDevice::NoError && file.commit()) {
            return true;
        }
    }
    if (error) {
        *error = file.errorString();
    }
    return false;
}

// UTF-8 has to match the charset that html() declares in its head.
void put(QIODevice& out, const QString& text) {
    out.write(text.toUtf8());
}

// XML 1.0 cannot carry most control characters.
QString xmlSafe(const QString& s) {
    QString out;
    out.reserve(s.size());
    // Tab, line feed and carriage return are kept, other units below 0x20 dropped: "A", 0x01, "B"
    // becomes "AB". Surrogate pairs pass through unchanged, as both halves lie far above 0x20.
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u >= 0x20 || u == 0x09 || u == 0x0A || u == 0x0D) {
            out += c;
        }
    }
    return out;
}

// Gives the stored value as text that does not depend on the locale or the column's display
// format: dates in ISO form, check boxes in lower case. A missing value gives a null string.
QString plainValue(const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        return QString();
    }
    // Currency is a registered type without a QMetaType constant, so the switch below cannot name
    // it and it is tested first.
    if (v.metaType() == QMetaType::fromType<db::Currency>()) {
        return v.value<db::Currency>().toString();
    }
    switch (v.typeId()) {
        case QMetaType::QDate:
            return v.toDate().toString(Qt::ISODate);
        case QMetaType::QDateTime:
            return v.toDateTime().toString(Qt::ISODate);
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QMetaType::Double:
        case QMetaType::Float:
            // Writes the fewest digits that read back to the same double, so 0.1 stays "0.1" and
            // not "0.10000000000000001".
            return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        // Raw bytes are not text, so the cell is written empty.
        case QMetaType::QByteArray:
            return QString();
        default:
            return v.toString();
    }
}

}  // namespace

// The path is passed as one argument without a shell, so spaces in it do no harm. With xdg-open
// the result tells only that the process started, not that a viewer showed the file. Qt's own
// opener is used only when xdg-open is not found.
FileOpener desktopOpener() {
    return [](const QString& path) {
        const QString xdg = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (!xdg.isEmpty()) {
            return QProcess::startDetached(xdg, {path});
        }
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
}

// The grid is kept by pointer and read during the export, so it must still exist when exportTo()
// runs.
GridExporter::GridExporter(const DataGrid* grid) : grid_(grid), opener_(desktopOpener()) {}

QString GridExporter::extension(ExportFormat format) {
    switch (format) {
        case ExportFormat::Xls:
            return QStringLiteral("xls");
        case ExportFormat::Html:
            return QStringLiteral("htm");
        case ExportFormat::Xml:
            return QStringLiteral("xml");
        case ExportFormat::Text:
            return QStringLiteral("txt");
    }
    return QString();
}

// The cell's text; a check box as "True" or "False".
QString GridExporter::shownText(int row, const QString& id) const {
    const QString text = grid_->cellText(row, id);
    // Only an empty cell text leads to the stored value, so a check box column that has a text of
    // its own keeps it. An invalid value is not of type Bool and stays empty.
    if (text.isEmpty()) {
        const QVariant v = grid_->cellValue(row, id);
        if (v.typeId() == QMetaType::Bool) {
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        }
    }
    return text;
}

// The selection, when asked for, is walked directly; otherwise the proxy walks the records.
// progress_ goes only to the proxy's walk.
void GridExporter::forEachRow(const std::function<void(int)>& visit) const {
    if (selectedOnly_) {
        for (int row : grid_->selectedSourceRows()) {
            visit(row);
        }
        return;
    }
    grid_->proxy()->forEachRecord(
        [&visit](int row) {
            visit(row);
            return true;
        },
        progress_);
}

QStringList GridExporter::columns() const {
    QStringList cols = grid_->visibleColumns();
    if (grid_->hasModelGroups()) {
        // The file has no group rows: each record names its groups first.
        QStringList keys;
        for (const DataGrid::ColumnOrder& g : grid_->grouping()) {
            // A group column that is already visible keeps its place and is not repeated. Grouped
            // by "region" with "name" and "sum" visible, the result is region, name, sum. Groups
            // whose column the grid does not know are left out.
            if (grid_->column(g.column) != nullptr && !cols.contains(g.column)) {
                keys << g.column;
            }
        }
        cols = keys + cols;
    }
    return cols;
}

bool GridExporter::exportTo(ExportFormat format, const QString& path, QString* error) const {
    bool ok = false;
    switch (format) {
        case ExportFormat::Xls:
            ok = xls(path, error);
            break;
        case ExportFormat::Html:
            ok = writeFile(
                path, [this](QIODevice& out) { html(out); }, error);
            break;
        case ExportFormat::Xml:
            ok = writeFile(
                path, [this](QIODevice& out) { xml(out); }, error);
            break;
        case ExportFormat::Text:
            ok = writeFile(
                path, [this](QIODevice& out) { text(out); }, error);
            break;
    }
    // The viewer starts only once the file is complete. Its result is ignored, so a viewer that
    // fails to start does not turn a good export into a failed one.
    if (ok && launchViewer_ && opener_) {
        opener_(path);
    }
    return ok;
}

void GridExporter::html(QIODevice& device) const {
    const QStringList cols = columns();
    QString out;
    const QString title = title_.toHtmlEscaped();
    out += QStringLiteral(
               "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
               "<style>\ntable { border-collapse: collapse; }\n"
               "th, td { border: 1px solid #a0a0a0; padding: 2px 6px; }\n"
               "th { background: #e0e0e0; }\n.n { text-align: right; }\n</style>\n"
               "</head>\n<body>\n<table>\n<thead>\n<tr>")
               .arg(title);
    for (const QString& id : cols) {
        out +=
            QStringLiteral("<th>") + grid_->caption(id).toHtmlEscaped() + QStringLiteral("</th>");
    }
    out += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    put(device, out);
    std::vector<bool> numeric;
    for (const QString& id : cols) {
        const GridColumn* c = grid_->column(id);
        // Right alignment of the column, not the type of its values, decides which cells get the
        // class "n". The entries follow the order of `cols`, as the row loop looks them up by
        // index.
        numeric.push_back(c && (c->alignment & Qt::AlignRight));
    }
    forEachRow([&](int row) {
        // The buffer starts afresh for a record and is written out at its end, so its size does
        // not grow with the number of records.
        out = QStringLiteral("<tr>");
        for (int k = 0; k < cols.size(); ++k) {
            const QString text = shownText(row, cols[k]).toHtmlEscaped();
            out += numeric[std::size_t(k)] ? QStringLiteral("<td class=\"n\">")
                                           : QStringLiteral("<td>");
            out += text + QStringLiteral("</td>");
        }
        out += QStringLiteral("</tr>\n");
        put(device, out);
    });
    put(device, QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n"));
}

void GridExporter::xml(QIODevice& device) const {
    const QStringList cols = columns();
    QXmlStreamWriter w(&device);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("grid"));
    if (!title_.isEmpty()) {
        // Attributes must follow their start element at once; after the first child is written it
        // is too late to add one.
        w.writeAttribute(QStringLiteral("title"), xmlSafe(title_));
    }
    w.writeStartElement(QStringLiteral("columns"));
    for (const QString& id : cols) {
        w.writeEmptyElement(QStringLiteral("column"));
        w.writeAttribute(QStringLiteral("name"), xmlSafe(id));
        w.writeAttribute(QStringLiteral("caption"), xmlSafe(grid_->caption(id)));
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("rows"));
    forEachRow([&](int row) {
        w.writeStartElement(QStringLiteral("row"));
        for (const QString& id : cols) {
            const GridColumn* c = grid_->column(id);
            w.writeStartElement(QStringLiteral("cell"));
            w.writeAttribute(QStringLiteral("name"), xmlSafe(id));
            // The stored value where the cell shows it as it is; the shown
            // text where a lookup or a handler replaces it.
            QString value;
            if (c && !c->lookup.model && !c->getText) {
                value = plainValue(grid_->cellValue(row, id));
            } else {
                value = grid_->cellText(row, id);
            }
            // Both steps are needed: xmlSafe() removes characters that XML cannot hold even when
            // escaped, and writeCharacters() escapes the markup ones such as "&".
            w.writeCharacters(xmlSafe(value));
            w.writeEndElement();
        }
        w.writeEndElement();
    });
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
}

void GridExporter::text(QIODevice& device) const {
    const QStringList cols = columns();
    // Tabs part the cells and line feeds end the records, and nothing is quoted. Without this a
    // caption or cell holding either would shift the columns or split its record. A carriage
    // return with a line feed becomes two spaces.
    auto clean = [](QString s) {
        s.replace(QLatin1Char('\t'), QLatin1Char(' '));
        s.replace(QLatin1Char('\r'), QLatin1Char(' '));
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return s;
    };
    QStringList header;
    for (const QString& id : cols) {
        header << clean(grid_->caption(id));
    }
    put(device, header.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    forEachRow([&](int row) {
        QStringList cells;
        for (const QString& id : cols) {
            cells << clean(shownText(row, id));
        }
        put(device, cells.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    });
}

// Refuses too many columns or, for a grid with model groups, too many rows before it builds
// anything. It then fills the sheets in memory and saves them in one go.
bool GridExporter::xls(const QString& path, QString* error) const {
    using spreadsheet::CellFormat;
    const QStringList cols = columns();
    if (cols.size() > spreadsheet::XlsWorkbook::kMaxColumns) {
        if (error) {
            *error = QStringLiteral("An .xls sheet holds at most %1 columns.")
                         .arg(spreadsheet::XlsWorkbook::kMaxColumns);
        }
        return false;
    }
    // A workbook is kept whole until it is saved, some hundred bytes a cell:
    // the rows of a model with its own groups (millions, maybe) go to a
    // spreadsheet only while one sheet holds them.
    const int perSheetRows = spreadsheet::XlsWorkbook::kMaxRows - 1;
    // Only a full export of a grid with model groups is limited to one sheet. Other exports go on
    // to further sheets below.
    if (grid_->hasModelGroups() && !selectedOnly_ &&
        grid_->proxy()->countRows(perSheetRows, false) > perSheetRows) {
        if (error) {
            *error = QStringLiteral(
                         "The grid holds more than %L1 rows, more than one sheet of a "
                         "spreadsheet holds. Export them in HTML, XML or text format instead.")
                         .arg(perSheetRows);
        }
        return false;
    }
    spreadsheet::XlsWorkbook book;
    const QString name = title_.isEmpty() ? QStringLiteral("Grid") : title_;
    // A sheet holds 65,536 rows: more records go on to further sheets, each
    // with the captions again.
    const int perSheet = spreadsheet::XlsWorkbook::kMaxRows - 1;
    // The column pictures are worked out once here, and cells take copies that they can change
    // without touching the next record.
    std::vector<CellFormat> formats;
    for (const QString& id : cols) {
        const GridColumn* c = grid_->column(id);
        CellFormat f;
        if (c && !c->displayFormat.isEmpty()) {
            f.numberFormat = DisplayFormat(c->displayFormat).spreadsheetFormat();
        }
        formats.push_back(f);
    }
    spreadsheet::XlsWorkbook::Sheet* sheet = nullptr;
    int r = perSheet;
    auto nextSheet = [&] {
        sheet = &book.addSheet(name);
        for (int k = 0; k < cols.size(); ++k) {
            // The captions take row 0, which is why a sheet holds one record fewer than its rows.
            sheet->setText(0, k, grid_->caption(cols[k]), CellFormat{QString(), true});
            // The grid's width is divided by 7 and kept at 4 or more: 140 gives 20, while 14 would
            // give 2 and is raised to 4.
            sheet->setColumnWidth(k, std::max(4.0, grid_->columnWidth(cols[k]) / 7.0));
        }
        r = 0;
    };
    // Called before the walk so that a grid without records still yields a sheet with captions.
    nextSheet();
    forEachRow([&](int row) {
        // `r` is the last row filled. Records 1 to 65,535 take the rows of the same numbers;
        // record 65,536 finds the sheet full, opens the next one and lands in its row 1.
        if (r == perSheet) {
            nextSheet();
        }
        ++r;
        {
            for (int k = 0; k < cols.size(); ++k) {
                const GridColumn* c = grid_->column(cols[k]);
                const QVariant v = grid_->cellValue(row, cols[k]);
                const bool shownAsIs = c && !c->lookup.model && !c->getText;
                CellFormat f = formats[std::size_t(k)];
                if (shownAsIs && v.metaType() == QMetaType::fromType<db::Currency>()) {
                    if (f.numberFormat.isEmpty()) {
                        // Shows at least two and at most four decimals: 1234.5 as 1,234.50 and
                        // 0.1234 in full. A picture set on the column goes first.
                        f.numberFormat = QStringLiteral("#,##0.00##");
                    }
                    sheet->setNumber(r, k, v.value<db::Currency>().toDouble(), f);
                    continue;
                }
                if (shownAsIs && !v.isNull()) {
                    // In this switch `continue` moves on to the next column, the cell being done,
                    // while `break` leads to the shown text below.
                    switch (v.typeId()) {
                        case QMetaType::Int:
                        case QMetaType::LongLong:
                        case QMetaType::UInt:
                        case QMetaType::ULongLong:
                        case QMetaType::Double:
                        case QMetaType::Float:
                            sheet->setNumber(r, k, v.toDouble(), f);
                            continue;
                        case QMetaType::QDate:
                            if (v.toDate().isValid()) {
                                // A date is stored as a number and needs a date picture to read as
                                // one. The fixed picture is used in place of the column's own.
                                sheet->setNumber(r, k, spreadsheet::spreadsheetDate(v.toDate()),
                                                 CellFormat{QStringLiteral("yyyy-mm-dd")});
                                continue;
                            }
                            break;
                        case QMetaType::QDateTime:
                            if (v.toDateTime().isValid()) {
                                sheet->setNumber(r, k, spreadsheet::spreadsheetDate(v.toDateTime()),
                                                 CellFormat{QStringLiteral("yyyy-mm-dd hh:mm:ss")});
                                continue;
                            }
                            break;
                        case QMetaType::Bool:
                            sheet->setText(
                                r, k,
                                v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
                            continue;
                        default:
                            break;
                    }
                }
                const QString text = grid_->cellText(row, cols[k]);
                // Cells without text are not created, which keeps the workbook smaller.
                if (!text.isEmpty()) {
                    sheet->setText(r, k, text);
                }
            }
        }
    });
    return book.save(path, error);
}

}  // namespace grid
