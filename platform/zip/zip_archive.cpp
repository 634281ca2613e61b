#include "platform/zip/zip_archive.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace archive {

detail::TestSeams& detail::testSeams() {
    static TestSeams seams;
    return seams;
}

namespace {

QString systemError(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

ZipResult failure(ZipError error, const QString& message) {
    ZipResult r;
    r.status = ZipStatus::Failed;
    r.error = error;
    r.message = message;
    return r;
}

ZipResult aborted() {
    ZipResult r;
    r.status = ZipStatus::Aborted;
    return r;
}

ZipError kindOf(int zipErrorCode, ZipError fallback) {
    switch (zipErrorCode) {
        case ZIP_ER_WRONGPASSWD:
        case ZIP_ER_NOPASSWD:
            return ZipError::WrongPassword;
        case ZIP_ER_NOZIP:
        case ZIP_ER_INCONS:
        case ZIP_ER_CRC:
        case ZIP_ER_COMPRESSED_DATA:
        case ZIP_ER_EOF:
        case ZIP_ER_ZLIB:
        case ZIP_ER_MULTIDISK:
            return ZipError::BadArchive;
        case ZIP_ER_COMPNOTSUPP:
        case ZIP_ER_ENCRNOTSUPP:
            return ZipError::Unsupported;
        case ZIP_ER_WRITE:
        case ZIP_ER_TMPOPEN:
        case ZIP_ER_RENAME:
        case ZIP_ER_REMOVE:
            return ZipError::CannotWrite;
        default:
            return fallback;
    }
}

QString zipErrorText(zip_error_t* error) {
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

QString zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    QString text = zipErrorText(&error);
    zip_error_fini(&error);
    return text;
}

// Runs the caller's events. An exception thrown by one of them must not
// unwind through libzip's C frames: it is kept, the work is cancelled, and
// it is thrown again once libzip has let go.
class EventRunner {
  public:
    explicit EventRunner(const ZipEvents& events) : events_(events) {}

    void progress(double fraction) {
        if (!events_.progress || failed_ || fraction <= last_) {
            return;
        }
        last_ = fraction > 1.0 ? 1.0 : fraction;
        guarded([&] { events_.progress(last_); });
    }
    void finished() { progress(1.0); }

    bool cancelRequested() {
        if (failed_) {
            return true;
        }
        bool cancel = false;
        if (events_.cancelRequested) {
            guarded([&] { cancel = events_.cancelRequested(); });
        }
        return cancel || failed_;
    }

    bool replaceExisting(const QString& target) {
        return events_.replaceExisting && events_.replaceExisting(target);
    }

    void skipped(const QString& name, SkipReason reason, const QString& text) {
        if (events_.skipped) {
            events_.skipped(name, reason, text);
        }
    }

    QString refusalOf(const QString& bareName) {
        return events_.acceptEntry ? events_.acceptEntry(bareName) : QString();
    }

    QString refusalOf(const QString& target, const QString& extracted) {
        return events_.beforeCommit ? events_.beforeCommit(target, extracted) : QString();
    }

    void rethrowIfFailed() {
        if (failed_) {
            std::rethrow_exception(std::exchange(exception_, nullptr));
        }
    }

  private:
    template <typename F>
    void guarded(F&& f) {
        try {
            f();
        } catch (...) {
            exception_ = std::current_exception();
            failed_ = true;
        }
    }

    const ZipEvents& events_;
    double last_ = -1.0;
    bool failed_ = false;
    std::exception_ptr exception_;
};

// What a pending file's name says of the run that writes it: a restore's
// are found again by their name when the run ended without removing its
// own (killed, or the machine went down).
enum class Writer { Packing, Restoring };

// "<target>.tallivex-restore-<8 letters or digits>.tmp": a name no other
// program gives its files.
const QRegularExpression& restoringName() {
    static const QRegularExpression name(
        QStringLiteral("^.+\\.tallivex-restore-[0-9a-z]{8}\\.tmp$"));
    return name;
}

// The new content of a file, written under a temporary name in the target's
// folder (so the final rename stays on one file system and is atomic) and
// moved over the target only when it is complete. Until then the target is
// untouched; a pending file that is never committed is removed. A restore's
// pending file is locked while it is written, so that the next restore into
// the folder tells one a run still writes from one a run left behind.
class PendingFile {
  public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() {
        // Removed before it is closed, so that it is never there unlocked.
        if (!path_.isEmpty() && !committed_) {
            ::unlink(path_.constData());
        }
        closeFd();
    }

    // Creates the temporary file. New files get the usual permissions (0666
    // less the umask); a replacement keeps the permissions of the file it
    // replaces. A restore's file is locked before it has its name: the next
    // restore into the folder removes every file of a restore's name that
    // nobody holds locked, and must never find this one between its
    // creation and its lock.
    bool create(const QString& target, Writer writer, QString* error) {
        target_ = nativePath(target);
        const QString folder = QFileInfo(target).absolutePath();
        // A file without a name, locked, then linked under its name. File
        // systems without such files get a name no restore looks for first,
        // and the restore's name by a rename once the file is locked (should
        // the run die in between, that file stays, as a packing's would).
        int unnamed = -1;
        if (writer == Writer::Restoring && !detail::testSeams().namedFilesOnly) {
            unnamed = ::open(nativePath(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
            if (unnamed >= 0) {
                ::flock(unnamed, LOCK_EX);
            }
        }
        int reserved = -1;
        QByteArray reservedPath;
        const auto closeUnused = [&] {
            if (unnamed >= 0) {
                ::close(unnamed);
            }
            if (reserved >= 0) {
                ::unlink(reservedPath.constData());
                ::close(reserved);
            }
        };
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            const QByteArray random = randomName();
            const QByteArray candidate = writer == Writer::Restoring
                                             ? target_ + ".tallivex-restore-" + random + ".tmp"
                                             : target_ + '.' + random + ".tmp";
            if (unnamed >= 0) {
                const QByteArray self = "/proc/self/fd/" + QByteArray::number(unnamed);
                if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, candidate.constData(),
                             AT_SYMLINK_FOLLOW) == 0) {
                    std::swap(fd_, unnamed);
                    path_ = candidate;
                    break;
                }
                if (errno == EEXIST) {
                    continue;
                }
                // No /proc to link from: the named way.
                ::close(unnamed);
                unnamed = -1;
            }
            if (writer == Writer::Restoring && reserved < 0) {
                reservedPath = target_ + '.' + randomName() + ".tmp";
                reserved =
                    ::open(reservedPath.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
                if (reserved < 0) {
                    if (errno == EEXIST) {
                        continue;
                    }
                    closeUnused();
                    *error = QStringLiteral("Cannot create a file in %1: %2")
                                 .arg(folder, systemError(errno));
                    return false;
                }
                ::flock(reserved, LOCK_EX);
            }
            if (reserved >= 0) {
                if (renameNoReplace(reservedPath.constData(), candidate.constData()) == 0) {
                    std::swap(fd_, reserved);
                    path_ = candidate;
                    break;
                }
                if (errno == EEXIST) {
                    continue;
                }
                const int err = errno;
                closeUnused();
                *error =
                    QStringLiteral("Cannot create a file in %1: %2").arg(folder, systemError(err));
                return false;
            }
            fd_ = ::open(candidate.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
            if (fd_ >= 0) {
                path_ = candidate;
                break;
            }
            if (errno != EEXIST) {
                *error = QStringLiteral("Cannot create a file in %1: %2")
                             .arg(folder, systemError(errno));
                return false;
            }
        }
        closeUnused();
        if (fd_ < 0) {
            *error = QStringLiteral("Cannot create a temporary file for %1.").arg(target);
            return false;
        }
        if (writer == Writer::Restoring && detail::testSeams().restoreFileNamed) {
            detail::testSeams().restoreFileNamed(QFile::decodeName(path_));
        }
        struct stat st;
        if (::stat(target_.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
            ::fchmod(fd_, st.st_mode & 07777);
        }
        return true;
    }

    int fd() const { return fd_; }
    const QByteArray& path() const { return path_; }
    void closeFd() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

    enum class Commit { Done, TargetExists, Failed };

    // Flushes the content to disk and renames it over the target. Unless
    // `replace` is set, an existing target is left alone (TargetExists): it
    // may have appeared since the caller looked.
    Commit commit(bool replace, QString* error) {
        int fd = fd_ >= 0 ? fd_ : ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) {
            *error = QStringLiteral("Cannot write %1: %2")
                         .arg(QFile::decodeName(target_), systemError(errno));
            if (fd >= 0 && fd != fd_) {
                ::close(fd);
            }
            return Commit::Failed;
        }
        if (fd != fd_) {
            ::close(fd);
        }

        // Renamed while still open, and so locked: the file is never
        // unlocked under its pending name.
        int rc = replace ? ::rename(path_.constData(), target_.constData())
                         : renameNoReplace(path_.constData(), target_.constData());
        if (rc != 0) {
            if (errno == EEXIST) {
                return Commit::TargetExists;
            }
            *error = QStringLiteral("Cannot write %1: %2")
                         .arg(QFile::decodeName(target_), systemError(errno));
            return Commit::Failed;
        }
        closeFd();
        committed_ = true;
        syncFolder();
        return Commit::Done;
    }

  private:
    // Eight letters or digits.
    static QByteArray randomName() {
        constexpr quint64 kNames = 2821109907456ULL;  // 36^8
        return QByteArray::number(QRandomGenerator::global()->generate64() % kNames, 36)
            .rightJustified(8, '0');
    }

    static int renameNoReplace(const char* from, const char* to) {
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
            return 0;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
            return -1;
        }
        // File systems without RENAME_NOREPLACE: a hard link fails on an
        // existing name just the same.
        if (::link(from, to) == 0) {
            ::unlink(from);
            return 0;
        }
        if (errno == EEXIST) {
            return -1;
        }
        struct stat st;
        if (::lstat(to, &st) == 0) {
            errno = EEXIST;
            return -1;
        }
        return ::rename(from, to);
    }

    // Makes the rename itself durable, so that a power cut right after a
    // backup does not bring the old archive back.
    void syncFolder() {
        QByteArray folder = nativePath(QFileInfo(QFile::decodeName(target_)).absolutePath());
        int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }

    QByteArray target_;
    QByteArray path_;
    int fd_ = -1;
    bool committed_ = false;
};

// Removes from `folder` the pending files of restores that ended without
// removing their own: files of a restore's name (and nothing else) that no
// running restore holds locked.
void removeAbandonedRestores(const QString& folder) {
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!restoringName().match(name).hasMatch()) {
            continue;
        }
        // Joined by hand, as a name that starts with ':' must stay in the folder.
        const QByteArray path = nativePath(QDir(folder).absolutePath() + QLatin1Char('/') + name);
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat held;
        struct stat named;
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.constData(), &named) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            ::unlink(path.constData());
        }
        ::close(fd);
    }
}

bool pathExists(const QString& path, struct stat* st) {
    return ::lstat(nativePath(path).constData(), st) == 0;
}

// Bytes an unprivileged writer may still put into the file system of
// `folder`; -1 when that cannot be told.
qint64 freeSpace(const QString& folder) {
    struct statvfs fs;
    if (::statvfs(nativePath(folder).constData(), &fs) != 0) {
        return -1;
    }
    const unsigned long long bytes =
        static_cast<unsigned long long>(fs.f_bavail) * static_cast<unsigned long long>(fs.f_frsize);
    return bytes > static_cast<unsigned long long>(std::numeric_limits<qint64>::max())
               ? std::numeric_limits<qint64>::max()
               : static_cast<qint64>(bytes);
}

void progressTrampoline(zip_t*, double fraction, void* runner) {
    static_cast<EventRunner*>(runner)->progress(fraction);
}

int cancelTrampoline(zip_t*, void* runner) {
    return static_cast<EventRunner*>(runner)->cancelRequested() ? 1 : 0;
}

EntryEncryption encryptionOf(zip_uint16_t method) {
    switch (method) {
        case ZIP_EM_NONE:
            return EntryEncryption::None;
        case ZIP_EM_TRAD_PKWARE:
            return EntryEncryption::TraditionalPkware;
        case ZIP_EM_AES_128:
            return EntryEncryption::Aes128;
        case ZIP_EM_AES_192:
            return EntryEncryption::Aes192;
        case ZIP_EM_AES_256:
            return EntryEncryption::Aes256;
        default:
            return EntryEncryption::Other;
    }
}

// An archive opened for reading, closed when it goes out of scope.
class ReadArchive {
  public:
    ReadArchive(const QString& path, ZipResult* error) {
        int code = 0;
        za_ = zip_open(nativePath(path).constData(), ZIP_RDONLY, &code);
        if (!za_) {
            *error = failure(
                kindOf(code, ZipError::BadArchive),
                QStringLiteral("Cannot open the archive %1: %2").arg(path, zipErrorText(code)));
        }
    }
    ~ReadArchive() {
        if (za_) {
            zip_discard(za_);
        }
    }
    ReadArchive(const ReadArchive&) = delete;
    ReadArchive& operator=(const ReadArchive&) = delete;

    zip_t* get() const { return za_; }

    bool entries(QList<ZipEntry>* out, std::vector<zip_uint64_t>* indexes, ZipResult* error) {
        zip_int64_t count = zip_get_num_entries(za_, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(za_, i, 0, &st) != 0) {
                *error = failure(ZipError::BadArchive, QStringLiteral("Cannot read the archive: %1")
                                                           .arg(zipErrorText(zip_get_error(za_))));
                return false;
            }
            ZipEntry e;
            e.name = QString::fromUtf8(st.name ? st.name : "");
            e.isDirectory = e.name.endsWith(QLatin1Char('/'));
            if (st.valid & ZIP_STAT_SIZE) {
                e.size = static_cast<qint64>(st.size);
            }
            if (st.valid & ZIP_STAT_COMP_SIZE) {
                e.compressedSize = static_cast<qint64>(st.comp_size);
            }
            if (st.valid & ZIP_STAT_MTIME) {
                e.modified = QDateTime::fromSecsSinceEpoch(st.mtime);
            }
            if (st.valid & ZIP_STAT_ENCRYPTION_METHOD) {
                e.encryption = encryptionOf(st.encryption_method);
            }
            out->append(e);
            if (indexes) {
                indexes->push_back(static_cast<zip_uint64_t>(i));
            }
        }
        return true;
    }

  private:
    zip_t* za_ = nullptr;
};

// An entry's file opened for reading, closed when it goes out of scope.
struct EntryFile {
    zip_file_t* file = nullptr;
    ~EntryFile() {
        if (file) {
            zip_fclose(file);
        }
    }
};

}  // namespace

QString bareEntryName(const QString& entryName) {
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (name == QLatin1String(".") || name == QLatin1String("..")) {
        return QString();
    }
    return name;
}

ZipResult createArchive(const QString& archivePath, const QString& sourceFile,
                        const QString& password, const ZipEvents& events,
                        const CreateOptions& options) {
    EventRunner runner(events);

    struct stat source;
    {
        int fd = ::open(nativePath(sourceFile).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return failure(
                ZipError::SourceUnusable,
                QStringLiteral("Cannot read %1: %2").arg(sourceFile, systemError(errno)));
        }
        int rc = ::fstat(fd, &source);
        ::close(fd);
        if (rc != 0 || !S_ISREG(source.st_mode)) {
            return failure(ZipError::SourceUnusable,
                           QStringLiteral("%1 is not a file.").arg(sourceFile));
        }
    }

    const QString entryName = bareEntryName(
        options.entryName.isEmpty() ? QFileInfo(sourceFile).fileName() : options.entryName);
    if (entryName.isEmpty()) {
        return failure(
            ZipError::Other,
            QStringLiteral("\"%1\" is not a valid name inside an archive.").arg(options.entryName));
    }

    bool replace = false;
    struct stat target;
    if (::stat(nativePath(archivePath).constData(), &target) == 0) {
        if (target.st_dev == source.st_dev && target.st_ino == source.st_ino) {
            return failure(ZipError::CannotWrite,
                           QStringLiteral("The archive %1 cannot be written over the file it is "
                                          "made from.")
                               .arg(archivePath));
        }
        if (S_ISDIR(target.st_mode)) {
            return failure(ZipError::CannotWrite,
                           QStringLiteral("%1 is a folder.").arg(archivePath));
        }
        if (!runner.replaceExisting(archivePath)) {
            runner.skipped(archivePath, SkipReason::Declined,
                           QStringLiteral("The file already exists."));
            ZipResult r;
            r.status = ZipStatus::Silent;
            return r;
        }
        replace = true;
    }

    PendingFile pending;
    QString error;
    if (!pending.create(archivePath, Writer::Packing, &error)) {
        return failure(ZipError::CannotWrite, error);
    }
    // libzip writes the archive through a path (into a temporary file of its
    // own, renamed onto ours when complete).
    pending.closeFd();

    int code = 0;
    zip_t* za = zip_open(pending.path().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        return failure(kindOf(code, ZipError::CannotWrite),
                       QStringLiteral("Cannot create the archive %1: %2")
                           .arg(archivePath, zipErrorText(code)));
    }
    auto failWith = [&](ZipError fallback, const QString& what) {
        zip_error_t* e = zip_get_error(za);
        ZipResult r = failure(kindOf(zip_error_code_zip(e), fallback),
                              QStringLiteral("%1: %2").arg(what, zipErrorText(e)));
        zip_discard(za);
        return r;
    };

    zip_source_t* src = zip_source_file(za, nativePath(sourceFile).constData(), 0, -1);
    if (!src) {
        return failWith(ZipError::SourceUnusable, QStringLiteral("Cannot read %1").arg(sourceFile));
    }
    zip_int64_t index = zip_file_add(za, entryName.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(src);
        return failWith(ZipError::Other, QStringLiteral("Cannot add %1").arg(sourceFile));
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(
            za, entry, ZIP_CM_DEFLATE,
            static_cast<zip_uint32_t>(qBound(1, options.compressionLevel, 9))) != 0) {
        return failWith(ZipError::Unsupported,
                        QStringLiteral("Cannot compress %1").arg(sourceFile));
    }
    if (!password.isEmpty()) {
        QByteArray pw = password.toUtf8();
        int rc = zip_file_set_encryption(za, entry, ZIP_EM_AES_256, pw.constData());
        pw.fill('\0');
        if (rc != 0) {
            return failWith(ZipError::Unsupported,
                            QStringLiteral("Cannot encrypt %1").arg(sourceFile));
        }
    }
    zip_register_progress_callback_with_state(za, 0.001, progressTrampoline, nullptr, &runner);
    zip_register_cancel_callback_with_state(za, cancelTrampoline, nullptr, &runner);

    runner.progress(0.0);
    if (zip_close(za) != 0) {
        const bool cancelled = zip_error_code_zip(zip_get_error(za)) == ZIP_ER_CANCELLED;
        ZipResult r = failWith(ZipError::Other,
                               QStringLiteral("Cannot write the archive %1").arg(archivePath));
        runner.rethrowIfFailed();
        if (cancelled) {
            return aborted();
        }
        // libzip opens the source only now; a failure to open or read it is
        // the source's fault, not the archive's.
        return r;
    }
    runner.rethrowIfFailed();

    for (;;) {
        switch (pending.commit(replace, &error)) {
            case PendingFile::Commit::Done: {
                runner.finished();
                ZipResult r;
                r.files << archivePath;
                return r;
            }
            case PendingFile::Commit::Failed:
                return failure(ZipError::CannotWrite, error);
            case PendingFile::Commit::TargetExists:
                if (!runner.replaceExisting(archivePath)) {
                    runner.skipped(archivePath, SkipReason::Declined,
                                   QStringLiteral("The file already exists."));
                    ZipResult r;
                    r.status = ZipStatus::Silent;
                    return r;
                }
                replace = true;
                break;
        }
    }
}

ZipResult listArchive(const QString& archivePath, QList<ZipEntry>* entries) {
    entries->clear();
    ZipResult result;
    ReadArchive za(archivePath, &result);
    if (!za.get()) {
        return result;
    }
    if (!za.entries(entries, nullptr, &result)) {
        entries->clear();
    }
    return result;
}

ZipResult extractArchive(const QString& archivePath, const QString& destFolder,
                         const QString& password, const ZipEvents& events) {
    EventRunner runner(events);
    ZipResult result;
    ReadArchive za(archivePath, &result);
    if (!za.get()) {
        return result;
    }
    QList<ZipEntry> entries;
    std::vector<zip_uint64_t> indexes;
    if (!za.entries(&entries, &indexes, &result)) {
        return result;
    }
    qint64 total = 0;
    int files = 0;
    for (const ZipEntry& e : entries) {
        if (!e.isDirectory) {
            total += e.size;
            ++files;
        }
    }
    if (files == 0) {
        return failure(ZipError::BadArchive,
                       QStringLiteral("The archive %1 holds no file.").arg(archivePath));
    }
    if (!QDir().mkpath(destFolder)) {
        return failure(ZipError::CannotWrite,
                       QStringLiteral("Cannot create the folder %1.").arg(destFolder));
    }
    // What a restore into this folder left behind when it was killed goes
    // before this one starts.
    removeAbandonedRestores(destFolder);
    if (!password.isEmpty()) {
        QByteArray pw = password.toUtf8();
        zip_set_default_password(za.get(), pw.constData());
        pw.fill('\0');
    }

    const QDir folder(destFolder);
    qint64 done = 0;
    std::vector<char> buffer(64 * 1024);
    runner.progress(0.0);

    for (qsizetype n = 0; n < entries.size(); ++n) {
        const ZipEntry& e = entries[n];
        if (e.isDirectory) {
            continue;
        }
        const QString bare = bareEntryName(e.name);
        if (bare.isEmpty()) {
            runner.skipped(e.name, SkipReason::UnsafeName,
                           QStringLiteral("The entry has no file name."));
            done += e.size;
            continue;
        }
        const QString refusal = runner.refusalOf(bare);
        if (!refusal.isEmpty()) {
            runner.skipped(e.name, SkipReason::Refused, refusal);
            done += e.size;
            continue;
        }
        // Joined by hand: QDir::filePath takes a name that starts with ':'
        // for a resource path and returns it alone, which would put the
        // file in the working folder. A bare name has no separator, so this
        // is always a file directly inside the chosen folder.
        const QString target = folder.absolutePath() + QLatin1Char('/') + bare;

        bool replace = false;
        struct stat st;
        if (pathExists(target, &st)) {
            if (S_ISDIR(st.st_mode)) {
                return failure(ZipError::CannotWrite,
                               QStringLiteral("%1 is a folder.").arg(target));
            }
            if (!runner.replaceExisting(target)) {
                runner.skipped(target, SkipReason::Declined,
                               QStringLiteral("The file already exists."));
                done += e.size;
                continue;
            }
            replace = true;
        }

        // The size is what the archive says; a file that would fill the
        // disk is refused before the disk is filled (the file it replaces
        // stays until the new one is complete, so both need room).
        const qint64 room = freeSpace(destFolder);
        if (room >= 0 && e.size > room) {
            return failure(ZipError::CannotWrite,
                           QStringLiteral("There is not enough room in %1 for %2: it needs %3 "
                                          "bytes and %4 are free.")
                               .arg(destFolder, bare)
                               .arg(e.size)
                               .arg(room));
        }

        // A method this build cannot read is told as such; libzip would
        // also fail to open the entry, and lose memory doing so.
        const zip_uint64_t index = indexes[static_cast<size_t>(n)];
        zip_stat_t method;
        zip_stat_init(&method);
        if (zip_stat_index(za.get(), index, 0, &method) == 0 &&
            (((method.valid & ZIP_STAT_COMP_METHOD) &&
              !zip_compression_method_supported(method.comp_method, 0)) ||
             ((method.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
              method.encryption_method != ZIP_EM_NONE &&
              !zip_encryption_method_supported(method.encryption_method, 0)))) {
            return failure(ZipError::Unsupported,
                           QStringLiteral("Cannot extract %1: it is packed or encrypted by a "
                                          "method this program cannot read.")
                               .arg(e.name));
        }

        EntryFile in;
        in.file = zip_fopen_index(za.get(), index, 0);
        if (!in.file) {
            zip_error_t* err = zip_get_error(za.get());
            return failure(kindOf(zip_error_code_zip(err), ZipError::Other),
                           QStringLiteral("Cannot extract %1: %2").arg(e.name, zipErrorText(err)));
        }

        PendingFile out;
        QString error;
        if (!out.create(target, Writer::Restoring, &error)) {
            return failure(ZipError::CannotWrite, error);
        }
        qint64 written = 0;
        for (;;) {
            if (runner.cancelRequested()) {
                runner.rethrowIfFailed();
                return aborted();
            }
            zip_int64_t got = zip_fread(in.file, buffer.data(), buffer.size());
            if (got == 0) {
                break;
            }
            if (got < 0) {
                const int code = zip_error_code_zip(zip_file_get_error(in.file));
                ZipError kind = kindOf(code, ZipError::BadArchive);
                QString text = zipErrorText(zip_file_get_error(in.file));
                // The traditional scheme checks a password against one byte
                // only, so a wrong one usually shows up as damaged data.
                if (e.encryption != EntryEncryption::None &&
                    (code == ZIP_ER_CRC || code == ZIP_ER_COMPRESSED_DATA || code == ZIP_ER_ZLIB)) {
                    kind = ZipError::WrongPassword;
                    text = QStringLiteral("the password is wrong or the archive is damaged");
                }
                return failure(kind, QStringLiteral("Cannot extract %1: %2").arg(e.name, text));
            }
            // More data than the archive declared (and the free space was
            // checked for) is damage, not a reason to go on writing.
            if (got > e.size - written) {
                return failure(
                    ZipError::BadArchive,
                    QStringLiteral("Cannot extract %1: the archive is damaged.").arg(e.name));
            }
            const char* p = buffer.data();
            for (zip_int64_t left = got; left > 0;) {
                ssize_t w = ::write(out.fd(), p, static_cast<size_t>(left));
                if (w < 0 && errno == EINTR) {
                    continue;
                }
                if (w <= 0) {
                    return failure(
                        ZipError::CannotWrite,
                        QStringLiteral("Cannot write %1: %2").arg(target, systemError(errno)));
                }
                p += w;
                left -= w;
            }
            written += got;
            done += got;
            runner.progress(total > 0 ? static_cast<double>(done) / static_cast<double>(total)
                                      : 0.0);
            runner.rethrowIfFailed();
        }
        if (written != e.size) {
            return failure(
                ZipError::BadArchive,
                QStringLiteral("Cannot extract %1: the archive is damaged.").arg(e.name));
        }
        if (e.modified.isValid()) {
            struct timespec times[2];
            times[0].tv_sec = 0;
            times[0].tv_nsec = UTIME_OMIT;
            times[1].tv_sec = static_cast<time_t>(e.modified.toSecsSinceEpoch());
            times[1].tv_nsec = 0;
            ::futimens(out.fd(), times);
        }

        const QString verdict = runner.refusalOf(target, QFile::decodeName(out.path()));
        if (!verdict.isEmpty()) {
            runner.skipped(target, SkipReason::Refused, verdict);
            continue;
        }

        bool committed = false;
        while (!committed) {
            switch (out.commit(replace, &error)) {
                case PendingFile::Commit::Done:
                    committed = true;
                    result.files << target;
                    break;
                case PendingFile::Commit::Failed:
                    return failure(ZipError::CannotWrite, error);
                case PendingFile::Commit::TargetExists:
                    if (!runner.replaceExisting(target)) {
                        runner.skipped(target, SkipReason::Declined,
                                       QStringLiteral("The file already exists."));
                        committed = true;
                        break;
                    }
                    replace = true;
                    break;
            }
        }
    }

    if (result.files.isEmpty()) {
        result.status = ZipStatus::Silent;
        return result;
    }
    runner.finished();
    return result;
}

}  // namespace archive
