/*
 * Builds the layouts of two stock ledger cards and of the stock valuation by placing labels,
 * fields, variables and shapes on bands, in millimetres. Each starts from NewLayout and shares
 * TopOfPage and PageFooter; CardLayout adds what the two cards have in common and returns the
 * detail band for the card's function to finish. Database fields name a pipeline and a field,
 * while variables get only a name here and their values elsewhere, so the component names are part
 * of the contract. On the cards one list of columns places both headings and detail fields, and it
 * is addressed by index, so its order matters.
 */
#include "analysis/layouts/analysis_layouts.h"

#include <vector>

using namespace report;

namespace analysis_layout {

namespace {

// A4 upright with 6.35 mm margins.
constexpr double kWidth = 210.0 - 2 * 6.35;
constexpr double kRow = 4.6;  // one line of 8-point text

QString Name(const char* name) {
    return QString::fromLatin1(name);
}

// The margins have to agree with kWidth: 210 less twice 6.35 leaves 197.3 mm, and components are
// set against that right edge.
Layout NewLayout(const char* name, const char* title) {
    Layout layout;
    layout.name = Name(name);
    layout.title = Name(title);
    layout.units = Units::Millimetres;
    layout.page = PageSetup::a4();
    layout.page.setMargins(6.35, 6.35, 6.35, 6.35);
    return layout;
}

// Hands back the component it was given, so that a call can add, style and keep it in one
// expression.
TextComponent& Text(TextComponent& c, double points, bool bold = false,
                    HAlign align = HAlign::Left) {
    c.font.pointSize = points;
    c.font.bold = bold;
    c.hAlign = align;
    return c;
}

// Title, mascot, heading and caption line; the hooks fill the last two.
void TopOfPage(Band& header) {
    Text(header.addLabel(Name(kTitle), QStringLiteral("Valdermok Tallivex"), QRectF(0, 0, 90, 8)),
         14, true);
    // Starts without a picture; stretch fits the one set later to the 18 mm square. The square
    // begins at 179.3, clear of the caption, which ends at 170.
    ImageComponent& mascot =
        header.addImage(Name(kMascot), QImage(), QRectF(kWidth - 18, 0, 18, 18));
    mascot.stretch = true;
    Text(header.addLabel(Name(kHeading), QString(), QRectF(0, 9, 150, 7)), 12, true);
    Text(header.addLabel(Name(kCaption), QString(), QRectF(0, 17, 170, 5)), 9);
}

void PageFooter(Layout& layout) {
    Band& footer = layout.body.ensurePageFooter(6);
    TextComponent& page =
        footer.addSystemValue(QStringLiteral("ppSysPage"), SystemValueKind::PageNumberOfCount,
                              QRectF(kWidth - 50, 1, 50, 4.5));
    Text(page, 8, false, HAlign::Right);
}

// One printed column of a card: its heading and where it stands.
struct TColumn {
    const char* Heading;
    double Left;
    double Width;
    bool Money;  // a "(" + currency + ")" label under the heading
};

// Column headings on a rounded shape: the sides' captions over their
// columns, the columns' headings, the currency labels under money columns.
void ColumnHeadings(Band& header, double top, const std::vector<TColumn>& columns,
                    const std::vector<std::pair<const char*, std::pair<int, int>>>& sides) {
    // The height of 17 holds three lines: side captions from 1 mm below top, headings from 6.6 and
    // currency labels from 11.2 to 15.8. A card puts the shape at 24, so it ends at 41, within the
    // page header's 42.
    ShapeComponent& shape =
        header.addShape(Name(kHeaderShape), ShapeKind::RoundRect, QRectF(0, top, kWidth, 17));
    shape.brush = Qt::white;
    int n = 0;
    for (const auto& [caption, span] : sides) {
        // A span holds the indices of a side's first and last columns, both included; at() throws
        // on an index outside the list. Receipts with {1, 6} on the stock ledger card run from 21
        // to 100.5 + 9 = 109.5, a caption 88.5 wide.
        const TColumn& first = columns.at(std::size_t(span.first));
        const TColumn& last = columns.at(std::size_t(span.second));
        const double right = last.Left + last.Width;
        Text(header.addLabel(QStringLiteral("pplblSide%1").arg(++n), Name(caption),
                             QRectF(first.Left, top + 1, right - first.Left, kRow)),
             8, true, HAlign::Center);
        // The rule falls 6.1 mm below top, between the caption, which ends at 5.6, and the
        // headings from 6.6. It is 1 mm shorter than the caption at either end, which keeps
        // neighbouring sides apart, and carries the same number as its caption.
        LineComponent& rule =
            header.addLine(QStringLiteral("pplnSide%1").arg(n), LinePosition::Bottom,
                           QRectF(first.Left + 1, top + 1, right - first.Left - 2, kRow + 0.5));
        rule.weight = 0.2;
    }
    int currency = 0;
    int heading = 0;
    for (const TColumn& c : columns) {
        // Has to match the detail band, where a column without a format is set left and one with a
        // format right. A new text column with another heading must be added to this test, or its
        // heading stands right over text set left.
        const HAlign align = QLatin1String(c.Heading) == QLatin1String("Date") ||
                                     QLatin1String(c.Heading) == QLatin1String("Unit")
                                 ? HAlign::Left
                                 : HAlign::Right;
        Text(header.addLabel(QStringLiteral("pplblColumn%1").arg(++heading), Name(c.Heading),
                             QRectF(c.Left, top + 1 + kRow + 1, c.Width, kRow)),
             8, true, align);
        // Currency labels are numbered apart from the headings, counting money columns only: 1 to
        // 4 on the stock ledger card, 1 to 6 on the weighted average card.
        if (c.Money) {
            Text(header.addLabel(Name(kCurrency) + QString::number(++currency),
                                 QStringLiteral("($)"),
                                 QRectF(c.Left, top + 1 + 2 * kRow + 1, c.Width, kRow)),
                 7, false, HAlign::Right);
        }
    }
}

// A null format means text: it is set left and gets no display format. Of the column only the
// position and width are used; Money matters to the headings alone.
TextComponent& DetailField(Band& detail, const char* name, const char* field, const TColumn& c,
                           const char* format) {
    TextComponent& t = Text(detail.addDBText(Name(name), Name(kMovements), Name(field),
                                             QRectF(c.Left, 0.3, c.Width, kRow)),
                            8, false, format ? HAlign::Right : HAlign::Left);
    if (format) {
        t.displayFormat = Name(format);
    }
    return t;
}

// Aligned like DetailField, but bound to no pipeline or field: the value has to be supplied under
// this name.
TextComponent& DetailVariable(Band& detail, const char* name, const TColumn& c,
                              const char* format) {
    TextComponent& t = Text(detail.addVariable(Name(name), QRectF(c.Left, 0.3, c.Width, kRow)), 8,
                            false, format ? HAlign::Right : HAlign::Left);
    if (format) {
        t.displayFormat = Name(format);
    }
    // No reset of its own, so the value stands until it is set again.
    t.reset = ResetKind::Never;
    return t;
}

// The card's summary: money on the left, quantities on the right.
void CardSummary(Layout& layout) {
    Band& summary = layout.body.ensureSummary(7 * 5.5 + 6);
    summary.name = QStringLiteral("ppSummaryBand");
    summary.addLine(QStringLiteral("pplnSummary"), LinePosition::Top, QRectF(0, 1, kWidth, 1));
    struct TLine {
        const char* Label;
        const char* Variable;
        const char* Format;
    };
    const TLine left[] = {{"Stock status as at :", "ppVStockDate", nullptr},
                          {"Opening Stock :", "ppVOpeningStock", kSummaryMoneyFormat},
                          {"Purchases :", "ppVPurchase", kSummaryMoneyFormat},
                          {"Cost Of Goods Sold :", "ppVCostOfGoodsSold", kSummaryMoneyFormat},
                          {"Adjustment Value :", "ppVAdjustmentValue", kSummaryMoneyFormat},
                          {"Write-Off value :", "ppVWriteOffValue", kSummaryMoneyFormat},
                          {"Closing stock :", "ppVClosingStock", kSummaryMoneyFormat}};
    const TLine right[] = {{"Unit Of Measurement :", "ppVUOM", nullptr},
                           {"Opening Balance :", "ppVOpeningBal", kQtyFormat},
                           {"Purchase Quantity :", "ppVPurchaseQty", kQtyFormat},
                           {"Goods Sold Quantity :", "ppVSoldQty", kQtyFormat},
                           {"Adjustment Quantity :", "ppVAdjustmentQty", kQtyFormat},
                           {"Closing Balance :", "ppVClosingBalance", kQtyFormat}};
    // The counts passed in must equal the lengths of the arrays, since a bare pointer does not
    // carry them.
    auto lines = [&](const TLine* from, int count, double x, int firstLabel) {
        for (int i = 0; i < count; ++i) {
            const double top = 4 + i * 5.5;
            Text(summary.addLabel(QStringLiteral("pplblSummary%1").arg(firstLabel + i),
                                  Name(from[i].Label), QRectF(x, top, 42, kRow)),
                 8, true);
            TextComponent& v =
                Text(summary.addVariable(Name(from[i].Variable), QRectF(x + 43, top, 50, kRow)), 8,
                     false, from[i].Format ? HAlign::Right : HAlign::Left);
            v.reset = ResetKind::Never;
            if (from[i].Format) {
                v.displayFormat = Name(from[i].Format);
            }
        }
    };
    // The left side takes label numbers 1 to 7 and the right side goes on from 8; a line added on
    // the left moves that start too, or two labels share a name. The left values end at 93, before
    // the right side begins at 102.
    lines(left, 7, 0, 1);
    lines(right, 6, 102, 8);
}

// The date column, and the type label that takes its place on openings.
void DateColumn(Band& detail, const TColumn& date) {
    DetailField(detail, kTranDate, "TranDate", date, nullptr);
    TextComponent& type =
        Text(detail.addLabel(Name(kType), QString(), QRectF(date.Left, 0.3, date.Width, kRow)), 8);
    // It lies on the same rectangle as the date, so only one of the two should be visible at a
    // time.
    type.visible = false;
}

// What both cards share: the page header with the column headings, the
// date and the receipt columns, the summary and the page footer. The
// caller adds the rest of the detail band.
Band& CardLayout(Layout& layout, const char* detailBand, const std::vector<TColumn>& columns,
                 const std::vector<std::pair<const char*, std::pair<int, int>>>& sides) {
    layout.body.pipeline = Name(kMovements);
    Band& header = layout.body.ensurePageHeader(42);
    header.name = QStringLiteral("ppHeaderBand");
    TopOfPage(header);
    ColumnHeadings(header, 24, columns, sides);
    Band& detail = layout.body.detail;
    detail.name = Name(detailBand);
    // Fields start at 0.3 and are 4.6 high, which leaves the same 0.3 below them.
    detail.height = kRow + 0.6;
    DateColumn(detail, columns[0]);
    // Columns 0 to 4 must be date, quantity, unit, unit cost and total cost in the list of either
    // card, because they are taken by index here. The total is a variable, not a field of the
    // movement.
    DetailField(detail, kInColumns[0], "Qty", columns[1], kQtyFormat);
    DetailField(detail, kInColumns[1], "UOM", columns[2], nullptr);
    DetailField(detail, kInColumns[2], "Original_Cost", columns[3], kUnitCostFormat);
    DetailVariable(detail, kInColumns[3], columns[4], kLineTotalFormat);
    CardSummary(layout);
    PageFooter(layout);
    // The band belongs to the caller's layout, and the reference is good only as long as that
    // layout is.
    return detail;
}

}  // namespace

Layout StockLedgerLayout() {
    Layout layout = NewLayout("rptStockLedger", "Stock Ledger Card");
    // A unit stands a little apart from the quantity before it; the last
    // column ends inside the heading's rounded shape.
    // A lot's balance is counted in the item's base unit, which may not
    // be the unit it came in: the unit stands beside it.
    const std::vector<TColumn> columns = {
        {"Date", 1.5, 19, false},     {"Qty", 21, 15, false},       {"Unit", 36.5, 10, false},
        {"Unit Cost", 47, 17, true},  {"Total Cost", 64, 19, true}, {"Balance", 83, 16, false},
        {"Unit", 100.5, 9, false},    {"Qty", 110, 17, false},      {"Unit", 128.5, 11, false},
        {"Unit Cost", 140, 22, true}, {"Total Cost", 162, 33, true}};
    // The balance and its unit, columns 5 and 6, stand under Receipts, since the balance is that
    // of a lot received. The date, column 0, belongs to no side.
    Band& detail =
        CardLayout(layout, "ppDetailBand1", columns, {{"Receipts", {1, 6}}, {"Issues", {7, 10}}});
    DetailField(detail, kBalance, "Balance", columns[5], kQtyFormat);
    DetailVariable(detail, kBalanceUOM, columns[6], nullptr);
    // These read the same Qty, UOM and Original_Cost as the receipt columns, from the same row.
    // The layout does not choose between the sides; that is left to whoever handles the components
    // by name.
    DetailField(detail, kOutColumns[0], "Qty", columns[7], kQtyFormat);
    DetailField(detail, kOutColumns[1], "UOM", columns[8], nullptr);
    DetailField(detail, kOutColumns[2], "Original_Cost", columns[9], kUnitCostFormat);
    DetailVariable(detail, kOutColumns[3], columns[10], kLineTotalFormat);
    return layout;
}

Layout WeightedAverageLedgerLayout() {
    Layout layout = NewLayout("rptWeightedAverage", "Stock Ledger Card");
    // The date as wide as on the FIFO and LIFO card: a date in words
    // ("16 Dec 2024") is not cut.
    const std::vector<TColumn> columns = {
        {"Date", 1.5, 19, false},        {"Qty", 20.5, 13, false},
        {"Unit", 35, 9, false},          {"Unit Cost", 44, 15, true},
        {"Total Cost", 59, 17, true},    {"Qty", 76, 13, false},
        {"Unit", 90.5, 9, false},        {"Unit Cost", 99.5, 15, true},
        {"Total Cost", 114.5, 17, true}, {"Qty", 131.5, 14, false},
        {"Unit", 147, 9, false},         {"Unit Cost", 156, 16, true},
        {"Total Cost", 172, 23, true}};
    // After the date come three sides of four columns each, 1 to 4, 5 to 8 and 9 to 12; the last
    // column ends at 172 + 23 = 195, inside the 197.3 of the shape.
    Band& detail = CardLayout(layout, "ppDetailBand2", columns,
                              {{"Receipts", {1, 4}}, {"Issues", {5, 8}}, {"Balance", {9, 12}}});
    DetailField(detail, kOutColumns[0], "Qty", columns[5], kQtyFormat);
    DetailField(detail, kOutColumns[1], "UOM", columns[6], nullptr);
    // Here the unit cost of an issue is a variable, where the other card prints the movement's
    // Original_Cost.
    DetailVariable(detail, kCostOut, columns[7], kUnitCostFormat);
    DetailVariable(detail, kOutColumns[3], columns[8], kLineTotalFormat);
    // The whole balance side consists of variables; none of the four is read from the movement's
    // row.
    DetailVariable(detail, kBalanceColumns[0], columns[9], kQtyFormat);
    DetailVariable(detail, kBalanceColumns[1], columns[10], nullptr);
    DetailVariable(detail, kBalanceColumns[2], columns[11], kUnitCostFormat);
    DetailVariable(detail, kBalanceColumns[3], columns[12], kLineTotalFormat);
    return layout;
}

Layout StockValuationLayout() {
    Layout layout = NewLayout("rptStockValuation", "Stock Valuation");
    layout.body.pipeline = Name(kItems);
    // Lower than on the cards, as there are no column headings: the caption ends at 22.
    Band& header = layout.body.ensurePageHeader(25);
    header.name = QStringLiteral("ppHeaderBand");
    TopOfPage(header);

    // Breaks on ItemID, so each item gets a header with its ID and unit above its figures, and
    // keepTogether asks for both on one page.
    Group& group = layout.body.addGroup(Name(kItemGroup), QStringLiteral("ItemID"));
    group.keepTogether = true;
    group.header.height = 8;
    group.header.name = QStringLiteral("ppGroupHeaderBand1");
    ShapeComponent& shape =
        group.header.addShape(Name(kGroupShape), ShapeKind::Rectangle, QRectF(0, 1, kWidth, 6));
    shape.brush = Qt::white;
    Text(group.header.addLabel(QStringLiteral("pplblItemID"), QStringLiteral("Item ID :"),
                               QRectF(2, 1.7, 20, kRow)),
         9, true);
    Text(group.header.addDBText(QStringLiteral("ppDBItemID"), Name(kItems),
                                QStringLiteral("ItemID"), QRectF(23, 1.7, 60, kRow)),
         9, true);
    Text(group.header.addLabel(QStringLiteral("pplblUOM"), QStringLiteral("Unit Of Measurement :"),
                               QRectF(100, 1.7, 42, kRow)),
         9, true);
    Text(group.header.addDBText(QStringLiteral("ppDBUOM"), Name(kItems), QStringLiteral("UOM"),
                                QRectF(143, 1.7, 50, kRow)),
         9, true);

    struct TLine {
        const char* Label;
        const char* Field;
    };
    // The field names are those of the valuation columns in Item, which hold costs of goods sold,
    // adjustments and write-offs negated. WriteOffQty, stored as 0, has no line here.
    const TLine money[] = {
        {"Opening Stock :", "OpeningBalance"},       {"Purchases :", "Purchase"},
        {"Cost Of Goods Sold :", "CostOfGoodsSold"}, {"Adjustment Value :", "AdjustmentValue"},
        {"Write-Off value :", "WriteOffValue"},      {"Closing stock :", "ClosingInv"}};
    const TLine quantities[] = {{"Opening Balance :", "OpeningQty"},
                                {"Purchase Quantity :", "PurchaseQty"},
                                {"Goods Sold Quantity :", "GoodsSoldQty"},
                                {"Adjustment Quantity :", "AdjustmentQty"},
                                {"Closing Balance :", "ClosingQty"}};
    Band& detail = layout.body.detail;
    detail.name = QStringLiteral("ppDetailBand1");
    detail.height = 6 * 5 + 3;
    // Component names come from the field: ClosingInv gives pplblClosingInv and ppDBClosingInv. A
    // field may therefore appear only once in the two lists.
    auto column = [&](const TLine* lines, int count, double x, const char* format) {
        for (int i = 0; i < count; ++i) {
            const double top = 1.5 + i * 5;
            Text(detail.addLabel(QStringLiteral("pplbl") + Name(lines[i].Field),
                                 Name(lines[i].Label), QRectF(x, top, 42, kRow)),
                 8);
            TextComponent& value =
                Text(detail.addDBText(QStringLiteral("ppDB") + Name(lines[i].Field), Name(kItems),
                                      Name(lines[i].Field), QRectF(x + 43, top, 50, kRow)),
                     8, false, HAlign::Right);
            value.displayFormat = Name(format);
        }
    };
    // Six money lines and five quantity lines; the sixth starts at 26.5 and ends at 31.1, within
    // the detail height of 33.
    column(money, 6, 4, kSummaryMoneyFormat);
    column(quantities, 5, 102, kValuationQtyFormat);

    Band& summary = layout.body.ensureSummary(10);
    summary.name = QStringLiteral("ppSummaryBand");
    ShapeComponent& total =
        summary.addShape(Name(kSummaryShape), ShapeKind::Rectangle, QRectF(0, 2, kWidth, 6.5));
    total.brush = Qt::white;
    Text(summary.addLabel(QStringLiteral("pplblTotal"), QStringLiteral("Total Closing Inventory :"),
                          QRectF(2, 3, 60, 5)),
         9, true);
    // The report adds up ClosingInv over the rows of kItems itself. The field ends at 195.3, which
    // leaves the same 2 mm to the frame as the label has on the left.
    TextComponent& sum =
        Text(summary.addCalc(QStringLiteral("ppCalcTotal"), Aggregate::Sum, Name(kItems),
                             QStringLiteral("ClosingInv"), QRectF(kWidth - 62, 3, 60, 5)),
             9, true, HAlign::Right);
    sum.displayFormat = Name(kSummaryMoneyFormat);
    PageFooter(layout);
    return layout;
}

}  // namespace analysis_layout
