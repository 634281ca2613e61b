// The trade forms' offset page, offscreen in the main window as the program
// makes it, over the program's own save, void and erase routines: lots
// picked in issue mode become the lines, and the save's generated Issue
// takes exactly those lots.

#include "app/main_window.h"
#include "data/document_numbering.h"
#include "data/reg_settings.h"
#include "data/tdm.h"
#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/money_edit.h"
#include "stock/engine/stock_document_engine.h"
#include "stock/offset_page.h"
#include "tests/app/shell_fixture.h"
#include "tests/stock/forms/offset_picks.h"
#include "trade/trade_document_actions.h"
#include "trade/trade_document_form.h"
#include "trade/trade_engine_actions.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include <tuple>

namespace {

using apptest::S;
using db::Currency;
using os::MessageKind;
using os::MessageResult;
using testsupport::money;
using testsupport::number;

// boss may do everything. Item A1 is counted in PC, also in BOX of 12, and
// sells at 10.00 a PC (costs 4.00); A2 is discontinued. Customer C2 buys at
// price level 2: 9.00 less 10 % at L1. Lots: 10 PC of A1
// at L1, 24 PC of A1 at L2, 5 PC of A2 at L1, received in that order.
// Invoices carry the prefix "Inv #: ".
class TradeOffsetTest : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterTradeDocumentForms(frm->Registry());
        path = companyFile("company.zqv", {user("boss", TUser::RightNames(), true)});
        db::Connection c;
        c.open(path);
        testsupport::CompanyBuilder::ItemPrices prices;
        prices.uPrice = money("10");
        prices.uCost = money("4");
        testsupport::CompanyBuilder(c)
            .unit(S("PC"))
            .unit(S("BOX"))
            .conversion(S("PC"), S("BOX"), 1.0 / 12)
            .location(S("L1"), true)
            .location(S("L2"))
            .contact(S("C"), S("C1"))
            .contact(S("C"), S("C2"), 2)
            .contact(S("V"), S("V1"))
            .item(S("A1"), S("PC"), prices)
            .item(S("A2"), S("PC"), prices);
        c.exec(S("UPDATE Item SET Discontinue = 1 WHERE ItemID = 'A2'"));
        c.exec(S("UPDATE Company SET InvPre = 'Inv #: '"));
        c.exec(
            S("UPDATE PriceSchedule SET Price2 = 9, Discount2 = 10 WHERE ID = 'C2' AND "
              "LocID = 'L1' AND ItemID = 'A1'"));
        for (const auto& [item, loc, qty] :
             {std::tuple{"A1", "L1", 10.0}, std::tuple{"A1", "L2", 24.0},
              std::tuple{"A2", "L1", 5.0}}) {
            stocktest::receiveLot(c, stocktest::line(item, loc, qty, "2", "PC"));
        }
        SetTradeDocumentActions(std::make_shared<TTradeEngineActions>());
    }

    void TearDown() override {
        SetTradeDocumentActions(nullptr);
        ShellTest::TearDown();
    }

    // Logged on, the invoice's issue preference on.
    void logOn() {
        ASSERT_TRUE(openAs(path, "boss"));
        RegSettings().Inv_Issue = true;
        frm->show();
        QApplication::setActiveWindow(frm.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    }

    // A new document of `kind` for `contact`.
    TfrmTradeDocument* newDocument(TradeDocumentKind kind, const char* contact) {
        const TradeDocumentKindInfo& info = TradeKind(kind);
        frm->ShowModule(info.module);
        auto* form = frm->Switcher().FormAs<TfrmTradeDocument>(info.module);
        EXPECT_NE(form, nullptr) << info.caption;
        if (form != nullptr) {
            form->tbNew->trigger();
            EXPECT_TRUE(form->rxdblkContact->setKeyValue(S(contact)));
        }
        return form;
    }

    TfrmTradeDocument* newInvoice() { return newDocument(TradeDocumentKind::Invoice, "C1"); }

    qint64 lot(const char* item, const char* loc) {
        return qint64(scalar(
            S("SELECT AutoKey FROM StockIn WHERE ItemID = '%1' AND LocID = '%2'").arg(item, loc)));
    }

    static void pick(TfrmTradeDocument& form, qint64 lot, double qty, const char* uom = "PC") {
        stocktest::pickLot(form.pgOffset->Query(), lot, qty, uom);
    }

    static double proposedOn(TfrmTradeDocument& form, qint64 lot) {
        db::DataSet& q = form.pgOffset->Query();
        return q.locate(S("AutoKey"), {lot}) ? q.asDouble(S("Proposed")) : -1;
    }

    // The buffer's lines as "item loc qty unit price extended lot".
    static QStringList lines() {
        db::DataSet& b = dm().tblDocDetails;
        QStringList out;
        for (b.first(); !b.eof(); b.next()) {
            out << S("%1 %2 %3 %4 %5 %6 %7")
                       .arg(b.asString(S("ItemID")), b.asString(S("LocID")))
                       .arg(b.asDouble(S("Qty")))
                       .arg(b.asString(S("UOM")))
                       .arg(b.asCurrency(S("UPrice")).toString(),
                            b.asCurrency(S("ExtPrice")).toString())
                       .arg(b.asInt(S("StockInKey")));
        }
        return out;
    }

    double scalar(const QString& sql) { return number(dm().InvDatabase, sql); }
    double balance(qint64 key) {
        return scalar(S("SELECT Balance FROM StockIn WHERE AutoKey = %1").arg(key));
    }
    QString statusText() { return frm->sbarPanel1->text(); }

    QString path;
};

// Two lots picked, one in boxes: the lines are priced by the sales side per
// unit taken; the invoice's Issue takes exactly those lots and carries the
// invoice's prices and totals. Voiding the invoice reverses its totals
// only; voiding its Issue puts the lots back.
TEST_F(TradeOffsetTest, PickedLotsBecomeTheInvoiceAndItsIssue) {
    logOn();
    TfrmTradeDocument* form = newInvoice();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(statusText(), S("OFFSET"));
    EXPECT_TRUE(form->tbOffset->isEnabled());
    form->tbOffset->trigger();
    ASSERT_TRUE(form->OffsetShown());
    EXPECT_EQ(form->pgOffset->dxdbgOffset->recordCount(), 3);
    EXPECT_FALSE(form->pgOffset->pcOffset->isTabVisible(1));
    const qint64 l1 = lot("A1", "L1");
    const qint64 l2 = lot("A1", "L2");
    pick(*form, l1, 4);
    pick(*form, l2, 1, "BOX");
    form->pgOffset->tbConfirm->trigger();
    EXPECT_FALSE(form->OffsetShown());
    EXPECT_EQ(lines(), (QStringList{S("A1 L1 4 PC 10.0000 40.0000 %1").arg(l1),
                                    S("A1 L2 1 BOX 120.0000 120.0000 %1").arg(l2)}));
    EXPECT_EQ(form->ceGrossTotal->value(), money("160"));
    // Nothing reaches the lots before the save.
    EXPECT_EQ(balance(l1), 10);

    form->tbSaveClose->trigger();
    ASSERT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
    EXPECT_TRUE(statusText().isEmpty());
    EXPECT_FALSE(form->tbOffset->isEnabled());
    const qint64 invoice = form->edNumber->text().toLongLong();
    EXPECT_EQ(scalar(S("SELECT GrossTotal FROM Invoice WHERE DocNo = %1").arg(invoice)), 160);
    const double net = scalar(S("SELECT NetTotal FROM Invoice WHERE DocNo = %1").arg(invoice));
    db::DataSet issue(S("issue"));
    issue.setConnection(&dm().InvDatabase);
    issue.setSql(S("SELECT RefNo, GrossTotal, NetTotal FROM Issue"));
    issue.open();
    ASSERT_EQ(issue.recordCount(), 1);
    EXPECT_EQ(issue.asString(S("RefNo")), S("Inv #: %1").arg(invoice));
    EXPECT_EQ(issue.asCurrency(S("GrossTotal")), money("160"));
    EXPECT_DOUBLE_EQ(issue.asCurrency(S("NetTotal")).toDouble(), net);
    db::DataSet taken(S("taken"));
    taken.setConnection(&dm().InvDatabase);
    taken.setSql(S("SELECT StockInKey, Qty, UOM, UCost, ExtCost FROM IssueDetail ORDER BY Num"));
    taken.open();
    QStringList issued;
    for (taken.first(); !taken.eof(); taken.next()) {
        issued << S("%1 %2 %3 %4 %5")
                      .arg(taken.asInt(S("StockInKey")))
                      .arg(taken.asDouble(S("Qty")))
                      .arg(taken.asString(S("UOM")), taken.asCurrency(S("UCost")).toString(),
                           taken.asCurrency(S("ExtCost")).toString());
    }
    EXPECT_EQ(issued, (QStringList{S("%1 4 PC 10.0000 40.0000").arg(l1),
                                   S("%1 1 BOX 120.0000 120.0000").arg(l2)}));
    EXPECT_EQ(balance(l1), 6);
    EXPECT_EQ(balance(l2), 12);
    EXPECT_EQ(scalar(S("SELECT OnHand FROM Inventory WHERE ItemID = 'A1' AND LocID = 'L2'")), 12);
    EXPECT_EQ(scalar(S("SELECT PtdInvV FROM Contact WHERE ID = 'C1'")), 160);

    boxes.answer(MessageResult::Yes);
    form->tbDelete1->trigger();
    EXPECT_EQ(scalar(S("SELECT Voided FROM Invoice WHERE DocNo = %1").arg(invoice)), 1);
    EXPECT_EQ(scalar(S("SELECT PtdInvV FROM Contact WHERE ID = 'C1'")), 0);
    EXPECT_EQ(balance(l1), 6);
    EXPECT_EQ(balance(l2), 12);

    const qint64 issueNo = qint64(scalar(S("SELECT DocNo FROM Issue")));
    ASSERT_TRUE(stock::VoidStockDocument(stock::StockDocumentContext::Current(),
                                         stock::StockDocumentKind::Issue, issueNo)
                    .ok);
    EXPECT_EQ(balance(l1), 10);
    EXPECT_EQ(balance(l2), 24);
    EXPECT_EQ(scalar(S("SELECT OnHand FROM Inventory WHERE ItemID = 'A1' AND LocID = 'L2'")), 24);
}

// The delivery order shows no footer, yet its footer takes the customer's
// discount and the company's tax as every member's does; the Issue it
// generates carries that footer's gross and net, though the delivery order
// itself stores no totals.
TEST_F(TradeOffsetTest, ADeliveryOrdersIssueCarriesTheTotalsOfItsHiddenFooter) {
    {
        db::Connection c;
        c.open(path);
        c.exec(S("UPDATE Contact SET Discount = 5 WHERE ID = 'C1'"));
        c.exec(S("UPDATE Company SET ApplyTax1 = 1, \"Tax1%\" = 10, ApplyTax2 = 0"));
    }
    logOn();
    RegSettings().Inv_Issue = false;
    RegSettings().DO_Issue = true;
    TfrmTradeDocument* form = newDocument(TradeDocumentKind::DeliveryOrder, "C1");
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->pnlFooter->isVisible());
    const qint64 l1 = lot("A1", "L1");
    form->tbOffset->trigger();
    ASSERT_TRUE(form->OffsetShown());
    pick(*form, l1, 1);
    form->pgOffset->tbConfirm->trigger();
    EXPECT_EQ(form->ceNetTotal->value(), money("10.45"));

    form->tbSaveClose->trigger();
    ASSERT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
    db::DataSet issue(S("issue"));
    issue.setConnection(&dm().InvDatabase);
    issue.setSql(S("SELECT GrossTotal, NetTotal FROM Issue"));
    issue.open();
    ASSERT_EQ(issue.recordCount(), 1);
    EXPECT_EQ(issue.asCurrency(S("GrossTotal")), money("10"));
    EXPECT_EQ(issue.asCurrency(S("NetTotal")), money("10.45"));
    EXPECT_EQ(balance(l1), 9);
}

// Another workstation sells from the lot after it was picked: the save is
// refused with a message, nothing is written, the lines stay, and the
// page is read again with the pick cut to what the lot still holds.
TEST_F(TradeOffsetTest, AnOversoldLotIsRefusedAndPickedAgainWithinWhatIsLeft) {
    logOn();
    TfrmTradeDocument* form = newInvoice();
    ASSERT_NE(form, nullptr);
    const qint64 l1 = lot("A1", "L1");
    form->tbOffset->trigger();
    pick(*form, l1, 6);
    form->pgOffset->tbConfirm->trigger();
    const double counter = scalar(S("SELECT InvDocNo FROM Company"));
    {
        db::Connection other;
        other.open(path);
        other.exec(S("UPDATE StockIn SET Balance = 3 WHERE AutoKey = ?"), {l1});
    }

    form->tbSaveClose->trigger();
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(boxes.last().text.startsWith(
        S("Some of the offset items' quantity may have been changed by other networked users.")))
        << boxes.last().text.toStdString();
    EXPECT_EQ(frm->RecordMode, rmNew);
    EXPECT_EQ(lines().size(), 1);
    EXPECT_EQ(form->rxdblkContact->keyValue().toString(), S("C1"));
    EXPECT_EQ(scalar(S("SELECT count(*) FROM Invoice")), 0);
    EXPECT_EQ(scalar(S("SELECT count(*) FROM Issue")), 0);
    EXPECT_EQ(scalar(S("SELECT InvDocNo FROM Company")), counter);
    EXPECT_EQ(balance(l1), 3);
    ASSERT_TRUE(form->OffsetShown());
    EXPECT_DOUBLE_EQ(proposedOn(*form, l1), 3);

    form->pgOffset->tbConfirm->trigger();
    EXPECT_EQ(form->ceGrossTotal->value(), money("30"));
    form->tbSaveClose->trigger();
    ASSERT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
    EXPECT_EQ(balance(l1), 0);
    EXPECT_EQ(scalar(S("SELECT Qty FROM IssueDetail")), 3);
}

// A save that fails for another reason than the lots (here the Issue's
// number is taken) writes nothing and keeps the lines and the picks: the
// page shows them again, and the save goes through once mended.
TEST_F(TradeOffsetTest, AFailedSaveKeepsTheLinesAndThePicks) {
    logOn();
    dm().InvDatabase.exec(S("UPDATE Company SET IssDocNo = 5"));
    dm().InvDatabase.exec(
        S("INSERT INTO Issue (DocNo, Type, ID, TranDate) VALUES (5, 'C', 'C1', '2026-01-06')"));
    TfrmTradeDocument* form = newInvoice();
    ASSERT_NE(form, nullptr);
    const qint64 l1 = lot("A1", "L1");
    form->tbOffset->trigger();
    pick(*form, l1, 2);
    form->pgOffset->tbConfirm->trigger();

    form->tbSaveClose->trigger();
    EXPECT_EQ(boxes.last().text,
              S("This Issue no has already been used. Please set the Issue no to a new value in "
                "Company Info."));
    EXPECT_EQ(frm->RecordMode, rmNew);
    EXPECT_FALSE(form->OffsetShown());
    EXPECT_EQ(lines(), QStringList{S("A1 L1 2 PC 10.0000 20.0000 %1").arg(l1)});
    EXPECT_EQ(scalar(S("SELECT count(*) FROM Invoice")), 0);
    EXPECT_EQ(scalar(S("SELECT count(*) FROM Issue")), 1);
    EXPECT_EQ(balance(l1), 10);
    form->tbOffset->trigger();
    EXPECT_DOUBLE_EQ(proposedOn(*form, l1), 2);
    form->pgOffset->tbConfirm->trigger();

    dm().InvDatabase.exec(S("UPDATE Company SET IssDocNo = 6"));
    form->tbSaveClose->trigger();
    ASSERT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
    EXPECT_EQ(balance(l1), 8);
    EXPECT_EQ(scalar(S("SELECT StockInKey FROM IssueDetail WHERE DocNo = 6")), l1);
}

// In issue mode Confirm rebuilds the lines from the picks, which survive
// going back to the page; Save without lines opens the page; a double
// click on the lines opens it too.
TEST_F(TradeOffsetTest, InIssueModeTheLinesAreAnImageOfThePicks) {
    logOn();
    TfrmTradeDocument* form = newInvoice();
    ASSERT_NE(form, nullptr);
    form->tbSaveClose->trigger();
    EXPECT_EQ(boxes.last().text, S("There is no detail items yet."));
    ASSERT_TRUE(form->OffsetShown());
    const qint64 l1 = lot("A1", "L1");
    const qint64 l2 = lot("A1", "L2");
    pick(*form, l1, 4);
    form->pgOffset->tbConfirm->trigger();
    EXPECT_EQ(lines().size(), 1);

    emit form->dxdbgDetail->doubleClicked();
    ASSERT_TRUE(form->OffsetShown());
    EXPECT_DOUBLE_EQ(proposedOn(*form, l1), 4);
    pick(*form, l2, 2);
    form->pgOffset->tbConfirm->trigger();
    EXPECT_EQ(lines(), (QStringList{S("A1 L1 4 PC 10.0000 40.0000 %1").arg(l1),
                                    S("A1 L2 2 PC 10.0000 20.0000 %1").arg(l2)}));
    EXPECT_EQ(form->ceGrossTotal->value(), money("60"));

    form->tbOffset->trigger();
    form->pgOffset->tbClear->trigger();
    EXPECT_FALSE(form->OffsetShown());
    EXPECT_TRUE(dm().tblDocDetails.isEmpty());
    EXPECT_EQ(form->ceGrossTotal->value(), Currency());
    EXPECT_EQ(form->ceNetTotal->value(), Currency());
    form->tbOffset->trigger();
    EXPECT_DOUBLE_EQ(proposedOn(*form, l1), 0);
}

// A lot of an item the preferences hide stops Confirm at that lot, which
// makes no line; the page stays for the picks (or the preferences) to be
// changed, and Confirm then goes through.
TEST_F(TradeOffsetTest, AHiddenItemStopsConfirmAtItsLot) {
    logOn();
    RegSettings().DisplayDicontinued = false;
    TfrmTradeDocument* form = newInvoice();
    ASSERT_NE(form, nullptr);
    form->tbOffset->trigger();
    const qint64 a1 = lot("A1", "L1");
    const qint64 a2 = lot("A2", "L1");
    pick(*form, a1, 1);
    pick(*form, a2, 1);
    form->pgOffset->tbConfirm->trigger();
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(boxes.last().text.startsWith(S("The selected item is not currently available.")));
    EXPECT_TRUE(form->OffsetShown());
    // The page's order decides whether A1's line was made before the stop.
    EXPECT_TRUE(lines().filter(S("A2 ")).isEmpty()) << lines().join(S("; ")).toStdString();

    pick(*form, a2, 0);
    form->pgOffset->tbConfirm->trigger();
    EXPECT_FALSE(form->OffsetShown());
    EXPECT_EQ(lines(), QStringList{S("A1 L1 1 PC 10.0000 10.0000 %1").arg(a1)});
    EXPECT_EQ(form->ceGrossTotal->value(), money("10"));
}

// A line made from a lot is priced by the document's side and, at a price
// level, by the contact's price schedule at the lot's location.
TEST_F(TradeOffsetTest, TheLinePriceFollowsTheSideAndThePriceLevel) {
    logOn();
    struct Case {
        TradeDocumentKind kind;
        int party;  // cbType: 0 customer, 1 vendor; -1 none
        const char* contact;
        const char* line;
    };
    const Case cases[] = {
        {TradeDocumentKind::Invoice, -1, "C1", "A1 L1 1 PC 10.0000 10.0000"},
        {TradeDocumentKind::Invoice, -1, "C2", "A1 L1 1 PC 9.0000 8.1000"},
        {TradeDocumentKind::CreditNote, 0, "C1", "A1 L1 1 PC 10.0000 10.0000"},
        {TradeDocumentKind::CreditNote, 1, "V1", "A1 L1 1 PC 4.0000 4.0000"},
    };
    const qint64 l1 = lot("A1", "L1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contact);
        TfrmTradeDocument* form = newDocument(c.kind, c.party == 1 ? "C1" : c.contact);
        ASSERT_NE(form, nullptr);
        if (c.party == 1) {
            form->cbType->setCurrentIndex(1);
            ASSERT_TRUE(form->rxdblkContact->setKeyValue(S(c.contact)));
        }
        form->tbOffset->trigger();
        pick(*form, l1, 1);
        form->pgOffset->tbConfirm->trigger();
        EXPECT_EQ(lines(), QStringList{S("%1 %2").arg(S(c.line)).arg(l1)});
        form->tbOffset->trigger();
        form->pgOffset->tbClear->trigger();
        form->tbCloseFile->trigger();
    }
}

// Outside issue mode (always on the purchase order) Confirm appends lines
// made from lots to the lines typed, priced by the document's side; the
// save leaves the lots alone and generates no Issue; a double click on the
// lines opens nothing; Clear takes the typed lines as well.
TEST_F(TradeOffsetTest, OutsideIssueModeLotLinesAreAppendedAndTheLotsStay) {
    logOn();
    TfrmTradeDocument* form = newDocument(TradeDocumentKind::PurchaseOrder, "V1");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(statusText().isEmpty());
    db::DataSet& buffer = dm().tblDocDetails;
    buffer.append();
    buffer.setValue(S("ItemID"), S("A1"));
    buffer.setValue(S("Qty"), 2.0);
    buffer.post();
    emit form->dxdbgDetail->doubleClicked();
    EXPECT_FALSE(form->OffsetShown());
    ASSERT_TRUE(form->tbOffset->isEnabled());
    form->tbOffset->trigger();
    ASSERT_TRUE(form->OffsetShown());
    const qint64 l2 = lot("A1", "L2");
    pick(*form, l2, 1, "BOX");
    form->pgOffset->tbConfirm->trigger();
    ASSERT_EQ(lines().size(), 2);
    EXPECT_EQ(lines().last(), S("A1 L2 1 BOX 48.0000 48.0000 %1").arg(l2));
    EXPECT_EQ(form->ceGrossTotal->value(), money("56"));

    form->tbSaveClose->trigger();
    ASSERT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
    EXPECT_EQ(scalar(S("SELECT count(*) FROM PurchaseDetail")), 2);
    EXPECT_EQ(scalar(S("SELECT count(*) FROM Issue")), 0);
    EXPECT_EQ(balance(l2), 24);

    form->tbNew->trigger();
    buffer.append();
    buffer.setValue(S("ItemID"), S("A1"));
    buffer.setValue(S("Qty"), 1.0);
    buffer.post();
    form->tbOffset->trigger();
    // Read afresh: the picks of the saved order are gone.
    EXPECT_DOUBLE_EQ(proposedOn(*form, l2), 0);
    form->pgOffset->tbClear->trigger();
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(form->ceGrossTotal->value(), Currency());
}

}  // namespace
