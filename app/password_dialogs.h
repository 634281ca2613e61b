#pragma once

#include "data/password_prompt.h"

#include <QPointer>

class TfrmPassword;
class TUser;

// The log-on dialogs of the program behind the prompt the user logic asks:
// TfrmPassword (kept from the first question of a log-on to Close(), so it
// comes back with what was typed) and TfrmAdminPassword. The dialogs are
// owned by the active window while they are shown.
class TDialogPasswordPrompt : public TPasswordPrompt {
  public:
    TDialogPasswordPrompt() = default;
    ~TDialogPasswordPrompt() override;
    TDialogPasswordPrompt(const TDialogPasswordPrompt&) = delete;
    TDialogPasswordPrompt& operator=(const TDialogPasswordPrompt&) = delete;

    std::optional<TLogOnEntries> AskLogOn(TPasswordMode mode, TPasswordEntry focus) override;
    std::optional<QString> AskNewPassword(const TNewPasswordCheck& check) override;
    std::optional<TAdminSetup> AskAdministrator(const TAdminSetupCheck& check) override;
    void Close() override;

    // The log-on dialog while a log-on runs, else nullptr.
    TfrmPassword* Form() const { return form_.data(); }

  private:
    TfrmPassword& form();

    QPointer<TfrmPassword> form_;
};

// Gives `user` the program's log-on dialogs.
void InstallPasswordDialogs(TUser& user);
