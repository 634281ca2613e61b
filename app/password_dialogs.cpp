/*
 * Puts the log-on questions of the user logic to the user in modal dialogs and returns the
 * answers, or nullopt when a dialog is cancelled or destroyed. AskLogOn and AskNewPassword share
 * one form until Close() deletes it; AskAdministrator makes a new one per call.
 */
#include "app/password_dialogs.h"

#include "app/admin_password_form.h"
#include "app/password_form.h"
#include "data/users.h"

#include <QApplication>
#include <QLineEdit>

TDialogPasswordPrompt::~TDialogPasswordPrompt() {
    Close();
}

TfrmPassword& TDialogPasswordPrompt::form() {
    if (!form_) {
        form_ = new TfrmPassword(QApplication::activeWindow());
    }
    return *form_;
}

std::optional<TLogOnEntries> TDialogPasswordPrompt::AskLogOn(TPasswordMode mode,
                                                             TPasswordEntry focus) {
    TfrmPassword& f = form();
    f.SetMode(mode);
    f.FocusEntry(focus);
    // The active window owns the form and may delete it while exec() runs; form_ is then null and
    // f dangles, so test form_ before reading entries.
    if (f.exec() != QDialog::Accepted || !form_) {
        return std::nullopt;
    }
    return TLogOnEntries{f.edtUserID->text(), f.edtPassword->text()};
}

std::optional<QString> TDialogPasswordPrompt::AskNewPassword(const TNewPasswordCheck& check) {
    TfrmPassword& f = form();
    f.SetMode(TPasswordMode::NewPassword);
    f.SetNewPasswordCheck(check);
    f.FocusEntry(TPasswordEntry::First);
    const int result = f.exec();
    if (!form_) {
        return std::nullopt;
    }
    // The form outlives this call, so the caller's check must not stay in it.
    f.SetNewPasswordCheck({});
    if (result != QDialog::Accepted) {
        return std::nullopt;
    }
    // In NewPassword mode the first field holds the new password.
    return f.edtUserID->text();
}

std::optional<TAdminSetup> TDialogPasswordPrompt::AskAdministrator(const TAdminSetupCheck& check) {
    QPointer<TfrmAdminPassword> dialog = new TfrmAdminPassword(QApplication::activeWindow());
    dialog->SetCheck(check);
    const int result = dialog->exec();
    if (!dialog) {
        return std::nullopt;
    }
    std::optional<TAdminSetup> entries;
    if (result == QDialog::Accepted) {
        entries = dialog->Entries();
    }
    delete dialog.data();
    return entries;
}

void TDialogPasswordPrompt::Close() {
    delete form_.data();
    form_.clear();
}

void InstallPasswordDialogs(TUser& user) {
    user.SetPasswordPrompt(std::make_unique<TDialogPasswordPrompt>());
}
