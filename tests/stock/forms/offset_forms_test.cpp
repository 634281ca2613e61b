// The forms whose lines come from lots picked on an offset page: issue,
// transfer and adjustment, offscreen in the main window as the program
// makes it.

#include "app/main_window.h"
#include "data/app_context.h"
#include "data/document_numbering.h"
#include "data/tdm.h"
#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/money_edit.h"
#include "stock/engine/stock_document_engine.h"
#include "stock/issue_form.h"
#include "stock/offset_page.h"
#include "tests/app/shell_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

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
    void SetUp() override {
        ShellTest::SetUp();
        frm->Registry().Register<TfrmIssue>(7);
        path =
            companyFile("company.zqv", {user("clerk", {S("Issue"), S("Transfer"), S("Adjustment")}),
                                        user("boss", TUser::RightNames(), true)});
        {
            db::Connection c;
            c.open(path);
            testsupport::CompanyBuilder(c)
                .unit(S("PC"))
                .unit(S("BOX"))
                .conversion(S("PC"), S("BOX"), 1.0 / 12)
                .location(S("L1"), true)
                .location(S("L2"))
                .contact(S("C"), S("C1"))
                .item(S("A1"), S("PC"));
            stock::StockDocumentContext ctx;
            ctx.company = &c;
            ctx.UserID = S("boss");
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
                l.Original_Cost = l.UCost;
                l.ExtCost = l.UCost.times(qty);
                c.exec(
                    S("INSERT OR IGNORE INTO Contact (Type, ID, Name) VALUES ('V', 'V1', 'V1')"));
                h.ID = S("V1");
                const stock::StockDocumentResult r =
                    stock::SaveStockDocument(ctx, stock::StockDocumentKind::Receive, h, {l});
                ASSERT_TRUE(r.ok);
            }
        }
    }

    void logOn(const char* id) {
        ASSERT_TRUE(openAs(path, id));
        frm->show();
        QApplication::setActiveWindow(frm.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    }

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
        form->tbNew->trigger();
        EXPECT_TRUE(form->rxdblkContact->setKeyValue(S("C1")));
        return form;
    }

    db::DataSet& buffer() { return dm().tblDocDetails; }

    qint64 lotAt(const char* loc) {
        return qint64(
            number(dm().InvDatabase,
                   S("SELECT AutoKey FROM StockIn WHERE LocID = '%1' AND Type = 'R'").arg(S(loc))));
    }

    // Picks `qty` in `uom` of the lot at `loc` on the page shown.
    static void pick(TfrmStockDocument& form, qint64 lot, double qty, const char* uom = "PC") {
        db::DataSet& q = form.pgOffset->Query();
        ASSERT_TRUE(q.locate(S("AutoKey"), {lot}));
        for (const auto& [field, value] : {std::pair{S("ProposedUOM"), QVariant(S(uom))},
                                           std::pair{S("Proposed"), QVariant(qty)}}) {
            q.edit();
            q.setValue(field, value);
            if (q.state() != db::DataSetState::Browse) {
                q.post();
            }
        }
    }

    static double proposedOn(TfrmStockDocument& form, qint64 lot) {
        db::DataSet& q = form.pgOffset->Query();
        return q.locate(S("AutoKey"), {lot}) ? q.asDouble(S("Proposed")) : -1;
    }

    double scalar(const QString& sql) { return number(dm().InvDatabase, sql); }

    QString statusText() { return frm->sbarPanel1->text(); }

    QString path;
};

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

    form->pgOffset->tbConfirm->trigger();
    EXPECT_FALSE(form->OffsetShown());
    ASSERT_EQ(buffer().recordCount(), 2);
    EXPECT_EQ(form->ceGrossTotal->value(), money("34"));  // 4 x 2.50 + 2 x 12.00

    form->tbOffset->trigger();
    EXPECT_DOUBLE_EQ(proposedOn(*form, lotAt("L1")), 4);
    EXPECT_DOUBLE_EQ(proposedOn(*form, lotAt("L2")), 2);

    form->pgOffset->tbClear->trigger();
    EXPECT_FALSE(form->OffsetShown());
    EXPECT_TRUE(buffer().isEmpty());
    EXPECT_EQ(form->ceGrossTotal->value(), Currency());
    EXPECT_DOUBLE_EQ(proposedOn(*form, lotAt("L1")), 0);
    EXPECT_DOUBLE_EQ(proposedOn(*form, lotAt("L2")), 0);
}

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
    pick(*form, lotAt("L1"), 6);
    form->pgOffset->tbConfirm->trigger();
    {
        // Another workstation issues 7 of the 10 meanwhile.
        db::Connection other;
        other.open(path);
        other.exec(S("UPDATE StockIn SET Balance = 3 WHERE LocID = 'L1'"));
    }

    form->tbSaveClose->trigger();
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(boxes.last().text.startsWith(
        S("Some of the offset items' quantity may have been changed by other networked users.")))
        << boxes.last().text.toStdString();
    EXPECT_EQ(frm->RecordMode, rmNew);
    EXPECT_EQ(buffer().recordCount(), 1);
    EXPECT_EQ(scalar(S("SELECT count(*) FROM Issue")), 0);
    // The page read the lots again and the pick holds what is left.
    ASSERT_TRUE(form->OffsetShown());
    EXPECT_DOUBLE_EQ(proposedOn(*form, lotAt("L1")), 3);

    form->pgOffset->tbConfirm->trigger();
    form->tbSaveClose->trigger();
    EXPECT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
    EXPECT_EQ(scalar(S("SELECT Balance FROM StockIn WHERE LocID = 'L1'")), 0);
    EXPECT_EQ(scalar(S("SELECT Qty FROM IssueDetail")), 3);
}

TEST_F(OffsetFormsTest, IssueSavedAndVoidedThroughTheForm) {
    logOn("boss");
    TfrmIssue* form = newIssue();
    form->tbOffset->trigger();
    pick(*form, lotAt("L2"), 1, "BOX");
    form->pgOffset->tbConfirm->trigger();
    form->tbSaveClose->trigger();
    ASSERT_EQ(frm->RecordMode, rmDetails) << boxes.last().text.toStdString();
    EXPECT_TRUE(statusText().isEmpty());
    EXPECT_EQ(form->edIssNo->text(), S("1"));
    EXPECT_EQ(scalar(S("SELECT Balance FROM StockIn WHERE LocID = 'L2'")), 12);
    EXPECT_EQ(scalar(S("SELECT OnHand FROM Inventory WHERE LocID = 'L2'")), 12);
    EXPECT_EQ(scalar(S("SELECT NetTotal FROM Issue")), 12);
    EXPECT_EQ(scalar(S("SELECT count(*) FROM StockOut")), 1);

    boxes.answer(MessageResult::Yes);
    form->tbDelete1->trigger();
    EXPECT_EQ(scalar(S("SELECT Voided FROM Issue")), 1);
    EXPECT_TRUE(form->lblDocVoided->isVisible());
    EXPECT_EQ(scalar(S("SELECT Balance FROM StockIn WHERE LocID = 'L2'")), 24);
    EXPECT_EQ(scalar(S("SELECT OnHand FROM Inventory WHERE LocID = 'L2'")), 24);
    EXPECT_EQ(scalar(S("SELECT count(*) FROM StockOut")), 0);
}

}  // namespace
