// The archive reader of the restore: a backup archive may come from
// anywhere. Listing and extracting any bytes must not crash, and whatever
// is extracted lands in the chosen folder under the bare name of an entry,
// with no temporary file left behind, there or in the working folder.

#include "tests/fuzz/fuzz_target.h"

#include "platform/zip/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

QTemporaryDir* work = nullptr;
// The working folder while the target runs: a name taken for a path of
// its own (":name" is one to QDir) would land here.
QTemporaryDir* current = nullptr;

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    work = new QTemporaryDir();
    fuzzExpect(work->isValid(), "a temporary folder");
    current = new QTemporaryDir();
    fuzzExpect(current->isValid(), "a working folder");
    std::atexit([] {
        delete work;
        delete current;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QDir root(work->path());
    const QString archivePath = root.filePath(QStringLiteral("in.zqb"));
    const QString out = root.filePath(QStringLiteral("out"));
    {
        QFile f(archivePath);
        fuzzExpect(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "the input is written");
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QDir(out).removeRecursively();

    QList<archive::ZipEntry> entries;
    archive::listArchive(archivePath, &entries);
    QSet<QString> names;
    for (const archive::ZipEntry& e : entries) {
        names.insert(archive::bareEntryName(e.name));
    }

    archive::ZipEvents events;
    events.replaceExisting = [](const QString&) { return true; };
    events.acceptEntry = [](const QString& name) {
        return name.endsWith(QLatin1String("-journal")) ? QStringLiteral("no journal") : QString();
    };
    events.beforeCommit = [&out](const QString& target, const QString& extracted) {
        fuzzExpect(QFileInfo(extracted).absolutePath() == QFileInfo(target).absolutePath(),
                   "an entry is unpacked beside its target");
        fuzzExpect(QFileInfo(target).absolutePath() == QFileInfo(out).absoluteFilePath(),
                   "the target lies in the chosen folder");
        return QString();
    };
    // Only the extraction runs in the empty working folder: the fuzzer's
    // own paths may be relative to the folder it was started in.
    const QString started = QDir::currentPath();
    fuzzExpect(QDir::setCurrent(current->path()), "the working folder is entered");
    const archive::ZipResult result =
        archive::extractArchive(archivePath, out, QStringLiteral("plomvira"), events);
    QDir::setCurrent(started);

    // Nothing outside the chosen folder; in it, nothing but files named
    // after entries (no temporary file left), and after a success exactly
    // the files told.
    QStringList beside = entriesOf(root.path());
    beside.removeAll(QStringLiteral("in.zqb"));
    beside.removeAll(QStringLiteral("out"));
    fuzzExpect(beside.isEmpty(), "nothing is written beside the chosen folder");
    fuzzExpect(entriesOf(current->path()).isEmpty(), "nothing is written in the working folder");
    const QStringList present = entriesOf(out);
    for (const QString& name : present) {
        fuzzExpect(names.contains(name), "a file in the folder is named after an entry");
    }
    if (result.ok()) {
        // Two entries of one bare name make one file.
        QSet<QString> told;
        for (const QString& file : result.files) {
            told.insert(QFileInfo(file).fileName());
        }
        fuzzExpect(QSet<QString>(present.begin(), present.end()) == told,
                   "the folder holds the files told and nothing else");
    }
    return 0;
}
