/*
 * Checks a registry-style settings object that keeps its keys and values in an INI file inside a
 * temporary folder. Tests write through one TRegEdit, then look at the result through the same
 * object, through a separate QSettings on the same file, or through a second TRegEdit. That
 * separates what the object remembers from what its file holds, and it pins the key paths and
 * value names other readers depend on. The numbered list of recent files, the report and
 * background settings, and the preference flags are covered in the same way.
 */
#include "data/reg_settings.h"

#include "data/app_paths.h"
#include "data/preferences.h"
#include "tests/platform/os/xdg_environment.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QSettings>

namespace {

const TRegRoot CU = TRegRoot::CurrentUser;

// A settings file in a temporary folder; the desktop files of any classes
// root write land in a temporary XDG tree.
class RegSettingsTest : public ::testing::Test {
  protected:
    RegSettingsTest()
        : paths(dir.file(QStringLiteral("program/tallivex")), dir.file(QStringLiteral("user"))),
          settings(file(), paths) {}

    QString file() const { return dir.file(QStringLiteral("Tallivex.ini")); }
    // The file as another reader sees it.
    QVariant raw(const QString& key) const {
        // The key is given with the forward slashes QSettings puts between groups, whereas keys
        // passed to TRegEdit, such as Software\Nowhere, use backslashes.
        return QSettings(file(), QSettings::IniFormat).value(key);
    }

    // The order of these members matters. The constructor builds paths and settings from dir, so
    // dir must be constructed before them, and it is destroyed after them, while nothing else
    // still uses the folder.
    testsupport::TempDir dir;
    testsupport::XdgSandbox xdg;
    TPaths paths;
    TRegEdit settings;
    // SettingsKey already ends with its separator, so a name is appended directly; this one
    // becomes Software/Valdermok/Tallivex/Test in the file.
    const QString key = TRegEdit::SettingsKey + QStringLiteral("Test");
};

TEST_F(RegSettingsTest, MissingKeysAndValuesReadAsTheirDefaults) {
    // One key lies below the program's own settings and one outside them. Neither was written, so
    // both must give the same answers.
    for (const QString& k : {key, QStringLiteral("Software\\Nowhere")}) {
        EXPECT_FALSE(settings.KeyExists(CU, k));
        EXPECT_FALSE(settings.ValueExists(CU, k, QStringLiteral("V")));
        EXPECT_EQ(settings.ReadStringValue(CU, k, QStringLiteral("V")), QString());
        EXPECT_FALSE(settings.ReadBoolValue(CU, k, QStringLiteral("V")));
        EXPECT_EQ(settings.ReadIntValue(CU, k, QStringLiteral("V")), 0);
        // A missing value reads as an empty string above, yet it does not equal one here:
        // comparison tells a missing value from an empty one.
        EXPECT_FALSE(settings.ValueEquals(CU, k, QStringLiteral("V"), QString()));
        // A missing value satisfies this check whatever text it is compared with.
        EXPECT_TRUE(settings.ValueMissingOrEquals(CU, k, QStringLiteral("V"), QStringLiteral("N")));
        EXPECT_TRUE(settings.ReadValueList(CU, k).isEmpty());
        EXPECT_FALSE(settings.DeleteKeyIfExists(CU, k));
    }
}

TEST_F(RegSettingsTest, ValuesAreWrittenToTheFileUnderTheirKeyPaths) {
    // The comma, quotes, line break and accented letters all have to be escaped in an INI file. An
    // unescaped comma, for example, would make QSettings read the text back as a list.
    ASSERT_TRUE(settings.WriteStringValue(CU, key, QStringLiteral("Text"),
                                          QStringLiteral("Ünïcode, \"quoted\"\nsecond line")));
    ASSERT_TRUE(settings.WriteBoolValue(CU, key, QStringLiteral("On"), true));
    ASSERT_TRUE(settings.WriteBoolValue(CU, key, QStringLiteral("Off"), false));
    ASSERT_TRUE(settings.WriteIntValue(CU, key, QStringLiteral("Number"), -42));
    // An empty name addresses the key's own default value, which must not be lost or confused with
    // the named ones.
    ASSERT_TRUE(settings.WriteStringValue(CU, key, QString(), QStringLiteral("default")));

    // Flags are stored as the numbers 1 and 0. The text "true" would convert to 0 here and fail
    // the first check.
    EXPECT_EQ(raw(QStringLiteral("Software/Valdermok/Tallivex/Test/On")).toInt(), 1);
    EXPECT_EQ(raw(QStringLiteral("Software/Valdermok/Tallivex/Test/Off")).toInt(), 0);
    EXPECT_EQ(raw(QStringLiteral("Software/Valdermok/Tallivex/Test/Number")).toInt(), -42);

    // A fresh object on the same file reads them back.
    TRegEdit again(file(), paths);
    EXPECT_EQ(again.ReadStringValue(CU, key, QStringLiteral("Text")),
              QStringLiteral("Ünïcode, \"quoted\"\nsecond line"));
    EXPECT_TRUE(again.ReadBoolValue(CU, key, QStringLiteral("On")));
    EXPECT_FALSE(again.ReadBoolValue(CU, key, QStringLiteral("Off")));
    EXPECT_EQ(again.ReadIntValue(CU, key, QStringLiteral("Number")), -42);
    EXPECT_EQ(again.ReadStringValue(CU, key, QString()), QStringLiteral("default"));
    EXPECT_EQ(again.ReadIntValue(CU, key, QStringLiteral("Text")), 0);  // not a number
}

TEST_F(RegSettingsTest, ComparisonsOfStoredValues) {
    // Two values are stored, one of them empty; the name "Missing" used in the table below stays
    // unwritten.
    settings.WriteStringValue(CU, key, QStringLiteral("Empty"), QString());
    settings.WriteStringValue(CU, key, QStringLiteral("N"), QStringLiteral("N"));
    struct Case {
        const char* name;
        const char* value;
        bool equals;
        bool missingOrEquals;
    };
    // An empty stored value counts as missing: "Empty" against "N" is not equal, but passes
    // ValueMissingOrEquals. Once a value has text, both checks compare exactly, so a stored "N"
    // matches neither "n" nor "Y".
    for (const Case& c : {Case{"Missing", "N", false, true}, Case{"Empty", "N", false, true},
                          Case{"Empty", "", true, true}, Case{"N", "N", true, true},
                          Case{"N", "n", false, false}, Case{"N", "Y", false, false}}) {
        const QString name = QString::fromLatin1(c.name);
        const QString value = QString::fromLatin1(c.value);
        EXPECT_EQ(settings.ValueEquals(CU, key, name, value), c.equals) << c.name << c.value;
        EXPECT_EQ(settings.ValueMissingOrEquals(CU, key, name, value), c.missingOrEquals)
            << c.name << c.value;
    }
}

TEST_F(RegSettingsTest, AFailedWriteReturnsFalse) {
    // An ordinary file stands where the settings folder would have to be, so neither the folder
    // nor the INI file can be created. Unlike a read-only folder, this fails for an administrator
    // too.
    QFile blocker(dir.file(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TRegEdit unwritable(dir.file(QStringLiteral("blocker/Tallivex.ini")), paths);
    EXPECT_FALSE(unwritable.WriteStringValue(CU, key, QStringLiteral("V"), QStringLiteral("x")));
    EXPECT_FALSE(unwritable.AddToNumberedList(CU, TRegEdit::RecentFileKey, QStringLiteral("/a")));
}

// ---------------------------------------------------------------- numbered lists

TEST_F(RegSettingsTest, ReaddingAFileMovesItToTheTop) {
    for (const char* f : {"/c/one.zqv", "/c/two.zqv", "/c/three.zqv"}) {
        // AddCurrentFileToRecent takes no path and uses the data file set here. settings was built
        // earlier, so it has to see later changes to paths.
        paths.SetDataFile(QString::fromLatin1(f));
        ASSERT_TRUE(settings.AddCurrentFileToRecent());
    }
    EXPECT_EQ(settings.ReadRecentFiles(),
              (QStringList{"/c/three.zqv", "/c/two.zqv", "/c/one.zqv"}));
    // Adding a listed path must move it, not duplicate it: the list stays at three entries, and
    // "one" goes from third place to first.
    ASSERT_TRUE(
        settings.AddToNumberedList(CU, TRegEdit::RecentFileKey, QStringLiteral("/c/one.zqv")));
    EXPECT_EQ(settings.ReadRecentFiles(),
              (QStringList{"/c/one.zqv", "/c/three.zqv", "/c/two.zqv"}));
    // Entries are named by their position, ten digits with leading zeros.
    EXPECT_EQ(raw(QStringLiteral("Software/Valdermok/Tallivex/Recent File List/0000000001")),
              QStringLiteral("/c/one.zqv"));
    // The entries above the old place move down by one, so "two" goes from position 2 to position
    // 3 and is written under its new number.
    EXPECT_EQ(raw(QStringLiteral("Software/Valdermok/Tallivex/Recent File List/0000000003")),
              QStringLiteral("/c/two.zqv"));
}

TEST_F(RegSettingsTest, PathsThatDifferOnlyInLetterCaseAreBothListed) {
    // Duplicates are found by exact text, because these two names can be different files on a
    // case-sensitive file system.
    settings.AddToNumberedList(CU, TRegEdit::RecentFileKey, QStringLiteral("/c/Stock.zqv"));
    settings.AddToNumberedList(CU, TRegEdit::RecentFileKey, QStringLiteral("/c/stock.zqv"));
    EXPECT_EQ(settings.ReadRecentFiles(), (QStringList{"/c/stock.zqv", "/c/Stock.zqv"}));
}

TEST_F(RegSettingsTest, ThereIsNoLimitAndTheOrderHoldsPastNineEntries) {
    QStringList expected;
    // Twelve entries take the positions from one digit to two. Sorted as plain text, "10" would
    // come before "2"; the leading zeros keep text order and number order the same.
    for (int i = 1; i <= 12; ++i) {
        const QString f = QStringLiteral("/c/%1.zqv").arg(i);
        settings.AddToNumberedList(CU, TRegEdit::RecentFileKey, f);
        expected.prepend(f);
    }
    EXPECT_EQ(settings.ReadRecentFiles(), expected);
}

TEST_F(RegSettingsTest, RemovingRenumbersAndTheLastRemovalLeavesAnEmptyKey) {
    for (const char* f : {"/a.zqv", "/b.zqv", "/c.zqv"}) {
        settings.AddToNumberedList(CU, TRegEdit::RecentFileKey, QString::fromLatin1(f));
    }
    // The list is c, b, a at positions 1 to 3. Taking out the middle one moves a from 3 to 2.
    ASSERT_TRUE(settings.RemoveRecentFile(QStringLiteral("/b.zqv")));
    EXPECT_EQ(settings.ReadRecentFiles(), (QStringList{"/c.zqv", "/a.zqv"}));
    EXPECT_EQ(raw(QStringLiteral("Software/Valdermok/Tallivex/Recent File List/0000000002")),
              QStringLiteral("/a.zqv"));
    // The old last number must go as well, or a would be listed twice.
    EXPECT_FALSE(settings.ValueExists(CU, TRegEdit::RecentFileKey, QStringLiteral("0000000003")));

    settings.RemoveRecentFile(QStringLiteral("/c.zqv"));
    settings.RemoveRecentFile(QStringLiteral("/a.zqv"));
    // Removing the last entry leaves the key in place, so an emptied list differs from one that
    // was not created.
    EXPECT_TRUE(settings.KeyExists(CU, TRegEdit::RecentFileKey));
    EXPECT_TRUE(settings.ReadRecentFiles().isEmpty());
    // The list kept in the object has to be emptied too, not just the one in the file.
    EXPECT_TRUE(settings.ValueList.isEmpty());
}

// ---------------------------------------------------------------- settings

TEST_F(RegSettingsTest, LoadSettingsGivesTheDefaultsOfAFirstStart) {
    // Each field starts with something other than its default, so the checks pass only if
    // LoadSettings really overwrites it when the file has no value.
    settings.FlatToolbar = false;
    settings.ReportOptions.fill(true);
    settings.AttachmentFormat = 5;
    settings.FillStyle = 3;
    settings.TileMode = 2;
    bool applied = false;
    // LoadSettings hands the loaded flag to this callback; applied starts false, so true shows
    // that the call happened.
    settings.ApplyToolbarStyle = [&](bool flat) { applied = flat; };
    settings.LoadSettings();
    EXPECT_TRUE(settings.FlatToolbar);  // missing "Flat": flat
    EXPECT_TRUE(applied);
    for (bool option : settings.ReportOptions) {
        EXPECT_FALSE(option);
    }
    EXPECT_EQ(settings.AttachmentFormat, 0);
    EXPECT_EQ(settings.FillStyle, 0);
    EXPECT_EQ(settings.TileMode, 0);
}

TEST_F(RegSettingsTest, SavedSettingsComeBackUnderTheirNames) {
    // The accessors return references, so assigning to them changes the stored option directly.
    settings.ReportBatch(TReportKind::Quotation) = true;
    settings.ReportSerialNo(TReportKind::CO) = true;
    settings.ReportSerialNo(TReportKind::Opening) = true;
    settings.AttachmentFormat = 4;
    settings.FillStyle = 3;
    settings.TileMode = 1;
    settings.FlatToolbar = false;  // not written by SaveSettings
    settings.SaveSettings();

    EXPECT_EQ(
        raw(QStringLiteral("Software/Valdermok/Tallivex/General/Report/Options/Batch/Quotation"))
            .toInt(),
        1);
    EXPECT_EQ(raw(QStringLiteral("Software/Valdermok/Tallivex/General/Report/Options/Serial No/CO"))
                  .toInt(),
              1);
    EXPECT_EQ(raw(QStringLiteral("Software/Valdermok/Tallivex/General/Report/Options/Email/"
                                 "Attachment Format"))
                  .toInt(),
              4);
    EXPECT_EQ(
        raw(QStringLiteral("Software/Valdermok/Tallivex/General/Background/Fill Style")).toInt(),
        3);
    EXPECT_EQ(
        raw(QStringLiteral("Software/Valdermok/Tallivex/General/Background/Tile Mode")).toInt(), 1);
    EXPECT_FALSE(settings.ValueExists(CU, TRegEdit::ToolbarKey, QStringLiteral("Flat")));

    TRegEdit again(file(), paths);
    // SaveSettings left this value out, and a missing one loads as true, so it is written by hand
    // to show that a stored false is honoured.
    again.WriteBoolValue(CU, TRegEdit::ToolbarKey, QStringLiteral("Flat"), false);
    again.LoadSettings();
    EXPECT_EQ(again.ReportOptions, settings.ReportOptions);
    // Opening has its serial number option on and its batch option off, which shows that the two
    // do not share a slot.
    EXPECT_TRUE(again.ReportSerialNo(TReportKind::Opening));
    EXPECT_FALSE(again.ReportBatch(TReportKind::Opening));
    EXPECT_EQ(again.AttachmentFormat, 4);
    EXPECT_EQ(again.FillStyle, 3);
    EXPECT_EQ(again.TileMode, 1);
    EXPECT_FALSE(again.FlatToolbar);
}

TEST_F(RegSettingsTest, ResetInterfaceSettingsDropsTheLayoutsOnly) {
    // The layout sits one level below Transaction, so the check on Transaction itself shows that
    // the whole branch is removed.
    const QString adjustmentGrid =
        TRegEdit::SettingsKey + QStringLiteral("Transaction\\Adjustment");
    settings.WriteStringValue(CU, adjustmentGrid, QStringLiteral("Layout"), QStringLiteral("x"));
    settings.WriteBoolValue(CU, TRegEdit::ToolbarKey, QStringLiteral("Flat"), false);
    settings.WriteStringValue(CU, TRegEdit::SettingsKey + QStringLiteral("Grid Preview"),
                              QStringLiteral("Zoom"), QStringLiteral("100"));
    settings.AddToNumberedList(CU, TRegEdit::RecentFileKey, QStringLiteral("/a.zqv"));
    // This creates the report keys, so the last check can show that they survive the reset.
    settings.SaveSettings();

    settings.ResetInterfaceSettings();
    EXPECT_FALSE(settings.KeyExists(CU, TRegEdit::SettingsKey + QStringLiteral("Transaction")));
    EXPECT_FALSE(settings.KeyExists(CU, TRegEdit::SettingsKey + QStringLiteral("Grid Preview")));
    EXPECT_FALSE(settings.ValueExists(CU, TRegEdit::ToolbarKey, QStringLiteral("Flat")));
    EXPECT_EQ(settings.ReadRecentFiles(), QStringList{"/a.zqv"});
    EXPECT_TRUE(settings.KeyExists(CU, TRegEdit::ReportBatchKey));
}

TEST_F(RegSettingsTest, HoldsEveryPreferenceFlagUnderItsColumnName) {
    // Flags set through the PreferenceStore interface must show up in the fields of the same
    // TRegEdit object.
    PreferenceStore& store = settings;
    for (const QString& column : preferenceFlagNames()) {
        ASSERT_NE(settings.PreferenceFlag(column), nullptr) << column.toStdString();
        EXPECT_FALSE(store.flag(column));
        store.setFlag(column, true);
        // The lookup ignores letter case and returns a pointer to the field itself.
        EXPECT_TRUE(*settings.PreferenceFlag(column.toUpper())) << column.toStdString();
    }
    // Nothing assigned these members directly; they are true only because setFlag reached them by
    // column name.
    EXPECT_TRUE(settings.Inv_Issue);
    EXPECT_TRUE(settings.DisplayDicontinued);
    // A column that is not a flag gives null, and below, setting an unknown flag is ignored and it
    // still reads as false.
    EXPECT_EQ(settings.PreferenceFlag(QStringLiteral("Back_TileMode")), nullptr);
    store.setFlag(QStringLiteral("NoSuchFlag"), true);
    EXPECT_FALSE(store.flag(QStringLiteral("NoSuchFlag")));
}

TEST(RegSettingsFile, TheUsersFileFollowsTheSettingsPath) {
    testsupport::TempDir dir;
    // The path applies to the whole process and to QSettings objects created afterwards, so it
    // must be set before the default file is asked for.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    EXPECT_EQ(TRegEdit::DefaultSettingsFile(), dir.file(QStringLiteral("Valdermok/Tallivex.ini")));
}

}  // namespace
