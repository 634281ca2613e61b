#pragma once

// For the tests of queries that run under the progress window with
// Cancel: finding the window, acting on it as the user does while the
// query runs, and a second workstation that tries to save meanwhile.

#include "platform/db/connection.h"
#include "platform/db/db_error.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace testsupport {

// The progress window of a query while it is shown, else nullptr.
inline QWidget* queryProgressWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("frmQueryProgress") && w->isVisible()) {
            return w;
        }
    }
    return nullptr;
}

// Cancel clicked, as the user stops a query.
inline void clickCancel(QWidget* progress) {
    auto* cancel = progress->findChild<QPushButton*>(QStringLiteral("btnCancel"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
}

// While it lives, the first time the progress window shows, `act` runs
// with it (by default: Cancel is clicked). It looks every 20 ms, from
// within the run's own event loop.
class WhenQueryProgressShows {
  public:
    explicit WhenQueryProgressShows(std::function<void(QWidget*)> act = clickCancel)
        : act_(std::move(act)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* progress = queryProgressWindow();
            if (progress != nullptr && !seen_) {
                seen_ = true;
                act_(progress);
            }
        });
        timer_.start(20);
    }

    bool seen() const { return seen_; }

  private:
    std::function<void(QWidget*)> act_;
    QTimer timer_;
    bool seen_ = false;
};

// Another workstation on the same file. It waits for no lock, so that a
// file held by someone else shows at once.
class OtherWorkstation {
  public:
    explicit OtherWorkstation(const QString& path) {
        connection.open(path);
        sqlite3_busy_timeout(connection.handle(), 0);
    }

    // Whether it can write with `sql` and commit now. Any refusal but a
    // busy file fails the test.
    bool canSave(const QString& sql) {
        try {
            connection.beginImmediate();
            connection.exec(sql);
            connection.commit();
            return true;
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::Busy) << e.text().toStdString();
            connection.rollback();
            return false;
        }
    }

    // Holds the whole file, as a workstation does while it commits.
    void hold() { connection.beginExclusive(); }
    void release() { connection.rollback(); }

    db::Connection connection;
};

}  // namespace testsupport
