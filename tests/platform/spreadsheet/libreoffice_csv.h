#pragma once

// Reads spreadsheet files back through LibreOffice (headless), so that the
// tests check our .xls files against a program that did not write them.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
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

// Converts `files` with LibreOffice (headless) to `convertTo` into `outDir`;
// `workDir` holds a private profile so that parallel tests do not share one.
// On failure `error` gets LibreOffice's complaint.
inline bool runLibreOffice(const QStringList& files, const QString& workDir,
                           const QString& convertTo, const QString& outDir, QProcess& p,
                           QString* error) {
    QDir().mkpath(outDir);
    QStringList args{
        QStringLiteral("-env:UserInstallation=") +
            QUrl::fromLocalFile(QDir(workDir).filePath(QStringLiteral("profile"))).toString(),
        QStringLiteral("--headless"),
        QStringLiteral("--convert-to"),
        convertTo,
        QStringLiteral("--outdir"),
        outDir};
    args << files;
    p.start(QStringLiteral("soffice"), args);
    if (!p.waitForFinished(180000) || p.exitCode() != 0) {
        if (error) {
            *error = QString::fromLocal8Bit(p.readAllStandardError());
        }
        return false;
    }
    return true;
}

// Converts each file to CSV, one file per sheet, and returns the rows of
// every sheet keyed by "<file base name>-<sheet name>". `workDir` holds a
// private LibreOffice profile so that parallel tests do not share one.
inline std::map<QString, QList<QStringList>> convertWithLibreOffice(const QStringList& files,
                                                                    const QString& workDir,
                                                                    QString* error) {
    std::map<QString, QList<QStringList>> sheets;
    const QString outDir = QDir(workDir).filePath(QStringLiteral("csv"));
    // comma, double quote, UTF-8, from line 1, ..., cells as shown, every
    // sheet to its own file
    QProcess p;
    if (!runLibreOffice(
            files, workDir,
            QStringLiteral(
                "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1"),
            outDir, p, error)) {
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

// Converts each file to .ods with LibreOffice and returns the content.xml
// of each, keyed by the file's base name.
inline std::map<QString, QString> odsContents(const QStringList& files, const QString& workDir,
                                              QString* error) {
    std::map<QString, QString> contents;
    const QString outDir = QDir(workDir).filePath(QStringLiteral("ods"));
    QProcess p;
    if (!runLibreOffice(files, workDir, QStringLiteral("ods"), outDir, p, error)) {
        return contents;
    }
    for (const QString& file : files) {
        const QString base = QFileInfo(file).completeBaseName();
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), QDir(outDir).filePath(base + QStringLiteral(".ods")),
                     QStringLiteral("content.xml")});
        unzip.waitForFinished(30000);
        contents[base] = QString::fromUtf8(unzip.readAllStandardOutput());
    }
    return contents;
}

// The fields the pivot tables of an .ods content.xml use, each with its
// orientation as LibreOffice read it ("row", "column", "page", "data"), the
// source's other fields (hidden) left out; empty when it found no pivot
// table.
inline std::map<QString, QString> pivotFieldOrientations(const QString& content) {
    std::map<QString, QString> fields;
    const QRegularExpression field(
        QStringLiteral("<table:data-pilot-field table:source-field-name=\"([^\"]+)\"[^>]* "
                       "table:orientation=\"([a-z]+)\""));
    for (auto it = field.globalMatch(content); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(2) != QLatin1String("hidden")) {
            fields.emplace(m.captured(1), m.captured(2));
        }
    }
    return fields;
}

// The texts of the cells of an .ods content.xml that hold a single
// paragraph of plain text.
inline QStringList odsCellTexts(const QString& content) {
    QStringList texts;
    const QRegularExpression paragraph(QStringLiteral("<text:p>([^<]*)</text:p>"));
    for (auto it = paragraph.globalMatch(content); it.hasNext();) {
        texts << it.next().captured(1);
    }
    return texts;
}

}  // namespace testsupport
