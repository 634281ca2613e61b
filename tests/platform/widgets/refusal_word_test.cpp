#include "platform/widgets/date_edit.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/money_edit.h"
#include "tests/platform/widgets/status_watch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <functional>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

void selectAllIn(QWidget* box) {
    auto* line = box->findChild<QLineEdit*>();
    (line != nullptr ? line : static_cast<QLineEdit*>(box))->selectAll();
}

// The word a box says of a text it refuses lasts as long as that text:
// told when the box is left by Tab, gone from the status bar and from
// beside the box once the text is put right or taken back by Escape.
TEST(RefusalWord, GoesWithTheTextItIsAbout) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QStandardItemModel contacts;
    contacts.setHorizontalHeaderLabels({S("ID")});
    for (const char* id : {"C1", "C2"}) {
        contacts.appendRow(new QStandardItem(S(id)));
    }
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* contact = new widgets::LookupCombo(&window);
    contact->setLookup(&contacts, S("ID"));
    contact->setKeyValue(S("C1"));
    auto* date = new widgets::DateEdit(&window);
    date->setDisplayFormat(S("dd/MM/yyyy"));
    date->setDate(QDate(2026, 12, 17));
    auto* discount = new widgets::MoneyEdit(&window);
    discount->refuseBelow(db::Currency(), S("The Discount % cannot be below 0."));
    auto* after = new QLineEdit(&window);
    for (QWidget* w : std::initializer_list<QWidget*>{contact, date, discount, after}) {
        layout->addWidget(w);
    }
    widgetstest::StatusWatch watch;
    QStringList& said = watch.tips;
    window.installEventFilter(&watch);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Case {
        const char* how;
        QWidget* box;
        const char* refused;
        std::function<void(QWidget*)> putRight;
    };
    // Escape takes the refused text back; put right, it is taken as the
    // box is left.
    const auto escape = [](QWidget* w) {
        QTest::keyClick(w, Qt::Key_Escape);
        QTest::keyClick(w, Qt::Key_Tab);
    };
    const auto retype = [](const char* text) {
        return [text](QWidget* w) {
            selectAllIn(w);
            QTest::keyClicks(w, S(text));
            QTest::keyClick(w, Qt::Key_Tab);
        };
    };
    const Case cases[] = {
        {"a contact that names none, Escape", contact, "ZZ9", escape},
        {"a contact that names none, put right", contact, "ZZ9", retype("c2")},
        {"a text that is no date, Escape", date, "32/01/2025", escape},
        {"a text that is no date, put right", date, "32/01/2025", retype("15/01/2025")},
        {"a discount below 0, put right", discount, "-5", retype("5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.box->setFocus();
        selectAllIn(c.box);
        said.clear();
        QTest::keyClicks(c.box, S(c.refused));
        QTest::keyClick(c.box, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), c.box);
        ASSERT_FALSE(said.isEmpty());
        const QString word = said.last();
        EXPECT_FALSE(word.isEmpty());
        EXPECT_TRUE(QToolTip::isVisible() && QToolTip::text() == word);

        c.putRight(c.box);
        EXPECT_NE(QApplication::focusWidget(), c.box);
        ASSERT_FALSE(said.isEmpty());
        EXPECT_EQ(said.last().toStdString(), "");
        // The tip fades out.
        QTRY_VERIFY(!(QToolTip::isVisible() && QToolTip::text() == word));
    }
    EXPECT_EQ(contact->keyValue(), S("C2"));
    EXPECT_EQ(date->date(), QDate(2025, 1, 15));
    EXPECT_EQ(discount->value(), db::Currency::fromRaw(50000));
    // The tests after this one run in the locale the program was started in.
    QLocale::setDefault(before);
}

}  // namespace
