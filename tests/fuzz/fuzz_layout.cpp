// The report layout loader and the generator behind it: a stored layout is
// read from the shared company file, so any bytes may reach them. What the
// loader accepts must write and read back, and must generate (over small
// pipelines of every kind of value) without a crash, within the limits of
// one generation.

#include "tests/fuzz/fuzz_target.h"

#include "platform/db/currency.h"
#include "platform/report/layout_json.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <memory>

namespace {

std::vector<std::shared_ptr<report::Pipeline>>& pipelines() {
    static std::vector<std::shared_ptr<report::Pipeline>> list;
    return list;
}

QByteArray smallPicture() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void makePipelines() {
    auto rows = std::make_shared<report::ValuesPipeline>(
        "Rows", QStringList{"DocNo", "Region", "ItemID", "Description", "Qty", "Amount", "TranDate",
                            "Code", "Picture", "Voided"});
    const QByteArray picture = smallPicture();
    for (int i = 0; i < 12; ++i) {
        rows->addRow({QString("INV%1").arg(100 + i / 3), QString("Region %1").arg(i % 4),
                      QString("ITEM-%1").arg(i),
                      QString("A description of item %1, long enough "
                              "to wrap onto a second line")
                          .arg(i),
                      i * 1.5 - 3, QVariant::fromValue(db::Currency::fromRaw(i * 12345 - 20000)),
                      QDate(2024, 1 + i % 12, 1 + i), QString("%1").arg(40000000 + i * 7919),
                      i % 5 == 0 ? QVariant(picture) : QVariant(), i % 2 == 0});
    }
    auto lines = std::make_shared<report::ValuesPipeline>(
        "Lines", QStringList{"DocNo", "Num", "ItemID", "Qty", "ExtPrice"});
    for (int i = 0; i < 30; ++i) {
        lines->addRow({QString("INV%1").arg(100 + i % 4), i, QString("ITEM-%1").arg(i % 7), i % 9,
                       QVariant::fromValue(db::Currency::fromRaw(i * 5000))});
    }
    pipelines() = {rows, lines,
                   report::ValuesPipeline::singleRow(
                       "Company", {{"CompName", "Valdermok Ltd"}, {"Logo", picture}})};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: a fuzzing run ends by exit(), and a Qt application
    // torn down among the static objects leaves its font caches behind.
    static int keptArgc = *argc;
    new QGuiApplication(keptArgc, *argv);
    makePipelines();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray json =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    report::Layout layout;
    if (!report::layoutFromJson(json, &layout)) {
        return 0;
    }
    report::Layout again;
    fuzzExpect(report::layoutFromJson(report::layoutToJson(layout), &again),
               "an accepted layout writes and reads back");

    report::Report rpt(std::move(layout));
    for (const auto& p : pipelines()) {
        rpt.addPipeline(p);
    }
    rpt.setLocale(QLocale::c());
    rpt.setPrintTime(QDateTime(QDate(2024, 6, 30), QTime(12, 0)));
    // Lower than a workstation's, so that each input takes little time;
    // what stops at them is what stops at the real ones, sooner.
    report::GenerationLimits limits;
    limits.pages = 200;
    limits.bands = 20000;
    limits.items = 200000;
    rpt.setLimits(limits);
    try {
        const auto doc = rpt.generate();
        fuzzExpect(doc && doc->pageCount() >= 1, "a generated report has a page");
    } catch (const report::ReportError&) {
        // Beyond the limits: told, not a fault.
    }
    return 0;
}
