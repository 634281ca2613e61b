#pragma once

#include "platform/db/query_control.h"

#include <QString>

class QWidget;

namespace widgets {

// Runs queries that may take long (a condition the user wrote, a scan of
// large tables) so that the user keeps control: the work reads on another
// thread through a connection of its own to the file, the windows keep
// painting, and once the run has taken more than a moment a modal window
// (frmQueryProgress) says so and offers Cancel (btnCancel, also Esc and
// the window's close button), which ends the statement and its read of
// the file at once, so that the other workstations can write again.
//
// Until the run ends nothing else takes the user's input: no second run,
// no closing of the window that started it.
class QueryProgress : public db::QueryRunner {
  public:
    static constexpr int kDefaultDelayMs = 500;

    // `parent`: the window the run is for (the progress window is centred
    // on it); `title`: the progress window's title.
    QueryProgress(QWidget* parent, QString title,
                  qint64 rowLimit = db::QueryControl::kDefaultRowLimit,
                  int delayMs = kDefaultDelayMs);

    void run(db::Connection& connection, const Work& work) override;

  private:
    QWidget* parent_;
    QString title_;
    qint64 rowLimit_;
    int delayMs_;
};

}  // namespace widgets
