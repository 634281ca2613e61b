// The factory layouts of every report form: what the build stores in the
// template database, checked against the forms that print them.

#include "analysis/layouts/analysis_layouts.h"
#include "platform/report/layout_json.h"
#include "platform/report/report.h"
#include "reports/crosstab_layouts.h"
#include "reports/document_printouts.h"
#include "reports/engine/crosstab_members.h"
#include "reports/listing_printouts.h"
#include "reports/report_catalogue.h"
#include "reports/restore_reports.h"
#include "reports/template_store.h"
#include "tests/reports/reports_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSet>

namespace {

QString S(const char* text) {
    return QString::fromLatin1(text);
}

// Every pipeline a layout names.
QSet<QString> PipelinesOf(const report::Layout& layout) {
    QSet<QString> names{layout.body.pipeline};
    report::forEachComponent(layout.body, [&names](const report::Section& section,
                                                   const report::Band&, report::Component& c) {
        names << section.pipeline;
        if (auto* t = dynamic_cast<report::TextComponent*>(&c)) {
            names << t->pipeline;
        } else if (auto* i = dynamic_cast<report::ImageComponent*>(&c)) {
            names << i->pipeline;
        } else if (auto* b = dynamic_cast<report::BarcodeComponent*>(&c)) {
            names << b->pipeline;
        } else if (auto* x = dynamic_cast<report::CrossTabComponent*>(&c)) {
            names << x->pipeline;
        } else if (auto* s = dynamic_cast<report::SubReportComponent*>(&c)) {
            names << s->section().pipeline;
        }
    });
    names.remove(QString());
    return names;
}

// The names each report's hooks reach, by template name.
QStringList HookedNames(const QString& templateName) {
    if (const docprint::TDocumentPrint* kind = docprint::DocumentPrintByTemplate(templateName)) {
        return docprint::HookedNames(*kind);
    }
    for (const listprint::TListingReport& listing : listprint::ListingReports()) {
        if (templateName == S(listing.TemplateName)) {
            return listing.HookedNames();
        }
    }
    for (const TCrossTabMember& member : CrossTabMembers()) {
        if (templateName == member.TemplateName) {
            return {S(crosstab_layout::kTitle), S(crosstab_layout::kMascot),
                    S(crosstab_layout::kHeading), S(crosstab_layout::kCrossTab)};
        }
    }
    return {S(analysis_layout::kTitle), S(analysis_layout::kMascot), S(analysis_layout::kHeading)};
}

// Every registered layout: a name of the program's list, stable through
// JSON, generated over empty pipelines without a failure, stored as such
// in the built template database, and holding every component its hooks
// reach. Every report of the list has one.
TEST(FactoryLayouts, EveryRegisteredLayoutIsWhatItsFormPrintsAndTheBuildStores) {
    TFactoryLayouts layouts;
    RegisterFactoryLayouts(layouts);
    db::Connection built;
    built.open(QDir(testsupport::systemFolder()).filePath(S("zqv.zqt")));
    QStringList missing;
    for (const TReportEntry& entry : ReportEntries()) {
        const QString name = S(entry.TemplateName);
        SCOPED_TRACE(name.toStdString());
        const TLayoutBuilder builder = layouts.Find(name);
        if (builder == nullptr) {
            missing << name;
            continue;
        }
        const report::Layout layout = builder();
        const QByteArray json = report::layoutToJson(layout);
        QString error;
        report::Layout back;
        ASSERT_TRUE(report::layoutFromJson(json, &back, &error)) << error.toStdString();
        EXPECT_EQ(report::layoutToJson(back), json);
        EXPECT_EQ(report::layoutToJson(builder()), json) << "the same layout every time";
        EXPECT_EQ(ReadStoredLayout(built, name), json);

        report::Report rpt(layout);
        for (const QString& pipeline : PipelinesOf(layout)) {
            rpt.addPipeline(std::make_shared<report::ValuesPipeline>(pipeline, QStringList()));
        }
        EXPECT_NO_THROW(rpt.generate());

        for (const QString& hooked : HookedNames(name)) {
            EXPECT_TRUE(layout.component(hooked) != nullptr || layout.band(hooked) != nullptr)
                << hooked.toStdString();
        }
    }
    EXPECT_TRUE(missing.isEmpty())
        << "without a factory layout: " << missing.join(S(", ")).toStdString();
}

// A rule drawn along a column's edge must not run through the caption of
// the column beside it: drawn after the caption (and white where the
// layout has no coloured bars), it wiped out the last letter ("Tax" lost
// its "x" on every priced print-out).
TEST(FactoryLayouts, NoRuleRunsThroughACaption) {
    TFactoryLayouts layouts;
    RegisterFactoryLayouts(layouts);
    for (const TReportEntry& entry : ReportEntries()) {
        const TLayoutBuilder builder = layouts.Find(S(entry.TemplateName));
        if (builder == nullptr) {
            continue;
        }
        const report::Layout layout = builder();
        report::forEachBand(layout.body, [&](const report::Section&, report::Band& band) {
            for (const auto& line : band.components) {
                const auto* rule = dynamic_cast<const report::LineComponent*>(line.get());
                if (rule == nullptr) {
                    continue;
                }
                const QRectF r = rule->rect();
                const bool upright = rule->position == report::LinePosition::Left ||
                                     rule->position == report::LinePosition::Right;
                const double at = rule->position == report::LinePosition::Left    ? r.left()
                                  : rule->position == report::LinePosition::Right ? r.right()
                                  : rule->position == report::LinePosition::Top   ? r.top()
                                                                                  : r.bottom();
                for (const auto& other : band.components) {
                    if (other->kind() != report::ComponentKind::Label) {
                        continue;
                    }
                    const QRectF box = other->rect();
                    // The rule's own extent must meet the caption's box ...
                    const bool meets = upright ? r.top() < box.bottom() && box.top() < r.bottom()
                                               : r.left() < box.right() && box.left() < r.right();
                    // ... and its line lie inside the box (on its edge
                    // it only touches it).
                    const double from = upright ? box.left() : box.top();
                    const double to = upright ? box.right() : box.bottom();
                    EXPECT_FALSE(meets && at > from + 1e-6 && at < to - 1e-6)
                        << entry.TemplateName << ": " << rule->name.toStdString()
                        << " runs through " << other->name.toStdString();
                }
            }
        });
    }
}

// A redesigned report put back from the template is its factory layout.
class RestoredReport : public reportstest::ProgramFixture {};

TEST_F(RestoredReport, EqualsItsFactoryLayout) {
    TFactoryLayouts layouts;
    RegisterFactoryLayouts(layouts);
    MakeTemplate(layouts);
    Tdm& data = OpenCompany();
    const docprint::TDocumentPrint& invoice = *docprint::DocumentPrintByView(59);
    report::Layout redesigned = docprint::DocumentLayout(invoice);
    redesigned.title = S("Redesigned");
    ASSERT_TRUE(SaveStoredLayout(data.InvDatabase, S("Invoice"), redesigned));
    db::Connection templ;
    templ.open(context.paths->TemplateFile);
    const TReportEntry* entry = FindReportByTemplateName(S("Invoice"));
    ASSERT_NE(entry, nullptr);
    RestoreFactoryReports(data.InvDatabase, templ, {entry->ListIndex});
    EXPECT_EQ(ReadStoredLayout(data.InvDatabase, S("Invoice")),
              report::layoutToJson(docprint::DocumentLayout(invoice)));
}

}  // namespace
