// The footer's arithmetic at the edges of the range of money, and the sign
// of its discount amount.

#include "data/footer.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using db::Currency;
using testsupport::money;

// Amounts near the largest there is multiply past 128 bits on the way to
// the net (tax rate x discounted gross) or to the discount (gross x
// percentage): each such product is refused, never wrapped into a small
// figure of the wrong sign, and the products that fit still give the exact
// figure.
TEST(Footer, ProductsBeyondTheRangeAreRefusedAndTheRestAreExact) {
    const Currency max = Currency::max();
    const Currency min = -Currency::max();
    struct Case {
        const char* what;
        std::function<Currency()> compute;
        std::optional<Currency> expected;  // empty: refused
    };
    const Case cases[] = {
        // (2^64 - 2) x 2^64 wrapped to -2^65: a net of -3,689,348,814.7419.
        {"net of the largest gross, discount and taxes",
         [&] { return FooterNet(max, max, max, max - money("99.9998"), Currency()); },
         std::nullopt},
        // -(2^64 - 2) x (2^64 + 2) wrapped to 4: a net of 0 plus shipping.
        {"net of the smallest gross and discount at the largest taxes",
         [&] { return FooterNet(min, min, max, max - money("99.9996"), money("5")); },
         std::nullopt},
        {"net of the largest gross at the largest taxes",
         [&] { return FooterNet(max, Currency(), max, max, Currency()); }, std::nullopt},
        {"net of a gross a discount takes whole, at the largest taxes",
         [&] { return FooterNet(max, min, max, max, money("5")); }, money("5")},
        {"net of the largest gross untaxed",
         [&] { return FooterNet(max, Currency(), Currency(), Currency(), Currency()); }, max},
        {"net of the smallest gross untaxed",
         [&] { return FooterNet(min, Currency(), Currency(), Currency(), Currency()); }, min},
        {"net of one ten-thousandth at the largest taxes",
         [&] { return FooterNet(money("0.0001"), Currency(), max, Currency(), Currency()); },
         money("922337203.6856")},
        {"discount of the largest gross at the largest percentage",
         [&] { return ComputeDiscChange(max, max, Currency(), Currency(), Currency())->discount; },
         std::nullopt},
        {"discount of the largest gross taken whole",
         [&] {
             return ComputeDiscChange(max, money("100"), Currency(), Currency(), Currency())
                 ->discount;
         },
         min},
        {"percentage of the largest discount on the smallest gross",
         [&] { return *DiscountPercentOf(money("0.0001"), min); }, std::nullopt},
        {"percentage of the largest discount on the largest gross",
         [&] { return *DiscountPercentOf(max, min); }, money("100")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.expected) {
            EXPECT_EQ(c.compute(), *c.expected);
        } else {
            EXPECT_THROW(c.compute(), db::CurrencyRangeError);
        }
    }
}

// The header discount amount is zero or negative: an amount typed without
// its sign is the discount it names, and a save refuses one above zero.
TEST(Footer, TheDiscountAmountIsNeverAboveZero) {
    const struct {
        const char* typed;
        const char* held;
    } typed[] = {{"2", "-2"}, {"-2", "-2"}, {"0", "0"}, {"0.0001", "-0.0001"}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.typed);
        EXPECT_EQ(HeaderDiscountAmount(money(t.typed)), money(t.held));
        EXPECT_FALSE(HeaderDiscountRefusal(money(t.held)).has_value());
    }
    EXPECT_EQ(HeaderDiscountAmount(Currency::max()), -Currency::max());

    EXPECT_EQ(HeaderDiscountRefusal(money("2")),
              QStringLiteral("The discount of 2.00 would add to the total instead of taking "
                             "from it. Please change the Discount % or the Discount."));
    EXPECT_EQ(HeaderDiscountRefusal(money("0.0001")),
              QStringLiteral("The discount of 0.0001 would add to the total instead of taking "
                             "from it. Please change the Discount % or the Discount."));
}

}  // namespace
