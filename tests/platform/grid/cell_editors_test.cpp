// The cells of a grid being typed in, as the document lines and the lots
// pages have them: an open cell shows the whole of its text, and a date
// cell keeps its century in every locale.

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/date_edit.h"
#include "tests/support/century_dates.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <string>

namespace {

using grid::DataGrid;
using grid::GridColumn;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

std::string iso(QDate d) {
    return d.toString(Qt::ISODate).toStdString();
}

// Lots with an item, a unit, a quantity, notes, an expiry date and the
// date and time they were counted, one lot a date of the century dates;
// the grid types into every cell. The locale is the one the test program
// was started in: nothing here sets another.
class GridCells : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        conn.open(dir.filePath("lots.zqv"), db::Connection::OpenMode::CreateNew);
        conn.execScript(R"(
CREATE TABLE Lot (
  AutoKey INTEGER PRIMARY KEY AUTOINCREMENT,
  ItemID TEXT(20) COLLATE NOCASE,
  UOM TEXT(10) COLLATE NOCASE,
  Qty REAL NOT NULL DEFAULT 0,
  Notes TEXT(200),
  ExpDate DATE,
  Counted DATETIME);
)");
        for (const QDate d : testsupport::centuryDates()) {
            conn.exec(S("INSERT INTO Lot (ItemID, UOM, Qty, ExpDate, Counted) "
                        "VALUES ('A1', 'PCS', 1, '%1', '%1 10:30:00')")
                          .arg(d.toString(Qt::ISODate)));
        }
        ds.setConnection(&conn);
        ds.setTableName("Lot");
        ds.setIndexFieldNames("AutoKey");
        ds.open();

        items.setHorizontalHeaderLabels({"ItemID"});
        for (const char* id : {"A1", "GLOVEZ"}) {
            items.appendRow(new QStandardItem(S(id)));
        }
        std::vector<GridColumn> cols(6);
        cols[0].field = "ItemID";
        cols[0].lookup.model = &items;
        cols[0].lookup.keyField = "ItemID";
        cols[1].field = "UOM";
        cols[1].pickItems = {"BOX", "BOXES", "PCS"};
        cols[2].field = "Qty";
        cols[3].field = "Notes";
        cols[4].field = "ExpDate";
        cols[5].field = "Counted";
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

    QTemporaryDir dir;
    db::Connection conn;
    db::DataSet ds{"queLot"};
    db::DataSetModel model{&ds};
    QStandardItemModel items;
    DataGrid grid;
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

}  // namespace
