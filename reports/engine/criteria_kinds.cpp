/*
 * Describes the criteria of the document print-outs as data and runs the queries of any criteria
 * kind. The rows of kDocuments are turned once into TCriteriaKind objects with their SQL ready;
 * RunCriteriaList and RunCriteriaReport take such a kind and a condition text, combine the two and
 * open the data sets found by name in the data modules. A report reads its restricted queries
 * first and then opens the ones that follow them. The last two functions serve a caller whose
 * query failed: one judges by the message whether the condition is to blame, the other words the
 * answer.
 */
#include "reports/engine/criteria_kinds.h"

#include "data/exceptions.h"
#include "data/query_texts.h"
#include "data/tdm.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"

#include <algorithm>

namespace {

// A document kind as the member table gives it.
struct DocumentRow {
    // The module is what DocumentCriteriaKind searches by. The view cannot be computed from it:
    // module 42 has view 68, 43 has 77 and 44 has 69.
    int module, view;
    const char* caption;
    const char* groupCaption;  // nullptr: the caption
    const char* groupBox;
    const char* right;
    TReportKind options;
    const char* catalogue;
    bool typePickList;
    const char* keyCaption;
    const char* dateCaption;
    const char* table;  // the header table
    // Key and date are given without quotes, because they serve both as field names of the list
    // grid and, through sqlName, as SQL.
    const char* key;
    const char* date;
    // "queInvoice" also stands for "queInvoiceDetail". CriteriaDataSet must know both names, or
    // the report ends in an exception.
    const char* headerQuery;  // in dmReport; its detail query adds "Detail"
    bool trade;               // the header joins its contact
};

// The rows are filled by position and many neighbouring members are plain texts, so two swapped
// entries still compile. The order here is the order of DocumentCriteriaKinds.
constexpr DocumentRow kDocuments[] = {
    {33, 59, "Invoice", nullptr, "gbHeader", "Report_Invoice", TReportKind::Invoice, "tblInvoice",
     false, "Invoice No", "Date", "Invoice", "DocNo", "TranDate", "queInvoice", true},
    {34, 60, "Cash Order", nullptr, "gbHeader", "Report_CO", TReportKind::CO, "tblCO", false,
     "C/O No", "Date", "CashOrder", "DocNo", "TranDate", "queCO", true},
    {35, 61, "Quotation", nullptr, "gbHeader", "Report_Quotation", TReportKind::Quotation,
     "tblQuotation", false, "Quotation No", "Date", "Quotation", "DocNo", "TranDate",
     "queQuotation", true},
    {36, 62, "Sales Order", nullptr, "gbHeader", "Report_SO", TReportKind::SO, "tblSales", false,
     "S/O No", "Date", "Sales", "DocNo", "TranDate", "queSales", true},
    {37, 63, "Delivery Order", "Delievery Order", "gbHeader", "Report_DO", TReportKind::DO, "tblDO",
     false, "D/O No", "Date", "DO", "DocNo", "TranDate", "queDO", true},
    {38, 64, "Purchase Order", nullptr, "gbHeader", "Report_PO", TReportKind::PO, "tblPO", false,
     "P/O No", "Date", "Purchase", "DocNo", "TranDate", "quePO", true},
    {39, 65, "Credit Note", nullptr, "gbHeader", "Report_CN", TReportKind::CN, "tblCN", true,
     "C/N No", "Date", "CN", "DocNo", "TranDate", "queCN", true},
    {40, 66, "Debit Note", nullptr, "gbHeader", "Report_DN", TReportKind::DN, "tblDN", true,
     "D/N No", "Date", "DN", "DocNo", "TranDate", "queDN", true},
    {41, 67, "Issue", nullptr, "gbIssue", "Report_Issue", TReportKind::Issue, "tblIssue", true,
     "Issue No", "Date", "Issue", "DocNo", "TranDate", "queIssue", false},
    {42, 68, "Receive", nullptr, "gbHeader", "Report_Receive", TReportKind::Receive, "tblReceive",
     true, "Receive No", "Date", "Receive", "DocNo", "TranDate", "queReceive", false},
    {43, 77, "Transfer", nullptr, "gbHeader", "Report_Transfer", TReportKind::Transfer,
     "tblTransfer", false, "Transfer No", "Date", "Transfer", "DocNo", "TranDate", "queTransfer",
     false},
    {44, 69, "Bill Of Materials", nullptr, "gbBOM", "Report_BOM", TReportKind::BOM, "tblBOM", false,
     "BOM ID", "Date", "BOM", "BOMID", "Date", "queBOM", false},
    {45, 70, "Adjustment", nullptr, "gbAdj", "Report_Adjustment", TReportKind::Adjustment, "tblAdj",
     false, "Adjustment ID", "Date", "Adjustment", "AdjustID", "AdjDate", "queAdj", false},
    {46, 71, "Write-Off", nullptr, "gbWO", "Report_WriteOff", TReportKind::WO, "tblWO", false,
     "Write-Off ID", "Write-Off Date", "WriteOff", "WriteOffID", "WriteOffDate", "queWO", false},
    {47, 72, "Opening Balance", nullptr, "gbOpening", "Report_Opening", TReportKind::Opening,
     "tblOpening", true, "Doc No", "Date", "OpeningBalance", "DocNo", "TranDate", "queOpening",
     false},
};

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

// Table and column names as SQL: the keywords quoted ("DO", "Date").
QString sqlName(const char* name) {
    const QString n = latin(name);
    // Only these two names are quoted: DO is the delivery order's table, Date a column of BOM. A
    // new row that uses another SQL keyword needs it added here.
    return n == QLatin1String("DO") || n == QLatin1String("Date") ? db::quoteIdentifier(n) : n;
}

TCriteriaKind documentKind(const DocumentRow& row) {
    TCriteriaKind kind;
    kind.Module = row.module;
    kind.ViewModule = row.view;
    kind.Caption = latin(row.caption);
    kind.GroupCaption = latin(row.groupCaption != nullptr ? row.groupCaption : row.caption);
    kind.GroupBoxName = latin(row.groupBox);
    kind.Right = latin(row.right);
    kind.Options = row.options;
    kind.Catalogue = latin(row.catalogue);
    kind.TypePickList = row.typePickList;
    const QString table = sqlName(row.table);
    const QString key = sqlName(row.key);
    // The invoice gives SELECT DocNo, TranDate, Voided FROM Invoice ORDER BY DocNo. Each table
    // listed needs a Voided column.
    kind.ListSql = QStringLiteral("SELECT %1, %2, Voided FROM %3 ORDER BY %1")
                       .arg(key, sqlName(row.date), table);
    kind.ListColumns = {{latin(row.key), latin(row.keyCaption)},
                        {latin(row.date), latin(row.dateCaption)},
                        {QStringLiteral("Voided"), QStringLiteral("Voided"), true}};
    const QString header = latin(row.headerQuery);
    // The header stands before its detail. The empty text marks the detail as a query that keeps
    // its own SQL and gets no condition.
    kind.ReportQueries = {
        {header, row.trade ? querytext::tradeDocumentHeader(latin(row.table))
                           : QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, key)},
        {header + QStringLiteral("Detail"), QString()},
    };
    return kind;
}

// Turns the nullptr of an unknown name into an exception, so a report cannot silently leave out
// one of its queries.
db::DataSet& requireDataSet(Tdm& dm, const QString& name) {
    db::DataSet* ds = CriteriaDataSet(dm, name);
    if (ds == nullptr) {
        throw EValdermok(QStringLiteral("There is no query named %1.").arg(name));
    }
    return *ds;
}

// The condition is put into the text passed in, not into what the data set holds, so conditions of
// earlier runs do not pile up.
void restrict(db::DataSet& ds, const QString& sql, const QString& condition) {
    ds.close();
    ds.setSql(querytext::withCondition(sql, condition));
}

}  // namespace

// A kind's own Text replaces the whole sentence, and Purpose then has no effect. The sentence uses
// Caption, not GroupCaption, which may be spelled differently.
QString TCriteriaKind::HeaderText() const {
    if (!Text.isEmpty()) {
        return Text;
    }
    return QStringLiteral(
               "Please select those %1 that you want to generate %2 by selecting the criteria "
               "below :")
        .arg(Caption, Purpose);
}

QString TCriteriaKind::ModuleCaption() const {
    return HeaderCaption.isEmpty() ? QStringLiteral("Report : ") + Caption : HeaderCaption;
}

const std::vector<TCriteriaKind>& DocumentCriteriaKinds() {
    // Built on the first call and not changed later, so the pointers DocumentCriteriaKind returns
    // stay valid.
    static const std::vector<TCriteriaKind> kinds = [] {
        std::vector<TCriteriaKind> all;
        for (const DocumentRow& row : kDocuments) {
            all.push_back(documentKind(row));
        }
        return all;
    }();
    return kinds;
}

const TCriteriaKind* DocumentCriteriaKind(int module) {
    for (const TCriteriaKind& kind : DocumentCriteriaKinds()) {
        if (kind.Module == module) {
            return &kind;
        }
    }
    return nullptr;
}

db::DataSet* CriteriaDataSet(Tdm& dm, const QString& name) {
    // The list query is matched by its object name first. A name present in both report modules
    // gives the one in dmReport.
    if (name == dm.dmGeneral.queSample.objectName()) {
        return &dm.dmGeneral.queSample;
    }
    if (db::DataSet* ds = dm.dmReport.find(name)) {
        return ds;
    }
    return dm.dmReport1.find(name);
}

// All kinds share queSample, so listing one kind replaces the text and rows that another kind's
// list left there.
void RunCriteriaList(Tdm& dm, const TCriteriaKind& kind, const QString& condition,
                     db::QueryRunner& queries) {
    restrict(dm.dmGeneral.queSample, kind.ListSql, condition);
    db::openDataSets(queries, {&dm.dmGeneral.queSample});
}

bool RunCriteriaReport(Tdm& dm, const TCriteriaKind& kind, const QString& condition,
                       db::QueryRunner& queries) {
    std::vector<db::DataSet*> restricted;
    std::vector<db::DataSet*> following;
    for (const TCriteriaQuery& query : kind.ReportQueries) {
        db::DataSet& ds = requireDataSet(dm, query.DataSet);
        // Queries without a text do not pass through restrict, so this is where they are closed.
        // Every query is thus closed before the first one opens, and a failing run leaves none
        // open on old rows.
        ds.close();
        if (query.Sql.isEmpty()) {
            following.push_back(&ds);
        } else {
            restrict(ds, query.Sql, condition);
            restricted.push_back(&ds);
        }
    }
    // Must come before the loop below: the following queries depend on their header's rows. They
    // open on their own, outside this run of queries.
    db::openDataSets(queries, restricted);
    for (db::DataSet* ds : following) {
        ds->open();
    }
    // One restricted query with rows is enough, and details do not count: an invoice without
    // detail lines still gives true. The first test is needed because any_of is false for an empty
    // list; a kind with no restricted query counts as having something to print.
    return restricted.empty() || std::any_of(restricted.begin(), restricted.end(),
                                             [](const db::DataSet* ds) { return !ds->isEmpty(); });
}

QString NothingToPrintText() {
    return QStringLiteral("There is nothing to print.");
}

bool IsFaultyCondition(const QString& databaseMessage) {
    // Fragments of messages, searched anywhere and without regard to letter case. "no such column:
    // DocNum" matches and blames the condition; "database is locked" matches none and gives false.
    // The last entry is taken from db, so it follows that text if it is reworded.
    static const QStringList faults{
        QStringLiteral("syntax error"), QStringLiteral("no such column"),
        QStringLiteral("no such table"), QStringLiteral("unrecognized token"),
        QStringLiteral("incomplete input"), QStringLiteral("ambiguous column name"),
        // The read-only connection's refusals.
        QStringLiteral("not authorized"), QStringLiteral("is prohibited"), db::oneStatementText()};
    for (const QString& fault : faults) {
        if (databaseMessage.contains(fault, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// The database's text is appended unchanged after the blank line, so the user sees which part was
// refused.
QString FaultyConditionMessage(const QString& databaseMessage) {
    return QStringLiteral(
               "There is an error in the condition statements or the conditions that you set "
               "might not be supported. For example, to search for a string field containing an "
               "apostrophe, you need to enter the apostrophe character twice.You may click on "
               "the the Refresh button or modify it manually. The error message is : \n\n") +
           databaseMessage;
}
