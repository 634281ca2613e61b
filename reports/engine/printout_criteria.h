#pragma once

#include "reports/engine/condition_builder.h"
#include "reports/engine/criteria_kinds.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class Tdm;
namespace db {
class DataSet;
}

// The criteria of the labels, the catalogue and the barcode sheets (rows
// for the criteria frame, with their condition fields), and the
// statements of the stock take and inventory information criteria, which
// have forms of their own. Every value the user chose is bound.
namespace printcriteria {

const TCriteriaKind& LabelKind();    // module 32, view 58
const TCriteriaKind& CatalogKind();  // module 31, view 57
const TCriteriaKind& BarcodeKind();  // module 48, view 73

// The contact fields of the labels (Type, Price Schedule with pick lists;
// the address type is the address's column) and the item fields of the
// catalogue and the barcodes (Stock Type, Barcode Type with pick lists).
criteria::ConditionFields ContactFields();
criteria::ConditionFields ItemFields();

// A statement and the values bound to its parameters.
struct TBoundSql {
    QString Sql;
    QVariantList Parameters;
};

// The open lots with a positive balance at the given locations, by
// location, item and expiry date.
TBoundSql StockTakeQuery(const QStringList& locations);
// The inventory rows of the items of a category, class and group (each
// only when not blank) at a location (empty: every location), by location
// and item.
TBoundSql InventoryInfoQuery(const QString& category, const QString& itemClass,
                             const QString& group, const QString& location);

// Closes `dataSet`, gives it the statement and its values, and opens it.
void OpenBound(db::DataSet& dataSet, const TBoundSql& query);

}  // namespace printcriteria
