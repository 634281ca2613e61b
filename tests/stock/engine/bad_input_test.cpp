// Saves refused before anything is written: the header checks of the
// kinds, and input the file cannot hold, named by field instead of
// SQLite's words. A save failing midway leaves the file as it was.

#include "data/document_numbering.h"
#include "tests/stock/engine/stock_engine_test_support.h"

#include <cmath>

using stock::StockDocumentKind;
using stock::StockField;
using testsupport::money;
using namespace stocktest;

namespace {

class BadInput : public EngineTest {};

TEST_F(BadInput, RefusalsNameTheFieldAndWriteNothing) {
    struct Case {
        const char* what;
        StockDocumentKind kind;
        std::function<void(stock::StockDocumentHeader&, std::vector<stock::StockDocumentLine>&)>
            spoil;
        const char* message;
        StockField focus;
        int line;
    };
    const QString longText(21, QLatin1Char('x'));
    const Case cases[] = {
        {"no contact type", StockDocumentKind::Receive, [](auto& h, auto&) { h.Type.clear(); },
         "Please select a proper target.", StockField::ContactType, -1},
        {"no vendor", StockDocumentKind::Receive, [](auto& h, auto&) { h.ID.clear(); },
         "Please select a valid vendor ID.", StockField::Contact, -1},
        {"no customer", StockDocumentKind::Receive,
         [](auto& h, auto&) {
             h.Type = QStringLiteral("C");
             h.ID = QStringLiteral("  ");
         },
         "Please select a valid customer ID.", StockField::Contact, -1},
        {"unknown vendor", StockDocumentKind::OpeningBalance,
         [](auto& h, auto&) { h.ID = QStringLiteral("NOBODY"); },
         "The vendor ID \"NOBODY\" is not on file. Please select a valid vendor ID.",
         StockField::Contact, -1},
        {"only empty lines", StockDocumentKind::Receive,
         [](auto&, auto& l) {
             l[0].ItemID.clear();
             l[1].Qty = 0;
         },
         "There is no detail items yet.", StockField::Lines, -1},
        {"unknown item", StockDocumentKind::Receive,
         [](auto&, auto& l) { l[1].ItemID = QStringLiteral("SCREW"); },
         "Line 2: Item ID \"SCREW\" is not on file.", StockField::Lines, 1},
        {"unknown location", StockDocumentKind::OpeningBalance,
         [](auto&, auto& l) { l[0].LocID = QStringLiteral("ROOF"); },
         "Line 1: Location \"ROOF\" is not on file.", StockField::Lines, 0},
        {"no location", StockDocumentKind::Receive, [](auto&, auto& l) { l[1].LocID.clear(); },
         "Line 2: please choose a location.", StockField::Lines, 1},
        {"reference too long", StockDocumentKind::Receive,
         [&](auto& h, auto&) { h.RefNo = longText; },
         "Ref No may hold at most 20 characters; \"xxxxxxxxxxxxxxxxxxxxx\" has 21.",
         StockField::RefNo, -1},
        {"batch too long", StockDocumentKind::OpeningBalance,
         [&](auto&, auto& l) { l[1].Batch = longText; },
         "Line 2: Batch may hold at most 20 characters; \"xxxxxxxxxxxxxxxxxxxxx\" has 21.",
         StockField::Lines, 1},
        {"no factor", StockDocumentKind::Receive, [](auto&, auto& l) { l[0].Factor = 0; },
         "Line 1: the unit's factor must be above 0.", StockField::Lines, 0},
        // A lot at a cost below 0 is one no valuation can use.
        {"negative cost on a receipt", StockDocumentKind::Receive,
         [](auto&, auto& l) { l[1] = line("BOLT", "SHOP", 2, "-10", "PC"); },
         "Line 2: the unit cost of BOLT must not be below 0.", StockField::Lines, 1},
        {"negative cost on an opening balance", StockDocumentKind::OpeningBalance,
         [](auto&, auto& l) { l[0] = line("NUT", "MAIN", 3, "-0.0001"); },
         "Line 1: the unit cost of NUT must not be below 0.", StockField::Lines, 0},
        // Figures that would leave OnHand infinite.
        {"infinite quantity", StockDocumentKind::Receive,
         [](auto&, auto& l) { l[1].Qty = INFINITY; }, "Line 2: the quantity is not a valid figure.",
         StockField::Lines, 1},
        // Neither dropped as an empty line, beside a good one or alone.
        {"quantity that is no number", StockDocumentKind::Receive,
         [](auto&, auto& l) { l[1].Qty = NAN; }, "Line 2: the quantity is not a valid figure.",
         StockField::Lines, 1},
        {"quantity of minus infinity", StockDocumentKind::OpeningBalance,
         [](auto&, auto& l) { l[0].Qty = -INFINITY; },
         "Line 1: the quantity is not a valid figure.", StockField::Lines, 0},
        {"the only line's quantity no number", StockDocumentKind::Receive,
         [](auto&, auto& l) {
             l.pop_back();
             l[0].Qty = NAN;
         },
         "Line 1: the quantity is not a valid figure.", StockField::Lines, 0},
        {"infinite factor", StockDocumentKind::OpeningBalance,
         [](auto&, auto& l) { l[0].Factor = INFINITY; },
         "Line 1: the factor inf of unit BOX cannot convert to the item's base unit. Please "
         "correct the unit's conversion.",
         StockField::Lines, 0},
        {"factor whose reverse is infinite", StockDocumentKind::Receive,
         [](auto&, auto& l) { l[0].Factor = 1e-320; },
         "Line 1: the factor 1e-320 of unit BOX cannot convert to the item's base unit. Please "
         "correct the unit's conversion.",
         StockField::Lines, 0},
        {"quantity too large for its factor", StockDocumentKind::Receive,
         [](auto&, auto& l) {
             l[1].Qty = 1e300;
             l[1].Factor = 1e-10;
         },
         "Line 2: the quantity is too large for the factor of unit PC.", StockField::Lines, 1},
        // Amounts beyond the range of money: the largest cost the money edit
        // takes, ten times over, was clamped; two lines of it wrapped the
        // gross below 0.
        {"extended amount beyond the range", StockDocumentKind::Receive,
         [](auto&, auto& l) {
             for (auto& one : l) {
                 one.UCost = money("99999999999999.9999");
                 one.Qty = 10;
                 one.ExtCost = db::Currency::max();
             }
         },
         "Line 1: the extended amount of NUT is beyond the largest amount there can be, "
         "922,337,203,685,477.5807.",
         StockField::Lines, 0},
        {"amount per base unit beyond the range", StockDocumentKind::OpeningBalance,
         [](auto&, auto& l) {
             l[1] = line("BOLT", "SHOP", 1, "99999999999999.9999", "PC");
             l[1].Factor = 10;
         },
         "Line 2: the amount per base unit of BOLT is beyond the largest amount there can be, "
         "922,337,203,685,477.5807.",
         StockField::Lines, 1},
        {"gross total beyond the range", StockDocumentKind::OpeningBalance,
         [](auto&, auto& l) {
             l[0] = line("NUT", "MAIN", 5, "99999999999999.9999");
             l[1] = line("BOLT", "SHOP", 5, "99999999999999.9999", "PC");
         },
         "The gross total is beyond the largest amount there can be, 922,337,203,685,477.5807.",
         StockField::Lines, -1},
        {"net total beyond the range", StockDocumentKind::Receive,
         [](auto& h, auto& l) {
             l[0] = line("NUT", "MAIN", 5, "99999999999999.9999");
             h.ApplyTax1 = true;
             h.Tax1Pct = money("100");
         },
         "The net total is beyond the largest amount there can be, 922,337,203,685,477.5807.",
         StockField::Lines, -1},
        // The header discount is zero or negative: above zero it would raise
        // the total it names a discount of.
        {"a discount amount above zero", StockDocumentKind::Receive,
         [](auto& h, auto&) {
             h.Discount = money("-15.3846");
             h.DiscountAmount = money("2");
         },
         "The discount of 2.00 would add to the total instead of taking from it. Please change "
         "the Discount % or the Discount.",
         StockField::Discount, -1},
        // Whose net's product wrapped to -3,689,348,814.7419 and was stored.
        {"the largest gross, discount and taxes", StockDocumentKind::Receive,
         [](auto& h, auto& l) {
             l = {line("NUT", "MAIN", 1, "1")};
             l[0].UCost = l[0].Original_Cost = l[0].ExtCost = db::Currency::max();
             h.DiscountAmount = db::Currency::max();
             h.ApplyTax1 = h.ApplyTax2 = true;
             h.Tax1Pct = db::Currency::max();
             h.Tax2Pct = db::Currency::max() - money("99.9998");
         },
         "The discount of 922,337,203,685,477.5807 would add to the total instead of taking from "
         "it. Please change the Discount % or the Discount.",
         StockField::Discount, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        stock::StockDocumentHeader h = header();
        h.DocNo = NewDocumentCounter(c, kReceiveNumbering);
        std::vector<stock::StockDocumentLine> lines{line("NUT", "MAIN", 3, "1"),
                                                    line("BOLT", "SHOP", 2, "1", "PC")};
        k.spoil(h, lines);
        const QString before = snapshot(c);
        auto r = stock::SaveStockDocument(ctx, k.kind, h, lines);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(boxesOf(r), QStringList{QLatin1String(k.message)});
        EXPECT_EQ(r.focus, k.focus);
        EXPECT_EQ(r.line, k.line);
        EXPECT_EQ(snapshot(c), before);
    }
}

TEST_F(BadInput, TextsAreTrimmedAndEmptyLinesDropped) {
    stock::StockDocumentHeader h = header();
    h.DocNo = NewDocumentCounter(c, kReceiveNumbering);
    h.ID = QStringLiteral(" ACME ");
    h.RefNo = QStringLiteral("  PO-7   ");
    auto padded = line("NUT", "MAIN", 1, "1");
    padded.ItemID = QStringLiteral(" NUT");
    padded.Batch = QStringLiteral("B1   ");
    const auto r = stock::SaveStockDocument(
        ctx, StockDocumentKind::Receive, h,
        {line("", "MAIN", 5, "1"), padded, line("BOLT", "MAIN", -2, "1", "PC")});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT RefNo || '/' || ID FROM Receive")).toString(),
              QStringLiteral("PO-7/ACME"));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT group_concat(Num || ItemID || Batch) FROM "
                                      "ReceiveDetail"))
                  .toString(),
              QStringLiteral("1NUTB1"));
}

// A posting failing on the second line: its routine's message, then the
// error's text; the first line's writes are gone with the rest.
TEST_F(BadInput, APostingFailureMidwayLeavesTheFileAsItWas) {
    ctx.preferences.Rec_HisPrice = true;
    c.exec(QStringLiteral("DELETE FROM PriceSchedule WHERE ItemID = 'BOLT'"));
    stock::StockDocumentHeader h = header();
    h.DocNo = NewDocumentCounter(c, kReceiveNumbering);
    const QByteArray before = fileBytes();
    auto r =
        stock::SaveStockDocument(ctx, StockDocumentKind::Receive, h,
                                 {line("NUT", "MAIN", 3, "1"), line("BOLT", "SHOP", 2, "1", "PC")});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(boxesOf(r), (QStringList{QStringLiteral("There is an error updating receipt for "
                                                      "Item ID : BOLT"),
                                       QStringLiteral("A record in price schedule is missing.")}));
    EXPECT_TRUE(fileBytes() == before);
}

}  // namespace
