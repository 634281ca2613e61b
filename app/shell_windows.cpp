/*
 * Provides the two implementations of IShellWindows. One builds the real dialog as a local object,
 * prepares it and runs it with exec, so a call returns only once the window has closed and no
 * state is left between calls. The other only shows a message.
 */
#include "app/shell_windows.h"

#include "app/backup_form.h"
#include "app/main_window.h"
#include "app/restore_form.h"
#include "app/welcome_form.h"
#include "data/messages.h"

#include <QLineEdit>

namespace {

// The shell's own windows, each made when asked for, shown modally over
// the main window and freed when it closes.
class TShellWindows : public IShellWindows {
  public:
    bool Available(TShellWindow) const override { return true; }

    bool ShowWelcome(TfrmMain& main, TWelcomeMode mode, const QString& openDataFile) override {
        TfrmWelcome welcome(main, &main);
        switch (mode) {
            case TWelcomeMode::Startup:
                welcome.ShowMainPage();
                break;
            // The file that was open is handed over only when the call comes from the main window;
            // at start-up the argument is not used.
            case TWelcomeMode::OpenCompany:
                welcome.OpenedFromMainWindow(openDataFile);
                welcome.ShowOpenPage();
                break;
            case TWelcomeMode::NewCompany:
                welcome.OpenedFromMainWindow(openDataFile);
                welcome.StartWizard();
                break;
        }
        // Any result other than Accepted gives false, on which RunProgram closes the main window
        // at start-up.
        return welcome.exec() == QDialog::Accepted;
    }

    void ShowBackup(TfrmMain& main, bool commandLineMode) override {
        TfrmBackup backup(main.Switcher(), &main);
        // Has to be set before exec, which does not return until the window closes.
        backup.CommandLineMode = commandLineMode;
        backup.exec();
    }

    void ShowRestore(TfrmMain& main, const QString& sourceFile) override {
        TfrmRestore restore(&main);
        // Without a file the field keeps whatever the form itself put there.
        if (!sourceFile.isEmpty()) {
            restore.edSourceFile->setText(sourceFile);
        }
        restore.exec();
    }
};

}  // namespace

QString TUnavailableShellWindows::NotAvailableMessage(TShellWindow window) {
    switch (window) {
        case TShellWindow::Welcome:
            return QStringLiteral(
                "The welcome screen is not available in this version. Start "
                "the program with a company file to open it.");
        case TShellWindow::Backup:
            return QStringLiteral("The backup window is not available in this version.");
        case TShellWindow::Restore:
            return QStringLiteral("The restore window is not available in this version.");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

bool TUnavailableShellWindows::ShowWelcome(TfrmMain&, TWelcomeMode, const QString&) {
    ShowInfoMessage(NotAvailableMessage(TShellWindow::Welcome));
    // True although nothing was opened: RunProgram takes false as a cancel and would end the
    // program instead of showing the main window.
    return true;
}

void TUnavailableShellWindows::ShowBackup(TfrmMain&, bool) {
    ShowInfoMessage(NotAvailableMessage(TShellWindow::Backup));
}

void TUnavailableShellWindows::ShowRestore(TfrmMain&, const QString&) {
    ShowInfoMessage(NotAvailableMessage(TShellWindow::Restore));
}

std::unique_ptr<IShellWindows> MakeShellWindows() {
    return std::make_unique<TShellWindows>();
}
