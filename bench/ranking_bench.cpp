// The product and business rankings of the invoices by amount, the ten
// first with their ties, read into the result data set as the modules open
// it, beside the floor of the plain GROUP BY under them: the same sums per
// item or per contact, stepped bare through the C API, neither ranked nor
// cut.

#include "analysis/engine/performance.h"
#include "bench/bench_support.h"
#include "bench/multi_dimension_company.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <benchmark/benchmark.h>

namespace {

const ranking::TRankKind& invoices() {
    for (const ranking::TRankKind& k : ranking::RankKinds()) {
        if (k.Header == QLatin1String("Invoice")) {
            return k;
        }
    }
    throw std::logic_error("no invoice kind");
}

// The sums the ranking orders, grouped as it groups them.
QString plainGroupBy(bool product) {
    return product ? QStringLiteral(
                         "SELECT ROUND(SUM(D.ExtPrice), 4), D.ItemID FROM Invoice H "
                         "INNER JOIN InvoiceDetail D ON H.DocNo = D.DocNo WHERE "
                         "IFNULL(D.Voided, 0) = 0 GROUP BY D.ItemID")
                   : QStringLiteral(
                         "SELECT ROUND(SUM(H.NetTotal), 4), H.Type, H.ID FROM Contact "
                         "INNER JOIN Invoice H ON Contact.ID = H.ID AND Contact.Type "
                         "= H.Type WHERE IFNULL(H.Voided, 0) = 0 GROUP BY H.Type, H.ID");
}

// Stepped bare through the C API, every value copied into memory.
std::size_t readFloor(db::Connection& c, const QString& sql) {
    std::size_t bytes = 0;
    return std::size_t(bench::selectIntoMemory(c.handle(), sql.toUtf8(), {}, &bytes));
}

// Arg 0: the items; 1: the customers and vendors.
void BM_RankingByAmount(benchmark::State& state) {
    const bool product = state.range(0) == 0;
    state.SetLabel(product ? "product" : "business");
    db::Connection c;
    c.open(bench::multiDimensionFile());
    ranking::TRankCriteria criteria;
    criteria.Kind = &invoices();
    criteria.By = ranking::TRankBy::Amount;
    criteria.Top = 10;
    const ranking::TRankStatement st =
        product ? ranking::ProductRanking(criteria) : ranking::BusinessRanking(criteria);
    const QString floorSql = plainGroupBy(product);
    db::DataSet result(QStringLiteral("dstGeneral"));
    result.setConnection(&c);
    bench::Samples engine, floor;
    std::size_t groups = 0;
    for (auto _ : state) {
        bench::warmThenTimeInTurns(
            bench::repetitions(10), engine,
            [&] {
                result.close();
                result.setSql(st.Sql);
                result.setParameters(st.Params);
                result.open();
                benchmark::DoNotOptimize(result.recordCount());
            },
            floor, [&] { groups = readFloor(c, floorSql); });
    }
    state.counters["rows"] = double(result.recordCount());
    state.counters["groups"] = double(groups);
    bench::report(state, "engine", engine);
    bench::report(state, "floor", floor);
    bench::reportRatio(state, "ratio", engine, floor);
}

}  // namespace

BENCHMARK(BM_RankingByAmount)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
