#pragma once

// The version gate of the company opening: a file newer than the program is
// refused, the Users table of an older file is brought up to date before
// the log-on, and after the log-on the rest of an older schema is upgraded
// and the version row stamped.

#include "platform/db/currency.h"

#include <cstdint>

class Tdm;
class TUser;
class TProgress;

// Global instance DBVersion(), owned by the AppContext.
class TVersion {
  public:
    // The schema version this program writes and the highest it opens.
    static constexpr db::Currency AppDatabaseVersion = db::Currency::fromRaw(30000);

    // As read back from the Version row after the last successful opening.
    db::Currency Version;
    std::uint8_t Control = 0;
};

// The single row of table Version, as dm.tblVersion holds it. Raises
// EValdermok when the file has no version row.
struct TVersionRow {
    db::Currency Version;          // the program that last stamped the file
    db::Currency DatabaseVersion;  // the schema
    int Control = 0;               // 0 while Users lacks the rights of 3.00
};
TVersionRow ReadVersionRow(Tdm& dm);

// False (after the information box) when the file's DatabaseVersion is
// above AppDatabaseVersion. Reads dm.tblVersion.
bool CheckDatabaseVersion(Tdm& dm);

// Adds the rights of version 3.00 to Users when the version row's Control
// is 0, after the user agreed and over exclusive access; the new columns,
// their values for every user and Control := 1 are written in one
// transaction. False when the user declines, exclusive access is refused
// or the change fails (each after its box); the company file is then
// disconnected, except after a decline.
bool UpgradeUsersTable(Tdm& dm);

// Upgrades a file whose Version is below 3.00 (after the user agreed, over
// exclusive access, all steps and the version stamp in one transaction, so
// that a failure leaves the file as it was), then stamps the version row
// on every opening and copies it into `version`. False when the user
// declines or the upgrade fails; after a failure the company file is
// disconnected. `progress` may be null.
bool UpgradeDatabase(Tdm& dm, TVersion& version, TProgress* progress = nullptr);

// Points the steps of dm's company opening at the real version gate, the
// users-table upgrade, `user`'s log-on and the upgrade driver. The objects
// must outlive dm's openings.
void InstallUserSteps(Tdm& dm, TUser& user, TVersion& version,
                      TProgress* progress = nullptr);
