/*
 * Checks the registry of factory layouts, the writing of those layouts into a template database,
 * and the saving and loading of single layouts by report name. Most comparisons go through
 * layoutToJson, so two layouts count as equal when their JSON is byte for byte the same. The later
 * tests build a sample report form over an open company file and vary what its Invoice row holds.
 * The form must take the stored layout when it can be read and otherwise keep the one it was built
 * with, which the layout's title reveals.
 */
#include "reports/template_store.h"

#include "data/exceptions.h"
#include "platform/report/report.h"
#include "tests/reports/reports_test_support.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

using reportstest::CatalogLayout;
using reportstest::InvoiceLayout;
using reportstest::TitleOf;

// The column name is pasted into the identifier because it cannot be bound; the ItemID is bound.
QVariant Column(db::Connection& c, const QString& column, int itemId) {
    return c.scalar(
        QStringLiteral("SELECT \"%1\" FROM \"ReportItem\" WHERE \"ItemID\" = ?").arg(column),
        {itemId});
}

// Invoice goes in before Catalog, yet Names gives Catalog first, which the registry test relies
// on.
TFactoryLayouts Samples() {
    TFactoryLayouts layouts;
    layouts.Register(QStringLiteral("Invoice"), &InvoiceLayout);
    layouts.Register(QStringLiteral("Catalog"), &CatalogLayout);
    return layouts;
}

// ---------------------------------------------------------------- registry

TEST(FactoryLayouts, TakeOnlyTheProgramsTemplateNamesAndEachOnce) {
    TFactoryLayouts layouts = Samples();
    EXPECT_EQ(layouts.Names(), (QStringList{"Catalog", "Invoice"}));
    EXPECT_EQ(layouts.Find(QStringLiteral("INVOICE")), &InvoiceLayout);
    EXPECT_EQ(layouts.Find(QStringLiteral("Labels")), nullptr);
    // Names are compared without regard to case, so "invoice" is a duplicate of "Invoice" even
    // with another layout function. The next two calls are refused for an unknown name and for a
    // null function.
    EXPECT_THROW(layouts.Register(QStringLiteral("invoice"), &CatalogLayout), EValdermok);
    EXPECT_THROW(layouts.Register(QStringLiteral("Invoices"), &InvoiceLayout), EValdermok);
    EXPECT_THROW(layouts.Register(QStringLiteral("Labels"), nullptr), EValdermok);
    // The three refused calls left nothing behind.
    EXPECT_EQ(layouts.Names().size(), 2);
}

// Reads the template file in the system folder, which must exist before the test runs. A layout
// function changed without rebuilding that file makes the comparison fail.
TEST(FactoryLayouts, TheBuiltTemplateHoldsEveryRegisteredLayout) {
    TFactoryLayouts layouts;
    RegisterFactoryLayouts(layouts);
    db::Connection templ;
    templ.open(QDir(testsupport::systemFolder()).filePath(QStringLiteral("zqv.zqt")));
    for (const QString& name : layouts.Names()) {
        const QByteArray stored = ReadStoredLayout(templ, name);
        EXPECT_EQ(stored, report::layoutToJson(layouts.Find(name)())) << name.toStdString();
    }
}

// ---------------------------------------------------------------- writing the template

class TemplateFile : public ::testing::Test {
  protected:
    TemplateFile() { testsupport::makeCompanyFile(dir.file(QStringLiteral("zqv.zqt")), templ); }
    // Declared before templ, since members are destroyed in reverse order and the connection has
    // to go before the folder holding its file.
    testsupport::TempDir dir;
    db::Connection templ;
};

TEST_F(TemplateFile, FactoryLayoutsFillTemplateSizeAndModifiedOfTheirRowsOnly) {
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    WriteFactoryLayouts(templ, Samples());
    const QByteArray invoice = report::layoutToJson(InvoiceLayout());
    EXPECT_EQ(Column(templ, QStringLiteral("Template"), 8).toByteArray(), invoice);
    EXPECT_EQ(Column(templ, QStringLiteral("Size"), 8).toInt(), invoice.size());
    EXPECT_GE(Column(templ, QStringLiteral("Modified"), 8).toDateTime(), before);
    EXPECT_EQ(Column(templ, QStringLiteral("Template"), 2).toByteArray(),
              report::layoutToJson(CatalogLayout()));
    EXPECT_TRUE(Column(templ, QStringLiteral("Template"), 1).isNull());  // Labels
    // Layouts are written into rows that already exist, so the count stays at 41.
    EXPECT_EQ(templ.scalar(QStringLiteral("SELECT COUNT(*) FROM \"ReportItem\"")).toInt(), 41);
}

// Catalog has its row and is written before the missing Invoice is noticed. Its Template must be
// null again afterwards, which shows that all layouts share one transaction.
TEST_F(TemplateFile, ALayoutWithoutItsRowFailsTheBuildAndWritesNone) {
    templ.exec(QStringLiteral("DELETE FROM \"ReportItem\" WHERE \"Name\" = 'Invoice'"));
    EXPECT_THROW(WriteFactoryLayouts(templ, Samples()), EValdermok);
    EXPECT_TRUE(Column(templ, QStringLiteral("Template"), 2).isNull());  // Catalog, written first
    EXPECT_FALSE(templ.inTransaction());
}

// ---------------------------------------------------------------- stored layouts

TEST_F(TemplateFile, ASavedLayoutLoadsBackWholeByItsNameInAnyCase) {
    // The margins and the extra label make this differ from the built-in invoice, so loading the
    // built-in one by mistake would be noticed.
    report::Layout designed = InvoiceLayout();
    designed.page.setMargins(10, 12, 14, 16);
    designed.body.detail.addLabel(QStringLiteral("pplblAdded"), QStringLiteral("Added"),
                                  QRectF(5, 5, 20, 5));
    ASSERT_TRUE(SaveStoredLayout(templ, QStringLiteral("invoice"), designed));
    EXPECT_EQ(Column(templ, QStringLiteral("Size"), 8).toInt(),
              report::layoutToJson(designed).size());
    EXPECT_FALSE(Column(templ, QStringLiteral("Modified"), 8).isNull());

    // Starts out with the catalogue's layout, so equality afterwards can only come from the load.
    // The layout was saved as "invoice" and is asked for as "INVOICE".
    report::Report rpt(CatalogLayout());
    ASSERT_TRUE(LoadStoredLayout(templ, QStringLiteral("INVOICE"), rpt));
    EXPECT_EQ(report::layoutToJson(rpt.layout()), report::layoutToJson(designed));

    // No row of that name: nothing is added, nothing is loaded.
    templ.exec(
        QStringLiteral("UPDATE \"ReportItem\" SET \"Name\" = 'Old Invoice' "
                       "WHERE \"ItemID\" = 8"));
    // A missing row is reported by false and not by an exception.
    EXPECT_FALSE(SaveStoredLayout(templ, QStringLiteral("Invoice"), designed));
    EXPECT_FALSE(LoadStoredLayout(templ, QStringLiteral("Invoice"), rpt));
    EXPECT_EQ(templ.scalar(QStringLiteral("SELECT COUNT(*) FROM \"ReportItem\"")).toInt(), 41);
}

// A report form built while a company file is open: the stored layout when
// it can be read, else its own, without a word.
struct StoredCase {
    const char* what;
    QByteArray stored;       // Template of the Invoice row; null: left empty
    bool renameRow = false;  // the row's Name was changed
    QString expectedTitle;   // of the layout the form ends up with
};

void PrintTo(const StoredCase& c, std::ostream* os) {
    *os << c.what;
}

class ReportFormCreation : public reportstest::ProgramFixture,
                           public ::testing::WithParamInterface<StoredCase> {};

TEST_P(ReportFormCreation, LoadsTheStoredLayoutOrKeepsItsOwnSilently) {
    Tdm& dm = OpenCompany();
    const StoredCase& c = GetParam();
    // A null array skips the update and leaves the row as the company file was made.
    if (!c.stored.isNull()) {
        dm.InvDatabase.exec(
            QStringLiteral("UPDATE \"ReportItem\" SET \"Template\" = ? WHERE \"ItemID\" = 8"),
            {c.stored});
    }
    if (c.renameRow) {
        dm.InvDatabase.exec(QStringLiteral(
            "UPDATE \"ReportItem\" SET \"Name\" = 'My Invoice' WHERE \"ItemID\" = 8"));
    }
    // Built after the updates, because the form looks for its stored layout while it is being
    // constructed.
    reportstest::TfrmSampleView form(QStringLiteral("Invoice"), &InvoiceLayout, 1);
    EXPECT_EQ(TitleOf(form.Report().layout()), c.expectedTitle);
    // The flag is derived from the title: "Designed" means the stored layout was loaded, "Built-in
    // invoice" means it was not.
    EXPECT_EQ(form.StoredLayoutLoaded(), c.expectedTitle != QStringLiteral("Built-in invoice"));
    // Whatever it holds, the report prints.
    EXPECT_EQ(form.PrintToScreen()->pageCount(), 1);
}

QByteArray Designed() {
    return report::layoutToJson(reportstest::LinesLayout(QStringLiteral("Designed"), false));
}

// Half of a JSON object has no closing brace, so the case cut short fails to parse. The array of
// the wrong shape parses but is no layout. The renamed row holds a good layout that the name
// Invoice no longer finds.
INSTANTIATE_TEST_SUITE_P(
    Table, ReportFormCreation,
    ::testing::Values(
        StoredCase{"a stored layout", Designed(), false, QStringLiteral("Designed")},
        StoredCase{"no layout stored", QByteArray(), false, QStringLiteral("Built-in invoice")},
        StoredCase{"not JSON", QByteArray("{\"page\": [1, 2"), false,
                   QStringLiteral("Built-in invoice")},
        StoredCase{"JSON of the wrong shape", QByteArray("[\"a\", 1]"), false,
                   QStringLiteral("Built-in invoice")},
        StoredCase{"a stored layout cut short", Designed().left(Designed().size() / 2), false,
                   QStringLiteral("Built-in invoice")},
        StoredCase{"the row renamed", Designed(), true, QStringLiteral("Built-in invoice")}));

// With no company file open there is nowhere to look for a stored layout, and building the form
// must still succeed.
TEST(ReportFormWithoutCompany, KeepsItsOwnLayout) {
    reportstest::TfrmSampleView form(QStringLiteral("Catalog"), &CatalogLayout, 2);
    EXPECT_FALSE(form.StoredLayoutLoaded());
    EXPECT_EQ(TitleOf(form.Report().layout()), QStringLiteral("Built-in catalogue"));
}

}  // namespace
