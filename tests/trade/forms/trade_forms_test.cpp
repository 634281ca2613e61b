/*
 * Runs the trade document forms inside the program's main form, on a company file built for each
 * test, with scripted message boxes and log-ons. SetUp registers the forms and installs
 * FakeActions, which notes what a form asks for and changes the file over connections of its own.
 * A test then logs on, enters a module, triggers the form's actions and checks widgets, shared
 * data sets and the file. The routines are installed program-wide, not per form, so a test that
 * wants others, or none, replaces them before it enters a form, and TearDown removes them.
 */
#include "data/reg_settings.h"
#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/money_edit.h"
#include "tests/app/shell_fixture.h"
#include "trade/trade_document_actions.h"
#include "trade/trade_document_form.h"
#include "trade/trade_engine_actions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>

#include <stdexcept>

namespace {

using apptest::S;
using db::Currency;
using os::MessageResult;
using testsupport::money;
using testsupport::number;

// The save, void and erase routines as the form calls them: each call is
// noted; void and erase change the file as the engine would, or raise an
// error nobody has shown yet.
class FakeActions : public ITradeDocumentActions {
  public:
    explicit FakeActions(QString path) : path_(std::move(path)) {}

    // Tells the three states apart with two counts: no row for the number is Missing, and only
    // then does Voided decide. Invoice 1 deleted by another connection counts 0 and is Missing;
    // invoice 2 with Voided = 1 counts 1 both times and is Voided. The call is noted first, so it
    // shows in calls whatever the answer.
    TradeDocumentState State(const TradeDocumentKindInfo& kind, qint64 docNo) override {
        calls << S("state %1").arg(docNo);
        const double found = count(kind, docNo, S(""));
        if (found == 0) {
            return TradeDocumentState::Missing;
        }
        return count(kind, docNo, S(" AND Voided = 1")) > 0 ? TradeDocumentState::Voided
                                                            : TradeDocumentState::Live;
    }
    // Writes nothing to the file; the test that needs a stored invoice installs
    // TTradeEngineActions instead.
    TradeActionResult Save(TfrmTradeDocument&) override {
        calls << S("save");
        return {};
    }
    TradeActionResult Void(const TradeDocumentKindInfo& kind, qint64 docNo) override {
        calls << S("void %1").arg(docNo);
        // Thrown after the call is noted but before the UPDATE, so a failed void appears in calls
        // while the row keeps its old Voided value.
        if (!raise.isEmpty()) {
            throw std::runtime_error(raise.toStdString());
        }
        exec(S("UPDATE %1 SET Voided = 1 WHERE DocNo = ?").arg(table(kind)), docNo);
        return {true, docNo};
    }
    TradeActionResult Erase(const TradeDocumentKindInfo& kind, qint64 docNo) override {
        calls << S("erase %1").arg(docNo);
        // Only the header row goes. That is enough here, because the invoices the fixture inserts
        // have no lines.
        exec(S("DELETE FROM %1 WHERE DocNo = ?").arg(table(kind)), docNo);
        return {true, docNo};
    }

    QStringList calls;
    QString raise;  // Void raises this error when set

  private:
    static QString table(const TradeDocumentKindInfo& kind) {
        // A table name cannot be bound as a parameter, so it is quoted into the SQL text; the
        // document number is bound to the ? instead.
        return db::quoteIdentifier(QString::fromUtf8(kind.headerTable));
    }
    // The text in more is put straight after the WHERE condition, so it must be empty or begin
    // with " AND". It may not hold a placeholder, since docNo is the one value bound.
    double count(const TradeDocumentKindInfo& kind, qint64 docNo, const QString& more) {
        db::Connection c;
        c.open(path_);
        return number(c, S("SELECT count(*) FROM %1 WHERE DocNo = ?").arg(table(kind)) + more,
                      {docNo});
    }
    void exec(const QString& sql, qint64 docNo) {
        db::Connection c;
        c.open(path_);
        c.exec(sql, {docNo});
    }
    // Only the path is kept. count and exec each open a connection for the one call, so the fake
    // sees what is in the file, not what a form holds in memory.
    QString path_;
};

// clerk keeps the eight documents but may neither void nor erase; boss, an
// administrator, may lend those rights for one action. Two customers and
// a vendor; two invoices, of C1 and of C2.
class TradeFormsTest : public apptest::ShellTest {
  protected:
    void SetUp() override {
        // Has to come first: the next line already uses frm.
        ShellTest::SetUp();
        RegisterTradeDocumentForms(frm->Registry());
        QStringList rights;
        // The rights are gathered from the table of kinds, so clerk holds the right of each kind
        // listed there without naming it here.
        for (const TradeDocumentKindInfo& kind : TradeKinds()) {
            rights << QString::fromUtf8(kind.right);
        }
        path = companyFile("company.zqv",
                           {user("clerk", rights), user("boss", TUser::RightNames(), true)});
        {
            // Lives only in this block, so the connection that builds the file is gone before a
            // test opens the same file through the program.
            db::Connection c;
            c.open(path);
            testsupport::CompanyBuilder(c)
                .unit(S("PC"))
                .location(S("L1"), true)
                .contact(S("C"), S("C1"))
                .contact(S("C"), S("C2"))
                .contact(S("V"), S("V1"))
                .item(S("A1"), S("PC"));
            c.exec(S("UPDATE Contact SET Name = 'Acme Trading' WHERE ID = 'C1'"));
            c.exec(S("UPDATE Contact SET Name = 'Beta Ltd' WHERE ID = 'C2'"));
            // The net is deliberately not gross less discount: 33.3333 - 2.5 is 30.8333, while
            // 32.6833 is stored. A form that worked the net out from those two would show a
            // different figure.
            c.exec(
                S("INSERT INTO Invoice (DocNo, Type, ID, TranDate, Terms, Discount, "
                  "\"Discount$\", GrossTotal, NetTotal) "
                  "VALUES (1, 'C', 'C1', '2026-03-01', 'Net 30', 7.5, -2.5, 33.3333, "
                  "32.6833)"));
            // Has another customer, other terms and no totals given, so values left over from one
            // invoice are noticed when the form moves to the other.
            c.exec(
                S("INSERT INTO Invoice (DocNo, Type, ID, TranDate, Terms) "
                  "VALUES (2, 'C', 'C2', '2026-03-02', 'Cash')"));
            // New shows this counter as the document number, so it stands one past the two numbers
            // in use.
            c.exec(S("UPDATE Company SET InvDocNo = 3"));
        }
        actions = std::make_shared<FakeActions>(path);
        // The fixture keeps its own pointer to the same object, which is how a test reads calls
        // and sets raise while the form uses it.
        SetTradeDocumentActions(actions);
    }

    void TearDown() override {
        // Taken out while the shell still stands, so this test's fake cannot serve the next test.
        SetTradeDocumentActions(nullptr);
        ShellTest::TearDown();
    }

    void logOn(const char* id) {
        ASSERT_TRUE(openAs(path, id));
        frm->show();
        QApplication::setActiveWindow(frm.get());
        // Key presses and focus need an active window, so the wait ends only when the window has
        // become active. A failed ASSERT leaves just this helper; the test itself carries on with
        // its next line.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    }

    TfrmTradeDocument* enter(const TradeDocumentKindInfo& kind) {
        frm->ShowModule(kind.module);
        auto* form = frm->Switcher().FormAs<TfrmTradeDocument>(kind.module);
        // ASSERT cannot be used in a function that returns a value, so this only records the
        // failure. Callers check the pointer for null before they use it.
        EXPECT_NE(form, nullptr) << kind.caption;
        return form;
    }

    TfrmTradeDocument* invoices() { return enter(TradeKind(TradeDocumentKind::Invoice)); }

    // The contact types the contact look-up offers now.
    static QStringList offeredTypes() {
        // Walks the shared data set behind the look-up and leaves its cursor past the last row.
        // Types come back once each and sorted, so they can be compared with a literal list
        // whatever the row order.
        db::DataSet& contacts = dm().tblContact;
        QStringList types;
        for (contacts.first(); !contacts.eof(); contacts.next()) {
            const QString type = contacts.asString(S("Type"));
            if (!types.contains(type)) {
                types << type;
            }
        }
        types.sort();
        return types;
    }

    // Reads over the program's own connection, unlike FakeActions, which opens the file
    // separately.
    double scalar(const char* sql) { return number(dm().InvDatabase, S(sql)); }

    QString path;
    std::shared_ptr<FakeActions> actions;
};

TEST_F(TradeFormsTest, EachKindEntersWithItsOwnCaptionListPartyAndOffsetMode) {
    logOn("clerk");
    // Every issue preference on: only the purchase order, which has none,
    // still enters its lines freely.
    for (const TradeDocumentKindInfo& kind : TradeKinds()) {
        // The preference is a pointer to a member of the settings, null for a kind that has none,
        // and must be checked before it is applied with .* to the settings object.
        if (kind.issuePreference != nullptr) {
            RegSettings().*kind.issuePreference = true;
        }
    }
    for (const TradeDocumentKindInfo& kind : TradeKinds()) {
        SCOPED_TRACE(kind.caption);
        TfrmTradeDocument* form = enter(kind);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(frm->lblHeaderCaption->text(), S(kind.caption));
        EXPECT_EQ(form->dxdbgList->objectName(), S(kind.listGrid));
        EXPECT_EQ(form->dxdbgDetail->objectName(), S(kind.lineGrid));
        EXPECT_EQ(form->pnlDocument->objectName(), ModuleInfo(kind.module).PanelName());
        EXPECT_FALSE(form->DetailsShown());

        const QStringList shown = form->dxdbgList->visibleColumns();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(form->dxdbgList->caption(shown.first()), S(kind.docNoCaption));
        // These two checks together tell a hidden column from an absent one: the grid has Remarks
        // but does not show it at first.
        EXPECT_FALSE(shown.contains(S("Remarks")));
        EXPECT_TRUE(form->dxdbgList->columnIds().contains(S("Remarks")));
        // The delivery order lists no money at all.
        EXPECT_EQ(form->dxdbgList->columnIds().contains(S("NetTotal")), kind.money);
        // isHidden() looks at the panel's own flag. isVisible() would also be false because the
        // details are not shown at this point.
        EXPECT_EQ(!form->pnlFooter->isHidden(), kind.money);

        // OffsetMode sits in the shared data module, not in the form, so each entry has to set it
        // anew; otherwise the value of the kind entered before would stay.
        EXPECT_EQ(dm().OffsetMode, kind.kind != TradeDocumentKind::PurchaseOrder);
        switch (kind.party) {
            case TradeParty::Customer:
                EXPECT_EQ(offeredTypes(), QStringList{S("C")});
                break;
            case TradeParty::Vendor:
                EXPECT_EQ(offeredTypes(), QStringList{S("V")});
                break;
            case TradeParty::PerDocument:
                // Nothing is chosen until the type box says which side.
                EXPECT_TRUE(offeredTypes().contains(S("C")));
                EXPECT_TRUE(offeredTypes().contains(S("V")));
                EXPECT_NE(form->cbType, nullptr);
                break;
        }
        // Checked for each kind in both directions: the type box exists where the party is chosen
        // per document and is null elsewhere.
        EXPECT_EQ(form->cbType != nullptr, kind.party == TradeParty::PerDocument);
        EXPECT_EQ(form->edNumber->objectName(), S(kind.numberBox));
    }
}

TEST_F(TradeFormsTest, CreditAndDebitNotesSwitchBetweenCustomersAndVendors) {
    logOn("clerk");
    for (const TradeDocumentKind k :
         {TradeDocumentKind::CreditNote, TradeDocumentKind::DebitNote}) {
        const TradeDocumentKindInfo& kind = TradeKind(k);
        SCOPED_TRACE(kind.caption);
        TfrmTradeDocument* form = enter(kind);
        ASSERT_NE(form, nullptr);
        form->tbNew->trigger();
        EXPECT_EQ(form->cbType->currentText(), S("Customer"));
        EXPECT_EQ(offeredTypes(), QStringList{S("C")});
        // setKeyValue reports whether the key is among the contacts offered now, which the refusal
        // of C1 further down relies on.
        ASSERT_TRUE(form->rxdblkContact->setKeyValue(S("C1")));
        EXPECT_EQ(form->lblContactName->text(), S("Acme Trading"));
        EXPECT_EQ(form->lblContactName->objectName(), S("lblTargetName"));

        // Index 1 is the vendor side. Changing the type must drop the chosen contact along with
        // its name and PriceContactType, since C1 is no longer among the contacts offered.
        form->cbType->setCurrentIndex(1);
        EXPECT_EQ(offeredTypes(), QStringList{S("V")});
        EXPECT_TRUE(form->rxdblkContact->keyValue().isNull());
        EXPECT_TRUE(form->lblContactName->text().isEmpty());
        EXPECT_TRUE(dm().PriceContactType.isEmpty());
        EXPECT_TRUE(form->rxdblkContact->setKeyValue(S("V1")));
        // C1 is still in the file, yet is refused because the look-up now holds vendors only.
        EXPECT_FALSE(form->rxdblkContact->setKeyValue(S("C1")));
    }
}

TEST_F(TradeFormsTest, NewSetsAZeroCounterToOneAndShowsIt) {
    logOn("clerk");
    // counter in the file -> number shown and counter left there
    const std::pair<int, int> cases[] = {{0, 1}, {7, 7}};
    for (const auto& [counter, shown] : cases) {
        SCOPED_TRACE(counter);
        dm().InvDatabase.exec(S("UPDATE Company SET InvDocNo = ?"), {counter});
        TfrmTradeDocument* form = invoices();
        ASSERT_NE(form, nullptr);
        form->tbNew->trigger();
        EXPECT_EQ(frm->RecordMode, rmNew);
        EXPECT_TRUE(form->DetailsShown());
        EXPECT_EQ(form->edNumber->text(), QString::number(shown));
        EXPECT_EQ(scalar("SELECT InvDocNo FROM Company"), shown);
        EXPECT_FALSE(form->edNumber->isEnabled());
        EXPECT_TRUE(form->rxdblkContact->isEnabled());
        EXPECT_TRUE(form->tbSaveClose->isEnabled());
        EXPECT_FALSE(form->tbDelete1->isEnabled());
        EXPECT_FALSE(action("miQuickReport")->isEnabled());
        // Goes back to the list, so that the second round starts from there with a new counter
        // value.
        form->tbCloseFile->trigger();
        EXPECT_EQ(frm->RecordMode, rmList);
    }
}

TEST_F(TradeFormsTest, DetailsShowsTheStoredHeaderAndFooterAsStored) {
    logOn("clerk");
    TfrmTradeDocument* form = invoices();
    ASSERT_NE(form, nullptr);
    // Opens invoice 2 first and then moves to 1 within Details, so each value below must replace
    // one already on display.
    form->miLast->trigger();
    form->tbEdit->trigger();
    EXPECT_EQ(form->edNumber->text(), S("2"));
    form->miFirst->trigger();
    EXPECT_EQ(frm->RecordMode, rmDetails);
    EXPECT_EQ(form->edNumber->text(), S("1"));
    EXPECT_EQ(form->rxdblkContact->keyValue().toString(), S("C1"));
    EXPECT_EQ(form->lblContactName->text(), S("Acme Trading"));
    EXPECT_EQ(form->cbTerms->currentText(), S("Net 30"));
    // Not derived from the gross shown before, nor from the contact.
    EXPECT_EQ(form->ceDisc->value(), money("7.5"));
    // The discount alone would not reveal a recalculation: 7.5 % of 33.3333 is 2.4999975, which is
    // 2.5 at four decimals. The net two lines below does reveal it.
    EXPECT_EQ(form->ceDiscount->value(), money("-2.5"));
    EXPECT_EQ(form->ceGrossTotal->value(), money("33.3333"));
    EXPECT_EQ(form->ceNetTotal->value(), money("32.6833"));
    EXPECT_FALSE(form->rxdblkContact->isEnabled());
    EXPECT_FALSE(form->ceDisc->isEnabled());
    EXPECT_FALSE(form->tbSaveClose->isEnabled());
    EXPECT_TRUE(form->tbDelete1->isEnabled());
    EXPECT_FALSE(form->dxdbgDetail->isEditable());
    // The report action can be on only if a print view is registered for invoices, so the check
    // demands it only in that case.
    EXPECT_TRUE(action("miQuickReport")->isEnabled() ||
                !frm->Registry().IsRegistered(TradeKind(TradeDocumentKind::Invoice).printView));
}

TEST_F(TradeFormsTest, DeleteAsksBeforeTheRightAndAFailedLogOnVoidsNothing) {
    logOn("clerk");
    TfrmTradeDocument* form = invoices();
    ASSERT_NE(form, nullptr);
    const QString question = S("Are you sure that you want to void this document?");

    // No: the log-on is never asked for.
    boxes.answer(MessageResult::No);
    form->tbDelete->trigger();
    EXPECT_EQ(boxes.texts(), std::vector<QString>{question});
    // The state is asked before the question, as it decides which question is put; after No
    // nothing follows it.
    EXPECT_EQ(actions->calls, QStringList{S("state 1")});

    // Yes, and the supervisor's log-on fails: nothing is voided, nothing
    // more is said, the acting user is the logged-on user again.
    boxes.clear();
    // Boxes and calls pile up over the test, so both are emptied for each part to compare only its
    // own.
    actions->calls.clear();
    boxes.answer(MessageResult::Yes);
    prompt->cancelLogOn();
    form->tbDelete->trigger();
    EXPECT_EQ(boxes.texts(), std::vector<QString>{question});
    EXPECT_EQ(actions->calls, QStringList{S("state 1")});
    EXPECT_EQ(scalar("SELECT Voided FROM Invoice WHERE DocNo = 1"), 0);
    EXPECT_EQ(CurrentUser().ActingUserID, CurrentUser().UserID);

    // Yes, and boss lends the right for this one void.
    boxes.clear();
    actions->calls.clear();
    boxes.answer(MessageResult::Yes);
    prompt->logOn(S("boss"), S("secret"));
    form->tbDelete->trigger();
    EXPECT_EQ(actions->calls, (QStringList{S("state 1"), S("void 1")}));
    // The lent right ends with the action: the acting user is the logged-on user again after a
    // void that succeeded as well as after a failed log-on.
    EXPECT_EQ(CurrentUser().ActingUserID, CurrentUser().UserID);
    EXPECT_TRUE(form->dxdbgList->isEnabled());
    EXPECT_EQ(frm->RecordMode, rmNone);
}

TEST_F(TradeFormsTest, DeleteOfADocumentErasedElsewhereUpdatesTheList) {
    logOn("boss");
    TfrmTradeDocument* form = invoices();
    ASSERT_NE(form, nullptr);
    form->tbEdit->trigger();
    {
        // Deletes the row over a second connection while the form still shows invoice 1, as
        // another workstation would.
        db::Connection other;
        other.open(path);
        other.exec(S("DELETE FROM Invoice WHERE DocNo = 1"));
    }
    form->tbDelete1->trigger();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(
        boxes.last().text.startsWith(S("Some records have already been permanently "
                                       "deleted")));
    // A missing document gets a notice and no question, so no answer is queued and neither void
    // nor erase is called. The list is read again and Details moves on to invoice 2.
    EXPECT_EQ(actions->calls, QStringList{S("state 1")});
    EXPECT_EQ(form->Header().recordCount(), 1);
    EXPECT_EQ(form->edNumber->text(), S("2"));
}

TEST_F(TradeFormsTest, AnErrorTheRoutineDidNotShowGoesToTheErrorBox) {
    logOn("boss");
    TfrmTradeDocument* form = invoices();
    ASSERT_NE(form, nullptr);
    actions->raise = S("database is locked");
    boxes.answer(MessageResult::Yes);
    form->tbDelete->trigger();
    // The first box is the question, the second the error. boss holds the right, so no log-on
    // comes between them.
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.last().kind, os::MessageKind::Error);
    EXPECT_EQ(boxes.last().text, S("database is locked"));
    EXPECT_EQ(scalar("SELECT Voided FROM Invoice WHERE DocNo = 1"), 0);
}

TEST_F(TradeFormsTest, AVoidedDocumentIsOfferedForErasing) {
    logOn("boss");
    // Changed before the form is entered, so the list already loads invoice 2 as voided.
    dm().InvDatabase.exec(S("UPDATE Invoice SET Voided = 1 WHERE DocNo = 2"));
    TfrmTradeDocument* form = invoices();
    ASSERT_NE(form, nullptr);
    form->miLast->trigger();
    form->tbEdit->trigger();
    EXPECT_FALSE(form->lblDocVoided->isHidden());
    boxes.answer(MessageResult::Yes);
    form->tbDelete1->trigger();
    EXPECT_EQ(boxes.texts(), std::vector<QString>{S("This document has already been voided. Do you "
                                                    "want to permanently delete it?")});
    // The state found by the first call turns the same button from void to erase, with a question
    // of its own.
    EXPECT_EQ(actions->calls, (QStringList{S("state 2"), S("erase 2")}));
    EXPECT_EQ(form->Header().recordCount(), 1);
}

TEST_F(TradeFormsTest, WithoutTheEngineSaveAndDeleteStayDisabled) {
    SetTradeDocumentActions(nullptr);
    // boss has all the rights, so the disabled buttons can only come from the lack of routines.
    logOn("boss");
    TfrmTradeDocument* form = invoices();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->tbDelete->isEnabled());
    form->tbNew->trigger();
    EXPECT_FALSE(form->tbSaveClose->isEnabled());
    EXPECT_FALSE(form->tbSaveNew->isEnabled());
}

TEST_F(TradeFormsTest, PrepareReportHoldsOneDocumentWithItsContactsName) {
    logOn("clerk");
    TfrmTradeDocument* form = invoices();
    ASSERT_NE(form, nullptr);
    form->miLast->trigger();
    // Works from the current row of the list, without Details being opened. Two invoices exist and
    // the last is current, so one row with number 2 shows that the report is limited to it.
    form->PrepareReport();
    db::DataSet& header = dm().dmReport.queInvoice;
    ASSERT_TRUE(header.isOpen());
    EXPECT_EQ(header.recordCount(), 1);
    EXPECT_EQ(header.asInt(S("DocNo")), 2);
    // The invoice row was inserted with the contact's ID only; the name has to come from Contact,
    // where C2 is Beta Ltd.
    EXPECT_EQ(header.asString(S("Name")), S("Beta Ltd"));
}

// The program's routines behind the form: a new invoice is saved with its
// header and footer as shown and comes back in Details; a refused save
// keeps what was entered.
TEST_F(TradeFormsTest, SaveThroughTheEngineShowsTheSavedInvoice) {
    // Replaces the fake before the form is entered, so this save goes through the real routine and
    // writes to the file.
    SetTradeDocumentActions(std::make_shared<TTradeEngineActions>());
    logOn("clerk");
    TfrmTradeDocument* form = invoices();
    ASSERT_NE(form, nullptr);
    form->tbNew->trigger();
    form->edRefNo->setText(S("R-9"));

    // No contact yet: refused, nothing written, still a new document.
    db::DataSet& buffer = dm().tblDocDetails;
    // The line is entered in the shared buffer behind the grid rather than typed; it counts only
    // once posted. Its 2 pieces at 5 make the gross of 10 expected below.
    buffer.append();
    buffer.setValue(S("ItemID"), S("A1"));
    buffer.setValue(S("Qty"), 2.0);
    buffer.setValue(S("UPrice"), 5.0);
    buffer.post();
    form->tbSaveClose->trigger();
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(frm->RecordMode, rmNew);
    EXPECT_EQ(buffer.recordCount(), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM Invoice"), 2);
    boxes.clear();

    ASSERT_TRUE(form->rxdblkContact->setKeyValue(S("C2")));
    const Currency gross = form->ceGrossTotal->value();
    EXPECT_EQ(gross, money("10"));
    form->tbSaveClose->trigger();
    // The streamed text is evaluated only when the check fails, and then there is a box, so last()
    // is not called on an empty list.
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    EXPECT_EQ(frm->RecordMode, rmDetails);
    EXPECT_EQ(scalar("SELECT count(*) FROM Invoice"), 3);
    // Finds the new row by the reference typed before the refused save, which also proves that the
    // refusal kept it.
    EXPECT_EQ(scalar("SELECT GrossTotal FROM Invoice WHERE RefNo = 'R-9'"), 10);
    EXPECT_EQ(form->rxdblkContact->keyValue().toString(), S("C2"));
    EXPECT_EQ(form->ceGrossTotal->value(), gross);
    EXPECT_EQ(form->dxdbgDetail->recordCount(), 1);
    // After the save the grid shows the stored line while the entry buffer is empty, so the two no
    // longer share their rows.
    EXPECT_TRUE(buffer.isEmpty());
}

// Choosing a contact fills the terms, the discount and both addresses from
// the contact's rows; the delivery address shows only while its box is
// ticked; clearing the contact on an invoice keeps the discount.
TEST_F(TradeFormsTest, TheContactFillsTermsDiscountAndAddresses) {
    logOn("clerk");
    dm().InvDatabase.exec(S("UPDATE Contact SET Terms = 'Net 60', Discount = 5 WHERE ID = 'C1'"));
    // One address is marked for both mailing and shipping, so both boxes can find it. The empty
    // Zip must leave no blank line or trailing space in the text.
    dm().InvDatabase.exec(
        S("INSERT INTO Address (Type, ID, AddType, Add1, City, Zip, Mailing, Shipping) "
          "VALUES ('C', 'C1', 'Head office', '1 Long Road', 'Springfield', '', 1, 1)"));
    // The rows were changed by SQL behind the data set's back; without reading them again the
    // look-up could still hand out the old terms and discount.
    dm().tblContact.requery();
    TfrmTradeDocument* form = invoices();
    ASSERT_NE(form, nullptr);
    form->tbNew->trigger();
    ASSERT_TRUE(form->rxdblkContact->setKeyValue(S("C1")));
    EXPECT_EQ(form->cbTerms->currentText(), S("Net 60"));
    EXPECT_EQ(form->ceDisc->value(), money("5"));
    EXPECT_EQ(form->cbBillingAdd->currentText(), S("Head office"));
    EXPECT_EQ(form->mmBillingAdd->toPlainText(), S("1 Long Road\nSpringfield"));
    // A shipping address exists, but the box stays unticked and the text empty until the user asks
    // for it.
    EXPECT_FALSE(form->chkDelAdd->isChecked());
    EXPECT_TRUE(form->mmAddress->toPlainText().isEmpty());

    form->chkDelAdd->setChecked(true);
    EXPECT_EQ(form->cbDelAdd->currentText(), S("Head office"));
    EXPECT_EQ(form->mmAddress->toPlainText(), S("1 Long Road\nSpringfield"));
    EXPECT_FALSE(form->mmAddress->isReadOnly());

    form->rxdblkContact->clearKey();
    EXPECT_TRUE(form->lblContactName->isHidden());
    EXPECT_TRUE(form->cbTerms->currentText().isEmpty());
    // The 5 came from C1 and stays, while the terms and the billing address from the same contact
    // are cleared.
    EXPECT_EQ(form->ceDisc->value(), money("5"));
    EXPECT_TRUE(form->mmBillingAdd->toPlainText().isEmpty());
}

// The Delete key in the lines of a new document asks first; No keeps the
// line, Yes deletes it; on a saved document it deletes nothing.
TEST_F(TradeFormsTest, TheDeleteKeyAsksBeforeALineGoes) {
    logOn("clerk");
    TfrmTradeDocument* form = invoices();
    ASSERT_NE(form, nullptr);
    form->tbNew->trigger();
    db::DataSet& buffer = dm().tblDocDetails;
    buffer.append();
    buffer.setValue(S("ItemID"), S("A1"));
    buffer.setValue(S("Qty"), 1.0);
    buffer.post();
    // The key goes to the view inside the grid, not to the grid widget around it. The answer must
    // be queued first, as the question is put during the key press.
    const auto pressDelete = [form] { QTest::keyClick(form->dxdbgDetail->view(), Qt::Key_Delete); };
    boxes.answer(MessageResult::No);
    pressDelete();
    EXPECT_EQ(boxes.texts(), std::vector<QString>{S("Do you want to delete this item?")});
    EXPECT_EQ(buffer.recordCount(), 1);
    boxes.answer(MessageResult::Yes);
    pressDelete();
    EXPECT_EQ(buffer.recordCount(), 0);

    // Both questions are still listed; they are cleared so that an empty list means the saved
    // document raised none.
    boxes.clear();
    form->tbCloseFile->trigger();
    form->tbEdit->trigger();
    pressDelete();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(scalar("SELECT count(*) FROM InvoiceDetail"), 0);
    // The key must not reach the document's own delete action either, so both invoices are still
    // there.
    EXPECT_EQ(scalar("SELECT count(*) FROM Invoice"), 2);
}

}  // namespace
