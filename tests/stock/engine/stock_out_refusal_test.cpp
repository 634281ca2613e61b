/*
 * Drives stock-out saves that the engine must refuse and checks that a refusal gives one message
 * box and leaves the database unchanged. The first test takes a valid pick of 4 from a lot of 10,
 * spoils it or its header in one way per case, and compares text, focus field and snapshot. The
 * second lets two connections pick from the same lot, so the later save works from an outdated
 * balance, then picks again and succeeds. Snapshots are taken after the setup that moves document
 * counters, because a later comparison would otherwise see the drawn numbers as changes.
 */
#include "tests/stock/engine/stock_out_test_support.h"

#include <functional>

using stock::StockDocumentKind;
using stock::StockField;
using namespace stocktest;

namespace {

class StockOutRefusals : public StockOutTest {
  protected:
    // The base SetUp has to come first, since stockIn and lotKey work on its ctx and c.
    void SetUp() override {
        StockOutTest::SetUp();
        stockIn({line("BOLT", "MAIN", 10, "1.00", "PC"), line("BOLT", "SHOP", 5, "1.00", "PC")});
        mainLot = lotKey("BOLT", "MAIN");
    }
    qint64 mainLot = 0;
};

// Every refusal leaves the file as it was and names what to fix.
TEST_F(StockOutRefusals, BadPicksAreRefusedBeforeAnythingIsWritten) {
    // from and to matter only for transfers; outHeader ignores them for the other two kinds.
    struct Case {
        const char* what;
        StockDocumentKind kind;
        const char* from;
        const char* to;
        // Runs on lines the offset page has already confirmed. The page cuts a quantity down to
        // the lot's balance, so an excess such as 11 from a lot of 10 can only be put in
        // afterwards.
        std::function<void(std::vector<stock::StockDocumentLine>&)> spoil;
        const char* text;  // the start of the message
        StockField focus;
    };
    // For cases whose fault lies in the header, where the picked line stays valid.
    const auto none = [](std::vector<stock::StockDocumentLine>&) {};
    const Case cases[] = {
        {"a typed line without a lot", StockDocumentKind::Issue, "MAIN", "SHOP",
         [](auto& lines) { lines[0].StockInKey = 0; },
         "Line 1: BOLT takes from no lot. Please pick it on the offset page.", StockField::Lines},
        {"a negative adjustment", StockDocumentKind::Adjustment, "MAIN", "SHOP",
         [](auto& lines) { lines[0].Qty = -2; }, "Line 1: the quantity must be above 0.",
         StockField::Lines},
        {"more than the balance read", StockDocumentKind::Issue, "MAIN", "SHOP",
         [](auto& lines) { lines[0].Qty = 11; },
         "Line 1: BOLT takes more than its lot holds at MAIN.", StockField::Lines},
        {"two lines over one lot's balance", StockDocumentKind::Adjustment, "MAIN", "SHOP",
         [](auto& lines) {
             lines[0].Qty = 6;
             lines.push_back(lines[0]);
         },
         "Line 2: BOLT takes more than its lot holds at MAIN.", StockField::Lines},
        {"a unit that is not the lot's", StockDocumentKind::Issue, "MAIN", "SHOP",
         [](auto& lines) { lines[0].Factor = 12; },
         "Line 1: the unit PC does not agree with the lot's unit.", StockField::Lines},
        {"a transfer lot not at the from-location", StockDocumentKind::Transfer, "SHOP", "MAIN",
         none, "Line 1: the lot of BOLT is at location MAIN, not at the from-location SHOP.",
         StockField::Lines},
        {"equal locations in another case", StockDocumentKind::Transfer, "MAIN", "main", none,
         "Please select a different target location ID.", StockField::LocTo},
        {"no from-location", StockDocumentKind::Transfer, "", "SHOP", none,
         "Please select a proper location from where you want to initiate this transfer.",
         StockField::LocFrom},
        {"no to-location", StockDocumentKind::Transfer, "MAIN", " ", none,
         "Please select a proper location to where you want to initiate this transfer.",
         StockField::LocTo},
        {"a to-location not on file", StockDocumentKind::Transfer, "MAIN", "ATTIC", none,
         "Location \"ATTIC\" is not on file.", StockField::LocTo},
    };
    // The counters start at their first number once, at the first New.
    outHeader(StockDocumentKind::Issue);
    outHeader(StockDocumentKind::Transfer);
    // save() builds a new header for each case and may ask for a number again, so the snapshot has
    // to hold through those draws as well.
    const QString before = snapshot(c);
    for (const Case& k : cases) {
        // Picked anew for each case, so one case's spoiling can't reach the next.
        std::vector<stock::StockDocumentLine> lines = pick({{mainLot, 4, "PC"}});
        k.spoil(lines);
        const std::vector<stock::StockDocumentLine> given = lines;
        auto r = save(k.kind, lines, k.from, k.to);
        EXPECT_FALSE(r.ok) << k.what;
        EXPECT_EQ(r.focus, k.focus) << k.what;
        const QStringList boxes = boxesOf(r);
        // Stops the test here, because boxes[0] below needs an entry.
        ASSERT_EQ(boxes.size(), 1) << k.what;
        EXPECT_EQ(boxes[0], QLatin1String(k.text)) << k.what;
        EXPECT_EQ(snapshot(c), before) << k.what;
        EXPECT_EQ(value("SELECT (SELECT count(*) FROM Issue) + (SELECT count(*) FROM Transfer) + "
                        "(SELECT count(*) FROM Adjustment)"),
                  0)
            << k.what;
        EXPECT_EQ(lines.size(), given.size()) << k.what;
    }
}

// Two workstations pick from one lot; the second save finds the lot
// changed, writes nothing and says which lot to pick again.
TEST_F(StockOutRefusals, TheSecondSaveFromOneLotFailsWholeWithTheStaleLotMessage) {
    db::Connection other;
    other.open(c.path());
    stock::StockDocumentContext otherCtx = ctx;
    otherCtx.company = &other;
    // Both picks come before either save, so both lines carry a balance of 10. Their 3 would still
    // fit in the 6 left after the first save; it is the changed balance that gets them refused,
    // not a shortage.
    const std::vector<stock::StockDocumentLine> mine = pick({{mainLot, 4, "PC"}});
    const std::vector<stock::StockDocumentLine> theirs = pick({{mainLot, 3, "PC"}}, &other);

    saved(StockDocumentKind::Issue, mine);
    const QString before = snapshot(c);
    // An adjustment header draws no counter, so building it after the snapshot doesn't disturb the
    // comparison.
    stock::StockDocumentHeader h = outHeader(StockDocumentKind::Adjustment);
    auto r = stock::SaveStockDocument(otherCtx, StockDocumentKind::Adjustment, h, theirs);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(boxesOf(r), QStringList{"Some of the offset items' quantity may have been changed "
                                      "by other networked users. Please try to offset again.\n\n"
                                      "Item ID : BOLT, Location : MAIN"});
    EXPECT_EQ(snapshot(c), before);
    EXPECT_EQ(value("SELECT count(*) FROM Adjustment"), 0);
    EXPECT_EQ(lotValue(mainLot, "Balance"), 6);

    // Picked again on the re-read page, within the 6 left, the lines save.
    std::vector<stock::StockDocumentLine> again = theirs;
    // Asks for more than is left on purpose: the page reads a balance of 6 and lowers the 8 to it.
    again[0].Qty = 8;
    again = repick(again, &other);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].Qty, 6);
    EXPECT_EQ(again[0].Balance, 6);
    auto retried = stock::SaveStockDocument(otherCtx, StockDocumentKind::Adjustment, h, again);
    EXPECT_TRUE(retried.ok) << boxesOf(retried).join('|').toStdString();
    EXPECT_EQ(lotValue(mainLot, "Balance"), 0);
}

}  // namespace
