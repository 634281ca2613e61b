/*
 * Paints the grid's header and turns mouse input on it into sorting, filtering, resizing and
 * moving columns. From top to bottom it stacks a band row, the caption lines and the filter lines;
 * painting, hit tests and drop targets take their geometry from the same grid layout, with x
 * shifted by the scroll offset, so a change to one has to be made in the others. A left press on a
 * caption only marks the column: the release sorts by it, while moving far enough first starts a
 * drag instead. The drag carries the column as text that names its grid, and the drop handlers
 * turn the pointer position back into a band, a line and a following column. The header keeps just
 * short-lived mouse and marker state, and hands sort order, filters and column places to the grid.
 * The colour, box and arrow helpers at the top are shared with other parts of the grid.
 */
#include "platform/grid/grid_internal.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionHeader>

namespace grid {

// ----- shared helpers

QMimeData* makeColumnMime(const DataGrid* grid, const QString& id, DragOrigin origin) {
    auto* mime = new QMimeData;
    // The payload is three lines: the grid's address, the origin as a number, the column id. The
    // id is filled in last, so a percent sign in it is not taken for a placeholder.
    const QString payload =
        QStringLiteral("%1\n%2\n%3").arg(quintptr(grid)).arg(int(origin)).arg(id);
    mime->setData(QString::fromLatin1(kColumnMime), payload.toUtf8());
    return mime;
}

// Reverses makeColumnMime. An empty result means the drag is not for this grid, and `origin` is
// then left untouched, so callers test the id first.
QString columnFromMime(const DataGrid* grid, const QMimeData* mime, DragOrigin* origin) {
    if (!mime || !mime->hasFormat(QString::fromLatin1(kColumnMime))) {
        return QString();
    }
    const QStringList parts =
        QString::fromUtf8(mime->data(QString::fromLatin1(kColumnMime))).split(QLatin1Char('\n'));
    // Three parts are required, so an id holding a line break would be refused here too. The
    // address is compared as text, in the same decimal form that was written.
    if (parts.size() != 3 || parts[0] != QString::number(quintptr(grid))) {
        return QString();  // a column of another grid
    }
    if (origin) {
        *origin = DragOrigin(parts[1].toInt());
    }
    return parts[2];
}

// Derives the colours from the palette, so they follow the desktop's theme; the grid lines of the
// two flat looks are fixed greys instead. The header text colour is common to all three looks and
// is set before the switch.
LookColors lookColors(Look look, const QPalette& pal) {
    LookColors c;
    c.headerText = pal.color(QPalette::ButtonText);
    switch (look) {
        case Look::Standard:
            c.headerFace = pal.color(QPalette::Button);
            c.headerLine = pal.color(QPalette::Dark);
            c.groupRow = pal.color(QPalette::Button);
            c.gridLine = pal.color(QPalette::Midlight).darker(110);
            c.footer = pal.color(QPalette::Button);
            c.groupPanel = pal.color(QPalette::Dark);
            c.groupPanelText = pal.color(QPalette::BrightText);
            break;
        case Look::Flat:
            c.headerFace = pal.color(QPalette::Button);
            c.headerLine = pal.color(QPalette::Mid);
            c.groupRow = pal.color(QPalette::Button).lighter(104);
            c.gridLine = QColor(192, 192, 192);
            c.footer = pal.color(QPalette::Button);
            c.groupPanel = pal.color(QPalette::Mid);
            c.groupPanelText = pal.color(QPalette::Base);
            break;
        case Look::UltraFlat:
            c.headerFace = pal.color(QPalette::Base).darker(104);
            c.headerLine = pal.color(QPalette::Midlight).darker(115);
            c.groupRow = pal.color(QPalette::Base).darker(103);
            c.gridLine = QColor(216, 216, 216);
            c.footer = pal.color(QPalette::Base).darker(104);
            c.groupPanel = pal.color(QPalette::Base).darker(110);
            c.groupPanelText = pal.color(QPalette::Text);
            break;
    }
    return c;
}

// The standard look is drawn by the widget's style and needs a valid `w`; the other two are filled
// and lined by hand and do not use it.
void paintHeaderBox(QPainter* p, const QRect& r, Look look, const QPalette& pal, QWidget* w,
                    bool hot, bool pressed) {
    const LookColors c = lookColors(look, pal);
    if (look == Look::Standard) {
        QStyleOptionHeader opt;
        opt.initFrom(w);
        opt.rect = r;
        opt.state |= QStyle::State_Raised | QStyle::State_Enabled;
        if (pressed) {
            opt.state |= QStyle::State_Sunken;
        }
        if (hot) {
            opt.state |= QStyle::State_MouseOver;
        }
        // Each box is drawn as a middle section, so the style does not give the first or last one
        // a different edge.
        opt.position = QStyleOptionHeader::Middle;
        w->style()->drawControl(QStyle::CE_HeaderSection, &opt, p, w);
        // Bevel so that the standard look stays raised in every style.
        p->save();
        p->setPen(pal.color(QPalette::Light));
        p->drawLine(r.topLeft(), r.topRight());
        p->drawLine(r.topLeft(), r.bottomLeft());
        p->setPen(pal.color(QPalette::Dark));
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->drawLine(r.topRight(), r.bottomRight());
        p->restore();
        return;
    }
    QColor face = c.headerFace;
    // Of the two hand-drawn looks only UltraFlat shows hovering; Flat ignores `hot`. Pressing
    // darkens whichever face was picked, so it also shows on a hovered box.
    if (look == Look::UltraFlat && hot) {
        face = pal.color(QPalette::Highlight).lighter(170);
    }
    if (pressed) {
        face = face.darker(110);
    }
    p->fillRect(r, face);
    p->save();
    p->setPen(c.headerLine);
    p->drawLine(r.topRight(), r.bottomRight());
    p->drawLine(r.bottomLeft(), r.bottomRight());
    if (look == Look::Flat) {
        p->setPen(pal.color(QPalette::Light));
        // The light lines stop one pixel short of the right and bottom edges, so they do not paint
        // over the ends of the darker lines drawn just before.
        p->drawLine(r.topLeft(), r.topRight() - QPoint(1, 0));
        p->drawLine(r.topLeft(), r.bottomLeft() - QPoint(0, 1));
    }
    p->restore();
}

// Draws a triangle around the centre of `r`, pointing up for ascending and down for descending.
// Whole-number halves give 3 and 2, so with the centre at (50, 10) the ascending one has its base
// from 47 to 53 at y 12 and its tip at y 8. The size does not depend on `r`.
void paintSortArrow(QPainter* p, const QRect& r, Qt::SortOrder order, const QColor& color) {
    const int w = 7;
    const int h = 4;
    const QPoint c = r.center();
    QPolygon tri;
    if (order == Qt::AscendingOrder) {
        tri << QPoint(c.x() - w / 2, c.y() + h / 2) << QPoint(c.x() + w / 2, c.y() + h / 2)
            << QPoint(c.x(), c.y() - h / 2);
    } else {
        tri << QPoint(c.x() - w / 2, c.y() - h / 2) << QPoint(c.x() + w / 2, c.y() - h / 2)
            << QPoint(c.x(), c.y() + h / 2);
    }
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(color);
    p->drawPolygon(tri);
    p->restore();
}

// ----- GridHeader

GridHeader::GridHeader(DataGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {
    // The base class's own moving and clicking of sections stay off, because the mouse handlers
    // below do both by layout cell: several cells can lie on different lines, which plain sections
    // cannot express.
    setSectionsMovable(false);
    setSectionsClickable(false);
    setStretchLastSection(false);
    setHighlightSections(false);
    setMinimumSectionSize(16);
    setDefaultSectionSize(80);
    setSectionResizeMode(QHeaderView::Interactive);
    setAcceptDrops(true);
    // Hovering needs move events without a button held, and in a scroll area these arrive through
    // the viewport, so tracking is turned on there as well.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

// Zero when bands are switched off or none exist, which moves the captions up to the top edge.
int GridHeader::bandsHeight() const {
    return grid_->showBands_ && !grid_->bands_.empty() ? grid_->lineHeight() : 0;
}

int GridHeader::captionsHeight() const {
    return grid_->showHeaders_ ? grid_->layout().lines * grid_->lineHeight() : 0;
}

// The filter part has as many lines as the captions, so each cell has its filter cell at the same
// line and x. With two lines of 20 pixels each part is 40 high.
int GridHeader::filterHeight() const {
    return grid_->autoFilter_ ? grid_->layout().lines * grid_->lineHeight() : 0;
}

QSize GridHeader::sizeHint() const {
    return QSize(QHeaderView::sizeHint().width(), totalHeight());
}

void GridHeader::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const DataGrid::Layout& l = grid_->layout();
    const LookColors colors = lookColors(grid_->look_, palette());
    // Layout positions count from the left edge of the records; adding `ox` makes them viewport
    // positions. With the header scrolled by 120, a cell at x 300 is painted at 180.
    const int ox = -offset();
    const int lineH = grid_->lineHeight();
    const int bandsH = bandsHeight();
    const int capH = captionsHeight();
    p.fillRect(viewport()->rect(), palette().color(QPalette::Base));

    if (bandsH > 0) {
        for (const DataGrid::BandSpan& b : l.bands) {
            const QRect r(ox + b.x, 0, b.width, bandsH);
            paintHeaderBox(&p, r, grid_->look_, palette(), this);
            const GridBand& band = grid_->bands_[std::size_t(b.band)];
            p.setPen(colors.headerText);
            p.drawText(r.adjusted(4, 0, -4, 0), int(band.alignment | Qt::AlignVCenter),
                       p.fontMetrics().elidedText(band.caption, Qt::ElideRight, r.width() - 8));
        }
    }
    for (const DataGrid::Cell& cell : l.cells) {
        const DataGrid::Column& col = grid_->columns_[std::size_t(cell.column)];
        const QString id = col.def.id();
        if (capH > 0) {
            const QRect r(ox + cell.x, bandsH + cell.line * lineH, cell.width, lineH);
            paintHeaderBox(&p, r, grid_->look_, palette(), this, hotColumn_ == cell.column,
                           pressColumn_ == cell.column);
            int arrowSpace = 0;
            // The arrow takes 14 pixels from the caption, so the text is elided before it. In a
            // cell 100 wide, 4 pixels on each side and 14 for the arrow leave 78 for the text.
            for (const DataGrid::ColumnOrder& s : grid_->sort_) {
                if (s.column.compare(id, Qt::CaseInsensitive) == 0) {
                    arrowSpace = 14;
                    paintSortArrow(&p, QRect(r.right() - 13, r.top(), 10, r.height()), s.order,
                                   colors.headerText);
                }
            }
            p.setPen(colors.headerText);
            const QRect textRect = r.adjusted(4, 0, -4 - arrowSpace, 0);
            // Only the horizontal part of the column's alignment counts, as captions are centred
            // vertically; a column that sets none gets left.
            Qt::Alignment align = col.def.alignment & Qt::AlignHorizontal_Mask;
            if (align == Qt::Alignment()) {
                align = Qt::AlignLeft;
            }
            p.drawText(
                textRect, int(align | Qt::AlignVCenter),
                p.fontMetrics().elidedText(grid_->caption(id), Qt::ElideRight, textRect.width()));
        }
        if (grid_->autoFilter_) {
            const QRect r(ox + cell.x, bandsH + capH + cell.line * lineH, cell.width, lineH);
            p.fillRect(r, palette().color(QPalette::Base));
            p.setPen(colors.gridLine);
            p.drawLine(r.topRight(), r.bottomRight());
            p.drawLine(r.bottomLeft(), r.bottomRight());
            const QString condition = grid_->columnFilter(id);
            // A small drop-down arrow marks each filter cell.
            paintSortArrow(&p, QRect(r.right() - 12, r.top(), 10, r.height()), Qt::DescendingOrder,
                           colors.headerLine);
            if (!condition.isEmpty()) {
                QFont bold = p.font();
                bold.setBold(true);
                p.setFont(bold);
                p.setPen(palette().color(QPalette::Text));
                p.drawText(r.adjusted(3, 0, -14, 0), Qt::AlignLeft | Qt::AlignVCenter,
                           p.fontMetrics().elidedText(condition, Qt::ElideRight, r.width() - 17));
                // Back to the header's font, or the captions of the following cells would be bold
                // as well.
                p.setFont(font());
            }
        }
    }
    // Drawn after all cells so that none of them covers it. A negative x means there is no marker.
    if (dropMarkerX_ >= 0) {
        p.setPen(QPen(Qt::red, 2));
        p.drawLine(dropMarkerX_, dropMarkerY_, dropMarkerX_, dropMarkerY_ + lineH);
    }
}

// Finds what lies under a viewport position, by the same geometry as paintEvent. Where nothing is
// hit the area stays None and the column -1. A band hit leaves the column at -1 too.
GridHeader::Hit GridHeader::hitTest(const QPoint& pos) const {
    Hit hit;
    const DataGrid::Layout& l = grid_->layout();
    const int ox = -offset();
    const int lineH = grid_->lineHeight();
    const int bandsH = bandsHeight();
    const int capH = captionsHeight();
    if (pos.y() < bandsH) {
        for (const DataGrid::BandSpan& b : l.bands) {
            // Left edges are inside and right edges outside, so a position on a shared edge
            // belongs to the right-hand neighbour only.
            if (pos.x() >= ox + b.x && pos.x() < ox + b.x + b.width) {
                hit.area = Area::Band;
                hit.band = b.band;
            }
        }
        return hit;
    }
    const bool inFilter = pos.y() >= bandsH + capH;
    const int top = inFilter ? bandsH + capH : bandsH;
    const int line = (pos.y() - top) / std::max(1, lineH);
    for (const DataGrid::Cell& cell : l.cells) {
        if (cell.line == line && pos.x() >= ox + cell.x && pos.x() < ox + cell.x + cell.width) {
            hit.area = inFilter ? Area::Filter : Area::Caption;
            hit.column = cell.column;
            hit.band = cell.band;
        }
    }
    return hit;
}

// Looks at x alone; the press handler limits the height itself. Hidden sections are skipped
// because they have no visible edge to grip.
bool GridHeader::onResizeHandle(int x) const {
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    for (int s = 0; s < count(); ++s) {
        if (isSectionHidden(s)) {
            continue;
        }
        const int edge = sectionViewportPosition(s) + sectionSize(s);
        if (std::abs(x - edge) <= grip) {
            return true;
        }
    }
    return false;
}

void GridHeader::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // In the filter lines a press near an edge opens the filter instead of resizing, hence the
    // height check.
    if (event->button() == Qt::LeftButton && onResizeHandle(pos.x()) &&
        pos.y() < bandsHeight() + captionsHeight()) {
        // Set before the base class starts the resize, so that isUserResizing() already answers
        // true for the first change of width.
        userResizing_ = true;
        QHeaderView::mousePressEvent(event);
        return;
    }
    const Hit hit = hitTest(pos);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (hit.area == Area::Filter) {
        openFilterEditor(hit.column);
        return;
    }
    if (hit.area == Area::Caption) {
        // Nothing is sorted yet: the column is only marked and painted pressed, until the release
        // or a move decides between click and drag.
        pressColumn_ = hit.column;
        pressPos_ = pos;
        viewport()->update();
    }
}

void GridHeader::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Small movements below the desktop's drag distance still count as a click, so an unsteady
    // hand sorts rather than drags.
    if (pressColumn_ >= 0 && (event->buttons() & Qt::LeftButton) &&
        (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        const int column = pressColumn_;
        const QString id = grid_->columns_[std::size_t(column)].def.id();
        // Cleared before exec(), which runs its own event loop until the drop; otherwise the
        // column would stay pressed and a later release would sort by it.
        pressColumn_ = -1;
        auto* drag = new QDrag(this);
        drag->setMimeData(makeColumnMime(grid_, id, DragOrigin::Header));
        QPixmap image(std::max(40, grid_->columnWidth(id)), grid_->lineHeight());
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is handed to the drag; a pixmap
            // must not be copied while it is still being painted on.
            QPainter p(&image);
            paintHeaderBox(&p, image.rect(), grid_->look_, palette(), this);
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(image.rect().adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       grid_->caption(id));
        }
        drag->setPixmap(image);
        drag->exec(Qt::MoveAction);
        viewport()->update();
        return;
    }
    if (!(event->buttons() & Qt::LeftButton)) {
        const Hit hit = hitTest(pos);
        const int hot = hit.area == Area::Caption ? hit.column : -1;
        if (hot != hotColumn_) {
            hotColumn_ = hot;
            viewport()->update();
        }
    }
    // The base class still needs the moves, to show the resize cursor and to carry on a resize it
    // has begun.
    QHeaderView::mouseMoveEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event) {
    // The position is not tested again: had the pointer gone far from the press, the move handler
    // would have started a drag and cleared the mark.
    if (pressColumn_ >= 0 && event->button() == Qt::LeftButton) {
        const DataGrid::Column& col = grid_->columns_[std::size_t(pressColumn_)];
        const QString id = col.def.id();
        pressColumn_ = -1;
        if (col.def.allowSorting) {
            // Click: sort by this column alone (again: the other way);
            // Shift+click: add it to the sort columns; Ctrl+click: drop it.
            const auto sort = grid_->sortOrder();
            auto it = std::find_if(sort.begin(), sort.end(), [&](const DataGrid::ColumnOrder& s) {
                return s.column.compare(id, Qt::CaseInsensitive) == 0;
            });
            if (event->modifiers() & Qt::ControlModifier) {
                std::vector<DataGrid::ColumnOrder> rest;
                for (const auto& s : sort) {
                    if (s.column.compare(id, Qt::CaseInsensitive) != 0) {
                        rest.push_back(s);
                    }
                }
                grid_->setSortOrder(rest);
            } else {
                // A column that is unsorted or descending becomes ascending, an ascending one
                // descending, so repeated clicks alternate and the first click gives ascending.
                const Qt::SortOrder order = it != sort.end() && it->order == Qt::AscendingOrder
                                                ? Qt::DescendingOrder
                                                : Qt::AscendingOrder;
                grid_->sortBy(id, order, (event->modifiers() & Qt::ShiftModifier) != 0);
            }
        }
        viewport()->update();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
    // Cleared only after the base class has ended the resize, so a width set during the release
    // still counts as the user's.
    userResizing_ = false;
}

// Off an edge nothing happens. The second press of a double click arrives here rather than in
// mousePressEvent, so it marks no column, and double-clicking a caption sorts once, not twice.
void GridHeader::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (!onResizeHandle(pos.x())) {
        return;
    }
    // Double click on a column edge: the column fits its widest text on screen.
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    for (int s = 0; s < count(); ++s) {
        if (isSectionHidden(s) ||
            std::abs(pos.x() - (sectionViewportPosition(s) + sectionSize(s))) > grip) {
            continue;
        }
        // Sections are numbered by source column, so the section has to be mapped to the grid's
        // own column; one with no grid column is left alone.
        const int c = grid_->columnOfSource(s);
        if (c < 0) {
            return;
        }
        const QString id = grid_->columns_[std::size_t(c)].def.id();
        // The caption gets 24 pixels of room, each cell text 10. A caption 60 wide and a widest
        // text of 90 give max(84, 100) = 100. With no records in view the caption alone decides.
        int width = fontMetrics().horizontalAdvance(grid_->caption(id)) + 24;
        auto* view = grid_->view_;
        // Walks down from the top visible row and stops below the viewport, so the cost depends on
        // the rows on screen and not on the size of the data. Group rows are passed over.
        for (QModelIndex i = view->indexAt(QPoint(0, 0)); i.isValid(); i = view->indexBelow(i)) {
            if (view->visualRect(i).top() > view->viewport()->height()) {
                break;
            }
            if (grid_->proxy_->rowKind(i) == RowKind::Record) {
                const int row = grid_->proxy_->recordOf(i);
                width =
                    std::max(width, fontMetrics().horizontalAdvance(grid_->cellText(row, id)) + 10);
            }
        }
        grid_->setColumnWidth(id, width);
        return;
    }
}

void GridHeader::leaveEvent(QEvent* event) {
    hotColumn_ = -1;
    viewport()->update();
    QHeaderView::leaveEvent(event);
}

// Turns a pointer position into the place a column would take, plus where to draw the marker. An
// empty `before` means at the end of the line.
GridHeader::DropTarget GridHeader::dropTarget(const QPoint& pos) const {
    DropTarget t;
    const DataGrid::Layout& l = grid_->layout();
    const int ox = -offset();
    const int lineH = grid_->lineHeight();
    const int top = bandsHeight();
    t.line = std::clamp((pos.y() - top) / std::max(1, lineH), 0, std::max(0, l.lines - 1));
    t.markerY = top + t.line * lineH;
    if (l.bands.empty()) {
        t.markerX = ox;
        return t;
    }
    // The band under the pointer, else the nearest one.
    const DataGrid::BandSpan* band = &l.bands.front();
    // The last band starting at or left of the pointer wins, which relies on the bands being
    // listed from left to right. Left of them all, the first one stays chosen.
    for (const DataGrid::BandSpan& b : l.bands) {
        if (pos.x() >= ox + b.x) {
            band = &b;
        }
    }
    t.band = band->band;
    // The band's right edge is the marker's place if the chosen line has no cells in this band.
    t.markerX = ox + band->x + band->width;
    for (const DataGrid::Cell& cell : l.cells) {
        if (cell.band != t.band || cell.line != t.line) {
            continue;
        }
        // The left half of a cell means before it, the right half after it. With cells at 0 and
        // 100, each 100 wide, x 40 gives before the first; x 70 passes the first middle at 50 and
        // gives before the second, with the marker at 100. Taking the first match needs the cells
        // of a line in left-to-right order.
        if (pos.x() < ox + cell.x + cell.width / 2) {
            t.before = grid_->columns_[std::size_t(cell.column)].def.id();
            t.markerX = ox + cell.x;
            break;
        }
    }
    if (t.before.isEmpty()) {
        // After the last cell of that line.
        for (const DataGrid::Cell& cell : l.cells) {
            if (cell.band == t.band && cell.line == t.line) {
                t.markerX = ox + cell.x + cell.width;
            }
        }
    }
    return t;
}

void GridHeader::dragEnterEvent(QDragEnterEvent* event) {
    if (!columnFromMime(grid_, event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void GridHeader::dragMoveEvent(QDragMoveEvent* event) {
    // Columns of other grids and foreign data are refused, so no marker appears for them.
    if (columnFromMime(grid_, event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    const DropTarget t = dropTarget(event->position().toPoint());
    dropMarkerX_ = t.markerX;
    dropMarkerY_ = t.markerY;
    viewport()->update();
    event->acceptProposedAction();
}

void GridHeader::dragLeaveEvent(QDragLeaveEvent*) {
    dropMarkerX_ = -1;
    viewport()->update();
}

void GridHeader::dropEvent(QDropEvent* event) {
    dropMarkerX_ = -1;
    viewport()->update();
    const QString id = columnFromMime(grid_, event->mimeData());
    if (id.isEmpty()) {
        return;
    }
    dropColumnAt(id, event->position().toPoint());
    event->acceptProposedAction();
}

void GridHeader::dropColumnAt(const QString& id, const QPoint& pos) {
    const DropTarget t = dropTarget(pos);
    // A column dropped on its own left half would be placed before itself, so nothing is done. An
    // empty `before` differs from the id and goes through as a move to the end of the line.
    if (t.before.compare(id, Qt::CaseInsensitive) != 0) {
        grid_->dropColumn(id, t.band, t.line, t.before);
    }
}

void GridHeader::openFilterEditor(int column) {
    // Only one filter editor is open at a time.
    closeFilterEditor();
    const QString id = grid_->columns_[std::size_t(column)].def.id();
    QRect r;
    // The editor covers the filter cell exactly as paintEvent places it, scrolling included.
    for (const DataGrid::Cell& cell : grid_->layout().cells) {
        if (cell.column == column) {
            r = QRect(-offset() + cell.x,
                      bandsHeight() + captionsHeight() + cell.line * grid_->lineHeight(),
                      cell.width, grid_->lineHeight());
        }
    }
    auto* editor = new QComboBox(viewport());
    // Must come before any use of lineEdit(), which is null while the box is not editable.
    editor->setEditable(true);
    editor->setInsertPolicy(QComboBox::NoInsert);
    const QStringList values = grid_->filterValues(id);
    editor->addItem(QStringLiteral("(All)"));
    // The first of the grid's values is replaced by the "(All)" added above; the others keep their
    // index, which the handler below depends on.
    for (int k = 1; k < values.size(); ++k) {
        editor->addItem(values[k]);
    }
    // Selecting no entry also clears the edit field, so the current condition is put in
    // afterwards.
    editor->setCurrentIndex(-1);
    editor->setEditText(grid_->columnFilter(id));
    // Narrow cells get an editor of 120 pixels, growing to the right: a cell 80 wide is extended
    // by 40.
    editor->setGeometry(r.width() < 120 ? r.adjusted(0, 0, 120 - r.width(), 0) : r);
    filterEditor_ = editor;
    // A value picked from the list must match whole; typed text is a
    // prefix or a pattern.
    connect(editor, &QComboBox::activated, this, [this, editor, id](int index) {
        const QString text = editor->itemText(index);
        QString condition;
        if (index == 0) {
            condition.clear();
        } else if (index <= 2) {
            condition = text;
        } else {
            condition = QLatin1Char('=') + text;
        }
        grid_->setColumnFilter(id, condition);
        // The editor is still sending the signal that runs this code, so it is deleted later, from
        // the event loop, and not on the spot.
        editor->deleteLater();
    });
    connect(editor->lineEdit(), &QLineEdit::returnPressed, this, [this, editor, id] {
        // Blank text is trimmed to an empty condition, the same as choosing "(All)".
        grid_->setColumnFilter(id, editor->currentText().trimmed());
        editor->deleteLater();
    });
    editor->show();
    editor->setFocus();
    editor->lineEdit()->selectAll();
}

void GridHeader::closeFilterEditor() {
    // The guarded pointer is null by itself once an editor has been deleted after a choice. Here
    // it is also reset at once, since the deletion is delayed and a new editor may take its place
    // before then.
    if (filterEditor_) {
        filterEditor_->deleteLater();
        filterEditor_ = nullptr;
    }
}

}  // namespace grid
