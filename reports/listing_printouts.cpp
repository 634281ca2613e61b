/*
 * Builds the layouts of seven listing reports and installs the hooks that adapt them while
 * printing. Each layout function places named components on bands, and the matching install
 * function finds them again by name, so the two must agree on the names. Hooks read the options
 * and the look through callbacks when the report is about to print; calculated variables get their
 * values from calc hooks. The table at the end pairs every layout with the names its hooks reach
 * and the pipelines it reads. Places given through inchRect are in inches, plain QRectF values in
 * millimetres.
 */
#include "reports/listing_printouts.h"

#include "platform/db/date_text.h"
#include "platform/report/barcode.h"
#include "platform/report/report.h"

#include <memory>

using namespace report;
using printout::N;

namespace listprint {

namespace {

// The part after the semicolon is for negatives: -1234.5 prints as (1,234.50).
constexpr const char* kMoney = "#,0.00;(#,0.00)";
// Up to four decimals, without trailing zeros: 2.5 stays 2.5 and 3 prints as 3.
constexpr const char* kQty = "#,0.####;-#,0.####";
// Distance in inches between the catalogue's lines.
constexpr double kRow = 0.18;

// Labels and barcodes: three columns of 64.523 mm, the first at the left
// margin of 8.89 mm.
constexpr double kLabelWidth = 64.523;
// Offsets from the left margin, hence the 8.89 taken off the page positions: the columns start at
// 0, 64.524 and 129.048 mm. LabelColumns must set that same margin.
constexpr double kLabelLefts[] = {0, 73.414 - 8.89, 137.938 - 8.89};

const QColor kOlive(128, 128, 0), kNavy(0, 0, 128), kPurple(128, 0, 128), kGreen(0, 128, 0);

// ---- names the hooks reach
constexpr const char* kBox = "ppshpBox";
// Names the detail band and is also the key under which the catalogue and barcode hooks for that
// band are registered.
constexpr const char* kDetail = "ppDetailBand1";
constexpr const char* kCatalogNotes = "ppdbmmNotes";
// Caption first, bars second; the layout and the detail hook pick the bars by index.
constexpr const char* kCatalogBarcode[] = {"pplblBarcodeNo", "ppdbBarCode"};
constexpr const char* kSheetBarcode = "ppdbBarcode";

// Runs parallel to the three lists after it: entry i of each belongs to the same money column, so
// they must be changed together, along with the loops that count to seven.
constexpr const char* kPriceMoney[] = {"pplblMax",    "pplblMin",    "pplblLast",  "pplblPrice1",
                                       "pplblPrice2", "pplblPrice3", "pplblPrice4"};
constexpr const char* kPriceFields[] = {"Max",    "Min",    "Last",  "Price1",
                                        "Price2", "Price3", "Price4"};
constexpr const char* kPriceMoneyText[] = {"Maximum", "Minimum", "Last",   "Price 1",
                                           "Price 2", "Price 3", "Price 4"};
constexpr const char* kPriceCurrency[] = {"pplblCur1", "pplblCur2", "pplblCur3", "pplblCur4",
                                          "pplblCur5", "pplblCur6", "pplblCur7"};
// The texts whose colour follows the highlight switch. ppVType is among them, which also puts the
// calculated variable into PriceScheduleNames().
constexpr const char* kPriceTexts[] = {
    "pplblID",     "pplblMax",    "pplblMin",    "pplblLast",  "pplblPrice1",
    "pplblPrice2", "pplblPrice3", "pplblPrice4", "pplblDisc1", "pplblDisc2",
    "pplblDisc3",  "pplblDisc4",  "pplblCur1",   "pplblCur2",  "pplblCur3",
    "pplblCur4",   "pplblCur5",   "pplblCur6",   "pplblCur7",  "pplblLocation",
    "pplblItemID", "pplblType",   "ppdbLocID",   "ppdbItemID", "ppVType"};
// InstallPriceScheduleHooks writes these four names out again, split by colour, so a renamed shape
// must change there too.
constexpr const char* kPriceShapes[] = {"ppshpHeader", "ppshpLocation", "ppshpItem", "ppshpType"};

constexpr const char* kStockTakeTexts[] = {
    "pplblBatch",  "pplblSerialNo", "pplblExpDate",  "pplblBalance", "pplblUnit",
    "pplblActual", "pplblRemarks",  "pplblLocation", "pplblItemID",  "pplblTotal",
    "ppdbLocID",   "ppdbItemID",    "ppdbcTotal",    "ppVUnit",      "pplblActualBox"};
constexpr const char* kStockTakePurple[] = {"ppshpHeader", "ppshpLocation", "ppshpItem",
                                            "ppshpTotal"};
constexpr const char* kStockTakeGreen[] = {"ppshpActual"};

constexpr const char* kInventoryTexts[] = {"pplblItemID",      "pplblOpenBal",    "pplblUnit",
                                           "pplblReceipt",     "pplblIssue",      "pplblTransferIn",
                                           "pplblTransferOut", "pplblAdjustment", "pplblCurrentBal",
                                           "pplblLocation",    "ppdbLocID"};
constexpr const char* kInventoryShapes[] = {"ppshpHeader", "ppshpLocation"};
constexpr const char* kReorderTexts[] = {"pplblItemID",     "pplblCurrentBal", "pplblUnit",
                                         "pplblReorderQty", "pplblMinQty",     "pplblLocation",
                                         "ppdbLocID"};

// The margins are in millimetres although the layout's units are inches: 6.35 mm is a quarter of
// an inch.
Layout NewLayout(const char* name, const char* title,
                 Orientation orientation = Orientation::Portrait) {
    Layout layout;
    layout.name = N(name);
    layout.title = N(title);
    layout.units = Units::Inches;
    layout.page = PageSetup::a4(orientation);
    layout.page.setMargins(6.35, 6.35, 6.35, 6.35);
    return layout;
}

// Depends on the margins, so they must be final before the call. A4 upright gives 210 - 12.7 =
// 197.3 mm, about 7.77 inches; across it is 284.3 mm, about 11.19.
double PrintableInches(const Layout& layout) {
    return layout.page.printableWidth() / kMmPerInch;
}

// Title and mascot, and the report's own title under them.
Band& PageHeader(Layout& layout, const char* title, double height) {
    Band& header = layout.body.ensurePageHeader(inches(height));
    header.name = N("ppHeaderBand1");
    printout::AddTitle(header, 0, 0);
    // Labels, catalogue and barcodes pass null and get no title of their own here.
    if (title != nullptr) {
        printout::Font(header.addLabel(N("pplblReportTitle"), N(title), inchRect(0, 0.35, 4, 0.3)),
                       14, true);
    }
    return header;
}

TextComponent& Heading(Band& band, const char* name, const char* text, double left, double top,
                       double width, bool right = false) {
    return printout::Font(band.addLabel(N(name), N(text), inchRect(left, top, width, 0.16)), 8,
                          true, false, right ? HAlign::Right : HAlign::Left);
}

// Same size and height as Heading but not bold, so a value lines up with its caption when both get
// the same top.
TextComponent& Field(Band& band, const char* name, const char* pipeline, const char* field,
                     double left, double top, double width, bool right = false,
                     const char* format = "") {
    TextComponent& t = printout::Font(
        band.addDBText(N(name), N(pipeline), N(field), inchRect(left, top, width, 0.16)), 8, false,
        false, right ? HAlign::Right : HAlign::Left);
    t.displayFormat = N(format);
    return t;
}

// A group header band on a bar: caption, value and (optionally) the value's description.
Group& CaptionedGroup(Layout& layout, const char* group, const char* breakField, const char* shape,
                      const char* caption, const char* text, const char* pipeline,
                      const char* valueName, const char* descField, double width,
                      bool keepTogether) {
    // The callers add the outer group first: location, then item.
    Group& g = layout.body.addGroup(N(group), N(breakField));
    g.keepTogether = keepTogether;
    g.header.name = N(group) + QStringLiteral("Header");
    g.header.height = inches(0.28);
    printout::AddBar(g.header, shape, inchRect(0, 0.03, width, 0.22), Qt::white);
    Heading(g.header, caption, text, 0.05, 0.06, 0.8);
    Field(g.header, valueName, pipeline, breakField, 0.85, 0.06, 1.4).font.bold = true;
    // The description's name is made from the value's: ppdbLocID gives ppdbLocIDDesc. The
    // converted bytes live until the call ends, long enough for Field to read the name.
    if (descField != nullptr) {
        Field(g.header, (N(valueName) + QStringLiteral("Desc")).toLatin1().constData(), pipeline,
              descField, 2.3, 0.06, 4.0);
    }
    return g;
}

// Labels and barcode sheets: three columns, two passes.
void LabelColumns(Layout& layout, double detailHeightMm) {
    // Replaces the margins from NewLayout; the left one must be the 8.89 that kLabelLefts allows
    // for.
    layout.page.setMargins(8.89, 6.35, 6.35, 6.35);
    layout.twoPass = true;
    layout.body.columns.count = 3;
    layout.body.columns.lefts.assign(std::begin(kLabelLefts), std::end(kLabelLefts));
    layout.body.columns.width = kLabelWidth;
    Band& detail = layout.body.detail;
    detail.name = N(kDetail);
    detail.height = detailHeightMm;
    // The frame is inset by half a millimetre and stays inside its label: for a height of 35 mm it
    // measures 62.523 by 33.5 mm.
    ShapeComponent& box = detail.addShape(N(kBox), ShapeKind::Rectangle,
                                          QRectF(0.5, 0.5, kLabelWidth - 2, detailHeightMm - 1.5));
    box.brush = QColor();
}

// Joins the lists into one and keeps the first of any repeated name, so callers may pass lists
// that overlap.
QStringList Names(std::initializer_list<std::span<const char* const>> lists) {
    QStringList names;
    for (const auto list : lists) {
        for (const char* n : list) {
            names << N(n);
        }
    }
    names.removeDuplicates();
    return names;
}

constexpr const char* kTitleNames[] = {printout::kTitle, printout::kMascot};

// Hooks may be installed without a look; the default one is used then.
printout::TPrintLook LookOf(const TLookSource& look) {
    return look ? look() : printout::TPrintLook();
}

// The box a rounded rectangle or a plain one.
void ShapeBox(PrintContext& ctx, bool rounded) {
    // The lookup gives null when it finds no such shape, and then nothing is changed.
    if (ShapeComponent* box = ctx.shape(N(kBox))) {
        box->shape = rounded ? ShapeKind::RoundRect : ShapeKind::Rectangle;
    }
}

void SetCopies(PrintContext& ctx, int copies) {
    if (Band* detail = ctx.band(N(kDetail))) {
        // At least one copy, so a count of 0 still prints each record once.
        detail->copies = std::max(1, copies);
    }
}

// Before each item's band: its symbology, and the digits only when the
// options and the item both ask for them.
void ItemBarcode(PrintContext& ctx, const char* name, bool readable) {
    if (BarcodeComponent* bars = ctx.barcode(N(name))) {
        bars->symbology = ItemSymbology(ctx.value(N(kItems), N("BarcodeType")));
        bars->showText = readable && ctx.value(N(kItems), N("ReadableBarcodeNo")).toBool();
    }
}

}  // namespace

// Falls back to Code 128 when the value is empty, not a number or not a known index. The second
// return names Code 128 itself, so nothing that a failed lookup may have left in symbology gets
// out.
BarcodeSymbology ItemSymbology(const QVariant& barcodeType) {
    BarcodeSymbology symbology = BarcodeSymbology::Code128;
    bool number = false;
    const int index = barcodeType.toInt(&number);
    if (!number || !symbologyFromIndex(index, &symbology)) {
        return BarcodeSymbology::Code128;
    }
    return symbology;
}

// Accepts either case, so c gives Customer as well. Any other type gives an empty text, which
// leaves the type blank on the price schedule.
QString ContactTypeText(const QString& type) {
    if (type.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("Customer");
    }
    if (type.compare(QLatin1String("V"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("Vendor");
    }
    return QString();
}

// ---------------------------------------------------------------- labels

Layout LabelLayout() {
    Layout layout = NewLayout("rptLabel", "Labels");
    layout.body.pipeline = N(kContacts);
    PageHeader(layout, nullptr, 0.4);
    LabelColumns(layout, 35);
    Band& detail = layout.body.detail;
    // Places in millimetres within one label. City and State share a line, 3 to 31 and 32 to 60,
    // and no text passes 60, which is inside the frame's right edge at 63.023.
    const struct {
        const char* name;
        const char* field;
        QRectF rect;
    } lines[] = {{"ppdbName", "Name", QRectF(3, 2.5, 57, 5)},
                 {"ppdbAdd1", "Add1", QRectF(3, 8, 57, 4.5)},
                 {"ppdbAdd2", "Add2", QRectF(3, 12.5, 57, 4.5)},
                 {"ppdbCity", "City", QRectF(3, 17, 28, 4.5)},
                 {"ppdbState", "State", QRectF(32, 17, 28, 4.5)},
                 {"ppdbZip", "Zip", QRectF(3, 21.5, 20, 4.5)},
                 {"ppdbCountry", "Country", QRectF(24, 21.5, 36, 4.5)}};
    for (const auto& line : lines) {
        // Only the name is bold. The string_view makes this a comparison of text; two plain
        // pointers would compare addresses.
        printout::Font(detail.addDBText(N(line.name), N(kContacts), N(line.field), line.rect), 9,
                       line.field == std::string_view("Name"));
    }
    return layout;
}

// The callbacks are copied into the hook and called at each print, so options changed between two
// runs take effect without installing again. Missing callbacks give the defaults.
void InstallLabelHooks(Report& report, std::function<TLabelOptions()> options, TLookSource look) {
    report.setBeforePrint(N("rptLabel"), [options, look](PrintContext& ctx) {
        const TLabelOptions o = options ? options() : TLabelOptions();
        printout::ApplyTitle(ctx, LookOf(look));
        ShapeBox(ctx, o.Rounded);
        SetCopies(ctx, o.Copies);
    });
}

// ---------------------------------------------------------------- catalogue

Layout CatalogLayout() {
    Layout layout = NewLayout("rptCatalog", "Catalog");
    layout.body.pipeline = N(kItems);
    Band& header = PageHeader(layout, nullptr, 1.4);
    printout::AddLetterhead(header, 0, 0.35);
    // Grouping by item with keepTogether asks for an item's picture, lines and barcode to stay on
    // one page.
    Group& item = layout.body.addGroup(N("ppGroupItem"), N("ItemID"));
    item.keepTogether = true;
    Band& detail = layout.body.detail;
    detail.name = N(kDetail);
    detail.height = inches(2.3);
    detail.addDBImage(N("ppdbimgPicture"), N(kItems), N("Picture"), inchRect(0, 0.1, 1.8, 1.8))
        .stretch = true;
    const struct {
        const char* caption;
        const char* text;
        const char* name;
        const char* field;
        const char* format;
    } rows[] = {{"pplblItemID", "Item ID :", "ppdbItemID", "ItemID", ""},
                {"pplblDescription", "Description :", "ppdbItemDesc", "ItemDesc", ""},
                {"pplblPrice", "Price :", "ppdbUPrice", "UPrice", kMoney},
                {"pplblUOM", "Unit Of Measurement :", "ppdbUOM", "UOM", ""},
                {"pplblWeight", "Weight :", "ppdbWeight", "Weight", ""},
                {"pplblHeight", "Height :", "ppdbHeight", "Height", ""},
                {"pplblWidth", "Width :", "ppdbWidth", "Width", ""},
                {"pplblLength", "Length :", "ppdbLength", "Length", ""}};
    // Runs down the band in inches: eight lines take it from 0.1 to 1.54, the notes start at 1.59
    // and the barcode at 1.84.
    double y = 0.1;
    for (const auto& row : rows) {
        Heading(detail, row.caption, row.text, 2.0, y, 1.45);
        Field(detail, row.name, kItems, row.field, 3.5, y, 4.0, false, row.format);
        y += kRow;
    }
    TextComponent& notes = printout::Font(detail.addDBMemo(N(kCatalogNotes), N(kItems), N("Notes"),
                                                           inchRect(2.0, y + 0.05, 5.6, 0.18)),
                                          8);
    // The box is one line high; stretching lets longer notes wrap into more lines.
    notes.stretch = true;
    notes.wordWrap = true;
    y += 0.3;
    Heading(detail, kCatalogBarcode[0], "Barcode No :", 2.0, y, 1.45);
    BarcodeComponent& bars =
        detail.addDBBarcode(N(kCatalogBarcode[1]), BarcodeSymbology::Code128, N(kItems),
                            N("BarcodeNo"), inchRect(3.5, y, 3.0, 0.6));
    bars.font.pointSize = 8;
    return layout;
}

void InstallCatalogHooks(Report& report, std::function<TCatalogOptions()> options,
                         TLookSource look) {
    // Shared by the two hooks: the report's hook refills it at the start and the detail hook reads
    // it for each item, so the options are asked for once per run and stay the same throughout.
    // The hooks own it together.
    const auto current = std::make_shared<TCatalogOptions>();
    report.setBeforePrint(N("rptCatalog"), [options, look, current](PrintContext& ctx) {
        *current = options ? options() : TCatalogOptions();
        const printout::TPrintLook l = LookOf(look);
        printout::ApplyTitle(ctx, l);
        printout::ApplyLetterhead(ctx, l);
        ctx.setVisible(N(kCatalogNotes), current->Notes);
        for (const char* name : kCatalogBarcode) {
            ctx.setVisible(N(name), current->Barcode);
        }
    });
    // Set per detail band, since each item brings its own symbology.
    report.setBeforePrint(N(kDetail), [current](PrintContext& ctx) {
        ItemBarcode(ctx, kCatalogBarcode[1], current->Readable);
    });
}

// ---------------------------------------------------------------- barcodes

Layout BarcodeLayout() {
    Layout layout = NewLayout("rptBarcodes", "Barcodes");
    layout.body.pipeline = N(kItems);
    PageHeader(layout, nullptr, 0.4);
    LabelColumns(layout, 25);
    // Code 128 is only the starting value; ItemBarcode sets the item's own before each band. The
    // bars end at 60.523 mm across and 21 mm down, inside the frame of the 25 mm label.
    BarcodeComponent& bars =
        layout.body.detail.addDBBarcode(N(kSheetBarcode), BarcodeSymbology::Code128, N(kItems),
                                        N("BarcodeNo"), QRectF(3, 3, kLabelWidth - 7, 18));
    bars.hAlign = HAlign::Center;
    bars.moduleWidth = 0.254;
    bars.font.pointSize = 8;
    return layout;
}

void InstallBarcodeHooks(Report& report, std::function<TBarcodeOptions()> options,
                         TLookSource look) {
    // As in the catalogue, filled at the start of a run and read by the detail hook.
    const auto current = std::make_shared<TBarcodeOptions>();
    report.setBeforePrint(N("rptBarcodes"), [options, look, current](PrintContext& ctx) {
        *current = options ? options() : TBarcodeOptions();
        printout::ApplyTitle(ctx, LookOf(look));
        // Shape and visibility are separate: without Border the box is hidden, rounded or not.
        ShapeBox(ctx, current->Rounded);
        ctx.setVisible(N(kBox), current->Border);
        // Every item fills its copies, row by row across the columns.
        SetCopies(ctx, current->Copies);
    });
    report.setBeforePrint(N(kDetail), [current](PrintContext& ctx) {
        ItemBarcode(ctx, kSheetBarcode, current->Readable);
    });
}

// ---------------------------------------------------------------- price schedule

Layout PriceScheduleLayout() {
    // Eleven figure columns, 0.8 inch apart from 1.3, end at 10.05 inches. That fits the 11.19 of
    // a page across but not the 7.77 of an upright one.
    Layout layout = NewLayout("rptPriceSch", "Price Schedule", Orientation::Landscape);
    const double width = PrintableInches(layout);
    layout.body.pipeline = N(kPriceSch);
    Band& header = PageHeader(layout, "Price Schedule", 1.1);
    // High enough for two lines: the captions at 0.72 and the currencies at 0.89.
    printout::AddBar(header, "ppshpHeader", inchRect(0, 0.7, width, 0.38), Qt::white);
    Heading(header, "pplblID", "ID", 0.05, 0.72, 1.2);
    double x = 1.3;
    // x is left running, so the discounts carry on where the prices stop, at 1.3 + 7 * 0.8 = 6.9.
    for (int i = 0; i < 7; ++i, x += 0.8) {
        Heading(header, kPriceMoney[i], kPriceMoneyText[i], x, 0.72, 0.75, true);
        // The brackets only hold the place; the report's hook puts in the currency's caption.
        Heading(header, kPriceCurrency[i], "()", x, 0.89, 0.75, true);
    }
    const char* discounts[] = {"pplblDisc1", "pplblDisc2", "pplblDisc3", "pplblDisc4"};
    const char* discountText[] = {"Discount 1", "Discount 2", "Discount 3", "Discount 4"};
    for (int i = 0; i < 4; ++i, x += 0.8) {
        Heading(header, discounts[i], discountText[i], x, 0.72, 0.75, true);
    }
    // Location, then item, then type: a group breaks when its field changes, so the rows must
    // arrive sorted in that order.
    CaptionedGroup(layout, "ppGroupLoc", "LocID", "ppshpLocation", "pplblLocation",
                   "Location :", kPriceSch, "ppdbLocID", "LocDesc", width, true);
    CaptionedGroup(layout, "ppGroupItem", "ItemID", "ppshpItem", "pplblItemID",
                   "Item ID :", kPriceSch, "ppdbItemID", "ItemDesc", width, true);
    // Built by hand because CaptionedGroup prints the break field itself, and here a word from the
    // ppVType calculation stands in place of the letter.
    Group& type = layout.body.addGroup(N("ppGroupType"), N("Type"));
    type.keepTogether = true;
    type.header.name = N("ppGroupTypeHeader");
    type.header.height = inches(0.28);
    printout::AddBar(type.header, "ppshpType", inchRect(0, 0.03, width, 0.22), Qt::white);
    Heading(type.header, "pplblType", "Type :", 0.05, 0.06, 0.8);
    printout::Font(type.header.addVariable(N("ppVType"), inchRect(0.85, 0.06, 1.4, 0.16)), 8, true);

    Band& detail = layout.body.detail;
    detail.name = N(kDetail);
    detail.height = inches(0.2);
    Field(detail, "ppdbID", kPriceSch, "ID", 0.05, 0.02, 1.2);
    // Starts over at the headings' first position so that each figure stands under its caption.
    x = 1.3;
    // The component names come from the field names: Price1 gives ppdbPrice1.
    for (int i = 0; i < 7; ++i, x += 0.8) {
        Field(detail, (QStringLiteral("ppdb") + N(kPriceFields[i])).toLatin1().constData(),
              kPriceSch, kPriceFields[i], x, 0.02, 0.75, true, kMoney);
    }
    const char* discountFields[] = {"Discount1", "Discount2", "Discount3", "Discount4"};
    for (const char* field : discountFields) {
        Field(detail, (QStringLiteral("ppdb") + N(field)).toLatin1().constData(), kPriceSch, field,
              x, 0.02, 0.75, true, kMoney);
        x += 0.8;
    }
    return layout;
}

void InstallPriceScheduleHooks(Report& report, TLookSource look) {
    report.setBeforePrint(N("rptPriceSch"), [look](PrintContext& ctx) {
        const printout::TPrintLook l = LookOf(look);
        printout::ApplyTitle(ctx, l);
        // The bars take two colours, so two calls are made without texts, and the texts are
        // switched once afterwards.
        printout::ApplyHighlight(ctx, l, {"ppshpHeader", "ppshpItem"}, {}, kOlive);
        printout::ApplyHighlight(ctx, l, {"ppshpLocation", "ppshpType"}, {}, kNavy);
        printout::SetTextColour(ctx, kPriceTexts, l.ReportHighLight);
        for (const char* name : kPriceCurrency) {
            ctx.setText(N(name), l.CurrencyCaption());
        }
    });
    report.setCalc(N("ppVType"), [](PrintContext& ctx, QVariant& value) {
        value = ContactTypeText(ctx.value(N(kPriceSch), N("Type")).toString());
    });
}

// ---------------------------------------------------------------- stock take

Layout StockTakeLayout() {
    Layout layout = NewLayout("rptStockTake", "Stock Take");
    const double width = PrintableInches(layout);
    layout.body.pipeline = N(kStockTake);
    Band& header = PageHeader(layout, "Stock Take Report", 1.1);
    printout::AddBar(header, "ppshpHeader", inchRect(0, 0.7, width, 0.25), Qt::white);
    // The places are repeated in the detail band below, so a column must be moved in both. Actual
    // and Remarks have no field there, only a line.
    const struct {
        const char* name;
        const char* text;
        double left, width;
        bool right;
    } columns[] = {{"pplblBatch", "Batch", 0.3, 1.2, false},
                   {"pplblSerialNo", "Serial No", 1.55, 1.2, false},
                   {"pplblExpDate", "Exp. Date", 2.8, 0.9, false},
                   {"pplblBalance", "Balance", 3.75, 0.8, true},
                   {"pplblUnit", "Unit", 4.65, 0.6, false},
                   {"pplblActual", "Actual", 5.3, 0.8, false},
                   {"pplblRemarks", "Remarks", 6.15, 1.6, false}};
    for (const auto& c : columns) {
        Heading(header, c.name, c.text, c.left, 0.74, c.width, c.right);
    }
    // A location may run over several pages, so it is not kept together; the item group inside it
    // is.
    CaptionedGroup(layout, "ppGroupLoc", "LocID", "ppshpLocation", "pplblLocation",
                   "Location :", kStockTake, "ppdbLocID", nullptr, width, false);
    Group& item = CaptionedGroup(layout, "ppGroupItem", "ItemID", "ppshpItem", "pplblItemID",
                                 "Item ID :", kStockTake, "ppdbItemID", nullptr, width, true);
    Band& footer = item.footer;
    footer.name = N("ppGroupItemFooter");
    footer.height = inches(0.32);
    printout::AddBar(footer, "ppshpTotal", inchRect(2.8, 0.04, 2.45, 0.22), Qt::white);
    Heading(footer, "pplblTotal", "Total :", 2.85, 0.07, 0.85);
    // Adds up ConvertedBal, not the Balance printed on the lines, which stands beside each row's
    // own UOM. The unit next to the total comes from the ppVUnit calculation.
    TextComponent& total =
        printout::Font(footer.addCalc(N("ppdbcTotal"), Aggregate::Sum, N(kStockTake),
                                      N("ConvertedBal"), inchRect(3.75, 0.07, 0.8, 0.16)),
                       8, true, false, HAlign::Right);
    total.displayFormat = N(kQty);
    // Starts again at zero for each item. The name must be the one given to the item group above.
    total.reset = ResetKind::Group;
    total.resetGroup = N("ppGroupItem");
    printout::Font(footer.addVariable(N("ppVUnit"), inchRect(4.65, 0.07, 0.6, 0.16)), 8, true);
    // Holds no value, only the caption, and is white until the hook applies its highlight.
    ShapeComponent& actual =
        footer.addShape(N("ppshpActual"), ShapeKind::Rectangle, inchRect(5.3, 0.04, 2.0, 0.22));
    actual.brush = Qt::white;
    Heading(footer, "pplblActualBox", "Actual :", 5.35, 0.07, 0.7);

    Band& detail = layout.body.detail;
    detail.name = N(kDetail);
    detail.height = inches(0.22);
    Field(detail, "ppdbBatch", kStockTake, "Batch", 0.3, 0.03, 1.2);
    Field(detail, "ppdbSerialNo", kStockTake, "SerialNo", 1.55, 0.03, 1.2);
    Field(detail, "ppdbExpDate", kStockTake, "ExpDate", 2.8, 0.03, 0.9);
    Field(detail, "ppdbBalance", kStockTake, "Balance", 3.75, 0.03, 0.8, true, kQty);
    Field(detail, "ppdbUOM", kStockTake, "UOM", 4.65, 0.03, 0.6);
    detail.addLine(N("ppActualLine"), LinePosition::Bottom, inchRect(5.3, 0.03, 0.8, 0.17));
    detail.addLine(N("ppRemarksLine"), LinePosition::Bottom, inchRect(6.15, 0.03, 1.5, 0.17));
    return layout;
}

void InstallStockTakeHooks(Report& report, TLookSource look,
                           std::function<QString(const QString& itemID)> unitOf) {
    report.setBeforePrint(N("rptStockTake"), [look](PrintContext& ctx) {
        const printout::TPrintLook l = LookOf(look);
        printout::ApplyTitle(ctx, l);
        // Two calls, because the bars are highlighted in purple and the Actual box in green; the
        // texts go along with the first.
        printout::ApplyHighlight(ctx, l, kStockTakePurple, kStockTakeTexts, kPurple);
        printout::ApplyHighlight(ctx, l, kStockTakeGreen, {}, kGreen);
    });
    report.setCalc(N("ppVUnit"), [unitOf](PrintContext& ctx, QVariant& value) {
        const QString item = ctx.value(N(kStockTake), N("ItemID")).toString();
        // Without a unitOf callback the unit stays blank.
        value = unitOf ? unitOf(item) : QString();
    });
}

// ---------------------------------------------------------------- inventory information and
// reorder

namespace {

// A printed column of an inventory listing: its heading, its field and
// where it stands.
struct TInventoryColumn {
    const char* Caption;  // heading component
    const char* Text;
    const char* Name;  // field component
    const char* Field;
    double Left, Width;
    // Decides both alignment and format: numbers stand right and use kQty.
    bool Number;
};

// The last column ends at 6.8 + 0.95 = 7.75 inches, just inside the 7.77 of the upright page, so a
// wider column must take its space from another.
constexpr TInventoryColumn kInventoryInfoColumns[] = {
    {"pplblItemID", "Item ID", "ppdbItemID", "ItemID", 0.05, 1.2, false},
    {"pplblOpenBal", "Opening Balance", "ppdbOpenBal", "OpenBal", 1.3, 0.9, true},
    {"pplblUnit", "Unit", "ppdbUOM", "UOM", 2.25, 0.55, false},
    {"pplblReceipt", "Receipt", "ppdbPtdRecQ", "PtdRecQ", 2.85, 0.7, true},
    {"pplblIssue", "Issue", "ppdbPtdIssQ", "PtdIssQ", 3.6, 0.7, true},
    {"pplblTransferIn", "Transfer In", "ppdbPtdTrnIQ", "PtdTrnIQ", 4.35, 0.75, true},
    {"pplblTransferOut", "Transfer Out", "ppdbPtdTrnOQ", "PtdTrnOQ", 5.15, 0.8, true},
    {"pplblAdjustment", "Adjustment", "ppdbPtdAdjQ", "PtdAdjQ", 6.0, 0.75, true},
    {"pplblCurrentBal", "Current Balance", "ppdbOnHand", "OnHand", 6.8, 0.95, true}};

// Repeats names such as pplblItemID from the list above; each list goes into a layout of its own,
// so they do not meet.
constexpr TInventoryColumn kReorderColumns[] = {
    {"pplblItemID", "Item ID", "ppdbItemID", "ItemID", 0.05, 2.2, false},
    {"pplblCurrentBal", "Current Balance", "ppdbOnHand", "OnHand", 2.35, 1.3, true},
    {"pplblUnit", "Unit", "ppdbUOM", "UOM", 3.85, 0.8, false},
    {"pplblReorderQty", "Reorder Quantity", "ppdbReorderQty", "ReorderQty", 4.75, 1.3, true},
    {"pplblMinQty", "Minimum Quantity", "ppdbMinQty", "MinQty", 6.15, 1.3, true}};

// The rows of dmReport.queInventory by location: title, "As at" line,
// the headings on a bar, one detail line per row.
Layout InventoryListing(const char* name, const char* title,
                        std::span<const TInventoryColumn> columns) {
    Layout layout = NewLayout(name, title);
    const double width = PrintableInches(layout);
    layout.body.pipeline = N(kInventory);
    Band& header = PageHeader(layout, title, 1.2);
    // Holds the place; AsAt() finds it by name and adds the date.
    printout::Font(
        header.addLabel(N("pplblAsAt"), QStringLiteral("As at"), inchRect(0, 0.65, 3, 0.18)), 9);
    printout::AddBar(header, "ppshpHeader", inchRect(0, 0.9, width, 0.25), Qt::white);
    Band& detail = layout.body.detail;
    detail.name = N(kDetail);
    detail.height = inches(0.2);
    for (const TInventoryColumn& c : columns) {
        // One entry places both heading and value, so the two cannot drift apart.
        Heading(header, c.Caption, c.Text, c.Left, 0.94, c.Width, c.Number);
        Field(detail, c.Name, kInventory, c.Field, c.Left, 0.02, c.Width, c.Number,
              c.Number ? kQty : "");
    }
    CaptionedGroup(layout, "ppGroupLoc", "LocID", "ppshpLocation", "pplblLocation",
                   "Location :", kInventory, "ppdbLocID", "LocDesc", width, true);
    return layout;
}

// The callback lets the caller choose the date; without one the system's date is used. It is
// written in the print context's locale.
void AsAt(PrintContext& ctx, const std::function<QDate()>& today) {
    const QDate date = today ? today() : QDate::currentDate();
    ctx.setText(N("pplblAsAt"), QStringLiteral("As at ") + db::shortDateText(date, ctx.locale()));
}

}  // namespace

Layout InventoryInfoLayout() {
    return InventoryListing("rptInventoryInfo", "Inventory Info", kInventoryInfoColumns);
}

void InstallInventoryInfoHooks(Report& report, TLookSource look, std::function<QDate()> today) {
    report.setBeforePrint(N("rptInventoryInfo"), [look, today](PrintContext& ctx) {
        const printout::TPrintLook l = LookOf(look);
        printout::ApplyTitle(ctx, l);
        printout::ApplyHighlight(ctx, l, kInventoryShapes, kInventoryTexts, kGreen);
        AsAt(ctx, today);
    });
}

Layout ReorderLayout() {
    return InventoryListing("rptReorder", "Reorder Schedule", kReorderColumns);
}

void InstallReorderHooks(Report& report, TLookSource look, std::function<QDate()> today) {
    report.setBeforePrint(N("rptReorder"), [look, today](PrintContext& ctx) {
        const printout::TPrintLook l = LookOf(look);
        printout::ApplyTitle(ctx, l);
        // Unlike the other listings, a colour chosen in the designer gives
        // way to the green while the reports are highlighted.
        for (const char* name : kInventoryShapes) {
            if (ShapeComponent* shape = ctx.shape(N(name))) {
                shape->brush = l.ReportHighLight ? kGreen : QColor(Qt::white);
            }
        }
        // A separate call, since the shapes above are coloured without ApplyHighlight, which takes
        // the texts along elsewhere.
        printout::SetTextColour(ctx, kReorderTexts, l.ReportHighLight);
        AsAt(ctx, today);
    });
}

// ---------------------------------------------------------------- the table

namespace {

// Single names are wrapped as lists of one, since Names() takes lists. What InstallLabelHooks
// touches must be listed here as well.
QStringList LabelNames() {
    return Names({kTitleNames, std::span<const char* const>(&kBox, 1),
                  std::span<const char* const>(&kDetail, 1)});
}
QStringList CatalogNames() {
    return Names({kTitleNames, printout::kLetterhead, kCatalogBarcode,
                  std::span<const char* const>(&kCatalogNotes, 1),
                  std::span<const char* const>(&kDetail, 1)});
}
QStringList BarcodeNames() {
    return Names({kTitleNames, std::span<const char* const>(&kBox, 1),
                  std::span<const char* const>(&kSheetBarcode, 1),
                  std::span<const char* const>(&kDetail, 1)});
}
// The currency names are already part of kPriceTexts; Names() drops the repeats.
QStringList PriceScheduleNames() {
    return Names({kTitleNames, kPriceShapes, kPriceTexts, kPriceCurrency});
}
// ppVUnit comes in through kStockTakeTexts, so the calculated unit is covered as well.
QStringList StockTakeNames() {
    return Names({kTitleNames, kStockTakePurple, kStockTakeGreen, kStockTakeTexts});
}
constexpr const char* kAsAt[] = {"pplblAsAt"};
QStringList InventoryInfoNames() {
    return Names({kTitleNames, kInventoryShapes, kInventoryTexts, kAsAt});
}
QStringList ReorderNames() {
    return Names({kTitleNames, kInventoryShapes, kReorderTexts, kAsAt});
}

// The null closes each list, so a new pipeline goes before it.
constexpr const char* kContactPipelines[] = {kContacts, nullptr};
// The catalogue is the one layout here with a letterhead, and the one that also lists kCompany.
constexpr const char* kCatalogPipelines[] = {kItems, printout::kCompany, nullptr};
constexpr const char* kItemPipelines[] = {kItems, nullptr};
constexpr const char* kPricePipelines[] = {kPriceSch, nullptr};
constexpr const char* kStockTakePipelines[] = {kStockTake, nullptr};
constexpr const char* kInventoryPipelines[] = {kInventory, nullptr};

// Title, layout builder, hook names and pipelines of each report. The builders are stored as
// pointers, so no layout is built until one is called.
constexpr TListingReport kReports[] = {
    {"Labels", &LabelLayout, &LabelNames, kContactPipelines},
    {"Catalog", &CatalogLayout, &CatalogNames, kCatalogPipelines},
    {"Barcodes", &BarcodeLayout, &BarcodeNames, kItemPipelines},
    {"Price Schedule", &PriceScheduleLayout, &PriceScheduleNames, kPricePipelines},
    {"Stock Take", &StockTakeLayout, &StockTakeNames, kStockTakePipelines},
    {"Inventory Info", &InventoryInfoLayout, &InventoryInfoNames, kInventoryPipelines},
    {"Reorder Schedule", &ReorderLayout, &ReorderNames, kInventoryPipelines},
};

}  // namespace

// The span looks onto a constant table and stays valid for the life of the program.
std::span<const TListingReport> ListingReports() {
    return kReports;
}

}  // namespace listprint
