#pragma once

// Releasing the lot that a receipt-like line created (receipt, opening
// balance, an assembly's or a trade document's receipt), when its void
// runs. A lot can go only while nothing has touched it since: no
// adjustment, transfer, issue or write-off.

#include "platform/db/currency.h"

#include <QString>
#include <QtGlobal>

namespace db {
class Connection;
}

struct ReceiptLineLot {
    QString ItemID;
    qint64 DocNo = 0;
    int Num = 0;
    double Qty = 0;  // the line's quantity, in the lot's unit (the line made the lot)
};

// Inside the caller's transaction: finds the lot of type `lotType` ("R",
// "O") that the line made, checks that nothing took from it (the first
// check that fails raises EInvException with its message), deletes its
// transferred-in copies of `transferredType` and then the lot. Quantities
// compare as takesWholeBalance does, costs as money.
void ReverseReceiptLine(db::Connection& connection, const QString& lotType, int transferredType,
                        const ReceiptLineLot& line);

// Inside the caller's transaction: takes a released line back out of the
// running totals that PostStockInLine (and, for a receipt, also
// PostReceiptTotals) added: OnHand and BalQty by Qty / Factor, and the
// receipt period totals of inventory and contact (`action` lot::kReceipt)
// or the opening columns (lot::kOpening) by Qty / Factor and `Value`.
void ReverseStockInTotals(db::Connection& connection, int action, const QString& ItemID,
                          const QString& LocID, const QString& Type, const QString& ID, double Qty,
                          double Factor, db::Currency Value);
