/*
 * Lays a pivot table out as a grid of cells and draws rectangular blocks of that grid. The pivot
 * settings are first derived from the component; buildCrossTabGrid then turns the computed table
 * into caption cells, merged where neighbours share a caption, followed by one cell per value, and
 * measures the columns. renderGridBlock draws a range of body rows and columns with the captions
 * repeated, so a large grid can be split over pages. The two are tied by the order of the cells:
 * captions first, then the values row by row, which lets a block compute where its values are.
 */
#include "platform/report/crosstab_grid.h"

#include "platform/format/display_format.h"
#include "platform/report/pipeline.h"

#include <algorithm>

namespace report::detail {

namespace {

// A caption of the header regions before merging: cells of one id that
// touch become one cell; a "span" label extends the cell before it.
struct Label {
    // Equal ids in neighbouring cells mean one caption. The first letter gives the kind: k for a
    // key, s for a subtotal, g for the grand total, v for a value caption.
    QString id;
    QString text;
    bool span = false;  // covered by the caption above (columns) or left (rows)
};

// Joins the first upTo keys into an id. Taking the whole path keeps equal inner keys apart when
// their outer keys differ: January of one year does not merge with January of the next. The
// separator keeps the keys "ab", "c" distinct from "a", "bc".
QString pathId(const QVariantList& keys, int upTo) {
    QString id;
    for (int i = 0; i < upTo && i < keys.size(); ++i) {
        id += matchKey(keys[i]);
        id += QChar(0x1f);
    }
    return id;
}

const double kMinColumn = 5.0;  // mm

}  // namespace

PivotDefinition pivotDefinition(const CrossTabComponent& ct) {
    PivotDefinition def;
    for (const CrossTabDimension& d : ct.rows) {
        def.rowFields << d.field;
    }
    for (const CrossTabDimension& d : ct.columns) {
        def.columnFields << d.field;
    }
    for (const CrossTabValue& v : ct.values) {
        def.values.push_back({v.field, v.aggregate});
    }
    // Without values the table counts records, so there is one value per column entry;
    // buildCrossTabGrid captions it "Count" to match.
    if (def.values.empty()) {
        def.values.push_back({QString(), Aggregate::Count});
    }
    return def;
}

// The subtotal flags go in dimension order, one for each dimension, parallel to the fields that
// pivotDefinition lists.
PivotLayoutOptions pivotOptions(const CrossTabComponent& ct) {
    PivotLayoutOptions o;
    for (const CrossTabDimension& d : ct.rows) {
        o.rowSubtotals.push_back(d.showSubtotal);
    }
    for (const CrossTabDimension& d : ct.columns) {
        o.columnSubtotals.push_back(d.showSubtotal);
    }
    o.rowGrandTotal = ct.showRowGrandTotal;
    o.columnGrandTotal = ct.showColumnGrandTotal;
    return o;
}

CrossTabGrid buildCrossTabGrid(const CrossTabComponent& ct, const PivotTable& table,
                               TextMetrics& metrics, const QLocale& locale) {
    CrossTabGrid grid;
    const int R = int(ct.rows.size());
    const int C = int(ct.columns.size());
    // At least 1, since the column index is divided by V below. Each column entry takes V
    // neighbouring grid columns: column j shows value j % V of entry j / V.
    const int V = std::max(1, table.valueCount());
    const auto& rowEntries = table.rows();
    const auto& colEntries = table.columns();
    const int dataColumns = int(colEntries.size()) * V;
    const int dataRows = int(rowEntries.size());
    // Below the column dimensions' rows, one row names the values and, in
    // the corner, the row dimensions: the corner above names the column
    // dimensions, so that no caption row stands unnamed.
    grid.headerRows = C + 1;
    // Without row dimensions one caption column remains, and it carries the grand total's caption.
    grid.headerColumns = std::max(1, R);
    const int hr = grid.headerRows;
    const int hc = grid.headerColumns;
    // At most one cell per caption and value, with the corner.
    grid.cells.reserve(std::size_t(hr + dataRows) * std::size_t(hc + dataColumns) + 1);

    auto caption = [&ct](const CrossTabDimension& d) {
        return d.caption.isEmpty() ? d.field : d.caption;
    };
    auto valueCaption = [&ct](int v) {
        return ct.values.empty() ? QStringLiteral("Count") : ct.valueCaption(v);
    };
    auto keyText = [&locale](const QVariant& key, const CrossTabDimension& d) {
        return display::formatValue(key, d.displayFormat, locale);
    };
    // The caption of an axis entry at one level of its dimensions: the
    // key there, the subtotal's caption at its own level, the grand total at
    // the first; the levels below a total span into it. A column subtotal
    // names the value it totals ("ANN Total"): beside other columns'
    // subtotals a bare "Total" would not tell whose total it is.
    auto axisLabel = [&](const PivotAxisEntry& e, int level,
                         const std::vector<CrossTabDimension>& dims, bool across) {
        Label l;
        // With the dimensions region and city, the item North, Oslo has a key at both levels. The
        // subtotal of North has e.level 1: level 0 still shows the key North, with the same id as
        // North's items, and level 1 shows the subtotal's caption.
        const bool key = e.kind == PivotAxisEntry::Kind::Item ||
                         (e.kind == PivotAxisEntry::Kind::Subtotal && level < e.level);
        if (key) {
            l.id = QStringLiteral("k") + pathId(e.keys, level + 1);
            l.text = keyText(e.keys.value(level), dims[level]);
        } else if (e.kind == PivotAxisEntry::Kind::Subtotal && level == e.level) {
            l.id = QStringLiteral("s") + pathId(e.keys, e.level);
            l.text = ct.subtotalCaption;
            // The subtotal at e.level sums up the key one level further out, hence the index
            // e.level - 1. At level 0 there is no such key, and the plain caption stays.
            const QString owner = across && e.level > 0
                                      ? keyText(e.keys.value(e.level - 1), dims[e.level - 1])
                                      : QString();
            if (!owner.isEmpty()) {
                l.text = owner + u' ' + ct.subtotalCaption;
            }
        } else if (e.kind == PivotAxisEntry::Kind::GrandTotal && level == 0) {
            l.id = QStringLiteral("g");
            l.text = ct.grandTotalCaption;
        } else {
            l.span = true;
        }
        return l;
    };

    // ----- column captions: hr rows x dataColumns
    std::vector<std::vector<Label>> top(hr, std::vector<Label>(dataColumns));
    for (int j = 0; j < dataColumns; ++j) {
        const PivotAxisEntry& e = colEntries[j / V];
        const int v = j % V;
        for (int r = 0; r < C; ++r) {
            top[r][j] = axisLabel(e, r, ct.columns, true);
        }
        // The last header row gets an id of its own in each column, so value captions never merge
        // sideways. As they are not spans either, a caption growing downwards stops above them.
        Label& l = top[hr - 1][j];
        l.id = QStringLiteral("v%1/%2").arg(j / V).arg(v);
        l.text = valueCaption(v);
    }
    // Marks the positions that a placed cell already takes, so that the scan from the top left
    // creates one cell for each merged area.
    std::vector<std::vector<bool>> covered(hr, std::vector<bool>(dataColumns, false));
    for (int r = 0; r < hr; ++r) {
        for (int j = 0; j < dataColumns; ++j) {
            if (covered[r][j] || top[r][j].span) {
                continue;
            }
            // Grows to the right first, over columns with the same id. With two values a key
            // caption spans at least 2 columns, and more if further entries share its path.
            int span = 1;
            while (j + span < dataColumns && !covered[r][j + span] && !top[r][j + span].span &&
                   top[r][j + span].id == top[r][j].id) {
                ++span;
            }
            // Then grows down, but only while the row below is a span under the full width found
            // above, so that the merged area stays a rectangle. With three column dimensions a
            // grand total covers 3 rows, down to the value captions.
            int down = 1;
            for (;;) {
                if (r + down >= hr) {
                    break;
                }
                bool all = true;
                for (int k = j; k < j + span; ++k) {
                    all = all && top[r + down][k].span;
                }
                if (!all) {
                    break;
                }
                ++down;
            }
            for (int rr = r; rr < r + down; ++rr) {
                for (int k = j; k < j + span; ++k) {
                    covered[rr][k] = true;
                }
            }
            GridCell cell;
            cell.row = r;
            cell.column = hc + j;
            cell.rowSpan = down;
            cell.columnSpan = span;
            cell.text = top[r][j].text;
            cell.caption = true;
            cell.align = HAlign::Center;
            grid.cells.push_back(cell);
        }
    }

    // ----- corner: each column dimension's caption beside its row, the
    // row dimension captions on the last caption row
    for (int r = 0; r < C; ++r) {
        GridCell corner;
        corner.row = r;
        corner.column = 0;
        corner.columnSpan = hc;
        corner.text = caption(ct.columns[r]);
        corner.caption = true;
        corner.align = HAlign::Right;
        grid.cells.push_back(corner);
    }
    // With no row dimensions this places a single empty cell, which fills the corner beside the
    // value captions.
    for (int d = 0; d < hc; ++d) {
        GridCell cell;
        cell.row = hr - 1;
        cell.column = d;
        cell.text = d < R ? caption(ct.rows[d]) : QString();
        cell.caption = true;
        grid.cells.push_back(cell);
    }

    // ----- row captions: dataRows x hc
    std::vector<std::vector<Label>> left(dataRows, std::vector<Label>(hc));
    for (int i = 0; i < dataRows; ++i) {
        const PivotAxisEntry& e = rowEntries[i];
        for (int d = 0; d < hc; ++d) {
            Label& l = left[i][d];
            if (R == 0) {
                l.id = QStringLiteral("g");
                l.text = ct.grandTotalCaption;
                continue;
            }
            l = axisLabel(e, d, ct.rows, false);
        }
    }
    std::vector<std::vector<bool>> used(dataRows, std::vector<bool>(hc, false));
    for (int i = 0; i < dataRows; ++i) {
        for (int d = 0; d < hc; ++d) {
            if (used[i][d] || left[i][d].span) {
                continue;
            }
            // A total's caption runs over the deeper levels to its right: with three row
            // dimensions, a subtotal at level 1 takes columns 1 and 2.
            int across = 1;
            while (d + across < hc && left[i][d + across].span) {
                ++across;
            }
            int down = 1;
            // Without repeated captions an outer value prints once for its
            // rows; a subtotal's caption never merges.
            if (!ct.repeatCaptions && left[i][d].id.startsWith(u'k')) {
                // Since a subtotal row keeps the key of its outer levels, that caption covers it
                // too: three cities of North and their subtotal give a North cell of 4 rows.
                while (i + down < dataRows && left[i + down][d].id == left[i][d].id &&
                       across == 1) {
                    ++down;
                }
            }
            for (int ii = i; ii < i + down; ++ii) {
                for (int dd = d; dd < d + across; ++dd) {
                    used[ii][dd] = true;
                }
            }
            GridCell cell;
            cell.row = hr + i;
            cell.column = d;
            cell.rowSpan = down;
            cell.columnSpan = across;
            cell.text = left[i][d].text;
            cell.caption = true;
            grid.cells.push_back(cell);
        }
    }

    // ----- values
    grid.valueCells = grid.cells.size();
    grid.valueColumns = dataColumns;
    grid.cells.reserve(grid.cells.size() + std::size_t(dataRows) * std::size_t(dataColumns));
    for (int i = 0; i < dataRows; ++i) {
        for (int j = 0; j < dataColumns; ++j) {
            const int v = j % V;
            GridCell cell;
            cell.row = hr + i;
            cell.column = hc + j;
            // The raw value is kept beside the formatted text, because renderGridBlock hands
            // numbers on with their format.
            cell.value = table.value(i, j / V, v);
            cell.format = v < int(ct.values.size()) ? ct.values[v].displayFormat : QString();
            cell.text = display::formatValue(cell.value, cell.format, locale);
            cell.align = HAlign::Right;
            grid.cells.push_back(cell);
        }
    }

    // ----- sizes
    const double rowHeight =
        std::max(metrics.lineHeight(ct.font), metrics.lineHeight(ct.captionFont)) + 2 * ct.padding;
    grid.rowHeights.assign(hr + dataRows, rowHeight);
    grid.columnWidths.assign(hc + dataColumns, kMinColumn);
    auto needed = [&](const GridCell& c) {
        return metrics.width(c.caption ? ct.captionFont : ct.font, c.text) + 2 * ct.padding;
    };
    // Cells in a single column set the widths first. Captions over several columns come
    // afterwards, as they can only tell what is lacking once those widths are final.
    for (const GridCell& c : grid.cells) {
        if (c.columnSpan == 1) {
            grid.columnWidths[c.column] = std::max(grid.columnWidths[c.column], needed(c));
        }
    }
    for (const GridCell& c : grid.cells) {
        if (c.columnSpan > 1) {
            double have = 0;
            for (int k = c.column; k < c.column + c.columnSpan; ++k) {
                have += grid.columnWidths[k];
            }
            const double want = needed(c);
            if (want > have) {
                // The last column takes the whole shortfall: a caption that needs 30 mm over
                // columns of 12 and 10 mm widens the second to 18 mm. Later spans already count
                // this gain.
                grid.columnWidths[c.column + c.columnSpan - 1] += want - have;
            }
        }
    }
    return grid;
}

// Works in two steps: it gives the rows and columns of the block their positions, then places the
// cells that touch them. Row and column ranges count from the first body row and column, without
// the captions. The counters continue from the caller's numbers, so blocks drawn one after another
// get distinct records and items; the four output pointers must not be null.
std::vector<Primitive> renderGridBlock(const CrossTabComponent& ct, const CrossTabGrid& grid,
                                       int row0, int row1, int column0, int column1,
                                       TextMetrics& metrics, int* recordCounter, int* itemCounter,
                                       double* width, double* height) {
    const int hr = grid.headerRows;
    const int hc = grid.headerColumns;
    // Grid row or column -> position in the block, -1 when left out.
    std::vector<double> rowTop(grid.rowCount() + 1, -1), colLeft(grid.columnCount() + 1, -1);
    std::vector<int> rowRecord(grid.rowCount(), -1);
    double y = 0;
    for (int r = 0; r < grid.rowCount(); ++r) {
        // Caption rows are in each block; body rows only when they fall in [row0, row1). Positions
        // run on without gaps, so the first body row of the block sits right under the captions.
        const bool in = r < hr || (r - hr >= row0 && r - hr < row1);
        if (in) {
            rowTop[r] = y;
            y += grid.rowHeights[r];
            if (r >= hr) {
                // Caption rows keep the record -1.
                rowRecord[r] = ++*recordCounter;
            }
        }
    }
    double x = 0;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const bool in = c < hc || (c - hc >= column0 && c - hc < column1);
        if (in) {
            colLeft[c] = x;
            x += grid.columnWidths[c];
        }
    }
    *width = x;
    *height = y;
    std::vector<Primitive> items;
    const double textHeight =
        std::max(metrics.lineHeight(ct.font), metrics.lineHeight(ct.captionFont));
    const auto place = [&](const GridCell& cell) {
        // The visible part of the cell's rows and columns.
        double top = -1, bottom = 0, l = -1, r = 0;
        int record = -1;
        for (int k = cell.row; k < cell.row + cell.rowSpan; ++k) {
            if (rowTop[k] >= 0) {
                if (top < 0) {
                    top = rowTop[k];
                    record = rowRecord[k];
                }
                bottom = rowTop[k] + grid.rowHeights[k];
            }
        }
        for (int k = cell.column; k < cell.column + cell.columnSpan; ++k) {
            if (colLeft[k] >= 0) {
                if (l < 0) {
                    l = colLeft[k];
                }
                r = colLeft[k] + grid.columnWidths[k];
            }
        }
        // No row or no column of the cell is in this block.
        if (top < 0 || l < 0) {
            return;
        }
        const QRectF rect(l, top, r - l, bottom - top);
        ShapeItem box;
        box.rect = rect;
        box.brush = cell.caption ? ct.captionBackground : QColor();
        box.pen = ct.gridColor;
        box.penWidth = 0.1;
        // The box goes in before its text, so that the background does not cover it. An empty cell
        // still gets its box and keeps the grid lines closed.
        items.push_back(box);
        if (cell.text.isEmpty()) {
            return;
        }
        TextItem t;
        const FontSpec& font = cell.caption ? ct.captionFont : ct.font;
        t.rect = QRectF(rect.left() + ct.padding, rect.center().y() - textHeight / 2,
                        std::max(0.0, rect.width() - 2 * ct.padding), textHeight);
        t.text = cell.text;
        t.font = font;
        t.color = ct.color;
        t.align = cell.align;
        // The tolerance absorbs rounding: a column sized for exactly this text leaves a width that
        // may differ from it in the last digits, and that must not count as an overflow.
        t.clip = metrics.width(font, cell.text) > t.rect.width() + 0.01;
        if (display::isNumeric(cell.value)) {
            t.value = cell.value;
            t.format = cell.format;
        }
        t.record = record;
        t.item = ++*itemCounter;
        items.push_back(std::move(t));
    };
    // The captions, then the block's own value cells, in the grid's order:
    // a page of a large cross-tab no longer looks at every value cell of
    // every other page.
    const bool valueRun = grid.valueColumns > 0;
    // Without a value run the whole list is treated as captions, and place drops what lies outside
    // the block.
    const std::size_t captions = valueRun ? grid.valueCells : grid.cells.size();
    for (std::size_t k = 0; k < captions; ++k) {
        place(grid.cells[k]);
    }
    if (valueRun) {
        const int dataRows = int((grid.cells.size() - grid.valueCells) / grid.valueColumns);
        for (int i = std::max(0, row0); i < std::min(row1, dataRows); ++i) {
            for (int j = std::max(0, column0); j < std::min(column1, grid.valueColumns); ++j) {
                // With 10 caption cells and 4 value columns, body row 2, column 3 is cell 10 + 2 *
                // 4 + 3 = 21. The limits of both loops are clamped to the run, so a range beyond
                // the grid draws nothing extra.
                place(grid.cells[grid.valueCells + std::size_t(i) * grid.valueColumns + j]);
            }
        }
    }
    return items;
}

}  // namespace report::detail
