// The invoice cross-tab over 100,000 invoices (200 customers in 10
// regions, 8 sales persons, 3 years) with an empty memo: the data set
// opened on its text, pivoted and its pages generated, beside the floor of
// the same text grouped by region, customer, sales person and month with a
// sum and a count in plain SQLite. And the pivot-table export of those
// records into a workbook.

#include "analysis/pivot/pivot_export.h"
#include "bench/bench_support.h"
#include "bench/company_generator.h"
#include "data/query_texts.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "reports/crosstab_layouts.h"
#include "reports/engine/crosstab_members.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <stdexcept>

namespace {

constexpr int kInvoiceMember = 4;

int invoiceCount() {
    return bench::environmentInt("BENCH_INVOICES", 100000);
}

void fillInvoices(db::Connection& c, int invoices) {
    c.exec(QStringLiteral("BEGIN"));
    {
        db::Statement contact(c, QStringLiteral("INSERT INTO Contact (Type, ID, Name, BussType, "
                                                "Region) VALUES ('C', ?, ?, 'Retail', ?)"));
        for (int i = 0; i < 200; ++i) {
            contact.bindAll({QStringLiteral("C%1").arg(i + 1, 3, 10, QChar(u'0')),
                             QStringLiteral("Customer %1").arg(i + 1),
                             QStringLiteral("Region %1").arg(i % 10 + 1, 2, 10, QChar(u'0'))});
            contact.exec();
        }
        db::Statement invoice(c, QStringLiteral("INSERT INTO Invoice (DocNo, Type, ID, TranDate, "
                                                "Status, SlsPerson, GrossTotal, NetTotal, Voided) "
                                                "VALUES (?, 'C', ?, ?, ?, ?, ?, ?, 0)"));
        const QDate first(2000, 1, 1);
        for (int i = 0; i < invoices; ++i) {
            const double net = double((i * 7919) % 500000) / 100.0;
            invoice.bindAll({i + 1,
                             QStringLiteral("C%1").arg((i * 37) % 200 + 1, 3, 10, QChar(u'0')),
                             first.addDays((i * 13) % 1096).toString(Qt::ISODate),
                             i % 5 == 0 ? QStringLiteral("Open") : QStringLiteral("Paid"),
                             QStringLiteral("SP%1").arg((i / 3) % 8 + 1), net, net});
            invoice.exec();
        }
    }
    c.exec(QStringLiteral("COMMIT"));
}

QString invoiceFile() {
    const int n = invoiceCount();
    return bench::generatedOnce(bench::dataFolder(),
                                QStringLiteral("crosstab-v3-%1-invoices.zqv").arg(n),
                                [n](db::Connection& c) { fillInvoices(c, n); });
}

const TCrossTabMember& invoiceMember() {
    return CrossTabMembers()[kInvoiceMember];
}

// The program's side: the data set on the summary's text, the report's
// cross-tab over it, every page generated. `opened` gets the milliseconds
// of the data set's opening.
int crossTab(db::Connection& c, double* opened) {
    const double t0 = bench::now();
    db::DataSet ds(invoiceMember().DataSet);
    ds.setConnection(&c);
    ds.setSql(invoiceMember().Sql());
    ds.open();
    *opened = bench::now() - t0;
    report::Report rpt(crosstab_layout::Layout(invoiceMember()));
    rpt.addPipeline(std::make_shared<report::DataSetPipeline>(QStringLiteral("XTab"), &ds));
    const auto doc = rpt.generate();
    return doc->pageCount();
}

// The floor: the same text grouped in SQLite, every group stepped through.
int groupedInSqlite(db::Connection& c) {
    const QByteArray sql =
        ("SELECT Region, \"Customer ID\", \"Sales Person\", Month, SUM(\"Net Total\"), "
         "COUNT(\"Transaction\") FROM (" +
         invoiceMember().Sql() + ") GROUP BY 1, 2, 3, 4")
            .toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(c.handle(), sql.constData(), int(sql.size()), &st, nullptr);
    int groups = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_double(st, 4));
        ++groups;
    }
    sqlite3_finalize(st);
    return groups;
}

void openCompany(db::Connection& c, const QString& path) {
    c.open(path);
    querytext::registerSqlFunctions(c);
}

// The two take turns going first, each on a connection of its own, after
// one untimed turn each (the first reads the file from the disk).
void BM_InvoiceCrossTab(benchmark::State& state) {
    const QString path = invoiceFile();
    db::Connection program, floor;
    openCompany(program, path);
    openCompany(floor, path);
    bench::Samples measured, base, opening;
    bool timed = false;
    int pages = 0, groups = 0;
    for (auto _ : state) {
        bench::warmThenTimeInTurns(
            bench::repetitions(5), measured,
            [&] {
                double opened = 0;
                pages = crossTab(program, &opened);
                if (timed) {
                    opening.add(opened);
                }
                timed = true;
            },
            base, [&] { groups = groupedInSqlite(floor); });
    }
    bench::report(state, "crosstab", measured);
    bench::report(state, "open", opening);
    bench::report(state, "floor", base);
    bench::reportRatio(state, "ratio", measured, base);
    state.counters["pages"] = pages;
    state.counters["groups"] = groups;
    state.counters["invoices"] = invoiceCount();
}
BENCHMARK(BM_InvoiceCrossTab)->Unit(benchmark::kMillisecond)->Iterations(1);

// The pivot-table export of the same records: read, pivoted, the workbook
// zipped and written (the hand-over to the desktop left out).
void BM_InvoicePivotExport(benchmark::State& state) {
    const QString path = invoiceFile();
    db::Connection c;
    openCompany(c, path);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Invoice.xlsx"));
    bench::Samples building;
    bool warm = false;
    const auto exportOnce = [&] {
        const double t0 = bench::now();
        const auto book =
            pivot::BuildPivotWorkbook(c, kInvoiceMember, {}, QStringLiteral("Invoice"));
        if (warm) {
            building.add(bench::now() - t0);
        }
        warm = true;
        QString error;
        if (!book.save(file, &error)) {
            throw std::runtime_error(error.toStdString());
        }
        return bench::now() - t0;
    };
    for (auto _ : state) {
        // The first, untimed, reads the file from the disk.
        const bench::Samples exports = bench::warmThenSample(bench::repetitions(5), exportOnce);
        bench::report(state, "export", exports);
    }
    bench::report(state, "build", building);
    state.counters["bytes"] = double(QFileInfo(file).size());
}
BENCHMARK(BM_InvoicePivotExport)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
