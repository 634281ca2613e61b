#include "trade/engine/trade_footer.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QSignalBlocker>

#include <functional>

namespace {

using db::Currency;
using testsupport::money;

// What the line engine does after a line's amount changed or a line went:
// the footer rule with the lines' sum, then the percentage handler.
void lineChange(TradeFooter& f, Currency linesTotal) {
    ApplyFooterRule(f, linesTotal);
    f.ceDiscChange();
}

TEST(TradeFooter, LineChangeTakesTheAmountFromThePercentage) {
    struct Case {
        const char* what;
        const char *gross, *percent, *tax1, *tax2, *shipping;
        const char *discount, *net;
    };
    const Case cases[] = {
        // The discounted gross is rounded to 4 decimals before the taxes.
        {"worked values 1", "33.3333", "7.5", "6", "0", "0", "-2.5", "32.6833"},
        {"worked values 2", "200", "10", "5", "0", "15", "-20", "204"},
        {"both taxes", "100", "12.5", "5", "2", "3.5", "-12.5", "97.125"},
        {"everything off", "250", "100", "6", "2", "7", "-250", "7"},
        {"a negative percentage is a surcharge", "100", "-5", "0", "0", "0", "5", "105"},
        // Ties in the fifth decimal go to the even neighbour.
        {"discount tie down", "0.0005", "50", "0", "0", "0", "-0.0002", "0.0003"},
        {"discount tie up", "0.0007", "50", "0", "0", "0", "-0.0004", "0.0003"},
        {"net tie down", "1.0003", "0", "50", "0", "0", "0", "1.5004"},
        {"net tie up", "1.0001", "0", "50", "0", "0", "0", "1.5002"},
        {"net tie with shipping", "1.0003", "0", "25", "25", "0.0001", "0", "1.5005"},
        // No lines (or lines priced 0): no discount, the net is the shipping.
        {"zero gross", "0", "10", "5", "0", "3", "0", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TradeFooter f;
        f.setCompanyRates(money(c.tax1), money(c.tax2));
        f.newDocument(true, true);
        f.setShippingCost(money(c.shipping));
        f.setDiscountPercent(money(c.percent));
        lineChange(f, money(c.gross));
        EXPECT_EQ(f.values().discount, money(c.discount));
        EXPECT_EQ(f.values().net, money(c.net));
        EXPECT_EQ(f.values().discPercent, money(c.percent));
        EXPECT_EQ(f.values().gross, money(c.gross));
    }
}

TEST(TradeFooter, ATypedAmountSetsThePercentageWhichLeadsFromThen) {
    TradeFooter f;
    f.newDocument(false, false);
    lineChange(f, money("300"));
    f.setDiscountAmount(money("-10"));
    EXPECT_EQ(f.values().discPercent, money("3.3333"));
    EXPECT_EQ(f.values().net, money("290"));
    // The percentage is held at 4 decimals, so the amount moves in its
    // last decimal at the next line change.
    lineChange(f, money("300"));
    EXPECT_EQ(f.values().discount, money("-9.9999"));
    EXPECT_EQ(f.values().net, money("290.0001"));

    // An amount typed without its sign is the discount it names: held
    // negative, so the net falls by it.
    f.setDiscountAmount(money("15"));
    EXPECT_EQ(f.values().discount, money("-15"));
    EXPECT_EQ(f.values().discPercent, money("5"));
    EXPECT_EQ(f.values().net, money("285"));
}

TEST(TradeFooter, GrossBackToZeroDropsTheAmountButKeepsThePercentage) {
    TradeFooter f;
    f.setCompanyRates(money("6"), Currency());
    f.newDocument(true, false);
    f.setShippingCost(money("5"));
    f.setDiscountPercent(money("10"));
    lineChange(f, money("300"));
    EXPECT_EQ(f.values().discount, money("-30"));
    EXPECT_EQ(f.values().net, money("291.2"));

    // The last line deleted: no negative net from the old amount.
    lineChange(f, Currency());
    EXPECT_EQ(f.values().discount, Currency());
    EXPECT_EQ(f.values().discPercent, money("10"));
    EXPECT_EQ(f.values().net, money("5"));

    // An amount typed at gross 0 derives no percentage and stands (taxed)
    // until the next line change replaces it by what the percentage gives.
    f.setDiscountAmount(money("-2"));
    EXPECT_EQ(f.values().discPercent, money("10"));
    EXPECT_EQ(f.values().discount, money("-2"));
    lineChange(f, money("50"));
    EXPECT_EQ(f.values().discount, money("-5"));
    EXPECT_EQ(f.values().net, money("52.7"));
}

TEST(TradeFooter, TaxBoxesTakeTheCompanyRateAlsoAtGrossZero) {
    TradeFooter f;
    f.setCompanyRates(money("6"), money("2"));
    f.newDocument(false, true);
    EXPECT_FALSE(f.values().applyTax1);
    EXPECT_EQ(f.values().tax1, Currency());
    EXPECT_TRUE(f.values().applyTax2);
    EXPECT_EQ(f.values().tax2, money("2"));

    f.setShippingCost(money("4"));
    f.setDiscountAmount(money("10"));  // a discount typed before any line
    EXPECT_EQ(f.values().discount, money("-10"));
    f.setTaxApplied(1, true);
    EXPECT_EQ(f.values().tax1, money("6"));
    EXPECT_EQ(f.values().net, money("-6.8"));
    f.setTaxApplied(2, false);
    EXPECT_EQ(f.values().tax2, Currency());
    EXPECT_EQ(f.values().net, money("-6.6"));
    f.setTaxApplied(1, false);
    EXPECT_EQ(f.values().net, money("-6"));
    EXPECT_FALSE(f.taxRateEditable(1));
    EXPECT_FALSE(f.taxRateEditable(2));

    // A typed rate counts as well.
    f.setTaxApplied(1, true);
    EXPECT_TRUE(f.taxRateEditable(1));
    f.setTax1(money("7.25"));
    EXPECT_EQ(f.values().net, money("-6.725"));
}

TEST(TradeFooter, ShowingASavedDocumentKeepsItsStoredValues) {
    TradeFooter f;
    f.setCompanyRates(money("6"), money("2"));
    f.newDocument(true, true);
    f.setDiscountPercent(money("20"));
    lineChange(f, money("80"));

    // The stored amount was typed (its percentage rounded), and its net
    // was computed at other rates than the company's of today; nothing
    // is derived again from the gross shown before.
    TradeFooter::Values stored;
    stored.gross = money("300");
    stored.discPercent = money("3.3333");
    stored.discount = money("-10");
    stored.applyTax1 = true;
    stored.tax1 = money("5");
    stored.shipping = money("1.5");
    stored.net = money("306");
    int changes = 0;
    QObject::connect(&f, &TradeFooter::changed, [&changes] { ++changes; });
    f.load(stored);
    EXPECT_EQ(f.values(), stored);
    EXPECT_EQ(changes, 1);

    // Another document after it: again exactly its own values.
    TradeFooter::Values other;
    other.gross = money("12");
    other.net = money("12");
    f.load(other);
    EXPECT_EQ(f.values(), other);
}

// The form refreshes its edits on changed(): once per handler, so one
// refresh shows a consistent footer, and never while code holds the
// signals back to write several values.
TEST(TradeFooter, TellsEachChangeOnceAndNothingWhileBlocked) {
    TradeFooter f;
    f.setCompanyRates(money("6"), Currency());
    int changes = 0;
    QObject::connect(&f, &TradeFooter::changed, [&changes] { ++changes; });
    const std::function<void()> edits[] = {
        [&f] { f.newDocument(true, true); },
        [&f] { f.setDiscountPercent(money("10")); },
        // The engine writes gross and net, then calls the percentage handler.
        [&f] { lineChange(f, money("300")); },
        [&f] { f.setDiscountAmount(money("-12")); },
        [&f] { f.setTaxApplied(1, false); },
        [&f] { f.setShippingCost(money("2")); },
    };
    const int expected[] = {1, 1, 3, 1, 1, 1};
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        SCOPED_TRACE(i);
        changes = 0;
        edits[i]();
        EXPECT_EQ(changes, expected[i]);
    }
    EXPECT_EQ(f.values().discPercent, money("4"));
    EXPECT_EQ(f.values().net, money("290"));

    changes = 0;
    {
        const QSignalBlocker quiet(&f);
        f.setTax1(money("5"));
        f.setShippingCost(money("3"));
    }
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(f.values().net, money("305.4"));
}

// A value that would take the net beyond the range of money is refused:
// every value stays as it was, the edits are shown them again, and the
// caller hears why.
TEST(TradeFooter, AChangeTakingTheNetBeyondTheRangeLeavesEveryValue) {
    const Currency large = money("99999999999999.9999");
    const struct {
        const char* what;
        std::function<void(TradeFooter&)> change;
    } changes[] = {
        {"shipping", [](TradeFooter& f) { f.setShippingCost(Currency::max()); }},
        {"tax rate", [](TradeFooter& f) { f.setTax1(money("90000")); }},
        {"tax box", [](TradeFooter& f) { f.setTaxApplied(2, true); }},
        {"surcharge", [](TradeFooter& f) { f.setDiscountPercent(money("-10000")); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        TradeFooter f;
        f.setCompanyRates(money("10"), money("99999"));
        f.newDocument(true, false);
        lineChange(f, large);
        const TradeFooter::Values before = f.values();
        ASSERT_EQ(before.net, FooterNet(large, Currency(), money("10"), Currency(), Currency()));
        ASSERT_GT(before.net, money("99999999999999.9999"));
        int shown = 0;
        QObject::connect(&f, &TradeFooter::changed, [&shown] { ++shown; });
        EXPECT_THROW(c.change(f), db::CurrencyRangeError);
        EXPECT_EQ(f.values(), before);
        EXPECT_EQ(shown, 1);
    }
}

}  // namespace
