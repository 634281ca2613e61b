// The inventory information module in the main window: its edits, Save
// beside other workstations, leaving without Save, and new dense rows.

#include "analysis/inventory_info_form.h"
#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/company_file.h"

#include <gtest/gtest.h>

namespace {

using apptest::S;

class InventoryInfoForm : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(openAs(companyFile("c.zqv", {user("BOSS", {"InventoryInfo"})}), "BOSS"));
        testsupport::CompanyBuilder(dm().InvDatabase)
            .unit(S("PCS"))
            .location(S("MAIN"), true)
            .item(S("BOLT"), S("PCS"))
            .item(S("NUT"), S("PCS"));
        frm->Registry().Register<TfrmInventoryInfo>(14);
        fake({1});
        other.open(dm().InvDatabase.path());
    }

    TfrmInventoryInfo* Enter() {
        frm->ShowModule(14);
        return frm->Switcher().FormAs<TfrmInventoryInfo>(14);
    }

    void Edit(const char* item, const char* field, double value) {
        db::DataSet& ds = dm().dmMtn.queInventory;
        ASSERT_TRUE(ds.locate(S("ItemID"), {S(item)}));
        ds.edit();
        ds.setValue(S(field), value);
        ds.post();
    }

    QString Stored() {
        QStringList rows;
        db::Statement st(other, S("SELECT ItemID, ReorderQty, MinQty, OnHand FROM Inventory "
                                  "ORDER BY ItemID"));
        while (st.next()) {
            rows << S("%1 %2 %3 %4")
                        .arg(st.value(0).toString(), st.value(1).toString(), st.value(2).toString(),
                             st.value(3).toString());
        }
        return rows.join(S("; "));
    }

    db::Connection other;
};

TEST_F(InventoryInfoForm, LeavingWithoutSaveChangesNothing) {
    TfrmInventoryInfo* form = Enter();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->dxdbgInventoryInfo->recordCount(), 2);
    EXPECT_TRUE(form->dxdbgInventoryInfo->column(S("OnHand"))->readOnly);
    EXPECT_FALSE(form->dxdbgInventoryInfo->column(S("MinQty"))->readOnly);
    Edit("BOLT", "ReorderQty", 5);
    frm->ShowModule(1);
    EXPECT_EQ(Stored(), "BOLT 0 0 0; NUT 0 0 0");
    EXPECT_FALSE(dm().dmMtn.queInventory.isOpen());
}

TEST_F(InventoryInfoForm, SaveSucceedsWhileReceiptsMoveOnHandAndRefusesAConcurrentLimit) {
    TfrmInventoryInfo* form = Enter();
    ASSERT_NE(form, nullptr);
    Edit("BOLT", "ReorderQty", 5);
    other.exec(S("UPDATE Inventory SET OnHand = OnHand + 4"));
    form->tbSaveClick();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(Stored(), "BOLT 5 0 4; NUT 0 0 4");

    Edit("NUT", "MinQty", 2);
    other.exec(S("UPDATE Inventory SET MinQty = 1 WHERE ItemID = 'NUT'"));
    form->tbSaveClick();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.last().text.contains(S("NUT at MAIN"))) << boxes.last().text.toStdString();
    EXPECT_EQ(Stored(), "BOLT 5 0 4; NUT 0 1 4");
    EXPECT_TRUE(dm().dmMtn.queInventory.hasPendingUpdates());
}

TEST_F(InventoryInfoForm, NewDenseRowsAppearAndPendingEditsStay) {
    TfrmInventoryInfo* form = Enter();
    ASSERT_NE(form, nullptr);
    Edit("NUT", "MinQty", 3);
    testsupport::CompanyBuilder(dm().InvDatabase).item(S("WASHER"), S("PCS"));
    dm().DenseRowsNotice.Send();
    EXPECT_EQ(form->dxdbgInventoryInfo->recordCount(), 3);
    form->tbSaveClick();
    EXPECT_EQ(Stored(), "BOLT 0 0 0; NUT 0 3 0; WASHER 0 0 0");
}

}  // namespace
