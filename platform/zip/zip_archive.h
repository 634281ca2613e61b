#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// One-file, password-protected zip archives: the backup of a data file and
// its restore. New archives are encrypted with AES-256; archives encrypted
// with the traditional PKWARE scheme (what older tools wrote) are read too.
//
// Every run is synchronous and calls its events on the calling thread, so a
// window that wants to repaint its progress bar or see a click on its Cancel
// button processes events inside the progress or cancel callback.
//
// A file is never written in place: the new content goes to a temporary file
// beside the target, which is renamed over the target only once it is
// complete, so a failed or cancelled run leaves the previous file as it was.
//
// The password is the caller's: the application passes its "ArchivePassword"
// setting, whose default "plomvira" is the password every earlier backup was
// made with, so that those archives keep opening.
namespace archive {

enum class ZipStatus {
    Success,  // the work was done
    Aborted,  // the cancel callback asked to stop; nothing was written
    Silent,   // nothing was written, and every file left out was announced by the skip event
    Failed,   // an error; `ZipResult::message` says what went wrong
};

// Lets a caller react to a kind of failure without reading the message.
enum class ZipError {
    None,
    WrongPassword,   // no password, or the wrong one, for an encrypted entry
    SourceUnusable,  // the file to pack is missing, not a plain file or unreadable
    BadArchive,      // missing, not a zip archive, damaged, or holds no file
    Unsupported,     // a compression or encryption method this build cannot read
    CannotWrite,     // the target folder or file cannot be written
    Other,
};

struct ZipResult {
    ZipStatus status = ZipStatus::Success;
    ZipError error = ZipError::None;
    QString message;    // the text to show for Failed; empty otherwise
    QStringList files;  // the files written: the archive, or the extracted files

    bool ok() const { return status == ZipStatus::Success; }
};

enum class SkipReason {
    Declined,    // the target exists and the replace event said to keep it
    UnsafeName,  // the entry's name has no usable file name part ("", ".", "..", "dir/")
    Refused,     // acceptEntry or beforeCommit gave a reason to leave it out
};

struct ZipEvents {
    // Fraction of the work done, from 0 to 1, rising.
    std::function<void(double fraction)> progress;
    // Polled while the work runs; true stops it with ZipStatus::Aborted.
    std::function<bool()> cancelRequested;
    // The target file already exists: true replaces it, false keeps it (and
    // the file is skipped). Unset, existing files are kept.
    std::function<bool(const QString& targetPath)> replaceExisting;
    // A file was left out; `name` is the target path, or the entry's name
    // when it had no usable file name; `reason` says why, `text` in words.
    std::function<void(const QString& name, SkipReason reason, const QString& text)> skipped;

    // Extracting only. Asked with the bare name of each file entry before
    // anything is done for it: a non-empty text leaves the entry out
    // (SkipReason::Refused, with that text). Unset, every entry is taken.
    std::function<QString(const QString& bareName)> acceptEntry;
    // Extracting only. The entry is complete in `extracted`, a temporary
    // file beside `target`, which it is about to replace or become: a
    // non-empty text leaves it out (the temporary file is removed;
    // SkipReason::Refused with that text). The place to look into what an
    // archive holds before it replaces anything.
    std::function<QString(const QString& target, const QString& extracted)> beforeCommit;
};

struct CreateOptions {
    QString entryName;         // the name inside the archive; empty: the source's file name
    int compressionLevel = 9;  // deflate, 1 (fast) to 9 (small)
};

// Packs `sourceFile` alone into `archivePath` as one entry named by its bare
// file name (or `options.entryName`, of which only the file name part is
// kept), deflated and, when `password` is not empty, encrypted with AES-256.
// An existing archive is replaced only when `events.replaceExisting` agrees
// (else Silent); it stays untouched until the new archive is complete.
ZipResult createArchive(const QString& archivePath, const QString& sourceFile,
                        const QString& password, const ZipEvents& events = {},
                        const CreateOptions& options = {});

enum class EntryEncryption { None, TraditionalPkware, Aes128, Aes192, Aes256, Other };

struct ZipEntry {
    QString name;  // as stored, which may include a path
    qint64 size = 0;
    qint64 compressedSize = 0;
    QDateTime modified;
    EntryEncryption encryption = EntryEncryption::None;
    bool isDirectory = false;
};

// Reads the table of contents; listing needs no password.
ZipResult listArchive(const QString& archivePath, QList<ZipEntry>* entries);

// Extracts every file entry of `archivePath` into `destFolder` (made when
// missing), each under the file name part of its entry name only: a path
// stored in the archive, "../" and absolute names included, is never
// followed. An existing file is replaced only when `events.replaceExisting`
// agrees. A wrong password writes nothing and fails with WrongPassword; an
// entry larger than the room left in the folder fails with CannotWrite
// before anything of it is written.
ZipResult extractArchive(const QString& archivePath, const QString& destFolder,
                         const QString& password, const ZipEvents& events = {});

// The name an entry is extracted under: the part after the last '/' or '\';
// empty when that part is empty, "." or "..".
QString bareEntryName(const QString& entryName);

namespace detail {
// For tests: what a run does at a moment no test could meet by timing.
struct TestSeams {
    // Called the moment a restore's temporary file has its name in the
    // folder, with its path.
    std::function<void(const QString& path)> restoreFileNamed;
    // Restores make their temporary files as on a file system without
    // files that have no name.
    bool namedFilesOnly = false;
};
TestSeams& testSeams();
}  // namespace detail

}  // namespace archive
