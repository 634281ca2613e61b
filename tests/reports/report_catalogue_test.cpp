/*
 * Cross-checks the report list against the seeded database rows and the module table, then checks
 * the e-mail titles against the modules that count as report views.
 */
#include "reports/report_catalogue.h"

#include "app/module_table.h"
#include "data/schema.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// The list is written out by hand beside two other tables that name the
// same reports; a slip in one of them would restore or design the wrong
// report.
TEST(ReportCatalogue, AgreesWithTheSeededRowsAndTheModuleTable) {
    const auto reports = ReportEntries();
    ASSERT_EQ(reports.size(), schema::factoryReports().size());
    QSet<int> itemIds;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const TReportEntry& r = reports[i];
        SCOPED_TRACE(r.Caption);
        EXPECT_EQ(r.ListIndex, int(i));
        // Collected to expose duplicates: a repeated ID would leave the set smaller than the list.
        itemIds.insert(r.ItemID);
        bool seeded = false;
        for (const schema::ReportItemSeed& seed : schema::factoryReports()) {
            // ID and name must match in the same seed row; each found in a different row is not
            // enough.
            seeded |= seed.itemId == r.ItemID && QLatin1String(seed.name) == r.TemplateName;
        }
        EXPECT_TRUE(seeded) << r.ItemID << " " << r.TemplateName;
        EXPECT_EQ(ModuleInfo(r.DesignerCode).Kind, TModuleKind::DesignerCode);
        EXPECT_EQ(ModuleFormName(r.DesignerCode), QLatin1String(r.FormClass));
        // Comparing addresses proves that the lookup ignores case and returns this very entry, not
        // an earlier one with the same template name.
        EXPECT_EQ(FindReportByTemplateName(QString::fromLatin1(r.TemplateName).toUpper()), &r);
    }
    EXPECT_EQ(itemIds.size(), 41);
}

TEST(ReportCatalogue, EveryReportViewHasAnEmailTitleAndNothingElseHasOne) {
    int titled = 0;
    for (int module = 0; module <= 160; ++module) {
        const QString title = ReportEmailTitle(module);
        EXPECT_EQ(!title.isEmpty(), IsReportView(module)) << module;
        titled += title.isEmpty() ? 0 : 1;
    }
    // The loop would still pass if a module lost both its title and its report-view status; the
    // fixed total catches that.
    EXPECT_EQ(titled, 42);
    EXPECT_EQ(ReportEmailTitle(74), QStringLiteral("Multi-Dimensional Stock Movement Analysis"));
    EXPECT_EQ(ReportEmailTitle(158), QStringLiteral("Write-Off Cross-Tab Analysis"));
}

}  // namespace
