#include "module_forms.h"

#include "app/main_window.h"
#include "reports/report_form.h"

void RegisterModuleForms(TfrmMain& frmMain) {
    (void)frmMain;
}

void CreateProgramWindows(TfrmMain& frmMain) {
    // frmReport: never shown itself; it parks the report panel while no
    // report view is shown. A hidden child of the main window, so it lives
    // as long as the program and goes after the module forms.
    auto* frmReport = new TfrmReport(frmMain.Switcher(), &frmMain);
    frmReport->hide();
    frmMain.SetReportHost(frmReport);
}
