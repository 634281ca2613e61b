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

}  // namespace os
