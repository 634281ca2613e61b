#include "platform/format/display_format.h"

#include "platform/db/currency.h"
#include "platform/db/dataset_model.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

using display::formatValue;

db::Currency money(double v) {
    return db::Currency::fromDouble(v);
}

struct Case {
    const char* format;
    QVariant value;
    const char* expected;
};

TEST(ReportFormat, NumbersAsTheReportsWriteThem) {
    const QLocale c = QLocale::c();
    const Case cases[] = {
        // money columns
        {"#,0.00;(#,0.00)", 1234.5, "1,234.50"},
        {"#,0.00;(#,0.00)", -1234.5, "(1,234.50)"},
        {"#,0.00;(#,0.00)", 0.0, "0.00"},
        {"#,0.00;(#,0.00)", QVariant::fromValue(money(-100)), "(100.00)"},
        {"$#,0.00;($#,0.00)", QVariant::fromValue(money(63)), "$63.00"},
        {"$#,0.00;($#,0.00)", QVariant::fromValue(money(-100)), "($100.00)"},
        {"$#,0.00", 1234567.891, "$1,234,567.89"},
        {"$#,0.00", -5.0, "-$5.00"},
        {"#,0.0000;(#,0.0000)", QVariant::fromValue(db::Currency::fromRaw(12346)), "1.2346"},
        // quantities: as many decimals as there are, none when whole
        {"#,0.##########", 1.5, "1.5"},
        {"#,0.##########", 0.1 + 0.2, "0.3"},
        {"#,0.##########", 1234.0, "1,234"},
        {"#,0.##########", 0.0000000001, "0.0000000001"},
        {"#,0.##########;(#,0.##########)", -2.25, "(2.25)"},
        {"#,0.############;(#,0.############)", 1.0 / 3.0, "0.333333333333"},
        // rounding is half away from zero on the value the user typed
        {"0.00", 2.675, "2.68"},
        {"0.00", 0.005, "0.01"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.00", QVariant::fromValue(db::Currency::fromRaw(10050)), "1.01"},
        // a negative that rounds to nothing is a zero
        {"0.00", -0.004, "0.00"},
        {"#,0.00;(#,0.00)", -0.004, "0.00"},
        {"#,0.00;(#,0.00);Nil", -0.004, "Nil"},
        {"#,0.00;(#,0.00);Nil", 0, "Nil"},
        // placeholders
        {"#.##", 0.5, ".5"},
        {"000", 7, "007"},
        {"0.00E+00", 12345.0, "1.23E+04"},
        {"0.0E-0", 0.00125, "1.3E-3"},
        {"'No.' 0", 12, "No. 12"},
        {"0.00 \"kg\"", 1.5, "1.50 kg"},
        {"#,0", 999999.5, "1,000,000"},
        {"#,0", qlonglong(-1234567), "-1,234,567"},
        // no format: every significant digit, no separators
        {"", 1234.5, "1234.5"},
        {"", 42, "42"},
        {"", QVariant::fromValue(money(12.5)), "12.5"},
        {"", -0.25, "-0.25"},
        // not numbers
        {"#,0.00", "abc", "abc"},
        {"#,0.00", QVariant(), ""},
        {"", true, "True"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(formatValue(k.value, QString::fromLatin1(k.format), c),
                  QString::fromUtf8(k.expected))
            << "format " << k.format << " value " << k.value.toString().toStdString();
    }
}

// isNumeric tells by the type alone what the formatter treats as a number:
// a value it takes prints with a number format's placeholders, any other
// as it stands.
TEST(ReportFormat, NumericTypesAreThoseTheFormatterFormatsAsNumbers) {
    const QVariant values[] = {QVariant(7),
                               QVariant(7u),
                               QVariant(qlonglong(7)),
                               QVariant(qulonglong(7)),
                               QVariant::fromValue(short(7)),
                               QVariant::fromValue(ushort(7)),
                               QVariant::fromValue(long(7)),
                               QVariant::fromValue(ulong(7)),
                               QVariant::fromValue(static_cast<signed char>(7)),
                               QVariant::fromValue(static_cast<unsigned char>(7)),
                               QVariant(7.0),
                               QVariant(7.0f),
                               QVariant::fromValue(money(7)),
                               QVariant(QStringLiteral("7")),
                               QVariant(QByteArray("7")),
                               QVariant(true),
                               QVariant(QDate(2024, 1, 7)),
                               QVariant(QChar(u'7'))};
    for (const QVariant& v : values) {
        const bool formattedAsNumber = formatValue(v, "000.0", QLocale::c()) == "007.0";
        EXPECT_EQ(display::isNumeric(v), formattedAsNumber) << v.typeName();
    }
}

TEST(ReportFormat, BlankWhenZero) {
    display::FormatOptions options;
    options.locale = QLocale::c();
    options.blankWhenZero = true;
    EXPECT_EQ(formatValue(0, "#,0.00", options), "");
    EXPECT_EQ(formatValue(0.0, "#,0.00", options), "");
    EXPECT_EQ(formatValue(QVariant::fromValue(money(0)), "#,0.00", options), "");
    // Only an exact zero is blank: a value that rounds to zero still prints.
    EXPECT_EQ(formatValue(0.001, "#,0.00", options), "0.00");
    EXPECT_EQ(formatValue(10.0, "#,0.00", options), "10.00");
}

TEST(ReportFormat, SeparatorsFollowTheLocale) {
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(formatValue(1234.5, "#,0.00;(#,0.00)", german), "1.234,50");
    EXPECT_EQ(formatValue(QDate(2001, 12, 31), "dd/mm/yyyy", german), "31.12.2001");
}

TEST(ReportFormat, Dates) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDate d(2001, 12, 31);
    const QDateTime dt(d, QTime(14, 5, 9));
    const struct {
        const char* format;
        QVariant value;
        const char* expected;
    } cases[] = {
        {"mm/dd/yyyy", d, "12/31/2001"},
        {"d mmm yyyy", d, "31 Dec 2001"},
        {"dddd, mmmm d, yy", d, "Monday, December 31, 01"},
        {"yyyy-mm-dd hh:nn:ss", dt, "2001-12-31 14:05:09"},
        {"hh:mm", dt, "14:05"},
        {"h:nn am/pm", dt, "2:05 pm"},
        {"'Week of' d mmm", d, "Week of 31 Dec"},
    };
    // "dd/mm/yyyy" on a US locale still puts the day first: the pattern
    // decides the order, the locale only the separator.
    EXPECT_EQ(formatValue(d, "dd/mm/yyyy", us), "31/12/2001");
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(formatValue(cases[i].value, QString::fromLatin1(cases[i].format), us),
                  QString::fromLatin1(cases[i].expected))
            << cases[i].format;
    }
    // No format, or the short date by name: the locale's short date, its
    // year of four digits, so that the century shows.
    EXPECT_EQ(formatValue(d, QString(), us), "12/31/2001");
    EXPECT_EQ(formatValue(d, "ddddd", us), "12/31/2001");
    EXPECT_EQ(formatValue(d, QString(), QLocale(QLocale::German, QLocale::Germany)), "31.12.2001");
}

TEST(ReportFormat, SpreadsheetFormatCodes) {
    EXPECT_EQ(display::spreadsheetFormat("#,0.00;(#,0.00)"), "#,##0.00;(#,##0.00)");
    EXPECT_EQ(display::spreadsheetFormat("$#,0.00;($#,0.00)"), "$#,##0.00;($#,##0.00)");
    EXPECT_EQ(display::spreadsheetFormat(""), "");
}

// What the grids' columns show: the same formatter, money exactly.
TEST(ReportFormat, GridColumnFormats) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const Case cases[] = {
        {",0.00;(,0.00)", -1234.5, "(1,234.50)"},
        {",0.00;(,0.00)", -0.001, "0.00"},  // rounds to zero: no parentheses
        {"$#,0.00;($#,0.00)", QVariant::fromValue(db::Currency::fromRaw(-123456789)),
         "($12,345.68)"},
        {"#,0.0000;(#,0.0000)", QVariant::fromValue(db::Currency::fromRaw(-12345)), "(1.2345)"},
        {"0;(0)", qlonglong(-42), "(42)"},
        {"#,0.##########;(#,0.##########)", -0.125, "(0.125)"},
        {"0.0 \"kg\"", 2.25, "2.3 kg"},
        {"#.##", 0.5, ".5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatValue(c.value, QString::fromLatin1(c.format), english),
                  QString::fromLatin1(c.expected))
            << c.format;
    }
    for (const auto& [pattern, code] :
         std::vector<std::pair<QString, QString>>{{",0.00;(,0.00)", "#,##0.00;(#,##0.00)"},
                                                  {"$#,0.00;($#,0.00)", "$#,##0.00;($#,##0.00)"},
                                                  {"#,##0.00", "#,##0.00"},
                                                  {"0;(0)", "0;(0)"}}) {
        EXPECT_EQ(display::spreadsheetFormat(pattern), code) << pattern.toStdString();
    }
    EXPECT_EQ(formatValue(-1234.5, QStringLiteral(",0.00;(,0.00)"),
                          QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("(1.234,50)"));
}

// One stored amount shows as one text wherever it shows: the grids' columns
// and the print-outs (the formatter), a grid's money field without a format
// of its own and its totals (Currency::format) round a half cent alike,
// away from zero.
TEST(ReportFormat, MoneyRoundsAlikeInEveryDisplay) {
    const struct {
        qint64 raw;  // ten-thousandths
        int decimals;
        const char* shown;
    } cases[] = {
        {151050, 2, "15.11"},   {151150, 2, "15.12"},
        {-151050, 2, "-15.11"}, {50, 2, "0.01"},
        {-50, 2, "-0.01"},      {49, 2, "0.00"},
        {125000, 0, "13"},      {115000, 0, "12"},
        {151049, 2, "15.10"},   {151051, 3, "15.105"},
        {151055, 3, "15.106"},  {1234567890, 2, "123,456.79"},
        {151050, 4, "15.1050"}, {INT64_MAX, 2, "922,337,203,685,477.58"},
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    db::FieldInfo field;
    field.currency = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        const db::Currency amount = db::Currency::fromRaw(c.raw);
        const QString shown = QString::fromLatin1(c.shown);
        const QString format = c.decimals == 0 ? QStringLiteral(",0")
                                               : QStringLiteral(",0.") + QString(c.decimals, u'0');
        EXPECT_EQ(amount.format(english, c.decimals), shown);
        EXPECT_EQ(formatValue(QVariant::fromValue(amount), format, english), shown);
        if (c.decimals == 2) {
            const QString sign = c.raw < 0 ? QStringLiteral("-") : QString();
            EXPECT_EQ(db::DataSetModel::displayText(QVariant::fromValue(amount), field, english),
                      sign + u'$' + QString(shown).remove(u'-'));
        }
    }
}

// The currency format by its name prints money as the locale's money format
// does: its symbol and separators, its decimals, negatives in parentheses;
// in a spreadsheet too. A format written out stays as it is.
TEST(ReportFormat, TheCurrencyFormatIsTheLocalesMoney) {
    const db::Currency amount = db::Currency::fromRaw(-12345000);
    const struct {
        QLocale locale;
        const char* shown;
        const char* sheet;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "($1,234.50)", "$#,##0.00;($#,##0.00)"},
        {QLocale(QLocale::German, QLocale::Germany), "(\u20ac1.234,50)",
         "\\\u20ac#,##0.00;(\\\u20ac#,##0.00)"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "(\u00a31,234.50)",
         "\\\u00a3#,##0.00;(\\\u00a3#,##0.00)"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "(\uffe51,235)",
         "\\\uffe5#,##0.;(\\\uffe5#,##0.)"},
        {QLocale::c(), "(1,234.50)", "#,##0.00;(#,##0.00)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(display::resolvedFormat(QStringLiteral("currency"), c.locale),
                  display::currencyFormat(c.locale));
        EXPECT_EQ(formatValue(QVariant::fromValue(amount),
                              QString::fromLatin1(display::kCurrencyFormatName), c.locale),
                  QString::fromUtf8(c.shown));
        EXPECT_EQ(
            display::spreadsheetFormat(QString::fromLatin1(display::kCurrencyFormatName), c.locale),
            QString::fromUtf8(c.sheet));
    }
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(formatValue(QVariant::fromValue(amount), QStringLiteral("$#,0.00;($#,0.00)"), german),
              QStringLiteral("($1.234,50)"));
    EXPECT_EQ(display::resolvedFormat(QStringLiteral("#,0.00"), german), QStringLiteral("#,0.00"));
}

}  // namespace
