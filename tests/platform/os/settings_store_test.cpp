/*
 * Checks os::SettingsStore, which keeps registry-style keys and values in an INI file. Each test
 * has a temporary folder of its own, writes through the store and reads back through the same
 * store, a second store or a plain QSettings on the same file. The cases cover how paths and
 * awkward names are mapped, empty and deleted keys, separate root groups, and writes that fail.
 */
#include "platform/os/settings_store.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

namespace {

using os::SettingsStore;

class SettingsStoreTest : public ::testing::Test {
  protected:
    testsupport::TempDir dir;
    // This initializer uses dir, so dir has to be declared first.
    QString file = dir.file(QStringLiteral("settings.ini"));
};

TEST_F(SettingsStoreTest, RegistryKeyPathsBecomeGroupsOfTheSameNames) {
    SettingsStore store(file);
    // The trailing backslash adds no empty group: the value is found below under Toolbar/Flat.
    ASSERT_TRUE(store.setValue(QStringLiteral("Software\\Valdermok\\Tallivex\\Toolbar\\"),
                               QStringLiteral("Flat"), 1));
    ASSERT_TRUE(store.setValue(QStringLiteral("Software\\Valdermok\\Tallivex\\Recent File List"),
                               QStringLiteral("0000000001"), QStringLiteral("/data/a b.zqv")));

    // Another reader of the file sees the same names, already on disk.
    QSettings raw(file, QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("Software/Valdermok/Tallivex/Toolbar/Flat")).toInt(), 1);
    EXPECT_EQ(raw.value(QStringLiteral("Software/Valdermok/Tallivex/Recent File List/0000000001"))
                  .toString(),
              QStringLiteral("/data/a b.zqv"));
    // This key holds no value of its own; having subkeys is enough for it to exist.
    EXPECT_TRUE(store.keyExists(QStringLiteral("Software\\Valdermok")));
    EXPECT_FALSE(store.keyExists(QStringLiteral("Software\\Valdermok\\Other")));
}

TEST_F(SettingsStoreTest, ValueNamesRoundTripWithoutTakingTheDefaultValuesPlace) {
    SettingsStore store(file);
    const QString key = QStringLiteral("K");
    // These names contain both path separators, the percent sign, and texts that look like markers
    // or escapes. "a/b" must not open a group, and "%2F" must come back as typed, not as a slash.
    const QStringList names = {QStringLiteral("a/b"),       QStringLiteral("c\\d"),
                               QStringLiteral("(Default)"), QStringLiteral("(Key)"),
                               QStringLiteral("50%"),       QStringLiteral("%2F")};
    ASSERT_TRUE(store.setValue(key, QString(), QStringLiteral("default")));
    for (const QString& name : names) {
        ASSERT_TRUE(store.setValue(key, name, name + QStringLiteral("!")));
    }
    // Reading starts after all the writes, so two names stored in the same place would show up as
    // a wrong value.
    for (const QString& name : names) {
        EXPECT_EQ(store.value(key, name)->toString(), name + QStringLiteral("!"))
            << name.toStdString();
    }
    EXPECT_EQ(store.value(key, QString())->toString(), QStringLiteral("default"));
    QStringList listed = store.valueNames(key);
    listed.sort();
    QStringList expected = names;
    // The unnamed default value is listed as an empty name; both lists are sorted because their
    // order is not under test.
    expected << QString();
    expected.sort();
    EXPECT_EQ(listed, expected);
}

TEST_F(SettingsStoreTest, AKeyCanExistEmptyAndDeletingRemovesItsSubkeys) {
    SettingsStore store(file);
    const QString key = QStringLiteral("Software\\List");
    ASSERT_TRUE(store.createKey(key));
    EXPECT_TRUE(store.keyExists(key));
    EXPECT_TRUE(store.valueNames(key).isEmpty());
    // The key exists without values, and whatever keeps it in the file must not surface as a value
    // named "(Key)".
    EXPECT_FALSE(store.value(key, QStringLiteral("(Key)")).has_value());

    ASSERT_TRUE(store.setValue(key + QStringLiteral("\\Sub"), QStringLiteral("v"), 1));
    EXPECT_EQ(store.subKeys(key), QStringList{QStringLiteral("Sub")});
    EXPECT_TRUE(store.deleteKey(key));
    EXPECT_FALSE(store.keyExists(key));
    EXPECT_FALSE(store.keyExists(key + QStringLiteral("\\Sub")));
    // Deleting a key that is already gone reports false.
    EXPECT_FALSE(store.deleteKey(key));
}

TEST_F(SettingsStoreTest, StoresUnderARootGroupDoNotSeeEachOther) {
    SettingsStore user(file);
    // Both stores share one file, but this one works below the group Classes, so the same key name
    // leads to two separate values.
    SettingsStore classes(file, QStringLiteral("Classes"));
    ASSERT_TRUE(classes.setValue(QStringLiteral(".zqv"), QString(), QStringLiteral("X")));
    ASSERT_TRUE(user.setValue(QStringLiteral(".zqv"), QString(), QStringLiteral("Y")));
    EXPECT_EQ(classes.value(QStringLiteral(".zqv"), QString())->toString(), QStringLiteral("X"));
    EXPECT_EQ(user.value(QStringLiteral(".zqv"), QString())->toString(), QStringLiteral("Y"));
    EXPECT_TRUE(classes.deleteKey(QStringLiteral(".zqv")));
    EXPECT_TRUE(user.keyExists(QStringLiteral(".zqv")));
}

TEST_F(SettingsStoreTest, AWriteThatCannotReachTheFileFails) {
    // A regular file where the settings folder should be.
    QFile blocker(dir.file(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path runs through a regular file, so the folder cannot be made whatever the user's
    // permissions, and both kinds of write have to report it.
    SettingsStore store(dir.file(QStringLiteral("blocker/settings.ini")));
    EXPECT_FALSE(store.setValue(QStringLiteral("K"), QStringLiteral("v"), 1));
    EXPECT_FALSE(store.createKey(QStringLiteral("K")));
}

}  // namespace
