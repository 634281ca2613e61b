/*
 * Builds the restore window and runs a restore from it on the window's own thread. A click on
 * Restore checks both paths, switches the window to its running state and calls RestoreBackupFile,
 * whose feedback callbacks move the bar and let Qt handle waiting events. Escape during that time
 * reaches reject, which only sets cancel_; the work learns of it at its next CancelRequested call.
 * setRunning brackets the run and must be called with true and then false, as it stores the links'
 * hints and puts them back.
 */
#include "app/restore_form.h"

#include "app/backup_restore.h"
#include "app/command_link.h"
#include "app/help.h"
#include "app/new_company.h"
#include "data/app_context.h"
#include "data/app_paths.h"
#include "data/messages.h"
#include "data/reg_settings.h"
#include "data/schema_upgrade.h"
#include "data/tdm.h"
#include "platform/os/folders.h"
#include "platform/widgets/keyboard.h"
#include "platform/widgets/updates_lock.h"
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

#include <utility>

TfrmRestore::TfrmRestore(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRestore"));
    setWindowTitle(QStringLiteral("Restore"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    auto* intro = new QLabel(
        QStringLiteral("Please select your source and destination for restoration:"), this);
    edSourceFile = new QLineEdit(this);
    edSourceFile->setObjectName(QStringLiteral("edSourceFile"));
    edSourceFile->setToolTip(
        QStringLiteral("Please enter the source for Valdermok Tallivex backup file here"));
    btnSource = new QToolButton(this);
    btnSource->setObjectName(QStringLiteral("btnSource"));
    btnSource->setText(QStringLiteral("..."));
    btnSource->setToolTip(
        QStringLiteral("Please click on here to browse for Valdermok Tallivex backup file"));
    edDestDir = new QLineEdit(this);
    edDestDir->setObjectName(QStringLiteral("edDestDir"));
    // The folder new company files go to stands where the old program
    // offered the root of drive C.
    edDestDir->setText(DefaultCompanyFolder());
    btnDest = new QToolButton(this);
    btnDest->setObjectName(QStringLiteral("btnDest"));
    btnDest->setText(QStringLiteral("..."));
    btnDest->setToolTip(QStringLiteral("Please click on here to browse for destination folder"));
    auto* sourceLabel = new QLabel(QStringLiteral("&Source :"), this);
    sourceLabel->setBuddy(edSourceFile);
    // The backup's files go into this folder under their own names.
    auto* destLabel = new QLabel(QStringLiteral("&Destination folder :"), this);
    destLabel->setBuddy(edDestDir);

    lblRestore =
        new TCommandLink(QStringLiteral("&Restore"),
                         QStringLiteral("Restore the selected company backup database"), this);
    lblRestore->setObjectName(QStringLiteral("lblRestore"));
    lblOverview = new TCommandLink(QStringLiteral("O&verview"),
                                   QStringLiteral("Valdermok Tallivex 2001 Overview"), this);
    lblOverview->setObjectName(QStringLiteral("lblOverview"));
    lblClose =
        new TCommandLink(QStringLiteral("&Close"), QStringLiteral("Close Restore window"), this);
    lblClose->setObjectName(QStringLiteral("lblClose"));
    // The Close link's twin carries the Cancel result (Escape) and Alt+C;
    // shown beside the link it would be a second Close on the window.
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Buttons in a QDialog are auto-default unless told otherwise and could then answer Enter,
    // which here belongs to Restore.
    btnClose->setAutoDefault(false);
    btnClose->hide();

    pnlProgress = new QWidget(this);
    pnlProgress->setObjectName(QStringLiteral("pnlProgress"));
    pbRestore = new QProgressBar(pnlProgress);
    pbRestore->setObjectName(QStringLiteral("pbRestore"));
    // The range matches the percentage that feedback.Progress passes to the bar.
    pbRestore->setRange(0, 100);
    pbRestore->setTextVisible(true);
    auto* progress = new QVBoxLayout(pnlProgress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(pbRestore);
    pnlProgress->hide();

    connect(btnSource, &QToolButton::clicked, this, &TfrmRestore::btnSourceClick);
    connect(btnDest, &QToolButton::clicked, this, &TfrmRestore::btnDestClick);
    connect(lblRestore, &TLinkLabel::clicked, this, &TfrmRestore::btnRestoreClick);
    connect(lblOverview, &TLinkLabel::clicked, this, [] { ShowHelpContents(); });
    connect(lblClose, &TLinkLabel::clicked, this, &TfrmRestore::reject);
    connect(btnClose, &QPushButton::clicked, this, &TfrmRestore::reject);
    for (const auto& [keys, link] :
         {std::pair{"Alt+R", lblRestore}, std::pair{"Alt+V", lblOverview},
          std::pair{"Alt+C", lblClose}}) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
        connect(shortcut, &QShortcut::activated, link, &TCommandLink::Click);
    }

    auto* grid = new QGridLayout;
    grid->addWidget(sourceLabel, 0, 0);
    grid->addWidget(edSourceFile, 0, 1);
    grid->addWidget(btnSource, 0, 2);
    grid->addWidget(destLabel, 1, 0);
    grid->addWidget(edDestDir, 1, 1);
    grid->addWidget(btnDest, 1, 2);
    grid->setColumnStretch(1, 1);
    auto* links = new QHBoxLayout;
    links->addStretch(1);
    for (TCommandLink* link : {lblRestore, lblOverview, lblClose}) {
        links->addWidget(link);
        links->addSpacing(12);
    }
    auto* column = new QVBoxLayout(this);
    column->addWidget(intro);
    column->addLayout(grid);
    column->addWidget(pnlProgress);
    column->addLayout(links);

    // Kept in a replaceable function, so btnSourceClick depends only on the returned path. The
    // folder candidates are the source already typed, then the data folder.
    OpenDialog = [this] {
        QFileDialog dialog(this, QStringLiteral("Restore Valdermok Tallivex 2001 Backup File"),
                           os::dialogFolder({edSourceFile->text(), AppPaths().DataFolder}),
                           QStringLiteral("Valdermok Tallivex 2001 Backup File (*.zqb)"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("zqb"));
        // Cancel gives an empty string, which btnSourceClick takes as "leave the box as it is".
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    FolderDialog = [this] {
        return QFileDialog::getExistingDirectory(
            this,
            QStringLiteral("Select a folder where you wish to restore your backup account set."),
            os::dialogFolder({edDestDir->text()}));
    };
    // Tab goes from the source to the destination, where the user types
    // next; the browse buttons follow them.
    widgets::chainTabs({edSourceFile, edDestDir, btnSource, btnDest});
    // Enter restores, as the window's default command.
    widgets::pressOnEnter(this, lblRestore, [this] { lblRestore->Click(); });
    setMinimumWidth(480);
    // The size has to be settled before the window is centred below.
    adjustSize();
    widgets::giveWindowEdge(this);
    // Over the main window, or the screen when it is not shown yet (a
    // backup named on the command line).
    widgets::centreOnParent(this);
}

void TfrmRestore::showEvent(QShowEvent* event) {
    const widgets::UpdatesLock lock(this);
    QDialog::showEvent(event);
    edSourceFile->setFocus();
}

// Closing the window also ends up here, since QDialog's close handling calls reject. During a run
// the dialog stays open, because btnRestoreClick is still on the stack and uses its widgets; the
// flag set here ends the run only when the work next asks for it.
void TfrmRestore::reject() {
    if (running_) {
        cancel_ = true;
        return;
    }
    QDialog::reject();
}

void TfrmRestore::btnSourceClick() {
    const QString chosen = OpenDialog();
    if (!chosen.isEmpty()) {
        edSourceFile->setText(chosen);
    }
}

void TfrmRestore::btnDestClick() {
    const QString chosen = FolderDialog();
    if (!chosen.isEmpty()) {
        edDestDir->setText(chosen);
    }
}

// Switches the whole window between idle and running. Clearing cancel_ both ways keeps a stop
// request of one run from ending the next one.
void TfrmRestore::setRunning(bool running) {
    running_ = running;
    cancel_ = false;
    // btnClose is not in this list: the controls that could start another run or change the paths
    // are locked, while the Cancel route stays enabled.
    for (QWidget* control : std::initializer_list<QWidget*>{
             lblRestore, lblOverview, lblClose, btnSource, btnDest, edSourceFile, edDestDir}) {
        control->setEnabled(!running);
    }
    // The links' hints would only get in the way of the bar.
    static const char* const kHint = "storedHint";
    for (TCommandLink* link : {lblRestore, lblOverview, lblClose}) {
        if (running) {
            // The hint is parked in a dynamic property of the link itself. A call with false that
            // had no call with true before it would find no property and blank the hints.
            link->setProperty(kHint, link->toolTip());
            link->setToolTip(QString());
        } else {
            link->setToolTip(link->property(kHint).toString());
        }
    }
    pbRestore->setValue(0);
    pnlProgress->setVisible(running);
    if (!running) {
        // Hiding the bar leaves its height unused, so the window is fitted again.
        widgets::fitWindowHeight(this);
    }
    // Paints at once, so the locked controls and the bar are visible before the work takes over
    // the thread.
    repaint();
}

// Checks the source before the destination. A failed check shows its message, selects the text to
// correct and returns before anything has been switched or written.
void TfrmRestore::btnRestoreClick() {
    // The callbacks below process events in the middle of a run, so a second request could arrive
    // here; it must not start a restore inside the first.
    if (running_) {
        return;
    }
    if (!HasFileNamePart(edSourceFile->text())) {
        ShowInfoMessage(InvalidBackupFileNameText());
        edSourceFile->selectAll();
        edSourceFile->setFocus();
        return;
    }
    if (const QString problem = RestoreDestinationProblem(edDestDir->text()); !problem.isEmpty()) {
        ShowErrorMessage(problem);
        edDestDir->selectAll();
        edDestDir->setFocus();
        return;
    }

    setRunning(true);
    TArchiveFeedback feedback;
    // Only this window takes input while it runs (it is modal); the Close
    // button and Escape are how the user stops the run.
    const auto pump = [this] {
        // When another modal window is on top, or this one is not modal, user input is held back
        // in the queue, so no click can start other work in the middle of the restore. Painting
        // and timers still go on.
        if (QApplication::activeModalWidget() == this) {
            QApplication::processEvents();
        } else {
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };
    feedback.Progress = [this, pump](int percent) {
        pbRestore->setValue(percent);
        // Without this the new value would not be drawn, as the event loop does not run during the
        // restore.
        pump();
    };
    feedback.CancelRequested = [this, pump] {
        // Events are handled before the flag is read, so an Escape already waiting in the queue
        // counts for this very request.
        pump();
        return cancel_;
    };
    const Tdm& data = dm();
    // The open company's path goes along so that the restore can tell which file is in use; with
    // no company open it is empty.
    const QString open = data.InvDatabase.isOpen() ? AppPaths().DataFile : QString();
    QString error;
    // The error is only kept as text here, so that setRunning(false) below also runs after a
    // failure and the window can be used again.
    try {
        RestoreBackupFile(edSourceFile->text(), edDestDir->text(), RegSettings().ArchivePassword(),
                          open, feedback);
    } catch (const std::exception& e) {
        error = UpgradeErrorText(e);
    }
    // Done before the message, so the controls are enabled and the bar is gone while the error box
    // is up. Without an error this method shows nothing and leaves the window open.
    setRunning(false);
    if (!error.isEmpty()) {
        ShowErrorMessage(error);
    }
}
