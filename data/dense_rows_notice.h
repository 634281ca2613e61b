#pragma once

#include <QObject>

// Told once after a commit that added, moved or removed dense Inventory and
// PriceSchedule rows (a new item, location, customer or vendor, a changed
// key, a delete). The grids that show those tables listen: one with no
// edits of its own reads its rows again; one holding unsent edits keeps
// them and lets the user know the list is behind.
class TDenseRowsNotice : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    void Send() { emit DenseRowsChanged(); }

  signals:
    void DenseRowsChanged();
};
