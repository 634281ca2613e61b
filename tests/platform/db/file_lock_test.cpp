#include "platform/db/file_lock.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>

namespace {

using db::FileLock;
using Mode = db::FileLock::Mode;

class FileLockTest : public ::testing::Test {
  protected:
    QString database() const { return dir.file(QStringLiteral("company.zqv")); }
    testsupport::TempDir dir;
};

TEST_F(FileLockTest, SharedLocksCoexistAndKeepOutTheExclusiveOne) {
    FileLock first(database());
    FileLock second(database());
    ASSERT_TRUE(first.lockShared());
    ASSERT_TRUE(second.lockShared());
    EXPECT_TRUE(QFileInfo::exists(database() + QStringLiteral(".lock")));

    // The failed conversion keeps the shared lock: with the other holder
    // gone, a third connection still cannot have the file alone.
    EXPECT_FALSE(first.lockExclusive());
    EXPECT_EQ(first.mode(), Mode::Shared);
    EXPECT_FALSE(first.errorString().isEmpty());
    second.unlock();
    FileLock third(database());
    EXPECT_FALSE(third.lockExclusive());
    EXPECT_EQ(third.mode(), Mode::None);

    // Alone now, the holder converts its shared lock.
    EXPECT_TRUE(first.lockExclusive());
    EXPECT_EQ(first.mode(), Mode::Exclusive);
}

// The lock file of an opening that failed goes, but only when nobody
// else holds it; then the next one to lock makes it anew.
TEST_F(FileLockTest, ALockFileIsRemovedOnlyWhileNobodyElseHoldsIt) {
    const QString lockFile = database() + QStringLiteral(".lock");
    FileLock holder(database());
    ASSERT_TRUE(holder.lockShared());
    FileLock failed(database());
    ASSERT_TRUE(failed.lockShared());
    EXPECT_FALSE(failed.removeIfUnused());
    EXPECT_TRUE(QFileInfo::exists(lockFile));
    EXPECT_EQ(failed.mode(), Mode::None);
    EXPECT_EQ(holder.mode(), Mode::Shared);

    holder.unlock();
    ASSERT_TRUE(failed.lockShared());
    EXPECT_TRUE(failed.removeIfUnused());
    EXPECT_FALSE(QFileInfo::exists(lockFile));
    EXPECT_EQ(failed.mode(), Mode::None);

    EXPECT_TRUE(holder.lockShared());
    EXPECT_TRUE(QFileInfo::exists(lockFile));
    FileLock other(database());
    EXPECT_FALSE(other.lockExclusive());
}

TEST_F(FileLockTest, ExclusiveLockKeepsEveryoneOutUntilItIsSharedOrReleased) {
    FileLock upgrade(database());
    FileLock workstation(database());
    ASSERT_TRUE(upgrade.lockExclusive());
    EXPECT_FALSE(workstation.lockShared());
    EXPECT_FALSE(workstation.lockExclusive());
    EXPECT_EQ(workstation.mode(), Mode::None);

    // Back to shared in one step: others may open, nobody may have it alone.
    ASSERT_TRUE(upgrade.lockShared());
    EXPECT_TRUE(workstation.lockShared());
    workstation.unlock();
    EXPECT_FALSE(workstation.lockExclusive());

    upgrade.unlock();
    EXPECT_EQ(upgrade.mode(), Mode::None);
    EXPECT_TRUE(workstation.lockExclusive());
}

TEST_F(FileLockTest, ReleasedWithTheObjectAndOnAnotherDatabase) {
    FileLock other(database());
    {
        FileLock held(database());
        ASSERT_TRUE(held.lockShared());
        EXPECT_FALSE(other.lockExclusive());
    }
    EXPECT_TRUE(other.lockExclusive());
    other.unlock();

    FileLock moving(database());
    ASSERT_TRUE(moving.lockShared());
    moving.setDatabase(dir.file(QStringLiteral("other.zqv")));
    EXPECT_EQ(moving.mode(), Mode::None);
    EXPECT_TRUE(other.lockExclusive());
}

TEST_F(FileLockTest, NoLockWhenTheLockFileCannotBeMade) {
    FileLock lock(dir.file(QStringLiteral("missing/company.zqv")));
    EXPECT_FALSE(lock.lockShared());
    EXPECT_EQ(lock.mode(), Mode::None);
    EXPECT_TRUE(lock.errorString().contains(QStringLiteral("missing/company.zqv.lock")));
    FileLock none;
    EXPECT_FALSE(none.lockExclusive());

    // A folder nobody may write to: the refusal is what is told, not the
    // lock file that could not be made there.
    testsupport::ReadOnlyPath readOnly(dir.path());
    if (!readOnly.holds()) {
        GTEST_SKIP() << "permissions do not hold here";
    }
    FileLock locked(database());
    EXPECT_FALSE(locked.lockShared());
    EXPECT_TRUE(locked.errorString().contains(QString::fromLocal8Bit(std::strerror(EACCES))))
        << locked.errorString().toStdString();
}

// Another program that has the file open: it holds a shared lock of its
// own, and it releases it by ending, however it ends.
TEST_F(FileLockTest, AnotherProgramsLockCountsAndDiesWithIt) {
    const QByteArray path = QFile::encodeName(FileLock::lockFileFor(database()));
    int ready[2];
    int finish[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(finish), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls here: the child of a program with threads.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0666);
        struct flock request;
        std::memset(&request, 0, sizeof request);
        request.l_type = F_RDLCK;
        request.l_whence = SEEK_SET;
        const char ok = (fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &request) == 0) ? '1' : '0';
        if (::write(ready[1], &ok, 1) != 1) {
            ::_exit(2);
        }
        char c;
        if (::read(finish[0], &c, 1) < 0) {
            ::_exit(3);
        }
        ::_exit(0);  // no unlock: ending the program must release the lock
    }
    char ok = '0';
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');

    FileLock lock(database());
    EXPECT_FALSE(lock.lockExclusive());
    EXPECT_TRUE(lock.lockShared());

    const char go = 'x';
    ASSERT_EQ(::write(finish[1], &go, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    for (int fd : {ready[0], ready[1], finish[0], finish[1]}) {
        ::close(fd);
    }
    EXPECT_TRUE(lock.lockExclusive());
}

}  // namespace
