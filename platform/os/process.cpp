#include "platform/os/process.h"

#include <QEventLoop>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

namespace os {

namespace {

// The hand-offs whose helper has not ended yet. Never destroyed: the
// program may end before they do.
QSet<QProcess*>& stillRunning() {
    static auto* running = new QSet<QProcess*>;
    return *running;
}

}  // namespace

QString findProgram(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

ProcessResult runProgram(const QString& program, const QStringList& arguments, int timeoutMs,
                         const QProcessEnvironment& environment) {
    ProcessResult result;
    const QString path = program.contains(u'/') ? program : findProgram(program);
    if (path.isEmpty()) {
        return result;
    }
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!environment.isEmpty()) {
        process.setProcessEnvironment(environment);
    }
    process.start();
    if (!process.waitForStarted(timeoutMs)) {
        return result;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        result.started = true;
        result.output = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.errorOutput = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }
    result.started = true;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.errorOutput = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

HandOffResult handOff(const QString& program, const QStringList& arguments, int waitMs) {
    HandOffResult result;
    const QString path = program.contains(u'/') ? program : findProgram(program);
    if (path.isEmpty()) {
        return result;
    }
    // Not owned by anything: a helper still running when this program ends
    // must not be killed with it.
    auto* process = new QProcess;
    process->setProgram(path);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return result;
    }
    result.started = true;
    if (process->state() != QProcess::NotRunning) {
        QEventLoop loop;
        QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
        QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (process->state() == QProcess::NotRunning) {
        result.finished = true;
        result.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        delete process;
        return result;
    }
    // Left to run, on purpose: destroying the QProcess would kill the
    // helper. Until it ends it is held in a list that lasts as long as the
    // program, so a helper still open when the program ends is one the
    // program knows of, not memory it lost.
    stillRunning().insert(process);
    QObject::connect(process, &QProcess::finished, process, [process] {
        stillRunning().remove(process);
        process->deleteLater();
    });
    return result;
}

}  // namespace os
