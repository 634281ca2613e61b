#pragma once

#include "platform/report/document.h"
#include "platform/report/pivot_engine.h"
#include "platform/report/report_layout.h"
#include "platform/report/text_metrics.h"

#include <QLocale>

#include <vector>

namespace report::detail {

// The printed matrix of a cross-tab: caption rows on top (one per column
// dimension, then the value captions), caption columns on the left (one per
// row dimension), the values in between.
struct GridCell {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    QString text;
    QVariant value;  // numbers of value cells, for spreadsheet exports
    QString format;
    bool caption = false;
    HAlign align = HAlign::Left;
};

struct CrossTabGrid {
    int headerRows = 0;
    int headerColumns = 0;
    std::vector<double> columnWidths;  // mm
    std::vector<double> rowHeights;    // mm
    std::vector<GridCell> cells;
    // The value cells come last, one for every body row and body column,
    // row by row from cells[valueCells] (valueColumns to a row): a page's
    // block takes its own without going through the whole grid's cells.
    // No such run when valueColumns is 0.
    std::size_t valueCells = 0;
    int valueColumns = 0;

    int rowCount() const { return int(rowHeights.size()); }
    int columnCount() const { return int(columnWidths.size()); }
};

PivotDefinition pivotDefinition(const CrossTabComponent& crossTab);
PivotLayoutOptions pivotOptions(const CrossTabComponent& crossTab);

CrossTabGrid buildCrossTabGrid(const CrossTabComponent& crossTab, const PivotTable& table,
                               TextMetrics& metrics, const QLocale& locale);

// The primitives of the body rows [row0, row1) and body columns
// [column0, column1) with the caption rows and columns repeated, from the
// block's top left corner; each body row gets its own record number.
std::vector<Primitive> renderGridBlock(const CrossTabComponent& crossTab, const CrossTabGrid& grid,
                                       int row0, int row1, int column0, int column1,
                                       TextMetrics& metrics, int* recordCounter, int* itemCounter,
                                       double* width, double* height);

}  // namespace report::detail
