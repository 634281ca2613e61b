/*
 * Checks how a trade document takes on its contact: address text, billing and delivery lists,
 * default discount and the context prices are looked up in. The first tests call pure functions on
 * hand-made values. The rest share a fixture that writes a company file with two parties under one
 * ID, then drives ContactChanged, AddressMemoText and DeliveryBoxClicked against it. A contact row
 * goes through a data set into ContactDefaultsOf, and the defaults go with the kind, type index
 * and delivery tick into ContactChanged, whose result is compared field by field. Positions are
 * indexes into the sorted address list, with -1 for nothing selected.
 */
#include "trade/engine/trade_contact.h"

#include "data/line_engine.h"
#include "master/rules/address_book.h"
#include "platform/db/dataset.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"
#include "trade/engine/trade_document_kind.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using db::Currency;
using testsupport::money;
using K = TradeDocumentKind;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

TEST(TradeAddressText, LeavesOutEmptyLinesAndJoinsZipAndCity) {
    struct Case {
        const char* what;
        TAddress address;
        const char* text;
    };
    // The seven parts are the address type, Add1, Add2, city, state, country and zip. The type,
    // "Office", is expected in none of the texts. Zip and city share one line, so with a zip of
    // three blanks " Harbourtown " must come out as "Harbourtown", without the separating blank.
    const Case cases[] = {
        {"every part",
         {S("Office"), S("12 Quay St"), S("Unit 4"), S("Harbourtown"), S("North"), S("Ruritania"),
          S("4410")},
         "12 Quay St\nUnit 4\n4410 Harbourtown\nNorth\nRuritania"},
        {"blank zip: the city alone, no leading blank",
         {S("Office"), S("12 Quay St"), S("Unit 4"), S(" Harbourtown "), S("North"), S(""),
          S("   ")},
         "12 Quay St\nUnit 4\nHarbourtown\nNorth"},
        {"blank zip and city: the state follows Add2",
         {S("Office"), S("12 Quay St"), S("Unit 4"), S(""), S("North"), S("Ruritania"), S("")},
         "12 Quay St\nUnit 4\nNorth\nRuritania"},
        {"zip alone, blanks trimmed",
         {S("Office"), S("  Dock 7  "), S(""), S(""), S(""), S(""), S(" 4410 ")},
         "Dock 7\n4410"},
        {"nothing", {S("Office"), S(""), S(""), S(""), S(""), S(""), S("")}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AddressText(c.address), S(c.text)) << c.what;
    }
}

TEST(TradeAddressLists, FlagsGivePositionsAndALaterFlagWins) {
    struct Case {
        const char* what;
        std::vector<TradeAddressRow> rows;
        int billing, delivery;
    };
    // In a row the first flag marks the billing address and the second the delivery address. In
    // the last case billing is set at A and again at B, so it ends at 1, while delivery is set at
    // A and again at C, so it ends at 2.
    const Case cases[] = {
        {"no rows", {}, -1, -1},
        {"none flagged", {{S("A"), false, false}, {S("B"), false, false}}, -1, -1},
        {"one address for both", {{S("Only"), true, true}}, 0, 0},
        {"apart", {{S("A"), false, true}, {S("B"), true, false}, {S("C"), false, false}}, 1, 0},
        {"later flag wins",
         {{S("A"), true, true}, {S("B"), true, false}, {S("C"), false, true}},
         1,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TradeAddressLists lists = AddressListsOf(c.rows);
        EXPECT_EQ(lists.Types.size(), qsizetype(c.rows.size()));
        EXPECT_EQ(lists.BillingAddIndex, c.billing);
        EXPECT_EQ(lists.DelAddIndex, c.delivery);
    }
}

// A new document starts at price level 0 with no contact ID. Its type comes from the kind, and a
// credit or debit note leaves it empty because its party may be either side.
TEST(TradeContactParty, NewAndTheTypeBoxSetThePriceContext) {
    const struct {
        K kind;
        const char* type;
    } newCases[] = {{K::Invoice, "C"},
                    {K::Quotation, "C"},
                    {K::PurchaseOrder, "V"},
                    {K::CreditNote, ""},
                    {K::DebitNote, ""}};
    for (const auto& c : newCases) {
        const TradePriceContext p = NewDocumentPriceContext(TradeKind(c.kind));
        EXPECT_EQ(p, (TradePriceContext{0, S(c.type), QString()})) << TradeKind(c.kind).caption;
    }
    // The type box: "Customer" lists customers; any other position vendors.
    const struct {
        int index;
        const char* type;
    } typeCases[] = {{0, "C"}, {1, "V"}, {-1, "V"}};
    // Index -1, a box with no selection, counts as vendor here. The price context must return to
    // its default, so that no price level or contact of the former party stays in force.
    for (const auto& c : typeCases) {
        const TradeTypeChange change = TypeChanged(c.index);
        EXPECT_EQ(change.ContactType, S(c.type)) << c.index;
        EXPECT_EQ(change.Price, TradePriceContext()) << c.index;
    }

    TLineEngine engine;
    // All three values must reach the engine together: the same ID can belong to a customer and to
    // a vendor, so the ID without its type would not name one party.
    ApplyPriceContext(engine, {2, S("V"), S("V100")});
    EXPECT_EQ(engine.PriceLevel, 2);
    EXPECT_EQ(engine.PriceContactType, S("V"));
    EXPECT_EQ(engine.PriceContactID, S("V100"));
}

// A customer and a vendor under the same ID, each with addresses of its
// own, so that every read must keep to the party type.
class TradeContact : public ::testing::Test {
  protected:
    TradeContact() {
        testsupport::makeCompanyFile(dir.file(S("c.zqv")), conn);
        // The 2 is the customer's price level. The vendor is given none and must come out at level
        // 0. BARE gets no addresses below, for the test of empty lists.
        testsupport::CompanyBuilder(conn)
            .contact(S("C"), S("ACME"), 2)
            .contact(S("V"), S("ACME"))
            .contact(S("C"), S("BARE"));
        conn.exec(S("UPDATE Contact SET Name = ?, Discount = ?, Terms = ?, SalesPerson = ?, "
                    "Contact = ?, Shipment = ? WHERE Type = 'C' AND ID = 'ACME'"),
                  {S("Acme Trading"), 7.5, S("30 days"), S("Hal"), S("Ms Rook"), S("Courier")});
        // A name and discount unlike the customer's make a read from the wrong party visible: 3
        // here against 7.5 there.
        conn.exec(S("UPDATE Contact SET Name = 'Acme Supplies', Discount = 3 WHERE Type = 'V'"));
        // Values stand in the column order of the INSERT below, ending with Mailing and Shipping,
        // which become the billing and delivery choices. The lower-case "home" is deliberate data
        // for the sort: expected first, before "Office", it shows that the order ignores case,
        // since a plain byte order would put it last.
        const QVariantList rows[] = {
            // Inserted out of name order: the lists come in AddType order.
            {S("C"), S("ACME"), S("Warehouse"), S("Dock 7"), S(""), S("Porton"), S(""), 0, 1},
            {S("C"), S("ACME"), S("home"), S("3 Elm Rd"), S(""), S("Ashby"), S("5120"), 0, 0},
            {S("C"), S("ACME"), S("Office"), S("12 Quay St"), S("Unit 4"), S("Harbourtown"),
             S("4410"), 1, 0},
            {S("V"), S("ACME"), S("Depot"), S("1 Mill Lane"), S(""), S("Brill"), S(""), 1, 1},
        };
        for (const QVariantList& r : rows) {
            conn.exec(S("INSERT INTO Address (Type, ID, AddType, Add1, Add2, City, Zip, Mailing, "
                        "Shipping) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      r);
        }
    }

    // The chosen contact's row as the picker gives it, through a data set.
    std::optional<TradeContactDefaults> contact(const QString& type, const QString& id) {
        // Going through a data set matters: the declared type of the Discount column decides how
        // its value is converted, which the test of infinite discounts relies on.
        db::DataSet set;
        set.setConnection(&conn);
        set.setSql(S("SELECT * FROM Contact WHERE Type = ? AND ID = ?"));
        set.setParameters({type, id});
        set.open();
        if (set.isEmpty()) {
            return std::nullopt;
        }
        // The lambda holds the set by reference, so the fields must be read before this method
        // returns and the set is gone.
        return ContactDefaultsOf([&set](const QString& f) { return set.value(f); });
    }

    // Members are destroyed in reverse order, so the connection goes before the directory that
    // holds its file. Keep dir declared first.
    testsupport::TempDir dir;
    db::Connection conn;
};

// Each case chooses a contact and compares the whole change. For the customer the sorted list is
// home, Office, Warehouse: the mailing flag on Office gives billing 1 and the shipping flag on
// Warehouse gives delivery 2. With delivery not ticked the list stays full, but the selection is
// -1 and the memo empty.
TEST_F(TradeContact, ChoosingAContactFillsDefaultsPricesAndAddresses) {
    const QString office = S("12 Quay St\nUnit 4\n4410 Harbourtown");
    const QString warehouse = S("Dock 7\nPorton");
    const QString depot = S("1 Mill Lane\nBrill");
    struct Case {
        const char* what;
        K kind;
        int typeIndex;
        bool deliveryTicked;
        const char* type;  // of the contact chosen
        QString name;
        Currency discount;
        int level;
        QStringList types;
        int billing, delivery;  // selections
        QString billingMemo, deliveryMemo;
    };
    const QStringList acmeTypes{S("home"), S("Office"), S("Warehouse")};
    const Case cases[] = {
        {"invoice, delivery ticked", K::Invoice, -1, true, "C", S("Acme Trading"), money("7.5"), 2,
         acmeTypes, 1, 2, office, warehouse},
        {"invoice, delivery clear", K::Invoice, -1, false, "C", S("Acme Trading"), money("7.5"), 2,
         acmeTypes, 1, -1, office, QString()},
        {"credit note for the customer", K::CreditNote, 0, true, "C", S("Acme Trading"),
         money("7.5"), 2, acmeTypes, 1, 2, office, warehouse},
        // The same ID on the vendor side: its own row, its one address for
        // both purposes, and no price schedule, so no contact for prices.
        {"debit note for the vendor",
         K::DebitNote,
         1,
         true,
         "V",
         S("Acme Supplies"),
         money("3"),
         0,
         {S("Depot")},
         0,
         0,
         depot,
         depot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TradeContactInput in;
        in.Kind = &TradeKind(c.kind);
        in.TypeIndex = c.typeIndex;
        in.ContactID = S("acme");  // as typed: letter case is not the contact's
        // The row is fetched as "ACME" while the input carries "acme", so the address reads inside
        // ContactChanged have to match the ID without regard to case.
        in.Contact = contact(S(c.type), S("ACME"));
        in.DeliveryTicked = c.deliveryTicked;
        // Stops here if the fixture row is missing; otherwise the checks would run against the
        // change for no contact.
        ASSERT_TRUE(in.Contact);
        const TradeContactChange ch = ContactChanged(conn, in);
        EXPECT_TRUE(ch.ShowName);
        EXPECT_EQ(ch.Name, c.name);
        EXPECT_EQ(ch.DiscPercent, std::optional<Currency>(c.discount));
        EXPECT_EQ(ch.Price.PriceLevel, c.level);
        EXPECT_EQ(ch.Price.PriceContactType, S(c.type));
        // The price contact is the ID as typed, not as stored, and is filled just when the contact
        // has a price level. At level 0, the vendor's case, it stays empty although the price type
        // is still set.
        EXPECT_EQ(ch.Price.PriceContactID, c.level != 0 ? S("acme") : QString());
        EXPECT_EQ(ch.Lists.Types, c.types);
        EXPECT_EQ(ch.BillingSelection, c.billing);
        EXPECT_EQ(ch.DeliverySelection, c.delivery);
        EXPECT_EQ(ch.BillingMemo, c.billingMemo);
        EXPECT_EQ(ch.DeliveryMemo, c.deliveryMemo);
    }

    // The customer's other columns arrive as they stand.
    TradeContactInput in;
    in.Kind = &TradeKind(K::SalesOrder);
    in.ContactID = S("ACME");
    in.Contact = contact(S("C"), S("ACME"));
    const TradeContactChange ch = ContactChanged(conn, in);
    EXPECT_EQ(ch.Terms, S("30 days"));
    EXPECT_EQ(ch.SalesPerson, S("Hal"));
    EXPECT_EQ(ch.Attention, S("Ms Rook"));
    EXPECT_EQ(ch.Shipment, S("Courier"));
}

// A file another program wrote may declare a contact's discount a plain
// number, and hold an infinity there: read through the contact's data set,
// it is refused as money, never taken for a discount of 0.
TEST_F(TradeContact, ADiscountThatIsNoAmountIsRefusedNotTakenForZero) {
    conn.exec(S("PRAGMA writable_schema = ON"));
    // The count of 1 shows just that the Contact row was found: replace() leaves the text as it
    // was when the pattern is absent, and the row still counts as updated. The type check after
    // reopening proves the real change.
    ASSERT_EQ(conn.exec(S("UPDATE sqlite_master SET sql = replace(sql, '\"Discount\" CURRENCY "
                          "REAL', '\"Discount\" DOUBLE') WHERE type = 'table' AND name = "
                          "'Contact'")),
              1);
    conn.exec(S("PRAGMA writable_schema = OFF"));
    const QString file = conn.path();
    // An open connection goes on using the schema it has already parsed, so the file is closed and
    // opened again to load the edited one. The path is taken beforehand, while the connection is
    // still open.
    conn.close();
    conn.open(file);
    ASSERT_EQ(conn.scalar(S("SELECT type FROM pragma_table_info('Contact') WHERE name = "
                            "'Discount'"))
                  .toString(),
              S("DOUBLE"));
    for (const double discount :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(discount);
        conn.exec(S("UPDATE Contact SET Discount = ? WHERE Type = 'C' AND ID = 'ACME'"),
                  {discount});
        // The failure line is reached just when the conversion did not throw. An exception of
        // another type is not caught here and fails the test as well.
        try {
            contact(S("C"), S("ACME"));
            ADD_FAILURE() << "taken as a discount";
        } catch (const db::CurrencyRangeError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      S("The amount is beyond the largest amount there can be, "
                        "922,337,203,685,477.5807 either way."));
        }
    }
    // A number stays the discount it is.
    conn.exec(S("UPDATE Contact SET Discount = 7.5 WHERE Type = 'C' AND ID = 'ACME'"));
    // An ordinary number must still convert under the changed column type, which shows that the
    // refusal comes from the value and not from the declaration.
    EXPECT_EQ(contact(S("C"), S("ACME"))->Discount, money("7.5"));
}

TEST_F(TradeContact, AContactWithoutAddressesOrNoneChosenLeavesListsEmpty) {
    struct Case {
        const char* what;
        K kind;
        int typeIndex;
        bool chosen;
        // An empty optional leaves the discount box alone, while Currency() sets it to 0. The
        // first case expects 0 even on an invoice, because a contact was chosen and BARE has no
        // discount of its own.
        std::optional<Currency> discount;  // what ceDisc is set to
    };
    const Case cases[] = {
        {"no addresses", K::Invoice, -1, true, Currency()},
        // Clearing the contact keeps the invoice's percentage and resets a
        // credit note's.
        {"cleared on an invoice", K::Invoice, -1, false, std::nullopt},
        {"cleared on a purchase order", K::PurchaseOrder, -1, false, std::nullopt},
        {"cleared on a credit note", K::CreditNote, 0, false, Currency()},
        {"cleared on a debit note", K::DebitNote, 1, false, Currency()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TradeContactInput in;
        in.Kind = &TradeKind(c.kind);
        in.TypeIndex = c.typeIndex;
        // Ticked in all cases, so an empty delivery side comes from the missing address and not
        // from a cleared box.
        in.DeliveryTicked = true;
        // When nothing is chosen both the ID and the row stay empty, which is how clearing the
        // contact box looks to ContactChanged.
        if (c.chosen) {
            in.ContactID = S("BARE");
            in.Contact = contact(S("C"), S("BARE"));
        }
        const TradeContactChange ch = ContactChanged(conn, in);
        EXPECT_EQ(ch.ShowName, c.chosen);
        EXPECT_EQ(ch.DiscPercent, c.discount);
        EXPECT_EQ(ch.Lists, TradeAddressLists());
        EXPECT_EQ(ch.BillingSelection, -1);
        EXPECT_EQ(ch.DeliverySelection, -1);
        EXPECT_TRUE(ch.BillingMemo.isEmpty());
        EXPECT_TRUE(ch.DeliveryMemo.isEmpty());
        EXPECT_EQ(ch.Price.PriceLevel, 0);
        EXPECT_TRUE(ch.Price.PriceContactID.isEmpty());
        if (!c.chosen) {
            EXPECT_TRUE(ch.Terms.isEmpty());
            EXPECT_TRUE(ch.Name.isEmpty());
        }
    }
}

// The text must match a whole address type of that very party. "Hom" gives an empty memo although
// "home" begins with it, so a half-typed name does not pull in an address.
TEST_F(TradeContact, AListsTextFindsTheAddressIgnoringCase) {
    const struct {
        const char* type;
        const char* text;
        const char* memo;
    } cases[] = {
        {"C", "Office", "12 Quay St\nUnit 4\n4410 Harbourtown"},
        {"C", "  HOME ", "3 Elm Rd\n5120 Ashby"},  // typed: trimmed, any case
        {"C", "Hom", ""},                          // not yet a name
        {"C", "Depot", ""},                        // the vendor's, not the customer's
        {"V", "depot", "1 Mill Lane\nBrill"},
        {"", "Office", ""},  // a credit note without a party
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddressMemoText(conn, S(c.type), S("ACME"), S(c.text)), S(c.memo))
            << c.type << " " << c.text;
    }
}

TEST_F(TradeContact, TheDeliveryBoxShowsTheShippingAddressOnlyWhileTicked) {
    // Sorted, the customer's types are home, Office, Warehouse, so the shipping address sits at
    // position 2. The same lists serve both clicks: clearing the box hides that position without
    // changing the lists.
    const TradeAddressLists lists = ReadAddressLists(conn, S("C"), S("ACME"));
    const TradeDeliveryBox ticked = DeliveryBoxClicked(conn, S("C"), S("ACME"), lists, true);
    EXPECT_TRUE(ticked.ListEnabled);
    EXPECT_TRUE(ticked.MemoEditable);
    EXPECT_EQ(ticked.Selection, 2);
    EXPECT_EQ(ticked.Memo, S("Dock 7\nPorton"));

    const TradeDeliveryBox clear = DeliveryBoxClicked(conn, S("C"), S("ACME"), lists, false);
    EXPECT_FALSE(clear.ListEnabled);
    EXPECT_FALSE(clear.MemoEditable);
    EXPECT_EQ(clear.Selection, -1);
    EXPECT_TRUE(clear.Memo.isEmpty());

    // A contact without a shipping address: ticked, but nothing chosen.
    const TradeAddressLists none = AddressListsOf({{S("A"), true, false}});
    const TradeDeliveryBox empty = DeliveryBoxClicked(conn, S("C"), S("ACME"), none, true);
    EXPECT_TRUE(empty.ListEnabled);
    EXPECT_EQ(empty.Selection, -1);
    EXPECT_TRUE(empty.Memo.isEmpty());
}

}  // namespace
