// Writes System/zqv.zqt (the template company file) and System/zqvsys.zqt
// (the system database) into the folder given on the command line.

#include "data/schema.h"
#include "platform/db/db_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_databases <System folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    try {
        for (const QString& name : {QStringLiteral("zqv.zqt"), QStringLiteral("zqvsys.zqt")}) {
            QFile::remove(folder.filePath(name));
        }
        schema::buildTemplateDatabase(folder.filePath(QStringLiteral("zqv.zqt")));
        schema::buildSystemDatabase(folder.filePath(QStringLiteral("zqvsys.zqt")));
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "make_databases: %s\n", e.what());
        return 1;
    }
    return 0;
}
