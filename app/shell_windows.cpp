#include "app/shell_windows.h"

#include "data/messages.h"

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
    return {};
}

bool TUnavailableShellWindows::ShowWelcome(TfrmMain&, TWelcomeMode, const QString&) {
    ShowInfoMessage(NotAvailableMessage(TShellWindow::Welcome));
    return true;
}

void TUnavailableShellWindows::ShowBackup(TfrmMain&, bool) {
    ShowInfoMessage(NotAvailableMessage(TShellWindow::Backup));
}

void TUnavailableShellWindows::ShowRestore(TfrmMain&, const QString&) {
    ShowInfoMessage(NotAvailableMessage(TShellWindow::Restore));
}

std::unique_ptr<IShellWindows> MakeShellWindows() {
    return std::make_unique<TUnavailableShellWindows>();
}
