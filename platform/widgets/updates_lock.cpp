#include "platform/widgets/updates_lock.h"

namespace widgets {

UpdatesLock::UpdatesLock(QWidget* widget) : widget_(widget) {
    if (widget_) {
        wasEnabled_ = widget_->updatesEnabled();
        widget_->setUpdatesEnabled(false);
    }
}

UpdatesLock::~UpdatesLock() {
    // Re-enabling schedules a full repaint, which shows the end state once.
    if (widget_ && wasEnabled_) {
        widget_->setUpdatesEnabled(true);
    }
}

}  // namespace widgets
