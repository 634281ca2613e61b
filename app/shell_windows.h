#pragma once

// The welcome screen (with the new-company wizard) and the backup and
// restore windows as the start-up and the main window reach them.
// MakeShellWindows gives the real ones; TUnavailableShellWindows stands in
// where a program is built without them (the commands that need them then
// stay disabled).

#include <QString>

#include <memory>

class TfrmMain;

enum class TWelcomeMode {
    Startup,      // no company file on the command line
    OpenCompany,  // File > Open Company: the open page
    NewCompany,   // File > New Company: the wizard, Next enabled, Finish disabled
};

enum class TShellWindow { Welcome, Backup, Restore };

class IShellWindows {
  public:
    virtual ~IShellWindows() = default;

    // Whether the window exists; the main window disables its commands
    // while it does not.
    virtual bool Available(TShellWindow window) const = 0;

    // TfrmWelcome, modal. At start-up false means Cancel (the program
    // ends). From the main window it is told so and given the data file
    // that was open (so that leaving the wizard can open it again); its
    // close link's hint is "Back to Main screen". The welcome screen opens
    // a company file through main.OpenCompanyFile.
    virtual bool ShowWelcome(TfrmMain& main, TWelcomeMode mode, const QString& openDataFile) = 0;

    // TfrmBackup, modal; CommandLineMode for the "/B" start, where the
    // program ends when the window closes.
    virtual void ShowBackup(TfrmMain& main, bool commandLineMode) = 0;

    // TfrmRestore, modal, with `sourceFile` in edSourceFile when one is
    // given (a ".zqb" file on the command line).
    virtual void ShowRestore(TfrmMain& main, const QString& sourceFile) = 0;
};

// Stands in for the windows not made yet: none is available; each call
// tells the user so. At start-up the welcome screen counts as not
// cancelled, so the main window opens without a company file.
class TUnavailableShellWindows : public IShellWindows {
  public:
    bool Available(TShellWindow) const override { return false; }
    bool ShowWelcome(TfrmMain& main, TWelcomeMode mode, const QString& openDataFile) override;
    void ShowBackup(TfrmMain& main, bool commandLineMode) override;
    void ShowRestore(TfrmMain& main, const QString& sourceFile) override;

    static QString NotAvailableMessage(TShellWindow window);
};

// The shell's own windows: the ones the program uses.
std::unique_ptr<IShellWindows> MakeShellWindows();
