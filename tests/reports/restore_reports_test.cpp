/*
 * Checks that factory report layouts can be put back into a company file, first through
 * RestoreFactoryReports and then through RestoreTickedReports, which adds the message boxes. The
 * fixture builds a template database with two factory layouts, opens a company file and overwrites
 * its report rows with the marker bytes {}, so that a restored row stands out. Each table case
 * alters one of the two databases, restores a single list index and compares the outcome with the
 * template. The remaining tests make the update of one row fail, or take the template away, and
 * expect the company's rows to keep their markers.
 */
#include "reports/restore_reports.h"

#include "data/exceptions.h"
#include "data/messages.h"
#include "platform/os/message_service.h"
#include "tests/reports/reports_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using os::MessageResult;
using os::ShownMessage;
using reportstest::CatalogLayout;
using reportstest::InvoiceLayout;

// List indexes of the designer module's list.
constexpr int kCatalog = 0;   // ItemID 2
constexpr int kLabels = 2;    // ItemID 1
constexpr int kInvoice = 14;  // ItemID 8

const QString kRestart = QStringLiteral(
    "You have to exit and restart Valdermok Tallivex 2001 in order to make those newly restored "
    "reports effective.");
const QString kAsk = QStringLiteral(
    "Are you sure that you want to restore the selected reports to the default format?");

// A company file whose reports were redesigned, and the template with the
// factory layouts of the catalogue and the invoice.
class Restore : public reportstest::ProgramFixture {
  protected:
    void SetUp() override {
        TFactoryLayouts factory;
        factory.Register(QStringLiteral("Catalog"), &CatalogLayout);
        factory.Register(QStringLiteral("Invoice"), &InvoiceLayout);
        MakeTemplate(factory);
        Tdm& dm = OpenCompany();
        company = &dm.InvDatabase;
        // X'7B7D' is the two bytes {}, hence Size 2. The folder, type and deletion date are values
        // the tests look for afterwards, to see that a restore leaves those columns alone.
        company->exec(QStringLiteral(
            "UPDATE \"ReportItem\" SET \"Template\" = X'7B7D', \"Size\" = 2, \"FolderID\" = 5, "
            "\"ItemType\" = 7, \"Deleted\" = '2001-02-03 04:05:06'"));
        // MakeTemplate has to come first, as this opens the file it made. The connection is
        // separate from dm.InvTemplate, which the button tests expect to find closed.
        templ.open(context.paths->TemplateFile);
    }

    // A column name cannot be bound as a parameter, so it is pasted into the quoted identifier;
    // pass literal names only.
    QVariant Value(const QString& column, int itemId) {
        return company->scalar(
            QStringLiteral("SELECT \"%1\" FROM \"ReportItem\" WHERE \"ItemID\" = ?").arg(column),
            {itemId});
    }
    QByteArray Factory(int itemId) {
        return templ
            .scalar(QStringLiteral("SELECT \"Template\" FROM \"ReportItem\" WHERE \"ItemID\" = ?"),
                    {itemId})
            .toByteArray();
    }
    int Rows() {
        return company->scalar(QStringLiteral("SELECT COUNT(*) FROM ReportItem")).toInt();
    }

    // Points into the Tdm and is not owned here; null until SetUp has opened the company.
    db::Connection* company = nullptr;
    db::Connection templ;
};

struct MatchCase {
    const char* what;
    // Runs after SetUp, so it alters databases that are already filled and open.
    std::function<void(db::Connection& company, db::Connection& templ)> prepare;
    // A position in the designer module's list, not an ItemID: the invoice is 14 here and 8 in the
    // table.
    int listIndex;
    TRestoreMatch match;
    int restoredItemId;  // the company row that must hold the factory layout; 0: none
    int factoryItemId;   // the template row it comes from
};

// Found by GoogleTest through argument lookup, so a failing case is reported by its description.
void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.what;
}

class RestoreMatches : public Restore, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(RestoreMatches, CopyNameSizeAndLayoutOfTheFactoryRowAndNothingElse) {
    const MatchCase& c = GetParam();
    c.prepare(*company, templ);
    const int rows = Rows();
    // One second of slack, so that a Modified stamp kept without fractions of a second does not
    // look earlier than the start.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    // One result is returned for each index passed in.
    EXPECT_EQ(RestoreFactoryReports(*company, templ, {c.listIndex}),
              std::vector<TRestoreMatch>{c.match});

    EXPECT_EQ(Rows(), rows) << "never adds rows";
    if (c.restoredItemId != 0) {
        const int id = c.restoredItemId;
        EXPECT_EQ(Value(QStringLiteral("Template"), id).toByteArray(), Factory(c.factoryItemId));
        EXPECT_EQ(Value(QStringLiteral("Size"), id).toInt(), Factory(c.factoryItemId).size());
        EXPECT_EQ(Value(QStringLiteral("Name"), id).toString(),
                  templ
                      .scalar(QStringLiteral("SELECT Name FROM ReportItem WHERE ItemID = ?"),
                              {c.factoryItemId})
                      .toString());
        EXPECT_GE(Value(QStringLiteral("Modified"), id).toDateTime(), before);
        // Kept as they were.
        EXPECT_EQ(Value(QStringLiteral("FolderID"), id).toInt(), 5);
        EXPECT_EQ(Value(QStringLiteral("ItemType"), id).toInt(), 7);
        EXPECT_EQ(Value(QStringLiteral("Deleted"), id).toDateTime(),
                  QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    }
    // Only that row changed.
    EXPECT_EQ(
        company->scalar(QStringLiteral("SELECT COUNT(*) FROM ReportItem WHERE Template <> X'7B7D'"))
            .toInt(),
        c.restoredItemId != 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RestoreMatches,
    ::testing::Values(
        MatchCase{"by ItemID, a renamed row gets its name back",
                  [](db::Connection& c, db::Connection&) {
                      c.exec(QStringLiteral(
                          "UPDATE ReportItem SET Name = 'My Catalog' WHERE ItemID = 2"));
                  },
                  kCatalog, TRestoreMatch::ByItemID, 2, 2},
        MatchCase{"by name, letter case ignored, when the row lost its ItemID",
                  [](db::Connection& c, db::Connection&) {
                      // The lookup for ItemID 8 now finds nothing, and 'INVOICE' matches the
                      // template's 'Invoice'. Row 108 receives the layout of template row 8 and
                      // its name in the template's spelling.
                      c.exec(QStringLiteral(
                          "UPDATE ReportItem SET ItemID = 108, Name = 'INVOICE' WHERE ItemID = 8"));
                  },
                  kInvoice, TRestoreMatch::ByName, 108, 8},
        MatchCase{"neither by ItemID nor by name",
                  [](db::Connection& c, db::Connection&) {
                      c.exec(QStringLiteral("DELETE FROM ReportItem WHERE ItemID = 1"));
                  },
                  kLabels, TRestoreMatch::None, 0, 0},
        MatchCase{"the ItemID is there but the template lacks it: no search by name",
                  [](db::Connection&, db::Connection& t) {
                      // The company still has row 2 with its usual name, while the template's row
                      // is now 102. The result must be None although a search by name would have
                      // found it.
                      t.exec(QStringLiteral("UPDATE ReportItem SET ItemID = 102 WHERE ItemID = 2"));
                  },
                  kCatalog, TRestoreMatch::None, 0, 0}));

TEST_F(Restore, AFailureHalfwayRestoresNone) {
    // In SQLite, RAISE(ABORT) undoes only the statement that fired the trigger and leaves the
    // transaction open. The catalogue's update is therefore undone only if the code under test
    // rolls back itself.
    company->exec(
        QStringLiteral("CREATE TRIGGER locked BEFORE UPDATE ON ReportItem WHEN OLD.ItemID = 8 "
                       "BEGIN SELECT RAISE(ABORT, 'The report is locked'); END"));
    EXPECT_THROW(RestoreFactoryReports(*company, templ, {kInvoice, kCatalog}), db::DbError);
    EXPECT_FALSE(company->inTransaction());
    EXPECT_EQ(Value(QStringLiteral("Template"), 2).toByteArray(), QByteArray("{}"))
        << "the catalogue, restored before the invoice failed, is rolled back";
    // An index outside the list throws as well, and the valid index named before it must leave no
    // change behind.
    EXPECT_THROW(RestoreFactoryReports(*company, templ, {kCatalog, 41}), EValdermok);
    EXPECT_EQ(Value(QStringLiteral("Template"), 2).toByteArray(), QByteArray("{}"));
}

// ---------------------------------------------------------------- the Restore button

TEST_F(Restore, TheButtonAsksRestoresAndTellsToRestartWithNoBoxInsideTheTransaction) {
    Tdm& dm = *context.dm;
    os::ScriptedMessages boxes;
    // Runs for each box as it is shown, so the check covers the question as well as the closing
    // notice.
    boxes.onShow([&](const os::MessageRequest&) {
        EXPECT_FALSE(dm.InvDatabase.inTransaction()) << "a box while the transaction is open";
    });

    RestoreTickedReports(dm, {});
    EXPECT_EQ(
        boxes.shown(),
        (std::vector<ShownMessage>{{os::MessageKind::Information, "No report is selected yet."}}));

    boxes.clear();
    // Answers are queued before the call that asks. After a No there is no second box and row 8
    // keeps its marker.
    boxes.answer(MessageResult::No);
    RestoreTickedReports(dm, {kInvoice});
    EXPECT_EQ(boxes.texts(), std::vector<QString>{kAsk});
    EXPECT_EQ(Value(QStringLiteral("Template"), 8).toByteArray(), QByteArray("{}"));

    boxes.clear();
    boxes.answer(MessageResult::Yes);
    // Two ticked reports still give one question and one restart notice.
    RestoreTickedReports(dm, {kInvoice, kLabels});
    EXPECT_EQ(boxes.shown(), (std::vector<ShownMessage>{{os::MessageKind::Question, kAsk},
                                                        {os::MessageKind::Information, kRestart}}));
    EXPECT_EQ(Value(QStringLiteral("Template"), 8).toByteArray(), Factory(8));
    EXPECT_FALSE(dm.InvTemplate.isOpen());
}

TEST_F(Restore, TheButtonShowsAFailureAfterRollingBackAndClosingTheTemplate) {
    Tdm& dm = *context.dm;
    company->exec(
        QStringLiteral("CREATE TRIGGER locked BEFORE UPDATE ON ReportItem WHEN OLD.ItemID = 8 "
                       "BEGIN SELECT RAISE(ABORT, 'The report is locked'); END"));
    os::ScriptedMessages boxes;
    boxes.onShow([&](const os::MessageRequest&) {
        EXPECT_FALSE(dm.InvDatabase.inTransaction());
        EXPECT_FALSE(dm.InvTemplate.isOpen());
    });
    boxes.answer(MessageResult::Yes);
    // The catalogue can be updated but the invoice is refused by the trigger, so row 2 must be
    // back at {} afterwards.
    RestoreTickedReports(dm, {kCatalog, kInvoice});
    // Fatal, because the lines below index the second box.
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].kind, os::MessageKind::Error);
    EXPECT_TRUE(boxes.shown()[1].text.contains(QStringLiteral("The report is locked")))
        << boxes.shown()[1].text.toStdString();
    EXPECT_EQ(Value(QStringLiteral("Template"), 2).toByteArray(), QByteArray("{}"));

    // Without the template database nothing is changed either.
    QFile::remove(context.paths->TemplateFile);
    // The question still comes first, so the missing template shows up as an error in the second
    // box.
    boxes.clear();
    boxes.answer(MessageResult::Yes);
    RestoreTickedReports(dm, {kCatalog});
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].kind, os::MessageKind::Error);
}

}  // namespace
