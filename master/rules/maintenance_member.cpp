/*
 * Builds the descriptors that the maintenance frame works from. Each accessor fills a
 * function-local static on its first call and returns a const reference, so callers share one
 * read-only object. The helpers supply the common parts: member() the rights, events and messages,
 * contact() what customers and vendors share; the accessors add what is special to a kind. A kind
 * with a dense dimension also lists the dense tables among its owned rows: the dimension governs
 * adding the rows of a new record, the list names the rows to move or delete later.
 */
#include "master/rules/maintenance_member.h"

#include "data/audit_log.h"

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The dense rows a record of a dense dimension owns.
std::vector<TOwnedRows> denseRows(const QStringList& columns, bool inventory) {
    // The child columns are given the same names as the member's key columns. Contacts pass false
    // for `inventory`, since Inventory rows span items and locations only.
    std::vector<TOwnedRows> rows;
    if (inventory) {
        rows.push_back({S("Inventory"), columns, {}, {}});
    }
    rows.push_back({S("PriceSchedule"), columns, {}, {}});
    return rows;
}

// A member named after its right columns (Mtn_<kind>, AddMtn_<kind>Record,
// ...) with the messages of its nouns: `idNoun` in the duplicate message,
// `noun` in the related-records message.
TMaintenanceMember member(const char* table, QStringList key, const char* kind, const char* idNoun,
                          const char* noun, int added, int edited, int deleted) {
    const QString k = S(kind);
    TMaintenanceMember m;
    m.Table = S(table);
    m.Key = std::move(key);
    // With the kind "UOM" the rights are Mtn_UOM, AddMtn_UOMRecord, EditMtn_UOMRecord and
    // EraseMtn_UOMRecord. They name columns of Users, so a changed kind needs matching columns
    // there.
    m.ModuleRight = S("Mtn_") + k;
    m.AddRight = S("AddMtn_") + k + S("Record");
    m.EditRight = S("EditMtn_") + k + S("Record");
    m.EraseRight = S("EraseMtn_") + k + S("Record");
    m.AddedEvent = added;
    m.EditedEvent = edited;
    m.DeletedEvent = deleted;
    // One arg() call fills both places, because QString replaces every occurrence of the
    // lowest-numbered marker.
    m.DuplicateText =
        S("This %1 ID has already existed in the database. Please enter a unique %1 ID.")
            .arg(S(idNoun));
    m.RelatedText = S("Some records related to this %1 exist in other tables. Please delete those "
                      "related records first before deleting this %1 record.")
                        .arg(S(noun));
    return m;
}

// Customers and vendors share the table Contact and differ in the Type value that leads their key.
TMaintenanceMember contact(const char* type, const char* noun, const char* kind, int added,
                           int edited, int deleted) {
    TMaintenanceMember m =
        member("Contact", {S("Type"), S("ID")}, kind, noun, noun, added, edited, deleted);
    m.FixedKeyValue = S(type);
    m.Owned = denseRows(m.Key, false);
    // Address has the same Type and ID columns as the key, so the owner kind is matched through
    // the key itself and no fixed column is needed.
    m.Owned.push_back({S("Address"), m.Key, {}, {}});
    m.Dense = TDenseDimension::Contact;
    return m;
}

}  // namespace

// Puts the fixed value, if there is one, in front: the ID "A1" gives ("C", "A1") for a customer,
// while an item's key passes through unchanged.
QVariantList TMaintenanceMember::KeyOf(const QVariantList& freeValues) const {
    QVariantList key;
    if (!FixedKeyValue.isEmpty()) {
        key << FixedKeyValue;
    }
    key << freeValues;
    return key;
}

namespace MaintenanceMember {

const TMaintenanceMember& Item() {
    static const TMaintenanceMember m = [] {
        TMaintenanceMember item =
            member("Item", {S("ItemID")}, "Item", "item", "item", LogEvent::ItemAdded,
                   LogEvent::ItemEdited, LogEvent::ItemDeleted);
        // The key and the unique barcode index give the same database error.
        item.DuplicateText =
            S("This item ID or barcode number has already existed in the database. Please enter "
              "a unique item ID and barcode number. You may also leave the barcode number blank.");
        item.Owned = denseRows(item.Key, true);
        item.Dense = TDenseDimension::Item;
        return item;
    }();
    return m;
}

const TMaintenanceMember& Customer() {
    static const TMaintenanceMember m =
        contact("C", "customer", "Customer", LogEvent::CustomerAdded, LogEvent::CustomerEdited,
                LogEvent::CustomerDeleted);
    return m;
}

const TMaintenanceMember& Vendor() {
    static const TMaintenanceMember m = contact("V", "vendor", "Vendor", LogEvent::VendorAdded,
                                                LogEvent::VendorEdited, LogEvent::VendorDeleted);
    return m;
}

const TMaintenanceMember& Location() {
    static const TMaintenanceMember m = [] {
        TMaintenanceMember loc =
            member("Location", {S("LocID")}, "Location", "location", "location",
                   LogEvent::LocationAdded, LogEvent::LocationEdited, LogEvent::LocationDeleted);
        loc.Owned = denseRows(loc.Key, true);
        // A location's key holds no type, so the owner kind is fixed here. For the location "MAIN"
        // this matches addresses with ID "MAIN" and Type "L", and leaves those of a customer
        // "MAIN" alone.
        loc.Owned.push_back({S("Address"), {S("ID")}, S("Type"), S("L")});
        loc.Dense = TDenseDimension::Location;
        return loc;
    }();
    return m;
}

const TMaintenanceMember& Unit() {
    static const TMaintenanceMember m = [] {
        TMaintenanceMember uom =
            member("UOM", {S("UOMID")}, "UOM", "UOM", "unit of measurement", LogEvent::UnitAdded,
                   LogEvent::UnitEdited, LogEvent::UnitDeleted);
        // Its conversions from and to other units, its native one both ways.
        uom.Owned = {{S("Conversion"), {S("UOMID")}, {}, {}},
                     {S("Conversion"), {S("ConvertedUOM")}, {}, {}}};
        // Dense stays None, so saving or deleting a unit adds no dense rows and sends no notice.
        return uom;
    }();
    return m;
}

}  // namespace MaintenanceMember
