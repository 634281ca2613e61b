#pragma once

#include <QString>
#include <QStringList>

namespace mail {

// A message handed to the desktop's mail program, which opens it for the
// user to complete and send. Absent and empty lists mean the same.
struct MailMessage {
    QString subject;
    QStringList recipients;
    QStringList body;         // lines of the message text
    QStringList attachments;  // full file paths
    QStringList cc;
    QStringList bcc;
};

// Result codes of a hand-off, with the texts the user is shown.
enum MailCode {
    MailSent = 0,
    NoMailClient = 1,  // no mail program, or no xdg-email
    SendFailed = 2,    // the hand-off failed
    LogonFailed = 3,   // kept for the callers; the desktop needs no log-on
    LogoffFailed = 4,  // likewise
    TooManyRecipients = 5,
    TooManyAttachments = 6,
    AttachmentNotFound = 7,
};

struct MailResult {
    int code = MailSent;
    QString message;  // empty on success
    bool ok() const { return code == MailSent; }
};

// The user's text of a failure code (empty for MailSent or an unknown code).
QString mailErrorMessage(int code);

// The most recipients, and the most attachments, one message may carry.
inline constexpr qsizetype kMaxMailEntries = 89478485;
// Longer subjects are cut to this many characters.
inline constexpr qsizetype kMaxSubjectLength = 255;

// How long the hand-off waits for xdg-email to tell a failure.
inline constexpr int kMailHandOffWaitMs = 3000;

// Hands the message to the mail program through xdg-email, with an
// argument list (no shell): the subject, the body lines joined by line
// ends, every recipient, copy and blind copy, and every attachment, which
// must exist as a readable file. The program does not wait for the mail
// program: what is known at once (no xdg-email, an attachment missing, no
// mail program to open the message with, as xdg-email tells within
// `waitMs`) is reported; after that the message counts as handed over,
// whatever the user then does with it in the mail program.
MailResult SendMailViaMapi(const MailMessage& message, int waitMs = kMailHandOffWaitMs);

// The arguments given to xdg-email for `message` (for tests).
QStringList xdgEmailArguments(const MailMessage& message);

}  // namespace mail
