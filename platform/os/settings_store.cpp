/*
 * Stores a tree of keys with named values in an INI file through QSettings. Key paths may use
 * either kind of slash: groupPath() normalises them and puts the root group in front, and
 * valueKey() adds the encoded value name. Names are encoded because QSettings would read a slash
 * in one as a further group. Changes are synced to the file at once, and a failure comes back as
 * false.
 */
#include "platform/os/settings_store.h"

#include <QRegularExpression>
#include <QSettings>

namespace os {

namespace {

// Stored names that no encoded value name can take: encoded names never
// begin with "(".
const QString kDefaultValueName = QStringLiteral("(Default)");
// createKey() writes this as an empty entry, because QSettings knows a group only by what is in
// it. keyExists() counts it, while valueNames() hides it.
const QString kKeyMarker = QStringLiteral("(Key)");

}  // namespace

// Encoding "%" itself keeps the result reversible: "a/b%" becomes "a%2Fb%25". A "(" matters only
// in first place, where it could imitate a reserved name: "(Key)" becomes "%28Key)".
QString encodeValueName(const QString& name) {
    if (name.isEmpty()) {
        return kDefaultValueName;
    }
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == u'%') {
            out += QStringLiteral("%25");
        } else if (c == u'/') {
            out += QStringLiteral("%2F");
        } else if (c == u'\\') {
            out += QStringLiteral("%5C");
        } else if (c == u'(' && i == 0) {
            out += QStringLiteral("%28");
        } else {
            out += c;
        }
    }
    return out;
}

QString decodeValueName(const QString& stored) {
    if (stored == kDefaultValueName) {
        return {};
    }
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        // Two characters must follow the percent sign; a cut-off "%2" at the end is copied as it
        // stands.
        if (stored.at(i) == u'%' && i + 2 < stored.size()) {
            const QStringView hex = QStringView(stored).mid(i + 1, 2);
            if (hex == u"25") {
                out += u'%';
            } else if (hex.compare(u"2F", Qt::CaseInsensitive) == 0) {
                out += u'/';
            } else if (hex.compare(u"5C", Qt::CaseInsensitive) == 0) {
                out += u'\\';
            } else if (hex == u"28") {
                out += u'(';
            } else {
                // An unknown code such as "%41" loses nothing: the percent sign is copied here,
                // and the loop goes on to the 4 and the 1.
                out += stored.at(i);
                continue;
            }
            // Steps over the two digits so that they are not decoded again: "%2525" gives "%25",
            // not "%".
            i += 2;
        } else {
            out += stored.at(i);
        }
    }
    return out;
}

SettingsStore::SettingsStore(const QString& iniFile, const QString& rootGroup)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {
    // Splitting and rejoining drops empty steps, so "\Software\App\" becomes "Software/App".
    const QStringList steps =
        rootGroup.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    root_ = steps.join(u'/');
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::fileName() const {
    return settings_->fileName();
}

QString SettingsStore::groupPath(const QString& key) const {
    QStringList steps =
        key.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    if (!root_.isEmpty()) {
        steps.prepend(root_);
    }
    return steps.join(u'/');
}

QString SettingsStore::valueKey(const QString& key, const QString& name) const {
    const QString group = groupPath(key);
    const QString stored = encodeValueName(name);
    return group.isEmpty() ? stored : group + u'/' + stored;
}

bool SettingsStore::keyExists(const QString& key) const {
    const QString group = groupPath(key);
    // With no root, an empty key means the top of the file, which counts as existing even when
    // nothing is stored.
    if (group.isEmpty()) {
        return true;
    }
    settings_->beginGroup(group);
    const bool exists = !settings_->childKeys().isEmpty() || !settings_->childGroups().isEmpty();
    settings_->endGroup();
    return exists;
}

bool SettingsStore::valueExists(const QString& key, const QString& name) const {
    return settings_->contains(valueKey(key, name));
}

std::optional<QVariant> SettingsStore::value(const QString& key, const QString& name) const {
    const QString k = valueKey(key, name);
    // Lets the caller tell a value that is not stored from one that is stored empty.
    if (!settings_->contains(k)) {
        return std::nullopt;
    }
    return settings_->value(k);
}

QStringList SettingsStore::valueNames(const QString& key) const {
    settings_->beginGroup(groupPath(key));
    const QStringList stored = settings_->childKeys();
    settings_->endGroup();
    QStringList names;
    for (const QString& s : stored) {
        if (s != kKeyMarker) {
            names << decodeValueName(s);
        }
    }
    return names;
}

QStringList SettingsStore::subKeys(const QString& key) const {
    settings_->beginGroup(groupPath(key));
    QStringList groups = settings_->childGroups();
    settings_->endGroup();
    groups.sort();
    return groups;
}

bool SettingsStore::setValue(const QString& key, const QString& name, const QVariant& value) {
    if (!settings_->isWritable()) {
        return false;
    }
    settings_->setValue(valueKey(key, name), value);
    return flush();
}

bool SettingsStore::createKey(const QString& key) {
    if (keyExists(key)) {
        return true;
    }
    if (!settings_->isWritable()) {
        return false;
    }
    const QString group = groupPath(key);
    // The group cannot be empty here, as keyExists() has already returned true for an empty one.
    settings_->setValue(group + u'/' + kKeyMarker, QString());
    return flush();
}

bool SettingsStore::deleteKey(const QString& key) {
    const QString group = groupPath(key);
    // An empty group is refused because QSettings takes remove("") as removing everything. With a
    // root set, an empty key names the root group, which is then removed with all below it.
    if (group.isEmpty() || !keyExists(key) || !settings_->isWritable()) {
        return false;
    }
    settings_->remove(group);
    // The sync also reads in what other processes changed meanwhile, so the key is looked up once
    // more.
    return flush() && !keyExists(key);
}

bool SettingsStore::flush() {
    settings_->sync();
    // QSettings setters return nothing; a failed write shows only in the status after the sync.
    return settings_->status() == QSettings::NoError;
}

}  // namespace os
