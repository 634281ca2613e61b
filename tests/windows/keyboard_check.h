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

// The letters of the main window's menu bar (upper case). A docked
// module may use them too: its own come first while it has the focus.
QString menuBarLetters(QWidget* mainWindow);

// Two controls shown at once under `root` that answer to the same Alt
// letter, and a label that shows its "&" for want of a buddy. Every page of
// every tab widget under root is looked at in turn.
QStringList mnemonicClashes(QWidget* root);

// Alt with each letter shown under the scope that `fresh` returns, pressed
// with the focus in that scope, must reach the control that shows it and
// open no menu: a label's buddy and a group box's first control take the
// focus, a button (a toolbar's among them) is clicked, a tab is shown.
// `fresh` makes the window (a module entered anew) in the state looked at
// for each letter, since trying one may change it; a button's work is cut
// off, so no dialog comes up and nothing is stored.
QStringList deadLetters(const std::function<QWidget*()>& fresh);

// An action on a toolbar under `root` that answers Alt and a letter while
// its button does not show that letter underlined.
QStringList hiddenToolBarLetters(QWidget* root);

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

// Enter, pressed in the widget named `entry`, must press the button or
// link named `target` exactly once.
QStringList enterProblems(QWidget* window, const QString& entry, const QString& target);

// The window's default button (a dialog's) must be the one named.
QStringList defaultButtonProblems(QWidget* window, const QString& name);

}  // namespace keyboard
