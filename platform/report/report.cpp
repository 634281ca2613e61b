/*
 * Holds what a report needs to print, its layout, pipelines and hooks, and passes itself to a
 * generator that does the printing. Layout, pipelines and hooks are set up first, then generate()
 * runs. While it runs, hooks receive a PrintContext, which forwards its calls to that generator
 * and so works on the state of the current run.
 */
#include "platform/report/report.h"

#include <algorithm>

#include "platform/report/generator.h"
#include "platform/report/layout_json.h"

namespace report {

Report::Report() = default;

Report::Report(Layout layout) : layout_(std::move(layout)) {}

Report::~Report() = default;

bool Report::loadLayout(const QByteArray& json, QString* error) {
    // Reads into a separate layout, so a text that fails halfway cannot leave layout_ partly
    // replaced.
    Layout loaded;
    if (!layoutFromJson(json, &loaded, error)) {
        return false;
    }
    layout_ = std::move(loaded);
    return true;
}

QByteArray Report::saveLayout() const {
    return layoutToJson(layout_);
}

// The key is the case-folded name, so "Items" and "ITEMS" share one entry and the later one
// replaces the earlier. A null pointer is ignored.
void Report::addPipeline(std::shared_ptr<Pipeline> pipeline) {
    if (pipeline) {
        pipelines_.insert(pipeline->name().toCaseFolded(), std::move(pipeline));
    }
}

void Report::removePipeline(const QString& name) {
    pipelines_.remove(name.toCaseFolded());
}

// The returned pointer does not own the pipeline; the report keeps its share until the pipeline is
// removed or replaced.
Pipeline* Report::pipeline(const QString& name) const {
    const auto it = pipelines_.constFind(name.toCaseFolded());
    return it == pipelines_.constEnd() ? nullptr : it->get();
}

std::vector<Pipeline*> Report::pipelines() const {
    std::vector<Pipeline*> list;
    for (const auto& p : pipelines_) {
        list.push_back(p.get());
    }
    // A QHash has no dependable order, so the list is sorted to come out by name.
    std::sort(list.begin(), list.end(), [](const Pipeline* a, const Pipeline* b) {
        return a->name().compare(b->name(), Qt::CaseInsensitive) < 0;
    });
    return list;
}

// One table serves the report, bands and components, so a second hook under the same name replaces
// the first. Unlike pipeline names, hook names are stored with their case as given.
void Report::setBeforePrint(const QString& name, Hook hook) {
    beforePrint_.insert(name, std::move(hook));
}

void Report::setAfterPrint(const QString& bandName, Hook hook) {
    afterPrint_.insert(bandName, std::move(hook));
}

void Report::setGetText(const QString& componentName, TextHook hook) {
    getText_.insert(componentName, std::move(hook));
}

void Report::setCalc(const QString& variableName, CalcHook hook) {
    calc_.insert(variableName, std::move(hook));
}

void Report::clearHooks() {
    beforePrint_.clear();
    afterPrint_.clear();
    getText_.clear();
    calc_.clear();
}

std::shared_ptr<Document> Report::generate() {
    // The generator lives for this one call, so each generation starts with a new one.
    detail::Generator generator(*this);
    return generator.run();
}

// ----- PrintContext

Layout& PrintContext::layout() {
    return g_.layout();
}

Component* PrintContext::component(const QString& name) const {
    return g_.component(name);
}

Band* PrintContext::band(const QString& name) const {
    return g_.band(name);
}

Group* PrintContext::group(const QString& name) const {
    return g_.group(name);
}

// Components are searched before bands: if both bear the name, the component changes and the band
// stays as it is.
bool PrintContext::setVisible(const QString& name, bool visible) {
    if (Component* c = component(name)) {
        c->visible = visible;
        return true;
    }
    if (Band* b = band(name)) {
        b->visible = visible;
        return true;
    }
    return false;
}

bool PrintContext::setText(const QString& name, const QString& text) {
    // text() gives null for a component that is not a text, so such a name returns false too.
    if (TextComponent* t = this->text(name)) {
        t->text = text;
        return true;
    }
    return false;
}

bool PrintContext::setTop(const QString& name, double topMm) {
    if (Component* c = component(name)) {
        c->top = topMm;
        return true;
    }
    return false;
}

Pipeline* PrintContext::pipeline(const QString& name) const {
    return g_.pipeline(name);
}

// An empty pipeline name means the one now printing. Without a pipeline the result is a null
// value, so a hook need not check first.
QVariant PrintContext::value(const QString& pipelineName, const QString& field) const {
    Pipeline* p = pipelineName.isEmpty() ? g_.currentPipeline() : g_.pipeline(pipelineName);
    return p ? p->value(field) : QVariant();
}

QVariant PrintContext::value(const QString& field) const {
    return value(QString(), field);
}

QVariant PrintContext::variable(const QString& name) const {
    return g_.variable(name);
}

void PrintContext::setVariable(const QString& name, const QVariant& value) {
    g_.setVariable(name, value);
}

QVariant PrintContext::calcValue(const QString& name) const {
    return g_.calcValue(name);
}

int PrintContext::pageNumber() const {
    return g_.pageNumber();
}

int PrintContext::pageCount() const {
    return g_.pageCount();
}

int PrintContext::pass() const {
    return g_.pass();
}

bool PrintContext::isLastPass() const {
    return g_.isLastPass();
}

const QDateTime& PrintContext::printTime() const {
    return g_.printTime();
}

const QLocale& PrintContext::locale() const {
    return g_.locale();
}

}  // namespace report
