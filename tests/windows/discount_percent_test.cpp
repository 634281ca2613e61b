// A Discount % below 0 or above 100 is refused where it is typed, in a
// document's footer and lines and on a customer's, vendor's or item's
// card, and one stored on a card by an earlier version or another program
// is told about where it would do harm: chosen on a document it is not
// taken, and the card is not saved with it. Nothing of it waits for the
// document's save to be refused; only a discount amount typed beyond the
// gross, which gives a Discount % above 100 by another way, is.

#include "master/contact_form.h"
#include "master/item_form.h"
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
const QString kAbove =
    S("The Discount % cannot be above 100: a discount of more than the whole would turn the sale "
      "into a payment. Please enter 100 or less.");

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
// the customer C1 and the vendor V1 without a discount, the customer C2
// and the vendor V2 stored with a Discount % of -5, as earlier versions let
// a card keep, and C3 and V3 stored with 150, as another program wrote
// them; the item B2 priced as A1, stored with a Purchase and a Sales
// Discount % of 150.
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
                .contact(S("C"), S("C3"))
                .contact(S("V"), S("V1"))
                .contact(S("V"), S("V2"))
                .contact(S("V"), S("V3"))
                .item(S("A1"), S("PC"), prices)
                .item(S("B2"), S("PC"), prices);
            c.exec(S("UPDATE Contact SET Discount = -5 WHERE ID IN ('C2', 'V2')"));
            c.exec(S("UPDATE Contact SET Discount = 150 WHERE ID IN ('C3', 'V3')"));
            c.exec(S("UPDATE Item SET PurDiscount = 150, SlsDiscount = 150 WHERE ItemID = 'B2'"));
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
    const char* party;         // a contact without a discount
    const char* negative;      // one stored with -5
    const char* refusal;       // what choosing that one says
    const char* above;         // one stored with 150
    const char* aboveRefusal;  // what choosing that one says
    const char* itemRefusal;   // what a line of B2 says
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
const char* const kVendorAboveRefusal =
    "The Discount % of vendor V3 is 150.00, which would turn the sale into a payment, so it is not "
    "taken on this document. Please put it right on the vendor's card.";
const char* const kCustomerAboveRefusal =
    "The Discount % of customer C3 is 150.00, which would turn the sale into a payment, so it is "
    "not taken on this document. Please put it right on the customer's card.";
const char* const kPurchaseItemRefusal =
    "The Purchase Discount % of item B2 is 150.00, which would turn the sale into a payment, so it "
    "is not taken on this line. Please put it right on the item's card.";
const char* const kSalesItemRefusal =
    "The Sales Discount % of item B2 is 150.00, which would turn the sale into a payment, so it is "
    "not taken on this line. Please put it right on the item's card.";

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

    // Two of `item` typed into the first line: the item, Enter, Tab on to
    // the quantity, the quantity and Enter.
    void typeLine(const char* item = "A1") {
        QTreeView* view = form->dxdbgDetail->view();
        view->setFocus();
        type(item);
        press(Qt::Key_Return);
        for (int i = 0; i < 20 && form->dxdbgDetail->currentColumn() != S("Qty"); ++i) {
            press(Qt::Key_Tab);
        }
        ASSERT_EQ(form->dxdbgDetail->currentColumn(), S("Qty"));
        type("2");
        press(Qt::Key_Return);
        ASSERT_EQ(form->dxdbgDetail->recordCount(), 1);
    }

    // A document of the contact without a discount, its line typed and
    // 10 typed into Discount %, Tab going on to the amount it gives.
    void tenPercent(db::Currency* amount) {
        chooseContact(GetParam().party);
        typeLine();
        widgets::MoneyEdit* disc = ceDisc();
        ASSERT_NE(disc, nullptr);
        clickInto(disc);
        type("10");
        press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), ceDiscount());
        *amount = ceDiscount()->value();
        ASSERT_LT(*amount, db::Currency());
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
    // The first line's discount as the save stored it.
    double storedLineDiscount() {
        return scalar(S("SELECT Discount FROM %1Detail WHERE DocNo = (SELECT max(DocNo) FROM %1) "
                        "ORDER BY Num LIMIT 1")
                          .arg(S(GetParam().table)));
    }
    double documents() { return scalar(S("SELECT count(*) FROM %1").arg(S(GetParam().table))); }
    // A value of the first line being entered.
    db::Currency lineValue(const char* field) {
        db::DataSet& lines = dm().tblDocDetails;
        return lines.valueAt(0, lines.fieldIndex(S(field))).value<db::Currency>();
    }
    // The cursor on the first line's `column`, the lines focused, as a
    // click would leave them.
    void goTo(const char* column) {
        form->dxdbgDetail->setCurrentSourceRow(0);
        form->dxdbgDetail->setCurrentColumn(S(column));
        form->dxdbgDetail->view()->setFocus();
        QCoreApplication::processEvents();
    }

    TDocumentFrame* form = nullptr;
};

// -5 typed into Discount % is refused as it is typed and again at Tab,
// which stays in the box: the box keeps 10, the discount stays a discount
// and the document saves with it.
TEST_P(FooterDiscountTest, ANegativeDiscountPercentIsRefusedWhereItIsTyped) {
    db::Currency amount;
    ASSERT_NO_FATAL_FAILURE(tenPercent(&amount));
    widgets::MoneyEdit* disc = ceDisc();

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

// Above 100 the same, as each text turns into one: the box goes back to
// the 10 it held (not to the 12 of 125 on the way), Tab stays, and the
// document saves with 10. 100, the whole, is taken: the discount is the
// gross, the net 0.
TEST_P(FooterDiscountTest, ADiscountPercentAboveAHundredIsRefusedWhereItIsTyped) {
    db::Currency amount;
    ASSERT_NO_FATAL_FAILURE(tenPercent(&amount));
    widgets::MoneyEdit* disc = ceDisc();
    const db::Currency gross = lineValue("ExtPrice");

    for (const char* typed : {"125", "100.0001", "1000"}) {
        SCOPED_TRACE(typed);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), disc);
        type(typed);
        EXPECT_EQ(status(), kAbove);
        EXPECT_EQ(disc->value(), testsupport::money("10"));
        EXPECT_EQ(ceDiscount()->value(), amount);
        press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), disc);
        EXPECT_EQ(disc->text(), S("10"));
        EXPECT_EQ(disc->selectedText(), S("10"));
        EXPECT_EQ(status(), kAbove);
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
        press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), ceDiscount());
        EXPECT_EQ(ceDiscount()->value(), amount);
    }
    save();
    EXPECT_EQ(stored("Discount"), 10);
    EXPECT_EQ(stored("Discount$"), amount.toDouble());

    // The whole.
    form->tbNew->trigger();
    chooseContact(GetParam().party);
    typeLine();
    clickInto(disc);
    type("100");
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ceDiscount());
    EXPECT_EQ(ceDiscount()->value(), -gross);
    save();
    EXPECT_EQ(stored("Discount"), 100);
    EXPECT_EQ(stored("Discount$"), -gross.toDouble());
    EXPECT_EQ(stored("NetTotal"), 0);
}

// A discount amount typed beyond the gross sets a Discount % above 100:
// the save refuses it and stores nothing; put within the gross, it saves.
TEST_P(FooterDiscountTest, ADiscountAmountBeyondTheGrossIsNotSaved) {
    chooseContact(GetParam().party);
    typeLine();
    const db::Currency gross = lineValue("ExtPrice");
    clickInto(ceDiscount());
    type("20");
    press(Qt::Key_Tab);
    ASSERT_EQ(ceDiscount()->value(), testsupport::money("-20"));
    const double before = documents();
    press(Qt::Key_S, Qt::AltModifier);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().text,
              S("The discount of 20.00 is more than the gross total of %1: it would turn the sale "
                "into a payment. Please change the Discount % or the Discount.")
                  .arg(gross.format(QLocale(), 2)));
    EXPECT_EQ(frm->RecordMode, rmNew);
    EXPECT_EQ(documents(), before);
    // The focus on the amount, selected for typing over.
    EXPECT_EQ(QApplication::focusWidget(), ceDiscount());
    EXPECT_EQ(ceDiscount()->selectedText(), S("-20"));

    boxes.clear();
    type("1");
    press(Qt::Key_Tab);
    save();
    EXPECT_EQ(stored("Discount$"), -1);
}

// A contact stored with -5 or with 150 is told about when chosen: the
// document keeps no discount, and saves.
TEST_P(FooterDiscountTest, AContactStoredWithADiscountOutsideZeroToAHundredIsToldAndNotTaken) {
    const struct {
        const char* contact;
        const char* refusal;
        double discount;
    } stored_[] = {{GetParam().negative, GetParam().refusal, -5},
                   {GetParam().above, GetParam().aboveRefusal, 150}};
    for (const auto& c : stored_) {
        SCOPED_TRACE(c.contact);
        if (frm->RecordMode != rmNew) {
            form->tbNew->trigger();
        }
        boxes.clear();
        chooseContact(c.contact);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last(), (os::ShownMessage{MessageKind::Information, S(c.refusal)}));
        EXPECT_EQ(ceDisc()->value(), db::Currency());
        typeLine();
        EXPECT_EQ(ceDiscount()->value(), db::Currency());
        boxes.clear();
        save();
        EXPECT_EQ(stored("Discount"), 0);
        EXPECT_EQ(stored("Discount$"), 0);
        EXPECT_EQ(scalar(S("SELECT Discount FROM Contact WHERE ID = '%1'").arg(S(c.contact))),
                  c.discount);
    }
}

// A line's Discount % cell refuses what is below 0 or above 100 as the
// footer does: the text stays in the cell, told, and the line keeps its
// discount and amount until Escape; 100 is taken, the line's amount 0.
TEST_P(FooterDiscountTest, ALinesDiscountOutsideZeroToAHundredIsRefusedWhereItIsTyped) {
    chooseContact(GetParam().party);
    typeLine();
    const db::Currency ext = lineValue("ExtPrice");
    ASSERT_GT(ext, db::Currency());
    const struct {
        const char* typed;
        const QString& refusal;
    } cases[] = {{"125", kAbove}, {"100.0001", kAbove}, {"-5", kRefusal}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        goTo("Discount");
        type(c.typed);
        press(Qt::Key_Tab);
        EXPECT_TRUE(form->dxdbgDetail->isEditing());
        EXPECT_EQ(form->dxdbgDetail->currentColumn(), S("Discount"));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), S(c.typed));
        EXPECT_EQ(status(), c.refusal);
        EXPECT_EQ(lineValue("Discount"), db::Currency());
        EXPECT_EQ(lineValue("ExtPrice"), ext);
        press(Qt::Key_Escape);
        EXPECT_FALSE(form->dxdbgDetail->isEditing());
    }
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();

    goTo("Discount");
    type("100");
    press(Qt::Key_Tab);
    EXPECT_NE(form->dxdbgDetail->currentColumn(), S("Discount"));
    EXPECT_EQ(lineValue("Discount"), testsupport::money("100"));
    EXPECT_EQ(lineValue("ExtPrice"), db::Currency());
    save();
    EXPECT_EQ(storedLineDiscount(), 100);
}

// An item stored with a discount of 150 is priced on a line without it,
// the user told once the line has its item; the document saves so.
TEST_P(FooterDiscountTest, AnItemStoredWithADiscountAboveAHundredIsToldAndNotTaken) {
    chooseContact(GetParam().party);
    typeLine("B2");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last(),
              (os::ShownMessage{MessageKind::Information, S(GetParam().itemRefusal)}));
    EXPECT_EQ(lineValue("Discount"), db::Currency());
    EXPECT_GT(lineValue("ExtPrice"), db::Currency());
    boxes.clear();
    save();
    EXPECT_EQ(storedLineDiscount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FooterDiscountTest,
    ::testing::Values(FooterKind{"Receive", "miReceive", 6, "Receive", "V1", "V2", kVendorRefusal,
                                 "V3", kVendorAboveRefusal, kPurchaseItemRefusal},
                      FooterKind{"Quotation", "miQuotation", 22, "Quotation", "C1", "C2",
                                 kCustomerRefusal, "C3", kCustomerAboveRefusal, kSalesItemRefusal},
                      FooterKind{"Invoice", "miInvoice", 9, "Invoice", "C1", "C2", kCustomerRefusal,
                                 "C3", kCustomerAboveRefusal, kSalesItemRefusal},
                      FooterKind{"PurchaseOrder", "miPurchaseOrder", 20, "Purchase", "V1", "V2",
                                 kVendorRefusal, "V3", kVendorAboveRefusal, kPurchaseItemRefusal}),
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

TEST_P(CardDiscountTest, ADiscountPercentOutsideZeroToAHundredIsRefusedWhereItIsTyped) {
    TfrmContactMtn* card = openCard(0);
    ASSERT_NE(card, nullptr);
    clickInto(card->ceDiscount);
    const struct {
        const char* typed;
        const QString& refusal;
    } cases[] = {{"-5", kRefusal}, {"150", kAbove}, {"100.0001", kAbove}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_EQ(QApplication::focusWidget(), card->ceDiscount);
        ASSERT_EQ(card->ceDiscount->selectedText(), S("0"));
        type(c.typed);
        EXPECT_EQ(status(), c.refusal);
        EXPECT_EQ(card->ceDiscount->value(), db::Currency());
        press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), card->ceDiscount);
        EXPECT_EQ(card->ceDiscount->value(), db::Currency());
        EXPECT_EQ(card->ceDiscount->selectedText(), S("0"));
        EXPECT_EQ(status(), c.refusal);
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();

        // Enter, which saves the card, acts on no refused figure: the box
        // takes it back, told, and nothing is saved.
        type(c.typed);
        card->edName->setText(card->edName->text() + S("x"));
        press(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), card->ceDiscount);
        EXPECT_EQ(card->ceDiscount->selectedText(), S("0"));
        EXPECT_EQ(status(), c.refusal);
        EXPECT_EQ(scalar(S("SELECT count(*) FROM Contact WHERE Name LIKE '%x'")), 0);
        EXPECT_EQ(storedDiscount(0), 0);
    }

    // Typed over with 100, the whole, it goes on and is saved.
    type("100");
    press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), card->ceDiscount);
    press(Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    EXPECT_EQ(storedDiscount(0), 100);
}

// The card shows the -5 or the 150 stored and is not saved with it: Save
// says why and puts the focus on the discount; put right, it saves.
TEST_P(CardDiscountTest, ACardStoredWithADiscountOutsideZeroToAHundredIsNotSavedWithIt) {
    const struct {
        int row;
        const char* discount;
        const QString& refusal;
    } cards[] = {{1, "-5", kRefusal}, {2, "150", kAbove}};
    for (const auto& c : cards) {
        SCOPED_TRACE(c.discount);
        TfrmContactMtn* card = openCard(c.row);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->ceDiscount->value(), testsupport::money(c.discount));
        // The name changed, the discount left as it is.
        card->edName->setFocus();
        type("x");
        boxes.clear();
        press(Qt::Key_S, Qt::AltModifier);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last(), (os::ShownMessage{MessageKind::Information, c.refusal}));
        EXPECT_EQ(QApplication::focusWidget(), card->ceDiscount);
        EXPECT_EQ(card->pcDetails->currentWidget(), card->tsBillingInfo);
        EXPECT_EQ(storedDiscount(c.row), testsupport::money(c.discount).toDouble());

        boxes.clear();
        type("2");
        press(Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
        EXPECT_EQ(storedDiscount(c.row), 2);
        // Back to the list.
        card->tbCloseFileClick();
        ASSERT_FALSE(card->DetailsShown());
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, CardDiscountTest,
                         ::testing::Values(ContactCard{"Customer", "miCustomer", 2, "C"},
                                           ContactCard{"Vendor", "miVendor", 3, "V"}),
                         [](const ::testing::TestParamInfo<ContactCard>& info) {
                             return std::string(info.param.name);
                         });

// ------------------------------------------------------------ the item

// The item card's two discounts refuse, each in its own words, what is
// below 0 or above 100 as it is typed, Tab staying; 100 is taken and saved.
TEST_F(DiscountPercentWindows, AnItemCardRefusesADiscountOutsideZeroToAHundredWhereItIsTyped) {
    action("miItem")->trigger();
    auto* card = frm->Switcher().FormAs<TfrmItemMtn>(1);
    ASSERT_NE(card, nullptr) << boxes.last().text.toStdString();
    press(Qt::Key_Return);  // the card of A1, the first of the list
    ASSERT_TRUE(card->DetailsShown());
    ASSERT_EQ(card->edItemID->text(), S("A1"));
    card->pcDetails->setCurrentWidget(card->tsGeneral);

    const struct {
        widgets::MoneyEdit* box;
        const char* column;
        const char* caption;
    } boxes_[] = {{card->cePurDiscount, "PurDiscount", "Purchase Discount %"},
                  {card->ceSlsDiscount, "SlsDiscount", "Sales Discount %"}};
    for (const auto& b : boxes_) {
        SCOPED_TRACE(b.caption);
        const struct {
            const char* typed;
            QString refusal;
        } cases[] = {
            {"101",
             S("The %1 cannot be above 100: a discount of more than the whole would turn the sale "
               "into a payment. Please enter 100 or less.")
                 .arg(S(b.caption))},
            {"-1", S("The %1 cannot be below 0: a negative discount would add to the total instead "
                     "of taking from it. Please enter 0 or more.")
                       .arg(S(b.caption))},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            clickInto(b.box);
            type(c.typed);
            EXPECT_EQ(status(), c.refusal);
            press(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), b.box);
            EXPECT_EQ(b.box->value(), db::Currency());
            EXPECT_EQ(status(), c.refusal);
            press(Qt::Key_Tab);  // left as it was, Tab goes on
            EXPECT_NE(QApplication::focusWidget(), b.box);
        }
        clickInto(b.box);
        type("100");
        press(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), b.box);
        EXPECT_EQ(b.box->value(), testsupport::money("100"));
    }
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    press(Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    EXPECT_EQ(scalar(S("SELECT PurDiscount FROM Item WHERE ItemID = 'A1'")), 100);
    EXPECT_EQ(scalar(S("SELECT SlsDiscount FROM Item WHERE ItemID = 'A1'")), 100);
}

}  // namespace
