/*
 * Holds the working state of one report run, from which run() yields a shared Document. The pass
 * number, record and item counters, running calculations and page composer sit in one object, so
 * the lookups that serve PrintContext answer for the moment at which they are called. The working
 * layout is owned through work_, while the name and owner tables hold plain pointers that are good
 * only as long as the layout they were taken from. Printing members pass a SectionRun along, which
 * ties a section to its pipeline and its place across the page.
 */
#pragma once

#include "platform/report/barcode.h"
#include "platform/report/page_composer.h"
#include "platform/report/pivot_engine.h"
#include "platform/report/report.h"
#include "platform/report/text_metrics.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

namespace report::detail {

// One generation of a report: up to two passes over a fresh copy of the
// layout each, the second knowing the page count of the first.
class Generator {
  public:
    explicit Generator(Report& report);
    ~Generator();

    std::shared_ptr<Document> run();

    // ----- for PrintContext
    Layout& layout() { return *work_; }
    Component* component(const QString& name) const;
    Band* band(const QString& name) const;
    Group* group(const QString& name) const;
    Pipeline* pipeline(const QString& name) const;
    Pipeline* currentPipeline() const;
    QVariant variable(const QString& name) const;
    void setVariable(const QString& name, const QVariant& value);
    QVariant calcValue(const QString& name) const;
    int pageNumber() const;
    int pageCount() const;
    int pass() const { return pass_; }
    // Passes count from 1. Before the first one pass_ is 0 and passes_ is 1, so this is false; in
    // a run of two it turns true when pass_ reaches 2.
    bool isLastPass() const { return pass_ == passes_; }
    const QDateTime& printTime() const { return now_; }
    const QLocale& locale() const { return report_.locale_; }

  private:
    // runs_ and ActiveGroup refer to a run by pointer, so it has to stay at one address for as
    // long as either still lists it.
    struct SectionRun {
        Section* section = nullptr;
        Pipeline* pipeline = nullptr;
        double x = 0;
        double width = 0;
    };
    struct Calc {
        TextComponent* component = nullptr;
        Pipeline* pipeline = nullptr;  // accumulates on this pipeline's detail records
        int field = -1;
        const Section* owner = nullptr;
        Aggregator aggregator;
    };
    struct ActiveGroup {
        Group* group = nullptr;
        SectionRun* run = nullptr;
    };

    std::vector<Page> runPass(int pass);
    void indexLayout();
    PipelineState snapshot() const;
    void restore(const PipelineState& state);

    void runSection(SectionRun& run, SectionRun* master);
    bool breaks(const Section& section, const std::vector<int>& fields, Pipeline* p, int a, int b,
                int group) const;
    void startGroup(Group& group, SectionRun& run, bool first);
    void endGroup(Group& group, SectionRun& run);
    void resetScope(const Section* section, const Group* group);
    void accumulate(Pipeline* pipeline);

    void emitBand(Band& band, SectionRun& run, bool detail);
    // An empty optional stands for no instance, so a caller has to test the result before placing
    // it.
    std::optional<BandInstance> renderStandalone(Band& band, SectionRun& run);
    BandInstance renderComponents(const std::vector<Component*>& components, double offsetTop,
                                  double designHeight, SectionRun& run);
    void runCrossTab(CrossTabComponent& crossTab, SectionRun& run);
    void calcVariables(Band& band);
    bool componentVisible(Component& c);

    QVariant fieldValue(const QString& pipelineName, const QString& field, SectionRun& run);
    QVariant textValue(TextComponent& c, SectionRun& run);
    QImage imageFor(const QVariant& value);
    void warn(const QString& text);
    // Counts what a pass prints against the report's limits.
    void countBand();
    void countItems(size_t items);
    [[noreturn]] void tooLarge(const QString& what) const;
    void placeInstance(BandInstance instance, SectionRun& run, bool detail);

    Report& report_;
    // Null until a copy is assigned. layout() dereferences it without a test, so it may be called
    // only after that.
    std::unique_ptr<Layout> work_;
    QDateTime now_;
    int pass_ = 0;
    int passes_ = 1;
    std::vector<int> firstPassCounts_;  // display page count per page of pass 1

    QHash<QString, Component*> components_;
    QHash<QString, Band*> bands_;
    QHash<const Component*, const Section*> ownerOf_;
    // Each Calc has its own allocation, so the pointers in calcOf_ stay valid when this vector
    // grows. Emptying it has to go together with emptying calcOf_.
    std::vector<std::unique_ptr<Calc>> calcs_;
    QHash<const Component*, Calc*> calcOf_;
    QHash<const Component*, QVariant> variables_;
    QHash<const Component*, const Section*> variableOwner_;

    std::unique_ptr<PageComposer> composer_;
    TextMetrics metrics_;
    std::vector<SectionRun*> runs_;
    std::vector<ActiveGroup> activeGroups_;
    int recordId_ = -1;
    int recordCounter_ = 0;
    int itemCounter_ = 0;
    qint64 bandsPrinted_ = 0;
    qint64 itemsPrinted_ = 0;
    QHash<QByteArray, QImage> imageCache_;
    // The bar code encoded last: labels print the same number several
    // times in a row, and encoding is most of what a label costs.
    struct LastBarcode {
        BarcodeSymbology symbology = BarcodeSymbology::Code128;
        QString data;
        double moduleWidth = 0;
        double barHeight = 0;
        EncodedBarcode encoded;
    };
    std::optional<LastBarcode> lastBarcode_;
    QSet<QString> warnings_;
    QStringList warningList_;
    bool inPageBand_ = false;
};

}  // namespace report::detail
