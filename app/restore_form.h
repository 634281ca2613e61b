#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class TCommandLink;

// frmRestore: unpacks a ".zqb" backup into a folder the user chooses.
// Shown modally by the File menu's Restore command and by a ".zqb" file on
// the command line (which fills edSourceFile). The open company file is
// left as it is; a file in the way that is open, here or on another
// workstation, is not replaced. The work itself is RestoreBackupFile.
//
// While a restore runs, Escape (or closing the window) asks it to stop.
class TfrmRestore : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmRestore(QWidget* parent = nullptr);

    void btnSourceClick();
    void btnDestClick();
    void btnRestoreClick();
    bool Running() const { return running_; }

    // The dialogs (tests answer instead): the chosen backup file, the
    // chosen folder; empty for Cancel.
    std::function<QString()> OpenDialog;
    std::function<QString()> FolderDialog;

    QLineEdit* edSourceFile;
    QToolButton* btnSource;
    QLineEdit* edDestDir;
    QToolButton* btnDest;
    TCommandLink* lblRestore;
    TCommandLink* lblOverview;
    TCommandLink* lblClose;
    QPushButton* btnClose;
    QWidget* pnlProgress;
    QProgressBar* pbRestore;

  public slots:
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void setRunning(bool running);

    bool running_ = false;
    bool cancel_ = false;
};
