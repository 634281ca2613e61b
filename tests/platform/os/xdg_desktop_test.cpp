/*
 * Checks XdgDesktop, which writes desktop entries, MIME packages and the user's list of default
 * applications. Exec lines and packages are written and read back, and the results are also put
 * before outside judges where installed: desktop-file-validate, and a separate probe process that
 * looks up MIME types. Tests that use a default-built XdgDesktop create an XdgSandbox first, since
 * the object takes its folders from the environment.
 */
#include "platform/os/xdg_desktop.h"

#include "platform/os/process.h"
#include "tests/platform/os/xdg_environment.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

using os::XdgDesktop;

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content) {
    // ASSERT_TRUE leaves this helper only; the calling test records the failure and goes on.
    ASSERT_TRUE(XdgDesktop::writeFileIfChanged(path, content));
}

// The & and < in the first name have to be escaped in XML and come back unchanged; the second type
// leaves a field empty, which must survive the round trip too.
const std::vector<os::MimeTypeInfo> kTypes = {
    {QStringLiteral("application/x-test-data"), QStringLiteral("Test Data & <Co>"),
     QStringLiteral("*.tdx"), QStringLiteral("application-x-test-data"),
     QStringLiteral("application/vnd.sqlite3")},
    {QStringLiteral("application/x-test-backup"), QStringLiteral("Test Backup"),
     QStringLiteral("*.tdb"), QString(), QStringLiteral("application/zip")},
};

// ---------------------------------------------------------------- Exec lines

struct ExecCase {
    // The plain arguments, before any quoting; exec is the line as it stands in the desktop file.
    QStringList arguments;
    QString exec;
};

void PrintTo(const ExecCase& c, std::ostream* os) {
    *os << c.exec.toStdString();
}

class ExecLine : public ::testing::TestWithParam<ExecCase> {};

// Each row is checked in both directions, so quoting and splitting have to be exact inverses.
TEST_P(ExecLine, QuotesWhatNeedsItAndSplitsBack) {
    EXPECT_EQ(XdgDesktop::execLine(GetParam().arguments), GetParam().exec);
    EXPECT_EQ(XdgDesktop::splitExecLine(GetParam().exec), GetParam().arguments);
}

// C++ adds one more layer of escapes to these literals. A single backslash in the path becomes two
// inside the quotes and four after the string escapes, which takes eight in the source. A quote
// becomes \" and then \\" in the file.
INSTANTIATE_TEST_SUITE_P(
    Table, ExecLine,
    ::testing::Values(
        ExecCase{{"/usr/lib/tallivex/tallivex", "%f"}, "/usr/lib/tallivex/tallivex %f"},
        ExecCase{{"/opt/My Programs/tallivex", "%f"}, "\"/opt/My Programs/tallivex\" %f"},
        // Inside quotes ", `, $ and \ take a backslash, and the string
        // escapes double every backslash once more.
        ExecCase{{"/opt/a\"b$c`d\\e/prog", "%f"}, "\"/opt/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e/prog\" %f"},
        // A literal % is doubled so it is not read as a field code.
        ExecCase{{"/opt/100%/prog", "%f"}, "/opt/100%%/prog %f"},
        ExecCase{{"/opt/x/prog", "/b", "%f"}, "/opt/x/prog /b %f"}));

// ---------------------------------------------------------------- desktop entries

TEST(XdgDesktopEntry, DesktopFileValidateAcceptsTheEntry) {
    const QString validator = os::findProgram(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) {
        // GTEST_SKIP returns from the test, so a machine without the tool reports a skip and not a
        // failure.
        GTEST_SKIP() << "desktop-file-validate is not installed";
    }
    testsupport::TempDir dir;
    XdgDesktop xdg(dir.file(QStringLiteral("data")), dir.file(QStringLiteral("config")));
    os::DesktopEntry entry;
    entry.id = QStringLiteral("test-app");
    entry.name = QStringLiteral("Test App 2001");
    // The line break has to be escaped in the file, or the second line would be read as a broken
    // key.
    entry.comment = QStringLiteral("Line one\nline two");
    // The path needs every treatment at once: quotes for the blank, backslashes for " and $, and a
    // doubled percent sign. The %f must stay a field code.
    entry.exec = {QStringLiteral("/opt/My \"Odd\" $Folder/100%/app"), QStringLiteral("%f")};
    entry.icon = QStringLiteral("test-app");
    entry.mimeTypes = {QStringLiteral("application/x-test-data"),
                       QStringLiteral("application/x-test-backup")};
    entry.categories = {QStringLiteral("Office")};
    ASSERT_TRUE(xdg.writeDesktopEntry(entry));

    const os::ProcessResult r = os::runProgram(validator, {xdg.desktopFile(entry.id)});
    EXPECT_TRUE(r.ok()) << r.output.toStdString() << r.errorOutput.toStdString()
                        << readFile(xdg.desktopFile(entry.id)).constData();
    // The validator can print warnings and still end with 0, so its output has to be empty as
    // well.
    EXPECT_TRUE(r.output.trimmed().isEmpty()) << r.output.toStdString();
}

// ---------------------------------------------------------------- MIME packages

TEST(XdgMimePackage, WritesReadsBackAndRemoves) {
    testsupport::TempDir dir;
    XdgDesktop xdg(dir.file(QStringLiteral("data")), dir.file(QStringLiteral("config")));
    ASSERT_TRUE(xdg.writeMimePackage(QStringLiteral("test"), kTypes));
    EXPECT_EQ(xdg.readMimePackage(QStringLiteral("test")), kTypes);

    // Writing the same package again leaves the file alone.
    const QString path = xdg.mimePackageFile(QStringLiteral("test"));
    // The file is dated 100 seconds back so that a rewrite shows even where file times are coarse.
    const QDateTime past = QFileInfo(path).lastModified().addSecs(-100);
    {
        QFile f(path);
        // setFileTime needs an open file, and ReadWrite keeps the content, whereas WriteOnly alone
        // would empty it. The block closes the file before the package is written again.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(past, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(xdg.writeMimePackage(QStringLiteral("test"), kTypes));
    EXPECT_EQ(QFileInfo(path).lastModified(), past);

    // An empty list of types removes the package file.
    ASSERT_TRUE(xdg.writeMimePackage(QStringLiteral("test"), {}));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(xdg.readMimePackage(QStringLiteral("test")).empty());
}

TEST(XdgMimePackage, AProgramStartedAfterwardsKnowsTheTypes) {
    if (os::findProgram(QStringLiteral("update-mime-database")).isEmpty()) {
        GTEST_SKIP() << "update-mime-database is not installed";
    }
    // The sandbox has to exist before xdg is built; the check below stops the test if xdg would
    // write anywhere else.
    testsupport::XdgSandbox sandbox;
    XdgDesktop xdg;
    ASSERT_EQ(xdg.dataHome(), sandbox.dataHome());
    ASSERT_TRUE(xdg.writeMimePackage(QStringLiteral("test"), kTypes));
    // update-mime-database produces this cache, so its presence shows that writing the package
    // also refreshed the database.
    EXPECT_TRUE(QFileInfo::exists(sandbox.dataHome() + QStringLiteral("/mime/mime.cache")));

    testsupport::TempDir files;
    // The files are empty, so the type can come from the name alone; B.TDX shows that the pattern
    // ignores case.
    for (const char* name : {"a.tdx", "B.TDX", "c.tdb"}) {
        writeFile(files.file(QString::fromLatin1(name)), QByteArray());
    }
    QProcess probe;
    // A new process inherits the sandbox's environment and loads the MIME data afresh, untouched
    // by anything this process has cached. It prints one line per file in the order given.
    probe.start(QStringLiteral(TALLIVEX_MIME_PROBE),
                {files.file(QStringLiteral("a.tdx")), files.file(QStringLiteral("B.TDX")),
                 files.file(QStringLiteral("c.tdb"))});
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QStringList lines =
        QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("application/x-test-data\tTest Data & <Co>"),
                                  QStringLiteral("application/x-test-data\tTest Data & <Co>"),
                                  QStringLiteral("application/x-test-backup\tTest Backup")}));
}

// ---------------------------------------------------------------- default applications

class XdgDefaults : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sandbox.isValid());
        // Both entries have to be present as files, because defaultApplication passes over an id
        // that is not installed.
        for (const char* id : {"ours.desktop", "other.desktop"}) {
            writeFile(
                sandbox.dataHome() + QStringLiteral("/applications/") + QString::fromLatin1(id),
                "[Desktop Entry]\nType=Application\nName=X\nExec=/bin/true %f\n");
        }
    }

    // Declared before xdg, so the sandbox's folders are in place when xdg is constructed.
    testsupport::XdgSandbox sandbox;
    XdgDesktop xdg;
    const QString mime = QStringLiteral("application/x-test-data");
};

TEST_F(XdgDefaults, SettingAndClearingKeepsTheRestOfTheUsersList) {
    // The type is listed in two groups. Setting the default may change the entry under [Default
    // Applications], but the one under [Added Associations] has to keep other.desktop.
    const QByteArray before =
        "# kept\n[Added Associations]\napplication/x-test-data=other.desktop;\n\n"
        "[Default Applications]\ntext/plain=other.desktop;\n"
        "application/x-test-data=other.desktop;\n\n[Removed Associations]\n";
    writeFile(xdg.userMimeAppsList(), before);

    ASSERT_TRUE(xdg.setDefaultApplication(QStringLiteral("ours.desktop"), {mime}));
    EXPECT_EQ(xdg.defaultApplication(mime), QStringLiteral("ours.desktop"));
    const QByteArray set = readFile(xdg.userMimeAppsList());
    EXPECT_TRUE(
        set.contains("# kept\n[Added Associations]\napplication/x-test-data=other.desktop;"))
        << set.constData();
    EXPECT_TRUE(set.contains("text/plain=other.desktop;")) << set.constData();
    EXPECT_TRUE(set.contains("[Removed Associations]")) << set.constData();

    ASSERT_TRUE(xdg.clearDefaultApplication(QStringLiteral("ours.desktop"), mime));
    // Which application takes over is left open here; what counts is that ours is neither the
    // answer nor anywhere in the list.
    EXPECT_NE(xdg.defaultApplication(mime), QStringLiteral("ours.desktop"));
    const QByteArray cleared = readFile(xdg.userMimeAppsList());
    EXPECT_FALSE(cleared.contains("ours.desktop")) << cleared.constData();
    EXPECT_TRUE(cleared.contains("text/plain=other.desktop;")) << cleared.constData();
}

TEST_F(XdgDefaults, WorksFromNoListAtAllAndWithoutXdgMime) {
    // PATH without xdg-mime: the list is written directly.
    testsupport::ScopedEnvironment env;
    testsupport::TempDir emptyBin;
    // This replaces PATH alone; the sandbox's folders still apply.
    env.set("PATH", QFile::encodeName(emptyBin.path()));
    ASSERT_TRUE(xdg.setDefaultApplication(QStringLiteral("ours.desktop"), {mime}));
    // The whole file is compared: a new list starts with the group header, without a blank line
    // before it, and the id ends with a semicolon.
    EXPECT_EQ(readFile(xdg.userMimeAppsList()),
              QByteArray("[Default Applications]\napplication/x-test-data=ours.desktop;\n"));
    ASSERT_TRUE(xdg.clearDefaultApplication(QStringLiteral("ours.desktop"), mime));
    // With the one entry cleared, no default is left and the answer is empty.
    EXPECT_EQ(xdg.defaultApplication(mime), QString());
}

TEST_F(XdgDefaults, AnEntryThatIsNotInstalledIsPassedOver) {
    // No file exists for gone.desktop, so the lookup moves on to the next id in the same line.
    writeFile(xdg.userMimeAppsList(),
              "[Default Applications]\napplication/x-test-data=gone.desktop;ours.desktop;\n");
    EXPECT_EQ(xdg.defaultApplication(mime), QStringLiteral("ours.desktop"));
    // Deleting the entry's file is enough; the list still names ours.desktop, yet nothing in it
    // can be used now.
    QFile::remove(sandbox.dataHome() + QStringLiteral("/applications/ours.desktop"));
    EXPECT_EQ(xdg.defaultApplication(mime), QString());
}

}  // namespace
