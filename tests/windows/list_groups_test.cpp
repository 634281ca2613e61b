// A list the user grouped comes back grouped, as the user left it, when
// its window is made again from the settings (as after a restart): its
// group-by box is shown with the grouped column's header in it, so that
// the way to ungroup is in sight.

#include "app/grid_binding.h"
#include "platform/grid/data_grid.h"
#include "platform/grid/grid_internal.h"
#include "tests/platform/grid/grid_fixture.h"
#include "tests/windows/program_fixture.h"

#include <QHeaderView>
#include <QPointer>
#include <QTest>
#include <QTreeView>

namespace {

using apptest::S;

class ListGroupsTest : public windowstest::ProgramWindowsTest {
  protected:
    void SetUp() override {
        ProgramWindowsTest::SetUp();
        openCompany([](db::Connection& c) {
            testsupport::CompanyBuilder(c)
                .unit(S("PC"))
                .unit(S("BOX"))
                .location(S("L1"), true)
                .item(S("NUT"), S("PC"))
                .item(S("BOLT"), S("PC"))
                .item(S("KIT"), S("BOX"));
        });
        frm->resize(1280, 1024);
    }

    static grid::GroupByBox* groupBox(grid::DataGrid* list) {
        return list->findChild<grid::GroupByBox*>();
    }
    // The header's place of a column (in its viewport).
    static QPoint headerPlace(grid::DataGrid* list, const QString& column) {
        for (const grid::DataGrid::Cell& cell : list->layout().cells) {
            if (list->columnIds().value(cell.column) == column) {
                return {cell.x + cell.width / 2 - list->view()->header()->offset(),
                        list->view()->header()->height() / 2};
            }
        }
        return {};
    }
};

TEST_F(ListGroupsTest, AGroupedListComesBackWithItsGroupBoxAndUngroups) {
    grid::DataGrid* list = enterList("miItem");
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(groupBox(list)->isVisible());  // the list's own default

    // View, Group By Box; the Unit header dragged into it.
    action("miGroupByBox")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(groupBox(list)->isVisible());
    const QString unit = list->caption(S("UOM"));
    EXPECT_EQ(unit, S("Unit"));
    ASSERT_TRUE(gridtest::dragColumnOnto(list, S("UOM"), grid::DragOrigin::Header, groupBox(list),
                                         QPoint(20, groupBox(list)->height() / 2)));
    ASSERT_EQ(list->grouping().size(), 1U);
    EXPECT_EQ(headerPlace(list, S("UOM")), QPoint());  // its header is in the box now

    // The window made again from the settings.
    const QPointer<grid::DataGrid> was = list;
    enterList("miLocation");  // the item list's window is freed
    ASSERT_TRUE(was.isNull());
    list = enterList("miItem");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->grouping().size(), 1U);
    EXPECT_EQ(list->grouping()[0].column, S("UOM"));
    grid::GroupByBox* box = groupBox(list);
    ASSERT_TRUE(box->isVisible());
    EXPECT_TRUE(action("miGroupByBox")->isChecked());
    // The Unit header is in it, whole: a click on it turns its groups'
    // order round.
    const QRect chip = box->chipRect(0);
    EXPECT_TRUE(box->rect().contains(chip)) << chip.x() << "," << chip.y();
    EXPECT_GE(chip.width(), box->fontMetrics().horizontalAdvance(unit));
    QTest::mouseClick(box, Qt::LeftButton, {}, chip.center());
    QApplication::processEvents();
    ASSERT_EQ(list->grouping().size(), 1U);
    EXPECT_EQ(list->grouping()[0].order, Qt::DescendingOrder);

    // Dragged back among the headers, it groups no more and is a column
    // again.
    QHeaderView* header = list->view()->header();
    ASSERT_TRUE(gridtest::dragColumnOnto(list, S("UOM"), grid::DragOrigin::GroupBox,
                                         header->viewport(), headerPlace(list, S("ItemID"))));
    EXPECT_TRUE(list->grouping().empty());
    EXPECT_TRUE(list->isColumnVisible(S("UOM")));
    EXPECT_EQ(list->proxy()->rowCount(), 3);
    enterList("miLocation");  // the item list's window is freed
    list = enterList("miItem");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->grouping().empty());
    EXPECT_EQ(list->proxy()->rowCount(), 3);
}

}  // namespace
