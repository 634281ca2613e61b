// Windows that keep what the user typed until Save ask before they are
// left with it unsaved, as the documents do: Yes saves (and stays when the
// save is refused), No drops, Cancel stays with everything typed.

#include "app/preferences_form.h"
#include "data/reg_settings.h"
#include "master/price_schedule_form.h"
#include "platform/grid/data_grid.h"
#include "tests/windows/program_fixture.h"

#include <QCheckBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

#include <functional>
#include <ostream>

namespace {

using apptest::S;
using os::MessageResult;

const QString kQuestion = S("Do you want to save the changes?");

// One window that keeps the user's edits until Save: how the user changes
// something in it, what the company file then holds, and what the window
// shows.
struct EditingWindow {
    const char* name;
    const char* command;
    int module;
};

const EditingWindow kPreferences{"Preferences", "miPreferences", 26};
const EditingWindow kPriceSchedule{"PriceSchedule", "miPriceSchedule", 27};

struct LeaveCase {
    EditingWindow window;
    MessageResult answer;
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.window.name << '/' << c.answer;
}

// A location L1, the customer C1 and the item A1: one price-schedule row.
class UnsavedEditsWindows : public windowstest::ProgramWindowsTest {
  protected:
    void SetUp() override {
        ProgramWindowsTest::SetUp();
        openCompany([](db::Connection& c) {
            testsupport::CompanyBuilder(c)
                .unit(S("PC"))
                .location(S("L1"), true)
                .contact(S("C"), S("C1"))
                .item(S("A1"), S("PC"));
        });
    }

    void enter(const EditingWindow& window) {
        action(window.command)->trigger();
        ASSERT_EQ(int(frm->GetActiveModule()), window.module) << boxes.last().text.toStdString();
    }

    // Leaves by the menu for the units of measure.
    void leave() { action("miUOM")->trigger(); }

    // "Invoice To Issue" on the "Transaction Posting" page, reached and
    // ticked with the mouse.
    QCheckBox* invoiceToIssue() {
        auto* form = frm->Switcher().FormAs<TfrmPreferences>(26);
        return form != nullptr ? form->FlagBox(S("Inv_Issue")) : nullptr;
    }
    void tickInvoiceToIssue() {
        auto* form = frm->Switcher().FormAs<TfrmPreferences>(26);
        ASSERT_NE(form, nullptr);
        QTabBar* tabs = form->pcPreferences->tabBar();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == S("Transaction Posting")) {
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
            }
        }
        QCheckBox* box = invoiceToIssue();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        ASSERT_TRUE(box->isChecked());
    }

    // The price schedule's grid, every group open, on C1's "Price 1".
    grid::DataGrid* priceGrid() {
        auto* form = frm->Switcher().FormAs<TfrmPriceSchedule>(27);
        return form != nullptr ? form->dxdbgPriceSchedule : nullptr;
    }
    int c1Row(grid::DataGrid* prices) {
        prices->expandAll();
        for (int row : prices->proxy()->recordsInOrder()) {
            if (prices->cellText(row, S("ID")) == S("C1")) {
                return row;
            }
        }
        return -1;
    }
    // Types 12.5 into C1's "Price 1" and leaves it in the cell's editor,
    // as a user who goes straight to the menu does.
    void typePrice() {
        grid::DataGrid* prices = priceGrid();
        ASSERT_NE(prices, nullptr);
        const int row = c1Row(prices);
        ASSERT_GE(row, 0);
        prices->setCurrentSourceRow(row);
        prices->setCurrentColumn(S("Price1"));
        prices->view()->setFocus();
        for (const char* c : {"1", "2", ".", "5"}) {
            QTest::keyClicks(QApplication::focusWidget(), S(c));
        }
        ASSERT_TRUE(prices->isEditing());
    }

    void edit(const EditingWindow& window) {
        if (window.module == 26) {
            tickInvoiceToIssue();
        } else {
            typePrice();
        }
    }
    // What the company file holds of the edit.
    bool stored(const EditingWindow& window) {
        if (window.module == 26) {
            return dm().InvDatabase.scalar(S("SELECT Inv_Issue FROM Preference")).toInt() == 1 &&
                   RegSettings().Inv_Issue;
        }
        return dm().InvDatabase.scalar(S("SELECT Price1 FROM PriceSchedule WHERE ID = 'C1'"))
                   .toDouble() == 12.5;
    }
    // What the window shows of it.
    bool shown(const EditingWindow& window) {
        if (window.module == 26) {
            return invoiceToIssue()->isChecked();
        }
        grid::DataGrid* prices = priceGrid();
        return prices->cellText(c1Row(prices), S("Price1")) == S("12.50");
    }
};

class UnsavedEditsTest : public UnsavedEditsWindows,
                         public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(UnsavedEditsTest, LeavingByTheMenuAsksWhetherToSave) {
    const auto& [window, answer] = GetParam();
    // Nothing changed: left without a question.
    enter(window);
    leave();
    const int away = frm->GetActiveModule();
    EXPECT_NE(away, window.module);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();

    enter(window);
    edit(window);
    boxes.answer(answer);
    leave();
    ASSERT_EQ(boxes.shown().size(), 1u) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().text, kQuestion);
    EXPECT_EQ(boxes.unansweredQuestions(), 0);
    EXPECT_EQ(stored(window), answer == MessageResult::Yes);
    if (answer == MessageResult::Cancel) {
        // Still there, with what was typed.
        EXPECT_EQ(int(frm->GetActiveModule()), window.module);
        EXPECT_TRUE(shown(window));
        return;
    }
    EXPECT_EQ(int(frm->GetActiveModule()), away);
    // Entered again: the window shows what the file holds, and nothing is
    // left to ask about.
    enter(window);
    EXPECT_EQ(shown(window), answer == MessageResult::Yes);
    boxes.clear();
    leave();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
}

std::string caseName(const ::testing::TestParamInfo<LeaveCase>& info) {
    const char* answer = info.param.answer == MessageResult::Yes  ? "Yes"
                         : info.param.answer == MessageResult::No ? "No"
                                                                  : "Cancel";
    return std::string(info.param.window.name) + answer;
}

INSTANTIATE_TEST_SUITE_P(Windows, UnsavedEditsTest,
                         ::testing::Values(LeaveCase{kPreferences, MessageResult::Yes},
                                           LeaveCase{kPreferences, MessageResult::No},
                                           LeaveCase{kPreferences, MessageResult::Cancel},
                                           LeaveCase{kPriceSchedule, MessageResult::Yes},
                                           LeaveCase{kPriceSchedule, MessageResult::No},
                                           LeaveCase{kPriceSchedule, MessageResult::Cancel}),
                         caseName);

// A save refused (the row was changed at another workstation meanwhile)
// keeps the window and the price typed, and says why.
TEST_F(UnsavedEditsWindows, ARefusedSaveKeepsTheWindow) {
    enter(kPriceSchedule);
    typePrice();
    dm().InvDatabase.exec(S("UPDATE PriceSchedule SET Price1 = 3 WHERE ID = 'C1'"));
    boxes.answer(MessageResult::Yes);
    leave();
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown().front().text, kQuestion);
    EXPECT_EQ(boxes.last().kind, os::MessageKind::Error);
    EXPECT_EQ(int(frm->GetActiveModule()), 27);
    EXPECT_TRUE(shown(kPriceSchedule));
}

// Closing the program asks the same; Cancel keeps it open with the tick.
TEST_F(UnsavedEditsWindows, ClosingTheProgramAsksTheSame) {
    enter(kPreferences);
    tickInvoiceToIssue();
    boxes.answer(MessageResult::Cancel);
    EXPECT_FALSE(frm->close());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().text, kQuestion);
    EXPECT_TRUE(frm->isVisible());
    EXPECT_TRUE(shown(kPreferences));
    EXPECT_FALSE(stored(kPreferences));
}

}  // namespace
