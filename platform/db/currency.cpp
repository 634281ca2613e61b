#include "platform/db/currency.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

namespace db {

namespace {

QString rangeText() {
    return QStringLiteral("The amount is beyond the largest amount there can be, %1 either way.")
        .arg(Currency::max().format(QLocale(QLocale::English, QLocale::UnitedStates), 4));
}

QString storedBeyondRangeText(const StoredPlace& place) {
    if (place.noNumber) {
        return QStringLiteral(
                   "The amount in %1 is not a number and cannot be used. Please correct it.")
            .arg(place.text());
    }
    return QStringLiteral(
               "The amount in %1 is beyond the largest amount there can be, %2 either way, and "
               "cannot be used. Please correct it.")
        .arg(place.text(),
             Currency::max().format(QLocale(QLocale::English, QLocale::UnitedStates), 4));
}

// The places amounts beyond the range were read from, each once, for the
// life of the program: a value refers to its place by number, so that
// money stays a plain value, copied and compared without cost. Used from
// any thread (data sets read ahead on a thread of their own).
class StoredPlaces {
  public:
    static StoredPlaces& instance() {
        static StoredPlaces places;
        return places;
    }
    std::uint32_t add(const StoredPlace& place) {
        const QString key = place.table + QChar(0) + place.row + QChar(0) + place.column +
                            QChar(place.noNumber ? u'n' : u'b');
        std::lock_guard lock(mutex_);
        auto it = index_.constFind(key);
        if (it != index_.cend()) {
            return *it;
        }
        places_.push_back(place);
        const auto number = std::uint32_t(places_.size());
        index_.insert(key, number);
        return number;
    }
    StoredPlace at(std::uint32_t number) {
        std::lock_guard lock(mutex_);
        return number == 0 || number > places_.size() ? StoredPlace() : places_[number - 1];
    }

  private:
    std::mutex mutex_;
    std::vector<StoredPlace> places_;
    QHash<QString, std::uint32_t> index_;
};

}  // namespace

CurrencyRangeError::CurrencyRangeError() : CurrencyRangeError(rangeText()) {}

CurrencyRangeError::CurrencyRangeError(const QString& text)
    : std::range_error(text.toStdString()) {}

QString StoredPlace::text() const {
    QString text = table.isEmpty() ? QStringLiteral("a computed column") : table;
    if (!row.isEmpty()) {
        text += QStringLiteral(" (%1)").arg(row);
    }
    return text + QStringLiteral(": ") + column;
}

StoredValueRefused::StoredValueRefused(const QString& text, const StoredPlace& place)
    : std::range_error(text.toStdString()), place_(place) {}

StoredAmountBeyondRange::StoredAmountBeyondRange(const StoredPlace& place)
    : StoredValueRefused(storedBeyondRangeText(place), place) {}

StoredNotANumber::StoredNotANumber(const StoredPlace& place)
    : StoredValueRefused(
          QStringLiteral("The value in %1 is not a number and cannot be used. Please correct it.")
              .arg(place.text()),
          place) {}

Currency Currency::beyondRange(const StoredPlace& place, bool negative) {
    Currency c = negative ? -max() : max();
    c.place_ = StoredPlaces::instance().add(place);
    return c;
}

StoredPlace Currency::storedPlace() const {
    return StoredPlaces::instance().at(place_);
}

void Currency::refuseBeyondRange() const {
    throw StoredAmountBeyondRange(storedPlace());
}

std::int64_t roundHalfEven(long double x) {
    if (std::isnan(x)) {
        throw CurrencyRangeError(QStringLiteral("The amount is not a number."));
    }
    // Beyond the range of the type there is no amount to round. 2^63 is a
    // long double exactly; the whole numbers below it are too, so the
    // floor below converts without loss.
    constexpr long double kLimit = 9223372036854775808.0L;
    if (!(std::fabs(x) < kLimit)) {
        throw CurrencyRangeError();
    }
    long double fl = std::floor(x);
    long double frac = x - fl;
    // The window for "nearly a tie" is relative, so that a product carrying a
    // double's error still counts as the tie it stands for, but it never
    // grows past a millionth: wider, it would take real fractions for ties
    // (a quantity with four decimals can leave x a ten-thousandth from one),
    // and from 5e11 up it would take every whole number for a tie and round
    // the odd ones up.
    const long double tolerance = std::min(1e-12L * std::max(1.0L, std::fabs(x)), 1e-6L);
    const std::int64_t base = static_cast<std::int64_t>(fl);
    const bool up = std::fabs(frac - 0.5L) <= tolerance ? base % 2 != 0 : frac >= 0.5L;
    if (!up) {
        if (base < -std::numeric_limits<std::int64_t>::max()) {
            throw CurrencyRangeError();
        }
        return base;
    }
    if (base == std::numeric_limits<std::int64_t>::max()) {
        throw CurrencyRangeError();
    }
    return base + 1;
}

Currency Currency::fromDouble(double value) {
    // An amount read from the file is a whole number of ten-thousandths, or
    // within a double's error of one: that number, found without the long
    // double's rounding. Within a quarter of a whole number and below 2^50,
    // where the double's product is off by at most an eighth, the long
    // double's rounding could give no other.
    const double scaled = value * double(kScale);
    if (std::fabs(scaled) < 0x1p50) {
        const double whole = std::nearbyint(scaled);
        if (std::fabs(scaled - whole) < 0.25) {
            return fromRaw(static_cast<std::int64_t>(whole));
        }
    }
    // The largest amount stored as a REAL reads back as the nearest double,
    // which lies a little beyond it: that double stands for it.
    if (std::fabs(value) == kLargestStored) {
        return value > 0 ? max() : -max();
    }
    return fromLongDouble(static_cast<long double>(value));
}

Currency Currency::fromStoredDouble(double value, bool* beyond) {
    // No number at all (which SQLite reads as NULL, but a value may come
    // from elsewhere) is no amount either: the end of the range its sign
    // points to.
    if (std::isnan(value) || std::fabs(value) > kLargestStored) {
        *beyond = true;
        return std::signbit(value) ? -max() : max();
    }
    return fromDouble(value);
}

Currency Currency::fromLongDouble(long double value) {
    if (!std::isfinite(value)) {
        // roundHalfEven says which: no number, or beyond the range.
        (void)roundHalfEven(value);
        throw CurrencyRangeError();
    }
    return fromRaw(roundHalfEven(value * kScale));
}

Currency Currency::times(long double factor) const {
    return fromRaw(roundHalfEven(static_cast<long double>(raw()) * factor));
}

Currency Currency::dividedBy(long double divisor) const {
    requireAmount();
    if (divisor == 0) {
        return Currency();
    }
    return fromRaw(roundHalfEven(static_cast<long double>(raw_) / divisor));
}

bool Currency::parse(const QString& text, Currency* out) {
    QString s = text.trimmed();
    s.remove(QLatin1Char(','));
    if (s.isEmpty()) {
        return false;
    }
    bool negative = false;
    if (s.startsWith(QLatin1Char('-'))) {
        negative = true;
        s.remove(0, 1);
    } else if (s.startsWith(QLatin1Char('+'))) {
        s.remove(0, 1);
    }
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? s : s.left(dot);
    QString frac = dot < 0 ? QString() : s.mid(dot + 1);
    if ((whole.isEmpty() && frac.isEmpty()) || frac.size() > 4 || whole.size() > 14) {
        return false;
    }
    for (QChar c : whole + frac) {
        if (!c.isDigit() || c.unicode() > 127) {
            return false;
        }
    }
    std::int64_t raw = whole.isEmpty() ? 0 : whole.toLongLong();
    frac = frac.leftJustified(4, QLatin1Char('0'));
    raw = raw * kScale + frac.toLongLong();
    *out = fromRaw(negative ? -raw : raw);
    return true;
}

QString Currency::toString() const {
    const std::int64_t a = raw_ < 0 ? -raw_ : raw_;
    return QStringLiteral("%1%2.%3")
        .arg(raw_ < 0 ? QStringLiteral("-") : QString())
        .arg(a / kScale)
        .arg(a % kScale, 4, 10, QLatin1Char('0'));
}

std::int64_t Currency::shownUnits(int decimals) const {
    std::int64_t divisor = 1;
    for (int i = std::clamp(decimals, 0, 4); i < 4; ++i) {
        divisor *= 10;
    }
    // Whole units toward zero and what is left over, of the amount's sign.
    const std::int64_t whole = raw_ / divisor;
    const std::int64_t rest = raw_ % divisor;
    if (2 * (rest < 0 ? -rest : rest) >= divisor) {
        return raw_ < 0 ? whole - 1 : whole + 1;
    }
    return whole;
}

QString Currency::format(const QLocale& locale, int decimals) const {
    decimals = std::clamp(decimals, 0, 4);
    const std::int64_t scaled = shownUnits(decimals);
    const std::int64_t a = scaled < 0 ? -scaled : scaled;
    std::int64_t unit = 1;
    for (int i = 0; i < decimals; ++i) {
        unit *= 10;
    }
    QString text = locale.toString(static_cast<qlonglong>(a / unit));
    if (decimals > 0) {
        text += locale.decimalPoint();
        text += QStringLiteral("%1").arg(a % unit, decimals, 10, QLatin1Char('0'));
    }
    if (scaled < 0) {
        text.prepend(locale.negativeSign());
    }
    return text;
}

}  // namespace db
