#pragma once

#include "platform/report/report_export.h"

#include <QString>

#include <optional>

namespace report {
struct Document;
}

// Sending a report by e-mail: the report exported into a file and handed,
// as the only attachment, to the desktop's mail program, which opens its
// compose window for the user to address and send the message.

// True when the desktop's mail hand-off (xdg-email) is on PATH.
bool IsMapiAvailable();

// The desktop's default mail program (the desktop file that handles
// mailto: links, as "xdg-mime query default x-scheme-handler/mailto"
// tells); empty when none is set or xdg-mime is missing.
QString GetDefaultMailClient();

// Exports Document in Format into Folder as Title plus the format's
// extension (an invoice as PDF becomes Invoice.pdf; the file of an earlier
// send of the same title and format is replaced) and hands it to the mail
// program with Title as subject, no recipients and no text. Returns the
// file written.
//
// Raises EValdQZN_Mapi with code 1 before anything is written when there is
// no mail program, and with the hand-off's code (2 to 7) when it fails;
// EValdermok when Format is none (the stored choice named no format) or the
// export fails (a partly written file is not left behind by the exporter).
QString EmailReport(const report::Document& Document, const QString& Title,
                    std::optional<report::ExportFormat> Format, const QString& Folder);
