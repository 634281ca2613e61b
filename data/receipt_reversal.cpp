/*
 * Takes back one stock-in line in two independent steps: ReverseReceiptLine checks that the lot
 * the line brought in is still whole and deletes it, and ReverseStockInTotals subtracts the line's
 * quantity and value from the running totals. The lot checks all throw before the first delete,
 * but the totals are updated one row after another, so both calls belong in one transaction of the
 * caller that undoes earlier changes when a later one throws. The statement texts sit in one
 * shared static.
 */
#include "data/receipt_reversal.h"

#include "data/exceptions.h"
#include "data/lot_picks.h"
#include "data/money_range.h"
#include "data/posting.h"
#include "platform/db/connection.h"

namespace {

using db::Currency;
using db::PreparedSql;

// Parameters are positional: the order of the question marks is the order of the values in the
// matching bindValues or updateOne call, and the two must change together. The totals are
// subtracted inside the UPDATE from what the row holds at that moment, with money rounded again
// after each subtraction.
struct Statements {
    // ReverseReceiptLine reads these columns by position, 0 for AutoKey to 5 for New_Cost, so a
    // new column belongs at the end.
    const PreparedSql kLot{QStringLiteral(
        "SELECT AutoKey, Qty, Original_Qty, Balance, Original_Cost, New_Cost FROM StockIn WHERE "
        "ItemID = ? AND Type = ? AND DocNo = ? AND Num = ?")};
    const PreparedSql kLiveTransfer{
        QStringLiteral("SELECT 1 FROM TransferDetail WHERE Voided = 0 AND StockInKey = ? LIMIT 1")};
    const PreparedSql kDeleteTransferred{QStringLiteral(
        "DELETE FROM StockIn WHERE ItemID = ? AND Type = 'T' AND DocNo = ? AND Num = ? AND "
        "TransferType = ?")};
    const PreparedSql kDeleteLot{QStringLiteral("DELETE FROM StockIn WHERE AutoKey = ?")};
    const PreparedSql kReceiptInventory{QStringLiteral(
        "UPDATE Inventory SET PtdRecQ = StoredNumber(PtdRecQ, 'PtdRecQ') - ?, PtdRecV = "
        "RoundMoney(StoredMoney(PtdRecV) - ?), OnHand = StoredNumber(OnHand, 'OnHand') - ? WHERE "
        "LocID = ? AND ItemID = ?")};
    const PreparedSql kReceiptItem{QStringLiteral(
        "UPDATE Item SET BalQty = StoredNumber(BalQty, 'BalQty') - ? WHERE ItemID = ?")};
    const PreparedSql kReceiptContact{
        QStringLiteral("UPDATE Contact SET PtdRecV = RoundMoney(StoredMoney(PtdRecV) - ?) WHERE "
                       "Type = ? AND ID = ?")};
    const PreparedSql kOpeningInventory{QStringLiteral(
        "UPDATE Inventory SET OpenBal = StoredNumber(OpenBal, 'OpenBal') - ?, OpenCost = "
        "RoundMoney(StoredMoney(OpenCost) - ?), OnHand = StoredNumber(OnHand, 'OnHand') - ? WHERE "
        "LocID = ? AND ItemID = ?")};
    const PreparedSql kOpeningItem{QStringLiteral(
        "UPDATE Item SET OpenBal = StoredNumber(OpenBal, 'OpenBal') - ?, OpenCost = "
        "RoundMoney(StoredMoney(OpenCost) - ?), BalQty = StoredNumber(BalQty, 'BalQty') - ? WHERE "
        "ItemID = ?")};
};

// A reversal that finds no row to change would leave the totals wrong
// without a word; it fails the void instead. `total` names the row's
// totals, `money` the money column it takes from (UpdateRunningTotals).
template <typename Total, typename... Values>
void updateOne(db::Connection& c, const PreparedSql& sql, const QString& missing, const char* money,
               const Total& total, const Values&... values) {
    // Any count but one fails, so a key that matches several rows is refused just like one that
    // matches none.
    if (UpdateRunningTotals(c.prepared(sql).bindValues(values...), QLatin1String(money), total) !=
        1) {
        throw EInvException(missing);
    }
}

// Built at first use and kept until the program ends. Only the texts are shared; each caller
// prepares them on its own connection.
const Statements& sql() {
    static const Statements statements;
    return statements;
}

const QString kTransfers = QStringLiteral(
    "There are some transfers associated with some of the items in this transaction. You can "
    "only void this transaction if those associated transfers are deleted first.");

}  // namespace

// The checks run in a fixed order and the first to fail chooses the message. A line of 10 passes
// when Original_Qty, Qty and Balance all equal 10 within rounding noise, New_Cost equals
// Original_Cost and no live transfer line points at the lot.
void ReverseReceiptLine(db::Connection& c, const QString& lotType, int transferredType,
                        const ReceiptLineLot& line) {
    db::Statement& read =
        c.prepared(sql().kLot).bindValues(line.ItemID, lotType, line.DocNo, line.Num);
    if (!read.next()) {
        read.reset();
        throw EInvException(QStringLiteral("An entry in stock-in database is missing."));
    }
    const qint64 key = read.value(0).toLongLong();
    // A quantity the file holds that is no number is refused where it
    // lies: taken for 0, it would blame transfers or issues that are not.
    const double qty = read.number(1);
    const double originalQty = read.number(2);
    const double balance = read.number(3);
    const Currency originalCost = read.value(4).value<Currency>();
    const Currency newCost = read.value(5).value<Currency>();
    // The values are copied out first because the row is gone after the reset. Without the reset,
    // this read of StockIn would still be open when the deletes below run.
    read.reset();

    // Quantities went through divisions by unit factors on their way out
    // and back; equal is equal within what a double can tell apart, or a
    // lot restored to 3.0000000000000004 could never be released.
    if (!takesWholeBalance(originalQty, qty)) {
        throw EInvException(QStringLiteral(
            "There are some adjustments associated with some of the items in this transaction. "
            "You can only void this transaction if those associated adjustments are deleted "
            "first."));
    }
    if (!takesWholeBalance(originalQty, line.Qty)) {
        throw EInvException(kTransfers);
    }
    if (!takesWholeBalance(qty, balance)) {
        throw EInvException(QStringLiteral(
            "Some items in this transaction have been issued out. You can only void this "
            "transaction if those associated issues are deleted first."));
    }
    // Unlike the quantities, costs are compared exactly, with no tolerance.
    if (newCost != originalCost) {
        throw EInvException(QStringLiteral(
            "There are some write-offs associated with some of the items in this transaction. "
            "You can only void this transaction if those associated write-offs are deleted "
            "first."));
    }
    // Matching quantities do not settle this, so the transfer lines are asked directly. Voided
    // ones do not count, and one live line is enough to refuse.
    db::Statement& transfer = c.prepared(sql().kLiveTransfer).bindValues(key);
    const bool taken = transfer.next();
    transfer.reset();
    if (taken) {
        throw EInvException(kTransfers);
    }
    // Removes the 'T' lots stored under this line's own document and number, limited to the given
    // transfer type. The number of rows is not checked, so a line that has none passes.
    c.prepared(sql().kDeleteTransferred)
        .bindValues(line.ItemID, line.DocNo, line.Num, transferredType)
        .exec();
    c.prepared(sql().kDeleteLot).bindValues(key).exec();
}

// Subtracts on every call and keeps no mark of having done so, so it must run exactly once per
// voided line. An opening line changes the opening columns and returns without touching a contact;
// any other action is handled as a receipt.
void ReverseStockInTotals(db::Connection& c, int action, const QString& ItemID,
                          const QString& LocID, const QString& Type, const QString& ID, double Qty,
                          double Factor, Currency Value) {
    const double q = BaseQuantity(Qty, Factor);
    const QString noInventory =
        QStringLiteral("There is no inventory record for Item ID : %1 at Location : %2.")
            .arg(ItemID, LocID);
    const QString noItem = QStringLiteral("There is no item record for Item ID : %1.").arg(ItemID);
    const auto inventory = [&](const QString& column) {
        return InventoryTotalName(column, ItemID, LocID);
    };
    const auto item = [&](const QString& column) { return ItemTotalName(column, ItemID); };
    if (action == lot::kOpening) {
        // The base quantity is bound twice, around the value: with q = 24 and a value of 120,
        // OpenBal and OnHand each fall by 24 and OpenCost by 120.
        updateOne(c, sql().kOpeningInventory, noInventory, "OpenCost", inventory, q, Value, q,
                  LocID, ItemID);
        updateOne(c, sql().kOpeningItem, noItem, "OpenCost", item, q, Value, q, ItemID);
        return;
    }
    updateOne(c, sql().kReceiptInventory, noInventory, "PtdRecV", inventory, q, Value, q, LocID,
              ItemID);
    // This statement changes BalQty alone, so the value is not bound.
    updateOne(c, sql().kReceiptItem, noItem, "", item, q, ItemID);
    // An ID of blanks only means there is no contact to adjust. Any other ID must match a contact,
    // or the void fails.
    if (!ID.trimmed().isEmpty()) {
        updateOne(
            c, sql().kReceiptContact,
            QStringLiteral("There is no contact record for %1 %2.").arg(Type, ID), "PtdRecV",
            [&](const QString& column) { return ContactTotalName(column, Type, ID); }, Value, Type,
            ID);
    }
}
