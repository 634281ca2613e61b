// The invoice module on the generated company's invoices of 10 lines
// (BENCH_INVOICES, 20,000 by default), with one invoice of 100 lines
// written into each run's copy by plain statements:
//
//   BM_InvoiceTables     the data module's reads behind the module: the
//                        header table whole and the current invoice's
//                        lines, then the 100-line invoice's lines;
//   (with the forms)     entering module 9 until its list shows, and
//                        Details of the 100-line invoice.
//
// Beside each, the floor: the same rows read by plain statements through
// the C API on the same connection, every value copied into memory. Goals:
// within 2x the floor, entry under 300 ms, Details under 50 ms. The sides
// take turns going first; the first repetition warms and is not counted.
// Min and median.

#include "bench/bench_main.h"
#include "bench/bench_program.h"
#include "bench/bench_support.h"
#include "bench/company_generator.h"
#include "data/schema.h"
#include "data/tdm.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#ifdef TALLIVEX_BENCH_TRADE_FORMS
#include "trade/trade_document_form.h"
#endif

#include <benchmark/benchmark.h>

#include <QApplication>

#include <functional>

namespace {

QString generatedFile() {
    static const QString path =
        bench::companyFile(bench::dataFolder(), bench::tradeCompanySizeFromEnvironment());
    return path;
}

// Adds an invoice of 100 lines (the lines of the first ten invoices,
// numbered 1 to 100) after the last one, numbered by its counter, and
// returns its number. It is the last row of the list, where the user
// picks it before Details.
qint64 addHundredLineInvoice(const QString& file) {
    db::Connection c;
    c.open(file);
    db::TransactionGuard t(c);
    const qint64 docNo = bench::takeDocumentNumber(c, "InvDocNo");
    QStringList columns;
    for (const QString& name :
         schema::findTable(schema::companyTables(), QStringLiteral("Invoice"))->columnNames()) {
        if (name != QLatin1String("DocNo")) {
            columns << QLatin1Char('"') + name + QLatin1Char('"');
        }
    }
    const QString list = columns.join(QStringLiteral(", "));
    c.exec(QStringLiteral("INSERT INTO Invoice (DocNo, %1) SELECT ?, %1 FROM Invoice ORDER BY "
                          "DocNo LIMIT 1")
               .arg(list),
           {docNo});
    c.exec(QStringLiteral(
               "INSERT INTO InvoiceDetail (DocNo, Num, LocID, ItemID, ItemDesc, Notes, Batch, "
               "SerialNo, ExpDate, Qty, Factor, UOM, UPrice, Original_Price, Discount, "
               "\"Discount$\", Tax, ExtPrice, Voided) SELECT ?, ROW_NUMBER() OVER (ORDER BY "
               "DocNo, Num), LocID, ItemID, ItemDesc, Notes, Batch, SerialNo, ExpDate, Qty, "
               "Factor, UOM, UPrice, Original_Price, Discount, \"Discount$\", Tax, ExtPrice, "
               "Voided FROM InvoiceDetail WHERE DocNo IN (SELECT DocNo FROM Invoice WHERE DocNo "
               "<> ? ORDER BY DocNo LIMIT 10) ORDER BY DocNo, Num LIMIT 100"),
           {docNo, docNo});
    c.exec(
        QStringLiteral("UPDATE Invoice SET GrossTotal = (SELECT ROUND(SUM(ExtPrice), 4) FROM "
                       "InvoiceDetail WHERE DocNo = ?1), NetTotal = (SELECT ROUND(SUM(ExtPrice), "
                       "4) FROM InvoiceDetail WHERE DocNo = ?1) WHERE DocNo = ?1"),
        {docNo});
    t.commit();
    return docNo;
}

// The number of the invoice the list starts on.
qint64 firstInvoice(db::Connection& c) {
    db::Statement st(c, QStringLiteral("SELECT MIN(DocNo) FROM Invoice"));
    st.next();
    return st.value(0).toLongLong();
}

// The same rows as the module reads, by plain statements.
struct Floor {
    sqlite3* db;
    std::size_t bytes = 0;

    // The list: every header; and the lines of the invoice it starts on.
    int entry(qint64 firstDocNo) {
        const int headers = bench::selectIntoMemory(db, "SELECT * FROM Invoice", {}, &bytes);
        bench::selectIntoMemory(db, "SELECT * FROM InvoiceDetail WHERE DocNo = ?", {firstDocNo},
                                &bytes);
        return headers;
    }
    // One invoice: its header and its lines.
    int details(qint64 docNo) {
        bench::selectIntoMemory(db, "SELECT * FROM Invoice WHERE DocNo = ?", {docNo}, &bytes);
        return bench::selectIntoMemory(db, "SELECT * FROM InvoiceDetail WHERE DocNo = ?", {docNo},
                                       &bytes);
    }
};

// The program with the run's copy open, its 100-line invoice's number, and
// the floor on the same connection.
struct Run {
    explicit Run(const char* name)
        : file(bench::freshCopy(generatedFile(), QString::fromLatin1(name))),
          hundred(addHundredLineInvoice(file)) {}

    bool open(benchmark::State& state) {
        if (!program.frm->OpenCompanyFile(file)) {
            state.SkipWithError("the company did not open");
            return false;
        }
        floor.db = dm().InvDatabase.handle();
        return true;
    }

    QString file;
    qint64 hundred;
    bench::Program program;
    Floor floor{nullptr};
};

// What one repetition times, each step beside its floor: `enter` returns
// the invoices listed, `details` the lines shown; `leave` runs untimed
// after both.
struct Steps {
    std::function<int()> enter;
    std::function<int()> details;
    std::function<void()> leave;
};

// Runs BENCH_REPETITIONS (10) repetitions after one that warms and is not
// counted, the steps and their floors taking turns going first.
void measure(benchmark::State& state, Run& run, const Steps& steps) {
    const int repetitions = bench::environmentInt("BENCH_REPETITIONS", 10);
    const qint64 first = firstInvoice(dm().InvDatabase);
    bench::Samples enter, enterFloor, details, detailsFloor;
    int invoices = 0;
    int lines = 0;
    for (auto _ : state) {
        for (int r = 0; r < repetitions + 1; ++r) {
            bench::Samples* counted[] = {&enter, &enterFloor, &details, &detailsFloor};
            bench::Samples warm;
            auto at = [&](int i) -> bench::Samples& { return r > 0 ? *counted[i] : warm; };
            bench::timeInTurns(
                r, at(0), [&] { invoices = steps.enter(); }, at(1),
                [&] { run.floor.entry(first); });
            bench::timeInTurns(
                r, at(2), [&] { lines = steps.details(); }, at(3),
                [&] { run.floor.details(run.hundred); });
            steps.leave();
        }
        state.SetIterationTime(enter.median() / 1000);
    }
    state.counters["invoices"] = invoices;
    state.counters["lines_shown"] = lines;
    bench::report(state, "enter", enter);
    bench::report(state, "enter_floor", enterFloor);
    bench::reportRatio(state, "enter_ratio", enter, enterFloor);
    bench::report(state, "details", details);
    bench::report(state, "details_floor", detailsFloor);
    bench::reportRatio(state, "details_ratio", details, detailsFloor);
}

// The data module's reads behind the module, without a form: the header
// table whole and the lines of the invoice it starts on; then the
// 100-line invoice made current, which reads its lines.
void BM_InvoiceTables(benchmark::State& state) {
    Run run("trade_tables.zqv");
    if (!run.open(state)) {
        return;
    }
    Tdm& d = dm();
    measure(state, run,
            {[&d] {
                 d.OpenInvoiceTables();
                 d.tblInvoiceDetail.recordCount();
                 return d.tblInvoice.recordCount();
             },
             [&d] {
                 d.tblInvoice.last();
                 return d.tblInvoiceDetail.recordCount();
             },
             [&d] { d.tblInvoice.first(); }});
}

BENCHMARK(BM_InvoiceTables)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

#ifdef TALLIVEX_BENCH_TRADE_FORMS
// What the user waits for in the main window: from the menu's click on
// Invoice to the list painted, and from Details on the 100-line invoice
// (picked in the list) to the document painted. Each repetition enters
// from the information page and goes back there.
void BM_InvoiceModule(benchmark::State& state) {
    Run run("trade_forms.zqv");
    TfrmMain& frm = *run.program.frm;
    RegisterTradeDocumentForms(frm.Registry());
    if (!run.open(state)) {
        return;
    }
    frm.show();
    frm.ShowModule(9);
    if (frm.Switcher().FormAs<TfrmInvoice>(9) == nullptr) {
        state.SkipWithError("the invoice module did not open");
        return;
    }
    frm.ShowModule(13);
    QApplication::processEvents();
    measure(state, run,
            {[&frm] {
                 frm.ShowModule(9);
                 QApplication::processEvents();
                 return dm().tblInvoice.recordCount();
             },
             [&frm] {
                 dm().tblInvoice.last();
                 frm.Switcher().FormAs<TfrmInvoice>(9)->tbEditClick();
                 QApplication::processEvents();
                 return dm().tblInvoiceDetail.recordCount();
             },
             [&frm] {
                 frm.ShowModule(13);
                 QApplication::processEvents();
             }});
}

BENCHMARK(BM_InvoiceModule)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
#endif

}  // namespace

// trade_save_bench.cpp: a second workstation's process when the arguments
// ask for one (its exit code), else -1.
int runWorkstation(int argc, char** argv);

int main(int argc, char** argv) {
    if (const int workstation = runWorkstation(argc, argv); workstation >= 0) {
        return workstation;
    }
    return bench::runBenchmarks<QApplication>(argc, argv);
}
