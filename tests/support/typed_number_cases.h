#pragma once

// The typed texts every place that reads a typed number is tried with, and
// what each is read as where the locale writes the decimal mark as a point
// (C, en_US, en_GB, ja_JP) and where as a comma with a point grouping
// (de_DE, da_DK). Empty: no number, refused and kept where it was typed.
//
// Written as the locale writes numbers, a text is read so, whatever else it
// could mean: "1.500" is 1500 in de_DE and 1.5 in en_US. Otherwise a point
// or a comma is a group separator only between groups of three digits
// before the decimal mark; one followed by other than three digits
// ("12.50", "0.0001" in de_DE; "12,50" in en_US), or standing after a
// group separator ("1,234.50" in de_DE), can only be the decimal mark, and
// the text's one reading is taken. Two decimal marks make no number.

#include <QLocale>
#include <QString>

namespace testsupport {

struct TypedNumberCase {
    const char* typed;
    const char* point;  // read where the decimal mark is a point
    const char* comma;  // read where it is a comma
};

inline constexpr TypedNumberCase kTypedNumbers[] = {
    {"12.50", "12.5", "12.5"},
    {"12,50", "12.5", "12.5"},
    {"1.234,50", "1234.5", "1234.5"},
    {"1,234.50", "1234.5", "1234.5"},
    {"1.5", "1.5", "1.5"},
    {"1,5", "1.5", "1.5"},
    {"1.500", "1.5", "1500"},
    {"0.0001", "0.0001", "0.0001"},
    {"-0.5", "-0.5", "-0.5"},
    {"12.3.4", "", ""},
};

// What `typed` is read as in `locale`, in plain notation; empty: refused.
inline QString ReadAs(const TypedNumberCase& typed, const QLocale& locale = QLocale()) {
    return QString::fromLatin1(locale.decimalPoint() == QLatin1String(",") ? typed.comma
                                                                           : typed.point);
}

}  // namespace testsupport
