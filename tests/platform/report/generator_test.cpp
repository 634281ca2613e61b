/*
 * Generates reports from small layouts and in-memory data and checks the printed pages: texts in
 * print order, positions in millimetres from the paper's edge, page breaks, sums, barcodes and
 * warnings. A test builds a layout, wraps it in a Report, adds the pipelines that the bands name
 * and calls generate(), which returns a document of pages with positioned items. Layout builders
 * shared by several tests come just before the first test that uses them. Many expected numbers
 * follow from page height, margins and band heights, so changing a builder shifts the results of
 * each test that uses it. Pipelines over data sets or models hold pointers to them, so these have
 * to outlive the generation.
 */
#include "platform/report/report.h"

#include "platform/format/display_format.h"
#include "platform/report/barcode.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "tests/platform/report/report_test_util.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QTemporaryDir>

namespace {

using namespace report;
using reporttest::allTexts;
using reporttest::findText;
using reporttest::texts;

// With the default height the bands have 297 - 20 = 277 mm. Tests pass a smaller height to force
// page breaks with little data.
Layout pageLayout(double height = 297.0) {
    Layout layout;
    layout.name = "rptTest";
    layout.units = Units::Millimetres;
    layout.page = PageSetup::a4();
    // Set after a4(), which would otherwise put the full height back.
    layout.page.paperHeight = height;
    layout.page.setMargins(10, 10, 10, 10);
    return layout;
}

// Page header with title and "Page X of Y", a group per region with a
// total, one line per sale, a grand total, and the page number below.
Layout salesLayout() {
    Layout layout = pageLayout();
    Section& body = layout.body;
    body.pipeline = "Sales";
    Band& header = body.ensurePageHeader(8);
    header.addLabel("lblTitle", "Sales Report", QRectF(0, 0, 100, 6));
    // The total is not known until the last page is made, so this one component makes the
    // generator go through the report twice.
    header.addSystemValue("sysPage", SystemValueKind::PageNumberOfCount, QRectF(150, 0, 40, 6));
    Group& region = body.addGroup("grpRegion", "Region");
    region.header.height = 8;
    region.header.addLabel("lblRegion", "Region :", QRectF(0, 0, 20, 6));
    // An empty pipeline name means the pipeline of the section, here "Sales"; the same holds for
    // the other fields and sums in this layout.
    region.header.addDBText("dbRegion", "", "Region", QRectF(22, 0, 40, 6));
    region.footer.height = 8;
    region.footer.addLabel("lblTotal", "Total :", QRectF(60, 0, 30, 6));
    auto& sum =
        region.footer.addCalc("calcRegion", Aggregate::Sum, "", "Amount", QRectF(100, 0, 40, 6));
    sum.displayFormat = "#,0.00";
    // The sum starts again with each region. Reset kind and group name go together: the name says
    // which group's change clears it.
    sum.reset = ResetKind::Group;
    sum.resetGroup = "grpRegion";
    sum.hAlign = HAlign::Right;
    body.detail.height = 6;
    body.detail.addDBText("dbItem", "", "Item", QRectF(10, 0, 40, 6));
    auto& amount = body.detail.addDBText("dbAmount", "", "Amount", QRectF(100, 0, 40, 6));
    amount.displayFormat = "#,0.00";
    amount.hAlign = HAlign::Right;
    Band& summary = body.ensureSummary(8);
    summary.addLabel("lblGrand", "Grand Total :", QRectF(60, 0, 30, 6));
    // No reset is set, so this sum runs on over the groups to the end of the report.
    auto& grand = summary.addCalc("calcGrand", Aggregate::Sum, "", "Amount", QRectF(100, 0, 40, 6));
    grand.displayFormat = "#,0.00";
    grand.hAlign = HAlign::Right;
    Band& footer = body.ensurePageFooter(6);
    footer.addSystemValue("sysFooterPage", SystemValueKind::PageNumber, QRectF(0, 0, 20, 6));
    return layout;
}

// Walks through the whole band order on one page: page header, then for each region its header,
// lines and footer, then the summary and the page footer.
TEST(ReportGenerator, GroupedReportHeadersFootersAndSums) {
    Report rpt(salesLayout());
    // Fixes the decimal point and the thousands comma, so the expected texts do not depend on the
    // machine's language.
    rpt.setLocale(QLocale::c());
    rpt.addPipeline(reporttest::salesPipeline());
    const auto doc = rpt.generate();
    ASSERT_EQ(doc->pageCount(), 1);
    EXPECT_TRUE(doc->twoPass);  // it prints the page count
    // East is 10.00 + 20.50 + 5.25 = 35.75, West 1,234.50 + 3.00 = 1,237.50, and together they
    // make 1,273.25. A region total that did not restart would show the last figure for West.
    EXPECT_EQ(
        texts(doc->pages[0]),
        (QStringList{"Sales Report",  "Page 1 of 1",                                          //
                     "Region :",      "East",        "Apple",   "10.00",    "Pear", "20.50",  //
                     "Plum",          "5.25",        "Total :", "35.75",                      //
                     "Region :",      "West",        "Fig",     "1,234.50", "Kiwi", "3.00",   //
                     "Total :",       "1,237.50",                                             //
                     "Grand Total :", "1,273.25",    "1"}));
    // The page footer sits at the bottom margin.
    const TextItem* pageNo = findText(doc->pages[0], "1");
    ASSERT_NE(pageNo, nullptr);
    // The 6 mm footer ends at the bottom margin: 297 - 10 - 6 = 281.
    EXPECT_NEAR(pageNo->rect.top(), 297 - 10 - 6, 0.01);
    EXPECT_TRUE(doc->warnings.isEmpty()) << doc->warnings.join('\n').toStdString();
}

TEST(ReportGenerator, NewPagePerGroupKnowsThePageCount) {
    Layout layout = salesLayout();
    // The break comes between regions and not before the first one, so two regions make two pages.
    layout.body.groups[0].newPage = true;
    Report rpt(layout);
    rpt.setLocale(QLocale::c());
    rpt.addPipeline(reporttest::salesPipeline());
    const auto doc = rpt.generate();
    ASSERT_EQ(doc->pageCount(), 2);
    const QStringList first = texts(doc->pages[0]);
    const QStringList second = texts(doc->pages[1]);
    EXPECT_TRUE(first.contains("Page 1 of 2"));
    EXPECT_TRUE(first.contains("East"));
    EXPECT_FALSE(first.contains("West"));
    EXPECT_TRUE(second.contains("Page 2 of 2"));
    // The first two texts are the page header's title and page count; the group header has to
    // follow them directly.
    EXPECT_EQ(second.mid(2, 2), (QStringList{"Region :", "West"}));
    // The group total restarts with the group; the grand total does not.
    EXPECT_TRUE(second.contains("1,237.50"));
    EXPECT_TRUE(second.contains("1,273.25"));
}

// Both the number and the "of" count belong to the group here, so the count needs the page total
// of each region and not of the report.
TEST(ReportGenerator, PageNumbersCanRestartPerGroup) {
    Layout layout = salesLayout();
    layout.body.groups[0].newPage = true;
    layout.body.groups[0].resetPageNumber = true;
    // Header and footer leave 277 - 8 - 6 = 263 mm. With the 8 mm group header two lines of 100
    // fit, so East's third moves on. West needs 8 + 200 + 8 + 8 = 224 with its footer and the
    // summary, and stays on one page.
    layout.body.detail.height = 100;  // East needs two pages
    Report rpt(layout);
    rpt.setLocale(QLocale::c());
    rpt.addPipeline(reporttest::salesPipeline());
    const auto doc = rpt.generate();
    QStringList counters;
    for (const Page& page : doc->pages) {
        for (const QString& t : texts(page)) {
            if (t.startsWith("Page ")) {
                counters << t;
            }
        }
    }
    // East counts to 2 and West starts again at 1 of 1, though it is the third sheet.
    EXPECT_EQ(counters, (QStringList{"Page 1 of 2", "Page 2 of 2", "Page 1 of 1"}));
}

// Page of 80 mm with 10 mm header and footer: 50 mm for bands. East takes
// 40 mm, so West's header still fits on page 1, its first line does not.
Layout shortPages(bool keepTogether) {
    Layout layout = pageLayout(80);
    // Second and fourth are the top and bottom margins: 80 - 5 - 5 less 10 + 10 for header and
    // footer gives the 50 mm.
    layout.page.setMargins(10, 5, 10, 5);
    Section& body = layout.body;
    body.pipeline = "Sales";
    body.ensurePageHeader(10).addLabel("h", "Head", QRectF(0, 0, 50, 6));
    body.ensurePageFooter(10).addLabel("f", "Foot", QRectF(0, 0, 50, 6));
    Group& g = body.addGroup("grpRegion", "Region");
    // West needs 10 + 2 x 10 = 30 mm but finds 10 left after East. Kept together it moves as a
    // whole; otherwise its header takes the last 10 mm and its lines go over.
    g.keepTogether = keepTogether;
    g.header.height = 10;
    g.header.addDBText("region", "", "Region", QRectF(0, 0, 50, 6));
    body.detail.height = 10;
    body.detail.addDBText("item", "", "Item", QRectF(10, 0, 50, 6));
    return layout;
}

// Both settings give two pages, so the difference shows just in which page West's header is on.
TEST(ReportGenerator, BandsThatDoNotFitGoToTheNextPageAndGroupsStayTogether) {
    for (bool keep : {false, true}) {
        Report rpt(shortPages(keep));
        rpt.addPipeline(reporttest::salesPipeline());
        const auto doc = rpt.generate();
        ASSERT_EQ(doc->pageCount(), 2) << keep;
        const QStringList first = texts(doc->pages[0]);
        const QStringList second = texts(doc->pages[1]);
        EXPECT_EQ(first.first(), "Head");
        EXPECT_EQ(first.last(), "Foot");
        if (keep) {
            EXPECT_EQ(first, (QStringList{"Head", "East", "Apple", "Pear", "Plum", "Foot"}));
            EXPECT_EQ(second, (QStringList{"Head", "West", "Fig", "Kiwi", "Foot"}));
        } else {
            EXPECT_EQ(first,
                      (QStringList{"Head", "East", "Apple", "Pear", "Plum", "West", "Foot"}));
            // The group header is not printed again at the top of the page that continues the
            // group.
            EXPECT_EQ(second, (QStringList{"Head", "Fig", "Kiwi", "Foot"}));
        }
        // Nothing is printed into the footer's room.
        for (const TextItem* t : reporttest::textItems(doc->pages[0])) {
            if (t->text != "Foot") {
                // The footer starts at 80 - 5 - 10 = 65 mm, and no other text may reach below
                // that.
                EXPECT_LE(t->rect.bottom(), 80 - 5 - 10 + 0.01) << t->text.toStdString();
            }
        }
    }
}

// Keeping together works per group level: a group too long for a page must give way without
// switching the rule off for the groups inside it.
TEST(ReportGenerator, GroupsInsideAGroupTooLongForAPageStayTogether) {
    // One location with six items of three lines: the location needs two
    // pages, but no item is split between them.
    Layout layout = pageLayout(80);
    // No page header or footer here, so the bands have 80 - 5 - 5 = 70 mm.
    layout.page.setMargins(10, 5, 10, 5);
    Section& body = layout.body;
    body.pipeline = "Prices";
    Group& location = body.addGroup("grpLoc", "LocID");
    // Cannot be honoured: 10 mm of header and six items of 23 mm make 148 mm, more than twice the
    // room.
    location.keepTogether = true;
    location.header.height = 10;
    location.header.addDBText("loc", "", "LocID", QRectF(0, 0, 50, 6));
    Group& item = body.addGroup("grpItem", "ItemID");
    // An item takes 5 + 3 x 6 = 23 mm and can be kept whole on any page.
    item.keepTogether = true;
    item.header.height = 5;
    item.header.addDBText("item", "", "ItemID", QRectF(5, 0, 50, 5));
    body.detail.height = 6;
    body.detail.addDBText("price", "", "Price", QRectF(10, 0, 50, 5));
    auto prices =
        std::make_shared<ValuesPipeline>("Prices", QStringList{"LocID", "ItemID", "Price"});
    for (int i = 1; i <= 6; ++i) {
        for (int k = 1; k <= 3; ++k) {
            prices->addRow({"L1", QString("K%1").arg(i), QString("p%1.%2").arg(i).arg(k)});
        }
    }
    Report rpt(layout);
    rpt.addPipeline(prices);
    const auto doc = rpt.generate();
    // Page 1 holds 10 + 2 x 23 = 56 mm, and a third item would make 79. Page 2 holds three items
    // in 69 mm, which leaves K6 for page 3.
    ASSERT_EQ(doc->pageCount(), 3);
    for (int p = 0; p < doc->pageCount(); ++p) {
        const QStringList t = texts(doc->pages[p]);
        for (int i = 1; i <= 6; ++i) {
            const QString item = QString("K%1").arg(i);
            // An item's header may stand on a page only with its three prices; a split item would
            // fail on the page with the header.
            if (t.contains(item)) {
                for (int k = 1; k <= 3; ++k) {
                    EXPECT_TRUE(t.contains(QString("p%1.%2").arg(i).arg(k))) << p << " " << i;
                }
            }
        }
    }
    EXPECT_EQ(texts(doc->pages[0]).mid(0, 3), (QStringList{"L1", "K1", "p1.1"}));
    // Page 2 opens with the next item, without the location's header again.
    EXPECT_EQ(texts(doc->pages[1]).first(), "K3");
}

// Follows one growing memo through what depends on it: the component below it, the shape stretched
// with the band and the band printed next.
TEST(ReportGenerator, MemoLongerThanItsBandGrowsTheBandAndMovesWhatFollows) {
    Layout layout = pageLayout();
    Section& body = layout.body;
    body.pipeline = "Notes";
    // As designed, the memo ends at 5 and "after" starts at 10, so there is a gap of 5 mm between
    // them that must survive the growth.
    body.detail.height = 20;
    auto& box = body.detail.addShape("box", ShapeKind::Rectangle, QRectF(0, 0, 60, 18));
    box.stretchWithBand = true;
    body.detail.addDBMemo("memo", "", "Notes", QRectF(0, 0, 40, 5));
    body.detail.addLabel("after", "after", QRectF(0, 10, 40, 5));
    body.ensureSummary(6).addLabel("end", "end", QRectF(0, 0, 40, 5));
    auto notes = std::make_shared<ValuesPipeline>("Notes", QStringList{"Notes"});
    notes->addRow({"short"});
    notes->addRow({QString("many words ").repeated(30).trimmed()});
    Report rpt(layout);
    rpt.addPipeline(notes);
    const auto doc = rpt.generate();
    ASSERT_EQ(doc->pageCount(), 1);
    std::vector<const TextItem*> afters;
    std::vector<const TextItem*> memoLines;
    for (const TextItem* t : reporttest::textItems(doc->pages[0])) {
        if (t->text == "after") {
            afters.push_back(t);
        } else if (t->text != "short" && t->text != "end") {
            // The wrapped memo gives one text item per line, and whatever is not one of the known
            // texts is taken for such a line.
            memoLines.push_back(t);
        }
    }
    ASSERT_EQ(afters.size(), 2u);
    // Makes sure that the memo really outgrew its box; the positions below would show nothing
    // otherwise.
    ASSERT_GT(memoLines.size(), 2u);
    // Record 1 keeps the design: "after" 10 mm below the band's top.
    EXPECT_NEAR(afters[0]->rect.top(), 10 + 10, 0.01);
    // Record 2's band starts 20 mm further; its memo pushes "after" below itself.
    const double band2 = 10 + 20;
    // Lines are stacked without space between them and have the same height, so count times height
    // gives the memo's foot.
    const double memoBottom = band2 + memoLines.size() * memoLines[0]->rect.height();
    EXPECT_NEAR(memoLines[0]->rect.top(), band2, 0.01);
    // The designed gap of 10 - 5 = 5 mm is kept below the grown memo.
    EXPECT_NEAR(afters[1]->rect.top(), memoBottom + 5, 0.01);
    // The summary comes after the grown band.
    const TextItem* end = findText(doc->pages[0], "end");
    ASSERT_NE(end, nullptr);
    EXPECT_GE(end->rect.top(), afters[1]->rect.bottom() - 0.01);
    // The box grew with its band.
    std::vector<QRectF> boxes;
    for (const Primitive& p : doc->pages[0].items) {
        if (const ShapeItem* s = std::get_if<ShapeItem>(&p)) {
            boxes.push_back(s->rect);
        }
    }
    ASSERT_EQ(boxes.size(), 2u);
    // The first record's band did not grow, so its box keeps the designed 18 mm.
    EXPECT_NEAR(boxes[0].height(), 18, 0.01);
    // The second box reaches down to the foot of "after", which is 5 mm high, measured from its
    // band's top.
    EXPECT_NEAR(boxes[1].height(), afters[1]->rect.top() + 5 - band2, 0.01);
}

// Moving to a new page cannot help a band that is longer than a page, so it has to be cut, and the
// cut must fall between two lines of text.
TEST(ReportGenerator, BandTallerThanAPageSplitsBetweenLines) {
    // The bands have the space from 10 to 90 mm on each page.
    Layout layout = pageLayout(100);
    layout.body.pipeline = "Notes";
    layout.body.detail.height = 5;
    layout.body.detail.addDBMemo("memo", "", "Notes", QRectF(0, 0, 100, 5));
    QStringList lines;
    for (int i = 1; i <= 60; ++i) {
        lines << QString("line %1").arg(i);
    }
    auto notes = std::make_shared<ValuesPipeline>("Notes", QStringList{"Notes"});
    // All sixty lines are in one record, so there is one band to print and no record boundary to
    // break at.
    notes->addRow({lines.join('\n')});
    Report rpt(layout);
    rpt.addPipeline(notes);
    const auto doc = rpt.generate();
    EXPECT_GT(doc->pageCount(), 2);
    // Same lines in the same order: none is lost, repeated or cut in two where a page ends.
    EXPECT_EQ(allTexts(*doc), lines);
    for (const Page& page : doc->pages) {
        for (const TextItem* t : reporttest::textItems(page)) {
            // Each line lies wholly between the margins; the 0.01 allows for rounding in the
            // positions.
            EXPECT_GE(t->rect.top(), 10 - 0.01);
            EXPECT_LE(t->rect.bottom(), 90 + 0.01);
        }
    }
}

// Two records with three copies each fill two rows of three columns: copies go across before the
// next record starts.
TEST(ReportGenerator, LabelsFillColumnsAcrossThenDownWithCopies) {
    Layout layout = pageLayout();
    // No side margins, so the column positions count from the paper's edge.
    layout.page.setMargins(0, 10, 0, 10);
    Section& body = layout.body;
    body.pipeline = "Contacts";
    body.columns.count = 3;
    body.columns.lefts = {8.89, 73.414, 137.938};
    body.detail.height = 25.4;
    body.detail.copies = 3;
    body.detail.addDBText("name", "", "Name", QRectF(2, 2, 60, 6));
    auto contacts = std::make_shared<ValuesPipeline>("Contacts", QStringList{"Name"});
    contacts->addRow({"A"});
    contacts->addRow({"B"});
    Report rpt(layout);
    rpt.addPipeline(contacts);
    const auto doc = rpt.generate();
    ASSERT_EQ(doc->pageCount(), 1);
    const auto items = reporttest::textItems(doc->pages[0]);
    ASSERT_EQ(items.size(), 6u);
    const QStringList expected{"A", "A", "A", "B", "B", "B"};
    const double lefts[] = {8.89, 73.414, 137.938};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(items[i]->text, expected[i]);
        // Column is i % 3 and row is i / 3. Item 4, a "B", stands at 73.414 + 2 = 75.414 across
        // and 10 + 2 + 25.4 = 37.4 down.
        EXPECT_NEAR(items[i]->rect.left(), lefts[i % 3] + 2, 0.01) << i;
        EXPECT_NEAR(items[i]->rect.top(), 10 + 2 + (i / 3) * 25.4, 0.01) << i;
    }
    // Every label is a record of its own for the text exports.
    EXPECT_NE(items[0]->record, items[1]->record);
}

// Orders 1 to 3 and their lines (order 3 has none).
void addOrderBands(Layout& layout, bool engineBinding) {
    // Used by two tests that must print the same texts but differ in who picks the lines of an
    // order.
    Section& body = layout.body;
    body.pipeline = "Orders";
    body.detail.height = 20;
    body.detail.addDBText("docNo", "", "DocNo", QRectF(0, 0, 20, 5));
    auto& sub = body.detail.addSubReport("subLines", "Lines", QRectF(10, 6, 150, 10));
    Section& lines = sub.section();
    // With the binding the generator itself selects the lines whose DocNo equals the order's.
    // Without it the sub-report prints whatever its pipeline holds at that moment, so the data set
    // has to follow the order by itself.
    if (engineBinding) {
        lines.masterFields = "DocNo";
        lines.detailFields = "DocNo";
    }
    lines.detail.height = 5;
    auto& no = lines.detail.addCalc("calcNo", Aggregate::Count, "", "", QRectF(0, 0, 10, 5));
    // Inside a sub-report this means one run of it: the numbering starts at 1 again for each
    // order, as the expected texts show.
    no.reset = ResetKind::Report;
    lines.detail.addDBText("item", "", "Item", QRectF(12, 0, 40, 5));
    // Printed even when an order has no lines, which is how order 3 comes to "Lines :" and 0.
    Band& summary = lines.ensureSummary(5);
    summary.addLabel("lblLines", "Lines :", QRectF(0, 0, 20, 5));
    summary.addCalc("calcLines", Aggregate::Count, "", "Item", QRectF(22, 0, 20, 5));
}

// One row per order: its number, then a running number and item for each line, then the count from
// the sub-report's summary.
const QStringList kOrderTexts{"1", "1",       "A1", "2",       "B2", "Lines :", "2",  //
                              "2", "1",       "C3", "Lines :", "1",                   //
                              "3", "Lines :", "0"};

TEST(ReportGenerator, SubReportPrintsEachMastersLines) {
    Layout layout = pageLayout();
    addOrderBands(layout, true);
    auto orders = std::make_shared<ValuesPipeline>("Orders", QStringList{"DocNo", "Customer"});
    orders->addRow({1, "Ames"});
    orders->addRow({2, "Brook"});
    orders->addRow({3, "Cole"});
    auto lines = std::make_shared<ValuesPipeline>("Lines", QStringList{"DocNo", "Item"});
    // Order 1's lines stand on either side of order 2's, so the matching has to look past the
    // first row that differs.
    lines->addRow({1, "A1"});
    lines->addRow({2, "C3"});
    lines->addRow({1, "B2"});
    Report rpt(layout);
    rpt.addPipeline(orders);
    rpt.addPipeline(lines);
    const auto doc = rpt.generate();
    EXPECT_EQ(allTexts(*doc), kOrderTexts);
    // The lines print where the sub-report stands, below their order.
    const TextItem* a1 = findText(doc->pages[0], "A1");
    ASSERT_NE(a1, nullptr);
    // Left edges add up: margin 10, sub-report 10 and field 12 give 32. From the top it is margin
    // 10 and sub-report 6.
    EXPECT_NEAR(a1->rect.left(), 10 + 10 + 12, 0.01);
    EXPECT_NEAR(a1->rect.top(), 10 + 6, 0.01);
}

// The same output as above, but here the database does the matching through the detail query's
// parameter.
TEST(ReportGenerator, SubReportOverDataSetsBoundMasterToDetail) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    db::Connection connection;
    connection.open(dir.filePath("orders.db"), db::Connection::OpenMode::CreateNew);
    connection.execScript(R"(
        CREATE TABLE Orders (DocNo INTEGER PRIMARY KEY, Customer TEXT);
        CREATE TABLE Lines (ID INTEGER PRIMARY KEY, DocNo INTEGER, Item TEXT);
        INSERT INTO Orders VALUES (1, 'Ames'), (2, 'Brook'), (3, 'Cole');
        INSERT INTO Lines (DocNo, Item) VALUES (1, 'A1'), (2, 'C3'), (1, 'B2');
    )");
    db::DataSet orders("queOrders");
    orders.setConnection(&connection);
    orders.setSql("SELECT * FROM Orders ORDER BY DocNo");
    orders.open();
    db::DataSet lines("queLines");
    lines.setConnection(&connection);
    // The detail query's parameter follows the current order.
    lines.setSql("SELECT * FROM Lines WHERE DocNo = :DocNo ORDER BY ID");
    // Opened before there is a master, so its rows depend on setMaster() on the next line giving
    // the parameter its value.
    lines.open();
    lines.setMaster(&orders, "DocNo", "DocNo");
    // Puts the master on a known row. Generating moves it through the orders, and a form showing
    // the same data set must not find its position changed.
    orders.moveTo(1);

    Layout layout = pageLayout();
    // No binding fields in the layout: the lines data set already holds just those of the current
    // order.
    addOrderBands(layout, false);
    Report rpt(layout);
    rpt.addPipeline(std::make_shared<DataSetPipeline>("Orders", &orders));
    rpt.addPipeline(std::make_shared<DataSetPipeline>("Lines", &lines));
    const auto doc = rpt.generate();
    EXPECT_EQ(allTexts(*doc), kOrderTexts);
    // The master data set is back on the row it was on.
    EXPECT_EQ(orders.recNo(), 1);
}

// The column headings of the model serve as field names.
TEST(ReportGenerator, AnyItemModelIsAPipeline) {
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({"Code", "Qty"});
    for (const auto& [code, qty] : std::vector<std::pair<QString, int>>{{"A1", 5}, {"B2", 7}}) {
        model.appendRow({new QStandardItem(code), new QStandardItem(QString::number(qty))});
        // Replaces the text put in above by the number itself. QStandardItem keeps one value for
        // display and edit, so the report reads an integer it can format and add up.
        model.setData(model.index(model.rowCount() - 1, 1), qty, Qt::EditRole);
    }
    Layout layout = pageLayout();
    layout.body.pipeline = "Grid";
    layout.body.detail.height = 6;
    // Lower case here but "Code" in the model: field names are matched without regard to case.
    layout.body.detail.addDBText("code", "", "code", QRectF(0, 0, 20, 5));
    layout.body.detail.addDBText("qty", "", "Qty", QRectF(30, 0, 20, 5)).displayFormat = "0.00";
    // Has no display format, so 5 + 7 prints as plain "12" while the lines show two decimals.
    layout.body.ensureSummary(6).addCalc("sum", Aggregate::Sum, "", "Qty", QRectF(30, 0, 20, 5));
    Report rpt(layout);
    rpt.addPipeline(std::make_shared<ModelPipeline>("Grid", &model));
    const auto doc = rpt.generate();
    EXPECT_EQ(allTexts(*doc), (QStringList{"A1", "5.00", "B2", "7.00", "12"}));
}

// Hooks are registered under the name of the report, a band or a component. What they change goes
// into the printed output, and the Report's own layout must come out as it went in.
TEST(ReportGenerator, HooksReachComponentsByNameWithoutChangingTheLayout) {
    Layout layout = pageLayout();
    Section& body = layout.body;
    body.pipeline = "Sales";
    body.ensureTitle(6).addLabel("lblHidden", "hidden", QRectF(0, 0, 40, 5));
    body.detail.height = 6;
    body.detail.addDBText("dbItem", "", "Item", QRectF(0, 0, 30, 5));
    body.detail.addLabel("lblDyn", "", QRectF(40, 0, 30, 5));
    body.detail.addVariable("ppVRunning", QRectF(80, 0, 30, 5));
    body.detail.addLabel("lblMoved", "moved", QRectF(120, 0, 30, 5));
    Report rpt(layout);
    rpt.addPipeline(reporttest::salesPipeline());
    int reportStarts = 0;
    int detailsPrinted = 0;
    // Registered under the layout's name, so it stands for the whole report and runs once, in time
    // to hide something in the title band.
    rpt.setBeforePrint("rptTest", [&](PrintContext& ctx) {
        ++reportStarts;
        EXPECT_TRUE(ctx.setVisible("lblHidden", false));
        // An unknown name is answered with false and does not stop the report.
        EXPECT_FALSE(ctx.setVisible("noSuchComponent", false));
    });
    // Runs before each printing of the label, when the context already stands on the row being
    // printed.
    rpt.setBeforePrint("lblDyn", [](PrintContext& ctx) {
        ctx.setText("lblDyn", "qty " + ctx.value("Qty").toString());
    });
    rpt.setBeforePrint("lblMoved", [](PrintContext& ctx) {
        // Quantities run from 1 to 5, so the fourth and fifth rows are set 1 mm lower and the
        // others stay at 0.
        ctx.setTop("lblMoved", ctx.value("Qty").toInt() > 3 ? 1.0 : 0.0);
    });
    rpt.setCalc("ppVRunning", [](PrintContext& ctx, QVariant& value) {
        // The value passed in is what the last call left, so the hook can add to it: 1, 3, 6, 10,
        // 15.
        value = value.toInt() + ctx.value("Sales", "Qty").toInt();
    });
    // Gets the finished text and may replace it; the data and the other components do not see the
    // change.
    rpt.setGetText("dbItem", [](PrintContext&, QString& text) { text = text.toUpper(); });
    // The band needs a name before a hook can be tied to it.
    rpt.layout().body.detail.name = "detail";
    rpt.setAfterPrint("detail", [&](PrintContext&) { ++detailsPrinted; });

    const auto doc = rpt.generate();
    EXPECT_EQ(reportStarts, 1);
    // Once for each of the five sales.
    EXPECT_EQ(detailsPrinted, 5);
    EXPECT_EQ(allTexts(*doc),
              (QStringList{"APPLE", "qty 1", "1",  "moved", "PEAR", "qty 2", "3",  "moved",  //
                           "PLUM",  "qty 3", "6",  "moved", "FIG",  "qty 4", "10", "moved",  //
                           "KIWI",  "qty 5", "15", "moved"}));
    const TextItem* fig = findText(doc->pages[0], "FIG");
    std::vector<const TextItem*> moved;
    for (const TextItem* t : reporttest::textItems(doc->pages[0])) {
        if (t->text == "moved") {
            moved.push_back(t);
        }
    }
    ASSERT_EQ(moved.size(), 5u);
    // moved[3] belongs to Fig, whose quantity is 4, the first above 3; measured against the item
    // text of the same row.
    EXPECT_NEAR(moved[3]->rect.top(), fig->rect.top() + 1.0, 0.01);
    // The title band prints (empty) though its label is hidden.
    EXPECT_NEAR(moved[0]->rect.top(), 10 + 6, 0.01);
    // The report's own layout is as it was designed.
    EXPECT_TRUE(rpt.layout().component("lblHidden")->visible);
    // The hook set this text five times, yet the designed label is still empty.
    EXPECT_EQ(static_cast<TextComponent*>(rpt.layout().component("lblDyn"))->text, "");
}

TEST(ReportGenerator, BarcodesEncodeWithTheSymbologyAHookChooses) {
    Layout layout = pageLayout();
    Section& body = layout.body;
    body.pipeline = "Items";
    body.detail.height = 20;
    // Code 128 is the designed symbology; the hook below overrides it row by row.
    auto& bc = body.detail.addDBBarcode("ppdbBarcode", BarcodeSymbology::Code128, "", "BarcodeNo",
                                        QRectF(0, 0, 80, 15));
    bc.moduleWidth = 0.254;
    auto items = std::make_shared<ValuesPipeline>(
        "Items", QStringList{"BarcodeNo", "BarcodeType", "Readable"});
    items->addRow({"ABC-123", 1, true});
    items->addRow({"400638133393", 3, false});
    items->addRow({"NOT-DIGITS", 3, true});
    // Eleven digits without the check digit, which the encoder adds to give 012345678905.
    items->addRow({"01234567890", 8, true});
    Report rpt(layout);
    rpt.addPipeline(items);
    rpt.setBeforePrint("ppdbBarcode", [](PrintContext& ctx) {
        BarcodeComponent* b = ctx.barcode("ppdbBarcode");
        BarcodeSymbology s;
        // An index that is not known leaves the component's symbology as it is. When it is known,
        // the choice must be made before printing, as the bars are encoded from it.
        if (symbologyFromIndex(ctx.value("BarcodeType").toInt(), &s)) {
            b->symbology = s;
        }
        b->showText = ctx.value("Readable").toBool();
    });
    const auto doc = rpt.generate();
    std::vector<const BarsItem*> bars;
    for (const Primitive& p : doc->pages[0].items) {
        if (const BarsItem* b = std::get_if<BarsItem>(&p)) {
            bars.push_back(b);
        }
    }
    // The letters cannot be EAN-13: that one prints as text where its bars
    // would be, and is reported.
    ASSERT_EQ(bars.size(), 3u);
    ASSERT_EQ(doc->warnings.size(), 1);
    EXPECT_TRUE(doc->warnings[0].contains("NOT-DIGITS"));
    const TextItem* unencoded = reporttest::findText(doc->pages[0], "NOT-DIGITS");
    ASSERT_NE(unencoded, nullptr);
    // It is the third record, so two bands of 20 mm lie above it: 10 + 2 x 20 = 50.
    EXPECT_NEAR(unencoded->rect.top(), 10 + 2 * 20, 0.01);
    double narrowest = 1e9;
    // The thinnest bar is one module wide, so it must equal the moduleWidth given in the layout.
    for (const QRectF& r : bars[0]->bars) {
        narrowest = std::min(narrowest, r.width());
    }
    EXPECT_NEAR(narrowest, 0.254, 0.001);
    // The second barcode belongs to the second record, one 20 mm band further down.
    EXPECT_NEAR(bars[1]->rect.top(), 10 + 20, 0.01);
    // Readable digits only where asked; EAN-13 adds its check digit.
    const QStringList t = texts(doc->pages[0]);
    EXPECT_TRUE(t.contains("ABC-123"));
    // The EAN-13 was encoded, but its row has Readable off, so the digits are not printed as text.
    EXPECT_FALSE(t.contains("4006381333931"));
    EXPECT_TRUE(t.contains("012345678905"));
}

// 60 rows by 24 columns are too much for a page both ways, so the table is cut into blocks of rows
// and columns with a page for each combination.
TEST(ReportGenerator, CrossTabPaginatesAcrossThenDownWithCaptionsRepeated) {
    auto data =
        std::make_shared<ValuesPipeline>("XTab", QStringList{"Region", "Month", "Net Total"});
    for (int r = 1; r <= 60; ++r) {
        for (int m = 1; m <= 24; ++m) {
            // Padded to two digits, so that sorting as text gives the same order as the numbers:
            // R02 comes before R10.
            data->addRow({QString("R%1").arg(r, 2, 10, QChar('0')), m,
                          QVariant::fromValue(reporttest::money(1000 + r * m))});
        }
    }
    Layout layout = pageLayout();
    layout.body.detail.height = 20;
    auto& ct = layout.body.detail.addCrossTab("ctSales", "XTab", QRectF(0, 0, 100, 20));
    ct.rows = {{"Region", "", "", true}};
    ct.columns = {{"Month", "", "", true}};
    ct.values = {{"Net Total", Aggregate::Sum, "", "$#,0.00;($#,0.00)"}};
    Report rpt(layout);
    rpt.setLocale(QLocale::c());
    rpt.addPipeline(data);
    const auto doc = rpt.generate();
    ASSERT_GE(doc->pageCount(), 4);
    // Pages that one block of rows takes across. The page with R01 and the Grand Total column ends
    // the first run, so its index plus one is that number.
    int columnBlocks = 0;
    std::vector<int> pagesWithR01;
    std::vector<int> pagesWithR60;
    for (int p = 0; p < doc->pageCount(); ++p) {
        const QStringList t = texts(doc->pages[p]);
        // The caption rows head every block, named in the corner; the row
        // captions start every line.
        EXPECT_EQ(t.first(), "Month") << p;
        EXPECT_TRUE(t.contains("Region")) << p;
        if (t.contains("R01")) {
            pagesWithR01.push_back(p);
        }
        if (t.contains("R60")) {
            pagesWithR60.push_back(p);
        }
        if (t.contains("R01") && t.contains("Grand Total")) {
            columnBlocks = p + 1;
        }
    }
    // Across first: all column blocks of the first rows, then the next rows.
    ASSERT_GT(columnBlocks, 1);
    // The first rows appear on each page of the first run and on no page after it.
    EXPECT_EQ(int(pagesWithR01.size()), columnBlocks);
    // R60 starts on the page right after R01's last, so the sixty rows take two blocks.
    EXPECT_EQ(pagesWithR01.back() + 1, pagesWithR60.front());
    // Each block of rows is cut into the same number of pages, so the total divides evenly.
    EXPECT_EQ(doc->pageCount() % columnBlocks, 0);
    // Month 1 of region 1: 1001; the grand total of everything.
    EXPECT_TRUE(texts(doc->pages[0]).contains("$1,001.00"));
    const QStringList last = texts(doc->pages.back());
    // Worked out apart from the report: 1440 cells of 1000, plus 1830 x 300 for the products, is
    // 1,989,000. It must stand on the last page, where the total row and total column meet.
    double total = 0;
    for (int r = 1; r <= 60; ++r) {
        for (int m = 1; m <= 24; ++m) {
            total += 1000 + r * m;
        }
    }
    EXPECT_TRUE(last.contains(display::formatValue(QVariant(total), "$#,0.00", QLocale::c())));
}

// A generation that would print without end (a stored layout with many
// copies, or a cross-tab over two keys) stops with a message that says
// what it ran into.
TEST(ReportGenerator, AGenerationBeyondItsLimitsStopsWithAMessage) {
    // A hundred rows with forty different keys: as a listing that is 100 bands per copy, as a
    // cross-tab 100 x 40 = 4000 cells.
    auto rows = std::make_shared<ValuesPipeline>("Rows", QStringList{"N", "Key"});
    for (int i = 0; i < 100; ++i) {
        rows->addRow({i, i % 40});
    }
    // The field is 0.1 mm high so that it fits into the lowest band used here without making it
    // grow.
    const auto listing = [](int copies, double height) {
        Layout layout = pageLayout();
        layout.body.pipeline = "Rows";
        layout.body.detail.height = height;
        layout.body.detail.copies = copies;
        layout.body.detail.addDBText("dbN", "", "N", QRectF(0, 0, 20, 0.1));
        return layout;
    };
    Layout crossTab = pageLayout();
    crossTab.body.detail.height = 10;
    auto& ct = crossTab.body.detail.addCrossTab("ctRows", "Rows", QRectF(0, 0, 100, 10));
    ct.rows = {{"N", "", "", true}};
    ct.columns = {{"Key", "", "", true}};
    // High enough to be out of reach, so that the limit under test is the one that stops the run.
    const qint64 lots = 100000000;
    // Limits are given as pages, bands, items. 600 copies of 100 rows are 60,000 bands, above
    // 50,000. Bands of 100 mm go two to a page, so 100 rows need 50 pages, above 10. One text per
    // row gives 100 items, above 50. The cross-tab has 4000 cells, above 1000.
    const struct {
        const char* name;
        Layout layout;
        GenerationLimits limits;
        QString told;
    } cases[] = {
        {"copies", listing(600, 0.1), {1000000, 50000, lots}, "more than 50000 bands"},
        {"pages", listing(1, 100), {10, lots, lots}, "more than 10 pages"},
        {"items", listing(1, 0.1), {1000000, lots, 50}, "more than 50 printed items"},
        {"a cross-tab's cells", crossTab, {1000000, lots, 1000}, "more than 1000 printed items"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Report rpt(c.layout);
        rpt.setLocale(QLocale::c());
        rpt.addPipeline(rows);
        rpt.setLimits(c.limits);
        try {
            rpt.generate();
            // Reached only if nothing was thrown. It records the failure without leaving the loop,
            // so the other cases still run.
            ADD_FAILURE() << "generated";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.text().startsWith("This report is too large to print: it would have " +
                                            c.told + "."))
                << e.text().toStdString();
        }
        // Within the limits, the same report generates.
        rpt.setLimits({});
        // The same Report is used again, so a run that was stopped must leave nothing behind that
        // spoils the next one.
        EXPECT_GE(rpt.generate()->pageCount(), 1);
    }
}

// Without rows there are no groups and no lines, but page header, summary and page footer still
// make one page.
TEST(ReportGenerator, EmptyPipelineStillPrintsAPage) {
    Report rpt(salesLayout());
    rpt.setLocale(QLocale::c());
    rpt.addPipeline(std::make_shared<ValuesPipeline>("Sales", QStringList{"Region", "Amount"}));
    const auto doc = rpt.generate();
    ASSERT_EQ(doc->pageCount(), 1);
    // The grand total has its label but no figure: a sum over no rows prints blank and not 0.00,
    // unlike a count, which gives 0.
    EXPECT_EQ(texts(doc->pages[0]),
              (QStringList{"Sales Report", "Page 1 of 1", "Grand Total :", "1"}));
}

TEST(ReportGenerator, SingleRowPipelineAndMissingNames) {
    Layout layout = pageLayout();
    layout.body.detail.height = 6;
    // The body has no pipeline of its own, so the detail prints once, and its fields name the
    // pipeline they read from.
    layout.body.detail.addDBText("comp", "Company", "CompName", QRectF(0, 0, 50, 5));
    layout.body.detail.addDBText("bad", "Company", "NoSuchField", QRectF(60, 0, 50, 5));
    Report rpt(layout);
    rpt.addPipeline(ValuesPipeline::singleRow("Company", {{"CompName", "Valdermok Ltd"}}));
    const auto doc = rpt.generate();
    // The field that does not exist prints nothing and does not stop the report; its name goes
    // into the warnings.
    EXPECT_EQ(allTexts(*doc), QStringList{"Valdermok Ltd"});
    ASSERT_EQ(doc->warnings.size(), 1);
    EXPECT_TRUE(doc->warnings[0].contains("NoSuchField"));
}

TEST(ReportGenerator, ACrossTabWarnsOfFieldsItsPipelineLacks) {
    auto data = std::make_shared<ValuesPipeline>("XTab", QStringList{"Region", "Month"});
    data->addRow({"North", 1});
    Layout layout = pageLayout();
    layout.body.detail.height = 10;
    auto& ct = layout.body.detail.addCrossTab("ctSales", "XTab", QRectF(0, 0, 100, 10));
    // The misspelt name is the point: it has to come back in the warning exactly as the layout has
    // it.
    ct.rows = {{"Regoin", "", "", true}};
    ct.columns = {{"Month", "", "", true}};
    // The count names no field, so there is nothing to look up and it causes no warning; "Net
    // Total" is missing from the pipeline.
    ct.values = {{"", Aggregate::Count, "", ""}, {"Net Total", Aggregate::Sum, "", ""}};
    Report rpt(layout);
    rpt.addPipeline(data);
    const auto doc = rpt.generate();
    // One warning per missing field, the row key before the value. Month exists and is not
    // mentioned.
    EXPECT_EQ(doc->warnings, (QStringList{"Field \"Regoin\" not found in pipeline \"XTab\"",
                                          "Field \"Net Total\" not found in pipeline \"XTab\""}));
}

}  // namespace
