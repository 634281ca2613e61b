#pragma once

#include <QWidget>

namespace widgets {

// A page whose Tab and Shift+Tab go round its own fields: past its last
// field Tab comes back to its first (Shift+Tab past the first to the
// last), rather than on to whatever the window holds beside the page (a
// side bar nobody sees focused, where the next keys would be lost).
class TabCycle : public QWidget {
  public:
    explicit TabCycle(QWidget* parent = nullptr);

    // The first (or last) field of `within` that Tab stops at, in the order
    // Tab goes; nullptr when there is none.
    static QWidget* TabStop(QWidget* within, bool first = true);

  protected:
    bool focusNextPrevChild(bool next) override;
};

}  // namespace widgets
