#pragma once

#include <QByteArray>
#include <QString>

#include <map>

namespace report {

// A worksheet in the record format of Lotus 1-2-3 release 2 (.wk1) or of
// Quattro Pro for DOS (.wq1): the two share their cell records and differ
// in the version their first record announces.
class LotusWorksheet {
  public:
    enum class Variant { Wk1, Wq1 };
    enum class Align { Left, Right, Center };

    static constexpr int kMaxRows = 8192;
    static constexpr int kMaxColumns = 256;

    explicit LotusWorksheet(Variant variant) : variant_(variant) {}

    // Cells outside the sheet's 8192 rows and 256 columns are refused.
    bool setText(int row, int column, const QString& text, Align align = Align::Left);
    // `decimals` < 0: general format; `thousands`: with separators and
    // negatives in parentheses.
    bool setNumber(int row, int column, double value, int decimals = -1, bool thousands = false);
    void setColumnWidth(int column, int characters);

    QByteArray bytes() const;

  private:
    struct Cell {
        bool isText = false;
        QString text;
        Align align = Align::Left;
        double number = 0;
        quint8 format = 0x71;
    };
    Variant variant_;
    std::map<std::pair<int, int>, Cell> cells_;  // (row, column)
    std::map<int, int> widths_;
};

}  // namespace report
