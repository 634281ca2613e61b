/*
 * Checks the pick lists, the stored texts a user can choose from, kept by group in the Lookup and
 * LookupMemo tables. The tests work through open data sets with the functions for adding,
 * filtering, listing and deleting, then read the file by SQL to see what was really stored. An
 * added text is trimmed and compared without regard to letter case within its own group. Rows
 * seeded before a table is opened are seen by it; rows seeded afterwards play another
 * workstation's work.
 */
#include "data/pick_lists.h"

#include "platform/db/dataset.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The pick-list tables of a company file, opened as dm opens them.
class PickLists : public ::testing::Test {
  protected:
    // Sets up both tables but leaves them closed, so a test can seed rows first and decide when
    // the table reads them.
    void SetUp() override {
        testsupport::makeCompanyFile(dir.file(S("company.zqv")), c);
        for (db::DataSet* table : {&lookup, &memo}) {
            table->setConnection(&c);
            table->setLockType(db::LockType::Optimistic);
        }
        lookup.setTableName(S("Lookup"));
        lookup.setIndexFieldNames(S("Group;Lookup"));
        memo.setTableName(S("LookupMemo"));
        memo.setIndexFieldNames(S("Group;Type"));
    }

    // Goes straight to the file, past the data set and its checks. Group is quoted because it is
    // an SQL keyword.
    void seed(int group, const char* entry) {
        c.exec(S("INSERT INTO Lookup (\"Group\", Lookup) VALUES (?, ?)"), {group, S(entry)});
    }

    // Reads the file in order of insertion, whatever filter or sort order the data set has at the
    // time.
    QStringList stored(int group) {
        QStringList entries;
        db::Statement st(c, S("SELECT Lookup FROM Lookup WHERE \"Group\" = ? ORDER BY rowid"));
        st.bind(1, group);
        while (st.next()) {
            entries << st.value(0).toString();
        }
        return entries;
    }

    testsupport::TempDir dir;
    db::Connection c;
    db::DataSet lookup{S("tblLookup")};
    db::DataSet memo{S("tblLookupMemo")};
};

TEST_F(PickLists, LeavingABoxAddsItsTrimmedTextOnce) {
    lookup.open();
    // The order matters: the refusals of NET 30 depend on the first case having stored Net 30.
    const struct {
        const char* typed;
        bool added;
    } cases[] = {
        {"  Net 30  ", true}, {"NET 30", false},  // the same entry in other letter case
        {" net 30 ", false},                      // and with blanks around it
        {"   ", false},                           // nothing but blanks
        {"", false},          {"Net 60", true},
    };
    // Within this loop c is the case, not the fixture's connection.
    for (const auto& c : cases) {
        EXPECT_EQ(AddPickListEntry(lookup, PickListGroup::PaymentTerm, S(c.typed)), c.added)
            << c.typed;
        // A refused text must not leave a half-made row in insert state, which the next add would
        // run into.
        EXPECT_EQ(lookup.state(), db::DataSetState::Browse);
    }
    EXPECT_EQ(stored(PickListGroup::PaymentTerm), (QStringList{S("Net 30"), S("Net 60")}));

    // Another list may hold the same text.
    EXPECT_TRUE(AddPickListEntry(lookup, PickListGroup::Shipment, S("net 30")));
    // A text longer than an entry can be is the field's business, not the list's.
    EXPECT_FALSE(AddPickListEntry(lookup, PickListGroup::Shipment, QString(51, QLatin1Char('x'))));
    // 50 characters still fit and 51 do not, so these two lines mark the limit from both sides.
    EXPECT_TRUE(AddPickListEntry(lookup, PickListGroup::Shipment, QString(50, QLatin1Char('x'))));
    EXPECT_EQ(stored(PickListGroup::Shipment).size(), 2);
}

TEST_F(PickLists, AnEntryAnotherWorkstationAddedCountsAsListed) {
    lookup.open();
    // Written by someone else after this table was read.
    seed(PickListGroup::City, "Springfield");
    // The open table has not read this row, yet the add is refused, even in other letter case, and
    // the table returns to Browse.
    EXPECT_FALSE(AddPickListEntry(lookup, PickListGroup::City, S("SPRINGFIELD")));
    EXPECT_EQ(lookup.state(), db::DataSetState::Browse);
    EXPECT_EQ(stored(PickListGroup::City), QStringList{S("Springfield")});
}

TEST_F(PickLists, EntriesAreThoseOfTheGroupSortedWhateverTheFilter) {
    seed(PickListGroup::Category, "Tools");
    seed(PickListGroup::Category, "bolts");
    seed(PickListGroup::Class, "Apples");
    lookup.open();
    ASSERT_TRUE(AddPickListEntry(lookup, PickListGroup::Category, S("Anchors")));
    // A list shown elsewhere filters the table to its own group.
    FilterPickList(lookup, PickListGroup::Class);
    // The filter leaves just Apples in view; the calls below must still find the Category entries.
    EXPECT_EQ(lookup.recordCount(), 1);
    // Sorted without regard to case: by character code, bolts would come after Tools.
    EXPECT_EQ(PickListEntries(lookup, PickListGroup::Category),
              (QStringList{S("Anchors"), S("bolts"), S("Tools")}));
    EXPECT_TRUE(PickListContains(lookup, PickListGroup::Category, S("TOOLS")));
    EXPECT_FALSE(PickListContains(lookup, PickListGroup::Class, S("Tools")));
    EXPECT_FALSE(AddPickListEntry(lookup, PickListGroup::Category, S("tools")));

    // No list has the number -1, so this filter empties the view, and the delete that follows must
    // not touch the stored entries.
    FilterPickList(lookup, -1);
    EXPECT_TRUE(lookup.isEmpty());
    DeletePickListEntry(lookup);  // nothing to delete
    EXPECT_EQ(stored(PickListGroup::Category).size(), 3);
}

TEST_F(PickLists, TheMemoListsWorkOnTheirTitles) {
    memo.open();
    // The entry's text is in a different column in each table, and the shared functions rely on
    // this lookup to find it.
    EXPECT_EQ(PickListEntryField(memo), S("Type"));
    EXPECT_EQ(PickListEntryField(lookup), S("Lookup"));
    EXPECT_TRUE(AddPickListEntry(memo, PickListGroup::Remarks, S(" Fragile ")));
    EXPECT_FALSE(AddPickListEntry(memo, PickListGroup::Remarks, S("FRAGILE")));
    EXPECT_EQ(PickListEntries(memo, PickListGroup::Remarks), QStringList{S("Fragile")});
    EXPECT_TRUE(IsMemoPickList(PickListGroup::DeliveryInstructions));
    EXPECT_TRUE(IsMemoPickList(PickListGroup::Remarks));
    EXPECT_FALSE(IsMemoPickList(PickListGroup::Batch));
}

// An invoice holds the text of its terms, not a reference to the list row, so removing the entry
// cannot change the invoice.
TEST_F(PickLists, DeletingAnEntryLeavesTheDocumentsThatHoldItsText) {
    seed(PickListGroup::PaymentTerm, "COD");
    c.exec(S("INSERT INTO Invoice (DocNo, Terms) VALUES (1, 'COD')"));
    lookup.open();
    FilterPickList(lookup, PickListGroup::PaymentTerm);
    DeletePickListEntry(lookup);
    EXPECT_TRUE(stored(PickListGroup::PaymentTerm).isEmpty());
    EXPECT_EQ(c.scalar(S("SELECT Terms FROM Invoice")).toString(), S("COD"));
}

TEST_F(PickLists, AddingInTheMaintenanceModule) {
    lookup.open();
    FilterPickList(lookup, PickListGroup::Region);
    // Run in order, since the duplicates need the North added before them. Unlike
    // AddPickListEntry, this call tells the reasons for a refusal apart.
    const struct {
        int group;
        const char* description;
        TLookupAddResult result;
    } cases[] = {
        {-1, "North", TLookupAddResult::NoGroup},
        {PickListGroup::Region, "   ", TLookupAddResult::EmptyDescription},
        {PickListGroup::Region, "  North  ", TLookupAddResult::Added},
        {PickListGroup::Region, "North", TLookupAddResult::Duplicate},
        {PickListGroup::Region, "NORTH ", TLookupAddResult::Duplicate},
        {PickListGroup::Region, "South", TLookupAddResult::Added},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddLookupDatabaseEntry(lookup, c.group, S(c.description)), c.result)
            << c.description;
        EXPECT_EQ(lookup.state(), db::DataSetState::Browse) << c.description;
    }
    EXPECT_EQ(stored(PickListGroup::Region), (QStringList{S("North"), S("South")}));
    // The view is filtered to Region, so a leftover row from a refused add would be counted here.
    EXPECT_EQ(lookup.recordCount(), 2);  // the cancelled rows left nothing behind
}

TEST(PickListGroups, TheMaintenanceModuleOffersEveryOneLineListOnceByName) {
    const auto& groups = LookupDatabaseGroups();
    ASSERT_EQ(groups.size(), 28u);
    std::set<int> numbers;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        numbers.insert(groups[i].Group);
        if (i > 0) {
            // Strictly ascending, so two groups with the same name would fail as well.
            EXPECT_LT(groups[i - 1].Name, groups[i].Name);
        }
    }
    EXPECT_EQ(numbers.size(), groups.size());
    for (int memoOrDialog : {7, 8, 30, 31, 32}) {
        EXPECT_EQ(numbers.count(memoOrDialog), 0u) << memoOrDialog;
    }
    // The checks together settle the set: 28 different numbers from 0 to 29 without 7 and 8 are
    // all the remaining ones, as 30 - 2 = 28.
    EXPECT_EQ(*numbers.begin(), 0);
    EXPECT_EQ(*numbers.rbegin(), 29);
}

}  // namespace
