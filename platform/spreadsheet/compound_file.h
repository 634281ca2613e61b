#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace spreadsheet {

// A compound document (the OLE2 "structured storage" container that .xls,
// .doc and .msg files are made of), version 3 with 512-byte sectors, holding
// streams in its root storage. Streams below 4096 bytes go to the mini
// stream as the format requires; large files get DIFAT sectors.
class CompoundFile {
  public:
    // Names are at most 31 characters and unique without regard to case.
    void addStream(const QString& name, QByteArray data);

    QByteArray toBytes() const;
    bool save(const QString& path, QString* error = nullptr) const;

  private:
    std::vector<std::pair<QString, QByteArray>> streams_;
};

}  // namespace spreadsheet
