#include "tests/windows/keyboard_check.h"

#include "app/command_link.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <map>
#include <vector>

namespace keyboard {

namespace {

// The Alt letter of a caption with "&" marks, upper case; null for none.
QChar letterOf(const QString& caption) {
    const QKeySequence key = QKeySequence::mnemonic(caption);
    if (key.isEmpty()) {
        return {};
    }
    const QString text = key.toString(QKeySequence::PortableText);
    return text.isEmpty() ? QChar() : text.back().toUpper();
}

QString nameOf(const QObject* o) {
    const QString name = o->objectName();
    return name.isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : name;
}

struct Owner {
    QChar letter;
    QString who;  // "btnAdd (&Add)"
};

std::vector<Owner> shownLetters(QWidget* root) {
    std::vector<Owner> owners;
    const auto add = [&owners](QChar letter, const QObject* o, const QString& caption) {
        if (!letter.isNull()) {
            owners.push_back({letter, nameOf(o) + QStringLiteral(" (") + caption + u')'});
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
            if (label->buddy() != nullptr) {
                add(letterOf(label->text()), label, label->text());
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            add(letterOf(button->text()), button, button->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            add(letterOf(group->title()), group, group->title());
        } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < bar->count(); ++i) {
                if (bar->isTabVisible(i)) {
                    add(letterOf(bar->tabText(i)), bar, bar->tabText(i));
                }
            }
        }
    }
    return owners;
}

void clashesNow(QWidget* root, const QString& reserved, const QString& where,
                QStringList& problems) {
    std::map<QChar, QString> seen;
    for (const Owner& o : shownLetters(root)) {
        if (reserved.contains(o.letter)) {
            problems << where + QStringLiteral("Alt+%1 of %2 opens a menu of the main window")
                                    .arg(o.letter)
                                    .arg(o.who);
        }
        auto [it, fresh] = seen.emplace(o.letter, o.who);
        if (!fresh && it->second != o.who) {
            problems << where + QStringLiteral("Alt+%1 of %2 clashes with %3")
                                    .arg(o.letter)
                                    .arg(o.who, it->second);
        }
    }
}

// A plain label's "&" marks a letter only when the label has a buddy;
// without one the user sees the "&" itself ("&Group:").
void literalMarks(QWidget* root, QStringList& problems) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        const QString text = label->text();
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (label->buddy() != nullptr || rich || !label->isVisibleTo(root)) {
            continue;
        }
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

QWidget* find(QWidget* window, const QString& name) {
    if (window->objectName() == name) {
        return window;
    }
    return window->findChild<QWidget*>(name);
}

}  // namespace

QString menuBarLetters(QWidget* mainWindow) {
    // The window's own menu bar, not those of windows it owns.
    QString letters;
    auto* window = qobject_cast<QMainWindow*>(mainWindow);
    if (window == nullptr) {
        return letters;
    }
    for (QAction* a : window->menuBar()->actions()) {
        const QChar l = letterOf(a->text());
        if (!l.isNull()) {
            letters += l;
        }
    }
    return letters;
}

QStringList mnemonicClashes(QWidget* root, const QString& reserved) {
    QStringList problems;
    clashesNow(root, reserved, QString(), problems);
    literalMarks(root, problems);
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(root)) {
            continue;
        }
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            clashesNow(root, reserved, QStringLiteral("page \"%1\": ").arg(tabs->tabText(i)),
                       problems);
            literalMarks(root, problems);
        }
        tabs->setCurrentIndex(was);
    }
    problems.removeDuplicates();
    return problems;
}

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
        if (a->menu() != nullptr) {
            problems << menuClashes(a->menu());
        }
    }
    return problems;
}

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

QStringList enterProblems(QWidget* window, const QString& entry, const QString& target) {
    QWidget* from = find(window, entry);
    QWidget* pressed = find(window, target);
    if (from == nullptr || pressed == nullptr) {
        return {QStringLiteral("no widget %1 or %2").arg(entry, target)};
    }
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
