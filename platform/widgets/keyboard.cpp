#include "platform/widgets/keyboard.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <utility>

namespace widgets {

namespace {

class EnterPresser : public QObject {
  public:
    EnterPresser(QWidget* control, std::function<void()> press)
        : QObject(control), control_(control), press_(std::move(press)) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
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

class KeyboardRules : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            leaveDateEdit(watched, key);
            return false;
        }
        return altLetterIntoText(watched, key);
    }

  private:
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

}  // namespace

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
