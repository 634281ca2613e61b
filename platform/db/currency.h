#pragma once

#include <QMetaType>
#include <QString>

#include <compare>
#include <cstdint>

class QLocale;

namespace db {

// Rounds x to the nearest whole number, ties to even. A value within a
// relative 1e-12 of a tie (but never more than 1e-6 away) counts as a tie:
// quantities such as 0.1 reach us as the nearest double, and 5 x 0.1 must
// round as the user's 0.5 would.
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
    static Currency fromDouble(double value);
    static Currency fromLongDouble(long double value);
    // Parses "1234.5", "-0.0001", "1,234.50" (group separators ignored).
    // Returns false for anything else or more than four decimals.
    static bool parse(const QString& text, Currency* out);

    constexpr std::int64_t raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / kScale; }
    long double toLongDouble() const { return static_cast<long double>(raw_) / kScale; }
    bool isZero() const { return raw_ == 0; }

    // Money times a floating quantity, computed on ten-thousandths in long
    // double and rounded once.
    Currency times(long double factor) const;
    // Money divided by a floating quantity, rounded once; division by zero gives zero.
    Currency dividedBy(long double divisor) const;

    Currency operator-() const { return fromRaw(-raw_); }
    Currency operator+(Currency o) const { return fromRaw(raw_ + o.raw_); }
    Currency operator-(Currency o) const { return fromRaw(raw_ - o.raw_); }
    Currency& operator+=(Currency o) {
        raw_ += o.raw_;
        return *this;
    }
    Currency& operator-=(Currency o) {
        raw_ -= o.raw_;
        return *this;
    }
    auto operator<=>(const Currency&) const = default;

    // Plain text with a point and exactly four decimals: "-12.3400".
    QString toString() const;
    // Text for display with the given number of decimals (rounded half to
    // even), the locale's separators and group separators.
    QString format(const QLocale& locale, int decimals = 2) const;

  private:
    std::int64_t raw_ = 0;
};

}  // namespace db

Q_DECLARE_METATYPE(db::Currency)
