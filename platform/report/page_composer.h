#pragma once

#include "platform/report/document.h"
#include "platform/report/pipeline.h"

#include <functional>
#include <optional>
#include <vector>

namespace report::detail {

// Where every pipeline stood when a band was generated, so that a page
// header or footer printed later reads the records of its own page.
struct PipelineState {
    struct Entry {
        Pipeline* pipeline = nullptr;
        int current = -1;
        bool bound = false;
        QVariantList values;
    };
    std::vector<Entry> entries;
};

// One printed band: primitives relative to its top left corner.
struct BandInstance {
    std::vector<Primitive> items;
    double height = 0;
    PipelineState state;
};

struct ColumnSpec {
    int count = 1;
    std::vector<double> lefts;  // from the section's left edge
};

// Lays printed bands onto pages: page header at the top, page footer at
// the bottom, bands in between, a new page when a band does not fit, bands
// taller than a page split between lines, columns filled across then down,
// groups kept together.
class PageComposer {
  public:
    struct Geometry {
        double pageWidth = 210;
        double pageHeight = 297;
        double marginLeft = 0;
        double marginTop = 0;
        double marginRight = 0;
        double marginBottom = 0;
        double footerReserve = 0;  // design height of the page footer
    };
    struct Callbacks {
        std::function<std::optional<BandInstance>(const PipelineState&)> pageHeader;
        std::function<std::optional<BandInstance>(const PipelineState&)> pageFooter;
        // After the header of a page: bands to repeat there (group headers).
        std::function<void()> pageOpened;
        std::function<PipelineState()> currentState;
        std::function<void(int pageIndex)> beforePageOpens;
    };

    PageComposer(const Geometry& geometry, Callbacks callbacks);

    void place(BandInstance instance, double x);
    void placeInColumns(BandInstance instance, const ColumnSpec& columns, double x);
    // The next band starts a new page (nothing happens on a page with no
    // band yet).
    void pageBreak();
    void beginKeepTogether();
    void endKeepTogether();
    // Page numbers count from 1 again from the next page.
    void startPageRun();

    // Room left on the page now being filled (opening it when needed) and
    // on a page that holds only its header.
    double remaining();
    double bodyHeight() const;
    double printableWidth() const;

    int pageIndex() const { return int(pages_.size()) - 1; }  // of the open page
    int displayNumber() const;                                // of the open page
    bool pageOpen() const { return open_; }

    // Closes the last page; a report without any band still gets one page.
    std::vector<Page> finish();
    const std::vector<int>& runOfPage() const { return runOfPage_; }

  private:
    // A placement held back while a kept-together group is generated; a
    // nested group becomes one Keep op holding its own.
    struct Op {
        enum Kind { Place, Columns, Break, Keep } kind;
        BandInstance instance;
        ColumnSpec columns;
        double x = 0;
        std::vector<Op> children;
    };

    void openPage(const PipelineState& state);
    void closePage();
    void placeNow(BandInstance instance, double x);
    void placeColumnsNow(BandInstance instance, const ColumnSpec& columns, double x);
    void endColumnRow();
    // Moves a band's items onto the open page at (x, y) from its margins.
    void addItems(std::vector<Primitive>&& band, double x, double y);
    double measure(const std::vector<Op>& ops) const;
    void replay(std::vector<Op>& ops);

    Geometry g_;
    Callbacks cb_;
    std::vector<Page> pages_;
    std::vector<int> runOfPage_;
    int run_ = 0;
    bool newRunPending_ = false;
    bool open_ = false;
    bool hasBody_ = false;
    double y_ = 0;
    double bodyTop_ = 0;
    double bottomLimit_ = 0;
    double lastHeaderHeight_ = 0;
    PipelineState lastState_;
    bool inPageEvents_ = false;

    bool columnRow_ = false;
    int columnIndex_ = 0;
    double rowTop_ = 0;
    double rowHeight_ = 0;

    int keepDepth_ = 0;
    std::vector<std::vector<Op>> keepLevels_;  // one list of held ops per open group
};

// Splits a band taller than the room at `cut`: the part above stays, the
// rest moves up; a line of text is never cut through unless it alone is
// taller than the room.
std::pair<BandInstance, BandInstance> splitInstance(const BandInstance& instance, double cut);

}  // namespace report::detail
