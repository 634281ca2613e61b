#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace display {

// The one place that turns a value into the text a report prints.
//
// Number formats are written the way the reports have always written them:
// up to three sections "positive;negative;zero" separated by ';'. In a
// section '0' is a digit that always prints, '#' a digit that prints when
// significant, the first '.' the decimal point, any ',' turns on thousands
// separators, "E+"/"E-" an exponent; text in single or double quotes and
// every other character print as they stand ("$#,0.00;($#,0.00)" puts a
// literal dollar sign). A negative section prints the magnitude without a
// minus sign; without one, the positive section prints with a leading
// minus. A value that rounds to zero prints with the zero section when
// there is one, else with the positive section. Rounding is half away from
// zero on the decimal value (doubles are read to 15 significant digits;
// money exactly, by Currency::shownUnits, as every other text that shows
// money rounds it). The decimal point and the thousands separator are the
// locale's.
//
// Date and time formats use d dd ddd dddd ddddd (short date) dddddd (long
// date), m mm mmm mmmm (minutes right after an hour), yy yyyy, h hh, n nn,
// s ss, z zzz, t tt, am/pm, a/p, c, '/' and ':' (the locale's separators)
// and quoted text. An empty format prints dates in the locale's short date
// format and numbers plainly. The short date has a four-digit year in every
// locale (db::shortDateText).
struct FormatOptions {
    QLocale locale = QLocale();
    bool blankWhenZero = false;
};

// The name of a display format that stands for the money format of the
// locale a value is shown in (currencyFormat), whatever that locale is: a
// layout that writes it prints money as the program's screens show it, in
// the currency and with the separators of the regional settings.
inline constexpr char kCurrencyFormatName[] = "Currency";

// The number of decimals the locale gives its currency.
int currencyDecimals(const QLocale& locale);
// The locale's money format in this notation: its currency symbol, then
// the amount grouped with the currency's decimals; negatives the same in
// parentheses ("$,0.00;($,0.00)" in the United States). The grouping and
// the point show as the locale's characters (German: 1.234,50 euros).
QString currencyFormat(const QLocale& locale);
// The format a display format stands for under `locale`: currencyFormat
// for kCurrencyFormatName (letter case ignored), any other as it stands.
QString resolvedFormat(const QString& format, const QLocale& locale);

QString formatValue(const QVariant& value, const QString& format, const FormatOptions& options);
QString formatValue(const QVariant& value, const QString& format = QString(),
                    const QLocale& locale = QLocale());

QString formatNumber(double value, const QString& format, const QLocale& locale = QLocale());
QString formatDateTime(const QDateTime& value, const QString& format,
                       const QLocale& locale = QLocale());

// True for numbers (money included) that are exactly zero.
bool isZeroNumber(const QVariant& value);
// True for the types the formatter treats as numbers.
bool isNumeric(const QVariant& value);
// The number as a double (money converted), 0 for anything else.
double numericValue(const QVariant& value);

// The closest spreadsheet number format code for a display format ("#,0.00"
// becomes "#,##0.00"; the currency format as `locale` writes it); empty for
// none.
QString spreadsheetFormat(const QString& displayFormat, const QLocale& locale = QLocale());

}  // namespace display
