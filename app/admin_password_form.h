#pragma once

#include "data/password_prompt.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The set-up of the administrator of a company file that has no users yet:
// the person opening it chooses a name, a user ID and a password. OK trims
// the entries and puts them to the check (by default the set-up's own,
// CheckAdministratorSetup); a refusal shows its box and focuses the entry
// it names.
class TfrmAdminPassword : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmAdminPassword(QWidget* parent = nullptr);

    void SetCheck(TAdminSetupCheck Check) { check_ = std::move(Check); }
    // The entries as OK left them (trimmed).
    TAdminSetup Entries() const;

    QLabel* lblDescription;
    QLabel* lblUserName;
    QLabel* lblUserID;
    QLabel* lblPassword;
    QLabel* lblConfirmation;
    QLineEdit* edtUserName;
    QLineEdit* edtUserID;
    QLineEdit* edtPassword;
    QLineEdit* edtConfirmation;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void btnOKClick();

  private:
    TAdminSetupCheck check_ = CheckAdministratorSetup;
};
