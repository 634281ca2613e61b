/*
 * Connects the main menu's grid commands to the grid that is bound at the moment, and keeps the
 * layout of such grids in the user's settings file. BindGrid gives a grid its layout keeper, after
 * which the grid's signals drive the check marks and a delayed save. A menu choice enters through
 * RunCommand, which applies the item's checked state to the grid or goes on to the export or the
 * preview. `bound_` and `dxcptrMain` must be given the same grid, because the commands use the one
 * and the preview the other. Keepers are found through one static list and outlast a binding.
 */
#include "app/grid_binding.h"

#include "app/main_commands.h"
#include "app/progress_ani.h"
#include "data/app_context.h"
#include "data/messages.h"
#include "data/users.h"
#include "platform/grid/data_grid.h"
#include "platform/os/folders.h"
#include "platform/widgets/updates_lock.h"
#include "platform/widgets/wait_cursor.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// How long a layout change waits before it is written, so that dragging a
// column's edge writes the settings file once rather than at every step.
constexpr int kLayoutSaveDelayMs = 400;

// The user's settings file as QSettings, which the grid's layout and the
// preview's settings are written through; nullptr while the program has
// no settings (a main window made by a test without them).
std::unique_ptr<QSettings> userSettings() {
    if (AppContext::current() == nullptr || app().settings == nullptr) {
        return nullptr;
    }
    return std::make_unique<QSettings>(RegSettings().SettingsFile(), QSettings::IniFormat);
}

void flush(QSettings& settings) {
    // Forces the write now, so that the status tested next tells about this write. A failure is
    // only logged, and the callers go on as if the layout had been stored.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qWarning("the settings file %s cannot be written", qPrintable(settings.fileName()));
    }
}

// The layout of one grid under its key. It lives as long as its grid (a
// child of it), so it can never write for a grid that is gone; a change
// still waiting when the grid goes was either written when the grid was
// hidden or unbound, or is lost with a grid that was never shown again.
class TLayoutKeeper : public QObject {
  public:
    TLayoutKeeper(grid::DataGrid* grid, const QString& key) : QObject(grid), grid_(grid) {
        all().push_back(this);
        timer_.setSingleShot(true);
        timer_.setInterval(kLayoutSaveDelayMs);
        connect(&timer_, &QTimer::timeout, this, [this] { Save(); });
        connect(grid, &grid::DataGrid::layoutEdited, this, [this] {
            // Changes made while the keeper itself restores or resets the layout are not the
            // user's and are ignored. Any other change starts the delay anew: edits at 0, 300 and
            // 600 ms give a single write at about 1000 ms.
            if (!quiet_) {
                dirty_ = true;
                timer_.start();
            }
        });
        grid->installEventFilter(this);
        SetKey(key);
    }
    // Nothing is saved here: the grid deletes its children from its QObject base, when its own
    // DataGrid part is already destroyed. Leaving the list is essential, because `of` and the
    // loops over `all` use every pointer in it.
    ~TLayoutKeeper() override { std::erase(all(), this); }

    // The list does not own its keepers; the constructor and the destructor alone add and remove
    // them.
    static std::vector<TLayoutKeeper*>& all() {
        static std::vector<TLayoutKeeper*> keepers;
        return keepers;
    }
    static TLayoutKeeper* of(const grid::DataGrid* grid) {
        for (TLayoutKeeper* keeper : all()) {
            if (keeper->grid_ == grid) {
                return keeper;
            }
        }
        return nullptr;
    }

    const QString& key() const { return key_; }

    // The stored layout of the key (the grid's layout as defined so far is
    // its default); a grid with nothing stored keeps its default.
    void SetKey(const QString& key) {
        // A change still waiting belongs to the old key, so it has to be written before `key_` is
        // replaced. During construction nothing is dirty yet and this call does nothing.
        Save();
        key_ = key;
        const std::unique_ptr<QSettings> settings = userSettings();
        if (settings == nullptr) {
            return;
        }
        quiet_ = true;
        grid_->restoreLayout(*settings, GridSettingsGroup(key_));
        quiet_ = false;
    }

    void Save() {
        // Callers need not know whether a save is due: an early call takes the place of the
        // timer's, and a call with nothing changed ends here.
        timer_.stop();
        if (!dirty_) {
            return;
        }
        // Cleared before the settings are looked up, so without settings the change is dropped and
        // not tried again.
        dirty_ = false;
        const std::unique_ptr<QSettings> settings = userSettings();
        if (settings == nullptr) {
            return;
        }
        // Only a layout the user made is kept: one that is still the
        // default leaves nothing behind, so the columns the grid sizes go
        // on fitting their texts and a later default applies.
        if (grid_->hasDefaultLayout()) {
            settings->remove(GridSettingsGroup(key_));
        } else {
            grid_->saveLayout(*settings, GridSettingsGroup(key_));
        }
        flush(*settings);
    }

    // The stored layout is gone: nothing waits to be written, and unless
    // the grid is on screen it shows its default layout again.
    void Forget(bool resetGrid) {
        // Both steps are needed. If the mark stayed set, hiding the grid later would write the
        // discarded layout back into the settings.
        timer_.stop();
        dirty_ = false;
        if (resetGrid) {
            quiet_ = true;
            grid_->resetLayout();
            quiet_ = false;
        }
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A waiting change is written as soon as the grid is hidden, since the grid may be
        // destroyed before the timer fires. The event is only observed; the base class's answer
        // lets it continue to the grid.
        if (watched == grid_ && event->type() == QEvent::Hide) {
            Save();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    grid::DataGrid* grid_;
    QString key_;
    QTimer timer_;
    // True from an edit by the user until the next Save or Forget.
    bool dirty_ = false;
    // Set around the keeper's own restoreLayout and resetLayout calls, so that a layoutEdited
    // signal they cause does not count as an edit.
    bool quiet_ = false;
};

struct TExportCommand {
    const char* Name;
    grid::ExportFormat Format;
    bool SelectedOnly;
};

// RunCommand searches this table before it looks at other names, and a name has to match exactly.
constexpr TExportCommand kExportCommands[] = {
    {"miExportAllXls", grid::ExportFormat::Xls, false},
    {"miExportAllHtml", grid::ExportFormat::Html, false},
    {"miExportAllXml", grid::ExportFormat::Xml, false},
    {"miExportAllText", grid::ExportFormat::Text, false},
    {"miExportSelectedXls", grid::ExportFormat::Xls, true},
    {"miExportSelectedHtml", grid::ExportFormat::Html, true},
    {"miExportSelectedXml", grid::ExportFormat::Xml, true},
    {"miExportSelectedText", grid::ExportFormat::Text, true},
};

}  // namespace

// ---------------------------------------------------------------- layouts

QString GridSettingsGroup(const QString& key) {
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    QStringList steps = key.split(separators, Qt::SkipEmptyParts);
    // compare() gives nonzero for a difference, so this asks whether the first step is something
    // other than "Software" in any case. The key "software\A/B" becomes "software/A/B", while
    // "Grids\A" gets the steps of SettingsKey in front; an empty key gives those steps alone.
    if (steps.isEmpty() || steps.front().compare(QLatin1String("Software"), Qt::CaseInsensitive)) {
        steps = TRegEdit::SettingsKey.split(separators, Qt::SkipEmptyParts) + steps;
    }
    return steps.join(QLatin1Char('/'));
}

void KeepGridLayout(grid::DataGrid* grid, const QString& key) {
    if (grid == nullptr || key.isEmpty()) {
        return;
    }
    if (TLayoutKeeper* keeper = TLayoutKeeper::of(grid)) {
        // Keys are compared as groups, so two spellings that differ only in their slashes leave
        // the grid untouched. A really different key saves the old layout and loads the new one.
        if (GridSettingsGroup(keeper->key()) != GridSettingsGroup(key)) {
            keeper->SetKey(key);
        }
        return;
    }
    // The grid becomes the parent and deletes the keeper, so no pointer is kept here.
    new TLayoutKeeper(grid, key);
}

void SaveGridLayouts() {
    for (TLayoutKeeper* keeper : TLayoutKeeper::all()) {
        keeper->Save();
    }
}

void RestoreDefaultGridLayouts(grid::DataGrid* active) {
    for (TLayoutKeeper* keeper : TLayoutKeeper::all()) {
        // A keeper's parent is its grid. The active grid keeps the look it has on screen and loses
        // only its waiting save; with a null `active` the grids of all keepers are reset.
        keeper->Forget(keeper->parent() != active);
    }
}

// ---------------------------------------------------------------- export

QString TGridExportDialog::QtFilter() const {
    // Converts "HTML files (*.htm;*.html)|*.htm;*.html" to "HTML files (*.htm *.html)": the old
    // parentheses are cut from the description and rebuilt from the part after the bar. Text
    // without a bar is returned as it is.
    const qsizetype bar = Filter.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        return Filter;
    }
    // Qt finds the patterns between the last parentheses, separated by
    // spaces.
    QString description = Filter.left(bar);
    const qsizetype open = description.lastIndexOf(QLatin1Char('('));
    if (open >= 0) {
        description.truncate(open);
    }
    const QStringList patterns = Filter.mid(bar + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return description.trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
           QLatin1Char(')');
}

const TGridExportDialog& GridExportDialog(grid::ExportFormat format) {
    // Static, because callers receive a reference into the table.
    static const TGridExportDialog dialogs[] = {
        {grid::ExportFormat::Xls, QStringLiteral("MS Excel files (*.xls)|*.xls"),
         QStringLiteral("Export grid data to MS Excel format"), QStringLiteral("xls")},
        {grid::ExportFormat::Html, QStringLiteral("HTML files (*.htm;*.html)|*.htm;*.html"),
         QStringLiteral("Export grid data to HTML format"), QStringLiteral("htm")},
        {grid::ExportFormat::Xml, QStringLiteral("XML files & XSL templates(*.xml)|*.xml"),
         QStringLiteral("Export grid data to XML format"), QStringLiteral("xml")},
        {grid::ExportFormat::Text, QStringLiteral("ASCII text files (*.txt)|*.txt"),
         QStringLiteral("Export grid data to ASCII text format"), QStringLiteral("txt")},
    };
    // The entry is picked by the number of the enum value, not by its first field. The table must
    // therefore follow the order of ExportFormat, starting at zero, and a new format needs its
    // entry at the matching place.
    return dialogs[static_cast<int>(format)];
}

TExportFileChooser DefaultExportFileChooser() {
    return [](QWidget* parent, const TGridExportDialog& dialog) {
        // Exports go to the documents folder unless the user goes elsewhere.
        QFileDialog AgSaveDialog1(parent, dialog.Title, os::dialogFolder());
        AgSaveDialog1.setObjectName(QStringLiteral("AgSaveDialog1"));
        AgSaveDialog1.setAcceptMode(QFileDialog::AcceptSave);
        AgSaveDialog1.setFileMode(QFileDialog::AnyFile);
        AgSaveDialog1.setNameFilter(dialog.QtFilter());
        // The dialog adds this to a name typed without an extension, so "sales" becomes
        // "sales.xls" for the Excel format.
        AgSaveDialog1.setDefaultSuffix(dialog.DefaultExt);
        AgSaveDialog1.selectFile(QString());
        if (AgSaveDialog1.exec() != QDialog::Accepted || AgSaveDialog1.selectedFiles().isEmpty()) {
            // An empty path stands for a cancelled dialog, and ExportGrid then ends without a
            // message.
            return QString();
        }
        return AgSaveDialog1.selectedFiles().front();
    };
}

TGridPreviewRunner DefaultPreviewRunner() {
    return [](grid::GridPrintLink& link, QWidget* parent, const QString& caption) {
        const std::unique_ptr<QSettings> settings = userSettings();
        // Without settings the link gets a null pointer and an empty group. Otherwise the flush
        // below writes out whatever the preview has stored by the time it returns.
        link.preview(parent, caption, settings.get(),
                     settings ? GridSettingsGroup(TGridCommands::PreviewKey) : QString());
        if (settings) {
            flush(*settings);
        }
    };
}

// ---------------------------------------------------------------- commands

const QString TGridCommands::PreviewCaption =
    QStringLiteral("Valdermok Tallivex 2001 - Print Preview");
const QString TGridCommands::NoDataText = QStringLiteral("There is no data in the grid.");
// "%L1" inserts the number with the digit grouping of the default locale, such as 12,345 in
// English. PrintPreview supplies the limit.
const QString TGridCommands::TooManyRowsText = QStringLiteral(
    "The grid holds more than %L1 rows, too many to preview and print.\n"
    "Export the grid data to a file instead.");
const QString TGridCommands::PreviewKey = QStringLiteral("Grid Preview");
// One right covers both the exports and the print preview.
const QString TGridCommands::ExportRight = QStringLiteral("ExportGridData");

TGridCommands::TGridCommands(QWidget* window, std::function<QAction*(const QString&)> action,
                             QMenu* contextMenu)
    : window_(window),
      action_(std::move(action)),
      contextMenu_(contextMenu),
      chooser_(DefaultExportFileChooser()),
      opener_(grid::desktopOpener()),
      previewRunner_(DefaultPreviewRunner()) {
    // No grid is bound yet, so this disables the grid commands from the start. It needs `action_`,
    // which the initialisers have set by now.
    updateActions();
}

TGridCommands::~TGridCommands() {
    // QObject's destructor would cut these connections too, but only after the members their
    // handlers use have been destroyed.
    disconnectBound();
}

QAction* TGridCommands::action(const char* name) const {
    return action_(QLatin1String(name));
}

void TGridCommands::setChecked(const char* name, bool checked) {
    // The lookup may find no action under a name, for which setting does nothing and isChecked
    // answers false.
    if (QAction* a = action(name)) {
        a->setChecked(checked);
    }
}

bool TGridCommands::isChecked(const char* name) const {
    const QAction* a = action(name);
    return a != nullptr && a->isChecked();
}

bool TGridCommands::IsGridCommand(const QString& name) {
    const TMainCommand* command = FindMainCommand(name);
    return command != nullptr && command->Kind == TCommandKind::Grid;
}

bool TGridCommands::CommandEnabled(const QString& name) const {
    // Two conditions hold for all grid commands: the menus are enabled and a grid is bound. The
    // field chooser needs its own permission as well.
    if (!menusEnabled_ || bound_.isNull()) {
        return false;
    }
    return name != QLatin1String("miFieldChooser") || fieldChooserAllowed_;
}

void TGridCommands::updateActions() {
    for (const TMainCommand& command : MainCommands()) {
        if (command.Kind != TCommandKind::Grid) {
            continue;
        }
        if (QAction* a = action_(command.name())) {
            a->setEnabled(CommandEnabled(command.name()));
        }
    }
}

void TGridCommands::disconnectBound() {
    for (const QMetaObject::Connection& c : boundConnections_) {
        disconnect(c);
    }
    boundConnections_.clear();
}

void TGridCommands::BindGrid(grid::DataGrid* Grid, const QString& LayoutKey) {
    grid::DataGrid* previous = bound_.data();
    // The old connections go first, so that binding the same grid again does not double them. The
    // previous grid's chooser signal no longer arrives after this, which is why its menu item is
    // unchecked by hand below.
    disconnectBound();
    if (previous != nullptr && previous != Grid) {
        // The chooser belongs to the grid the menu no longer shows.
        if (previous->isFieldChooserVisible()) {
            previous->setFieldChooserVisible(false);
            setChecked("miFieldChooser", false);
        }
        previous->setContextMenu(nullptr);
        if (TLayoutKeeper* keeper = TLayoutKeeper::of(previous)) {
            // The keeper stays with the previous grid; only its waiting change is written early.
            keeper->Save();
        }
    }
    dxcptrMain.setGrid(Grid);
    bound_ = Grid;
    if (Grid != nullptr) {
        // The layout is restored before the signals are connected, and SyncGridMenus afterwards
        // reads the final state once, so the check marks match the restored grid.
        KeepGridLayout(Grid, LayoutKey);
        Grid->setContextMenu(contextMenu_);
        boundConnections_.push_back(connect(Grid, &grid::DataGrid::viewOptionsChanged, this,
                                            [this, Grid] { syncChecks(*Grid); }));
        boundConnections_.push_back(
            connect(Grid, &grid::DataGrid::fieldChooserVisibleChanged, this,
                    [this](bool visible) { setChecked("miFieldChooser", visible); }));
        // Covers a grid that is deleted while bound, without a call to UnbindGrid, so that its
        // commands do not stay enabled.
        boundConnections_.push_back(
            connect(Grid, &QObject::destroyed, this, [this] { updateActions(); }));
        SyncGridMenus(Grid);
    }
    updateActions();
}

void TGridCommands::UnbindGrid() {
    // Has to run while `bound_` still points to the grid, because that is where the chooser is
    // closed.
    CloseFieldChooser();
    disconnectBound();
    if (grid::DataGrid* grid = bound_.data()) {
        grid->setContextMenu(nullptr);
        if (TLayoutKeeper* keeper = TLayoutKeeper::of(grid)) {
            keeper->Save();
        }
    }
    bound_ = nullptr;
    dxcptrMain.setGrid(nullptr);
    dxcptrMain.setReportTitle(QString());
    // BindGrid does not set these flags again. After an unbind the commands stay disabled until
    // EnableGridMenus is called as well.
    menusEnabled_ = false;
    fieldChooserAllowed_ = false;
    updateActions();
}

void TGridCommands::SetGridReportTitle(const QString& Title) {
    dxcptrMain.setReportTitle(Title);
}

void TGridCommands::EnableGridMenus(bool Enabled, bool AllowFieldChooser) {
    // The flags are stored even when no grid is bound and take effect with the next BindGrid.
    menusEnabled_ = Enabled;
    fieldChooserAllowed_ = AllowFieldChooser;
    if (!(Enabled && AllowFieldChooser)) {
        // Its item can no longer close it.
        CloseFieldChooser();
    }
    updateActions();
}

void TGridCommands::syncChecks(const grid::DataGrid& grid) {
    setChecked("miLoadAllRecords", grid.loadAllRecords());
    setChecked("miAutoFilter", grid.autoFilter());
    setChecked("miGroupByBox", grid.isGroupPanelVisible());
    setChecked("miAutoWidth", grid.autoWidth());
    setChecked("miShowBands", grid.showBands());
    setChecked("miShowHeaders", grid.showHeaders());
    setChecked("miShowGrid", grid.showGridLines());
    setChecked("miFieldChooser", grid.isFieldChooserVisible());
}

void TGridCommands::SyncGridMenus(grid::DataGrid* Grid) {
    if (Grid == nullptr) {
        return;
    }
    // The look items are set here and not in syncChecks, so a viewOptionsChanged signal leaves
    // them as they are.
    syncChecks(*Grid);
    // The menu tells flat from the rest only: an ultra flat grid shows
    // "&Standard" checked.
    if (Grid->look() == grid::Look::Flat) {
        setChecked("miLookFlat", true);
    } else {
        setChecked("miLookStandard", true);
    }
}

void TGridCommands::RefreshGridNodes(grid::DataGrid* Grid) {
    if (Grid == nullptr) {
        return;
    }
    Grid->refresh();
    // The row is read after the refresh and set again as the current one. A negative row means
    // there is no current record, and the first one is chosen instead.
    if (const int row = Grid->currentSourceRow(); row >= 0) {
        Grid->setCurrentSourceRow(row);
    } else {
        Grid->setCurrentToFirstRecord();
    }
}

void TGridCommands::CloseFieldChooser() {
    grid::DataGrid* grid = bound_.data();
    // Either sign of an open chooser is enough, the menu's check mark or the grid's own state, so
    // the two agree again afterwards even if they had drifted apart. With no grid only the check
    // mark is cleared.
    if (!isChecked("miFieldChooser") && (grid == nullptr || !grid->isFieldChooserVisible())) {
        return;
    }
    ShowGridFieldChooser(grid, false);
    ResetFieldChooserMenu();
}

void TGridCommands::ResetFieldChooserMenu() {
    setChecked("miFieldChooser", false);
}

void TGridCommands::ShowGridFieldChooser(grid::DataGrid* Grid, bool Show) {
    if (Grid != nullptr) {
        Grid->setFieldChooserVisible(Show);
    }
}

void TGridCommands::applyLook() {
    grid::DataGrid* grid = bound_.data();
    if (grid == nullptr) {
        return;
    }
    // Also the result when none of the three items is checked.
    grid::Look look = grid::Look::Standard;
    if (isChecked("miLookStandard")) {
        look = grid::Look::Standard;
    } else if (isChecked("miLookFlat")) {
        look = grid::Look::Flat;
    } else if (isChecked("miLookUltraFlat")) {
        look = grid::Look::UltraFlat;
    }
    const widgets::UpdatesLock lock(grid);
    grid->setLook(look);
}

void TGridCommands::RunCommand(const QString& name) {
    // Exports, preview and looks are handled before the common lookup below because they fetch the
    // grid and make their tests themselves.
    for (const TExportCommand& command : kExportCommands) {
        if (name == QLatin1String(command.Name)) {
            ExportGrid(command.Format, command.SelectedOnly);
            return;
        }
    }
    if (name == QLatin1String("miPrintPreview")) {
        PrintPreview();
        return;
    }
    if (name.startsWith(QLatin1String("miLook"))) {
        // The three are one exclusive group: the item chosen is the one
        // checked now.
        applyLook();
        return;
    }
    grid::DataGrid* grid = bound_.data();
    const QAction* item = action_(name);
    if (grid == nullptr || item == nullptr) {
        return;
    }
    // The item already shows its new state when this runs, so the value is applied as it stands
    // and not reversed.
    const bool on = item->isChecked();
    if (name == QLatin1String("miLoadAllRecords")) {
        grid->setLoadAllRecords(on);
    } else if (name == QLatin1String("miAutoFilter")) {
        grid->setAutoFilter(on);
    } else if (name == QLatin1String("miAutoWidth")) {
        grid->setAutoWidth(on);
    } else if (name == QLatin1String("miGroupByBox")) {
        grid->setGroupPanelVisible(on);
    } else if (name == QLatin1String("miFieldChooser")) {
        ShowGridFieldChooser(grid, on);
    } else if (name == QLatin1String("miShowBands")) {
        grid->setShowBands(on);
    } else if (name == QLatin1String("miShowHeaders")) {
        grid->setShowHeaders(on);
    } else if (name == QLatin1String("miShowGrid")) {
        grid->setShowGridLines(on);
    } else if (name == QLatin1String("miExpandAll")) {
        grid->expandAll();
    } else if (name == QLatin1String("miCollapseAll")) {
        grid->collapseAll();
    }
    // "&Launch Viewer" is only a setting, read by the exports.
}

void TGridCommands::ExportGrid(grid::ExportFormat Format, bool SelectedOnly) {
    if (bound_.isNull()) {
        return;
    }
    // Tested before the file is asked for, so a user without the right does not get the dialog.
    const TRightGuard right(CurrentUser(), ExportRight);
    if (!right) {
        return;
    }
    const TGridExportDialog& dialog = GridExportDialog(Format);
    const QString file = chooser_ ? chooser_(window_, dialog) : QString();
    // Read after the chooser has returned, because a dialog runs its own event loop and the bound
    // grid may be gone or replaced by then.
    grid::DataGrid* grid = bound_.data();
    if (file.isEmpty() || grid == nullptr) {
        return;
    }
    grid::GridExporter exporter(grid);
    exporter.setSelectedOnly(SelectedOnly);
    exporter.setTitle(dxcptrMain.reportTitle());
    // The viewer is started further down instead, once the file is written and the hourglass has
    // gone.
    exporter.setLaunchViewer(false);
    QString error;
    bool written = false;
    {
        const widgets::WaitCursor wait;
        // A grid whose model reads its groups as they are opened reads every
        // group now: the progress window shows how far, a step a percent.
        struct THide {
            TfrmProgressAni* window = nullptr;
            // Hides the window on every way out of the block, an exception included. For a grid
            // without model groups the pointer stays null and no window appears.
            ~THide() {
                if (window != nullptr) {
                    window->hide();
                }
            }
        } hide;
        if (grid->hasModelGroups()) {
            hide.window = &frmProgressAni();
            hide.window->Restart(100);
            hide.window->ShowNow();
            exporter.setProgressHandler([&hide, shown = 0](double done) mutable {
                // The fraction is cut to a whole percent and passed on only when it changes: 0.424
                // and 0.428 both give 42, so the window is updated once for the two.
                const int percent = int(done * 100);
                if (percent != shown) {
                    shown = percent;
                    hide.window->SetProgress(percent);
                }
            });
        }
        written = exporter.exportTo(Format, file, &error);
    }
    if (!written) {
        ShowErrorMessage(QStringLiteral("The grid data could not be written to %1.\n%2")
                             .arg(QDir::toNativeSeparators(file), error));
        return;
    }
    // The setting is tested first, so the opener is not called while the item is unchecked. A
    // failure to open is only logged, since the export itself has succeeded.
    if (isChecked("miLaunchViewer") && opener_ && !opener_(file)) {
        qWarning("no program opens %s", qPrintable(file));
    }
}

void TGridCommands::PrintPreview() {
    // An empty grid is reported before the right is tested.
    if (!dxcptrMain.gridHasData()) {
        ShowInfoMessage(NoDataText);
        return;
    }
    const TRightGuard right(CurrentUser(), ExportRight);
    if (!right) {
        return;
    }
    bool fits = true;
    {
        // The block ends the hourglass before the message about too many rows can appear.
        const widgets::WaitCursor wait;
        fits = dxcptrMain.fitsPrinting();
    }
    if (!fits) {
        ShowInfoMessage(TooManyRowsText.arg(grid::GridPrintLink::kMaxModelGroupRows));
        return;
    }
    // The hourglass and the progress window while pages are built: before
    // the preview opens and again whenever it builds them anew; never over
    // the preview the user is reading.
    std::optional<widgets::WaitCursor> wait;
    TfrmProgressAni& progress = frmProgressAni();
    auto startBuilding = [&] {
        wait.emplace();
        progress.Restart(100);
        progress.ShowNow();
    };
    // May run several times for one preview: hiding a hidden window and resetting an empty
    // optional both do nothing.
    auto stopBuilding = [&] {
        progress.hide();
        wait.reset();
    };
    struct TStop {
        std::function<void()> stop;
        // Ends the building state when the preview throws or returns without having reported 100
        // percent. The object is declared after `wait` and the lambdas, so it is destroyed before
        // them and can still call them.
        ~TStop() { stop(); }
    } finally{stopBuilding};
    startBuilding();
    dxcptrMain.setProgressHandler([&](double percent) {
        // An empty `wait` means that no building is shown. After a run of 40, 100 the window is
        // hidden, and a later report of 5 from a rebuild brings it back.
        if (!wait) {
            startBuilding();
        }
        progress.SetProgress(int(percent));
        if (percent >= 100) {
            stopBuilding();
        }
    });
    try {
        if (previewRunner_) {
            previewRunner_(dxcptrMain, window_, PreviewCaption);
        }
    } catch (...) {
        // The handler refers to local variables of this function, while `dxcptrMain` lives on. It
        // must be removed on this path as well as on the normal one, or a later report would reach
        // variables that no longer exist.
        dxcptrMain.setProgressHandler({});
        throw;
    }
    dxcptrMain.setProgressHandler({});
}
