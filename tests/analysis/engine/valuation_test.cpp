// The stock valuation: the chosen items costed in one pass and stored in
// the valuation columns of Item in one transaction.

#include "analysis/engine/valuation.h"
#include "data/progress.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "tests/analysis/engine/stock_history.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <optional>

using costing::TCostMethod;
using costing::TValuationChoice;
using testsupport::money;

namespace {

class CountingProgress : public TProgress {
  public:
    void Show(const QString&, int Steps) override { steps = Steps; }
    void StepIt() override { ++done; }
    void Close() override { closed = true; }
    int steps = -1, done = 0;
    bool closed = false;
};

class Valuation : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir.file(QStringLiteral("c.zqv"));
        ASSERT_TRUE(QFile::copy(history::CompanyTemplate(), path));
        c.open(path);
        c.execScript(QStringLiteral("PRAGMA synchronous = OFF"));
        c.exec(QStringLiteral("UPDATE Item SET Category = 'Hard''ware' WHERE ItemID = 'NUT'"));
        c.exec(QStringLiteral("UPDATE Item SET Category = 'x'' OR ''1''=''1' WHERE ItemID = ?"),
               {QStringLiteral("Item'1")});
        // NUT: 10 at 2.00, 5 adjusted away, 2 issued, the rest written down to 1.50.
        const qint64 lot = h.LotOf(h.Receive("NUT", "MAIN", QDate(2024, 1, 1), 10, 1, money("2")));
        h.Adjust(lot, 5);
        h.Issue(lot, QDate(2024, 1, 2), 2, 1);
        h.WriteOff(lot, money("1.5"));
        h.Receive("BOLT", "SHOP", QDate(2024, 1, 1), 4, 1, money("3"));
        h.Receive(QStringLiteral("Item'1"), "SHOP", QDate(2024, 1, 1), 1, 1, money("9"));
    }

    // Every column of every item, to compare before and after.
    QString items() {
        QString all;
        db::Statement st(c, QStringLiteral("SELECT * FROM Item ORDER BY ItemID"));
        while (st.next()) {
            for (int i = 0; i < st.columnCount(); ++i) {
                all += st.value(i).toString() + QLatin1Char('|');
            }
            all += QLatin1Char('\n');
        }
        return all;
    }

    // The valuation columns of an item, money as plain numbers.
    std::vector<double> stored(const QString& item) {
        db::Statement st(c, QStringLiteral("SELECT ") +
                                costing::ValuationColumns().join(QStringLiteral(", ")) +
                                QStringLiteral(" FROM Item WHERE ItemID = ?"));
        st.bindValues(item);
        EXPECT_TRUE(st.next());
        std::vector<double> values;
        for (int i = 0; i < st.columnCount(); ++i) {
            const QVariant v = st.value(i);
            values.push_back(v.metaType() == QMetaType::fromType<db::Currency>()
                                 ? v.value<db::Currency>().toDouble()
                                 : v.toDouble());
        }
        return values;
    }

    void run(const costing::TItemFilter& filter, TProgress* progress = nullptr) {
        costing::StoreValuation(c,
                                costing::ValueItems(c, {TCostMethod::FIFO, filter, {}}, progress));
    }

    testsupport::TempDir dir;
    QString path;
    db::Connection c;
    history::TStockHistory h{c};
};

TEST_F(Valuation, StoresTheTwelveValuesOfTheChosenItemsAndZeroesTheRest) {
    run({});
    EXPECT_EQ(stored(QStringLiteral("BOLT")).at(2), 12);

    CountingProgress progress;
    run({QStringLiteral(" Hard'ware "), QString(), QString()}, &progress);
    EXPECT_EQ(progress.steps, 1);
    EXPECT_EQ(progress.done, 1);
    EXPECT_TRUE(progress.closed);
    const std::vector<double> want{0,    0,   // opening
                                   4.5,  3,   // closing: 20 - 4 - 10 - 1.50
                                   20,   10,  // purchases
                                   -4,   2,   // cost of goods sold, negated
                                   -10,  5,   // adjustment, negated
                                   -1.5, 0};  // write-off, negated; its quantity stays 0
    EXPECT_EQ(stored(QStringLiteral("NUT")), want);
    for (const QString& other : {QStringLiteral("BOLT"), QStringLiteral("Item'1")}) {
        EXPECT_EQ(stored(other), std::vector<double>(12, 0.0)) << other.toStdString();
    }

    // A category made of SQL words is just a text to compare.
    const auto odd = costing::ValueItems(
        c, {TCostMethod::LIFO, {QStringLiteral("x' OR '1'='1"), QString(), QString()}, {}});
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_EQ(odd[0].Item.ItemID, QStringLiteral("Item'1"));
    EXPECT_EQ(odd[0].Totals.Closing, money("9"));
}

TEST_F(Valuation, ALocationAndACutDateNarrowTheRun) {
    const auto shop = costing::ValueItems(
        c, {TCostMethod::WeightedAverage, {}, {QStringLiteral("SHOP"), std::nullopt}});
    ASSERT_EQ(shop.size(), 3u);  // every item, valued at that location
    EXPECT_EQ(shop[0].Item.ItemID, QStringLiteral("BOLT"));
    EXPECT_EQ(shop[0].Totals.Closing, money("12"));
    EXPECT_EQ(shop[2].Item.ItemID, QStringLiteral("NUT"));
    EXPECT_EQ(shop[2].Totals.ClosingQty, 0);
    const auto before =
        costing::ValueItems(c, {TCostMethod::FIFO, {}, {std::nullopt, QDate(2023, 12, 31)}});
    for (const auto& item : before) {
        EXPECT_EQ(item.Totals.PurchaseQty, 0) << item.Item.ItemID.toStdString();
    }
    // The cut date itself is in: NUT's lot received on 1 January, then the
    // issue made from it on the 2nd.
    const auto nutUpTo = [this](const QDate& cut) {
        for (const auto& item :
             costing::ValueItems(c, {TCostMethod::FIFO, {}, {std::nullopt, cut}})) {
            if (item.Item.ItemID == QLatin1String("NUT")) {
                return item.Totals;
            }
        }
        ADD_FAILURE() << "NUT is not valued";
        return costing::TCostTotals();
    };
    const costing::TCostTotals received = nutUpTo(QDate(2024, 1, 1));
    EXPECT_EQ(received.PurchaseQty, 10);
    EXPECT_EQ(received.SoldQty, 0);
    const costing::TCostTotals issued = nutUpTo(QDate(2024, 1, 2));
    EXPECT_EQ(issued.PurchaseQty, 10);
    EXPECT_EQ(issued.SoldQty, 2);
}

TEST_F(Valuation, AFailureHalfwayLeavesTheLastValuationWhole) {
    run({});
    const QString last = items();
    h.Receive("NUT", "MAIN", QDate(2024, 2, 1), 10, 1, money("7"));
    const QString afterReceipt = items();
    ASSERT_NE(afterReceipt, last);
    // NUT is stored last; by then BOLT and Item'1 have their new values.
    c.exec(
        QStringLiteral("CREATE TRIGGER fail BEFORE UPDATE OF ClosingInv ON Item WHEN "
                       "NEW.ItemID = 'NUT' AND NEW.ClosingInv <> 0 BEGIN SELECT "
                       "RAISE(ABORT, 'injected'); END"));
    EXPECT_THROW(run({}), db::DbError);
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(items(), afterReceipt);
}

TEST_F(Valuation, AnItemEditedMeanwhileKeepsItsEditAndTakesItsValues) {
    const auto values = costing::ValueItems(c, {TCostMethod::FIFO, {}, {}});
    db::Connection other;
    other.open(path);
    other.exec(
        QStringLiteral("UPDATE Item SET ItemDesc = 'renamed', ClosingInv = 99 WHERE "
                       "ItemID = 'BOLT'"));
    costing::StoreValuation(c, values);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT ItemDesc FROM Item WHERE ItemID = 'BOLT'")),
              QStringLiteral("renamed"));
    EXPECT_EQ(stored(QStringLiteral("BOLT")).at(2), 12);
}

// Amounts each within the range of money may value an item, or the run
// as the report totals it, beyond that range: by every method the
// valuation is refused in words that name the item (with the location
// chosen) or the total, and nothing is stored. Each case on a file of
// its own, with lots of five at the largest cost the money edit takes.
TEST_F(Valuation, AValueBeyondTheRangeIsRefusedNamingTheItemOrTheTotal) {
    const db::Currency largest = money("99999999999999.9999");
    const QString beyond =
        QStringLiteral(" is beyond the largest amount there can be, 922,337,203,685,477.5807.");
    const QDate day(2024, 1, 1);
    const struct {
        const char* what;
        std::function<void(history::TStockHistory&)> lots;
        std::optional<QString> location;
        QString refusal;
    } cases[] = {
        {"two items, each within the range",
         [&](history::TStockHistory& on) {
             on.Opening("BOLT", "MAIN", day, 5, 1, largest);
             on.Receive(QStringLiteral("Item'1"), "SHOP", day, 5, 1, largest);
         },
         std::nullopt, QStringLiteral("The Total Closing Inventory") + beyond},
        {"an item at the location chosen",
         [&](history::TStockHistory& on) {
             on.Opening("NUT", "MAIN", day, 5, 1, largest);
             on.Receive("NUT", "MAIN", day, 5, 1, largest);
         },
         QStringLiteral("MAIN"),
         QStringLiteral("The valuation of item NUT at location MAIN") + beyond},
        {"an item over every location",
         [&](history::TStockHistory& on) {
             on.Opening("NUT", "MAIN", day, 5, 1, largest);
             on.Receive("NUT", "SHOP", day, 5, 1, largest);
         },
         std::nullopt, QStringLiteral("The valuation of item NUT") + beyond},
    };
    int n = 0;
    for (const auto& k : cases) {
        const QString file = dir.file(QStringLiteral("beyond%1.zqv").arg(++n));
        c.close();
        ASSERT_TRUE(QFile::copy(history::CompanyTemplate(), file));
        c.open(file);
        history::TStockHistory on(c);
        k.lots(on);
        const QString before = items();
        for (const TCostMethod method :
             {TCostMethod::FIFO, TCostMethod::LIFO, TCostMethod::WeightedAverage}) {
            SCOPED_TRACE(std::string(k.what) + ", " + costing::MethodInfo(method).Caption);
            TValuationChoice choice{method, {}, {}};
            choice.Place.LocID = k.location;
            try {
                // As the report runs it: the run, its total, then the store.
                const auto run = costing::ValueItems(c, choice);
                costing::TotalClosing(run);
                costing::StoreValuation(c, run);
                ADD_FAILURE() << "valued";
            } catch (const db::CurrencyRangeError& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), k.refusal);
            }
            EXPECT_EQ(items(), before);
        }
    }
}

}  // namespace
