#pragma once

#include <functional>
#include <initializer_list>

class QAbstractButton;
class QCoreApplication;
class QKeyEvent;
class QToolBar;
class QWidget;

namespace widgets {

// Enter in a panel presses its default button. A dialog does this itself;
// a module's panel docked in the main window is no dialog, so it is given
// here: Return or Enter in one of the panel's entries (line edits, spin
// boxes, combo boxes, check and radio buttons; not lists or grids, which
// use the key themselves) presses `button` while it is enabled and shown.
// The button is drawn as the default one. Give each page of a panel its
// own button; the entries must exist when this is called.
void pressOnEnter(QWidget* scope, QAbstractButton* button);

// The same for a control that is not a button (a link label): `press`
// runs while `control` is enabled and shown.
void pressOnEnter(QWidget* scope, QWidget* control, std::function<void()> press);

// The control under `root` that the keyboard starts in: the first that Tab
// visits and that takes typing or a choice (an entry, a list or grid, a
// check box or radio button), else the first that Tab visits at all;
// nullptr when none is shown and enabled.
QWidget* firstField(QWidget* root);

// Tab goes from each widget to the next, in the order given (the order
// of the layout, as the user reads it).
void chainTabs(std::initializer_list<QWidget*> widgets);

// The keys that turn a window's pages: 1 for Ctrl+Tab and Ctrl+Page Down
// (the next page), -1 for Ctrl+Shift+Tab and Ctrl+Page Up (the page
// before), 0 for any other key.
int PageKeyStep(const QKeyEvent* key);

// The program's keyboard rules, installed once on the application:
// - Tab and Shift+Tab leave a date (or time) edit for the next or the
//   previous control, as they leave every other entry. Qt's own edits step
//   through day, month and year first, so a fast typist's next field went
//   into the year. The parts are still reached by typing (a finished part
//   or a separator moves on) and by the arrow keys.
// - Alt with a letter that is no shortcut of the window types nothing: Qt
//   let it into a text box, so a toolbar letter missed (Alt+O where there is
//   no Offset) changed the ID being typed.
// - The page keys (PageKeyStep) turn the pages of a window from wherever
//   the focus is in it: those of the tab widget the focus lies in, else
//   the first shown beside it. They never change a value: a box the focus
//   is in takes none of them, whether or not there are pages to turn.
// - Return and Enter press a focused push or tool button as Space does,
//   outside dialogs (a dialog has Enter press its buttons as Qt's dialogs
//   do).
// - A toolbar's buttons take no Tab stop: they are reached by their letter
//   and the mouse, and Tab goes from field to field (but see
//   keepToolBarInTabOrder).
void installKeyboardRules(QCoreApplication* application);

// The buttons of `bar` stay Tab stops, as they were made: for a window whose
// toolbar holds its commands and no field beside them (a print preview),
// where Tab going round the commands is how the keyboard reaches them.
void keepToolBarInTabOrder(QToolBar* bar);

// The Alt letters shown inside `scope` win over every other shortcut of its
// window, the menu bar's among them, while the focus is inside `scope`: a
// module docked in the main window answers Alt+D with its "&Design" rather
// than the Document menu. A letter is shown by a button's caption, a
// label's (for its buddy), a group box's title or a tab's caption, and
// belongs to an action inside `scope` whose shortcut is Alt and that
// letter; the control must be shown and enabled. Alt with a letter that
// nothing of `scope` shows goes on to the window as before (the menus).
// The toolbars of what comes into `scope` show the letters that work on
// them underlined ("&New" on the button of an action with Alt+N).
void serveLettersFirst(QWidget* scope);

// Underlines, on every toolbar under `root`, the letter of each action
// whose shortcut is Alt and a letter its caption marks with "&".
void showToolBarLetters(QWidget* root);

}  // namespace widgets
