/*
 * Checks logging on, stored passwords, rights, supervisor grants, and adding and deleting users,
 * against a company file in a temporary folder. A test writes its rows by SQL, calls newUser() or
 * loggedOn() to reopen the Users table and get a fresh TUser with an empty scripted prompt, and
 * queues its answers only after that. It then compares the returned status, the boxes shown, the
 * dialogs asked for and the columns in the file. Several tests take a dump of the file first and
 * compare it at the end, to show that a refused action wrote nothing.
 */
#include "data/users.h"
#include "data/audit_log.h"
#include "data/exceptions.h"
#include "platform/db/dataset.h"
#include "platform/os/message_service.h"
#include "tests/data/user_test_support.h"
#include "tests/support/company_file.h"

#include <QDate>

namespace {

using os::MessageKind;
using os::ShownMessage;
using usertest::addUser;
using usertest::hashed;
using usertest::ScriptedPrompt;
using usertest::UserRow;
using Ask = usertest::ScriptedPrompt::Ask;

// The texts are spelled out here, so a change of wording shows up as a failure. Supervisor log-on
// words its wrong ID and wrong password differently but shares the text for a disabled user.
const QString kWrongId =
    QStringLiteral("You have entered an incorrect user ID. Please check your user ID spelling.");
const QString kWrongPassword = QStringLiteral(
    "You have entered an incorrect user password. Please check your user password spelling.");
const QString kDisabled = QStringLiteral(
    "Your user account has been disabled by the administrator. For further information, please "
    "consult your administrator.");
// Shown when password and confirmation differ, both in the administrator set-up and when a new
// password is chosen.
const QString kVerify = QStringLiteral("Please verify your password again.");

// Reads the literal as UTF-8, which matters for the password with an umlaut further down.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A company file with its Users table open as dm holds it.
class UsersTest : public ::testing::Test {
  protected:
    // Leaves the table closed; newUser() opens it once the test has put its rows in.
    void SetUp() override {
        testsupport::makeCompanyFile(dir.file(S("company.zqv")), c);
        users.setConnection(&c);
        users.setTableName(S("Users"));
        users.setIndexFieldNames(S("UserID"));
        users.setLockType(db::LockType::Batch);
    }

    // Goes past the data set, so a row added while the table is open is seen after the next
    // newUser().
    void add(const UserRow& row) { addUser(c, row); }

    // A fresh user object over the table as the file holds it now.
    TUser& newUser() {
        // Closing and opening again makes the data set read the rows afresh. The user object of an
        // earlier call is replaced below, so a reference to it must not be used any more.
        users.close();
        users.open();
        user = std::make_unique<TUser>(users);
        prompt = &usertest::script(*user);
        return *user;
    }

    // `id` logged on without a dialog, as after a log-on.
    TUser& loggedOn(const QString& id) {
        TUser& u = newUser();
        // EXPECT and not ASSERT, because a fatal check can only stand in a function that returns
        // nothing.
        EXPECT_TRUE(users.locate(S("UserID"), {id}));
        u.LoadRights();
        return u;
    }

    // Reads the file and not the data set, so a change still pending does not show.
    QVariant column(const QString& id, const QString& name) {
        return c.scalar(
            QStringLiteral("SELECT %1 FROM Users WHERE UserID = ?").arg(db::quoteIdentifier(name)),
            {id});
    }

    // The order matters for clean-up: the user is destroyed before the data set, the data set
    // before the connection, and the connection before the folder.
    testsupport::TempDir dir;
    db::Connection c;
    db::DataSet users{S("tblUsers")};
    std::unique_ptr<TUser> user;
    // Borrowed: the user object owns the prompt, and each newUser() points this at a new one.
    ScriptedPrompt* prompt = nullptr;
    os::ScriptedMessages boxes;
};

// ------------------------------------------------------------------ log-on

TEST_F(UsersTest, LogOnCases) {
    const UserRow clerk{S("clerk"), hashed(S("secret")), false, true, false, {S("Receive")}};
    // One row in Users, the scripted answers, and what must come of them. An empty loggedOn means
    // that nobody is logged on afterwards.
    const struct {
        const char* name;
        UserRow row;
        // A function and not a ready prompt, since the prompt exists only after newUser() has run
        // for the case.
        std::function<void(ScriptedPrompt&)> answers;
        int status;
        std::vector<ShownMessage> boxes;
        std::vector<Ask> asks;
        QString loggedOn;
    } cases[] = {
        {"user ID in other letter case",
         clerk,
         [](ScriptedPrompt& p) { p.logOn(S("CLERK"), S("secret")); },
         lsLoggedOn,
         {},
         {{TPasswordMode::LogOn, TPasswordEntry::First}},
         S("clerk")},
        {"password in other letter case, then Cancel",
         clerk,
         [](ScriptedPrompt& p) { p.logOn(S("clerk"), S("SECRET")).cancelLogOn(); },
         lsCancelled,
         {{MessageKind::Information, kWrongPassword}},
         {{TPasswordMode::LogOn, TPasswordEntry::First},
          {TPasswordMode::LogOn, TPasswordEntry::Second}},
         {}},
        {"unknown user ID, then the right one",
         clerk,
         [](ScriptedPrompt& p) {
             // An unknown user ID puts the focus back on the first field; the wrong password of
             // the case before puts it on the second.
             p.logOn(S("clerk2"), S("secret")).logOn(S("clerk"), S("secret"));
         },
         lsLoggedOn,
         {{MessageKind::Information, kWrongId}},
         {{TPasswordMode::LogOn, TPasswordEntry::First},
          {TPasswordMode::LogOn, TPasswordEntry::First}},
         S("clerk")},
        {"disabled user",
         UserRow{S("clerk"), hashed(S("secret")), false, false, false, {}},
         [](ScriptedPrompt& p) { p.logOn(S("clerk"), S("secret")); },
         lsDisabled,
         {{MessageKind::Information, kDisabled}},
         {{TPasswordMode::LogOn, TPasswordEntry::First}},
         {}},
        {"disabled administrator",
         UserRow{S("boss"), hashed(S("secret")), true, false, false, {}},
         [](ScriptedPrompt& p) { p.logOn(S("boss"), S("secret")); },
         lsLoggedOn,
         {},
         {{TPasswordMode::LogOn, TPasswordEntry::First}},
         S("boss")},
        {"first log-on, new password cancelled",
         UserRow{S("clerk"), hashed(S("secret")), false, true, true, {}},
         [](ScriptedPrompt& p) { p.logOn(S("clerk"), S("secret")); },
         lsCancelled,
         {},
         {{TPasswordMode::LogOn, TPasswordEntry::First},
          {TPasswordMode::NewPassword, TPasswordEntry::First}},
         {}},
        {"Cancel at once",
         clerk,
         [](ScriptedPrompt&) {},
         lsCancelled,
         {},
         {{TPasswordMode::LogOn, TPasswordEntry::First}},
         {}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Clears the file behind the data set, which still holds the row of the case before until
        // newUser() reopens it.
        c.exec(S("DELETE FROM Users"));
        add(tc.row);
        boxes.clear();
        TUser& u = newUser();
        tc.answers(*prompt);
        const QString before = column(tc.row.id, S("Password")).toString();

        EXPECT_EQ(u.LogOn(), tc.status);
        EXPECT_EQ(u.LogOnStatus, tc.status);
        EXPECT_EQ(boxes.shown(), tc.boxes);
        EXPECT_EQ(prompt->asks, tc.asks);
        // The dialog is closed once per log-on, however often it asked and whether or not it
        // succeeded.
        EXPECT_EQ(prompt->closes, 1);
        // The ID comes from the table and not from the dialog: "CLERK" typed gives "clerk".
        EXPECT_EQ(u.UserID, tc.loggedOn);
        EXPECT_EQ(u.ActingUserID, tc.loggedOn);
        if (!tc.loggedOn.isEmpty()) {
            // Of the cases that log on, only the first and third use a row with Receive, so the
            // flag must come from the row.
            EXPECT_EQ(u.Receive, tc.row.rights.contains(S("Receive")));
        }
        // Only a first log-on that is completed writes.
        EXPECT_EQ(column(tc.row.id, S("Password")).toString(), before);
        EXPECT_EQ(column(tc.row.id, S("FirstTime")).toBool(), tc.row.firstTime);
    }
}

TEST_F(UsersTest, EmptyUsersTableMakesThePersonOpeningTheFileItsAdministrator) {
    TUser& u = newUser();
    // Three answers to one set-up: the first has no user ID, the second has two different
    // passwords, and the third is accepted because " pw " and "pw" are the same once trimmed.
    prompt->administrator({S("Boss"), {}, S("pw"), S("pw")})
        .administrator({S("Boss"), S("boss"), S("pw1"), S("pw2")})
        .administrator({S(" Big Boss "), S(" boss "), S(" pw "), S("pw")});

    EXPECT_EQ(u.LogOn(), lsLoggedOn);
    // One box for each refused answer, in that order; the accepted one shows none.
    EXPECT_EQ(boxes.texts(),
              (std::vector<QString>{S("Please enter a proper Administrator's User ID."), kVerify}));
    EXPECT_TRUE(prompt->asks.empty());  // neither the log-on nor a new password
    EXPECT_EQ(prompt->closes, 1);

    // Trimmed, hashed, every right, and no new password to choose.
    EXPECT_EQ(c.scalar(S("SELECT count(*) FROM Users")).toInt(), 1);
    EXPECT_EQ(column(S("boss"), S("UserName")).toString(), S("Big Boss"));
    EXPECT_EQ(column(S("boss"), S("CreatedBy")).toString(), S("boss"));
    EXPECT_EQ(column(S("boss"), S("ModifiedBy")).toString(), S("boss"));
    EXPECT_EQ(column(S("boss"), S("DateCreated")).toString(),
              QDate::currentDate().toString(Qt::ISODate));
    EXPECT_FALSE(column(S("boss"), S("FirstTime")).toBool());
    EXPECT_TRUE(column(S("boss"), S("Enabled")).toBool());
    // Goes over allRights() and not over the lists of user management, so rights that those lists
    // do not show are covered as well.
    for (const QString& right : QStringList{S("Administrator")} + schema::allRights()) {
        EXPECT_TRUE(column(S("boss"), right).toBool()) << right.toStdString();
    }
    const QString stored = column(S("boss"), S("Password")).toString();
    EXPECT_TRUE(IsHashedPassword(stored));
    EXPECT_TRUE(PasswordMatches(stored, S("pw")));
    EXPECT_EQ(u.UserID, S("boss"));
    EXPECT_EQ(u.ActingUserID, S("boss"));
    // The user object keeps the stored form, never the password as typed.
    EXPECT_EQ(u.Password, stored);
    for (const QString& right : TUser::RightNames()) {
        EXPECT_TRUE(u.HasRight(right)) << right.toStdString();
    }

    // The next opening logs on with it.
    TUser& again = newUser();
    // The set-up is over once a user exists, so this opening asks for a log-on, and the ID again
    // matches in any letter case.
    prompt->logOn(S("BOSS"), S("pw"));
    EXPECT_EQ(again.LogOn(), lsLoggedOn);
    EXPECT_TRUE(again.Administrator);
}

TEST_F(UsersTest, AUsersTableNotOpenYetIsReadRatherThanTakenForEmpty) {
    add({S("clerk"), hashed(S("secret")), false, true, false, {}});
    TUser& u = newUser();
    // A closed data set has no rows to show. LogOn must open it before it decides that there are
    // no users, or it would offer to set up an administrator for a file that has one.
    users.close();
    prompt->logOn(S("clerk"), S("secret"));
    EXPECT_EQ(u.LogOn(), lsLoggedOn);
    EXPECT_EQ(prompt->adminAsks, 0);
    // Still the one user added above, so no second one was made.
    EXPECT_EQ(c.scalar(S("SELECT count(*) FROM Users")).toInt(), 1);
}

TEST_F(UsersTest, CancelledAdministratorSetUpLeavesTheFileWithoutUsers) {
    // Nothing is queued, so the prompt answers the administrator set-up with Cancel.
    TUser& u = newUser();
    EXPECT_EQ(u.LogOn(), lsCancelled);
    // Asked once: a Cancel ends the log-on and is not followed by another try.
    EXPECT_EQ(prompt->adminAsks, 1);
    EXPECT_EQ(c.scalar(S("SELECT count(*) FROM Users")).toInt(), 0);
    EXPECT_TRUE(u.UserID.isEmpty());
}

TEST_F(UsersTest, FirstLogOnChoosesANewPasswordOfAtMostTenCharacters) {
    add({S("clerk"), hashed(S("secret")), false, true, true, {S("Issue")}});
    TUser& u = newUser();
    // The new passwords are tried in turn: "abc" and "abd" differ, the next has eleven characters,
    // and the last has exactly ten and is taken.
    prompt->logOn(S("clerk"), S("secret"))
        .newPassword(S("abc"), S("abd"))
        .newPassword(S("12345678901"), S("12345678901"))
        .newPassword(S("0123456789"), S("0123456789"));

    EXPECT_EQ(u.LogOn(), lsLoggedOn);
    EXPECT_EQ(boxes.texts(), (std::vector<QString>{kVerify, PasswordLengthMessage()}));
    EXPECT_FALSE(column(S("clerk"), S("FirstTime")).toBool());
    const QString stored = column(S("clerk"), S("Password")).toString();
    EXPECT_TRUE(PasswordMatches(stored, S("0123456789")));
    // The password set by the administrator must stop working once the user has chosen his own.
    EXPECT_FALSE(PasswordMatches(stored, S("secret")));
    EXPECT_EQ(u.UserID, S("clerk"));
    // Issue was granted in the row and Receive was not, so the rights are loaded on this path too.
    EXPECT_TRUE(u.Issue);
    EXPECT_FALSE(u.Receive);
    EXPECT_FALSE(users.hasPendingUpdates());
}

TEST_F(UsersTest, PasswordTypedByAnEarlierFileIsAcceptedOnceAndThenStoredHashed) {
    // The password is put in the row as plain text, which is how an earlier file holds it.
    add({S("clerk"), S("Pass1"), false, true, false, {}});
    TUser& u = newUser();
    // The plain form is compared with its letter case as well: "pass1" is refused and "Pass1"
    // accepted.
    prompt->logOn(S("clerk"), S("pass1")).logOn(S("clerk"), S("Pass1"));
    EXPECT_EQ(u.LogOn(), lsLoggedOn);
    EXPECT_EQ(boxes.texts(), std::vector<QString>{kWrongPassword});

    const QString stored = column(S("clerk"), S("Password")).toString();
    EXPECT_TRUE(IsHashedPassword(stored));
    EXPECT_TRUE(PasswordMatches(stored, S("Pass1")));
    // The object must follow the file to the new form, or it would go on holding the plain text.
    EXPECT_EQ(u.Password, stored);

    TUser& again = newUser();
    prompt->logOn(S("clerk"), S("Pass1"));
    EXPECT_EQ(again.LogOn(), lsLoggedOn);
    EXPECT_EQ(column(S("clerk"), S("Password")).toString(), stored);  // not hashed again
}

// Covers the two forms a stored password can have. What PasswordMatches accepts does not depend on
// the form, but PasswordNeedsRehash tells them apart.
TEST(StoredPasswords, SaltedHashOrTheTypedFormOfEarlierFiles) {
    // The same password twice: a new salt for each call gives two texts, and both must match it.
    // Comparing stored forms with each other therefore proves nothing.
    const QString a = StoredPassword(S("Secret"));
    const QString b = StoredPassword(S("Secret"));
    EXPECT_NE(a, b);  // salted
    EXPECT_TRUE(a.startsWith(S("$argon2id$")));
    EXPECT_TRUE(PasswordMatches(a, S("Secret")));
    EXPECT_TRUE(PasswordMatches(b, S("Secret")));
    EXPECT_FALSE(PasswordMatches(a, S("secret")));
    EXPECT_FALSE(PasswordNeedsRehash(a));
    EXPECT_TRUE(PasswordMatches(StoredPassword(S("ümlaut")), S("ümlaut")));

    // Anything of at most ten characters is a password as typed, even one
    // that looks like the start of a hash.
    for (const QString& typed : {S("Secret"), S("$argon2id$"), S("")}) {
        // The text "$argon2id$" has exactly ten characters, so the prefix alone must not make it a
        // hash. The empty password is a typed form too.
        EXPECT_FALSE(IsHashedPassword(typed));
        EXPECT_TRUE(PasswordNeedsRehash(typed));
        EXPECT_TRUE(PasswordMatches(typed, typed));
    }
    EXPECT_FALSE(PasswordMatches(S("Secret"), S("secret")));
}

TEST_F(UsersTest, RightsAreTheColumnsOfUsersInOrder) {
    // Administrator comes first, then the rights in the order of the schema. MSPivotTable is a
    // column but has no flag in TUser.
    QStringList expected{S("Administrator")};
    for (const QString& right : schema::allRights()) {
        if (right != QLatin1String("MSPivotTable")) {
            expected << right;
        }
    }
    EXPECT_EQ(TUser::RightNames(), expected);
    // That is Administrator and 97 others.
    EXPECT_EQ(TUser::RightNames().size(), 98);

    // Every other right set: each flag must come from its own column.
    add({S("clerk"), hashed(S("x")), false, true, false, {}});
    QStringList set;
    for (int i = 0; i < expected.size(); ++i) {
        // Odd positions are set, so Administrator at 0 stays off and neighbours always differ. A
        // flag read from the column next to its own would then be wrong.
        if (i % 2 == 1) {
            set << expected.at(i);
            // No WHERE is needed, as clerk is the only user.
            c.exec(
                QStringLiteral("UPDATE Users SET %1 = 1").arg(db::quoteIdentifier(expected.at(i))));
        }
    }
    // Called after the updates, because loggedOn() reopens the table and so reads the new values.
    TUser& u = loggedOn(S("clerk"));
    for (const QString& right : expected) {
        EXPECT_EQ(u.HasRight(right), set.contains(right)) << right.toStdString();
    }
    // The named member has to agree with the lookup by name.
    EXPECT_EQ(u.Backup, set.contains(S("Backup")));
    // A misspelt right is an error and not simply a right that is missing, which would look like a
    // refusal.
    EXPECT_THROW(u.HasRight(S("NoSuchRight")), EValdermok);
    EXPECT_THROW(u.SupervisorLogin(S("NoSuchRight")), EValdermok);
}

// -------------------------------------------------------------- supervisor

TEST_F(UsersTest, SupervisorLoginCases) {
    const QStringList erase{S("EraseTransaction")};
    // Each user stands for one outcome: clerk lacks the right, boss holds it, admin has only the
    // administrator flag, the two sleepy ones are disabled, and oldtimer has a plain password.
    add({S("clerk"), hashed(S("secret")), false, true, false, {}});
    add({S("boss"), hashed(S("secret")), false, true, false, erase});
    add({S("admin"), hashed(S("secret")), true, true, false, {}});
    add({S("sleepy"), hashed(S("secret")), false, false, false, erase});
    add({S("sleepyadm"), hashed(S("secret")), true, false, false, {}});
    add({S("oldtimer"), S("old1"), false, true, false, erase});
    const QString wrongId = S("You have entered a wrong user ID.");
    const QString wrongPassword = S("You have entered a wrong user password.");
    const QString notGranted =
        S("Sorry, you are not granted with the right to access this function. Please consult you "
          "account administrator on your user rights.");
    // In each case clerk is logged on and asks for EraseTransaction. The last field is who counts
    // as acting afterwards: the supervisor if granted, otherwise still the clerk.
    const struct {
        const char* name;
        std::optional<TLogOnEntries> answer;
        int result;
        std::vector<QString> boxes;
        QString acting;
    } cases[] = {
        {"holder of the right, ID in other case",
         TLogOnEntries{S("BOSS"), S("secret")},
         slGranted,
         {},
         S("boss")},
        {"administrator without the right's flag",
         TLogOnEntries{S("admin"), S("secret")},
         slGranted,
         {},
         S("admin")},
        {"disabled administrator",
         TLogOnEntries{S("sleepyadm"), S("secret")},
         slGranted,
         {},
         S("sleepyadm")},
        {"password of an earlier file",
         TLogOnEntries{S("oldtimer"), S("old1")},
         slGranted,
         {},
         S("oldtimer")},
        {"user without the right",
         TLogOnEntries{S("clerk"), S("secret")},
         slNotGranted,
         {notGranted},
         S("clerk")},
        {"disabled user holding the right",
         TLogOnEntries{S("sleepy"), S("secret")},
         slFailed,
         {kDisabled},
         S("clerk")},
        {"unknown user", TLogOnEntries{S("nobody"), S("secret")}, slFailed, {wrongId}, S("clerk")},
        {"wrong password",
         TLogOnEntries{S("boss"), S("Secret")},
         slFailed,
         {wrongPassword},
         S("clerk")},
        {"Cancel", std::nullopt, slFailed, {}, S("clerk")},
    };
    // Compared after all the cases. It also shows that oldtimer's plain password is not replaced
    // by a hash here, as an ordinary log-on would do.
    const QString before = usertest::dumpDatabase(dir.file(S("company.zqv")));
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        boxes.clear();
        // A new user object for each case, so that a grant from the one before does not carry
        // over.
        TUser& u = loggedOn(S("clerk"));
        // Pushed directly, so that the empty optional of the last case arrives as a Cancel.
        prompt->logOns.push_back(tc.answer);
        EXPECT_EQ(u.SupervisorLogin(S("EraseTransaction")), tc.result);
        EXPECT_EQ(boxes.texts(), tc.boxes);
        EXPECT_EQ(u.ActingUserID, tc.acting);
        // A grant changes who is acting, not who is logged on.
        EXPECT_EQ(u.UserID, S("clerk"));
        // One ask in each case: unlike LogOn, a wrong entry fails at once and is not asked for
        // again.
        EXPECT_EQ(prompt->asks,
                  (std::vector<Ask>{{TPasswordMode::Supervisor, TPasswordEntry::First}}));
        EXPECT_EQ(prompt->closes, 1);
        // User management's current row stays where it was.
        EXPECT_EQ(users.asString(S("UserID")), S("clerk"));
    }
    EXPECT_FALSE(users.hasPendingUpdates());
    EXPECT_EQ(usertest::dumpDatabase(dir.file(S("company.zqv"))), before);
}

TEST_F(UsersTest, SupervisorsGrantLastsForOneActionAndTheLogNamesWhoActed) {
    // Clerk may add items and boss may erase them, so the erase right always needs a supervisor
    // here and the add right does not.
    add({S("clerk"), hashed(S("secret")), false, true, false, {S("AddMtn_ItemRecord")}});
    add({S("boss"), hashed(S("secret")), false, true, false, {S("EraseMtn_ItemRecord")}});
    TUser& clerk = loggedOn(S("clerk"));
    // The log is tied to the user object and not to an ID, so each event names whoever is acting
    // when it is added.
    TLog log(clerk, c);
    const auto writeItem = [&](const char* id) {
        // The item refers to the unit EA, and this lets the helper be called twice without failing
        // on the second insert.
        c.exec(S("INSERT INTO UOM (UOMID) VALUES ('EA') ON CONFLICT DO NOTHING"));
        // Takes UserID and not ActingUserID, so the item names the clerk even under the grant of
        // boss.
        c.exec(S("INSERT INTO Item (ItemID, UOM, CreatedBy, ModifiedBy) VALUES (?, 'EA', ?, ?)"),
               {S(id), clerk.UserID, clerk.UserID});
    };

    prompt->logOn(S("boss"), S("secret"));
    {
        // The guard asks for a supervisor when it is made, and ends the grant when the block is
        // left. The event has to be logged inside the block to carry the name of boss.
        TRightGuard right(clerk, S("EraseMtn_ItemRecord"));
        ASSERT_TRUE(right);
        EXPECT_EQ(clerk.ActingUserID, S("boss"));
        writeItem("A");
        log.AddEvent(LogEvent::ItemEdited);
    }
    EXPECT_EQ(clerk.ActingUserID, S("clerk"));
    {
        // Held by the clerk himself: no dialog.
        TRightGuard right(clerk, S("AddMtn_ItemRecord"));
        ASSERT_TRUE(right);
        writeItem("B");
        log.AddEvent(LogEvent::ItemAdded);
    }
    {
        // Refused (the dialog cancelled): the action does not run.
        TRightGuard right(clerk, S("EraseMtn_ItemRecord"));
        // The one queued answer was used by the first guard, so the empty queue cancels this
        // dialog.
        EXPECT_FALSE(right);
    }
    {
        // Refused by a user who logs on but lacks the right himself.
        prompt->logOn(S("clerk"), S("secret"));
        TRightGuard right(clerk, S("EraseMtn_ItemRecord"));
        EXPECT_FALSE(right);
    }
    // Three dialogs for four guards, as the clerk's own right needed none.
    EXPECT_EQ(prompt->asks.size(), 3u);
    EXPECT_EQ(clerk.ActingUserID, S("clerk"));

    // A module entered with a supervisor's grant: the grant lasts until the
    // module is left.
    prompt->logOn(S("boss"), S("secret"));
    // Without a guard nothing ends the grant by itself, so both events below are logged for boss
    // until EndGrant is called.
    ASSERT_TRUE(clerk.CheckRight(S("EraseMtn_ItemRecord")));
    log.AddEvent(LogEvent::ItemDeleted);
    log.AddEvent(LogEvent::ItemDeleted);
    clerk.EndGrant(S("EraseMtn_ItemRecord"));
    EXPECT_EQ(clerk.ActingUserID, S("clerk"));
    // Ending the grant of a right the user holds keeps a supervisor's
    // grant of the module he is in.
    clerk.ActingUserID = S("boss");
    // The clerk holds this right himself, so no grant was made for it and there is none to end.
    clerk.EndGrant(S("AddMtn_ItemRecord"));
    EXPECT_EQ(clerk.ActingUserID, S("boss"));
    clerk.ActingUserID = clerk.UserID;

    // An event of an action rolled back goes with it.
    c.beginImmediate();
    // The log writes on the same connection, so its row belongs to the open transaction.
    log.AddEvent(LogEvent::ItemAdded);
    c.rollback();

    QStringList logged;
    db::Statement rows(c, S("SELECT UserID, Event, Time FROM Log ORDER BY rowid"));
    while (rows.next()) {
        logged << rows.value(0).toString() + QLatin1Char(' ') + rows.value(1).toString();
        EXPECT_TRUE(rows.value(2).toDateTime().isValid());
    }
    // Four rows in the order they were added; the event rolled back would have been a fifth,
    // "clerk 0".
    EXPECT_EQ(logged, (QStringList{S("boss 2"), S("clerk 0"), S("boss 1"), S("boss 1")}));
    // The records themselves always name the logged-on user.
    EXPECT_EQ(c.scalar(S("SELECT group_concat(CreatedBy) FROM Item")).toString(), S("clerk,clerk"));
}

// ------------------------------------------------------------- add, delete

TEST_F(UsersTest, AddUserGivesEveryRightButAdministratorAndAFirstLogOn) {
    add({S("boss"), hashed(S("secret")), true, true, false, {}});
    TUser& boss = loggedOn(S("boss"));
    // Goes through the same batch data set as user management, but is applied at once.
    boss.AddUser(S("Jane Doe"), S("jane"), S("pw"));

    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(users.hasPendingUpdates());
    EXPECT_EQ(column(S("jane"), S("UserName")).toString(), S("Jane Doe"));
    EXPECT_EQ(column(S("jane"), S("CreatedBy")).toString(), S("boss"));
    EXPECT_EQ(column(S("jane"), S("ModifiedBy")).toString(), S("boss"));
    EXPECT_TRUE(PasswordMatches(column(S("jane"), S("Password")).toString(), S("pw")));
    // The administrator chose this password, so Jane has to choose her own at her first log-on.
    EXPECT_TRUE(column(S("jane"), S("FirstTime")).toBool());
    EXPECT_TRUE(column(S("jane"), S("Enabled")).toBool());
    EXPECT_FALSE(column(S("jane"), S("Administrator")).toBool());
    // MSPivotTable is among these, although TUser has no flag for it.
    for (const QString& right : schema::allRights()) {
        EXPECT_TRUE(column(S("jane"), right).toBool()) << right.toStdString();
    }

    // The ID is found in any letter case, and deleting an unknown one does nothing and raises no
    // error. One user is left, boss.
    boss.DeleteUser(S("JANE"));
    boss.DeleteUser(S("nobody"));
    EXPECT_EQ(c.scalar(S("SELECT count(*) FROM Users")).toInt(), 1);
    EXPECT_FALSE(users.hasPendingUpdates());
}

TEST_F(UsersTest, AddUserRefusalsDiscardThePendingChanges) {
    add({S("boss"), hashed(S("secret")), true, true, false, {}});
    add({S("clerk"), hashed(S("secret")), false, true, false, {}});
    TUser& boss = loggedOn(S("boss"));
    const QString before = usertest::dumpDatabase(dir.file(S("company.zqv")));

    // A right ticked in user management and not yet written goes too.
    ASSERT_TRUE(users.locate(S("UserID"), {S("clerk")}));
    // Leaves a posted but unapplied change in the batch, for the refused AddUser to discard.
    users.edit();
    users.setValue(S("Backup"), true);
    users.post();
    // CLERK is the same ID as clerk. AddUser shows the box itself and still throws, so the caller
    // knows that no user was made.
    EXPECT_THROW(boss.AddUser(S("Clerk Two"), S("CLERK"), S("pw")), db::DbError);
    EXPECT_EQ(
        boxes.shown(),
        (std::vector<ShownMessage>{
            {MessageKind::Error,
             S("This user ID has already been used. Please enter another unique user ID.")}}));
    EXPECT_FALSE(users.hasPendingUpdates());
    // The row that was being added is gone from the data set as well, and it no longer stands on
    // clerk. Records count from 0, and in the order of UserID that is boss.
    EXPECT_EQ(users.recordCount(), 2);
    EXPECT_EQ(users.recNo(), 0);

    boxes.clear();
    // Eleven characters, one too many. This refusal is a plain information box and another type of
    // exception, as no database error is involved.
    EXPECT_THROW(boss.AddUser(S("Jane"), S("jane"), S("12345678901")), EValdermok);
    EXPECT_EQ(boxes.shown(),
              (std::vector<ShownMessage>{{MessageKind::Information, PasswordLengthMessage()}}));
    // Covers both refusals, and the Backup right as well, which must not have reached the file.
    EXPECT_EQ(usertest::dumpDatabase(dir.file(S("company.zqv"))), before);
}

}  // namespace
