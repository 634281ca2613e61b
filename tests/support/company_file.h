#pragma once

#include "platform/db/connection.h"
#include "platform/db/currency.h"

#include <QString>
#include <QStringList>

namespace testsupport {

// Path of the System folder the build wrote (template and system database).
QString systemFolder();

// A fresh company file made from the schema code at `path`, opened on
// `connection`.
void makeCompanyFile(const QString& path, db::Connection& connection);

// Master data for a small company, with the dense Inventory and
// PriceSchedule rows that the maintenance forms create with each master row.
class CompanyBuilder {
  public:
    explicit CompanyBuilder(db::Connection& c) : c_(c) {}

    // A unit and its own conversion row (X, X, 1).
    CompanyBuilder& unit(const QString& uom);
    // One `from` = `factor` `to`.
    CompanyBuilder& conversion(const QString& from, const QString& to, double factor);
    // The first location takes over the default location of the new file
    // (its key, description and flag become the fixture's).
    CompanyBuilder& location(const QString& locId, bool isDefault = false);
    struct ItemPrices {
        db::Currency uCost, purDiscount, purTax, uPrice, slsDiscount, slsTax;
    };
    CompanyBuilder& item(const QString& itemId, const QString& baseUnit,
                         const ItemPrices& prices = {});
    // "C" or "V"; priceSchedule 0 to 4.
    CompanyBuilder& contact(const QString& type, const QString& id, int priceSchedule = 0);

  private:
    void denseRows();
    db::Connection& c_;
};

// A query's single value as a double, for short assertions.
double number(db::Connection& c, const QString& sql, const QVariantList& params = {});

}  // namespace testsupport
