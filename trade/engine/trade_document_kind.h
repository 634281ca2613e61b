#pragma once

// The eight trade documents are one form and one engine; what tells one
// kind from another lives in the table behind TradeKind, so a rule mended
// once is mended for all eight. Nothing outside this table tests the kind.

#include <QString>

#include <span>

class TRegEdit;

// In the order of the Reference tab's document list.
enum class TradeDocumentKind {
    Quotation,
    SalesOrder,
    DeliveryOrder,
    CashOrder,
    Invoice,
    PurchaseOrder,
    CreditNote,
    DebitNote,
};

// One column of a list grid: the header field and its caption (nullptr:
// the grid shows the field name).
struct TradeListColumn {
    const char* field;
    const char* caption;
};

// Which side of the business a document stands on.
enum class TradeParty {
    Customer,     // contact type "C"
    Vendor,       // contact type "V"
    PerDocument,  // chosen on each document through cbType
};

struct TradeDocumentKindInfo {
    TradeDocumentKind kind;
    // ---- identity and layout
    const char* className;     // "TfrmInvoice"
    const char* caption;       // "Invoice": header caption, report title, layout key
    int module;                // 9
    const char* headerTable;   // "Invoice"
    const char* detailTable;   // "InvoiceDetail"
    const char* listGrid;      // "dxdbgInvoice"
    const char* lineGrid;      // "dxdbgInvoiceDetail"
    const char* numberBox;     // "edInvNo"
    const char* numberLabel;   // "Invoice N&o :"
    const char* docNoCaption;  // "Invoice No"
    int image;                 // index into the side bar's small images
    int statusGroup;           // Lookup group of cbStatus
    // The order-number box of Order Info and its column; nullptr where the
    // kind has none (quotation).
    const char* orderBox;          // "edOrdNo", "edYourQuoNo", "edYourRefNo"
    const char* orderColumn;       // "OrderNo", "YourQuoNo", "YourRefNo"
    const char* orderLabel;        // "Order &No. :"
    const char* takenByColumn;     // "TakenBy" or "PreparedBy" (both from cbTakenBy)
    const char* takenByLabel;      // "Taken &By :", "Prepared &By :"
    const char* refLabel;          // "Ref N&o :", "Our Ref N&o :"
    const char* contactLabel;      // "Customer &ID :", "Vendor &ID :", "&ID :"
    const char* contactNameLabel;  // "lblCustomerName", "lblTargetName"
    bool money;  // false: the delivery order, which carries no prices, taxes or totals
    // ---- numbering, rights, preferences, output
    const char* counterColumn;  // Company counter: "InvDocNo"
    const char* prefixColumn;   // Company prefix: "InvPre"
    const char* right;          // document right, named like the Users column
    // Preferences of TRegEdit; nullptr where the kind reads none.
    bool TRegEdit::*delAddrPreference;  // Inv_DelAddr
    bool TRegEdit::*issuePreference;    // Inv_Issue: issue (offset) mode
    bool TRegEdit::*receivePreference;  // PO_Receive, CN_Receive, DN_Receive
    bool TRegEdit::*historyPreference;  // Inv_HisPrice
    int printView;                      // 59
    int criteriaModule;                 // 33
    TradeParty party;
    const char* kindNoun;  // "Invoice" in the kind's own messages
    // Period columns of Inventory and the value column of Contact.
    const char* periodQtyColumn;    // "PtdInvQ"
    const char* periodValueColumn;  // "PtdInvV" (Inventory and Contact)
    bool vendorPrices;              // lots picked at vendor prices (the purchase order); the
                                    // per-document kinds follow the chosen party instead
    // ---- registry layout keys, below the program's settings root
    const char* layoutKey;        // "Documents\Invoice"
    const char* offsetLayoutKey;  // "Documents\Offset\Invoice"
    // ---- list grid columns
    std::span<const TradeListColumn> listFirstRow;
    std::span<const TradeListColumn> listSecondRow;
    std::span<const TradeListColumn> listHidden;  // offered by the field chooser
};

// Every kind, in TradeDocumentKind order.
std::span<const TradeDocumentKindInfo> TradeKinds();
// The kind's row; every kind has one.
const TradeDocumentKindInfo& TradeKind(TradeDocumentKind kind);
// The kind whose form is `module` (9, 19 to 25), or nullptr.
const TradeDocumentKindInfo* TradeKindOfModule(int module);

// The preference `pref` of `settings`; false where the kind has none.
bool TradePreference(const TRegEdit& settings, bool TRegEdit::*pref);

// Offset (issue) mode on entering the kind: its issue preference, so the
// purchase order, which has none, never issues.
bool TradeOffsetMode(const TradeDocumentKindInfo& kind, const TRegEdit& settings);

// The filter put on the contact table on entry: "Type = 'C'" or
// "Type = 'V'"; empty for the kinds whose party is chosen per document.
QString TradeContactFilter(const TradeDocumentKindInfo& kind);

// The contact type of a party: "C" or "V"; for a kind that chooses per
// document, from the position of cbType (0 "Customer", any other "Vendor",
// -1 none chosen gives "").
QString TradeContactType(const TradeDocumentKindInfo& kind, int typeIndex = -1);
