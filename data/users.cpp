/*
 * Logs a user on against table Users, holds that user's rights as flags in memory and borrows
 * another user's right for one action. LogOn finds the row by the typed ID, checks the password
 * and ends in LoadRights, which copies the row into the object. CheckRight then tries the flag
 * first and SupervisorLogin second; a grant shows only in ActingUserID, which EndGrant sets back
 * to UserID. The flags start as false, so a log-on has to come before the checks. Changes to Users
 * are posted to the row, then written by updateBatch, and a failed write drops what is pending.
 */
#include "data/users.h"

#include "data/exceptions.h"
#include "data/messages.h"
#include "data/schema.h"
#include "platform/db/dataset.h"

#include <sodium.h>

#include <QDate>
#include <QtGlobal>

#include <optional>

namespace {

// Ties a right's column name to the TUser member that holds it, so that a right named by a string
// can be read or set in an object.
struct RightFlag {
    const char* name;
    bool TUser::*flag;
};

// X(Backup) in the header's list becomes RightFlag{"Backup", &TUser::Backup}. A right added to
// that list therefore gets its member, its entry here and its reading in LoadRights together, and
// its name must be a column of Users.
#define TALLIVEX_RIGHT_ENTRY(name) RightFlag{#name, &TUser::name},
const RightFlag kRights[] = {TALLIVEX_USER_RIGHTS(TALLIVEX_RIGHT_ENTRY)};
#undef TALLIVEX_RIGHT_ENTRY

// Returns null for a name that is not in the table, so callers test the result before they use it.
const RightFlag* findRight(const QString& name) {
    for (const RightFlag& r : kRights) {
        if (name.compare(QLatin1String(r.name), Qt::CaseInsensitive) == 0) {
            return &r;
        }
    }
    return nullptr;
}

// Every column of Users that holds a right, MSPivotTable included.
bool isRightColumn(const QString& name) {
    // Administrator is tested by itself because allRights() must not contain it: AddUser sets
    // every name of that list to true after it has set Administrator to false.
    return name.compare(QLatin1String("Administrator"), Qt::CaseInsensitive) == 0 ||
           schema::allRights().contains(name, Qt::CaseInsensitive);
}

// Being [[noreturn]], it lets callers go on to dereference the flag pointer after their null test
// without a return of their own.
[[noreturn]] void unknownRight(const QString& name) {
    throw EValdermok(QStringLiteral("%1 is not a right of the users table.").arg(name));
}

// Runs before each use of the password functions below. sodium_init gives 0 the first time and 1
// when it has already run, so only a negative result is a failure.
void ensureSodium() {
    // Idempotent and safe to call again; it fails only when the system
    // offers no source of random numbers, and then no salt can be made.
    if (sodium_init() < 0) {
        throw EValdermok(QStringLiteral("The password functions could not be started."));
    }
}

const QString kWrongLogOnUser =
    QStringLiteral("You have entered an incorrect user ID. Please check your user ID spelling.");
const QString kWrongLogOnPassword = QStringLiteral(
    "You have entered an incorrect user password. Please check your user password spelling.");
const QString kDisabled = QStringLiteral(
    "Your user account has been disabled by the administrator. For further information, please "
    "consult your administrator.");
const QString kWrongSupervisorUser = QStringLiteral("You have entered a wrong user ID.");
const QString kWrongSupervisorPassword = QStringLiteral("You have entered a wrong user password.");
const QString kNotGranted = QStringLiteral(
    "Sorry, you are not granted with the right to access this function. Please consult you account "
    "administrator on your user rights.");
const QString kDuplicateUser =
    QStringLiteral("This user ID has already been used. Please enter another unique user ID.");

// Closes the dialog of a log-on whatever way it ends.
class PromptSession {
  public:
    explicit PromptSession(TPasswordPrompt& prompt) : prompt_(prompt) {}
    ~PromptSession() { prompt_.Close(); }
    PromptSession(const PromptSession&) = delete;
    PromptSession& operator=(const PromptSession&) = delete;

  private:
    // A reference only: the prompt must not be replaced or destroyed while a session is open.
    TPasswordPrompt& prompt_;
};

QDateTime startOfToday() {
    return QDate::currentDate().startOfDay();
}

// The seconds the database keeps.
QDateTime now() {
    // Drops the milliseconds, so 14:05:09.731 becomes 14:05:09.000 and the value held in memory
    // equals the one read back later.
    QDateTime t = QDateTime::currentDateTime();
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

}  // namespace

// ------------------------------------------------------------ passwords

QString StoredPassword(const QString& typed) {
    // A random salt goes into each hash, so the same password gives a different string every time.
    // Stored forms can't be compared with each other; PasswordMatches has to do the check.
    ensureSodium();
    const QByteArray utf8 = typed.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The interactive limits: a log-on should answer at once, and the hash
    // guards a file the attacker does not have, not a public service.
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw EValdermok(QStringLiteral("There is not enough memory to protect the password."));
    }
    // The result is a zero-terminated ASCII string, so Latin-1 keeps it unchanged here and on the
    // way back in PasswordMatches.
    return QString::fromLatin1(out);
}

bool IsHashedPassword(const QString& stored) {
    // A password stored as typed is at most 10 characters long, so even
    // "$argon2id$" typed as a password is not taken for a hash.
    return stored.size() > MaxPasswordLength && stored.startsWith(QLatin1String("$argon2"));
}

bool PasswordMatches(const QString& stored, const QString& typed) {
    if (!IsHashedPassword(stored)) {
        return stored == typed;
    }
    // The salt and the limits are read from the hash itself, so hashes made with other limits
    // still verify. The typed text must be turned into UTF-8 just as StoredPassword does it, or
    // accented letters would not match.
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

bool PasswordNeedsRehash(const QString& stored) {
    if (!IsHashedPassword(stored)) {
        return true;
    }
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    // Nonzero means that the limits differ from those given, or that the string can't be read as a
    // hash. The limits must be the same as in StoredPassword, otherwise each log-on would hash and
    // write the password again.
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

// ----------------------------------------------------------------- TUser

TUser::TUser(db::DataSet& users) : users_(users) {}

TUser::~TUser() = default;

// Destroys the prompt held before. LogOn and SupervisorLogin keep a reference to it while they
// run, so it must not be called from inside them.
void TUser::SetPasswordPrompt(std::unique_ptr<TPasswordPrompt> prompt) {
    prompt_ = std::move(prompt);
}

const QStringList& TUser::RightNames() {
    // Built once, at the first call, so the returned reference stays valid for later callers.
    static const QStringList names = [] {
        QStringList list;
        for (const RightFlag& r : kRights) {
            list << QString::fromLatin1(r.name);
        }
        return list;
    }();
    return names;
}

bool* TUser::flag(const QString& RightName) {
    const RightFlag* r = findRight(RightName);
    // Applies the member pointer to this object; the result points at the live flag, not at a
    // copy.
    return r ? &(this->*(r->flag)) : nullptr;
}

bool TUser::HasRight(const QString& RightName) const {
    // The cast is there only because flag() is not const; the value is read and never changed
    // through it.
    const bool* f = const_cast<TUser*>(this)->flag(RightName);
    if (!f) {
        unknownRight(RightName);
    }
    return *f;
}

// Changes the flag in memory only. The row of Users stays as it is, and the next LoadRights
// overwrites the flag.
void TUser::SetRight(const QString& RightName, bool value) {
    bool* f = flag(RightName);
    if (!f) {
        unknownRight(RightName);
    }
    *f = value;
}

void TUser::writeUsers() {
    try {
        users_.updateBatch();
    } catch (...) {
        // Without this the refused change would stay pending and go out again with the next
        // updateBatch. The bare throw keeps the error's type for the caller.
        users_.cancelBatch();
        throw;
    }
}

// Fills the object and the new row from the same values, which is why LogOn does not call
// LoadRights on this path. The first user has nobody before him, so he is recorded as his own
// creator.
void TUser::createAdministrator(const TAdminSetup& e) {
    const QDateTime today = startOfToday();
    const QDateTime moment = now();
    UserName = e.UserName;
    UserID = e.UserID;
    ActingUserID = e.UserID;
    CreatedBy = e.UserID;
    ModifiedBy = e.UserID;
    Password = StoredPassword(e.Password);
    DateCreated = today;
    DateModified = today;
    TimeCreated = moment;
    TimeModified = moment;
    for (const RightFlag& r : kRights) {
        this->*(r.flag) = true;
    }

    users_.append();
    users_.setValue(QStringLiteral("UserName"), UserName);
    users_.setValue(QStringLiteral("UserID"), UserID);
    users_.setValue(QStringLiteral("Password"), Password);
    users_.setValue(QStringLiteral("CreatedBy"), CreatedBy);
    users_.setValue(QStringLiteral("ModifiedBy"), ModifiedBy);
    users_.setValue(QStringLiteral("DateCreated"), today.date());
    users_.setValue(QStringLiteral("DateModified"), today.date());
    users_.setValue(QStringLiteral("TimeCreated"), moment);
    users_.setValue(QStringLiteral("TimeModified"), moment);
    users_.setValue(QStringLiteral("Administrator"), true);
    // The password was chosen a moment ago, so the next log-on need not ask for a new one.
    users_.setValue(QStringLiteral("FirstTime"), false);
    users_.setValue(QStringLiteral("Enabled"), true);
    // Goes through the schema's list rather than kRights because the table has a right column,
    // MSPivotTable, for which TUser keeps no flag.
    for (const QString& right : schema::allRights()) {
        users_.setValue(right, true);
    }
    users_.post();
    writeUsers();
}

bool TUser::hasPrompt() const {
    if (!prompt_) {
        qWarning("TUser: no password prompt is installed; the log-on counts as cancelled");
    }
    return prompt_ != nullptr;
}

int TUser::LogOn() {
    LogOnStatus = lsNoSuchUser;
    if (!hasPrompt()) {
        LogOnStatus = lsCancelled;
        return LogOnStatus;
    }
    // A table that is not open would look empty, and make whoever opens
    // the file its administrator.
    if (!users_.isOpen()) {
        users_.open();
    }
    TPasswordPrompt& prompt = *prompt_;
    // Declared before the first dialog, so the prompt is closed on every return below and also
    // when a database error is thrown.
    const PromptSession session(prompt);

    if (users_.isEmpty()) {
        const std::optional<TAdminSetup> setup = prompt.AskAdministrator(CheckAdministratorSetup);
        if (!setup) {
            LogOnStatus = lsCancelled;
            return LogOnStatus;
        }
        createAdministrator(TrimmedAdminSetup(*setup));
        LogOnStatus = lsLoggedOn;
        return LogOnStatus;
    }

    TPasswordEntry focus = TPasswordEntry::First;
    // Kept beyond the loop because a stored password can be hashed again only from the text typed,
    // not from its old stored form.
    QString typedPassword;
    // A wrong ID or password asks again without a limit on tries; Cancel, a disabled account or a
    // correct log-on leaves the loop.
    for (;;) {
        const std::optional<TLogOnEntries> entries = prompt.AskLogOn(TPasswordMode::LogOn, focus);
        if (!entries) {
            LogOnStatus = lsCancelled;
            break;
        }
        // A successful locate also makes the found row the current one. The password check, the
        // account states, the edits and LoadRights below all rely on that.
        if (!users_.locate(QStringLiteral("UserID"), {entries->UserID})) {
            ShowInfoMessage(kWrongLogOnUser);
            LogOnStatus = lsNoSuchUser;
            focus = TPasswordEntry::First;
            continue;
        }
        if (!PasswordMatches(users_.asString(QStringLiteral("Password")), entries->Password)) {
            ShowInfoMessage(kWrongLogOnPassword);
            LogOnStatus = lsWrongPassword;
            focus = TPasswordEntry::Second;
            continue;
        }
        // Tested after the password, so the message appears only to someone who knows it. With
        // Enabled false and Administrator true the log-on goes on, which keeps an administrator
        // from being locked out.
        if (!users_.asBool(QStringLiteral("Enabled")) &&
            !users_.asBool(QStringLiteral("Administrator"))) {
            ShowInfoMessage(kDisabled);
            LogOnStatus = lsDisabled;
            break;
        }
        typedPassword = entries->Password;
        LogOnStatus = lsLoggedOn;
        break;
    }
    if (LogOnStatus != lsLoggedOn) {
        return LogOnStatus;
    }

    // Comes before the rehash test because a newly chosen password is stored as a fresh hash
    // anyway. Cancel here leaves the row unchanged and the rights unloaded.
    if (users_.asBool(QStringLiteral("FirstTime"))) {
        const std::optional<QString> chosen = prompt.AskNewPassword(CheckNewPassword);
        if (!chosen) {
            LogOnStatus = lsCancelled;
            return LogOnStatus;
        }
        users_.edit();
        users_.setValue(QStringLiteral("Password"), StoredPassword(*chosen));
        users_.setValue(QStringLiteral("FirstTime"), false);
        users_.post();
        writeUsers();
    } else if (PasswordNeedsRehash(users_.asString(QStringLiteral("Password")))) {
        // A password an earlier file stored as typed is kept only until its
        // owner has shown he knows it.
        users_.edit();
        users_.setValue(QStringLiteral("Password"), StoredPassword(typedPassword));
        users_.post();
        writeUsers();
    }
    // Must follow the writes above, so that Password holds the new stored form.
    LoadRights();
    return LogOnStatus;
}

int TUser::SupervisorLogin(const QString& RightName) {
    // Checked before the dialog opens, since RightName is used as a column name further down. A
    // wrong name is a mistake of the calling code and raises instead of returning slFailed.
    if (!isRightColumn(RightName)) {
        unknownRight(RightName);
    }
    if (!hasPrompt()) {
        return slFailed;
    }
    const PromptSession session(*prompt_);
    // Asks once only: unlike LogOn, a wrong entry ends the call with slFailed, and ActingUserID
    // changes only on slGranted.
    const std::optional<TLogOnEntries> entries =
        prompt_->AskLogOn(TPasswordMode::Supervisor, TPasswordEntry::First);
    if (!entries) {
        return slFailed;
    }

    // Read without moving the current row of Users: user management may be
    // working on it.
    struct Account {
        QString userId;
        QString password;
        bool enabled = false;
        bool administrator = false;
        bool right = false;
    };
    std::optional<Account> account;
    users_.forEachRow([&](const db::RowRef& row) {
        // The remaining rows are still visited after a match; this return skips them, so the first
        // matching row counts.
        if (account) {
            return;
        }
        const QString id = row.value(QStringLiteral("UserID")).toString();
        if (id.compare(entries->UserID, Qt::CaseInsensitive) == 0) {
            account = Account{id, row.value(QStringLiteral("Password")).toString(),
                              row.value(QStringLiteral("Enabled")).toBool(),
                              row.value(QStringLiteral("Administrator")).toBool(),
                              row.value(RightName).toBool()};
        }
    });
    if (!account) {
        ShowInfoMessage(kWrongSupervisorUser);
        return slFailed;
    }
    if (!PasswordMatches(account->password, entries->Password)) {
        ShowInfoMessage(kWrongSupervisorPassword);
        return slFailed;
    }
    if (!account->enabled && !account->administrator) {
        ShowInfoMessage(kDisabled);
        return slFailed;
    }
    // An administrator may grant a right even when his own column for it is false.
    if (account->right || account->administrator) {
        // The ID as stored: the log records one spelling of each user.
        ActingUserID = account->userId;
        return slGranted;
    }
    ShowInfoMessage(kNotGranted);
    return slNotGranted;
}

// Reads whichever row is current, so the caller must have placed the table on the user's row.
// Resetting ActingUserID also ends any borrowed right.
void TUser::LoadRights() {
    UserName = users_.asString(QStringLiteral("UserName"));
    UserID = users_.asString(QStringLiteral("UserID"));
    ActingUserID = UserID;
    Password = users_.asString(QStringLiteral("Password"));
    CreatedBy = users_.asString(QStringLiteral("CreatedBy"));
    DateCreated = users_.asDateTime(QStringLiteral("DateCreated"));
    TimeCreated = users_.asDateTime(QStringLiteral("TimeCreated"));
    ModifiedBy = users_.asString(QStringLiteral("ModifiedBy"));
    DateModified = users_.asDateTime(QStringLiteral("DateModified"));
    TimeModified = users_.asDateTime(QStringLiteral("TimeModified"));
    for (const RightFlag& r : kRights) {
        this->*(r.flag) = users_.asBool(QString::fromLatin1(r.name));
    }
}

void TUser::AddUser(const QString& Name, const QString& ID, const QString& Password) {
    // Accepts 1 to MaxPasswordLength characters. It stands before the try because nothing has been
    // appended yet and there is nothing to drop.
    if (Password.isEmpty() || Password.size() > MaxPasswordLength) {
        ShowInfoMessage(PasswordLengthMessage());
        throw EValdermok(PasswordLengthMessage());
    }
    try {
        const QDateTime today = startOfToday();
        const QDateTime moment = now();
        users_.append();
        users_.setValue(QStringLiteral("UserName"), Name);
        users_.setValue(QStringLiteral("UserID"), ID);
        users_.setValue(QStringLiteral("Password"), StoredPassword(Password));
        // UserID is the member, the logged-on user who adds the account, while ID is the new
        // user's. Password, by contrast, is the parameter here and hides the member of that name.
        users_.setValue(QStringLiteral("CreatedBy"), UserID);
        users_.setValue(QStringLiteral("ModifiedBy"), UserID);
        users_.setValue(QStringLiteral("DateCreated"), today.date());
        users_.setValue(QStringLiteral("DateModified"), today.date());
        users_.setValue(QStringLiteral("TimeCreated"), moment);
        users_.setValue(QStringLiteral("TimeModified"), moment);
        users_.setValue(QStringLiteral("Administrator"), false);
        users_.setValue(QStringLiteral("FirstTime"), true);
        users_.setValue(QStringLiteral("Enabled"), true);
        for (const QString& right : schema::allRights()) {
            users_.setValue(right, true);
        }
        users_.post();
        // Called directly instead of through writeUsers, as the handler below drops the pending
        // row for a failure at any step, from append to the write.
        users_.updateBatch();
    } catch (const std::exception& e) {
        users_.cancelBatch();
        // The appended row is gone after cancelBatch, so the table is put on an existing row
        // again.
        users_.first();
        const auto* dbError = dynamic_cast<const db::DbError*>(&e);
        if (dbError && dbError->kind() == db::ErrorKind::DuplicateKey) {
            ShowErrorMessage(kDuplicateUser);
        } else if (dbError) {
            ShowErrorMessage(dbError->text());
        } else if (const auto* own = dynamic_cast<const EValdermok*>(&e)) {
            ShowErrorMessage(own->message());
        } else {
            ShowErrorMessage(QString::fromLocal8Bit(e.what()));
        }
        // Raises the same error again with its own type. The user has already seen the message, so
        // a caller should stop without showing it twice.
        throw;
    }
}

// An unknown ID is no error and changes nothing. Otherwise the located row becomes current and is
// removed; the removal is only pending until writeUsers.
void TUser::DeleteUser(const QString& ID) {
    if (!users_.locate(QStringLiteral("UserID"), {ID})) {
        return;
    }
    users_.remove();
    writeUsers();
}

bool TUser::CheckRight(const QString& RightName) {
    // The dialog appears only when the flag is false. HasRight comes first and raises for a name
    // without a flag, so MSPivotTable is refused here although SupervisorLogin accepts it.
    return HasRight(RightName) || SupervisorLogin(RightName) == slGranted;
}

void TUser::EndGrant(const QString& RightName) {
    const bool* f = flag(RightName);
    // If A lacks Backup and B granted it, ActingUserID goes from B back to A. If A holds the right
    // himself it is left alone, so a check of a held right inside a borrowed one does not end the
    // loan. An unknown name resets it too and does not raise, which matters because a destructor
    // calls this.
    if (!f || !*f) {
        ActingUserID = UserID;
    }
}

// ----------------------------------------------------------- TRightGuard

TRightGuard::TRightGuard(TUser& user, const QString& RightName)
    : user_(user), right_(RightName), granted_(user.CheckRight(RightName)) {}

// Runs for a refused right as well, where ActingUserID is unchanged or simply set to UserID again.
// If CheckRight throws in the constructor this does not run, and no grant was made.
TRightGuard::~TRightGuard() {
    user_.EndGrant(right_);
}
