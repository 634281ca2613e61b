// Saving edited limits while other workstations work on the same rows.

#include "analysis/engine/inventory_limits.h"
#include "data/query_texts.h"
#include "platform/db/dataset.h"
#include "platform/db/db_error.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace {

// Edits reorder limits in a grid that holds its changes back, lets a second connection change the
// same rows, and then saves or closes. The fixture opens one company file twice: the grid works
// through the first connection, while the second plays the other workstation and also reads what
// is really on file. The tests pin down which foreign changes a save tolerates and which make it
// fail.
QString S(const char* s) {
    return QString::fromUtf8(s);
}

class InventoryLimits : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir.file(S("l.zqv"));
        testsupport::makeCompanyFile(path, c);
        testsupport::CompanyBuilder(c)
            .unit(S("PCS"))
            .location(S("MAIN"), true)
            .location(S("ANNEX"))
            .item(S("BOLT"), S("PCS"))
            .item(S("NUT"), S("PCS"));
        other.open(path);
        grid.setConnection(&c);
        grid.setSql(querytext::maintenanceInventory());
        // In batch mode a post stays in the grid until the limits are saved.
        grid.setLockType(db::LockType::Batch);
        grid.setUpdateTable(S("Inventory"), {S("AutoKey")});
        grid.open();
    }

    // Edits a limit of the row of item at location in the grid.
    void edit(const char* item, const char* loc, const char* field, double value) {
        // A failed assertion leaves only this helper; the calling test runs on.
        ASSERT_TRUE(grid.locate(S("ItemID;LocID"), {S(item), S(loc)}));
        grid.edit();
        grid.setValue(S(field), value);
        grid.post();
    }

    // Read through the other connection, so edits the grid has not saved do not show up.
    QString stored() {
        QStringList rows;
        db::Statement st(other, S("SELECT ItemID, LocID, ReorderQty, MinQty, OnHand FROM "
                                  "Inventory ORDER BY ItemID, LocID"));
        while (st.next()) {
            rows << S("%1/%2 %3 %4 %5")
                        .arg(st.value(0).toString(), st.value(1).toString(), st.value(2).toString(),
                             st.value(3).toString(), st.value(4).toString());
        }
        return rows.join(S("; "));
    }

    testsupport::TempDir dir;
    QString path;
    db::Connection c, other;
    db::DataSet grid;
};

TEST_F(InventoryLimits, ClosingWithoutSaveChangesNothing) {
    const QString before = stored();
    edit("BOLT", "MAIN", "ReorderQty", 5);
    grid.close();
    EXPECT_EQ(stored(), before);
}

TEST_F(InventoryLimits, SaveWritesTheLimitsWhilePostingsMoveOnHand) {
    edit("BOLT", "MAIN", "ReorderQty", 5);
    edit("BOLT", "MAIN", "MinQty", 2);
    edit("NUT", "ANNEX", "MinQty", 1);
    // Receipts posted elsewhere after the grid read its rows.
    other.exec(S("UPDATE Inventory SET OnHand = OnHand + 7 WHERE ItemID IN ('BOLT', 'NUT')"));
    stockwatch::SaveInventoryLimits(grid);
    EXPECT_FALSE(grid.hasPendingUpdates());
    EXPECT_EQ(stored(), "BOLT/ANNEX 0 0 7; BOLT/MAIN 5 2 7; NUT/ANNEX 0 1 7; NUT/MAIN 0 0 7");
}

// The save is all or nothing: the edit of BOLT meets no conflict, but it is not written either.
TEST_F(InventoryLimits, AConcurrentEditOfALimitFailsNamingTheRowAndKeepsTheEdits) {
    edit("BOLT", "MAIN", "ReorderQty", 5);
    edit("NUT", "ANNEX", "MinQty", 1);
    other.exec(S("UPDATE Inventory SET MinQty = 3 WHERE ItemID = 'NUT' AND LocID = 'ANNEX'"));
    // Taken after the foreign edit, so its MinQty of 3 must survive the refused save.
    const QString before = stored();
    try {
        stockwatch::SaveInventoryLimits(grid);
        // Reached only if the save raised nothing.
        FAIL() << "saved over another user's limit";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::StaleRow);
        EXPECT_TRUE(e.text().contains(S("NUT at ANNEX"))) << e.text().toStdString();
        EXPECT_FALSE(e.text().contains(S("BOLT"))) << e.text().toStdString();
    }
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(grid.hasPendingUpdates());
    ASSERT_TRUE(grid.locate(S("ItemID;LocID"), {S("BOLT"), S("MAIN")}));
    EXPECT_EQ(grid.value(S("ReorderQty")).toDouble(), 5);
}

}  // namespace
