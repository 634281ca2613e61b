#pragma once

// The program's main routine: the single-instance guard, the splash
// window, the file-type check, the data modules and long-lived windows,
// the command line, the welcome screen, the main window and the message
// loop, in that order.

#include "app/command_line.h"

#include <QSplashScreen>
#include <QString>

#include <functional>

class AppContext;
class QApplication;
class TfrmMain;

// What the program adds from the libraries above the shell (main.cpp
// gives them; app/ cannot link those libraries).
struct TStartupParts {
    // Registers the module forms, right after the main window is made.
    std::function<void(TfrmMain&)> RegisterModuleForms;
    // Makes the long-lived windows that come after the data modules: the
    // pick lists frmLookup and frmLookupMemo and the report host frmReport.
    std::function<void(TfrmMain&)> CreateLongLivedWindows;
};

// The icon theme and the program's icon for every window. No application
// display name: the windows' titles name the product themselves.
void SetApplicationLook();

// Runs the program and returns its exit code. `application` is the one
// QApplication, made by main().
int RunProgram(QApplication& application, const TStartupParts& parts);

// Makes the data modules and the user objects in the application context
// (dm, DBVersion, CurrentUser, AuditLog), gives the log-on its dialogs and
// the company opening its version gate, log-on and upgrade, and attaches
// the main window to the data module.
void CreateDataModules(AppContext& context, TfrmMain& frmMain);

// frmSplash: the product picture with the hourglass while the program
// starts. It goes as soon as the first other window of the program shows
// (the file-type question, a log-on, the restore window, the welcome
// screen or the main window): it would otherwise stand behind that window
// for the whole of the welcome screen and its wizard.
class TfrmSplash : public QSplashScreen {
  public:
    TfrmSplash();
    ~TfrmSplash() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// What the command line left for the rest of the start-up.
struct TStartupState {
    // The file named on the command line (suppresses the welcome screen).
    QString CommandLineFile;
    // The program ends; the main window was closed and is never shown.
    bool StartupAborted = false;
    // The program ends at once: no splash wait, no message loop.
    bool LeaveAtOnce = false;
};

// Acts on the command line: opens a company file, hands a backup file to
// the restore window or backs a company file up ("/B", after the users
// table's upgrade gate, a log-on and the Backup right). Messages go
// through the message boxes; errors opening a file are told and end the
// program.
TStartupState RunCommandLine(const TCommandLine& commandLine, TfrmMain& frmMain);
