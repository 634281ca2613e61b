/*
 * Follows a price from its stored source to a document's totals. PriceLotLine is checked alone on
 * plain amounts; the TradePicks tests then put lots through a page of stock, where picks are set
 * first and confirmed into lines afterwards, with a TradePricing choosing where price, discount
 * and tax come from. Confirmation can also drop a discount with a message or stop with a refusal,
 * and both are checked next to the lines it returned. The last test totals a footer from a copied
 * gross.
 */
#include "tests/trade/engine/trade_engine_test_support.h"

#include "data/footer.h"
#include "stock/lines/reference_copy.h"

using testsupport::money;
using trade::TradeDocumentLine;
using namespace tradetest;

namespace {

using K = TradeDocumentKind;

// The price per chosen unit is the base price over the unit's factor,
// rounded half to even; the other amounts follow from the rounded price.
TEST(PriceLotLine, RoundsThePriceFirstAndTheRestFromIt) {
    // Money keeps four decimals here. 0.0003 over 2 is 0.00015 and goes to the even 0.0002, while
    // 0.0001 over 2 is 0.00005 and goes to 0, so that line costs nothing at any quantity. Original
    // is the rounded price times the factor, hence 9.9999 and not 10. In the fourth case 3 x 12.5
    // = 37.5, less 10% (3.75) is 33.75, and 5% tax on that makes 35.4375.
    const struct {
        const char* base;
        const char* discount;
        const char* tax;
        double qty;
        double factor;
        const char* uprice;
        const char* original;
        const char* discountAmount;
        const char* ext;
    } cases[] = {
        {"10", "0", "0", 3, 3, "3.3333", "9.9999", "0", "9.9999"},
        {"0.0003", "0", "0", 1, 2, "0.0002", "0.0004", "0", "0.0002"},
        {"0.0001", "0", "0", 5, 2, "0", "0", "0", "0"},
        {"12.5", "10", "5", 3, 1, "12.5", "12.5", "3.75", "35.4375"},
        {"36", "0", "0", 6, 12, "3", "36", "0", "18"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.base) + " over " + std::to_string(k.factor));
        const trade::TradeLinePrice p =
            trade::PriceLotLine(money(k.base), money(k.discount), money(k.tax), k.qty, k.factor);
        EXPECT_EQ(p.UPrice, money(k.uprice));
        EXPECT_EQ(p.Original_Price, money(k.original));
        EXPECT_EQ(p.DiscountAmount, money(k.discountAmount));
        EXPECT_EQ(p.ExtPrice, money(k.ext));
        EXPECT_EQ(p.Discount, money(k.discount));
        EXPECT_EQ(p.Tax, money(k.tax));
    }
}

// Stock for the pick tests: NUT in two locations, of which only MAIN has a price schedule row for
// the customer, and BOLT in one. A BOX holds 3 PK, so a NUT price per PK is a third of the stored
// one and shows the rounding.
class TradePicks : public TradeTest {
  protected:
    void SetUp() override {
        TradeTest::SetUp();
        testsupport::CompanyBuilder(c)
            .unit(QStringLiteral("PK"))
            .conversion(QStringLiteral("BOX"), QStringLiteral("PK"), 3);
        // Sales and purchase figures all differ, so a line priced from the wrong side cannot match
        // by chance.
        c.exec(
            QStringLiteral("UPDATE Item SET UPrice = 10, SlsDiscount = 1, SlsTax = 2, UCost = "
                           "6, PurDiscount = 3, PurTax = 4"));
        c.exec(
            QStringLiteral("UPDATE PriceSchedule SET Price2 = 20, Discount2 = 5 WHERE LocID = "
                           "'MAIN'"));
        // No price-schedule row of the customer at SHOP.
        c.exec(QStringLiteral("DELETE FROM PriceSchedule WHERE Type = 'C' AND LocID = 'SHOP'"));
        // The order of receipt matters: the hidden item test lists lots by AutoKey and expects
        // BOLT last.
        stockIn({stocktest::line("NUT", "MAIN", 10, "2.00", "BOX"),
                 stocktest::line("NUT", "SHOP", 10, "2.00", "BOX"),
                 stocktest::line("BOLT", "MAIN", 10, "0.50", "PC")});
        // The keys exist only once the stock has been received.
        mainLot = lotKey("NUT", "MAIN");
        shopLot = lotKey("NUT", "SHOP");
        boltLot = lotKey("BOLT", "MAIN");
    }

  public:
    // Public because the case table names them as &TradePicks::mainLot, which a derived test class
    // may not do with a protected member.
    qint64 mainLot = 0, shopLot = 0, boltLot = 0;
};

// The side, the price level and the lot's location choose the price; the
// tax is always the side's item tax.
TEST_F(TradePicks, PriceRuleFollowsSideLevelAndLocation) {
    // Picks are in PK, so 10 / 3 gives 3.3333, the level 2 price 20 / 3 gives 6.6667 and the
    // vendor's 6 / 3 gives 2. At SHOP, level 2 finds no row and falls back to the item's price and
    // its discount together. The credit note takes its side from the contact type, as its kind
    // alone does not settle it.
    const struct {
        const char* what;
        K kind;
        int level;
        const char* type;
        const char* id;
        qint64 TradePicks::*lot;
        const char* uprice;
        const char* discount;
        const char* tax;
    } cases[] = {
        {"item price, level 0", K::Invoice, 0, "C", "JOE", &TradePicks::mainLot, "3.3333", "1",
         "2"},
        {"level 2 with a row at the lot's location", K::Invoice, 2, "C", "JOE",
         &TradePicks::mainLot, "6.6667", "5", "2"},
        {"level 2 without a row there", K::Invoice, 2, "C", "JOE", &TradePicks::shopLot, "3.3333",
         "1", "2"},
        {"purchase order: the vendor side", K::PurchaseOrder, 0, "V", "ACME", &TradePicks::mainLot,
         "2", "3", "4"},
        {"credit note to a vendor", K::CreditNote, 0, "V", "ACME", &TradePicks::mainLot, "2", "3",
         "4"},
        {"credit note to a customer", K::CreditNote, 0, "C", "JOE", &TradePicks::mainLot, "3.3333",
         "1", "2"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const trade::TradePricing pricing = trade::TradePricing::For(
            TradeKind(k.kind), k.level, QLatin1String(k.type), QLatin1String(k.id));
        const std::vector<TradeDocumentLine> lines = tradePick({{this->*k.lot, 3, "PK"}}, pricing);
        ASSERT_EQ(lines.size(), 1u);
        const TradeDocumentLine& l = lines[0];
        EXPECT_EQ(l.UPrice, money(k.uprice));
        EXPECT_EQ(l.Discount, money(k.discount));
        EXPECT_EQ(l.Tax, money(k.tax));
        // Built back from the rounded price: 3.3333 x 3 is 9.9999, not the stored 10.
        EXPECT_EQ(l.Original_Price, l.UPrice.times(3));
        EXPECT_EQ(l.UOM, QStringLiteral("PK"));
        EXPECT_EQ(l.Factor, 3);
        EXPECT_EQ(l.StockInKey, this->*k.lot);
        // The share of a base unit in one PK, kept as a double and not rounded to four decimals.
        EXPECT_EQ(l.ConvertedFactor, 1.0 / 3);
    }
}

// A discount stored outside 0 to 100 (on the item's side or on the
// customer's price schedule) prices a lot's line without it, said once
// however many lines it would have priced; 100, the whole, is taken.
TEST_F(TradePicks, AStoredDiscountOutsideZeroToAHundredIsNotTakenOnALotsLine) {
    const struct {
        const char* what;
        K kind;
        int level;
        const char* sql;
        const char* discount;
        const char* told;  // empty: nothing
    } cases[] = {
        {"sales side", K::Invoice, 0, "UPDATE Item SET SlsDiscount = 150", "0",
         "The Sales Discount % of item NUT is 150.00, which would turn the sale into a payment, so "
         "it is not taken on this line. Please put it right on the item's card."},
        {"vendor side", K::PurchaseOrder, 0, "UPDATE Item SET PurDiscount = -3", "0",
         "The Purchase Discount % of item NUT is -3.00, which would add to the total instead of "
         "taking from it, so it is not taken on this line. Please put it right on the item's "
         "card."},
        {"price schedule", K::Invoice, 2, "UPDATE PriceSchedule SET Discount2 = 101", "0",
         "The Discount 2 of the price schedule of customer JOE for item NUT at location MAIN is "
         "101.00, which would turn the sale into a payment, so it is not taken on this line. "
         "Please put it right in the Price Schedule."},
        {"the whole", K::Invoice, 2, "UPDATE PriceSchedule SET Discount2 = 100", "100", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Cases share one database, so each starts from valid discounts. Otherwise the 150 of the
        // first case would still reach the SHOP lot in the price schedule cases, where that lot
        // falls back to the item's discount, and add a message they don't expect.
        c.exec(QStringLiteral("UPDATE Item SET SlsDiscount = 1, PurDiscount = 3"));
        c.exec(QStringLiteral("UPDATE PriceSchedule SET Discount2 = 5 WHERE LocID = 'MAIN'"));
        c.exec(QString::fromUtf8(k.sql));
        const bool vendor = k.kind == K::PurchaseOrder;
        const trade::TradePricing pricing =
            trade::TradePricing::For(TradeKind(k.kind), k.level, QLatin1String(vendor ? "V" : "C"),
                                     QLatin1String(vendor ? "ACME" : "JOE"));
        OffsetPage offset(c);
        std::vector<TradeDocumentLine> wanted(2);
        for (auto [i, qty] : {std::pair{0, 1}, {1, 2}}) {
            wanted[i].StockInKey = mainLot;
            wanted[i].Qty = qty;
            wanted[i].UOM = QStringLiteral("BOX");
        }
        // A second lot of the same item: in the two item-side cases both lines meet the bad
        // discount, which shows that the message is not repeated.
        wanted[1].StockInKey = shopLot;
        // Confirmation reads the picks from the page and is not given the wanted lines, so they
        // must be put on the page first.
        trade::ReapplyTradePicks(offset.page, wanted);
        const auto confirmed = trade::ConfirmTradePicks(offset.page, c, pricing, {});
        ASSERT_EQ(confirmed.lines.size(), 2u);
        EXPECT_EQ(confirmed.lines[0].Discount, money(k.discount));
        EXPECT_EQ(confirmed.lines[0].DiscountAmount.isZero(), money(k.discount).isZero());
        // The whole list is compared, so a repeated message fails; an empty expected text stands
        // for no message at all.
        EXPECT_EQ(confirmed.told, *k.told ? QStringList{QString::fromUtf8(k.told)} : QStringList());
        EXPECT_TRUE(confirmed.refusal.isEmpty());
    }
}

// An item the form's look-ups hide stops the confirmation at its lot: the
// lots before it make their lines, its own makes none.
TEST_F(TradePicks, AHiddenItemStopsTheConfirmationAtItsLot) {
    OffsetPage offset(c, QStringLiteral(" ORDER BY StockIn.AutoKey"));
    db::DataSet& page = offset.page;
    std::vector<TradeDocumentLine> wanted(3);
    // BOLT is wanted second but stands last on the page, so the result shows that confirmation
    // goes by page order and not by the order of the picks.
    for (auto [i, lot] : {std::pair{0, mainLot}, {1, boltLot}, {2, shopLot}}) {
        wanted[i].StockInKey = lot;
        wanted[i].Qty = 1;
        wanted[i].UOM = i == 1 ? QStringLiteral("PC") : QStringLiteral("BOX");
    }
    trade::ReapplyTradePicks(page, wanted);
    // The predicate returns true for an item the look-ups show; BOLT alone is refused.
    const auto confirmed = trade::ConfirmTradePicks(
        page, c, {}, [](const QString& item) { return item != QLatin1String("BOLT"); });
    // The page lists the lots as received: NUT at MAIN, NUT at SHOP, BOLT.
    ASSERT_EQ(confirmed.lines.size(), 2u);
    EXPECT_EQ(confirmed.lines[0].StockInKey, mainLot);
    EXPECT_EQ(confirmed.lines[1].StockInKey, shopLot);
    // The refusal comes back together with the lines already made, so a caller has to look at
    // both.
    EXPECT_EQ(confirmed.refusal,
              QStringLiteral("The selected item is not currently available. If you want to add "
                             "this item, you may change the options under Inventory Lookup page "
                             "in Preferences."));
}

// After a whole copy the footer's gross is the buffer's total and the
// discount percentage applies to it again.
TEST(ReTotalAfterCopy, AppliesTheFooterRuleAndTheDiscountPercentage) {
    TradeFooter footer;
    footer.setCompanyRates(money("10"), money("0"));
    footer.newDocument(true, false);
    // Set while the gross is still unset, so the amount of -10 can only come from the re-total.
    footer.setDiscountPercent(money("10"));
    footer.setShippingCost(money("2"));
    ReTotalAfterCopy(footer, money("100"));
    EXPECT_EQ(footer.grossTotal(), money("100"));
    EXPECT_EQ(footer.discount(), money("-10"));
    // 100 less 10 is 90, the 10% company rate on that adds 9, and shipping adds 2 untaxed: 101.
    // Taxing before the discount would give 102.
    EXPECT_EQ(footer.netTotal(), money("101"));
}

}  // namespace
