/*
 * Builds a cross-tab from records and lays it out on request. Each axis is a tree of distinct key
 * values with its root at index 0, and a node's index, which stays fixed while the tree grows,
 * identifies it throughout. Adding a record walks both trees, then feeds its values to the
 * accumulators of every pair of nodes on the two paths, so subtotals and grand totals build up
 * along with the items. result() orders the nodes into rows and columns and copies the finished
 * aggregates into a table keyed by the same node pairs; records added later do not reach that
 * table.
 */
#include "platform/report/pivot_engine.h"

#include "platform/format/display_format.h"
#include "platform/report/pipeline.h"

#include <QDateTime>

#include <algorithm>
#include <bit>
#include <cmath>

namespace report {

namespace {

// Packs two node indexes into one key, the row in the high 32 bits: row 2 and column 3 give 2 *
// 4294967296 + 3 = 8589934595. The engine stores cells under this key and the table looks them up
// by it, so both must build it alike.
quint64 cellKey(int row, int column) {
    return (quint64(quint32(row)) << 32) | quint32(column);
}

bool isDateLike(const QVariant& v) {
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

// A value display::isNumeric takes, as a double: money from its whole
// ten-thousandths, the commonest types read in place.
double numberOf(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Double:
            // Reading through constData() is valid because typeId() named this exact type; types
            // without a case of their own must take the default branch.
            return *static_cast<const double*>(v.constData());
        case QMetaType::Int:
            return *static_cast<const int*>(v.constData());
        case QMetaType::LongLong:
            return double(*static_cast<const qlonglong*>(v.constData()));
        default:
            return display::numericValue(v);
    }
}

QDateTime asDateTime(const QVariant& v) {
    // A plain date counts as midnight, so it equals a date-time at 00:00 of that day and sorts
    // before later times on it.
    return v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
}

}  // namespace

// Returns -1, 0 or 1 by the first rule that fits both values. A pair of mixed kinds, such as a
// date and a text, falls through to the comparison of their texts.
int compareValues(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn) {
        return an == bn ? 0 : (an ? -1 : 1);
    }
    if (display::isNumeric(a) && display::isNumeric(b)) {
        const double x = numberOf(a);
        const double y = numberOf(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isDateLike(a) && isDateLike(b)) {
        const QDateTime x = asDateTime(a);
        const QDateTime y = asDateTime(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int c = QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Keeps an exact money total and a floating one side by side, because a later value may end the
// all-money run: after money 1.50 and the double 2.0, sum_ already holds 3.5 and result() returns
// that instead of money_.
void Aggregator::add(const QVariant& value) {
    // Leaving before allMoney_ is touched lets a money column with gaps keep its exact sum.
    if (!value.isValid() || value.isNull()) {
        return;
    }
    ++count_;
    if (extremes_) {
        if (min_.isNull() || compareValues(value, min_) < 0) {
            min_ = value;
        }
        if (max_.isNull() || compareValues(value, max_) > 0) {
            max_ = value;
        }
    }
    if (value.typeId() == qMetaTypeId<db::Currency>()) {
        const db::Currency c = value.value<db::Currency>();
        money_ += c;
        sum_ += c.toLongDouble();
    } else if (display::isNumeric(value)) {
        sum_ += numberOf(value);
        allMoney_ = false;
    } else {
        // Text and dates add nothing to the sum but are counted above, so Count works on any kind
        // of field.
        allMoney_ = false;
    }
}

QVariant Aggregator::result(Aggregate aggregate) const {
    switch (aggregate) {
        case Aggregate::Count:
            return count_;
        case Aggregate::Min:
            return min_;
        case Aggregate::Max:
            return max_;
        case Aggregate::Sum:
            if (count_ == 0) {
                return QVariant();
            }
            if (allMoney_) {
                return QVariant::fromValue(money_);
            }
            return double(sum_);
        case Aggregate::Average:
            if (count_ == 0) {
                return QVariant();
            }
            // The division stays in money while the whole run was money; count_ is at least 1
            // here.
            if (allMoney_) {
                return QVariant::fromValue(money_.dividedBy(count_));
            }
            return double(sum_ / count_);
    }
    return QVariant();
}

PivotEngine::PivotEngine(PivotDefinition definition) : def_(std::move(definition)) {
    // Each tree starts with its root, so index 0 stands for all records on that axis and parent
    // links end there.
    rowTree_.push_back(Node{});
    colTree_.push_back(Node{});
    // One prototype accumulator per value field, copied into each new cell. Its place must match
    // the field's place in def_.values, since addRecord() and result() pair them by index.
    for (const PivotValueField& v : def_.values) {
        emptySums_.emplace_back(v.aggregate == Aggregate::Min || v.aggregate == Aggregate::Max);
    }
}

PivotEngine::~PivotEngine() = default;

// Finds or makes the child of a node for a key. The two caches spare building a match key for
// values met before: "Paris" and "PARIS" get an entry each, both leading to the same child. Empty
// values, dates and NaN go by the match key every time.
int PivotEngine::childOf(std::vector<Node>& tree, int parent, const QVariant& key) {
    // The child found before under this spelling or these bits, else by
    // the match key, and remembered.
    const auto cached = [&](auto cache, const auto& spelling) {
        const auto& known = tree[parent].*cache;
        const auto it = known.constFind(spelling);
        if (it != known.constEnd()) {
            return *it;
        }
        const int id = childByMatchKey(tree, parent, key);
        // Looked up again: making the child may have moved the nodes.
        (tree[parent].*cache).insert(spelling, id);
        return id;
    };
    if (key.isValid() && !key.isNull()) {
        if (key.typeId() == QMetaType::QString) {
            return cached(&Node::childByText, *static_cast<const QString*>(key.constData()));
        }
        if (display::isNumeric(key)) {
            // Numbers match as the doubles their match keys spell out.
            const double number = numberOf(key);
            if (!std::isnan(number)) {
                return cached(&Node::childByNumber, std::bit_cast<quint64>(number));
            }
        }
    }
    return childByMatchKey(tree, parent, key);
}

// The match key decides identity, while the node keeps the key as first met, so a group shows the
// spelling of its first record. Nodes are appended and never removed, which keeps the returned
// index valid.
int PivotEngine::childByMatchKey(std::vector<Node>& tree, int parent, const QVariant& key) {
    const QString mk = matchKey(key);
    const auto it = tree[parent].childByKey.constFind(mk);
    if (it != tree[parent].childByKey.constEnd()) {
        return *it;
    }
    Node node;
    node.key = key;
    node.parent = parent;
    node.depth = tree[parent].depth + 1;
    tree.push_back(std::move(node));
    const int id = int(tree.size()) - 1;
    tree[parent].children.push_back(id);
    tree[parent].childByKey.insert(mk, id);
    return id;
}

// Adds one record to each cell it belongs to. With two row fields and one column field the paths
// have 3 and 2 nodes, so 6 cells are updated: the item, its subtotals and the totals. Feeding
// source values to every level keeps averages right, which averaging the subtotals would not.
void PivotEngine::addRecord(const QVariantList& rowKeys, const QVariantList& columnKeys,
                            const QVariantList& values) {
    // Room for the root and 15 dimensions; fields beyond the fifteenth are ignored. result()
    // applies the same cap, and the two must agree or axis() would look for items at a depth the
    // trees never reach.
    int rowPath[16];
    int colPath[16];
    const int rowDims = std::min<int>(def_.rowFields.size(), 15);
    const int colDims = std::min<int>(def_.columnFields.size(), 15);
    rowPath[0] = 0;
    for (int i = 0; i < rowDims; ++i) {
        // A key missing from a short list counts as empty, so the record still reaches full depth
        // and appears under an item.
        rowPath[i + 1] =
            childOf(rowTree_, rowPath[i], i < rowKeys.size() ? rowKeys[i] : QVariant());
    }
    colPath[0] = 0;
    for (int i = 0; i < colDims; ++i) {
        colPath[i + 1] =
            childOf(colTree_, colPath[i], i < columnKeys.size() ? columnKeys[i] : QVariant());
    }
    const size_t valueCount = def_.values.size();
    for (int r = 0; r <= rowDims; ++r) {
        for (int c = 0; c <= colDims; ++c) {
            CellSums& cell = acc_[cellKey(rowPath[r], colPath[c])];
            // A cell just created by the lookup has no accumulators yet and takes copies of the
            // prototypes.
            if (cell.values.size() != valueCount) {
                cell.values = emptySums_;
            }
            for (size_t v = 0; v < valueCount; ++v) {
                cell.values[v].add(int(v) < values.size() ? values[int(v)] : QVariant());
            }
            // Counts the record even when all its values are empty, unlike the accumulators' own
            // counts.
            ++cell.records;
        }
    }
}

void PivotEngine::addPipeline(Pipeline& pipeline) {
    // Field positions are looked up once here rather than for every record.
    std::vector<int> rowCols, colCols, valueCols;
    for (const QString& f : def_.rowFields) {
        rowCols.push_back(pipeline.fieldIndex(f));
    }
    for (const QString& f : def_.columnFields) {
        colCols.push_back(pipeline.fieldIndex(f));
    }
    for (const PivotValueField& v : def_.values) {
        valueCols.push_back(pipeline.fieldIndex(v.field));
    }
    const int n = pipeline.recordCount();
    QVariantList rowKeys, colKeys, values;
    for (int record = 0; record < n; ++record) {
        rowKeys.clear();
        colKeys.clear();
        values.clear();
        for (int c : rowCols) {
            rowKeys << pipeline.valueAt(record, c);
        }
        for (int c : colCols) {
            colKeys << pipeline.valueAt(record, c);
        }
        for (size_t i = 0; i < valueCols.size(); ++i) {
            // A count without a field counts records.
            if (valueCols[i] < 0 && def_.values[i].aggregate == Aggregate::Count &&
                def_.values[i].field.isEmpty()) {
                values << 1;
            } else {
                values << pipeline.valueAt(record, valueCols[i]);
            }
        }
        addRecord(rowKeys, colKeys, values);
    }
}

// Appends the entries below a node depth first, a subtotal after the items it totals. With two
// dimensions, A holding x and y and B holding z give A/x, A/y, A subtotal, B/z, B subtotal.
void PivotEngine::axis(const std::vector<Node>& tree, int node, int dims,
                       const std::vector<bool>& subtotals, std::vector<PivotAxisEntry>& out) const {
    const Node& n = tree[node];
    auto keysOf = [&tree](int id) {
        QVariantList keys;
        // Climbs to the root, which has no key and is left out; prepending puts the outermost key
        // first.
        for (int cur = id; cur > 0; cur = tree[cur].parent) {
            keys.prepend(tree[cur].key);
        }
        return keys;
    };
    if (n.depth == dims) {
        PivotAxisEntry e;
        e.kind = PivotAxisEntry::Kind::Item;
        e.level = dims;
        e.keys = keysOf(node);
        e.node = node;
        out.push_back(std::move(e));
        return;
    }
    // Sorts a copy, as the tree is const here; keys that compare equal stay in the order they were
    // first met.
    std::vector<int> children = n.children;
    std::stable_sort(children.begin(), children.end(),
                     [&tree](int a, int b) { return compareValues(tree[a].key, tree[b].key) < 0; });
    for (int child : children) {
        axis(tree, child, dims, subtotals, out);
    }
    // The flag is indexed by the node's depth: with region and city, a region's subtotal has depth
    // 1 and obeys subtotals[1], the entry of the cities it adds up. The root has depth 0 and gets
    // no subtotal, so entry 0 has no effect.
    const bool shown = n.depth >= int(subtotals.size()) || subtotals[n.depth];
    if (n.depth >= 1 && shown) {
        PivotAxisEntry e;
        e.kind = PivotAxisEntry::Kind::Subtotal;
        e.level = n.depth;
        e.keys = keysOf(node);
        e.node = node;
        out.push_back(std::move(e));
    }
}

PivotTable PivotEngine::result(const PivotLayoutOptions& options) const {
    PivotTable table;
    table.valueCount_ = int(def_.values.size());
    for (const PivotValueField& v : def_.values) {
        table.aggregates_.push_back(v.aggregate);
    }
    auto build = [this](const std::vector<Node>& tree, int dims, const std::vector<bool>& subtotals,
                        bool grandTotal, std::vector<PivotAxisEntry>& out) {
        PivotAxisEntry total;
        total.kind = PivotAxisEntry::Kind::GrandTotal;
        total.level = 0;
        total.node = 0;
        // Without dimensions the root is the sole node, so its total stands whatever the options
        // say.
        if (dims == 0) {
            out.push_back(total);
            return;
        }
        axis(tree, 0, dims, subtotals, out);
        // An axis without any records gets the total even when it is switched off, so the table
        // has at least one row and one column.
        if (grandTotal || out.empty()) {
            out.push_back(total);
        }
    };
    build(rowTree_, std::min<int>(def_.rowFields.size(), 15), options.rowSubtotals,
          options.rowGrandTotal, table.rows_);
    build(colTree_, std::min<int>(def_.columnFields.size(), 15), options.columnSubtotals,
          options.columnGrandTotal, table.columns_);
    for (const PivotAxisEntry& r : table.rows_) {
        for (const PivotAxisEntry& c : table.columns_) {
            const quint64 key = cellKey(r.node, c.node);
            const auto it = acc_.find(key);
            // A combination no record had is left out of the table; PivotTable::value() supplies
            // its answer.
            if (it == acc_.end()) {
                continue;
            }
            PivotTable::Cell cell;
            for (int v = 0; v < table.valueCount_; ++v) {
                cell.values.push_back(it->second.values[v].result(def_.values[v].aggregate));
            }
            cell.records = it->second.records;
            table.cells_.emplace(key, std::move(cell));
        }
    }
    return table;
}

// Turns positions into node indexes through the axis entries, because cells are stored by node and
// not by place. Positions out of range give a null value.
QVariant PivotTable::value(int row, int column, int valueIndex) const {
    if (row < 0 || row >= int(rows_.size()) || column < 0 || column >= int(columns_.size())) {
        return QVariant();
    }
    const auto it = cells_.find(cellKey(rows_[row].node, columns_[column].node));
    if (valueIndex < 0 || valueIndex >= valueCount_) {
        return QVariant();
    }
    if (it == cells_.end()) {
        return aggregates_[valueIndex] == Aggregate::Count ? QVariant(0) : QVariant();
    }
    return it->second.values[valueIndex];
}

int PivotTable::recordCount(int row, int column) const {
    if (row < 0 || row >= int(rows_.size()) || column < 0 || column >= int(columns_.size())) {
        return 0;
    }
    const auto it = cells_.find(cellKey(rows_[row].node, columns_[column].node));
    return it == cells_.end() ? 0 : it->second.records;
}

}  // namespace report
