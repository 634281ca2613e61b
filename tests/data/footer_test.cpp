// The footer's arithmetic at the edges of the range of money, the sign of
// its discount amount, and the discount from 0 to 100 % wherever it comes
// from.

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

// A discount amount of more than the gross (typed into Discount, which
// sets the percentage from it) would turn the sale into a payment: the
// saves refuse it. Up to the whole gross it is a discount.
TEST(Footer, TheDiscountAmountIsNeverBeyondTheGross) {
    const struct {
        const char* discount;
        const char* gross;
        const char* refusal;  // empty: saved
    } cases[] = {
        {"-8", "8", ""},
        {"0", "0", ""},
        {"2", "8", ""},  // above zero: the refusal of the sign
        {"-8.0001", "8",
         "The discount of 8.0001 is more than the gross total of 8.00: it would turn the sale "
         "into a payment. Please change the Discount % or the Discount."},
        {"-20", "8",
         "The discount of 20.00 is more than the gross total of 8.00: it would turn the sale "
         "into a payment. Please change the Discount % or the Discount."},
        {"-2", "0",
         "The discount of 2.00 is more than the gross total of 0.00: it would turn the sale "
         "into a payment. Please change the Discount % or the Discount."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.discount) + " of " + c.gross);
        EXPECT_EQ(DiscountBeyondGrossRefusal(money(c.discount), money(c.gross)).value_or(QString()),
                  QString::fromUtf8(c.refusal));
    }
    EXPECT_FALSE(DiscountBeyondGrossRefusal(-Currency::max(), Currency::max()).has_value());
}

// A Discount % runs from 0 to 100, typed or stored: each side of it has its
// own word, and a contact's or an item's stored one is told about where a
// document would take it.
TEST(Footer, ADiscountPercentRunsFromZeroToAHundred) {
    const QString below = QStringLiteral(
        "The Discount % cannot be below 0: a negative discount would add to the total instead of "
        "taking from it. Please enter 0 or more.");
    const QString above = QStringLiteral(
        "The Discount % cannot be above 100: a discount of more than the whole would turn the "
        "sale into a payment. Please enter 100 or less.");
    const struct {
        const char* percent;
        const QString* refusal;  // nullptr: taken
        const char* contact;     // what choosing a customer C2 holding it says
        const char* item;        // what pricing a line from item B2's sales side says
    } cases[] = {
        {"0", nullptr, "", ""},
        {"100", nullptr, "", ""},
        {"12.5", nullptr, "", ""},
        {"-0.0001", &below,
         "The Discount % of customer C2 is -0.0001, which would add to the total instead of "
         "taking from it, so it is not taken on this document. Please put it right on the "
         "customer's card.",
         "The Sales Discount % of item B2 is -0.0001, which would add to the total instead of "
         "taking from it, so it is not taken on this line. Please put it right on the item's "
         "card."},
        {"100.0001", &above,
         "The Discount % of customer C2 is 100.0001, which would turn the sale into a payment, so "
         "it is not taken on this document. Please put it right on the customer's card.",
         "The Sales Discount % of item B2 is 100.0001, which would turn the sale into a payment, "
         "so it is not taken on this line. Please put it right on the item's card."},
        {"150", &above,
         "The Discount % of customer C2 is 150.00, which would turn the sale into a payment, so "
         "it is not taken on this document. Please put it right on the customer's card.",
         "The Sales Discount % of item B2 is 150.00, which would turn the sale into a payment, so "
         "it is not taken on this line. Please put it right on the item's card."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        const Currency percent = money(c.percent);
        EXPECT_EQ(DiscountPercentRefusal(percent).value_or(QString()),
                  c.refusal ? *c.refusal : QString());
        EXPECT_EQ(ContactDiscountRefusal(QStringLiteral("C"), QStringLiteral("C2"), percent)
                      .value_or(QString()),
                  QString::fromUtf8(c.contact));
        EXPECT_EQ(ItemDiscountRefusal(QStringLiteral("B2"), false, percent).value_or(QString()),
                  QString::fromUtf8(c.item));
    }
    EXPECT_EQ(DiscountPercentRefusal(money("101"), QStringLiteral("Purchase Discount %")),
              QStringLiteral("The Purchase Discount % cannot be above 100: a discount of more "
                             "than the whole would turn the sale into a payment. Please enter "
                             "100 or less."));
    EXPECT_EQ(ScheduleDiscountRefusal(QStringLiteral("V"), QStringLiteral("V1"),
                                      QStringLiteral("A1"), QStringLiteral("L1"), 2, money("-5")),
              QStringLiteral("The Discount 2 of the price schedule of vendor V1 for item A1 at "
                             "location L1 is -5.00, which would add to the total instead of "
                             "taking from it, so it is not taken on this line. Please put it "
                             "right in the Price Schedule."));
}

}  // namespace
