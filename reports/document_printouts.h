#pragma once

#include "data/reg_settings.h"
#include "platform/db/currency.h"
#include "platform/report/report_layout.h"
#include "reports/printout_look.h"
#include "reports/template_store.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <span>

namespace report {
class Report;
}

// The fifteen document print-outs (views 59 to 72 and 77) as one
// implementation over a member table: each kind's layout is the invoice's
// with the kind's differences, and the same hooks adapt every one of them
// to the report options and preferences while it prints. Built without a
// window: the build stores the layouts as factory layouts and the tests
// run the hooks over pipelines of their own.
namespace docprint {

enum class TLineStyle {
    Priced,      // No, Item ID, Description, Quantity, Unit, Unit Price, Discount, Tax, Extended
    Plain,       // No, Item ID, Description, Quantity, Unit
    BOM,         // ... Unit Price, Location, Extended
    Adjustment,  // ... Location
    WriteOff,    // ... Location, Cost
};

enum class TTotalsStyle {
    None,
    Trade,  // Gross, Discount, Additional Tax, Shipment & Handling, Net
    BOM,    // the four costs and the assembled product's unit, batch, serial and expiry
    Net,    // Net Total alone
};

struct THeaderField {
    const char* Caption;
    const char* Field;
    const char* LabelName = nullptr;  // the caption's own name where the hooks need it
};

// One row of the member table.
struct TDocumentPrint {
    int Module;                  // the report view (59 for the invoice)
    int CriteriaModule;          // 33
    const char* Caption;         // "Invoice": the header reads "Report : " + Caption
    const char* Title;           // the title printed on the page
    const char* Suffix;          // rptInvoice, TfrmReportInvoice
    const char* PipelineSuffix;  // ppDBInvoice, ppDBInvoiceDetail
    const char* TemplateName;
    const char* HeaderQuery;  // in dmReport; the detail query adds "Detail"
    const char* Key;          // the document key: groups break on it
    const char* Prefix;       // the Company column printed before the key; nullptr: none
    TReportKind Option;
    const char* Right;
    bool Trade;  // address boxes, ship-to, memos in the footer
    const char* BillToCaption;
    std::span<const THeaderField> HeaderFields;
    TLineStyle Lines;
    bool CostColumns;  // UCost and ExtCost for the price and the amount
    bool CountLines;   // "No" counts the document's lines (else the Num column)
    TTotalsStyle Totals;
    bool ReceivedBy;  // the delivery order's footer
    QColor Highlight;
    QColor BuiltInBars;  // the colour the built-in layout draws its bars in
    std::span<const char* const> HighlightShapes;
    std::span<const char* const> HighlightCaptions;
    const char* ContactName;  // the text on the bill-to bar; nullptr: none

    QString ReportName() const { return QStringLiteral("rpt") + printout::N(Suffix); }
    QString FormClass() const { return QStringLiteral("TfrmReport") + printout::N(Suffix); }
    QString HeaderPipeline() const { return QStringLiteral("ppDB") + printout::N(PipelineSuffix); }
    QString DetailPipeline() const { return HeaderPipeline() + QStringLiteral("Detail"); }
    QString ModuleCaption() const { return QStringLiteral("Report : ") + printout::N(Caption); }
    // The currency captions of its price columns.
    std::span<const char* const> CurrencyCaptions() const;
    // Whether ppVDiscount and ppVTax are computed.
    bool HasTotalsVariables() const { return Totals == TTotalsStyle::Trade; }
};

// The fifteen kinds, in the order of the criteria modules (33 to 47).
std::span<const TDocumentPrint> DocumentPrints();
const TDocumentPrint* DocumentPrintByView(int module);
const TDocumentPrint* DocumentPrintByTemplate(const QString& templateName);

// The kind's built-in layout; BuiltInLayout(i) for TfrmReportView and the
// factory layouts.
report::Layout DocumentLayout(const TDocumentPrint& kind);
TLayoutBuilder LayoutBuilder(std::size_t index);

// Where the Batch line, the Serial No line and the notes stand in a line
// band, in inches: a line not shown has no position and keeps its own.
struct TOptionLines {
    std::optional<double> Batch;
    std::optional<double> SerialNo;
    double Notes = 0;
};
TOptionLines OptionLines(bool batch, bool serialNo);

// The discount and tax the totals block prints. The discount is the
// amount the document stored (Discount$, negative for a discount), so the
// printed figures add up to the stored net whether the user typed the
// amount or the percentage; the tax is the taxed discounted gross less the
// discounted gross, rounded once as the net was.
struct TDocumentTotals {
    db::Currency Discount;
    db::Currency Tax;
};
TDocumentTotals DocumentTotals(db::Currency gross, db::Currency discountAmount,
                               db::Currency tax1Percent, db::Currency tax2Percent);

// What the hooks read while the report prints: the kind's two report
// options and the preferences of that moment, and the memo of a pick list
// (group 7 delivery instructions, group 8 remarks; empty when there is
// no memo of that name).
struct TDocumentPrintEnv {
    std::function<bool()> Batch;
    std::function<bool()> SerialNo;
    std::function<printout::TPrintLook()> Look;
    std::function<QString(int group, const QString& name)> Memo;
};

// Registers the kind's hooks on `report`: the report's before-print
// (option lines, mascot, highlight, letterhead, currency captions), the
// page header's and footer's (trade kinds: ship-to box and memos), the
// discount and tax variables, and the prefix before the number.
void InstallDocumentHooks(report::Report& report, const TDocumentPrint& kind,
                          TDocumentPrintEnv env);

// Every component name the hooks of `kind` reach.
QStringList HookedNames(const TDocumentPrint& kind);

}  // namespace docprint
