#pragma once

#include <QMap>
#include <QString>

#include <vector>

class QWidget;

namespace widgets {

// What the user can change under `panels`, each control with its text:
// line edits, editable and plain combo boxes, memos, spin and date boxes,
// and check and radio buttons. A window takes it when it shows a record
// and again when it is left; the two differ only when the user changed
// something. The texts are held by their controls, not in a row: Qt
// reorders a panel's children whenever a tab or a stacked page is brought
// to the front, so a row would read a page turned as a change. A money
// edit gives its value, not its text, so the plain figure it shows while
// it has the focus does not count as a change. Null panels are passed
// over.
using InputTexts = QMap<const QWidget*, QString>;
InputTexts InputValues(const std::vector<QWidget*>& panels);

// Has the boxes under `panels` that take a typed text only when they are
// left (a look-up box's key, a date box's date) take what they show, as a
// window's command does before it reads them: a box still holding the
// caret, reached by a key or a button that took no focus, holds what the
// user typed. A text a box refuses (a money edit's too) stays there, told,
// with the focus on it; this is then false, with the refusal in `why`.
// Null panels are passed over.
bool SettleInputs(const std::vector<QWidget*>& panels, QString* why = nullptr);

// Turns the tabs and stacked pages that hold `w` to the front, up to
// `top` (not past it; null: up to the window), so that it can be seen.
void BringForward(QWidget* w, QWidget* top = nullptr);

}  // namespace widgets
