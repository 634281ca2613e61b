#include "platform/widgets/keyboard.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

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

// A window with a Document and a File menu and, in its middle, a part whose
// letters come first: "&Design", "&File No :" and a toolbar's "&New" (Alt+N).
// With the focus in that part its letters act and no menu opens; with the
// focus beside it the menus keep their letters.
TEST(AltKeys, ThePartsOwnLettersComeBeforeTheMenus) {
    QMainWindow window;
    QMenu* documents = window.menuBar()->addMenu(QStringLiteral("&Document"));
    documents->addAction(QStringLiteral("&Quotation"));
    window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
    auto* centre = new QWidget;
    auto* beside = new QLineEdit(centre);
    auto* part = new QWidget(centre);
    auto* layout = new QVBoxLayout(centre);
    layout->addWidget(beside);
    layout->addWidget(part);
    window.setCentralWidget(centre);
    widgets::serveLettersFirst(part);

    // Made while the part is in place, as a module docked into it is.
    auto* module = new QWidget;
    auto* bar = new QToolBar(module);
    auto* newRecord = new QAction(QStringLiteral("&New"), bar);
    bar->addAction(newRecord);
    newRecord->setShortcut(QKeySequence(QStringLiteral("Alt+N")));
    newRecord->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    module->addAction(newRecord);
    auto* design = new QPushButton(QStringLiteral("&Design"), module);
    auto* fileNo = new QLineEdit(module);
    auto* fileLabel = new QLabel(QStringLiteral("&File No :"), module);
    fileLabel->setBuddy(fileNo);
    auto* name = new QLineEdit(module);
    auto* column = new QVBoxLayout(module);
    for (QWidget* w : std::initializer_list<QWidget*>{bar, design, fileLabel, fileNo, name}) {
        column->addWidget(w);
    }
    auto* dock = new QVBoxLayout(part);
    dock->addWidget(module);
    QSignalSpy designed(design, &QPushButton::clicked);
    QSignalSpy created(newRecord, &QAction::triggered);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The toolbar shows the letter its command answers to.
    auto* newButton = qobject_cast<QToolButton*>(bar->widgetForAction(newRecord));
    ASSERT_NE(newButton, nullptr);
    EXPECT_EQ(newButton->text(), QStringLiteral("&New"));

    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Jo"));
    QTest::keyClick(name, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(designed.count(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), fileNo);
    QTest::keyClick(fileNo, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(created.count(), 1);
    // A toolbar's command leaves the focus where the user was typing.
    EXPECT_EQ(QApplication::focusWidget(), fileNo);
    EXPECT_EQ(name->text(), QStringLiteral("Jo"));

    // Beside the part the menu bar has its letters.
    beside->setFocus();
    QTest::keyClick(beside, Qt::Key_D, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_EQ(popup, documents);
    EXPECT_EQ(designed.count(), 1);
    if (popup != nullptr) {
        popup->close();
    }
}

// A module starts the keyboard in its first field, after the toolbar's
// buttons; without a field, on its first button.
TEST(FirstField, TheFirstEntryTabComesToElseTheFirstCommand) {
    QWidget window;
    auto* bar = new QToolBar(&window);
    QAction* save = bar->addAction(QStringLiteral("&Save"));
    bar->widgetForAction(save)->setFocusPolicy(Qt::TabFocus);
    auto* find = new QPushButton(QStringLiteral("Find"), &window);
    auto* hidden = new QLineEdit(&window);
    hidden->hide();
    auto* off = new QLineEdit(&window);
    off->setEnabled(false);
    auto* entry = new QLineEdit(&window);
    auto* column = new QVBoxLayout(&window);
    for (QWidget* w : std::initializer_list<QWidget*>{bar, find, hidden, off, entry}) {
        column->addWidget(w);
    }
    window.show();
    EXPECT_EQ(widgets::firstField(&window), entry);
    entry->hide();
    EXPECT_EQ(widgets::firstField(&window), bar->widgetForAction(save));
}

}  // namespace
