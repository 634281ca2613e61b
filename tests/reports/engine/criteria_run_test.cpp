/*
 * Runs conditions typed by a user against a company file with three invoices, and checks the
 * catalogue of document kinds that supplies the SQL around them. The fixture fills a fresh file; a
 * condition then goes through the list, which opens dmGeneral.queSample, or through the report,
 * which opens the header query in dmReport with its detail lines following. Refusals arrive as
 * db::DbError, and IsFaultyCondition has to recognise their text as the user's mistake. The last
 * two tests need no company file: they pin the kinds' numbers, SQL and captions, and the sorting
 * of error messages.
 */
#include "reports/engine/criteria_kinds.h"

#include "data/field_catalogues.h"
#include "data/query_texts.h"
#include "platform/db/db_error.h"
#include "tests/data/tdm_test_support.h"

#include <QFile>

namespace {

// EXPECT rather than ASSERT, because ASSERT_* works only in a function returning void; a file that
// does not open fails the test and yields empty bytes.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Reads by row number instead of stepping with next(): the report test reads the current header
// record after calling this and expects it still to be the first.
QStringList keys(db::DataSet& ds, const QString& field) {
    QStringList list;
    for (int r = 0; r < ds.recordCount(); ++r) {
        list << ds.valueAt(r, ds.fieldIndex(field)).toString();
    }
    return list;
}

class CriteriaRun : public testsupport::TdmTest {
  protected:
    void SetUp() override {
        TdmTest::SetUp();
        file = newCompanyFile(QStringLiteral("run.zqv"));
        ASSERT_TRUE(open(file));
        // Document 1 is the voided one and document 2 alone has a detail line, so the numbers that
        // come back tell which condition was applied. The rows go in as 3, 1, 2, while the results
        // are expected in ascending order.
        module().InvDatabase.execScript(QStringLiteral(R"(
INSERT INTO Contact (Type, ID, Name) VALUES ('C', 'CUST', 'O''Neil Trading');
INSERT INTO Invoice (DocNo, Type, ID, TranDate, Voided) VALUES
  (3, 'C', 'CUST', '2002-01-03', 0), (1, 'C', 'CUST', '2002-01-01', 1), (2, 'C', 'CUST', '2002-01-02', 0);
INSERT INTO InvoiceDetail (DocNo, Num, ItemID) VALUES (2, 1, 'A1');
)"));
    }

    // 33 is the catalogue's first number, so the pointer is not null here; a number past the end,
    // such as 48, gives nullptr.
    const TCriteriaKind& invoice() { return *DocumentCriteriaKind(33); }

    QString file;
};

// The memo is the user's own SQL: it runs as it stands when it is one
// read-only statement over the business tables, and is refused as a faulty
// condition otherwise, the file untouched.
TEST_F(CriteriaRun, RunsTheMemoOnlyAsOneReadOfTheBusinessTables) {
    // The refused memos cover a second statement, reads of tables such as Users, Log and
    // Preference, a recursive query, a function call, and plain mistakes of syntax or name.
    const struct {
        const char* memo;
        const char* listed;  // nullptr: refused
    } cases[] = {
        {"", "1 2 3"},
        {" \n\t ", "1 2 3"},
        {"Invoice.Voided = 0 -- the open ones", "2 3"},
        {"DocNo IN (SELECT DocNo FROM InvoiceDetail WHERE ItemID = 'A1')", "2"},
        {"\"Invoice\".\"TranDate\" >= '2002-01-02'", "2 3"},
        {"1; DELETE FROM Invoice", nullptr},
        {"0 UNION SELECT UserID, Password, 1 FROM Users --", nullptr},
        {"DocNo IN (SELECT 1 FROM Log)", nullptr},
        {"DocNo IN (SELECT 1 FROM Preference)", nullptr},
        {"1; ATTACH DATABASE 'other.zqv' AS other", nullptr},
        {"DocNo IN (SELECT cid FROM pragma_table_info('Users'))", nullptr},
        {"DocNo IN (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i "
         "FROM n)",
         nullptr},
        {"load_extension('libevil') IS NULL", nullptr},
        {"DocNo = 'it's'", nullptr},
        {"DocNo = (", nullptr},
        {"NoSuchColumn = 1", nullptr},
    };
    Tdm& dm = module();
    const QByteArray before = fileBytes(file);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memo);
        const QString memo = QString::fromUtf8(c.memo);
        // The same memo takes both routes, since list and report each put the condition into a
        // statement of their own and must agree on what they accept.
        for (const bool list : {true, false}) {
            try {
                if (list) {
                    RunCriteriaList(dm, invoice(), memo);
                } else {
                    RunCriteriaReport(dm, invoice(), memo);
                }
                // Reached only when the run did not throw. It has to abort the test, because the
                // comparison below needs a non-null list of numbers.
                ASSERT_NE(c.listed, nullptr) << "ran";
                db::DataSet& ds = list ? dm.dmGeneral.queSample : dm.dmReport.queInvoice;
                EXPECT_EQ(keys(ds, QStringLiteral("DocNo")).join(QLatin1Char(' ')),
                          QString::fromLatin1(c.listed));
            } catch (const db::DbError& e) {
                EXPECT_EQ(c.listed, nullptr) << e.text().toStdString();
                // Being refused is not enough: the message must also count as a faulty condition,
                // whatever stopped the memo.
                EXPECT_TRUE(IsFaultyCondition(e.text())) << e.text().toStdString();
            }
        }
    }
    // The company file is let go before it is read again, so the comparison sees it as the runs
    // left it.
    dm.DisconnectCompanyFile();
    EXPECT_EQ(fileBytes(file), before);
}

TEST_F(CriteriaRun, ReportOpensTheHeaderAndItsLinesFollow) {
    Tdm& dm = module();
    RunCriteriaReport(dm, invoice(), QStringLiteral("DocNo >= 2"));
    EXPECT_EQ(keys(dm.dmReport.queInvoice, QStringLiteral("DocNo")), (QStringList{"2", "3"}));
    EXPECT_EQ(dm.dmReport.queInvoice.value(QStringLiteral("Name")).toString(),
              QStringLiteral("O'Neil Trading"));
    EXPECT_EQ(dm.dmReport.queInvoiceDetail.recordCount(), 1);
    // Moving the header from document 2 to document 3 must reopen the lines for the new record:
    // one line before, none after.
    dm.dmReport.queInvoice.next();
    EXPECT_EQ(dm.dmReport.queInvoiceDetail.recordCount(), 0);
    // The text without a condition is the kind's own.
    RunCriteriaReport(dm, invoice(), QString());
    // Nothing of the earlier "DocNo >= 2" may remain in the query's text.
    EXPECT_EQ(dm.dmReport.queInvoice.sql(), querytext::tradeDocumentHeader("Invoice"));
}

TEST(CriteriaKinds, FifteenDocumentKindsWithTheirTextsAndQueries) {
    const auto& kinds = DocumentCriteriaKinds();
    // ASSERT, because the loop below indexes fifteen entries.
    ASSERT_EQ(kinds.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        const TCriteriaKind& kind = kinds[i];
        // Position and module number run in step: entry 0 is 33 and entry 14 is 47, which is why
        // 48 finds nothing at the end of this test.
        EXPECT_EQ(kind.Module, 33 + i);
        EXPECT_NE(findFieldCatalogue(kind.Catalogue), nullptr) << kind.Module;
        ASSERT_EQ(kind.ReportQueries.size(), 2u);
        EXPECT_TRUE(kind.Options.has_value());
    }
    const TCriteriaKind& wo = *DocumentCriteriaKind(46);
    EXPECT_EQ(wo.ListSql,
              QStringLiteral("SELECT WriteOffID, WriteOffDate, Voided FROM WriteOff ORDER BY "
                             "WriteOffID"));
    EXPECT_EQ(wo.ListColumns[1].Caption, QStringLiteral("Write-Off Date"));
    EXPECT_EQ(wo.ReportQueries[0].Sql,
              QStringLiteral("SELECT * FROM WriteOff ORDER BY WriteOffID"));
    EXPECT_EQ(wo.GroupBoxName, QStringLiteral("gbWO"));
    const TCriteriaKind& delivery = *DocumentCriteriaKind(37);
    EXPECT_EQ(delivery.GroupCaption, QStringLiteral("Delievery Order"));
    EXPECT_EQ(delivery.HeaderText(),
              QStringLiteral("Please select those Delivery Order that you want to generate "
                             "print-outs by selecting the criteria below :"));
    EXPECT_EQ(DocumentCriteriaKind(44)->ListSql,
              QStringLiteral("SELECT BOMID, \"Date\", Voided FROM BOM ORDER BY BOMID"));
    EXPECT_EQ(DocumentCriteriaKind(43)->ViewModule, 77);
    EXPECT_EQ(DocumentCriteriaKind(48), nullptr);
}

// The decision rests on the message text alone, so the wordings SQLite uses are spelled out here.
TEST(FaultyCondition, TellsTheUsersMistakesFromTheDatabasesTroubles) {
    EXPECT_TRUE(IsFaultyCondition(QStringLiteral("near \"x\": syntax error")));
    EXPECT_TRUE(IsFaultyCondition(QStringLiteral("no such column: Nope")));
    EXPECT_TRUE(IsFaultyCondition(QStringLiteral("unrecognized token: \"'\"")));
    EXPECT_TRUE(IsFaultyCondition(QStringLiteral("not authorized")));
    EXPECT_TRUE(IsFaultyCondition(QStringLiteral("access to Users.Password is prohibited")));
    // A column the header's join has twice (the contact's Voided).
    EXPECT_TRUE(IsFaultyCondition(QStringLiteral("ambiguous column name: Voided")));
    EXPECT_TRUE(IsFaultyCondition(db::oneStatementText()));
    // A damaged file is no fault of the condition, so it must not be reported as one.
    EXPECT_FALSE(IsFaultyCondition(QStringLiteral("database disk image is malformed")));
    EXPECT_TRUE(FaultyConditionMessage(QStringLiteral("no such column: Nope"))
                    .endsWith(QStringLiteral("The error message is : \n\nno such column: Nope")));
}

}  // namespace
