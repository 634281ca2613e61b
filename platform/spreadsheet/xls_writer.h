#pragma once

#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace spreadsheet {

// Look of one cell.
struct CellFormat {
    QString numberFormat;  // Excel format code such as "#,##0.00;(#,##0.00)"; empty: General
    bool bold = false;
    enum class Align { General, Left, Center, Right } align = Align::General;

    bool operator<(const CellFormat& o) const;
    bool operator==(const CellFormat& o) const;
};

// A date (and time) as the number a spreadsheet cell holds: days since
// 30 December 1899, the fraction being the time of day. Give the cell a
// date format ("yyyy-mm-dd", "dd/mm/yyyy hh:mm") to show it as a date.
double spreadsheetDate(const QDate& date);
double spreadsheetDate(const QDateTime& dateTime);

// A workbook written as a real BIFF8 .xls file (the format spreadsheet
// programs have read since the late nineties): sheets of text and number
// cells placed by row and column.
class XlsWorkbook {
  public:
    // What one BIFF8 sheet can hold; save() refuses cells beyond these.
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;
    // Longer texts are cut to this length, the most a cell can hold.
    static constexpr int kMaxTextLength = 32767;

    class Sheet {
      public:
        explicit Sheet(const QString& name) : name_(name) {}
        const QString& name() const { return name_; }
        void setText(int row, int column, const QString& text, const CellFormat& format = {});
        // A value that is not finite is written as the #NUM! error.
        void setNumber(int row, int column, double value, const CellFormat& format = {});
        // Width in characters of the default font.
        void setColumnWidth(int column, double characters);

        struct Cell {
            bool isText = false;
            QString text;
            double number = 0;
            CellFormat format;
        };
        const std::map<std::pair<int, int>, Cell>& cells() const { return cells_; }
        const std::map<int, double>& columnWidths() const { return widths_; }

      private:
        QString name_;
        std::map<std::pair<int, int>, Cell> cells_;  // (row, column) -> cell
        std::map<int, double> widths_;
    };

    // Sheet names are unique, at most 31 characters, without []:*?/\. A name
    // that breaks these rules is made to fit (characters replaced by "_",
    // cut, numbered), so the name of the returned sheet may differ.
    Sheet& addSheet(const QString& name);
    const std::vector<std::unique_ptr<Sheet>>& sheets() const { return sheets_; }

    // The bytes of the .xls file (a compound document holding the
    // "Workbook" stream); empty with a reason when the workbook cannot be
    // written, such as a cell outside the sheet limits.
    QByteArray toBytes(QString* error = nullptr) const;
    // Writes the workbook; false with a reason when it cannot.
    bool save(const QString& path, QString* error = nullptr) const;

  private:
    std::vector<std::unique_ptr<Sheet>> sheets_;
};

}  // namespace spreadsheet
