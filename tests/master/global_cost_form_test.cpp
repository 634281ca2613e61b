/*
 * Drives the global cost and price change form inside the application's main window and checks
 * what it writes to a company file. The fixture builds that file, logs in as a user holding the
 * right GlobalCostChange and opens the form through its menu action. Each test then sets the
 * form's widgets, starts an update by calling a handler or by mouse, and reads the result from two
 * places: the message boxes recorded in boxes and the values left in the database. Tests that
 * depend on keyboard focus first show the window and wait until it is active.
 */
#include "master/global_cost_form.h"
#include "data/tdm.h"
#include "platform/db/connection.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/money_edit.h"
#include "tests/app/shell_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

using apptest::S;
using os::MessageResult;
using testsupport::money;

// Items A (cost 10, margin 20, price 12) and B (cost 5, margin 100,
// price 10), customer C1 and vendor V1 at one location.
class GlobalCostFormTest : public apptest::ShellTest {
  protected:
    // The form class has to be registered under 109 before the menu action is triggered, because
    // the switcher is asked for the form by that number. A failed assertion here ends the setup,
    // and the test body is then not run.
    void SetUp() override {
        ShellTest::SetUp();
        frm->Registry().Register<TfrmGlobalCost>(109);
        path = companyFile("company.zqv", {user("clerk", {S("GlobalCostChange")})});
        {
            // This connection lives in its own block, so it is gone before the application opens
            // the same file.
            db::Connection c;
            c.open(path);
            testsupport::CompanyBuilder(c)
                .unit(S("PCS"))
                .location(S("L01"), true)
                .contact(S("C"), S("C1"))
                .contact(S("V"), S("V1"))
                .item(S("A"), S("PCS"))
                .item(S("B"), S("PCS"));
            c.exec(
                S("UPDATE Item SET UCost = 10, ProfitMargin = 20, UPrice = 12 WHERE ItemID = "
                  "'A'"));
            c.exec(
                S("UPDATE Item SET UCost = 5, ProfitMargin = 100, UPrice = 10 WHERE ItemID = "
                  "'B'"));
            // With one price on all rows, a sum over a partner type shows how many of its rows
            // changed.
            c.exec(S("UPDATE PriceSchedule SET Price1 = 10"));
        }
        ASSERT_TRUE(openAs(path, "clerk"));
        action("miGlobalCostChange")->trigger();
        f = frm->Switcher().FormAs<TfrmGlobalCost>(109);
        ASSERT_NE(f, nullptr);
    }

    double value(const char* sql) { return dm().InvDatabase.scalar(S(sql)).toDouble(); }

    QString path;
    // Not owned here: the switcher hands it out, and it stays null if the setup stops early.
    TfrmGlobalCost* f = nullptr;
};

TEST_F(GlobalCostFormTest, StartsResetAndAsksBeforeAZeroValue) {
    EXPECT_EQ(frm->lblHeaderCaption->text(), S("Global Cost/Price Change"));
    EXPECT_TRUE(f->rbChanged[0]->isChecked());
    // The field being changed cannot also be the one recalculated. Cost is the changed field at
    // the start, so the cost choice is closed; line by line below, choosing the price closes the
    // price choice instead.
    EXPECT_FALSE(f->rbDependent[0]->isEnabled());
    EXPECT_TRUE(f->rbDependent[2]->isChecked());
    EXPECT_EQ(f->cbOperation[0]->currentText(), S("Multiply (X)"));
    EXPECT_EQ(f->cbColumnOp[1]->currentText(), S("Plus (+)"));
    EXPECT_FALSE(f->lcItemFrom->isEnabled());

    // "Unit Price :" chooses the margin as the dependent field.
    f->rbChanged[2]->setChecked(true);
    EXPECT_FALSE(f->rbDependent[2]->isEnabled());
    EXPECT_TRUE(f->rbDependent[1]->isChecked());

    // Divide by 0: refused; plus 0 answered No: nothing changes.
    f->cbOperation[2]->setCurrentIndex(3);
    f->fbUpdateClick();
    EXPECT_EQ(boxes.last().text, S("Please enter a non-zero value for unit price division."));
    f->cbOperation[2]->setCurrentIndex(0);
    // The answer is set before the click because the question is asked while the handler runs.
    boxes.answer(MessageResult::No);
    f->fbUpdateClick();
    EXPECT_EQ(boxes.last().text,
              S("Are you sure that you want to apply a zero value to the unit price?"));
    // The refusal and the question make two; a third box would mean that the update went on after
    // No.
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_DOUBLE_EQ(value("SELECT UPrice FROM Item WHERE ItemID = 'A'"), 12);
}

// A range bound typed that names no item, Update clicked at once: nothing
// is updated, the user is told, the text stays in the box to be put right.
TEST_F(GlobalCostFormTest, ABoundThatNamesNoItemStopsTheUpdate) {
    f->chkItemFrom->setChecked(true);
    // A valid key is chosen first and then typed over. If the update fell back on that earlier
    // key, B would go from 5 to 10; if it ignored the bound, A would go from 10 to 20 as well.
    ASSERT_TRUE(f->lcItemFrom->setKeyValue(S("B")));
    f->ceValue[0]->setValue(money("2"));
    frm->show();
    QApplication::setActiveWindow(frm.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    QTest::mouseClick(f->lcItemFrom->lineEdit(), Qt::LeftButton);
    // Selecting the text makes the typed Z replace it instead of being added to it.
    f->lcItemFrom->lineEdit()->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), S("Z"));
    QTest::mouseClick(f->fbUpdate, Qt::LeftButton);
    EXPECT_EQ(boxes.last().text, S("\"Z\" is not in the list."));
    EXPECT_EQ(f->lcItemFrom->currentText(), S("Z"));
    EXPECT_EQ(QApplication::focusWidget(), f->lcItemFrom);
    EXPECT_DOUBLE_EQ(value("SELECT UCost FROM Item WHERE ItemID = 'A'"), 10);
    EXPECT_DOUBLE_EQ(value("SELECT UCost FROM Item WHERE ItemID = 'B'"), 5);
}

// The Item tab's Update changes the items by the Item tab's bounds alone:
// a customer typed on the Price Schedule tab, left half typed there, is
// none of its business and stops nothing.
TEST_F(GlobalCostFormTest, TheItemUpdateIsNotStoppedByAPriceScheduleBound) {
    frm->show();
    QApplication::setActiveWindow(frm.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    QTabBar* tabs = f->pcGlobalCost->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(f->pcGlobalCost->currentIndex(), 1);
    QTest::mouseClick(f->chkCustomerFrom, Qt::LeftButton);
    ASSERT_TRUE(f->lcCustomerFrom->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), S("ZZ"));

    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    ASSERT_EQ(f->pcGlobalCost->currentIndex(), 0);
    f->ceValue[0]->setValue(money("2"));
    // Messages from before the click are dropped, so the front one below is the first that Update
    // caused.
    boxes.clear();
    QTest::mouseClick(f->fbUpdate, Qt::LeftButton);
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_NE(boxes.shown().front().text, S("\"ZZ\" is not in the list."));
    EXPECT_DOUBLE_EQ(value("SELECT UCost FROM Item WHERE ItemID = 'A'"), 20)
        << "the items were not updated for a customer typed on the other tab";
}

TEST_F(GlobalCostFormTest, UpdatesTheChosenItemsAndPriceSchedules) {
    f->chkItemFrom->setChecked(true);
    EXPECT_TRUE(f->lcItemFrom->isEnabled());
    ASSERT_TRUE(f->lcItemFrom->setKeyValue(S("A")));
    f->chkItemTo->setChecked(true);
    ASSERT_TRUE(f->lcItemTo->setKeyValue(S("A")));
    // Multiply and a dependent price are the starting choices: cost 10 x 1.1 = 11, and the kept
    // margin of 20 gives 11 x 1.2 = 13.2.
    f->ceValue[0]->setValue(money("1.1"));
    f->fbUpdateClick();
    EXPECT_EQ(boxes.last().text, S("The cost/price for the selected items have been updated."));
    EXPECT_DOUBLE_EQ(value("SELECT UCost FROM Item WHERE ItemID = 'A'"), 11);
    EXPECT_DOUBLE_EQ(value("SELECT UPrice FROM Item WHERE ItemID = 'A'"), 13.2);
    EXPECT_DOUBLE_EQ(value("SELECT UCost FROM Item WHERE ItemID = 'B'"), 5);

    f->pcGlobalCost->setCurrentIndex(1);
    f->fbPriceSchClick();
    EXPECT_EQ(boxes.last().text, S("Please select at least one of the prices/discounts to update "
                                   "the Price Schedule."));
    f->chkColumn[0]->setChecked(true);
    f->ceColumn[0]->setValue(money("0.9"));
    // A vendor bound alone keeps the update to vendor rows, so the customer rows stay at 10.
    f->chkVendorFrom->setChecked(true);
    ASSERT_TRUE(f->lcVendorFrom->setKeyValue(S("V1")));
    f->fbPriceSchClick();
    EXPECT_EQ(boxes.last().text, S("The Price Schedule has been updated."));
    // V1 has one row for each of the two items, so 2 x 10 x 0.9 = 18. A sum of 19 would mean that
    // the Item tab's bounds, A to A, had wrongly limited this update too.
    EXPECT_DOUBLE_EQ(value("SELECT sum(Price1) FROM PriceSchedule WHERE Type = 'V'"), 18);
    EXPECT_DOUBLE_EQ(value("SELECT sum(Price1) FROM PriceSchedule WHERE Type = 'C'"), 20);
}

}  // namespace
