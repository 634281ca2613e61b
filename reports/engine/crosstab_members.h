#pragma once

#include "platform/format/display_format.h"
#include "reports/engine/criteria_kinds.h"

#include <QString>
#include <QStringList>

#include <span>

// The fifteen cross-tab summaries, one row per document kind in their
// fixed order (the index also orders the report designer's list and the
// pivot-table export's list). Everything that differs between them is
// here: the criteria module, the report view and its layout, and the pivot
// table of the spreadsheet export all read these rows.
struct TCrossTabMember {
    int Index = 0;
    QString Kind;          // "Quotation", "Bill Of Materials": the texts' word
    QString Code;          // "Quo", "Xfer": the forms' suffix
    QString HeaderTable;   // Quotation, OpeningBalance, ...
    QString DateColumn;    // of the header table: TranDate, Date, AdjDate, WriteOffDate
    QString DataSet;       // dstXTQuo ... in dmReport1
    QString Right;         // Report_XT_Quo ...
    QString TemplateName;  // "XTab - Quotation": its layout in ReportItem
    // The document print-out of the same kind, whose list, field catalogue
    // and Type pick list the criteria share.
    int DocumentModule = 0;

    // The report's cross-tab: dimensions outermost first.
    QStringList ColumnDimensions;
    QStringList RowDimensions;
    QString SumField;             // summed beside the count of Transaction; empty: counts only
    QStringList HiddenSubtotals;  // dimensions printed without their subtotals

    // The spreadsheet pivot table.
    QStringList PageFields;  // in this order
    QString RowField;
    QString ColumnField;
    QString DataField;  // empty: none

    int CriteriaModule() const { return 115 + 3 * Index; }
    int ViewModule() const { return 116 + 3 * Index; }
    int DesignerCode() const { return 117 + 3 * Index; }

    // The summary's SQL text (querytext::crossTabQueries()), without WHERE.
    QString Sql() const;
    // "Report : Quotation Cross-Tab Analysis"
    QString HeaderCaption() const;
    // "Cross-Tab Analysis - Quotation"
    QString Heading() const;
    // The row of the criteria frame: the kind's list, field catalogue and
    // Type pick list, no report options, the summary as its one report query.
    TCriteriaKind CriteriaKind() const;
};

// Sums of money print in the currency the screens show, negatives in
// parentheses: in the cross-tab reports and in the pivot tables of the
// spreadsheet export.
inline constexpr const char* kCrossTabMoneyFormat = display::kCurrencyFormatName;

// The fifteen members in order, Quotation (0) to Write-Off (14).
std::span<const TCrossTabMember> CrossTabMembers();
// The member whose criteria module or report view is `module`, or nullptr.
const TCrossTabMember* CrossTabMemberOfModule(int module);
