#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QPrinter;
class QSettings;
class QWidget;

namespace grid {

class DataGrid;

// Prints a grid as a report: the title in bold on the first page, the
// visible columns with their captions on every page, group rows, group
// footers and the grid's totals, every group expanded; "Page n of m" at the
// foot of each page. A4 portrait with margins of one inch and the page
// footer a quarter inch from the edge.
class GridPrintLink : public QObject {
    Q_OBJECT
  public:
    // Page geometry in millimetres: margins of 1000 and page header and
    // footer distances of 250 thousandths of an inch.
    static constexpr double kMarginMm = 25.4;
    static constexpr double kHeaderFooterMm = 6.35;

    explicit GridPrintLink(QObject* parent = nullptr);

    void setGrid(DataGrid* grid);
    DataGrid* grid() const { return grid_; }
    void setReportTitle(const QString& title) { title_ = title; }
    QString reportTitle() const { return title_; }
    // Told how far page building got, in percent, while pages are built.
    void setProgressHandler(std::function<void(double percent)> handler) {
        progress_ = std::move(handler);
    }

    // Whether the linked grid shows any record.
    bool gridHasData() const;

    // Rows (group rows included) a grid whose model carries its own groups
    // may print, some 2,000 pages: every page is built, and kept by the
    // preview, before the first is shown, so the tens of thousands of pages
    // of such a model's millions of rows would fill the memory.
    static constexpr qint64 kMaxModelGroupRows = 100000;
    // Whether the linked grid fits that; for a grid whose model carries its
    // own groups, its groups are read (not its records, which the model
    // counts) until more than kMaxModelGroupRows rows are found, their number
    // given in `rows`. A grid that groups itself always fits.
    bool fitsPrinting(qint64* rows = nullptr) const;

    // A4 portrait, the margins above.
    static void setupPrinter(QPrinter* printer);
    // Builds every page on `printer` (a PDF printer as well) and returns the
    // number of pages; 0 without a grid.
    int print(QPrinter* printer);
    // The print preview; its zoom, view and orientation are kept in
    // `settings` under `group` (when given). Returns the dialog's result.
    int preview(QWidget* parent, const QString& caption, QSettings* settings = nullptr,
                const QString& group = QString());

  private:
    QPointer<DataGrid> grid_;
    QString title_;
    std::function<void(double)> progress_;
};

}  // namespace grid
