// The costing of one item: the layer replay of FIFO and LIFO, the weighted
// average, the rows of a card and what a selection reads.

#include "analysis/engine/costing.h"
#include "analysis/engine/cost_reader.h"
#include "platform/db/connection.h"
#include "tests/analysis/engine/stock_history.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <optional>

using costing::TCardRow;
using costing::TCostMethod;
using costing::TCostPlace;
using costing::TCostTotals;
using testsupport::money;

namespace {

// Writes small histories of lots and issues into a copy of a company file, has them costed by
// FIFO, LIFO or weighted average, and compares the card and its totals with figures worked out by
// hand. The fixture's write() puts the movements on file and card() reads them back and costs
// them, so the reading and the costing are tested together. The table-driven tests turn each card
// row into a short text and compare whole lists, which checks order, number and content of the
// rows at once. A row's quantity is in its own unit, while balances and totals are in base units.
QString Number(double x) {
    return QString::number(x, 'g', 6);
}

// FIFO and LIFO rows: lots "<Type> <Qty> @<cost> =<what is left>", issue
// parts "I<part> <Qty> @<cost>", rest parts with " rest".
QString DescribeLayerRow(const TCardRow& r) {
    if (r.IsIn()) {
        // A lot row that carries no balance prints "=-1", which none of the expected texts
        // contains, so a missing balance fails the comparison instead of passing as 0.
        return QStringLiteral("%1 %2 @%3 =%4")
            .arg(r.Type, Number(r.Qty), r.Original_Cost.toString(), Number(r.Balance.value_or(-1)));
    }
    // PartNo starts again at 0 with each issue, so "I0" marks where the next issue begins: 15
    // taken from two layers of 10 gives "I0 10" and then "I1 5".
    return QStringLiteral("I%1 %2 @%3%4")
        .arg(r.PartNo)
        .arg(Number(r.Qty), r.Original_Cost.toString(),
             r.State != 0 ? QStringLiteral(" rest") : QString());
}

// Average rows: what the row brings or takes, then the running balance.
QString DescribeAverageRow(const TCardRow& r) {
    // The balance quantity is cut to six significant digits here, so 2 - 5/12 reads 1.58333; the
    // closing quantity is compared more closely in the test itself.
    const QString balance = QStringLiteral(" | %1 @%2 =%3")
                                .arg(Number(r.BalQty), r.BalCost.toString(), r.BalTotal.toString());
    if (r.IsIn()) {
        return QStringLiteral("%1 %2 in %3").arg(r.Type, Number(r.Qty), r.TotalCostIn.toString()) +
               balance;
    }
    return QStringLiteral("I %1 at %2 out %3")
               .arg(Number(r.Qty), r.CostOut.toString(), r.TotalCostOut.toString()) +
           balance;
}

struct Lot {
    char kind;  // 'O' opening, 'R' receipt
    int month, day;
    double qty, factor;
    const char* cost;
    double adjusted = 0;  // lot units taken out by an adjustment afterwards
};

// Quantity and factor are the issue's own and may differ from the lot's: 6 with factor 12 takes
// half a base unit, whatever unit the lot was received in. The lot named here does not settle the
// cost, since the layer replay picks its layers by the costing method.
struct Out {
    int lot;  // index into the lots it is taken from; -1: a lot the costing does not see
    int month, day;
    double qty, factor;
};

// Each test works on its own copy of the template company in a temporary folder. The order of the
// members matters: the history helper is built on the connection and so comes after it, and the
// folder comes first so that it is destroyed last, after the connection to the file in it.
class Costing : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString path = dir.file(QStringLiteral("c.zqv"));
        // A fatal failure here keeps the test body from running, so no test goes on without its
        // file.
        ASSERT_TRUE(QFile::copy(history::CompanyTemplate(), path));
        c.open(path);
        // Nothing here needs to survive a power cut.
        c.execScript(QStringLiteral("PRAGMA synchronous = OFF"));
    }

    QString nut() const { return QStringLiteral("NUT"); }
    QString main() const { return QStringLiteral("MAIN"); }

    // Puts all lots on file before the first issue, whatever their dates, so that a case can date
    // an issue earlier than the lot it takes from. The keys returned stand in the order of the
    // lots, which is what Out::lot indexes.
    std::vector<qint64> write(const std::vector<Lot>& lots, const std::vector<Out>& issues) {
        std::vector<qint64> keys;
        for (const Lot& l : lots) {
            const QDate date(2024, l.month, l.day);
            // Any kind other than 'O' is written as a receipt.
            const qint64 doc = l.kind == 'O'
                                   ? h.Opening(nut(), main(), date, l.qty, l.factor, money(l.cost))
                                   : h.Receive(nut(), main(), date, l.qty, l.factor, money(l.cost));
            keys.push_back(h.LotOf(doc));
            // The adjustment is made before any issue is written, so the issues meet a lot that is
            // already reduced.
            if (l.adjusted > 0) {
                h.Adjust(keys.back(), l.adjusted);
            }
        }
        for (const Out& o : issues) {
            const QDate date(2024, o.month, o.day);
            if (o.lot < 0) {
                h.IssueRow(nut(), main(), date, o.qty, o.factor);
            } else {
                // at() throws when a case names a lot it does not have, instead of reading past
                // the keys.
                h.Issue(keys.at(o.lot), date, o.qty, o.factor);
            }
        }
        return keys;
    }

    // Rows may be null when only the totals are wanted.
    TCostTotals card(TCostMethod method, const QString& item, const TCostPlace& place,
                     std::vector<TCardRow>* rows) {
        return costing::CostItem(method, costing::ReadItemMovements(c, item, place), rows);
    }

    testsupport::TempDir dir;
    db::Connection c;
    history::TStockHistory h{c};
};

// The fields sold and closingQty are in base units, and the closing value may be negative when
// more was issued than the layers held.
struct ReplayCase {
    const char* name;
    TCostMethod method;
    std::vector<Lot> lots;
    std::vector<Out> issues;
    std::vector<const char*> card;
    const char* cogs;
    double sold;
    double closingQty;
    const char* closing;
};

// Runs each history through the file and checks three things: the card row by row, the totals, and
// that costing without a card gives the same closing figures.
TEST_F(Costing, LayerReplayServesTheIssuesInTheirOrder) {
    const TCostMethod FIFO = TCostMethod::FIFO;
    const TCostMethod LIFO = TCostMethod::LIFO;
    // Where issues go beyond the layers, the rest is costed at a fallback price and leaves a
    // negative closing: 13 out against 5 at 1.00 and 4 at 2.00 cost 5 + 8, plus 4 more at 2.00,
    // which makes 21 and a closing of -4 worth -8. The cases in tenths guard against rounding in
    // doubles: 1/10 + 2/10 comes out slightly above 3/10, and a replay that took this literally
    // would show a tiny rest or charge a sliver to the next layer.
    const std::vector<ReplayCase> cases = {
        {"nothing at all", FIFO, {}, {}, {}, "0", 0, 0, "0"},
        {"one issue of 15 against 10 and 10",
         FIFO,
         {{'R', 1, 1, 10, 1, "2"}, {'R', 1, 2, 10, 1, "3"}},
         {{-1, 1, 3, 15, 1}},
         {"R 10 @2.0000 =0", "R 10 @3.0000 =5", "I0 10 @2.0000", "I1 5 @3.0000"},
         "35",
         15,
         5,
         "15"},
        {"LIFO gives the first issue the newest layer",
         LIFO,
         {{'R', 1, 1, 10, 1, "2"}, {'R', 1, 2, 10, 1, "3"}},
         {{-1, 1, 3, 15, 1}},
         {"R 10 @2.0000 =5", "R 10 @3.0000 =0", "I0 10 @3.0000", "I1 5 @2.0000"},
         "40",
         15,
         5,
         "10"},
        {"issues beyond every layer rest at the last purchase",
         FIFO,
         {{'O', 1, 5, 5, 1, "1"}, {'R', 1, 1, 4, 1, "2"}},
         {{-1, 1, 2, 3, 1}, {-1, 1, 3, 8, 1}, {-1, 1, 4, 2, 1}},
         {"O 5 @1.0000 =0", "R 4 @2.0000 =0", "I0 3 @1.0000", "I0 2 @1.0000", "I1 4 @2.0000",
          "I2 2 @2.0000 rest", "I0 2 @2.0000 rest"},
         "21",
         13,
         -4,
         "-8"},
        {"LIFO without openings rests at the first purchase",
         LIFO,
         {{'R', 1, 1, 4, 1, "2"}, {'R', 1, 2, 2, 1, "3"}},
         {{-1, 1, 3, 10, 1}},
         {"R 4 @2.0000 =0", "R 2 @3.0000 =0", "I0 2 @3.0000", "I1 4 @2.0000", "I2 4 @2.0000 rest"},
         "22",
         10,
         -4,
         "-8"},
        {"FIFO without purchases rests at the last opening",
         FIFO,
         {{'O', 1, 1, 3, 1, "5"}},
         {{-1, 1, 2, 5, 1}},
         {"O 3 @5.0000 =0", "I0 3 @5.0000", "I1 2 @5.0000 rest"},
         "25",
         5,
         -2,
         "-10"},
        {"without any layer a rest costs nothing",
         LIFO,
         {},
         {{-1, 1, 2, 2, 1}},
         {"I0 2 @0.0000 rest"},
         "0",
         2,
         -2,
         "0"},
        {"LIFO takes purchases, then openings newest first",
         LIFO,
         {{'O', 1, 1, 2, 1, "1"}, {'O', 1, 2, 3, 1, "1.5"}, {'R', 1, 3, 4, 1, "2"}},
         {{-1, 1, 4, 3, 1}, {-1, 1, 5, 5, 1}},
         {"O 3 @1.5000 =0", "O 2 @1.0000 =1", "R 4 @2.0000 =0", "I0 3 @2.0000", "I0 1 @2.0000",
          "I1 3 @1.5000", "I2 1 @1.0000"},
         "13.5",
         8,
         1,
         "1"},
        {"an issue that empties a layer leaves the next one whole",
         FIFO,
         {{'R', 1, 1, 3, 1, "1"}, {'R', 1, 2, 4, 1, "2"}},
         {{0, 1, 3, 3, 1}, {1, 1, 4, 2, 1}},
         {"R 3 @1.0000 =0", "R 4 @2.0000 =2", "I0 3 @1.0000", "I0 2 @2.0000"},
         "7",
         5,
         2,
         "4"},
        {"one issue over three layers",
         FIFO,
         {{'R', 1, 1, 1, 1, "1"}, {'R', 1, 2, 2, 1, "2"}, {'R', 1, 3, 3, 1, "3"}},
         {{-1, 1, 4, 5, 1}},
         {"R 1 @1.0000 =0", "R 2 @2.0000 =0", "R 3 @3.0000 =1", "I0 1 @1.0000", "I1 2 @2.0000",
          "I2 2 @3.0000"},
         "11",
         5,
         1,
         "3"},
        {"a lot in pieces of 12 issued in whole units and in pieces",
         FIFO,
         {{'R', 1, 1, 24, 12, "0.5"}},
         {{0, 1, 2, 1, 1}, {0, 1, 3, 6, 12}},
         {"R 24 @0.5000 =0.5", "I0 1 @6.0000", "I0 6 @0.5000"},
         "9",
         1.5,
         0.5,
         "3"},
        {"a layer adjusted to nothing serves a part of nothing",
         FIFO,
         {{'R', 1, 1, 4, 1, "1"}, {'R', 1, 2, 5, 1, "3", 5}, {'R', 1, 3, 3, 1, "2"}},
         {{-1, 1, 4, 6, 1}},
         {"R 4 @1.0000 =0", "R 5 @3.0000 =0", "R 3 @2.0000 =1", "I0 4 @1.0000", "I1 0 @3.0000",
          "I2 2 @2.0000"},
         "8",
         6,
         1,
         "2"},
        {"two issues in tenths that empty a lot leave no phantom rest",
         FIFO,
         {{'R', 1, 1, 3, 10, "1"}},
         {{0, 1, 2, 1, 10}, {0, 1, 3, 2, 10}},
         {"R 3 @1.0000 =0", "I0 1 @1.0000", "I0 2 @1.0000"},
         "3",
         0.3,
         0,
         "0"},
        {"the issue that emptied a lot in tenths is not served again",
         FIFO,
         {{'R', 1, 1, 3, 10, "1"}, {'R', 1, 4, 5, 1, "2"}},
         {{0, 1, 2, 1, 10}, {0, 1, 3, 2, 10}},
         {"R 3 @1.0000 =0", "I0 1 @1.0000", "I0 2 @1.0000", "R 5 @2.0000 =5"},
         "3",
         0.3,
         5,
         "10"},
    };
    for (const ReplayCase& k : cases) {
        SCOPED_TRACE(k.name);
        // The cases share one file, so movements left from the case before would join the next
        // replay.
        c.exec(QStringLiteral("DELETE FROM StockIn"));
        c.exec(QStringLiteral("DELETE FROM StockOut"));
        write(k.lots, k.issues);
        std::vector<TCardRow> rows;
        // The empty place sets neither a location nor a cut date.
        const TCostTotals t = card(k.method, nut(), {}, &rows);
        QStringList got;
        for (const TCardRow& r : rows) {
            got << DescribeLayerRow(r);
        }
        QStringList want;
        for (const char* w : k.card) {
            want << QString::fromLatin1(w);
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(t.CostOfGoodsSold, money(k.cogs));
        // Quantities get a tolerance because sums such as 1/10 + 2/10 are not exact in doubles;
        // money is compared exactly.
        EXPECT_NEAR(t.SoldQty, k.sold, 1e-12);
        EXPECT_NEAR(t.ClosingQty, k.closingQty, 1e-12);
        EXPECT_EQ(t.Closing, money(k.closing));
        // The card's totals are the valuation's.
        const TCostTotals bare =
            costing::CostItem(k.method, costing::ReadItemMovements(c, nut(), {}));
        // Exact equality is meant, for the doubles too: asking for rows must not change the
        // arithmetic.
        EXPECT_EQ(bare.Closing, t.Closing);
        EXPECT_EQ(bare.ClosingQty, t.ClosingQty);
    }
}

// Has no method, as every case runs by weighted average, and no sold quantity, as the test does
// not compare it.
struct AverageCase {
    const char* name;
    std::vector<Lot> lots;
    std::vector<Out> issues;
    std::vector<const char*> card;
    const char* cogs;
    double closingQty;
    const char* closing;
};

// The balance printed with each row shows quantity, average and value after that movement, so a
// wrong step is seen in the row where it happens and not just in the totals.
TEST_F(Costing, WeightedAverageRunsOverEveryMovementInDateOrder) {
    // Costs are rounded to four decimals, and the issue that empties the stock absorbs the
    // difference: 1 and 2 units worth 5.00 average 1.6667, two issues of one leave 1.6666, and the
    // last takes that amount rather than 1.6667. An issue does not recompute the average: 5 pieces
    // at 0.5833 leave 11.0835 for 1.58333 units, still shown at 7.0000. A receipt that leaves the
    // quantity negative adds its value but keeps the old average, so 1 at 2.00 on a stock of -3
    // gives -2 at 0.0000 with value 2.0000.
    const std::vector<AverageCase> cases = {
        {"10 at 2.00 and 10 at 3.00, then 5 out",
         {{'R', 1, 1, 10, 1, "2"}, {'R', 1, 2, 10, 1, "3"}},
         {{1, 1, 3, 5, 1}},
         {"R 10 in 20.0000 | 10 @2.0000 =20.0000", "R 10 in 30.0000 | 20 @2.5000 =50.0000",
          "I 5 at 2.5000 out 12.5000 | 15 @2.5000 =37.5000"},
         "12.5",
         15,
         "37.5"},
        {"an issue in pieces of 12 takes the average per piece",
         {{'R', 1, 1, 2, 1, "7"}},
         {{0, 1, 2, 5, 12}},
         {"R 2 in 14.0000 | 2 @7.0000 =14.0000",
          "I 5 at 0.5833 out 2.9165 | 1.58333 @7.0000 =11.0835"},
         "2.9165",
         2 - 5.0 / 12,
         "11.0835"},
        {"an issue dated before any lot costs nothing",
         {{'R', 1, 2, 10, 1, "3"}},
         {{0, 1, 1, 2, 1}},
         {"I 2 at 0.0000 out 0.0000 | -2 @0.0000 =0.0000", "R 10 in 30.0000 | 8 @3.7500 =30.0000"},
         "0",
         8,
         "30"},
        {"openings come first even when dated after a receipt",
         {{'R', 1, 1, 10, 1, "2"}, {'O', 2, 1, 10, 1, "4"}},
         {{0, 1, 15, 5, 1}},
         {"O 10 in 40.0000 | 10 @4.0000 =40.0000", "R 10 in 20.0000 | 20 @3.0000 =60.0000",
          "I 5 at 3.0000 out 15.0000 | 15 @3.0000 =45.0000"},
         "15",
         15,
         "45"},
        {"the issue that empties the stock takes what value is left",
         {{'R', 1, 1, 1, 1, "1"}, {'R', 1, 2, 2, 1, "2"}},
         {{1, 1, 3, 1, 1}, {1, 1, 4, 1, 1}, {0, 1, 5, 1, 1}},
         {"R 1 in 1.0000 | 1 @1.0000 =1.0000", "R 2 in 4.0000 | 3 @1.6667 =5.0000",
          "I 1 at 1.6667 out 1.6667 | 2 @1.6667 =3.3333",
          "I 1 at 1.6667 out 1.6667 | 1 @1.6667 =1.6666",
          "I 1 at 1.6667 out 1.6666 | 0 @1.6667 =0.0000"},
         "5",
         0,
         "0"},
        {"pieces that add up to the whole stock empty it exactly",
         {{'R', 1, 1, 1, 1, "1"}},
         {{0, 1, 2, 7, 12}, {0, 1, 3, 5, 12}},
         {"R 1 in 1.0000 | 1 @1.0000 =1.0000",
          "I 7 at 0.0833 out 0.5831 | 0.416667 @1.0000 =0.4169",
          "I 5 at 0.0833 out 0.4169 | 0 @1.0000 =0.0000"},
         "1",
         0,
         "0"},
        {"while stock is short the average is kept, never negative",
         {{'R', 1, 2, 1, 1, "2"}},
         {{-1, 1, 1, 3, 1}, {-1, 1, 3, 1, 1}},
         {"I 3 at 0.0000 out 0.0000 | -3 @0.0000 =0.0000", "R 1 in 2.0000 | -2 @0.0000 =2.0000",
          "I 1 at 0.0000 out 0.0000 | -3 @0.0000 =2.0000"},
         "0",
         -3,
         "2"},
    };
    for (const AverageCase& k : cases) {
        SCOPED_TRACE(k.name);
        c.exec(QStringLiteral("DELETE FROM StockIn"));
        c.exec(QStringLiteral("DELETE FROM StockOut"));
        write(k.lots, k.issues);
        std::vector<TCardRow> rows;
        const TCostTotals t = card(TCostMethod::WeightedAverage, nut(), {}, &rows);
        QStringList got;
        for (const TCardRow& r : rows) {
            got << DescribeAverageRow(r);
        }
        QStringList want;
        for (const char* w : k.card) {
            want << QString::fromLatin1(w);
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(t.CostOfGoodsSold, money(k.cogs));
        // This allows only a few units in the last place, so where 0 is expected even a leftover
        // of 1e-17 fails; 7/12 and 5/12 must empty the stock completely.
        EXPECT_DOUBLE_EQ(t.ClosingQty, k.closingQty);
        EXPECT_EQ(t.Closing, money(k.closing));
    }
}

TEST_F(Costing, CutDateKeepsOpeningsAndGivesOneClosingQuantityForEveryMethod) {
    // The opening is dated after the cut on purpose, and the second issue and the second receipt
    // fall after it too. What counts is 5 opening + 2 received - 1 issued = 6.
    write({{'O', 3, 1, 5, 1, "1"}, {'R', 1, 10, 2, 1, "2"}, {'R', 2, 10, 3, 1, "3"}},
          {{1, 1, 20, 1, 1}, {2, 2, 20, 1, 1}});
    const TCostPlace place{std::nullopt, QDate(2024, 2, 1)};
    for (TCostMethod method :
         {TCostMethod::FIFO, TCostMethod::LIFO, TCostMethod::WeightedAverage}) {
        SCOPED_TRACE(int(method));
        const TCostTotals t = card(method, nut(), place, nullptr);
        EXPECT_EQ(t.OpeningQty, 5);
        EXPECT_EQ(t.PurchaseQty, 2);  // the purchase after the cut is left out
        EXPECT_EQ(t.SoldQty, 1);
        EXPECT_EQ(t.ClosingQty, 6);
    }
    std::vector<TCardRow> rows;
    card(TCostMethod::FIFO, nut(), place, &rows);
    ASSERT_EQ(rows.size(), 3u);
    // The issue was written against the January receipt, yet FIFO charges it to the opening, which
    // goes from 5 to 4.
    EXPECT_EQ(DescribeLayerRow(rows[0]), QStringLiteral("O 5 @1.0000 =4"));
    // An opening has no date on the card, although it was written with 1 March.
    EXPECT_FALSE(rows[0].TranDate.isValid());
}

// A transfer splits the lot instead of adding an issue: of 10 received at MAIN, 6 stay there as
// the receipt and 4 appear at SHOP as a lot of type T with the same cost.
TEST_F(Costing, LocationsAndTransfers) {
    const qint64 lot = h.LotOf(h.Receive(nut(), main(), QDate(2024, 1, 1), 10, 1, money("2")));
    h.Transfer(lot, QStringLiteral("SHOP"), QDate(2024, 1, 5), 4);
    // The single transfer leaves just one row of type T, so the query needs no other condition.
    const qint64 moved =
        c.scalar(QStringLiteral("SELECT AutoKey FROM StockIn WHERE Type = 'T'")).toLongLong();
    h.Issue(moved, QDate(2024, 1, 6), 3, 1);
    h.WriteOff(lot, money("1.5"));
    struct Place {
        std::optional<QString> loc;
        QStringList rows;
        double closingQty;
        const char* writeOff;
        const char* closing;
    };
    // Over all locations the issue of 3 is charged to the receipt, the older layer, though it was
    // taken from the lot at SHOP; seen from SHOP alone it comes out of the transfer. The write-off
    // is 6 x (2.00 - 1.50) = 3, so all locations close at 7 x 2.00 - 3 = 11 and MAIN at 12 - 3 =
    // 9. The lower-case "shop" checks that a location is found whatever its case.
    for (const Place& p : std::vector<Place>{
             {std::nullopt, {"R 6 @2.0000 =3", "T 4 @2.0000 =4", "I0 3 @2.0000"}, 7, "3", "11"},
             {QStringLiteral("shop"), {"T 4 @2.0000 =1", "I0 3 @2.0000"}, 1, "0", "2"},
             {QStringLiteral("MAIN"), {"R 6 @2.0000 =6"}, 6, "3", "9"}}) {
        SCOPED_TRACE(p.loc.value_or(QStringLiteral("all")).toStdString());
        std::vector<TCardRow> rows;
        const TCostTotals t = card(TCostMethod::FIFO, nut(), {p.loc, std::nullopt}, &rows);
        QStringList got;
        for (const TCardRow& r : rows) {
            got << DescribeLayerRow(r);
        }
        EXPECT_EQ(got, p.rows);
        EXPECT_EQ(t.ClosingQty, p.closingQty);
        EXPECT_EQ(t.WriteOff, money(p.writeOff));
        EXPECT_EQ(t.Closing, money(p.closing));
    }
}

TEST_F(Costing, AnIdWithAQuoteSelectsExactlyItsRows) {
    const QString quoted = QStringLiteral("Item'1");
    h.Receive(quoted, main(), QDate(2024, 1, 1), 2, 1, money("5"));
    // A second item with its own stock, so that a selection reaching too far would show in the
    // rows and totals.
    h.Receive(nut(), main(), QDate(2024, 1, 1), 7, 1, money("1"));
    h.IssueRow(quoted, main(), QDate(2024, 1, 2), 1, 1);
    std::vector<TCardRow> rows;
    const TCostTotals t = card(TCostMethod::FIFO, quoted, {main(), std::nullopt}, &rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(t.PurchaseQty, 2);
    EXPECT_EQ(t.Closing, money("5"));
    // The first id would match every row if it were pasted into the SQL, and the second would do
    // so under LIKE. Both must be compared as plain text and find no lot.
    for (const QString& odd : {QStringLiteral("Item' OR '1'='1"), QStringLiteral("%")}) {
        EXPECT_TRUE(costing::ReadItemMovements(c, odd, {}).Lots.empty());
    }
}

TEST_F(Costing, CardRowsCarryTheirOrigin) {
    const qint64 receipt = h.Receive(nut(), main(), QDate(2024, 2, 1), 10, 1, money("2"));
    const qint64 issue = h.Issue(h.LotOf(receipt), QDate(2024, 2, 1), 4, 1);
    for (TCostMethod method : {TCostMethod::FIFO, TCostMethod::WeightedAverage}) {
        std::vector<TCardRow> rows;
        card(method, nut(), {}, &rows);
        // Fatal, because the lines below index both rows.
        ASSERT_EQ(rows.size(), 2u);
        // On one day the receipt comes before the issue.
        EXPECT_EQ(rows[0].Action, 1);
        EXPECT_EQ(rows[0].DocNo, h.DocNoOf(receipt));
        EXPECT_EQ(rows[0].TranDate, QDate(2024, 2, 1));
        EXPECT_EQ(rows[1].Action, 4);
        EXPECT_EQ(rows[1].DocNo, h.DocNoOf(issue));
        EXPECT_EQ(rows[1].Type, QStringLiteral("I"));
        EXPECT_EQ(rows[1].LocID, main());
        EXPECT_EQ(rows[1].UOM, QStringLiteral("F1"));
        // Only the weighted-average card shows the unit factor.
        EXPECT_EQ(rows[1].Factor.has_value(), method == TCostMethod::WeightedAverage);
    }
}

// Tries an index below the list, the first one past weighted average and one far beyond; each must
// fall back to FIFO instead of giving an undefined method.
TEST(CostMethods, IndexesOutsideTheListAreFifo) {
    EXPECT_EQ(costing::MethodFromIndex(1), TCostMethod::LIFO);
    EXPECT_EQ(costing::MethodFromIndex(2), TCostMethod::WeightedAverage);
    for (int odd : {-1, 3, 99}) {
        EXPECT_EQ(costing::MethodFromIndex(odd), TCostMethod::FIFO);
    }
}

}  // namespace
