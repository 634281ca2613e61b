/*
 * Drives the receipt and opening balance forms through their own buttons, editors and menu
 * actions, then checks the widgets, the shared line buffer and the company file together. SetUp
 * registers the forms and builds a fresh file; logOn must open it before a form is used, because
 * forms, buffer and scalar work on the database behind dm(). Message boxes are answered from a
 * script, so an answer has to be queued before the action that asks for it.
 */
#include "data/reg_settings.h"
#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/money_edit.h"
#include "stock/item_search_tabs.h"
#include "stock/opening_balance_form.h"
#include "stock/receive_form.h"
#include "tests/app/shell_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

namespace {

using apptest::S;
using db::Currency;
using os::MessageKind;
using os::MessageResult;
using testsupport::money;
using testsupport::number;

// clerk may receive and enter opening balances but neither void nor erase;
// boss, an administrator, may lend those rights for one action. One
// location, a vendor, the item A1 (cost 2.50) and the discontinued item
// OLD.
class StockFormsTest : public apptest::ShellTest {
  protected:
    // The base SetUp comes first because frm is used right after it. The numbers 6 and 29 given at
    // registration are the ones FormAs is asked for later, so a changed number has to change in
    // both places.
    void SetUp() override {
        ShellTest::SetUp();
        frm->Registry().Register<TfrmReceive>(6);
        frm->Registry().Register<TfrmOpeningBalance>(29);
        path = companyFile("company.zqv", {user("clerk", {S("Receive"), S("OpeningBalance")}),
                                           user("boss", TUser::RightNames(), true)});
        {
            db::Connection c;
            c.open(path);
            testsupport::CompanyBuilder::ItemPrices prices;
            // This cost becomes the unit price of a typed A1 line, so the totals below are
            // multiples of it: 3 x 2.50 = 7.50.
            prices.uCost = money("2.5");
            testsupport::CompanyBuilder(c)
                .unit(S("PC"))
                .location(S("L1"), true)
                .contact(S("V"), S("V1"))
                .item(S("A1"), S("PC"), prices)
                .item(S("OLD"), S("PC"), prices);
            c.exec(S("UPDATE Item SET Discontinue = 1 WHERE ItemID = 'OLD'"));
        }
    }

    void logOn(const char* id) { openShown(path, id); }

    TfrmReceive* receive() {
        action("miReceive")->trigger();
        auto* form = frm->Switcher().FormAs<TfrmReceive>(6);
        EXPECT_NE(form, nullptr);
        return form;
    }

    db::DataSet& buffer() { return dm().tblDocDetails; }

    // A line of `qty` A1 typed into the buffer; the line engine prices it.
    void typeLine(double qty, const char* item = "A1") {
        db::DataSet& b = buffer();
        b.append();
        b.setValue(S("ItemID"), S(item));
        b.setValue(S("Qty"), qty);
        b.post();
    }

    // New, the vendor V1 and one line of three A1.
    void newReceipt(TfrmReceive& form, double qty = 3) {
        // New has to come before the vendor and the line. When the vendor is refused, ASSERT_TRUE
        // leaves only this helper; the calling test runs on without a line.
        form.tbNew->trigger();
        ASSERT_TRUE(form.rxdblkContact->setKeyValue(S("V1")));
        typeLine(qty);
    }

    double scalar(const char* sql) { return number(dm().InvDatabase, S(sql)); }

    QString path;
};

TEST_F(StockFormsTest, NewThenSaveShowsTheSavedReceipt) {
    logOn("clerk");
    TfrmReceive* form = receive();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->DetailsShown());

    newReceipt(*form);
    EXPECT_EQ(frm->RecordMode, rmNew);
    EXPECT_TRUE(form->DetailsShown());
    // The number is shown before the save but not used up yet: RecDocNo moves from 1 to 2 with a
    // successful save and stays at 1 after a failed one.
    EXPECT_EQ(form->edRecNo->text(), S("1"));
    EXPECT_TRUE(form->pcDisplay->isTabVisible(form->pcDisplay->indexOf(form->tsSearch)));
    EXPECT_EQ(form->ceGrossTotal->value(), money("7.5"));
    EXPECT_EQ(form->ceNetTotal->value(), money("7.5"));

    form->tbSaveClose->trigger();
    // The text after << is evaluated only when the expectation fails, so last() is not called on
    // an empty list of boxes.
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    EXPECT_EQ(frm->RecordMode, rmDetails);
    EXPECT_TRUE(form->DetailsShown());
    EXPECT_FALSE(form->pcDisplay->isTabVisible(form->pcDisplay->indexOf(form->tsSearch)));
    EXPECT_FALSE(form->pcDisplay->isTabVisible(form->pcDisplay->indexOf(form->tsReference)));
    EXPECT_FALSE(form->cbType->isEnabled());
    EXPECT_EQ(form->edRecNo->text(), S("1"));
    EXPECT_EQ(form->ceNetTotal->value(), money("7.5"));
    // The buffer is empty after the save while the grid still has one row, so the grid now shows
    // the saved line and no longer the buffer.
    EXPECT_EQ(form->dxdbgDetail->recordCount(), 1);
    EXPECT_FALSE(form->dxdbgDetail->isEditable());
    EXPECT_TRUE(buffer().isEmpty());
    EXPECT_EQ(scalar("SELECT count(*) FROM Receive"), 1);
    EXPECT_EQ(scalar("SELECT RecDocNo FROM Company"), 2);
    EXPECT_EQ(scalar("SELECT OnHand FROM Inventory WHERE ItemID = 'A1' AND LocID = 'L1'"), 3);
}

TEST_F(StockFormsTest, FailedSaveKeepsHeaderFooterAndLines) {
    logOn("clerk");
    TfrmReceive* form = receive();
    newReceipt(*form);
    typeLine(2);
    form->edRefNo->setText(S("PO-17"));
    const Currency gross = form->ceGrossTotal->value();
    // Another workstation removes the location the lines are entered at.
    {
        db::Connection other;
        other.open(path);
        // SQLite sets foreign key enforcement per connection, so this switches it off for the
        // other workstation alone. With it on, rows that still refer to L1 could stop the deletion
        // of the location.
        other.exec(S("PRAGMA foreign_keys = OFF"));
        other.exec(S("DELETE FROM Inventory WHERE LocID = 'L1'"));
        other.exec(S("DELETE FROM PriceSchedule WHERE LocID = 'L1'"));
        other.exec(S("DELETE FROM Location WHERE LocID = 'L1'"));
    }

    form->tbSaveClose->trigger();
    ASSERT_FALSE(boxes.shown().empty());
    // The refusal names what is wrong, not the database's own words.
    EXPECT_TRUE(boxes.last().text.contains(S("L1"))) << boxes.last().text.toStdString();
    EXPECT_EQ(frm->RecordMode, rmNew);
    EXPECT_EQ(buffer().recordCount(), 2);
    EXPECT_EQ(form->rxdblkContact->keyValue().toString(), S("V1"));
    EXPECT_EQ(form->edRefNo->text(), S("PO-17"));
    EXPECT_EQ(form->ceGrossTotal->value(), gross);
    EXPECT_TRUE(form->tbSaveClose->isEnabled());
    // No header, no stock row and an unmoved counter show that nothing of the refused save stayed
    // behind, so number 1 is free for the next try.
    EXPECT_EQ(scalar("SELECT count(*) FROM Receive"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM StockIn"), 0);
    EXPECT_EQ(scalar("SELECT RecDocNo FROM Company"), 1);
}

// clerk has no right to void, so after the question a supervisor has to log on. Cancelling there
// must end the action with the document, its stock and the acting user unchanged.
TEST_F(StockFormsTest, CancelledSupervisorLogOnVoidsNothing) {
    logOn("clerk");
    TfrmReceive* form = receive();
    newReceipt(*form);
    form->tbSaveClose->trigger();
    ASSERT_EQ(scalar("SELECT count(*) FROM Receive"), 1);
    boxes.clear();

    boxes.answer(MessageResult::Yes);
    prompt->cancelLogOn();
    form->tbDelete1->trigger();
    EXPECT_EQ(boxes.texts(), std::vector<QString>{S("Are you sure that you want to void this "
                                                    "document?")});
    EXPECT_EQ(scalar("SELECT Voided FROM Receive"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM StockIn"), 1);
    EXPECT_EQ(scalar("SELECT OnHand FROM Inventory WHERE ItemID = 'A1' AND LocID = 'L1'"), 3);
    // Equal IDs show that no supervisor's identity stays in force after the cancelled log-on.
    EXPECT_EQ(CurrentUser().ActingUserID, CurrentUser().UserID);
    EXPECT_FALSE(form->lblDocVoided->isVisible());
}

// The same button does two things in turn: on a live document it voids, on a voided one it erases.
// boss holds both rights, so no supervisor log-on is scripted.
TEST_F(StockFormsTest, ErasingTheLastDocumentShowsTheEmptyList) {
    logOn("boss");
    TfrmReceive* form = receive();
    newReceipt(*form);
    form->tbSaveClose->trigger();
    boxes.answer({MessageResult::Yes, MessageResult::Yes});
    form->tbDelete1->trigger();
    EXPECT_EQ(scalar("SELECT Voided FROM Receive"), 1);
    EXPECT_TRUE(form->DetailsShown());
    EXPECT_TRUE(form->lblDocVoided->isVisible());
    // Voiding takes back the stock row but keeps the receipt with Voided = 1; the receipt itself
    // goes only with the second press.
    EXPECT_EQ(scalar("SELECT count(*) FROM StockIn"), 0);

    form->tbDelete1->trigger();
    EXPECT_EQ(scalar("SELECT count(*) FROM Receive"), 0);
    EXPECT_FALSE(form->DetailsShown());
    EXPECT_EQ(frm->RecordMode, rmList);
    for (QAction* a : {form->tbDelete, form->tbEdit, form->tbUp, form->tbDown}) {
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    }
    EXPECT_FALSE(action("miQuickReport")->isEnabled());
}

TEST_F(StockFormsTest, DeleteOfADocumentErasedElsewhereRefreshesTheList) {
    logOn("boss");
    TfrmReceive* form = receive();
    newReceipt(*form);
    form->tbSaveClose->trigger();
    form->tbCloseFile->trigger();
    {
        db::Connection other;
        other.open(path);
        other.exec(S("DELETE FROM ReceiveDetail"));
        other.exec(S("DELETE FROM Receive"));
    }
    form->tbDelete->trigger();
    EXPECT_EQ(boxes.last().text,
              S("Some records have already been permanently deleted by some network users since "
                "you opened this database. Your display will now be updated."));
    EXPECT_TRUE(dm().tblReceive.isEmpty());
    EXPECT_FALSE(form->tbDelete->isEnabled());
}

TEST_F(StockFormsTest, DeleteKeyOnALineAsksFirst) {
    logOn("clerk");
    TfrmReceive* form = receive();
    newReceipt(*form);
    typeLine(2);
    form->dxdbgDetail->setFocus();
    boxes.answer(MessageResult::No);
    QTest::keyClick(form->dxdbgDetail->view(), Qt::Key_Delete);
    EXPECT_EQ(boxes.last().text, S("Do you want to delete this item?"));
    EXPECT_EQ(buffer().recordCount(), 2);
    boxes.answer(MessageResult::Yes);
    QTest::keyClick(form->dxdbgDetail->view(), Qt::Key_Delete);
    EXPECT_EQ(buffer().recordCount(), 1);
    // The footer tells which line went: 12.50 less the 2 x 2.50 of the line typed last leaves
    // 7.50.
    EXPECT_EQ(form->ceGrossTotal->value(), money("7.5"));
}

// The toolbar in each state the user reaches, with and without documents.
TEST_F(StockFormsTest, ButtonsFollowTheRecordMode) {
    logOn("boss");
    TfrmReceive* form = receive();
    // Each reach starts from the state the case before it left, so the order of the rows matters:
    // "saved", for instance, completes the receipt that the row before it began with New.
    struct Case {
        const char* name;
        std::function<void()> reach;
        std::uint8_t mode;
        bool details, anyDocument, saveEnabled, deleteEnabled;
    };
    // frm->RecordMode is read while the table is built and no reach has run, so the first row
    // expects the mode in which the form opened.
    const std::vector<Case> cases = {
        {"entered, no document", [] {}, frm->RecordMode, false, false, false, false},
        {"new, no document", [&] { form->tbNew->trigger(); }, rmNew, true, false, true, false},
        {"saved",
         [&] {
             ASSERT_TRUE(form->rxdblkContact->setKeyValue(S("V1")));
             typeLine(1);
             form->tbSaveClose->trigger();
         },
         rmDetails, true, true, false, true},
        {"list", [&] { form->tbCloseFile->trigger(); }, rmList, false, true, false, true},
        {"new beside a document", [&] { form->tbNew->trigger(); }, rmNew, true, true, true, false},
        {"browsed on the details page", [&] { form->tbUp1->trigger(); }, rmDetails, true, true,
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.reach();
        EXPECT_EQ(frm->RecordMode, c.mode);
        EXPECT_EQ(form->DetailsShown(), c.details);
        // These depend on whether a document is on file, not on the mode, so they stay enabled
        // while a new receipt is entered beside a saved one.
        for (QAction* a : {form->tbEdit, form->tbUp, form->tbDown, form->tbUp1, form->tbDown1}) {
            EXPECT_EQ(a->isEnabled(), c.anyDocument) << a->objectName().toStdString();
        }
        // The save buttons and tbDelete1 are checked only on the details page. On the list
        // tbDelete takes over, and saveEnabled is not looked at.
        if (c.details) {
            EXPECT_EQ(form->tbSaveClose->isEnabled(), c.saveEnabled);
            EXPECT_EQ(form->tbSaveNew->isEnabled(), c.saveEnabled);
            EXPECT_EQ(form->tbDelete1->isEnabled(), c.deleteEnabled);
        } else {
            EXPECT_EQ(form->tbDelete->isEnabled(), c.deleteEnabled);
        }
    }
}

TEST_F(StockFormsTest, SearchAddsOnlyItemsTheLookupsOffer) {
    // Set before the form opens. With discontinued items hidden the look-ups do not offer OLD,
    // though the search still finds it, and Add must go by the look-ups.
    RegSettings().DisplayDicontinued = false;
    logOn("clerk");
    TfrmReceive* form = receive();
    form->tbNew->trigger();
    TfrmItemSearchTab* search = form->tsSearch;

    search->btnAdd->click();
    EXPECT_EQ(boxes.last().text,
              S("Please make a search query first and select one item from the search result."));

    search->edSearchItemID->setText(S("OLD"));
    search->btnQuery->click();
    ASSERT_EQ(dm().queSearch.recordCount(), 1);
    search->btnAdd->click();
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(boxes.last().text,
              S("The selected item is not currently available. If you want to add this item, "
                "you may change the options under Inventory Lookup page in Preferences."));
    EXPECT_TRUE(buffer().isEmpty());

    search->edSearchItemID->setText(S("A1"));
    search->btnQuery->click();
    search->btnAdd->click();
    ASSERT_EQ(buffer().recordCount(), 1);
    EXPECT_EQ(buffer().asString(S("ItemID")), S("A1"));
    EXPECT_EQ(buffer().asCurrency(S("UPrice")), money("2.5"));
}

// An opening balance needs no contact, so a save straight after the line must go through with 4 x
// 2.50 = 10. tbSaveNew then starts the next document, which has to begin with an empty buffer and
// a zero total.
TEST_F(StockFormsTest, OpeningBalanceSavesWithoutAContact) {
    logOn("clerk");
    action("miOpeningBalance")->trigger();
    auto* form = frm->Switcher().FormAs<TfrmOpeningBalance>(29);
    ASSERT_NE(form, nullptr);
    form->tbNew->trigger();
    typeLine(4);
    EXPECT_EQ(form->ceNetTotal->value(), money("10"));
    form->tbSaveNew->trigger();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    EXPECT_EQ(frm->RecordMode, rmNew);
    EXPECT_TRUE(buffer().isEmpty());
    EXPECT_EQ(form->ceNetTotal->value(), Currency());
    EXPECT_EQ(scalar("SELECT count(*) FROM OpeningBalance WHERE ID = ''"), 1);
    EXPECT_EQ(scalar("SELECT NetTotal FROM OpeningBalance"), 10);
}

TEST_F(StockFormsTest, QuickReportOnlyWhileThePrintViewExists) {
    logOn("boss");
    TfrmReceive* form = receive();
    newReceipt(*form);
    form->tbSaveClose->trigger();
    // The receipts differ in their number of lines, one and two, so a print-out that mixed up the
    // documents would show a wrong count.
    newReceipt(*form, 5);
    typeLine(1);
    form->tbSaveClose->trigger();
    frm->UpdateCommands();
    EXPECT_FALSE(action("miQuickReport")->isEnabled());
    // Nothing else happens between the two checks, so the action's state hangs on this step and
    // not on the saved receipts.
    fake({68});
    EXPECT_TRUE(action("miQuickReport")->isEnabled());

    // The print-out holds the receipt shown, and only its lines.
    form->miFirstClick();
    form->PrepareReport();
    db::DataSet& header = dm().dmReport.queReceive;
    ASSERT_EQ(header.recordCount(), 1);
    EXPECT_EQ(header.asInt(S("DocNo")), 1);
    EXPECT_EQ(dm().dmReport.queReceiveDetail.recordCount(), 1);
    form->miLastClick();
    form->PrepareReport();
    EXPECT_EQ(header.asInt(S("DocNo")), 2);
    EXPECT_EQ(dm().dmReport.queReceiveDetail.recordCount(), 2);
}

TEST_F(StockFormsTest, ReferenceCopyFillsTheLinesAndTotalsTheFooter) {
    logOn("clerk");
    dm().InvDatabase.exec(
        S("INSERT INTO Invoice (DocNo, Type, ID, TranDate) VALUES (7, 'V', "
          "'V1', '2026-01-05')"));
    // The first amount works out as 3 x 12.50 = 37.50, less 10 percent = 33.75, plus 5 percent tax
    // = 35.4375. The prices differ from the items' cost, so a line priced again during the copy
    // would change the total.
    dm().InvDatabase.exec(
        S("INSERT INTO InvoiceDetail (DocNo, Num, LocID, ItemID, ItemDesc, Qty, UOM, Factor, "
          "UPrice, Original_Price, Discount, \"Discount$\", Tax, ExtPrice, Voided) VALUES "
          "(7, 1, 'L1', 'A1', 'first', 3, 'PC', 1, 12.5, 13, 10, -3.75, 5, 35.4375, 0), "
          "(7, 2, 'L1', 'OLD', 'second', 2, 'PC', 1, 4, 4, 0, 0, 0, 8, 0)"));
    TfrmReceive* form = receive();
    newReceipt(*form, 2);
    TfrmReferenceTab* reference = form->tsReference;

    reference->bbtnFind->click();
    EXPECT_EQ(boxes.last().text, S("Please select a document type."));
    // Index 4 has to be the entry for invoices, since document 7 was inserted only there.
    reference->cbDocType->setCurrentIndex(4);
    reference->ceDocNo->setValue(7);
    reference->bbtnFind->click();
    EXPECT_EQ(reference->lblTarget->text(), S("Vendor ID : V1"));
    EXPECT_EQ(reference->dxdbgDocDetail->recordCount(), 2);

    reference->bbtnAdd->click();
    ASSERT_EQ(buffer().recordCount(), 3);
    buffer().last();
    // The discontinued OLD is copied too and keeps the invoice's price of 4 instead of its cost of
    // 2.50.
    EXPECT_EQ(buffer().asCurrency(S("UPrice")), money("4"));
    // 2 x 2.50 typed, 35.4375 and 8 copied.
    EXPECT_EQ(form->ceGrossTotal->value(), money("48.4375"));
    EXPECT_EQ(form->ceNetTotal->value(), money("48.4375"));
}

}  // namespace
