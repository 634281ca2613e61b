/*
 * Reads, filters and edits rows of the pick-list tables, where a row belongs to a list by its
 * Group number and holds one entry text. PickListEntryField picks the text column from the table's
 * own fields, which lets the same reading and adding code serve Lookup and LookupMemo.
 * AddPickListEntry searches with PickListContains before it appends, while AddLookupDatabaseEntry
 * writes straight away and learns of a duplicate from the table's key. Both end a started append
 * with post() or, on failure, cancel().
 */
#include "data/pick_lists.h"

#include "platform/db/dataset.h"

#include <algorithm>

namespace {

const QString kGroup = QStringLiteral("Group");

}  // namespace

bool IsMemoPickList(int group) {
    return group == PickListGroup::DeliveryInstructions || group == PickListGroup::Remarks;
}

const std::vector<TPickListGroupName>& LookupDatabaseGroups() {
    using namespace PickListGroup;
    // Nothing sorts this list, so a new line has to be put in its alphabetical place by hand. It
    // is built at the first call, and the returned reference stays valid until the program ends.
    static const std::vector<TPickListGroupName> groups{
        {QStringLiteral("Attention"), Attention},
        {QStringLiteral("Batch"), Batch},
        {QStringLiteral("Business Type"), BusinessType},
        {QStringLiteral("Category"), Category},
        {QStringLiteral("City"), City},
        {QStringLiteral("Class"), Class},
        {QStringLiteral("Country"), Country},
        {QStringLiteral("Group"), ProductGroup},
        {QStringLiteral("Payment Term"), PaymentTerm},
        {QStringLiteral("Region"), Region},
        {QStringLiteral("Sales Person"), SalesPerson},
        {QStringLiteral("Shipment"), Shipment},
        {QStringLiteral("State"), State},
        {QStringLiteral("Status (Adjustment)"), StatusAdjustment},
        {QStringLiteral("Status (Cash Order)"), StatusCashOrder},
        {QStringLiteral("Status (Credit Note)"), StatusCreditNote},
        {QStringLiteral("Status (Debit Note)"), StatusDebitNote},
        {QStringLiteral("Status (Delivery Order)"), StatusDeliveryOrder},
        {QStringLiteral("Status (Invoice)"), StatusInvoice},
        {QStringLiteral("Status (Issue)"), StatusIssue},
        {QStringLiteral("Status (Opening Balance)"), StatusOpeningBalance},
        {QStringLiteral("Status (Purchase Order)"), StatusPurchaseOrder},
        {QStringLiteral("Status (Quotation)"), StatusQuotation},
        {QStringLiteral("Status (Receive)"), StatusReceive},
        {QStringLiteral("Status (Sales Order)"), StatusSalesOrder},
        {QStringLiteral("Status (Transfer)"), StatusTransfer},
        {QStringLiteral("Status (Write-Off)"), StatusWriteOff},
        {QStringLiteral("Taken By"), TakenBy},
    };
    return groups;
}

QString PickListEntryField(const db::DataSet& table) {
    // The presence of a Type field alone decides; the table's name is not asked.
    return table.hasField(QStringLiteral("Type")) ? QStringLiteral("Type")
                                                  : QStringLiteral("Lookup");
}

void FilterPickList(db::DataSet& table, int group) {
    // Looked up once here and captured by value, since the filter is still used after this
    // function has returned.
    const int column = table.fieldIndex(kGroup);
    table.setFilter([column, group](const db::RowRef& row) {
        const QVariant value = row.value(column);
        // A null Group would turn into 0 through toInt(), which is PaymentTerm, so it is ruled out
        // first.
        return !value.isNull() && value.toInt() == group;
    });
    table.setFiltered(true);
}

QStringList PickListEntries(const db::DataSet& table, int group) {
    QStringList entries;
    const QString field = PickListEntryField(table);
    table.forEachRow([&](const db::RowRef& row) {
        const QVariant value = row.value(kGroup);
        if (!value.isNull() && value.toInt() == group) {
            entries << row.value(field).toString();
        }
    });
    // Rows added since the table was read sit at its end; the list reads
    // as the index orders it.
    std::stable_sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
        // Entries that differ only in case compare equal here, and stable_sort keeps those in row
        // order.
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

bool PickListContains(const db::DataSet& table, int group, const QString& text) {
    bool found = false;
    const QString field = PickListEntryField(table);
    table.forEachRow([&](const db::RowRef& row) {
        // Without this, a later row that does not match would set found back to false.
        if (found) {
            return;
        }
        const QVariant value = row.value(kGroup);
        found = !value.isNull() && value.toInt() == group &&
                row.value(field).toString().compare(text, Qt::CaseInsensitive) == 0;
    });
    return found;
}

bool AddPickListEntry(db::DataSet& table, int group, const QString& text) {
    const QString entry = text.trimmed();
    // The order matters: a closed table is turned away before PickListContains reads it. With the
    // limit of 50, a trimmed text of 50 characters can still be added and one of 51 cannot.
    if (entry.isEmpty() || entry.size() > PickListEntryLength || !table.isOpen() ||
        PickListContains(table, group, entry)) {
        return false;
    }
    table.append();
    try {
        table.setValue(kGroup, group);
        table.setValue(PickListEntryField(table), entry);
        table.post();
    } catch (const db::DbError& e) {
        table.cancel();
        if (e.kind() == db::ErrorKind::DuplicateKey) {
            return false;
        }
        throw;
    } catch (...) {
        table.cancel();
        throw;
    }
    return true;
}

void DeletePickListEntry(db::DataSet& table) {
    if (table.isOpen() && !table.isEmpty()) {
        table.remove();
    }
}

TLookupAddResult AddLookupDatabaseEntry(db::DataSet& tblLookup, int group,
                                        const QString& description) {
    if (group < 0) {
        return TLookupAddResult::NoGroup;
    }
    const QString entry = description.trimmed();
    if (entry.isEmpty()) {
        return TLookupAddResult::EmptyDescription;
    }
    tblLookup.append();
    try {
        tblLookup.setValue(kGroup, group);
        tblLookup.setValue(QStringLiteral("Lookup"), entry);
        tblLookup.post();
    } catch (const db::DbError& e) {
        // The append is undone before the kind of error is looked at, so no half-made row stays
        // behind, whether a result is returned or the error goes on.
        tblLookup.cancel();
        if (e.kind() == db::ErrorKind::DuplicateKey) {
            return TLookupAddResult::Duplicate;
        }
        throw;
    } catch (...) {
        tblLookup.cancel();
        throw;
    }
    return TLookupAddResult::Added;
}
