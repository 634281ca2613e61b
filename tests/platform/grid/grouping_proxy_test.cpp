/*
 * Checks the proxy that turns a flat source model into a tree of groups, records and group footers
 * with totals. The tests set grouping, sorting, summaries or a filter, edit the source, and
 * compare the tree written out as text lines, the totals and the signals sent. Where the proxy
 * updates itself after an edit, its totals and units are also compared with those of a second
 * proxy built anew on the same model. The fixture keeps a model tester attached to the proxy, and
 * a test fails if the tester reported a broken signal sequence.
 */
#include "platform/grid/grouping_proxy_model.h"

#include "platform/db/currency.h"
#include "tests/platform/grid/grid_fixture.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAbstractItemModelTester>
#include <QDate>
#include <QSignalSpy>
#include <QStandardItemModel>

namespace {

using db::Currency;
using grid::GroupingProxyModel;
using grid::RowKind;
using grid::SummaryKind;
using Sort = GroupingProxyModel::SortColumn;

// The numbers are the source model's columns, so the order must match the values array in
// setRow().
enum Col { Location, Kind, Item, Qty, Amount };

struct Line {
    QString location, kind, item;
    double qty;
    qint64 amount;  // ten-thousandths
};

// The row numbers are used throughout: pen 0, ink 1, apple 2, zip 3, cap 4, bolt 5. By location
// the amounts come to -3.25 + 1 + 0.75 = -1.5 for A and a, 10.5 + 2 = 12.5 for B, and -20 for C.
const std::vector<Line> kLines = {
    {"B", "x", "pen", 2.0, 105000},  {"A", "y", "ink", 1.0, -32500},
    {"B", "x", "apple", 5.0, 20000}, {"A", "x", "zip", 4.0, 10000},
    {"C", "y", "cap", 0.5, -200000}, {"a", "y", "bolt", 3.0, 7500},
};

// Gives each cell a display text and its typed value under ValueRole. setItem() hands the item to
// the model, which deletes the one it replaces.
void setRow(QStandardItemModel& m, int r, const Line& l) {
    const QVariant values[] = {l.location, l.kind, l.item, l.qty,
                               QVariant::fromValue(Currency::fromRaw(l.amount))};
    for (int c = 0; c < 5; ++c) {
        auto* item = new QStandardItem(c == Amount ? Currency::fromRaw(l.amount).toString()
                                                   : values[c].toString());
        item->setData(values[c], grid::ValueRole);
        m.setItem(r, c, item);
    }
}

std::unique_ptr<QStandardItemModel> makeModel(const std::vector<Line>& lines = kLines) {
    auto m = std::make_unique<QStandardItemModel>(int(lines.size()), 5);
    for (int r = 0; r < int(lines.size()); ++r) {
        setRow(*m, r, lines[r]);
    }
    return m;
}

// Money is written with its four decimals, as in "12.5000", so expected strings tell it apart from
// a plain number such as "12.5". An invalid value gives an empty text.
QString text(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        return v.value<Currency>().toString();
    }
    return v.toString();
}

// The tree as lines: "G <value> <records>" for groups, "R <item>" for
// records, "F <sum> <count>" for footers; indented by level.
QStringList describe(const GroupingProxyModel& p, const QModelIndex& parent = QModelIndex(),
                     int depth = 0) {
    QStringList out;
    const QString pad(depth * 2, QLatin1Char(' '));
    for (int r = 0; r < p.rowCount(parent); ++r) {
        const QModelIndex i = p.index(r, 0, parent);
        switch (p.rowKind(i)) {
            case RowKind::Group:
                // Groups carry their label in column 0, whatever column they group by; records are
                // told by their Item column.
                out << pad +
                           QStringLiteral("G %1 %2").arg(i.data().toString()).arg(p.recordCount(i));
                out += describe(p, i, depth + 1);
                break;
            case RowKind::Record:
                out << pad + QStringLiteral("R ") + p.index(r, Item, parent).data().toString();
                break;
            case RowKind::GroupFooter:
                // Reads summaries 0 and 1, so a test that shows footers through this function must
                // have set at least two.
                out << pad + QStringLiteral("F %1 %2").arg(text(p.summaryValue(0, i)),
                                                           text(p.summaryValue(1, i)));
                break;
        }
    }
    return out;
}

class GroupingProxy : public ::testing::Test {
  protected:
    void SetUp() override {
        // The message handler must be in place before the tester is made, as the tester checks the
        // model on construction and reports through Qt's warnings.
        collector = std::make_unique<gridtest::ModelWarnings>();
        model = makeModel();
        proxy.setSourceModel(model.get());
        tester = std::make_unique<QAbstractItemModelTester>(
            &proxy, QAbstractItemModelTester::FailureReportingMode::Warning);
        proxy.setSummaries({{Amount, SummaryKind::Sum}, {Item, SummaryKind::Count}});
    }
    void TearDown() override {
        // The tester goes first so that nothing more is reported, then the warnings are judged,
        // then the collector's destructor puts the former message handler back.
        tester.reset();
        EXPECT_EQ(collector->warnings, QStringList());
        collector.reset();
    }

    std::unique_ptr<gridtest::ModelWarnings> collector;
    std::unique_ptr<QStandardItemModel> model;
    // Stands between the model and the tester: members are destroyed in reverse, so the tester
    // leaves the proxy before the proxy leaves its source.
    GroupingProxyModel proxy;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(GroupingProxy, GroupsByOneColumnWithFooterTotalsAndSortedRecords) {
    proxy.setGroupFootersVisible(true);
    proxy.setGrouping({{Location, Qt::AscendingOrder}});
    proxy.setSortOrder({{Item, Qt::AscendingOrder}});
    // "A" and "a" are one group, as the database compares text; the group
    // shows the value of its first record.
    EXPECT_EQ(describe(proxy),
              (QStringList{"G a 3", "  R bolt", "  R ink", "  R zip", "  F -1.5000 3", "G B 2",
                           "  R apple", "  R pen", "  F 12.5000 2", "G C 1", "  R cap",
                           "  F -20.0000 1"}));
    // -1.5 + 12.5 - 20 = -9, the total over the whole list.
    EXPECT_EQ(text(proxy.summaryValue(0)), "-9.0000");
    EXPECT_EQ(proxy.summaryValue(1).toLongLong(), 6);
    EXPECT_EQ(proxy.recordCount(), 6);

    // Records map both ways.
    const QModelIndex pen = proxy.index(1, Item, proxy.index(1, 0));
    // Pen sorts after apple in group B, the second group, yet is row 0 of the source.
    EXPECT_EQ(proxy.mapToSource(pen).row(), 0);
    EXPECT_EQ(proxy.mapFromSource(model->index(0, Item)), pen);
    EXPECT_FALSE(proxy.mapToSource(proxy.index(1, 0)).isValid());  // a group row
    // Source rows in the order shown, group by group: bolt, ink, zip, then apple, pen, then cap.
    EXPECT_EQ(proxy.recordsInOrder(), (std::vector<int>{5, 1, 3, 2, 0, 4}));

    proxy.setSortOrder({{Amount, Qt::DescendingOrder}});
    // By amount from the largest: 1.0, 0.75, -3.25. The footer stays last whatever the sort.
    EXPECT_EQ(describe(proxy, proxy.index(0, 0)),
              (QStringList{"R zip", "R bolt", "R ink", "F -1.5000 3"}));
}

// Amounts each within the range of money may sum beyond it, and an amount
// the file holds beyond it takes any total with it: such a total is said to
// be beyond the range, neither wrapped, cut to the largest amount nor shown
// as a figure. An edit that takes the amount out makes it money again.
TEST_F(GroupingProxy, ATotalBeyondTheRangeOfMoneyIsToldAsSuch) {
    // The largest raw amount; A then sums to twice the maximum and B to twice its negative, while
    // C holds one amount that is itself beyond the range.
    const qint64 top = Currency::max().raw();
    model = makeModel({{"A", "x", "one", 1, top},
                       {"A", "x", "two", 1, top},
                       {"B", "x", "three", 1, -top},
                       {"B", "x", "four", 1, -top},
                       {"C", "x", "five", 1, 50000},
                       {"C", "x", "six", 1, -50000}});
    const Currency onFile = Currency::beyondRange(
        {QStringLiteral("Lots"), QStringLiteral("AutoKey 1"), QStringLiteral("Cost")}, false);
    // Row 4 is "five", in group C, whose other amount is -5.0000.
    model->item(4, Amount)->setData(QVariant::fromValue(onFile), grid::ValueRole);
    proxy.setSourceModel(model.get());
    proxy.setGroupFootersVisible(true);
    proxy.setSummaries({{Amount, SummaryKind::Sum}, {Amount, SummaryKind::Average}});
    proxy.setGrouping({{Location, Qt::AscendingOrder}});
    const QModelIndex a = proxy.index(0, 0), b = proxy.index(1, 0), c = proxy.index(2, 0);
    EXPECT_EQ(proxy.summaryValue(0, a), QVariant::fromValue(grid::TotalBeyondRange{false}));
    // The flag tells the side: true for a total below the range, false for one above it.
    EXPECT_EQ(proxy.summaryValue(0, b), QVariant::fromValue(grid::TotalBeyondRange{true}));
    // max - 5 would look a total.
    EXPECT_EQ(proxy.summaryValue(0, c), QVariant::fromValue(grid::TotalBeyondRange{false}));
    EXPECT_EQ(proxy.summaryValue(1, c), QVariant::fromValue(grid::TotalBeyondRange{false}));
    // An average of amounts within the range is one, however large.
    EXPECT_EQ(proxy.summaryValue(1, a), QVariant::fromValue(Currency::max()));
    // The amounts of A and B cancel out, which leaves the amount on file to put the footer beyond
    // the range.
    EXPECT_EQ(proxy.summaryValue(0), QVariant::fromValue(grid::TotalBeyondRange{false}));
    // The amount on file corrected: the totals are money again.
    model->item(4, Amount)->setData(QVariant::fromValue(Currency::fromRaw(50000)), grid::ValueRole);
    // 5.0000 - 5.0000 is zero as money, not an empty value.
    EXPECT_EQ(proxy.summaryValue(0, c), QVariant::fromValue(Currency()));
    EXPECT_EQ(proxy.summaryValue(0), QVariant::fromValue(Currency()));
}

TEST_F(GroupingProxy, GroupsByTwoColumnsInTheirOwnOrders) {
    proxy.setGroupFootersVisible(true);
    proxy.setGrouping({{Location, Qt::DescendingOrder}, {Kind, Qt::AscendingOrder}});
    EXPECT_EQ(
        describe(proxy),
        (QStringList{"G C 1",          "  G y 1",         "    R cap",       "    F -20.0000 1",
                     "  F -20.0000 1", "G B 2",           "  G x 2",         "    R pen",
                     "    R apple",    "    F 12.5000 2", "  F 12.5000 2",   "G A 3",
                     "  G x 1",        "    R zip",       "    F 1.0000 1",  "  G y 2",
                     "    R ink",      "    R bolt",      "    F -2.5000 2", "  F -1.5000 3"}));
    // The third top-level group is A, as C and B come first in descending order; its second child
    // is kind y.
    const QModelIndex inner = proxy.index(1, 0, proxy.index(2, 0));
    // Levels count from 0, so the inner groups are at level 1.
    EXPECT_EQ(proxy.groupLevel(inner), 1);
    EXPECT_EQ(proxy.data(inner, GroupingProxyModel::GroupColumnRole).toInt(), int(Kind));
    EXPECT_EQ(proxy.data(inner, GroupingProxyModel::GroupValueRole).toString(), "y");
}

TEST_F(GroupingProxy, UngroupingRestoresTheFlatListAndKeepsTheCurrentRecord) {
    proxy.setGrouping({{Location, Qt::AscendingOrder}});
    // Persistent indexes are adjusted by the model when its layout changes, which makes them a
    // test of how the proxy remaps its rows.
    QPersistentModelIndex cap = proxy.mapFromSource(model->index(4, Item));
    QPersistentModelIndex groupB = proxy.index(1, 0);
    proxy.setGrouping({});
    EXPECT_EQ(describe(proxy),
              (QStringList{"R pen", "R ink", "R apple", "R zip", "R cap", "R bolt"}));
    // Without grouping or sorting the list follows the source, so cap is back at its source row 4.
    EXPECT_EQ(cap, proxy.index(4, Item));
    // The group row no longer exists, so its index has nothing to point at.
    EXPECT_FALSE(groupB.isValid());
    EXPECT_EQ(proxy.rowKind(proxy.index(0, 0)), RowKind::Record);
    EXPECT_FALSE(proxy.hasChildren(proxy.index(0, 0)));
}

TEST_F(GroupingProxy, ADataChangeUpdatesTheTotalsAndMovesTheRecord) {
    proxy.setGroupFootersVisible(true);
    proxy.setGrouping({{Location, Qt::AscendingOrder}});
    proxy.setSortOrder({{Item, Qt::AscendingOrder}});
    QSignalSpy totals(&proxy, &GroupingProxyModel::summariesChanged);
    // layoutChanged stands for rows being arranged anew; its count tells whether an edit caused
    // that.
    QSignalSpy moves(&proxy, &QAbstractItemModel::layoutChanged);
    QPersistentModelIndex groupB = proxy.index(1, 0);

    // A summed value: the totals follow, the rows stay where they are and
    // nothing is sorted again.
    model->item(2, Amount)->setData(QVariant::fromValue(Currency::fromRaw(-60000)),
                                    grid::ValueRole);
    EXPECT_GE(totals.count(), 1);
    EXPECT_EQ(moves.count(), 0);
    // Apple goes from 2.0 to -6.0: group B becomes 10.5 - 6 = 4.5 and the footer -9 - 8 = -17.
    EXPECT_EQ(text(proxy.summaryValue(0, groupB)), "4.5000");
    EXPECT_EQ(text(proxy.summaryValue(0)), "-17.0000");

    // A grouped value: the record moves to its new group, the persistent
    // index with it, and the group it left keeps its identity.
    QPersistentModelIndex pen = proxy.mapFromSource(model->index(0, Item));
    model->item(0, Location)->setData(QStringLiteral("C"), grid::ValueRole);
    model->item(0, Location)->setData(QStringLiteral("C"), Qt::DisplayRole);
    // Two roles were set, but one move is expected: the change of the value moves the record, and
    // the display text that follows finds it in place.
    EXPECT_EQ(moves.count(), 1);
    // Pen takes its 10.5 along: B keeps apple's -6 alone and C becomes -20 + 10.5 = -9.5.
    EXPECT_EQ(describe(proxy).join('|'),
              "G a 3|  R bolt|  R ink|  R zip|  F -1.5000 3|G B 1|  R apple|  F -6.0000 1|"
              "G C 2|  R cap|  R pen|  F -9.5000 2");
    EXPECT_EQ(pen.data().toString(), "pen");
    EXPECT_EQ(pen.parent(), proxy.index(2, 0));
    // Group B lost a record without being built anew, so the index taken before the edits still
    // finds it.
    EXPECT_EQ(groupB, proxy.index(1, 0));
}

TEST_F(GroupingProxy, FollowsInsertedAndRemovedSourceRows) {
    proxy.setGrouping({{Location, Qt::AscendingOrder}});
    QPersistentModelIndex groupC = proxy.index(2, 0);
    QPersistentModelIndex ink = proxy.mapFromSource(model->index(1, Item));

    // The row arrives empty and setRow() then fills it cell by cell, so the proxy meets a record
    // without a location that has to move to C.
    model->insertRow(0);
    setRow(*model, 0, {"C", "x", "nut", 1, 10000});
    EXPECT_EQ(proxy.recordCount(groupC), 2);
    EXPECT_EQ(ink.data().toString(), "ink");

    model->removeRows(3, 2);  // apple and zip (rows 2 and 3 before the insert)
    EXPECT_EQ(describe(proxy).join('|'),
              "G A 2|  R ink|  R bolt|G B 1|  R pen|G C 2|  R nut|  R cap");
    // What remains is nut 1, pen 10.5, ink -3.25, cap -20 and bolt 0.75, together -11.
    EXPECT_EQ(text(proxy.summaryValue(0)), "-11.0000");
    EXPECT_EQ(ink.data().toString(), "ink");

    model->removeRows(0, model->rowCount());
    EXPECT_EQ(proxy.rowCount(), 0);
    // A group disappears with its last record, and its persistent index with it.
    EXPECT_FALSE(groupC.isValid());
    // A sum over no records is an invalid value, not zero.
    EXPECT_FALSE(proxy.summaryValue(0).isValid());
}

TEST_F(GroupingProxy, FiltersRecordsAndAveragesMinimaAndMaxima) {
    proxy.setSummaries({{Amount, SummaryKind::Average},
                        {Qty, SummaryKind::Min},
                        {Qty, SummaryKind::Max},
                        {Qty, SummaryKind::Sum}});
    // The filter is asked by source row; kind y leaves ink, cap and bolt, with quantities 1, 0.5
    // and 3.
    proxy.setRowFilter([this](int r) { return model->item(r, Kind)->text() == "y"; });
    EXPECT_EQ(describe(proxy).size(), 3);
    // (-3.25 - 20 + 0.75) / 3 = -7.5
    EXPECT_EQ(text(proxy.summaryValue(0)), "-7.5000");
    EXPECT_EQ(proxy.summaryValue(1).toDouble(), 0.5);
    EXPECT_EQ(proxy.summaryValue(2).toDouble(), 3.0);
    EXPECT_EQ(proxy.summaryValue(3).toDouble(), 4.5);
    // A null filter lets the records through again.
    proxy.setRowFilter(nullptr);
    EXPECT_EQ(proxy.recordCount(), 6);
}

// Every total of every group and of the footer, with its type, for
// comparing a model that followed edits with one built afresh.
QStringList allTotals(const GroupingProxyModel& p, const QModelIndex& parent = QModelIndex()) {
    QStringList out;
    auto totals = [&p](const QModelIndex& at) {
        QStringList values;
        for (int s = 0; s < int(p.summaries().size()); ++s) {
            // The type name is part of the line, so a total of equal text but another type, such
            // as a real in place of an integer, counts as different.
            const QVariant v = p.summaryValue(s, at);
            values << text(v) + QLatin1Char(':') + QLatin1String(v.typeName());
        }
        return values.join(QLatin1Char('|'));
    };
    // The footer belongs to the whole list, so it is added at the top of the recursion and not
    // again for each group.
    if (!parent.isValid()) {
        out << QStringLiteral("footer ") + totals(QModelIndex());
    }
    for (int r = 0; r < p.rowCount(parent); ++r) {
        const QModelIndex i = p.index(r, 0, parent);
        // Record and footer rows are passed over, so it makes no difference here whether group
        // footers are shown.
        if (p.rowKind(i) == RowKind::Group) {
            out << i.data().toString() + QLatin1Char(' ') + totals(i);
            out += allTotals(p, i);
        }
    }
    return out;
}

// Applies a chain of edits to one proxy and, after each, compares its totals with those of a proxy
// that has seen nothing but the resulting data. The expected figures in the steps guard against
// both being wrong in the same way.
TEST_F(GroupingProxy, EditedValuesLeaveEveryTotalAsAFreshBuildMakesIt) {
    const std::vector<GroupingProxyModel::Summary> summaries = {
        {Amount, SummaryKind::Sum}, {Qty, SummaryKind::Sum},     {Qty, SummaryKind::Min},
        {Qty, SummaryKind::Max},    {Qty, SummaryKind::Average}, {Amount, SummaryKind::Average},
        {Item, SummaryKind::Min},   {Item, SummaryKind::Max},    {Amount, SummaryKind::Max},
        {Item, SummaryKind::Count}};
    auto set = [this](int row, int column, const QVariant& v) {
        model->item(row, column)->setData(v, grid::ValueRole);
        model->item(row, column)->setData(v.isValid() ? v.toString() : QVariant(), Qt::DisplayRole);
    };
    auto money = [](qint64 raw) { return QVariant::fromValue(Currency::fromRaw(raw)); };
    struct Step {
        const char* what;
        int row, column;
        QVariant value;
        // Kept as text to show the type too: "8.7500" is a sum of money, "8.75" a sum in which a
        // plain number took part.
        QString amountSum;  // footer sum of the amounts
        double qtySum, qtyMin, qtyMax;
    };
    // Each step works on what the steps before it left. With 1e30 added and taken away again, a
    // running sum in double would have lost the other quantities, yet 24.2500001 is expected back.
    // Replacing ink's -3.25 by the real 2.5 gives -17 + 3.25 + 2.5 = -11.25.
    const std::vector<Step> steps = {
        {"money summed exactly", 2, Amount, money(-60000), "-17.0000", 15.5, 0.5, 5},
        {"a new maximum, the old minimum left", 4, Qty, 7.0, "-17.0000", 22, 1, 7},
        {"a value becomes null", 0, Qty, QVariant(), "-17.0000", 20, 1, 7},
        {"and a value again", 0, Qty, 2.25, "-17.0000", 22.25, 1, 7},
        {"a real with more bits than the exact sums hold", 1, Qty, 1e-7, "-17.0000", 21.2500001,
         1e-7, 7},
        {"the maximum tied by an integer", 3, Qty, 7, "-17.0000", 24.2500001, 1e-7, 7},
        {"a real too big for the exact sums", 2, Qty, 1e30, "-17.0000", 1e30, 1e-7, 1e30},
        {"which leaves the small one intact", 2, Qty, 5.0, "-17.0000", 24.2500001, 1e-7, 7},
        {"the real leaves again", 1, Qty, 1.0, "-17.0000", 25.25, 1, 7},
        {"a text tying the minimum in another case", 5, Item, QStringLiteral("APPLE"), "-17.0000",
         25.25, 1, 7},
        {"a record moved to another group", 0, Location, QStringLiteral("C"), "-17.0000", 25.25, 1,
         7},
        {"money mixed with a real number", 1, Amount, 2.5, "-11.25", 25.25, 1, 7},
        {"a money value becomes null", 4, Amount, QVariant(), "8.75", 25.25, 1, 7},
        {"money alone again", 1, Amount, money(25000), "8.7500", 25.25, 1, 7},
    };
    const std::vector<std::vector<Sort>> groupings = {
        {},
        {{Location, Qt::AscendingOrder}},
        {{Location, Qt::AscendingOrder}, {Kind, Qt::DescendingOrder}}};
    for (const auto& grouping : groupings) {
        SCOPED_TRACE(grouping.size());
        // The steps change the data, so each grouping starts from a new model. The assignment
        // deletes the old one, hence the proxy is given the new source right away.
        model = makeModel();
        proxy.setSourceModel(model.get());
        proxy.setSummaries(summaries);
        proxy.setGrouping(grouping);
        proxy.setGroupFootersVisible(true);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            set(step.row, step.column, step.value);
            // Lives for one step, so its totals can't have been carried over from an earlier edit.
            GroupingProxyModel fresh;
            fresh.setSourceModel(model.get());
            fresh.setSummaries(summaries);
            fresh.setGrouping(grouping);
            EXPECT_EQ(allTotals(proxy), allTotals(fresh));
            EXPECT_EQ(text(proxy.summaryValue(0)), step.amountSum);
            // Compares within a few units in the last place, since a sum such as 21.2500001 has no
            // exact double.
            EXPECT_DOUBLE_EQ(proxy.summaryValue(1).toDouble(), step.qtySum);
            EXPECT_DOUBLE_EQ(proxy.summaryValue(2).toDouble(), step.qtyMin);
            EXPECT_DOUBLE_EQ(proxy.summaryValue(3).toDouble(), step.qtyMax);
        }
    }
}

// The unit of each group's total and of the footer's, kept as the records
// are edited, is the one a fresh build finds: the unit the records with a
// value other than 0 share, spelt as the first of them shows it; empty
// when none has such a value; none ("-") when their units differ.
TEST(GroupingProxyUnits, EditedRecordsLeaveEveryUnitAsAFreshBuildFindsIt) {
    enum { Loc, Qty, Uom };
    const QVariant empty;
    struct Lot {
        const char* loc;
        QVariant qty;
        const char* uom;
    };
    // Row 4 has quantity 0, so its BOX does not count; row 1 is the one that makes the units
    // differ at the start.
    const std::vector<Lot> lots = {{"A", 100, "PC"}, {"A", 5, "BOX"}, {"B", 24, "PC"},
                                   {"B", 1, "pc"},   {"B", 0, "BOX"}, {"C", 2.5, "PC"}};
    QStandardItemModel m(0, 3);
    auto set = [&m](int row, int column, const QVariant& v) {
        // Writing to the row just past the end adds it first, so the same function fills the empty
        // model and edits it later.
        if (row == m.rowCount()) {
            m.appendRow({new QStandardItem, new QStandardItem, new QStandardItem});
        }
        m.item(row, column)->setData(v, grid::ValueRole);
        m.item(row, column)->setData(v.isValid() ? v.toString() : QVariant(), Qt::DisplayRole);
    };
    // Tells two kinds of emptiness apart: a null string means the units differ and is written "-",
    // an empty one means that no record has a value to count.
    auto unit = [](const QString& u) { return u.isNull() ? QStringLiteral("-") : u; };
    // The footer's units, then every group's (its footer row tells its
    // group's), level by level.
    std::function<QStringList(const GroupingProxyModel&, const QModelIndex&)> units =
        [&](const GroupingProxyModel& p, const QModelIndex& parent) {
            const auto both = [&](const QModelIndex& at) {
                return unit(p.summaryUnit(0, at)) + QLatin1Char('/') + unit(p.summaryUnit(1, at));
            };
            // Begins with the parent's own units; for the invalid top index these are the
            // footer's.
            QStringList out{parent.data().toString() + QLatin1Char(' ') + both(parent)};
            for (int r = 0; r < p.rowCount(parent); ++r) {
                const QModelIndex at = p.index(r, 0, parent);
                if (p.rowKind(at) == RowKind::Group) {
                    // Calls itself for the inner groups, which is why it is a std::function
                    // captured by reference and not a plain auto lambda.
                    out += units(p, at);
                } else if (p.rowKind(at) == RowKind::GroupFooter) {
                    out << QStringLiteral("footer ") + both(at);
                }
            }
            return out;
        };
    struct Step {
        const char* what;
        int row, column;
        QVariant value;
        // The footer's unit of the sum: records in their own order or by
        // location, and by location backwards and unit, where C comes first.
        const char* footer;
        const char* footerBackwards;
    };
    // The steps build on one another. KG in row 4 does no harm while its quantity is 0; with
    // quantity 3 it makes the units differ, and emptied it leaves PC again. " pC " is read without
    // its blanks, and a counted record with an empty unit differs from the others.
    const std::vector<Step> steps = {
        {"a unit made the others'", 1, Uom, "PC", "PC", "PC"},
        {"the first record spells it otherwise", 0, Uom, "Pc", "Pc", "PC"},
        {"a unit of a record with nothing to count", 4, Uom, "KG", "Pc", "PC"},
        {"the first record has nothing to count: the next spells it", 0, Qty, 0, "PC", "PC"},
        {"a record counts again, in another unit", 4, Qty, 3, "-", "-"},
        {"its value emptied", 4, Qty, empty, "PC", "PC"},
        {"the first record counts again", 0, Qty, 7, "Pc", "PC"},
        {"a record moved to another group", 5, Loc, "A", "Pc", "PC"},
        {"a record read as another spelling of the unit", 2, Uom, " pC ", "Pc", "pC"},
        {"a unit emptied", 3, Uom, "", "-", "-"},
    };
    // The lots are listed by location, so the first two groupings meet the records in the same
    // order and share one expected spelling; the third starts from the last location.
    const std::vector<std::vector<Sort>> groupings = {
        {}, {{Loc, Qt::AscendingOrder}}, {{Loc, Qt::DescendingOrder}, {Uom, Qt::AscendingOrder}}};
    for (const auto& grouping : groupings) {
        SCOPED_TRACE(grouping.size());
        // Removes the rows edited under the previous grouping; the loop then appends the lots
        // anew.
        m.setRowCount(0);
        for (int r = 0; r < int(lots.size()); ++r) {
            set(r, Loc, lots[r].loc);
            set(r, Qty, lots[r].qty);
            set(r, Uom, lots[r].uom);
        }
        // A sum and a count of the same quantities, both in their units.
        const std::vector<GroupingProxyModel::Summary> summaries = {
            {Qty, SummaryKind::Sum, true, true, Uom}, {Qty, SummaryKind::Count, true, true, Uom}};
        GroupingProxyModel proxy;
        proxy.setSourceModel(&m);
        proxy.setSummaries(summaries);
        proxy.setGrouping(grouping);
        proxy.setGroupFootersVisible(true);
        EXPECT_EQ(proxy.summaryUnit(0), QString());
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            set(step.row, step.column, step.value);
            GroupingProxyModel fresh;
            fresh.setSourceModel(&m);
            fresh.setSummaries(summaries);
            fresh.setGrouping(grouping);
            fresh.setGroupFootersVisible(true);
            // Compares the units of the footer, the groups and the group footer rows at each
            // level, for both summaries.
            EXPECT_EQ(units(proxy, {}), units(fresh, {}));
            EXPECT_EQ(unit(proxy.summaryUnit(0)),
                      grouping.size() < 2 ? step.footer : step.footerBackwards);
        }
        // Nothing left to count: no unit to tell, and none differing.
        for (int r = 0; r < m.rowCount(); ++r) {
            set(r, Qty, 0);
        }
        EXPECT_EQ(proxy.summaryUnit(0), "");
        // Comparing with "" holds for a null string too, so this is what tells "no unit" from
        // "units differ".
        EXPECT_FALSE(proxy.summaryUnit(0).isNull());
    }
}

// The groups of one column as the keys order them, whatever the column
// holds: empty values first, then numbers by value, dates, and texts
// ignoring case (a text column's spellings of one text are one group, in
// any order they come); each group shown by its first record's value, with
// its record count. A record whose text changes to another spelling of its
// group stays where it is; one that changes to another text moves.
TEST(GroupingProxyKeys, GroupsOfTextsNumbersAndEmptyValuesInKeyOrder) {
    struct Case {
        const char* name;
        QVariantList values;
        // One string for each group in the order expected, "value count"; an empty value leaves
        // just the blank and the count, as in " 2".
        QStringList groups;
    };
    // In the mixed case the number 10 and the money amount 10.0000 (raw 100000) have the same key
    // and make one group of two. "A" comes before "a" in the rows, so their group reads "A".
    const Case cases[] = {
        {"texts", {"b", "A", "a", "c", "B", "a"}, {"A 3", "b 2", "c 1"}},
        {"texts and empty values", {"b", QVariant(), "B", QVariant(), "a"}, {" 2", "a 1", "b 2"}},
        {"numbers, texts and empty values",
         {"b", 10, QVariant(), "A", 2.5, QVariant::fromValue(Currency::fromRaw(100000)), "a"},
         {" 1", "2.5 1", "10 2", "A 2", "b 1"}},
        {"dates and texts",
         {QDate(2024, 3, 1), "x", QDate(2023, 1, 5), QDate(2024, 3, 1)},
         {"2023-01-05 1", "2024-03-01 2", "x 1"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QStandardItemModel model(int(k.values.size()), 1);
        for (int r = 0; r < int(k.values.size()); ++r) {
            // An empty value has no text either: the grid would read that.
            auto* item = new QStandardItem();
            if (k.values[r].isValid()) {
                item->setText(k.values[r].toString());
            }
            item->setData(k.values[r], grid::ValueRole);
            model.setItem(r, 0, item);
        }
        GroupingProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.setGrouping({{0, Qt::AscendingOrder}});
        QStringList groups;
        for (int g = 0; g < proxy.rowCount(); ++g) {
            const QModelIndex i = proxy.index(g, 0);
            // The value itself is read, not the group's display text, so that dates can be written
            // in ISO form and money through text().
            const QVariant v = proxy.data(i, GroupingProxyModel::GroupValueRole);
            groups << (v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                                                      : text(v)) +
                          QStringLiteral(" %1").arg(proxy.recordCount(i));
        }
        EXPECT_EQ(groups, k.groups);
    }

    QStandardItemModel model(3, 1);
    for (int r = 0; r < 3; ++r) {
        auto* item = new QStandardItem();
        // Rows 0 and 2 hold "b" and row 1 "a", so the groups at first are a with one record and b
        // with two.
        item->setData(QStringList{"b", "a", "b"}[r], grid::ValueRole);
        model.setItem(r, 0, item);
    }
    GroupingProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setGrouping({{0, Qt::AscendingOrder}});
    QSignalSpy moves(&proxy, &QAbstractItemModel::layoutChanged);
    model.item(0, 0)->setData(QStringLiteral("B"), grid::ValueRole);
    // "b" became "B", which has the same key, so nothing is arranged anew.
    EXPECT_EQ(moves.count(), 0);
    model.item(0, 0)->setData(QStringLiteral("A"), grid::ValueRole);
    EXPECT_EQ(moves.count(), 1);
    // Row 0 now reads "A" and has joined the "a" of row 1 in the first group.
    EXPECT_EQ(proxy.recordCount(proxy.index(0, 0)), 2);
}

}  // namespace
