// A number typed is read as the locale writes numbers, or by its only
// reading, wherever it is typed: a line's cell, a card's box, a document's
// footer. A text that is no number is refused with a word and kept where it
// was typed; nothing is made of a part of it, and nothing is stored.

#include "master/contact_form.h"
#include "tests/support/typed_number_cases.h"
#include "tests/windows/document_fixture.h"

namespace {

using os::MessageKind;
using testsupport::kTypedNumbers;
using testsupport::ReadAs;
using testsupport::TypedNumberCase;

class TypedNumbersTest : public DocumentWindowTest {
  protected:
    // A new document of the module `command` for the contact `party`, its
    // first line A1 with the quantity `qty` typed, the cursor left there.
    void newDocument(const char* command, int module, const char* party, const char* qty) {
        if (form == nullptr) {
            form = enter(command, module);
        }
        ASSERT_NE(form, nullptr);
        form->tbNew->trigger();
        ASSERT_EQ(frm->RecordMode, rmNew);
        chooseParty(DocumentKind{command, command, module, true, false, party});
        view()->setFocus();
        type("A1");
        press(Qt::Key_Return);
        tabTo("Qty");
        type(qty);
    }
    // A click into `w`, as the user goes to a box: its text is selected.
    static void clickInto(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
        QCoreApplication::processEvents();
    }
    // Alt+S, as the user saves.
    void save() {
        boxes.clear();
        press(Qt::Key_S, Qt::AltModifier);
    }
    // Said once, at the save: `typed` is not a number.
    void expectToldNotANumber(const char* typed) {
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last(), (os::ShownMessage{MessageKind::Information,
                                                  S("\"%1\" is not a number.").arg(S(typed))}));
    }
    // The box with the focus put right with `text`, and saved.
    void putRightAndSave(const char* text) {
        auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(box, nullptr);
        box->selectAll();
        type(text);
        save();
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
    }
    double stored(const char* table, const char* column) {
        return scalar(
            S("SELECT \"%1\" FROM %2 ORDER BY DocNo DESC LIMIT 1").arg(S(column), S(table)));
    }
    int count(const char* table) { return int(scalar(S("SELECT count(*) FROM %1").arg(S(table)))); }

    // The card of the first contact of the list of `command`, on its
    // billing page.
    TfrmContactMtn* openCard(const char* command, int module) {
        action(command)->trigger();
        auto* card = frm->Switcher().FormAs<TfrmContactMtn>(module);
        EXPECT_NE(card, nullptr) << boxes.last().text.toStdString();
        if (card != nullptr) {
            press(Qt::Key_Return);
            EXPECT_TRUE(card->DetailsShown());
            card->pcDetails->setCurrentWidget(card->tsBillingInfo);
        }
        return card;
    }
};

bool isPercentage(const QString& read) {
    return !read.isEmpty() && read.toDouble() >= 0 && read.toDouble() <= 100;
}

// A receipt's line: the quantity and the unit cost typed, the receipt
// saved, the line's stored figures checked. A text that is no number keeps
// its cell open with the text there, and the save stops at it with the
// cell's word.
TEST_F(TypedNumbersTest, ALinesCellsReadTheTypedNumber) {
    for (const TypedNumberCase& typed : kTypedNumbers) {
        SCOPED_TRACE(typed.typed);
        const QString read = ReadAs(typed);
        // A receipt takes a quantity above 0 only: a negative number is
        // typed as a cost alone.
        const bool quantity = !read.isEmpty() && !read.startsWith(u'-');
        newDocument("miReceive", 6, "V1", quantity ? typed.typed : "2");
        tabTo("UnitCost");
        type(typed.typed);
        const int saved = count("ReceiveDetail");
        save();
        if (read.isEmpty()) {
            expectToldNotANumber(typed.typed);
            EXPECT_EQ(count("ReceiveDetail"), saved);
            EXPECT_EQ(frm->RecordMode, rmNew);
            EXPECT_EQ(column(), S("UnitCost"));
            auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->text(), S(typed.typed));
            putRightAndSave("3");
            EXPECT_EQ(stored("ReceiveDetail", "UCost"), 3);
            continue;
        }
        if (!quantity) {
            // A receipt takes no cost below 0: the line holds the cost
            // read, and the save refuses it; put right, it saves.
            EXPECT_EQ(bufferValue(0, "UPrice").toDouble(), read.toDouble());
            EXPECT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(count("ReceiveDetail"), saved);
            form->dxdbgDetail->setCurrentColumn(S("UnitCost"));
            view()->setFocus();
            type("3");
            save();
            EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
            EXPECT_EQ(stored("ReceiveDetail", "UCost"), 3);
            continue;
        }
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
        ASSERT_EQ(count("ReceiveDetail"), saved + 1);
        EXPECT_EQ(stored("ReceiveDetail", "UCost"), read.toDouble());
        EXPECT_EQ(stored("ReceiveDetail", "Qty"), read.toDouble());
    }
}

// A card's money boxes: the customer's Credit Limit, and its Discount %
// where the number is a percentage, typed and saved with Alt+S. A text
// that is no number stops the save with its word, kept in its box.
TEST_F(TypedNumbersTest, ACardsBoxesReadTheTypedNumber) {
    TfrmContactMtn* card = openCard("miCustomer", 2);
    ASSERT_NE(card, nullptr);
    const auto storedOf = [this](const char* column) {
        return scalar(S("SELECT %1 FROM Contact WHERE ID = 'C1'").arg(S(column)));
    };
    for (const TypedNumberCase& typed : kTypedNumbers) {
        SCOPED_TRACE(typed.typed);
        const QString read = ReadAs(typed);
        const double limit = storedOf("CreditLimit");
        const double discount = storedOf("Discount");
        clickInto(card->ceCreditLimit);
        type(typed.typed);
        if (isPercentage(read)) {
            clickInto(card->ceDiscount);
            type(typed.typed);
        }
        save();
        if (read.isEmpty()) {
            expectToldNotANumber(typed.typed);
            EXPECT_EQ(QApplication::focusWidget(), card->ceCreditLimit);
            EXPECT_EQ(card->ceCreditLimit->text(), S(typed.typed));
            EXPECT_EQ(storedOf("CreditLimit"), limit);
            putRightAndSave("3");
            EXPECT_EQ(storedOf("CreditLimit"), 3);
            continue;
        }
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
        EXPECT_EQ(storedOf("CreditLimit"), read.toDouble());
        EXPECT_EQ(storedOf("Discount"), isPercentage(read) ? read.toDouble() : discount);
    }
}

// A document's footer: a quotation's Shipment & Handling, and its Discount
// % where the number is a percentage, typed and saved with Alt+S.
TEST_F(TypedNumbersTest, AFootersBoxesReadTheTypedNumber) {
    for (const TypedNumberCase& typed : kTypedNumbers) {
        SCOPED_TRACE(typed.typed);
        const QString read = ReadAs(typed);
        newDocument("miQuotation", 22, "C1", "2");
        press(Qt::Key_Return);
        auto* shipping = form->pnlDocument->findChild<widgets::MoneyEdit*>(S("ceShpCost"));
        auto* disc = form->pnlDocument->findChild<widgets::MoneyEdit*>(S("ceDisc"));
        ASSERT_TRUE(shipping != nullptr && disc != nullptr);
        if (isPercentage(read)) {
            clickInto(disc);
            type(typed.typed);
        }
        clickInto(shipping);
        type(typed.typed);
        const int saved = count("Quotation");
        save();
        if (read.isEmpty()) {
            expectToldNotANumber(typed.typed);
            EXPECT_EQ(QApplication::focusWidget(), shipping);
            EXPECT_EQ(shipping->text(), S(typed.typed));
            EXPECT_EQ(count("Quotation"), saved);
            EXPECT_EQ(frm->RecordMode, rmNew);
            putRightAndSave("3");
            EXPECT_EQ(stored("Quotation", "ShpCost"), 3);
            continue;
        }
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
        ASSERT_EQ(count("Quotation"), saved + 1);
        EXPECT_EQ(stored("Quotation", "ShpCost"), read.toDouble());
        EXPECT_EQ(stored("Quotation", "Discount"), isPercentage(read) ? read.toDouble() : 0);
    }
}

// A phone number typed into the vendor card's Discount %: no key is
// dropped to leave another number; Tab stays on the text, told; Save says
// why and stores nothing; put right, the card saves.
TEST_F(TypedNumbersTest, APhoneNumberInADiscountIsRefusedAndKept) {
    TfrmContactMtn* card = openCard("miVendor", 3);
    ASSERT_NE(card, nullptr);
    clickInto(card->ceDiscount);
    type("555-0300");
    EXPECT_EQ(card->ceDiscount->text(), S("555-0300"));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), card->ceDiscount);
    EXPECT_EQ(card->ceDiscount->text(), S("555-0300"));
    EXPECT_EQ(card->ceDiscount->selectedText(), S("555-0300"));
    EXPECT_EQ(statusHint(), S("\"555-0300\" is not a number."));

    // The name changed too: nothing of the card is saved.
    card->edName->setText(card->edName->text() + S("x"));
    save();
    expectToldNotANumber("555-0300");
    EXPECT_EQ(QApplication::focusWidget(), card->ceDiscount);
    EXPECT_EQ(card->ceDiscount->text(), S("555-0300"));
    EXPECT_EQ(scalar(S("SELECT Discount FROM Contact WHERE ID = 'V1'")), 0);
    EXPECT_EQ(scalar(S("SELECT count(*) FROM Contact WHERE Name LIKE '%x'")), 0);

    putRightAndSave("5");
    EXPECT_EQ(scalar(S("SELECT Discount FROM Contact WHERE ID = 'V1'")), 5);
    EXPECT_EQ(scalar(S("SELECT count(*) FROM Contact WHERE Name LIKE '%x'")), 1);
}

}  // namespace
