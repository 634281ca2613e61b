/*
 * Exports a small stock grid, grouped by location, as a spreadsheet, HTML, XML and text, and reads
 * the files back to compare captions, values and record order. The fixture binds one grid to one
 * model; write() runs an exporter over that grid into a temporary folder, and LibreOffice, Qt's
 * HTML reader, an XML stream reader or plain splitting turns the file into rows again.
 * Spreadsheet, HTML and text carry formatted texts, XML the stored values. The last two tests
 * cover what follows the writing: handing the path to an opener, and the desktop opener itself.
 */
#include "platform/grid/grid_export.h"

#include "tests/platform/grid/grid_fixture.h"
#include "tests/platform/spreadsheet/libreoffice_csv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QThread>
#include <QTreeView>
#include <QXmlStreamReader>

namespace {

using grid::DataGrid;
using grid::ExportFormat;
using grid::GridExporter;
using gridtest::StockLine;

// Shown grouped by location, so exported in the order EAST, MAIN, WEST.
const std::vector<StockLine> kLines = {
    {"MAIN", "A1", 1, -150000, false, "plain"},
    {"EAST", "B1 <b>&amp;</b>", 2.5, 25000, true, "tab\there\nand a new line"},
    {"MAIN", "A2", 3, 20000, false, "\u00C5ngstr\u00F6m \u6F22\u5B57 \"quoted\""},
    {"WEST", "C1", 1234.5, -5000, false, ""},
};

class GridExport : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        model = gridtest::makeStockModel(kLines);
        grid.setColumns(gridtest::stockColumns());
        grid.setModel(model.get());
        // The stock columns hide Notes; shown here, its tab, line break, quotes and non-ASCII
        // letters take part in the exports.
        grid.setColumnVisible("Notes", true);
        grid.groupBy("LocID");
        grid.resize(800, 400);
        grid.show();
        QApplication::processEvents();
    }

    QString file(const QString& name) const { return dir.filePath(name); }

    // A file that can't be opened reads as empty bytes, so a missing export fails the comparisons
    // of the caller.
    QByteArray read(const QString& name) const {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Makes a new exporter for each file, so no setting carries over from one export to the next.
    // The result is returned for the caller's ASSERT_TRUE, as gtest's ASSERT macros work only in
    // functions returning void.
    bool write(ExportFormat format, const QString& name, bool selected = false) {
        GridExporter exporter(&grid);
        exporter.setSelectedOnly(selected);
        exporter.setTitle("Inventory");
        exporter.setOpener([this](const QString& path) {
            opened << path;
            return true;
        });
        QString error;
        const bool ok = exporter.exportTo(format, file(name), &error);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }

    // Takes row numbers of kLines and maps them through the proxy to where grouping shows them.
    // Select adds to what is selected already, hence the clearing first.
    void selectSourceRows(std::initializer_list<int> rows) {
        grid.clearSelection();
        for (int r : rows) {
            grid.view()->selectionModel()->select(
                grid.proxy()->indexOfSourceRow(r),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    QTemporaryDir dir;
    // Declared before the grid, so that the grid, which points at the model, is destroyed first.
    std::unique_ptr<QStandardItemModel> model;
    DataGrid grid;
    QStringList opened;
};

// Location is missing because the grid is grouped by it. Qty, Discontinue and Notes have no
// caption of their own in the stock columns and appear under their field names.
const QStringList kCaptions{"Item ID", "Qty", "Amount", "Discontinue", "Notes"};

TEST_F(GridExport, SpreadsheetsReadBackThroughLibreOffice) {
    if (!testsupport::libreOfficeAvailable()) {
        GTEST_SKIP() << "soffice is not installed";
    }
    ASSERT_TRUE(write(ExportFormat::Xls, "all.xls"));
    // C1 (row 3) is selected before A1 (row 0), against the display order, where MAIN comes before
    // WEST.
    selectSourceRows({3, 0});
    ASSERT_TRUE(write(ExportFormat::Xls, "selected.xls", true));
    grid.clearSelection();
    ASSERT_TRUE(write(ExportFormat::Xls, "none.xls", true));

    QString error;
    // One conversion handles the three files. Each sheet is then found under its file's base name
    // and the title set in write(), as in "all-Inventory".
    auto sheets = testsupport::convertWithLibreOffice(
        {file("all.xls"), file("selected.xls"), file("none.xls")}, dir.path(), &error);
    ASSERT_EQ(sheets.count("all-Inventory"), 1u) << error.toStdString();
    const QList<QStringList>& all = sheets["all-Inventory"];
    // The caption row and four records; the three group rows are not exported.
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all[0], kCaptions);
    EXPECT_EQ(all[1], (QStringList{"B1 <b>&amp;</b>", "2.50", "$2.50", "True",
                                   "tab\there\nand a new line"}));
    // Raw -150000 is -15.0000 in ten-thousandths, which the column's format for negative amounts
    // shows as ($15.00).
    EXPECT_EQ(all[2].mid(0, 4), (QStringList{"A1", "1.00", "($15.00)", "False"}));
    EXPECT_EQ(all[3].value(4), "\u00C5ngstr\u00F6m \u6F22\u5B57 \"quoted\"");
    EXPECT_EQ(all[4].mid(0, 3), (QStringList{"C1", "1,234.50", "($0.50)"}));

    const QList<QStringList>& selected = sheets["selected-Inventory"];
    ASSERT_EQ(selected.size(), 3);  // in display order, not in the order selected
    EXPECT_EQ(selected[1].value(0), "A1");
    EXPECT_EQ(selected[2].value(0), "C1");
    EXPECT_EQ(sheets["none-Inventory"], (QList<QStringList>{kCaptions}));
}

// The cells of the first table of an HTML page, as Qt's HTML reader sees them.
QList<QStringList> htmlTable(const QByteArray& html) {
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(html));
    QList<QStringList> rows;
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table) {
            continue;
        }
        for (int r = 0; r < table->rows(); ++r) {
            QStringList row;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                QTextCursor cursor = cell.firstCursorPosition();
                // Moving the position while keeping the anchor selects the cell from its first to
                // its last character.
                cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                // selectedText() gives Unicode separators where the text has line breaks, so a
                // note of two lines would not equal its stored text.
                row << cursor.selectedText();
            }
            rows << row;
        }
        break;
    }
    return rows;
}

TEST_F(GridExport, HtmlIsATableThatAnHtmlReaderReads) {
    ASSERT_TRUE(write(ExportFormat::Html, "grid.htm"));
    const QList<QStringList> rows = htmlTable(read("grid.htm"));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], kCaptions);
    // The item's markup must come back letter by letter: written unescaped, it would be read as a
    // bold "&". The note with the line break is left out of the comparison.
    EXPECT_EQ(rows[1].mid(0, 4), (QStringList{"B1 <b>&amp;</b>", "2.50", "$2.50", "True"}));
    EXPECT_EQ(rows[2].value(2), "($15.00)");
    EXPECT_EQ(rows[3].value(4), "\u00C5ngstr\u00F6m \u6F22\u5B57 \"quoted\"");
    EXPECT_TRUE(read("grid.htm").contains("<title>Inventory</title>"));
}

struct XmlGrid {
    QStringList columns;
    QList<QStringList> rows;
    QString error;
};

XmlGrid readXml(const QByteArray& bytes) {
    XmlGrid out;
    QXmlStreamReader xml(bytes);
    // atEnd() also turns true on an error, so malformed or empty input ends the loop and is
    // reported through hasError() below.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == QLatin1String("column")) {
            out.columns << xml.attributes().value("caption").toString();
        } else if (xml.name() == QLatin1String("row")) {
            out.rows << QStringList();
        } else if (xml.name() == QLatin1String("cell")) {
            // Appends to the row opened last, so a cell must come after a row's start tag.
            // readElementText() reads on to the cell's end tag.
            out.rows.last() << xml.readElementText();
        }
    }
    if (xml.hasError()) {
        out.error = xml.errorString();
    }
    return out;
}

TEST_F(GridExport, XmlIsWellFormedAndCarriesTheStoredValues) {
    ASSERT_TRUE(write(ExportFormat::Xml, "grid.xml"));
    const XmlGrid x = readXml(read("grid.xml"));
    EXPECT_TRUE(x.error.isEmpty()) << x.error.toStdString();
    EXPECT_EQ(x.columns, kCaptions);
    ASSERT_EQ(x.rows.size(), 4);
    // Values come as stored, not as displayed: 2.5 instead of 2.50, money with its four decimals
    // and no currency sign, and the tab and line break of the note kept.
    EXPECT_EQ(x.rows[0], (QStringList{"B1 <b>&amp;</b>", "2.5", "2.5000", "true",
                                      "tab\there\nand a new line"}));
    EXPECT_EQ(x.rows[1].mid(0, 4), (QStringList{"A1", "1", "-15.0000", "false"}));
    EXPECT_EQ(x.rows[3].value(1), "1234.5");
}

TEST_F(GridExport, TextHasOneLinePerRecord) {
    ASSERT_TRUE(write(ExportFormat::Text, "grid.txt"));
    const QStringList lines = QString::fromUtf8(read("grid.txt")).split('\n', Qt::SkipEmptyParts);
    // The note's tab and line break must have become spaces, as they separate fields and records
    // here; a line break left in would make six lines.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0].split('\t'), kCaptions);
    EXPECT_EQ(lines[1].split('\t'),
              (QStringList{"B1 <b>&amp;</b>", "2.50", "$2.50", "True", "tab here and a new line"}));
    EXPECT_EQ(lines[4].split('\t').mid(0, 3), (QStringList{"C1", "1,234.50", "($0.50)"}));
}

TEST_F(GridExport, SelectedWithNothingSelectedWritesTheHeaderOnly) {
    grid.clearSelection();
    ASSERT_TRUE(write(ExportFormat::Html, "none.htm", true));
    ASSERT_TRUE(write(ExportFormat::Xml, "none.xml", true));
    ASSERT_TRUE(write(ExportFormat::Text, "none.txt", true));
    EXPECT_EQ(htmlTable(read("none.htm")), (QList<QStringList>{kCaptions}));
    const XmlGrid x = readXml(read("none.xml"));
    EXPECT_EQ(x.columns, kCaptions);
    EXPECT_TRUE(x.rows.isEmpty());
    EXPECT_EQ(QString::fromUtf8(read("none.txt")), kCaptions.join('\t') + "\n");

    selectSourceRows({2});
    ASSERT_TRUE(write(ExportFormat::Text, "one.txt", true));
    // The caption line and the one selected record, each ended by a line break.
    EXPECT_EQ(QString::fromUtf8(read("one.txt")).count('\n'), 2);
}

TEST_F(GridExport, OpensTheFileOnlyWhenAskedAndWritten) {
    GridExporter exporter(&grid);
    exporter.setOpener([this](const QString& path) {
        opened << path;
        return true;
    });
    ASSERT_TRUE(exporter.exportTo(ExportFormat::Text, file("quiet.txt")));
    // An opener alone starts nothing; setLaunchViewer(true) is needed as well.
    EXPECT_TRUE(opened.isEmpty());
    exporter.setLaunchViewer(true);
    ASSERT_TRUE(exporter.exportTo(ExportFormat::Html, file("shown.htm")));
    EXPECT_EQ(opened, QStringList{file("shown.htm")});

    QString error;
    EXPECT_FALSE(exporter.exportTo(ExportFormat::Xls, file("no/such/folder/x.xls"), &error));
    EXPECT_FALSE(error.isEmpty());
    // Launching is still switched on, yet the failed export leaves the list at the one path opened
    // before.
    EXPECT_EQ(opened.size(), 1);
}

// The desktop opener runs xdg-open with the path as one argument, whatever
// the path holds; a stand-in xdg-open on PATH records what it was given.
TEST_F(GridExport, DesktopOpenerHandsThePathToXdgOpenUntouched) {
    const QString bin = file("bin");
    QDir().mkpath(bin);
    const QString log = file("calls.log");
    {
        QFile script(bin + "/xdg-open");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script logs the number of its arguments, a bar and the first argument. A path split
        // at its spaces would give a count above 1.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '%1'\n")
                         .arg(log)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    // The script's folder goes first, so it is found ahead of an installed xdg-open.
    qputenv("PATH", bin.toUtf8() + ":" + oldPath);
    const QString tricky = file("a b; $(touch pwned) 'q'.htm");
    const bool handed = grid::desktopOpener()(tricky);
    // PATH is restored before the result is asserted, since a failing ASSERT leaves the test at
    // once and later tests share the environment.
    qputenv("PATH", oldPath);
    ASSERT_TRUE(handed);

    QDeadlineTimer deadline(5000);
    // The log is written by another process, so its appearance is polled for, at most five
    // seconds.
    while (!QFile::exists(log) && !deadline.hasExpired()) {
        QThread::msleep(20);
    }
    // The shell creates the log before printf writes to it, so the file can exist while still
    // empty.
    QThread::msleep(50);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "1|" + tricky + "\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
}

}  // namespace
