/*
 * Keeps what differs between the eight trade documents in one constant table, with a row per kind,
 * and answers questions about a kind from its row. The column arrays come first because the rows
 * refer to them through spans, which take each array's own length, so lists of different sizes fit
 * the same field. Callers get a row by kind or by module number, then hand it to the preference
 * and contact functions, which read its member pointers and its party. Nothing here changes after
 * start-up: settings and the chosen contact type come in as arguments, and the returned rows stay
 * valid for the life of the program.
 */
#include "trade/engine/trade_document_kind.h"

#include "data/reg_settings.h"

#include <array>

namespace {

using C = TradeListColumn;

// ---- list grid columns
constexpr C kInvoiceFirst[] = {
    {"DocNo", "Invoice No"}, {"ID", "Customer ID"},   {"TranDate", "Date"},    {"Status", nullptr},
    {"RefNo", "Ref No"},     {"OrderNo", "Order No"}, {"GrossTotal", "Gross"}, {"NetTotal", "Net"}};
// Same fields as the invoice list, but OrderNo stands ahead of RefNo, so the two cannot share an
// array even apart from the caption of DocNo.
constexpr C kSalesFirst[] = {{"DocNo", "S/O No"},     {"ID", "Customer ID"},   {"TranDate", "Date"},
                             {"Status", nullptr},     {"OrderNo", "Order No"}, {"RefNo", "Ref No"},
                             {"GrossTotal", "Gross"}, {"NetTotal", "Net"}};
// Differs from the invoice list in the caption of DocNo alone; field names and order are the same,
// so a column added to one probably belongs in the other.
constexpr C kCashFirst[] = {{"DocNo", "C/O No"},     {"ID", "Customer ID"}, {"TranDate", "Date"},
                            {"Status", nullptr},     {"RefNo", "Ref No"},   {"OrderNo", "Order No"},
                            {"GrossTotal", "Gross"}, {"NetTotal", "Net"}};
// Six columns, without GrossTotal and NetTotal. This goes with money being false in the delivery
// order's row, and the two have to be changed together.
constexpr C kDeliveryFirst[] = {{"DocNo", "D/O No"},  {"ID", "Customer ID"},
                                {"TranDate", "Date"}, {"Status", nullptr},
                                {"RefNo", "Ref No"},  {"OrderNo", "Order No"}};
// No OrderNo column, in step with the null orderBox, orderColumn and orderLabel in the quotation's
// row.
constexpr C kQuotationFirst[] = {
    {"DocNo", "Quotation No"}, {"ID", "Customer ID"},   {"TranDate", "Date"}, {"Status", nullptr},
    {"RefNo", "Ref No"},       {"GrossTotal", "Gross"}, {"NetTotal", "Net"}};
// YourQuoNo takes the place OrderNo has in the sales lists and is the same field as orderColumn in
// the purchase row. ID is captioned for a vendor because the party of this kind is fixed to
// Vendor.
constexpr C kPurchaseFirst[] = {{"DocNo", "P/O No"},     {"ID", "Vendor ID"},
                                {"TranDate", "Date"},    {"Status", nullptr},
                                {"RefNo", "Ref No"},     {"YourQuoNo", "Your Quotation No"},
                                {"GrossTotal", "Gross"}, {"NetTotal", "Net"}};
// Type is listed here because the party is chosen on each note, so ID alone does not tell a
// customer from a vendor. For the same reason ID keeps its plain field name instead of a customer
// or vendor caption.
constexpr C kCreditFirst[] = {
    {"DocNo", "C/N No"},          {"Type", nullptr},       {"ID", nullptr},
    {"TranDate", "Date"},         {"Status", nullptr},     {"RefNo", "Our Ref No"},
    {"YourRefNo", "Your Ref No"}, {"GrossTotal", "Gross"}, {"NetTotal", "Net"}};
// Matches the credit note's list except for the caption of DocNo.
constexpr C kDebitFirst[] = {
    {"DocNo", "D/N No"},          {"Type", nullptr},       {"ID", nullptr},
    {"TranDate", "Date"},         {"Status", nullptr},     {"RefNo", "Our Ref No"},
    {"YourRefNo", "Your Ref No"}, {"GrossTotal", "Gross"}, {"NetTotal", "Net"}};

// Used by the sales order, delivery order and invoice. The last field has to agree with
// takenByColumn in the rows that use this array, here TakenBy; a kind that stores PreparedBy needs
// the other array.
constexpr C kTakenBySecond[] = {{"Shipment", nullptr},
                                {"Terms", nullptr},
                                {"Attention", nullptr},
                                {"SlsPerson", "Sales Person"},
                                {"TakenBy", "Taken By"}};
// The cash order puts Terms before Shipment; otherwise the columns equal those of the array above.
constexpr C kCashSecond[] = {{"Terms", nullptr},
                             {"Shipment", nullptr},
                             {"Attention", nullptr},
                             {"SlsPerson", "Sales Person"},
                             {"TakenBy", "Taken By"}};
// For the kinds whose takenByColumn is PreparedBy: quotation, purchase order, credit note and
// debit note.
constexpr C kPreparedBySecond[] = {{"Shipment", nullptr},
                                   {"Terms", nullptr},
                                   {"Attention", nullptr},
                                   {"SlsPerson", "Sales Person"},
                                   {"PreparedBy", "Prepared By"}};

// Shared by every kind except the quotation and the delivery order, so an edit here reaches six
// lists. Mind the discount pair: the field Discount holds the percentage and Discount$ the amount,
// as their captions show. Fields with a null caption appear under their own names.
constexpr C kHidden[] = {{"Remarks", nullptr},
                         {"Discount", "Discount %"},
                         {"Discount$", "Discount"},
                         {"ShpCost", "Shipment & Handling"},
                         {"ApplyTax1", "Apply Tax 1"},
                         {"Tax1", "Tax 1"},
                         {"Tax1%", "Tax 1 %"},
                         {"ApplyTax2", "Apply Tax 2"},
                         {"Tax2", "Tax 2"},
                         {"Tax2%", "Tax 2 %"},
                         {"Voided", nullptr},
                         {"ShowDelAdd", "Show Delivery Address"},
                         {"DeliveryAddType", "Delivery Address"},
                         {"BillingAddType", "Billing Address"},
                         {"Inst", "Instruction"},
                         {"CreatedBy", "Created By"},
                         {"CreatedAt", "Created At"}};
// The quotation's list was laid out with two shorter captions.
constexpr C kQuotationHidden[] = {{"Remarks", nullptr},
                                  {"Discount", "Discount %"},
                                  {"Discount$", "Discount"},
                                  {"ShpCost", "Shipment & Handling"},
                                  {"ApplyTax1", "Apply Tax 1"},
                                  {"Tax1", "Tax 1"},
                                  {"Tax1%", "Tax 1%"},
                                  {"ApplyTax2", "Apply Tax 2"},
                                  {"Tax2", "Tax 2"},
                                  {"Tax2%", "Tax 2 %"},
                                  {"Voided", nullptr},
                                  {"ShowDelAdd", "Show Delivery Add"},
                                  {"DeliveryAddType", "Delivery Address"},
                                  {"BillingAddType", "Billing Address"},
                                  {"Inst", "Instruction"},
                                  {"CreatedBy", "Created By"},
                                  {"CreatedAt", "Created At"}};
// The delivery order carries no money, so its list offers no money column.
constexpr C kDeliveryHidden[] = {{"Remarks", nullptr},
                                 {"Voided", nullptr},
                                 {"ShowDelAdd", "Show Delivery Address"},
                                 {"DeliveryAddType", "Delivery Address"},
                                 {"BillingAddType", "Billing Address"},
                                 {"Inst", "Instruction"},
                                 {"CreatedBy", "Created By"},
                                 {"CreatedAt", "Created At"}};

using K = TradeDocumentKind;
using P = TradeParty;
using R = TRegEdit;

// One row per kind, its fields in the order of TradeDocumentKindInfo; kept
// a row per group of fields so the kinds can be read side by side.
// clang-format off
const std::array<TradeDocumentKindInfo, 8> kKinds = {{
    {K::Quotation, "TfrmQuotation", "Quotation", 22, "Quotation", "QuotationDetail",
     "dxdbgQuotation", "dxdbgQuotationDetail", "edQuoNo", "Quotation N&o :", "Quotation No", 14, 17,
     nullptr, nullptr, nullptr, "PreparedBy", "Prepared &By :", "Ref N&o :",
     "Customer &ID :", "lblCustomerName", true,
     "QuoDocNo", "QuoPre", "Quotation",
     &R::Quo_DelAddr, &R::Quo_Issue, nullptr, &R::Quo_HisPrice, 61, 35, P::Customer,
     "Quotation", "PtdQuoQ", "PtdQuoV", false,
     // The quotation shares the sales order's lot-pick layout.
     "Documents\\Quotation", "Documents\\Offset\\Sales Order",
     kQuotationFirst, kPreparedBySecond, kQuotationHidden},
    {K::SalesOrder, "TfrmSalesOrder", "Sales Order", 19, "Sales", "SalesDetail",
     "dxdbgSalesOrder", "dxdbgSalesDetail", "edSlsNo", "Sales Order N&o :", "S/O No", 15, 18,
     "edOrdNo", "OrderNo", "Order &No. :", "TakenBy", "Taken &By :", "Ref N&o :",
     "Customer &ID :", "lblCustomerName", true,
     "SlsDocNo", "SlsPre", "SalesOrder",
     &R::SO_DelAddr, &R::SO_Issue, nullptr, &R::SO_HisPrice, 62, 36, P::Customer,
     "Sales Order", "PtdSlsQ", "PtdSlsV", false,
     "Documents\\Sales Order", "Documents\\Offset\\Sales Order",
     kSalesFirst, kTakenBySecond, kHidden},
    {K::DeliveryOrder, "TfrmDeliveryOrder", "Delivery Order", 21, "DO", "DODetail",
     "dxdbgDeliveryOrder", "dxdbgDODetail", "edDelNo", "D/O N&o :", "D/O No", 12, 19,
     "edOrdNo", "OrderNo", "Order &No :", "TakenBy", "Taken &By :", "Ref N&o :",
     "Customer &ID :", "lblCustomerName", false,
     "DelDocNo", "DelPre", "DeliveryOrder",
     // No price history: delivery orders carry no prices.
     &R::DO_DelAddr, &R::DO_Issue, nullptr, nullptr, 63, 37, P::Customer,
     "Delivery Order", "PtdDelQ", "PtdDelV", false,
     "Documents\\Delivery Order", "Documents\\Offset\\Delivery Order",
     kDeliveryFirst, kTakenBySecond, kDeliveryHidden},
    {K::CashOrder, "TfrmCashOrder", "Cash Order", 23, "CashOrder", "CashOrderDetail",
     "dxdbgCashOrder", "dxdbgCashOrderDetail", "edCashNo", "Cash Order N&o :", "C/O No", 13, 20,
     "edOrdNo", "OrderNo", "Order &No :", "TakenBy", "Taken &By :", "Ref N&o :",
     "Customer &ID :", "lblCustomerName", true,
     "CashDocNo", "CashPre", "CashOrder",
     &R::CO_DelAddr, &R::CO_Issue, nullptr, &R::CO_HisPrice, 60, 34, P::Customer,
     "Cash Order", "PtdCashQ", "PtdCashV", false,
     "Documents\\Cash Order", "Documents\\Offset\\Cash Order",
     kCashFirst, kCashSecond, kHidden},
    {K::Invoice, "TfrmInvoice", "Invoice", 9, "Invoice", "InvoiceDetail",
     "dxdbgInvoice", "dxdbgInvoiceDetail", "edInvNo", "Invoice N&o :", "Invoice No", 8, 21,
     "edOrdNo", "OrderNo", "Order &No. :", "TakenBy", "Taken &By :", "Ref N&o :",
     "Customer &ID :", "lblCustomerName", true,
     "InvDocNo", "InvPre", "Invoice",
     &R::Inv_DelAddr, &R::Inv_Issue, nullptr, &R::Inv_HisPrice, 59, 33, P::Customer,
     "Invoice", "PtdInvQ", "PtdInvV", false,
     "Documents\\Invoice", "Documents\\Offset\\Invoice",
     kInvoiceFirst, kTakenBySecond, kHidden},
    {K::PurchaseOrder, "TfrmPurchaseOrder", "Purchase Order", 20, "Purchase", "PurchaseDetail",
     "dxdbgPurchaseOrder", "dxdbgPurchaseDetail", "edPurNo", "P/O N&o :", "P/O No", 11, 22,
     "edYourQuoNo", "YourQuoNo", "Quotation &No :", "PreparedBy", "Prepared &By :", "Ref N&o :",
     "Vendor &ID :", "lblCustomerName", true,
     "PurDocNo", "PurPre", "PurchaseOrder",
     // Never in issue mode: what it buys is received, not issued.
     &R::PO_DelAddr, nullptr, &R::PO_Receive, &R::PO_HisPrice, 64, 38, P::Vendor,
     "Purchase Order", "PtdPurQ", "PtdPurV", true,
     "Documents\\Purchase Order", "Documents\\Offset\\Purchase Order",
     kPurchaseFirst, kPreparedBySecond, kHidden},
    {K::CreditNote, "TfrmCreditNote", "Credit Note", 24, "CN", "CNDetail",
     "dxdbgCreditNote", "dxdbgCNDetail", "edCreNo", "C/N N&o :", "C/N No", 16, 23,
     "edYourRefNo", "YourRefNo", "Your Ref &No :", "PreparedBy", "Prepared &By :", "Our Ref N&o :",
     "&ID :", "lblTargetName", true,
     "CNDocNo", "CNPre", "CreditNote",
     &R::CN_DelAddr, &R::CN_Issue, &R::CN_Receive, &R::CN_HisPrice, 65, 39, P::PerDocument,
     "Credit Note", "PtdCNQ", "PtdCNV", false,
     "Documents\\Credit Note", "Documents\\Offset\\Credit Note",
     kCreditFirst, kPreparedBySecond, kHidden},
    {K::DebitNote, "TfrmDebitNote", "Debit Note", 25, "DN", "DNDetail",
     "dxdbgDebitNote", "dxdbgDNDetail", "edDebNo", "D/N N&o :", "D/N No", 17, 24,
     "edYourRefNo", "YourRefNo", "Your Ref &No :", "PreparedBy", "Prepared &By :", "Our Ref N&o. :",
     "&ID :", "lblTargetName", true,
     "DNDocNo", "DNPre", "DebitNote",
     &R::DN_DelAddr, &R::DN_Issue, &R::DN_Receive, &R::DN_HisPrice, 66, 40, P::PerDocument,
     "Debit Note", "PtdDNQ", "PtdDNV", false,
     "Documents\\Debit Note", "Documents\\Offset\\Debit Note",
     kDebitFirst, kPreparedBySecond, kHidden},
}};
// clang-format on

}  // namespace

// For callers that go through all kinds. The span refers to the table itself and copies nothing,
// so the address of an element may be kept.
std::span<const TradeDocumentKindInfo> TradeKinds() {
    return kKinds;
}

// Finds the row by position, without comparing the kind stored in it. The rows must therefore stay
// in the order of the enum, and a new enumerator needs its row at the same place. The argument
// must be one of the eight enumerators, since the index is not range-checked.
const TradeDocumentKindInfo& TradeKind(TradeDocumentKind kind) {
    // Invoice is the fifth enumerator, value 4, so this reads kKinds[4], the row with module 9.
    return kKinds[static_cast<std::size_t>(kind)];
}

// Searches instead of indexing because module numbers follow neither the row order nor an unbroken
// range: the rows run 22, 19, 21, 23, 9, 20, 24, 25. Module 20 is thus found at the sixth row, the
// purchase order.
const TradeDocumentKindInfo* TradeKindOfModule(int module) {
    // Bound by reference so that the address returned below is that of the table row; a copy would
    // be gone once the loop moved on.
    for (const auto& k : kKinds) {
        // Compares the form's module only. printView and criteriaModule are separate numbers, so
        // passing an invoice's 59 or 33 finds nothing.
        if (k.module == module) {
            return &k;
        }
    }
    // A number that belongs to no trade document ends here, so callers must test the result before
    // using it.
    return nullptr;
}

// Lets callers pass a preference member straight from a kind's row without first asking whether
// the kind has it.
bool TradePreference(const TRegEdit& settings, bool TRegEdit::*pref) {
    // The null test has to come first: && stops there, and reading through a null member pointer
    // is undefined behaviour.
    return pref != nullptr && settings.*pref;
}

// Looks at the issue preference alone. The credit and debit notes also have a receive preference,
// which has no say in this result.
bool TradeOffsetMode(const TradeDocumentKindInfo& kind, const TRegEdit& settings) {
    return TradePreference(settings, kind.issuePreference);
}

// Depends on the party and not on the kind, so a new kind gets its filter from its row with no
// change here.
QString TradeContactFilter(const TradeDocumentKindInfo& kind) {
    switch (kind.party) {
        case TradeParty::Customer:
            return QStringLiteral("Type = 'C'");
        case TradeParty::Vendor:
            return QStringLiteral("Type = 'V'");
        // Leaves the switch for the empty result below. With no default label, a compiler that
        // checks enum switches can point out a party added later.
        case TradeParty::PerDocument:
            break;
    }
    return QString();
}

// typeIndex counts only for a PerDocument kind. An invoice gives C even when 1 is passed, while a
// credit note gives C for 0 and V for 1.
QString TradeContactType(const TradeDocumentKindInfo& kind, int typeIndex) {
    switch (kind.party) {
        case TradeParty::Customer:
            return QStringLiteral("C");
        case TradeParty::Vendor:
            return QStringLiteral("V");
        case TradeParty::PerDocument:
            break;
    }
    // Tested before the choice below, which would otherwise turn -1, nothing chosen, into a
    // vendor. It is also what a PerDocument kind gets when the caller leaves out the index.
    if (typeIndex < 0) {
        return QString();
    }
    return typeIndex == 0 ? QStringLiteral("C") : QStringLiteral("V");
}
