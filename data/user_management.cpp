/*
 * Checks the entries for a new or changed user account, pairs the captions of user rights with
 * their columns, and writes rights and account changes to the users data set. The check functions
 * touch no data and report the first failing entry with its message, so they belong before a
 * write. The writing functions work on the current row of the data set they are given, undo their
 * pending edits on failure and rethrow. An account change also carries a new ID through the log
 * and audit columns and into the logged-on user's fields in memory, within one transaction. The
 * error text function turns an exception from such a write into words for the user.
 */
#include "data/user_management.h"

#include "data/audit_log.h"
#include "data/exceptions.h"
#include "data/schema.h"
#include "data/users.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

namespace {

const QString kProperName = QStringLiteral("Please enter a proper user name.");
// Shown when the ID is blank; an ID that is already taken gets kDuplicateID instead.
const QString kUniqueID = QStringLiteral("Please enter a unique user ID.");
const QString kDefaultPassword = QStringLiteral("Please enter a default user password.");
// Used by both checks when the confirmation differs from the password, including when it was left
// empty.
const QString kPasswordAgain = QStringLiteral("Please enter the user password again.");
const QString kOldAdminPassword = QStringLiteral("Please enter the old administrator password.");
const QString kNewPassword = QStringLiteral("Please enter a new user password.");
// None of the checks returns this: a taken ID comes to light when the write raises a duplicate key
// error, which AccountChangeErrorText translates.
const QString kDuplicateID =
    QStringLiteral("This user ID has already been used. Please enter another unique user ID.");

// Shared first step of both checks. The name is tested before the ID, so with both blank the user
// is sent to the name. Text made up of spaces counts as blank, and the empty result at the end
// means accepted.
TUserCheck nameAndID(const QString& Name, const QString& ID) {
    if (Name.trimmed().isEmpty()) {
        return {kProperName, TUserEntry::Name};
    }
    if (ID.trimmed().isEmpty()) {
        return {kUniqueID, TUserEntry::ID};
    }
    return {};
}

// The logged-on user's fields that a change of his own account touches.
struct AccountFields {
    // The order must match the initializer in of(), which fills these by position; since they
    // share one type, a swap would compile unnoticed.
    QString UserName, UserID, Password, ActingUserID;

    static AccountFields of(const TUser& u) {
        return {u.UserName, u.UserID, u.Password, u.ActingUserID};
    }
    // Needed because a database rollback does not reach the user object in memory. Fields of TUser
    // other than these four keep their present values.
    void restore(TUser& u) const {
        u.UserName = UserName;
        u.UserID = UserID;
        u.Password = Password;
        u.ActingUserID = ActingUserID;
    }
};

// The audit trail names users by ID: the log's rows and the audit columns
// of every record.
void renameUserReferences(db::Connection& company, const QString& oldID, const QString& newID) {
    // Values are bound in the order of the placeholders: the new ID first, then the old one to
    // look for. Both statements here run on the caller's connection, so they fall inside its
    // transaction.
    company.exec(QStringLiteral("UPDATE \"Log\" SET \"UserID\" = ? WHERE \"UserID\" = ?"),
                 {newID, oldID});
    for (const schema::Table& table : schema::companyTables()) {
        for (const QString& column : {QStringLiteral("CreatedBy"), QStringLiteral("ModifiedBy")}) {
            // A file of an earlier version may lack the table or the column.
            if (table.column(column) == nullptr || !company.columnExists(table.name, column)) {
                // The program's own schema is asked first, then the file, so a table without audit
                // columns costs no query to the file.
                continue;
            }
            // Table and column names cannot be bound as parameters, so they are quoted into the
            // text, while the IDs are bound. The column fills both places marked %2.
            company.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                             .arg(db::quoteIdentifier(table.name), db::quoteIdentifier(column)),
                         {newID, oldID});
        }
    }
}

}  // namespace

// Tests in the order name, ID, password, confirmation and stops at the first failure. Whether the
// ID is already in use is not tested here.
TUserCheck CheckNewUser(const QString& Name, const QString& ID, const QString& Password,
                        const QString& Confirmation) {
    if (TUserCheck check = nameAndID(Name, ID); !check.accepted()) {
        return check;
    }
    if (Password.trimmed().isEmpty()) {
        return {kDefaultPassword, TUserEntry::Password};
    }
    // The comparison is exact, without trimming: "abc" and "abc " do not match, although spaces
    // are ignored when testing for a blank password.
    if (Password != Confirmation) {
        return {kPasswordAgain, TUserEntry::Confirmation};
    }
    return {};
}

// Works like CheckNewUser, with the old password tested between the ID and the new password. A new
// password is required even when just the name or ID changes, because ChangeUserAccount always
// writes one.
TUserCheck CheckAccountChange(const QString& Name, const QString& ID, bool Administrator,
                              const QString& storedPassword, const QString& OldPassword,
                              const QString& Password, const QString& Confirmation) {
    if (TUserCheck check = nameAndID(Name, ID); !check.accepted()) {
        return check;
    }
    // For an account that is not an administrator, the old password is neither compared nor asked
    // for, so whatever was passed in OldPassword has no effect.
    if (Administrator && !PasswordMatches(storedPassword, OldPassword)) {
        return {kOldAdminPassword, TUserEntry::OldPassword};
    }
    if (Password.trimmed().isEmpty()) {
        return {kNewPassword, TUserEntry::Password};
    }
    if (Password != Confirmation) {
        return {kPasswordAgain, TUserEntry::Confirmation};
    }
    return {};
}

// Each item pairs the caption shown with the column that holds the right. Captions repeat between
// lists, so the column is what identifies a right: "Receive" stands for Receive under Transactions
// and for Report_Receive under Report.
const std::vector<TRightList>& UserRightLists() {
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the returned reference.
    static const std::vector<TRightList> lists = [] {
        auto list = [](const char* caption,
                       std::initializer_list<std::pair<const char*, const char*>> items) {
            TRightList l{QString::fromLatin1(caption), {}};
            for (const auto& [text, column] : items) {
                // Both texts are read as Latin-1, so a caption added below must stay within that
                // character set.
                l.Items.push_back({QString::fromLatin1(text), QString::fromLatin1(column)});
            }
            return l;
        };
        return std::vector<TRightList>{
            list("General", {{"Enabled", "Enabled"},
                             {"Void Transaction", "VoidTransaction"},
                             {"Permanently Delete Transaction", "EraseTransaction"},
                             {"Backup", "Backup"},
                             {"Preferences", "Preferences"},
                             {"Company Info", "CompanyInfo"},
                             {"Export Grid Data", "ExportGridData"},
                             {"COM Port Settings", "COMPort"}}),
            list("Transactions", {{"Receive", "Receive"},
                                  {"Issue", "Issue"},
                                  {"Transfer", "Transfer"},
                                  {"Bill Of Materials", "BOM"},
                                  {"Opening Balance", "OpeningBalance"},
                                  {"Adjustment", "Adjustment"},
                                  {"WriteOff", "WriteOff"}}),
            list("Maintenance", {{"Item", "Mtn_Item"},
                                 {"Add Item Record", "AddMtn_ItemRecord"},
                                 {"Modify Item Record", "EditMtn_ItemRecord"},
                                 {"Erase Item Record", "EraseMtn_ItemRecord"},
                                 {"Customer", "Mtn_Customer"},
                                 {"Add Customer Record", "AddMtn_CustomerRecord"},
                                 {"Modify Customer Record", "EditMtn_CustomerRecord"},
                                 {"Erase Customer Record", "EraseMtn_CustomerRecord"},
                                 {"Vendor", "Mtn_Vendor"},
                                 {"Add Vendor Record", "AddMtn_VendorRecord"},
                                 {"Modify Vendor Record", "EditMtn_VendorRecord"},
                                 {"Erase Vendor Record", "EraseMtn_VendorRecord"},
                                 {"Location", "Mtn_Location"},
                                 {"Add Location Record", "AddMtn_LocationRecord"},
                                 {"Modify Location Record", "EditMtn_LocationRecord"},
                                 {"Erase Location Record", "EraseMtn_LocationRecord"},
                                 {"Unit Of Measurement", "Mtn_UOM"},
                                 {"Add Unit Of Measurement Record", "AddMtn_UOMRecord"},
                                 {"Modify Unit Of Measurement Record", "EditMtn_UOMRecord"},
                                 {"Erase Unit Of Measurement Record", "EraseMtn_UOMRecord"},
                                 {"Add Unit Of Measurement Conversion", "AddMtn_UOMConversion"},
                                 {"Erase Unit Of Measurement Conversion", "EraseMtn_UOMConversion"},
                                 {"Price Schedule", "PriceSchedule"},
                                 {"Inventory Info", "InventoryInfo"},
                                 {"Address", "Address"},
                                 {"Global Cost/Price Change", "GlobalCostChange"}}),
            list("Documents", {{"Quotation", "Quotation"},
                               {"Sales Order", "SalesOrder"},
                               {"Delivery Order", "DeliveryOrder"},
                               {"Cash Order", "CashOrder"},
                               {"Invoice", "Invoice"},
                               {"Purchase Order", "PurchaseOrder"},
                               {"Credit Note", "CreditNote"},
                               {"Debit Note", "DebitNote"}}),
            list("Report", {{"Catalog", "Report_Catalog"},
                            {"Barcode", "Report_Barcodes"},
                            {"Label", "Report_Labels"},
                            {"Stock Valuation", "Report_StockValuation"},
                            {"Stock Ledger Card", "Report_StockLedgerCard"},
                            {"Report Designer", "Report_Designer"},
                            {"Multi Dimensional Stock Movement Analysis", "Report_MultiD"},
                            {"Product Performance", "Report_Product_Perf"},
                            {"Business Performance", "Report_Business_Perf"},
                            {"Cross-Tab Analysis - Quotation", "Report_XT_Quo"},
                            {"Cross-Tab Analysis - Sales Order", "Report_XT_SO"},
                            {"Cross-Tab Analysis - Delivery Order", "Report_XT_DO"},
                            {"Cross-Tab Analysis - Cash Order", "Report_XT_CO"},
                            {"Cross-Tab Analysis - Invoice", "Report_XT_Inv"},
                            {"Cross-Tab Analysis - Purchase Order", "Report_XT_PO"},
                            {"Cross-Tab Analysis - Credit Note", "Report_XT_CN"},
                            {"Cross-Tab Analysis - Debit Note", "Report_XT_DN"},
                            {"Cross-Tab Analysis - Receive", "Report_XT_Rec"},
                            {"Cross-Tab Analysis - Issue", "Report_XT_Iss"},
                            {"Cross-Tab Analysis - Transfer", "Report_XT_Transfer"},
                            {"Cross-Tab Analysis - Bill Of Materials", "Report_XT_BOM"},
                            {"Cross-Tab Analysis - Opening Balance", "Report_XT_Opening"},
                            {"Cross-Tab Analysis - Adjustment", "Report_XT_Adj"},
                            {"Cross-Tab Analysis - Write-Off", "Report_XT_WO"},
                            {"MS Excel PivotTable", "PivotTable"},
                            {"Inventory Info", "Report_InventoryInfo"},
                            {"Price Schedule", "Report_PriceSch"},
                            {"Reorder Schedule", "Report_ReorderSchedule"},
                            {"Stock Take", "Report_StockTake"},
                            {"Receive", "Report_Receive"},
                            {"Issue", "Report_Issue"},
                            {"Transfer", "Report_Transfer"},
                            {"Bill Of Materials", "Report_BOM"},
                            {"Opening Balance", "Report_Opening"},
                            {"Adjustment", "Report_Adjustment"},
                            {"Write-Off", "Report_WriteOff"},
                            {"Quotation", "Report_Quotation"},
                            {"Sales Order", "Report_SO"},
                            {"Delivery Order", "Report_DO"},
                            {"Cash Order", "Report_CO"},
                            {"Invoice", "Report_Invoice"},
                            {"Purchase Order", "Report_PO"},
                            {"Credit Note", "Report_CN"},
                            {"Debit Note", "Report_DN"}}),
        };
    }();
    return lists;
}

// Changes one right on the current row of the data set; the caller must have positioned it on the
// intended user.
void WriteUserRight(db::DataSet& users, const QString& Column, bool Value) {
    try {
        users.edit();
        users.setValue(Column, Value);
        users.post();
        // Post ends the edit of the row, and this sends the pending change on to the database.
        users.updateBatch();
    } catch (...) {
        // A failure before post completes can leave the row in edit, which has to be cancelled
        // first. If updateBatch failed, the row is already posted and just the batch remains to be
        // dropped.
        if (users.state() != db::DataSetState::Browse) {
            users.cancel();
        }
        // Without this the rejected change would stay pending and could go out with the next
        // updateBatch.
        users.cancelBatch();
        throw;
    }
}

// Expects the users data set on the account to change and entries that CheckAccountChange
// accepted, since nothing is validated again here. Either the row, the references and the memory
// fields all change, or the exception leaves with the fields put back.
void ChangeUserAccount(db::DataSet& users, db::Connection& company, TUser& current, TLog& log,
                       const TAccountChange& change) {
    // Read before the edit, because setting UserID below overwrites it and the old value is still
    // needed to find the references.
    const QString oldID = users.asString(QStringLiteral("UserID"));
    const bool administrator = users.asBool(QStringLiteral("Administrator"));
    // Name and ID are stored without surrounding spaces, so " Ann " becomes "Ann"; the password is
    // passed on as typed.
    const QString name = change.Name.trimmed();
    const QString id = change.ID.trimmed();
    const QString stored = StoredPassword(change.Password);
    // Case is ignored here, so an account "bob" counts as the logged-on user's own when he is held
    // as "Bob".
    const bool ownAccount = current.UserID.compare(oldID, Qt::CaseInsensitive) == 0;
    const AccountFields before = AccountFields::of(current);
    try {
        // Declared inside the try block, so that it is destroyed before the catch block runs and
        // an exception ends the transaction before the clean-up below.
        db::TransactionGuard transaction(company);
        users.edit();
        users.setValue(QStringLiteral("UserName"), name);
        users.setValue(QStringLiteral("UserID"), id);
        users.setValue(QStringLiteral("Password"), stored);
        // Set on every change to an account that is not an administrator's, even if the name alone
        // differs.
        if (!administrator) {
            users.setValue(QStringLiteral("FirstTime"), true);
        }
        users.post();
        // Comes before the references are renamed, so that a refused row, such as one with a
        // duplicate ID, stops the work before any of them is touched.
        users.updateBatch();
        // This comparison respects case, unlike those around it: changing "bob" to "Bob" still
        // rewrites the references, so that they carry the new spelling.
        if (id != oldID) {
            renameUserReferences(company, oldID, id);
        }
        // Whatever is written from now on names the user by his new ID.
        if (current.ActingUserID.compare(oldID, Qt::CaseInsensitive) == 0) {
            current.ActingUserID = id;
        }
        // Tested apart from ActingUserID above, as the two IDs of the current user can differ;
        // changing one account may therefore touch either, both or neither.
        if (ownAccount) {
            current.UserName = name;
            current.UserID = id;
            current.Password = stored;
        }
        // Placed after the memory fields are updated and before the commit, so a failure to log
        // also prevents the account change from being committed.
        log.AddEvent(LogEvent::UserChanged);
        transaction.commit();
    } catch (...) {
        if (users.state() != db::DataSetState::Browse) {
            users.cancel();
        }
        users.cancelBatch();
        // Runs for a failed commit too, since the fields were already changed by then. Where
        // nothing had been changed yet, it writes back the same values.
        before.restore(current);
        throw;
    }
}

// The pointer form of the casts gives null for another type, so each kind is tried in turn and the
// plain text of the exception is the last resort.
QString AccountChangeErrorText(const std::exception& e) {
    if (const auto* dbError = dynamic_cast<const db::DbError*>(&e)) {
        // A duplicate key error gets this text whichever statement raised it; other database
        // errors show their own text.
        return dbError->kind() == db::ErrorKind::DuplicateKey ? kDuplicateID : dbError->text();
    }
    if (const auto* own = dynamic_cast<const EValdermok*>(&e)) {
        return own->message();
    }
    return QString::fromLocal8Bit(e.what());
}
