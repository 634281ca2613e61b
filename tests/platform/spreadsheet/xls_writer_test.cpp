/*
 * Writes .xls workbooks and has LibreOffice convert them to CSV, so cell values, formats and sheet
 * names are judged by a separate reader. The two conversion tests choose their data to reach
 * particular structures of the file format, from a tiny file up to one of several megabytes, and
 * are skipped without soffice. The remaining tests need no other program: they check refused cells
 * and paths, the clean-up of sheet names and the date numbers.
 */
#include "platform/spreadsheet/xls_writer.h"

#include "tests/platform/spreadsheet/libreoffice_csv.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace {

using spreadsheet::CellFormat;
using spreadsheet::XlsWorkbook;

// The part after the semicolon formats negative numbers, so -1234.5 is shown as (1,234.50).
const CellFormat kMoney{QStringLiteral("#,##0.00;(#,##0.00)"), false, CellFormat::Align::Right};

// Unique texts long enough that the shared-string table needs CONTINUE
// records, one of them cut in the middle in each character width.
QString filler(int i) {
    // The number makes each text different, so each needs its own entry in the shared-string
    // table.
    return QStringLiteral("row %1 ").arg(i) + QString(40, QChar(u'x'));
}
QString longLatin() {
    QString s;
    // A record of the .xls format holds at most 8224 bytes, so 10000 one-byte digits cannot fit in
    // one.
    for (int i = 0; s.size() < 10000; ++i) {
        s += QString::number(i % 10);
    }
    return s;
}
QString longGreek() {
    QString s;
    // Greek letters lie outside Latin-1 and take two bytes each, so this text needs about 18000
    // bytes and more than one cut.
    for (int i = 0; s.size() < 9000; ++i) {
        s += QChar(0x03B1 + i % 24);
    }
    return s;
}

TEST(XlsWriter, LibreOfficeReadsCellsFormatsStringsAndSheets) {
    if (!testsupport::libreOfficeAvailable()) {
        GTEST_SKIP() << "soffice is not installed";
    }
    testsupport::TempDir dir;

    XlsWorkbook tiny;  // small enough to live in the compound file's mini stream
    tiny.addSheet(QStringLiteral("Tiny")).setText(0, 0, QStringLiteral("Hello"));
    tiny.sheets()[0]->setNumber(0, 1, 42);

    XlsWorkbook book;
    XlsWorkbook::Sheet& data = book.addSheet(QStringLiteral("Data"));
    const CellFormat bold{QString(), true};
    const QStringList header{"Name", "Amount", "Ratio", "When", "Note"};
    for (int c = 0; c < header.size(); ++c) {
        data.setText(0, c, header[c], bold);
        data.setColumnWidth(c, 12 + c);
    }
    data.setText(1, 0, QStringLiteral("Alpha"));
    data.setNumber(1, 1, 1234.5, kMoney);
    data.setNumber(1, 2, 0.125);
    // A date is stored as a plain day number; only the cell format makes it appear as 2024-02-29.
    data.setNumber(1, 3, spreadsheet::spreadsheetDate(QDate(2024, 2, 29)),
                   CellFormat{QStringLiteral("yyyy-mm-dd")});
    data.setText(1, 4, QStringLiteral("comma, \"quoted\""));
    data.setText(2, 0, QStringLiteral("\u03A9\u03BC\u03AD\u03B3\u03B1 \u6F22\u5B57"));
    data.setNumber(2, 1, -1234.5, kMoney);
    data.setNumber(2, 2, 7);
    data.setNumber(2, 3, 3.25);
    data.setNumber(2, 4, std::numeric_limits<double>::quiet_NaN());
    // The format has a compact form for 30-bit integers, optionally divided by 100. Here
    // -536870912 is the smallest that fits, 536870912 is one too large, -0.01 can be held as -1
    // divided by 100, and 123456789012.5 needs a full double.
    data.setNumber(3, 1, 123456789012.5);
    data.setNumber(3, 2, -536870912);
    data.setNumber(3, 3, 536870912);
    data.setNumber(3, 4, -0.01);
    data.setText(4, 0, QString());
    data.setText(4, 1, QStringLiteral("Alpha"));  // shared with B2
    for (int i = 0; i < 400; ++i) {
        data.setText(10 + i, 0, filler(i));
    }
    data.setText(500, 0, longLatin());
    data.setText(501, 0, longGreek());
    book.addSheet(QStringLiteral("Q1/Q2")).setNumber(0, 0, 1);

    QString error;
    ASSERT_TRUE(tiny.save(dir.file("tiny.xls"), &error)) << error.toStdString();
    ASSERT_TRUE(book.save(dir.file("book.xls"), &error)) << error.toStdString();
    // Streams shorter than 4096 bytes belong in the mini stream; the whole file has to stay below
    // 4096 + 2048 = 6144 bytes.
    ASSERT_LT(QFileInfo(dir.file("tiny.xls")).size(), 4096 + 4 * 512);

    auto sheets = testsupport::convertWithLibreOffice({dir.file("tiny.xls"), dir.file("book.xls")},
                                                      dir.path(), &error);
    ASSERT_EQ(sheets.count("tiny-Tiny"), 1u) << error.toStdString();
    EXPECT_EQ(sheets["tiny-Tiny"].value(0), (QStringList{"Hello", "42"}));

    ASSERT_EQ(sheets.count("book-Data"), 1u) << error.toStdString();
    // The slash is not allowed in a sheet name, so addSheet has replaced it with an underscore.
    ASSERT_EQ(sheets.count("book-Q1_Q2"), 1u);
    EXPECT_EQ(sheets["book-Q1_Q2"].value(0), QStringList{"1"});

    const QList<QStringList>& rows = sheets["book-Data"];
    // Unused rows between the filled ones still come out as lines, so row indexes match the
    // writer's, and index 501 requires at least 502 rows.
    ASSERT_GE(rows.size(), 502);
    EXPECT_EQ(rows[0], header);
    EXPECT_EQ(rows[1],
              (QStringList{"Alpha", "1,234.50", "0.125", "2024-02-29", "comma, \"quoted\""}));
    EXPECT_EQ(rows[2].mid(0, 4), (QStringList{"\u03A9\u03BC\u03AD\u03B3\u03B1 \u6F22\u5B57",
                                              "(1,234.50)", "7", "3.25"}));
    EXPECT_NE(rows[2].value(4), QString());  // the #NUM! error, in LibreOffice's words
    EXPECT_EQ(rows[3].mid(1), (QStringList{"123456789012.5", "-536870912", "536870912", "-0.01"}));
    EXPECT_EQ(rows[4].mid(0, 2), (QStringList{"", "Alpha"}));
    for (int i = 0; i < 400; ++i) {
        ASSERT_EQ(rows[10 + i].value(0), filler(i)) << i;
    }
    EXPECT_EQ(rows[500].value(0), longLatin());
    EXPECT_EQ(rows[501].value(0), longGreek());
}

// Past 109 sectors of allocation table the compound file needs DIFAT
// sectors; a workbook of about 8 MB gets there.
TEST(XlsWriter, LibreOfficeReadsAWorkbookBigEnoughForDifatSectors) {
    if (!testsupport::libreOfficeAvailable()) {
        GTEST_SKIP() << "soffice is not installed";
    }
    testsupport::TempDir dir;
    XlsWorkbook book;
    XlsWorkbook::Sheet& sheet = book.addSheet(QStringLiteral("Big"));
    // Cyrillic letters take two bytes, so 230 texts of 18000 come to about 8.3 million bytes. The
    // letter repeats after 200 rows; the number at the end keeps the texts unique.
    auto text = [](int i) { return QString(18000, QChar(0x0400 + i % 200)) + QString::number(i); };
    for (int i = 0; i < 230; ++i) {
        sheet.setText(i, 0, text(i));
        sheet.setNumber(i, 1, i * 1.5);
    }
    QString error;
    ASSERT_TRUE(book.save(dir.file("big.xls"), &error)) << error.toStdString();
    // A 512-byte sector of the allocation table holds 128 entries, each for one sector of 512
    // bytes, so 109 of them cover 7143424 bytes.
    ASSERT_GT(QFileInfo(dir.file("big.xls")).size(), 109LL * 128 * 512);

    auto sheets = testsupport::convertWithLibreOffice({dir.file("big.xls")}, dir.path(), &error);
    ASSERT_EQ(sheets.count("big-Big"), 1u) << error.toStdString();
    const QList<QStringList>& rows = sheets["big-Big"];
    ASSERT_EQ(rows.size(), 230);
    for (int i : {0, 1, 115, 229}) {
        EXPECT_EQ(rows[i].value(0), text(i)) << i;
        EXPECT_EQ(rows[i].value(1), QString::number(i * 1.5)) << i;
    }
}

TEST(XlsWriter, RefusesCellsOutsideTheSheetAndWritesNothing) {
    testsupport::TempDir dir;
    for (const auto& [row, column] :
         std::vector<std::pair<int, int>>{{65536, 0}, {0, 256}, {-1, 0}}) {
        XlsWorkbook book;
        // Setting a cell outside the sheet reports nothing by itself; the refusal is expected from
        // save.
        book.addSheet(QStringLiteral("S")).setText(row, column, QStringLiteral("x"));
        QString error;
        const QString path = dir.file(QStringLiteral("out%1_%2.xls").arg(row).arg(column));
        EXPECT_FALSE(book.save(path, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("outside"))) << error.toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
    XlsWorkbook ok;
    // Rows run from 0 to 65535 and columns from 0 to 255, so this is the last cell that must be
    // accepted.
    ok.addSheet(QStringLiteral("S")).setText(65535, 255, QStringLiteral("last cell"));
    EXPECT_TRUE(ok.save(dir.file("ok.xls")));
    // Missing folders are not created; save just returns false, and it may be called without an
    // error text.
    EXPECT_FALSE(ok.save(dir.file("no/such/folder/ok.xls")));
}

TEST(XlsWriter, SheetNamesAreMadeValidAndUnique) {
    XlsWorkbook book;
    // The characters [ ] : and / each become one underscore, so "]:" turns into two.
    EXPECT_EQ(book.addSheet(QStringLiteral("Sales [2024]: a/b")).name(), "Sales _2024__ a_b");
    EXPECT_EQ(book.addSheet(QStringLiteral("Data")).name(), "Data");
    // Names that differ only in case count as equal, so the second one gets a number.
    EXPECT_EQ(book.addSheet(QStringLiteral("DATA")).name(), "DATA (2)");
    EXPECT_EQ(book.addSheet(QString(40, QChar(u'n'))).name(), QString(31, QChar(u'n')));
    // A name holds at most 31 characters. The suffix takes four of them, so the repeated name is
    // cut to 27 first.
    EXPECT_EQ(book.addSheet(QString(40, QChar(u'n'))).name(), QString(27, QChar(u'n')) + " (2)");
    EXPECT_EQ(book.addSheet(QString()).name(), "Sheet");
}

TEST(XlsWriter, DateSerialsCountFromTheSpreadsheetEpoch) {
    // The serial count includes a 29 February 1900 that never existed: 28 February is 59, that day
    // is 60, and 1 March is 61.
    EXPECT_EQ(spreadsheet::spreadsheetDate(QDate(1900, 3, 1)), 61.0);
    EXPECT_EQ(spreadsheet::spreadsheetDate(QDate(2024, 1, 1)), 45292.0);
    // The time of day is the fraction of a day: 18 of 24 hours give 0.75.
    EXPECT_DOUBLE_EQ(spreadsheet::spreadsheetDate(QDateTime(QDate(2024, 1, 1), QTime(18, 0))),
                     45292.75);
}

}  // namespace
