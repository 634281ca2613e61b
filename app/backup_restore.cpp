#include "app/backup_restore.h"

#include "data/app_paths.h"
#include "data/audit_log.h"
#include "data/messages.h"
#include "data/tdm.h"
#include "data/utilities.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/file_lock.h"
#include "platform/db/online_backup.h"
#include "platform/widgets/wait_cursor.h"
#include "platform/zip/zip_archive.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <exception>
#include <map>
#include <memory>

namespace {

const QString kInvalidFileName =
    QStringLiteral("Please enter a valid file name for your backup file.");

// What SQLite keeps beside a database while it changes it. Left behind by
// a crash, it is played back into whatever file next has the database's
// name.
const QStringList& journalSuffixes() {
    static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"),
                                      QStringLiteral("-shm")};
    return suffixes;
}

bool isJournalName(const QString& name) {
    for (const QString& suffix : journalSuffixes()) {
        if (name.endsWith(suffix, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// The company file and the files SQLite and the lock keep beside it: an
// archive written over any of them would destroy the data or break the
// other workstations' view of who has the file open.
bool isCompanyFileOrCompanion(const QString& path, const QString& companyFile) {
    if (companyFile.isEmpty()) {
        return false;
    }
    QStringList suffixes{QString(), QStringLiteral(".lock")};
    suffixes << journalSuffixes();
    for (const QString& suffix : suffixes) {
        if (SameFile(path, companyFile + suffix)) {
            return true;
        }
    }
    return false;
}

// Whether an unpacked file is a company file, looked into where it lies
// without leaving anything beside it (a file in WAL mode would leave its
// -wal and -shm, which no rename takes along).
bool holdsCompanyFile(const QString& file) {
    try {
        db::Connection c;
        c.open(file, db::Connection::OpenMode::ReadOnlyPrivate);
        return IsCompanyDatabase(c);
    } catch (const db::DbError&) {
        return false;
    }
}

// Removes the journals a crash left beside `target`; the reason when one
// stays.
QString removeLeftJournals(const QString& target) {
    for (const QString& suffix : journalSuffixes()) {
        QFile journal(target + suffix);
        if (journal.exists() && !journal.remove()) {
            return QStringLiteral(
                       "The file %1, left beside it by a program that ended while it "
                       "was saving, cannot be removed (%2). It would damage the "
                       "restored file: please remove it and restore again.")
                .arg(journal.fileName(), journal.errorString());
        }
    }
    return {};
}

// A box in the middle of long work shows the normal pointer over it.
class PointerCursor {
  public:
    PointerCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor)); }
    ~PointerCursor() { QGuiApplication::restoreOverrideCursor(); }
    PointerCursor(const PointerCursor&) = delete;
    PointerCursor& operator=(const PointerCursor&) = delete;
};

bool askOverwrite() {
    const PointerCursor pointer;
    return AskYesNo(QStringLiteral("The destination file has already existed, do you want to "
                                   "overwrite it?")) == MessageResult::Yes;
}

int percentOf(double fraction) {
    return qBound(0, int(fraction * 100.0 + 0.5), 100);
}

archive::ZipEvents baseEvents(const TArchiveFeedback& feedback) {
    archive::ZipEvents events;
    if (feedback.Progress) {
        events.progress = [progress = feedback.Progress](double fraction) {
            progress(percentOf(fraction));
        };
    }
    events.cancelRequested = feedback.CancelRequested;
    return events;
}

void showSkipped(const QString& name, const QString& text) {
    const PointerCursor pointer;
    ShowErrorMessage(QStringLiteral("Skipping ") + name + QStringLiteral(" (reason: ") + text +
                     QLatin1Char(')'));
}

// The run's own part of the backup: from the overwrite question to the
// message that tells the outcome.
TBackupResult packCompanyFile(Tdm& data, const TPaths& paths, const TBackupRequest& request,
                              const QString& path, const TArchiveFeedback& feedback,
                              bool& disconnected) {
    // The old archive is not deleted here: the new one replaces it only
    // once it is complete, so a failed backup still leaves the last good one.
    bool agreed = false;
    if (QFileInfo::exists(path)) {
        if (AskYesNo(path + QStringLiteral(" already exists, do you want to overwrite it?")) !=
            MessageResult::Yes) {
            return TBackupResult::Declined;
        }
        agreed = true;
    }

    // The file is closed here while it is packed, as it always was; the
    // other workstations may still write to it.
    disconnected = true;
    data.DisconnectCompanyFile();

    if (feedback.Progress) {
        feedback.Progress(0);
    }
    // What is packed is a copy taken at one moment, so the archive never
    // holds half of somebody's save.
    QTemporaryDir work(paths.TempFolder + QStringLiteral("backup-XXXXXX"));
    if (!work.isValid()) {
        ShowErrorMessage(QStringLiteral("The backup could not be prepared: ") + work.errorString());
        return TBackupResult::Failed;
    }
    // Joined by hand, as QDir::filePath would take a name that starts with
    // ':' for a resource path and leave the folder out.
    const QString copy = work.path() + QLatin1Char('/') + QFileInfo(paths.DataFile).fileName();
    QString copyError;
    try {
        const widgets::WaitCursor wait;
        db::copyDatabase(paths.DataFile, copy);
    } catch (const db::DbError& e) {
        copyError = e.text();
    }
    if (!copyError.isEmpty()) {
        ShowErrorMessage(copyError);
        return TBackupResult::Failed;
    }

    archive::ZipEvents events = baseEvents(feedback);
    events.replaceExisting = [&](const QString& target) {
        // Asked already for the file that was there; a file that appeared
        // since is asked about now.
        if (agreed && SameFile(target, path)) {
            return true;
        }
        return askOverwrite();
    };
    events.skipped = [](const QString& name, archive::SkipReason reason, const QString& text) {
        // The user's own "No" needs no message.
        if (reason != archive::SkipReason::Declined) {
            showSkipped(name, text);
        }
    };
    archive::CreateOptions options;
    options.entryName = QFileInfo(paths.DataFile).fileName();
    options.compressionLevel = 9;
    archive::ZipResult result;
    {
        const widgets::WaitCursor wait;
        result = archive::createArchive(path, copy, request.Password, events, options);
    }
    switch (result.status) {
        case archive::ZipStatus::Success:
            ShowInfoMessage(QStringLiteral("This backup process has completed successfully."));
            return TBackupResult::Succeeded;
        case archive::ZipStatus::Aborted:
            ShowErrorMessage(QStringLiteral("This backup process has been aborted."));
            return TBackupResult::Aborted;
        case archive::ZipStatus::Silent:
            return TBackupResult::Declined;
        case archive::ZipStatus::Failed:
            break;
    }
    ShowErrorMessage(result.message);
    return TBackupResult::Failed;
}

}  // namespace

QString InvalidBackupFileNameText() {
    return kInvalidFileName;
}

bool HasFileNamePart(const QString& path) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty() || trimmed.endsWith(QLatin1Char('/'))) {
        return false;
    }
    const QFileInfo file(trimmed);
    const QString name = file.fileName();
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !file.isDir();
}

QString BackupPathFromDialog(const QString& chosen) {
    qsizetype begin = 0;
    qsizetype end = chosen.size();
    while (begin < end && chosen.at(begin).unicode() <= 0x20) {
        ++begin;
    }
    while (end > begin && chosen.at(end - 1).unicode() <= 0x20) {
        --end;
    }
    QString path = chosen.mid(begin, end - begin);
    if (path.isEmpty()) {
        return {};
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > slash) {
        path.truncate(dot);
    }
    return path + QStringLiteral(".zqb");
}

QString BackupPathTyped(const QString& typed) {
    QString path = typed.trimmed();
    if (!HasFileNamePart(path) || !QFileInfo(path).suffix().isEmpty()) {
        return path;
    }
    // Restore offers only ".zqb" files: a name typed without an extension
    // gets it, and "name." its missing part.
    if (path.endsWith(QLatin1Char('.'))) {
        path.chop(1);
    }
    return path + QStringLiteral(".zqb");
}

TBackupResult BackupCompanyFile(Tdm& data, const TPaths& paths, TLog& log,
                                const TBackupRequest& request, const TArchiveFeedback& feedback) {
    const QString path = BackupPathTyped(request.Path);
    if (!HasFileNamePart(path)) {
        ShowInfoMessage(kInvalidFileName);
        return TBackupResult::InvalidFileName;
    }

    bool disconnected = false;
    TBackupResult result = TBackupResult::Failed;
    std::exception_ptr error;
    try {
        if (isCompanyFileOrCompanion(path, paths.DataFile)) {
            ShowErrorMessage(
                QStringLiteral("The backup file cannot be the company file itself. Please enter "
                               "another file name for your backup file."));
            result = TBackupResult::Refused;
        } else {
            result = packCompanyFile(data, paths, request, path, feedback, disconnected);
        }
    } catch (...) {
        error = std::current_exception();
    }

    // Whatever happened, the menu's backup leaves the company file open
    // again and the attempt in the audit log.
    if (disconnected && !request.CommandLineMode) {
        try {
            data.ReopenAllTables(request.ActiveModule);
        } catch (...) {
            if (!error) {
                error = std::current_exception();
            }
        }
    }
    if (!request.CommandLineMode && data.InvDatabase.isOpen()) {
        try {
            log.AddEvent(LogEvent::BackupMade);
        } catch (...) {
            if (!error) {
                error = std::current_exception();
            }
        }
    }
    if (error) {
        std::rethrow_exception(error);
    }
    return result;
}

QString RestoreDestinationProblem(const QString& destFolder) {
    // The files go into the destination under their own names, so a file
    // named there would be taken for a folder to make.
    const QFileInfo dest(destFolder.trimmed());
    if (!dest.exists() || dest.isDir()) {
        return QString();
    }
    return QStringLiteral(
               "\"%1\" is a file, not a folder. Please enter the folder to restore the "
               "backup into.")
        .arg(QDir::toNativeSeparators(dest.filePath()));
}

TRestoreResult RestoreBackupFile(const QString& source, const QString& destFolder,
                                 const QString& password, const QString& openCompanyFile,
                                 const TArchiveFeedback& feedback) {
    if (!HasFileNamePart(source)) {
        ShowInfoMessage(kInvalidFileName);
        return TRestoreResult::InvalidFileName;
    }
    if (const QString problem = RestoreDestinationProblem(destFolder); !problem.isEmpty()) {
        ShowErrorMessage(problem);
        return TRestoreResult::NotAFolder;
    }

    // Files being replaced or made stay locked until the run ends, so
    // nobody opens one while its new content is moved in.
    std::map<QString, std::unique_ptr<db::FileLock>> held;
    QString refused;
    // Takes `target` for this run alone; false while it is open, in this
    // program or on another workstation (which stops the run).
    const auto takeFile = [&](const QString& target) {
        if (held.contains(target)) {
            return true;
        }
        // A file that is not there, without a lock file, is open nowhere:
        // nothing to hold, and no lock file is left beside a file the run
        // may never make.
        if (!QFileInfo::exists(target) && !QFileInfo::exists(db::FileLock::lockFileFor(target))) {
            return true;
        }
        auto lock = std::make_unique<db::FileLock>(target);
        // A company file open here holds its own shared lock, so this
        // fails for it as for one open on another workstation.
        if (SameFile(target, openCompanyFile) || !lock->lockExclusive()) {
            refused = target;
            return false;
        }
        held.emplace(target, std::move(lock));
        return true;
    };

    archive::ZipEvents events = baseEvents(feedback);
    events.cancelRequested = [&refused, cancel = feedback.CancelRequested] {
        return !refused.isEmpty() || (cancel && cancel());
    };
    events.acceptEntry = [](const QString& name) {
        return isJournalName(name)
                   ? QStringLiteral(
                         "A journal is never restored: it belongs to the file it was "
                         "written beside.")
                   : QString();
    };
    events.replaceExisting = [&](const QString& target) {
        return refused.isEmpty() && takeFile(target) && askOverwrite();
    };
    events.beforeCommit = [&](const QString& target, const QString& extracted) {
        // Nothing is replaced by what is not a company file.
        if (!holdsCompanyFile(extracted)) {
            return NotADataFileMessage();
        }
        if (!takeFile(target)) {
            return refused;
        }
        // Nobody has the file open, so a journal beside it is one left by a
        // crash; played back into the restored file it would damage it.
        return removeLeftJournals(target);
    };
    events.skipped = [&](const QString& name, archive::SkipReason reason, const QString& text) {
        // The user's own "No" needs no message, and a file in use is told
        // once the run has stopped.
        if (reason == archive::SkipReason::Declined || !refused.isEmpty()) {
            return;
        }
        showSkipped(name, text);
    };

    archive::ZipResult result;
    {
        const widgets::WaitCursor wait;
        result = archive::extractArchive(source.trimmed(), destFolder.trimmed(), password, events);
    }

    if (!refused.isEmpty()) {
        ShowErrorMessage(refused +
                         QStringLiteral(" is in use on this or another workstation and cannot be "
                                        "overwritten now. Please close it everywhere before you "
                                        "restore it."));
        return TRestoreResult::Refused;
    }
    switch (result.status) {
        case archive::ZipStatus::Success:
            ShowInfoMessage(QStringLiteral("This restoration process has completed successfully."));
            return TRestoreResult::Succeeded;
        case archive::ZipStatus::Aborted:
            ShowInfoMessage(QStringLiteral("This restoration process has been aborted."));
            return TRestoreResult::Aborted;
        case archive::ZipStatus::Silent:
            return TRestoreResult::Silent;
        case archive::ZipStatus::Failed:
            break;
    }
    ShowErrorMessage(result.message);
    return TRestoreResult::Failed;
}
