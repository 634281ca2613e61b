#pragma once

// The lines grid and Order Info tab rules of the trade document form that
// need no widget: which cells are painted grey, and where the Order Info
// controls go as the panel grows. The form's handlers
// (dxdbgInvoiceDetailCustomDrawCell, pnlInvoiceResize and their twins)
// collect the inputs and apply the answer. (When Delete asks to delete a
// line is every document's rule: LineDeleteKeyAsks.)

#include <QString>

// How a cell of the lines grid is painted.
enum class TradeCellPaint {
    AsIs,       // the grid's own colours
    GreyWhite,  // background grey (128, 128, 128), text white
};
// `field` is the column's field: the Product... lookup columns of a new
// document or the stored ItemID, ItemDesc, LocID, UOM of Details. Selected
// rows and group rows keep their colours. "Extended" (ExtPrice) is always
// grey; in issue mode every column that issue mode locks is grey too (all
// but Notes, Expiration Date, Batch, Serial No, Unit Price, Discount % and
// Tax %). The purchase order, never in issue mode, greys "Extended" alone.
TradeCellPaint LineCellPaint(const QString& field, bool selected, bool groupRow, bool issueMode);

// The Order Info tab laid out for the width of the form's main panel, in
// pixels: v = (width - 534) / 2, never below 0, and c = 3/4 of v, each
// rounded down.
struct TradeOrderInfoLayout {
    int addressListWidth;  // cbBillingAdd, cbDelAdd: c + 126
    int addressMemoWidth;  // mmBillingAdd, mmAddress: c + 245
    int boxWidth;  // the order-number box, cbTerms, cbAttention, cbTakenBy, cbRemarks, edRefNo,
                   // cbShipment, cbSlsPerson, cbInst: c + 158
    int rightColumnLeft;   // chkDelAdd, mmAddress, lblRef, rxlblShipment, rxlblSlsPerson,
                           // rxlblInst: v + 274
    int deliveryListLeft;  // cbDelAdd: v + 393
    int rightBoxLeft;      // edRefNo, cbShipment, cbSlsPerson, cbInst: v + 361
    bool operator==(const TradeOrderInfoLayout&) const = default;
};
TradeOrderInfoLayout OrderInfoLayout(int panelWidth);
