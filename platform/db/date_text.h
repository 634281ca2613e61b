#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace db {

// Dates as the user sees them. The locale's short format gives many a
// locale a year of two digits ("M/d/yy", "dd.MM.yy"), and a date read back
// from its own text then lands in whatever century the reader guesses: a
// date shown or edited here shows its year with four digits in every
// locale. Everything that shows a date in the locale's short format goes
// through these.

// `format` with every year in it (a run of y's outside quotes) of four
// digits: "M/d/yy" is "M/d/yyyy", "dd.MM.yy" is "dd.MM.yyyy".
QString withFourDigitYear(const QString& format);

// The locale's short date format, and its short date-and-time format, with
// the year widened.
QString shortDateFormat(const QLocale& locale = QLocale());
QString shortDateTimeFormat(const QLocale& locale = QLocale());

// A date, and a date and time, in those formats.
QString shortDateText(const QDate& date, const QLocale& locale = QLocale());
QString shortDateTimeText(const QDateTime& dateTime, const QLocale& locale = QLocale());

}  // namespace db
