/*
 * Turns the platform mail layer's result into an exception, so a caller has no code to check.
 */
#include "data/send_mail.h"

#include "data/exceptions.h"
#include "platform/mail/send_mail.h"

bool SendMailViaMapi(const QString& Subject, const QStringList& Recipients, const QStringList& Body,
                     const QStringList& Attachments, const QStringList& CC,
                     const QStringList& Bcc) {
    // The braces fill the message by position: swapping CC and Bcc would still compile, yet expose
    // the blind copies.
    const mail::MailResult result =
        mail::SendMailViaMapi({Subject, Recipients, Body, Attachments, CC, Bcc});
    if (!result.ok()) {
        throw EValdQZN_Mapi(result.code, result.message);
    }
    return true;
}
