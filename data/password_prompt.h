#pragma once

// The log-on dialogs as the user logic sees them. The program shows the
// real dialogs (TfrmPassword and TfrmAdminPassword of the application
// shell); tests answer with scripted entries, so the log-on runs without a
// screen. What the user typed is judged here, in the data layer: the dialogs
// only show the verdict.

#include <QString>

#include <functional>
#include <optional>

// The three ways the log-on dialog is shown.
enum class TPasswordMode {
    LogOn,       // "Login": user ID and password
    Supervisor,  // "Supervisor Login": another user's ID and password for one action
    NewPassword  // "New User Login": a new password and its confirmation
};

// The two entries of the log-on dialog: the user ID (or the new password)
// and the password (or its confirmation).
enum class TPasswordEntry { First, Second };

struct TLogOnEntries {
    QString UserID;
    QString Password;
};

// What the administrator set-up dialog collects (trimmed).
struct TAdminSetup {
    QString UserName;
    QString UserID;
    QString Password;
    QString Confirmation;
};

// A refusal of what was typed: the text of the information box and the
// entry that takes the focus (the confirmation entry also gets its text
// selected). In the new-password dialog the new password is the Password
// entry and its confirmation the Confirmation entry. An empty text accepts.
struct TEntryCheck {
    enum Entry { UserName, UserID, Password, Confirmation };
    QString Message;
    Entry Focus = UserName;
    bool accepted() const { return Message.isEmpty(); }
};

using TNewPasswordCheck =
    std::function<TEntryCheck(const QString& password, const QString& confirmation)>;
using TAdminSetupCheck = std::function<TEntryCheck(const TAdminSetup& entries)>;

class TPasswordPrompt {
  public:
    virtual ~TPasswordPrompt() = default;

    // Shows the dialog in log-on or supervisor mode and waits. The dialog is
    // kept (with what was typed) until Close(), so that after a refusal it
    // comes back with `focus` on the entry that was wrong, its text
    // selected. nullopt: Cancel.
    virtual std::optional<TLogOnEntries> AskLogOn(TPasswordMode mode, TPasswordEntry focus) = 0;

    // Shows the dialog in new-password mode. Every OK is put to `check`; a
    // refusal shows its text in an information box, moves the focus as it
    // says and keeps the dialog open. Returns the accepted password;
    // nullopt: Cancel.
    virtual std::optional<QString> AskNewPassword(const TNewPasswordCheck& check) = 0;

    // Shows the administrator set-up; every OK is put to `check` (with the
    // entries trimmed) as above. Returns the accepted entries, trimmed;
    // nullopt: Cancel.
    virtual std::optional<TAdminSetup> AskAdministrator(const TAdminSetupCheck& check) = 0;

    // The log-on or supervisor log-on is over: the dialog goes.
    virtual void Close() {}
};

// The longest password a user can have. Earlier company files held it as
// typed in a column of this width, and the dialogs still limit it so.
inline constexpr int MaxPasswordLength = 10;

// The new-password dialog's verdict: the two entries must be equal, and the
// password 1 to MaxPasswordLength characters long.
TEntryCheck CheckNewPassword(const QString& password, const QString& confirmation);

// The administrator set-up's verdict on its entries (trimmed first): name,
// user ID and password present, the confirmation equal to the password, and
// the password no longer than MaxPasswordLength.
TEntryCheck CheckAdministratorSetup(const TAdminSetup& entries);

// The same entries trimmed, as the set-up stores them.
TAdminSetup TrimmedAdminSetup(const TAdminSetup& entries);

// The information box for a password of the wrong length.
QString PasswordLengthMessage();
