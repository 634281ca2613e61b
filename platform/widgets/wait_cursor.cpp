#include "platform/widgets/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace widgets {

// The override cursor is a stack in Qt, so each guard pushes one entry and
// pops exactly that one.
WaitCursor::WaitCursor() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor() {
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace widgets
