#include "platform/widgets/wheel_rule.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace widgets {

namespace {

// A box the wheel would turn: every combo box and every spin box (date,
// time and number boxes among them).
bool turnsByWheel(const QObject* o) {
    return qobject_cast<const QComboBox*>(o) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(o) != nullptr;
}

// The box `o` is, or lies inside (the line edit of an editable combo box
// or a spin box), within its window; nullptr for none.
QWidget* boxOf(QObject* o) {
    for (auto* w = qobject_cast<QWidget*>(o); w != nullptr; w = w->parentWidget()) {
        if (turnsByWheel(w)) {
            return w;
        }
        if (w->isWindow()) {
            break;
        }
    }
    return nullptr;
}

// The user went into the box: a click, Tab or Shift+Tab, its letter. A
// window putting its first field in front (New, a page entered), or
// coming back to the front, is no sign that the user means the box.
bool userFocusReason(Qt::FocusReason reason) {
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
           reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

// A key the user types into the box: any but a modifier held alone or a
// chord with Ctrl, Alt or Meta (a command of the window, a page turned).
bool typedKey(const QKeyEvent* key) {
    switch (key->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
            return false;
        default:
            return (key->modifiers() &
                    (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    }
}

class WheelRule : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Polish:
                if (turnsByWheel(watched)) {
                    // Qt hands the focus to a box under a turned wheel
                    // before the box sees the turn, so the box cannot
                    // refuse it itself: it takes the focus by a click or
                    // the keyboard only. A policy the window chose (none,
                    // Tab only) is left as it is.
                    auto* box = static_cast<QWidget*>(watched);
                    if (box->focusPolicy() == Qt::WheelFocus) {
                        box->setFocusPolicy(Qt::StrongFocus);
                    }
                }
                return false;
            case QEvent::FocusIn:
                if (turnsByWheel(watched) &&
                    userFocusReason(static_cast<QFocusEvent*>(event)->reason())) {
                    armed_ = static_cast<QWidget*>(watched);
                }
                return false;
            case QEvent::FocusOut: {
                // A popup (the box's own list) or another window in front
                // for a while leaves the box where the user was.
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                if (watched == armed_ && reason != Qt::PopupFocusReason &&
                    reason != Qt::ActiveWindowFocusReason &&
                    QApplication::activePopupWidget() == nullptr) {
                    armed_ = nullptr;
                }
                return false;
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                // A click in the box the window had put the focus in.
                if (QWidget* box = boxOf(watched); box != nullptr && box->hasFocus()) {
                    armed_ = box;
                }
                return false;
            case QEvent::KeyPress:
                if (turnsByWheel(watched) && static_cast<QWidget*>(watched)->hasFocus() &&
                    typedKey(static_cast<QKeyEvent*>(event))) {
                    armed_ = static_cast<QWidget*>(watched);
                }
                return false;
            case QEvent::InputMethod:
                if (turnsByWheel(watched) && static_cast<QWidget*>(watched)->hasFocus()) {
                    armed_ = static_cast<QWidget*>(watched);
                }
                return false;
            case QEvent::Wheel:
                if (turnsByWheel(watched) &&
                    (watched != armed_ || !static_cast<QWidget*>(watched)->hasFocus())) {
                    // Not this box's: left unaccepted, the wheel goes on to
                    // the box's parent and up, as Qt passes on any wheel a
                    // widget leaves (a wheel of the window system; one the
                    // program makes itself stops here, as Qt's own do).
                    event->ignore();
                    return true;
                }
                return false;
            default:
                return false;
        }
    }

  private:
    // The box the user went into and is still in; the one box the wheel
    // turns.
    QPointer<QWidget> armed_;
};

}  // namespace

void installWheelRule(QCoreApplication* application) {
    const QString name = QStringLiteral("wheelRule");
    if (application == nullptr ||
        application->findChild<QObject*>(name, Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    auto* rule = new WheelRule(application);
    rule->setObjectName(name);
    application->installEventFilter(rule);
}

}  // namespace widgets
