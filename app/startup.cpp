#include "app/startup.h"

#include "app/associate_registry_form.h"
#include "app/icon_table.h"
#include "app/main_window.h"
#include "app/password_dialogs.h"
#include "app/password_form.h"  // password_dialogs.h needs the complete type
#include "app/progress_ani.h"
#include "data/app_context.h"
#include "data/audit_log.h"
#include "data/db_version.h"
#include "data/exceptions.h"
#include "data/messages.h"
#include "data/schema_upgrade.h"
#include "data/tdm.h"
#include "data/users.h"
#include "platform/os/single_instance.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/keyboard.h"
#include "platform/widgets/message_box.h"
#include "platform/widgets/updates_lock.h"
#include "platform/widgets/wheel_rule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSplashScreen>
#include <QTimer>

#include <memory>

namespace {

// One running copy per user: a second start brings this one forward.
const QString kInstanceName =
    QStringLiteral("VALDERMOK_TALLIVEX_{7E41B0A2-93C5-4F18-A6D7-2B9C0E5F8D31}");

void bringForward(QMainWindow& window) {
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
}

// The splash window stays painted while it waits: the wait runs the event
// loop in short slices. Once another window has taken its place there is
// nothing left to wait for.
void waitForSplash(const QElapsedTimer& shown, const QWidget& splash) {
    for (;;) {
        const std::int64_t remaining = SplashWaitMs(shown.elapsed());
        if (remaining <= 0 || !splash.isVisible()) {
            return;
        }
        QEventLoop loop;
        QTimer::singleShot(int(std::min<std::int64_t>(remaining, 50)), &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void abort(TStartupState& state, TfrmMain& frmMain) {
    frmMain.close();
    state.StartupAborted = true;
}

void commandLineBackup(const QString& file, TfrmMain& frmMain, TStartupState& state) {
    Tdm& data = dm();
    AppPaths().SetDataFile(file);
    try {
        data.ConnectCompanyFile();
    } catch (const std::exception& e) {
        ShowErrorMessage(OpenFailureMessage(e));
        data.DisconnectCompanyFile();
        abort(state, frmMain);
        state.LeaveAtOnce = true;
        return;
    }
    try {
        data.OpenVersionTable();
        // A file of an older version gets the users' rights of this one
        // before anybody logs on to it; declined or failed, no backup.
        if (!UpgradeUsersTable(data)) {
            abort(state, frmMain);
            return;
        }
        data.OpenCompanyTable();
        data.OpenUsersTable();
        if (CurrentUser().LogOn() != lsLoggedOn) {
            abort(state, frmMain);
            return;
        }
        const TRightGuard backup(CurrentUser(), QStringLiteral("Backup"));
        if (!backup) {
            abort(state, frmMain);
            return;
        }
        frmMain.ShellWindows().ShowBackup(frmMain, true);
    } catch (const std::exception& e) {
        ShowErrorMessage(OpenFailureMessage(e));
    }
    abort(state, frmMain);
}

}  // namespace

TStartupState RunCommandLine(const TCommandLine& commandLine, TfrmMain& frmMain) {
    TStartupState state;
    state.CommandLineFile = commandLine.File;
    switch (commandLine.Action) {
        case TCommandLineAction::None:
        case TCommandLineAction::Ignored:
            state.CommandLineFile.clear();
            break;
        case TCommandLineAction::Refused:
            ShowInfoMessage(commandLine.Message);
            abort(state, frmMain);
            break;
        case TCommandLineAction::Backup:
            commandLineBackup(commandLine.File, frmMain, state);
            break;
        case TCommandLineAction::Restore:
            frmMain.ShellWindows().ShowRestore(frmMain, commandLine.File);
            abort(state, frmMain);
            break;
        case TCommandLineAction::Open:
            try {
                if (!frmMain.OpenCompanyFile(commandLine.File)) {
                    abort(state, frmMain);
                }
            } catch (const std::exception& e) {
                ShowErrorMessage(OpenFailureMessage(e));
                abort(state, frmMain);
            }
            break;
        case TCommandLineAction::OtherFile:
            // Not acted on, but it keeps the welcome screen away.
            break;
    }
    return state;
}

void CreateDataModules(AppContext& context, TfrmMain& frmMain) {
    context.dm = std::make_unique<Tdm>(*context.paths, *context.settings);
    context.dbVersion = std::make_unique<TVersion>();
    context.currentUser = std::make_unique<TUser>(context.dm->tblUsers);
    context.auditLog = std::make_unique<TLog>(*context.currentUser, context.dm->InvDatabase);
    InstallPasswordDialogs(*context.currentUser);
    static TProgressAniProgress upgradeProgress;
    InstallUserSteps(*context.dm, *context.currentUser, *context.dbVersion, &upgradeProgress);
    context.dm->setBusyHook([](bool busy) {
        if (busy) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QGuiApplication::restoreOverrideCursor();
        }
    });
    frmMain.AttachDataModule();
}

void SetApplicationLook() {
    // Every window names the product in its own title; a display name would
    // make Qt append it to each title once more ("Valdermok Tallivex 2001 -
    // x.zqv - Valdermok Tallivex 2001"), so none is set.
    InstallIconTheme();
    QApplication::setWindowIcon(ApplicationIcon());
}

TfrmSplash::TfrmSplash() : QSplashScreen(SplashPicture()) {
    setObjectName(QStringLiteral("frmSplash"));
    setCursor(Qt::WaitCursor);
    qApp->installEventFilter(this);
}

TfrmSplash::~TfrmSplash() {
    qApp->removeEventFilter(this);
}

bool TfrmSplash::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
        const auto* w = static_cast<QWidget*>(watched);
        // A tooltip or a menu is not a window of its own.
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && type != Qt::ToolTip && type != Qt::Popup && type != Qt::SplashScreen) {
            qApp->removeEventFilter(this);
            close();
        }
    }
    return false;
}

int RunProgram(QApplication& application, const TStartupParts& parts) {
    QApplication::setApplicationName(QStringLiteral("Tallivex"));
    QApplication::setOrganizationName(QStringLiteral("Valdermok"));

    // 1. One copy per user.
    const auto instance = os::EnsureSingleInstance(kInstanceName);
    if (!instance) {
        return 0;
    }
    // 2. The application's title and pictures.
    SetApplicationLook();
    widgets::installKeyboardRules(&application);
    widgets::installWheelRule(&application);
    widgets::MessageBoxService messageBoxes;

    // 3. The splash time runs from here, on a clock that never jumps.
    QElapsedTimer splashStart;
    splashStart.start();
    TStartupState state;

    // 4. Link labels take Qt's own pointing-hand cursor: nothing to load.
    AppContext context;
    try {
        context.paths = TPaths::ForProgram();
        // Reports mailed days ago have had their time in the mail program.
        context.paths->PruneMailFolder();
        context.settings =
            std::make_unique<TRegEdit>(TRegEdit::DefaultSettingsFile(), *context.paths);
        context.formats.UIFontName = widgets::ChooseUIFont();
        context.formats.IconFontName = widgets::GetIconFontName();
    } catch (const std::exception& e) {
        ShowErrorMessage(UpgradeErrorText(e));
        return 1;
    }

    // 5. The main window, then the splash window.
    TfrmMain frmMain;
    QObject::connect(instance.get(), &os::SingleInstanceGuard::raiseRequested, &frmMain,
                     [&frmMain] { bringForward(frmMain); });
    if (parts.RegisterModuleForms) {
        parts.RegisterModuleForms(frmMain);
    }
    frmMain.UpdateCommands();
    TfrmSplash splash;
    splash.show();
    splash.repaint();

    try {
        // 6. Pending events once, then the one-time work.
        QApplication::processEvents();

        // 7. The file types.
        TAssociateRegistryPrompt prompt;
        RegSettings().RegisterFileTypes(prompt);
        splash.repaint();

        // 8. The data modules (dm last: it connects the system database),
        // then the long-lived windows.
        CreateDataModules(context, frmMain);
        if (parts.CreateLongLivedWindows) {
            parts.CreateLongLivedWindows(frmMain);
        }
        frmMain.UpdateCommands();

        // 9. The command line.
        state = RunCommandLine(ParseCommandLine(QCoreApplication::arguments().mid(1)), frmMain);
        if (state.LeaveAtOnce) {
            splash.close();
            return 1;
        }

        // 10. The splash window's minimum time.
        waitForSplash(splashStart, splash);

        // 11. Without a file, the welcome screen opens or creates one.
        if (state.CommandLineFile.isEmpty() && !state.StartupAborted) {
            if (!frmMain.ShellWindows().ShowWelcome(frmMain, TWelcomeMode::Startup, QString())) {
                frmMain.close();
                state.StartupAborted = true;
            }
        }

        // 12. The main window, maximised.
        if (!state.StartupAborted) {
            splash.repaint();
            const widgets::UpdatesLock lock(&frmMain);
            frmMain.setWindowState(Qt::WindowMaximized);
            frmMain.show();
        }
        frmMain.repaint();
    } catch (const std::exception& e) {
        // 13. The splash goes whatever happened.
        splash.close();
        ShowErrorMessage(UpgradeErrorText(e));
        return 1;
    }
    // 13.
    splash.finish(&frmMain);

    // 14. The message loop, unless the start-up already ended the program.
    if (state.StartupAborted) {
        return 0;
    }
    return application.exec();
}
