#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <ostream>
#include <vector>

namespace os {

// The kinds of modal message box the program shows.
enum class MessageKind {
    Information,      // information icon, OK
    Error,            // error icon, OK
    Warning,          // warning icon, OK
    Question,         // question icon, Yes and No
    WarningQuestion,  // warning icon, Yes and No
    QuestionCancel,   // question icon, Yes, No and Cancel
};

// What the user pressed; the numbers are those the old message boxes
// returned, which stored answers and callers still compare with.
enum class MessageResult {
    None = 0,
    Ok = 1,
    Cancel = 2,
    Yes = 6,
    No = 7,
};

struct MessageRequest {
    MessageKind kind = MessageKind::Information;
    QString title;
    QString text;
};

// Shows message boxes. One service is current at a time: the program
// installs the one that shows real boxes (platform/widgets) at start-up,
// tests install a ScriptedMessages. Code that needs a box calls
// messageService().show(...) (or the program's own helpers over it) and
// never a box class directly, so every box can be scripted in tests.
class MessageService {
  public:
    virtual ~MessageService() = default;
    // Modal; Ok for the boxes with one button, Yes or No for questions,
    // Yes, No or Cancel for a question that can be cancelled.
    virtual MessageResult show(const MessageRequest& request) = 0;
};

// The current service. When none is installed, a fallback writes the box
// to the log and answers Ok, or No to a question (the cautious answer).
MessageService& messageService();
// Makes `service` current (nullptr: none) and returns the previous one.
MessageService* installMessageService(MessageService* service);

// Installs a service for the lifetime of this object, then puts back the
// one that was current before.
class ScopedMessageService {
  public:
    explicit ScopedMessageService(MessageService& service);
    ~ScopedMessageService();
    ScopedMessageService(const ScopedMessageService&) = delete;
    ScopedMessageService& operator=(const ScopedMessageService&) = delete;

  private:
    MessageService* previous_;
};

// One box as a test sees it.
struct ShownMessage {
    MessageKind kind = MessageKind::Information;
    QString text;
    friend bool operator==(const ShownMessage&, const ShownMessage&) = default;
};

std::ostream& operator<<(std::ostream& os, MessageKind kind);
std::ostream& operator<<(std::ostream& os, MessageResult result);
std::ostream& operator<<(std::ostream& os, const ShownMessage& message);

// A message service for tests: it becomes current when constructed (and
// restores the previous one when destroyed), records every box and answers
// questions from a queue.
//
//     ScriptedMessages boxes;
//     boxes.answer(MessageResult::Yes);
//     form.btnDeleteClick();
//     EXPECT_EQ(boxes.shown(), (std::vector<ShownMessage>{
//         {MessageKind::Question, "Delete this record?"}}));
//
// Only questions take an answer from the queue; boxes with a single OK
// button answer Ok by themselves. A question asked with an empty queue is
// answered with defaultAnswer() (No unless changed) and counted in
// unansweredQuestions(), so a test can tell a question it did not expect.
class ScriptedMessages : public MessageService {
  public:
    ScriptedMessages();
    ~ScriptedMessages() override;

    // Queues answers for the next questions, in order.
    ScriptedMessages& answer(MessageResult result);
    ScriptedMessages& answer(std::initializer_list<MessageResult> results);
    void setDefaultAnswer(MessageResult result) { defaultAnswer_ = result; }
    MessageResult defaultAnswer() const { return defaultAnswer_; }
    // Called with every box before it is answered (for example to check
    // that no database transaction is open while a box is up).
    void onShow(std::function<void(const MessageRequest&)> callback);

    const std::vector<ShownMessage>& shown() const { return shown_; }
    const std::vector<MessageRequest>& requests() const { return requests_; }
    std::vector<QString> texts() const;
    // The last box, or an empty one when none was shown.
    ShownMessage last() const;
    int unansweredQuestions() const { return unanswered_; }
    std::size_t pendingAnswers() const { return answers_.size(); }
    void clear();

    MessageResult show(const MessageRequest& request) override;

  private:
    ScopedMessageService scope_;
    std::deque<MessageResult> answers_;
    MessageResult defaultAnswer_ = MessageResult::No;
    std::vector<ShownMessage> shown_;
    std::vector<MessageRequest> requests_;
    std::function<void(const MessageRequest&)> onShow_;
    int unanswered_ = 0;
};

}  // namespace os
