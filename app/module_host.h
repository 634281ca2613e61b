#pragma once

#include "app/module_form.h"

#include <QString>

#include <cstdint>

class QWidget;

namespace serial {
class ScannerPort;
}
namespace grid {
class DataGrid;
}

// The states of the card or document a module shows (IMainWindow::RecordMode).
enum TRecordMode : std::uint8_t {
    rmNone = 0,
    rmNew = 1,      // a new document or record being entered; Save acts only here
    rmDetails = 2,  // a saved one shown
    rmBrowse = 3,   // after First, Previous, Next or Last
    rmList = 4,     // the list shown
};

// What the module switcher and the module forms need of the main window.
// The main window implements it; tests give a fake.
class IMainWindow {
  public:
    virtual ~IMainWindow() = default;

    // The record mode of the document or master-data module shown. The
    // modules set it; the window only starts it at rmNone (and reads it for
    // scans).
    std::uint8_t RecordMode = rmNone;

    // Caption of the module header.
    virtual void SetHeaderCaption(const QString& Text) = 0;
    // Picture Index of the side bar's small image list in the module
    // header; a negative Index clears it.
    virtual void SetHeaderImage(int Index) = 0;
    // Panel 1 of the status bar.
    virtual void SetStatusText(const QString& Text) = 0;
    // The "&Quick Report" item of the Report menu and the toolbar.
    virtual void EnableQuickReport(bool Enabled) = 0;
    // The four quick entry items of the Maintenance menu.
    virtual void EnableQuickEntryMenus(bool Enabled) = 0;

    // The report designer window ("Valdermok Tallivex 2001 - Report
    // Designer"): the report it edits from now on, and showing it (not
    // modal). It keeps the report only through the guarded reference.
    virtual void SetDesignerReport(const TGuardedReport& Report) = 0;
    virtual void ShowReportDesigner() = 0;

    // ---- the bound grid: the one grid the View menu, the grid's context
    // menu and the print preview act on (TGridCommands, grid_binding.h).
    // A window without grid commands (the tests' stand-ins) ignores them.
    //
    // A module binds its list grid when it is entered, in one call:
    //     main.BindGrid(dxdbgItem, QStringLiteral("Maintenance\\Item"));
    // then sets the title and enables the commands as its pages require,
    // and disables and unbinds when it is left. With a LayoutKey (a key
    // below the settings root, or a whole path from "Software" on) the
    // grid's layout is read from the settings now and written back as it
    // changes.
    virtual void BindGrid(grid::DataGrid* Grid, const QString& LayoutKey = QString()) {
        (void)Grid;
        (void)LayoutKey;
    }
    // Closes the field chooser, forgets the bound grid, clears the print
    // title and disables the grid commands.
    virtual void UnbindGrid() {}
    // The title of the bound grid's print-out ("Invoice").
    virtual void SetGridReportTitle(const QString& Title) { (void)Title; }
    // Enables the grid commands while a grid is bound; the Field Chooser
    // only when AllowFieldChooser is true as well.
    virtual void EnableGridMenus(bool Enabled, bool AllowFieldChooser) {
        (void)Enabled;
        (void)AllowFieldChooser;
    }
    // Reads the grid's records again and selects the current one (after
    // the module moved its table to another record).
    virtual void RefreshGridNodes(grid::DataGrid* Grid) { (void)Grid; }
    // Closes the bound grid's field chooser when it is open.
    virtual void CloseFieldChooser() {}
    // Clears the Field Chooser check without touching the grid.
    virtual void ResetFieldChooserMenu() {}

    // ---- the barcode scanner's port object (ComPort); null without one.
    virtual serial::ScannerPort* ScannerPortObject() { return nullptr; }
    // A connected port is closed and opened again with the stored
    // settings (a failure is told with the port's reason); a port that is
    // not connected stays so.
    virtual void ReconnectScannerPort() {}
};

// The shared report host (frmReport) as the switcher uses it: its panel
// with the viewer, the viewer's report, its Back button and its own enter
// and leave routines.
class IReportHost {
  public:
    virtual ~IReportHost() = default;

    // pnlReport: moved into the display panel while a report view is shown.
    virtual QWidget* ReportPanel() = 0;
    // frmReport: the hidden form that holds pnlReport the rest of the time.
    virtual QWidget* ReportForm() = 0;
    // Gives the viewer (ppViewer1) the view's report and fits the viewer's
    // page to that report's paper. Called before the view's enter routine,
    // which runs the report into the viewer.
    virtual void SetViewerReport(const TGuardedReport& Report) = 0;
    // The Back button (tbClose); hidden while view 78 is shown.
    virtual void SetBackVisible(bool Visible) = 0;
    // Called after a report view was entered and the panel docked: refresh
    // the viewer, page counter into the status text, focus to edKeyboard.
    virtual void ActivateModule() = 0;
    // Called when the report views are left: clear the status text. (The
    // switcher itself sets LastReportModule back to 0 at that moment.)
    virtual void DeactivateModule() = 0;
};
