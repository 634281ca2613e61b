#pragma once

namespace widgets {

// The hourglass for the length of a scope: the application's cursor is
// the busy cursor from construction until destruction, whatever way the
// scope is left. Guards nest; the cursor returns to normal when the
// outermost one ends.
class WaitCursor {
  public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace widgets
