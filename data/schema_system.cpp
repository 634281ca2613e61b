// Tables of the per-user system database.

#include "data/schema.h"
#include "data/schema_columns.h"

namespace schema {

using namespace columns;

namespace {

// Builds the list from scratch on each call; systemTables() keeps the one result that is shared.
// Each entry gives its parts by position: name, columns, key columns, indexes and a last list that
// is empty for all of these tables.
std::vector<Table> makeSystemTables() {
    std::vector<Table> t;
    // Quantities and Factor are doubles, while prices, discounts and tax use the currency kind.
    t.push_back(
        Table{"DocumentDetails",
              {shrt("Num"),          text("LocID", 20), text("ItemID", 20), text("ItemDesc", 50),
               memo("Notes"),        dbl("Qty"),        text("UOM", 10),    cur("UPrice"),
               cur("Discount"),      cur("ExtPrice"),   yesno("Voided"),    cur("Original_Price"),
               dbl("Factor"),        cur("Tax"),        cur("Discount$"),   text("Batch", 20),
               text("SerialNo", 20), date("ExpDate"),   lng("StockInKey"),  yesno("Serialized"),
               lng("StkType")},
              {},
              {{"Num", {"Num"}, false, {}}},
              {}});
    t.push_back(Table{"StockMovement",
                      {text("ItemID", 20), text("Type", 1), lng("DocNo"), integer("Num"),
                       integer("PartNo"), text("LocID", 20), date("TranDate"), dbl("Qty"),
                       dbl("Factor"), text("UOM", 10), cur("Original_Cost"), cur("New_Cost"),
                       dbl("Balance"), integer("Action"), text("State", 1)},
                      {},
                      {},
                      {}});
    // The upgrade's createTable looks up its Background table in companyTables(), not in this
    // list, so a change here doesn't reach that step.
    t.push_back(Table{"Background",
                      {counter("AutoKey"), binary("Background"), yesno("Selected")},
                      {"AutoKey"},
                      {},
                      {}});
    // The report designer's data dictionary.
    t.push_back(
        Table{"Tables", {text("TableName", 50), text("TableAlias", 50)}, {"TableName"}, {}, {}});
    // The key needs both names, because the same FieldName can occur under several tables.
    t.push_back(Table{"Fields",
                      {text("TableName", 50), text("FieldName", 50), text("FieldAlias", 50),
                       yesno("Selectable"), yesno("Searchable"), yesno("Sortable"),
                       text("DataType", 20), yesno("AutoSearch"), yesno("Mandatory")},
                      {"TableName", "FieldName"},
                      {},
                      {}});
    t.push_back(Table{"Joins",
                      {text("TableName1", 50), text("TableName2", 50), text("JoinType", 20),
                       text("FieldNames1", 255), text("FieldNames2", 255), text("Operators", 255)},
                      {},
                      {},
                      {}});
    return t;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may hold the
// reference. C++ guards the initialization of a local static against concurrent first calls.
const std::vector<Table>& systemTables() {
    static const std::vector<Table> tables = makeSystemTables();
    return tables;
}

}  // namespace schema
