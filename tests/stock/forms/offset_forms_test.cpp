// The forms whose lines come from lots picked on an offset page: issue,
// transfer, adjustment and write-off, offscreen in the main window as the
// program makes it.

#include "app/main_window.h"
#include "data/app_context.h"
#include "data/data_modules.h"
#include "data/document_numbering.h"
#include "data/tdm.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/money_edit.h"
#include "stock/adjustment_form.h"
#include "stock/engine/stock_document_engine.h"
#include "stock/issue_form.h"
#include "stock/offset_page.h"
#include "stock/transfer_form.h"
#include "stock/write_off_form.h"
#include "tests/app/shell_fixture.h"
#include "tests/stock/forms/offset_picks.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <functional>

namespace {

using apptest::S;
using db::Currency;
using os::MessageKind;
using os::MessageResult;
using testsupport::money;
using testsupport::number;

// clerk may issue, transfer and adjust but neither void nor erase; boss,
// an administrator, may do everything. Two locations, a customer and the
// item A1 counted in PC, also in BOX of 12; one receipt of 10 PC at L1
// (cost 2.50) and one of 24 PC at L2 (cost 1.00).
class OffsetFormsTest : public apptest::ShellTest {
  protected:
    // Each form is registered under the number that the tests later pass to enter(), so the two
    // must agree. Nobody is logged on here: the company file is only built and stocked, and each
    // test picks its own user with logOn().
    void SetUp() override {
        ShellTest::SetUp();
        frm->Registry().Register<TfrmIssue>(7);
        frm->Registry().Register<TfrmTransfer>(8);
        frm->Registry().Register<TfrmAdjustment>(15);
        frm->Registry().Register<TfrmWriteOff>(28);
        path =
            companyFile("company.zqv",
                        {user("clerk", {S("Issue"), S("Transfer"), S("Adjustment"), S("WriteOff")}),
                         user("boss", TUser::RightNames(), true)});
        {
            // This connection lives only within the block, so the setup's own handle on the file
            // is gone before a test opens the same path through the program.
            db::Connection c;
            c.open(path);
            // The factor leads from PC to BOX: 24 PC x 1/12 = 2 BOX. The tests rely on it whenever
            // they pick in boxes.
            testsupport::CompanyBuilder(c)
                .unit(S("PC"))
                .unit(S("BOX"))
                .conversion(S("PC"), S("BOX"), 1.0 / 12)
                .location(S("L1"), true)
                .location(S("L2"))
                .contact(S("C"), S("C1"))
                .item(S("A1"), S("PC"));
            // The receipts go through the engine rather than plain inserts, so the lots and the
            // on-hand figures start out as a real receipt leaves them.
            stock::StockDocumentContext ctx;
            ctx.company = &c;
            ctx.UserID = S("boss");
            // The order matters: L1 is received first and so takes receipt number 1, which
            // EveryPickPageTellsItsLotsApart expects to see in the DocNo column.
            for (const auto& [loc, qty, cost] :
                 {std::tuple{"L1", 10.0, "2.5"}, std::tuple{"L2", 24.0, "1"}}) {
                stock::StockDocumentHeader h;
                h.DocNo = NewDocumentCounter(c, kReceiveNumbering);
                h.Type = S("V");
                h.TranDate = QDate(2026, 1, 5);
                stock::StockDocumentLine l;
                l.ItemID = S("A1");
                l.LocID = S(loc);
                l.UOM = S("PC");
                l.Qty = qty;
                l.UCost = money(cost);
                // The original cost starts equal to the unit cost. The extended cost is 10 x 2.50
                // = 25 for L1 and 24 x 1.00 = 24 for L2.
                l.Original_Cost = l.UCost;
                l.ExtCost = l.UCost.times(qty);
                // Both receipts name the contact V1. OR IGNORE lets the second pass of the loop
                // repeat the statement without failing on the row the first one left.
                c.exec(
                    S("INSERT OR IGNORE INTO Contact (Type, ID, Name) VALUES ('V', 'V1', 'V1')"));
                h.ID = S("V1");
                const stock::StockDocumentResult r =
                    stock::SaveStockDocument(ctx, stock::StockDocumentKind::Receive, h, {l});
                // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test
                // works on a half-stocked company.
                ASSERT_TRUE(r.ok);
            }
        }
    }

    // Comes before any use of the forms or of the helpers that query dm().InvDatabase, since it is
    // what opens the company file in the program.
    void logOn(const char* id) { openShown(path, id); }

    // Triggers the command, then asks the switcher for the form of that module. A function that
    // returns a value cannot use ASSERT, so a missing form is only recorded as a failure and null
    // is returned; tests that go on with the pointer in a loop assert it themselves.
    template <typename Form>
    Form* enter(const char* command, int module) {
        action(command)->trigger();
        auto* form = frm->Switcher().FormAs<Form>(module);
        EXPECT_NE(form, nullptr);
        return form;
    }

    TfrmIssue* issue() { return enter<TfrmIssue>("miIssue", 7); }

    // New, customer C1.
    TfrmIssue* newIssue() {
        TfrmIssue* form = issue();
        // New comes before the customer, so that the contact goes onto the new document.
        form->tbNew->trigger();
        EXPECT_TRUE(form->rxdblkContact->setKeyValue(S("C1")));
        return form;
    }

    // A write-off is ready for its offset page right after New; unlike the issue it needs no
    // contact, and unlike the transfer no location.
    TfrmWriteOff* newWriteOff() {
        TfrmWriteOff* form = enter<TfrmWriteOff>("miWriteOff", 28);
        form->tbNew->trigger();
        return form;
    }

    // Types the new cost of the lot at `loc` on the write-off page shown.
    static void newCost(TfrmStockDocument& form, qint64 lot, const char* cost) {
        db::DataSet& q = form.pgOffset->Query();
        // A failed ASSERT leaves only this helper, not the test that called it. The lot must
        // therefore be listed on the page for the checks that follow to mean anything.
        ASSERT_TRUE(q.locate(S("AutoKey"), {lot}));
        q.edit();
        q.setValue(S("ProposedCost"), QVariant::fromValue(money(cost)));
        // Setting the value may already have ended the edit; the post is made only while the row
        // is still being edited.
        if (q.state() != db::DataSetState::Browse) {
            q.post();
        }
    }

    // The document lines, held in one dataset of the data module that all four forms share.
    // Confirm on an offset page fills it and Clear empties it, so it speaks for the document in
    // hand, whichever form that is.
    db::DataSet& buffer() { return dm().tblDocDetails; }

    // Only lots of type R, those that came in by receipt, are looked up. A transfer into L1 makes
    // a lot of type T there, which must not be taken for the 10 PC received in SetUp.
    qint64 lotAt(const char* loc) {
        return qint64(
            number(dm().InvDatabase,
                   S("SELECT AutoKey FROM StockIn WHERE LocID = '%1' AND Type = 'R'").arg(S(loc))));
    }

    // Clicks the tool button of `action`, as the user does.
    static void clickAction(QAction* action) {
        // An action can be attached to menus and toolbars as well as to buttons. The cast passes
        // over the former, and the visibility test passes over buttons the user could not reach;
        // the first one left gets the click.
        for (QObject* o : action->associatedObjects()) {
            auto* button = qobject_cast<QToolButton*>(o);
            if (button != nullptr && button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button shown for " << action->objectName().toStdString();
    }

    // The quantity is counted in `uom`: 1 with BOX takes 12 PC from the lot.
    static void pick(TfrmStockDocument& form, qint64 lot, double qty, const char* uom = "PC") {
        stocktest::pickLot(form, lot, qty, uom);
    }

    // Gives -1 for a lot the page does not list, so that an expected 0 proves the lot is there
    // with nothing picked. The call also moves the page's current row to that lot.
    static double proposedOn(TfrmStockDocument& form, qint64 lot) {
        db::DataSet& q = form.pgOffset->Query();
        return q.locate(S("AutoKey"), {lot}) ? q.asDouble(S("Proposed")) : -1;
    }

    // Reads one value through the program's own database, so the checks see what the forms have
    // saved. It comes back as a double; the whole numbers, halves such as 2.5 and the like used
    // here are exact, so EXPECT_EQ can compare them.
    double scalar(const QString& sql) { return number(dm().InvDatabase, sql); }

    QString statusText() { return frm->sbarPanel1->text(); }

    // Kept for the tests that go at the same file from outside the program, as another workstation
    // would.
    QString path;
};

// Picks outlive the page being closed: Confirm copies them into the lines but leaves them on the
// page, while Clear drops picks and lines together.
TEST_F(OffsetFormsTest, ReopeningOffsetKeepsThePicksAndClearDropsThem) {
    logOn("clerk");
    TfrmIssue* form = newIssue();
    EXPECT_EQ(statusText(), S("OFFSET"));
    EXPECT_TRUE(dm().OffsetMode);
    form->tbOffset->trigger();
    ASSERT_TRUE(form->OffsetShown());
    EXPECT_EQ(form->pgOffset->dxdbgOffset->recordCount(), 2);
    pick(*form, lotAt("L1"), 4);
    // 3 BOX asked of 24 PC: two boxes are all the lot holds.
    pick(*form, lotAt("L2"), 3, "BOX");
    EXPECT_DOUBLE_EQ(proposedOn(*form, lotAt("L2")), 2);

    // Confirm closes the page and makes one line for each lot picked, here one in PC and one in
    // BOX.
    form->pgOffset->tbConfirm->trigger();
    EXPECT_FALSE(form->OffsetShown());
    ASSERT_EQ(buffer().recordCount(), 2);
    EXPECT_EQ(form->ceGrossTotal->value(), money("34"));  // 4 x 2.50 + 2 x 12.00
    // A line leaves only with its pick: the Delete key does nothing.
    const std::size_t shown = boxes.shown().size();
    form->dxdbgDetail->setFocus();
    QTest::keyClick(form->dxdbgDetail->view(), Qt::Key_Delete);
    EXPECT_EQ(buffer().recordCount(), 2);
    // The same number of boxes as before the key press shows that Delete did not even ask a
    // question.
    EXPECT_EQ(boxes.shown().size(), shown);

    // A double click on the lines opens the page again, picks in place.
    emit form->dxdbgDetail->doubleClicked();
    ASSERT_TRUE(form->OffsetShown());
    EXPECT_DOUBLE_EQ(proposedOn(*form, lotAt("L1")), 4);
    EXPECT_DOUBLE_EQ(proposedOn(*form, lotAt("L2")), 2);

    form->pgOffset->tbClear->trigger();
    EXPECT_FALSE(form->OffsetShown());
    EXPECT_TRUE(buffer().isEmpty());
    EXPECT_EQ(form->ceGrossTotal->value(), Currency());
    // The page's query can still be read while the page is hidden. A result of 0 rather than -1
    // shows that the lots are still listed and only the picks are gone.
    EXPECT_DOUBLE_EQ(proposedOn(*form, lotAt("L1")), 0);
    EXPECT_DOUBLE_EQ(proposedOn(*form, lotAt("L2")), 0);
}

// The grid edits the picks as the user does: a tick takes the whole lot,
// a quantity above the balance is brought down to it.
TEST_F(OffsetFormsTest, TheGridTicksWholeLotsAndKeepsQuantitiesWithinTheBalance) {
    logOn("clerk");
    TfrmIssue* form = newIssue();
    form->tbOffset->trigger();
    // Values are set through the grid's model with the roles an editor and a check box use, so the
    // page's own rules run on them; writing to the dataset directly would be a different path.
    auto* model = static_cast<db::DataSetModel*>(form->pgOffset->dxdbgOffset->model());
    db::DataSet& q = form->pgOffset->Query();
    ASSERT_TRUE(q.locate(S("AutoKey"), {lotAt("L1")}));
    // The record number serves as the model row. proposedOn() moves the current record but not the
    // order of the rows, so both indexes stay good for the whole test.
    const int row = q.recNo();
    const QModelIndex all = model->index(row, model->columnOfField(S("All")));
    const QModelIndex proposed = model->index(row, model->columnOfField(S("Proposed")));
    // 12 is asked of a lot of 10: the quantity falls to 10, and since that is the whole lot, All
    // becomes ticked by itself.
    ASSERT_TRUE(model->setData(proposed, 12.0, Qt::EditRole));
    EXPECT_DOUBLE_EQ(proposedOn(*form, lotAt("L1")), 10);
    EXPECT_TRUE(q.asBool(S("All")));
    // Taking the tick away returns the quantity to 0, and setting it again takes the full 10.
    ASSERT_TRUE(model->setData(all, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_DOUBLE_EQ(proposedOn(*form, lotAt("L1")), 0);
    ASSERT_TRUE(model->setData(all, Qt::Checked, Qt::CheckStateRole));
    EXPECT_DOUBLE_EQ(proposedOn(*form, lotAt("L1")), 10);
    form->pgOffset->tbConfirm->trigger();
    ASSERT_EQ(buffer().recordCount(), 1);
    EXPECT_DOUBLE_EQ(buffer().asDouble(S("Qty")), 10);
    // The lots were not touched before the save.
    EXPECT_EQ(scalar(S("SELECT Balance FROM StockIn WHERE LocID = 'L1'")), 10);
}

// The customer is set by newIssue(), so the missing lines are what stops this save. Besides
// refusing, the form leads the user on to the page where lines are made.
TEST_F(OffsetFormsTest, SaveWithNothingPickedOpensTheOffsetPage) {
    logOn("clerk");
    TfrmIssue* form = newIssue();
    form->tbSaveClose->trigger();
    EXPECT_EQ(boxes.last().text, S("There is no detail items yet."));
    EXPECT_TRUE(form->OffsetShown());
    // Nothing confirmed: the lines stay empty and Save still refuses.
    form->pgOffset->tbConfirm->trigger();
    EXPECT_TRUE(buffer().isEmpty());
    EXPECT_EQ(scalar(S("SELECT count(*) FROM Issue")), 0);
}

TEST_F(OffsetFormsTest, StaleLotKeepsTheLinesAndPicksAgainWithinTheNewBalance) {
    logOn("clerk");
    TfrmIssue* form = newIssue();
    form->tbOffset->trigger();
    // 6 of 10 is within the balance now; only the change made elsewhere puts it out of reach.
    pick(*form, lotAt("L1"), 6);
    form->pgOffset->tbConfirm->trigger();
    // Another workstation issues 7 of the 10 meanwhile.
    stocktest::changeElsewhere(path, S("UPDATE StockIn SET Balance = 3 WHERE LocID = 'L1'"));

    form->tbSaveClose->trigger();
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(stocktest::isStaleLotText(boxes.last().text)) << boxes.last().text.toStdString();
    // The refused save leaves the document a new one, with its line still in the buffer, so the
    // user loses nothing that was entered.
    EXPECT_EQ(frm->RecordMode, rmNew);
    EXPECT_EQ(buffer().recordCount(), 1);
    EXPECT_EQ(scalar(S("SELECT count(*) FROM Issue")), 0);
    // The page read the lots again and the pick holds what is left.
    ASSERT_TRUE(form->OffsetShown());
    // The pick was 6 and the lot now holds 3, so it is cut to 3 when the page reads the lots
    // again.
    EXPECT_DOUBLE_EQ(proposedOn(*form, lotAt("L1")), 3);

    // The new pick has to be confirmed before it reaches the lines. The second save then issues 3
    // and leaves a balance of 3 - 3 = 0.
    form->pgOffset->tbConfirm->trigger();
    form->tbSaveClose->trigger();
    EXPECT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
    EXPECT_EQ(scalar(S("SELECT Balance FROM StockIn WHERE LocID = 'L1'")), 0);
    EXPECT_EQ(scalar(S("SELECT Qty FROM IssueDetail")), 3);
}

// boss is needed here because clerk has no right to void.
TEST_F(OffsetFormsTest, IssueSavedAndVoidedThroughTheForm) {
    logOn("boss");
    TfrmIssue* form = newIssue();
    form->tbOffset->trigger();
    pick(*form, lotAt("L2"), 1, "BOX");
    form->pgOffset->tbConfirm->trigger();
    form->tbSaveClose->trigger();
    ASSERT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
    EXPECT_TRUE(statusText().isEmpty());
    // A saved document can no longer be picked for, so Offset is off once the record mode is
    // rmDetails.
    EXPECT_FALSE(form->tbOffset->isEnabled());
    EXPECT_EQ(form->edIssNo->text(), S("1"));
    // One BOX is 12 PC at 1.00 each: the lot goes from 24 to 12, and the net total is 12.
    EXPECT_EQ(scalar(S("SELECT Balance FROM StockIn WHERE LocID = 'L2'")), 12);
    EXPECT_EQ(scalar(S("SELECT OnHand FROM Inventory WHERE LocID = 'L2'")), 12);
    EXPECT_EQ(scalar(S("SELECT NetTotal FROM Issue")), 12);
    EXPECT_EQ(scalar(S("SELECT count(*) FROM StockOut")), 1);

    // The answer is set before the action is triggered, because the question is asked and answered
    // while trigger() is still running.
    boxes.answer(MessageResult::Yes);
    form->tbDelete1->trigger();
    EXPECT_EQ(scalar(S("SELECT Voided FROM Issue")), 1);
    EXPECT_TRUE(form->lblDocVoided->isVisible());
    // The void gives the 12 PC back to the lot and to the on-hand figure and removes the StockOut
    // row, while the issue itself stays, marked as voided.
    EXPECT_EQ(scalar(S("SELECT Balance FROM StockIn WHERE LocID = 'L2'")), 24);
    EXPECT_EQ(scalar(S("SELECT OnHand FROM Inventory WHERE LocID = 'L2'")), 24);
    EXPECT_EQ(scalar(S("SELECT count(*) FROM StockOut")), 0);
}

// The three kinds, each entered, filled in and saved through its form.
struct KindCase {
    const char* name;
    const char* command;
    // Must be the number under which SetUp registered the form.
    int module;
    // Fills the header of a new document as the save needs it.
    std::function<void(TfrmStockDocument&)> header;
    // The message shown when the document is saved without lines; the adjustment words it in its
    // own way.
    const char* noLines;
    // The table that holds the document's header. The tests put the name into SQL to count the
    // rows and to read Voided.
    const char* headerTable;
};

// The order of the rows matters: EachKindMovesItsLotsWhenSavedAndVoidedThroughTheForm pairs them
// by position with its expected figures. The write-off is left out because it changes costs, not
// quantities, and its page is filled with newCost() rather than pick().
const std::vector<KindCase>& kinds() {
    static const std::vector<KindCase> rows = {
        {"issue", "miIssue", 7,
         [](TfrmStockDocument& f) {
             // The lambda returns void, so ASSERT may be used in it, but a failure leaves the
             // lambda alone and the calling test carries on.
             ASSERT_TRUE(static_cast<TfrmIssue&>(f).rxdblkContact->setKeyValue(S("C1")));
         },
         "There is no detail items yet.", "Issue"},
        {"transfer", "miTransfer", 8,
         [](TfrmStockDocument& f) {
             auto& t = static_cast<TfrmTransfer&>(f);
             // Stock goes from L2 to L1 because the tests that use these rows pick the L2 lot; the
             // page would not list it for another from-location.
             ASSERT_TRUE(t.rxdblkLocFrom->setKeyValue(S("L2")));
             ASSERT_TRUE(t.rxdblkLocTo->setKeyValue(S("L1")));
         },
         "There is no detail items yet.", "Transfer"},
        {"adjustment", "miAdjustment", 15, [](TfrmStockDocument&) {},
         "There is no adjustment details yet.", "Adjustment"},
    };
    return rows;
}

TEST_F(OffsetFormsTest, EachKindOpensItsOffsetPageWhenSavedWithoutLines) {
    logOn("clerk");
    for (const KindCase& k : kinds()) {
        SCOPED_TRACE(k.name);
        auto* form = enter<TfrmStockDocument>(k.command, k.module);
        ASSERT_NE(form, nullptr);
        form->tbNew->trigger();
        EXPECT_EQ(statusText(), S("OFFSET"));
        k.header(*form);
        form->tbSaveClose->trigger();
        EXPECT_EQ(boxes.last().text, S(k.noLines));
        EXPECT_TRUE(form->OffsetShown());
        // No header row either: a refused save must not leave an empty document behind.
        EXPECT_EQ(scalar(S("SELECT count(*) FROM %1").arg(S(k.headerTable))), 0);
        // Clear and close before the next kind, so that each one starts from no lines and no open
        // document; the emptied status text confirms it.
        form->pgOffset->tbClear->trigger();
        form->tbCloseFile->trigger();
        EXPECT_TRUE(statusText().isEmpty());
    }
}

// One BOX of the 24 PC at L2 through each form, then its void: the lot
// gives 12 PC and takes them back.
TEST_F(OffsetFormsTest, EachKindMovesItsLotsWhenSavedAndVoidedThroughTheForm) {
    logOn("boss");
    struct Expect {
        double l2Balance, l2Qty, l1OnHand, l2OnHand;
    };
    // Each row starts from a balance and quantity of 24 at L2, with 10 and 24 on hand, as the void
    // before it restores them. All three take 12 from the balance and from L2's stock. The issue
    // leaves the lot's Qty at 24, while transfer and adjustment lower it to 12. Only the transfer
    // adds to L1: 10 + 12 = 22.
    const Expect saved[] = {{12, 24, 10, 12}, {12, 12, 22, 12}, {12, 12, 10, 12}};
    int row = 0;
    for (const KindCase& k : kinds()) {
        SCOPED_TRACE(k.name);
        // The counter moves in step with kinds(), so a new kind needs its figures at the same
        // place in `saved`.
        const Expect& e = saved[row++];
        auto* form = enter<TfrmStockDocument>(k.command, k.module);
        ASSERT_NE(form, nullptr);
        form->tbNew->trigger();
        k.header(*form);
        form->tbOffset->trigger();
        ASSERT_TRUE(form->OffsetShown());
        pick(*form, lotAt("L2"), 1, "BOX");
        form->pgOffset->tbConfirm->trigger();
        ASSERT_EQ(buffer().recordCount(), 1);
        form->tbSaveClose->trigger();
        ASSERT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
        // The key is kept from here on, so the checks after the void look at the very same lot.
        const qint64 l2 = lotAt("L2");
        EXPECT_EQ(scalar(S("SELECT Balance FROM StockIn WHERE AutoKey = %1").arg(l2)), e.l2Balance);
        EXPECT_EQ(scalar(S("SELECT Qty FROM StockIn WHERE AutoKey = %1").arg(l2)), e.l2Qty);
        EXPECT_EQ(scalar(S("SELECT OnHand FROM Inventory WHERE LocID = 'L1'")), e.l1OnHand);
        EXPECT_EQ(scalar(S("SELECT OnHand FROM Inventory WHERE LocID = 'L2'")), e.l2OnHand);
        EXPECT_EQ(form->dxdbgDetail->recordCount(), 1);
        // The line is still shown after the save but can no longer be edited.
        EXPECT_FALSE(form->dxdbgDetail->isEditable());

        boxes.answer(MessageResult::Yes);
        form->tbDelete1->trigger();
        EXPECT_EQ(scalar(S("SELECT Voided FROM %1").arg(S(k.headerTable))), 1);
        EXPECT_EQ(scalar(S("SELECT Balance FROM StockIn WHERE AutoKey = %1").arg(l2)), 24);
        EXPECT_EQ(scalar(S("SELECT Qty FROM StockIn WHERE AutoKey = %1").arg(l2)), 24);
        EXPECT_EQ(scalar(S("SELECT OnHand FROM Inventory WHERE LocID = 'L1'")), 10);
        EXPECT_EQ(scalar(S("SELECT OnHand FROM Inventory WHERE LocID = 'L2'")), 24);
        // A transfer makes a lot of type T at its target; after the void none may be left with
        // stock in it, or the 12 PC would be counted twice. For the other two kinds this holds
        // from the start.
        EXPECT_EQ(scalar(S("SELECT count(*) FROM StockIn WHERE Balance > 0 AND Type = 'T'")), 0);
    }
}

TEST_F(OffsetFormsTest, ChangingTheFromLocationDropsTheLinesAndThePicks) {
    logOn("clerk");
    auto* form = enter<TfrmTransfer>("miTransfer", 8);
    form->tbNew->trigger();
    // Without a from-location the page has no lots to choose among, so Offset is refused with a
    // message.
    form->tbOffset->trigger();
    EXPECT_EQ(boxes.last().text,
              S("Please select a proper location from where you want to initiate this "
                "transfer."));
    EXPECT_FALSE(form->OffsetShown());
    ASSERT_TRUE(form->rxdblkLocFrom->setKeyValue(S("L1")));
    form->tbOffset->trigger();
    ASSERT_TRUE(form->OffsetShown());
    // The page offers the from-location's lots only.
    EXPECT_EQ(form->pgOffset->dxdbgOffset->recordCount(), 1);
    pick(*form, lotAt("L1"), 4);
    form->pgOffset->tbConfirm->trigger();
    EXPECT_EQ(buffer().recordCount(), 1);
    EXPECT_EQ(form->GrossTotal, money("10"));
    // Picked again at the same location: nothing is lost.
    ASSERT_TRUE(form->rxdblkLocFrom->setKeyValue(S("L1")));
    EXPECT_EQ(buffer().recordCount(), 1);

    // Lines drawn from L1 cannot belong to a transfer out of L2, so a real change of location
    // drops them and sets the total back to zero.
    ASSERT_TRUE(form->rxdblkLocFrom->setKeyValue(S("L2")));
    EXPECT_TRUE(buffer().isEmpty());
    EXPECT_EQ(form->GrossTotal, Currency());
    EXPECT_FALSE(form->dxdbgDetail->isEditable());
    form->tbOffset->trigger();
    ASSERT_EQ(form->pgOffset->dxdbgOffset->recordCount(), 1);
    // L2's lot is now the one listed, and it starts with nothing picked.
    EXPECT_DOUBLE_EQ(proposedOn(*form, lotAt("L2")), 0);

    // The same location twice is refused before any line is looked at.
    form->pgOffset->tbClear->trigger();
    ASSERT_TRUE(form->rxdblkLocTo->setKeyValue(S("L2")));
    form->tbSaveClose->trigger();
    EXPECT_EQ(boxes.last().text, S("Please select a different target location ID."));
    // The focus goes to the field the user has to correct.
    EXPECT_TRUE(form->rxdblkLocTo->hasFocus());
}

TEST_F(OffsetFormsTest, ConfirmedLinesEditOnlyTheirNotesBatchSerialAndExpiry) {
    logOn("clerk");
    auto* form = enter<TfrmAdjustment>("miAdjustment", 15);
    form->tbNew->trigger();
    // The grid is locked as a whole until there are lines, and then column by column; both levels
    // are checked.
    EXPECT_FALSE(form->dxdbgDetail->isEditable());
    form->tbOffset->trigger();
    pick(*form, lotAt("L1"), 2);
    form->pgOffset->tbConfirm->trigger();
    ASSERT_TRUE(form->dxdbgDetail->isEditable());
    // Goes through every column the grid has, so a column added later must be read-only or be
    // named in the list below.
    for (const QString& id : form->dxdbgDetail->columnIds()) {
        const bool editable =
            id == S("Notes") || id == S("Batch") || id == S("SerialNo") || id == S("ExpDate");
        EXPECT_EQ(!form->dxdbgDetail->column(id)->readOnly, editable) << id.toStdString();
    }
    // The batch is typed into the confirmed line itself, not on the offset page, and has to reach
    // the saved detail.
    buffer().edit();
    buffer().setValue(S("Batch"), S("B-7"));
    buffer().post();
    form->mmRemarks->setPlainText(S("breakage"));
    form->tbSaveClose->trigger();
    ASSERT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
    EXPECT_EQ(form->lblID->text(), S("Adjustment ID : 1"));
    EXPECT_TRUE(form->lblID->isVisible());
    EXPECT_EQ(scalar(S("SELECT count(*) FROM AdjustmentDetail WHERE Batch = 'B-7' AND Qty = 2")),
              1);
    // The net total is 2 PC x 2.50 = 5, and the lot keeps 10 - 2 = 8.
    EXPECT_EQ(scalar(S("SELECT count(*) FROM Adjustment WHERE Remarks = 'breakage' AND NetTotal "
                       "= 5")),
              1);
    EXPECT_EQ(scalar(S("SELECT Balance FROM StockIn WHERE LocID = 'L1'")), 8);

    // The print-out holds this adjustment, found by its own key.
    form->PrepareReport();
    ASSERT_EQ(dm().dmReport.queAdj.recordCount(), 1);
    EXPECT_EQ(dm().dmReport.queAdj.asString(S("Remarks")), S("breakage"));
    EXPECT_EQ(dm().dmReport.queAdjDetail.recordCount(), 1);
}

// A write-off lowers the cost of a lot and moves no stock: the line covers all 10 PC, yet 10
// remain on hand.
TEST_F(OffsetFormsTest, WriteOffSavedAndVoidedThroughTheForm) {
    logOn("boss");
    TfrmWriteOff* form = newWriteOff();
    EXPECT_EQ(statusText(), S("OFFSET"));
    form->tbOffset->trigger();
    ASSERT_TRUE(form->OffsetShown());
    EXPECT_EQ(form->pgOffset->dxdbgOffset->recordCount(), 2);
    newCost(*form, lotAt("L1"), "2");
    // Above the current cost is not a write-down: it stays at 1.
    newCost(*form, lotAt("L2"), "3");
    form->pgOffset->tbConfirm->trigger();
    // Only L1 makes a line. L2 kept its cost of 1, so there is nothing to write down.
    ASSERT_EQ(buffer().recordCount(), 1);
    EXPECT_EQ(buffer().asCurrency(S("UPrice")), money("2"));
    EXPECT_EQ(buffer().asDouble(S("Qty")), 10);

    form->tbSaveClose->trigger();
    ASSERT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
    EXPECT_EQ(form->lblID->text(), S("Write-Off ID : 1"));
    EXPECT_EQ(scalar(S("SELECT New_Cost FROM StockIn WHERE LocID = 'L1'")), 2);
    EXPECT_EQ(scalar(S("SELECT ProposedCost FROM StockIn WHERE LocID = 'L1'")), 2);
    EXPECT_EQ(scalar(S("SELECT GrossTotal FROM WriteOff")), 2);
    EXPECT_EQ(scalar(S("SELECT OnHand FROM Inventory WHERE LocID = 'L1'")), 10);

    boxes.answer(MessageResult::Yes);
    form->tbDelete1->trigger();
    EXPECT_EQ(scalar(S("SELECT Voided FROM WriteOff")), 1);
    EXPECT_TRUE(form->lblDocVoided->isVisible());
    // The void puts the lot's cost back from 2 to 2.50.
    EXPECT_EQ(scalar(S("SELECT New_Cost FROM StockIn WHERE LocID = 'L1'")), 2.5);

    // The same action on a document already voided erases it, and it asks again, so a second
    // answer is needed.
    boxes.answer(MessageResult::Yes);
    form->tbDelete1->trigger();
    EXPECT_EQ(scalar(S("SELECT count(*) FROM WriteOff")), 0);
}

TEST_F(OffsetFormsTest, AWriteOffOfALotChangedElsewhereKeepsItsLinesAndNewCosts) {
    logOn("clerk");
    TfrmWriteOff* form = newWriteOff();
    form->tbOffset->trigger();
    newCost(*form, lotAt("L1"), "1.5");
    form->pgOffset->tbConfirm->trigger();
    // The cost on the lot is untouched, but the line was made for 10 PC and the lot now holds 3,
    // which is enough to make it stale.
    stocktest::changeElsewhere(path, S("UPDATE StockIn SET Balance = 3 WHERE LocID = 'L1'"));
    form->tbSaveClose->trigger();
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(stocktest::isStaleLotText(boxes.last().text)) << boxes.last().text.toStdString();
    EXPECT_EQ(frm->RecordMode, rmNew);
    EXPECT_EQ(buffer().recordCount(), 1);
    EXPECT_EQ(scalar(S("SELECT count(*) FROM WriteOff")), 0);
    ASSERT_TRUE(form->OffsetShown());
    db::DataSet& q = form->pgOffset->Query();
    ASSERT_TRUE(q.locate(S("AutoKey"), {lotAt("L1")}));
    // The proposed cost does not depend on the quantity, so it survives the new reading of the
    // lots as typed.
    EXPECT_EQ(q.asCurrency(S("ProposedCost")), money("1.5"));

    // Confirming again makes the line anew from the lot as it is now, so the saved quantity is 3
    // and no longer 10.
    form->pgOffset->tbConfirm->trigger();
    form->tbSaveClose->trigger();
    EXPECT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
    EXPECT_EQ(scalar(S("SELECT Qty FROM WriteOffDetail")), 3);
    EXPECT_EQ(scalar(S("SELECT New_Cost FROM StockIn WHERE LocID = 'L1'")), 1.5);
}

// A save while another workstation holds the file says why and changes
// nothing; the lines and the picks stay, and the next save goes through.
TEST_F(OffsetFormsTest, ASaveWhileTheFileIsHeldElsewhereKeepsTheLinesAndPicks) {
    logOn("clerk");
    TfrmWriteOff* form = newWriteOff();
    form->tbOffset->trigger();
    newCost(*form, lotAt("L1"), "1.5");
    form->pgOffset->tbConfirm->trigger();
    stocktest::saveWhileHeldElsewhere(*form, path, boxes);
    EXPECT_EQ(frm->RecordMode, rmNew);
    EXPECT_EQ(buffer().recordCount(), 1);
    // Unlike after a stale lot, the offset page does not open.
    EXPECT_FALSE(form->OffsetShown());
    EXPECT_EQ(scalar(S("SELECT count(*) FROM WriteOff")), 0);

    // The lines are still good, so the second save needs no new Confirm.
    form->tbSaveClose->trigger();
    ASSERT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
    EXPECT_EQ(scalar(S("SELECT New_Cost FROM StockIn WHERE LocID = 'L1'")), 1.5);
}

// Every pick page tells lots of one item apart as the user needs to: by
// location, by the document that brought each in and by its cost; group
// totals add quantities of one unit only (and say which). A third lot of
// 2 BOX at L1 lies beside the 10 PC there.
TEST_F(OffsetFormsTest, EveryPickPageTellsItsLotsApart) {
    {
        // The extra lot is received before the log-on, over a connection that ends with this
        // block. At 30 a BOX it costs the same per PC as the lot beside it: 30 / 12 = 2.50.
        db::Connection c;
        c.open(path);
        stocktest::receiveLot(c, stocktest::line("A1", "L1", 2, "30", "BOX", 1.0 / 12),
                              QDate(2026, 1, 6));
    }
    logOn("boss");
    frm->resize(1280, 1024);  // every tool button in sight
    struct Page {
        const char* name;
        const char* command;
        int module;
        std::function<void(TfrmStockDocument&)> header;
        const char* cost;  // the column with the lot's cost now
    };
    const Page pages[] = {
        {"issue", "miIssue", 7,
         [](TfrmStockDocument& f) {
             ASSERT_TRUE(static_cast<TfrmIssue&>(f).rxdblkContact->setKeyValue(S("C1")));
         },
         "New_Cost"},
        {"transfer", "miTransfer", 8,
         [](TfrmStockDocument& f) {
             // The from-location is L1 because the checks below look for the lot there. No target
             // is needed, since nothing is saved.
             ASSERT_TRUE(static_cast<TfrmTransfer&>(f).rxdblkLocFrom->setKeyValue(S("L1")));
         },
         "New_Cost"},
        {"adjustment", "miAdjustment", 15, [](TfrmStockDocument&) {}, "New_Cost"},
        {"write-off", "miWriteOff", 28, [](TfrmStockDocument&) {}, "New_Cost"},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.name);
        auto* form = enter<TfrmStockDocument>(p.command, p.module);
        ASSERT_NE(form, nullptr);
        clickAction(form->tbNew);
        p.header(*form);
        clickAction(form->tbOffset);
        ASSERT_TRUE(form->OffsetShown());
        grid::DataGrid& lots = *form->pgOffset->dxdbgOffset;
        const QStringList shown = lots.visibleColumns();
        // The location may be told by a column or by the grouping, as a page grouped by location
        // need not show it in a column too. Either is enough.
        bool byLocation = shown.contains(S("LocID"));
        for (const grid::DataGrid::ColumnOrder& g : lots.grouping()) {
            byLocation = byLocation || g.column == QLatin1String("LocID");
        }
        EXPECT_TRUE(byLocation) << shown.join(u',').toStdString();
        for (const char* column : {"Type", "DocNo", p.cost}) {
            EXPECT_TRUE(shown.contains(S(column))) << column;
        }
        // The 10 PC at L1 came in by receipt 1 at 2.50.
        db::DataSet& q = form->pgOffset->Query();
        ASSERT_TRUE(q.locate(S("AutoKey"), {lotAt("L1")}));
        const int row = q.recNo();
        EXPECT_EQ(lots.cellText(row, S("Type")), S("R"));
        EXPECT_EQ(lots.cellText(row, S("DocNo")), S("1"));
        EXPECT_EQ(lots.cellText(row, S(p.cost)), S("2.5000"));
        // Leaves no picks or open document for the next page in the loop.
        clickAction(form->pgOffset->tbClear);
        clickAction(form->tbCloseFile);
    }

    // The issue's location groups: PC and BOX at L1 make no total, L2's
    // 24 PC make one in PC, and so does what is picked there.
    auto* issue = enter<TfrmStockDocument>("miIssue", 7);
    clickAction(issue->tbNew);
    ASSERT_TRUE(static_cast<TfrmIssue*>(issue)->rxdblkContact->setKeyValue(S("C1")));
    clickAction(issue->tbOffset);
    pick(*issue, lotAt("L2"), 5);
    grid::DataGrid& lots = *issue->pgOffset->dxdbgOffset;
    const std::vector<grid::SummaryItem>& totals = lots.summaries();
    // Finds the summary by its field. A field without one gives "(no total)", which cannot be
    // mistaken for the empty text of a summary that mixes units.
    const auto total = [&](const char* field, const QModelIndex& group) {
        for (std::size_t s = 0; s < totals.size(); ++s) {
            if (totals[s].field == QLatin1String(field)) {
                return lots.summaryText(int(s), group);
            }
        }
        return S("(no total)");
    };
    grid::GroupingProxyModel& groups = *lots.proxy();
    // The top level of the proxy holds the groups, one for each location, not the lots.
    ASSERT_EQ(groups.rowCount(), 2);
    const QModelIndex l1 = groups.index(0, 0);
    const QModelIndex l2 = groups.index(1, 0);
    // Makes sure that the first group is L1 before the totals below are read by position.
    ASSERT_TRUE(lots.groupRowText(l1).endsWith(S("L1"))) << lots.groupRowText(l1).toStdString();
    // 10 PC and 2 BOX lie in this group, and a bare 12 would be no quantity of anything, so the
    // text stays empty.
    EXPECT_EQ(total("Balance", l1), S(""));
    EXPECT_EQ(total("Balance", l2), S("24 PC"));
    EXPECT_EQ(total("Proposed", l2), S("5 PC"));
    // An invalid index stands for the whole grid, where PC and BOX meet again, so there is no
    // grand total either.
    EXPECT_EQ(total("Balance", QModelIndex()), S(""));
}

}  // namespace
