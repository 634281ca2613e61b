// What the lists show after documents are posted: the running totals the
// file holds, whether the document was posted while the list was on screen
// or while the user was elsewhere, in the grid and in what View > Export
// All writes; what the user typed into a grid and has not saved stays.

#include "analysis/inventory_info_form.h"
#include "app/grid_binding.h"
#include "app/main_commands.h"
#include "data/document_numbering.h"
#include "data/reg_settings.h"
#include "master/price_schedule_form.h"
#include "master/rules/price_schedule_grid.h"
#include "platform/grid/data_grid.h"
#include "stock/engine/stock_document_engine.h"
#include "stock/item_search_tabs.h"
#include "stock/stock_document_form.h"
#include "tests/windows/program_fixture.h"
#include "trade/engine/trade_document_engine.h"

#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include <functional>

#include <sqlite3.h>

namespace {

using apptest::S;
using testsupport::money;

// The program's windows over a company with one location, the item A1 in
// PC, the vendor V1 and the customer C1.
class PostedFiguresTest : public windowstest::ProgramWindowsTest {
  protected:
    void SetUp() override {
        ProgramWindowsTest::SetUp();
        openSmallCompany();
        TGridCommands& commands = frm->GridCommands();
        commands.SetExportFileChooser([this](QWidget*, const TGridExportDialog&) { return file; });
        commands.SetFileOpener([](const QString&) { return true; });
    }

    // A receipt of `qty` PC of A1 from V1 at `cost`, saved as the Receive
    // window saves it.
    void receive(double qty, const char* cost) { ASSERT_TRUE(saveReceipt(qty, cost).ok); }

    stock::StockDocumentResult saveReceipt(double qty, const char* cost) {
        return windowstest::SaveReceipt("V1", {{"A1", "L1", "PC", qty, cost}});
    }

    // An invoice of `qty` PC of A1 to C1 at `price`, saved as the Invoice
    // window saves it.
    void invoice(double qty, const char* price) {
        ASSERT_TRUE(windowstest::SaveInvoice("C1", {{"A1", "L1", "PC", qty, price}}).ok);
    }

    // Types `text` where the focus is, key by key: the first key opens the
    // cell's editor, which takes the rest.
    static void typeKeys(const char* text) {
        for (const char* c = text; *c != '\0'; ++c) {
            QTest::keyClicks(QApplication::focusWidget(), QString(QLatin1Char(*c)));
        }
    }

    // The text a grid shows in `column` on the record whose `keyColumn`
    // shows `key`.
    static QString shown(const grid::DataGrid* grid, const char* keyColumn, const char* key,
                         const char* column) {
        for (int row = 0; row < grid->recordCount(); ++row) {
            if (grid->cellText(row, S(keyColumn)) == S(key)) {
                return grid->cellText(row, S(column));
            }
        }
        return S("(no record ") + S(key) + u')';
    }

    // A number as the grid's column shows it (money in the currency format).
    static QString asShown(const grid::DataGrid* grid, const char* column, const char* number) {
        const grid::GridColumn* c = grid->column(S(column));
        const QVariant value = c->field.startsWith(S("Ptd"))
                                   ? QVariant::fromValue(money(number))
                                   : QVariant(QString::fromLatin1(number).toDouble());
        return c->displayFormat.isEmpty() ? S(number)
                                          : grid::DisplayFormat(c->displayFormat).format(value);
    }

    QString file = dir.file(S("export.txt"));
};

// Each list is read again at once when a document is posted while it is
// shown, and when it is entered after one was posted elsewhere.
TEST_F(PostedFiguresTest, ListsShowTheTotalsPostedWhileShownAndWhenEnteredAgain) {
    struct Case {
        const char* command;
        const char* key;
        const char* column;
        std::function<void()> post;
        const char* once;
        const char* twice;
    };
    // In this order: the item's receipts come from V1 as well.
    const Case cases[] = {
        {"miItem", "A1", "BalQty", [this] { receive(10, "2.5"); }, "10", "20"},
        {"miVendor", "V1", "PtdRecV", [this] { receive(4, "2.5"); }, "60", "70"},
        {"miCustomer", "C1", "PtdInvV", [this] { invoice(2, "7"); }, "14", "28"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const char* keyColumn = QByteArray(c.command) == "miItem" ? "ItemID" : "ID";
        grid::DataGrid* list = enterList(c.command);
        ASSERT_NE(list, nullptr);
        const QString before = shown(list, keyColumn, c.key, c.column);
        c.post();
        EXPECT_NE(shown(list, keyColumn, c.key, c.column), before);
        EXPECT_EQ(shown(list, keyColumn, c.key, c.column), asShown(list, c.column, c.once));
        // Elsewhere when the next one is posted.
        enterList("miLocation");
        c.post();
        list = enterList(c.command);
        EXPECT_EQ(shown(list, keyColumn, c.key, c.column), asShown(list, c.column, c.twice));
        enterList("miLocation");
    }
}

// A save that fails at its very end (the file refuses the commit) is
// rolled back and posts nothing; the next save posts as every save does,
// and the item list on screen shows its balance at once.
TEST_F(PostedFiguresTest, AfterASaveRolledBackTheNextSaveStillShowsInTheItemList) {
    grid::DataGrid* items = enterList("miItem");
    ASSERT_NE(items, nullptr);
    const QString before = shown(items, "ItemID", "A1", "BalQty");
    sqlite3* file = dm().InvDatabase.handle();
    sqlite3_commit_hook(
        file, [](void*) { return 1; }, nullptr);
    const stock::StockDocumentResult refused = saveReceipt(7, "1");
    sqlite3_commit_hook(file, nullptr, nullptr);
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(shown(items, "ItemID", "A1", "BalQty"), before);

    receive(10, "2.5");
    EXPECT_EQ(shown(items, "ItemID", "A1", "BalQty"), asShown(items, "BalQty", "10"));
}

// Export All writes what the file holds, not what the list read before.
TEST_F(PostedFiguresTest, ExportAllWritesTheBalancesPosted) {
    receive(21, "1");
    enterList("miItem");
    enterList("miLocation");
    receive(2, "1");
    enterList("miItem");
    action("miExportAllText")->trigger();
    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(exported.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const QStringList header = lines[0].split(u'\t');
    const QStringList a1 = lines[1].split(u'\t');
    const qsizetype balance = header.indexOf(S("Balance"));
    ASSERT_GE(balance, 0) << lines[0].toStdString();
    EXPECT_EQ(a1.value(balance), S("23")) << lines[1].toStdString();
}

// A price typed into the price schedule and not saved survives the grid
// being read again for an invoice's price history, and is saved after.
TEST_F(PostedFiguresTest, APostingShowsInThePriceScheduleAndAPriceTypedStays) {
    RegSettings().Inv_HisPrice = true;
    grid::DataGrid* prices = enterList("miPriceSchedule");
    ASSERT_NE(prices, nullptr);
    prices->expandAll();
    const std::vector<int> records = prices->proxy()->recordsInOrder();
    ASSERT_FALSE(records.empty());
    const int row = records.front();
    ASSERT_EQ(prices->cellText(row, S("ID")), S("C1"));
    prices->setCurrentSourceRow(row);
    prices->setCurrentColumn(S("Price3"));
    prices->view()->setFocus();
    ASSERT_EQ(prices->currentSourceRow(), row);
    typeKeys("4.5");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();  // the editor commits after the key
    EXPECT_EQ(prices->cellText(row, S("Price3")), S("4.50"));

    invoice(2, "7");
    // Read again: its records are numbered afresh.
    prices->expandAll();
    const int again = prices->proxy()->recordsInOrder().front();
    ASSERT_EQ(prices->cellText(again, S("ID")), S("C1"));
    EXPECT_EQ(prices->cellText(again, S("Last")), S("7.00"));
    EXPECT_EQ(prices->cellText(again, S("Price3")), S("4.50"));
    auto* form = frm->Switcher().FormAs<TfrmPriceSchedule>(27);
    ASSERT_NE(form, nullptr);
    form->tbSave->trigger();
    EXPECT_DOUBLE_EQ(
        dm().InvDatabase.scalar(S("SELECT Price3 FROM PriceSchedule WHERE ID = 'C1'")).toDouble(),
        4.5);
    EXPECT_DOUBLE_EQ(
        dm().InvDatabase.scalar(S("SELECT Last FROM PriceSchedule WHERE ID = 'C1'")).toDouble(), 7);
}

// The same for a limit typed into the inventory information.
TEST_F(PostedFiguresTest, APostingShowsInTheInventoryInfoAndALimitTypedStays) {
    grid::DataGrid* stock = enterList("miInventoryInfo");
    ASSERT_NE(stock, nullptr);
    ASSERT_EQ(stock->recordCount(), 1);
    stock->setCurrentSourceRow(0);
    stock->setCurrentColumn(S("ReorderQty"));
    stock->view()->setFocus();
    typeKeys("5");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(stock->cellText(0, S("ReorderQty")), asShown(stock, "ReorderQty", "5"));

    receive(10, "1");
    EXPECT_EQ(stock->cellText(0, S("OnHand")), asShown(stock, "OnHand", "10"));
    EXPECT_EQ(stock->cellText(0, S("ReorderQty")), asShown(stock, "ReorderQty", "5"));
    auto* form = frm->Switcher().FormAs<TfrmInventoryInfo>(14);
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->tbSave, Qt::LeftButton);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    EXPECT_DOUBLE_EQ(dm().InvDatabase.scalar(S("SELECT ReorderQty FROM Inventory")).toDouble(), 5);
    EXPECT_DOUBLE_EQ(dm().InvDatabase.scalar(S("SELECT OnHand FROM Inventory")).toDouble(), 10);
}

// An item search on a document's Search tab shows the balances saved
// while it stands.
TEST_F(PostedFiguresTest, TheItemSearchOfADocumentShowsTheBalancesSaved) {
    action("miReceive")->trigger();
    auto* form = frm->Switcher().FormAs<TfrmStockDocument>(6);
    ASSERT_NE(form, nullptr);
    form->tbNew->trigger();
    form->pcDisplay->setCurrentWidget(form->tsSearch);
    QTest::mouseClick(form->tsSearch->btnQuery, Qt::LeftButton);
    grid::DataGrid* found = form->tsSearch->dxdbgSearch;
    EXPECT_EQ(shown(found, "ItemID", "A1", "BalQty"), S("0"));
    receive(7, "1");
    EXPECT_EQ(shown(found, "ItemID", "A1", "BalQty"), S("7"));
}

}  // namespace
