#pragma once

// The colour a grid paints a cell with, read from the screen.

#include "platform/grid/data_grid.h"

#include <QColor>
#include <QImage>
#include <QTreeView>

namespace analysistest {

// The background of the cell of record `sourceRow` in model column
// `column`, taken near its lower left corner, clear of its text.
inline QColor CellColour(grid::DataGrid& grid, int sourceRow, int column) {
    QTreeView* view = grid.view();
    const QRect r =
        view->visualRect(grid.proxy()->indexOfSourceRow(sourceRow).siblingAtColumn(column));
    return view->viewport()->grab().toImage().pixelColor(QPoint(r.left() + 2, r.bottom() - 2));
}

}  // namespace analysistest
