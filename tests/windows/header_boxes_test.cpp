// The boxes of a document's header as a fast typist leaves them: straight
// to a window command (its key, its button, a question's Yes) with the
// caret still in the box. What the box shows is what the command takes;
// what it cannot take is refused there, told, and kept for the user to put
// right.

#include "platform/widgets/date_edit.h"
#include "tests/windows/document_fixture.h"

#include <QDateEdit>
#include <QSignalSpy>

namespace {

// How the user saves with the caret still in a header box.
enum class SaveWay { AltS, SaveClicked, YesToListsQuestion };

const char* wayName(SaveWay way) {
    switch (way) {
        case SaveWay::AltS:
            return "Alt+S";
        case SaveWay::SaveClicked:
            return "Save clicked";
        case SaveWay::YesToListsQuestion:
            return "List clicked, Yes";
    }
    return "";
}

class HeaderBoxesTest : public DocumentWindowTest {
  protected:
    widgets::LookupCombo* contact() const {
        return form->pnlDocument->findChild<widgets::LookupCombo*>(S("rxdblkContact"));
    }
    widgets::DateEdit* date() const {
        return qobject_cast<widgets::DateEdit*>(
            form->pnlDocument->findChild<QDateEdit*>(S("dtpDate")));
    }
    // A click into a box, as the user moves there with the mouse.
    static void clickInto(QWidget* box) {
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible()) << box->objectName().toStdString();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QCoreApplication::processEvents();
    }
    void saveBy(SaveWay way) {
        switch (way) {
            case SaveWay::AltS:
                press(Qt::Key_S, Qt::AltModifier);
                break;
            case SaveWay::SaveClicked:
                QTest::mouseClick(form->tbarMain->widgetForAction(form->tbSaveClose),
                                  Qt::LeftButton);
                break;
            case SaveWay::YesToListsQuestion:
                boxes.answer(MessageResult::Yes);
                QTest::mouseClick(form->tbarMain->widgetForAction(form->tbCloseFile),
                                  Qt::LeftButton);
                break;
        }
        QCoreApplication::processEvents();
    }
    // A new receipt from V1 with a line typed, the caret clicked into its
    // date box.
    void receiptIntoItsDate() {
        form = enter("miReceive", 6);
        ASSERT_NE(form, nullptr);
        form->tbNew->trigger();
        ASSERT_TRUE(contact()->setKeyValue(S("V1")));
        view()->setFocus();
        typeLine("A1", "2");
        clickInto(date());
        ASSERT_EQ(QApplication::focusWidget(), date());
    }
    double count(const char* table) { return scalar(S("SELECT count(*) FROM %1").arg(S(table))); }
    QVariant newest(const char* table, const char* column) {
        return dm().InvDatabase.scalar(
            S("SELECT %1 FROM %2 ORDER BY DocNo DESC LIMIT 1").arg(S(column), S(table)));
    }
};

// The kinds whose header takes one contact of a fixed type, each its own
// header table.
class HeaderContactTest : public HeaderBoxesTest,
                          public ::testing::WithParamInterface<DocumentKind> {};

std::vector<DocumentKind> contactKinds() {
    std::vector<DocumentKind> kinds;
    for (const DocumentKind& k : typedKinds()) {
        if (*k.party != '\0' && k.partyType < 0) {
            kinds.push_back(k);
        }
    }
    return kinds;
}

// The contact's ID typed into the header, and the document saved at once
// by Alt+S, by the Save button or by Yes to List's question: the document
// is saved to that contact, though none of these leaves the box.
TEST_P(HeaderContactTest, AContactTypedIntoTheHeaderIsTheOneSaved) {
    const DocumentKind& k = GetParam();
    // The header tables whose names are not the kind's own.
    const std::string name = k.name;
    const char* table = name == "SalesOrder"      ? "Sales"
                        : name == "PurchaseOrder" ? "Purchase"
                        : name == "DeliveryOrder" ? "DO"
                                                  : k.name;
    {
        for (SaveWay way : {SaveWay::AltS, SaveWay::SaveClicked, SaveWay::YesToListsQuestion}) {
            SCOPED_TRACE(wayName(way));
            form = enter(k.command, k.module);
            ASSERT_NE(form, nullptr);
            form->tbNew->trigger();
            view()->setFocus();
            typeLine("A1", "2");
            const double before = count(table);

            clickInto(contact()->lineEdit());
            ASSERT_EQ(QApplication::focusWidget(), contact());
            QTest::keyClicks(QApplication::focusWidget(), S(k.party));
            ASSERT_EQ(contact()->currentText(), S(k.party));
            boxes.clear();
            saveBy(way);

            for (const auto& box : boxes.shown()) {
                if (box.text != S("Do you want to save the changes?")) {
                    ADD_FAILURE() << "refused: " << box.text.toStdString();
                }
            }
            EXPECT_EQ(count(table), before + 1);
            if (count(table) == before + 1) {
                EXPECT_EQ(newest(table, "ID").toString(), S(k.party));
            }
            if (frm->RecordMode == rmNew) {
                // Refused: dropped, for the next way.
                boxes.clear();
                boxes.answer(MessageResult::No);
                form->tbCloseFile->trigger();
            }
            boxes.clear();
        }
    }
}

// A contact ID that names no contact, typed into the header and left by
// Tab, is refused as a date box refuses a text that is no date: the user
// is told, and what was typed stays to be put right.
TEST_P(HeaderContactTest, AContactIdThatNamesNoneIsToldAndKept) {
    const DocumentKind& k = GetParam();
    {
        form = enter(k.command, k.module);
        ASSERT_NE(form, nullptr);
        form->tbNew->trigger();
        clickInto(contact()->lineEdit());
        ASSERT_EQ(QApplication::focusWidget(), contact());
        boxes.clear();
        QTest::keyClicks(QApplication::focusWidget(), S("ZZ9"));
        ASSERT_EQ(contact()->currentText(), S("ZZ9"));
        press(Qt::Key_Tab);

        const bool told = !boxes.shown().empty() || statusHint().contains(S("ZZ9"));
        EXPECT_TRUE(told) << "status bar: " << statusHint().toStdString();
        EXPECT_EQ(contact()->currentText(), S("ZZ9"));
        EXPECT_EQ(QApplication::focusWidget(), contact());
        boxes.clear();
        boxes.answer(MessageResult::No);
        form->tbCloseFile->trigger();
        boxes.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, HeaderContactTest, ::testing::ValuesIn(contactKinds()), kindName);

// Customers C80 and C90 in the invoice's list of customers.
class HeaderKeyElsewhereTest : public HeaderBoxesTest {
  protected:
    void addToCompany(db::Connection& c) override {
        testsupport::CompanyBuilder(c).contact(S("C"), S("C80")).contact(S("C"), S("C90"));
    }
};

// Customers and a vendor added on another workstation after the invoice's
// list of customers was read: a customer's ID typed into the Customer ID
// box and left by Tab is taken, also where the list completes it to
// another customer's (c9 typed, C90 offered), and the invoice is saved to
// it; a vendor's ID is refused as before, and a completion where the file
// holds no such key is taken as before.
TEST_F(HeaderKeyElsewhereTest, ACustomerAddedElsewhereIsTaken) {
    RegSettings().Inv_Issue = false;  // lines typed
    form = enter("miInvoice", 9);
    ASSERT_NE(form, nullptr);
    form->tbNew->trigger();
    view()->setFocus();
    typeLine("A1", "2");
    const double before = count("Invoice");
    struct Typed {
        const char* added;  // by the other workstation just before, as "type:ID"
        const char* typed;
        const char* offered;  // the text the box shows, completed
        const char* taken;    // null: refused
    };
    // Each contact is added just before it is typed: a list read again for
    // one case would hold the next one's too.
    const Typed cases[] = {
        {"V:V7", "V7", "V7", nullptr},  // a vendor's
        {nullptr, "c8", "c80", "C80"},  // no C8 in the file: completed
        {"C:C7", "C7", "C7", "C7"},
        {"C:C9", "c9", "c90", "C9"},
    };
    for (const Typed& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.added != nullptr) {
            // The other workstation.
            const QStringList added = S(c.added).split(QLatin1Char(':'));
            db::Connection other;
            other.open(path);
            testsupport::CompanyBuilder(other).contact(added[0], added[1]);
        }
        clickInto(contact()->lineEdit());
        ASSERT_EQ(QApplication::focusWidget(), contact());
        press(Qt::Key_A, Qt::ControlModifier);
        boxes.clear();
        type(c.typed);
        EXPECT_EQ(contact()->currentText().toUpper(), S(c.offered).toUpper());
        press(Qt::Key_Tab);
        if (c.taken == nullptr) {
            EXPECT_EQ(QApplication::focusWidget(), contact());
            EXPECT_EQ(contact()->currentText(), S(c.typed));
            const bool told = !boxes.shown().empty() || statusHint().contains(S(c.typed));
            EXPECT_TRUE(told) << "status bar: " << statusHint().toStdString();
            EXPECT_TRUE(contact()->keyValue().isNull());
            continue;
        }
        EXPECT_NE(QApplication::focusWidget(), contact());
        EXPECT_EQ(contact()->keyValue().toString(), S(c.taken));
        EXPECT_EQ(contact()->currentText(), S(c.taken));
    }

    boxes.clear();
    form->tbSaveClose->trigger();
    for (const auto& box : boxes.shown()) {
        ADD_FAILURE() << "told: " << box.text.toStdString();
    }
    // Read afresh, as another workstation reads it.
    db::Connection file;
    file.open(path);
    EXPECT_EQ(file.scalar(S("SELECT count(*) FROM Invoice")).toDouble(), before + 1);
    EXPECT_EQ(file.scalar(S("SELECT ID FROM Invoice ORDER BY DocNo DESC LIMIT 1")).toString(),
              S("C9"));
}

// Customers and a vendor added on another workstation after the invoice's
// list of customers was read: the Customer ID list dropped down shows the
// customers, not the vendor, without File > Refresh Database and before
// any of them was typed, and the customer picked from it by the keyboard
// is the invoice's.
TEST_F(HeaderKeyElsewhereTest, ADroppedDownListShowsTheCustomersAddedElsewhere) {
    RegSettings().Inv_Issue = false;  // lines typed
    form = enter("miInvoice", 9);
    ASSERT_NE(form, nullptr);
    form->tbNew->trigger();
    clickInto(contact()->lineEdit());
    ASSERT_EQ(QApplication::focusWidget(), contact());
    {
        // The other workstation.
        db::Connection other;
        other.open(path);
        testsupport::CompanyBuilder(other).contact(S("C"), S("C7")).contact(S("V"), S("V7"));
    }
    press(Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* list = contact()->view();
    ASSERT_TRUE(list->isVisible());
    const int id = contact()->columnOf(S("ID"));
    QStringList listed;
    for (int r = 0; r < list->model()->rowCount(); ++r) {
        listed << list->model()->index(r, id).data().toString();
    }
    EXPECT_TRUE(listed.contains(S("C7"))) << listed.join(S(" ")).toStdString();
    EXPECT_FALSE(listed.contains(S("V7")));
    for (int r = 0; r < listed.size() && list->currentIndex().siblingAtColumn(id).data() != S("C7");
         ++r) {
        press(Qt::Key_Down);
    }
    press(Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(contact()->keyValue().toString(), S("C7"));
    EXPECT_EQ(contact()->currentText(), S("C7"));
}

// A date typed into the header, and the program closed at once (the
// window's close button) with Yes to "Do you want to save the changes?":
// the document saved is dated as typed, not as the box held it before.
TEST_F(HeaderBoxesTest, ClosingTheProgramSavesTheDateBeingTyped) {
    ASSERT_NO_FATAL_FAILURE(receiptIntoItsDate());
    const double before = count("Receive");
    const QDate wanted(2025, 1, 15);
    ASSERT_NE(wanted, date()->date());
    QTest::keyClicks(date(), QLocale().toString(wanted, date()->displayFormat()));
    ASSERT_TRUE(date()->isTyping());

    boxes.answer(MessageResult::Yes);
    EXPECT_TRUE(frm->close());
    // The company file is closed: read it afresh.
    db::Connection file;
    file.open(path);
    EXPECT_EQ(file.scalar(S("SELECT count(*) FROM Receive")).toDouble(), before + 1);
    EXPECT_EQ(file.scalar(S("SELECT TranDate FROM Receive ORDER BY DocNo DESC LIMIT 1")).toDate(),
              wanted);
}

// A text that is no date, left in the header's date box when the program
// is closed and Yes answered: the save is refused as the box refuses the
// text, the program stays open with the text for the user to put right,
// and nothing is written.
TEST_F(HeaderBoxesTest, ClosingTheProgramRefusesADateThatIsNoDate) {
    ASSERT_NO_FATAL_FAILURE(receiptIntoItsDate());
    const double before = count("Receive");
    QTest::keyClicks(date(), S("31/02/2025"));
    ASSERT_TRUE(date()->isTyping());

    boxes.answer(MessageResult::Yes);
    EXPECT_FALSE(frm->close());
    EXPECT_TRUE(frm->isVisible());
    // Read afresh: a wrongful close has closed the company file.
    db::Connection file;
    file.open(path);
    EXPECT_EQ(file.scalar(S("SELECT count(*) FROM Receive")).toDouble(), before);
    if (frm->isVisible()) {
        EXPECT_EQ(frm->RecordMode, rmNew);
        EXPECT_EQ(date()->text(), S("31/02/2025"));
    }
}

// Two location boxes each left with a text that names no location, and the
// document saved by Alt+S: the save is refused for the first, the caret
// goes there, and the status bar tells of that box's text too, not of the
// second box's, which the caret's move leaves.
TEST_F(HeaderBoxesTest, ARefusedSaveTellsOfTheBoxTheCaretIsIn) {
    form = enter("miTransfer", 8);
    ASSERT_NE(form, nullptr);
    form->tbNew->trigger();
    auto* from = form->pnlDocument->findChild<widgets::LookupCombo*>(S("rxdblkLocFrom"));
    auto* to = form->pnlDocument->findChild<widgets::LookupCombo*>(S("rxdblkLocTo"));
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    clickInto(from->lineEdit());
    QTest::keyClicks(QApplication::focusWidget(), S("ZZ"));
    clickInto(to->lineEdit());
    ASSERT_EQ(QApplication::focusWidget(), to);
    QTest::keyClicks(QApplication::focusWidget(), S("YY"));
    boxes.clear();
    saveBy(SaveWay::AltS);

    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.last().text, S("\"ZZ\" is not in the list."));
    EXPECT_EQ(QApplication::focusWidget(), from);
    EXPECT_EQ(from->currentText(), S("ZZ"));
    EXPECT_EQ(to->currentText(), S("YY"));
    EXPECT_FALSE(statusHint().contains(S("YY"))) << statusHint().toStdString();
    boxes.clear();
    boxes.answer(MessageResult::No);
    form->tbCloseFile->trigger();
    boxes.clear();
}

}  // namespace
