/*
 * Builds a list of labelled properties for a report, section, band or component of a layout, and
 * shows it as a two-column grid with one editor per value. designProperties picks the list; its
 * entries look up their part of the layout by name or index when called and keep no pointer to it.
 * A value entered in an editor passes through commit and setValue into DesignDocument, whose
 * changed signal makes rebuild replace both the list and the editors. Lengths are held in
 * millimetres throughout and are converted to the unit shown only inside their editor.
 */
#include "platform/report/design_properties.h"

#include "platform/os/folders.h"
#include "platform/widgets/number_spin_box.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace report {

namespace {

using T = DesignProperty::Type;

// ----- values of the layout as the editors hold them

QFont toFont(const FontSpec& f) {
    // The size is carried in points, the same measure toFontSpec reads back, so a FontSpec keeps
    // its size through the font dialog.
    QFont font(f.family);
    font.setPointSizeF(f.pointSize);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    return font;
}

// Qt reports a point size of -1 for a font whose size was set in pixels. Such a font gets 10
// points here, so a FontSpec made by this function has a size above zero.
FontSpec toFontSpec(const QFont& font) {
    FontSpec f;
    f.family = font.family();
    f.pointSize = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    f.bold = font.bold();
    f.italic = font.italic();
    f.underline = font.underline();
    f.strikeOut = font.strikeOut();
    return f;
}

// Turns a layout member into the form the editors work with. Enums become plain ints, which the
// combo box uses as an index, and a FontSpec becomes a QFont, which the font dialog takes. Other
// types, such as QString, double, bool, QColor and QImage, are wrapped as they are. fromVariant
// must undo each branch, so a type handled specially here needs the matching branch there.
template <class V>
QVariant toVariant(const V& v) {
    if constexpr (std::is_enum_v<V>) {
        return int(v);
    } else if constexpr (std::is_same_v<V, FontSpec>) {
        return toFont(v);
    } else {
        return QVariant::fromValue(v);
    }
}

// Reverse of toVariant. An enum is cast from the int without a range check, so the number has to
// come from a choice list that has one entry for each enum value, in the same order.
template <class V>
V fromVariant(const QVariant& v) {
    if constexpr (std::is_enum_v<V>) {
        return V(v.toInt());
    } else if constexpr (std::is_same_v<V, FontSpec>) {
        return toFontSpec(v.value<QFont>());
    } else {
        return v.value<V>();
    }
}

// A member of a component of kind C, named `name` in the layout.
template <class C, class V>
DesignProperty member(const QString& name, const QString& label, T type, V C::*field,
                      QStringList choices = {}) {
    // The accessors capture the component's name and the member pointer, not the component itself.
    // An undo or redo puts another Layout in place, and a stored Component pointer would then
    // dangle; a lookup by name works on whichever layout is handed in.
    DesignProperty p;
    p.label = label;
    p.type = type;
    p.choices = std::move(choices);
    p.get = [name, field](const Layout& l) -> QVariant {
        // The cast yields null both when no component has the name and when the one found is of
        // another class. Reading then gives an invalid QVariant, and the setter below leaves the
        // layout alone.
        const auto* c = dynamic_cast<const C*>(l.component(name));
        return c ? toVariant(c->*field) : QVariant();
    };
    p.set = [name, field](Layout& l, const QVariant& v) {
        if (auto* c = dynamic_cast<C*>(l.component(name))) {
            c->*field = fromVariant<V>(v);
        }
    };
    return p;
}

// A property of a part of the layout that `at` finds.
template <class Part, class V>
DesignProperty part(const QString& label, T type, std::function<Part*(Layout&)> at, V Part::*field,
                    QStringList choices = {}) {
    // Like member, but for things that are not components: the caller's function finds the
    // Section, Band, Group, PageSetup or Layout in the layout given to it. It may return null, in
    // which case reading gives an invalid QVariant and writing does nothing.
    DesignProperty p;
    p.label = label;
    p.type = type;
    p.choices = std::move(choices);
    p.get = [at, field](const Layout& l) -> QVariant {
        // The locator takes a mutable Layout so that one function can serve both get and set. The
        // const is cast away only to call it, and the member is then just read; a locator must
        // therefore not change the layout it searches.
        Part* x = at(const_cast<Layout&>(l));
        return x ? toVariant(x->*field) : QVariant();
    };
    p.set = [at, field](Layout& l, const QVariant& v) {
        if (Part* x = at(l)) {
            x->*field = fromVariant<V>(v);
        }
    };
    return p;
}

// These lists are tied to enums by position: toVariant turns the enum value into a number and the
// combo box selects the entry at that index. With "Left", "Centre", "Right", choosing "Right"
// commits 2, which fromVariant casts back to the enum. Reordering a list, or adding an enum value
// without its text, would show and store the wrong value.
const QStringList kHAligns{"Left", "Centre", "Right"};
const QStringList kVAligns{"Top", "Centre", "Bottom"};
// Used in two ways: by position for the Function choice of calculated texts, and by spelling in
// crossTabValues, which looks up the text typed in the table. The texts must therefore also match
// what aggregateName returns, or a cross-tab value would come back from its dialog with another
// aggregate.
const QStringList kAggregates{"Sum", "Count", "Min", "Max", "Average"};
const QStringList kResets{"Report", "Group", "Never"};
const QStringList kSystemValues{"Page Number", "Page Count", "Page Number of Count",
                                "Date",        "Time",       "Date and Time"};
const QStringList kShapes{"Rectangle", "Round Rectangle", "Ellipse"};
const QStringList kLinePositions{"Top", "Bottom", "Left", "Right"};
const QStringList kLineStyles{"Solid", "Dash", "Dot"};
const QStringList kSymbologies{"Codabar", "Code 128",           "Code 39", "EAN-13", "EAN-8",
                               "FIM",     "Interleaved 2 of 5", "PostNet", "UPC-A",  "UPC-E"};

// A paper size offered by name, with its portrait measures; the orientation is a separate property
// of the page.
struct Paper {
    const char* name;
    double width, height;  // mm
};
// The position in this table is the index the Paper choice commits, and "Custom" follows after the
// last entry. Sizes given in inches are converted, so Letter is held as 215.9 x 279.4 mm.
const Paper kPapers[] = {{"A4", 210, 297},
                         {"A5", 148, 210},
                         {"Letter", inches(8.5), inches(11)},
                         {"Legal", inches(8.5), inches(14)}};

// An empty name means the report's own section; any other is the name of a sub-report component,
// looked up in the whole layout. Returns null when there is no such component or it is not a
// sub-report, and callers have to check for that.
Section* sectionAt(Layout& l, const QString& subReport) {
    if (subReport.isEmpty()) {
        return &l.body;
    }
    auto* sub = dynamic_cast<SubReportComponent*>(l.component(subReport));
    return sub ? &sub->section() : nullptr;
}

// Collects the choices for Reset Group. The list opens with an empty name, so that a component can
// be set to no group, and then walks the main section and, through each sub-report component, the
// sections nested in it to any depth. The names are gathered when the property list is built, so a
// renamed group shows up after the next rebuild.
QStringList groupNames(const Layout& l) {
    QStringList names{QString()};
    std::function<void(const Section&)> walk = [&](const Section& s) {
        for (const Group& g : s.groups) {
            names << g.name;
        }
        for (const Band* b : s.bands()) {
            for (const auto& c : b->components) {
                if (c->kind() == ComponentKind::SubReport) {
                    walk(static_cast<const SubReportComponent&>(*c).section());
                }
            }
        }
    };
    walk(l.body);
    return names;
}

// The properties of a section: the records it prints and its columns.
void addSectionProperties(std::vector<DesignProperty>& list, const QString& subReport) {
    // The sub-report's name is captured by value because the accessors outlive this call. The
    // section is searched for again on each use, as its address may differ after an undo.
    const std::function<Section*(Layout&)> at = [subReport](Layout& l) {
        return sectionAt(l, subReport);
    };
    list.push_back(part<Section>(QStringLiteral("Pipeline"), T::Pipeline, at, &Section::pipeline));
    // Listed for sub-reports alone; for the report's own section, whose name is empty, the list
    // goes from Pipeline straight to Columns.
    if (!subReport.isEmpty()) {
        list.push_back(
            part<Section>(QStringLiteral("Master Fields"), T::Text, at, &Section::masterFields));
        list.push_back(
            part<Section>(QStringLiteral("Detail Fields"), T::Text, at, &Section::detailFields));
    }
    // Columns and Column Width are written out by hand because they sit one level down, in the
    // section's columns member, where part's single member pointer does not reach.
    DesignProperty count;
    count.label = QStringLiteral("Columns");
    count.type = T::Integer;
    count.minimum = 1;
    count.maximum = 50;
    count.get = [at](const Layout& l) -> QVariant {
        Section* s = at(const_cast<Layout&>(l));
        return s ? s->columns.count : 1;
    };
    count.set = [at](Layout& l, const QVariant& v) {
        if (Section* s = at(l)) {
            // The spin box does not go below 1, but setValue can also be called with a value that
            // no spin box has limited. A text that is no number converts to 0 and ends up as 1, so
            // the section keeps at least one column.
            s->columns.count = std::max(1, v.toInt());
        }
    };
    list.push_back(count);
    DesignProperty width;
    width.label = QStringLiteral("Column Width");
    width.type = T::Length;
    width.get = [at](const Layout& l) -> QVariant {
        Section* s = at(const_cast<Layout&>(l));
        return s ? s->columns.width : 0.0;
    };
    width.set = [at](Layout& l, const QVariant& v) {
        if (Section* s = at(l)) {
            s->columns.width = v.toDouble();
        }
    };
    list.push_back(width);
}

// Cross-tab dimensions and values as rows of texts.
QVariant dimensionsToRows(const std::vector<CrossTabDimension>& dims) {
    // Each dimension becomes one QStringList with its cells in the order of the headings in
    // crossTabDimensions: field, caption, format, subtotal. rowsToDimensions reads the cells by
    // the same positions, so a new column has to be added in all three places.
    QVariantList rows;
    for (const CrossTabDimension& d : dims) {
        rows << QStringList{d.field, d.caption, d.displayFormat,
                            d.showSubtotal ? QStringLiteral("Yes") : QStringLiteral("No")};
    }
    return rows;
}

// Builds the dimensions from the edited rows. A row with a blank field is dropped, which also
// removes rows that were added and never filled in. Missing cells read as empty text, since
// value() returns a default beyond the end of the list.
std::vector<CrossTabDimension> rowsToDimensions(const QVariant& v) {
    std::vector<CrossTabDimension> dims;
    for (const QVariant& row : v.toList()) {
        const QStringList r = row.toStringList();
        if (r.value(0).trimmed().isEmpty()) {
            continue;
        }
        // Anything but "No", in upper or lower case, turns the subtotal on. A row with just the
        // field "Region" filled in therefore becomes a dimension with empty caption and format and
        // with its subtotal shown.
        dims.push_back({r.value(0).trimmed(), r.value(1), r.value(2),
                        r.value(3).compare(QLatin1String("No"), Qt::CaseInsensitive) != 0});
    }
    return dims;
}

// One property for either the rows or the columns of a cross-tab, as chosen by the member pointer.
// For a Table property, choices holds the column headings of the dialog rather than values to pick
// from. Setting it replaces the whole vector.
DesignProperty crossTabDimensions(const QString& name, const QString& label,
                                  std::vector<CrossTabDimension> CrossTabComponent::*field) {
    DesignProperty p;
    p.label = label;
    p.type = T::Table;
    p.choices = QStringList{"Field", "Caption", "Format", "Subtotal"};
    p.get = [name, field](const Layout& l) -> QVariant {
        const auto* x = dynamic_cast<const CrossTabComponent*>(l.component(name));
        return x ? dimensionsToRows(x->*field) : QVariant();
    };
    p.set = [name, field](Layout& l, const QVariant& v) {
        if (auto* x = dynamic_cast<CrossTabComponent*>(l.component(name))) {
            x->*field = rowsToDimensions(v);
        }
    };
    return p;
}

// Works like crossTabDimensions, but the second cell holds an aggregate written as text, which has
// to be turned back into its enum value on the way in.
DesignProperty crossTabValues(const QString& name) {
    DesignProperty p;
    p.label = QStringLiteral("Values");
    p.type = T::Table;
    p.choices = QStringList{"Field", "Aggregate", "Caption", "Format"};
    p.get = [name](const Layout& l) -> QVariant {
        const auto* x = dynamic_cast<const CrossTabComponent*>(l.component(name));
        if (!x) {
            return QVariant();
        }
        QVariantList rows;
        for (const CrossTabValue& v : x->values) {
            rows << QStringList{v.field, aggregateName(v.aggregate), v.caption, v.displayFormat};
        }
        return rows;
    };
    p.set = [name](Layout& l, const QVariant& v) {
        auto* x = dynamic_cast<CrossTabComponent*>(l.component(name));
        if (!x) {
            return;
        }
        // The rows passed in are the complete new list, so the old values go first; an empty table
        // leaves the cross-tab without values.
        x->values.clear();
        for (const QVariant& row : v.toList()) {
            const QStringList r = row.toStringList();
            if (r.value(0).trimmed().isEmpty()) {
                continue;
            }
            // The lookup is exact, including case. "Max" is found at 3 and becomes Aggregate(3),
            // while an empty or unknown text gives -1, which is raised to 0, the position of
            // "Sum".
            const int aggregate = std::max(0, int(kAggregates.indexOf(r.value(1))));
            x->values.push_back(
                {r.value(0).trimmed(), Aggregate(aggregate), r.value(2), r.value(3)});
        }
    };
    return p;
}

// Lists what can be edited for one component: the common position and size first, then what its
// kind adds. The component and layout references serve only while the list is built; the accessors
// keep a copy of the name. Labels have to be unique within the list, because value and setValue
// find a property by its label and stop at the first match.
void addComponentProperties(std::vector<DesignProperty>& list, const Layout& layout,
                            const Component& c) {
    const QString n = c.name;
    // This property has a getter but no setter. setValue recognises the Name type and goes through
    // DesignDocument::rename, which refuses an empty or taken name. Since other properties find
    // their component by name, writing the member directly could leave them pointing at the wrong
    // one.
    DesignProperty name;
    name.label = QStringLiteral("Name");
    name.type = T::Name;
    name.get = [n](const Layout&) -> QVariant { return n; };
    list.push_back(name);
    list.push_back(member<Component>(n, QStringLiteral("Left"), T::Length, &Component::left));
    list.push_back(member<Component>(n, QStringLiteral("Top"), T::Length, &Component::top));
    list.push_back(member<Component>(n, QStringLiteral("Width"), T::Length, &Component::width));
    list.push_back(member<Component>(n, QStringLiteral("Height"), T::Length, &Component::height));
    list.push_back(member<Component>(n, QStringLiteral("Visible"), T::Flag, &Component::visible));

    // Adds the Pipeline and Field pair shared by the data-reading kinds. The last argument is a
    // null pointer that only carries the component class as its type and is never read. The Field
    // property also gets pipelineOf, so that its editor can offer the fields of the pipeline the
    // component has at that moment.
    const auto field = [&](auto pipelineMember, auto fieldMember, auto* typeTag) {
        using C = std::remove_pointer_t<decltype(typeTag)>;
        list.push_back(member<C>(n, QStringLiteral("Pipeline"), T::Pipeline, pipelineMember));
        DesignProperty f = member<C>(n, QStringLiteral("Field"), T::Field, fieldMember);
        f.pipelineOf = [n, pipelineMember](const Layout& l) {
            const auto* x = dynamic_cast<const C*>(l.component(n));
            return x ? x->*pipelineMember : QString();
        };
        list.push_back(f);
    };

    using TC = TextComponent;
    // The switch has no default, so a new ComponentKind needs a case here, or its components will
    // show just the common properties above.
    switch (c.kind()) {
        case ComponentKind::Label:
        case ComponentKind::Memo:
        case ComponentKind::DBText:
        case ComponentKind::DBMemo:
        case ComponentKind::SystemValue:
        case ComponentKind::Calc:
        case ComponentKind::Variable: {
            // These kinds share the class TextComponent, so the checks on the kind decide which of
            // its members are offered. A memo's text goes to the dialog for several lines, a
            // label's to a line edit. Calc has both a data field and a function, whereas Variable
            // has the function without the field.
            const bool multiLine = c.kind() == ComponentKind::Memo;
            if (c.kind() == ComponentKind::Label || multiLine) {
                list.push_back(member<TC>(n, QStringLiteral("Text"),
                                          multiLine ? T::LongText : T::Text, &TC::text));
            }
            if (c.kind() == ComponentKind::DBText || c.kind() == ComponentKind::DBMemo ||
                c.kind() == ComponentKind::Calc) {
                field(&TC::pipeline, &TC::field, static_cast<TC*>(nullptr));
            }
            if (c.kind() == ComponentKind::SystemValue) {
                list.push_back(member<TC>(n, QStringLiteral("Shows"), T::Choice, &TC::systemValue,
                                          kSystemValues));
            }
            if (c.kind() == ComponentKind::Calc || c.kind() == ComponentKind::Variable) {
                list.push_back(member<TC>(n, QStringLiteral("Function"), T::Choice, &TC::function,
                                          kAggregates));
                list.push_back(
                    member<TC>(n, QStringLiteral("Reset"), T::Choice, &TC::reset, kResets));
                // The group is stored as text, not as an enum, so the editor selects and commits
                // this choice by its name instead of by index.
                list.push_back(member<TC>(n, QStringLiteral("Reset Group"), T::Choice,
                                          &TC::resetGroup, groupNames(layout)));
            }
            list.push_back(member<TC>(n, QStringLiteral("Font"), T::Font, &TC::font));
            list.push_back(member<TC>(n, QStringLiteral("Colour"), T::Color, &TC::color));
            list.push_back(member<TC>(n, QStringLiteral("Background"), T::Color, &TC::background));
            list.push_back(
                member<TC>(n, QStringLiteral("Alignment"), T::Choice, &TC::hAlign, kHAligns));
            list.push_back(member<TC>(n, QStringLiteral("Vertical Alignment"), T::Choice,
                                      &TC::vAlign, kVAligns));
            list.push_back(
                member<TC>(n, QStringLiteral("Display Format"), T::Text, &TC::displayFormat));
            list.push_back(
                member<TC>(n, QStringLiteral("Blank When Zero"), T::Flag, &TC::blankWhenZero));
            list.push_back(member<TC>(n, QStringLiteral("Word Wrap"), T::Flag, &TC::wordWrap));
            list.push_back(member<TC>(n, QStringLiteral("Stretch"), T::Flag, &TC::stretch));
            break;
        }
        case ComponentKind::Shape: {
            using S = ShapeComponent;
            list.push_back(member<S>(n, QStringLiteral("Shape"), T::Choice, &S::shape, kShapes));
            list.push_back(member<S>(n, QStringLiteral("Fill"), T::Color, &S::brush));
            list.push_back(member<S>(n, QStringLiteral("Outline"), T::Color, &S::pen));
            list.push_back(member<S>(n, QStringLiteral("Outline Width"), T::Length, &S::penWidth));
            list.push_back(
                member<S>(n, QStringLiteral("Corner Radius"), T::Length, &S::cornerRadius));
            list.push_back(
                member<S>(n, QStringLiteral("Stretch With Band"), T::Flag, &S::stretchWithBand));
            break;
        }
        case ComponentKind::Line: {
            using L = LineComponent;
            list.push_back(
                member<L>(n, QStringLiteral("Position"), T::Choice, &L::position, kLinePositions));
            list.push_back(member<L>(n, QStringLiteral("Colour"), T::Color, &L::color));
            list.push_back(member<L>(n, QStringLiteral("Weight"), T::Length, &L::weight));
            list.push_back(
                member<L>(n, QStringLiteral("Style"), T::Choice, &L::style, kLineStyles));
            list.push_back(
                member<L>(n, QStringLiteral("Stretch With Band"), T::Flag, &L::stretchWithBand));
            break;
        }
        case ComponentKind::Image:
        case ComponentKind::DBImage: {
            using I = ImageComponent;
            if (c.kind() == ComponentKind::Image) {
                list.push_back(member<I>(n, QStringLiteral("Picture"), T::Picture, &I::image));
            } else {
                field(&I::pipeline, &I::field, static_cast<I*>(nullptr));
            }
            list.push_back(member<I>(n, QStringLiteral("Stretch"), T::Flag, &I::stretch));
            list.push_back(member<I>(n, QStringLiteral("Keep Aspect"), T::Flag, &I::keepAspect));
            list.push_back(member<I>(n, QStringLiteral("Centre"), T::Flag, &I::center));
            break;
        }
        case ComponentKind::Barcode:
        case ComponentKind::DBBarcode: {
            using B = BarcodeComponent;
            list.push_back(
                member<B>(n, QStringLiteral("Symbology"), T::Choice, &B::symbology, kSymbologies));
            if (c.kind() == ComponentKind::Barcode) {
                list.push_back(member<B>(n, QStringLiteral("Data"), T::Text, &B::data));
            } else {
                field(&B::pipeline, &B::field, static_cast<B*>(nullptr));
            }
            list.push_back(member<B>(n, QStringLiteral("Bar Width"), T::Length, &B::moduleWidth));
            list.push_back(member<B>(n, QStringLiteral("Show Text"), T::Flag, &B::showText));
            list.push_back(member<B>(n, QStringLiteral("Font"), T::Font, &B::font));
            list.push_back(member<B>(n, QStringLiteral("Colour"), T::Color, &B::color));
            list.push_back(
                member<B>(n, QStringLiteral("Alignment"), T::Choice, &B::hAlign, kHAligns));
            break;
        }
        case ComponentKind::SubReport:
            // The component's own name also identifies its section in sectionAt, so selecting a
            // sub-report shows its placement together with the records and columns it prints.
            addSectionProperties(list, n);
            break;
        case ComponentKind::CrossTab: {
            using X = CrossTabComponent;
            list.push_back(member<X>(n, QStringLiteral("Pipeline"), T::Pipeline, &X::pipeline));
            list.push_back(crossTabDimensions(n, QStringLiteral("Rows"), &X::rows));
            list.push_back(crossTabDimensions(n, QStringLiteral("Columns"), &X::columns));
            list.push_back(crossTabValues(n));
            list.push_back(
                member<X>(n, QStringLiteral("Row Grand Total"), T::Flag, &X::showRowGrandTotal));
            list.push_back(member<X>(n, QStringLiteral("Column Grand Total"), T::Flag,
                                     &X::showColumnGrandTotal));
            list.push_back(
                member<X>(n, QStringLiteral("Repeat Captions"), T::Flag, &X::repeatCaptions));
            list.push_back(
                member<X>(n, QStringLiteral("Subtotal Caption"), T::Text, &X::subtotalCaption));
            list.push_back(member<X>(n, QStringLiteral("Grand Total Caption"), T::Text,
                                     &X::grandTotalCaption));
            list.push_back(member<X>(n, QStringLiteral("Font"), T::Font, &X::font));
            list.push_back(member<X>(n, QStringLiteral("Caption Font"), T::Font, &X::captionFont));
            list.push_back(member<X>(n, QStringLiteral("Colour"), T::Color, &X::color));
            list.push_back(member<X>(n, QStringLiteral("Caption Background"), T::Color,
                                     &X::captionBackground));
            list.push_back(member<X>(n, QStringLiteral("Grid Colour"), T::Color, &X::gridColor));
            list.push_back(member<X>(n, QStringLiteral("Padding"), T::Length, &X::padding));
            break;
        }
    }
}

// Page and report settings, followed by the properties of the main section. The two locators
// return parts that exist in every Layout, so these accessors never meet a null.
void addReportProperties(std::vector<DesignProperty>& list) {
    const std::function<Layout*(Layout&)> self = [](Layout& l) { return &l; };
    const std::function<PageSetup*(Layout&)> page = [](Layout& l) { return &l.page; };
    list.push_back(part<Layout>(QStringLiteral("Name"), T::Text, self, &Layout::name));
    list.push_back(part<Layout>(QStringLiteral("Title"), T::Text, self, &Layout::title));
    list.push_back(part<Layout>(QStringLiteral("Units"), T::Choice, self, &Layout::units,
                                {"Inches", "Millimetres"}));
    // Paper is one choice that stands for three members of the page: the name, the width and the
    // height. The list of texts is copied into both accessors, as the local object is gone by the
    // time they run.
    DesignProperty paper;
    paper.label = QStringLiteral("Paper");
    paper.type = T::Choice;
    for (const Paper& p : kPapers) {
        paper.choices << QString::fromLatin1(p.name);
    }
    paper.choices << QStringLiteral("Custom");
    paper.get = [choices = paper.choices](const Layout& l) -> QVariant {
        const int i = int(choices.indexOf(l.page.paperName));
        // A paper name that is not in the list shows as the last entry, "Custom". With four papers
        // in the table that is index 4.
        return i >= 0 ? i : int(choices.size()) - 1;
    };
    paper.set = [choices = paper.choices](Layout& l, const QVariant& v) {
        const int i = v.toInt();
        // A known paper sets the name and both measures together: index 1 gives "A5", 148 and 210
        // mm. "Custom" stores the name alone and keeps the measures as they were, ready to be
        // edited below.
        if (i >= 0 && i < int(std::size(kPapers))) {
            l.page.paperName = QString::fromLatin1(kPapers[i].name);
            l.page.paperWidth = kPapers[i].width;
            l.page.paperHeight = kPapers[i].height;
        } else {
            l.page.paperName = choices.value(i);
        }
    };
    list.push_back(paper);
    list.push_back(
        part<PageSetup>(QStringLiteral("Paper Width"), T::Length, page, &PageSetup::paperWidth));
    list.push_back(
        part<PageSetup>(QStringLiteral("Paper Height"), T::Length, page, &PageSetup::paperHeight));
    list.push_back(part<PageSetup>(QStringLiteral("Orientation"), T::Choice, page,
                                   &PageSetup::orientation, {"Portrait", "Landscape"}));
    list.push_back(
        part<PageSetup>(QStringLiteral("Left Margin"), T::Length, page, &PageSetup::marginLeft));
    list.push_back(
        part<PageSetup>(QStringLiteral("Top Margin"), T::Length, page, &PageSetup::marginTop));
    list.push_back(
        part<PageSetup>(QStringLiteral("Right Margin"), T::Length, page, &PageSetup::marginRight));
    list.push_back(part<PageSetup>(QStringLiteral("Bottom Margin"), T::Length, page,
                                   &PageSetup::marginBottom));
    list.push_back(part<Layout>(QStringLiteral("Two Passes"), T::Flag, self, &Layout::twoPass));
    addSectionProperties(list, QString());
}

// A band is identified by its section and its index in designBands, not by its name. The argument
// shown is read only while the list is built, to decide which properties the band has; the
// accessors do not keep it, as its pointers belong to the layout of that moment.
void addBandProperties(std::vector<DesignProperty>& list, const QString& subReport, int index,
                       const DesignBand& shown) {
    const std::function<Band*(Layout&)> band = [subReport, index](Layout& l) -> Band* {
        Section* s = sectionAt(l, subReport);
        if (!s) {
            return nullptr;
        }
        // The bands are listed anew on each call, so the index is checked against the layout
        // given. The vector is temporary, but the Band pointer taken from it points into the
        // section and stays good after the vector is gone.
        const auto bands = designBands(*s);
        return index >= 0 && index < int(bands.size()) ? bands[index].band : nullptr;
    };
    list.push_back(part<Band>(QStringLiteral("Name"), T::Text, band, &Band::name));
    list.push_back(part<Band>(QStringLiteral("Height"), T::Length, band, &Band::height));
    list.push_back(part<Band>(QStringLiteral("Visible"), T::Flag, band, &Band::visible));
    if (shown.band->kind == BandKind::Detail) {
        DesignProperty copies =
            part<Band>(QStringLiteral("Copies"), T::Integer, band, &Band::copies);
        copies.minimum = 1;
        copies.maximum = 9999;
        list.push_back(copies);
    }
    // Only the header and footer of a group carry a group; other bands end their list here.
    if (shown.group == nullptr) {
        return;
    }
    // Finds the group through the same index as the band, so that editing either the header or the
    // footer reaches the one Group they share.
    const std::function<Group*(Layout&)> group = [subReport, index](Layout& l) -> Group* {
        Section* s = sectionAt(l, subReport);
        if (!s) {
            return nullptr;
        }
        const auto bands = designBands(*s);
        return index >= 0 && index < int(bands.size()) ? bands[index].group : nullptr;
    };
    list.push_back(part<Group>(QStringLiteral("Group Name"), T::Text, group, &Group::name));
    DesignProperty breakField =
        part<Group>(QStringLiteral("Break Field"), T::Field, group, &Group::breakField);
    // Break Field offers the fields of the section's pipeline, since a group has no pipeline of
    // its own in this list. An empty name is returned when the section cannot be found.
    breakField.pipelineOf = [subReport](const Layout& l) {
        Section* s = sectionAt(const_cast<Layout&>(l), subReport);
        return s ? s->pipeline : QString();
    };
    list.push_back(breakField);
    list.push_back(part<Group>(QStringLiteral("New Page"), T::Flag, group, &Group::newPage));
    list.push_back(
        part<Group>(QStringLiteral("Keep Together"), T::Flag, group, &Group::keepTogether));
    list.push_back(
        part<Group>(QStringLiteral("Reprint Header"), T::Flag, group, &Group::reprintHeader));
    list.push_back(
        part<Group>(QStringLiteral("Reset Page Number"), T::Flag, group, &Group::resetPageNumber));
}

// Millimetres for one unit as shown: the editor divides by it for display and multiplies by it on
// commit. It is above 1 for inches and exactly 1 for millimetres, and the Length editor relies on
// that to choose its decimals, step and suffix.
double unitFactor(const Layout& l) {
    return l.units == Units::Inches ? kMmPerInch : 1.0;
}

}  // namespace

// The list describes the document at the time of the call. A band index out of range or an unknown
// component name gives an empty list. Bands are taken from the section the document shows, whereas
// a Section target names its sub-report itself.
std::vector<DesignProperty> designProperties(DesignDocument& doc, const DesignTarget& target) {
    std::vector<DesignProperty> list;
    switch (target.kind) {
        case DesignTarget::Kind::Report:
            addReportProperties(list);
            break;
        case DesignTarget::Kind::Section:
            addSectionProperties(list, target.name);
            break;
        case DesignTarget::Kind::Band: {
            const auto bands = doc.bands();
            if (target.band >= 0 && target.band < int(bands.size())) {
                addBandProperties(list, doc.sectionName(), target.band, bands[target.band]);
            }
            break;
        }
        case DesignTarget::Kind::Component:
            if (const Component* c = doc.component(target.name)) {
                addComponentProperties(list, doc.layout(), *c);
            }
            break;
    }
    return list;
}

// ---------------------------------------------------------------- the grid

namespace {

// Rows of texts edited in a table: cross-tab dimensions and values.
QVariant editRows(QWidget* parent, const QString& title, const QStringList& headings,
                  const QVariant& rows) {
    // Works on copies of the rows and hands them back when the dialog is accepted. The dialog
    // lives on the stack and owns its widgets, so they go with it on return.
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto* table = new QTableWidget(&dialog);
    table->setColumnCount(int(headings.size()));
    table->setHorizontalHeaderLabels(headings);
    table->horizontalHeader()->setStretchLastSection(true);
    const QVariantList list = rows.toList();
    table->setRowCount(int(list.size()));
    for (int r = 0; r < int(list.size()); ++r) {
        const QStringList cells = list[r].toStringList();
        for (int c = 0; c < int(headings.size()); ++c) {
            // Rows shorter than the headings are filled with empty cells, since value() returns an
            // empty string beyond the end.
            table->setItem(r, c, new QTableWidgetItem(cells.value(c)));
        }
    }
    auto* add = new QPushButton(QStringLiteral("&Add Row"), &dialog);
    // Not "&Remove": R is the Report menu's letter, E the Edit menu's.
    auto* remove = new QPushButton(QStringLiteral("Rem&ove Row"), &dialog);
    QObject::connect(add, &QPushButton::clicked, table,
                     [table] { table->insertRow(table->rowCount()); });
    QObject::connect(remove, &QPushButton::clicked, table, [table] {
        // The current row is -1 while no cell is current, for example in an empty table.
        if (table->currentRow() >= 0) {
            table->removeRow(table->currentRow());
        }
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* rowButtons = new QHBoxLayout;
    rowButtons->addWidget(add);
    rowButtons->addWidget(remove);
    rowButtons->addStretch(1);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(table);
    layout->addLayout(rowButtons);
    layout->addWidget(buttons);
    dialog.resize(480, 260);
    if (dialog.exec() != QDialog::Accepted) {
        // An invalid QVariant means cancelled. An accepted table without rows returns an empty but
        // valid list, so the caller can tell "delete everything" from "leave it".
        return QVariant();
    }
    QVariantList out;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c) {
            // insertRow creates no items, so a cell of an added row stays null until something is
            // typed into it. It is read as empty text.
            cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
        }
        out << cells;
    }
    return out;
}

// Text of several lines edited in a dialog; none when cancelled.
std::optional<QString> editText(QWidget* parent, const QString& title, const QString& text) {
    // An optional is returned because an empty string is a proper result: the user may have
    // cleared the text and pressed OK.
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto* edit = new QPlainTextEdit(text, &dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    dialog.resize(400, 220);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return edit->toPlainText();
}

// An invalid colour stands for "none" and is drawn as a fully transparent square.
QIcon swatch(const QColor& color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(color.isValid() ? color : Qt::transparent);
    return QIcon(pixmap);
}

}  // namespace

// Sets up an empty grid; rows appear with the first rebuild. The document is kept by reference and
// must outlive the widget. Its changed signal also covers undo and redo, so the grid follows those
// too. A change of selection or section is not connected here: the owner has to call setTarget for
// it.
DesignProperties::DesignProperties(DesignDocument& document, QWidget* parent)
    : QWidget(parent), doc_(document) {
    setObjectName(QStringLiteral("dsgProperties"));
    lblObject = new QLabel(this);
    lblObject->setObjectName(QStringLiteral("lblObject"));
    lblObject->setWordWrap(true);
    QFont bold = lblObject->font();
    bold.setBold(true);
    lblObject->setFont(bold);
    tblProperties = new QTableWidget(0, 2, this);
    tblProperties->setObjectName(QStringLiteral("tblProperties"));
    tblProperties->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    tblProperties->horizontalHeader()->setStretchLastSection(true);
    tblProperties->verticalHeader()->hide();
    // The table only lays out the rows. Values are edited in the widgets placed in the second
    // column, so the cells' own selection and editing are switched off.
    tblProperties->setSelectionMode(QAbstractItemView::NoSelection);
    tblProperties->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(lblObject);
    layout->addWidget(tblProperties, 1);
    connect(&doc_, &DesignDocument::changed, this, &DesignProperties::rebuild);
}

// The functions are stored and called again whenever a combo box for a pipeline or field is built,
// so whatever they refer to must live as long as this widget. Either may be empty; the combo boxes
// then offer just a blank entry and the present value.
void DesignProperties::setFieldSource(std::function<QStringList()> pipelines,
                                      std::function<QStringList(const QString&)> fields) {
    pipelines_ = std::move(pipelines);
    fields_ = std::move(fields);
    rebuild();
}

// The target is not checked here; rebuild replaces a component or band target that the document no
// longer has.
void DesignProperties::setTarget(const DesignTarget& target) {
    target_ = target;
    rebuild();
}

QStringList DesignProperties::labels() const {
    QStringList list;
    for (const DesignProperty& p : properties_) {
        list << p.label;
    }
    return list;
}

// Returns the value as the property holds it, not as the grid shows it: a length in millimetres
// even when the report is set to inches, and an enum choice as its index. An unknown label gives
// an invalid QVariant.
QVariant DesignProperties::value(const QString& label) const {
    for (const DesignProperty& p : properties_) {
        if (p.label == label) {
            return p.get(doc_.layout());
        }
    }
    return QVariant();
}

// Applies a value by label, in the same form value returns it. False means that the label is not
// in the current list or that a rename was refused. For other properties true means the change was
// passed on; the document makes no history step if the layout comes out as it was.
bool DesignProperties::setValue(const QString& label, const QVariant& value) {
    for (const DesignProperty& p : properties_) {
        if (p.label != label) {
            continue;
        }
        if (p.type == T::Name) {
            const QString name = value.toString().trimmed();
            if (!doc_.rename(target_.name, name)) {
                emit refused(
                    name.isEmpty()
                        ? QStringLiteral("A component needs a name.")
                        : QStringLiteral("Another component is named \"%1\" already.").arg(name));
                // Puts the present name back into the editor, which still holds the refused text.
                rebuild();
                return false;
            }
            target_.name = name;
            rebuild();
            return true;
        }
        // The changed signal raised by the edit can run rebuild, which replaces properties_ and
        // leaves p and the loop's iterators dangling. That is why the method returns straight
        // afterwards and touches neither again.
        doc_.change(QStringLiteral("Change %1").arg(label), [&](Layout& l) { p.set(l, value); });
        return true;
    }
    return false;
}

// Brings the heading, the list and the editors in line with the document. The flag makes a nested
// call return at once, so the table is not rebuilt while it is being filled.
void DesignProperties::rebuild() {
    if (rebuilding_) {
        return;
    }
    rebuilding_ = true;
    // These checks must come before the switch, which dereferences the component and indexes the
    // bands without testing them. A component or band that was deleted, or removed by an undo,
    // falls back to a default target.
    if (target_.kind == DesignTarget::Kind::Component && doc_.component(target_.name) == nullptr) {
        target_ = DesignTarget();
    }
    if (target_.kind == DesignTarget::Kind::Band && doc_.bandAt(target_.band) == nullptr) {
        target_ = DesignTarget();
    }
    switch (target_.kind) {
        case DesignTarget::Kind::Report:
            lblObject->setText(QStringLiteral("Report"));
            break;
        case DesignTarget::Kind::Section:
            lblObject->setText(QStringLiteral("Sub-report %1").arg(target_.name));
            break;
        case DesignTarget::Kind::Band:
            lblObject->setText(doc_.bands()[target_.band].title);
            break;
        case DesignTarget::Kind::Component:
            lblObject->setText(QStringLiteral("%1: %2").arg(
                componentKindTitle(doc_.component(target_.name)->kind()), target_.name));
            break;
    }
    properties_ = designProperties(doc_, target_);
    tblProperties->clearContents();
    tblProperties->setRowCount(int(properties_.size()));
    for (int row = 0; row < int(properties_.size()); ++row) {
        auto* label = new QTableWidgetItem(properties_[row].label);
        tblProperties->setItem(row, 0, label);
        // The table takes ownership of the editor, and an editor already in that cell is
        // discarded. One of those may be the sender of the very signal that led here, which is why
        // commit defers its work.
        tblProperties->setCellWidget(row, 1, editorFor(row, properties_[row]));
    }
    tblProperties->resizeColumnToContents(0);
    tblProperties->resizeRowsToContents();
    rebuilding_ = false;
}

// Makes the widget for one value. Each case fills the widget before connecting its signal, so that
// setting the initial value does not count as an edit. The value v is captured as it was at build
// time, and the text and integer editors compare against it to notice a real change.
QWidget* DesignProperties::editorFor(int row, const DesignProperty& p) {
    const QVariant v = p.get(doc_.layout());
    const QString label = p.label;
    // The label is copied, as p belongs to a list that the next rebuild replaces. With this as the
    // context object, Qt drops a waiting call if the grid is destroyed first.
    const auto commit = [this, label](const QVariant& value) {
        // After the edit's own signal has returned: the grid is rebuilt.
        QMetaObject::invokeMethod(
            this, [this, label, value] { setValue(label, value); }, Qt::QueuedConnection);
    };
    // Every property type needs a case below: the pointer is used after the switch without a test.
    QWidget* editor = nullptr;
    switch (p.type) {
        case T::Text:
        case T::Name: {
            auto* e = new QLineEdit(v.toString());
            // editingFinished also comes when the field merely loses focus, so the text is
            // compared first and tabbing through the grid makes no edits.
            connect(e, &QLineEdit::editingFinished, e, [e, v, commit] {
                if (e->text() != v.toString()) {
                    commit(e->text());
                }
            });
            editor = e;
            break;
        }
        case T::LongText: {
            auto* e = new QToolButton;
            // Only this copy is altered for display: line breaks become a return arrow and the
            // text is cut to 40 characters. The dialog is given the full text from v.
            QString shown = v.toString();
            shown.replace(QLatin1Char('\n'), QChar(0x21b5));
            e->setText(shown.isEmpty() ? QStringLiteral("Edit...") : shown.left(40));
            e->setToolTip(QStringLiteral("Click to edit the text"));
            connect(e, &QToolButton::clicked, e, [this, label, v, commit] {
                const std::optional<QString> text = editText(this, label, v.toString());
                if (text && *text != v.toString()) {
                    commit(*text);
                }
            });
            editor = e;
            break;
        }
        case T::Length: {
            auto* e = new widgets::NumberSpinBox;
            // The factor is fixed when the editor is made and captured for the way back. In
            // inches, 50.8 mm is shown as 50.8 / 25.4 = 2.000, and typing 2.5 commits 2.5 * 25.4 =
            // 63.5 mm. A change of units is an edit of the layout, so the following rebuild makes
            // new editors with the new factor.
            const double factor = unitFactor(doc_.layout());
            e->setDecimals(factor > 1 ? 3 : 2);
            e->setRange(-1000, 5000 / factor);
            e->setSingleStep(factor > 1 ? 0.05 : 1);
            e->setSuffix(factor > 1 ? QStringLiteral(" in") : QStringLiteral(" mm"));
            e->setValue(v.toDouble() / factor);
            connect(e, &QDoubleSpinBox::editingFinished, e, [e, factor, v, commit] {
                if (std::abs(e->value() * factor - v.toDouble()) > 1e-6) {
                    commit(e->value() * factor);
                }
            });
            editor = e;
            break;
        }
        case T::Integer: {
            auto* e = new widgets::WholeSpinBox;
            // The limits come from the property, so an Integer property has to set minimum and
            // maximum; here these are 1 to 50 for columns and 1 to 9999 for copies.
            e->setRange(p.minimum, p.maximum);
            e->setValue(v.toInt());
            connect(e, &QSpinBox::editingFinished, e, [e, v, commit] {
                if (e->value() != v.toInt()) {
                    commit(e->value());
                }
            });
            editor = e;
            break;
        }
        case T::Number: {
            auto* e = new widgets::NumberSpinBox;
            e->setRange(0, 1000);
            e->setValue(v.toDouble());
            connect(e, &QDoubleSpinBox::editingFinished, e, [e, commit] { commit(e->value()); });
            editor = e;
            break;
        }
        case T::Flag: {
            auto* e = new QCheckBox;
            e->setChecked(v.toBool());
            // Connected after setChecked, because toggled is also emitted when the state is set by
            // code; the other way round, building the grid would commit the value just read.
            connect(e, &QCheckBox::toggled, e, [commit](bool on) { commit(on); });
            editor = e;
            break;
        }
        case T::Choice:
        case T::Pipeline:
        case T::Field: {
            auto* e = new QComboBox;
            QStringList items = p.choices;
            if (p.type == T::Pipeline) {
                // The blank first entry lets the user clear the pipeline; the field list below
                // gets one for the same reason.
                items = QStringList{QString()} + (pipelines_ ? pipelines_() : QStringList());
            } else if (p.type == T::Field) {
                const QString pipeline = p.pipelineOf ? p.pipelineOf(doc_.layout()) : QString();
                items = fields_ ? fields_(pipeline) : QStringList();
                items.prepend(QString());
            }
            // A choice backed by an enum arrives as an int and is handled by position; Reset
            // Group, pipelines and fields arrive as text and are handled by name. The distinction
            // must be the same for selecting and committing, or a text property would receive a
            // number.
            const bool byIndex = p.type == T::Choice && v.typeId() == QMetaType::Int;
            if (!byIndex && !items.contains(v.toString())) {
                items << v.toString();  // a name the report no longer offers stays shown
            }
            e->addItems(items);
            e->setCurrentIndex(byIndex ? v.toInt() : int(items.indexOf(v.toString())));
            // activated reports the user's choice alone, unlike currentIndexChanged, which also
            // follows changes made by code. It fires even when the same entry is picked again; the
            // document then finds the layout unchanged and makes no step.
            connect(e, &QComboBox::activated, e, [e, byIndex, commit](int index) {
                commit(byIndex ? QVariant(index) : QVariant(e->itemText(index)));
            });
            editor = e;
            break;
        }
        case T::Color: {
            auto* e = new QToolButton;
            const QColor color = v.value<QColor>();
            e->setIcon(swatch(color));
            e->setText(color.isValid() ? color.name() : QStringLiteral("none"));
            e->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            e->setPopupMode(QToolButton::InstantPopup);
            auto* menu = new QMenu(e);
            menu->addAction(QStringLiteral("Choose..."), e, [this, e, color, commit] {
                const QColor chosen = QColorDialog::getColor(color.isValid() ? color : Qt::white,
                                                             this, QStringLiteral("Colour"));
                // A cancelled colour dialog returns an invalid colour, which is also how "none" is
                // stored. It must be ignored here, or Cancel would clear the colour; clearing has
                // its own menu entry.
                if (chosen.isValid()) {
                    commit(chosen);
                }
                (void)e;
            });
            menu->addAction(QStringLiteral("None"), e, [commit] { commit(QColor()); });
            e->setMenu(menu);
            editor = e;
            break;
        }
        case T::Font: {
            auto* e = new QToolButton;
            const QFont font = v.value<QFont>();
            e->setText(QStringLiteral("%1, %2 pt%3")
                           .arg(font.family())
                           .arg(font.pointSizeF())
                           .arg(font.bold() ? QStringLiteral(", bold") : QString()));
            connect(e, &QToolButton::clicked, e, [this, font, commit] {
                bool ok = false;
                const QFont chosen = QFontDialog::getFont(&ok, font, this, QStringLiteral("Font"));
                // Cancelling still returns a font, namely the initial one, so ok is what tells
                // whether the user accepted.
                if (ok) {
                    commit(chosen);
                }
            });
            editor = e;
            break;
        }
        case T::Picture: {
            auto* e = new QToolButton;
            const QImage image = v.value<QImage>();
            e->setText(
                image.isNull()
                    ? QStringLiteral("(none) Load...")
                    : QStringLiteral("%1 x %2 Load...").arg(image.width()).arg(image.height()));
            connect(e, &QToolButton::clicked, e, [this, commit] {
                QStringList patterns;
                // The file filter is made from the formats this Qt installation can read, so it
                // grows with the image plugins present.
                for (const QByteArray& format : QImageReader::supportedImageFormats()) {
                    patterns << QStringLiteral("*.") + QString::fromLatin1(format);
                }
                const QString path = QFileDialog::getOpenFileName(
                    this, QStringLiteral("Picture"),
                    os::dialogFolder(
                        {QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)}),
                    QStringLiteral("Pictures (%1)").arg(patterns.join(QLatin1Char(' '))));
                if (path.isEmpty()) {
                    return;
                }
                const QImage loaded(path);
                // The extension does not prove the content: a damaged or misnamed file loads as a
                // null image. It is reported through refused and the present picture stays. On
                // success the image itself goes into the layout, not the path.
                if (loaded.isNull()) {
                    emit refused(
                        QStringLiteral("%1 is not a picture that can be shown.").arg(path));
                    return;
                }
                commit(loaded);
            });
            editor = e;
            break;
        }
        case T::Table: {
            auto* e = new QToolButton;
            e->setText(QStringLiteral("%1 row(s) Edit...").arg(v.toList().size()));
            connect(e, &QToolButton::clicked, e, [this, label, p, v, commit] {
                const QVariant rows = editRows(this, label, p.choices, v);
                // Tests for cancel, not for emptiness: a table emptied on purpose is a valid list
                // and is committed.
                if (rows.isValid()) {
                    commit(rows);
                }
            });
            editor = e;
            break;
        }
    }
    // The name holds the row, so the same property may have another number when a different target
    // is shown.
    editor->setObjectName(QStringLiteral("edProperty%1").arg(row));
    // The long text editor set its own hint above and keeps it; the others show their label.
    editor->setToolTip(editor->toolTip().isEmpty() ? label : editor->toolTip());
    return editor;
}

}  // namespace report
