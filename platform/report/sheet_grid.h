#pragma once

#include "platform/report/document.h"

#include <QString>

#include <vector>

namespace report::detail {

// The texts of a document laid into spreadsheet cells by position: a row
// for every line of text (pages one below the other), a column for every
// left edge that texts share. Numbers stay numbers.
struct SheetCell {
    int row = 0;
    int column = 0;
    QString text;
    bool isNumber = false;
    double number = 0;
    QString format;  // spreadsheet number format code, empty: general
    bool bold = false;
    HAlign align = HAlign::Left;
};

struct SheetGrid {
    std::vector<SheetCell> cells;
    std::vector<double> columnWidths;  // mm
    int rowCount = 0;
    int columnCount() const { return int(columnWidths.size()); }
};

SheetGrid buildSheetGrid(const Document& document);

// Writes bytes to a file, replacing it only when everything was written.
bool saveFile(const QString& path, const QByteArray& bytes, QString* error);

}  // namespace report::detail
