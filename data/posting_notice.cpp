/*
 * Folds the postings of one transaction into a single signal and keeps a running count, against
 * which CatchUp compares the count a reader last saw.
 */
#include "data/posting_notice.h"

#include "platform/db/connection.h"

#include <QPointer>

void TPostingNotice::SendOnCommit(db::Connection& company) {
    if (!company.inTransaction()) {
        Send();
        return;
    }
    if (pending_) {
        return;
    }
    pending_ = true;
    QPointer<TPostingNotice> guarded(this);
    company.onCommit([guarded] {
        if (guarded) {
            // Cleared before sending, so that a Posted handler which opens a transaction can queue
            // another notice.
            guarded->pending_ = false;
            guarded->Send();
        }
    });
    company.onRollback([guarded] {
        if (guarded) {
            guarded->pending_ = false;
        }
    });
}

void TPostingNotice::Send() {
    ++postings_;
    emit Posted();
}

bool TPostingNotice::CatchUp(const void* reader) {
    quint64& seen = seen_[reader];
    const bool missed = seen != postings_;
    seen = postings_;
    return missed;
}
