/*
 * Binds groups of data sets to dm's connections and gives them their query text or table name,
 * their lock type and, for headers and lines, a master link. ConnectDatasets itself opens nothing;
 * rows are read later, through the Open methods here or by other code that opens a data set.
 * Binding usually goes through bindQuery with text from querytext, while TdmTran names its tables
 * directly and TdmReport sets its links and its dictionary once, in the constructor. The two
 * report modules look their data sets up by object name, so the names in querytext and those of
 * the members must agree.
 */
#include "data/data_modules.h"

#include "data/query_texts.h"

#include <QObject>
#include <QVariant>

namespace {

// The object name by which showAsMoney finds its child again, followed by the two dynamic
// properties in which that child keeps the column lists. The code that writes the lists and the
// code that reads them must use the same keys.
const char* const kMoneyDisplay = "moneyDisplay";
const char* const kMoneyFields = "money";
const char* const kPlainFields = "plain";

// Runs both directly from showAsMoney and on each stateChanged signal, so it has to accept a data
// set that is closed and simply returns then. Listed columns that the current result does not have
// are skipped, which lets one list serve queries with differing columns.
void applyMoneyDisplay(db::DataSet& dataSet, const QObject& hook) {
    if (!dataSet.isOpen()) {
        return;
    }
    const auto apply = [&dataSet](const QStringList& names, bool currency) {
        for (const QString& name : names) {
            if (dataSet.hasField(name)) {
                dataSet.fieldByName(name).currency = currency;
            }
        }
    };
    // The money list is applied first, so a column named in both lists ends up plain. A column
    // named in neither keeps whatever setting it has.
    apply(hook.property(kMoneyFields).toStringList(), true);
    apply(hook.property(kPlainFields).toStringList(), false);
}

}  // namespace

void showAsMoney(db::DataSet& dataSet, const QStringList& money, const QStringList& plain) {
    // The choice lives in a child of the data set, so it goes with it and
    // needs no table of its own; the child re-applies it at every open.
    auto* hook =
        dataSet.findChild<QObject*>(QLatin1String(kMoneyDisplay), Qt::FindDirectChildrenOnly);
    // Only the first call for a data set creates the child and the connection; later calls find
    // the child by name, so handlers do not pile up.
    if (!hook) {
        hook = new QObject(&dataSet);
        hook->setObjectName(QLatin1String(kMoneyDisplay));
        db::DataSet* ds = &dataSet;
        // The child is also the context object of the connection, which therefore ends when the
        // child is destroyed. The handler reads the lists from the child when it runs, so
        // replacing the properties is enough to change what the next open shows.
        QObject::connect(&dataSet, &db::DataSet::stateChanged, hook,
                         [ds, hook] { applyMoneyDisplay(*ds, *hook); });
    }
    hook->setProperty(kMoneyFields, money);
    hook->setProperty(kPlainFields, plain);
    // The signal reports only later changes of state, so a data set that is already open needs
    // this direct call.
    applyMoneyDisplay(dataSet, *hook);
}

void requeryOrOpen(db::DataSet& dataSet) {
    if (dataSet.isOpen()) {
        dataSet.requery();
    } else {
        dataSet.open();
    }
}

void DataModule::bindQuery(db::DataSet& dataSet, db::Connection& connection, db::LockType lock,
                           const QString& sql) {
    // Closing comes first so that connection, lock type and text change while no rows are held.
    // Callers find the data set closed afterwards and have to open it again.
    dataSet.close();
    dataSet.setConnection(&connection);
    dataSet.setLockType(lock);
    dataSet.setSql(sql);
}

// ------------------------------------------------------------------ TdmQue

TdmQue::TdmQue(const DatabaseConnections& connections) : DataModule(connections) {}

bool TdmQue::ConnectDatasets() {
    for (db::DataSet* ds : {&queUpdate, &queDelete, &queUpgrade}) {
        bindQuery(*ds, connections_.InvDatabase, db::LockType::Optimistic, QString());
    }
    // Bound apart from the loop because it runs on the template's connection, not on the company
    // file.
    bindQuery(queTemplate, connections_.InvTemplate, db::LockType::Optimistic, QString());
    return true;
}

std::vector<db::DataSet*> TdmQue::dataSets() {
    return {&queUpdate, &queDelete, &queUpgrade, &queTemplate};
}

// --------------------------------------------------------------- TdmLookup

TdmLookup::TdmLookup(const DatabaseConnections& connections) : DataModule(connections) {}

bool TdmLookup::ConnectDatasets() {
    db::Connection& c = connections_.InvDatabase;
    const auto optimistic = db::LockType::Optimistic;
    bindQuery(queCustomer, c, optimistic, querytext::lookupCustomers());
    bindQuery(queVendor, c, optimistic, querytext::lookupVendors());
    bindQuery(queLocation, c, optimistic, querytext::lookupLocations());
    bindQuery(queItem, c, optimistic, querytext::lookupItems());
    bindQuery(queConversion, c, optimistic, querytext::lookupConversions());
    bindQuery(queAddressID, c, optimistic, QString());
    // Kept up with other workstations' changes as dm's lists are.
    for (db::DataSet* list : {&queCustomer, &queVendor, &queLocation, &queItem}) {
        list->setCatchUpField(QStringLiteral("ModifiedAt"));
    }
    return true;
}

std::vector<db::DataSet*> TdmLookup::dataSets() {
    return {&queCustomer, &queVendor, &queLocation, &queItem, &queConversion, &queAddressID};
}

void TdmLookup::OpenCustomers() {
    requeryOrOpen(queCustomer);
}
void TdmLookup::OpenVendors() {
    requeryOrOpen(queVendor);
}
void TdmLookup::OpenLocations() {
    requeryOrOpen(queLocation);
}
void TdmLookup::OpenItems() {
    requeryOrOpen(queItem);
}

// The parameter is set between close and open, so the query runs afresh for the given unit even
// when the rows of another unit were still showing.
void TdmLookup::OpenConversions(const QString& UOMID) {
    queConversion.close();
    queConversion.setParameter(QStringLiteral("UOMID"), UOMID);
    queConversion.open();
}

// ----------------------------------------------------------------- TdmTran

TdmTran::TdmTran(const DatabaseConnections& connections) : DataModule(connections) {}

// These data sets work on whole tables, not on query text, so the steps of bindQuery are spelled
// out here without setSql.
bool TdmTran::ConnectDatasets() {
    for (db::DataSet* ds : {&tblBOM, &tblBOMDetail}) {
        ds->close();
        ds->setConnection(&connections_.InvDatabase);
        ds->setLockType(db::LockType::Optimistic);
    }
    tblBOM.setTableName(QStringLiteral("BOM"));
    tblBOM.setIndexFieldNames(QStringLiteral("BOMID"));
    tblBOMDetail.setTableName(QStringLiteral("BOMDetail"));
    tblBOMDetail.setIndexFieldNames(QStringLiteral("BOMID; ItemID; LocID"));
    // Both sides of the link are BOMID, which is also the first index field of the detail table,
    // so the lines of one BOMID stand together, ordered by ItemID and then LocID.
    tblBOMDetail.setMaster(&tblBOM, QStringLiteral("BOMID"), QStringLiteral("BOMID"));
    return true;
}

std::vector<db::DataSet*> TdmTran::dataSets() {
    return {&tblBOM, &tblBOMDetail};
}

// The master is opened before its detail, so that tblBOMDetail has a current tblBOM row to follow.
// Repeated calls requery both tables and set the same money columns again.
void TdmTran::OpenBOMTables() {
    requeryOrOpen(tblBOM);
    showAsMoney(tblBOM, {QStringLiteral("MaterialCost"), QStringLiteral("LabourCost"),
                         QStringLiteral("OtherCost"), QStringLiteral("TotalCost")});
    requeryOrOpen(tblBOMDetail);
    showAsMoney(tblBOMDetail, {QStringLiteral("UCost"), QStringLiteral("Original_Cost"),
                               QStringLiteral("ExtCost")});
}

// ------------------------------------------------------------------ TdmMtn

TdmMtn::TdmMtn(const DatabaseConnections& connections) : DataModule(connections) {}

bool TdmMtn::ConnectDatasets() {
    db::Connection& c = connections_.InvDatabase;
    bindQuery(queInventory, c, db::LockType::Batch, querytext::maintenanceInventory());
    // AutoKey is the key column by which an edited row is matched to its row in Inventory; the
    // price schedule below is set up the same way.
    queInventory.setUpdateTable(QStringLiteral("Inventory"), {QStringLiteral("AutoKey")});
    bindQuery(quePriceSch, c, db::LockType::Batch, querytext::maintenancePriceSchedule());
    quePriceSch.setUpdateTable(QStringLiteral("PriceSchedule"), {QStringLiteral("AutoKey")});
    bindQuery(dstContact, c, db::LockType::Optimistic, querytext::maintenanceContacts());
    return true;
}

std::vector<db::DataSet*> TdmMtn::dataSets() {
    return {&queInventory, &quePriceSch, &dstContact};
}

// -------------------------------------------------------------- TdmGeneral

TdmGeneral::TdmGeneral(const DatabaseConnections& connections) : DataModule(connections) {}

bool TdmGeneral::ConnectDatasets() {
    bindQuery(queSample, connections_.InvReadOnly, db::LockType::Optimistic, QString());
    return true;
}

std::vector<db::DataSet*> TdmGeneral::dataSets() {
    return {&queSample};
}

// --------------------------------------------------------------- TdmReport

TdmReport::TdmReport(const DatabaseConnections& connections) : DataModule(connections) {
    // The members are already constructed when this body runs, and dataSets() called from a
    // constructor resolves to TdmReport's own version, so find works here. Each name in
    // documentReportQueries must belong to a listed data set, because the result is used without a
    // null test. The link column has the same name in header and detail.
    for (const querytext::DocumentReportQuery& q : querytext::documentReportQueries()) {
        find(q.detail)->setMaster(find(q.header), q.link, q.link);
    }
    const struct {
        db::DataSet* ds;
        QString sql;
    } dictionary[] = {{&dstTables, querytext::dictionaryTables()},
                      {&dstFields, querytext::dictionaryFields()},
                      {&dstJoins, querytext::dictionaryJoins()}};
    // The dictionary is bound here and not in ConnectDatasets, so opening another company file
    // does not touch it.
    for (const auto& [ds, sql] : dictionary) {
        ds->setConnection(&connections_.InvSystem);
        ds->setSql(sql);
    }
}

// Fifteen pairs of header and detail plus five single data sets, 35 in all; dataSets adds the
// three of the dictionary to make 38. A new member has to be entered in one of these lists, or
// find will not see it.
std::vector<db::DataSet*> TdmReport::companyDataSets() {
    return {&queBOM,       &queBOMDetail,      &queAdj,       &queAdjDetail,
            &queWO,        &queWODetail,       &queOpening,   &queOpeningDetail,
            &queIssue,     &queIssueDetail,    &queReceive,   &queReceiveDetail,
            &queTransfer,  &queTransferDetail, &queQuotation, &queQuotationDetail,
            &queSales,     &queSalesDetail,    &queDO,        &queDODetail,
            &queCO,        &queCODetail,       &queInvoice,   &queInvoiceDetail,
            &quePO,        &quePODetail,       &queCN,        &queCNDetail,
            &queDN,        &queDNDetail,       &quePriceSch,  &queItem,
            &queInventory, &queContact,        &dstGeneral};
}

std::vector<db::DataSet*> TdmReport::dataSets() {
    std::vector<db::DataSet*> all = companyDataSets();
    all.insert(all.end(), {&dstTables, &dstFields, &dstJoins});
    return all;
}

db::DataSet* TdmReport::find(const QString& name) {
    for (db::DataSet* ds : dataSets()) {
        if (ds->objectName() == name) {
            return ds;
        }
    }
    return nullptr;
}

// Gives the company data sets their connection and text again. The master links are not repeated,
// as they were set in the constructor.
bool TdmReport::ConnectDatasets() {
    db::Connection& c = connections_.InvReadOnly;
    const auto readOnly = db::LockType::Optimistic;  // no update table: nothing can be written
    for (const querytext::DocumentReportQuery& q : querytext::documentReportQueries()) {
        bindQuery(*find(q.header), c, readOnly, q.headerSql);
        bindQuery(*find(q.detail), c, readOnly, q.detailSql);
    }
    bindQuery(quePriceSch, c, readOnly, querytext::maintenancePriceSchedule());
    bindQuery(queItem, c, readOnly, querytext::reportItems());
    bindQuery(queInventory, c, readOnly, querytext::reportInventory());
    bindQuery(queContact, c, readOnly, querytext::reportContacts());
    bindQuery(dstGeneral, c, readOnly, querytext::reportGeneral());
    return true;
}

// -------------------------------------------------------------- TdmReport1

TdmReport1::TdmReport1(const DatabaseConnections& connections) : DataModule(connections) {}

std::vector<db::DataSet*> TdmReport1::dataSets() {
    return {&dstXTQuo,      &dstXTSO,  &dstXTDO,   &dstXTCO,  &dstXTInv,
            &dstXTPO,       &dstXTCN,  &dstXTDN,   &dstXTRec, &dstXTIss,
            &dstXTTransfer, &dstXTBOM, &dstXTOpen, &dstXTAdj, &dstXTWO};
}

db::DataSet* TdmReport1::find(const QString& name) {
    for (db::DataSet* ds : dataSets()) {
        if (ds->objectName() == name) {
            return ds;
        }
    }
    return nullptr;
}

// Sets the base text again on each call, so a condition added to a query earlier is gone
// afterwards. Each name in crossTabQueries must match a data set in dataSets(), as the result of
// find is dereferenced directly.
bool TdmReport1::ConnectDatasets() {
    for (const querytext::NamedQuery& q : querytext::crossTabQueries()) {
        bindQuery(*find(q.name), connections_.InvReadOnly, db::LockType::Optimistic, q.sql);
    }
    return true;
}
