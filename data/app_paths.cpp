/*
 * Derives the folder layout from the program file and the user's data folder, then makes the
 * temporary folder, all in the constructor. The company file fields stay empty until SetDataFile()
 * fills them. The mail folder and the system database are only named at construction; the Ensure
 * methods create them on disk when called.
 */
#include "data/app_paths.h"

#include "data/exceptions.h"
#include "data/utilities.h"
#include "platform/os/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QString kSystemDatabaseName = QStringLiteral("zqvsys.zqt");

}  // namespace

TPaths::TPaths(const QString& programFile, const QString& userDataFolder) {
    const QFileInfo program(programFile);
    ProgramFile = program.absoluteFilePath();
    // For /opt/app/prog this gives /opt/app/, and SystemFolder becomes /opt/app/System/, so it
    // must be set before the fields built on it.
    ExeFolder = os::withTrailingSeparator(program.absolutePath());
    HelpFolder = ExeFolder + QStringLiteral("Help/");
    SystemFolder = ExeFolder + QStringLiteral("System/");
    TemplateFile = SystemFolder + QStringLiteral("zqv.zqt");
    InfoFile = ExeFolder + QStringLiteral("Info/Info.zqi");
    UserDataFolder = os::withTrailingSeparator(QDir(userDataFolder).absolutePath());
    SystemDatabase = UserDataFolder + kSystemDatabaseName;
    MailFolder = UserDataFolder + QStringLiteral("Mail/");

    // A folder of our own with an unpredictable name and owner-only access:
    // other users cannot plant or read files in it.
    temp_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tallivex-XXXXXX"));
    if (!temp_->isValid()) {
        throw EValdermok(QStringLiteral("Cannot create file %1").arg(temp_->path()));
    }
    TempFolder = os::withTrailingSeparator(temp_->path());
}

// QTemporaryDir is a complete type here; destroying temp_ deletes the folder with its contents.
TPaths::~TPaths() = default;

std::unique_ptr<TPaths> TPaths::ForProgram() {
    // The application object must exist first, since applicationFilePath() relies on it.
    return std::make_unique<TPaths>(
        QCoreApplication::applicationFilePath(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

void TPaths::SetDataFile(const QString& path) {
    const QFileInfo file(path);
    DataFile = path;
    // The folder is made absolute while DataFile keeps the path as given: data/a.zqt stays so, but
    // DataFolder ends in /data/.
    DataFolder = os::withTrailingSeparator(file.absolutePath());
    DataName = file.fileName();
}

QString TPaths::EnsureMailFolder() const {
    if (!os::makePrivateFolder(MailFolder)) {
        throw EValdermok(QStringLiteral("Cannot create folder %1").arg(MailFolder));
    }
    return MailFolder;
}

void TPaths::PruneMailFolder(int days) const {
    os::removeFilesOlderThan(MailFolder, days);
}

QString TPaths::EnsureSystemDatabase() const {
    if (!QFileInfo::exists(SystemDatabase)) {
        CopyFileTo(SystemFolder + kSystemDatabaseName, SystemDatabase);
    }
    return SystemDatabase;
}
