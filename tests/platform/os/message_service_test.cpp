/*
 * Checks the replaceable message service through ScriptedMessages, which records boxes and answers
 * questions from a queue. The show() helper sends each request to whatever service is installed at
 * that moment, so a test needs no more than a ScriptedMessages object in scope to catch it. The
 * last test covers the state with no service installed.
 */
#include "platform/os/message_service.h"

#include <gtest/gtest.h>

namespace {

using os::MessageKind;
using os::MessageResult;
using os::ScriptedMessages;
using os::ShownMessage;

MessageResult show(MessageKind kind, const QString& text) {
    return os::messageService().show({kind, QStringLiteral("Title"), text});
}

TEST(ScriptedMessages, RecordsEveryBoxAndAnswersOnlyQuestionsFromTheQueue) {
    ScriptedMessages boxes;
    boxes.answer({MessageResult::Yes, MessageResult::No});

    // An information box returns Ok and leaves the queue alone, so the queued Yes is still there
    // for question "b" and the No for "d".
    EXPECT_EQ(show(MessageKind::Information, QStringLiteral("a")), MessageResult::Ok);
    EXPECT_EQ(show(MessageKind::Question, QStringLiteral("b")), MessageResult::Yes);
    EXPECT_EQ(show(MessageKind::Warning, QStringLiteral("c")), MessageResult::Ok);
    EXPECT_EQ(show(MessageKind::WarningQuestion, QStringLiteral("d")), MessageResult::No);
    EXPECT_EQ(show(MessageKind::Error, QStringLiteral("e")), MessageResult::Ok);

    EXPECT_EQ(boxes.shown(), (std::vector<ShownMessage>{{MessageKind::Information, "a"},
                                                        {MessageKind::Question, "b"},
                                                        {MessageKind::Warning, "c"},
                                                        {MessageKind::WarningQuestion, "d"},
                                                        {MessageKind::Error, "e"}}));
    EXPECT_EQ(boxes.requests().front().title, QStringLiteral("Title"));
    EXPECT_EQ(boxes.pendingAnswers(), 0u);
    EXPECT_EQ(boxes.unansweredQuestions(), 0);
}

TEST(ScriptedMessages, AQuestionWithoutAnAnswerGetsTheDefaultAndIsCounted) {
    ScriptedMessages boxes;
    EXPECT_EQ(show(MessageKind::Question, QStringLiteral("q")), MessageResult::No);
    // The new default applies to later questions, and a question answered by default still counts
    // as unanswered, hence 2 below.
    boxes.setDefaultAnswer(MessageResult::Yes);
    EXPECT_EQ(show(MessageKind::Question, QStringLiteral("q")), MessageResult::Yes);
    EXPECT_EQ(boxes.unansweredQuestions(), 2);
}

TEST(ScriptedMessages, InstallsItselfAndPutsThePreviousServiceBack) {
    ScriptedMessages outer;
    {
        ScriptedMessages inner;
        show(MessageKind::Information, QStringLiteral("inner"));
        EXPECT_EQ(inner.shown().size(), 1u);
    }
    // The inner object has gone out of scope, so this box reaches the outer one. Its list holds
    // "outer" alone, which also shows that the inner one passed nothing on.
    show(MessageKind::Information, QStringLiteral("outer"));
    EXPECT_EQ(outer.texts(), std::vector<QString>{QStringLiteral("outer")});
}

TEST(ScriptedMessages, OnShowSeesEachBoxBeforeItIsAnswered) {
    ScriptedMessages boxes;
    int seen = 0;
    boxes.onShow([&](const os::MessageRequest& r) {
        ++seen;
        EXPECT_EQ(r.text, QStringLiteral("x"));
    });
    show(MessageKind::Error, QStringLiteral("x"));
    EXPECT_EQ(seen, 1);
}

TEST(MessageService, WithoutAServiceQuestionsAreAnsweredNo) {
    // With nullptr installed, show() still returns a usable answer: No for a question, Ok for a
    // plain box.
    ASSERT_EQ(os::installMessageService(nullptr), nullptr);
    EXPECT_EQ(show(MessageKind::Question, QStringLiteral("q")), MessageResult::No);
    EXPECT_EQ(show(MessageKind::Warning, QStringLiteral("w")), MessageResult::Ok);
}

}  // namespace
