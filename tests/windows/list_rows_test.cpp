// The lists as a user drives them by keys, in the layout left from an
// earlier session (a column taken away, the records grouped): one record is
// current and highlighted whatever the layout, also where it has no place
// on the screen (its group closed by a click), and Enter and Delete act on
// that record.

#include "app/grid_binding.h"
#include "master/maintenance_form.h"
#include "platform/grid/data_grid.h"
#include "tests/windows/program_fixture.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <ostream>

namespace {

using apptest::S;

struct ListLayout {
    const char* name;  // for the test's name
    const char* command;
    const char* table;              // where the records are stored
    const char* key;                // the column and field naming a record
    const char* hidden = nullptr;   // a column the user took away
    const char* grouped = nullptr;  // a column the user grouped by
    // The list left and entered again (as after a restart), its layout
    // read back; otherwise changed while it is shown.
    bool enteredAgain = true;
    // The current record's group closed by a click on its box before
    // Delete: the record stays current and highlighted without a place on
    // the screen, and an arrow key keeps it so.
    bool closesGroup = false;
};

void PrintTo(const ListLayout& layout, std::ostream* os) {
    *os << layout.name;
}

// Items in two units, three locations (L1 the default), three customers.
class ListRowsTest : public windowstest::ProgramWindowsTest,
                     public ::testing::WithParamInterface<ListLayout> {
  protected:
    void SetUp() override {
        ProgramWindowsTest::SetUp();
        openCompany([](db::Connection& c) {
            testsupport::CompanyBuilder b(c);
            b.unit(S("PC")).unit(S("BOX")).location(S("L1"), true).location(S("L2"));
            b.location(S("L3")).contact(S("C"), S("C1")).contact(S("C"), S("C2"));
            b.contact(S("C"), S("C3"));
            for (const char* id : {"DRILL", "GLOVES", "PAINT", "TAPE"}) {
                b.item(S(id), S("PC"));
            }
            b.item(S("FIXKIT"), S("BOX")).item(S("SCREW-M4"), S("BOX"));
        });
    }

    TMaintenanceForm* form() const {
        return dynamic_cast<TMaintenanceForm*>(
            frm->Switcher().Form(frm->Switcher().GetActiveModule()));
    }

    static void press(Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
        QApplication::processEvents();
    }

    // The row marked as current, and the rows highlighted: a record by its
    // key, a group row by its text.
    static QString rowText(const grid::DataGrid* grid, const QModelIndex& row) {
        if (grid->proxy()->rowKind(row) != grid::RowKind::Record) {
            return grid->groupRowText(row.siblingAtColumn(0));
        }
        return grid->cellText(grid->proxy()->recordOf(row), S(GetParam().key));
    }
    static QString marked(const grid::DataGrid* grid) {
        const QModelIndex current = grid->view()->currentIndex();
        return current.isValid() ? rowText(grid, current) : S("(none)");
    }
    static QStringList highlighted(const grid::DataGrid* grid) {
        QStringList rows;
        for (const QModelIndex& row : grid->view()->selectionModel()->selectedRows()) {
            rows << rowText(grid, row);
        }
        return rows;
    }
    // The current record is on the screen, not in a closed group.
    static bool inSight(const grid::DataGrid* grid) {
        const QModelIndex current = grid->view()->currentIndex();
        for (QModelIndex group = current.parent(); group.isValid(); group = group.parent()) {
            if (!grid->view()->isExpanded(group)) {
                return false;
            }
        }
        return current.isValid();
    }

    int stored(const QString& key) const {
        return int(testsupport::number(dm().InvDatabase,
                                       S("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = ?")
                                           .arg(S(GetParam().table), S(GetParam().key)),
                                       {key}));
    }
};

TEST_P(ListRowsTest, OneRecordIsCurrentAndHighlightedAndTheKeysActOnIt) {
    const ListLayout& layout = GetParam();
    grid::DataGrid* list = enterList(layout.command);
    ASSERT_NE(list, nullptr);
    // The layout as the field chooser and the group box leave it, kept
    // when the list is left and read back when it is entered again.
    if (layout.hidden != nullptr) {
        list->setColumnVisible(S(layout.hidden), false);
    }
    if (layout.grouped != nullptr) {
        list->groupBy(S(layout.grouped));
    }
    if (layout.enteredAgain) {
        enterList("miUOM");
        list = enterList(layout.command);
        ASSERT_NE(list, nullptr);
    }
    if (layout.hidden != nullptr) {
        ASSERT_FALSE(list->isColumnVisible(S(layout.hidden)));
    }
    ASSERT_EQ(list->grouping().size(), layout.grouped ? 1U : 0U);
    EXPECT_TRUE(inSight(list)) << marked(list).toStdString();
    // The cursor is in a column shown, and the list is not scrolled
    // sideways after one that is not.
    EXPECT_TRUE(list->isColumnVisible(list->currentColumn()))
        << list->currentColumn().toStdString();
    EXPECT_EQ(list->view()->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(highlighted(list), QStringList{marked(list)});

    for (const Qt::Key key :
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_End, Qt::Key_Up}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        press(key);
        EXPECT_TRUE(inSight(list));
        EXPECT_EQ(highlighted(list), QStringList{marked(list)});
    }
    const QString record = marked(list);
    ASSERT_EQ(list->proxy()->rowKind(list->view()->currentIndex()), grid::RowKind::Record);

    // Enter shows that record's card.
    press(Qt::Key_Return);
    auto* id = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->text(), record);
    TMaintenanceForm* shown = form();
    ASSERT_NE(shown, nullptr);
    QTest::mouseClick(shown->tbarDetails->widgetForAction(shown->tbCloseFile), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(highlighted(list), QStringList{record});

    if (layout.closesGroup) {
        const QModelIndex group = list->view()->currentIndex().parent();
        ASSERT_TRUE(group.isValid());
        const QRect row = list->view()->visualRect(group);
        const int level = list->proxy()->groupLevel(group);
        const int indentation = list->view()->indentation();
        QTest::mouseClick(
            list->view()->viewport(), Qt::LeftButton, {},
            QPoint(row.left() + level * indentation + indentation / 2, row.center().y()));
        QApplication::processEvents();
        ASSERT_FALSE(list->view()->isExpanded(group));
        EXPECT_EQ(marked(list), record);
        EXPECT_EQ(highlighted(list), QStringList{record});
        // Right moves to the record's next cell, which has no middle on
        // the screen to select by.
        press(Qt::Key_Right);
        EXPECT_EQ(marked(list), record);
        EXPECT_EQ(highlighted(list), QStringList{record});
    }

    // Delete takes that record from the file, and only that one.
    ASSERT_EQ(stored(record), 1);
    const int before = int(testsupport::number(
        dm().InvDatabase, S("SELECT COUNT(*) FROM \"%1\"").arg(S(layout.table))));
    boxes.answer(os::MessageResult::Yes);
    press(Qt::Key_Delete);
    EXPECT_EQ(stored(record), 0);
    EXPECT_EQ(testsupport::number(dm().InvDatabase,
                                  S("SELECT COUNT(*) FROM \"%1\"").arg(S(layout.table))),
              before - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListRowsTest,
    ::testing::Values(ListLayout{"ItemsWithoutTheirIds", "miItem", "Item", "ItemID", "ItemID"},
                      ListLayout{"ItemsGroupedByUnit", "miItem", "Item", "ItemID", nullptr, "UOM"},
                      ListLayout{"ItemsInAGroupClosedByAClick", "miItem", "Item", "ItemID", nullptr,
                                 "UOM", true, true},
                      ListLayout{"ItemsGroupedWhileShownInAGroupClosedByAClick", "miItem", "Item",
                                 "ItemID", nullptr, "UOM", false, true},
                      ListLayout{"ItemsWithoutTheirIdsInAGroupClosedByAClick", "miItem", "Item",
                                 "ItemID", "ItemID", "UOM", true, true},
                      ListLayout{"LocationsWithoutTheirIds", "miLocation", "Location", "LocID",
                                 "LocID"},
                      ListLayout{"CustomersLosingTheirIdsWhileShown", "miCustomer", "Contact", "ID",
                                 "ID", nullptr, false}),
    [](const ::testing::TestParamInfo<ListLayout>& info) { return info.param.name; });

}  // namespace
