#pragma once

// The logged-on user, the log-on, the supervisor log-on that lends a right
// for one action, and the operations on table Users (global instance
// CurrentUser(), owned by the AppContext).

#include "data/password_prompt.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace db {
class DataSet;
}

// The rights a user holds, one flag each, in the column order of Users.
// MSPivotTable is written with the others but read by nothing, so it is not
// held; FirstTime and Enabled are account states, not rights.
#define TALLIVEX_USER_RIGHTS(X)                                                                    \
    X(Administrator)                                                                               \
    X(Backup)                                                                                      \
    X(Restore) X(Mtn_Item) X(Mtn_Customer) X(Mtn_Vendor) X(Mtn_Location) X(Mtn_UOM) X(Issue) X(    \
        Receive) X(Transfer) X(Process) X(Quotation) X(SalesOrder) X(DeliveryOrder) X(CashOrder)   \
        X(Invoice) X(PurchaseOrder) X(CreditNote) X(DebitNote) X(Address) X(KIT) X(                \
            OpeningBalance) X(InventoryInfo) X(PriceSchedule) X(Adjustment) X(WriteOff)            \
            X(Preferences) X(CompanyInfo) X(VoidTransaction) X(EraseTransaction) X(                \
                EraseMtn_CustomerRecord) X(AddMtn_CustomerRecord) X(EditMtn_CustomerRecord)        \
                X(EraseMtn_VendorRecord) X(AddMtn_VendorRecord) X(EditMtn_VendorRecord) X(         \
                    EraseMtn_ItemRecord) X(AddMtn_ItemRecord) X(EditMtn_ItemRecord)                \
                    X(EraseMtn_LocationRecord) X(AddMtn_LocationRecord) X(                         \
                        EditMtn_LocationRecord) X(EraseMtn_UOMRecord) X(AddMtn_UOMRecord)          \
                        X(EditMtn_UOMRecord) X(EraseMtn_UOMConversion) X(AddMtn_UOMConversion) X(  \
                            PostTransaction) X(ExportGridData) X(FieldChooser) X(Report_Catalog)   \
                            X(Report_Barcodes) X(Report_Labels) X(Report_StockValuation) X(        \
                                Report_StockLedgerCard) X(Report_Designer) X(Report_MultiD)        \
                                X(Report_ReorderSchedule) X(Report_Receive) X(Report_Issue) X(     \
                                    Report_Transfer) X(Report_Quotation) X(Report_SO) X(Report_DO) \
                                    X(Report_CO) X(Report_Invoice) X(Report_PO) X(Report_CN) X(    \
                                        Report_DN) X(Report_PriceSch) X(Report_StockTake)          \
                                        X(Report_InventoryInfo) X(BOM) X(Report_BOM) X(            \
                                            Report_Adjustment) X(Report_WriteOff)                  \
                                            X(Report_Opening) X(PivotTable) X(GlobalCostChange) X( \
                                                COMPort) X(Report_Product_Perf)                    \
                                                X(Report_Business_Perf) X(Report_XT_Quo) X(        \
                                                    Report_XT_SO) X(Report_XT_DO) X(Report_XT_CO)  \
                                                    X(Report_XT_Inv) X(Report_XT_PO)               \
                                                        X(Report_XT_CN) X(Report_XT_DN)            \
                                                            X(Report_XT_Rec) X(Report_XT_Iss)      \
                                                                X(Report_XT_Transfer)              \
                                                                    X(Report_XT_BOM)               \
                                                                        X(Report_XT_Opening)       \
                                                                            X(Report_XT_Adj)       \
                                                                                X(Report_XT_WO)

// The outcomes of the log-on (TUser::LogOnStatus).
enum TLogOnStatus : std::uint8_t {
    lsLoggedOn = 0,
    lsDisabled = 2,       // the account is disabled and not an administrator
    lsNoSuchUser = 3,     // only inside the log-on loop
    lsWrongPassword = 4,  // only inside the log-on loop
    lsCancelled = 5,
};

// The outcomes of TUser::SupervisorLogin.
enum TSupervisorResult : int {
    slGranted = 0,
    slNotGranted = 1,  // the user and password are right, the right is not held
    slFailed = 2,      // wrong user ID or password, a disabled account, or Cancel
};

class TUser {
  public:
    // `users`: dm's table Users (batch lock), opened by the company opening
    // before the log-on; it must outlive this object.
    explicit TUser(db::DataSet& users);
    ~TUser();
    TUser(const TUser&) = delete;
    TUser& operator=(const TUser&) = delete;

    // The dialogs of the log-on (the program gives the real ones, tests
    // scripted ones). Without one, every log-on counts as cancelled.
    void SetPasswordPrompt(std::unique_ptr<TPasswordPrompt> prompt);
    TPasswordPrompt* PasswordPrompt() const { return prompt_.get(); }

    // Logs a user on to the company file being opened and returns
    // LogOnStatus: lsLoggedOn, lsDisabled or lsCancelled. An empty Users
    // table makes the person opening the file its administrator. Database
    // errors while Users is written raise.
    int LogOn();

    // Asks another user to log on for one action guarded by RightName (a
    // right column of Users). slGranted makes that user the acting user
    // (ActingUserID). Nothing is written. Raises EValdermok when RightName
    // is no right column.
    int SupervisorLogin(const QString& RightName);

    // Copies the current row of Users into this object; the acting user
    // becomes the user.
    void LoadRights();

    // Appends a user with every right but Administrator, who must choose a
    // new password at the first log-on. On failure the pending changes of
    // Users are discarded, the message shown and the error raised again.
    void AddUser(const QString& Name, const QString& ID, const QString& Password);
    // Deletes the user (ID without regard to case) when there is one.
    void DeleteUser(const QString& ID);

    // ----- rights
    // The names of the flags below, in their order.
    static const QStringList& RightNames();
    // The logged-on user's flag for a right; raises EValdermok for a name
    // that is not one of RightNames().
    bool HasRight(const QString& RightName) const;
    void SetRight(const QString& RightName, bool value);

    // ----- the guard protocol of every guarded action
    // True when the logged-on user holds the right, or another user who
    // holds it (or an administrator) logs on for the action
    // (SupervisorLogin). The action must end with EndGrant, or use
    // TRightGuard, which does both.
    bool CheckRight(const QString& RightName);
    // The guarded action has ended (done or refused): unless the logged-on
    // user holds the right himself, the acting user is the logged-on user
    // again. Modules entered under a right call it when they are left.
    void EndGrant(const QString& RightName);

    // ----- the logged-on user
    std::uint8_t LogOnStatus = lsLoggedOn;
    QString UserName;
    QString UserID;
    // The stored form of the password (see StoredPassword).
    QString Password;
    // Whose ID the audit log records: UserID, or for one action the
    // supervisor's. Audit columns of records always take UserID.
    QString ActingUserID;
    QString CreatedBy;
    QDateTime DateCreated;
    QDateTime TimeCreated;
    QString ModifiedBy;
    QDateTime DateModified;
    QDateTime TimeModified;

#define TALLIVEX_DECLARE_RIGHT(name) bool name = false;
    TALLIVEX_USER_RIGHTS(TALLIVEX_DECLARE_RIGHT)
#undef TALLIVEX_DECLARE_RIGHT

  private:
    bool* flag(const QString& RightName);
    bool hasPrompt() const;
    void createAdministrator(const TAdminSetup& entries);
    // Writes the pending changes of Users; on failure drops them and raises.
    void writeUsers();

    db::DataSet& users_;
    std::unique_ptr<TPasswordPrompt> prompt_;
};

// The guard of one action: asks for the right when it is made
// (TUser::CheckRight) and ends the grant when it goes out of scope
// (TUser::EndGrant), whatever happens in between.
//
//     TRightGuard right(CurrentUser(), QStringLiteral("EraseTransaction"));
//     if (!right) {
//         return;
//     }
//     EraseDocument(...);
class TRightGuard {
  public:
    TRightGuard(TUser& user, const QString& RightName);
    ~TRightGuard();
    TRightGuard(const TRightGuard&) = delete;
    TRightGuard& operator=(const TRightGuard&) = delete;

    bool Granted() const { return granted_; }
    explicit operator bool() const { return granted_; }

  private:
    TUser& user_;
    QString right_;
    bool granted_;
};

// ----- stored passwords

// The stored form of a password: an Argon2id hash (libsodium), with its
// salt and parameters inside the value.
QString StoredPassword(const QString& typed);
// False for a password stored as typed by an earlier company file.
bool IsHashedPassword(const QString& stored);
// Whether `typed` is the password stored as `stored`: through the hash, or
// for a password stored as typed, by plain comparison (with regard to case).
bool PasswordMatches(const QString& stored, const QString& typed);
// True when the stored form should be made again: a password stored as
// typed, or a hash made with weaker parameters than today's.
bool PasswordNeedsRehash(const QString& stored);
