#include "platform/widgets/keyboard.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// A customer, a date and a status typed one after another with Tab
// between them: the Tab after the date goes to the status, not into the
// date's month, and the parts of the date are still typed as before.
TEST(DateEditKeys, TabLeavesTheDateAndTypingStillFillsItsParts) {
    widgets::installKeyboardRules(qApp);

    QWidget window;
    auto* customer = new QLineEdit(&window);
    auto* date = new QDateEdit(QDate(2026, 12, 17), &window);
    date->setDisplayFormat(QStringLiteral("dd MMM yyyy"));
    auto* status = new QLineEdit(&window);
    widgets::chainTabs({customer, date, status});
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    customer->setFocus();
    QTest::keyClick(customer, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), date);
    QTest::keyClicks(date, QStringLiteral("05"));  // the day, which moves on by itself
    QTest::keyClick(date, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), status);
    EXPECT_EQ(date->date(), QDate(2026, 12, 5));
    QTest::keyClicks(status, QStringLiteral("Open"));
    EXPECT_EQ(status->text(), QStringLiteral("Open"));

    // Back again: from the status to the date, and on to the customer
    // from whichever part of the date the caret is in.
    QTest::keyClick(status, Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), date);
    date->setCurrentSection(QDateTimeEdit::MonthSection);
    QTest::keyClick(date, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), customer);
    QTest::keyClick(customer, Qt::Key_Tab);
    date->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(date, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), customer);
    EXPECT_EQ(date->date(), QDate(2026, 12, 5));
}

// Alt with a letter is a shortcut or nothing: a letter missed (no Offset
// in this window) leaves the ID and the notes being typed as they were,
// and the window's own Alt+N still acts.
TEST(AltKeys, AnAltLetterThatIsNoShortcutTypesNothing) {
    widgets::installKeyboardRules(qApp);
    widgets::installKeyboardRules(qApp);  // once is enough; twice changes nothing

    QWidget window;
    auto* id = new QLineEdit(&window);
    auto* notes = new QPlainTextEdit(&window);
    auto* newRecord = new QAction(QStringLiteral("&New"), &window);
    newRecord->setShortcut(QKeySequence(QStringLiteral("Alt+N")));
    window.addAction(newRecord);
    QSignalSpy triggered(newRecord, &QAction::triggered);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    id->setFocus();
    QTest::keyClicks(id, QStringLiteral("W1"));
    QTest::keyClick(id, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(id->text(), QStringLiteral("W1"));
    QTest::keyClick(id, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(id->text(), QStringLiteral("W1"));

    // A window that serves Alt letters itself, by the key, still gets them.
    struct LetterWatcher : QObject {
        int seen = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress) {
                const auto* key = static_cast<QKeyEvent*>(event);
                if (key->key() == Qt::Key_B && key->modifiers() == Qt::AltModifier) {
                    ++seen;
                    return true;
                }
            }
            return false;
        }
    } watcher;
    id->installEventFilter(&watcher);
    QTest::keyClick(id, Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(watcher.seen, 1);
    EXPECT_EQ(id->text(), QStringLiteral("W1"));
    id->removeEventFilter(&watcher);

    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral("call"));
    QTest::keyClick(notes, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("call"));
    // Keys without Alt are typed as ever.
    QTest::keyClicks(notes, QStringLiteral(" first"));
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("call first"));
}

}  // namespace
