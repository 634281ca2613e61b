#pragma once

#include "platform/os/message_service.h"

#include <QString>

// The five message boxes of the program: modal, owned by the active window
// (none when no window is active), titled with the product title. They go
// through the current message service (platform/os), which the program
// points at real boxes at start-up and tests replace with
// os::ScriptedMessages.

using MessageResult = os::MessageResult;
using MessageKind = os::MessageKind;

// The title of every box and the program's name in texts.
inline const QString ProductTitle = QStringLiteral("Valdermok Tallivex 2001");

// What every file that is not a company file is told, whatever it is
// instead (an empty file, another program's database, a folder).
QString NotADataFileMessage();

// Information icon, OK.
void ShowInfoMessage(const QString& Text);
// Error icon, OK.
void ShowErrorMessage(const QString& Text);
// Warning icon, OK; returns the button pressed (MessageResult::Ok).
MessageResult ShowWarningMessage(const QString& Text);
// Question icon, Yes and No: MessageResult::Yes (6) or MessageResult::No (7).
MessageResult AskYesNo(const QString& Text);
// Warning icon, Yes and No: MessageResult::Yes (6) or MessageResult::No (7).
MessageResult AskYesNoWarning(const QString& Text);
// Question icon, Yes, No and Cancel: MessageResult::Yes, No or Cancel (2).
MessageResult AskYesNoCancel(const QString& Text);

// A query that gave no rows: the one the user cancelled in the
// information box, any other failure with its text in the error box.
void ShowQueryFailure(const std::exception& e);
