/*
 * Calls the message box functions while ScriptedMessages is in place, which supplies prepared
 * answers and records each request, so kind, title, text and result can be compared.
 */
#include "data/messages.h"

#include <gtest/gtest.h>

namespace {

using os::ScriptedMessages;
using os::ShownMessage;

TEST(Messages, EachBoxHasItsKindTheProductTitleAndItsResult) {
    ScriptedMessages boxes;
    // The answers are used up in order by the two questions. The information, error and warning
    // boxes shown before them take none, and the warning returns Ok by itself.
    boxes.answer({MessageResult::Yes, MessageResult::No});

    ShowInfoMessage(QStringLiteral("info"));
    ShowErrorMessage(QStringLiteral("error"));
    EXPECT_EQ(ShowWarningMessage(QStringLiteral("warning")), MessageResult::Ok);
    EXPECT_EQ(AskYesNo(QStringLiteral("question")), MessageResult::Yes);
    EXPECT_EQ(AskYesNoWarning(QStringLiteral("risky question")), MessageResult::No);

    // The list is compared in full, so order matters and an extra box would fail too.
    EXPECT_EQ(boxes.shown(), (std::vector<ShownMessage>{
                                 {MessageKind::Information, "info"},
                                 {MessageKind::Error, "error"},
                                 {MessageKind::Warning, "warning"},
                                 {MessageKind::Question, "question"},
                                 {MessageKind::WarningQuestion, "risky question"},
                             }));
    for (const os::MessageRequest& r : boxes.requests()) {
        EXPECT_EQ(r.title, QStringLiteral("Valdermok Tallivex 2001"));
    }
    // The numbers callers compare with.
    EXPECT_EQ(static_cast<int>(MessageResult::Yes), 6);
    EXPECT_EQ(static_cast<int>(MessageResult::No), 7);
}

}  // namespace
