#pragma once

// The mouse wheel as a user turns it: a real QWheelEvent, marked as the
// window system's and delivered to the widget under the pointer as QTest
// delivers its clicks (through the application's notify(), since
// QApplication::sendEvent unmarks it). Qt then does with it what it does
// on a desktop: it hands the focus to a widget that takes it by the wheel,
// and passes a turn that a widget leaves on to the widget's parent and up.
// (A wheel event a program makes itself goes to the one widget it is sent
// to, and no further.)

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QPoint>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

namespace testsupport {

// Turns the wheel by `notches` (positive: towards the user, as to scroll
// down) with the pointer resting on `widget` at `pos` (its centre when
// none); returns whether some widget took the turn.
inline bool turnWheel(QWidget* widget, int notches, QPoint pos = QPoint(-1, -1)) {
    if (pos == QPoint(-1, -1)) {
        pos = widget->rect().center();
    }
    // The innermost widget there gets it, as the window system's does: the
    // line edit inside a spin box or an editable combo box.
    QWidget* under = widget->childAt(pos);
    if (under == nullptr) {
        under = widget;
    }
    const QPoint at = under->mapFrom(widget, pos);
    QWheelEvent wheel(at, under->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(under, &wheel);
    QCoreApplication::processEvents();
    return wheel.isAccepted();
}

// A click as the window system sends it, with the pointer on `widget` at
// `pos`: to the innermost widget there (the text of a spin, date or combo
// box), not to `widget` itself, which reads a click on its own as one on
// its parts (a date box with a calendar stepped its date down).
inline void clickInside(QWidget* widget, QPoint pos) {
    QWidget* under = widget->childAt(pos);
    if (under == nullptr) {
        under = widget;
    }
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(widget, pos));
    QCoreApplication::processEvents();
}

}  // namespace testsupport
