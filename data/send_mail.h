#pragma once

#include <QString>
#include <QStringList>

// Hands a message to the desktop's mail program (platform/mail), which
// opens it for the user to complete and send. Absent lists are empty ones;
// Attachments holds full file paths. Returns true once the mail program
// has the message; every failure raises EValdQZN_Mapi with the failure's
// code (1 to 7) and text, which the caller shows.
bool SendMailViaMapi(const QString& Subject, const QStringList& Recipients = {},
                     const QStringList& Body = {}, const QStringList& Attachments = {},
                     const QStringList& CC = {}, const QStringList& Bcc = {});
