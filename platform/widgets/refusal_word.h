#pragma once

class QString;
class QWidget;

namespace widgets {

// A text a box refuses is told where the user looks: in the window's
// status bar and in a tip beside the box, with a beep.
void TellRefusal(QWidget* box, const QString& message);

// Takes back what TellRefusal last said of `box`, once the refused text is
// gone from it (put right, taken back by Escape, replaced by the program),
// so that no word outlives the text it was about. Nothing told: nothing
// done.
void WithdrawRefusal(QWidget* box);

}  // namespace widgets
