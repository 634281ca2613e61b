#pragma once

#include <QString>

#include <span>

// The program's reports as the template store and the report designer
// module know them, and the titles under which the report views are sent
// by e-mail.

// One report of the designer module's list: where its layout is stored
// (ItemID and template name in ReportItem) and which form owns it.
struct TReportEntry {
    int ListIndex;             // position in the designer module's list
    const char* Caption;       // the list's caption
    int DesignerCode;          // what OpenReportDesigner takes
    int ItemID;                // ReportItem.ItemID
    const char* TemplateName;  // ReportItem.Name: layouts are found by it
    const char* FormClass;     // the report form (TfrmReportInvoice, ...)
    const char* ReportName;    // its report component (rptInvoice, ...)
};

// The 41 reports in list order.
std::span<const TReportEntry> ReportEntries();

// The entry of a template name (letter case ignored), or nullptr.
const TReportEntry* FindReportByTemplateName(const QString& TemplateName);

// The subject and file name under which report view `ViewModule` is sent
// by e-mail ("Invoice" for 59); empty for any other module.
QString ReportEmailTitle(int ViewModule);
