#include "data/tdm.h"

#include "data/app_paths.h"
#include "data/messages.h"
#include "data/money_range.h"
#include "data/query_texts.h"
#include "data/schema_fields.h"

#include <QFileInfo>
#include <QSet>

namespace {

// The busy hook's true for the life of the scope, false whatever happens.
class BusyScope {
  public:
    explicit BusyScope(const Tdm::BusyHook& hook) : hook_(hook) {
        if (hook_) {
            hook_(true);
        }
    }
    ~BusyScope() {
        if (hook_) {
            hook_(false);
        }
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    const Tdm::BusyHook& hook_;
};

QStringList names(std::initializer_list<const char*> list) {
    QStringList result;
    for (const char* n : list) {
        result << QString::fromLatin1(n);
    }
    return result;
}

const QStringList& tradeHeaderMoney() {
    static const QStringList money = names({"ShpCost", "Discount$", "GrossTotal", "NetTotal"});
    return money;
}

}  // namespace

// How a document's pair of tables is opened and shown.
struct Tdm::DocumentTables {
    db::DataSet& header;
    db::DataSet& detail;
    QStringList headerMoney;
    QStringList detailMoney;
    QStringList detailPlain;
};

Tdm::Tdm(const TPaths& paths, PreferenceStore& settings)
    : dmQue({InvDatabase, InvSystem, InvTemplate, InvReadOnly}),
      dmLookup({InvDatabase, InvSystem, InvTemplate, InvReadOnly}),
      dmTran({InvDatabase, InvSystem, InvTemplate, InvReadOnly}),
      dmMtn({InvDatabase, InvSystem, InvTemplate, InvReadOnly}),
      dmTemplate({InvDatabase, InvSystem, InvTemplate, InvReadOnly}),
      dmGeneral({InvDatabase, InvSystem, InvTemplate, InvReadOnly}),
      dmReport({InvDatabase, InvSystem, InvTemplate, InvReadOnly}),
      dmReport1({InvDatabase, InvSystem, InvTemplate, InvReadOnly}),
      paths_(paths),
      settings_(settings) {
    // The texts of the reports and of the criteria forms call DatePart;
    // registered once, it stays with the connection across files.
    querytext::registerSqlFunctions(InvDatabase);
    querytext::registerSqlFunctions(InvReadOnly);
    InvReadOnly.restrictToReading(querytext::readableTables(), querytext::readableFunctions());

    // Each document's lines show only those of the header row that is current.
    const struct {
        db::DataSet& header;
        db::DataSet& detail;
        const char* link;
    } links[] = {
        {tblOpenBal, tblOpenBalDetail, "DocNo"},
        {tblAdjustment, tblAdjustmentDetail, "AdjustID"},
        {tblWriteOff, tblWriteOffDetail, "WriteOffID"},
        {tblReceive, tblReceiveDetail, "DocNo"},
        {tblIssue, tblIssueDetail, "DocNo"},
        {tblTransfer, tblTransferDetail, "DocNo"},
        {tblInvoice, tblInvoiceDetail, "DocNo"},
        {tblSales, tblSalesDetail, "DocNo"},
        {tblPurchase, tblPurchaseDetail, "DocNo"},
        {tblCN, tblCNDetail, "DocNo"},
        {tblCashOrder, tblCashOrderDetail, "DocNo"},
        {tblDO, tblDODetail, "DocNo"},
        {tblQuotation, tblQuotationDetail, "DocNo"},
        {tblDN, tblDNDetail, "DocNo"},
    };
    for (const auto& l : links) {
        const QString link = QString::fromLatin1(l.link);
        l.detail.setMaster(&l.header, link, link);
    }

    queReport.setSql(querytext::inventoryAll());
    queInventory.setSql(querytext::inventoryAll());
    queStockInReport.setSql(querytext::stockInReport());
    queBack.setConnection(&InvSystem);

    lineEngine.setConnection(&InvDatabase);
    // The stock ledger card's rows: made by the card, read by its report,
    // never written anywhere, like the line buffer.
    tblStockMovement.setFieldDefs(
        FieldDefsOf(*schema::findTable(schema::systemTables(), QStringLiteral("StockMovement"))));
    lotPicks.setConnection(&InvDatabase);
    lotPicks.attachQuantityPage(queStockIn);
    lotPicks.attachQuantityPage(queAdjStockIn);
    lotPicks.attachWriteOffPage(queWOStockIn);

    // Whoever closes the company connection ends this workstation's use
    // of the file.
    QObject::connect(&InvDatabase, &db::Connection::aboutToClose, &InvDatabase, [this] {
        InvReadOnly.close();
        CompanyLock.unlock();
    });

    // What the module does when it is created.
    ConnectSystemDatabase();
    OffsetMode = false;

    openSteps.CheckDatabaseVersion = [](Tdm&) { return true; };
    openSteps.UpgradeUsersTable = [](Tdm&) { return true; };
    openSteps.LogOn = [](Tdm&) { return 0; };
    openSteps.UpgradeDatabase = [](Tdm&) { return true; };
}

Tdm::~Tdm() {
    // Closing the company file closes the read-only connection beside it
    // and releases the lock: all members still stand here, which they no
    // longer do when the connection's own destructor closes it.
    InvDatabase.close();
}

// ------------------------------------------------------------- connections

bool IsCompanyDatabase(db::Connection& database) {
    // The company's own tables, which files of every version hold (the
    // upgrade adds the others), the version table first.
    for (const char* table : {"Version", "Users", "Company", "Preference", "Item", "Contact",
                              "Location", "UOM", "Inventory", "StockIn"}) {
        if (!database.tableExists(QLatin1String(table))) {
            return false;
        }
    }
    // Another program may keep a table of that name: the company file's has
    // the columns the version gate reads.
    const QStringList columns = database.columnNames(QStringLiteral("Version"));
    for (const QString& needed : {QStringLiteral("Version"), QStringLiteral("DatabaseVersion"),
                                  QStringLiteral("Control")}) {
        if (!columns.contains(needed, Qt::CaseInsensitive)) {
            return false;
        }
    }
    return database.scalar(QStringLiteral("SELECT count(*) FROM \"Version\"")).toInt() > 0;
}

QString ReadOnlyCompanyFileMessage(const QString& file) {
    return QStringLiteral(
               "The company file %1 is read-only, so %2 cannot work with it. Please allow changes "
               "to the file (or copy it into a folder of your own) and open it again.")
        .arg(file, ProductTitle);
}

QString ReadOnlyCompanyFolderMessage(const QString& file) {
    return QStringLiteral(
               "The folder %1 that holds the company file is read-only, so %2 cannot work with "
               "the file: every save writes a journal beside it. Please allow changes in the "
               "folder (or copy the file into a folder of your own) and open it again.")
        .arg(QFileInfo(file).absolutePath(), ProductTitle);
}

void Tdm::ConnectSystemDatabase() {
    InvSystem.close();
    // The system database is the user's own copy, made from the shipped
    // one the first time.
    InvSystem.open(paths_.EnsureSystemDatabase(), db::Connection::OpenMode::Existing);

    tblTemplateReports.close();
    tblTemplateReports.setConnection(&InvTemplate);
    tblTemplateReports.setTableName(QStringLiteral("ReportItem"));

    tblBack.close();
    tblBack.setConnection(&InvSystem);
    tblBack.setLockType(db::LockType::Batch);
    tblBack.setTableName(QStringLiteral("Background"));
    tblBack.open();

    settings_.loadSettings();
    LoadBackground();
}

bool Tdm::ConnectCompanyFile() {
    // Closing the connection closes every data set bound to it, those of
    // the small modules included; none of them can show the old file's rows.
    // The file left is left as a program that exits leaves it.
    CloseCompanyFile();
    const QString& file = paths_.DataFile;
    try {
        InvDatabase.open(file, db::Connection::OpenMode::Existing);
    } catch (const db::DbError& e) {
        if (e.kind() != db::ErrorKind::NotADatabase) {
            throw;
        }
        throw db::DbError(db::ErrorKind::NotADatabase, NotADataFileMessage(), e.sqliteCode());
    }
    // Any other file is refused here, before anything (a lock file) is
    // made beside it.
    if (!IsCompanyDatabase(InvDatabase)) {
        InvDatabase.close();
        throw db::DbError(db::ErrorKind::NotADatabase, NotADataFileMessage());
    }
    // Opening writes (the log-on's audit event) and so does every save: a
    // file that cannot be written is refused now in plain words rather than
    // at the first save in SQLite's.
    const db::Connection::WriteAccess access = InvDatabase.writeAccess();
    if (access != db::Connection::WriteAccess::Writable) {
        InvDatabase.close();
        throw db::DbError(db::ErrorKind::CannotOpen,
                          access == db::Connection::WriteAccess::FileReadOnly
                              ? ReadOnlyCompanyFileMessage(file)
                              : ReadOnlyCompanyFolderMessage(file));
    }
    // SQLite shows no trace of a connection that is open but idle, so the
    // other workstations learn of this one from the lock file.
    CompanyLock.setDatabase(file);
    lockFileMade_ = !QFileInfo::exists(CompanyLock.lockFile());
    if (!CompanyLock.lockShared()) {
        InvDatabase.close();
        if (CompanyLock.heldElsewhere()) {
            throw db::DbError(db::ErrorKind::Busy,
                              QStringLiteral("The company file %1 is in exclusive use on another "
                                             "workstation. Please try again later.")
                                  .arg(file));
        }
        throw db::DbError(db::ErrorKind::CannotOpen, CompanyLock.errorString());
    }
    // Opened after the writing connection, which has put a journal left by
    // a crash back into the file first.
    try {
        InvReadOnly.open(paths_.DataFile, db::Connection::OpenMode::ReadOnly);
    } catch (...) {
        InvDatabase.close();
        CompanyLock.unlock();
        throw;
    }
    return true;
}

bool Tdm::DisconnectCompanyFile() {
    InvDatabase.close();
    CompanyLock.unlock();
    return true;
}

void Tdm::CloseCompanyFile() {
    const bool held = CompanyLock.mode() != db::FileLock::Mode::None;
    DisconnectCompanyFile();
    if (held) {
        lockFileMade_ = false;
        CompanyLock.removeIfUnused();
    }
}

void Tdm::AbandonCompanyFile() {
    DisconnectCompanyFile();
    // An opening that failed leaves no trace beside the file.
    if (lockFileMade_) {
        lockFileMade_ = false;
        CompanyLock.removeIfUnused();
    }
}

bool Tdm::ConnectTemplate() {
    InvTemplate.close();
    InvTemplate.open(paths_.TemplateFile, db::Connection::OpenMode::Existing);
    tblTemplate.close();
    tblTemplate.setConnection(&InvTemplate);
    return true;
}

bool Tdm::DisconnectTemplate() {
    InvTemplate.close();
    return true;
}

QString Tdm::TakeMoneyBeyondRangeText() {
    std::vector<db::MoneyBeyondRange> notes = InvDatabase.takeMoneyBeyondRange();
    for (db::MoneyBeyondRange& note : InvReadOnly.takeMoneyBeyondRange()) {
        notes.push_back(std::move(note));
    }
    if (!InvDatabase.isOpen()) {
        return {};
    }
    // Each column a data set read such an amount in is looked through for
    // every row that holds one: the user is told the row by its key.
    constexpr int kListed = 20;
    QStringList places;
    int more = 0;
    QSet<QString> seen;
    for (const db::MoneyBeyondRange& note : notes) {
        const QString column = note.table.toLower() + QLatin1Char('.') + note.column.toLower();
        if (note.table.isEmpty() || seen.contains(column)) {
            continue;
        }
        seen.insert(column);
        const QStringList keys = InvDatabase.primaryKey(note.table);
        QStringList columns{QStringLiteral("rowid")};
        for (const QString& key : keys) {
            columns << db::quoteIdentifier(key);
        }
        db::Statement rows(
            InvDatabase,
            QStringLiteral("SELECT %1 FROM %2 WHERE MoneyBeyondRange(%3) ORDER BY rowid")
                .arg(columns.join(QStringLiteral(", ")), db::quoteIdentifier(note.table),
                     db::quoteIdentifier(note.column)));
        while (rows.next()) {
            if (places.size() == kListed) {
                ++more;
                continue;
            }
            QStringList row;
            for (int k = 0; k < keys.size(); ++k) {
                row << keys[k] + QLatin1Char(' ') + rows.value(k + 1).toString();
            }
            if (row.isEmpty()) {
                row << QStringLiteral("row %1").arg(rows.value(0).toLongLong());
            }
            places << QStringLiteral("%1 (%2): %3")
                          .arg(note.table, row.join(QStringLiteral(", ")), note.column);
        }
    }
    return places.isEmpty() ? QString() : AmountsBeyondRangeOnFileText(places, more);
}

// ------------------------------------------------------------ the opening

void Tdm::OpenVersionTable() {
    tblVersion.close();
    tblVersion.setConnection(&InvDatabase);
    tblVersion.setTableName(QStringLiteral("Version"));
    tblVersion.setIndexFieldNames(QString());
    tblVersion.setLockType(db::LockType::Optimistic);
    tblVersion.open();
}

void Tdm::OpenUsersTable() {
    tblUsers.close();
    tblUsers.setConnection(&InvDatabase);
    tblUsers.setTableName(QStringLiteral("Users"));
    tblUsers.setIndexFieldNames(QStringLiteral("UserID"));
    tblUsers.setLockType(db::LockType::Batch);
    tblUsers.open();
}

void Tdm::OpenCompanyTable() {
    tblCompany.close();
    tblCompany.setConnection(&InvDatabase);
    tblCompany.setTableName(QStringLiteral("Company"));
    tblCompany.setIndexName(QStringLiteral("PrimaryKey"));
    tblCompany.setLockType(db::LockType::Optimistic);
    tblCompany.open();
}

void Tdm::configureCompanyTables() {
    // In the order the tables have always been set up. `open` marks the
    // small tables read whole at the opening; the large ones (lots, the
    // dense inventory and price-schedule rows, the growing log) are set up
    // here but opened only by the module that needs them, and the
    // documents' tables by their open routines.
    // ItemList: the items read through querytext::itemList, without their
    // pictures, written back by the key named as the index.
    enum Index { Fields, Name, None, ItemList };
    const struct {
        db::DataSet& ds;
        const char* table;
        Index kind;
        const char* index;
        db::LockType lock;
        bool open;
        QStringList money;
    } setup[] = {
        // tblCompany comes first: OpenCompanyTable, below.
        // The log has no key of its own: its rows are read in the order written.
        {tblLog, "Log", None, "", db::LockType::Optimistic, false, {}},
        {tblReportItem, "ReportItem", Name, "PrimaryKey", db::LockType::Optimistic, true, {}},
        // The items come without their pictures, which are read for the
        // item shown only.
        {tblItem, "Item", ItemList, "ItemID", db::LockType::Optimistic, true,
         names({"UPrice", "UCost", "OpenCost"})},
        {tblUOM, "UOM", Fields, "UOMID", db::LockType::Optimistic, true, {}},
        {tblContact, "Contact", Fields, "Type;ID", db::LockType::Optimistic, true,
         names({"CreditLimit", "Balance"})},
        {tblAddress, "Address", Fields, "Type;ID;AddType", db::LockType::Optimistic, true, {}},
        {tblConversion,
         "Conversion",
         Fields,
         "UOMID;ConvertedUOM",
         db::LockType::Optimistic,
         true,
         {}},
        {tblStockIn, "StockIn", Fields, "TranDate; Action", db::LockType::Optimistic, false, {}},
        {tblStockOut, "StockOut", Fields, "TranDate; Action", db::LockType::Optimistic, false, {}},
        {tblLookup, "Lookup", Fields, "Group;Lookup", db::LockType::Optimistic, true, {}},
        {tblLocation, "Location", Fields, "LocID", db::LockType::Optimistic, true, {}},
        {tblOpenBal, "OpeningBalance", Fields, "DocNo", db::LockType::Optimistic, false, {}},
        {tblOpenBalDetail,
         "OpeningBalanceDetail",
         Fields,
         "DocNo;Num",
         db::LockType::Optimistic,
         false,
         {}},
        {tblPreference, "Preference", None, "", db::LockType::Optimistic, true, {}},
        {tblAdjustment, "Adjustment", Name, "PrimaryKey", db::LockType::Optimistic, false, {}},
        {tblAdjustmentDetail,
         "AdjustmentDetail",
         Name,
         "PrimaryKey",
         db::LockType::Optimistic,
         false,
         {}},
        {tblWriteOff, "WriteOff", Name, "PrimaryKey", db::LockType::Optimistic, false, {}},
        {tblWriteOffDetail,
         "WriteOffDetail",
         Name,
         "PrimaryKey",
         db::LockType::Optimistic,
         false,
         {}},
        {tblInventory, "Inventory", Fields, "LocID;ItemID", db::LockType::Optimistic, false, {}},
        {tblLookupMemo, "LookupMemo", Fields, "Group;Type", db::LockType::Optimistic, true, {}},
        {tblPriceSch, "PriceSchedule", Fields, "LocID; ItemID; Type; ID", db::LockType::Batch,
         false, names({"Min", "Max", "Last", "Price1", "Price2", "Price3", "Price4"})},
        {tblReceive, "Receive", Fields, "DocNo", db::LockType::Optimistic, false, {}},
        {tblReceiveDetail,
         "ReceiveDetail",
         Fields,
         "DocNo;Num",
         db::LockType::Optimistic,
         false,
         {}},
        {tblIssue, "Issue", Fields, "DocNo", db::LockType::Optimistic, false, {}},
        {tblIssueDetail, "IssueDetail", Fields, "DocNo;Num", db::LockType::Optimistic, false, {}},
        {tblTransfer, "Transfer", Fields, "DocNo", db::LockType::Optimistic, false, {}},
        {tblTransferDetail,
         "TransferDetail",
         Fields,
         "DocNo;Num",
         db::LockType::Optimistic,
         false,
         {}},
        {tblInvoice, "Invoice", Fields, "DocNo", db::LockType::Optimistic, false, {}},
        {tblInvoiceDetail,
         "InvoiceDetail",
         Fields,
         "DocNo;Num",
         db::LockType::Optimistic,
         false,
         {}},
        {tblSales, "Sales", Fields, "DocNo", db::LockType::Optimistic, false, {}},
        {tblSalesDetail, "SalesDetail", Fields, "DocNo;Num", db::LockType::Optimistic, false, {}},
        {tblPurchase, "Purchase", Fields, "DocNo", db::LockType::Optimistic, false, {}},
        {tblPurchaseDetail,
         "PurchaseDetail",
         Fields,
         "DocNo;Num",
         db::LockType::Optimistic,
         false,
         {}},
        {tblCN, "CN", Fields, "DocNo", db::LockType::Optimistic, false, {}},
        {tblCNDetail, "CNDetail", Fields, "DocNo;Num", db::LockType::Optimistic, false, {}},
        {tblCashOrder, "CashOrder", Fields, "DocNo", db::LockType::Optimistic, false, {}},
        {tblCashOrderDetail,
         "CashOrderDetail",
         Fields,
         "DocNo;Num",
         db::LockType::Optimistic,
         false,
         {}},
        {tblDO, "DO", Fields, "DocNo", db::LockType::Optimistic, false, {}},
        {tblDODetail, "DODetail", Fields, "DocNo;Num", db::LockType::Optimistic, false, {}},
        {tblQuotation, "Quotation", Fields, "DocNo", db::LockType::Optimistic, false, {}},
        {tblQuotationDetail,
         "QuotationDetail",
         Fields,
         "DocNo;Num",
         db::LockType::Optimistic,
         false,
         {}},
        {tblDN, "DN", Fields, "DocNo", db::LockType::Optimistic, false, {}},
        {tblDNDetail, "DNDetail", Fields, "DocNo;Num", db::LockType::Optimistic, false, {}},
    };
    OpenCompanyTable();
    // The item table grows with the business and is open from the start,
    // but many a session never looks at it: its rows are read when first
    // used, so a company of 100,000 items opens as fast as a small one.
    tblItem.setReadOnDemand(true);
    // The lists the documents look items, contacts and locations up in
    // keep up with what other workstations add, change and remove by the
    // time of each change, which every save of them writes, rather than by
    // reading every row again.
    for (db::DataSet* list : {&tblItem, &tblContact, &tblLocation}) {
        list->setCatchUpField(QStringLiteral("ModifiedAt"));
    }
    for (const auto& s : setup) {
        s.ds.close();
        s.ds.setConnection(&InvDatabase);
        if (s.kind == ItemList) {
            s.ds.setSql(querytext::itemList());
            s.ds.setUpdateTable(QString::fromLatin1(s.table), {QString::fromLatin1(s.index)});
        } else {
            s.ds.setTableName(QString::fromLatin1(s.table));
        }
        switch (s.kind) {
            case Fields:
                s.ds.setIndexFieldNames(QString::fromLatin1(s.index));
                break;
            case Name:
                s.ds.setIndexName(QString::fromLatin1(s.index));
                break;
            case None:
            case ItemList:
                s.ds.setIndexFieldNames(QString());
                break;
        }
        s.ds.setLockType(s.lock);
        if (s.open) {
            s.ds.open();
        }
        if (!s.money.isEmpty()) {
            showAsMoney(s.ds, s.money);
        }
    }
}

bool Tdm::OpenCompany(bool CheckVersion) {
    OpenVersionTable();

    // A step left empty lets the file through.
    const auto passes = [this](const std::function<bool(Tdm&)>& step) {
        return !step || step(*this);
    };
    if (CheckVersion && !passes(openSteps.CheckDatabaseVersion)) {
        return false;
    }
    if (!passes(openSteps.UpgradeUsersTable)) {
        return false;
    }

    OpenUsersTable();

    if (openSteps.LogOn && openSteps.LogOn(*this) != 0) {
        return false;
    }
    if (!passes(openSteps.UpgradeDatabase)) {
        return false;
    }

    const BusyScope busy(busyHook_);
    lineEngine.clear();
    configureCompanyTables();

    dmQue.ConnectDatasets();
    dmLookup.ConnectDatasets();
    dmTran.ConnectDatasets();
    dmMtn.ConnectDatasets();
    dmTemplate.ConnectDatasets();
    dmGeneral.ConnectDatasets();
    dmReport.ConnectDatasets();
    dmReport1.ConnectDatasets();

    for (db::DataSet* ds :
         {&queReport, &queDoc, &queResult, &queSearch, &queGeneral, &queStockInReport,
          &queWOStockIn, &queAdjStockIn, &queStockIn, &queInventory, &queReference}) {
        ds->close();
        ds->setConnection(&InvDatabase);
    }
    for (db::DataSet* ds : {&queWOStockIn, &queAdjStockIn, &queStockIn}) {
        ds->setLockType(db::LockType::Batch);
    }

    LoadPreferences();
    return true;
}

void Tdm::ReopenAllTables(int activeModule) {
    ConnectCompanyFile();
    // The tables keep what OpenCompany set; the large ones stay with the
    // modules that open them, as at the opening.
    for (db::DataSet* ds : {&tblUsers, &tblVersion, &tblCompany, &tblDocDetails, &tblReportItem,
                            &tblItem, &tblUOM, &tblContact, &tblAddress, &tblConversion, &tblLookup,
                            &tblLocation, &tblPreference, &tblLookupMemo, &tblBack}) {
        ds->open();
    }
    OpenModuleTables(activeModule);
}

void Tdm::OpenModuleTables(int module) {
    switch (module) {
        case 6:
            OpenReceiveTables();
            break;
        case 7:
            OpenIssueTables();
            break;
        case 8:
            OpenTransferTables();
            break;
        case 9:
            OpenInvoiceTables();
            break;
        case 15:
            OpenAdjustmentTables();
            break;
        case 19:
            OpenSalesTables();
            break;
        case 20:
            OpenPurchaseTables();
            break;
        case 21:
            OpenDOTables();
            break;
        case 22:
            OpenQuotationTables();
            break;
        case 23:
            OpenCashOrderTables();
            break;
        case 24:
            OpenCNTables();
            break;
        case 25:
            OpenDNTables();
            break;
        case 28:
            OpenWriteOffTables();
            break;
        case 29:
            OpenOpeningBalanceTables();
            break;
        case 112:
            dmTran.OpenBOMTables();
            break;
        default:
            break;
    }
}

// ---------------------------------------------------- document open routines

void Tdm::openDocument(const DocumentTables& t) {
    requeryOrOpen(t.header);
    t.header.clearFilter();
    requeryOrOpen(t.detail);
    // A filter on the lines would hide lines of the document shown.
    t.detail.clearFilter();
    if (!t.headerMoney.isEmpty()) {
        showAsMoney(t.header, t.headerMoney);
    }
    if (!t.detailMoney.isEmpty() || !t.detailPlain.isEmpty()) {
        showAsMoney(t.detail, t.detailMoney, t.detailPlain);
    }
}

void Tdm::OpenReceiveTables() {
    openDocument(
        {tblReceive, tblReceiveDetail, tradeHeaderMoney(), names({"UCost", "ExtCost"}), {}});
}

void Tdm::OpenIssueTables() {
    openDocument({tblIssue, tblIssueDetail, {}, {}, {}});
}

void Tdm::OpenTransferTables() {
    openDocument({tblTransfer, tblTransferDetail, {}, {}, {}});
}

void Tdm::OpenAdjustmentTables() {
    openDocument({tblAdjustment, tblAdjustmentDetail, {}, {}, {}});
}

void Tdm::OpenWriteOffTables() {
    openDocument({tblWriteOff, tblWriteOffDetail, {}, names({"UCost"}), {}});
}

void Tdm::OpenOpeningBalanceTables() {
    openDocument({tblOpenBal,
                  tblOpenBalDetail,
                  names({"NetTotal", "GrossTotal"}),
                  names({"UCost", "ExtCost"}),
                  {}});
}

namespace {
const QStringList& tradeLineMoney() {
    static const QStringList money = names({"UPrice", "ExtPrice"});
    return money;
}
const QStringList& tradeLinePlain() {
    static const QStringList plain = names({"Discount", "Tax"});
    return plain;
}
}  // namespace

void Tdm::OpenInvoiceTables() {
    openDocument(
        {tblInvoice, tblInvoiceDetail, tradeHeaderMoney(), tradeLineMoney(), tradeLinePlain()});
}

void Tdm::OpenPurchaseTables() {
    openDocument(
        {tblPurchase, tblPurchaseDetail, tradeHeaderMoney(), tradeLineMoney(), tradeLinePlain()});
}

void Tdm::OpenSalesTables() {
    openDocument(
        {tblSales, tblSalesDetail, tradeHeaderMoney(), tradeLineMoney(), tradeLinePlain()});
}

void Tdm::OpenCashOrderTables() {
    openDocument(
        {tblCashOrder, tblCashOrderDetail, tradeHeaderMoney(), tradeLineMoney(), tradeLinePlain()});
}

void Tdm::OpenCNTables() {
    openDocument({tblCN, tblCNDetail, tradeHeaderMoney(), tradeLineMoney(), tradeLinePlain()});
}

void Tdm::OpenDNTables() {
    openDocument({tblDN, tblDNDetail, tradeHeaderMoney(), tradeLineMoney(), tradeLinePlain()});
}

void Tdm::OpenQuotationTables() {
    openDocument({tblQuotation, tblQuotationDetail, tradeHeaderMoney(), tradeLineMoney(), {}});
}

void Tdm::OpenDOTables() {
    openDocument({tblDO, tblDODetail, {}, {}, {}});
}

void Tdm::OpenPreferenceTable() {
    requeryOrOpen(tblPreference);
}

// ------------------------------------------------------------------ listing

std::vector<db::DataSet*> Tdm::ownDataSets() {
    return {&tblVersion,
            &tblUsers,
            &tblCompany,
            &tblLog,
            &tblReportItem,
            &tblItem,
            &tblUOM,
            &tblContact,
            &tblAddress,
            &tblConversion,
            &tblStockIn,
            &tblStockOut,
            &tblLookup,
            &tblLocation,
            &tblOpenBal,
            &tblOpenBalDetail,
            &tblPreference,
            &tblAdjustment,
            &tblAdjustmentDetail,
            &tblWriteOff,
            &tblWriteOffDetail,
            &tblInventory,
            &tblLookupMemo,
            &tblPriceSch,
            &tblReceive,
            &tblReceiveDetail,
            &tblIssue,
            &tblIssueDetail,
            &tblTransfer,
            &tblTransferDetail,
            &tblInvoice,
            &tblInvoiceDetail,
            &tblSales,
            &tblSalesDetail,
            &tblPurchase,
            &tblPurchaseDetail,
            &tblCN,
            &tblCNDetail,
            &tblCashOrder,
            &tblCashOrderDetail,
            &tblDO,
            &tblDODetail,
            &tblQuotation,
            &tblQuotationDetail,
            &tblDN,
            &tblDNDetail,
            &tblDocDetails,
            &tblStockMovement,
            &tblBack,
            &queBack,
            &tblTemplateReports,
            &tblTemplate,
            &queReport,
            &queDoc,
            &queResult,
            &queSearch,
            &queGeneral,
            &queStockInReport,
            &queInventory,
            &queReference,
            &queStockIn,
            &queAdjStockIn,
            &queWOStockIn};
}

std::vector<db::DataSet*> Tdm::allDataSets() {
    std::vector<db::DataSet*> all = ownDataSets();
    for (DataModule* m : std::initializer_list<DataModule*>{
             &dmQue, &dmLookup, &dmTran, &dmMtn, &dmTemplate, &dmGeneral, &dmReport, &dmReport1}) {
        const std::vector<db::DataSet*> sets = m->dataSets();
        all.insert(all.end(), sets.begin(), sets.end());
    }
    return all;
}

db::DataSet* Tdm::findDataSet(const QString& name) {
    for (db::DataSet* ds : ownDataSets()) {
        if (ds->objectName() == name) {
            return ds;
        }
    }
    return nullptr;
}
