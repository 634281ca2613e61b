#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Plain zip files of several entries made in memory: the containers of
// office documents. No password, no folders of the disk involved.
namespace archive {

struct ZipMember {
    QString name;  // the path inside the archive, "/" between its parts
    QByteArray data;
    // Stored as is instead of deflated (a format may ask for an entry that
    // a reader finds without inflating, such as a "mimetype" first).
    bool stored = false;
};

// The bytes of a zip file holding `members` in their order; empty with a
// reason in `error` when one cannot be made (an empty or duplicate name).
QByteArray zipBytes(const std::vector<ZipMember>& members, QString* error = nullptr);

// Writes `bytes` to `path` under a temporary name beside it and renames it
// only once complete; false with a reason.
bool writeFileReplacing(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Writes the zip file to `path` under a temporary name beside it and
// renames it only once complete, so a failure leaves nothing half written;
// false with a reason.
bool writeZipFile(const QString& path, const std::vector<ZipMember>& members,
                  QString* error = nullptr);

}  // namespace archive
