#include "platform/widgets/keyboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

namespace {

// A customer, a date and a status typed one after another with Tab
// between them: the Tab after the date goes to the status, not into the
// date's month, and the parts of the date are still typed as before.
TEST(DateEditKeys, TabLeavesTheDateAndTypingStillFillsItsParts) {
    widgets::tabLeavesDateEdits(qApp);
    widgets::tabLeavesDateEdits(qApp);  // once is enough; twice changes nothing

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

}  // namespace
