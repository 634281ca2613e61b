#pragma once

// The eight small data modules beside dm, each holding the data sets of one
// concern. Each is bound to the connections dm owns; its ConnectDatasets
// closes its data sets and binds them again whenever a company file is
// opened, and the data sets are opened on demand by the code that uses them.

#include "data/field_catalogues.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <QStringList>

#include <vector>

// The connections of dm, as the small modules see them.
struct DatabaseConnections {
    db::Connection& InvDatabase;  // the company file
    db::Connection& InvSystem;    // the per-user system database
    db::Connection& InvTemplate;  // the template, connected only while needed
    // The company file once more, read-only and limited to reading the
    // business tables: the queries whose text holds the user's conditions
    // run here (dmGeneral, dmReport, dmReport1).
    db::Connection& InvReadOnly;
};

// Columns of a data set shown as money (and others explicitly as plain
// numbers) whenever it is open: applied now when it is open and again at
// every later open, so a table opened later by its module shows its money
// columns the same way. A later call replaces the earlier choice.
void showAsMoney(db::DataSet& dataSet, const QStringList& money, const QStringList& plain = {});

// Requeries an open data set, opens a closed one.
void requeryOrOpen(db::DataSet& dataSet);

class DataModule {
  public:
    explicit DataModule(const DatabaseConnections& connections) : connections_(connections) {}
    virtual ~DataModule() = default;
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    // Closes each data set, binds it to its connection and sets its lock
    // type and text. Returns true.
    virtual bool ConnectDatasets() = 0;
    // Every data set of the module.
    virtual std::vector<db::DataSet*> dataSets() = 0;

  protected:
    // Closes `dataSet`, binds it to `connection` and gives it `lock` and `sql`.
    static void bindQuery(db::DataSet& dataSet, db::Connection& connection, db::LockType lock,
                          const QString& sql);

    DatabaseConnections connections_;
};

// dmQue: data sets for ad-hoc statements.
class TdmQue : public DataModule {
  public:
    explicit TdmQue(const DatabaseConnections& connections);
    bool ConnectDatasets() override;
    std::vector<db::DataSet*> dataSets() override;

    db::DataSet queUpdate{QStringLiteral("queUpdate")};  // posting, document and master routines
    db::DataSet queDelete{QStringLiteral("queDelete")};
    db::DataSet queUpgrade{QStringLiteral("queUpgrade")};    // schema upgrade
    db::DataSet queTemplate{QStringLiteral("queTemplate")};  // on the template database
};

// dmLookup: pick lists of contacts, locations, items and units.
class TdmLookup : public DataModule {
  public:
    explicit TdmLookup(const DatabaseConnections& connections);
    bool ConnectDatasets() override;
    std::vector<db::DataSet*> dataSets() override;

    void OpenCustomers();
    void OpenVendors();
    void OpenLocations();
    void OpenItems();
    // The units into which `UOMID` converts, with their factors.
    void OpenConversions(const QString& UOMID);

    db::DataSet queCustomer{QStringLiteral("queCustomer")};
    db::DataSet queVendor{QStringLiteral("queVendor")};
    db::DataSet queLocation{QStringLiteral("queLocation")};
    db::DataSet queItem{QStringLiteral("queItem")};
    db::DataSet queConversion{QStringLiteral("queConversion")};
    db::DataSet queAddressID{
        QStringLiteral("queAddressID")};  // its text is set by the address form
};

// dmTran: the bill-of-materials tables.
class TdmTran : public DataModule {
  public:
    explicit TdmTran(const DatabaseConnections& connections);
    bool ConnectDatasets() override;
    std::vector<db::DataSet*> dataSets() override;

    void OpenBOMTables();

    db::DataSet tblBOM{QStringLiteral("tblBOM")};
    db::DataSet tblBOMDetail{
        QStringLiteral("tblBOMDetail")};  // the lines of the current tblBOM row
};

// dmMtn: the editable inventory and price-schedule grids.
class TdmMtn : public DataModule {
  public:
    explicit TdmMtn(const DatabaseConnections& connections);
    bool ConnectDatasets() override;
    std::vector<db::DataSet*> dataSets() override;

    // Batch: their edits reach the file when the grid's form updates the batch.
    db::DataSet queInventory{QStringLiteral("queInventory")};
    db::DataSet quePriceSch{QStringLiteral("quePriceSch")};
    db::DataSet dstContact{QStringLiteral("dstContact")};
};

// dmTemplate: the field catalogues of the report criteria. Nothing is
// opened for them; they are data (field_catalogues.h).
class TdmTemplate : public DataModule {
  public:
    using DataModule::DataModule;
    bool ConnectDatasets() override { return true; }
    std::vector<db::DataSet*> dataSets() override { return {}; }

    const std::vector<FieldCatalogue>& catalogues() const { return fieldCatalogues(); }
};

// dmGeneral: the criteria forms' list and preview query (on InvReadOnly).
class TdmGeneral : public DataModule {
  public:
    explicit TdmGeneral(const DatabaseConnections& connections);
    bool ConnectDatasets() override;
    std::vector<db::DataSet*> dataSets() override;

    db::DataSet queSample{QStringLiteral("queSample")};
};

// dmReport: the document print-out queries (each detail query's parameter
// follows its header's current row) and the report designer's data
// dictionary on the system database. All read-only: the company's on
// InvReadOnly.
class TdmReport : public DataModule {
  public:
    explicit TdmReport(const DatabaseConnections& connections);
    bool ConnectDatasets() override;
    std::vector<db::DataSet*> dataSets() override;
    // A data set of the module by name; nullptr when there is none.
    db::DataSet* find(const QString& name);

    db::DataSet queBOM{QStringLiteral("queBOM")};
    db::DataSet queBOMDetail{QStringLiteral("queBOMDetail")};
    db::DataSet queAdj{QStringLiteral("queAdj")};
    db::DataSet queAdjDetail{QStringLiteral("queAdjDetail")};
    db::DataSet queWO{QStringLiteral("queWO")};
    db::DataSet queWODetail{QStringLiteral("queWODetail")};
    db::DataSet queOpening{QStringLiteral("queOpening")};
    db::DataSet queOpeningDetail{QStringLiteral("queOpeningDetail")};
    db::DataSet queIssue{QStringLiteral("queIssue")};
    db::DataSet queIssueDetail{QStringLiteral("queIssueDetail")};
    db::DataSet queReceive{QStringLiteral("queReceive")};
    db::DataSet queReceiveDetail{QStringLiteral("queReceiveDetail")};
    db::DataSet queTransfer{QStringLiteral("queTransfer")};
    db::DataSet queTransferDetail{QStringLiteral("queTransferDetail")};
    db::DataSet queQuotation{QStringLiteral("queQuotation")};
    db::DataSet queQuotationDetail{QStringLiteral("queQuotationDetail")};
    db::DataSet queSales{QStringLiteral("queSales")};
    db::DataSet queSalesDetail{QStringLiteral("queSalesDetail")};
    db::DataSet queDO{QStringLiteral("queDO")};
    db::DataSet queDODetail{QStringLiteral("queDODetail")};
    db::DataSet queCO{QStringLiteral("queCO")};
    db::DataSet queCODetail{QStringLiteral("queCODetail")};
    db::DataSet queInvoice{QStringLiteral("queInvoice")};
    db::DataSet queInvoiceDetail{QStringLiteral("queInvoiceDetail")};
    db::DataSet quePO{QStringLiteral("quePO")};
    db::DataSet quePODetail{QStringLiteral("quePODetail")};
    db::DataSet queCN{QStringLiteral("queCN")};
    db::DataSet queCNDetail{QStringLiteral("queCNDetail")};
    db::DataSet queDN{QStringLiteral("queDN")};
    db::DataSet queDNDetail{QStringLiteral("queDNDetail")};

    db::DataSet quePriceSch{QStringLiteral("quePriceSch")};
    db::DataSet queItem{QStringLiteral("queItem")};
    db::DataSet queInventory{QStringLiteral("queInventory")};
    db::DataSet queContact{QStringLiteral("queContact")};
    db::DataSet dstGeneral{
        QStringLiteral("dstGeneral")};  // the performance criteria replace its text

    // The data dictionary; bound to the system database once, for good.
    db::DataSet dstTables{QStringLiteral("dstTables")};
    db::DataSet dstFields{QStringLiteral("dstFields")};
    db::DataSet dstJoins{QStringLiteral("dstJoins")};

  private:
    std::vector<db::DataSet*> companyDataSets();
};

// dmReport1: the fifteen cross-tab summaries, whose texts the cross-tab
// criteria forms extend with " WHERE " and the user's condition (on
// InvReadOnly).
class TdmReport1 : public DataModule {
  public:
    explicit TdmReport1(const DatabaseConnections& connections);
    bool ConnectDatasets() override;
    std::vector<db::DataSet*> dataSets() override;
    db::DataSet* find(const QString& name);

    db::DataSet dstXTQuo{QStringLiteral("dstXTQuo")};
    db::DataSet dstXTSO{QStringLiteral("dstXTSO")};
    db::DataSet dstXTDO{QStringLiteral("dstXTDO")};
    db::DataSet dstXTCO{QStringLiteral("dstXTCO")};
    db::DataSet dstXTInv{QStringLiteral("dstXTInv")};
    db::DataSet dstXTPO{QStringLiteral("dstXTPO")};
    db::DataSet dstXTCN{QStringLiteral("dstXTCN")};
    db::DataSet dstXTDN{QStringLiteral("dstXTDN")};
    db::DataSet dstXTRec{QStringLiteral("dstXTRec")};
    db::DataSet dstXTIss{QStringLiteral("dstXTIss")};
    db::DataSet dstXTTransfer{QStringLiteral("dstXTTransfer")};
    db::DataSet dstXTBOM{QStringLiteral("dstXTBOM")};
    db::DataSet dstXTOpen{QStringLiteral("dstXTOpen")};
    db::DataSet dstXTAdj{QStringLiteral("dstXTAdj")};
    db::DataSet dstXTWO{QStringLiteral("dstXTWO")};
};
