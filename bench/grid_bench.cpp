// Grouping and sorting 100,000 and 1,000,000 rows in the data grid's proxy
// model, over the program's own data set model and over a plain in-memory
// model, and the whole grid widget grouping and drawing such a list.

#include "bench/bench_main.h"
#include "bench/bench_support.h"
#include "platform/db/connection.h"
#include "platform/db/currency.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"
#include "platform/grid/grouping_proxy_model.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTreeView>

#include <memory>

namespace {

constexpr int kRows = 100000;
constexpr int kLocations = 50;

using grid::GroupingProxyModel;
using grid::SummaryKind;

// A company file with one table of lots at 50 locations, read once into a
// data set.
struct LotFile {
    explicit LotFile(int rows) {
        conn.open(dir.filePath("bench.zqv"), db::Connection::OpenMode::CreateNew);
        conn.execScript(
            "CREATE TABLE Lot (AutoKey INTEGER PRIMARY KEY AUTOINCREMENT,"
            " LocID TEXT(10) COLLATE NOCASE, ItemID TEXT(20) COLLATE NOCASE,"
            " Balance REAL NOT NULL DEFAULT 0, Cost CURRENCY REAL NOT NULL DEFAULT 0)");
        conn.beginImmediate();
        db::Statement insert(conn,
                             "INSERT INTO Lot (LocID, ItemID, Balance, Cost) VALUES (?, ?, ?, ?)");
        for (int r = 0; r < rows; ++r) {
            // Locations in no particular order, so that grouping must sort.
            insert.bind(1, QStringLiteral("LOC%1").arg((qint64(r) * 7919) % kLocations, 3, 10,
                                                       QChar(u'0')));
            insert.bind(
                2, QStringLiteral("ITEM%1").arg((qint64(r) * 104729) % 20000, 5, 10, QChar(u'0')));
            insert.bind(3, double(r % 97) / 4.0);
            insert.bind(4, double((r % 1000) - 500) / 100.0);
            insert.exec();
        }
        conn.commit();
        ds.setConnection(&conn);
        ds.setTableName("Lot");
        ds.open();
    }

    QTemporaryDir dir;
    db::Connection conn;
    db::DataSet ds{"queLot"};
    db::DataSetModel model{&ds};
};

// The file of `rows` lots, made once per run; only the last one asked for
// is kept, so that a million rows are not held while the next size runs.
LotFile& lots(int rows = kRows) {
    static std::unique_ptr<LotFile> file;
    static int made = 0;
    if (!file || made != rows) {
        file.reset();
        file = std::make_unique<LotFile>(rows);
        made = rows;
    }
    return *file;
}

// The same rows held in plain vectors (location, a quantity as a real
// number, a cost as money), taking edits.
class PlainModel : public QAbstractTableModel {
  public:
    explicit PlainModel(int rows) {
        for (int r = 0; r < rows; ++r) {
            location_.push_back(
                QStringLiteral("LOC%1").arg((qint64(r) * 7919) % kLocations, 3, 10, QChar(u'0')));
            quantity_.push_back(double(r % 97) / 4.0);
            cost_.push_back(db::Currency::fromRaw(qint64((r % 1000) - 500) * 100));
        }
    }
    int rowCount(const QModelIndex& p = QModelIndex()) const override {
        return p.isValid() ? 0 : int(location_.size());
    }
    int columnCount(const QModelIndex& p = QModelIndex()) const override {
        return p.isValid() ? 0 : 3;
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::EditRole && role != grid::ValueRole) {
            return QVariant();
        }
        const std::size_t r = std::size_t(i.row());
        switch (i.column()) {
            case 0:
                return location_[r];
            case 1:
                return quantity_[r];
            default:
                return QVariant::fromValue(cost_[r]);
        }
    }
    // One cell changes and says so, as a grid's editor commits it.
    void edit(int row, int column, int step) {
        if (column == 1) {
            quantity_[std::size_t(row)] = double(step % 400) / 4.0;
        } else {
            cost_[std::size_t(row)] = db::Currency::fromRaw(qint64(step % 2000) * 50);
        }
        const QModelIndex at = index(row, column);
        emit dataChanged(at, at);
    }

  private:
    std::vector<QString> location_;
    std::vector<double> quantity_;
    std::vector<db::Currency> cost_;
};

// Grouping by one column with a sum and a count per group, once untimed
// and then `BENCH_REPETITIONS` times; `group_*_ms` the minimum and median.
void groupOnce(benchmark::State& state, QAbstractItemModel* model, int groupColumn,
               int costColumn) {
    GroupingProxyModel proxy;
    proxy.setSourceModel(model);
    proxy.setSummaries({{costColumn, SummaryKind::Sum}, {costColumn, SummaryKind::Count}});
    const auto group = [&] {
        const double start = bench::now();
        proxy.setGrouping({{groupColumn, Qt::AscendingOrder}});
        benchmark::DoNotOptimize(proxy.rowCount());
        const double ms = bench::now() - start;
        proxy.setGrouping({});
        return ms;
    };
    for (auto _ : state) {
        bench::report(state, "group", bench::warmThenSample(bench::repetitions(5), group));
    }
    state.counters["rows"] = model->rowCount();
}

// Arg: the rows (100,000, and the million of the goal: under a second).
void BM_GroupByOneColumn_DataSetModel(benchmark::State& state) {
    LotFile& f = lots(int(state.range(0)));
    groupOnce(state, &f.model, f.model.columnOfField("LocID"), f.model.columnOfField("Cost"));
}
BENCHMARK(BM_GroupByOneColumn_DataSetModel)
    ->Arg(kRows)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_GroupByOneColumn_PlainModel(benchmark::State& state) {
    PlainModel model(int(state.range(0)));
    groupOnce(state, &model, 0, 2);
}
BENCHMARK(BM_GroupByOneColumn_PlainModel)
    ->Arg(kRows)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_SortByTwoColumns_DataSetModel(benchmark::State& state) {
    LotFile& f = lots();
    GroupingProxyModel proxy;
    proxy.setSourceModel(&f.model);
    const std::vector<GroupingProxyModel::SortColumn> sort{
        {f.model.columnOfField("ItemID"), Qt::AscendingOrder},
        {f.model.columnOfField("Balance"), Qt::DescendingOrder}};
    const auto sortOnce = [&] {
        const double start = bench::now();
        proxy.setSortOrder(sort);
        benchmark::DoNotOptimize(proxy.rowCount());
        const double ms = bench::now() - start;
        proxy.setSortOrder({});
        return ms;
    };
    for (auto _ : state) {
        bench::report(state, "sort", bench::warmThenSample(bench::repetitions(5), sortOnce));
    }
}
BENCHMARK(BM_SortByTwoColumns_DataSetModel)->Unit(benchmark::kMillisecond)->Iterations(1);

// The widget: group by location with totals, open every group, draw the
// visible rows and scroll to the end. No row becomes a widget. Arg: the
// rows; `grid_*_ms` the minimum and median after one untimed run.
void BM_GridGroupExpandAndDraw_DataSetModel(benchmark::State& state) {
    LotFile& f = lots(int(state.range(0)));
    grid::DataGrid g;
    g.resize(1000, 700);
    g.setModel(&f.model);
    g.setSummaries({{"Cost", SummaryKind::Sum}, {"ItemID", SummaryKind::Count}});
    g.setGroupFootersVisible(true);
    g.setFooterVisible(true);
    g.show();
    QImage image(g.size(), QImage::Format_ARGB32);
    const auto groupAndDraw = [&] {
        const double start = bench::now();
        g.groupBy("LocID");
        g.expandAll();
        g.view()->scrollToBottom();
        QPainter painter(&image);
        g.render(&painter);
        painter.end();
        const double ms = bench::now() - start;
        g.clearGrouping();
        return ms;
    };
    for (auto _ : state) {
        bench::report(state, "grid", bench::warmThenSample(bench::repetitions(5), groupAndDraw));
    }
}
BENCHMARK(BM_GridGroupExpandAndDraw_DataSetModel)
    ->Arg(kRows)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// ----- one edited cell of a grouped list with footer sums

constexpr int kEditRows = 50000;

// Arg 1: the quantity edited; 0: the cost. Three totals per group and in
// the footer (the sums of both and a count), grouped by location.
void BM_EditOneCell_Grouped50000WithFooterSums(benchmark::State& state) {
    static PlainModel model(kEditRows);
    const int column = state.range(0) == 1 ? 1 : 2;
    GroupingProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setSummaries({{1, SummaryKind::Sum}, {2, SummaryKind::Sum}, {0, SummaryKind::Count}});
    proxy.setGrouping({{0, Qt::AscendingOrder}});
    proxy.setGroupFootersVisible(true);
    int step = 0;
    for (auto _ : state) {
        model.edit((step * 104729) % kEditRows, column, step);
        ++step;
    }
    benchmark::DoNotOptimize(proxy.summaryValue(column == 1 ? 0 : 1));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EditOneCell_Grouped50000WithFooterSums)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The floor of that edit: one addition per total it touches (the edited
// column's sum in the record's group and in the footer), on values held in
// vectors.
void BM_EditOneCell_Floor(benchmark::State& state) {
    std::vector<qint64> cost(static_cast<std::size_t>(kEditRows));
    std::vector<qint64> groupTotals(static_cast<std::size_t>(kLocations));
    qint64 footer = 0;
    int step = 0;
    for (auto _ : state) {
        const std::size_t row = std::size_t((step * 104729) % kEditRows);
        const qint64 now = qint64(step % 2000) * 50;
        const qint64 delta = now - cost[row];
        cost[row] = now;
        groupTotals[std::size_t((qint64(row) * 7919) % kLocations)] += delta;
        footer += delta;
        benchmark::DoNotOptimize(footer);
        ++step;
    }
    benchmark::DoNotOptimize(groupTotals.data());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EditOneCell_Floor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
