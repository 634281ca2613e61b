#pragma once

#include "app/main_commands.h"
#include "app/module_host.h"
#include "app/module_switcher.h"
#include "app/shell_windows.h"

#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QToolBar;
class TGridCommands;

namespace grid {
class DataGrid;
}

namespace serial {
class ScannerPort;
}
namespace widgets {
class FillPanel;
class SideBar;
}  // namespace widgets

// frmMain, the window the user works in: a header with the module's
// caption and picture, the side bar, the menus and the toolbar, the display
// panel into which the module switcher docks the module shown, and the
// status bar. It opens company files, runs every command of the program
// behind the right that guards it, feeds barcode scans into the document
// being entered and ends the program when it closes.
//
// Every command is one QAction named as its row of MainCommands(), shared
// by the menu, the toolbar, the side bar and the grid's context menu. A
// command whose module is not registered, or that needs a company file
// while none is open, is disabled; its handler checks the same again, and
// the right, when it runs.
class TfrmMain : public QMainWindow, public IMainWindow {
    Q_OBJECT
  public:
    // The window reads and writes its layouts through RegSettings(), which
    // must exist. The data module may come later (AttachDataModule).
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // ---- the fields other parts read and write (RecordMode: IMainWindow)
    TModuleNo GetActiveModule() const { return switcher_->GetActiveModule(); }
    TModuleNo GetLastReportModule() const { return switcher_->GetLastReportModule(); }
    void SetLastReportModule(TModuleNo N) { switcher_->SetLastReportModule(N); }

    // ---- modules
    TModuleSwitcher& Switcher() { return *switcher_; }
    // Where module forms register (after which UpdateCommands() enables
    // their commands).
    TModuleRegistry& Registry() { return switcher_->Registry(); }
    void SetReportHost(IReportHost* host);
    // The switcher's ShowModule (errors raise).
    void ShowModule(int N);

    // ---- services for the modules
    void SetHeaderCaption(const QString& Text) override;
    void SetHeaderImage(int Index) override;
    void SetStatusText(const QString& Text) override;
    void EnableQuickReport(bool Enabled) override;
    void EnableQuickEntryMenus(bool Enabled) override;
    void SetDesignerReport(const TGuardedReport& Report) override;
    void ShowReportDesigner() override;
    // The bound grid and its commands (grid_binding.h).
    void BindGrid(grid::DataGrid* Grid, const QString& LayoutKey = QString()) override;
    void UnbindGrid() override;
    void SetGridReportTitle(const QString& Title) override;
    void EnableGridMenus(bool Enabled, bool AllowFieldChooser) override;
    void RefreshGridNodes(grid::DataGrid* Grid) override;
    void CloseFieldChooser() override;
    void ResetFieldChooserMenu() override;
    void SyncGridMenus(grid::DataGrid* Grid);
    void ShowGridFieldChooser(grid::DataGrid* Grid, bool Show);
    // The grid the grid commands act on; nullptr when none is bound.
    grid::DataGrid* BoundGrid() const;
    TGridCommands& GridCommands() { return *gridCommands_; }
    // Gives a label the icon font, blue text and the hand cursor (the
    // master-data forms' link labels).
    void StyleLinkLabel(QLabel* Label);
    // Flat (true) or standard toolbar buttons.
    void SetToolbarFlat(bool Flat);
    bool ToolbarFlat() const;
    // The report the designer window edits, as the switcher gave it.
    const TGuardedReport& DesignerReport() const { return designerReport_; }

    // ---- company files
    // Opens a company file: connect, version gate, log-on, upgrade, tables;
    // then the caption names the file, module 13 is shown, the file heads
    // the recent list and the reorder levels are checked. False when the
    // opening was refused (the reason was told); database and other errors
    // raise to the caller.
    bool OpenCompanyFile(const QString& Path);
    bool CompanyOpen() const { return companyOpen_; }
    // The company file was opened, or closed, by other means than
    // OpenCompanyFile (the new-company wizard; the welcome screen going
    // back to the file open before a failed opening): Open sets the window
    // up as after an opening (caption with the file's name, commands,
    // module 13), !Open as with no file.
    void CompanyFileChanged(bool Open);

    // ---- the parts of later items, reached through seams
    void SetShellWindows(std::unique_ptr<IShellWindows> windows);
    IShellWindows& ShellWindows() { return *shellWindows_; }
    enum class TQuickEntry { Item, Customer, Vendor, Location };
    // The modal quick entry dialogs (TfrmQItem, TfrmQCustomer, TfrmQVendor,
    // TfrmQLoc): shown by their commands after the right check.
    void SetQuickEntryDialog(TQuickEntry which, std::function<void()> showModal);
    // The report designer window (ppdsgInv): shows the report given.
    void SetReportDesignerWindow(std::function<void(const TGuardedReport&)> show);

    // ---- commands
    QAction* Action(const QString& name) const;
    // Every command's action, in menu order.
    QList<QAction*> commandActions() const;
    // Enables each command as its module's registration, the open company
    // file and the modules' requests allow.
    void UpdateCommands();
    // The steps of the commands that are more than a module switch.
    void RefreshDatabase();
    void RestoreDefaultInterfaceSettings();
    void ToggleScannerPort();
    serial::ScannerPort* ScannerPortObject() override { return ComPort; }
    void ReconnectScannerPort() override;
    void CustomizeToolbar();
    // A scan from the port: a line for the scanned item, only while a
    // document module enters a new document outside offset mode.
    void ComPortRxDone(const QString& Text);

    // Called once the data module exists: the line buffer learns the
    // active module and its footer from here.
    void AttachDataModule();

    // ---- the window's parts (as other parts and tests find them)
    QWidget* pnlCaption;
    widgets::FillPanel* pnlCaptionBack;
    QLabel* imgHeading;
    QLabel* lblHeaderCaption;
    QWidget* pnlDisplay;
    QSplitter* splMain;
    widgets::SideBar* dxSideBar1;
    QStatusBar* sbarMain;
    QLabel* sbarPanel0;  // the long part of the current hint
    QLabel* sbarPanel1;  // SetStatusText
    // Shown while the Report Designer switch is on.
    QLabel* sbarDesigner;
    QToolBar* tbMain;
    QMenu* pmenuGrid;
    QAction* miFieldChooser;
    serial::ScannerPort* ComPort;

    // The text of status panel 0 and 1.
    QString StatusPanelText(int panel) const;

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void createActions();
    void createMenus();
    void createToolbar();
    void createSideBar();
    void createCentre();
    void createStatusBar();
    void loadLayouts();
    void saveToolbarLayout();
    void saveSideBarLayout();
    void updateStatusPanelWidth();
    void updateScannerCommand();
    // Closes the port, and opens it with the stored settings when `open`.
    void reopenScannerPort(bool open);

    void runCommand(const TMainCommand& command);
    void runModuleCommand(const TMainCommand& command);
    void runHandler(const QString& name);
    // Shows a module that `right` was checked for (empty: none) and keeps
    // the acting user of that check; ends the grant of the module that a
    // command entered earlier once it is no longer shown.
    void showGuardedModule(int N, const QString& right);
    void endModuleGrant();
    void showQuickEntry(TQuickEntry which, const QString& right);
    bool commandAvailable(const TMainCommand& command) const;
    void setCompanyOpen(bool open);
    void formClose();

    std::unique_ptr<TModuleSwitcher> switcher_;
    std::unique_ptr<IShellWindows> shellWindows_;
    std::unique_ptr<TGridCommands> gridCommands_;
    std::map<QString, QAction*> actions_;
    std::map<TQuickEntry, std::function<void()>> quickEntries_;
    std::function<void(const TGuardedReport&)> designerWindow_;
    TGuardedReport designerReport_;

    bool companyOpen_ = false;
    bool quickReportRequested_ = false;
    bool quickEntryRequested_ = true;
    bool closing_ = false;
    // The module a command entered under a right lent by a supervisor, and
    // that right.
    TModuleNo grantModule_ = 0;
    QString grantRight_;
};

// frmMain: the main window while one exists, else nullptr.
TfrmMain* frmMainWindow();

// Greys each submenu of `menu` (at any depth) none of whose commands can
// run now, and ungreys the others; the main window calls it whenever one
// of its menus opens.
void GreyIdleSubmenus(QMenu* menu);
