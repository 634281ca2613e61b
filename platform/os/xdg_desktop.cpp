/*
 * Reads and writes a user's XDG desktop files: a MIME package, desktop entries, icons and the
 * default applications in mimeapps.list. The text helpers at the top turn values into the escaped
 * forms of those files and back, and the path methods build locations from two base folders fixed
 * at construction. Package, entry, icon and list writes go through writeFileIfChanged, whose
 * changed flag decides whether a database helper program has to run afterwards. Lookups go through
 * entriesIn, which reads one section of a list file, and keep an id only when
 * desktopEntryInstalled finds its file. Nothing is cached between calls, so each call sees the
 * files as they are then.
 */
#include "platform/os/xdg_desktop.h"

#include "platform/os/folders.h"
#include "platform/os/process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace os {

namespace {

// Goes only into written packages; readMimePackage compares element names without checking their
// namespace.
const QString kMimeNamespace =
    QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
// Compared with whole trimmed lines when reading, and written as it stands when editUserDefaults
// has to add the section.
const QString kDefaultSection = QStringLiteral("[Default Applications]");

// Escapes of the desktop entry format's string values.
QString escapeValue(const QString& value) {
    // Only a space in first position is escaped, because readers may drop blanks after the equals
    // sign: " a b" becomes "\sa b".
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\') {
            out += QStringLiteral("\\\\");
        } else if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else if (c == u'\t') {
            out += QStringLiteral("\\t");
        } else if (c == u'\r') {
            out += QStringLiteral("\\r");
        } else if (c == u' ' && i == 0) {
            out += QStringLiteral("\\s");
        } else {
            out += c;
        }
    }
    return out;
}

// Undoes escapeValue in a single pass, so an escaped backslash followed by n stays a backslash and
// an n instead of turning into a line break. An unknown escape yields its second character, and a
// lone backslash at the end is kept.
QString unescapeValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        if (next == u's') {
            out += u' ';
        } else if (next == u'n') {
            out += u'\n';
        } else if (next == u't') {
            out += u'\t';
        } else if (next == u'r') {
            out += u'\r';
        } else {
            out += next;
        }
    }
    return out;
}

// A list value: items joined and ended by ';', with ';' inside an item escaped.
QString listValue(const QStringList& items) {
    QString out;
    for (const QString& item : items) {
        // The item is escaped first and its semicolons second; the other way round, escapeValue
        // would double the backslash put before the semicolon. The items "a;b" and "c" give
        // "a\;b;c;".
        out += escapeValue(item).replace(u';', QStringLiteral("\\;")) + u';';
    }
    return out;
}

// Matches only when the code is the whole argument. In "--file=%f" the percent sign counts as
// plain text, and execLine doubles it.
bool isFieldCode(const QString& argument) {
    static const QStringList codes = {
        QStringLiteral("%f"), QStringLiteral("%F"), QStringLiteral("%u"), QStringLiteral("%U"),
        QStringLiteral("%i"), QStringLiteral("%c"), QStringLiteral("%k")};
    return codes.contains(argument);
}

bool needsQuoting(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument has to be written as a pair of quotes, or it would vanish between two
    // spaces.
    if (argument.isEmpty()) {
        return true;
    }
    for (const QChar c : argument) {
        if (reserved.contains(c)) {
            return true;
        }
    }
    return false;
}

// Blank items and surrounding spaces are dropped, so "a.desktop; b.desktop;;" gives two ids and a
// closing semicolon adds none.
QStringList splitList(const QString& value) {
    QStringList out;
    for (const QString& item : value.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty()) {
            out << trimmed;
        }
    }
    return out;
}

// The ids a [Default Applications] section of `file` lists for `mimeType`.
// The desktop entries that `section` of a list file names for `mimeType`.
QStringList entriesIn(const QString& file, const QString& section, const QString& mimeType) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    bool inSection = false;
    // The equals sign is part of the prefix, so that a lookup of "text/x" does not match a line
    // for "text/x-foo".
    const QString prefix = mimeType + u'=';
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            // Each header line switches the state on or off, so keys of the same name in other
            // sections are passed over.
            inSection = line == section;
        } else if (inSection && line.startsWith(prefix)) {
            // The first matching line settles the result, even when its list is empty.
            return splitList(line.mid(prefix.size()));
        }
    }
    return {};
}

QStringList defaultsIn(const QString& file, const QString& mimeType) {
    return entriesIn(file, kDefaultSection, mimeType);
}

}  // namespace

XdgDesktop::XdgDesktop() : XdgDesktop(xdgDataHome(), xdgConfigHome()) {}

// cleanPath drops a trailing slash, so the methods below can append "/mime" or "/applications"
// without doubling the separator.
XdgDesktop::XdgDesktop(const QString& dataHome, const QString& configHome)
    : dataHome_(QDir::cleanPath(dataHome)), configHome_(QDir::cleanPath(configHome)) {}

bool XdgDesktop::writeFileIfChanged(const QString& path, const QByteArray& content, bool* changed) {
    // Cleared before anything can fail, so a caller never sees true unless the new content was
    // committed.
    if (changed != nullptr) {
        *changed = false;
    }
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content) {
        return true;
    }
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit(). On an early
    // return the destructor discards it, so a short write leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        return false;
    }
    if (changed != nullptr) {
        *changed = true;
    }
    return true;
}

// ---------------------------------------------------------------- MIME

QString XdgDesktop::mimePackageFile(const QString& package) const {
    return dataHome_ + QStringLiteral("/mime/packages/") + package + QStringLiteral(".xml");
}

QByteArray XdgDesktop::mimePackageXml(const std::vector<MimeTypeInfo>& types) {
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    // Written before the root is opened, the declaration attaches to the next element, which is
    // mime-info.
    w.writeDefaultNamespace(kMimeNamespace);
    w.writeStartElement(QStringLiteral("mime-info"));
    for (const MimeTypeInfo& t : types) {
        w.writeStartElement(QStringLiteral("mime-type"));
        w.writeAttribute(QStringLiteral("type"), t.name);
        w.writeTextElement(QStringLiteral("comment"), t.comment);
        if (!t.subClassOf.isEmpty()) {
            // An empty element still takes attributes until the next element is written, so
            // writeAttribute must follow it directly.
            w.writeEmptyElement(QStringLiteral("sub-class-of"));
            w.writeAttribute(QStringLiteral("type"), t.subClassOf);
        }
        if (!t.icon.isEmpty()) {
            w.writeEmptyElement(QStringLiteral("icon"));
            w.writeAttribute(QStringLiteral("name"), t.icon);
        }
        w.writeEmptyElement(QStringLiteral("glob"));
        w.writeAttribute(QStringLiteral("pattern"), t.glob);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

std::vector<MimeTypeInfo> XdgDesktop::readMimePackage(const QString& package) const {
    std::vector<MimeTypeInfo> types;
    QFile file(mimePackageFile(package));
    if (!file.open(QIODevice::ReadOnly)) {
        return types;
    }
    QXmlStreamReader r(&file);
    MimeTypeInfo* current = nullptr;
    while (!r.atEnd()) {
        // End tags are looked at only to notice that a mime-type is closed; after that, stray
        // elements outside a type are ignored.
        if (r.readNext() != QXmlStreamReader::StartElement) {
            if (r.isEndElement() && r.name() == u"mime-type") {
                current = nullptr;
            }
            continue;
        }
        const auto name = r.name();
        const QXmlStreamAttributes a = r.attributes();
        if (name == u"mime-type") {
            types.push_back({});
            // push_back may move the vector's storage, so the pointer is taken anew after each
            // push and is not used across one.
            current = &types.back();
            current->name = a.value(QStringLiteral("type")).toString();
        } else if (current == nullptr) {
            continue;
        } else if (name == u"comment" && !a.hasAttribute(QStringLiteral("xml:lang"))) {
            current->comment = r.readElementText();
        } else if (name == u"glob") {
            // A type holds one pattern, so when several glob elements are present the last one
            // wins.
            current->glob = a.value(QStringLiteral("pattern")).toString();
        } else if (name == u"icon") {
            current->icon = a.value(QStringLiteral("name")).toString();
        } else if (name == u"sub-class-of") {
            current->subClassOf = a.value(QStringLiteral("type")).toString();
        }
    }
    // Types collected before a syntax error are thrown away, so a damaged package reads as empty
    // and not as half a list.
    if (r.hasError()) {
        return {};
    }
    return types;
}

bool XdgDesktop::writeMimePackage(const QString& package, const std::vector<MimeTypeInfo>& types) {
    const QString path = mimePackageFile(package);
    bool changed = false;
    if (types.empty()) {
        // A package without types is represented by no file at all. If there was none to begin
        // with, nothing counts as changed and the refresh is skipped.
        if (QFile::exists(path)) {
            if (!QFile::remove(path)) {
                return false;
            }
            changed = true;
        }
    } else if (!writeFileIfChanged(path, mimePackageXml(types), &changed)) {
        return false;
    }
    if (changed) {
        refreshMimeDatabase();
    }
    return true;
}

bool XdgDesktop::refreshMimeDatabase() const {
    const QString tool = findProgram(QStringLiteral("update-mime-database"));
    if (tool.isEmpty()) {
        return false;
    }
    // The tool takes the mime folder, the parent of the packages folder that mimePackageFile
    // points into.
    return runProgram(tool, {dataHome_ + QStringLiteral("/mime")}).ok();
}

// ---------------------------------------------------------------- desktop entries

QString XdgDesktop::desktopFile(const QString& id) const {
    return dataHome_ + QStringLiteral("/applications/") + id + QStringLiteral(".desktop");
}

QString XdgDesktop::execLine(const QStringList& arguments) {
    QStringList parts;
    for (const QString& argument : arguments) {
        // Field codes go out bare: quoted or with a doubled percent sign they would no longer be
        // replaced by the launcher.
        if (isFieldCode(argument)) {
            parts << argument;
            continue;
        }
        QString a = argument;
        // A literal percent sign is written twice, so "100%" becomes "100%%"; splitExecLine halves
        // it again.
        a.replace(u'%', QStringLiteral("%%"));
        if (needsQuoting(a)) {
            QString quoted;
            for (const QChar c : a) {
                // Inside double quotes these four characters need a backslash. The argument a$b
                // becomes "a\$b" here, and escapeValue below then doubles the backslash, so the
                // file holds "a\\$b".
                if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
                    quoted += u'\\';
                }
                quoted += c;
            }
            a = u'"' + quoted + u'"';
        }
        parts << a;
    }
    // The string-value escapes come on top of the quoting.
    return escapeValue(parts.join(u' '));
}

QStringList XdgDesktop::splitExecLine(const QString& exec) {
    // Layers come off in the reverse order of execLine: string escapes first, then quotes, and
    // doubled percent signs last.
    const QString line = unescapeValue(exec);
    QStringList out;
    QString current;
    bool inQuotes = false;
    // Tells an argument that is empty from no argument at all. An opening quote sets it, so ""
    // yields an empty string, while a run of spaces yields nothing.
    bool have = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inQuotes) {
            if (c == u'\\' && i + 1 < line.size()) {
                current += line.at(++i);
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                current += c;
            }
        } else if (c == u'"') {
            inQuotes = true;
            have = true;
        } else if (c == u' ' || c == u'\t') {
            if (have) {
                out << current;
                current.clear();
                have = false;
            }
        } else {
            current += c;
            have = true;
        }
    }
    // The last argument has no space after it to push it out.
    if (have) {
        out << current;
    }
    for (QString& a : out) {
        if (!isFieldCode(a)) {
            a.replace(QStringLiteral("%%"), QStringLiteral("%"));
        }
    }
    return out;
}

QByteArray XdgDesktop::desktopEntryText(const DesktopEntry& e) {
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    text += QStringLiteral("Name=") + escapeValue(e.name) + u'\n';
    if (!e.comment.isEmpty()) {
        text += QStringLiteral("Comment=") + escapeValue(e.comment) + u'\n';
    }
    // execLine has already applied the string escapes, so escaping its result again here would
    // corrupt the line.
    text += QStringLiteral("Exec=") + execLine(e.exec) + u'\n';
    if (!e.icon.isEmpty()) {
        text += QStringLiteral("Icon=") + escapeValue(e.icon) + u'\n';
    }
    text += QStringLiteral("Terminal=false\n");
    if (!e.mimeTypes.isEmpty()) {
        text += QStringLiteral("MimeType=") + listValue(e.mimeTypes) + u'\n';
    }
    if (!e.categories.isEmpty()) {
        text += QStringLiteral("Categories=") + listValue(e.categories) + u'\n';
    }
    return text.toUtf8();
}

bool XdgDesktop::writeDesktopEntry(const DesktopEntry& entry) {
    bool changed = false;
    if (!writeFileIfChanged(desktopFile(entry.id), desktopEntryText(entry), &changed)) {
        return false;
    }
    if (changed) {
        // Keeps the "open with" lists of file managers current; optional.
        const QString tool = findProgram(QStringLiteral("update-desktop-database"));
        if (!tool.isEmpty()) {
            runProgram(tool, {dataHome_ + QStringLiteral("/applications")});
        }
    }
    return true;
}

bool XdgDesktop::removeDesktopEntry(const QString& id) {
    const QString path = desktopFile(id);
    // An entry that is already gone counts as removed.
    return !QFile::exists(path) || QFile::remove(path);
}

// ---------------------------------------------------------------- icons

QString XdgDesktop::iconFile(const QString& name, const QString& context) const {
    return dataHome_ + QStringLiteral("/icons/hicolor/scalable/") + context + u'/' + name +
           QStringLiteral(".svg");
}

bool XdgDesktop::installIcon(const QString& name, const QString& context, const QByteArray& svg) {
    return writeFileIfChanged(iconFile(name, context), svg);
}

// ---------------------------------------------------------------- default applications

QString XdgDesktop::userMimeAppsList() const {
    return configHome_ + QStringLiteral("/mimeapps.list");
}

// `desktopId` includes the ".desktop" ending, unlike the id that desktopFile takes. The user's
// folder is tried before the system ones.
bool XdgDesktop::desktopEntryInstalled(const QString& desktopId) const {
    QStringList dirs{dataHome_};
    dirs << xdgDataDirs();
    for (const QString& dir : dirs) {
        if (QFileInfo::exists(dir + QStringLiteral("/applications/") + desktopId)) {
            return true;
        }
    }
    return false;
}

QString XdgDesktop::defaultApplication(const QString& mimeType) const {
    QStringList desktops;
    for (const QString& d :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts)) {
        // XDG_CURRENT_DESKTOP may hold several names: "ubuntu:GNOME" gives the prefixes "ubuntu-"
        // and "gnome-", hence files such as gnome-mimeapps.list.
        desktops << d.toLower() + u'-';
    }
    // The empty prefix stands for the plain mimeapps.list and comes last, so a desktop's own file
    // wins within the same folder.
    desktops << QString();
    QStringList dirs{configHome_};
    dirs << xdgConfigDirs();
    dirs << dataHome_ + QStringLiteral("/applications");
    for (const QString& d : xdgDataDirs()) {
        dirs << d + QStringLiteral("/applications");
    }
    // Folders form the outer loop: a plain list in the user's configuration folder outranks a
    // desktop-specific one in a system folder.
    for (const QString& dir : dirs) {
        for (const QString& prefix : desktops) {
            for (const QString& id :
                 defaultsIn(dir + u'/' + prefix + QStringLiteral("mimeapps.list"), mimeType)) {
                // An id whose entry is not installed is passed over, and the search goes on with
                // the next id, then the next file.
                if (desktopEntryInstalled(id)) {
                    return id;
                }
            }
        }
    }
    return {};
}

QStringList XdgDesktop::associatedApplications(const QString& mimeType) const {
    QStringList lists{configHome_};
    lists << xdgConfigDirs();
    QStringList applications{dataHome_ + QStringLiteral("/applications")};
    for (const QString& d : xdgDataDirs()) {
        applications << d + QStringLiteral("/applications");
    }
    QStringList found;
    auto take = [&](const QStringList& ids) {
        for (const QString& id : ids) {
            // An id named in several files keeps the place where it was first found, so added
            // associations come ahead of those from the caches.
            if (!found.contains(id) && desktopEntryInstalled(id)) {
                found << id;
            }
        }
    };
    for (const QString& dir : lists + applications) {
        take(entriesIn(dir + QStringLiteral("/mimeapps.list"),
                       QStringLiteral("[Added Associations]"), mimeType));
    }
    for (const QString& dir : applications) {
        take(entriesIn(dir + QStringLiteral("/mimeinfo.cache"), QStringLiteral("[MIME Cache]"),
                       mimeType));
    }
    return found;
}

bool XdgDesktop::editUserDefaults(const QString& mimeType, const QString& desktopId, bool add) {
    const QString path = userMimeAppsList();
    QStringList lines;
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            lines = QString::fromUtf8(f.readAll()).split(u'\n');
            // Text ending in a line break splits into one extra empty item. It is dropped because
            // the final join adds that line break again.
            if (!lines.isEmpty() && lines.last().isEmpty()) {
                lines.removeLast();
            }
        }
    }
    const QString prefix = mimeType + u'=';
    qsizetype section = -1;
    // The line count doubles as the mark for a section not closed yet; a real end is always a
    // smaller index.
    qsizetype sectionEnd = lines.size();
    qsizetype entry = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString t = lines.at(i).trimmed();
        if (t.startsWith(u'[')) {
            // The first header after the section closes it. A later section of the same name is
            // not opened again, so edits stay in the first one.
            if (section >= 0 && sectionEnd == lines.size()) {
                sectionEnd = i;
            }
            if (t == kDefaultSection && section < 0) {
                section = i;
            }
        } else if (section >= 0 && sectionEnd == lines.size() && entry < 0 &&
                   t.startsWith(prefix)) {
            entry = i;
        }
    }
    QStringList ids =
        entry >= 0 ? splitList(lines.at(entry).trimmed().mid(prefix.size())) : QStringList{};
    // Removing the id before prepending it moves an existing entry to the front without a
    // duplicate: adding b.desktop to "a.desktop;b.desktop;" gives "b.desktop;a.desktop;".
    ids.removeAll(desktopId);
    if (add) {
        ids.prepend(desktopId);
    }
    const QString newLine = ids.isEmpty() ? QString() : prefix + ids.join(u';') + u';';
    if (entry >= 0) {
        // The last id is gone, so the whole line goes too and no key with an empty list stays
        // behind.
        if (newLine.isEmpty()) {
            lines.removeAt(entry);
        } else {
            lines[entry] = newLine;
        }
    } else if (!newLine.isEmpty()) {
        if (section < 0) {
            // A blank line sets the new section apart from whatever came before it.
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) {
                lines << QString();
            }
            lines << kDefaultSection;
            lines << newLine;
        } else {
            // Before blank lines that close the section.
            qsizetype at = sectionEnd;
            // With the header at 0, an entry at 1, a blank line at 2 and the next header at 3,
            // `at` moves from 3 to 2. The bound keeps the new line below the section's header.
            while (at > section + 1 && lines.at(at - 1).trimmed().isEmpty()) {
                --at;
            }
            lines.insert(at, newLine);
        }
    }
    // With nothing to store and no file present, success is reported without creating one.
    if (lines.isEmpty() && !QFile::exists(path)) {
        return true;
    }
    return writeFileIfChanged(path, (lines.join(u'\n') + u'\n').toUtf8());
}

bool XdgDesktop::setDefaultApplication(const QString& desktopId, const QStringList& mimeTypes) {
    if (mimeTypes.isEmpty()) {
        return true;
    }
    const QString tool = findProgram(QStringLiteral("xdg-mime"));
    if (!tool.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The tool gets this object's folders, which may differ from those in the process's
        // environment, so that it works on the same files as the check below.
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome_);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome_);
        runProgram(tool, QStringList{QStringLiteral("default"), desktopId} + mimeTypes, 30000, env);
    }
    // xdg-mime may be missing, or hand the work to a desktop's own tool
    // that writes elsewhere: make sure the user's list says so.
    bool ok = true;
    for (const QString& mimeType : mimeTypes) {
        const QStringList ids = defaultsIn(userMimeAppsList(), mimeType);
        if (ids.isEmpty() || ids.first() != desktopId) {
            // The edit stands on the left of && so that it still runs for the remaining types
            // after one has failed.
            ok = editUserDefaults(mimeType, desktopId, true) && ok;
        }
    }
    return ok;
}

bool XdgDesktop::clearDefaultApplication(const QString& desktopId, const QString& mimeType) {
    // Without the id in the list the file is left untouched. Otherwise only this id goes, and the
    // next one listed moves up to first place.
    if (!defaultsIn(userMimeAppsList(), mimeType).contains(desktopId)) {
        return true;
    }
    return editUserDefaults(mimeType, desktopId, false);
}

}  // namespace os
