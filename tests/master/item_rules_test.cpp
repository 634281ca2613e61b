/*
 * Checks the rules for item cards: validation, the price and margin sums, saving, key changes,
 * deleting, searching and pictures. Card checks and price sums are called directly on values,
 * while the other tests run against a temporary company file with two locations, three customers
 * and one vendor. There a card goes through SaveItem, which writes the item together with its
 * Inventory and PriceSchedule rows, the dense rows, and the tests read the tables back by SQL. An
 * edit or delete works on the row that the items dataset stands on, so tests call Company::show
 * first. Refused operations are checked by comparing the bytes of the whole file before and after.
 */
#include "master/rules/item_rules.h"

#include "master/rules/dense_rows.h"
#include "tests/master/master_test_support.h"

#include <QSignalSpy>

namespace {

using db::Currency;
using mastertest::S;
using testsupport::money;

// Gives each test a fresh company file that has units, locations and partners but no items, so row
// counts can be stated exactly.
class ItemRulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir.file(S("company.zqv"));
        mastertest::newCompanyFile(path);
        db::Connection setup;
        setup.open(path);
        testsupport::CompanyBuilder(setup)
            .unit(S("PCS"))
            .location(S("MAIN"), true)
            .location(S("SHOP"))
            .contact(S("C"), S("C1"))
            .contact(S("C"), S("C2"))
            .contact(S("C"), S("C3"))
            .contact(S("V"), S("V1"));
        // The setup connection is closed before Company opens the same file.
        setup.close();
        co = std::make_unique<mastertest::Company>(path);
    }

    // Builds the smallest card that passes the checks. PCS is the unit created in SetUp; fields
    // not set here keep the defaults of TItemCard, which some tests rely on.
    static TItemCard card(const char* id, const char* barcode = "") {
        TItemCard c;
        c.ItemID = S(id);
        c.ItemDesc = S("Item ") + S(id);
        c.UOM = S("PCS");
        c.BarcodeNo = S(barcode);
        return c;
    }

    // With isNew false the card is written over the row the dataset stands on, and a different
    // ItemID in the card then means a key change.
    void save(const TItemCard& c, bool isNew = true) { SaveItem(co->work(), co->items, c, isNew); }

    // A lot at MAIN, which holds the item against deletes and key changes.
    void lot(const char* item) {
        // Inserted straight by SQL, so the item rules meet a StockIn row that is already in the
        // file.
        co->c.exec(S("INSERT INTO StockIn (ItemID, Type, DocNo, Num, LocID, Qty, Factor, UOM, "
                     "Balance) VALUES (?, 'R', 1, 1, 'MAIN', 5, 1, 'PCS', 5)"),
                   {S(item)});
    }

    // The table name is put into the text because SQL cannot bind a name; the item is bound as a
    // value.
    int dense(const char* table, const char* item) {
        return co->count(S("SELECT count(*) FROM %1 WHERE ItemID = ?").arg(S(table)), {S(item)});
    }

    testsupport::TempDir dir;
    QString path;
    // Declared after dir, so it is destroyed first and the company is gone before its directory
    // object.
    std::unique_ptr<mastertest::Company> co;
};

// ----- checks

struct CheckCase {
    const char* id;
    const char* desc;
    const char* unit;
    int barcodeType;
    const char* barcode;
    const char* message;  // empty: passes
    TItemField field;
    // Kept as text and turned into Currency by money() in the test, so that a case can state a
    // limit to four decimals. The defaults let cases that are not about discounts leave both out.
    const char* purDiscount = "0";
    const char* slsDiscount = "0";
};

// GoogleTest finds this by its name and argument type and uses it to print a failing case readably
// instead of as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.id << " / " << c.barcode;
}

// Needs no company file, since CheckItemCard looks at nothing but the card it is given.
class ItemChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ItemChecks, TellTheFirstFailureInTheCardsOrder) {
    const CheckCase& p = GetParam();
    TItemCard c;
    c.ItemID = S(p.id);
    c.ItemDesc = S(p.desc);
    c.UOM = S(p.unit);
    c.BarcodeType = p.barcodeType;
    c.BarcodeNo = S(p.barcode);
    c.PurDiscount = money(p.purDiscount);
    c.SlsDiscount = money(p.slsDiscount);
    // One message and one field come back even when several fields are wrong. A card that passes
    // gives an empty text and TItemField::None.
    const TItemCheck check = CheckItemCard(c);
    EXPECT_EQ(check.Message, S(p.message));
    EXPECT_EQ(check.Field, p.field);
}

const char* kBadId = "This is not a valid item ID. Please enter a valid item ID.";

// Cases come in pairs around a limit. A space or an ampersand is accepted in an ID, but a space
// right before an ampersand is not; 27 digits fail for type 7 where 26 pass. Blank text counts as
// empty, so a blank barcode passes even for a type that takes numbers only. Discounts of exactly 0
// and 100 pass. Cards with two or three faults fix the order: description before discounts,
// purchase discount before sales discount.
INSTANTIATE_TEST_SUITE_P(
    Table, ItemChecks,
    ::testing::Values(
        CheckCase{"  ", "Nut", "PCS", 0, "", "Please enter a unique item ID.", TItemField::ItemID},
        CheckCase{"AB 12", "Nut", "PCS", 0, "", "", TItemField::None},
        CheckCase{"A&B", "Nut", "PCS", 0, "", "", TItemField::None},
        CheckCase{"AB'12", "Nut", "PCS", 0, "", kBadId, TItemField::ItemID},
        CheckCase{"A &B", "Nut", "PCS", 0, "", kBadId, TItemField::ItemID},
        CheckCase{"N1", " ", "PCS", 0, "", "Please enter a proper item description.",
                  TItemField::ItemDesc},
        CheckCase{"N1", "Nut", "", 0, "", "Please select a proper default unit of measurement.",
                  TItemField::UOM},
        CheckCase{"N1", "Nut", "PCS", 3, "12345A",
                  "EAN-13 (European Article Numbering) can only consist of integer numbers.",
                  TItemField::BarcodeNo},
        CheckCase{"N1", "Nut", "PCS", 7, "123456789012345678901234567",
                  "Please enter 26 numbers only for PostNet", TItemField::BarcodeNo},
        CheckCase{"N1", "Nut", "PCS", 7, "12345678901234567890123456", "", TItemField::None},
        CheckCase{"N1", "Nut", "PCS", 2, "AB-12 X", "", TItemField::None},
        CheckCase{"N1", "Nut", "PCS", 3, "   ", "", TItemField::None},
        // The discounts, stored outside 0 to 100 by another program, after
        // the rest; each named as the card names it.
        CheckCase{"N1", "Nut", "PCS", 0, "",
                  "The Purchase Discount % cannot be below 0: a negative discount would add to "
                  "the total instead of taking from it. Please enter 0 or more.",
                  TItemField::PurDiscount, "-0.0001", "150"},
        CheckCase{"N1", "Nut", "PCS", 0, "",
                  "The Sales Discount % cannot be above 100: a discount of more than the whole "
                  "would turn the sale into a payment. Please enter 100 or less.",
                  TItemField::SlsDiscount, "100", "100.0001"},
        CheckCase{"N1", " ", "PCS", 0, "", "Please enter a proper item description.",
                  TItemField::ItemDesc, "150", "150"},
        CheckCase{"N1", "Nut", "PCS", 0, "", "", TItemField::None, "100", "0"}));

// ----- price rules

TEST(ItemPriceRules, PriceFollowsCostAndMarginAndMarginFollowsPrice) {
    // The margin is a percentage of the cost, not of the price: 8 + 25% of 8 = 10, and back again
    // (12 - 8) / 8 = 50%.
    EXPECT_EQ(PriceFromMargin(money("8"), money("25")), money("10"));
    EXPECT_EQ(MarginFromPrice(money("8"), money("12")), money("50"));
    // 3 x 1.333333 = 3.999999, which becomes 4 when rounded to four decimals.
    EXPECT_EQ(PriceFromMargin(money("3"), money("33.3333")), money("4"));
    // A price below cost gives a negative margin: (1 - 3) / 3 = -66.6667%.
    EXPECT_EQ(MarginFromPrice(money("3"), money("1")), money("-66.6667"));
    // With no cost there is no margin to compute: it stays as it was.
    EXPECT_EQ(MarginFromPrice(Currency(), money("10")), std::nullopt);
    // Any percentage of a zero cost is zero, so the price is 0 whatever the margin.
    EXPECT_EQ(PriceFromMargin(Currency(), money("40")), Currency());
}

// ----- saving

TEST_F(ItemRulesTest, ANewItemGetsItsDenseRowsAtEveryLocationForEveryPartner) {
    // The spy is connected before the save, or it would miss the notice.
    QSignalSpy notices(&co->notice, &TDenseRowsNotice::DenseRowsChanged);
    mastertest::RecordingProgress progress;
    co->progress = &progress;
    TItemCard c = card("NUT");
    c.UCost = money("8");
    save(c);

    EXPECT_EQ(dense("Inventory", "NUT"), 2);
    EXPECT_EQ(dense("PriceSchedule", "NUT"), 8);  // 2 locations x 4 partners, none internal
    EXPECT_EQ(co->count(S("SELECT count(*) FROM PriceSchedule WHERE ItemID = 'NUT' AND New = 1 "
                          "AND Max = 0 AND Min = 0 AND Last = 0 AND Price1 = 0 AND Discount4 = 0")),
              8);
    EXPECT_EQ(co->count(S("SELECT count(*) FROM Inventory WHERE ItemID = 'NUT' AND UOM = 'PCS' "
                          "AND OnHand = 0 AND CreatedBy = 'clerk'")),
              2);
    EXPECT_EQ(progress.shown, 2);
    EXPECT_EQ(progress.stepped, 2);
    EXPECT_EQ(progress.closed, 1);
    // One notice covers the whole save, although ten dense rows were written.
    EXPECT_EQ(notices.size(), 1);
    // A new item is recorded as event 0; the tests below show 2 for an edit and 1 for a delete.
    EXPECT_EQ(co->events(), QList<int>{0});
    EXPECT_EQ(co->count(S("SELECT Serialized FROM Item WHERE ItemID = 'NUT'")), 1);
    // A card without a barcode is stored as NULL, not as an empty text, which lets several items
    // go without one.
    EXPECT_TRUE(co->c.scalar(S("SELECT BarcodeNo FROM Item WHERE ItemID = 'NUT'")).isNull());
}

TEST_F(ItemRulesTest, ARowLeftOverForANewItemIsResetNotDuplicated) {
    // The leftover rows spell the key in lower case and hold values a new item must not inherit:
    // BOX, 7 on hand, price 9. If they were not recognised as the same item, the counts below
    // would be 3 and 9 instead of 2 and 8, or the old values would remain.
    co->c.exec(
        S("INSERT INTO Inventory (LocID, ItemID, UOM, OnHand, ReorderQty) VALUES ('MAIN', "
          "'nut', 'BOX', 7, 3)"));
    co->c.exec(
        S("INSERT INTO PriceSchedule (Type, ID, ItemID, LocID, Price1, New) VALUES ('C', "
          "'C1', 'nut', 'SHOP', 9, 0)"));
    save(card("NUT"));
    EXPECT_EQ(dense("Inventory", "NUT"), 2);
    EXPECT_EQ(dense("PriceSchedule", "NUT"), 8);
    EXPECT_EQ(co->count(S("SELECT count(*) FROM Inventory WHERE ItemID = 'NUT' AND OnHand = 0 AND "
                          "ReorderQty = 0 AND UOM = 'PCS'")),
              2);
    EXPECT_EQ(co->count(S("SELECT count(*) FROM PriceSchedule WHERE ItemID = 'NUT' AND Price1 = 0 "
                          "AND New = 1")),
              8);
}

TEST_F(ItemRulesTest, WithoutLocationsANewItemHasNoDenseRows) {
    co->c.exec(S("DELETE FROM PriceSchedule"));
    co->c.exec(S("DELETE FROM Inventory"));
    co->c.exec(S("DELETE FROM Location"));
    // No locations means no location and partner pairs to fill, but the item itself must still be
    // saved.
    save(card("NUT"));
    EXPECT_EQ(co->rows("Inventory"), 0);
    EXPECT_EQ(co->rows("PriceSchedule"), 0);
    EXPECT_EQ(co->rows("Item"), 1);
}

TEST_F(ItemRulesTest, BarcodesMayBothBeEmptyButNeverTheSame) {
    save(card("A1"));
    // A barcode of spaces counts as none, so this card does not clash with A1, which has none
    // either.
    save(card("A2", "  "));
    save(card("A3", "4006381333931"));
    // Comparing the whole file catches a stray write in any table, including ones this test does
    // not name.
    const QByteArray before = mastertest::fileBytes(path);
    try {
        save(card("A4", "4006381333931"));
        // FAIL leaves the test, so this line is reached just when the expected exception did not
        // come.
        FAIL() << "a second item with the barcode was saved";
    } catch (const db::DbError& e) {
        EXPECT_EQ(MaintenanceErrorText(MaintenanceMember::Item(), TMaintenanceAction::Save, e),
                  MaintenanceMember::Item().DuplicateText);
    }
    EXPECT_EQ(mastertest::fileBytes(path), before);
    EXPECT_EQ(dense("Inventory", "A4") + dense("PriceSchedule", "A4"), 0);
    EXPECT_EQ(co->items.recordCount(), 3);
    // After the refused insert the dataset must be back in Browse, with no half-entered A4 left in
    // it.
    EXPECT_EQ(co->items.state(), db::DataSetState::Browse);
}

TEST_F(ItemRulesTest, AFailureMidwayLeavesTheFileAsItWas) {
    save(card("A1"));
    mastertest::RecordingProgress progress;
    // The recorder throws on the second step, when the save is already under way. Its exception is
    // a std::runtime_error and not a DbError, so undoing the save must not depend on the kind of
    // failure.
    progress.failAt = 2;
    co->progress = &progress;
    const QByteArray before = mastertest::fileBytes(path);
    EXPECT_THROW(save(card("A2")), std::runtime_error);
    EXPECT_EQ(mastertest::fileBytes(path), before);
    // The progress display is closed on the failing path too, not just after a successful save.
    EXPECT_EQ(progress.closed, 1);
    EXPECT_EQ(co->items.recordCount(), 1);
    EXPECT_FALSE(co->items.locate(S("ItemID"), {S("A2")}));
}

TEST_F(ItemRulesTest, TheLogNamesTheSupervisorAndTheRowTheLoggedOnUser) {
    // The logged-on user is clerk and the acting one is boss. The log entry names the acting user,
    // while the item row keeps the logged-on user in both of its columns.
    co->user.ActingUserID = S("boss");
    save(card("A1"));
    EXPECT_EQ(co->c.scalar(S("SELECT UserID FROM Log")).toString(), S("boss"));
    // Joining the columns with || also proves both are filled, because a NULL in either would make
    // the whole result NULL.
    EXPECT_EQ(co->c.scalar(S("SELECT CreatedBy || ModifiedBy FROM Item")).toString(),
              S("clerkclerk"));
}

TEST_F(ItemRulesTest, AnEditWritesTheCardOverTheRowShown) {
    TItemCard c = card("A1");
    save(c);
    mastertest::Company::show(co->items, "ItemID", {S("A1")});
    // The outer spaces are trimmed on saving, so the table and the dataset both hold "Hex nut".
    c.ItemDesc = S("  Hex nut  ");
    c.UPrice = money("12.5");
    c.Serialized = false;
    save(c, false);
    EXPECT_EQ(co->c.scalar(S("SELECT ItemDesc FROM Item")).toString(), S("Hex nut"));
    EXPECT_EQ(testsupport::number(co->c, S("SELECT UPrice FROM Item")), 12.5);
    EXPECT_EQ(co->events(), (QList<int>{0, 2}));
    EXPECT_EQ(co->items.asString(S("ItemDesc")), S("Hex nut"));
}

TEST_F(ItemRulesTest, ARowChangedElsewhereSinceShownIsNotWritten) {
    save(card("A1"));
    mastertest::Company::show(co->items, "ItemID", {S("A1")});
    // The change comes after the row was shown, so the dataset still holds the old description.
    // The save has to notice the difference and refuse, or it would silently overwrite the other
    // change.
    co->c.exec(S("UPDATE Item SET ItemDesc = 'changed elsewhere'"));
    TItemCard c = card("A1");
    c.ItemDesc = S("mine");
    try {
        save(c, false);
        FAIL() << "a stale row was written";
    } catch (const db::DbError& e) {
        EXPECT_EQ(MaintenanceErrorText(MaintenanceMember::Item(), TMaintenanceAction::Save, e),
                  db::staleRowText());
    }
    EXPECT_EQ(co->c.scalar(S("SELECT ItemDesc FROM Item")).toString(), S("changed elsewhere"));
    // Just the first save is recorded; the refused edit leaves no event.
    EXPECT_EQ(co->events(), QList<int>{0});
}

// ----- key changes and deletes

TEST_F(ItemRulesTest, AnUnusedItemTakesItsDenseRowsToItsNewKey) {
    save(card("A1"));
    mastertest::Company::show(co->items, "ItemID", {S("A1")});
    // The dataset stands on A1 while the card says B1, and that difference is what makes this edit
    // a key change.
    save(card("B1"), false);
    EXPECT_EQ(dense("Inventory", "A1") + dense("PriceSchedule", "A1"), 0);
    EXPECT_EQ(dense("Inventory", "B1"), 2);
    EXPECT_EQ(dense("PriceSchedule", "B1"), 8);

    // A change of letter case is a change: the rows take the new spelling.
    mastertest::Company::show(co->items, "ItemID", {S("B1")});
    save(card("b1"), false);
    // COLLATE BINARY makes the comparison exact, so rows still spelled B1 would not be counted.
    EXPECT_EQ(co->count(S("SELECT count(*) FROM Inventory WHERE ItemID = 'b1' COLLATE BINARY")), 2);
    EXPECT_EQ(co->count(S("SELECT count(*) FROM PriceSchedule WHERE ItemID = 'b1' COLLATE BINARY")),
              8);
}

TEST_F(ItemRulesTest, AnItemWithALotKeepsItsKeyAndNothingMoves) {
    save(card("A1"));
    lot("A1");
    mastertest::Company::show(co->items, "ItemID", {S("A1")});
    const QByteArray before = mastertest::fileBytes(path);
    // Changing just the letter case, A1 to a1, counts as a key change and is refused like a new
    // key.
    for (const char* key : {"B1", "a1"}) {
        try {
            save(card(key), false);
            FAIL() << "the key of an item with a lot changed to " << key;
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::RelatedRecords);
            // A refused save names the table that holds the item, here StockIn; a refused delete,
            // tested further down, gives the member's own RelatedText instead.
            EXPECT_EQ(MaintenanceErrorText(MaintenanceMember::Item(), TMaintenanceAction::Save, e),
                      db::relatedRecordsText(S("StockIn")));
        }
        EXPECT_EQ(mastertest::fileBytes(path), before) << key;
    }
    // The dataset still shows the old key, so a refused key is not left behind in the row on
    // screen.
    EXPECT_EQ(co->items.asString(S("ItemID")), S("A1"));
}

TEST_F(ItemRulesTest, AKeyOfAnotherItemGetsTheDuplicateMessage) {
    save(card("A1"));
    save(card("B1"));
    mastertest::Company::show(co->items, "ItemID", {S("A1")});
    const QByteArray before = mastertest::fileBytes(path);
    try {
        // The other item is spelled B1, so this also shows that keys differing in letter case
        // alone are duplicates.
        save(card("b1"), false);
        FAIL() << "two items share a key";
    } catch (const db::DbError& e) {
        EXPECT_EQ(MaintenanceErrorText(MaintenanceMember::Item(), TMaintenanceAction::Save, e),
                  MaintenanceMember::Item().DuplicateText);
    }
    EXPECT_EQ(mastertest::fileBytes(path), before);
}

TEST_F(ItemRulesTest, DeletingTakesTheDenseRowsAndARefusedDeleteTakesNothing) {
    save(card("A1"));
    save(card("B1"));
    lot("B1");
    mastertest::Company::show(co->items, "ItemID", {S("B1")});
    const QByteArray before = mastertest::fileBytes(path);
    try {
        // DeleteItem is given no key: it deletes the row the dataset stands on, which the call to
        // show has set to B1.
        DeleteItem(co->work(), co->items);
        FAIL() << "an item with a lot was deleted";
    } catch (const db::DbError& e) {
        EXPECT_EQ(MaintenanceErrorText(MaintenanceMember::Item(), TMaintenanceAction::Delete, e),
                  MaintenanceMember::Item().RelatedText);
    }
    EXPECT_EQ(mastertest::fileBytes(path), before);
    EXPECT_EQ(co->items.recordCount(), 2);

    mastertest::Company::show(co->items, "ItemID", {S("A1")});
    DeleteItem(co->work(), co->items);
    EXPECT_EQ(dense("Inventory", "A1") + dense("PriceSchedule", "A1"), 0);
    EXPECT_EQ(co->items.recordCount(), 1);
    // Two saves and one delete. The refused delete of B1 adds nothing to the list.
    EXPECT_EQ(co->events(), (QList<int>{0, 0, 1}));
}

// ----- the quick item, the search, the picture

TEST_F(ItemRulesTest, AQuickItemIsANewItemWithOnlyItsMainFields) {
    TQuickItem q;
    q.ItemID = S("X1");
    q.ItemDesc = S("Washer");
    q.UOM = S("PCS");
    q.UCost = money("4");
    q.ProfitMargin = money("50");
    // 4 + 50% of 4 = 6, the price expected back from the table below.
    q.UPrice = PriceFromMargin(q.UCost, q.ProfitMargin);
    // The quick item is first turned into a full card, so it takes the same path as any new item
    // and gets its dense rows too.
    SaveItem(co->work(), co->items, QuickItemCard(q), true);
    EXPECT_EQ(testsupport::number(co->c, S("SELECT UPrice FROM Item")), 6.0);
    // The sum is 0 when all three settings are off. A plain card differs here: saved with its
    // defaults, it has Serialized at 1.
    EXPECT_EQ(co->count(S("SELECT Serialized + BarcodeType + ReadableBarcodeNo FROM Item")), 0);
    EXPECT_TRUE(co->c.scalar(S("SELECT BarcodeNo FROM Item")).isNull());
    EXPECT_EQ(dense("PriceSchedule", "X1"), 8);
}

TEST_F(ItemRulesTest, TheSearchComparesWholeValuesInItemOrder) {
    // Saved out of order on purpose, so the sorted results below must come from the query and not
    // from the order of insertion.
    for (const char* id : {"B2", "A1", "C3"}) {
        TItemCard c = card(id);
        c.Class = QString::fromLatin1(id).startsWith(QLatin1Char('C')) ? S("TOOLS") : S("PARTS");
        save(c);
    }
    // Runs the statement with its values bound in the order ItemSearchSql returns them, and keeps
    // the IDs in the order the rows arrive.
    const auto run = [this](const TItemSearch& search) {
        const auto [sql, values] = ItemSearchSql(search);
        QStringList ids;
        db::Statement st(co->c, sql);
        st.bindAll(values);
        while (st.next()) {
            ids << st.value(S("ItemID")).toString();
        }
        return ids;
    };
    const auto search = [](const char* itemClass, const char* id) {
        TItemSearch s;
        s.Class = S(itemClass);
        s.ItemID = S(id);
        return s;
    };
    // Empty criteria do not filter, so all three items are found.
    EXPECT_EQ(run(search("", "")), (QStringList{S("A1"), S("B2"), S("C3")}));
    // The criterion is trimmed and letter case is ignored: " parts " finds the items of class
    // PARTS.
    EXPECT_EQ(run(search(" parts ", "")), (QStringList{S("A1"), S("B2")}));
    EXPECT_EQ(run(search("PART", "")), QStringList());  // no pattern
    // Criteria are combined: A1 is in PARTS too, but its ID does not match.
    EXPECT_EQ(run(search("PARTS", "B2")), QStringList{S("B2")});
    // Pictures can be large, so the search leaves the column out.
    EXPECT_FALSE(ItemSearchSql({}).first.contains(S("Picture")));
}

TEST_F(ItemRulesTest, APictureIsStoredAsReadAndOnlyWhenChanged) {
    TItemCard c = card("A1");
    c.Picture = QByteArray("BM picture bytes", 16);
    c.PictureChanged = true;
    save(c);
    EXPECT_EQ(ReadItemPicture(co->c, S("A1")), c.Picture);
    // The dataset has no Picture column; the bytes are fetched separately through ReadItemPicture.
    EXPECT_EQ(co->items.fieldIndex(S("Picture")), -1);

    mastertest::Company::show(co->items, "ItemID", {S("A1")});
    // An empty picture alone must not erase the stored one. PictureChanged decides: false keeps
    // the old bytes, and true with an empty picture stores NULL.
    TItemCard other = card("A1");  // no picture, not changed
    save(other, false);
    EXPECT_EQ(ReadItemPicture(co->c, S("A1")), c.Picture);
    other.PictureChanged = true;  // cleared
    save(other, false);
    EXPECT_TRUE(co->c.scalar(S("SELECT Picture FROM Item")).isNull());
}

}  // namespace
