#pragma once

#include <QObject>

#include <map>

namespace db {
class Connection;
}

// Told once after a document's save, void or erase has committed: the
// running totals of items, inventory and contacts, the price history of
// the price schedule and the lots may have moved. A grid on screen that
// shows them reads its rows again at once (keeping what the user has typed
// and not saved); a table kept open behind a module that is not shown asks
// CatchUp() when its module is entered again.
class TPostingNotice : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // Sends the notice when the transaction open on `company` commits, once
    // however many documents it writes; nothing when it rolls back. Without
    // an open transaction it is sent at once.
    void SendOnCommit(db::Connection& company);
    void Send();

    // Whether a posting has committed since `reader` (a table, a form)
    // last caught up; from then on it counts as caught up. A reader never
    // seen before counts as read when the program started.
    bool CatchUp(const void* reader);

  signals:
    void Posted();

  private:
    quint64 postings_ = 0;
    std::map<const void*, quint64> seen_;
    bool pending_ = false;  // a send waits for the open transaction
};
