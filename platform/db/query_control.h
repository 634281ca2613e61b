#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

struct sqlite3;

namespace db {

class Connection;
class DataSet;

// The user's hold on one run of a query that may not end by itself (a
// condition the user wrote can join a table with itself four times) or
// return more rows than memory holds: cancel() stops it from any thread,
// and the rows the run loads are bounded. A connection given the control
// (Connection::setQueryControl) stops its statement at once on cancel(),
// also while it waits for another workstation's lock, and so gives the
// file back to the other workstations.
class QueryControl {
  public:
    // A selection of more records than this is almost always a condition
    // that multiplies tables rather than one that selects from them; it
    // would take hundreds of megabytes before anything was shown.
    static constexpr qint64 kDefaultRowLimit = 1000000;

    explicit QueryControl(qint64 rowLimit = kDefaultRowLimit) : rowLimit_(rowLimit) {}
    QueryControl(const QueryControl&) = delete;
    QueryControl& operator=(const QueryControl&) = delete;

    // Any thread: the statement running now and every later one on the
    // connection stop with ErrorKind::Cancelled.
    void cancel();
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    qint64 rowLimit() const { return rowLimit_; }

    // For loops that read row after row: raises ErrorKind::Cancelled once
    // cancelled, ErrorKind::TooManyRows once `rowsRead` passes the limit.
    void check(qint64 rowsRead) const;

  private:
    friend class Connection;
    // The connection whose statements cancel() interrupts; only while it
    // is open (a closed handle must never be interrupted).
    void attach(sqlite3* db);
    void detach();

    std::atomic<bool> cancelled_{false};
    const qint64 rowLimit_;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

// Runs reading work that may take long. The work gets a connection that
// reads the file of the one given, and the run's control to check; run()
// returns when the work does and passes its error on; a run the user
// cancelled raises ErrorKind::Cancelled whatever the work raised. The
// work must read only: it may run on another thread, on a connection of
// its own, while the caller waits.
class QueryRunner {
  public:
    using Work = std::function<void(Connection& reader, QueryControl& control)>;

    virtual ~QueryRunner() = default;
    virtual void run(Connection& connection, const Work& work) = 0;
};

// The work at once, on this thread and on the connection itself: nothing
// can cancel it; the row bound holds. For headless callers and tests.
QueryRunner& directQueries();

// Opens the data sets (query or table mode, all on one connection) on
// rows read by one run of `runner`, then here one after the other, each
// with its events as open() has them. An open one is closed first. When
// the run fails, every one of them stays closed.
void openDataSets(QueryRunner& runner, const std::vector<DataSet*>& dataSets);

}  // namespace db
