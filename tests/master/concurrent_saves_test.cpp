// Two workstations saving master records into one company file at the same
// moment: each save reads the other dimensions inside its own write
// transaction, so whichever commits second sees the first one's record.

#include "master/rules/item_rules.h"
#include "tests/master/master_test_support.h"

#include <latch>
#include <thread>

namespace {

using mastertest::S;

class ConcurrentSavesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir.file(S("company.zqv"));
        mastertest::newCompanyFile(path);
        db::Connection setup;
        setup.open(path);
        testsupport::CompanyBuilder b(setup);
        b.unit(S("PCS"))
            .location(S("MAIN"), true)
            .contact(S("C"), S("C1"))
            .contact(S("V"), S("V1"));
        // Enough items that a new location's rows take a while to write.
        db::TransactionGuard t(setup);
        for (int i = 0; i < 300; ++i) {
            setup.exec(S("INSERT INTO Item (ItemID, ItemDesc, UOM) VALUES (?, 'x', 'PCS')"),
                       {S("I%1").arg(i, 3, 10, QLatin1Char('0'))});
        }
        t.commit();
        b.location(S("SHOP"));  // the dense rows of the items above
    }

    // Runs both saves at once, each on its own connection; returns the text
    // of each one's failure (empty for a success).
    std::pair<QString, QString> together(const std::function<void(mastertest::Company&)>& first,
                                         const std::function<void(mastertest::Company&)>& second) {
        std::latch start(2);
        QString errors[2];
        const auto run = [&](int n, const std::function<void(mastertest::Company&)>& save) {
            mastertest::Company co(path);
            start.arrive_and_wait();
            try {
                save(co);
            } catch (const std::exception& e) {
                errors[n] =
                    MaintenanceErrorText(MaintenanceMember::Item(), TMaintenanceAction::Save, e);
            }
        };
        std::thread a(run, 0, first);
        std::thread b(run, 1, second);
        a.join();
        b.join();
        return {errors[0], errors[1]};
    }

    static void addItem(mastertest::Company& co, const char* id) {
        TItemCard c;
        c.ItemID = S(id);
        c.ItemDesc = S("New");
        c.UOM = S("PCS");
        SaveItem(co.work(), co.items, c, true);
    }

    int count(const char* sql) {
        db::Connection c;
        c.open(path);
        return c.scalar(S(sql)).toInt();
    }

    testsupport::TempDir dir;
    QString path;
};

TEST_F(ConcurrentSavesTest, ALocationAndAnItemAddedAtOnceBothGetEveryRow) {
    const auto [location, item] = together(
        [](mastertest::Company& co) {
            TMasterRecord r;
            r.Columns = {{S("LocID"), S("YARD")}, {S("LocDesc"), S("Yard")}};
            SaveMasterRecord(MaintenanceMember::Location(), co.locations, r, co.work());
        },
        [](mastertest::Company& co) { addItem(co, "NEW"); });
    EXPECT_EQ(location, QString());
    EXPECT_EQ(item, QString());
    EXPECT_EQ(count("SELECT count(*) FROM Inventory"), 301 * 3);
    EXPECT_EQ(count("SELECT count(*) FROM PriceSchedule"), 301 * 3 * 2);
    EXPECT_EQ(count("SELECT count(*) FROM Inventory WHERE ItemID = 'NEW' AND LocID = 'YARD'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM PriceSchedule WHERE ItemID = 'NEW' AND LocID = 'YARD'"),
              2);
}

TEST_F(ConcurrentSavesTest, OneItemIDFromTwoWorkstationsIsSavedOnce) {
    const auto [first, second] = together([](mastertest::Company& co) { addItem(co, "SAME"); },
                                          [](mastertest::Company& co) { addItem(co, "same"); });
    EXPECT_EQ(QStringList({first, second}).filter(MaintenanceMember::Item().DuplicateText).size(),
              1);
    EXPECT_TRUE(first.isEmpty() != second.isEmpty());
    EXPECT_EQ(count("SELECT count(*) FROM Item WHERE ItemID = 'SAME'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM Inventory WHERE ItemID = 'SAME'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM PriceSchedule WHERE ItemID = 'SAME'"), 4);
    EXPECT_EQ(count("SELECT count(*) FROM Log"), 1);
}

}  // namespace
