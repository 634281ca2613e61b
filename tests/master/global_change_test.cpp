/*
 * Applies bulk changes to item costs, margins and prices and to the price schedule, and compares
 * the stored amounts with figures worked out by hand. Each test fills a temporary company file,
 * describes a change as a value, hands it to the rule and reads the rows back. The tables of cases
 * share one set of rows by rolling back to a savepoint after each case. Failure tests close the
 * connection and compare the file's bytes, as a change must happen in full or not at all. The
 * price schedule fixture builds on the item fixture by adding contacts and one item.
 */
#include "master/rules/global_change.h"
#include "master_test_support.h"
#include "platform/db/connection.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace {

using mastertest::S;
using testsupport::money;

// One item's money columns.
struct Prices {
    // Written as decimal text, so that a case reads like the worked example and goes through the
    // same conversion as the amounts entered in a change.
    const char* UCost;
    const char* ProfitMargin;
    const char* UPrice;
};

class GlobalChangeTest : public ::testing::Test {
  protected:
    // The connection c stays open for the whole test, unless the test closes it to look at the
    // file's bytes.
    void SetUp() override {
        path = dir.file(S("company.zqv"));
        testsupport::makeCompanyFile(path, c);
        testsupport::CompanyBuilder(c).unit(S("PCS")).location(S("L01"), true).location(S("L02"));
    }

    // Creates the item with the builder and then overwrites the columns the tests care about. The
    // three amounts are stored just as given; nothing here checks that the price fits the cost and
    // the margin.
    void item(const char* id, const Prices& p, const char* cls = "", const char* category = "",
              const char* group = "") {
        testsupport::CompanyBuilder(c).item(S(id), S("PCS"));
        c.exec(S("UPDATE Item SET UCost = ?, ProfitMargin = ?, UPrice = ?, Class = ?, "
                 "Category = ?, ProductGroup = ? WHERE ItemID = ?"),
               {money(p.UCost).toDouble(), money(p.ProfitMargin).toDouble(),
                money(p.UPrice).toDouble(), S(cls), S(category), S(group), S(id)});
    }

    // Amounts are stored as floating-point numbers. Turning them back into Currency rounds away
    // binary noise, so the tuples can be compared for exact equality.
    std::tuple<db::Currency, db::Currency, db::Currency> prices(const char* id) {
        db::Statement st(c, S("SELECT UCost, ProfitMargin, UPrice FROM Item WHERE ItemID = ?"));
        st.bind(1, S(id));
        EXPECT_TRUE(st.next()) << id;
        const auto m = [&st](int col) {
            return db::Currency::fromDouble(st.value(col).toDouble());
        };
        return {m(0), m(1), m(2)};
    }
    static std::tuple<db::Currency, db::Currency, db::Currency> expected(const Prices& p) {
        return {money(p.UCost), money(p.ProfitMargin), money(p.UPrice)};
    }

    // Declared before c so that it is destroyed after it: the connection closes while the
    // directory still exists.
    testsupport::TempDir dir;
    QString path;
    db::Connection c;
};

TEST_F(GlobalChangeTest, TheWorkedExampleChangesOneItemAndItsPrice) {
    item("A", {"10", "20", "12"});
    item("B", {"5", "100", "10"});
    TItemChange change;
    // Cost 10 x 1.1 = 11, and the dependent price becomes 11 x (1 + 20 / 100) = 13.2. The margin
    // is an input here and stays at 20.
    change.Changed = TCostField::UCost;
    change.Change = {TChangeOperation::Multiply, money("1.1")};
    change.Dependent = TCostField::UPrice;
    // Both ends of the range are ticked and set to A, which selects that one item. B lies outside
    // and must keep its amounts, and the returned count of 1 leaves it out as well.
    change.Selection.Items = {true, S("A"), true, S("A")};
    EXPECT_EQ(ApplyItemChange(c, change), 1);
    EXPECT_EQ(prices("A"), expected({"11", "20", "13.2"}));
    EXPECT_EQ(prices("B"), expected({"5", "100", "10"}));
}

// Every changed field with every dependent one, on an ordinary item N, an
// item Z with cost 0 and an item M with margin -100: an item whose divisor
// is 0 keeps its dependent value rather than blocking the change of all.
TEST_F(GlobalChangeTest, EachChangeRecomputesItsDependentAndKeepsItWhereTheDivisorIsZero) {
    // One change together with the cost, margin and price expected afterwards for the items N, Z
    // and M.
    struct Case {
        TCostField changed;
        TChangeOperation op;
        const char* value;
        TCostField dependent;
        Prices n, z, m;
    };
    using F = TCostField;
    using O = TChangeOperation;
    // The three formulas are price = cost x (1 + margin / 100), margin = (price / cost - 1) x 100
    // and cost = price / (1 + margin / 100). In the first case N's cost doubles to 20, so its
    // margin is (12 / 20 - 1) x 100 = -40. Z's cost stays 0, so its margin of 50 is kept. Where
    // the cost is recomputed, M divides by 1 - 1 = 0 and keeps its 5, while Z gets 8 / 1.5 =
    // 5.3333, rounded to four decimals.
    const Case cases[] = {
        {F::UCost,
         O::Multiply,
         "2",
         F::ProfitMargin,
         {"20", "-40", "12"},
         {"0", "50", "8"},
         {"10", "-100", "0"}},
        {F::UCost,
         O::Multiply,
         "2",
         F::UPrice,
         {"20", "20", "24"},
         {"0", "50", "0"},
         {"10", "-100", "0"}},
        {F::ProfitMargin,
         O::Multiply,
         "1",
         F::UCost,
         {"10", "20", "12"},
         {"5.3333", "50", "8"},
         {"5", "-100", "0"}},
        {F::ProfitMargin,
         O::Plus,
         "10",
         F::UPrice,
         {"10", "30", "13"},
         {"0", "60", "0"},
         {"5", "-90", "0.5"}},
        {F::UPrice,
         O::Plus,
         "1",
         F::UCost,
         {"10.8333", "20", "13"},
         {"6", "50", "9"},
         {"5", "-100", "1"}},
        {F::UPrice,
         O::Plus,
         "1",
         F::ProfitMargin,
         {"10", "30", "13"},
         {"0", "50", "9"},
         {"5", "-80", "1"}},
        {F::UPrice,
         O::Divide,
         "4",
         F::ProfitMargin,
         {"10", "-70", "3"},
         {"0", "50", "2"},
         {"5", "-100", "0"}},
        {F::UCost,
         O::Minus,
         "0.5",
         F::UPrice,
         {"9.5", "20", "11.4"},
         {"-0.5", "50", "-0.75"},
         {"4.5", "-100", "0"}},
    };
    item("N", {"10", "20", "12"});
    item("Z", {"0", "50", "8"});
    item("M", {"5", "-100", "0"});
    // The savepoint lets each case start from the same three items. The change therefore also has
    // to work inside a transaction that is already open.
    c.exec(S("SAVEPOINT fixture"));
    for (const Case& k : cases) {
        // The enums are shown as their numbers, which is enough to find the failing row in the
        // table.
        SCOPED_TRACE(testing::Message() << int(k.changed) << " op " << int(k.op) << " " << k.value
                                        << " then " << int(k.dependent));
        TItemChange change;
        change.Changed = k.changed;
        change.Change = {k.op, money(k.value)};
        change.Dependent = k.dependent;
        ApplyItemChange(c, change);
        EXPECT_EQ(prices("N"), expected(k.n));
        EXPECT_EQ(prices("Z"), expected(k.z));
        EXPECT_EQ(prices("M"), expected(k.m));
        // ROLLBACK TO undoes the case but keeps the savepoint, so the next pass can return to it.
        // The RELEASE after the loop is what ends it.
        c.exec(S("ROLLBACK TO fixture"));
    }
    c.exec(S("RELEASE fixture"));
}

TEST_F(GlobalChangeTest, AFailureOfTheRecomputeLeavesTheFileUnchanged) {
    item("A", {"10", "20", "12"});
    // The trigger lets the cost be written and aborts as soon as an update sets UPrice, so the
    // failure comes from the dependent price.
    c.exec(
        S("CREATE TRIGGER refuse_price BEFORE UPDATE OF UPrice ON Item "
          "BEGIN SELECT RAISE(ABORT, 'price refused'); END"));
    // The connection is closed around both readings of the bytes, so that the file is compared at
    // rest and not with work still held by the connection.
    c.close();
    const QByteArray before = mastertest::fileBytes(path);
    c.open(path);
    TItemChange change;
    // Changed and Dependent keep their defaults. The trigger can fire only if UPrice is among the
    // columns written.
    change.Change = {TChangeOperation::Plus, money("1")};
    EXPECT_THROW(ApplyItemChange(c, change), std::exception);
    // The rule must end its own transaction when it fails, or the connection would carry the
    // half-made change into the next statement.
    EXPECT_FALSE(c.inTransaction());
    c.close();
    EXPECT_EQ(mastertest::fileBytes(path), before);
}

// An amount another program stored as a text that is no number or a blob
// (ProfitMargin 'abc', 'NaN', empty) is never computed with as 0: each
// change that reads it is refused in words naming the item and the field,
// and the file is left as it was.
TEST_F(GlobalChangeTest, AnAmountThatIsNoNumberIsRefusedByItsPlace) {
    item("A", {"10", "20", "12"});
    item("B", {"5", "100", "10"});
    // The last value is a blob whose bytes read \"20\". It looks like a number but is not stored
    // as one, so it must be refused like the texts.
    const QVariant noNumbers[] = {S("abc"), S("NaN"), S(""), QByteArray("20")};
    // Each row spoils a column that its change reads. In the first four rows that is an operand:
    // the price from the cost needs the margin, the margin from the price needs the cost. The
    // third and the last spoil the changed column itself.
    const struct {
        TCostField changed, dependent;
        const char* spoiled;
    } cases[] = {
        {TCostField::UCost, TCostField::UPrice, "ProfitMargin"},
        {TCostField::UPrice, TCostField::UCost, "ProfitMargin"},
        {TCostField::ProfitMargin, TCostField::UPrice, "ProfitMargin"},
        {TCostField::UPrice, TCostField::ProfitMargin, "UCost"},
        {TCostField::UCost, TCostField::UPrice, "UCost"},
    };
    for (const auto& k : cases) {
        for (const QVariant& stored : noNumbers) {
            // The type name is part of the trace because the blob and a text with the same
            // characters would otherwise look alike.
            SCOPED_TRACE(std::string(k.spoiled) + " " + stored.toString().toStdString() + " " +
                         stored.typeName());
            // Only B is spoiled. A is sound and would change if taken alone, so an unchanged file
            // also shows that no item is updated ahead of the refusal. A column name cannot be
            // bound as a value, so it is put into the SQL text.
            c.exec(S("UPDATE Item SET %1 = ? WHERE ItemID = 'B'").arg(QLatin1String(k.spoiled)),
                   {stored});
            c.close();
            const QByteArray before = mastertest::fileBytes(path);
            c.open(path);
            TItemChange change;
            change.Changed = k.changed;
            change.Dependent = k.dependent;
            change.Change = {TChangeOperation::Plus, money("1")};
            try {
                ApplyItemChange(c, change);
                ADD_FAILURE() << "changed";
            } catch (const std::exception& e) {
                // The message has to name the table, the item's key and the column, so that the
                // user can find the amount among all the items.
                EXPECT_EQ(QString::fromUtf8(e.what()),
                          S("The value in Item (ItemID B): %1 is not a number and cannot be used. "
                            "Please correct it.")
                              .arg(QLatin1String(k.spoiled)));
            }
            EXPECT_FALSE(c.inTransaction());
            c.close();
            EXPECT_EQ(mastertest::fileBytes(path), before);
            c.open(path);
            // Puts back B's original 5 and 100 for the next round. UPrice needs no repair, since
            // it is never spoiled and the refused change left it alone.
            c.exec(S("UPDATE Item SET UCost = 5, ProfitMargin = 100 WHERE ItemID = 'B'"));
        }
    }
}

TEST_F(GlobalChangeTest, TheItemSelectionsChooseTheirItems) {
    // All items start with a cost of 1, so a change of plus 1 marks the chosen ones with a cost of
    // 2. C1 repeats the class and category of A1 in lower case to show that letter case is
    // ignored.
    item("A1", {"1", "0", "1"}, "TOOLS", "HAND", "G1");
    item("A2", {"1", "0", "1"}, "TOOLS", "POWER", "G1");
    item("B1", {"1", "0", "1"}, "PARTS", "HAND", "G2");
    item("C1", {"1", "0", "1"}, "tools", "hand", "G2");
    struct Case {
        const char* name;
        TItemSelection selection;
        QStringList changed;
    };
    // An empty string leaves its box unticked, so a case lists just the parts it filters by.
    // Ticked parts are combined with \"and\": TOOLS with HAND takes A1 and C1 but not A2, which is
    // POWER.
    const auto classification = [](const char* cls, const char* category, const char* group) {
        TItemSelection s;
        s.ByClassification = true;
        s.UseClass = *cls != '\0';
        s.Class = S(cls);
        s.UseCategory = *category != '\0';
        s.Category = S(category);
        s.UseGroup = *group != '\0';
        s.ProductGroup = S(group);
        return s;
    };
    // The ticks are passed apart from the texts, so that a box ticked with no item chosen can be
    // tried. Such an end sets no limit.
    const auto ids = [](bool useFrom, const char* from, bool useTo, const char* to) {
        TItemSelection s;
        s.Items = {useFrom, S(from), useTo, S(to)};
        return s;
    };
    const QStringList all{S("A1"), S("A2"), S("B1"), S("C1")};
    // Both ends of a range are included: A2 to B1 gives both items, and B1 to B1 gives B1.
    const Case cases[] = {
        {"none", {}, all},
        {"from only", ids(true, "A2", false, ""), {S("A2"), S("B1"), S("C1")}},
        {"to only", ids(false, "", true, "A2"), {S("A1"), S("A2")}},
        {"from and to", ids(true, "A2", true, "B1"), {S("A2"), S("B1")}},
        {"the same item", ids(true, "B1", true, "B1"), {S("B1")}},
        {"a ticked from with none chosen", ids(true, "", false, ""), all},
        {"class and category", classification(" TOOLS ", "HAND", ""), {S("A1"), S("C1")}},
        {"group", classification("", "", "G2"), {S("B1"), S("C1")}},
        {"no classification ticked", classification("", "", ""), all},
        // The unticked boxes of the mode not chosen are left out.
        {"range ignored by classification",
         [&] {
             TItemSelection s = classification("PARTS", "", "");
             // A range from Z would match no item at all, so B1 is found only if the
             // classification mode ignores the range.
             s.Items = {true, S("Z"), false, QString()};
             return s;
         }(),
         {S("B1")}},
    };
    c.exec(S("SAVEPOINT fixture"));
    for (const Case& k : cases) {
        TItemChange change;
        change.Change = {TChangeOperation::Plus, money("1")};
        change.Selection = k.selection;
        ApplyItemChange(c, change);
        QStringList changed;
        // The cost tells the chosen items apart, as it is what the default change works on. The
        // order by ItemID makes the list comparable.
        db::Statement st(c, S("SELECT ItemID FROM Item WHERE UCost = 2 ORDER BY ItemID"));
        while (st.next()) {
            changed << st.value(0).toString();
        }
        EXPECT_EQ(changed, k.changed) << k.name;
        c.exec(S("ROLLBACK TO fixture"));
    }
    c.exec(S("RELEASE fixture"));
}

TEST_F(GlobalChangeTest, AZeroValueIsRefusedForADivisionAndAskedAboutOtherwise) {
    struct Case {
        TCostField field;
        TChangeOperation op;
        const char* value;
        const char* refusal;
        const char* question;
    };
    // A zero divisor is refused outright. For the other operations zero is possible but unusual,
    // so the user is asked. The smallest amount above zero, 0.0001, passes without either, even as
    // a divisor.
    const Case cases[] = {
        {TCostField::UPrice, TChangeOperation::Divide, "0",
         "Please enter a non-zero value for unit price division.", ""},
        {TCostField::UCost, TChangeOperation::Plus, "0", "",
         "Are you sure that you want to apply a zero value to the unit cost?"},
        {TCostField::ProfitMargin, TChangeOperation::Multiply, "0", "",
         "Are you sure that you want to apply a zero value to the profit margin?"},
        {TCostField::UCost, TChangeOperation::Divide, "0.0001", "", ""},
    };
    for (const Case& k : cases) {
        TItemChange change;
        change.Changed = k.field;
        change.Change = {k.op, money(k.value)};
        // At most one of the two texts is filled. The caller has to stop on a refusal and may go
        // on after a question.
        const TZeroValueCheck check = CheckItemChangeValue(change);
        EXPECT_EQ(check.Refusal, S(k.refusal));
        EXPECT_EQ(check.Question, S(k.question));
    }

    // A fresh change has no column ticked, which is refused before any single value is looked at.
    TPriceScheduleChange prices;
    EXPECT_EQ(CheckPriceScheduleColumns(prices),
              S("Please select at least one of the prices/discounts to update the Price "
                "Schedule."));
    prices.Ticked[0] = true;
    prices.Changes[0] = {TChangeOperation::Divide, {}};
    // Columns alternate between price and discount: 0 is Price 1, 1 is Discount 1, and so on up to
    // 7, which is Discount 4. This one isn't ticked, yet the value check answers for whichever
    // column it is asked about.
    prices.Changes[7] = {TChangeOperation::Plus, {}};
    EXPECT_TRUE(CheckPriceScheduleColumns(prices).isEmpty());
    EXPECT_EQ(CheckPriceScheduleValue(prices, 0).Refusal,
              S("Please enter a non-zero value for Price 1 division."));
    EXPECT_EQ(CheckPriceScheduleValue(prices, 7).Question,
              S("Are you sure that you want to apply a zero value to Discount 4?"));
}

// ----- price schedules: customers C001, C005, C010, vendors V1, V2, the
// locations L01 and L02 and one item; Price1 10 and Discount1 1 on every row.
class PriceScheduleChangeTest : public GlobalChangeTest {
  protected:
    // The base SetUp must run first, as it creates the file, opens c and adds the two locations.
    // The builder then leaves a price row for each contact at each location: 5 contacts x 2
    // locations x 1 item = 10 rows.
    void SetUp() override {
        GlobalChangeTest::SetUp();
        testsupport::CompanyBuilder(c)
            .contact(S("C"), S("C001"))
            .contact(S("C"), S("C005"))
            .contact(S("C"), S("C010"))
            .contact(S("V"), S("V1"))
            .contact(S("V"), S("V2"))
            .item(S("X"), S("PCS"));
        c.exec(S("UPDATE PriceSchedule SET Price1 = 10, Discount1 = 1"));
    }

    // The rows whose Price1 is no longer 10, as "Type ID LocID".
    QStringList changedRows() {
        QStringList rows;
        db::Statement st(c, S("SELECT Type, ID, LocID FROM PriceSchedule WHERE Price1 <> 10 "
                              "ORDER BY Type, ID, LocID"));
        while (st.next()) {
            rows << S("%1 %2 %3")
                        .arg(st.value(0).toString(), st.value(1).toString(),
                             st.value(2).toString());
        }
        return rows;
    }

    // Ticks column 0, Price1, and sets no range, so by itself it takes in all ten rows.
    static TPriceScheduleChange price1Times(const char* factor) {
        TPriceScheduleChange change;
        change.Ticked[0] = true;
        change.Changes[0] = {TChangeOperation::Multiply, money(factor)};
        return change;
    }
};

TEST_F(PriceScheduleChangeTest, TheContactAndLocationRangesChooseTheirRows) {
    // An empty end is left unticked, which makes the range open on that side.
    const auto range = [](const char* from, const char* to) {
        return TKeyRange{*from != '\0', S(from), *to != '\0', S(to)};
    };
    struct Case {
        const char* name;
        TKeyRange customers, vendors, locations;
        QStringList rows;
    };
    // The customer and vendor ranges add up, and the location range then narrows the result.
    // Giving a range for one kind alone leaves the other kind out: customers from C005 brings no
    // vendor rows. With no contact range at all, both kinds are taken.
    const Case cases[] = {
        {"customers from C005",
         range("C005", ""),
         {},
         {},
         {S("C C005 L01"), S("C C005 L02"), S("C C010 L01"), S("C C010 L02")}},
        {"vendor V1 alone", {}, range("V1", "V1"), {}, {S("V V1 L01"), S("V V1 L02")}},
        {"customers to C001 or vendors from V2",
         range("", "C001"),
         range("V2", ""),
         {},
         {S("C C001 L01"), S("C C001 L02"), S("V V2 L01"), S("V V2 L02")}},
        {"customers with a location",
         range("C001", "C005"),
         {},
         range("L02", "L02"),
         {S("C C001 L02"), S("C C005 L02")}},
        {"customers or vendors at a location",
         range("C010", ""),
         range("", "V1"),
         range("", "L01"),
         {S("C C010 L01"), S("V V1 L01")}},
        {"a location alone",
         {},
         {},
         range("L02", ""),
         {S("C C001 L02"), S("C C005 L02"), S("C C010 L02"), S("V V1 L02"), S("V V2 L02")}},
        {"none",
         {},
         {},
         {},
         {S("C C001 L01"), S("C C001 L02"), S("C C005 L01"), S("C C005 L02"), S("C C010 L01"),
          S("C C010 L02"), S("V V1 L01"), S("V V1 L02"), S("V V2 L01"), S("V V2 L02")}},
    };
    c.exec(S("SAVEPOINT fixture"));
    for (const Case& k : cases) {
        TPriceScheduleChange change = price1Times("2");
        change.Customers = k.customers;
        change.Vendors = k.vendors;
        change.Locations = k.locations;
        // The returned count must equal the number of rows found changed. A null progress is
        // allowed and means that no steps are reported.
        EXPECT_EQ(ApplyPriceScheduleChange(c, change, nullptr), k.rows.size()) << k.name;
        EXPECT_EQ(changedRows(), k.rows) << k.name;
        c.exec(S("ROLLBACK TO fixture"));
    }
    c.exec(S("RELEASE fixture"));
}

TEST_F(PriceScheduleChangeTest, ChangesSeveralColumnsInOneGoAndRoundsTiesToEven) {
    // Price1 becomes 10 x 0.9 = 9 and, in the same call, Discount1 becomes 1 + 5 = 6.
    TPriceScheduleChange change = price1Times("0.9");
    change.Ticked[1] = true;
    change.Changes[1] = {TChangeOperation::Plus, money("5")};
    change.Customers = {true, S("C001"), true, S("C010")};
    // One location halves the six customer rows, which gives the count of 3.
    change.Locations = {true, S("L01"), true, S("L01")};
    EXPECT_EQ(ApplyPriceScheduleChange(c, change, nullptr), 3);
    EXPECT_EQ(changedRows(), (QStringList{S("C C001 L01"), S("C C005 L01"), S("C C010 L01")}));
    EXPECT_DOUBLE_EQ(testsupport::number(c, S("SELECT Price1 FROM PriceSchedule WHERE ID = "
                                              "'C005' AND LocID = 'L01'")),
                     9);
    EXPECT_DOUBLE_EQ(testsupport::number(c, S("SELECT Discount1 FROM PriceSchedule WHERE ID = "
                                              "'C005' AND LocID = 'L01'")),
                     6);
    // V1 is outside the customer range, so its discount keeps the 1 from the fixture.
    EXPECT_DOUBLE_EQ(testsupport::number(c, S("SELECT Discount1 FROM PriceSchedule WHERE ID = "
                                              "'V1' AND LocID = 'L01'")),
                     1);

    // Halves of 1.2345 and 1.2347 lie on a tie at the fifth decimal.
    c.exec(S("UPDATE PriceSchedule SET Price2 = 1.2345, Price3 = 1.2347"));
    TPriceScheduleChange halves;
    // Columns 2 and 4 are Price2 and Price3, as the odd numbers between them belong to the
    // discounts.
    for (int column : {2, 4}) {
        halves.Ticked[std::size_t(column)] = true;
        halves.Changes[std::size_t(column)] = {TChangeOperation::Divide, money("2")};
    }
    ApplyPriceScheduleChange(c, halves, nullptr);
    // 1.2345 / 2 = 0.61725 goes down to the even 0.6172, where rounding half up would give 0.6173.
    // 1.2347 / 2 = 0.61735 goes up to the even 0.6174, where cutting off would give 0.6173. Both
    // values are needed to tell the ways of rounding apart. Taking max and min together shows that
    // every row got the same result.
    EXPECT_DOUBLE_EQ(testsupport::number(c, S("SELECT max(Price2) FROM PriceSchedule")), 0.6172);
    EXPECT_DOUBLE_EQ(testsupport::number(c, S("SELECT min(Price2) FROM PriceSchedule")), 0.6172);
    EXPECT_DOUBLE_EQ(testsupport::number(c, S("SELECT max(Price3) FROM PriceSchedule")), 0.6174);
}

// A price another program stored as a text that is no number is refused
// by its row when the change takes it in, the file left as it was; a
// change that leaves that row out goes ahead.
TEST_F(PriceScheduleChangeTest, APriceThatIsNoNumberIsRefusedByItsPlace) {
    // Price rows are named in the message by AutoKey, so the key is looked up before the price is
    // spoiled.
    const qint64 key = c.scalar(S("SELECT AutoKey FROM PriceSchedule WHERE ID = 'V2' AND LocID = "
                                  "'L02'"))
                           .toLongLong();
    c.exec(S("UPDATE PriceSchedule SET Price1 = 'abc' WHERE AutoKey = ?"), {key});
    c.close();
    const QByteArray before = mastertest::fileBytes(path);
    c.open(path);
    try {
        // Without a range the change reaches the spoiled row. The nine sound rows must not be
        // changed either.
        ApplyPriceScheduleChange(c, price1Times("2"), nullptr);
        ADD_FAILURE() << "changed";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  S("The value in PriceSchedule (AutoKey %1): Price1 is not a number and cannot "
                    "be used. Please correct it.")
                      .arg(key));
    }
    EXPECT_FALSE(c.inTransaction());
    c.close();
    EXPECT_EQ(mastertest::fileBytes(path), before);
    c.open(path);
    // The range covers customers only, so vendor V2's spoiled row is never read: 3 customers x 2
    // locations = 6 rows change.
    TPriceScheduleChange customers = price1Times("2");
    customers.Customers = {true, S("C001"), true, S("C010")};
    EXPECT_EQ(ApplyPriceScheduleChange(c, customers, nullptr), 6);
}

TEST_F(PriceScheduleChangeTest, RunsOfKeysCoverEveryRowAndAFailureMidwayChangesNone) {
    // Keys far apart, so that the rows fall in several runs.
    c.exec(S("UPDATE PriceSchedule SET AutoKey = AutoKey + ? WHERE ID = 'V2'"),
           {3 * PriceScheduleRun});
    mastertest::RecordingProgress progress;
    // All ten rows are counted once, although they are changed in several runs of keys.
    EXPECT_EQ(ApplyPriceScheduleChange(c, price1Times("2"), &progress), 10);
    // V2's rows now lie three runs beyond the others, so the keys span four runs. The steps follow
    // the span of the keys and not the rows, so the runs in between count although they hold none.
    EXPECT_EQ(progress.shown, 4);
    EXPECT_EQ(progress.stepped, 4);
    EXPECT_EQ(progress.closed, 1);
    EXPECT_EQ(changedRows().size(), 10);

    // The doubled prices are kept as the new starting point, and the failing change below has to
    // leave exactly these.
    c.close();
    const QByteArray before = mastertest::fileBytes(path);
    c.open(path);
    // Makes the progress fail partway through the runs, when earlier ones may already have been
    // written inside the transaction.
    progress.failAt = 2;
    EXPECT_THROW(ApplyPriceScheduleChange(c, price1Times("3"), &progress), std::exception);
    // The counter carries on from the first call, so 2 means that the progress was closed after
    // the failure too.
    EXPECT_EQ(progress.closed, 2);
    c.close();
    EXPECT_EQ(mastertest::fileBytes(path), before);
}

}  // namespace
