/*
 * Stops a running query from another thread and bounds the rows it may load. cancel() sets a flag
 * and interrupts the attached handle, while reading loops call check() to notice the flag or the
 * limit. openDataSets() closes and prepares the data sets, fills all their reads in one run of the
 * runner, and only then opens them in order on those rows.
 */
#include "platform/db/query_control.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/db_error.h"

#include <sqlite3.h>

namespace db {

void QueryControl::cancel() {
    // Set before the interrupt, which reaches only statements already running; a loop between two
    // statements finds the flag in check().
    cancelled_.store(true);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (db_ != nullptr) {
        sqlite3_interrupt(db_);
    }
}

void QueryControl::check(qint64 rowsRead) const {
    if (cancelled()) {
        throw DbError(ErrorKind::Cancelled, cancelledText(), SQLITE_INTERRUPT);
    }
    // The limit itself is still allowed: with 1000000, row 1000001 raises the error.
    if (rowsRead > rowLimit_) {
        throw DbError(ErrorKind::TooManyRows, tooManyRowsText(rowLimit_));
    }
}

void QueryControl::attach(sqlite3* db) {
    const std::lock_guard<std::mutex> lock(mutex_);
    db_ = db;
}

void QueryControl::detach() {
    // Waits for a cancel() that is interrupting the connection right now.
    const std::lock_guard<std::mutex> lock(mutex_);
    db_ = nullptr;
}

namespace {

class DirectQueries : public QueryRunner {
  public:
    void run(Connection& connection, const Work& work) override {
        QueryControl control;
        work(connection, control);
    }
};

}  // namespace

QueryRunner& directQueries() {
    static DirectQueries runner;
    return runner;
}

void openDataSets(QueryRunner& runner, const std::vector<DataSet*>& dataSets) {
    if (dataSets.empty()) {
        return;
    }
    Connection* connection = dataSets.front()->connection();
    std::vector<ReadAhead> reads;
    for (DataSet* ds : dataSets) {
        if (ds->connection() != connection) {
            throw DbError(ErrorKind::Other,
                          QStringLiteral("%1 reads another database than %2.")
                              .arg(ds->objectName(), dataSets.front()->objectName()));
        }
        ds->close();
        reads.push_back(ds->prepareRead());
    }
    // Capturing by reference relies on run() returning only after the work has ended.
    runner.run(*connection, [&reads](Connection& reader, QueryControl& control) {
        for (ReadAhead& read : reads) {
            read.read(reader, control);
        }
    });
    for (std::size_t i = 0; i < dataSets.size(); ++i) {
        dataSets[i]->open(std::move(reads[i]));
    }
}

}  // namespace db
