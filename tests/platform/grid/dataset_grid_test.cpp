#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"
#include "platform/grid/lookup_edit.h"
#include "platform/widgets/date_edit.h"
#include "tests/support/century_dates.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <stdexcept>
#include <string>

namespace {

using db::Currency;
using grid::DataGrid;
using grid::GridColumn;
using grid::LookupEdit;
using grid::SummaryKind;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

std::string iso(QDate d) {
    return d.toString(Qt::ISODate).toStdString();
}

// A table of lots in a file of its own, read through the program's data
// set and its model, and a grid to show it.
class LotsGrid : public ::testing::Test {
  protected:
    // Makes the table Lot (and its rows) by `script` and opens it.
    void openLots(const QString& script) {
        ASSERT_TRUE(dir.isValid());
        conn.open(dir.filePath("lots.zqv"), db::Connection::OpenMode::CreateNew);
        conn.execScript(script);
        ds.setConnection(&conn);
        ds.setTableName("Lot");
        ds.setIndexFieldNames("AutoKey");
        ds.open();
    }

    QTemporaryDir dir;
    db::Connection conn;
    db::DataSet ds{"queLot"};
    db::DataSetModel model{&ds};
    DataGrid grid;
};

// Lots at two locations.
class DataSetGrid : public LotsGrid {
  protected:
    void SetUp() override {
        openLots(R"(
CREATE TABLE Lot (
  AutoKey INTEGER PRIMARY KEY AUTOINCREMENT,
  LocID TEXT(10) COLLATE NOCASE,
  ItemID TEXT(20) COLLATE NOCASE,
  Balance REAL NOT NULL DEFAULT 0,
  Cost CURRENCY REAL NOT NULL DEFAULT 0,
  UOM TEXT(10) COLLATE NOCASE,
  UOMDesc TEXT(30));
INSERT INTO Lot (LocID, ItemID, Balance, Cost, UOM) VALUES
  ('MAIN', 'A1', 10, 1.25, 'PCS'), ('EAST', 'B1', 4, -2.5, 'BOX'),
  ('MAIN', 'A2', 1.5, 3, 'PCS'), ('EAST', 'B2', 2, 0.75, 'XYZ'),
  ('MAIN', 'A3', 6, -0.5, 'BOX'), ('WEST', 'C1', 1, 9.99, 'PCS');
)");
        std::vector<GridColumn> cols(5);
        cols[0].field = "LocID";
        cols[0].caption = "Location";
        cols[1].field = "ItemID";
        cols[2].field = "Balance";
        cols[3].field = "Cost";
        cols[3].displayFormat = ",0.00;(,0.00)";
        cols[4].field = "UOM";
        grid.setColumns(cols);
        grid.setModel(&model);
        grid.resize(800, 500);
        grid.setSummaries({{"Cost", SummaryKind::Sum}, {"Balance", SummaryKind::Sum}});
        grid.setGroupFootersVisible(true);
        grid.groupBy("LocID");
        grid.show();
        QApplication::processEvents();
    }

    QModelIndex groupOf(const QString& location) {
        for (int r = 0; r < grid.proxy()->rowCount(); ++r) {
            const QModelIndex g = grid.proxy()->index(r, 0);
            if (grid.groupRowText(g).endsWith(location)) {
                return g;
            }
        }
        return QModelIndex();
    }
};

TEST_F(DataSetGrid, FocusedRecordAndCurrentRowFollowEachOther) {
    EXPECT_EQ(grid.currentSourceRow(), 0);
    ds.moveTo(3);
    EXPECT_EQ(grid.currentSourceRow(), 3);
    // The group of the focused record opens.
    EXPECT_TRUE(grid.view()->isExpanded(groupOf("EAST")));
    grid.setCurrentSourceRow(5);
    EXPECT_EQ(ds.recNo(), 5);
    EXPECT_EQ(ds.asString("ItemID"), "C1");

    // Read again, the data set is on its first row, and so is the grid.
    ds.requery();
    EXPECT_EQ(grid.currentSourceRow(), ds.recNo());
    grid.setCurrentSourceRow(5);

    grid.expandAll();
    QTest::keyClick(grid.view(), Qt::Key_Up);  // onto the group row of WEST
    EXPECT_EQ(grid.currentSourceRow(), -1);
    EXPECT_EQ(ds.recNo(), 5);                  // group rows do not move the data set
    QTest::keyClick(grid.view(), Qt::Key_Up);  // past the footer of MAIN
    EXPECT_EQ(grid.currentSourceRow(), 4);
    EXPECT_EQ(ds.asString("ItemID"), "A3");
}

TEST_F(DataSetGrid, EditsReachTheDataSetAndTheTotalsFollow) {
    const QModelIndex main = groupOf("MAIN");
    EXPECT_EQ(grid.summaryText(0, main), "3.75");
    EXPECT_EQ(grid.summaryText(1, main), "17.50");

    // A change made by code through the data set.
    ds.moveTo(0);
    ds.edit();
    ds.setValue("Cost", QVariant::fromValue(Currency::fromRaw(-42500)));
    ds.post();
    EXPECT_EQ(grid.summaryText(0, groupOf("MAIN")), "(1.75)");
    EXPECT_EQ(grid.summaryText(0), "6.49");

    // A money cell typed into the grid, with group separators.
    grid.setEditable(true);
    grid.setRowSelect(false);
    const QModelIndex cost =
        grid.proxy()->indexOfSourceRow(2).siblingAtColumn(model.columnOfField("Cost"));
    grid.view()->setCurrentIndex(cost);
    grid.view()->edit(cost);
    auto* editor = grid.view()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "1,234.5");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the editor commits after the key
    ds.moveTo(2);
    EXPECT_EQ(ds.asCurrency("Cost"), Currency::fromRaw(12345000));
    EXPECT_EQ(grid.summaryText(0, groupOf("MAIN")), "1,229.75");

    // Text that is no amount leaves the value alone.
    grid.view()->edit(cost);
    editor = grid.view()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "12,3.4.5");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(ds.asCurrency("Cost"), Currency::fromRaw(12345000));
}

TEST_F(DataSetGrid, LookupColumnsShowAndWriteTheKey) {
    QStandardItemModel units(0, 2);
    units.setHorizontalHeaderLabels({"Code", "Name"});
    units.appendRow({new QStandardItem("BOX"), new QStandardItem("Box of 12")});
    units.appendRow({new QStandardItem("pcs"), new QStandardItem("Pieces")});

    GridColumn desc;
    desc.field = "UOMDesc";
    desc.caption = "Unit";
    desc.lookup.model = &units;
    desc.lookup.keyField = "Code";
    desc.lookup.resultField = "Name";
    desc.lookup.listFields = {"Code", "Name"};
    desc.lookup.rowKeyField = "UOM";
    std::vector<GridColumn> cols{desc};
    GridColumn item;
    item.field = "ItemID";
    cols.push_back(item);
    grid.clearGrouping();
    grid.setColumns(cols);

    // Keys are matched without regard to case; an unknown key shows the
    // column's own text.
    EXPECT_EQ(grid.cellText(0, "UOMDesc"), "Pieces");
    EXPECT_EQ(grid.cellText(1, "UOMDesc"), "Box of 12");
    EXPECT_EQ(grid.cellText(3, "UOMDesc"), "");
    units.setItem(1, 1, new QStandardItem("Single pieces"));
    EXPECT_EQ(grid.cellText(0, "UOMDesc"), "Single pieces");

    grid.setEditable(true);
    grid.setRowSelect(false);
    const QModelIndex cell =
        grid.proxy()->indexOfSourceRow(3).siblingAtColumn(model.columnOfField("UOMDesc"));
    grid.view()->setCurrentIndex(cell);
    grid.view()->edit(cell);
    auto* edit = grid.view()->viewport()->findChild<LookupEdit*>();
    ASSERT_NE(edit, nullptr);
    // The first row picked from the list.
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit->isPopupVisible());
    QTest::keyClick(edit->popupView(), Qt::Key_Home);
    QTest::keyClick(edit->popupView(), Qt::Key_Return);
    EXPECT_EQ(edit->text(), "Box of 12");
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    ds.moveTo(3);
    EXPECT_EQ(ds.asString("UOM"), "BOX");
    EXPECT_EQ(grid.cellText(3, "UOMDesc"), "Box of 12");
}

// A look-up cell is typed into: what is typed is matched against the list
// (letter case ignored) and written as the list spells its key; Up and
// Down take it and move to the record above or below, never through the
// list, which Alt+Down opens; a text that names nothing stays in the cell,
// selected, and the grid says why.
TEST_F(DataSetGrid, LookupCellsTakeWhatIsTypedAndTheArrowsMoveOn) {
    QStandardItemModel units(0, 2);
    units.setHorizontalHeaderLabels({"Code", "Name"});
    for (const char* code : {"BOX", "PCS", "XYZ"}) {
        units.appendRow({new QStandardItem(code), new QStandardItem(QString("Unit ") + code)});
    }
    GridColumn uom;
    uom.field = "UOM";
    uom.lookup.model = &units;
    uom.lookup.keyField = "Code";
    uom.lookup.listFields = {"Code", "Name"};
    uom.lookup.unknownText = "No unit \"%1\".";
    GridColumn item;
    item.field = "ItemID";
    grid.clearGrouping();
    grid.setColumns({item, uom});
    grid.setEditable(true);
    grid.setRowSelect(false);
    QStringList refusals;
    QObject::connect(&grid, &DataGrid::entryRefused,
                     [&refusals](const QString& text) { refusals << text; });
    auto editor = [] { return qobject_cast<LookupEdit*>(QApplication::focusWidget()); };
    auto keys = [](const char* text) {
        for (const char* c = text; *c != '\0'; ++c) {
            QTest::keyClick(QApplication::focusWidget(), *c);
        }
    };

    grid.setCurrentSourceRow(0);
    grid.setCurrentColumn("UOM");
    grid.view()->setFocus();
    keys("box");
    ASSERT_NE(editor(), nullptr);
    QTest::keyClick(editor(), Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(grid.currentSourceRow(), 1);
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(grid.cellValue(0, "UOM").toString(), "BOX");

    // Up from a typed key goes back up, the typed key kept.
    keys("xyz");
    QTest::keyClick(editor(), Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(grid.currentSourceRow(), 0);
    EXPECT_EQ(grid.cellValue(1, "UOM").toString(), "XYZ");

    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        keys("BAG");
        QTest::keyClick(editor(), key);
        QApplication::processEvents();
        ASSERT_NE(editor(), nullptr);
        EXPECT_TRUE(grid.isEditing());
        EXPECT_EQ(editor()->text(), "BAG");
        EXPECT_EQ(editor()->selectedText(), "BAG");
        EXPECT_EQ(grid.currentSourceRow(), 0);
        EXPECT_EQ(grid.cellValue(0, "UOM").toString(), "BOX");
        QTest::keyClick(editor(), Qt::Key_Escape);
        QApplication::processEvents();
    }
    EXPECT_EQ(refusals, QStringList(4, "No unit \"BAG\"."));

    // The list steps only while it is open.
    keys("b");
    LookupEdit* box = editor();
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    QApplication::processEvents();
    ASSERT_TRUE(box->isPopupVisible());
    QTest::keyClick(box->popupView(), Qt::Key_Down);
    QTest::keyClick(box->popupView(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(box->isPopupVisible());
    EXPECT_EQ(box->text(), "PCS");
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(grid.cellValue(0, "UOM").toString(), "PCS");
    EXPECT_EQ(grid.currentSourceRow(), 0);
}

// A quantity total shows its unit while the lots it counts share one. The
// unit is kept with the total: a unit or quantity typed into a lot, and
// the lots read again after another program changed them, move it as
// they move the total.
TEST_F(DataSetGrid, TheUnitOfATotalFollowsWhatIsTypedAndTheLotsReadAgain) {
    grid::SummaryItem balance("Balance", SummaryKind::Sum, ",0.##");
    balance.unitField = "UOM";
    grid.setSummaries({balance});
    grid.setFooterVisible(true);
    grid.setEditable(true);
    grid.setRowSelect(false);
    auto type = [this](int row, const char* column, const char* text) {
        grid.setCurrentSourceRow(row);
        grid.setCurrentColumn(column);
        grid.view()->setFocus();
        // The first key opens the cell's editor, which takes the others.
        for (const char* c = text; *c != '\0'; ++c) {
            QTest::keyClick(QApplication::focusWidget(), *c);
        }
        ASSERT_TRUE(grid.isEditing());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();  // the editor commits after the key
        ASSERT_FALSE(grid.isEditing());
    };
    // MAIN: A1 10 PCS, A2 1.5 PCS, A3 6 BOX; EAST: B1 4 BOX, B2 2 XYZ;
    // WEST: C1 1 PCS.
    EXPECT_EQ(grid.summaryText(0, groupOf("MAIN")), "");
    EXPECT_EQ(grid.summaryText(0, groupOf("WEST")), "1 PCS");
    EXPECT_EQ(grid.summaryText(0), "");

    type(4, "UOM", "PCS");  // A3
    EXPECT_EQ(grid.summaryText(0, groupOf("MAIN")), "17.5 PCS");
    EXPECT_EQ(grid.summaryText(0), "");
    // A lot with nothing left counts in no unit; the first lot shown
    // spells the one the others share.
    type(3, "Balance", "0");  // B2
    type(1, "UOM", "pcs");    // B1
    EXPECT_EQ(grid.summaryText(0, groupOf("EAST")), "4 pcs");
    EXPECT_EQ(grid.summaryText(0), "22.5 pcs");
    type(3, "Balance", "2");  // B2 counts again, in XYZ
    EXPECT_EQ(grid.summaryText(0, groupOf("EAST")), "");
    EXPECT_EQ(grid.summaryText(0), "");
    type(3, "UOM", "PCS");
    EXPECT_EQ(grid.summaryText(0), "24.5 pcs");
    ASSERT_EQ(ds.state(), db::DataSetState::Browse);

    // Another program counts C1 in boxes; the lots are read again.
    db::Connection other;
    other.open(dir.filePath("lots.zqv"));
    other.exec("UPDATE Lot SET UOM = 'BOX' WHERE ItemID = 'C1'");
    ds.requery();
    EXPECT_EQ(grid.summaryText(0, groupOf("WEST")), "1 BOX");
    EXPECT_EQ(grid.summaryText(0, groupOf("EAST")), "6 pcs");
    EXPECT_EQ(grid.summaryText(0), "");
    other.exec("UPDATE Lot SET UOM = 'Pcs' WHERE ItemID = 'C1'");
    grid.refresh();  // the grid built again over the same rows: nothing read
    EXPECT_EQ(grid.summaryText(0), "");
    ds.requery();
    EXPECT_EQ(grid.summaryText(0), "24.5 pcs");
}

TEST_F(DataSetGrid, AppendsARecordByKeyboardThroughTheDataSet) {
    grid.clearGrouping();
    grid.setEditable(true);
    grid.setAllowAppend(true);
    grid.setCurrentSourceRow(5);
    QTest::keyClick(grid.view(), Qt::Key_Down);
    EXPECT_EQ(ds.recordCount(), 7);
    EXPECT_EQ(ds.state(), db::DataSetState::Insert);
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 6);

    // A data set that refuses the new row: nothing is added.
    ds.beforeInsert = [](db::DataSet&) { throw std::runtime_error("refused"); };
    grid.setCurrentSourceRow(5);
    QTest::keyClick(grid.view(), Qt::Key_Insert);
    EXPECT_EQ(ds.recordCount(), 6);
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);

    // Without the option the keys only move.
    ds.beforeInsert = nullptr;
    grid.setAllowAppend(false);
    QTest::keyClick(grid.view(), Qt::Key_Down);
    EXPECT_EQ(ds.recordCount(), 6);
}

// Lots with an item, a unit, a quantity, notes, an expiry date and the
// date and time they were counted, one lot a date of the century dates;
// the grid types into every cell. The locale is the one the test program
// was started in: nothing here sets another.
class GridCells : public LotsGrid {
  protected:
    void SetUp() override {
        QString script = S(R"(
CREATE TABLE Lot (
  AutoKey INTEGER PRIMARY KEY AUTOINCREMENT,
  ItemID TEXT(20) COLLATE NOCASE,
  UOM TEXT(10) COLLATE NOCASE,
  Qty REAL NOT NULL DEFAULT 0,
  Notes TEXT(200),
  ExpDate DATE,
  Counted DATETIME,
  Cost CURRENCY REAL NOT NULL DEFAULT 0);
)");
        for (const QDate d : testsupport::centuryDates()) {
            script += S("INSERT INTO Lot (ItemID, UOM, Qty, ExpDate, Counted) "
                        "VALUES ('A1', 'PCS', 1, '%1', '%1 10:30:00');\n")
                          .arg(d.toString(Qt::ISODate));
        }
        openLots(script);

        items.setHorizontalHeaderLabels({"ItemID"});
        for (const char* id : {"A1", "GLOVEZ"}) {
            items.appendRow(new QStandardItem(S(id)));
        }
        std::vector<GridColumn> cols(7);
        cols[0].field = "ItemID";
        cols[0].lookup.model = &items;
        cols[0].lookup.keyField = "ItemID";
        cols[1].field = "UOM";
        cols[1].pickItems = {"BOX", "BOXES", "PCS"};
        cols[2].field = "Qty";
        cols[3].field = "Notes";
        cols[4].field = "ExpDate";
        cols[5].field = "Counted";
        cols[6].field = "Cost";
        grid.setColumns(cols);
        grid.setModel(&model);
        grid.setEditable(true);
        grid.setRowSelect(false);
        grid.resize(700, 300);
        grid.show();
        QApplication::setActiveWindow(&grid);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    }

    // The cursor on a cell, the grid focused, as a click would leave it.
    void goTo(int row, const char* column) {
        grid.setCurrentSourceRow(row);
        grid.setCurrentColumn(S(column));
        grid.view()->setFocus();
        QApplication::processEvents();
    }
    static void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
        QApplication::processEvents();
    }
    static void type(const QString& text) {
        for (const QChar c : text) {
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        }
        QApplication::processEvents();
    }
    // The text box of the cell being typed in.
    static QLineEdit* editor() {
        QWidget* focus = QApplication::focusWidget();
        if (auto* box = qobject_cast<QComboBox*>(focus)) {
            return box->lineEdit();
        }
        return qobject_cast<QLineEdit*>(focus);
    }
    QRect cellRect(int row, const char* column) {
        grid.setCurrentSourceRow(row);
        grid.setCurrentColumn(S(column));
        return grid.view()->visualRect(grid.view()->currentIndex());
    }

    QStandardItemModel items;
};

// A double click as the window system sends it: a press and a release,
// then the second press as a double click and its release.
void doubleClick(QWidget* w, QPoint at) {
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

// Whether a line edit shows the whole of its text: with the caret at its
// end (where typing leaves it, and always in sight), nothing has scrolled
// out at its left.
bool showsWholeText(QLineEdit* edit) {
    edit->grab();  // lays the text out as it is painted
    const int left = edit->textMargins().left() + 1;
    return edit->cursorPosition() == edit->text().size() &&
           edit->cursorPositionAt(QPoint(left, edit->height() / 2)) == 0;
}

// Every kind of open cell, its column narrower than what is typed, shows
// the whole text, growing past the column's edge (a number to its left)
// but never out of the grid, however long the text.
TEST_F(GridCells, AnOpenCellShowsItsWholeText) {
    const struct {
        const char* column;
        const char* typed;
    } cells[] = {
        {"ItemID", "GLOVEZ"},       {"UOM", "BOXES"},          {"Qty", "123456.25"},
        {"Notes", "fragile glass"}, {"ExpDate", "2029-03-31"}, {"Counted", "2029-03-31"},
    };
    for (const char* column : {"ItemID", "UOM", "Qty", "Notes", "ExpDate", "Counted"}) {
        grid.setColumnWidth(S(column), 30);
    }
    QWidget* area = grid.view()->viewport();
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.column);
        const QRect rect = cellRect(0, cell.column);
        goTo(0, cell.column);
        type(S(cell.typed));
        QLineEdit* e = editor();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->text(), S(cell.typed));
        EXPECT_TRUE(showsWholeText(e)) << e->width() << " px";
        QWidget* open = qobject_cast<QComboBox*>(e->parentWidget()) != nullptr
                            ? e->parentWidget()
                            : static_cast<QWidget*>(e);
        EXPECT_TRUE(area->rect().contains(open->geometry()));
        EXPECT_EQ(open->geometry().top(), rect.top());
        // Over its own cell still: a number grows to the left, the rest to
        // the right.
        EXPECT_TRUE(open->geometry().contains(rect.center()));
        press(Qt::Key_Escape);
    }

    // A text longer than the grid is as wide: it scrolls within it.
    goTo(0, "Notes");
    type(QString(150, u'x'));
    ASSERT_NE(editor(), nullptr);
    EXPECT_TRUE(area->rect().contains(editor()->geometry()));
    EXPECT_GT(editor()->width(), area->width() / 2);
    press(Qt::Key_Escape);
}

// A date cell, in every locale, shows its year with four digits; opened
// and left (F2 then Enter or Tab, a double click then Tab or Escape) it
// writes nothing, not even the time of a date and time; a date typed (in
// the format shown, as ISO, in the locale's own short format) is that date.
TEST_F(GridCells, DatesKeepTheirCenturyInEveryLocale) {
    const QLocale locale;
    QSignalSpy written(&model, &QAbstractItemModel::dataChanged);
    const auto dates = testsupport::centuryDates();
    for (int row = 0; row < int(dates.size()); ++row) {
        const QDate d = dates[std::size_t(row)];
        SCOPED_TRACE(iso(d));
        const QString shown = grid.cellText(row, S("ExpDate"));
        EXPECT_TRUE(shown.contains(QString::number(d.year()))) << shown.toStdString();
        EXPECT_TRUE(grid.cellText(row, S("Counted")).contains(QString::number(d.year())));

        for (const char* column : {"ExpDate", "Counted"}) {
            SCOPED_TRACE(column);
            const QVariant held = grid.cellValue(row, S(column));
            const auto openAndLeave = [&](const char* how) {
                SCOPED_TRACE(how);
                goTo(row, column);
                if (std::string(how).starts_with("F2")) {
                    press(Qt::Key_F2);
                } else {
                    const QRect cell = grid.view()->visualRect(grid.view()->currentIndex());
                    doubleClick(grid.view()->viewport(), cell.center());
                }
                auto* cellEdit = qobject_cast<widgets::DateCellEdit*>(QApplication::focusWidget());
                ASSERT_NE(cellEdit, nullptr);
                EXPECT_TRUE(cellEdit->text().contains(QString::number(d.year())))
                    << cellEdit->text().toStdString();
                const std::string leave = how;
                press(leave.ends_with("Enter")    ? Qt::Key_Return
                      : leave.ends_with("Escape") ? Qt::Key_Escape
                                                  : Qt::Key_Tab);
                EXPECT_EQ(grid.cellValue(row, S(column)), held);
                if (grid.isEditing()) {
                    // Tab went on into the next cell.
                    press(Qt::Key_Escape);
                }
                EXPECT_FALSE(grid.isEditing());
            };
            for (const char* how :
                 {"F2, Enter", "F2, Tab", "double click, Tab", "double click, Escape"}) {
                openAndLeave(how);
            }
        }
    }
    EXPECT_EQ(written.count(), 0);
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);

    // Typed over another date, a date is taken whole.
    for (int row = 0; row < int(dates.size()); ++row) {
        const QDate d = dates[std::size_t(row)];
        SCOPED_TRACE(iso(d));
        const QString shown = grid.cellText(row, S("ExpDate"));
        const QString localeShort = locale.toString(d, QLocale::ShortFormat);
        for (const QString& typed : {shown, d.toString(Qt::ISODate), localeShort}) {
            if (typed == localeShort && !testsupport::twoDigitYearReaches(d)) {
                continue;
            }
            SCOPED_TRACE(typed.toStdString());
            const int other = (row + 1) % int(dates.size());
            goTo(other, "ExpDate");
            type(typed);
            press(Qt::Key_Return);
            EXPECT_FALSE(grid.isEditing());
            EXPECT_EQ(grid.cellValue(other, S("ExpDate")).toDate(), d);
            EXPECT_EQ(grid.cellText(other, S("ExpDate")), shown);
            goTo(other, "ExpDate");
            type(dates[std::size_t(other)].toString(Qt::ISODate));
            press(Qt::Key_Return);
        }
    }
}

// A figure opened and left as it showed (F2 then Enter or Tab, a double
// click then Escape) writes nothing, however many digits it holds; typed
// over with the very text it showed, it is the number it held.
TEST_F(GridCells, AFigureOpenedAndLeftWritesNothing) {
    conn.exec("UPDATE Lot SET Qty = ?, Cost = 1.2345 WHERE AutoKey = 1", {1.0 / 3.0});
    conn.exec("UPDATE Lot SET Qty = ?, Cost = -0.0001 WHERE AutoKey = 2", {37.916666666666664});
    ds.requery();
    QSignalSpy written(&model, &QAbstractItemModel::dataChanged);
    for (int row = 0; row < 2; ++row) {
        for (const char* column : {"Qty", "Cost"}) {
            SCOPED_TRACE(std::string(column) + " " + std::to_string(row));
            const QVariant held = grid.cellValue(row, S(column));
            const struct {
                const char* how;
                bool typedAgain;
                Qt::Key leave;
            } ways[] = {{"F2, Enter", false, Qt::Key_Return},
                        {"F2, Tab", false, Qt::Key_Tab},
                        {"F2, the text typed again, Enter", true, Qt::Key_Return},
                        {"double click, Escape", false, Qt::Key_Escape}};
            for (const auto& way : ways) {
                SCOPED_TRACE(way.how);
                goTo(row, column);
                if (way.leave == Qt::Key_Escape) {
                    const QRect cell = grid.view()->visualRect(grid.view()->currentIndex());
                    doubleClick(grid.view()->viewport(), cell.center());
                } else {
                    press(Qt::Key_F2);
                }
                QLineEdit* e = editor();
                ASSERT_NE(e, nullptr);
                if (way.typedAgain) {
                    const QString shown = e->text();
                    e->selectAll();
                    type(shown);
                    ASSERT_TRUE(e->isModified());
                }
                press(way.leave);
                if (grid.isEditing()) {
                    // Tab went on into the next cell.
                    press(Qt::Key_Escape);
                }
                EXPECT_EQ(grid.cellValue(row, S(column)), held);
            }
        }
    }
    EXPECT_EQ(written.count(), 0);
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
    EXPECT_EQ(conn.scalar("SELECT Qty FROM Lot WHERE AutoKey = 1").toDouble(), 1.0 / 3.0);
    EXPECT_EQ(conn.scalar("SELECT Qty FROM Lot WHERE AutoKey = 2").toDouble(), 37.916666666666664);
}

}  // namespace
