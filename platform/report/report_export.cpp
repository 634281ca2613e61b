/*
 * Writes a generated document to a file in a chosen format, with one table behind the lookups by
 * enum, number and device type. A switch passes the document on to the writer of the format. PDF
 * is painted page by page, while the two text formats build their bytes in memory and then save
 * them. Report text keeps the positions on the page; plain text ignores pages and regroups the
 * texts by record.
 */
#include "platform/report/report_export.h"

#include "platform/report/page_painter.h"
#include "platform/report/sheet_grid.h"
#include "platform/report/text_metrics.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <map>

namespace report {

// Built on the first call and kept until the program ends, so references into it stay valid. A
// row's position doubles as its stored number: a row inserted in the middle would change the
// meaning of the numbers after it.
const std::vector<ExportFormatInfo>& exportFormats() {
    static const std::vector<ExportFormatInfo> formats = {
        {ExportFormat::Pdf, QStringLiteral("PDFFile"), QStringLiteral(".pdf")},
        {ExportFormat::Rtf, QStringLiteral("RTFFile"), QStringLiteral(".rtf")},
        {ExportFormat::Xls, QStringLiteral("ExcelFile"), QStringLiteral(".xls")},
        {ExportFormat::Wk1, QStringLiteral("LotusFile"), QStringLiteral(".wk1")},
        {ExportFormat::Wq1, QStringLiteral("QuattroFile"), QStringLiteral(".wq1")},
        {ExportFormat::ReportText, QStringLiteral("ReportTextFile"), QStringLiteral(".txt")},
        {ExportFormat::Text, QStringLiteral("TextFile"), QStringLiteral(".txt")},
    };
    return formats;
}

// Searches by the format field and falls back to the first row, PDF, because a reference must
// refer to something.
const ExportFormatInfo& exportFormatInfo(ExportFormat format) {
    for (const ExportFormatInfo& info : exportFormats()) {
        if (info.format == format) {
            return info;
        }
    }
    return exportFormats().front();
}

// Number 3 gives the fourth row, Wk1; -1 and 7 give nothing.
std::optional<ExportFormat> exportFormatFromIndex(int index) {
    if (index < 0 || index >= int(exportFormats().size())) {
        return std::nullopt;
    }
    return exportFormats()[index].format;
}

// Ignores case, so "pdffile" finds PDF. The two text formats share an extension, but their device
// types tell them apart.
std::optional<ExportFormat> exportFormatFromDeviceType(const QString& deviceType) {
    for (const ExportFormatInfo& info : exportFormats()) {
        if (info.deviceType.compare(deviceType, Qt::CaseInsensitive) == 0) {
            return info.format;
        }
    }
    return std::nullopt;
}

bool exportDocument(const Document& document, ExportFormat format, const QString& path,
                    QString* error, const ExportOptions& options) {
    switch (format) {
        case ExportFormat::Pdf:
            return exportPdf(document, path, error, options);
        case ExportFormat::Rtf:
            return exportRtf(document, path, error);
        case ExportFormat::Xls:
            return exportXls(document, path, error);
        case ExportFormat::Wk1:
            return exportWk1(document, path, error);
        case ExportFormat::Wq1:
            return exportWq1(document, path, error);
        case ExportFormat::ReportText:
            return exportReportText(document, path, error, options);
        case ExportFormat::Text:
            return exportText(document, path, error, options);
    }
    return false;
}

// ----- PDF

bool exportPdf(const Document& document, const QString& path, QString* error,
               const ExportOptions& options) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    {
        const PdfOutputHeap heap;
        QPdfWriter writer(&file);
        // The size is given upright and the turn separately: a page of 297 by 210 mm becomes 210
        // by 297 with Landscape. Passing the wide size with Landscape would swap the sides twice.
        const double w = std::min(document.pageWidth, document.pageHeight);
        const double h = std::max(document.pageWidth, document.pageHeight);
        const bool landscape = document.pageWidth > document.pageHeight;
        const QPageLayout layout(QPageSize(QSizeF(w, h), QPageSize::Millimeter),
                                 landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                 QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setPageLayout(layout);
        writer.setResolution(int(TextMetrics::kUnitsPerInch));
        writer.setTitle(document.title);
        writer.setCreator(options.creator.isEmpty() ? QCoreApplication::applicationName()
                                                    : options.creator);
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error) {
                *error = QStringLiteral("The PDF file could not be started");
            }
            file.cancelWriting();
            return false;
        }
        PaintOptions paint;
        paint.maxImageDpi = options.pdfMaxImageDpi;
        const double pixelsPerMm = writer.resolution() / 25.4;
        for (int i = 0; i < document.pageCount(); ++i) {
            // The writer starts with its first page open, so three pages need two calls; one
            // before page 0 would put a blank sheet in front.
            if (i > 0) {
                writer.newPage();
            }
            paintPage(painter, document.pages[i], pixelsPerMm, paint);
        }
        // Ending the painter completes the PDF data, and the closing brace then destroys painter
        // and writer. Both must come before commit(), which closes the file and puts it in place.
        painter.end();
    }
    if (!file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

// ----- report text file: every page on a character grid

QByteArray reportTextBytes(const Document& document, const ExportOptions& options) {
    const double cw = options.charWidth > 0 ? options.charWidth : 2.54;
    const double lh = options.lineHeight > 0 ? options.lineHeight : 25.4 / 6;
    QString out;
    for (int p = 0; p < document.pageCount(); ++p) {
        std::map<int, QString> lines;
        for (const Primitive& prim : document.pages[p].items) {
            const TextItem* t = std::get_if<TextItem>(&prim);
            if (!t || t->text.trimmed().isEmpty()) {
                continue;
            }
            // Texts that start at one height share a line whatever their size.
            const int row = std::max(0, int(std::floor(t->rect.top() / lh + 0.5)));
            const QString text = t->text;
            // On the default grid a box 25.4 mm wide has 10 cells: "123" moves 7 cells right when
            // right-aligned and 3 when centred. A text longer than its box starts at the left edge
            // and runs over the right one.
            int width = std::max(1, int(std::lround(t->rect.width() / cw)));
            int col = std::max(0, int(std::lround(t->rect.left() / cw)));
            if (t->align == HAlign::Right && text.size() < width) {
                col += width - int(text.size());
            } else if (t->align == HAlign::Center && text.size() < width) {
                col += (width - int(text.size())) / 2;
            }
            QString& line = lines[row];
            // A text never overwrites another: it moves right past it.
            while (col < line.size() && !line.mid(col, text.size()).trimmed().isEmpty()) {
                // With "Total" on the line, a "9" meant for column 3 ends up in column 5.
                ++col;
            }
            // The line is padded until the slot exists, then the slot is overwritten in place, so
            // texts further right keep their columns.
            if (line.size() < col + text.size()) {
                line = line.leftJustified(col + text.size(), u' ');
            }
            line.replace(col, text.size(), text);
        }
        // A form feed stands between pages, not after the last one; an empty page still gets its
        // own.
        if (p > 0) {
            out += u'\f';
        }
        int next = 0;
        for (auto& [row, line] : lines) {
            // next is the first row not yet written: with rows 0 and 3 in use, two blank lines
            // stand for rows 1 and 2.
            for (; next < row; ++next) {
                out += QStringLiteral("\r\n");
            }
            while (!line.isEmpty() && line.back() == u' ') {
                line.chop(1);
            }
            out += line;
            out += QStringLiteral("\r\n");
            next = row + 1;
        }
    }
    return out.toUtf8();
}

bool exportReportText(const Document& document, const QString& path, QString* error,
                      const ExportOptions& options) {
    return detail::saveFile(path, reportTextBytes(document, options), error);
}

// ----- plain text file: one delimited line per record

QByteArray plainTextBytes(const Document& document, const ExportOptions& options) {
    struct Part {
        bool used = false;
        double left = 0;
        double top = 0;
        QString text;
    };
    // record -> item -> the lines of that item
    std::map<int, std::map<int, Part>> records;
    for (const Page& page : document.pages) {
        for (const Primitive& prim : page.items) {
            const TextItem* t = std::get_if<TextItem>(&prim);
            if (!t || t->record < 0) {
                continue;
            }
            // A new entry starts unused. The first piece fixes the position that later decides the
            // column; further pieces are joined with a space, as in "Main Street".
            Part& part = records[t->record][t->item];
            if (!part.used) {
                part.used = true;
                part.left = t->rect.left();
                part.top = t->rect.top();
                part.text = t->text;
            } else {
                part.text += u' ' + t->text;
            }
        }
    }
    const QChar delimiter = options.delimiter.isNull() ? QChar(u',') : options.delimiter;
    QString out;
    for (const auto& [record, items] : records) {
        std::vector<Part> parts;
        for (const auto& [item, part] : items) {
            parts.push_back(part);
        }
        // Columns follow the left edge of the first piece, then its top. Equal positions keep the
        // order of their item numbers, because the map delivers them sorted and the sort is
        // stable.
        std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
            return a.left != b.left ? a.left < b.left : a.top < b.top;
        });
        QStringList values;
        for (const Part& part : parts) {
            QString v = part.text.trimmed();
            // Inner quotes are doubled before the outer pair is added, or the outer pair would be
            // doubled too: 5" pipe becomes "5"" pipe". Trimming has already removed outer spaces,
            // even from values that get quoted.
            if (v.contains(delimiter) || v.contains(u'"') || v.contains(u'\n')) {
                v.replace(QStringLiteral("\""), QStringLiteral("\"\""));
                v = u'"' + v + u'"';
            }
            values << v;
        }
        out += values.join(delimiter);
        out += QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

bool exportText(const Document& document, const QString& path, QString* error,
                const ExportOptions& options) {
    return detail::saveFile(path, plainTextBytes(document, options), error);
}

}  // namespace report
