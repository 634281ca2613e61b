/*
 * Works out folder paths from the environment, the running program and Qt's standard locations,
 * and does small chores on folders: creating them, clearing out old files, choosing where a dialog
 * opens. The XDG lookups go through two helpers that accept only absolute paths from a variable
 * and otherwise use a default. The variables are read anew on each call, so a change in the
 * environment shows at once.
 */
#include "platform/os/folders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace os {

namespace {

QString absoluteFromEnvironment(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    // The XDG rules ignore relative paths.
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
        return QDir::cleanPath(value);
    }
    return QDir::cleanPath(fallback);
}

// Keeps the order of the variable and drops relative entries one by one:
// "/opt/share:rel:/usr/share/" gives "/opt/share" and "/usr/share". The fallback is taken only
// when no absolute entry is left.
QStringList absoluteListFromEnvironment(const char* variable, const QStringList& fallback) {
    QStringList out;
    for (const QString& dir : qEnvironmentVariable(variable).split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir)) {
            out << QDir::cleanPath(dir);
        }
    }
    return out.isEmpty() ? fallback : out;
}

}  // namespace

QString withTrailingSeparator(const QString& folder) {
    // An empty name stays empty, since adding "/" would turn it into the root folder.
    if (folder.isEmpty() || folder.endsWith(u'/')) {
        return folder;
    }
    return folder + u'/';
}

QString programFolder() {
    return withTrailingSeparator(QCoreApplication::applicationDirPath());
}

QString xdgDataHome() {
    return absoluteFromEnvironment("XDG_DATA_HOME",
                                   QDir::homePath() + QStringLiteral("/.local/share"));
}

QString xdgConfigHome() {
    return absoluteFromEnvironment("XDG_CONFIG_HOME",
                                   QDir::homePath() + QStringLiteral("/.config"));
}

QStringList xdgDataDirs() {
    return absoluteListFromEnvironment(
        "XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
}

QStringList xdgConfigDirs() {
    return absoluteListFromEnvironment("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
}

QString runtimeFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

bool makePrivateFolder(const QString& folder) {
    if (!QDir().mkpath(folder)) {
        return false;
    }
    // mkpath also succeeds for a folder that exists already, so the mode is set in both cases.
    // Parents made on the way keep their default permissions.
    return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

int removeFilesOlderThan(const QString& folder, int days) {
    const QDateTime limit = QDateTime::currentDateTime().addDays(-days);
    int removed = 0;
    // Hidden files are included, links are not. A file that cannot be removed is not counted and
    // does not stop the loop.
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        if (file.lastModified() < limit && QFile::remove(file.absoluteFilePath())) {
            ++removed;
        }
    }
    return removed;
}

QString dialogFolder(const QStringList& preferred) {
    for (const QString& given : preferred) {
        const QString path = given.trimmed();
        if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
            continue;
        }
        // A file's folder, or the folder itself; a path not made yet
        // opens at the nearest folder above it that exists.
        QFileInfo info(QDir::cleanPath(path));
        QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
        // For "/home/u/new/a.pdf" with no "new" there, the search starts at "/home/u/new" and
        // climbs to "/home/u". The root is its own parent, so up == folder ends the climb.
        while (!QFileInfo(folder).isDir()) {
            const QString up = QFileInfo(folder).absolutePath();
            if (up == folder) {
                break;
            }
            folder = up;
        }
        if (QFileInfo(folder).isDir()) {
            return folder;
        }
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) {
        return documents;
    }
    return QDir::homePath();
}

}  // namespace os
