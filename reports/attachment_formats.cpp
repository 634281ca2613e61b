/*
 * Holds the fixed table of attachment formats and translates a stored number or a format through
 * the shared report export functions, which supply the device name and the extension.
 */
#include "reports/attachment_formats.h"

#include <array>

namespace {

using report::ExportFormat;

// Each Index equals the row's position, 0 for Pdf up to 6 for Text; keep both in step when adding
// a row.
constexpr std::array<TAttachmentFormatItem, 7> kItems{{
    {0, "miPDF", "&Adobe Acrobat (PDF)", ExportFormat::Pdf},
    {1, "miRTF", "&Rich Text File (RTF)", ExportFormat::Rtf},
    {2, "miXLS", "MS &Excel (XLS)", ExportFormat::Xls},
    {3, "miWK1", "&Lotus 123 (WK1)", ExportFormat::Wk1},
    {4, "miWQ1", "&Quattro (WQ1)", ExportFormat::Wq1},
    {5, "miTXT", "Report Text &File (TXT)", ExportFormat::ReportText},
    {6, "miTXT1", "&Text File (TXT)", ExportFormat::Text},
}};

}  // namespace

std::span<const TAttachmentFormatItem> AttachmentFormatItems() {
    return kItems;
}

std::optional<report::ExportFormat> AttachmentFormatFromSetting(int Stored) {
    return report::exportFormatFromIndex(Stored);
}

QString AttachmentDeviceType(report::ExportFormat Format) {
    return report::exportFormatInfo(Format).deviceType;
}

QString AttachmentExtension(report::ExportFormat Format) {
    return report::exportFormatInfo(Format).extension;
}
