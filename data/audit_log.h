#pragma once

// The audit log: one row of table Log per event, with the acting user
// (global instance AuditLog(), owned by the AppContext).

namespace db {
class Connection;
}
class TUser;

// The events of Log.Event.
namespace LogEvent {
inline constexpr int ItemAdded = 0;
inline constexpr int ItemDeleted = 1;
inline constexpr int ItemEdited = 2;
inline constexpr int LocationAdded = 3;
inline constexpr int LocationDeleted = 4;
inline constexpr int LocationEdited = 5;
inline constexpr int CustomerAdded = 6;
inline constexpr int CustomerDeleted = 7;
inline constexpr int CustomerEdited = 8;
inline constexpr int VendorAdded = 9;
inline constexpr int VendorDeleted = 10;
inline constexpr int VendorEdited = 11;
inline constexpr int UnitAdded = 12;
inline constexpr int UnitDeleted = 13;
inline constexpr int UnitEdited = 14;
inline constexpr int ConversionAdded = 15;
inline constexpr int ConversionDeleted = 16;
inline constexpr int BackupMade = 17;
inline constexpr int PreferencesOpened = 18;
inline constexpr int UserManagementOpened = 19;
inline constexpr int UserAdded = 20;
inline constexpr int UserDeleted = 21;
inline constexpr int UserChanged = 22;  // name, ID or password
}  // namespace LogEvent

class TLog {
  public:
    // `user` gives the acting user; `company` is the company connection.
    // Both must outlive this object.
    TLog(const TUser& user, db::Connection& company);

    // Appends a row with the acting user's ID, the time and EventNo, and
    // writes it at once (inside the caller's transaction when one is open,
    // so that an action rolled back leaves no event behind).
    void AddEvent(int EventNo);

  private:
    const TUser& user_;
    db::Connection& company_;
};
