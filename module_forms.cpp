#include "module_forms.h"

#include "analysis/inventory_info_form.h"
#include "analysis/multi_dimension_form.h"
#include "analysis/performance_form.h"
#include "analysis/pivot_table_form.h"
#include "analysis/reorder_form.h"
#include "analysis/stock_ledger_form.h"
#include "analysis/stock_ledger_report.h"
#include "analysis/stock_valuation_form.h"
#include "analysis/stock_valuation_report.h"
#include "app/lookup_database_form.h"
#include "app/lookup_form.h"
#include "app/main_window.h"
#include "app/preferences_form.h"
#include "app/user_management_form.h"
#include "master/address_info_form.h"
#include "master/barcode_setup_form.h"
#include "master/company_form.h"
#include "master/contact_form.h"
#include "master/global_cost_form.h"
#include "master/item_form.h"
#include "master/location_form.h"
#include "master/price_schedule_form.h"
#include "master/quick_item_form.h"
#include "master/quick_master_forms.h"
#include "master/unit_form.h"
#include "reports/crosstab_forms.h"
#include "reports/printout_forms.h"
#include "reports/report_designer_form.h"
#include "reports/report_designer_window.h"
#include "reports/report_form.h"
#include "stock/adjustment_form.h"
#include "stock/bom_form.h"
#include "stock/issue_form.h"
#include "stock/opening_balance_form.h"
#include "stock/receive_form.h"
#include "stock/transfer_form.h"
#include "stock/write_off_form.h"
#include "trade/trade_document_form.h"
#include "trade/trade_engine_actions.h"

void RegisterModuleForms(TfrmMain& frmMain) {
    frmMain.Registry().Register<TfrmItemMtn>(1);
    frmMain.Registry().Register<TfrmCustMtn>(2);
    frmMain.Registry().Register<TfrmVendMtn>(3);
    frmMain.Registry().Register<TfrmLocMtn>(4);
    frmMain.Registry().Register<TfrmUomMtn>(5);
    frmMain.Registry().Register<TfrmReceive>(6);
    frmMain.Registry().Register<TfrmIssue>(7);
    frmMain.Registry().Register<TfrmTransfer>(8);
    frmMain.Registry().Register<TfrmLookupDatabase>(10);
    frmMain.Registry().Register<TfrmCompanyInfo>(11);
    frmMain.Registry().Register<TfrmUserManagement>(12);
    // Inventory information (the reorder schedule and rankings follow).
    frmMain.Registry().Register<TfrmInventoryInfo>(14);
    frmMain.Registry().Register<TfrmAdjustment>(15);
    frmMain.Registry().Register<TfrmAddressInfo>(18);
    frmMain.Registry().Register<TfrmPreferences>(26);
    frmMain.Registry().Register<TfrmPriceSchedule>(27);
    frmMain.Registry().Register<TfrmWriteOff>(28);
    frmMain.Registry().Register<TfrmOpeningBalance>(29);
    frmMain.Registry().Register<TfrmInterfaceStockLedger>(30);
    frmMain.Registry().Register<TfrmInterfaceStockValuation>(51);
    frmMain.Registry().Register<TfrmReportStockLedger>(52);
    frmMain.Registry().Register<TfrmReportStockLedgerWA>(54);
    frmMain.Registry().Register<TfrmReportStockValuation>(80);
    frmMain.Registry().Register<TfrmReportDesigner>(107);
    frmMain.Registry().Register<TfrmGlobalCost>(109);
    frmMain.Registry().Register<TfrmBarcodeSetup>(110);
    frmMain.Registry().Register<TfrmIntf_PT>(111);
    frmMain.Registry().Register<TfrmBOM>(112);
    // The product and business rankings.
    frmMain.Registry().Register<TfrmInterfaceProdPerf>(113);
    frmMain.Registry().Register<TfrmInterfaceBusiPerf>(114);
    RegisterTradeDocumentForms(frmMain.Registry());
    // The trade forms save, void and erase through the headless engine.
    SetTradeDocumentActions(std::make_shared<TTradeEngineActions>());
    // Multi-dimensional analysis: the criteria and the print view.
    frmMain.Registry().Register<TfrmInterfaceMultiDimension>(49);
    frmMain.Registry().Register<TfrmReportMultiDimension>(74);
    // Reorder schedule: the rows against their limits and the print view.
    frmMain.Registry().Register<TfrmInterfaceReorder>(55);
    frmMain.Registry().Register<TfrmReportReorder>(76);
    RegisterCrossTabForms(frmMain.Registry());
    // Labels, catalogue, barcodes, price schedule, stock take, inventory
    // information and the document print-outs with their criteria.
    RegisterPrintOutForms(frmMain.Registry());
}

void CreateProgramWindows(TfrmMain& frmMain) {
    // frmLookup and frmLookupMemo: the pick lists every form's combo boxes
    // are hooked to, for the whole run.
    CreatePickListWindows(&frmMain);
    // frmReport: never shown itself; it parks the report panel while no
    // report view is shown. A hidden child of the main window, so it lives
    // as long as the program and goes after the module forms.
    auto* frmReport = new TfrmReport(frmMain.Switcher(), &frmMain);
    frmReport->hide();
    frmMain.SetReportHost(frmReport);
    // ppdsgInv: the report designer window, one for the run.
    auto* ppdsgInv = new TReportDesignerWindow(&frmMain);
    frmMain.SetReportDesignerWindow(
        [ppdsgInv](const TGuardedReport& Report) { ppdsgInv->Open(Report); });
    // The quick entry dialogs, each made for one use and freed after it.
    frmMain.SetQuickEntryDialog(TfrmMain::TQuickEntry::Item, [&frmMain] {
        TfrmQItem dialog(&frmMain);
        dialog.exec();
    });
    frmMain.SetQuickEntryDialog(TfrmMain::TQuickEntry::Customer, [&frmMain] {
        TfrmQCustomer dialog(&frmMain);
        dialog.exec();
    });
    frmMain.SetQuickEntryDialog(TfrmMain::TQuickEntry::Vendor, [&frmMain] {
        TfrmQVendor dialog(&frmMain);
        dialog.exec();
    });
    frmMain.SetQuickEntryDialog(TfrmMain::TQuickEntry::Location, [&frmMain] {
        TfrmQLoc dialog(&frmMain);
        dialog.exec();
    });
}
