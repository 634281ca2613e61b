// The inventory information module in the main window: its edits, Save
// beside other workstations, leaving without Save, and new dense rows.

#include "analysis/inventory_info_form.h"
#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"
#include "tests/analysis/grid_cell_colour.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/company_file.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

using apptest::S;

// Drives the inventory information module through the main window, with two connections on one
// company file: the program's own, and a second one that plays another workstation. Edits posted
// to queInventory stay pending until tbSaveClick, so Stored, reading through the second
// connection, shows only what has reached the file. The tests enter the module, change rows on one
// side or both, and compare the file, the message boxes or the cell colours with what is expected.
// The company has to be open before the second connection can take its path.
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
        // Module 1 gives the tests somewhere to go when they leave module 14 without saving.
        fake({1});
        other.open(dm().InvDatabase.path());
    }

    TfrmInventoryInfo* Enter() {
        frm->ShowModule(14);
        return frm->Switcher().FormAs<TfrmInventoryInfo>(14);
    }

    // Works on the dataset and not through the grid. The post ends the row's edit but leaves it
    // pending, so the file is unchanged until Save. ItemID alone finds the row, since MAIN is the
    // only location and each item has one row there.
    void Edit(const char* item, const char* field, double value) {
        db::DataSet& ds = dm().dmMtn.queInventory;
        ASSERT_TRUE(ds.locate(S("ItemID"), {S(item)}));
        ds.edit();
        ds.setValue(S(field), value);
        ds.post();
    }

    // Gives item, reorder quantity, minimum and on hand, in ItemID order: BOLT with a saved
    // reorder quantity of 5 and 4 on hand reads "BOLT 5 0 4".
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
    // Showing another module is what leaves this one: the pending 5 is dropped and the dataset
    // closed.
    frm->ShowModule(1);
    EXPECT_EQ(Stored(), "BOLT 0 0 0; NUT 0 0 0");
    EXPECT_FALSE(dm().dmMtn.queInventory.isOpen());
}

TEST_F(InventoryInfoForm, SaveSucceedsWhileReceiptsMoveOnHandAndRefusesAConcurrentLimit) {
    TfrmInventoryInfo* form = Enter();
    ASSERT_NE(form, nullptr);
    Edit("BOLT", "ReorderQty", 5);
    // On hand moves in both rows after the form has read them at 0. Save must write the 5 without
    // putting that old 0 back over the 4.
    other.exec(S("UPDATE Inventory SET OnHand = OnHand + 4"));
    form->tbSaveClick();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(Stored(), "BOLT 5 0 4; NUT 0 0 4");

    Edit("NUT", "MinQty", 2);
    // Here the other side changes the very field being edited, from the 0 the form read to 1.
    // Saving the 2 is refused, the file keeps the 1, and the edit stays pending.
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
    // The new item brings a row of its own at MAIN, written behind the open form; the notice is
    // what makes the form pick it up.
    testsupport::CompanyBuilder(dm().InvDatabase).item(S("WASHER"), S("PCS"));
    dm().DenseRowsNotice.Send();
    EXPECT_EQ(form->dxdbgInventoryInfo->recordCount(), 3);
    form->tbSaveClick();
    EXPECT_EQ(Stored(), "BOLT 0 0 0; NUT 0 3 0; WASHER 0 0 0");
}

// The on-hand cell in its state's colours, the button face above both
// limits; the cell the user selected keeps the selection's.
TEST_F(InventoryInfoForm, OnHandCellsShowTheirStateButTheSelectedCellKeepsItsColour) {
    testsupport::CompanyBuilder(dm().InvDatabase).item(S("WASHER"), S("PCS"));
    // Both limits include their own value. With 5 and 2, a stock of 2 is red although it is under
    // the reorder quantity too, 5 is yellow, and 6 is above both.
    const struct {
        const char* item;
        double onHand, reorder, minimum;
        QColor colour;
    } cases[] = {{"BOLT", 2, 5, 2, Qt::red},
                 {"WASHER", 5, 5, 2, Qt::yellow},
                 {"NUT", 6, 5, 2, frm->palette().color(QPalette::Button)}};
    for (const auto& c : cases) {
        other.exec(
            S("UPDATE Inventory SET OnHand = ?, ReorderQty = ?, MinQty = ? WHERE ItemID = ?"),
            {c.onHand, c.reorder, c.minimum, S(c.item)});
    }
    frm->resize(1200, 900);
    frm->show();
    TfrmInventoryInfo* form = Enter();
    ASSERT_NE(form, nullptr);
    grid::DataGrid& grid = *form->dxdbgInventoryInfo;
    const db::DataSet& rows = dm().dmMtn.queInventory;
    const int onHand = rows.fieldIndex(S("OnHand"));
    auto rowOf = [&](const char* item) {
        for (int i = 0; i < rows.recordCount(); ++i) {
            if (rows.valueAt(i, rows.fieldIndex(S("ItemID"))).toString() == S(item)) {
                return i;
            }
        }
        return -1;
    };
    // The current cell is moved to NUT's ItemID, so no on-hand cell is drawn as the current one
    // while the state colours are read.
    grid.setCurrentSourceRow(rowOf("NUT"));
    grid.setCurrentColumn(S("ItemID"));
    QApplication::processEvents();
    for (const auto& c : cases) {
        EXPECT_EQ(analysistest::CellColour(grid, rowOf(c.item), onHand), c.colour) << c.item;
    }
    // The view works in proxy rows, so BOLT's dataset row is mapped before its on-hand cell is
    // selected.
    grid.view()->selectionModel()->setCurrentIndex(
        grid.proxy()->indexOfSourceRow(rowOf("BOLT")).siblingAtColumn(onHand),
        QItemSelectionModel::ClearAndSelect);
    QApplication::processEvents();
    EXPECT_NE(analysistest::CellColour(grid, rowOf("BOLT"), onHand), QColor(Qt::red));
}

// Limits holding more digits than a cell shows (a third; a lot's balance
// of 37.916666666666664), each opened with F2 and left with Enter, then
// saved with the button: the file holds the very same REALs.
TEST_F(InventoryInfoForm, ALimitOpenedAndLeftIsSavedAsItWas) {
    const double third = 1.0 / 3.0;
    const double balance = 37.916666666666664;
    other.exec(S("UPDATE Inventory SET ReorderQty = ?, MinQty = ? WHERE ItemID = 'BOLT'"),
               {third, balance});
    frm->resize(1200, 900);
    frm->show();
    // Key presses and focusWidget depend on the window being active.
    QApplication::setActiveWindow(frm.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    TfrmInventoryInfo* form = Enter();
    ASSERT_NE(form, nullptr);
    grid::DataGrid& grid = *form->dxdbgInventoryInfo;
    int bolt = -1;
    for (int row = 0; row < grid.recordCount(); ++row) {
        bolt = grid.cellText(row, S("ItemID")) == S("BOLT") ? row : bolt;
    }
    ASSERT_GE(bolt, 0);
    for (const char* column : {"ReorderQty", "MinQty"}) {
        SCOPED_TRACE(column);
        grid.setCurrentSourceRow(bolt);
        grid.setCurrentColumn(S(column));
        grid.view()->setFocus();
        QTest::keyClick(grid.view(), Qt::Key_F2);
        ASSERT_TRUE(grid.isEditing());
        // During an edit the focus is on the cell's editor, not on the view, so Enter goes to
        // whatever holds the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(grid.isEditing());
    }
    QTest::mouseClick(form->tbSave, Qt::LeftButton);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    db::Statement st(other, S("SELECT ReorderQty, MinQty FROM Inventory WHERE ItemID = 'BOLT'"));
    ASSERT_TRUE(st.next());
    // Compared exactly: a limit written back from its displayed digits would differ in the last
    // places.
    EXPECT_EQ(st.value(0).toDouble(), third);
    EXPECT_EQ(st.value(1).toDouble(), balance);
    EXPECT_FALSE(dm().dmMtn.queInventory.hasPendingUpdates());
}

}  // namespace
