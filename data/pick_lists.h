#pragma once

// The user-kept pick lists behind many free-text fields: one-line entries
// in table Lookup and titled blocks of text in table LookupMemo, each list
// named by its group number. The windows that show them live in app/; what
// they do to the tables is here, so that it runs without a screen.

#include <QString>
#include <QStringList>

#include <vector>

namespace db {
class DataSet;
}

// The group numbers: what a form gives its combo box (as its Tag) before
// hooking it to a pick list.
namespace PickListGroup {
inline constexpr int PaymentTerm = 0;
inline constexpr int Shipment = 1;
inline constexpr int Attention = 2;
inline constexpr int SalesPerson = 3;
inline constexpr int TakenBy = 4;
inline constexpr int State = 5;
inline constexpr int Country = 6;
inline constexpr int DeliveryInstructions = 7;  // LookupMemo
inline constexpr int Remarks = 8;               // LookupMemo
inline constexpr int Category = 9;
inline constexpr int Class = 10;
inline constexpr int ProductGroup = 11;
inline constexpr int Region = 12;
inline constexpr int BusinessType = 13;
inline constexpr int StatusReceive = 14;
inline constexpr int StatusIssue = 15;
inline constexpr int StatusTransfer = 16;
inline constexpr int StatusQuotation = 17;
inline constexpr int StatusSalesOrder = 18;
inline constexpr int StatusDeliveryOrder = 19;
inline constexpr int StatusCashOrder = 20;
inline constexpr int StatusInvoice = 21;
inline constexpr int StatusPurchaseOrder = 22;
inline constexpr int StatusCreditNote = 23;
inline constexpr int StatusDebitNote = 24;
inline constexpr int StatusAdjustment = 25;
inline constexpr int StatusWriteOff = 26;
inline constexpr int StatusOpeningBalance = 27;
inline constexpr int Batch = 28;
inline constexpr int City = 29;
inline constexpr int StatusBOM = 30;
inline constexpr int Title = 31;
inline constexpr int Suffix = 32;
}  // namespace PickListGroup

// True for the groups kept in LookupMemo (delivery instructions and
// remarks); every other group lives in Lookup.
bool IsMemoPickList(int group);

// The longest entry either table holds (Lookup.Lookup, LookupMemo.Type).
inline constexpr int PickListEntryLength = 50;

// One list of the pick-list maintenance module: the name it is offered
// under and the group it edits.
struct TPickListGroupName {
    QString Name;
    int Group;
};
// The one-line lists the maintenance module edits, in the order it offers
// them (alphabetical by name); 7, 8 and 30 to 32 are not among them.
const std::vector<TPickListGroupName>& LookupDatabaseGroups();

// The entry column of a pick-list table: "Lookup" for table Lookup, "Type"
// for LookupMemo.
QString PickListEntryField(const db::DataSet& table);

// A filter that shows one group of a pick-list table; -1 shows none.
void FilterPickList(db::DataSet& table, int group);

// The entries of `group` (every row the table holds, whatever its filter),
// sorted without regard to case as the table's index sorts them.
QStringList PickListEntries(const db::DataSet& table, int group);

// Whether `group` holds `text`, compared without regard to case (as the
// table's key compares).
bool PickListContains(const db::DataSet& table, int group, const QString& text);

// What leaving a hooked box stores: `text` trimmed, added to `group` unless
// it is empty, already listed (in any letter case) or longer than an entry
// can be (the field's own check refuses such a text). True when a row was
// added. An entry another workstation added meanwhile counts as listed;
// other database errors raise.
bool AddPickListEntry(db::DataSet& table, int group, const QString& text);

// Deletes the current row of a pick-list table; nothing when the table (as
// filtered) is empty. Texts that documents already hold stay as they are.
void DeletePickListEntry(db::DataSet& table);

// The outcome of "Add" in the pick-list maintenance module.
enum class TLookupAddResult {
    Added,
    NoGroup,           // no group chosen
    EmptyDescription,  // nothing but blanks
    Duplicate,         // the group holds it already (in any letter case)
};

// Appends the trimmed description to `group` (-1: none chosen) of table
// Lookup and writes it. A duplicate is recognised from the table's key, and
// the half-added row is cancelled; other database errors raise after the
// row was cancelled.
TLookupAddResult AddLookupDatabaseEntry(db::DataSet& tblLookup, int group,
                                        const QString& description);
