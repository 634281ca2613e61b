#pragma once

// Parts of DataGrid that are not used on their own: the tree view that
// draws the records, the header with bands and the filter row, the
// group-by box, the footer, the row indicator, the field chooser and the
// cell editors.

#include "platform/grid/data_grid.h"

#include <QHeaderView>
#include <QListWidget>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>

class QComboBox;
class QMimeData;

namespace grid {

// Drags of columns between the header, the group-by box and the field
// chooser carry the column id and the grid they belong to.
inline constexpr const char* kColumnMime = "application/x-tallivex-grid-column";
enum class DragOrigin { Header, GroupBox, Chooser };
QMimeData* makeColumnMime(const DataGrid* grid, const QString& id, DragOrigin origin);
// The column id of a drag of this grid's columns; empty for anything else.
QString columnFromMime(const DataGrid* grid, const QMimeData* mime, DragOrigin* origin = nullptr);

// Model column of a field: a data set model's field list, the header's
// field-name role or the header text, ignoring case; -1 when absent.
int findModelField(QAbstractItemModel* model, const QString& field);

// Colours of the three looks.
struct LookColors {
    QColor headerFace;
    QColor headerLine;
    QColor headerText;
    QColor groupRow;
    QColor gridLine;
    QColor footer;
    QColor groupPanel;
    QColor groupPanelText;
};
LookColors lookColors(Look look, const QPalette& palette);
// Paints a header-like box in the look (headers, bands, group-box chips).
void paintHeaderBox(QPainter* p, const QRect& r, Look look, const QPalette& palette, QWidget* w,
                    bool hot = false, bool pressed = false);
// A small sort arrow.
void paintSortArrow(QPainter* p, const QRect& r, Qt::SortOrder order, const QColor& color);

class GridView : public QTreeView {
    Q_OBJECT
  public:
    explicit GridView(DataGrid* grid);

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void keyboardSearch(const QString& search) override;
    // Left edge of the records (x of layout 0) in viewport coordinates.
    int originX() const;
    // Width of the indentation of a row.
    int indentOf(const QModelIndex& index) const;
    // The whole row of `index` (all its lines), viewport coordinates.
    QRect rowRect(const QModelIndex& index) const;
    // Rectangle of a grid column's cell on the row of `index`, viewport coordinates.
    QRect cellRect(const QModelIndex& index, int column) const;
    bool isEditing() const { return state() == EditingState; }
    // Lays the rows out again before the view is next painted or asked
    // where a row is: a grid changing its columns, summaries and chrome in
    // one go lays out its (maybe tens of thousands of) rows once, not once
    // a step.
    void requestLayout() { scheduleDelayedItemsLayout(); }
    // Brings the row into sight; a hidden view does so when it is shown,
    // rather than laying out every row now for a place nobody sees.
    void scrollToWhenShown(const QModelIndex& index);
    // Opens every group row (and no record) in one layout pass; with a
    // model's own groups, the last level's groups only while the records
    // they hold stay within `limit` (-1: no limit). False when it held back.
    bool expandGroups(qint64 limit, qint64* records);

  protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void updateGeometries() override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    bool focusNextPrevChild(bool next) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // Tab in a grid records are typed into: the next or previous editable
    // cell; false at the end (the key leaves the grid).
    bool stepEntry(bool forward);
    // Focus to the control before or after the grid.
    void leaveGrid(bool forward);
    void paintRecord(QPainter* p, const QRect& row, const QModelIndex& index) const;
    void paintGroup(QPainter* p, const QRect& row, const QModelIndex& index) const;
    void paintGroupFooter(QPainter* p, const QRect& row, const QModelIndex& index) const;
    bool toggleCheck(const QModelIndex& index);

    DataGrid* grid_;
    QPersistentModelIndex scrollOnShow_;
};

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit GridDelegate(DataGrid* grid);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Why the text in a cell editor cannot be written to its cell (a
    // look-up text that names no row, a number that is none); empty when it
    // can.
    QString refusal(QWidget* editor) const;
    // Says a refusal: in the window's status bar, in a tip at the cell, with
    // a beep; remembered until the user puts the text right, leaves it with
    // Escape or it is taken.
    void tell(QWidget* editor, const QString& text) const;
    void untell() const;
    QString told() const { return told_; }
    // A look-up text that several rows share: the list opens on them, for
    // the user to choose one.
    void offerChoices(QWidget* editor) const;
    // The editor open in the grid; nullptr when none is.
    QWidget* openEditor() const;
    // Writes the open editor's text to its cell and closes it; a text that
    // cannot be written stays, told and selected, the focus in it (false,
    // with the refusal in `why`).
    bool settle(QString* why);

  protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

  private:
    // The keys that leave a cell editor or move to another record; true
    // when handled here.
    bool lineKeys(QWidget* editor, QKeyEvent* key);

    DataGrid* grid_;
    mutable QPointer<QWidget> editor_;
    mutable QString told_;
};

class GridHeader : public QHeaderView {
    Q_OBJECT
  public:
    explicit GridHeader(DataGrid* grid);
    QSize sizeHint() const override;
    int bandsHeight() const;
    int captionsHeight() const;
    int filterHeight() const;
    int totalHeight() const { return bandsHeight() + captionsHeight() + filterHeight(); }
    // Whether the user is dragging the edge of a column: a section resized
    // otherwise (hidden, laid out again) is no width the user chose.
    bool isUserResizing() const { return userResizing_; }
    // Closes an open filter editor, keeping what was chosen.
    void closeFilterEditor();
    // What a column dropped at `pos` does: it is shown (and ungrouped) there.
    void dropColumnAt(const QString& id, const QPoint& pos);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    enum class Area { None, Band, Caption, Filter };
    struct Hit {
        Area area = Area::None;
        int column = -1;  // index into the grid's columns
        int band = -1;
    };
    Hit hitTest(const QPoint& p) const;
    bool onResizeHandle(int x) const;
    struct DropTarget {
        int band = 0;
        int line = 0;
        QString before;
        int markerX = -1;
        int markerY = 0;
    };
    DropTarget dropTarget(const QPoint& p) const;
    void openFilterEditor(int column);

    DataGrid* grid_;
    int pressColumn_ = -1;
    bool userResizing_ = false;
    QPoint pressPos_;
    int hotColumn_ = -1;
    int dropMarkerX_ = -1;
    int dropMarkerY_ = 0;
    QPointer<QComboBox> filterEditor_;
};

class GroupByBox : public QWidget {
    Q_OBJECT
  public:
    explicit GroupByBox(DataGrid* grid);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QRect chipRect(int level) const;
    // What a column dropped at `pos` does: it groups at that level.
    void dropColumnAt(const QString& id, const QPoint& pos);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    int levelAt(const QPoint& p) const;
    int dropLevel(const QPoint& p) const;

    DataGrid* grid_;
    int pressLevel_ = -1;
    QPoint pressPos_;
    int dropLevel_ = -1;
};

class GridFooter : public QWidget {
    Q_OBJECT
  public:
    explicit GridFooter(DataGrid* grid);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    DataGrid* grid_;
};

class RowIndicator : public QWidget {
    Q_OBJECT
  public:
    explicit RowIndicator(DataGrid* grid);
    QSize sizeHint() const override { return QSize(14, 10); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    DataGrid* grid_;
};

class FieldChooserList : public QListWidget {
    Q_OBJECT
  public:
    explicit FieldChooserList(DataGrid* grid, QWidget* parent);
    // What a column dropped here does: it is hidden (and ungrouped).
    void dropColumn(const QString& id, DragOrigin origin);

  protected:
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    DataGrid* grid_;
};

class FieldChooser : public QWidget {
    Q_OBJECT
  public:
    explicit FieldChooser(DataGrid* grid);
    void refill();
    // Hides the window without telling the grid the user closed it.
    void hideQuietly();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    DataGrid* grid_;
    FieldChooserList* list_;
    bool quiet_ = false;
};

}  // namespace grid
