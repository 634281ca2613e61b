/*
 * Describes fifteen printed documents as one table of records, builds a report layout from a
 * record, and installs the hooks that finish the layout while it prints. DocumentLayout reads the
 * record's line style, totals style and flags to choose columns, totals and footer.
 * InstallDocumentHooks then adjusts the components by name, so the names used while building and
 * those used in the hooks must stay the same. HookedNames lists components the hooks reach. The
 * records live in one static array, and pointers into it are handed out and kept by the hooks.
 */
#include "reports/document_printouts.h"

#include "data/footer.h"
#include "platform/db/sql_value.h"
#include "platform/format/display_format.h"
#include "platform/report/report.h"

#include <array>
#include <cmath>

using namespace report;
using printout::N;

namespace docprint {

namespace {

// ---------------------------------------------------------------- the member table

constexpr const char* kTradeShapes[] = {"ppshpHeader", "ppshpBillTo",   "ppshpShipTo",
                                        "ppshpGross",  "ppshpDiscount", "ppshpAddTax",
                                        "ppshpNet",    "ppshpShipment"};
// The order matters: the two address captions must stay in front, because the receive document
// takes this list from the third entry on.
constexpr const char* kTradeCaptions[] = {
    "pplblBillTo",   "pplblShipTo", "pplblNo",     "pplblItemID",   "pplblDesc",
    "pplblQty",      "pplblUnit",   "pplblUPrice", "pplblExtended", "pplblGross",
    "pplblDiscount", "pplblAddTax", "pplblNet",    "pplblShipment", "pplblCur1",
    "pplblCur2",     "pplblDisc",   "pplblTax",    "pplblPerc1",    "pplblPerc2"};
constexpr const char* kDOShapes[] = {"ppshpHeader", "ppshpBillTo", "ppshpShipTo"};
constexpr const char* kDOCaptions[] = {"pplblBillTo", "pplblShipTo", "pplblNo",  "pplblItemID",
                                       "pplblDesc",   "pplblQty",    "pplblUnit"};
constexpr const char* kReceiveShapes[] = {"ppshpHeader", "ppshpGross", "ppshpDiscount",
                                          "ppshpAddTax", "ppshpNet",   "ppshpShipment"};
// Skips pplblBillTo and pplblShipTo, since a receive document has no address boxes, and shares the
// rest with the trade documents.
constexpr std::span<const char* const> kReceiveCaptions{std::begin(kTradeCaptions) + 2,
                                                        std::end(kTradeCaptions)};
constexpr const char* kHeaderShape[] = {"ppshpHeader"};
constexpr const char* kWOCaptions[] = {"pplblNo",   "pplblItemID", "pplblDesc", "pplblQty",
                                       "pplblUnit", "pplblDisc",   "pplblCost", "pplblCur"};
// The issue's are the first five, the adjustment's the first six.
constexpr std::span<const char* const> kIssueCaptions{std::begin(kWOCaptions), 5};
// The sixth entry, pplblDisc, is the heading of the Location column, which the adjustment has and
// the issue has not.
constexpr std::span<const char* const> kAdjCaptions{std::begin(kWOCaptions), 6};
constexpr const char* kBOMShapes[] = {"ppshpHeader",    "ppshpMaterialCost", "ppshpLabourCost",
                                      "ppshpOtherCost", "ppshpTotalCost",    "ppshpUOM",
                                      "ppshpBatch",     "ppshpSerialNo",     "ppshpExpDate"};
constexpr const char* kBOMCaptions[] = {
    "pplblNo",        "pplblItemID",   "pplblDesc",         "pplblQty",          "pplblUnit",
    "pplblUPrice",    "pplblExtended", "pplblMaterialCost", "pplblLabourCost",   "pplblOtherCost",
    "pplblTotalCost", "pplblUOM",      "pplblItemBatch",    "pplblItemSerialNo", "pplblExpDate",
    "pplblCur1",      "pplblCur2",     "pplblDisc"};
constexpr const char* kOpeningShapes[] = {"ppshpHeader", "ppshpNet"};
constexpr const char* kOpeningCaptions[] = {
    "pplblNo",     "pplblItemID",   "pplblDesc",  "pplblQty",  "pplblUnit",
    "pplblUPrice", "pplblExtended", "pplblNet",   "pplblCur1", "pplblCur2",
    "pplblDisc",   "pplblTax",      "pplblPerc1", "pplblPerc2"};

// The headings that hold a currency under the price and the extended amount. CurrencyCaptions
// picks this pair or the single one below by line style.
constexpr const char* kCurrencyPair[] = {"pplblCur1", "pplblCur2"};
constexpr const char* kCurrencyOne[] = {"pplblCur"};

// A third entry names the label component. Without it HeaderFields names the label by its
// position, so moving a field also changes the component names that follow from it.
constexpr THeaderField kInvoiceFields[] = {
    {"Date :", "TranDate"},         {"Ref No :", "RefNo"},
    {"Attention :", "Attention"},   {"Customer ID :", "ID", "pplblTargetID"},
    {"Ship Via :", "Shipment"},     {"Sales Rep :", "SlsPerson"},
    {"Your Order No :", "OrderNo"}, {"Terms :", "Terms"},
    {"Taken By :", "TakenBy"}};
constexpr THeaderField kQuotationFields[] = {
    {"Date :", "TranDate"},       {"Ref No :", "RefNo"},
    {"Attention :", "Attention"}, {"Customer ID :", "ID", "pplblTargetID"},
    {"Ship Via :", "Shipment"},   {"Sales Rep :", "SlsPerson"},
    {"Terms :", "Terms"},         {"Prepared By :", "PreparedBy"}};
constexpr THeaderField kPOFields[] = {{"Date :", "TranDate"},
                                      {"Ref No :", "RefNo"},
                                      {"Attention :", "Attention"},
                                      {"Vendor ID :", "ID", "pplblTargetID"},
                                      {"Ship Via :", "Shipment"},
                                      {"Sales Rep :", "SlsPerson"},
                                      {"Your Quot'n No :", "YourQuoNo"},
                                      {"Terms :", "Terms"},
                                      {"Prepared By :", "PreparedBy"}};
constexpr THeaderField kNoteFields[] = {
    {"Date :", "TranDate"},          {"Ref No :", "RefNo"},      {"Attention :", "Attention"},
    {"ID :", "ID", "pplblTargetID"}, {"Ship Via :", "Shipment"}, {"Sales Rep :", "SlsPerson"},
    {"Your Ref No :", "YourRefNo"},  {"Terms :", "Terms"},       {"Prepared By :", "PreparedBy"}};
constexpr THeaderField kReceiveFields[] = {
    {"Date :", "TranDate"}, {"ID :", "ID"}, {"Ref No :", "RefNo"}, {"Type :", "Type"}};
constexpr THeaderField kIssueFields[] = {
    {"Date :", "TranDate"}, {"Ref No :", "RefNo"}, {"ID :", "ID"}, {"Type :", "Type"}};
constexpr THeaderField kTransferFields[] = {
    {"Date :", "TranDate"}, {"Ref No :", "RefNo"}, {"From :", "LocFrom"}, {"To :", "LocTo"}};
constexpr THeaderField kBOMFields[] = {{"Item ID :", "ItemID"},
                                       {"Description :", "ItemDesc"},
                                       {"Date :", "Date"},
                                       {"Status :", "Status"}};
constexpr THeaderField kAdjFields[] = {{"Date :", "AdjDate"}, {"Status :", "Status"}};
constexpr THeaderField kWOFields[] = {{"Date :", "WriteOffDate"}, {"Status :", "Status"}};
constexpr THeaderField kOpeningFields[] = {{"Date :", "TranDate"},
                                           {"ID :", "ID"},
                                           {"Ref No :", "RefNo"},
                                           {"Type :", "Type"},
                                           {"Status :", "Status"}};

using TK = TReportKind;
using TL = TLineStyle;
using TT = TTotalsStyle;

// Builds a record that prints with address boxes, memos and a document number prefix. The caption
// serves as caption, title and template name, and the suffix as pipeline name too. The values are
// positional, so a new member in the record must be added here and in the stock lambda at the same
// place.
TDocumentPrint Trade(int module, int criteria, const char* caption, const char* suffix,
                     const char* query, const char* prefix, TReportKind option, const char* right,
                     std::span<const THeaderField> fields, QColor colour,
                     const char* billTo = "Bill To :") {
    return {module, criteria,     caption,        caption,    suffix,    suffix, caption,
            query,  "DocNo",      prefix,         option,     right,     true,   billTo,
            fields, TL::Priced,   false,          false,      TT::Trade, false,  colour,
            colour, kTradeShapes, kTradeCaptions, "ppDBText5"};
}

// The array is built on first use and lives until the program ends, so pointers to its elements
// stay valid. The position of a record is also its index in LayoutBuilder; reordering the records
// changes which layout an index builds.
const std::array<TDocumentPrint, 15>& Members() {
    static const std::array<TDocumentPrint, 15> members = [] {
        const QColor teal(0, 128, 128), navy(0, 0, 128), fuchsia(255, 0, 255), grey(128, 128, 128),
            olive(128, 128, 0), blue(0, 0, 255), black(0, 0, 0);
        // The delivery order starts as a trade document, so it keeps the address boxes and memos,
        // and then swaps the priced lines and the totals for plain lines and a received-by
        // signature.
        TDocumentPrint deliveryOrder =
            Trade(63, 37, "Delivery Order", "DeliveryOrder", "queDO", "DelPre", TK::DO, "Report_DO",
                  kInvoiceFields, fuchsia);
        deliveryOrder.Lines = TL::Plain;
        deliveryOrder.Totals = TT::None;
        deliveryOrder.ReceivedBy = true;
        // Only the bars as built get this colour; Highlight keeps the fuchsia passed to Trade.
        deliveryOrder.BuiltInBars = QColor(128, 0, 0);
        // Without totals and price columns the trade lists would name components this layout does
        // not have, so the shorter lists replace them.
        deliveryOrder.HighlightShapes = kDOShapes;
        deliveryOrder.HighlightCaptions = kDOCaptions;
        deliveryOrder.ContactName = "ppDBText1";
        // Builds a record without address boxes: the bill-to caption and the contact name are
        // nullptr, which is why they may be used only where Trade is set or after a null test. The
        // caption, title, suffix, pipeline and template name are separate arguments because they
        // differ for some documents, as in the opening balance.
        const auto stock =
            [](int module, int criteria, const char* caption, const char* title, const char* suffix,
               const char* pipeline, const char* templ, const char* query, const char* key,
               const char* prefix, TReportKind option, const char* right,
               std::span<const THeaderField> fields, TLineStyle lines, bool count,
               TTotalsStyle totals, QColor colour, std::span<const char* const> shapes,
               std::span<const char* const> captions) {
                return TDocumentPrint{module, criteria, caption,  title,  suffix, pipeline, templ,
                                      query,  key,      prefix,   option, right,  false,    nullptr,
                                      fields, lines,    true,     count,  totals, false,    colour,
                                      colour, shapes,   captions, nullptr};
            };
        return std::array<TDocumentPrint, 15>{
            Trade(59, 33, "Invoice", "Invoice", "queInvoice", "InvPre", TK::Invoice,
                  "Report_Invoice", kInvoiceFields, teal),
            Trade(60, 34, "Cash Order", "CashOrder", "queCO", "CashPre", TK::CO, "Report_CO",
                  kInvoiceFields, navy),
            Trade(61, 35, "Quotation", "Quotation", "queQuotation", "QuoPre", TK::Quotation,
                  "Report_Quotation", kQuotationFields, fuchsia),
            Trade(62, 36, "Sales Order", "SalesOrder", "queSales", "SlsPre", TK::SO, "Report_SO",
                  kInvoiceFields, grey),
            deliveryOrder,
            Trade(64, 38, "Purchase Order", "PurchaseOrder", "quePO", "PurPre", TK::PO, "Report_PO",
                  kPOFields, olive, "To :"),
            Trade(65, 39, "Credit Note", "CreditNote", "queCN", "CNPre", TK::CN, "Report_CN",
                  kNoteFields, blue),
            Trade(66, 40, "Debit Note", "DebitNote", "queDN", "DNPre", TK::DN, "Report_DN",
                  kNoteFields, black),
            stock(67, 41, "Issue", "Issue", "Issue", "Issue", "Issue", "queIssue", "DocNo",
                  "IssPre", TK::Issue, "Report_Issue", kIssueFields, TL::Plain, false, TT::None,
                  teal, kHeaderShape, kIssueCaptions),
            stock(68, 42, "Receive", "Receive", "Receive", "Receive", "Receive", "queReceive",
                  "DocNo", "RecPre", TK::Receive, "Report_Receive", kReceiveFields, TL::Priced,
                  false, TT::Trade, fuchsia, kReceiveShapes, kReceiveCaptions),
            stock(77, 43, "Transfer", "Transfer", "Transfer", "Transfer", "Transfer", "queTransfer",
                  "DocNo", "TraPre", TK::Transfer, "Report_Transfer", kTransferFields, TL::Plain,
                  false, TT::None, QColor(102, 73, 66), kHeaderShape, kIssueCaptions),
            stock(69, 44, "Bill Of Materials", "BOM", "BOM", "BOM", "BOM", "queBOM", "BOMID",
                  nullptr, TK::BOM, "Report_BOM", kBOMFields, TL::BOM, true, TT::BOM,
                  QColor(51, 102, 153), kBOMShapes, kBOMCaptions),
            stock(70, 45, "Adjustment", "Adjustment", "Adj", "Adj", "Adjustment", "queAdj",
                  "AdjustID", nullptr, TK::Adjustment, "Report_Adjustment", kAdjFields,
                  TL::Adjustment, true, TT::None, QColor(255, 0, 0), kHeaderShape, kAdjCaptions),
            stock(71, 46, "Write-Off", "Write-Off", "WO", "WO", "Write-Off", "queWO", "WriteOffID",
                  nullptr, TK::WO, "Report_WriteOff", kWOFields, TL::WriteOff, true, TT::None,
                  QColor(255, 128, 64), kHeaderShape, kWOCaptions),
            stock(72, 47, "Opening Balance", "Opening Balance", "Opening", "OpenBal",
                  "Opening Balance", "queOpening", "DocNo", nullptr, TK::Opening, "Report_Opening",
                  kOpeningFields, TL::Priced, true, TT::Net, QColor(9, 64, 119), kOpeningShapes,
                  kOpeningCaptions),
        };
    }();
    return members;
}

// ---------------------------------------------------------------- the layout

constexpr double kWidth = 7.66;  // A4 less the margins, in inches
constexpr double kRow = 0.18;
// The part after the semicolon formats negative amounts: -12.5 prints as (12.50).
constexpr const char* kMoney = "#,0.00;(#,0.00)";
// Totals print as money in the currency the screens show.
constexpr const char* kTotalMoney = display::kCurrencyFormatName;
// Shows up to four decimals and drops trailing zeros, so 2.5 prints as 2.5 and 3 as 3. Negative
// quantities take a minus sign, not the brackets of the money format.
constexpr const char* kQty = "#,0.####;-#,0.####";
// Nearly flat on purpose: the notes memo stretches with its text, so a line without notes takes
// hardly any room.
constexpr double kNotesHeight = 0.02;

// A column of the line band: its heading (and the caption under it), the
// field it prints and where.
struct TColumn {
    // The name of the heading component, not its words; Text holds the words.
    const char* Caption;
    const char* Text;
    const char* SubCaption;  // the currency or percent caption under it
    const char* SubText;
    const char* Field;  // "" for the line number
    const char* Component;
    double Left;
    double Width;
    // Aligns both the heading and the value to the right, so the figures stand under their
    // caption.
    bool Right;
    const char* Format;
    bool BlankWhenZero;
};

// DocumentLayout uses this one list for the headings and for the line values, which keeps the two
// aligned. Positions are inches from the left edge, and each list must end within kWidth: the
// priced columns end at 6.9 + 0.74 = 7.64 of 7.66.
std::vector<TColumn> Columns(const TDocumentPrint& k) {
    const char* price = k.CostColumns ? "UCost" : "UPrice";
    const char* amount = k.CostColumns ? "ExtCost" : "ExtPrice";
    // The empty field marks the line number. DocumentLayout replaces it with the Num field or with
    // a running count.
    const TColumn no{"pplblNo", "No", nullptr, nullptr, "",   "ppdbNum",
                     0.03,      0.32, false,   "",      false};
    const TColumn item{"pplblItemID", "Item ID", nullptr, nullptr, "ItemID", "ppdbItemID",
                       0.38,          1.0,       false,   "",      false};
    // The left edge stays at 1.42 in every style, because the batch, serial number and notes lines
    // are placed under the description at that same position.
    const auto desc = [](double width) {
        return TColumn{"pplblDesc", "Description", nullptr, nullptr, "ItemDesc", "ppdbItemDesc",
                       1.42,        width,         false,   "",      false};
    };
    const auto qty = [](double left, double width) {
        return TColumn{"pplblQty", "Quantity", nullptr, nullptr, "Qty", "ppdbQty",
                       left,       width,      true,    kQty,    false};
    };
    const auto unit = [](double left, double width) {
        return TColumn{"pplblUnit", "Unit", nullptr, nullptr, "UOM", "ppdbUOM",
                       left,        width,  false,   "",      false};
    };
    // Takes the component name pplblDisc, as the discount column does. Names are looked up while
    // printing, so one style must not use both columns.
    const auto location = [](double left, double width) {
        return TColumn{"pplblDisc", "Location", nullptr, nullptr, "LocID", "ppdbLocID",
                       left,        width,      false,   "",      false};
    };
    // The brackets stand in until BeforePrint writes the currency caption over them.
    const TColumn unitPrice{"pplblUPrice", "Unit Price", "pplblCur1", "()",   price, "ppdbUPrice",
                            5.02,          0.85,         true,        kMoney, false};
    const TColumn extended{
        "pplblExtended", "Extended", "pplblCur2", "()", amount, "ppdbExtended", 6.9, 0.74, true,
        kMoney,          false};
    switch (k.Lines) {
        // Each column starts 0.03 to 0.05 inch after the one before it ends: the description ends
        // at 1.42 + 2.25 = 3.67 and the quantity starts at 3.7. Widening a column means moving
        // those to its right.
        case TLineStyle::Priced:
            return {no,
                    item,
                    desc(2.25),
                    qty(3.7, 0.7),
                    unit(4.45, 0.54),
                    unitPrice,
                    {"pplblDisc", "Discount", "pplblPerc1", "%", "Discount", "ppdbDiscount", 5.9,
                     0.55, true, kMoney, true},
                    {"pplblTax", "Tax", "pplblPerc2", "%", "Tax", "ppdbTax", 6.48, 0.39, true,
                     kMoney, true},
                    extended};
        case TLineStyle::Plain:
            return {no, item, desc(3.6), qty(5.1, 1.1), unit(6.3, 1.3)};
        case TLineStyle::BOM:
            return {no,
                    item,
                    desc(2.25),
                    qty(3.7, 0.7),
                    unit(4.45, 0.54),
                    unitPrice,
                    location(5.9, 0.95),
                    extended};
        case TLineStyle::Adjustment:
            return {no, item, desc(3.0), qty(4.45, 0.8), unit(5.3, 0.8), location(6.15, 1.45)};
        case TLineStyle::WriteOff:
            return {no,
                    item,
                    desc(2.5),
                    qty(3.95, 0.7),
                    unit(4.7, 0.6),
                    location(5.35, 1.2),
                    {"pplblCost", "Cost", "pplblCur", "()", "UCost", "ppdbCost", 6.6, 1.0, true,
                     kMoney, false}};
    }
    // Reached only for a style outside the cases above; the document then has a heading bar
    // without columns.
    return {};
}

// Makes a bold caption, 8 points unless told otherwise, and returns it so that the caller can set
// the colour. Captions on a bar are turned white by their callers.
TextComponent& Caption(Band& band, const char* name, const char* text, const QRectF& rect,
                       bool right = false, double points = 8) {
    return printout::Font(band.addLabel(N(name), N(text), rect), points, true, false,
                          right ? HAlign::Right : HAlign::Left);
}

// The bill-to and ship-to boxes from `top`; returns their bottom.
double AddressBoxes(Band& header, const TDocumentPrint& k, const QString& pipeline, double top) {
    // Two boxes of 3.7 inches leave a gap of 0.26 between them, as the right one starts at 7.66 -
    // 3.7 = 3.96.
    const double half = 3.7;
    const double right = kWidth - half;
    printout::AddBar(header, "ppshpBillTo", inchRect(0, top, half, 0.22), k.BuiltInBars);
    Caption(header, "pplblBillTo", k.BillToCaption, inchRect(0.05, top + 0.03, 0.7, kRow)).color =
        Qt::white;
    // The component name comes from the record, so this function may be called only for a document
    // with a ContactName. The name stands on the coloured bar and starts white; BeforePrint sets
    // its colour again from the bar's brush.
    TextComponent& name = printout::Font(header.addDBText(N(k.ContactName), pipeline, N("Name"),
                                                          inchRect(0.75, top + 0.03, 2.9, kRow)),
                                         8, true);
    name.color = Qt::white;
    // The frame gets an invalid colour as its brush, and so no fill colour of its own.
    header.addShape(N("ppshpBillAdd"), ShapeKind::RoundRect, inchRect(0, top + 0.24, half, 0.85))
        .brush = QColor();
    printout::Font(header.addDBMemo(N("ppDBmmBillAddr"), pipeline, N("BillingAddr"),
                                    inchRect(0.08, top + 0.29, half - 0.16, 0.75)),
                   8)
        .wordWrap = true;
    printout::AddBar(header, "ppshpShipTo", inchRect(right, top, half, 0.22), k.BuiltInBars);
    Caption(header, "pplblShipTo", "Ship To :", inchRect(right + 0.05, top + 0.03, 0.8, kRow))
        .color = Qt::white;
    header.addShape(N("ppshpDelAdd"), ShapeKind::RoundRect, inchRect(right, top + 0.24, half, 0.85))
        .brush = QColor();
    printout::Font(header.addDBMemo(N("ppDBmmDelAddr"), pipeline, N("DeliveryAddr"),
                                    inchRect(right + 0.08, top + 0.29, half - 0.16, 0.75)),
                   8)
        .wordWrap = true;
    // The frames end at 0.24 + 0.85 = 1.09 below the top; the rest is space before the header
    // fields.
    return top + 1.15;
}

// Three label and value pairs a row; returns the bottom.
double HeaderFields(Band& header, const TDocumentPrint& k, const QString& pipeline, double top) {
    int i = 0;
    for (const THeaderField& f : k.HeaderFields) {
        // Fields fill the rows from left to right: the fifth, with i = 4, goes to column 1 of row
        // 1, at x = 2.56 and one row height down.
        const double x = (i % 3) * 2.56;
        const double y = top + (i / 3) * kRow;
        // The number counts positions, including fields with a label name of their own. In the
        // invoice the fourth label is pplblTargetID and the next pplblH5, while the fourth value
        // is still ppdbtH4.
        const QString label =
            f.LabelName != nullptr ? N(f.LabelName) : QStringLiteral("pplblH%1").arg(i + 1);
        printout::Font(header.addLabel(label, N(f.Caption), inchRect(x, y, 1.0, kRow)), 8, true);
        printout::Font(header.addDBText(QStringLiteral("ppdbtH%1").arg(i + 1), pipeline, N(f.Field),
                                        inchRect(x + 1.0, y, 1.5, kRow)),
                       8);
        ++i;
    }
    // Rounds up to whole rows and adds a small gap: nine fields take (9 + 2) / 3 = 3 rows and 0.64
    // inch, four fields take two rows and 0.46 inch.
    return top + ((i + 2) / 3) * kRow + 0.1;
}

// The totals block: a caption on a bar and the value beside it, a row each.
struct TTotalRow {
    const char* Shape;
    const char* Caption;
    const char* Text;
    const char* Field;  // nullptr: the variable named Component
    const char* Component;
    // Set for amounts only; the unit, batch, serial number and expiry date of a bill of materials
    // print without the money format.
    bool Money;
};

// Returns the rows in printing order. The discount and the additional tax have no field: they are
// variables, and the calculations installed by InstallDocumentHooks fill them by component name.
std::vector<TTotalRow> TotalRows(TTotalsStyle style) {
    switch (style) {
        case TTotalsStyle::Trade:
            return {{"ppshpGross", "pplblGross", "Gross Total :", "GrossTotal", "ppdbtGross", true},
                    {"ppshpDiscount", "pplblDiscount", "Discount :", nullptr, "ppVDiscount", true},
                    {"ppshpAddTax", "pplblAddTax", "Additional Tax :", nullptr, "ppVTax", true},
                    {"ppshpShipment", "pplblShipment", "Shipment & Handling :", "ShpCost",
                     "ppdbtShpCost", true},
                    {"ppshpNet", "pplblNet", "Net Total :", "NetTotal", "ppdbtNet", true}};
        case TTotalsStyle::BOM:
            return {
                {"ppshpMaterialCost", "pplblMaterialCost", "Material Cost :", "MaterialCost",
                 "ppdbtMaterialCost", true},
                {"ppshpLabourCost", "pplblLabourCost", "Labour Cost :", "LabourCost",
                 "ppdbtLabourCost", true},
                {"ppshpOtherCost", "pplblOtherCost", "Other Cost :", "OtherCost", "ppdbtOtherCost",
                 true},
                {"ppshpTotalCost", "pplblTotalCost", "Total Cost :", "TotalCost", "ppdbtTotalCost",
                 true},
                {"ppshpUOM", "pplblUOM", "Unit Of Measurement :", "UOM", "ppdbtUOM", false},
                {"ppshpBatch", "pplblItemBatch", "Batch :", "Batch", "ppdbtBatch", false},
                {"ppshpSerialNo", "pplblItemSerialNo", "Serial No :", "SerialNo", "ppdbtSerialNo",
                 false},
                {"ppshpExpDate", "pplblExpDate", "Exp. Date :", "ExpDate", "ppdbtExpDate", false}};
        case TTotalsStyle::Net:
            return {{"ppshpNet", "pplblNet", "Net Total :", "NetTotal", "ppdbtNet", true}};
        case TTotalsStyle::None:
            break;
    }
    return {};
}

// Fills the group footer, so the totals print once at the end of each document. The height follows
// the number of rows: the five trade rows need 0.15 + 5 * 0.23 = 1.3 inches.
void AddTotals(Band& footer, const TDocumentPrint& k, const QString& pipeline) {
    const std::vector<TTotalRow> rows = TotalRows(k.Totals);
    // A style without totals keeps the band but hides it, so no empty strip prints.
    footer.visible = !rows.empty();
    footer.height = inches(0.15 + 0.23 * double(rows.size()));
    double y = 0.1;
    for (const TTotalRow& row : rows) {
        printout::AddBar(footer, row.Shape, inchRect(4.2, y, 1.75, 0.2), k.BuiltInBars);
        Caption(footer, row.Caption, row.Text, inchRect(4.25, y + 0.02, 1.65, 0.17)).color =
            Qt::white;
        const QRectF value = inchRect(6.0, y + 0.02, 1.64, 0.17);
        // A variable has no field to read, so it is added by name alone and gets its value from
        // the calculation hook.
        TextComponent& text =
            row.Field != nullptr ? footer.addDBText(N(row.Component), pipeline, N(row.Field), value)
                                 : footer.addVariable(N(row.Component), value);
        printout::Font(text, 8, true, false, HAlign::Right);
        if (row.Money) {
            text.displayFormat = N(kTotalMoney);
        }
        y += 0.23;
    }
}

void AddPageFooter(Layout& layout, const TDocumentPrint& k) {
    Band& footer = layout.body.ensurePageFooter(inches(k.Trade ? 1.4 : 0.45));
    footer.name = N("ppFooterBand1");
    const double signAt = k.Trade ? 0.05 : 0.15;
    printout::Font(footer.addLabel(N("pplblSignature"), QStringLiteral("Authorised Signature :"),
                                   inchRect(0, signAt, 1.5, kRow)),
                   8, true);
    footer.addLine(N("ppSignatureLine"), LinePosition::Bottom, inchRect(1.55, signAt, 2.1, kRow));
    if (k.ReceivedBy) {
        printout::Font(footer.addLabel(N("pplblReceivedBy"), QStringLiteral("Received By :"),
                                       inchRect(3.95, signAt, 1.0, kRow)),
                       8, true);
        footer.addLine(N("ppReceivedByLine"), LinePosition::Bottom,
                       inchRect(4.95, signAt, 2.7, kRow));
    }
    if (!k.Trade) {
        return;
    }
    // Adds a bold italic caption and an empty memo under it. The memo text is not bound to a
    // field; the footer hook looks it up and sets it while printing.
    const auto memo = [&footer](const char* caption, const char* captionText, const char* name,
                                double left) {
        printout::Font(footer.addLabel(N(caption), N(captionText), inchRect(left, 0.35, 2, kRow)),
                       8, true, true);
        TextComponent& m = footer.addMemo(N(name), QString(), inchRect(left, 0.55, 3.7, 0.8));
        printout::Font(m, 8).wordWrap = true;
    };
    memo("pplblDelInst", "Delivery Instruction :", "ppmmDelInst", 0);
    memo("pplblRemarks", "Remarks :", "ppmmRemarks", kWidth - 3.7);
}

}  // namespace

// ---------------------------------------------------------------- public

std::span<const char* const> TDocumentPrint::CurrencyCaptions() const {
    // Must agree with the columns whose sub-caption is a pair of brackets: one in the write-off,
    // two in the priced and bill of materials styles, none in the others. A column left out here
    // would print its empty brackets.
    if (Lines == TLineStyle::WriteOff) {
        return kCurrencyOne;
    }
    if (Lines == TLineStyle::Priced || Lines == TLineStyle::BOM) {
        return kCurrencyPair;
    }
    return {};
}

std::span<const TDocumentPrint> DocumentPrints() {
    return Members();
}

// The pointer refers to the static table, so it stays valid and must not be deleted. An unknown
// module gives nullptr.
const TDocumentPrint* DocumentPrintByView(int module) {
    for (const TDocumentPrint& k : Members()) {
        if (k.Module == module) {
            return &k;
        }
    }
    return nullptr;
}

// Compares without regard to case, so a template stored as "cash order" still finds the Cash Order
// record. An unknown name gives nullptr.
const TDocumentPrint* DocumentPrintByTemplate(const QString& templateName) {
    for (const TDocumentPrint& k : Members()) {
        if (templateName.compare(N(k.TemplateName), Qt::CaseInsensitive) == 0) {
            return &k;
        }
    }
    return nullptr;
}

// Builds the page from top to bottom, passing y along because the height of each part depends on
// the record. The document header repeats on every page, the lines come from a sub-report, and the
// totals close the document's group.
Layout DocumentLayout(const TDocumentPrint& k) {
    Layout layout;
    layout.name = k.ReportName();
    layout.title = N(k.Title);
    layout.units = Units::Inches;
    layout.page = PageSetup::a4();
    layout.page.setMargins(8.89, 6.35, 6.35, 6.35);
    const QString header = k.HeaderPipeline();
    // The body runs over the document records; the lines have a pipeline of their own in the
    // sub-report below.
    layout.body.pipeline = header;

    // The 2 inches are provisional: the height is set again once the heading bar has been placed.
    Band& top = layout.body.ensurePageHeader(inches(2));
    top.name = N("ppHeaderBand1");
    printout::AddTitle(top, 0, 0);
    printout::AddLetterhead(top, 0, 0.35);
    printout::Font(top.addLabel(N("pplblDocTitle"), N(k.Title), inchRect(4.2, 0.35, 3.46, 0.4)), 20,
                   true, false, HAlign::Right);
    printout::Font(top.addDBText(N("ppdbtDocNo"), header, N(k.Key), inchRect(4.2, 0.8, 3.46, 0.25)),
                   12, true, false, HAlign::Right);
    // The address boxes take 1.15 inches where there are any. An invoice thus goes from 1.4 to
    // 2.55, and its nine fields bring the heading bar to 3.19; an issue, with four fields and no
    // boxes, has it at 1.86.
    double y = 1.4;
    if (k.Trade) {
        y = AddressBoxes(top, k, header, y);
    }
    y = HeaderFields(top, k, header, y);

    // The column headings on their bar, white lines between the columns.
    printout::AddBar(top, "ppshpHeader", inchRect(0, y, kWidth, 0.36), k.BuiltInBars);
    // Kept for the line band further down, so that headings and values come from the same
    // positions.
    const std::vector<TColumn> columns = Columns(k);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const TColumn& c = columns[i];
        Caption(top, c.Caption, c.Text, inchRect(c.Left, y + 0.02, c.Width, 0.16), c.Right).color =
            Qt::white;
        if (c.SubCaption != nullptr) {
            Caption(top, c.SubCaption, c.SubText, inchRect(c.Left, y + 0.18, c.Width, 0.16),
                    c.Right)
                .color = Qt::white;
        }
        // The rule sits just left of its column, so the first column gets none.
        if (i > 0) {
            LineComponent& rule =
                top.addLine(QStringLiteral("ppColumnLine%1").arg(i), LinePosition::Left,
                            inchRect(c.Left - 0.03, y, 0.02, 0.36));
            rule.color = Qt::white;
        }
    }
    // Covers the bar of 0.36 inch and a small gap: 3.59 inches for an invoice.
    top.height = inches(y + 0.4);

    // Groups by the document key and starts a new page for each document, so that several can
    // print in one run without sharing a page or their totals.
    Group& document = layout.body.addGroup(N("ppGroup1"), N(k.Key));
    document.newPage = true;
    document.header.name = N("ppGroupHeaderBand1");
    // The group header only opens the group and prints nothing; the visible heading is the page
    // header.
    document.header.height = 0;
    document.footer.name = N("ppGroupFooterBand1");
    AddTotals(document.footer, k, header);

    Band& detail = layout.body.detail;
    detail.name = N("ppDetailBand1");
    detail.height = inches(0.24);
    // The lines print from the detail pipeline inside the detail band, once for each document
    // record.
    SubReportComponent& lines =
        detail.addSubReport(N("ppSubReport1"), k.DetailPipeline(), inchRect(0, 0, kWidth, 0.23));
    Band& line = lines.section().detail;
    line.name = N("ppDetailBand2");
    // One line of values and the nearly flat notes below it. BeforePrint raises the height when
    // batch or serial number lines come in between.
    line.height = inches(0.2083 + kNotesHeight);
    const QString detailPipeline = k.DetailPipeline();
    for (const TColumn& c : columns) {
        const QRectF rect = inchRect(c.Left, 0.01, c.Width, 0.17);
        // The empty field of the number column must be caught here, before it is used as a field
        // name.
        const bool number = N(c.Field).isEmpty();
        // Lines without a number of their own count within their document.
        TextComponent& value =
            number && k.CountLines
                ? line.addCalc(N("ppdbcNo"), Aggregate::Count, detailPipeline, N(k.Key), rect)
                : line.addDBText(N(c.Component), detailPipeline,
                                 number ? QStringLiteral("Num") : N(c.Field), rect);
        printout::Font(value, 8, false, false, c.Right ? HAlign::Right : HAlign::Left);
        value.displayFormat = N(c.Format);
        value.blankWhenZero = c.BlankWhenZero;
    }
    // Adds a label and a value that start hidden. Both option lines are built at the same height,
    // so they would overlap if shown as they are; PlaceOptionLine moves a line whenever it shows
    // it.
    const auto optionLine = [&](const char* label, const char* caption, const char* name,
                                const char* field) {
        printout::Font(line.addLabel(N(label), N(caption), inchRect(1.42, 0.2083, 0.65, 0.16)), 8)
            .visible = false;
        printout::Font(
            line.addDBText(N(name), detailPipeline, N(field), inchRect(2.07, 0.2083, 1.6, 0.16)), 8)
            .visible = false;
    };
    optionLine("pplblBatch", "Batch :", "ppdbBatch", "Batch");
    optionLine("pplblSerialNo", "Serial No :", "ppdbSerialNo", "SerialNo");
    // Built at the place of the first option line, 1.25 / 6 = 0.2083 inch, where it belongs when
    // neither batch nor serial number is shown.
    TextComponent& notes = line.addDBMemo(N("ppdbmmNotes"), detailPipeline, N("Notes"),
                                          inchRect(1.42, 0.2083, 2.25, kNotesHeight));
    printout::Font(notes, 8, false, true);
    // Lets the memo grow with its text, wrapped to the width of the description and not clipped to
    // the flat height.
    notes.stretch = true;
    notes.wordWrap = true;

    AddPageFooter(layout, k);
    return layout;
}

namespace {
// A layout builder is a plain function without parameters, so the record index has to be part of
// the function itself.
template <std::size_t I>
Layout BuildMember() {
    return DocumentLayout(Members()[I]);
}
template <std::size_t... I>
constexpr std::array<TLayoutBuilder, sizeof...(I)> Builders(std::index_sequence<I...>) {
    return {&BuildMember<I>...};
}
}  // namespace

TLayoutBuilder LayoutBuilder(std::size_t index) {
    // The count must match the size of the member array. An index past the end yields nullptr,
    // which callers must test for.
    static constexpr auto builders = Builders(std::make_index_sequence<15>());
    return index < builders.size() ? builders[index] : nullptr;
}

// Places only the lines that are shown, so no gap is left for a hidden one. With both, batch is at
// 0.2083, the serial number at 0.375 and the notes at 0.5417; with the serial number alone, it
// takes 0.2083 and the notes 0.375.
TOptionLines OptionLines(bool batch, bool serialNo) {
    // The lines stand 1/6 inch apart, the first 1.25/6 inch below the top
    // of the line band, each at four decimals.
    const auto position = [](int line) { return std::round((line + 1.25) / 6.0 * 10000) / 10000; };
    // Batch and SerialNo start empty, which tells PlaceOptionLine to hide the line. Notes always
    // gets a position.
    TOptionLines lines;
    int line = 0;
    if (batch) {
        lines.Batch = position(line++);
    }
    if (serialNo) {
        lines.SerialNo = position(line++);
    }
    lines.Notes = position(line);
    return lines;
}

// Works out the two totals that have no field. The tax is what FooterNet adds to the discounted
// gross when its last amount is left at the default: if it returned 954.00 for a discounted
// 900.00, the tax would be 54.00.
TDocumentTotals DocumentTotals(db::Currency gross, db::Currency discountAmount,
                               db::Currency tax1Percent, db::Currency tax2Percent) {
    // The discount is added, not subtracted, so a reduction must arrive as a negative amount:
    // 1000.00 and -100.00 give 900.00. It is also printed with that sign.
    const db::Currency discounted = gross + discountAmount;
    return {
        discountAmount,
        FooterNet(gross, discountAmount, tax1Percent, tax2Percent, db::Currency()) - discounted};
}

namespace {

// Reads the amounts through the context at the moment of the call, so the result belongs to the
// document being printed. It must be called from a hook, not beforehand.
TDocumentTotals TotalsOf(PrintContext& ctx, const TDocumentPrint& k) {
    const QString p = k.HeaderPipeline();
    return DocumentTotals(
        db::currencyOf(ctx.value(p, N("GrossTotal"))), db::currencyOf(ctx.value(p, N("Discount$"))),
        db::currencyOf(ctx.value(p, N("Tax1%"))), db::currencyOf(ctx.value(p, N("Tax2%"))));
}

// Label and value are shown, hidden and moved together. A hidden line keeps its old position,
// which does no harm as it does not print.
void PlaceOptionLine(PrintContext& ctx, const char* label, const char* value,
                     const std::optional<double>& at) {
    for (const char* name : {label, value}) {
        ctx.setVisible(N(name), at.has_value());
        if (at) {
            ctx.setTop(N(name), inches(*at));
        }
    }
}

// Fits the layout to the current settings before the report prints. The option lines and the notes
// are placed first, because the band height is worked out from where the notes end up.
void BeforePrint(PrintContext& ctx, const TDocumentPrint& k, const TDocumentPrintEnv& env) {
    // The callbacks are optional: a missing one counts as false, and its line stays hidden.
    const TOptionLines lines =
        OptionLines(env.Batch && env.Batch(), env.SerialNo && env.SerialNo());
    PlaceOptionLine(ctx, "pplblBatch", "ppdbBatch", lines.Batch);
    PlaceOptionLine(ctx, "pplblSerialNo", "ppdbSerialNo", lines.SerialNo);
    ctx.setTop(N("ppdbmmNotes"), inches(lines.Notes));
    // The line band holds what it shows: the lines above the notes too.
    if (Band* band = ctx.band(N("ppDetailBand2"))) {
        // Raises the band only when the notes would end below it: at 0.5417 with a height of 0.02
        // they need 0.5617 inch, more than the 0.2283 built. A taller band from a changed template
        // keeps its height, and one without these components is left alone.
        if (Component* notes = ctx.component(N("ppdbmmNotes"))) {
            band->height = std::max(band->height, notes->top + notes->height);
        }
    }

    // Without a Look callback the default look is applied.
    const printout::TPrintLook look = env.Look ? env.Look() : printout::TPrintLook();
    printout::ApplyTitle(ctx, look);
    printout::ApplyHighlight(ctx, look, k.HighlightShapes, k.HighlightCaptions, k.Highlight);
    // Must come after ApplyHighlight, which is given the bill-to bar among its shapes: the colour
    // of the name depends on the bar's final brush. The name is not in HighlightCaptions, so it
    // needs this step of its own.
    if (k.ContactName != nullptr) {
        const ShapeComponent* bar = ctx.shape(N("ppshpBillTo"));
        // A missing bar, an invalid brush or a white one counts as not coloured.
        const bool coloured =
            bar != nullptr && bar->brush.isValid() && bar->brush != QColor(Qt::white);
        const char* name[] = {k.ContactName};
        printout::SetTextColour(ctx, name, coloured);
    }
    printout::ApplyLetterhead(ctx, look);
    // Replaces the brackets built by Columns, and does so at print time because the currency
    // belongs to the look and not to the layout.
    for (const char* name : k.CurrencyCaptions()) {
        ctx.setText(N(name), look.CurrencyCaption());
    }
}

}  // namespace

// Call this once the report exists and before it prints. The hooks keep a pointer to the record,
// which must outlive the report; the records from DocumentPrints do.
void InstallDocumentHooks(Report& report, const TDocumentPrint& kind, TDocumentPrintEnv env) {
    // Shared, because several hooks need the same callbacks and each hook is a copyable function
    // that outlasts this call.
    const auto shared = std::make_shared<TDocumentPrintEnv>(std::move(env));
    const TDocumentPrint* k = &kind;
    report.setBeforePrint(kind.ReportName(),
                          [k, shared](PrintContext& ctx) { BeforePrint(ctx, *k, *shared); });
    // Prefix is the name of a field in the company pipeline, not the prefix text. If that field
    // holds "INV-", document 0012 prints as INV-0012. Records without a Prefix print the bare
    // number.
    if (kind.Prefix != nullptr) {
        report.setGetText(N("ppdbtDocNo"), [k](PrintContext& ctx, QString& text) {
            text = ctx.value(N(printout::kCompany), N(k->Prefix)).toString() + text;
        });
    }
    if (kind.Trade) {
        // Decided anew whenever the header band prints, since ShowDelAdd belongs to the document
        // and can differ from one to the next. All four parts of the ship-to box switch together.
        report.setBeforePrint(N("ppHeaderBand1"), [k](PrintContext& ctx) {
            const bool show = ctx.value(k->HeaderPipeline(), N("ShowDelAdd")).toBool();
            for (const char* name :
                 {"pplblShipTo", "ppDBmmDelAddr", "ppshpShipTo", "ppshpDelAdd"}) {
                ctx.setVisible(N(name), show);
            }
        });
        report.setBeforePrint(N("ppFooterBand1"), [k, shared](PrintContext& ctx) {
            // The document stores the name of a text and not the text itself; the Memo callback
            // fetches it by group and name. A document without a name, or a report without the
            // callback, gets an empty memo.
            const auto memo = [&](int group, const char* field) {
                const QString name = ctx.value(k->HeaderPipeline(), N(field)).toString();
                return shared->Memo && !name.isEmpty() ? shared->Memo(group, name) : QString();
            };
            // Set on every print of the band, also when empty, so that a text from the document
            // before does not stay behind.
            ctx.setText(N("ppmmDelInst"), memo(7, "Inst"));
            ctx.setText(N("ppmmRemarks"), memo(8, "Remarks"));
        });
    }
    // Guarded so that the calculations are installed only for records that have the two variables;
    // each one computes both totals and takes its own.
    if (kind.HasTotalsVariables()) {
        report.setCalc(N("ppVDiscount"), [k](PrintContext& ctx, QVariant& value) {
            value = QVariant::fromValue(TotalsOf(ctx, *k).Discount);
        });
        report.setCalc(N("ppVTax"), [k](PrintContext& ctx, QVariant& value) {
            value = QVariant::fromValue(TotalsOf(ctx, *k).Tax);
        });
    }
}

// Collects the component names that the hooks address for this record. It repeats the conditions
// of BeforePrint and InstallDocumentHooks, so a component newly reached there must be added here
// too.
QStringList HookedNames(const TDocumentPrint& k) {
    QStringList names{N("pplblBatch"),  N("ppdbBatch"),      N("pplblSerialNo"),  N("ppdbSerialNo"),
                      N("ppdbmmNotes"), N(printout::kTitle), N(printout::kMascot)};
    for (const char* n : printout::kLetterhead) {
        names << N(n);
    }
    for (const auto list : {k.HighlightShapes, k.HighlightCaptions, k.CurrencyCaptions()}) {
        for (const char* n : list) {
            names << N(n);
        }
    }
    // The contact name and the document number depend on optional entries, so they are tested for
    // null just as in the hooks.
    if (k.ContactName != nullptr) {
        names << N(k.ContactName);
    }
    if (k.Prefix != nullptr) {
        names << N("ppdbtDocNo");
    }
    if (k.Trade) {
        names << N("pplblShipTo") << N("ppDBmmDelAddr") << N("ppshpShipTo") << N("ppshpDelAdd")
              << N("ppmmDelInst") << N("ppmmRemarks");
    }
    if (k.HasTotalsVariables()) {
        names << N("ppVDiscount") << N("ppVTax");
    }
    // The lists overlap: ppshpShipTo is both a highlight shape and part of the ship-to box, and
    // pplblCur1 is both a highlight and a currency caption.
    names.removeDuplicates();
    return names;
}

}  // namespace docprint
