#pragma once

// Checks of how a window answers the keyboard, for the windows' test:
// the letters its mnemonics use, the way Tab walks through it, and what
// Enter presses. Each returns what is wrong, one line per fault; empty
// when all is well.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace keyboard {

// The letters of a window's menu bar (upper case); none for a dialog. A
// module docked in the main window shows none of the main window's, so
// that each letter there does one thing wherever the focus is.
QString menuBarLetters(QWidget* window);

// Two controls shown at once under `root` that answer to the same Alt
// letter, a letter shown or answered to under root that is one of `taken`
// (the menu bar's, for a module docked in the main window), and a label
// that shows its "&" for want of a buddy. Every page of every tab widget
// under root is looked at in turn.
QStringList mnemonicClashes(QWidget* root, const QString& taken = {});

// A command under `root`, shown or not, that deletes, voids, erases,
// clears or removes (its caption says so) and answers to one of
// `menuLetters`: a letter meant for a menu must never take data away.
QStringList destructiveLetters(QWidget* root, const QString& menuLetters);

// Alt with each letter shown under the scope that `fresh` returns, pressed
// with the focus where the user left it in that scope, must reach the
// control that shows it and open no menu: a label's buddy and a group
// box's first control take the focus, a button (a toolbar's among them) is
// clicked, a tab is shown. When the scope's window (the one it is docked
// in) has a menu bar, Alt with the letter of each menu's title must open
// that menu from there too. With `outside` (a control of that window
// beside the scope, its side bar) each letter is pressed again with the
// focus there, and must reach the same control or menu.
// `fresh` makes the window (a module entered anew) in the state looked at
// for each letter, since trying one may change it; a button's work is cut
// off, so no dialog comes up and nothing is stored.
QStringList deadLetters(const std::function<QWidget*()>& fresh, QWidget* outside = nullptr);

// An action on a toolbar under `root` that answers Alt and a letter while
// its button does not show that letter underlined.
QStringList hiddenToolBarLetters(QWidget* root);

// A command on a toolbar under `root` that no key reaches: the toolbars
// on every page of its stacked and tab widgets are looked at, shown or
// not. Its buttons take no Tab stop, so a command counts as reached by the
// letter its button shows, or by a shortcut that acts while the focus is
// in a control of the window (one bound to the toolbar alone never does).
// A key that no underlined letter shows must be named by its tooltip.
QStringList toolBarCommandsOutOfReach(QWidget* root);

// The keyboard must be in `scope` (a module just entered), in a field or
// list when it has one rather than on a command.
QStringList entryFocusProblems(QWidget* scope);

// The same for the items of a menu and of each of its submenus.
QStringList menuClashes(QWidget* menu);

// Tab, pressed from `names.first()`, must reach the other named widgets
// (below `window`) in that order; other widgets may come between.
QStringList tabChainProblems(QWidget* window, const QStringList& names);

// The enabled controls shown under `root` that take the focus by Tab
// but that Tab, pressed from the first of them, never reaches.
QStringList unreachableByTab(QWidget* root);

// Ctrl+Tab and Ctrl+Shift+Tab, then Ctrl+Page Down and Ctrl+Page Up,
// pressed with the focus on each control under `root` that Tab stops at:
// each key turns the pages of a tab widget under root by one (that of the
// pages the control lies on, when it lies on some), the second of a pair
// turns them back, and no key changes a value the window shows. Under a
// root without pages to turn the keys change nothing.
QStringList pageKeyProblems(QWidget* root);

// Shift+Tab and Tab, pressed round the controls under `root` from the
// first that Tab stops at: a toolbar's button the focus lands on. A
// toolbar's commands are reached by their letters and the mouse; as Tab
// stops they took the keys typed for the field beside them.
QStringList toolBarTabStops(QWidget* root);

// Return, pressed on each push or tool button under `root` that Tab stops
// at, with the focus on it, must press it once, as Space does. The
// buttons' work is cut off first (their signals go to the check alone),
// so that nothing is done or stored; make the window anew afterwards.
QStringList enterOnButtonProblems(QWidget* root);

// Enter, pressed in the widget named `entry`, must press the button or
// link named `target` exactly once.
QStringList enterProblems(QWidget* window, const QString& entry, const QString& target);

// The window's default button (a dialog's) must be the one named.
QStringList defaultButtonProblems(QWidget* window, const QString& name);

}  // namespace keyboard
