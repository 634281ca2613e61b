#pragma once

// The purchase and sales price history kept in PriceSchedule (Max, Min,
// Last, New per contact, item and location). Saves move it forward line by
// line (PostReceiptTotals and the trade saves); a void cannot step it
// back, so it recomputes Max and Min from the lines still live.

#include <QString>

namespace db {
class Connection;
}

// The preferences that keep the price history, one per kind of document
// that writes it.
struct PriceHistoryPreferences {
    bool Quo_HisPrice = false, SO_HisPrice = false, DO_HisPrice = false, CO_HisPrice = false,
         Inv_HisPrice = false, PO_HisPrice = false, CN_HisPrice = false, DN_HisPrice = false,
         Rec_HisPrice = false;
};

// Recomputes the PriceSchedule row of (Type, ID, LocID, ItemID) after a
// void, inside the caller's transaction: Max and Min become the largest
// and smallest price per base unit (line price x Factor, to four decimals;
// receipts: UCost, the trade documents: UPrice) over the lines not voided
// of every kind whose preference is on, for that contact, item and
// location. When no such line is left, Max, Min and Last become 0 and New
// true; otherwise Last and New keep their values. A missing row raises
// EInvException "A record in price schedule is missing.".
void RecomputePriceHistory(db::Connection& connection, const PriceHistoryPreferences& preferences,
                           const QString& Type, const QString& ID, const QString& LocID,
                           const QString& ItemID);
