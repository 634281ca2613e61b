#include "platform/widgets/tab_cycle.h"

#include <QApplication>

namespace widgets {

namespace {

// Whether Tab stops at `w`, as Qt's own walk of the focus chain decides.
bool takesTab(const QWidget* w) {
    return w != nullptr && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
           w->focusProxy() == nullptr && w->isVisible() && w->isEnabled();
}

}  // namespace

TabCycle::TabCycle(QWidget* parent) : QWidget(parent) {}

QWidget* TabCycle::TabStop(QWidget* within, bool first) {
    if (within == nullptr) {
        return nullptr;
    }
    // The focus chain is a ring through the whole window: the fields of
    // `within` are those of it met on the way round.
    QWidget* found = nullptr;
    QWidget* w = within;
    do {
        w = w->nextInFocusChain();
        if (within->isAncestorOf(w) && takesTab(w)) {
            found = w;
            if (first) {
                break;
            }
        }
    } while (w != within && w != nullptr);
    return found;
}

bool TabCycle::focusNextPrevChild(bool next) {
    QWidget* from = QApplication::focusWidget();
    if (from == nullptr || !isAncestorOf(from)) {
        return QWidget::focusNextPrevChild(next);
    }
    // Where Tab would go: the next field on the way round the chain.
    QWidget* to = from;
    do {
        to = next ? to->nextInFocusChain() : to->previousInFocusChain();
    } while (to != nullptr && to != from && !takesTab(to));
    if (to != nullptr && to != from && isAncestorOf(to)) {
        return QWidget::focusNextPrevChild(next);
    }
    QWidget* wrap = TabStop(this, next);
    if (wrap == nullptr) {
        return QWidget::focusNextPrevChild(next);
    }
    wrap->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

}  // namespace widgets
