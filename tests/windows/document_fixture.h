#pragma once

// The document windows as people who enter documents all day drive them,
// shared by the tests of the document windows: every document kind in one
// table (the invoice twice: typed, and in issue mode, its lines taken from
// lots), a company to enter them in, and the keys and looks of the lines.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <functional>
#include <tuple>
#include <vector>
#include "app/main_commands.h"
#include "app/module_table.h"
#include "data/document_numbering.h"
#include "data/reg_settings.h"
#include "module_forms.h"
#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/money_edit.h"
#include "stock/adjustment_form.h"
#include "stock/document_frame.h"
#include "stock/engine/stock_document_engine.h"
#include "stock/issue_form.h"
#include "stock/offset_page.h"
#include "stock/receive_form.h"
#include "stock/write_off_form.h"
#include "tests/app/shell_fixture.h"
#include "tests/stock/forms/offset_picks.h"
#include "tests/windows/looks_check.h"
#include "trade/engine/trade_document_kind.h"
#include "trade/trade_document_form.h"

namespace {

using apptest::S;
using os::MessageResult;
using testsupport::money;

struct DocumentKind {
    const char* name;  // for the test's name
    const char* command;
    int module;
    // Lines typed into the grid; otherwise made from lots picked on the
    // offset page.
    bool typed;
    bool issueMode = false;
    // The contact whose choice a save needs ("V1" a vendor, "C1" a
    // customer, empty: none), and on the credit and debit note its type.
    const char* party = "";
    int partyType = -1;
    // Typed kinds: the editable cells of a line in the order Tab visits
    // them, as the grid shows them band by band.
    std::vector<const char*> tabOrder = {};
};

inline void PrintTo(const DocumentKind& kind, std::ostream* os) {
    *os << kind.name;
}

const std::vector<const char*> kStockTyped = {
    "ProductID", "ProductDesc", "ProductLocation", "Notes",    "Batch",    "SerialNo",
    "ExpDate",   "Qty",         "ProductUOM",      "UnitCost", "Discount", "Tax"};
const std::vector<const char*> kTradeTyped = {"ProductID",  "ProductDesc",     "Qty",      "Notes",
                                              "ProductUOM", "ProductLocation", "ExpDate",  "UPrice",
                                              "Batch",      "SerialNo",        "Discount", "Tax"};
// Without money, batch and serial number stand in the unit band.
const std::vector<const char*> kDeliveryTyped = {"ProductID",       "ProductDesc", "Qty",
                                                 "Notes",           "ProductUOM",  "Batch",
                                                 "ProductLocation", "SerialNo",    "ExpDate"};

const std::vector<DocumentKind> kKinds = {
    {"Receive", "miReceive", 6, true, false, "V1", -1, kStockTyped},
    {"OpeningBalance", "miOpeningBalance", 29, true, false, "", -1, kStockTyped},
    {"Issue", "miIssue", 7, false, false, "C1"},
    {"Transfer", "miTransfer", 8, false},
    {"Adjustment", "miAdjustment", 15, false},
    {"WriteOff", "miWriteOff", 28, false},
    {"BillOfMaterials", "miBOM", 112, false},
    {"Quotation", "miQuotation", 22, true, false, "C1", -1, kTradeTyped},
    {"SalesOrder", "miSalesOrder", 19, true, false, "C1", -1, kTradeTyped},
    {"DeliveryOrder", "miDeliveryOrder", 21, true, false, "C1", -1, kDeliveryTyped},
    {"CashOrder", "miCashOrder", 23, true, false, "C1", -1, kTradeTyped},
    {"Invoice", "miInvoice", 9, true, false, "C1", -1, kTradeTyped},
    {"PurchaseOrder", "miPurchaseOrder", 20, true, false, "V1", -1, kTradeTyped},
    {"CreditNote", "miCreditNote", 24, true, false, "C1", 0, kTradeTyped},
    {"DebitNote", "miDebitNote", 25, true, false, "V1", 1, kTradeTyped},
    {"InvoiceInIssueMode", "miInvoice", 9, false, true, "C1"},
};

// One location L1 (the default) and L2, a customer C1 and a vendor V1, the
// items A1 (cost 2.50, price 4.00) and B2 counted in PC and C3 in BOX (of
// 12 PC), ten A1 received
// at L1 and a further five A1 at L2, every module of the program
// registered, boss an administrator.
class DocumentWindowTest : public apptest::ShellTest {
  public:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterModuleForms(*frm);
        CreateProgramWindows(*frm);
        frm->UpdateCommands();
        path = companyFile("company.zqv", {user("boss", TUser::RightNames(), true)});
        {
            db::Connection c;
            c.open(path);
            testsupport::CompanyBuilder::ItemPrices prices;
            prices.uCost = money("2.5");
            prices.uPrice = money("4");
            testsupport::CompanyBuilder(c)
                .unit(S("PC"))
                .unit(S("BOX"))
                .conversion(S("BOX"), S("PC"), 12)
                .location(S("L1"), true)
                .location(S("L2"))
                .contact(S("C"), S("C1"))
                .contact(S("V"), S("V1"))
                .item(S("A1"), S("PC"), prices)
                .item(S("B2"), S("PC"), prices)
                .item(S("C3"), S("BOX"), prices);
            for (const auto& [loc, qty] : {std::pair{"L1", 10.0}, std::pair{"L2", 5.0}}) {
                stocktest::receiveLot(c, stocktest::line("A1", loc, qty, "2.5", "PC"));
            }
            addToCompany(c);
        }
        openShown(path, "boss");
    }

    // What a test adds to the company before it is opened.
    virtual void addToCompany(db::Connection&) {}

    TDocumentFrame* enter(const char* command, int module) {
        action(command)->trigger();
        auto* form = dynamic_cast<TDocumentFrame*>(frm->Switcher().Form(module));
        EXPECT_NE(form, nullptr) << command << " " << frm->Switcher().GetActiveModule() << " "
                                 << boxes.last().text.toStdString();
        return form;
    }

    // A new issue to customer C1, on screen.
    TfrmIssue* newIssue() {
        auto* issue = dynamic_cast<TfrmIssue*>(enter("miIssue", 7));
        if (issue != nullptr) {
            form = issue;
            form->tbNew->trigger();
            EXPECT_TRUE(issue->rxdblkContact->setKeyValue(S("C1")));
        }
        return issue;
    }

    // A new issue to C1 on its pick page, reached as the user reaches it:
    // Alt+O from the contact box.
    TfrmIssue* issueOnItsLots() {
        TfrmIssue* issue = newIssue();
        if (issue != nullptr) {
            issue->rxdblkContact->setFocus();
            press(Qt::Key_O, Qt::AltModifier);
        }
        return issue;
    }

    db::DataSet& buffer() { return dm().tblDocDetails; }
    QTreeView* view() const { return form->dxdbgDetail->view(); }
    QString column() const { return form->dxdbgDetail->currentColumn(); }
    int line() const { return form->dxdbgDetail->currentSourceRow(); }
    bool inGrid() const {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && (focus == view() || view()->isAncestorOf(focus));
    }

    // A key as the user presses it, to whatever has the focus.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
        QCoreApplication::processEvents();
    }
    static void type(const char* text) {
        for (const char* c = text; *c != '\0'; ++c) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, *c);
        }
        QCoreApplication::processEvents();
    }

    // Tab until the cursor is in `column` of the line it is on.
    void tabTo(const char* wanted) {
        for (int i = 0; i < 20 && column() != S(wanted); ++i) {
            ASSERT_TRUE(inGrid()) << "Tab left the lines before " << wanted;
            press(Qt::Key_Tab);
        }
        ASSERT_EQ(column(), S(wanted));
    }

    // Types a line from the cursor's line (or starts one in an empty grid)
    // as the user does: the item (the first key opens the look-up, Enter
    // takes it), Tab on to the quantity, the quantity and Enter.
    void typeLine(const char* item, const char* qty) {
        type(item);
        ASSERT_EQ(column(), S("ProductID"));
        press(Qt::Key_Return);
        tabTo("Qty");
        type(qty);
        press(Qt::Key_Return);
    }

    void chooseParty(const DocumentKind& kind) {
        if (kind.partyType >= 0) {
            auto* type = form->pnlDocument->findChild<QComboBox*>(S("cbType"));
            ASSERT_NE(type, nullptr);
            type->setCurrentIndex(kind.partyType);
        }
        if (*kind.party != '\0') {
            auto* contact = form->pnlDocument->findChild<widgets::LookupCombo*>(S("rxdblkContact"));
            ASSERT_NE(contact, nullptr);
            ASSERT_TRUE(contact->setKeyValue(S(kind.party)));
        }
    }

    QVariant bufferValue(int row, const char* field) {
        return buffer().valueAt(row, buffer().fieldIndex(S(field)));
    }

    // The footer's gross total where the kind shows one.
    widgets::MoneyEdit* gross() const {
        auto* edit = form->pnlDocument->findChild<widgets::MoneyEdit*>(S("ceGrossTotal"));
        return edit != nullptr && edit->isVisible() ? edit : nullptr;
    }

    double scalar(const QString& sql) { return testsupport::number(dm().InvDatabase, sql); }
    // The key of the company's lot at `loc` (one receipt a location).
    qint64 lotAt(const char* loc) {
        return qint64(scalar(S("SELECT AutoKey FROM StockIn WHERE LocID = '%1'").arg(S(loc))));
    }

    // The pointer moved onto `w`, near its corner (the middle of a large
    // control can lie beyond the test's small screen), and left there.
    static void pointAt(QWidget* w) {
        ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
        QTest::mouseMove(w, QPoint(10, 10));
        QCoreApplication::processEvents();
    }
    // The hint the status bar shows.
    QString statusHint() const {
        QCoreApplication::processEvents();
        return frm->StatusPanelText(0);
    }

    QString path;
    TDocumentFrame* form = nullptr;
};

class DocumentKindTest : public DocumentWindowTest,
                         public ::testing::WithParamInterface<DocumentKind> {
  protected:
    void SetUp() override {
        DocumentWindowTest::SetUp();
        RegSettings().Inv_Issue = GetParam().issueMode;
        form = enter(GetParam().command, GetParam().module);
        ASSERT_NE(form, nullptr);
        form->tbNew->trigger();
        ASSERT_EQ(frm->RecordMode, rmNew);
    }
};

// The kinds whose lines are typed (those made from lots take Tab only on
// the cells a user may still change: OffsetLinesTakeTabOnTheirOwnCells).
class TypedKindTest : public DocumentKindTest {};

inline std::string kindName(const ::testing::TestParamInfo<DocumentKind>& info) {
    return info.param.name;
}

inline std::vector<DocumentKind> typedKinds() {
    std::vector<DocumentKind> typed;
    for (const DocumentKind& k : kKinds) {
        if (k.typed) {
            typed.push_back(k);
        }
    }
    return typed;
}

}  // namespace
