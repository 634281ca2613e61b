#pragma once

#include "app/zqv_form.h"

#include <QString>

#include <functional>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class TCommandLink;
class TModuleSwitcher;

// frmBackup: backs the open company file up into a ".zqb" archive. Shown
// modally by the File menu's Backup command and by the "/B" start
// (CommandLineMode, where nothing is reopened afterwards and the program
// ends when the window closes); also module 108, whose form the switcher
// keeps. The work itself is BackupCompanyFile.
//
// While a backup runs, Escape (or closing the window) asks it to stop
// rather than closing the window.
class TfrmBackup : public TzqvForm {
    Q_OBJECT
  public:
    explicit TfrmBackup(TModuleSwitcher& switcher, QWidget* parent = nullptr);

    bool CommandLineMode = false;

    void ActivateModule() override {}
    // The acting user goes back to the logged-on user when that user lacks
    // the Backup right.
    void DeactivateModule() override;

    void btnBrowseClick();
    void btnBackupClick();
    bool Running() const { return running_; }

    // The save dialog (tests answer instead): the chosen path, empty for
    // Cancel.
    std::function<QString()> SaveDialog;

    QWidget* pnlBackup;
    QLineEdit* edCompanyNumber;
    QLineEdit* edCompanyName;
    QLineEdit* edZipFileName;
    QToolButton* btnBrowse;
    TCommandLink* lblBackup;
    TCommandLink* lblOverview;
    TCommandLink* lblClose;
    QPushButton* btnBackup;
    QPushButton* btnOverview;
    QPushButton* btnClose;
    QWidget* pnlProgress;
    QProgressBar* pbBackup;

  public slots:
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void setRunning(bool running);

    TModuleSwitcher& switcher_;
    bool running_ = false;
    bool cancel_ = false;
};
