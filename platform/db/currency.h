#pragma once

#include <QMetaType>
#include <QString>

#include <compare>
#include <cstdint>
#include <stdexcept>

class QLocale;

namespace db {

// An amount money cannot hold: beyond the range of whole ten-thousandths
// in 64 bits (at most 922,337,203,685,477.5807 either way), or no number
// at all. Money never saturates or wraps: whatever would leave its range
// raises this instead, so that a save can refuse the line or the total.
class CurrencyRangeError : public std::range_error {
  public:
    CurrencyRangeError();
    explicit CurrencyRangeError(const QString& text);
};

// Where a database holds an amount: the table, the row by its key
// ("AutoKey 7", "DocNo 3, Num 1", "row 12", or "one of DocNo 3, Num 2;
// DocNo 4, Num 2" where what was read cannot tell them apart; empty when it
// cannot be told) and the field.
struct StoredPlace {
    QString table;
    QString row;
    QString column;
    // What lies there is no number at all (a text that is none, a blob),
    // rather than a number beyond the range.
    bool noNumber = false;
    // "StockIn (AutoKey 7): New_Cost"
    QString text() const;
};

// A calculation met a value the database holds that it cannot use: says
// where it lies, so that the user can correct it.
class StoredValueRefused : public std::range_error {
  public:
    const StoredPlace& place() const { return place_; }

  protected:
    StoredValueRefused(const QString& text, const StoredPlace& place);

  private:
    StoredPlace place_;
};

// An amount that the database holds beyond the range of money (an
// infinity included), or that is no number at all. Not a
// CurrencyRangeError: those are caught to name the line or the total a
// result would take beyond the range, and this one must keep naming the
// place.
class StoredAmountBeyondRange : public StoredValueRefused {
  public:
    explicit StoredAmountBeyondRange(const StoredPlace& place);
};

// A value that the database holds in a number column (a quantity, a
// factor, a balance) and that is no number: a text that is none, a blob,
// or an infinity. Such a value is never taken for 0.
class StoredNotANumber : public StoredValueRefused {
  public:
    explicit StoredNotANumber(const StoredPlace& place);
};

// Rounds x to the nearest whole number, ties to even. A value within a
// relative 1e-12 of a tie (but never more than 1e-6 away) counts as a tie:
// quantities such as 0.1 reach us as the nearest double, and 5 x 0.1 must
// round as the user's 0.5 would. Raises CurrencyRangeError when x is no
// number or its rounding lies beyond 64 bits.
std::int64_t roundHalfEven(long double x);

// Money with four decimals, held as whole ten-thousandths so that sums stay
// exact. The database stores it as a REAL already rounded to four decimals.
//
// A value read from a database that lies beyond the range of money (a file
// another program wrote may hold any REAL there, an infinity too) is kept
// as such, with the place it was read from: it shows as the end of the
// range it lies beyond, and compares as that, but every calculation with
// it (arithmetic, raw(), toLongDouble()) and every write of it raises
// StoredAmountBeyondRange naming the place. So no figure is ever computed
// from an amount the program cannot hold, whichever way it was read.
class Currency {
  public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t tenThousandths) {
        Currency c;
        c.raw_ = tenThousandths;
        return c;
    }
    // An amount stored beyond the range at `place`; `negative` tells the
    // end of the range it shows as.
    static Currency beyondRange(const StoredPlace& place, bool negative);
    bool isBeyondRange() const { return place_ != 0; }
    // Where an amount beyond the range was read; empty for any other.
    StoredPlace storedPlace() const;
    // Raises StoredAmountBeyondRange for an amount beyond the range.
    constexpr void requireAmount() const {
        if (place_ != 0) [[unlikely]] {
            refuseBeyondRange();
        }
    }
    // The largest amount there is, 922,337,203,685,477.5807; the smallest
    // is its negative (one ten-thousandth more is left out, so that every
    // amount can be negated).
    static constexpr Currency max() { return fromRaw(INT64_MAX); }
    // The largest amount as the file holds it: the REAL nearest to it,
    // 922337203685477.625, which lies a little beyond it and stands for it.
    static constexpr double kLargestStored =
        static_cast<double>(static_cast<long double>(INT64_MAX) / kScale);
    // The nearest amount; one beyond the range, infinite or no number at
    // all raises CurrencyRangeError.
    static Currency fromDouble(double value);
    // A value as a file holds it, whatever program wrote it, as far as
    // money can show it: one beyond the range (an infinity or no number
    // included) is the end of the range it lies beyond, and `*beyond` is
    // set. Only for telling where such values lie; a value read for use is
    // read by storedAmount() (sql_value.h), which keeps it beyond the range.
    static Currency fromStoredDouble(double value, bool* beyond);
    static Currency fromLongDouble(long double value);
    // Parses "1234.5", "-0.0001", "1,234.50" (group separators ignored).
    // Returns false for anything else or more than four decimals.
    static bool parse(const QString& text, Currency* out);

    // The exact amount, for computing with it.
    constexpr std::int64_t raw() const {
        requireAmount();
        return raw_;
    }
    // The amount as it is shown: for an amount beyond the range, the end of
    // the range. For display, sorting and grouping, never for computing.
    constexpr std::int64_t shownRaw() const { return raw_; }
    // The amount shown, as a double: for display and for SQL that compares
    // with what is shown.
    double toDouble() const { return static_cast<double>(raw_) / kScale; }
    long double toLongDouble() const { return static_cast<long double>(raw()) / kScale; }
    bool isZero() const { return raw_ == 0 && place_ == 0; }

    // Money times a floating quantity, computed on ten-thousandths in long
    // double and rounded once. Raises CurrencyRangeError beyond the range
    // (an infinite or not-a-number factor included).
    Currency times(long double factor) const;
    // Money divided by a floating quantity, rounded once; division by zero
    // gives zero. Raises CurrencyRangeError beyond the range.
    Currency dividedBy(long double divisor) const;

    // Exact; a result beyond the range raises CurrencyRangeError.
    Currency operator-() const { return Currency() - *this; }
    Currency operator+(Currency o) const { return fromRaw(checkedSum(raw(), o.raw())); }
    Currency operator-(Currency o) const { return fromRaw(checkedDifference(raw(), o.raw())); }
    Currency& operator+=(Currency o) {
        raw_ = checkedSum(raw(), o.raw());
        return *this;
    }
    Currency& operator-=(Currency o) {
        raw_ = checkedDifference(raw(), o.raw());
        return *this;
    }
    // Amounts compare as they are shown.
    constexpr bool operator==(const Currency& o) const { return raw_ == o.raw_; }
    constexpr auto operator<=>(const Currency& o) const { return raw_ <=> o.raw_; }

    // Plain text with a point and exactly four decimals: "-12.3400".
    QString toString() const;
    // The amount as shown with `decimals` places (0 to 4), in whole units of
    // the last place: a half rounds away from zero, 15.105 shows as 15.11.
    // Storing rounds a half to even, but showing stores nothing, and every
    // text that shows money (grids, edits, print-outs) rounds through here,
    // so that one amount never shows as two.
    std::int64_t shownUnits(int decimals) const;
    // Text for display with the given number of decimals (shownUnits), the
    // locale's separators and group separators.
    QString format(const QLocale& locale, int decimals = 2) const;

  private:
    // Whole ten-thousandths within [-max, max]; anything else raises.
    static std::int64_t checked(std::int64_t raw) {
        if (raw < -INT64_MAX) {
            throw CurrencyRangeError();
        }
        return raw;
    }
    static std::int64_t checkedSum(std::int64_t a, std::int64_t b) {
        std::int64_t sum;
        if (__builtin_add_overflow(a, b, &sum)) {
            throw CurrencyRangeError();
        }
        return checked(sum);
    }
    static std::int64_t checkedDifference(std::int64_t a, std::int64_t b) {
        std::int64_t difference;
        if (__builtin_sub_overflow(a, b, &difference)) {
            throw CurrencyRangeError();
        }
        return checked(difference);
    }

    [[noreturn]] void refuseBeyondRange() const;

    std::int64_t raw_ = 0;
    // For an amount beyond the range, 1 + its place among those read
    // (currency.cpp); 0 for any other.
    std::uint32_t place_ = 0;
};

}  // namespace db

Q_DECLARE_METATYPE(db::Currency)
