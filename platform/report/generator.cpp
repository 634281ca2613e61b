/*
 * Turns a report layout and its pipelines into a finished document, in one pass or two. run()
 * prepares the pipelines, calls runPass for each pass and numbers the pages of the last one.
 * runPass works on a fresh copy of the layout and starts runSection, which opens and closes groups
 * around the detail bands. emitBand has renderComponents turn a band into primitives and hands
 * them to the page composer, which calls back for page headers and footers. Sub-reports recurse
 * into runSection. Pipeline positions, totals, variables and the record number are shared, so page
 * bands put back what they move.
 */
#include "platform/report/generator.h"

#include "platform/format/display_format.h"
#include "platform/report/barcode.h"
#include "platform/report/crosstab_grid.h"

#include <QGuiApplication>
#include <QPixmap>

#include <algorithm>

namespace report::detail {

namespace {

// Slack in millimetres for comparing heights and widths, so that rounding in a sum does not throw
// out a line or a table row that just fits.
constexpr double kEps = 0.01;

// These components can run over several pages and their printed length is not known beforehand.
// emitBand therefore splits a band around them, and renderStandalone leaves them out.
bool isFlow(const Component& c) {
    return c.kind() == ComponentKind::SubReport || c.kind() == ComponentKind::CrossTab;
}

// A page count can be printed only after a whole pass has counted the pages, so a hit here makes
// run() do two passes even if the layout does not ask for it.
bool usesPageCount(const Layout& layout) {
    bool uses = false;
    forEachComponent(layout.body, [&](const Section&, const Band&, Component& c) {
        if (c.kind() == ComponentKind::SystemValue) {
            const auto kind = static_cast<TextComponent&>(c).systemValue;
            uses = uses || kind == SystemValueKind::PageCount ||
                   kind == SystemValueKind::PageNumberOfCount;
        }
    });
    return uses;
}

// Look-ups of pipelines ignore case through this, which holds only as long as the map's keys are
// folded in the same way.
QString key(const QString& name) {
    return name.toCaseFolded();
}

// Splits a list at semicolons and drops blank pieces both before and after trimming: "A; ;B" gives
// A and B.
QStringList splitFields(const QString& fields) {
    QStringList out;
    for (const QString& f : fields.split(u';', Qt::SkipEmptyParts)) {
        const QString t = f.trimmed();
        if (!t.isEmpty()) {
            out << t;
        }
    }
    return out;
}

}  // namespace

Generator::Generator(Report& report) : report_(report) {}

Generator::~Generator() = default;

// ----- look-ups for hooks

Component* Generator::component(const QString& name) const {
    return components_.value(name, nullptr);
}

Band* Generator::band(const QString& name) const {
    return bands_.value(name, nullptr);
}

// Null until the first pass has made its working copy; after that the group belongs to the copy of
// the running pass, so a pointer must not be kept from one pass to the next.
Group* Generator::group(const QString& name) const {
    return work_ ? work_->group(name) : nullptr;
}

// An empty name gives null rather than a default. Callers that want the section's own pipeline as
// a fallback choose it themselves before or instead of calling this.
Pipeline* Generator::pipeline(const QString& name) const {
    if (name.isEmpty()) {
        return nullptr;
    }
    const auto it = report_.pipelines_.constFind(key(name));
    return it == report_.pipelines_.constEnd() ? nullptr : it->get();
}

// The innermost running section decides, so inside a sub-report this is the sub-report's pipeline.
// It is null for a section that has none, even when an outer section has one.
Pipeline* Generator::currentPipeline() const {
    return runs_.empty() ? nullptr : runs_.back()->pipeline;
}

QVariant Generator::variable(const QString& name) const {
    Component* c = component(name);
    return c ? variables_.value(c) : QVariant();
}

// Names that do not belong to a variable component are ignored. This keeps the keys of variables_
// to that one kind, which the cast in resetScope relies on.
void Generator::setVariable(const QString& name, const QVariant& value) {
    Component* c = component(name);
    if (c && c->kind() == ComponentKind::Variable) {
        variables_[c] = value;
    }
}

// Gives the total as it stands at the moment of the call, so a hook on a detail band sees a
// running total and one on a group footer sees the whole group.
QVariant Generator::calcValue(const QString& name) const {
    Component* c = component(name);
    Calc* calc = c ? calcOf_.value(c, nullptr) : nullptr;
    return calc ? calc->aggregator.result(calc->component->function) : QVariant();
}

int Generator::pageNumber() const {
    return composer_ ? composer_->displayNumber() : 1;
}

// Zero in the first pass, when the count is not known yet. The second pass reads the count that
// the first one found for the page at the same index. The index is held at zero or above for calls
// made before a page is open, and a page beyond those of the first pass takes the last count.
int Generator::pageCount() const {
    if (pass_ < 2 || !composer_ || firstPassCounts_.empty()) {
        return 0;
    }
    const int index = std::max(0, composer_->pageIndex());
    return index < int(firstPassCounts_.size()) ? firstPassCounts_[index] : firstPassCounts_.back();
}

void Generator::tooLarge(const QString& what) const {
    throw ReportError(QStringLiteral("This report is too large to print: it would have more than "
                                     "%1. Please choose fewer records, or give its detail bands "
                                     "and sub-reports fewer copies.")
                          .arg(what));
}

// Counts a band before its hooks and its visibility are looked at, so hidden bands use up the
// limit as well. The counter starts again in each pass.
void Generator::countBand() {
    if (++bandsPrinted_ > report_.limits_.bands) {
        tooLarge(QStringLiteral("%1 bands").arg(report_.locale_.toString(report_.limits_.bands)));
    }
}

// Called once the primitives of a band or table block exist, so the limit can be passed by one
// such block before the report stops.
void Generator::countItems(size_t items) {
    itemsPrinted_ += qint64(items);
    if (itemsPrinted_ > report_.limits_.items) {
        tooLarge(QStringLiteral("%1 printed items")
                     .arg(report_.locale_.toString(report_.limits_.items)));
    }
}

// The set keeps a text from being listed twice and the list keeps the order of first appearance.
// Neither is cleared between passes, so a second pass does not repeat the warnings of the first.
void Generator::warn(const QString& text) {
    if (!warnings_.contains(text)) {
        warnings_.insert(text);
        warningList_ << text;
    }
}

// ----- passes

std::shared_ptr<Document> Generator::run() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        throw ReportError(QStringLiteral("Reports need a running GUI application for their fonts"));
    }
    // The time is taken once, so both passes and every page print the same date and time however
    // long the report runs.
    now_ = report_.printTime_.isValid() ? report_.printTime_ : QDateTime::currentDateTime();
    passes_ = report_.layout_.twoPass || usesPageCount(report_.layout_) ? 2 : 1;
    for (const auto& p : report_.pipelines_) {
        p->prepare();
    }
    // The destructor finishes the pipelines also when a pass throws, for instance because a limit
    // was reached or a hook failed.
    struct Finish {
        Report& r;
        ~Finish() {
            for (const auto& p : r.pipelines_) {
                p->finish();
            }
        }
    } finish{report_};

    std::vector<Page> pages;
    std::vector<int> runs;
    for (int pass = 1; pass <= passes_; ++pass) {
        pages = runPass(pass);
        // One run number per page, in page order. It has to be read after runPass has closed the
        // last page and before the next pass replaces the composer.
        runs = composer_->runOfPage();
        if (pass < passes_) {
            firstPassCounts_.clear();
            // Each page gets the length of its own run: runs 0, 0, 1 give the counts 2, 2, 1. The
            // next pass prints these through pageCount().
            for (size_t i = 0; i < runs.size(); ++i) {
                firstPassCounts_.push_back(int(std::count(runs.begin(), runs.end(), runs[i])));
            }
        }
    }
    auto doc = std::make_shared<Document>();
    doc->title = report_.layout_.title.isEmpty() ? report_.layout_.name : report_.layout_.title;
    doc->pageWidth = report_.layout_.page.pageWidth();
    doc->pageHeight = report_.layout_.page.pageHeight();
    doc->orientation = report_.layout_.page.orientation;
    doc->twoPass = passes_ == 2;
    // The numbers come from the last pass. A page's printed number is how many pages up to and
    // including it share its run, so runs 0, 0, 1 give the numbers 1, 2, 1 and the counts 2, 2, 1,
    // while the position goes on as 1, 2, 3.
    for (size_t i = 0; i < pages.size(); ++i) {
        int number = 0;
        for (size_t k = 0; k <= i; ++k) {
            number += runs[k] == runs[i] ? 1 : 0;
        }
        pages[i].number = int(i) + 1;
        pages[i].displayNumber = number;
        pages[i].displayCount = int(std::count(runs.begin(), runs.end(), runs[i]));
    }
    doc->pages = std::move(pages);
    doc->warnings = warningList_;
    composer_.reset();
    return doc;
}

// Rebuilds the look-up tables, whose pointers lead into the working copy, so it must run after
// each new copy and before any hook. Clearing the tables also drops the totals and variable values
// of the previous pass.
void Generator::indexLayout() {
    components_.clear();
    bands_.clear();
    ownerOf_.clear();
    calcs_.clear();
    calcOf_.clear();
    variables_.clear();
    variableOwner_.clear();
    forEachComponent(work_->body, [this](const Section& s, const Band&, Component& c) {
        // When a name occurs twice the first component keeps it, and look-ups by name do not reach
        // the second. Its calc or variable entry is still made below, because those are keyed by
        // pointer.
        if (!c.name.isEmpty() && !components_.contains(c.name)) {
            components_.insert(c.name, &c);
        }
        ownerOf_.insert(&c, &s);
        if (c.kind() == ComponentKind::Calc) {
            auto& t = static_cast<TextComponent&>(c);
            auto calc = std::make_unique<Calc>();
            calc->component = &t;
            calc->owner = &s;
            // A calc may total a pipeline other than that of the section it stands in; without a
            // name of its own it follows the section.
            calc->pipeline = pipeline(t.pipeline.isEmpty() ? s.pipeline : t.pipeline);
            if (calc->pipeline && !t.field.isEmpty()) {
                calc->field = calc->pipeline->fieldIndex(t.field);
                if (calc->field < 0) {
                    warn(QStringLiteral("Field \"%1\" not found in pipeline \"%2\"")
                             .arg(t.field, calc->pipeline->name()));
                }
            }
            calcOf_.insert(&c, calc.get());
            // calcs_ owns the totals and calcOf_ only points at them. Growing the list moves the
            // owning pointers but not the objects, so the pointers in calcOf_ stay good.
            calcs_.push_back(std::move(calc));
        } else if (c.kind() == ComponentKind::Variable) {
            variables_.insert(&c, QVariant());
            variableOwner_.insert(&c, &s);
        }
    });
    forEachBand(work_->body, [this](const Section&, Band& b) {
        if (!b.name.isEmpty() && !bands_.contains(b.name)) {
            bands_.insert(b.name, &b);
        }
    });
}

std::vector<Page> Generator::runPass(int pass) {
    pass_ = pass;
    // Hooks look up components in this copy, so what they change, such as visibility or text, ends
    // with the pass and the next one starts from the layout as it was given.
    work_ = std::make_unique<Layout>(report_.layout_);
    for (const auto& p : report_.pipelines_) {
        // Filters that sub-reports set in the previous pass would otherwise still hide records. A
        // pipeline without a current record is then moved to its first one, so that hooks and
        // headers can read values before the first section runs.
        p->unbind();
        if (p->current() < 0) {
            p->first();
        }
    }
    indexLayout();
    // Both passes have to number records and items alike, and the limits hold for one pass, not
    // for the two together.
    recordCounter_ = 0;
    itemCounter_ = 0;
    bandsPrinted_ = 0;
    itemsPrinted_ = 0;
    recordId_ = -1;
    activeGroups_.clear();
    runs_.clear();

    Section& body = work_->body;
    SectionRun root;
    root.section = &body;
    root.pipeline = pipeline(body.pipeline);
    root.x = 0;
    root.width = work_->page.printableWidth();

    PageComposer::Geometry g;
    g.pageWidth = work_->page.pageWidth();
    g.pageHeight = work_->page.pageHeight();
    g.marginLeft = work_->page.marginLeft;
    g.marginTop = work_->page.marginTop;
    g.marginRight = work_->page.marginRight;
    g.marginBottom = work_->page.marginBottom;
    // The footer's room is fixed here from its design height and visibility, before the report's
    // own hook has run; a later change to the band does not alter the geometry.
    g.footerReserve = body.pageFooter && body.pageFooter->visible ? body.pageFooter->height : 0;

    PageComposer::Callbacks cb;
    // Renders a page header or footer with the pipelines set to the state the composer hands over,
    // then puts them back. A page can turn in the middle of a section, and without the restore the
    // record loop would go on from the wrong record.
    auto pageBand = [this, &root](std::optional<Band>& band,
                                  const PipelineState& state) -> std::optional<BandInstance> {
        if (!band) {
            return std::nullopt;
        }
        const PipelineState now = snapshot();
        restore(state);
        const int savedRecord = recordId_;
        // Page bands belong to no detail record, so their lines must not carry the number of the
        // record being printed when the page turned.
        recordId_ = -1;
        inPageBand_ = true;
        std::optional<BandInstance> inst;
        // A hook or the band limit may throw while the band renders, so the flag, the record
        // number and the pipelines are put back on that path too.
        try {
            inst = renderStandalone(*band, root);
        } catch (...) {
            inPageBand_ = false;
            recordId_ = savedRecord;
            restore(now);
            throw;
        }
        inPageBand_ = false;
        recordId_ = savedRecord;
        restore(now);
        return inst;
    };
    cb.pageHeader = [&body, pageBand](const PipelineState& state) {
        return pageBand(body.pageHeader, state);
    };
    cb.pageFooter = [&body, pageBand](const PipelineState& state) {
        return pageBand(body.pageFooter, state);
    };
    cb.pageOpened = [this] {
        // Walks the open groups from the outermost inwards, those of enclosing reports before
        // those of a sub-report. It loops over a copy, so the loop does not depend on the list
        // staying the same while headers are rendered and placed.
        for (const ActiveGroup& ag : std::vector<ActiveGroup>(activeGroups_)) {
            if (ag.group->reprintHeader) {
                const int savedRecord = recordId_;
                recordId_ = -1;
                if (std::optional<BandInstance> inst =
                        renderStandalone(ag.group->header, *ag.run)) {
                    composer_->place(std::move(*inst), ag.run->x);
                }
                recordId_ = savedRecord;
            }
        }
    };
    cb.currentState = [this] { return snapshot(); };
    cb.beforePageOpens = [this](int pageIndex) {
        // The index counts from zero: with a limit of 500 the page at index 499 still opens and
        // index 500 stops the report.
        if (pageIndex >= report_.limits_.pages) {
            tooLarge(
                QStringLiteral("%1 pages").arg(report_.locale_.toString(report_.limits_.pages)));
        }
    };
    // The callbacks hold references to root and to the working copy's body. root ends with this
    // function, so no page may be opened through this composer once the pass has returned.
    composer_ = std::make_unique<PageComposer>(g, std::move(cb));

    // The report's own before-print runs first in every pass.
    QStringList reportHooks{QString()};
    // A hook may be registered under the empty name or under the layout's name. If both exist both
    // run, the one with the empty name first.
    if (!work_->name.isEmpty()) {
        reportHooks << work_->name;
    }
    for (const QString& name : reportHooks) {
        const auto it = report_.beforePrint_.constFind(name);
        if (it != report_.beforePrint_.constEnd() && *it) {
            PrintContext ctx(*this);
            (*it)(ctx);
        }
    }

    runSection(root, nullptr);
    std::vector<Page> pages = composer_->finish();
    runs_.clear();
    return pages;
}

// Notes position and filter of each pipeline, so that a page band rendered later can still show
// the records that were current at this point.
PipelineState Generator::snapshot() const {
    PipelineState state;
    state.entries.reserve(report_.pipelines_.size());
    for (const auto& p : report_.pipelines_) {
        state.entries.push_back({p.get(), p->current(), p->isBound(), p->boundValues()});
    }
    return state;
}

void Generator::restore(const PipelineState& state) {
    for (const PipelineState::Entry& e : state.entries) {
        Pipeline* p = e.pipeline;
        // The filter is put right before the position, because a position counts within the
        // filtered records. When the filter already matches, the costlier binding is skipped and
        // at most the position moves.
        if (e.bound != p->isBound() || (e.bound && e.values != p->boundValues())) {
            if (e.bound) {
                p->bind(p->boundFields(), e.values);
            } else {
                p->unbind();
            }
            p->setCurrent(e.current);
        } else if (p->current() != e.current) {
            p->setCurrent(e.current);
        }
    }
}

// ----- sections and groups

bool Generator::breaks(const Section&, const std::vector<int>& fields, Pipeline* p, int a, int b,
                       int group) const {
    const int f = fields[group];
    // A section without a pipeline, or a group whose field is unknown, never breaks. Such a group
    // opens on the first record and closes after the last.
    if (!p || f < 0) {
        return false;
    }
    // Compares this one group's field in two records. That a change in an outer group also ends
    // the inner ones is left to runSection.
    return matchKey(p->valueAt(a, f)) != matchKey(p->valueAt(b, f));
}

// Clears totals and variables when a section or a group starts, not when it ends, so footers and
// summaries can still print them. The section case covers report resets and group resets that name
// no group, for components the section owns. The group case goes by the group's name alone,
// whichever section the component stands in.
void Generator::resetScope(const Section* section, const Group* group) {
    for (const auto& calc : calcs_) {
        const TextComponent& c = *calc->component;
        const bool bySection = section && calc->owner == section &&
                               (c.reset == ResetKind::Report ||
                                (c.reset == ResetKind::Group && c.resetGroup.isEmpty()));
        const bool byGroup = group && c.reset == ResetKind::Group && !c.resetGroup.isEmpty() &&
                             c.resetGroup == group->name;
        if (bySection || byGroup) {
            calc->aggregator.reset();
        }
    }
    // The cast needs each key to be a text component; indexLayout, setVariable and calcVariables
    // enter variable components only.
    for (auto it = variables_.begin(); it != variables_.end(); ++it) {
        const auto& c = static_cast<const TextComponent&>(*it.key());
        const bool bySection = section && variableOwner_.value(it.key()) == section &&
                               (c.reset == ResetKind::Report ||
                                (c.reset == ResetKind::Group && c.resetGroup.isEmpty()));
        const bool byGroup = group && c.reset == ResetKind::Group && !c.resetGroup.isEmpty() &&
                             c.resetGroup == group->name;
        if (bySection || byGroup) {
            it.value() = QVariant();
        }
    }
}

// Adds the current record to the totals that read this pipeline, wherever their component stands,
// so a calc in an outer band can total a sub-report's records. runSection calls it once per
// record: after the groups have started, which clears their totals, and before the detail copies,
// so that copies do not count twice.
void Generator::accumulate(Pipeline* p) {
    for (const auto& calc : calcs_) {
        if (calc->pipeline != p) {
            continue;
        }
        if (calc->field < 0) {
            // A count without a field counts records.
            if (calc->component->function == Aggregate::Count && calc->component->field.isEmpty()) {
                calc->aggregator.add(1);
            }
            continue;
        }
        calc->aggregator.add(p->value(calc->field));
    }
}

// Runs one section from title to summary. A pipeline that is named but not found gives no detail,
// while a section without one prints its detail once. Title and summary print even with no
// records, but groups do not open then. The section stays on runs_ until the end, where
// currentPipeline and the check on sub-reports look for it.
void Generator::runSection(SectionRun& run, SectionRun* master) {
    runs_.push_back(&run);
    Section& s = *run.section;
    Pipeline* p = run.pipeline;
    const bool missing = !s.pipeline.isEmpty() && !p;
    if (missing) {
        warn(QStringLiteral("Pipeline \"%1\" not found").arg(s.pipeline));
    }
    if (p && master && !s.masterFields.isEmpty()) {
        const QStringList masterFields = splitFields(s.masterFields);
        QStringList detailFields = splitFields(s.detailFields);
        // Without detail fields of its own the sub-report is filtered on fields with the same
        // names as in the master.
        if (detailFields.isEmpty()) {
            detailFields = masterFields;
        }
        QVariantList values;
        for (const QString& f : masterFields) {
            // A missing master pipeline still gives an empty value per field, so that values and
            // fields stay paired.
            values << (master->pipeline ? master->pipeline->value(f) : QVariant());
        }
        // The filter has to be set before the records are counted and before the title prints,
        // since both use the filtered records.
        p->bind(detailFields, values);
    }
    resetScope(&s, nullptr);
    const int n = missing ? 0 : (p ? p->recordCount() : 1);
    if (p) {
        p->first();
    }
    if (s.title) {
        emitBand(*s.title, run, false);
    }
    std::vector<int> fields;
    // fields runs parallel to the groups, with -1 for a field that is not found; breaks() treats
    // that as no change.
    for (const Group& g : s.groups) {
        const int f = p ? p->fieldIndex(g.breakField) : -1;
        if (p && f < 0 && !g.breakField.isEmpty()) {
            warn(QStringLiteral("Field \"%1\" not found in pipeline \"%2\"")
                     .arg(g.breakField, p->name()));
        }
        fields.push_back(f);
    }
    const int groupCount = int(s.groups.size());
    // Zero or a negative number of copies still prints the detail once.
    const int copies = std::max(1, s.detail.copies);
    for (int i = 0; i < n; ++i) {
        if (p) {
            p->setCurrent(i);
        }
        // Finds the outermost group that changes at this record. It and all groups inside it start
        // anew: with three groups and a change in group 1, groups 1 and 2 start and group 0 stays
        // open. Left at groupCount, none starts.
        int first = groupCount;
        if (i == 0) {
            first = 0;
        } else {
            for (int g = 0; g < groupCount; ++g) {
                if (breaks(s, fields, p, i - 1, i, g)) {
                    first = g;
                    break;
                }
            }
        }
        for (int g = first; g < groupCount; ++g) {
            startGroup(s.groups[g], run, i == 0);
        }
        accumulate(p);
        for (int copy = 0; copy < copies; ++copy) {
            // Each copy counts as a record of its own in the output, although the totals saw the
            // record once.
            recordId_ = ++recordCounter_;
            emitBand(s.detail, run, true);
        }
        recordId_ = -1;
        // Looks ahead to the next record while this one is still current, so footers print with
        // the values of the last record of their group. The last record closes all groups.
        int last = groupCount;
        if (i == n - 1) {
            last = 0;
        } else {
            for (int g = 0; g < groupCount; ++g) {
                if (breaks(s, fields, p, i, i + 1, g)) {
                    last = g;
                    break;
                }
            }
        }
        // Inner groups close before outer ones, so that a subtotal stands above the total it
        // belongs to. With three groups and a change in group 1, group 2 closes first and then
        // group 1.
        for (int g = groupCount - 1; g >= last; --g) {
            endGroup(s.groups[g], run);
        }
    }
    if (s.summary) {
        emitBand(*s.summary, run, false);
    }
    runs_.pop_back();
}

// Clears the group's totals first, so its header does not print those of the previous group. Here
// first means the section's first record, for which a new page or a new page numbering is not
// started.
void Generator::startGroup(Group& group, SectionRun& run, bool first) {
    resetScope(nullptr, &group);
    if (group.newPage && !first) {
        composer_->pageBreak();
    }
    // The first group starts with the first page's numbering; a later one
    // counts again from its own first page.
    if (group.resetPageNumber && !first) {
        composer_->startPageRun();
    }
    // Begins after the page break and before the header, so the header is kept with the records it
    // introduces.
    if (group.keepTogether) {
        composer_->beginKeepTogether();
    }
    emitBand(group.header, run, false);
    // The group is listed only after its header is out. A page that opens while the header is
    // being placed therefore does not print the same header again as a repeat.
    activeGroups_.push_back({&group, &run});
}

void Generator::endGroup(Group& group, SectionRun& run) {
    // The footer prints while the group is still listed, so a page that opens for the footer
    // repeats the group's header.
    emitBand(group.footer, run, false);
    for (auto it = activeGroups_.rbegin(); it != activeGroups_.rend(); ++it) {
        if (it->group == &group) {
            // Turns the reverse iterator into a forward one on the same element: with three
            // entries and a match on the last, this is begin() + 2. Using base() alone would point
            // one element too far.
            activeGroups_.erase(std::next(it).base());
            break;
        }
    }
    if (group.keepTogether) {
        composer_->endKeepTogether();
    }
}

// ----- bands

void Generator::calcVariables(Band& band) {
    // Runs before the band's own hook and before rendering, so text in the same band already shows
    // the new value. It also runs for bands that turn out to be hidden.
    for (const auto& c : band.components) {
        if (c->kind() != ComponentKind::Variable || c->name.isEmpty()) {
            continue;
        }
        const auto it = report_.calc_.constFind(c->name);
        if (it != report_.calc_.constEnd() && *it) {
            QVariant value = variables_.value(c.get());
            PrintContext ctx(*this);
            (*it)(ctx, value);
            // The hook worked on a copy that is written back here, so a value it gave the same
            // variable through setVariable is overwritten.
            variables_[c.get()] = value;
        }
    }
}

// The hook may change the component's visibility, so the flag is read after it. Asking has side
// effects and must happen once for each time the component prints.
bool Generator::componentVisible(Component& c) {
    if (!c.name.isEmpty()) {
        const auto it = report_.beforePrint_.constFind(c.name);
        if (it != report_.beforePrint_.constEnd() && *it) {
            PrintContext ctx(*this);
            (*it)(ctx);
        }
    }
    return c.visible;
}

// Renders a band and its children into one piece and leaves the placing to the caller, for page
// bands and repeated group headers. Flowing components are left out: they break pages themselves,
// which cannot happen while the composer is opening or closing one. A hidden band takes its
// children with it.
std::optional<BandInstance> Generator::renderStandalone(Band& band, SectionRun& run) {
    countBand();
    calcVariables(band);
    if (!band.name.isEmpty()) {
        const auto it = report_.beforePrint_.constFind(band.name);
        if (it != report_.beforePrint_.constEnd() && *it) {
            PrintContext ctx(*this);
            (*it)(ctx);
        }
    }
    if (!band.visible) {
        return std::nullopt;
    }
    std::vector<Component*> comps;
    for (const auto& c : band.components) {
        if (!isFlow(*c)) {
            comps.push_back(c.get());
        }
    }
    BandInstance inst = renderComponents(comps, 0, band.height, run);
    if (!band.name.isEmpty()) {
        const auto it = report_.afterPrint_.constFind(band.name);
        if (it != report_.afterPrint_.constEnd() && *it) {
            PrintContext ctx(*this);
            (*it)(ctx);
        }
    }
    for (Band& child : band.children) {
        if (std::optional<BandInstance> c = renderStandalone(child, run)) {
            for (Primitive& p : c->items) {
                // A child's items start at its own top, so they move down by the height gathered
                // so far. With a parent of 10 mm and a child of 6 mm, an item at 2 ends up at 12
                // and the whole is 16 high.
                translate(p, 0, inst.height);
                inst.items.push_back(std::move(p));
            }
            inst.height += c->height;
        }
    }
    return inst;
}

void Generator::placeInstance(BandInstance instance, SectionRun& run, bool detail) {
    const Section& s = *run.section;
    // Only detail bands are set in columns. Explicit left edges win over a column width, and
    // without either the section's width is shared out: 180 mm in three columns gives 0, 60 and
    // 120.
    if (detail && s.columns.count > 1) {
        ColumnSpec spec;
        spec.count = s.columns.count;
        if (!s.columns.lefts.empty()) {
            spec.lefts = s.columns.lefts;
        } else {
            const double step = s.columns.width > 0 ? s.columns.width : run.width / s.columns.count;
            for (int i = 0; i < s.columns.count; ++i) {
                spec.lefts.push_back(i * step);
            }
        }
        composer_->placeInColumns(std::move(instance), spec, run.x);
    } else {
        composer_->place(std::move(instance), run.x);
    }
}

// Prints a band and then its children. A band with flowing components is cut into strips around
// them: with a flow at 20, 10 high, in a band of 50, the strip from 0 to 20 prints, then the flow,
// then the strip from 30 to 50. Design positions decide the strips, however long the flow gets in
// print.
void Generator::emitBand(Band& band, SectionRun& run, bool detail) {
    countBand();
    calcVariables(band);
    if (!band.name.isEmpty()) {
        const auto it = report_.beforePrint_.constFind(band.name);
        if (it != report_.beforePrint_.constEnd() && *it) {
            PrintContext ctx(*this);
            (*it)(ctx);
        }
    }
    // Hidden bands stop here: neither their children nor their after-print hook run.
    if (!band.visible) {
        return;
    }
    std::vector<Component*> normal;
    std::vector<Component*> flows;
    for (const auto& c : band.components) {
        (isFlow(*c) ? flows : normal).push_back(c.get());
    }
    if (flows.empty()) {
        placeInstance(renderComponents(normal, 0, band.height, run), run, detail);
    } else {
        std::vector<Component*> shown;
        for (Component* f : flows) {
            if (componentVisible(*f)) {
                shown.push_back(f);
            }
        }
        // Flows at the same height keep their order in the layout.
        std::stable_sort(shown.begin(), shown.end(),
                         [](const Component* a, const Component* b) { return a->top < b->top; });
        double prev = 0;
        std::vector<Component*> pending = normal;
        const int savedRecord = recordId_;
        for (Component* f : shown) {
            // What stands above the flowing component prints first.
            std::vector<Component*> above;
            std::vector<Component*> below;
            for (Component* c : pending) {
                (c->top < f->top ? above : below).push_back(c);
            }
            // An empty gap prints as a blank strip, so the spacing of the design is kept in front
            // of the flow.
            if (!above.empty() || f->top - prev > kEps) {
                placeInstance(renderComponents(above, prev, std::max(0.0, f->top - prev), run), run,
                              false);
            }
            pending = std::move(below);
            if (f->kind() == ComponentKind::SubReport) {
                auto& sub = static_cast<SubReportComponent&>(*f);
                // Lives on the stack, while runs_ and activeGroups_ hold pointers to it. Both have
                // dropped them when runSection returns, since the last record closes all groups.
                SectionRun subRun;
                subRun.section = &sub.section();
                subRun.pipeline = pipeline(sub.section().pipeline);
                // Offsets add up, so a sub-report inside another is placed from the left edge of
                // the one around it.
                subRun.x = run.x + sub.left;
                subRun.width = sub.width;
                // A sub-report on a pipeline that an enclosing report is
                // still reading would move that report's own records.
                const bool reentrant =
                    subRun.pipeline &&
                    std::any_of(runs_.begin(), runs_.end(), [&subRun](const SectionRun* r) {
                        return r->pipeline == subRun.pipeline;
                    });
                if (reentrant) {
                    warn(QStringLiteral(
                             "Sub-report \"%1\" reads pipeline \"%2\" of a report around it")
                             .arg(sub.name, subRun.pipeline->name()));
                } else {
                    runSection(subRun, &run);
                }
            } else {
                runCrossTab(static_cast<CrossTabComponent&>(*f), run);
            }
            // A sub-report leaves the record number at -1. Lines of this band that print below it
            // still belong to the record the band began with.
            recordId_ = savedRecord;
            // The maximum matters when flows overlap in the design: a short one must not pull the
            // edge back above the bottom of a taller one.
            prev = std::max(prev, f->top + f->height);
        }
        // Components beside a flow can begin above its bottom. The last strip then starts at the
        // highest of them, because renderComponents would press anything above the strip's top to
        // zero and lose the spacing.
        double offset = prev;
        for (Component* c : pending) {
            offset = std::min(offset, c->top);
        }
        if (!pending.empty() || band.height - offset > kEps) {
            placeInstance(
                renderComponents(pending, offset, std::max(0.0, band.height - offset), run), run,
                false);
        }
    }
    if (!band.name.isEmpty()) {
        const auto it = report_.afterPrint_.constFind(band.name);
        if (it != report_.afterPrint_.constEnd() && *it) {
            PrintContext ctx(*this);
            (*it)(ctx);
        }
    }
    for (Band& child : band.children) {
        emitBand(child, run, detail);
    }
}

// An empty pipeline name means the section's own. When neither the component nor the section names
// one, the result is an empty value without a warning, since nothing was asked for.
QVariant Generator::fieldValue(const QString& pipelineName, const QString& field, SectionRun& run) {
    Pipeline* p = pipelineName.isEmpty() ? run.pipeline : pipeline(pipelineName);
    if (!p) {
        if (!pipelineName.isEmpty() || !run.section->pipeline.isEmpty()) {
            warn(QStringLiteral("Pipeline \"%1\" not found")
                     .arg(pipelineName.isEmpty() ? run.section->pipeline : pipelineName));
        }
        return QVariant();
    }
    const int f = p->fieldIndex(field);
    if (f < 0) {
        warn(QStringLiteral("Field \"%1\" not found in pipeline \"%2\"").arg(field, p->name()));
        return QVariant();
    }
    return p->value(f);
}

QVariant Generator::textValue(TextComponent& c, SectionRun& run) {
    switch (c.kind()) {
        case ComponentKind::Label:
        case ComponentKind::Memo:
            return c.text;
        case ComponentKind::DBText:
        case ComponentKind::DBMemo:
            return fieldValue(c.pipeline, c.field, run);
        case ComponentKind::SystemValue:
            switch (c.systemValue) {
                case SystemValueKind::PageNumber:
                    return pageNumber();
                case SystemValueKind::PageCount:
                    return pageCount();
                case SystemValueKind::PageNumberOfCount:
                    // This text is put together from two numbers in renderComponents, so there is
                    // no single value to return.
                    return QVariant();
                case SystemValueKind::Date:
                    return now_.date();
                case SystemValueKind::Time:
                    return now_.time();
                case SystemValueKind::DateTime:
                    return now_;
            }
            return QVariant();
        case ComponentKind::Calc: {
            Calc* calc = calcOf_.value(&c, nullptr);
            return calc ? calc->aggregator.result(c.function) : QVariant();
        }
        case ComponentKind::Variable:
            return variables_.value(&c);
        default:
            return QVariant();
    }
}

// Accepts an image, a pixmap or the bytes of an image file. Other values give a null image, which
// renderComponents leaves out.
QImage Generator::imageFor(const QVariant& value) {
    if (value.typeId() == QMetaType::QImage) {
        return value.value<QImage>();
    }
    if (value.typeId() == QMetaType::QPixmap) {
        return value.value<QPixmap>().toImage();
    }
    if (value.typeId() != QMetaType::QByteArray) {
        return QImage();
    }
    const QByteArray bytes = value.toByteArray();
    if (bytes.isEmpty()) {
        return QImage();
    }
    // The raw bytes are the key, so a picture that repeats from record to record is decoded once.
    // Bytes that cannot be decoded are remembered as well, as a null image.
    const auto it = imageCache_.constFind(bytes);
    if (it != imageCache_.constEnd()) {
        return *it;
    }
    QImage image = QImage::fromData(bytes);
    // Empties the whole cache rather than tracking use. It can reach 65 pictures before the next
    // new one clears it.
    if (imageCache_.size() > 64) {
        imageCache_.clear();
    }
    imageCache_.insert(bytes, image);
    return image;
}

// Works in three steps: fix the text and size of each visible component, push down what stands
// below a stretched one, then make the primitives. offsetTop is where the strip begins in the
// band, and the result counts from the strip's own top.
BandInstance Generator::renderComponents(const std::vector<Component*>& components,
                                         double offsetTop, double designHeight, SectionRun& run) {
    // top and height are design measures, with top counted from the strip. growth is the extra
    // height a stretched text needs, and shift is how far the entry is pushed down by those above
    // it.
    struct Entry {
        Component* c = nullptr;
        double top = 0;
        double height = 0;
        double growth = 0;
        double shift = 0;
        QStringList lines;
        QVariant value;
        double lineHeight = 0;
    };
    BandInstance inst;
    inst.state = snapshot();
    std::vector<Entry> entries;
    entries.reserve(components.size());
    for (Component* c : components) {
        // The before-print hook runs inside this call, ahead of any measuring, so it can still
        // change text, size or font. Hidden components take no part in the stretching.
        if (!componentVisible(*c)) {
            continue;
        }
        Entry e;
        e.c = c;
        e.top = std::max(0.0, c->top - offsetTop);
        e.height = c->height;
        if (c->isText()) {
            auto& t = static_cast<TextComponent&>(*c);
            QVariant value = textValue(t, run);
            QString text;
            if (t.kind() == ComponentKind::Label || t.kind() == ComponentKind::Memo) {
                text = value.toString();
            } else if (t.kind() == ComponentKind::SystemValue &&
                       t.systemValue == SystemValueKind::PageNumberOfCount) {
                // Fills in the page number first and the count second, for instance "Page 3 of
                // 12". During the first pass the count is 0, so a hook that reads this text sees 0
                // there.
                const QString pattern =
                    t.displayFormat.isEmpty() ? QStringLiteral("Page %1 of %2") : t.displayFormat;
                text = QString(pattern).arg(pageNumber()).arg(pageCount());
            } else {
                display::FormatOptions options;
                options.locale = report_.locale_;
                options.blankWhenZero = t.blankWhenZero;
                text = display::formatValue(value, t.displayFormat, options);
                // The number itself is kept next to its formatted text for exports that want a
                // value. A hook that rewrites the text below does not change it.
                if (display::isNumeric(value) && t.kind() != ComponentKind::DBMemo) {
                    e.value = value;
                }
            }
            if (!t.name.isEmpty()) {
                const auto it = report_.getText_.constFind(t.name);
                if (it != report_.getText_.constEnd() && *it) {
                    PrintContext ctx(*this);
                    (*it)(ctx, text);
                }
            }
            e.lineHeight = metrics_.lineHeight(t.font);
            e.lines =
                text.isEmpty() ? QStringList() : metrics_.lines(t.font, text, t.width, t.wordWrap);
            if (!t.stretch) {
                // Text that may not stretch loses the lines that do not fit, but keeps at least
                // one: a height of 10 with lines of 4.2 holds two.
                const int fit = std::max(1, int((t.height + kEps) / e.lineHeight));
                while (e.lines.size() > fit) {
                    e.lines.removeLast();
                }
            } else {
                // Five lines of 4 mm need 20 mm, so a text 12 mm high grows by 8. Shorter text
                // does not shrink its component.
                const double needed = e.lines.size() * e.lineHeight;
                if (needed > e.height) {
                    e.growth = needed - e.height;
                }
            }
        }
        entries.push_back(std::move(e));
    }

    // A component below a stretching one moves down with it.
    std::vector<size_t> order(entries.size());
    // Sorts indices and not the entries, because the primitives further down are made in layout
    // order, which decides what is drawn over what.
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&entries](size_t a, size_t b) { return entries[a].top < entries[b].top; });
    double designBottom = 0;
    double newBottom = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        Entry& e = entries[order[k]];
        for (size_t j = 0; j < k; ++j) {
            const Entry& s = entries[order[j]];
            // Only an entry whose design bottom lies at or above this one's top pushes it,
            // whatever their horizontal positions. With a text from 0 to 5 that grows by 8, a
            // label at 6 moves down by 8 and one at 3 stays. Adding s.shift carries a push on
            // through a chain, which needs the upper entries to be done first.
            if ((s.growth > 0 || s.shift > 0) && s.top + s.height <= e.top + kEps) {
                e.shift = std::max(e.shift, s.shift + s.growth);
            }
        }
        designBottom = std::max(designBottom, e.top + e.height);
        newBottom = std::max(newBottom, e.top + e.shift + e.height + e.growth);
    }
    // The band grows only by what sticks out below the lowest design edge. A text from 0 to 5
    // growing by 8 reaches 13: next to a shape that ends at 20 the band stays as it is, but if the
    // lowest edge was 5 it grows by 8. Blank space at the foot of the design is kept.
    const double growth = std::max(0.0, newBottom - std::max(designBottom, 0.0));
    inst.height = designHeight + growth;

    for (const Entry& e : entries) {
        Component* c = e.c;
        const double top = e.top + e.shift;
        switch (c->kind()) {
            case ComponentKind::Shape: {
                auto& s = static_cast<ShapeComponent&>(*c);
                ShapeItem item;
                item.rect =
                    QRectF(s.left, top, s.width, s.height + (s.stretchWithBand ? growth : 0));
                item.shape = s.shape;
                item.brush = s.brush;
                item.pen = s.pen;
                item.penWidth = s.penWidth;
                item.cornerRadius = s.cornerRadius;
                inst.items.push_back(item);
                break;
            }
            case ComponentKind::Line: {
                auto& l = static_cast<LineComponent&>(*c);
                // Growth lengthens side lines and lowers a bottom line, so frames built from lines
                // still close around a band that has grown.
                const double h = l.height + (l.stretchWithBand ? growth : 0);
                LineItem item;
                item.color = l.color;
                item.weight = l.weight;
                item.style = l.style;
                switch (l.position) {
                    case LinePosition::Top:
                        item.line = QLineF(l.left, top, l.left + l.width, top);
                        break;
                    case LinePosition::Bottom:
                        item.line = QLineF(l.left, top + h, l.left + l.width, top + h);
                        break;
                    case LinePosition::Left:
                        item.line = QLineF(l.left, top, l.left, top + h);
                        break;
                    case LinePosition::Right:
                        item.line = QLineF(l.left + l.width, top, l.left + l.width, top + h);
                        break;
                }
                inst.items.push_back(item);
                break;
            }
            case ComponentKind::Image:
            case ComponentKind::DBImage: {
                auto& im = static_cast<ImageComponent&>(*c);
                const QImage image = im.kind() == ComponentKind::Image
                                         ? im.image
                                         : imageFor(fieldValue(im.pipeline, im.field, run));
                if (image.isNull() || im.width <= 0 || im.height <= 0) {
                    break;
                }
                const QRectF box(im.left, top, im.width, im.height);
                ImageItem item;
                item.image = image;
                // Stretching fills the box, or with the aspect kept takes the largest size that
                // fits: 200 by 100 pixels in a box of 40 by 40 mm become 40 by 20, at the top left
                // or, when centred, 10 mm lower. The source stays null, so the whole image is
                // drawn.
                if (im.stretch) {
                    QRectF target = box;
                    if (im.keepAspect) {
                        const QSizeF size =
                            QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
                        target = QRectF(box.topLeft(), size);
                        if (im.center) {
                            target.moveCenter(box.center());
                        }
                    }
                    item.rect = target;
                } else {
                    // Unstretched images print at their own size in millimetres. Where an image
                    // states no resolution 3780 dots per metre is used, which makes 378 pixels 100
                    // mm wide.
                    const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 3780;
                    const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 3780;
                    QRectF target(box.topLeft(), QSizeF(image.width() * 1000.0 / dpmX,
                                                        image.height() * 1000.0 / dpmY));
                    if (im.center) {
                        target.moveCenter(box.center());
                    }
                    // The part outside the box is cut off, and source names the visible part in
                    // pixels. For an image 378 pixels and 100 mm wide, centred on a box from 10 to
                    // 50, the target runs from -20 to 80, so the source starts at pixel 113.4 and
                    // is 151.2 wide.
                    const QRectF shown = target.intersected(box);
                    if (shown.isEmpty()) {
                        break;
                    }
                    const double sx = image.width() / target.width();
                    const double sy = image.height() / target.height();
                    item.rect = shown;
                    item.source = QRectF((shown.left() - target.left()) * sx,
                                         (shown.top() - target.top()) * sy, shown.width() * sx,
                                         shown.height() * sy);
                }
                inst.items.push_back(std::move(item));
                break;
            }
            case ComponentKind::Barcode:
            case ComponentKind::DBBarcode: {
                auto& b = static_cast<BarcodeComponent&>(*c);
                const QString data =
                    b.kind() == ComponentKind::Barcode
                        ? b.data
                        : display::formatValue(fieldValue(b.pipeline, b.field, run), QString(),
                                               report_.locale_);
                // Records without a code print nothing here and raise no warning.
                if (data.trimmed().isEmpty()) {
                    break;
                }
                const double textHeight = b.showText ? metrics_.lineHeight(b.font) : 0.0;
                // The bars get the height the text line leaves: 12 mm with a line of 4 leaves 8.
                // At least 1 mm is kept, so in a very low component the text can reach below its
                // edge.
                const double barHeight = std::max(1.0, b.height - textHeight);
                // Keeps the last encoding, so copies of a label with the same code are encoded
                // once. Whatever encodeBarcode depends on has to be compared here, or a changed
                // setting would print the old bars.
                if (!lastBarcode_ || lastBarcode_->symbology != b.symbology ||
                    lastBarcode_->data != data || lastBarcode_->moduleWidth != b.moduleWidth ||
                    lastBarcode_->barHeight != barHeight) {
                    lastBarcode_ =
                        LastBarcode{b.symbology, data, b.moduleWidth, barHeight,
                                    encodeBarcode(b.symbology, data, b.moduleWidth, barHeight)};
                }
                const EncodedBarcode& enc = lastBarcode_->encoded;
                if (!enc.ok) {
                    warn(QStringLiteral("Cannot encode \"%1\" as a barcode: %2")
                             .arg(data, enc.error));
                    // The number still reaches the sheet, as text where
                    // its bars would be, and the rest of the sheet prints.
                    TextItem t;
                    t.rect = QRectF(b.left, top, b.width, metrics_.lineHeight(b.font));
                    t.text = data;
                    t.font = b.font;
                    t.color = b.color;
                    t.align = b.hAlign;
                    t.record = recordId_;
                    t.item = ++itemCounter_;
                    inst.items.push_back(std::move(t));
                    break;
                }
                // A code narrower than its component is aligned inside it: 30 mm centred in 50
                // starts 10 mm in. A wider one stays at the left edge and runs over on the right.
                double x = b.left;
                if (b.hAlign == HAlign::Center) {
                    x += std::max(0.0, (b.width - enc.width) / 2);
                } else if (b.hAlign == HAlign::Right) {
                    x += std::max(0.0, b.width - enc.width);
                }
                BarsItem bars;
                bars.rect = QRectF(x, top, enc.width, barHeight);
                bars.color = b.color;
                bars.bars.reserve(enc.bars.size());
                for (const QRectF& r : enc.bars) {
                    // Encoded bars count from their own corner. They are moved to where rect
                    // stands, so that translate() can later shift both together.
                    bars.bars.push_back(r.translated(x, top));
                }
                inst.items.push_back(std::move(bars));
                if (b.showText) {
                    TextItem t;
                    // The readable text is centred under the bars as printed, not across the
                    // component's width.
                    t.rect = QRectF(x, top + barHeight, enc.width, textHeight);
                    t.text = enc.readableText;
                    t.font = b.font;
                    t.color = b.color;
                    t.align = HAlign::Center;
                    t.record = recordId_;
                    t.item = ++itemCounter_;
                    inst.items.push_back(std::move(t));
                }
                break;
            }
            // Text kinds end up here. Other kinds without a case of their own leave no primitives.
            default: {
                if (!c->isText()) {
                    break;
                }
                auto& t = static_cast<TextComponent&>(*c);
                const double height = t.height + e.growth;
                // The background covers the grown height and is added ahead of the lines, so it
                // lies beneath them when items are drawn in order. It prints even when the text is
                // empty.
                if (t.background.isValid()) {
                    ShapeItem bg;
                    bg.rect = QRectF(t.left, top, t.width, height);
                    bg.brush = t.background;
                    bg.pen = QColor();
                    inst.items.push_back(bg);
                }
                if (e.lines.isEmpty()) {
                    break;
                }
                const double textHeight = e.lines.size() * e.lineHeight;
                double y = top;
                // Vertical alignment matters only while there is room to spare: 8 mm of text in 20
                // moves down 6 when centred and 12 at the bottom.
                if (textHeight < height) {
                    if (t.vAlign == VAlign::Center) {
                        y += (height - textHeight) / 2;
                    } else if (t.vAlign == VAlign::Bottom) {
                        y += height - textHeight;
                    }
                }
                const int item = ++itemCounter_;
                for (const QString& line : e.lines) {
                    TextItem ti;
                    ti.rect = QRectF(t.left, y, t.width, e.lineHeight);
                    ti.text = line;
                    ti.font = t.font;
                    ti.color = t.color;
                    ti.align = t.hAlign;
                    ti.clip = metrics_.width(t.font, line) > t.width + kEps;
                    // A number wrapped over several lines would otherwise hand its value to an
                    // export once per line.
                    if (e.lines.size() == 1 && e.value.isValid()) {
                        ti.value = e.value;
                        ti.format = t.displayFormat;
                    }
                    ti.record = recordId_;
                    ti.item = item;
                    inst.items.push_back(std::move(ti));
                    y += e.lineHeight;
                }
                break;
            }
        }
    }
    countItems(inst.items.size());
    return inst;
}

// Prints the pivot of a pipeline as a grid. Columns and rows are cut into ranges that fit the
// page, and each pair of ranges becomes one block with the headers repeated, on a page of its own
// after the first.
void Generator::runCrossTab(CrossTabComponent& ct, SectionRun& run) {
    Pipeline* p = ct.pipeline.isEmpty() ? run.pipeline : pipeline(ct.pipeline);
    if (!p) {
        warn(QStringLiteral("Pipeline \"%1\" not found").arg(ct.pipeline));
        return;
    }
    // A misspelt dimension would otherwise print one blank row or column.
    QStringList fields;
    for (const auto* dimensions : {&ct.rows, &ct.columns}) {
        for (const CrossTabDimension& d : *dimensions) {
            fields << d.field;
        }
    }
    for (const CrossTabValue& v : ct.values) {
        // A count without a field counts records, so it has no field name to check.
        if (!(v.field.isEmpty() && v.aggregate == Aggregate::Count)) {
            fields << v.field;
        }
    }
    for (const QString& field : fields) {
        if (!p->hasField(field)) {
            warn(QStringLiteral("Field \"%1\" not found in pipeline \"%2\"").arg(field, p->name()));
        }
    }
    PivotEngine engine(pivotDefinition(ct));
    engine.addPipeline(*p);
    const PivotTable table = engine.result(pivotOptions(ct));
    // Every combination of a row and a column is a cell of the grid, so a
    // few thousand distinct values on each side already make millions.
    const qint64 cells = (qint64(table.rows().size()) + 1 + qint64(ct.columns.size())) *
                         (qint64(table.columns().size()) * std::max(1, table.valueCount()) + 1 +
                          qint64(ct.rows.size()));
    // Checked before the grid is laid out, so a huge table stops the report without using the
    // memory first. With 2000 row keys, 1000 column keys, one value and one dimension each way,
    // this is 2002 by 1002, or 2,006,004 cells.
    if (cells > report_.limits_.items - itemsPrinted_) {
        tooLarge(QStringLiteral("%1 printed items")
                     .arg(report_.locale_.toString(report_.limits_.items)));
    }
    const CrossTabGrid grid = buildCrossTabGrid(ct, table, metrics_, report_.locale_);
    const double x = run.x + ct.left;
    const double availableWidth = std::max(10.0, composer_->printableWidth() - x);
    const int hr = grid.headerRows;
    const int hc = grid.headerColumns;
    const int dataColumns = grid.columnCount() - hc;
    const int dataRows = grid.rowCount() - hr;

    double headerWidth = 0;
    for (int c = 0; c < hc; ++c) {
        headerWidth += grid.columnWidths[c];
    }
    std::vector<std::pair<int, int>> columnChunks;
    // Fills each range until the next column would pass the available width. With headers of 30,
    // five columns of 25 and 100 mm, the ranges are 0 to 2, 2 to 4 and 4 to 5, the end not
    // included. The first column of a range is taken even if too wide, or the loop would never
    // move on.
    for (int c = 0; c < dataColumns;) {
        const int start = c;
        double w = headerWidth;
        while (c < dataColumns && (c == start || w + grid.columnWidths[hc + c] <= availableWidth)) {
            w += grid.columnWidths[hc + c];
            ++c;
        }
        columnChunks.emplace_back(start, c);
    }
    // A table without data columns still needs one empty range, so that its headers print.
    if (columnChunks.empty()) {
        columnChunks.emplace_back(0, 0);
    }

    double headerHeight = 0;
    for (int r = 0; r < hr; ++r) {
        headerHeight += grid.rowHeights[r];
    }
    double room = composer_->remaining();
    const double firstRow = dataRows > 0 ? grid.rowHeights[hr] : 0.0;
    // Headers alone at the foot of a page would be of no use, so the table moves to a new page
    // unless its first row fits as well.
    if (room < headerHeight + firstRow - kEps) {
        composer_->pageBreak();
        room = composer_->remaining();
    }
    std::vector<std::pair<int, int>> rowChunks;
    for (int r = 0; r < dataRows || rowChunks.empty();) {
        const int start = r;
        // Only the first block shares its page with what stands above it; later ones have the
        // whole body. With 50 mm left, headers of 10 and rows of 15, the first range takes two
        // rows, and a body of 250 then takes sixteen.
        const double available = rowChunks.empty() ? room : composer_->bodyHeight();
        double h = headerHeight;
        while (r < dataRows && (r == start || h + grid.rowHeights[hr + r] <= available + kEps)) {
            h += grid.rowHeights[hr + r];
            ++r;
        }
        rowChunks.emplace_back(start, r);
        if (dataRows == 0) {
            break;
        }
    }
    // Across, then down: every column block of a row block before the next rows.
    bool firstBlock = true;
    for (const auto& rows : rowChunks) {
        for (const auto& cols : columnChunks) {
            if (!firstBlock) {
                composer_->pageBreak();
            }
            firstBlock = false;
            double w = 0;
            double h = 0;
            BandInstance inst;
            inst.state = snapshot();
            // The counters are handed on by pointer, so record and item numbers in the table
            // continue those of the bands and stay unique within the pass.
            inst.items = renderGridBlock(ct, grid, rows.first, rows.second, cols.first, cols.second,
                                         metrics_, &recordCounter_, &itemCounter_, &w, &h);
            countItems(inst.items.size());
            inst.height = h;
            composer_->place(std::move(inst), x);
        }
    }
}

}  // namespace report::detail
