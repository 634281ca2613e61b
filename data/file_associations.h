#pragma once

#include <QByteArray>
#include <QString>

#include <set>
#include <vector>

namespace os {
class SettingsStore;
}

// The program's three file types.
enum class TFileType { Data, Backup, Template };

struct TFileTypeInfo {
    TFileType type;
    QString extension;   // ".zqv"
    QString typeName;    // "Valdermok Tallivex": the class name, and the type's name on the desktop
    QString mimeType;    // "application/x-valdermok-tallivex-data"
    QString subClassOf;  // what the file is underneath (an SQLite database, a zip archive)
    bool opensInProgram;  // the program opens it (it has an Open command)
    QString iconName() const;
};

// Data (".zqv"), backup (".zqb"), template (".zqt"), in the order the
// start-up check handles them.
const std::vector<TFileTypeInfo>& FileTypes();
const TFileTypeInfo& FileTypeInfo(TFileType type);
// The type whose extension key `key` is (".zqv", any letter case), or nullptr.
const TFileTypeInfo* FileTypeOfExtensionKey(const QString& key);

// The question of the association prompt: "Do you wish to associate all
// files with extension ".zqv" to" a line break and "Valdermok Tallivex 2001?".
QString AssociationQuestion(TFileType type);

// The prompt that the start-up check (TRegEdit::RegisterFileTypes) shows
// for a type that another program holds. The association window
// implements it (it sets itself up for the type, shows itself modally and
// stores the "AssociateRegistry" answer its check box gives); tests answer
// from a script.
class TAssociationPrompt {
  public:
    // Modal results of the prompt's buttons.
    enum Result { mrYes = 6, mrNo = 7, mrNoToAll = 9, mrYesToAll = 10 };

    virtual ~TAssociationPrompt() = default;
    // Returns one of the results above.
    virtual int Ask(TFileType type) = 0;
};

// A stand-in for the association window: asks AssociationQuestion through
// AskYesNo (Yes or No; the stored answer is left alone).
class TMessageBoxAssociationPrompt : public TAssociationPrompt {
  public:
    int Ask(TFileType type) override;
};

// The desktop side of the file associations. The classes root of the old
// program (where file types were registered) is kept as values in the
// settings file; this class makes the user's XDG desktop say the same:
//
// - every type whose extension key holds its type name is declared in the
//   MIME package "valdermok-tallivex" under $XDG_DATA_HOME/mime/packages,
//   with its glob, its type name as the comment and its icon;
// - the data type's Open command (else the backup type's) becomes the
//   desktop entry valdermok-tallivex.desktop, whose MimeType lists the
//   declared types the program opens;
// - the types whose extension key was written are made (or, when it was
//   written with another value, no longer made) defaults of that entry in
//   $XDG_CONFIG_HOME/mimeapps.list.
//
// The XDG folders are read from the environment at every call.
class TDesktopAssociations {
  public:
    static const QString PackageName;     // "valdermok-tallivex"
    static const QString DesktopEntryId;  // "valdermok-tallivex"
    static const QString AppIconName;     // "valdermok-tallivex"

    // Applies the classes-root values of `classes` to the desktop. Default
    // applications change only for `changedTypes`, so a type the user left
    // to another program stays with it.
    bool apply(const os::SettingsStore& classes, const std::set<TFileType>& changedTypes) const;

    // True while the desktop still gives `type` to this program: the MIME
    // package declares it and, for a type the program opens, the user's
    // default application for it is this program's entry.
    bool isOurs(TFileType type) const;

    // Where the icon of a type is installed (the DefaultIcon value).
    QString iconFile(TFileType type) const;
    QString desktopFile() const;

    static QByteArray typeIconSvg(TFileType type);
    static QByteArray appIconSvg();
};
