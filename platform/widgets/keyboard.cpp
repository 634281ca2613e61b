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

class DateTabLeaver : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
            return false;
        }
        auto* edit = qobject_cast<QDateTimeEdit*>(watched);
        if (edit == nullptr || edit->sectionCount() == 0) {
            return false;
        }
        // The edit moves on to the next part unless it is at the last one
        // (the first one going back); standing it there lets the key go on
        // to the next control, by the edit's own focus handling.
        const bool back =
            key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) != 0;
        edit->setCurrentSectionIndex(back ? 0 : edit->sectionCount() - 1);
        return false;
    }
};

}  // namespace

void tabLeavesDateEdits(QCoreApplication* application) {
    const QString name = QStringLiteral("tabLeavesDateEdits");
    if (application == nullptr ||
        application->findChild<QObject*>(name, Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    auto* leaver = new DateTabLeaver(application);
    leaver->setObjectName(name);
    application->installEventFilter(leaver);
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
