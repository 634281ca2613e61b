#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

// The folder layout of the installation and the current company file
// (global instance AppPaths(), owned by the AppContext).
//
// Folder fields end with "/". The program's folder may be read-only once
// installed, so what the program writes lives elsewhere: the system
// database is a per-user copy in the user's data folder, and temporary
// files go to a private folder made at start-up and removed at exit.
class TPaths {
  public:
    // `programFile`: the running program (its folder holds Help/, System/
    // and Info/). `userDataFolder`: the user's data folder for this program.
    // Creates the private temporary folder; raises EValdermok when it
    // cannot.
    TPaths(const QString& programFile, const QString& userDataFolder);
    ~TPaths();
    TPaths(const TPaths&) = delete;
    TPaths& operator=(const TPaths&) = delete;

    // For the running program: its own file and the user's application
    // data folder (QStandardPaths::AppDataLocation).
    static std::unique_ptr<TPaths> ForProgram();

    QString DataFolder;    // folder of the current company file (set by SetDataFile)
    QString ExeFolder;     // folder of the program file
    QString HelpFolder;    // ExeFolder + "Help/"
    QString DataFile;      // full path of the current company file
    QString DataName;      // its file name, shown in captions
    QString SystemFolder;  // ExeFolder + "System/": the shipped template and system database
    QString TemplateFile;  // ExeFolder + "System/zqv.zqt"
    QString TempFolder;    // the private temporary folder of this run
    // UserDataFolder + "Mail/": the files handed to the mail program. They
    // must outlive the run (a message may be sent after the program has
    // ended), so they are not in TempFolder; the user's alone.
    QString MailFolder;

    QString ProgramFile;     // the program file itself (file associations start it)
    QString InfoFile;        // ExeFolder + "Info/Info.zqi"
    QString UserDataFolder;  // the user's data folder for this program
    QString SystemDatabase;  // UserDataFolder + "zqvsys.zqt": the system database in use

    void SetDataFile(const QString& path);

    // Copies the shipped system database into the user's data folder when
    // the user has none yet, and returns SystemDatabase. A user's copy is
    // never replaced. Raises EValdermok when the copy fails.
    QString EnsureSystemDatabase() const;

    // Makes MailFolder when missing (the user's alone, mode 0700) and
    // returns it; raises EValdermok when it cannot.
    QString EnsureMailFolder() const;
    // Removes the files of MailFolder older than `days` days (at start-up:
    // a message is sent within days, or not at all).
    void PruneMailFolder(int days = MailFileDays) const;
    static constexpr int MailFileDays = 14;

    // The private temporary folder (GetTempFolder of the old program).
    QString GetTempFolder() const { return TempFolder; }

  private:
    std::unique_ptr<QTemporaryDir> temp_;
};
