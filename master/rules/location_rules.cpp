/*
 * Checks, saves and deletes locations through the shared master-record routines, adding one rule
 * of its own: the default location cannot be deleted. SaveLocation does not run the card check, so
 * the caller has to do that first.
 */
#include "master/rules/location_rules.h"

#include "data/exceptions.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

}  // namespace

const QString DefaultLocationDeleteText =
    S("You are not allowed to delete the system built-in default location.");

TCardCheck CheckLocationCard(const TLocationCard& card) {
    return CheckIdAndName(S("location"), S("description"), card.LocID, card.LocDesc);
}

void SaveLocation(const TMaintenanceWork& work, db::DataSet& tblLocation, const TLocationCard& card,
                  bool New) {
    TMasterRecord record;
    record.New = New;
    record.Columns = {
        {S("LocID"), card.LocID},   {S("LocDesc"), card.LocDesc}, {S("Contact"), card.Contact},
        {S("Phone1"), card.Phone1}, {S("Phone2"), card.Phone2},   {S("Fax"), card.Fax},
        {S("Email"), card.Email},   {S("Web"), card.Web},         {S("Report"), false},
    };
    // Default and Voided are given only for a new location, so an edit does not carry them and
    // cannot clear the default flag.
    record.NewColumns = {{S("Default"), false}, {S("Voided"), false}};
    SaveMasterRecord(MaintenanceMember::Location(), tblLocation, record, work);
}

bool IsDefaultLocation(db::Connection& c, const QString& LocID) {
    // The column name is quoted because DEFAULT is an SQL keyword. A NULL flag reads as false.
    return c.scalar(S("SELECT \"Default\" FROM Location WHERE LocID = ?"), {LocID}).toBool();
}

void DeleteLocation(const TMaintenanceWork& work, db::DataSet& tblLocation) {
    // Without a current row there is no ID to look up, so the emptiness test must come first.
    if (!tblLocation.isEmpty() &&
        IsDefaultLocation(work.Database, tblLocation.asString(S("LocID")))) {
        throw EValdermok(DefaultLocationDeleteText);
    }
    DeleteMasterRecord(MaintenanceMember::Location(), tblLocation, work);
}

TLocationCard QuickLocationCard(const QString& LocID, const QString& LocDesc) {
    TLocationCard card;
    card.LocID = LocID;
    card.LocDesc = LocDesc;
    return card;
}
