#include "platform/db/currency.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <QLocale>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

using db::Currency;

// Money times a quantity, as the line engine computes extended amounts.
struct TimesCase {
    std::int64_t raw;  // ten-thousandths
    long double factor;
    std::int64_t expected;
};

void PrintTo(const TimesCase& c, std::ostream* os) {
    *os << c.raw << " x " << static_cast<double>(c.factor) << " -> " << c.expected;
}

class CurrencyTimes : public ::testing::TestWithParam<TimesCase> {};

TEST_P(CurrencyTimes, RoundsOnceHalfToEven) {
    const TimesCase& c = GetParam();
    EXPECT_EQ(Currency::fromRaw(c.raw).times(c.factor).raw(), c.expected);
}

// Quantities arrive as doubles (0.1 is not exact), so the ties below only
// come out even if the rounding treats "nearly a tie" as a tie.
INSTANTIATE_TEST_SUITE_P(
    Table, CurrencyTimes,
    ::testing::Values(TimesCase{1, 2.5L, 2},            // 0.0001 x 2.5 = 0.0002
                      TimesCase{3, 2.5L, 8},            // 0.0003 x 2.5 = 0.0008
                      TimesCase{-1, 2.5L, -2},          // -0.0001 x 2.5 = -0.0002
                      TimesCase{-3, 2.5L, -8},          // -0.0003 x 2.5 = -0.0008
                      TimesCase{3333, 3.0L, 9999},      // 0.3333 x 3 = 0.9999
                      TimesCase{295801, 2.5L, 739502},  // 29.5801 x 2.5 = 73.9502
                      TimesCase{295803, 2.5L, 739508},  // 29.5803 x 2.5 = 73.9508 (tie up)
                      TimesCase{5, double(0.1), 0},     // 0.5 ten-thousandths
                      TimesCase{15, double(0.1), 2},    // 1.5
                      TimesCase{25, double(0.1), 2},    // 2.5
                      TimesCase{35, double(0.1), 4},    // 3.5
                      TimesCase{-15, double(0.1), -2},  // -1.5
                      TimesCase{-25, double(0.1), -2},  // -2.5
                      TimesCase{5, double(0.3), 2},     // 1.5 from an inexact 0.3
                      TimesCase{1, 0.49L, 0},           // below a half
                      TimesCase{1, 0.51L, 1},           // above a half
                      TimesCase{-1, 0.51L, -1},         // above a half, negative
                      TimesCase{3, 1.0L / 3.0L, 1},     // 0.9999... is one
                      TimesCase{12345675, double(1.1), 13580242},  // 1234.5675 x 1.1 tie
                      TimesCase{123400, 0.0L, 0},
                      // 100,000.4999 x 1.0001 = 100,010.49994999: no tie,
                      // although only 1e-13 of its size away from one.
                      TimesCase{1000004999, double(1.0001), 1000104999},
                      TimesCase{-1000004999, double(1.0001), -1000104999}));

TEST(Currency, DividedByRoundsHalfToEvenAndZeroDivisorGivesZero) {
    EXPECT_EQ(Currency::fromRaw(5).dividedBy(2).raw(), 2);
    EXPECT_EQ(Currency::fromRaw(7).dividedBy(2).raw(), 4);
    EXPECT_EQ(Currency::fromRaw(-7).dividedBy(2).raw(), -4);
    EXPECT_EQ(Currency::fromRaw(10000).dividedBy(3).raw(), 3333);
    EXPECT_EQ(Currency::fromRaw(10000).dividedBy(0).raw(), 0);
}

// Values read back from REAL columns and amounts typed with more decimals.
struct FromDoubleCase {
    double value;
    std::int64_t expected;
};

void PrintTo(const FromDoubleCase& c, std::ostream* os) {
    os->precision(17);
    *os << c.value << " -> " << c.expected;
}

class CurrencyFromDouble : public ::testing::TestWithParam<FromDoubleCase> {};

TEST_P(CurrencyFromDouble, RoundsToTheNearestTenThousandth) {
    EXPECT_EQ(Currency::fromDouble(GetParam().value).raw(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CurrencyFromDouble,
    ::testing::Values(FromDoubleCase{0.0002, 2}, FromDoubleCase{-0.0002, -2},
                      FromDoubleCase{73.9502, 739502}, FromDoubleCase{0.1 + 0.2, 3000},
                      FromDoubleCase{0.00025, 2},    // tie, stored as slightly more
                      FromDoubleCase{0.00035, 4},    // tie, stored as slightly less
                      FromDoubleCase{-0.00025, -2},  // tie, negative
                      FromDoubleCase{1.23456, 12346}, FromDoubleCase{1.23454, 12345},
                      FromDoubleCase{2.71828, 27183},
                      // Large amounts that are whole ten-thousandths must come
                      // back unchanged, odd last digit included.
                      FromDoubleCase{50000000.0001, 500000000001LL},
                      FromDoubleCase{123456789.1233, 1234567891233LL},
                      FromDoubleCase{-987654321.0001, -9876543210001LL}, FromDoubleCase{0.0, 0},
                      // A fraction of a ten-thousandth that is no tie, and
                      // amounts on both sides of 2^50 ten-thousandths.
                      FromDoubleCase{1.234512, 12345}, FromDoubleCase{-1.234588, -12346},
                      FromDoubleCase{100000000000.0001, 1000000000000001LL},
                      FromDoubleCase{-100000000000.0001, -1000000000000001LL},
                      FromDoubleCase{200000000000.0, 2000000000000000LL}));

// A value that is no amount is never read as 0: it is refused as one
// beyond the range is.
TEST(Currency, FromDoubleOfNonFiniteRaises) {
    for (const double v :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(v);
        EXPECT_THROW(Currency::fromDouble(v), db::CurrencyRangeError);
        EXPECT_THROW(Currency::fromLongDouble(v), db::CurrencyRangeError);
        // As stored: the end of the range its sign points to.
        bool beyond = false;
        EXPECT_EQ(Currency::fromStoredDouble(v, &beyond),
                  std::signbit(v) ? -Currency::max() : Currency::max());
        EXPECT_TRUE(beyond);
    }
}

// An amount stored beyond the range keeps the place it was read from: it
// shows and compares as the end of the range, and every calculation with
// it is refused in words that name the place. That refusal is no
// CurrencyRangeError, which callers catch to name a line or a total.
TEST(Currency, AnAmountStoredBeyondTheRangeRefusesEveryCalculationByItsPlace) {
    const db::StoredPlace place{QStringLiteral("StockIn"), QStringLiteral("AutoKey 7"),
                                QStringLiteral("New_Cost")};
    const Currency up = Currency::beyondRange(place, false);
    const Currency down = Currency::beyondRange(place, true);
    EXPECT_TRUE(up.isBeyondRange());
    EXPECT_FALSE(Currency::max().isBeyondRange());
    EXPECT_EQ(up, Currency::max());
    EXPECT_EQ(down, -Currency::max());
    EXPECT_LT(down, Currency());
    EXPECT_EQ(up.shownRaw(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(up.toString(), QStringLiteral("922337203685477.5807"));
    EXPECT_EQ(down.format(QLocale(QLocale::English, QLocale::UnitedStates), 2),
              QStringLiteral("-922,337,203,685,477.58"));
    EXPECT_FALSE(up.isZero());
    EXPECT_EQ(up.storedPlace().text(), QStringLiteral("StockIn (AutoKey 7): New_Cost"));
    const Currency one = Currency::fromRaw(10000);
    const struct {
        const char* what;
        std::function<void()> use;
    } uses[] = {
        {"sum", [&] { (void)(one + down); }},
        {"difference", [&] { (void)(up - one); }},
        {"negation", [&] { (void)(-down); }},
        {"sum in place", [&] { Currency(one) += up; }},
        {"difference in place", [&] { Currency(one) -= down; }},
        {"product", [&] { (void)up.times(0.5L); }},
        {"quotient", [&] { (void)down.dividedBy(2); }},
        {"quotient by zero", [&] { (void)up.dividedBy(0); }},
        {"the exact amount", [&] { (void)up.raw(); }},
        {"the amount as a long double", [&] { (void)down.toLongDouble(); }},
    };
    for (const auto& u : uses) {
        SCOPED_TRACE(u.what);
        try {
            u.use();
            ADD_FAILURE() << "used";
        } catch (const db::CurrencyRangeError&) {
            ADD_FAILURE() << "refused as a result beyond the range";
        } catch (const db::StoredAmountBeyondRange& e) {
            EXPECT_STREQ(e.what(),
                         "The amount in StockIn (AutoKey 7): New_Cost is beyond the largest "
                         "amount there can be, 922,337,203,685,477.5807 either way, and cannot "
                         "be used. Please correct it.");
            EXPECT_EQ(e.place().column, QStringLiteral("New_Cost"));
        }
    }
}

TEST(Currency, ToStringHasAPointAndFourDecimals) {
    const std::vector<std::pair<std::int64_t, QString>> cases = {
        {0, "0.0000"},
        {1, "0.0001"},
        {-1, "-0.0001"},
        {-123400, "-12.3400"},
        {123456789, "12345.6789"},
        {10000, "1.0000"},
        {-9999, "-0.9999"},
        {1000000000000LL, "100000000.0000"},
    };
    for (const auto& [raw, text] : cases) {
        EXPECT_EQ(Currency::fromRaw(raw).toString(), text) << raw;
    }
}

TEST(Currency, ParseAcceptsPlainAndGroupedAmounts) {
    const std::vector<std::pair<QString, std::int64_t>> cases = {
        {"1234.5", 12345000},
        {"-0.0001", -1},
        {"1,234.50", 12345000},
        {"+7", 70000},
        {" 3.25 ", 32500},
        {".5", 5000},
        {"-.5", -5000},
        {"0", 0},
        {"0.0000", 0},
        {"12.3456", 123456},
        {"99999999999999.9999", 999999999999999999LL},
    };
    for (const auto& [text, raw] : cases) {
        Currency c = Currency::fromRaw(-42);
        EXPECT_TRUE(Currency::parse(text, &c)) << text.toStdString();
        EXPECT_EQ(c.raw(), raw) << text.toStdString();
    }
}

TEST(Currency, ParseRefusesAnythingElseAndLeavesTheTargetAlone) {
    const QStringList bad = {
        "",    "   ", "-",  ".",   "1.23456", "abc",          "1.2.3",           "1e5", "--1",
        "+-1", "12a", "$5", "- 5", "1 000",   "\u0661\u0662", "100000000000000", "0x10"};
    for (const QString& text : bad) {
        Currency c = Currency::fromRaw(42);
        EXPECT_FALSE(Currency::parse(text, &c)) << text.toStdString();
        EXPECT_EQ(c.raw(), 42) << text.toStdString();
    }
}

// Shown money rounds a half away from zero, as the display formats do (and
// as a reader rounds by hand): one amount never shows as two.
TEST(Currency, FormatRoundsAHalfAwayFromZeroWithTheLocalesSeparators) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        QLocale locale;
        std::int64_t raw;
        int decimals;
        QString expected;
    };
    const std::vector<Case> cases = {
        {english, 12345678900LL, 2, "1,234,567.89"},
        {german, 12345678900LL, 2, "1.234.567,89"},
        {QLocale::c(), 12345678900LL, 2, "1234567.89"},
        {english, 1250, 2, "0.13"},  // 0.125 -> up
        {english, 1350, 2, "0.14"},  // 0.135 -> up
        {english, -1250, 2, "-0.13"},
        {english, 1249, 2, "0.12"},
        {english, 1251, 2, "0.13"},
        {english, -49, 2, "0.00"},  // rounds to zero: no minus sign
        {english, 15000, 0, "2"},
        {english, 25000, 0, "3"},
        {english, -25000, 0, "-3"},
        {english, 12345, 4, "1.2345"},
        {english, 12345, 9, "1.2345"},  // at most four decimals exist
        {english, 99995, 2, "10.00"},   // carries into the whole part
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Currency::fromRaw(c.raw).format(c.locale, c.decimals), c.expected)
            << c.raw << " with " << c.decimals << " decimals in " << c.locale.name().toStdString();
    }
}

TEST(Currency, ArithmeticAndOrderAreExact) {
    Currency sum;
    for (int i = 0; i < 10; ++i) {
        sum += Currency::fromDouble(0.1);
    }
    EXPECT_EQ(sum, Currency::fromRaw(10000));
    EXPECT_LT(-sum, Currency());
    EXPECT_EQ((sum - Currency::fromRaw(1)).raw(), 9999);
}

// Money never saturates or wraps: every result beyond the range of whole
// ten-thousandths in 64 bits raises instead, and the range's edges stay.
TEST(Currency, ResultsBeyondTheRangeRaiseInsteadOfClampingOrWrapping) {
    const Currency top = Currency::max();
    const Currency one = Currency::fromRaw(1);
    EXPECT_EQ(top.raw(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ((top - one + one), top);
    EXPECT_EQ((-top).raw(), -top.raw());
    EXPECT_EQ(top.times(1.0L), top);
    EXPECT_EQ((-top).times(1.0L), -top);
    // Stored as a REAL, the largest amount reads back as itself.
    EXPECT_EQ(Currency::fromDouble(top.toDouble()), top);
    EXPECT_EQ(Currency::fromDouble(-top.toDouble()), -top);
    const double huge = 1e15;  // beyond 922,337,203,685,477.5807
    const struct {
        const char* what;
        std::function<Currency()> result;
    } beyond[] = {
        {"sum", [&] { return top + one; }},
        {"difference", [&] { return -top - one; }},
        {"sum in place", [&] { return Currency(top) += one; }},
        {"difference in place", [&] { return Currency(-top) -= one; }},
        {"negation of the 64-bit minimum", [] { return -Currency::fromRaw(INT64_MIN); }},
        // The largest amount the money edit takes, ten times over.
        {"product", [] { return testsupport::money("99999999999999.9999").times(10); }},
        {"product of an infinity", [] { return Currency::fromRaw(1).times(INFINITY); }},
        {"product of no number", [] { return Currency::fromRaw(1).times(NAN); }},
        {"quotient", [&] { return top.dividedBy(0.5); }},
        {"amount from a double", [&] { return Currency::fromDouble(huge); }},
        {"amount from a long double", [&] { return Currency::fromLongDouble(-1e20L); }},
    };
    for (const auto& b : beyond) {
        SCOPED_TRACE(b.what);
        EXPECT_THROW(b.result(), db::CurrencyRangeError);
    }
    EXPECT_THROW(db::roundHalfEven(9223372036854775808.0L), db::CurrencyRangeError);
    EXPECT_THROW(db::roundHalfEven(NAN), db::CurrencyRangeError);
    try {
        (void)(top + one);
    } catch (const db::CurrencyRangeError& e) {
        EXPECT_STREQ(e.what(),
                     "The amount is beyond the largest amount there can be, "
                     "922,337,203,685,477.5807 either way.");
    }
}

// Exact half-to-even of num / den (den > 0) on integers, as the oracle.
std::int64_t exactHalfEven(std::int64_t num, std::int64_t den) {
    std::int64_t q = num / den;
    std::int64_t r = num % den;
    if (r < 0) {
        r += den;
        q -= 1;
    }
    if (2 * r > den || (2 * r == den && q % 2 != 0)) {
        ++q;
    }
    return q;
}

// A quantity with up to four decimals, given as the double the user's entry
// becomes; amounts up to 10,000 and quantities up to 10 keep the product in
// the range where a double carries the ten-thousandths with room to spare.
RC_GTEST_PROP(CurrencyProperty, TimesEqualsExactDecimalRounding, ()) {
    const std::int64_t raw = *rc::gen::inRange<std::int64_t>(-100000000, 100000001);
    const int decimals = *rc::gen::inRange(0, 5);
    std::int64_t den = 1;
    for (int i = 0; i < decimals; ++i) {
        den *= 10;
    }
    const std::int64_t k = *rc::gen::inRange<std::int64_t>(0, 10 * den + 1);
    const double quantity = static_cast<double>(k) / static_cast<double>(den);
    RC_ASSERT(Currency::fromRaw(raw).times(quantity).raw() == exactHalfEven(raw * k, den));
}

RC_GTEST_PROP(CurrencyProperty, ParseReadsWhatToStringWrites, ()) {
    const std::int64_t raw =
        *rc::gen::inRange<std::int64_t>(-999999999999999999LL, 1000000000000000000LL);
    Currency parsed;
    RC_ASSERT(Currency::parse(Currency::fromRaw(raw).toString(), &parsed));
    RC_ASSERT(parsed.raw() == raw);
}

}  // namespace
