#pragma once

// The texts of the statements with which the engines add to the running
// totals and take from the lots, for the floors that run them bare. The
// engines read every total they add to through StoredMoney and
// StoredNumber (registered with RoundMoney by every opening of a
// connection), so a floor that read the plain column would run other
// statements than the engine it is the floor of; the benchmarks compare
// the statements both sides ran and fail when they differ.

#include <QString>

namespace bench::totals {

// The posting of a receipt's, an opening balance's and an issue's line.
inline constexpr const char* kInventoryReceipt =
    "UPDATE Inventory SET PtdRecQ = StoredNumber(PtdRecQ, 'PtdRecQ') + ?, PtdRecV = "
    "RoundMoney(StoredMoney(PtdRecV) + ?) WHERE LocID = ? AND ItemID = ?";
inline constexpr const char* kContactReceipt =
    "UPDATE Contact SET PtdRecV = RoundMoney(StoredMoney(PtdRecV) + ?) WHERE Type = ? AND ID = ?";
inline constexpr const char* kInventoryIn =
    "UPDATE Inventory SET OnHand = StoredNumber(OnHand, 'OnHand') + ? WHERE LocID = ? AND "
    "ItemID = ?";
inline constexpr const char* kItemIn =
    "UPDATE Item SET BalQty = StoredNumber(BalQty, 'BalQty') + ? WHERE ItemID = ?";
inline constexpr const char* kItemOut =
    "UPDATE Item SET BalQty = StoredNumber(BalQty, 'BalQty') - ? WHERE ItemID = ?";
inline constexpr const char* kInventoryOpening =
    "UPDATE Inventory SET OnHand = StoredNumber(OnHand, 'OnHand') + ?, OpenBal = "
    "StoredNumber(OpenBal, 'OpenBal') + ?, OpenCost = RoundMoney(StoredMoney(OpenCost) + ?) "
    "WHERE LocID = ? AND ItemID = ?";
inline constexpr const char* kItemOpening =
    "UPDATE Item SET BalQty = StoredNumber(BalQty, 'BalQty') + ?, OpenBal = "
    "StoredNumber(OpenBal, 'OpenBal') + ?, OpenCost = RoundMoney(StoredMoney(OpenCost) + ?) "
    "WHERE ItemID = ?";
inline constexpr const char* kInventoryIssue =
    "UPDATE Inventory SET PtdIssQ = StoredNumber(PtdIssQ, 'PtdIssQ') + ?, PtdIssV = "
    "RoundMoney(StoredMoney(PtdIssV) + ?), OnHand = StoredNumber(OnHand, 'OnHand') - ? WHERE "
    "LocID = ? AND ItemID = ?";
inline constexpr const char* kContactIssue =
    "UPDATE Contact SET PtdIssV = RoundMoney(StoredMoney(PtdIssV) + ?) WHERE Type = ? AND ID = ?";
// A transfer's and an adjustment's line; their voids run them negated.
inline constexpr const char* kInventoryTransferOut =
    "UPDATE Inventory SET PtdTrnOQ = StoredNumber(PtdTrnOQ, 'PtdTrnOQ') + ?, PtdTrnOV = "
    "RoundMoney(StoredMoney(PtdTrnOV) + ?), OnHand = StoredNumber(OnHand, 'OnHand') - ? WHERE "
    "LocID = ? AND ItemID = ?";
inline constexpr const char* kInventoryTransferIn =
    "UPDATE Inventory SET PtdTrnIQ = StoredNumber(PtdTrnIQ, 'PtdTrnIQ') + ?, PtdTrnIV = "
    "RoundMoney(StoredMoney(PtdTrnIV) + ?), OnHand = StoredNumber(OnHand, 'OnHand') + ? WHERE "
    "LocID = ? AND ItemID = ?";
inline constexpr const char* kInventoryAdjustment =
    "UPDATE Inventory SET PtdAdjQ = StoredNumber(PtdAdjQ, 'PtdAdjQ') + ?, PtdAdjV = "
    "RoundMoney(StoredMoney(PtdAdjV) + ?), OnHand = StoredNumber(OnHand, 'OnHand') - ? WHERE "
    "LocID = ? AND ItemID = ?";

// The voids: a receipt's, an opening balance's and an issue's line taken
// back (the issue's item by kItemIn).
inline constexpr const char* kInventoryReceiptBack =
    "UPDATE Inventory SET PtdRecQ = StoredNumber(PtdRecQ, 'PtdRecQ') - ?, PtdRecV = "
    "RoundMoney(StoredMoney(PtdRecV) - ?), OnHand = StoredNumber(OnHand, 'OnHand') - ? WHERE "
    "LocID = ? AND ItemID = ?";
inline constexpr const char* kContactReceiptBack =
    "UPDATE Contact SET PtdRecV = RoundMoney(StoredMoney(PtdRecV) - ?) WHERE Type = ? AND ID = ?";
inline constexpr const char* kInventoryOpeningBack =
    "UPDATE Inventory SET OpenBal = StoredNumber(OpenBal, 'OpenBal') - ?, OpenCost = "
    "RoundMoney(StoredMoney(OpenCost) - ?), OnHand = StoredNumber(OnHand, 'OnHand') - ? WHERE "
    "LocID = ? AND ItemID = ?";
inline constexpr const char* kItemOpeningBack =
    "UPDATE Item SET OpenBal = StoredNumber(OpenBal, 'OpenBal') - ?, OpenCost = "
    "RoundMoney(StoredMoney(OpenCost) - ?), BalQty = StoredNumber(BalQty, 'BalQty') - ? WHERE "
    "ItemID = ?";
inline constexpr const char* kInventoryIssueBack =
    "UPDATE Inventory SET PtdIssQ = StoredNumber(PtdIssQ, 'PtdIssQ') - ?, PtdIssV = "
    "RoundMoney(StoredMoney(PtdIssV) - ?), OnHand = StoredNumber(OnHand, 'OnHand') + ? WHERE "
    "LocID = ? AND ItemID = ?";
inline constexpr const char* kContactIssueBack =
    "UPDATE Contact SET PtdIssV = RoundMoney(StoredMoney(PtdIssV) - ?) WHERE Type = ? AND ID = ?";

// The picked lots written as they were read: an issue lowers the balance,
// a transfer its quantities as well, an adjustment its quantity.
inline constexpr const char* kTakeIssue =
    "UPDATE StockIn SET Balance = ?, Proposed = 0, \"All\" = 0, ProposedUOM = UOM, "
    "ProposedFactor = Factor, ConvertedFactor = 1, ProposedCost = New_Cost WHERE AutoKey = ? AND "
    "Balance = ? AND ROUND(New_Cost, 4) = ?";
inline constexpr const char* kTakeTransfer =
    "UPDATE StockIn SET Balance = ?, Qty = StoredNumber(Qty, 'Qty') - ?, Original_Qty = "
    "StoredNumber(Original_Qty, 'Original_Qty') - ?, Proposed = 0, \"All\" = 0, ProposedUOM = "
    "UOM, ProposedFactor = Factor, ConvertedFactor = 1, ProposedCost = New_Cost WHERE AutoKey = "
    "? AND Balance = ? AND ROUND(New_Cost, 4) = ?";
inline constexpr const char* kTakeAdjustment =
    "UPDATE StockIn SET Balance = ?, Qty = StoredNumber(Qty, 'Qty') - ?, Proposed = 0, \"All\" = "
    "0, ProposedUOM = UOM, ProposedFactor = Factor, ConvertedFactor = 1, ProposedCost = New_Cost "
    "WHERE AutoKey = ? AND Balance = ? AND ROUND(New_Cost, 4) = ?";

// A trade document's line in its kind's period totals (`qty` and `value`
// the quoted columns, `qtyName` the quantity's name as a literal); its
// void runs them negated.
inline QString tradeInventory(const QString& qty, const QString& value, const QString& qtyName) {
    return QStringLiteral(
               "UPDATE Inventory SET %1 = StoredNumber(%1, %3) + ?, %2 = "
               "RoundMoney(StoredMoney(%2) "
               "+ ?) WHERE LocID = ? AND ItemID = ?")
        .arg(qty, value, qtyName);
}
inline QString tradeContact(const QString& value) {
    return QStringLiteral(
               "UPDATE Contact SET %1 = RoundMoney(StoredMoney(%1) + ?) WHERE Type = ? AND ID = ?")
        .arg(value);
}

}  // namespace bench::totals
