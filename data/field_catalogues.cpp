/*
 * Builds the lists of table columns and their readable labels once and hands them out by
 * reference. Each list is put together from parts, some written out on the spot and some shared by
 * several trade documents, which one helper joins in order and turns into Qt strings. A lookup by
 * component name searches the finished lists and returns a pointer into them. Nothing changes the
 * lists after the first call, so references and pointers to them stay good until the program shuts
 * down.
 */
#include "data/field_catalogues.h"

#include <initializer_list>
#include <tuple>
#include <utility>

namespace {

using Pair = std::pair<const char*, const char*>;  // column, label (nullptr: the column name)
using Pairs = std::vector<Pair>;

// Joins the parts in the order given, which is the order of the finished list. Nothing filters
// duplicates, so a column standing in two parts of one call would be listed twice. In the calls
// below the outermost braces hold the parts, the next pair is one part, and the innermost is a
// column with its label.
std::vector<CatalogueField> fields(std::initializer_list<Pairs> parts) {
    std::vector<CatalogueField> result;
    for (const Pairs& part : parts) {
        for (const auto& [name, label] : part) {
            const QString n = QString::fromUtf8(name);
            // {"Status", nullptr} gives "Status" as both name and label, while {"RefNo", "Ref.
            // No"} keeps the two apart. The pointer is tested before the conversion because
            // fromUtf8 turns a null pointer into an empty string, which would leave the field
            // without a label.
            result.push_back({n, label ? QString::fromUtf8(label) : n});
        }
    }
    return result;
}

// The trade documents share most of their fields; what differs is the
// number's label and the fields around who wrote the document.
Pairs tradeOpening(const char* docNoLabel) {
    // The label is held here as a bare pointer until fields() copies its text, so it has to
    // outlive that call; the callers pass literals.
    return {{"DocNo", docNoLabel}, {"ID", nullptr},        {"TranDate", "Date"},
            {"Status", nullptr},   {"RefNo", "Ref. No"},   {"Shipment", nullptr},
            {"Terms", nullptr},    {"Attention", nullptr}, {"SlsPerson", "Sales Person"}};
}

// Kept apart from the money part so that tblDO can take the one without the other.
Pairs tradeInstructions() {
    return {{"Inst", "Delivery Instruction"}, {"Remarks", nullptr}};
}

// The bare names do not follow one pattern: Discount is labelled as the percentage and Discount$
// as the amount, but for the taxes it is Tax1% that carries the percent label. A column such as
// Tax1% also has to be quoted in SQL, where a bare % is an operator.
Pairs tradeMoney() {
    return {{"GrossTotal", "Gross Total"},
            {"NetTotal", "Net Total"},
            {"ShpCost", "Shipment & Handling"},
            {"ApplyTax1", "Apply Tax 1"},
            {"ApplyTax2", "Apply Tax 2"},
            {"Discount", "Discount %"},
            {"Discount$", "Discount $"},
            {"Tax1", "Tax 1"},
            {"Tax1%", "Tax 1 %"},
            {"Tax2", "Tax 2"},
            {"Tax2%", "Tax 2 %"}};
}

// Voided closes this part, and the trade documents pass the part last, so that Voided ends their
// lists as it ends those written out in full.
Pairs tradeAddresses() {
    return {{"BillingAddType", "Billing Address Type"},
            {"BillingAddr", "Billing Address"},
            {"DeliveryAddType", "Delivery Address Type"},
            {"DeliveryAddr", "Delivery Address"},
            {"Voided", nullptr}};
}

// For the sales order, delivery order, cash order and invoice. The other trade documents use
// preparedBy() in the same place and have no OrderNo.
Pairs takenBy() {
    return {{"TakenBy", "Taken By"}, {"OrderNo", "Order No"}};
}

Pairs preparedBy() {
    return {{"PreparedBy", "Prepared By"}};
}

// The order of the add() calls is the order callers see in fieldCatalogues().
std::vector<FieldCatalogue> makeCatalogues() {
    std::vector<FieldCatalogue> c;
    const auto add = [&c](const char* component, const char* table,
                          std::vector<CatalogueField> list) {
        // The list arrives by value and is moved on, so the strings made by fields() are not
        // copied again.
        c.push_back({QString::fromLatin1(component), QString::fromLatin1(table), std::move(list)});
    };

    // IssDocNo and RecDocNo are columns of BOM here; the Company row has counters of the same
    // names, which are something else.
    add("tblBOM", "BOM",
        fields({{{"BOMID", "BOM ID"},
                 {"ItemID", "Item ID"},
                 {"ItemDesc", "Item Description"},
                 {"UOM", "Unit"},
                 {"LocID", "Location"},
                 {"Date", nullptr},
                 {"Status", nullptr},
                 {"Batch", nullptr},
                 {"SerialNo", "Serial No"},
                 {"ExpDate", "Exp. Date"},
                 {"Remarks", nullptr},
                 {"MaterialCost", "Material Cost"},
                 {"LabourCost", "Labour Cost"},
                 {"OtherCost", "Other Cost"},
                 {"TotalCost", "Total Cost"},
                 {"IssDocNo", "Issue No"},
                 {"RecDocNo", "Receipt No"},
                 {"Voided", nullptr}}}));
    add("tblAdj", "Adjustment",
        fields({{{"AdjustID", "Adjustment ID"},
                 {"AdjDate", "Adjustment Date"},
                 {"Status", nullptr},
                 {"Remarks", nullptr},
                 {"Voided", nullptr}}}));
    add("tblWO", "WriteOff",
        fields({{{"WriteOffID", "Write-Off ID"},
                 {"WriteOffDate", "Write-Off Date"},
                 {"Status", nullptr},
                 {"Remarks", nullptr},
                 {"Voided", nullptr}}}));
    // The number column is DocNo in several tables but is labelled for each one, "Doc. No" here
    // and "Issue No" or "Transfer No" below, so a label does not identify a column across lists.
    add("tblOpening", "OpeningBalance",
        fields({{{"DocNo", "Doc. No"},
                 {"Type", nullptr},
                 {"ID", nullptr},
                 {"TranDate", "Date"},
                 {"Status", nullptr},
                 {"RefNo", "Ref. No"},
                 {"NetTotal", "Net Total"},
                 {"Voided", nullptr}}}));
    add("tblIssue", "Issue",
        fields({{{"DocNo", "Issue No"},
                 {"Type", nullptr},
                 {"ID", nullptr},
                 {"TranDate", "Date"},
                 {"Status", nullptr},
                 {"RefNo", "Ref. No"},
                 {"Voided", nullptr}}}));
    add("tblTransfer", "Transfer",
        fields({{{"DocNo", "Transfer No"},
                 {"TranDate", "Date"},
                 {"Status", nullptr},
                 {"RefNo", "Ref. No"},
                 {"LocFrom", "From"},
                 {"LocTo", "To"},
                 {"Voided", nullptr}}}));
    // The fields from GrossTotal to Tax2% repeat tradeMoney() with the same labels and order, but
    // are written out here. A change to that part does not reach this list and has to be made in
    // both places.
    add("tblReceive", "Receive",
        fields({{{"DocNo", "Receipt No"},
                 {"Type", nullptr},
                 {"ID", nullptr},
                 {"TranDate", "Date"},
                 {"Status", nullptr},
                 {"RefNo", "Ref. No"},
                 {"GrossTotal", "Gross Total"},
                 {"NetTotal", "Net Total"},
                 {"ShpCost", "Shipment & Handling"},
                 {"ApplyTax1", "Apply Tax 1"},
                 {"ApplyTax2", "Apply Tax 2"},
                 {"Discount", "Discount %"},
                 {"Discount$", "Discount $"},
                 {"Tax1", "Tax 1"},
                 {"Tax1%", "Tax 1 %"},
                 {"Tax2", "Tax 2"},
                 {"Tax2%", "Tax 2 %"},
                 {"Voided", nullptr}}}));

    add("tblQuotation", "Quotation",
        fields({tradeOpening("Quotation No"), preparedBy(), tradeInstructions(), tradeMoney(),
                tradeAddresses()}));
    add("tblSales", "Sales",
        fields({tradeOpening("S/O No"), takenBy(), tradeInstructions(), tradeMoney(),
                tradeAddresses()}));
    // A delivery order carries no prices or totals in its header, so its
    // catalogue offers none: a condition on them could not be run.
    add("tblDO", "DO",
        fields({tradeOpening("D/O No"), takenBy(), tradeInstructions(), tradeAddresses()}));
    add("tblCO", "CashOrder",
        fields({tradeOpening("C/O No"), takenBy(), tradeInstructions(), tradeMoney(),
                tradeAddresses()}));
    add("tblInvoice", "Invoice",
        fields({tradeOpening("Invoice No"), takenBy(), tradeInstructions(), tradeMoney(),
                tradeAddresses()}));
    // YourQuoNo is a part with a single field, put between two shared parts to give it its place
    // in the list.
    add("tblPO", "Purchase",
        fields({tradeOpening("P/O No"),
                preparedBy(),
                {{"YourQuoNo", "Your Quotation No"}},
                tradeInstructions(),
                tradeMoney(),
                tradeAddresses()}));
    // Both elements deduce to a tuple of three const char*, which lets the braces form a list the
    // loop can walk. An element with another type in it would not compile.
    for (const auto& [component, table, label] :
         {std::tuple{"tblCN", "CN", "C/N No"}, std::tuple{"tblDN", "DN", "D/N No"}}) {
        // The opening fields are written out instead of coming from tradeOpening(), because Type
        // stands between DocNo and ID, and YourRefNo follows RefNo. An addition to tradeOpening()
        // is therefore not picked up here.
        add(component, table,
            fields({{{"DocNo", label},
                     {"Type", nullptr},
                     {"ID", nullptr},
                     {"TranDate", "Date"},
                     {"Status", nullptr},
                     {"RefNo", "Ref. No"},
                     {"YourRefNo", "Your Ref. No"},
                     {"Shipment", nullptr},
                     {"Terms", nullptr},
                     {"Attention", nullptr},
                     {"SlsPerson", "Sales Person"}},
                    preparedBy(),
                    tradeInstructions(),
                    tradeMoney(),
                    tradeAddresses()}));
    }

    // The question mark belongs to the label alone: the column behind "Perishable?" is plain
    // Perishable.
    add("tblItem", "Item",
        fields({{{"ItemID", "Item ID"},
                 {"ItemDesc", "Description"},
                 {"UOM", "Unit"},
                 {"Discontinue", "Discontinue?"},
                 {"BOMContainer", "BOM Container?"},
                 {"PurDiscount", "Purchase Discount %"},
                 {"PurTax", "Purchase Tax %"},
                 {"SlsDiscount", "Sales Discount %"},
                 {"SlsTax", "Sales Tax %"},
                 {"ProfitMargin", "Profit Margin %"},
                 {"UCost", "Unit Cost"},
                 {"UPrice", "Unit Price"},
                 {"PriceAlias", "Price Alias"},
                 {"StkType", "Stock Type"},
                 {"Category", nullptr},
                 {"Class", nullptr},
                 {"ProductGroup", "Group"},
                 {"BarcodeNo", "Barcode No"},
                 {"BarcodeType", "Barcode Type"},
                 {"ReadableBarcodeNo", "Print Readable?"},
                 {"Weight", nullptr},
                 {"Height", nullptr},
                 {"Width", nullptr},
                 {"Length", nullptr},
                 {"Perishable", "Perishable?"},
                 {"BalQty", "Balance"},
                 {"Voided", nullptr}}}));
    // The sales person is SalesPerson in this table but SlsPerson in the trade documents, though
    // both are labelled "Sales Person". A field name cannot be carried over from one list to the
    // other.
    add("tblContact", "Contact",
        fields({{{"Type", nullptr},
                 {"ID", nullptr},
                 {"Name", nullptr},
                 {"AddType", "Address Type"},
                 {"Phone1", "Tel 1"},
                 {"Phone2", "Tel 2"},
                 {"Fax", nullptr},
                 {"Contact", nullptr},
                 {"Email", nullptr},
                 {"Web", nullptr},
                 {"Shipment", nullptr},
                 {"PriceSchedule", "Price Schedule"},
                 {"CreditLimit", "Credit Limit"},
                 {"Discount", "Discount %"},
                 {"Terms", "Terms Type"},
                 {"BussType", "Business Type"},
                 {"SalesPerson", "Sales Person"},
                 {"Region", nullptr},
                 {"Voided", nullptr}}}));
    return c;
}

}  // namespace

const std::vector<FieldCatalogue>& fieldCatalogues() {
    // Built on the first call; the language makes that initialisation happen once even when
    // threads call together.
    static const std::vector<FieldCatalogue> catalogues = makeCatalogues();
    return catalogues;
}

// Matches the component and not the table, in any letter case: "TBLPO" finds tblPO, while
// "Purchase" finds nothing. The pointer aims into the static list, so the caller must not delete
// it.
const FieldCatalogue* findFieldCatalogue(const QString& component) {
    for (const FieldCatalogue& c : fieldCatalogues()) {
        if (c.component.compare(component, Qt::CaseInsensitive) == 0) {
            return &c;
        }
    }
    return nullptr;
}
