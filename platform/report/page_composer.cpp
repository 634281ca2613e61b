/*
 * Turns a stream of printed bands into finished pages, working from a running position y_ in
 * millimetres from the top of the sheet. Bands go straight onto the open page or, while a kept
 * group is open, wait in keepLevels_ until the outermost group ends and replay places them. A page
 * opens only when something needs it, runs the header callbacks, and gets its footer when a band
 * does not fit or a break is asked for. finish comes last, because it hands the pages away.
 */
#include "platform/report/page_composer.h"

#include <algorithm>

namespace report::detail {

namespace {

// Slack for sums of floating point heights, so that rounding does not push off a band that exactly
// fills the page.
constexpr double kEps = 0.01;  // mm

double columnLeft(const ColumnSpec& columns, int index) {
    return index < int(columns.lefts.size()) ? columns.lefts[index] : 0.0;
}

}  // namespace

PageComposer::PageComposer(const Geometry& geometry, Callbacks callbacks)
    : g_(geometry), cb_(std::move(callbacks)) {}

double PageComposer::printableWidth() const {
    return g_.pageWidth - g_.marginLeft - g_.marginRight;
}

// Counts back from the last page while the run number stays the same: runs 0, 0, 1, 1, 1 give 3.
// openPage records the run before it calls the header, so a header that asks gets the number of
// its own page.
int PageComposer::displayNumber() const {
    if (pages_.empty()) {
        return 1;
    }
    int n = 0;
    for (int i = int(pages_.size()) - 1; i >= 0 && runOfPage_[i] == runOfPage_.back(); --i) {
        ++n;
    }
    return n;
}

void PageComposer::openPage(const PipelineState& state) {
    if (newRunPending_ || pages_.empty()) {
        if (!pages_.empty()) {
            ++run_;
        }
        newRunPending_ = false;
    }
    if (cb_.beforePageOpens) {
        cb_.beforePageOpens(int(pages_.size()));
    }
    pages_.emplace_back();
    if (pages_.size() > 1) {
        // Pages of a report are much alike: room for as many items as the
        // page before, so that filling one copies nothing.
        pages_.back().items.reserve(pages_[pages_.size() - 2].items.size());
    }
    pages_.back().number = int(pages_.size());
    runOfPage_.push_back(run_);
    // Set before the callbacks run, so that a band placed from pageOpened lands on this page
    // instead of opening another.
    open_ = true;
    hasBody_ = false;
    columnRow_ = false;
    y_ = g_.marginTop;
    bottomLimit_ = g_.pageHeight - g_.marginBottom - g_.footerReserve;
    lastState_ = state;
    // While this is set, a band that goes through placeNow and fits does not count as body.
    // Otherwise a page holding just repeated group headers would seem filled, and a band too tall
    // for it would keep turning pages instead of being split.
    inPageEvents_ = true;
    if (cb_.pageHeader) {
        if (std::optional<BandInstance> header = cb_.pageHeader(state)) {
            addItems(std::move(header->items), 0, y_);
            y_ += header->height;
        }
    }
    lastHeaderHeight_ = y_ - g_.marginTop;
    bodyTop_ = y_;
    if (cb_.pageOpened) {
        cb_.pageOpened();
    }
    inPageEvents_ = false;
}

void PageComposer::closePage() {
    if (!open_) {
        return;
    }
    endColumnRow();
    inPageEvents_ = true;
    if (cb_.pageFooter) {
        if (std::optional<BandInstance> footer = cb_.pageFooter(lastState_)) {
            // A footer that grew beyond its design height grows upward.
            const double height = std::max(footer->height, g_.footerReserve);
            // With a 297 mm page, a 10 mm margin and 15 mm reserved, an 8 mm footer starts at 297
            // - 10 - 15 = 272, which is also where the body ends.
            addItems(std::move(footer->items), 0, g_.pageHeight - g_.marginBottom - height);
        }
    }
    inPageEvents_ = false;
    open_ = false;
}

void PageComposer::addItems(std::vector<Primitive>&& band, double x, double y) {
    std::vector<Primitive>& items = pages_.back().items;
    if (items.size() + band.size() > items.capacity()) {
        // Grown once for the whole band, geometrically as push_back would.
        items.reserve(std::max(items.size() + band.size(), 2 * items.capacity()));
    }
    for (Primitive& p : band) {
        items.push_back(std::move(p));
        // x counts from the left margin but y from the top of the sheet: y_ already starts at
        // marginTop, so adding that margin here would count it twice.
        translate(items.back(), g_.marginLeft + x, y);
    }
    band.clear();
}

void PageComposer::place(BandInstance instance, double x) {
    if (keepDepth_ > 0) {
        keepLevels_.back().push_back({Op::Place, std::move(instance), {}, x, {}});
        return;
    }
    placeNow(std::move(instance), x);
}

void PageComposer::placeInColumns(BandInstance instance, const ColumnSpec& columns, double x) {
    if (keepDepth_ > 0) {
        keepLevels_.back().push_back({Op::Columns, std::move(instance), columns, x, {}});
        return;
    }
    placeColumnsNow(std::move(instance), columns, x);
}

// Closes the page and leaves it to the next band to open a new one with its own state, so a break
// after the last band adds no blank page.
void PageComposer::pageBreak() {
    if (keepDepth_ > 0) {
        keepLevels_.back().push_back({Op::Break, {}, {}, 0, {}});
        return;
    }
    endColumnRow();
    if (open_ && hasBody_) {
        closePage();
    }
}

// Moves y_ below the tallest cell of the open row. This must happen before a full-width band is
// placed or the page ends.
void PageComposer::endColumnRow() {
    if (columnRow_) {
        y_ = rowTop_ + rowHeight_;
        columnRow_ = false;
    }
}

// Each turn places the band, moves on to a fresh page, or prints the part that fits and carries on
// with the rest. With 250 mm of body per page and no line in the way, a 600 mm band comes out as
// 250, 250 and 100.
void PageComposer::placeNow(BandInstance instance, double x) {
    endColumnRow();
    if (!open_) {
        openPage(instance.state);
    }
    for (int guard = 0; guard < 100000; ++guard) {
        const double room = bottomLimit_ - y_;
        if (instance.height <= room + kEps) {
            addItems(std::move(instance.items), x, y_);
            y_ += instance.height;
            hasBody_ = hasBody_ || !inPageEvents_;
            lastState_ = std::move(instance.state);
            return;
        }
        if (hasBody_) {
            closePage();
            openPage(instance.state);
            continue;
        }
        // Taller than an empty page: split it between lines.
        if (room <= 1.0) {
            // Header and footer leave no room at all: print it where it is
            // rather than loop forever.
            addItems(std::move(instance.items), x, y_);
            y_ += instance.height;
            hasBody_ = true;
            lastState_ = std::move(instance.state);
            return;
        }
        auto [head, rest] = splitInstance(instance, room);
        if (head.items.empty() && head.height <= kEps) {
            addItems(std::move(instance.items), x, y_);
            y_ += instance.height;
            hasBody_ = true;
            lastState_ = std::move(instance.state);
            return;
        }
        addItems(std::move(head.items), x, y_);
        y_ += head.height;
        hasBody_ = true;
        // Copied, not moved: the state is needed again to open the next page.
        lastState_ = instance.state;
        closePage();
        openPage(instance.state);
        instance = std::move(rest);
    }
}

// Fills a row from left to right and starts the next below its tallest cell: with three columns
// and heights of 10, 14 and 8, the fourth cell starts 14 mm under the first. Unlike placeNow, it
// does not split what it is given.
void PageComposer::placeColumnsNow(BandInstance instance, const ColumnSpec& columns, double x) {
    if (!open_) {
        openPage(instance.state);
    }
    const int count = std::max(1, columns.count);
    if (!columnRow_ || columnIndex_ >= count) {
        endColumnRow();
        columnRow_ = true;
        columnIndex_ = 0;
        rowTop_ = y_;
        rowHeight_ = 0;
    }
    // An overflowing cell moves on alone and starts a new row on the next page; cells already
    // placed beside it stay. The second half of the test keeps a cell taller than the page from
    // leaving an empty page behind.
    if (rowTop_ + instance.height > bottomLimit_ + kEps && (hasBody_ || columnIndex_ > 0)) {
        closePage();
        openPage(instance.state);
        columnRow_ = true;
        columnIndex_ = 0;
        rowTop_ = y_;
        rowHeight_ = 0;
    }
    addItems(std::move(instance.items), x + columnLeft(columns, columnIndex_), rowTop_);
    rowHeight_ = std::max(rowHeight_, instance.height);
    ++columnIndex_;
    y_ = rowTop_ + rowHeight_;
    hasBody_ = true;
    lastState_ = std::move(instance.state);
}

void PageComposer::beginKeepTogether() {
    ++keepDepth_;
    keepLevels_.emplace_back();
}

// Adds up the height of a group as if the page had no end. The row rules must match those of
// placeColumnsNow, or the fit test in replay goes by a wrong height. A 10 mm band, then cells of
// 6, 9 and 4 mm in two columns, give 10 + 9 + 4 = 23.
double PageComposer::measure(const std::vector<Op>& ops) const {
    double height = 0;
    bool row = false;
    int index = 0;
    double rowHeight = 0;
    for (const Op& op : ops) {
        switch (op.kind) {
            case Op::Place:
            case Op::Keep:
                if (row) {
                    height += rowHeight;
                    row = false;
                }
                height += op.kind == Op::Place ? op.instance.height : measure(op.children);
                break;
            case Op::Columns:
                if (!row || index >= std::max(1, op.columns.count)) {
                    if (row) {
                        height += rowHeight;
                    }
                    row = true;
                    index = 0;
                    rowHeight = 0;
                }
                rowHeight = std::max(rowHeight, op.instance.height);
                ++index;
                break;
            case Op::Break:
                return height;  // the group breaks the page itself
        }
    }
    if (row) {
        height += rowHeight;
    }
    return height;
}

void PageComposer::endKeepTogether() {
    if (keepDepth_ == 0) {
        return;
    }
    // Lowered before replay runs, so that bands placed by the page callbacks on the way reach the
    // page instead of being held again.
    --keepDepth_;
    std::vector<Op> ops = std::move(keepLevels_.back());
    keepLevels_.pop_back();
    if (ops.empty()) {
        return;
    }
    if (keepDepth_ > 0) {
        // Inside another kept group: decided when that one is placed.
        Op block{Op::Keep, {}, {}, 0, std::move(ops)};
        keepLevels_.back().push_back(std::move(block));
        return;
    }
    Op block{Op::Keep, {}, {}, 0, std::move(ops)};
    std::vector<Op> top;
    top.push_back(std::move(block));
    replay(top);
}

void PageComposer::replay(std::vector<Op>& ops) {
    for (Op& op : ops) {
        switch (op.kind) {
            case Op::Place:
                placeNow(std::move(op.instance), op.x);
                break;
            case Op::Columns:
                placeColumnsNow(std::move(op.instance), op.columns, op.x);
                break;
            case Op::Break:
                endColumnRow();
                if (open_ && hasBody_) {
                    closePage();
                }
                break;
            case Op::Keep: {
                endColumnRow();
                // With 100 mm left and 250 mm of body, a 150 mm group moves to the next page,
                // while a 300 mm one starts here, since it would be broken anyway. Nested groups
                // get their own test when replay reaches them.
                const double height = measure(op.children);
                // A group that fits on a page but not in what is left of
                // this one starts on the next page.
                if (open_ && hasBody_ && height > bottomLimit_ - y_ + kEps &&
                    height <= bodyHeight() + kEps) {
                    closePage();
                }
                replay(op.children);
                break;
            }
        }
    }
}

void PageComposer::startPageRun() {
    newRunPending_ = true;
}

// Where a held band will land is not known before replay, so inside a kept group the answer is a
// whole body. Outside one, the call may open a page and so run the header callbacks.
double PageComposer::remaining() {
    if (keepDepth_ > 0) {
        return bodyHeight();
    }
    if (!open_) {
        openPage(cb_.currentState ? cb_.currentState() : PipelineState{});
    }
    return (columnRow_ ? bottomLimit_ - (rowTop_ + rowHeight_) : bottomLimit_ - y_);
}

double PageComposer::bodyHeight() const {
    return g_.pageHeight - g_.marginBottom - g_.footerReserve - g_.marginTop - lastHeaderHeight_;
}

std::vector<Page> PageComposer::finish() {
    // Groups still open hold bands that are on no page yet; ending them here prints those bands.
    while (keepDepth_ > 0) {
        endKeepTogether();
    }
    endColumnRow();
    if (pages_.empty()) {
        openPage(cb_.currentState ? cb_.currentState() : PipelineState{});
    }
    closePage();
    return std::move(pages_);
}

// For a 200 mm band cut at 100 with a text line from 96 to 101, the cut moves up to 96: the head
// is 96 mm high, the rest 104, and the text starts the rest at 0.
std::pair<BandInstance, BandInstance> splitInstance(const BandInstance& instance, double cut) {
    // Move the cut up to the top of any line, picture or barcode it would
    // go through.
    double at = cut;
    for (const Primitive& p : instance.items) {
        const bool whole =
            !std::holds_alternative<ShapeItem>(p) && !std::holds_alternative<LineItem>(p);
        const double top = primitiveTop(p);
        const double bottom = primitiveBottom(p);
        if (whole && top < at - kEps && bottom > at + kEps) {
            at = top;
        }
    }
    if (at <= kEps) {
        at = cut;  // one line taller than the room: cut through it
    }
    BandInstance head;
    BandInstance rest;
    head.state = instance.state;
    rest.state = instance.state;
    head.height = at;
    rest.height = std::max(0.0, instance.height - at);
    for (const Primitive& p : instance.items) {
        const double top = primitiveTop(p);
        const double bottom = primitiveBottom(p);
        if (bottom <= at + kEps) {
            head.items.push_back(p);
            continue;
        }
        if (top >= at - kEps) {
            rest.items.push_back(p);
            translate(rest.items.back(), 0, -at);
            continue;
        }
        if (const ShapeItem* shape = std::get_if<ShapeItem>(&p)) {
            // Each half is a shape of its own, so a framed box gets a closing edge on both sides
            // of the cut.
            ShapeItem upper = *shape;
            upper.rect.setBottom(at);
            ShapeItem lower = *shape;
            lower.rect.setTop(0);
            lower.rect.setBottom(bottom - at);
            head.items.push_back(upper);
            rest.items.push_back(lower);
        } else if (const LineItem* line = std::get_if<LineItem>(&p)) {
            LineItem upper = *line;
            LineItem lower = *line;
            // The drawing direction decides which end is shortened. A vertical line from 20 to 150
            // cut at 100 becomes 20 to 100 here and 0 to 50 on the next page.
            const bool downward = line->line.y1() <= line->line.y2();
            if (downward) {
                upper.line.setP2(QPointF(line->line.x2(), at));
                lower.line.setP1(QPointF(line->line.x1(), 0));
                lower.line.setP2(QPointF(line->line.x2(), line->line.y2() - at));
            } else {
                upper.line.setP1(QPointF(line->line.x1(), at));
                lower.line.setP1(QPointF(line->line.x1(), line->line.y1() - at));
                lower.line.setP2(QPointF(line->line.x2(), 0));
            }
            head.items.push_back(upper);
            rest.items.push_back(lower);
        } else {
            head.items.push_back(p);  // cut through: it stays whole on the first page
        }
    }
    return {std::move(head), std::move(rest)};
}

}  // namespace report::detail
