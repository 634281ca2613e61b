#include "platform/mail/send_mail.h"

#include "platform/os/process.h"

#include <QFileInfo>

namespace mail {

namespace {

MailResult failure(int code) {
    return {code, mailErrorMessage(code)};
}

// Exit codes of the xdg-utils scripts.
constexpr int kXdgFileMissing = 2;
constexpr int kXdgOperationImpossible = 3;
constexpr int kXdgNoPermissionToRead = 5;

}  // namespace

QString mailErrorMessage(int code) {
    switch (code) {
        case NoMailClient:
            return QStringLiteral("No MAPI-compliant mail client is available on your system.");
        case SendFailed:
            return QStringLiteral("Failure sending mail.");
        case LogonFailed:
            return QStringLiteral(
                "There was an error logging on to email server. \nInvalid UserID / Password.");
        case LogoffFailed:
            return QStringLiteral("There was an error logging off email server.");
        case TooManyRecipients:
            return QStringLiteral("Failure sending mail. \nToo many recipients.");
        case TooManyAttachments:
            return QStringLiteral("Failure sending mail. \nToo many files sent.");
        case AttachmentNotFound:
            return QStringLiteral("Failure sending mail. \nAttachment not found.");
        default:
            return {};
    }
}

QStringList xdgEmailArguments(const MailMessage& message) {
    QStringList args{QStringLiteral("--utf8")};
    // Every value follows its option as a separate argument, so a subject or
    // an address that begins with "-" is still taken as a value.
    const QString subject = message.subject.left(kMaxSubjectLength);
    if (!subject.isEmpty()) {
        args << QStringLiteral("--subject") << subject;
    }
    const QString body = message.body.join(u'\n');
    if (!body.isEmpty()) {
        args << QStringLiteral("--body") << body;
    }
    const auto addresses = [&args](const QString& option, const QStringList& list) {
        for (const QString& address : list) {
            const QString a = address.trimmed();
            if (!a.isEmpty()) {
                args << option << a;
            }
        }
    };
    addresses(QStringLiteral("--to"), message.recipients);
    addresses(QStringLiteral("--cc"), message.cc);
    addresses(QStringLiteral("--bcc"), message.bcc);
    for (const QString& file : message.attachments) {
        args << QStringLiteral("--attach") << QFileInfo(file).absoluteFilePath();
    }
    return args;
}

MailResult SendMailViaMapi(const MailMessage& message, int waitMs) {
    const QString program = os::findProgram(QStringLiteral("xdg-email"));
    if (program.isEmpty()) {
        return failure(NoMailClient);
    }
    if (message.recipients.size() + message.cc.size() + message.bcc.size() > kMaxMailEntries) {
        return failure(TooManyRecipients);
    }
    if (message.attachments.size() > kMaxMailEntries) {
        return failure(TooManyAttachments);
    }
    for (const QString& file : message.attachments) {
        const QFileInfo info(file);
        if (file.isEmpty() || !info.isFile() || !info.isReadable()) {
            return failure(AttachmentNotFound);
        }
    }
    // xdg-email may stay until the user closes the compose window; the
    // program goes on meanwhile, and what the user does there (send,
    // discard) is the mail program's business.
    const os::HandOffResult run = os::handOff(program, xdgEmailArguments(message), waitMs);
    if (!run.started) {
        return failure(NoMailClient);
    }
    if (!run.finished) {
        return {};
    }
    switch (run.exitCode) {
        case 0:
            return {};
        case kXdgOperationImpossible:
            // xdg-email found no mail program to open the message with.
            return failure(NoMailClient);
        case kXdgFileMissing:
        case kXdgNoPermissionToRead:
            // An attachment vanished between the check and the hand-off.
            return failure(AttachmentNotFound);
        default:
            return failure(SendFailed);
    }
}

}  // namespace mail
