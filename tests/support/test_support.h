#pragma once

#include "platform/db/currency.h"

#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Readable values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace testsupport {

// Money from its text ("1.5", "-0.0001"); a text that is no amount fails
// the test.
db::Currency money(const char* text);

// A private temporary folder removed when the test ends.
class TempDir {
  public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
};

// Makes a file or folder read-only (every write bit cleared) for the life
// of the object. Root writes through permissions, so the test's thread also
// gives up that right (CAP_DAC_OVERRIDE of its effective set) meanwhile;
// it stays permitted and comes back with the permissions.
class ReadOnlyPath {
  public:
    explicit ReadOnlyPath(const QString& path);
    ~ReadOnlyPath();
    ReadOnlyPath(const ReadOnlyPath&) = delete;
    ReadOnlyPath& operator=(const ReadOnlyPath&) = delete;

    // False when the path could still be written (the test should skip).
    bool holds() const { return holds_; }

  private:
    QString path_;
    QFileDevice::Permissions before_;
    bool dropped_ = false;
    bool holds_ = false;
};

}  // namespace testsupport
