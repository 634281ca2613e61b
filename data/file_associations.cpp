/*
 * Carries the file type registrations kept in the settings over to the user's XDG desktop, and
 * checks whether the desktop still agrees with them. One table describes the file types, and the
 * rest looks up extensions, type names, MIME types and icon names there. Applying reads the
 * settings and writes the icons, the MIME package, the desktop entry and then the default
 * applications. The check goes the other way and reads only the desktop.
 */
#include "data/file_associations.h"

#include "data/messages.h"
#include "platform/os/settings_store.h"
#include "platform/os/xdg_desktop.h"

#include <QFileInfo>
#include <QProcess>

const QString TDesktopAssociations::PackageName = QStringLiteral("valdermok-tallivex");
const QString TDesktopAssociations::DesktopEntryId = QStringLiteral("valdermok-tallivex");
const QString TDesktopAssociations::AppIconName = QStringLiteral("valdermok-tallivex");

namespace {

// The first part of each key is the typeName of the data or backup row in FileTypes(), so a
// renamed type needs its key renamed as well.
const QString kDataOpenCommandKey = QStringLiteral("Valdermok Tallivex\\Shell\\Open\\Command");
const QString kBackupOpenCommandKey =
    QStringLiteral("Valdermok Tallivex Backup\\Shell\\Open\\Command");

// The default application calls take the entry's file name with its suffix, whereas the entry
// itself is written, found and removed by the bare id.
QString desktopId() {
    return TDesktopAssociations::DesktopEntryId + QStringLiteral(".desktop");
}

// An extension key without a value counts as not held, and the type name has to match exactly,
// letter case included.
bool holdsTypeName(const os::SettingsStore& classes, const TFileTypeInfo& t) {
    const auto v = classes.value(t.extension, QString());
    return v && v->toString() == t.typeName;
}

// The Open command as the program's arguments with the file's place
// marked for the desktop ("%1" becomes the entry's "%f").
QStringList execArguments(const QString& command) {
    // splitCommand drops the quotes, so a command like prog "%1" becomes the two arguments prog
    // and %f. Only an argument that is %1 as a whole is changed. An empty command gives an empty
    // list, which apply() takes to mean that there is no desktop entry.
    QStringList args = QProcess::splitCommand(command);
    for (QString& a : args) {
        if (a == u"%1") {
            a = QStringLiteral("%f");
        }
    }
    return args;
}

// Both strings go into the XML as they are, so they must not hold markup characters.
QByteArray pageIcon(const QString& label, const QString& colour) {
    // A sheet with a folded corner and a band that names the extension.
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
               "viewBox=\"0 0 64 64\">\n"
               "  <path d=\"M12 4h28l12 12v44H12z\" fill=\"#fdfdfd\" stroke=\"#6b6b6b\" "
               "stroke-width=\"2\"/>\n"
               "  <path d=\"M40 4v12h12\" fill=\"#e4e4e4\" stroke=\"#6b6b6b\" "
               "stroke-width=\"2\"/>\n"
               "  <rect x=\"6\" y=\"34\" width=\"46\" height=\"18\" rx=\"3\" fill=\"%1\"/>\n"
               "  <text x=\"29\" y=\"48\" font-family=\"sans-serif\" font-size=\"13\" "
               "font-weight=\"bold\" fill=\"#ffffff\" text-anchor=\"middle\">%2</text>\n"
               "</svg>\n")
        .arg(colour, label)
        .toUtf8();
}

}  // namespace

QString TFileTypeInfo::iconName() const {
    // Works on a copy because replace() changes the string in place.
    // "application/x-valdermok-tallivex-data" becomes "application-x-valdermok-tallivex-data", the
    // form in which desktops look up the icon of a MIME type.
    return QString(mimeType).replace(u'/', u'-');
}

const std::vector<TFileTypeInfo>& FileTypes() {
    // The rows must stay in the order of the TFileType values, since FileTypeInfo() uses the value
    // as an index.
    static const std::vector<TFileTypeInfo> types{
        {TFileType::Data, QStringLiteral(".zqv"), QStringLiteral("Valdermok Tallivex"),
         QStringLiteral("application/x-valdermok-tallivex-data"),
         QStringLiteral("application/vnd.sqlite3"), true},
        {TFileType::Backup, QStringLiteral(".zqb"), QStringLiteral("Valdermok Tallivex Backup"),
         QStringLiteral("application/x-valdermok-tallivex-backup"),
         QStringLiteral("application/zip"), true},
        {TFileType::Template, QStringLiteral(".zqt"),
         QStringLiteral("Valdermok Tallivex Database Template"),
         QStringLiteral("application/x-valdermok-tallivex-template"),
         QStringLiteral("application/vnd.sqlite3"), false},
    };
    return types;
}

const TFileTypeInfo& FileTypeInfo(TFileType type) {
    // at() throws std::out_of_range for a value that has no row.
    return FileTypes().at(static_cast<std::size_t>(type));
}

const TFileTypeInfo* FileTypeOfExtensionKey(const QString& key) {
    // Trailing separators are cut off first, so ".ZQV\" still finds the data type. The leading dot
    // is required: "zqv" finds nothing.
    QString k = key;
    while (k.endsWith(u'\\') || k.endsWith(u'/')) {
        k.chop(1);
    }
    for (const TFileTypeInfo& t : FileTypes()) {
        if (k.compare(t.extension, Qt::CaseInsensitive) == 0) {
            return &t;
        }
    }
    return nullptr;
}

QString AssociationQuestion(TFileType type) {
    return QStringLiteral("Do you wish to associate all files with extension \"%1\" to\n%2?")
        .arg(FileTypeInfo(type).extension, ProductTitle);
}

int TMessageBoxAssociationPrompt::Ask(TFileType type) {
    // Any answer other than Yes counts as No, and the two "to all" results are never returned from
    // here.
    return AskYesNo(AssociationQuestion(type)) == MessageResult::Yes ? mrYes : mrNo;
}

QByteArray TDesktopAssociations::typeIconSvg(TFileType type) {
    // There is no default case, so compilers that check switches over enums can point out a type
    // added without an icon.
    switch (type) {
        case TFileType::Data:
            return pageIcon(QStringLiteral("ZQV"), QStringLiteral("#1f5fa8"));
        case TFileType::Backup:
            return pageIcon(QStringLiteral("ZQB"), QStringLiteral("#2e8b3a"));
        case TFileType::Template:
            return pageIcon(QStringLiteral("ZQT"), QStringLiteral("#c46a12"));
    }
    return {};
}

QByteArray TDesktopAssociations::appIconSvg() {
    // A crate on a pallet.
    return QByteArrayLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
        "viewBox=\"0 0 64 64\">\n"
        "  <rect x=\"8\" y=\"50\" width=\"48\" height=\"6\" fill=\"#7a5230\"/>\n"
        "  <rect x=\"12\" y=\"14\" width=\"40\" height=\"34\" rx=\"2\" fill=\"#d9a35b\" "
        "stroke=\"#7a5230\" stroke-width=\"2\"/>\n"
        "  <path d=\"M12 26h40M12 36h40M32 14v34\" stroke=\"#7a5230\" stroke-width=\"2\"/>\n"
        "  <circle cx=\"48\" cy=\"16\" r=\"10\" fill=\"#1f5fa8\"/>\n"
        "  <path d=\"M43 16l4 4 6-8\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"3\"/>\n"
        "</svg>\n");
}

QString TDesktopAssociations::iconFile(TFileType type) const {
    // The name and the "mimetypes" folder must match those apply() installs under, or the path
    // leads to no icon.
    return os::XdgDesktop().iconFile(FileTypeInfo(type).iconName(), QStringLiteral("mimetypes"));
}

QString TDesktopAssociations::desktopFile() const {
    return os::XdgDesktop().desktopFile(DesktopEntryId);
}

bool TDesktopAssociations::apply(const os::SettingsStore& classes,
                                 const std::set<TFileType>& changedTypes) const {
    os::XdgDesktop xdg;
    bool ok = true;

    std::vector<os::MimeTypeInfo> declared;
    QStringList opened;
    for (const TFileTypeInfo& t : FileTypes()) {
        // A type whose key names another program is left out of both lists, so it is neither
        // declared nor named in the desktop entry.
        if (!holdsTypeName(classes, t)) {
            continue;
        }
        declared.push_back(
            {t.mimeType, t.typeName, u'*' + t.extension, t.iconName(), t.subClassOf});
        // The call stands before "&& ok" here and below, so that one failed step does not keep the
        // later ones from running; the result is still false at the end.
        ok = xdg.installIcon(t.iconName(), QStringLiteral("mimetypes"), typeIconSvg(t.type)) && ok;
        if (t.opensInProgram) {
            opened << t.mimeType;
        }
    }
    ok = xdg.writeMimePackage(PackageName, declared) && ok;

    // The backup type's command is used only when the data type has none. One entry serves both
    // types, so two different commands cannot both take effect.
    QString command = classes.value(kDataOpenCommandKey, QString()).value_or(QString()).toString();
    if (command.isEmpty()) {
        command = classes.value(kBackupOpenCommandKey, QString()).value_or(QString()).toString();
    }
    const QStringList exec = execArguments(command);
    const bool haveEntry = !exec.isEmpty();
    if (haveEntry) {
        os::DesktopEntry entry;
        entry.id = DesktopEntryId;
        entry.name = ProductTitle;
        entry.exec = exec;
        entry.icon = AppIconName;
        entry.mimeTypes = opened;
        entry.categories = {QStringLiteral("Office")};
        ok = xdg.writeDesktopEntry(entry) && ok;
        ok = xdg.installIcon(AppIconName, QStringLiteral("apps"), appIconSvg()) && ok;
    } else {
        ok = xdg.removeDesktopEntry(DesktopEntryId) && ok;
    }

    // Runs after the entry was written or removed, so that a default is set only once its entry
    // has been dealt with. If only Data is in the set, Backup's default stays as the user left it.
    // A changed type whose key now names another program, or that has no entry to open it, loses
    // the default.
    for (const TFileType type : changedTypes) {
        const TFileTypeInfo& t = FileTypeInfo(type);
        if (!t.opensInProgram) {
            continue;
        }
        if (haveEntry && holdsTypeName(classes, t)) {
            ok = xdg.setDefaultApplication(desktopId(), {t.mimeType}) && ok;
        } else {
            ok = xdg.clearDefaultApplication(desktopId(), t.mimeType) && ok;
        }
    }
    return ok;
}

bool TDesktopAssociations::isOurs(TFileType type) const {
    const TFileTypeInfo& t = FileTypeInfo(type);
    os::XdgDesktop xdg;
    bool declared = false;
    for (const os::MimeTypeInfo& m : xdg.readMimePackage(PackageName)) {
        // Name and pattern must match in the same declaration; the pattern is compared in any
        // letter case, the MIME type exactly.
        if (m.name == t.mimeType && m.glob.compare(u'*' + t.extension, Qt::CaseInsensitive) == 0) {
            declared = true;
        }
    }
    if (!declared) {
        return false;
    }
    // The template type has no Open command, so for it the declaration alone decides.
    return !t.opensInProgram || xdg.defaultApplication(t.mimeType) == desktopId();
}
