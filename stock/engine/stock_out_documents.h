#pragma once

// Issue, transfer and adjustment: the stock documents whose every line
// takes from a lot the user picked on an offset page. Each line carries
// its pick (the lot's AutoKey, its Balance and New_Cost as the page read
// them, and the lot units per line unit), and the save derives every lot
// change from those lines, so the lines written and the lots lowered
// cannot disagree.
//
//     std::vector<StockDocumentLine> lines = ConfirmPicks(queStockIn);
//     SaveStockDocument(ctx, StockDocumentKind::Issue, header, lines);
//
// SaveStockDocument, VoidStockDocument and EraseStockDocument serve these
// kinds as they serve the receipts; the routines below the first two are
// their kind-specific steps.

#include "stock/engine/stock_document_engine.h"

#include <functional>
#include <optional>

namespace db {
class Connection;
class DataSet;
class RowRef;
}  // namespace db

namespace stock {

// Confirm of an offset page: one line per row whose Proposed is above 0,
// in the page's order, priced at the lot's current cost in the chosen
// unit (UCost = New_Cost x ConvertedFactor, ExtCost = UCost x Qty, both
// rounded to 4 decimals). An edit in progress is posted first. The page's
// picks stay as they are.
std::vector<StockDocumentLine> ConfirmPicks(db::DataSet& page);

// The lines of an offset page's Confirm: for every row that `fill` takes
// (it sets the quantity, unit and costs, and returns false to pass the
// row over), a line with the lot's item, location, texts, expiry date,
// stock type and key; the lot's Balance and New_Cost as the page read
// them are set before `fill` runs. An edit in progress is posted first.
std::vector<StockDocumentLine> ConfirmRows(
    db::DataSet& page, const std::function<bool(const db::RowRef&, StockDocumentLine&)>& fill);

// After a save failed on a lot another workstation changed: the user's
// earlier picks put back on the freshly re-read offset page, each within
// its lot's new balance (the page's own handlers clamp them), for the user
// to confirm again. Lots no longer open are left out. `page` is open, with
// the quantity handlers of TLotPicks attached.
void ReapplyPicks(db::DataSet& page, const std::vector<StockDocumentLine>& lines);

// The writing step of an issue, for the saves that issue stock as part of
// their own unit of work (the assembly, the trade documents' issue mode):
// inside the caller's transaction, with the number already taken, writes
// the header, the kept lines (texts trimmed; checked by the caller) with
// their StockOut rows and totals, and lowers the lots picked. A lot that
// another workstation changed since it was read raises EInvException with
// the stale-lot message.
WrittenStockDocument WriteIssueDocument(const StockDocumentContext& ctx,
                                        const StockDocumentHeader& header,
                                        const std::vector<StockDocumentLine>& lines, qint64 docNo);

// True for the kinds whose lines take from picked lots.
bool TakesFromLots(StockDocumentKind kind);

// Steps of SaveStockDocument and VoidStockDocument for those kinds.
// The header's own checks (a transfer's two locations), before the lines.
std::optional<StockRefusal> CheckStockOutHeader(db::Connection& company,
                                                const StockDocumentKindInfo& kind,
                                                const StockDocumentHeader& header);
// The picks of the kept lines against the lots as read: a lot, a quantity
// above 0 within the balance read, a unit that agrees with the lot, and a
// transfer's lots at its from-location. `indexes` maps kept lines to the
// lines the form passed.
std::optional<StockRefusal> CheckStockOutLines(db::Connection& company,
                                               const StockDocumentKindInfo& kind,
                                               const StockDocumentHeader& header,
                                               const std::vector<StockDocumentLine>& kept,
                                               const std::vector<int>& indexes);
WrittenStockDocument WriteStockOutDocument(const StockDocumentContext& ctx,
                                           const StockDocumentKindInfo& kind,
                                           const StockDocumentHeader& header,
                                           const std::vector<StockDocumentLine>& kept,
                                           qint64 docNo);
// After the frame has turned the header voided: gives every live line's
// stock back to its lots, reverses its totals and marks the line voided.
// Raises on the first line that cannot be reversed.
void ReverseStockOutDocument(const StockDocumentContext& ctx, const StockDocumentKindInfo& kind,
                             qint64 docNo, const QString& headerType, const QString& headerID);

// "Some of the offset items' quantity may have been changed by other
// networked users. Please try to offset again." and the lot's item and
// location.
QString StaleLotText(const QString& itemId, const QString& locId);

// A line's refusal: "Line n: text", the line's cell named by `column`.
StockRefusal LineRefusal(int index, const QString& text, const char* column);

// The checks every line taken from a lot shares: the lot is still on file
// (`found`) and is of the line's item and location. `lotItem` and `lotLoc`
// are the lot's as read.
std::optional<StockRefusal> LineAgainstLot(const StockDocumentLine& l, int index, bool found,
                                           const QString& lotItem, const QString& lotLoc);

}  // namespace stock
