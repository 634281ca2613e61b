#include "platform/widgets/input_values.h"

#include "platform/widgets/date_edit.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/money_edit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>

namespace widgets {

InputTexts InputValues(const std::vector<QWidget*>& panels) {
    InputTexts values;
    for (QWidget* panel : panels) {
        if (panel == nullptr) {
            continue;
        }
        for (QWidget* w : panel->findChildren<QWidget*>()) {
            if (auto* money = qobject_cast<MoneyEdit*>(w)) {
                // A text it does not take is a change that is not its value.
                values.insert(
                    w, money->holdsRefusedText() ? money->text() : money->value().toString());
            } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                // A combo box's or a spin box's own edit is read through them.
                if (qobject_cast<QComboBox*>(w->parentWidget()) == nullptr &&
                    qobject_cast<QAbstractSpinBox*>(w->parentWidget()) == nullptr) {
                    values.insert(w, edit->text());
                }
            } else if (auto* box = qobject_cast<QComboBox*>(w)) {
                values.insert(w, box->currentText());
            } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
                values.insert(w, memo->toPlainText());
            } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
                values.insert(w, spin->text());
            } else if (auto* button = qobject_cast<QAbstractButton*>(w);
                       button != nullptr && button->isCheckable()) {
                values.insert(w, button->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
            }
        }
    }
    return values;
}

namespace {

// Has one box take what it shows: true when taken (or nothing to take),
// false with the refusal in `why`. Other widgets have nothing to take.
bool TakeShownText(QWidget* w, QString* why) {
    if (auto* lookup = qobject_cast<LookupCombo*>(w)) {
        return lookup->lineEdit()->isReadOnly() || lookup->settle(why);
    }
    if (auto* date = qobject_cast<DateEdit*>(w)) {
        if (!date->isTyping() || date->takeTypedDate()) {
            return true;
        }
        *why = date->refusalText();
        return false;
    }
    if (auto* money = qobject_cast<MoneyEdit*>(w)) {
        // A figure is taken as it is typed; one that is no number stays.
        *why = money->refusalText();
        return why->isEmpty();
    }
    return true;
}

}  // namespace

bool SettleInputs(const std::vector<QWidget*>& panels, QString* why) {
    for (QWidget* panel : panels) {
        if (panel == nullptr) {
            continue;
        }
        for (QWidget* w : panel->findChildren<QWidget*>()) {
            QString refusal;
            if (!w->isEnabled() || TakeShownText(w, &refusal)) {
                continue;
            }
            BringForward(w, panel->window());
            if (w->isVisible() && !w->hasFocus()) {
                w->setFocus(Qt::OtherFocusReason);
                // The box the caret left judged its own text as it went:
                // the last word is this box's, where the caret is now.
                TakeShownText(w, &refusal);
            }
            if (why != nullptr) {
                *why = refusal;
            }
            return false;
        }
    }
    return true;
}

void BringForward(QWidget* w, QWidget* top) {
    for (QWidget* page = w; page != nullptr && page != top && !page->isWindow();
         page = page->parentWidget()) {
        QWidget* parent = page->parentWidget();
        if (auto* tabs =
                qobject_cast<QTabWidget*>(parent != nullptr ? parent->parentWidget() : nullptr)) {
            tabs->setCurrentWidget(page);
        } else if (auto* stack = qobject_cast<QStackedWidget*>(parent)) {
            stack->setCurrentWidget(page);
        }
    }
}

}  // namespace widgets
