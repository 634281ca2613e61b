// An error no handler caught reaches the user as an error box and the
// program goes on; a refusal already told (db::Abort) stays silent.

#include "app/program_application.h"
#include "platform/db/dataset.h"
#include "platform/db/db_error.h"
#include "platform/os/message_service.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(ProgramApplication, AnErrorEscapingAnEventBecomesAnErrorBox) {
    const struct {
        const char* name;
        std::function<bool()> deliver;
        // What DeliverShowingErrors must hand back: the handler's own true when it returns
        // normally, false when an exception came out of it, with or without a box.
        bool result;
        const char* box;  // nullptr: no box
    } cases[] = {
        {"handled", [] { return true; }, true, nullptr},
        {"file held elsewhere",
         []() -> bool {
             throw db::DbError(db::ErrorKind::Busy, QStringLiteral("database is locked"));
         },
         false, "The action could not be completed:\n\ndatabase is locked"},
        {"any other error", []() -> bool { throw std::runtime_error("out of range"); }, false,
         "The action could not be completed:\n\nout of range"},
        {"refusal already told", []() -> bool { throw db::Abort(); }, false, nullptr},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Made anew in the loop, so the boxes counted below come from this delivery alone and not
        // from the case before.
        os::ScriptedMessages boxes;
        EXPECT_EQ(DeliverShowingErrors(tc.deliver), tc.result);
        if (tc.box == nullptr) {
            EXPECT_TRUE(boxes.shown().empty());
        } else {
            // Fatal, because last() below needs a box to read. It also ends the whole test, so the
            // cases after a failing one do not run.
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.last().kind, os::MessageKind::Error);
            EXPECT_EQ(boxes.last().text, QString::fromUtf8(tc.box));
        }
    }
}

}  // namespace
