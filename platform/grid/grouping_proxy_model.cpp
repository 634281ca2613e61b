/*
 * Presents a source table as a tree of groups, records and group footers with sorting, filtering
 * and totals, or passes on the tree of a source that has its own group rows. In the first mode
 * build() makes the nodes and a map from source row to node; in the second, branches are made as
 * rows are asked for. Each index carries a pointer to the node or branch that holds its row, so
 * replacing those objects must happen inside a model reset or between beginRelayout() and
 * endRelayout(). An edit reaches onDataChanged(), which either lays everything out again or
 * corrects the totals of the record's own groups.
 */
#include "platform/grid/grouping_proxy_model.h"

#include "platform/db/currency.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <QHash>

namespace grid {

namespace {

// Sums of one summary over the records of one group, kept after the totals
// are made so that an edited value moves them by old -> new instead of
// summing every record again.
//
// Integers and money are exact. A real number is held exactly too when it
// is a whole number of 2^-64ths below 2^36 (every quantity with a few
// decimals is): those sums do not depend on the order of the values and
// take an edit back exactly. Other reals are summed as before and an edit
// of one makes its groups sum again from their records.
struct Sums {
    // A signed 128-bit integer is a compiler extension, and __extension__ keeps a pedantic build
    // from warning about it. A real below 2^36 takes less than 2^100 in this form, which leaves
    // room for about 2^27 of the largest before the sum could overflow.
    __extension__ using Fixed = __int128;
    // One in the fixed form, so 0.5 is held as 2^63. result() divides by it to get back to a plain
    // number.
    static constexpr long double kFixedUnit = 0x1p64L;

    // These count the values by kind, not their amounts. result() picks the type of the total from
    // which of them are above zero, and their sum is the divisor of an average.
    qint64 ints = 0;
    qint64 moneys = 0;
    qint64 reals = 0;
    qint64 beyond = 0;  // amounts read beyond the range of money
    qint64 intSum = 0;
    // Wider than an amount: a column of amounts may sum beyond the range
    // of money, which the total must tell rather than wrap.
    Fixed moneySum = 0;
    Fixed realFixed = 0;       // reals held exactly, in 2^-64ths
    long double realRest = 0;  // the other reals, in the order they came

    // Writes the value in 2^-64ths, or returns false and leaves the output unset. A double carries
    // 53 significant bits, so from 2^-12 (about 0.00024) up to the limit of 2^36 any double fits,
    // 0.1 included; a smaller one fits only if its lowest bits are zero.
    static bool toFixed(double d, Fixed* out) {
        // NaN and infinity have no fixed form, and the limit keeps the scaled value below 2^100,
        // so the cast to 128 bits cannot overflow.
        if (!std::isfinite(d) || std::fabs(d) >= 0x1p36) {
            return false;
        }
        // Scaling by a power of two changes the exponent alone, so nothing is rounded before the
        // test for a fraction.
        const double scaled = std::ldexp(d, 64);
        // A fraction left here means bits finer than 2^-64, which the cast would drop.
        if (scaled != std::trunc(scaled)) {
            return false;
        }
        *out = static_cast<Fixed>(scaled);
        return true;
    }
    // Can `n` be taken out again without a trace?
    static bool exact(const Number& n) {
        Fixed f;
        // Integers and amounts are summed as whole numbers and come out again exactly, so only a
        // real has to be tried.
        return n.kind != Number::Real || toFixed(n.d, &f);
    }

    // A sign of -1 takes a value out again and moves the count along with the sum, so a group that
    // loses its last number is back to no numbers at all and its total becomes empty.
    void add(const Number& n, int sign = 1) {
        switch (n.kind) {
            case Number::Integer:
                intSum += sign * n.i;
                ints += sign;
                break;
            case Number::Money:
                // The amount is in raw units, kScale of them to one, and stays so until result()
                // combines it with the other kinds.
                moneySum += sign * n.i;
                moneys += sign;
                // The mark is counted rather than set, so replacing the one amount out of range by
                // an ordinary one makes the total readable again.
                beyond += n.beyondRange ? sign : 0;
                break;
            case Number::Real: {
                Fixed f;
                // The choice depends on the value alone, so a number is taken out of the same sum
                // it was put in.
                if (toFixed(n.d, &f)) {
                    realFixed += sign * f;
                } else {
                    // Floating sums round at each step, and adding then subtracting a value may
                    // leave a remainder. updateSummary() therefore asks exact() first and sums
                    // afresh when a value would land here.
                    realRest += sign * static_cast<long double>(n.d);
                }
                reals += sign;
                break;
            }
        }
    }
    void remove(const Number& n) { add(n, -1); }

    // Makes a parent's sums from those of its child groups without reading a record. Children are
    // merged in display order, which matters for realRest alone.
    void merge(const Sums& o) {
        ints += o.ints;
        moneys += o.moneys;
        beyond += o.beyond;
        reals += o.reals;
        intSum += o.intSum;
        moneySum += o.moneySum;
        realFixed += o.realFixed;
        realRest += o.realRest;
    }

    // Any real makes the total a real; otherwise any amount makes it an amount; otherwise the sum
    // of integers stays an integer. With no number among the records it is an empty value, not 0.
    QVariant result(bool average) const {
        const qint64 numbers = ints + moneys + reals;
        if (numbers == 0) {
            return QVariant();
        }
        // No figure is made of an amount the program cannot hold.
        if (beyond > 0) {
            // The flag passed on tells whether the sum of the amounts is below zero.
            return QVariant::fromValue(TotalBeyondRange{moneySum < 0});
        }
        if (reals > 0) {
            // The parts are brought to one unit before they are added: fixed reals divided by
            // 2^64, amounts by kScale, integers as they are. A real 0.5 held as 2^63 and an
            // integer 2 give 2.5.
            const long double total = static_cast<long double>(realFixed) / kFixedUnit + realRest +
                                      static_cast<long double>(intSum) +
                                      static_cast<long double>(moneySum) / db::Currency::kScale;
            return QVariant(double(average ? total / numbers : total));
        }
        if (moneys > 0) {
            // An integer among amounts stands for whole units of currency, so it is multiplied by
            // kScale to match the raw amounts.
            const Fixed raw = moneySum + Fixed(intSum) * db::Currency::kScale;
            // An average of amounts lies within the range; their sum may not.
            if (average) {
                // The quotient is still in raw units, so rounding to a whole number here rounds to
                // the smallest step an amount can hold.
                return QVariant::fromValue(db::Currency::fromRaw(
                    db::roundHalfEven(static_cast<long double>(raw) / numbers)));
            }
            // Must come before the cast to 64 bits below, which would cut off the high bits of a
            // larger sum. The range tested is symmetrical, from -max to max.
            if (raw > db::Currency::max().raw() || raw < -db::Currency::max().raw()) {
                return QVariant::fromValue(TotalBeyondRange{raw < 0});
            }
            return QVariant::fromValue(db::Currency::fromRaw(static_cast<qint64>(raw)));
        }
        if (average) {
            // The average of integers is a real: 2 and 3 give 2.5, while their sum stays the
            // integer 5.
            return QVariant(double(intSum) / double(numbers));
        }
        return QVariant(qlonglong(intSum));
    }
};

// These kinds are kept in a Sums and can take an edit by difference. Those of extreme() below are
// found by comparing keys and may need another look at the records.
bool summed(SummaryKind kind) {
    return kind == SummaryKind::Sum || kind == SummaryKind::Average;
}
bool extreme(SummaryKind kind) {
    return kind == SummaryKind::Min || kind == SummaryKind::Max;
}
// Values a minimum or maximum looks at: not nulls, not what cannot be ordered.
bool ordered(const ValueKey& k) {
    return k.type != ValueKey::Null && k.type != ValueKey::Other;
}

// Whether a value counts for the unit of its record: one left empty or
// 0 has nothing to say about it.
bool countsForUnit(const QVariant& value) {
    // A text that is no number also converts to 0, and the flag tells the two apart: "abc" leaves
    // it false and counts, while 0 sets it true and does not. The comparison must stand left of
    // the && because the conversion sets the flag.
    bool number = false;
    return !(value.isNull() || (value.toDouble(&number) == 0 && number));
}

}  // namespace

// The units one summary's records of a group count in: how many of them
// count in each unit, and the first of them in display order, whose
// spelling the group shows when they share one. Kept with the totals, so
// that showing a total costs no pass over its records.
struct GroupingProxyModel::UnitTally {
    std::vector<std::pair<int, int>> counts;  // (unit whatever its case, records); a few
    int first = -1;                           // source row

    // A negative count takes records out, and must be for a unit tallied before with at least that
    // many.
    void add(int fold, int records) {
        auto it = std::find_if(counts.begin(), counts.end(),
                               [fold](const std::pair<int, int>& c) { return c.first == fold; });
        if (it == counts.end()) {
            counts.emplace_back(fold, records);
        } else if ((it->second += records) == 0) {
            // A unit no record uses any more is dropped, so the size of the list is the number of
            // different units in the group, which summaryUnit() relies on.
            counts.erase(it);
        }
    }
};

// One group, or the root above all groups. The parent owns its child groups, and model indexes
// hold the bare address of the node their row lies in, so a node must stay at its address for as
// long as such indexes are in use.
struct GroupingProxyModel::Node {
    Node* parent = nullptr;
    // The position in the parent's list of groups, which is also the row of the group's index.
    int rowInParent = 0;
    int level = -1;    // -1 for the root
    int column = -1;   // source column grouped by
    bool leaf = true;  // holds records, not groups
    ValueKey key;
    int firstRow = -1;  // source row of the group's first record
    std::vector<std::unique_ptr<Node>> groups;
    // Source rows in display order, filled in leaves only; a node with child groups leaves it
    // empty.
    std::vector<int> rows;
    // Records at any depth below this node, without the footers.
    int records = 0;
    // One entry per summary, in the order of summaries_. An invalid value means there is nothing
    // to total.
    std::vector<QVariant> totals;
    std::vector<Sums> sums;        // by summary; used by sums and averages
    std::vector<UnitTally> units;  // by summary; used by those with a unit column
};

// Where a persistent index pointed before a relayout.
struct GroupingProxyModel::Identity {
    RowKind kind = RowKind::Record;
    // Set for a record only. Being persistent, it follows its source row through inserts and
    // removals and becomes invalid when the row goes.
    QPersistentModelIndex source;
    // Set for a group or a footer, from the top level down. Nodes are made anew by build(), so a
    // group is found again by its values and not by its address.
    std::vector<std::pair<int, ValueKey>> path;  // (column, key) per level
    int column = 0;
};

// A row of a source with its own group rows whose children were asked
// for (or the root): only groups get one, never a record.
struct GroupingProxyModel::Branch {
    // Plays the part in this mode that a node plays in the other: indexes of the rows below a
    // group carry its address, so a branch is kept for as long as its row exists.
    Branch* parent = nullptr;
    int row = -1;                               // source row in the parent
    int level = -1;                             // -1 for the root; a group of level l has level l
    // Shorter than the number of rows when later ones were not asked for, and null in the slots
    // between.
    std::vector<std::unique_ptr<Branch>> kids;  // by source row, made as asked for
    int firstRecord = -1;                       // number of its first record; -1 not numbered
    int numbered = 0;                           // records numbered
};

// Both roots exist from the start, so the methods that begin at a root need no test for a missing
// one.
GroupingProxyModel::GroupingProxyModel(QObject* parent)
    : QAbstractProxyModel(parent),
      valueRole_(ValueRole),
      root_(std::make_unique<Node>()),
      tree_(std::make_unique<Branch>()) {}

// Defined here, where Node and Branch are complete types, because the owning pointers must be able
// to delete them.
GroupingProxyModel::~GroupingProxyModel() = default;

// Keys and totals are both read through this role, so changing it makes all of them stale.
void GroupingProxyModel::setValueRole(int role) {
    valueRole_ = role;
    refresh();
}

void GroupingProxyModel::setSourceModel(QAbstractItemModel* model) {
    beginResetModel();
    // The handlers belong to the old source and to one of the two modes. Left connected, they
    // would reset or rebuild for a model no longer shown.
    for (auto& c : sourceConnections_) {
        disconnect(c);
    }
    sourceConnections_.clear();
    // Has to come before the branches below, since build() and both connect methods read the
    // source through sourceModel().
    QAbstractProxyModel::setSourceModel(model);
    if (hasSourceGroups()) {
        resetBranches();
        connectTree();
    } else {
        connectSource();
        build();
    }
    endResetModel();
}

// Connects a flat source. Row and layout changes become a relayout, which carries persistent
// indexes over; a change of columns or a reset of the source becomes a reset here.
void GroupingProxyModel::connectSource() {
    QAbstractItemModel* m = sourceModel();
    if (!m) {
        return;
    }
    auto& c = sourceConnections_;
    // The source can no longer be read at this point, so an empty root takes the place of a
    // rebuild.
    c.push_back(connect(m, &QObject::destroyed, this, [this] {
        beginResetModel();
        root_ = std::make_unique<Node>();
        sourceToProxy_.clear();
        endResetModel();
    }));
    c.push_back(
        connect(m, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); }));
    // Closes the reset opened by the signal before it. The tree is rebuilt in between, so views
    // read the new rows as soon as the reset ends.
    c.push_back(connect(m, &QAbstractItemModel::modelReset, this, [this] {
        build();
        endResetModel();
    }));
    c.push_back(connect(m, &QAbstractItemModel::columnsAboutToBeInserted, this,
                        [this] { beginResetModel(); }));
    c.push_back(connect(m, &QAbstractItemModel::columnsInserted, this, [this] {
        build();
        endResetModel();
    }));
    c.push_back(connect(m, &QAbstractItemModel::columnsAboutToBeRemoved, this,
                        [this] { beginResetModel(); }));
    c.push_back(connect(m, &QAbstractItemModel::columnsRemoved, this, [this] {
        build();
        endResetModel();
    }));
    // Where an inserted row lands depends on sorting, grouping and the filter, so it is not passed
    // on as an insert. The first half must run before the source changes, while old indexes can
    // still be mapped to their records.
    auto begin = [this] { beginRelayout(); };
    auto end = [this] { endRelayout(); };
    c.push_back(connect(m, &QAbstractItemModel::rowsAboutToBeInserted, this, begin));
    c.push_back(connect(m, &QAbstractItemModel::rowsInserted, this, end));
    c.push_back(connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin));
    c.push_back(connect(m, &QAbstractItemModel::rowsRemoved, this, end));
    c.push_back(connect(m, &QAbstractItemModel::rowsAboutToBeMoved, this, begin));
    c.push_back(connect(m, &QAbstractItemModel::rowsMoved, this, end));
    c.push_back(connect(m, &QAbstractItemModel::layoutAboutToBeChanged, this, begin));
    c.push_back(connect(m, &QAbstractItemModel::layoutChanged, this, end));
    c.push_back(
        connect(m, &QAbstractItemModel::dataChanged, this, &GroupingProxyModel::onDataChanged));
    // Columns are the same on both sides, so the signal can be passed on with its numbers
    // unchanged.
    c.push_back(connect(m, &QAbstractItemModel::headerDataChanged, this,
                        &QAbstractItemModel::headerDataChanged));
}

void GroupingProxyModel::setGrouping(const std::vector<SortColumn>& groups) {
    if (groups == groups_) {
        return;
    }
    // The old tree must be recorded before the setting changes, as the saved paths hold the old
    // grouping columns. endRelayout() compares them with the new ones.
    beginRelayout();
    groups_ = groups;
    endRelayout();
}

void GroupingProxyModel::setSortOrder(const std::vector<SortColumn>& sort) {
    if (sort == sort_) {
        return;
    }
    beginRelayout();
    sort_ = sort;
    endRelayout();
}

// A negative column clears the order, which leaves the records in source order within their
// groups.
void GroupingProxyModel::sort(int column, Qt::SortOrder order) {
    setSortOrder(column < 0 ? std::vector<SortColumn>{}
                            : std::vector<SortColumn>{SortColumn{column, order}});
}

// There is no test for an unchanged filter here, so each call lays out again.
void GroupingProxyModel::setRowFilter(RowFilter filter) {
    beginRelayout();
    filter_ = std::move(filter);
    endRelayout();
}

// For when the filter would answer differently though it is the same function: the rebuild asks it
// about each source row again.
void GroupingProxyModel::invalidateFilter() {
    relayout();
}

void GroupingProxyModel::setSummaries(const std::vector<Summary>& summaries) {
    if (summaries == summaries_) {
        return;
    }
    // Summaries also decide whether groups have a footer row, so a change can alter the number of
    // rows as well as the totals.
    beginRelayout();
    summaries_ = summaries;
    endRelayout();
}

void GroupingProxyModel::setGroupFootersVisible(bool visible) {
    if (visible == groupFooters_) {
        return;
    }
    beginRelayout();
    groupFooters_ = visible;
    endRelayout();
}

// Reads everything from the source again. As a reset it drops persistent indexes, which relayout()
// would keep.
void GroupingProxyModel::refresh() {
    beginResetModel();
    if (hasSourceGroups()) {
        resetBranches();
    } else {
        build();
    }
    endResetModel();
}

QVariant GroupingProxyModel::value(int sourceRow, int column) const {
    const QModelIndex idx = sourceModel()->index(sourceRow, column);
    QVariant v = sourceModel()->data(idx, valueRole_);
    // A source that answers nothing under the value role is asked for the edit value, so a plain
    // model can be sorted and totalled too.
    if (!v.isValid() && valueRole_ != Qt::EditRole) {
        v = sourceModel()->data(idx, Qt::EditRole);
    }
    return v;
}

// Filters the rows, sorts them by grouping and sort columns together, cuts the sorted list into
// groups in one pass, then fills the reverse map and the totals. It frees the former nodes, so
// callers must hold a reset or a relayout open around it.
void GroupingProxyModel::build() {
    root_ = std::make_unique<Node>();
    QAbstractItemModel* m = sourceModel();
    const int n = m ? m->rowCount() : 0;
    const int columns = m ? m->columnCount() : 0;
    // A row left at a null node is one the filter hides, and the methods that look up a source row
    // read it that way.
    sourceToProxy_.assign(std::size_t(n), {nullptr, 0});

    std::vector<int> rows;
    rows.reserve(std::size_t(n));
    for (int r = 0; r < n; ++r) {
        if (!filter_ || filter_(r)) {
            rows.push_back(r);
        }
    }

    // Grouping levels whose column exists, then the sort columns.
    std::vector<SortColumn> levels;
    for (const SortColumn& g : groups_) {
        if (g.column >= 0 && g.column < columns) {
            levels.push_back(g);
        }
    }
    std::vector<SortColumn> keyColumns = levels;
    for (const SortColumn& s : sort_) {
        if (s.column >= 0 && s.column < columns) {
            keyColumns.push_back(s);
        }
    }
    // One set of keys per column, with the grouping levels first: keys[l] belongs to level l, and
    // the sort columns follow.
    std::vector<ColumnKeys> keys;
    for (const SortColumn& k : keyColumns) {
        keys.push_back(keysOfColumn(rows, k.column, n));
    }
    const auto compareRows = [&](std::size_t k, int a, int b) { return keys[k].compare(a, b); };
    if (!keyColumns.empty()) {
        // The sort is stable, so records equal in all columns keep their source order. As grouping
        // columns are compared first, the records of one group end up side by side, which the pass
        // below depends on.
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            for (std::size_t k = 0; k < keyColumns.size(); ++k) {
                const int c = compareRows(k, a, b);
                if (c != 0) {
                    // The first column that differs decides, turned round for a descending one.
                    // Equal rows fall through to false, as the sort requires.
                    return keyColumns[k].order == Qt::AscendingOrder ? c < 0 : c > 0;
                }
            }
            return false;
        });
    }

    const int depth = int(levels.size());
    root_->leaf = depth == 0;
    if (depth == 0) {
        root_->rows = std::move(rows);
    } else {
        // The group now open at each level; null until the first record opens it.
        std::vector<Node*> path(std::size_t(depth), nullptr);
        for (int r : rows) {
            int from = 0;
            // Counts the levels this record shares with the open groups. Comparing with a group's
            // first record is enough, as its records all have equal keys. With two levels, (A,1),
            // (A,2), (B,2) give 0, 1 and 0: the third opens a new inner group although its 2
            // matches.
            while (from < depth && path[std::size_t(from)] &&
                   compareRows(std::size_t(from), path[std::size_t(from)]->firstRow, r) == 0) {
                ++from;
            }
            // From the first level that differs down, new groups are opened and replace the ones
            // on the path.
            for (int l = from; l < depth; ++l) {
                Node* parent = l == 0 ? root_.get() : path[std::size_t(l - 1)];
                auto node = std::make_unique<Node>();
                node->parent = parent;
                node->level = l;
                node->column = levels[std::size_t(l)].column;
                node->leaf = l == depth - 1;
                node->key = keys[std::size_t(l)].at(r);
                node->firstRow = r;
                // Taken before the node is appended, when the size of the list is the position it
                // will get.
                node->rowInParent = int(parent->groups.size());
                // Moving the owning pointer into the parent below does not move the node, so this
                // address stays good.
                path[std::size_t(l)] = node.get();
                parent->groups.push_back(std::move(node));
            }
            path[std::size_t(depth - 1)]->rows.push_back(r);
        }
    }

    // Record counts and the reverse map, leaves first.
    std::vector<Node*> stack{root_.get()};
    // A node is listed before its children, so going through the list backwards meets children
    // first, as the record counts need.
    std::vector<Node*> all;
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        all.push_back(node);
        for (auto& g : node->groups) {
            stack.push_back(g.get());
        }
        if (node->leaf) {
            for (int i = 0; i < int(node->rows.size()); ++i) {
                sourceToProxy_[std::size_t(node->rows[std::size_t(i)])] = {node, i};
            }
        }
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        Node* node = *it;
        node->records = node->leaf ? int(node->rows.size()) : 0;
        for (auto& g : node->groups) {
            node->records += g->records;
        }
    }
    // Kept after sorting so that onDataChanged() can tell whether an edited value still has the
    // key its row was placed by.
    keyColumns_ = std::move(keyColumns);
    keys_ = std::move(keys);
    // Comes last because it uses the finished nodes, their record counts and the size of the
    // reverse map.
    computeSummaries();
}

// A column of texts and nulls gets a whole number per row, so sorting compares integers in place
// of texts. A column with any other value gets a full key per row. Both are indexed by source row,
// so keys of filtered rows are meaningless.
ColumnKeys GroupingProxyModel::keysOfColumn(const std::vector<int>& rows, int column,
                                            int rowCount) const {
    ColumnKeys out;
    // Each distinct spelling of a text folded once, in the order met; -1
    // for an empty value.
    QHash<QString, int> spellingOf;
    std::vector<ValueKey> spellings;
    std::vector<int> spelling(std::size_t(rowCount), -1);
    for (int r : rows) {
        const QVariant v = value(r, column);
        // With the type known to be exactly a string, the text can be read in place without
        // converting the value.
        if (v.typeId() == QMetaType::QString && !v.isNull()) {
            const QString& text = *static_cast<const QString*>(v.constData());
            auto it = spellingOf.constFind(text);
            if (it == spellingOf.constEnd()) {
                it = spellingOf.insert(text, int(spellings.size()));
                spellings.push_back(ValueKey::from(v));
            }
            spelling[std::size_t(r)] = *it;
        } else if (ValueKey::from(v).type != ValueKey::Null) {
            // Not texts alone: a key for every row.
            out.keys.resize(std::size_t(rowCount));
            // One value of another type drops the ranks begun so far, and the rows are read again
            // from the first.
            for (int row : rows) {
                out.keys[std::size_t(row)] = ValueKey::from(value(row, column));
            }
            return out;
        }
    }
    // The distinct folded texts in order, after the empty key.
    std::vector<int> order(spellings.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = int(i);
    }
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return compareKeys(spellings[a], spellings[b]) < 0; });
    std::vector<int> rankOfSpelling(spellings.size());
    // Rank 0 is the empty key, given to the rows without a value.
    out.byRank.push_back(ValueKey());
    for (int i : order) {
        // Spellings with equal keys share a rank. If b, A and a arrive and the last two have equal
        // keys, the list becomes empty, a-key, b-key, and the ranks are 2, 1 and 1.
        if (compareKeys(out.byRank.back(), spellings[std::size_t(i)]) != 0) {
            out.byRank.push_back(spellings[std::size_t(i)]);
        }
        rankOfSpelling[std::size_t(i)] = int(out.byRank.size()) - 1;
    }
    out.rank.assign(std::size_t(rowCount), 0);
    for (int r : rows) {
        const int s = spelling[std::size_t(r)];
        out.rank[std::size_t(r)] = s < 0 ? 0 : rankOfSpelling[std::size_t(s)];
    }
    return out;
}

// Returns null when no summary needs the column. The pointer is good until computeSummaries()
// fills the store again.
std::vector<QVariant>* GroupingProxyModel::valuesOf(int column) {
    for (auto& [c, values] : values_) {
        if (c == column) {
            return &values;
        }
    }
    return nullptr;
}

// Reads the values once per column and the unit of each record, then works from the leaves up, so
// a parent is made from children that are already finished.
void GroupingProxyModel::computeSummaries() {
    const std::size_t count = summaries_.size();
    QAbstractItemModel* m = sourceModel();
    const int columns = m ? m->columnCount() : 0;
    std::vector<Node*> order;  // parents before children
    std::vector<Node*> stack{root_.get()};
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        order.push_back(node);
        node->sums.assign(count, Sums());
        node->totals.assign(count, QVariant());
        node->units.assign(count, UnitTally());
        for (auto& g : node->groups) {
            stack.push_back(g.get());
        }
    }
    // The values totalled, read once and kept: an edit needs the value it
    // replaced, and a group summing again reads them from here.
    values_.clear();
    for (std::size_t s = 0; s < count; ++s) {
        const Summary& sum = summaries_[s];
        // Several summaries of one column share a single store. A count is included too when it
        // has a unit column, because recordUnit() looks at the value first.
        if ((summed(sum.kind) || extreme(sum.kind) || hasUnits(s)) && sum.column >= 0 &&
            sum.column < columns && !valuesOf(sum.column)) {
            values_.emplace_back(sum.column, std::vector<QVariant>(sourceToProxy_.size()));
        }
    }
    for (auto& [column, values] : values_) {
        for (Node* node : order) {
            // Only leaves list records, so other nodes pass through here without work. Rows hidden
            // by the filter keep an invalid value.
            for (int r : node->rows) {
                values[std::size_t(r)] = value(r, column);
            }
        }
    }
    // The unit of each record, read once: a total's unit is then told from
    // its group's tally, and an edit moves the tallies of its groups only.
    unitTexts_.clear();
    // A unit has two numbers: one per spelling, which indexes unitTexts_ and unitFolds_ alike, and
    // one per text regardless of case, which the latter holds. All four containers must be cleared
    // together or the numbers would no longer match.
    unitFolds_.clear();
    unitSpellings_.clear();
    unitFoldIds_.clear();
    recordUnits_.assign(count, {});
    for (std::size_t s = 0; s < count; ++s) {
        if (!hasUnits(s)) {
            continue;
        }
        // -1 marks a record that counts in no unit. Summaries without a unit column keep an empty
        // list.
        recordUnits_[s].assign(sourceToProxy_.size(), -1);
        for (Node* node : order) {
            for (int r : node->rows) {
                recordUnits_[s][std::size_t(r)] = recordUnit(r, s);
            }
        }
    }
    // Children before their parents.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        for (std::size_t s = 0; s < count; ++s) {
            summarize(*it, s);
            if (hasUnits(s)) {
                tallyUnits(*it, s);
            }
        }
    }
}

// Both the value column and the unit column must exist in the source, so a summary set up for a
// column since removed has no units.
bool GroupingProxyModel::hasUnits(std::size_t s) const {
    const QAbstractItemModel* m = sourceModel();
    const int columns = m ? m->columnCount() : 0;
    const Summary& sum = summaries_[s];
    return sum.column >= 0 && sum.column < columns && sum.unitColumn >= 0 &&
           sum.unitColumn < columns;
}

// Gives the number of the record's unit spelling, or -1 if its value does not count. The value
// comes from the store, not the source, so the store must hold the new value first. "kg" and "Kg"
// get two numbers but the same case-blind one.
int GroupingProxyModel::recordUnit(int sourceRow, std::size_t s) {
    const Summary& sum = summaries_[s];
    const std::vector<QVariant>* values = valuesOf(sum.column);
    if (!values || !countsForUnit((*values)[std::size_t(sourceRow)])) {
        return -1;
    }
    const QString text = sourceModel()
                             ->data(sourceModel()->index(sourceRow, sum.unitColumn), Qt::EditRole)
                             .toString()
                             .trimmed();
    auto it = unitSpellings_.constFind(text);
    if (it == unitSpellings_.constEnd()) {
        const QString folded = text.toCaseFolded();
        auto fold = unitFoldIds_.constFind(folded);
        if (fold == unitFoldIds_.constEnd()) {
            // The size before the insert is the next free number, so numbers run from 0 without
            // gaps.
            fold = unitFoldIds_.insert(folded, int(unitFoldIds_.size()));
        }
        it = unitSpellings_.insert(text, int(unitTexts_.size()));
        // Appended in step with the line below, so the number just given is the position in both
        // lists.
        unitTexts_.push_back(text);
        unitFolds_.push_back(*fold);
    }
    return *it;
}

// Counts a group's units afresh, from records in a leaf and otherwise from the tallies of its
// child groups, which must be done before it.
void GroupingProxyModel::tallyUnits(Node* node, std::size_t s) {
    UnitTally& tally = node->units[s];
    tally = UnitTally();
    if (node->leaf) {
        const std::vector<int>& units = recordUnits_[s];
        for (int r : node->rows) {
            const int unit = units[std::size_t(r)];
            if (unit >= 0) {
                tally.add(unitFolds_[std::size_t(unit)], 1);
                // Rows are in display order, so the first one met is the one whose spelling is
                // shown.
                if (tally.first < 0) {
                    tally.first = r;
                }
            }
        }
        return;
    }
    for (auto& g : node->groups) {
        const UnitTally& inner = g->units[s];
        for (const auto& [fold, records] : inner.counts) {
            tally.add(fold, records);
        }
        // Children come in display order as well, so the first of them with such a record supplies
        // it.
        if (tally.first < 0) {
            tally.first = inner.first;
        }
    }
}

// Corrects the tallies from the record's leaf up to the root after its unit changed from one
// number to another, either of which may be -1.
void GroupingProxyModel::updateUnits(Node* leaf, std::size_t s, int row, int was, int now) {
    const std::vector<int>& units = recordUnits_[s];
    const int wasFold = was < 0 ? -1 : unitFolds_[std::size_t(was)];
    const int nowFold = now < 0 ? -1 : unitFolds_[std::size_t(now)];
    const int pos = sourceToProxy_[std::size_t(row)].second;
    bool firstMoved = false;
    for (Node* g = leaf; g; g = g->parent) {
        UnitTally& tally = g->units[s];
        // Going from "kg" to "Kg" moves no count. The spelling shown still follows, because it is
        // looked up through the first record.
        if (wasFold != nowFold) {
            if (wasFold >= 0) {
                tally.add(wasFold, -1);
            }
            if (nowFold >= 0) {
                tally.add(nowFold, 1);
            }
        }
        const int before = tally.first;
        if (g == leaf) {
            // A record that now counts takes the lead if it stands before the present first one:
            // at position 2 it replaces a first at position 5.
            if (now >= 0 &&
                (tally.first < 0 || pos < sourceToProxy_[std::size_t(tally.first)].second)) {
                tally.first = row;
            } else if (now < 0 && tally.first == row) {
                // The next record of the group that counts in a unit.
                tally.first = -1;
                // The old first was the earliest that counted, so nothing before it can qualify
                // and the search starts behind it.
                for (std::size_t i = std::size_t(pos) + 1; i < g->rows.size(); ++i) {
                    if (units[std::size_t(g->rows[i])] >= 0) {
                        tally.first = g->rows[i];
                        break;
                    }
                }
            }
        } else if (firstMoved) {
            // A parent's first record can change only through a child's, so it is looked up again
            // just when the child below on the path reported a move.
            tally.first = -1;
            for (auto& inner : g->groups) {
                if (inner->units[s].first >= 0) {
                    tally.first = inner->units[s].first;
                    break;
                }
            }
        }
        firstMoved = tally.first != before;
    }
}

// Computes one total from scratch, from stored values in a leaf and from the children's sums or
// totals above it. Children must therefore be up to date first.
void GroupingProxyModel::summarize(Node* node, std::size_t s) {
    const Summary& sum = summaries_[s];
    QVariant& total = node->totals[s];
    if (sum.kind == SummaryKind::Count) {
        total = QVariant(qlonglong(node->records));
        return;
    }
    const std::vector<QVariant>* values = valuesOf(sum.column);
    // Without stored values, or for a kind that is neither summed nor an extreme, the total is
    // left empty.
    if (!values || !(summed(sum.kind) || extreme(sum.kind))) {
        total = QVariant();
        return;
    }
    if (summed(sum.kind)) {
        Sums& sums = node->sums[s];
        // Cleared first because this also runs for a group that already holds sums after an edit.
        sums = Sums();
        if (node->leaf) {
            for (int r : node->rows) {
                Number n;
                // A value that is no number is passed over and does not enlarge the divisor of an
                // average.
                if (toNumber((*values)[std::size_t(r)], &n)) {
                    sums.add(n);
                }
            }
        } else {
            for (auto& g : node->groups) {
                sums.merge(g->sums[s]);
            }
        }
        total = sums.result(sum.kind == SummaryKind::Average);
        return;
    }
    // The first of equal extremes, in display order.
    const bool minimum = sum.kind == SummaryKind::Min;
    ValueKey best;
    QVariant bestValue;
    auto consider = [&](const QVariant& v) {
        const ValueKey k = ValueKey::from(v);
        if (!ordered(k)) {
            return;
        }
        // The first value that can be ordered wins without a comparison, since best holds nothing
        // yet.
        const int c = bestValue.isValid() ? compareKeys(k, best) : (minimum ? -1 : 1);
        // The strict comparison leaves an equal later value out, which keeps the first one in
        // display order.
        if (minimum ? c < 0 : c > 0) {
            best = k;
            bestValue = v;
        }
    };
    if (node->leaf) {
        for (int r : node->rows) {
            consider((*values)[std::size_t(r)]);
        }
    } else {
        for (auto& g : node->groups) {
            // The extreme of the children's extremes is that of all their records, so no record is
            // read here.
            consider(g->totals[s]);
        }
    }
    total = bestValue;
}

// Applies an edit of columns c0 to c1 of one record. The values go first and the units after them,
// because recordUnit() reads the stored value.
void GroupingProxyModel::updateSummaries(int row, int c0, int c1) {
    Node* leaf = sourceToProxy_[std::size_t(row)].first;
    for (auto& [column, values] : values_) {
        if (column < c0 || column > c1) {
            continue;
        }
        // Stored first: a group that sums again reads the new value.
        const QVariant was = values[std::size_t(row)];
        const QVariant now = value(row, column);
        values[std::size_t(row)] = now;
        for (std::size_t s = 0; s < summaries_.size(); ++s) {
            // Several summaries may total the same column, for instance a sum and a maximum, and
            // each gets the change.
            if (summaries_[s].column == column) {
                updateSummary(leaf, s, was, now);
            }
        }
    }
    // A unit is told by the record's value and its unit: a change of
    // either can move it.
    for (std::size_t s = 0; s < summaries_.size(); ++s) {
        const Summary& sum = summaries_[s];
        if (!hasUnits(s) || !((sum.column >= c0 && sum.column <= c1) ||
                              (sum.unitColumn >= c0 && sum.unitColumn <= c1))) {
            continue;
        }
        const int was = recordUnits_[s][std::size_t(row)];
        const int now = recordUnit(row, s);
        if (now != was) {
            // Stored before the tallies move, so that the unit shown for this record is read in
            // its new spelling.
            recordUnits_[s][std::size_t(row)] = now;
            updateUnits(leaf, s, row, was, now);
        }
    }
}

// Carries one changed value from the leaf to the root. With a sum of 100 and an edit from 30 to
// 45, each group on the way takes out 30 and adds 45 to give 115 more or less than its own other
// records, and no record is read.
void GroupingProxyModel::updateSummary(Node* leaf, std::size_t s, const QVariant& was,
                                       const QVariant& now) {
    const Summary& sum = summaries_[s];
    if (summed(sum.kind)) {
        Number before;
        Number after;
        const bool hadNumber = toNumber(was, &before);
        const bool hasNumber = toNumber(now, &after);
        // Both the old and the new number must be exact: one that lands in the floating rest could
        // leave a trace when taken out later.
        const bool exact =
            (!hadNumber || Sums::exact(before)) && (!hasNumber || Sums::exact(after));
        for (Node* g = leaf; g; g = g->parent) {
            if (!exact) {
                // The walk starts at the leaf, so by the time a parent is summed again its changed
                // child is already right.
                summarize(g, s);
                continue;
            }
            Sums& sums = g->sums[s];
            // Text replaced by a number only adds and a number replaced by text only takes out, so
            // the divisor of an average follows as well.
            if (hadNumber) {
                sums.remove(before);
            }
            if (hasNumber) {
                sums.add(after);
            }
            g->totals[s] = sums.result(sum.kind == SummaryKind::Average);
        }
        return;
    }
    // A count depends on the number of records, which an edit in place does not change.
    if (!extreme(sum.kind)) {
        return;
    }
    // A group looks at its records again only when the value left was
    // its extreme or the new one ties it (equal keys can differ in case
    // or type, and the first in display order is shown).
    const bool minimum = sum.kind == SummaryKind::Min;
    const ValueKey oldKey = ValueKey::from(was);
    const ValueKey newKey = ValueKey::from(now);
    for (Node* g = leaf; g; g = g->parent) {
        const QVariant& current = g->totals[s];
        const ValueKey key = ValueKey::from(current);
        const bool has = current.isValid() && ordered(key);
        // With a minimum of 5, an edit from 5 to 9 makes the group look again, 8 to 3 sets 3 at
        // once, and 8 to 7 changes nothing. A parent that looks again reads its children's totals,
        // already corrected on the way up.
        if (has && ((ordered(oldKey) && compareKeys(oldKey, key) == 0) ||
                    (ordered(newKey) && compareKeys(newKey, key) == 0))) {
            summarize(g, s);
        } else if (ordered(newKey) && (!has || (minimum ? compareKeys(newKey, key) < 0
                                                        : compareKeys(newKey, key) > 0))) {
            g->totals[s] = now;
        }
    }
}

// Notes where the persistent indexes point while the old tree still stands. Calls may nest: the
// outermost pair does the work, and each begin needs its end.
void GroupingProxyModel::beginRelayout() {
    // A source with its own groups is shown as it is: nothing to lay out.
    if (relayoutDepth_++ > 0 || hasSourceGroups()) {
        return;
    }
    emit layoutAboutToBeChanged();
    // Read after the signal, since a listener may create persistent indexes while answering it.
    savedIndexes_ = persistentIndexList();
    saved_.clear();
    saved_.reserve(std::size_t(savedIndexes_.size()));
    for (const QModelIndex& idx : savedIndexes_) {
        Identity id;
        id.column = idx.column();
        id.kind = rowKind(idx);
        if (id.kind == RowKind::Record) {
            id.source = QPersistentModelIndex(mapToSource(idx));
        } else {
            const Node* node = id.kind == RowKind::Group ? groupNodeOf(idx) : containerOf(idx);
            // Walks up to the root and puts each level in front, so the path reads from the top
            // down. The root itself, at level -1, is left out.
            for (; node && node->level >= 0; node = node->parent) {
                id.path.insert(id.path.begin(), {node->column, node->key});
            }
        }
        saved_.push_back(std::move(id));
    }
}

// Rebuilds the tree and points each saved index at the new place of its record, group or footer,
// or at nothing if that is gone.
void GroupingProxyModel::endRelayout() {
    if (--relayoutDepth_ > 0 || hasSourceGroups()) {
        return;
    }
    build();
    QModelIndexList moved;
    // Filled with one entry per saved index in the same order, invalid ones included, because the
    // two lists are matched by position.
    moved.reserve(savedIndexes_.size());
    for (const Identity& id : saved_) {
        if (id.kind == RowKind::Record) {
            const QModelIndex src = id.source;
            // A record removed from the source has an invalid index here, and one the filter now
            // hides maps to an invalid one.
            const QModelIndex at =
                src.isValid() ? mapFromSource(src.sibling(src.row(), id.column)) : QModelIndex();
            moved.append(at);
            continue;
        }
        // Walk down the groups by their values; groups of one level are in
        // the order of that level, so each step is a binary search.
        const Node* node = root_.get();
        for (std::size_t l = 0; node && l < id.path.size(); ++l) {
            // A path holds good only while the same columns group the same levels. Otherwise the
            // group has no counterpart and its index is dropped.
            if (node->leaf || l >= groups_.size() || groups_[l].column != id.path[l].first) {
                node = nullptr;
                break;
            }
            const bool ascending = groups_[l].order == Qt::AscendingOrder;
            const ValueKey& key = id.path[l].second;
            auto it =
                std::lower_bound(node->groups.begin(), node->groups.end(), key,
                                 [ascending](const std::unique_ptr<Node>& g, const ValueKey& k) {
                                     // Groups of a descending level run from high to low, so the
                                     // test is turned round to suit the search.
                                     const int c = compareKeys(g->key, k);
                                     return ascending ? c < 0 : c > 0;
                                 });
            // The search gives the place where the key would stand, so the group found there must
            // still be compared with it.
            node = (it != node->groups.end() && (*it)->key == key) ? it->get() : nullptr;
        }
        if (!node || node == root_.get()) {
            moved.append(QModelIndex());
        } else if (id.kind == RowKind::Group) {
            // An index holds the node its row lies in, so a group's index is made with its parent,
            // while a footer's, below, is made with the group itself.
            moved.append(createIndex(node->rowInParent, id.column, node->parent));
        } else if (nodeHasFooter(node)) {
            moved.append(createIndex(childCount(node) - 1, id.column, const_cast<Node*>(node)));
        } else {
            moved.append(QModelIndex());
        }
    }
    // Has to precede the signal that ends the change, so that listeners already find their
    // persistent indexes moved.
    changePersistentIndexList(savedIndexes_, moved);
    saved_.clear();
    savedIndexes_.clear();
    emit layoutChanged();
}

void GroupingProxyModel::relayout() {
    beginRelayout();
    endRelayout();
}

void GroupingProxyModel::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                       const QList<int>& roles) {
    // While a relayout is open nothing is corrected, because its end reads all values anew anyway.
    if (!topLeft.isValid() || relayoutDepth_ > 0) {
        return;
    }
    const int c0 = topLeft.column();
    const int c1 = bottomRight.column();
    auto touches = [c0, c1](int column) { return column >= c0 && column <= c1; };
    // The rows move only when a key they are sorted or grouped by changed,
    // or when the filter now decides otherwise.
    bool structural = bottomRight.row() - topLeft.row() > 500;
    // A range whose ends lie more than 500 rows apart is laid out again without looking at its
    // rows, so 0 to 500 is examined and 0 to 501 is not. The loop ends at the first row that calls
    // for a new layout.
    for (int r = topLeft.row(); !structural && r <= bottomRight.row(); ++r) {
        // A row the map does not know cannot be corrected in place, so everything is laid out
        // again.
        if (r < 0 || r >= int(sourceToProxy_.size())) {
            structural = true;
            break;
        }
        const bool shown = sourceToProxy_[std::size_t(r)].first != nullptr;
        // Compares what the filter says now with whether the row is on show, so both a row to hide
        // and one to bring in are noticed.
        if (filter_ && filter_(r) != shown) {
            structural = true;
        }
        for (std::size_t k = 0; shown && !structural && k < keyColumns_.size(); ++k) {
            // Compares keys, not values, so an edit that leaves the key equal keeps the row where
            // it is.
            const int column = keyColumns_[k].column;
            structural = touches(column) &&
                         compareKeys(ValueKey::from(value(r, column)), keys_[k].at(r)) != 0;
        }
    }
    if (structural) {
        relayout();
        emit summariesChanged();
        return;
    }
    bool totals = false;
    for (const Summary& s : summaries_) {
        // A count has no interest in the values of its column, but its unit can change with either
        // column, hence the second test.
        totals |= (s.kind != SummaryKind::Count && touches(s.column)) ||
                  (s.unitColumn >= 0 && (touches(s.column) || touches(s.unitColumn)));
    }
    // Gathers the groups over all edited rows, so each is announced once, after its totals have
    // taken every edit.
    std::unordered_set<Node*> groups;
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        if (r < 0 || r >= int(sourceToProxy_.size()) || !sourceToProxy_[std::size_t(r)].first) {
            continue;
        }
        // Only this record's groups and the footer, only the edited columns.
        if (totals) {
            updateSummaries(r, c0, c1);
        }
        const auto [node, pos] = sourceToProxy_[std::size_t(r)];
        emit dataChanged(createIndex(pos, c0, node), createIndex(pos, c1, node), roles);
        // Stops below the root, which has no row of its own. Its totals are announced by
        // summariesChanged() at the end.
        for (Node* g = node; totals && g && g->level >= 0; g = g->parent) {
            groups.insert(g);
        }
    }
    const int last = columnCount() - 1;
    for (Node* g : groups) {
        // Totals may stand under any column, so the whole row is announced and not just the edited
        // columns.
        emit dataChanged(createIndex(g->rowInParent, 0, g->parent),
                         createIndex(g->rowInParent, last, g->parent));
        if (nodeHasFooter(g)) {
            const int f = childCount(g) - 1;
            emit dataChanged(createIndex(f, 0, g), createIndex(f, last, g));
        }
    }
    if (totals) {
        emit summariesChanged();
    }
}

// ----- structure

GroupingProxyModel::Node* GroupingProxyModel::containerOf(const QModelIndex& index) const {
    // The pointer names the node the row lies in, not the row's own group; rows at the top carry
    // the root. This holds only without source groups, as indexes carry a Branch otherwise.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

// Gives the group a row stands for, or null for a record and for a footer, whose row is one past
// the last child group.
GroupingProxyModel::Node* GroupingProxyModel::groupNodeOf(const QModelIndex& index) const {
    Node* c = containerOf(index);
    if (!c || c->leaf || index.row() < 0 || index.row() >= int(c->groups.size())) {
        return nullptr;
    }
    return c->groups[std::size_t(index.row())].get();
}

// The root never has a footer row, and neither does a group when no visible kind of summary asks
// to be shown there.
bool GroupingProxyModel::nodeHasFooter(const Node* node) const {
    if (!groupFooters_ || node->level < 0) {
        return false;
    }
    for (const Summary& s : summaries_) {
        if (s.inGroupFooter && s.kind != SummaryKind::None) {
            return true;
        }
    }
    return false;
}

int GroupingProxyModel::childCount(const Node* node) const {
    // The footer, if there is one, comes after these, so its row is always childCount() - 1.
    const int n = node->leaf ? int(node->rows.size()) : int(node->groups.size());
    return n + (nodeHasFooter(node) ? 1 : 0);
}

RowKind GroupingProxyModel::rowKind(const QModelIndex& index) const {
    if (hasSourceGroups()) {
        return isTreeGroup(index) ? RowKind::Group : RowKind::Record;
    }
    const Node* c = containerOf(index);
    if (!c) {
        return RowKind::Record;
    }
    const int n = c->leaf ? int(c->rows.size()) : int(c->groups.size());
    // Past the last record or group there is only the footer.
    if (index.row() >= n) {
        return RowKind::GroupFooter;
    }
    return c->leaf ? RowKind::Record : RowKind::Group;
}

// A group and its footer give the group's own level, and a record gives one more than the group it
// lies in. Without grouping a record is at 0, since the root is at -1.
int GroupingProxyModel::groupLevel(const QModelIndex& index) const {
    if (hasSourceGroups()) {
        const auto* b = static_cast<const Branch*>(index.internalPointer());
        return b ? b->level + 1 : 0;
    }
    switch (rowKind(index)) {
        case RowKind::Group:
            return groupNodeOf(index)->level;
        case RowKind::GroupFooter:
            return containerOf(index)->level;
        case RowKind::Record:
            break;
    }
    const Node* c = containerOf(index);
    return c ? c->level + 1 : 0;
}

int GroupingProxyModel::recordCount() const {
    if (hasSourceGroups()) {
        int n = 0;
        // Counts the groups whose records were numbered so far, not the whole source. An entry
        // without a branch belongs to numbers that were given up.
        for (const auto& [first, branch] : numbered_) {
            n += branch ? branch->numbered : 0;
        }
        return n;
    }
    return root_->records;
}

int GroupingProxyModel::recordCount(const QModelIndex& group) const {
    if (hasSourceGroups()) {
        // Only a group of the last level knows without reading further.
        return isTreeGroup(group) && groupLevel(group) == int(sourceGroups_.size()) - 1
                   ? const_cast<GroupingProxyModel*>(this)->rowCount(group)
                   : 0;
    }
    if (!group.isValid()) {
        return root_->records;
    }
    switch (rowKind(group)) {
        case RowKind::Group:
            return groupNodeOf(group)->records;
        case RowKind::GroupFooter:
            return containerOf(group)->records;
        case RowKind::Record:
            break;
    }
    return 0;
}

// An invalid index stands for the root, whose totals cover all records shown. A record has no
// totals and gives null.
const GroupingProxyModel::Node* GroupingProxyModel::totalsNode(const QModelIndex& group) const {
    if (!group.isValid()) {
        return root_.get();
    }
    switch (rowKind(group)) {
        case RowKind::Group:
            return groupNodeOf(group);
        case RowKind::GroupFooter:
            return containerOf(group);  // the group it closes
        case RowKind::Record:
            break;
    }
    return nullptr;
}

// Totals are kept for a flat source only; with source groups the answer is empty.
QVariant GroupingProxyModel::summaryValue(int summary, const QModelIndex& group) const {
    if (hasSourceGroups()) {
        return QVariant();
    }
    const Node* node = totalsNode(group);
    if (!node || summary < 0 || summary >= int(node->totals.size())) {
        return QVariant();
    }
    return node->totals[std::size_t(summary)];
}

QString GroupingProxyModel::summaryUnit(int summary, const QModelIndex& group) const {
    if (hasSourceGroups() || summary < 0 || summary >= int(summaries_.size()) ||
        !hasUnits(std::size_t(summary))) {
        return QString();
    }
    const Node* node = totalsNode(group);
    if (!node || summary >= int(node->units.size())) {
        return QString();
    }
    const UnitTally& tally = node->units[std::size_t(summary)];
    if (tally.counts.empty()) {
        return QStringLiteral("");
    }
    if (tally.counts.size() > 1) {
        // Records in different units have no common one, so a null string is returned.
        return QString();
    }
    // One unit is left in the tally here, so a first record exists. Its spelling is used: "kg"
    // ahead of "KG" shows "kg".
    const int unit = recordUnits_[std::size_t(summary)][std::size_t(tally.first)];
    return unitTexts_[std::size_t(unit)];
}

std::vector<int> GroupingProxyModel::recordsInOrder(const QModelIndex& group) const {
    if (hasSourceGroups()) {
        // The records of the groups read so far; nothing more is read.
        std::vector<int> out;
        std::vector<QModelIndex> stack{group};
        while (!stack.empty()) {
            const QModelIndex parent = stack.back();
            stack.pop_back();
            if (parent.isValid() && !isTreeGroup(parent)) {
                continue;
            }
            const QModelIndex sourceParent = parent.isValid() ? mapToSource(parent) : QModelIndex();
            // A group the source still has more rows for is left out whole, including any rows it
            // already delivered.
            if (sourceModel()->canFetchMore(sourceParent)) {
                continue;
            }
            const int n = rowCount(parent);
            // Pushed from last to first, so that the first row comes off the stack first and the
            // display order is kept.
            for (int r = n - 1; r >= 0; --r) {
                stack.push_back(index(r, 0, parent));
            }
            // Rows under one parent are all groups or all records, so the first tells for the
            // rest. Records are not descended into: the entries just pushed are taken off again
            // and their numbers written out.
            if (n > 0 && !isTreeGroup(index(0, 0, parent))) {
                stack.resize(stack.size() - std::size_t(n));
                for (int r = 0; r < n; ++r) {
                    out.push_back(recordOf(index(r, 0, parent)));
                }
            }
        }
        return out;
    }
    const Node* start = root_.get();
    if (group.isValid()) {
        // A footer or a record has nothing below it and gives an empty list.
        start = rowKind(group) == RowKind::Group ? groupNodeOf(group) : nullptr;
    }
    std::vector<int> out;
    if (!start) {
        return out;
    }
    out.reserve(std::size_t(start->records));
    std::vector<const Node*> stack{start};
    while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        if (node->leaf) {
            out.insert(out.end(), node->rows.begin(), node->rows.end());
        }
        // The reversed push keeps display order here too; a leaf has no groups and adds nothing.
        for (auto it = node->groups.rbegin(); it != node->groups.rend(); ++it) {
            stack.push_back(it->get());
        }
    }
    return out;
}

// Gives the source row of the group's first record in display order, or -1 for a record, an
// invalid index or a source with its own groups.
int GroupingProxyModel::groupFirstRecord(const QModelIndex& group) const {
    if (hasSourceGroups()) {
        return -1;
    }
    const Node* node = nullptr;
    switch (rowKind(group)) {
        case RowKind::Group:
            node = groupNodeOf(group);
            break;
        case RowKind::GroupFooter:
            node = containerOf(group);
            break;
        case RowKind::Record:
            break;
    }
    return node ? node->firstRow : -1;
}

QModelIndex GroupingProxyModel::indexOfSourceRow(int sourceRow) const {
    if (hasSourceGroups()) {
        // In this mode the argument is a number given out by recordOf(), not a row of the source.
        const QModelIndex source = sourceIndexOfRecord(sourceRow, 0);
        return source.isValid() ? mapFromSource(source) : QModelIndex();
    }
    if (sourceRow < 0 || sourceRow >= int(sourceToProxy_.size())) {
        return QModelIndex();
    }
    const auto [node, pos] = sourceToProxy_[std::size_t(sourceRow)];
    return node ? createIndex(pos, 0, node) : QModelIndex();
}

// ----- QAbstractItemModel

QModelIndex GroupingProxyModel::index(int row, int column, const QModelIndex& parent) const {
    if (hasSourceGroups()) {
        // Without a source columnCount() is 0, so this test also protects the uses of the source
        // below.
        if (row < 0 || column < 0 || column >= columnCount()) {
            return QModelIndex();
        }
        if (!parent.isValid()) {
            return row < sourceModel()->rowCount() ? createIndex(row, column, tree_.get())
                                                   : QModelIndex();
        }
        if (!isTreeGroup(parent) || parent.column() != 0) {
            return QModelIndex();
        }
        // Asking for a child creates the branch of its parent if need be. The same row gives the
        // same branch each time, which makes two indexes of one cell compare equal.
        Branch* b = childBranch(static_cast<Branch*>(parent.internalPointer()), parent.row());
        return row < sourceModel()->rowCount(sourceOf(b)) ? createIndex(row, column, b)
                                                          : QModelIndex();
    }
    // A record or footer as parent gives a null container and so has no children.
    Node* container = parent.isValid() ? groupNodeOf(parent) : root_.get();
    if (!container || row < 0 || column < 0 || row >= childCount(container) ||
        column >= columnCount()) {
        return QModelIndex();
    }
    return createIndex(row, column, container);
}

QModelIndex GroupingProxyModel::parent(const QModelIndex& child) const {
    if (hasSourceGroups()) {
        const auto* b = static_cast<const Branch*>(child.internalPointer());
        if (!child.isValid() || !b || !b->parent) {
            return QModelIndex();
        }
        // The branch is the parent row itself, so its own row and container make the index.
        return createIndex(b->row, 0, b->parent);
    }
    const Node* c = containerOf(child);
    // Rows lying directly in the root are at the top and have no parent index.
    if (!c || c == root_.get() || !c->parent) {
        return QModelIndex();
    }
    return createIndex(c->rowInParent, 0, c->parent);
}

QModelIndex GroupingProxyModel::sibling(int row, int column, const QModelIndex& idx) const {
    if (hasSourceGroups()) {
        if (!idx.isValid() || row < 0 || column < 0 || column >= columnCount()) {
            return QModelIndex();
        }
        // Cells of one row share their container, so moving along the row needs no look at the
        // source. Another row must go through index(), which checks that it exists.
        if (row == idx.row()) {
            return createIndex(row, column, idx.internalPointer());
        }
        return index(row, column, parent(idx));
    }
    // Siblings lie in the same node, so the parent need not be found first.
    Node* c = containerOf(idx);
    if (!c || row < 0 || column < 0 || row >= childCount(c) || column >= columnCount()) {
        return QModelIndex();
    }
    return createIndex(row, column, c);
}

int GroupingProxyModel::rowCount(const QModelIndex& parent) const {
    if (hasSourceGroups()) {
        if (!sourceModel()) {
            return 0;
        }
        if (!parent.isValid()) {
            return sourceModel()->rowCount();
        }
        if (!isTreeGroup(parent) || parent.column() != 0) {
            return 0;
        }
        // Gives what the source has read so far, which can grow with fetchMore().
        return sourceModel()->rowCount(
            sourceOf(childBranch(static_cast<Branch*>(parent.internalPointer()), parent.row())));
    }
    if (!parent.isValid()) {
        return childCount(root_.get());
    }
    const Node* g = groupNodeOf(parent);
    // Children hang under the first column only, as Qt's item views expect.
    return g && parent.column() == 0 ? childCount(g) : 0;
}

int GroupingProxyModel::columnCount(const QModelIndex&) const {
    return sourceModel() ? sourceModel()->columnCount() : 0;
}

bool GroupingProxyModel::hasChildren(const QModelIndex& parent) const {
    if (hasSourceGroups() && parent.isValid()) {
        // A group not read yet has rows to read.
        return isTreeGroup(parent) && parent.column() == 0 &&
               sourceModel()->hasChildren(mapToSource(parent));
    }
    // With a flat source the tree is complete once built, so the row count settles it.
    return rowCount(parent) > 0;
}

QVariant GroupingProxyModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !sourceModel()) {
        return QVariant();
    }
    const RowKind kind = rowKind(index);
    // Answered before anything else, so each valid row tells its kind.
    if (role == RowKindRole) {
        return int(kind);
    }
    if (hasSourceGroups() && kind == RowKind::Group) {
        const int level = groupLevel(index);
        const int column = sourceGroups_[std::size_t(level)].column;
        const QModelIndex source = mapToSource(index);
        switch (role) {
            case GroupLevelRole:
                return level;
            case GroupColumnRole:
                return column;
            case GroupValueRole: {
                // A level without a column has no value to give; the group still has its text.
                if (column < 0) {
                    return QVariant();
                }
                const QModelIndex at = source.siblingAtColumn(column);
                const QVariant v = sourceModel()->data(at, valueRole_);
                return v.isValid() ? v : sourceModel()->data(at, Qt::EditRole);
            }
            case RecordCountRole:
                return recordCount(index);
            case Qt::DisplayRole:
                // The source writes the group's text in its first column, whichever cell of the
                // row is asked.
                return sourceModel()->data(source.siblingAtColumn(0), Qt::DisplayRole);
            default:
                return QVariant();
        }
    }
    switch (kind) {
        case RowKind::Record:
            return sourceModel()->data(mapToSource(index), role);
        case RowKind::Group: {
            const Node* g = groupNodeOf(index);
            switch (role) {
                case GroupLevelRole:
                    return g->level;
                case GroupColumnRole:
                    return g->column;
                case GroupValueRole:
                    // A group shows the value and the text of its first record, so among spellings
                    // with equal keys the first in display order is seen.
                    return value(g->firstRow, g->column);
                case RecordCountRole:
                    return g->records;
                case Qt::DisplayRole:
                    return sourceModel()->data(sourceModel()->index(g->firstRow, g->column),
                                               Qt::DisplayRole);
                default:
                    return QVariant();
            }
        }
        case RowKind::GroupFooter: {
            // A footer answers only what describes its group. The totals themselves come from
            // summaryValue().
            const Node* g = containerOf(index);
            switch (role) {
                case GroupLevelRole:
                    return g->level;
                case GroupColumnRole:
                    return g->column;
                case RecordCountRole:
                    return g->records;
                default:
                    return QVariant();
            }
        }
    }
    return QVariant();
}

// Only records can be edited. Nothing is changed here: the source's own dataChanged brings the new
// value and the totals in line.
bool GroupingProxyModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (rowKind(index) != RowKind::Record || !sourceModel()) {
        return false;
    }
    return sourceModel()->setData(mapToSource(index), value, role);
}

Qt::ItemFlags GroupingProxyModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || !sourceModel()) {
        return Qt::NoItemFlags;
    }
    switch (rowKind(index)) {
        case RowKind::Record:
            return sourceModel()->flags(mapToSource(index));
        case RowKind::Group:
            // A group can be selected but not edited, and a footer, below, can be neither.
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        case RowKind::GroupFooter:
            break;
    }
    return Qt::NoItemFlags;
}

QVariant GroupingProxyModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Rows here do not match source rows, so only column headers are passed through.
    if (!sourceModel() || orientation != Qt::Horizontal) {
        return QVariant();
    }
    return sourceModel()->headerData(section, orientation, role);
}

// With source groups each row has a counterpart in the source. Otherwise only records do, and
// groups and footers give an invalid index.
QModelIndex GroupingProxyModel::mapToSource(const QModelIndex& proxyIndex) const {
    if (hasSourceGroups()) {
        if (!proxyIndex.isValid() || !sourceModel()) {
            return QModelIndex();
        }
        return sourceModel()->index(
            proxyIndex.row(), proxyIndex.column(),
            sourceOf(static_cast<const Branch*>(proxyIndex.internalPointer())));
    }
    const Node* c = containerOf(proxyIndex);
    if (!c || !c->leaf || !sourceModel() || proxyIndex.row() >= int(c->rows.size())) {
        return QModelIndex();
    }
    return sourceModel()->index(c->rows[std::size_t(proxyIndex.row())], proxyIndex.column());
}

QModelIndex GroupingProxyModel::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel()) {
        return QModelIndex();
    }
    if (hasSourceGroups()) {
        // Null means the row lies under a record, deeper than the tree shown here.
        Branch* b = branchOf(sourceIndex.parent());
        return b ? createIndex(sourceIndex.row(), sourceIndex.column(), b) : QModelIndex();
    }
    const int r = sourceIndex.row();
    if (r < 0 || r >= int(sourceToProxy_.size())) {
        return QModelIndex();
    }
    const auto [node, pos] = sourceToProxy_[std::size_t(r)];
    return node ? createIndex(pos, sourceIndex.column(), node) : QModelIndex();
}

// A flat source can only have more rows at its top level. With source groups, each group may have
// more of its own.
bool GroupingProxyModel::canFetchMore(const QModelIndex& parent) const {
    if (hasSourceGroups()) {
        return sourceModel() && (!parent.isValid() || isTreeGroup(parent)) &&
               sourceModel()->canFetchMore(mapToSource(parent.siblingAtColumn(0)));
    }
    return !parent.isValid() && sourceModel() && sourceModel()->canFetchMore(QModelIndex());
}

void GroupingProxyModel::fetchMore(const QModelIndex& parent) {
    if (hasSourceGroups()) {
        if (sourceModel() && (!parent.isValid() || isTreeGroup(parent))) {
            sourceModel()->fetchMore(mapToSource(parent.siblingAtColumn(0)));
        }
        return;
    }
    if (!parent.isValid() && sourceModel()) {
        // New rows come back through the source's insert signals, which lay the tree out again.
        sourceModel()->fetchMore(QModelIndex());
    }
}

// ----- a source with its own group rows

void GroupingProxyModel::setSourceGroups(const std::vector<SortColumn>& levels) {
    if (levels == sourceGroups_) {
        return;
    }
    // A reset is needed because indexes change between carrying a Node and carrying a Branch, and
    // an old one would be read as the wrong type.
    beginResetModel();
    for (auto& c : sourceConnections_) {
        disconnect(c);
    }
    sourceConnections_.clear();
    sourceGroups_ = levels;
    // The source decides order and content in this mode, so sorting and filter are dropped and the
    // flat tree is emptied. Grouping follows the given levels.
    if (hasSourceGroups()) {
        groups_ = levels;
        sort_.clear();
        filter_ = nullptr;
        root_ = std::make_unique<Node>();
        sourceToProxy_.clear();
        keys_.clear();
        keyColumns_.clear();
        resetBranches();
        connectTree();
    } else {
        // Going back starts ungrouped, since the former groups_ only repeated the source's levels.
        groups_.clear();
        resetBranches();
        connectSource();
        build();
    }
    endResetModel();
}

// Frees all branches, so it must run inside a reset. The record numbers start again at 0, and any
// given out before no longer apply.
void GroupingProxyModel::resetBranches() {
    tree_ = std::make_unique<Branch>();
    numbered_.clear();
    nextRecord_ = 0;
}

// Here rows stand exactly where the source has them, so inserts and removals are passed on as such
// and expanded groups elsewhere are left alone.
void GroupingProxyModel::connectTree() {
    QAbstractItemModel* m = sourceModel();
    if (!m) {
        return;
    }
    auto& c = sourceConnections_;
    auto reset = [this] {
        beginResetModel();
        resetBranches();
        endResetModel();
    };
    c.push_back(connect(m, &QObject::destroyed, this, reset));
    c.push_back(
        connect(m, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); }));
    c.push_back(connect(m, &QAbstractItemModel::modelReset, this, [this] {
        resetBranches();
        endResetModel();
    }));
    // Rows come and go under their group; anything that moves rows starts
    // again from the groups at the top.
    c.push_back(connect(m, &QAbstractItemModel::rowsAboutToBeInserted, this,
                        [this](const QModelIndex& parent, int first, int last) {
                            // An invalid parent maps to an invalid index, which stands for the top
                            // level on both sides.
                            beginInsertRows(mapFromSource(parent), first, last);
                        }));
    c.push_back(connect(
        m, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex& parent, int first, int last) {
            Branch* b = branchOf(parent);
            // Branches at or behind the new rows move down. With branches for rows 0 to 2,
            // inserting two rows at 1 puts two empty slots there, and the old row 1 becomes 3. If
            // the list ends before the insert, nothing needs to move.
            if (b && int(b->kids.size()) > first) {
                std::vector<std::unique_ptr<Branch>> room(std::size_t(last - first + 1));
                b->kids.insert(b->kids.begin() + first, std::make_move_iterator(room.begin()),
                               std::make_move_iterator(room.end()));
                for (std::size_t k = std::size_t(first); k < b->kids.size(); ++k) {
                    if (b->kids[k]) {
                        // The branch keeps its address, so indexes into it stay good; only its
                        // note of its own row is corrected.
                        b->kids[k]->row = int(k);
                    }
                }
            }
            if (b) {
                // Numbers stand for fixed positions in the group, which the new rows have shifted,
                // so the group is numbered afresh when next asked.
                forgetNumbers(b);
            }
            endInsertRows();
        }));
    c.push_back(connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                        [this](const QModelIndex& parent, int first, int last) {
                            // Done before the source removes the rows, while their parents can
                            // still be mapped.
                            beginRemoveRows(mapFromSource(parent), first, last);
                            Branch* b = branchOf(parent);
                            if (!b) {
                                return;
                            }
                            forgetNumbers(b);
                            if (int(b->kids.size()) > first) {
                                // The list may end before the last removed row: with three slots,
                                // removing 1 to 5 erases just 1 and 2.
                                const auto end =
                                    b->kids.begin() + std::min<int>(last + 1, int(b->kids.size()));
                                std::vector<Branch*> gone;
                                for (auto it = b->kids.begin() + first; it != end; ++it) {
                                    if (*it) {
                                        gone.push_back(it->get());
                                    }
                                }
                                // numbered_ holds bare pointers to branches, so each branch below
                                // the removed rows must give up its numbers before it is freed.
                                for (Branch* g : gone) {
                                    std::vector<Branch*> stack{g};
                                    while (!stack.empty()) {
                                        Branch* x = stack.back();
                                        stack.pop_back();
                                        forgetNumbers(x);
                                        for (auto& k : x->kids) {
                                            if (k) {
                                                stack.push_back(k.get());
                                            }
                                        }
                                    }
                                }
                                b->kids.erase(b->kids.begin() + first, end);
                                // The branches behind the gap have moved up and need their rows
                                // corrected.
                                for (std::size_t k = std::size_t(first); k < b->kids.size(); ++k) {
                                    if (b->kids[k]) {
                                        b->kids[k]->row = int(k);
                                    }
                                }
                            }
                        }));
    c.push_back(connect(m, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); }));
    c.push_back(
        connect(m, &QAbstractItemModel::rowsAboutToBeMoved, this, [this] { beginResetModel(); }));
    c.push_back(connect(m, &QAbstractItemModel::rowsMoved, this, [this] {
        resetBranches();
        endResetModel();
    }));
    c.push_back(connect(m, &QAbstractItemModel::layoutAboutToBeChanged, this,
                        [this] { beginResetModel(); }));
    c.push_back(connect(m, &QAbstractItemModel::layoutChanged, this, [this] {
        resetBranches();
        endResetModel();
    }));
    for (auto about : {&QAbstractItemModel::columnsAboutToBeInserted,
                       &QAbstractItemModel::columnsAboutToBeRemoved}) {
        c.push_back(connect(m, about, this, [this] { beginResetModel(); }));
    }
    for (auto done : {&QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved}) {
        c.push_back(connect(m, done, this, [this] {
            resetBranches();
            endResetModel();
        }));
    }
    c.push_back(connect(m, &QAbstractItemModel::dataChanged, this,
                        [this](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles) {
                            const QModelIndex from = mapFromSource(topLeft);
                            const QModelIndex to = mapFromSource(bottomRight);
                            // Passed on unchanged, as both corners map to the same rows and
                            // columns. No totals are kept in this mode, so there is nothing to
                            // correct.
                            if (from.isValid() && to.isValid()) {
                                emit dataChanged(from, to, roles);
                            }
                        }));
    c.push_back(connect(m, &QAbstractItemModel::headerDataChanged, this,
                        &QAbstractItemModel::headerDataChanged));
}

// The index carries the container, so the row's own level is one more. With two levels, rows in
// the root are at 0 and in a group at 1, both groups; at 2 they are records.
bool GroupingProxyModel::isTreeGroup(const QModelIndex& index) const {
    const auto* b = static_cast<const Branch*>(index.internalPointer());
    return index.isValid() && b && b->level + 1 < int(sourceGroups_.size());
}

// Finds or makes the branch of a row. It does not ask the source whether the row exists, so the
// caller has to know that the row is a group there.
GroupingProxyModel::Branch* GroupingProxyModel::childBranch(Branch* container, int row) const {
    if (!container || row < 0) {
        return nullptr;
    }
    if (int(container->kids.size()) <= row) {
        container->kids.resize(std::size_t(row) + 1);
    }
    auto& kid = container->kids[std::size_t(row)];
    if (!kid) {
        kid = std::make_unique<Branch>();
        kid->parent = container;
        kid->row = row;
        kid->level = container->level + 1;
    }
    return kid.get();
}

GroupingProxyModel::Branch* GroupingProxyModel::branchOf(const QModelIndex& sourceParent) const {
    std::vector<int> rows;
    for (QModelIndex at = sourceParent; at.isValid(); at = at.parent()) {
        rows.push_back(at.row());
    }
    // With two levels a group lies at most two rows deep, so a path of three rows leads to a
    // record.
    if (int(rows.size()) >= int(sourceGroups_.size()) + 1) {
        return nullptr;  // under a record
    }
    Branch* b = tree_.get();
    // The rows were noted from the bottom up, so they are read backwards to go down from the root.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        b = childBranch(b, *it);
    }
    return b;
}

// Builds the source index afresh from the rows up to the root on each call, because a stored plain
// index would not survive a change in the source.
QModelIndex GroupingProxyModel::sourceOf(const Branch* branch) const {
    if (!branch || !branch->parent || !sourceModel()) {
        return QModelIndex();
    }
    return sourceModel()->index(branch->row, 0, sourceOf(branch->parent));
}

// Gives the records of a group a run of consecutive numbers the first time they are asked for. A
// first group of three gets 0 to 2 and a next one of five gets 3 to 7, in the order of asking and
// not of display.
void GroupingProxyModel::numberRecords(Branch* branch) const {
    if (branch->firstRecord >= 0) {
        return;
    }
    const int n = sourceModel() ? sourceModel()->rowCount(sourceOf(branch)) : 0;
    branch->firstRecord = nextRecord_;
    branch->numbered = n;
    if (n > 0) {
        nextRecord_ += n;
        // Starting numbers only grow until the next reset, so appending keeps the list sorted for
        // the binary searches.
        numbered_.push_back({branch->firstRecord, branch});
    }
}

void GroupingProxyModel::forgetNumbers(Branch* branch) const {
    if (branch->firstRecord < 0) {
        return;
    }
    auto it = std::lower_bound(numbered_.begin(), numbered_.end(),
                               std::make_pair(branch->firstRecord, static_cast<Branch*>(nullptr)),
                               [](const auto& a, const auto& b) { return a.first < b.first; });
    if (it != numbered_.end() && it->first == branch->firstRecord) {
        // The entry stays with a null branch, so the list remains sorted and an old number leads
        // nowhere instead of to another record.
        it->second = nullptr;
    }
    branch->firstRecord = -1;
    branch->numbered = 0;
}

// Gives the number a record is known by outside the model: its source row when the source is flat,
// otherwise its number within the runs given out. Groups and footers give -1.
int GroupingProxyModel::recordOf(const QModelIndex& index) const {
    if (!index.isValid() || rowKind(index) != RowKind::Record) {
        return -1;
    }
    if (!hasSourceGroups()) {
        return mapToSource(index).row();
    }
    auto* b = static_cast<Branch*>(index.internalPointer());
    numberRecords(b);
    // A row beyond those counted when the group was numbered has no number.
    return index.row() < b->numbered ? b->firstRecord + index.row() : -1;
}

QModelIndex GroupingProxyModel::sourceIndexOfRecord(int record, int column) const {
    QAbstractItemModel* m = sourceModel();
    if (!m || record < 0) {
        return QModelIndex();
    }
    if (!hasSourceGroups()) {
        return m->index(record, column);
    }
    // Finds the first run starting after the number and steps back one. With runs starting at 0
    // and 3, number 4 falls in the second, at row 1.
    auto it = std::upper_bound(numbered_.begin(), numbered_.end(), record,
                               [](int r, const auto& e) { return r < e.first; });
    if (it == numbered_.begin()) {
        return QModelIndex();
    }
    --it;
    const Branch* b = it->second;
    // The number may belong to a run given up, or lie past the end of the run before it.
    if (!b || record - it->first >= b->numbered) {
        return QModelIndex();
    }
    return m->index(record - it->first, column, sourceOf(b));
}

// Visits the records in display order until the visitor returns false, and returns false in that
// case. A source with its own groups is read in full on the way.
bool GroupingProxyModel::forEachRecord(const std::function<bool(int)>& visit,
                                       const std::function<void(double)>& progress) {
    if (!hasSourceGroups()) {
        const std::vector<int> rows = recordsInOrder();
        const double n = double(std::max<std::size_t>(1, rows.size()));
        for (std::size_t k = 0; k < rows.size(); ++k) {
            if (!visit(rows[k])) {
                return false;
            }
            // Reports after the 1000th record, the 2000th and so on, as a share of all.
            if (progress && k % 1000 == 999) {
                progress(double(k + 1) / n);
            }
        }
        if (progress) {
            progress(1.0);
        }
        return true;
    }
    const bool done = walkTree(QModelIndex(), 0.0, 1.0, visit, progress);
    if (done && progress) {
        progress(1.0);
    }
    return done;
}

// Repeats until the source has no more for this group, as one call may deliver just a part.
void GroupingProxyModel::fetchGroup(const QModelIndex& parent) {
    while (hasSourceGroups() && canFetchMore(parent)) {
        const int before = rowCount(parent);
        fetchMore(parent);
        if (rowCount(parent) == before) {
            break;  // a source that offers more but delivers nothing
        }
    }
}

// Counts records, and group rows on request, by reading group after group. It stops once the count
// passes the limit, so a result above stopAbove means only that there are more. A flat source
// gives 0.
qint64 GroupingProxyModel::countRows(qint64 stopAbove, bool withGroups) {
    qint64 n = 0;
    if (!hasSourceGroups()) {
        return n;
    }
    std::vector<QModelIndex> stack{QModelIndex()};
    while (!stack.empty() && n <= stopAbove) {
        const QModelIndex parent = stack.back();
        stack.pop_back();
        fetchGroup(parent);
        const int count = rowCount(parent);
        if (count == 0) {
            continue;
        }
        if (!isTreeGroup(index(0, 0, parent))) {
            n += count;
            continue;
        }
        n += withGroups ? count : 0;
        // Pushed backwards so that groups are read in display order, which decides what has been
        // fetched when the limit stops the walk.
        for (int r = count - 1; r >= 0; --r) {
            stack.push_back(index(r, 0, parent));
        }
    }
    return n;
}

// Visits the records below one parent. The arguments from and span are the share of the whole
// progress this parent covers, so calls for its children divide it further.
bool GroupingProxyModel::walkTree(const QModelIndex& parent, double from, double span,
                                  const std::function<bool(int)>& visit,
                                  const std::function<void(double)>& progress) {
    fetchGroup(parent);
    const int n = rowCount(parent);
    if (n == 0) {
        return true;
    }
    if (!isTreeGroup(index(0, 0, parent))) {
        for (int r = 0; r < n; ++r) {
            // Asking for the number also numbers the group, after fetchGroup() has brought in its
            // rows.
            if (!visit(recordOf(index(r, 0, parent)))) {
                return false;
            }
        }
        return true;
    }
    // Each child gets an equal share whatever its size. Four top groups take 0.25 each, and the
    // third covers 0.5 to 0.75; five groups inside it move the progress by 0.05 each.
    const double step = span / n;
    for (int r = 0; r < n; ++r) {
        // A visitor that stops ends the walk at all levels, because false is handed up unchanged.
        if (!walkTree(index(r, 0, parent), from + step * r, step, visit, progress)) {
            return false;
        }
        // Told per group of the first two levels: often enough to move a
        // bar, rarely enough to cost nothing.
        if (progress && groupLevel(index(r, 0, parent)) < 2) {
            progress(from + step * (r + 1));
        }
    }
    return true;
}

}  // namespace grid
