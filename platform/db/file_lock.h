#pragma once

#include <QString>

namespace db {

// A lock file beside a database file that tells who has the database open.
//
// SQLite's own locks last only as long as a transaction: a connection that
// is open but idle leaves no trace in them, so nothing in the database file
// tells whether another workstation is using it. Every connection that
// keeps a database open therefore holds a shared lock on "<database>.lock",
// and work that must have the file to itself (a change of the schema,
// putting back a copy of the file) takes the lock exclusively, which
// succeeds only while nobody else holds it in either mode.
//
// The locks are advisory locks of the operating system owned by this
// object's open file (not by the process), so two objects in one process
// exclude each other as two programs do, and a program that ends for any
// reason releases its locks. A lock file that nobody holds tells nothing,
// as no lock file does: the last program to close the database cleanly
// removes it, as does an opening that failed (removeIfUnused), and one
// left by a program that ended otherwise is simply locked again. A program
// that locks a lock file checks that it is still the file of that name,
// and locks the new one when it is not, so that no two programs ever hold
// locks on two different files.
//
// Every call returns at once; none waits for another holder.
class FileLock {
  public:
    enum class Mode { None, Shared, Exclusive };

    FileLock() = default;
    explicit FileLock(const QString& databasePath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // The lock file of a database file.
    static QString lockFileFor(const QString& databasePath);

    // Which database the lock is for; a lock held for another is released.
    void setDatabase(const QString& databasePath);
    const QString& lockFile() const { return lockFile_; }

    // Takes or keeps a shared lock; an exclusive lock of this object
    // becomes shared in one step. False while another holds the lock
    // exclusively, or when the lock file cannot be opened (errorString()).
    bool lockShared();
    // Takes the lock exclusively; a shared lock of this object becomes
    // exclusive in one step, so nobody can slip in between. False while
    // anybody else holds the lock in either mode; a shared lock held before
    // is then kept.
    bool lockExclusive();
    // Releases whatever this object holds.
    void unlock();
    // Releases whatever this object holds and removes the lock file, unless
    // anybody else holds a lock on it (false then, and the file stays).
    bool removeIfUnused();

    Mode mode() const { return mode_; }
    // Why the last call failed.
    const QString& errorString() const { return error_; }
    // The last call failed because another holder's lock stood in the way
    // (rather than because the lock file could not be used).
    bool heldElsewhere() const { return heldElsewhere_; }

  private:
    bool openFile();
    bool setLock(short type);
    // Takes the lock of `type` as `mode`: a lock newly taken is on the
    // file that still has the lock file's name.
    bool take(short type, Mode mode);
    bool stillNamed() const;

    QString lockFile_;
    int fd_ = -1;
    Mode mode_ = Mode::None;
    QString error_;
    bool heldElsewhere_ = false;
};

}  // namespace db
