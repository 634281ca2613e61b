#include "platform/widgets/money_edit.h"
#include "platform/widgets/text_limit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTest>

namespace {

using db::Currency;
using widgets::MoneyEdit;

Currency money(const char* text) {
    Currency c;
    EXPECT_TRUE(Currency::parse(QString::fromLatin1(text), &c)) << text;
    return c;
}

// Typing into the focused edit: what the keys leave, the value it holds.
struct TypingCase {
    const char* keys;
    const char* locale;
    const char* shown;  // the text left in the edit
    const char* value;
};

void PrintTo(const TypingCase& c, std::ostream* os) {
    *os << c.keys << " (" << c.locale << ")";
}

class MoneyEditTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(MoneyEditTyping, KeepsEveryKeyAndTakesOnlyANumber) {
    const TypingCase& c = GetParam();
    QWidget window;
    auto* edit = new MoneyEdit(&window);
    edit->setNumberLocale(QLocale(QString::fromLatin1(c.locale)));
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // As a window does that shows all its figures again when one changes.
    QObject::connect(edit, &MoneyEdit::valueChanged, edit, [edit](Currency value) {
        const QSignalBlocker quiet(edit);
        edit->setValue(value);
    });
    edit->clear();
    QTest::keyClicks(edit, QString::fromLatin1(c.keys));
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
    EXPECT_EQ(edit->value(), money(c.value));
}

INSTANTIATE_TEST_SUITE_P(Table, MoneyEditTyping,
                         ::testing::Values(TypingCase{"12.5", "en_US", "12.5", "12.5"},
                                           TypingCase{"12,5", "de_DE", "12,5", "12.5"},
                                           // A point followed by other than three digits is no
                                           // group separator: it can only be the decimal mark.
                                           TypingCase{"12.5", "de_DE", "12.5", "12.5"},
                                           TypingCase{"1.234,5", "de_DE", "1.234,5", "1234.5"},
                                           TypingCase{"1,234.5", "de_DE", "1,234.5", "1234.5"},
                                           TypingCase{"12,5", "en_US", "12,5", "12.5"},
                                           TypingCase{"-8", "en_US", "-8", "-8"},
                                           // No key is dropped to make another number of the
                                           // text: what is no number keeps the value it had.
                                           TypingCase{"1a2.3.4567", "en_US", "1a2.3.4567", "0"},
                                           TypingCase{"7-", "en_US", "7-", "0"},
                                           TypingCase{"12.34567", "en_US", "12.34567", "0"},
                                           TypingCase{"123456789012345", "en_US", "123456789012345",
                                                      "0"}));

TEST(MoneyEdit, ShowsItsFormatWithoutTheFocusAndThePlainNumberWithIt) {
    QWidget window;
    auto* edit = new MoneyEdit(&window);
    auto* other = new QLineEdit(&window);
    edit->setNumberLocale(QLocale(QStringLiteral("en_US")));
    edit->setDisplayFormat(QStringLiteral(",0.00;(,0.00)"));
    edit->setValue(money("-1234.5"));
    EXPECT_EQ(edit->text(), QStringLiteral("(1,234.50)"));

    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("-1234.5"));
    other->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("(1,234.50)"));
    EXPECT_EQ(edit->value(), money("-1234.5"));
}

TEST(MoneyEdit, SignalsEachChangeOnceAndNotWhenBlocked) {
    MoneyEdit edit;
    QSignalSpy changes(&edit, &MoneyEdit::valueChanged);
    edit.setValue(money("8"));
    edit.setValue(money("8"));  // no change, no signal
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<Currency>(), money("8"));
    {
        const QSignalBlocker quiet(&edit);
        edit.setValue(money("10"));
    }
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(edit.value(), money("10"));
}

// A rate edit whose tax box is clear: the user can neither type into it
// nor tab to it, and it shows silver; unlocked it is an ordinary edit.
TEST(MoneyEdit, LockedRefusesTypingAndTheTabAndShowsSilver) {
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* edit = new MoneyEdit(&window);
    auto* after = new QLineEdit(&window);
    QWidget::setTabOrder(before, edit);
    QWidget::setTabOrder(edit, after);
    edit->setNumberLocale(QLocale(QStringLiteral("en_US")));
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QColor white = edit->palette().color(QPalette::Base);

    struct Step {
        bool locked;
        const char* keys;
        const char* value;  // after the keys
    };
    const Step steps[] = {{true, "5", "0"}, {false, "5", "5"}, {true, "9", "5"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.locked);
        edit->setLocked(s.locked);
        EXPECT_EQ(edit->isLocked(), s.locked);
        EXPECT_EQ(edit->isReadOnly(), s.locked);
        EXPECT_EQ(edit->palette().color(QPalette::Base), s.locked ? QColor(192, 192, 192) : white);
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), s.locked ? static_cast<QWidget*>(after) : edit);
        QTest::keyClicks(edit, QString::fromLatin1(s.keys));
        EXPECT_EQ(edit->value(), money(s.value));
    }
    // Locked and disabled (a saved document's cleared rate), its figure
    // still reads on the silver.
    edit->setLocked(true);
    edit->setEnabled(false);
    const QPalette locked = edit->palette();
    EXPECT_GE(std::abs(qGray(locked.color(QPalette::Disabled, QPalette::Base).rgb()) -
                       qGray(locked.color(QPalette::Disabled, QPalette::Text).rgb())),
              64);
    edit->setEnabled(true);
    // Unlocked and then disabled (a saved document's rate), it looks
    // disabled like its neighbours, not white.
    edit->setLocked(false);
    EXPECT_EQ(edit->palette().color(QPalette::Disabled, QPalette::Base),
              QApplication::palette(edit).color(QPalette::Disabled, QPalette::Base));
}

// An edit that refuses values below 0 (a discount percentage): a minus is
// told as it is typed and the value does not move; Tab stays with the
// value it had, a click elsewhere takes that value back and goes. What
// code sets is not its to refuse, and 0 or more is taken as ever.
TEST(MoneyEdit, RefusesTypedValuesBelowItsLowest) {
    QWidget window;
    auto* edit = new MoneyEdit(&window);
    auto* after = new QLineEdit(&window);
    QWidget::setTabOrder(edit, after);
    edit->setNumberLocale(QLocale(QStringLiteral("en_US")));
    const QString why = QStringLiteral("Not below 0.");
    edit->refuseBelow(Currency(), why);
    edit->setValue(money("3"));
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy changes(edit, &MoneyEdit::valueChanged);
    QSignalSpy refusals(edit, &MoneyEdit::entryRefused);

    struct Leave {
        const char* how;
        std::function<void()> go;
        bool stays;
    };
    const Leave ways[] = {
        {"Tab", [edit] { QTest::keyClick(edit, Qt::Key_Tab); }, true},
        {"Shift+Tab", [edit] { QTest::keyClick(edit, Qt::Key_Backtab, Qt::ShiftModifier); }, true},
        {"a click elsewhere",
         [after] { QTest::mouseClick(after, Qt::LeftButton, {}, QPoint(4, 4)); }, false},
    };
    for (const Leave& leave : ways) {
        SCOPED_TRACE(leave.how);
        refusals.clear();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Minus);
        ASSERT_EQ(refusals.size(), 1);
        EXPECT_EQ(refusals.at(0).at(0).toString(), why);
        QTest::keyClicks(edit, QStringLiteral("5"));
        EXPECT_EQ(edit->text(), QStringLiteral("-5"));
        EXPECT_EQ(refusals.size(), 1);
        leave.go();
        EXPECT_EQ(refusals.size(), 2);
        EXPECT_EQ(QApplication::focusWidget(), leave.stays ? static_cast<QWidget*>(edit) : after);
        EXPECT_EQ(edit->value(), money("3"));
        EXPECT_EQ(edit->text(), QStringLiteral("3"));
    }
    EXPECT_TRUE(changes.isEmpty());

    // Put right, the edit takes it and Tab goes on.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("4.5"));
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(edit->value(), money("4.5"));
    edit->setValue(money("-2"));
    EXPECT_EQ(edit->value(), money("-2"));
    EXPECT_EQ(refusals.size(), 2);
}

// A text that is no number ("555-0300", a phone number typed into the
// wrong box) is kept as typed and never read in part: the edit keeps the
// value it had, and leaving it says why, the text still there. Tab,
// Shift+Tab and Enter stay in the edit; a click elsewhere goes, the text
// left to be put right. Put right, it is taken.
TEST(MoneyEdit, KeepsATextThatIsNoNumberAndSaysWhy) {
    QWidget window;
    auto* edit = new MoneyEdit(&window);
    auto* after = new QLineEdit(&window);
    QWidget::setTabOrder(edit, after);
    edit->setNumberLocale(QLocale(QStringLiteral("en_US")));
    edit->setDisplayFormat(QStringLiteral(",0.00;(,0.00)"));
    edit->setValue(money("3"));
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy refusals(edit, &MoneyEdit::entryRefused);
    const QString why = QStringLiteral("\"555-0300\" is not a number.");

    // Left by a key (Tab, Shift+Tab, Enter), or by a click elsewhere (no
    // key), it says why, keeping the text.
    const struct {
        const char* how;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } ways[] = {{"Tab", Qt::Key_Tab, {}},
                {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier},
                {"Enter", Qt::Key_Return, {}},
                {"a click elsewhere", Qt::Key_unknown, {}}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        refusals.clear();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("555"));
        EXPECT_EQ(edit->value(), money("555"));
        // The value read from the first keys goes back when the text stops
        // being a number: nothing is left of "555".
        QTest::keyClicks(edit, QStringLiteral("-0300"));
        EXPECT_TRUE(refusals.isEmpty());
        EXPECT_EQ(edit->value(), money("3"));
        EXPECT_TRUE(edit->holdsRefusedText());
        const bool byKey = way.key != Qt::Key_unknown;
        if (byKey) {
            QTest::keyClick(edit, way.key, way.modifiers);
        } else {
            QTest::mouseClick(after, Qt::LeftButton, {}, QPoint(4, 4));
        }
        ASSERT_EQ(refusals.size(), 1);
        EXPECT_EQ(refusals.at(0).at(0).toString(), why);
        EXPECT_EQ(edit->refusalText(), why);
        EXPECT_EQ(QApplication::focusWidget(), byKey ? static_cast<QWidget*>(edit) : after);
        EXPECT_EQ(edit->text(), QStringLiteral("555-0300"));
        EXPECT_EQ(edit->value(), money("3"));
    }
    // Come back to, it still shows the text to be put right.
    edit->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("555-0300"));

    // Put right, the edit takes it and Tab goes on.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("5.5"));
    EXPECT_FALSE(edit->holdsRefusedText());
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(edit->value(), money("5.5"));
    EXPECT_EQ(edit->text(), QStringLiteral("5.50"));
    // A value set by code replaces a text left unread.
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_TRUE(edit->holdsRefusedText());
    edit->setValue(money("2"));
    EXPECT_FALSE(edit->holdsRefusedText());
    EXPECT_EQ(edit->text(), QStringLiteral("2"));
}

// An edit kept from 0 to 100 (a discount percentage): each text typed is
// taken, or refused with the word of the bound it passes, said as the text
// turns into a refused value and again when it passes the other bound;
// Tab stays with the value the edit had.
TEST(MoneyEdit, RefusesTypedValuesOutsideItsBounds) {
    QWidget window;
    auto* edit = new MoneyEdit(&window);
    auto* after = new QLineEdit(&window);
    QWidget::setTabOrder(edit, after);
    edit->setNumberLocale(QLocale(QStringLiteral("en_US")));
    const QString below = QStringLiteral("Not below 0.");
    const QString above = QStringLiteral("Not above 100.");
    edit->refuseBelow(Currency(), below);
    edit->refuseAbove(money("100"), above);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy refusals(edit, &MoneyEdit::entryRefused);

    struct Case {
        const char* typed;  // typed over the whole text, key by key
        const char* value;  // the value after Tab
        std::vector<QString> told;
    };
    const Case cases[] = {
        {"100", "100", {}},
        {"0", "0", {}},
        {"99.9999", "99.9999", {}},
        {"125", "99.9999", {above, above}},
        {"100.0001", "99.9999", {above, above}},
        {"1000", "99.9999", {above, above}},
        {"-1", "99.9999", {below, below}},
        {"12.5", "12.5", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        refusals.clear();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_EQ(edit->value(), money(c.value));
        std::vector<QString> told;
        for (const QList<QVariant>& r : refusals) {
            told.push_back(r.at(0).toString());
        }
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(QApplication::focusWidget(),
                  c.told.empty() ? after : static_cast<QWidget*>(edit));
    }

    // From one bound past the other: 150 refused, a minus before it is
    // refused for the other reason, and said so.
    refusals.clear();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("150"));
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("-150"));
    ASSERT_EQ(refusals.size(), 2);
    EXPECT_EQ(refusals.at(0).at(0).toString(), above);
    EXPECT_EQ(refusals.at(1).at(0).toString(), below);
    EXPECT_EQ(edit->value(), money("12.5"));
}

// Text boxes and editable combo boxes stop at their column's width; 0
// (a column of open width) lifts the limit.
TEST(TextLimit, StopsTypingAtTheColumnsWidth) {
    QWidget window;
    auto* line = new QLineEdit(&window);
    auto* combo = new QComboBox(&window);
    combo->setEditable(true);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    struct Case {
        int width;
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {{5, "ABCDEFG", "ABCDE"}, {0, "ABCDEFG", "ABCDEFG"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        for (QWidget* w : {static_cast<QWidget*>(line), static_cast<QWidget*>(combo)}) {
            widgets::SetTextLimit(w, c.width);
            QLineEdit* edit = w == line ? line : combo->lineEdit();
            edit->clear();
            edit->setFocus();
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.kept));
        }
    }
}

}  // namespace
