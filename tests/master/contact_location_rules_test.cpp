/*
 * Runs the contact and location rules against a real company file and reads the outcome back with
 * plain SQL. The fixture builds the file and opens a company on it. Its helpers put a data set on
 * a row, then save or delete through the rules, and the tests count the price, stock and address
 * rows that follow the key, besides the logged events. Refused actions are compared with the
 * file's bytes from before. The card checks need no file and run from a table, and a last test
 * starts from a new company file with nothing added.
 */
#include "master/rules/contact_rules.h"
#include "master/rules/item_rules.h"
#include "master/rules/location_rules.h"
#include "tests/master/master_test_support.h"

namespace {

using mastertest::S;
using testsupport::money;

// Three items at MAIN (the default) and SHOP, two customers, a vendor and
// the internal party.
class ContactLocationRulesTest : public ::testing::Test {
  protected:
    // The rows are written through a connection of their own, which is closed before the company
    // opens the file, so the company's data sets start out with the items, locations and contacts
    // in place.
    void SetUp() override {
        path = dir.file(S("company.zqv"));
        mastertest::newCompanyFile(path);
        db::Connection setup;
        setup.open(path);
        testsupport::CompanyBuilder(setup)
            .unit(S("PCS"))
            .location(S("MAIN"), true)
            .location(S("SHOP"))
            .item(S("I1"), S("PCS"))
            .item(S("I2"), S("PCS"))
            .item(S("I3"), S("PCS"))
            .contact(S("C"), S("C1"))
            .contact(S("C"), S("C2"))
            .contact(S("V"), S("V1"));
        setup.close();
        co = std::make_unique<mastertest::Company>(path);
    }

    // Name is derived from the ID, so a card with a new ID carries a new name as well. Fields a
    // test doesn't set keep the defaults of TContactCard.
    static TContactCard contact(const char* id) {
        TContactCard c;
        c.ID = S(id);
        c.Name = S("Partner ") + S(id);
        return c;
    }
    static TLocationCard location(const char* id) {
        TLocationCard l;
        l.LocID = S(id);
        l.LocDesc = S("Store ") + S(id);
        return l;
    }
    // With isNew false the card holds just the new key. The old one can come only from the row the
    // data set stands on, so an edit needs showContact first.
    void saveContact(const TContactKind& kind, const TContactCard& c, bool isNew = true) {
        SaveContact(co->work(), kind, co->contacts, c, isNew);
    }
    void saveLocation(const TLocationCard& l, bool isNew = true) {
        SaveLocation(co->work(), co->locations, l, isNew);
    }
    // Puts the data set on one row. The delete calls take no key and act on this current row, so a
    // test that skips this step would work on whatever row happens to be current.
    void showContact(const char* type, const char* id) {
        mastertest::Company::show(co->contacts, "Type;ID", {S(type), S(id)});
    }
    void showLocation(const char* id) {
        mastertest::Company::show(co->locations, "LocID", {S(id)});
    }
    int count(const char* sql, const QVariantList& params = {}) {
        return co->count(S(sql), params);
    }
    // Writes the address straight into the table without asking whether its owner exists. Tests
    // use this to place addresses of another Type under the same ID, which the rules must leave
    // alone.
    void address(const char* type, const char* id, const char* addType) {
        co->c.exec(S("INSERT INTO Address (Type, ID, AddType, City) VALUES (?, ?, ?, 'Town')"),
                   {S(type), S(id), S(addType)});
    }
    // A saved invoice naming customer C1 and a lot at SHOP.
    void documentsAndLots() {
        // Both rows go in by plain SQL and not through the rules, so they add nothing to the event
        // list that the tests compare.
        co->c.exec(S("INSERT INTO Invoice (DocNo, Type, ID) VALUES (1, 'C', 'C1')"));
        co->c.exec(
            S("INSERT INTO StockIn (ItemID, Type, DocNo, Num, LocID, Qty, Factor, UOM, Balance) "
              "VALUES ('I1', 'R', 1, 1, 'SHOP', 5, 1, 'PCS', 5)"));
    }
    // Runs `act`, which must fail with `text` as its message and leave the
    // file byte for byte as it was.
    void refused(const std::function<void()>& act, const TMaintenanceMember& member,
                 TMaintenanceAction action, const QString& text) {
        // The bytes are read after the test has prepared its rows and just before the action, so
        // the comparison covers the action alone.
        const QByteArray before = mastertest::fileBytes(path);
        try {
            act();
            // A missing refusal is recorded without ending the helper, so the bytes are still
            // compared and the output shows whether the action also wrote something.
            ADD_FAILURE() << "not refused: " << text.toStdString();
        } catch (const std::exception& e) {
            // The text compared is the one built for the member and the action, not the raw
            // message of the exception. The same database failure can therefore read differently
            // for a save and a delete.
            EXPECT_EQ(MaintenanceErrorText(member, action, e), text);
        }
        EXPECT_EQ(mastertest::fileBytes(path), before) << text.toStdString();
    }

    // Members are destroyed in reverse order, so co goes before dir and the company lets go of its
    // file while the directory still exists. Keep dir declared first.
    testsupport::TempDir dir;
    QString path;
    std::unique_ptr<mastertest::Company> co;
};

// ----- checks

struct CheckCase {
    const char* kind;  // "customer", "vendor", "location"
    const char* id;
    const char* name;
    const char* message;  // empty: passes
    // The field the check points at along with its message; None goes with an empty message.
    TCardField field;
    // Kept last and given a default, so that rows which don't concern the discount can leave it
    // out of their braces.
    const char* discount = "0";  // contacts: the Discount %
};

// GoogleTest finds this by its name and argument type and uses it to show a failing row by its
// kind, ID and name instead of as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.kind << " '" << c.id << "' '" << c.name << "'";
}

class CardChecks : public ::testing::TestWithParam<CheckCase> {};

// A card with several faults must report just one. Vendor V9 with an empty name and a discount of
// -5 is told about the name, and the discount stays unmentioned until the name is right.
TEST_P(CardChecks, TellTheFirstFailureWithTheKindsWords) {
    const CheckCase& p = GetParam();
    const QString kind = S(p.kind);
    TCardCheck check;
    // A location goes through QuickLocationCard, so these rows test the quick card and the check
    // together. The discount column of the table plays no part here.
    if (kind == QLatin1String("location")) {
        check = CheckLocationCard(QuickLocationCard(S(p.id), S(p.name)));
    } else {
        TContactCard card;
        card.ID = S(p.id);
        card.Name = S(p.name);
        card.Discount = testsupport::money(p.discount);
        // Both kinds share one check, and the kind passed in supplies the noun, as in \"customer
        // ID\" against \"vendor ID\".
        check = CheckContactCard(
            kind == QLatin1String("vendor") ? ContactKind::Vendor() : ContactKind::Customer(),
            card);
    }
    EXPECT_EQ(check.Message, S(p.message));
    EXPECT_EQ(check.Field, p.field);
}

// The rows walk the order ID, name, discount. A blank ID counts as missing, while one with a quote
// is invalid. \"AB 1\" passes the ID check and fails on its blank name, and \"A&B\" passes where
// \"A &B\" does not. The discount limits are probed one ten-thousandth outside, at -0.0001 and
// 100.0001, and on the limits 0 and 100, which pass. The spaces around \" L1 \" do no harm.
INSTANTIATE_TEST_SUITE_P(
    Table, CardChecks,
    ::testing::Values(
        CheckCase{"customer", " ", "Ann", "Please enter a unique customer ID.", TCardField::ID},
        CheckCase{"customer", "AB'1", "Ann",
                  "This is not a valid customer ID. Please enter a valid customer ID.",
                  TCardField::ID},
        CheckCase{"customer", "AB 1", " ", "Please enter a proper customer name.",
                  TCardField::Name},
        CheckCase{"customer", "A&B", "Ann", "", TCardField::None},
        CheckCase{"vendor", "A &B", "Ann",
                  "This is not a valid vendor ID. Please enter a valid vendor ID.", TCardField::ID},
        CheckCase{"vendor", "V9", "", "Please enter a proper vendor name.", TCardField::Name},
        // A discount below 0 (stored by an earlier version) is not saved;
        // the key and the name are told about first.
        CheckCase{"customer", "C9", "Ann",
                  "The Discount % cannot be below 0: a negative discount would add to the total "
                  "instead of taking from it. Please enter 0 or more.",
                  TCardField::Discount, "-0.0001"},
        CheckCase{"vendor", "V9", "", "Please enter a proper vendor name.", TCardField::Name, "-5"},
        CheckCase{"vendor", "V9", "Bolt", "", TCardField::None, "0"},
        // Nor one above 100 (stored by another program); 100 is the whole.
        CheckCase{"vendor", "V9", "Bolt",
                  "The Discount % cannot be above 100: a discount of more than the whole would "
                  "turn the sale into a payment. Please enter 100 or less.",
                  TCardField::Discount, "100.0001"},
        CheckCase{"customer", "C9", "Ann", "", TCardField::None, "100"},
        CheckCase{"location", "", "Back", "Please enter a unique location ID.", TCardField::ID},
        CheckCase{"location", "L\"1", "Back",
                  "This is not a valid location ID. Please enter a valid location ID.",
                  TCardField::ID},
        CheckCase{"location", "L1", "  ", "Please enter a proper location description.",
                  TCardField::Name},
        CheckCase{"location", " L1 ", "Back", "", TCardField::None}));

// ----- contacts

TEST_F(ContactLocationRulesTest, ANewCustomerGetsAPriceRowForEveryItemAtEveryLocation) {
    // The company keeps a plain pointer to this local object, so it must stay alive for the saves
    // below.
    mastertest::RecordingProgress progress;
    co->progress = &progress;
    // The spaces around the ID must be gone once saved, since the queries below look for 'C9'.
    TContactCard c = contact(" C9 ");
    c.Hold = true;
    c.CreditLimit = money("1500.5");
    c.PriceSchedule = 2;
    // Set on a customer on purpose: the save has to drop it and leave BankID null. The same card
    // is saved as a vendor later, where the value must be kept.
    c.BankID = S("not a customer's");
    saveContact(ContactKind::Customer(), c);

    // New is 1 and the amounts are 0, which marks rows that were created but never priced.
    EXPECT_EQ(count("SELECT count(*) FROM PriceSchedule WHERE Type = 'C' AND ID = 'C9' AND New = 1 "
                    "AND Max = 0 AND Min = 0 AND Last = 0 AND Price1 = 0 AND Discount4 = 0"),
              6);                  // 3 items x 2 locations
    EXPECT_EQ(progress.shown, 3);  // a step per item
    // Joining the columns into one string checks them in a single query. SQLite yields null if any
    // part is null, so a column left unset would fail the comparison; BankID is therefore tested
    // with IS NULL.
    EXPECT_EQ(co->c
                  .scalar(S("SELECT Hold || '/' || CreditLimit || '/' || PriceSchedule || '/' || "
                            "(BankID IS NULL) || '/' || Balance || '/' || CreatedBy FROM Contact "
                            "WHERE ID = 'C9'"))
                  .toString(),
              S("1/1500.5/2/1/0.0/clerk"));
    EXPECT_EQ(co->events(), QList<int>{LogEvent::CustomerAdded});

    // A vendor keeps a bank ID and is never on hold.
    saveContact(ContactKind::Vendor(), c);
    EXPECT_EQ(co->c
                  .scalar(S("SELECT Hold || '/' || BankID FROM Contact WHERE Type = 'V' AND ID = "
                            "'C9'"))
                  .toString(),
              S("0/not a customer's"));
    // The vendor's six rows come on top of the customer's six under the same ID, as Type keeps the
    // two owners apart.
    EXPECT_EQ(count("SELECT count(*) FROM PriceSchedule WHERE ID = 'C9'"), 12);
    EXPECT_EQ(co->events(), (QList<int>{LogEvent::CustomerAdded, LogEvent::VendorAdded}));
}

TEST_F(ContactLocationRulesTest, AnEditLeavesACustomersBankIdAndAddressTypeAsTheyAre) {
    co->c.exec(S("UPDATE Contact SET BankID = 'B-1', AddType = 'Office' WHERE ID = 'C1'"));
    // The update went past the data set, so it is read again before the edit; otherwise it could
    // still hold the row without the bank ID and the address type.
    co->contacts.requery();
    showContact("C", "C1");
    // This card carries neither a bank ID nor an address type. The stored values survive only if
    // the save leaves those two columns out for a customer, while Email is written with its spaces
    // trimmed.
    TContactCard c = contact("C1");
    c.Email = S(" sales@example.com ");
    saveContact(ContactKind::Customer(), c, false);
    EXPECT_EQ(co->c
                  .scalar(S("SELECT BankID || '/' || AddType || '/' || Email FROM Contact WHERE "
                            "Type = 'C' AND ID = 'C1'"))
                  .toString(),
              S("B-1/Office/sales@example.com"));
    EXPECT_EQ(co->events(), QList<int>{LogEvent::CustomerEdited});
}

TEST_F(ContactLocationRulesTest, OneIdServesACustomerAndAVendorButNeverTwoVendors) {
    saveContact(ContactKind::Vendor(), contact("C1"));
    EXPECT_EQ(count("SELECT count(*) FROM Contact WHERE ID = 'C1'"), 2);
    // \"v1\" collides with the fixture's V1, so letter case does not make an ID unique within a
    // kind.
    refused([this] { saveContact(ContactKind::Vendor(), contact("v1")); },
            MaintenanceMember::Vendor(), TMaintenanceAction::Save,
            S("This vendor ID has already existed in the database. Please enter a unique vendor "
              "ID."));
    // After the refusal the data set must be out of its insert state, or the next action would
    // start on a half-entered record.
    EXPECT_EQ(co->contacts.state(), db::DataSetState::Browse);
}

TEST_F(ContactLocationRulesTest, ACustomersNewKeyTakesItsPriceRowsAndAddresses) {
    address("C", "C1", "Office");
    address("C", "C1", "Depot");
    address("V", "C1", "Office");  // another owner with the same ID
    // Price 7 marks the rows. Finding it under the new key shows that the old rows were moved, and
    // not deleted and created again with zero prices.
    co->c.exec(S("UPDATE PriceSchedule SET Price1 = 7 WHERE Type = 'C' AND ID = 'C1'"));
    showContact("C", "C1");
    saveContact(ContactKind::Customer(), contact("C7"), false);
    EXPECT_EQ(count("SELECT count(*) FROM PriceSchedule WHERE Type = 'C' AND ID = 'C7' AND "
                    "Price1 = 7"),
              6);
    EXPECT_EQ(count("SELECT count(*) FROM Address WHERE Type = 'C' AND ID = 'C7'"), 2);
    // The one address left belongs to Type V, so the move has to match on Type as well as on ID.
    EXPECT_EQ(count("SELECT count(*) FROM Address WHERE ID = 'C1'"), 1);

    // Letter case alone is a change too.
    showContact("C", "C7");
    saveContact(ContactKind::Customer(), contact("c7"), false);
    // These ID columns compare without regard to letter case, so a plain comparison would find
    // 'C7' too and pass even if nothing had been renamed. COLLATE BINARY makes the case count.
    EXPECT_EQ(count("SELECT count(*) FROM PriceSchedule WHERE ID = 'c7' COLLATE BINARY"), 6);
    EXPECT_EQ(count("SELECT count(*) FROM Address WHERE ID = 'c7' COLLATE BINARY"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM Contact WHERE ID = 'c7' COLLATE BINARY"), 1);
}

TEST_F(ContactLocationRulesTest, ADocumentHoldsACustomersKeyAndTheCustomer) {
    address("C", "C1", "Office");
    documentsAndLots();
    showContact("C", "C1");
    // One truly new key and one that differs in letter case alone. Both would change the key the
    // invoice names, so both are refused with the Invoice table in the message.
    for (const char* key : {"C8", "c1"}) {
        refused([this, key] { saveContact(ContactKind::Customer(), contact(key), false); },
                MaintenanceMember::Customer(), TMaintenanceAction::Save,
                db::relatedRecordsText(S("Invoice")));
    }
    // A refused delete answers with a general sentence about related records, where the refused
    // save above names the table.
    refused([this] { DeleteContact(co->work(), ContactKind::Customer(), co->contacts); },
            MaintenanceMember::Customer(), TMaintenanceAction::Delete,
            S("Some records related to this customer exist in other tables. Please delete those "
              "related records first before deleting this customer record."));
    // The data set still stands on the customer, so a refused delete doesn't move the user to
    // another row.
    EXPECT_EQ(co->contacts.asString(S("ID")), S("C1"));
}

TEST_F(ContactLocationRulesTest, DeletingAContactTakesItsPriceRowsAndAddressesOnly) {
    address("C", "C2", "Office");
    address("V", "C2", "Office");
    showContact("C", "C2");
    // Deletes the row shown above. C2 has price rows and an address but no invoice, and neither of
    // those stands in the way of the delete.
    DeleteContact(co->work(), ContactKind::Customer(), co->contacts);
    EXPECT_EQ(count("SELECT count(*) FROM Contact WHERE ID = 'C2'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM PriceSchedule WHERE ID = 'C2'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM Address WHERE ID = 'C2'"), 1);  // the vendor's
    EXPECT_EQ(co->events(), QList<int>{LogEvent::CustomerDeleted});
}

TEST_F(ContactLocationRulesTest, TheSearchComparesWholeValuesWithinTheKind) {
    // C1 and V1 get the same values, so a search that forgot the kind would return both.
    co->c.exec(
        S("UPDATE Contact SET BussType = 'Retail', PriceSchedule = 1 WHERE ID IN ('C1', "
          "'V1')"));
    // Saved after C1 and C2 yet expected ahead of them, which shows that the result is ordered by
    // ID and not by the order of entry.
    saveContact(ContactKind::Customer(), contact("A0"));
    // Runs the search as its callers would: the rule returns the SQL and the values apart, and the
    // values are bound in the order given.
    const auto run = [this](const TContactKind& kind, const TContactSearch& search) {
        const auto [sql, values] = ContactSearchSql(kind, search);
        QStringList ids;
        db::Statement st(co->c, sql);
        st.bindAll(values);
        while (st.next()) {
            ids << st.value(S("ID")).toString();
        }
        return ids;
    };
    const auto search = [](const char* bussType, int schedule) {
        TContactSearch s;
        s.BussType = S(bussType);
        s.PriceSchedule = schedule;
        return s;
    };
    const TContactKind& customers = ContactKind::Customer();
    // An empty text and a schedule of -1 set no condition, so all three customers come back.
    EXPECT_EQ(run(customers, search("", -1)), (QStringList{S("A0"), S("C1"), S("C2")}));
    EXPECT_EQ(run(customers, search(" retail ", -1)), QStringList{S("C1")});
    EXPECT_EQ(run(customers, search("Ret", -1)), QStringList());  // no pattern
    // 0 is a real schedule and not \"any\": it leaves out C1, which was moved to schedule 1.
    EXPECT_EQ(run(customers, search("", 0)), (QStringList{S("A0"), S("C2")}));
    EXPECT_EQ(run(ContactKind::Vendor(), search("Retail", 1)), QStringList{S("V1")});
    TContactSearch byId;
    byId.ID = S("c2");
    EXPECT_EQ(run(customers, byId), QStringList{S("C2")});
}

// ----- locations

TEST_F(ContactLocationRulesTest, ANewLocationGetsStockRowsAndPriceRowsForTradingPartnersOnly) {
    // A fourth item is added through the rules, so the location must count items at the time of
    // its own save. This also puts ItemAdded at the head of the event list.
    SaveItem(
        co->work(), co->items,
        [] {
            TItemCard i;
            i.ItemID = S("I4");
            i.ItemDesc = S("Fourth");
            i.UOM = S("PCS");
            return i;
        }(),
        true);
    // A stock row left over under the new key in other letter case.
    co->c.exec(
        S("INSERT INTO Inventory (LocID, ItemID, UOM, OnHand) VALUES ('back', 'I2', 'PCS', "
          "9)"));
    // Hooked up after the item is saved, so the steps counted below are those of the location
    // alone.
    mastertest::RecordingProgress progress;
    co->progress = &progress;
    saveLocation(location("BACK"));

    // Four items give four rows at zero. The leftover I2 row holding 9 must not stand in for its
    // new row, or just three would be found.
    EXPECT_EQ(count("SELECT count(*) FROM Inventory WHERE LocID = 'BACK' AND OnHand = 0"), 4);
    // 4 items x 3 trading partners (C1, C2 and V1). The internal party, Type 'I', gets none.
    EXPECT_EQ(count("SELECT count(*) FROM PriceSchedule WHERE LocID = 'BACK' AND New = 1"), 12);
    EXPECT_EQ(count("SELECT count(*) FROM PriceSchedule WHERE LocID = 'BACK' AND Type = 'I'"), 0);
    EXPECT_EQ(progress.shown, 4);  // a step per item
    EXPECT_EQ(co->c
                  .scalar(S("SELECT \"Default\" || Voided || Report FROM Location WHERE LocID = "
                            "'BACK'"))
                  .toString(),
              S("000"));
    EXPECT_EQ(co->events(), (QList<int>{LogEvent::ItemAdded, LogEvent::LocationAdded}));
}

TEST_F(ContactLocationRulesTest, AQuickLocationWithNoTradingPartnersGetsStockRowsOnly) {
    co->c.exec(S("DELETE FROM PriceSchedule"));
    // Leaves the internal party as the only contact, so any price row found below would have been
    // made for it.
    co->c.exec(S("DELETE FROM Contact WHERE Type <> 'I'"));
    saveLocation(QuickLocationCard(S("L2"), S("Second")));
    EXPECT_EQ(count("SELECT count(*) FROM Inventory WHERE LocID = 'L2'"), 3);
    EXPECT_EQ(co->rows("PriceSchedule"), 0);
    EXPECT_EQ(co->c
                  .scalar(S("SELECT coalesce(Contact, '') || Phone1 || Email FROM Location WHERE "
                            "LocID = 'L2'"))
                  .toString(),
              S(""));
}

TEST_F(ContactLocationRulesTest, ALocationsNewKeyTakesItsRowsAndItsAddressesOnly) {
    address("L", "SHOP", "Front");
    address("C", "SHOP", "Office");  // a customer's address under the same ID
    // A mark on the stock rows: freshly created rows would not hold 4, so finding it under STORE
    // proves the rows were moved.
    co->c.exec(S("UPDATE Inventory SET ReorderQty = 4 WHERE LocID = 'SHOP'"));
    showLocation("SHOP");
    saveLocation(location("STORE"), false);
    EXPECT_EQ(count("SELECT count(*) FROM Inventory WHERE LocID = 'STORE' AND ReorderQty = 4"), 3);
    // 3 items x 3 trading partners, the same number SHOP had before.
    EXPECT_EQ(count("SELECT count(*) FROM PriceSchedule WHERE LocID = 'STORE'"), 9);
    EXPECT_EQ(count("SELECT count(*) FROM Address WHERE Type = 'L' AND ID = 'STORE'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM Address WHERE Type = 'C' AND ID = 'SHOP'"), 1);
    EXPECT_EQ(co->events(), QList<int>{LogEvent::LocationEdited});

    // The default location may take a new key; it stays the default.
    showLocation("MAIN");
    // A change of letter case alone, on the one location that may not be deleted.
    saveLocation(location("main"), false);
    EXPECT_TRUE(IsDefaultLocation(co->c, S("main")));
}

TEST_F(ContactLocationRulesTest, ALotHoldsALocationAndTheDefaultLocationIsNeverDeleted) {
    address("L", "SHOP", "Front");
    documentsAndLots();
    showLocation("SHOP");
    // The lot blocks the new key even though the stock rows, price rows and address could follow
    // it. The comparison of bytes in refused shows that none of them moved on its own.
    refused([this] { saveLocation(location("STORE"), false); }, MaintenanceMember::Location(),
            TMaintenanceAction::Save, db::relatedRecordsText(S("StockIn")));
    refused([this] { DeleteLocation(co->work(), co->locations); }, MaintenanceMember::Location(),
            TMaintenanceAction::Delete,
            S("Some records related to this location exist in other tables. Please delete those "
              "related records first before deleting this location record."));
    // The invoice and the lot don't touch MAIN, so it is the default flag that refuses this
    // delete, with its own text.
    showLocation("MAIN");
    refused([this] { DeleteLocation(co->work(), co->locations); }, MaintenanceMember::Location(),
            TMaintenanceAction::Delete, DefaultLocationDeleteText);
    // Three actions were refused, and none of them may leave an entry in the log.
    EXPECT_TRUE(co->events().isEmpty());
}

TEST_F(ContactLocationRulesTest, AnUnusedLocationGoesWithItsRowsAndAddresses) {
    address("L", "SHOP", "Front");
    address("V", "SHOP", "Office");
    showLocation("SHOP");
    // Stock and price rows don't count as use. Only records such as the lot in the test above hold
    // a location back.
    DeleteLocation(co->work(), co->locations);
    for (const char* table : {"Inventory", "PriceSchedule"}) {
        EXPECT_EQ(co->count(S("SELECT count(*) FROM %1 WHERE LocID = 'SHOP'").arg(S(table))), 0);
    }
    EXPECT_EQ(count("SELECT count(*) FROM Address WHERE ID = 'SHOP'"), 1);  // the vendor's
    // The data set has dropped the deleted row too and shows MAIN alone.
    EXPECT_EQ(co->locations.recordCount(), 1);
    EXPECT_EQ(co->events(), QList<int>{LogEvent::LocationDeleted});
}

// ----- a new company file

TEST(NewCompanyFile, ItsDefaultLocationGivesTheFirstItemItsStockRow) {
    testsupport::TempDir dir;
    const QString path = dir.file(S("new.zqv"));
    mastertest::newCompanyFile(path);
    mastertest::Company co(path);
    // group_concat joins all matches into one string, so comparing it with a single ID also proves
    // that there is exactly one default location.
    EXPECT_EQ(
        co.c.scalar(S("SELECT group_concat(LocID) FROM Location WHERE \"Default\" = 1")).toString(),
        S("MAIN"));
    // No builder runs in this test, so the unit the item refers to is inserted by hand.
    co.c.exec(S("INSERT INTO UOM (UOMID) VALUES ('PCS')"));
    TItemCard item;
    item.ItemID = S("FIRST");
    item.ItemDesc = S("The first item");
    item.UOM = S("PCS");
    SaveItem(co.work(), co.items, item, true);
    // The new item gets its stock row at the location that came with the file, without any
    // location having been saved first.
    EXPECT_EQ(co.c.scalar(S("SELECT group_concat(LocID) FROM Inventory WHERE ItemID = 'FIRST'"))
                  .toString(),
              S("MAIN"));
}

}  // namespace
