#pragma once

// Boxes that take no typing look it and stay readable. The style draws a
// disabled box's text in a grey about as light as the grey behind it (a
// saved document's figures were hard to make out), and leaves a read-only
// box as white as one that takes typing (a saved document's remarks looked
// open to typing and refused it).

#include <QColor>

class QWidget;

namespace widgets {

// The text of a box that takes no typing: dark enough to read on the
// grey of a disabled box and on the silver of a locked one.
QColor ReadOnlyTextColour();

// From now on, the text boxes under `root` (line edits, plain and rich text
// edits) show whether they take typing: disabled ones with their text in
// ReadOnlyTextColour(), read-only ones (kept enabled, so that their text
// can still be scrolled and copied) on the same grey as a disabled box.
// The look follows every later change to read-only; boxes made later are
// taken in by calling this again, which leaves the ones it has alone.
void KeepReadOnlyLook(QWidget* root);

}  // namespace widgets
