/*
 * Tests how a Tdm connects to a company file, opens and reopens its tables, and turns down files
 * it cannot use. An opening goes in a fixed order: SetDataFile names the path, ConnectCompanyFile
 * opens InvDatabase on it, and OpenCompany runs the openSteps before it sets up the bulk of the
 * tables. The fixture puts recorders in place of those steps and of the busy hook, and its
 * settings store notes the loading of the preferences; all of them write to one shared trace that
 * tests compare as a list. Tests that do not record look at table states, row counts, error texts
 * and leftover files instead.
 */
#include "tests/data/tdm_test_support.h"

#include "data/schema.h"
#include "platform/db/db_error.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

namespace {

using testsupport::TdmTest;

// Fixture whose recorders both log a step and check the table states that must hold when it runs.
// The hooks sit on the Tdm itself, so a test that resets tdm has to call recordSteps() again
// before the next opening.
class TdmOpenCompany : public TdmTest {
  protected:
    // Records the steps of an opening in the order they run, with what each
    // step could see of the tables at that moment.
    void recordSteps() {
        Tdm& m = module();
        // A step returning false ends the opening. The comparison with refuse is made when the
        // step runs, not when the hook is set, so a test may choose the refusing step after
        // recordSteps().
        m.openSteps.CheckDatabaseVersion = [this](Tdm& d) {
            trace << QStringLiteral("CheckDatabaseVersion");
            EXPECT_TRUE(d.tblVersion.isOpen());
            EXPECT_FALSE(d.tblUsers.isOpen());
            return refuse != QLatin1String("CheckDatabaseVersion");
        };
        m.openSteps.UpgradeUsersTable = [this](Tdm& d) {
            trace << QStringLiteral("UpgradeUsersTable");
            EXPECT_TRUE(d.tblVersion.isOpen());
            EXPECT_FALSE(d.tblUsers.isOpen());
            return refuse != QLatin1String("UpgradeUsersTable");
        };
        // LogOn answers with a number instead of a bool: 0 lets the opening go on, and the 5
        // returned here makes OpenCompany fail. By this point tblUsers must be open, which it was
        // not during UpgradeUsersTable, so it is opened between these two steps.
        m.openSteps.LogOn = [this](Tdm& d) {
            trace << QStringLiteral("LogOn");
            EXPECT_TRUE(d.tblUsers.isOpen());
            EXPECT_EQ(d.tblUsers.lockType(), db::LockType::Batch);
            return refuse == QLatin1String("LogOn") ? 5 : 0;
        };
        // Runs while tblCompany is still closed, so an upgrade can change the company's tables
        // before the module holds them open.
        m.openSteps.UpgradeDatabase = [this](Tdm& d) {
            trace << QStringLiteral("UpgradeDatabase");
            EXPECT_FALSE(d.tblCompany.isOpen());
            return refuse != QLatin1String("UpgradeDatabase");
        };
        m.setBusyHook([this](bool busy) {
            trace << (busy ? QStringLiteral("busy") : QStringLiteral("idle"));
            // tblDocDetails is the first table opened after the steps, so finding it closed here
            // proves that the busy state begins before the bulk of the opening.
            if (busy) {
                EXPECT_FALSE(module().tblDocDetails.isOpen());
            }
        });
    }

    // Sees the preferences being loaded: the first flag of each load.
    class TracingStore : public MemoryPreferenceStore {
      public:
        // Built from a default member initializer while the fixture is still under construction,
        // so it may keep the reference but must not use the test yet.
        explicit TracingStore(TdmOpenCompany& test) : test_(test) {}
        void setFlag(const QString& name, bool value) override {
            // A load sets many flags; reacting to the first name alone gives one trace entry per
            // load. The tdm check is needed because the expectations below go through that
            // pointer, and a flag may be set while no module exists.
            if (name == preferenceFlagNames().first() && test_.tdm) {
                test_.trace << QStringLiteral("LoadPreferences");
                // Everything is bound by then.
                EXPECT_EQ(test_.tdm->dmReport1.dstXTWO.connection(), &test_.tdm->InvReadOnly);
                EXPECT_EQ(test_.tdm->queReference.connection(), &test_.tdm->InvDatabase);
            }
            // Passes the value on, so that the store still works as real settings and tests can
            // read the loaded flags back.
            MemoryPreferenceStore::setFlag(name, value);
        }

      private:
        TdmOpenCompany& test_;
    };

    void SetUp() override {
        TdmTest::SetUp();
        // Comes after the base SetUp so that nothing done there can overwrite the pointer.
        settings = &tracing;
    }

    TracingStore tracing{*this};
    QStringList trace;
    // Name of the step that should refuse, spelled as in the trace; while it matches no step, the
    // whole opening runs.
    QString refuse;
};

// Covers a full opening: the order of the steps, the order in which tables open, and the state of
// the tables that stay closed.
TEST_F(TdmOpenCompany, RunsItsStepsInOrderAndOpensTheSmallTablesOnly) {
    const QString file = newCompanyFile(QStringLiteral("a.zqv"));
    recordSteps();
    QStringList opened;
    for (db::DataSet* ds : module().ownDataSets()) {
        // Connected before the company file is, so that no opening is missed. The signal can come
        // more than once for a table, hence the contains() check: the list keeps the order of
        // first openings.
        QObject::connect(ds, &db::DataSet::stateChanged, [ds, &opened] {
            if (ds->isOpen() && !opened.contains(ds->objectName())) {
                opened << ds->objectName();
            }
        });
    }
    paths->SetDataFile(file);
    module().ConnectCompanyFile();
    ASSERT_TRUE(module().OpenCompany(true));

    // LoadPreferences stands between busy and idle, so the preferences are read while the busy
    // state lasts, whereas the four steps are over before it starts.
    EXPECT_EQ(trace, (QStringList{"CheckDatabaseVersion", "UpgradeUsersTable", "LogOn",
                                  "UpgradeDatabase", "busy", "LoadPreferences", "idle"}));
    // tblBack was opened with the system database, before this opening.
    EXPECT_EQ(opened,
              (QStringList{"tblVersion", "tblUsers", "tblDocDetails", "tblCompany", "tblReportItem",
                           "tblItem", "tblUOM", "tblContact", "tblAddress", "tblConversion",
                           "tblLookup", "tblLocation", "tblPreference", "tblLookupMemo"}));
    // The large tables are bound and ready but not read.
    for (const char* name :
         {"tblLog", "tblStockIn", "tblStockOut", "tblInventory", "tblPriceSch", "tblInvoice"}) {
        db::DataSet* ds = module().findDataSet(QString::fromLatin1(name));
        EXPECT_FALSE(ds->isOpen()) << name;
        EXPECT_EQ(ds->connection(), &module().InvDatabase) << name;
    }
    EXPECT_EQ(module().tblPriceSch.lockType(), db::LockType::Batch);
    for (db::DataSet* ds :
         {&module().queStockIn, &module().queAdjStockIn, &module().queWOStockIn}) {
        EXPECT_EQ(ds->lockType(), db::LockType::Batch);
        EXPECT_EQ(ds->connection(), &module().InvDatabase);
    }
    // The seeded preferences reached the settings object.
    EXPECT_TRUE(tracing.flag(QStringLiteral("DisplayInventory")));
    // Together with the flag above this expects one true and one false, so a load that gave every
    // flag the same value would fail.
    EXPECT_FALSE(tracing.flag(QStringLiteral("Inv_Issue")));
    // Money columns are shown as money as soon as a module opens a table.
    EXPECT_TRUE(module().tblItem.fieldByName(QStringLiteral("UPrice")).currency);
    // OpenCompany leaves this table closed, so it is opened here to get at its fields. Price4 is
    // marked as money and Discount4 is not, which shows that the marking picks out columns rather
    // than covering the table.
    module().tblPriceSch.open();
    EXPECT_TRUE(module().tblPriceSch.fieldByName(QStringLiteral("Price4")).currency);
    EXPECT_FALSE(module().tblPriceSch.fieldByName(QStringLiteral("Discount4")).currency);
}

TEST_F(TdmOpenCompany, WithoutVersionCheckSkipsOnlyTheGate) {
    const QString file = newCompanyFile(QStringLiteral("a.zqv"));
    recordSteps();
    // The second argument reaches OpenCompany as its version check switch. With false the trace
    // loses its first entry and keeps the other six in the same order.
    ASSERT_TRUE(open(file, false));
    EXPECT_EQ(trace, (QStringList{"UpgradeUsersTable", "LogOn", "UpgradeDatabase", "busy",
                                  "LoadPreferences", "idle"}));
}

// Makes each of the four steps refuse in turn. usersOpen follows from where tblUsers is opened:
// after UpgradeUsersTable and before LogOn, so it is false for the first two cases and true for
// the last two.
TEST_F(TdmOpenCompany, ARefusingStepStopsBeforeTheTablesAreSetUp) {
    const struct {
        const char* step;
        bool usersOpen;
    } cases[] = {{"CheckDatabaseVersion", false},
                 {"UpgradeUsersTable", false},
                 {"LogOn", true},
                 {"UpgradeDatabase", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // Tables left open by the former case would spoil the expectations, so each case gets a
        // new module. The hooks go with the old one and are set again below; trace belongs to the
        // fixture and has to be cleared by hand.
        tdm.reset();
        const QString file = newCompanyFile(QString::fromLatin1(c.step) + QStringLiteral(".zqv"));
        recordSteps();
        trace.clear();
        refuse = QString::fromLatin1(c.step);
        EXPECT_FALSE(open(file));
        // The refusing step must be the last entry. For LogOn the trace reads
        // CheckDatabaseVersion, UpgradeUsersTable, LogOn, with neither UpgradeDatabase nor busy
        // after it.
        EXPECT_EQ(trace.last(), refuse);
        EXPECT_FALSE(trace.contains(QStringLiteral("busy")));
        // Opened ahead of the first step, and a refusal does not close it again.
        EXPECT_TRUE(module().tblVersion.isOpen());
        EXPECT_EQ(module().tblUsers.isOpen(), c.usersOpen);
        for (db::DataSet* ds : {&module().tblCompany, &module().tblItem, &module().tblInvoice,
                                &module().tblInvoiceDetail, &module().tblPriceSch}) {
            // No connection and no table name means that the table was not even bound, which is
            // stricter than being closed: binding must wait until all four steps have agreed.
            EXPECT_EQ(ds->connection(), nullptr) << ds->objectName().toStdString();
            EXPECT_TRUE(ds->tableName().isEmpty());
        }
        EXPECT_EQ(module().dmLookup.queCustomer.connection(), nullptr);
        EXPECT_FALSE(module().tblDocDetails.isOpen());
    }
}

// A table missing from the file makes the opening fail halfway through the busy part. The
// exception must reach the caller, and the busy hook must still get its closing call.
TEST_F(TdmOpenCompany, ADatabaseErrorPropagatesWithTheBusyHookEnded) {
    const QString file = newCompanyFile(QStringLiteral("a.zqv"));
    {
        db::Connection c;
        c.open(file);
        // Lookup is chosen for its place in the opening order: tblConversion comes just before it
        // and tblLocation just after, so the expectations at the end can show exactly where the
        // opening stopped.
        c.exec(QStringLiteral("DROP TABLE Lookup"));
    }
    recordSteps();
    EXPECT_THROW(open(file), db::DbError);
    EXPECT_EQ(trace.last(), QStringLiteral("idle"));
    // What was opened before the failure stays open.
    EXPECT_TRUE(module().tblCompany.isOpen());
    EXPECT_TRUE(module().tblConversion.isOpen());
    EXPECT_FALSE(module().tblLocation.isOpen());
}

// Switches one module from a file with rows to an empty one. A data set that kept its old rows or
// its old connection would show up as a count other than 0 or as a wrong binding.
TEST_F(TdmOpenCompany, ASecondFileReplacesEveryRowOfTheFirst) {
    const QString first = newCompanyFile(QStringLiteral("first.zqv"));
    const QString second = newCompanyFile(QStringLiteral("second.zqv"));
    {
        db::Connection c;
        c.open(first);
        c.exec(QStringLiteral("INSERT INTO Contact (Type, ID, Name) VALUES ('C', 'FIRST', 'F')"));
        c.exec(QStringLiteral("INSERT INTO UOM (UOMID) VALUES ('PC')"));
        c.exec(QStringLiteral("INSERT INTO Item (ItemID, UOM) VALUES ('ONLY1', 'PC')"));
        c.exec(QStringLiteral("INSERT INTO Invoice (DocNo, Type, ID) VALUES (1, 'C', 'FIRST')"));
    }
    ASSERT_TRUE(open(first));
    Tdm& m = module();
    // Leaves data sets open in several places before the switch: a lookup query, the invoice
    // tables and a report query, the last of which runs on the read-only connection.
    m.dmLookup.OpenCustomers();
    m.OpenInvoiceTables();
    m.dmReport.queInvoice.open();
    ASSERT_EQ(m.dmLookup.queCustomer.recordCount(), 1);
    ASSERT_EQ(m.tblItem.recordCount(), 1);

    paths->SetDataFile(second);
    // Connecting the second file must by itself close whatever was bound to InvDatabase, before
    // OpenCompany opens anything again.
    m.ConnectCompanyFile();
    for (db::DataSet* ds : m.allDataSets()) {
        if (ds->connection() == &m.InvDatabase) {
            EXPECT_FALSE(ds->isOpen()) << ds->objectName().toStdString();
        }
    }
    ASSERT_TRUE(m.OpenCompany(true));

    // Every data set of the small modules is closed again and bound to the
    // company connection (the template statement to the template, the
    // data dictionary to the system database, the queries that take the
    // user's conditions to the read-only one).
    for (DataModule* mod : std::initializer_list<DataModule*>{
             &m.dmQue, &m.dmLookup, &m.dmTran, &m.dmMtn, &m.dmGeneral, &m.dmReport, &m.dmReport1}) {
        for (db::DataSet* ds : mod->dataSets()) {
            const QString name = ds->objectName();
            db::Connection* expected = &m.InvDatabase;
            // The module gives the default connection, and the names checked next override it. The
            // order matters, since a named exception may sit in a module that has a default of its
            // own.
            if (mod == &m.dmGeneral || mod == &m.dmReport || mod == &m.dmReport1) {
                expected = &m.InvReadOnly;
            }
            if (name == QLatin1String("queTemplate")) {
                expected = &m.InvTemplate;
            } else if (name == QLatin1String("dstTables") || name == QLatin1String("dstFields") ||
                       name == QLatin1String("dstJoins")) {
                expected = &m.InvSystem;
            }
            EXPECT_EQ(ds->connection(), expected) << name.toStdString();
            // The template and system connections do not belong to the company file, so whether
            // their data sets are open is not checked here.
            if (expected == &m.InvDatabase || expected == &m.InvReadOnly) {
                EXPECT_FALSE(ds->isOpen()) << name.toStdString();
            }
        }
    }
    m.dmLookup.OpenCustomers();
    EXPECT_EQ(m.dmLookup.queCustomer.recordCount(), 0);
    // OpenCompany has already opened tblItem, so its count can be read at once, while the
    // customers and the invoices have to be opened first.
    EXPECT_EQ(m.tblItem.recordCount(), 0);
    EXPECT_FALSE(m.tblInvoice.isOpen());
    m.OpenInvoiceTables();
    EXPECT_EQ(m.tblInvoice.recordCount(), 0);
}

// Covers coming back after a disconnect: the small tables open again, and of the documents just
// the pair that goes with the given module number. 7 brings back the issue tables, 112 the BOM
// tables, and 13 no document at all.
TEST_F(TdmOpenCompany, ReopenAllTablesOpensTheActiveDocumentOnly) {
    const QString file = newCompanyFile(QStringLiteral("a.zqv"));
    {
        db::Connection c;
        c.open(file);
        c.exec(QStringLiteral("INSERT INTO Issue (DocNo) VALUES (1), (2)"));
        c.exec(QStringLiteral("INSERT INTO BOM (BOMID) VALUES ('B1')"));
    }
    const struct {
        int module;
        QStringList open;  // document tables open afterwards
    } cases[] = {
        {7, {"tblIssue", "tblIssueDetail"}},
        {112, {"tblBOM", "tblBOMDetail"}},
        {13, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        tdm.reset();
        ASSERT_TRUE(open(file));
        Tdm& m = module();
        // A list view left a filter, and another document was open before
        // the backup.
        m.OpenIssueTables();
        // With documents 1 and 2 in the file, this filter leaves one row. The count of 2 expected
        // further down therefore proves that reopening dropped the filter.
        m.tblIssue.setFilter([](const db::RowRef& row) { return row.value("DocNo").toInt() == 2; });
        m.tblIssue.setFiltered(true);
        m.OpenInvoiceTables();
        m.dmTran.OpenBOMTables();

        m.DisconnectCompanyFile();
        // No ConnectCompanyFile comes between the two calls, so ReopenAllTables has to restore the
        // connection on its own.
        m.ReopenAllTables(c.module);

        // The document tables are found by exclusion: any tbl data set of the module that is not
        // named below counts as one and must stay closed unless its case lists it. A new table
        // that is not a document has to be added to the set. The two BOM tables belong to dmTran
        // and are put in by hand.
        std::vector<db::DataSet*> documents{&m.dmTran.tblBOM, &m.dmTran.tblBOMDetail};
        for (db::DataSet* ds : m.ownDataSets()) {
            if (ds->objectName().startsWith(QLatin1String("tbl")) &&
                !QSet<QString>{"tblVersion",    "tblUsers",
                               "tblCompany",    "tblLog",
                               "tblReportItem", "tblItem",
                               "tblUOM",        "tblContact",
                               "tblAddress",    "tblConversion",
                               "tblStockIn",    "tblStockOut",
                               "tblLookup",     "tblLocation",
                               "tblPreference", "tblInventory",
                               "tblLookupMemo", "tblPriceSch",
                               "tblDocDetails", "tblStockMovement",
                               "tblBack",       "tblTemplateReports",
                               "tblTemplate"}
                     .contains(ds->objectName())) {
                documents.push_back(ds);
            }
        }
        for (db::DataSet* ds : documents) {
            const bool expected = c.open.contains(ds->objectName());
            EXPECT_EQ(ds->isOpen(), expected) << ds->objectName().toStdString();
            if (expected) {
                EXPECT_FALSE(ds->isFiltered()) << ds->objectName().toStdString();
            }
        }
        if (c.module == 7) {
            EXPECT_EQ(m.tblIssue.recordCount(), 2);
        }
        for (db::DataSet* ds : {&m.tblUsers, &m.tblVersion, &m.tblCompany, &m.tblDocDetails,
                                &m.tblItem, &m.tblPreference, &m.tblLookupMemo, &m.tblBack}) {
            EXPECT_TRUE(ds->isOpen()) << ds->objectName().toStdString();
        }
        EXPECT_FALSE(m.tblStockIn.isOpen());
        EXPECT_FALSE(m.dmLookup.queCustomer.isOpen());
    }
}

// A second call of an open method must not be a no-op on tables that are already open: it reads
// the rows again and removes the filter.
TEST_F(TdmOpenCompany, OpeningADocumentTwiceRequeriesAndClearsTheFilter) {
    const QString file = newCompanyFile(QStringLiteral("a.zqv"));
    ASSERT_TRUE(open(file));
    Tdm& m = module();
    m.InvDatabase.exec(QStringLiteral("INSERT INTO Receive (DocNo) VALUES (1)"));
    m.OpenReceiveTables();
    ASSERT_EQ(m.tblReceive.recordCount(), 1);
    m.tblReceive.setFilter([](const db::RowRef&) { return false; });
    m.tblReceive.setFiltered(true);
    // The filter rejects every row, so the count drops from 1 to 0 and any row seen after the
    // second opening proves that the filter is gone.
    ASSERT_EQ(m.tblReceive.recordCount(), 0);

    // Another workstation saves a receipt with its line meanwhile.
    m.InvDatabase.exec(QStringLiteral("INSERT INTO UOM (UOMID) VALUES ('PC')"));
    m.InvDatabase.exec(QStringLiteral("INSERT INTO Item (ItemID, UOM) VALUES ('A1', 'PC')"));
    m.InvDatabase.exec(QStringLiteral("INSERT INTO Receive (DocNo) VALUES (2)"));
    // Two lines for document 1 and one for document 2. The uneven split lets the counts below tell
    // a detail table that follows its master (2, then 1) from one that shows all three lines.
    m.InvDatabase.exec(
        QStringLiteral("INSERT INTO ReceiveDetail (DocNo, Num, ItemID, LocID, UOM) VALUES (1, 1, "
                       "'A1', 'MAIN', 'PC'), (1, 2, 'A1', 'MAIN', 'PC'), (2, 1, 'A1', 'MAIN', "
                       "'PC')"));
    m.OpenReceiveTables();
    EXPECT_FALSE(m.tblReceive.isFiltered());
    EXPECT_EQ(m.tblReceive.recordCount(), 2);
    EXPECT_EQ(m.tblReceive.asInt(QStringLiteral("DocNo")), 1);
    EXPECT_EQ(m.tblReceiveDetail.recordCount(), 2);  // the lines of document 1 only
    // Moving the master is enough: the detail rows change to document 2 without another opening.
    m.tblReceive.next();
    EXPECT_EQ(m.tblReceiveDetail.recordCount(), 1);

    // Discount$ of the receipt is money, while Discount of the invoice line below is not, so the
    // marking must go by the exact column name.
    EXPECT_TRUE(m.tblReceive.fieldByName(QStringLiteral("Discount$")).currency);
    EXPECT_TRUE(m.tblReceiveDetail.fieldByName(QStringLiteral("ExtCost")).currency);
    m.OpenInvoiceTables();
    EXPECT_TRUE(m.tblInvoiceDetail.fieldByName(QStringLiteral("UPrice")).currency);
    EXPECT_FALSE(m.tblInvoiceDetail.fieldByName(QStringLiteral("Discount")).currency);
    EXPECT_FALSE(m.tblInvoiceDetail.fieldByName(QStringLiteral("Tax")).currency);
}

// Works without any company file: the template has its own connection, which is closed at first,
// and closing it again also closes the tables opened on it.
TEST_F(TdmOpenCompany, TheTemplateConnectsOnlyWhileNeeded) {
    Tdm& m = module();
    EXPECT_FALSE(m.InvTemplate.isOpen());
    ASSERT_TRUE(m.ConnectTemplate());
    m.tblTemplateReports.open();
    // The template must hold one row per factory report; the cast avoids comparing a signed count
    // with an unsigned size.
    EXPECT_EQ(m.tblTemplateReports.recordCount(), int(schema::factoryReports().size()));
    EXPECT_EQ(m.tblTemplate.connection(), &m.InvTemplate);
    ASSERT_TRUE(m.DisconnectTemplate());
    EXPECT_FALSE(m.tblTemplateReports.isOpen());
}

TEST_F(TdmOpenCompany, AMissingCompanyFileRaises) {
    paths->SetDataFile(dir.file(QStringLiteral("missing.zqv")));
    EXPECT_THROW(module().ConnectCompanyFile(), db::DbError);
    // A failed connection must not leave a new, empty file at the missing path.
    EXPECT_FALSE(QFile::exists(paths->DataFile));
}

// What is not a company file is told so, whatever it is instead, and
// nothing is left beside it.
TEST_F(TdmOpenCompany, FilesThatAreNoCompanyFilesAreToldSoAndKeptAsTheyWere) {
    // Uses EXPECT_TRUE because the ASSERT macros return without a value, which a lambda returning
    // a QString does not allow.
    const auto write = [this](const char* name, const QByteArray& bytes) {
        QFile f(dir.file(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString otherDatabase = dir.file(QStringLiteral("notes.zqv"));
    {
        db::Connection c;
        c.open(otherDatabase, db::Connection::OpenMode::CreateNew);
        c.exec(QStringLiteral("CREATE TABLE Notes (Line TEXT)"));
        c.exec(QStringLiteral("INSERT INTO Notes VALUES ('buy bolts')"));
    }
    // Another program's database that keeps a table called Version.
    const QString otherVersion = dir.file(QStringLiteral("other-version.zqv"));
    {
        db::Connection c;
        c.open(otherVersion, db::Connection::OpenMode::CreateNew);
        c.exec(QStringLiteral("CREATE TABLE Version (Id INTEGER, Name TEXT)"));
        c.exec(QStringLiteral("INSERT INTO Version VALUES (1, 'schema 7')"));
    }
    // And one whose Version table has the very columns of ours, and a row,
    // but none of the company's tables.
    const QString sameVersion = dir.file(QStringLiteral("same-version.zqv"));
    {
        db::Connection c;
        c.open(sameVersion, db::Connection::OpenMode::CreateNew);
        c.exec(QStringLiteral(
            "CREATE TABLE Version (Version REAL, DatabaseVersion REAL, Control INTEGER)"));
        c.exec(QStringLiteral("INSERT INTO Version VALUES (2.0, 2.0, 0)"));
        c.exec(QStringLiteral("CREATE TABLE Orders (No INTEGER)"));
    }
    // A real company file in all but one respect: its tables are there, but the Version table has
    // no row.
    const QString noVersionRow = newCompanyFile(QStringLiteral("emptied.zqv"));
    {
        db::Connection c;
        c.open(noVersionRow);
        c.exec(QStringLiteral("DELETE FROM Version"));
    }
    const QString folder = dir.file(QStringLiteral("folder.zqv"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString fifo = dir.file(QStringLiteral("pipe.zqv"));
    // Opening a pipe for reading normally blocks until a writer appears, so code that opened the
    // path before looking at its kind would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString files[] = {
        write("empty.zqv", {}),
        write("random.zqv", QByteArray(3000, '\x5a')),
        otherDatabase,
        otherVersion,
        sameVersion,
        noVersionRow,
        folder,
        fifo,
    };
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QFileInfo before(file);
        // Contents are kept for regular files alone; a folder has no bytes to read, and reading
        // the pipe here would block the test itself.
        const QByteArray bytes = before.isFile() ? [&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }()
                                                 : QByteArray();
        paths->SetDataFile(file);
        // Caught by hand rather than with EXPECT_THROW, because both the kind and the text of the
        // error are compared. Every candidate must give the same answer, from the empty file to
        // the pipe.
        try {
            module().ConnectCompanyFile();
            ADD_FAILURE() << "connected";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::NotADatabase);
            EXPECT_EQ(e.text(), QStringLiteral("This is not a valid Valdermok Tallivex 2001 data "
                                               "file."));
        }
        EXPECT_FALSE(module().InvDatabase.isOpen());
        // The refusal must not leave a lock file or a journal next to a file that belongs to
        // something else.
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".lock")));
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
        if (before.isFile()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), bytes);
        }
    }
}

// A company file that cannot be written is refused at the opening, in
// words that say which of the two is read-only.
TEST_F(TdmOpenCompany, AReadOnlyFileOrFolderIsToldAtTheOpening) {
    ASSERT_TRUE(QDir().mkdir(dir.file(QStringLiteral("shared"))));
    const QString file = newCompanyFile(QStringLiteral("shared/company.zqv"));
    const struct {
        QString readOnly;
        QString text;
    } cases[] = {
        {file, ReadOnlyCompanyFileMessage(file)},
        {dir.file(QStringLiteral("shared")), ReadOnlyCompanyFolderMessage(file)},
    };
    // The cases take their expected texts from the message functions themselves, so comparing with
    // those alone would not notice wrong wording. These two checks pin down the words and the path
    // in each message.
    EXPECT_TRUE(cases[0].text.contains(QStringLiteral("company file ") + file +
                                       QStringLiteral(" is read-only")));
    EXPECT_TRUE(
        cases[1].text.contains(QStringLiteral("folder ") + dir.file("shared") +
                               QStringLiteral(" that holds the company file is read-only")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readOnly.toStdString());
        {
            // Holds the path read-only until the end of this block. Where permissions do not bind
            // the user, as is usual for root, holds() is false and the whole test is skipped.
            testsupport::ReadOnlyPath readOnly(c.readOnly);
            if (!readOnly.holds()) {
                GTEST_SKIP() << "permissions do not hold here";
            }
            paths->SetDataFile(file);
            try {
                module().ConnectCompanyFile();
                ADD_FAILURE() << "connected";
            } catch (const db::DbError& e) {
                EXPECT_EQ(e.text(), c.text);
            }
            EXPECT_FALSE(module().InvDatabase.isOpen());
        }
        // In the first case the folder itself is writable, so a lock file could have been created
        // before the refusal; none may remain.
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".lock")));
    }
    // Writable again, it opens.
    paths->SetDataFile(file);
    // The same module has been refused twice by now, so this also shows that a failed connection
    // leaves it able to connect.
    EXPECT_TRUE(module().ConnectCompanyFile());
}

}  // namespace
