#pragma once

#include "platform/db/currency.h"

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

}  // namespace testsupport
