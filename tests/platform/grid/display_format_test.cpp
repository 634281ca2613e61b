/*
 * Checks how a display pattern turns a value into text and into a spreadsheet format code. A table
 * of cases runs through one parameterized test under a fixed English locale, and two plain tests
 * cover another locale's separators and the spreadsheet conversion. The tests share no state, so
 * they can run in any order.
 */
#include "platform/grid/display_format.h"

#include "platform/db/currency.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

using grid::DisplayFormat;

// The type held in `value` matters as much as its number, since money and real numbers round
// differently: 0.125 as money gives 0.12 with two decimals, while the real 2.25 gives 2.3 with
// one. Cases fill the fields by position, so their order must stay.
struct FormatCase {
    QString pattern;
    QVariant value;
    QString expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `FormatCase`; otherwise a failing case would be printed as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << '"' << c.pattern.toStdString() << "\" on " << c.value.toString().toStdString()
        << " -> \"" << c.expected.toStdString() << '"';
}

class DisplayFormats : public ::testing::TestWithParam<FormatCase> {};

// `raw` counts ten-thousandths: 50000 is 5.00, and -12345 is -1.2345.
QVariant money(qint64 raw) {
    return QVariant::fromValue(db::Currency::fromRaw(raw));
}

TEST_P(DisplayFormats, FormatsInEnglish) {
    const FormatCase& c = GetParam();
    // Named outright so that the expected separators do not depend on the locale of the machine
    // running the tests.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(DisplayFormat(c.pattern).format(c.value, english), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DisplayFormats,
    ::testing::Values(
        // The program's amount formats: negatives in parentheses.
        FormatCase{",0.00;(,0.00)", -1234.5, "(1,234.50)"},
        FormatCase{",0.00;(,0.00)", 1234567.891, "1,234,567.89"},
        FormatCase{",0.00;(,0.00)", 0.0, "0.00"},
        FormatCase{",0.00;(,0.00)", -0.001, "0.00"},  // rounds to zero: no parentheses
        FormatCase{"$#,0.00;($#,0.00)", money(-123456789), "($12,345.68)"},
        FormatCase{"$#,0.00;($#,0.00)", money(50000), "$5.00"},
        FormatCase{"#,0.0000;(#,0.0000)", money(-12345), "(1.2345)"},
        // Money rounds half to even on its exact ten-thousandths.
        FormatCase{"0.00", money(1250), "0.12"}, FormatCase{"0.00", money(1350), "0.14"},
        FormatCase{"0;(0)", qlonglong(-42), "(42)"}, FormatCase{"0;(0)", 7, "7"},
        FormatCase{"#,0.##########;(#,0.##########)", 1234.5, "1,234.5"},
        FormatCase{"#,0.##########;(#,0.##########)", -0.125, "(0.125)"},
        FormatCase{"#,0.##########;(#,0.##########)", 3.0, "3"},
        FormatCase{"0.000000", money(12345), "1.234500"},
        // Without a negative section the sign comes first; an empty one
        // means the same.
        FormatCase{"#,##0.00", -1234.5, "-1,234.50"}, FormatCase{"0.00;", -2.5, "-2.50"},
        // A zero section, literal text and quotes.
        FormatCase{"0.00;(0.00);'nil'", 0.0, "nil"},
        FormatCase{"0.0 \"kg\"", 2.25, "2.3 kg"},  // real numbers round half away from zero
        FormatCase{"#.##", 0.5, ".5"},
        // Dates take a Qt date format; texts are not formatted.
        FormatCase{"dd/MM/yyyy", QDate(2024, 2, 29), "29/02/2024"},
        FormatCase{"0.00", QStringLiteral("text"), QString()},
        FormatCase{"0.00", QVariant(), QString()}));

TEST(DisplayFormat, UsesTheLocalesSeparators) {
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(DisplayFormat(",0.00;(,0.00)").format(-1234.5, german), "(1.234,50)");
}

// A comma in the pattern becomes explicit three-digit grouping, with or without a `#` before it; a
// section without one keeps its digits as they are. The space before a quoted text moves inside
// the quotes.
TEST(DisplayFormat, BecomesASpreadsheetFormatCode) {
    const std::vector<std::pair<QString, QString>> cases = {
        {",0.00;(,0.00)", "#,##0.00;(#,##0.00)"},
        {"$#,0.00;($#,0.00)", "$#,##0.00;($#,##0.00)"},
        {"0;(0)", "0;(0)"},
        {"#,0.##########;(#,0.##########)", "#,##0.##########;(#,##0.##########)"},
        {"0.0 \"kg\"", "0.0\" kg\""},
    };
    for (const auto& [pattern, code] : cases) {
        EXPECT_EQ(DisplayFormat(pattern).spreadsheetFormat(), code) << pattern.toStdString();
    }
}

}  // namespace
