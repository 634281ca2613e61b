#include "platform/widgets/wheel_rule.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace widgets {

namespace {

// A box the wheel would turn: every combo box and every spin box (date,
// time and number boxes among them).
bool turnsByWheel(const QObject* o) {
    return qobject_cast<const QComboBox*>(o) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(o) != nullptr;
}

class WheelRule : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && turnsByWheel(watched)) {
            // Qt hands the focus to a box under a turned wheel before the
            // box sees the turn, so the box cannot refuse it itself: it
            // takes the focus by a click or the keyboard only. A policy the
            // window chose (none, Tab only) is left as it is.
            auto* box = static_cast<QWidget*>(watched);
            if (box->focusPolicy() == Qt::WheelFocus) {
                box->setFocusPolicy(Qt::StrongFocus);
            }
        } else if (event->type() == QEvent::Wheel && turnsByWheel(watched) &&
                   !static_cast<QWidget*>(watched)->hasFocus()) {
            // Not this box's: left unaccepted, the wheel goes on to the
            // box's parent and up, as Qt passes on any wheel a widget
            // leaves (a wheel of the window system; one the program makes
            // itself stops here, as Qt's own do).
            event->ignore();
            return true;
        }
        return false;
    }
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
