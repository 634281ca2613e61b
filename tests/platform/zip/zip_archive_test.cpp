/*
 * Checks packing one file into an encrypted archive and restoring archives into a folder, on real
 * files in a temporary directory. The usual path is to make an archive, run extractArchive into a
 * destination folder, and compare the status, error and file list it returns with what filesIn
 * finds on disk, so that leftovers show as well as missing files. Recorder and small event
 * callbacks play the caller: they answer the replace question, cancel, throw or refuse entries.
 * Archives made by Info-ZIP, by libzip directly or byte by byte cover input that createArchive
 * does not produce.
 */
#include "platform/zip/zip_archive.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <zip.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

using archive::ZipError;
using archive::ZipEvents;
using archive::ZipResult;
using archive::ZipStatus;
using testsupport::TempDir;

const QString kPassword = QStringLiteral("plomvira");

// Opening with WriteOnly empties an existing file, so this also overwrites. A failed ASSERT leaves
// only this helper: the test is marked as failed but runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A file that cannot be opened gives the same empty array as an empty file. Where the expected
// content is empty, the folder's listing has to prove that the file exists.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return f.readAll();
}

// Random bytes barely compress, so the packing takes many read steps.
QByteArray randomBytes(qsizetype size, quint32 seed = 7) {
    // The generator is seeded, so a size and seed give the same bytes on each run. Different seeds
    // give different contents, which lets a test tell two restored files apart.
    QRandomGenerator gen(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes) {
        c = static_cast<char>(gen.bounded(256));
    }
    return bytes;
}

// Sorted by code point, whatever the locale.
QStringList filesIn(const QString& folder) {
    // Hidden names are listed too, so a temporary file starting with a dot would not go unnoticed.
    // A folder that does not exist gives an empty list, so an expected empty list holds whether or
    // not the folder was created.
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // Capitals come before small letters in this order, and the expected lists are written to
    // match: "Company.zqv" stands before "b.zqb".
    std::sort(names.begin(), names.end());
    return names;
}

// Only the nine permission bits are kept. A failed stat gives 0, which matches neither of the
// modes the tests expect, 0640 and 0600.
unsigned modeOf(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

struct ToolRun {
    // Stays -1 when the program is missing, does not finish in time or crashes, so a check for
    // exit code 0 fails in all three cases.
    int exitCode = -1;
    QString output;
};

// Runs an oracle program with an argument list; `found` is false when the
// program is not installed.
ToolRun runTool(const QString& program, const QStringList& args, bool* found) {
    ToolRun run;
    const QString exe = QStandardPaths::findExecutable(program);
    *found = !exe.isEmpty();
    if (!*found) {
        return run;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, args);
    // The program sees the end of its input at once, so one that asks a question does not sit
    // waiting until the time limit.
    p.closeWriteChannel();
    // The limit is 60 seconds. After the kill, the second wait lets the process end before the
    // QProcess object is destroyed.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.output = QString::fromLocal8Bit(p.readAll());
    return run;
}

// Writes an archive with the given entry names, unencrypted, straight
// through libzip: the kind of archive a hostile or foreign tool produces.
void writeRawArchive(const QString& path,
                     const std::vector<std::pair<QString, QByteArray>>& entries) {
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr);
    // libzip does not copy a buffer source (the last argument 0 also leaves the freeing to the
    // caller) and reads it only in zip_close, so the bytes must live until then. When the vector
    // grows, the QByteArray objects move but their heap data stays where it is, so pointers handed
    // over earlier remain valid.
    std::vector<QByteArray> keep;
    for (const auto& [name, data] : entries) {
        keep.push_back(data);
        zip_source_t* src = zip_source_buffer(za, keep.back().constData(),
                                              static_cast<zip_uint64_t>(keep.back().size()), 0);
        ASSERT_NE(src, nullptr);
        ASSERT_GE(zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8), 0)
            << name.toStdString();
    }
    // Closing is what writes the file. The message is evaluated only when closing fails, and za
    // still exists then; after a success it has been freed.
    ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
}

// Records what the events report.
struct Recorder {
    std::vector<double> fractions;
    QStringList skipped;
    std::vector<archive::SkipReason> reasons;
    QStringList replaceAsked;
    bool replaceAnswer = false;

    // The callbacks capture this, so the Recorder must stay in place and outlive the events it
    // hands out. replaceAnswer is read when the question comes, so it may be set before or after
    // this call. Cancelling and the two entry checks are left unset.
    ZipEvents events() {
        ZipEvents e;
        e.progress = [this](double f) { fractions.push_back(f); };
        e.replaceExisting = [this](const QString& target) {
            replaceAsked << target;
            return replaceAnswer;
        };
        e.skipped = [this](const QString& name, archive::SkipReason reason, const QString&) {
            skipped << name;
            reasons.push_back(reason);
        };
        return e;
    }

    // Progress must rise strictly and end at 1: the reports 0.2, 0.6, 1.0 pass, while 0.2, 0.6,
    // 0.6, 1.0 fail on the repeated value. At least one report is required, even for an empty
    // file.
    void expectCompleteProgress() const {
        ASSERT_FALSE(fractions.empty());
        for (size_t i = 1; i < fractions.size(); ++i) {
            EXPECT_GT(fractions[i], fractions[i - 1]);
        }
        EXPECT_GE(fractions.front(), 0.0);
        EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    }
};

struct RoundTripCase {
    const char* label;
    QString fileName;
    QByteArray content;
};

// gtest finds this by the argument's type and prints the label; without it, it would dump the raw
// bytes of the struct.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.label;
}

class ZipRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// The source lies in the subfolder "data", so an entry name equal to the plain file name shows
// that the folder part was left out. The destination is not created here, which makes
// extractArchive create it. Both directions record their progress with a Recorder of their own.
TEST_P(ZipRoundTrip, RestoresByteIdenticalUnderTheBareName) {
    const RoundTripCase& c = GetParam();
    TempDir tmp;
    QDir(tmp.path()).mkpath(QStringLiteral("data"));
    const QString source = tmp.file(QStringLiteral("data/") + c.fileName);
    writeFile(source, c.content);
    const QString zqb = tmp.file(QStringLiteral("backup.zqb"));

    Recorder packing;
    ZipResult made = archive::createArchive(zqb, source, kPassword, packing.events());
    ASSERT_EQ(made.status, ZipStatus::Success) << made.message.toStdString();
    EXPECT_EQ(made.files, QStringList{zqb});
    packing.expectCompleteProgress();

    QList<archive::ZipEntry> entries;
    ASSERT_TRUE(archive::listArchive(zqb, &entries).ok());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, c.fileName);
    EXPECT_EQ(entries[0].size, c.content.size());
    EXPECT_EQ(entries[0].encryption, archive::EntryEncryption::Aes256);

    const QString dest = tmp.file(QStringLiteral("restored"));
    Recorder unpacking;
    ZipResult restored = archive::extractArchive(zqb, dest, kPassword, unpacking.events());
    ASSERT_EQ(restored.status, ZipStatus::Success) << restored.message.toStdString();
    const QString target = QDir(dest).filePath(c.fileName);
    EXPECT_EQ(restored.files, QStringList{target});
    EXPECT_EQ(filesIn(dest), QStringList{c.fileName});
    // Compared inside EXPECT_TRUE so that a mismatch does not print up to a megabyte of bytes.
    EXPECT_TRUE(readFile(target) == c.content);
    unpacking.expectCompleteProgress();
    EXPECT_TRUE(unpacking.skipped.isEmpty());
}

// The text case gives its length because the literal holds a zero byte, at which QByteArray would
// otherwise stop after 15 characters. The 33 bytes are those 15, the zero, 14 of text, the line
// end of 2 and the literal's own closing zero; repeated 500 times they make 16500. The random case
// is 1 << 20 = 1048576 bytes under a name with accented letters.
INSTANTIATE_TEST_SUITE_P(
    Files, ZipRoundTrip,
    ::testing::Values(
        RoundTripCase{"empty", QStringLiteral("empty.zqv"), QByteArray()},
        RoundTripCase{"text", QStringLiteral("Company 01.zqv"),
                      QByteArray("SQLite format 3\0 and some text\r\n", 33).repeated(500)},
        RoundTripCase{"random", QStringLiteral("Société-02.zqv"), randomBytes(1 << 20)}));

TEST(ZipCreate, KeepsOnlyTheFileNamePartOfAGivenEntryName) {
    TempDir tmp;
    const QString source = tmp.file(QStringLiteral("src.zqv"));
    writeFile(source, "abc");
    const QString zqb = tmp.file(QStringLiteral("b.zqb"));
    archive::CreateOptions options;
    // The given name wins over the source's own "src.zqv", and of its path only the last part
    // remains: "../sub/named.zqv" becomes "named.zqv".
    options.entryName = QStringLiteral("../sub/named.zqv");
    ASSERT_TRUE(archive::createArchive(zqb, source, kPassword, {}, options).ok());
    QList<archive::ZipEntry> entries;
    ASSERT_TRUE(archive::listArchive(zqb, &entries).ok());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, QStringLiteral("named.zqv"));
}

// Lets independent programs read the archive, since a mistake shared by createArchive and
// extractArchive would cancel out in a round trip. A missing program skips the rest of the test
// from that point.
TEST(ZipOracle, InfoZipListsOurArchiveAnd7zReadsIt) {
    TempDir tmp;
    const QString source = tmp.file(QStringLiteral("Company.zqv"));
    const QByteArray content = randomBytes(200000, 11);
    writeFile(source, content);
    const QString zqb = tmp.file(QStringLiteral("backup.zqb"));
    ASSERT_TRUE(archive::createArchive(zqb, source, kPassword).ok());

    bool found = false;
    ToolRun list = runTool(QStringLiteral("unzip"), {QStringLiteral("-l"), zqb}, &found);
    if (!found) {
        GTEST_SKIP() << "unzip is not installed";
    }
    EXPECT_EQ(list.exitCode, 0) << list.output.toStdString();
    EXPECT_TRUE(list.output.contains(QStringLiteral("Company.zqv"))) << list.output.toStdString();
    // The uncompressed size of the entry, as unzip prints it.
    EXPECT_TRUE(list.output.contains(QStringLiteral("200000"))) << list.output.toStdString();

    // Debian's unzip cannot decrypt AES entries, so 7-Zip checks the content.
    ToolRun details =
        runTool(QStringLiteral("7z"), {QStringLiteral("l"), QStringLiteral("-slt"), zqb}, &found);
    if (!found) {
        GTEST_SKIP() << "7z (p7zip-full) is not installed";
    }
    EXPECT_TRUE(details.output.contains(QStringLiteral("AES-256"))) << details.output.toStdString();

    // The run with the wrong password comes first and must fail. Both runs use the same folder,
    // and -y lets the second one overwrite whatever the first left there without asking. The -p
    // and -o switches take their value attached, with no space between.
    const QString out = tmp.file(QStringLiteral("7z-out"));
    ToolRun wrong = runTool(QStringLiteral("7z"),
                            {QStringLiteral("x"), QStringLiteral("-pwrong"),
                             QStringLiteral("-o") + out, QStringLiteral("-y"), zqb},
                            &found);
    EXPECT_NE(wrong.exitCode, 0);
    ToolRun right = runTool(QStringLiteral("7z"),
                            {QStringLiteral("x"), QStringLiteral("-p") + kPassword,
                             QStringLiteral("-o") + out, QStringLiteral("-y"), zqb},
                            &found);
    ASSERT_EQ(right.exitCode, 0) << right.output.toStdString();
    EXPECT_TRUE(readFile(QDir(out).filePath(QStringLiteral("Company.zqv"))) == content);
}

// Archives made with the traditional encryption by Info-ZIP, stored and
// deflated, as the earlier program's archives were.
class ZipInfoZipArchive : public ::testing::TestWithParam<const char*> {
  protected:
    // Builds the archive with the zip program: -j drops the folder from the entry name, -P gives
    // the password, and the test parameter chooses the method, -0 for stored and -9 for deflated.
    // The content is (15 + 50000) * 3 = 150045 bytes. A skip or a failed ASSERT in SetUp also
    // keeps the test body from running.
    void SetUp() override {
        QDir(tmp.path()).mkpath(QStringLiteral("src"));
        source = tmp.file(QStringLiteral("src/Company.zqv"));
        content = QByteArray("SQLite format 3").append(randomBytes(50000, 3)).repeated(3);
        writeFile(source, content);
        zqb = tmp.file(QStringLiteral("old.zqb"));
        bool found = false;
        ToolRun made =
            runTool(QStringLiteral("zip"),
                    {QStringLiteral("-q"), QStringLiteral("-j"), QLatin1String(GetParam()),
                     QStringLiteral("-P"), kPassword, zqb, source},
                    &found);
        if (!found) {
            GTEST_SKIP() << "zip is not installed";
        }
        ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
    }

    TempDir tmp;
    QString source;
    QString zqb;
    QByteArray content;
};

TEST_P(ZipInfoZipArchive, RestoresWithThePassword) {
    QList<archive::ZipEntry> entries;
    ASSERT_TRUE(archive::listArchive(zqb, &entries).ok());
    ASSERT_EQ(entries.size(), 1);
    // Makes sure that the archive really uses the old scheme, so that the restore below exercises
    // it and not AES.
    EXPECT_EQ(entries[0].encryption, archive::EntryEncryption::TraditionalPkware);

    const QString dest = tmp.file(QStringLiteral("dest"));
    ZipResult r = archive::extractArchive(zqb, dest, kPassword);
    ASSERT_EQ(r.status, ZipStatus::Success) << r.message.toStdString();
    EXPECT_TRUE(readFile(QDir(dest).filePath(QStringLiteral("Company.zqv"))) == content);
}

TEST_P(ZipInfoZipArchive, WrongPasswordRestoresNothing) {
    const QString dest = tmp.file(QStringLiteral("dest"));
    // One password differs from the real one only in the case of its last letter, one is unrelated
    // and one is absent. The traditional scheme can check a password early against very few bits,
    // so now and then a wrong one gets past that check and shows only as bad data; the test
    // expects WrongPassword in either case and an empty folder after each try.
    for (const QString& password :
         {QStringLiteral("plomvirA"), QStringLiteral("quillbramble"), QString()}) {
        ZipResult r = archive::extractArchive(zqb, dest, password);
        EXPECT_EQ(r.status, ZipStatus::Failed) << password.toStdString();
        EXPECT_EQ(r.error, ZipError::WrongPassword) << r.message.toStdString();
        EXPECT_FALSE(r.message.isEmpty());
        EXPECT_EQ(filesIn(dest), QStringList()) << password.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, ZipInfoZipArchive, ::testing::Values("-0", "-9"));

TEST(ZipExtract, WrongPasswordOnAnAesArchiveRestoresNothing) {
    TempDir tmp;
    const QString source = tmp.file(QStringLiteral("Company.zqv"));
    writeFile(source, randomBytes(30000));
    const QString zqb = tmp.file(QStringLiteral("b.zqb"));
    ASSERT_TRUE(archive::createArchive(zqb, source, kPassword).ok());

    const QString dest = tmp.file(QStringLiteral("dest"));
    // An absent password must be reported just like a wrong one, with the same error and an empty
    // folder.
    for (const QString& password : {QStringLiteral("wrong"), QString()}) {
        ZipResult r = archive::extractArchive(zqb, dest, password);
        EXPECT_EQ(r.status, ZipStatus::Failed);
        EXPECT_EQ(r.error, ZipError::WrongPassword) << r.message.toStdString();
        EXPECT_EQ(filesIn(dest), QStringList());
    }
}

// Entry names that point elsewhere must still land inside the chosen folder.
class ZipEntryPath : public ::testing::TestWithParam<QString> {};

// The destination sits two levels down, in "a/dest", so that an escape would be seen: "../x.zqv"
// would land in "a" and "../../x.zqv" in the temporary root, and both are listed at the end. These
// archives are unencrypted, so an empty password will do.
TEST_P(ZipEntryPath, LandsInsideTheChosenFolder) {
    TempDir tmp;
    QString name = GetParam();
    // The temporary folder is not known when the parameters are built, so "<tmp>" is filled in
    // here. It gives an absolute path the test may really write to, unlike "/etc".
    name.replace(QStringLiteral("<tmp>"), tmp.path());
    const QString zqb = tmp.file(QStringLiteral("hostile.zqb"));
    writeRawArchive(zqb, {{name, QByteArray("payload")}});

    const QString dest = tmp.file(QStringLiteral("a/dest"));
    ZipResult r = archive::extractArchive(zqb, dest, QString());
    ASSERT_EQ(r.status, ZipStatus::Success) << r.message.toStdString();
    EXPECT_EQ(r.files, QStringList{QDir(dest).filePath(QStringLiteral("x.zqv"))});
    EXPECT_EQ(filesIn(dest), QStringList{QStringLiteral("x.zqv")});
    EXPECT_EQ(readFile(QDir(dest).filePath(QStringLiteral("x.zqv"))), QByteArray("payload"));
    // Nothing outside the folder: not beside it, not in the temporary root.
    EXPECT_EQ(filesIn(tmp.file(QStringLiteral("a"))), QStringList{QStringLiteral("dest")});
    EXPECT_EQ(filesIn(tmp.path()),
              (QStringList{QStringLiteral("a"), QStringLiteral("hostile.zqb")}));
}

// Each name ends in "x.zqv", which the test expects as the result. Backslashes and a drive letter
// must be treated as path parts too, even on a system where they are legal in file names.
INSTANTIATE_TEST_SUITE_P(
    Names, ZipEntryPath,
    ::testing::Values(QStringLiteral("../x.zqv"), QStringLiteral("../../x.zqv"),
                      QStringLiteral("/etc/x.zqv"), QStringLiteral("<tmp>/x.zqv"),
                      QStringLiteral("..\\..\\x.zqv"), QStringLiteral("C:\\Data\\Tallivex\\x.zqv"),
                      QStringLiteral("sub/../../x.zqv")));

// A bare name that starts with ':' is a resource path to QDir: joined by
// it, the file would be made in the working folder, not the chosen one.
TEST(ZipExtract, ANameStartingWithAColonLandsInTheChosenFolder) {
    // In the second case the colon comes first only after the folder part is cut off at the
    // backslash: "dir\:vin.zqv" leaves ":vin.zqv".
    const struct {
        const char* entry;
        const char* file;
    } cases[] = {{":evil.zqv", ":evil.zqv"}, {"dir\\:vin.zqv", ":vin.zqv"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        TempDir tmp;
        const QString zqb = tmp.file(QStringLiteral("colon.zqb"));
        writeRawArchive(zqb, {{QString::fromLatin1(c.entry), QByteArray("payload")}});
        const QString working = tmp.file(QStringLiteral("working"));
        ASSERT_TRUE(QDir().mkdir(working));
        // The current folder belongs to the whole process. An empty one is set so that a stray
        // file would show in it, and the old one is set back before the first ASSERT on the
        // result, since a failed ASSERT leaves the test and the following tests would inherit the
        // folder.
        const QString started = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(working));
        const QString dest = tmp.file(QStringLiteral("dest"));
        ZipResult r = archive::extractArchive(zqb, dest, QString());
        QDir::setCurrent(started);
        ASSERT_EQ(r.status, ZipStatus::Success) << r.message.toStdString();
        // Joined by hand, because QDir::filePath would take a name starting with ':' for an
        // absolute path and return it without the folder.
        const QString target = dest + QLatin1Char('/') + QLatin1String(c.file);
        EXPECT_EQ(r.files, QStringList{target});
        EXPECT_EQ(filesIn(dest), QStringList{QLatin1String(c.file)});
        EXPECT_EQ(readFile(target), QByteArray("payload"));
        EXPECT_EQ(filesIn(working), QStringList());
    }
}

TEST(ZipExtract, EntriesWithoutAFileNameAreSkipped) {
    TempDir tmp;
    const QString zqb = tmp.file(QStringLiteral("odd.zqb"));
    // The last part of both names is "..", which names a folder and cannot become a file.
    writeRawArchive(zqb, {{QStringLiteral("sub/.."), "a"}, {QStringLiteral(".."), "b"}});
    const QString dest = tmp.file(QStringLiteral("dest"));
    Recorder rec;
    ZipResult r = archive::extractArchive(zqb, dest, QString(), rec.events());
    // Silent, not Failed: the archive is readable, but nothing in it was restored. The skipped
    // event reports these entries by their full name in the archive, as there is no target path
    // for them.
    EXPECT_EQ(r.status, ZipStatus::Silent);
    EXPECT_EQ(rec.skipped, (QStringList{QStringLiteral("sub/.."), QStringLiteral("..")}));
    EXPECT_EQ(rec.reasons,
              (std::vector{archive::SkipReason::UnsafeName, archive::SkipReason::UnsafeName}));
    EXPECT_EQ(filesIn(dest), QStringList());
}

// Runs three restores over the same file: with no events, with a refusal and with consent. The
// first two must leave the old content for the next step to start from, so their order matters.
TEST(ZipExtract, AnExistingFileIsReplacedOnlyWhenTheCallerAgrees) {
    TempDir tmp;
    const QString source = tmp.file(QStringLiteral("Company.zqv"));
    writeFile(source, "new content");
    const QString zqb = tmp.file(QStringLiteral("b.zqb"));
    ASSERT_TRUE(archive::createArchive(zqb, source, kPassword).ok());
    const QString dest = tmp.file(QStringLiteral("dest"));
    QDir().mkpath(dest);
    const QString target = QDir(dest).filePath(QStringLiteral("Company.zqv"));
    writeFile(target, "old content");
    ::chmod(QFile::encodeName(target).constData(), 0640);

    // No replace event set: kept.
    ZipResult kept = archive::extractArchive(zqb, dest, kPassword);
    EXPECT_EQ(kept.status, ZipStatus::Silent);
    EXPECT_EQ(readFile(target), QByteArray("old content"));

    Recorder no;
    no.replaceAnswer = false;
    ZipResult declined = archive::extractArchive(zqb, dest, kPassword, no.events());
    EXPECT_EQ(declined.status, ZipStatus::Silent);
    EXPECT_EQ(no.replaceAsked, QStringList{target});
    // A declined entry is reported by its target path, not by its entry name.
    EXPECT_EQ(no.skipped, QStringList{target});
    EXPECT_EQ(no.reasons, std::vector{archive::SkipReason::Declined});
    EXPECT_EQ(readFile(target), QByteArray("old content"));

    Recorder yes;
    yes.replaceAnswer = true;
    ZipResult replaced = archive::extractArchive(zqb, dest, kPassword, yes.events());
    EXPECT_EQ(replaced.status, ZipStatus::Success) << replaced.message.toStdString();
    EXPECT_EQ(readFile(target), QByteArray("new content"));
    EXPECT_TRUE(yes.skipped.isEmpty());
    // The new file takes over the permissions of the one it replaced, here the 0640 set above. The
    // listing after it shows that no temporary file stayed behind.
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(filesIn(dest), QStringList{QStringLiteral("Company.zqv")});
}

TEST(ZipExtract, CancelGivesAbortedAndWritesNothing) {
    TempDir tmp;
    const QString source = tmp.file(QStringLiteral("Company.zqv"));
    writeFile(source, randomBytes(1 << 20));
    const QString zqb = tmp.file(QStringLiteral("b.zqb"));
    ASSERT_TRUE(archive::createArchive(zqb, source, kPassword).ok());
    const QString dest = tmp.file(QStringLiteral("dest"));
    QDir().mkpath(dest);
    const QString target = QDir(dest).filePath(QStringLiteral("Company.zqv"));
    writeFile(target, "old content");

    // The two callbacks work together through this variable: progress stores the last fraction,
    // and the next cancel question after it has passed 0.3 is answered with yes. The megabyte of
    // random data gives enough steps for that to happen well before 1.0.
    double seen = 0;
    ZipEvents events;
    events.progress = [&](double f) { seen = f; };
    events.cancelRequested = [&] { return seen > 0.3; };
    // Consent is given, so the old content can survive only because of the cancel, not because the
    // replacement was declined.
    events.replaceExisting = [](const QString&) { return true; };
    ZipResult r = archive::extractArchive(zqb, dest, kPassword, events);
    EXPECT_EQ(r.status, ZipStatus::Aborted);
    EXPECT_GT(seen, 0.3);
    EXPECT_LT(seen, 1.0);
    EXPECT_EQ(readFile(target), QByteArray("old content"));
    EXPECT_EQ(filesIn(dest), QStringList{QStringLiteral("Company.zqv")});
}

// A restore killed halfway (SIGKILL: nothing of it runs any more) leaves
// its half-written file; the next restore into the folder removes it
// before it starts, and nothing else: not the user's files, whatever their
// names, nor the file of a restore that another program is still writing.
TEST(ZipExtract, WhatAKilledRestoreLeftIsRemovedByTheNextRestoreIntoTheFolder) {
    TempDir tmp;
    const QString source = tmp.file(QStringLiteral("bomb.zqv"));
    writeFile(source, randomBytes(4 << 20));
    const QString zqb = tmp.file(QStringLiteral("bomb.zqb"));
    archive::CreateOptions options;
    // The leading colon takes the temporary file, too, through the case where QDir would read the
    // name as a resource path.
    options.entryName = QStringLiteral(":bomb.zqv");
    ASSERT_TRUE(archive::createArchive(zqb, source, kPassword, {}, options).ok());
    const QString dest = tmp.file(QStringLiteral("dest"));
    ASSERT_TRUE(QDir().mkpath(dest));
    // Names close to that of a restore's temporary file but not of its form: one ends in a plain
    // ".tmp", one starts with the name of the file being restored, and one has the marker but a
    // single character after it instead of eight.
    const QStringList bystanders{QStringLiteral("notes.tmp"), QStringLiteral(":bomb.zqv.old.tmp"),
                                 QStringLiteral("report.tallivex-restore-x.tmp"),
                                 QStringLiteral("Other.zqv")};
    for (const QString& name : bystanders) {
        writeFile(dest + QLatin1Char('/') + name, "keep me");
    }
    // Another program's restore into the folder, still writing its file.
    const QString live = dest + QStringLiteral("/Other.zqv.tallivex-restore-00000000.tmp");
    writeFile(live, "being written");
    const int liveFd = ::open(QFile::encodeName(live).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(liveFd, 0);
    // A flock lock belongs to the open file, not to the process, so it also holds against
    // extractArchive opening the same file again in this process. The forked child shares it, and
    // the child's death does not release it while this descriptor is open.
    ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child restores until progress passes 0.3 and then kills itself, so no destructor or
    // clean-up code of the restore runs. If it gets to the end instead, _exit keeps it from
    // running the rest of the test a second time, and the check of the signal below fails.
    if (child == 0) {
        ZipEvents events;
        events.progress = [](double f) {
            if (f > 0.3) {
                ::kill(::getpid(), SIGKILL);
            }
        };
        archive::extractArchive(zqb, dest, kPassword, events);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    QStringList left = filesIn(dest);
    for (const QString& name : bystanders + QStringList{QFileInfo(live).fileName()}) {
        left.removeOne(name);
    }
    // Once the bystanders and the locked file are taken out, exactly one name remains: the
    // half-written file. Its size must be above 0, or the child would have died before writing any
    // data.
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    EXPECT_GT(QFileInfo(dest + QLatin1Char('/') + left.first()).size(), 0);

    ZipResult r = archive::extractArchive(zqb, dest, kPassword);
    ASSERT_EQ(r.status, ZipStatus::Success) << r.message.toStdString();
    QStringList expected = bystanders;
    expected << QStringLiteral(":bomb.zqv") << QFileInfo(live).fileName();
    // The list is put in the same order as filesIn returns, or the comparison would fail on order
    // alone.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesIn(dest), expected);
    EXPECT_EQ(readFile(dest + QStringLiteral("/:bomb.zqv")), readFile(source));
    for (const QString& name : bystanders) {
        EXPECT_EQ(readFile(dest + QLatin1Char('/') + name), QByteArray("keep me"));
    }
    EXPECT_EQ(readFile(live), QByteArray("being written"));
    ::close(liveFd);
}

// A restore's temporary file is locked before its name shows in the
// folder: a second restore into the folder, starting the very moment the
// first one's file appears (and so removing every restore's file nobody
// holds), leaves it alone, and both restores end with their files whole.
// On file systems with files that have no name and on those without.
class RestoreStart : public ::testing::TestWithParam<bool> {
  protected:
    // The seams are shared by the whole process, and the hook set by the test refers to its local
    // variables. They are reset here because TearDown also runs after a failed ASSERT, so no later
    // test can call a hook whose variables are gone.
    void TearDown() override { archive::detail::testSeams() = {}; }
};

// Runs the second restore inside the hook that the first one calls when its file gets its name, so
// the critical moment is hit each time without threads or waiting. The parameter selects whether
// restores must work with named files only.
TEST_P(RestoreStart, ARestoreStartingIntoTheFolderLeavesTheFileAnotherJustMade) {
    archive::detail::testSeams().namedFilesOnly = GetParam();
    TempDir tmp;
    const auto pack = [&](const char* name, const QByteArray& bytes) {
        const QString source = tmp.file(QLatin1String(name));
        writeFile(source, bytes);
        const QString zqb = source + QStringLiteral(".zqb");
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(archive::createArchive(zqb, source, kPassword).ok());
        return zqb;
    };
    const QByteArray first = randomBytes(1 << 20, 1);
    const QByteArray second = randomBytes(1 << 20, 2);
    const QString firstZqb = pack("First.zqv", first);
    const QString secondZqb = pack("Second.zqv", second);
    const QString dest = tmp.file(QStringLiteral("dest"));
    ASSERT_TRUE(QDir().mkpath(dest));

    QString pending;
    bool stillThere = false;
    ZipResult inner;
    archive::detail::testSeams().restoreFileNamed = [&](const QString& path) {
        // The inner restore calls this hook again for its own file. pending must therefore be set
        // before that restore starts; otherwise each call would start another one without end.
        if (!pending.isEmpty()) {
            return;  // the second restore's own file
        }
        pending = path;
        inner = archive::extractArchive(secondZqb, dest, kPassword);
        // Looked up while the outer restore is still waiting in the hook. Later the path is gone
        // anyway, since the finished file carries its final name.
        stillThere = QFileInfo::exists(path);
    };
    const ZipResult outer = archive::extractArchive(firstZqb, dest, kPassword);
    ASSERT_FALSE(pending.isEmpty());
    // The form of a temporary name: the target's name, the marker, eight digits or small letters,
    // then ".tmp".
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("/First\\.zqv\\.tallivex-restore-[0-9a-z]{8}\\.tmp$"))
            .match(pending)
            .hasMatch())
        << pending.toStdString();
    EXPECT_TRUE(stillThere);
    ASSERT_TRUE(inner.ok()) << inner.message.toStdString();
    ASSERT_TRUE(outer.ok()) << outer.message.toStdString();
    EXPECT_EQ(filesIn(dest),
              (QStringList{QStringLiteral("First.zqv"), QStringLiteral("Second.zqv")}));
    EXPECT_EQ(readFile(dest + QStringLiteral("/First.zqv")), first);
    EXPECT_EQ(readFile(dest + QStringLiteral("/Second.zqv")), second);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, RestoreStart, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // gtest allows only letters, digits and underscores in these names.
                             return info.param ? "NamedFilesOnly" : "UnnamedFiles";
                         });

TEST(ZipExtract, UnreadableArchivesFail) {
    TempDir tmp;
    const QString notZip = tmp.file(QStringLiteral("text.zqb"));
    writeFile(notZip, "this is not an archive");
    const QString emptyZip = tmp.file(QStringLiteral("folders.zqb"));
    // A name ending in a slash is a folder, so this archive is valid but holds no file. It counts
    // as a bad archive, unlike one whose files are all skipped, which ends as Silent.
    writeRawArchive(emptyZip, {{QStringLiteral("only/"), QByteArray()}});

    // Three kinds of input give the same error: a file that is not an archive, an archive without
    // files and a path that does not exist. The message must name the archive in each case.
    for (const QString& zqb : {notZip, emptyZip, tmp.file(QStringLiteral("missing.zqb"))}) {
        ZipResult r = archive::extractArchive(zqb, tmp.file(QStringLiteral("dest")), kPassword);
        EXPECT_EQ(r.status, ZipStatus::Failed) << zqb.toStdString();
        EXPECT_EQ(r.error, ZipError::BadArchive) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(zqb)) << r.message.toStdString();
    }
}

TEST(ZipExtract, DamagedDataLeavesNothingBehind) {
    TempDir tmp;
    const QString zqb = tmp.file(QStringLiteral("damaged.zqb"));
    writeRawArchive(zqb, {{QStringLiteral("Company.zqv"), randomBytes(100000)}});
    QByteArray bytes = readFile(zqb);
    // Random data barely shrinks, so byte 50000 of roughly 100000 lies in the entry's data, far
    // from the headers at either end. XOR with a non-zero value is sure to change it, and the
    // archive still opens, so the damage shows only while the data is read.
    bytes[50000] = static_cast<char>(bytes[50000] ^ 0x5a);
    writeFile(zqb, bytes);

    const QString dest = tmp.file(QStringLiteral("dest"));
    ZipResult r = archive::extractArchive(zqb, dest, QString());
    EXPECT_EQ(r.status, ZipStatus::Failed);
    // The entry is not encrypted, so the damage must not be reported as a wrong password.
    EXPECT_EQ(r.error, ZipError::BadArchive) << r.message.toStdString();
    EXPECT_EQ(filesIn(dest), QStringList());
}

// The caller looks at each entry twice: by name before anything is done
// for it, and complete, before it replaces or becomes its file.
TEST(ZipExtract, TheCallerMayLeaveEntriesOutByNameOrByContent) {
    TempDir tmp;
    const QString zqb = tmp.file(QStringLiteral("mixed.zqb"));
    writeRawArchive(zqb, {{QStringLiteral("a.zqv"), "good"},
                          {QStringLiteral("dir/a.log"), "a log"},
                          {QStringLiteral("b.zqv"), "bad"}});
    const QString dest = tmp.file(QStringLiteral("dest"));
    QDir().mkpath(dest);
    writeFile(QDir(dest).filePath(QStringLiteral("b.zqv")), "kept");

    QStringList named;
    QStringList looked;
    std::vector<std::pair<QString, QString>> skipped;
    ZipEvents events;
    events.replaceExisting = [](const QString&) { return true; };
    // Gets the bare file name, "a.log" for the entry "dir/a.log". An empty answer accepts the
    // entry; any other text refuses it and is passed on to the skipped event as the reason.
    events.acceptEntry = [&](const QString& name) {
        named << name;
        return name.endsWith(QLatin1String(".log")) ? QStringLiteral("no logs") : QString();
    };
    // Called with the finished data still in a temporary file. That file must be in the target's
    // own folder, so that it can take the target's place by a rename within one file system. The
    // answer follows the same rule as in acceptEntry.
    events.beforeCommit = [&](const QString& target, const QString& extracted) {
        looked << QFileInfo(target).fileName();
        EXPECT_EQ(QFileInfo(extracted).absolutePath(), QFileInfo(target).absolutePath());
        return readFile(extracted) == "bad" ? QStringLiteral("bad content") : QString();
    };
    events.skipped = [&](const QString& name, archive::SkipReason reason, const QString& text) {
        EXPECT_EQ(reason, archive::SkipReason::Refused);
        skipped.emplace_back(name, text);
    };
    ZipResult r = archive::extractArchive(zqb, dest, QString(), events);
    // One restored file is enough for Success, even though the other two entries were refused.
    EXPECT_EQ(r.status, ZipStatus::Success) << r.message.toStdString();
    EXPECT_EQ(named, (QStringList{QStringLiteral("a.zqv"), QStringLiteral("a.log"),
                                  QStringLiteral("b.zqv")}));
    // "a.log" is absent because an entry refused by name is never unpacked.
    EXPECT_EQ(looked, (QStringList{QStringLiteral("a.zqv"), QStringLiteral("b.zqv")}));
    // A refusal by name is reported with the full entry name, a refusal by content with the target
    // path.
    EXPECT_EQ(skipped,
              (std::vector<std::pair<QString, QString>>{
                  {QStringLiteral("dir/a.log"), QStringLiteral("no logs")},
                  {QDir(dest).filePath(QStringLiteral("b.zqv")), QStringLiteral("bad content")}}));
    EXPECT_EQ(r.files, QStringList{QDir(dest).filePath(QStringLiteral("a.zqv"))});
    EXPECT_EQ(filesIn(dest), (QStringList{QStringLiteral("a.zqv"), QStringLiteral("b.zqv")}));
    EXPECT_EQ(readFile(QDir(dest).filePath(QStringLiteral("b.zqv"))), QByteArray("kept"));
}

// An archive may claim any size for an entry (here 1 PiB in a file of a
// few hundred bytes): more than the folder has room for is refused before
// anything of it is written.
TEST(ZipExtract, AnEntryLargerThanTheRoomLeftIsRefusedBeforeItIsWritten) {
    // Appends the lowest bytes of v, lowest first, as ZIP stores its numbers: le(zip, 45, 2) adds
    // 0x2D and 0x00. The claimed size 1 << 50 becomes six zero bytes, then 0x04 and 0x00.
    const auto le = [](QByteArray& out, quint64 v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.append(char((v >> (8 * i)) & 0xFF));
        }
    };
    const QByteArray name("huge.zqv");
    QByteArray deflated = qCompress(QByteArray(1000, 'x'));
    // qCompress puts 4 bytes of length and 2 of zlib header in front and 4 of checksum at the end,
    // so 6 bytes are skipped and 6 + 4 = 10 taken off the size.
    deflated = deflated.mid(6, deflated.size() - 10);  // raw deflate: no length, header, checksum
    // The shift needs a 64-bit operand. The result, 1125899906842624, is the number that the
    // expected message spells out below.
    const quint64 claimed = quint64(1) << 50;
    QByteArray extra;  // the 64-bit sizes: uncompressed, then compressed
    // The second number is the length of what follows it in the field: two sizes of 8 bytes make
    // 16.
    le(extra, 0x0001, 2), le(extra, 16, 2), le(extra, claimed, 8), le(extra, deflated.size(), 8);
    QByteArray zip;
    le(zip, 0x04034b50, 4), le(zip, 45, 2), le(zip, 0, 2), le(zip, 8, 2), le(zip, 0, 4);
    // The 32-bit size fields are filled with ones, which sends a reader to the 64-bit sizes in the
    // extra field.
    le(zip, 0, 4), le(zip, 0xFFFFFFFF, 4), le(zip, 0xFFFFFFFF, 4);
    le(zip, name.size(), 2), le(zip, extra.size(), 2);
    zip += name + extra + deflated;
    // The end record at the close of the archive needs the offset and length of the central
    // directory, so the position is noted before it is appended and its length is worked out right
    // after.
    const qsizetype central = zip.size();
    le(zip, 0x02014b50, 4), le(zip, 45, 2), le(zip, 45, 2), le(zip, 0, 2), le(zip, 8, 2);
    le(zip, 0, 4), le(zip, 0, 4), le(zip, 0xFFFFFFFF, 4), le(zip, 0xFFFFFFFF, 4);
    le(zip, name.size(), 2), le(zip, extra.size(), 2), le(zip, 0, 2), le(zip, 0, 2);
    le(zip, 0, 2), le(zip, 0, 4), le(zip, 0, 4);
    zip += name + extra;
    const qsizetype centralSize = zip.size() - central;
    le(zip, 0x06054b50, 4), le(zip, 0, 2), le(zip, 0, 2), le(zip, 1, 2), le(zip, 1, 2);
    le(zip, centralSize, 4), le(zip, central, 4), le(zip, 0, 2);

    TempDir tmp;
    const QString zqb = tmp.file(QStringLiteral("huge.zqb"));
    writeFile(zqb, zip);
    QList<archive::ZipEntry> entries;
    // Shows that the archive is well formed and the claimed size is read as such; otherwise the
    // refusal below could come from a reading error.
    ASSERT_TRUE(archive::listArchive(zqb, &entries).ok());
    ASSERT_EQ(entries.size(), 1);
    ASSERT_EQ(entries[0].size, qint64(claimed));

    const QString dest = tmp.file(QStringLiteral("dest"));
    ZipResult r = archive::extractArchive(zqb, dest, QString());
    EXPECT_EQ(r.status, ZipStatus::Failed);
    EXPECT_EQ(r.error, ZipError::CannotWrite) << r.message.toStdString();
    // Only the start is compared, because the text goes on with the free room, which differs from
    // machine to machine.
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("There is not enough room in ") + dest +
                                     QStringLiteral(" for huge.zqv: it needs 1125899906842624 "
                                                    "bytes and ")))
        << r.message.toStdString();
    EXPECT_EQ(filesIn(dest), QStringList());
}

// A backup that does not complete leaves the previous archive as it was and
// no temporary file beside it.
struct FailedBackupCase {
    // The label also selects the set-up in the test, by its exact text. A label that matches none
    // of the first three branches runs the cancel set-up, so a new kind of case needs a branch of
    // its own.
    const char* label;
    ZipStatus status;
    ZipError error;
};

void PrintTo(const FailedBackupCase& c, std::ostream* os) {
    *os << c.label;
}

class ZipFailedBackup : public ::testing::TestWithParam<FailedBackupCase> {};

TEST_P(ZipFailedBackup, KeepsThePreviousArchive) {
    const FailedBackupCase& c = GetParam();
    const std::string label = c.label;
    TempDir tmp;
    // The archive gets a folder of its own, so the listing at the end shows it and nothing but
    // possible leftovers.
    QDir(tmp.path()).mkpath(QStringLiteral("out"));
    const QString zqb = tmp.file(QStringLiteral("out/backup.zqb"));
    const QByteArray previous = "the previous archive";
    writeFile(zqb, previous);

    QString source = tmp.file(QStringLiteral("Company.zqv"));
    ZipEvents events;
    // The caller agrees to the replacement, so the previous archive survives because of the
    // failure or the cancel and not because of a refusal.
    events.replaceExisting = [](const QString&) { return true; };
    double seen = 0;
    if (label == "missing source") {
        source = tmp.file(QStringLiteral("nothing.zqv"));
    } else if (label == "source is a folder") {
        source = tmp.path();
    } else if (label == "onto its own source") {
        // Packing a file onto itself would destroy the only copy; it is refused as CannotWrite,
        // and the file stays as it was.
        source = zqb;
    } else {
        writeFile(source, randomBytes(1 << 20));
        events.progress = [&](double f) { seen = f; };
        events.cancelRequested = [&] { return seen > 0.3; };
    }

    ZipResult r = archive::createArchive(zqb, source, kPassword, events);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.error, c.error) << r.message.toStdString();
    // A failure must carry a message for the user. In the cancelled case the test checks instead
    // that the work had begun and was stopped before its end.
    if (c.status == ZipStatus::Failed) {
        EXPECT_FALSE(r.message.isEmpty());
    } else {
        EXPECT_GT(seen, 0.3);
        EXPECT_LT(seen, 1.0);
    }
    EXPECT_EQ(readFile(zqb), previous);
    EXPECT_EQ(filesIn(tmp.file(QStringLiteral("out"))), QStringList{QStringLiteral("backup.zqb")});
}

// A cancel is not an error, so Aborted goes with ZipError::None.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipFailedBackup,
    ::testing::Values(
        FailedBackupCase{"missing source", ZipStatus::Failed, ZipError::SourceUnusable},
        FailedBackupCase{"source is a folder", ZipStatus::Failed, ZipError::SourceUnusable},
        FailedBackupCase{"onto its own source", ZipStatus::Failed, ZipError::CannotWrite},
        FailedBackupCase{"cancel midway", ZipStatus::Aborted, ZipError::None}));

TEST(ZipCreate, AnExistingArchiveIsReplacedOnlyWhenTheCallerAgrees) {
    TempDir tmp;
    const QString source = tmp.file(QStringLiteral("Company.zqv"));
    writeFile(source, "data");
    const QString zqb = tmp.file(QStringLiteral("b.zqb"));
    writeFile(zqb, "previous");
    ::chmod(QFile::encodeName(zqb).constData(), 0600);

    // replaceAnswer is false from the start, so this Recorder declines.
    Recorder no;
    ZipResult declined = archive::createArchive(zqb, source, kPassword, no.events());
    EXPECT_EQ(declined.status, ZipStatus::Silent);
    EXPECT_EQ(no.skipped, QStringList{zqb});
    EXPECT_EQ(readFile(zqb), QByteArray("previous"));

    Recorder yes;
    yes.replaceAnswer = true;
    ZipResult replaced = archive::createArchive(zqb, source, kPassword, yes.events());
    ASSERT_EQ(replaced.status, ZipStatus::Success) << replaced.message.toStdString();
    EXPECT_EQ(yes.replaceAsked, QStringList{zqb});
    QList<archive::ZipEntry> entries;
    EXPECT_TRUE(archive::listArchive(zqb, &entries).ok());
    // The old content was no archive at all, so a listing with one entry proves that the file was
    // replaced as a whole.
    EXPECT_EQ(entries.size(), 1);
    // A backup kept private by its owner stays private.
    EXPECT_EQ(modeOf(zqb), 0600u);
}

TEST(ZipCreate, AnExceptionFromAnEventKeepsThePreviousArchive) {
    TempDir tmp;
    const QString source = tmp.file(QStringLiteral("Company.zqv"));
    writeFile(source, randomBytes(300000));
    const QString zqb = tmp.file(QStringLiteral("b.zqb"));
    writeFile(zqb, "previous");
    ZipEvents events;
    // Without consent createArchive would stop before packing, and nothing would be thrown.
    events.replaceExisting = [](const QString&) { return true; };
    events.progress = [](double f) {
        // The last report is 1.0, so the exception is sure to come, whatever the step size.
        if (f > 0.5) {
            throw std::runtime_error("window closed");
        }
    };
    EXPECT_THROW(archive::createArchive(zqb, source, kPassword, events), std::runtime_error);
    EXPECT_EQ(readFile(zqb), QByteArray("previous"));
    // The exception passes through createArchive to the caller, yet the temporary file must be
    // gone by then: the source and the old archive are all that remains.
    EXPECT_EQ(filesIn(tmp.path()),
              (QStringList{QStringLiteral("Company.zqv"), QStringLiteral("b.zqb")}));
}

}  // namespace
