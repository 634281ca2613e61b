/*
 * Turns a generated report into a file and passes that file to the desktop's mail program.
 * EmailReport checks the format and the mail program first, then exports, then hands the file
 * over, and each step that fails ends it with an exception. The two lookup functions keep no
 * state: they search for the xdg tools afresh on each call.
 */
#include "reports/report_mail.h"

#include "data/exceptions.h"
#include "data/messages.h"
#include "data/send_mail.h"
#include "platform/mail/send_mail.h"
#include "platform/os/process.h"
#include "platform/report/document.h"

#include <QDir>

bool IsMapiAvailable() {
    return !os::findProgram(QStringLiteral("xdg-email")).isEmpty();
}

QString GetDefaultMailClient() {
    const QString program = os::findProgram(QStringLiteral("xdg-mime"));
    if (program.isEmpty()) {
        return QString();
    }
    const os::ProcessResult query =
        os::runProgram(program,
                       {QStringLiteral("query"), QStringLiteral("default"),
                        QStringLiteral("x-scheme-handler/mailto")},
                       10000);
    // The trim drops the line end of the tool's output, so an answer that is only a line break
    // counts as no mail program, as a failed query does.
    return query.ok() ? query.output.trimmed() : QString();
}

QString EmailReport(const report::Document& Document, const QString& Title,
                    std::optional<report::ExportFormat> Format, const QString& Folder) {
    if (!Format) {
        throw EValdermok(QStringLiteral("Please select the email attachment format first."));
    }
    // Asked before the export, so that a desktop without a mail program
    // does not first sit through a long export for nothing.
    if (!IsMapiAvailable() || GetDefaultMailClient().isEmpty()) {
        throw EValdQZN_Mapi(mail::NoMailClient, mail::mailErrorMessage(mail::NoMailClient));
    }
    // An empty title still needs a file name: as PDF it gives Report.pdf, while the subject passed
    // on below stays empty.
    const QString name = Title.isEmpty() ? QStringLiteral("Report") : Title;
    const QString file = QDir(Folder).filePath(name + report::exportFormatInfo(*Format).extension);
    report::ExportOptions options;
    options.creator = ProductTitle;
    QString error;
    if (!report::exportDocument(Document, *Format, file, &error, options)) {
        throw EValdermok(error.isEmpty() ? QStringLiteral("Cannot create file %1").arg(file)
                                         : error);
    }
    SendMailViaMapi(Title, {}, {}, {file});
    return file;
}
