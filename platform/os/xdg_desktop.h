#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace os {

// A file type as a shared-mime-info package declares it.
struct MimeTypeInfo {
    QString name;        // "application/x-example-data"
    QString comment;     // shown by file managers as the type's name
    QString glob;        // "*.exd"
    QString icon;        // icon name, empty for the default derived from `name`
    QString subClassOf;  // a parent type, empty for none
    friend bool operator==(const MimeTypeInfo&, const MimeTypeInfo&) = default;
};

// A desktop entry of type Application.
struct DesktopEntry {
    QString id;  // file name without ".desktop"
    QString name;
    QString comment;
    QStringList exec;  // program and arguments, field codes such as %f included
    QString icon;
    QStringList mimeTypes;
    QStringList categories;
};

// The user's side of the XDG desktop: MIME packages, desktop entries,
// icons and default applications, under $XDG_DATA_HOME and
// $XDG_CONFIG_HOME as the environment gives them when the object is made.
// Files are replaced whole (written beside and renamed over) and only when
// their content changes; helper programs run with argument lists.
class XdgDesktop {
  public:
    XdgDesktop();
    XdgDesktop(const QString& dataHome, const QString& configHome);

    QString dataHome() const { return dataHome_; }
    QString configHome() const { return configHome_; }

    // ---- MIME package <dataHome>/mime/packages/<package>.xml
    QString mimePackageFile(const QString& package) const;
    // Writes the package (removes it when `types` is empty) and refreshes
    // the user's MIME database when anything changed. False on a failed
    // write; a missing update-mime-database is not a failure (readers then
    // parse the packages themselves).
    bool writeMimePackage(const QString& package, const std::vector<MimeTypeInfo>& types);
    // The types the package declares (empty when it is missing or unreadable).
    std::vector<MimeTypeInfo> readMimePackage(const QString& package) const;
    static QByteArray mimePackageXml(const std::vector<MimeTypeInfo>& types);
    bool refreshMimeDatabase() const;

    // ---- desktop entry <dataHome>/applications/<id>.desktop
    QString desktopFile(const QString& id) const;
    bool writeDesktopEntry(const DesktopEntry& entry);
    bool removeDesktopEntry(const QString& id);
    static QByteArray desktopEntryText(const DesktopEntry& entry);
    // The Exec value for a program and its arguments: arguments that need it
    // are quoted and escaped by the rules of the desktop entry format.
    static QString execLine(const QStringList& arguments);
    // Splits an Exec value back into arguments (the inverse of execLine).
    static QStringList splitExecLine(const QString& exec);

    // ---- icons <dataHome>/icons/hicolor/scalable/<context>/<name>.svg
    QString iconFile(const QString& name, const QString& context) const;
    bool installIcon(const QString& name, const QString& context, const QByteArray& svg);

    // ---- default applications ([Default Applications] of mimeapps.list)
    // The desktop entry the user's lists name first for `mimeType` and that
    // is installed, looked up in the order of the XDG rules; empty for none.
    QString defaultApplication(const QString& mimeType) const;
    // Every installed desktop entry that opens `mimeType`: those of the
    // lists' added associations and of the desktop databases
    // (mimeinfo.cache, as update-desktop-database writes it), defaults or not.
    QStringList associatedApplications(const QString& mimeType) const;
    // Makes `desktopId` ("example.desktop") the default for each type, with
    // xdg-mime when it is installed, else by editing the user's list.
    bool setDefaultApplication(const QString& desktopId, const QStringList& mimeTypes);
    // Removes `desktopId` from the user's default entry of `mimeType`.
    bool clearDefaultApplication(const QString& desktopId, const QString& mimeType);
    QString userMimeAppsList() const;

    // Writes `content` to `path` unless it already holds exactly that;
    // `changed` tells whether it wrote. Missing folders are created.
    static bool writeFileIfChanged(const QString& path, const QByteArray& content,
                                   bool* changed = nullptr);

  private:
    bool desktopEntryInstalled(const QString& desktopId) const;
    bool editUserDefaults(const QString& mimeType, const QString& desktopId, bool add);

    QString dataHome_;
    QString configHome_;
};

}  // namespace os
