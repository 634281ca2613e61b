#include "platform/db/currency.h"
#include "platform/db/dataset_model.h"
#include "platform/db/sql_value.h"
#include "platform/format/typed_number.h"
#include "platform/grid/grid_internal.h"
#include "platform/grid/lookup_edit.h"
#include "platform/grid/lookup_index.h"
#include "platform/widgets/date_edit.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStatusTipEvent>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextCursor>
#include <QToolTip>
#include <QTreeView>

#include <algorithm>
#include <climits>
#include <cmath>

namespace grid {

namespace {

int firstVisibleSection(const QHeaderView* h) {
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical)) {
            return logical;
        }
    }
    return -1;
}

Qt::Alignment cellAlignment(const GridColumn& def, const QAbstractItemModel* m,
                            const QModelIndex& source) {
    Qt::Alignment a = def.alignment;
    if (a == Qt::Alignment()) {
        const QVariant fromModel = m ? m->data(source, Qt::TextAlignmentRole) : QVariant();
        a = fromModel.isValid() ? Qt::Alignment(fromModel.toInt()) : Qt::AlignLeft;
    }
    if ((a & Qt::AlignVertical_Mask) == 0) {
        a |= Qt::AlignVCenter;
    }
    return a;
}

// A plus or minus box, the same in every style and on paper.
void paintExpandBox(QPainter* p, const QRect& slot, bool expanded, const QColor& color) {
    const int size = 9;
    const QRect box(slot.center().x() - size / 2, slot.center().y() - size / 2, size - 1, size - 1);
    p->save();
    p->setPen(color);
    p->setBrush(Qt::white);
    p->drawRect(box);
    const int cy = box.center().y();
    const int cx = box.center().x();
    p->drawLine(box.left() + 2, cy, box.right() - 2, cy);
    if (!expanded) {
        p->drawLine(cx, box.top() + 2, cx, box.bottom() - 2);
    }
    p->restore();
}

}  // namespace

// ----- GridView

GridView::GridView(DataGrid* grid) : QTreeView(grid), grid_(grid) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
    // Expanding by mouse and keyboard is done here, where the boxes are drawn.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setIndentation(18);
    setSortingEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setFrameShape(QFrame::StyledPanel);
}

int GridView::originX() const {
    return -header()->offset();
}

int GridView::indentOf(const QModelIndex& index) const {
    const auto* proxy = grid_->proxy_;
    if (proxy->grouping().empty()) {
        return 0;
    }
    switch (proxy->rowKind(index)) {
        case RowKind::Record:
            return int(proxy->grouping().size()) * indentation();
        case RowKind::Group:
        case RowKind::GroupFooter:
            return (proxy->groupLevel(index) + 1) * indentation();
    }
    return 0;
}

bool GridView::expandGroups(qint64 limit, qint64* records) {
    // QTreeView::expandAll() keeps every item, records included, as a
    // persistent index; and expanding groups one by one lays the rows out
    // once per group. With a layout pending, expand() only records the
    // group, and the one layout follows.
    scheduleDelayedItemsLayout();
    auto* proxy = grid_->proxy_;
    const bool own = proxy->hasSourceGroups();
    const int lastLevel = int(proxy->grouping().size()) - 1;
    std::vector<QModelIndex> last;  // groups of the last level, held back to count them
    qint64 held = 0;
    std::vector<QModelIndex> stack{QModelIndex()};
    while (!stack.empty()) {
        const QModelIndex parent = stack.back();
        stack.pop_back();
        // A model with its own groups is told to read a group as it opens
        // (a model may count the records of its last groups and read them
        // only as they come into sight).
        proxy->fetchGroup(parent);
        const int n = proxy->rowCount(parent);
        if (n == 0 || proxy->rowKind(proxy->index(0, 0, parent)) != RowKind::Group) {
            continue;
        }
        for (int r = 0; r < n; ++r) {
            const QModelIndex child = proxy->index(r, 0, parent);
            if (proxy->rowKind(child) != RowKind::Group) {
                continue;
            }
            if (own && limit >= 0 && proxy->groupLevel(child) == lastLevel) {
                // Counted as the model tells it, nothing read for it.
                last.push_back(child);
                held += proxy->rowCount(child);
                continue;
            }
            expand(child);
            stack.push_back(child);
        }
    }
    if (records) {
        *records = held;
    }
    const bool all = held <= limit || last.empty();
    if (all) {
        for (const QModelIndex& group : last) {
            expand(group);
        }
    }
    executeDelayedItemsLayout();
    return all;
}

QRect GridView::rowRect(const QModelIndex& index) const {
    const int anchor = firstVisibleSection(header());
    if (anchor < 0 || !index.isValid()) {
        return QRect();
    }
    const QRect row = QTreeView::visualRect(index.siblingAtColumn(anchor));
    if (!row.isValid()) {
        return QRect();
    }
    return QRect(originX(), row.top(), std::max(grid_->layout().width, viewport()->width()),
                 row.height());
}

QRect GridView::cellRect(const QModelIndex& index, int column) const {
    const int anchor = firstVisibleSection(header());
    if (anchor < 0 || column < 0) {
        return QRect();
    }
    const QRect row = QTreeView::visualRect(index.siblingAtColumn(anchor));
    if (!row.isValid()) {
        return QRect();
    }
    const DataGrid::Layout& l = grid_->layout();
    const int lineH = grid_->lineHeight();
    int minX = INT_MAX;
    for (const DataGrid::Cell& c : l.cells) {
        minX = std::min(minX, c.x);
    }
    for (const DataGrid::Cell& c : l.cells) {
        if (c.column != column) {
            continue;
        }
        QRect r(originX() + c.x, row.top() + c.line * lineH, c.width, lineH);
        if (c.x == minX) {
            r.setLeft(r.left() + indentOf(index));
        }
        return r;
    }
    return QRect();
}

QRect GridView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model()) {
        return QRect();
    }
    if (grid_->proxy_->rowKind(index) == RowKind::Record) {
        return cellRect(index, grid_->columnOfSource(index.column()));
    }
    const int anchor = firstVisibleSection(header());
    if (anchor < 0) {
        return QRect();
    }
    const QRect row = QTreeView::visualRect(index.siblingAtColumn(anchor));
    if (!row.isValid()) {
        return QRect();
    }
    const int width = std::max(grid_->layout().width, viewport()->width() - originX());
    return QRect(originX(), row.top(), width, row.height());
}

QModelIndex GridView::indexAt(const QPoint& point) const {
    const int anchor = firstVisibleSection(header());
    if (anchor < 0) {
        return QModelIndex();
    }
    const QModelIndex row =
        QTreeView::indexAt(QPoint(header()->sectionViewportPosition(anchor) + 1, point.y()));
    if (!row.isValid()) {
        return QModelIndex();
    }
    if (grid_->proxy_->rowKind(row) != RowKind::Record) {
        return row;
    }
    const DataGrid::Layout& l = grid_->layout();
    for (const DataGrid::Cell& c : l.cells) {
        if (cellRect(row, c.column).contains(point)) {
            return row.siblingAtColumn(grid_->columns_[std::size_t(c.column)].source);
        }
    }
    // The indentation and the preview line belong to the row.
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.parent() == row.parent() && current.row() == row.row()) {
        return current;
    }
    return row.siblingAtColumn(
        l.cells.empty() ? anchor : grid_->columns_[std::size_t(l.cells[0].column)].source);
}

bool GridView::isIndexHidden(const QModelIndex& index) const {
    const int c = grid_->columnOfSource(index.column());
    if (c < 0) {
        return true;
    }
    for (const DataGrid::Cell& cell : grid_->layout().cells) {
        if (cell.column == c) {
            return false;
        }
    }
    return true;
}

QRegion GridView::visualRegionForSelection(const QItemSelection&) const {
    // Rows are drawn whole, so any change of the selection repaints them.
    return QRegion(viewport()->rect());
}

void GridView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const {
    switch (grid_->proxy_->rowKind(index)) {
        case RowKind::Record:
            paintRecord(painter, option.rect, index);
            break;
        case RowKind::Group:
            paintGroup(painter, option.rect, index);
            break;
        case RowKind::GroupFooter:
            paintGroupFooter(painter, option.rect, index);
            break;
    }
}

void GridView::paintRecord(QPainter* p, const QRect& row, const QModelIndex& index) const {
    const DataGrid::Layout& l = grid_->layout();
    const LookColors colors = lookColors(grid_->look_, palette());
    const int lineH = grid_->lineHeight();
    const int ox = originX();
    const int indent = indentOf(index);
    const QModelIndex source = grid_->proxy_->mapToSource(index);
    const int sourceRow = grid_->proxy_->recordOf(index);
    const QModelIndex current = currentIndex();
    const bool focusedRow =
        current.isValid() && current.row() == index.row() && current.parent() == index.parent();
    const bool rowSelected =
        selectionModel() && selectionModel()->isRowSelected(index.row(), index.parent());
    const int level = int(grid_->proxy_->grouping().size());

    if (indent > 0) {
        p->fillRect(QRect(ox, row.top(), indent, row.height()), palette().color(QPalette::Base));
    }
    for (const DataGrid::Cell& cell : l.cells) {
        const DataGrid::Column& col = grid_->columns_[std::size_t(cell.column)];
        const QModelIndex ci = index.siblingAtColumn(col.source);
        const QRect r = cellRect(index, cell.column);
        if (!r.isValid() || r.right() < 0 || r.left() > viewport()->width()) {
            continue;
        }
        const bool selected = grid_->rowSelect_
                                  ? rowSelected
                                  : (selectionModel() && selectionModel()->isSelected(ci));
        const bool focusCell = focusedRow && current.column() == col.source;
        CellInfo info;
        info.index = source.siblingAtColumn(col.source);
        info.sourceRow = sourceRow;
        info.column = col.def.id();
        info.kind = RowKind::Record;
        info.level = level;
        info.selected = selected;
        info.focused = focusCell;
        const CellStyle cs = grid_->cellStyle(info, selected, cell.column);
        p->fillRect(r, cs.background);
        const QVariant value = grid_->sourceValue(sourceRow, cell.column);
        if (grid_->editorKind(cell.column, value) == EditorKind::Check && !col.def.lookup.model &&
            !col.def.getText) {
            QStyleOptionButton box;
            box.state =
                QStyle::State_Enabled | (value.toBool() ? QStyle::State_On : QStyle::State_Off);
            const int size = style()->pixelMetric(QStyle::PM_IndicatorWidth);
            box.rect = QRect(r.center().x() - size / 2, r.center().y() - size / 2, size, size);
            style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, this);
        } else {
            const QString text = grid_->cellText(sourceRow, info.column);
            p->setFont(cs.font);
            p->setPen(cs.foreground);
            const QRect textRect = r.adjusted(3, 0, -3, 0);
            const Qt::Alignment align =
                cellAlignment(col.def, grid_->model_, source.siblingAtColumn(col.source));
            const QString shown =
                p->fontMetrics().elidedText(text.simplified(), Qt::ElideRight, textRect.width());
            p->drawText(textRect, int(align), shown);
        }
        if (grid_->showGridLines_) {
            p->setPen(colors.gridLine);
            p->drawLine(r.topRight(), r.bottomRight());
            p->drawLine(r.bottomLeft(), r.bottomRight());
        }
        if (focusCell && !grid_->rowSelect_ && hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.rect = r.adjusted(1, 1, -1, -1);
            focus.state = QStyle::State_HasFocus;
            focus.backgroundColor = cs.background;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p, this);
        }
    }
    const int preview = grid_->previewHeight();
    if (preview > 0) {
        const QRect pr(ox + indent, row.top() + l.lines * lineH, l.width - indent, preview);
        const QColor bg =
            rowSelected ? palette().color(QPalette::Highlight) : palette().color(QPalette::Base);
        p->fillRect(pr, bg);
        const QString text = grid_->previewText(sourceRow);
        p->setPen(rowSelected ? palette().color(QPalette::HighlightedText) : QColor(0, 0, 160));
        p->setFont(grid_->font());
        p->drawText(pr.adjusted(16, 2, -4, -2), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                    text);
        if (grid_->showGridLines_) {
            p->setPen(colors.gridLine);
            p->drawLine(pr.bottomLeft(), pr.bottomRight());
        }
    }
    if (focusedRow && grid_->rowSelect_ && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.rect =
            QRect(ox + indent, row.top(), l.width - indent, row.height()).adjusted(0, 0, -1, -1);
        focus.state = QStyle::State_HasFocus;
        focus.backgroundColor = palette().color(QPalette::Highlight);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p, this);
    }
}

void GridView::paintGroup(QPainter* p, const QRect& row, const QModelIndex& index) const {
    const LookColors colors = lookColors(grid_->look_, palette());
    const int ox = originX();
    const int level = grid_->proxy_->groupLevel(index);
    const int ind = indentation();
    const int width = std::max(grid_->layout().width, viewport()->width() - ox);
    const QRect r(ox, row.top(), width, row.height());
    const QModelIndex current = currentIndex();
    const bool focused =
        current.isValid() && current.row() == index.row() && current.parent() == index.parent();
    const bool selected =
        selectionModel() && selectionModel()->isRowSelected(index.row(), index.parent());

    p->fillRect(QRect(ox, r.top(), level * ind, r.height()), palette().color(QPalette::Base));
    const QRect body(ox + level * ind, r.top(), width - level * ind, r.height());
    CellInfo info;
    info.kind = RowKind::Group;
    info.level = level;
    info.selected = selected || focused;
    info.focused = focused;
    CellStyle style;
    style.font = grid_->font();
    style.background = colors.groupRow;
    style.foreground = palette().color(QPalette::Text);
    if (info.selected) {
        style.background = palette().color(QPalette::Highlight);
        style.foreground = palette().color(QPalette::HighlightedText);
    }
    if (grid_->styler_) {
        grid_->styler_(info, style);
    }
    p->fillRect(body, style.background);
    paintExpandBox(p, QRect(ox + level * ind, r.top(), ind, r.height()), isExpanded(index),
                   colors.headerLine);
    p->setFont(style.font);
    p->setPen(style.foreground);
    const QRect textRect(ox + (level + 1) * ind + 2, r.top(), width, r.height());
    p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, grid_->groupRowText(index));
    if (grid_->showGridLines_) {
        p->setPen(colors.gridLine);
        p->drawLine(body.bottomLeft(), body.bottomRight());
    }
}

void GridView::paintGroupFooter(QPainter* p, const QRect& row, const QModelIndex& index) const {
    const LookColors colors = lookColors(grid_->look_, palette());
    const int ox = originX();
    const int indent = indentOf(index);
    const DataGrid::Layout& l = grid_->layout();
    p->fillRect(QRect(ox, row.top(), indent, row.height()), palette().color(QPalette::Base));
    const QRect body(ox + indent, row.top(), std::max(0, l.width - indent), row.height());
    p->fillRect(body, colors.footer);
    p->setFont(grid_->font());
    for (int s = 0; s < int(grid_->summaries_.size()); ++s) {
        const SummaryItem& item = grid_->summaries_[std::size_t(s)];
        if (!item.inGroupFooter || item.kind == SummaryKind::None) {
            continue;
        }
        const int c = grid_->indexOf(item.shownUnder());
        const QRect r = c >= 0 ? cellRect(index, c) : QRect();
        if (!r.isValid()) {
            continue;
        }
        const QRect box = r.adjusted(1, 1, -1, -1);
        p->setPen(colors.headerLine);
        p->drawRect(box.adjusted(0, 0, -1, -1));
        p->setPen(palette().color(QPalette::Text));
        p->drawText(box.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                    grid_->summaryText(s, index));
    }
    if (grid_->showGridLines_) {
        p->setPen(colors.gridLine);
        p->drawLine(body.bottomLeft(), body.bottomRight());
    }
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    const auto* proxy = grid_->proxy_;
    const bool onGroup = current.isValid() && proxy->rowKind(current) == RowKind::Group;
    if (onGroup && (action == MoveLeft || action == MoveRight)) {
        // The tree keeps a group open by its first column.
        setExpanded(current.siblingAtColumn(0), action == MoveRight);
        return current;
    }
    const DataGrid::Layout& l = grid_->layout();
    // Cells of a record in reading order: line by line, left to right.
    std::vector<DataGrid::Cell> cells = l.cells;
    std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
        return a.line != b.line ? a.line < b.line : a.x < b.x;
    });
    const auto sourceOf = [this](const DataGrid::Cell& cell) {
        return grid_->columns_[std::size_t(cell.column)].source;
    };
    if (!grid_->rowSelect_ && !cells.empty() && current.isValid() &&
        proxy->rowKind(current) == RowKind::Record && (action == MoveHome || action == MoveEnd)) {
        // A grid of cells goes as a spreadsheet does: Home and End to the
        // first and last cell of the line, Ctrl+Home and Ctrl+End to the
        // first cell of the first line and the last of the last.
        QModelIndex record = current;
        if (modifiers & Qt::ControlModifier) {
            record = QTreeView::moveCursor(action, modifiers);
            while (record.isValid() && proxy->rowKind(record) != RowKind::Record) {
                record = action == MoveHome ? indexBelow(record) : indexAbove(record);
            }
            if (!record.isValid()) {
                return current;
            }
        }
        return record.siblingAtColumn(sourceOf(action == MoveHome ? cells.front() : cells.back()));
    }
    if (current.isValid() && proxy->rowKind(current) == RowKind::Record &&
        (action == MoveLeft || action == MoveRight || action == MoveNext ||
         action == MovePrevious)) {
        const int c = grid_->columnOfSource(current.column());
        int pos = 0;
        for (int k = 0; k < int(cells.size()); ++k) {
            if (cells[std::size_t(k)].column == c) {
                pos = k;
            }
        }
        const bool forward = action == MoveRight || action == MoveNext;
        const int next = pos + (forward ? 1 : -1);
        if (next >= 0 && next < int(cells.size())) {
            return current.siblingAtColumn(sourceOf(cells[std::size_t(next)]));
        }
        return current;
    }
    QModelIndex target = QTreeView::moveCursor(action, modifiers);
    // Footer rows are not stops of the cursor.
    while (target.isValid() && proxy->rowKind(target) == RowKind::GroupFooter) {
        const QModelIndex next = (action == MoveUp || action == MovePageUp || action == MoveHome)
                                     ? indexAbove(target)
                                     : indexBelow(target);
        if (!next.isValid()) {
            target = current;
            break;
        }
        target = next;
    }
    if (target.isValid() && current.isValid() && proxy->rowKind(target) == RowKind::Record &&
        grid_->columnOfSource(current.column()) >= 0) {
        target = target.siblingAtColumn(current.column());
    }
    return target;
}

bool GridView::toggleCheck(const QModelIndex& index) {
    if (!grid_->isCellEditable(index)) {
        return false;
    }
    const int c = grid_->columnOfSource(index.column());
    const QVariant value = grid_->sourceValue(grid_->proxy_->recordOf(index), c);
    if (grid_->editorKind(c, value) != EditorKind::Check) {
        return false;
    }
    model()->setData(index, !value.toBool(), Qt::EditRole);
    return true;
}

bool GridView::stepEntry(bool forward) {
    const QModelIndex next = grid_->entryCell(currentIndex(), forward ? 1 : -1);
    if (!next.isValid()) {
        // Past the last cell of the last record: a new record, where the
        // grid adds them, begun in its first cell; past a new record left
        // blank there is none to add, and the key leaves the grid.
        return forward && grid_->editable_ && grid_->allowAppend_ && currentIndex().isValid() &&
               !grid_->onBlankNewRecord() && grid_->appendRecord();
    }
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (grid_->rowSelect_) {
        flags |= QItemSelectionModel::Rows;
    }
    selectionModel()->setCurrentIndex(next, flags);
    // The move may have dropped a blank line, and the index with it.
    scrollTo(currentIndex());
    return true;
}

void GridView::leaveGrid(bool forward) {
    QTreeView::focusNextPrevChild(forward);
}

bool GridView::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab outside a cell editor.
    if (grid_->entryActive() && state() != EditingState && stepEntry(next)) {
        return true;
    }
    return QTreeView::focusNextPrevChild(next);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // A refusal said about the cell no longer holds once its text is taken
    // or dropped (Escape).
    auto* delegate = grid_->delegate_;
    if (hint == QAbstractItemDelegate::RevertModelCache || delegate->refusal(editor).isEmpty()) {
        delegate->untell();
    }
    if (!grid_->entryActive() || (hint != QAbstractItemDelegate::EditNextItem &&
                                  hint != QAbstractItemDelegate::EditPreviousItem)) {
        QTreeView::closeEditor(editor, hint);
        return;
    }
    // Tab in a cell editor: its text was handed over; the cursor moves as
    // Tab moves it outside an editor, the next cell waiting to be typed in.
    const bool hadFocus = editor != nullptr && editor->isAncestorOf(QApplication::focusWidget());
    QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (hadFocus || editor == QApplication::focusWidget()) {
        setFocus(Qt::TabFocusReason);
    }
    const bool forward = hint == QAbstractItemDelegate::EditNextItem;
    if (!stepEntry(forward)) {
        leaveGrid(forward);
    }
}

void GridView::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    if (grid_->placeholder_.isEmpty() || !model() || model()->rowCount() > 0) {
        return;
    }
    QPainter p(viewport());
    QColor color = palette().color(QPalette::PlaceholderText);
    p.setPen(color);
    const QRect area = viewport()->rect().adjusted(8, 8, -8, -8);
    p.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, grid_->placeholder_);
}

void GridView::keyPressEvent(QKeyEvent* event) {
    if (grid_->keyHandler_ && grid_->keyHandler_(event)) {
        return;
    }
    const QModelIndex current = currentIndex();
    const bool editing = state() == EditingState;
    const int key = event->key();
    const auto mods = event->modifiers();
    if (grid_->entryActive() && !editing) {
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (mods & Qt::ControlModifier)) {
            // Out of the lines at once, wherever the cursor is.
            leaveGrid(key == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
            return;
        }
        if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
            // A new record nobody typed into goes; the changes of a typed
            // one go back to what it held.
            if (auto* dsm = qobject_cast<db::DataSetModel*>(grid_->model_.data())) {
                db::DataSet* ds = dsm->dataSet();
                if (ds->state() == db::DataSetState::Insert && !ds->isModified()) {
                    ds->cancel();
                    return;
                }
            }
        }
        const QString text = event->text();
        if (!text.isEmpty() && text.at(0).isPrint() &&
            !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
            model() != nullptr && model()->rowCount() == 0) {
            // Typing into an empty grid starts its first record, in the
            // first cell that takes what is typed.
            if (grid_->startFirstRecord()) {
                edit(currentIndex(), AnyKeyPressed, event);
            }
            event->accept();
            return;
        }
    }
    if (!editing && (key == Qt::Key_Return || key == Qt::Key_Enter) &&
        (mods & (Qt::ControlModifier | Qt::ShiftModifier)) && !grid_->searchText_.isEmpty()) {
        grid_->keyboardSearch(QString(), (mods & Qt::ShiftModifier) ? -1 : 1);
        return;
    }
    if (!editing && key == Qt::Key_Backspace && !grid_->searchText_.isEmpty()) {
        grid_->searchText_.chop(1);
        const QString rest = grid_->searchText_;
        grid_->searchText_.clear();
        if (!rest.isEmpty()) {
            grid_->keyboardSearch(rest, 0);
        }
        return;
    }
    if (!editing && event->text().isEmpty() && key != Qt::Key_Shift && key != Qt::Key_Control) {
        grid_->clearSearch();
    }
    if (!editing && current.isValid() && grid_->proxy_->rowKind(current) == RowKind::Group) {
        if (key == Qt::Key_Plus) {
            expand(current.siblingAtColumn(0));
            return;
        }
        if (key == Qt::Key_Minus) {
            collapse(current.siblingAtColumn(0));
            return;
        }
        if (key == Qt::Key_Asterisk) {
            expandRecursively(current.siblingAtColumn(0));
            return;
        }
    }
    if (!editing && key == Qt::Key_Space && current.isValid() && toggleCheck(current)) {
        return;
    }
    if (!editing && grid_->editable_ && grid_->allowAppend_ &&
        (key == Qt::Key_Insert || (key == Qt::Key_Down && mods == Qt::NoModifier &&
                                   (!current.isValid() || !indexBelow(current).isValid())))) {
        grid_->appendRecord();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void GridView::keyboardSearch(const QString& search) {
    if (!search.isEmpty() && search.at(0).isPrint()) {
        grid_->keyboardSearch(search, 0);
    }
}

void GridView::mousePressEvent(QMouseEvent* event) {
    grid_->clearSearch();
    if (QWidget* editor = grid_->delegate_->openEditor()) {
        // A click on another cell leaves the text that cannot be taken in
        // its cell, marked and told, as Tab does.
        if (const QString why = grid_->delegate_->refusal(editor); !why.isEmpty()) {
            if (why != grid_->delegate_->told()) {
                grid_->delegate_->tell(editor, why);
            }
            editor->setFocus(Qt::MouseFocusReason);
            if (auto* line = qobject_cast<QLineEdit*>(editor)) {
                line->selectAll();
            }
            grid_->delegate_->offerChoices(editor);
            event->accept();
            return;
        }
    }
    if (event->button() == Qt::LeftButton && grid_->entryActive() && model() != nullptr &&
        model()->rowCount() == 0) {
        // A click into an empty grid starts its first record.
        if (grid_->startFirstRecord()) {
            return;
        }
    }
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (idx.isValid() && grid_->proxy_->rowKind(idx) == RowKind::Group &&
        event->button() == Qt::LeftButton) {
        const int level = grid_->proxy_->groupLevel(idx);
        const int left = originX() + level * indentation();
        const int x = event->position().toPoint().x();
        if (x >= left && x < left + indentation()) {
            // The tree keeps a group open by its first column, whichever
            // column is shown first.
            const QModelIndex group = idx.siblingAtColumn(0);
            setExpanded(group, !isExpanded(group));
            return;
        }
    }
    // Moving the current cell may change the rows (a form drops the blank
    // line left behind): held this way, the index follows the record
    // clicked, or becomes invalid if that record went.
    const QPersistentModelIndex clicked(idx);
    QTreeView::mousePressEvent(event);
    if (clicked.isValid() && event->button() == Qt::LeftButton &&
        grid_->proxy_->rowKind(clicked) == RowKind::Record &&
        event->modifiers() == Qt::NoModifier) {
        toggleCheck(clicked);
    }
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (idx.isValid() && grid_->proxy_->rowKind(idx) == RowKind::Group) {
        const QModelIndex group = idx.siblingAtColumn(0);
        setExpanded(group, !isExpanded(group));
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
    if (state() != EditingState) {
        emit grid_->doubleClicked();
    }
}

void GridView::contextMenuEvent(QContextMenuEvent* event) {
    if (grid_->contextMenu_) {
        grid_->contextMenu_->exec(event->globalPos());
        return;
    }
    QTreeView::contextMenuEvent(event);
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (!index.isValid() || !grid_->isCellEditable(index)) {
        return false;
    }
    const int c = grid_->columnOfSource(index.column());
    const QVariant value = grid_->sourceValue(grid_->proxy_->recordOf(index), c);
    if (grid_->editorKind(c, value) == EditorKind::Check) {
        return false;  // toggled by click or space, never an editor
    }
    return QTreeView::edit(index, trigger, event);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (isVisible()) {
        QTreeView::currentChanged(current, previous);
    } else {
        // The tree view would find the rectangles of both rows to repaint
        // them, laying out every row of a grid nobody sees (a module's list
        // bound while its form is built); shown, the grid paints whole.
        QAbstractItemView::currentChanged(current, previous);
    }
    viewport()->update();
    grid_->onCurrentChanged(current);
}

void GridView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    // A click, and the move of an arrow key, make their cell current by
    // index and then select what lies at one point: the click's, or the
    // middle of the new current cell. A cell with no place on the screen
    // (its column not shown, its group closed) has no middle, and the view
    // would select whatever row lies at the top, the marker on one row and
    // the highlight on another. What is selected at one point is the
    // current record itself; a range (Shift, a drag) is the view's to find.
    const QModelIndex current = currentIndex();
    if (rect.width() <= 1 && rect.height() <= 1 && current.isValid() &&
        !(command & QItemSelectionModel::Current)) {
        selectionModel()->select(current, command);
        return;
    }
    QTreeView::setSelection(rect, command);
}

void GridView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    viewport()->update();
    emit grid_->selectionChanged();
}

void GridView::scrollToWhenShown(const QModelIndex& index) {
    if (isVisible()) {
        scrollOnShow_ = QPersistentModelIndex();
        scrollTo(index);
    } else {
        scrollOnShow_ = index;
    }
}

void GridView::showEvent(QShowEvent* event) {
    QTreeView::showEvent(event);
    if (scrollOnShow_.isValid()) {
        const QModelIndex index = scrollOnShow_;
        scrollOnShow_ = QPersistentModelIndex();
        scrollTo(index);
    }
}

void GridView::scrollContentsBy(int dx, int dy) {
    QTreeView::scrollContentsBy(dx, dy);
    if (!grid_->indicator_ || !grid_->footer_) {
        return;
    }
    grid_->indicator_->update();
    grid_->footer_->update();
    if (dx != 0) {
        header()->viewport()->update();
    }
}

void GridView::updateGeometries() {
    QTreeView::updateGeometries();
    if (grid_->indicator_ && grid_->footer_) {
        grid_->indicator_->update();
        grid_->footer_->update();
    }
}

// ----- GridDelegate

GridDelegate::GridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    switch (grid_->proxy_->rowKind(index)) {
        case RowKind::Record:
            return QSize(option.rect.width(), grid_->recordHeight());
        case RowKind::Group:
            return QSize(option.rect.width(), grid_->lineHeight() + 2);
        case RowKind::GroupFooter:
            return QSize(option.rect.width(), grid_->layout().lines * grid_->lineHeight());
    }
    return QSize();
}

namespace {

// Money as the user types it: the locale's decimal point, group separators
// allowed.
QString moneyText(const db::Currency& c, const QLocale& locale) {
    QString text = c.toString();
    while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 3) {
        text.chop(1);
    }
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return text;
}

// A quantity as the user types it, ungrouped: every digit it holds, so
// that the text read back is the very number shown.
QString numberText(double value, QLocale locale) {
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

// What an editor is for: the grid column it edits and the kind of editor
// it is, kept on the editor when it is made.
constexpr const char* kEditorColumnProperty = "gridEditorColumn";
constexpr const char* kEditorKindProperty = "gridEditorKind";

QVariant storedValue(const QModelIndex& index) {
    QVariant v = index.data(ValueRole);
    return v.isValid() ? v : index.data(Qt::EditRole);
}

// The one-line text box of an editor, if it has one.
QLineEdit* lineOf(QWidget* editor) {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        return box->lineEdit();
    }
    return qobject_cast<QLineEdit*>(editor);
}

// The cell an editor stands over, in the coordinates of the grid's
// viewport, as the view last laid it out.
constexpr const char* kEditorCellProperty = "gridEditorCell";

// The width an editor needs to show the whole of its text: the text and
// the caret after it, and what the editor keeps around them (its margins,
// its frame, its calendar or list button, a list box's arrow).
int widthForText(QWidget* editor) {
    QLineEdit* line = lineOf(editor);
    if (line == nullptr) {
        return 0;
    }
    const QFontMetrics fm(line->font());
    // A line edit's size hint is room for seventeen x's and all it keeps
    // around its text, as its style lays it out.
    const int around = line->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x'));
    const int text = fm.horizontalAdvance(line->displayText()) + std::max(0, -fm.minLeftBearing());
    const int caret = std::max(1, line->style()->pixelMetric(QStyle::PM_TextCursorWidth));
    const int lineWidth = around + text + caret + 2;  // and a pixel to spare at each end
    auto* box = qobject_cast<QComboBox*>(editor);
    if (box == nullptr) {
        return lineWidth;
    }
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = true;
    option.frame = box->hasFrame();
    return box->style()
        ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(lineWidth, box->height()), box)
        .width();
}

// An open cell at least as wide as its text: past its column's edge rather
// than with its first letters scrolled out of sight, up to the width of
// the grid. A cell whose text stands at its right (a number) grows to the
// left; either keeps inside the grid.
void fitToText(QWidget* editor) {
    const QRect cell = editor->property(kEditorCellProperty).toRect();
    if (!cell.isValid()) {
        return;
    }
    const QWidget* area = editor->parentWidget();
    const int room = area != nullptr ? area->width() : cell.width();
    const int width = std::max(cell.width(), std::min(widthForText(editor), room));
    QRect r = cell;
    if (width > cell.width()) {
        const QLineEdit* line = lineOf(editor);
        const bool right = line != nullptr && (line->alignment() & Qt::AlignRight);
        int left = right ? cell.right() + 1 - width : cell.left();
        left = std::max(0, std::min(left, room - width));
        r = QRect(left, cell.top(), width, cell.height());
    }
    if (editor->geometry() != r) {
        editor->setGeometry(r);
    }
}

}  // namespace

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
    const int c = grid_->columnOfSource(index.column());
    if (c < 0) {
        return nullptr;
    }
    const GridColumn& def = grid_->columns_[std::size_t(c)].def;
    const QVariant value = storedValue(index);
    const EditorKind kind = grid_->editorKind(c, value);
    // A word said about an editor gone (its records read again) is stale.
    untell();
    QWidget* editor = nullptr;
    switch (kind) {
        case EditorKind::None:
        case EditorKind::Check:
            return nullptr;
        case EditorKind::Date: {
            // Typed as a whole date, never stepped: Up and Down move between
            // the records as in every other cell, Alt+Down or F4 opens the
            // calendar, and an emptied cell is an empty date.
            auto* e = new widgets::DateCellEdit(parent);
            e->setFrame(false);
            if (!def.displayFormat.isEmpty()) {
                e->setDisplayFormat(def.displayFormat);
            }
            editor = e;
            break;
        }
        case EditorKind::PickList: {
            auto* e = new QComboBox(parent);
            e->setEditable(true);
            e->setFrame(false);
            e->addItems(def.pickItems);
            if (def.maxLength > 0) {
                e->lineEdit()->setMaxLength(def.maxLength);
            }
            editor = e;
            break;
        }
        case EditorKind::Lookup: {
            // Typed into like a text box, so a text that names no row stays
            // there to be put right; the list opens only when asked for, and
            // the arrow keys alone move between the records.
            QAbstractItemModel* m = def.lookup.model;
            const QString result =
                def.lookup.resultField.isEmpty() ? def.lookup.keyField : def.lookup.resultField;
            const QStringList shown =
                def.lookup.listFields.isEmpty() ? QStringList{result} : def.lookup.listFields;
            std::vector<int> listColumns;
            for (const QString& f : shown) {
                const int k = findModelField(m, f);
                if (k >= 0) {
                    listColumns.push_back(k);
                }
            }
            auto* e = new LookupEdit(grid_->lookupIndex(c), std::move(listColumns),
                                     def.lookup.dropDownRows, parent);
            e->setCatchUp(def.lookup.catchUp);
            editor = e;
            break;
        }
        case EditorKind::Memo: {
            auto* e = new QPlainTextEdit(parent);
            e->setTabChangesFocus(true);
            editor = e;
            break;
        }
        case EditorKind::Auto:
        case EditorKind::Text:
        case EditorKind::Number:
        case EditorKind::Money: {
            auto* e = new QLineEdit(parent);
            e->setFrame(false);
            if (def.maxLength > 0) {
                e->setMaxLength(def.maxLength);
            }
            const Qt::Alignment align =
                def.alignment != Qt::Alignment()
                    ? def.alignment
                    : Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
            e->setAlignment((align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
            editor = e;
            break;
        }
    }
    if (editor == nullptr) {
        return nullptr;
    }
    editor->setProperty(kEditorColumnProperty, c);
    editor->setProperty(
        kEditorKindProperty,
        int(value.metaType() == QMetaType::fromType<db::Currency>() && kind != EditorKind::Lookup
                ? EditorKind::Money
                : kind));
    if (QLineEdit* line = lineOf(editor)) {
        // The user putting right what was refused: the word about it goes.
        connect(line, &QLineEdit::textEdited, this, [this] { untell(); });
        // The cell grows with what is typed, and with the text it opens on.
        connect(line, &QLineEdit::textChanged, editor, [editor] { fitToText(editor); });
    }
    editor_ = editor;
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // The record changed while its cell is being typed in (a field the
    // line computes): what the user typed stays, to be taken or refused
    // when the cell is left.
    if (const QLineEdit* line = lineOf(editor); line != nullptr && line->isModified()) {
        return;
    }
    const QVariant value = storedValue(index);
    const QLocale locale;
    if (auto* e = qobject_cast<widgets::DateCellEdit*>(editor)) {
        e->setDate(value.toDate());
        e->selectAll();
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(editor)) {
        e->setPlainText(value.toString());
    } else if (auto* e = qobject_cast<QComboBox*>(editor)) {
        e->setCurrentText(value.toString());
        e->lineEdit()->selectAll();
    } else if (auto* e = qobject_cast<LookupEdit*>(editor)) {
        const int c = grid_->columnOfSource(index.column());
        const GridColumn& def = grid_->columns_[std::size_t(c)].def;
        QVariant key = value;
        if (!def.lookup.rowKeyField.isEmpty()) {
            const QModelIndex source = grid_->proxy_->mapToSource(index);
            const int keyCol = findModelField(grid_->model_, def.lookup.rowKeyField);
            key = keyCol >= 0 ? source.siblingAtColumn(keyCol).data(Qt::EditRole) : QVariant();
        }
        const LookupIndex* lookup = grid_->lookupIndex(c);
        e->setRow(lookup != nullptr ? lookup->rowOfKey(key.toString()) : -1);
        e->selectAll();
    } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
        if (value.metaType() == QMetaType::fromType<db::Currency>()) {
            e->setText(moneyText(value.value<db::Currency>(), locale));
        } else if (value.typeId() == QMetaType::Double) {
            e->setText(numberText(value.toDouble(), locale));
        } else {
            e->setText(value.toString());
        }
        e->selectAll();
    }
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
    const int c = grid_->columnOfSource(index.column());
    if (c < 0) {
        return;
    }
    if (const QString why = refusal(editor); !why.isEmpty()) {
        // The cell keeps what it held, and says why.
        tell(editor, why);
        return;
    }
    // A cell left as it held (opened only to look, or its text typed again)
    // writes nothing: the field's rule would fill its line again from it,
    // dropping the unit, price or notes the user set since.
    const auto write = [model](const QModelIndex& target, const QVariant& value) {
        if (!db::sameStoredValue(storedValue(target), value)) {
            model->setData(target, value, Qt::EditRole);
        }
    };
    const QLocale locale;
    const auto kind = EditorKind(editor->property(kEditorKindProperty).toInt());
    if (auto* e = qobject_cast<widgets::DateCellEdit*>(editor)) {
        // Opened and left as it showed, whatever its column's format or the
        // time the field holds, the cell writes nothing: its text is the
        // date shown, not necessarily the date held.
        if (e->isModified()) {
            write(index, e->isEmpty() ? QVariant() : QVariant(e->date()));
        }
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(editor)) {
        write(index, e->toPlainText());
    } else if (auto* e = qobject_cast<QComboBox*>(editor)) {
        write(index, e->currentText());
    } else if (auto* e = qobject_cast<LookupEdit*>(editor)) {
        const GridColumn& def = grid_->columns_[std::size_t(c)].def;
        const LookupIndex* lookup = grid_->lookupIndex(c);
        const int row = e->row();
        if (lookup == nullptr || row < 0 || e->text().trimmed().isEmpty()) {
            // An emptied cell keeps what it held: a record's key is changed
            // by naming another, not by leaving it blank.
            return;
        }
        QModelIndex target = index;
        if (!def.lookup.rowKeyField.isEmpty()) {
            const int source = findModelField(grid_->model_, def.lookup.rowKeyField);
            if (source < 0) {
                return;
            }
            target = index.siblingAtColumn(source);
        }
        write(target, lookup->key(row));
    } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
        const QString text = e->text();
        const QVariant old = storedValue(index);
        const bool number = kind == EditorKind::Money || kind == EditorKind::Number;
        if (number && !e->isModified()) {
            // Opened and left as it showed, a figure writes nothing: the
            // text shown is not necessarily every digit held.
            return;
        }
        if (kind == EditorKind::Money) {
            db::Currency amount;
            if (!text.trimmed().isEmpty()) {
                display::ReadTypedMoney(text, locale, &amount);
            }
            write(index, QVariant::fromValue(amount));
        } else if (kind == EditorKind::Number) {
            double v = 0;
            if (text.trimmed().isEmpty() || !display::ReadTypedDouble(text, locale, &v)) {
                write(index, QVariant());
                return;
            }
            const bool integral =
                old.typeId() == QMetaType::Int || old.typeId() == QMetaType::LongLong;
            write(index, integral && v == std::floor(v) ? QVariant(qlonglong(v)) : QVariant(v));
        } else {
            write(index, text);
        }
    }
}

QString GridDelegate::refusal(QWidget* editor) const {
    if (editor == nullptr) {
        return QString();
    }
    bool known = false;
    const int c = editor->property(kEditorColumnProperty).toInt(&known);
    if (!known || c < 0 || c >= int(grid_->columns_.size())) {
        return QString();
    }
    const GridColumn& def = grid_->columns_[std::size_t(c)].def;
    if (auto* e = qobject_cast<LookupEdit*>(editor)) {
        const QString typed = e->text().trimmed();
        if (typed.isEmpty()) {
            return QString();
        }
        // Before a text that names nothing is refused, or a completion is
        // taken in place of the text typed, the list is brought up to date
        // with its file: it may lack a row added since it was read.
        if ((e->row() < 0 && e->choices().empty()) || e->takesCompletion()) {
            e->catchUp();
        }
        if (e->row() >= 0) {
            return QString();
        }
        if (!e->choices().empty()) {
            return (def.lookup.severalText.isEmpty()
                        ? QStringLiteral("\"%1\" names several rows of the list: choose one.")
                        : def.lookup.severalText)
                .arg(typed);
        }
        return (def.lookup.unknownText.isEmpty() ? QStringLiteral("\"%1\" is not in the list.")
                                                 : def.lookup.unknownText)
            .arg(typed);
    }
    if (auto* e = qobject_cast<widgets::DateCellEdit*>(editor)) {
        return e->refusalText();
    }
    const auto kind = EditorKind(editor->property(kEditorKindProperty).toInt());
    auto* e = qobject_cast<QLineEdit*>(editor);
    if (e == nullptr || (kind != EditorKind::Money && kind != EditorKind::Number)) {
        return QString();
    }
    const QString text = e->text();
    if (!e->isModified() || text.trimmed().isEmpty()) {
        return QString();
    }
    const QLocale locale;
    db::Currency amount;
    double number = 0;
    QString why;
    const bool ok = kind == EditorKind::Money
                        ? display::ReadTypedMoney(text, locale, &amount, &why)
                        : display::ReadTypedDouble(text, locale, &number, &why);
    if (!ok) {
        return why;
    }
    return def.check ? def.check(kind == EditorKind::Money ? QVariant::fromValue(amount)
                                                           : QVariant(number))
                     : QString();
}

void GridDelegate::tell(QWidget* editor, const QString& text) const {
    told_ = text;
    // Said in the status bar of the window, and beside the cell where the
    // user is looking.
    QStatusTipEvent tip(text);
    QCoreApplication::sendEvent(grid_, &tip);
    if (editor != nullptr && editor->isVisible()) {
        QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), text, editor);
    }
    QApplication::beep();
    emit grid_->entryRefused(text);
}

void GridDelegate::untell() const {
    if (told_.isEmpty()) {
        return;
    }
    told_.clear();
    QToolTip::hideText();
    QStatusTipEvent tip{QString()};
    QCoreApplication::sendEvent(grid_, &tip);
}

void GridDelegate::offerChoices(QWidget* editor) const {
    auto* e = qobject_cast<LookupEdit*>(editor);
    if (e != nullptr && !e->isPopupVisible() && !e->choices().empty()) {
        e->showPopup();
    }
}

QWidget* GridDelegate::openEditor() const {
    QWidget* editor = editor_;
    return editor != nullptr && grid_->view_->isEditing() ? editor : nullptr;
}

bool GridDelegate::settle(QString* why) {
    QWidget* editor = openEditor();
    if (editor == nullptr) {
        return true;
    }
    if (const QString text = refusal(editor); !text.isEmpty()) {
        tell(editor, text);
        editor->setFocus(Qt::OtherFocusReason);
        if (QLineEdit* line = lineOf(editor)) {
            line->selectAll();
        }
        if (why != nullptr) {
            *why = text;
        }
        return false;
    }
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    return true;
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor == nullptr) {
        return QStyledItemDelegate::eventFilter(object, event);
    }
    if (event->type() == QEvent::KeyPress && lineKeys(editor, static_cast<QKeyEvent*>(event))) {
        return true;
    }
    // A memo takes Enter as a new line, but Tab and Shift+Tab move on as
    // they do from every other cell, rather than taking the focus out of
    // the grid with the editor still open.
    if (event->type() == QEvent::KeyPress && qobject_cast<QPlainTextEdit*>(editor) != nullptr) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & Qt::ControlModifier)) {
            emit commitData(editor);
            emit closeEditor(editor,
                             key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier)
                                 ? QAbstractItemDelegate::EditPreviousItem
                                 : QAbstractItemDelegate::EditNextItem);
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // The focus going to a part of the editor (its list, its calendar)
        // is no leaving.
        bool inside = false;
        for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
            inside = inside || w == editor;
        }
        if (!inside) {
            // A click elsewhere leaves a text that cannot be taken where it
            // is, marked and told, as Tab does.
            if (const QString why = refusal(editor); !why.isEmpty()) {
                if (why != told_) {
                    tell(editor, why);
                }
                return false;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

bool GridDelegate::lineKeys(QWidget* editor, QKeyEvent* key) {
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    auto* box = qobject_cast<QComboBox*>(editor);
    if (key->key() == Qt::Key_Escape) {
        // The cell goes back to what it held, and so does the word about it.
        untell();
        return false;
    }
    // The keys that move the cursor to another line: the arrows and the
    // page keys, and Ctrl+Home / Ctrl+End to the first and last line.
    const int k = key->key();
    const bool listOpen = box != nullptr && box->view()->isVisible();
    const bool arrow =
        !listOpen && ((mods == Qt::NoModifier && (k == Qt::Key_Up || k == Qt::Key_Down ||
                                                  k == Qt::Key_PageUp || k == Qt::Key_PageDown)) ||
                      (mods == Qt::ControlModifier && (k == Qt::Key_Home || k == Qt::Key_End)));
    const bool leaving =
        k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Return || k == Qt::Key_Enter;
    if (arrow || leaving) {
        if (const QString why = refusal(editor); !why.isEmpty()) {
            // The text stays, selected, to be put right, or the rows it
            // names open to choose from.
            tell(editor, why);
            if (QLineEdit* line = lineOf(editor)) {
                line->selectAll();
            }
            offerChoices(editor);
            return true;
        }
    }
    // These keys in a one-line editor take what was typed, as Enter does,
    // and go on to the record they lead to (Down on the last one adds a
    // record where the grid adds them); a list box steps through its items
    // only while its list is open.
    // A memo keeps Up and Down for its own lines of text; from its first
    // line Up, and from its last Down, go on to the record as above.
    bool memoEdge = false;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor);
        memo != nullptr && mods == Qt::NoModifier && (k == Qt::Key_Up || k == Qt::Key_Down)) {
        QTextCursor caret = memo->textCursor();
        memoEdge = !caret.movePosition(k == Qt::Key_Up ? QTextCursor::Up : QTextCursor::Down);
    }
    if (!(arrow && lineOf(editor) != nullptr) && !memoEdge) {
        return false;
    }
    if (!grid_->editable_) {
        return false;
    }
    GridView* view = grid_->view_;
    const Qt::Key pressed = Qt::Key(k);
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (!view->isEditing()) {
        view->setFocus(Qt::OtherFocusReason);
        QKeyEvent move(QEvent::KeyPress, pressed, mods);
        QCoreApplication::sendEvent(view, &move);
    }
    return true;
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex&) const {
    QRect r = option.rect;
    if (qobject_cast<QPlainTextEdit*>(editor)) {
        // A memo opens over the lines below it, at least four lines high.
        r.setHeight(std::max(r.height(), 4 * QFontMetrics(editor->font()).lineSpacing() + 8));
        r.setWidth(std::max(r.width(), 200));
        editor->setGeometry(r);
        return;
    }
    editor->setProperty(kEditorCellProperty, r);
    editor->setGeometry(r);
    fitToText(editor);
}

}  // namespace grid
