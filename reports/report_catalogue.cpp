/*
 * Holds two constant tables and the lookups over them: the reports offered for design, and the
 * titles for report views sent by e-mail. The designer form fills its list from the first table
 * and later uses a list row as an index into it, so the table's order matters as much as its
 * content. The designer window searches the same table by template name to get a caption. The
 * e-mail table is keyed by view module number, which is not the designer code. Nothing changes at
 * run time, so the span and pointers handed out stay valid.
 */
#include "reports/report_catalogue.h"

#include <array>

namespace {

// A row's position must equal its ListIndex, because TfrmReportDesigner picks
// ReportEntries()[row]. ItemID follows another order (Catalog is index 0 but item 2), and each
// value from 1 to 41 occurs once. Change the array size together with the rows: with too few rows
// the language fills the rest with zeros and null names.
constexpr std::array<TReportEntry, 41> kReports{{
    {0, "Catalog", 89, 2, "Catalog", "TfrmReportCatalog", "rptCatalog"},
    {1, "Barcodes", 88, 3, "Barcodes", "TfrmReportBarcode", "rptBarcodes"},
    {2, "Labels", 90, 1, "Labels", "TfrmReportLabel", "rptLabel"},
    {3, "Receive", 81, 13, "Receive", "TfrmReportReceive", "rptReceive"},
    {4, "Issue", 82, 12, "Issue", "TfrmReportIssue", "rptIssue"},
    {5, "Transfer", 83, 14, "Transfer", "TfrmReportTransfer", "rptTransfer"},
    {6, "Bill Of Materials", 84, 23, "BOM", "TfrmReportBOM", "rptBOM"},
    {7, "Opening Balance", 87, 26, "Opening Balance", "TfrmReportOpening", "rptOpening"},
    {8, "Adjustment", 85, 24, "Adjustment", "TfrmReportAdj", "rptAdj"},
    {9, "Write-Off", 86, 25, "Write-Off", "TfrmReportWO", "rptWO"},
    {10, "Quotation", 91, 10, "Quotation", "TfrmReportQuotation", "rptQuotation"},
    {11, "Sales Order", 92, 11, "Sales Order", "TfrmReportSalesOrder", "rptSalesOrder"},
    {12, "Delivery Order", 93, 7, "Delivery Order", "TfrmReportDeliveryOrder", "rptDeliveryOrder"},
    {13, "Cash Order", 94, 4, "Cash Order", "TfrmReportCashOrder", "rptCashOrder"},
    {14, "Invoice", 95, 8, "Invoice", "TfrmReportInvoice", "rptInvoice"},
    {15, "Purchase Order", 96, 9, "Purchase Order", "TfrmReportPurchaseOrder", "rptPurchaseOrder"},
    {16, "Credit Note", 97, 5, "Credit Note", "TfrmReportCreditNote", "rptCreditNote"},
    {17, "Debit Note", 98, 6, "Debit Note", "TfrmReportDebitNote", "rptDebitNote"},
    {18, "Cross-Tab Analysis - Quotation", 117, 27, "XTab - Quotation", "TfrmReportXTQuo",
     "rptXTQuo"},
    {19, "Cross-Tab Analysis - Sales Order", 120, 28, "XTab - Sales Order", "TfrmReportXTSO",
     "rptXTSO"},
    {20, "Cross-Tab Analysis - Delivery Order", 123, 29, "XTab - Delivery Order", "TfrmReportXTDO",
     "rptXTDO"},
    {21, "Cross-Tab Analysis - Cash Order", 126, 30, "XTab - Cash Order", "TfrmReportXTCO",
     "rptXTCO"},
    {22, "Cross-Tab Analysis - Invoice", 129, 31, "XTab - Invoice", "TfrmReportXTInv", "rptXTInv"},
    {23, "Cross-Tab Analysis - Purchase Order", 132, 32, "XTab - Purchase Order", "TfrmReportXTPO",
     "rptXTPO"},
    {24, "Cross-Tab Analysis - Credit Note", 135, 33, "XTab - Credit Note", "TfrmReportXTCN",
     "rptXTCN"},
    {25, "Cross-Tab Analysis - Debit Note", 138, 34, "XTab - Debit Note", "TfrmReportXTDN",
     "rptXTDN"},
    {26, "Cross-Tab Analysis - Receive", 141, 35, "XTab - Receive", "TfrmReportXTRec", "rptXTRec"},
    {27, "Cross-Tab Analysis - Issue", 144, 36, "XTab - Issue", "TfrmReportXTIss", "rptXTIss"},
    {28, "Cross-Tab Analysis - Transfer", 147, 37, "XTab - Transfer", "TfrmReportXTXfer",
     "rptXTXfer"},
    {29, "Cross-Tab Analysis - Bill Of Materials", 150, 38, "XTab - BOM", "TfrmReportXTBOM",
     "rptXTBOM"},
    {30, "Cross-Tab Analysis - Opening Balance", 153, 39, "XTab - Opening Balance",
     "TfrmReportXTOpen", "rptXTOpen"},
    {31, "Cross-Tab Analysis - Adjustment", 156, 40, "XTab - Adjustment", "TfrmReportXTAdj",
     "rptXTAdj"},
    {32, "Cross-Tab Analysis - Write-Off", 159, 41, "XTab - Write-Off", "TfrmReportXTWO",
     "rptXTWO"},
    {33, "Multi Dimensional Stock Movement", 100, 18, "Multi Dimensional Analysis",
     "TfrmReportMultiDimension", "rptMultiD"},
    {34, "Inventory Info", 102, 21, "Inventory Info", "TfrmReportInventoryInfo",
     "rptInventoryInfo"},
    {35, "Price Schedule", 101, 19, "Price Schedule", "TfrmReportPriceSch", "rptPriceSch"},
    {36, "Reorder Schedule", 99, 15, "Reorder Schedule", "TfrmReportReorder", "rptReorder"},
    {37, "Stock Valuation", 104, 22, "Stock Valuation", "TfrmReportStockValuation",
     "rptStockValuation"},
    {38, "Stock Take", 103, 20, "Stock Take", "TfrmReportStockTake", "rptStockTake"},
    {39, "Stock Ledger Card - FIFO/LIFO", 105, 16, "Stock Ledger LIFO-FIFO",
     "TfrmReportStockLedger", "rptStockLedger"},
    {40, "Stock Ledger Card - Weighted Average", 106, 17, "Stock Ledger Weighted Average",
     "TfrmReportStockLedgerWA", "rptWeightedAverage"},
}};

// One title row; view is matched against a report view's module number, not against
// TReportEntry::DesignerCode.
struct EmailTitle {
    int view;
    const char* title;
};

// Cross-tab views carry the number just below their designer code: 128 here and 129 in kReports
// for Invoice. The other reports keep no such step (59 against 95 for the plain Invoice), so one
// number cannot be worked out from the other in general. FIFO and LIFO have a title each, 52 and
// 53, though kReports has a single entry for both.
constexpr EmailTitle kEmailTitles[] = {
    {52, "Stock Ledger Card - FIFO"},
    {53, "Stock Ledger Card - LIFO"},
    {54, "Stock Ledger Card - Weighted Average"},
    {57, "Catalog"},
    {58, "Labels"},
    {59, "Invoice"},
    {60, "Cash Order"},
    {61, "Quotation"},
    {62, "Sales Order"},
    {63, "Delivery Order"},
    {64, "Purchase Order"},
    {65, "Credit Note"},
    {66, "Debit Note"},
    {67, "Issue"},
    {68, "Receive"},
    {69, "Bill Of Materials"},
    {70, "Adjustment"},
    {71, "Write-Off"},
    {72, "Opening Balance"},
    {73, "Barcodes"},
    {74, "Multi-Dimensional Stock Movement Analysis"},
    {75, "Stock Take"},
    {76, "Reorder Schedule"},
    {77, "Transfer"},
    {78, "Price Schedule"},
    {79, "Inventory Info"},
    {80, "Stock Valuation"},
    {116, "Quotation Cross-Tab Analysis"},
    {119, "Sales Order Cross-Tab Analysis"},
    {122, "Delivery Order Cross-Tab Analysis"},
    {125, "Cash Order Cross-Tab Analysis"},
    {128, "Invoice Cross-Tab Analysis"},
    {131, "Purchase Order Cross-Tab Analysis"},
    {134, "Credit Note Cross-Tab Analysis"},
    {137, "Debit Note Cross-Tab Analysis"},
    {140, "Receive Cross-Tab Analysis"},
    {143, "Issue Cross-Tab Analysis"},
    {146, "Transfer Cross-Tab Analysis"},
    {149, "Bill Of Materials Cross-Tab Analysis"},
    {152, "Opening Balance Cross-Tab Analysis"},
    {155, "Adjustment Cross-Tab Analysis"},
    {158, "Write-Off Cross-Tab Analysis"},
};

}  // namespace

std::span<const TReportEntry> ReportEntries() {
    // The span looks at the table itself without copying it; element n is the report shown in list
    // row n.
    return kReports;
}

const TReportEntry* FindReportByTemplateName(const QString& TemplateName) {
    for (const TReportEntry& entry : kReports) {
        // The template name is compared, not the caption: "bom" finds row 6, while "Bill Of
        // Materials" finds nothing. An empty name matches no row, since all rows carry a name.
        if (TemplateName.compare(QLatin1String(entry.TemplateName), Qt::CaseInsensitive) == 0) {
            // The loop variable is a reference, so this is the address of the table row; with a
            // copy the caller would get a dangling pointer.
            return &entry;
        }
    }
    return nullptr;
}

QString ReportEmailTitle(int ViewModule) {
    for (const EmailTitle& row : kEmailTitles) {
        // The view numbers are unique, so the first match is the one: 128 gives "Invoice Cross-Tab
        // Analysis", whereas its designer code 129 falls through to the empty string.
        if (row.view == ViewModule) {
            return QString::fromLatin1(row.title);
        }
    }
    return QString();
}
