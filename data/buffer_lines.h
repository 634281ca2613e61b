#pragma once

// The lines of the line buffer (DocumentDetails) as a document's save takes
// them: one reader for every document kind. The stock and the trade
// documents keep a line's money under their own names (a receipt's unit
// cost is the buffer's UPrice, an invoice's unit price too), so a kind
// names its three money members; everything else is read alike.

#include "platform/db/dataset.h"

#include <QString>
#include <Qt>

#include <vector>

// The Delete key in a document's lines grid: true when the form asks "Do
// you want to delete this item?" (Yes deletes the focused line; No ends the
// key's work silently). Only the Delete key counts, whatever modifiers
// are held, and only while a new document is entered, no cell is being
// edited, the buffer holds a line and its lines are typed (lines made from
// picked lots go only with Confirm and Clear).
struct LineDeleteKey {
    int key = 0;  // Qt::Key
    bool recordModeNew = false;
    bool editing = false;  // a cell editor is open
    int lineCount = 0;     // lines in the buffer
    bool linesFromPicks = false;
};
inline bool LineDeleteKeyAsks(const LineDeleteKey& s) {
    return s.key == Qt::Key_Delete && s.recordModeNew && !s.editing && s.lineCount > 0 &&
           !s.linesFromPicks;
}

template <class Line>
struct TBufferLineMoney {
    db::Currency Line::*unit;      // the buffer's UPrice
    db::Currency Line::*original;  // Original_Price
    db::Currency Line::*extended;  // ExtPrice
};

// The buffer's current line.
template <class Line>
Line ReadBufferLine(const db::DataSet& buffer, const TBufferLineMoney<Line>& money) {
    const auto f = [](const char* name) { return QString::fromLatin1(name); };
    Line l;
    l.ItemID = buffer.asString(f("ItemID"));
    l.LocID = buffer.asString(f("LocID"));
    l.ItemDesc = buffer.asString(f("ItemDesc"));
    l.Notes = buffer.asString(f("Notes"));
    l.Batch = buffer.asString(f("Batch"));
    l.SerialNo = buffer.asString(f("SerialNo"));
    l.UOM = buffer.asString(f("UOM"));
    l.ExpDate = buffer.asDate(f("ExpDate"));
    l.Qty = buffer.asDouble(f("Qty"));
    l.Factor = buffer.isNull(f("Factor")) ? 1.0 : buffer.asDouble(f("Factor"));
    l.*money.unit = buffer.asCurrency(f("UPrice"));
    l.*money.original = buffer.asCurrency(f("Original_Price"));
    l.Discount = buffer.asCurrency(f("Discount"));
    l.DiscountAmount = buffer.asCurrency(f("Discount$"));
    l.Tax = buffer.asCurrency(f("Tax"));
    l.*money.extended = buffer.asCurrency(f("ExtPrice"));
    l.StkType = int(buffer.asInt(f("StkType")));
    l.Serialized = buffer.asBool(f("Serialized"));
    l.StockInKey = buffer.asInt(f("StockInKey"));
    return l;
}

// Every line of the buffer, in order. A line that `keeps` refuses (no
// item, no quantity: the kind's rule) is dropped from the buffer too, so
// that what the user sees after a refused save is what was offered to it.
// A pending edit of the current line is posted first. The buffer is left
// on its first line; its grids are not repainted meanwhile.
template <class Line, class Keeps>
std::vector<Line> TakeBufferLines(db::DataSet& buffer, const TBufferLineMoney<Line>& money,
                                  Keeps keeps) {
    std::vector<Line> lines;
    if (!buffer.isOpen()) {
        return lines;
    }
    if (buffer.state() == db::DataSetState::Edit || buffer.state() == db::DataSetState::Insert) {
        try {
            buffer.post();
        } catch (const db::Abort&) {
            buffer.cancel();
        }
    }
    const db::ControlsDisabled quiet(buffer);
    // By position: removing the last line makes the line before it current
    // again, which a walk by next() and eof() would read a second time.
    int row = 0;
    while (row < buffer.recordCount()) {
        buffer.moveTo(row);
        Line l = ReadBufferLine(buffer, money);
        if (keeps(l)) {
            lines.push_back(std::move(l));
            ++row;
        } else {
            buffer.remove();
        }
    }
    buffer.first();
    return lines;
}

// Every line of the buffer, in order, without changing it; the buffer's
// current line stays.
template <class Line>
std::vector<Line> ReadBufferLines(db::DataSet& buffer, const TBufferLineMoney<Line>& money) {
    std::vector<Line> lines;
    if (!buffer.isOpen()) {
        return lines;
    }
    const db::ControlsDisabled quiet(buffer);
    const db::DataSet::Bookmark was = buffer.bookmark();
    for (buffer.first(); !buffer.eof(); buffer.next()) {
        lines.push_back(ReadBufferLine(buffer, money));
    }
    buffer.gotoBookmark(was);
    return lines;
}
