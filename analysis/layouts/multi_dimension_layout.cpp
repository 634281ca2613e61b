/*
 * Builds the landscape report layout in memory from fixed millimetre positions and component
 * names. MultiDimensionLayout fills the page header, one group on DocType, the detail row and the
 * summary in turn, and returns the finished layout by value. One column table feeds both the
 * headings and the detail fields, and one helper draws the totals for the group footer and for the
 * summary. The print hooks find components by name, so renaming one here cuts it off from its
 * colouring or its unit label.
 */
#include "analysis/layouts/multi_dimension_layout.h"

#include "analysis/layouts/analysis_layouts.h"

using namespace report;

namespace multi_dimension_layout {

namespace {

// A4 across with 6.35 mm margins.
constexpr double kWidth = 297.0 - 2 * 6.35;
// Height in millimetres of a text line. The detail band adds 0.6 to it, so a row takes 5.2 mm with
// 0.3 mm free above and below its text.
constexpr double kRow = 4.6;

QString N(const char* name) {
    return QString::fromLatin1(name);
}

// Returns the component it was given, so that a call can wrap addLabel, addDBText or addCalc and
// still go on to set the display format.
TextComponent& Font(TextComponent& c, double points, bool bold = false,
                    HAlign align = HAlign::Left) {
    c.font.pointSize = points;
    c.font.bold = bold;
    c.hAlign = align;
    return c;
}

// One printed column. Left and Width are millimetres from the left margin and serve both the
// heading and the value below it, so the two stay aligned.
struct TColumn {
    const char* Label;    // heading component
    const char* Heading;  // its text
    const char* Field;
    double Left;
    double Width;
    // Also decides the alignment: a column with a format is set to the right, one with nullptr to
    // the left.
    const char* Format;  // numbers only
};

// The usable width is 284.3 mm. The last column ends at 255 + 28 = 283, so about 1.3 mm is left
// for widening anything.
const TColumn kColumns[] = {
    {"pplblDate", "Date", "TranDate", 1, 18, nullptr},
    {"pplblDocNo", "Doc No", "DocNo", 20, 14, nullptr},
    {"pplblType", "Type", "Type", 35, 14, nullptr},
    {"pplblID", "ID", "ID", 50, 24, nullptr},
    {"pplblRefNo", "RefNo", "RefNo", 75, 20, nullptr},
    {"pplblStatus", "Status", "Status", 96, 20, nullptr},
    {"pplblItemID", "Item ID", "ItemID", 117, 26, nullptr},
    {"pplblBatch", "Batch", "Batch", 144, 20, nullptr},
    {"pplblSerialNo", "Serial No", "SerialNo", 165, 20, nullptr},
    {"pplblExpDate", "Exp. Date", "ExpDate", 186, 18, nullptr},
    {"pplblLocation", "Location", "LocID", 205, 18, nullptr},
    {"pplblQty", "Qty", "Qty", 224, 16, "#,0.##########;(#,0.##########)"},
    {"pplblUnit", "Unit", "UOM", 242, 12, nullptr},
    {"pplblAmount", "Amont", "ExtPrice", 255, 28, kMoneyFormat},
};

// White until the print hook colours it, so the black text on it stays readable when highlighting
// is off.
ShapeComponent& Bar(Band& band, const char* name, const QRectF& rect) {
    ShapeComponent& shape = band.addShape(N(name), ShapeKind::RoundRect, rect);
    shape.brush = Qt::white;
    return shape;
}

// "Records :", "Qty :" and "Amount :" with their totals on three shapes,
// per group or over the whole report.
void Totals(Band& band, const char* const shapes[], const char* const names[], bool bold,
            const char* group) {
    // The caption and the aggregate that follows it. Count runs over DocNo, so it gives the number
    // of lines, not of different documents.
    struct TTotal {
        const char* Caption;
        Aggregate Function;
        const char* Field;
        const char* Format;
    };
    const TTotal totals[] = {{"Records :", Aggregate::Count, "DocNo", "#,0"},
                             {"Qty :", Aggregate::Sum, "Qty", "#,0.##########;(#,0.##########)"},
                             {"Amount :", Aggregate::Sum, "ExtPrice", kMoneyFormat}};
    // Gives 64.3, 134.3 and 209.3. The first two shapes are 68 wide and end at 132.3 and 202.3;
    // the last is 75 wide and ends at the margin, 284.3.
    const double lefts[] = {kWidth - 220, kWidth - 150, kWidth - 75};
    for (int i = 0; i < 3; ++i) {
        const double left = lefts[i];
        Bar(band, shapes[i], QRectF(left, 1, i == 2 ? 75 : 68, 6));
        Font(band.addLabel(N(names[2 * i]), N(totals[i].Caption), QRectF(left + 2, 1.7, 20, kRow)),
             8, true);
        // The names come in pairs, caption then total: for i = 1 they are names[2] and names[3],
        // so the array passed in needs six entries in that order.
        TextComponent& calc =
            Font(band.addCalc(N(names[2 * i + 1]), totals[i].Function, N(kDocuments),
                              N(totals[i].Field), QRectF(left + 22, 1.7, (i == 2 ? 51 : 44), kRow)),
                 8, bold, HAlign::Right);
        calc.displayFormat = N(totals[i].Format);
        // With a group the total starts again for each group; with nullptr it keeps its default
        // reset and runs over the report.
        if (group) {
            calc.reset = ResetKind::Group;
            calc.resetGroup = N(group);
        }
    }
}

}  // namespace

Layout MultiDimensionLayout() {
    Layout layout;
    layout.name = QStringLiteral("rptMultiD");
    layout.title = QStringLiteral("Multi Dimensional Stock Movement Analysis");
    layout.units = Units::Millimetres;
    layout.page = PageSetup::a4(Orientation::Landscape);
    layout.page.setMargins(6.35, 6.35, 6.35, 6.35);
    layout.body.pipeline = N(kDocuments);

    Band& header = layout.body.ensurePageHeader(34);
    header.name = QStringLiteral("ppHeaderBand");
    Font(header.addLabel(N(analysis_layout::kTitle), QStringLiteral("Valdermok Tallivex"),
                         QRectF(0, 0, 90, 8)),
         14, true);
    header.addImage(N(analysis_layout::kMascot), QImage(), QRectF(kWidth - 18, 0, 18, 18)).stretch =
        true;
    Bar(header, kHeaderShape, QRectF(0, 10, kWidth, 23));
    TextComponent& heading =
        Font(header.addLabel(N(analysis_layout::kHeading),
                             QStringLiteral("Multi Dimensional Stock Movement Analysis"),
                             QRectF(2, 11, 116, 6)),
             11, true);
    heading.font.underline = true;
    // Headings sit at 28 mm and end at 32.6, inside the header shape, which ends at 33.
    for (const TColumn& c : kColumns) {
        Font(header.addLabel(N(c.Label), N(c.Heading), QRectF(c.Left, 28, c.Width, kRow)), 8, true,
             c.Format ? HAlign::Right : HAlign::Left);
    }

    Group& group = layout.body.addGroup(N(kGroup), QStringLiteral("DocType"));
    group.keepTogether = true;
    group.header.name = QStringLiteral("ppGroupHeaderBand1");
    group.header.height = 8;
    Bar(group.header, kGroupShape, QRectF(0, 1, 110, 6));
    Font(group.header.addLabel(QStringLiteral("pplblDocument"), QStringLiteral("Document :"),
                               QRectF(2, 1.7, 22, kRow)),
         9, true);
    Font(group.header.addDBText(QStringLiteral("ppDBDocType"), N(kDocuments),
                                QStringLiteral("DocType"), QRectF(25, 1.7, 80, kRow)),
         9, true);
    group.footer.name = QStringLiteral("ppGroupFooterBand1");
    group.footer.height = 9;
    // ppCalcQty here and ppCalcTotQty in the summary are the names the unit hooks of the report
    // form are registered under.
    const char* const groupNames[] = {"pplblRecords", "ppCalcRecords", "pplblGroupQty",
                                      "ppCalcQty",    "pplblGroupAmt", "ppCalcAmount"};
    Totals(group.footer, kFooterShapes, groupNames, false, kGroup);

    Band& detail = layout.body.detail;
    detail.name = QStringLiteral("ppDetailBand1");
    detail.height = kRow + 0.6;
    for (const TColumn& c : kColumns) {
        // The field name makes the component name too, such as ppDBQty for Qty, so a Field may
        // appear only once in the table.
        TextComponent& t = Font(detail.addDBText(QStringLiteral("ppDB") + N(c.Field), N(kDocuments),
                                                 N(c.Field), QRectF(c.Left, 0.3, c.Width, kRow)),
                                8, false, c.Format ? HAlign::Right : HAlign::Left);
        if (c.Format) {
            t.displayFormat = N(c.Format);
        }
    }

    Band& summary = layout.body.ensureSummary(10);
    summary.name = QStringLiteral("ppSummaryBand");
    const char* const totalNames[] = {"pplblTotRecords", "ppCalcTotRecords", "pplblTotQty",
                                      "ppCalcTotQty",    "pplblTotAmount",   "ppCalcTotAmount"};
    Totals(summary, kSummaryShapes, totalNames, true, nullptr);
    return layout;
}

}  // namespace multi_dimension_layout
