// Tables of the company file (and of the template it is copied from).

#include "data/schema.h"
#include "data/schema_columns.h"

namespace schema {

using namespace columns;

namespace {

// Six pairs, each a money column followed by its quantity. Item and Inventory both take this
// group, so a change here alters both tables alike.
Columns valuationWork() {
    return {cur("OpeningBalance"),  dbl("OpeningQty"),    cur("ClosingInv"),
            dbl("ClosingQty"),      cur("Purchase"),      dbl("PurchaseQty"),
            cur("CostOfGoodsSold"), dbl("GoodsSoldQty"),  cur("AdjustmentValue"),
            dbl("AdjustmentQty"),   cur("WriteOffValue"), dbl("WriteOffQty")};
}

// The pair that names a row of Contact. Widths 1 and 20 equal those of Contact's own key, and the
// restrictions compare both columns, so the two places have to change together.
Columns party() {
    return {text("Type", 1), text("ID", 20)};
}
// Transfer spells out the same three columns because it has no party and adds its locations; a
// change here does not reach it.
Columns head() {
    return {date("TranDate"), text("Status", 20), text("RefNo", 20)};
}
// Shipment and Terms have the widths of the Contact columns of the same name, 20 and 30, so a
// value that fits there also fits in a document.
Columns salesTerms() {
    return {text("Shipment", 20), text("Terms", 30), text("Attention", 50), text("SlsPerson", 50)};
}
// The % in Tax1% and Tax2% is no plain identifier character, so SQL that names these columns has
// to quote them. Company holds its tax columns under the same names, kinds and widths. DO takes
// none of this group, and Issue has only its own Discount.
Columns pricing() {
    return {cur("Discount"),       cur("Discount$"),       yesno("ApplyShpCost"),
            cur("ShpCost"),        yesno("ApplyTax1"),     text("Tax1", 10),
            cur("Tax1%"),          yesno("ApplyTax2"),     text("Tax2", 10),
            cur("Tax2%"),          yesno("IndiTax"),       yesno("GlobalTax"),
            yesno("IndiDiscount"), yesno("GlobalDiscount")};
}
// Purchase does not use this pair, since its GrossTotal stands before the pricing group and its
// NetTotal after it.
Columns totals() {
    return {cur("GrossTotal"), cur("NetTotal")};
}
// Both address types are 20 wide, like AddType in the key of Address. The full address text is
// kept beside them in the document, and makeRestrictions sets no rule from Address to these
// columns.
Columns delivery() {
    return {yesno("ShowDelAdd"), text("DeliveryAddType", 20), text("BillingAddType", 20),
            memo("BillingAddr"), memo("DeliveryAddr")};
}
// For headers that keep the four flags side by side. Sales, DO, Purchase and the other headers
// that place Report after the delivery columns write their flags out instead.
Columns flags() {
    return {yesno("Voided"), yesno("Printed"), yesno("Posted"), yesno("Report")};
}

// Sets DocNo as the key without checking that the columns contain it, so each caller has to supply
// it, as a Long or, for OpeningBalance, a Counter. The index and foreign key lists start empty; a
// caller that needs an index adds it to the table afterwards.
Table header(const char* name, Columns columns) {
    return Table{name, std::move(columns), {"DocNo"}, {}, {}};
}

// Lines of the trade documents; `cost` gives the receipt-style money columns.
Columns tradeLine(bool cost) {
    // Both variants have the same nineteen columns in the same order, and only three names differ.
    // With cost true they are UCost, Original_Cost and ExtCost; with false they are UPrice,
    // Original_Price and ExtPrice. Code that handles both sorts of lines has to choose these names
    // by table.
    return {lng("DocNo"),
            shrt("Num"),
            text("LocID", 20),
            text("ItemID", 20),
            text("ItemDesc", 50),
            memo("Notes"),
            text("Batch", 20),
            text("SerialNo", 20),
            date("ExpDate"),
            dbl("Qty"),
            dbl("Factor"),
            text("UOM", 10),
            cur(cost ? "UCost" : "UPrice"),
            cur(cost ? "Original_Cost" : "Original_Price"),
            cur("Discount"),
            cur("Discount$"),
            cur("Tax"),
            cur(cost ? "ExtCost" : "ExtPrice"),
            yesno("Voided")};
}

// The key is the document number plus Num, so a line number can occur once per document. The
// docColumn argument must name a column in the list: WriteOffDetail passes "WriteOffID" and gets
// the key (WriteOffID, Num).
Table lines(const char* name, Columns columns, const char* docColumn = "DocNo") {
    return Table{name, std::move(columns), {docColumn, "Num"}, {}, {}};
}

// Adjustment and write-off lines after their document number.
Columns adjustmentLine() {
    // The document number is left out because the two tables name it differently, AdjustID and
    // WriteOffID; the caller puts it in front with cols. StockInKey names a lot by its number,
    // with neither a foreign key nor a restriction behind it.
    return {shrt("Num"),          text("ItemID", 20),   text("ItemDesc", 50), text("LocID", 20),
            dbl("Qty"),           dbl("Factor"),        text("UOM", 10),      memo("Notes"),
            text("Batch", 20),    text("SerialNo", 20), date("ExpDate"),      cur("UCost"),
            cur("Original_Cost"), cur("Discount"),      cur("Tax"),           cur("ExtCost"),
            yesno("Voided"),      lng("StockInKey")};
}

// Gives one plain, non-unique index per column, under the column's own name. BOM and BOMDetail can
// both ask for "Batch" because the stored names carry the table: BOM_Batch and BOMDetail_Batch.
std::vector<Index> namedAfterColumns(std::initializer_list<const char*> names) {
    std::vector<Index> result;
    for (const char* n : names) {
        result.push_back({n, {n}, false, {}});
    }
    return result;
}

// Lists the tables as data and touches no database. Three tables get an extra index through
// t.back() right after they are added, so a table inserted between such a pair of statements would
// receive the index in place of the intended one.
std::vector<Table> makeCompanyTables() {
    // Keep a table that is the target of a foreign key ahead of the table that refers to it: Item,
    // UOM and Location stand before BOM, and BOM before BOMDetail.
    std::vector<Table> t;

    // ----- master data
    t.push_back(
        Table{"Item",
              cols({{text("ItemID", 20),    text("ItemDesc", 50), text("UOM", 10),
                     memo("Notes"),         yesno("Discontinue"), yesno("Serialized"),
                     cur("UCost"),          cur("PurDiscount"),   cur("PurTax"),
                     cur("SlsDiscount"),    cur("SlsTax"),        cur("KitCost"),
                     cur("ProfitMargin"),   cur("UPrice"),        lng("StkType"),
                     text("Category", 20),  text("Class", 20),    text("ProductGroup", 20),
                     text("BarcodeNo", 50), shrt("BarcodeType"),  yesno("ReadableBarcodeNo"),
                     text("Weight", 20),    text("Height", 20),   text("Width", 20),
                     text("Length", 20),    text("Level", 20),    text("Bay", 20),
                     text("Grid", 20),      yesno("Perishable"),  dbl("BalQty"),
                     dbl("OpenBal"),        cur("OpenCost"),      yesno("StockChk"),
                     binary("Picture"),     cur("NewValue"),      yesno("Report"),
                     yesno("Catalog"),      yesno("Barcode"),     yesno("Voided")},
                    valuationWork(),
                    audit(),
                    {text("PriceAlias", 20), yesno("BOMContainer")}}),
              {"ItemID"},
              // An empty barcode is no barcode: the unique index ignores it.
              {{"BarcodeNo_X", {"BarcodeNo"}, true, "\"BarcodeNo\" <> ''"}},
              {}});

    // UOMID is 10 wide, and so are the UOM columns that the restrictions and the BOM foreign keys
    // match against it. Widening it here alone would allow units that those columns cannot hold.
    t.push_back(Table{
        "UOM",
        cols({{text("UOMID", 10), text("UOMDesc", 50), yesno("Report"), yesno("Voided")}, audit()}),
        {"UOMID"},
        {},
        {}});

    // The key is an ordered pair, so each direction has one factor of its own: a row from BOX to
    // PCS does not exclude one from PCS to BOX.
    t.push_back(
        Table{"Conversion",
              cols({{text("UOMID", 10), text("ConvertedUOM", 10), dbl("Factor"), yesno("Report")},
                    audit()}),
              {"UOMID", "ConvertedUOM"},
              {},
              {}});

    // Default is a reserved word in SQL, so a statement that names this column has to quote it.
    t.push_back(
        Table{"Location",
              cols({{text("LocID", 20), text("LocDesc", 50), text("Contact", 50),
                     text("Phone1", 20), text("Phone2", 20), text("Fax", 20), text("Email", 50),
                     text("Web", 50), yesno("Default"), yesno("Voided"), yesno("Report")},
                    audit()}),
              {"LocID"},
              {},
              {}});

    // Type belongs to the key, so the same ID may occur once under each Type, and a lookup by ID
    // alone may find several contacts. The Ptd columns here are values only: Inventory has a
    // quantity beside each value, and also the kinds TrnI, TrnO and Adj, which have no column
    // here.
    t.push_back(Table{"Contact",
                      cols({{text("Type", 1),      text("ID", 20),          text("Name", 50),
                             text("AddType", 20),  text("Phone1", 20),      text("Phone2", 20),
                             text("Fax", 20),      text("Contact", 50),     text("Email", 50),
                             text("Web", 50),      text("Shipment", 20),    shrt("PriceSchedule"),
                             cur("CreditLimit"),   cur("Discount"),         text("Terms", 30),
                             text("BussType", 30), text("SalesPerson", 50), text("Region", 30),
                             text("BankID", 20),   yesno("Hold"),           yesno("Label"),
                             yesno("Report"),      cur("Balance"),          yesno("Voided"),
                             cur("PtdRecV"),       cur("PtdIssV"),          cur("PtdQuoV"),
                             cur("PtdSlsV"),       cur("PtdDelV"),          cur("PtdCashV"),
                             cur("PtdInvV"),       cur("PtdPurV"),          cur("PtdCNV"),
                             cur("PtdDNV")},
                            audit()}),
                      {"Type", "ID"},
                      {},
                      {}});

    // A contact can have one address per AddType. The first two key columns name the contact, and
    // makeRestrictions lists this table as a child of Contact, so a contact that still has
    // addresses cannot be deleted.
    t.push_back(Table{"Address",
                      {text("Type", 1), text("ID", 20), text("AddType", 20), text("Add1", 50),
                       text("Add2", 50), text("City", 30), text("State", 30), text("Country", 30),
                       text("Zip", 10), yesno("Mailing"), yesno("Shipping")},
                      {"Type", "ID", "AddType"},
                      {},
                      {}});

    // ----- dense running totals
    Columns periods;
    // Thirteen kinds with two columns each give 26 columns. A kind added here changes Inventory
    // alone, as the Ptd columns of Contact are written out by hand.
    for (const char* kind : {"Rec", "Iss", "TrnI", "TrnO", "Quo", "Sls", "Del", "Cash", "Inv",
                             "Pur", "CN", "DN", "Adj"}) {
        const QString k = QString::fromLatin1(kind);
        // For "Rec" the two lines give PtdRecQ as a quantity and PtdRecV as money. The columns are
        // built directly because dbl and cur take a const char*, while these names are composed as
        // QString.
        periods.push_back({QStringLiteral("Ptd%1Q").arg(k), Type::Double, 0, {}});
        periods.push_back({QStringLiteral("Ptd%1V").arg(k), Type::Currency, 0, {}});
    }
    // AutoKey identifies the row, but the unique index LocItem carries the real rule: one row of
    // totals per item and location. A second insert for the same pair fails, so a writer has to
    // update the row that exists.
    t.push_back(Table{"Inventory",
                      cols({{text("LocID", 20), text("ItemID", 20), counter("AutoKey"),
                             dbl("OpenBal"), cur("OpenCost"), text("UOM", 10)},
                            periods,
                            {dbl("ReorderQty"), dbl("MinQty"), dbl("OnHand")},
                            valuationWork(),
                            {yesno("Report")},
                            audit()}),
                      {"AutoKey"},
                      {{"LocItem", {"LocID", "ItemID"}, true, {}}},
                      {}});

    // As in Inventory, the counter is the key and the unique index sets the rule, here one row per
    // location, item and contact. The contact counts as Type and ID together. Four prices stand in
    // one row, each with its own discount.
    t.push_back(Table{
        "PriceSchedule",
        {text("Type", 1), text("ID", 20), text("ItemID", 20), text("LocID", 20), counter("AutoKey"),
         cur("Max"), cur("Min"), cur("Last"), cur("Price1"), cur("Discount1"), cur("Price2"),
         cur("Discount2"), cur("Price3"), cur("Discount3"), cur("Price4"), cur("Discount4"),
         // A row is new until the price history first writes it.
         withDefault(yesno("New"), "1")},
        {"AutoKey"},
        {{"LocItemContact", {"LocID", "ItemID", "Type", "ID"}, true, {}}},
        {}});

    // ----- lots
    t.push_back(Table{
        "StockIn",
        {text("ItemID", 20),     text("Type", 1),      lng("DocNo"),        shrt("Num"),
         counter("AutoKey"),     text("LocID", 20),    date("TranDate"),    text("Batch", 20),
         text("SerialNo", 20),   dbl("Qty"),           dbl("Factor"),       text("UOM", 10),
         cur("Original_Cost"),   cur("New_Cost"),      dbl("Balance"),      shrt("Action"),
         dbl("Proposed"),        yesno("All"),         memo("Notes"),       text("ProposedUOM", 20),
         dbl("ConvertedFactor"), date("ExpDate"),      dbl("Original_Qty"), dbl("ProposedFactor"),
         cur("ProposedCost"),    shrt("TransferType"), yesno("Serialized"), lng("StkType")},
        {"AutoKey"},
        {{"ItemLoc", {"ItemID", "LocID"}, false, {}},
         {"Document", {"Type", "DocNo", "Num"}, false, {}},
         // Open lots are what the offset pages list.
         {"Open", {"Balance"}, false, "\"Balance\" > 0"}},
        {}});

    // Without a key, and with a Line index that is not unique, one document line may have several
    // rows here. An update or delete by item and line therefore affects all of them. StockIn
    // differs in that its AutoKey singles out one row.
    t.push_back(Table{"StockOut",
                      {text("ItemID", 20), text("Type", 1), lng("DocNo"), shrt("Num"),
                       text("LocID", 20), date("TranDate"), text("Batch", 20), text("SerialNo", 20),
                       date("ExpDate"), dbl("Qty"), dbl("Factor"), text("UOM", 10),
                       cur("Original_Cost"), cur("New_Cost"), dbl("Balance"), shrt("Action")},
                      {},
                      {{"Line", {"ItemID", "Type", "DocNo", "Num"}, false, {}}},
                      {}});

    // ----- company, settings and control rows
    t.push_back(
        Table{"Company",
              {text("CompNo", 20), text("CompName", 50), text("Add1", 50),    text("Add2", 50),
               text("City", 30),   text("State", 30),    text("Country", 30), text("Zip", 10),
               text("Phone1", 20), text("Phone2", 20),   text("Fax", 20),     yesno("ApplyTax1"),
               cur("Tax1%"),       text("Tax1", 10),     yesno("ApplyTax2"),  cur("Tax2%"),
               text("Tax2", 10),   integer("CurYr"),     lng("IssDocNo"),     lng("RecDocNo"),
               lng("TrnDocNo"),    lng("QuoDocNo"),      lng("SlsDocNo"),     lng("DelDocNo"),
               lng("CashDocNo"),   lng("InvDocNo"),      lng("PurDocNo"),     lng("CNDocNo"),
               lng("DNDocNo"),     text("InvPre", 8),    text("IssPre", 8),   text("RecPre", 8),
               text("TraPre", 8),  text("SlsPre", 8),    text("PurPre", 8),   text("DelPre", 8),
               text("QuoPre", 8),  text("CashPre", 8),   text("CNPre", 8),    text("DNPre", 8),
               integer("StkMtd"),  date("SysDate"),      binary("Logo"),      text("Email", 255),
               text("Web", 255)},
              {"CompNo"},
              {},
              {}});

    Columns preference;
    // These strings are the stored column names, DisplayDicontinued included, so code that reads
    // or writes a setting has to use exactly this spelling.
    for (const char* flag :
         {"UseBarcodeNo",  "CheckReorderQty",    "CheckMinQty",      "ReportHighLight",
          "ShowMascot",    "LetterHead",         "Quo_DelAddr",      "SO_DelAddr",
          "DO_DelAddr",    "CO_DelAddr",         "Inv_DelAddr",      "PO_DelAddr",
          "CN_DelAddr",    "DN_DelAddr",         "Quo_Issue",        "SO_Issue",
          "DO_Issue",      "CO_Issue",           "Inv_Issue",        "PO_Receive",
          "CN_Issue",      "CN_Receive",         "DN_Issue",         "DN_Receive",
          "Quo_HisPrice",  "SO_HisPrice",        "DO_HisPrice",      "CO_HisPrice",
          "Inv_HisPrice",  "PO_HisPrice",        "CN_HisPrice",      "DN_HisPrice",
          "Rec_HisPrice",  "DisplayDicontinued", "DisplayInventory", "DisplayAsset",
          "DisplayService"}) {
        preference.push_back(yesno(flag));
    }
    preference.push_back(shrt("Back_TileMode"));
    preference.push_back(shrt("Back_FillStyle"));
    // No key is declared here or for Version below, so the definition itself would accept a second
    // row.
    t.push_back(Table{"Preference", preference, {}, {}, {}});

    // Both version numbers use the kind with four decimals, so kDatabaseVersion, 3.00, fits with
    // digits to spare for smaller steps.
    t.push_back(
        Table{"Version", {cur("Version"), cur("DatabaseVersion"), integer("Control")}, {}, {}, {}});

    // ----- users and audit
    Columns users{text("UserName", 50),   text("UserID", 10),   text("Password", 255),
                  text("CreatedBy", 10),  date("DateCreated"),  datetime("TimeCreated"),
                  text("ModifiedBy", 10), date("DateModified"), datetime("TimeModified"),
                  yesno("Administrator"), yesno("FirstTime"),   yesno("Enabled")};
    // Every right becomes a YesNo column after the twelve fixed ones. With 72 earlier and 26 later
    // rights, the table has 12 + 98 = 110 columns. A right must not repeat the name of a fixed
    // column such as Enabled, or the table would define that column twice.
    for (const QString& right : allRights()) {
        users.push_back({right, Type::YesNo, 0, {}});
    }
    // UserID is 10 wide, as are CreatedBy and ModifiedBy in the audit group and UserID in Log, so
    // any user's key fits where it is recorded.
    t.push_back(Table{"Users", users, {"UserID"}, {}, {}});

    // Several events of one user can fall in one second, so the log keeps
    // its rows in the order written, with no key of its own.
    t.push_back(Table{"Log", {text("UserID", 10), datetime("Time"), integer("Event")}, {}, {}, {}});

    // ----- pick lists, report templates, pictures
    t.push_back(
        Table{"Lookup", {integer("Group"), text("Lookup", 50)}, {"Group", "Lookup"}, {}, {}});
    // Here the key is the group and a short Type, and the long text stays outside it, so a Type
    // has one memo per group. In Lookup above the text is itself part of the key. Group is a
    // reserved word in SQL and needs quotes in both tables.
    t.push_back(Table{"LookupMemo",
                      {integer("Group"), text("Type", 50), memo("Memo")},
                      {"Group", "Type"},
                      {},
                      {}});
    // Rows are told apart by ItemID; the Name index only speeds up the search and lets two reports
    // share a name. The column is a counter, yet the factory reports bring their own fixed
    // numbers, 1 to 41.
    t.push_back(
        Table{"ReportItem",
              {counter("ItemID"), lng("FolderID"), text("Name", 100), lng("Size"), lng("ItemType"),
               datetime("Modified"), datetime("Deleted"), binary("Template")},
              {"ItemID"},
              {{"Name", {"Name"}, false, {}}},
              {}});
    t.push_back(Table{"Background",
                      {counter("AutoKey"), binary("Background"), yesno("Selected")},
                      {"AutoKey"},
                      {},
                      {}});

    // ----- trade document headers
    t.push_back(
        header("Quotation", cols({{lng("DocNo")},
                                  party(),
                                  head(),
                                  salesTerms(),
                                  {text("PreparedBy", 50), text("Inst", 20), text("Remarks", 20)},
                                  pricing(),
                                  totals(),
                                  delivery(),
                                  flags(),
                                  audit()})));
    // These three headers have identical columns, so a column meant for one of them alone has to
    // be added outside the loop.
    for (const char* name : {"Sales", "CashOrder", "Invoice"}) {
        t.push_back(header(name, cols({{lng("DocNo")},
                                       party(),
                                       head(),
                                       salesTerms(),
                                       {text("Remarks", 20)},
                                       pricing(),
                                       totals(),
                                       {yesno("Voided"), yesno("Printed"), yesno("Posted")},
                                       delivery(),
                                       {text("OrderNo", 20), text("TakenBy", 50), text("Inst", 20),
                                        yesno("Report")},
                                       audit()})));
    }
    // Differs from the three headers above in having neither pricing nor totals. Its lines still
    // carry prices, because DODetail is built with tradeLine(false) like the others.
    t.push_back(header(
        "DO", cols({{lng("DocNo")},
                    party(),
                    head(),
                    salesTerms(),
                    {text("Remarks", 20)},
                    {yesno("Voided"), yesno("Printed"), yesno("Posted")},
                    delivery(),
                    {text("OrderNo", 20), text("TakenBy", 50), text("Inst", 20), yesno("Report")},
                    audit()})));
    // Written out on its own because GrossTotal comes before the pricing columns and NetTotal
    // after them, and because YourQuoNo precedes the sales terms.
    t.push_back(
        header("Purchase", cols({{lng("DocNo")},
                                 party(),
                                 head(),
                                 {text("YourQuoNo", 20)},
                                 salesTerms(),
                                 {text("Remarks", 20), cur("GrossTotal")},
                                 pricing(),
                                 {cur("NetTotal")},
                                 {yesno("Voided"), yesno("Printed"), yesno("Posted")},
                                 delivery(),
                                 {text("PreparedBy", 50), text("Inst", 20), yesno("Report")},
                                 audit()})));
    // Both notes record YourRefNo and PreparedBy where the sales headers have OrderNo and TakenBy.
    for (const char* name : {"CN", "DN"}) {
        t.push_back(header(name, cols({{lng("DocNo")},
                                       party(),
                                       head(),
                                       {text("YourRefNo", 20)},
                                       salesTerms(),
                                       {text("Remarks", 20)},
                                       pricing(),
                                       totals(),
                                       {yesno("Voided"), yesno("Printed"), yesno("Posted")},
                                       delivery(),
                                       {text("PreparedBy", 50), text("Inst", 20), yesno("Report")},
                                       audit()})));
    }

    // ----- stock document headers
    t.push_back(header(
        "Receive", cols({{lng("DocNo")}, party(), head(), pricing(), totals(), flags(), audit()})));
    // The price history asks for the latest receipt not voided at every line.
    t.back().indexes.push_back({"LatestDate", {"Voided", "TranDate"}, false, {}});
    // The header has a single Discount and no tax columns, although IssueDetail does have a Tax
    // per line. It must stay below the statement that adds LatestDate, which goes to whichever
    // table is last.
    t.push_back(header(
        "Issue",
        cols({{lng("DocNo")}, party(), head(), {cur("Discount")}, totals(), flags(), audit()})));
    // There is no party here: a transfer names two locations instead, and its only total is
    // NetTotal. Both location columns are guarded by entries of their own in makeRestrictions.
    t.push_back(header("Transfer",
                       cols({{lng("DocNo"), date("TranDate"), text("Status", 20), text("RefNo", 20),
                              text("LocFrom", 20), text("LocTo", 20), cur("NetTotal")},
                             flags(),
                             audit()})));
    // DocNo is a Counter here, so the database hands out the number. Company has a DocNo column
    // for the other headers built by header(), but none for opening balances.
    t.push_back(header("OpeningBalance",
                       cols({{counter("DocNo")}, party(), head(), totals(), flags(), audit()})));
    // Built without header() because that helper fixes the key as DocNo, while this key is
    // AdjustID; WriteOff below does the same with WriteOffID. Both keys are counters.
    t.push_back(
        Table{"Adjustment",
              cols({{counter("AdjustID"), date("AdjDate"), text("Status", 20), memo("Remarks")},
                    totals(),
                    flags(),
                    audit()}),
              {"AdjustID"},
              {},
              {}});
    t.push_back(Table{
        "WriteOff",
        cols({{counter("WriteOffID"), date("WriteOffDate"), text("Status", 20), memo("Remarks")},
              totals(),
              flags(),
              audit()}),
        {"WriteOffID"},
        {},
        {}});
    // BOM and BOMDetail are the two tables here with declared foreign keys. In each entry the
    // first flag is cascadeUpdate and the second cascadeDelete, so a changed item, unit or
    // location key is carried into this table, while deleting a master row does not delete the
    // BOM. A declared key also refuses an empty string that matches no master row, which the
    // restrictions elsewhere allow.
    t.push_back(
        Table{"BOM",
              cols({{text("BOMID", 20), text("ItemID", 20), text("ItemDesc", 50), text("UOM", 10),
                     text("LocID", 20), date("Date"), text("Status", 20), text("Batch", 20),
                     text("SerialNo", 20), date("ExpDate"), memo("Remarks"), cur("MaterialCost"),
                     cur("LabourCost"), cur("OtherCost"), cur("TotalCost"), lng("IssDocNo"),
                     lng("RecDocNo"), yesno("Voided"), yesno("Report")},
                    audit()}),
              {"BOMID"},
              namedAfterColumns(
                  {"Batch", "ExpDate", "ItemDesc", "ItemID", "LocID", "SerialNo", "Status"}),
              {{"ItemID_BOM_ItemFK", {"ItemID"}, "Item", {"ItemID"}, true, false},
               {"UOM_BOM_UOMFK", {"UOM"}, "UOM", {"UOMID"}, true, false},
               {"LocID_BOM_LocationFK", {"LocID"}, "Location", {"LocID"}, true, false}}});

    // ----- document lines
    for (const char* name : {"QuotationDetail", "SalesDetail", "DODetail", "CashOrderDetail",
                             "InvoiceDetail", "PurchaseDetail", "CNDetail", "DNDetail"}) {
        // PurchaseDetail is in this group too, so its money columns are UPrice, Original_Price and
        // ExtPrice, whereas a receipt's lines use the cost names.
        t.push_back(lines(name, tradeLine(false)));
    }
    t.push_back(lines("ReceiveDetail", tradeLine(true)));
    t.push_back(lines("OpeningBalanceDetail", tradeLine(true)));
    // Follows the cost layout of tradeLine with two differences: there is no Discount$, and
    // StockInKey is added at the end.
    t.push_back(lines(
        "IssueDetail",
        {lng("DocNo"), shrt("Num"), text("LocID", 20), text("ItemID", 20), text("ItemDesc", 50),
         memo("Notes"), text("Batch", 20), text("SerialNo", 20), date("ExpDate"), dbl("Qty"),
         dbl("Factor"), text("UOM", 10), cur("UCost"), cur("Original_Cost"), cur("Discount"),
         cur("Tax"), cur("ExtCost"), yesno("Voided"), lng("StockInKey")}));
    // Lines have no LocID, because both locations stand in the Transfer header. That is why
    // makeRestrictions leaves this table out when it links lines to Location.
    t.push_back(lines("TransferDetail",
                      {lng("DocNo"), shrt("Num"), text("ItemID", 20), text("ItemDesc", 50),
                       memo("Notes"), text("Batch", 20), text("SerialNo", 20), date("ExpDate"),
                       dbl("Qty"), dbl("Factor"), text("UOM", 10), cur("UCost"),
                       cur("Original_Cost"), cur("ExtCost"), yesno("Voided"), lng("StockInKey")}));
    // A receipt's void asks whether a live transfer still names one of its
    // lots.
    t.back().indexes.push_back({"StockInKey", {"StockInKey"}, false, {}});
    // The last argument has to repeat the name of the first column, as it becomes part of the key.
    // The default, DocNo, does not exist in this table.
    t.push_back(lines("AdjustmentDetail", cols({{lng("AdjustID")}, adjustmentLine()}), "AdjustID"));
    t.push_back(
        lines("WriteOffDetail", cols({{lng("WriteOffID")}, adjustmentLine()}), "WriteOffID"));
    // A write-off's void walks the write-offs of its lot.
    t.back().indexes.push_back({"StockInKey", {"StockInKey"}, false, {}});
    // There is no line number and no key, so the same item may stand twice in one BOM. The BOMID
    // key alone cascades deletes: removing a BOM removes its lines, whereas removing an item,
    // location or unit does not. The index on BOMID lets that cascade find the lines without a
    // scan.
    t.push_back(Table{
        "BOMDetail",
        {text("BOMID", 20), text("ItemID", 20), text("ItemDesc", 50), text("LocID", 20), dbl("Qty"),
         dbl("Factor"), text("UOM", 10), memo("Notes"), text("Batch", 20), text("SerialNo", 20),
         date("ExpDate"), cur("UCost"), cur("Original_Cost"), cur("Discount"), cur("Tax"),
         cur("ExtCost"), yesno("Voided")},
        {},
        namedAfterColumns({"Batch", "BOMID", "ExpDate", "ItemDesc", "ItemID", "LocID", "SerialNo"}),
        {{"BOMID_BOMDetail_BOMFK", {"BOMID"}, "BOM", {"BOMID"}, true, true},
         {"ItemID_BOMDetail_ItemFK", {"ItemID"}, "Item", {"ItemID"}, true, false},
         {"LocID_BOMDetail_LocationFK", {"LocID"}, "Location", {"LocID"}, true, false},
         {"UOM_BOMDetail_UOMFK", {"UOM"}, "UOM", {"UOMID"}, true, false}}});

    return t;
}

// Lists who may not be deleted while still in use, giving 70 entries: 8 for totals, prices and
// lots, 27 for lines, 2 for transfers, 20 for units and 13 for contacts. BOM and BOMDetail are
// absent as children because their foreign keys already cover them. Names are plain text here, so
// a renamed column has to be changed here as well.
std::vector<Restriction> makeRestrictions() {
    std::vector<Restriction> r;
    // Parent and child columns are matched by position, so both lists need the same length and
    // order. The index flag defaults to true; the unit entries pass false where an index would not
    // pay.
    const auto add = [&r](const char* parent, QStringList parentCols, const char* child,
                          QStringList childCols, bool index = true) {
        r.push_back({parent, std::move(parentCols), child, std::move(childCols), index});
    };
    // Used by two loops below, for items with locations and for units. A new table of document
    // lines has to be added here to be covered by both.
    const char* itemLines[] = {
        "QuotationDetail",  "SalesDetail",          "DODetail",    "CashOrderDetail",
        "InvoiceDetail",    "PurchaseDetail",       "CNDetail",    "DNDetail",
        "ReceiveDetail",    "OpeningBalanceDetail", "IssueDetail", "TransferDetail",
        "AdjustmentDetail", "WriteOffDetail"};
    for (const char* child : {"Inventory", "PriceSchedule", "StockIn", "StockOut"}) {
        add("Item", {"ItemID"}, child, {"ItemID"});
        add("Location", {"LocID"}, child, {"LocID"});
    }
    for (const char* child : itemLines) {
        add("Item", {"ItemID"}, child, {"ItemID"});
        // Compares the text, since == on two const char* would compare addresses. The exception is
        // needed because TransferDetail has no LocID column, and a check on it would name a column
        // that does not exist.
        if (QLatin1String(child) != QLatin1String("TransferDetail")) {
            add("Location", {"LocID"}, child, {"LocID"});
        }
    }
    // Two separate entries, so a location is held if a transfer names it on either side. One entry
    // with both columns would mean something else: a pair matched together.
    add("Location", {"LocID"}, "Transfer", {"LocFrom"});
    add("Location", {"LocID"}, "Transfer", {"LocTo"});

    // Units are deleted rarely; the check may scan rather than cost every
    // write an index.
    add("UOM", {"UOMID"}, "Item", {"UOM"}, false);
    // The key of Conversion starts with UOMID, so it can already serve this search and a further
    // index would add nothing.
    add("UOM", {"UOMID"}, "Conversion", {"UOMID"}, false);
    // ConvertedUOM is only the second column of that key, which does not help a search by it
    // alone; hence an index of its own.
    add("UOM", {"UOMID"}, "Conversion", {"ConvertedUOM"}, true);
    // PriceSchedule, present in the first loop, is missing here because it has no UOM column.
    for (const char* child : {"Inventory", "StockIn", "StockOut"}) {
        add("UOM", {"UOMID"}, child, {"UOM"}, false);
    }
    // No exception is needed this time, as TransferDetail does have a UOM column.
    for (const char* child : itemLines) {
        add("UOM", {"UOMID"}, child, {"UOM"}, false);
    }

    for (const char* child :
         {"Quotation", "Sales", "DO", "CashOrder", "Invoice", "Purchase", "CN", "DN", "Receive",
          "Issue", "OpeningBalance", "PriceSchedule", "Address"}) {
        // Type and ID have to match together: a document with Type A and ID 100 holds that
        // contact, but not one with Type B and ID 100. StockIn and StockOut also have a Type, yet
        // no ID, so they cannot be listed here.
        add("Contact", {"Type", "ID"}, child, {"Type", "ID"});
    }
    return r;
}

}  // namespace

// The list is built on the first call and then kept until the program ends, so references to it
// and pointers to its tables stay valid. Building it on demand also lets it be used during static
// initialisation, and C++ guarantees that concurrent first calls build it once.
const std::vector<Table>& companyTables() {
    static const std::vector<Table> tables = makeCompanyTables();
    return tables;
}

const std::vector<Restriction>& companyRestrictions() {
    static const std::vector<Restriction> restrictions = makeRestrictions();
    return restrictions;
}

// Each string is also a column name in Users, so renaming one changes the table and not just a
// label. The order sets the order of the columns.
const QStringList& rightsBefore300() {
    static const QStringList rights{
        "Backup",
        "Restore",
        "Mtn_Item",
        "Mtn_Customer",
        "Mtn_Vendor",
        "Mtn_Location",
        "Mtn_UOM",
        "Issue",
        "Receive",
        "Transfer",
        "Process",
        "Quotation",
        "SalesOrder",
        "DeliveryOrder",
        "CashOrder",
        "Invoice",
        "PurchaseOrder",
        "CreditNote",
        "DebitNote",
        "Address",
        "KIT",
        "OpeningBalance",
        "InventoryInfo",
        "PriceSchedule",
        "Adjustment",
        "WriteOff",
        "Preferences",
        "CompanyInfo",
        "VoidTransaction",
        "EraseTransaction",
        "EraseMtn_CustomerRecord",
        "AddMtn_CustomerRecord",
        "EditMtn_CustomerRecord",
        "EraseMtn_VendorRecord",
        "AddMtn_VendorRecord",
        "EditMtn_VendorRecord",
        "EraseMtn_ItemRecord",
        "AddMtn_ItemRecord",
        "EditMtn_ItemRecord",
        "EraseMtn_LocationRecord",
        "AddMtn_LocationRecord",
        "EditMtn_LocationRecord",
        "EraseMtn_UOMRecord",
        "AddMtn_UOMRecord",
        "EditMtn_UOMRecord",
        "EraseMtn_UOMConversion",
        "AddMtn_UOMConversion",
        "PostTransaction",
        "ExportGridData",
        "FieldChooser",
        "Report_Catalog",
        "Report_Barcodes",
        "Report_Labels",
        "Report_StockValuation",
        "Report_StockLedgerCard",
        "Report_Designer",
        "Report_MultiD",
        "Report_ReorderSchedule",
        "Report_Receive",
        "Report_Issue",
        "Report_Transfer",
        "Report_Quotation",
        "Report_SO",
        "Report_DO",
        "Report_CO",
        "Report_Invoice",
        "Report_PO",
        "Report_CN",
        "Report_DN",
        "Report_PriceSch",
        "Report_StockTake",
        "Report_InventoryInfo",
    };
    return rights;
}

// Kept apart from the 72 earlier names so that the added columns can be dealt with on their own. A
// name must not stand in both lists, not even in different case, since SQL would see the same
// column twice.
const QStringList& rights300() {
    static const QStringList rights{
        "BOM",
        "Report_BOM",
        "Report_Adjustment",
        "Report_WriteOff",
        "Report_Opening",
        "PivotTable",
        "MSPivotTable",
        "GlobalCostChange",
        "COMPort",
        "Report_Product_Perf",
        "Report_Business_Perf",
        "Report_XT_Quo",
        "Report_XT_SO",
        "Report_XT_DO",
        "Report_XT_CO",
        "Report_XT_Inv",
        "Report_XT_PO",
        "Report_XT_CN",
        "Report_XT_DN",
        "Report_XT_Rec",
        "Report_XT_Iss",
        "Report_XT_Transfer",
        "Report_XT_BOM",
        "Report_XT_Opening",
        "Report_XT_Adj",
        "Report_XT_WO",
    };
    return rights;
}

// Returns a new list on each call, the earlier rights first: position 0 is Backup and position 72
// is BOM. Appending to the earlier list would therefore shift every right of the later one.
QStringList allRights() {
    return rightsBefore300() + rights300();
}

// Numbers are written out rather than taken from the position, so an entry can be moved without
// changing its ItemID. They run from 1 to 41 without a gap and must stay unique, as ItemID is the
// key of ReportItem. The names point to string literals, so nobody has to free them.
const std::vector<ReportItemSeed>& factoryReports() {
    static const std::vector<ReportItemSeed> reports{
        {1, "Labels"},
        {2, "Catalog"},
        {3, "Barcodes"},
        {4, "Cash Order"},
        {5, "Credit Note"},
        {6, "Debit Note"},
        {7, "Delivery Order"},
        {8, "Invoice"},
        {9, "Purchase Order"},
        {10, "Quotation"},
        {11, "Sales Order"},
        {12, "Issue"},
        {13, "Receive"},
        {14, "Transfer"},
        {15, "Reorder Schedule"},
        {16, "Stock Ledger LIFO-FIFO"},
        {17, "Stock Ledger Weighted Average"},
        {18, "Multi Dimensional Analysis"},
        {19, "Price Schedule"},
        {20, "Stock Take"},
        {21, "Inventory Info"},
        {22, "Stock Valuation"},
        {23, "BOM"},
        {24, "Adjustment"},
        {25, "Write-Off"},
        {26, "Opening Balance"},
        {27, "XTab - Quotation"},
        {28, "XTab - Sales Order"},
        {29, "XTab - Delivery Order"},
        {30, "XTab - Cash Order"},
        {31, "XTab - Invoice"},
        {32, "XTab - Purchase Order"},
        {33, "XTab - Credit Note"},
        {34, "XTab - Debit Note"},
        {35, "XTab - Receive"},
        {36, "XTab - Issue"},
        {37, "XTab - Transfer"},
        {38, "XTab - BOM"},
        {39, "XTab - Opening Balance"},
        {40, "XTab - Adjustment"},
        {41, "XTab - Write-Off"},
    };
    return reports;
}

}  // namespace schema
