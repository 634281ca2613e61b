/*
 * Builds, copies and searches the tree that describes a report: a section holds bands, bands hold
 * components and child bands, and a subreport component holds a section again. Copies are deep, so
 * one can be edited without touching its source. The add methods create a component, fill in its
 * basic settings and return a reference for the rest. The walks over the tree and the layout-wide
 * lookups rest on one list of bands in print order, and go down into subreports.
 */
#include "platform/report/report_layout.h"

namespace report {

// The paper is stored upright, in millimetres, whatever the orientation; turning it here as well
// would swap the sides twice.
PageSetup PageSetup::a4(Orientation orientation) {
    PageSetup p;
    p.paperName = QStringLiteral("A4");
    p.paperWidth = 210.0;
    p.paperHeight = 297.0;
    p.orientation = orientation;
    return p;
}

PageSetup PageSetup::letter(Orientation orientation) {
    PageSetup p;
    p.paperName = QStringLiteral("Letter");
    p.paperWidth = inches(8.5);
    p.paperHeight = inches(11.0);
    p.orientation = orientation;
    return p;
}

// Landscape swaps the sides at reading time, so A4 then reports 297 by 210 and a change of
// orientation needs no other update.
double PageSetup::pageWidth() const {
    return orientation == Orientation::Portrait ? paperWidth : paperHeight;
}

double PageSetup::pageHeight() const {
    return orientation == Orientation::Portrait ? paperHeight : paperWidth;
}

void PageSetup::setMargins(double left, double top, double right, double bottom) {
    marginLeft = left;
    marginTop = top;
    marginRight = right;
    marginBottom = bottom;
}

// Calc and CrossTab answer false although they carry a pipeline name too, so a search for the
// pipelines in use can't rely on this alone.
bool Component::isDataAware() const {
    switch (kind_) {
        case ComponentKind::DBText:
        case ComponentKind::DBMemo:
        case ComponentKind::DBImage:
        case ComponentKind::DBBarcode:
            return true;
        default:
            return false;
    }
}

// These are the kinds that the add methods build as TextComponent, so the two must change
// together. Because of the default branch, a forgotten kind counts as not text without a compiler
// warning.
bool Component::isText() const {
    switch (kind_) {
        case ComponentKind::Label:
        case ComponentKind::DBText:
        case ComponentKind::Memo:
        case ComponentKind::DBMemo:
        case ComponentKind::SystemValue:
        case ComponentKind::Calc:
        case ComponentKind::Variable:
            return true;
        default:
            return false;
    }
}

void Component::setRect(const QRectF& r) {
    left = r.left();
    top = r.top();
    width = r.width();
    height = r.height();
}

TextComponent::TextComponent(ComponentKind kind) : Component(kind) {
    if (kind == ComponentKind::Memo || kind == ComponentKind::DBMemo) {
        wordWrap = true;
        stretch = true;
    }
}

// Copies through the concrete type, so the derived fields survive when the caller holds only a
// Component. A class derived from this one needs its own clone(), or its added fields would be
// lost.
std::unique_ptr<Component> TextComponent::clone() const {
    return std::make_unique<TextComponent>(*this);
}

std::unique_ptr<Component> ShapeComponent::clone() const {
    return std::make_unique<ShapeComponent>(*this);
}

std::unique_ptr<Component> LineComponent::clone() const {
    return std::make_unique<LineComponent>(*this);
}

ImageComponent::ImageComponent(ComponentKind kind) : Component(kind) {}

std::unique_ptr<Component> ImageComponent::clone() const {
    return std::make_unique<ImageComponent>(*this);
}

BarcodeComponent::BarcodeComponent(ComponentKind kind) : Component(kind) {}

std::unique_ptr<Component> BarcodeComponent::clone() const {
    return std::make_unique<BarcodeComponent>(*this);
}

SubReportComponent::SubReportComponent()
    : Component(ComponentKind::SubReport), section_(std::make_unique<Section>()) {}

// A unique_ptr can't be copied, so the inner section is duplicated. That runs through Band's copy
// constructor and clone() again, which carries nested subreports along. The other section must not
// be null.
SubReportComponent::SubReportComponent(const SubReportComponent& other)
    : Component(other), section_(std::make_unique<Section>(*other.section_)) {}

SubReportComponent::~SubReportComponent() = default;

std::unique_ptr<Component> SubReportComponent::clone() const {
    return std::make_unique<SubReportComponent>(*this);
}

std::unique_ptr<Component> CrossTabComponent::clone() const {
    return std::make_unique<CrossTabComponent>(*this);
}

QString aggregateName(Aggregate aggregate) {
    switch (aggregate) {
        case Aggregate::Sum:
            return QStringLiteral("Sum");
        case Aggregate::Count:
            return QStringLiteral("Count");
        case Aggregate::Min:
            return QStringLiteral("Min");
        case Aggregate::Max:
            return QStringLiteral("Max");
        case Aggregate::Average:
            return QStringLiteral("Average");
    }
    return QString();
}

// A caption that was set wins; otherwise Sum over the field Amount gives "Sum of Amount". An index
// outside the list gives an empty string.
QString CrossTabComponent::valueCaption(int valueIndex) const {
    if (valueIndex < 0 || valueIndex >= int(values.size())) {
        return QString();
    }
    const CrossTabValue& v = values[valueIndex];
    if (!v.caption.isEmpty()) {
        return v.caption;
    }
    return aggregateName(v.aggregate) + QStringLiteral(" of ") + v.field;
}

// Written out because the components are held by unique_ptr. The plain fields are listed by hand,
// so a field added to Band must be added here too, or copies silently get its default. The
// children are copied through this same constructor.
Band::Band(const Band& other)
    : kind(other.kind),
      name(other.name),
      height(other.height),
      visible(other.visible),
      copies(other.copies),
      children(other.children) {
    components.reserve(other.components.size());
    for (const auto& c : other.components) {
        components.push_back(c->clone());
    }
}

Band& Band::operator=(const Band& other) {
    if (this != &other) {
        // The copy is complete before this band changes, so an exception while cloning leaves the
        // band as it was. The move matters: assigning the copy as an lvalue would call this
        // operator again without end.
        Band copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Band::~Band() = default;

namespace {

// Names and places the component, then gives its ownership to the band. Callers go on to set
// fields through the returned reference, so it must refer to the component in the band. Duplicate
// names are not checked here.
template <class T>
T& addTo(Band& band, std::unique_ptr<T> c, const QString& name, const QRectF& rect) {
    c->name = name;
    c->setRect(rect);
    return band.add(std::move(c));
}

}  // namespace

TextComponent& Band::addLabel(const QString& name, const QString& text, const QRectF& rect) {
    auto& c = addTo(*this, std::make_unique<TextComponent>(ComponentKind::Label), name, rect);
    c.text = text;
    return c;
}

TextComponent& Band::addDBText(const QString& name, const QString& pipeline, const QString& field,
                               const QRectF& rect) {
    auto& c = addTo(*this, std::make_unique<TextComponent>(ComponentKind::DBText), name, rect);
    c.pipeline = pipeline;
    c.field = field;
    return c;
}

TextComponent& Band::addMemo(const QString& name, const QString& text, const QRectF& rect) {
    auto& c = addTo(*this, std::make_unique<TextComponent>(ComponentKind::Memo), name, rect);
    c.text = text;
    return c;
}

TextComponent& Band::addDBMemo(const QString& name, const QString& pipeline, const QString& field,
                               const QRectF& rect) {
    auto& c = addTo(*this, std::make_unique<TextComponent>(ComponentKind::DBMemo), name, rect);
    c.pipeline = pipeline;
    c.field = field;
    return c;
}

TextComponent& Band::addSystemValue(const QString& name, SystemValueKind kind, const QRectF& rect) {
    auto& c = addTo(*this, std::make_unique<TextComponent>(ComponentKind::SystemValue), name, rect);
    c.systemValue = kind;
    return c;
}

TextComponent& Band::addCalc(const QString& name, Aggregate function, const QString& pipeline,
                             const QString& field, const QRectF& rect) {
    auto& c = addTo(*this, std::make_unique<TextComponent>(ComponentKind::Calc), name, rect);
    c.function = function;
    c.pipeline = pipeline;
    c.field = field;
    return c;
}

TextComponent& Band::addVariable(const QString& name, const QRectF& rect) {
    return addTo(*this, std::make_unique<TextComponent>(ComponentKind::Variable), name, rect);
}

ShapeComponent& Band::addShape(const QString& name, ShapeKind shape, const QRectF& rect) {
    auto& c = addTo(*this, std::make_unique<ShapeComponent>(), name, rect);
    c.shape = shape;
    return c;
}

LineComponent& Band::addLine(const QString& name, LinePosition position, const QRectF& rect) {
    auto& c = addTo(*this, std::make_unique<LineComponent>(), name, rect);
    c.position = position;
    return c;
}

ImageComponent& Band::addImage(const QString& name, const QImage& image, const QRectF& rect) {
    auto& c = addTo(*this, std::make_unique<ImageComponent>(ComponentKind::Image), name, rect);
    c.image = image;
    return c;
}

ImageComponent& Band::addDBImage(const QString& name, const QString& pipeline, const QString& field,
                                 const QRectF& rect) {
    auto& c = addTo(*this, std::make_unique<ImageComponent>(ComponentKind::DBImage), name, rect);
    c.pipeline = pipeline;
    c.field = field;
    return c;
}

BarcodeComponent& Band::addBarcode(const QString& name, BarcodeSymbology symbology,
                                   const QString& data, const QRectF& rect) {
    auto& c = addTo(*this, std::make_unique<BarcodeComponent>(ComponentKind::Barcode), name, rect);
    c.symbology = symbology;
    c.data = data;
    return c;
}

BarcodeComponent& Band::addDBBarcode(const QString& name, BarcodeSymbology symbology,
                                     const QString& pipeline, const QString& field,
                                     const QRectF& rect) {
    auto& c =
        addTo(*this, std::make_unique<BarcodeComponent>(ComponentKind::DBBarcode), name, rect);
    c.symbology = symbology;
    c.pipeline = pipeline;
    c.field = field;
    return c;
}

// The pipeline goes into the section inside the component, not onto the component itself.
SubReportComponent& Band::addSubReport(const QString& name, const QString& pipeline,
                                       const QRectF& rect) {
    auto& c = addTo(*this, std::make_unique<SubReportComponent>(), name, rect);
    c.section().pipeline = pipeline;
    return c;
}

CrossTabComponent& Band::addCrossTab(const QString& name, const QString& pipeline,
                                     const QRectF& rect) {
    auto& c = addTo(*this, std::make_unique<CrossTabComponent>(), name, rect);
    c.pipeline = pipeline;
    c.captionFont.bold = true;
    return c;
}

Band& Band::addChild(const QString& childName, double childHeight) {
    children.emplace_back(BandKind::Child, childHeight);
    children.back().name = childName;
    return children.back();
}

// Looks at this band's own components, not at child bands or subreports. The first match wins, and
// the band keeps ownership of it.
Component* Band::component(const QString& componentName) const {
    for (const auto& c : components) {
        if (c->name == componentName) {
            return c.get();
        }
    }
    return nullptr;
}

// h counts only when the band is created: ensureTitle(10) followed by ensureTitle(20) leaves the
// height at 10. The other ensure methods work alike.
Band& Section::ensureTitle(double h) {
    if (!title) {
        title.emplace(BandKind::Title, h);
    }
    return *title;
}

Band& Section::ensurePageHeader(double h) {
    if (!pageHeader) {
        pageHeader.emplace(BandKind::PageHeader, h);
    }
    return *pageHeader;
}

Band& Section::ensureSummary(double h) {
    if (!summary) {
        summary.emplace(BandKind::Summary, h);
    }
    return *summary;
}

Band& Section::ensurePageFooter(double h) {
    if (!pageFooter) {
        pageFooter.emplace(BandKind::PageFooter, h);
    }
    return *pageFooter;
}

// Groups are added from the outside in: bands() treats the first one as the outermost.
Group& Section::addGroup(const QString& groupName, const QString& breakField) {
    groups.emplace_back();
    groups.back().name = groupName;
    groups.back().breakField = breakField;
    return groups.back();
}

namespace {

// Goes depth first: A with children B and C, and D under B, gives A, B, D, C.
void collectWithChildren(Band& band, std::vector<Band*>& out) {
    out.push_back(&band);
    for (Band& child : band.children) {
        collectWithChildren(child, out);
    }
}

}  // namespace

// The pointers lead into the section itself, so adding or removing bands or groups can leave them
// dangling. Bands that are not visible are listed too.
std::vector<Band*> Section::bands() {
    std::vector<Band*> out;
    if (title) {
        collectWithChildren(*title, out);
    }
    if (pageHeader) {
        collectWithChildren(*pageHeader, out);
    }
    for (Group& g : groups) {
        collectWithChildren(g.header, out);
    }
    collectWithChildren(detail, out);
    // Footers run backwards so that groups nest: A and B give header A, header B, detail, footer
    // B, footer A.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        collectWithChildren(it->footer, out);
    }
    if (summary) {
        collectWithChildren(*summary, out);
    }
    if (pageFooter) {
        collectWithChildren(*pageFooter, out);
    }
    return out;
}

// The cast lets both versions share one order; it relies on the other version changing nothing.
std::vector<const Band*> Section::bands() const {
    auto bands = const_cast<Section*>(this)->bands();
    return std::vector<const Band*>(bands.begin(), bands.end());
}

void forEachBand(const Section& section, const std::function<void(const Section&, Band&)>& fn) {
    // The list is fixed before the first call, so fn may change a band but must not add or remove
    // bands of this section. It runs for a band before that band's subreports are entered.
    for (Band* band : const_cast<Section&>(section).bands()) {
        fn(section, *band);
        for (const auto& c : band->components) {
            if (c->kind() == ComponentKind::SubReport) {
                forEachBand(static_cast<const SubReportComponent&>(*c).section(), fn);
            }
        }
    }
}

void forEachComponent(const Section& section,
                      const std::function<void(const Section&, const Band&, Component&)>& fn) {
    for (Band* band : const_cast<Section&>(section).bands()) {
        // fn must not add or remove components of this band, since the loop is running over them.
        // A subreport is itself passed to fn before its contents.
        for (const auto& c : band->components) {
            fn(section, *band, *c);
            if (c->kind() == ComponentKind::SubReport) {
                forEachComponent(static_cast<const SubReportComponent&>(*c).section(), fn);
            }
        }
    }
}

Component* Layout::component(const QString& componentName) const {
    Component* found = nullptr;
    // The walk can't be stopped early, so the test on found keeps the first match; without it, a
    // later duplicate would win.
    forEachComponent(body, [&](const Section&, const Band&, Component& c) {
        if (!found && c.name == componentName) {
            found = &c;
        }
    });
    return found;
}

Band* Layout::band(const QString& bandName) const {
    Band* found = nullptr;
    forEachBand(body, [&](const Section&, Band& b) {
        if (!found && b.name == bandName) {
            found = &b;
        }
    });
    return found;
}

namespace {

// Tries the section's own groups before the subreports, so an outer group wins over an inner one
// of the same name. Each subreport is then searched to its full depth before the next.
Group* findGroup(const Section& section, const QString& name) {
    for (const Group& g : section.groups) {
        if (g.name == name) {
            return const_cast<Group*>(&g);
        }
    }
    for (const Band* band : section.bands()) {
        for (const auto& c : band->components) {
            if (c->kind() == ComponentKind::SubReport) {
                if (Group* g =
                        findGroup(static_cast<const SubReportComponent&>(*c).section(), name)) {
                    return g;
                }
            }
        }
    }
    return nullptr;
}

}  // namespace

Group* Layout::group(const QString& groupName) const {
    return findGroup(body, groupName);
}

}  // namespace report
