#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

namespace os {

// A registry-like store of keys and named values kept in an INI file.
//
// Key paths are written as the registry wrote them, with backslashes
// ("Software\Valdermok\Tallivex\Toolbar"); each step becomes a QSettings
// group of the same name, so the file reads like the registry did. A
// forward slash separates steps too. An empty value name addresses the
// key's default value. A key may exist without values (a numbered list
// whose last entry was removed), which an INI file cannot show on its own,
// so such a key carries a hidden marker that no value listing returns.
//
// Every write is flushed at once; a write that cannot reach the file
// returns false. Names are compared case-sensitively.
class SettingsStore {
  public:
    // `rootGroup` places every key of this store below that group, so two
    // stores can share one file without seeing each other's keys.
    explicit SettingsStore(const QString& iniFile, const QString& rootGroup = {});
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QString fileName() const;

    bool keyExists(const QString& key) const;
    bool valueExists(const QString& key, const QString& name) const;
    // The stored value, or nothing when the key or the value is missing.
    std::optional<QVariant> value(const QString& key, const QString& name) const;
    // Names of the key's values, in the store's order (sorted by name).
    QStringList valueNames(const QString& key) const;
    // Names of the key's direct subkeys, sorted.
    QStringList subKeys(const QString& key) const;

    // Creates the key (and its parents) when needed and writes the value.
    bool setValue(const QString& key, const QString& name, const QVariant& value);
    // Makes the key exist even when it holds no value.
    bool createKey(const QString& key);
    // Deletes the key with its values and subkeys; true when it existed
    // and is gone from the file.
    bool deleteKey(const QString& key);

    // The QSettings group path of a key path (exposed for tests).
    QString groupPath(const QString& key) const;

  private:
    QString valueKey(const QString& key, const QString& name) const;
    bool flush();

    std::unique_ptr<QSettings> settings_;
    QString root_;
};

// Value names are escaped so that any registry name (slashes included)
// maps to one INI key and back, and the reserved names below stay free.
QString encodeValueName(const QString& name);
QString decodeValueName(const QString& stored);

}  // namespace os
