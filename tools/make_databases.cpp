// Writes System/zqv.zqt (the template company file, with the factory
// report layouts) and System/zqvsys.zqt (the system database) into the
// folder given on the command line.

#include "data/schema.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "reports/template_store.h"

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
        const QString templateFile = folder.filePath(QStringLiteral("zqv.zqt"));
        schema::buildTemplateDatabase(templateFile);
        {
            // New company files start from the layouts the report forms
            // build in code.
            TFactoryLayouts layouts;
            RegisterFactoryLayouts(layouts);
            db::Connection templ;
            templ.open(templateFile);
            WriteFactoryLayouts(templ, layouts);
        }
        schema::buildSystemDatabase(folder.filePath(QStringLiteral("zqvsys.zqt")));
    } catch (const std::exception& e) {
        // No half-built template is left for the build to install.
        QFile::remove(folder.filePath(QStringLiteral("zqv.zqt")));
        std::fprintf(stderr, "make_databases: %s\n", e.what());
        return 1;
    }
    return 0;
}
