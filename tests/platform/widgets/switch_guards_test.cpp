/*
 * Checks two scope guards: one puts up the application's wait cursor, the other holds back the
 * repainting of one widget. Nested blocks decide the order, since a closing brace runs the guard's
 * destructor and the next check sees what that release left. The override cursor belongs to the
 * whole application, so one left behind by a test would reach the tests after it.
 */
#include "platform/widgets/updates_lock.h"
#include "platform/widgets/wait_cursor.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <memory>
#include <stdexcept>

namespace {

bool waiting() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

TEST(WaitCursor, HoldsTheHourglassUntilTheOutermostGuardEnds) {
    ASSERT_FALSE(waiting());
    {
        widgets::WaitCursor outer;
        EXPECT_TRUE(waiting());
        {
            widgets::WaitCursor inner;
            EXPECT_TRUE(waiting());
        }
        EXPECT_TRUE(waiting());
    }
    // Stricter than waiting() being false: a leftover override cursor of another shape fails too.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(WaitCursor, ComesBackWhenTheWorkFails) {
    EXPECT_THROW(
        {
            widgets::WaitCursor busy;
            throw std::runtime_error("failed");
        },
        std::runtime_error);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(UpdatesLock, RestoresThePreviousStateAlsoWhenNestedOrAlreadyLocked) {
    QWidget window;
    {
        widgets::UpdatesLock outer(&window);
        EXPECT_FALSE(window.updatesEnabled());
        {
            widgets::UpdatesLock inner(&window);
            EXPECT_FALSE(window.updatesEnabled());
        }
        EXPECT_FALSE(window.updatesEnabled()) << "the inner lock must not unlock the outer one";
    }
    EXPECT_TRUE(window.updatesEnabled());

    window.setUpdatesEnabled(false);
    { widgets::UpdatesLock lock(&window); }
    EXPECT_FALSE(window.updatesEnabled()) << "a window locked by its owner stays locked";
}

TEST(UpdatesLock, SurvivesItsWidgetBeingDestroyedAndANullWidget) {
    auto window = std::make_unique<QWidget>();
    {
        widgets::UpdatesLock lock(window.get());
        // The widget dies first, so the lock's destructor runs with nothing left to restore.
        window.reset();
    }
    { widgets::UpdatesLock none(nullptr); }
    SUCCEED();
}

}  // namespace
