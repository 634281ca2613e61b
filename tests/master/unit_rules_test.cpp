/*
 * Checks the rules for units of measure and their conversions, some on plain values and some
 * against a company file on disk. The fixture's tests start from the units BOX and PCS, saved
 * through the same SaveUnit they go on to test. Saving with false as the last argument and
 * deleting both act on the current row of co->units, so a test moves there with show() first.
 * Outcomes are read back as conversion rows, as event numbers of the log, or as the file's bytes
 * where a refused change has to leave no trace.
 */
#include "master/rules/unit_rules.h"

#include "tests/master/master_test_support.h"

namespace {

using mastertest::S;

class UnitRulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir.file(S("company.zqv"));
        mastertest::newCompanyFile(path);
        co = std::make_unique<mastertest::Company>(path);
        // Saving these two logs event 12 twice, so the event lists expected below begin with 12,
        // 12.
        for (const char* unit : {"BOX", "PCS"}) {
            SaveUnit(co->work(), co->units, {S(unit), S("")}, true);
        }
    }

    void show(const char* unit) { mastertest::Company::show(co->units, "UOMID", {S(unit)}); }

    // Gives the conversions as text such as "BOX>PCS:12", sorted by key so that the order of
    // insertion does not matter. A factor is written with six significant digits, 1/12 as
    // 0.0833333, and expected values must be formatted with the same arg() call to match.
    QStringList conversions() {
        QStringList rows;
        db::Statement st(co->c, S("SELECT UOMID, ConvertedUOM, Factor FROM Conversion ORDER BY "
                                  "UOMID, ConvertedUOM"));
        while (st.next()) {
            // The two IDs go in with one call, which leaves %3 as the lowest place marker for the
            // factor.
            rows << S("%1>%2:%3")
                        .arg(st.value(0).toString(), st.value(1).toString())
                        .arg(st.value(2).toDouble());
        }
        return rows;
    }

    // Members are destroyed in reverse order, so co and its connection go before the folder that
    // holds their file.
    testsupport::TempDir dir;
    QString path;
    std::unique_ptr<mastertest::Company> co;
};

// An empty message means the ID is accepted. Ten characters pass and eleven do not; blanks around
// " KG1 " are tolerated while the one inside "K G" is refused. An empty ID has a message of its
// own.
TEST(UnitIDs, AreLettersAndDigitsOfAtMostTenCharacters) {
    const QString invalid = S("This is not a valid UOM ID. Please enter a valid UOM ID.");
    const std::pair<const char*, QString> cases[] = {
        {"KG", QString()},         {" KG1 ", QString()},
        {"ABCDEFGHIJ", QString()}, {"", S("Please enter a unique UOM ID.")},
        {"K G", invalid},          {"K-G", invalid},
        {"K.G", invalid},          {"ABCDEFGHIJK", invalid},
    };
    for (const auto& [id, message] : cases) {
        EXPECT_EQ(CheckUnitID(S(id)), message) << id;
    }
}

TEST(ConversionChecks, FollowTheBoxOrder) {
    const QLocale en(S("en_US"));
    const QString figure = S("Please enter a valid figure.");
    struct Case {
        TConversionEntry entry;
        QString message;
        TConversionField field;
    };
    // Each refused entry has one bad box, and Field must name that box. For 1e-320 the reverse
    // factor would be about 1e320, above the largest double of roughly 1.8e308, so it gets the
    // same message as text that is no number.
    const Case cases[] = {
        {{S(""), S("2"), S("PCS"), true},
         S("Please select a unit to define the conversion."),
         TConversionField::Unit},
        {{S("BOX"), S(" "), S("PCS"), true},
         S("Please enter a factor for this conversion."),
         TConversionField::Factor},
        {{S("BOX"), S("twelve"), S("PCS"), true}, figure, TConversionField::Factor},
        {{S("BOX"), S("0"), S("PCS"), true},
         S("Please enter a factor which is larger than zero for this conversion."),
         TConversionField::Factor},
        {{S("BOX"), S("-3"), S("PCS"), true},
         S("Please enter a factor which is larger than zero for this conversion."),
         TConversionField::Factor},
        // Its reverse would be infinite.
        {{S("BOX"), S("1e-320"), S("PCS"), true}, figure, TConversionField::Factor},
        {{S("BOX"), S("12"), S(""), true},
         S("Please select a converted unit to define the conversion."),
         TConversionField::ConvertedUnit},
        {{S("BOX"), S("12.5"), S("PCS"), true}, QString(), TConversionField::None},
    };
    for (const Case& c : cases) {
        const TConversionCheck check = CheckConversion(c.entry, en);
        EXPECT_EQ(check.Message, c.message) << c.entry.Factor.toStdString();
        EXPECT_EQ(check.Field, c.field) << c.entry.Factor.toStdString();
    }
    // Read as typed numbers are read everywhere: the locale's writing, or
    // the one reading a point or a comma allows.
    for (const char* typed : {"2,5", "2.5"}) {
        EXPECT_EQ(CheckConversion({S("BOX"), S(typed), S("PCS"), true}, QLocale(S("de_DE"))).Factor,
                  2.5)
            << typed;
    }
    // In German a point groups thousands. "1.500" is a well-formed grouping and means 1500,
    // whereas "2.5" above is not one, so its point is read as a decimal point.
    EXPECT_EQ(CheckConversion({S("BOX"), S("1.500"), S("PCS"), true}, QLocale(S("de_DE"))).Factor,
              1500);
}

TEST(FactorText, IsRewrittenShortestOrLeftWithTheParsersComplaint) {
    const QLocale en(S("en_US"));
    QString text;
    QString message;
    EXPECT_TRUE(ShortestFactorText(S("2.50"), en, &text, &message));
    EXPECT_EQ(text, S("2.5"));
    // Fifteen decimals come back unchanged, so rewriting a reverse factor such as 1/12 does not
    // shorten it.
    EXPECT_TRUE(ShortestFactorText(S("0.0833333333333333"), en, &text, &message));
    EXPECT_EQ(text, S("0.0833333333333333"));
    // Never with an exponent, which would not read back.
    EXPECT_TRUE(ShortestFactorText(S("0.00001"), en, &text, &message));
    // General number formatting would write 1e-05 here.
    EXPECT_EQ(text, S("0.00001"));
    // On failure the function returns false, hands the typed text back as it was and fills in the
    // message.
    EXPECT_FALSE(ShortestFactorText(S("."), en, &text, &message));
    EXPECT_EQ(text, S("."));
    EXPECT_EQ(message, S("'.' is not a valid floating point value."));
}

TEST_F(UnitRulesTest, ANewUnitComesWithItsNativeConversion) {
    EXPECT_EQ(conversions(), (QStringList{S("BOX>BOX:1"), S("PCS>PCS:1")}));
    // One event for each unit: the conversion written along with it is not logged separately.
    EXPECT_EQ(co->events(), (QList<int>{12, 12}));
    EXPECT_EQ(co->count(S("SELECT count(*) FROM Conversion WHERE CreatedBy = 'clerk'")), 2);
}

TEST_F(UnitRulesTest, AConversionAndItsReverseComeWithOneEventOrNeither) {
    // The last argument asks for the reverse as well: 12 one way gives 1/12 the other, and the
    // pair is logged as the single event 15.
    AddConversion(co->work(), S("BOX"), S("PCS"), 12, true);
    EXPECT_EQ(conversions(), (QStringList{S("BOX>BOX:1"), S("BOX>PCS:12"),
                                          S("PCS>BOX:%1").arg(1.0 / 12), S("PCS>PCS:1")}));
    EXPECT_EQ(co->events(), (QList<int>{12, 12, 15}));

    // Only KG>BOX is stored here, so that the next call finds one of its two directions free and
    // the other taken.
    SaveUnit(co->work(), co->units, {S("KG"), S("")}, true);
    AddConversion(co->work(), S("KG"), S("BOX"), 2, false);
    const QByteArray before = mastertest::fileBytes(path);
    // BOX>KG could be written, but its reverse KG>BOX collides, so the first row has to be undone
    // too. The lower-case IDs show that keys match without regard to case.
    try {
        // Its reverse (BOX, KG) is new, but (KG, BOX) is there.
        AddConversion(co->work(), S("box"), S("kg"), 0.5, true);
        FAIL() << "a conversion was added twice";
    } catch (const db::DbError& e) {
        // The same error gets one of two texts, depending on whether a reverse was asked for.
        EXPECT_EQ(ConversionErrorText(true, e),
                  S("This conversion or the reverse conversion has already existed in the "
                    "database. Please define a unique conversion only."));
        EXPECT_EQ(ConversionErrorText(false, e),
                  S("This conversion has already existed in the database. Please define a "
                    "unique conversion only."));
    }
    EXPECT_EQ(mastertest::fileBytes(path), before);
}

TEST_F(UnitRulesTest, DeletingAConversionLeavesItsReverse) {
    AddConversion(co->work(), S("BOX"), S("PCS"), 12, true);
    EXPECT_TRUE(IsNativeConversion(S("BOX"), S("box")));
    EXPECT_FALSE(IsNativeConversion(S("BOX"), S("PCS")));
    DeleteConversion(co->work(), S("BOX"), S("PCS"));
    EXPECT_EQ(conversions(),
              (QStringList{S("BOX>BOX:1"), S("PCS>BOX:%1").arg(1.0 / 12), S("PCS>PCS:1")}));
    EXPECT_EQ(co->events().last(), 16);
    // The row is gone by now, and deleting a conversion that is not there is an error, not a
    // silent success.
    EXPECT_THROW(DeleteConversion(co->work(), S("BOX"), S("PCS")), db::DbError);
}

TEST_F(UnitRulesTest, ANewIDTakesTheConversionsBothWays) {
    AddConversion(co->work(), S("BOX"), S("PCS"), 12, true);
    show("BOX");
    SaveUnit(co->work(), co->units, {S("CTN"), S("Carton")}, false);
    // The rename reaches both columns: BOX>BOX, BOX>PCS and PCS>BOX all turn to CTN, and their
    // factors stay as they were.
    EXPECT_EQ(conversions(), (QStringList{S("CTN>CTN:1"), S("CTN>PCS:12"),
                                          S("PCS>CTN:%1").arg(1.0 / 12), S("PCS>PCS:1")}));
    EXPECT_EQ(co->events().last(), 14);
    // The data set still stands on the renamed record.
    EXPECT_EQ(co->units.asString(S("UOMID")), S("CTN"));
}

TEST_F(UnitRulesTest, AUnitInUseKeepsItsIDAndCannotBeDeleted) {
    AddConversion(co->work(), S("BOX"), S("PCS"), 12, true);
    co->c.exec(S("INSERT INTO Item (ItemID, ItemDesc, UOM) VALUES ('NUT', 'Nut', 'PCS')"));
    show("PCS");
    const QByteArray before = mastertest::fileBytes(path);
    try {
        SaveUnit(co->work(), co->units, {S("EA"), S("")}, false);
        FAIL() << "the ID of a unit in use changed";
    } catch (const db::DbError& e) {
        // A refused rename names the table that holds the unit, while the refused delete below
        // uses the fixed text of the unit module.
        EXPECT_EQ(MaintenanceErrorText(MaintenanceMember::Unit(), TMaintenanceAction::Save, e),
                  db::relatedRecordsText(S("Item")));
    }
    try {
        DeleteUnit(co->work(), co->units);
        FAIL() << "a unit in use was deleted";
    } catch (const db::DbError& e) {
        EXPECT_EQ(MaintenanceErrorText(MaintenanceMember::Unit(), TMaintenanceAction::Delete, e),
                  MaintenanceMember::Unit().RelatedText);
    }
    // Compared after both refusals, so neither left a change or a log entry behind.
    EXPECT_EQ(mastertest::fileBytes(path), before);

    // Conversions alone do not count as use. BOX appears in no item, so it can go, and it takes
    // its own conversion and both directions with PCS along.
    show("BOX");
    DeleteUnit(co->work(), co->units);
    EXPECT_EQ(conversions(), QStringList{S("PCS>PCS:1")});
    EXPECT_EQ(co->events().last(), 13);
}

// "pcs" and "Pcs" both count as PCS, so a rename and a new unit are refused alike, and neither
// leaves a conversion behind.
TEST_F(UnitRulesTest, AnotherUnitsIDGetsTheDuplicateMessage) {
    show("BOX");
    try {
        SaveUnit(co->work(), co->units, {S("pcs"), S("")}, false);
        FAIL() << "two units share an ID";
    } catch (const db::DbError& e) {
        EXPECT_EQ(MaintenanceErrorText(MaintenanceMember::Unit(), TMaintenanceAction::Save, e),
                  MaintenanceMember::Unit().DuplicateText);
    }
    EXPECT_THROW(SaveUnit(co->work(), co->units, {S("Pcs"), S("")}, true), db::DbError);
    EXPECT_EQ(conversions(), (QStringList{S("BOX>BOX:1"), S("PCS>PCS:1")}));
}

}  // namespace
