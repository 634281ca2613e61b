/*
 * Caps typing through the maxLength of whichever line edit `edit` is or holds, with no checking of
 * its own afterwards.
 */
#include "platform/widgets/text_limit.h"

#include <QComboBox>
#include <QLineEdit>

namespace widgets {

void SetTextLimit(QWidget* edit, int width) {
    // QLineEdit's own "unlimited".
    constexpr int kUnlimited = 32767;
    const int limit = width > 0 ? width : kUnlimited;
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        line->setMaxLength(limit);
    } else if (auto* combo = qobject_cast<QComboBox*>(edit); combo && combo->lineEdit()) {
        // A combo box that is not editable has no line edit.
        combo->lineEdit()->setMaxLength(limit);
    }
}

}  // namespace widgets
