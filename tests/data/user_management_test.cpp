/*
 * Checks the rules for account entries, the lists of rights, and the writing of account changes to
 * a real company file. The first two tests call plain functions and need no file. The
 * AccountChange fixture fills a Users table with SQL, opens it in batch mode, loads the
 * administrator as the logged-on user, and then moves the same data set to whichever row a test
 * changes. Most results are read back with SQL over the connection, so they show what was written
 * and not what the data set holds in memory. A change that fails has to leave the file, the data
 * set and the logged-on user as they were.
 */
#include "data/user_management.h"

#include "data/audit_log.h"
#include "data/schema.h"
#include "data/users.h"
#include "platform/db/dataset.h"
#include "platform/os/message_service.h"
#include "tests/data/user_test_support.h"
#include "tests/support/company_file.h"

#include <set>

namespace {

using usertest::addUser;
using usertest::hashed;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Each row goes through both checks, because they share the order of the entries but differ in
// wording and in the old password. The first entry at fault decides both the message and the field
// that gets the focus.
TEST(UserChecks, TheEntriesAreCheckedInOrder) {
    // One stored form serves all rows. The rows that are not for an administrator pass an empty
    // old password and can still be accepted, so it counts for administrators alone.
    const QString stored = hashed(S("secret"));
    const struct {
        const char *name, *id, *oldPassword, *password, *confirmation;
        bool administrator;
        const char* addMessage;  // CheckNewUser ("" accepts)
        TUserEntry addFocus;
        const char* changeMessage;  // CheckAccountChange
        TUserEntry changeFocus;
    } cases[] = {
        {"  ", "jane", "", "pw", "pw", false, "Please enter a proper user name.", TUserEntry::Name,
         "Please enter a proper user name.", TUserEntry::Name},
        {"Jane", " ", "", "pw", "pw", false, "Please enter a unique user ID.", TUserEntry::ID,
         "Please enter a unique user ID.", TUserEntry::ID},
        {"Jane", "jane", "", "   ", "   ", false, "Please enter a default user password.",
         TUserEntry::Password, "Please enter a new user password.", TUserEntry::Password},
        {"Jane", "jane", "", "pw", "PW", false, "Please enter the user password again.",
         TUserEntry::Confirmation, "Please enter the user password again.",
         TUserEntry::Confirmation},
        // Compared as typed: a blank more is another password.
        {"Jane", "jane", "", "pw", "pw ", false, "Please enter the user password again.",
         TUserEntry::Confirmation, "Please enter the user password again.",
         TUserEntry::Confirmation},
        {"Jane", "jane", "", "pw", "pw", false, "", TUserEntry::None, "", TUserEntry::None},
        // An administrator's old password guards his account, before the new one is looked at.
        {"Boss", "boss", "wrong", "", "", true, "Please enter a default user password.",
         TUserEntry::Password, "Please enter the old administrator password.",
         TUserEntry::OldPassword},
        {"Boss", "boss", "SECRET", "pw", "pw", true, "", TUserEntry::None,
         "Please enter the old administrator password.", TUserEntry::OldPassword},
        {"Boss", "boss", "secret", "pw", "pw", true, "", TUserEntry::None, "", TUserEntry::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.id + "/" + c.password + "/" + c.confirmation);
        // This check is given no old password, so the Boss row with "SECRET" is accepted here and
        // refused by the change check below.
        const TUserCheck add = CheckNewUser(S(c.name), S(c.id), S(c.password), S(c.confirmation));
        EXPECT_EQ(add.Message, S(c.addMessage));
        EXPECT_EQ(add.Focus, c.addFocus);
        const TUserCheck change =
            CheckAccountChange(S(c.name), S(c.id), c.administrator, stored, S(c.oldPassword),
                               S(c.password), S(c.confirmation));
        EXPECT_EQ(change.Message, S(c.changeMessage));
        EXPECT_EQ(change.Focus, c.changeFocus);
        // An empty message and accepted() must agree: a caller may test either one.
        EXPECT_EQ(change.accepted(), *c.changeMessage == '\0');
    }
}

TEST(UserRightLists, EveryListedRightIsAColumnOfUsersOnce) {
    const std::vector<TRightList>& lists = UserRightLists();
    // Fatal on a mismatch, since the loop below uses the same index for the five expected sizes.
    ASSERT_EQ(lists.size(), 5u);
    // The sizes add up to the total checked below: 8 + 7 + 26 + 8 + 44 = 93.
    const std::vector<std::size_t> sizes{8, 7, 26, 8, 44};
    std::set<QString> columns;
    std::size_t total = 0;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        EXPECT_EQ(lists[i].Items.size(), sizes[i]) << lists[i].Caption.toStdString();
        for (const TRightItem& item : lists[i].Items) {
            columns.insert(item.Column);
            ++total;
        }
    }
    EXPECT_EQ(total, 93u);
    // The set drops repeated names, so it is as large as the count of items only when no column is
    // listed twice.
    EXPECT_EQ(columns.size(), total);
    const schema::Table* users =
        schema::findTable(schema::companyTables(), QStringLiteral("Users"));
    // Fatal, because the loop below goes through the pointer.
    ASSERT_NE(users, nullptr);
    for (const QString& column : columns) {
        EXPECT_NE(users->column(column), nullptr) << column.toStdString();
    }
    // Kept as stored: no item shows them.
    for (const char* kept : {"Administrator", "Restore", "Process", "KIT", "PostTransaction",
                             "FieldChooser", "MSPivotTable", "FirstTime"}) {
        EXPECT_EQ(columns.count(S(kept)), 0u) << kept;
    }
}

// A company file whose Users table is held as dm holds it, with boss (an
// administrator) logged on, clerk and temp as users, and records that
// name them.
class AccountChange : public ::testing::Test {
  protected:
    // The rows are written before the data set is opened, so that opening it reads them. The log
    // is made last, as it needs both the loaded user and the connection.
    void SetUp() override {
        testsupport::makeCompanyFile(dir.file(S("company.zqv")), c);
        addUser(c, {S("boss"), hashed(S("secret")), true, true, false, {}});
        addUser(c, {S("clerk"), hashed(S("secret")), false, true, false, {S("Backup")}});
        addUser(c, {S("temp"), hashed(S("secret")), false, true, false, {}});
        // Without a WHERE this marks all three rows. Renaming clerk must leave CreatedBy alone,
        // while renaming boss must change it in each row.
        c.exec(S("UPDATE Users SET CreatedBy = 'boss', ModifiedBy = 'CLERK'"));
        c.exec(
            S("INSERT INTO UOM (UOMID, UOMDesc, CreatedBy, ModifiedBy) "
              "VALUES ('PCS', 'Pieces', 'clerk', 'boss')"));
        // One log row for each of two users gives a rename one row to rewrite and one to leave.
        c.exec(
            S("INSERT INTO Log (UserID, Time, Event) VALUES ('clerk', '2024-01-02 03:04:05', 2)"));
        c.exec(
            S("INSERT INTO Log (UserID, Time, Event) VALUES ('boss', '2024-01-02 03:04:06', 2)"));
        users.setConnection(&c);
        users.setTableName(S("Users"));
        users.setIndexFieldNames(S("UserID"));
        // In batch mode a posted edit stays pending until it is applied, which is why the tests
        // look at hasPendingUpdates() after a change.
        users.setLockType(db::LockType::Batch);
        users.open();
        current = std::make_unique<TUser>(users);
        // LoadRights takes the user from the row the data set stands on, so the row has to be
        // found first.
        ASSERT_TRUE(users.locate(S("UserID"), {S("boss")}));
        current->LoadRights();
        log = std::make_unique<TLog>(*current, c);
    }

    QString text(const char* sql) { return c.scalar(S(sql)).toString(); }
    QStringList column(const char* sql) {
        QStringList values;
        db::Statement st(c, S(sql));
        while (st.next()) {
            values << st.value(0).toString();
        }
        return values;
    }
    // ChangeUserAccount works on the current row, hence the locate. A failed ASSERT leaves this
    // helper but not the test that called it.
    void change(const char* who, const char* name, const char* id, const char* password) {
        ASSERT_TRUE(users.locate(S("UserID"), {S(who)}));
        ChangeUserAccount(users, c, *current, *log, {S(name), S(id), S(password)});
    }

    // Members are destroyed in reverse order: the log and the user go before the data set and the
    // connection they use, and the connection goes before the folder that holds its file.
    testsupport::TempDir dir;
    os::ScriptedMessages boxes;
    db::Connection c;
    db::DataSet users{S("tblUsers")};
    std::unique_ptr<TUser> current;
    std::unique_ptr<TLog> log;
};

TEST_F(AccountChange, ARenamedUserKeepsHisPlaceInTheAuditTrail) {
    // The blanks around the name and the ID are there to be trimmed: " clara " must be stored as
    // "clara".
    change("clerk", " Clara Clerk ", " clara ", "newpw");
    EXPECT_FALSE(users.hasPendingUpdates());
    EXPECT_EQ(c.scalar(S("SELECT count(*) FROM Users WHERE UserID = 'clerk'")).toInt(), 0);
    EXPECT_EQ(text("SELECT UserName FROM Users WHERE UserID = 'clara'"), S("Clara Clerk"));
    EXPECT_TRUE(
        PasswordMatches(text("SELECT Password FROM Users WHERE UserID = 'clara'"), S("newpw")));
    // He chooses his own password at the next log-on; his rights stay.
    EXPECT_EQ(c.scalar(S("SELECT FirstTime FROM Users WHERE UserID = 'clara'")).toInt(), 1);
    // Backup was granted in SetUp; the new name, ID and password must not reset it.
    EXPECT_EQ(c.scalar(S("SELECT Backup FROM Users WHERE UserID = 'clara'")).toInt(), 1);

    // Every record that named him names him by the new ID (the audit
    // columns were written with another letter case); the others are untouched.
    EXPECT_EQ(column("SELECT ModifiedBy FROM Users ORDER BY UserID"),
              (QStringList{S("clara"), S("clara"), S("clara")}));
    EXPECT_EQ(column("SELECT CreatedBy FROM Users ORDER BY UserID"),
              (QStringList{S("boss"), S("boss"), S("boss")}));
    EXPECT_EQ(text("SELECT CreatedBy FROM UOM"), S("clara"));
    EXPECT_EQ(text("SELECT ModifiedBy FROM UOM"), S("boss"));
    // The log keeps its rows, with the change itself logged by the administrator.
    EXPECT_EQ(column("SELECT UserID || ' ' || Event FROM Log ORDER BY rowid"),
              (QStringList{S("clara 2"), S("boss 2"), S("boss 22")}));
    // Changing another user's account does not touch the user who is logged on.
    EXPECT_EQ(current->UserID, S("boss"));
}

TEST_F(AccountChange, AnAdministratorsOwnChangeCarriesIntoTheLoggedOnUser) {
    change("boss", "The Boss", "chief", "newpw");
    // FirstTime stays 0 here, whereas the clerk's went to 1 when the administrator changed his
    // account.
    EXPECT_EQ(c.scalar(S("SELECT FirstTime FROM Users WHERE UserID = 'chief'")).toInt(), 0);
    EXPECT_EQ(current->UserID, S("chief"));
    EXPECT_EQ(current->ActingUserID, S("chief"));
    EXPECT_EQ(current->UserName, S("The Boss"));
    EXPECT_TRUE(PasswordMatches(current->Password, S("newpw")));
    // The row written for the change itself already carries the new ID, just as the older boss row
    // was rewritten.
    EXPECT_EQ(column("SELECT UserID || ' ' || Event FROM Log ORDER BY rowid"),
              (QStringList{S("clerk 2"), S("chief 2"), S("chief 22")}));
    // DISTINCT folds the three rows into one value, so a single row still naming boss would add a
    // second entry.
    EXPECT_EQ(column("SELECT DISTINCT CreatedBy FROM Users"), QStringList{S("chief")});
}

TEST_F(AccountChange, AnIDInUseChangesNothing) {
    // The dump is read through a connection of its own, so it compares what is committed in the
    // file.
    const QString before = usertest::dumpDatabase(dir.file(S("company.zqv")));
    // The same ID, the same ID in capitals, and the administrator's own ID in another letter case
    // are all duplicates.
    for (const char* taken : {"temp", "TEMP", "Boss"}) {
        SCOPED_TRACE(taken);
        ASSERT_TRUE(users.locate(S("UserID"), {S("clerk")}));
        try {
            ChangeUserAccount(users, c, *current, *log, {S("Clerk"), S(taken), S("pw")});
            ADD_FAILURE() << "no error";
        } catch (const db::DbError& e) {
            // The error is caught by hand because its kind and its text are both checked, which
            // EXPECT_THROW would not allow.
            EXPECT_EQ(e.kind(), db::ErrorKind::DuplicateKey);
            EXPECT_EQ(
                AccountChangeErrorText(e),
                S("This user ID has already been used. Please enter another unique user ID."));
        }
        // The failed change has to end its transaction and drop its edit, or the next pass would
        // start from a half-finished state.
        EXPECT_FALSE(c.inTransaction());
        EXPECT_FALSE(users.hasPendingUpdates());
        EXPECT_EQ(users.state(), db::DataSetState::Browse);
        EXPECT_EQ(usertest::dumpDatabase(dir.file(S("company.zqv"))), before);
    }
    // Nor does a failed change of one's own account leave the logged-on user renamed.
    ASSERT_TRUE(users.locate(S("UserID"), {S("boss")}));
    EXPECT_THROW(ChangeUserAccount(users, c, *current, *log, {S("Boss"), S("temp"), S("pw")}),
                 db::DbError);
    EXPECT_EQ(current->UserID, S("boss"));
    EXPECT_EQ(current->ActingUserID, S("boss"));
    // The user object still holds the form of the old password, although "pw" was handed in with
    // the failed change.
    EXPECT_TRUE(PasswordMatches(current->Password, S("secret")));
    // A refused account change shows no box itself; the caller gets the text from
    // AccountChangeErrorText. AddUser differs, as it shows its box before it throws.
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(AccountChange, ARightIsWrittenWhenItIsTicked) {
    ASSERT_TRUE(users.locate(S("UserID"), {S("temp")}));
    WriteUserRight(users, S("Report_XT_WO"), true);
    WriteUserRight(users, S("Enabled"), false);
    // Each call writes at once in spite of batch mode, so nothing waits for a later save.
    EXPECT_FALSE(users.hasPendingUpdates());
    EXPECT_EQ(c.scalar(S("SELECT Report_XT_WO FROM Users WHERE UserID = 'temp'")).toInt(), 1);
    EXPECT_EQ(c.scalar(S("SELECT Enabled FROM Users WHERE UserID = 'temp'")).toInt(), 0);

    // Someone else deleted the user meanwhile: nothing is left pending.
    c.exec(S("DELETE FROM Users WHERE UserID = 'temp'"));
    // The row was deleted by SQL behind the data set, which still stands on it. The write then has
    // no row left in the file and must fail.
    EXPECT_THROW(WriteUserRight(users, S("Backup"), true), db::DbError);
    EXPECT_FALSE(users.hasPendingUpdates());
}

}  // namespace
