/*
 * Checks three pure functions behind the program's start: what the arguments make it do, how a
 * failed open is worded, and how long the splash stays. Each check compares a returned value, so
 * no window is shown and no file is touched. ParseCommandLine gets its knowledge of the disk
 * through a predicate, which the table here answers from a fixed set of paths.
 */
#include "app/command_line.h"

#include "data/exceptions.h"
#include "platform/db/db_error.h"

#include <gtest/gtest.h>

#include <QSet>

#include <ostream>

// Readable failures of the table below.
void PrintTo(const TCommandLine& c, std::ostream* os) {
    *os << "{action " << int(c.Action) << ", \"" << c.File.toStdString() << "\", \""
        << c.Message.toStdString() << "\"}";
}

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString kMissing =
    S("Please pass in the path of the Valdermok Tallivex 2001 data file that you want to backup.");
// Used by both the argument table and the open failure test: a wrong extension after "/B" and a
// file that turns out not to be a database must give the user the same sentence.
const QString kNotData = S("This is not a valid Valdermok Tallivex 2001 data file.");
const QString kNoFile = S("The file path parameter that you pass in does not exist.");

using A = TCommandLineAction;

struct Case {
    const char* name;
    QStringList arguments;
    TCommandLine expected;
};

TEST(CommandLine, ArgumentsDecideWhatTheStartDoes) {
    // The files that exist, for the "/B" path.
    const QSet<QString> existing = {S("/home/ann/Acme Trading.zqv"), S("stock.ZqV"),
                                    S("/data/Acme Trading.zqv")};
    // The rows also fix the order of the checks. "old.zqb" is not among the existing files, yet it
    // is refused as kNotData, so after "/B" the extension is judged before existence. "stock.zqv"
    // without a switch does not exist either (only "stock.ZqV" does) and still gives Open: a
    // missing file is refused only on the "/B" path.
    const Case cases[] = {
        {"nothing", {}, {A::None, {}, {}}},
        {"/B alone", {S("/B")}, {A::Refused, {}, kMissing}},
        {"/b in lower case", {S("/b")}, {A::Refused, {}, kMissing}},
        {"/B with a backup file", {S("/B"), S("old.zqb")}, {A::Refused, S("old.zqb"), kNotData}},
        {"/B with a missing file", {S("/b"), S("gone.zqv")}, {A::Refused, S("gone.zqv"), kNoFile}},
        {"/B with a path in pieces",
         {S("/b"), S("/home/ann/Acme"), S("Trading.zqv")},
         {A::Backup, S("/home/ann/Acme Trading.zqv"), {}}},
        {"/B, extension in any case", {S("/B"), S("stock.ZqV")}, {A::Backup, S("stock.ZqV"), {}}},
        {"another switch", {S("/X"), S("stock.zqv")}, {A::Ignored, {}, {}}},
        {"a company file", {S("stock.zqv")}, {A::Open, S("stock.zqv"), {}}},
        {"a company file, mixed case", {S("stock.ZqV")}, {A::Open, S("stock.ZqV"), {}}},
        {"an absolute path is no switch",
         {S("/home/ann/stock.zqv")},
         {A::Open, S("/home/ann/stock.zqv"), {}}},
        // "Acme  Trading.zqv" typed without quotes arrives in two pieces and
        // is joined with one blank: another file.
        {"two blanks become one",
         {S("/data/Acme"), S("Trading.zqv")},
         {A::Open, S("/data/Acme Trading.zqv"), {}}},
        {"a backup file", {S("/tmp/Monday.ZQB")}, {A::Restore, S("/tmp/Monday.ZQB"), {}}},
        {"another extension", {S("x.zqv.txt")}, {A::OtherFile, S("x.zqv.txt"), {}}},
        {"no extension", {S("/tmp/stock")}, {A::OtherFile, S("/tmp/stock"), {}}},
        {"a template", {S("zqv.zqt")}, {A::OtherFile, S("zqv.zqt"), {}}},
    };
    for (const Case& c : cases) {
        const TCommandLine result =
            ParseCommandLine(c.arguments, [&](const QString& f) { return existing.contains(f); });
        EXPECT_EQ(result, c.expected) << c.name;
    }
}

TEST(CommandLine, OpenFailuresAreToldByKind) {
    // For this kind the database's own text is dropped. Other failures keep it, after the general
    // sentence, as class name, line break and message.
    EXPECT_EQ(OpenFailureMessage(db::DbError(db::ErrorKind::NotADatabase, S("file is not a "
                                                                            "database"))),
              kNotData);
    const QString general =
        S("An error has occurred while trying to open this Valdermok Tallivex 2001 data file. The "
          "error message is:\n\n");
    // A database error that is not about the file's kind is told too.
    EXPECT_EQ(OpenFailureMessage(db::DbError(db::ErrorKind::CannotOpen, S("unable to open"))),
              general + S("DbError\nunable to open"));
    EXPECT_EQ(OpenFailureMessage(EValdermok(S("No version row"))),
              general + S("EValdermok\nNo version row"));
}

// The wait is 3001 minus the elapsed milliseconds, held between 0 and 3001. After 1200 ms that
// leaves 1801, and at exactly 3000 ms one more is due, because the splash must stay longer than
// three seconds. The case of -4000000000 does not fit in 32 bits, so narrowing the parameter would
// break it.
TEST(SplashTime, TheSplashStaysMoreThanThreeSeconds) {
    const struct {
        std::int64_t elapsed;
        std::int64_t wait;
    } cases[] = {
        {0, 3001},
        {1, 3000},
        {1200, 1801},
        {2999, 2},
        {3000, 1},
        {3001, 0},
        {4500, 0},
        // A clock that went backwards never makes the wait longer.
        {-5, 3001},
        {-4000000000LL, 3001},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplashWaitMs(c.elapsed), c.wait) << c.elapsed;
    }
}

}  // namespace
