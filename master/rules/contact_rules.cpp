/*
 * Turns a contact card into the column lists that the maintenance frame saves, and search criteria
 * into a bound SELECT. Customers and vendors share every path: a caller picks one of the two kind
 * records and passes it to the check, save, delete or search, which branch only on its flags. The
 * card check is separate, and saving does not call it, so a caller runs it first. Values of the
 * search travel as parameters, never inside the SQL text.
 */
#include "master/rules/contact_rules.h"

#include "data/footer.h"

#include "platform/db/connection.h"

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

QVariant money(db::Currency value) {
    return QVariant::fromValue(value);
}

}  // namespace

namespace ContactKind {

const TContactKind& Customer() {
    // Built at the first call and kept until the program ends, so callers may hold the reference.
    static const TContactKind k{S("C"), S("customer"), &MaintenanceMember::Customer(), false, true};
    return k;
}

const TContactKind& Vendor() {
    static const TContactKind k{S("V"), S("vendor"), &MaintenanceMember::Vendor(), true, false};
    return k;
}

}  // namespace ContactKind

const QStringList& PriceScheduleNames() {
    static const QStringList names{S("Default"), S("Schedule 1"), S("Schedule 2"), S("Schedule 3"),
                                   S("Schedule 4")};
    return names;
}

TCardCheck CheckContactCard(const TContactKind& kind, const TContactCard& card) {
    TCardCheck check = CheckIdAndName(kind.Noun, S("name"), card.ID, card.Name);
    if (!check.Passed()) {
        return check;
    }
    // Reached only once the ID and name have passed, so the user sees one refusal at a time and
    // the field returned belongs to that message.
    if (auto refusal = DiscountPercentRefusal(card.Discount)) {
        check = {*refusal, TCardField::Discount};
    }
    return check;
}

void SaveContact(const TMaintenanceWork& work, const TContactKind& kind, db::DataSet& tblContact,
                 const TContactCard& card, bool New) {
    TMasterRecord record;
    record.New = New;
    // These columns go into a new and an edited contact alike. The price schedule is forced into 0
    // to 4, the indexes of PriceScheduleNames(): a card holding 7 is stored as 4, and -1 as 0.
    record.Columns = {
        {S("Type"), kind.Type},
        {S("ID"), card.ID},
        {S("Name"), card.Name},
        {S("Phone1"), card.Phone1},
        {S("Phone2"), card.Phone2},
        {S("Fax"), card.Fax},
        {S("Contact"), card.Contact},
        {S("Email"), card.Email},
        {S("Web"), card.Web},
        {S("PriceSchedule"), std::clamp(card.PriceSchedule, 0, 4)},
        {S("CreditLimit"), money(card.CreditLimit)},
        {S("Discount"), money(card.Discount)},
    };
    // For a customer the column is left out of the list altogether; adding it with an empty text
    // would overwrite what the row holds.
    if (kind.WritesBankID) {
        record.Columns.emplace_back(S("BankID"), card.BankID);
    }
    const std::pair<const char*, const QString*> texts[] = {{"Terms", &card.Terms},
                                                            {"BussType", &card.BussType},
                                                            {"SalesPerson", &card.SalesPerson},
                                                            {"Region", &card.Region},
                                                            {"Shipment", &card.Shipment}};
    for (const auto& [column, value] : texts) {
        record.Columns.emplace_back(S(column), *value);
    }
    // A vendor card with Hold ticked still writes false, because the kind's flag is tested first.
    record.Columns.emplace_back(S("Hold"), kind.KeepsHold && card.Hold);
    record.Columns.emplace_back(S("Label"), false);
    record.Columns.emplace_back(S("Report"), false);
    // A new partner starts with no balance and no period totals.
    record.NewColumns.emplace_back(S("Balance"), money(db::Currency()));
    record.NewColumns.emplace_back(S("Voided"), false);
    // The totals belong in NewColumns: in Columns, saving an edited contact would set its running
    // figures back to zero.
    for (const char* total : {"PtdRecV", "PtdIssV", "PtdQuoV", "PtdSlsV", "PtdDelV", "PtdCashV",
                              "PtdInvV", "PtdPurV", "PtdCNV", "PtdDNV"}) {
        record.NewColumns.emplace_back(S(total), money(db::Currency()));
    }
    SaveMasterRecord(*kind.Member, tblContact, record, work);
}

void DeleteContact(const TMaintenanceWork& work, const TContactKind& kind,
                   db::DataSet& tblContact) {
    DeleteMasterRecord(*kind.Member, tblContact, work);
}

// Everything not passed in keeps the card's defaults: empty texts, no hold, zero amounts. The
// schedule is taken as given here and brought into range by SaveContact.
TContactCard QuickContactCard(const QString& ID, const QString& Name, int PriceSchedule) {
    TContactCard card;
    card.ID = ID;
    card.Name = Name;
    card.PriceSchedule = PriceSchedule;
    return card;
}

std::pair<QString, QVariantList> ContactSearchSql(const TContactKind& kind,
                                                  const TContactSearch& search) {
    QStringList conditions{S("Type = ?")};
    QVariantList values{kind.Type};
    const std::pair<const char*, const QString*> criteria[] = {
        {"BussType", &search.BussType},       {"Region", &search.Region}, {"Terms", &search.Terms},
        {"SalesPerson", &search.SalesPerson}, {"ID", &search.ID},
    };
    // Each condition and its value are added together, because the placeholders are matched by
    // position. For customers with Region " North " and PriceSchedule 2, the conditions are on
    // Type, Region and PriceSchedule, and the values are C, North, 2.
    for (const auto& [column, text] : criteria) {
        const QString value = text->trimmed();
        if (!value.isEmpty()) {
            conditions << S("(%1 = ?)").arg(db::quoteIdentifier(S(column)));
            values << value;
        }
    }
    // Schedule 0 is a real choice, "Default", so only a negative number drops the condition.
    if (search.PriceSchedule >= 0) {
        conditions << S("(PriceSchedule = ?)");
        values << search.PriceSchedule;
    }
    return {S("SELECT * FROM Contact WHERE %1 ORDER BY ID").arg(conditions.join(S(" AND "))),
            values};
}
