#include "platform/widgets/keyboard.h"

#include "platform/widgets/money_edit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace widgets {

namespace {

// Set on a toolbar whose buttons stay Tab stops.
constexpr const char* kTabStopsKept = "tallivexTabStopsKept";

class EnterPresser : public QObject {
  public:
    EnterPresser(QWidget* control, std::function<void()> press)
        : QObject(control), control_(control), press_(std::move(press)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        // A figure refused where it was typed is put right there first:
        // the edit takes its Enter.
        if (auto* money = qobject_cast<MoneyEdit*>(watched);
            money != nullptr && money->holdsRefusedText()) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            mods != Qt::NoModifier || control_ == nullptr || !control_->isEnabled() ||
            !control_->isVisible()) {
            return false;
        }
        press_();
        return true;
    }

  private:
    QPointer<QWidget> control_;
    std::function<void()> press_;
};

bool takesEnter(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(w) != nullptr ||
           qobject_cast<const QComboBox*>(w) != nullptr ||
           qobject_cast<const QCheckBox*>(w) != nullptr ||
           qobject_cast<const QRadioButton*>(w) != nullptr;
}

// ---------------------------------------------------------------- pages

bool openPage(const QTabWidget* tabs, int index) {
    return tabs->isTabVisible(index) && tabs->isTabEnabled(index);
}

// Shown, with another page the user could turn to.
bool turnsPages(const QTabWidget* tabs) {
    if (!tabs->isVisible()) {
        return false;
    }
    int open = 0;
    for (int i = 0; i < tabs->count() && open < 2; ++i) {
        open += openPage(tabs, i) ? 1 : 0;
    }
    return open > 1;
}

// The pages the keys turn from `from`: those it lies on, the innermost
// first; from beside any (a document's header above its pages, a toolbar,
// the side bar beside a module) the first pages shown in the nearest part
// of the window that holds both.
QTabWidget* pagesFor(QWidget* from) {
    for (QWidget* w = from; w != nullptr; w = w->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w); tabs != nullptr && turnsPages(tabs)) {
            return tabs;
        }
        if (w->isWindow()) {
            break;
        }
    }
    for (QWidget* w = from->parentWidget(); w != nullptr; w = w->parentWidget()) {
        // Outer pages come before the pages on them.
        for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
            if (turnsPages(tabs)) {
                return tabs;
            }
        }
        if (w->isWindow()) {
            break;
        }
    }
    return nullptr;
}

void turnPage(QTabWidget* tabs, int step) {
    const int count = tabs->count();
    for (int i = 1; i < count; ++i) {
        const int at = ((tabs->currentIndex() + step * i) % count + count) % count;
        if (openPage(tabs, at)) {
            // The focus on the page turned away goes to the page shown.
            tabs->setCurrentIndex(at);
            return;
        }
    }
}

bool isBox(const QObject* o) {
    return qobject_cast<const QComboBox*>(o) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(o) != nullptr;
}

// ---------------------------------------------------------------- buttons

// A button that Enter presses while it has the focus, as Space does: a
// push or tool button of a window that is no dialog. A dialog's Enter is
// the dialog's: its focused push button takes it as its auto-default
// setting says, else its default button does.
QAbstractButton* pressedByEnter(QObject* o) {
    auto* button = qobject_cast<QAbstractButton*>(o);
    if (button == nullptr || qobject_cast<QDialog*>(button->window()) != nullptr ||
        (qobject_cast<QPushButton*>(button) == nullptr &&
         qobject_cast<QToolButton*>(button) == nullptr)) {
        return nullptr;
    }
    return button;
}

class KeyboardRules : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish) {
            keepToolBarButtonOutOfTabOrder(watched);
            return false;
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        if (const int step = PageKeyStep(key); step != 0) {
            return pageKey(watched, key, step);
        }
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            leaveDateEdit(watched, key);
            return false;
        }
        if (enterOnButton(watched, key)) {
            return true;
        }
        return altLetterIntoText(watched, key);
    }

  private:
    // The page keys turn the pages of the window from wherever the focus
    // is in it, before any control takes them: Qt's date box stepped its
    // parts by Ctrl+Tab and its years by Ctrl+Page Down, a combo box took
    // them as its own keys, and the lines left for the footer. Where there
    // are no pages to turn, a box still takes none of them, so the keys
    // never change a value; other controls keep them (the lines are left
    // by Ctrl+Tab).
    static bool pageKey(QObject* watched, QKeyEvent* key, int step) {
        auto* from = qobject_cast<QWidget*>(watched);
        if (from == nullptr) {
            return false;
        }
        QTabWidget* tabs = pagesFor(from);
        if (tabs == nullptr && !isBox(from)) {
            return false;
        }
        key->accept();
        if (key->type() == QEvent::KeyPress && tabs != nullptr) {
            turnPage(tabs, step);
        }
        return true;
    }

    // Enter presses a focused button as Space does. Qt's push button takes
    // Enter only in a dialog, so on a module's panel Enter on a focused
    // "Query" did nothing, and a tool button never takes it.
    static bool enterOnButton(QObject* watched, const QKeyEvent* key) {
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            mods != Qt::NoModifier) {
            return false;
        }
        QAbstractButton* button = pressedByEnter(watched);
        if (button == nullptr || !button->hasFocus() || !button->isEnabled()) {
            return false;
        }
        if (!key->isAutoRepeat()) {
            button->click();
        }
        return true;
    }

    // A toolbar's button is a command, reached by its letter or the mouse:
    // as a Tab stop it took keys typed into the field before it (Shift+Tab
    // from a document's first field landed on List), and Space or Enter
    // would have pressed it.
    static void keepToolBarButtonOutOfTabOrder(QObject* watched) {
        auto* button = qobject_cast<QToolButton*>(watched);
        auto* bar = button != nullptr ? qobject_cast<QToolBar*>(button->parentWidget()) : nullptr;
        if (bar != nullptr && !bar->property(kTabStopsKept).toBool() &&
            button->focusPolicy() != Qt::NoFocus) {
            button->setFocusPolicy(Qt::NoFocus);
        }
    }

    static void leaveDateEdit(QObject* watched, const QKeyEvent* key) {
        auto* edit = qobject_cast<QDateTimeEdit*>(watched);
        if (edit == nullptr || edit->sectionCount() == 0) {
            return;
        }
        // The edit moves on to the next part unless it is at the last one
        // (the first one going back); standing it there lets the key go on
        // to the next control, by the edit's own focus handling.
        const bool back =
            key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) != 0;
        edit->setCurrentSectionIndex(back ? 0 : edit->sectionCount() - 1);
    }

    // A key pressed with Alt (not with Ctrl too: AltGr is Ctrl+Alt on some
    // systems) that reached a text box is no shortcut of the window, since
    // shortcuts are served first. It goes on without its text, so that a
    // window that serves Alt letters itself (by the key) still sees it.
    static bool altLetterIntoText(QObject* watched, const QKeyEvent* key) {
        const Qt::KeyboardModifiers mods = key->modifiers();
        if ((mods & Qt::AltModifier) == 0 || (mods & Qt::ControlModifier) != 0 ||
            key->text().isEmpty() || !key->text().at(0).isPrint()) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr) {
            return false;
        }
        if (!widget->testAttribute(Qt::WA_InputMethodEnabled) &&
            qobject_cast<QLineEdit*>(widget) == nullptr &&
            qobject_cast<QAbstractSpinBox*>(widget) == nullptr) {
            return false;
        }
        QKeyEvent withoutText(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                              key->nativeVirtualKey(), key->nativeModifiers(), QString(),
                              key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(widget, &withoutText);
        return true;
    }
};

// ---------------------------------------------------------------- letters

// The key of the Alt letter a caption marks with "&" (Qt::Key_D for
// "&Design"); 0 for none.
int mnemonicKey(const QString& caption) {
    const QKeySequence key = QKeySequence::mnemonic(caption);
    return key.isEmpty() ? 0 : key[0].key();
}

// The letter of an Alt key pressed: Alt alone, or Alt and Shift for a sign
// that is typed with Shift ("On Hold &?"); 0 for any other key.
int pressedLetter(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const int code = key->key();
    if (code <= Qt::Key_Space || code >= Qt::Key_Escape) {
        return 0;
    }
    const bool letter = code >= Qt::Key_A && code <= Qt::Key_Z;
    if (mods == Qt::AltModifier || (mods == (Qt::AltModifier | Qt::ShiftModifier) && !letter)) {
        return code;
    }
    return 0;
}

QKeySequence altKey(int code) {
    return QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(code)));
}

bool usable(const QWidget* w) {
    return w != nullptr && w->isVisible() && w->isEnabled();
}

bool plainText(const QLabel* label) {
    return label->textFormat() == Qt::PlainText ||
           (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
}

// Whether an action's shortcut context holds with the focus on `focus`.
bool actionApplies(const QAction* action, const QWidget* focus) {
    for (QObject* o : action->associatedObjects()) {
        const auto* w = qobject_cast<const QWidget*>(o);
        if (w == nullptr || !w->isVisible() || w->window() != focus->window()) {
            continue;
        }
        switch (action->shortcutContext()) {
            case Qt::WidgetShortcut:
                if (w == focus) {
                    return true;
                }
                break;
            case Qt::WidgetWithChildrenShortcut:
                if (w == focus || w->isAncestorOf(focus)) {
                    return true;
                }
                break;
            default:
                return true;
        }
    }
    return false;
}

// What answers to one Alt letter inside a scope: a control (a tab of a tab
// bar) or an action.
struct LetterOwner {
    QPointer<QWidget> widget;
    int tab = -1;
    QPointer<QAction> action;

    bool found() const { return !widget.isNull() || !action.isNull(); }
};

LetterOwner findOwner(QWidget* scope, int key, const QWidget* focus) {
    QList<QWidget*> widgets = scope->findChildren<QWidget*>();
    // The controls that show their letter come before actions, whose
    // buttons show it too.
    for (QWidget* w : widgets) {
        if (!usable(w)) {
            continue;
        }
        if (auto* bar = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < bar->count(); ++i) {
                if (bar->isTabVisible(i) && bar->isTabEnabled(i) &&
                    mnemonicKey(bar->tabText(i)) == key) {
                    return {w, i, {}};
                }
            }
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (plainText(label) && usable(label->buddy()) && mnemonicKey(label->text()) == key) {
                return {w, -1, {}};
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (mnemonicKey(button->text()) == key) {
                return {w, -1, {}};
            }
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (mnemonicKey(group->title()) == key) {
                return {w, -1, {}};
            }
        }
    }
    const QKeySequence wanted = altKey(key);
    QSet<QAction*> seen;
    widgets.prepend(scope);
    for (QWidget* w : widgets) {
        for (QAction* a : w->actions()) {
            if (seen.contains(a)) {
                continue;
            }
            seen.insert(a);
            if (a->isEnabled() && a->isVisible() && a->shortcuts().contains(wanted) &&
                actionApplies(a, focus)) {
                return {{}, -1, a};
            }
        }
    }
    return {};
}

// Focus to the first control of a group box that Tab visits, unless the
// focus is in the box already.
void focusInside(QGroupBox* group) {
    if (QWidget* focus = QApplication::focusWidget();
        focus != nullptr && group->isAncestorOf(focus)) {
        return;
    }
    for (QWidget* w = group->nextInFocusChain(); w != nullptr && w != group;
         w = w->nextInFocusChain()) {
        if (group->isAncestorOf(w) && usable(w) && (w->focusPolicy() & Qt::TabFocus) != 0) {
            w->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

// Does what the letter does when Qt's own shortcut reaches the control,
// except that a button is clicked at once (not after its pressed look).
void activate(const LetterOwner& owner) {
    if (owner.action) {
        owner.action->trigger();
        return;
    }
    QWidget* w = owner.widget;
    if (w == nullptr) {
        return;
    }
    if (auto* bar = qobject_cast<QTabBar*>(w)) {
        bar->setCurrentIndex(owner.tab);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        QWidget* buddy = label->buddy();
        buddy->setFocus(Qt::ShortcutFocusReason);
        if (auto* button = qobject_cast<QAbstractButton*>(buddy)) {
            button->click();
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        auto* tool = qobject_cast<QToolButton*>(button);
        if (tool != nullptr && tool->defaultAction() != nullptr) {
            // A toolbar's command acts as its own shortcut would: the focus
            // stays in the field or grid the user is working in.
            tool->defaultAction()->trigger();
            return;
        }
        if (button->focusPolicy() != Qt::NoFocus) {
            button->setFocus(Qt::ShortcutFocusReason);
        }
        button->click();
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        if (group->isCheckable()) {
            group->setChecked(!group->isChecked());
            Q_EMIT group->clicked(group->isChecked());
        }
        focusInside(group);
    }
}

// Serves the Alt letters of the scopes before the shortcuts of their
// windows. Qt treats a letter that a control and the menu bar both use as
// ambiguous: the first press opens the menu, the next one only focuses the
// control. The override event that comes before every key is accepted
// here when the scope has a control for the letter, so the window's
// shortcuts never see the key; the key itself then runs that control.
class LetterScopes : public QObject {
  public:
    using QObject::QObject;

    void add(QWidget* scope) {
        if (scopes_.contains(scope)) {
            return;
        }
        scopes_.insert(scope);
        connect(scope, &QObject::destroyed, this, [this, scope] { scopes_.remove(scope); });
        showToolBarLetters(scope);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ChildAdded:
                if (scopes_.contains(watched)) {
                    auto* child = static_cast<QChildEvent*>(event)->child();
                    if (child->isWidgetType()) {
                        showToolBarLetters(static_cast<QWidget*>(child));
                    }
                }
                return false;
            case QEvent::ShortcutOverride:
            case QEvent::KeyPress:
                return serve(watched, static_cast<QKeyEvent*>(event));
            default:
                return false;
        }
    }

  private:
    bool serve(QObject* watched, QKeyEvent* key) {
        const int letter = pressedLetter(key);
        auto* focus = qobject_cast<QWidget*>(watched);
        if (letter == 0 || focus == nullptr) {
            return false;
        }
        QWidget* scope = focus;
        while (scope != nullptr && !scopes_.contains(scope)) {
            scope = scope->isWindow() ? nullptr : scope->parentWidget();
        }
        if (scope == nullptr) {
            return serveMenu(focus, letter, key);
        }
        const LetterOwner owner = findOwner(scope, letter, focus);
        if (!owner.found()) {
            return false;
        }
        key->accept();
        if (key->type() == QEvent::KeyPress) {
            activate(owner);
        }
        return true;
    }

    // Beside the scopes of a window its menus keep their letters, also one
    // that a control inside a scope shows: Qt would take that letter as
    // ambiguous and only put the focus on the control.
    bool serveMenu(QWidget* focus, int letter, QKeyEvent* key) {
        QWidget* window = focus->window();
        const QList<QMenuBar*> bars = window->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly);
        if (bars.isEmpty() || !bars.first()->isVisible()) {
            return false;
        }
        QMenuBar* bar = bars.first();
        QAction* menu = nullptr;
        for (QAction* a : bar->actions()) {
            if (a->isVisible() && a->isEnabled() && mnemonicKey(a->text()) == letter) {
                menu = a;
                break;
            }
        }
        if (menu == nullptr) {
            return false;
        }
        const bool shared = std::any_of(scopes_.begin(), scopes_.end(), [&](QObject* o) {
            auto* scope = static_cast<QWidget*>(o);
            return scope->window() == window && scope->isVisible() &&
                   findOwner(scope, letter, focus).found();
        });
        if (!shared) {
            return false;
        }
        key->accept();
        if (key->type() == QEvent::KeyPress) {
            bar->setActiveAction(menu);
        }
        return true;
    }

    QSet<QObject*> scopes_;
};

}  // namespace

void keepToolBarInTabOrder(QToolBar* bar) {
    bar->setProperty(kTabStopsKept, true);
}

void serveLettersFirst(QWidget* scope) {
    if (scope == nullptr) {
        return;
    }
    const QString name = QStringLiteral("letterScopes");
    auto* scopes = qApp->findChild<LetterScopes*>(name, Qt::FindDirectChildrenOnly);
    if (scopes == nullptr) {
        scopes = new LetterScopes(qApp);
        scopes->setObjectName(name);
        qApp->installEventFilter(scopes);
    }
    scopes->add(scope);
}

void showToolBarLetters(QWidget* root) {
    if (root == nullptr) {
        return;
    }
    for (QToolBar* bar : root->findChildren<QToolBar*>()) {
        for (QAction* a : bar->actions()) {
            // Only a letter that works is shown: the action's own key.
            const int key = mnemonicKey(a->text());
            if (key != 0 && a->shortcuts().contains(altKey(key)) && a->iconText() != a->text()) {
                a->setIconText(a->text());
            }
        }
    }
}

int PageKeyStep(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const Qt::KeyboardModifiers back = Qt::ControlModifier | Qt::ShiftModifier;
    switch (key->key()) {
        case Qt::Key_Tab:
            return mods == Qt::ControlModifier ? 1 : mods == back ? -1 : 0;
        case Qt::Key_Backtab:
            return mods == Qt::ControlModifier || mods == back ? -1 : 0;
        case Qt::Key_PageDown:
            return mods == Qt::ControlModifier ? 1 : 0;
        case Qt::Key_PageUp:
            return mods == Qt::ControlModifier ? -1 : 0;
        default:
            return 0;
    }
}

void installKeyboardRules(QCoreApplication* application) {
    const QString name = QStringLiteral("keyboardRules");
    if (application == nullptr ||
        application->findChild<QObject*>(name, Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    auto* rules = new KeyboardRules(application);
    rules->setObjectName(name);
    application->installEventFilter(rules);
}

void pressOnEnter(QWidget* scope, QWidget* control, std::function<void()> press) {
    if (scope == nullptr || control == nullptr || !press) {
        return;
    }
    auto* presser = new EnterPresser(control, std::move(press));
    for (QWidget* w : scope->findChildren<QWidget*>()) {
        // The line edit inside an editable combo box or a spin box is
        // reached through its owner.
        if (takesEnter(w) && !takesEnter(w->parentWidget())) {
            w->installEventFilter(presser);
        }
    }
}

QWidget* firstField(QWidget* root) {
    if (root == nullptr) {
        return nullptr;
    }
    QWidget* firstControl = nullptr;
    // The focus chain runs through the whole window; the part inside root
    // is the order Tab follows there.
    for (QWidget* w = root->nextInFocusChain(); w != nullptr && w != root;
         w = w->nextInFocusChain()) {
        if (!root->isAncestorOf(w) || !usable(w) || (w->focusPolicy() & Qt::TabFocus) == 0 ||
            w->focusProxy() != nullptr) {
            continue;
        }
        const bool command =
            (qobject_cast<QAbstractButton*>(w) != nullptr &&
             qobject_cast<QCheckBox*>(w) == nullptr && qobject_cast<QRadioButton*>(w) == nullptr) ||
            qobject_cast<QTabBar*>(w) != nullptr;
        if (!command) {
            return w;
        }
        if (firstControl == nullptr) {
            firstControl = w;
        }
    }
    return firstControl;
}

void chainTabs(std::initializer_list<QWidget*> widgets) {
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        if (previous != nullptr && w != nullptr) {
            QWidget::setTabOrder(previous, w);
        }
        previous = w;
    }
}

void pressOnEnter(QWidget* scope, QAbstractButton* button) {
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        push->setDefault(true);
    }
    pressOnEnter(scope, button, [button] { button->click(); });
}

}  // namespace widgets
