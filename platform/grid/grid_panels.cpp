/*
 * Paints and drives the helper widgets around a data grid: the strip of group chips, the footer
 * with totals, the row indicator and the chooser of hidden columns. They hold a pointer to the
 * grid and read its groups, layout and columns afresh when they paint, so they keep little state
 * beyond a press or drop position. Columns move between them as drag data carrying a column id and
 * its origin, and the widget that receives the drop changes the grid through groupBy, ungroup or
 * setColumnVisible. The footer and the indicator line up with the tree view by translating its
 * viewport coordinates into their own.
 */
#include "platform/grid/grid_internal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

namespace grid {

namespace {

// Where the tree view's viewport starts, in a sibling widget's coordinates.
QPoint viewportOrigin(const DataGrid* grid, const QWidget* in) {
    const QTreeView* view = grid->view();
    // pos() is relative to the parent, so the result holds only for a direct child of the grid. A
    // viewport at (14, 60) and a widget at (0, 30) give (14, 30).
    return view->viewport()->mapTo(const_cast<DataGrid*>(grid), QPoint(0, 0)) - in->pos();
}

}  // namespace

// ----- GroupByBox

GroupByBox::GroupByBox(DataGrid* grid) : QWidget(grid), grid_(grid) {
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Each chip after the first sits half a line lower, so only half a line is added for it. With a
// line height of 20, three groups need 14 + 20 + 20 = 54: the last chip ends at 47, leaving the
// same 7 pixels below as above the first.
QSize GroupByBox::sizeHint() const {
    const int lineH = grid_->lineHeight();
    const int n = int(grid_->groups_.size());
    return QSize(200, 14 + lineH + std::max(0, n - 1) * lineH / 2);
}

// Finds a chip by adding up the widths of the chips before it, so painting and hit tests agree as
// long as both come through here. A level outside the groups gives a null rectangle, which
// contains no point.
QRect GroupByBox::chipRect(int level) const {
    const int lineH = grid_->lineHeight();
    int x = 8;
    for (int k = 0; k <= level && k < int(grid_->groups_.size()); ++k) {
        // The extra 30 pixels hold the text insets and the sort arrow that paintEvent places at
        // the right end.
        const int w =
            fontMetrics().horizontalAdvance(grid_->caption(grid_->groups_[std::size_t(k)].column)) +
            30;
        if (k == level) {
            return QRect(x, 7 + k * lineH / 2, w, lineH);
        }
        x += w + 8;
    }
    return QRect();
}

int GroupByBox::levelAt(const QPoint& p) const {
    for (int k = 0; k < int(grid_->groups_.size()); ++k) {
        if (chipRect(k).contains(p)) {
            return k;
        }
    }
    return -1;
}

// Turns a position into an insert level from 0 to the number of groups. Chip centres grow with k,
// so the last centre left of the point decides; y plays no part. With centres at 50 and 150, x =
// 100 gives level 1 and x = 200 gives level 2.
int GroupByBox::dropLevel(const QPoint& p) const {
    int level = 0;
    for (int k = 0; k < int(grid_->groups_.size()); ++k) {
        if (p.x() > chipRect(k).center().x()) {
            level = k + 1;
        }
    }
    return level;
}

void GroupByBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const LookColors colors = lookColors(grid_->look_, palette());
    p.fillRect(rect(), colors.groupPanel);
    const auto& groups = grid_->groups_;
    if (groups.empty()) {
        p.setPen(colors.groupPanelText);
        p.drawText(rect().adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Drag a column header here to group by that column"));
    }
    for (int k = 0; k < int(groups.size()); ++k) {
        const QRect r = chipRect(k);
        if (k > 0) {
            // The staircase line from the outer group to this one.
            const QRect prev = chipRect(k - 1);
            p.setPen(colors.groupPanelText);
            p.drawLine(prev.left() + 10, prev.bottom(), prev.left() + 10, r.center().y());
            p.drawLine(prev.left() + 10, r.center().y(), r.left(), r.center().y());
        }
        paintHeaderBox(&p, r, grid_->look_, palette(), this, false, pressLevel_ == k);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(r.adjusted(6, 0, -18, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   grid_->caption(groups[std::size_t(k)].column));
        paintSortArrow(&p, QRect(r.right() - 15, r.top(), 10, r.height()),
                       groups[std::size_t(k)].order, palette().color(QPalette::ButtonText));
    }
    // Not negative only while a column is dragged over the box.
    if (dropLevel_ >= 0) {
        int x = 6;
        if (!groups.empty()) {
            // The marker stands in the middle of the 8 pixel gap before the chip, or just after
            // the last chip when the drop would append.
            x = dropLevel_ < int(groups.size()) ? chipRect(dropLevel_).left() - 4
                                                : chipRect(int(groups.size()) - 1).right() + 4;
        }
        p.setPen(QPen(Qt::red, 2));
        p.drawLine(x, 4, x, height() - 4);
    }
}

// A press only remembers the chip. Whether it becomes a sort or a drag is settled by the release
// or by the distance moved.
void GroupByBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressLevel_ = levelAt(event->position().toPoint());
        pressPos_ = event->position().toPoint();
        update();
    }
}

void GroupByBox::mouseMoveEvent(QMouseEvent* event) {
    // Below the platform's drag distance the press still counts as a click, so a slightly shaky
    // hand sorts instead of dragging.
    if (pressLevel_ < 0 || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - pressPos_).manhattanLength() <
            QApplication::startDragDistance()) {
        return;
    }
    // The id is copied out first, because a drop handler may rearrange the groups while exec()
    // below is still running.
    const QString id = grid_->groups_[std::size_t(pressLevel_)].column;
    // Cleared before the drag starts, so that a later release is not taken for a click on the
    // chip.
    pressLevel_ = -1;
    update();
    auto* drag = new QDrag(this);
    drag->setMimeData(makeColumnMime(grid_, id, DragOrigin::GroupBox));
    // A group dragged off to nowhere stops grouping.
    if (drag->exec(Qt::MoveAction) == Qt::IgnoreAction) {
        grid_->ungroup(id);
    }
}

void GroupByBox::mouseReleaseEvent(QMouseEvent* event) {
    const int level = pressLevel_;
    pressLevel_ = -1;
    update();
    // levelAt returns only existing levels or -1, so this comparison also proves that level is
    // still a valid index into the groups.
    if (level >= 0 && level == levelAt(event->position().toPoint())) {
        // A copy, so the column and order stay put whatever sortBy does to the groups.
        const DataGrid::ColumnOrder g = grid_->groups_[std::size_t(level)];
        grid_->sortBy(g.column,
                      g.order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

void GroupByBox::dragEnterEvent(QDragEnterEvent* event) {
    const QString id = columnFromMime(grid_, event->mimeData());
    const GridColumn* c = grid_->column(id);
    // Data that names no known column, or a column barred from grouping, is refused on entry. The
    // move handler can then accept without asking again, since Qt sends moves only to a widget
    // that accepted the enter.
    if (c && c->allowGrouping) {
        event->acceptProposedAction();
    }
}

void GroupByBox::dragMoveEvent(QDragMoveEvent* event) {
    dropLevel_ = dropLevel(event->position().toPoint());
    update();
    event->acceptProposedAction();
}

void GroupByBox::dragLeaveEvent(QDragLeaveEvent*) {
    dropLevel_ = -1;
    update();
}

void GroupByBox::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the marker has to be cleared here too.
    dropLevel_ = -1;
    update();
    const QString id = columnFromMime(grid_, event->mimeData());
    if (id.isEmpty()) {
        return;
    }
    dropColumnAt(id, event->position().toPoint());
    event->acceptProposedAction();
}

// Inserts the column at the place under pos, or moves it there if it already groups, in which case
// it keeps its sort order. A new group starts ascending. With groups A, B, C, dropping A behind C
// gives level 3, lowered to 2 because A leaves a place before it; dropping C in front of A stays
// at 0.
void GroupByBox::dropColumnAt(const QString& id, const QPoint& pos) {
    int level = dropLevel(pos);
    Qt::SortOrder order = Qt::AscendingOrder;
    for (int k = 0; k < int(grid_->groups_.size()); ++k) {
        if (grid_->groups_[std::size_t(k)].column.compare(id, Qt::CaseInsensitive) == 0) {
            order = grid_->groups_[std::size_t(k)].order;
            if (k < level) {
                --level;  // its own place is taken out first
            }
        }
    }
    grid_->groupBy(id, level, order);
}

// ----- GridFooter

GridFooter::GridFooter(DataGrid* grid) : QWidget(grid), grid_(grid) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize GridFooter::sizeHint() const {
    // The 4 extra pixels are split by paintEvent, which starts the first line at y = 2.
    return QSize(200, grid_->layout().lines * grid_->lineHeight() + 4);
}

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const LookColors colors = lookColors(grid_->look_, palette());
    p.fillRect(rect(), colors.footer);
    const QPoint origin = viewportOrigin(grid_, this);
    // Where layout position 0 falls in this widget. Subtracting the header's scroll offset makes
    // the totals follow the columns: with the viewport at 14 and an offset of 100, ox is -86 and a
    // cell at 120 belongs at 34.
    const int ox = origin.x() - grid_->header_->offset();
    const int lineH = grid_->lineHeight();
    // Keeps cells that are scrolled partly out of view from painting beside the viewport.
    p.setClipRect(QRect(origin.x(), 0, grid_->view_->viewport()->width(), height()));
    for (int s = 0; s < int(grid_->summaries_.size()); ++s) {
        const SummaryItem& item = grid_->summaries_[std::size_t(s)];
        if (!item.inFooter || item.kind == SummaryKind::None) {
            continue;
        }
        const int c = grid_->indexOf(item.shownUnder());
        // A summary whose column has no cell in the current layout draws nothing.
        for (const DataGrid::Cell& cell : grid_->layout().cells) {
            if (cell.column != c) {
                continue;
            }
            const QRect r(ox + cell.x + 1, 2 + cell.line * lineH + 1, cell.width - 2, lineH - 2);
            p.setPen(colors.headerLine);
            // A one pixel pen draws the right and bottom edges just outside the rectangle, hence
            // the shrink by one.
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(palette().color(QPalette::Text));
            p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                       grid_->summaryText(s));
        }
    }
}

// ----- RowIndicator

RowIndicator::RowIndicator(DataGrid* grid) : QWidget(grid), grid_(grid) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFixedWidth(14);
}

void RowIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const LookColors colors = lookColors(grid_->look_, palette());
    const QPoint origin = viewportOrigin(grid_, this);
    const int top = origin.y();
    p.fillRect(rect(), palette().color(QPalette::Base));
    // The space above the viewport lies beside the column header, so it is filled with a matching
    // header box.
    if (top > 0) {
        paintHeaderBox(&p, QRect(0, 0, width(), top), grid_->look_, palette(), this);
    }
    GridView* view = grid_->view_;
    const QModelIndex current = view->currentIndex();
    const int vh = view->viewport()->height();
    p.setClipRect(QRect(0, top, width(), vh));
    // Starts at the topmost visible row and steps down, so the work depends on the rows in view
    // and not on the size of the model.
    for (QModelIndex i = view->indexAt(QPoint(0, 0)); i.isValid(); i = view->indexBelow(i)) {
        const QRect row = view->rowRect(i);
        if (!row.isValid() || row.top() > vh) {
            break;
        }
        const QRect r(0, top + row.top(), width(), row.height());
        paintHeaderBox(&p, r, grid_->look_, palette(), this);
        // Compares row and parent rather than whole indexes, since the current index may lie in
        // another column of the same row.
        if (current.isValid() && current.row() == i.row() && current.parent() == i.parent()) {
            // The focused record: a triangle, or a pencil while edited.
            p.setPen(colors.headerText);
            p.setBrush(colors.headerText);
            const QPoint c = r.center();
            if (view->isEditing()) {
                p.drawLine(c.x() - 3, c.y() + 3, c.x() + 3, c.y() - 3);
                p.drawLine(c.x() - 4, c.y() + 4, c.x() - 2, c.y() + 4);
            } else {
                QPolygon tri;
                tri << QPoint(c.x() - 2, c.y() - 4) << QPoint(c.x() + 2, c.y())
                    << QPoint(c.x() - 2, c.y() + 4);
                p.drawPolygon(tri);
            }
        }
    }
}

void RowIndicator::mousePressEvent(QMouseEvent* event) {
    GridView* view = grid_->view_;
    // The reverse of the shift used for painting: a click at y = 80 with the viewport at 30 asks
    // for viewport position 50. A click below the last row finds no index and leaves the current
    // row alone.
    const int y = event->position().toPoint().y() - viewportOrigin(grid_, this).y();
    const QModelIndex i = view->indexAt(QPoint(0, y));
    if (i.isValid()) {
        view->setCurrentIndex(i);
    }
}

// ----- FieldChooser

FieldChooserList::FieldChooserList(DataGrid* grid, QWidget* parent)
    : QListWidget(parent), grid_(grid) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDefaultDropAction(Qt::MoveAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// Replaces the stock item drag, which would remove the item itself after a move. Here the list
// changes only through refill, and a drag that ends nowhere simply leaves the column hidden.
void FieldChooserList::startDrag(Qt::DropActions) {
    QListWidgetItem* item = currentItem();
    if (!item) {
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(
        makeColumnMime(grid_, item->data(Qt::UserRole).toString(), DragOrigin::Chooser));
    drag->exec(Qt::MoveAction);
}

void FieldChooserList::dragEnterEvent(QDragEnterEvent* event) {
    // Starting from Chooser means the drop is refused unless the data names another origin.
    // Columns that come from this list have nothing to gain by returning to it.
    DragOrigin origin = DragOrigin::Chooser;
    if (!columnFromMime(grid_, event->mimeData(), &origin).isEmpty() &&
        origin != DragOrigin::Chooser) {
        event->acceptProposedAction();
    }
}

void FieldChooserList::dragMoveEvent(QDragMoveEvent* event) {
    DragOrigin origin = DragOrigin::Chooser;
    if (!columnFromMime(grid_, event->mimeData(), &origin).isEmpty() &&
        origin != DragOrigin::Chooser) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

// The base class is not called, so Qt inserts no item of its own; the drop acts on the grid alone.
void FieldChooserList::dropEvent(QDropEvent* event) {
    DragOrigin origin = DragOrigin::Chooser;
    const QString id = columnFromMime(grid_, event->mimeData(), &origin);
    if (id.isEmpty() || origin == DragOrigin::Chooser) {
        return;
    }
    dropColumn(id, origin);
    event->acceptProposedAction();
}

void FieldChooserList::dropColumn(const QString& id, DragOrigin origin) {
    grid_->setColumnVisible(id, false);
    // A column from the group box must also stop grouping here. The group box sees an accepted
    // drop and leaves its group in place, and refill would go on skipping the column as grouped.
    if (origin == DragOrigin::GroupBox) {
        grid_->ungroup(id);
    }
}

// Qt::Tool makes this a floating window even though the grid is its parent and owner.
FieldChooser::FieldChooser(DataGrid* grid)
    : QWidget(grid, Qt::Tool), grid_(grid), list_(new FieldChooserList(grid, this)) {
    setWindowTitle(QStringLiteral("Customize"));
    setObjectName(QStringLiteral("fieldChooser"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* label = new QLabel(QStringLiteral("Columns"), this);
    layout->addWidget(label);
    layout->addWidget(list_);
    resize(180, 260);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The id is read into its own string before the call, so it does not depend on the item
        // living through a refill.
        grid_->setColumnVisible(item->data(Qt::UserRole).toString(), true);
    });
}

// Rebuilds the list from the grid's columns. It offers those with a source that are neither
// visible nor in use for grouping, and sorts them by caption, so the spot where a column was
// dropped has no effect on its place.
void FieldChooser::refill() {
    list_->clear();
    for (const DataGrid::Column& c : grid_->columns_) {
        const QString id = c.def.id();
        bool grouped = false;
        for (const DataGrid::ColumnOrder& g : grid_->groups_) {
            grouped |= g.column.compare(id, Qt::CaseInsensitive) == 0;
        }
        if (c.source < 0 || grouped || grid_->isColumnVisible(id)) {
            continue;
        }
        // Passing the list as parent also appends the item. The id goes into UserRole because the
        // caption is only for display; dragging and double clicking read the id from there.
        auto* item = new QListWidgetItem(grid_->caption(id), list_);
        item->setData(Qt::UserRole, id);
    }
    list_->sortItems();
}

void FieldChooser::hideQuietly() {
    quiet_ = true;
    hide();
    quiet_ = false;
}

void FieldChooser::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (!quiet_) {
        // The signals are the grid's own, so listeners connect to the grid and need not know this
        // window.
        emit grid_->fieldChooserVisibleChanged(false);
        emit grid_->fieldChooserClosed();
    }
}

}  // namespace grid
