/*
 * Turns a chosen contact into the values a trade document shows, and prepares the price context
 * for its later lines. ContactDefaultsOf copies the contact's row into plain values, which the
 * caller passes to ContactChanged; that reads the address names first and then fetches the memo
 * texts by the positions those names have in the list. DeliveryBoxClicked does the delivery half
 * alone, from lists read earlier. The caller carries the lists and the price context from one call
 * to the next, since the routines store neither.
 */
#include "trade/engine/trade_contact.h"

#include "data/footer.h"
#include "data/line_engine.h"
#include "master/rules/address_book.h"
#include "platform/db/connection.h"
#include "platform/db/sql_value.h"
#include "trade/engine/trade_document_kind.h"

using db::Currency;

namespace {

QString S(const char* text) {
    return QString::fromLatin1(text);
}

}  // namespace

TradeContactDefaults ContactDefaultsOf(const std::function<QVariant(const QString&)>& field) {
    TradeContactDefaults d;
    d.Name = field(S("Name")).toString();
    d.Discount = db::currencyOf(field(S("Discount")));
    d.Terms = field(S("Terms")).toString();
    d.SalesPerson = field(S("SalesPerson")).toString();
    d.Attention = field(S("Contact")).toString();
    d.Shipment = field(S("Shipment")).toString();
    // An empty or non-numeric value converts to 0, which means item prices and no schedule.
    d.PriceSchedule = field(S("PriceSchedule")).toInt();
    return d;
}

void ApplyPriceContext(TLineEngine& engine, const TradePriceContext& context) {
    engine.PriceLevel = context.PriceLevel;
    engine.PriceContactType = context.PriceContactType;
    engine.PriceContactID = context.PriceContactID;
}

TradePriceContext NewDocumentPriceContext(const TradeDocumentKindInfo& kind) {
    TradePriceContext context;
    context.PriceContactType = TradeContactType(kind);
    return context;
}

TradeAddressLists AddressListsOf(const std::vector<TradeAddressRow>& rows) {
    TradeAddressLists lists;
    for (const TradeAddressRow& row : rows) {
        // The index is taken before the name is appended, so it is the position this row is about
        // to get. With rows Home and Office, and only Office flagged for mailing, Types holds one
        // name when Office is reached and BillingAddIndex becomes 1.
        if (row.Mailing) {
            lists.BillingAddIndex = int(lists.Types.size());
        }
        if (row.Shipping) {
            lists.DelAddIndex = int(lists.Types.size());
        }
        lists.Types << row.AddType;
    }
    return lists;
}

TradeAddressLists ReadAddressLists(db::Connection& company, const QString& partyType,
                                   const QString& contactId) {
    if (partyType.isEmpty() || contactId.isEmpty()) {
        return {};
    }
    // AddType compares without regard to case, so "home" and "Office" sort
    // as a reader expects.
    db::Statement& st =
        company.cached(S("SELECT AddType, Mailing, Shipping FROM Address WHERE Type = ? AND ID = ? "
                         "ORDER BY AddType"));
    st.bindAll({partyType, contactId});
    std::vector<TradeAddressRow> rows;
    while (st.next()) {
        rows.push_back({st.value(0).toString(), st.value(1).toBool(), st.value(2).toBool()});
    }
    return AddressListsOf(rows);
}

QString AddressText(const TAddress& address) {
    return AddressMemoLines(address).join(QLatin1Char('\n'));
}

QString AddressMemoText(db::Connection& company, const QString& partyType, const QString& contactId,
                        const QString& listText) {
    if (partyType.isEmpty() || contactId.isEmpty()) {
        return {};
    }
    const std::optional<TAddress> found =
        FindAddress(company, TAddressOwner{partyType, contactId}, listText);
    return found ? AddressText(*found) : QString();
}

TradeContactChange ContactChanged(db::Connection& company, const TradeContactInput& input) {
    const TradeDocumentKindInfo& kind = *input.Kind;
    const bool perDocument = kind.party == TradeParty::PerDocument;
    const QString partyType = TradeContactType(kind, input.TypeIndex);

    TradeContactChange change;
    // Set before the contact is looked at, so the price context carries the party type even when
    // the picker is empty.
    change.Price.PriceContactType = partyType;
    if (input.Contact && !input.ContactID.isEmpty()) {
        const TradeContactDefaults& c = *input.Contact;
        change.ShowName = true;
        change.Name = c.Name;
        // A discount below 0, stored before the cards refused it, would
        // add to the total: the document keeps the percentage it had.
        if (auto refusal = ContactDiscountRefusal(partyType, input.ContactID, c.Discount)) {
            change.DiscountRefusal = *refusal;
        } else {
            change.DiscPercent = c.Discount;
        }
        change.Terms = c.Terms;
        change.SalesPerson = c.SalesPerson;
        change.Attention = c.Attention;
        change.Shipment = c.Shipment;
        change.Price.PriceLevel = c.PriceSchedule;
        // Level 0 prices from the item itself, so the contact's ID is passed on only when a
        // schedule has to be looked up.
        if (c.PriceSchedule != 0) {
            change.Price.PriceContactID = input.ContactID;
        }
        change.Lists = ReadAddressLists(company, partyType, input.ContactID);
    } else if (perDocument) {
        // A credit or debit note without a contact starts again from no
        // discount; the fixed-party kinds keep what the user set.
        change.DiscPercent = Currency();
    }

    const QStringList& types = change.Lists.Types;
    // The bounds test lets -1, meaning no flagged address, through as a blank memo. The lambda
    // refers to the lists in the result, so those must be filled before it is called.
    const auto memoAt = [&](int index) {
        return index >= 0 && index < types.size()
                   ? AddressMemoText(company, partyType, input.ContactID, types.at(index))
                   : QString();
    };
    // An unticked box selects nothing even if the contact has a shipping address; the index itself
    // stays in Lists for a later tick.
    change.DeliverySelection = input.DeliveryTicked ? change.Lists.DelAddIndex : -1;
    change.DeliveryMemo = memoAt(change.DeliverySelection);
    change.BillingSelection = change.Lists.BillingAddIndex;
    change.BillingMemo = memoAt(change.BillingSelection);
    return change;
}

TradeDeliveryBox DeliveryBoxClicked(db::Connection& company, const QString& partyType,
                                    const QString& contactId, const TradeAddressLists& lists,
                                    bool ticked) {
    TradeDeliveryBox box;
    if (!ticked) {
        return box;
    }
    box.ListEnabled = true;
    box.MemoEditable = true;
    box.Selection = lists.DelAddIndex;
    // A contact without a shipping address still gets an enabled list and an editable memo, with
    // nothing selected and no text.
    if (box.Selection >= 0 && box.Selection < lists.Types.size()) {
        box.Memo = AddressMemoText(company, partyType, contactId, lists.Types.at(box.Selection));
    }
    return box;
}

TradeTypeChange TypeChanged(int typeIndex) {
    TradeTypeChange change;
    change.ContactType = typeIndex != 0 ? S("V") : S("C");
    return change;
}
