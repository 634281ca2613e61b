// The multi-dimensional analysis in the main window: its criteria pages,
// the refusals, the grouped result and the print view.

#include "analysis/multi_dimension_form.h"
#include "data/tdm.h"
#include "platform/grid/data_grid.h"
#include "platform/report/document.h"
#include "platform/widgets/lookup_combo.h"
#include "tests/analysis/engine/stock_history.h"
#include "tests/app/shell_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

using apptest::S;
using testsupport::money;

// Runs the multi-dimensional analysis in the main window over stock movements written by
// TStockHistory. Module 49 holds the criteria pages and the result: ticked kinds of document are
// queried into queDoc and shown in a grouped grid, and the report button leads on to module 74,
// whose document the tests read text by text. The company must be open and its master data in
// place before movements are written, and the movements must be there before the query runs.
class MultiDimensionForm : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(openAs(companyFile("c.zqv", {user("BOSS", {"Report_MultiD"})}), "BOSS"));
        history::AddMasterData(dm().InvDatabase);
        // Made here and not with the fixture, so that it starts on an open company that already
        // has the items and locations the movements name.
        history = std::make_unique<history::TStockHistory>(dm().InvDatabase);
        frm->SetReportHost(&host);
        frm->Registry().Register<TfrmInterfaceMultiDimension>(49);
        frm->Registry().Register<TfrmReportMultiDimension>(74);
    }

    TfrmInterfaceMultiDimension* Form() {
        frm->ShowModule(49);
        return frm->Switcher().FormAs<TfrmInterfaceMultiDimension>(49);
    }

    // The caption must match exactly one entry, so a kind that is missing or listed twice fails
    // here and not as a puzzling result later. A failed ASSERT leaves only this function; the
    // calling test goes on.
    void Tick(QListWidget* list, const QString& caption) {
        const auto found = list->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        found.front()->setCheckState(Qt::Checked);
    }

    fakes::FakeReportHost host{journal};
    std::unique_ptr<history::TStockHistory> history;
};

TEST_F(MultiDimensionForm, QueryAndReportRefuseWhatIsMissing) {
    TfrmInterfaceMultiDimension* form = Form();
    ASSERT_NE(form, nullptr);
    // With queDoc closed there is no result to report on, and finding it still closed after each
    // case shows that the refused action did not open it.
    dm().queDoc.close();
    struct Case {
        const char* name;
        void (TfrmInterfaceMultiDimension::*action)();
        const char* message;
    };
    // Pointers to member functions let both buttons' handlers go through the same checks.
    for (const Case& c : {Case{"no kind ticked", &TfrmInterfaceMultiDimension::dxfcbtnDocClick,
                               "Please select at least one document for your analysis."},
                          Case{"no result", &TfrmInterfaceMultiDimension::tbReportClick,
                               "Please set your query criteria first."}}) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // Starting on another page makes the later check of tsDocument mean something: the refusal
        // itself has to bring the user there.
        form->pcAnalysis->setCurrentWidget(form->tsTransaction);
        (form->*c.action)();
        // Lets queued events run first, so that a change of module put off by the click would be
        // seen by the checks below.
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last().text, S(c.message));
        EXPECT_EQ(form->pcAnalysis->currentWidget(), form->tsDocument);
        EXPECT_EQ(frm->GetActiveModule(), 49);
        EXPECT_FALSE(dm().queDoc.isOpen());
    }
}

TEST_F(MultiDimensionForm, EveryRangeBoxFollowsOneRule) {
    TfrmInterfaceMultiDimension* form = Form();
    EXPECT_EQ(form->dtpFrom->date(), QDate::currentDate());
    EXPECT_EQ(form->dtpExpDateTo->date(), QDate::currentDate());
    // All value controls start off; the classification boxes too.
    for (QWidget* w : std::initializer_list<QWidget*>{
             form->rxdblkCustomerFrom, form->rxdblkVendorTo, form->rxdblkItemFrom, form->cbClass,
             form->dtpFrom, form->cbBatchTo, form->edSerialFrom, form->dtpExpDateTo, form->cbStatus,
             form->cbSlsFrom, form->cbAttnTo}) {
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
    EXPECT_FALSE(form->chkClass->isEnabled());

    // Each end of a range has its own tick box: ticking From for the customer leaves the To
    // control off.
    form->chkCustomerFrom->setChecked(true);
    form->chkItemFrom->setChecked(true);
    form->chkSerialTo->setChecked(true);
    EXPECT_TRUE(form->rxdblkCustomerFrom->isEnabled());
    EXPECT_TRUE(form->rxdblkItemFrom->isEnabled());
    EXPECT_TRUE(form->edSerialTo->isEnabled());
    EXPECT_FALSE(form->rxdblkCustomerTo->isEnabled());

    // Classification: the item range goes off although ticked, and comes
    // back with the selection.
    form->rbItemClassification->setChecked(true);
    EXPECT_FALSE(form->chkItemFrom->isEnabled());
    EXPECT_FALSE(form->rxdblkItemFrom->isEnabled());
    EXPECT_TRUE(form->chkClass->isEnabled());
    form->chkClass->setChecked(true);
    EXPECT_TRUE(form->cbClass->isEnabled());
    // The criteria follow the screen: the item's From box is still ticked, but while
    // classification is chosen it gives no bound.
    EXPECT_FALSE(form->Criteria().Item.From.has_value());
    form->rbItemSelection->setChecked(true);
    EXPECT_TRUE(form->rxdblkItemFrom->isEnabled());
    EXPECT_FALSE(form->cbClass->isEnabled());
    form->chkCustomerFrom->setChecked(false);
    EXPECT_FALSE(form->rxdblkCustomerFrom->isEnabled());
}

TEST_F(MultiDimensionForm, CombosKeepTheirTextAndStatusesAreListedOnce) {
    // Groups 17, 21 and 24 feed the status list, where Open, stored under two of them, must come
    // once. Received in group 14 stays out of it, and Metal in group 10 goes to the class list.
    for (const auto& [group, text] :
         std::initializer_list<std::pair<int, const char*>>{{17, "Open"},
                                                            {21, "Open"},
                                                            {21, "Paid"},
                                                            {24, "Closed"},
                                                            {14, "Received"},
                                                            {10, "Metal"}}) {
        dm().InvDatabase.exec(S("INSERT INTO Lookup (\"Group\", Lookup) VALUES (?, ?)"),
                              {group, S(text)});
    }
    // The rows were inserted by SQL behind tblLookup's back, so it has to read them again before
    // the form fills its lists.
    dm().tblLookup.requery();
    TfrmInterfaceMultiDimension* form = Form();
    QStringList statuses;
    for (int i = 0; i < form->cbStatus->count(); ++i) {
        statuses << form->cbStatus->itemText(i);
    }
    // Sorted so that the check does not depend on the order in which the groups are read.
    statuses.sort();
    EXPECT_EQ(statuses, (QStringList{S("Closed"), S("Open"), S("Paid")}));
    EXPECT_EQ(form->cbClass->findText(S("Metal")), 0);

    // Wood is in no lookup row and is only typed, while Paid is an entry of the list. Both must
    // outlive a new activation, which must not add the statuses a second time either.
    form->cbClass->setCurrentText(S("Wood"));
    form->cbStatus->setCurrentText(S("Paid"));
    frm->ShowModule(49);
    form->ActivateModule();
    EXPECT_EQ(form->cbClass->currentText(), S("Wood"));
    EXPECT_EQ(form->cbStatus->currentText(), S("Paid"));
    EXPECT_EQ(form->cbStatus->count(), 3);
}

TEST_F(MultiDimensionForm, TheResultIsGroupedByKindAndPrints) {
    const qint64 lot =
        history->LotOf(history->Receive(S("NUT"), S("MAIN"), QDate(2024, 1, 1), 10, 1, money("2")));
    // A line of -6.00, as a file may hold from before costs below 0 were
    // refused on receipts.
    history->Receive(S("BOLT"), S("SHOP"), QDate(2024, 1, 2), 4, 1, money("1.5"));
    // Four at -1.50 make -6.00; unit cost and extended cost are set together so that the line
    // agrees with itself.
    dm().InvDatabase.exec(
        S("UPDATE ReceiveDetail SET UCost = -1.5, ExtCost = -6 WHERE ItemID = 'BOLT'"));
    history->Issue(lot, QDate(2024, 1, 3), 3, 1);

    TfrmInterfaceMultiDimension* form = Form();
    Tick(form->lvDoc, S("Receive"));
    Tick(form->lvDoc, S("Issue"));
    // No transfer exists. Ticking it must be harmless: the result has three lines, two receipts
    // and one issue.
    Tick(form->lvDoc, S("Transfer"));
    form->pcAnalysis->setCurrentWidget(form->tsPerformance);
    form->dxfcbtnDocClick();
    EXPECT_EQ(form->pcAnalysis->currentWidget(), form->tsResult);
    ASSERT_TRUE(dm().queDoc.isOpen());
    EXPECT_EQ(dm().queDoc.recordCount(), 3);
    EXPECT_EQ(form->dxdbgAnalysis->grouping().size(), 1u);
    EXPECT_EQ(form->dxdbgAnalysis->grouping().front().column, S("DocType"));
    // The expected text is built from the locale's own currency symbol, with $ where the locale
    // has none.
    const QString symbol = QLocale().currencySymbol(QLocale::CurrencySymbol).isEmpty()
                               ? S("$")
                               : QLocale().currencySymbol(QLocale::CurrencySymbol);
    // 20.00 received, -6.00 received, 6.00 issued: 20.00 in all.
    bool seen = false;
    // The amount is found by its currency symbol, not by its place among the summaries. The issue
    // counts as a positive amount, 20 - 6 + 6 = 20; taken off, it would leave 8.00.
    for (int i = 0; i < 3; ++i) {
        const QString text = form->dxdbgAnalysis->summaryText(i);
        if (text.contains(symbol)) {
            EXPECT_EQ(text, symbol + S("20.00"));
            seen = true;
        }
    }
    // Without this the loop would pass even if no summary showed an amount.
    EXPECT_TRUE(seen);

    form->tbReportClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(frm->GetActiveModule(), 74);
    auto* view = dynamic_cast<TfrmReportView*>(frm->Switcher().Form(74));
    ASSERT_NE(view, nullptr);
    QStringList texts;
    const std::shared_ptr<report::Document> doc = view->PrintToScreen();
    for (const report::Page& page : doc->pages) {
        for (const report::Primitive& p : page.items) {
            if (const auto* t = std::get_if<report::TextItem>(&p)) {
                texts << t->text;
            }
        }
    }
    // Each expected text must be a whole text item on a page, not part of one. The negative
    // receipt is printed in brackets, as (6.00).
    for (const char* expected : {"Multi Dimensional Stock Movement Analysis",
                                 "Document :", "Receive", "Issue", "(6.00)", "20.00"}) {
        EXPECT_TRUE(texts.contains(S(expected))) << expected << texts.join(S("|")).toStdString();
    }
}

// Quantities are totalled only where the lines share one unit: a kind whose
// lines came in boxes and in pieces gets no quantity total, in the grid's
// group footer and grand total as on the print-out; a kind of one unit
// gets its total with that unit.
TEST_F(MultiDimensionForm, QuantitiesOfSeveralUnitsMakeNoTotal) {
    // NUT is received as 1000 pieces and as 55 boxes of 12, so the receipts have no common unit.
    // Both issues are in pieces and add up to 70 + 13 = 83.
    const qint64 pieces = history->LotOf(
        history->Receive(S("NUT"), S("MAIN"), QDate(2024, 1, 1), 1000, 1, money("2")));
    history->Receive(S("NUT"), S("MAIN"), QDate(2024, 1, 2), 55, 12, money("20"));
    history->Issue(pieces, QDate(2024, 1, 3), 70, 1);
    history->Issue(pieces, QDate(2024, 1, 4), 13, 1);

    TfrmInterfaceMultiDimension* form = Form();
    ASSERT_NE(form, nullptr);
    Tick(form->lvDoc, S("Receive"));
    Tick(form->lvDoc, S("Issue"));
    QTest::mouseClick(form->dxfcbtnDoc, Qt::LeftButton);
    ASSERT_EQ(form->pcAnalysis->currentWidget(), form->tsResult);
    grid::DataGrid* grid = form->dxdbgAnalysis;
    const int qty = 1;  // the summaries: count, quantity, amount
    QHash<QString, QString> groupTotals;
    // The result is grouped by one column, so the top rows of the proxy are the groups themselves.
    for (int row = 0; row < grid->proxy()->rowCount(); ++row) {
        const QModelIndex group = grid->proxy()->index(row, 0);
        groupTotals.insert(grid->groupRowText(group), grid->summaryText(qty, group));
    }
    // The default "?" tells a group that is absent from one whose total is empty, which is what is
    // wanted here.
    EXPECT_EQ(groupTotals.value(S("Doc Type : Receive"), S("?")), QString());
    EXPECT_EQ(groupTotals.value(S("Doc Type : Issue")), S("83 F1"));
    // Without a group index this is the grand total, which also covers the receipts and so stays
    // empty.
    EXPECT_EQ(grid->summaryText(qty), QString());

    form->tbReportClick();
    QCoreApplication::processEvents();
    auto* view = dynamic_cast<TfrmReportView*>(frm->Switcher().Form(74));
    ASSERT_NE(view, nullptr);
    const std::shared_ptr<report::Document> doc = view->PrintToScreen();
    // The texts after each "Qty :" caption, in print order.
    QStringList totals;
    for (const report::Page& page : doc->pages) {
        // Starts anew on each page, so a text is never paired with a caption from the page before.
        const report::TextItem* caption = nullptr;
        for (const report::Primitive& p : page.items) {
            const auto* t = std::get_if<report::TextItem>(&p);
            if (t == nullptr) {
                continue;
            }
            if (t->text == S("Qty :")) {
                caption = t;
                // An empty entry is added as soon as a caption is met and is overwritten only if a
                // text follows on the same line, starting less than 50 to its right. A caption
                // without a total therefore still counts, as an empty string. This relies on the
                // caption coming before its value among the page's items.
                totals << QString();
            } else if (caption != nullptr && std::abs(t->rect.top() - caption->rect.top()) < 0.5 &&
                       t->rect.left() > caption->rect.left() &&
                       t->rect.left() < caption->rect.left() + 50) {
                totals.last() = t->text;
            }
        }
    }
    // Issue, then Receive, then the grand total.
    EXPECT_EQ(totals, (QStringList{S("83 F1"), QString(), QString()}));
}

}  // namespace
