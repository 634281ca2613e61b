/*
 * Judges typed passwords and administrator entries and returns the first refusal found, with the
 * entry to focus, or an empty TEntryCheck that accepts. CheckAdministratorSetup trims through
 * TrimmedAdminSetup before it looks, while CheckNewPassword takes its entries as typed. Neither
 * keeps state, so a dialog can call them again at each OK.
 */
#include "data/password_prompt.h"

QString PasswordLengthMessage() {
    return QStringLiteral("Please enter a password of 1 to 10 characters.");
}

TEntryCheck CheckNewPassword(const QString& password, const QString& confirmation) {
    // Two empty entries are equal and pass this test, so it is the length check that refuses them.
    if (password != confirmation) {
        return {QStringLiteral("Please verify your password again."), TEntryCheck::Confirmation};
    }
    if (password.isEmpty() || password.size() > MaxPasswordLength) {
        return {PasswordLengthMessage(), TEntryCheck::Password};
    }
    return {};
}

TAdminSetup TrimmedAdminSetup(const TAdminSetup& entries) {
    return {entries.UserName.trimmed(), entries.UserID.trimmed(), entries.Password.trimmed(),
            entries.Confirmation.trimmed()};
}

TEntryCheck CheckAdministratorSetup(const TAdminSetup& typed) {
    // Blanks around an entry do not count: a name of three spaces is refused as empty.
    const TAdminSetup e = TrimmedAdminSetup(typed);
    if (e.UserName.isEmpty()) {
        return {QStringLiteral("Please enter a proper Administrator's name."),
                TEntryCheck::UserName};
    }
    if (e.UserID.isEmpty()) {
        return {QStringLiteral("Please enter a proper Administrator's User ID."),
                TEntryCheck::UserID};
    }
    if (e.Password.isEmpty()) {
        return {QStringLiteral("Please enter a proper Administrator's Password."),
                TEntryCheck::Password};
    }
    if (e.Confirmation != e.Password) {
        return {QStringLiteral("Please verify your password again."), TEntryCheck::Confirmation};
    }
    if (e.Password.size() > MaxPasswordLength) {
        return {PasswordLengthMessage(), TEntryCheck::Password};
    }
    return {};
}
