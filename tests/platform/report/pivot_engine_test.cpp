/*
 * Feeds records to the pivot engine through addPipeline or addRecord, turns them into a table with
 * result(), and compares the row entries, column entries and cells with expected lists. The
 * helpers orders() and definition() supply a shared input, while axis() and sums() flatten a table
 * into strings, so that one comparison covers a whole axis or grid. Cells are read as value(row,
 * column, value index), and the row and column positions count subtotal and grand total entries
 * too. The ordering behind the entries is also tested directly, through compareValues.
 */
#include "platform/report/pivot_engine.h"

#include "tests/platform/report/report_test_util.h"

#include <gtest/gtest.h>

#include <QDate>

#include <limits>

namespace {

using report::Aggregate;
using report::PivotAxisEntry;
using report::PivotEngine;
using report::PivotLayoutOptions;
using report::PivotTable;
using reporttest::money;

// Region and Customer down, Month across; "west" is West in other case.
std::shared_ptr<report::ValuesPipeline> orders() {
    auto p = std::make_shared<report::ValuesPipeline>(
        "XTab", QStringList{"Region", "Customer ID", "Month", "Net Total", "Transaction"});
    p->addRow({"East", "C1", 1, QVariant::fromValue(money(10)), "D1"});
    p->addRow({"East", "C1", 2, QVariant::fromValue(money(20)), "D2"});
    p->addRow({"East", "C2", 1, QVariant::fromValue(money(5)), "D3"});
    p->addRow({"West", "C3", 2, QVariant::fromValue(money(7)), "D4"});
    // Differs from the D4 region only in case, so both records land in one cell: 7 + 3 = 10, with
    // a count of 2.
    p->addRow({"west", "C3", 2, QVariant::fromValue(money(3)), "D5"});
    return p;
}

report::PivotDefinition definition() {
    report::PivotDefinition def;
    def.rowFields = {"Region", "Customer ID"};
    def.columnFields = {"Month"};
    // The order here fixes the last index of PivotTable::value: 0 is the sum, 1 the count.
    def.values = {{"Net Total", Aggregate::Sum}, {"Transaction", Aggregate::Count}};
    return def;
}

QString describe(const PivotAxisEntry& e) {
    switch (e.kind) {
        case PivotAxisEntry::Kind::Item: {
            QStringList keys;
            for (const QVariant& k : e.keys) {
                keys << k.toString();
            }
            return keys.join('/');
        }
        case PivotAxisEntry::Kind::Subtotal:
            // The first key names the region that the subtotal closes. QList::value gives a null
            // variant, not an error, should the list be empty.
            return e.keys.value(0).toString() + " total";
        case PivotAxisEntry::Kind::GrandTotal:
            return "grand";
    }
    return QString();
}

QStringList axis(const std::vector<PivotAxisEntry>& entries) {
    QStringList out;
    for (const auto& e : entries) {
        out << describe(e);
    }
    return out;
}

// Sums as text ("" for no records), row by row, columns 1, 2, total.
QStringList sums(const PivotTable& t) {
    QStringList out;
    for (int r = 0; r < int(t.rows().size()); ++r) {
        QStringList row;
        for (int c = 0; c < int(t.columns().size()); ++c) {
            // The null check keeps a cell without records apart from a sum of zero. The first
            // value of the definition must be money, as the text comes from db::Currency.
            const QVariant v = t.value(r, c, 0);
            row << (v.isNull() ? QString() : v.value<db::Currency>().toString());
        }
        // An empty cell still takes its place between the separators: "5.0000", "" and "5.0000"
        // become a text with two spaces in the middle.
        out << row.join(' ');
    }
    return out;
}

TEST(PivotEngine, CellsSubtotalsAndTotals) {
    PivotEngine engine(definition());
    auto p = orders();
    engine.addPipeline(*p);
    const PivotTable t = engine.result();

    EXPECT_EQ(axis(t.rows()),
              (QStringList{"East/C1", "East/C2", "East total", "West/C3", "West total", "grand"}));
    EXPECT_EQ(axis(t.columns()), (QStringList{"1", "2", "grand"}));
    EXPECT_EQ(sums(t), (QStringList{
                           "10.0000 20.0000 30.0000",  // East/C1
                           "5.0000  5.0000",           // East/C2: nothing in month 2
                           "15.0000 20.0000 35.0000",  // East
                           " 10.0000 10.0000",         // West/C3, "west" included
                           " 10.0000 10.0000",         // West
                           "15.0000 30.0000 45.0000",  // all
                       }));
    // Counts: an empty cell counts 0.
    EXPECT_EQ(t.value(1, 1, 1).toInt(), 0);
    // Row 3 is West/C3 and column 1 is month 2, which hold D4 and D5.
    EXPECT_EQ(t.value(3, 1, 1).toInt(), 2);
    // Row 5 and column 2 are the two grand totals; they meet in the cell that counts all five
    // records.
    EXPECT_EQ(t.value(5, 2, 1).toInt(), 5);
    // Money stays money.
    EXPECT_EQ(t.value(5, 2, 0).metaType(), QMetaType::fromType<db::Currency>());
}

TEST(PivotEngine, HiddenSubtotalsAndTotalsDisappear) {
    PivotEngine engine(definition());
    auto p = orders();
    engine.addPipeline(*p);
    PivotLayoutOptions options;
    // The second flag takes away "East total" and "West total"; the grand total row stays.
    options.rowSubtotals = {true, false};  // no subtotal over Customer ID (per region)
    options.columnGrandTotal = false;
    const PivotTable t = engine.result(options);
    EXPECT_EQ(axis(t.rows()), (QStringList{"East/C1", "East/C2", "West/C3", "grand"}));
    EXPECT_EQ(axis(t.columns()), (QStringList{"1", "2"}));
    // The rows lose their third figure but the sums stay as they were. East/C2 ends in a space
    // because its month 2 is empty.
    EXPECT_EQ(sums(t), (QStringList{"10.0000 20.0000", "5.0000 ", " 10.0000", "15.0000 30.0000"}));
}

TEST(PivotEngine, SortsNumbersByValueAndTextIgnoringCase) {
    report::PivotDefinition def;
    def.rowFields = {"Key"};
    def.values = {{"", Aggregate::Count}};
    PivotEngine numbers(def);
    // Sorted as text, 10 and 100 would come before 9. The repeated 9 must not make a second row.
    for (int v : {10, 9, 100, 9}) {
        // Row keys, column keys and values, each in the order of the definition's fields. Without
        // column fields the second list is empty.
        numbers.addRecord({v}, {}, {1});
    }
    EXPECT_EQ(axis(numbers.result().rows()), (QStringList{"9", "10", "100", "grand"}));

    PivotEngine text(def);
    for (const char* v : {"beta", "Alpha", "ALPHA", "gamma"}) {
        text.addRecord({QString::fromLatin1(v)}, {}, {1});
    }
    const PivotTable t = text.result();
    // Alpha and ALPHA share a row, which shows the spelling that came first.
    EXPECT_EQ(axis(t.rows()), (QStringList{"Alpha", "beta", "gamma", "grand"}));
    EXPECT_EQ(t.value(0, 0, 0).toInt(), 2);
}

// A key is found again whatever type holds the number and however the
// text is spelt, in any order the records come in; a number and the same
// digits as text, an empty text and no value stay apart.
TEST(PivotEngine, OneValueInAnyTypeOrSpellingIsOneItem) {
    report::PivotDefinition def;
    def.rowFields = {"Key"};
    def.values = {{"", Aggregate::Count}};
    struct Case {
        const char* name;
        QVariantList keys;
        QStringList items;  // as the rows show them, grand total last
        // One count per row, in the order of items, so the last one equals the number of keys.
        std::vector<int> counts;
    };
    // NaN is unequal even to itself, so matching keys with a plain == would open a new row for
    // each NaN record. The last case expects both in one row.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the first case 3 comes as int, qlonglong, double and money, four records, and 2.5 as
    // money, double and float, three. Both figures are exact in binary, so float and double agree.
    const Case cases[] = {
        {"numbers",
         {3, 2.5, qlonglong(3), QVariant::fromValue(money(2.5)), 3.0, QVariant::fromValue(money(3)),
          2.5f},
         {"2.5", "3", "grand"},
         {3, 4, 7}},
        {"texts", {"abc", "Abd", "ABC", "abd", "Abc", "abc"}, {"abc", "Abd", "grand"}, {4, 2, 6}},
        {"numbers beside texts", {3, "3", 3.0, "3"}, {"3", "3", "grand"}, {2, 2, 4}},
        {"no value, an empty text, NaN",
         {QVariant(), QString(""), nan, QVariant(), QString(""), nan},
         {"", "", "nan", "grand"},
         {2, 2, 2, 6}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new engine for each case, so that no counts carry over.
        PivotEngine engine(def);
        for (const QVariant& key : k.keys) {
            engine.addRecord({key}, {}, {1});
        }
        const PivotTable t = engine.result();
        QStringList items = axis(t.rows());
        EXPECT_EQ(items, k.items);
        std::vector<int> counts;
        for (int r = 0; r < int(t.rows().size()); ++r) {
            counts.push_back(t.value(r, 0, 0).toInt());
        }
        EXPECT_EQ(counts, k.counts);
    }
}

// Numbers compare by value whatever their types, dates by date, anything
// else as text ignoring case; no value comes first.
TEST(PivotEngine, ComparesNumbersByValueAndTheRestAsText) {
    struct Case {
        QVariant a, b;
        int expected;
    };
    // Some pairs rule out shortcuts: -1 converted to unsigned would exceed 0u, and 10 against 9.5
    // would come out the other way as text. A missing value sorts before 0 rather than equal to
    // it.
    const Case cases[] = {
        {9, 10, -1},
        {10, 9.5, 1},
        {QVariant::fromValue(money(9.75)), 9.5, 1},
        {QVariant::fromValue(money(3)), qlonglong(3), 0},
        {2.5f, QVariant::fromValue(money(2.5)), 0},
        {-1, 0u, -1},
        {10, QStringLiteral("9"), -1},  // a number beside a text: as text
        {QStringLiteral("apple"), QStringLiteral("Banana"), -1},
        {QStringLiteral("ABC"), QStringLiteral("abc"), 0},
        {QDate(2024, 2, 1), QDateTime(QDate(2024, 1, 31), QTime(23, 0)), 1},
        {QVariant(), 0, -1},
        {QVariant(), QVariant(), 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(report::compareValues(k.a, k.b), k.expected)
            << k.a.toString().toStdString() << " : " << k.b.toString().toStdString();
        // Swapping the operands must flip the sign; an order without this property could not be
        // used for sorting.
        EXPECT_EQ(report::compareValues(k.b, k.a), -k.expected);
    }
}

// The least and greatest value of a cell, of numbers in several types and
// of texts; the sum beside them stays money while every value is money.
TEST(PivotEngine, MinimaAndMaximaOfNumbersAndTexts) {
    report::PivotDefinition def;
    def.rowFields = {"Kind"};
    // Three aggregates of one field, so each record below passes its value three times. Index 0 is
    // the minimum, 1 the maximum, 2 the sum.
    def.values = {{"Value", Aggregate::Min}, {"Value", Aggregate::Max}, {"Value", Aggregate::Sum}};
    PivotEngine engine(def);
    const QVariantList numbers{10, 9.5, QVariant::fromValue(money(9.75)), qlonglong(100)};
    for (const QVariant& v : numbers) {
        engine.addRecord({"numbers"}, {}, {v, v, v});
    }
    for (const char* v : {"pear", "Apple", "quince"}) {
        const QString text = QString::fromLatin1(v);
        engine.addRecord({"texts"}, {}, {text, text, text});
    }
    for (double m : {2.5, 1.25}) {
        const QVariant v = QVariant::fromValue(money(m));
        engine.addRecord({"money"}, {}, {v, v, v});
    }
    const PivotTable t = engine.result();
    // The checks below address rows by position, so a different order has to stop the test here.
    ASSERT_EQ(axis(t.rows()), (QStringList{"money", "numbers", "texts", "grand"}));
    EXPECT_EQ(t.value(0, 0, 0).value<db::Currency>(), money(1.25));
    EXPECT_EQ(t.value(0, 0, 1).value<db::Currency>(), money(2.5));
    EXPECT_EQ(t.value(0, 0, 2).value<db::Currency>(), money(3.75));
    EXPECT_EQ(t.value(1, 0, 0), QVariant(9.5));
    EXPECT_EQ(t.value(1, 0, 1), QVariant(qlonglong(100)));
    // 10 + 9.5 + 9.75 + 100 = 129.25, with money and plain numbers mixed.
    EXPECT_DOUBLE_EQ(t.value(1, 0, 2).toDouble(), 129.25);
    EXPECT_EQ(t.value(2, 0, 0), QVariant(QStringLiteral("Apple")));
    EXPECT_EQ(t.value(2, 0, 1), QVariant(QStringLiteral("quince")));
}

TEST(PivotEngine, NoRecordsGivesOnlyEmptyTotals) {
    PivotEngine engine(definition());
    const PivotTable t = engine.result();
    // Without records the items vanish but both grand total entries remain, leaving one cell: its
    // sum is null, its count 0.
    ASSERT_EQ(t.rows().size(), 1u);
    ASSERT_EQ(t.columns().size(), 1u);
    EXPECT_TRUE(t.value(0, 0, 0).isNull());
    EXPECT_EQ(t.value(0, 0, 1).toInt(), 0);
}

}  // namespace
