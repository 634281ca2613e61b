#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace os {

// The outcome of running a helper program.
struct ProcessResult {
    bool started = false;  // the program was found and ran to its end
    int exitCode = -1;     // valid when started; -1 after a crash or a time-out
    QString output;        // standard output
    QString errorOutput;   // standard error
    bool ok() const { return started && exitCode == 0; }
};

// Runs `program` with `arguments` handed over one by one (never through a
// shell), waits at most `timeoutMs` and kills it after that. `program` may
// be a bare name, looked up on PATH now.
// `environment` replaces the inherited one when it is not empty.
ProcessResult runProgram(const QString& program, const QStringList& arguments,
                         int timeoutMs = 30000, const QProcessEnvironment& environment = {});

// The full path of a program on PATH, or empty.
QString findProgram(const QString& name);

// A hand-off to a desktop helper (xdg-open, xdg-email), which may stay
// until the program it starts is closed again (a mail program's compose
// window, a browser started afresh). The helper gets `waitMs` to end,
// while the windows keep being painted: what it says in that time (no
// program to open the thing with) is known at once. A helper still
// running then is left to end on its own, and the hand-off counts as
// taken; it is never killed, not even when this program ends.
struct HandOffResult {
    bool started = false;   // the helper was found and started
    bool finished = false;  // it ended within the wait
    int exitCode = -1;      // when it ended: its exit code (-1 after a crash)
    // Started, and not ended with a failure within the wait.
    bool taken() const { return started && (!finished || exitCode == 0); }
};
HandOffResult handOff(const QString& program, const QStringList& arguments, int waitMs);

}  // namespace os
