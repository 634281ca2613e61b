#pragma once

#include <QString>
#include <QVariant>

namespace grid {

// A value reduced to what ordering and grouping need, so that 100,000 rows
// sort without comparing QVariants: nulls first, then truth values,
// numbers, dates, date-times and texts. Texts compare without regard to
// case, as the database does.
struct ValueKey {
    enum Type : quint8 { Null, Bool, Number, Date, DateTime, Text, Other };
    Type type = Null;
    bool exact = false;  // number held exactly in `i` (integers and money, in ten-thousandths)
    qint64 i = 0;
    double d = 0;
    QString s;  // case-folded text

    static ValueKey from(const QVariant& value);
};

// -1, 0, 1.
int compareKeys(const ValueKey& a, const ValueKey& b);
inline bool operator==(const ValueKey& a, const ValueKey& b) {
    return compareKeys(a, b) == 0;
}

// A numeric reading of a value for summing: false for texts, dates and nulls.
struct Number {
    enum Kind { Integer, Money, Real } kind = Integer;
    qint64 i = 0;              // Integer: the value; Money: ten-thousandths
    double d = 0;              // Real
    bool beyondRange = false;  // Money read beyond the range of money (i the end it shows as)
};
bool toNumber(const QVariant& value, Number* out);

// The total of amounts that lies beyond the range of money, or takes in an
// amount read beyond it: there is no amount to show for it, and the grid
// says so rather than show a figure the program cannot hold.
struct TotalBeyondRange {
    bool negative = false;
    bool operator==(const TotalBeyondRange&) const = default;
};
// What a grid shows for it.
QString totalBeyondRangeText();

}  // namespace grid

Q_DECLARE_METATYPE(grid::TotalBeyondRange)
