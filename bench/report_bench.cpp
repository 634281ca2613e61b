// The report engine on a 1,000-line grouped report: generating its pages
// (two passes, since it prints "Page X of Y") and writing them as PDF.

#include "platform/db/currency.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "platform/report/report_export.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

namespace {

using namespace report;

constexpr int kLines = 1000;
constexpr int kGroups = 20;

std::shared_ptr<ValuesPipeline> lines(int count = kLines) {
    auto p = std::make_shared<ValuesPipeline>(
        "Lines", QStringList{"Region", "DocNo", "ItemID", "ItemDesc", "Qty", "UPrice", "ExtPrice"});
    for (int i = 0; i < count; ++i) {
        const int qty = 1 + i % 17;
        const db::Currency price = db::Currency::fromRaw(10000 + (i * 7919) % 900000);
        p->addRow({QString("Region %1").arg(i * kGroups / count, 2, 10, QChar('0')),
                   QString("INV%1").arg(10000 + i / 4),
                   QString("ITEM-%1").arg(i % 350, 4, 10, QChar('0')),
                   QString("Description of item %1 with some words").arg(i % 350), qty,
                   QVariant::fromValue(price), QVariant::fromValue(price.times(qty))});
    }
    return p;
}

Layout layout() {
    Layout l;
    l.name = "rptBench";
    l.units = Units::Inches;
    l.page.setMargins(8.89, 6.35, 6.35, 6.35);
    Section& body = l.body;
    body.pipeline = "Lines";
    Band& header = body.ensurePageHeader(inches(0.9));
    header.addLabel("lblTitle", "Sales Lines", inchRect(0, 0, 3, 0.3)).font.pointSize = 16;
    header.addSystemValue("sysPage", SystemValueKind::PageNumberOfCount, inchRect(5.5, 0, 1.8, 0.2))
        .hAlign = HAlign::Right;
    header.addSystemValue("sysDate", SystemValueKind::Date, inchRect(5.5, 0.2, 1.8, 0.2)).hAlign =
        HAlign::Right;
    auto& bar = header.addShape("shpHeader", ShapeKind::RoundRect, inchRect(0, 0.6, 7.4, 0.25));
    bar.brush = QColor(0, 0, 128);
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
    g.keepTogether = false;
    g.header.height = inches(0.3);
    g.header.addDBText("dbRegion", "", "Region", inchRect(0, 0.05, 3, 0.2)).font.bold = true;
    body.detail.height = inches(0.2);
    body.detail.addDBText("dbDoc", "", "DocNo", inchRect(0.05, 0, 0.9, 0.2));
    body.detail.addDBText("dbItem", "", "ItemID", inchRect(1.0, 0, 1.0, 0.2));
    body.detail.addDBText("dbDesc", "", "ItemDesc", inchRect(2.0, 0, 2.7, 0.2));
    auto& qty = body.detail.addDBText("dbQty", "", "Qty", inchRect(4.6, 0, 0.5, 0.2));
    qty.hAlign = HAlign::Right;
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
    state.counters["pages/s"] =
        benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
}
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
            state.SkipWithError(e.text().toStdString().c_str());
            break;
        }
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_GenerateLargestListing)->Unit(benchmark::kMillisecond)->Iterations(1);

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

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Reports measure text with real fonts: a GUI application, no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
