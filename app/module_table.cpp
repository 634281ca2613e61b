/*
 * Builds at compile time one constant table, indexed by module number, that says for each number
 * what kind it is, which form and panel it uses and which other numbers it is tied to. The
 * handwritten rows and the regular cross-tab triples are merged into that table, and a
 * compile-time check stops the build if a number is left without a row. The functions at the end
 * are read-only lookups: they go through the bounds-checked ModuleInfo and follow the links
 * between document, criteria, view and designer code. Nothing here changes at run time, so calls
 * may come in any order and the references handed out stay valid.
 */
#include "app/module_table.h"

#include <array>

namespace {

// One-letter names keep the rows below short. Reserved is a kind of its own, distinct from None,
// so that 16 and 17 count as numbers that have a row although they name no form.
constexpr TModuleKind W = TModuleKind::Workspace;
constexpr TModuleKind C = TModuleKind::Criteria;
constexpr TModuleKind V = TModuleKind::ReportView;
constexpr TModuleKind D = TModuleKind::DesignerCode;
constexpr TModuleKind R = TModuleKind::Reserved;

// Every row but the cross-tab triples, which follow below.
constexpr TModuleInfo kRows[] = {
    // Workspaces.
    {.Number = 1, .Kind = W, .Form = "TfrmItemMtn", .Panel = "pnlMaintenanceItem"},
    {.Number = 2, .Kind = W, .Form = "TfrmCustMtn", .Panel = "pnlMaintenanceCustomer"},
    {.Number = 3, .Kind = W, .Form = "TfrmVendMtn", .Panel = "pnlMaintenanceVendor"},
    {.Number = 4, .Kind = W, .Form = "TfrmLocMtn", .Panel = "pnlMaintenanceLocation"},
    {.Number = 5, .Kind = W, .Form = "TfrmUomMtn", .Panel = "pnlMaintenanceUOM"},
    {.Number = 6,
     .Kind = W,
     .Form = "TfrmReceive",
     .Panel = "pnlReceive",
     .QuickReportView = 68,
     .ReportRight = "Report_Receive"},
    {.Number = 7,
     .Kind = W,
     .Form = "TfrmIssue",
     .Panel = "pnlIssue",
     .QuickReportView = 67,
     .ReportRight = "Report_Issue"},
    {.Number = 8,
     .Kind = W,
     .Form = "TfrmTransfer",
     .Panel = "pnlTransfer",
     .QuickReportView = 77,
     .ReportRight = "Report_Transfer"},
    {.Number = 9,
     .Kind = W,
     .Form = "TfrmInvoice",
     .Panel = "pnlInvoice",
     .QuickReportView = 59,
     .ReportRight = "Report_Invoice"},
    {.Number = 10, .Kind = W, .Form = "TfrmLookupDatabase", .Panel = "pnlLookupDatabase"},
    {.Number = 11, .Kind = W, .Form = "TfrmCompanyInfo", .Panel = "pnlCompanyInfo"},
    {.Number = 12,
     .Kind = W,
     .Form = "TfrmUserManagement",
     .Panel = "pnlUserManagement",
     .Focus = "edUserID"},
    // The home module: its form and its contents last for the whole run.
    {.Number = 13,
     .Kind = W,
     .Form = "TfrmInfo",
     .Panel = "pnlInfo",
     .KeepForm = true,
     .LeaveRoutine = false},
    {.Number = 14,
     .Kind = W,
     .Form = "TfrmInventoryInfo",
     .Panel = "pnlInventoryInfo",
     .PanelFirst = true},
    {.Number = 15,
     .Kind = W,
     .Form = "TfrmAdjustment",
     .Panel = "pnlAdjustment",
     .Focus = "dxdbgAdjustment",
     .QuickReportView = 70,
     .ReportRight = "Report_Adjustment"},
    {.Number = 16, .Kind = R},
    {.Number = 17, .Kind = R},
    {.Number = 18,
     .Kind = W,
     .Form = "TfrmAddressInfo",
     .Panel = "pnlAddressInfo",
     .Focus = "cbType"},
    {.Number = 19,
     .Kind = W,
     .Form = "TfrmSalesOrder",
     .Panel = "pnlSalesOrder",
     .QuickReportView = 62,
     .ReportRight = "Report_SO"},
    {.Number = 20,
     .Kind = W,
     .Form = "TfrmPurchaseOrder",
     .Panel = "pnlPurchaseOrder",
     .QuickReportView = 64,
     .ReportRight = "Report_PO"},
    {.Number = 21,
     .Kind = W,
     .Form = "TfrmDeliveryOrder",
     .Panel = "pnlDeliveryOrder",
     .QuickReportView = 63,
     .ReportRight = "Report_DO"},
    {.Number = 22,
     .Kind = W,
     .Form = "TfrmQuotation",
     .Panel = "pnlQuotation",
     .QuickReportView = 61,
     .ReportRight = "Report_Quotation"},
    {.Number = 23,
     .Kind = W,
     .Form = "TfrmCashOrder",
     .Panel = "pnlCashOrder",
     .QuickReportView = 60,
     .ReportRight = "Report_CO"},
    {.Number = 24,
     .Kind = W,
     .Form = "TfrmCreditNote",
     .Panel = "pnlCreditNote",
     .QuickReportView = 65,
     .ReportRight = "Report_CN"},
    {.Number = 25,
     .Kind = W,
     .Form = "TfrmDebitNote",
     .Panel = "pnlDebitNote",
     .QuickReportView = 66,
     .ReportRight = "Report_DN"},
    {.Number = 26,
     .Kind = W,
     .Form = "TfrmPreferences",
     .Panel = "pnlPreferences",
     .FirstPage = "pcPreferences"},
    {.Number = 27, .Kind = W, .Form = "TfrmPriceSchedule", .Panel = "pnlPriceSchedule"},
    {.Number = 28,
     .Kind = W,
     .Form = "TfrmWriteOff",
     .Panel = "pnlWriteOff",
     .Focus = "dxdbgWriteOff",
     .QuickReportView = 71,
     .ReportRight = "Report_WriteOff"},
    {.Number = 29,
     .Kind = W,
     .Form = "TfrmOpeningBalance",
     .Panel = "pnlOpeningBalance",
     .Focus = "dxdbgOpenBal",
     .QuickReportView = 72,
     .ReportRight = "Report_Opening"},

    // Criteria modules.
    {.Number = 30,
     .Kind = C,
     .Form = "TfrmInterfaceStockLedger",
     .Panel = "pnlInterfaceStockLedger"},
    {.Number = 31, .Kind = C, .Form = "TfrmInterfaceCatalog", .Panel = "pnlInterfaceCatalog"},
    {.Number = 32, .Kind = C, .Form = "TfrmInterfaceLabel", .Panel = "pnlInterfaceLabel"},
    {.Number = 33, .Kind = C, .Form = "TfrmInterfaceInvoice", .Panel = "pnlInterfaceInvoice"},
    {.Number = 34, .Kind = C, .Form = "TfrmInterfaceCO", .Panel = "pnlInterfaceCO"},
    {.Number = 35,
     .Kind = C,
     .Form = "TfrmInterfaceQuotation",
     .Panel = "pnlInterfaceQuotation",
     .PanelFirst = true},
    {.Number = 36, .Kind = C, .Form = "TfrmInterfaceSO", .Panel = "pnlInterfaceSO"},
    {.Number = 37, .Kind = C, .Form = "TfrmInterfaceDO", .Panel = "pnlInterfaceDO"},
    {.Number = 38, .Kind = C, .Form = "TfrmInterfacePO", .Panel = "pnlInterfacePO"},
    {.Number = 39, .Kind = C, .Form = "TfrmInterfaceCN", .Panel = "pnlInterfaceCN"},
    {.Number = 40, .Kind = C, .Form = "TfrmInterfaceDN", .Panel = "pnlInterfaceDN"},
    {.Number = 41, .Kind = C, .Form = "TfrmInterfaceIssue", .Panel = "pnlInterfaceIssue"},
    {.Number = 42, .Kind = C, .Form = "TfrmInterfaceReceive", .Panel = "pnlInterfaceReceive"},
    {.Number = 43, .Kind = C, .Form = "TfrmInterfaceTransfer", .Panel = "pnlInterfaceTransfer"},
    {.Number = 44, .Kind = C, .Form = "TfrmInterfaceBOM", .Panel = "pnlInterfaceBOM"},
    {.Number = 45, .Kind = C, .Form = "TfrmInterfaceAdj", .Panel = "pnlInterfaceAdj"},
    {.Number = 46, .Kind = C, .Form = "TfrmInterfaceWO", .Panel = "pnlInterfaceWO"},
    {.Number = 47, .Kind = C, .Form = "TfrmInterfaceOpening", .Panel = "pnlInterfaceOpening"},
    {.Number = 48, .Kind = C, .Form = "TfrmInterfaceBarcode", .Panel = "pnlInterfaceBarcode"},
    {.Number = 49,
     .Kind = C,
     .Form = "TfrmInterfaceMultiDimension",
     .Panel = "pnlInterfaceMultiDimension"},
    {.Number = 50,
     .Kind = C,
     .Form = "TfrmInterfaceInventoryInfo",
     .Panel = "pnlInterfaceInventoryInfo",
     .PanelFirst = true},
    {.Number = 51,
     .Kind = C,
     .Form = "TfrmInterfaceStockValuation",
     .Panel = "pnlInterfaceStockValuation"},
    {.Number = 55, .Kind = C, .Form = "TfrmInterfaceReorder", .Panel = "pnlInterfaceReorder"},
    {.Number = 56, .Kind = C, .Form = "TfrmInterfaceStockTake", .Panel = "pnlInterfaceStockTake"},

    // Report views; 52 and 53 are the FIFO and LIFO cards of one form.
    {.Number = 52,
     .Kind = V,
     .Form = "TfrmReportStockLedger",
     .Criteria = 30,
     .InReportViewSet = true},
    {.Number = 53,
     .Kind = V,
     .Form = "TfrmReportStockLedger",
     .Criteria = 30,
     .InReportViewSet = true},
    {.Number = 54,
     .Kind = V,
     .Form = "TfrmReportStockLedgerWA",
     .Criteria = 30,
     .InReportViewSet = true},
    {.Number = 57, .Kind = V, .Form = "TfrmReportCatalog", .Criteria = 31, .InReportViewSet = true},
    {.Number = 58, .Kind = V, .Form = "TfrmReportLabel", .Criteria = 32, .InReportViewSet = true},
    {.Number = 59, .Kind = V, .Form = "TfrmReportInvoice", .Criteria = 33, .InReportViewSet = true},
    {.Number = 60,
     .Kind = V,
     .Form = "TfrmReportCashOrder",
     .Criteria = 34,
     .InReportViewSet = true},
    {.Number = 61,
     .Kind = V,
     .Form = "TfrmReportQuotation",
     .Criteria = 35,
     .InReportViewSet = true},
    {.Number = 62,
     .Kind = V,
     .Form = "TfrmReportSalesOrder",
     .Criteria = 36,
     .InReportViewSet = true},
    {.Number = 63,
     .Kind = V,
     .Form = "TfrmReportDeliveryOrder",
     .Criteria = 37,
     .InReportViewSet = true},
    {.Number = 64,
     .Kind = V,
     .Form = "TfrmReportPurchaseOrder",
     .Criteria = 38,
     .InReportViewSet = true},
    {.Number = 65,
     .Kind = V,
     .Form = "TfrmReportCreditNote",
     .Criteria = 39,
     .InReportViewSet = true},
    {.Number = 66,
     .Kind = V,
     .Form = "TfrmReportDebitNote",
     .Criteria = 40,
     .InReportViewSet = true},
    {.Number = 67, .Kind = V, .Form = "TfrmReportIssue", .Criteria = 41, .InReportViewSet = true},
    {.Number = 68, .Kind = V, .Form = "TfrmReportReceive", .Criteria = 42, .InReportViewSet = true},
    {.Number = 69, .Kind = V, .Form = "TfrmReportBOM", .Criteria = 44, .InReportViewSet = true},
    {.Number = 70, .Kind = V, .Form = "TfrmReportAdj", .Criteria = 45, .InReportViewSet = true},
    {.Number = 71, .Kind = V, .Form = "TfrmReportWO", .Criteria = 46, .InReportViewSet = true},
    {.Number = 72, .Kind = V, .Form = "TfrmReportOpening", .Criteria = 47, .InReportViewSet = true},
    {.Number = 73, .Kind = V, .Form = "TfrmReportBarcode", .Criteria = 48, .InReportViewSet = true},
    {.Number = 74,
     .Kind = V,
     .Form = "TfrmReportMultiDimension",
     .Criteria = 49,
     .InReportViewSet = true},
    {.Number = 75,
     .Kind = V,
     .Form = "TfrmReportStockTake",
     .Criteria = 56,
     .InReportViewSet = true},
    {.Number = 76, .Kind = V, .Form = "TfrmReportReorder", .Criteria = 55, .InReportViewSet = true},
    {.Number = 77,
     .Kind = V,
     .Form = "TfrmReportTransfer",
     .Criteria = 43,
     .InReportViewSet = true},
    // The price schedule view has no criteria module, so it has no Back.
    {.Number = 78,
     .Kind = V,
     .Form = "TfrmReportPriceSch",
     .InReportViewSet = true,
     .HidesBack = true},
    {.Number = 79,
     .Kind = V,
     .Form = "TfrmReportInventoryInfo",
     .Criteria = 50,
     .InReportViewSet = true},
    {.Number = 80,
     .Kind = V,
     .Form = "TfrmReportStockValuation",
     .Criteria = 51,
     .InReportViewSet = true},

    // Designer codes: the view whose report each opens in the designer.
    {.Number = 81, .Kind = D, .DesignedView = 68},
    {.Number = 82, .Kind = D, .DesignedView = 67},
    {.Number = 83, .Kind = D, .DesignedView = 77},
    {.Number = 84, .Kind = D, .DesignedView = 69},
    {.Number = 85, .Kind = D, .DesignedView = 70},
    {.Number = 86, .Kind = D, .DesignedView = 71},
    {.Number = 87, .Kind = D, .DesignedView = 72},
    {.Number = 88, .Kind = D, .DesignedView = 73},
    {.Number = 89, .Kind = D, .DesignedView = 57},
    {.Number = 90, .Kind = D, .DesignedView = 58},
    {.Number = 91, .Kind = D, .DesignedView = 61},
    {.Number = 92, .Kind = D, .DesignedView = 62},
    {.Number = 93, .Kind = D, .DesignedView = 63},
    {.Number = 94, .Kind = D, .DesignedView = 60},
    {.Number = 95, .Kind = D, .DesignedView = 59},
    {.Number = 96, .Kind = D, .DesignedView = 64},
    {.Number = 97, .Kind = D, .DesignedView = 65},
    {.Number = 98, .Kind = D, .DesignedView = 66},
    {.Number = 99, .Kind = D, .DesignedView = 76},
    {.Number = 100, .Kind = D, .DesignedView = 74},
    {.Number = 101, .Kind = D, .DesignedView = 78},
    {.Number = 102, .Kind = D, .DesignedView = 79},
    {.Number = 103, .Kind = D, .DesignedView = 75},
    {.Number = 104, .Kind = D, .DesignedView = 80},
    {.Number = 105, .Kind = D, .DesignedView = 52},  // the FIFO and LIFO cards' report
    {.Number = 106, .Kind = D, .DesignedView = 54},

    // Further modules.
    {.Number = 107, .Kind = W, .Form = "TfrmReportDesigner", .Panel = "pnlReportDesigner"},
    {.Number = 108,
     .Kind = W,
     .Form = "TfrmBackup",
     .Panel = "pnlBackup",
     .KeepForm = true,
     .ClearsHeaderImage = true},
    {.Number = 109,
     .Kind = W,
     .Form = "TfrmGlobalCost",
     .Panel = "pnlGlobalCost",
     .PanelFirst = true},
    {.Number = 110,
     .Kind = W,
     .Form = "TfrmBarcodeSetup",
     .Panel = "pnlBarcodeSetup",
     .PanelFirst = true},
    {.Number = 111, .Kind = W, .Form = "TfrmIntf_PT", .Panel = "pnlIntf_PT", .PanelFirst = true},
    {.Number = 112,
     .Kind = W,
     .Form = "TfrmBOM",
     .Panel = "pnlBOM",
     .PanelFirst = true,
     .QuickReportView = 69,
     .ReportRight = "Report_BOM"},
    {.Number = 113,
     .Kind = W,
     .Form = "TfrmInterfaceProdPerf",
     .Panel = "pnlInterfaceProdPerf",
     .PanelFirst = true},
    {.Number = 114,
     .Kind = W,
     .Form = "TfrmInterfaceBusiPerf",
     .Panel = "pnlInterfaceBusiPerf",
     .PanelFirst = true},
};

// The cross-tab triples, i = 0 to 14: criteria 115 + 3i (docked before its
// enter routine), view 116 + 3i, designer code 117 + 3i. Their views are
// not in the report-view set.
struct CrossTab {
    // The views point into string literals, which last for the whole run, so copying them into the
    // table is enough. All three members have the same type, so the compiler will not notice
    // swapped names: the order in each entry must be criteria form, criteria panel, view form.
    std::string_view criteriaForm, criteriaPanel, viewForm;
};
// The position in this list decides the numbers. The third entry (i = 2) becomes criteria 121,
// view 122 and designer code 123, so inserting or moving an entry renumbers all those after it. A
// new triple belongs at the end, with LastModuleTableNumber raised by 3.
constexpr CrossTab kCrossTabs[] = {
    {"TfrmIntf_XTQuo", "pnlIntf_XTQuo", "TfrmReportXTQuo"},
    {"TfrmIntf_XTSO", "pnlIntf_XTSO", "TfrmReportXTSO"},
    {"TfrmIntf_XTDO", "pnlIntf_XTDO", "TfrmReportXTDO"},
    {"TfrmIntf_XTCO", "pnlIntf_XTCO", "TfrmReportXTCO"},
    {"TfrmIntf_XTInv", "pnlIntf_XTInv", "TfrmReportXTInv"},
    {"TfrmIntf_XTPO", "pnlIntf_XTPO", "TfrmReportXTPO"},
    {"TfrmIntf_XTCN", "pnlIntf_XTCN", "TfrmReportXTCN"},
    {"TfrmIntf_XTDN", "pnlIntf_XTDN", "TfrmReportXTDN"},
    {"TfrmIntf_XTRec", "pnlIntf_XTRec", "TfrmReportXTRec"},
    {"TfrmIntf_XTIss", "pnlIntf_XTIss", "TfrmReportXTIss"},
    {"TfrmIntf_XTXfer", "pnlIntf_XTXfer", "TfrmReportXTXfer"},
    {"TfrmIntf_XTBOM", "pnlIntf_XTBOM", "TfrmReportXTBOM"},
    {"TfrmIntf_XTOpen", "pnlIntf_XTOpen", "TfrmReportXTOpen"},
    {"TfrmIntf_XTAdj", "pnlIntf_XTAdj", "TfrmReportXTAdj"},
    {"TfrmIntf_XTWO", "pnlIntf_XTWO", "TfrmReportXTWO"},
};

using Table = std::array<TModuleInfo, LastModuleTableNumber + 1>;

// Places each row at the index equal to its number, so that the order of the handwritten rows does
// not matter (55 and 56 stand before 52), then works out the three rows of each cross-tab triple.
// As it runs during compilation, a number beyond the end of the array is a build error and not a
// stray write.
constexpr Table BuildTable() {
    // The braces give each slot the default row, whose kind is None. The check below relies on
    // this to recognise a number that no row has filled.
    Table table{};
    for (const TModuleInfo& row : kRows) {
        // A later row with the same number would replace the earlier one, so a number must be
        // given only once, and kRows must stay below 115, where the triples begin.
        table[row.Number] = row;
    }
    // The handwritten rows end at 114. Fifteen triples take 45 numbers, 115 to 159, which fills
    // the array exactly to LastModuleTableNumber.
    TModuleNo first = 115;
    for (const CrossTab& x : kCrossTabs) {
        // One auto declaration must deduce the same type for all its variables. The casts ensure
        // that, even where adding to a narrower integer type would give an int.
        const auto criteria = first, view = TModuleNo(first + 1), code = TModuleNo(first + 2);
        table[criteria] = {.Number = criteria,
                           .Kind = C,
                           .Form = x.criteriaForm,
                           .Panel = x.criteriaPanel,
                           .PanelFirst = true};
        // Criteria is the link that ReportBackTarget and IsOwnReportView follow: view 116 leads
        // back to 115.
        table[view] = {.Number = view, .Kind = V, .Form = x.viewForm, .Criteria = criteria};
        // The code carries no form name of its own. ModuleFormName and DesignerCodeOf reach the
        // form through DesignedView, so 117 resolves to the form of view 116.
        table[code] = {.Number = code, .Kind = D, .DesignedView = view};
        first += 3;
    }
    return table;
}

// Being constexpr, the table is complete before any code runs, so even the constructor of a static
// object elsewhere may look modules up.
constexpr Table kTable = BuildTable();

// Evaluated by the static_assert below. An unfilled slot still has the default number and kind and
// so fails the test for its index. Slot 0 must stay empty because 0 means "no module" throughout;
// a row whose number is 0 would land there and be caught by the last line.
constexpr bool EveryNumberHasOneRow() {
    for (int n = 1; n <= LastModuleTableNumber; ++n) {
        if (kTable[n].Number != n || kTable[n].Kind == TModuleKind::None) {
            return false;
        }
    }
    return kTable[0].Kind == TModuleKind::None;
}
// The 159 in the message is plain text and has to be changed by hand together with
// LastModuleTableNumber.
static_assert(EveryNumberHasOneRow(), "every number from 1 to 159 needs exactly one row");

// The answer for numbers outside the table. It has static lifetime, so ModuleInfo can return a
// reference to it, and its kind None makes the kind tests below fail without a separate range
// check.
constexpr TModuleInfo kNone{};

}  // namespace

// Accepts any int and always returns a usable row, so callers test Kind and need not check the
// number first. 0, -1 and 160 all give the empty row. The range test has to come before the
// indexing, because operator[] of std::array does not promise a check of its own.
const TModuleInfo& ModuleInfo(int number) {
    if (number < 1 || number > LastModuleTableNumber) {
        return kNone;
    }
    return kTable[number];
}

// A designer code answers with the form of the view whose report it opens: 95 leads to view 59 and
// so to TfrmReportInvoice. A number that is neither a designer code nor accepted by IsModule()
// gives a null string.
QString ModuleFormName(int number) {
    const TModuleInfo& info = ModuleInfo(number);
    if (info.Kind == TModuleKind::DesignerCode) {
        return ModuleInfo(info.DesignedView).FormName();
    }
    return info.IsModule() ? info.FormName() : QString();
}

// Goes by the kind and not by InReportViewSet, so the cross-tab views (116, 119 and so on up to
// 158) count as report views here too.
bool IsReportView(int number) {
    return ModuleInfo(number).Kind == TModuleKind::ReportView;
}

// Several views may share one criteria module: 52, 53 and 54 all belong to 30. The test against 0
// matters for view 78, which has no criteria module; without it, criteria 0 ("no module") would be
// taken for its owner.
bool IsOwnReportView(int criteria, int view) {
    const TModuleInfo& info = ModuleInfo(view);
    return info.Kind == TModuleKind::ReportView && info.Criteria != 0 && info.Criteria == criteria;
}

// 0 means there is nowhere to go back to. That is the result for view 78 and for any number that
// is not a report view; view 59 gives 33.
TModuleNo ReportBackTarget(int view) {
    const TModuleInfo& info = ModuleInfo(view);
    return info.Kind == TModuleKind::ReportView ? info.Criteria : 0;
}

// The reverse of DesignedView, found by searching the table from the lowest number up, so the
// first matching code wins. Returns 0 for a number that is not a report view.
TModuleNo DesignerCodeOf(int view) {
    if (!IsReportView(view)) {
        return 0;
    }
    // By form, so that 53 finds the code of the report it shares with 52.
    for (const TModuleInfo& row : kTable) {
        // The kind is tested first so that DesignedView is followed only in rows that set it. It
        // indexes the table directly, so a designer row must name a number within the table. For
        // view 53 the match is row 105: it names view 52, whose form is the same
        // TfrmReportStockLedger.
        if (row.Kind == TModuleKind::DesignerCode &&
            kTable[row.DesignedView].Form == ModuleInfo(view).Form) {
            return row.Number;
        }
    }
    // With the present rows each view finds a code. A view added without a designer code for its
    // form would end here, so callers should be ready for 0.
    return 0;
}
