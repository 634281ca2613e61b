// The report engine on a 1,000-line grouped report: generating its pages
// (two passes, since it prints "Page X of Y") and writing them as PDF. And
// the print-outs on a generated company: an invoice of 1,000 lines through
// the invoice's layout, hooks and print-out queries, and a sheet of 5,000
// barcode labels, each generated and written as PDF beside that report.

#include "bench/bench_main.h"
#include "bench/bench_support.h"
#include "data/query_texts.h"
#include "platform/db/connection.h"
#include "platform/db/currency.h"
#include "platform/db/dataset.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "platform/report/report_export.h"
#include "reports/document_printouts.h"
#include "reports/listing_printouts.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

using namespace report;

// With 20 groups, each region gets 50 of these lines. The print-out benchmarks use the same
// 1,000-line report as their reference, so a change here also moves their ratios.
constexpr int kLines = 1000;
constexpr int kGroups = 20;

// Builds `count` rows in memory, computed from the row index alone, so every run prints the same
// data. Rows come out ordered by region, so each region is one unbroken stretch. A count of zero
// gives no rows and never reaches the division by `count`.
std::shared_ptr<ValuesPipeline> lines(int count = kLines) {
    auto p = std::make_shared<ValuesPipeline>(
        "Lines", QStringList{"Region", "DocNo", "ItemID", "ItemDesc", "Qty", "UPrice", "ExtPrice"});
    for (int i = 0; i < count; ++i) {
        const int qty = 1 + i % 17;
        // The raw price runs from 10000 to 909999: i = 1 gives 17919, and i = 114 gives 902766 %
        // 900000 + 10000 = 12766. The product is an int, so it fits up to i = 271181; the largest
        // report here, 100,000 lines, stays well below that.
        const db::Currency price = db::Currency::fromRaw(10000 + (i * 7919) % 900000);
        p->addRow({QString("Region %1").arg(i * kGroups / count, 2, 10, QChar('0')),
                   QString("INV%1").arg(10000 + i / 4),
                   QString("ITEM-%1").arg(i % 350, 4, 10, QChar('0')),
                   QString("Description of item %1 with some words").arg(i % 350), qty,
                   QVariant::fromValue(price), QVariant::fromValue(price.times(qty))});
    }
    return p;
}

// The one layout behind all the grouped-report benchmarks and the reference of the print-outs. Its
// field names and the pipeline name "Lines" have to match what lines() supplies.
Layout layout() {
    Layout l;
    l.name = "rptBench";
    l.units = Units::Inches;
    l.page.setMargins(8.89, 6.35, 6.35, 6.35);
    Section& body = l.body;
    body.pipeline = "Lines";
    Band& header = body.ensurePageHeader(inches(0.9));
    header.addLabel("lblTitle", "Sales Lines", inchRect(0, 0, 3, 0.3)).font.pointSize = 16;
    // The page count is known only once all pages are laid out, so taking this field away would
    // change the work that is measured, not just the look of the page.
    header.addSystemValue("sysPage", SystemValueKind::PageNumberOfCount, inchRect(5.5, 0, 1.8, 0.2))
        .hAlign = HAlign::Right;
    header.addSystemValue("sysDate", SystemValueKind::Date, inchRect(5.5, 0.2, 1.8, 0.2)).hAlign =
        HAlign::Right;
    auto& bar = header.addShape("shpHeader", ShapeKind::RoundRect, inchRect(0, 0.6, 7.4, 0.25));
    bar.brush = QColor(0, 0, 128);
    // The captions are white and readable only over the dark bar: they span 0.63 to 0.83 inches,
    // inside the bar's 0.6 to 0.85. Move the two together.
    for (const auto& [text, left] : std::vector<std::pair<QString, double>>{{"Doc No", 0.05},
                                                                            {"Item ID", 1.0},
                                                                            {"Description", 2.0},
                                                                            {"Qty", 4.8},
                                                                            {"Unit Price", 5.5},
                                                                            {"Extended", 6.4}}) {
        auto& caption = header.addLabel("lbl" + text, text, inchRect(left, 0.63, 1, 0.2));
        caption.color = Qt::white;
        caption.font.bold = true;
    }
    Group& g = body.addGroup("grpRegion", "Region");
    // A region may break across pages. At 100,000 lines a region has 5,000 detail lines of 0.2
    // inches, 1,000 inches in all, which no single page could hold.
    g.keepTogether = false;
    g.header.height = inches(0.3);
    g.header.addDBText("dbRegion", "", "Region", inchRect(0, 0.05, 3, 0.2)).font.bold = true;
    body.detail.height = inches(0.2);
    body.detail.addDBText("dbDoc", "", "DocNo", inchRect(0.05, 0, 0.9, 0.2));
    body.detail.addDBText("dbItem", "", "ItemID", inchRect(1.0, 0, 1.0, 0.2));
    body.detail.addDBText("dbDesc", "", "ItemDesc", inchRect(2.0, 0, 2.7, 0.2));
    auto& qty = body.detail.addDBText("dbQty", "", "Qty", inchRect(4.6, 0, 0.5, 0.2));
    qty.hAlign = HAlign::Right;
    // The part after the semicolon is for negative values, printed in parentheses. Quantities show
    // decimals only where there are any, while the money columns always show two.
    qty.displayFormat = "#,0.##########;(#,0.##########)";
    auto& price = body.detail.addDBText("dbPrice", "", "UPrice", inchRect(5.2, 0, 1.0, 0.2));
    price.hAlign = HAlign::Right;
    price.displayFormat = "#,0.00;(#,0.00)";
    auto& ext = body.detail.addDBText("dbExt", "", "ExtPrice", inchRect(6.3, 0, 1.1, 0.2));
    ext.hAlign = HAlign::Right;
    ext.displayFormat = "#,0.00;(#,0.00)";
    g.footer.height = inches(0.3);
    g.footer.addLabel("lblTotal", "Total :", inchRect(5.2, 0.05, 1, 0.2));
    auto& total = g.footer.addCalc("calcTotal", Aggregate::Sum, "", "ExtPrice",
                                   inchRect(6.3, 0.05, 1.1, 0.2));
    // The sum starts again with each region; `resetGroup` refers to the group by the name given to
    // addGroup, so the two strings must stay equal. The grand total in the summary sets no reset
    // group.
    total.reset = ResetKind::Group;
    total.resetGroup = "grpRegion";
    total.displayFormat = "$#,0.00;($#,0.00)";
    total.hAlign = HAlign::Right;
    Band& summary = body.ensureSummary(inches(0.4));
    summary.addLabel("lblGrand", "Grand Total :", inchRect(4.8, 0.1, 1.4, 0.2)).font.bold = true;
    auto& grand =
        summary.addCalc("calcGrand", Aggregate::Sum, "", "ExtPrice", inchRect(6.3, 0.1, 1.1, 0.2));
    grand.displayFormat = "$#,0.00;($#,0.00)";
    grand.hAlign = HAlign::Right;
    Band& footer = body.ensurePageFooter(inches(0.3));
    footer.addLabel("lblSign", "Authorised Signature :", inchRect(0, 0.05, 2, 0.2));
    return l;
}

// The layout and the rows are built before the loop and the same report is generated again on each
// pass, so only generate() and the release of its document are timed.
void BM_GenerateGroupedReport(benchmark::State& state) {
    Report rpt(layout());
    rpt.addPipeline(lines());
    int pages = 0;
    for (auto _ : state) {
        auto doc = rpt.generate();
        pages = doc->pageCount();
        benchmark::DoNotOptimize(doc);
    }
    state.counters["pages"] = pages;
    // The library divides a rate counter by the elapsed time, so it needs the pages of all
    // iterations together: 40 pages over 10 iterations in 2 seconds give 200 pages/s.
    state.counters["pages/s"] =
        benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
}
// Without a fixed iteration count the library picks one itself and may call the function several
// times to find it, building the report anew in each call.
BENCHMARK(BM_GenerateGroupedReport)->Unit(benchmark::kMillisecond);

// The same report over 100,000 lines, the most a listing of the program
// prints: it must fit the generator's default limits (it would stop with
// an error otherwise), and this says what it costs.
void BM_GenerateLargestListing(benchmark::State& state) {
    Report rpt(layout());
    rpt.addPipeline(lines(100000));
    int pages = 0;
    for (auto _ : state) {
        try {
            auto doc = rpt.generate();
            pages = doc->pageCount();
            benchmark::DoNotOptimize(doc);
        } catch (const ReportError& e) {
            // SkipWithError only marks the run as failed and does not leave the loop, hence the
            // break. The page counter then stays at 0.
            state.SkipWithError(e.text().toStdString().c_str());
            break;
        }
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_GenerateLargestListing)->Unit(benchmark::kMillisecond)->Iterations(1);

// The pages are generated once, outside the loop, so the time is that of the PDF export alone.
// Each pass writes to the same path, and the temporary folder goes away with `dir`.
void BM_RenderPdf(benchmark::State& state) {
    Report rpt(layout());
    rpt.addPipeline(lines());
    const auto doc = rpt.generate();
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.pdf");
    for (auto _ : state) {
        QString error;
        if (!exportPdf(*doc, path, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
    state.counters["pages"] = doc->pageCount();
    state.counters["pages/s"] = benchmark::Counter(double(doc->pageCount()) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderPdf)->Unit(benchmark::kMillisecond);

// The same report over 10,000 lines as the user waits for it: its pages
// generated, then written as PDF (goal: under a second for both). One
// untimed run first; `generate_*`, `pdf_*` and `total_*` give minimum and
// median milliseconds.
void BM_ReportOf10000LinesWithPdf(benchmark::State& state) {
    Report rpt(layout());
    rpt.addPipeline(lines(10000));
    QTemporaryDir dir;
    const QString path = dir.filePath("lines.pdf");
    bench::Samples generation, pdf, total;
    int pages = 0;
    // Times one generation and one export. The samples are added only after the export succeeded,
    // so a failed run leaves none behind, and `doc` is released after the last clock reading,
    // outside the times. Medians are taken per series and need not add up: generations of 1, 5, 6
    // and exports of 9, 2, 3 have medians 5 and 3, but their totals 10, 7, 9 have median 9.
    const auto run = [&] {
        const double t0 = bench::now();
        const auto doc = rpt.generate();
        const double t1 = bench::now();
        QString error;
        if (!exportPdf(*doc, path, &error)) {
            throw std::runtime_error(error.toStdString());
        }
        const double t2 = bench::now();
        generation.add(t1 - t0);
        pdf.add(t2 - t1);
        total.add(t2 - t0);
        pages = doc->pageCount();
    };
    run();
    // Drops the samples of the warm-up run, which would otherwise count in the minimum and the
    // median.
    generation = pdf = total = {};
    // The registration asks for one iteration, so the repetitions happen in the inner loop. The
    // library's own time column therefore covers all of them together; the counters hold the
    // figures per run.
    for (auto _ : state) {
        for (int r = 0; r < bench::repetitions(5); ++r) {
            run();
        }
    }
    bench::report(state, "generate", generation);
    bench::report(state, "pdf", pdf);
    bench::report(state, "total", total);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ReportOf10000LinesWithPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- the print-outs on a generated company

constexpr int kInvoiceLines = 1000;
// 1,000 items times 5 copies make the 5,000 labels the benchmark is named after.
constexpr int kBarcodeItems = 1000;
constexpr int kBarcodeCopies = 5;

// A fresh copy of the generated company with a further invoice of 1,000
// lines and the first 1,000 items given Code 128 numbers that print their
// digits.
struct PrintOutCompany {
    QString file;
    // The DocNo of the added invoice; the barcode benchmark has no use for it.
    qint64 invoice = 0;
};

// Adds the invoice and the barcode numbers in one transaction, so the thousand inserts are not
// committed one by one. The commit comes before the return because the callers read the file
// through connections of their own.
PrintOutCompany printOutCompany() {
    const QString source =
        bench::companyFile(bench::dataFolder(), bench::companySizeFromEnvironment());
    const QString copy = bench::freshCopy(source, QStringLiteral("printouts.zqv"));
    db::Connection c;
    c.open(copy);
    c.exec(QStringLiteral("BEGIN"));
    // One above the highest number in use; on an empty table MAX is NULL and COALESCE makes the
    // first number 1.
    const qint64 invoice =
        c.scalar(QStringLiteral("SELECT COALESCE(MAX(DocNo), 0) + 1 FROM Invoice")).toLongLong();
    // The gross total and the discount amount go in as 0 and are updated once the lines have been
    // summed. Column names with a percent sign need the quotes.
    c.exec(QStringLiteral(
               "INSERT INTO Invoice (DocNo, Type, ID, TranDate, GrossTotal, Discount, "
               "\"Discount$\", \"Tax1%\", \"Tax2%\", ShpCost, NetTotal, ShowDelAdd, BillingAddr, "
               "DeliveryAddr) VALUES (?, 'C', 'C001', '2002-06-01', 0, 10, 0, 5, 2, 25, 0, 1, "
               "'9 High St', '1 Dock Road')"),
           {invoice});
    // Prepared once and bound again for each line. The eight bound values follow the order of the
    // placeholders; location, factor and unit are fixed in the text.
    db::Statement line(c, QStringLiteral("INSERT INTO InvoiceDetail (DocNo, Num, LocID, ItemID, "
                                         "ItemDesc, Notes, Qty, Factor, UOM, UPrice, ExtPrice) "
                                         "VALUES (?, ?, 'L1', ?, ?, ?, ?, 1, 'PC', ?, ?)"));
    // Summed as Currency and turned into a double only when bound, so the total gathers no
    // floating-point drift over the lines.
    db::Currency gross;
    for (int i = 0; i < kInvoiceLines; ++i) {
        const int qty = 1 + i % 9;
        const db::Currency price = db::Currency::fromRaw(10000 + (i * 7919) % 900000);
        const db::Currency amount = price.times(qty);
        gross += amount;
        line.bindAll({invoice, i + 1, bench::itemId(i),
                      QStringLiteral("Item %1 of the invoice").arg(i + 1),
                      i % 10 == 0 ? QStringLiteral("A note on every tenth line") : QString(), qty,
                      price.toDouble(), amount.toDouble()});
        line.exec();
    }
    // The discount amount is stored negative, and its factor must agree with the 10 written as the
    // invoice's Discount: a gross of 2,000 gives -200.
    const db::Currency discount = -gross.times(0.1L);
    c.exec(QStringLiteral("UPDATE Invoice SET GrossTotal = ?, \"Discount$\" = ? WHERE DocNo = ?"),
           {gross.toDouble(), discount.toDouble(), invoice});
    // substr counts from 1, so the item's first character is dropped: an item X0042 would get
    // 47110042. The limit sits in a subquery because a plain UPDATE takes none in a standard
    // SQLite build, and the ordering makes the choice of items repeatable.
    c.exec(QStringLiteral("UPDATE Item SET BarcodeNo = '4711' || substr(ItemID, 2), BarcodeType = "
                          "1, ReadableBarcodeNo = 1 WHERE ItemID IN (SELECT ItemID FROM Item "
                          "ORDER BY ItemID LIMIT ?)"),
           {kBarcodeItems});
    c.exec(QStringLiteral("COMMIT"));
    return {copy, invoice};
}

// The reference of the same run: the grouped report generated and
// written as PDF.
void referenceRun(Report& grouped, const QString& pdf) {
    const auto doc = grouped.generate();
    QString error;
    exportPdf(*doc, pdf, &error);
}

// Generates `rpt` and writes it as PDF, timed in turns with the reference;
// reports both and their ratio, and the pages.
void timePrintOut(benchmark::State& state, Report& rpt, const char* name) {
    // The reference is the same whichever print-out is measured, so the ratios of different
    // print-outs can be compared with each other.
    Report grouped(layout());
    grouped.addPipeline(lines());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printout.pdf"));
    const QString reference = dir.filePath(QStringLiteral("reference.pdf"));
    bench::Samples measured, floor;
    int pages = 0;
    for (auto _ : state) {
        bench::warmThenTimeInTurns(
            bench::repetitions(5), measured,
            [&] {
                // The document is released before the lambda returns, so its release counts in the
                // time, as it does in referenceRun.
                const auto doc = rpt.generate();
                pages = doc->pageCount();
                QString error;
                if (!exportPdf(*doc, pdf, &error)) {
                    throw std::runtime_error(error.toStdString());
                }
            },
            floor, [&] { referenceRun(grouped, reference); });
    }
    bench::report(state, name, measured);
    bench::report(state, "grouped_and_pdf", floor);
    // Print-out over reference: 300 ms against 150 ms gives 2.
    bench::reportRatio(state, "ratio", measured, floor);
    state.counters["pages"] = pages;
}

void BM_InvoiceOf1000Lines(benchmark::State& state) {
    const PrintOutCompany company = printOutCompany();
    db::Connection c;
    c.open(company.file);
    // The view must have a document print, and the query list below an entry for queInvoice, since
    // both are dereferenced without a further test.
    const docprint::TDocumentPrint& invoice = *docprint::DocumentPrintByView(59);
    const querytext::DocumentReportQuery* texts = nullptr;
    for (const querytext::DocumentReportQuery& q : querytext::documentReportQueries()) {
        if (q.header == QLatin1String("queInvoice")) {
            texts = &q;
        }
    }
    // The print-out's queries as the invoice form prepares them: the one
    // document, its lines following it, the company record.
    db::DataSet header(QStringLiteral("queInvoice"));
    db::DataSet detail(QStringLiteral("queInvoiceDetail"));
    db::DataSet companyRow(QStringLiteral("tblCompany"));
    for (db::DataSet* ds : {&header, &detail, &companyRow}) {
        ds->setConnection(&c);
    }
    // The detail follows the header through the same link column on both sides. The header is
    // opened first, so that its row is there to follow when the detail opens.
    detail.setMaster(&header, texts->link, texts->link);
    // Narrows the header query to the added invoice; the single placeholder is filled by the
    // parameter set next.
    header.setSql(querytext::withCondition(texts->headerSql, QStringLiteral("DocNo = ?")));
    header.setParameters({company.invoice});
    detail.setSql(texts->detailSql);
    companyRow.setSql(QStringLiteral("SELECT * FROM Company"));
    header.open();
    detail.open();
    companyRow.open();
    // Declared after the data sets and the connection because the pipelines hold the data sets'
    // addresses: destruction runs in reverse, so the report goes first. Layout and pipeline names
    // both come from `invoice`, which keeps them in step.
    Report rpt(docprint::DocumentLayout(invoice));
    rpt.addPipeline(std::make_shared<DataSetPipeline>(invoice.HeaderPipeline(), &header));
    rpt.addPipeline(std::make_shared<DataSetPipeline>(invoice.DetailPipeline(), &detail));
    rpt.addPipeline(
        std::make_shared<CurrentRowPipeline>(QStringLiteral("ppDBCompany"), &companyRow));
    // Answers what the hooks ask with constants, so every run prints with the same options. It
    // stays in scope until the timing is over.
    docprint::TDocumentPrintEnv env;
    env.Batch = [] { return true; };
    env.SerialNo = [] { return true; };
    env.Look = [] {
        printout::TPrintLook look;
        look.ShowMascot = look.ReportHighLight = look.LetterHead = true;
        return look;
    };
    env.Memo = [](int, const QString&) { return QString(); };
    // The hooks have to be in place before timePrintOut, where the report is first generated.
    docprint::InstallDocumentHooks(rpt, invoice, env);
    timePrintOut(state, rpt, "invoice");
}
// With the count fixed at one, the company is copied and filled once; a count searched for by the
// library could repeat that set-up. The repetitions are made inside timePrintOut.
BENCHMARK(BM_InvoiceOf1000Lines)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BarcodeSheetOf5000Labels(benchmark::State& state) {
    db::Connection c;
    c.open(printOutCompany().file);
    db::DataSet items(QStringLiteral("queItem"));
    items.setConnection(&c);
    // Leaves out items without a barcode number, the empty ones as well as the NULL ones, for
    // which the comparison is not true.
    items.setSql(QStringLiteral("SELECT * FROM Item WHERE BarcodeNo <> '' ORDER BY ItemID"));
    items.open();
    Report rpt(listprint::BarcodeLayout());
    rpt.addPipeline(std::make_shared<DataSetPipeline>(QLatin1String(listprint::kItems), &items));
    listprint::InstallBarcodeHooks(
        rpt,
        [] {
            listprint::TBarcodeOptions o;
            // The query yields one row per item; the copies turn its 1,000 rows into 5,000 labels.
            o.Copies = kBarcodeCopies;
            o.Readable = true;
            return o;
        },
        [] { return printout::TPrintLook(); });
    timePrintOut(state, rpt, "barcodes");
}
BENCHMARK(BM_BarcodeSheetOf5000Labels)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Painting text in Qt needs a GUI application object for its fonts, so QCoreApplication would not
// do here.
int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
