#pragma once

// The per-company choices of table Preference as the rest of the program
// reads them: one Boolean flag per column, held in memory by the settings
// object together with the per-user settings and the background picture.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The 37 Boolean columns of Preference, in the order they are loaded.
const QStringList& preferenceFlagNames();

// The order in which they are written back: the report and document
// choices first, then the three checks of the opening.
const QStringList& preferenceSaveOrder();

// What the data module needs of the settings object. The registry settings
// object implements it; tests and the time before a settings object exists
// use MemoryPreferenceStore.
class PreferenceStore {
  public:
    virtual ~PreferenceStore() = default;

    // A flag named after its Preference column; false when never set.
    virtual bool flag(const QString& name) const = 0;
    virtual void setFlag(const QString& name, bool value) = 0;
    // The picture behind the module forms; empty for none.
    virtual void setBackgroundImage(const QByteArray& picture) = 0;
    // The per-user settings kept outside the company file.
    virtual void loadSettings() = 0;
    virtual void saveSettings() = 0;
};

// Holds everything in memory; loading and saving the per-user part only
// count how often they were asked for.
class MemoryPreferenceStore : public PreferenceStore {
  public:
    bool flag(const QString& name) const override { return flags_.value(name.toLower(), false); }
    void setFlag(const QString& name, bool value) override { flags_.insert(name.toLower(), value); }
    void setBackgroundImage(const QByteArray& picture) override { background_ = picture; }
    void loadSettings() override { ++loads_; }
    void saveSettings() override { ++saves_; }

    const QByteArray& backgroundImage() const { return background_; }
    int settingsLoads() const { return loads_; }
    int settingsSaves() const { return saves_; }

  private:
    QHash<QString, bool> flags_;
    QByteArray background_;
    int loads_ = 0;
    int saves_ = 0;
};
