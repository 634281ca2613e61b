// The stock ledger card and the stock valuation in the main window: their
// criteria, the switch to the report views and what the views print.

#include "analysis/engine/valuation.h"
#include "analysis/stock_ledger_form.h"
#include "analysis/stock_ledger_report.h"
#include "analysis/stock_valuation_form.h"
#include "analysis/stock_valuation_report.h"
#include "data/reg_settings.h"
#include "data/utilities.h"
#include "platform/format/display_format.h"
#include "platform/grid/data_grid.h"
#include "platform/report/document.h"
#include "tests/analysis/engine/stock_history.h"
#include "tests/app/shell_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <map>

namespace {

using apptest::S;
using testsupport::money;

// Every text of a document's pages with its look, in print order.
struct Printed {
    QString text;
    QColor color;
    bool italic;
};
std::vector<Printed> PrintedTexts(const report::Document& doc) {
    std::vector<Printed> texts;
    for (const report::Page& page : doc.pages) {
        for (const report::Primitive& p : page.items) {
            if (const auto* t = std::get_if<report::TextItem>(&p)) {
                texts.push_back({t->text, t->color, t->font.italic});
            }
        }
    }
    return texts;
}
// An amount as the screens show money, which the cards print too.
QString M(const char* amount) {
    return display::formatValue(QVariant::fromValue(money(amount)),
                                DisplayFormats().CurrencyDisplayFormat);
}

QStringList Texts(const report::Document& doc) {
    QStringList all;
    for (const Printed& p : PrintedTexts(doc)) {
        all << p.text;
    }
    return all;
}

class AnalysisForms : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(openAs(companyFile("c.zqv", {user("BOSS", {"Report_StockLedgerCard",
                                                               "Report_StockValuation"})}),
                           "BOSS"));
        history::AddMasterData(dm().InvDatabase);
        history = std::make_unique<history::TStockHistory>(dm().InvDatabase);
        frm->SetReportHost(&host);
        frm->Registry().Register<TfrmInterfaceStockLedger>(30);
        frm->Registry().Register<TfrmInterfaceStockValuation>(51);
        frm->Registry().Register<TfrmReportStockLedger>(52);
        frm->Registry().Register<TfrmReportStockLedgerWA>(54);
        frm->Registry().Register<TfrmReportStockValuation>(80);
    }

    // Runs the switch a criteria form queued.
    void Settle() { QCoreApplication::processEvents(); }

    TfrmInterfaceStockLedger* Ledger() {
        frm->ShowModule(30);
        return frm->Switcher().FormAs<TfrmInterfaceStockLedger>(30);
    }

    void Select(QTreeWidget* list, const QString& text) {
        const auto found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        list->setCurrentItem(found.front());
    }

    // The card of a method for NUT, printed again from what it holds.
    report::Document Card(int method, const QString& item = S("NUT"), bool click = false) {
        TfrmInterfaceStockLedger* form = Ledger();
        Select(form->lvItem, item);
        form->cbValuationMethod->setCurrentIndex(method);
        if (click) {
            frm->show();
            QTest::mouseClick(form->tbReport, Qt::LeftButton);
        } else {
            form->tbReportClick();
        }
        Settle();
        auto* view = dynamic_cast<TfrmReportView*>(frm->Switcher().Form(52 + method));
        EXPECT_NE(view, nullptr);
        return view ? *view->PrintToScreen() : report::Document();
    }

    fakes::FakeReportHost host{journal};
    std::unique_ptr<history::TStockHistory> history;
    history::TStockHistory& h() { return *history; }
};

TEST_F(AnalysisForms, TheCardCriteriaRefuseWhatIsMissing) {
    dm().InvDatabase.exec(S("UPDATE Company SET StkMtd = 2"));
    TfrmInterfaceStockLedger* form = Ledger();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->cbValuationMethod->currentIndex(), 2);
    EXPECT_EQ(form->lvItem->topLevelItemCount(), 3);
    EXPECT_EQ(form->lvItem->currentItem()->text(0), S("BOLT"));
    EXPECT_FALSE(form->lvLocation->isEnabled());
    EXPECT_FALSE(form->dtpByDate->isEnabled());
    form->chkByDate->setChecked(true);
    EXPECT_TRUE(form->dtpByDate->isEnabled());

    struct Case {
        const char* name;
        bool item, locationTicked, location;
        int method;
        const char* message;
    };
    for (const Case& c : {
             Case{"no item", false, false, false, 0,
                  "Please select an item for the stock valuation report."},
             Case{"no location", true, true, false, 0,
                  "Please select a location for the selected item."},
             Case{"no method", true, false, false, -1, "Please select a stock valuation method."},
         }) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        form->lvItem->clearSelection();
        if (c.item) {
            Select(form->lvItem, S("NUT"));
        }
        form->chkLocationID->setChecked(c.locationTicked);
        form->lvLocation->clearSelection();
        form->cbValuationMethod->setCurrentIndex(c.method);
        form->tbReportClick();
        form->cbValuationMethod->hidePopup();
        Settle();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last().text, S(c.message));
        EXPECT_EQ(frm->GetActiveModule(), 30);
    }
}

TEST_F(AnalysisForms, EachMethodShowsItsCardWithTheCriteria) {
    const qint64 first =
        h().LotOf(h().Receive(S("NUT"), S("MAIN"), QDate(2024, 1, 1), 10, 1, money("2")));
    h().Receive(S("NUT"), S("MAIN"), QDate(2024, 1, 2), 10, 1, money("3"));
    h().Opening(S("NUT"), S("SHOP"), QDate(2024, 1, 1), 1, 1, money("1"));
    h().Issue(first, QDate(2024, 1, 3), 10, 1);
    h().IssueRow(S("NUT"), S("MAIN"), QDate(2024, 1, 4), 15, 1);
    struct Case {
        int method, module;
        const char* heading;
        QStringList rows;  // texts of the card's detail and summary that tell the method apart
    };
    for (const Case& c : {
             // FIFO: openings, then the oldest receipt; the 4 no layer serves at 3.00.
             Case{0, 52, "Stock Ledger Card - FIFO Method", {M("-63"), M("-12")}},
             // LIFO: the newest receipt first; the rest at the opening's 1.00.
             Case{1, 53, "Stock Ledger Card - LIFO Method", {M("-55"), M("-4")}},
             // The average: 51.00 for 21 after both receipts.
             Case{2, 54, "Stock Ledger Card - Weighted Average Method", {S("2.4286"), M("-60.72")}},
         }) {
        SCOPED_TRACE(c.heading);
        const report::Document doc = Card(c.method);
        EXPECT_EQ(frm->GetActiveModule(), c.module);
        const QStringList texts = Texts(doc);
        EXPECT_TRUE(texts.contains(S(c.heading))) << texts.join(S("|")).toStdString();
        EXPECT_TRUE(texts.contains(S("SHOP B/F")));
        EXPECT_TRUE(texts.contains(S("Item ID : NUT Up-To-Date (") +
                                   QLocale().toString(QDate::currentDate(), QLocale::ShortFormat) +
                                   u')'));
        for (const QString& row : c.rows) {
            EXPECT_TRUE(texts.contains(row)) << row.toStdString();
        }
    }
    // FIFO: the issue of 15 beyond the layers is a rest part, drawn in blue italics.
    const report::Document fifo = Card(0);
    EXPECT_EQ(dm().tblStockMovement.recordCount(), 8);  // three lots, five parts
    int blue = 0;
    for (const Printed& p : PrintedTexts(fifo)) {
        if (p.color == QColor(Qt::blue)) {
            EXPECT_TRUE(p.italic);
            ++blue;
        }
    }
    EXPECT_EQ(blue, 5);  // date, quantity, unit, unit cost and total of the one rest part
}

// A lot taken in a unit other than the item's base unit: the FIFO and
// LIFO cards name the unit of what the lot has left beside it, and no card
// cuts a text of its rows (the weighted-average card's dates among them),
// whatever the date format ("16 Dec 2024" where no locale is set).
TEST_F(AnalysisForms, TheCardsNameTheBalancesUnitAndPrintTheirRowsWhole) {
    h().Receive(S("NUT"), S("MAIN"), QDate(2024, 12, 16), 24, 12, money("0.25"));
    h().Receive(S("NUT"), S("MAIN"), QDate(2024, 12, 28), 3, 1, money("2.50"));
    h().IssueRow(S("NUT"), S("MAIN"), QDate(2024, 12, 30), 1, 1);
    const QLocale before;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::Croatian, QLocale::Croatia)}) {
        QLocale::setDefault(locale);
        SCOPED_TRACE(locale.name().toStdString());
        for (int method : {0, 1, 2}) {
            SCOPED_TRACE(method);
            const report::Document doc = Card(method, S("NUT"), true);
            std::map<int, QStringList> rows;
            for (const report::Page& page : doc.pages) {
                for (const report::Primitive& p : page.items) {
                    const auto* t = std::get_if<report::TextItem>(&p);
                    if (t == nullptr || t->record < 0) {
                        continue;
                    }
                    EXPECT_FALSE(t->clip) << "cut: " << t->text.toStdString();
                    rows[t->record] << t->text;
                }
            }
            if (method == 2) {
                continue;
            }
            // The receipt of 24 F12 has 2 F1 left after the issue of 1 F1
            // (FIFO) or all of it (LIFO), in the item's base unit, F1.
            bool receipt = false;
            for (const auto& [record, texts] : rows) {
                if (texts.contains(S("24")) && texts.contains(S("F12"))) {
                    receipt = true;
                    EXPECT_TRUE(texts.contains(S("F1"))) << texts.join(u'|').toStdString();
                }
            }
            EXPECT_TRUE(receipt);
        }
    }
    QLocale::setDefault(before);
}

// An issue of one F1 served first by an opening of one F3 (a third of an
// F1) takes 0.3333 F1 from it: the FIFO card prints that, the rest and
// the balance left with the four decimals of a quantity; and the opening
// row ("BACKSTORE B/F"), large figures and every heading print whole, the
// columns sized to their texts.
TEST_F(AnalysisForms, TheFifoCardPrintsFractionsAsQuantitiesAndNoTextCut) {
    testsupport::CompanyBuilder(dm().InvDatabase).location(S("BACKSTORE"));
    h().Opening(S("NUT"), S("BACKSTORE"), QDate(2024, 1, 1), 1, 3, money("1"));
    h().Receive(S("NUT"), S("MAIN"), QDate(2024, 1, 2), 1234567, 1, money("3"));
    h().IssueRow(S("NUT"), S("MAIN"), QDate(2024, 1, 3), 1, 1);
    const report::Document doc = Card(0, S("NUT"), true);
    const QStringList texts = Texts(doc);
    for (const char* shown : {"BACKSTORE B/F", "1,234,567", "0.3333", "0.6667", "1,234,566.3333"}) {
        EXPECT_TRUE(texts.contains(S(shown))) << shown << ": " << texts.join(u'|').toStdString();
    }
    for (const QString& text : texts) {
        EXPECT_FALSE(text.contains(S("33333"))) << text.toStdString();
    }
    for (const report::Page& page : doc.pages) {
        for (const report::Primitive& p : page.items) {
            if (const auto* t = std::get_if<report::TextItem>(&p)) {
                EXPECT_FALSE(t->clip) << "cut: " << t->text.toStdString();
                EXPECT_LE(t->rect.right(), doc.pageWidth - 6.35 + 0.01) << t->text.toStdString();
            }
        }
    }
}

TEST_F(AnalysisForms, EnterOnAnItemOfTheListShowsItsCard) {
    h().Receive(S("NUT"), S("MAIN"), QDate(2024, 1, 1), 10, 1, money("2"));
    TfrmInterfaceStockLedger* form = Ledger();
    Select(form->lvItem, S("NUT"));
    form->cbValuationMethod->setCurrentIndex(1);
    QTest::keyClick(form->lvItem, Qt::Key_Return);
    Settle();
    EXPECT_EQ(frm->GetActiveModule(), 53);
    EXPECT_EQ(form->ItemID(), S("NUT"));
}

TEST_F(AnalysisForms, ALocationAndDateNarrowTheCardAndTheCaptionSaysSo) {
    h().Receive(S("Item'1"), S("SHOP"), QDate(2024, 1, 1), 4, 1, money("2.5"));
    h().Receive(S("Item'1"), S("MAIN"), QDate(2024, 1, 1), 9, 1, money("7"));
    TfrmInterfaceStockLedger* form = Ledger();
    form->chkLocationID->setChecked(true);
    Select(form->lvLocation, S("SHOP"));
    form->chkByDate->setChecked(true);
    form->dtpByDate->setDate(QDate(2024, 6, 30));
    const report::Document doc = Card(0, S("Item'1"));
    const QStringList texts = Texts(doc);
    EXPECT_TRUE(texts.contains(S("Item ID : Item'1 and Loc ID : SHOP as at ") +
                               QLocale().toString(QDate(2024, 6, 30), QLocale::ShortFormat)));
    EXPECT_TRUE(texts.contains(M("10")));  // purchases and closing stock: 4 at 2.50
    EXPECT_FALSE(texts.contains(M("63")));
}

TEST_F(AnalysisForms, TheValuationListsValuesStoresAndKeepsItsRun) {
    dm().InvDatabase.exec(S("UPDATE Item SET Category = ? WHERE ItemID = ?"),
                          {S("it's"), S("Item'1")});
    h().Receive(S("Item'1"), S("MAIN"), QDate(2024, 1, 1), 4, 1, money("2.5"));
    h().Receive(S("NUT"), S("MAIN"), QDate(2024, 1, 1), 3, 1, money("1"));
    dm().InvDatabase.exec(S("UPDATE Company SET StkMtd = 1"));
    frm->ShowModule(51);
    auto* form = frm->Switcher().FormAs<TfrmInterfaceStockValuation>(51);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->cbValuationMethod->currentIndex(), 1);
    EXPECT_EQ(form->cbLocation->count(), 3);
    EXPECT_EQ(form->cbLocation->currentText(), S("All"));

    form->cbCategory->setEditText(S(" it's "));
    form->tbQueryClick(form->tbQuery);
    EXPECT_EQ(dm().queReport.recordCount(), 2);  // the item at both locations
    form->cbLocation->setCurrentIndex(1);        // MAIN
    form->tbQueryClick(form->tbQuery);
    EXPECT_EQ(dm().queReport.recordCount(), 1);
    EXPECT_EQ(frm->GetActiveModule(), 51);

    form->tbQueryClick(form->tbReport);
    Settle();
    EXPECT_EQ(frm->GetActiveModule(), 80);
    auto* view = frm->Switcher().FormAs<TfrmReportStockValuation>(80);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->Run().size(), 1u);
    EXPECT_DOUBLE_EQ(
        dm().InvDatabase.scalar(S("SELECT ClosingInv FROM Item WHERE ItemID = ?"), {S("Item'1")})
            .toDouble(),
        10);
    const QStringList first = Texts(*view->PrintToScreen());
    EXPECT_TRUE(first.contains(S("Stock Valuation - LIFO Method")));
    EXPECT_TRUE(first.contains(S("Item'1")));
    EXPECT_FALSE(first.contains(S("NUT")));

    // Another workstation's valuation changes Item, not the report shown.
    db::Connection other;
    other.open(dm().InvDatabase.path());
    costing::StoreValuation(other, costing::ValueItems(other, {}));
    EXPECT_EQ(Texts(*view->PrintToScreen()), first);
}

// The valuation query's footer totals the amounts listed: a total beyond
// the range of money, or one that takes in an amount the file holds as no
// amount, is said to be beyond the range, never shown as a figure.
TEST_F(AnalysisForms, TheValuationQueryFooterSaysATotalIsBeyondTheRange) {
    db::Connection& c = dm().InvDatabase;
    // Each amount within the range; together beyond it.
    c.exec(S("UPDATE Inventory SET PtdRecV = 900000000000000 WHERE ItemID = 'NUT'"));
    // One amount no amount beside a small one: max - 5 would look a total.
    c.exec(
        S("UPDATE Inventory SET PtdAdjV = CASE LocID WHEN 'MAIN' THEN 'NaN' ELSE -5 END "
          "WHERE ItemID = 'NUT'"));
    c.exec(S("UPDATE Inventory SET PtdIssV = 2.5 WHERE ItemID = 'NUT'"));
    frm->show();
    frm->ShowModule(51);
    auto* form = frm->Switcher().FormAs<TfrmInterfaceStockValuation>(51);
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->tbQuery, Qt::LeftButton);
    grid::DataGrid* grid = form->dxdbgStockValuation;
    ASSERT_GE(grid->recordCount(), 2);
    const auto footer = [grid](const char* field) {
        for (std::size_t i = 0; i < grid->summaries().size(); ++i) {
            if (grid->summaries()[i].field == S(field)) {
                return grid->summaryText(int(i));
            }
        }
        return S("(no total)");
    };
    EXPECT_EQ(footer("PtdRecV"), S("Beyond the range"));
    EXPECT_EQ(footer("PtdAdjV"), S("Beyond the range"));
    // The others are the figures they are.
    EXPECT_EQ(footer("PtdIssV"), QLocale().currencySymbol() + QLocale().toString(5.0, 'f', 2));
}

}  // namespace
