/*
 * Builds the fixed table of cross-tab summaries and derives from each row what the criteria frame
 * and the report view ask of it. A Shape carries the layout part of a row, and several kinds share
 * a variant of it. The table is built on the first request and only read after that. A row's Index
 * ties the parts together, since the module numbers and the SQL text are found from it.
 */
#include "reports/engine/crosstab_members.h"

#include "data/query_texts.h"

#include <vector>

namespace {

// The fields as the summaries' texts name them.
const QString kSalesPerson = QStringLiteral("Sales Person");
const QString kMonth = QStringLiteral("Month");
const QString kYear = QStringLiteral("Year");
const QString kRegion = QStringLiteral("Region");
const QString kStatus = QStringLiteral("Status");
const QString kType = QStringLiteral("Type");
const QString kID = QStringLiteral("ID");
const QString kCustomerID = QStringLiteral("Customer ID");
const QString kNetTotal = QStringLiteral("Net Total");

// The layout part of a member. The builders fill it by position, so its fields cannot be reordered
// without them: the report's columns, rows and sum come first, then the pivot table's pages, row,
// column and data.
struct Shape {
    QStringList columns, rows;
    QString sum;
    QStringList pages;
    QString rowField, columnField, dataField;
};

// The trade kinds sold to a customer: by sales person and month across,
// region and customer down.
Shape customerShape(bool money) {
    // An empty name means that nothing is summed: customerShape(false), used for delivery orders,
    // leaves both the report's sum and the pivot table's data field empty.
    const QString sum = money ? kNetTotal : QString();
    return {{kSalesPerson, kMonth},
            {kRegion, kCustomerID},
            sum,
            {kSalesPerson, kStatus, kRegion, kYear},
            kCustomerID,
            kMonth,
            sum};
}

// The kinds whose party is a customer or a vendor.
Shape partyShape(bool salesPerson, bool money) {
    const QString sum = money ? kNetTotal : QString();
    QStringList columns{kMonth};
    QStringList pages{kStatus, kRegion, kYear, kType};
    // Dimensions run outermost first, hence prepend: credit notes get Sales Person over Month,
    // while the Receive row, which passes false, gets Month alone.
    if (salesPerson) {
        columns.prepend(kSalesPerson);
        pages.prepend(kSalesPerson);
    }
    return {columns, {kRegion, kType}, sum, pages, kID, kMonth, sum};
}

TCrossTabMember member(int index, const char* kind, const char* code, const char* table,
                       const char* date, const char* dataSet, const char* right,
                       const char* templateName, int documentModule, Shape shape) {
    TCrossTabMember m;
    m.Index = index;
    m.Kind = QString::fromLatin1(kind);
    m.Code = QString::fromLatin1(code);
    m.HeaderTable = QString::fromLatin1(table);
    m.DateColumn = QString::fromLatin1(date);
    m.DataSet = QString::fromLatin1(dataSet);
    m.Right = QString::fromLatin1(right);
    m.TemplateName = QString::fromLatin1(templateName);
    m.DocumentModule = documentModule;
    m.ColumnDimensions = shape.columns;
    m.RowDimensions = shape.rows;
    m.SumField = shape.sum;
    m.PageFields = shape.pages;
    m.RowField = shape.rowField;
    m.ColumnField = shape.columnField;
    m.DataField = shape.dataField;
    return m;
}

std::vector<TCrossTabMember> makeMembers() {
    Shape cash = customerShape(true);
    // Starts from the customer's shape and swaps only the party: rows and row field name the
    // vendor, while columns, pages and sum stay.
    Shape purchase = customerShape(true);
    purchase.rows = {kRegion, QStringLiteral("Vendor ID")};
    purchase.rowField = QStringLiteral("Vendor ID");
    const QString location = QStringLiteral("Location ID");
    const QString item = QStringLiteral("Item ID");
    const QString totalCost = QStringLiteral("Total Cost");
    const QString from = QStringLiteral("From Location");
    const Shape transfer{{kMonth}, {from}, {}, {kStatus, kYear}, from, kMonth, {}};
    // Location is the outer row of the report, but in the pivot table it moves to the pages and
    // leaves the item as the row.
    const Shape bom{{kMonth}, {location, item}, totalCost, {location, kStatus, kYear},
                    item,     kMonth,           totalCost};
    // Only the report's dimensions are replaced, by years across and types down. The pivot table
    // keeps the ID by Month arrangement of partyShape.
    Shape opening = partyShape(false, true);
    opening.columns = {kYear};
    opening.rows = {kType};
    const Shape byStatus{{kMonth}, {kStatus}, {}, {kYear}, kStatus, kMonth, {}};

    // The first argument must equal the position in the list: Sql() uses it as an index, the
    // module numbers are computed from it, and the cash order is reached by position after the
    // list. The document modules follow no such order and are written out.
    std::vector<TCrossTabMember> all{
        member(0, "Quotation", "Quo", "Quotation", "TranDate", "dstXTQuo", "Report_XT_Quo",
               "XTab - Quotation", 35, customerShape(true)),
        member(1, "Sales Order", "SO", "Sales", "TranDate", "dstXTSO", "Report_XT_SO",
               "XTab - Sales Order", 36, customerShape(true)),
        member(2, "Delivery Order", "DO", "DO", "TranDate", "dstXTDO", "Report_XT_DO",
               "XTab - Delivery Order", 37, customerShape(false)),
        member(3, "Cash Order", "CO", "CashOrder", "TranDate", "dstXTCO", "Report_XT_CO",
               "XTab - Cash Order", 34, cash),
        member(4, "Invoice", "Inv", "Invoice", "TranDate", "dstXTInv", "Report_XT_Inv",
               "XTab - Invoice", 33, customerShape(true)),
        member(5, "Purchase Order", "PO", "Purchase", "TranDate", "dstXTPO", "Report_XT_PO",
               "XTab - Purchase Order", 38, purchase),
        member(6, "Credit Note", "CN", "CN", "TranDate", "dstXTCN", "Report_XT_CN",
               "XTab - Credit Note", 39, partyShape(true, true)),
        member(7, "Debit Note", "DN", "DN", "TranDate", "dstXTDN", "Report_XT_DN",
               "XTab - Debit Note", 40, partyShape(true, true)),
        member(8, "Receive", "Rec", "Receive", "TranDate", "dstXTRec", "Report_XT_Rec",
               "XTab - Receive", 42, partyShape(false, true)),
        member(9, "Issue", "Iss", "Issue", "TranDate", "dstXTIss", "Report_XT_Iss", "XTab - Issue",
               41, partyShape(false, false)),
        member(10, "Transfer", "Xfer", "Transfer", "TranDate", "dstXTTransfer",
               "Report_XT_Transfer", "XTab - Transfer", 43, transfer),
        member(11, "Bill Of Materials", "BOM", "BOM", "Date", "dstXTBOM", "Report_XT_BOM",
               "XTab - BOM", 44, bom),
        member(12, "Opening Balance", "Open", "OpeningBalance", "TranDate", "dstXTOpen",
               "Report_XT_Opening", "XTab - Opening Balance", 47, opening),
        member(13, "Adjustment", "Adj", "Adjustment", "AdjDate", "dstXTAdj", "Report_XT_Adj",
               "XTab - Adjustment", 45, byStatus),
        member(14, "Write-Off", "WO", "WriteOff", "WriteOffDate", "dstXTWO", "Report_XT_WO",
               "XTab - Write-Off", 46, byStatus),
    };
    // The cash order's summary prints no total per region of its customers.
    all[3].HiddenSubtotals = {kCustomerID};
    return all;
}

}  // namespace

// The texts are found by position, so crossTabQueries() must keep the same order as this table.
QString TCrossTabMember::Sql() const {
    return querytext::crossTabQueries().at(std::size_t(Index)).sql;
}

QString TCrossTabMember::HeaderCaption() const {
    return QStringLiteral("Report : ") + Kind + QStringLiteral(" Cross-Tab Analysis");
}

QString TCrossTabMember::Heading() const {
    return QStringLiteral("Cross-Tab Analysis - ") + Kind;
}

// Starts from a copy of the document print-out's kind, so whatever is not assigned below is
// inherited from it. The result of the lookup is dereferenced at once, so DocumentModule must be a
// module that DocumentCriteriaKind() knows.
TCriteriaKind TCrossTabMember::CriteriaKind() const {
    TCriteriaKind kind = *DocumentCriteriaKind(DocumentModule);
    kind.Module = CriteriaModule();
    kind.ViewModule = ViewModule();
    kind.Caption = Kind;
    kind.GroupCaption = Kind;
    kind.GroupBoxName = QStringLiteral("gbHeader");
    kind.HeaderCaption = HeaderCaption();
    kind.Purpose = QStringLiteral("cross-tab analysis");
    kind.Right = Right;
    // Clears whatever options came with the copied kind.
    kind.Options = std::nullopt;
    kind.ReportQueries = {{DataSet, Sql()}};
    return kind;
}

std::span<const TCrossTabMember> CrossTabMembers() {
    // Built once and never changed, so the spans and row pointers handed out stay valid until the
    // program's static objects are destroyed.
    static const std::vector<TCrossTabMember> members = makeMembers();
    return members;
}

const TCrossTabMember* CrossTabMemberOfModule(int module) {
    for (const TCrossTabMember& m : CrossTabMembers()) {
        // Each member has three numbers and two of them are matched here: for index 3 those are
        // 124 and 125, while 126, its designer code, finds nothing.
        if (m.CriteriaModule() == module || m.ViewModule() == module) {
            return &m;
        }
    }
    return nullptr;
}
