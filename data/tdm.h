#pragma once

// dm, the central data module: the three database connections, the table
// and query components that the document, master-data and report code
// share, the opening of a company file and the per-document open routines.
// It owns the eight small data modules (data_modules.h).

#include "data/data_modules.h"
#include "data/dense_rows_notice.h"
#include "data/line_engine.h"
#include "data/lot_picks.h"
#include "data/posting_notice.h"
#include "data/preferences.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/file_lock.h"

#include <QString>

#include <functional>
#include <vector>

class TPaths;
class Tdm;

// Whether an open database is a company file: SQLite takes an empty file,
// or any other program's database, for a database; a company file is one
// that has the company's tables and carries its version row, in a Version
// table with the version columns (another program's tables of those names
// do not count).
bool IsCompanyDatabase(db::Connection& database);

// What ConnectCompanyFile says of a company file it may not write, or one
// whose folder takes no new file.
QString ReadOnlyCompanyFileMessage(const QString& file);
QString ReadOnlyCompanyFolderMessage(const QString& file);

// The steps of the opening that belong to the version gate, the users
// table and the log-on. Each runs with the company file connected and
// tblVersion open (tblUsers open from LogOn on); the defaults let every
// file through.
struct OpenCompanySteps {
    // False: the file is newer than the program.
    std::function<bool(Tdm&)> CheckDatabaseVersion;
    // False: the users table needed an upgrade that was declined or failed.
    std::function<bool(Tdm&)> UpgradeUsersTable;
    // The log-on's status: 0 logged on, anything else stops the opening.
    std::function<int(Tdm&)> LogOn;
    // False: an older file was not upgraded.
    std::function<bool(Tdm&)> UpgradeDatabase;
};

class Tdm {
  public:
    // Called with true when long work starts and with false when it ends,
    // whatever happens in between; the application shows the hourglass.
    using BusyHook = std::function<void(bool busy)>;

    // Connects the system database, loads the per-user settings and the
    // background picture. `paths` (AppPaths) and `settings` (RegSettings)
    // must outlive the module; the data file is read from `paths` at every
    // connect, so the caller sets it before it connects a company file.
    Tdm(const TPaths& paths, PreferenceStore& settings);
    ~Tdm();
    Tdm(const Tdm&) = delete;
    Tdm& operator=(const Tdm&) = delete;

    // ----- connections
    // The shared lock that tells other workstations the company file is
    // open here (taken by ConnectCompanyFile, released when the connection
    // closes); the schema upgrade and the restore take it exclusively.
    // Declared before the connection, which releases it when destroyed.
    db::FileLock CompanyLock;
    db::Connection InvDatabase;  // the current company file
    db::Connection InvSystem;    // the system database, connected for the whole run
    db::Connection InvTemplate;  // the template, connected only while needed
    // The company file read-only, reading only the business tables: where
    // the criteria's conditions run (dmGeneral, dmReport, dmReport1).
    // Opened and closed with InvDatabase.
    db::Connection InvReadOnly;

    // ----- the small modules, created before dm's own work starts
    TdmQue dmQue;
    TdmLookup dmLookup;
    TdmTran dmTran;
    TdmMtn dmMtn;
    TdmTemplate dmTemplate;
    TdmGeneral dmGeneral;
    TdmReport dmReport;
    TdmReport1 dmReport1;

    // ----- opening
    void ConnectSystemDatabase();
    // Connects DataFile of the paths and takes the shared lock of
    // CompanyLock; a failure raises: db::DbError of kind NotADatabase with
    // NotADataFileMessage() for anything that is not a company file, of
    // kind CannotOpen with the texts below when the file or its folder is
    // read-only, of kind Busy while another workstation holds the file
    // exclusively.
    bool ConnectCompanyFile();
    bool DisconnectCompanyFile();
    // Ends this workstation's use of the company file for good (the program
    // closing, another company file opened): closes it, then removes the lock file beside it unless
    // another workstation holds a lock on it. A lock file nobody holds
    // tells nothing (FileLock), so nothing else relies on it.
    void CloseCompanyFile();
    // Ends an opening that failed after ConnectCompanyFile: closes the
    // company file and removes the lock file that connecting made beside
    // it, unless somebody else has taken it since; a lock file that was
    // there before stays.
    void AbandonCompanyFile();
    bool ConnectTemplate();
    bool DisconnectTemplate();
    // The caller has connected the company file. False when a step of the
    // version gate, the users table, the log-on or the upgrade refused; a
    // database error raises (the busy hook is ended first).
    bool OpenCompany(bool CheckVersion);
    // After the company connection was closed (a backup): connects the
    // same file again, opens the shared tables and the tables of the
    // document whose module is active.
    void ReopenAllTables(int activeModule);

    // ----- per-document open routines: requery or open header and lines,
    // clear a filter left by a list view, set the money columns.
    void OpenReceiveTables();
    void OpenIssueTables();
    void OpenTransferTables();
    void OpenAdjustmentTables();
    void OpenWriteOffTables();
    void OpenOpeningBalanceTables();
    void OpenInvoiceTables();
    void OpenPurchaseTables();
    void OpenSalesTables();
    void OpenCashOrderTables();
    void OpenCNTables();
    void OpenDNTables();
    void OpenQuotationTables();
    void OpenDOTables();
    void OpenPreferenceTable();
    // The open routine above of the document whose module is `module`
    // (6, 7, 8, 9, 15, 19 to 25, 28, 29, 112); nothing for another.
    void OpenModuleTables(int module);
    // The tables the log-on needs, bound to the company file with their
    // index and lock and opened: the opening uses them, and so does the
    // unattended backup, which logs on without opening the company.
    void OpenVersionTable();
    void OpenUsersTable();
    void OpenCompanyTable();

    // ----- preferences (preferences.cpp)
    void LoadPreferences();
    void SavePreferences();
    void LoadBackground();
    // True when an Inventory row with stock is at or below a level checked.
    bool CheckReorderLevels(bool bReorderQty, bool bMinQty);

    // What the data sets read beyond the range of money in the company
    // file since the last call (each column once while the file is open):
    // a message naming the table, row and field of every such value, which
    // they show as the end of the range and which stays in the file as it
    // is; empty when there is none. For the opening to tell once it is done.
    QString TakeMoneyBeyondRangeText();

    // ----- seams
    OpenCompanySteps openSteps;
    void setBusyHook(BusyHook hook) { busyHook_ = std::move(hook); }
    const BusyHook& busyHook() const { return busyHook_; }
    const TPaths& paths() const { return paths_; }
    PreferenceStore& settings() { return settings_; }

    // Every data set of dm (not of the small modules), and all of them.
    std::vector<db::DataSet*> ownDataSets();
    std::vector<db::DataSet*> allDataSets();
    // A data set of dm by name; nullptr when there is none.
    db::DataSet* findDataSet(const QString& name);

    // Sent after dense Inventory and PriceSchedule rows were added, moved or
    // removed (master-data saves and deletes).
    TDenseRowsNotice DenseRowsNotice;
    // Sent after a document's save, void or erase committed (the engines'
    // routines send it when their context carries it).
    TPostingNotice PostingNotice;

    // ----- the line engine and the handlers of the offset pages
    TLineEngine lineEngine;
    TLotPicks lotPicks;
    // The line buffer (in memory, never written back) and the engine's
    // fields, set by the document forms, under the names they know.
    db::DataSet& tblDocDetails = lineEngine.tblDocDetails;
    int& NextLineNo = lineEngine.NextLineNo;
    int& PriceLevel = lineEngine.PriceLevel;
    QString& PriceContactType = lineEngine.PriceContactType;
    QString& PriceContactID = lineEngine.PriceContactID;
    bool& OffsetMode = lineEngine.OffsetMode;

    // ----- tables of the company file
    db::DataSet tblVersion{QStringLiteral("tblVersion")};
    db::DataSet tblUsers{QStringLiteral("tblUsers")};
    db::DataSet tblCompany{QStringLiteral("tblCompany")};
    db::DataSet tblLog{QStringLiteral("tblLog")};
    db::DataSet tblReportItem{QStringLiteral("tblReportItem")};
    db::DataSet tblItem{QStringLiteral("tblItem")};
    db::DataSet tblUOM{QStringLiteral("tblUOM")};
    db::DataSet tblContact{QStringLiteral("tblContact")};
    db::DataSet tblAddress{QStringLiteral("tblAddress")};
    db::DataSet tblConversion{QStringLiteral("tblConversion")};
    db::DataSet tblStockIn{QStringLiteral("tblStockIn")};
    db::DataSet tblStockOut{QStringLiteral("tblStockOut")};
    db::DataSet tblLookup{QStringLiteral("tblLookup")};
    db::DataSet tblLocation{QStringLiteral("tblLocation")};
    db::DataSet tblOpenBal{QStringLiteral("tblOpenBal")};
    db::DataSet tblOpenBalDetail{QStringLiteral("tblOpenBalDetail")};
    db::DataSet tblPreference{QStringLiteral("tblPreference")};
    db::DataSet tblAdjustment{QStringLiteral("tblAdjustment")};
    db::DataSet tblAdjustmentDetail{QStringLiteral("tblAdjustmentDetail")};
    db::DataSet tblWriteOff{QStringLiteral("tblWriteOff")};
    db::DataSet tblWriteOffDetail{QStringLiteral("tblWriteOffDetail")};
    db::DataSet tblInventory{QStringLiteral("tblInventory")};
    db::DataSet tblLookupMemo{QStringLiteral("tblLookupMemo")};
    db::DataSet tblPriceSch{QStringLiteral("tblPriceSch")};
    db::DataSet tblReceive{QStringLiteral("tblReceive")};
    db::DataSet tblReceiveDetail{QStringLiteral("tblReceiveDetail")};
    db::DataSet tblIssue{QStringLiteral("tblIssue")};
    db::DataSet tblIssueDetail{QStringLiteral("tblIssueDetail")};
    db::DataSet tblTransfer{QStringLiteral("tblTransfer")};
    db::DataSet tblTransferDetail{QStringLiteral("tblTransferDetail")};
    db::DataSet tblInvoice{QStringLiteral("tblInvoice")};
    db::DataSet tblInvoiceDetail{QStringLiteral("tblInvoiceDetail")};
    db::DataSet tblSales{QStringLiteral("tblSales")};
    db::DataSet tblSalesDetail{QStringLiteral("tblSalesDetail")};
    db::DataSet tblPurchase{QStringLiteral("tblPurchase")};
    db::DataSet tblPurchaseDetail{QStringLiteral("tblPurchaseDetail")};
    db::DataSet tblCN{QStringLiteral("tblCN")};
    db::DataSet tblCNDetail{QStringLiteral("tblCNDetail")};
    db::DataSet tblCashOrder{QStringLiteral("tblCashOrder")};
    db::DataSet tblCashOrderDetail{QStringLiteral("tblCashOrderDetail")};
    db::DataSet tblDO{QStringLiteral("tblDO")};
    db::DataSet tblDODetail{QStringLiteral("tblDODetail")};
    db::DataSet tblQuotation{QStringLiteral("tblQuotation")};
    db::DataSet tblQuotationDetail{QStringLiteral("tblQuotationDetail")};
    db::DataSet tblDN{QStringLiteral("tblDN")};
    db::DataSet tblDNDetail{QStringLiteral("tblDNDetail")};

    // ----- tables of the system database and the template
    db::DataSet tblStockMovement{QStringLiteral("tblStockMovement")};  // the stock ledger's scratch
    db::DataSet tblBack{QStringLiteral("tblBack")};                    // background pictures, batch
    db::DataSet queBack{QStringLiteral("queBack")};
    db::DataSet tblTemplateReports{QStringLiteral("tblTemplateReports")};
    db::DataSet tblTemplate{QStringLiteral("tblTemplate")};  // its users set the table

    // ----- queries on the company file; their users set the text unless
    // it is given here
    db::DataSet queReport{QStringLiteral("queReport")};
    db::DataSet queDoc{QStringLiteral("queDoc")};
    db::DataSet queResult{QStringLiteral("queResult")};
    db::DataSet queSearch{QStringLiteral("queSearch")};
    db::DataSet queGeneral{QStringLiteral("queGeneral")};
    db::DataSet queStockInReport{QStringLiteral("queStockInReport")};
    db::DataSet queInventory{QStringLiteral("queInventory")};
    db::DataSet queReference{QStringLiteral("queReference")};
    // The lot pick queries of the offset pages (batch; the posting code
    // sets their text).
    db::DataSet queStockIn{QStringLiteral("queStockIn")};
    db::DataSet queAdjStockIn{QStringLiteral("queAdjStockIn")};
    db::DataSet queWOStockIn{QStringLiteral("queWOStockIn")};

  private:
    struct DocumentTables;
    void configureCompanyTables();
    void openDocument(const DocumentTables& tables);

    const TPaths& paths_;
    PreferenceStore& settings_;
    BusyHook busyHook_;
    bool lockFileMade_ = false;  // the last ConnectCompanyFile made the lock file
};
