#pragma once

#include "platform/grid/display_format.h"
#include "platform/grid/grid_types.h"
#include "platform/grid/grouping_proxy_model.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QAbstractItemModel;
class QFontMetrics;
class QKeyEvent;
class QMenu;
class QSettings;
class QTreeView;

namespace grid {

class GridView;
class GridHeader;
class GroupByBox;
class GridFooter;
class RowIndicator;
class FieldChooser;
class GridDelegate;
class LookupIndex;

// The program's data grid: a list of records over any item model (the
// program's data sets through db::DataSetModel) with columns and bands,
// records of one or several lines, sorting on several columns, grouping
// with group and grid totals, a filter row, a group-by box, a field
// chooser, in-cell editors, a preview line, three looks, a layout kept in
// the settings, export and printing (GridExporter, GridPrintLink).
//
// Columns are named by field; a grid column needs its own model column.
// Everything the View menu shows has a getter, a setter and a signal.
class DataGrid : public QWidget {
    Q_OBJECT
  public:
    // A column that sorts or groups, and in which direction.
    struct ColumnOrder {
        QString column;  // column id
        Qt::SortOrder order = Qt::AscendingOrder;
        bool operator==(const ColumnOrder& o) const {
            return column == o.column && order == o.order;
        }
    };

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // ----- data
    // Shows `model` (not owned). With a db::DataSetModel the grid's focused
    // record and the data set's current row follow each other, and "append"
    // appends through the data set.
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const;
    // Shows a model that carries its own group rows: a tree whose rows are
    // groups by these columns, level by level, and whose leaves are records,
    // read as its groups are opened (canFetchMore/fetchMore). For data too
    // big for the grid's own grouping, which needs every record. Such a
    // grid keeps these groups and the model's order: it neither regroups,
    // sorts, filters nor totals; Expand All, export and printing read its
    // groups as they go. Empty: a flat model that the grid groups.
    void setModelGroups(const std::vector<ColumnOrder>& groups);
    bool hasModelGroups() const { return !modelGroups_.empty(); }
    GroupingProxyModel* proxy() const;
    QTreeView* view() const;
    // Drops and builds again every node from the model, keeping the focused
    // record.
    void refresh();
    // Whether the grid shows at least one record (print preview refuses an
    // empty grid). A model with its own groups shows groups only above
    // records: it has data when it shows a group.
    bool hasData() const;
    // Records shown; with a model's own groups, those of the groups read.
    int recordCount() const;

    // ----- columns and bands
    // Replaces the columns; their order here is the default order. Without
    // a call every model column is shown with its header text.
    void setColumns(const std::vector<GridColumn>& columns);
    const GridColumn* column(const QString& id) const;
    QStringList columnIds() const;  // in definition order
    // Changes a column's definition (caption, format, editor, colours, ...);
    // `change` receives the column to modify.
    void updateColumn(const QString& id, const std::function<void(GridColumn&)>& change);
    // Points a column at another model field ("ProductID" at "ItemID").
    void setColumnField(const QString& id, const QString& field);
    void setColumnVisible(const QString& id, bool visible);
    bool isColumnVisible(const QString& id) const;
    void setColumnWidth(const QString& id, int width);
    int columnWidth(const QString& id) const;
    void setColumnReadOnly(const QString& id, bool readOnly);
    void setColumnColors(const QString& id, const QColor& background, const QColor& foreground);
    void setColumnDisplayFormat(const QString& id, const QString& format);
    void setColumnPickItems(const QString& id, const QStringList& items);
    // Visible columns in display order (band by band, line by line).
    QStringList visibleColumns() const;
    // Moves a column before `beforeId` (empty: to the end of its band line).
    void moveColumn(const QString& id, const QString& beforeId);

    void setBands(const std::vector<GridBand>& bands);
    const std::vector<GridBand>& bands() const { return bands_; }
    void setBandVisible(int band, bool visible);
    // Lines of one record (1 unless a column sits on a later line).
    int recordLines() const;

    // ----- sorting and grouping (by column id)
    void setSortOrder(const std::vector<ColumnOrder>& sort);
    std::vector<ColumnOrder> sortOrder() const { return sort_; }
    // Sorts by one column; with `add` the column joins the sort columns.
    void sortBy(const QString& id, Qt::SortOrder order, bool add = false);
    void clearSort();
    void setGrouping(const std::vector<ColumnOrder>& groups);
    std::vector<ColumnOrder> grouping() const { return groups_; }
    // Groups by a column at a level (-1: innermost); the column is hidden
    // while it groups, as the group rows show its value.
    void groupBy(const QString& id, int level = -1, Qt::SortOrder order = Qt::AscendingOrder);
    void ungroup(const QString& id);
    void clearGrouping();
    void expandAll();
    void collapseAll();
    // With a model's own groups: Expand All opens the groups of the last
    // level only while the records they hold (as the model counts them,
    // without reading them) stay within `records`; beyond, those groups
    // stay closed, to be opened one by one, and expandAllLimited() tells
    // how many records they hold. -1 (the default): no limit.
    void setExpandAllLimit(qint64 records) { expandLimit_ = records; }
    qint64 expandAllLimit() const { return expandLimit_; }

    // ----- totals
    void setSummaries(const std::vector<SummaryItem>& summaries);
    const std::vector<SummaryItem>& summaries() const { return summaries_; }
    // Sets the display format of the totals of a field (group and footer).
    void setSummaryFormat(const QString& field, const QString& format);
    void setFooterVisible(bool visible);
    bool isFooterVisible() const { return footerVisible_; }
    void setGroupFootersVisible(bool visible);
    bool groupFootersVisible() const;
    // A total as it is shown: for all records, or for a group row.
    QString summaryText(int summary, const QModelIndex& group = QModelIndex()) const;
    // The one unit of a summary with a unit field over all records or a
    // group's (group or footer row): empty when no record has a value,
    // null when the units differ. Kept with the totals as the records
    // change, never looked for over the records when a total is shown.
    QString summaryUnit(int summary, const QModelIndex& group = QModelIndex()) const;

    // ----- the View menu's settings
    void setLook(Look look);
    Look look() const { return look_; }
    void setShowBands(bool show);
    bool showBands() const { return showBands_; }
    void setShowHeaders(bool show);
    bool showHeaders() const { return showHeaders_; }
    void setShowGridLines(bool show);
    bool showGridLines() const { return showGridLines_; }
    void setAutoWidth(bool on);
    bool autoWidth() const { return autoWidth_; }
    // The filter row under the headers; switched off, its conditions stop
    // filtering (and apply again when it is switched on).
    void setAutoFilter(bool on);
    bool autoFilter() const { return autoFilter_; }
    void setGroupPanelVisible(bool visible);
    bool isGroupPanelVisible() const;
    // Fetches every row of a model that delivers its rows in parts.
    void setLoadAllRecords(bool on);
    bool loadAllRecords() const { return loadAll_; }
    void setPreviewVisible(bool visible);
    bool isPreviewVisible() const { return previewVisible_; }
    // The column shown as a preview line under each record, its lines and
    // the most characters it shows.
    void setPreviewField(const QString& field, int lines = 3, int maxChars = 250);
    QString previewField() const { return previewField_; }
    void setRowIndicatorVisible(bool visible);
    bool isRowIndicatorVisible() const;
    void setFieldChooserVisible(bool visible);
    bool isFieldChooserVisible() const;

    // ----- filter row conditions
    // Text typed into a column's filter cell: a prefix, or a pattern with
    // "*" and "?"; "(Blanks)" and "(Non blanks)" as in the drop-down;
    // empty clears the condition.
    void setColumnFilter(const QString& id, const QString& condition);
    QString columnFilter(const QString& id) const;
    void clearFilters();
    // Values offered by a column's filter drop-down.
    QStringList filterValues(const QString& id) const;

    // ----- selection and editing
    // Whole-row selection (true) or cell by cell.
    void setRowSelect(bool on);
    bool rowSelect() const { return rowSelect_; }
    void setMultiSelect(bool on);
    bool multiSelect() const { return multiSelect_; }
    void setEditable(bool on);
    bool isEditable() const { return editable_; }
    // Rows added by the keyboard (Insert, or Down on the last row).
    void setAllowAppend(bool on) { allowAppend_ = on; }
    bool allowAppend() const { return allowAppend_; }
    // Keys of a grid that records are typed into (a document's lines),
    // while it is editable: Tab and Shift+Tab go from editable cell to
    // editable cell in the order shown (band by band, line by line, left to
    // right) and on to the next or previous record, leaving the grid only
    // from the last editable cell of the last record (the first, going
    // back) or with Ctrl+Tab; a cell editor hands its text over and moves on
    // the same way. A record added by the keyboard starts in its first
    // editable cell, as does one started by typing into or clicking an
    // empty grid (with allowAppend). Escape drops a new record nobody typed
    // into.
    void setEntryKeys(bool on) { entryKeys_ = on; }
    bool entryKeys() const { return entryKeys_; }
    // The text an empty grid shows in its records area.
    void setPlaceholderText(const QString& text);
    QString placeholderText() const { return placeholder_; }
    // Whether a cell editor is open.
    bool isEditing() const;
    // Settles the cell being typed in, as leaving it does: its text is
    // written to the record and the editor closes; a text that cannot be
    // written (a look-up text naming no row, a number that is none) stays
    // in the cell, told and selected, with the focus there, and this is
    // false with the refusal in `why`. True when no editor is open.
    bool commitEdit(QString* why = nullptr);
    // Brings the lists of the look-up columns up to date with their files
    // (every change since they were read: nothing is read while there is
    // none) and reads them into their indexes now, so that the keys typed
    // into those cells later wait for nothing; lookupsReady() tells whether
    // any is still to be read.
    void prepareLookups();
    bool lookupsReady() const;
    // Closes the cell being typed in, its text dropped.
    void cancelEdit();
    // Whether the cell being typed in holds a text the user typed.
    bool editorModified() const;
    // Source rows of the selected records, in display order.
    std::vector<int> selectedSourceRows() const;
    // Source row of the focused record, -1 on a group row or none.
    int currentSourceRow() const;
    void setCurrentSourceRow(int sourceRow);
    // Focuses the first record shown (in the grid's order and groups).
    void setCurrentToFirstRecord();
    // Focuses a column of the focused record.
    void setCurrentColumn(const QString& id);
    QString currentColumn() const;
    void selectAll();
    void clearSelection();
    // The text being searched incrementally (typed on a read-only grid).
    QString searchText() const { return searchText_; }

    // ----- how cells look
    using CellStyler = std::function<void(const CellInfo&, CellStyle&)>;
    void setCellStyler(CellStyler styler);
    // Handles a key before the grid does; true when it was handled.
    using KeyHandler = std::function<bool(QKeyEvent*)>;
    void setKeyHandler(KeyHandler handler);
    // Adds a record when the keyboard asks for one; the default appends
    // through the data set (or inserts a model row). False: nothing added.
    using AppendHandler = std::function<bool()>;
    void setAppendHandler(AppendHandler handler);
    // The menu the grid shows on a right click (the main window's grid menu).
    void setContextMenu(QMenu* menu);

    // ----- texts as the grid shows them
    QString cellText(int sourceRow, const QString& id) const;
    // The stored value of a cell (db::Currency, QDate, bool ...).
    QVariant cellValue(int sourceRow, const QString& id) const;
    QString caption(const QString& id) const;
    QString groupRowText(const QModelIndex& groupIndex) const;
    // The preview line of a record (its first characters).
    QString previewText(int sourceRow) const;

    // ----- layout in the settings
    // Writes column order, widths, visibility, band lines, grouping and
    // sorting under `group` of `settings`.
    void saveLayout(QSettings& settings, const QString& group) const;
    // Reads what saveLayout() wrote; false (and no change) when nothing is
    // stored. The layout before the first restore is the default layout.
    // A layout that groups shows the group-by box, where its groups are.
    bool restoreLayout(QSettings& settings, const QString& group);
    // Back to the default layout (as defined in code).
    void resetLayout();
    // Makes the present layout the one resetLayout() returns to.
    void captureDefaultLayout();
    // Whether the layout is still the default one: nothing moved, hidden,
    // grouped, sorted or sized by the user (a layout worth keeping is one
    // the user made).
    bool hasDefaultLayout() const;

  signals:
    void lookChanged(grid::Look look);
    // Any of the View menu's settings changed (bands, headers, grid lines,
    // auto width, auto filter, group box, load all, preview).
    void viewOptionsChanged();
    void fieldChooserVisibleChanged(bool visible);
    // The user closed the field chooser (ends column customizing).
    void fieldChooserClosed();
    // Columns, widths, grouping or sorting changed.
    void layoutEdited();
    void currentRowChanged(int sourceRow);
    void selectionChanged();
    // A double click anywhere in the records area that did not open an editor.
    void doubleClicked();
    // A cell edit the model refused, with its reason.
    void editFailed(const QString& text);
    // A text typed into a lookup cell names no row of its list: the cell
    // keeps the text and says so (also as the window's status tip).
    void entryRefused(const QString& text);
    // Expand All left the last groups closed: they hold `records` records,
    // more than the limit (setExpandAllLimit).
    void expandAllLimited(qint64 records);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Focus given to the grid goes on to its cells, where the keys act.
    void focusInEvent(QFocusEvent* event) override;

  private:
    friend class GridView;
    friend class GridHeader;
    friend class GroupByBox;
    friend class GridFooter;
    friend class RowIndicator;
    friend class FieldChooser;
    friend class GridDelegate;
    friend class GridExporter;
    friend class GridPrintLink;

    struct Column {
        GridColumn def;
        int source = -1;  // model column, -1 when the field is missing
        int width = 80;
        bool visible = true;
        int band = 0;
        int row = 0;
        DisplayFormat format;
        // No width given by the code, a stored layout or the user: the grid
        // sizes it to its caption and the texts of its records.
        bool measure = false;
        bool contentSeen = false;  // measured with a text to look at
    };

  public:
    // Geometry of one record, shared by the view, the header, the footers
    // and the printer. x is measured from the left edge of the first column.
    struct Cell {
        int column;  // index into columns_
        int band;
        int line;
        int x;
        int width;
    };
    struct BandSpan {
        int band;
        int x;
        int width;
    };
    struct Layout {
        int lines = 1;
        bool multiLine = false;
        std::vector<Cell> cells;  // visible columns, display order
        std::vector<BandSpan> bands;
        int width = 0;
    };
    const Layout& layout() const;
    int lineHeight() const;
    int recordHeight() const;
    int previewHeight() const;

  private:
    struct LayoutState {
        std::vector<QString> order;  // column ids, display order
        std::map<QString, int> widths;
        std::map<QString, bool> visible;
        std::map<QString, std::pair<int, int>> place;  // band, line
        std::vector<ColumnOrder> groups;
        std::vector<ColumnOrder> sort;
        // Columns the grid sizes to their texts (their width is no choice
        // of the user's, and is not kept).
        std::set<QString> measured;
        // The same layout as `o`, the widths the grid chooses aside.
        bool sameAs(const LayoutState& o) const;
    };

    int indexOf(const QString& id) const;
    // Width of the indentation of grouped records.
    int indentWidth() const;
    int firstVisibleSection() const;
    QStringList modelFields() const;
    void buildAutoColumns();
    int columnOfSource(int source) const;
    // Whether the model column `source` has a cell in the record layout.
    bool isSourceShown(int source) const;
    void resolveColumns();
    // How the columns whose width is the grid's to choose are fitted to
    // their texts: those still waiting for a text, growing to the records
    // added, afresh to the first records (read again), or afresh on the
    // first show (in the font then in force).
    enum class Fit { None, Waiting, Grow, Refit, FirstShow };
    // Sizes those columns to their caption and the texts of the first
    // records, or (Grow) of the records `first` to `last` added.
    void measureColumns(Fit fit, int first = 0, int last = -1);
    int summaryTextsWidth(const QString& id, const QFontMetrics& fm) const;
    // Fits them (Grow or Refit) once the records of the present change are
    // all in.
    void fitColumnsWhenRecordsCome(Fit fit, int first = 0, int last = -1);
    void applyColumnsToView();
    void invalidateLayout();
    // Per column (index into columns_): shown in the record layout.
    std::vector<bool> columnsShown() const;
    void syncHeaderSections();
    void applyGrouping();
    void applySort();
    void applySummaries();
    void applyFilter();
    void applyAutoWidth();
    void updateChrome();
    void updateRowHeights();
    void emitLayoutEdited();
    LayoutState currentState() const;
    void applyState(const LayoutState& state);
    QVariant sourceValue(int sourceRow, int column) const;
    QString formatValue(const QVariant& value, int column, int sourceRow) const;
    // A total's value as its format (or its column's) shows it.
    QString formatSummary(const SummaryItem& item, const QVariant& value) const;
    QString lookupText(int column, const QVariant& key) const;
    // The index of a look-up column's list; nullptr for other columns.
    LookupIndex* lookupIndex(int column) const;
    bool isCellEditable(const QModelIndex& proxyIndex) const;
    EditorKind editorKind(int column, const QVariant& value) const;
    bool appendRecord();
    // Whether the focused record is a new one nobody typed into.
    bool onBlankNewRecord() const;
    // The editable cell `step` places from `from` in the entry order (1:
    // the next, -1: the previous), crossing into the next or previous
    // record; invalid past the first or last. With an invalid `from`, the
    // first editable cell of the first record (step 1) or the last of the
    // last one.
    QModelIndex entryCell(const QModelIndex& from, int step) const;
    // The first editable cell of the record of `record` (invalid: none).
    QModelIndex firstEntryCell(const QModelIndex& record) const;
    bool entryActive() const { return entryKeys_ && editable_; }
    // An empty grid's first record, added by a key or a click and focused
    // on its first editable cell; false when none could be added.
    bool startFirstRecord();
    // Opens the groups that hold the row of `index`.
    void openGroupsAround(const QModelIndex& index);
    void onCurrentChanged(const QModelIndex& current);
    void onDataSetRowChanged(int row);
    void keyboardSearch(const QString& text, int direction);
    void clearSearch() { searchText_.clear(); }
    CellStyle cellStyle(const CellInfo& info, bool selected, int column) const;
    void dropColumn(const QString& id, int band, int line, const QString& beforeId);

    QPointer<QAbstractItemModel> model_;
    GroupingProxyModel* proxy_ = nullptr;
    GridView* view_ = nullptr;
    GridDelegate* delegate_ = nullptr;
    GridHeader* header_ = nullptr;
    GroupByBox* groupBox_ = nullptr;
    GridFooter* footer_ = nullptr;
    RowIndicator* indicator_ = nullptr;
    FieldChooser* chooser_ = nullptr;
    QPointer<QMenu> contextMenu_;

    bool autoColumns_ = true;
    std::vector<Column> columns_;
    std::vector<int> order_;  // indices into columns_, display order
    std::vector<GridBand> bands_;
    std::vector<ColumnOrder> sort_;
    std::vector<ColumnOrder> groups_;
    std::vector<ColumnOrder> modelGroups_;
    std::vector<SummaryItem> summaries_;
    std::map<QString, QString> filters_;  // column id -> condition

    mutable Layout layout_;
    mutable bool layoutValid_ = false;

    Look look_ = Look::Flat;
    bool showBands_ = true;
    bool showHeaders_ = true;
    bool showGridLines_ = true;
    bool autoWidth_ = false;
    bool autoFilter_ = false;
    bool loadAll_ = true;
    bool previewVisible_ = false;
    QString previewField_;
    int previewLines_ = 3;
    int previewMaxChars_ = 250;
    bool footerVisible_ = false;
    bool rowSelect_ = true;
    bool multiSelect_ = true;
    bool editable_ = false;
    bool allowAppend_ = false;
    bool entryKeys_ = false;
    QString placeholder_;
    qint64 expandLimit_ = -1;
    QString searchText_;

    CellStyler styler_;
    KeyHandler keyHandler_;
    AppendHandler appendHandler_;

    std::unique_ptr<LayoutState> defaultState_;
    bool defaultFinal_ = false;
    bool syncingCurrent_ = false;
    bool applyingWidths_ = false;
    bool shownOnce_ = false;
    Fit fitPending_ = Fit::None;
    int fitFirst_ = 0;
    int fitLast_ = -1;
    std::vector<QMetaObject::Connection> modelConnections_;
    // One index per look-up list (model, key and text field), kept while
    // the grid lives and read again only when its model changes.
    mutable std::vector<QPointer<LookupIndex>> lookupIndexes_;
};

}  // namespace grid
