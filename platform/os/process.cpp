#include "platform/os/process.h"

#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace os {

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
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return result;
}

}  // namespace os
