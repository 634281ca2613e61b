// The invoice cross-tab over 100,000 invoices (200 customers in 10
// regions, 8 sales persons, 3 years) with an empty memo: the data set
// opened on its text, pivoted and its pages generated, beside the floor of
// the same text grouped as the report spreads it (region, customer, sales
// person, year and month) with a sum and a count in plain SQLite. And the
// pivot-table export of those records into a workbook.

#include "analysis/pivot/pivot_export.h"
#include "bench/bench_support.h"
#include "bench/company_generator.h"
#include "data/query_texts.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "platform/zip/zip_writer.h"
#include "reports/crosstab_layouts.h"
#include "reports/engine/crosstab_members.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <zip.h>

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

// The floor: the same text grouped in SQLite as the report spreads it, a
// month under its year, every group stepped through.
int groupedInSqlite(db::Connection& c) {
    const QByteArray sql = ("SELECT Region, \"Customer ID\", \"Sales Person\", Year, Month, "
                            "SUM(\"Net Total\"), COUNT(\"Transaction\") FROM (" +
                            invoiceMember().Sql() + ") GROUP BY 1, 2, 3, 4, 5")
                               .toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(c.handle(), sql.constData(), int(sql.size()), &st, nullptr);
    int groups = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_double(st, 5));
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

// The parts of a written workbook, unpacked: what the floor zips again.
std::vector<archive::ZipMember> unpacked(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read the workbook");
    }
    const QByteArray bytes = f.readAll();
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* src =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &ze);
    zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY, &ze) : nullptr;
    zip_error_fini(&ze);
    if (za == nullptr) {
        zip_source_free(src);
        throw std::runtime_error("the workbook is no zip file");
    }
    std::vector<archive::ZipMember> parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_file_t* entry = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || entry == nullptr) {
            zip_close(za);
            throw std::runtime_error("a part of the workbook cannot be read");
        }
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(entry, data.data(), st.size);
        zip_fclose(entry);
        if (read != zip_int64_t(st.size)) {
            zip_close(za);
            throw std::runtime_error("a part of the workbook is short");
        }
        parts.push_back({QString::fromUtf8(st.name), std::move(data), false});
    }
    zip_close(za);
    return parts;
}

// The pivot-table export of the same records: read, pivoted, the workbook
// zipped and written (the hand-over to the desktop left out). Beside it the
// floor of what the export cannot do without: the same records read
// through the C API into memory, then the workbook's own parts (unpacked
// from the export's file) zipped at the same level and written. What lies
// between the two is the pivoting and the writing of the XML.
void BM_InvoicePivotExport(benchmark::State& state) {
    const QString path = invoiceFile();
    db::Connection program, floor;
    openCompany(program, path);
    openCompany(floor, path);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Invoice.xlsx"));
    const QString floorFile = dir.filePath(QStringLiteral("Floor.xlsx"));
    const QByteArray sourceSql = pivot::PivotSourceSQL(kInvoiceMember).toUtf8();
    std::vector<archive::ZipMember> parts;
    bench::Samples exports, base, building, reading, zipping;
    bool timed = false;
    std::size_t recordBytes = 0;
    for (auto _ : state) {
        bench::warmThenTimeInTurns(
            bench::repetitions(5), exports,
            [&] {
                const double t0 = bench::now();
                const auto book = pivot::BuildPivotWorkbook(program, kInvoiceMember, {},
                                                            QStringLiteral("Invoice"));
                if (timed) {
                    building.add(bench::now() - t0);
                }
                QString error;
                if (!book.save(file, &error)) {
                    throw std::runtime_error(error.toStdString());
                }
            },
            base,
            [&] {
                if (parts.empty()) {
                    parts = unpacked(file);
                }
                const double t0 = bench::now();
                bench::selectIntoMemory(floor.handle(), sourceSql, {}, &recordBytes);
                const double t1 = bench::now();
                QString error;
                if (!archive::writeZipFile(floorFile, parts, &error)) {
                    throw std::runtime_error(error.toStdString());
                }
                if (timed) {
                    reading.add(t1 - t0);
                    zipping.add(bench::now() - t1);
                }
                timed = true;
            });
    }
    bench::report(state, "export", exports);
    bench::report(state, "build", building);
    bench::report(state, "floor", base);
    bench::report(state, "floor_read", reading);
    bench::report(state, "floor_zip", zipping);
    bench::reportRatio(state, "ratio", exports, base);
    state.counters["bytes"] = double(QFileInfo(file).size());
    qint64 xml = 0;
    for (const archive::ZipMember& m : parts) {
        xml += m.data.size();
    }
    state.counters["xml_bytes"] = double(xml);
}
BENCHMARK(BM_InvoicePivotExport)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
