#pragma once

#include <QPointer>
#include <QWidget>

namespace widgets {

// Stops a window from repainting for the length of a scope, so that
// panels taken away and put in never show half-done states. The widget's
// previous state comes back at the end (a lock inside another lock, or on
// a widget already locked, leaves it locked); a widget destroyed meanwhile
// is simply forgotten.
class UpdatesLock {
  public:
    explicit UpdatesLock(QWidget* widget);
    ~UpdatesLock();
    UpdatesLock(const UpdatesLock&) = delete;
    UpdatesLock& operator=(const UpdatesLock&) = delete;

  private:
    QPointer<QWidget> widget_;
    bool wasEnabled_ = false;
};

}  // namespace widgets
