// The multi-dimensional analysis over all twelve kinds on about 500,000
// document lines: the statement's 100,000 rows read into the result data
// set, beside the floor of the same statement stepped bare through the C
// API; and
// the result grid grouping those rows by kind with its totals.

#include "analysis/engine/multi_dimension_query.h"
#include "bench/bench_support.h"
#include "bench/company_generator.h"
#include "bench/multi_dimension_company.h"
#include "data/schema.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

// Both benchmarks open the database named here. The function-local static runs its lambda on the
// first call and hands back the stored path afterwards, so generation happens at most once per
// process. The file name carries s.items, which keeps companies of different sizes in different
// files. The fill step copies slices of Invoice and InvoiceDetail into seven other header and
// detail pairs.
QString bench::multiDimensionFile() {
    static const QString path = [] {
        bench::CompanySize s = bench::companySizeFromEnvironment();
        const QString source = bench::companyFile(bench::dataFolder(), s);
        return bench::generatedOnce(
            bench::dataFolder(), QStringLiteral("multidim-v4-%1.zqv").arg(s.items),
            [](db::Connection& c) {
                // One transaction spans all fourteen inserts, so they are committed together
                // rather than one by one.
                db::TransactionGuard t(c);
                const char* kinds[][2] = {{"Quotation", "QuotationDetail"},
                                          {"Sales", "SalesDetail"},
                                          {"DO", "DODetail"},
                                          {"CashOrder", "CashOrderDetail"},
                                          {"Purchase", "PurchaseDetail"},
                                          {"CN", "CNDetail"},
                                          {"DN", "DNDetail"}};
                const qint64 invoices =
                    c.scalar(QStringLiteral("SELECT COUNT(*) FROM Invoice")).toLongLong();
                // A fifth of the invoices for each kind, windows overlapping.
                const qint64 slice = invoices / 5;
                // The select list follows the schema's column order with DocNo replaced by a
                // shifted expression. The other names are quoted so that one matching an SQL
                // keyword still parses as a column.
                QStringList lineColumns;
                for (const QString& name :
                     schema::findTable(schema::companyTables(), QStringLiteral("InvoiceDetail"))
                         ->columnNames()) {
                    lineColumns << (name == QLatin1String("DocNo")
                                        ? QStringLiteral("DocNo + ?3")
                                        : QLatin1Char('"') + name + QLatin1Char('"'));
                }
                for (int k = 0; k < 7; ++k) {
                    const QString h = QString::fromLatin1(kinds[k][0]);
                    const QString d = QString::fromLatin1(kinds[k][1]);
                    const bool vendor = h == QStringLiteral("Purchase");
                    // The modulus keeps first below invoices - slice, so first + slice never
                    // passes the invoice count. With 100,000 invoices a slice is 20,000 and the
                    // seven kinds start at 0, 20,000, 40,000, 60,000, 0, 20,000 and 40,000.
                    const qint64 first = (k * slice) % (invoices - slice);
                    // Numbered after the kind's own documents.
                    const qint64 after =
                        c.scalar(QStringLiteral("SELECT coalesce(max(DocNo), 0) FROM %1").arg(h))
                            .toLongLong();
                    // Adding the kind's highest DocNo keeps copies clear of existing rows: if that
                    // is 5,000, invoice 20,001 becomes 25,001. An empty table gives 0 through
                    // coalesce and the numbers stay as they are. Purchase rows get type 'V' and an
                    // ID whose first character is swapped for V, so C00012 would become V00012.
                    c.exec(
                        QStringLiteral("INSERT INTO %1 (DocNo, Type, ID, TranDate, Status, RefNo, "
                                       "Attention, SlsPerson, Voided) SELECT DocNo + ?3, %2, %3, "
                                       "TranDate, Status, RefNo, Attention, SlsPerson, Voided FROM "
                                       "Invoice WHERE DocNo > ?1 AND DocNo <= ?2")
                            .arg(h, vendor ? QStringLiteral("'V'") : QStringLiteral("Type"),
                                 vendor ? QStringLiteral("'V' || substr(ID, 2)")
                                        : QStringLiteral("ID")),
                        {first, first + slice, after});
                    // The offset must be the value read before the header insert; reading the
                    // maximum again here would part the lines from their documents. The insert
                    // names no target columns, so each detail table has to match InvoiceDetail's
                    // columns in number and order.
                    c.exec(QStringLiteral("INSERT INTO %1 SELECT %2 FROM InvoiceDetail WHERE "
                                          "DocNo > ?1 AND DocNo <= ?2")
                               .arg(d, lineColumns.join(QStringLiteral(", "))),
                           {first, first + slice, after});
                }
                t.commit();
            },
            source);
    }();
    return path;
}

namespace {

// Every kind, items I00001 to I02000: a fifth of the lines.
analysis::TMultiDimensionStatement statement() {
    analysis::TMultiDimensionCriteria criteria;
    // Kinds are chosen by index over the whole list, so a kind added there joins the query without
    // a change here.
    for (int k = 0; k < int(analysis::MultiDimensionKinds().size()); ++k) {
        criteria.Kinds.push_back(k);
    }
    // itemId counts from zero, which is why 1999 gives I02000.
    criteria.Item = {bench::itemId(0), bench::itemId(1999)};
    return analysis::BuildMultiDimensionQuery(criteria);
}

// Closes first because the query benchmark reuses one data set for every repetition. Connection,
// SQL and parameters are all set again before open, so each run starts from the same state.
void openResult(db::DataSet& result, db::Connection& c) {
    const auto st = statement();
    result.close();
    result.setConnection(&c);
    result.setSql(st.Sql);
    result.setParameters(st.Values);
    result.open();
    result.setCurrencyFields({QStringLiteral("UPrice"), QStringLiteral("ExtPrice")});
    benchmark::DoNotOptimize(result.recordCount());
}

// The floor: the same statement stepped bare through the C API, every
// value copied into memory.
std::size_t readFloor(db::Connection& c) {
    // Built inside the measured call, as openResult does, so both sides of the ratio carry the
    // cost of making the statement.
    const auto st = statement();
    // Needed only as the output argument; the byte total is not reported.
    std::size_t bytes = 0;
    return std::size_t(bench::selectIntoMemory(c.handle(), st.Sql.toUtf8(), st.Values, &bytes));
}

// The connection is declared before the data set and so outlives it, since locals are destroyed in
// reverse order.
void BM_MultiDimensionQuery(benchmark::State& state) {
    db::Connection c;
    c.open(bench::multiDimensionFile());
    db::DataSet result(QStringLiteral("queDoc"));
    bench::Samples engine, floor;
    for (auto _ : state) {
        bench::warmThenTimeInTurns(
            bench::repetitions(5), engine, [&] { openResult(result, c); }, floor,
            [&] { benchmark::DoNotOptimize(readFloor(c)); });
    }
    // Read after the loop, so this counts the rows left by the last openResult.
    state.counters["rows"] = double(result.recordCount());
    // The twelve detail tables are listed by hand, unlike the kinds in statement(), so a new kind
    // has to be added here too for the count to stay true.
    state.counters["lines"] =
        c.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM QuotationDetail) + "
                                "(SELECT COUNT(*) FROM SalesDetail) + (SELECT COUNT(*) "
                                "FROM DODetail) + (SELECT COUNT(*) FROM "
                                "CashOrderDetail) + (SELECT COUNT(*) FROM "
                                "InvoiceDetail) + (SELECT COUNT(*) FROM "
                                "PurchaseDetail) + (SELECT COUNT(*) FROM CNDetail) + "
                                "(SELECT COUNT(*) FROM DNDetail) + (SELECT COUNT(*) "
                                "FROM ReceiveDetail) + (SELECT COUNT(*) FROM "
                                "IssueDetail) + (SELECT COUNT(*) FROM TransferDetail) "
                                "+ (SELECT COUNT(*) FROM OpeningBalanceDetail)"))
            .toDouble();
    bench::report(state, "engine", engine);
    bench::report(state, "floor", floor);
    bench::reportRatio(state, "ratio", engine, floor);
}

// The result grid as the Result page shows it: grouped by kind, counts and
// sums in each group and the footer, drawn once.
void BM_MultiDimensionGrouped(benchmark::State& state) {
    db::Connection c;
    c.open(bench::multiDimensionFile());
    db::DataSet result(QStringLiteral("queDoc"));
    // The query runs once before the loop, which leaves its cost out of the grouping samples.
    openResult(result, c);
    db::DataSetModel model(&result);
    grid::DataGrid g;
    g.resize(1000, 700);
    g.setModel(&model);
    g.setSummaries({{QStringLiteral("TranDate"), grid::SummaryKind::Count},
                    {QStringLiteral("Qty"), grid::SummaryKind::Sum},
                    {QStringLiteral("ExtPrice"), grid::SummaryKind::Sum}});
    g.setGroupFootersVisible(true);
    g.setFooterVisible(true);
    g.show();
    // One image, sized from the grid, serves every repetition, so its allocation is not timed.
    QImage image(g.size(), QImage::Format_ARGB32);
    bench::Samples grouped;
    // The painter ends before the clock is read, so finishing the drawing counts. Grouping is
    // cleared only after that, untimed, so that the next sample again starts from an ungrouped
    // grid.
    const auto groupAndDraw = [&] {
        const double start = bench::now();
        g.groupBy(QStringLiteral("DocType"));
        QPainter painter(&image);
        g.render(&painter);
        painter.end();
        const double ms = bench::now() - start;
        g.clearGrouping();
        return ms;
    };
    for (auto _ : state) {
        // The first, untimed, also loads the fonts.
        grouped = bench::warmThenSample(bench::repetitions(5), groupAndDraw);
    }
    state.counters["rows"] = double(result.recordCount());
    bench::report(state, "grouped", grouped);
}

}  // namespace

// One iteration is enough because the repetitions happen inside the loop body. The library's own
// time therefore covers the warm-up and all repetitions together, and the reported samples are the
// figures to compare.
BENCHMARK(BM_MultiDimensionQuery)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MultiDimensionGrouped)->Unit(benchmark::kMillisecond)->Iterations(1);
