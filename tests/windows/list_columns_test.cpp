// The lists as a user first meets them, with no layout of their own kept
// yet and the desktop's fonts: IDs, names and descriptions are shown whole.

#include "app/grid_binding.h"
#include "data/reg_settings.h"
#include "master/maintenance_form.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"
#include "tests/windows/program_fixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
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
        grid::DataGrid* list = enterList(l.command);
        ASSERT_NE(list, nullptr);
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

// A list first seen with short texts goes on fitting its texts: leaving
// it keeps no layout the user did not make, an item added later widens the
// columns nobody sized, and so does every later showing; a column the
// user sized keeps that size, and only then is a layout kept.
class ListWidthsTest : public windowstest::ProgramWindowsTest {
  protected:
    void SetUp() override {
        ProgramWindowsTest::SetUp();
        openCompany([](db::Connection& c) {
            testsupport::CompanyBuilder(c)
                .unit(S("PC"))
                .location(S("L1"), true)
                .item(S("NUT"), S("PC"));
        });
        frm->resize(1280, 1024);
    }

    grid::DataGrid* enterItems() { return enterList("miItem"); }
    void leave() { enterList("miLocation"); }
    // The widths kept for the item list.
    QStringList keptWidths() const {
        QSettings settings(RegSettings().SettingsFile(), QSettings::IniFormat);
        QStringList kept;
        for (const QString& key : settings.allKeys()) {
            if (key.contains(S("Maintenance/Item/Columns")) && key.endsWith(S("Width"))) {
                kept << key;
            }
        }
        return kept;
    }
    static void type(const QString& text) {
        for (const QChar c : text) {
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        }
    }
};

TEST_F(ListWidthsTest, ColumnsNobodySizedFitTheTextsThatCome) {
    const QString longId = S("SCREW-M4-20-STAINLES");
    grid::DataGrid* list = enterItems();
    ASSERT_NE(list, nullptr);
    const QFontMetrics metrics = list->view()->fontMetrics();
    ASSERT_LT(list->columnWidth(S("ItemID")), metrics.horizontalAdvance(longId));
    leave();
    EXPECT_EQ(keptWidths(), QStringList());

    // An item with a long ID, added through the item card.
    list = enterItems();
    auto* form =
        dynamic_cast<TMaintenanceForm*>(frm->Switcher().Form(frm->Switcher().GetActiveModule()));
    ASSERT_NE(form, nullptr);
    form->tbNew->trigger();
    auto* id = frm->findChild<QLineEdit*>(S("edItemID"));
    ASSERT_NE(id, nullptr);
    id->setFocus();
    type(longId);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    type(S("Screw"));
    auto* unit = frm->findChild<QComboBox*>(S("cbUOM"));
    ASSERT_NE(unit, nullptr);
    unit->setCurrentIndex(unit->findText(S("PC")));
    form->tbSaveClose->trigger();
    ASSERT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    form->tbCloseFile->trigger();
    QApplication::processEvents();
    EXPECT_GE(list->columnWidth(S("ItemID")), metrics.horizontalAdvance(longId) + 6);

    // Seen again, as after a restart.
    leave();
    EXPECT_EQ(keptWidths(), QStringList());
    list = enterItems();
    EXPECT_GE(list->columnWidth(S("ItemID")), metrics.horizontalAdvance(longId) + 6);

    // The user widens the description by dragging the edge of its header.
    auto* model = qobject_cast<db::DataSetModel*>(list->model());
    ASSERT_NE(model, nullptr);
    QHeaderView* header = list->view()->header();
    const int section = model->columnOfField(S("ItemDesc"));
    ASSERT_GE(section, 0);
    const int before = list->columnWidth(S("ItemDesc"));
    const int edge = header->sectionViewportPosition(section) + header->sectionSize(section) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 40, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 80, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 80, y));
    const int sized = list->columnWidth(S("ItemDesc"));
    ASSERT_GT(sized, before + 40);
    leave();
    EXPECT_EQ(keptWidths().size(), 1);
    list = enterItems();
    EXPECT_EQ(list->columnWidth(S("ItemDesc")), sized);
    EXPECT_GE(list->columnWidth(S("ItemID")), metrics.horizontalAdvance(longId) + 6);
}

}  // namespace
