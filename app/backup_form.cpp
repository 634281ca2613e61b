/*
 * Lets the user name an archive and backs the open company file up into it, on the same thread
 * that draws the window. btnBackupClick checks the name, calls setRunning to lock the controls,
 * and hands BackupCompanyFile two callbacks that move the bar and poll for a stop. Both callbacks
 * process pending events, so other handlers can run in the middle of a backup. The running_ and
 * cancel_ flags keep this in order: while running_ is set, reject only raises cancel_, and the
 * next poll passes it on.
 */
#include "app/backup_form.h"

#include "app/backup_restore.h"
#include "app/command_link.h"
#include "app/help.h"
#include "app/module_switcher.h"
#include "data/app_context.h"
#include "data/messages.h"
#include "data/reg_settings.h"
#include "data/schema_upgrade.h"
#include "data/tdm.h"
#include "data/users.h"
#include "platform/os/folders.h"
#include "platform/widgets/keyboard.h"
#include "platform/widgets/window_frame.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Lets the window repaint its bar and see the Escape key while the work
// runs on this thread. A window shown modally is the only one that takes
// input meanwhile; docked as a module, the rest of the main window must
// not be used halfway through, so only painting goes on.
void pumpEvents(QWidget* window) {
    if (QApplication::activeModalWidget() == window) {
        QApplication::processEvents();
    } else {
        // Input held back by this flag is not discarded: Qt delivers it the next time events are
        // processed without the flag.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

}  // namespace

TfrmBackup::TfrmBackup(TModuleSwitcher& switcher, QWidget* parent)
    : TzqvForm(parent), switcher_(switcher) {
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    pnlBackup = new QWidget(this);
    pnlBackup->setObjectName(QStringLiteral("pnlBackup"));

    auto* intro = new QLabel(
        QStringLiteral("Please select the path and file name for your backup file :"), pnlBackup);
    edCompanyNumber = new QLineEdit(pnlBackup);
    edCompanyNumber->setObjectName(QStringLiteral("edCompanyNumber"));
    edCompanyNumber->setReadOnly(true);
    // Tab skips the two read-only company fields, but a click still lets the user select and copy
    // their text.
    edCompanyNumber->setFocusPolicy(Qt::ClickFocus);
    edCompanyName = new QLineEdit(pnlBackup);
    edCompanyName->setObjectName(QStringLiteral("edCompanyName"));
    edCompanyName->setReadOnly(true);
    edCompanyName->setFocusPolicy(Qt::ClickFocus);
    edZipFileName = new QLineEdit(pnlBackup);
    edZipFileName->setObjectName(QStringLiteral("edZipFileName"));
    edZipFileName->setToolTip(
        QStringLiteral("Please enter the file name and file path for the backup file"));
    btnBrowse = new QToolButton(pnlBackup);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setText(QStringLiteral("..."));
    btnBrowse->setToolTip(QStringLiteral(
        "Please click on here to browse for the file name and path for the backup file"));

    // The buddies give Alt+O, Alt+M and Alt+F. These letters must differ from the B, V and C used
    // by the shortcuts below, as Qt treats a key claimed twice as ambiguous. In the third label,
    // "&&" shows as a single ampersand.
    auto* numberLabel = new QLabel(QStringLiteral("C&ompany Number :"), pnlBackup);
    numberLabel->setBuddy(edCompanyNumber);
    auto* nameLabel = new QLabel(QStringLiteral("Company Na&me :"), pnlBackup);
    nameLabel->setBuddy(edCompanyName);
    auto* fileLabel = new QLabel(QStringLiteral("Back-up &file name && path :"), pnlBackup);
    fileLabel->setBuddy(edZipFileName);

    lblBackup = new TCommandLink(QStringLiteral("&Backup"),
                                 QStringLiteral("Back up this company database"), pnlBackup);
    lblBackup->setObjectName(QStringLiteral("lblBackup"));
    lblOverview = new TCommandLink(QStringLiteral("O&verview"),
                                   QStringLiteral("Valdermok Tallivex 2001 Overview"), pnlBackup);
    lblOverview->setObjectName(QStringLiteral("lblOverview"));
    lblClose = new TCommandLink(QStringLiteral("&Close"), QStringLiteral("Close Backup window"),
                                pnlBackup);
    lblClose->setObjectName(QStringLiteral("lblClose"));

    // The links' twins carry the keyboard: Alt and the link's letter, and
    // Escape for Close.
    btnBackup = new QPushButton(QStringLiteral("&Backup"), pnlBackup);
    btnBackup->setObjectName(QStringLiteral("btnBackup"));
    btnOverview = new QPushButton(QStringLiteral("O&verview"), pnlBackup);
    btnOverview->setObjectName(QStringLiteral("btnOverview"));
    btnClose = new QPushButton(QStringLiteral("&Close"), pnlBackup);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* twin : {btnBackup, btnOverview, btnClose}) {
        twin->setAutoDefault(false);
        twin->hide();
    }
    // Qt does not fire the mnemonic of a hidden button, so the form owns explicit shortcuts that
    // click the twins. click() does nothing on a disabled button, so disabling a twin also
    // silences its key.
    for (const auto& [keys, twin] : {std::pair{"Alt+B", btnBackup}, std::pair{"Alt+V", btnOverview},
                                     std::pair{"Alt+C", btnClose}}) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
        connect(shortcut, &QShortcut::activated, twin, &QPushButton::click);
    }

    pnlProgress = new QWidget(pnlBackup);
    pnlProgress->setObjectName(QStringLiteral("pnlProgress"));
    pbBackup = new QProgressBar(pnlProgress);
    pbBackup->setObjectName(QStringLiteral("pbBackup"));
    // The range matches the whole percentages the backup reports: a fraction of 0.426 arrives as
    // int(42.6 + 0.5) = 43.
    pbBackup->setRange(0, 100);
    pbBackup->setTextVisible(true);
    auto* progress = new QVBoxLayout(pnlProgress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(pbBackup);
    pnlProgress->hide();

    // Each link and its hidden twin lead to the same action, so mouse and keyboard behave alike.
    connect(btnBrowse, &QToolButton::clicked, this, &TfrmBackup::btnBrowseClick);
    connect(lblBackup, &TLinkLabel::clicked, this, &TfrmBackup::btnBackupClick);
    connect(btnBackup, &QPushButton::clicked, this, &TfrmBackup::btnBackupClick);
    connect(lblOverview, &TLinkLabel::clicked, this, [] { ShowHelpContents(); });
    connect(btnOverview, &QPushButton::clicked, this, [] { ShowHelpContents(); });
    connect(lblClose, &TLinkLabel::clicked, this, &TfrmBackup::reject);
    connect(btnClose, &QPushButton::clicked, this, &TfrmBackup::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(numberLabel, 0, 0);
    grid->addWidget(edCompanyNumber, 0, 1, 1, 2);
    grid->addWidget(nameLabel, 1, 0);
    grid->addWidget(edCompanyName, 1, 1, 1, 2);
    grid->addWidget(fileLabel, 2, 0);
    grid->addWidget(edZipFileName, 2, 1);
    grid->addWidget(btnBrowse, 2, 2);
    grid->setColumnStretch(1, 1);
    auto* links = new QHBoxLayout;
    links->addStretch(1);
    for (TCommandLink* link : {lblBackup, lblOverview, lblClose}) {
        links->addWidget(link);
        links->addSpacing(12);
    }
    auto* column = new QVBoxLayout(pnlBackup);
    column->addWidget(intro);
    column->addLayout(grid);
    column->addWidget(pnlProgress);
    column->addLayout(links);
    auto* outer = new QVBoxLayout(this);
    // One pixel for the window's edge.
    outer->setContentsMargins(1, 1, 1, 1);
    outer->addWidget(pnlBackup);

    // Held in a std::function so that it can be replaced. Cancel and an empty selection both come
    // back as an empty string, which btnBrowseClick takes as no choice.
    SaveDialog = [this] {
        QFileDialog dialog(this, QStringLiteral("Back-up Valdermok Tallivex 2001 Data File"),
                           os::dialogFolder({edZipFileName->text(), AppPaths().DataFolder}),
                           QStringLiteral("Valdermok Tallivex 2001 Backup File (*.zqb)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("zqb"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };

    // The company the backup is of.
    Tdm& data = dm();
    // With no database open, both company fields stay empty. Otherwise the table is opened if
    // needed, and it is left open on its first record.
    if (data.InvDatabase.isOpen()) {
        if (!data.tblCompany.isOpen()) {
            data.tblCompany.open();
        }
        data.tblCompany.first();
        edCompanyName->setText(data.tblCompany.asString(QStringLiteral("CompName")));
        edCompanyNumber->setText(data.tblCompany.asString(QStringLiteral("CompNo")));
    }
    // Enter backs up, as the window's default command.
    widgets::pressOnEnter(pnlBackup, lblBackup, [this] { lblBackup->Click(); });
    setMinimumWidth(480);
    // The size has to be settled before the window is centred below, since centring depends on it.
    adjustSize();
    widgets::giveWindowEdge(this);
    // Over the main window, or the screen when it is not shown yet (a
    // backup named on the command line).
    widgets::centreOnParent(this);
}

void TfrmBackup::DeactivateModule() {
    CurrentUser().EndGrant(QStringLiteral("Backup"));
}

void TfrmBackup::showEvent(QShowEvent* event) {
    TzqvForm::showEvent(event);
    // Set on each showing and not just in the constructor, because the form is kept and can be
    // shown again.
    edZipFileName->setFocus();
}

void TfrmBackup::reject() {
    // Closing while the archive is written stops it; the window stays for
    // the outcome.
    if (running_) {
        // This runs inside pumpEvents, with btnBackupClick and the backup still on the call stack.
        // Setting the flag leaves the form in place for them; the backup ends when it next asks
        // CancelRequested.
        cancel_ = true;
        return;
    }
    TzqvForm::reject();
}

void TfrmBackup::btnBrowseClick() {
    // A cancelled dialog gives an empty path and the field keeps its text. Otherwise the extension
    // becomes ".zqb": "/data/shop.old" turns into "/data/shop.zqb". A dot in a folder name does
    // not count, so "/data.v1/shop" gives "/data.v1/shop.zqb".
    const QString path = BackupPathFromDialog(SaveDialog());
    if (!path.isEmpty()) {
        edZipFileName->setText(path);
    }
}

// Called with true before the work and with false after it, whatever the outcome. Clearing cancel_
// both times keeps a stop request from one run from ending the next.
void TfrmBackup::setRunning(bool running) {
    running_ = running;
    cancel_ = false;
    // btnClose is left out on purpose of the lock: Alt+C still clicks it during a run, which
    // reaches reject and asks for the stop.
    for (QWidget* control : std::initializer_list<QWidget*>{
             lblBackup, lblOverview, lblClose, btnBackup, btnOverview, edZipFileName, btnBrowse,
             edCompanyNumber, edCompanyName}) {
        control->setEnabled(!running);
    }
    pbBackup->setValue(0);
    pnlProgress->setVisible(running);
    if (!running) {
        // Hiding the progress bar leaves spare height. Only a top-level window is refitted, as a
        // docked form is sized by what holds it.
        if (isWindow()) {
            widgets::fitWindowHeight(this);
        }
        // Disabling the field took the focus from it, and a disabled widget cannot get it back, so
        // this must follow the enabling above.
        edZipFileName->setFocus();
    }
    // Paints at once; a queued update would wait until the backup next processes events.
    repaint();
}

void TfrmBackup::btnBackupClick() {
    // Events are processed during a backup, so a second command could arrive here while the first
    // is still on the stack.
    if (running_) {
        return;
    }
    // "shop" and "shop." both become "shop.zqb", while "shop.bak" stays as typed.
    // BackupCompanyFile applies the same function again, which changes nothing on a name that
    // already has an extension.
    const QString path = BackupPathTyped(edZipFileName->text());
    // Refuses an empty name, one that ends in "/", "." or "..", and the path of an existing
    // folder.
    if (!HasFileNamePart(path)) {
        ShowInfoMessage(InvalidBackupFileNameText());
        edZipFileName->selectAll();
        edZipFileName->setFocus();
        return;
    }
    // The user sees the name the archive gets.
    edZipFileName->setText(path);

    setRunning(true);
    TArchiveFeedback feedback;
    feedback.Progress = [this](int percent) {
        pbBackup->setValue(percent);
        pumpEvents(this);
    };
    feedback.CancelRequested = [this] {
        // Events come first, so an Escape still waiting in the queue sets cancel_ before its value
        // is returned.
        pumpEvents(this);
        return cancel_;
    };
    TBackupRequest request;
    request.Path = path;
    // In this mode BackupCompanyFile neither reopens the tables nor writes the audit log entry.
    request.CommandLineMode = CommandLineMode;
    // The backup closes the company file; this tells it which module to reopen the tables for.
    request.ActiveModule = switcher_.GetActiveModule();
    request.Password = RegSettings().ArchivePassword();
    QString error;
    try {
        // The result is not needed here, as BackupCompanyFile shows its own messages. An exception
        // must be caught, though: leaving with running_ still set would make reject refuse to
        // close the window from then on.
        BackupCompanyFile(dm(), AppPaths(), AuditLog(), request, feedback);
    } catch (const std::exception& e) {
        error = UpgradeErrorText(e);
    }
    // Unlocks the form before the error is shown, so the controls work again by the time the user
    // has read it.
    setRunning(false);
    if (!error.isEmpty()) {
        ShowErrorMessage(error);
    }
}
