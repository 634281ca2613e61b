#pragma once

#include <QString>

class QIODevice;

#include <functional>
#include <vector>

namespace grid {

class DataGrid;

enum class ExportFormat {
    Xls = 0,   // spreadsheet, BIFF8
    Html = 1,  // a web page with one table
    Xml = 2,   // an XML document of rows and cells
    Text = 3   // tab-separated text
};

// Opens a file with the desktop's program for its type; true when it was
// handed over.
using FileOpener = std::function<bool(const QString& path)>;
// The desktop's opener: xdg-open (with an argument list, never a shell),
// else QDesktopServices.
FileOpener desktopOpener();

// Writes the grid's records (all of them or the selected ones) with its
// visible columns in display order, sorted and grouped as shown; the first
// row holds the captions. Group and total rows are not exported. A grid
// whose model carries its own groups gives every record, its groups read
// one after another as the file is written (the text formats go to the
// file as they are read; a spreadsheet is kept whole until it is saved, so
// it takes such a grid's records only while one sheet holds them).
class GridExporter {
  public:
    explicit GridExporter(const DataGrid* grid);

    void setSelectedOnly(bool on) { selectedOnly_ = on; }
    // The sheet name, the page title and the XML document's title.
    void setTitle(const QString& title) { title_ = title; }
    // Opens the written file with `opener` afterwards.
    void setLaunchViewer(bool on) { launchViewer_ = on; }
    void setOpener(FileOpener opener) { opener_ = std::move(opener); }
    // Told how far the records were read, 0 to 1, while they are written.
    void setProgressHandler(std::function<void(double)> handler) { progress_ = std::move(handler); }

    // Writes the file; false with a reason when it cannot (nothing is
    // opened then).
    bool exportTo(ExportFormat format, const QString& path, QString* error = nullptr) const;

    static QString extension(ExportFormat format);

  private:
    void html(QIODevice& out) const;
    void xml(QIODevice& out) const;
    void text(QIODevice& out) const;
    bool xls(const QString& path, QString* error) const;
    // Visits the records to write, in display order.
    void forEachRow(const std::function<void(int row)>& visit) const;
    QString shownText(int row, const QString& id) const;
    QStringList columns() const;

    const DataGrid* grid_;
    bool selectedOnly_ = false;
    bool launchViewer_ = false;
    QString title_;
    FileOpener opener_;
    std::function<void(double)> progress_;
};

}  // namespace grid
