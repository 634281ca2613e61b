#include "platform/db/file_lock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

// Locks owned by the open file rather than by the process: classic POSIX
// record locks never conflict within one process and are all dropped when
// the process closes any descriptor of the file; flock() drops a shared lock
// when its conversion to exclusive fails.
#ifndef F_OFD_SETLK
#error "open file description locks (F_OFD_SETLK) are needed"
#endif

namespace db {

namespace {

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

}  // namespace

FileLock::FileLock(const QString& databasePath) {
    setDatabase(databasePath);
}

FileLock::~FileLock() {
    unlock();
}

QString FileLock::lockFileFor(const QString& databasePath) {
    return databasePath + QStringLiteral(".lock");
}

void FileLock::setDatabase(const QString& databasePath) {
    const QString file = lockFileFor(databasePath);
    if (file != lockFile_) {
        unlock();
        lockFile_ = file;
    }
}

bool FileLock::openFile() {
    heldElsewhere_ = false;
    if (fd_ >= 0) {
        return true;
    }
    if (lockFile_.isEmpty()) {
        error_ = QStringLiteral("No database was given for the lock.");
        return false;
    }
    const QByteArray path = QFile::encodeName(lockFile_);
    // Readable and writable by everybody the umask allows: the workstations
    // that share a folder all open the same lock file.
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    int cause = errno;
    if (fd_ < 0 && (cause == EACCES || cause == EROFS)) {
        // A lock file made by another user in a folder we may only read can
        // still carry our shared lock.
        fd_ = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        // Without such a file, what stands in the way is the folder's
        // refusal, not the absence of a file nobody could make there.
        if (fd_ < 0 && errno != ENOENT) {
            cause = errno;
        }
    }
    if (fd_ < 0) {
        error_ = QStringLiteral("The lock file %1 could not be opened: %2")
                     .arg(lockFile_, systemError(cause));
        return false;
    }
    return true;
}

bool FileLock::setLock(short type) {
    struct flock request;
    std::memset(&request, 0, sizeof request);
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 0;  // the whole file
    if (::fcntl(fd_, F_OFD_SETLK, &request) == 0) {
        return true;
    }
    const int code = errno;
    if (code == EAGAIN || code == EACCES) {
        heldElsewhere_ = true;
        error_ = type == F_WRLCK
                     ? QStringLiteral("The database is in use by another connection.")
                     : QStringLiteral("The database is in exclusive use by another connection.");
    } else if (code == EBADF) {
        error_ = QStringLiteral("The lock file %1 is read-only.").arg(lockFile_);
    } else {
        error_ = QStringLiteral("The lock file %1 could not be locked: %2")
                     .arg(lockFile_, systemError(code));
    }
    return false;
}

bool FileLock::stillNamed() const {
    struct stat held;
    struct stat named;
    return ::fstat(fd_, &held) == 0 &&
           ::stat(QFile::encodeName(lockFile_).constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool FileLock::take(short type, Mode mode) {
    // A lock already held is converted in place: nobody could remove the
    // file meanwhile. A new one may land on a file that its last holder
    // removed after this object opened it; then the file that now has
    // the name is locked instead.
    const bool fresh = mode_ == Mode::None;
    for (int attempt = 0;; ++attempt) {
        if (!openFile() || !setLock(type)) {
            if (mode_ == Mode::None) {
                unlock();
            }
            return false;
        }
        if (!fresh || attempt == 8 || stillNamed()) {
            break;
        }
        unlock();
    }
    mode_ = mode;
    return true;
}

bool FileLock::lockShared() {
    if (mode_ == Mode::Shared) {
        return true;
    }
    return take(F_RDLCK, Mode::Shared);
}

bool FileLock::lockExclusive() {
    if (mode_ == Mode::Exclusive) {
        return true;
    }
    return take(F_WRLCK, Mode::Exclusive);
}

bool FileLock::removeIfUnused() {
    if (!lockExclusive()) {
        unlock();
        return false;
    }
    // Removed while locked, so whoever opened it meanwhile finds, once it
    // has its lock, that the file is no longer the one of that name.
    const bool removed = ::unlink(QFile::encodeName(lockFile_).constData()) == 0;
    unlock();
    return removed;
}

void FileLock::unlock() {
    if (fd_ >= 0) {
        // Closing the last descriptor of the open file releases its locks.
        ::close(fd_);
        fd_ = -1;
    }
    mode_ = Mode::None;
}

}  // namespace db
