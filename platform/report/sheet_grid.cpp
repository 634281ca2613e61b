/*
 * Turns a laid-out document into a sparse grid of spreadsheet cells and holds the file writer that
 * the exporters share. The grid is built in two passes. The first collects the non-empty texts
 * with their left edges and derives the columns. The second walks the texts sorted by page and top
 * edge, opens rows and fills cells. Columns span the whole document, while rows start afresh on a
 * new page.
 */
#include "platform/report/sheet_grid.h"

#include "platform/format/display_format.h"

#include <QSaveFile>

#include <algorithm>
#include <map>

namespace report::detail {

namespace {

constexpr double kColumnTolerance = 1.5;  // mm between left edges that count as one column

}  // namespace

SheetGrid buildSheetGrid(const Document& document) {
    SheetGrid grid;
    struct Placed {
        const TextItem* item;
        int page;
    };
    std::vector<Placed> texts;
    std::vector<double> lefts;
    double right = 0;
    for (int p = 0; p < document.pageCount(); ++p) {
        for (const Primitive& prim : document.pages[p].items) {
            if (const TextItem* t = std::get_if<TextItem>(&prim)) {
                if (t->text.isEmpty()) {
                    continue;
                }
                texts.push_back({t, p});
                lefts.push_back(t->rect.left());
                right = std::max(right, t->rect.right());
            }
        }
    }
    std::sort(lefts.begin(), lefts.end());
    std::vector<double> columns;  // left edge of each column
    for (double l : lefts) {
        // Distance is taken from the column's first edge, not from the previous one, so close
        // edges cannot chain: 10, 11 and 12.4 give columns at 10 and 12.4.
        if (columns.empty() || l - columns.back() > kColumnTolerance) {
            columns.push_back(l);
        }
    }
    auto columnOf = [&columns](double left) {
        // Picks the last column whose edge lies no more than the tolerance to the right of this
        // left edge.
        const auto it = std::upper_bound(columns.begin(), columns.end(), left + kColumnTolerance);
        return std::max(0, int(it - columns.begin()) - 1);
    };
    for (size_t c = 0; c < columns.size(); ++c) {
        // A column reaches to the next one; the last reaches to the rightmost text but is at least
        // 20 mm wide.
        const double next =
            c + 1 < columns.size() ? columns[c + 1] : std::max(right, columns[c] + 20);
        grid.columnWidths.push_back(next - columns[c]);
    }

    // Rows: per page, lines whose tops are within half a line of each other.
    std::stable_sort(texts.begin(), texts.end(), [](const Placed& a, const Placed& b) {
        if (a.page != b.page) {
            return a.page < b.page;
        }
        return a.item->rect.top() < b.item->rect.top();
    });
    std::map<std::pair<int, int>, size_t> cellAt;
    int row = -1;
    int page = -1;
    double rowTop = 0;
    for (const Placed& placed : texts) {
        const TextItem& t = *placed.item;
        const double tolerance = std::max(0.5, t.rect.height() / 2);
        // rowTop stays at the first text of the row, so slightly lower texts cannot drag the row
        // down the page.
        if (placed.page != page || t.rect.top() > rowTop + tolerance) {
            ++row;
            rowTop = t.rect.top();
            page = placed.page;
        }
        const int column = columnOf(t.rect.left());
        const auto key = std::make_pair(row, column);
        const auto found = cellAt.find(key);
        // Two texts in one cell are joined in sorted order, and the result is written as text
        // because it is no longer a single number.
        if (found != cellAt.end()) {
            SheetCell& cell = grid.cells[found->second];
            cell.text += u' ' + t.text;
            cell.isNumber = false;
            continue;
        }
        SheetCell cell;
        cell.row = row;
        cell.column = column;
        cell.text = t.text;
        cell.bold = t.font.bold;
        cell.align = t.align;
        if (display::isNumeric(t.value)) {
            cell.isNumber = true;
            cell.number = display::numericValue(t.value);
            cell.format = display::spreadsheetFormat(t.format);
        }
        // The index is stored instead of a pointer because the vector moves its cells as it grows.
        cellAt.emplace(key, grid.cells.size());
        grid.cells.push_back(std::move(cell));
    }
    grid.rowCount = row + 1;
    return grid;
}

bool saveFile(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    // Returning before commit() succeeds leaves an existing file at this path as it was.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

}  // namespace report::detail
