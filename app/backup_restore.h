#pragma once

// The backup of the open company file into a ".zqb" archive and the
// restore of such an archive into a folder, without their windows: the
// windows collect the paths, disable their controls, feed the progress bar
// and call these. Every message goes through the message boxes.

#include <QString>

#include <functional>

class TLog;
class TPaths;
class Tdm;

// What the windows give a run: the progress bar and the user's wish to
// stop (polled while the archive is written or read).
struct TArchiveFeedback {
    std::function<void(int percent)> Progress;
    std::function<bool()> CancelRequested;
};

// Whether `path` names a file: not blank, not only a folder.
bool HasFileNamePart(const QString& path);
// What both windows say when it does not.
QString InvalidBackupFileNameText();

// The path the backup window's browse button puts into its edit: blanks
// and control characters trimmed, the extension replaced by ".zqb"; empty
// when nothing is left.
QString BackupPathFromDialog(const QString& chosen);

// The archive a typed path names: blanks trimmed, and ".zqb" added to a
// file name typed without an extension (one with another extension keeps
// it).
QString BackupPathTyped(const QString& typed);

enum class TBackupResult {
    InvalidFileName,  // told; nothing else happened (no audit event)
    Refused,          // the path is the company file itself; told
    Declined,         // the user kept the existing file
    Succeeded,
    Aborted,
    Failed,  // told with the reason
};

struct TBackupRequest {
    QString Path;  // as typed
    // The "/B" start: nothing is reopened afterwards and no audit event is
    // written (the program ends when the window closes).
    bool CommandLineMode = false;
    // The module shown, whose tables are reopened with the others.
    int ActiveModule = 0;
    QString Password;
};

// Backs up the company file AppPaths().DataFile into request.Path:
// asks before an existing archive is replaced, disconnects the company
// file, packs a consistent copy of it (other workstations may write
// meanwhile), tells the outcome, then (menu mode) reconnects and reopens
// the tables and writes audit event 17. The previous archive stays as it
// was until the new one is complete. An error is passed on after the
// reopening and the audit event.
TBackupResult BackupCompanyFile(Tdm& data, const TPaths& paths, TLog& log,
                                const TBackupRequest& request,
                                const TArchiveFeedback& feedback = {});

enum class TRestoreResult {
    InvalidFileName,  // told
    NotAFolder,       // the destination is a file; told, nothing written
    Refused,          // a file to replace is open here or on another workstation; told
    Succeeded,
    Aborted,
    Silent,  // nothing was written and nothing is told (the user kept the existing file)
    Failed,  // told with the reason
};

// Why `destFolder` cannot take a restore (it is a file); empty when it
// can: a folder, or a path where a folder can still be made.
QString RestoreDestinationProblem(const QString& destFolder);

// Unpacks the archive `source` into `destFolder`, each file under its bare
// name there (never a path taken from the archive), asking before an
// existing file is replaced. A folder that does not exist yet is made; a
// destination that is a file is refused. A file that is open, in this program
// (`openCompanyFile`) or on another workstation, is never replaced. Tells
// the outcome. The open company file stays open.
TRestoreResult RestoreBackupFile(const QString& source, const QString& destFolder,
                                 const QString& password, const QString& openCompanyFile,
                                 const TArchiveFeedback& feedback = {});
