/*
 * Runs a ReportViewer through its public calls on small generated documents and compares what it
 * reports back: the page number, the counter text, the scroll bar positions and the pixels per
 * millimetre. The documents come from one helper, and each test builds its own viewer, so no state
 * passes between tests. The scrolling and zoom tests size and show the widget before they load a
 * document, because the values they check depend on the viewport.
 */
#include "platform/report/report_viewer.h"

#include "tests/platform/report/report_test_util.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSignalSpy>

namespace {

using report::Document;
using report::ReportViewer;
using Zoom = ReportViewer::Zoom;
using Mode = ReportViewer::ZoomMode;

// Page numbers and texts count from 1 while the loop counts from 0, so the page at index 4 is
// number 5 with "Page text 5".
std::shared_ptr<Document> pages(int count, bool twoPass) {
    auto doc = std::make_shared<Document>();
    doc->twoPass = twoPass;
    for (int i = 0; i < count; ++i) {
        report::Page page;
        report::TextItem t;
        t.rect = QRectF(20, 20, 100, 10);
        t.text = QString("Page text %1").arg(i + 1);
        t.font.pointSize = 24;
        page.items.push_back(t);
        page.number = i + 1;
        doc->pages.push_back(page);
    }
    return doc;
}

TEST(ReportViewer, ZoomBoxTexts) {
    EXPECT_EQ(ReportViewer::zoomItems(), (QStringList{"Zoom To Width", "Zoom To Fit", "200", "150",
                                                      "100", "75", "50", "25", "10"}));
    // An empty optional marks a text that parseZoom has to turn down. A number need not be in the
    // list of the box: 333 is accepted, while 5000 is not.
    const struct {
        const char* text;
        std::optional<Zoom> zoom;
    } cases[] = {
        {"Zoom To Width", Zoom{Mode::PageWidth, 100}},
        {"Zoom To Fit", Zoom{Mode::WholePage, 100}},
        {"200", Zoom{Mode::Percent, 200}},
        {"10", Zoom{Mode::Percent, 10}},
        {" 75 ", Zoom{Mode::Percent, 75}},
        {"333", Zoom{Mode::Percent, 333}},
        // The host resets the box to "Zoom To Width" for these.
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"12.5", std::nullopt},
        {"100%", std::nullopt},
        {"0", std::nullopt},
        {"-50", std::nullopt},
        {"5000", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReportViewer::parseZoom(QString::fromLatin1(c.text)), c.zoom) << c.text;
    }
}

TEST(ReportViewer, PageCounterShowsTheCountOnlyForTwoPassReports) {
    for (bool twoPass : {false, true}) {
        ReportViewer viewer;
        QSignalSpy changed(&viewer, &ReportViewer::pageChanged);
        EXPECT_EQ(viewer.pageCounterText(), "");
        viewer.setDocument(pages(9, twoPass));
        EXPECT_EQ(viewer.currentPage(), 1);
        EXPECT_TRUE(viewer.gotoPage(5));
        EXPECT_EQ(viewer.pageCounterText(), twoPass ? "5/9" : "5");
        viewer.nextPage();
        viewer.previousPage();
        // From page 5 the three calls go to 6, back to 5 and then to 4.
        viewer.previousPage();
        EXPECT_EQ(viewer.currentPage(), 4);
        viewer.lastPage();
        EXPECT_EQ(viewer.currentPage(), 9);
        viewer.nextPage();  // stays on the last page
        EXPECT_EQ(viewer.currentPage(), 9);
        viewer.firstPage();
        EXPECT_EQ(viewer.currentPage(), 1);
        EXPECT_FALSE(viewer.gotoPage(10));
        EXPECT_FALSE(viewer.gotoPage(0));
        // The last signal is still the one from firstPage; a signal sent for the refused pages 10
        // or 0 would show up here instead.
        EXPECT_EQ(changed.last().at(0).toInt(), 1);
    }
    EXPECT_EQ(ReportViewer::pageCounterText(3, 12, true), "3/12");
}

TEST(ReportViewer, KeysScrollThePageWithoutTurningIt) {
    ReportViewer viewer;
    viewer.resize(400, 300);
    viewer.show();
    viewer.setDocument(pages(3, false));
    // The enlarged sheet has to exceed the small window in both directions, otherwise the bars
    // have no range and the asserts below stop the test.
    viewer.setZoom(Zoom{Mode::Percent, 200});
    viewer.gotoPage(2);
    QScrollBar* v = viewer.verticalScrollBar();
    QScrollBar* h = viewer.horizontalScrollBar();
    ASSERT_GT(v->maximum(), 0);
    ASSERT_GT(h->maximum(), 0);
    EXPECT_TRUE(viewer.scrollByKey(Qt::Key_Down));
    // An arrow key moves a bar by 8. The page keys are expected to reach the ends: PageDown goes
    // from 8 to the maximum, PageUp from the maximum less 8 to 0.
    EXPECT_EQ(v->value(), 8);
    EXPECT_TRUE(viewer.scrollByKey(Qt::Key_PageDown));
    EXPECT_EQ(v->value(), v->maximum());
    EXPECT_TRUE(viewer.scrollByKey(Qt::Key_Up));
    EXPECT_EQ(v->value(), v->maximum() - 8);
    EXPECT_TRUE(viewer.scrollByKey(Qt::Key_PageUp));
    EXPECT_EQ(v->value(), 0);
    EXPECT_TRUE(viewer.scrollByKey(Qt::Key_Right));
    EXPECT_TRUE(viewer.scrollByKey(Qt::Key_Right));
    EXPECT_EQ(h->value(), 16);
    EXPECT_TRUE(viewer.scrollByKey(Qt::Key_Left));
    EXPECT_EQ(h->value(), 8);
    EXPECT_FALSE(viewer.scrollByKey(Qt::Key_A));
    EXPECT_EQ(viewer.currentPage(), 2);
}

TEST(ReportViewer, ZoomModesScaleThePage) {
    ReportViewer viewer;
    viewer.resize(500, 400);
    viewer.show();
    viewer.setDocument(pages(1, false));
    QSignalSpy zoomed(&viewer, &ReportViewer::zoomChanged);
    // Starts at the page width.
    const double width = viewer.pixelsPerMm();
    // The sheet is 210 by 297 mm, and 20 pixels of the viewport stay free around it in the fitted
    // direction.
    EXPECT_NEAR(width * 210, viewer.viewport()->width() - 20, 1.0);
    viewer.setZoom(Zoom{Mode::WholePage, 100});
    EXPECT_NEAR(viewer.pixelsPerMm() * 297, viewer.viewport()->height() - 20, 1.0);
    viewer.setZoom(Zoom{Mode::Percent, 100});
    // An inch has 25.4 mm, so at 96 dpi 100 percent means about 3.78 pixels per mm.
    EXPECT_NEAR(viewer.pixelsPerMm(), viewer.logicalDpiX() / 25.4, 1e-9);
    viewer.setZoom(Zoom{Mode::Percent, 50});
    EXPECT_NEAR(viewer.pixelsPerMm(), viewer.logicalDpiX() / 25.4 / 2, 1e-9);
    // The spy was made after the document was set, so it counts just the three setZoom calls
    // above.
    EXPECT_EQ(zoomed.count(), 3);
    // The page is painted: its text leaves dark pixels on the white sheet.
    viewer.setZoom(Zoom{Mode::PageWidth, 100});
    const QImage shot = viewer.viewport()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            dark += qGray(shot.pixel(x, y)) < 80 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 20);
}

}  // namespace
