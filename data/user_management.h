#pragma once

// What the user management module does to table Users, apart from its
// widgets: the checks of its entries, the five rights lists, writing a
// right, and changing a user's name, ID and password.

#include <QString>
#include <QStringList>

#include <exception>
#include <vector>

namespace db {
class Connection;
class DataSet;
}  // namespace db
class TLog;
class TUser;

// The entries of the module's pages that a failed check puts the focus on.
enum class TUserEntry { None, Name, ID, OldPassword, Password, Confirmation };

// A check's verdict: the message of the information box and the entry to
// focus; an empty message accepts.
struct TUserCheck {
    QString Message;
    TUserEntry Focus = TUserEntry::None;
    bool accepted() const { return Message.isEmpty(); }
};

// "&Add": name and ID trimmed, a password that is not blanks only, and a
// confirmation equal to the password as typed.
TUserCheck CheckNewUser(const QString& Name, const QString& ID, const QString& Password,
                        const QString& Confirmation);

// "&Update": as for an addition, and for an administrator the old password
// must match `storedPassword`.
TUserCheck CheckAccountChange(const QString& Name, const QString& ID, bool Administrator,
                              const QString& storedPassword, const QString& OldPassword,
                              const QString& Password, const QString& Confirmation);

// One item of a rights list: its caption and the Users column it shows.
struct TRightItem {
    QString Caption;
    QString Column;
};
struct TRightList {
    QString Caption;  // the tab: "General", "Transactions", ...
    std::vector<TRightItem> Items;
};
// The five lists, in tab order, each in list order (93 items in all).
const std::vector<TRightList>& UserRightLists();

// Writes one right (a column of UserRightLists) of the current Users row
// to the file at once. On failure the pending changes are dropped and the
// error raised.
void WriteUserRight(db::DataSet& users, const QString& Column, bool Value);

// A change of the current Users row by "&Update" (entries as typed).
struct TAccountChange {
    QString Name;
    QString ID;
    QString Password;
};

// Changes the current Users row: name and ID (trimmed), the password's
// stored form and, unless the row is an administrator's, FirstTime (the
// user chooses a new password at the next log-on). One transaction on the
// company file writes the row, renames a changed ID wherever the file
// records it (the Log rows and every CreatedBy and ModifiedBy column, so
// the audit trail keeps its authors) and adds audit event 22. A change of
// the logged-on user's own account is carried into `current` as well.
// On failure nothing is written, the pending changes of Users are dropped,
// `current` is as it was and the error raises (db::DbError of kind
// DuplicateKey for an ID another user has).
void ChangeUserAccount(db::DataSet& users, db::Connection& company, TUser& current, TLog& log,
                       const TAccountChange& change);

// The text of the error box of a failed change.
QString AccountChangeErrorText(const std::exception& e);
