#pragma once

class QAbstractItemView;
class QString;
class QWidget;

namespace widgets {

// Where a window opens and how a borderless one stands out. Call the
// placing functions before the window is shown for the first time (at the
// end of its constructor, or before show() or exec()): once its native
// window exists, a window manager may still report the place it was
// created at after the move, and the next resize would put it back there.
// A dialog whose parent is still hidden (the main window during start-up)
// would otherwise open in a corner of the screen.

// Centres `window` on the available area of its screen (the parent's
// screen when it has a parent, else the primary one).
void centreOnScreen(QWidget* window);

// Centres `window` on its parent's window while that is visible, else on
// the screen.
void centreOnParent(QWidget* window);

// Gives a borderless window a one-pixel edge in the style's dark colour,
// so that it does not melt into the window behind it. The window's
// layout must leave the outermost pixel free (a margin of 1 or more).
void giveWindowEdge(QWidget* window);

// The least width of a window whose title bar shows `title` whole, with
// room for the window's icon and buttons (the window manager's font is
// not known; the application's bold font stands in, with a margin).
int widthForTitle(const QString& title);

// Fits a window's height to its contents again after a part of it was
// hidden (a progress panel), keeping its top-left corner where it is.
void fitWindowHeight(QWidget* window);

// Makes a list at least as wide as its widest row and as high as `rows`
// rows, so that a dialog built around it does not open with a cramped
// list that scrolls both ways. Call it once the list holds its rows.
void giveListRoom(QAbstractItemView* list, int rows);

}  // namespace widgets
