// The lists as a user first meets them, with no layout of their own kept
// yet and the desktop's fonts: IDs, names and descriptions are shown whole.

#include "app/grid_binding.h"
#include "platform/grid/data_grid.h"
#include "tests/windows/program_fixture.h"

#include <QTreeView>

namespace {

using apptest::S;

class ListColumnsTest : public windowstest::ProgramWindowsTest {
  protected:
    void SetUp() override {
        ProgramWindowsTest::SetUp();
        openCompany([](db::Connection& c) {
            testsupport::CompanyBuilder(c)
                .unit(S("PC"))
                .location(S("BACK-WAREHOUSE"), true)
                .contact(S("V"), S("HARDWARE-SUPPLIES"))
                .item(S("SCREW-M4-20-STAINLES"), S("PC"))
                .item(S("NUT-M4"), S("PC"));
            c.exec(S("UPDATE Item SET ItemDesc = 'Stainless steel screw M4 x 20 mm'"));
            c.exec(S("UPDATE Location SET LocDesc = 'Back warehouse by the loading bay'"));
            c.exec(S("UPDATE Contact SET Name = 'Hardware Supplies of Springfield Ltd'"));
        });
        frm->resize(1280, 1024);
        // A desktop's theme gives the lists a font of their own, which a
        // widget takes when it is first shown.
        QFont lists = QApplication::font();
        lists.setPointSizeF(lists.pointSizeF() * 1.5);
        QApplication::setFont(lists, "grid::DataGrid");
    }
    void TearDown() override {
        QApplication::setFont(QApplication::font(), "grid::DataGrid");
        ProgramWindowsTest::TearDown();
    }
};

TEST_F(ListColumnsTest, ListsShowTheirIdsNamesAndDescriptionsWhole) {
    const struct {
        const char* command;
        QStringList columns;
    } lists[] = {
        {"miItem", {S("ItemID"), S("ItemDesc")}},
        {"miLocation", {S("LocID"), S("LocDesc")}},
        {"miVendor", {S("ID"), S("Name")}},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.command);
        action(l.command)->trigger();
        grid::DataGrid* list = frm->GridCommands().BoundGrid();
        ASSERT_NE(list, nullptr);
        QApplication::processEvents();
        const QFontMetrics metrics = list->view()->fontMetrics();
        ASSERT_GT(list->recordCount(), 0);
        for (const QString& column : l.columns) {
            for (int row = 0; row < list->recordCount(); ++row) {
                const QString text = list->cellText(row, column);
                EXPECT_GE(list->columnWidth(column), metrics.horizontalAdvance(text) + 6)
                    << column.toStdString() << ": " << text.toStdString();
            }
        }
    }
}

}  // namespace
