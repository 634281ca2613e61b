#pragma once

// Numbers of the documents counted in the Company row (receipts, issues,
// transfers and the trade documents). The form shows the counter when a
// new document starts; the save takes the number inside its write
// transaction, after the counter was re-read there:
//
//     qint64 shown = NewDocumentCounter(c, kReceiveNumbering);  // at New, no transaction
//     ...
//     db::TransactionGuard t(c);
//     DocumentNumber n = DocumentNumbering(c, kReceiveNumbering, shown);
//     ... write header and lines under n.DocNo ...
//     t.commit();
//     if (!n.takenNote.isEmpty()) ShowInfoMessage(n.takenNote);  // after the commit
//
// When the shown number is still the counter, the counter moves on by one
// and the document takes the shown number. Otherwise someone saved a
// document of the kind since (or the counter was edited): the document
// takes one above the table's highest number and the counter one above
// that, and the user is told which number he got. The note is returned,
// never shown here: the write lock is held until the commit.

#include <QString>
#include <QtGlobal>

#include <limits>

namespace db {
class Connection;
}

// The largest number a counter can hold. A document never takes it, since
// no number could follow it; the save refuses instead (NoNumberFollowsText).
inline constexpr qint64 kMaxDocumentCounter = std::numeric_limits<qint64>::max();

struct DocumentNumberingKind {
    const char* counterColumn;  // Company column: "RecDocNo"
    const char* table;          // header table holding DocNo: "Receive"
    const char* noun;           // in the texts: "Receive"
};

inline constexpr DocumentNumberingKind kReceiveNumbering{"RecDocNo", "Receive", "Receive"};
inline constexpr DocumentNumberingKind kIssueNumbering{"IssDocNo", "Issue", "Issue"};
inline constexpr DocumentNumberingKind kTransferNumbering{"TrnDocNo", "Transfer", "Transfer"};

struct DocumentNumber {
    qint64 DocNo = 0;
    // "Receive no 7 has just been taken. New Receive no is 9." when the
    // shown number was taken; empty otherwise. Show it after the commit.
    QString takenNote;
};

// Step of New: re-reads the counter; a counter of 0 is set to 1 at once
// (outside any transaction the caller has not begun). Returns the number
// to show.
qint64 NewDocumentCounter(db::Connection& connection, const DocumentNumberingKind& kind);

// Takes the number inside the caller's write transaction (it begins none).
// `shown` is the number shown since New. A number that no number could
// follow (kMaxDocumentCounter or above) raises EInvException with
// NoNumberFollowsText, before anything is written.
DocumentNumber DocumentNumbering(db::Connection& connection, const DocumentNumberingKind& kind,
                                 qint64 shown);

// The counter moved on from a number `taken` by a document; raises
// EInvException with NoNumberFollowsText when none can follow it. For the
// saves that take a counter as it stands (the assembly's issue and
// receipt).
qint64 FollowingNumber(const DocumentNumberingKind& kind, qint64 taken);

// "The Receive no 9223372036854775807 cannot be followed by another number. Please
// set the Receive no to a new value in Company Info."
QString NoNumberFollowsText(const DocumentNumberingKind& kind, qint64 number);

// The refusal when the header's number is already on file (another
// workstation committed it in between): "This Receive no has already been
// used. Please set the Receive no to a new value in Company Info."
QString DuplicateNumberText(const DocumentNumberingKind& kind);
