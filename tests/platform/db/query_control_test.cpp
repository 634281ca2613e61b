/*
 * Checks that datasets read through a query runner end up the same as datasets opened directly,
 * and that a control can bound or cancel such reading. The read-ahead tests hand datasets to
 * openDataSets; in two of them OtherThreadRunner reads on a read-only connection to the same file
 * and brings an error back to the calling thread. The cancelling tests work on a reader and its
 * control directly: a worker thread runs one statement while the test thread cancels it. Atomic
 * flags tell the test how far the worker has come.
 */
#include "platform/db/query_control.h"

#include "platform/db/dataset.h"
#include "tests/platform/db/db_test_util.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QSignalSpy>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

using db::Connection;
using db::DataSet;
using db::DbError;
using db::ErrorKind;
using db::QueryControl;

// The error `f` raises, or a failure when it raises none.
DbError errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DbError& e) {
        return e;
    }
    // ADD_FAILURE marks the test as failed but lets it run on, so the caller still gets an error
    // to look at, of kind Other and without text.
    ADD_FAILURE() << "no DbError was thrown";
    return DbError(ErrorKind::Other, QString());
}

// Reads on a second connection to the file, on another thread, as the
// program's runner does; the control's row bound as given.
class OtherThreadRunner : public db::QueryRunner {
  public:
    explicit OtherThreadRunner(QString path, qint64 rowLimit = QueryControl::kDefaultRowLimit)
        : path_(std::move(path)), rowLimit_(rowLimit) {}

    void run(Connection& connection, const Work& work) override {
        // Declared before the reader that points to it, so it is destroyed after the reader. Each
        // run has a control of its own, so no count or cancel carries over from an earlier run.
        QueryControl control(rowLimit_);
        Connection reader;
        reader.copyRulesFrom(connection);
        reader.setQueryControl(&control);
        // An exception leaving the thread's function would end the whole program. It is kept here
        // instead and thrown again on the caller's thread, once the join has made it readable
        // there.
        std::exception_ptr failure;
        std::thread thread([&] {
            try {
                reader.open(path_, Connection::OpenMode::ReadOnly);
                work(reader, control);
            } catch (...) {
                failure = std::current_exception();
            }
            // Reached after success and failure alike, because the catch above lets nothing out.
            reader.close();
        });
        thread.join();
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

  private:
    QString path_;
    qint64 rowLimit_;
};

// Every value of every visible row, and what the fields say of themselves.
struct Snapshot {
    std::vector<QVariantList> rows;
    QStringList fields;
    int recNo = -1;

    explicit Snapshot(DataSet& ds) {
        for (int f = 0; f < ds.fieldCount(); ++f) {
            const db::FieldInfo& info = ds.field(f);
            // A writable currency field Code labelled Key gives "Code:Key:", the number of its
            // type, then ":0:1".
            fields << QStringLiteral("%1:%2:%3:%4:%5")
                          .arg(info.name, info.displayLabel)
                          .arg(int(info.type))
                          .arg(info.readOnly)
                          .arg(info.currency);
        }
        recNo = ds.recNo();
        for (int r = 0; r < ds.recordCount(); ++r) {
            QVariantList row;
            for (int f = 0; f < ds.fieldCount(); ++f) {
                row << ds.valueAt(r, f);
            }
            rows.push_back(row);
        }
    }
    bool operator==(const Snapshot&) const = default;
};

class ReadAheadTest : public dbtest::CompanyFile {};

TEST_F(ReadAheadTest, RowsReadElsewhereOpenAsOpenWouldReadThem) {
    const struct {
        const char* name;
        std::function<void(DataSet&)> configure;
    } cases[] = {
        {"named parameters",
         [](DataSet& ds) {
             ds.setSql(
                 QStringLiteral("SELECT Code, Price, Active, Added FROM Items WHERE "
                                "Category = :cat ORDER BY Code"));
             // Set as CAT although the SQL spells it :cat, so the case also covers a name given in
             // other letters.
             ds.setParameter(QStringLiteral("CAT"), QStringLiteral("hw"));
         }},
        {"positional parameters",
         [](DataSet& ds) {
             ds.setSql(
                 QStringLiteral("SELECT Code, Qty * 2 AS Twice FROM Items WHERE Qty > ? "
                                "AND Qty < ?"));
             ds.setParameters({1, 10});
         }},
        {"a query writing back to its table",
         [](DataSet& ds) {
             ds.setSql(QStringLiteral("SELECT ID, Code, Name FROM Items ORDER BY Name"));
             ds.setUpdateTable(QStringLiteral("Items"), {QStringLiteral("ID")});
         }},
        {"a table in the order of an index",
         [](DataSet& ds) {
             ds.setTableName(QStringLiteral("Items"));
             ds.setIndexName(QStringLiteral("ByName"));
         }},
        {"no rows",
         [](DataSet& ds) { ds.setSql(QStringLiteral("SELECT Code FROM Items WHERE 0")); }},
    };
    OtherThreadRunner elsewhere(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataSet read(QStringLiteral("read"));
        DataSet ahead(QStringLiteral("ahead"));
        for (DataSet* ds : {&read, &ahead}) {
            ds->setConnection(&conn);
            c.configure(*ds);
        }
        read.open();
        // Presentation chosen before a reopen survives it, as with open().
        ahead.open();
        for (DataSet* ds : {&read, &ahead}) {
            ds->field(0).displayLabel = QStringLiteral("Key");
            ds->field(0).currency = true;
        }
        // Only `read` is closed by hand. `ahead` stays open, so openDataSets has to close it
        // first, which is one of the two signals counted below.
        read.close();
        read.open();
        // Attached after the first open(), as is the afterOpen handler, so that only the reopening
        // is counted.
        QSignalSpy opened(&ahead, &DataSet::stateChanged);
        int afterOpen = 0;
        ahead.afterOpen = [&afterOpen](DataSet&) { ++afterOpen; };
        db::openDataSets(elsewhere, {&ahead});
        EXPECT_TRUE(ahead.isOpen());
        EXPECT_EQ(afterOpen, 1);
        EXPECT_EQ(opened.count(), 2);  // closed, then opened
        EXPECT_TRUE(Snapshot(ahead) == Snapshot(read));
    }
}

TEST_F(ReadAheadTest, ADetailReadAheadFollowsItsMastersCurrentRowAndWritesBack) {
    DataSet orders;
    openTable(orders, QStringLiteral("Orders"), QStringLiteral("ID"));
    orders.next();  // order 2
    DataSet lines;
    lines.setConnection(&conn);
    lines.setTableName(QStringLiteral("Lines"));
    lines.setMaster(&orders, QStringLiteral("ID"), QStringLiteral("OrderID"));
    // The master stands on order 2 by now, so the one line of that order is all that is read.
    db::openDataSets(db::directQueries(), {&lines});
    EXPECT_EQ(column(lines, QStringLiteral("Item")), QStringList{QStringLiteral("C3")});
    // Rows read ahead are the file's rows: they can be written back.
    lines.first();
    lines.edit();
    lines.setValue(QStringLiteral("Qty"), 4);
    lines.post();
    EXPECT_EQ(fileText(QStringLiteral("SELECT Qty FROM Lines WHERE Item = 'C3'")),
              QStringLiteral("4"));
    // Moving the master is enough: `lines` is neither closed nor reopened here, yet must show the
    // two lines of the first order.
    orders.first();
    EXPECT_EQ(column(lines, QStringLiteral("Item")),
              (QStringList{QStringLiteral("A1"), QStringLiteral("B2")}));
}

TEST_F(ReadAheadTest, ARunPastTheRowBoundStopsWithItsMessageAndOpensNothing) {
    const struct {
        qint64 limit;
        // Items has 4 rows and Orders 3. A limit of 3 therefore fails on Items alone, while a
        // limit of 4 lets both open although they give 7 rows together: the bound is not on their
        // sum.
        bool opens;
    } cases[] = {{3, false}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        OtherThreadRunner bounded(path, c.limit);
        DataSet items(QStringLiteral("items"));
        DataSet orders(QStringLiteral("orders"));
        items.setConnection(&conn);
        items.setSql(QStringLiteral("SELECT * FROM Items"));
        orders.setConnection(&conn);
        orders.setSql(QStringLiteral("SELECT * FROM Orders"));
        // Open beforehand, so the failing case can show that a dataset within the bound is closed
        // too, not left showing its earlier rows.
        orders.open();
        if (c.opens) {
            db::openDataSets(bounded, {&orders, &items});
            EXPECT_EQ(items.recordCount(), 4);
            EXPECT_EQ(orders.recordCount(), 3);
            continue;
        }
        const DbError e = errorOf([&] { db::openDataSets(bounded, {&orders, &items}); });
        EXPECT_EQ(e.kind(), ErrorKind::TooManyRows);
        EXPECT_EQ(e.text(), db::tooManyRowsText(c.limit));
        EXPECT_TRUE(e.text().contains(QLocale().toString(c.limit))) << e.text().toStdString();
        EXPECT_FALSE(items.isOpen());
        EXPECT_FALSE(orders.isOpen());
    }
}

// A reader with a control on a file whose table of a thousand rows joined
// with itself four times gives a count that never comes.
class Cancelling : public dbtest::CompanyFile {
  protected:
    void SetUp() override {
        CompanyFile::SetUp();
        // The recursive query counts from 1 to 1000. Joined with itself four times, the table
        // gives 1000 to the fourth power, a million million rows.
        conn.execScript(
            "CREATE TABLE Big (N INTEGER);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
            "INSERT INTO Big SELECT i FROM n;");
        // The other workstation does not wait: a lock it cannot have is
        // seen at once.
        sqlite3_busy_timeout(other.handle(), 0);
        // Called from inside the running statement, on the worker thread, to tell the test that
        // reading has begun. It returns 1 so that the WHERE clause using it keeps the rows.
        reader.createFunction(QStringLiteral("Started"), 0, [this](const QVariantList&) {
            started = true;
            return QVariant(1);
        });
        reader.setQueryControl(&control);
        reader.open(path, Connection::OpenMode::ReadOnly);
    }

    void TearDown() override {
        // Also reached when a test stops early. Without the cancel the join could wait for the
        // endless count, and destroying a thread not yet joined would end the program.
        if (thread.joinable()) {
            control.cancel();
            thread.join();
        }
    }

    // Runs `sql` on the reader on another thread; the error it ended with.
    void start(const char* sql) {
        // The pointer is copied, not the text, so `sql` must outlive the thread; the tests pass
        // literals.
        thread = std::thread([this, sql] {
            try {
                reader.scalar(QString::fromLatin1(sql));
                ended = ErrorKind::Other;
            } catch (const DbError& e) {
                ended = e.kind();
            }
            // Set last, so whoever sees `finished` true also finds the final value in `ended`.
            finished = true;
        });
    }

    void waitUntil(const std::atomic<bool>& flag) {
        // Waits at least ten seconds, in steps of a millisecond, before giving the flag up.
        for (int i = 0; i < 10000 && !flag; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(flag);
    }

    // Whether the other workstation can write and commit now.
    bool otherCanSave() {
        try {
            other.beginImmediate();
            other.exec(QStringLiteral("UPDATE Orders SET Customer = 'Dale' WHERE ID = 3"));
            other.commit();
            return true;
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Busy) << e.text().toStdString();
            // Ends the refused attempt, so that a later call can begin a new transaction.
            other.rollback();
            return false;
        }
    }

    QueryControl control;
    Connection reader;
    std::thread thread;
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    // Starts as a kind that no test expects, so a result never written cannot pass for Cancelled.
    // A statement that ends without an error leaves Other.
    std::atomic<ErrorKind> ended{ErrorKind::DuplicateKey};
};

TEST_F(Cancelling, CancelStopsARunningStatementAndGivesTheFileBack) {
    start("SELECT count(*) FROM Big a, Big b, Big c, Big d WHERE Started()");
    // Cancelling before the statement runs would test something else; from here on it is reading
    // and holds its lock.
    waitUntil(started);
    // The reader's lock keeps every other workstation from saving...
    EXPECT_FALSE(otherCanSave());
    // Shows that the save was refused while the count was still going on.
    EXPECT_FALSE(finished);
    control.cancel();
    thread.join();
    EXPECT_EQ(ended, ErrorKind::Cancelled);
    // ...until Cancel, and not a moment longer.
    EXPECT_TRUE(otherCanSave());
    EXPECT_EQ(fileText(QStringLiteral("SELECT Customer FROM Orders WHERE ID = 3")),
              QStringLiteral("Dale"));
}

TEST_F(Cancelling, CancelEndsAWaitForAnotherWorkstationsLock) {
    other.beginExclusive();
    start("SELECT count(*) FROM Items");
    // The statement is held up by the lock and reports no start, so a short pause takes the place
    // of a flag.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    control.cancel();
    // The statement gives up its wait when cancelled, instead of waiting
    // out the busy timeout: it has ended long before that could pass,
    // while the other workstation still holds the file.
    for (int i = 0; i < Connection::kBusyTimeoutMs / 2 && !finished; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Checked before the join, which would wait for a late end and so hide it.
    EXPECT_TRUE(finished);
    // The lock is still held, so it was the cancel that ended the wait and not a release of the
    // file.
    EXPECT_TRUE(other.inTransaction());
    thread.join();
    EXPECT_EQ(ended, ErrorKind::Cancelled);
    other.rollback();
}

TEST_F(Cancelling, ACancelledControlStopsEveryLaterStatementAndEveryReadingLoop) {
    // Cancelled before any statement has run, and never reset: both the statement and the check
    // below must meet it.
    control.cancel();
    EXPECT_EQ(errorOf([&] { reader.scalar(QStringLiteral("SELECT count(*) FROM Big")); }).kind(),
              ErrorKind::Cancelled);
    // With a count of 0 the row bound cannot be the cause, so the error can come only from the
    // cancel.
    const DbError e = errorOf([&] { control.check(0); });
    EXPECT_EQ(e.kind(), ErrorKind::Cancelled);
    EXPECT_EQ(e.text(), db::cancelledText());
    // A connection without the control reads as ever.
    reader.setQueryControl(nullptr);
    EXPECT_EQ(reader.scalar(QStringLiteral("SELECT count(*) FROM Big")).toInt(), 1000);
}

}  // namespace
