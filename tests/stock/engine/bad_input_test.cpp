// Saves refused before anything is written: the header checks of the
// kinds, and input the file cannot hold, named by field instead of
// SQLite's words. A save failing midway leaves the file as it was.

#include "data/document_numbering.h"
#include "tests/stock/engine/stock_engine_test_support.h"

using stock::StockDocumentKind;
using stock::StockField;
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
