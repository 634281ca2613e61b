/*
 * Exercises the SQLite connection layer on real files in temporary folders, from opening a file to
 * two threads writing to one. A test opens a Connection, runs SQL through exec, scalar or a
 * Statement, and judges a failure by the kind or text of the DbError it catches. One Connection
 * can open several files in turn; functions and read restrictions set on it carry over, while
 * prepared statements have to be made anew. Transactions are driven either by hand or by
 * TransactionGuard, which rolls back what it owns unless it was committed. Where a file must stay
 * untouched, its bytes are compared before and after.
 */
#include "platform/db/connection.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <exception>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using db::Connection;
using db::Currency;
using db::DbError;
using db::ErrorKind;
using db::Statement;
using OpenMode = db::Connection::OpenMode;

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // EXPECT, because a fatal ASSERT can be used only in a function that returns void. A file that
    // does not open is reported as a failure and read as empty.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // The file is flushed and closed when f goes out of scope, so the bytes are on disk when the
    // caller opens the path.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A new database file made by `script`.
void makeDatabase(const QString& path, const char* script) {
    Connection conn;
    conn.open(path, OpenMode::CreateNew);
    conn.execScript(script);
}

// Runs `f` and returns the kind of the DbError it throws; fails the test
// when it throws nothing.
template <typename F>
ErrorKind kindOf(F&& f) {
    // Only DbError is caught; another exception passes through and fails the test on its own.
    try {
        f();
    } catch (const DbError& e) {
        return e.kind();
    }
    // The failure is recorded before a value is returned, so a caller that happens to expect Other
    // fails as well.
    ADD_FAILURE() << "no DbError was thrown";
    return ErrorKind::Other;
}

// SQLite's plain open call creates a file that is missing, so a mistyped path would turn into an
// empty database. The test therefore looks at the path afterwards as well as at the error.
TEST(ConnectionOpen, ExistingModeNeverCreatesAFile) {
    testsupport::TempDir dir;
    const QString path = dir.file("missing.zqv");
    Connection conn;
    EXPECT_EQ(kindOf([&] { conn.open(path, OpenMode::Existing); }), ErrorKind::CannotOpen);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(conn.isOpen());
}

// Both paths exist, so telling the user that the file does not exist would mislead. Reading from a
// FIFO that nobody writes to can wait forever, so such a path has to be refused without trying to
// read a header from it.
TEST(ConnectionOpen, SomethingThatIsThereButNoFileIsNoDatabaseRatherThanMissing) {
    testsupport::TempDir dir;
    const QString folder = dir.file("folder.zqv");
    const QString fifo = dir.file("pipe.zqv");
    ASSERT_TRUE(QDir().mkdir(folder));
    // The owner may read and write the FIFO, so the refusal cannot come from its permissions.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {folder, fifo}) {
        SCOPED_TRACE(path.toStdString());
        Connection conn;
        try {
            conn.open(path, OpenMode::Existing);
            ADD_FAILURE() << "opened";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::NotADatabase);
            EXPECT_FALSE(e.text().contains("does not exist")) << e.text().toStdString();
        }
        EXPECT_FALSE(conn.isOpen());
    }
}

// SQLite creates its rollback journal beside the database, so writing needs a writable folder as
// well as a writable file, and the two cases are told apart.
TEST(ConnectionOpen, TellsAFileOrFolderThatCannotBeWritten) {
    testsupport::TempDir dir;
    const QString path = dir.file("shared/company.zqv");
    ASSERT_TRUE(QDir().mkpath(dir.file("shared")));
    makeDatabase(path, "CREATE TABLE T (A INTEGER)");
    {
        Connection conn;
        conn.open(path);
        EXPECT_EQ(conn.writeAccess(), Connection::WriteAccess::Writable);
    }
    const struct {
        QString readOnly;
        Connection::WriteAccess access;
    } cases[] = {
        {path, Connection::WriteAccess::FileReadOnly},
        {dir.file("shared"), Connection::WriteAccess::FolderReadOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readOnly.toStdString());
        testsupport::ReadOnlyPath readOnly(c.readOnly);
        // Permission bits do not hold back a user such as root. The case cannot be set up then,
        // and the test is skipped instead of failing.
        if (!readOnly.holds()) {
            GTEST_SKIP() << "permissions do not hold here";
        }
        // A file that cannot be written still opens; writeAccess() reports the limit and open()
        // does not throw for it.
        Connection conn;
        conn.open(path);
        EXPECT_EQ(conn.writeAccess(), c.access);
    }
}

TEST(ConnectionOpen, CreateNewRefusesAnExistingFileAndLeavesItAlone) {
    testsupport::TempDir dir;
    const QString path = dir.file("company.zqv");
    makeDatabase(path, "CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (7);");
    const QByteArray before = fileBytes(path);
    Connection conn;
    EXPECT_EQ(kindOf([&] { conn.open(path, OpenMode::CreateNew); }), ErrorKind::CannotOpen);
    EXPECT_FALSE(conn.isOpen());
    EXPECT_EQ(fileBytes(path), before);
    // The same Connection is used again, which shows that a refused open leaves it ready for
    // another one.
    conn.open(path, OpenMode::Existing);
    EXPECT_EQ(conn.scalar("SELECT A FROM T").toInt(), 7);
}

TEST(ConnectionOpen, ATextFileIsNotADatabase) {
    testsupport::TempDir dir;
    const QString path = dir.file("notes.zqv");
    QByteArray text;
    // A hundred lines come to far more than the 100 bytes of an SQLite header, so the file is
    // refused for its content and not for being too short.
    for (int i = 0; i < 100; ++i) {
        text += "Bolt, washer and nut: a plain text file with a database's extension.\n";
    }
    writeFile(path, text);
    Connection conn;
    // SQLite itself reads the header only when the database is first accessed, so open() has to
    // make such an access for the error to come up here and not at the first query.
    EXPECT_EQ(kindOf([&] { conn.open(path); }), ErrorKind::NotADatabase);
    EXPECT_FALSE(conn.isOpen());
    // A failed open also leaves no path behind, so the connection does not seem to belong to the
    // file it refused.
    EXPECT_TRUE(conn.path().isEmpty());
    EXPECT_EQ(fileBytes(path), text);
}

// Foreign keys, the synchronous level and the busy timeout belong to the connection and are not
// stored in the file, and SQLite leaves foreign keys off by default. Setting them at creation
// alone would lose them on the next open.
TEST(ConnectionOpen, SetsTheSharedUsePragmasOnEveryOpen) {
    testsupport::TempDir dir;
    const QString path = dir.file("company.zqv");
    Connection conn;
    // CreateNew comes first because it makes the file that Existing then opens.
    for (OpenMode mode : {OpenMode::CreateNew, OpenMode::Existing}) {
        conn.open(path, mode);
        if (mode == OpenMode::CreateNew) {
            conn.execScript("CREATE TABLE T (A INTEGER)");
        }
        EXPECT_EQ(conn.scalar("PRAGMA foreign_keys").toInt(), 1);
        EXPECT_EQ(conn.scalar("PRAGMA journal_mode").toString(), "delete");
        // 2 is FULL: SQLite waits for the data to reach the disk at the critical moments of a
        // commit.
        EXPECT_EQ(conn.scalar("PRAGMA synchronous").toInt(), 2);
        EXPECT_EQ(conn.scalar("PRAGMA busy_timeout").toInt(), Connection::kBusyTimeoutMs);
        EXPECT_EQ(conn.path(), path);
        conn.close();
        EXPECT_FALSE(conn.isOpen());
    }
}

// SQLite ties a function to one database handle. The Connection has to remember what was
// registered, here before a file was open, and add it again to each handle it opens.
TEST(ConnectionOpen, SqlFunctionsAreRegisteredAgainOnTheNextFile) {
    testsupport::TempDir dir;
    Connection conn;
    conn.createFunction(
        "Twice", 1, [](const QVariantList& args) { return QVariant(args.at(0).toLongLong() * 2); });
    conn.open(dir.file("a.zqv"), OpenMode::CreateNew);
    EXPECT_EQ(conn.scalar("SELECT Twice(21)").toInt(), 42);
    // The second open comes without a close() in between.
    conn.open(dir.file("b.zqv"), OpenMode::CreateNew);
    EXPECT_EQ(conn.scalar("SELECT Twice(?)", {5}).toInt(), 10);
}

// RoundMoney rounds as money is stored; an amount beyond the range of
// money, whole or not, fails the statement in words (and by a kind of its
// own) instead of being clamped. The largest amount, stored as a REAL,
// reads back as itself.
TEST(ConnectionOpen, RoundMoneyRoundsHalfToEvenAndRefusesAmountsBeyondTheRange) {
    testsupport::TempDir dir;
    Connection conn;
    conn.open(dir.file("a.zqv"), OpenMode::CreateNew);
    // Money has four decimals. 2.00005 lies halfway between 2.0000 and 2.0001 and goes to the even
    // digit, 2.0000; -1.23456 is no tie and goes to the nearer -1.2346.
    EXPECT_DOUBLE_EQ(conn.scalar("SELECT RoundMoney(2.00005)").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(conn.scalar("SELECT RoundMoney(-1.23456)").toDouble(), -1.2346);
    // An amount is a 64-bit count of ten-thousandths, so the largest is 922337203685477.5807. The
    // whole number ending in 477 fits, and the one ending in 478, tried below, does not.
    EXPECT_EQ(conn.scalar("SELECT RoundMoney(922337203685477)").toLongLong(), 922337203685477LL);
    EXPECT_EQ(conn.scalar("SELECT RoundMoney(-922337203685477)").toLongLong(), -922337203685477LL);
    conn.exec("CREATE TABLE T (Amount CURRENCY)");
    // Doubles of this size are 0.125 apart, so the largest amount is stored as
    // 922337203685477.625, slightly above the true limit. RoundMoney and the reading back must
    // both take that value as the maximum; a plain comparison with the limit would refuse it.
    conn.exec("INSERT INTO T VALUES (?)", {QVariant::fromValue(Currency::max())});
    conn.exec("INSERT INTO T VALUES (?)", {QVariant::fromValue(-Currency::max())});
    EXPECT_EQ(conn.exec("UPDATE T SET Amount = RoundMoney(Amount)"), 2);
    Statement st(conn, "SELECT Amount FROM T ORDER BY rowid");
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.value(0).value<Currency>(), Currency::max());
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.value(0).value<Currency>(), -Currency::max());
    // Reals and integers are both tried. SQLite reads -9e999 as minus infinity, and the last value
    // is the largest 64-bit integer, which would overflow if it were simply multiplied by 10000.
    for (const char* beyond :
         {"SELECT RoundMoney(1e15)", "SELECT RoundMoney(-9e999)",
          "SELECT RoundMoney(CAST(1e15 AS INTEGER))", "SELECT RoundMoney(922337203685478)",
          "SELECT RoundMoney(-922337203685478)", "SELECT RoundMoney(9223372036854775807)"}) {
        SCOPED_TRACE(beyond);
        try {
            conn.scalar(QLatin1String(beyond));
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::BeyondRange);
            EXPECT_TRUE(e.text().contains(QLatin1String("beyond the largest amount")))
                << e.text().toStdString();
        }
    }
}

// ------------------------------------------------------------ error kinds

const char* const kSchema = R"(
CREATE TABLE Category (
  ID INTEGER PRIMARY KEY,
  Name TEXT(10) COLLATE NOCASE CHECK(length(Name) <= 10));
CREATE UNIQUE INDEX Category_Name ON Category(Name);
CREATE TABLE Item (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  CategoryID INTEGER REFERENCES Category(ID),
  Code TEXT(10) COLLATE NOCASE NOT NULL);
CREATE TABLE Lot (ItemID INTEGER, Qty DOUBLE);
CREATE TRIGGER Item_Delete BEFORE DELETE ON Item
  WHEN EXISTS (SELECT 1 FROM Lot WHERE ItemID = OLD.ID)
  BEGIN SELECT RAISE(ABORT, 'The record cannot be deleted because table ''Lot'' includes related records.'); END;
CREATE TRIGGER Lot_Qty BEFORE INSERT ON Lot WHEN NEW.Qty < 0
  BEGIN SELECT RAISE(ABORT, 'A lot cannot hold less than nothing.'); END;
INSERT INTO Category VALUES (1, 'Hardware'), (2, 'Fixings');
INSERT INTO Item (ID, CategoryID, Code) VALUES (10, 1, 'BOLT'), (11, 2, 'NUT');
INSERT INTO Lot VALUES (11, 5);
)";

struct ErrorCase {
    const char* name;
    const char* sql;
    ErrorKind kind;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ErrorCase. Without it a failing case would be shown as raw bytes instead of its name.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

// GoogleTest builds a new fixture for each parameter, so a case runs on a fresh file and cannot be
// affected by what another one did.
class ConnectionErrors : public ::testing::TestWithParam<ErrorCase> {
  protected:
    void SetUp() override {
        conn.open(dir.file("errors.zqv"), OpenMode::CreateNew);
        conn.execScript(kSchema);
    }
    testsupport::TempDir dir;
    Connection conn;
};

TEST_P(ConnectionErrors, CarryTheKindOfTheFailure) {
    const ErrorCase& c = GetParam();
    // A fingerprint of the data, such as "1Hardware,2Fixings/10BOLT,11NUT/1": IDs and names of
    // both tables, then the number of lots. Comparing it again after the error shows that the
    // refused statement changed none of this.
    const QString before =
        conn.scalar(
                "SELECT (SELECT group_concat(ID || Name) FROM Category) || '/' || "
                "(SELECT group_concat(ID || Code) FROM Item) || '/' || (SELECT count(*) FROM Lot)")
            .toString();
    try {
        conn.exec(c.sql);
        FAIL() << "the statement was not refused";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), c.kind) << e.text().toStdString();
        EXPECT_FALSE(e.text().isEmpty());
        // The SQLite result code has to survive beside the kind, for callers that need the finer
        // cause.
        EXPECT_NE(e.sqliteCode(), 0);
    }
    EXPECT_EQ(
        conn.scalar("SELECT (SELECT group_concat(ID || Name) FROM Category) || '/' || "
                    "(SELECT group_concat(ID || Code) FROM Item) || '/' || (SELECT count(*) FROM "
                    "Lot)")
            .toString(),
        before);
}

// Some cases share an SQLite code and differ only in meaning. A foreign key failure is
// RelatedRecords when a parent is deleted or its key changes, but Other when an inserted row
// points to a missing parent. Both triggers raise the same constraint code as well, so only the
// message text separates the related-records refusal from the one about the lot.
INSTANTIATE_TEST_SUITE_P(
    Table, ConnectionErrors,
    ::testing::Values(
        ErrorCase{"primary_key", "INSERT INTO Category (ID, Name) VALUES (1, 'Tools')",
                  ErrorKind::DuplicateKey},
        ErrorCase{"autoincrement_key", "INSERT INTO Item (ID, Code) VALUES (10, 'X')",
                  ErrorKind::DuplicateKey},
        ErrorCase{"unique_index_ignoring_case",
                  "INSERT INTO Category (ID, Name) VALUES (3, 'HARDWARE')",
                  ErrorKind::DuplicateKey},
        ErrorCase{"unique_index_on_update", "UPDATE Category SET Name = 'fixings' WHERE ID = 1",
                  ErrorKind::DuplicateKey},
        ErrorCase{"foreign_key_refuses_delete", "DELETE FROM Category WHERE ID = 1",
                  ErrorKind::RelatedRecords},
        ErrorCase{"foreign_key_refuses_key_change", "UPDATE Category SET ID = 5 WHERE ID = 2",
                  ErrorKind::RelatedRecords},
        ErrorCase{"trigger_refuses_delete", "DELETE FROM Item WHERE ID = 11",
                  ErrorKind::RelatedRecords},
        ErrorCase{"trigger_with_another_message", "INSERT INTO Lot VALUES (10, -1)",
                  ErrorKind::Other},
        ErrorCase{"foreign_key_on_insert_is_no_related_records",
                  "INSERT INTO Item (CategoryID, Code) VALUES (99, 'X')", ErrorKind::Other},
        ErrorCase{"not_null", "INSERT INTO Item (CategoryID) VALUES (1)", ErrorKind::Other},
        ErrorCase{"check", "UPDATE Category SET Name = 'Much too long' WHERE ID = 1",
                  ErrorKind::Other},
        ErrorCase{"no_such_table", "DELETE FROM Nothing", ErrorKind::Other}));

TEST(ConnectionErrorTexts, SayWhatTheUserNeedsToKnow) {
    testsupport::TempDir dir;
    Connection conn;
    conn.open(dir.file("errors.zqv"), OpenMode::CreateNew);
    conn.execScript(kSchema);
    // Returns an empty text when the statement succeeds, which makes the checks below fail as they
    // should.
    const auto textOf = [&](const char* sql) {
        try {
            conn.exec(sql);
        } catch (const DbError& e) {
            return e.text();
        }
        return QString();
    };
    // The trigger's own wording reaches the user, a duplicate key is put into a sentence, and a
    // missing value names its column.
    EXPECT_TRUE(textOf("DELETE FROM Item WHERE ID = 11").contains("'Lot' includes related"));
    EXPECT_TRUE(textOf("INSERT INTO Category (ID, Name) VALUES (1, 'Tools')")
                    .startsWith("The changes were not saved because they would create duplicate"));
    EXPECT_TRUE(textOf("INSERT INTO Item (CategoryID) VALUES (1)").contains("Item.Code"));
}

TEST(ConnectionBusy, ASecondWriterGivesUpAfterTheBusyTimeout) {
    testsupport::TempDir dir;
    const QString path = dir.file("shared.zqv");
    Connection first;
    first.open(path, OpenMode::CreateNew);
    first.execScript("CREATE TABLE T (A INTEGER)");
    Connection second;
    second.open(path);
    // This takes the write lock at once and keeps it, so each attempt by the first connection has
    // to wait and then give up.
    second.beginImmediate();
    second.exec("INSERT INTO T VALUES (2)");

    // Set on the raw handle to shorten the wait to 50 ms; with the connection's own timeout the
    // two refusals would each take kBusyTimeoutMs.
    sqlite3_busy_timeout(first.handle(), 50);
    EXPECT_EQ(kindOf([&] { first.exec("INSERT INTO T VALUES (1)"); }), ErrorKind::Busy);
    EXPECT_EQ(kindOf([&] { first.beginImmediate(); }), ErrorKind::Busy);
    // A begin that failed must not count as an open transaction, or a later rollback or guard
    // would act on one that does not exist.
    EXPECT_FALSE(first.inTransaction());

    second.rollback();
    first.exec("INSERT INTO T VALUES (1)");
    // Only the 1 is there, since the 2 went with the rollback.
    EXPECT_EQ(first.scalar("SELECT group_concat(A) FROM T").toString(), "1");
}

// -------------------------------------------------------------- identifiers

TEST(QuoteIdentifier, DoublesInnerQuotes) {
    // A double quote inside a name and a single quote inside a literal are doubled, the SQL way of
    // escaping them. The percent sign needs no treatment.
    EXPECT_EQ(db::quoteIdentifier("Tax1%"), "\"Tax1%\"");
    EXPECT_EQ(db::quoteIdentifier("A\"B"), "\"A\"\"B\"");
    EXPECT_EQ(db::quoteLiteral("it's"), "'it''s'");
}

TEST(QuoteIdentifier, AwkwardNamesRoundTripThroughCreateAndSelect) {
    testsupport::TempDir dir;
    Connection conn;
    conn.open(dir.file("names.zqv"), OpenMode::CreateNew);
    // Keywords, a blank, a quote, a percent sign and a dollar sign: names that break SQL when they
    // are put into it unquoted.
    const QStringList columns = {"Group", "Default", "All",      "Date",  "Tax1%",
                                 "$Amt",  "A\"B",    "Order By", "Select"};
    for (const QString& table :
         {QStringLiteral("Group"), QStringLiteral("DO"), QStringLiteral("My \"Table\" 100%")}) {
        SCOPED_TRACE(table.toStdString());
        QStringList defs;
        QStringList marks;
        QVariantList values;
        for (int i = 0; i < columns.size(); ++i) {
            defs << db::quoteIdentifier(columns[i]) + " TEXT";
            marks << "?";
            values << QStringLiteral("value %1").arg(i);
        }
        // Both texts go in with one arg() call, which replaces the markers in a single pass. In
        // chained calls a percent sign and digit inside a name could be taken for a marker.
        conn.exec(QStringLiteral("CREATE TABLE %1 (%2)")
                      .arg(db::quoteIdentifier(table), defs.join(", ")));
        QStringList quoted;
        for (const QString& c : columns) {
            quoted << db::quoteIdentifier(c);
        }
        conn.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(db::quoteIdentifier(table), quoted.join(", "), marks.join(", ")),
                  values);
        EXPECT_TRUE(conn.tableExists(table));
        // The names come back bare, without their quotes, and in the order of creation.
        EXPECT_EQ(conn.columnNames(table), columns);
        for (int i = 0; i < columns.size(); ++i) {
            db::Statement st(conn,
                             QStringLiteral("SELECT %1 FROM %2")
                                 .arg(db::quoteIdentifier(columns[i]), db::quoteIdentifier(table)));
            ASSERT_TRUE(st.next());
            EXPECT_EQ(st.columnName(0), columns[i]);
            // SQLite may take a double-quoted name it does not know for a text literal and still
            // return a row, so the value itself is compared and not just the presence of a row.
            EXPECT_EQ(st.value(0).toString(), values[i].toString());
        }
    }
}

// --------------------------------------------------------------- statements

TEST(Statement, BindsByNameOrPositionAndRefusesUnknownParameters) {
    testsupport::TempDir dir;
    Connection conn;
    conn.open(dir.file("st.zqv"), OpenMode::CreateNew);
    db::Statement st(conn, "SELECT :Qty * 2, @Price, ?3");
    // A name is found with or without its prefix: "Qty" matches :Qty. Positions count from 1, so 3
    // is the last of the three and both 0 and 4 are refused below.
    st.bind("Qty", 4).bind(":Price", 1.5).bind(3, "x");
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.value(0).toInt(), 8);
    EXPECT_EQ(st.value(1).toDouble(), 1.5);
    EXPECT_EQ(st.value(2).toString(), "x");
    EXPECT_FALSE(st.next());
    // Asked twice on purpose: stepping a finished SQLite statement once more can start it over,
    // and next() has to go on saying false instead.
    EXPECT_FALSE(st.next());
    // Ready to run again with the bindings it had.
    st.reset();
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.value(0).toInt(), 8);

    EXPECT_THROW(st.bind("Missing", 1), DbError);
    EXPECT_THROW(st.bind(4, 1), DbError);
    EXPECT_THROW(st.bind(0, 1), DbError);
    // Two marks with one value is an error; SQLite alone would quietly take the second as NULL.
    EXPECT_THROW(conn.exec("SELECT ?, ?", {1}), DbError);
    EXPECT_THROW(db::Statement(conn, "SELEC 1"), DbError);
}

TEST(Statement, RunsAgainWithNewBindingsAfterItFinished) {
    testsupport::TempDir dir;
    Connection conn;
    conn.open(dir.file("st.zqv"), OpenMode::CreateNew);
    conn.execScript("CREATE TABLE T (A INTEGER)");
    // The loop that writes a document's lines: bind, run, bind, run.
    db::Statement insert(conn, "INSERT INTO T VALUES (?)");
    for (int a : {1, 2, 3}) {
        // SQLite refuses to bind to a statement that has run and was not reset, so bind() has to
        // reset it first. The callers' loops rely on this and contain no reset().
        insert.bind(1, a);
        EXPECT_EQ(insert.exec(), 1);
    }
    EXPECT_EQ(conn.scalar("SELECT group_concat(A) FROM T").toString(), "1,2,3");

    db::Statement select(conn, "SELECT count(*) FROM T WHERE A >= ?");
    for (int from : {1, 3, 4}) {
        // The previous turn read one row and did not go on to the end, so binding has to work in
        // the middle of a run too.
        select.bind(1, from);
        ASSERT_TRUE(select.next());
        // T holds 1, 2 and 3, so from 1 there are 3 rows, from 3 there is 1 and from 4 there are
        // none. A count still returns a row when it is zero.
        EXPECT_EQ(select.value(0).toInt(), 4 - from);
    }
}

TEST(Statement, CachedStatementsComeBackResetAndUnbound) {
    testsupport::TempDir dir;
    Connection conn;
    conn.open(dir.file("st.zqv"), OpenMode::CreateNew);
    conn.execScript("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1), (2), (3);");
    db::Statement& st = conn.cached("SELECT A FROM T WHERE A >= ? ORDER BY A");
    st.bind(1, 2);
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.value(0).toInt(), 2);
    // The same text gives the same Statement object. Asking for it resets the run that st had
    // begun, with the row 3 still unread, so two users of one text cannot step through it at the
    // same time.
    db::Statement& again = conn.cached("SELECT A FROM T WHERE A >= ? ORDER BY A");
    EXPECT_EQ(&again, &st);
    // Unbound: A >= NULL matches nothing; a leftover binding would give rows.
    EXPECT_FALSE(again.next());
    again.bind(1, 1);
    ASSERT_TRUE(again.next());
    EXPECT_EQ(again.value(0).toInt(), 1);
}

// SQLite compiles the first statement of a text and hands back the rest, which would be dropped
// without notice. Blanks, comments and semicolons may follow; anything else is refused with one
// fixed text, even a rest such as "ORDER BY A" that is no valid statement.
TEST(Statement, OneTextOneStatement) {
    testsupport::TempDir dir;
    Connection conn;
    conn.open(dir.file("st.zqv"), OpenMode::CreateNew);
    conn.execScript("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1);");
    const struct {
        const char* sql;
        bool accepted;
    } cases[] = {
        {"SELECT A FROM T", true},
        {"SELECT A FROM T;", true},
        {"SELECT A FROM T; -- a note", true},
        {"SELECT A FROM T /* a note */ ;\n;", true},
        {"SELECT A FROM T; DELETE FROM T", false},
        {"SELECT A FROM T; /* c */ SELECT 2", false},
        {"SELECT A FROM T --\n ORDER BY A", true},
        {"SELECT A FROM T; ORDER BY A", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        if (c.accepted) {
            EXPECT_EQ(db::Statement(conn, c.sql).columnCount(), 1);
        } else {
            try {
                db::Statement st(conn, c.sql);
                ADD_FAILURE() << "accepted";
            } catch (const DbError& e) {
                EXPECT_EQ(e.text(), db::oneStatementText());
            }
        }
    }
    // The refused DELETE did not run, nor did the SELECT in front of it matter: the row is still
    // there.
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM T").toInt(), 1);
}

// A connection that only reads: the file cannot change through it, and
// with a read restriction it reads only the tables and calls only the
// functions it was given.
class ReadingOnly : public ::testing::Test {
  protected:
    void SetUp() override {
        Connection writer;
        writer.open(path, OpenMode::CreateNew);
        writer.execScript(
            "CREATE TABLE Orders (No INTEGER, Total REAL); INSERT INTO Orders VALUES (1, 5), (2, "
            "7);"
            "CREATE TABLE Lines (No INTEGER, Item TEXT); INSERT INTO Lines VALUES (2, 'bolt');"
            "CREATE TABLE Secrets (Word TEXT); INSERT INTO Secrets VALUES ('hush');");
        // Closed before the bytes are taken, so the snapshot is the finished file that the reader
        // then opens.
        writer.close();
        before = fileBytes(path);
        reader.createFunction(
            "Twice", 1, [](const QVariantList& a) { return QVariant(a.value(0).toInt() * 2); });
        reader.open(path, OpenMode::ReadOnly);
        // The names differ in case from those in the schema and the queries, so the rule has to
        // ignore case. "like" is listed because SQLite carries out the LIKE operator as a function
        // of that name.
        reader.restrictToReading({"orders", "LINES"}, {"twice", "count", "like"});
    }

    testsupport::TempDir dir;
    // Uses dir, so it has to be declared after it.
    QString path = dir.file("ro.zqv");
    QByteArray before;
    Connection reader;
};

TEST_F(ReadingOnly, RefusesAllButReadsOfTheGivenTablesAndFunctions) {
    // The connection is read-only as well: a write refused only for that
    // ("attempt to write a readonly database") would hide an authorizer
    // that lets it through, so each refusal must be the authorizer's own.
    constexpr const char* kAllowed = nullptr;
    constexpr const char* kNotAuthorized = "not authorized";
    // The authorizer is asked while a statement is compiled, so a refusal does not depend on the
    // rows. The UNION case names Secrets and is refused although its first half can return
    // nothing.
    const struct {
        const char* sql;
        const char* refusal;  // a part of the refusal's text
    } cases[] = {
        {"SELECT No FROM Orders WHERE Total > 6", kAllowed},
        {"SELECT No FROM Orders WHERE No IN (SELECT No FROM Lines WHERE Item LIKE 'b%')", kAllowed},
        {"SELECT count(*), Twice(No) FROM Orders", kAllowed},
        {"SELECT No FROM Orders WHERE 0 UNION SELECT Word, 1 FROM Secrets",
         "access to Secrets.Word is prohibited"},
        {"SELECT name FROM sqlite_master", "access to sqlite_master.name is prohibited"},
        {"SELECT upper(Item) FROM Lines", "not authorized to use function: upper"},
        {"PRAGMA table_info(Orders)", kNotAuthorized},
        {"SELECT * FROM pragma_table_info('Orders')", kNotAuthorized},
        {"ATTACH DATABASE 'other.db' AS o", kNotAuthorized},
        {"DELETE FROM Orders", kNotAuthorized},
        {"UPDATE Orders SET Total = 0", kNotAuthorized},
        {"UPDATE Orders SET Total = Total + 1 WHERE No = 1", kNotAuthorized},
        {"INSERT INTO Lines VALUES (3, 'x')", kNotAuthorized},
        {"INSERT INTO Lines SELECT No, 'y' FROM Orders", kNotAuthorized},
        {"REPLACE INTO Lines VALUES (2, 'nut')", kNotAuthorized},
        {"CREATE TABLE X (A)", kNotAuthorized},
        {"DROP TABLE Lines", kNotAuthorized},
        {"BEGIN", kNotAuthorized},
        {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n",
         kNotAuthorized},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        if (c.refusal == kAllowed) {
            db::Statement st(reader, c.sql);
            // Each permitted query is written to find a row, so this also shows that the
            // restriction does not quietly empty the result.
            EXPECT_TRUE(st.next());
            continue;
        }
        try {
            reader.exec(c.sql);
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromLatin1(c.refusal)))
                << e.text().toStdString();
        }
    }
    reader.close();
    EXPECT_EQ(fileBytes(path), before);
}

TEST_F(ReadingOnly, TheRuleStaysAcrossReopeningAndCanBeLifted) {
    // Opening again creates a new SQLite handle, and both the restriction and the function Twice
    // have to be put on it anew. Order 2 has a total of 7, hence 14.
    reader.open(path, OpenMode::ReadOnly);
    EXPECT_THROW(reader.scalar("SELECT Word FROM Secrets"), DbError);
    EXPECT_EQ(reader.scalar("SELECT Twice(Total) FROM Orders WHERE No = 2").toInt(), 14);
    // Two empty lists lift the rule; they do not mean that nothing may be read.
    reader.restrictToReading({}, {});
    EXPECT_EQ(reader.scalar("SELECT Word FROM Secrets").toString(), "hush");
    // Read-only whatever the rule.
    EXPECT_THROW(reader.exec("DELETE FROM Orders"), DbError);
    reader.close();
    EXPECT_EQ(fileBytes(path), before);
    // Like Existing, this mode reports a missing file and does not create it.
    EXPECT_THROW(Connection().open(dir.file("none.zqv"), OpenMode::ReadOnly), DbError);
}

TEST(Statement, TypedBindingStoresWhatAVariantWould) {
    testsupport::TempDir dir;
    Connection conn;
    conn.open(dir.file("st.zqv"), OpenMode::CreateNew);
    // typeof shows how SQLite stored a value, not just what it reads as. Parameters 7 and 8 are
    // asked for their type alone, because joining a NULL to a text would make the whole column
    // NULL.
    db::Statement st(
        conn,
        "SELECT typeof(?1) || ':' || ?1, typeof(?2) || ':' || ?2, typeof(?3) || ':' "
        "|| ?3, typeof(?4) || ':' || ?4, typeof(?5) || ':' || ?5, typeof(?6) || ':' || "
        "?6, typeof(?7), typeof(?8), typeof(?9) || ':' || ?9, typeof(?10) || ':' || "
        "?10");
    st.bindValues(QString("Ab"), 2.5, qint64(7), true, db::Currency::fromRaw(12345),
                  QDate(2024, 2, 29), QDate(), nullptr, QString(), QVariant(3));
    ASSERT_TRUE(st.next());
    // A bool becomes an integer, money a real (12345 ten-thousandths are 1.2345) and a date ISO
    // text. A null date becomes NULL, but a null QString becomes an empty text.
    const QStringList expected = {"text:Ab",     "real:2.5",        "integer:7", "integer:1",
                                  "real:1.2345", "text:2024-02-29", "null",      "null",
                                  "text:",       "integer:3"};
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(st.value(i).toString(), expected[i]) << i;
    }
    // The number of values has to match the number of parameters, so two for ten are refused.
    EXPECT_THROW(st.bindValues(1, 2), DbError);
}

TEST(Statement, PreparedSqlIsPreparedOncePerConnectionAndAgainAfterReopening) {
    testsupport::TempDir dir;
    // Holds the text alone and is shared by both connections; the compiled statement belongs to
    // the connection that prepared it.
    const db::PreparedSql count("SELECT count(*) FROM T WHERE A >= ?");
    Connection a;
    a.open(dir.file("a.zqv"), OpenMode::CreateNew);
    a.execScript("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1), (2);");
    Connection b;
    b.open(dir.file("b.zqv"), OpenMode::CreateNew);
    b.execScript("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (5);");
    db::Statement& onA = a.prepared(count);
    EXPECT_EQ(&a.prepared(count), &onA);
    EXPECT_NE(&b.prepared(count), &onA);
    // Going from a to b and back would show a mix-up: a has two rows from 1 up, b has one.
    for (auto [conn, expected] : {std::pair{&a, 2}, std::pair{&b, 1}, std::pair{&a, 2}}) {
        db::Statement& st = conn->prepared(count).bindValues(1);
        ASSERT_TRUE(st.next());
        EXPECT_EQ(st.value(0).toInt(), expected);
    }
    a.close();
    // The connection now stands on the other file. A statement kept from the first would not
    // belong to the new handle, so the count has to be 1, as in b.zqv, and not 2.
    a.open(dir.file("b.zqv"));
    db::Statement& again = a.prepared(count).bindValues(1);
    ASSERT_TRUE(again.next());
    EXPECT_EQ(again.value(0).toInt(), 1);
}

// ------------------------------------------------------------- transactions

class Transactions : public ::testing::Test {
  protected:
    void SetUp() override {
        conn.open(dir.file("tx.zqv"), OpenMode::CreateNew);
        conn.execScript("CREATE TABLE T (A INTEGER)");
    }
    int rows() { return conn.scalar("SELECT count(*) FROM T").toInt(); }

    testsupport::TempDir dir;
    Connection conn;
};

TEST_F(Transactions, AGuardLeftByAnExceptionRollsBack) {
    int rolledBack = 0;
    try {
        db::TransactionGuard guard(conn);
        EXPECT_TRUE(guard.ownsTransaction());
        conn.onRollback([&] { ++rolledBack; });
        conn.exec("INSERT INTO T VALUES (1)");
        // Not a DbError, so the rollback must come from the guard's destructor and not from the
        // handling of database errors.
        throw std::runtime_error("the save failed halfway");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(rolledBack, 1);
}

TEST_F(Transactions, AGuardThatFoundOneOpenLeavesItToItsOwner) {
    {
        db::TransactionGuard outer(conn);
        conn.exec("INSERT INTO T VALUES (1)");
        {
            db::TransactionGuard inner(conn);
            EXPECT_FALSE(inner.ownsTransaction());
            conn.exec("INSERT INTO T VALUES (2)");
            // The inner guard does not own the transaction, so its commit ends nothing. Rows 1 and
            // 2 are both lost when the outer guard leaves without a commit.
            inner.commit();
            EXPECT_TRUE(conn.inTransaction());
        }
        {
            // An inner guard left by an exception does not end the outer one.
            db::TransactionGuard inner(conn);
        }
        EXPECT_TRUE(conn.inTransaction());
        // The outer guard goes out of scope uncommitted.
    }
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(rows(), 0);

    {
        db::TransactionGuard outer(conn);
        {
            // Left without a commit, yet row 3 stays: an inner guard has no savepoint of its own,
            // and the outer commit decides for the work of both.
            db::TransactionGuard inner(conn);
            conn.exec("INSERT INTO T VALUES (3)");
        }
        outer.commit();
    }
    EXPECT_EQ(rows(), 1);
}

TEST_F(Transactions, EndCallbacksRunOnceAndOnlyForTheirOutcome) {
    int committed = 0;
    int rolledBack = 0;
    // Both callbacks are registered, but only the one for the actual outcome may run, and the end
    // of the transaction discards the pair.
    conn.beginImmediate();
    conn.onCommit([&] { ++committed; });
    conn.onRollback([&] { ++rolledBack; });
    conn.commit();
    EXPECT_EQ(committed, 1);
    EXPECT_EQ(rolledBack, 0);

    // Neither runs again on the next transactions.
    conn.beginImmediate();
    // A rollback callback left over from the first transaction would run here and make rolledBack
    // 1; a leftover commit callback would show up at the commit after it.
    conn.rollback();
    conn.beginImmediate();
    conn.commit();
    EXPECT_EQ(committed, 1);
    EXPECT_EQ(rolledBack, 0);

    // The same the other way round: the rollback runs its callback, and the following commit must
    // not run the discarded one, so both counters end at 1.
    conn.beginImmediate();
    conn.onCommit([&] { ++committed; });
    conn.onRollback([&] { ++rolledBack; });
    conn.rollback();
    conn.beginImmediate();
    conn.commit();
    EXPECT_EQ(committed, 1);
    EXPECT_EQ(rolledBack, 1);
}

TEST_F(Transactions, ClosingWithATransactionOpenRollsItBack) {
    int rolledBack = 0;
    conn.beginImmediate();
    conn.exec("INSERT INTO T VALUES (1)");
    conn.onRollback([&] { ++rolledBack; });
    const QString path = conn.path();
    // close() has to run the rollback callbacks too, so that state kept in memory can be set back
    // along with the file.
    conn.close();
    EXPECT_EQ(rolledBack, 1);
    conn.open(path);
    EXPECT_EQ(rows(), 0);
}

TEST_F(Transactions, TwoWritersOnOneFileAreSerialisedAndLoseNothing) {
    // One row starting at 0, which both threads count up.
    conn.exec("INSERT INTO T VALUES (0)");
    const QString path = conn.path();
    conn.close();

    constexpr int kIncrements = 200;
    // An exception that leaves a std::thread ends the whole program, so each writer stores its own
    // and the main thread reports it after the joins. The two use separate slots and need no lock.
    std::vector<std::exception_ptr> errors(2);
    const auto writer = [&](int slot) {
        try {
            // Each thread opens a connection of its own, so the two meet only at the file's lock,
            // where the busy timeout makes one wait for the other.
            Connection c;
            c.open(path);
            for (int i = 0; i < kIncrements; ++i) {
                // Read, then write what was read plus one: without BEGIN
                // IMMEDIATE the two writers would read the same value or
                // deadlock on the lock upgrade.
                db::TransactionGuard guard(c);
                const qint64 value = c.scalar("SELECT A FROM T").toLongLong();
                c.exec("UPDATE T SET A = ?", {value + 1});
                guard.commit();
            }
        } catch (...) {
            errors[slot] = std::current_exception();
        }
    };
    std::thread a(writer, 0);
    std::thread b(writer, 1);
    a.join();
    b.join();
    for (const auto& error : errors) {
        if (error) {
            // Thrown again to get at the text of a DbError; another exception leaves the test and
            // fails it.
            try {
                std::rethrow_exception(error);
            } catch (const DbError& e) {
                ADD_FAILURE() << e.text().toStdString();
            }
        }
    }
    conn.open(path);
    // Two writers with 200 steps each make 400. A lower number would mean that one overwrote a
    // value the other had just stored.
    EXPECT_EQ(conn.scalar("SELECT A FROM T").toInt(), 2 * kIncrements);
}

}  // namespace
