/*
 * Exercises backing up an open company database into an encrypted zip archive and restoring it,
 * first through the plain functions and then through the two windows. The fixture builds a small
 * company file and opens it as a user with backup and restore rights; most tests then make an
 * archive from it, or assemble one byte by byte, and restore that into a folder of their own. Each
 * outcome is judged by the returned result, the message boxes recorded in `boxes` and what is left
 * on disk. Answers to questions are queued in `boxes` before the call that asks them. Helpers
 * above the fixture supply raw file access, outside zip programs and a leftover SQLite journal.
 */
#include "app/backup_restore.h"
#include "app/backup_form.h"
#include "app/command_link.h"
#include "app/restore_form.h"
#include "data/audit_log.h"
#include "platform/db/file_lock.h"
#include "platform/zip/zip_archive.h"
#include "tests/app/shell_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using apptest::S;
using os::MessageKind;
using os::MessageResult;
using os::ShownMessage;

// Has to equal the password in the settings: backup() packs with the setting, while the restores
// below pass this constant.
const QString kPassword = S("plomvira");

// A file that cannot be opened reads as an empty array, just like a file without content.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folders first and replaces earlier content. It returns void because ASSERT_TRUE
// needs that; a failed assertion leaves only this helper, and the calling test goes on. The data
// is flushed when `f` is destroyed at the end.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A database file's bytes with the counters in its header that a copy by
// SQLite's online backup moves on (file change counter, schema cookie, the
// versions that go with the counter) set to zero: every other byte of the
// copy is the original's.
QByteArray pagesOf(QByteArray bytes) {
    // The SQLite header is 100 bytes long. Anything shorter, such as the empty array of a failed
    // read, has no such fields and comes back unchanged.
    if (bytes.size() >= 100) {
        for (int offset : {24, 40, 92, 96}) {
            // Four bytes are replaced by four, so the size and the position of all other bytes
            // stay the same. `bytes` was passed by value, which leaves the caller's array alone.
            bytes.replace(offset, 4, QByteArray(4, '\0'));
        }
    }
    return bytes;
}

// Runs a program from the test oracles; false when it is not installed.
bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    // Checked before starting, so that a missing program makes callers skip a step, whereas one
    // that runs and fails is reported as a test failure below.
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        return false;
    }
    QProcess p;
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    if (output != nullptr) {
        *output = p.readAllStandardOutput();
    }
    // Means that the program was found, not that it succeeded: a timeout or a nonzero exit code
    // has already been recorded as a failure.
    return true;
}

// A zip archive of stored, unencrypted entries under any names at all,
// written byte by byte: what a hostile or careless program could hand in.
QByteArray storedZip(const std::vector<std::pair<QByteArray, QByteArray>>& entries) {
    // The lookup table for the CRC-32 that zip requires, built on the first call and kept for
    // later ones.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                // One step per bit, lowest bit first. For i = 128, seven steps only shift the
                // value down to 1, and the eighth finds the low bit set and gives 0xEDB88320, so
                // that is table[128].
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    QByteArray out;
    // Zip numbers are little-endian, so the low byte goes first. Both lambdas append to `out`,
    // wherever its end is at the moment.
    const auto u16 = [&out](std::uint32_t v) {
        out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    };
    // Low half first: 0x04034b50 becomes u16(0x4b50) and u16(0x0403), which puts the bytes 50 4B
    // 03 04 into the file.
    const auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // The directory records are collected here while `out` grows by the entries themselves,
    // because a zip file has its directory after the last entry.
    QByteArray central;
    for (const auto& [name, data] : entries) {
        // The CRC starts with all bits set and is inverted at the end, so an entry without data
        // gets 0.
        std::uint32_t crc = 0xFFFFFFFFu;
        for (char ch : data) {
            // The cast to an unsigned byte matters where char is signed: a byte such as 0xFF would
            // otherwise widen to a negative number before the XOR.
            crc = table[(crc ^ std::uint8_t(ch)) & 0xFF] ^ (crc >> 8);
        }
        crc ^= 0xFFFFFFFFu;
        const auto size = std::uint32_t(data.size());
        // Taken before the local header is written, since the directory must point at that
        // header's first byte. The header has 30 bytes plus the name, so after a first entry with
        // an 11-byte name and n bytes of data the second one starts at 41 + n.
        const auto offset = std::uint32_t(out.size());
        u32(0x04034b50);
        // Version needed, flags, method, time and date. Flags 0 means not encrypted and method 0
        // means stored; 0x21 is the first day the date format can hold, as a day or month of 0
        // would be no valid date.
        u16(20), u16(0), u16(0), u16(0), u16(0x21);
        // Compressed and uncompressed size are the same number because the data is stored as it
        // is.
        u32(crc), u32(size), u32(size);
        u16(std::uint32_t(name.size())), u16(0);
        out += name;
        out += data;
        // The directory record is first written at the end of `out`, the only place u16 and u32
        // can write to, then copied into `central` and cut off again. Without the cut, directory
        // records would lie between the entries.
        const qsizetype local = out.size();
        u32(0x02014b50);
        u16(20), u16(20), u16(0), u16(0), u16(0), u16(0x21);
        u32(crc), u32(size), u32(size);
        u16(std::uint32_t(name.size())), u16(0), u16(0), u16(0), u16(0);
        // The last field is the offset saved above, by which a reader finds the local header of
        // this entry.
        u32(0), u32(offset);
        out += name;
        central += out.mid(local);
        out.truncate(local);
    }
    // Must be read before `central` is appended, as the end record has to say where the directory
    // begins.
    const auto centralStart = std::uint32_t(out.size());
    out += central;
    u32(0x06054b50);
    // The entry count appears twice, for this disk and for the whole archive, and the two agree
    // because there is only one disk. Each has 16 bits.
    u16(0), u16(0), u16(std::uint32_t(entries.size())), u16(std::uint32_t(entries.size()));
    u32(std::uint32_t(central.size())), u32(centralStart), u16(0);
    return out;
}

QByteArray storedZip(const QByteArray& name, const QByteArray& data) {
    return storedZip({{name, data}});
}

// A journal as a program that ended in the middle of a save leaves it: the
// original pages of `database`, put aside (and synced, so that SQLite will
// play them back) by a transaction that never ended.
QByteArray crashJournal(const QString& database) {
    // Works on the file itself: the Filler table is still in it after the rollback, so callers
    // hand in a copy that is not used for anything else.
    db::Connection c;
    c.open(database);
    c.exec(S("CREATE TABLE Filler (Line TEXT)"));
    // 3000 lines of 100 digits, some 300,000 bytes, written before the transaction starts. They
    // give it far more original pages to put aside than its cache will hold.
    c.exec(
        S("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
          "INSERT INTO Filler SELECT printf('%0100d', i) FROM n"));
    // A small cache makes the change spill into the file halfway, which
    // first makes the journal complete.
    c.exec(S("PRAGMA cache_size = 2"));
    // From here on changes are journaled: SQLite saves the original of a page before it is first
    // changed.
    c.beginImmediate();
    // The schema's page and the company's row are among the pages put
    // aside: played back into another file, they overwrite its own.
    c.exec(S("CREATE TABLE Later (Line TEXT)"));
    c.exec(S("UPDATE Company SET CompName = 'Half saved'"));
    // 50 random bytes in hex are 100 characters, as long as the lines they replace, and the update
    // reaches each row, so the pages of the whole table are changed.
    c.exec(S("UPDATE Filler SET Line = upper(hex(randomblob(50)))"));
    // Read while the transaction is still open, because the rollback below uses the journal up and
    // removes it.
    const QByteArray journal = readFile(database + S("-journal"));
    c.rollback();
    // SQLite fills in this signature only when it syncs the journal. Finding it here shows that
    // the spill took place; without it the journal would be ignored, and tests using it would pass
    // without proving anything.
    EXPECT_TRUE(journal.startsWith(QByteArray::fromHex("d9d505f920a163d7")))
        << "not a journal SQLite plays back";
    return journal;
}

// Gives each test a fresh company file, already open in the application, so that a backup has to
// close and reopen it as it would for a user.
class BackupRestoreTest : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        company = dir.file(S("company.zqv"));
        {
            // The inner block ends this connection before openAs() opens the same file through the
            // application.
            db::Connection c;
            testsupport::makeCompanyFile(company, c);
            // The user is given the rights for backup and restore by name, and the tests run as
            // this user.
            usertest::addUser(c, user("clerk", {S("Backup"), S("Restore")}));
            testsupport::CompanyBuilder(c)
                .unit(S("PCS"))
                .location(S("MAIN"), true)
                .item(S("BOLT"), S("PCS"));
            // Later tests look for these values, in the edits of the backup window and in restored
            // files, so a change here has to be made there too.
            c.exec(S("UPDATE Company SET CompNo = 'C-1', CompName = 'Bolts & Co'"));
        }
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on an
        // open company file.
        ASSERT_TRUE(openAs(company, "clerk"));
    }

    // Calls the backup function directly, without a window, with the values a window would gather.
    // The default feedback neither watches progress nor cancels.
    TBackupResult backup(const QString& path, TArchiveFeedback feedback = {}) {
        TBackupRequest request;
        request.Path = path;
        request.ActiveModule = frm->GetActiveModule();
        request.Password = RegSettings().ArchivePassword();
        return BackupCompanyFile(dm(), AppPaths(), AuditLog(), request, feedback);
    }

    // Counts through the application's own connection, which therefore has to be open again after
    // a backup. Runs that were aborted or declined add an event as well, so tests compare with an
    // expected number and not just with zero.
    int auditEvents() {
        return dm().InvDatabase.scalar(S("SELECT count(*) FROM Log WHERE Event = 17")).toInt();
    }

    // Path of the file the application has open. Most restores get it as their last argument, so
    // that they know which file is in use.
    QString company;
};

TEST_F(BackupRestoreTest, ABackupRestoresToTheSameData) {
    // Checked first, because a difference would otherwise show up only as restores that fail for a
    // wrong password.
    EXPECT_EQ(RegSettings().ArchivePassword(), kPassword);
    // The file as it is packed (the audit event changes it afterwards).
    const QString snapshot = dir.file(S("snapshot.zqv"));
    writeFile(snapshot, readFile(company));
    const QString archive = dir.file(S("saved/Monday.zqb"));
    QDir().mkpath(dir.file(S("saved")));
    std::vector<int> progress;
    TArchiveFeedback feedback;
    feedback.Progress = [&](int percent) { progress.push_back(percent); };
    EXPECT_EQ(backup(archive, feedback), TBackupResult::Succeeded);
    EXPECT_EQ(boxes.shown(),
              (std::vector<ShownMessage>{{MessageKind::Information,
                                          S("This backup process has completed successfully.")}}));
    // Asserted, not just expected, since back() on an empty vector is undefined.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);

    // The company file is open again, with its tables, and the backup is
    // in the audit log.
    EXPECT_TRUE(dm().InvDatabase.isOpen());
    EXPECT_TRUE(dm().tblCompany.isOpen());
    // Finding a row shows that the reopened table can be used, beyond merely being flagged as
    // open.
    EXPECT_TRUE(dm().tblItem.locate(S("ItemID"), {S("BOLT")}));
    EXPECT_EQ(auditEvents(), 1);

    // One AES-encrypted entry under the company file's bare name.
    QList<archive::ZipEntry> entries;
    ASSERT_TRUE(archive::listArchive(archive, &entries).ok());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, S("company.zqv"));
    EXPECT_EQ(entries[0].encryption, archive::EntryEncryption::Aes256);

    boxes.clear();
    // Nothing has made this folder; the restore has to do so.
    const QString restored = dir.file(S("elsewhere"));
    EXPECT_EQ(RestoreBackupFile(archive, restored, kPassword, company), TRestoreResult::Succeeded);
    EXPECT_EQ(
        boxes.shown(),
        (std::vector<ShownMessage>{{MessageKind::Information,
                                    S("This restoration process has completed successfully.")}}));
    const QString copy = restored + S("/company.zqv");
    // Compared without the header counters, because the packed copy was made by SQLite's online
    // backup, which moves them on. The dumps on the next line then compare the contents as SQLite
    // reads them.
    EXPECT_EQ(pagesOf(readFile(copy)), pagesOf(readFile(snapshot)));
    EXPECT_EQ(usertest::dumpDatabase(copy), usertest::dumpDatabase(snapshot));
    // The restored database stands alone, with no journal or other visible file beside it.
    EXPECT_EQ(QDir(restored).entryList(QDir::Files), QStringList{S("company.zqv")});
}

TEST_F(BackupRestoreTest, OtherZipProgramsReadOurArchivesAndWriteOnesWeRestore) {
    const QString archive = dir.file(S("ours.zqb"));
    ASSERT_EQ(backup(archive), TBackupResult::Succeeded);

    QByteArray listing;
    // Listing needs no password, as zip encryption covers the data of an entry but not its name.
    if (!run(S("unzip"), {S("-l"), archive}, &listing)) {
        GTEST_SKIP() << "unzip is not installed";
    }
    EXPECT_TRUE(listing.contains("company.zqv")) << listing.toStdString();
    EXPECT_TRUE(listing.contains("1 file")) << listing.toStdString();

    // Info-ZIP's "zip -P": the traditional encryption earlier backups used.
    const QString theirs = dir.file(S("theirs.zqb"));
    const QString source = dir.file(S("src/old.zqv"));
    QDir().mkpath(dir.file(S("src")));
    // QFile::copy does not make folders, hence the mkpath() before it.
    ASSERT_TRUE(QFile::copy(company, source));
    // With -j the folder is left out of the entry name, so the archive holds plain "old.zqv", the
    // name looked for in the output folder. A skip here also ends the test before the 7-Zip part.
    if (!run(S("zip"), {S("-q"), S("-j"), S("-P"), kPassword, theirs, source})) {
        GTEST_SKIP() << "zip is not installed";
    }
    boxes.clear();
    EXPECT_EQ(RestoreBackupFile(theirs, dir.file(S("out")), kPassword, company),
              TRestoreResult::Succeeded);
    // Compared byte for byte, without pagesOf(): zip packed the file directly, so no online backup
    // has touched the header counters.
    EXPECT_EQ(readFile(dir.file(S("out/old.zqv"))), readFile(source));

    // 7-Zip reads our AES entries: what it unpacks is what we restore.
    if (run(S("7z"), {S("x"), S("-p") + kPassword, S("-o") + dir.file(S("7z")), archive})) {
        ASSERT_EQ(RestoreBackupFile(archive, dir.file(S("ours-out")), kPassword, QString()),
                  TRestoreResult::Succeeded);
        // Both files come out of the same archive, so even the header counters must agree.
        EXPECT_EQ(readFile(dir.file(S("7z/company.zqv"))),
                  readFile(dir.file(S("ours-out/company.zqv"))));
    }
}

TEST_F(BackupRestoreTest, AWrongPasswordRestoresNothing) {
    const QString archive = dir.file(S("ours.zqb"));
    ASSERT_EQ(backup(archive), TBackupResult::Succeeded);
    const QString out = dir.file(S("out"));
    boxes.clear();
    EXPECT_EQ(RestoreBackupFile(archive, out, S("guess"), company), TRestoreResult::Failed);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageKind::Error);
    // Hidden files are listed too, so that a leftover temporary file would show. A folder that was
    // never made gives an empty list as well, so either outcome passes.
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(BackupRestoreTest, EntriesLandUnderTheirBareNameInTheChosenFolder) {
    // One level deeper than needed, so that a "../x.zqv" taken literally would land in "deep",
    // still inside the test's folder, where the loop looks for it.
    const QString out = dir.file(S("deep/out"));
    // A real company file is needed here, as other content would be turned down before the name
    // mattered.
    const QByteArray content = readFile(company);
    // A climbing path, an absolute one and one with Windows separators. Each has to come down to
    // "x.zqv".
    for (const char* name : {"../x.zqv", "/etc/x.zqv", "..\\..\\x.zqv"}) {
        SCOPED_TRACE(name);
        const QString archive = dir.file(S("hostile.zqb"));
        writeFile(archive, storedZip(QByteArray(name), content));
        // Removes the previous round's file, so that no overwrite question comes up; no answer is
        // queued for one.
        QFile::remove(out + S("/x.zqv"));
        boxes.clear();
        EXPECT_EQ(RestoreBackupFile(archive, out, kPassword, company), TRestoreResult::Succeeded);
        EXPECT_EQ(readFile(out + S("/x.zqv")), content);
        EXPECT_FALSE(QFileInfo::exists(dir.file(S("deep/x.zqv"))));
        EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{S("x.zqv")});
    }
    // A machine may have a file of that name for its own reasons, so only one with this test's
    // content counts as a failure.
    EXPECT_FALSE(QFileInfo::exists(S("/etc/x.zqv")) && readFile(S("/etc/x.zqv")) == content);
}

TEST_F(BackupRestoreTest, AFailedBackupKeepsThePreviousArchive) {
    const QString archive = dir.file(S("last.zqb"));
    ASSERT_EQ(backup(archive), TBackupResult::Succeeded);
    const QByteArray good = readFile(archive);
    const int events = auditEvents();

    // Yes to the overwrite question, then the run is stopped halfway.
    boxes.clear();
    // Queued before the call, because the question is asked while backup() is running.
    boxes.answer(MessageResult::Yes);
    TArchiveFeedback stop;
    // Asks for a stop from the first time it is consulted, so the result does not depend on the
    // speed of the machine.
    stop.CancelRequested = [] { return true; };
    EXPECT_EQ(backup(archive, stop), TBackupResult::Aborted);
    EXPECT_EQ(
        boxes.shown(),
        (std::vector<ShownMessage>{
            {MessageKind::Question, archive + S(" already exists, do you want to overwrite it?")},
            {MessageKind::Error, S("This backup process has been aborted.")}}));
    EXPECT_EQ(readFile(archive), good);
    // The trailing * in the pattern, together with hidden files, also catches a partly written
    // archive under a longer name such as "last.zqb" plus a suffix.
    EXPECT_EQ(QDir(dir.path()).entryList({S("last.zqb*")}, QDir::Files | QDir::Hidden),
              QStringList{S("last.zqb")});
    // Reopened and logged all the same.
    EXPECT_TRUE(dm().tblCompany.isOpen());
    EXPECT_EQ(auditEvents(), events + 1);

    // No keeps the file and the open company file as they are.
    boxes.clear();
    boxes.answer(MessageResult::No);
    int closes = 0;
    // The lambda refers to the local `closes`. As the context object, `watching` ends the
    // connection when it is destroyed, and being declared after `closes` it goes first.
    const QObject watching;  // the counting ends with the test
    QObject::connect(&dm().InvDatabase, &db::Connection::aboutToClose, &watching,
                     [&] { ++closes; });
    EXPECT_EQ(backup(archive), TBackupResult::Declined);
    EXPECT_EQ(readFile(archive), good);
    // Shows that the question comes before the company file is closed: after No there is nothing
    // to reopen.
    EXPECT_EQ(closes, 0);
    // One event for the aborted run and one for the declined run.
    EXPECT_EQ(auditEvents(), events + 2);
}

TEST_F(BackupRestoreTest, BadPathsAreRefused) {
    // The company file's path is given with blanks around it: it has to be trimmed before it is
    // compared, or it would pass for some other file. The lock file counts as part of the company
    // file and gets the same message.
    const struct {
        const char* name;
        QString path;
        ShownMessage box;
        TBackupResult result;
    } cases[] = {
        {"blanks",
         S("   "),
         {MessageKind::Information, InvalidBackupFileNameText()},
         TBackupResult::InvalidFileName},
        {"a folder",
         dir.path() + S("/"),
         {MessageKind::Information, InvalidBackupFileNameText()},
         TBackupResult::InvalidFileName},
        {"an existing folder",
         dir.path(),
         {MessageKind::Information, InvalidBackupFileNameText()},
         TBackupResult::InvalidFileName},
        {"the company file",
         S("  ") + company + S(" "),
         {MessageKind::Error, S("The backup file cannot be the company file itself. Please "
                                "enter another file name for your backup file.")},
         TBackupResult::Refused},
        {"its lock file",
         company + S(".lock"),
         {MessageKind::Error, S("The backup file cannot be the company file itself. Please "
                                "enter another file name for your backup file.")},
         TBackupResult::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        EXPECT_EQ(backup(c.path), c.result);
        EXPECT_EQ(boxes.shown(), std::vector<ShownMessage>{c.box});
        // Still the company's database (an audit event is all it gains).
        EXPECT_TRUE(readFile(company).startsWith("SQLite format 3"));
        // The lock file must not have received an archive's bytes.
        EXPECT_TRUE(readFile(company + S(".lock")).isEmpty());
        // Asked through the application's connection, which shows that it still works after each
        // refusal.
        EXPECT_EQ(dm().InvDatabase.scalar(S("SELECT CompName FROM Company")).toString(),
                  S("Bolts & Co"));
        EXPECT_TRUE(dm().InvDatabase.isOpen());
    }
    EXPECT_TRUE(frm->CompanyOpen());
}

TEST_F(BackupRestoreTest, ARestoreNeverReplacesAnOpenCompanyFile) {
    const QString archive = dir.file(S("saved.zqb"));
    ASSERT_EQ(backup(archive), TBackupResult::Succeeded);
    // Changed since the backup, so that a replacement would show.
    dm().InvDatabase.exec(S("UPDATE Company SET CompName = 'Changed'"));
    // Taken after the change, so that the comparison below notices both a replacement and any
    // other write.
    const QByteArray open = readFile(company);

    // Into the open file's own folder: refused, without asking.
    boxes.clear();
    EXPECT_EQ(RestoreBackupFile(archive, dir.path(), kPassword, company), TRestoreResult::Refused);
    // Exactly one box, the error: an overwrite question before it would have made two.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0],
              (ShownMessage{MessageKind::Error,
                            QDir(dir.path()).filePath(S("company.zqv")) +
                                S(" is in use on this or another workstation and cannot be "
                                  "overwritten now. Please close it everywhere before you "
                                  "restore it.")}));
    EXPECT_EQ(readFile(company), open);
    EXPECT_TRUE(dm().InvDatabase.isOpen());

    // A file another workstation has open: refused the same way; once it
    // is closed there, the user is asked and Yes replaces it.
    const QString other = dir.file(S("branch/company.zqv"));
    // The content need not be a database, since the refusal depends on the lock and not on what
    // the file holds.
    writeFile(other, "the branch's copy");
    // Plays the other workstation: a shared lock, as held by someone who has the file open, is
    // enough to block the restore.
    db::FileLock branch(other);
    ASSERT_TRUE(branch.lockShared());
    boxes.clear();
    EXPECT_EQ(RestoreBackupFile(archive, dir.file(S("branch")), kPassword, company),
              TRestoreResult::Refused);
    EXPECT_EQ(readFile(other), QByteArray("the branch's copy"));
    // Has to come before the next restores, which would be refused again instead of asking.
    branch.unlock();

    boxes.clear();
    boxes.answer(MessageResult::No);
    EXPECT_EQ(RestoreBackupFile(archive, dir.file(S("branch")), kPassword, company),
              TRestoreResult::Silent);
    EXPECT_EQ(boxes.shown(),
              (std::vector<ShownMessage>{
                  {MessageKind::Question, S("The destination file has already existed, do you "
                                            "want to overwrite it?")}}));
    EXPECT_EQ(readFile(other), QByteArray("the branch's copy"));
    // With the lock gone and the file about to be replaced, a journal is put beside it: it belongs
    // to the old content and has to go along with it.
    writeFile(other + S("-journal"), "a journal left by a crash");
    boxes.answer(MessageResult::Yes);
    EXPECT_EQ(RestoreBackupFile(archive, dir.file(S("branch")), kPassword, company),
              TRestoreResult::Succeeded);
    EXPECT_FALSE(QFileInfo::exists(other + S("-journal")));
    db::Connection restored;
    restored.open(other);
    // The name at the time of the backup, not 'Changed', so the data did come from the archive.
    EXPECT_EQ(restored.scalar(S("SELECT CompName FROM Company")).toString(), S("Bolts & Co"));
}

// A journal beside the restored file, left there by a crash or carried in
// the archive, would be played back into it at its next opening.
TEST_F(BackupRestoreTest, ARestoredFileNeverMeetsAStrangersJournal) {
    const QString snapshot = dir.file(S("snapshot.zqv"));
    writeFile(snapshot, readFile(company));
    const QString archive = dir.file(S("saved.zqb"));
    ASSERT_EQ(backup(archive), TBackupResult::Succeeded);
    const QString old = dir.file(S("old/company.zqv"));
    // A separate copy, because crashJournal() leaves an extra table in the file it works on.
    writeFile(old, readFile(company));
    const QByteArray journal = crashJournal(old);
    const QString carried = dir.file(S("carried.zqb"));
    // Two entries, the database and a journal under the name SQLite would look for beside it. Only
    // the first may reach the folder.
    writeFile(carried,
              storedZip({{"company.zqv", readFile(snapshot)}, {"company.zqv-journal", journal}}));
    const ShownMessage done{MessageKind::Information,
                            S("This restoration process has completed successfully.")};

    // Both cases must end with the same lone database; they differ in how the journal gets there
    // and in whether the user is told.
    const struct {
        const char* name;
        QString archive;
        bool journalLeftBeside;  // by a crash, before the user deleted the file
        std::vector<ShownMessage> boxes;
    } cases[] = {
        {"left beside a file the user deleted", archive, true, {done}},
        {"carried in the archive",
         carried,
         false,
         {{MessageKind::Error,
           S("Skipping company.zqv-journal (reason: A journal is never restored: it belongs to "
             "the file it was written beside.)")},
          done}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a folder of its own, named after it, so that nothing from one can appear
        // in the other.
        const QString folder = dir.file(QString::fromUtf8(c.name));
        const QString restored = folder + S("/company.zqv");
        if (c.journalLeftBeside) {
            // Only the journal is written, without a database, so the restore finds no file to
            // overwrite and asks no question.
            writeFile(restored + S("-journal"), journal);
        }
        boxes.clear();
        EXPECT_EQ(RestoreBackupFile(c.archive, folder, kPassword, company),
                  TRestoreResult::Succeeded);
        EXPECT_EQ(boxes.shown(), c.boxes);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                  QStringList{S("company.zqv")});
        // The listing above has to come first. Opening is the moment a remaining journal would be
        // played back, bringing in pages with foreign content; the integrity check and the dump
        // would then differ from the snapshot.
        try {
            db::Connection opened;
            opened.open(restored);
            EXPECT_EQ(opened.scalar(S("PRAGMA integrity_check")).toString(), S("ok"));
            opened.close();
            EXPECT_EQ(usertest::dumpDatabase(restored), usertest::dumpDatabase(snapshot));
        } catch (const db::DbError& e) {
            // Turns the exception into a failure of this case, with its name from the trace, and
            // lets the loop go on.
            ADD_FAILURE() << e.text().toStdString();
        }
    }
}

// A database written in WAL mode (by another program, or a copy taken
// while one was open) is looked into before it takes its place: that look
// leaves no -wal or -shm beside the unpacked file, whether it is restored or
// refused.
TEST_F(BackupRestoreTest, ARestoreOfAFileInWalModeLeavesNothingBesideIt) {
    // Makes a copy of the company file, changes it with `sql`, switches it to WAL mode and returns
    // its bytes. It returns a value, so it can use EXPECT but not ASSERT.
    const auto walCopy = [&](const QString& path, const QString& sql) {
        writeFile(path, readFile(company));
        db::Connection c;
        c.open(path);
        c.exec(sql);
        EXPECT_EQ(c.scalar(S("PRAGMA journal_mode = WAL")).toString(), S("wal"));
        // Closing the last connection moves the log's content into the database file, so that the
        // bytes read below are complete without a -wal file.
        c.close();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // Bytes 18 and 19 of the header are the write and read versions of the file format, and 2
        // in both means WAL. The length is given explicitly to compare just these two bytes.
        EXPECT_EQ(f.read(20).mid(18, 2), QByteArray("\x02\x02", 2)) << "not in WAL mode";
        return readFile(path);
    };
    const QByteArray ours = walCopy(dir.file(S("wal/company.zqv")),
                                    S("UPDATE Company SET CompName = 'Written in WAL'"));
    // Still a valid SQLite database, but without the Company table, so it has to be opened and
    // queried before it can be turned down.
    const QByteArray stranger = walCopy(dir.file(S("wal/other.zqv")), S("DROP TABLE Company"));
    const struct {
        const char* name;
        QByteArray file;
        QStringList left;
    } cases[] = {
        {"a company file", ours, {S("company.zqv")}},
        {"a database that is no company file", stranger, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = dir.file(QString::fromUtf8(c.name) + S(".zqb"));
        writeFile(archive, storedZip("company.zqv", c.file));
        const QString folder = dir.file(QString::fromUtf8(c.name));
        boxes.clear();
        // The result is not compared, as one case is restored and the other refused; what is left
        // in the folder tells them apart.
        RestoreBackupFile(archive, folder, kPassword, company);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), c.left);
    }
    db::Connection restored;
    // Opened only after the folders were listed, because a connection to a database in WAL mode
    // makes -wal and -shm files itself.
    restored.open(dir.file(S("a company file/company.zqv")));
    EXPECT_EQ(restored.scalar(S("SELECT CompName FROM Company")).toString(), S("Written in WAL"));
}

// Nothing is replaced, nor made, by what is not a company file.
TEST_F(BackupRestoreTest, WhatIsNotACompanyFileIsNeverRestored) {
    const QString archive = dir.file(S("notes.zqb"));
    // The name is right and the content is not, so only a look into the unpacked data can tell.
    writeFile(archive, storedZip("company.zqv", "a plain text file under a company file's name"));
    const QString existing = dir.file(S("kept/company.zqv"));
    writeFile(existing, readFile(company));
    const QByteArray before = readFile(existing);

    // Yes is answered on purpose: even with the user's consent the existing file has to survive,
    // as the content is checked after the question and before the replacement.
    boxes.answer(MessageResult::Yes);
    EXPECT_EQ(RestoreBackupFile(archive, dir.file(S("kept")), kPassword, company),
              TRestoreResult::Silent);
    EXPECT_EQ(boxes.shown(),
              (std::vector<ShownMessage>{
                  {MessageKind::Question, S("The destination file has already existed, do you "
                                            "want to overwrite it?")},
                  {MessageKind::Error,
                   S("Skipping ") + existing +
                       S(" (reason: This is not a valid Valdermok Tallivex 2001 data file.)")}}));
    EXPECT_EQ(readFile(existing), before);
    // Nothing of the unpacked file is left beside it.
    EXPECT_TRUE(
        QDir(dir.file(S("kept"))).entryList({S("*.tmp")}, QDir::Files | QDir::Hidden).isEmpty());

    boxes.clear();
    EXPECT_EQ(RestoreBackupFile(archive, dir.file(S("new")), kPassword, company),
              TRestoreResult::Silent);
    // Just the error this time: with no file in the folder there is nothing to ask about.
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(QDir(dir.file(S("new"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(BackupRestoreTest, AStoppedRestoreSaysSoAndWritesNothing) {
    const QString archive = dir.file(S("saved.zqb"));
    ASSERT_EQ(backup(archive), TBackupResult::Succeeded);
    boxes.clear();
    TArchiveFeedback stop;
    stop.CancelRequested = [] { return true; };
    const QString out = dir.file(S("out"));
    EXPECT_EQ(RestoreBackupFile(archive, out, kPassword, company, stop), TRestoreResult::Aborted);
    // An aborted restore is reported as information, whereas an aborted backup is reported as an
    // error.
    EXPECT_EQ(boxes.shown(),
              (std::vector<ShownMessage>{
                  {MessageKind::Information, S("This restoration process has been aborted.")}}));
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(BackupPathTest, TheBrowsedNameTakesTheBackupExtension) {
    // The last extension is replaced, whatever it is: " /b/a.b.c" with a tab is trimmed to
    // "/b/a.b.c" and becomes "/b/a.b.zqb". A dot in a folder name does not count, and a blank name
    // stays empty instead of turning into a bare extension.
    const struct {
        const char* chosen;
        const char* path;
    } cases[] = {
        {"/b/Monday.zqv", "/b/Monday.zqb"},
        {"/b/Monday", "/b/Monday.zqb"},
        {" /b/a.b.c\t", "/b/a.b.zqb"},
        {"/b.d/name", "/b.d/name.zqb"},
        {"\n \t", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BackupPathFromDialog(S(c.chosen)), S(c.path)) << c.chosen;
    }
}

TEST(BackupPathTest, ATypedNameWithoutExtensionTakesTheBackupOne) {
    // Unlike the browsed name, a typed one keeps its own extension. A lone dot at the end counts
    // as none: "/b/Monday." gives "/b/Monday.zqb", not "/b/Monday..zqb".
    const struct {
        const char* typed;
        const char* path;
    } cases[] = {
        {"/b/Monday", "/b/Monday.zqb"},
        {" /b/Monday.\t", "/b/Monday.zqb"},
        {"/b.d/Monday", "/b.d/Monday.zqb"},
        {"/b/Monday.zqb", "/b/Monday.zqb"},
        {"/b/Monday.bak", "/b/Monday.bak"},  // an extension the user typed stays
        {"/b/", "/b/"},                      // no name: refused as before
        {"  ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BackupPathTyped(S(c.typed)), S(c.path)) << c.typed;
    }
}

// ---------------------------------------------------------------- the windows

// A name typed without ".zqb" is backed up to that name with it (the
// restore window offers ".zqb" files only); the edit shows the name used.
TEST_F(BackupRestoreTest, TheBackupWindowAddsTheExtensionToATypedName) {
    TfrmBackup window(frm->Switcher());
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus and key events work dependably only in an active window, and activation is
    // asynchronous, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.edZipFileName->setFocus();
    // Selects whatever the edit already holds, so that the typed path replaces it instead of being
    // added to it.
    window.edZipFileName->selectAll();
    QTest::keyClicks(window.edZipFileName, dir.file(S("Monday")));
    // Return in the edit starts the backup, without a click on any button.
    QTest::keyClick(window.edZipFileName, Qt::Key_Return);
    EXPECT_EQ(boxes.last().text, S("This backup process has completed successfully."));
    EXPECT_TRUE(QFileInfo::exists(dir.file(S("Monday.zqb"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(S("Monday"))));
    EXPECT_EQ(window.edZipFileName->text(), dir.file(S("Monday.zqb")));
}

TEST_F(BackupRestoreTest, TheBackupWindow) {
    TfrmBackup window(frm->Switcher());
    EXPECT_EQ(window.edCompanyNumber->text(), S("C-1"));
    EXPECT_EQ(window.edCompanyName->text(), S("Bolts & Co"));
    EXPECT_FALSE(window.CommandLineMode);

    // Takes the place of the file dialog, which would wait for a user. The chosen ".txt" has to
    // come back as ".zqb" in the edit.
    window.SaveDialog = [&] { return dir.file(S("by dialog.txt")); };
    window.btnBrowseClick();
    EXPECT_EQ(window.edZipFileName->text(), dir.file(S("by dialog.zqb")));

    window.edZipFileName->setText(S("  "));
    window.btnBackupClick();
    EXPECT_EQ(boxes.shown(),
              (std::vector<ShownMessage>{{MessageKind::Information, InvalidBackupFileNameText()}}));
    // A blank name is turned down in the window without leaving an event in the log.
    EXPECT_EQ(auditEvents(), 0);

    boxes.clear();
    window.edZipFileName->setText(dir.file(S("by dialog.zqb")));
    // The label works as a button and has to lead to the same backup as btnBackupClick().
    window.lblBackup->Click();
    EXPECT_EQ(boxes.last().text, S("This backup process has completed successfully."));
    EXPECT_TRUE(QFileInfo::exists(dir.file(S("by dialog.zqb"))));
    EXPECT_TRUE(window.lblBackup->isEnabled());
    // The window is never shown here, so isVisible() would be false in any case. isVisibleTo()
    // tells whether the panel would appear if the window did.
    EXPECT_FALSE(window.pnlProgress->isVisibleTo(&window));
    EXPECT_EQ(auditEvents(), 1);
}

TEST_F(BackupRestoreTest, TheRestoreWindow) {
    const QString archive = dir.file(S("saved.zqb"));
    ASSERT_EQ(backup(archive), TBackupResult::Succeeded);
    boxes.clear();

    TfrmRestore window;
    // An empty source gets the same text as a bad name in the backup window.
    window.edSourceFile->setText(S(""));
    window.btnRestoreClick();
    EXPECT_EQ(boxes.shown(),
              (std::vector<ShownMessage>{{MessageKind::Information, InvalidBackupFileNameText()}}));

    boxes.clear();
    // These two hooks replace the dialogs, and the clicks below copy their answers into the edits
    // before the restore reads them.
    window.OpenDialog = [&] { return archive; };
    window.FolderDialog = [&] { return dir.file(S("restored")); };
    window.btnSourceClick();
    window.btnDestClick();
    window.lblRestore->Click();
    EXPECT_EQ(boxes.last().text, S("This restoration process has completed successfully."));
    EXPECT_TRUE(QFileInfo::exists(dir.file(S("restored/company.zqv"))));
    EXPECT_TRUE(window.edSourceFile->isEnabled());
    EXPECT_EQ(window.lblRestore->toolTip(), S("Restore the selected company backup database"));
    // The open company file was not touched.
    EXPECT_TRUE(dm().InvDatabase.isOpen());
    // The restore did not make the restored copy the current company file.
    EXPECT_EQ(AppPaths().DataFile, company);
}

// The destination is a folder, as its label says: typed as the path of a
// file there already, the restore is refused with the keyboard back in the
// destination and nothing written (no folder of the file's name); a
// folder, there already or still to make, takes the restored file.
TEST_F(BackupRestoreTest, TheRestoreWindowRestoresIntoAFolderAndRefusesAFile) {
    const QString archive = dir.file(S("saved.zqb"));
    ASSERT_EQ(backup(archive), TBackupResult::Succeeded);
    const QString file = dir.file(S("restored/hammer-copy.zqv"));
    writeFile(file, "kept as it was");
    ASSERT_TRUE(QDir().mkpath(dir.file(S("there"))));

    // The refused case must stay first: the last one makes "restored/new", which would then turn
    // up when the refused case lists "restored".
    const struct {
        const char* name;
        const char* destination;
        bool refused;
    } cases[] = {
        {"the path of a file", "restored/hammer-copy.zqv", true},
        {"a folder", "there", false},
        {"a folder still to make", "restored/new", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        TfrmRestore window;
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QLabel* label = nullptr;
        for (QLabel* l : window.findChildren<QLabel*>()) {
            // Finds the label through its buddy, the edit that its mnemonic leads to, so the text
            // checked is the one belonging to the destination.
            if (l->buddy() == window.edDestDir) {
                label = l;
            }
        }
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), S("&Destination folder :"));

        ASSERT_EQ(QApplication::focusWidget(), window.edSourceFile);
        QTest::keyClicks(window.edSourceFile, archive);
        QTest::keyClick(window.edSourceFile, Qt::Key_Tab);
        const QString destination = dir.file(S(c.destination));
        // Typed into whatever Tab has reached; the assertion after it confirms that this was the
        // destination edit, which also checks the tab order.
        QTest::keyClicks(QApplication::focusWidget(), destination);
        ASSERT_EQ(window.edDestDir->text(), destination);
        // Alt+R is the keyboard way to start the restore.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);

        if (c.refused) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.last().kind, MessageKind::Error);
            EXPECT_TRUE(boxes.last().text.contains(S("is a file, not a folder")))
                << boxes.last().text.toStdString();
            EXPECT_TRUE(boxes.last().text.contains(destination));
            EXPECT_EQ(QApplication::focusWidget(), window.edDestDir);
            // The whole path is selected, so the user can type a new one straight over it.
            EXPECT_EQ(window.edDestDir->selectedText(), destination);
            EXPECT_TRUE(QFileInfo(file).isFile());
            EXPECT_EQ(readFile(file), QByteArray("kept as it was"));
            // Folders are listed as well as files, which would reveal a folder made on the way to
            // the refusal.
            EXPECT_EQ(
                QDir(dir.file(S("restored"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                QStringList{S("hammer-copy.zqv")});
        } else {
            EXPECT_EQ(boxes.last().text, S("This restoration process has completed successfully."));
            EXPECT_TRUE(QFileInfo(destination + S("/company.zqv")).isFile());
        }
        // Closed before the next round shows its own window and waits for it to become active.
        window.close();
    }
}

}  // namespace
