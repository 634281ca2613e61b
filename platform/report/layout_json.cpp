/*
 * Turns a report layout into indented JSON and reads such text back, refusing values of the wrong
 * type or out of range. Both directions share the name tables, so an enum value is written and
 * recognised by the same word. In memory lengths are millimetres, in the text they follow the
 * layout's unit, so the unit has to be known before a length is converted. Writer and Reader walk
 * the same tree, from section to bands to components, and a sub-report leads back to a section.
 * Reader reports a bad value by throwing Refused, which layoutFromJson turns into an error text.
 */
#include "platform/report/layout_json.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace report {

namespace {

// Written into each layout and compared on reading before anything else is looked at. Changing it
// would make layoutFromJson refuse the files saved so far.
const char* const kFormat = "tallivex-report";
// Serves both as the version written and as the highest one accepted. Raising it keeps older files
// readable, since the reader takes 1 up to this number, but Reader then has to cope with each of
// those versions.
constexpr int kVersion = 1;
// The same limit caps child bands inside child bands. The two depths are counted separately, so a
// deep chain of children uses up none of the room for sub-reports.
constexpr int kMaxDepth = 8;           // sub-reports inside sub-reports
constexpr int kMaxComponents = 20000;  // in one layout
// Upper bound for a length that names no other, and with a minus sign the lower bound for a
// component's left and top.
constexpr double kMaxLength = 5000.0;  // mm
// Copies of one record across detail bands and the sub-reports inside
// them multiply: 9999 at two levels would print a hundred million bands.
constexpr double kMaxCopies = 9999;

// ----- enum names

template <class E>
struct EnumName {
    // One row of a name table, pairing a value with its word in the file. nameOf searches the rows
    // by value, Reader::choice by word, so within a table both have to be unique.
    E value;
    const char* name;
};

// The words in these tables are part of the file format: renaming one makes saved layouts that use
// it unreadable. Rows may be reordered except for the first, which nameOf falls back on.
const EnumName<Units> kUnits[] = {{Units::Inches, "inches"}, {Units::Millimetres, "millimetres"}};
const EnumName<Orientation> kOrientations[] = {{Orientation::Portrait, "portrait"},
                                               {Orientation::Landscape, "landscape"}};
const EnumName<HAlign> kHAligns[] = {
    {HAlign::Left, "left"}, {HAlign::Center, "center"}, {HAlign::Right, "right"}};
const EnumName<VAlign> kVAligns[] = {
    {VAlign::Top, "top"}, {VAlign::Center, "center"}, {VAlign::Bottom, "bottom"}};
// A new component kind needs a row here and a case in Reader::component. Without the row nameOf
// would write it as "label", and it would come back as a different kind.
const EnumName<ComponentKind> kKinds[] = {{ComponentKind::Label, "label"},
                                          {ComponentKind::DBText, "dbText"},
                                          {ComponentKind::Memo, "memo"},
                                          {ComponentKind::DBMemo, "dbMemo"},
                                          {ComponentKind::SystemValue, "systemValue"},
                                          {ComponentKind::Calc, "calc"},
                                          {ComponentKind::Variable, "variable"},
                                          {ComponentKind::Shape, "shape"},
                                          {ComponentKind::Line, "line"},
                                          {ComponentKind::Image, "image"},
                                          {ComponentKind::DBImage, "dbImage"},
                                          {ComponentKind::Barcode, "barcode"},
                                          {ComponentKind::DBBarcode, "dbBarcode"},
                                          {ComponentKind::SubReport, "subReport"},
                                          {ComponentKind::CrossTab, "crossTab"}};
const EnumName<SystemValueKind> kSystemValues[] = {
    {SystemValueKind::PageNumber, "pageNumber"},
    {SystemValueKind::PageCount, "pageCount"},
    {SystemValueKind::PageNumberOfCount, "pageNumberOfCount"},
    {SystemValueKind::Date, "date"},
    {SystemValueKind::Time, "time"},
    {SystemValueKind::DateTime, "dateTime"}};
const EnumName<Aggregate> kAggregates[] = {{Aggregate::Sum, "sum"},
                                           {Aggregate::Count, "count"},
                                           {Aggregate::Min, "min"},
                                           {Aggregate::Max, "max"},
                                           {Aggregate::Average, "average"}};
const EnumName<ResetKind> kResets[] = {
    {ResetKind::Report, "report"}, {ResetKind::Group, "group"}, {ResetKind::Never, "never"}};
const EnumName<ShapeKind> kShapes[] = {{ShapeKind::Rectangle, "rectangle"},
                                       {ShapeKind::RoundRect, "roundRect"},
                                       {ShapeKind::Ellipse, "ellipse"}};
const EnumName<LinePosition> kLinePositions[] = {{LinePosition::Top, "top"},
                                                 {LinePosition::Bottom, "bottom"},
                                                 {LinePosition::Left, "left"},
                                                 {LinePosition::Right, "right"}};
const EnumName<LineStyle> kLineStyles[] = {
    {LineStyle::Solid, "solid"}, {LineStyle::Dash, "dash"}, {LineStyle::Dot, "dot"}};
const EnumName<BarcodeSymbology> kSymbologies[] = {
    {BarcodeSymbology::Codabar, "codabar"},
    {BarcodeSymbology::Code128, "code128"},
    {BarcodeSymbology::Code39, "code39"},
    {BarcodeSymbology::Ean13, "ean13"},
    {BarcodeSymbology::Ean8, "ean8"},
    {BarcodeSymbology::Fim, "fim"},
    {BarcodeSymbology::Interleaved2of5, "interleaved2of5"},
    {BarcodeSymbology::PostNet, "postnet"},
    {BarcodeSymbology::UpcA, "upca"},
    {BarcodeSymbology::UpcE, "upce"}};

// Linear search by value. A value without a row gets the name of row 0 and raises no error, so a
// table has to list each enumerator that can occur. The array reference lets the compiler supply N
// and refuses an empty table.
template <class E, size_t N>
QString nameOf(const EnumName<E> (&table)[N], E value) {
    for (const auto& e : table) {
        if (e.value == value) {
            return QString::fromLatin1(e.name);
        }
    }
    return QString::fromLatin1(table[0].name);
}

// An invalid QColor means no colour and becomes "none", which Reader::color turns back into an
// invalid one. Alpha is written only when it matters: opaque red gives "#ff0000", red at alpha 128
// gives "#80ff0000", with alpha in front.
QString colorText(const QColor& c) {
    if (!c.isValid()) {
        return QStringLiteral("none");
    }
    return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
}

// ----- writing

class Writer {
  public:
    explicit Writer(Units units) : units_(units) {}

    // Takes millimetres and returns the number in the layout's unit. For an inch layout 25.4 mm
    // becomes 1 and 10 mm becomes 0.3937007..., rounded to 0.393701. Reading that gives about
    // 10.000005 mm, which is written as 0.393701 once more, so saving again does not make the
    // value drift.
    QJsonValue length(double mm) const {
        const double v = units_ == Units::Inches ? mm / kMmPerInch : mm;
        // Six decimals of an inch, five of a millimetre: finer than any
        // printer, and a value read back writes the same text again.
        const double scale = units_ == Units::Inches ? 1e6 : 1e5;
        return std::round(v * scale) / scale;
    }

    // Style flags appear only when set, and Reader::font takes a missing flag as false. The two
    // sides depend on each other: a default of true on reading would turn plain fonts bold.
    QJsonObject font(const FontSpec& f) const {
        QJsonObject o;
        o[QStringLiteral("family")] = f.family;
        o[QStringLiteral("size")] = f.pointSize;
        if (f.bold) {
            o[QStringLiteral("bold")] = true;
        }
        if (f.italic) {
            o[QStringLiteral("italic")] = true;
        }
        if (f.underline) {
            o[QStringLiteral("underline")] = true;
        }
        if (f.strikeOut) {
            o[QStringLiteral("strikeOut")] = true;
        }
        return o;
    }

    // Writes the keys that all kinds share, then those of the kind itself. The casts below are
    // unchecked, so kind() and the concrete class of a component have to agree.
    QJsonObject component(const Component& c) const {
        QJsonObject o;
        o[QStringLiteral("type")] = nameOf(kKinds, c.kind());
        o[QStringLiteral("name")] = c.name;
        o[QStringLiteral("left")] = length(c.left);
        o[QStringLiteral("top")] = length(c.top);
        o[QStringLiteral("width")] = length(c.width);
        o[QStringLiteral("height")] = length(c.height);
        // Written only when hidden, since the reader takes a missing "visible" as true.
        if (!c.visible) {
            o[QStringLiteral("visible")] = false;
        }
        if (c.isText()) {
            const auto& t = static_cast<const TextComponent&>(c);
            o[QStringLiteral("text")] = t.text;
            o[QStringLiteral("pipeline")] = t.pipeline;
            o[QStringLiteral("field")] = t.field;
            o[QStringLiteral("font")] = font(t.font);
            o[QStringLiteral("color")] = colorText(t.color);
            o[QStringLiteral("background")] = colorText(t.background);
            o[QStringLiteral("hAlign")] = nameOf(kHAligns, t.hAlign);
            o[QStringLiteral("vAlign")] = nameOf(kVAligns, t.vAlign);
            o[QStringLiteral("format")] = t.displayFormat;
            o[QStringLiteral("blankWhenZero")] = t.blankWhenZero;
            o[QStringLiteral("wordWrap")] = t.wordWrap;
            o[QStringLiteral("stretch")] = t.stretch;
            // These keys go out only for the kinds they apply to. When they are absent, Reader
            // keeps the value the new TextComponent starts with.
            if (t.kind() == ComponentKind::SystemValue) {
                o[QStringLiteral("systemValue")] = nameOf(kSystemValues, t.systemValue);
            }
            if (t.kind() == ComponentKind::Calc || t.kind() == ComponentKind::Variable) {
                o[QStringLiteral("function")] = nameOf(kAggregates, t.function);
                o[QStringLiteral("reset")] = nameOf(kResets, t.reset);
                o[QStringLiteral("resetGroup")] = t.resetGroup;
            }
            // Text kinds are complete at this point, so the switch below deals only with the
            // others.
            return o;
        }
        switch (c.kind()) {
            case ComponentKind::Shape: {
                const auto& s = static_cast<const ShapeComponent&>(c);
                o[QStringLiteral("shape")] = nameOf(kShapes, s.shape);
                o[QStringLiteral("brush")] = colorText(s.brush);
                o[QStringLiteral("pen")] = colorText(s.pen);
                o[QStringLiteral("penWidth")] = length(s.penWidth);
                o[QStringLiteral("cornerRadius")] = length(s.cornerRadius);
                o[QStringLiteral("stretchWithBand")] = s.stretchWithBand;
                break;
            }
            case ComponentKind::Line: {
                const auto& l = static_cast<const LineComponent&>(c);
                o[QStringLiteral("position")] = nameOf(kLinePositions, l.position);
                o[QStringLiteral("color")] = colorText(l.color);
                o[QStringLiteral("weight")] = length(l.weight);
                o[QStringLiteral("style")] = nameOf(kLineStyles, l.style);
                o[QStringLiteral("stretchWithBand")] = l.stretchWithBand;
                break;
            }
            case ComponentKind::Image:
            case ComponentKind::DBImage: {
                const auto& im = static_cast<const ImageComponent&>(c);
                // A component without a picture gets no "image" key, and the reader leaves its
                // image null in that case. PNG keeps the pixels without loss, and base64 is needed
                // because a JSON string cannot carry raw bytes.
                if (!im.image.isNull()) {
                    QByteArray png;
                    QBuffer buffer(&png);
                    buffer.open(QIODevice::WriteOnly);
                    im.image.save(&buffer, "PNG");
                    o[QStringLiteral("image")] = QString::fromLatin1(png.toBase64());
                }
                o[QStringLiteral("pipeline")] = im.pipeline;
                o[QStringLiteral("field")] = im.field;
                o[QStringLiteral("stretch")] = im.stretch;
                o[QStringLiteral("keepAspect")] = im.keepAspect;
                o[QStringLiteral("center")] = im.center;
                break;
            }
            case ComponentKind::Barcode:
            case ComponentKind::DBBarcode: {
                const auto& b = static_cast<const BarcodeComponent&>(c);
                o[QStringLiteral("symbology")] = nameOf(kSymbologies, b.symbology);
                o[QStringLiteral("data")] = b.data;
                o[QStringLiteral("pipeline")] = b.pipeline;
                o[QStringLiteral("field")] = b.field;
                o[QStringLiteral("moduleWidth")] = length(b.moduleWidth);
                o[QStringLiteral("showText")] = b.showText;
                o[QStringLiteral("font")] = font(b.font);
                o[QStringLiteral("color")] = colorText(b.color);
                o[QStringLiteral("hAlign")] = nameOf(kHAligns, b.hAlign);
                break;
            }
            // Here the recursion closes: section() leads to band(), band() to component(), and a
            // sub-report back to section(). It ends because each sub-report holds a section of its
            // own, so the tree is finite.
            case ComponentKind::SubReport:
                o[QStringLiteral("section")] =
                    section(static_cast<const SubReportComponent&>(c).section());
                break;
            case ComponentKind::CrossTab: {
                const auto& x = static_cast<const CrossTabComponent&>(c);
                o[QStringLiteral("pipeline")] = x.pipeline;
                // Shared by rows and columns, which have the same shape. The order of the list is
                // kept.
                auto dims = [](const std::vector<CrossTabDimension>& list) {
                    QJsonArray a;
                    for (const CrossTabDimension& d : list) {
                        QJsonObject dim;
                        dim[QStringLiteral("field")] = d.field;
                        dim[QStringLiteral("caption")] = d.caption;
                        dim[QStringLiteral("format")] = d.displayFormat;
                        dim[QStringLiteral("showSubtotal")] = d.showSubtotal;
                        a.append(dim);
                    }
                    return a;
                };
                o[QStringLiteral("rows")] = dims(x.rows);
                o[QStringLiteral("columns")] = dims(x.columns);
                QJsonArray values;
                for (const CrossTabValue& v : x.values) {
                    QJsonObject value;
                    value[QStringLiteral("field")] = v.field;
                    value[QStringLiteral("aggregate")] = nameOf(kAggregates, v.aggregate);
                    value[QStringLiteral("caption")] = v.caption;
                    value[QStringLiteral("format")] = v.displayFormat;
                    values.append(value);
                }
                o[QStringLiteral("values")] = values;
                o[QStringLiteral("showRowGrandTotal")] = x.showRowGrandTotal;
                o[QStringLiteral("showColumnGrandTotal")] = x.showColumnGrandTotal;
                o[QStringLiteral("repeatCaptions")] = x.repeatCaptions;
                o[QStringLiteral("subtotalCaption")] = x.subtotalCaption;
                o[QStringLiteral("grandTotalCaption")] = x.grandTotalCaption;
                o[QStringLiteral("font")] = font(x.font);
                o[QStringLiteral("captionFont")] = font(x.captionFont);
                o[QStringLiteral("color")] = colorText(x.color);
                o[QStringLiteral("captionBackground")] = colorText(x.captionBackground);
                o[QStringLiteral("gridColor")] = colorText(x.gridColor);
                o[QStringLiteral("padding")] = length(x.padding);
                break;
            }
            default:
                break;
        }
        return o;
    }

    QJsonObject band(const Band& b) const {
        QJsonObject o;
        o[QStringLiteral("name")] = b.name;
        o[QStringLiteral("height")] = length(b.height);
        if (!b.visible) {
            o[QStringLiteral("visible")] = false;
        }
        // A missing "copies" is read as 1, so the usual case is left out.
        if (b.copies != 1) {
            o[QStringLiteral("copies")] = b.copies;
        }
        QJsonArray comps;
        // List order is kept on both sides, so components come back in the order they had in
        // memory.
        for (const auto& c : b.components) {
            comps.append(component(*c));
        }
        o[QStringLiteral("components")] = comps;
        // Child bands go through the same function, so each may carry components and children of
        // its own. The key is left out when there are none, which the reader takes as an empty
        // list.
        if (!b.children.empty()) {
            QJsonArray children;
            for (const Band& child : b.children) {
                children.append(band(child));
            }
            o[QStringLiteral("children")] = children;
        }
        return o;
    }

    QJsonObject section(const Section& s) const {
        QJsonObject o;
        o[QStringLiteral("pipeline")] = s.pipeline;
        // The two link lists are written as a pair as soon as either is set, so a half-filled link
        // stays visible in the file.
        if (!s.masterFields.isEmpty() || !s.detailFields.isEmpty()) {
            o[QStringLiteral("masterFields")] = s.masterFields;
            o[QStringLiteral("detailFields")] = s.detailFields;
        }
        // Left out only when all three parts are plain: one column, no explicit positions and
        // width 0. The reader then starts from a fresh ColumnLayout.
        if (s.columns.count != 1 || !s.columns.lefts.empty() || s.columns.width != 0) {
            QJsonObject cols;
            cols[QStringLiteral("count")] = s.columns.count;
            QJsonArray lefts;
            for (double l : s.columns.lefts) {
                lefts.append(length(l));
            }
            cols[QStringLiteral("lefts")] = lefts;
            cols[QStringLiteral("width")] = length(s.columns.width);
            o[QStringLiteral("columns")] = cols;
        }
        // Title, page header, summary and page footer may be absent, and a missing key means just
        // that. The detail band is a plain member of the section and is therefore always written.
        if (s.title) {
            o[QStringLiteral("title")] = band(*s.title);
        }
        if (s.pageHeader) {
            o[QStringLiteral("pageHeader")] = band(*s.pageHeader);
        }
        // A band's kind is not stored. The key it stands under, such as "detail" or "title", tells
        // the reader which kind to build.
        o[QStringLiteral("detail")] = band(s.detail);
        if (s.summary) {
            o[QStringLiteral("summary")] = band(*s.summary);
        }
        if (s.pageFooter) {
            o[QStringLiteral("pageFooter")] = band(*s.pageFooter);
        }
        QJsonArray groups;
        for (const Group& g : s.groups) {
            QJsonObject go;
            go[QStringLiteral("name")] = g.name;
            go[QStringLiteral("breakField")] = g.breakField;
            go[QStringLiteral("newPage")] = g.newPage;
            go[QStringLiteral("keepTogether")] = g.keepTogether;
            go[QStringLiteral("reprintHeader")] = g.reprintHeader;
            go[QStringLiteral("resetPageNumber")] = g.resetPageNumber;
            go[QStringLiteral("header")] = band(g.header);
            go[QStringLiteral("footer")] = band(g.footer);
            groups.append(go);
        }
        o[QStringLiteral("groups")] = groups;
        return o;
    }

  private:
    Units units_;
};

// ----- reading

struct Refused : std::runtime_error {
    // Carries the message as UTF-8, and layoutFromJson decodes it as UTF-8, so a component name
    // with accents survives the trip through what().
    explicit Refused(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Converts checked JSON into layout objects. One instance reads one whole layout: the component
// count and the names seen so far build up across all bands and sub-reports, so using it for a
// second layout would carry the first one's totals over.
class Reader {
  public:
    // Has to be set from the layout before the first length is read, because length() and toMm()
    // convert by it.
    Units units = Units::Inches;
    int components = 0;
    QSet<QString> names;

    // Returns a reference to the caller's own hold, not to a temporary, so the result is good for
    // as long as hold lives. The caller passes a different hold for each object it keeps in use,
    // since a second call with the same one would overwrite the first.
    static const QJsonObject& object(const QJsonValue& v, const QString& what, QJsonObject& hold) {
        if (!v.isObject()) {
            throw Refused(what + QStringLiteral(" must be an object"));
        }
        hold = v.toObject();
        return hold;
    }

    // A missing key and an explicit null both give the fallback. An empty string counts as a value
    // and is returned as it is; a number or another type is refused instead of being converted.
    static QString text(const QJsonObject& o, const char* key, const QString& fallback = {}) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) {
            return fallback;
        }
        if (!v.isString()) {
            throw Refused(QStringLiteral("\"%1\" must be text").arg(QLatin1String(key)));
        }
        return v.toString();
    }

    static bool flag(const QJsonObject& o, const char* key, bool fallback) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) {
            return fallback;
        }
        if (!v.isBool()) {
            throw Refused(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
        }
        return v.toBool();
    }

    // The limits are inclusive and apply to a value from the file only; the fallback is returned
    // unchecked. NaN would slip through both comparisons, hence the separate test for finite
    // numbers.
    static double number(const QJsonObject& o, const char* key, double fallback, double min,
                         double max) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) {
            return fallback;
        }
        if (!v.isDouble() || !std::isfinite(v.toDouble()) || v.toDouble() < min ||
            v.toDouble() > max) {
            throw Refused(QStringLiteral("\"%1\" must be a number from %2 to %3")
                              .arg(QLatin1String(key))
                              .arg(min)
                              .arg(max));
        }
        return v.toDouble();
    }

    static int integer(const QJsonObject& o, const char* key, int fallback, int min, int max) {
        // JSON has a single number type, so 3 and 3.0 are both accepted and 2.5 is refused. The
        // bounds are ints, so a value from the file that has passed number() fits the cast below.
        const double d = number(o, key, fallback, min, max);
        if (d != std::floor(d)) {
            throw Refused(QStringLiteral("\"%1\" must be a whole number").arg(QLatin1String(key)));
        }
        return int(d);
    }

    double toMm(double v) const { return units == Units::Inches ? v * kMmPerInch : v; }

    // Fallback and limits are given in millimetres but converted to the file's unit before the
    // check, so that a refusal quotes them in the unit the file uses. In an inch layout the upper
    // limit of 5000 mm is compared as about 196.85, and an accepted 2 is returned as 50.8.
    double length(const QJsonObject& o, const char* key, double fallbackMm, double minMm = 0,
                  double maxMm = kMaxLength) const {
        const double f = units == Units::Inches ? fallbackMm / kMmPerInch : fallbackMm;
        const double lo = units == Units::Inches ? minMm / kMmPerInch : minMm;
        const double hi = units == Units::Inches ? maxMm / kMmPerInch : maxMm;
        return toMm(number(o, key, f, lo, hi));
    }

    // The match is exact, including case: "landscape" is found, "Landscape" is refused. A value
    // that is not text ends in the same refusal, while a missing key or null gives the fallback.
    template <class E, size_t N>
    static E choice(const QJsonObject& o, const char* key, const EnumName<E> (&table)[N],
                    E fallback) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) {
            return fallback;
        }
        if (v.isString()) {
            for (const auto& e : table) {
                if (v.toString() == QLatin1String(e.name)) {
                    return e.value;
                }
            }
        }
        throw Refused(QStringLiteral("\"%1\" has an unknown value").arg(QLatin1String(key)));
    }

    static QColor color(const QJsonObject& o, const char* key, const QColor& fallback) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) {
            return fallback;
        }
        if (!v.isString()) {
            throw Refused(QStringLiteral("\"%1\" must be a colour").arg(QLatin1String(key)));
        }
        const QString s = v.toString();
        if (s == QLatin1String("none")) {
            return QColor();
        }
        // Accepts #RRGGBB and #AARRGGBB only, the two forms colorText writes. QColor itself would
        // also take names such as "red" and the short #RGB; the length test keeps those out. A
        // right length with wrong digits gives an invalid colour and is refused just below.
        const bool hex = s.startsWith(u'#') && (s.size() == 7 || s.size() == 9);
        const QColor c = hex ? QColor::fromString(s) : QColor();
        if (!c.isValid()) {
            throw Refused(QStringLiteral("\"%1\" is not a colour").arg(QLatin1String(key)));
        }
        return c;
    }

    // Without the key the whole fallback applies. With an object, family and size still come from
    // the fallback, but the style flags start at false, matching Writer::font. So {"size": 12} on
    // top of a bold fallback gives a 12 point font that is not bold.
    static FontSpec font(const QJsonObject& parent, const char* key, const FontSpec& fallback) {
        const QJsonValue v = parent.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) {
            return fallback;
        }
        QJsonObject hold;
        const QJsonObject& o = object(v, QLatin1String(key), hold);
        FontSpec f;
        f.family = text(o, "family", fallback.family);
        f.pointSize = number(o, "size", fallback.pointSize, 1, 500);
        f.bold = flag(o, "bold", false);
        f.italic = flag(o, "italic", false);
        f.underline = flag(o, "underline", false);
        f.strikeOut = flag(o, "strikeOut", false);
        return f;
    }

    // A missing list reads as an empty one, so callers can loop over the result without a test.
    static QJsonArray array(const QJsonObject& o, const char* key) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) {
            return QJsonArray();
        }
        if (!v.isArray()) {
            throw Refused(QStringLiteral("\"%1\" must be a list").arg(QLatin1String(key)));
        }
        return v.toArray();
    }

    // Position may be negative, down to -5000 mm, so a component can start left of or above its
    // band. Width and height start at 0.
    void readGeometry(const QJsonObject& o, Component& c) const {
        c.name = text(o, "name");
        c.left = length(o, "left", 0, -kMaxLength);
        c.top = length(o, "top", 0, -kMaxLength);
        c.width = length(o, "width", 0);
        c.height = length(o, "height", 0);
        c.visible = flag(o, "visible", true);
    }

    std::vector<CrossTabDimension> dimensions(const QJsonObject& o, const char* key) const {
        std::vector<CrossTabDimension> out;
        for (const QJsonValue& v : array(o, key)) {
            QJsonObject hold;
            const QJsonObject& d = object(v, QStringLiteral("a dimension"), hold);
            CrossTabDimension dim;
            dim.field = text(d, "field");
            dim.caption = text(d, "caption");
            dim.displayFormat = text(d, "format");
            dim.showSubtotal = flag(d, "showSubtotal", true);
            out.push_back(dim);
        }
        // Applies to rows and columns separately: 15 entries in each are accepted, a 16th is
        // refused.
        if (out.size() > 15) {
            throw Refused(QStringLiteral("A cross-tab has too many dimensions"));
        }
        return out;
    }

    // Builds one component, using depth to know how many sub-reports enclose it. Most optional
    // keys fall back on what the new object already holds, so the defaults of the component
    // classes also decide how a sparse file is read.
    std::unique_ptr<Component> component(const QJsonValue& v, int depth) {
        // Counted before the component is read, and sub-reports use the same Reader, so the limit
        // covers the layout as a whole: number 20000 passes, the next one is refused.
        if (++components > kMaxComponents) {
            throw Refused(QStringLiteral("The layout has too many components"));
        }
        QJsonObject hold;
        const QJsonObject& o = object(v, QStringLiteral("A component"), hold);
        const QJsonValue typeValue = o.value(QLatin1String("type"));
        // This test is needed because choice() would answer a missing or null type with its
        // fallback and quietly make a label out of it.
        if (!typeValue.isString()) {
            throw Refused(QStringLiteral("A component has no type"));
        }
        const ComponentKind kind = choice(o, "type", kKinds, ComponentKind::Label);
        std::unique_ptr<Component> c;
        switch (kind) {
            case ComponentKind::Label:
            case ComponentKind::DBText:
            case ComponentKind::Memo:
            case ComponentKind::DBMemo:
            case ComponentKind::SystemValue:
            case ComponentKind::Calc:
            case ComponentKind::Variable: {
                auto t = std::make_unique<TextComponent>(kind);
                t->text = text(o, "text");
                t->pipeline = text(o, "pipeline");
                t->field = text(o, "field");
                t->font = font(o, "font", t->font);
                t->color = color(o, "color", t->color);
                t->background = color(o, "background", t->background);
                t->hAlign = choice(o, "hAlign", kHAligns, t->hAlign);
                t->vAlign = choice(o, "vAlign", kVAligns, t->vAlign);
                t->displayFormat = text(o, "format");
                t->blankWhenZero = flag(o, "blankWhenZero", false);
                t->wordWrap = flag(o, "wordWrap", t->wordWrap);
                t->stretch = flag(o, "stretch", t->stretch);
                // Read for all text kinds, although Writer stores these keys only for some. Where
                // they are missing the defaults stay, so no test of the kind is needed.
                t->systemValue = choice(o, "systemValue", kSystemValues, t->systemValue);
                t->function = choice(o, "function", kAggregates, t->function);
                t->reset = choice(o, "reset", kResets, t->reset);
                t->resetGroup = text(o, "resetGroup");
                c = std::move(t);
                break;
            }
            case ComponentKind::Shape: {
                auto s = std::make_unique<ShapeComponent>();
                s->shape = choice(o, "shape", kShapes, s->shape);
                s->brush = color(o, "brush", s->brush);
                s->pen = color(o, "pen", s->pen);
                s->penWidth = length(o, "penWidth", s->penWidth, 0, 100);
                s->cornerRadius = length(o, "cornerRadius", s->cornerRadius, 0, 1000);
                s->stretchWithBand = flag(o, "stretchWithBand", false);
                c = std::move(s);
                break;
            }
            case ComponentKind::Line: {
                auto l = std::make_unique<LineComponent>();
                l->position = choice(o, "position", kLinePositions, l->position);
                l->color = color(o, "color", l->color);
                l->weight = length(o, "weight", l->weight, 0, 100);
                l->style = choice(o, "style", kLineStyles, l->style);
                l->stretchWithBand = flag(o, "stretchWithBand", false);
                c = std::move(l);
                break;
            }
            case ComponentKind::Image:
            case ComponentKind::DBImage: {
                auto im = std::make_unique<ImageComponent>(kind);
                const QString data = text(o, "image");
                // An absent or empty text leaves the image null, the counterpart of Writer leaving
                // the key out.
                if (!data.isEmpty()) {
                    // The strict option makes a stray character an error. Without it the decoder
                    // would skip such characters and hand on damaged bytes.
                    const auto decoded = QByteArray::fromBase64Encoding(
                        data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                    if (!decoded) {
                        throw Refused(QStringLiteral("A picture is not base64"));
                    }
                    // The format is fixed to PNG, the one Writer produces, so data in another
                    // image format is refused instead of being detected.
                    if (!im->image.loadFromData(*decoded, "PNG")) {
                        throw Refused(QStringLiteral("A picture cannot be read"));
                    }
                }
                im->pipeline = text(o, "pipeline");
                im->field = text(o, "field");
                im->stretch = flag(o, "stretch", false);
                im->keepAspect = flag(o, "keepAspect", true);
                im->center = flag(o, "center", false);
                c = std::move(im);
                break;
            }
            case ComponentKind::Barcode:
            case ComponentKind::DBBarcode: {
                auto b = std::make_unique<BarcodeComponent>(kind);
                b->symbology = choice(o, "symbology", kSymbologies, b->symbology);
                b->data = text(o, "data");
                b->pipeline = text(o, "pipeline");
                b->field = text(o, "field");
                // The lower limit is above zero, which rules out bars without width.
                b->moduleWidth = length(o, "moduleWidth", b->moduleWidth, 0.01, 10);
                b->showText = flag(o, "showText", true);
                b->font = font(o, "font", b->font);
                b->color = color(o, "color", b->color);
                b->hAlign = choice(o, "hAlign", kHAligns, b->hAlign);
                c = std::move(b);
                break;
            }
            case ComponentKind::SubReport: {
                // The body is read at depth 0 and each sub-report's section one deeper. A
                // sub-report inside a section at depth 8 is refused, so eight can be nested. This
                // also bounds the recursion of the reader itself.
                if (depth >= kMaxDepth) {
                    throw Refused(QStringLiteral("Sub-reports are nested too deep"));
                }
                auto s = std::make_unique<SubReportComponent>();
                const QJsonValue sv = o.value(QLatin1String("section"));
                if (!sv.isUndefined()) {
                    section(sv, s->section(), depth + 1);
                }
                c = std::move(s);
                break;
            }
            case ComponentKind::CrossTab: {
                auto x = std::make_unique<CrossTabComponent>();
                x->pipeline = text(o, "pipeline");
                x->rows = dimensions(o, "rows");
                x->columns = dimensions(o, "columns");
                for (const QJsonValue& vv : array(o, "values")) {
                    QJsonObject h;
                    const QJsonObject& vo = object(vv, QStringLiteral("A value"), h);
                    CrossTabValue value;
                    value.field = text(vo, "field");
                    value.aggregate = choice(vo, "aggregate", kAggregates, value.aggregate);
                    value.caption = text(vo, "caption");
                    value.displayFormat = text(vo, "format");
                    x->values.push_back(value);
                }
                x->showRowGrandTotal = flag(o, "showRowGrandTotal", true);
                x->showColumnGrandTotal = flag(o, "showColumnGrandTotal", true);
                x->repeatCaptions = flag(o, "repeatCaptions", true);
                x->subtotalCaption = text(o, "subtotalCaption", x->subtotalCaption);
                x->grandTotalCaption = text(o, "grandTotalCaption", x->grandTotalCaption);
                x->font = font(o, "font", x->font);
                // Caption fonts are bold when the file does not mention them. An object under
                // "captionFont" has to say "bold" itself, because Reader::font does not take style
                // flags from the fallback.
                FontSpec bold;
                bold.bold = true;
                x->captionFont = font(o, "captionFont", bold);
                x->color = color(o, "color", x->color);
                x->captionBackground = color(o, "captionBackground", x->captionBackground);
                x->gridColor = color(o, "gridColor", x->gridColor);
                x->padding = length(o, "padding", x->padding, 0, 100);
                c = std::move(x);
                break;
            }
        }
        // Dereferences c, which is set because each kind listed in kKinds has a case above. A kind
        // added to the table without a case would arrive here with a null pointer.
        readGeometry(o, *c);
        // Names have to be unique across the whole layout, sub-reports included, while any number
        // of components may have none. A sub-report registers its name after its contents, so one
        // that shares a name with a component inside it is refused as well.
        if (!c->name.isEmpty()) {
            if (names.contains(c->name)) {
                throw Refused(QStringLiteral("Two components are named \"%1\"").arg(c->name));
            }
            names.insert(c->name);
        }
        return c;
    }

    // Fills a band whose kind the caller has already set. depth counts enclosing sub-reports and
    // is passed on unchanged to the children; childDepth counts only children within children and
    // starts at 0 again for the bands of a sub-report.
    void band(const QJsonValue& v, Band& b, int depth, int childDepth = 0) {
        if (childDepth > kMaxDepth) {
            throw Refused(QStringLiteral("Child bands are nested too deep"));
        }
        QJsonObject hold;
        const QJsonObject& o = object(v, QStringLiteral("A band"), hold);
        b.name = text(o, "name");
        b.height = length(o, "height", 0);
        b.visible = flag(o, "visible", true);
        // Each band alone may reach 9999 copies. What nested sections multiply up to is checked at
        // the end by copiesAcrossNesting.
        b.copies = integer(o, "copies", 1, 1, 9999);
        // Emptied first, so that reading into a band that already has content replaces it instead
        // of adding to it.
        b.components.clear();
        for (const QJsonValue& cv : array(o, "components")) {
            b.components.push_back(component(cv, depth));
        }
        b.children.clear();
        for (const QJsonValue& child : array(o, "children")) {
            // The child is created in place and then filled. The reference from back() holds
            // during the call, because the recursion adds to the child's own list and not to this
            // one.
            b.children.emplace_back(BandKind::Child);
            band(child, b.children.back(), depth, childDepth + 1);
        }
    }

    void optionalBand(const QJsonObject& o, const char* key, BandKind kind,
                      std::optional<Band>& target, int depth) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) {
            // An absent band is cleared, so the target does not keep one from before.
            target.reset();
            return;
        }
        // Makes a new band of the right kind first, so nothing from an earlier one remains when
        // band() fills it.
        target.emplace(kind);
        band(v, *target, depth);
    }

    // Reads the body as well as the section of each sub-report; depth is 0 for the body. Every
    // member is replaced or reset, so a section comes out the same whatever it held before.
    void section(const QJsonValue& v, Section& s, int depth) {
        QJsonObject hold;
        const QJsonObject& o = object(v, QStringLiteral("A section"), hold);
        s.pipeline = text(o, "pipeline");
        s.masterFields = text(o, "masterFields");
        s.detailFields = text(o, "detailFields");
        const QJsonValue cv = o.value(QLatin1String("columns"));
        // Reset before the key is looked at, so a section without "columns" gets the defaults.
        s.columns = ColumnLayout();
        if (!cv.isUndefined() && !cv.isNull()) {
            QJsonObject h;
            const QJsonObject& co = object(cv, QStringLiteral("\"columns\""), h);
            s.columns.count = integer(co, "count", 1, 1, 100);
            for (const QJsonValue& l : array(co, "lefts")) {
                if (!l.isDouble() || !std::isfinite(l.toDouble())) {
                    throw Refused(QStringLiteral("A column position must be a number"));
                }
                // List entries have no key of their own, so they cannot go through length(). They
                // are converted first and then checked in millimetres: in an inch layout 100
                // becomes 2540 and passes, 200 becomes 5080 and is refused.
                const double mm = toMm(l.toDouble());
                if (mm < 0 || mm > kMaxLength) {
                    throw Refused(QStringLiteral("A column position is out of range"));
                }
                s.columns.lefts.push_back(mm);
            }
            s.columns.width = length(co, "width", 0);
        }
        optionalBand(o, "title", BandKind::Title, s.title, depth);
        optionalBand(o, "pageHeader", BandKind::PageHeader, s.pageHeader, depth);
        const QJsonValue dv = o.value(QLatin1String("detail"));
        // A section always has a detail band. Without the key it is a fresh one, not an error.
        s.detail = Band(BandKind::Detail);
        if (!dv.isUndefined() && !dv.isNull()) {
            band(dv, s.detail, depth);
        }
        optionalBand(o, "summary", BandKind::Summary, s.summary, depth);
        optionalBand(o, "pageFooter", BandKind::PageFooter, s.pageFooter, depth);
        s.groups.clear();
        for (const QJsonValue& gv : array(o, "groups")) {
            QJsonObject h;
            const QJsonObject& go = object(gv, QStringLiteral("A group"), h);
            Group g;
            g.name = text(go, "name");
            g.breakField = text(go, "breakField");
            g.newPage = flag(go, "newPage", false);
            g.keepTogether = flag(go, "keepTogether", false);
            g.reprintHeader = flag(go, "reprintHeader", false);
            g.resetPageNumber = flag(go, "resetPageNumber", false);
            // Header and footer are filled only when present; otherwise they stay as the new Group
            // made them. Both are members of the group, so there is nothing to reset as with an
            // optional band.
            const QJsonValue hv = go.value(QLatin1String("header"));
            if (!hv.isUndefined() && !hv.isNull()) {
                band(hv, g.header, depth);
            }
            const QJsonValue fv = go.value(QLatin1String("footer"));
            if (!fv.isUndefined() && !fv.isNull()) {
                band(fv, g.footer, depth);
            }
            // Moved, not copied, since a band owns its components through unique_ptr. The order of
            // the file is the order of the groups.
            s.groups.push_back(std::move(g));
        }
        if (s.groups.size() > 32) {
            throw Refused(QStringLiteral("Too many groups"));
        }
    }
};

// The most times one record of a section can print: its detail band's
// copies times the most of any sub-report in its bands.
double copiesAcrossNesting(const Section& section) {
    // Starts at 1, the neutral factor, so a section without sub-reports yields just its own
    // copies. Several sub-reports do not multiply each other, which is why the largest counts and
    // not the product: 3 and 7 under a detail band with 10 copies give 70.
    double inner = 1;
    for (const Band* band : section.bands()) {
        for (const auto& c : band->components) {
            if (c->kind() == ComponentKind::SubReport) {
                inner = std::max(inner, copiesAcrossNesting(
                                            static_cast<const SubReportComponent&>(*c).section()));
            }
        }
    }
    // Kept as a double because the product outgrows an int: three levels of 9999 are already about
    // 1e12. The max keeps a count below 1 from wiping out the factors inside.
    return std::max(1, section.detail.copies) * inner;
}

}  // namespace

// The order of the assignments does not show in the result, since QJsonObject keeps its keys
// sorted. Equal layouts therefore give equal text.
QByteArray layoutToJson(const Layout& layout) {
    // The writer gets the unit of the layout, and the same unit is stored under "units". The two
    // have to match, or the reader would scale each length wrongly.
    Writer w(layout.units);
    QJsonObject o;
    o[QStringLiteral("format")] = QLatin1String(kFormat);
    o[QStringLiteral("version")] = kVersion;
    o[QStringLiteral("name")] = layout.name;
    o[QStringLiteral("title")] = layout.title;
    o[QStringLiteral("units")] = nameOf(kUnits, layout.units);
    o[QStringLiteral("twoPass")] = layout.twoPass;
    QJsonObject page;
    page[QStringLiteral("paper")] = layout.page.paperName;
    page[QStringLiteral("width")] = w.length(layout.page.paperWidth);
    page[QStringLiteral("height")] = w.length(layout.page.paperHeight);
    page[QStringLiteral("orientation")] = nameOf(kOrientations, layout.page.orientation);
    page[QStringLiteral("marginLeft")] = w.length(layout.page.marginLeft);
    page[QStringLiteral("marginTop")] = w.length(layout.page.marginTop);
    page[QStringLiteral("marginRight")] = w.length(layout.page.marginRight);
    page[QStringLiteral("marginBottom")] = w.length(layout.page.marginBottom);
    o[QStringLiteral("page")] = page;
    o[QStringLiteral("body")] = w.section(layout.body);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// Returns true and fills *out, or returns false and leaves *out untouched. error may be null when
// the caller does not want the reason; it is written only on failure.
bool layoutFromJson(const QByteArray& json, Layout* out, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // Valid JSON with an array at the top also ends here. In that case there is no parser error to
    // quote, hence the two messages.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error) {
            *error = parseError.error != QJsonParseError::NoError
                         ? QStringLiteral("Not a report layout: ") + parseError.errorString()
                         : QStringLiteral("Not a report layout");
        }
        return false;
    }
    try {
        const QJsonObject o = doc.object();
        // A missing or non-text format reads as an empty string and fails the comparison, so
        // foreign JSON is turned away before its other keys can cause puzzling messages.
        if (o.value(QLatin1String("format")).toString() != QLatin1String(kFormat)) {
            throw Refused(QStringLiteral("Not a report layout"));
        }
        // A missing version falls back to 0 and fails the test below. With kVersion at 1 only
        // version 1 passes; 2 is reported as not supported.
        const int version = Reader::integer(o, "version", 0, 0, 1000000);
        if (version < 1 || version > kVersion) {
            throw Refused(QStringLiteral("Layout version %1 is not supported").arg(version));
        }
        Reader r;
        // Filled as a local object and moved to *out as the last step, so a refusal halfway
        // through leaves the caller's layout whole.
        Layout layout;
        layout.name = Reader::text(o, "name");
        layout.title = Reader::text(o, "title");
        layout.units = Reader::choice(o, "units", kUnits, Units::Inches);
        // Has to come before the page and the body: Reader starts out in inches, and the lengths
        // of a millimetre layout would otherwise come out 25.4 times too large.
        r.units = layout.units;
        layout.twoPass = Reader::flag(o, "twoPass", false);
        const QJsonValue pv = o.value(QLatin1String("page"));
        if (!pv.isUndefined() && !pv.isNull()) {
            QJsonObject hold;
            const QJsonObject& p = Reader::object(pv, QStringLiteral("\"page\""), hold);
            PageSetup& ps = layout.page;
            ps.paperName = Reader::text(p, "paper", ps.paperName);
            ps.paperWidth = r.length(p, "width", ps.paperWidth, 1);
            ps.paperHeight = r.length(p, "height", ps.paperHeight, 1);
            ps.orientation = Reader::choice(p, "orientation", kOrientations, ps.orientation);
            ps.marginLeft = r.length(p, "marginLeft", ps.marginLeft);
            ps.marginTop = r.length(p, "marginTop", ps.marginTop);
            ps.marginRight = r.length(p, "marginRight", ps.marginRight);
            ps.marginBottom = r.length(p, "marginBottom", ps.marginBottom);
            // Each margin may be valid by itself and still leave nothing in total, so this can be
            // tested only after all page values are in. Margins that use up the full width give 0
            // and are refused too.
            if (ps.printableWidth() <= 0 || ps.printableHeight() <= 0) {
                throw Refused(QStringLiteral("The margins leave no room on the page"));
            }
        }
        const QJsonValue bv = o.value(QLatin1String("body"));
        if (bv.isUndefined() || bv.isNull()) {
            throw Refused(QStringLiteral("The layout has no body"));
        }
        r.section(bv, layout.body, 0);
        // Needs the finished tree, since the factors come from different levels. A detail band
        // with 100 copies around a sub-report with 50 gives 5000 and passes; 100 around 100 gives
        // 10000 and is refused, though each number is valid alone.
        if (copiesAcrossNesting(layout.body) > kMaxCopies) {
            throw Refused(QStringLiteral("Detail bands and the sub-reports inside them print a "
                                         "record more than %1 times")
                              .arg(kMaxCopies));
        }
        *out = std::move(layout);
        return true;
    } catch (const Refused& e) {
        // Only Refused is caught. Other exceptions, such as running out of memory, go on to the
        // caller, with *out still unchanged.
        if (error) {
            *error = QString::fromStdString(e.what());
        }
        return false;
    }
}

}  // namespace report
