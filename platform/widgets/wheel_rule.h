#pragma once

class QCoreApplication;

namespace widgets {

// The mouse wheel turns a box (a combo box, a look-up box, a spin or date
// box) only once the user has put the focus in it: by a click, by Tab or
// by its letter. Over a box without the focus the wheel goes on to what
// holds the box, as it does over a label: a scroll area or a list scrolls,
// a page does nothing. The wheel never gives a box the focus. Qt turns a
// box under a resting pointer, so a wheel meant to scroll a page changed
// a document's type or date, or a company's costing method, unseen.
//
// Installed once on the application, at program start and in the test
// programs that build windows; it serves every box of every window, Qt's
// own and the program's alike. Installing it again changes nothing.
void installWheelRule(QCoreApplication* application);

}  // namespace widgets
