#pragma once

#include "platform/grid/grid_types.h"
#include "platform/grid/grid_value.h"

#include <QAbstractProxyModel>
#include <QHash>
#include <QPersistentModelIndex>

#include <functional>
#include <memory>
#include <vector>

namespace grid {

// The sort keys of one column, by source row. A column of texts (and
// empty values) keeps each row's rank among its distinct keys instead, so
// that sorting and grouping compare integers, not texts: a million rows of
// a few dozen locations would compare their texts some twenty million
// times, and hold a key each.
struct ColumnKeys {
    std::vector<ValueKey> keys;    // by source row; empty when ranked
    std::vector<int> rank;         // by source row; empty when not ranked
    std::vector<ValueKey> byRank;  // ranked: the distinct keys in order (0: empty)

    const ValueKey& at(int row) const {
        return rank.empty() ? keys[std::size_t(row)] : byRank[std::size_t(rank[std::size_t(row)])];
    }
    int compare(int a, int b) const {
        if (rank.empty()) {
            return compareKeys(keys[std::size_t(a)], keys[std::size_t(b)]);
        }
        const int x = rank[std::size_t(a)];
        const int y = rank[std::size_t(b)];
        return x < y ? -1 : (x > y ? 1 : 0);
    }
};

// Presents a flat model as the grid shows it: records filtered, sorted on
// several columns and grouped on several levels, with a group row above
// the records of each group and, optionally, a footer row below them, and
// with totals per group and for all records.
//
// Records are never copied: a group holds the numbers of its source rows,
// and an index's internal pointer is the group it lies in, so 100,000
// source rows cost a few vectors of integers. Group and footer rows exist
// only here; mapToSource() gives an invalid index for them.
//
// Any change of the source re-sorts and re-groups in one pass and moves
// the persistent indexes (current row, selection, expanded groups) to
// where their records and groups went.
//
// A source too big for that (millions of rows read as their groups are
// opened) carries its own group rows instead: see setSourceGroups().
class GroupingProxyModel : public QAbstractProxyModel {
    Q_OBJECT
  public:
    // Roles of the rows this model adds (and RowKindRole on every row).
    enum Role {
        RowKindRole = Qt::UserRole + 100,  // int of RowKind
        GroupLevelRole,                    // 0 for the outermost groups
        GroupColumnRole,                   // source column a group row groups by
        GroupValueRole,                    // stored value the group shares
        RecordCountRole                    // records in the group (all levels below)
    };

    struct SortColumn {
        int column = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
        bool operator==(const SortColumn& o) const {
            return column == o.column && order == o.order;
        }
    };
    struct Summary {
        Summary() = default;
        Summary(int column, SummaryKind kind, bool inFooter = true, bool inGroupFooter = true,
                int unitColumn = -1)
            : column(column),
              kind(kind),
              inFooter(inFooter),
              inGroupFooter(inGroupFooter),
              unitColumn(unitColumn) {}

        int column = -1;  // source column of the values
        SummaryKind kind = SummaryKind::Sum;
        bool inFooter = true;
        bool inGroupFooter = true;
        // Source column naming the unit each value is counted in; -1: the
        // values need no unit.
        int unitColumn = -1;
        bool operator==(const Summary& o) const {
            return column == o.column && kind == o.kind && inFooter == o.inFooter &&
                   inGroupFooter == o.inGroupFooter && unitColumn == o.unitColumn;
        }
    };
    // Decides whether a source row is shown.
    using RowFilter = std::function<bool(int sourceRow)>;

    explicit GroupingProxyModel(QObject* parent = nullptr);
    ~GroupingProxyModel() override;

    void setSourceModel(QAbstractItemModel* model) override;

    // Role giving the stored value; ValueRole, falling back on EditRole.
    void setValueRole(int role);

    void setGrouping(const std::vector<SortColumn>& groups);
    const std::vector<SortColumn>& grouping() const { return groups_; }
    // Order of the records within their group, after the source order.
    void setSortOrder(const std::vector<SortColumn>& sort);
    const std::vector<SortColumn>& sortOrder() const { return sort_; }
    void setRowFilter(RowFilter filter);
    // Runs the filter again (after what it depends on changed).
    void invalidateFilter();
    bool hasRowFilter() const { return bool(filter_); }

    void setSummaries(const std::vector<Summary>& summaries);
    const std::vector<Summary>& summaries() const { return summaries_; }
    // A footer row closes every group when some summary is shown in it.
    void setGroupFootersVisible(bool visible);
    bool groupFootersVisible() const { return groupFooters_; }

    // Builds everything again from the source (a reset of this model).
    void refresh();

    // A source that carries its own group rows: a tree whose rows down to
    // levels.size() levels are groups (level l groups by levels[l].column;
    // its text is the source's display text of column 0) and whose leaves
    // are records. Its rows are shown as the source orders them and read
    // as the source fetches them (canFetchMore/fetchMore), so nothing is
    // sorted, filtered, regrouped or totalled here: that needs every
    // record. Empty levels: a flat source, grouped here. Resets the model.
    void setSourceGroups(const std::vector<SortColumn>& levels);
    bool hasSourceGroups() const { return !sourceGroups_.empty(); }

    // ----- records by number (the grid's "source row")
    // A flat source's records are numbered by their source rows. A source
    // with its own groups has its records numbered as their group is first
    // seen; a number stays valid until the source is reset or the group's
    // rows change.
    // The number of the record at `index`; -1 on a group or footer row.
    int recordOf(const QModelIndex& index) const;
    // The source index of a record's column; invalid for an unknown number.
    QModelIndex sourceIndexOfRecord(int record, int column) const;
    // Visits the records in display order, fetching the groups a source with
    // its own groups has not read yet; `visit` returns false to stop.
    // `progress` (optional) is told how far the walk got, 0 to 1. False
    // when stopped.
    bool forEachRecord(const std::function<bool(int record)>& visit,
                       const std::function<void(double)>& progress = {});
    // Has a source with its own groups read the rows of `parent` (a group
    // row, or the top) until it offers no more; nothing for a flat source.
    void fetchGroup(const QModelIndex& parent);
    // Rows of a source with its own groups: its groups are read, the
    // records of its last groups counted as the source counts them (not
    // read); group rows count too `withGroups`. Counting stops once past
    // `stopAbove`. 0 for a flat source.
    qint64 countRows(qint64 stopAbove, bool withGroups);

    // ----- queries
    RowKind rowKind(const QModelIndex& index) const;
    int groupLevel(const QModelIndex& index) const;
    // Records shown (that pass the filter), in all groups.
    int recordCount() const;
    // Records of a group row (or of the group a footer row closes).
    int recordCount(const QModelIndex& group) const;
    // A summary's value for a group row or footer row, or for all records
    // when `group` is invalid: a count as qlonglong; a sum as db::Currency
    // (money), qlonglong (integers) or double; a minimum or maximum as the
    // stored value; an average as db::Currency or double. Null when there
    // is nothing to total.
    QVariant summaryValue(int summary, const QModelIndex& group = QModelIndex()) const;
    // The one unit of a summary with a unit column, kept with its total:
    // the unit that the records with a value other than 0 share (compared
    // without regard to case, spelt as the first of them in display order
    // spells it); empty when no record has such a value; null when their
    // units differ or the summary has no unit column.
    QString summaryUnit(int summary, const QModelIndex& group = QModelIndex()) const;
    // Source rows of the records in display order, all of them or those
    // of one group.
    std::vector<int> recordsInOrder(const QModelIndex& group = QModelIndex()) const;
    // Source row of the first record of a group row, in display order.
    int groupFirstRecord(const QModelIndex& group) const;
    // Proxy index of a source row (column 0); invalid when filtered out.
    QModelIndex indexOfSourceRow(int sourceRow) const;

    // ----- QAbstractItemModel
    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& idx) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  signals:
    // Totals changed without the rows moving (a value was edited).
    void summariesChanged();

  private:
    struct Node;
    struct UnitTally;
    struct Identity;
    struct Branch;

    // ----- a source with its own group rows
    Branch* branchOf(const QModelIndex& sourceParent) const;
    QModelIndex sourceOf(const Branch* branch) const;
    // The branch of a group row of this model (created as it is asked for).
    Branch* childBranch(Branch* container, int row) const;
    // Numbers the records of a branch holding records, when not yet done.
    void numberRecords(Branch* branch) const;
    void forgetNumbers(Branch* branch) const;
    void resetBranches();
    void connectTree();
    bool isTreeGroup(const QModelIndex& index) const;
    bool walkTree(const QModelIndex& parent, double from, double span,
                  const std::function<bool(int)>& visit,
                  const std::function<void(double)>& progress);

    Node* containerOf(const QModelIndex& index) const;
    Node* groupNodeOf(const QModelIndex& index) const;
    int childCount(const Node* node) const;
    bool nodeHasFooter(const Node* node) const;
    QVariant value(int sourceRow, int column) const;

    void build();
    // The sort keys of `column` for `rows`, by source row (`rowCount` of
    // them).
    ColumnKeys keysOfColumn(const std::vector<int>& rows, int column, int rowCount) const;
    void computeSummaries();
    // Totals summary `s` of one group again from its records (a group
    // holding records) or from its groups' totals.
    void summarize(Node* node, std::size_t s);
    // Moves the totals of the edited columns c0..c1 of a shown record by
    // the change of its values, in its groups and the footer only.
    void updateSummaries(int sourceRow, int c0, int c1);
    void updateSummary(Node* leaf, std::size_t s, const QVariant& was, const QVariant& now);
    // The node whose totals a group row, a footer row or (invalid) the
    // whole list shows; nullptr for a record.
    const Node* totalsNode(const QModelIndex& group) const;
    // Whether summary `s` counts its values in units of a source column.
    bool hasUnits(std::size_t s) const;
    // The unit a record counts in for summary `s`, as an index into
    // unitTexts_; -1 when its value is empty or 0 (it counts in no unit).
    int recordUnit(int sourceRow, std::size_t s);
    // Tallies the units of summary `s` in one group again, from its records
    // or from its groups' tallies.
    void tallyUnits(Node* node, std::size_t s);
    // Moves the tallies of a record's groups and the footer from the unit
    // it counted in to the one it counts in now.
    void updateUnits(Node* leaf, std::size_t s, int sourceRow, int was, int now);
    std::vector<QVariant>* valuesOf(int column);
    void beginRelayout();
    void endRelayout();
    void relayout();
    void connectSource();
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QList<int>& roles);

    int valueRole_;
    std::vector<SortColumn> groups_;
    std::vector<SortColumn> sort_;
    std::vector<Summary> summaries_;
    RowFilter filter_;
    bool groupFooters_ = false;

    std::unique_ptr<Node> root_;
    // Keys of the last build, by key column and source row, so that an
    // edit that leaves them alone costs no re-sort.
    std::vector<SortColumn> keyColumns_;
    std::vector<ColumnKeys> keys_;
    // source row -> (group, position), null group when filtered out
    std::vector<std::pair<Node*, int>> sourceToProxy_;
    // Values of each totalled column by source row, as last totalled (empty
    // for records filtered out).
    std::vector<std::pair<int, std::vector<QVariant>>> values_;
    // By summary with a unit column, each record's unit (recordUnit()) as
    // last tallied; empty for the others.
    std::vector<std::vector<int>> recordUnits_;
    // The units met, each spelling once (trimmed), and the unit each spells
    // whatever its case.
    std::vector<QString> unitTexts_;
    std::vector<int> unitFolds_;
    QHash<QString, int> unitSpellings_;
    QHash<QString, int> unitFoldIds_;
    int relayoutDepth_ = 0;
    std::vector<Identity> saved_;
    QModelIndexList savedIndexes_;
    std::vector<QMetaObject::Connection> sourceConnections_;

    std::vector<SortColumn> sourceGroups_;
    mutable std::unique_ptr<Branch> tree_;
    // First record number of each numbered branch, in increasing order.
    mutable std::vector<std::pair<int, Branch*>> numbered_;
    mutable int nextRecord_ = 0;
};

}  // namespace grid
