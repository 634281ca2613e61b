/*
 * Carries the company record between a dataset and a TCompanyRecord. Reading a closed or empty
 * dataset gives a default record; saving appends a row to an empty table or edits the current one,
 * then posts, and a failure on the way cancels the edit before the error travels on. Both
 * directions walk DocumentNumberKinds(), whose positions also index the record's DocNo and Prefix
 * arrays.
 */
#include "master/rules/company_rules.h"

#include "data/exceptions.h"
#include "data/schema_upgrade.h"
#include "master/rules/maintenance_frame.h"
#include "platform/db/dataset.h"
#include "platform/db/db_error.h"

#include <utility>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

}  // namespace

// A kind's position is its index in DocNo and Prefix, so those arrays must have room for every row
// added here. The "&" and " :" belong to the form's captions; SaveCompanyRecord strips them for
// its message.
const std::vector<TDocumentNumberKind>& DocumentNumberKinds() {
    static const std::vector<TDocumentNumberKind> kinds{
        {"&Quotation :", "QuoPre", "QuoDocNo", false},
        {"In&voice :", "InvPre", "InvDocNo", false},
        {"Sales &Order :", "SlsPre", "SlsDocNo", false},
        {"Cash Or&der :", "CashPre", "CashDocNo", false},
        {"De&livery Order :", "DelPre", "DelDocNo", false},
        {"P&urchase Order :", "PurPre", "PurDocNo", false},
        {"Debit &Note :", "DNPre", "DNDocNo", false},
        {"Credit Not&e :", "CNPre", "CNDocNo", false},
        {"Iss&ue :", "IssPre", "IssDocNo", true},
        {"Tr&ansfer :", "TraPre", "TrnDocNo", true},
        {"&Receive :", "RecPre", "RecDocNo", true},
    };
    return kinds;
}

// StkMtd stores the position in this list: 0 is FIFO, 1 LIFO, 2 Weighted Average. Reordering the
// list would change the meaning of stored records.
const std::vector<QString>& CostingMethods() {
    static const std::vector<QString> methods{S("FIFO"), S("LIFO"), S("Weighted Average")};
    return methods;
}

TCompanyRecord ReadCompanyRecord(const db::DataSet& t) {
    TCompanyRecord r;
    if (!t.isOpen() || t.isEmpty()) {
        return r;
    }
    // Pairs each text field's address with its column, so that the loop below fills `r` through
    // the pointers.
    const std::pair<QString*, const char*> texts[] = {
        {&r.CompNo, "CompNo"}, {&r.CompName, "CompName"}, {&r.Add1, "Add1"},
        {&r.Add2, "Add2"},     {&r.City, "City"},         {&r.Zip, "Zip"},
        {&r.State, "State"},   {&r.Country, "Country"},   {&r.Phone1, "Phone1"},
        {&r.Phone2, "Phone2"}, {&r.Fax, "Fax"},           {&r.Tax1, "Tax1"},
        {&r.Tax2, "Tax2"},     {&r.Email, "Email"},       {&r.Web, "Web"},
    };
    for (const auto& [value, column] : texts) {
        *value = t.asString(S(column));
    }
    r.ApplyTax1 = t.asBool(S("ApplyTax1"));
    r.ApplyTax2 = t.asBool(S("ApplyTax2"));
    r.Tax1Rate = t.asCurrency(S("Tax1%"));
    r.Tax2Rate = t.asCurrency(S("Tax2%"));
    const auto& kinds = DocumentNumberKinds();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        r.DocNo[i] = t.asInt(S(kinds[i].NumberColumn));
        r.Prefix[i] = t.asString(S(kinds[i].PrefixColumn));
    }
    const qint64 method = t.asInt(S("StkMtd"));
    // A method outside the list becomes -1. The range is tested on the 64-bit value, before the
    // cast, because 4294967296 cut down to an int would pass as 0.
    r.StkMtd = method >= 0 && method < qint64(CostingMethods().size()) ? int(method) : -1;
    r.Logo = t.value(S("Logo")).toByteArray();
    return r;
}

void SaveCompanyRecord(db::DataSet& t, const TCompanyRecord& r) {
    const auto text = [&t](const char* column, const QString& value) {
        t.setValue(S(column), TrimmedValue(value));
    };
    // Everything set below goes into this pending row and reaches the table only with post().
    if (t.isEmpty()) {
        t.append();
    } else {
        t.edit();
    }
    try {
        // The order the columns are written in.
        text("CompNo", r.CompNo);
        text("CompName", r.CompName);
        text("Add1", r.Add1);
        text("Add2", r.Add2);
        text("City", r.City);
        text("Zip", r.Zip);
        text("State", r.State);
        text("Country", r.Country);
        text("Phone1", r.Phone1);
        text("Phone2", r.Phone2);
        text("Fax", r.Fax);
        t.setValue(S("ApplyTax1"), r.ApplyTax1);
        t.setValue(S("ApplyTax2"), r.ApplyTax2);
        t.setValue(S("Tax1%"), r.Tax1Rate.toDouble());
        t.setValue(S("Tax2%"), r.Tax2Rate.toDouble());
        text("Tax1", r.Tax1);
        text("Tax2", r.Tax2);
        const auto& kinds = DocumentNumberKinds();
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            // Numbers set earlier in the loop are still pending when this throws, so the cancel
            // below discards them with the rest.
            if (r.DocNo[i] < MinDocumentNumber || r.DocNo[i] > MaxDocumentNumber) {
                // The caption loses its "&" and " :", so "In&voice :" appears in the message as
                // "Invoice".
                throw EValdermok(S("The next number of %1 must lie between %2 and %3.")
                                     .arg(QString::fromUtf8(kinds[i].Caption)
                                              .remove(QLatin1Char('&'))
                                              .remove(S(" :")))
                                     .arg(MinDocumentNumber)
                                     .arg(MaxDocumentNumber));
            }
            t.setValue(S(kinds[i].NumberColumn), r.DocNo[i]);
        }
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            text(kinds[i].PrefixColumn, r.Prefix[i]);
        }
        // A stored method the list does not know is left as it is rather
        // than written back as "none chosen".
        if (r.StkMtd >= 0 && r.StkMtd < int(CostingMethods().size())) {
            // For example, a stored 7 was read as -1, fails the test above and stays 7 in the
            // table.
            t.setValue(S("StkMtd"), r.StkMtd);
        }
        // An empty logo is written as null, which reads back as an empty byte array.
        t.setValue(S("Logo"), r.Logo.isEmpty() ? QVariant() : QVariant(r.Logo));
        text("Email", r.Email);
        text("Web", r.Web);
        t.post();
    } catch (...) {
        // Document numbering posts the same table: it must not find it in
        // edit with this form's half-written values.
        t.cancel();
        // Rethrows the original exception with its type intact, which CompanyErrorText needs to
        // recognise a DbError.
        throw;
    }
}

// A stale row gets the common stale-row text and other database errors their own; what is not a
// DbError goes to UpgradeErrorText.
QString CompanyErrorText(const std::exception& error) {
    if (const auto* e = dynamic_cast<const db::DbError*>(&error)) {
        return e->kind() == db::ErrorKind::StaleRow ? db::staleRowText() : e->text();
    }
    return UpgradeErrorText(error);
}
