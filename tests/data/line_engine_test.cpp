/*
 * Drives TLineEngine through its tblDocDetails data set against a real company file and checks how
 * setting a field, posting, removing or scrolling carries through to the rest of the line and to
 * the document's footer. The fixture supplies what the engine asks its host for: a module number,
 * a footer and a place for messages. Setting an item prices the line, its extended amount feeds
 * the footer's gross, and ComputeDiscChange turns that gross into a discount and a net. Module,
 * contact type and price level decide which price is taken, so the tests set them before the item.
 * The rounding of the line and footer formulas is also checked directly, without a company file.
 */
#include "data/line_engine.h"
#include "platform/db/connection.h"
#include "platform/db/dataset_model.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using db::Currency;
using testsupport::money;

namespace {

// A document form's footer as the engine sees it.
class FakeFooter : public IDocumentFooter {
  public:
    // Tests write these fields directly, as a user typing into the form would. Nothing is
    // recalculated at that moment: a new tax or shipping cost reaches net only at the next
    // ceDiscChange, or when the engine sets the net itself.
    Currency gross, disc, t1, t2, shipping, net, discPercent;
    // Counts every call to ceDiscChange, also one that gives no result, so a zero proves that a
    // gross was set without recalculating the discount.
    int discChanges = 0;

    Currency grossTotal() const override { return gross; }
    void setGrossTotal(Currency v) override { gross = v; }
    Currency discount() const override { return disc; }
    Currency tax1() const override { return t1; }
    Currency tax2() const override { return t2; }
    Currency shippingCost() const override { return shipping; }
    Currency netTotal() const override { return net; }
    void setNetTotal(Currency v) override { net = v; }
    Currency discountPercent() const override { return discPercent; }
    // This is the one place where disc is calculated, always from the gross and percentage held at
    // the time. When ComputeDiscChange gives no result or throws, neither disc nor net is
    // assigned, so the two never come from different calculations.
    void ceDiscChange() override {
        ++discChanges;
        if (auto r = ComputeDiscChange(gross, discPercent, t1, t2, shipping)) {
            disc = r->discount;
            net = r->net;
        }
    }
};

class LineEngine : public ::testing::Test {
  protected:
    void SetUp() override {
        // The connection has to be on the company file before the builder writes to it and before
        // the engine is given it.
        testsupport::makeCompanyFile(dir.file(QStringLiteral("c.zqv")), c);
        // BOX converts to PC but not to KG, which the unit tests rely on. NUT has a cost side
        // (price 6, discount 2 %, tax 1 %) and a sales side (price 10, discount 10 %, tax 5 %), so
        // the price on a line tells which side it came from.
        testsupport::CompanyBuilder(c)
            .unit(QStringLiteral("BOX"))
            .unit(QStringLiteral("PC"))
            .unit(QStringLiteral("KG"))
            .conversion(QStringLiteral("BOX"), QStringLiteral("PC"), 12)
            .location(QStringLiteral("MAIN"), true)
            .location(QStringLiteral("SHOP"))
            .item(QStringLiteral("NUT"), QStringLiteral("BOX"),
                  {money("6"), money("2"), money("1"), money("10"), money("10"), money("5")})
            .contact(QStringLiteral("C"), QStringLiteral("JOE"), 2)
            .contact(QStringLiteral("V"), QStringLiteral("ACME"), 0);
        engine.setConnection(&c);
        // The callbacks read the fixture's members at each call, so a test can change module or
        // assign a fresh footer halfway through without setting the host again.
        engine.setHost({[this] { return module; }, [this] { return &footer; },
                        [this](const QString& text) { told << text; }});
        engine.NextLineNo = 1;
        engine.clear();
    }

    // Leaves the new line current and unposted. The location goes in before the item because
    // setting the item prices the line, and a schedule price depends on the location. Without a
    // location the line gets the default one, MAIN.
    void newLine(const QString& item, const QString& loc = QString()) {
        engine.tblDocDetails.append();
        if (!loc.isEmpty()) {
            engine.tblDocDetails.setValue(QStringLiteral("LocID"), loc);
        }
        engine.tblDocDetails.setValue(QStringLiteral("ItemID"), item);
    }
    // Like d below, reads the current row, so a test that works on several lines has to move to
    // the right one first.
    Currency m(const char* field) { return engine.tblDocDetails.asCurrency(QLatin1String(field)); }
    double d(const char* field) { return engine.tblDocDetails.asDouble(QLatin1String(field)); }

    // Members are destroyed in reverse order: the engine goes before the connection it points to,
    // and the connection before the directory that holds its file.
    testsupport::TempDir dir;
    db::Connection c;
    TLineEngine engine;
    FakeFooter footer;
    int module = 9;    // an invoice
    QStringList told;  // what the engine told the user
};

// Price, quantity, discount and tax are multiplied out exactly and rounded to four places at the
// end. Rounding between the steps would show: 19.99 x 3 less 12.5 % is 52.47375, and 7 % tax on
// that gives 56.1469, but rounding first to 52.4738 would give 56.1470.
TEST(LineFormulas, RoundOnceHalfToEven) {
    struct Case {
        const char *price, *discount, *tax;
        double qty;
        const char *ext, *discAmount;
    };
    // The ties go to the even digit: 0.0001 x 2.5 = 0.00025 becomes 0.0002, while 0.0003 x 2.5 =
    // 0.00075 becomes 0.0008. A negative price is calculated like any other.
    const Case cases[] = {
        {"10", "10", "5", 1, "9.45", "1"},
        {"0.3333", "0", "0", 3, "0.9999", "0"},
        {"0.0001", "0", "0", 2.5, "0.0002", "0"},
        {"0.0003", "0", "0", 2.5, "0.0008", "0"},
        {"29.5801", "0", "0", 2.5, "73.9502", "0"},
        {"19.99", "12.5", "7", 3, "56.1469", "7.4962"},
        {"-5", "0", "0", 2, "-10", "0"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(TLineEngine::extPrice(money(k.price), k.qty, money(k.discount), money(k.tax)),
                  money(k.ext))
            << k.price << " x " << k.qty;
        EXPECT_EQ(TLineEngine::discountAmount(money(k.price), k.qty, money(k.discount)),
                  money(k.discAmount))
            << k.price << " x " << k.qty;
    }
}

TEST_F(LineEngine, NewInvoiceLineTakesTheItemsSalesSideAndTotalsTheFooter) {
    footer.t1 = money("5");
    newLine(QStringLiteral("NUT"));
    EXPECT_EQ(engine.tblDocDetails.asString(QStringLiteral("LocID")), QStringLiteral("MAIN"));
    EXPECT_EQ(engine.tblDocDetails.asString(QStringLiteral("UOM")), QStringLiteral("BOX"));
    EXPECT_EQ(engine.tblDocDetails.asString(QStringLiteral("ItemDesc")),
              QStringLiteral("Item NUT"));
    EXPECT_DOUBLE_EQ(d("Qty"), 1);
    EXPECT_DOUBLE_EQ(d("Factor"), 1);
    // 10 less 10 % is 9, and 5 % tax on that makes 9.45. The line's amount therefore already holds
    // its own discount and tax.
    EXPECT_EQ(m("ExtPrice"), money("9.45"));
    EXPECT_EQ(m("Discount$"), money("1"));
    EXPECT_EQ(m("Original_Price"), money("10"));
    EXPECT_EQ(footer.gross, money("9.45"));
    // The footer's tax comes on top of the taxed line: 9.45 x 1.05 = 9.9225.
    EXPECT_EQ(footer.net, money("9.9225"));
    EXPECT_GT(footer.discChanges, 0);
    EXPECT_EQ(engine.tblDocDetails.asInt(QStringLiteral("Num")), 1);
    engine.tblDocDetails.post();
    EXPECT_EQ(engine.NextLineNo, 2);
}

// Checks which side of the item a line is priced from. Only module 24 is tried with both contact
// types, and there the contact decides: V gives the cost side, C the sales side. Module 9 keeps
// the sales side even for a V contact, and module 29 takes the cost side with no contact type at
// all.
TEST_F(LineEngine, PriceSideFollowsTheModuleAndTheContactType) {
    struct Case {
        int module;
        const char* contactType;
        const char *price, *tax;
    };
    const Case cases[] = {
        {6, "V", "6", "1"},  {20, "V", "6", "1"},  {29, "", "6", "1"},  {24, "V", "6", "1"},
        {25, "V", "6", "1"}, {24, "C", "10", "5"}, {9, "V", "10", "5"}, {7, "", "10", "5"},
    };
    for (const Case& k : cases) {
        module = k.module;
        engine.PriceContactType = QString::fromLatin1(k.contactType);
        engine.clear();
        newLine(QStringLiteral("NUT"));
        EXPECT_EQ(m("UPrice"), money(k.price)) << k.module << k.contactType;
        EXPECT_EQ(m("Tax"), money(k.tax)) << k.module << k.contactType;
        // The line was never posted, so it is dropped before the next case changes the module.
        engine.tblDocDetails.cancel();
    }
}

// Factor is the number of the line's units in one base unit, and the unit price is the base price
// divided by it. The quantity is left as typed.
TEST_F(LineEngine, UnitChangesKeepThePricePerBaseUnit) {
    newLine(QStringLiteral("NUT"));
    engine.tblDocDetails.setValue(QStringLiteral("Qty"), 24.0);
    engine.tblDocDetails.setValue(QStringLiteral("UOM"), QStringLiteral("PC"));
    EXPECT_DOUBLE_EQ(d("Factor"), 12);
    // 10 / 12 is rounded to 0.8333, while Original_Price keeps the 10 per BOX.
    EXPECT_EQ(m("UPrice"), money("0.8333"));
    EXPECT_EQ(m("Original_Price"), money("10"));
    // No conversion from the base unit: the factor stays.
    engine.tblDocDetails.setValue(QStringLiteral("UOM"), QStringLiteral("KG"));
    EXPECT_DOUBLE_EQ(d("Factor"), 12);
    // No unit: one.
    engine.tblDocDetails.setValue(QStringLiteral("UOM"), QString());
    EXPECT_DOUBLE_EQ(d("Factor"), 1);
    // The price has to come back from Original_Price: multiplying the rounded one, 0.8333 x 12,
    // would give 9.9996.
    EXPECT_EQ(m("UPrice"), money("10"));
    EXPECT_EQ(m("ExtPrice"), TLineEngine::extPrice(money("10"), 24, money("10"), money("5")));
}

TEST_F(LineEngine, PriceLevelsUseTheScheduleRowOfTheLinesLocation) {
    // Only the SHOP row gets the price of 8, so finding 8 on the line proves that the row was
    // chosen by the line's location.
    c.exec(
        QStringLiteral("UPDATE PriceSchedule SET Price2 = 8, Discount2 = 0 WHERE ID = 'JOE' "
                       "AND LocID = 'SHOP'"));
    // Level, contact type and contact are all set before the line is made, since the price is
    // looked up when the item goes in. Level 2 reads Price2 and Discount2.
    engine.PriceLevel = 2;
    engine.PriceContactType = QStringLiteral("C");
    engine.PriceContactID = QStringLiteral("JOE");
    newLine(QStringLiteral("NUT"), QStringLiteral("SHOP"));
    EXPECT_EQ(m("UPrice"), money("8"));
    EXPECT_EQ(m("Discount"), money("0"));
    // Moving the line to a location without its row falls back to the item.
    c.exec(QStringLiteral("DELETE FROM PriceSchedule WHERE ID = 'JOE' AND LocID = 'MAIN'"));
    // The change of location alone prices the line again, here from the item's sales side, and the
    // footer's gross follows.
    engine.tblDocDetails.setValue(QStringLiteral("LocID"), QStringLiteral("MAIN"));
    EXPECT_EQ(m("UPrice"), money("10"));
    EXPECT_EQ(m("Discount"), money("10"));
    EXPECT_EQ(footer.gross, m("ExtPrice"));
    // Without a level a location change leaves the price alone.
    engine.PriceLevel = 0;
    // A typed price of 3 differs from both the item's 10 and the schedule's 8, so any new lookup
    // would show.
    engine.tblDocDetails.setValue(QStringLiteral("UPrice"), QVariant::fromValue(money("3")));
    engine.tblDocDetails.setValue(QStringLiteral("LocID"), QStringLiteral("SHOP"));
    EXPECT_EQ(m("UPrice"), money("3"));
}

// A discount stored outside 0 to 100 (before the cards refused one, or by
// another program) is not taken on a line, from the item or from the price
// schedule: the line is priced without it and the user is told once. 100
// is a discount like any other.
TEST_F(LineEngine, AStoredDiscountOutsideZeroToAHundredIsNotTakenAndTold) {
    const struct {
        const char* what;
        int module;
        int level;  // JOE's price level
        const char* sql;
        const char* discount;  // the line's
        const char* told;      // empty: nothing
    } cases[] = {
        {"sales side", 9, 0, "UPDATE Item SET SlsDiscount = 150", "0",
         "The Sales Discount % of item NUT is 150.00, which would turn the sale into a payment, so "
         "it is not taken on this line. Please put it right on the item's card."},
        {"cost side", 6, 0, "UPDATE Item SET PurDiscount = -5", "0",
         "The Purchase Discount % of item NUT is -5.00, which would add to the total instead of "
         "taking from it, so it is not taken on this line. Please put it right on the item's "
         "card."},
        {"price schedule", 9, 2, "UPDATE PriceSchedule SET Price2 = 8, Discount2 = 100.5", "0",
         "The Discount 2 of the price schedule of customer JOE for item NUT at location MAIN is "
         "100.50, which would turn the sale into a payment, so it is not taken on this line. "
         "Please put it right in the Price Schedule."},
        {"the whole", 9, 0, "UPDATE Item SET SlsDiscount = 100", "100", ""},
        {"the whole on the schedule", 9, 2, "UPDATE PriceSchedule SET Price2 = 8, Discount2 = 100",
         "100", ""},
    };
    engine.PriceContactType = QStringLiteral("C");
    engine.PriceContactID = QStringLiteral("JOE");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Both tables are put back for each case, because the statement of one case would
        // otherwise still be in force in the next.
        c.exec(QStringLiteral("UPDATE Item SET SlsDiscount = 10, PurDiscount = 2"));
        c.exec(QStringLiteral("UPDATE PriceSchedule SET Price2 = 0, Discount2 = 0"));
        c.exec(QString::fromUtf8(k.sql));
        module = k.module;
        engine.PriceLevel = k.level;
        told.clear();
        engine.clear();
        newLine(QStringLiteral("NUT"));
        EXPECT_EQ(m("Discount"), money(k.discount));
        // The refused discount counts as 0 and price and tax stay: the sales side gives 10 x 1.05
        // = 10.50, the schedule 8 x 1.05 = 8.40. A discount of 100 is taken and leaves an amount
        // of 0.
        EXPECT_EQ(m("ExtPrice"),
                  TLineEngine::extPrice(m("UPrice"), 1, money(k.discount), m("Tax")));
        // Comparing the whole list also catches a message given twice, or one given for a discount
        // that was taken.
        EXPECT_EQ(told, *k.told ? QStringList{QString::fromUtf8(k.told)} : QStringList());
        engine.tblDocDetails.cancel();
    }
}

TEST_F(LineEngine, DeletingLinesUpdatesTheFooterByModule) {
    // Invoice: deleting the last line leaves shipping alone; the old
    // discount amount goes with the gross instead of turning the net
    // negative.
    footer.t1 = money("5");
    footer.shipping = money("2");
    newLine(QStringLiteral("NUT"));
    engine.tblDocDetails.post();
    // Set after the post, so that only the removal can change them.
    footer.disc = money("-4");
    footer.discPercent = money("10");
    engine.tblDocDetails.remove();
    EXPECT_EQ(footer.gross, Currency());
    // The fake footer changes disc only in ceDiscChange, so a zero here shows that the removal had
    // the discount recalculated. With the old -4 kept, the net would be -4 x 1.05 + 2 = -2.20.
    EXPECT_EQ(footer.disc, Currency());
    EXPECT_EQ(footer.discPercent, money("10"));
    EXPECT_EQ(footer.net, money("2"));

    // Transfer: a changed amount leaves the form's gross, a deletion sets it.
    module = 8;
    footer = FakeFooter();
    newLine(QStringLiteral("NUT"));
    engine.tblDocDetails.post();
    newLine(QStringLiteral("NUT"));
    engine.tblDocDetails.post();
    EXPECT_EQ(footer.gross, Currency());
    engine.tblDocDetails.remove();
    // Two lines of 9.45 were posted and one is left. The gross is set directly, without a discount
    // calculation, as the count of zero below confirms.
    EXPECT_EQ(footer.gross, money("9.45"));
    EXPECT_EQ(footer.discChanges, 0);

    // Opening balance: the net is the lines' sum.
    module = 29;
    // Drops the line left from the transfer, which would otherwise be part of the sum.
    engine.clear();
    newLine(QStringLiteral("NUT"));
    EXPECT_EQ(footer.net, m("ExtPrice"));
}

// The grid refuses an edit that would take a line's amount or one of the
// footer's totals beyond the range of money, says which, and puts the line
// back as it was.
TEST_F(LineEngine, AnAmountBeyondTheRangeIsRefusedNamingTheLineOrTheTotal) {
    // The edits go through the grid's model because it turns a failed write into a false result
    // and a writeFailed message, which is how a user meets the refusal.
    db::DataSetModel grid(&engine.tblDocDetails);
    QStringList refused;
    QObject::connect(&grid, &db::DataSetModel::writeFailed,
                     [&refused](const QString& text) { refused << text; });
    const auto edit = [&](int row, const char* field, const QVariant& value) {
        return grid.setData(grid.index(row, grid.columnOfField(QLatin1String(field))), value);
    };
    const QString beyond =
        QStringLiteral(" is beyond the largest amount there can be, 922,337,203,685,477.5807.");
    // The largest amount the money edit takes; the invoice's line takes 10 %
    // off and adds 5 % tax.
    const QVariant largest = QVariant::fromValue(money("99999999999999.9999"));
    // Each line comes to 10 x 10 x 0.9 x 1.05 = 94.50, so the gross starts at 189.
    for (int line = 0; line < 2; ++line) {
        newLine(QStringLiteral("NUT"));
        engine.tblDocDetails.setValue(QStringLiteral("Qty"), 10.0);
        engine.tblDocDetails.post();
    }

    // Ten of the largest price x 0.945 is about 945 million million, just over the limit of about
    // 922 million million, so the line's own amount fails before any total is reached.
    EXPECT_FALSE(edit(0, "UPrice", largest));
    EXPECT_EQ(refused.value(0), QStringLiteral("Line 1: the extended amount of NUT") + beyond);
    // The refused edit has to leave price, extended amount and gross agreeing with each other, not
    // just restore the field that was typed.
    engine.tblDocDetails.first();
    EXPECT_EQ(m("UPrice"), money("10"));
    EXPECT_EQ(m("ExtPrice"), money("94.5"));
    EXPECT_EQ(footer.gross, money("189"));

    // Each line within the range, their sum beyond it.
    ASSERT_TRUE(edit(0, "Qty", 5.0));
    // The quantity had to come down to 5 first: at 10 this price would be refused again. At 5 the
    // line is about 472.5 million million, a little over half the range.
    ASSERT_TRUE(edit(0, "UPrice", largest));
    const Currency first =
        TLineEngine::extPrice(largest.value<Currency>(), 5, money("10"), money("5"));
    ASSERT_TRUE(edit(1, "Qty", 5.0));
    EXPECT_EQ(footer.gross, first + money("47.25"));
    // The second line alone would fit, like the first, but the two together come to about 945
    // million million, so the message names the gross and not the line.
    EXPECT_FALSE(edit(1, "UPrice", largest));
    EXPECT_EQ(refused.value(1), QStringLiteral("The gross total") + beyond);
    engine.tblDocDetails.last();
    EXPECT_EQ(m("UPrice"), money("10"));
    EXPECT_EQ(footer.gross, first + money("47.25"));

    // The gross within the range, the taxed net beyond it.
    footer.t1 = money("100");
    // Setting the tax recalculated nothing, so this edit is the first to meet it. Lowering the
    // quantity makes the line smaller, yet the 100 % tax doubles a gross of about 472.5 million
    // million past the limit, and the smaller quantity is refused too.
    EXPECT_FALSE(edit(1, "Qty", 4.0));
    EXPECT_EQ(refused.value(2), QStringLiteral("The net total") + beyond);
    EXPECT_DOUBLE_EQ(d("Qty"), 5);
    // One message for each refused edit and none for the edits that were taken.
    EXPECT_EQ(refused.size(), 3);
}

// A line without an item can be posted, but no further line can be started until it has one.
TEST_F(LineEngine, ANewLineWaitsForACompleteOne) {
    engine.tblDocDetails.append();
    engine.tblDocDetails.setValue(QStringLiteral("Qty"), 2.0);
    engine.tblDocDetails.post();
    // The refusal comes as db::Abort before a row is added, so the count stays at 1.
    EXPECT_THROW(engine.tblDocDetails.append(), db::Abort);
    EXPECT_EQ(engine.tblDocDetails.recordCount(), 1);
    engine.tblDocDetails.edit();
    engine.tblDocDetails.setValue(QStringLiteral("ItemID"), QStringLiteral("NUT"));
    engine.tblDocDetails.post();
    engine.tblDocDetails.append();
    EXPECT_EQ(engine.tblDocDetails.recordCount(), 2);
    // The second line is number 3, not 2: Num comes from a running counter and must not be taken
    // for the line's position or for a count of lines.
    EXPECT_EQ(engine.tblDocDetails.asInt(QStringLiteral("Num")), 3);
    EXPECT_FALSE(engine.tblDocDetails.asBool(QStringLiteral("Voided")));
    // A line posted without a quantity comes back for one.
    engine.tblDocDetails.setValue(QStringLiteral("ItemID"), QStringLiteral("NUT"));
    engine.tblDocDetails.setValue(QStringLiteral("Qty"), 0.0);
    engine.tblDocDetails.post();
    // The post does not fail. It puts the line back into edit with a quantity of 1, so code that
    // posts cannot assume the data set has left edit state.
    EXPECT_EQ(engine.tblDocDetails.state(), db::DataSetState::Edit);
    EXPECT_DOUBLE_EQ(d("Qty"), 1);
}

TEST_F(LineEngine, ScrollingOffersTheLinesUnits) {
    newLine(QStringLiteral("NUT"));
    engine.tblDocDetails.post();
    engine.tblDocDetails.first();
    // KG is a unit of the company but has no conversion from BOX, so it is not offered. The check
    // stops the test here because the next lines read the second entry.
    ASSERT_EQ(engine.unitChoices().size(), 2u);
    EXPECT_EQ(engine.unitChoices()[1].uom, QStringLiteral("PC"));
    EXPECT_DOUBLE_EQ(engine.unitChoices()[1].factor, 12);
    // Blank text, even when it is spaces, shows as BOX, while a unit that is given is shown as it
    // is.
    EXPECT_EQ(engine.tblDocDetailsProductUOMGetText(QStringLiteral("  ")), QStringLiteral("BOX"));
    EXPECT_EQ(engine.tblDocDetailsProductUOMGetText(QStringLiteral("PC")), QStringLiteral("PC"));
}

TEST_F(LineEngine, DetachedHandlersLeaveBulkFillsAlone) {
    {
        // The handlers are off only while this object lives, hence the inner block. Values written
        // meanwhile are stored as given: the item brings no unit or price, and the 5 in ExtPrice
        // does not reach the footer's gross.
        db::FieldHandlerDetach off(engine.tblDocDetails, TLineEngine::handlerFields());
        engine.tblDocDetails.append();
        engine.tblDocDetails.setValue(QStringLiteral("ItemID"), QStringLiteral("NUT"));
        engine.tblDocDetails.setValue(QStringLiteral("ExtPrice"), QVariant::fromValue(money("5")));
        engine.tblDocDetails.post();
    }
    EXPECT_EQ(engine.tblDocDetails.asString(QStringLiteral("UOM")), QString());
    EXPECT_EQ(footer.gross, Currency());
    engine.tblDocDetails.edit();
    engine.tblDocDetails.setValue(QStringLiteral("Qty"), 2.0);
    // The end of the block has to put the handlers back, or later edits would no longer reach the
    // footer.
    EXPECT_TRUE(bool(engine.tblDocDetails.fieldHandler(QStringLiteral("ExtPrice"))));
}

// The discount is returned as a negative amount and the net is built from it: 100 - 12.5 = 87.5.
// The two tax rates are added, not applied one after the other: 87.5 x 1.07 + 3.5 = 97.125, where
// compounding would give 97.2125. Shipping is not taxed.
TEST(DiscChange, DiscountFromThePercentageAndNetFromThat) {
    const auto r =
        ComputeDiscChange(money("100"), money("12.5"), money("5"), money("2"), money("3.5"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->discount, money("-12.5"));
    EXPECT_EQ(r->net, money("97.125"));
    // A zero gross: no discount, the net is the shipping alone.
    const auto zero =
        ComputeDiscChange(Currency(), money("10"), money("5"), Currency(), money("3"));
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->discount, Currency());
    EXPECT_EQ(zero->net, money("3"));
    // Half to even on the discount: 0.0005 x 50% = 0.00025.
    EXPECT_EQ(ComputeDiscChange(money("0.0005"), money("50"), Currency(), Currency(), Currency())
                  ->discount,
              money("-0.0002"));
}

}  // namespace
