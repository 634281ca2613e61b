/*
 * Checks how the preferences window's choices travel between plain choice structures, the settings
 * object, the desktop's file associations and the table of background pictures. Here the fixture
 * gives the module a real settings object over a temporary file, so a test can save, build a
 * second object over the same file and see what was stored. The module keeps referring to that
 * settings object, so it has to be dropped before the object is replaced or destroyed. The picture
 * tests work on the module's in-memory table and reach the system database only through the
 * module's save.
 */
#include "data/preference_choices.h"

#include "data/file_associations.h"
#include "data/preferences.h"
#include "data/reg_settings.h"
#include "tests/data/tdm_test_support.h"
#include "tests/platform/os/xdg_environment.h"

namespace {

using testsupport::TdmTest;

const TRegRoot CR = TRegRoot::ClassesRoot;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The data module over the user's real settings object (in a temporary
// file), with the desktop files in a private XDG tree.
class PreferenceChoices : public TdmTest {
  protected:
    void SetUp() override {
        TdmTest::SetUp();
        reg = std::make_unique<TRegEdit>(dir.file(S("Tallivex.ini")), *paths);
        // settings only borrows the object that reg owns. Whoever replaces reg has to set this
        // pointer again before the next module is created.
        settings = reg.get();
    }

    // reg belongs to this derived fixture and is destroyed before the members of the base, tdm
    // among them. Without the reset the module would outlive its settings.
    void TearDown() override {
        tdm.reset();  // before the settings it refers to
    }

    // Reads the unnamed default value of a key. An empty result does not tell whether the value
    // exists, so the release test asks ValueExists as well.
    QString classes(const QString& key) const { return reg->ReadStringValue(CR, key, QString()); }

    // Members are constructed before SetUp runs, so the private tree stands before an association
    // is written. Being declared ahead of reg, it also outlives it.
    testsupport::XdgSandbox xdg;
    std::unique_ptr<TRegEdit> reg;
};

TEST_F(PreferenceChoices, SavedFlagsSurviveClosingAndReopeningTheFile) {
    const QString file = newCompanyFile(S("a.zqv"));
    ASSERT_TRUE(open(file));
    TPreferenceChoices choices = ReadPreferenceChoices(*reg);
    // Checked before the loop because operator[] would quietly add a name that the read had left
    // out.
    ASSERT_EQ(choices.Flags.size(), preferenceFlagNames().size());
    const QStringList& flags = preferenceFlagNames();
    for (int i = 0; i < flags.size(); ++i) {
        // Neighbouring flags get opposite values (0 on, 1 off, 2 on), so a flag stored under the
        // next one's name is noticed.
        choices.Flags[flags.at(i)] = i % 2 == 0;
    }
    choices.NoBackground = false;
    choices.TileMode = 2;
    choices.FlatToolbar = false;
    // Starts as the opposite of the expected value: it can only become false if saving calls the
    // hook with the new toolbar style.
    bool applied = true;
    reg->ApplyToolbarStyle = [&](bool flat) { applied = flat; };
    SavePreferenceChoices(*reg, module(), choices);
    EXPECT_FALSE(applied);

    // Another run of the program, over the same settings file.
    tdm.reset();
    // The assignment destroys the old settings object, which is why the module had to go first.
    reg = std::make_unique<TRegEdit>(dir.file(S("Tallivex.ini")), *paths);
    settings = reg.get();
    ASSERT_TRUE(open(file));
    const TPreferenceChoices again = ReadPreferenceChoices(*reg);
    for (int i = 0; i < flags.size(); ++i) {
        EXPECT_EQ(again.Flags.value(flags.at(i)), i % 2 == 0) << flags.at(i).toStdString();
    }
    EXPECT_FALSE(again.NoBackground);
    EXPECT_EQ(again.TileMode, 2);
    EXPECT_FALSE(again.FlatToolbar);
}

TEST_F(PreferenceChoices, NoBackgroundWritesFillStyleZeroWhateverTheTileMode) {
    ASSERT_TRUE(open(newCompanyFile(S("a.zqv"))));
    for (const int tileMode : {0, 1, 2, 3}) {
        TPreferenceChoices choices = ReadPreferenceChoices(*reg);
        choices.NoBackground = true;
        choices.TileMode = tileMode;
        SavePreferenceChoices(*reg, module(), choices);
        // A new settings object reads the value from the file, so the check does not rest on what
        // reg holds in memory.
        EXPECT_EQ(
            TRegEdit(dir.file(S("Tallivex.ini")), *paths)
                .ReadIntValue(TRegRoot::CurrentUser, TRegEdit::BackgroundKey, S("Fill Style")),
            0);
        EXPECT_EQ(reg->TileMode, tileMode);
    }
    TPreferenceChoices picture = ReadPreferenceChoices(*reg);
    picture.NoBackground = false;
    picture.TileMode = -1;  // no tile mode chosen: the stored one stays
    SavePreferenceChoices(*reg, module(), picture);
    // The last pass of the loop left a tile mode of 3 and a fill style of 0. With the background
    // wanted again, the kept mode 3 becomes the fill style.
    EXPECT_EQ(reg->FillStyle, 3);
    EXPECT_EQ(reg->TileMode, 3);
}

TEST_F(PreferenceChoices, TheStoredAnswerOfTheStartUpCheck) {
    const struct {
        const char* stored;
        bool shown;
    } cases[] = {{"N", true}, {"A", false}, {"Y", false}, {"", false}};
    // Reading and writing are not mirror images: "N" comes back as "N", while "A" is shown
    // unticked and is therefore stored as "Y".
    for (const auto& c : cases) {
        reg->WriteStringValue(CR, TRegEdit::NoAskKey, TRegEdit::NoAskValue, S(c.stored));
        TAssociationChoices choices = ReadAssociationChoices(*reg);
        EXPECT_EQ(choices.AlwaysCheck, c.shown) << c.stored;
        // Saved as shown: "A" (associate without asking) becomes "Y".
        WriteAssociationChoices(*reg, choices);
        EXPECT_EQ(reg->ReadStringValue(CR, TRegEdit::NoAskKey, TRegEdit::NoAskValue),
                  c.shown ? S("N") : S("Y"))
            << c.stored;
    }
}

TEST_F(PreferenceChoices, TickedTypesAreAssociatedAndUntickedOnesReleased) {
    TAssociationChoices choices;
    choices.Associate = {true, true, true};
    WriteAssociationChoices(*reg, choices);
    for (const TFileTypeInfo& t : FileTypes()) {
        EXPECT_EQ(classes(t.extension), t.typeName);
        EXPECT_EQ(classes(t.typeName + S("\\DefaultIcon")), reg->DefaultIconValue(t.type));
        // Asked of a newly built object, so the answer comes from what was written to the desktop
        // files and not from something remembered.
        EXPECT_TRUE(TDesktopAssociations().isOurs(t.type)) << t.extension.toStdString();
    }
    // The Open command with an unquoted %1; no Backup verb.
    EXPECT_EQ(classes(S("Valdermok Tallivex\\Shell\\Open\\Command")), reg->OpenCommand(false));
    // The comparisons with OpenCommand(false) would pass for whatever text it returns; this one
    // pins the unquoted ending itself.
    EXPECT_TRUE(reg->OpenCommand(false).endsWith(S(" %1")));
    EXPECT_EQ(classes(S("Valdermok Tallivex Backup\\Shell\\Open\\Command")),
              reg->OpenCommand(false));
    EXPECT_FALSE(reg->KeyExists(CR, S("Valdermok Tallivex\\Shell\\Backup")));
    // The parentheses around the array keep the macro from splitting its braces at the commas.
    EXPECT_TRUE(ReadAssociationChoices(*reg).Associate == (std::array<bool, 3>{true, true, true}));

    choices.Associate = {false, true, false};
    WriteAssociationChoices(*reg, choices);
    // Releasing a type empties the default value of its extension but leaves the value in place,
    // hence the two checks.
    EXPECT_TRUE(reg->ValueExists(CR, S(".zqv"), QString()));
    EXPECT_EQ(classes(S(".zqv")), QString());
    EXPECT_EQ(classes(S(".zqt")), QString());
    EXPECT_FALSE(TDesktopAssociations().isOurs(TFileType::Data));
    EXPECT_TRUE(TDesktopAssociations().isOurs(TFileType::Backup));
    EXPECT_TRUE(ReadAssociationChoices(*reg).Associate ==
                (std::array<bool, 3>{false, true, false}));
}

// ---- the background pictures

class BackgroundPictures : public PreferenceChoices {
  protected:
    void SetUp() override {
        PreferenceChoices::SetUp();
        // Saving writes the pictures with the company's preferences.
        ASSERT_TRUE(open(newCompanyFile(S("a.zqv"))));
    }

    db::DataSet& back() { return module().tblBack; }

    // The pictures held, in order, "*" marking the selected one.
    QStringList shown() {
        QStringList rows;
        back().forEachRow([&](const db::RowRef& row) {
            rows << QString::fromLatin1(row.value(S("Background")).toByteArray()) +
                        (row.value(S("Selected")).toBool() ? S("*") : QString());
        });
        return rows;
    }
};

TEST_F(BackgroundPictures, SelectingAddingAndRemovingKeepOnePictureSelected) {
    ASSERT_TRUE(back().isEmpty());
    RemoveBackgroundRow(back());  // nothing happens on an empty table

    // Each added picture takes the selection from the one before it, so only "c" ends up marked.
    for (const char* picture : {"a", "b", "c"}) {
        AddBackgroundPicture(back(), QByteArray(picture));
    }
    EXPECT_EQ(shown(), (QStringList{S("a"), S("b"), S("c*")}));

    // Rows count from 0, so this is "b".
    back().moveTo(1);
    SelectBackgroundRow(back());
    EXPECT_EQ(back().recNo(), 1);  // the grid stays on its row
    EXPECT_EQ(shown(), (QStringList{S("a"), S("b*"), S("c")}));

    // Removing a picture that is not the selected one leaves the choice.
    back().moveTo(2);
    RemoveBackgroundRow(back());
    EXPECT_EQ(shown(), (QStringList{S("a"), S("b*")}));
    // Removing the selected one selects the first of the rest.
    back().moveTo(1);
    RemoveBackgroundRow(back());
    EXPECT_EQ(shown(), QStringList{S("a*")});
    RemoveBackgroundRow(back());
    EXPECT_TRUE(shown().isEmpty());

    // Nothing reached the file: the changes wait for saving.
    AddBackgroundPicture(back(), QByteArray("d"));
    // A second connection sees only what has been written to the database, not the rows the module
    // still holds in memory.
    db::Connection system;
    system.open(paths->SystemDatabase);
    EXPECT_EQ(system.scalar(S("SELECT count(*) FROM Background")).toInt(), 0);
    module().SavePreferences();
    EXPECT_EQ(system.scalar(S("SELECT count(*) FROM Background WHERE Selected = 1")).toInt(), 1);
    // Loading hands the selected picture to the settings object, which closes the circle from
    // table to database and back.
    module().LoadBackground();
    EXPECT_EQ(reg->BackgroundImage, QByteArray("d"));
}

}  // namespace
