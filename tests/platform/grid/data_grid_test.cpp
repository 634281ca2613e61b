#include "platform/grid/data_grid.h"

#include "platform/grid/grid_internal.h"
#include "tests/platform/grid/grid_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMimeData>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

using grid::DataGrid;
using grid::GridColumn;
using grid::RowKind;
using grid::SummaryKind;
using gridtest::StockLine;

using Order = DataGrid::ColumnOrder;

class GridWidget : public ::testing::Test {
  protected:
    void SetUp() override { show(gridtest::stockLines(30)); }

    void show(const std::vector<StockLine>& lines) {
        model = gridtest::makeStockModel(lines);
        grid = std::make_unique<DataGrid>();
        grid->resize(900, 600);
        grid->setColumns(gridtest::stockColumns());
        grid->setModel(model.get());
        grid->show();
        QApplication::processEvents();
    }

    QModelIndex group(int row) const { return grid->proxy()->index(row, 0); }

    // Source rows in the order the grid shows its records.
    std::vector<int> shownRows() const { return grid->proxy()->recordsInOrder(); }

    std::unique_ptr<QStandardItemModel> model;
    std::unique_ptr<DataGrid> grid;
};

// Lines whose group totals are known: EAST 3.7345, MAIN -13, WEST -0.5.
const std::vector<StockLine> kFive = {
    {"MAIN", "A1", 1, -150000, false, ""}, {"EAST", "B1", 2, 25000, false, ""},
    {"MAIN", "A2", 3, 20000, false, ""},   {"EAST", "B2", 4, 12345, false, ""},
    {"WEST", "C1", 5, -5000, false, ""},
};

TEST_F(GridWidget, GroupsWithGroupAndGridTotalsAndUngroups) {
    show(kFive);
    grid->setSummaries(
        {{"Amount", SummaryKind::Sum, "$#,0.00;($#,0.00)"}, {"ItemID", SummaryKind::Count}});
    grid->setGroupFootersVisible(true);
    grid->setFooterVisible(true);
    grid->groupBy("LocID");

    // The grouping column leaves the header: its value is in the group rows.
    EXPECT_FALSE(grid->visibleColumns().contains("LocID"));
    ASSERT_EQ(grid->proxy()->rowCount(), 3);
    EXPECT_EQ(grid->groupRowText(group(0)), "Location : EAST");
    EXPECT_EQ(grid->groupRowText(group(1)), "Location : MAIN");
    EXPECT_EQ(grid->summaryText(0, group(0)), "$3.73");
    EXPECT_EQ(grid->summaryText(0, group(1)), "($13.00)");
    EXPECT_EQ(grid->summaryText(0, group(2)), "($0.50)");
    EXPECT_EQ(grid->summaryText(1, group(1)), "2");
    EXPECT_EQ(grid->summaryText(0), "($9.77)");
    EXPECT_EQ(grid->summaryText(1), "5");
    // Records, then the footer row, in each group.
    EXPECT_EQ(grid->proxy()->rowCount(group(0)), 3);
    EXPECT_EQ(grid->proxy()->rowKind(grid->proxy()->index(2, 0, group(0))), RowKind::GroupFooter);

    grid->expandAll();
    EXPECT_TRUE(grid->view()->isExpanded(group(2)));
    grid->collapseAll();
    EXPECT_FALSE(grid->view()->isExpanded(group(0)));

    grid->sortBy("LocID", Qt::DescendingOrder);  // a grouped column orders its groups
    EXPECT_EQ(grid->groupRowText(group(0)), "Location : WEST");

    grid->ungroup("LocID");
    EXPECT_TRUE(grid->visibleColumns().contains("LocID"));
    EXPECT_EQ(grid->proxy()->rowCount(), 5);
    EXPECT_EQ(grid->proxy()->rowKind(group(0)), RowKind::Record);
}

TEST_F(GridWidget, SortsOnSeveralColumnsAndSelectsInDisplayOrder) {
    show(kFive);
    grid->setSortOrder({{"LocID", Qt::AscendingOrder}, {"Amount", Qt::DescendingOrder}});
    EXPECT_EQ(shownRows(), (std::vector<int>{1, 3, 2, 0, 4}));

    auto* sel = grid->view()->selectionModel();
    for (int source : {4, 1}) {
        sel->select(grid->proxy()->indexOfSourceRow(source),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    EXPECT_EQ(grid->selectedSourceRows(), (std::vector<int>{1, 4}));
    grid->clearSelection();
    EXPECT_TRUE(grid->selectedSourceRows().empty());

    // Header clicks: a click sorts by that column alone, a second click the
    // other way, Shift adds a column, Ctrl takes one away.
    auto* header = qobject_cast<grid::GridHeader*>(grid->view()->header());
    auto caption = [&](const QString& id) {
        for (const auto& c : grid->layout().cells) {
            if (grid->columnIds().value(c.column) == id) {
                return QPoint(c.x + c.width / 3 - header->offset(),
                              header->bandsHeight() + grid->lineHeight() / 2);
            }
        }
        return QPoint();
    };
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption("Qty"));
    EXPECT_EQ(grid->sortOrder(), (std::vector<Order>{{"Qty", Qt::AscendingOrder}}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption("Qty"));
    EXPECT_EQ(grid->sortOrder(), (std::vector<Order>{{"Qty", Qt::DescendingOrder}}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ShiftModifier, caption("LocID"));
    EXPECT_EQ(grid->sortOrder(),
              (std::vector<Order>{{"Qty", Qt::DescendingOrder}, {"LocID", Qt::AscendingOrder}}));
    EXPECT_EQ(shownRows(), (std::vector<int>{4, 3, 2, 1, 0}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ControlModifier, caption("Qty"));
    EXPECT_EQ(grid->sortOrder(), (std::vector<Order>{{"LocID", Qt::AscendingOrder}}));
}

TEST_F(GridWidget, LayoutRoundTripsThroughTheSettingsAndResets) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath("layout.ini"), QSettings::IniFormat);
    const QStringList defaults = grid->visibleColumns();
    ASSERT_EQ(defaults, (QStringList{"LocID", "ItemID", "Qty", "Amount", "Discontinue"}));

    grid->moveColumn("Amount", "ItemID");
    grid->setColumnWidth("Qty", 123);
    grid->setColumnVisible("Discontinue", false);
    grid->setColumnVisible("Notes", true);
    grid->groupBy("LocID", 0, Qt::DescendingOrder);
    grid->setSortOrder({{"Amount", Qt::DescendingOrder}, {"ItemID", Qt::AscendingOrder}});
    grid->saveLayout(settings, "Maintenance/Item");
    const std::vector<int> order = shownRows();

    show(gridtest::stockLines(30));
    ASSERT_TRUE(grid->restoreLayout(settings, "Maintenance/Item"));
    EXPECT_EQ(grid->visibleColumns(), (QStringList{"Amount", "ItemID", "Qty", "Notes"}));
    EXPECT_EQ(grid->columnWidth("Qty"), 123);
    EXPECT_EQ(grid->grouping(), (std::vector<Order>{{"LocID", Qt::DescendingOrder}}));
    EXPECT_EQ(grid->sortOrder(), (std::vector<Order>{{"Amount", Qt::DescendingOrder},
                                                     {"ItemID", Qt::AscendingOrder}}));
    EXPECT_EQ(shownRows(), order);

    grid->resetLayout();
    EXPECT_EQ(grid->visibleColumns(), defaults);
    EXPECT_TRUE(grid->grouping().empty());
    EXPECT_TRUE(grid->sortOrder().empty());

    // Nothing stored: no change. Grouping set in code before the first
    // restore belongs to the default layout.
    show(gridtest::stockLines(30));
    grid->groupBy("LocID");
    EXPECT_FALSE(grid->restoreLayout(settings, "Maintenance/Nothing"));
    grid->setColumnVisible("Qty", false);
    grid->ungroup("LocID");
    grid->resetLayout();
    EXPECT_EQ(grid->grouping(), (std::vector<Order>{{"LocID", Qt::AscendingOrder}}));
    EXPECT_TRUE(grid->isColumnVisible("Qty"));

    // A layout stored before the columns changed: unknown columns are skipped,
    // columns it does not know keep their place after the stored ones.
    settings.beginGroup("Old");
    settings.setValue("Version", 1);
    settings.beginWriteArray("Columns");
    const QStringList stored{"Qty", "Vanished", "ItemID"};
    for (int k = 0; k < stored.size(); ++k) {
        settings.setArrayIndex(k);
        settings.setValue("Name", stored[k]);
        settings.setValue("Width", 90);
        settings.setValue("Visible", true);
    }
    settings.endArray();
    settings.endGroup();
    show(gridtest::stockLines(30));
    ASSERT_TRUE(grid->restoreLayout(settings, "Old"));
    EXPECT_EQ(grid->visibleColumns(),
              (QStringList{"Qty", "ItemID", "LocID", "Amount", "Discontinue"}));
}

TEST_F(GridWidget, ReportsItsViewSettingsForTheMenus) {
    QSignalSpy look(grid.get(), &DataGrid::lookChanged);
    QSignalSpy options(grid.get(), &DataGrid::viewOptionsChanged);
    QSignalSpy chooser(grid.get(), &DataGrid::fieldChooserVisibleChanged);
    QSignalSpy closed(grid.get(), &DataGrid::fieldChooserClosed);

    grid->setLook(grid::Look::UltraFlat);
    grid->setLook(grid::Look::UltraFlat);
    EXPECT_EQ(look.count(), 1);
    EXPECT_EQ(grid->look(), grid::Look::UltraFlat);

    grid->setShowBands(false);
    grid->setShowHeaders(false);
    grid->setShowGridLines(false);
    grid->setAutoWidth(true);
    grid->setAutoFilter(true);
    grid->setGroupPanelVisible(true);
    grid->setLoadAllRecords(false);
    grid->setPreviewVisible(true);
    EXPECT_EQ(options.count(), 8);
    EXPECT_FALSE(grid->showBands() || grid->showHeaders() || grid->showGridLines() ||
                 grid->loadAllRecords());
    EXPECT_TRUE(grid->autoWidth() && grid->autoFilter() && grid->isGroupPanelVisible() &&
                grid->isPreviewVisible());
    grid->setShowHeaders(false);
    EXPECT_EQ(options.count(), 8);

    // Auto width: the visible columns fill the records area exactly.
    QApplication::processEvents();
    int total = 0;
    for (const QString& id : grid->visibleColumns()) {
        total += grid->columnWidth(id);
    }
    EXPECT_EQ(total, grid->view()->viewport()->width());

    // The field chooser offers the hidden columns; closing its window is
    // reported as the end of customizing, hiding it by code is not.
    grid->setFieldChooserVisible(true);
    auto* window = grid->findChild<QWidget*>("fieldChooser");
    ASSERT_NE(window, nullptr);
    auto* list = window->findChild<QListWidget*>();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Notes");
    EXPECT_TRUE(grid->isFieldChooserVisible());
    window->close();
    EXPECT_FALSE(grid->isFieldChooserVisible());
    EXPECT_EQ(closed.count(), 1);
    grid->setFieldChooserVisible(true);
    grid->setFieldChooserVisible(false);
    EXPECT_EQ(closed.count(), 1);
    ASSERT_EQ(chooser.count(), 4);
    EXPECT_EQ(chooser[1][0].toBool(), false);
}

TEST_F(GridWidget, ColumnsMoveBetweenHeaderGroupBoxAndFieldChooser) {
    grid->setGroupPanelVisible(true);
    grid->setFieldChooserVisible(true);
    QApplication::processEvents();
    auto* box = grid->findChild<grid::GroupByBox*>();
    auto* list = grid->findChild<grid::FieldChooserList*>();
    auto* header = qobject_cast<grid::GridHeader*>(grid->view()->header());
    ASSERT_TRUE(box && list && header);

    // Header -> group box groups, at the level where it is dropped.
    box->dropColumnAt("LocID", QPoint(10, 10));
    EXPECT_EQ(grid->grouping(), (std::vector<Order>{{"LocID", Qt::AscendingOrder}}));
    box->dropColumnAt("Qty", QPoint(2, 10));
    EXPECT_EQ(grid->grouping(),
              (std::vector<Order>{{"Qty", Qt::AscendingOrder}, {"LocID", Qt::AscendingOrder}}));
    box->dropColumnAt("Qty", QPoint(box->width() - 2, 10));  // moved within the box
    EXPECT_EQ(grid->grouping(),
              (std::vector<Order>{{"LocID", Qt::AscendingOrder}, {"Qty", Qt::AscendingOrder}}));

    // Group box -> header ungroups and shows the column where it lands.
    header->dropColumnAt("LocID", QPoint(2, 5));
    EXPECT_EQ(grid->grouping(), (std::vector<Order>{{"Qty", Qt::AscendingOrder}}));
    EXPECT_EQ(grid->visibleColumns().value(0), "LocID");

    // Header -> field chooser hides; the chooser -> header shows it again.
    list->dropColumn("ItemID", grid::DragOrigin::Header);
    EXPECT_FALSE(grid->isColumnVisible("ItemID"));
    EXPECT_EQ(list->count(), 2);  // Notes and ItemID
    const int amountX = [&] {
        for (const auto& c : grid->layout().cells) {
            if (grid->columnIds().value(c.column) == "Amount") {
                return c.x + 2 - header->offset();
            }
        }
        return 0;
    }();
    header->dropColumnAt("ItemID", QPoint(amountX, 5));
    EXPECT_EQ(grid->visibleColumns(), (QStringList{"LocID", "ItemID", "Amount", "Discontinue"}));
    EXPECT_EQ(list->count(), 1);

    // Drags of another grid's columns are not taken.
    DataGrid other;
    std::unique_ptr<QMimeData> foreign(
        grid::makeColumnMime(&other, "Amount", grid::DragOrigin::Header));
    EXPECT_TRUE(grid::columnFromMime(grid.get(), foreign.get()).isEmpty());
    std::unique_ptr<QMimeData> own(
        grid::makeColumnMime(grid.get(), "Amount", grid::DragOrigin::Header));
    EXPECT_EQ(grid::columnFromMime(grid.get(), own.get()), "Amount");
}

TEST_F(GridWidget, FilterRowFiltersByTheTextShown) {
    std::vector<StockLine> lines = gridtest::stockLines(30);
    lines[4].notes.clear();
    lines[7].notes.clear();
    show(lines);
    grid->setColumnVisible("Notes", true);
    grid->setColumnFilter("LocID", "=east");
    EXPECT_EQ(grid->recordCount(), 30);  // conditions wait for the filter row

    grid->setAutoFilter(true);
    EXPECT_EQ(grid->recordCount(), 10);
    grid->setColumnFilter("LocID", "M");
    EXPECT_EQ(grid->recordCount(), 10);
    grid->setColumnFilter("LocID", "*ST");
    EXPECT_EQ(grid->recordCount(), 20);
    grid->setColumnFilter("Amount", "=($1.23)");  // as the money is shown
    for (int row : shownRows()) {
        EXPECT_EQ(lines[std::size_t(row)].amount, -12345);
        EXPECT_NE(lines[std::size_t(row)].location, "MAIN");
    }
    grid->clearFilters();
    grid->setColumnFilter("Notes", "(Blanks)");
    EXPECT_EQ(shownRows(), (std::vector<int>{4, 7}));
    grid->setColumnFilter("Notes", "(Non blanks)");
    EXPECT_EQ(grid->recordCount(), 28);

    grid->setAutoFilter(false);
    EXPECT_EQ(grid->recordCount(), 30);
    grid->setAutoFilter(true);
    EXPECT_EQ(grid->recordCount(), 28);

    const QStringList values = grid->filterValues("LocID");
    EXPECT_EQ(values.mid(3), (QStringList{"EAST", "MAIN", "WEST"}));

    // The filter cell under a caption opens a drop-down of those values.
    grid->clearFilters();
    auto* header = qobject_cast<grid::GridHeader*>(grid->view()->header());
    const auto& first = grid->layout().cells.front();
    ASSERT_EQ(grid->columnIds().value(first.column), "LocID");
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(first.x + 5 - header->offset(),
                             header->bandsHeight() + header->captionsHeight() + 5));
    auto* combo = header->viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    const int west = combo->findText("WEST");
    ASSERT_GT(west, 0);
    combo->setCurrentIndex(west);
    emit combo->activated(west);
    EXPECT_EQ(grid->columnFilter("LocID"), "=WEST");
    EXPECT_EQ(grid->recordCount(), 10);
}

TEST_F(GridWidget, LaysRecordsOverSeveralLinesUnderBands) {
    std::vector<GridColumn> cols = gridtest::stockColumns();
    cols[1].band = 0;  // ItemID, Qty on line 0 of band "Item"; Notes under them
    cols[2].band = 0;
    cols[5].band = 0;
    cols[5].row = 1;
    cols[5].visible = true;
    cols[3].band = 1;  // Amount over LocID in band "Place"
    cols[0].band = 1;
    cols[0].row = 1;
    cols[4].visible = false;
    grid->setColumns(cols);
    grid->setBands({{"Item"}, {"Place"}});
    QApplication::processEvents();

    EXPECT_EQ(grid->recordLines(), 2);
    EXPECT_EQ(grid->visibleColumns(), (QStringList{"ItemID", "Qty", "Notes", "Amount", "LocID"}));
    const auto& l = grid->layout();
    auto cell = [&](const QString& id) {
        const int i = grid->columnIds().indexOf(id);
        for (const auto& c : l.cells) {
            if (c.column == i) {
                return c;
            }
        }
        return DataGrid::Cell{};
    };
    // The second line spans the band the first line defines.
    EXPECT_EQ(cell("Notes").x, cell("ItemID").x);
    EXPECT_EQ(cell("Notes").width, cell("ItemID").width + cell("Qty").width);
    EXPECT_EQ(cell("LocID").x, cell("Amount").x);
    EXPECT_EQ(cell("LocID").width, cell("Amount").width);

    QTreeView* view = grid->view();
    const QModelIndex first = grid->proxy()->index(0, 0);
    const int notesColumn = model->columnCount() - 1;
    const QRect item = view->visualRect(first.siblingAtColumn(1));
    const QRect notes = view->visualRect(first.siblingAtColumn(notesColumn));
    EXPECT_EQ(notes.top(), item.top() + grid->lineHeight());
    EXPECT_EQ(view->indexAt(notes.center()), first.siblingAtColumn(notesColumn));

    // The cursor walks a record line by line.
    grid->setRowSelect(false);
    view->setCurrentIndex(first.siblingAtColumn(2));  // Qty
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(grid->currentColumn(), "Amount");
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(grid->currentColumn(), "Notes");
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(grid->currentColumn(), "Notes");
    EXPECT_EQ(grid->currentSourceRow(), 1);
}

TEST_F(GridWidget, IncrementalSearchFindsRecordsByTheFocusedColumn) {
    grid->setCurrentSourceRow(0);
    grid->setCurrentColumn("ItemID");
    QTreeView* view = grid->view();
    QTest::keyClicks(view, "i001");
    EXPECT_EQ(grid->currentSourceRow(), 10);
    EXPECT_EQ(grid->searchText(), "i001");
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(grid->currentSourceRow(), 11);
    QTest::keyClick(view, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(grid->currentSourceRow(), 10);
    QTest::keyClicks(view, "9");
    EXPECT_EQ(grid->currentSourceRow(), 19);
    QTest::keyClicks(view, "x");  // no record: the search stays as it was
    EXPECT_EQ(grid->currentSourceRow(), 19);
    EXPECT_EQ(grid->searchText(), "i0019");
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(grid->searchText(), "i001");
    EXPECT_EQ(grid->currentSourceRow(), 19);
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_TRUE(grid->searchText().isEmpty());
}

QColor pixelAt(QWidget* w, const QPoint& p) {
    return w->grab().toImage().pixelColor(p);
}

TEST_F(GridWidget, CellStylerColoursRowsAndColumnsKeepTheirColours) {
    grid->setColumnColors("Qty", QColor(128, 128, 128), Qt::white);
    grid->setCellStyler([this](const grid::CellInfo& info, grid::CellStyle& style) {
        if (info.kind == RowKind::Record && !info.selected &&
            model->item(info.sourceRow, 4)->data(grid::ValueRole).toBool()) {
            style.background = QColor(255, 0, 0);
            style.foreground = Qt::white;
        }
    });
    grid->clearSelection();
    grid->view()->setCurrentIndex(QModelIndex());
    QApplication::processEvents();
    QTreeView* view = grid->view();
    auto spot = [&](int sourceRow, int column) {
        const QRect r =
            view->visualRect(grid->proxy()->indexOfSourceRow(sourceRow).siblingAtColumn(column));
        return QPoint(r.left() + 2, r.bottom() - 2);  // clear of the text
    };
    EXPECT_EQ(pixelAt(view->viewport(), spot(0, 1)), QColor(255, 0, 0));  // discontinued
    EXPECT_EQ(pixelAt(view->viewport(), spot(1, 1)), view->palette().color(QPalette::Base));
    EXPECT_EQ(pixelAt(view->viewport(), spot(1, 2)).red(), 128);

    grid->setCurrentSourceRow(0);
    QApplication::processEvents();
    EXPECT_NE(pixelAt(view->viewport(), spot(0, 1)), QColor(255, 0, 0));
}

TEST_F(GridWidget, CheckBoxesToggleAndFormHooksSeeKeysAndDoubleClicks) {
    grid->setEditable(true);
    grid->setRowSelect(false);
    QTreeView* view = grid->view();
    const QModelIndex flag = grid->proxy()->indexOfSourceRow(1).siblingAtColumn(4);
    view->setCurrentIndex(flag);
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(model->item(1, 4)->data(Qt::EditRole).toBool());

    int deletes = 0;
    grid->setKeyHandler([&](QKeyEvent* e) {
        if (e->key() == Qt::Key_Delete) {
            ++deletes;
            return true;
        }
        return false;
    });
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(deletes, 1);

    QSignalSpy doubles(grid.get(), &DataGrid::doubleClicked);
    grid->setEditable(false);
    const QRect r = view->visualRect(grid->proxy()->indexOfSourceRow(2).siblingAtColumn(1));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
    const QPoint below(5, view->viewport()->height() - 2);  // past the last record
    show(kFive);
    QSignalSpy emptyArea(grid.get(), &DataGrid::doubleClicked);
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(doubles.count(), 1);
    EXPECT_EQ(emptyArea.count(), 1);
}

// A click that moves the current cell may make the form drop a line (the
// blank line left behind); the check box toggled is still the one clicked.
TEST_F(GridWidget, AClickThatDropsALineAboveTogglesTheCheckBoxClicked) {
    show(kFive);
    grid->setEditable(true);
    grid->setRowSelect(false);
    QTreeView* view = grid->view();
    view->setCurrentIndex(grid->proxy()->indexOfSourceRow(0).siblingAtColumn(1));
    bool dropped = false;
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, grid.get(),
                     [&](const QModelIndex&, const QModelIndex& previous) {
                         if (!dropped && previous.row() == 0) {
                             dropped = true;
                             model->removeRow(0);
                         }
                     });

    const QRect b2 = view->visualRect(grid->proxy()->indexOfSourceRow(3).siblingAtColumn(4));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, b2.center());
    QApplication::processEvents();

    ASSERT_TRUE(dropped);
    ASSERT_EQ(model->rowCount(), 4);
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString item = model->item(row, 1)->text();
        SCOPED_TRACE(item.toStdString());
        EXPECT_EQ(model->item(row, 4)->data(Qt::EditRole).toBool(), item == QLatin1String("B2"));
    }
}

}  // namespace

namespace {

// Without column definitions the grid shows every model column with its
// header text, and follows the model when its columns change.
TEST(GridColumns, ShowsEveryModelColumnWhenNoneAreDefined) {
    QStandardItemModel m(2, 3);
    m.setHorizontalHeaderLabels({"Code", "Name", "Price"});
    DataGrid g;
    g.setModel(&m);
    EXPECT_EQ(g.visibleColumns(), (QStringList{"Code", "Name", "Price"}));
    EXPECT_EQ(g.caption("Name"), "Name");
    m.setColumnCount(4);
    m.setHorizontalHeaderLabels({"Code", "Name", "Price", "Unit"});
    EXPECT_EQ(g.visibleColumns(), (QStringList{"Code", "Name", "Price", "Unit"}));
}

// Lots of a location counted in a unit, as the pick pages list them.
struct Lot {
    const char* loc;
    double qty;
    const char* uom;
};
void addLots(QStandardItemModel& m, std::initializer_list<Lot> lots) {
    m.setColumnCount(3);
    m.setHorizontalHeaderLabels({"LocID", "Qty", "UOM"});
    for (const Lot& r : lots) {
        QList<QStandardItem*> row;
        for (const QVariant& v : {QVariant(r.loc), QVariant(r.qty), QVariant(r.uom)}) {
            auto* item = new QStandardItem(v.toString());
            item->setData(v, grid::ValueRole);
            row << item;
        }
        m.appendRow(row);
    }
}

// Quantities counted in several units make a total only where the lots
// summed share one unit, and that total names it; lots with nothing to add
// count for no unit.
TEST(GridTotals, QuantitiesOfSeveralUnitsMakeNoTotal) {
    QStandardItemModel m;
    addLots(
        m,
        {{"L1", 100, "PC"}, {"L1", 5, "BOX"}, {"L2", 24, "PC"}, {"L2", 1, "pc"}, {"L2", 0, "BOX"}});
    DataGrid g;
    g.setModel(&m);
    grid::SummaryItem total("Qty", SummaryKind::Sum, ",0.####");
    total.unitField = "UOM";
    g.setSummaries({total});
    g.setGroupFootersVisible(true);
    g.groupBy("LocID");
    const QModelIndex l1 = g.proxy()->index(0, 0);
    const QModelIndex l2 = g.proxy()->index(1, 0);
    ASSERT_EQ(g.groupRowText(l1), "LocID : L1");
    EXPECT_EQ(g.summaryText(0, l1), "");
    EXPECT_EQ(g.summaryText(0, l2), "25 PC");
    // The footer row of a group shows its group's total.
    const QModelIndex footer = g.proxy()->index(g.proxy()->rowCount(l2) - 1, 0, l2);
    ASSERT_EQ(g.proxy()->rowKind(footer), RowKind::GroupFooter);
    EXPECT_EQ(g.summaryText(0, footer), "25 PC");
    EXPECT_EQ(g.summaryText(0), "");
    g.ungroup("LocID");
    m.removeRow(1);
    EXPECT_EQ(g.summaryText(0), "125 PC");
}

// A column's totals are shown whole: a column no one sized is as wide as
// the totals under it, in the footers of its groups as in the grid's own
// (lots of one unit counted in a group, of two units in the grid).
TEST(GridColumns, FitTheTotalsShownUnderThem) {
    QStandardItemModel m;
    addLots(m, {{"MAIN", 100000, "PCS"},
                {"MAIN", 50000, "PCS"},
                {"MAIN", 11111, "PCS"},
                {"SHOP", 5, "BOX"}});
    for (const bool ownFooter : {false, true}) {
        SCOPED_TRACE(ownFooter ? "one unit in the grid" : "units differ in the grid");
        if (ownFooter) {
            m.item(3, 2)->setData("PCS", grid::ValueRole);
            m.item(3, 2)->setText("PCS");
        }
        DataGrid g;
        g.resize(900, 400);
        g.setModel(&m);
        grid::SummaryItem total("Qty", SummaryKind::Sum, ",0.####");
        total.unitField = "UOM";
        g.setSummaries({total});
        g.setFooterVisible(true);
        g.setGroupFootersVisible(true);
        g.groupBy("LocID");
        g.show();
        QApplication::processEvents();
        const QModelIndex main = g.proxy()->index(0, 0);
        ASSERT_EQ(g.summaryText(0, main), "161,111 PCS");
        const QFontMetrics fm = g.fontMetrics();
        EXPECT_GT(g.columnWidth("Qty"), fm.horizontalAdvance("161,111 PCS") + 6);
        EXPECT_GT(g.columnWidth("Qty"), fm.horizontalAdvance(g.summaryText(0)) + 6);
    }
}

// Columns without a width of their own fit the texts they show: measured
// in the font the grid is shown with, and, for a grid shown empty, once
// its first texts come. A width the user set or a stored layout gave stays.
TEST(GridColumns, FitTheirTextsWhenShownAndWhenTheFirstTextsCome) {
    const QString longId = QStringLiteral("SCREW-M4-20-STAINLESS");
    auto lines = gridtest::stockLines(3);
    lines[1].item = longId;
    auto m = gridtest::makeStockModel(lines);
    DataGrid g;
    g.resize(900, 400);
    g.setColumns(gridtest::stockColumns());
    g.setModel(m.get());
    // The form's own font comes after the grid was made.
    QFont larger = g.font();
    larger.setPointSizeF(larger.pointSizeF() * 1.6);
    g.setFont(larger);
    g.show();
    QApplication::processEvents();
    EXPECT_GE(g.columnWidth("ItemID"), QFontMetrics(larger).horizontalAdvance(longId));

    // Shown empty, as a new document's lines are.
    QStandardItemModel empty(0, 6);
    empty.setHorizontalHeaderLabels({"LocID", "ItemID", "Qty", "Amount", "Discontinue", "Notes"});
    DataGrid lines2;
    lines2.resize(900, 400);
    lines2.setColumns(gridtest::stockColumns());
    lines2.setModel(&empty);
    lines2.show();
    QApplication::processEvents();
    lines2.setColumnWidth("Amount", 61);  // the user's
    auto blank = gridtest::makeRow({"", "", 0, 0, false, ""});
    empty.appendRow(blank);
    QApplication::processEvents();
    const int captionWide = lines2.columnWidth("ItemID");
    empty.item(0, 1)->setText(longId);
    empty.item(0, 1)->setData(longId, grid::ValueRole);
    empty.item(0, 3)->setData(QVariant::fromValue(db::Currency::fromRaw(123456789012)),
                              grid::ValueRole);
    QApplication::processEvents();
    EXPECT_GT(lines2.columnWidth("ItemID"), captionWide);
    EXPECT_GE(lines2.columnWidth("ItemID"), lines2.fontMetrics().horizontalAdvance(longId));
    EXPECT_EQ(lines2.columnWidth("Amount"), 61);

    // A text typed into a line as the next line is added (Down at the
    // last line): both come in one turn, and the column fits the text; a
    // longer text on an added line widens a column that already fit.
    const QString note = QStringLiteral("Delivered to the back door of the warehouse");
    empty.item(0, 5)->setText(note);
    empty.item(0, 5)->setData(note, grid::ValueRole);
    empty.appendRow(gridtest::makeRow({"", longId + "-XL", 0, 0, false, ""}));
    QApplication::processEvents();
    EXPECT_GE(lines2.columnWidth("Notes"), lines2.fontMetrics().horizontalAdvance(note));
    EXPECT_GE(lines2.columnWidth("ItemID"), lines2.fontMetrics().horizontalAdvance(longId + "-XL"));
    // ... and so does one typed into a line added blank.
    empty.appendRow(gridtest::makeRow({"", "", 0, 0, false, ""}));
    QApplication::processEvents();
    const QString longer = longId + "-XXL-LONGEST";
    empty.item(2, 1)->setText(longer);
    empty.item(2, 1)->setData(longer, grid::ValueRole);
    QApplication::processEvents();
    EXPECT_GE(lines2.columnWidth("ItemID"), lines2.fontMetrics().horizontalAdvance(longer));
    EXPECT_EQ(lines2.columnWidth("Amount"), 61);

    // A stored layout's widths win.
    QTemporaryDir dir;
    QSettings settings(dir.filePath("grid.ini"), QSettings::IniFormat);
    g.setColumnWidth("ItemID", 77);
    g.saveLayout(settings, "Lines");
    DataGrid stored;
    stored.resize(900, 400);
    stored.setColumns(gridtest::stockColumns());
    stored.setModel(m.get());
    ASSERT_TRUE(stored.restoreLayout(settings, "Lines"));
    stored.show();
    QApplication::processEvents();
    EXPECT_EQ(stored.columnWidth("ItemID"), 77);
}

}  // namespace
