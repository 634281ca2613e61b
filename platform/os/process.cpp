#include "platform/os/process.h"

#include <QProcess>
#include <QStandardPaths>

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

}  // namespace os
