/*
 * Runs db::copyDatabase on real files in a temporary folder and judges the result by opening the
 * copies again. One test copies the same source twice, during a write transaction and after its
 * commit, and compares row counts. The other feeds it bad sources and targets, expecting a DbError
 * of a given kind and no damage to what was there.
 */
#include "platform/db/online_backup.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Counts through a connection of its own, so the number comes from the file at that path and not
// from the writer's uncommitted view.
int rows(const QString& path) {
    db::Connection c;
    c.open(path);
    return c.scalar(S("SELECT count(*) FROM t")).toInt();
}

TEST(CopyDatabaseTest, TheCopyHoldsWholeTransactionsOnly) {
    testsupport::TempDir dir;
    const QString source = dir.file(S("source.db"));
    db::Connection writer;
    writer.open(source, db::Connection::OpenMode::CreateNew);
    writer.execScript(S("CREATE TABLE t (x); INSERT INTO t VALUES (1), (2);"));

    // Another connection is halfway through its transaction: the copy has
    // none of it.
    writer.beginImmediate();
    writer.exec(S("INSERT INTO t VALUES (3)"));
    writer.exec(S("INSERT INTO t VALUES (4)"));
    const QString during = dir.file(S("during.db"));
    db::copyDatabase(source, during);
    // Must stay below the first copy: committed earlier, rows 3 and 4 would be in it and the count
    // would be 4, not 2.
    writer.commit();
    EXPECT_EQ(rows(during), 2);

    const QString after = dir.file(S("after.db"));
    db::copyDatabase(source, after);
    EXPECT_EQ(rows(after), 4);
    db::Connection copy;
    copy.open(after);
    EXPECT_EQ(copy.scalar(S("PRAGMA integrity_check")).toString(), S("ok"));
}

TEST(CopyDatabaseTest, FailuresRaiseAndLeaveNoCopy) {
    testsupport::TempDir dir;
    const QString source = dir.file(S("source.db"));
    {
        db::Connection c;
        c.open(source, db::Connection::OpenMode::CreateNew);
        c.exec(S("CREATE TABLE t (x)"));
    }
    const QString notADatabase = dir.file(S("notes.txt"));
    {
        QFile f(notADatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // An empty file would pass as an empty SQLite database, so this one needs content without
        // the SQLite header.
        f.write(QByteArray(8192, 'x'));
    }
    const QString taken = dir.file(S("taken.db"));
    {
        QFile f(taken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    const struct {
        const char* name;
        QString from;
        QString to;
        db::ErrorKind kind;
    } cases[] = {
        {"missing source", dir.file(S("none.db")), dir.file(S("a.db")), db::ErrorKind::CannotOpen},
        {"not a database", notADatabase, dir.file(S("b.db")), db::ErrorKind::NotADatabase},
        {"target exists", source, taken, db::ErrorKind::CannotOpen},
        {"target folder missing", source, dir.file(S("no/such/c.db")), db::ErrorKind::CannotOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            db::copyDatabase(c.from, c.to);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.text().toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file(S("a.db"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(S("b.db"))));
    // Refusing the target must also leave its old bytes untouched.
    QFile kept(taken);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("mine"));
}

}  // namespace
