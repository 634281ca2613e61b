#include "platform/db/connection.h"

#include "platform/db/query_control.h"
#include "platform/db/sql_value.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <atomic>
#include <tuple>

#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <unistd.h>

namespace db {

namespace {

// True when `tail`, what SQLite left after the first statement, holds
// nothing but blanks, comments and semicolons.
bool onlyTrivia(const char* tail) {
    const char* p = tail;
    while (p != nullptr && *p != '\0') {
        if (*p == ';' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' ||
            *p == '\v') {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            while (*p != '\0' && *p != '\n') {
                ++p;
            }
        } else if (p[0] == '/' && p[1] == '*') {
            p += 2;
            while (*p != '\0' && !(p[0] == '*' && p[1] == '/')) {
                ++p;
            }
            if (*p != '\0') {
                p += 2;
            }
        } else {
            return false;
        }
    }
    return true;
}

std::atomic<std::size_t> nextPreparedSlot{0};

}  // namespace

PreparedSql::PreparedSql(QString sql) : sql_(std::move(sql)), slot_(nextPreparedSlot++) {}

QString quoteIdentifier(const QString& name) {
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString quoteLiteral(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// ---------------------------------------------------------------- Statement

Statement::Statement(Connection& connection, const QString& sql)
    : connection_(&connection), sql_(sql) {
    if (!connection.isOpen()) {
        throw DbError(ErrorKind::Other, QStringLiteral("The database is not open."));
    }
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(connection.handle(), utf8.constData(), int(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt_, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw connection.failure(rc, sql);
    }
    if (!stmt_) {
        throw DbError(ErrorKind::Other, QStringLiteral("Empty SQL statement."));
    }
    if (!onlyTrivia(tail)) {
        // A second statement would otherwise be dropped without a word.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw DbError(ErrorKind::Other, oneStatementText());
    }
    prepareColumnTypes();
}

Statement::Statement(Statement&& other) noexcept
    : connection_(other.connection_),
      stmt_(other.stmt_),
      sql_(std::move(other.sql_)),
      types_(std::move(other.types_)),
      done_(other.done_) {
    other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        connection_ = other.connection_;
        stmt_ = other.stmt_;
        sql_ = std::move(other.sql_);
        types_ = std::move(other.types_);
        done_ = other.done_;
        other.stmt_ = nullptr;
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

void Statement::prepareColumnTypes() {
    const int n = sqlite3_column_count(stmt_);
    types_.resize(n);
    for (int i = 0; i < n; ++i) {
        const char* decl = sqlite3_column_decltype(stmt_, i);
        types_[i] = parseDeclaredType(decl ? QString::fromUtf8(decl) : QString());
    }
}

void Statement::check(int rc) const {
    if (rc != SQLITE_OK) {
        throw connection_->failure(rc, sql_);
    }
}

void Statement::rewindIfRun() {
    // SQLite ignores a binding on a statement that has run and not been
    // reset, and stepping it again gives nothing: a loop of bind-and-exec
    // would then write its first row only and report every later one done.
    if (done_ || sqlite3_stmt_busy(stmt_)) {
        reset();
    }
}

Statement& Statement::bind(int index, const QVariant& value) {
    rewindIfRun();
    if (index < 1 || index > sqlite3_bind_parameter_count(stmt_)) {
        throw DbError(ErrorKind::Other,
                      QStringLiteral("Parameter %1 does not exist in: %2").arg(index).arg(sql_));
    }
    bindValue(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(const QString& name, const QVariant& value) {
    QString key = name;
    if (!key.isEmpty() && key.at(0).isLetterOrNumber()) {
        key.prepend(QLatin1Char(':'));
    }
    int index = sqlite3_bind_parameter_index(stmt_, key.toUtf8().constData());
    if (index == 0 && key.startsWith(QLatin1Char(':'))) {
        index = sqlite3_bind_parameter_index(stmt_, ('@' + key.mid(1)).toUtf8().constData());
    }
    if (index == 0) {
        throw DbError(ErrorKind::Other,
                      QStringLiteral("Parameter %1 does not exist in: %2").arg(name, sql_));
    }
    rewindIfRun();
    bindValue(stmt_, index, value);
    return *this;
}

void Statement::checkParameterCount(int given) const {
    if (given != sqlite3_bind_parameter_count(stmt_)) {
        throw DbError(ErrorKind::Other, QStringLiteral("%1 values given for %2 parameters in: %3")
                                            .arg(given)
                                            .arg(sqlite3_bind_parameter_count(stmt_))
                                            .arg(sql_));
    }
}

void Statement::bindTyped(int index, const QString& value) {
    // As bindValue: a null QString is text too (''), never NULL.
    const QByteArray t = value.toUtf8();
    sqlite3_bind_text(stmt_, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
}

void Statement::bindTyped(int index, double value) {
    sqlite3_bind_double(stmt_, index, value);
}

void Statement::bindTyped(int index, qint64 value) {
    sqlite3_bind_int64(stmt_, index, value);
}

void Statement::bindTyped(int index, const QDate& value) {
    bindValue(stmt_, index, QVariant(value));
}

void Statement::bindTyped(int index, std::nullptr_t) {
    sqlite3_bind_null(stmt_, index);
}

void Statement::bindTyped(int index, const QVariant& value) {
    bindValue(stmt_, index, value);
}

Statement& Statement::bindAll(const QVariantList& values) {
    checkParameterCount(int(values.size()));
    rewindIfRun();
    for (int i = 0; i < values.size(); ++i) {
        bindValue(stmt_, i + 1, values.at(i));
    }
    return *this;
}

int Statement::parameterCount() const {
    return sqlite3_bind_parameter_count(stmt_);
}

QString Statement::parameterName(int index) const {
    const char* n = sqlite3_bind_parameter_name(stmt_, index);
    return n ? QString::fromUtf8(n + 1) : QString();
}

bool Statement::next() {
    if (done_) {
        return false;
    }
    // A statement too short for the progress handler to look in on it
    // must not start either once the user has cancelled.
    if (const QueryControl* control = connection_->queryControl();
        control != nullptr && control->cancelled()) {
        done_ = true;
        throw connection_->failure(SQLITE_INTERRUPT, sql_);
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    done_ = true;
    if (rc == SQLITE_DONE) {
        return false;
    }
    DbError error = connection_->failure(rc, sql_);
    sqlite3_reset(stmt_);
    throw error;
}

int Statement::exec() {
    rewindIfRun();
    while (next()) {
    }
    return sqlite3_changes(sqlite3_db_handle(stmt_));
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    done_ = false;
}

void Statement::clearBindings() {
    rewindIfRun();
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const {
    return int(types_.size());
}

QString Statement::columnName(int col) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, col));
}

DeclaredType Statement::columnType(int col) const {
    return types_.at(col);
}

QString Statement::columnTable(int col) const {
    const char* t = sqlite3_column_table_name(stmt_, col);
    return t ? QString::fromUtf8(t) : QString();
}

QString Statement::columnOrigin(int col) const {
    const char* t = sqlite3_column_origin_name(stmt_, col);
    return t ? QString::fromUtf8(t) : QString();
}

QVariant Statement::value(int col) const {
    return columnValue(stmt_, col, types_.at(col).type);
}

double Statement::number(int col) const {
    return storedDouble(stmt_, col);
}

QVariant Statement::value(const QString& name) const {
    for (int i = 0; i < columnCount(); ++i) {
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0) {
            return value(i);
        }
    }
    throw DbError(ErrorKind::Other, QStringLiteral("Column %1 is not in: %2").arg(name, sql_));
}

// --------------------------------------------------------------- Connection

Connection::Connection(QObject* parent) : QObject(parent) {
    registerMetaTypes();
}

Connection::~Connection() {
    close();
}

void Connection::open(const QString& path, OpenMode mode) {
    close();
    const QFileInfo info(path);
    const bool existing = mode != OpenMode::CreateNew;
    if (existing && !info.exists()) {
        throw DbError(ErrorKind::CannotOpen,
                      QStringLiteral("The database file %1 does not exist.").arg(path));
    }
    // A folder, a pipe or a device under a database's name is there, and
    // saying it is missing would send the user looking for the wrong thing.
    if (existing && !info.isFile()) {
        throw DbError(ErrorKind::NotADatabase,
                      QStringLiteral("%1 is not a file, so it cannot be a database.").arg(path));
    }
    if (mode == OpenMode::CreateNew && info.exists()) {
        throw DbError(ErrorKind::CannotOpen,
                      QStringLiteral("The file %1 exists already.").arg(path));
    }
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
        case OpenMode::Existing:
            flags |= SQLITE_OPEN_READWRITE;
            break;
        case OpenMode::CreateNew:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
            break;
        case OpenMode::ReadOnly:
            flags |= SQLITE_OPEN_READONLY;
            break;
        case OpenMode::ReadOnlyPrivate:
            flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
            break;
    }
    // An immutable file takes no lock and keeps no WAL index beside it.
    const QByteArray name =
        mode == OpenMode::ReadOnlyPrivate
            ? QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded() + "?immutable=1"
            : path.toUtf8();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        DbError error = errorFromSqlite(db, rc);
        sqlite3_close_v2(db);
        throw DbError(
            error.kind(),
            QStringLiteral("The database %1 could not be opened: %2").arg(path, error.text()),
            error.sqliteCode());
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    db_ = db;
    path_ = path;
    // Before the first read: a file locked by another workstation makes
    // even the opening wait.
    applyQueryControl();
    try {
        // Reading the schema is the first access to the file, which tells a
        // database from any other file before anything else is done to it.
        scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (mode != OpenMode::ReadOnly && mode != OpenMode::ReadOnlyPrivate) {
            execScript(
                QStringLiteral("PRAGMA foreign_keys = ON;"
                               "PRAGMA journal_mode = DELETE;"
                               "PRAGMA synchronous = FULL;"
                               // Company files with dense price-schedule rows
                               // run to a gigabyte; a larger page cache keeps
                               // a save's index pages in memory.
                               "PRAGMA cache_size = -32768;"));
        }
        registerMoneyRounding();
        for (auto& f : functions_) {
            registerFunction(f.name, f.argCount, f.function.get());
        }
        applyReadRestriction();
    } catch (const DbError& error) {
        releaseQueryControl();
        sqlite3_close_v2(db_);
        db_ = nullptr;
        path_.clear();
        if (error.kind() == ErrorKind::NotADatabase) {
            throw DbError(ErrorKind::NotADatabase,
                          QStringLiteral("%1 is not a valid data file.").arg(path),
                          error.sqliteCode());
        }
        throw;
    }
    emit opened();
}

void Connection::close() {
    if (!db_) {
        return;
    }
    emit aboutToClose();
    if (!sqlite3_get_autocommit(db_)) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        runEndCallbacks(false);
    }
    cache_.clear();
    prepared_.clear();
    releaseQueryControl();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    path_.clear();
    // Callbacks belong to a transaction of this file; none may reach the
    // next file's transactions.
    commitCallbacks_.clear();
    rollbackCallbacks_.clear();
    beyondRange_.clear();
    beyondRangeTaken_ = 0;
}

void Connection::noteMoneyBeyondRange(const MoneyBeyondRange& note) {
    for (const MoneyBeyondRange& n : beyondRange_) {
        if (n.table.compare(note.table, Qt::CaseInsensitive) == 0 &&
            n.column.compare(note.column, Qt::CaseInsensitive) == 0) {
            return;
        }
    }
    beyondRange_.push_back(note);
}

std::vector<MoneyBeyondRange> Connection::takeMoneyBeyondRange() {
    std::vector<MoneyBeyondRange> taken(beyondRange_.begin() + qsizetype(beyondRangeTaken_),
                                        beyondRange_.end());
    beyondRangeTaken_ = beyondRange_.size();
    return taken;
}

int Connection::exec(const QString& sql, const QVariantList& params) {
    Statement st(*this, sql);
    if (!params.isEmpty()) {
        st.bindAll(params);
    }
    return st.exec();
}

void Connection::execScript(const QString& sql) {
    if (!db_) {
        throw DbError(ErrorKind::Other, QStringLiteral("The database is not open."));
    }
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
        throw failure(rc, sql);
    }
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params) {
    Statement st(*this, sql);
    if (!params.isEmpty()) {
        st.bindAll(params);
    }
    return st.next() ? st.value(0) : QVariant();
}

Statement& Connection::cached(const QString& sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
        it = cache_.emplace(sql, std::make_unique<Statement>(*this, sql)).first;
    }
    Statement& st = *it->second;
    st.reset();
    st.clearBindings();
    return st;
}

Statement& Connection::prepared(const PreparedSql& sql) {
    if (sql.slot() >= prepared_.size()) {
        prepared_.resize(sql.slot() + 1);
    }
    std::unique_ptr<Statement>& st = prepared_[sql.slot()];
    if (!st) {
        st = std::make_unique<Statement>(*this, sql.sql());
    }
    st->reset();
    return *st;
}

qint64 Connection::lastInsertId() const {
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

int Connection::changes() const {
    return db_ ? sqlite3_changes(db_) : 0;
}

bool Connection::tableExists(const QString& table) const {
    auto* self = const_cast<Connection*>(this);
    return self->scalar(
                   QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                  "name = ? COLLATE NOCASE"),
                   {table})
               .toInt() > 0;
}

QStringList Connection::columnNames(const QString& table) const {
    auto* self = const_cast<Connection*>(this);
    Statement st(*self, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
    st.bind(1, table);
    QStringList names;
    while (st.next()) {
        names << st.value(0).toString();
    }
    return names;
}

bool Connection::columnExists(const QString& table, const QString& column) const {
    return columnNames(table).contains(column, Qt::CaseInsensitive);
}

QStringList Connection::primaryKey(const QString& table) const {
    auto* self = const_cast<Connection*>(this);
    Statement st(*self,
                 QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"));
    st.bind(1, table);
    QStringList names;
    while (st.next()) {
        names << st.value(0).toString();
    }
    return names;
}

QStringList Connection::indexColumns(const QString& table, const QString& name) const {
    auto* self = const_cast<Connection*>(this);
    for (const QString& candidate : {table + QLatin1Char('_') + name, name}) {
        Statement find(*self, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                                             "AND tbl_name = ? COLLATE NOCASE AND name = ? "
                                             "COLLATE NOCASE"));
        find.bind(1, table).bind(2, candidate);
        if (!find.next()) {
            continue;
        }
        const QString indexName = find.value(0).toString();
        Statement cols(*self,
                       QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"));
        cols.bind(1, indexName);
        QStringList names;
        while (cols.next()) {
            names << cols.value(0).toString();
        }
        return names;
    }
    return {};
}

Connection::WriteAccess Connection::writeAccess() const {
    if (!db_) {
        return WriteAccess::Writable;
    }
    // SQLite falls back to reading a file it may not write.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        return WriteAccess::FileReadOnly;
    }
    // Every write makes a rollback journal beside the file. The effective
    // rights are the ones that count (those the journal is created with).
    const QByteArray folder = QFile::encodeName(QFileInfo(path_).absolutePath());
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EROFS || errno == EPERM)) {
        return WriteAccess::FolderReadOnly;
    }
    return WriteAccess::Writable;
}

bool Connection::inTransaction() const {
    return db_ && !sqlite3_get_autocommit(db_);
}

void Connection::beginImmediate() {
    execScript(QStringLiteral("BEGIN IMMEDIATE"));
}

void Connection::beginExclusive() {
    execScript(QStringLiteral("BEGIN EXCLUSIVE"));
}

void Connection::commit() {
    execScript(QStringLiteral("COMMIT"));
    runEndCallbacks(true);
}

void Connection::rollback() {
    // SQLite rolls back by itself after some failures (a full disk, an I/O
    // error); a second ROLLBACK would then fail, so only an open one is ended.
    if (inTransaction()) {
        execScript(QStringLiteral("ROLLBACK"));
    }
    runEndCallbacks(false);
}

void Connection::onCommit(std::function<void()> callback) {
    commitCallbacks_.push_back(std::move(callback));
}

void Connection::onRollback(std::function<void()> callback) {
    rollbackCallbacks_.push_back(std::move(callback));
}

void Connection::runEndCallbacks(bool committed) {
    auto callbacks = committed ? std::move(commitCallbacks_) : std::move(rollbackCallbacks_);
    commitCallbacks_.clear();
    rollbackCallbacks_.clear();
    for (auto& callback : callbacks) {
        callback();
    }
}

namespace {

void callFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* function = static_cast<Connection::SqlFunction*>(sqlite3_user_data(context));
    QVariantList args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i) {
        sqlite3_value* v = argv[i];
        switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER:
                args << QVariant(static_cast<qlonglong>(sqlite3_value_int64(v)));
                break;
            case SQLITE_FLOAT:
                args << QVariant(sqlite3_value_double(v));
                break;
            case SQLITE_TEXT:
                args << QVariant(QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
                break;
            case SQLITE_BLOB:
                args << QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)),
                                            sqlite3_value_bytes(v)));
                break;
            default:
                args << QVariant();
        }
    }
    try {
        const QVariant result = (*function)(args);
        if (!result.isValid() || result.isNull()) {
            sqlite3_result_null(context);
        } else if (result.typeId() == QMetaType::Double) {
            sqlite3_result_double(context, result.toDouble());
        } else if (result.typeId() == QMetaType::Bool || result.typeId() == QMetaType::Int ||
                   result.typeId() == QMetaType::LongLong) {
            sqlite3_result_int64(context, result.toLongLong());
        } else {
            const QByteArray t = result.toString().toUtf8();
            sqlite3_result_text(context, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

}  // namespace

namespace {

// RoundMoney(x): x rounded to four decimals, ties to even, as money is
// stored. Native, for updates that round millions of values.
// An amount beyond the range of money fails the statement in words rather
// than being clamped, before anything of its row is written, and with a
// code of its own, so that the caller can name the amount.
void refuseBeyondRange(sqlite3_context* context, const char* text) {
    sqlite3_result_error(context, text, -1);
    sqlite3_result_error_code(context, SQLITE_RANGE);
}

// A stored value that is no number fails the statement with a code of
// its own, naming the field the SQL gave (`field`, may be null), so that
// the caller can say where it lies (errorFromSqlite).
void refuseNoNumber(sqlite3_context* context, sqlite3_value* field) {
    QByteArray text(kNotANumberPrefix);
    if (field != nullptr && sqlite3_value_type(field) == SQLITE_TEXT) {
        text.append(reinterpret_cast<const char*>(sqlite3_value_text(field)),
                    sqlite3_value_bytes(field));
    }
    sqlite3_result_error(context, text.constData(), int(text.size()));
    sqlite3_result_error_code(context, SQLITE_MISMATCH);
}

void roundMoney(sqlite3_context* context, int, sqlite3_value** argv) {
    switch (sqlite3_value_numeric_type(argv[0])) {
        case SQLITE_NULL:
            sqlite3_result_null(context);
            return;
        // A text that is no number (storedNumber), or a blob: never 0.
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            refuseNoNumber(context, nullptr);
            return;
        case SQLITE_INTEGER: {
            // A whole amount is exact, but the range holds for it too.
            constexpr sqlite3_int64 kLargestWhole = INT64_MAX / Currency::kScale;
            const sqlite3_int64 x = sqlite3_value_int64(argv[0]);
            if (x > kLargestWhole || x < -kLargestWhole) {
                refuseBeyondRange(context, CurrencyRangeError().what());
                return;
            }
            sqlite3_result_int64(context, x);
            return;
        }
        default: {
            const double x = sqlite3_value_double(argv[0]);
            // The largest amount as the file holds it reads back as itself.
            if (std::fabs(x) == Currency::kLargestStored) {
                sqlite3_result_double(context, x);
                return;
            }
            try {
                sqlite3_result_double(
                    context, double(roundHalfEven(static_cast<long double>(x) * Currency::kScale)) /
                                 double(Currency::kScale));
            } catch (const CurrencyRangeError& e) {
                refuseBeyondRange(context, e.what());
            }
        }
    }
}

// StoredMoney(column): the number a money column holds, as money reads it
// (storedNumber), for SQL that computes with it, such as a running total's
// `RoundMoney(StoredMoney(col) + ?)`: SQL's own arithmetic takes a text
// that is no number for 0, and would write over it. Such a value, or a
// blob, fails the statement as not a number (refuseNoNumber); an infinity
// is left to RoundMoney, which refuses it as beyond the range.
void storedMoney(sqlite3_context* context, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL:
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            sqlite3_result_value(context, argv[0]);
            return;
        default:
            if (const std::optional<double> number = storedNumber(argv[0])) {
                sqlite3_result_double(context, *number);
            } else {
                refuseNoNumber(context, nullptr);
            }
    }
}

// StoredNumber(column) and StoredNumber(column, 'field'): the number a
// floating-point column (a quantity, a factor, a balance) holds, read as
// money reads its numbers (storedFiniteNumber), for SQL that computes with
// it, such as `OnHand = StoredNumber(OnHand, 'OnHand') + ?`: SQL's own
// arithmetic takes a text that is no number for 0 and would write over
// it. Such a value, a blob or an infinity fails the statement as not a
// number of the field named; NULL stays NULL.
void storedNumberOf(sqlite3_context* context, int argc, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL:
        case SQLITE_INTEGER:
            sqlite3_result_value(context, argv[0]);
            return;
        case SQLITE_FLOAT:
            if (std::isfinite(sqlite3_value_double(argv[0]))) [[likely]] {
                sqlite3_result_value(context, argv[0]);
                return;
            }
            break;
        default:
            if (const std::optional<double> number = storedFiniteNumber(argv[0])) {
                sqlite3_result_double(context, *number);
                return;
            }
    }
    refuseNoNumber(context, argc > 1 ? argv[1] : nullptr);
}

// MoneyBeyondRange(column): 1 where money reads the value as beyond the
// range (an infinity, a REAL past the largest amount, a text that is no
// number, a blob), else 0: for finding the rows that hold one.
void moneyBeyondRange(sqlite3_context* context, int, sqlite3_value** argv) {
    bool beyond = false;
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) {
        shownStoredAmount(argv[0], &beyond);
    }
    sqlite3_result_int(context, beyond ? 1 : 0);
}

// ShownMoney(column): the amount money reads from the value, as the REAL
// a read amount binds as (the end of the range for one beyond it, a text
// that is no number included); NULL stays NULL. What an optimistic write
// compares with the amount it read.
void shownMoney(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    bool beyond = false;
    sqlite3_result_double(context, shownStoredAmount(argv[0], &beyond).toDouble());
}

}  // namespace

void Connection::registerMoneyRounding() {
    using Function = void (*)(sqlite3_context*, int, sqlite3_value**);
    const std::tuple<const char*, int, Function> functions[] = {
        {"RoundMoney", 1, &roundMoney},
        {"StoredMoney", 1, &storedMoney},
        {"MoneyBeyondRange", 1, &moneyBeyondRange},
        {"ShownMoney", 1, &shownMoney},
        {"StoredNumber", 1, &storedNumberOf},
        {"StoredNumber", 2, &storedNumberOf},
    };
    for (const auto& [name, argCount, function] : functions) {
        const int rc =
            sqlite3_create_function_v2(db_, name, argCount, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                       nullptr, function, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            throw errorFromSqlite(db_, rc);
        }
    }
}

void Connection::createFunction(const QString& name, int argCount, SqlFunction function) {
    functions_.push_back({name, argCount, std::make_unique<SqlFunction>(std::move(function))});
    if (db_) {
        registerFunction(name, argCount, functions_.back().function.get());
    }
}

void Connection::registerFunction(const QString& name, int argCount, SqlFunction* function) {
    const int rc = sqlite3_create_function_v2(db_, name.toUtf8().constData(), argCount,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC, function,
                                              &callFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        throw errorFromSqlite(db_, rc);
    }
}

// ------------------------------------------------------- read restriction

struct detail::ReadRestriction {
    QSet<QString> tables;     // lower case
    QSet<QString> functions;  // lower case
};

namespace {

int authorizeRead(void* data, int action, const char* arg1, const char* arg2, const char*,
                  const char*) {
    const auto* rule = static_cast<const detail::ReadRestriction*>(data);
    const auto listed = [](const QSet<QString>& names, const char* name) {
        return name != nullptr && names.contains(QString::fromUtf8(name).toLower());
    };
    switch (action) {
        case SQLITE_SELECT:
            return SQLITE_OK;
        case SQLITE_READ:
            return listed(rule->tables, arg1) ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_FUNCTION:
            return listed(rule->functions, arg2) ? SQLITE_OK : SQLITE_DENY;
        default:
            // Writes, schema changes, PRAGMA, ATTACH, transactions and
            // recursive queries (which could run without end).
            return SQLITE_DENY;
    }
}

}  // namespace

void Connection::restrictToReading(const QStringList& tables, const QStringList& functions) {
    if (tables.isEmpty()) {
        readRestriction_.reset();
    } else {
        readRestriction_ = std::make_unique<detail::ReadRestriction>();
        for (const QString& t : tables) {
            readRestriction_->tables.insert(t.toLower());
        }
        for (const QString& f : functions) {
            readRestriction_->functions.insert(f.toLower());
        }
    }
    if (db_) {
        // Statements prepared under the old rule must not outlive it.
        cache_.clear();
        applyReadRestriction();
    }
}

void Connection::applyReadRestriction() {
    sqlite3_set_authorizer(db_, readRestriction_ ? &authorizeRead : nullptr,
                           readRestriction_.get());
}

// ------------------------------------------------------ a second reader

void Connection::copyRulesFrom(const Connection& other) {
    // An open connection's functions are registered with SQLite, which
    // must never be left holding one freed here.
    if (db_) {
        throw DbError(ErrorKind::Other,
                      QStringLiteral("The rules of a connection are copied before it opens."));
    }
    functions_.clear();
    for (const Function& f : other.functions_) {
        functions_.push_back({f.name, f.argCount, std::make_unique<SqlFunction>(*f.function)});
    }
    readRestriction_ = other.readRestriction_
                           ? std::make_unique<detail::ReadRestriction>(*other.readRestriction_)
                           : nullptr;
}

// ------------------------------------------------------------ cancelling

namespace {

// Often enough that Cancel is felt at once, seldom enough to cost nothing.
constexpr int kProgressSteps = 1000;
constexpr int kBusyStepMs = 10;

int stopWhenCancelled(void* control) {
    return static_cast<const QueryControl*>(control)->cancelled() ? 1 : 0;
}

// The busy timeout's wait, in steps short enough for Cancel to end it.
int waitUnlessCancelled(void* control, int attempts) {
    if (static_cast<const QueryControl*>(control)->cancelled() ||
        attempts * kBusyStepMs >= Connection::kBusyTimeoutMs) {
        return 0;
    }
    sqlite3_sleep(kBusyStepMs);
    return 1;
}

}  // namespace

DbError Connection::failure(int rc, const QString& sql) const {
    // An interrupted step, a wait for a lock given up: whatever way the
    // statement ended, the user stopped it.
    if (control_ != nullptr && control_->cancelled()) {
        return DbError(ErrorKind::Cancelled, cancelledText(), rc);
    }
    return errorFromSqlite(db_, rc, sql);
}

void Connection::setQueryControl(QueryControl* control) {
    if (db_) {
        releaseQueryControl();
    }
    control_ = control;
    if (db_) {
        applyQueryControl();
    }
}

void Connection::applyQueryControl() {
    if (control_ == nullptr) {
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        return;
    }
    sqlite3_progress_handler(db_, kProgressSteps, &stopWhenCancelled, control_);
    sqlite3_busy_handler(db_, &waitUnlessCancelled, control_);
    control_->attach(db_);
}

void Connection::releaseQueryControl() {
    // Before the handle goes: cancel() must never interrupt a closed one.
    if (control_ != nullptr) {
        control_->detach();
    }
}

// ------------------------------------------------ finding a stored value

std::optional<StoredPlace> findNotANumber(Connection& connection, const QString& table,
                                          const QStringList& columns, const QString& where,
                                          const QVariantList& params) {
    // The key comes first, so that the place names the row by it.
    QStringList read;
    for (const QString& column : connection.primaryKey(table) + columns) {
        read << quoteIdentifier(column);
    }
    Statement st(connection,
                 QStringLiteral("SELECT %1 FROM %2%3")
                     .arg(read.join(QStringLiteral(", ")), quoteIdentifier(table),
                          where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    st.bindAll(params);
    const int first = int(read.size() - columns.size());
    while (st.next()) {
        for (int c = first; c < st.columnCount(); ++c) {
            if (!storedNumber(sqlite3_column_value(st.handle(), c))) {
                return storedPlace(st.handle(), c);
            }
        }
    }
    return std::nullopt;
}

// --------------------------------------------------------- TransactionGuard

TransactionGuard::TransactionGuard(Connection& connection, bool exclusive)
    : connection_(connection) {
    if (!connection.inTransaction()) {
        if (exclusive) {
            connection.beginExclusive();
        } else {
            connection.beginImmediate();
        }
        owns_ = true;
    }
}

TransactionGuard::~TransactionGuard() {
    if (owns_ && !done_) {
        try {
            connection_.rollback();
        } catch (...) {
            // Nothing more can be done here; the connection rolls back by
            // itself when it closes.
        }
    }
}

void TransactionGuard::commit() {
    if (owns_ && !done_) {
        connection_.commit();
    }
    done_ = true;
}

}  // namespace db
