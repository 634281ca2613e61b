#pragma once

#include "platform/report/document.h"
#include "platform/report/pipeline.h"
#include "platform/report/report_layout.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

#include <functional>
#include <memory>
#include <stdexcept>

namespace report {

class PrintContext;
namespace detail {
class Generator;
}

// Hooks are code, never part of a layout: a report form registers them by
// the name of the report, a band or a component.
using Hook = std::function<void(PrintContext&)>;
using TextHook = std::function<void(PrintContext&, QString& text)>;
using CalcHook = std::function<void(PrintContext&, QVariant& value)>;

class ReportError : public std::runtime_error {
  public:
    explicit ReportError(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

  private:
    QString text_;
};

// How much one generation may print. Layouts live in the company file that
// every workstation shares: one that would print without end must stop
// with a message, not take each workstation that prints it down with it.
// The defaults leave room for the largest reports the program prints (a
// listing of 100,000 records, 5,000 labels) several times over.
struct GenerationLimits {
    int pages = 100000;
    qint64 bands = 2000000;  // printed bands, hidden ones included, in one pass
    qint64 items = 5000000;  // primitives: lines of text, shapes, lines, pictures, bar codes
};

// A layout, the pipelines it reads and the hooks that adapt it while it
// prints. generate() turns them into a Document: the pages every output
// (viewer, printer, PDF, exporters) reads.
//
//   report::Report rpt;
//   rpt.layout() = buildDefaultLayout();          // the form's own layout
//   rpt.loadLayout(storedJson);                   // a saved one, when readable
//   rpt.addPipeline(std::make_shared<report::DataSetPipeline>("ppDBInvoice", &queInvoice));
//   rpt.setBeforePrint("rptInvoice", [&](report::PrintContext& ctx) {
//       ctx.setVisible("pplblInvTitle", showMascot);
//   });
//   viewer->setDocument(rpt.generate());
class Report {
  public:
    Report();
    explicit Report(Layout layout);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    Layout& layout() { return layout_; }
    const Layout& layout() const { return layout_; }
    void setLayout(Layout layout) { layout_ = std::move(layout); }
    // Replaces the layout by one read from JSON; an unreadable text leaves
    // the current layout as it is and returns false.
    bool loadLayout(const QByteArray& json, QString* error = nullptr);
    QByteArray saveLayout() const;

    // Pipelines by name (names ignore case); one of the same name is replaced.
    void addPipeline(std::shared_ptr<Pipeline> pipeline);
    void removePipeline(const QString& name);
    Pipeline* pipeline(const QString& name) const;
    // Every pipeline of the report, by name (a designer lists their fields).
    std::vector<Pipeline*> pipelines() const;

    // Before print of the report (its layout's name or an empty name; runs
    // when a generation pass starts), of a band (before it prints, every
    // time) or of a component (before it prints, every time).
    void setBeforePrint(const QString& name, Hook hook);
    // After a band printed.
    void setAfterPrint(const QString& bandName, Hook hook);
    // Changes the text a text component is about to print.
    void setGetText(const QString& componentName, TextHook hook);
    // Computes a variable's value each time its band prints; the value
    // kept from the last time is passed in.
    void setCalc(const QString& variableName, CalcHook hook);
    void clearHooks();

    void setLocale(const QLocale& locale) { locale_ = locale; }
    const QLocale& locale() const { return locale_; }
    // The moment the date and time system values print; empty: now.
    void setPrintTime(const QDateTime& time) { printTime_ = time; }

    void setLimits(const GenerationLimits& limits) { limits_ = limits; }
    const GenerationLimits& limits() const { return limits_; }

    // Runs the layout over the pipelines. A layout that prints the page
    // count is generated in two passes even when twoPass is off. Errors of
    // hooks propagate; a generation that goes beyond the limits stops with
    // a ReportError that says so; nothing else of the data throws.
    std::shared_ptr<Document> generate();

  private:
    friend class detail::Generator;
    Layout layout_;
    QHash<QString, std::shared_ptr<Pipeline>> pipelines_;
    QHash<QString, Hook> beforePrint_;
    QHash<QString, Hook> afterPrint_;
    QHash<QString, TextHook> getText_;
    QHash<QString, CalcHook> calc_;
    QLocale locale_;
    QDateTime printTime_;
    GenerationLimits limits_;
};

// What a hook sees while the report prints. The layout it reaches is the
// copy being printed: changes last until the generation pass ends and
// never touch the report's own layout.
class PrintContext {
  public:
    explicit PrintContext(detail::Generator& generator) : g_(generator) {}

    Layout& layout();
    Component* component(const QString& name) const;
    template <class T>
    T* find(const QString& name) const {
        return dynamic_cast<T*>(component(name));
    }
    TextComponent* text(const QString& name) const { return find<TextComponent>(name); }
    ShapeComponent* shape(const QString& name) const { return find<ShapeComponent>(name); }
    LineComponent* line(const QString& name) const { return find<LineComponent>(name); }
    ImageComponent* image(const QString& name) const { return find<ImageComponent>(name); }
    BarcodeComponent* barcode(const QString& name) const { return find<BarcodeComponent>(name); }
    Band* band(const QString& name) const;
    Group* group(const QString& name) const;

    // Shortcuts that do nothing (and return false) for a name the layout
    // lacks, so that a template that dropped a component still prints.
    bool setVisible(const QString& name, bool visible);  // component or band
    bool setText(const QString& name, const QString& text);
    bool setTop(const QString& name, double topMm);

    Pipeline* pipeline(const QString& name) const;
    // A field of the current record of a pipeline; of the pipeline of the
    // report or sub-report now printing when no pipeline is named.
    QVariant value(const QString& pipeline, const QString& field) const;
    QVariant value(const QString& field) const;

    QVariant variable(const QString& name) const;
    void setVariable(const QString& name, const QVariant& value);
    // A calculated value's current result.
    QVariant calcValue(const QString& name) const;

    int pageNumber() const;
    int pageCount() const;  // 0 until the first pass of a two-pass report ended
    int pass() const;       // 1, or 2 on the second pass
    bool isLastPass() const;
    const QDateTime& printTime() const;
    const QLocale& locale() const;

  private:
    detail::Generator& g_;
};

}  // namespace report
