#pragma once

// The rules of locations: the card's checks, the save and delete through
// the maintenance frame (a new location gets an Inventory row for every
// item and a PriceSchedule row for every item and trading partner; a key
// change takes them and the location's addresses along), the quick add,
// and the default location that new lines take and nobody deletes.

#include "master/rules/card_checks.h"
#include "master/rules/maintenance_frame.h"

#include <QString>

namespace db {
class Connection;
class DataSet;
}  // namespace db

struct TLocationCard {
    QString LocID;
    QString LocDesc;
    QString Contact;  // the contact person
    QString Phone1;
    QString Phone2;
    QString Fax;
    QString Email;
    QString Web;
};

TCardCheck CheckLocationCard(const TLocationCard& card);

// Saves the card as a new location with its dense rows (event 3; Default
// false), or over the current row of `tblLocation` (event 5; Default kept).
// A changed ID, a change of letter case included, moves its dense rows and
// addresses, and is refused while lots or documents name the location.
void SaveLocation(const TMaintenanceWork& work, db::DataSet& tblLocation, const TLocationCard& card,
                  bool New);

// The refusal to delete the default location.
extern const QString DefaultLocationDeleteText;
// Whether the location keyed `LocID` is the default location.
bool IsDefaultLocation(db::Connection& c, const QString& LocID);
// Deletes the current row of `tblLocation` with its dense rows and
// addresses (event 4). Refused with nothing deleted for the default
// location (EValdermok with DefaultLocationDeleteText) and while lots or
// documents name it.
void DeleteLocation(const TMaintenanceWork& work, db::DataSet& tblLocation);

// What the quick dialog asks for; every other column as a new location
// without them.
TLocationCard QuickLocationCard(const QString& LocID, const QString& LocDesc);
