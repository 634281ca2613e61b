/*
 * Prints a grouped grid of 500 stock lines to PDF and drives the print preview. What was printed
 * is judged from outside: poppler's command line tools give the text, page count, paper size,
 * fonts and word positions of the PDF. preview() runs a modal event loop and returns when its
 * dialog closes, so the preview tests queue their steps on zero timers beforehand and end by
 * rejecting the dialog. The fixture's link stays bound to its grid, and the summaries set there
 * are later addressed by index.
 */
#include "platform/grid/grid_printer.h"

#include "tests/platform/grid/grid_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using grid::DataGrid;
using grid::GridPrintLink;
using grid::SummaryKind;

// findExecutable() gives an empty string for a program that is not on PATH; the PDF test needs the
// three of them and is skipped otherwise.
bool popplerAvailable() {
    return !QStandardPaths::findExecutable("pdftotext").isEmpty() &&
           !QStandardPaths::findExecutable("pdfinfo").isEmpty() &&
           !QStandardPaths::findExecutable("pdffonts").isEmpty();
}

// Returns the standard output alone. A program that can't start gives an empty string, which then
// fails the caller's search for its text.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class GridPrint : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The locations take turns, so 500 lines make groups of 167, 167 and 166 records.
        model = gridtest::makeStockModel(gridtest::stockLines(500));
        grid.setColumns(gridtest::stockColumns());
        grid.setModel(model.get());
        // The order matters to the tests: summary 0 is the total amount, summary 1 the count of
        // items.
        grid.setSummaries({{"Amount", SummaryKind::Sum}, {"ItemID", SummaryKind::Count}});
        grid.setGroupFootersVisible(true);
        grid.setFooterVisible(true);
        grid.groupBy("LocID");
        grid.resize(800, 500);
        link.setGrid(&grid);
        link.setReportTitle("Stock Valuation");
    }

    // Prints to a PDF file and returns its page count.
    int printPdf(const QString& path) {
        QPrinter printer(QPrinter::HighResolution);
        // Paper and margins come from here, and the PDF test measures them, so the helper must not
        // set its own.
        GridPrintLink::setupPrinter(&printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return link.print(&printer);
    }

    QTemporaryDir dir;
    std::unique_ptr<QStandardItemModel> model;
    DataGrid grid;
    // Declared after the grid it points at, and so destroyed before it.
    GridPrintLink link;
};

TEST_F(GridPrint, AGroupedGridPrintsItsTitleGroupsAndFootersOnA4) {
    if (!popplerAvailable()) {
        GTEST_SKIP() << "poppler-utils is not installed";
    }
    std::vector<double> progress;
    link.setProgressHandler([&](double percent) { progress.push_back(percent); });
    const QString pdf = dir.filePath("grid.pdf");
    const int pages = printPdf(pdf);
    ASSERT_GT(pages, 5);

    // -layout keeps the texts of one printed row on one line, which the footer patterns below rely
    // on.
    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(text.contains("Stock Valuation"));
    // The grid is grouped by a single column, so the proxy's top-level rows are the three groups.
    for (int g = 0; g < grid.proxy()->rowCount(); ++g) {
        const QModelIndex group = grid.proxy()->index(g, 0);
        EXPECT_TRUE(text.contains(grid.groupRowText(group))) << g;
        // The group's footer: its count and its total.
        const QString footer = grid.summaryText(1, group) + QStringLiteral(" +") +
                               QRegularExpression::escape(grid.summaryText(0, group));
        EXPECT_TRUE(text.contains(QRegularExpression(footer))) << footer.toStdString();
    }
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b500 +") +
                                                 QRegularExpression::escape(grid.summaryText(0)))));
    // One arg() call fills both places, so this looks for the last page: with 12 pages, "Page 12
    // of 12".
    EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %1").arg(pages)));
    EXPECT_EQ(text.count("Item ID"), pages);  // captions on every page
    // One heading for each group: a group running on to another page does not print its heading
    // again.
    EXPECT_EQ(text.count("Location : "), 3);

    const QString info = run("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages: +%1\\b").arg(pages))))
        << info.toStdString();
    EXPECT_TRUE(info.contains("(A4)")) << info.toStdString();
    // A4 is 210 by 297 mm, or 595.28 by 841.89 points; the pattern allows for rounding either way.
    EXPECT_TRUE(
        info.contains(QRegularExpression("Page size: +59[56](\\.\\d+)? x 84[12](\\.\\d+)? pts")));
    EXPECT_TRUE(run("pdffonts", {pdf}).contains("Bold"));  // the bold title and captions

    // Margins: the title starts an inch from the left edge, the page
    // number sits a quarter of an inch above the bottom edge.
    const QString boxes = run("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    // Captures the box and the text of each word on the first page, in points measured from the
    // top left corner.
    const QRegularExpression word(
        "xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)<");
    // -1 means not found, which lies far outside both tolerances, so a missing word fails the
    // test.
    double titleX = -1;
    double pageBottom = -1;
    for (auto m = word.globalMatch(boxes); m.hasNext();) {
        const auto w = m.next();
        // The title is the first "Stock" of the page; for "Page" the last match counts, since the
        // number stands at the bottom.
        if (w.captured(5) == "Stock" && titleX < 0) {
            titleX = w.captured(1).toDouble();
        }
        if (w.captured(5) == "Page") {
            pageBottom = w.captured(4).toDouble();
        }
    }
    EXPECT_NEAR(titleX, 72.0, 3.0);
    // A quarter of an inch is 18 points, so the word's box should end near 841.89 - 18 = 823.89.
    EXPECT_NEAR(pageBottom, 841.89 - 18.0, 4.0);

    ASSERT_FALSE(progress.empty());
    // Progress may repeat a value but not fall back, and it runs from 0 to 100.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.front(), 0.0);
    EXPECT_EQ(progress.back(), 100.0);
}

TEST_F(GridPrint, TellsWhetherTheGridHasData) {
    EXPECT_TRUE(link.gridHasData());
    model->removeRows(0, model->rowCount());
    EXPECT_FALSE(link.gridHasData());
    // A grid without records still makes a page, whereas a link without a grid prints none and
    // returns 0.
    EXPECT_EQ(printPdf(dir.filePath("empty.pdf")), 1);  // the captions alone
    GridPrintLink unbound;
    EXPECT_FALSE(unbound.gridHasData());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("none.pdf"));
    EXPECT_EQ(unbound.print(&printer), 0);
}

// The preview keeps its view, zoom and orientation under the settings key.
TEST_F(GridPrint, PreviewKeepsItsSettings) {
    QSettings settings(dir.filePath("prefs.ini"), QSettings::IniFormat);
    int builds = 0;
    // Each arrival at 100 percent counts as one finished build of the pages.
    link.setProgressHandler([&](double percent) { builds += percent == 100.0; });
    // Must be called before preview(): the timer fires inside the dialog's event loop, hands the
    // dialog and its page widget to f, then rejects the dialog so that preview() returns. The
    // locals that f captures by reference are still alive then.
    auto withDialog = [](const std::function<void(QPrintPreviewDialog*, QPrintPreviewWidget*)>& f) {
        QTimer::singleShot(0, [f] {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            f(dialog, dialog->findChild<QPrintPreviewWidget*>());
            dialog->reject();
        });
    };
    QString caption;
    bool maximized = false;
    withDialog([&](QPrintPreviewDialog* dialog, QPrintPreviewWidget* widget) {
        caption = dialog->windowTitle();
        maximized = dialog->isMaximized();
        widget->setViewMode(QPrintPreviewWidget::FacingPagesView);
        widget->setLandscapeOrientation();
        // Setting a factor switches the widget from fitting the page to custom zoom, which is what
        // the settings record below.
        widget->setZoomFactor(1.5);
    });
    link.preview(nullptr, "Valdermok Tallivex 2001 - Print Preview", &settings, "Grid Preview");
    EXPECT_EQ(caption, "Valdermok Tallivex 2001 - Print Preview");
    EXPECT_TRUE(maximized);  // a page wants the whole screen
    EXPECT_GE(builds, 1);
    EXPECT_EQ(settings.value("Grid Preview/Orientation").toString(), "Landscape");
    EXPECT_EQ(settings.value("Grid Preview/View").toString(), "Facing");
    EXPECT_EQ(settings.value("Grid Preview/Zoom").toString(), "Custom");

    // The starting values differ from the expected ones, so a callback that never ran can't pass.
    QPrintPreviewWidget::ViewMode view = QPrintPreviewWidget::SinglePageView;
    double zoom = 0;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    withDialog([&](QPrintPreviewDialog* dialog, QPrintPreviewWidget* widget) {
        view = widget->viewMode();
        zoom = widget->zoomFactor();
        orientation = dialog->printer()->pageLayout().orientation();
    });
    // The same settings key as before, so this dialog must open with what the first one left.
    link.preview(nullptr, "Preview", &settings, "Grid Preview");
    EXPECT_EQ(view, QPrintPreviewWidget::FacingPagesView);
    EXPECT_NEAR(zoom, 1.5, 0.01);
    EXPECT_EQ(orientation, QPageLayout::Landscape);
}

// Ctrl+P in the preview prints, as it does everywhere: the dialog of the
// printer (or of the PDF file, where there is no printer) comes up over it.
TEST_F(GridPrint, CtrlPInThePreviewPrints) {
    QString printing;
    QTimer::singleShot(0, [&printing] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        // The key press is meant for the preview's shortcut, which needs the window to be active.
        QApplication::setActiveWindow(preview);
        // Runs in the print's own dialog, or at once when none came up.
        QTimer::singleShot(0, [&printing, preview] {
            // Queued before the key press, because that press may not return until the print's own
            // dialog closes; this is what closes it.
            QWidget* shown = QApplication::activeModalWidget();
            if (shown != nullptr && shown != preview) {
                printing = QString::fromLatin1(shown->metaObject()->className());
                shown->close();
            }
            // Ends preview() whether or not another dialog came up; in the latter case the name
            // stays empty and the test fails.
            preview->reject();
        });
        QTest::keyClick(preview, Qt::Key_P, Qt::ControlModifier);
    });
    link.preview(nullptr, "Preview", nullptr, QString());
    EXPECT_TRUE(printing == "QPrintDialog" || printing == "QFileDialog") << printing.toStdString();
}

}  // namespace
