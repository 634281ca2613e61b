#include "platform/widgets/lookup_combo.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "tests/platform/widgets/status_watch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Owners with an ID, a name and a column the drop-down leaves out.
class LookupComboTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model.setHorizontalHeaderLabels({S("Name"), S("ID"), S("Region")});
        for (const char* id : {"C1", "C2", "X9"}) {
            model.appendRow({new QStandardItem(S("Partner ") + S(id)), new QStandardItem(S(id)),
                             new QStandardItem(S("North"))});
        }
        combo.setLookup(&model, S("ID"), {S("ID"), S("Name")});
    }

    // What typing a text and leaving the box tells the box.
    void type(const char* text) {
        combo.lineEdit()->setText(S(text));
        emit combo.lineEdit()->textEdited(S(text));
        emit combo.lineEdit()->editingFinished();
    }

    QStandardItemModel model;
    widgets::LookupCombo combo;
};

TEST_F(LookupComboTest, APickedRowShowsItsKeyAndTellsItOnce) {
    QSignalSpy changed(&combo, &widgets::LookupCombo::keyChanged);
    EXPECT_TRUE(combo.keyValue().isNull());
    combo.setCurrentIndex(1);  // what a click in the drop-down does
    EXPECT_EQ(combo.keyValue(), S("C2"));
    EXPECT_EQ(combo.currentText(), S("C2"));
    EXPECT_EQ(combo.value(S("Name")), S("Partner C2"));
    EXPECT_EQ(changed.size(), 1);
    combo.setCurrentIndex(1);
    EXPECT_EQ(changed.size(), 1);

    // Only the listed columns drop down, as many rows as asked.
    combo.setDropDownRows(5);
    EXPECT_EQ(combo.maxVisibleItems(), 5);
    auto* list = qobject_cast<QTreeView*>(combo.view());
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isColumnHidden(0));
    EXPECT_FALSE(list->isColumnHidden(1));
    EXPECT_TRUE(list->isColumnHidden(2));
}

TEST_F(LookupComboTest, KeysAreSetAndTypedWithoutRegardToCaseAndOthersAreNotTaken) {
    QSignalSpy changed(&combo, &widgets::LookupCombo::keyChanged);
    const struct {
        const char* typed;
        const char* key;    // empty: nothing chosen
        const char* shown;  // what the box shows after
    } steps[] = {
        {"c1", "C1", "C1"},  // the stored spelling is shown
        // Not a key: the key stays what it was, the text stays to be put right.
        {"nobody", "C1", "nobody"},
        {"X9 ", "X9", "X9"},
        {"  ", "", ""},
        {"C", "", "C"},  // a part of a key is no key
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed);
        type(step.typed);
        EXPECT_EQ(combo.keyValue().toString(), S(step.key));
        EXPECT_EQ(combo.currentText(), S(step.shown));
    }
    EXPECT_EQ(changed.size(), 3);  // C1, X9, none

    EXPECT_TRUE(combo.setKeyValue(S("c2")));
    EXPECT_EQ(combo.keyValue(), S("C2"));
    EXPECT_FALSE(combo.setKeyValue(S("C3")));
    EXPECT_TRUE(combo.keyValue().isNull());
    EXPECT_EQ(combo.currentText(), QString());
    EXPECT_TRUE(combo.value(S("Name")).isNull());
    EXPECT_EQ(changed.size(), 5);
}

// A look-up box of C10, C1 and X9 (a longer key first) and a box after
// it, in a shown, active window.
class LookupComboKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        model.setHorizontalHeaderLabels({S("ID")});
        for (const char* id : {"C10", "C1", "X9"}) {
            model.appendRow(new QStandardItem(S(id)));
        }
        auto* layout = new QVBoxLayout(&window);
        combo = new widgets::LookupCombo(&window);
        combo->setLookup(&model, S("ID"));
        next = new QLineEdit(&window);
        layout->addWidget(combo);
        layout->addWidget(next);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QStandardItemModel model;
    QWidget window;
    widgets::LookupCombo* combo = nullptr;
    QLineEdit* next = nullptr;
};

// Typed and left by the keys, in a window: a key typed whole is that key
// even where the completion offers a longer one first in the list; a text
// that names no key keeps the focus and is told, Tab and Enter alike.
TEST_F(LookupComboKeys, AKeyTypedWholeIsTakenAndOtherTextIsToldAndKept) {
    widgetstest::StatusWatch status;
    window.installEventFilter(&status);
    const auto told = [&status] { return status.tips.isEmpty() ? QString() : status.tips.last(); };

    combo->setFocus();
    QTest::keyClicks(combo, S("c1"));
    QTest::keyClick(combo, Qt::Key_Tab);
    EXPECT_EQ(combo->keyValue(), S("C1"));
    EXPECT_EQ(QApplication::focusWidget(), next);

    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        status.tips.clear();
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo, S("zz"));
        QTest::keyClick(combo, key);
        EXPECT_EQ(QApplication::focusWidget(), combo);
        EXPECT_EQ(combo->currentText(), S("zz"));
        EXPECT_EQ(combo->keyValue(), S("C1"));
        EXPECT_EQ(told(), S("\"zz\" is not in the list."));
    }
    // Escape drops what was typed: the key shows again and Tab moves on.
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_EQ(combo->currentText(), S("C1"));
    QTest::keyClick(combo, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(combo->keyValue(), S("C1"));
}

TEST_F(LookupComboTest, TheChosenRowRemovedLeavesNothingChosen) {
    combo.setKeyValue(S("C2"));
    QSignalSpy changed(&combo, &widgets::LookupCombo::keyChanged);
    model.removeRow(0);  // another row: C2 stays chosen
    EXPECT_EQ(combo.keyValue(), S("C2"));
    model.removeRow(0);
    EXPECT_TRUE(combo.keyValue().isNull());
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(changed.size(), 1);
}

TEST(LookupComboModel, AModelGoneBeforeTheBoxLeavesItEmpty) {
    auto model = std::make_unique<QStandardItemModel>();
    model->setHorizontalHeaderLabels({S("ID")});
    model->appendRow(new QStandardItem(S("A1")));
    widgets::LookupCombo combo;
    combo.setLookup(model.get(), S("ID"));
    ASSERT_TRUE(combo.setKeyValue(S("A1")));
    model.reset();
    EXPECT_EQ(combo.count(), 0);
    EXPECT_FALSE(combo.setKeyValue(S("A1")));
    combo.setLookup(nullptr, S("ID"));
    EXPECT_TRUE(combo.keyValue().isNull());
}

TEST(LookupComboOverADataSet, ARequeryKeepsTheKeyWhileItIsThere) {
    QTemporaryDir dir;
    db::Connection c;
    c.open(dir.filePath(S("l.db")), db::Connection::OpenMode::CreateNew);
    c.exec(S("CREATE TABLE Owner (ID TEXT COLLATE NOCASE PRIMARY KEY, Name TEXT)"));
    c.exec(S("INSERT INTO Owner VALUES ('A1', 'First'), ('B2', 'Second')"));
    db::DataSet owners;
    owners.setConnection(&c);
    owners.setSql(S("SELECT ID, Name FROM Owner ORDER BY ID"));
    owners.open();
    db::DataSetModel model(&owners);
    widgets::LookupCombo combo;
    combo.setLookup(&model, S("ID"), {S("ID"), S("Name")});
    QSignalSpy changed(&combo, &widgets::LookupCombo::keyChanged);
    ASSERT_TRUE(combo.setKeyValue(S("b2")));
    EXPECT_EQ(combo.value(S("Name")), S("Second"));

    c.exec(S("INSERT INTO Owner VALUES ('A0', 'Earlier')"));
    owners.requery();
    EXPECT_EQ(combo.keyValue(), S("B2"));
    EXPECT_EQ(combo.currentText(), S("B2"));
    EXPECT_EQ(combo.value(S("Name")), S("Second"));

    c.exec(S("DELETE FROM Owner WHERE ID = 'B2'"));
    owners.requery();
    EXPECT_TRUE(combo.keyValue().isNull());
    EXPECT_EQ(combo.currentText(), QString());
    EXPECT_EQ(changed.size(), 2);

    // Set up while the data set is closed (it has no fields yet), then
    // opened with another text: the fields are found once they are there.
    owners.close();
    owners.setSql(S("SELECT Name, ID FROM Owner ORDER BY ID"));
    widgets::LookupCombo later;
    later.setLookup(&model, S("ID"), {S("ID"), S("Name")});
    owners.open();
    ASSERT_TRUE(later.setKeyValue(S("a1")));
    EXPECT_EQ(later.currentText(), S("A1"));
    EXPECT_EQ(later.value(S("Name")), S("First"));
    auto* list = qobject_cast<QTreeView*>(later.view());
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isColumnHidden(0));
    EXPECT_FALSE(list->isColumnHidden(1));
}

}  // namespace

namespace {

// A key typed whole and the box left with the pointer (a click in the
// next box) is that key as much as when Tab leaves it: "c1" typed is C1,
// not the longer C10 the completion offered first.
TEST_F(LookupComboKeys, AKeyTypedWholeIsTakenWhenTheBoxIsLeftByAClick) {
    combo->setFocus();
    QTest::keyClicks(combo, S("c1"));
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(combo->keyValue(), S("C1"));
    EXPECT_EQ(combo->currentText(), S("C1"));
}

}  // namespace
