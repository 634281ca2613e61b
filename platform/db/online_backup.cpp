/*
 * Copies a live database through two raw SQLite handles, one on the source and one on a
 * destination that must not exist yet. copyDatabase() checks both paths, opens the files with
 * openHandle(), runs the whole backup as one step and finishes it before it judges the result. A
 * failure is thrown, and a destination that this call had opened is deleted on the way out.
 */
#include "platform/db/online_backup.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace db {

namespace {

// One raw handle, closed whatever way the copy ends.
struct Handle {
    sqlite3* db = nullptr;
    ~Handle() {
        if (db != nullptr) {
            sqlite3_close_v2(db);
        }
    }
};

void openHandle(Handle& handle, const QString& path, int flags) {
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle.db,
                                   flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the fuller message; it is null
        // when SQLite had no memory for one.
        const QString detail = handle.db != nullptr ? QString::fromUtf8(sqlite3_errmsg(handle.db))
                                                    : QString::fromUtf8(sqlite3_errstr(rc));
        throw DbError(ErrorKind::CannotOpen,
                      QStringLiteral("The file %1 could not be opened: %2").arg(path, detail), rc);
    }
    sqlite3_extended_result_codes(handle.db, 1);
    sqlite3_busy_timeout(handle.db, Connection::kBusyTimeoutMs);
}

}  // namespace

void copyDatabase(const QString& sourcePath, const QString& destPath) {
    if (!QFileInfo(sourcePath).isFile()) {
        throw DbError(ErrorKind::CannotOpen,
                      QStringLiteral("The file %1 does not exist.").arg(sourcePath));
    }
    if (QFileInfo::exists(destPath)) {
        throw DbError(ErrorKind::CannotOpen,
                      QStringLiteral("The file %1 already exists.").arg(destPath));
    }

    // Read-write, never create: a reader that finds a hot journal must be
    // able to roll it back, or the copy would hold the torn transaction.
    Handle source;
    openHandle(source, sourcePath, SQLITE_OPEN_READWRITE);

    bool made = false;
    try {
        Handle dest;
        openHandle(dest, destPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        made = true;

        sqlite3_backup* backup = sqlite3_backup_init(dest.db, "main", source.db, "main");
        if (backup == nullptr) {
            throw errorFromSqlite(dest.db, sqlite3_errcode(dest.db));
        }
        int rc = sqlite3_backup_step(backup, -1);
        // Finish runs whatever the step returned, because it frees the backup. Its own result
        // counts only after SQLITE_DONE, so it cannot hide an error of the step.
        const int finish = sqlite3_backup_finish(backup);
        if (rc == SQLITE_DONE) {
            rc = finish;
        }
        if (rc != SQLITE_OK && rc != SQLITE_DONE) {
            // Extended codes keep the primary code in the low byte: 517 & 0xff gives 5, which is
            // SQLITE_BUSY.
            if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
                throw DbError(ErrorKind::Busy,
                              QStringLiteral("The file %1 stayed locked by another "
                                             "connection; no copy was made.")
                                  .arg(sourcePath),
                              rc);
            }
            throw errorFromSqlite(nullptr, rc);
        }
        // Unlike the v2 form, this close reports a handle that is still in use.
        if (sqlite3_close(dest.db) != SQLITE_OK) {
            throw errorFromSqlite(dest.db, sqlite3_errcode(dest.db));
        }
        dest.db = nullptr;
    } catch (...) {
        // The inner Handle is already destroyed here, so the destination is closed before it is
        // removed.
        if (made) {
            QFile::remove(destPath);
            QFile::remove(destPath + QStringLiteral("-journal"));
        }
        throw;
    }
}

}  // namespace db
