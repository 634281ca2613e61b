/*
 * Decides whether a company file may be used with this application's database version, and
 * upgrades it once the user agrees. InstallUserSteps places the checks in dm.openSteps; a step
 * returns true to go on and false when the file is refused, the user declines or the work fails.
 * Both upgrades follow one path: ask, take the exclusive lock, change everything in one
 * transaction, return to the shared lock, and only then show messages. The steps share the row in
 * dm.tblVersion, which must be requeried after direct SQL has changed it.
 */
#include "data/db_version.h"

#include "data/exceptions.h"
#include "data/messages.h"
#include "data/pending_messages.h"
#include "data/schema.h"
#include "data/schema_upgrade.h"
#include "data/tdm.h"
#include "data/users.h"
#include "platform/db/connection.h"

namespace {

const QString kNewerDatabase = QStringLiteral(
    "The database that you are going to open is of newer version than this application. In order "
    "to maintain the data integrity, Valdermok Tallivex 2001 will not open this database.");
const QString kUsersQuestion = QStringLiteral(
    "Valdermok Tallivex 2001 is about to upgrade the Users table. Please make sure that all other "
    "users are disconnected from the current database before you proceed to make changes to your "
    "database structure. This upgrade process might fail if Valdermok Tallivex 2001 cannot have "
    "exclusive access to current database. Do you really want to proceed now?");
const QString kUpgradeQuestion = QStringLiteral(
    "Valdermok Tallivex 2001 is about to upgrade your database. Please make sure that all other "
    "users are disconnected from the current database before you proceed to make changes to your "
    "database structure. This upgrade process might fail if Valdermok Tallivex 2001 cannot have "
    "exclusive access to current database. Do you really want to proceed now?");
const QString kNoExclusiveConnection = QStringLiteral(
    "Valdermok Tallivex 2001 fails to establish an exclusive connection the the selected "
    "database. Please make sure that all users are disconnected from the database and try to log "
    "on again.");
const QString kUsersFailure =
    QStringLiteral("Valdermok Tallivex 2001 fails to upgrade the User table.");
const QString kUpgradeFailure = QStringLiteral(
    "Valdermok Tallivex 2001 fails to upgrade the selected database. Please try to log on again.");

// The company file to ourselves: the shared lock of this workstation
// becomes exclusive in one step, which works only while no other
// workstation has the file open; it becomes shared again at the end.
class ExclusiveAccess {
  public:
    // The lock is tried only when the database is open. If either condition fails, held_ stays
    // false and the destructor leaves the lock as it is.
    explicit ExclusiveAccess(Tdm& dm)
        : lock_(dm.CompanyLock), held_(dm.InvDatabase.isOpen() && lock_.lockExclusive()) {}
    ~ExclusiveAccess() { share(); }
    ExclusiveAccess(const ExclusiveAccess&) = delete;
    ExclusiveAccess& operator=(const ExclusiveAccess&) = delete;

    explicit operator bool() const { return held_; }
    // May be called early and again by the destructor: the first call clears held_, so the second
    // does nothing. The test of the mode leaves alone a lock that is no longer exclusive.
    void share() {
        if (held_ && lock_.mode() == db::FileLock::Mode::Exclusive) {
            lock_.lockShared();
        }
        held_ = false;
    }

  private:
    // Declared before held_ because members are initialised in this order and the initialiser of
    // held_ uses lock_.
    db::FileLock& lock_;
    bool held_;
};

// The hourglass for the work after the user's consent.
class Busy {
  public:
    // Keeps the hook it started with, so the same one is called at the end, also when an exception
    // leaves the block. Without a hook it does nothing.
    explicit Busy(const Tdm& dm) : hook_(dm.busyHook()) {
        if (hook_) {
            hook_(true);
        }
    }
    ~Busy() {
        if (hook_) {
            hook_(false);
        }
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

  private:
    Tdm::BusyHook hook_;
};

// Disconnects before showing the message, so the file is not kept open while the message waits.
// The result is false in every case, so callers can return it directly.
bool refuseWithoutExclusiveAccess(Tdm& dm) {
    dm.DisconnectCompanyFile();
    ShowInfoMessage(kNoExclusiveConnection);
    return false;
}

db::Currency appVersion() {
    return TVersion::AppDatabaseVersion;
}

}  // namespace

// Opens tblVersion when needed and leaves it open. An open table is read as it stands, without a
// requery. An empty table raises EValdermok, which the upgrade functions do not catch, as they
// call this outside their try blocks.
TVersionRow ReadVersionRow(Tdm& dm) {
    db::DataSet& v = dm.tblVersion;
    if (!v.isOpen()) {
        v.open();
    }
    if (v.isEmpty()) {
        throw EValdermok(QStringLiteral("The company file %1 has no version record.")
                             .arg(dm.InvDatabase.path()));
    }
    v.first();
    return {v.asCurrency(QStringLiteral("Version")),
            v.asCurrency(QStringLiteral("DatabaseVersion")),
            int(v.asInt(QStringLiteral("Control")))};
}

bool CheckDatabaseVersion(Tdm& dm) {
    // Only a greater version is refused: if the application is at 3, a file at 3 or 2 passes and
    // one at 3.1 does not.
    if (ReadVersionRow(dm).DatabaseVersion > appVersion()) {
        ShowInfoMessage(kNewerDatabase);
        return false;
    }
    return true;
}

bool UpgradeUsersTable(Tdm& dm) {
    // Control is the mark that the rights columns exist; the upgrade below sets it to 1, so the
    // question is not asked again after a success.
    if (ReadVersionRow(dm).Control > 0) {
        return true;
    }
    if (AskYesNoWarning(kUsersQuestion) != MessageResult::Yes) {
        // Declining leaves the file connected and unchanged, unlike a failure further down, which
        // disconnects it.
        return false;
    }
    ExclusiveAccess exclusive(dm);
    if (!exclusive) {
        return refuseWithoutExclusiveAccess(dm);
    }
    QString failure;
    {
        const Busy busy(dm);
        try {
            db::Connection& c = dm.InvDatabase;
            // The columns, every user's new rights and the mark that they are
            // there go in together: a failure leaves the table as it was, and
            // the next opening asks again.
            db::TransactionGuard transaction(c, /*exclusive=*/true);
            // The columns must exist before the UPDATE below can fill them. That statement has no
            // WHERE, so every user gets every new right: for rights A and B it sets A = 1, B = 1,
            // with the names quoted.
            AddSchemaColumns(c, QStringLiteral("Users"), schema::rights300());
            QStringList granted;
            for (const QString& right : schema::rights300()) {
                granted << db::quoteIdentifier(right) + QStringLiteral(" = 1");
            }
            c.exec(QStringLiteral("UPDATE \"Users\" SET ") + granted.join(QStringLiteral(", ")));
            c.exec(QStringLiteral("UPDATE \"Version\" SET \"Control\" = 1"));
            transaction.commit();
        } catch (const std::exception& e) {
            // The text is only stored here and shown after the hourglass is gone and the lock is
            // shared again. By the time this handler runs, the transaction guard has already been
            // destroyed without a commit.
            failure = kUsersFailure + QStringLiteral("\n\n") + UpgradeErrorClass(e) +
                      QLatin1Char('\n') + UpgradeErrorText(e);
        }
    }
    exclusive.share();
    if (!failure.isEmpty()) {
        dm.DisconnectCompanyFile();
        ShowInfoMessage(failure);
        return false;
    }
    // The mark was written by direct SQL, so the open table has to be read again before
    // ReadVersionRow can see it.
    dm.tblVersion.requery();
    return true;
}

// Upgrades an older file, then adds missing indexes and stamps the version row whether or not an
// upgrade was needed. DatabaseVersion is overwritten without a comparison, so CheckDatabaseVersion
// has to refuse newer files beforehand. The version argument is filled only on success.
bool UpgradeDatabase(Tdm& dm, TVersion& version, TProgress* progress) {
    if (ReadVersionRow(dm).Version < appVersion()) {
        if (AskYesNoWarning(kUpgradeQuestion) != MessageResult::Yes) {
            return false;
        }
        ExclusiveAccess exclusive(dm);
        if (!exclusive) {
            return refuseWithoutExclusiveAccess(dm);
        }
        // Lives outside the transaction's block because what it shows depends on the outcome:
        // ShowCommitted after the commit, ShowFailed after a failure.
        TPendingMessages messages;
        bool failed = false;
        {
            const Busy busy(dm);
            try {
                db::Connection& c = dm.InvDatabase;
                db::TransactionGuard transaction(c, /*exclusive=*/true);
                ApplySchemaUpgrades(dm, messages, progress);
                // Stamped with the steps: a file whose schema changed is
                // never left marked as the old version.
                c.exec(QStringLiteral("UPDATE \"Version\" SET \"Version\" = CASE WHEN "
                                      "\"Version\" < ? THEN ? ELSE \"Version\" END, "
                                      "\"DatabaseVersion\" = ?"),
                       {QVariant::fromValue(appVersion()), QVariant::fromValue(appVersion()),
                        QVariant::fromValue(appVersion())});
                transaction.commit();
            } catch (const std::exception&) {
                failed = true;
            }
        }
        exclusive.share();
        if (failed) {
            dm.DisconnectCompanyFile();
            messages.ShowFailed();
            ShowInfoMessage(kUpgradeFailure);
            return false;
        }
        messages.ShowCommitted();
        dm.tblVersion.requery();
        if (dm.tblUsers.isOpen()) {
            dm.tblUsers.requery();
        }
    }

    // Indexes added for the program's own queries since the file was made
    // (whatever its version) are built once, at the first opening that
    // lacks them.
    AddMissingIndexes(dm.InvDatabase);

    // The stamp of every opening.
    db::DataSet& v = dm.tblVersion;
    v.first();
    // Version is only ever raised here. After an upgrade it already equals the application's
    // version, so only DatabaseVersion is written again.
    const bool older = v.asCurrency(QStringLiteral("Version")) < appVersion();
    v.edit();
    if (older) {
        v.setValue(QStringLiteral("Version"), QVariant::fromValue(appVersion()));
    }
    v.setValue(QStringLiteral("DatabaseVersion"), QVariant::fromValue(appVersion()));
    v.post();
    // Read back after the post, so the caller gets the values of the stored row. Control is
    // narrowed to eight bits and keeps its value only from 0 to 255.
    version.Version = v.asCurrency(QStringLiteral("Version"));
    version.Control = static_cast<std::uint8_t>(v.asInt(QStringLiteral("Control")));
    return true;
}

// The steps hold references to user and version and a copy of the progress pointer, so these
// objects must live as long as the steps can be called. Installing again replaces the earlier
// steps.
void InstallUserSteps(Tdm& dm, TUser& user, TVersion& version, TProgress* progress) {
    dm.openSteps.CheckDatabaseVersion = [](Tdm& d) { return CheckDatabaseVersion(d); };
    dm.openSteps.UpgradeUsersTable = [](Tdm& d) { return UpgradeUsersTable(d); };
    dm.openSteps.LogOn = [&user](Tdm&) { return user.LogOn(); };
    dm.openSteps.UpgradeDatabase = [&version, progress](Tdm& d) {
        return UpgradeDatabase(d, version, progress);
    };
}
