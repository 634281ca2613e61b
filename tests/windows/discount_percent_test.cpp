// A Discount % below 0 is refused where it is typed, in a document's
// footer and on a customer's or vendor's card, and one stored on a card by
// an earlier version is told about where it would do harm: chosen on a
// document it is not taken, and the card is not saved with it. Nothing of
// it waits for the document's save to be refused.

#include "master/contact_form.h"
#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/money_edit.h"
#include "stock/document_frame.h"
#include "tests/windows/program_fixture.h"

#include <QApplication>
#include <QTabWidget>
#include <QTreeView>

#include <ostream>

namespace {

using apptest::S;
using os::MessageKind;
using os::MessageResult;

const QString kRefusal =
    S("The Discount % cannot be below 0: a negative discount would add to the total instead of "
      "taking from it. Please enter 0 or more.");

// A key as the user presses it, to whatever has the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
    QCoreApplication::processEvents();
}
void type(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, *c);
    }
    QCoreApplication::processEvents();
}
// A click into `w`, as the user goes to a box; its text is then selected.
// The focus goes to `w` or, for the edit of a combo box, to the box.
void clickInto(QWidget* w) {
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
    QCoreApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus == w || (focus != nullptr && focus->isAncestorOf(w)))
        << (focus != nullptr ? focus->objectName().toStdString() : "no focus");
}

// A unit PC, the default location L1, the item A1 (cost 2.50, price 4.00),
// the customer C1 and the vendor V1 without a discount, and the customer
// C2 and the vendor V2 stored with a Discount % of -5, as earlier versions
// let a card keep.
class DiscountPercentWindows : public windowstest::ProgramWindowsTest {
  protected:
    void SetUp() override {
        ProgramWindowsTest::SetUp();
        openCompany([](db::Connection& c) {
            testsupport::CompanyBuilder::ItemPrices prices;
            prices.uCost = testsupport::money("2.5");
            prices.uPrice = testsupport::money("4");
            testsupport::CompanyBuilder(c)
                .unit(S("PC"))
                .location(S("L1"), true)
                .contact(S("C"), S("C1"))
                .contact(S("C"), S("C2"))
                .contact(S("V"), S("V1"))
                .contact(S("V"), S("V2"))
                .item(S("A1"), S("PC"), prices);
            c.exec(S("UPDATE Contact SET Discount = -5 WHERE ID IN ('C2', 'V2')"));
        });
    }

    double scalar(const QString& sql) { return testsupport::number(dm().InvDatabase, sql); }
    QString status() const {
        QCoreApplication::processEvents();
        return frm->StatusPanelText(0);
    }
};

// ------------------------------------------------------------ the footer

struct FooterKind {
    const char* name;
    const char* command;
    int module;
    const char* table;
    const char* party;     // a contact without a discount
    const char* negative;  // one stored with -5
    const char* refusal;   // what choosing that one says
};

void PrintTo(const FooterKind& kind, std::ostream* os) {
    *os << kind.name;
}

const char* const kVendorRefusal =
    "The Discount % of vendor V2 is -5.00, which would add to the total instead of taking from "
    "it, so it is not taken on this document. Please put it right on the vendor's card.";
const char* const kCustomerRefusal =
    "The Discount % of customer C2 is -5.00, which would add to the total instead of taking from "
    "it, so it is not taken on this document. Please put it right on the customer's card.";

class FooterDiscountTest : public DiscountPercentWindows,
                           public ::testing::WithParamInterface<FooterKind> {
  protected:
    void SetUp() override {
        DiscountPercentWindows::SetUp();
        action(GetParam().command)->trigger();
        form = dynamic_cast<TDocumentFrame*>(frm->Switcher().Form(GetParam().module));
        ASSERT_NE(form, nullptr) << boxes.last().text.toStdString();
        form->tbNew->trigger();
        ASSERT_EQ(frm->RecordMode, rmNew);
    }

    template <class T>
    T* part(const char* name) {
        auto* w = form->pnlDocument->findChild<T*>(S(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    widgets::MoneyEdit* ceDisc() { return part<widgets::MoneyEdit>("ceDisc"); }
    widgets::MoneyEdit* ceDiscount() { return part<widgets::MoneyEdit>("ceDiscount"); }

    // The contact typed into its box and Tab, as the user chooses one.
    void chooseContact(const char* id) {
        auto* contact = part<widgets::LookupCombo>("rxdblkContact");
        ASSERT_NE(contact, nullptr);
        clickInto(contact->lineEdit());
        type(id);
        press(Qt::Key_Tab);
        ASSERT_EQ(contact->keyValue().toString(), S(id));
    }

    // Two A1 typed into the first line: the item, Enter, Tab on to the
    // quantity, the quantity and Enter.
    void typeLine() {
        QTreeView* view = form->dxdbgDetail->view();
        view->setFocus();
        type("A1");
        press(Qt::Key_Return);
        for (int i = 0; i < 20 && form->dxdbgDetail->currentColumn() != S("Qty"); ++i) {
            press(Qt::Key_Tab);
        }
        ASSERT_EQ(form->dxdbgDetail->currentColumn(), S("Qty"));
        type("2");
        press(Qt::Key_Return);
        ASSERT_EQ(form->dxdbgDetail->recordCount(), 1);
    }

    // Saved with Alt+S: true when nothing was said.
    void save() {
        press(Qt::Key_S, Qt::AltModifier);
        ASSERT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
        ASSERT_EQ(frm->RecordMode, rmDetails);
    }
    double stored(const char* column) {
        return scalar(S("SELECT \"%1\" FROM %2 ORDER BY DocNo DESC LIMIT 1")
                          .arg(S(column), S(GetParam().table)));
    }

    TDocumentFrame* form = nullptr;
};

// -5 typed into Discount % is refused as it is typed and again at Tab,
// which stays in the box: the box keeps 10, the discount stays a discount
// and the document saves with it.
TEST_P(FooterDiscountTest, ANegativeDiscountPercentIsRefusedWhereItIsTyped) {
    chooseContact(GetParam().party);
    typeLine();
    widgets::MoneyEdit* disc = ceDisc();
    ASSERT_NE(disc, nullptr);
    clickInto(disc);
    type("10");
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), ceDiscount());
    const db::Currency amount = ceDiscount()->value();
    ASSERT_LT(amount, db::Currency());

    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), disc);
    type("-");
    EXPECT_EQ(status(), kRefusal);
    type("5");
    EXPECT_EQ(disc->value(), testsupport::money("10"));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), disc);
    EXPECT_EQ(disc->value(), testsupport::money("10"));
    EXPECT_EQ(disc->text(), S("10"));
    EXPECT_EQ(disc->selectedText(), S("10"));
    EXPECT_EQ(ceDiscount()->value(), amount);
    EXPECT_EQ(status(), kRefusal);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();

    // Left alone, Tab goes on.
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ceDiscount());
    save();
    EXPECT_EQ(stored("Discount"), 10);
    EXPECT_EQ(stored("Discount$"), amount.toDouble());
}

// A contact stored with -5 is told about when chosen: the document keeps
// no discount, and saves.
TEST_P(FooterDiscountTest, AContactStoredWithANegativeDiscountIsToldAndNotTaken) {
    chooseContact(GetParam().negative);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last(), (os::ShownMessage{MessageKind::Information, S(GetParam().refusal)}));
    EXPECT_EQ(ceDisc()->value(), db::Currency());
    typeLine();
    EXPECT_EQ(ceDiscount()->value(), db::Currency());
    boxes.clear();
    save();
    EXPECT_EQ(stored("Discount"), 0);
    EXPECT_EQ(stored("Discount$"), 0);
    EXPECT_EQ(scalar(S("SELECT Discount FROM Contact WHERE ID = '%1'").arg(S(GetParam().negative))),
              -5);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FooterDiscountTest,
    ::testing::Values(
        FooterKind{"Receive", "miReceive", 6, "Receive", "V1", "V2", kVendorRefusal},
        FooterKind{"Quotation", "miQuotation", 22, "Quotation", "C1", "C2", kCustomerRefusal},
        FooterKind{"Invoice", "miInvoice", 9, "Invoice", "C1", "C2", kCustomerRefusal},
        FooterKind{"PurchaseOrder", "miPurchaseOrder", 20, "Purchase", "V1", "V2", kVendorRefusal}),
    [](const ::testing::TestParamInfo<FooterKind>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ the card

struct ContactCard {
    const char* name;
    const char* command;
    int module;
    const char* type;
};

void PrintTo(const ContactCard& card, std::ostream* os) {
    *os << card.name;
}

class CardDiscountTest : public DiscountPercentWindows,
                         public ::testing::WithParamInterface<ContactCard> {
  protected:
    // The card of the list's `row`th contact (0 is the one without a
    // discount, 1 the one stored with -5), opened from the list with keys.
    TfrmContactMtn* openCard(int row) {
        action(GetParam().command)->trigger();
        auto* form = frm->Switcher().FormAs<TfrmContactMtn>(GetParam().module);
        EXPECT_NE(form, nullptr) << boxes.last().text.toStdString();
        if (form == nullptr) {
            return nullptr;
        }
        for (int i = 0; i < row; ++i) {
            press(Qt::Key_Down);
        }
        press(Qt::Key_Return);
        EXPECT_TRUE(form->DetailsShown());
        return form;
    }
    double storedDiscount(int row) {
        return scalar(S("SELECT Discount FROM Contact WHERE Type = '%1' AND ID = '%1%2'")
                          .arg(S(GetParam().type))
                          .arg(row + 1));
    }
};

TEST_P(CardDiscountTest, ANegativeDiscountPercentIsRefusedWhereItIsTyped) {
    TfrmContactMtn* card = openCard(0);
    ASSERT_NE(card, nullptr);
    clickInto(card->ceDiscount);
    type("-5");
    EXPECT_EQ(status(), kRefusal);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), card->ceDiscount);
    EXPECT_EQ(card->ceDiscount->value(), db::Currency());
    EXPECT_EQ(card->ceDiscount->selectedText(), S("0"));
    EXPECT_EQ(status(), kRefusal);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();

    // Enter, which saves the card, acts on no refused figure: the box
    // takes it back, told, and nothing is saved.
    type("-5");
    card->edName->setText(card->edName->text() + S("x"));
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), card->ceDiscount);
    EXPECT_EQ(card->ceDiscount->selectedText(), S("0"));
    EXPECT_EQ(status(), kRefusal);
    EXPECT_EQ(scalar(S("SELECT count(*) FROM Contact WHERE Name LIKE '%x'")), 0);

    // Typed over with 7, it goes on and is saved.
    type("7");
    press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), card->ceDiscount);
    press(Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    EXPECT_EQ(storedDiscount(0), 7);
}

// The card shows the -5 stored and is not saved with it: Save says why and
// puts the focus on the discount; put right, it saves.
TEST_P(CardDiscountTest, ACardStoredWithANegativeDiscountIsNotSavedWithIt) {
    TfrmContactMtn* card = openCard(1);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->ceDiscount->value(), testsupport::money("-5"));
    // The name changed, the discount left as it is.
    card->edName->setFocus();
    type("x");
    press(Qt::Key_S, Qt::AltModifier);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last(), (os::ShownMessage{MessageKind::Information, kRefusal}));
    EXPECT_EQ(QApplication::focusWidget(), card->ceDiscount);
    EXPECT_EQ(card->pcDetails->currentWidget(), card->tsBillingInfo);
    EXPECT_EQ(storedDiscount(1), -5);

    boxes.clear();
    type("2");
    press(Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    EXPECT_EQ(storedDiscount(1), 2);
}

INSTANTIATE_TEST_SUITE_P(Windows, CardDiscountTest,
                         ::testing::Values(ContactCard{"Customer", "miCustomer", 2, "C"},
                                           ContactCard{"Vendor", "miVendor", 3, "V"}),
                         [](const ::testing::TestParamInfo<ContactCard>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
