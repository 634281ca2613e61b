#pragma once

#include <QEvent>
#include <QObject>
#include <QStatusTipEvent>
#include <QStringList>

namespace widgetstest {

// Installed on a window, keeps every status-bar text its widgets send, in
// order (an empty one clears the bar).
struct StatusWatch : QObject {
    QStringList tips;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::StatusTip) {
            tips << static_cast<QStatusTipEvent*>(event)->tip();
        }
        return false;
    }
};

}  // namespace widgetstest
