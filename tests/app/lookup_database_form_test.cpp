/*
 * Drives the form registered as module 10 inside a real main window and compares what its grid
 * shows, what the Lookup table holds and which messages were raised. SetUp writes a company file
 * with two entries in group 12 and one in group 0, opens it as clerk and enters the form through
 * its menu command. Choosing a group narrows the shared dataset dm().tblLookup and the grid
 * follows, while stored() asks the database by SQL, past that filter.
 */
#include "app/lookup_database_form.h"

#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"
#include "platform/grid/grid_internal.h"
#include "tests/app/shell_fixture.h"
#include "tests/platform/grid/grid_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace {

using apptest::S;
using os::MessageKind;
using os::ShownMessage;

// Compared as a whole text with the recorded message, so rewording it in the form means rewording
// it here.
const QString kDuplicate =
    S("This lookup item has already existed in the database for this group. Please enter a unique "
      "lookup item.");

class LookupDatabaseTest : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        frm->Registry().Register<TfrmLookupDatabase>(10);
        fake({1});
        const QString path = companyFile("company.zqv", {user("clerk", {S("Mtn_Item")})});
        {
            // The connection lives in this inner block, so it is destroyed before openAs() opens
            // the same file.
            db::Connection file;
            file.open(path);
            file.exec(
                S("INSERT INTO Lookup (\"Group\", Lookup) VALUES (12, 'West'), (12, 'East'), "
                  "(0, 'COD')"));
        }
        ASSERT_TRUE(openAs(path, "clerk"));
        frm->show();
        // hasFocus() is true only in an active window, so the focus checks of the tests would fail
        // without the activation and the wait.
        QApplication::setActiveWindow(frm.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
        enter();
    }

    // Also used to come back after leaving, so form is fetched again on entry. A failed ASSERT
    // here ends this helper and not its caller.
    void enter() {
        action("miLookupDatabase")->trigger();
        form = frm->Switcher().FormAs<TfrmLookupDatabase>(10);
        ASSERT_NE(form, nullptr);
    }

    void choose(const char* name) {
        form->cbGroup->setCurrentIndex(form->cbGroup->findText(S(name)));
    }

    // The entries the grid shows, in its order.
    QStringList shown() const {
        QStringList rows;
        const grid::DataGrid* grid = form->dxdbgLookup;
        // Walks the proxy for the visible order, then maps back, since cellText() takes a source
        // row. Rows are counted at the top level, so the list is meant for an ungrouped grid.
        for (int row = 0; row < grid->proxy()->rowCount(); ++row) {
            const int source = grid->proxy()->mapToSource(grid->proxy()->index(row, 0)).row();
            rows << grid->cellText(source, S("Lookup"));
        }
        return rows;
    }

    // Reads what is really saved, whatever filter or pending edit the dataset has. The group goes
    // by number: 12 is Region, 0 is Payment Term.
    QStringList stored(int group) {
        QStringList entries;
        db::Statement st(dm().InvDatabase,
                         S("SELECT Lookup FROM Lookup WHERE \"Group\" = ? ORDER BY Lookup"));
        st.bind(1, group);
        while (st.next()) {
            entries << st.value(0).toString();
        }
        return entries;
    }

    TfrmLookupDatabase* form = nullptr;
};

TEST_F(LookupDatabaseTest, EnteringShowsNoGroupAndAnEmptyGrid) {
    EXPECT_EQ(frm->lblHeaderCaption->text(), S("Lookup Database"));
    EXPECT_EQ(form->cbGroup->count(), 28);
    EXPECT_EQ(form->cbGroup->itemText(0), S("Attention"));
    EXPECT_EQ(form->cbGroup->currentIndex(), -1);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(frm->BoundGrid(), form->dxdbgLookup);
    // Auto Width as the View menu has it at design time.
    EXPECT_TRUE(form->dxdbgLookup->autoWidth());
    EXPECT_TRUE(action("miAutoWidth")->isChecked());

    choose("Region");
    EXPECT_EQ(shown(), (QStringList{S("East"), S("West")}));
    form->edDesc->setText(S("North"));

    // Leaving lets every other user of the table see all lists again ...
    action("miItem")->trigger();
    EXPECT_FALSE(dm().tblLookup.isFiltered());
    EXPECT_EQ(dm().tblLookup.recordCount(), 3);
    EXPECT_EQ(frm->BoundGrid(), nullptr);
    // ... and coming back starts afresh.
    enter();
    EXPECT_EQ(form->cbGroup->currentIndex(), -1);
    EXPECT_TRUE(form->edDesc->text().isEmpty());
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(LookupDatabaseTest, AddingChecksTheGroupAndTheDescription) {
    form->edDesc->setText(S("North"));
    form->btnAdd->click();
    EXPECT_EQ(boxes.last(), (ShownMessage{MessageKind::Information,
                                          S("Please select a group to add your lookup item.")}));
    // Either state passes, since an opened drop-down list can take the focus from the box itself.
    // The list is closed again before the next step.
    EXPECT_TRUE(form->cbGroup->hasFocus() || form->cbGroup->view()->isVisible());
    form->cbGroup->hidePopup();

    choose("Region");
    form->edDesc->setText(S("    "));
    form->btnAdd->click();
    EXPECT_EQ(boxes.last(), (ShownMessage{MessageKind::Information,
                                          S("Please enter a description for this lookup item.")}));
    EXPECT_TRUE(form->edDesc->hasFocus());
    EXPECT_EQ(stored(12), (QStringList{S("East"), S("West")}));

    // Enter in the description adds; the text is stored trimmed and
    // selected for the next one.
    boxes.clear();
    form->edDesc->setText(S("  North  "));
    QTest::keyClick(form->edDesc, Qt::Key_Return);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(stored(12), (QStringList{S("East"), S("North"), S("West")}));
    EXPECT_EQ(shown(), (QStringList{S("East"), S("North"), S("West")}));
    EXPECT_TRUE(form->edDesc->hasFocus());
    // The field keeps the typed spaces; trimming concerns the stored text.
    EXPECT_EQ(form->edDesc->selectedText(), S("  North  "));

    // The same description again, in any letter case, is told and not stored.
    for (const char* again : {"North", "NORTH"}) {
        boxes.clear();
        form->edDesc->setText(S(again));
        form->btnAdd->click();
        EXPECT_EQ(boxes.shown(), (std::vector<ShownMessage>{{MessageKind::Error, kDuplicate}}));
        // This count respects letter case and would overlook a stored NORTH; the row count of 3 on
        // the next line catches it.
        EXPECT_EQ(stored(12).count(S("North")), 1);
        EXPECT_EQ(shown().size(), 3);
        // Back in Browse, so the refused record is not left as a pending insert.
        EXPECT_EQ(dm().tblLookup.state(), db::DataSetState::Browse);
        EXPECT_EQ(form->edDesc->selectedText(), S(again));
    }
    // Another list may hold it.
    choose("Payment Term");
    form->edDesc->setText(S("North"));
    form->btnAdd->click();
    EXPECT_EQ(stored(0), (QStringList{S("COD"), S("North")}));
}

TEST_F(LookupDatabaseTest, DeletingRemovesTheCurrentEntryOnly) {
    dm().InvDatabase.exec(
        S("INSERT INTO Contact (Type, ID, Name, Region) "
          "VALUES ('C', 'ACME', 'Acme', 'West')"));
    choose("Region");
    // locate() moves the dataset to West and recNo() then gives the row to focus; if nothing is
    // found, -1 is passed.
    form->dxdbgLookup->setCurrentSourceRow(
        dm().tblLookup.locate(S("Lookup"), {S("West")}) ? dm().tblLookup.recNo() : -1);
    form->dxdbgLookup->view()->setFocus();
    QTest::keyClick(form->dxdbgLookup->view(), Qt::Key_Delete);
    EXPECT_EQ(stored(12), QStringList{S("East")});
    EXPECT_EQ(shown(), QStringList{S("East")});
    // The record that holds the text keeps it.
    EXPECT_EQ(dm().InvDatabase.scalar(S("SELECT Region FROM Contact WHERE ID = 'ACME'")).toString(),
              S("West"));

    form->btnDelete->click();
    form->btnDelete->click();  // an empty list: nothing to delete
    EXPECT_TRUE(stored(12).isEmpty());
    // COD was hidden by the filter all along, and deleting in Region must not reach it.
    EXPECT_EQ(stored(0), QStringList{S("COD")});
    EXPECT_TRUE(boxes.shown().empty());
}

// The user shows the group-by box and drags the only column's header into
// it: group rows take the place of the records, one per entry.
TEST_F(LookupDatabaseTest, DraggingTheColumnIntoTheGroupBoxShowsGroupRows) {
    choose("Region");
    action("miGroupByBox")->trigger();
    // Lets the newly shown box get its layout, as the drop point is worked out from its width and
    // height.
    QApplication::processEvents();
    grid::DataGrid* grid = form->dxdbgLookup;
    auto* box = grid->findChild<grid::GroupByBox*>();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());

    // The header dragged in and let go.
    ASSERT_TRUE(gridtest::dragColumnOnto(grid, S("Lookup"), grid::DragOrigin::Header, box,
                                         QPoint(box->width() / 2, box->height() / 2)));
    ASSERT_EQ(grid->grouping().size(), 1u);

    const QAbstractItemModel* rows = grid->proxy();
    // Without a parent index rowCount() counts the top level, which now holds the group rows; the
    // records are their children.
    ASSERT_EQ(rows->rowCount(), 2);  // East, West
    // A row can be seen when one of its cells has a place on the screen.
    const auto seen = [&](const QModelIndex& row) {
        // Tries the columns in turn, because one cell with a non-empty rectangle is enough, even
        // if the grouped column has none.
        for (int c = 0; c < rows->columnCount(); ++c) {
            if (!grid->view()->visualRect(row.siblingAtColumn(c)).isEmpty()) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(seen(rows->index(0, 0)));
    EXPECT_TRUE(seen(rows->index(1, 0)));
    // A child of a collapsed row has an empty rectangle, so the groups are opened before the
    // record is looked at.
    action("miExpandAll")->trigger();
    const QModelIndex record = rows->index(0, 0, rows->index(0, 0));
    ASSERT_TRUE(record.isValid());
    EXPECT_TRUE(seen(record));

    // Ungrouped, the records are back as they were.
    grid->ungroup(S("Lookup"));
    EXPECT_EQ(shown(), (QStringList{S("East"), S("West")}));
}

}  // namespace
