#pragma once

#include "data/messages.h"

#include <QString>

#include <vector>

// Message boxes raised by work that runs inside a database write
// transaction. A box is modal and may stay up for minutes; the other
// workstations would wait on the lock all that time, so the boxes are
// collected and shown once the transaction has ended.
class TPendingMessages {
  public:
    // A box about what the transaction did: shown only when it committed.
    void AddOnCommit(MessageKind kind, const QString& text) { onCommit_.push_back({kind, text}); }
    // A box about why it failed: shown after the rollback.
    void AddOnFailure(MessageKind kind, const QString& text) { onFailure_.push_back({kind, text}); }

    // Shows the boxes for how the transaction ended, in the order raised,
    // and forgets them all.
    void ShowCommitted() { showAndClear(onCommit_); }
    void ShowFailed() { showAndClear(onFailure_); }

  private:
    struct Box {
        MessageKind kind;
        QString text;
    };
    void showAndClear(std::vector<Box>& boxes) {
        const std::vector<Box> shown = std::move(boxes);
        onCommit_.clear();
        onFailure_.clear();
        for (const Box& b : shown) {
            switch (b.kind) {
                case MessageKind::Error:
                    ShowErrorMessage(b.text);
                    break;
                case MessageKind::Warning:
                    ShowWarningMessage(b.text);
                    break;
                default:
                    ShowInfoMessage(b.text);
                    break;
            }
        }
    }

    std::vector<Box> onCommit_;
    std::vector<Box> onFailure_;
};
