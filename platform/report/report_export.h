#pragma once

#include "platform/report/document.h"

#include <QString>

#include <optional>
#include <vector>

namespace report {

// The formats a generated report is written to. Their order is the order
// of the stored attachment-format number (0 PDF ... 6 plain text).
enum class ExportFormat { Pdf, Rtf, Xls, Wk1, Wq1, ReportText, Text };

struct ExportFormatInfo {
    ExportFormat format;
    QString deviceType;  // "PDFFile", "RTFFile", ...
    QString extension;   // with its dot: ".pdf"
};

const std::vector<ExportFormatInfo>& exportFormats();
const ExportFormatInfo& exportFormatInfo(ExportFormat format);
// The format of a stored number; none outside 0 to 6 (a damaged setting
// must not silently turn into PDF).
std::optional<ExportFormat> exportFormatFromIndex(int index);
std::optional<ExportFormat> exportFormatFromDeviceType(const QString& deviceType);

struct ExportOptions {
    // PDF: pictures finer than this are scaled down before they are stored.
    int pdfMaxImageDpi = 300;
    // Report text file: the character grid a page is laid on.
    double charWidth = 2.54;         // mm, 10 characters to the inch
    double lineHeight = 25.4 / 6.0;  // mm, 6 lines to the inch
    // Plain text file: the separator between the values of a record;
    // values holding it, a quote or a line break are quoted.
    QChar delimiter = u',';
    QString creator;  // PDF producer's name
};

// Writes every page in the format. The file is replaced only when the
// whole export succeeded; false with a reason otherwise.
bool exportDocument(const Document& document, ExportFormat format, const QString& path,
                    QString* error = nullptr, const ExportOptions& options = {});

bool exportPdf(const Document& document, const QString& path, QString* error = nullptr,
               const ExportOptions& options = {});
bool exportRtf(const Document& document, const QString& path, QString* error = nullptr);
bool exportXls(const Document& document, const QString& path, QString* error = nullptr);
bool exportWk1(const Document& document, const QString& path, QString* error = nullptr);
bool exportWq1(const Document& document, const QString& path, QString* error = nullptr);
bool exportReportText(const Document& document, const QString& path, QString* error = nullptr,
                      const ExportOptions& options = {});
bool exportText(const Document& document, const QString& path, QString* error = nullptr,
                const ExportOptions& options = {});

// The text of the two text formats, for callers that do not want a file.
QByteArray reportTextBytes(const Document& document, const ExportOptions& options = {});
QByteArray plainTextBytes(const Document& document, const ExportOptions& options = {});

}  // namespace report
