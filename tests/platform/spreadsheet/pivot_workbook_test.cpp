/*
 * Saves small pivot workbooks as .xlsx packages and inspects the XML parts inside them. The parts
 * are extracted with the unzip program and searched for exact fragments, so a change in attribute
 * order or spacing of the written XML also fails these tests. The tests start from the same small
 * book and add to it or spoil one thing in it before saving. Further tests cover refused input,
 * which must leave no file behind, and the naming of cells.
 */
#include "platform/spreadsheet/pivot_workbook.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

using spreadsheet::PivotWorkbook;

// A part of a zip file, read by unzip (not by the code that wrote it).
QString Part(const QString& file, const char* part) {
    // With -p unzip writes the part to its standard output. If it cannot deliver the part the
    // result is an empty text, and the checks for expected fragments fail.
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QString::fromLatin1(part)});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A valid book of three records with five values each, in the order of the fields. The data holds
// the awkward cases on purpose: a region in two spellings, an empty name, characters special to
// XML and a control character.
PivotWorkbook SmallBook() {
    PivotWorkbook book;
    book.title = QStringLiteral("Invoice (From: 01/01/2002)");
    book.subject = book.title;
    book.creator = QStringLiteral("Valdermok Tallivex 2001");
    book.fields = {QStringLiteral("Transaction"), QStringLiteral("Region"), QStringLiteral("Month"),
                   QStringLiteral("Name"), QStringLiteral("Net Total")};
    book.records = {
        {1, QStringLiteral("North"), 1, QStringLiteral("Alpha & <Sons>"), 100.0},
        {2, QStringLiteral("north"), 2, QVariant(), 250.5},
        {3, QStringLiteral("South"), 1, QStringLiteral("Beta \"B\"\x01"), -20.0},
    };
    // Fields are arranged by name, and each name must be one of the book's fields or save refuses
    // the book.
    book.pageFields = {QStringLiteral("Month")};
    book.rowFields = {QStringLiteral("Region")};
    book.columnFields = {};
    book.dataFields = {QStringLiteral("Net Total")};
    // The table is handed over already summed: North is 100 + 250.5 = 350.5 with both spellings
    // together, South is -20, and the grand total is 330.5.
    book.table = {{QStringLiteral("Sum of Net Total")},
                  {QStringLiteral("Region"), QStringLiteral("Total")},
                  {QStringLiteral("North"), 350.5},
                  {QStringLiteral("South"), -20.0},
                  {QStringLiteral("Grand Total"), 330.5}};
    return book;
}

TEST(PivotWorkbook, PackageHoldsTheTableItsCacheTheRecordsAndTheProperties) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("book.xlsx"));
    QString error;
    ASSERT_TRUE(SmallBook().save(path, &error)) << error.toStdString();

    QProcess test;
    test.start(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    ASSERT_TRUE(test.waitForFinished(30000));
    // unzip -t unpacks the entries and compares their checksums, so exit code 0 means the package
    // is intact as a zip file.
    EXPECT_EQ(test.exitCode(), 0) << test.readAllStandardOutput().toStdString();

    const QString core = Part(path, "docProps/core.xml");
    EXPECT_TRUE(core.contains(QStringLiteral("<dc:title>Invoice (From: 01/01/2002)</dc:title>")));
    EXPECT_TRUE(
        core.contains(QStringLiteral("<dc:subject>Invoice (From: 01/01/2002)</dc:subject>")));
    EXPECT_TRUE(core.contains(QStringLiteral("<dc:creator>Valdermok Tallivex 2001</dc:creator>")));

    // Sheet 2: the header row and one row per record; texts escaped, the
    // control character dropped, the empty value no cell at all.
    const QString data = Part(path, "xl/worksheets/sheet2.xml");
    EXPECT_EQ(data.count(QStringLiteral("<row ")), 4);
    EXPECT_TRUE(data.contains(QStringLiteral("Alpha &amp; &lt;Sons&gt;")));
    EXPECT_TRUE(data.contains(QStringLiteral("Beta &quot;B&quot;</t>")));
    // D3 would be the name of the second record: column D is the fourth field, and row 3 follows
    // the header and the first record.
    EXPECT_FALSE(data.contains(QStringLiteral("r=\"D3\"")));
    // The summed field in the data's number format, as the table's sums.
    EXPECT_TRUE(data.contains(QStringLiteral("<c r=\"E3\" s=\"2\"><v>250.5</v></c>")));

    // The cache reads sheet 2 and shares the axis fields' items, text that
    // differs in case once.
    const QString cache = Part(path, "xl/pivotCache/pivotCacheDefinition1.xml");
    // Five fields span columns A to E, and the header plus three records make four rows.
    EXPECT_TRUE(cache.contains(QStringLiteral("<worksheetSource ref=\"A1:E4\" sheet=\"Data\"/>")));
    // This attribute has the spreadsheet program rebuild the cache from the data sheet when it
    // opens the file.
    EXPECT_TRUE(cache.contains(QStringLiteral("refreshOnLoad=\"1\"")));
    EXPECT_TRUE(cache.contains(QStringLiteral("count=\"2\"><s v=\"North\"/><s v=\"South\"/>")));
    const QString records = Part(path, "xl/pivotCache/pivotCacheRecords1.xml");
    EXPECT_EQ(records.count(QStringLiteral("<r>")), 3);
    // The second record: its number 2 stands as itself, while x gives a position in the field's
    // shared items, counted from 0. "north" refers to item 0, North; month 2 is item 1, after
    // month 1; and m marks the empty name.
    EXPECT_TRUE(records.contains(QStringLiteral("<r><n v=\"2\"/><x v=\"0\"/><x v=\"1\"/><m/>")));

    // The table: page field at A3, a blank row, the body from A5.
    const QString table = Part(path, "xl/pivotTables/pivotTable1.xml");
    EXPECT_TRUE(table.contains(QStringLiteral("name=\"PivotTable1\"")));
    // The five rows of the table fill rows 5 to 9 in two columns, which also puts the grand total
    // into B9 below.
    EXPECT_TRUE(table.contains(QStringLiteral("<location ref=\"A5:B9\"")));
    // The fld and x numbers are positions in the field list counted from 0: Region is 1, Month is
    // 2 and Net Total is 4.
    EXPECT_TRUE(table.contains(QStringLiteral("<pageFields count=\"1\"><pageField fld=\"2\"")));
    EXPECT_TRUE(table.contains(QStringLiteral("<rowFields count=\"1\"><field x=\"1\"/>")));
    EXPECT_TRUE(table.contains(QStringLiteral("<dataField name=\"Sum of Net Total\" fld=\"4\"")));
    const QString sheet = Part(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(
        sheet.contains(QStringLiteral("<c r=\"A3\" s=\"1\" t=\"inlineStr\"><is><t "
                                      "xml:space=\"preserve\">Month</t>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"B9\" s=\"2\"><v>330.5</v></c>")));
}

// Every text as XML holds it: the five special characters escaped, tabs
// and line breaks kept, other controls left out, whatever the alphabet.
TEST(PivotWorkbook, TextsOfAnyAlphabetAreWrittenAsXmlHoldsThem) {
    struct Case {
        QString text;
        QString written;
    };
    const Case cases[] = {
        {QStringLiteral("Plain text"), QStringLiteral("Plain text")},
        {QStringLiteral("M\u00fcller & S\u00f6hne"),
         QStringLiteral("M\u00fcller &amp; S\u00f6hne")},
        {QStringLiteral("\u65e5\u672c <x> \"y\""),
         QStringLiteral("\u65e5\u672c &lt;x&gt; &quot;y&quot;")},
        {QStringLiteral("Tab\there\r\nand a line"), QStringLiteral("Tab\there\r\nand a line")},
        {QStringLiteral("Bell\x07 and \u00e9\x01"), QStringLiteral("Bell and \u00e9")},
    };
    PivotWorkbook book = SmallBook();
    for (const Case& k : cases) {
        // Each text goes into the Name field of a record of its own. The finished table is not
        // adapted to these records, as only the data sheet is looked at here.
        book.records.push_back({9, QStringLiteral("East"), 3, k.text, 1.0});
    }
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("texts.xlsx"));
    QString error;
    ASSERT_TRUE(book.save(path, &error)) << error.toStdString();
    const QString data = Part(path, "xl/worksheets/sheet2.xml");
    for (const Case& k : cases) {
        // Comparing the whole element, tags included, also catches characters added or lost at
        // either end of the text.
        EXPECT_TRUE(data.contains(QStringLiteral("<t xml:space=\"preserve\">") + k.written +
                                  QStringLiteral("</t>")))
            << k.written.toStdString();
    }
}

TEST(PivotWorkbook, RefusesWhatTheFormatCannotHoldAndWritesNothing) {
    struct Case {
        const char* name;
        // Spoils one thing in an otherwise valid book, so the refusal can only come from that
        // change.
        std::function<void(PivotWorkbook&)> change;
        const char* message;
    };
    // In the first case the records alone would fill the sheet, and the header row makes one too
    // many. The records added by resize are empty, so the row count has to be reported ahead of
    // their missing values.
    const Case cases[] = {
        {"more records than a sheet's rows",
         [](PivotWorkbook& b) { b.records.resize(PivotWorkbook::kMaxRows); }, "more than the"},
        {"an arranged field the records lack",
         [](PivotWorkbook& b) { b.rowFields = {QStringLiteral("Customer ID")}; },
         "no field \"Customer ID\""},
        {"a record short of a value", [](PivotWorkbook& b) { b.records[1].removeLast(); },
         "4 values for 5 fields"},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PivotWorkbook book = SmallBook();
        c.change(book);
        const QString path = dir.file(QString::fromLatin1(c.name) + QStringLiteral(".xlsx"));
        QString error;
        EXPECT_FALSE(book.save(path, &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.message))) << error.toStdString();
        // A refused save may not leave even an empty or partial file at the path.
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST(PivotWorkbook, CellReferencesRunPastZ) {
    // The pairs are row and column, both counted from 0. Column 25 is Z, 26 starts the two-letter
    // names with AA, 701 is ZZ, and 16383 is XFD, the last column of an .xlsx sheet.
    const std::pair<std::pair<int, int>, const char*> cases[] = {{{0, 0}, "A1"},
                                                                 {{2, 25}, "Z3"},
                                                                 {{9, 26}, "AA10"},
                                                                 {{0, 701}, "ZZ1"},
                                                                 {{0, 16383}, "XFD1"}};
    for (const auto& [cell, text] : cases) {
        EXPECT_EQ(spreadsheet::cellReference(cell.first, cell.second), QString::fromLatin1(text));
    }
}

}  // namespace
