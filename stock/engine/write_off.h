#pragma once

// Write-off: lowers the unit cost of chosen lots. It changes no quantity
// and no running total; each line remembers the cost it replaced, so that
// voids undo a lot's chain of write-offs in any order.
//
//     std::vector<StockDocumentLine> lines = ConfirmWriteOffPicks(queWOStockIn);
//     SaveStockDocument(ctx, StockDocumentKind::WriteOff, header, lines);
//
// SaveStockDocument, VoidStockDocument and EraseStockDocument serve the
// write-off as they serve the other kinds; the routines below the first
// are its own steps of them.

#include "stock/engine/stock_document_engine.h"

#include <optional>

namespace db {
class Connection;
class DataSet;
}  // namespace db

namespace stock {

// Confirm of the write-off page: one line per lot whose proposed cost
// differs from its current one, in the page's order. Qty is the lot's
// Balance in its own unit, UCost the proposed cost, Original_Cost the
// cost it replaces (New_Cost), ExtCost the lot's cost at entry. The
// lot's Balance and New_Cost as read go with the line, for the save to
// find the lot unchanged. An edit in progress is posted first.
std::vector<StockDocumentLine> ConfirmWriteOffPicks(db::DataSet& page);

// After a save failed on a lot another workstation changed: the earlier
// new costs put back on the freshly re-read write-off page, each within
// its lot's current cost (the page's handler clamps it). Lots no longer
// offered are left out.
void ReapplyWriteOffPicks(db::DataSet& page, const std::vector<StockDocumentLine>& lines);

// The picks of the kept lines against the lots as read: each line names
// a lot, once, of the line's item and location, and lowers its cost to
// no less than 0.
std::optional<StockRefusal> CheckWriteOffLines(db::Connection& company,
                                               const StockDocumentKindInfo& kind,
                                               const StockDocumentHeader& header,
                                               const std::vector<StockDocumentLine>& kept,
                                               const std::vector<int>& indexes);

// Inside the caller's transaction: the header (WriteOffID by the
// database), the lines, and every lot's New_Cost set to its line's UCost.
// The header's totals are the sum of the lines' UCost, a figure of unit
// costs that the print-out does not total. A lot changed elsewhere since
// it was read raises EInvException with the stale-lot message.
WrittenStockDocument WriteWriteOffDocument(const StockDocumentContext& ctx,
                                           const StockDocumentKindInfo& kind,
                                           const StockDocumentHeader& header,
                                           const std::vector<StockDocumentLine>& kept,
                                           qint64 docNo);

// After the frame has turned the header voided: every live line gives
// its lot's cost chain back. The lot's last live write-off returns the lot
// to the cost it replaced; an earlier one hands that cost on to the next
// live write-off of the lot. A lot no longer on file raises.
void ReverseWriteOffDocument(const StockDocumentContext& ctx, const StockDocumentKindInfo& kind,
                             qint64 docNo, const QString& headerType, const QString& headerID);

}  // namespace stock
