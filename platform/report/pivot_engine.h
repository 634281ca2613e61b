#pragma once

#include "platform/db/currency.h"
#include "platform/report/report_layout.h"

#include <QHash>

#include <QString>
#include <QStringList>
#include <QVariant>

#include <unordered_map>
#include <vector>

namespace report {

class Pipeline;

// Sum, count, min, max and average of a run of values. Money adds up
// exactly while every value is money; any other number makes the sum a
// double. Empty values are skipped (a count counts the others).
class Aggregator {
  public:
    // Without `extremes` the minimum and maximum are not kept (nor asked
    // for): finding them compares every value twice.
    explicit Aggregator(bool extremes = true) : extremes_(extremes) {}
    void add(const QVariant& value);
    void reset() { *this = Aggregator(extremes_); }
    int count() const { return count_; }
    // Null for an empty run, but a count of 0.
    QVariant result(Aggregate aggregate) const;

  private:
    bool extremes_ = true;
    int count_ = 0;
    bool allMoney_ = true;
    db::Currency money_;
    long double sum_ = 0;
    QVariant min_;
    QVariant max_;
};

struct PivotValueField {
    QString field;
    Aggregate aggregate = Aggregate::Sum;
};

struct PivotDefinition {
    QStringList rowFields;     // outermost first
    QStringList columnFields;  // outermost first
    std::vector<PivotValueField> values;
};

// One row or one column of a pivot's result.
struct PivotAxisEntry {
    enum class Kind { Item, Subtotal, GrandTotal };
    Kind kind = Kind::Item;
    // Item: the dimension count. Subtotal: the dimension whose values it
    // totals (1 and up; it stands after those values). Grand total: 0.
    int level = 0;
    // The values of the dimensions outside `level` (all of them for an item).
    QVariantList keys;
    int node = 0;  // internal
};

// Whether subtotals and grand totals appear, per axis.
struct PivotLayoutOptions {
    std::vector<bool> rowSubtotals;     // per row dimension; missing entries: shown
    std::vector<bool> columnSubtotals;  // per column dimension
    bool rowGrandTotal = true;
    bool columnGrandTotal = true;
};

class PivotTable {
  public:
    const std::vector<PivotAxisEntry>& rows() const { return rows_; }
    const std::vector<PivotAxisEntry>& columns() const { return columns_; }
    int valueCount() const { return valueCount_; }
    // The aggregate of value v over the records of a row and a column: null
    // when there are none (a count is then 0). Money sums stay money.
    QVariant value(int row, int column, int valueIndex) const;
    int recordCount(int row, int column) const;

  private:
    friend class PivotEngine;
    struct Cell {
        std::vector<QVariant> values;
        int records = 0;
    };
    std::vector<PivotAxisEntry> rows_;
    std::vector<PivotAxisEntry> columns_;
    int valueCount_ = 0;
    std::vector<Aggregate> aggregates_;
    std::unordered_map<quint64, Cell> cells_;
};

// Turns records into a cross-tab: distinct values of the row and column
// dimensions sorted ascending (numbers by value, dates by date, text
// ignoring case, empty first), with a cell per combination, subtotals per
// dimension and grand totals. Text that differs only in case counts as one
// value. Kept apart from the report so that other exports reuse it.
class PivotEngine {
  public:
    explicit PivotEngine(PivotDefinition definition);
    ~PivotEngine();

    const PivotDefinition& definition() const { return def_; }

    void addRecord(const QVariantList& rowKeys, const QVariantList& columnKeys,
                   const QVariantList& values);
    // Every record of the pipeline (from its first), by field name.
    void addPipeline(Pipeline& pipeline);

    PivotTable result(const PivotLayoutOptions& options = {}) const;

  private:
    struct Node {
        QVariant key;
        int parent = -1;
        int depth = 0;
        std::vector<int> children;
        QHash<QString, int> childByKey;  // by matchKey
        // The same children found without spelling their match key out: a
        // text by its own spelling, a number (not NaN) by its bits.
        QHash<QString, int> childByText;
        QHash<quint64, int> childByNumber;
    };
    // The accumulators of one cell and the records it counts.
    struct CellSums {
        std::vector<Aggregator> values;
        int records = 0;
    };
    int childOf(std::vector<Node>& tree, int parent, const QVariant& key);
    int childByMatchKey(std::vector<Node>& tree, int parent, const QVariant& key);
    void axis(const std::vector<Node>& tree, int node, int dims, const std::vector<bool>& subtotals,
              std::vector<PivotAxisEntry>& out) const;

    PivotDefinition def_;
    std::vector<Node> rowTree_;
    std::vector<Node> colTree_;
    std::unordered_map<quint64, CellSums> acc_;
    std::vector<Aggregator> emptySums_;  // a new cell's accumulators
};

// Compares two values for sorting: empty first, numbers by value, dates,
// then text ignoring case.
int compareValues(const QVariant& a, const QVariant& b);

}  // namespace report
