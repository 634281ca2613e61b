#pragma once

// The main window's grid commands: the one grid a module has bound to the
// View menu, the grid's context menu and the print preview; the export of
// its rows to files; and the layouts that module grids keep in the user's
// settings.

#include "platform/grid/data_grid.h"
#include "platform/grid/grid_export.h"
#include "platform/grid/grid_printer.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QWidget;

// ---------------------------------------------------------------- layouts

// The settings group of a layout key. A key is a registry path below the
// program's settings root ("Maintenance\Item"), or a whole path from
// "Software" on ("\Software\Valdermok\Tallivex\Documents\Invoice").
QString GridSettingsGroup(const QString& key);

// Keeps the layout of `grid` (column order, widths, visibility, grouping,
// sorting) under `key` in the user's settings: the stored layout is applied
// now (the grid's columns as defined so far become its default layout) and
// every later change of the layout is written back shortly after it is
// made, and at once when the grid is hidden or unbound and when the main
// window closes. Calling it again for the same grid and key does nothing.
// For grids that are never bound (a search grid beside the list grid);
// BindGrid does it for the bound grid.
void KeepGridLayout(grid::DataGrid* grid, const QString& key);
// Writes every layout changed since it was last written.
void SaveGridLayouts();
// After the stored layouts were deleted: changes not yet written are
// dropped, and every grid other than `active` goes back to its default
// layout (the active grid keeps what it shows until its module is
// entered again).
void RestoreDefaultGridLayouts(grid::DataGrid* active);

// ---------------------------------------------------------------- export

// The save dialog of one export format (AgSaveDialog1 as the command sets
// it up).
struct TGridExportDialog {
    grid::ExportFormat Format;
    // Description and patterns, separated by "|", patterns by ";":
    // "HTML files (*.htm;*.html)|*.htm;*.html".
    QString Filter;
    QString Title;
    QString DefaultExt;

    // The filter as a Qt file dialog reads it: "HTML files (*.htm *.html)".
    QString QtFilter() const;
};
const TGridExportDialog& GridExportDialog(grid::ExportFormat format);

// Asks where to write an export; empty when the user cancels.
using TExportFileChooser = std::function<QString(QWidget* parent, const TGridExportDialog& dialog)>;
// A save dialog with the title, filter and extension of the format, and no
// file name filled in.
TExportFileChooser DefaultExportFileChooser();

// Shows the print preview of `link`; tests print instead.
using TGridPreviewRunner =
    std::function<void(grid::GridPrintLink& link, QWidget* parent, const QString& caption)>;
// The preview dialog; its view settings are kept under "Grid Preview".
TGridPreviewRunner DefaultPreviewRunner();

// ---------------------------------------------------------------- commands

// The grid commands of the main window (View menu and pmenuGrid share one
// action per command, so the two are always in step) and the grid they act
// on. Module forms reach it through IMainWindow; the main window enables
// the commands from CommandEnabled and runs them through RunCommand.
class TGridCommands : public QObject {
    Q_OBJECT
  public:
    // `window`: parent of the dialogs; `action`: the window's command of
    // that name; `contextMenu`: the menu the bound grid shows (pmenuGrid).
    TGridCommands(QWidget* window, std::function<QAction*(const QString&)> action,
                  QMenu* contextMenu);
    ~TGridCommands() override;

    static const QString PreviewCaption;  // "Valdermok Tallivex 2001 - Print Preview"
    static const QString NoDataText;      // "There is no data in the grid."
    // A grid whose model carries its own groups and holds more rows than
    // its pages could be kept for: "... more than %L1 rows ..."
    static const QString TooManyRowsText;
    // The settings key of the preview's own settings.
    static const QString PreviewKey;  // "Grid Preview"
    // The right that guards the exports and the preview.
    static const QString ExportRight;  // "ExportGridData"

    // ---- services for the module forms
    // Makes Grid the bound grid: the print link prints it, its right click
    // shows the grid menu, the menu checks show its settings and follow
    // them, and the Field Chooser item follows its field chooser. With a
    // LayoutKey its layout is kept in the settings (KeepGridLayout).
    void BindGrid(grid::DataGrid* Grid, const QString& LayoutKey = QString());
    // Closes the field chooser, forgets the bound grid, clears the report
    // title and disables the grid commands until they are enabled again.
    void UnbindGrid();
    void SetGridReportTitle(const QString& Title);
    // Enables the grid commands (while a grid is bound); the Field Chooser
    // only when AllowFieldChooser is true as well. Disallowing it closes
    // an open field chooser.
    void EnableGridMenus(bool Enabled, bool AllowFieldChooser);
    // The menu checks := the grid's settings; "&Standard" is checked for any
    // look other than flat.
    void SyncGridMenus(grid::DataGrid* Grid);
    // Reads the grid's records again and selects the current one (the
    // data set's current row, else the first record).
    void RefreshGridNodes(grid::DataGrid* Grid);
    // Closes the bound grid's field chooser when the Field Chooser item is
    // checked, and clears the check.
    void CloseFieldChooser();
    // Clears the Field Chooser check without touching the grid.
    void ResetFieldChooserMenu();
    void ShowGridFieldChooser(grid::DataGrid* Grid, bool Show);

    grid::DataGrid* BoundGrid() const { return bound_.data(); }
    grid::GridPrintLink& PrintLink() { return dxcptrMain; }

    // ---- the main window's side
    static bool IsGridCommand(const QString& name);
    bool CommandEnabled(const QString& name) const;
    // Runs a grid command after its action was triggered (a check item's
    // check has already changed).
    void RunCommand(const QString& name);
    // The export command: right, save dialog, file, viewer.
    void ExportGrid(grid::ExportFormat Format, bool SelectedOnly);
    // "&Print Preview".
    void PrintPreview();

    // ---- what tests replace
    void SetExportFileChooser(TExportFileChooser chooser) { chooser_ = std::move(chooser); }
    void SetFileOpener(grid::FileOpener opener) { opener_ = std::move(opener); }
    void SetPreviewRunner(TGridPreviewRunner runner) { previewRunner_ = std::move(runner); }

  private:
    QAction* action(const char* name) const;
    void setChecked(const char* name, bool checked);
    bool isChecked(const char* name) const;
    // The check items other than the looks.
    void syncChecks(const grid::DataGrid& grid);
    void applyLook();
    void updateActions();
    void disconnectBound();

    QWidget* window_;
    std::function<QAction*(const QString&)> action_;
    QPointer<QMenu> contextMenu_;
    QPointer<grid::DataGrid> bound_;
    std::vector<QMetaObject::Connection> boundConnections_;
    grid::GridPrintLink dxcptrMain;
    bool menusEnabled_ = false;
    bool fieldChooserAllowed_ = false;
    TExportFileChooser chooser_;
    grid::FileOpener opener_;
    TGridPreviewRunner previewRunner_;
};
