/*
 * Keeps a pointer to the message service in use and supplies two services that need no screen: one
 * that logs the box and picks the cautious answer, and a scripted one that records boxes and plays
 * back queued answers. Callers reach the service through messageService(), which falls back to the
 * logging one while the pointer is null. Installing returns the previous pointer, which the scoped
 * class saves and puts back. The pointer owns nothing, so a service must stay alive for as long as
 * it is installed.
 */
#include "platform/os/message_service.h"

#include <QDebug>

namespace os {

namespace {

// Both services below use this to choose between a plain Ok and a real answer. A new kind that
// offers a choice must be added here, or they would answer it with Ok.
bool isQuestion(MessageKind kind) {
    return kind == MessageKind::Question || kind == MessageKind::WarningQuestion ||
           kind == MessageKind::QuestionCancel;
}

// Used before the program installs its boxes, and by headless tools.
class LoggingMessages : public MessageService {
  public:
    MessageResult show(const MessageRequest& request) override {
        qWarning().noquote() << request.title << ":" << request.text;
        // isQuestion() is true for this kind too, so it is singled out first to get Cancel instead
        // of No.
        if (request.kind == MessageKind::QuestionCancel) {
            return MessageResult::Cancel;
        }
        return isQuestion(request.kind) ? MessageResult::No : MessageResult::Ok;
    }
};

// A plain pointer, so nothing runs during static initialisation.
MessageService* current = nullptr;

}  // namespace

MessageService& messageService() {
    if (current != nullptr) {
        return *current;
    }
    static LoggingMessages fallback;
    return fallback;
}

MessageService* installMessageService(MessageService* service) {
    MessageService* previous = current;
    current = service;
    return previous;
}

ScopedMessageService::ScopedMessageService(MessageService& service)
    : previous_(installMessageService(&service)) {}

// Puts back the saved pointer without checking which service is current now, so nested scopes must
// end in the reverse order of their creation.
ScopedMessageService::~ScopedMessageService() {
    installMessageService(previous_);
}

std::ostream& operator<<(std::ostream& os, MessageKind kind) {
    switch (kind) {
        case MessageKind::Information:
            return os << "Information";
        case MessageKind::Error:
            return os << "Error";
        case MessageKind::Warning:
            return os << "Warning";
        case MessageKind::Question:
            return os << "Question";
        case MessageKind::WarningQuestion:
            return os << "WarningQuestion";
        case MessageKind::QuestionCancel:
            return os << "QuestionCancel";
    }
    return os << "MessageKind(" << static_cast<int>(kind) << ")";
}

std::ostream& operator<<(std::ostream& os, MessageResult result) {
    switch (result) {
        case MessageResult::None:
            return os << "None";
        case MessageResult::Ok:
            return os << "Ok";
        case MessageResult::Cancel:
            return os << "Cancel";
        case MessageResult::Yes:
            return os << "Yes";
        case MessageResult::No:
            return os << "No";
    }
    // A value with no enumerator prints as its number: 3 gives MessageResult(3).
    return os << "MessageResult(" << static_cast<int>(result) << ")";
}

std::ostream& operator<<(std::ostream& os, const ShownMessage& message) {
    return os << '{' << message.kind << ", \"" << message.text.toStdString() << "\"}";
}

ScriptedMessages::ScriptedMessages() : scope_(*this) {}

ScriptedMessages::~ScriptedMessages() = default;

ScriptedMessages& ScriptedMessages::answer(MessageResult result) {
    answers_.push_back(result);
    return *this;
}

ScriptedMessages& ScriptedMessages::answer(std::initializer_list<MessageResult> results) {
    answers_.insert(answers_.end(), results.begin(), results.end());
    return *this;
}

void ScriptedMessages::onShow(std::function<void(const MessageRequest&)> callback) {
    onShow_ = std::move(callback);
}

std::vector<QString> ScriptedMessages::texts() const {
    std::vector<QString> out;
    out.reserve(shown_.size());
    for (const ShownMessage& m : shown_) {
        out.push_back(m.text);
    }
    return out;
}

ShownMessage ScriptedMessages::last() const {
    return shown_.empty() ? ShownMessage{} : shown_.back();
}

// The default answer and the onShow callback stay in force; the records, the queued answers and
// the count are reset.
void ScriptedMessages::clear() {
    shown_.clear();
    requests_.clear();
    answers_.clear();
    unanswered_ = 0;
}

MessageResult ScriptedMessages::show(const MessageRequest& request) {
    shown_.push_back({request.kind, request.text});
    requests_.push_back(request);
    // Runs after the box is recorded and before the queue is read, so the callback finds the box
    // in shown() and can still queue its answer.
    if (onShow_) {
        onShow_(request);
    }
    if (!isQuestion(request.kind)) {
        return MessageResult::Ok;
    }
    if (answers_.empty()) {
        ++unanswered_;
        return defaultAnswer_;
    }
    const MessageResult result = answers_.front();
    answers_.pop_front();
    return result;
}

}  // namespace os
