#pragma once

// Checks of how a window looks, for the windows' test: text that does not
// fit the control that shows it, controls drawn over one another, and a
// dialog's place and default button. Each returns what is wrong, one line
// per fault; empty when all is well.

#include <QStringList>

class QMenuBar;
class QWidget;

namespace looks {

// Labels, buttons, check boxes, group titles and grid captions shown under
// `root` narrower or lower than their text needs, or reaching past the
// edge of the control that holds them; and two of them drawn over one
// another. Every page of every tab widget under root is looked at in turn.
QStringList clippedOrOverlapping(QWidget* root);

// Buttons under `root` whose picture does not come from the icon theme
// (through the program's icon table): the widget style's own pictures
// look foreign beside the rest.
QStringList iconsOutsideTheTheme(QWidget* root);

// Tool bars under `root` too narrow for their commands, which they then
// hide behind an arrow.
QStringList overflowingToolBars(QWidget* root);

// Menus of a menu bar that it cannot show whole (it puts them behind an
// arrow).
QStringList hiddenMenus(QMenuBar* bar);

// Text boxes under `root` in sight that take no typing and do not show it,
// or cannot be read: a read-only one as white as an open one, and a
// disabled or read-only one whose text stands out from what is behind it
// by less than 4.5 to 1 (the contrast asked of text that must be read).
QStringList boxesHardToTell(QWidget* root);

// Lets the windows lay out what was just shown or resized, and makes
// `window` (when given) at least as large as its minimum, as a window
// manager would.
void settle(QWidget* window = nullptr);

// A dialog shown over `parent`: centred on it (within a few pixels), and
// with a default push button when it has push buttons at all.
QStringList dialogProblems(QWidget* dialog, QWidget* parent);

}  // namespace looks
