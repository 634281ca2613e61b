#pragma once

// What every benchmark needs to measure honestly: a fresh copy of the
// generated file per run, written through to the disk, a way to drop a
// file from the page cache for the cold figures, and min and median over
// repetitions.

#include "bench/company_generator.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <functional>

#include <string>
#include <vector>

struct sqlite3;
namespace db {
class Statement;
}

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

// Milliseconds on a steady clock; the difference of two readings is a duration.
double now();

// The bytes the process holds on its heap, for memory per row.
long long heapBytes();

// The floor of reading a statement's rows as the program's data sets hold
// values: every row stepped, each column copied into a vector of
// QVariant. Returns the rows read.
std::size_t stepIntoVectors(db::Statement& statement);

// The floor of reading a query into memory: `sql` (with one text
// parameter, or none when `parameter` is null) stepped through the C API,
// every row copied into one block of bytes (numbers as 8 bytes, texts with
// their length). Returns the rows read; `bytes` receives their size.
int selectIntoMemory(sqlite3* db, const QByteArray& sql, const QByteArray& parameter,
                     std::size_t* bytes);

}  // namespace bench
