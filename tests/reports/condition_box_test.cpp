/*
 * Drives a condition editor through its own widgets and commands, then checks the condition list,
 * the generated text and the change notices. A shared fixture supplies a box with five fields, a
 * notice counter and a scripted message service that records what would be shown to the user. The
 * tests cover choosing fields and conditions, nesting, locale-dependent number entry, and saving
 * and restoring sets. Refused loads must leave the conditions as they were and report through the
 * message service.
 */
#include "reports/condition_box.h"

#include "platform/os/message_service.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

namespace {

using namespace criteria;
using C = Category;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Internal names differ from labels, as in Qty and Quantity, so a test can tell which one reaches
// the text. Type also has a pick list pairing each label with a stored code.
ConditionFields fields() {
    return {S("Doc"),
            {{S("Name"), S("Name"), C::Text, {}},
             {S("Qty"), S("Quantity"), C::Number, {}},
             {S("Day"), S("Date"), C::Date, {}},
             {S("Notes"), S("Address"), C::Memo, {}},
             {S("Type"), S("Type"), C::Text, {{S("Customer "), S("C")}, {S("Vendor "), S("V")}}}}};
}

// Builds a fresh box for each test. The message recorder is declared before the box, so it exists
// first and is destroyed last.
class ConditionEditor : public ::testing::Test {
  protected:
    ConditionEditor() {
        box.SetFields(fields());
        // Connected after the fields are set, so the counter starts at zero whatever the setup
        // emitted.
        QObject::connect(&box, &TConditionBox::conditionsChanged, [this] { ++notices; });
        // Slots are cleared through the class, not through one box, so nothing stored by an
        // earlier test is left for this one.
        TConditionBox::ForgetMemorySlots();
    }

    // Picks an entry of a combo box by its text, as the user does.
    static void pick(QComboBox* combo, const QString& text) {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // Qt emits activated only for user interaction, not for setCurrentIndex, so it has to be
        // sent by hand.
        emit combo->activated(index);
    }

    std::vector<int> indents() const {
        std::vector<int> list;
        for (const Condition& c : box.Conditions()) {
            list.push_back(c.indent);
        }
        return list;
    }

    os::ScriptedMessages boxes;
    TConditionBox box;
    int notices = 0;
};

TEST_F(ConditionEditor, OffersSortedFieldsAndTheirCategorysSortedConditions) {
    QStringList labels;
    for (int i = 0; i < box.cbField->count(); ++i) {
        labels << box.cbField->itemText(i);
    }
    EXPECT_EQ(labels, (QStringList{"Address", "Date", "Name", "Quantity", "Type"}));
    box.AddCondition();
    pick(box.cbField, S("Address"));
    QStringList captions;
    for (int i = 0; i < box.cbCondition->count(); ++i) {
        captions << box.cbCondition->itemText(i);
    }
    // Address is a memo field, which offers only the two emptiness checks, and those need no value
    // editor.
    EXPECT_EQ(captions, (QStringList{"is empty", "is not empty"}));
    EXPECT_FALSE(box.edValue1->isVisibleTo(&box));
    pick(box.cbField, S("Date"));
    EXPECT_EQ(box.cbCondition->itemText(0), S("between"));
    EXPECT_TRUE(box.edValue1->isVisibleTo(&box));
    EXPECT_TRUE(box.edValue2->isVisibleTo(&box));
    EXPECT_EQ(box.edValue1->Editor(), box.edValue1->edDate);
}

TEST_F(ConditionEditor, EachCommandIsOneNoticeAndTheTextFollows) {
    box.AddCondition();  // Address is empty
    EXPECT_EQ(notices, 1);
    pick(box.cbField, S("Quantity"));
    pick(box.cbCondition, S("more than"));
    box.edValue1->edNumber->setValue(2.5);
    EXPECT_EQ(box.ConditionText(), S("\"Doc\".\"Qty\" > 2.5"));
    const int before = notices;
    box.AddCondition();
    pick(box.cbField, S("Type"));
    pick(box.cbCondition, S("is (exactly)"));
    pick(box.edValue1->cbPick, S("Vendor "));
    pick(box.cbOperation, S("or"));
    // One notice for adding the condition and one for each of the four picks: 1 + 4 = 5.
    EXPECT_EQ(notices, before + 5);
    box.IndentCondition();
    // The operation box edits the current condition, so the first row must be selected before its
    // joining word is set.
    box.SetCurrentIndex(0);
    pick(box.cbOperation, S("or"));
    // The text uses the stored code V, while the tooltip below shows the label. The second row's
    // own "or" is left out because no condition follows it, and its indent of 1 produces the
    // brackets.
    EXPECT_EQ(box.ConditionText(), S("\"Doc\".\"Qty\" > 2.5 or (\"Doc\".\"Type\" = 'V')"));
    EXPECT_EQ(box.lstConditions->item(1)->toolTip(), S("Type is (exactly) Vendor "));

    const int cleared = notices;
    box.ClearConditions();
    EXPECT_EQ(notices, cleared + 1);
    EXPECT_EQ(box.ConditionText(), QString());
}

TEST_F(ConditionEditor, IndentsNestUnderTheConditionAboveOnly) {
    for (int i = 0; i < 4; ++i) {
        box.AddCondition();
    }
    box.SetCurrentIndex(0);
    box.IndentCondition();  // the first cannot be indented
    box.SetCurrentIndex(1);
    box.IndentCondition();
    box.IndentCondition();  // not two deeper than the one above
    box.SetCurrentIndex(2);
    box.IndentCondition();
    box.IndentCondition();
    // Row 1 stops at 1 because row 0 is at 0; row 2 can then reach 2, one deeper than row 1.
    EXPECT_EQ(indents(), (std::vector<int>{0, 1, 2, 0}));
    box.SetCurrentIndex(1);
    box.OutdentCondition();  // the one below follows out
    EXPECT_EQ(indents(), (std::vector<int>{0, 0, 1, 0}));
    box.SetCurrentIndex(1);
    box.DeleteCondition();
    // Deleting the second row leaves 0, 1, 0, which still obeys the limit of one step deeper than
    // the row above.
    EXPECT_EQ(indents(), (std::vector<int>{0, 1, 0}));
    EXPECT_FALSE(box.ConditionText().isEmpty());
}

TEST_F(ConditionEditor, NumbersAreTypedInTheUsersLocaleAndWrittenWithAPoint) {
    // The default locale is process-wide, so it is kept here and put back at the end. The check
    // before that is an EXPECT, which lets the restore run even when it fails.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TConditionBox german;
    german.SetFields(fields());
    german.AddCondition();
    pick(german.cbField, S("Quantity"));
    pick(german.cbCondition, S("equals"));
    german.edValue1->edNumber->setLocale(QLocale());
    german.edValue1->edNumber->clear();
    QTest::keyClicks(german.edValue1->edNumber, S("1234,5"));
    // Commits the typed characters as the spin box's value; the German comma is read as the
    // decimal sign, giving 1234.5.
    german.edValue1->edNumber->interpretText();
    EXPECT_EQ(german.ConditionText(), S("\"Doc\".\"Qty\" = 1234.5"));
    QLocale::setDefault(previous);
}

TEST_F(ConditionEditor, SetsTravelThroughFilesAndMemorySlots) {
    testsupport::TempDir dir;
    box.AddCondition();
    pick(box.cbField, S("Name"));
    pick(box.cbCondition, S("contains"));
    box.edValue1->edText->setText(S("o'neil"));
    // QLineEdit emits textEdited for typing but not for setText, so the signal is sent by hand to
    // imitate the user.
    emit box.edValue1->edText->textEdited(S("o'neil"));
    const std::vector<Condition> made = box.Conditions();
    const QString path = dir.file(S("set.json"));
    ASSERT_TRUE(box.SaveConditionSet(path));
    box.StoreInSlot(2);
    box.ClearConditions();

    ASSERT_TRUE(box.OpenConditionSet(path));
    EXPECT_EQ(box.Conditions(), made);
    box.ClearConditions();
    ASSERT_TRUE(box.RestoreSlot(2));
    EXPECT_EQ(box.Conditions(), made);
    EXPECT_TRUE(boxes.shown().empty());

    // A damaged file, or one for other fields, changes nothing.
    QFile damaged(dir.file(S("bad.json")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"format\": ");
    damaged.close();
    TConditionBox other;
    other.SetFields({S("Other"), {{S("Amount"), S("Amount"), C::Number, {}}}});
    // The first pass gives box the truncated file; the second gives other the valid file, whose
    // condition uses a Name field it does not have.
    for (TConditionBox* target : {&box, &other}) {
        const std::vector<Condition> before = target->Conditions();
        const int noticed = notices;
        // Emptied on each pass so that the count of one covers this load alone.
        boxes.clear();
        EXPECT_FALSE(target->OpenConditionSet(target == &box ? damaged.fileName() : path));
        EXPECT_EQ(target->Conditions(), before);
        EXPECT_EQ(notices, noticed);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last().kind, os::MessageKind::Error);
    }
    boxes.clear();
    // Slot 2 holds a condition on Name, which other lacks, and slot 4 was never filled; each
    // refusal shows one message.
    EXPECT_FALSE(other.RestoreSlot(2));
    EXPECT_FALSE(box.RestoreSlot(4));
    EXPECT_EQ(boxes.shown().size(), 2u);
}

}  // namespace
