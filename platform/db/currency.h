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

// Rounds x to the nearest whole number, ties to even. A value within a
// relative 1e-12 of a tie (but never more than 1e-6 away) counts as a tie:
// quantities such as 0.1 reach us as the nearest double, and 5 x 0.1 must
// round as the user's 0.5 would. Raises CurrencyRangeError when x is no
// number or its rounding lies beyond 64 bits.
std::int64_t roundHalfEven(long double x);

// Money with four decimals, held as whole ten-thousandths so that sums stay
// exact. The database stores it as a REAL already rounded to four decimals.
class Currency {
  public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t tenThousandths) {
        Currency c;
        c.raw_ = tenThousandths;
        return c;
    }
    // The largest amount there is, 922,337,203,685,477.5807; the smallest
    // is its negative (one ten-thousandth more is left out, so that every
    // amount can be negated).
    static constexpr Currency max() { return fromRaw(INT64_MAX); }
    // The largest amount as the file holds it: the REAL nearest to it,
    // 922337203685477.625, which lies a little beyond it and stands for it.
    static constexpr double kLargestStored =
        static_cast<double>(static_cast<long double>(INT64_MAX) / kScale);
    // The nearest amount; a value that is no number, or infinite, reads as
    // 0 (a stored value SQLite could not hold), one beyond the range raises
    // CurrencyRangeError.
    static Currency fromDouble(double value);
    // A value as a file holds it, whatever program wrote it, as far as
    // money can show it: one beyond the range (an infinity included) is
    // the end of the range it lies beyond, and `*beyond` is set; no number
    // reads as 0. For showing what is stored, never for computing with it.
    static Currency fromStoredDouble(double value, bool* beyond);
    static Currency fromLongDouble(long double value);
    // Parses "1234.5", "-0.0001", "1,234.50" (group separators ignored).
    // Returns false for anything else or more than four decimals.
    static bool parse(const QString& text, Currency* out);

    constexpr std::int64_t raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / kScale; }
    long double toLongDouble() const { return static_cast<long double>(raw_) / kScale; }
    bool isZero() const { return raw_ == 0; }

    // Money times a floating quantity, computed on ten-thousandths in long
    // double and rounded once. Raises CurrencyRangeError beyond the range
    // (an infinite or not-a-number factor included).
    Currency times(long double factor) const;
    // Money divided by a floating quantity, rounded once; division by zero
    // gives zero. Raises CurrencyRangeError beyond the range.
    Currency dividedBy(long double divisor) const;

    // Exact; a result beyond the range raises CurrencyRangeError.
    Currency operator-() const { return Currency() - *this; }
    Currency operator+(Currency o) const { return fromRaw(checkedSum(raw_, o.raw_)); }
    Currency operator-(Currency o) const { return fromRaw(checkedDifference(raw_, o.raw_)); }
    Currency& operator+=(Currency o) {
        raw_ = checkedSum(raw_, o.raw_);
        return *this;
    }
    Currency& operator-=(Currency o) {
        raw_ = checkedDifference(raw_, o.raw_);
        return *this;
    }
    auto operator<=>(const Currency&) const = default;

    // Plain text with a point and exactly four decimals: "-12.3400".
    QString toString() const;
    // Text for display with the given number of decimals (rounded half to
    // even), the locale's separators and group separators.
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

    std::int64_t raw_ = 0;
};

}  // namespace db

Q_DECLARE_METATYPE(db::Currency)
