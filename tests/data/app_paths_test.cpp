/*
 * Pins down where the program's files live and how long they last: the folders derived from the
 * program path, the per-user folder, and the context through which global accessors reach paths
 * and settings. The path tests each use a temporary directory and pass the program path and user
 * folder to TPaths by hand. Some close a scope or build a second TPaths on the same arguments, to
 * separate what must survive a run from what must vanish with it.
 */
#include "data/app_paths.h"

#include "data/app_context.h"
#include "data/exceptions.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A file that cannot be opened reads as an empty array, the same as an empty file.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(TPaths, FoldersLieBesideTheProgramAndEndWithASeparator) {
    testsupport::TempDir dir;
    const TPaths paths(dir.file(QStringLiteral("opt/tallivex/tallivex")),
                       dir.file(QStringLiteral("home/.local/share/Valdermok/Tallivex")));
    // The last part of the program path is the file name; it is cut off and the folders hang on
    // what remains, opt/tallivex/.
    const QString exe = dir.file(QStringLiteral("opt/tallivex/"));
    EXPECT_EQ(paths.ProgramFile, exe + QStringLiteral("tallivex"));
    EXPECT_EQ(paths.ExeFolder, exe);
    EXPECT_EQ(paths.HelpFolder, exe + QStringLiteral("Help/"));
    EXPECT_EQ(paths.SystemFolder, exe + QStringLiteral("System/"));
    EXPECT_EQ(paths.TemplateFile, exe + QStringLiteral("System/zqv.zqt"));
    EXPECT_EQ(paths.InfoFile, exe + QStringLiteral("Info/Info.zqi"));
    EXPECT_EQ(paths.SystemDatabase,
              dir.file(QStringLiteral("home/.local/share/Valdermok/Tallivex/zqvsys.zqt")));
    EXPECT_TRUE(paths.DataFile.isEmpty());
}

TEST(TPaths, SetDataFileSplitsFolderAndName) {
    testsupport::TempDir dir;
    TPaths paths(dir.file(QStringLiteral("tallivex")), dir.file(QStringLiteral("user")));
    // The split falls after the last slash, so the folder keeps its separator and the name keeps
    // its space and extension.
    paths.SetDataFile(QStringLiteral("/srv/shared/My Company.zqv"));
    EXPECT_EQ(paths.DataFile, QStringLiteral("/srv/shared/My Company.zqv"));
    EXPECT_EQ(paths.DataFolder, QStringLiteral("/srv/shared/"));
    EXPECT_EQ(paths.DataName, QStringLiteral("My Company.zqv"));
}

TEST(TPaths, TheTemporaryFolderIsPrivateAndGoneAtTheEnd) {
    testsupport::TempDir dir;
    QString temp;
    {
        TPaths paths(dir.file(QStringLiteral("tallivex")), dir.file(QStringLiteral("user")));
        temp = paths.GetTempFolder();
        ASSERT_TRUE(temp.endsWith(u'/'));
        const QFileInfo info(temp);
        EXPECT_TRUE(info.isDir());
        // Masking leaves only the bits that must be off, so the owner's own rights do not affect
        // the comparison.
        EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                  QFile::Permissions());
        // A file is left inside so that the removal has to cope with a folder that is not empty.
        QFile f(temp + QStringLiteral("export.xls"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two runs never share the folder.
        TPaths other(dir.file(QStringLiteral("tallivex")), dir.file(QStringLiteral("user")));
        EXPECT_NE(other.TempFolder, temp);
    }
    EXPECT_FALSE(QFileInfo::exists(temp));
}

// Files handed to the mail program stay after the run, in a folder of the
// user's alone, until they are some days old.
TEST(TPaths, TheMailFolderIsPrivateOutlivesTheRunAndLosesOldFiles) {
    testsupport::TempDir dir;
    QString mail;
    {
        TPaths paths(dir.file(QStringLiteral("tallivex")), dir.file(QStringLiteral("user")));
        mail = paths.EnsureMailFolder();
        EXPECT_EQ(mail, paths.UserDataFolder + QStringLiteral("Mail/"));
        EXPECT_EQ(QFileInfo(mail).permissions() &
                      (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                       QFile::WriteOther | QFile::ExeOther),
                  QFile::Permissions());
        for (const char* name : {"Invoice.pdf", "Old.pdf"}) {
            QFile f(mail + QString::fromLatin1(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        QFile old(mail + QStringLiteral("Old.pdf"));
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        // One day past the limit, counted from now, which makes Old.pdf overdue while Invoice.pdf
        // keeps its fresh time.
        ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addDays(-TPaths::MailFileDays - 1),
                                    QFileDevice::FileModificationTime));
    }
    EXPECT_TRUE(QFileInfo::exists(mail + QStringLiteral("Invoice.pdf")));

    // Stands for the next start: equal arguments lead to the same mail folder, and the pruning is
    // asked for explicitly.
    TPaths next(dir.file(QStringLiteral("tallivex")), dir.file(QStringLiteral("user")));
    next.PruneMailFolder();
    EXPECT_EQ(QDir(mail).entryList(QDir::Files), QStringList{QStringLiteral("Invoice.pdf")});
}

TEST(TPaths, TheSystemDatabaseIsCopiedOnceAndTheUsersCopyKept) {
    testsupport::TempDir dir;
    const QString system = dir.file(QStringLiteral("program/System/zqvsys.zqt"));
    // QFile::copy creates no directories, so the System folder beside the program must be made
    // first.
    QDir().mkpath(QFileInfo(system).absolutePath());
    ASSERT_TRUE(QFile::copy(testsupport::systemFolder() + QStringLiteral("/zqvsys.zqt"), system));
    TPaths paths(dir.file(QStringLiteral("program/tallivex")),
                 dir.file(QStringLiteral("user/data")));

    EXPECT_EQ(paths.EnsureSystemDatabase(), paths.SystemDatabase);
    EXPECT_EQ(readFile(paths.SystemDatabase), readFile(system));

    // The user's copy has the user's pictures: a later start leaves it.
    QFile mine(paths.SystemDatabase);
    // WriteOnly truncates, so the file then holds just the text written and no longer matches the
    // shipped one.
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("changed by the user");
    mine.close();
    paths.EnsureSystemDatabase();
    EXPECT_EQ(readFile(paths.SystemDatabase), QByteArray("changed by the user"));
}

TEST(TPaths, AMissingShippedSystemDatabaseIsReported) {
    testsupport::TempDir dir;
    TPaths paths(dir.file(QStringLiteral("program/tallivex")), dir.file(QStringLiteral("user")));
    try {
        // Nothing was put under program/System, so the copy has no source; the message must name
        // that source path, not the user's target.
        paths.EnsureSystemDatabase();
        FAIL() << "nothing raised";
    } catch (const EValdermok& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file ") + paths.SystemFolder +
                                   QStringLiteral("zqvsys.zqt"));
    }
}

TEST(AppContext, OwnsTheGlobalsOfOneRun) {
    testsupport::TempDir dir;
    EXPECT_EQ(AppContext::current(), nullptr);
    {
        // Constructing the context makes it the current one and destroying it clears that again.
        // Its paths start null, and the caller fills them in before the settings that refer to
        // them.
        AppContext context;
        EXPECT_EQ(&app(), &context);
        context.paths = std::make_unique<TPaths>(dir.file(QStringLiteral("tallivex")),
                                                 dir.file(QStringLiteral("user")));
        context.settings =
            std::make_unique<TRegEdit>(dir.file(QStringLiteral("settings.ini")), *context.paths);
        AppPaths().SetDataFile(dir.file(QStringLiteral("a.zqv")));
        EXPECT_EQ(context.paths->DataName, QStringLiteral("a.zqv"));
        EXPECT_EQ(&RegSettings(), context.settings.get());
        EXPECT_EQ(DisplayFormats().Amount4DisplayFormat, QStringLiteral(",0.0000;(,0.0000)"));
    }
    // The next context starts afresh.
    EXPECT_EQ(AppContext::current(), nullptr);
    AppContext next;
    EXPECT_EQ(next.paths, nullptr);
}

TEST(AppContextDeathTest, UsingAGlobalWithoutItsObjectIsCaught) {
    // The threadsafe style runs the test binary anew for the child process instead of only
    // forking. Each statement runs in that child, so a context it creates never becomes current in
    // the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(AppPaths(), "no application context");
    EXPECT_DEATH(
        {
            AppContext context;
            RegSettings();
        },
        "RegSettings used before");
    // Contexts may follow one another, as in the test above, but the first is still alive here
    // when the second is constructed.
    EXPECT_DEATH(
        {
            AppContext one;
            AppContext two;
        },
        "second AppContext");
}

}  // namespace
