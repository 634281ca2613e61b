// The packages the set-up script asks the package manager for, run against
// stand-ins for dpkg-query and apt-get: the run command's machine gets the
// spreadsheet program with its desktop entry (which opens the pivot-table
// workbooks), the tests' machine the headless build, and a machine that has
// the desktop one keeps it (the two builds exclude each other).

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

void writeTool(const QString& path, const char* body) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("#!/usr/bin/env bash\n") + body);
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

TEST(SetupScriptTest, TheSpreadsheetProgramFitsTheMachine) {
    if (QStandardPaths::findExecutable(S("bash")).isEmpty()) {
        GTEST_SKIP() << "no bash";
    }
    testsupport::TempDir dir;
    const QString tools = dir.file(S("tools"));
    ASSERT_TRUE(QDir().mkpath(tools));
    // Installed: every package but those named in ABSENT.
    writeTool(tools + S("/dpkg-query"),
              "for p in $ABSENT; do [ \"$p\" = \"${@: -1}\" ] && exit 1; done\n"
              "echo 'install ok installed'\n");
    writeTool(tools + S("/apt-get"), "echo \"$*\" >> \"$APT_LOG\"\n");
    writeTool(tools + S("/id"), "echo 0\n");

    const struct {
        const char* name;
        QStringList arguments;
        const char* absent;
        const char* wanted;    // asked for; empty: nothing is installed
        const char* unwanted;  // never asked for
    } cases[] = {
        {"the run command",
         {S("--desktop")},
         "libreoffice-calc libreoffice-calc-nogui",
         "libreoffice-calc",
         "libreoffice-calc-nogui"},
        {"the tests",
         {},
         "libreoffice-calc libreoffice-calc-nogui",
         "libreoffice-calc-nogui",
         "libreoffice-calc"},
        {"the tests where the desktop program is",
         {},
         "libreoffice-calc-nogui",
         "",
         "libreoffice-calc-nogui"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString log = dir.file(S("apt.log"));
        QFile::remove(log);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(S("PATH"), tools + u':' + env.value(S("PATH")));
        env.insert(S("ABSENT"), S(c.absent));
        env.insert(S("APT_LOG"), log);
        QProcess setup;
        setup.setProcessEnvironment(env);
        setup.start(S("bash"), QStringList{S(TALLIVEX_SOURCE_DIR "/scripts/setup.sh")}
                                   << c.arguments << S("--packages-only"));
        ASSERT_TRUE(setup.waitForFinished(60000));
        ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();
        QFile asked(log);
        QStringList install;
        if (asked.open(QIODevice::ReadOnly)) {
            for (const QString& line : QString::fromUtf8(asked.readAll()).split(u'\n')) {
                if (line.startsWith(S("install"))) {
                    install = line.split(u' ', Qt::SkipEmptyParts);
                }
            }
        }
        if (*c.wanted != '\0') {
            EXPECT_TRUE(install.contains(S(c.wanted))) << install.join(u' ').toStdString();
        } else {
            EXPECT_TRUE(install.isEmpty()) << install.join(u' ').toStdString();
        }
        EXPECT_FALSE(install.contains(S(c.unwanted))) << install.join(u' ').toStdString();
    }
}

}  // namespace
