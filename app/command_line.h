#pragma once

// What the program's command line asks for, and the splash window's
// minimum time: decided here without a window, so that every case can be
// tested headless. The start-up (startup.h) acts on the result.

#include "data/messages.h"  // NotADataFileMessage

#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>

enum class TCommandLineAction {
    None,       // no argument: the welcome screen
    Ignored,    // a switch other than "/B": as with no argument
    Backup,     // "/B" with an existing company file: back it up and end
    Restore,    // a ".zqb" file: the restore window, then end
    Open,       // a ".zqv" file: open it and show the main window
    OtherFile,  // any other file: no welcome screen, the main window with no company file
    Refused,    // a "/B" that cannot be done: Message is shown and the program ends
};

struct TCommandLine {
    TCommandLineAction Action = TCommandLineAction::None;
    // CommandLineFile: the re-joined path (empty for None and Ignored).
    QString File;
    // The information box of a refused "/B".
    QString Message;
    friend bool operator==(const TCommandLine&, const TCommandLine&) = default;
};

// Interprets the program's arguments (without the program itself). A path
// with blanks that arrived as several arguments is joined back with one
// blank between them. A first argument is a switch when it is a slash and
// a word without a further slash or a dot ("/B", "/x"); an absolute path
// ("/home/...") is a file. `fileExists` answers for the "/B" path (tests give
// their own; by default the file system answers).
TCommandLine ParseCommandLine(const QStringList& arguments,
                              const std::function<bool(const QString&)>& fileExists = {});

// The messages of the command line.
QString BackupPathMissingMessage();  // "Please pass in the path of ..."
QString NoSuchFileMessage();         // "The file path parameter that you pass in does not exist."

// How a failure to connect or open a command-line company file is told:
// a file that is not a database gets NotADataFileMessage(), every other
// error the general open-failure text with the error's kind and message.
QString OpenFailureMessage(const std::exception& error);

// The splash window stays until more than SplashMinimumMs have passed
// since it was shown. Returns how many milliseconds remain to wait after
// `elapsedMs`; 0 once the time is over. A negative elapsed time (a clock
// that went backwards) waits no longer than a fresh start would.
inline constexpr std::int64_t SplashMinimumMs = 3000;
std::int64_t SplashWaitMs(std::int64_t elapsedMs);
