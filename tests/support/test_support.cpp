/*
 * Helpers for temporary folders, read-only paths and money in tests. ReadOnlyPath changes
 * permissions and, for root, the thread's capabilities, then measures whether that worked; its
 * destructor undoes both. A failed check in TempDir or money marks the test failed but lets it run
 * on.
 */
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Raises or lowers CAP_DAC_OVERRIDE in the calling thread's effective set.
bool setPermissionOverride(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    // capset replaces the whole sets, so the present ones are read first and one bit is changed.
    if (::syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    const __u32 bit = 1u << CAP_DAC_OVERRIDE;
    if (on) {
        // Masked by the permitted set, as the kernel refuses to raise a right outside it.
        data[0].effective |= data[0].permitted & bit;
    } else {
        data[0].effective &= ~bit;
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

namespace testsupport {

TempDir::TempDir() {
    EXPECT_TRUE(dir_.isValid()) << "cannot create a temporary folder";
}

ReadOnlyPath::ReadOnlyPath(const QString& path) : path_(path), before_(QFile::permissions(path)) {
    QFile::setPermissions(path, before_ & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                            QFileDevice::WriteGroup | QFileDevice::WriteOther));
    if (::geteuid() == 0) {
        dropped_ = setPermissionOverride(false);
    }
    // AT_EACCESS asks by the effective rights; a plain access check for root goes by the permitted
    // set, which still has the override.
    holds_ = ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0;
}

ReadOnlyPath::~ReadOnlyPath() {
    // Capabilities belong to a thread, so the object must be destroyed on the thread that made it.
    if (dropped_) {
        setPermissionOverride(true);
    }
    QFile::setPermissions(path_, before_);
}

}  // namespace testsupport

namespace testsupport {

db::Currency money(const char* text) {
    db::Currency c;
    EXPECT_TRUE(db::Currency::parse(QString::fromLatin1(text), &c)) << text;
    return c;
}

}  // namespace testsupport
