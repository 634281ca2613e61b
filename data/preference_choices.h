#pragma once

// What the preferences module shows and saves, apart from its widgets: the
// choices read from the settings, saving them, the file associations it
// writes and its edits of the background pictures.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>

namespace db {
class DataSet;
}
class TRegEdit;
class Tdm;

// The "File Associations" page.
struct TAssociationChoices {
    // "Always perform check on program Startup.": the stored answer
    // "AssociateRegistry" is "N" (ask at start-up).
    bool AlwaysCheck = false;
    // One per file type in the order of FileTypes() (data, backup,
    // template): the extension belongs to the program.
    std::array<bool, 3> Associate{};
};

TAssociationChoices ReadAssociationChoices(const TRegEdit& settings);

// Writes the stored answer ("N" when AlwaysCheck, else "Y") and, for each
// type, its extension's type name with its Open command (unquoted %1; the
// data and backup types) and its icon, or for a type not ticked an empty
// extension value; then the desktop is brought in line once.
void WriteAssociationChoices(TRegEdit& settings, const TAssociationChoices& choices);

// Everything the module's controls show.
struct TPreferenceChoices {
    // Every column of preferenceFlagNames(), by name.
    QHash<QString, bool> Flags;
    bool NoBackground = false;
    // 0 none, 1 centre, 2 stretch, 3 tile; -1 when no tile mode is chosen
    // (the stored one is kept).
    int TileMode = -1;
    bool FlatToolbar = true;
    TAssociationChoices Associations;
};

// The choices as the settings hold them now.
TPreferenceChoices ReadPreferenceChoices(const TRegEdit& settings);

// Saves the choices: the file associations, the Preference flags, fill
// style (0 with "No background", else 3) and tile mode, the toolbar style
// (stored, and applied through ApplyToolbarStyle), then the Preference row,
// the per-user settings and the buffered background changes (SavePreferences)
// and the selected picture reloaded (LoadBackground). Database errors raise.
void SavePreferenceChoices(TRegEdit& settings, Tdm& data, const TPreferenceChoices& choices);

// ---- the background pictures (table Background of the system database,
// batch: written by saving)

// Makes the current row the only selected one; the current row stays.
void SelectBackgroundRow(db::DataSet& back);
// Appends a picture (the file's bytes) and selects it.
void AddBackgroundPicture(db::DataSet& back, const QByteArray& picture);
// Deletes the current row; when it was the selected one, the first of the
// rows left becomes selected. Nothing happens on an empty table.
void RemoveBackgroundRow(db::DataSet& back);
