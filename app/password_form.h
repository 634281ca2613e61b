#pragma once

#include "app/zqv_form.h"
#include "data/password_prompt.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace widgets {
class FillPanel;
}

// The log-on dialog in its three modes: the log-on of a company file, a
// supervisor's log-on for one action, and the new password of a first
// log-on. The user logic (TUser) judges what was typed; this dialog only
// collects it, and in new-password mode shows the verdict of the check it
// was given.
class TfrmPassword : public TzqvForm {
    Q_OBJECT
  public:
    explicit TfrmPassword(QWidget* parent = nullptr);

    // Caption, description, labels and masking of the mode. A change of
    // mode clears both entries.
    void SetMode(TPasswordMode Mode);
    TPasswordMode Mode() const { return mode_; }
    // Gives the entry the focus with its text selected (now, and whenever
    // the dialog is shown).
    void FocusEntry(TPasswordEntry Entry);
    // The judge of OK in new-password mode; a refusal shows its box, moves
    // the focus and keeps the dialog open.
    void SetNewPasswordCheck(TNewPasswordCheck Check) { check_ = std::move(Check); }

    void RefreshBackground() override;

    widgets::FillPanel* pnlBackground;
    QLabel* lblDescription;
    QLabel* lblUserID;
    QLabel* lblPassword;
    QLineEdit* edtUserID;    // the user ID, or the new password
    QLineEdit* edtPassword;  // the password, or its confirmation
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void btnOKClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void UpdateOK();
    void select(QLineEdit* entry);

    TPasswordMode mode_ = TPasswordMode::LogOn;
    TPasswordEntry focus_ = TPasswordEntry::First;
    TNewPasswordCheck check_;
};
