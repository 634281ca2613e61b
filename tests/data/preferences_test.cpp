/*
 * Follows the preference flags and the selected background picture between the module, the
 * settings store and the two databases, then checks the reorder report over the inventory.
 * Creating the module connects the system database and loads the picture; opening a company file
 * brings in the flags; SavePreferences writes both back. A further run of the program is played by
 * dropping the module, pointing settings at an empty in-memory store and creating the module
 * again, so that values found there must come from a database. The reorder tests cover both the
 * answer of the module and the exact query text behind it.
 */
#include "data/preferences.h"
#include "data/query_texts.h"
#include "tests/data/tdm_test_support.h"

#include "data/exceptions.h"

namespace {

using testsupport::TdmTest;

class Preferences : public TdmTest {
  protected:
    // Background pictures in the system database, before the module starts.
    void addBackgrounds(const std::vector<std::pair<QByteArray, bool>>& pictures) {
        // A connection of its own, since calling module() here would already load the picture
        // before the rows exist.
        db::Connection system;
        system.open(paths->SystemDatabase);
        for (const auto& [picture, selected] : pictures) {
            system.exec(
                QStringLiteral("INSERT INTO Background (Background, Selected) VALUES (?, ?)"),
                {picture, selected});
        }
    }
};

TEST_F(Preferences, RoundTripThroughTheCompanyFile) {
    const QString file = newCompanyFile(QStringLiteral("a.zqv"));
    ASSERT_TRUE(open(file));
    const QStringList& flags = preferenceFlagNames();
    // Pins the length of the list, so a flag added or dropped has to be matched here.
    ASSERT_EQ(flags.size(), 37);
    // The template's row: the three stock types shown, everything else off.
    for (const QString& f : flags) {
        EXPECT_EQ(store.flag(f), f == QLatin1String("DisplayInventory") ||
                                     f == QLatin1String("DisplayAsset") ||
                                     f == QLatin1String("DisplayService"))
            << f.toStdString();
    }
    // A pattern that tells every column from its neighbours.
    for (int i = 0; i < flags.size(); ++i) {
        // Positions 0 to 5 become on, off, on, on, off, on. A row shifted by one or two columns
        // would therefore fail.
        store.setFlag(flags.at(i), i % 3 != 1);
    }
    module().SavePreferences();
    EXPECT_EQ(store.settingsSaves(), 1);
    for (int i = 0; i < flags.size(); ++i) {
        // Reads the column straight from the table, past the module's own loading code. A column
        // name cannot be bound as a parameter, so it is quoted and put into the text.
        EXPECT_EQ(module()
                      .InvDatabase
                      .scalar(QStringLiteral("SELECT %1 FROM Preference")
                                  .arg(db::quoteIdentifier(flags.at(i))))
                      .toBool(),
                  i % 3 != 1)
            << flags.at(i).toStdString();
    }

    // Another program run reads them back.
    tdm.reset();
    MemoryPreferenceStore fresh;
    settings = &fresh;
    ASSERT_TRUE(open(file));
    for (int i = 0; i < flags.size(); ++i) {
        EXPECT_EQ(fresh.flag(flags.at(i)), i % 3 != 1) << flags.at(i).toStdString();
    }
}

TEST_F(Preferences, NothingIsSavedBeforeACompanyFileIsOpen) {
    addBackgrounds({{"A", true}});
    // This first use of module() creates it. The save then finds no company file and leaves the
    // store alone, although a selected picture is present.
    module().SavePreferences();
    EXPECT_EQ(store.settingsSaves(), 0);
    EXPECT_EQ(store.settingsLoads(), 1);  // when the system database was connected
}

TEST_F(Preferences, TheSelectedBackgroundIsLoadedAndItsChangeSaved) {
    addBackgrounds({{"first", false}, {"second", true}});
    // Creating the module is enough to load the picture; no company file is open yet.
    module();
    EXPECT_EQ(store.backgroundImage(), QByteArray("second"));

    // The preferences window selects the other picture in memory.
    ASSERT_TRUE(open(newCompanyFile(QStringLiteral("a.zqv"))));
    db::DataSet& back = module().tblBack;
    // Moves the mark by hand: the first row goes from false to true, the second from true to
    // false. Both rows have to be posted, or two pictures would stay selected.
    back.first();
    back.edit();
    back.setValue(QStringLiteral("Selected"), true);
    back.post();
    back.next();
    back.edit();
    back.setValue(QStringLiteral("Selected"), false);
    back.post();
    module().SavePreferences();

    tdm.reset();
    MemoryPreferenceStore fresh;
    settings = &fresh;
    module();
    EXPECT_EQ(fresh.backgroundImage(), QByteArray("first"));
}

TEST_F(Preferences, NoSelectedBackgroundClearsThePicture) {
    addBackgrounds({{"first", false}});
    // Planted beforehand so that an empty result proves the load cleared the picture, rather than
    // never having touched it.
    store.setBackgroundImage("left over");
    module();
    EXPECT_TRUE(store.backgroundImage().isEmpty());
}

class ReorderCheck : public TdmTest {};

TEST_F(ReorderCheck, ReportsStockAtOrBelowTheLevelsAsked) {
    ASSERT_TRUE(open(newCompanyFile(QStringLiteral("a.zqv"))));
    db::Connection& c = module().InvDatabase;
    c.execScript(
        QStringLiteral("INSERT INTO UOM (UOMID) VALUES ('PC');"
                       "INSERT INTO Item (ItemID, UOM) VALUES ('A1', 'PC');"));
    // An item is reported when its stock is not zero and lies at or below a level that was asked
    // for; two levels are joined by OR. With 4 on hand, a reorder level of 0 and a minimum of 5,
    // asking for both reports it because 5 >= 4, while asking for the reorder level alone does
    // not, because 0 >= 4 fails.
    const struct {
        const char* what;
        double onHand, reorderQty, minQty;
        bool bReorderQty, bMinQty;
        bool reported;
    } cases[] = {
        {"no stock is never reported", 0, 5, 0, true, false, false},
        {"the reorder level counts as reached", 5, 5, 0, true, false, true},
        {"above the reorder level", 6, 5, 0, true, false, false},
        {"negative stock under the minimum", -2, 0, 3, false, true, true},
        {"only the minimum is checked", 4, 5, 0, false, true, false},
        {"only the reorder level is checked", 4, 0, 5, true, false, false},
        {"under the minimum", 4, 0, 5, false, true, true},
        {"both, under the minimum", 4, 0, 5, true, true, true},
        {"both, under the reorder level", 4, 5, 0, true, true, true},
        {"both, above both", 9, 5, 5, true, true, false},
    };
    for (const auto& t : cases) {
        // Leaves one inventory row per case; a row from an earlier case could otherwise be the one
        // reported.
        c.exec(QStringLiteral("DELETE FROM Inventory"));
        c.exec(QStringLiteral("INSERT INTO Inventory (LocID, ItemID, OnHand, ReorderQty, MinQty) "
                              "VALUES ('MAIN', 'A1', ?, ?, ?)"),
               {t.onHand, t.reorderQty, t.minQty});
        EXPECT_EQ(module().CheckReorderLevels(t.bReorderQty, t.bMinQty), t.reported) << t.what;
        // The general query has to be closed again whether or not something was found.
        EXPECT_FALSE(module().queGeneral.isOpen());
    }
    // Caught by hand because the message is checked as well as the type.
    try {
        module().CheckReorderLevels(false, false);
        FAIL() << "both levels off was accepted";
    } catch (const EInvException& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("At least bMinQty or bReorderQty must be set to true."));
    }
}

// Compares the text to the character, including the two spaces after AND and the outer
// parentheses, which stay even when only one level is asked for.
TEST(ReorderCheckText, JoinsTheLevelsAsked) {
    EXPECT_EQ(querytext::reorderLevels(true, true),
              QStringLiteral("SELECT LocID, ItemID FROM Inventory WHERE (OnHand <> 0) AND  "
                             "((ReorderQty >= OnHand) OR (MinQty >= OnHand))"));
    EXPECT_EQ(querytext::reorderLevels(false, true),
              QStringLiteral("SELECT LocID, ItemID FROM Inventory WHERE (OnHand <> 0) AND  "
                             "((MinQty >= OnHand))"));
    EXPECT_EQ(querytext::reorderLevels(true, false),
              QStringLiteral("SELECT LocID, ItemID FROM Inventory WHERE (OnHand <> 0) AND  "
                             "((ReorderQty >= OnHand))"));
}

}  // namespace
