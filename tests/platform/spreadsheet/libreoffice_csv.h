#pragma once

// Reads spreadsheet files back through LibreOffice (headless), so that the
// tests check our .xls files against a program that did not write them.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <map>

namespace testsupport {

inline bool libreOfficeAvailable() {
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

// Splits CSV text (comma, double quotes, quotes doubled inside) into rows.
inline QList<QStringList> parseCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            row << cell;
            cell.clear();
            any = true;
        } else if (c == QLatin1Char('\n')) {
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            any = false;
        } else if (c != QLatin1Char('\r')) {
            cell += c;
            any = true;
        }
    }
    if (any) {
        row << cell;
        rows << row;
    }
    return rows;
}

// Converts each file to CSV, one file per sheet, and returns the rows of
// every sheet keyed by "<file base name>-<sheet name>". `workDir` holds a
// private LibreOffice profile so that parallel tests do not share one.
inline std::map<QString, QList<QStringList>> convertWithLibreOffice(const QStringList& files,
                                                                    const QString& workDir,
                                                                    QString* error) {
    std::map<QString, QList<QStringList>> sheets;
    const QString outDir = QDir(workDir).filePath(QStringLiteral("csv"));
    QDir().mkpath(outDir);
    QStringList args{
        QStringLiteral("-env:UserInstallation=") +
            QUrl::fromLocalFile(QDir(workDir).filePath(QStringLiteral("profile"))).toString(),
        QStringLiteral("--headless"), QStringLiteral("--convert-to"),
        // comma, double quote, UTF-8, from line 1, ..., cells as shown,
        // every sheet to its own file
        QStringLiteral(
            "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1"),
        QStringLiteral("--outdir"), outDir};
    args << files;
    QProcess p;
    p.start(QStringLiteral("soffice"), args);
    if (!p.waitForFinished(180000) || p.exitCode() != 0) {
        if (error) {
            *error = QString::fromLocal8Bit(p.readAllStandardError());
        }
        return sheets;
    }
    const QFileInfoList produced =
        QDir(outDir).entryInfoList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
    for (const QFileInfo& info : produced) {
        QFile f(info.filePath());
        if (f.open(QIODevice::ReadOnly)) {
            sheets[info.completeBaseName()] = parseCsv(QString::fromUtf8(f.readAll()));
        }
    }
    if (sheets.empty() && error) {
        *error = QStringLiteral("LibreOffice wrote no CSV: ") +
                 QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    }
    return sheets;
}

}  // namespace testsupport
