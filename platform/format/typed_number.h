#pragma once

#include "platform/db/currency.h"

#include <QLocale>
#include <QString>

namespace display {

// The one reader of the numbers users type: grid cells, money and
// percentage boxes, footers and spin boxes read their text here, so that a
// figure means the same wherever it is typed.
//
// A text is read as the locale writes numbers: digits, the locale's decimal
// mark, and its group separator only between groups of three digits before
// the mark ("1.234,5" in de_DE, "1,234.5" in en_US); blanks around it and a
// leading minus or plus are allowed, a trailing mark too ("12," while it is
// being typed). A text written so is read so, whatever else it could mean:
// "1.500" is 1500 in de_DE and 1.5 in en_US.
//
// A text the locale does not write is taken only when it has one reading
// with a point or a comma as the decimal mark and the other as the group
// separator: in de_DE "12.50" is 12.5 (a point followed by other than
// three digits is no group separator, so it is the decimal mark) and
// "1,234.50" is 1234.5. A text with two such readings that differ (in a
// locale that writes neither way), or with none ("555-0300", "1.2.3",
// "12a", "1e3"), is no number. Digits of every script are read; nothing
// is ever dropped from the text to make a number of it.

// The number `text` stands for in plain notation: a minus when it is below
// zero, the digits without leading zeros, and a point with the decimals
// when there are any that are not 0 ("-1234.5"); empty when it is no number.
QString ReadTypedNumber(const QString& text, const QLocale& locale = QLocale());

// Typed money or a percentage held as money: four decimals at most and
// fourteen digits before the mark, nothing rounded. False when `text` is
// not taken (blank text included), with what the user is told in `why`.
bool ReadTypedMoney(const QString& text, const QLocale& locale, db::Currency* out,
                    QString* why = nullptr);

// A typed quantity or factor: any decimals, a finite value. False when
// `text` is not taken (blank text included), with the word in `why`.
bool ReadTypedDouble(const QString& text, const QLocale& locale, double* out,
                     QString* why = nullptr);

// What the user is told about a text that is no number: "\"555-0300\" is
// not a number.".
QString NotANumberText(const QString& text);

}  // namespace display
