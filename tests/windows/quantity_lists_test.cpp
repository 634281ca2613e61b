// Quantities as the lists show them: with the decimals a quantity has
// (35/3 BOX is 11.6667, not 11.6666666666667), and totalled only where the
// records share one unit, the total naming it. Twelve boxes of screws and
// 1,224 nuts lie at one location: its total of stock is no 1,236.

#include "platform/grid/data_grid.h"
#include "platform/grid/grouping_proxy_model.h"
#include "tests/windows/program_fixture.h"

#include <QAbstractButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <utility>
#include <vector>

namespace {

using apptest::S;

// SCREW is kept in boxes of 12 pieces, NUT and BOLT in pieces. At L1:
// 35/3 BOX of SCREW and 1,224 PC of NUT; at L2: 5 PC of NUT, 7 of BOLT.
// The screws are invoiced to C1 as well.
class QuantityListsTest : public windowstest::ProgramWindowsTest {
  protected:
    void SetUp() override {
        ProgramWindowsTest::SetUp();
        openCompany([](db::Connection& c) {
            testsupport::CompanyBuilder(c)
                .unit(S("PC"))
                .unit(S("BOX"))
                .conversion(S("BOX"), S("PC"), 12)
                .location(S("L1"), true)
                .location(S("L2"))
                .contact(S("V"), S("V1"))
                .contact(S("C"), S("C1"))
                .item(S("SCREW"), S("BOX"))
                .item(S("NUT"), S("PC"))
                .item(S("BOLT"), S("PC"));
        });
        ASSERT_TRUE(windowstest::SaveReceipt("V1", {{"SCREW", "L1", "BOX", 35.0 / 3, "2"},
                                                    {"NUT", "L1", "PC", 1224, "2"}})
                        .ok);
        ASSERT_TRUE(windowstest::SaveReceipt(
                        "V1", {{"NUT", "L2", "PC", 5, "2"}, {"BOLT", "L2", "PC", 7, "2"}})
                        .ok);
        ASSERT_TRUE(windowstest::SaveInvoice("C1", {{"SCREW", "L1", "BOX", 35.0 / 3, "3"}}).ok);
    }

    // Enters module `module` as its command does, then brings it where the
    // list is shown (a query run, a document opened).
    grid::DataGrid* show(int module, const std::function<void(QWidget&)>& prepare,
                         const char* grid) {
        frm->ShowModule(13);
        frm->ShowModule(module);
        EXPECT_EQ(frm->GetActiveModule(), module);
        if (prepare) {
            prepare(*frm->pnlDisplay);
        }
        QApplication::processEvents();
        return frm->pnlDisplay->findChild<grid::DataGrid*>(S(grid));
    }

    // The text `grid` shows in `column` on the record whose columns show
    // the values of `keys`.
    static QString shown(const grid::DataGrid* grid,
                         const std::vector<std::pair<const char*, const char*>>& keys,
                         const char* column) {
        for (int row = 0; row < grid->recordCount(); ++row) {
            bool match = true;
            for (const auto& [key, value] : keys) {
                match = match && grid->cellText(row, S(key)) == S(value);
            }
            if (match) {
                return grid->cellText(row, S(column));
            }
        }
        return S("(no such record)");
    }
};

// The criteria lists fill when their query runs.
void query(QWidget& display) {
    auto* button = display.findChild<QAbstractButton*>(S("tbQuery"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// A document list: Enter opens its first document, with its lines.
std::function<void(QWidget&)> openFirst(const char* name) {
    return [name](QWidget& display) {
        auto* list = display.findChild<grid::DataGrid*>(S(name));
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->recordCount(), 0);
        list->view()->setFocus();
        QTest::keyClick(list->view(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(list->view(), Qt::Key_Return);
    };
}

struct ListState {
    const char* name;
    int module;
    std::function<void(QWidget&)> prepare;
    const char* grid;
};

const ListState kStockLists[] = {
    {"Item list", 1, {}, "dxdbgItem"},
    {"Inventory Info, the limits", 14, {}, "dxdbgInventoryInfo"},
    {"Reorder Schedule", 55, {}, "dxdbgReorderSchedule"},
    {"Stock Valuation", 51, query, "dxdbgStockValuation"},
    {"Inventory Info print-out, the sample", 50, query, "dxdbgInventoryInfo"},
    {"Receive, the receipt's lines", 6, openFirst("dxdbgReceive"), "dxdbgReceiveDetail"},
    {"Invoice, the invoice's lines", 9, openFirst("dxdbgInvoice"), "dxdbgInvoiceDetail"},
};

TEST_F(QuantityListsTest, AQuantityShowsWithAQuantitysDecimals) {
    const struct {
        const ListState& list;
        std::vector<std::pair<const char*, const char*>> record;
        const char* column;
        const char* expected;
    } cases[] = {
        {kStockLists[0], {{"ItemID", "SCREW"}}, "BalQty", "11.6667"},
        {kStockLists[0], {{"ItemID", "NUT"}}, "BalQty", "1,229"},
        {kStockLists[1], {{"ItemID", "SCREW"}, {"LocID", "L1"}}, "OnHand", "11.6667"},
        {kStockLists[2], {{"ItemID", "SCREW"}, {"LocID", "L1"}}, "OnHand", "11.6667"},
        {kStockLists[2], {{"ItemID", "NUT"}, {"LocID", "L1"}}, "OnHand", "1,224"},
        {kStockLists[3], {{"ItemID", "SCREW"}, {"LocID", "L1"}}, "OnHand", "11.6667"},
        {kStockLists[4], {{"ItemID", "SCREW"}, {"LocID", "L1"}}, "OnHand", "11.6667"},
        {kStockLists[5], {{"ProductID", "SCREW"}}, "Qty", "11.6667"},
        {kStockLists[5], {{"ProductID", "NUT"}}, "Qty", "1,224"},
        {kStockLists[6], {{"ProductID", "SCREW"}}, "Qty", "11.6667"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list.name) + ": " + c.record.front().second);
        const grid::DataGrid* grid = show(c.list.module, c.list.prepare, c.list.grid);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(shown(grid, c.record, c.column), S(c.expected));
    }
}

// A location's, or the whole list's, total of a quantity stands only where
// its records share a unit; it names the unit.
TEST_F(QuantityListsTest, QuantitiesAreTotalledInOneUnitOnly) {
    const struct {
        const ListState& list;
        const char* group;  // the group row's text; nullptr for the footer
        const char* field;
        const char* expected;
    } cases[] = {
        {kStockLists[2], "Location ID : L1", "OnHand", ""},
        {kStockLists[2], "Location ID : L2", "OnHand", "12 PC"},
        // Nothing but 0: no unit to name.
        {kStockLists[2], "Location ID : L2", "OpenBal", "0"},
        {kStockLists[2], "Location ID : L2", "PtdRecQ", "12 PC"},
        {kStockLists[1], nullptr, "OnHand", ""},
        {kStockLists[3], nullptr, "OnHand", ""},
        {kStockLists[3], nullptr, "PtdRecQ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list.name) + ": " + (c.group != nullptr ? c.group : "footer") +
                     ", " + c.field);
        grid::DataGrid* grid = show(c.list.module, c.list.prepare, c.list.grid);
        ASSERT_NE(grid, nullptr);
        int summary = -1;
        for (std::size_t i = 0; i < grid->summaries().size(); ++i) {
            if (grid->summaries()[i].field == S(c.field)) {
                summary = int(i);
            }
        }
        ASSERT_GE(summary, 0);
        QModelIndex group;
        if (c.group != nullptr) {
            for (int row = 0; row < grid->proxy()->rowCount(); ++row) {
                const QModelIndex at = grid->proxy()->index(row, 0);
                if (grid->groupRowText(at) == S(c.group)) {
                    group = at;
                }
            }
            ASSERT_TRUE(group.isValid());
        }
        EXPECT_EQ(grid->summaryText(summary, group), S(c.expected));
    }
}

// No list of the program shows a figure with more decimals than a
// quantity has, whatever it lists: every module as it is entered, and the
// lists above as they fill.
TEST_F(QuantityListsTest, NoListShowsARawFigure) {
    static const QRegularExpression raw(S("\\d[.,]\\d{5,}"));
    std::vector<ListState> states(std::begin(kStockLists), std::end(kStockLists));
    for (int module : dockedModules()) {
        states.push_back({"", module, {}, nullptr});
    }
    for (const ListState& state : states) {
        SCOPED_TRACE(std::string(state.name) + " (module " + std::to_string(state.module) + ")");
        show(state.module, state.prepare, "");
        for (const grid::DataGrid* grid : frm->pnlDisplay->findChildren<grid::DataGrid*>()) {
            for (int row = 0; row < grid->recordCount(); ++row) {
                for (const QString& column : grid->columnIds()) {
                    const QString text = grid->cellText(row, column);
                    EXPECT_FALSE(raw.match(text).hasMatch())
                        << grid->objectName().toStdString() << ", " << column.toStdString() << ": "
                        << text.toStdString();
                }
            }
        }
    }
}

}  // namespace
