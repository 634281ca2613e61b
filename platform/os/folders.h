#pragma once

#include <QString>
#include <QStringList>

namespace os {

// Folder names end with a separator so that a file name can be appended
// directly, as the program's paths always were.
QString withTrailingSeparator(const QString& folder);

// The folder of the running program file, with a trailing separator.
QString programFolder();

// The user's XDG folders as the environment gives them now
// ($XDG_DATA_HOME, else ~/.local/share; $XDG_CONFIG_HOME, else ~/.config),
// without a trailing separator.
QString xdgDataHome();
QString xdgConfigHome();
// $XDG_DATA_DIRS / $XDG_CONFIG_DIRS with their defaults.
QStringList xdgDataDirs();
QStringList xdgConfigDirs();

// Makes `folder` (and its parents) when missing and gives it to its owner
// alone (mode 0700, whatever it had). False when it cannot be made so.
bool makePrivateFolder(const QString& folder);

// Removes the files directly in `folder` last written more than `days`
// days ago (sub-folders and their files are left alone). Returns how many
// were removed.
int removeFilesOlderThan(const QString& folder, int days);

// The folder a file dialog opens in: for the first of `preferred` that is
// an absolute path (of a file or a folder, made or not yet), its nearest
// folder that exists; else the user's documents folder, else the home
// folder. Never the process's working folder, which means nothing to the
// user (a dialog given no folder opens there).
QString dialogFolder(const QStringList& preferred = {});

// A private folder for sockets and lock files of this user
// ($XDG_RUNTIME_DIR, which only the user can enter); empty when there is none.
QString runtimeFolder();

}  // namespace os
