#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace report {

// Every length of a layout is held in millimetres. A layout remembers the
// unit its designer works in (inches or millimetres); that unit is what the
// JSON form writes, so a layout designed in inches reads back in inches.
inline constexpr double kMmPerInch = 25.4;
constexpr double inches(double value) {
    return value * kMmPerInch;
}
constexpr double millimetres(double value) {
    return value;
}
// A rectangle given in inches, returned in millimetres.
inline QRectF inchRect(double left, double top, double width, double height) {
    return QRectF(inches(left), inches(top), inches(width), inches(height));
}

enum class Units { Inches, Millimetres };
enum class Orientation { Portrait, Landscape };

struct PageSetup {
    QString paperName = QStringLiteral("A4");
    // Size of the sheet held upright, in mm; orientation turns it.
    double paperWidth = 210.0;
    double paperHeight = 297.0;
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 6.35;
    double marginTop = 6.35;
    double marginRight = 6.35;
    double marginBottom = 6.35;

    static PageSetup a4(Orientation orientation = Orientation::Portrait);
    static PageSetup letter(Orientation orientation = Orientation::Portrait);

    // The sheet as printed (orientation applied).
    double pageWidth() const;
    double pageHeight() const;
    double printableWidth() const { return pageWidth() - marginLeft - marginRight; }
    double printableHeight() const { return pageHeight() - marginTop - marginBottom; }
    void setMargins(double left, double top, double right, double bottom);
};

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const FontSpec&) const = default;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

enum class ComponentKind {
    Label,        // fixed text
    DBText,       // one field of a pipeline
    Memo,         // fixed text over several lines
    DBMemo,       // a field over several lines
    SystemValue,  // page number, page count, date, time
    Calc,         // sum, count, min or max of a field
    Variable,     // a value that a hook computes
    Shape,
    Line,
    Image,
    DBImage,
    Barcode,
    DBBarcode,
    SubReport,
    CrossTab,
};

class Component {
  public:
    explicit Component(ComponentKind kind) : kind_(kind) {}
    virtual ~Component() = default;
    virtual std::unique_ptr<Component> clone() const = 0;

    ComponentKind kind() const { return kind_; }
    // Reads a field of a pipeline (data field, data memo, data image, data barcode).
    bool isDataAware() const;
    bool isText() const;

    // The name by which code reaches the component while the report prints.
    QString name;
    // Position inside the band, in mm.
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool visible = true;

    QRectF rect() const { return QRectF(left, top, width, height); }
    void setRect(const QRectF& r);

  protected:
    Component(const Component&) = default;
    Component& operator=(const Component&) = default;

  private:
    ComponentKind kind_;
};

enum class SystemValueKind {
    PageNumber,
    PageCount,
    PageNumberOfCount,  // the display format's %1 and %2 get page and count
    Date,
    Time,
    DateTime,
};

enum class Aggregate { Sum, Count, Min, Max, Average };

// When a calculated value or a variable starts again.
enum class ResetKind {
    Report,  // when the report or sub-report holding it starts (per master row for a sub-report)
    Group,   // when the group named by resetGroup starts
    Never,   // only when a generation starts
};

// Label, data field, memo, data memo, system value, calculated value and
// variable: everything that prints text.
class TextComponent : public Component {
  public:
    explicit TextComponent(ComponentKind kind);
    std::unique_ptr<Component> clone() const override;

    // Label and memo: the text. Others: ignored (a get-text hook changes
    // what prints).
    QString text;
    // Data field, data memo and calculated value: where the value comes
    // from; an empty pipeline means the pipeline of the band's report.
    QString pipeline;
    QString field;

    FontSpec font;
    QColor color = Qt::black;
    QColor background;  // invalid: transparent
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    QString displayFormat;  // see display_format.h
    bool blankWhenZero = false;
    bool wordWrap = false;
    // The component grows downward with its text and the band grows with it.
    bool stretch = false;

    // System value.
    SystemValueKind systemValue = SystemValueKind::PageNumber;
    // Calculated value and variable.
    Aggregate function = Aggregate::Sum;
    ResetKind reset = ResetKind::Report;
    QString resetGroup;
};

enum class ShapeKind { Rectangle, RoundRect, Ellipse };

class ShapeComponent : public Component {
  public:
    ShapeComponent() : Component(ComponentKind::Shape) {}
    std::unique_ptr<Component> clone() const override;

    ShapeKind shape = ShapeKind::Rectangle;
    QColor brush = Qt::white;   // invalid: no fill
    QColor pen = Qt::black;     // invalid: no outline
    double penWidth = 0.25;     // mm
    double cornerRadius = 2.0;  // mm, round rectangles
    // Grows by as much as its band grows (a box drawn around a memo).
    bool stretchWithBand = false;
};

enum class LinePosition { Top, Bottom, Left, Right };
enum class LineStyle { Solid, Dash, Dot };

// A line drawn along one edge of its rectangle.
class LineComponent : public Component {
  public:
    LineComponent() : Component(ComponentKind::Line) {}
    std::unique_ptr<Component> clone() const override;

    LinePosition position = LinePosition::Top;
    QColor color = Qt::black;
    double weight = 0.25;  // mm
    LineStyle style = LineStyle::Solid;
    bool stretchWithBand = false;
};

class ImageComponent : public Component {
  public:
    explicit ImageComponent(ComponentKind kind);
    std::unique_ptr<Component> clone() const override;

    QImage image;      // Image: the picture itself
    QString pipeline;  // DBImage: a field holding the picture file's bytes
    QString field;
    bool stretch = false;    // scaled to the rectangle, else drawn at its own size
    bool keepAspect = true;  // when stretched
    bool center = false;
};

enum class BarcodeSymbology {
    Codabar,
    Code128,
    Code39,
    Ean13,
    Ean8,
    Fim,
    Interleaved2of5,
    PostNet,
    UpcA,
    UpcE,
};

class BarcodeComponent : public Component {
  public:
    explicit BarcodeComponent(ComponentKind kind);
    std::unique_ptr<Component> clone() const override;

    BarcodeSymbology symbology = BarcodeSymbology::Code128;
    QString data;      // Barcode: the text to encode
    QString pipeline;  // DBBarcode: the field to encode
    QString field;
    double moduleWidth = 0.254;  // mm, the narrowest bar
    bool showText = true;        // readable digits under the bars
    FontSpec font;
    QColor color = Qt::black;
    HAlign hAlign = HAlign::Left;
};

struct Section;

// A report inside a band that prints the rows of another pipeline there,
// flowing over as many pages as they need.
class SubReportComponent : public Component {
  public:
    SubReportComponent();
    SubReportComponent(const SubReportComponent& other);
    ~SubReportComponent() override;
    std::unique_ptr<Component> clone() const override;

    Section& section() { return *section_; }
    const Section& section() const { return *section_; }

  private:
    std::unique_ptr<Section> section_;
};

struct CrossTabDimension {
    QString field;
    QString caption;  // heading of the dimension; empty: the field name
    QString displayFormat;
    // The subtotal of a dimension sums over its values within one value of
    // the dimension outside it (the subtotal of Customer ID under Region is
    // one total per region). The outermost dimension's subtotal is the
    // grand total, which showGrandTotal of the cross-tab controls.
    bool showSubtotal = true;
};

struct CrossTabValue {
    QString field;
    Aggregate aggregate = Aggregate::Sum;
    QString caption;  // empty: "Sum of <field>" and the like
    QString displayFormat;
};

class CrossTabComponent : public Component {
  public:
    CrossTabComponent() : Component(ComponentKind::CrossTab) {}
    std::unique_ptr<Component> clone() const override;

    QString pipeline;
    std::vector<CrossTabDimension> rows;     // outermost first
    std::vector<CrossTabDimension> columns;  // outermost first
    std::vector<CrossTabValue> values;
    bool showRowGrandTotal = true;     // the last row
    bool showColumnGrandTotal = true;  // the last columns
    // Row captions printed on every row, not only on the first of their span.
    bool repeatCaptions = true;
    QString subtotalCaption = QStringLiteral("Total");
    QString grandTotalCaption = QStringLiteral("Grand Total");
    FontSpec font;
    FontSpec captionFont;  // headings, bold by default
    QColor color = Qt::black;
    QColor captionBackground = QColor(230, 230, 230);
    QColor gridColor = Qt::black;
    double padding = 1.0;  // mm around the text of a cell

    QString valueCaption(int valueIndex) const;
};

enum class BandKind {
    Title,
    PageHeader,
    Detail,
    GroupHeader,
    GroupFooter,
    Summary,
    PageFooter,
    Child
};

class Band {
  public:
    explicit Band(BandKind kind = BandKind::Detail, double height = 0)
        : kind(kind), height(height) {}
    Band(const Band& other);
    Band& operator=(const Band& other);
    Band(Band&&) noexcept = default;
    Band& operator=(Band&&) noexcept = default;
    ~Band();

    BandKind kind;
    QString name;
    double height;  // mm; grows when stretching components need more
    bool visible = true;
    // Detail band: printed this many times for every record.
    int copies = 1;
    std::vector<std::unique_ptr<Component>> components;
    // Child bands print right after this band, each with its own height.
    std::vector<Band> children;

    template <class T>
    T& add(std::unique_ptr<T> component) {
        T& ref = *component;
        components.push_back(std::move(component));
        return ref;
    }
    TextComponent& addLabel(const QString& name, const QString& text, const QRectF& rect);
    TextComponent& addDBText(const QString& name, const QString& pipeline, const QString& field,
                             const QRectF& rect);
    TextComponent& addMemo(const QString& name, const QString& text, const QRectF& rect);
    TextComponent& addDBMemo(const QString& name, const QString& pipeline, const QString& field,
                             const QRectF& rect);
    TextComponent& addSystemValue(const QString& name, SystemValueKind kind, const QRectF& rect);
    TextComponent& addCalc(const QString& name, Aggregate function, const QString& pipeline,
                           const QString& field, const QRectF& rect);
    TextComponent& addVariable(const QString& name, const QRectF& rect);
    ShapeComponent& addShape(const QString& name, ShapeKind shape, const QRectF& rect);
    LineComponent& addLine(const QString& name, LinePosition position, const QRectF& rect);
    ImageComponent& addImage(const QString& name, const QImage& image, const QRectF& rect);
    ImageComponent& addDBImage(const QString& name, const QString& pipeline, const QString& field,
                               const QRectF& rect);
    BarcodeComponent& addBarcode(const QString& name, BarcodeSymbology symbology,
                                 const QString& data, const QRectF& rect);
    BarcodeComponent& addDBBarcode(const QString& name, BarcodeSymbology symbology,
                                   const QString& pipeline, const QString& field,
                                   const QRectF& rect);
    SubReportComponent& addSubReport(const QString& name, const QString& pipeline,
                                     const QRectF& rect);
    CrossTabComponent& addCrossTab(const QString& name, const QString& pipeline,
                                   const QRectF& rect);
    Band& addChild(const QString& name, double height);

    Component* component(const QString& name) const;
};

struct Group {
    QString name;
    QString pipeline;            // empty: the section's pipeline
    QString breakField;          // a new group starts where this field changes (text ignoring case)
    bool newPage = false;        // each group starts on a new page
    bool keepTogether = false;   // a group that fits on a page is not split over two
    bool reprintHeader = false;  // the header prints again on every page the group continues on
    bool resetPageNumber = false;  // page numbers and page count count within the group
    Band header{BandKind::GroupHeader};
    Band footer{BandKind::GroupFooter};
};

// Columns of a detail band, filled across, then down (labels).
struct ColumnLayout {
    int count = 1;
    // Left edge of each column from the left edge of the report (the left
    // margin), in mm.
    std::vector<double> lefts;
    // Without lefts: the distance from one column to the next; 0 divides
    // the width evenly.
    double width = 0;
};

// The bands of a report or of a sub-report.
struct Section {
    QString pipeline;  // empty: the detail band prints once
    // Sub-report: only the rows whose detail fields equal the master row's
    // master fields ("DocNo" and "DocNo"; several separated by ';').
    QString masterFields;
    QString detailFields;
    std::optional<Band> title;
    std::optional<Band> pageHeader;  // only the main report's are used
    Band detail{BandKind::Detail};
    std::vector<Group> groups;  // outermost first
    std::optional<Band> summary;
    std::optional<Band> pageFooter;  // only the main report's are used
    ColumnLayout columns;

    Band& ensureTitle(double height);
    Band& ensurePageHeader(double height);
    Band& ensureSummary(double height);
    Band& ensurePageFooter(double height);
    Group& addGroup(const QString& name, const QString& breakField);

    // Every band of the section in print order, without those of sub-reports.
    std::vector<Band*> bands();
    std::vector<const Band*> bands() const;
};

struct Layout {
    QString name;   // reached by the report's before-print hook
    QString title;  // document title of exported files
    Units units = Units::Inches;
    PageSetup page;
    bool twoPass = false;  // generates twice so that the page count is known
    Section body;

    // Searches every band, group and sub-report.
    Component* component(const QString& name) const;
    Band* band(const QString& name) const;
    Group* group(const QString& name) const;
};

// Calls fn(section, band, component) for every component, sub-reports included.
void forEachComponent(const Section& section,
                      const std::function<void(const Section&, const Band&, Component&)>& fn);
void forEachBand(const Section& section, const std::function<void(const Section&, Band&)>& fn);

QString aggregateName(Aggregate aggregate);

}  // namespace report
