// The Reference and Search tabs of the trade forms: lines copied from a
// saved document and items added from a search, with the footer they
// leave, and when the tabs are offered.

#include "data/reg_settings.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/money_edit.h"
#include "stock/item_search_tabs.h"
#include "tests/app/shell_fixture.h"
#include "trade/trade_document_actions.h"
#include "trade/trade_document_form.h"
#include "trade/trade_engine_actions.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace {

using apptest::S;
using db::Currency;
using os::MessageKind;
using testsupport::money;

// Two customers and a vendor, the items A1 (price 10) and B2 (price 4, sold also by the
// dozen), the company's first tax at 5 % and ticked by default; quotation
// 5 of C1 with a line of each item, and quotation 6, voided.
class TradeLineTabsTest : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterTradeDocumentForms(frm->Registry());
        path = companyFile("company.zqv", {user("boss", TUser::RightNames(), true)});
        db::Connection c;
        c.open(path);
        testsupport::CompanyBuilder::ItemPrices a1;
        a1.uPrice = money("10");
        testsupport::CompanyBuilder::ItemPrices b2;
        b2.uPrice = money("4");
        testsupport::CompanyBuilder(c)
            .unit(S("PC"))
            .unit(S("DOZ"))
            .conversion(S("DOZ"), S("PC"), 12)
            .location(S("L1"), true)
            .contact(S("C"), S("C1"))
            .contact(S("C"), S("C2"))
            .contact(S("V"), S("V1"))
            .item(S("A1"), S("PC"), a1)
            .item(S("B2"), S("PC"), b2);
        c.exec(S("UPDATE Company SET ApplyTax1 = 1, \"Tax1%\" = 5"));
        c.exec(
            S("INSERT INTO Quotation (DocNo, Type, ID, TranDate, Voided) VALUES "
              "(5, 'C', 'C1', '2026-03-01', 0), (6, 'C', 'C2', '2026-03-02', 1)"));
        c.exec(
            S("INSERT INTO QuotationDetail (DocNo, Num, LocID, ItemID, ItemDesc, Qty, UOM, "
              "Factor, UPrice, Original_Price, Discount, \"Discount$\", Tax, ExtPrice, Voided) "
              "VALUES (5, 1, 'L1', 'A1', 'bolts', 3, 'PC', 1, 12.5, 10, 10, -3.75, 5, "
              "35.4375, 0), "
              "(5, 2, 'L1', 'B2', 'nuts', 2, 'DOZ', 0.0833333333333333, 48, 48, 0, 0, 0, 96, 0), "
              "(6, 1, 'L1', 'A1', 'bolts', 1, 'PC', 1, 9, 10, 0, 0, 0, 9, 1)"));
    }

    void TearDown() override {
        SetTradeDocumentActions(nullptr);
        ShellTest::TearDown();
    }

    void logOn() {
        ASSERT_TRUE(openAs(path, "boss"));
        frm->show();
        QApplication::setActiveWindow(frm.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    }

    TfrmTradeDocument* enter(TradeDocumentKind k) {
        const TradeDocumentKindInfo& kind = TradeKind(k);
        frm->ShowModule(kind.module);
        auto* form = frm->Switcher().FormAs<TfrmTradeDocument>(kind.module);
        EXPECT_NE(form, nullptr) << kind.caption;
        return form;
    }

    // New for `contact`, with a discount of 10 % and, when given, a first
    // line of `qty` A1 typed (priced by the line engine at 10).
    TfrmTradeDocument* newDocument(TradeDocumentKind k, const char* contact, double qty = 0) {
        TfrmTradeDocument* form = enter(k);
        if (form == nullptr) {
            return nullptr;
        }
        form->tbNew->trigger();
        EXPECT_TRUE(form->rxdblkContact->setKeyValue(S(contact)));
        form->ceDisc->setValue(money("10"));
        if (qty > 0) {
            db::DataSet& b = buffer();
            b.append();
            b.setValue(S("ItemID"), S("A1"));
            b.setValue(S("Qty"), qty);
            b.post();
        }
        return form;
    }

    static void find(TfrmReferenceTab& tab, int kind, int number) {
        tab.cbDocType->setCurrentIndex(kind);
        tab.ceDocNo->setValue(number);
        tab.bbtnFind->click();
    }

    static db::DataSet& buffer() { return dm().tblDocDetails; }

    // Runs `action` while another workstation holds the company file, with
    // a short wait for the lock.
    void whileLockedElsewhere(const std::function<void()>& action) {
        db::Connection other;
        other.open(path);
        other.beginExclusive();
        dm().InvDatabase.exec(S("PRAGMA busy_timeout = 50"));
        action();
        other.rollback();
        dm().InvDatabase.exec(S("PRAGMA busy_timeout = %1").arg(db::Connection::kBusyTimeoutMs));
    }

    static const QString& lockedText() {
        static const QString text =
            S("The database is in use by another workstation and could not be locked in time");
        return text;
    }

    QString path;
};

TEST_F(TradeLineTabsTest, AQuotationsLinesBecomeASalesOrdersAsTheyStand) {
    logOn();
    TfrmTradeDocument* form = newDocument(TradeDocumentKind::SalesOrder, "C2", 1);
    ASSERT_NE(form, nullptr);
    form->ceShpCost->setValue(money("2"));
    TfrmReferenceTab& tab = *form->tsReference;

    find(tab, 0, 5);
    EXPECT_EQ(tab.lblTarget->text(), S("Customer ID : C1"));
    EXPECT_TRUE(tab.lblVoided->isHidden());
    EXPECT_EQ(tab.dxdbgDocDetail->recordCount(), 2);
    tab.bbtnAdd->click();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();

    ASSERT_EQ(buffer().recordCount(), 3);
    // Not priced again for C2: the quotation's prices, units and factors.
    buffer().moveTo(1);
    EXPECT_EQ(buffer().asString(S("ItemID")), S("A1"));
    EXPECT_EQ(buffer().asInt(S("Num")), 2);
    EXPECT_EQ(buffer().asCurrency(S("UPrice")), money("12.5"));
    EXPECT_EQ(buffer().asCurrency(S("Original_Price")), money("10"));
    EXPECT_EQ(buffer().asCurrency(S("Discount$")), money("-3.75"));
    EXPECT_EQ(buffer().asCurrency(S("ExtPrice")), money("35.4375"));
    buffer().moveTo(2);
    EXPECT_EQ(buffer().asString(S("ItemDesc")), S("nuts"));
    EXPECT_EQ(buffer().asString(S("UOM")), S("DOZ"));
    EXPECT_DOUBLE_EQ(buffer().asDouble(S("Factor")), 1.0 / 12);
    EXPECT_EQ(buffer().asDouble(S("Qty")), 2);
    EXPECT_EQ(buffer().asCurrency(S("UPrice")), money("48"));
    EXPECT_EQ(buffer().asCurrency(S("ExtPrice")), money("96"));

    // 10 typed + 35.4375 + 96; 10 % off, rounded half to even; then 5 %
    // tax on what is left, and the shipping.
    EXPECT_EQ(form->ceGrossTotal->value(), money("141.4375"));
    EXPECT_EQ(form->ceDiscount->value(), money("-14.1438"));
    EXPECT_EQ(form->ceNetTotal->value(), money("135.6584"));

    // A voided quotation is shown as such; its lines come over as live ones.
    find(tab, 0, 6);
    EXPECT_FALSE(tab.lblVoided->isHidden());
    EXPECT_EQ(tab.lblTarget->text(), S("Customer ID : C2"));
    tab.bbtnAdd->click();
    ASSERT_EQ(buffer().recordCount(), 4);
    buffer().last();
    EXPECT_FALSE(buffer().asBool(S("Voided")));
    EXPECT_EQ(form->ceGrossTotal->value(), money("150.4375"));
}

// The copy is the only road from one document to the next: the sales
// order saved from a quotation's lines holds them as they stood, and the
// quotation is neither changed nor linked to it.
TEST_F(TradeLineTabsTest, ASalesOrderCopiedFromAQuotationSavesItsLinesAsTheyStood) {
    SetTradeDocumentActions(std::make_shared<TTradeEngineActions>());
    logOn();
    TfrmTradeDocument* form = newDocument(TradeDocumentKind::SalesOrder, "C2");
    ASSERT_NE(form, nullptr);
    find(*form->tsReference, 0, 5);
    form->tsReference->bbtnAdd->click();
    ASSERT_EQ(buffer().recordCount(), 2);
    const Currency net = form->ceNetTotal->value();
    form->tbSaveClose->trigger();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    EXPECT_EQ(frm->RecordMode, rmDetails);

    db::Connection& c = dm().InvDatabase;
    const auto number = [&c](const char* sql) { return testsupport::number(c, S(sql)); };
    EXPECT_EQ(number("SELECT count(*) FROM Sales WHERE ID = 'C2'"), 1);
    EXPECT_EQ(number("SELECT GrossTotal FROM Sales"), 131.4375);
    EXPECT_EQ(number("SELECT NetTotal FROM Sales"), net.toDouble());
    EXPECT_EQ(number("SELECT count(*) FROM Sales WHERE RefNo <> ''"), 0);
    EXPECT_EQ(number("SELECT UPrice FROM SalesDetail WHERE ItemID = 'A1'"), 12.5);
    EXPECT_EQ(number("SELECT \"Discount$\" FROM SalesDetail WHERE ItemID = 'A1'"), -3.75);
    EXPECT_EQ(number("SELECT count(*) FROM SalesDetail WHERE ItemID = 'B2' AND UOM = 'DOZ' "
                     "AND abs(Factor - 1.0 / 12) < 1e-9 AND UPrice = 48 AND ExtPrice = 96"),
              1);
    EXPECT_EQ(number("SELECT count(*) FROM QuotationDetail WHERE DocNo = 5"), 2);
    EXPECT_EQ(number("SELECT sum(ExtPrice) FROM QuotationDetail WHERE DocNo = 5"), 131.4375);
}

TEST_F(TradeLineTabsTest, ACopyThatCannotTakeEveryLineAddsNoneAndSaysWhy) {
    logOn();
    TfrmTradeDocument* form = newDocument(TradeDocumentKind::Invoice, "C1", 2);
    ASSERT_NE(form, nullptr);
    TfrmReferenceTab& tab = *form->tsReference;
    find(tab, 0, 5);
    ASSERT_EQ(tab.dxdbgDocDetail->recordCount(), 2);
    const Currency gross = form->ceGrossTotal->value();
    const Currency net = form->ceNetTotal->value();
    ASSERT_EQ(gross, money("20"));

    whileLockedElsewhere([&tab] { tab.bbtnAdd->click(); });

    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(
        boxes.last().text.startsWith(S("None of the document's lines was copied: ") + lockedText()))
        << boxes.last().text.toStdString();
    // The typed line alone, and the footer as it was.
    ASSERT_EQ(buffer().recordCount(), 1);
    EXPECT_EQ(buffer().asString(S("ItemID")), S("A1"));
    EXPECT_EQ(form->ceGrossTotal->value(), gross);
    EXPECT_EQ(form->ceNetTotal->value(), net);

    // Once the file is free the same Add takes both lines.
    tab.bbtnAdd->click();
    EXPECT_EQ(buffer().recordCount(), 3);
    EXPECT_EQ(form->ceGrossTotal->value(), money("151.4375"));
}

TEST_F(TradeLineTabsTest, SearchAddsTheChosenItemPricedForTheDocument) {
    logOn();
    TfrmTradeDocument* form = newDocument(TradeDocumentKind::Invoice, "C1");
    ASSERT_NE(form, nullptr);
    TfrmItemSearchTab& tab = *form->tsSearch;
    tab.edSearchItemID->setText(S("b2"));
    tab.btnQuery->click();
    ASSERT_EQ(dm().queSearch.recordCount(), 1);
    // Every item, both selected, the second focused: Add takes that one.
    tab.edSearchItemID->clear();
    tab.btnQuery->click();
    ASSERT_EQ(dm().queSearch.recordCount(), 2);
    tab.dxdbgSearch->setCurrentSourceRow(1);
    tab.dxdbgSearch->selectAll();
    ASSERT_EQ(tab.dxdbgSearch->selectedSourceRows().size(), 2u);
    tab.btnAdd->click();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();

    ASSERT_EQ(buffer().recordCount(), 1);
    EXPECT_EQ(buffer().asString(S("ItemID")), S("B2"));
    EXPECT_EQ(buffer().asString(S("UOM")), S("PC"));
    EXPECT_EQ(buffer().asDouble(S("Qty")), 1);
    EXPECT_EQ(buffer().asCurrency(S("UPrice")), money("4"));
    // 4, less 10 %, plus 5 % tax.
    EXPECT_EQ(form->ceGrossTotal->value(), money("4"));
    EXPECT_EQ(form->ceDiscount->value(), money("-0.4"));
    EXPECT_EQ(form->ceNetTotal->value(), money("3.78"));
}

// The result grid's layout is the user's, shared by every item search:
// what one form changed, the next one shows.
TEST_F(TradeLineTabsTest, TheSearchGridKeepsTheUsersLayout) {
    logOn();
    TfrmTradeDocument* form = newDocument(TradeDocumentKind::Invoice, "C1");
    ASSERT_NE(form, nullptr);
    form->pcMain->setCurrentWidget(form->tsSearch);
    form->tsSearch->btnQuery->click();
    ASSERT_TRUE(form->tsSearch->dxdbgSearch->isColumnVisible(S("Perishable")));
    form->tsSearch->dxdbgSearch->setColumnVisible(S("Perishable"), false);
    form = newDocument(TradeDocumentKind::PurchaseOrder, "V1");
    ASSERT_NE(form, nullptr);
    form->tsSearch->btnQuery->click();
    EXPECT_FALSE(form->tsSearch->dxdbgSearch->isColumnVisible(S("Perishable")));
    EXPECT_TRUE(form->tsSearch->dxdbgSearch->isColumnVisible(S("Discontinue")));
}

// Find and Query on a file another workstation holds: the error box with
// the reason, nothing left in view for Add, and the next try works.
TEST_F(TradeLineTabsTest, AFindOrAQueryThatCannotReadTheFileSaysWhy) {
    logOn();
    TfrmTradeDocument* form = newDocument(TradeDocumentKind::Invoice, "C1");
    ASSERT_NE(form, nullptr);
    TfrmReferenceTab& reference = *form->tsReference;
    TfrmItemSearchTab& search = *form->tsSearch;
    struct Case {
        const char* name;
        std::function<void()> run;
        db::DataSet* found;
    };
    const Case cases[] = {
        {"Find", [&reference] { find(reference, 0, 5); }, &dm().queReference},
        {"Query", [&search] { search.btnQuery->click(); }, &dm().queSearch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        whileLockedElsewhere(c.run);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last().kind, MessageKind::Error);
        EXPECT_TRUE(boxes.last().text.startsWith(lockedText())) << boxes.last().text.toStdString();
        EXPECT_FALSE(c.found->isOpen());
        c.run();
        EXPECT_EQ(boxes.shown().size(), 1u);
        EXPECT_FALSE(c.found->isEmpty());
    }
    EXPECT_EQ(reference.lblTarget->text(), S("Customer ID : C1"));
    reference.bbtnAdd->click();
    EXPECT_EQ(buffer().recordCount(), 2);
}

TEST_F(TradeLineTabsTest, NewOffersTheTabsAndDetailsTakesThemAway) {
    logOn();
    for (const bool issue : {false, true}) {
        for (const TradeDocumentKindInfo& kind : TradeKinds()) {
            if (kind.issuePreference != nullptr) {
                RegSettings().*kind.issuePreference = issue;
            }
        }
        for (const TradeDocumentKindInfo& kind : TradeKinds()) {
            SCOPED_TRACE(std::string(kind.caption) + (issue ? ", issue mode" : ""));
            TfrmTradeDocument* form = enter(kind.kind);
            ASSERT_NE(form, nullptr);
            QTabWidget& tabs = *form->pcMain;
            const int reference = tabs.indexOf(form->tsReference);
            const int search = tabs.indexOf(form->tsSearch);
            // Lines taken from lots only: nothing typed, searched or copied.
            const bool fromLots = issue && kind.kind != TradeDocumentKind::PurchaseOrder;

            form->tbNew->trigger();
            EXPECT_TRUE(tabs.isTabVisible(reference));
            EXPECT_EQ(tabs.isTabVisible(search), !fromLots);
            EXPECT_EQ(form->tsReference->bbtnAdd->isHidden(), fromLots);
            EXPECT_FALSE(form->tsReference->bbtnFind->isHidden());
            EXPECT_EQ(form->tsReference->cbDocType->currentIndex(), -1);

            if (kind.kind == TradeDocumentKind::Quotation) {
                form->tbCloseFile->trigger();
                form->tbEdit->trigger();
                ASSERT_TRUE(form->DetailsShown());
                EXPECT_FALSE(tabs.isTabVisible(reference));
                EXPECT_FALSE(tabs.isTabVisible(search));
                // New again: a fresh Reference tab, nothing found yet.
                find(*form->tsReference, 0, 5);
                form->tbNew1->trigger();
                EXPECT_TRUE(tabs.isTabVisible(reference));
                EXPECT_FALSE(dm().queReference.isOpen());
                EXPECT_TRUE(form->tsReference->lblTarget->text().isEmpty());
            }
        }
    }
}

}  // namespace
