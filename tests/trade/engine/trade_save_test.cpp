/*
 * Saves, voids and erases trade documents in a company file on disk and checks the tables left
 * behind: period totals, price history, numbering, and any stock document generated along the way.
 * A test stocks a lot, sets tctx.preferences, builds a header and lines, then calls saveTrade and
 * reads the outcome back through the shared connection c. The preferences have to be set before
 * the save, since they decide whether an Issue or a Receive comes with it. Refusals are proved by
 * comparing the file or its tables before and after the call, together with the exact message
 * texts.
 */
#include "tests/trade/engine/trade_engine_test_support.h"

#include "data/line_engine.h"

#include <cmath>
#include <functional>

using stock::StockDocumentKind;
using trade::TradeDocumentLine;
using trade::TradeField;
using namespace tradetest;

namespace {

using K = TradeDocumentKind;

// What a kind generates in the table below, when its preferences are on.
enum class Gen { Issue, Receive };

// One row pairs a trade kind with a contact it can be saved for and the stock document it
// generates. The gen field has an effect only in the half of the runs whose preferences are on.
struct KindCase {
    K kind;
    const char* type;  // the contact's type
    const char* id;
    Gen gen;
};

// The purchase order and the credit note are paired with vendor ACME because those two rows
// generate a Receive; the six issuing kinds go to customer JOE. The expected on-hand quantity
// depends on this split.
const KindCase kKindCases[] = {
    {K::Quotation, "C", "JOE", Gen::Issue},     {K::SalesOrder, "C", "JOE", Gen::Issue},
    {K::DeliveryOrder, "C", "JOE", Gen::Issue}, {K::CashOrder, "C", "JOE", Gen::Issue},
    {K::Invoice, "C", "JOE", Gen::Issue},       {K::PurchaseOrder, "V", "ACME", Gen::Receive},
    {K::CreditNote, "V", "ACME", Gen::Receive}, {K::DebitNote, "C", "JOE", Gen::Issue},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KindCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const KindCase& k, std::ostream* os) {
    *os << TradeKind(k.kind).caption << " for " << k.type << " " << k.id;
}

// The bool of the parameter turns the preferences on or off. With it off, a kind must still post
// its period totals, but generate nothing and keep no price history.
class EveryKind : public TradeTest,
                  public ::testing::WithParamInterface<std::tuple<KindCase, bool>> {};

// GoogleTest accepts no spaces in a parameter's name and needs each name to be unique. So the
// caption loses its spaces, and the suffix tells apart the two runs of the same kind.
std::string kindName(const ::testing::TestParamInfo<std::tuple<KindCase, bool>>& info) {
    QString name = QLatin1String(TradeKind(std::get<0>(info.param).kind).caption);
    name.remove(QLatin1Char(' '));
    return (name + (std::get<1>(info.param) ? QStringLiteral("_On") : QStringLiteral("_Off")))
        .toStdString();
}

// A save posts the kind's own period columns for the right party, the
// price history when the kind keeps one, and the generated document with
// the prefix and number as its reference; the void takes back the totals
// and the history but leaves the generated document and its lots; the
// erase then removes the document.
TEST_P(EveryKind, SaveVoidAndEraseKeepTheKindsColumnsAndParty) {
    const auto& [k, on] = GetParam();
    const TradeDocumentKindInfo& kind = TradeKind(k.kind);
    // Ten boxes at 2.00 make the one lot that picks draw from, and the on-hand figure of 10 from
    // which the later expectations count up or down.
    stockIn({stocktest::line("NUT", "MAIN", 10, "2.00", "BOX")});
    const qint64 lot = lotKey("NUT", "MAIN");
    // A picked line takes its price from the pricing rules and a typed one carries 5.00 itself;
    // setting the item to 5 makes both come to 5.00. The lot's own cost stays at 2.00, so a save
    // that posted cost instead of price would show 4 rather than 10.
    c.exec(QStringLiteral("UPDATE Item SET UPrice = 5, UCost = 5"));
    // The kind's own counter and the two stock counters start at 12, 40 and 7, so a number taken
    // from the wrong counter cannot pass unnoticed. The prefix and the number together give the
    // reference "X #: 12" that the generated document is looked up by.
    c.exec(QStringLiteral("UPDATE Company SET %1 = 'X #: ', %2 = 12, IssDocNo = 40, RecDocNo = 7")
               .arg(db::quoteIdentifier(QLatin1String(kind.prefixColumn)),
                    db::quoteIdentifier(QLatin1String(kind.counterColumn))));
    const std::size_t i = std::size_t(k.kind);
    // A kind without a history preference is never switched on here, so its price schedule is
    // expected to stay untouched even in the run with the preferences on.
    const bool keepsHistory = on && kind.historyPreference;
    tctx.preferences.HisPrice[i] = keepsHistory;
    tctx.preferences.Issue[i] = on && k.gen == Gen::Issue;
    tctx.preferences.Receive[i] = on && k.gen == Gen::Receive;

    trade::TradeDocumentHeader h = tradeHeader(k.kind, k.type, k.id);
    // Shipping belongs to the net but not to the period totals: the net is 2 x 5.00 + 1.50 =
    // 11.50, while the inventory and contact columns take 10.
    h.Footer.shipping = testsupport::money("1.50");
    std::vector<TradeDocumentLine> lines;
    // An issuing document needs lines that name the lot they take from, so they come from a pick.
    // Otherwise a typed line will do, also for a Receive, which makes a new lot. Both ways give
    // two boxes at 5.00, so the checks below hold for either.
    if (tctx.preferences.Issue[i]) {
        lines = tradePick({{lot, 2, "BOX"}},
                          trade::TradePricing::For(kind, 0, QLatin1String(k.type), h.ID));
    } else {
        lines = {typed("NUT", "MAIN", 2, "5.00")};
    }
    auto r = saveTrade(k.kind, h, lines);
    ASSERT_TRUE(r.ok) << boxesOf(r).join('|').toStdString();
    EXPECT_EQ(r.DocNo, 12);
    const QString header = db::quoteIdentifier(QLatin1String(kind.headerTable));
    const QString qty = QLatin1String(kind.periodQtyColumn);
    const QString val = QLatin1String(kind.periodValueColumn);
    const QVariantList contact{QLatin1String(k.type), QLatin1String(k.id)};
    // These lambdas run their query at each call, so the same ones serve after the save and again
    // after the void. Column names are put into the text because SQL cannot bind them; the contact
    // is bound.
    const auto inventory = [&](const QString& column) {
        return value(QStringLiteral("SELECT %1 FROM Inventory WHERE LocID = 'MAIN' AND ItemID = "
                                    "'NUT'")
                         .arg(column));
    };
    const auto contactValue = [&] {
        return value(QStringLiteral("SELECT %1 FROM Contact WHERE Type = ? AND ID = ?").arg(val),
                     contact);
    };
    // New is 1 as long as the row has recorded no price. The save with history on sets it to 0 and
    // writes 5 to Max and Last; the void brings back 1 and 0.
    const auto history = [&](const char* column) {
        return value(QStringLiteral("SELECT \"%1\" FROM PriceSchedule WHERE Type = ? AND ID = ? "
                                    "AND LocID = 'MAIN' AND ItemID = 'NUT'")
                         .arg(QLatin1String(column)),
                     contact);
    };
    EXPECT_EQ(value(QStringLiteral("SELECT %1 FROM Company")
                        .arg(db::quoteIdentifier(QLatin1String(kind.counterColumn)))),
              13);
    EXPECT_EQ(
        c.scalar(QStringLiteral("SELECT Type || '/' || ID FROM %1 WHERE DocNo = 12").arg(header))
            .toString(),
        QStringLiteral("%1/%2").arg(QLatin1String(k.type), QLatin1String(k.id)));
    // NetTotal is read only for kinds that have money columns in their header.
    if (kind.money) {
        EXPECT_EQ(value(QStringLiteral("SELECT NetTotal FROM %1").arg(header)), 11.5);
    }
    EXPECT_EQ(inventory(qty), 2);
    EXPECT_EQ(inventory(val), 10);
    EXPECT_EQ(contactValue(), 10);
    EXPECT_EQ(history("Max"), keepsHistory ? 5 : 0);
    EXPECT_EQ(history("Last"), keepsHistory ? 5 : 0);
    EXPECT_EQ(history("New"), keepsHistory ? 0 : 1);

    // The generated document and what it did to the stock.
    const bool issued = tctx.preferences.Issue[i];
    const bool received = tctx.preferences.Receive[i];
    // The count matches number, reference and party together, so a generated Issue with the wrong
    // contact or prefix counts as 0. The same query expects 0 when nothing was generated.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Issue WHERE DocNo = 40 AND RefNo = "
                                   "'X #: 12' AND Type = ? AND ID = ?"),
                    contact),
              issued ? 1 : 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Receive WHERE DocNo = 7 AND RefNo = "
                                   "'X #: 12' AND Type = ? AND ID = ?"),
                    contact),
              received ? 1 : 0);
    EXPECT_EQ(value(QStringLiteral("SELECT IssDocNo FROM Company")), issued ? 41 : 40);
    EXPECT_EQ(value(QStringLiteral("SELECT RecDocNo FROM Company")), received ? 8 : 7);
    // Two boxes leave with an Issue (10 - 2 = 8), two arrive with a Receive (10 + 2 = 12), and
    // without a generated document the stock stays at 10. The void further down must leave this
    // figure alone.
    const double onHand = issued ? 8 : (received ? 12 : 10);
    EXPECT_EQ(inventory(QStringLiteral("OnHand")), onHand);
    EXPECT_EQ(r.Generated.has_value(), issued || received);
    EXPECT_TRUE(stocktest::lotFaults(c).isEmpty())
        << stocktest::lotFaults(c).join('\n').toStdString();

    // The two boxes and the 10 posted above have to come back to exactly 0, in the inventory row
    // and at the contact alike. The lines stay in the detail table marked as voided, which is why
    // the count below asks for Voided = 0.
    auto v = trade::VoidDocument(tctx, k.kind, 12);
    ASSERT_TRUE(v.ok) << boxesOf(v).join('|').toStdString();
    EXPECT_EQ(inventory(qty), 0);
    EXPECT_EQ(inventory(val), 0);
    EXPECT_EQ(contactValue(), 0);
    EXPECT_EQ(history("Max"), 0);
    EXPECT_EQ(history("New"), 1);
    // The generated document stays; it is voided in its own module.
    EXPECT_EQ(inventory(QStringLiteral("OnHand")), onHand);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM %1 WHERE Voided = 0")
                        .arg(db::quoteIdentifier(QLatin1String(kind.detailTable)))),
              0);

    // A second void finds the document already voided and reports it as stale. Were it carried out
    // again, the contact's total would fall from 0 to -10.
    auto again = trade::VoidDocument(tctx, k.kind, 12);
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.stale);
    EXPECT_EQ(contactValue(), 0);

    // The erase comes after the void, when the totals no longer hold anything of the document. It
    // takes away header and lines, and the state then reads as Missing.
    auto e = trade::EraseDocument(tctx, k.kind, 12);
    ASSERT_TRUE(e.ok) << boxesOf(e).join('|').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM %1").arg(header)), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM %1")
                        .arg(db::quoteIdentifier(QLatin1String(kind.detailTable)))),
              0);
    EXPECT_EQ(trade::ReadDocumentState(tctx, k.kind, 12), stock::StockDocumentState::Missing);
}

// Eight kinds, each with the preferences on and off, make sixteen tests.
INSTANTIATE_TEST_SUITE_P(Trade, EveryKind,
                         ::testing::Combine(::testing::ValuesIn(kKindCases), ::testing::Bool()),
                         kindName);

// Every refusal and every failure inside the transaction leaves the file
// byte for byte as it was, names what to fix, and takes the lines passed
// as they are.
TEST_F(TradeTest, RefusalsAndFailuresLeaveTheFileAsItWas) {
    stockIn({stocktest::line("NUT", "MAIN", 10, "2.00", "BOX")});
    const qint64 lot = lotKey("NUT", "MAIN");
    trade::TradeDocumentHeader inv = tradeHeader(K::Invoice);
    trade::TradeDocumentHeader cn = tradeHeader(K::CreditNote);
    NewDocumentCounter(c, kIssueNumbering);
    // Made once and copied for each case, so whatever a case spoils does not reach the next one.
    // Both the invoice and the credit note cases start from this good line of two boxes.
    const std::vector<TradeDocumentLine> picked = tradePick({{lot, 2, "BOX"}});
    // Each case starts from a document that would save and changes one thing through spoil. The
    // texts must match exactly and in order, and focus is the place the user is sent to.
    struct Case {
        const char* what;
        K kind;
        std::function<void(trade::TradeDocumentHeader&, std::vector<TradeDocumentLine>&)> spoil;
        // Sets the invoice's Issue preference. It also moves the focus of one refusal: an invoice
        // without lines points to Lines when typed, but to Offset when it takes from lots.
        bool issueMode;
        QStringList texts;
        TradeField focus;
    };
    using H = trade::TradeDocumentHeader;
    using L = std::vector<TradeDocumentLine>;
    const Case cases[] = {
        {"no contact",
         K::Invoice,
         [](H& h, L&) { h.ID = QStringLiteral("  "); },
         false,
         {"Please select a valid customer ID."},
         TradeField::Contact},
        {"no target",
         K::CreditNote,
         [](H& h, L&) { h.Type.clear(); },
         false,
         {"Please select a proper target."},
         TradeField::ContactType},
        {"no vendor on a credit note to a vendor",
         K::CreditNote,
         [](H& h, L&) {
             // With the type set to vendor and the ID empty, the message has to ask for a vendor,
             // not for a customer as in the first case.
             h.Type = QStringLiteral("V");
             h.ID.clear();
         },
         false,
         {"Please select a valid vendor ID."},
         TradeField::Contact},
        {"no lines",
         K::Invoice,
         [](H&, L& l) { l.clear(); },
         false,
         {"There is no detail items yet."},
         TradeField::Lines},
        {"no lines in issue mode",
         K::Invoice,
         [](H&, L& l) { l.clear(); },
         true,
         {"There is no detail items yet."},
         TradeField::Offset},
        {"blank lines only",
         K::Invoice,
         [](H&, L& l) {
             // A line counts as blank when its item is only spaces, even with a quantity, and also
             // when it has an item but a quantity of 0. A document made of just these two has no
             // detail items.
             l[0].ItemID = QStringLiteral(" ");
             l.push_back(typed("NUT", "MAIN", 0, "5.00"));
         },
         false,
         {"There is no detail items yet."},
         TradeField::Lines},
        {"a line without location",
         K::Invoice,
         [](H&, L& l) {
             l.insert(l.begin(), typed("", "", 0, "1.00"));
             l[1].LocID.clear();
         },
         false,
         {"Line 2: please choose a location."},
         TradeField::Lines},
        {"a factor not above 0",
         K::Invoice,
         [](H&, L& l) { l[0].Factor = 0; },
         false,
         {"Line 1: the unit's factor must be above 0."},
         TradeField::Lines},
        {"the generated number taken",
         K::Invoice,
         [](H&, L&) {},
         true,
         {"This Issue no has already been used. Please set the Issue no to a new value in "
          "Company Info."},
         TradeField::None},
        {"a line without its pick",
         K::Invoice,
         [](H&, L& l) { l[0].StockInKey = 0; },
         true,
         {"Line 1: NUT takes from no lot. Please pick it on the offset page."},
         TradeField::Lines},
        {"a missing price-schedule row",
         K::Invoice,
         [](H&, L&) {},
         false,
         {"There is an error updating invoice for Item ID : NUT",
          "A record in price schedule is missing."},
         TradeField::None},
    };
    // History is on so that the invoice's save comes to the price-schedule row, which the last
    // case deletes. With it off, the save would have no need of that row.
    setHistory(K::Invoice, true);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        H h = k.kind == K::CreditNote ? cn : inv;
        L lines = picked;
        k.spoil(h, lines);
        const L given = lines;
        tctx.preferences.Issue[std::size_t(K::Invoice)] = k.issueMode;
        // The two failures inside the transaction are staged by hand: an
        // Issue already bearing the number the counter hands out, and the
        // price-schedule row gone (the last case, so nothing is put back).
        const bool taken = QLatin1String(k.what) == QLatin1String("the generated number taken");
        if (taken) {
            c.exec(QStringLiteral("INSERT INTO Issue (DocNo, Type, ID) VALUES (1, 'C', 'JOE')"));
        }
        if (QLatin1String(k.what) == QLatin1String("a missing price-schedule row")) {
            c.exec(
                QStringLiteral("DELETE FROM PriceSchedule WHERE Type = 'C' AND ID = 'JOE' AND "
                               "LocID = 'MAIN' AND ItemID = 'NUT'"));
        }
        // Read after the case's rows are staged and just before the save. Taken any earlier, the
        // staged rows themselves would show up as a difference.
        const QByteArray before = fileBytes();
        auto r = saveTrade(k.kind, h, lines);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.focus, k.focus);
        EXPECT_EQ(boxesOf(r), k.texts);
        ASSERT_EQ(lines.size(), given.size());
        EXPECT_EQ(fileBytes(), before);
        // The staged Issue is taken out again because the next case also runs in issue mode and
        // must be refused for its pick, not for a number in use.
        if (taken) {
            c.exec(QStringLiteral("DELETE FROM Issue"));
        }
    }
}

// A number another workstation took is replaced by one above the kind's
// own highest, the generated document's by one above its own table's, and
// the user is told after the commit; a counter never set numbers from 1.
TEST_F(TradeTest, TakenNumbersAreRecoveredFromEachTableAlone) {
    stockIn({stocktest::line("NUT", "MAIN", 10, "2.00", "BOX")});
    const qint64 lot = lotKey("NUT", "MAIN");
    tctx.preferences.Issue[std::size_t(K::Invoice)] = true;
    // Another workstation saved invoice 1 and issue 5 since New.
    trade::TradeDocumentHeader h = tradeHeader(K::Invoice);
    ASSERT_EQ(h.DocNo, 1);
    // The two tables get different highest numbers, 1 and 5. If the new number were sought across
    // both tables, the invoice would become 6; sought in its own table, it becomes 2, while the
    // Issue becomes 6.
    c.exec(QStringLiteral("INSERT INTO Invoice (DocNo, Type, ID) VALUES (1, 'C', 'JOE')"));
    c.exec(QStringLiteral("INSERT INTO Issue (DocNo, Type, ID) VALUES (5, 'C', 'JOE')"));
    c.exec(QStringLiteral("UPDATE Company SET InvDocNo = 2, IssDocNo = 6"));
    auto r = saveTrade(K::Invoice, h, tradePick({{lot, 1, "BOX"}}));
    ASSERT_TRUE(r.ok) << boxesOf(r).join('|').toStdString();
    EXPECT_EQ(r.DocNo, 2);
    EXPECT_EQ(r.GeneratedDocNo, 6);
    // Only the invoice number is reported, since 1 was the number the user had seen. The Issue
    // gets 6, the number its counter already stood at.
    EXPECT_EQ(boxesOf(r), QStringList{"Invoice no 1 has just been taken. New Invoice no is 2."});
    EXPECT_EQ(value(QStringLiteral("SELECT InvDocNo FROM Company")), 3);
    EXPECT_EQ(value(QStringLiteral("SELECT IssDocNo FROM Company")), 7);

    // A kind whose counter was never set and whose table is empty.
    trade::TradeDocumentHeader q = tradeHeader(K::Quotation);
    // A 0 in both the header and the counter means that no number was ever given out. The save
    // starts at 1 and leaves the counter at 2, and it says nothing because no number was taken
    // from the user.
    q.DocNo = 0;
    c.exec(QStringLiteral("UPDATE Company SET QuoDocNo = 0"));
    auto first = saveTrade(K::Quotation, q, {typed("NUT", "MAIN", 1, "1.00")});
    ASSERT_TRUE(first.ok) << boxesOf(first).join('|').toStdString();
    EXPECT_EQ(first.DocNo, 1);
    EXPECT_TRUE(boxesOf(first).isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT QuoDocNo FROM Company")), 2);
}

// Figures the file cannot hold, or no valuation can use, are refused
// before anything is written, in words that name the line, the total or the
// field; a negative price on a line that makes no lot is the document's
// business.
TEST_F(TradeTest, FiguresTheFileCannotHoldAreRefusedAndNegativePricesOnlyWhereTheyMakeLots) {
    stockIn({stocktest::line("NUT", "MAIN", 10, "2.00", "BOX")});
    const qint64 lot = lotKey("NUT", "MAIN");
    const QString beyond =
        QStringLiteral(" is beyond the largest amount there can be, 922,337,203,685,477.5807.");
    // Multiples of this price reach either side of the limit: five come to
    // 499,999,999,999,999.9995, which fits, and ten to 999,999,999,999,999.999, which does not.
    // The cases below choose their quantities by that.
    const char* const largest = "99999999999999.9999";
    const QString discountAboveZero = QStringLiteral(
        " would add to the total instead of taking from it. Please change the "
        "Discount % or the Discount.");
    using H = trade::TradeDocumentHeader;
    using L = std::vector<TradeDocumentLine>;
    // One table holds both refusals and documents that must be accepted, because the same negative
    // price is wrong where it would become the cost of a lot and allowed where no lot is made.
    struct Case {
        const char* what;
        K kind;
        bool generates;  // the kind's Issue (or Receive) preference
        std::function<void(H&, L&)> spoil;
        QString refusal;  // empty: saved
        TradeField focus;
    };
    const Case cases[] = {
        {"a negative price on a purchase order that receives", K::PurchaseOrder, true,
         [](H&, L& l) { l = {typed("NUT", "MAIN", 2, "-10")}; },
         "Line 1: the unit cost of NUT must not be below 0.", TradeField::Lines},
        {"a negative price on a credit note that receives", K::CreditNote, true,
         [](H&, L& l) { l.push_back(typed("BOLT", "SHOP", 1, "-0.5", "PC")); },
         "Line 2: the unit cost of BOLT must not be below 0.", TradeField::Lines},
        {"a negative price on a purchase order that receives nothing", K::PurchaseOrder, false,
         [](H&, L& l) { l = {typed("NUT", "MAIN", 2, "-10")}; }, QString(), TradeField::None},
        {"a negative price on an invoice", K::Invoice, false,
         [](H&, L& l) { l = {typed("NUT", "MAIN", 2, "-10")}; }, QString(), TradeField::None},
        {"a line's amount beyond the range", K::Invoice, false,
         [&](H&, L& l) {
             // ExtPrice is set to the largest amount, which by itself can be stored. The refusal
             // therefore has to come from working out 10 x the price again, not from trusting the
             // amount handed over.
             l = {typed("NUT", "MAIN", 1, largest)};
             l[0].Qty = 10;
             l[0].ExtPrice = db::Currency::max();
         },
         QStringLiteral("Line 1: the extended amount of NUT") + beyond, TradeField::Lines},
        {"the gross beyond the range", K::Quotation, false,
         [&](H&, L& l) {
             // Each line's amount fits, at 499,999,999,999,999.9995, but their sum of
             // 999,999,999,999,999.999 does not, so the gross is named and not a line.
             l = {typed("NUT", "MAIN", 5, largest), typed("NUT", "SHOP", 5, largest)};
         },
         QStringLiteral("The gross total") + beyond, TradeField::Lines},
        {"the net beyond the range", K::Invoice, false,
         [&](H& h, L& l) {
             // The gross of five boxes fits and so does the shipping; only their sum goes beyond,
             // so the net is named.
             l = {typed("NUT", "MAIN", 5, largest)};
             h.Footer.shipping = db::Currency::max();
         },
         QStringLiteral("The net total") + beyond, TradeField::Lines},
        {"a quantity that is no number", K::Invoice, false,
         [](H&, L& l) {
             l.push_back(typed("BOLT", "SHOP", 1, "1", "PC"));
             // NaN compares false with any number, so a plain test for zero or for a range can let
             // it through. It sits on the second line to show that the message counts lines
             // properly.
             l.back().Qty = NAN;
         },
         "Line 2: the quantity is not a valid figure.", TradeField::Lines},
        {"the only line's quantity minus infinity", K::PurchaseOrder, false,
         [](H&, L& l) { l[0].Qty = -INFINITY; }, "Line 1: the quantity is not a valid figure.",
         TradeField::Lines},
        {"the delivery order's net beyond the range", K::DeliveryOrder, false,
         [&](H& h, L& l) {
             // The tax is a percentage: 100 on top of 499,999,999,999,999.9995 doubles it to
             // 999,999,999,999,999.999. A delivery order stores no totals, yet its net is still
             // held to the limit.
             l = {typed("NUT", "MAIN", 5, largest)};
             h.Footer.applyTax1 = true;
             h.Footer.tax1 = testsupport::money("100");
         },
         QStringLiteral("The net total") + beyond, TradeField::Lines},
        // The footer's products beyond 128 bits: -(2^64 - 2) x (2^64 + 2)
        // wrapped to 4, a net of 0.
        {"the smallest gross and discount at the largest taxes", K::PurchaseOrder, false,
         [&](H& h, L& l) {
             l = {typed("NUT", "MAIN", 1, "1")};
             // Amounts are whole ten-thousandths in 64 bits, so the largest is 2^63 - 1. Gross and
             // discount at minus that add up to -(2^64 - 2), the first factor named above.
             l[0].UPrice = l[0].Original_Price = l[0].ExtPrice = -db::Currency::max();
             h.Footer.discount = -db::Currency::max();
             h.Footer.applyTax1 = h.Footer.applyTax2 = true;
             h.Footer.tax1 = db::Currency::max();
             // The two taxes and the 100 per cent they are added to make the other factor. In
             // ten-thousandths that is 2 x (2^63 - 1) - 999,996 + 1,000,000 = 2^64 + 2.
             h.Footer.tax2 = db::Currency::max() - testsupport::money("99.9996");
         },
         QStringLiteral("The net total") + beyond, TradeField::Lines},
        // The header discount is zero or negative: above zero it would raise
        // the total it names a discount of.
        {"the largest gross, discount and taxes", K::PurchaseOrder, false,
         [&](H& h, L& l) {
             l = {typed("NUT", "MAIN", 1, "1")};
             l[0].UPrice = l[0].Original_Price = l[0].ExtPrice = db::Currency::max();
             // Gross and taxes are out of range here as well, but the discount's sign is what gets
             // reported, with the focus on the header. That check has to come before the net is
             // worked out.
             h.Footer.discount = db::Currency::max();
             h.Footer.applyTax1 = h.Footer.applyTax2 = true;
             h.Footer.tax1 = db::Currency::max();
             h.Footer.tax2 = db::Currency::max() - testsupport::money("99.9998");
         },
         QStringLiteral("The discount of 922,337,203,685,477.5807") + discountAboveZero,
         TradeField::Header},
        {"a discount amount above zero", K::Quotation, false,
         [&](H& h, L&) { h.Footer.discount = testsupport::money("2"); },
         QStringLiteral("The discount of 2.00") + discountAboveZero, TradeField::Header},
        {"a discount above zero on a delivery order, which takes none off", K::DeliveryOrder, false,
         [&](H& h, L&) { h.Footer.discount = testsupport::money("2"); }, QString(),
         TradeField::None},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const TradeDocumentKindInfo& kind = TradeKind(k.kind);
        const std::size_t i = std::size_t(k.kind);
        // Cleared for each case, because a Receive preference left over from a purchase order
        // would change what a later purchase order in the table is tested for.
        tctx.preferences.Issue = {};
        tctx.preferences.Receive = {};
        // A kind generates either a Receive or an Issue; the one it has a preference for decides
        // which flag the case sets.
        if (kind.receivePreference) {
            tctx.preferences.Receive[i] = k.generates;
        } else {
            tctx.preferences.Issue[i] = k.generates;
        }
        H h = k.kind == K::PurchaseOrder ? tradeHeader(k.kind, "V", "ACME") : tradeHeader(k.kind);
        L lines = {typed("NUT", "MAIN", 1, "3")};
        if (tctx.preferences.Issue[i]) {
            lines = tradePick({{lot, 1, "BOX"}});
        }
        k.spoil(h, lines);
        // Read afresh for each case, since the accepted documents in between do change the file.
        const QByteArray before = fileBytes();
        auto r = saveTrade(k.kind, h, lines);
        // An empty refusal marks a document that must be saved. It stays on file for the cases
        // that follow.
        if (k.refusal.isEmpty()) {
            EXPECT_TRUE(r.ok) << boxesOf(r).join('|').toStdString();
            continue;
        }
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(boxesOf(r), QStringList{k.refusal});
        EXPECT_EQ(r.focus, k.focus);
        EXPECT_EQ(fileBytes(), before);
    }
}

// Saves that each hold amounts within the range of money may add up
// beyond it in a running total: the save that would is refused whole, in
// words that name the total, and the file stays as it was (so it keeps
// opening). Each case on a company file of its own: an accepted save, then
// the one refused.
TEST_F(TradeTest, ASaveThatWouldTakeARunningTotalBeyondTheRangeIsRefusedByName) {
    // Nine at this price come to 899,999,999,999,999.9991, within the limit of
    // 922,337,203,685,477.5807. A second nine brings the running total to
    // 1,799,999,999,999,999.9982, so two saves that are each valid cannot both stand.
    const char* const largest = "99999999999999.9999";  // the largest cost the money edit takes
    const QString beyond = QStringLiteral(
        " would go beyond the largest amount there can be, 922,337,203,685,477.5807.");
    const auto stockSave = [this](StockDocumentKind kind, const char* item, const char* loc,
                                  double qty, const char* cost) {
        stock::StockDocumentHeader h = stocktest::header();
        // A receipt gets its number from the Receive counter here; the opening balance keeps the
        // header as stocktest::header gives it.
        if (kind == StockDocumentKind::Receive) {
            h.DocNo = NewDocumentCounter(c, kReceiveNumbering);
        }
        // The word "max" stands for the largest amount there is, which is more than the money edit
        // takes as text. The line is built with cost 0 and then given that amount directly. Its
        // quantity is 1, so the unit cost and the extended cost agree.
        const bool largestAmount = QByteArray(cost) == "max";
        stock::StockDocumentLine l = stocktest::line(item, loc, qty, largestAmount ? "0" : cost);
        if (largestAmount) {
            l.UCost = l.Original_Cost = l.ExtCost = db::Currency::max();
        }
        auto r = stock::SaveStockDocument(ctx, kind, h, {l});
        return std::make_pair(r.ok, boxesOf(r));
    };
    // A purchase order is saved for vendor ACME, other kinds for the default contact. The refusals
    // below name the party, so this choice shows up in their texts.
    const auto tradeSave = [this](K kind, const char* loc, double qty, const char* price) {
        const bool vendor = kind == K::PurchaseOrder;
        auto r = saveTrade(kind, vendor ? tradeHeader(kind, "V", "ACME") : tradeHeader(kind),
                           {typed("NUT", loc, qty, price)});
        return std::make_pair(r.ok, boxesOf(r));
    };
    using Save = std::function<std::pair<bool, QStringList>()>;
    // This and the two lambdas after it return a save to be run later, because the table is built
    // before any case has its company file. The inner lambda copies its arguments, which are gone
    // once the outer one returns.
    const auto receipt = [&](const char* loc, double qty, const char* cost) -> Save {
        return [=] { return stockSave(StockDocumentKind::Receive, "NUT", loc, qty, cost); };
    };
    const auto opening = [&](const char* loc, double qty, const char* cost) -> Save {
        return [=] { return stockSave(StockDocumentKind::OpeningBalance, "NUT", loc, qty, cost); };
    };
    const auto trade = [&](K kind, const char* loc, double qty, const char* price) -> Save {
        return [=] { return tradeSave(kind, loc, qty, price); };
    };
    const QString receiptBox =
        QStringLiteral("There is an error updating receipt for Item ID : NUT");
    // Two saves at one location overflow the inventory total, which is named first. At two
    // locations each inventory row stays at 899,999,999,999,999.9991, and only the contact's total
    // goes beyond, so this is what reaches the contact's refusal. The receipt of 1 followed by the
    // largest amount shows the limit passed by exactly 1.
    const struct {
        const char* what;
        Save first;
        Save second;
        QStringList refusal;
    } cases[] = {
        {"a receipt on a receipt",
         receipt("MAIN", 9, largest),
         receipt("MAIN", 9, largest),
         {receiptBox,
          QStringLiteral("The running total Inventory.PtdRecV of item NUT at location MAIN") +
              beyond}},
        {"the vendor's receipts at two locations",
         receipt("MAIN", 9, largest),
         receipt("SHOP", 9, largest),
         {receiptBox, QStringLiteral("The running total Contact.PtdRecV of vendor ACME") + beyond}},
        {"one receipt at the largest amount after another",
         receipt("MAIN", 1, "1"),
         receipt("MAIN", 1, "max"),
         {receiptBox,
          QStringLiteral("The running total Inventory.PtdRecV of item NUT at location MAIN") +
              beyond}},
        {"an opening balance on an opening balance",
         opening("MAIN", 9, largest),
         opening("MAIN", 9, largest),
         {QStringLiteral("There is an error updating stock-in item quantity for Item ID : NUT"),
          QStringLiteral("The running total Inventory.OpenCost of item NUT at location MAIN") +
              beyond}},
        {"a purchase order on a purchase order",
         trade(K::PurchaseOrder, "MAIN", 9, largest),
         trade(K::PurchaseOrder, "MAIN", 9, largest),
         {QStringLiteral("There is an error updating purchase order for Item ID : NUT"),
          QStringLiteral("The running total Inventory.PtdPurV of item NUT at location MAIN") +
              beyond}},
        {"an invoice on an invoice",
         trade(K::Invoice, "MAIN", 9, largest),
         trade(K::Invoice, "MAIN", 9, largest),
         {QStringLiteral("There is an error updating invoice for Item ID : NUT"),
          QStringLiteral("The running total Inventory.PtdInvV of item NUT at location MAIN") +
              beyond}},
        {"the customer's invoices at two locations",
         trade(K::Invoice, "MAIN", 9, largest),
         trade(K::Invoice, "SHOP", 9, largest),
         {QStringLiteral("There is an error updating invoice for Item ID : NUT"),
          QStringLiteral("The running total Contact.PtdInvV of customer JOE") + beyond}},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const QString file = dir.file(QStringLiteral("range%1.zqv").arg(++n));
        // The connection is shared with the fixture, so it has to let go of the previous file
        // before makeCompanyFile puts it on the new one. The number in the file name keeps the
        // cases apart.
        c.close();
        testsupport::makeCompanyFile(file, c);
        stocktest::buildCompany(c);
        // If the first save were refused, the second would meet an empty total and prove nothing,
        // hence the stop here.
        const auto [accepted, told] = k.first();
        ASSERT_TRUE(accepted) << told.join('|').toStdString();
        const auto onFile = [this] {
            return stocktest::snapshotOf(
                c, {"Company", "Inventory", "Item", "Contact", "StockIn", "Receive",
                    "ReceiveDetail", "OpeningBalance", "OpeningBalanceDetail", "Purchase",
                    "PurchaseDetail", "Invoice", "InvoiceDetail"});
        };
        const QString before = onFile();
        const auto [saved, boxes] = k.second();
        EXPECT_FALSE(saved);
        EXPECT_EQ(boxes, k.refusal);
        EXPECT_EQ(onFile(), before);
        // Every money value on file is one the program reads back.
        EXPECT_LE(value(QStringLiteral("SELECT MAX(MAX(ABS(PtdRecV), ABS(PtdPurV), ABS(PtdInvV), "
                                       "ABS(OpenCost))) FROM Inventory")),
                  db::Currency::kLargestStored);
    }
}

// Every running total a posting adds to, and every one a void takes back
// from, goes beyond the range of money only through a refusal that names
// it: the save or the void is refused whole and the file stays as it was.
// Each case on a company file of its own: the documents that stand, the
// total set where earlier documents would have left it (just within the
// range, either way), then the save or void that would take it beyond.
TEST_F(TradeTest, EveryRunningTotalOfASaveOrAVoidIsRefusedByNameBeyondTheRange) {
    // Nine at the largest cost the money edit takes: 899,999,999,999,999.9991,
    // within the range; twice that is not.
    const char* const largest = "99999999999999.9999";
    // Close to the limit but inside it, so that the value itself can be stored. Adding nine at the
    // largest cost gives 1,799,999,999,999,999.9991, well beyond; the voids use the same figure
    // with a minus sign.
    const char* const near = "9e14";
    const QString beyond = QStringLiteral(
        " would go beyond the largest amount there can be, 922,337,203,685,477.5807.");
    const auto total = [&](const char* name) {
        return QStringLiteral("The running total %1").arg(QLatin1String(name)) + beyond;
    };
    using Outcome = std::pair<bool, QStringList>;
    using Act = std::function<Outcome()>;
    // Generic because stock and trade calls return different result types; both have an ok flag
    // and can be given to boxesOf.
    const auto outcome = [](auto r) { return Outcome{r.ok, boxesOf(r)}; };
    // A lot of nine at the largest cost, at MAIN: by a receipt from ACME
    // or an opening balance.
    const auto lot = [&](StockDocumentKind kind = StockDocumentKind::Receive) {
        // The last argument of lotKey tells a receipt's lot from an opening balance's, so the key
        // follows the kind of document that made the lot.
        stockIn({stocktest::line("NUT", "MAIN", 9, largest)}, kind);
        return lotKey("NUT", "MAIN", kind == StockDocumentKind::Receive ? "R" : "O");
    };
    // The pick is made when the act runs, not when it is built. By then the total has been set
    // near its limit, and the pick reads the lot as it stands at that moment.
    const auto stockSave = [&](StockDocumentKind kind, qint64 key) {
        return [=, this] { return outcome(save(kind, pick({{key, 9, "BOX"}}))); };
    };
    const auto stockVoid = [&](StockDocumentKind kind, qint64 doc) {
        return [=, this] { return outcome(voidOf(kind, doc)); };
    };
    // A document that stands, then its void.
    const auto savedThenVoid = [&](StockDocumentKind kind) {
        // Two stages: the outer lambda saves the document while the totals are still ordinary, and
        // the act it returns only voids it. Were the save part of the act, it would run against
        // the total already set near its limit.
        return [=, this] {
            const qint64 key = lot();
            return stockVoid(kind, saved(kind, pick({{key, 9, "BOX"}})));
        };
    };
    // Here the receipt or opening balance itself is what gets voided, so no document takes from
    // its lot before the void.
    const auto receipt = [&](StockDocumentKind kind) {
        return [=, this] {
            return stockVoid(kind, stockIn({stocktest::line("NUT", "MAIN", 9, largest)}, kind));
        };
    };
    // This one is used as the before step itself, without a kind to choose. It checks with
    // EXPECT_TRUE because GoogleTest's ASSERT macros return without a value and cannot stand in a
    // lambda that returns an Act.
    const auto invoiceThenVoid = [&] {
        auto r = saveTrade(K::Invoice, tradeHeader(K::Invoice), {typed("NUT", "MAIN", 9, largest)});
        EXPECT_TRUE(r.ok) << boxesOf(r).join('|').toStdString();
        const qint64 doc = r.DocNo;
        return Act([=, this] { return outcome(trade::VoidDocument(tctx, K::Invoice, doc)); });
    };
    const QString issueBox = QStringLiteral("There is an error updating issue for Item ID : NUT");
    const QString transferBox =
        QStringLiteral("There is an error updating transfer for Item ID : NUT");
    const QString adjustmentBox =
        QStringLiteral("There is an error updating adjustment for Item ID : NUT");
    // Table, column and where name the single total that is pushed near its limit; the others keep
    // what the documents posted. So the refusal shows that this very total is checked. A save adds
    // and meets the limit from below, while a void takes away and meets it on the negative side,
    // which is what negative selects.
    const struct {
        const char* what;
        std::function<Act()> before;  // makes what stands, gives the act refused
        const char* table;            // the total set near the end of the range
        const char* column;
        const char* where;
        bool negative;
        QStringList refusal;
    } cases[] = {
        // Postings.
        {"an issue on the location's issues",
         [&] { return stockSave(StockDocumentKind::Issue, lot()); },
         "Inventory",
         "PtdIssV",
         "LocID = 'MAIN'",
         false,
         {issueBox, total("Inventory.PtdIssV of item NUT at location MAIN")}},
        {"an issue on the customer's issues",
         [&] { return stockSave(StockDocumentKind::Issue, lot()); },
         "Contact",
         "PtdIssV",
         "ID = 'JOE'",
         false,
         {issueBox, total("Contact.PtdIssV of customer JOE")}},
        {"a transfer on the transfers out",
         [&] { return stockSave(StockDocumentKind::Transfer, lot()); },
         "Inventory",
         "PtdTrnOV",
         "LocID = 'MAIN'",
         false,
         {transferBox, total("Inventory.PtdTrnOV of item NUT at location MAIN")}},
        {"a transfer on the transfers in",
         [&] { return stockSave(StockDocumentKind::Transfer, lot()); },
         "Inventory",
         "PtdTrnIV",
         "LocID = 'SHOP'",
         false,
         {transferBox, total("Inventory.PtdTrnIV of item NUT at location SHOP")}},
        {"an adjustment on the adjustments",
         [&] { return stockSave(StockDocumentKind::Adjustment, lot()); },
         "Inventory",
         "PtdAdjV",
         "LocID = 'MAIN'",
         false,
         {adjustmentBox, total("Inventory.PtdAdjV of item NUT at location MAIN")}},
        {"an opening balance on the item's openings",
         [&] {
             // An opening balance makes its own lot, so nothing has to be saved beforehand and the
             // step only hands back the act. The captures are by value because the act outlives
             // the lambda that builds it.
             return Act([this, outcome] {
                 return outcome(stock::SaveStockDocument(
                     ctx, StockDocumentKind::OpeningBalance, stocktest::header(),
                     {stocktest::line("NUT", "MAIN", 9, "99999999999999.9999")}));
             });
         },
         "Item",
         "OpenCost",
         "ItemID = 'NUT'",
         false,
         {QStringLiteral("There is an error updating stock-in item quantity for Item ID : NUT"),
          total("Item.OpenCost of item NUT")}},
        // Voids.
        {"the void of a receipt",
         receipt(StockDocumentKind::Receive),
         "Inventory",
         "PtdRecV",
         "LocID = 'MAIN'",
         true,
         {total("Inventory.PtdRecV of item NUT at location MAIN")}},
        {"the void of a receipt from the vendor",
         receipt(StockDocumentKind::Receive),
         "Contact",
         "PtdRecV",
         "ID = 'ACME'",
         true,
         {total("Contact.PtdRecV of vendor ACME")}},
        {"the void of an opening balance",
         receipt(StockDocumentKind::OpeningBalance),
         "Inventory",
         "OpenCost",
         "LocID = 'MAIN'",
         true,
         {total("Inventory.OpenCost of item NUT at location MAIN")}},
        {"the void of an opening balance of the item",
         receipt(StockDocumentKind::OpeningBalance),
         "Item",
         "OpenCost",
         "ItemID = 'NUT'",
         true,
         {total("Item.OpenCost of item NUT")}},
        {"the void of an issue",
         savedThenVoid(StockDocumentKind::Issue),
         "Inventory",
         "PtdIssV",
         "LocID = 'MAIN'",
         true,
         {total("Inventory.PtdIssV of item NUT at location MAIN")}},
        {"the void of an issue to the customer",
         savedThenVoid(StockDocumentKind::Issue),
         "Contact",
         "PtdIssV",
         "ID = 'JOE'",
         true,
         {total("Contact.PtdIssV of customer JOE")}},
        {"the void of a transfer, out",
         savedThenVoid(StockDocumentKind::Transfer),
         "Inventory",
         "PtdTrnOV",
         "LocID = 'MAIN'",
         true,
         {transferBox, total("Inventory.PtdTrnOV of item NUT at location MAIN")}},
        {"the void of a transfer, in",
         savedThenVoid(StockDocumentKind::Transfer),
         "Inventory",
         "PtdTrnIV",
         "LocID = 'SHOP'",
         true,
         {transferBox, total("Inventory.PtdTrnIV of item NUT at location SHOP")}},
        {"the void of an adjustment",
         savedThenVoid(StockDocumentKind::Adjustment),
         "Inventory",
         "PtdAdjV",
         "LocID = 'MAIN'",
         true,
         {adjustmentBox, total("Inventory.PtdAdjV of item NUT at location MAIN")}},
        {"the void of an invoice",
         invoiceThenVoid,
         "Inventory",
         "PtdInvV",
         "LocID = 'MAIN'",
         true,
         {total("Inventory.PtdInvV of item NUT at location MAIN")}},
        {"the void of an invoice to the customer",
         invoiceThenVoid,
         "Contact",
         "PtdInvV",
         "ID = 'JOE'",
         true,
         {total("Contact.PtdInvV of customer JOE")}},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const QString file = dir.file(QStringLiteral("totals%1.zqv").arg(++n));
        c.close();
        testsupport::makeCompanyFile(file, c);
        stocktest::buildCompany(c);
        // This must come before the UPDATE below. The standing documents are posted to the
        // ordinary totals first, and the UPDATE then overwrites one of those totals; the other way
        // round they would be refused themselves.
        const Act act = k.before();
        // Where earlier documents would have left it: beyond it by what the
        // refused document adds (a save) or takes back (a void).
        const QString table = QLatin1String(k.table);
        const QString column = QLatin1String(k.column);
        // Contact rows belong to no item, so the item condition applies only to Inventory and
        // Item.
        const QString itemCondition =
            table == QLatin1String("Contact") ? QString() : QStringLiteral(" AND ItemID = 'NUT'");
        // The count of changed rows must be 1. A condition that matched nothing would leave the
        // total small, and the act would then succeed for a reason hard to see.
        ASSERT_EQ(c.exec(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4%5")
                             .arg(table, column,
                                  k.negative ? QStringLiteral("-") + QLatin1String(near)
                                             : QLatin1String(near),
                                  QLatin1String(k.where), itemCondition)),
                  1);
        const auto onFile = [this] {
            return stocktest::snapshotOf(
                c, {"Company", "Inventory", "Item", "Contact", "StockIn", "StockOut", "Receive",
                    "ReceiveDetail", "OpeningBalance", "OpeningBalanceDetail", "Issue",
                    "IssueDetail", "Transfer", "TransferDetail", "Adjustment", "AdjustmentDetail",
                    "Invoice", "InvoiceDetail"});
        };
        const QString before = onFile();
        // For a void, -900,000,000,000,000 less 899,999,999,999,999.9991 is beyond the negative
        // end. Some voids report only the total and others put the line's own message first, so
        // the texts are compared as a whole list.
        const auto [done, boxes] = act();
        EXPECT_FALSE(done);
        EXPECT_EQ(boxes, k.refusal);
        EXPECT_EQ(onFile(), before);
    }
}

// A counter no number can follow, and a generated document's reference
// too long for its field, are told in words that name them; nothing is
// written.
TEST_F(TradeTest, NumbersThatCannotBeStoredAreToldByName) {
    stockIn({stocktest::line("NUT", "MAIN", 10, "2.00", "BOX")});
    const qint64 lot = lotKey("NUT", "MAIN");
    tctx.preferences.Issue[std::size_t(K::Invoice)] = true;
    // The largest number is 9223372036854775807, the top of a signed 64-bit integer; adding 1 for
    // the next counter would overflow. The refusal has to name whose counter it is, the invoice's
    // or the generated Issue's.
    const struct {
        const char* what;
        const char* company;  // the Company row's columns as they are set
        bool recover;         // the number shown is not the counter any more
        // In the last case the prefix "Inv #: " has 7 characters and the number 14 digits, which
        // makes 21 where the field holds 20. The text counts them for the user and points to the
        // prefix, which can be shortened.
        QString refusal;
    } cases[] = {
        {"the invoice counter at its largest", "InvDocNo = 9223372036854775807", false,
         QStringLiteral("The Invoice no 9223372036854775807 cannot be followed by another number. "
                        "Please set the Invoice no to a new value in Company Info.")},
        {"the generated issue's counter at its largest", "IssDocNo = 9223372036854775807", false,
         QStringLiteral("The Issue no 9223372036854775807 cannot be followed by another number. "
                        "Please set the Issue no to a new value in Company Info.")},
        {"a recovered number at its largest", "InvDocNo = 5", true,
         QStringLiteral("The Invoice no 9223372036854775807 cannot be followed by another number. "
                        "Please set the Invoice no to a new value in Company Info.")},
        {"a reference beyond its width", "InvPre = 'Inv #: ', InvDocNo = 12345678901234", false,
         QStringLiteral("The Ref No of the generated Issue, \"Inv #: 12345678901234\", may hold "
                        "at most 20 characters; it has 21. Please shorten the Invoice prefix in "
                        "Company Info.")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The columns a case may change go back to plain values first, and its own setting
        // follows. Invoices are deleted too, because the recovery case leaves one with the highest
        // number, and that would sway the search for a free number in the next case.
        c.exec(QStringLiteral("UPDATE Company SET InvPre = '', InvDocNo = 1, IssDocNo = 1"));
        c.exec(QStringLiteral("DELETE FROM Invoice"));
        c.exec(QStringLiteral("UPDATE Company SET ") + QLatin1String(k.company));
        trade::TradeDocumentHeader h = tradeHeader(K::Invoice);
        if (k.recover) {
            // Another workstation saved the highest number there can be.
            c.exec(
                QStringLiteral("INSERT INTO Invoice (DocNo, Type, ID) VALUES "
                               "(9223372036854775807, 'C', 'JOE')"));
            // The header shows 4 while the counter stands at 5, so the save looks for a number
            // above the highest on file. That one is already the largest possible, and the message
            // names it instead of 4 or 5.
            h.DocNo = 4;
        }
        const QByteArray before = fileBytes();
        auto r = saveTrade(K::Invoice, h, tradePick({{lot, 1, "BOX"}}));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(boxesOf(r), QStringList{k.refusal});
        EXPECT_EQ(fileBytes(), before);
    }
}

// The delivery order keeps no totals of its own; the Issue it generates
// takes them from its footer as they stand: the lines' gross and the net
// after its discount and taxes.
TEST_F(TradeTest, ADeliveryOrdersIssueTakesItsFootersGrossAndNet) {
    stockIn({stocktest::line("NUT", "MAIN", 10, "2.00", "BOX")});
    const qint64 lot = lotKey("NUT", "MAIN");
    // Two boxes at this price give the 10 that the footer below states as its gross.
    c.exec(QStringLiteral("UPDATE Item SET UPrice = 5"));
    tctx.preferences.Issue[std::size_t(K::DeliveryOrder)] = true;
    trade::TradeDocumentHeader h = tradeHeader(K::DeliveryOrder);
    // The figures belong together: 10 less 5 per cent is 9.50, and 10 per cent tax on that adds
    // 0.95, giving 10.45. The discount amount is negative because it is added to the gross.
    h.Footer.gross = testsupport::money("10");
    h.Footer.discPercent = testsupport::money("5");
    h.Footer.discount = testsupport::money("-0.5");
    h.Footer.applyTax1 = true;
    h.Footer.tax1 = testsupport::money("10");
    h.Footer.net = testsupport::money("10.45");
    auto r = saveTrade(K::DeliveryOrder, h, tradePick({{lot, 2, "BOX"}}));
    ASSERT_TRUE(r.ok) << boxesOf(r).join('|').toStdString();
    // Generated says which kind of document was made and GeneratedDocNo its number, by which the
    // Issue is read back below.
    ASSERT_EQ(r.Generated, StockDocumentKind::Issue);
    EXPECT_EQ(
        value(QStringLiteral("SELECT GrossTotal FROM Issue WHERE DocNo = ?"), {r.GeneratedDocNo}),
        10);
    EXPECT_EQ(
        value(QStringLiteral("SELECT NetTotal FROM Issue WHERE DocNo = ?"), {r.GeneratedDocNo}),
        10.45);
}

// The form hands over its buffer: the lines as the buffer holds them,
// each pick completed from what Confirm read of its lot.
TEST_F(TradeTest, BufferLinesWithTheirConfirmedPicksSaveAsAnIssue) {
    stockIn({stocktest::line("NUT", "MAIN", 10, "2.00", "BOX")});
    const qint64 lot = lotKey("NUT", "MAIN");
    c.exec(QStringLiteral("UPDATE Item SET UPrice = 4"));
    const std::vector<TradeDocumentLine> confirmed = tradePick({{lot, 3, "BOX"}});
    TLineEngine engine;
    engine.setConnection(&c);
    engine.clear();
    db::DataSet& buffer = engine.tblDocDetails;
    {
        // While this guard lives, setting a field does not run the line engine's handlers, so the
        // values stay exactly as written and their order does not matter. The inner block ends it
        // before the buffer is read.
        const db::FieldHandlerDetach quiet(buffer, TLineEngine::handlerFields());
        const TradeDocumentLine& l = confirmed[0];
        buffer.append();
        buffer.setValue(QStringLiteral("ItemID"), l.ItemID);
        buffer.setValue(QStringLiteral("LocID"), l.LocID);
        buffer.setValue(QStringLiteral("UOM"), l.UOM);
        buffer.setValue(QStringLiteral("Qty"), l.Qty);
        buffer.setValue(QStringLiteral("Factor"), l.Factor);
        buffer.setValue(QStringLiteral("UPrice"), QVariant::fromValue(l.UPrice));
        buffer.setValue(QStringLiteral("ExtPrice"), QVariant::fromValue(l.ExtPrice));
        buffer.setValue(QStringLiteral("StockInKey"), l.StockInKey);
        buffer.post();
    }
    // The buffer was given no balance or lot cost, so the line comes back with its price, 3 x 4 =
    // 12, but with a Balance of 0.
    std::vector<TradeDocumentLine> lines = trade::TradeBufferLines(buffer);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].ExtPrice, testsupport::money("12"));
    EXPECT_EQ(lines[0].Balance, 0);
    // Fills in what Confirm read of the lot: a balance of 10 and a cost of 2.00. The save needs
    // them, since a Balance that differs from the lot's is treated as a lot changed since it was
    // read.
    trade::AttachPicks(lines, confirmed);
    EXPECT_EQ(lines[0].Balance, 10);
    EXPECT_EQ(lines[0].New_Cost, testsupport::money("2"));
    tctx.preferences.Issue[std::size_t(K::Invoice)] = true;
    auto r = saveTrade(K::Invoice, tradeHeader(K::Invoice), lines);
    ASSERT_TRUE(r.ok) << boxesOf(r).join('|').toStdString();
    // The three boxes of the line have left the lot: 10 - 3 = 7.
    EXPECT_EQ(lotValue(lot, "Balance"), 7);
}

}  // namespace
