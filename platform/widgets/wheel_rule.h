#pragma once

class QCoreApplication;

namespace widgets {

// The mouse wheel turns a box (a combo box, a look-up box, a spin or date
// box) only once the user has gone into it: by a click, by Tab or
// Shift+Tab, by its letter, or by typing in it. A box the window put the
// focus in by itself (the first field of a new document, a window coming
// to the front) is not the user's until then, and neither is a box
// without the focus: over it the wheel goes on to what holds the box, as
// it does over a label: a scroll area or a list scrolls, a page does
// nothing. The box is the user's until the focus leaves it. The wheel
// never gives a box the focus. Qt turns a box under a resting pointer, so
// a wheel meant to scroll a page changed a document's type or date, or a
// company's costing method, unseen.
//
// Installed once on the application, at program start and in the test
// programs that build windows; it serves every box of every window, Qt's
// own and the program's alike. Installing it again changes nothing.
void installWheelRule(QCoreApplication* application);

}  // namespace widgets
