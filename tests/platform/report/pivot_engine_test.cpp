#include "platform/report/pivot_engine.h"

#include "tests/platform/report/report_test_util.h"

#include <gtest/gtest.h>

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
    p->addRow({"west", "C3", 2, QVariant::fromValue(money(3)), "D5"});
    return p;
}

report::PivotDefinition definition() {
    report::PivotDefinition def;
    def.rowFields = {"Region", "Customer ID"};
    def.columnFields = {"Month"};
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
            const QVariant v = t.value(r, c, 0);
            row << (v.isNull() ? QString() : v.value<db::Currency>().toString());
        }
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
    EXPECT_EQ(t.value(3, 1, 1).toInt(), 2);
    EXPECT_EQ(t.value(5, 2, 1).toInt(), 5);
    // Money stays money.
    EXPECT_EQ(t.value(5, 2, 0).metaType(), QMetaType::fromType<db::Currency>());
}

TEST(PivotEngine, HiddenSubtotalsAndTotalsDisappear) {
    PivotEngine engine(definition());
    auto p = orders();
    engine.addPipeline(*p);
    PivotLayoutOptions options;
    options.rowSubtotals = {true, false};  // no subtotal over Customer ID (per region)
    options.columnGrandTotal = false;
    const PivotTable t = engine.result(options);
    EXPECT_EQ(axis(t.rows()), (QStringList{"East/C1", "East/C2", "West/C3", "grand"}));
    EXPECT_EQ(axis(t.columns()), (QStringList{"1", "2"}));
    EXPECT_EQ(sums(t), (QStringList{"10.0000 20.0000", "5.0000 ", " 10.0000", "15.0000 30.0000"}));
}

TEST(PivotEngine, SortsNumbersByValueAndTextIgnoringCase) {
    report::PivotDefinition def;
    def.rowFields = {"Key"};
    def.values = {{"", Aggregate::Count}};
    PivotEngine numbers(def);
    for (int v : {10, 9, 100, 9}) {
        numbers.addRecord({v}, {}, {1});
    }
    EXPECT_EQ(axis(numbers.result().rows()), (QStringList{"9", "10", "100", "grand"}));

    PivotEngine text(def);
    for (const char* v : {"beta", "Alpha", "ALPHA", "gamma"}) {
        text.addRecord({QString::fromLatin1(v)}, {}, {1});
    }
    const PivotTable t = text.result();
    EXPECT_EQ(axis(t.rows()), (QStringList{"Alpha", "beta", "gamma", "grand"}));
    EXPECT_EQ(t.value(0, 0, 0).toInt(), 2);
}

TEST(PivotEngine, NoRecordsGivesOnlyEmptyTotals) {
    PivotEngine engine(definition());
    const PivotTable t = engine.result();
    ASSERT_EQ(t.rows().size(), 1u);
    ASSERT_EQ(t.columns().size(), 1u);
    EXPECT_TRUE(t.value(0, 0, 0).isNull());
    EXPECT_EQ(t.value(0, 0, 1).toInt(), 0);
}

}  // namespace
