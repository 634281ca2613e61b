#pragma once

#include "platform/report/report_export.h"

#include <QString>

#include <optional>
#include <span>

// The formats a report can be attached to an e-mail in: the items of the
// report host's format menu, in the order of the stored number
// (RegSettings().AttachmentFormat).
struct TAttachmentFormatItem {
    int Index;             // the stored number and the item's tag
    const char* MenuItem;  // miPDF, ...
    const char* Caption;   // "&Adobe Acrobat (PDF)", ...
    report::ExportFormat Format;
};

std::span<const TAttachmentFormatItem> AttachmentFormatItems();

// The format of a stored number; none outside 0 to 6, so that a damaged
// setting leaves the choice open instead of quietly meaning PDF.
std::optional<report::ExportFormat> AttachmentFormatFromSetting(int Stored);

// The export device's name ("PDFFile", ...) and the file extension with its
// dot (".pdf", ...) of a format.
QString AttachmentDeviceType(report::ExportFormat Format);
QString AttachmentExtension(report::ExportFormat Format);
