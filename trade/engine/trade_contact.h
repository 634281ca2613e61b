#pragma once

// The contact of a trade document without its widgets: what choosing a
// contact fills (name, discount, terms, sales person, attention, ship-via),
// the price context the line engine prices later lines with, the billing
// and delivery address lists and texts, and the customer-or-vendor switch
// of credit and debit notes. Each handler of the form collects what it
// has, calls one routine here and shows what comes back:
//
//   rxdblkContactChange -> ContactChanged   (then ApplyPriceContext)
//   cbDelAddChange      -> AddressMemoText  (for cbDelAdd or cbBillingAdd)
//   chkDelAddClick      -> DeliveryBoxClicked
//   cbTypeChange        -> TypeChanged      (then clears the picker)
//   New                 -> NewDocumentPriceContext
//
// Every value reaches SQL as a bound parameter; letter case is ignored in
// contact IDs and address names as the columns compare them.

#include "platform/db/currency.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace db {
class Connection;
}
class TLineEngine;
struct TAddress;
struct TradeDocumentKindInfo;

// The chosen contact's columns that a document takes over.
struct TradeContactDefaults {
    QString Name;           // the name label (lblCustomerName or lblTargetName)
    db::Currency Discount;  // ceDisc
    QString Terms;          // cbTerms
    QString SalesPerson;    // cbSlsPerson
    QString Attention;      // cbAttention, from the contact person (Contact.Contact)
    QString Shipment;       // cbShipment
    int PriceSchedule = 0;  // the price level: 0 item prices, 1 to 4 a schedule column
};
// From the chosen contact's row; `field` gives one of its columns by name
// (the lookup combo's value(), or a data set's current row).
TradeContactDefaults ContactDefaultsOf(const std::function<QVariant(const QString&)>& field);

// What the line engine prices the lines entered from now on with.
struct TradePriceContext {
    int PriceLevel = 0;
    QString PriceContactType;  // "C", "V", or empty while a credit or debit note has no party
    QString PriceContactID;    // the contact's ID while the level is not 0, else empty
    bool operator==(const TradePriceContext&) const = default;
};
void ApplyPriceContext(TLineEngine& engine, const TradePriceContext& context);
// New: level 0, no contact, the kind's party type (empty for the kinds
// that choose their party per document until cbTypeChange sets it).
TradePriceContext NewDocumentPriceContext(const TradeDocumentKindInfo& kind);

// The contact's addresses as the two pick lists hold them: the address
// names in AddType order, and the positions of the mailing (billing) and
// shipping (delivery) address, -1 where none is flagged.
struct TradeAddressLists {
    QStringList Types;
    int BillingAddIndex = -1;
    int DelAddIndex = -1;
    bool operator==(const TradeAddressLists&) const = default;
};
struct TradeAddressRow {
    QString AddType;
    bool Mailing = false;
    bool Shipping = false;
};
// The lists of rows in the order given; a later flagged row overrides an
// earlier one.
TradeAddressLists AddressListsOf(const std::vector<TradeAddressRow>& rows);
// The lists of the contact `contactId` of party type "C" or "V", read from
// the company file. Empty for an empty type or ID.
TradeAddressLists ReadAddressLists(db::Connection& company, const QString& partyType,
                                   const QString& contactId);

// An address as the memo shows it: Add1; Add2; Zip and City on one line;
// State; Country, each trimmed and left out when empty, one a line.
QString AddressText(const TAddress& address);
// cbDelAddChange: the text of the contact's address named `listText`
// (trimmed, letter case ignored); empty when the contact has none of that
// name, so a typed name that matches nothing leaves the memo blank.
QString AddressMemoText(db::Connection& company, const QString& partyType, const QString& contactId,
                        const QString& listText);

// rxdblkContactChange: what the form passes.
struct TradeContactInput {
    const TradeDocumentKindInfo* Kind = nullptr;
    int TypeIndex = -1;  // cbType's position, read by the kinds that choose their party
    QString ContactID;   // the picker's value, empty when none is chosen
    std::optional<TradeContactDefaults> Contact;  // the chosen contact's row
    bool DeliveryTicked = false;                  // chkDelAdd
};
// ... and what it shows.
struct TradeContactChange {
    bool ShowName = false;
    QString Name;
    // Written into ceDisc, whose handler then moves amount and net; unset
    // leaves the percentage as it stands (a cleared contact on the kinds
    // of a fixed party, a contact whose discount is below 0).
    std::optional<db::Currency> DiscPercent;
    // Why the contact's discount was not taken (ContactDiscountRefusal);
    // empty when it was. The form tells it on a new document.
    QString DiscountRefusal;
    QString Terms, SalesPerson, Attention, Shipment;  // the four combos' texts
    TradePriceContext Price;
    TradeAddressLists Lists;     // the items of both pick lists, and the two indexes
    int DeliverySelection = -1;  // cbDelAdd: DelAddIndex while the delivery box is ticked
    int BillingSelection = -1;   // cbBillingAdd: BillingAddIndex
    QString DeliveryMemo;        // mmAddress
    QString BillingMemo;         // mmBillingAdd
};
TradeContactChange ContactChanged(db::Connection& company, const TradeContactInput& input);

// chkDelAddClick, given the lists the contact change left.
struct TradeDeliveryBox {
    bool ListEnabled = false;   // cbDelAdd enabled and white, else disabled and button-face grey
    int Selection = -1;         // cbDelAdd's position
    bool MemoEditable = false;  // mmAddress editable, white and a tab stop; else read-only, grey
    QString Memo;               // mmAddress
};
TradeDeliveryBox DeliveryBoxClicked(db::Connection& company, const QString& partyType,
                                    const QString& contactId, const TradeAddressLists& lists,
                                    bool ticked);

// cbTypeChange of credit and debit notes: the contact type the contact
// table is filtered to ("V" for any position but 0, else "C") and the
// price context, which waits for the next contact. The form then clears
// the picker (running ContactChanged), the name, both lists and memos.
struct TradeTypeChange {
    QString ContactType;
    TradePriceContext Price;
};
TradeTypeChange TypeChanged(int typeIndex);
