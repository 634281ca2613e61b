#pragma once

#include "platform/db/currency.h"
#include "platform/db/db_error.h"
#include "platform/db/sql_value.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// Quotes a name for splicing into SQL: "Tax1%" -> "\"Tax1%\"", inner quotes doubled.
// Every identifier that has to be spliced goes through here; values never are.
QString quoteIdentifier(const QString& name);
// Quotes a text as an SQL literal ('it''s'); for DDL defaults and generated scripts only.
QString quoteLiteral(const QString& text);

class Connection;
class QueryControl;
namespace detail {
struct ReadRestriction;
}

// An SQL text that routines run on whatever connection they are given (the
// posting routines, in every save): prepared once per open connection and
// found again by a number handed out when the text is made, instead of by
// hashing the whole text at every call. Made once, as a static.
class PreparedSql {
  public:
    explicit PreparedSql(QString sql);
    const QString& sql() const { return sql_; }
    std::size_t slot() const { return slot_; }

  private:
    QString sql_;
    std::size_t slot_;
};

// One prepared statement. Parameters are bound by position (1-based) or by
// name (":DocNo"); columns are read by the type their declaration gives.
// The text must hold exactly one statement: anything after it but blanks,
// comments and semicolons is refused rather than silently left out.
class Statement {
  public:
    Statement(Connection& connection, const QString& sql);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Binding after the statement has run makes it ready to run again (as
    // reset() does), so that a loop can bind and exec row after row.
    Statement& bind(int index, const QVariant& value);
    Statement& bind(const QString& name, const QVariant& value);
    Statement& bindAll(const QVariantList& values);
    // Binds parameters 1, 2, ... each by its own C++ type (QString, double,
    // integers, bool, Currency, QDate, QVariant; std::nullptr_t for NULL),
    // without a QVariant per value: for statements run in every save.
    template <typename... Values>
    Statement& bindValues(const Values&... values) {
        checkParameterCount(int(sizeof...(Values)));
        rewindIfRun();
        int index = 0;
        (bindTyped(++index, values), ...);
        return *this;
    }
    int parameterCount() const;
    QString parameterName(int index) const;

    // Steps once; true while a row is available.
    bool next();
    // Runs from the start to completion and returns the number of rows changed.
    int exec();
    // Makes the statement ready to run again; bindings are kept.
    void reset();
    void clearBindings();

    int columnCount() const;
    QString columnName(int col) const;
    DeclaredType columnType(int col) const;
    QString columnTable(int col) const;
    QString columnOrigin(int col) const;
    QVariant value(int col) const;
    QVariant value(const QString& name) const;
    // A floating-point column's number (storedDouble): one that is no
    // number raises StoredNotANumber naming the table, row and field.
    double number(int col) const;

    const QString& sql() const { return sql_; }
    sqlite3_stmt* handle() const { return stmt_; }

  private:
    void check(int rc) const;
    void checkParameterCount(int given) const;
    void prepareColumnTypes();
    void rewindIfRun();
    void bindTyped(int index, const QString& value);
    void bindTyped(int index, double value);
    void bindTyped(int index, qint64 value);
    void bindTyped(int index, int value) { bindTyped(index, qint64(value)); }
    void bindTyped(int index, bool value) { bindTyped(index, qint64(value ? 1 : 0)); }
    void bindTyped(int index, Currency value) {
        value.requireAmount();
        bindTyped(index, value.toDouble());
    }
    void bindTyped(int index, const QDate& value);
    void bindTyped(int index, std::nullptr_t);
    void bindTyped(int index, const QVariant& value);

    Connection* connection_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    QString sql_;
    std::vector<DeclaredType> types_;
    bool done_ = false;
};

// A column in which money beyond the range of money was read: a file that
// another program wrote, or an older one, may hold any REAL there.
struct MoneyBeyondRange {
    QString table;  // empty for a column the query computed
    QString column;
};

// A database connection as the data modules hold it: a long-lived object
// that is opened on a file, closed and opened again on another. Data sets
// bound to it close when it closes.
class Connection : public QObject {
    Q_OBJECT
  public:
    enum class OpenMode {
        Existing,   // the file must exist and be a database; it is never created
        CreateNew,  // the file must not exist; an empty database is made
        ReadOnly,   // as Existing, but nothing can be written through the connection
        // As ReadOnly, for a file no other connection has open (one being
        // checked before it takes a file's place): read as it stands,
        // without locks, and nothing is left beside it, not even the -wal
        // and -shm files SQLite keeps beside a database in WAL mode.
        ReadOnlyPrivate
    };
    using SqlFunction = std::function<QVariant(const QVariantList&)>;

    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    void open(const QString& path, OpenMode mode = OpenMode::Existing);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const QString& path() const { return path_; }
    sqlite3* handle() const { return db_; }

    // Runs one statement with bound values; returns the rows changed.
    int exec(const QString& sql, const QVariantList& params = {});
    // Runs several statements without parameters (schema scripts).
    void execScript(const QString& sql);
    // First column of the first row, or an invalid variant when there is none.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // A prepared statement kept for the life of the connection, reset and
    // with its bindings cleared; for statements run many times in a loop.
    Statement& cached(const QString& sql);
    // The statement of `sql` on this connection, prepared at its first use
    // and kept until the connection closes; reset, its last bindings kept.
    Statement& prepared(const PreparedSql& sql);
    qint64 lastInsertId() const;
    int changes() const;

    enum class WriteAccess {
        Writable,
        FileReadOnly,    // the file itself may not be written
        FolderReadOnly,  // the file may, but its folder takes no new file (no journal)
    };
    // Whether the open database can be changed at all; a read-only one
    // fails at its first write with SQLite's own words.
    WriteAccess writeAccess() const;

    bool tableExists(const QString& table) const;
    bool columnExists(const QString& table, const QString& column) const;
    QStringList columnNames(const QString& table) const;
    QStringList primaryKey(const QString& table) const;
    // Columns of an index of `table` named `name` or `table_name`; empty when none.
    QStringList indexColumns(const QString& table, const QString& name) const;

    // Transactions. Every write transaction starts with BEGIN IMMEDIATE so
    // that two workstations queue on the busy timeout instead of failing on
    // a lock upgrade halfway.
    bool inTransaction() const;
    void beginImmediate();
    void beginExclusive();
    void commit();
    void rollback();
    // Called once when the open transaction commits or rolls back; used by
    // data sets to settle their in-memory state with what reached the file.
    void onCommit(std::function<void()> callback);
    void onRollback(std::function<void()> callback);

    // Registered on this connection now and again on every later open.
    // Every open connection also has RoundMoney(x): x rounded to four
    // decimals, ties to even, as money is stored (NULL stays NULL),
    // StoredMoney(col), MoneyBeyondRange(col) and ShownMoney(col), which
    // read a money column as storedAmount() does, and StoredNumber(col)
    // and StoredNumber(col, 'field'), which read a floating-point column as
    // storedDouble() does (connection.cpp says how).
    void createFunction(const QString& name, int argCount, SqlFunction function);

    // From now on (and again on every later open) statements may only read
    // the given tables and call the given functions (names ignore case).
    // Everything else, writes, PRAGMA, ATTACH, transactions, recursive
    // queries and reads of any other table included, is refused when the
    // statement is prepared, with SQLite's "not authorized". For running
    // SQL that comes from the user. An empty list of tables lifts it.
    void restrictToReading(const QStringList& tables, const QStringList& functions);

    // Takes `other`'s SQL functions and read restriction, for opening
    // this connection, not open yet, on `other`'s file as a second reader
    // of its own (on another thread, say).
    void copyRulesFrom(const Connection& other);

    // From now on (and on every later open) the statements of this
    // connection stop as soon as `control` is cancelled, also while they
    // wait for another connection's lock; nullptr: nothing stops them.
    // The control must outlive the connection's use of it.
    void setQueryControl(QueryControl* control);
    const QueryControl* queryControl() const { return control_; }
    // The error of the call on this connection that failed with `rc`
    // (`sql` the statement): a cancelled one's is ErrorKind::Cancelled.
    DbError failure(int rc, const QString& sql = QString()) const;

    // Milliseconds a statement waits for another connection's lock.
    static constexpr int kBusyTimeoutMs = 10000;

    // The columns in which data sets read money beyond the range of money
    // (and show it as the end of the range), each once while the file
    // stays open, so that the program can tell the user where it lies.
    // Taken, a note is not handed out again.
    void noteMoneyBeyondRange(const MoneyBeyondRange& note);
    std::vector<MoneyBeyondRange> takeMoneyBeyondRange();

  signals:
    void aboutToClose();
    void opened();

  private:
    void registerFunction(const QString& name, int argCount, SqlFunction* function);
    void registerMoneyRounding();
    void applyReadRestriction();
    void applyQueryControl();
    void releaseQueryControl();
    void runEndCallbacks(bool committed);

    sqlite3* db_ = nullptr;
    QString path_;
    std::unordered_map<QString, std::unique_ptr<Statement>> cache_;
    std::vector<std::unique_ptr<Statement>> prepared_;  // by PreparedSql::slot()
    struct Function {
        QString name;
        int argCount;
        std::unique_ptr<SqlFunction> function;
    };
    std::vector<Function> functions_;
    std::unique_ptr<detail::ReadRestriction> readRestriction_;
    QueryControl* control_ = nullptr;
    std::vector<std::function<void()>> commitCallbacks_;
    std::vector<std::function<void()>> rollbackCallbacks_;
    std::vector<MoneyBeyondRange> beyondRange_;  // since the file was opened
    std::size_t beyondRangeTaken_ = 0;
};

// The place of the first row of `table` that `where` (with `params`; all
// rows without one) selects whose value in one of `columns` is no number
// at all (storedNumber: a text that is none, a blob); none when each is
// one. Names the place after a statement over many rows failed on one
// with ErrorKind::NotANumber, as StoredMoney fails it.
std::optional<StoredPlace> findNotANumber(Connection& connection, const QString& table,
                                          const QStringList& columns,
                                          const QString& where = QString(),
                                          const QVariantList& params = {});

// "Begin one if none is open, commit at the end, roll back on failure":
// a guard that began the transaction rolls it back when it goes out of
// scope uncommitted (an exception passed through); a guard that found one
// open leaves it to its owner.
class TransactionGuard {
  public:
    explicit TransactionGuard(Connection& connection, bool exclusive = false);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    void commit();
    bool ownsTransaction() const { return owns_; }

  private:
    Connection& connection_;
    bool owns_ = false;
    bool done_ = false;
};

}  // namespace db
