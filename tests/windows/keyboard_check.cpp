/*
 * Presses keys on a live window, or reads its captions and shortcuts, and describes each keyboard
 * fault as a line of text; an empty list means none was found. The letter checks start from one
 * walk over the shown controls, which yields a letter with its owner, and compare those letters or
 * press them. The checks that walk with Tab move the real focus and so need a shown, active
 * window. Some checks cut the signals of the buttons they press, and nothing puts them back, so
 * such a window can do no real work afterwards; deadLetters has its window made again before each
 * control's letter.
 */
#include "tests/windows/keyboard_check.h"

#include "app/command_link.h"
#include "platform/widgets/input_values.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace keyboard {

namespace {

// The Alt letter of a caption with "&" marks, upper case; null for none.
QChar letterOf(const QString& caption) {
    // QKeySequence::mnemonic does the parsing of the marks: "&Save" gives Alt+S, while a doubled
    // "&&" stands for the character itself and marks nothing.
    const QKeySequence key = QKeySequence::mnemonic(caption);
    if (key.isEmpty()) {
        return {};
    }
    // The portable spelling is not translated, so "Alt+S" ends in the letter itself in any
    // language of the user interface.
    const QString text = key.toString(QKeySequence::PortableText);
    return text.isEmpty() ? QChar() : text.back().toUpper();
}

// Unnamed objects go by their class, so two unnamed widgets of one class read alike. That matters
// where names are compared and not just printed, as in tabChainProblems and clashesNow.
QString nameOf(const QObject* o) {
    const QString name = o->objectName();
    return name.isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : name;
}

// One letter and what should answer it. The pointers are borrowed from the window and go stale
// when it is made again; `who` is the text by which deadLetters recognises the same owner in the
// next window. For a menu title `widget` is null and `menu` is set.
struct Owner {
    QChar letter;
    QString who;  // "btnAdd (&Add)"
    QWidget* widget = nullptr;
    int tab = -1;             // of a tab bar
    QAction* menu = nullptr;  // a title of the menu bar
};

// Collects the letters of `root` and its descendants in the order findChildren gives them.
// Visibility is asked relative to `root`, so it works before the window is shown, and controls on
// a page that is not turned to are left out: a caller that wants them must turn the page first, as
// mnemonicClashes does.
std::vector<Owner> shownLetters(QWidget* root) {
    std::vector<Owner> owners;
    const auto add = [&owners](QChar letter, QWidget* w, const QString& caption, int tab = -1) {
        if (!letter.isNull()) {
            owners.push_back({letter, nameOf(w) + QStringLiteral(" (") + caption + u')', w, tab});
        }
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(root) && w != root) {
            continue;
        }
        if (auto* link = qobject_cast<TCommandLink*>(w)) {
            add(link->Mnemonic(), link, link->Caption());
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            // Without a buddy the mark in a label's text answers no key, so such a label owns no
            // letter; literalMarks looks after those.
            if (label->buddy() != nullptr) {
                add(letterOf(label->text()), label, label->text());
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            add(letterOf(button->text()), button, button->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            add(letterOf(group->title()), group, group->title());
        } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
            // Each visible tab becomes an owner of its own, told apart by its index and caption,
            // so that "&Lots" and "&Lines" on one bar are found to clash although the widget is
            // the same.
            for (int i = 0; i < bar->count(); ++i) {
                if (bar->isTabVisible(i)) {
                    add(letterOf(bar->tabText(i)), bar, bar->tabText(i), i);
                }
            }
        }
    }
    return owners;
}

// The key of an Alt letter, as QTest types it.
Qt::Key keyOf(QChar letter) {
    // Qt's codes for the letter keys are the codes of the capital letters (Qt::Key_S is 0x53, as
    // is 'S'), hence the upper case before the cast.
    return Qt::Key(letter.toUpper().unicode());
}

// True for the widget itself as well as for its descendants, and false for null, so the result of
// QApplication::focusWidget() can be passed in unchecked.
bool isOrHolds(const QWidget* outer, const QWidget* w) {
    return w != nullptr && (w == outer || outer->isAncestorOf(w));
}

// Where a letter's effect shows: a label's buddy, a group box's controls.
QWidget* focusTarget(QWidget* owner) {
    // Null for buttons, links and tab bars: their letter shows in a click or a turned page, not in
    // where the focus goes, and pressLetter judges them by that.
    if (auto* label = qobject_cast<QLabel*>(owner)) {
        return label->buddy();
    }
    if (qobject_cast<QGroupBox*>(owner) != nullptr) {
        return owner;
    }
    return nullptr;
}

// Puts the focus on a control of `scope` outside `away` (where the user
// might have left it) unless it is there already.
void focusOutside(QWidget* scope, const QWidget* away) {
    // Focus that already lies inside `scope` and outside `away` is left alone. When no control
    // qualifies nothing moves, so the caller has to look at where the focus really is, as
    // pressLetter does.
    QWidget* focus = QApplication::focusWidget();
    if (isOrHolds(scope, focus) && (away == nullptr || !isOrHolds(away, focus))) {
        return;
    }
    for (QWidget* w : scope->findChildren<QWidget*>()) {
        // A widget with a focus proxy is passed over because setFocus on it lands on the proxy,
        // which may lie inside `away`. Buttons are passed over too, so the letter is pressed from
        // a field, a list or the like.
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) != 0 &&
            w->focusProxy() == nullptr && (away == nullptr || !isOrHolds(away, w)) &&
            qobject_cast<QAbstractButton*>(w) == nullptr) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// Presses Alt and the letter of `owner` with the focus where the user left
// it in `scope`, or on `outside` (a control of the window beside the scope)
// when given, and tells what went wrong: another menu opened, or the
// control did not act. A button's own work is cut off first (its signals
// and its action's go to the check alone), so that no dialog comes up and
// nothing is stored.
QStringList pressLetter(QWidget* scope, const Owner& owner, QWidget* outside) {
    // Made before anything is touched, since each problem text starts with it, those of a try that
    // cannot be made included.
    const QString what =
        QStringLiteral("Alt+%1 of %2%3")
            .arg(owner.letter)
            .arg(owner.who, outside != nullptr
                                ? QStringLiteral(", pressed on %1,").arg(nameOf(outside))
                                : QString());
    QWidget* w = owner.widget;
    std::unique_ptr<QSignalSpy> clicked;
    // What the control hands its click on to: a toolbar button's action, a
    // link's twin.
    std::unique_ptr<QSignalSpy> passedOn;
    auto* tabs = qobject_cast<QTabBar*>(w);
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        // The spy has to come after the disconnect, which drops every receiver of the button's
        // signals and would drop the spy with them.
        button->disconnect();
        clicked = std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked);
        auto* tool = qobject_cast<QToolButton*>(button);
        if (QAction* action = tool != nullptr ? tool->defaultAction() : nullptr) {
            // A tool button triggers its default action directly and not through a connection, so
            // cutting the button alone would still run the command. The cut lasts for the action
            // too: wherever else it is shown, what listened to these two signals no longer hears
            // them.
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            QObject::disconnect(action, &QAction::toggled, nullptr, nullptr);
            passedOn = std::make_unique<QSignalSpy>(action, &QAction::triggered);
        }
    } else if (auto* link = qobject_cast<TCommandLink*>(w)) {
        link->disconnect();
        clicked = std::make_unique<QSignalSpy>(link, SIGNAL(clicked()));
        // A hidden button of the same caption may carry the link's keys
        // (the backup window's twins).
        for (QAbstractButton* twin : scope->window()->findChildren<QAbstractButton*>()) {
            // The captions are compared with their marks, so the twin must carry the same letter
            // at the same place. Its receivers are cut for the same reason as the link's: a key
            // served by the hidden button would otherwise run the command.
            if (!twin->isVisible() && twin->text() == link->Caption()) {
                twin->disconnect();
                passedOn = std::make_unique<QSignalSpy>(twin, &QAbstractButton::clicked);
            }
        }
    } else if (tabs != nullptr) {
        // Another page first, so that the letter has somewhere to go.
        for (int i = 0; i < tabs->count(); ++i) {
            // Takes the first other page that can be turned to: for tab 2 that is page 0, for tab
            // 0 it is page 1. Were the wanted page already in front, the test of the current index
            // further down would hold even for a dead letter.
            if (i != owner.tab && tabs->isTabVisible(i) && tabs->isTabEnabled(i)) {
                tabs->setCurrentIndex(i);
                break;
            }
        }
    }
    // A menu or a list opened before (by an earlier letter, or by Enter on
    // Find) may have taken the window's activation with it, as its closing
    // tells now.
    QCoreApplication::processEvents();
    // Shortcuts and mnemonics work in the active window, so in an inactive one a good letter would
    // look dead. If activation fails the result says that the letter could not be tried, which
    // keeps it apart from a letter that was tried and failed.
    if (QApplication::activeWindow() != scope->window()) {
        scope->window()->activateWindow();
        QApplication::setActiveWindow(scope->window());
        if (!QTest::qWaitForWindowActive(scope->window())) {
            return {what + QStringLiteral(" cannot be tried: the window is not active")};
        }
    }
    // The focus must start away from the place where the letter should put it. With the caret
    // already in a label's buddy, for example, a letter that does nothing would still leave the
    // focus there and pass as working.
    QWidget* target = w != nullptr ? focusTarget(w) : nullptr;
    if (outside != nullptr) {
        outside->setFocus(Qt::OtherFocusReason);
    } else {
        focusOutside(scope, target != nullptr ? target : w);
    }
    // Asked again and not assumed, because setFocus is only a request that a disabled or hidden
    // widget does not fulfil. A key sent from somewhere else would test another situation than the
    // one the message names.
    QWidget* from = QApplication::focusWidget();
    if (outside != nullptr) {
        if (from != outside) {
            return {what +
                    QStringLiteral(" cannot be tried: %1 takes no focus").arg(nameOf(outside))};
        }
    } else if (from == nullptr || !isOrHolds(scope, from)) {
        // A window of links alone (the welcome screen) takes the key itself.
        if (!scope->isWindow()) {
            // A scope docked in a larger window has to have the focus inside it; only a scope that
            // is a window itself may receive the key directly.
            return {what + QStringLiteral(" cannot be tried: no control takes the focus")};
        }
        from = scope;
    }
    QTest::keyClick(from, keyOf(owner.letter), Qt::AltModifier);
    // Qt clicks a dialog's button a moment after its letter, when the
    // button has been seen pressed.
    if (clicked && clicked->count() == 0 && (!passedOn || passedOn->count() == 0)) {
        // The wait ends as soon as the signal arrives, so it takes its full 400 ms only for a
        // letter whose click never comes.
        clicked->wait(400);
    }

    QStringList problems;
    // A menu title must have opened exactly its own menu, while for any other owner a popup of
    // whatever kind counts as a problem: the letter went to a menu instead of, or as well as, the
    // control.
    QWidget* popup = QApplication::activePopupWidget();
    if (owner.menu != nullptr && popup != owner.menu->menu()) {
        problems << what + QStringLiteral(" does not open its menu (%1)")
                               .arg(popup != nullptr
                                        ? QStringLiteral("it opens %1").arg(nameOf(popup))
                                        : QStringLiteral("none opens"));
    } else if (owner.menu == nullptr && popup != nullptr) {
        problems << what + QStringLiteral(" opens the menu %1").arg(nameOf(popup));
    }
    if (popup != nullptr) {
        // Closing the popup can leave the menu bar itself in keyboard mode with a title
        // highlighted. Escape ends that, so that the next letter is not taken as a choice on the
        // bar.
        popup->close();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    // The popup was the whole test for a menu title; it has no click, page or focus target for the
    // code below to judge.
    if (owner.menu != nullptr) {
        return problems;
    }
    bool acted = false;
    // One press may show as a click of the button, as a trigger of its action, or as both. The
    // larger count is 1 in each of these cases, where a sum would give 2 for both. Zero fails, and
    // so does a letter that presses twice.
    if (clicked) {
        // A toolbar's button passes its click on to its action.
        acted = std::max(clicked->count(), passedOn ? passedOn->count() : 0) == 1;
    } else if (tabs != nullptr) {
        acted = tabs->currentIndex() == owner.tab;
    } else if (target != nullptr) {
        acted = isOrHolds(target, QApplication::focusWidget());
    }
    if (!acted) {
        QWidget* now = QApplication::focusWidget();
        problems << what + QStringLiteral(" does nothing (the focus is on %1)")
                               .arg(now != nullptr ? nameOf(now) : QStringLiteral("nothing"));
    }
    return problems;
}

// The actions under `root` that answer Alt and a letter, by their letter.
std::vector<std::pair<QChar, QAction*>> altActions(QWidget* root) {
    // An action can sit on a toolbar and in a menu at once, so `seen` lets it in a single time;
    // with two Alt letters among its shortcuts it still gives two entries. Disabled actions are
    // included, hidden ones are not.
    std::vector<std::pair<QChar, QAction*>> found;
    QSet<QAction*> seen;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        for (QAction* a : w->actions()) {
            if (seen.contains(a) || !a->isVisible()) {
                continue;
            }
            seen.insert(a);
            for (const QKeySequence& key : a->shortcuts()) {
                const QKeyCombination k = key[0];
                // Only a sequence of one chord counts: a shortcut such as "Alt+A, Alt+B" does not
                // answer Alt+A alone.
                if (key.count() == 1 && k.keyboardModifiers() == Qt::AltModifier &&
                    k.key() >= Qt::Key_A && k.key() <= Qt::Key_Z) {
                    found.emplace_back(QChar(k.key()), a);
                }
            }
        }
    }
    return found;
}

// Reports the clashes among what is shown at this moment; `where` is put before each text and
// `taken` holds the menu letters, such as "FEH". The first owner of a letter stays in the map, so
// three controls on Alt+S give two problems, both against the first. Two owners with the same name
// and caption count as one and are not reported.
void clashesNow(QWidget* root, const QString& where, const QString& taken, QStringList& problems) {
    std::map<QChar, QString> seen;
    for (const Owner& o : shownLetters(root)) {
        auto [it, fresh] = seen.emplace(o.letter, o.who);
        if (!fresh && it->second != o.who) {
            problems << where + QStringLiteral("Alt+%1 of %2 clashes with %3")
                                    .arg(o.letter)
                                    .arg(o.who, it->second);
        }
        if (taken.contains(o.letter)) {
            problems
                << where +
                       QStringLiteral("Alt+%1 of %2 is a menu's letter").arg(o.letter).arg(o.who);
        }
    }
    // Actions are held against the menu letters alone. Comparing them with the controls as well
    // would set a toolbar button against the very action it stands for.
    for (const auto& [letter, action] : altActions(root)) {
        if (taken.contains(letter)) {
            problems << where + QStringLiteral("Alt+%1 of the action %2 (%3) is a menu's letter")
                                    .arg(letter)
                                    .arg(nameOf(action), action->text());
        }
    }
}

// The words of a caption that says its command takes data away.
bool destroys(const QString& caption) {
    static const QStringList words = {QStringLiteral("delete"), QStringLiteral("void"),
                                      QStringLiteral("erase"), QStringLiteral("clear"),
                                      QStringLiteral("remove")};
    // Whole words are compared, without marks and in lower case: "Re&move line" becomes "remove"
    // and "line" and counts, while "Avoid" does not count for the "void" in it.
    QString plain = caption;
    plain.remove(u'&');
    const QStringList said =
        plain.toLower().split(QRegularExpression(QStringLiteral("\\W+")), Qt::SkipEmptyParts);
    return std::any_of(said.begin(), said.end(),
                       [](const QString& word) { return words.contains(word); });
}

// A plain label's "&" marks a letter only when the label has a buddy;
// without one the user sees the "&" itself ("&Group:").
void literalMarks(QWidget* root, QStringList& problems) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        const QString text = label->text();
        // In rich text an "&" may begin an entity such as "&amp;" and is no sign of a forgotten
        // buddy. For automatic text the format is guessed with the function Qt offers for that.
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (label->buddy() != nullptr || rich || !label->isVisibleTo(root)) {
            continue;
        }
        // "&&" is stepped over as a pair, "A & B" passes because a space follows the mark, and
        // "&Group:" is reported once, after which the label is done. Stopping one short of the end
        // keeps text.at(i + 1) in range when the text ends in "&".
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text.at(i) != u'&') {
                continue;
            }
            if (text.at(i + 1) == u'&') {
                ++i;
            } else if (text.at(i + 1).isLetterOrNumber()) {
                problems << QStringLiteral("%1 shows its \"&\" as it is (\"%2\"): it has no buddy")
                                .arg(nameOf(label), text);
                break;
            }
        }
    }
}

// The window's own menu bar, not those of windows it owns; nullptr for a
// window without one (a dialog).
QMenuBar* menuBarOf(QWidget* window) {
    // QMainWindow::menuBar() would create an empty bar where there is none, and so change the
    // window under test; menuWidget() only returns what is there.
    auto* main = qobject_cast<QMainWindow*>(window);
    return main != nullptr ? qobject_cast<QMenuBar*>(main->menuWidget()) : nullptr;
}

// findChild looks at descendants alone, so the window's own name is tried first. Null when nothing
// has the name.
QWidget* find(QWidget* window, const QString& name) {
    if (window->objectName() == name) {
        return window;
    }
    return window->findChild<QWidget*>(name);
}

}  // namespace

// Gives the capitals in the order of the titles, "&File" and "&Edit" making "FE", and an empty
// string for a window without a menu bar. mnemonicClashes and destructiveLetters search for
// letters in a string of this form.
QString menuBarLetters(QWidget* window) {
    QString letters;
    QMenuBar* bar = menuBarOf(window);
    if (bar == nullptr) {
        return letters;
    }
    for (QAction* a : bar->actions()) {
        const QChar l = letterOf(a->text());
        if (!l.isNull()) {
            letters += l;
        }
    }
    return letters;
}

// Looks at the window as it stands, then turns the pages of one shown tab widget at a time while
// the others keep their page, and puts each back where it was. Controls on different pages of one
// tab widget are never shown together, so they may share a letter without a problem. Turning a
// page emits the tab widget's signals, so the window's own handlers run.
QStringList mnemonicClashes(QWidget* root, const QString& taken) {
    QStringList problems;
    clashesNow(root, QString(), taken, problems);
    literalMarks(root, problems);
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(root)) {
            continue;
        }
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            clashesNow(root, QStringLiteral("page \"%1\": ").arg(tabs->tabText(i)), taken,
                       problems);
            literalMarks(root, problems);
        }
        tabs->setCurrentIndex(was);
    }
    // Marks in labels that lie outside the pages are found again on each page with the same text,
    // which leaves repeats. Clash texts carry the page's caption, so one clash can still appear
    // with and without it.
    problems.removeDuplicates();
    return problems;
}

// A letter is reported only when it is both a menu's letter and on a command that takes data away:
// with a "&File" menu, "Erase &file" is a problem and "&Find" is not. Visibility is not asked
// here, so buttons on pages that are not turned to are covered without turning them.
QStringList destructiveLetters(QWidget* root, const QString& menuLetters) {
    QStringList problems;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        QString caption;
        QChar letter;
        if (auto* link = qobject_cast<TCommandLink*>(w)) {
            caption = link->Caption();
            // The menu letters are capitals and the search in them is case sensitive. A null
            // letter stays null and is dropped below.
            letter = link->Mnemonic().toUpper();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            caption = button->text();
            letter = letterOf(caption);
        }
        if (!letter.isNull() && menuLetters.contains(letter) && destroys(caption)) {
            problems << QStringLiteral("Alt+%1 of %2 (%3) is a menu's letter")
                            .arg(letter)
                            .arg(nameOf(w), caption);
        }
    }
    for (const auto& [letter, action] : altActions(root)) {
        if (menuLetters.contains(letter) && destroys(action->text())) {
            problems << QStringLiteral("Alt+%1 of the action %2 (%3) is a menu's letter")
                            .arg(letter)
                            .arg(nameOf(action), action->text());
        }
    }
    return problems;
}

// Each menu gets a map of its own, because a letter chooses only among the entries of the menu
// that is open: "&Open" and "&Options" clash side by side, but not when one of them is in a
// submenu. Anything that holds actions can be passed, not only a QMenu.
QStringList menuClashes(QWidget* menu) {
    QStringList problems;
    std::map<QChar, QString> seen;
    auto* m = qobject_cast<QMenu*>(menu);
    const QList<QAction*> actions = m != nullptr ? m->actions() : menu->actions();
    for (QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible()) {
            continue;
        }
        const QChar l = letterOf(a->text());
        if (!l.isNull()) {
            auto [it, fresh] = seen.emplace(l, a->text());
            if (!fresh) {
                problems << QStringLiteral("%1: Alt+%2 of %3 clashes with %4")
                                .arg(nameOf(menu), l, a->text(), it->second);
            }
        }
        // A submenu is checked on its own and its problems are added to this list under its own
        // name.
        if (a->menu() != nullptr) {
            problems << menuClashes(a->menu());
        }
    }
    return problems;
}

// Walks with real Tab presses from the first name and writes down each stop, then looks for the
// names in that record. An empty list of names asks for nothing and moves no focus.
QStringList tabChainProblems(QWidget* window, const QStringList& names) {
    QStringList problems;
    if (names.isEmpty()) {
        return problems;
    }
    QWidget* first = find(window, names.first());
    if (first == nullptr) {
        return {QStringLiteral("no widget %1").arg(names.first())};
    }
    first->setFocus(Qt::TabFocusReason);
    QStringList walked;
    // The walk ends when the focus comes back to the start or is lost. The limit of 120 presses is
    // for a chain that never returns, for instance where an editor keeps Tab to itself.
    for (int step = 0; step < 120; ++step) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr) {
            break;
        }
        walked << nameOf(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
        if (QApplication::focusWidget() == first) {
            break;
        }
    }
    qsizetype at = 0;
    // The names must come in this order, but other stops may lie between them. With a walk of a,
    // x, b, c the names a, c pass; a, c, b fail at b, because the search for b starts at c. The
    // loop stops at the first miss, as `at` is then -1 and no longer a place to search from.
    for (const QString& name : names) {
        at = walked.indexOf(name, at);
        if (at < 0) {
            problems << QStringLiteral("Tab from %1 does not reach %2 in turn; it walks %3")
                            .arg(names.first(), name, walked.join(QStringLiteral(", ")));
            break;
        }
    }
    return problems;
}

QStringList unreachableByTab(QWidget* root) {
    QList<QWidget*> wanted;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Names that begin with "qt_" belong to parts Qt builds inside its own widgets. A widget
        // with a focus proxy is left out because the proxy is the one that ends up with the focus.
        if (w->isVisibleTo(root) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->focusProxy() == nullptr &&
            !w->objectName().startsWith(QLatin1String("qt_"))) {
            wanted << w;
        }
    }
    if (wanted.isEmpty()) {
        return {};
    }
    QWidget* first = wanted.first();
    first->setFocus(Qt::TabFocusReason);
    QSet<QWidget*> reached;
    // Pressing goes on until the first control has the focus again. The limit ends the walk when
    // the focus circles among controls that do not include the first.
    for (int step = 0; step < 400; ++step) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr) {
            break;
        }
        reached.insert(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
        if (QApplication::focusWidget() == first) {
            break;
        }
    }
    QStringList problems;
    for (QWidget* w : wanted) {
        // A control inside another (the edit of a spin box) is reached
        // with it.
        bool inside = false;
        for (QWidget* r : reached) {
            inside = inside || r->isAncestorOf(w) || w->isAncestorOf(r);
        }
        // Tab stops at the chosen button of a group of radio buttons; the
        // arrow keys move within it.
        bool inGroup = false;
        if (qobject_cast<QRadioButton*>(w) != nullptr) {
            // A shared parent is what makes a group here, the same rule by which Qt makes radio
            // buttons exclusive without a QButtonGroup.
            for (QWidget* r : reached) {
                inGroup = inGroup || (qobject_cast<QRadioButton*>(r) != nullptr &&
                                      r->parentWidget() == w->parentWidget());
            }
        }
        if (!reached.contains(w) && !inside && !inGroup) {
            problems << QStringLiteral("Tab never reaches %1").arg(nameOf(w));
        }
    }
    return problems;
}

namespace {

// A tab widget shown with more than one page a user can turn to.
bool hasPagesToTurn(const QTabWidget* tabs) {
    int open = 0;
    for (int i = 0; i < tabs->count(); ++i) {
        open += tabs->isTabVisible(i) && tabs->isTabEnabled(i) ? 1 : 0;
    }
    return tabs->isVisible() && open > 1;
}

// The tab widgets under `root` that have pages to turn, with the page each
// shows.
std::map<QTabWidget*, int> turnablePages(QWidget* root) {
    std::map<QTabWidget*, int> pages;
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
        if (hasPagesToTurn(tabs)) {
            pages.emplace(tabs, tabs->currentIndex());
        }
    }
    return pages;
}

// The page after (or before) `index` that a user can turn to, round the
// end.
int nextPage(const QTabWidget* tabs, int index, int step) {
    // Tries the pages one step further each time and returns the first that is open. With four
    // pages, from page 0 and step -1, (0 - 1 + 8) % 4 is 3; if page 3 is off, the next try gives
    // 2. Adding twice the count keeps the sum from going negative. With no other page open the
    // result is `index` itself, and with no pages the loop, and so the division, is never reached.
    for (int i = 1; i <= tabs->count(); ++i) {
        const int at = (index + step * i + tabs->count() * 2) % tabs->count();
        if (tabs->isTabVisible(at) && tabs->isTabEnabled(at)) {
            return at;
        }
    }
    return index;
}

// Goes by the controls recorded before the key. One that appears only afterwards, on the page just
// turned to, is not a change; one missing afterwards is compared as an empty text.
QString valueChanges(const widgets::InputTexts& before, const widgets::InputTexts& after) {
    QStringList changed;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (after.value(it.key()) != it.value()) {
            changed << QStringLiteral("%1 from \"%2\" to \"%3\"")
                           .arg(nameOf(it.key()), it.value(), after.value(it.key()));
        }
    }
    return changed.join(QStringLiteral(", "));
}

}  // namespace

// Tries each control that is visible at the start with four keys in a row, without putting the
// focus back between them. Steps forward and back alternate, so when the keys work each pair ends
// on the page it began on and the next control is still in sight.
QStringList pageKeyProblems(QWidget* root) {
    QList<QWidget*> controls;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
            w->focusProxy() == nullptr) {
            controls << w;
        }
    }
    // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier, so the key has to be sent in
    // that form to reach the code that handles it.
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int step;
    } keys[] = {
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
        {"Ctrl+Page Down", Qt::Key_PageDown, Qt::ControlModifier, 1},
        {"Ctrl+Page Up", Qt::Key_PageUp, Qt::ControlModifier, -1},
    };
    QStringList problems;
    for (QWidget* control : controls) {
        if (!control->isVisible()) {
            continue;  // its page was left turned, as told
        }
        control->setFocus(Qt::TabFocusReason);
        for (const auto& key : keys) {
            const std::map<QTabWidget*, int> before = turnablePages(root);
            // Taken before the key because a field may use a page key for itself, as a list or a
            // date box could: the page turning rightly does not excuse a changed value.
            const widgets::InputTexts values = widgets::InputValues({root});
            QWidget* from = QApplication::focusWidget();
            if (from == nullptr) {
                problems << QStringLiteral("%1 on %2: nothing has the focus")
                                .arg(QString::fromLatin1(key.name), nameOf(control));
                break;
            }
            // The pages the focus lies on, the innermost.
            QTabWidget* own = nullptr;
            // Climbs from the focus towards `root` and stops at the first tab widget with pages to
            // turn. A tab widget with a single open page is passed over, so the keys are then
            // expected to work on the next one outside it.
            for (QWidget* w = from->parentWidget(); w != nullptr && w != root && own == nullptr;
                 w = w->parentWidget()) {
                auto* tabs = qobject_cast<QTabWidget*>(w);
                if (tabs != nullptr && hasPagesToTurn(tabs)) {
                    own = tabs;
                }
            }
            QTest::keyClick(from, key.key, key.modifiers);
            const QString what =
                QStringLiteral("%1 on %2").arg(QString::fromLatin1(key.name), nameOf(from));
            if (const QString changed = valueChanges(values, widgets::InputValues({root}));
                !changed.isEmpty()) {
                problems << what + QStringLiteral(" changes ") + changed;
            }
            QStringList turned;
            // With no pages to turn, turning none is right, so the value starts true only then.
            // Otherwise one tab widget must have moved, to the next open page, and it must be the
            // innermost one around the focus if there is one. With inner pages inside outer ones
            // and the focus in the inner, turning the outer is a fault.
            bool wanted = before.empty();
            for (const auto& [tabs, was] : before) {
                if (tabs->currentIndex() == was) {
                    continue;
                }
                turned << nameOf(tabs);
                wanted = tabs->currentIndex() == nextPage(tabs, was, key.step) &&
                         (own == nullptr || tabs == own);
            }
            // The size is tested separately because `wanted` holds the verdict on the last tab
            // widget that moved, which says nothing about a second one that moved with it.
            if (turned.size() > 1 || !wanted) {
                problems << what + (turned.isEmpty() ? QStringLiteral(" turns no page")
                                                     : QStringLiteral(" turns %1 wrongly")
                                                           .arg(turned.join(QStringLiteral(", "))));
            }
        }
    }
    problems.removeDuplicates();
    return problems;
}

// Starts from the first control that takes Tab and is no tool button, and walks round both ways.
// Only a tool button placed directly on a QToolBar is a problem; one elsewhere in the window may
// be a stop. The walk goes on after a find, so further buttons are named too. A window without a
// starting control gives an empty list.
QStringList toolBarTabStops(QWidget* root) {
    QWidget* first = nullptr;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
            w->focusProxy() == nullptr && qobject_cast<QToolButton*>(w) == nullptr) {
            first = w;
            break;
        }
    }
    if (first == nullptr) {
        return {};
    }
    QStringList problems;
    for (const Qt::Key key : {Qt::Key_Backtab, Qt::Key_Tab}) {
        first->setFocus(Qt::TabFocusReason);
        for (int step = 0; step < 400; ++step) {
            QWidget* focus = QApplication::focusWidget();
            if (focus == nullptr) {
                break;
            }
            QTest::keyClick(focus, key,
                            key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            focus = QApplication::focusWidget();
            if (focus == first || focus == nullptr) {
                break;
            }
            if (qobject_cast<QToolButton*>(focus) != nullptr &&
                qobject_cast<QToolBar*>(focus->parentWidget()) != nullptr) {
                problems << QStringLiteral("%1 from %2 lands on the toolbar's %3")
                                .arg(key == Qt::Key_Tab ? QStringLiteral("Tab")
                                                        : QStringLiteral("Shift+Tab"),
                                     nameOf(first), nameOf(focus));
            }
        }
    }
    problems.removeDuplicates();
    return problems;
}

// Turns the pages of the tab widgets under `root` that hold `w` to it.
void showPagesOf(QWidget* w, const QWidget* root) {
    // QTabWidget keeps its pages in a stacked widget of its own, so the tab widget is the page's
    // grandparent; indexOf confirms that `w` really is one of its pages. The climb goes on up to
    // `root`, so pages within pages are all turned.
    for (; w != root && w->parentWidget() != nullptr; w = w->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget());
            tabs != nullptr && tabs->indexOf(w) >= 0) {
            tabs->setCurrentWidget(w);
        }
    }
}

QStringList enterOnButtonProblems(QWidget* root) {
    // Every button, on whichever page of the window it lies.
    std::vector<std::pair<QAbstractButton*, std::unique_ptr<QSignalSpy>>> buttons;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if ((qobject_cast<QPushButton*>(b) == nullptr &&
             qobject_cast<QToolButton*>(b) == nullptr) ||
            !b->isEnabled() || (b->focusPolicy() & Qt::TabFocus) != Qt::TabFocus) {
            continue;
        }
        // The page is turned first, as a button on a hidden page is not visible and would be
        // dropped by the next test. What stays invisible after that is hidden for another reason
        // and is not tried.
        showPagesOf(b, root);
        if (b->isVisible()) {
            // All buttons lose their receivers in this pass, before the first Enter is pressed in
            // the next. An Enter that strays to another of these buttons, such as a dialog's
            // default, then calls nothing that was connected to it.
            b->disconnect();
            buttons.emplace_back(b, std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked));
        }
    }
    QStringList problems;
    for (auto& [button, clicked] : buttons) {
        // The first pass left the pages wherever its last button needed them, so they are turned
        // again for each button.
        showPagesOf(button, root);
        button->setFocus(Qt::TabFocusReason);
        if (!button->hasFocus()) {
            problems << QStringLiteral("%1 takes no focus").arg(nameOf(button));
            continue;
        }
        QTest::keyClick(button, Qt::Key_Return);
        // Zero means that Enter did nothing or went to another button; more than one means that a
        // single press would run the command repeatedly.
        if (clicked->count() != 1) {
            problems << QStringLiteral("Enter on %1 (%2) pressed it %3 times")
                            .arg(nameOf(button), button->text())
                            .arg(clicked->count());
        }
    }
    return problems;
}

// The target keeps its receivers here, unlike in pressLetter, so the command runs for real and
// whatever it does has happened when this returns.
QStringList enterProblems(QWidget* window, const QString& entry, const QString& target) {
    QWidget* from = find(window, entry);
    QWidget* pressed = find(window, target);
    if (from == nullptr || pressed == nullptr) {
        return {QStringLiteral("no widget %1 or %2").arg(entry, target)};
    }
    // A string connection needs the exact signature: QAbstractButton declares clicked(bool), while
    // a link that is no button has clicked() without an argument.
    const char* signal = qobject_cast<QAbstractButton*>(pressed) != nullptr ? SIGNAL(clicked(bool))
                                                                            : SIGNAL(clicked());
    QSignalSpy spy(pressed, signal);
    from->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(from, Qt::Key_Return);
    if (spy.count() != 1) {
        return {
            QStringLiteral("Enter in %1 pressed %2 %3 times").arg(entry, target).arg(spy.count())};
    }
    return {};
}

// Lists the letters on a first window, then tries each on a new one. No widget from an earlier
// window is used after `fresh` is called again; `outside` alone is kept throughout, so it has to
// outlive the windows. With 12 control letters, 2 menus and an `outside`, `fresh` is called 1 + 24
// + 2 times: the listing, each letter from both starting places, and one window per starting place
// for the menus.
QStringList deadLetters(const std::function<QWidget*()>& fresh, QWidget* outside) {
    QWidget* scope = fresh();
    if (scope == nullptr) {
        return {QStringLiteral("the window cannot be made")};
    }
    // Each control by its place among the window's controls, which a window
    // built again keeps; a menu by its place on the menu bar.
    struct Place {
        qsizetype index;
        int tab;
        QChar letter;
        QString who;
        qsizetype menu = -1;
    };
    std::vector<Place> places;
    {
        const QList<QWidget*> all = scope->findChildren<QWidget*>();
        for (const Owner& o : shownLetters(scope)) {
            // A control that is off for now (Delete with nothing to delete)
            // has nothing to do.
            auto* bar = qobject_cast<QTabBar*>(o.widget);
            if (!o.widget->isEnabled() || (bar != nullptr && !bar->isTabEnabled(o.tab))) {
                continue;
            }
            // findChildren does not return the scope itself, so -1 stands for it. Menu entries
            // have -1 here too and are told apart by their `menu` place.
            places.push_back(
                {o.widget == scope ? -1 : all.indexOf(o.widget), o.tab, o.letter, o.who});
        }
        // The menus of the window (the one the scope is docked in) answer
        // beside its controls.
        QMenuBar* bar = menuBarOf(scope->window());
        if (bar != nullptr && bar->isVisible()) {
            const QList<QAction*> titles = bar->actions();
            for (qsizetype i = 0; i < titles.size(); ++i) {
                const QAction* a = titles.at(i);
                const QChar l = letterOf(a->text());
                // A title without a menu is left out, since pressLetter expects a menu to open.
                if (!l.isNull() && a->isVisible() && a->isEnabled() && a->menu() != nullptr) {
                    places.push_back(
                        {-1, -1, l, QStringLiteral("the menu bar (%1)").arg(a->text()), i});
                }
            }
        }
    }
    // Where the user left the focus in the scope, then beside it.
    std::vector<QWidget*> froms = {nullptr};
    if (outside != nullptr) {
        froms.push_back(outside);
    }
    QStringList problems;
    for (const Place& place : places) {
        if (place.menu >= 0) {
            continue;
        }
        for (QWidget* from : froms) {
            // What the last try (or a check before) left to do is done
            // before the window is made again.
            QCoreApplication::processEvents();
            scope = fresh();
            const QList<QWidget*> all = scope->findChildren<QWidget*>();
            QWidget* w = place.index < 0 ? scope : all.value(place.index);
            Owner again{place.letter, place.who, w, place.tab};
            const std::vector<Owner> shown = shownLetters(scope);
            // A place in the list is only as good as the window's habit of building itself the
            // same way. If the control there now is another one, the letter would be tried on the
            // wrong owner, so this is reported and the place is given up.
            const bool same = std::any_of(shown.begin(), shown.end(), [&](const Owner& o) {
                return o.widget == w && o.tab == place.tab && o.who == place.who;
            });
            if (!same) {
                problems << QStringLiteral("%1 is not where it was when the window was made again")
                                .arg(place.who);
                break;
            }
            problems << pressLetter(scope, again, from);
        }
    }
    // The menus, each opened and closed again on one window made anew: that
    // changes nothing of it.
    for (QWidget* from : froms) {
        bool made = false;
        for (const Place& place : places) {
            if (place.menu < 0) {
                continue;
            }
            // The window is made on the first menu met and then kept for the rest, so a window
            // without menus costs no call.
            if (!made) {
                QCoreApplication::processEvents();
                scope = fresh();
                made = true;
            }
            QMenuBar* bar = menuBarOf(scope->window());
            // value() gives null for a place past the end, which covers a bar that came back with
            // fewer titles.
            QAction* title = bar != nullptr ? bar->actions().value(place.menu) : nullptr;
            if (title == nullptr) {
                problems
                    << QStringLiteral("%1 is gone when the window was made again").arg(place.who);
                continue;
            }
            problems << pressLetter(scope, {place.letter, place.who, nullptr, -1, title}, from);
        }
    }
    return problems;
}

// Finds Alt shortcuts that a toolbar's buttons do not give away: an action on Alt+S passes with
// the caption "&Save" but not with "Sa&ve" or a caption without a mark. Only toolbars shown at the
// moment are looked at.
QStringList hiddenToolBarLetters(QWidget* root) {
    QStringList problems;
    for (QToolBar* bar : root->findChildren<QToolBar*>()) {
        if (!bar->isVisibleTo(root)) {
            continue;
        }
        for (QAction* a : bar->actions()) {
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
            if (button == nullptr || !a->isVisible()) {
                continue;
            }
            for (const QKeySequence& key : a->shortcuts()) {
                // Keys that type no character, such as the arrows and function keys, have codes
                // from Key_Escape upwards. Everything below is a character a caption could
                // underline, digits as well as letters.
                const QKeyCombination k = key[0];
                // Alt with an arrow is no letter to show.
                if (key.count() != 1 || k.keyboardModifiers() != Qt::AltModifier ||
                    k.key() >= Qt::Key_Escape) {
                    continue;
                }
                if (letterOf(button->text()) != QChar(k.key())) {
                    problems << QStringLiteral("%1 answers %2 but its button shows \"%3\"")
                                    .arg(nameOf(a), key.toString(QKeySequence::PortableText),
                                         button->text());
                }
            }
        }
    }
    return problems;
}

namespace {

// Shown under `root` once the pages that hold it are turned to: only the
// pages of stacked (and tab) widgets may hide it.
bool onSomePage(const QWidget* w, const QWidget* root) {
    // isHidden tells of a widget hidden itself, not of one that is out of sight because its parent
    // is. So each step asks whether this very widget was hidden, and a stacked widget as parent
    // excuses it, as that hides every page but the current one. Running off the top without
    // meeting `root` gives false.
    for (; w != nullptr && w != root; w = w->parentWidget()) {
        if (w->isHidden() && qobject_cast<const QStackedWidget*>(w->parentWidget()) == nullptr) {
            return false;
        }
    }
    return w == root;
}

// A control inside `w` (or `w` itself) that the user can put the focus
// in; a toolbar's button never is one.
bool holdsFocusable(QWidget* w) {
    QList<QWidget*> widgets = w->findChildren<QWidget*>();
    widgets.prepend(w);
    return std::any_of(widgets.begin(), widgets.end(), [](const QWidget* c) {
        return (c->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
               !(qobject_cast<const QToolButton*>(c) != nullptr &&
                 qobject_cast<const QToolBar*>(c->parentWidget()) != nullptr);
    });
}

// Whether the shortcuts of `a` act with the focus somewhere in the window.
bool shortcutActs(QAction* a) {
    if (a->shortcuts().isEmpty()) {
        return false;
    }
    // One place where the shortcut can act is enough. A shortcut bound to its widget needs that
    // widget to take the focus; one that includes children needs a control inside that does, which
    // a toolbar of plain buttons lacks. Window and application shortcuts act wherever the focus
    // is, so they count at once.
    for (QObject* o : a->associatedObjects()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w == nullptr) {
            continue;
        }
        switch (a->shortcutContext()) {
            case Qt::WidgetShortcut:
                if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
                    qobject_cast<QToolButton*>(w) == nullptr) {
                    return true;
                }
                break;
            case Qt::WidgetWithChildrenShortcut:
                if (holdsFocusable(w)) {
                    return true;
                }
                break;
            default:
                return true;
        }
    }
    return false;
}

}  // namespace

// A button on a toolbar passes if its command is on a menu. Otherwise it needs a marked letter, a
// key that acts or a place in the Tab order, and any key besides the letter must be named in its
// tooltip. Toolbars on pages not turned to are checked as well.
QStringList toolBarCommandsOutOfReach(QWidget* root) {
    // A command of a window's menus is reached by the menus' letters, and
    // the menu shows its key beside it.
    QSet<QAction*> onMenus;
    if (QMenuBar* bar = menuBarOf(root->window())) {
        // The list serves as a queue: the entries of each submenu are added at the end, so
        // commands at any depth are collected.
        QList<QAction*> pending = bar->actions();
        while (!pending.isEmpty()) {
            QAction* a = pending.takeFirst();
            onMenus.insert(a);
            if (a->menu() != nullptr) {
                pending << a->menu()->actions();
            }
        }
    }
    QStringList problems;
    for (QToolBar* bar : root->findChildren<QToolBar*>()) {
        if (!onSomePage(bar, root)) {
            continue;
        }
        for (QAction* a : bar->actions()) {
            if (a->isSeparator() || !a->isVisible()) {
                continue;
            }
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
            if (button == nullptr) {
                continue;  // a box on the toolbar, which Tab reaches
            }
            const QString what =
                QStringLiteral("%1 (%2) on %3")
                    .arg(nameOf(button),
                         button->text().isEmpty() ? button->toolTip() : button->text(),
                         nameOf(bar));
            // The letter the button shows underlined, which Qt (or the
            // module's letters) serve; the keys of its action, and its own
            // (which acts in its window while it is shown).
            const QKeySequence letter = QKeySequence::mnemonic(button->text());
            QList<QKeySequence> keys;
            QAction* command = button->defaultAction();
            if (command != nullptr && onMenus.contains(command)) {
                continue;
            }
            // Shortcuts that cannot act with the focus anywhere in the window are left out, so a
            // button does not pass on a key that exists only on paper.
            if (command != nullptr && shortcutActs(command)) {
                keys = command->shortcuts();
            }
            keys << button->shortcut();
            // A button without a shortcut still hands over an empty sequence, which would make the
            // list look filled and hide a button that answers no key.
            keys.removeAll(QKeySequence());
            if (letter.isEmpty() && keys.isEmpty() &&
                (button->focusPolicy() & Qt::TabFocus) != Qt::TabFocus) {
                problems << what + QStringLiteral(" answers no key");
                continue;
            }
            for (const QKeySequence& key : keys) {
                // Qt gives a button the marked letter of its text as its own shortcut, so that
                // letter turns up among the keys. The caption already shows it and the tooltip
                // need not repeat it.
                if (key == letter) {
                    continue;
                }
                // The native spelling is the one the user reads on this platform, so the tooltip
                // has to contain exactly that, for example "Ctrl+S".
                const QString named = key.toString(QKeySequence::NativeText);
                if (!button->toolTip().contains(named)) {
                    problems << what + QStringLiteral(
                                           " answers %1 but its tooltip (\"%2\") does not say so")
                                           .arg(named, button->toolTip());
                }
            }
        }
    }
    return problems;
}

// Judges where the focus lies when it is called and presses nothing, so it belongs right after the
// module was entered.
QStringList entryFocusProblems(QWidget* scope) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || !isOrHolds(scope, focus)) {
        return {QStringLiteral("the keyboard is left on %1, outside the module")
                    .arg(focus != nullptr ? nameOf(focus) : QStringLiteral("nothing"))};
    }
    // A command button only where the module has no field.
    const bool command = (qobject_cast<QAbstractButton*>(focus) != nullptr &&
                          qobject_cast<QCheckBox*>(focus) == nullptr &&
                          qobject_cast<QRadioButton*>(focus) == nullptr) ||
                         qobject_cast<QTabBar*>(focus) != nullptr;
    // A focused command is a problem only if a usable edit, list or combo box was there to take
    // the focus, so a module of buttons alone passes. Check boxes and radio buttons are buttons to
    // Qt but count as entries here, while a tab bar counts as a command.
    if (command) {
        for (QWidget* w : scope->findChildren<QWidget*>()) {
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) != 0 &&
                (qobject_cast<QLineEdit*>(w) != nullptr ||
                 qobject_cast<QAbstractItemView*>(w) != nullptr ||
                 qobject_cast<QComboBox*>(w) != nullptr)) {
                return {QStringLiteral("the keyboard is left on the command %1, not in %2")
                            .arg(nameOf(focus), nameOf(w))};
            }
        }
    }
    return {};
}

// Only a QPushButton can be a dialog's default, so a widget of another class under this name is
// reported like a missing one.
QStringList defaultButtonProblems(QWidget* window, const QString& name) {
    auto* button = qobject_cast<QPushButton*>(find(window, name));
    if (button == nullptr) {
        return {QStringLiteral("no button %1").arg(name)};
    }
    if (!button->isDefault()) {
        return {QStringLiteral("%1 is not the default button").arg(name)};
    }
    return {};
}

}  // namespace keyboard
