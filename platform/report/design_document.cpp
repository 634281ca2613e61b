/*
 * Holds the report layout being designed, together with the section shown, the selection and the
 * undo history. An edit runs in change() on a copy of the layout and becomes a step on the undo
 * stack; pushing the step calls redo(), and restore() then puts the copy in place and emits the
 * signals. Bands are addressed by their index in designBands() and components by name, because
 * pointers into one copy of the layout mean nothing in the next. The section shown is kept as a
 * sub-report's name, empty for the main body.
 */
#include "platform/report/design_document.h"

#include "platform/report/layout_json.h"

#include <QUndoCommand>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// The title is what the user reads; the prefix starts the names of new components, so a new DBText
// is titled "Data Field" but named "DBText1".
struct KindInfo {
    ComponentKind kind;
    const char* title;
    const char* namePrefix;
};

// The order of the rows is the order componentKinds() returns. A new kind needs a row here and a
// case in makeComponent().
const KindInfo kKinds[] = {
    {ComponentKind::Label, "Label", "Label"},
    {ComponentKind::DBText, "Data Field", "DBText"},
    {ComponentKind::Memo, "Memo", "Memo"},
    {ComponentKind::DBMemo, "Data Memo", "DBMemo"},
    {ComponentKind::SystemValue, "System Value", "SystemValue"},
    {ComponentKind::Calc, "Calculated Value", "Calc"},
    {ComponentKind::Variable, "Variable", "Variable"},
    {ComponentKind::Shape, "Shape", "Shape"},
    {ComponentKind::Line, "Line", "Line"},
    {ComponentKind::Image, "Picture", "Image"},
    {ComponentKind::DBImage, "Data Picture", "DBImage"},
    {ComponentKind::Barcode, "Barcode", "Barcode"},
    {ComponentKind::DBBarcode, "Data Barcode", "DBBarcode"},
    {ComponentKind::SubReport, "Sub-Report", "SubReport"},
    {ComponentKind::CrossTab, "Cross-Tab", "CrossTab"},
};

const KindInfo& info(ComponentKind kind) {
    for (const KindInfo& k : kKinds) {
        if (k.kind == kind) {
            return k;
        }
    }
    // A kind without a row takes the title and the prefix of the first one, Label, so callers
    // always get a valid reference.
    return kKinds[0];
}

// Puts a band in the list and then its children, depth first, so a child comes right after its
// parent and before the parent's next sibling. Numbers start again under each parent: "Detail -
// Child 1", then "Detail - Child 1 - Child 1" for a child of that child. Children carry the group
// of their parent.
void addBand(std::vector<DesignBand>& out, Band& band, const QString& title, Group* group) {
    out.push_back({&band, title, group});
    int n = 0;
    for (Band& child : band.children) {
        addBand(out, child, title + QStringLiteral(" - Child %1").arg(++n), group);
    }
}

// The band of a section holding a component, and its position there.
std::pair<Band*, int> locate(Section& section, const QString& name) {
    // Only the bands of this section are searched, not the sections of sub-reports in it. The
    // position found holds only until the band's component list changes, so the loops that move or
    // erase components call this afresh for each name.
    for (const DesignBand& b : designBands(section)) {
        for (int i = 0; i < int(b.band->components.size()); ++i) {
            if (b.band->components[i]->name == name) {
                return {b.band, i};
            }
        }
    }
    return {nullptr, -1};
}

// Searches depth first through nested sub-reports and returns the section of the one with this
// name, or null. The name is checked before going inside, so an outer sub-report wins over one it
// contains.
Section* findSubSection(Section& section, const QString& name) {
    for (const DesignBand& b : designBands(section)) {
        for (const auto& c : b.band->components) {
            if (c->kind() != ComponentKind::SubReport) {
                continue;
            }
            auto& sub = static_cast<SubReportComponent&>(*c);
            if (c->name == name) {
                return &sub.section();
            }
            if (Section* inner = findSubSection(sub.section(), name)) {
                return inner;
            }
        }
    }
    return nullptr;
}

}  // namespace

// The index of a band in this list is the band index used by insert(), place() and paste(). It
// depends on which optional bands exist: with a title and one group, the title is 0, the group
// header 1, the detail 2 and the group footer 3. The entries point into the section passed in, so
// the list is of no use for another copy of the layout.
std::vector<DesignBand> designBands(Section& s) {
    std::vector<DesignBand> out;
    if (s.title) {
        addBand(out, *s.title, QStringLiteral("Title"), nullptr);
    }
    if (s.pageHeader) {
        addBand(out, *s.pageHeader, QStringLiteral("Page Header"), nullptr);
    }
    for (Group& g : s.groups) {
        addBand(out, g.header, QStringLiteral("Group Header: ") + g.name, &g);
    }
    addBand(out, s.detail, QStringLiteral("Detail"), nullptr);
    // Footers run backwards because groups nest: groups A and B give header A, header B, detail,
    // footer B, footer A.
    for (auto it = s.groups.rbegin(); it != s.groups.rend(); ++it) {
        addBand(out, it->footer, QStringLiteral("Group Footer: ") + it->name, &*it);
    }
    if (s.summary) {
        addBand(out, *s.summary, QStringLiteral("Summary"), nullptr);
    }
    if (s.pageFooter) {
        addBand(out, *s.pageFooter, QStringLiteral("Page Footer"), nullptr);
    }
    return out;
}

QString componentKindTitle(ComponentKind kind) {
    return QString::fromLatin1(info(kind).title);
}

// The list is built from the table on the first call and shared afterwards, so the reference stays
// valid.
const std::vector<ComponentKind>& componentKinds() {
    static const std::vector<ComponentKind> kinds = [] {
        std::vector<ComponentKind> list;
        for (const KindInfo& k : kKinds) {
            list.push_back(k.kind);
        }
        return list;
    }();
    return kinds;
}

// Makes a component with no name set here and no link to a pipeline; insert() fills in the name,
// the rectangle and the field. A kind without a case leaves the pointer null.
std::unique_ptr<Component> makeComponent(ComponentKind kind) {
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
            // The kinds with fixed text start with their title as text, so that a new one shows
            // something on the canvas; the other text kinds are left as constructed.
            if (kind == ComponentKind::Label || kind == ComponentKind::Memo) {
                t->text = componentKindTitle(kind);
            }
            c = std::move(t);
            break;
        }
        case ComponentKind::Shape:
            c = std::make_unique<ShapeComponent>();
            break;
        case ComponentKind::Line:
            c = std::make_unique<LineComponent>();
            break;
        case ComponentKind::Image:
        case ComponentKind::DBImage:
            c = std::make_unique<ImageComponent>(kind);
            break;
        case ComponentKind::Barcode:
        case ComponentKind::DBBarcode: {
            auto b = std::make_unique<BarcodeComponent>(kind);
            if (kind == ComponentKind::Barcode) {
                b->data = QStringLiteral("12345678");
            }
            c = std::move(b);
            break;
        }
        case ComponentKind::SubReport:
            c = std::make_unique<SubReportComponent>();
            break;
        case ComponentKind::CrossTab:
            c = std::make_unique<CrossTabComponent>();
            break;
    }
    return c;
}

// ---------------------------------------------------------------- history

// One step of the history: the layout and the selection before and after.
class SnapshotCommand : public QUndoCommand {
  public:
    SnapshotCommand(DesignDocument& doc, const QString& text, Layout before, Layout after,
                    QStringList selectedBefore, QStringList selectedAfter)
        : QUndoCommand(text),
          doc_(doc),
          before_(std::move(before)),
          after_(std::move(after)),
          selectedBefore_(std::move(selectedBefore)),
          selectedAfter_(std::move(selectedAfter)) {}

    void undo() override { doc_.restore(before_, selectedBefore_); }
    void redo() override { doc_.restore(after_, selectedAfter_); }

  private:
    DesignDocument& doc_;
    // Both layouts are complete copies, so undoing or redoing a step needs nothing from its
    // neighbours, at the price of two layouts in memory for each step.
    Layout before_;
    Layout after_;
    QStringList selectedBefore_;
    QStringList selectedAfter_;
};

DesignDocument::DesignDocument(QObject* parent) : QObject(parent) {
    // The stack updates its clean state only after undo() or redo() has returned, which is later
    // than the changed() sent by restore(). Passing cleanChanged on lets listeners that follow the
    // clean state look again, also when the stack is marked clean without any edit.
    connect(&undo_, &QUndoStack::cleanChanged, this, &DesignDocument::changed);
}

DesignDocument::~DesignDocument() {
    // The commands refer to this document; nobody hears of their going.
    undo_.blockSignals(true);
    blockSignals(true);
    undo_.clear();
}

// Replaces the layout without making a step. The history goes first, since its steps would bring
// back the former layout, and the section and selection are reset because their names belong to
// that layout too.
void DesignDocument::setLayout(const Layout& layout) {
    undo_.clear();
    layout_ = layout;
    sectionName_.clear();
    selection_.clear();
    undo_.setClean();
    emit sectionChanged();
    emit selectionChanged();
    emit changed();
}

// Takes the layout as a parameter so that an edit can find the shown section in the copy it works
// on, just as section() finds it in the current layout. When no sub-report has the stored name,
// the main body is used, so the result is never null.
Section* DesignDocument::sectionIn(Layout& layout) const {
    if (sectionName_.isEmpty()) {
        return &layout.body;
    }
    Section* s = findSubSection(layout.body, sectionName_);
    return s != nullptr ? s : &layout.body;
}

Section& DesignDocument::section() {
    return *sectionIn(layout_);
}

// A name no sub-report has leads to the main body. The selection is dropped because it only holds
// names from the section shown. This is a change of view and makes no undo step.
void DesignDocument::showSection(const QString& subReportName) {
    sectionName_ = findSubSection(layout_.body, subReportName) ? subReportName : QString();
    selection_.clear();
    emit sectionChanged();
    emit selectionChanged();
}

QStringList DesignDocument::subReportNames() const {
    QStringList names;
    forEachComponent(layout_.body, [&names](const Section&, const Band&, Component& c) {
        if (c.kind() == ComponentKind::SubReport) {
            names << c.name;
        }
    });
    return names;
}

// Drops duplicates and names that aren't in the section shown, but keeps the order given: the
// first name is the anchor for alignSelection() and sameSize(). The signal is sent only when the
// resulting list differs, which includes a different order.
void DesignDocument::select(const QStringList& names) {
    QStringList kept;
    for (const QString& n : names) {
        if (!kept.contains(n) && locate(section(), n).first != nullptr) {
            kept << n;
        }
    }
    if (kept != selection_) {
        selection_ = kept;
        emit selectionChanged();
    }
}

Band* DesignDocument::bandAt(int index) {
    const auto list = bands();
    return index >= 0 && index < int(list.size()) ? list[index].band : nullptr;
}

int DesignDocument::bandOf(const QString& componentName) {
    const auto list = bands();
    // For an unknown component this is null, which matches no entry of the list, so the result is
    // -1.
    const Band* band = locate(section(), componentName).first;
    for (int i = 0; i < int(list.size()); ++i) {
        if (list[i].band == band) {
            return i;
        }
    }
    return -1;
}

// Called by the history steps for undo and redo alike, and so also for each new edit. The whole
// layout is assigned anew; pointers to bands or components taken before must not be used
// afterwards.
void DesignDocument::restore(const Layout& layout, const QStringList& selection) {
    layout_ = layout;
    // The step may remove the sub-report being shown, for example by undoing its insertion; the
    // view then returns to the main body. This comes before the selection is filtered, because
    // section() depends on the name.
    if (!sectionName_.isEmpty() && findSubSection(layout_.body, sectionName_) == nullptr) {
        sectionName_.clear();
        emit sectionChanged();
    }
    selection_.clear();
    for (const QString& n : selection) {
        // A step doesn't record the section it was made in, so the names it kept may not be in the
        // section shown now; those are left out.
        if (locate(section(), n).first != nullptr) {
            selection_ << n;
        }
    }
    emit changed();
    emit selectionChanged();
}

// The edit must work only on the layout it is given, never on layout_, or the "before" state of
// the step would be wrong. Returns whether a step was made. Without a list in "after" the
// selection stays as it is.
bool DesignDocument::change(const QString& text, const std::function<void(Layout&)>& edit,
                            const std::optional<QStringList>& after) {
    Layout changed = layout_;
    edit(changed);
    // Comparing the JSON of both layouts keeps edits without effect, such as a move by zero, out
    // of the history. The requested selection is still applied then.
    if (layoutToJson(changed) == layoutToJson(layout_)) {
        if (after) {
            select(*after);
        }
        return false;
    }
    // push() calls redo() at once, and it is this call that makes the edited copy the current
    // layout.
    undo_.push(new SnapshotCommand(*this, text, layout_, std::move(changed), selection_,
                                   after.value_or(selection_)));
    return true;
}

// Takes the lowest free number, so gaps are filled: with Label1 and Label3 in use, the next is
// Label2.
QString DesignDocument::uniqueName(const QString& base) const {
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (layout_.component(name) == nullptr) {
            return name;
        }
    }
}

double DesignDocument::gridStep() const {
    return layout_.units == Units::Inches ? inches(0.1) : 2.0;
}

double DesignDocument::snap(double mm) const {
    if (!snapToGrid) {
        return mm;
    }
    const double step = gridStep();
    // Rounds to the nearest grid line, halves away from zero: with a step of 2, 5.2 / 2 = 2.6
    // becomes 3 and gives 6, and 5 gives 6 as well.
    return std::round(mm / step) * step;
}

QString DesignDocument::insert(ComponentKind kind, int bandIndex, const QRectF& rect,
                               const QString& pipeline, const QString& field) {
    if (bandAt(bandIndex) == nullptr) {
        return QString();
    }
    const QString name = uniqueName(QString::fromLatin1(info(kind).namePrefix));
    change(
        QStringLiteral("Insert %1").arg(componentKindTitle(kind)),
        [&](Layout& l) {
            std::unique_ptr<Component> c = makeComponent(kind);
            c->name = name;
            c->setRect(rect);
            if (auto* t = dynamic_cast<TextComponent*>(c.get())) {
                t->pipeline = pipeline;
                t->field = field;
            } else if (auto* im = dynamic_cast<ImageComponent*>(c.get())) {
                im->pipeline = pipeline;
                im->field = field;
            } else if (auto* b = dynamic_cast<BarcodeComponent*>(c.get())) {
                b->pipeline = pipeline;
                b->field = field;
            } else if (auto* x = dynamic_cast<CrossTabComponent*>(c.get())) {
                x->pipeline = pipeline;
            } else if (auto* s = dynamic_cast<SubReportComponent*>(c.get())) {
                s->section().pipeline = pipeline;
            }
            // The band is looked up by index in the copy; the one bandAt() found above belongs to
            // the current layout and only proved that the index exists.
            designBands(*sectionIn(l))[bandIndex].band->components.push_back(std::move(c));
        },
        QStringList{name});
    return name;
}

// Sets the rectangles of the named components and, when targetBand is a valid index, moves them to
// that band; with -1 each stays in its own. Rectangles are relative to the band the component ends
// up in. Everything is one undo step.
void DesignDocument::place(const std::map<QString, QRectF>& rects, int targetBand,
                           const QString& text) {
    change(text, [&](Layout& l) {
        Section& s = *sectionIn(l);
        const auto list = designBands(s);
        Band* target =
            targetBand >= 0 && targetBand < int(list.size()) ? list[targetBand].band : nullptr;
        for (const auto& [name, rect] : rects) {
            auto [band, index] = locate(s, name);
            if (band == nullptr) {
                continue;
            }
            band->components[index]->setRect(rect);
            if (target != nullptr && target != band) {
                // Moved components go to the end of the target's list in the order of the map,
                // that is, by name. The erase removes the emptied pointer left behind.
                target->components.push_back(std::move(band->components[index]));
                band->components.erase(band->components.begin() + index);
            }
        }
    });
}

void DesignDocument::moveSelection(double dx, double dy) {
    // The selection moves as one and stops where the first of its
    // components meets an edge of its band (the page's width across, the
    // band's height down): a step never takes one out of its band, where
    // it would print over the next band or off the page.
    const double width = layout_.page.printableWidth();
    double x = dx;
    double y = dy;
    std::map<QString, QRectF> rects;
    for (const QString& n : selection_) {
        const auto [band, index] = locate(section(), n);
        if (band == nullptr) {
            continue;
        }
        const QRectF r = band->components[std::size_t(index)]->rect();
        rects[n] = r;
        // Each component can only shorten the step, never lengthen or reverse it. With a width of
        // 190, a right edge at 188 cuts a step of 5 to 2 for the whole selection; a component
        // already past the edge gives 0, so it isn't pulled back.
        x = dx < 0 ? std::max(x, -std::max(0.0, r.left()))
                   : std::min(x, std::max(0.0, width - r.right()));
        y = dy < 0 ? std::max(y, -std::max(0.0, r.top()))
                   : std::min(y, std::max(0.0, band->height - r.bottom()));
    }
    for (auto& [name, rect] : rects) {
        rect.translate(x, y);
    }
    place(rects);
}

void DesignDocument::resizeSelection(double dw, double dh) {
    // Grown no further than its band's edges, as it moves.
    const double width = layout_.page.printableWidth();
    std::map<QString, QRectF> rects;
    for (const QString& n : selection_) {
        const auto [band, index] = locate(section(), n);
        if (band == nullptr) {
            continue;
        }
        QRectF r = band->components[std::size_t(index)]->rect();
        // Growth ends at the page's edge, but a component already beyond it keeps its size: with a
        // width of 190, a left edge at 150 and a width of 30, adding 20 gives min(50, max(30, 40))
        // = 40. Unlike a move, each component is limited on its own.
        const double w = std::min(r.width() + dw, std::max(r.width(), width - r.left()));
        const double h = std::min(r.height() + dh, std::max(r.height(), band->height - r.top()));
        r.setWidth(std::max(0.5, w));
        r.setHeight(std::max(0.5, h));
        rects[n] = r;
    }
    place(rects, -1, QStringLiteral("Resize"));
}

// Moves the others to the edge of the component selected first, keeping their sizes. Positions
// count from each component's own band, so Top and Bottom align within the bands and not across
// the page.
void DesignDocument::alignSelection(Edge edge) {
    if (selection_.size() < 2) {
        return;
    }
    const QRectF anchor = component(selection_.front())->rect();
    std::map<QString, QRectF> rects;
    for (const QString& n : selection_) {
        QRectF r = component(n)->rect();
        switch (edge) {
            case Edge::Left:
                r.moveLeft(anchor.left());
                break;
            case Edge::Right:
                r.moveRight(anchor.right());
                break;
            case Edge::Top:
                r.moveTop(anchor.top());
                break;
            case Edge::Bottom:
                r.moveBottom(anchor.bottom());
                break;
        }
        rects[n] = r;
    }
    place(rects, -1, QStringLiteral("Align"));
}

// The top left corner of each component stays where it is; only the right and lower edges move to
// match the component selected first.
void DesignDocument::sameSize(bool width, bool height) {
    if (selection_.size() < 2) {
        return;
    }
    const QRectF anchor = component(selection_.front())->rect();
    std::map<QString, QRectF> rects;
    for (const QString& n : selection_) {
        QRectF r = component(n)->rect();
        if (width) {
            r.setWidth(anchor.width());
        }
        if (height) {
            r.setHeight(anchor.height());
        }
        rects[n] = r;
    }
    place(rects, -1, QStringLiteral("Same Size"));
}

void DesignDocument::bringToFront() {
    change(QStringLiteral("Bring to Front"), [&](Layout& l) {
        for (const QString& n : selection_) {
            auto [band, index] = locate(*sectionIn(l), n);
            if (band != nullptr) {
                auto c = std::move(band->components[index]);
                band->components.erase(band->components.begin() + index);
                // Taken in selection order, the components keep that order at the end of the list:
                // A B C D with B and D selected becomes A C B D.
                band->components.push_back(std::move(c));
            }
        }
    });
}

void DesignDocument::sendToBack() {
    change(QStringLiteral("Send to Back"), [&](Layout& l) {
        // Runs backwards because each component is put at the very start: with B and D selected in
        // A B C D, first D and then B goes there, giving B D A C.
        for (auto it = selection_.rbegin(); it != selection_.rend(); ++it) {
            auto [band, index] = locate(*sectionIn(l), *it);
            if (band != nullptr) {
                auto c = std::move(band->components[index]);
                band->components.erase(band->components.begin() + index);
                band->components.insert(band->components.begin(), std::move(c));
            }
        }
    });
}

void DesignDocument::deleteSelection() {
    change(
        QStringLiteral("Delete"),
        [&](Layout& l) {
            for (const QString& n : selection_) {
                auto [band, index] = locate(*sectionIn(l), n);
                if (band != nullptr) {
                    band->components.erase(band->components.begin() + index);
                }
            }
        },
        QStringList());
}

// The clip is a layout of its own with the components in its detail band, in selection order,
// whatever bands they came from; paste() reads them from there.
QByteArray DesignDocument::copySelection() const {
    Layout clip;
    clip.units = layout_.units;
    for (const QString& n : selection_) {
        if (const Component* c = component(n)) {
            clip.body.detail.components.push_back(c->clone());
        }
    }
    return layoutToJson(clip);
}

QStringList DesignDocument::paste(const QByteArray& text, int bandIndex) {
    Layout clip;
    if (bandAt(bandIndex) == nullptr || !layoutFromJson(text, &clip)) {
        return {};
    }
    QStringList pasted;
    // Names in use, extended with each name given out below, so that two pasted components can't
    // get the same one either.
    QStringList taken;
    forEachComponent(layout_.body,
                     [&taken](const Section&, const Band&, Component& c) { taken << c.name; });
    for (auto& c : clip.body.detail.components) {
        // Its own name when free, else the next free one of its kind; the
        // names inside a pasted sub-report are made free the same way.
        const auto freeName = [&taken](Component& comp) {
            if (comp.name.isEmpty() || taken.contains(comp.name)) {
                const QString base = QString::fromLatin1(info(comp.kind()).namePrefix);
                int n = 1;
                while (taken.contains(base + QString::number(n))) {
                    ++n;
                }
                comp.name = base + QString::number(n);
            }
            taken << comp.name;
        };
        freeName(*c);
        if (c->kind() == ComponentKind::SubReport) {
            forEachComponent(
                static_cast<SubReportComponent&>(*c).section(),
                [&](const Section&, const Band&, Component& inner) { freeName(inner); });
        }
        // Only the outer components are selected after pasting; those inside a sub-report belong
        // to another section.
        pasted << c->name;
    }
    change(
        QStringLiteral("Paste"),
        [&](Layout& l) {
            Band& band = *designBands(*sectionIn(l))[bandIndex].band;
            for (auto& c : clip.body.detail.components) {
                band.components.push_back(c->clone());
            }
        },
        pasted);
    return pasted;
}

// Refuses a name that is blank after trimming or taken by another component, since components are
// found by name. Keeping the same name is accepted and makes no step.
bool DesignDocument::rename(const QString& from, const QString& to) {
    const QString name = to.trimmed();
    if (name.isEmpty() || (name != from && layout_.component(name) != nullptr)) {
        return false;
    }
    // The selection follows the new name; otherwise restore() would not find the old one and would
    // deselect the component.
    QStringList after = selection_;
    for (QString& n : after) {
        if (n == from) {
            n = name;
        }
    }
    change(
        QStringLiteral("Rename"),
        [&](Layout& l) {
            if (Component* c = l.component(from)) {
                c->name = name;
            }
        },
        after);
    if (sectionName_ == from) {
        sectionName_ = name;
    }
    return true;
}

}  // namespace report
