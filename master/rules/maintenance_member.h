#pragma once

// The members of the maintenance frame as data: each master-data kind
// (items, customers, vendors, locations, units) gives its table and key,
// its rights, its audit events, its messages, the rows it owns and, for
// the kinds that span the dense Inventory and PriceSchedule rows, which
// dimension of them it is. The frame's routines (maintenance_frame.h), the
// dense rows (dense_rows.h) and the key change (key_change.h) read these
// rows; no routine switches on the kind.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// The master kinds whose records span the dense rows: every item has an
// Inventory row at every location, and a PriceSchedule row at every
// location for every customer and vendor.
enum class TDenseDimension { None, Item, Location, Contact };

// Rows of another table that belong to a record: they take its new key when
// the key changes and go when the record is deleted.
struct TOwnedRows {
    QString Table;
    // The child's columns holding the record's key, in the order of the
    // member's key columns.
    QStringList Columns;
    // A column of the child that must hold a fixed value as well (the
    // owner kind "L" of a location's addresses), and that value.
    QString FixedColumn;
    QString FixedValue;
};

struct TMaintenanceMember {
    QString Table;
    // The key columns of Table. A member that is one kind of a shared
    // table (customers and vendors in Contact) fixes the leading column.
    QStringList Key;
    QString FixedKeyValue;  // the value of Key[0] for such a member, else empty
    // Rights (columns of Users) of entering the module, saving a new
    // record, saving an existing one and deleting.
    QString ModuleRight;
    QString AddRight;
    QString EditRight;
    QString EraseRight;
    // Log events of an added, an edited and a deleted record.
    int AddedEvent = 0;
    int EditedEvent = 0;
    int DeletedEvent = 0;
    // The error boxes of a key already in use and of a delete refused
    // because other rows still name the record.
    QString DuplicateText;
    QString RelatedText;
    std::vector<TOwnedRows> Owned;
    TDenseDimension Dense = TDenseDimension::None;

    // The record's key from the values of its key columns without the
    // fixed one (an item's ItemID; a customer's ID).
    QVariantList KeyOf(const QVariantList& freeValues) const;
};

namespace MaintenanceMember {
const TMaintenanceMember& Item();
const TMaintenanceMember& Customer();
const TMaintenanceMember& Vendor();
const TMaintenanceMember& Location();
const TMaintenanceMember& Unit();
}  // namespace MaintenanceMember
