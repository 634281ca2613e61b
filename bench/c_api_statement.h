#pragma once

// The floors of the save benchmarks run their statements through the
// SQLite C API, bare: this is one such statement.

#include "platform/db/currency.h"

#include <sqlite3.h>

#include <QString>

#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace bench {

// One prepared statement of the C API; values bound by their own types,
// texts as the UTF-8 the file holds.
class Sql {
  public:
    Sql(sqlite3* db, const char* text) : db_(db) {
        if (sqlite3_prepare_v3(db, text, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) !=
            SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db));
        }
    }
    ~Sql() { sqlite3_finalize(st_); }
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;

    template <typename... Values>
    Sql& with(const Values&... values) {
        sqlite3_reset(st_);
        int i = 0;
        (put(++i, values), ...);
        return *this;
    }
    bool row() {
        const int rc = sqlite3_step(st_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
        return rc == SQLITE_ROW;
    }
    int run() {
        while (row()) {
        }
        return sqlite3_changes(db_);
    }
    void reset() { sqlite3_reset(st_); }
    double real(int col) const { return sqlite3_column_double(st_, col); }
    qint64 integer(int col) const { return sqlite3_column_int64(st_, col); }
    QString text(int col) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st_, col)));
    }

  private:
    void put(int i, double v) { sqlite3_bind_double(st_, i, v); }
    void put(int i, qint64 v) { sqlite3_bind_int64(st_, i, v); }
    void put(int i, int v) { sqlite3_bind_int64(st_, i, v); }
    void put(int i, db::Currency v) { sqlite3_bind_double(st_, i, v.toDouble()); }
    void put(int i, std::nullptr_t) { sqlite3_bind_null(st_, i); }
    void put(int i, const QString& v) {
        const QByteArray t = v.toUtf8();
        sqlite3_bind_text(st_, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    void put(int i, const char* v) { sqlite3_bind_text(st_, i, v, -1, SQLITE_STATIC); }

    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

// A floor's statements, each prepared once and kept by its text.
class Statements {
  protected:
    explicit Statements(sqlite3* db) : db_(db) {}

    Sql& sql(const QString& text) {
        std::unique_ptr<Sql>& st = cache_[text];
        if (!st) {
            st = std::make_unique<Sql>(db_, text.toUtf8().constData());
        }
        return *st;
    }
    Sql& sql(const char* text) { return sql(QString::fromUtf8(text)); }
    // A statement run once, unprepared (BEGIN, COMMIT). A kept statement
    // left on a row would keep its read lock past the commit and hold the
    // other connection off, so each is reset first.
    void exec(const char* text) {
        for (auto& [sqlText, st] : cache_) {
            st->reset();
        }
        if (sqlite3_exec(db_, text, nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
    }
    // A change that must touch exactly one row.
    static void one(Sql& st) {
        if (st.run() != 1) {
            throw std::runtime_error("floor: a row to change is missing");
        }
    }

    sqlite3* db_;

  private:
    std::unordered_map<QString, std::unique_ptr<Sql>> cache_;
};

}  // namespace bench
