/*
 * Supplies the benchmarks with their input files, their timing and the checks on their floors. A
 * run copies a generated file with freshCopy, then passes the engine's work and the floor's to
 * warmThenTimeInTurns, which fills one Samples for each; report and reportRatio turn those into
 * counters. selectIntoMemory does a floor's reading, and two StatementLogs compared by
 * sameStatements show whether both sides ran the same SQL. A mismatch sets a process-wide flag
 * that anyBenchmarkFailed reads once the benchmarks have run.
 */
#include "bench/bench_support.h"

#include "platform/db/connection.h"
#include "platform/db/sql_value.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <malloc.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace bench {

namespace {

// Set when a benchmark failed: the program's exit status says so.
bool failedBenchmarks = false;

// Throws, so code after a failed check is not reached and may rely on the condition that was
// tested.
void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

void syncPath(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0 || ::fsync(fd) != 0) {
        fail(QStringLiteral("Cannot sync %1").arg(path));
    }
    ::close(fd);
}

}  // namespace

QString dataFolder() {
    const char* folder = std::getenv("BENCH_DATA");
    return folder ? QString::fromLocal8Bit(folder) : QStringLiteral("bench-data");
}

// The fallback serves an unset variable alone: one that is set but does not start with a number
// reads as 0, through atoi.
int environmentInt(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : fallback;
}

CompanySize companySizeFromEnvironment() {
    CompanySize s;
    s.items = environmentInt("BENCH_ITEMS", s.items);
    s.contacts = environmentInt("BENCH_CONTACTS", s.contacts);
    return s;
}

CompanySize tradeCompanySizeFromEnvironment() {
    CompanySize s = companySizeFromEnvironment();
    const int invoices = environmentInt("BENCH_INVOICES", s.invoices);
    // Integer scaling against the default invoice count: were the defaults 1000 invoices and 200
    // purchase orders, asking for 500 would give 200 * 500 / 1000 = 100. The product is formed in
    // 64 bits so that large counts do not overflow, and max keeps a default of 0 from dividing by
    // zero.
    const auto scaled = [&](int count) {
        return int(qint64(count) * invoices / std::max(1, s.invoices));
    };
    s.purchaseOrders = scaled(s.purchaseOrders);
    s.creditNotes = scaled(s.creditNotes);
    s.debitNotes = scaled(s.debitNotes);
    // Assigned last, because scaled captures s by reference and divides by the default still held
    // here.
    s.invoices = invoices;
    return s;
}

QString freshCopy(const QString& source, const QString& name) {
    const QString folder = QDir(dataFolder()).filePath(QStringLiteral("run"));
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(name);
    QFile::remove(target);
    // A journal left from an earlier run must go with its database: SQLite could take it for an
    // interrupted transaction and roll its pages back into the new copy.
    QFile::remove(target + QStringLiteral("-journal"));
    QFile::remove(target + QStringLiteral(".lock"));
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY);
    const int out =
        ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    struct stat st {};
    if (in < 0 || out < 0 || ::fstat(in, &st) != 0) {
        fail(QStringLiteral("Cannot copy %1 to %2").arg(source, target));
    }
    off_t offset = 0;
    while (offset < st.st_size) {
        // sendfile may copy less than asked and moves offset forward itself, so the loop goes on
        // from there. A result of 0 counts as a failure too, else a source that shrank would keep
        // the loop turning forever.
        const ssize_t n = ::sendfile(out, in, &offset, std::size_t(st.st_size - offset));
        if (n <= 0) {
            fail(QStringLiteral("Cannot copy %1 to %2").arg(source, target));
        }
    }
    if (::fsync(out) != 0) {
        fail(QStringLiteral("Cannot sync %1").arg(target));
    }
    ::close(in);
    ::close(out);
    // Syncing the file does not cover its directory entry; the folder needs an fsync of its own.
    syncPath(folder, O_RDONLY | O_DIRECTORY);
    return target;
}

void dropFromPageCache(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    // The fsync comes first because DONTNEED leaves dirty pages in the cache; length 0 means up to
    // the end of the file.
    if (fd < 0 || ::fsync(fd) != 0 || ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) {
        fail(QStringLiteral("Cannot drop %1 from the page cache").arg(path));
    }
    ::close(fd);
}

double Samples::min() const {
    return ms_.empty() ? 0 : *std::min_element(ms_.begin(), ms_.end());
}

double Samples::median() const {
    if (ms_.empty()) {
        return 0;
    }
    // Sorts a copy, so the samples keep the order they were measured in. For 4, 1, 3, 2 the middle
    // pair is 2 and 3, giving 2.5.
    std::vector<double> sorted = ms_;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

void report(benchmark::State& state, const std::string& name, const Samples& samples) {
    state.counters[name + "_min_ms"] = samples.min();
    state.counters[name + "_med_ms"] = samples.median();
}

void reportRatio(benchmark::State& state, const std::string& name, const Samples& measured,
                 const Samples& floor) {
    // A floor of 0, as with no samples, gives a ratio of 0 instead of a division by zero.
    state.counters[name + "_min"] = floor.min() > 0 ? measured.min() / floor.min() : 0;
    state.counters[name + "_med"] = floor.median() > 0 ? measured.median() / floor.median() : 0;
}

void timeInTurns(int turn, Samples& measured, const std::function<void()>& runMeasured,
                 Samples& floor, const std::function<void()>& runFloor) {
    for (int k = 0; k < 2; ++k) {
        // Turn 0 runs measured, then floor; turn 1 gives (1 + 0) % 2 = 1, so floor goes first.
        const bool measuredTurn = (turn + k) % 2 == 0;
        const double start = now();
        (measuredTurn ? runMeasured : runFloor)();
        (measuredTurn ? measured : floor).add(now() - start);
    }
}

int repetitions(int fallback) {
    // At least one repetition, so that a setting of 0 still leaves a sample to report.
    return std::max(1, environmentInt("BENCH_REPETITIONS", fallback));
}

void warmThenTimeInTurns(int turns, Samples& measured, const std::function<void()>& runMeasured,
                         Samples& floor, const std::function<void()>& runFloor) {
    runMeasured();
    runFloor();
    for (int turn = 0; turn < turns; ++turn) {
        timeInTurns(turn, measured, runMeasured, floor, runFloor);
    }
}

Samples warmThenSample(int turns, const std::function<double()>& once) {
    // The returned time is dropped: with 20 turns, once runs 21 times and 20 samples come back.
    once();
    Samples samples;
    for (int turn = 0; turn < turns; ++turn) {
        samples.add(once());
    }
    return samples;
}

double now() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Large blocks that malloc maps directly are counted in hblkhd, not in uordblks, so both are
// added.
long long heapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long long>(m.uordblks + m.hblkhd);
}

int selectIntoMemory(sqlite3* db, const QByteArray& sql, const QVariantList& values,
                     std::size_t* bytes) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    for (int i = 0; i < values.size(); ++i) {
        // SQLite numbers its parameters from 1, the list from 0.
        db::bindValue(st, i + 1, values[i]);
    }
    // One block for all rows, kept from call to call: the floor pays for
    // reading and copying, not for finding memory.
    static std::vector<char> memory;
    static std::vector<std::size_t> rowStarts;
    // clear keeps the capacity, so later calls reuse the block. Being static, it is shared by all
    // calls, which must not overlap.
    memory.clear();
    rowStarts.clear();
    const int columns = sqlite3_column_count(st);
    const auto append = [](const auto& v) {
        const auto* p = reinterpret_cast<const char*>(&v);
        memory.insert(memory.end(), p, p + sizeof v);
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        rowStarts.push_back(memory.size());
        for (int col = 0; col < columns; ++col) {
            switch (sqlite3_column_type(st, col)) {
                case SQLITE_INTEGER:
                    append(sqlite3_column_int64(st, col));
                    break;
                case SQLITE_FLOAT:
                    append(sqlite3_column_double(st, col));
                    break;
                case SQLITE_NULL:
                    memory.push_back(0);
                    break;
                // Texts and blobs alike: the length as an int, then the bytes. A row of an
                // integer, a NULL and the text abc takes 8 + 1 + 4 + 3 = 16 bytes.
                default: {
                    const auto* t = static_cast<const char*>(sqlite3_column_blob(st, col));
                    const int n = sqlite3_column_bytes(st, col);
                    append(n);
                    memory.insert(memory.end(), t, t + n);
                }
            }
        }
    }
    sqlite3_finalize(st);
    *bytes = memory.size();
    return int(rowStarts.size());
}

StatementLog::StatementLog(sqlite3* db) : db_(db) {
    start();
}

void StatementLog::start() {
    if (!attached_) {
        // SQLite keeps the pointer to this log until stop runs, so the connection must still be
        // open when the log is destroyed.
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementLog::traced, this);
        attached_ = true;
    }
}

void StatementLog::stop() {
    if (attached_) {
        sqlite3_trace_v2(db_, 0, nullptr, nullptr);
        attached_ = false;
    }
}

int StatementLog::traced(unsigned, void* self, void* statement, void* text) {
    auto* log = static_cast<StatementLog*>(self);
    // A trigger's statements come as "-- " comments: they are the file's,
    // not the caller's, and run alike on both sides.
    const char* sql = static_cast<const char*>(text);
    if (sql != nullptr && std::strncmp(sql, "--", 2) == 0) {
        return 0;
    }
    // The statement's text as prepared, with its placeholders: runs that differ just in bound
    // values count as one.
    const char* own = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    std::string normal;
    bool space = false;
    for (const char* p = own ? own : ""; *p != 0; ++p) {
        if (std::isspace(static_cast<unsigned char>(*p))) {
            // A space is owed only once something has been written, and is paid before the next
            // character, so leading and trailing white space vanish.
            space = !normal.empty();
            continue;
        }
        if (space) {
            normal.push_back(' ');
            space = false;
        }
        normal.push_back(*p);
    }
    if (std::find(log->texts_.begin(), log->texts_.end(), normal) == log->texts_.end()) {
        log->texts_.push_back(std::move(normal));
    }
    return 0;
}

bool sameStatements(benchmark::State& state, const std::string& name, const char* what,
                    const StatementLog& engine, const StatementLog& floor) {
    // Run in both directions, since either side may have statements the other lacks.
    const auto missingIn = [](const StatementLog& from, const StatementLog& in) {
        std::vector<std::string> missing;
        for (const std::string& text : from.texts()) {
            if (std::find(in.texts().begin(), in.texts().end(), text) == in.texts().end()) {
                missing.push_back(text);
            }
        }
        return missing;
    };
    const std::vector<std::string> onlyEngine = missingIn(engine, floor);
    const std::vector<std::string> onlyFloor = missingIn(floor, engine);
    for (const std::string& text : onlyEngine) {
        std::fprintf(stderr, "%s: the engine alone runs: %s\n", what, text.c_str());
    }
    for (const std::string& text : onlyFloor) {
        std::fprintf(stderr, "%s: the floor alone runs: %s\n", what, text.c_str());
    }
    const bool same = onlyEngine.empty() && onlyFloor.empty();
    state.counters[name] = same ? 1 : 0;
    if (!same) {
        failedBenchmarks = true;
        const std::string message = name + ": the floor ran other statements (" + what + ")";
        state.SkipWithError(message.c_str());
    }
    return same;
}

bool anyBenchmarkFailed() {
    return failedBenchmarks;
}

}  // namespace bench
