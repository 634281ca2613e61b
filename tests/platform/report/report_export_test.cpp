/*
 * Generates a two-page sales report and checks the files made from it by export and by printing.
 * The fixture builds the document anew for each test, write() exports it into a temporary
 * directory, and the tests look at the bytes or have pdftotext, soffice or wks2csv turn them into
 * text. A test whose program is not installed skips from that point on, so checks placed before
 * the skip still count. The expected figures follow from the shared sales rows: East 10 + 20.5 +
 * 5.25 = 35.75, West 1,234.5 + 3 = 1,237.5.
 */
#include "platform/report/report_export.h"

#include "platform/report/report_printer.h"
#include "tests/platform/report/report_test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace report;
using reporttest::haveProgram;
using reporttest::runProgram;

// Sales by region over two pages (a page per region), with a picture in
// the page header.
std::shared_ptr<Document> salesDocument() {
    Layout layout;
    layout.name = "rptSales";
    layout.title = "Sales";
    layout.units = Units::Millimetres;
    layout.page = PageSetup::a4();
    layout.page.setMargins(10, 10, 10, 10);
    Section& body = layout.body;
    // Matches the default name of salesPipeline(), which supplies the rows.
    body.pipeline = "Sales";
    Band& header = body.ensurePageHeader(20);
    header.addLabel("lblTitle", "Sales Report", QRectF(0, 0, 80, 8)).font.pointSize = 14;
    QImage logo(300, 150, QImage::Format_RGB32);
    logo.fill(QColor(0, 90, 160));
    auto& image = header.addImage("imgLogo", logo, QRectF(150, 0, 30, 15));
    // The picture of 300 x 150 pixels and its frame of 30 x 15 mm are both 2:1, so stretching does
    // not distort it.
    image.stretch = true;
    Group& g = body.addGroup("grpRegion", "Region");
    // The page count of 2 hangs on this: the bands add up to far less than the height of an A4
    // page, so without the break both regions would share one.
    g.newPage = true;
    g.header.height = 8;
    g.header.addDBText("dbRegion", "", "Region", QRectF(0, 0, 40, 6)).font.bold = true;
    body.detail.height = 6;
    body.detail.addDBText("dbItem", "", "Item", QRectF(10, 0, 40, 6));
    auto& qty = body.detail.addDBText("dbQty", "", "Qty", QRectF(60, 0, 20, 6));
    qty.hAlign = HAlign::Right;
    auto& amount = body.detail.addDBText("dbAmount", "", "Amount", QRectF(100, 0, 40, 6));
    // Groups thousands, shows two decimals and puts negatives in parentheses. 1234.5 thus reads
    // 1,234.50, and the tests use this difference to tell shown text from a bare number.
    amount.displayFormat = "#,0.00;(#,0.00)";
    amount.hAlign = HAlign::Right;
    g.footer.height = 8;
    g.footer.addLabel("lblTotal", "Total :", QRectF(60, 0, 30, 6));
    auto& total =
        g.footer.addCalc("calcTotal", Aggregate::Sum, "", "Amount", QRectF(100, 0, 40, 6));
    // The sum starts again with each region. Running on, it would show 1,273.25 for West instead
    // of 1,237.50.
    total.reset = ResetKind::Group;
    total.resetGroup = "grpRegion";
    total.displayFormat = "#,0.00;(#,0.00)";
    total.hAlign = HAlign::Right;
    Report rpt(layout);
    // Fixes the decimal point and the thousands comma whatever the machine's own locale; the
    // expected texts rely on both.
    rpt.setLocale(QLocale::c());
    rpt.addPipeline(reporttest::salesPipeline());
    return rpt.generate();
}

// googletest constructs a new fixture for each test, and QTemporaryDir removes its directory on
// destruction, so no test sees the files of another.
class ReportExport : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests can take the
        // directory and the two pages for granted.
        ASSERT_TRUE(dir.isValid());
        doc = salesDocument();
        ASSERT_EQ(doc->pageCount(), 2);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Returns the path even after a failed export, as EXPECT does not stop the test. ReportText
    // and Text share the extension .txt, so a test that writes both needs two base names.
    QString write(ExportFormat format, const QString& base = "sales") {
        const QString file = path(base + exportFormatInfo(format).extension);
        QString error;
        EXPECT_TRUE(exportDocument(*doc, format, file, &error)) << error.toStdString();
        return file;
    }
    static QString read(const QString& file) {
        // Opened without QIODevice::Text, so line ends arrive unchanged; callers that check
        // exported text split at "\r\n" for that reason.
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        return QString::fromUtf8(f.readAll());
    }
    // LibreOffice, headless, in a profile of its own so that parallel
    // test runs do not meet.
    QString convert(const QStringList& files, const QString& target) {
        QStringList args{"-env:UserInstallation=file://" + path("lo-profile"),
                         "--headless",
                         "--convert-to",
                         target,
                         "--outdir",
                         path("out")};
        args << files;
        const auto r = runProgram("soffice", args);
        EXPECT_TRUE(r.started);
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        return path("out");
    }
    QTemporaryDir dir;
    std::shared_ptr<Document> doc;
};

TEST_F(ReportExport, FormatTableFollowsTheStoredNumbers) {
    const QStringList devices{"PDFFile",     "RTFFile",        "ExcelFile", "LotusFile",
                              "QuattroFile", "ReportTextFile", "TextFile"};
    const QStringList extensions{".pdf", ".rtf", ".xls", ".wk1", ".wq1", ".txt", ".txt"};
    // The position in both lists is the stored number. Each one goes from index to format to
    // device type and back; the extension could not serve for the way back, since .txt occurs
    // twice.
    for (int i = 0; i < 7; ++i) {
        const auto format = exportFormatFromIndex(i);
        ASSERT_TRUE(format.has_value());
        EXPECT_EQ(exportFormatInfo(*format).deviceType, devices[i]);
        EXPECT_EQ(exportFormatInfo(*format).extension, extensions[i]);
        EXPECT_EQ(exportFormatFromDeviceType(devices[i]), format);
    }
    // A damaged setting is no format at all, not PDF.
    EXPECT_FALSE(exportFormatFromIndex(-1).has_value());
    // Seven formats take the numbers 0 to 6, so 7 is the first one beyond the end.
    EXPECT_FALSE(exportFormatFromIndex(7).has_value());
}

TEST_F(ReportExport, PdfKeepsTextAsTextAndCompressesPictures) {
    const QString file = write(ExportFormat::Pdf);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Image"));
    // Either filter will do: Flate is lossless, DCT is JPEG.
    EXPECT_TRUE(bytes.contains("/FlateDecode") || bytes.contains("/DCTDecode"));
    // 300 x 150 pixels uncompressed would be 135 kB.
    EXPECT_LT(bytes.size(), 100000);
    if (!haveProgram("pdftotext")) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    // The final "-" sends the text to standard output, where runProgram collects it; -layout keeps
    // the columns side by side.
    const auto r = runProgram("pdftotext", {"-layout", file, "-"});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    const QString text = QString::fromUtf8(r.output);
    for (const char* expected :
         {"Sales Report", "East", "Apple", "35.75", "West", "1,234.50", "1,237.50"}) {
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n"
                                                            << text.toStdString();
    }
    // Two pages, separated by a form feed in pdftotext's output.
    EXPECT_EQ(text.count(u'\f'), 2);
}

TEST_F(ReportExport, ReportTextFileHasAFormFeedBetweenPages) {
    const QString text = read(write(ExportFormat::ReportText));
    // One fewer than the pages, since the form feed only separates them here, whereas pdftotext
    // also ends the last page with one.
    EXPECT_EQ(text.count(u'\f'), doc->pageCount() - 1);
    const QStringList pages = text.split(u'\f');
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("Sales Report"));
    EXPECT_TRUE(pages[0].contains("Apple"));
    // Fig belongs to West, so finding it here would mean that the page break came too late.
    EXPECT_FALSE(pages[0].contains("Fig"));
    EXPECT_TRUE(pages[1].contains("Fig"));
    // Texts keep their place on the character grid: the amounts line up
    // on their right edge.
    QList<int> ends;
    for (const QString& line : pages[0].split("\r\n")) {
        for (const char* amount : {"10.00", "20.50", "5.25"}) {
            if (line.contains(QLatin1String(amount))) {
                // The column just after the amount's last character. Equal ends mean right
                // alignment, even though 5.25 is one character shorter than the others.
                ends << line.indexOf(QLatin1String(amount)) + int(strlen(amount));
            }
        }
    }
    // The region total 35.75 contains none of the three amounts, so just the detail lines
    // contribute.
    ASSERT_EQ(ends.size(), 3);
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_EQ(ends[1], ends[2]);
}

TEST_F(ReportExport, PlainTextFileHasOneLinePerRecord) {
    const QString text = read(write(ExportFormat::Text));
    // Skipping empty parts drops the one that a line break at the end of the file would leave.
    const QStringList lines = text.split("\r\n", Qt::SkipEmptyParts);
    // Titles, region names and totals are left out. Only 1,234.50 is quoted, because its comma
    // would otherwise split it into two fields.
    EXPECT_EQ(lines, (QStringList{"Apple,1,10.00", "Pear,2,20.50", "Plum,3,5.25",
                                  "Fig,4,\"1,234.50\"", "Kiwi,5,3.00"}));
}

// The numbers of the worksheet formats must arrive as numbers: LibreOffice
// writes them unformatted when asked for the cells' values, while a text
// that looks like a number would keep its separators.
TEST_F(ReportExport, WorksheetsOpenInLibreOfficeWithNumbersInCells) {
    if (!haveProgram("soffice")) {
        GTEST_SKIP() << "LibreOffice (libreoffice-calc-nogui) is not installed";
    }
    // The base names must differ: the converted files go to one directory and all end in .csv, so
    // equal names would overwrite one another.
    const QStringList files{write(ExportFormat::Xls, "sheet_xls"),
                            write(ExportFormat::Wk1, "sheet_wk1"),
                            write(ExportFormat::Wq1, "sheet_wq1")};
    // Field separator, quote, UTF-8, from line 1, ..., cells' values rather
    // than their shown text.
    const QString out =
        convert(files, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false");
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString csv = read(out + "/" + QFileInfo(file).completeBaseName() + ".csv");
        EXPECT_TRUE(csv.contains("Sales Report")) << csv.toStdString();
        bool fig = false;
        bool total = false;
        for (const QString& line : csv.split('\n')) {
            if (line.contains("Fig")) {
                // A numeric cell arrives as 1234.5. A cell holding the text 1,234.50 has a comma
                // after the 1 and does not match.
                fig = line.contains(",4,") && line.contains(",1234.5");
                EXPECT_TRUE(fig) << line.toStdString();
            }
            // Stays true once found. East's total line has the same label but shows 35.75, so a
            // line without a match is no failure.
            total = total || (line.contains("Total :") && line.contains("1237.5"));
        }
        // Catches a file with no Fig line at all, which the check inside the loop would never
        // reach.
        EXPECT_TRUE(fig) << csv.toStdString();
        EXPECT_TRUE(total) << csv.toStdString();
    }
}

TEST_F(ReportExport, LotusAndQuattroFilesReadWithLibwps) {
    if (!haveProgram("wks2csv")) {
        GTEST_SKIP() << "wks2csv (libwps-tools) is not installed";
    }
    for (ExportFormat format : {ExportFormat::Wk1, ExportFormat::Wq1}) {
        const QString file = write(format);
        const auto r = runProgram("wks2csv", {file});
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
        const QString csv = QString::fromUtf8(r.output);
        EXPECT_TRUE(csv.contains("Sales Report")) << csv.toStdString();
        EXPECT_TRUE(csv.contains("Kiwi")) << csv.toStdString();
        // Accepts the shown text as well as the bare value, so this test does not settle which of
        // them the reader writes.
        EXPECT_TRUE(csv.contains("1,237.50") || csv.contains("1237.5")) << csv.toStdString();
    }
}

TEST_F(ReportExport, RtfOpensInLibreOfficeWithTheTexts) {
    const QString file = write(ExportFormat::Rtf);
    // Needs no outside program, so it runs before the skip: an RTF file opens with this group.
    EXPECT_TRUE(read(file).startsWith("{\\rtf1"));
    if (!haveProgram("soffice")) {
        GTEST_SKIP() << "LibreOffice (libreoffice-writer-nogui) is not installed";
    }
    const QString out = convert({file}, "txt:Text (encoded):UTF8");
    // The name comes from the default base of write().
    const QString text = read(out + "/sales.txt");
    for (const char* expected :
         {"Sales Report", "East", "Apple", "10.00", "Total :", "35.75", "West", "1,234.50"}) {
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n"
                                                            << text.toStdString();
    }
    // The item and its amount stay on one line.
    bool sameLine = false;
    for (const QString& line : text.split('\n')) {
        sameLine = sameLine || (line.contains("Fig") && line.contains("1,234.50"));
    }
    EXPECT_TRUE(sameLine) << text.toStdString();
}

TEST_F(ReportExport, PrintsToAFileWithoutDialogs) {
    PrintOptions options;
    // Nobody is there to answer a dialog in a test run, so the target is given in outputFileName
    // instead.
    options.showPrintDialog = false;
    // With the cancel dialog switched on, printing still has to finish unattended and return
    // Printed.
    options.showCancelDialog = true;
    options.outputFileName = path("printed.pdf");
    QString error;
    EXPECT_EQ(printDocument(*doc, nullptr, options, &error), PrintResult::Printed)
        << error.toStdString();
    ASSERT_TRUE(QFile::exists(options.outputFileName));
    if (!haveProgram("pdftotext")) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    const auto r = runProgram("pdftotext", {options.outputFileName, "-"});
    const QString text = QString::fromUtf8(r.output);
    EXPECT_TRUE(text.contains("Sales Report"));
    EXPECT_TRUE(text.contains("Kiwi"));
}

TEST_F(ReportExport, FailedExportLeavesTheEarlierFile) {
    const QString file = write(ExportFormat::ReportText);
    const QString before = read(file);
    QString error;
    // The directories missing/dir do not exist, so the file cannot be created; the export has to
    // return false and give a message.
    EXPECT_FALSE(exportDocument(*doc, ExportFormat::ReportText, path("missing/dir/x.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(read(file), before);
}

}  // namespace
