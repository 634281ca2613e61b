#include "platform/widgets/date_edit.h"
#include "platform/widgets/keyboard.h"
#include "tests/platform/widgets/status_watch.h"
#include "tests/support/century_dates.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

using widgets::DateCellEdit;
using widgets::DateEdit;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The text selected in a date box.
QString selected(const QDateEdit* box) {
    return box->findChild<QLineEdit*>()->selectedText();
}

// Every test here reads dates as a British user types them: 15/01/2025.
class BritishDates : public ::testing::Test {
  protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    void TearDown() override { QLocale::setDefault(previous_); }

  private:
    QLocale previous_;
};

// ---------------------------------------------------------------- reading

struct ParseCase {
    const char* text;
    const char* format;  // the box's display format
    const char* locale;
    QDate expected;  // invalid: no date
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" as " << c.format << " (" << c.locale << ")";
}

class ParseTypedDateTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTypedDateTable, ReadsTheBoxsFormatAndTheLocalesShortOne) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(widgets::ParseTypedDate(S(c.text), S(c.format), QLocale(S(c.locale))), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseTypedDateTable,
    ::testing::Values(ParseCase{"15 Jan 2025", "d MMM yyyy", "en_GB", QDate(2025, 1, 15)},
                      ParseCase{"  3 feb 2025 ", "d MMM yyyy", "en_GB", QDate(2025, 2, 3)},
                      ParseCase{"03 FEB 2025", "d MMM yyyy", "en_GB", QDate(2025, 2, 3)},
                      ParseCase{"15 January 2025", "d MMM yyyy", "en_GB", QDate(2025, 1, 15)},
                      ParseCase{"15Jan2025", "d MMM yyyy", "en_GB", QDate(2025, 1, 15)},
                      ParseCase{"03/01/2025", "d MMM yyyy", "en_GB", QDate(2025, 1, 3)},
                      ParseCase{"3/1/25", "dd/MM/yyyy", "en_GB", QDate(2025, 1, 3)},
                      ParseCase{"2025-01-15", "dd/MM/yyyy", "en_GB", QDate(2025, 1, 15)},
                      // Two-digit years, read in the window around today.
                      ParseCase{"1/7/29", "dd/MM/yyyy", "en_GB", QDate(2029, 7, 1)},
                      ParseCase{"1/7/30", "dd/MM/yyyy", "en_GB", QDate(2030, 7, 1)},
                      ParseCase{"1 Jul 99", "d MMM yyyy", "en_GB", QDate(1999, 7, 1)},
                      // An American types the month first; a British order is refused.
                      ParseCase{"1/15/25", "M/d/yy", "en_US", QDate(2025, 1, 15)},
                      ParseCase{"Jan 15 2025", "MMM d yyyy", "en_US", QDate(2025, 1, 15)},
                      ParseCase{"15/01/2025", "M/d/yy", "en_US", QDate()},
                      ParseCase{"15.01.25", "dd.MM.yy", "de_DE", QDate(2025, 1, 15)},
                      ParseCase{"15. Januar 2025", "d. MMMM yyyy", "de_DE", QDate(2025, 1, 15)},
                      // No date: past the month's end, a word, a number where a month
                      // is named, a year of three digits, a part too many or too few.
                      ParseCase{"32 Jan 2025", "d MMM yyyy", "en_GB", QDate()},
                      ParseCase{"31/02/2025", "dd/MM/yyyy", "en_GB", QDate()},
                      ParseCase{"hello", "d MMM yyyy", "en_GB", QDate()},
                      ParseCase{"15 Jan 202", "d MMM yyyy", "en_GB", QDate()},
                      ParseCase{"15 Ja 2025", "d MMM yyyy", "en_GB", QDate()},
                      ParseCase{"15 Jan", "d MMM yyyy", "en_GB", QDate()},
                      ParseCase{"15/01/2025/7", "dd/MM/yyyy", "en_GB", QDate()},
                      ParseCase{"", "d MMM yyyy", "en_GB", QDate()}));

// A two-digit year is the one ending in those digits from 50 years before
// today's to 49 after: the window moves with the date, and an expiry date
// decades ahead keeps its century.
TEST(TwoDigitYear, IsReadInAWindowThatMovesWithToday) {
    const struct {
        QDate today;
        int typed;
        int year;
    } cases[] = {
        {QDate(2026, 12, 17), 76, 1976}, {QDate(2026, 12, 17), 99, 1999},
        {QDate(2026, 12, 17), 0, 2000},  {QDate(2026, 12, 17), 29, 2029},
        {QDate(2026, 12, 17), 30, 2030}, {QDate(2026, 12, 17), 35, 2035},
        {QDate(2026, 12, 17), 75, 2075}, {QDate(2026, 1, 1), 75, 2075},
        {QDate(2040, 6, 1), 89, 2089},   {QDate(2040, 6, 1), 90, 1990},
        {QDate(2099, 1, 1), 48, 2148},   {QDate(2099, 1, 1), 49, 2049},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(widgets::TwoDigitYear(c.typed, c.today), c.year)
            << c.typed << " on " << c.today.toString(Qt::ISODate).toStdString();
    }
}

TEST(DateRefusalText, ShowsTheTextAndAnExampleOfEachFormat) {
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    EXPECT_EQ(widgets::DateRefusalText(S(" 32 Jan 2025"), S("d MMM yyyy"), british),
              S("\"32 Jan 2025\" is not a date. Type it as 15 Jan 2025 or 15/01/2025."));
    EXPECT_EQ(widgets::DateRefusalText(S("x"), S("dd/MM/yyyy"), british),
              S("\"x\" is not a date. Type it as 15/01/2025."));
    EXPECT_EQ(widgets::DateRefusalText(S(""), S("d MMM yyyy"), british),
              S("Type a date, as 15 Jan 2025 or 15/01/2025."));
}

// ---------------------------------------------------------------- DateEdit

// A customer, the date (a box as the forms make it) and a status one after
// another, with the program's keyboard rules; the window hears what the
// status bar would say. `Dates` is the locale the test runs in:
// BritishDates, or the one the test program was started in.
template <class Dates>
class BoxWindow : public Dates {
  protected:
    void SetUp() override {
        Dates::SetUp();
        widgets::installKeyboardRules(qApp);
        window = std::make_unique<QWidget>();
        before = new QLineEdit(window.get());
        date = widgets::NewDateEdit(window.get(), S("dtpDate"));
        after = new QLineEdit(window.get());
        auto* column = new QVBoxLayout(window.get());
        column->addWidget(before);
        column->addWidget(date);
        column->addWidget(after);
        widgets::chainTabs({before, date, after});
        window->installEventFilter(&status);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        window.reset();
        Dates::TearDown();
    }

    // Into the box as a fast typist comes: by Tab from the field before
    // it, or by Shift+Tab from the one after.
    void tabIn(bool back = false) {
        QLineEdit* from = back ? after : before;
        from->setFocus();
        QTest::keyClick(from, back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(QApplication::focusWidget(), date);
    }

    QString shown(QDate d) const { return QLocale().toString(d, date->displayFormat()); }

    std::unique_ptr<QWidget> window;
    QLineEdit* before = nullptr;
    DateEdit* date = nullptr;
    QLineEdit* after = nullptr;
    widgetstest::StatusWatch status;
};

using DateEditWindow = BoxWindow<BritishDates>;

struct TypedCase {
    const char* name;
    const char* format;
    QDate start;
    bool back;  // comes in by Shift+Tab
    const char* keys;
    QDate expected;  // invalid: refused
};

void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.name;
}

class DateEditTyping : public DateEditWindow, public ::testing::WithParamInterface<TypedCase> {};

// Whatever part of the date Qt had selected, the keys type a whole new
// date; it stays as typed until Tab, then it is the box's date, or it is
// refused: the date kept, the user told, the text selected where it is.
TEST_P(DateEditTyping, AWholeDateTypedIsThatDate) {
    const TypedCase& c = GetParam();
    date->setDisplayFormat(S(c.format));
    date->setDate(c.start);
    QSignalSpy changed(date, &QDateEdit::dateChanged);
    QSignalSpy refused(date, &DateEdit::entryRefused);
    tabIn(c.back);
    EXPECT_EQ(selected(date), shown(c.start));

    QTest::keyClicks(date, S(c.keys));
    EXPECT_EQ(date->text(), S(c.keys));
    EXPECT_EQ(date->date(), c.start);
    EXPECT_TRUE(date->isTyping());
    QTest::keyClick(date, c.back ? Qt::Key_Backtab : Qt::Key_Tab,
                    c.back ? Qt::ShiftModifier : Qt::NoModifier);

    if (c.expected.isValid()) {
        EXPECT_EQ(date->date(), c.expected);
        EXPECT_EQ(date->text(), shown(c.expected));
        EXPECT_EQ(QApplication::focusWidget(), c.back ? before : after);
        EXPECT_EQ(changed.count(), c.expected == c.start ? 0 : 1);
        EXPECT_EQ(refused.count(), 0);
        return;
    }
    EXPECT_EQ(date->date(), c.start);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), date);
    EXPECT_EQ(date->text(), S(c.keys));
    EXPECT_EQ(selected(date), S(c.keys));
    ASSERT_EQ(refused.count(), 1);
    const QString told = refused.at(0).at(0).toString();
    EXPECT_TRUE(told.startsWith(S("\"%1\" is not a date").arg(S(c.keys)))) << told.toStdString();
    EXPECT_EQ(status.tips, QStringList{told});
    // Put right, it is taken.
    QTest::keyClicks(date, S("15/01/2025"));
    QTest::keyClick(date, c.back ? Qt::Key_Backtab : Qt::Key_Tab,
                    c.back ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_EQ(date->date(), QDate(2025, 1, 15));
    EXPECT_EQ(QApplication::focusWidget(), c.back ? before : after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DateEditTyping,
    ::testing::Values(TypedCase{"DisplayFormatOverTheDaySelected", "d MMM yyyy",
                                QDate(2026, 12, 17), false, "15 Jan 2025", QDate(2025, 1, 15)},
                      TypedCase{"AnotherMonthByName", "d MMM yyyy", QDate(2025, 2, 3), false,
                                "20 Mar 2025", QDate(2025, 3, 20)},
                      TypedCase{"TheShortNumericForm", "d MMM yyyy", QDate(2025, 2, 3), false,
                                "03/01/2025", QDate(2025, 1, 3)},
                      TypedCase{"ShiftTabInOverTheYearSelected", "d MMM yyyy", QDate(2025, 1, 15),
                                true, "3 Feb 2025", QDate(2025, 2, 3)},
                      TypedCase{"LowerCaseMonthTwoDigitYear", "d MMM yyyy", QDate(2026, 12, 17),
                                false, "5 mar 25", QDate(2025, 3, 5)},
                      TypedCase{"ANumericBoxTakesOneDigitParts", "dd/MM/yyyy", QDate(2026, 12, 17),
                                false, "3/2/25", QDate(2025, 2, 3)},
                      TypedCase{"ANumericBoxTakesISO", "dd/MM/yyyy", QDate(2026, 12, 17), false,
                                "2025-01-15", QDate(2025, 1, 15)},
                      TypedCase{"TheSameDateAgain", "d MMM yyyy", QDate(2025, 2, 3), false,
                                "3 Feb 2025", QDate(2025, 2, 3)},
                      TypedCase{"NoThirtySecondOfJanuary", "d MMM yyyy", QDate(2025, 2, 3), false,
                                "32 Jan 2025", QDate()},
                      TypedCase{"NoWord", "d MMM yyyy", QDate(2025, 2, 3), false, "hello", QDate()},
                      TypedCase{"NoThirtyFirstOfFebruary", "dd/MM/yyyy", QDate(2025, 2, 3), true,
                                "31/02/2025", QDate()}),
    [](const ::testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

// Leaving by Enter, by a click elsewhere, by a toolbar button that takes no
// focus or by a window's shortcut: each acts on the date typed, and none
// acts while the text is no date.
TEST_F(DateEditWindow, WhatActsAfterTheTypingSeesTheTypedDate) {
    date->setDisplayFormat(S("d MMM yyyy"));
    date->setDate(QDate(2026, 12, 17));
    QList<QDate> seen;
    auto* bar = new QToolBar(window.get());
    window->layout()->addWidget(bar);
    QAction* save = bar->addAction(S("Save"));
    save->setShortcut(QKeySequence(S("Ctrl+S")));
    window->addAction(save);
    QObject::connect(save, &QAction::triggered, [&] { seen << date->date(); });
    QWidget* saveButton = bar->widgetForAction(save);
    ASSERT_NE(saveButton, nullptr);
    ASSERT_EQ(saveButton->focusPolicy() & Qt::ClickFocus, 0);
    QSignalSpy refused(date, &DateEdit::entryRefused);

    // A click on the toolbar's button: the focus stays in the box.
    tabIn();
    QTest::keyClicks(date, S("15 Jan 2025"));
    QTest::mouseClick(saveButton, Qt::LeftButton);
    EXPECT_EQ(seen, QList<QDate>{QDate(2025, 1, 15)});
    EXPECT_EQ(date->text(), S("15 Jan 2025"));
    EXPECT_EQ(QApplication::focusWidget(), date);

    QTest::keyClicks(date, S("hello"));
    QTest::mouseClick(saveButton, Qt::LeftButton);
    EXPECT_EQ(seen.size(), 1);
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(date->date(), QDate(2025, 1, 15));

    // The window's shortcut.
    QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(date, S("16/01/2025"));
    QTest::keyClick(date, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(seen.last(), QDate(2025, 1, 16));
    QTest::keyClicks(date, S("16/13/2025"));
    QTest::keyClick(date, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(refused.count(), 2);

    // A click into another field.
    QTest::keyClicks(date, S("17 Jan 2025"));
    QTest::mouseClick(after, Qt::LeftButton);
    EXPECT_EQ(date->date(), QDate(2025, 1, 17));
    EXPECT_EQ(QApplication::focusWidget(), after);
    tabIn();
    QTest::keyClicks(date, S("17 Jnu 2025"));
    QTest::mouseClick(after, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), date);
    EXPECT_EQ(refused.count(), 3);
    EXPECT_EQ(date->date(), QDate(2025, 1, 17));

    // Escape puts back the date the box holds.
    QTest::keyClick(date, Qt::Key_Escape);
    EXPECT_FALSE(date->isTyping());
    EXPECT_EQ(date->text(), S("17 Jan 2025"));
    EXPECT_EQ(selected(date), S("17 Jan 2025"));
}

// Keys and clicks as a desktop delivers them, through the window (where
// shortcuts are looked for and the focus follows a press before any widget
// sees it): the typing of the report, and a refused click that moves
// nothing.
TEST_F(DateEditWindow, KeysAndClicksFromTheWindowSystem) {
    date->setDisplayFormat(S("d MMM yyyy"));
    date->setDate(QDate(2026, 12, 17));
    QSignalSpy refused(date, &DateEdit::entryRefused);
    QWindow* system = window->windowHandle();
    ASSERT_NE(system, nullptr);
    const auto type = [system](const char* text) {
        for (const char* c = text; *c != '\0'; ++c) {
            QTest::keyClick(system, *c);
        }
    };
    const auto clickOn = [&](QWidget* w) {
        QTest::mouseClick(system, Qt::LeftButton, {}, w->mapTo(window.get(), QPoint(5, 5)));
    };

    before->setFocus();
    QTest::keyClick(system, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), date);
    type("15 Jan 2025");
    QTest::keyClick(system, Qt::Key_Tab);
    EXPECT_EQ(date->date(), QDate(2025, 1, 15));
    EXPECT_EQ(QApplication::focusWidget(), after);

    QTest::keyClick(system, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), date);
    type("3 Feb 2025");
    clickOn(before);
    EXPECT_EQ(date->date(), QDate(2025, 2, 3));
    EXPECT_EQ(QApplication::focusWidget(), before);

    QTest::keyClick(system, Qt::Key_Tab);
    type("32 Jan 2025");
    clickOn(after);
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), date);
    EXPECT_EQ(date->date(), QDate(2025, 2, 3));
    EXPECT_EQ(selected(date), S("32 Jan 2025"));
    type("31 Jan 2025");
    QTest::keyClick(system, Qt::Key_Return);
    EXPECT_EQ(date->date(), QDate(2025, 1, 31));
    EXPECT_EQ(refused.count(), 1);
}

// In a dialog Enter takes the typed date and then presses the default
// button; with no date typed it presses nothing.
TEST_F(BritishDates, EnterTakesTheDateBeforeTheDefaultButton) {
    QDialog dialog;
    auto* box = new DateEdit(QDate(2026, 12, 17), &dialog);
    box->setDisplayFormat(S("d MMM yyyy"));
    auto* ok = new QPushButton(S("OK"), &dialog);
    ok->setDefault(true);
    auto* column = new QVBoxLayout(&dialog);
    column->addWidget(box);
    column->addWidget(ok);
    QDate accepted;
    QObject::connect(ok, &QPushButton::clicked, [&] { accepted = box->date(); });
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    box->setFocus(Qt::TabFocusReason);

    QTest::keyClicks(box, S("1 Feb 2025x"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(accepted.isValid());
    EXPECT_EQ(box->date(), QDate(2026, 12, 17));
    QTest::keyClick(box, Qt::Key_Backspace);  // the selection: all of it
    QTest::keyClicks(box, S("1 Feb 2025"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(accepted, QDate(2025, 2, 1));
}

// The arrow keys step the part of the date the caret is in (the day, Tab
// having come in there), from the date typed; the calendar opens by
// Alt+Down and F4 and takes a date chosen by the keys.
TEST_F(DateEditWindow, StepsAndTheCalendarStartFromTheTypedDate) {
    date->setDisplayFormat(S("dd/MM/yyyy"));
    date->setDate(QDate(2026, 12, 17));
    tabIn();
    QTest::keyClicks(date, S("15/01/2025"));
    QTest::keyClick(date, Qt::Key_Up);
    EXPECT_EQ(date->date(), QDate(2025, 1, 16));
    EXPECT_EQ(date->text(), S("16/01/2025"));

    for (const auto& [key, mods] :
         {std::pair{Qt::Key_Down, Qt::AltModifier}, std::pair{Qt::Key_F4, Qt::NoModifier}}) {
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(date, S("20/01/2025"));
        QTest::keyClick(date, key, mods);
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        auto* calendar = popup->findChild<QCalendarWidget*>();
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(calendar->selectedDate(), QDate(2025, 1, 20));
        QWidget* keys = calendar->findChild<QAbstractItemView*>();
        ASSERT_NE(keys, nullptr);
        QTest::keyClick(keys, Qt::Key_Right);
        QTest::keyClick(keys, Qt::Key_Return);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(date->date(), QDate(2025, 1, 21));
        EXPECT_EQ(date->text(), S("21/01/2025"));
    }
}

// The page keys are the window's: in a window without pages to turn they
// do nothing, and they step no part of the date (Qt's edit took Ctrl+Tab
// to its next part and Ctrl+Page Down ten years back).
TEST_F(DateEditWindow, ThePageKeysStepNoPartOfTheDate) {
    date->setDisplayFormat(S("dd/MM/yyyy"));
    date->setDate(QDate(2026, 12, 18));
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Tab, Qt::ControlModifier},
                {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
                {Qt::Key_PageDown, Qt::ControlModifier},
                {Qt::Key_PageUp, Qt::ControlModifier}};
    for (const auto& k : keys) {
        SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
        tabIn();
        QTest::keyClick(date, Qt::Key_End);  // the caret in the year
        QTest::keyClick(date, k.key, k.modifiers);
        EXPECT_EQ(date->date(), QDate(2026, 12, 18));
        EXPECT_EQ(date->text(), S("18/12/2026"));
        EXPECT_EQ(QApplication::focusWidget(), date);
    }
}

// A text that is no date, followed by the calendar's key, is refused as
// every other way of leaving the text refuses it: the user is told, the
// text stays to be put right, the date held is kept.
TEST_F(DateEditWindow, TheCalendarKeysRefuseATextThatIsNoDate) {
    date->setDisplayFormat(S("dd/MM/yyyy"));
    for (const auto& [key, mods] :
         {std::pair{Qt::Key_F4, Qt::NoModifier}, std::pair{Qt::Key_Down, Qt::AltModifier}}) {
        SCOPED_TRACE(key);
        date->setDate(QDate(2026, 12, 17));
        tabIn();
        QSignalSpy refused(date, &DateEdit::entryRefused);
        QTest::keyClicks(date, S("32/01/2025"));
        QTest::keyClick(date, key, mods);
        QCoreApplication::processEvents();
        EXPECT_EQ(date->date(), QDate(2026, 12, 17));
        EXPECT_EQ(refused.count(), 1);
        EXPECT_EQ(date->text().toStdString(), "32/01/2025");
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            QCoreApplication::processEvents();
        }
        QTest::keyClick(date, Qt::Key_Escape);
    }
}

// ---------------------------------------------------------------- in every locale

// A header's date box in the locale the test program was started in: the
// test command runs these under C, en_US, de_DE and en_GB, and nothing here
// sets another.
using DateBoxInEveryLocale = BoxWindow<::testing::Test>;

// A date from last century to decades ahead, typed into the box (in the
// format it shows, as ISO, in the locale's own short format), is that
// date, shown with its year in four digits; the box opened and left, or
// its last digit typed again, keeps it. A year shown with two digits would
// be read back in another century.
TEST_F(DateBoxInEveryLocale, KeepsTheCenturyTypedShownAndReadBack) {
    const QLocale locale;
    EXPECT_TRUE(date->displayFormat().contains(S("yyyy"))) << date->displayFormat().toStdString();
    for (const QDate d : testsupport::centuryDates()) {
        SCOPED_TRACE(d.toString(Qt::ISODate).toStdString());
        const QString localeShort = locale.toString(d, QLocale::ShortFormat);
        for (const QString& typed : {shown(d), d.toString(Qt::ISODate), localeShort}) {
            if (typed == localeShort && !testsupport::twoDigitYearReaches(d)) {
                continue;
            }
            SCOPED_TRACE(typed.toStdString());
            date->setDate(QDate(2001, 2, 3));
            tabIn();
            QTest::keyClicks(date, typed);
            QTest::keyClick(date, Qt::Key_Tab);
            EXPECT_EQ(date->date(), d);
            EXPECT_EQ(date->text(), shown(d));
            EXPECT_TRUE(date->text().contains(QString::number(d.year())))
                << date->text().toStdString();
        }

        tabIn();
        QTest::keyClick(date, Qt::Key_Tab);
        EXPECT_EQ(date->date(), d);
        tabIn(true);
        QTest::keyClick(date, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(date->date(), d);
        // The caret put at the end and the last digit typed again.
        tabIn();
        const QString text = date->text();
        QTest::keyClick(date, Qt::Key_End);
        QTest::keyClick(date, Qt::Key_Backspace);
        QTest::keyClicks(date, text.right(1));
        EXPECT_EQ(date->text(), text);
        QTest::keyClick(date, Qt::Key_Tab);
        EXPECT_EQ(date->date(), d);
        EXPECT_EQ(QApplication::focusWidget(), after);
    }
}

// ---------------------------------------------------------------- DateCellEdit

class DateCellEditTest : public BritishDates {
  protected:
    void SetUp() override {
        BritishDates::SetUp();
        window = std::make_unique<QWidget>();
        cell = new DateCellEdit(window.get());
        cell->setDisplayFormat(S("d MMM yyyy"));
        auto* column = new QVBoxLayout(window.get());
        column->addWidget(cell);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        cell->setFocus();
    }
    void TearDown() override {
        window.reset();
        BritishDates::TearDown();
    }

    // The calendar's day grid, where its keys go.
    QWidget* calendarKeys() const {
        if (cell->calendarPopup() == nullptr) {
            return nullptr;
        }
        auto* calendar = cell->calendarPopup()->findChild<QCalendarWidget*>();
        return calendar != nullptr ? calendar->findChild<QAbstractItemView*>() : nullptr;
    }
    QDate calendarDate() const {
        return cell->calendarPopup()->findChild<QCalendarWidget*>()->selectedDate();
    }

    std::unique_ptr<QWidget> window;
    DateCellEdit* cell = nullptr;
};

TEST_F(DateCellEditTest, TypedTextIsReadAsADateOrReportedAsNone) {
    cell->setDate(QDate(2026, 12, 17));
    EXPECT_EQ(cell->text(), S("17 Dec 2026"));
    cell->selectAll();
    QTest::keyClicks(cell, S("15/01/2025"));
    EXPECT_EQ(cell->date(), QDate(2025, 1, 15));
    EXPECT_TRUE(cell->isValidText());
    EXPECT_TRUE(cell->refusalText().isEmpty());

    cell->selectAll();
    QTest::keyClicks(cell, S("15 Jan"));
    EXPECT_FALSE(cell->date().isValid());
    EXPECT_FALSE(cell->isValidText());
    EXPECT_EQ(cell->refusalText(),
              S("\"15 Jan\" is not a date. Type it as 15 Jan 2025 or 15/01/2025."));
    QTest::keyClicks(cell, S(" 2025"));
    EXPECT_EQ(cell->date(), QDate(2025, 1, 15));

    // Backspace over the whole text empties it: an empty date, no fault.
    cell->selectAll();
    QTest::keyClick(cell, Qt::Key_Backspace);
    EXPECT_TRUE(cell->isEmpty());
    EXPECT_TRUE(cell->isValidText());
    EXPECT_FALSE(cell->date().isValid());
    EXPECT_TRUE(cell->refusalText().isEmpty());
    cell->setDate(QDate(2025, 1, 15));
    cell->setDate(QDate());
    EXPECT_EQ(cell->text(), QString());
}

// Up and Down are the owner's (they move between lines); no key steps
// the date.
TEST_F(DateCellEditTest, TheArrowKeysAreLeftToTheOwner) {
    cell->setDate(QDate(2025, 1, 15));
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(cell, &press);
        EXPECT_FALSE(press.isAccepted()) << key;
        EXPECT_EQ(cell->text(), S("15 Jan 2025"));
    }
}

TEST_F(DateCellEditTest, TheCalendarOpensByKeysOrButtonAndTakesADateChosen) {
    cell->setDate(QDate(2025, 1, 15));
    QSignalSpy chosen(cell, &DateCellEdit::dateChosen);

    // Alt+Down: at the date shown; Right and Enter choose the next day.
    QTest::keyClick(cell, Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(calendarKeys(), nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), cell->calendarPopup());
    EXPECT_EQ(calendarDate(), QDate(2025, 1, 15));
    // Under the box.
    // (The test's platform puts a window frame's two pixels around it.)
    EXPECT_NEAR(cell->calendarPopup()->frameGeometry().top(),
                cell->mapToGlobal(QPoint(0, cell->height())).y(), 2);
    QTest::keyClick(calendarKeys(), Qt::Key_Right);
    QTest::keyClick(calendarKeys(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(cell->calendarPopup(), nullptr);
    EXPECT_EQ(cell->text(), S("16 Jan 2025"));
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(window->focusWidget(), cell);

    // F4, then Escape: closed, nothing changed.
    QTest::keyClick(cell, Qt::Key_F4);
    ASSERT_NE(calendarKeys(), nullptr);
    QTest::keyClick(calendarKeys(), Qt::Key_Right);
    QTest::keyClick(calendarKeys(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(cell->calendarPopup(), nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(cell->text(), S("16 Jan 2025"));
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(window->focusWidget(), cell);

    // Empty: the button opens it at today, a click chooses.
    cell->setDate(QDate());
    QToolButton* button = nullptr;
    for (auto* b : cell->findChildren<QToolButton*>()) {
        if (b->defaultAction() != nullptr &&
            b->defaultAction()->objectName() == S("calendarButton")) {
            button = b;
        }
    }
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_NE(calendarKeys(), nullptr);
    EXPECT_EQ(calendarDate(), QDate::currentDate());
    QTest::keyClick(calendarKeys(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(cell->date(), QDate::currentDate());
    EXPECT_EQ(chosen.count(), 2);
}

}  // namespace
