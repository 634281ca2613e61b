/*
 * Builds company databases for tests and fills them with master data. makeCompanyFile writes the
 * file first and then opens the caller's connection on it; a CompanyBuilder inserts through such a
 * connection, its calls chained. Adding a location, item or contact ends in denseRows, so the
 * Inventory and PriceSchedule rows come out complete in whichever order the three are called.
 */
#include "tests/support/company_file.h"

#include "data/schema.h"

namespace testsupport {

QString systemFolder() {
    return QStringLiteral(TALLIVEX_TEST_SYSTEM_DIR);
}

void makeCompanyFile(const QString& path, db::Connection& connection) {
    schema::buildTemplateDatabase(path);
    connection.open(path);
}

CompanyBuilder& CompanyBuilder::unit(const QString& uom) {
    c_.exec(QStringLiteral("INSERT INTO UOM (UOMID, UOMDesc) VALUES (?, ?)"), {uom, uom});
    return conversion(uom, uom, 1);
}

CompanyBuilder& CompanyBuilder::conversion(const QString& from, const QString& to, double factor) {
    c_.exec(QStringLiteral("INSERT INTO Conversion (UOMID, ConvertedUOM, Factor) VALUES (?, ?, ?)"),
            {from, to, factor});
    return *this;
}

CompanyBuilder& CompanyBuilder::location(const QString& locId, bool isDefault) {
    // The first location a fixture makes is the default location the new
    // file brings, under the fixture's name and flag: so a fixture's
    // locations are the file's, and at most one is the default.
    const QString seeded = schema::DefaultLocationID;
    // The description is tested as well as the key, since a fixture may reuse the seeded key. The
    // update sets both to locId, so the next call finds no match: location("SHOP") renames the
    // seeded row, then location("ATTIC") inserts.
    if (c_.scalar(QStringLiteral("SELECT count(*) FROM Location WHERE LocID = ? AND LocDesc = "
                                 "'Main Location'"),
                  {seeded})
            .toInt() == 1) {
        db::TransactionGuard t(c_);
        // These rows carry the old key and would be left without their location by the rename.
        // denseRows makes them again under the new key, without any values set in them before.
        for (const char* table : {"Inventory", "PriceSchedule"}) {
            c_.exec(QStringLiteral("DELETE FROM %1 WHERE LocID = ?").arg(QLatin1String(table)),
                    {seeded});
        }
        c_.exec(QStringLiteral(
                    "UPDATE Location SET LocID = ?, LocDesc = ?, \"Default\" = ? WHERE LocID = ?"),
                {locId, locId, isDefault, seeded});
        t.commit();
    } else {
        c_.exec(
            QStringLiteral("INSERT INTO Location (LocID, LocDesc, \"Default\") VALUES (?, ?, ?)"),
            {locId, locId, isDefault});
    }
    denseRows();
    return *this;
}

CompanyBuilder& CompanyBuilder::item(const QString& itemId, const QString& baseUnit,
                                     const ItemPrices& p) {
    const auto m = [](db::Currency c) { return QVariant::fromValue(c); };
    c_.exec(QStringLiteral("INSERT INTO Item (ItemID, ItemDesc, UOM, UCost, PurDiscount, PurTax, "
                           "UPrice, SlsDiscount, SlsTax) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {itemId, QStringLiteral("Item ") + itemId, baseUnit, m(p.uCost), m(p.purDiscount),
             m(p.purTax), m(p.uPrice), m(p.slsDiscount), m(p.slsTax)});
    denseRows();
    return *this;
}

CompanyBuilder& CompanyBuilder::contact(const QString& type, const QString& id, int priceSchedule) {
    c_.exec(
        QStringLiteral("INSERT INTO Contact (Type, ID, Name, PriceSchedule) VALUES (?, ?, ?, ?)"),
        {type, id, QStringLiteral("Contact ") + id, priceSchedule});
    denseRows();
    return *this;
}

void CompanyBuilder::denseRows() {
    // Adds only the missing pairs and leaves existing rows alone: 2 locations and 3 items give 6
    // rows, a third location 3 more. A fixture that wants a row absent must delete it after its
    // last location, item or contact call, or it comes back.
    c_.exec(QStringLiteral(
        "INSERT INTO Inventory (LocID, ItemID, UOM) SELECT l.LocID, i.ItemID, i.UOM FROM Location "
        "l, Item i WHERE NOT EXISTS (SELECT 1 FROM Inventory v WHERE v.LocID = l.LocID AND "
        "v.ItemID = i.ItemID)"));
    // One row for each contact, item and location together; contacts of type 'I' get none.
    c_.exec(QStringLiteral(
        "INSERT INTO PriceSchedule (Type, ID, ItemID, LocID) SELECT c.Type, c.ID, i.ItemID, "
        "l.LocID FROM Contact c, Item i, Location l WHERE c.Type <> 'I' AND NOT EXISTS (SELECT 1 "
        "FROM PriceSchedule p WHERE p.Type = c.Type AND p.ID = c.ID AND p.ItemID = i.ItemID AND "
        "p.LocID = l.LocID)"));
}

double number(db::Connection& c, const QString& sql, const QVariantList& params) {
    const QVariant v = c.scalar(sql, params);
    // QVariant has no built-in conversion from Currency to double, so it is unpacked here. A null
    // value ends as 0 below.
    if (v.metaType() == QMetaType::fromType<db::Currency>()) {
        return v.value<db::Currency>().toDouble();
    }
    return v.toDouble();
}

}  // namespace testsupport
