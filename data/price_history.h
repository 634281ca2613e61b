#pragma once

// The purchase and sales price history kept in PriceSchedule (Max, Min,
// Last, New per contact, item and location). Saves move it forward line by
// line (PostReceiptTotals and the trade saves); a void cannot step it
// back, so it recomputes Max and Min from the lines still live.

#include "platform/db/currency.h"

#include <QDate>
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

// The latest date of the live documents of a header table ("Receive",
// "Invoice", ...): read once per save, after the save's own header is
// stored, so that it counts. Invalid when the table holds none.
QDate LatestDocumentDate(db::Connection& connection, const QString& headerTable);

// Moves the PriceSchedule row of (Type, ID, LocID, ItemID) forward by one
// saved line, inside the caller's transaction: p = price x Factor (the
// price of one base unit, to four decimals); Max rises to p; a New row
// takes p as Min and stops being new; Min falls to p; Last becomes p unless
// the line is dated before `latest` (an invalid `latest` counts as none).
// Receipts pass UCost, the trade documents UPrice. A missing row raises
// EInvException "A record in price schedule is missing.".
void PostPriceHistory(db::Connection& connection, const QString& Type, const QString& ID,
                      const QString& LocID, const QString& ItemID, db::Currency price,
                      double Factor, const QDate& tranDate, const QDate& latest);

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
