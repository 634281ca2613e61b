#pragma once

// What every benchmark needs to measure honestly: a fresh copy of the
// generated file per run, written through to the disk, a way to drop a
// file from the page cache for the cold figures, and min and median over
// repetitions.

#include "bench/company_generator.h"

#include <QString>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <map>

#include <string>
#include <vector>

struct sqlite3;

namespace bench {

// The folder the generated files live in: BENCH_DATA, else "bench-data"
// in the working folder.
QString dataFolder();

// An integer from the environment, or `fallback` when it is not set.
int environmentInt(const char* name, int fallback);

// The generated company's default size with the items and contacts that
// BENCH_ITEMS and BENCH_CONTACTS ask for, when set.
CompanySize companySizeFromEnvironment();
// The same with BENCH_INVOICES invoices, when set, and the other trade
// documents scaled with them.
CompanySize tradeCompanySizeFromEnvironment();

// A copy of `source` under `name` in the run folder (inside dataFolder()),
// replacing an earlier one, with the file and its folder fsynced: a run
// never measures what an earlier run left in its copy.
QString freshCopy(const QString& source, const QString& name);

// Flushes the file to the disk and drops its pages from the page cache,
// so that the next read comes from the disk.
void dropFromPageCache(const QString& path);

// Milliseconds of repeated measurements.
class Samples {
  public:
    void add(double ms) { ms_.push_back(ms); }
    double min() const;
    double median() const;
    bool empty() const { return ms_.empty(); }

  private:
    std::vector<double> ms_;
};

// The samples of each of several actions (keys, paints), by name, and the
// worst single one of each.
struct Actions {
    std::map<std::string, Samples> samples;
    std::map<std::string, double> worst;
    void add(const std::string& action, double ms) {
        samples[action].add(ms);
        worst[action] = std::max(worst[action], ms);
    }
};

// Sets <name>_min_ms and <name>_med_ms.
void report(benchmark::State& state, const std::string& name, const Samples& samples);
// Sets <name>_min and <name>_med: the ratio of the two minimums and of the
// two medians.
void reportRatio(benchmark::State& state, const std::string& name, const Samples& measured,
                 const Samples& floor);

// Times `measured` and `floor` once each into their samples, `measured`
// first on even turns, so that neither always finds the pages the other
// read in the cache.
void timeInTurns(int turn, Samples& measured, const std::function<void()>& runMeasured,
                 Samples& floor, const std::function<void()>& runFloor);

// The repetitions of a measure: BENCH_REPETITIONS when set, else `fallback`.
int repetitions(int fallback);

// Each once untimed, so that neither counts what its first run builds or
// reads for later ones, then `turns` turns of timeInTurns.
void warmThenTimeInTurns(int turns, Samples& measured, const std::function<void()>& runMeasured,
                         Samples& floor, const std::function<void()>& runFloor);

// `once` (which returns the milliseconds it measured) run once untimed,
// then `turns` times into the samples returned.
Samples warmThenSample(int turns, const std::function<double()>& once);

// Milliseconds on a steady clock; the difference of two readings is a duration.
double now();

// The bytes the process holds on its heap, for memory per row.
long long heapBytes();

// The statements a connection runs while the log is attached, each text
// once, in the order first run (triggers' statements left out). Beside a
// floor's log it shows whether the floor runs the engine's statements, as
// a floor must: one with another text, or another index chosen, would
// measure another thing.
class StatementLog {
  public:
    // Attaches the log, in place of any other on the connection.
    explicit StatementLog(sqlite3* db);
    ~StatementLog() { stop(); }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    // Detaches the log; what it holds stays, and start() adds to it.
    void stop();
    void start();
    const std::vector<std::string>& texts() const { return texts_; }

  private:
    static int traced(unsigned kind, void* self, void* statement, void* text);

    sqlite3* db_;
    bool attached_ = false;
    std::vector<std::string> texts_;
};

// Whether two logs hold the same statements (their texts with white space
// run together, in any order). Sets the counter <name> to 1 when they are
// the same and 0 when not; when not, writes the texts only one of them ran
// to stderr under `what` and fails the benchmark (it is skipped with an
// error, and the program exits with 1): a floor of other statements
// measures another thing.
bool sameStatements(benchmark::State& state, const std::string& name, const char* what,
                    const StatementLog& engine, const StatementLog& floor);

// Whether a benchmark of this run failed as above.
bool anyBenchmarkFailed();

// The floor of reading a query into memory: `sql` with `values` bound by
// their types stepped through the C API, every row copied into one block
// of bytes (numbers as 8 bytes, texts with their length). Returns the rows
// read; `bytes` receives their size.
int selectIntoMemory(sqlite3* db, const QByteArray& sql, const QVariantList& values,
                     std::size_t* bytes);

}  // namespace bench
