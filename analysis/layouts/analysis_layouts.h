#pragma once

// The built-in layouts of the stock ledger cards and the stock valuation,
// built in code without any window, so that the build can store them as
// the factory layouts and the report forms start from them. The names
// below are those the forms' hooks reach; a layout the user redesigned
// keeps them or goes without what they drive.

#include "platform/format/display_format.h"
#include "platform/report/report_layout.h"

namespace analysis_layout {

// Pipelines.
inline constexpr const char* kMovements = "ppDBStockMovement";  // the card's rows
inline constexpr const char* kItems = "ppDBItem";               // the valuation's items

// Shared by the three reports.
inline constexpr const char* kTitle = "pplblTitle";  // "Valdermok Tallivex"
inline constexpr const char* kMascot = "ppimgMascot";
inline constexpr const char* kHeading = "pplblHeading";
inline constexpr const char* kCaption = "pplblCaption";
inline constexpr const char* kHeaderShape = "ppshpHeader";
// "(" + currency symbol + ")" under each unit cost and total cost heading:
// kCurrency + "1", "2", ...
inline constexpr const char* kCurrency = "pplblCurrency";

// Card detail.
inline constexpr const char* kTranDate = "ppDBTranDate";
inline constexpr const char* kType = "pplblType";  // "<LocID> B/F" in the date's place
// The in-side and out-side columns of a row, shown one side at a time.
inline constexpr const char* kInColumns[] = {"ppDBQtyIn", "ppDBUOMIn", "ppDBCostIn",
                                             "ppVTotalCostIn"};
inline constexpr const char* kBalance = "ppDBBalance";  // FIFO/LIFO: what a lot has left
// FIFO/LIFO: the unit of that balance (the item's base unit), beside it.
inline constexpr const char* kBalanceUOM = "ppVBalanceUOM";
inline constexpr const char* kOutColumns[] = {"ppDBQtyOut", "ppDBUOMOut", "ppDBCostOut",
                                              "ppVTotalCostOut"};
inline constexpr const char* kCostOut = "ppVCostOut";  // average card: the unit cost
inline constexpr const char* kBalanceColumns[] = {"ppVBalQty", "ppVBalUOM", "ppVBalCost",
                                                  "ppVBalTotal"};

// Card summary variables, computed by the card's hooks.
inline constexpr const char* kSummaryVariables[] = {
    "ppVStockDate",       "ppVOpeningStock",  "ppVPurchase",     "ppVCostOfGoodsSold",
    "ppVAdjustmentValue", "ppVWriteOffValue", "ppVClosingStock", "ppVUOM",
    "ppVOpeningBal",      "ppVPurchaseQty",   "ppVSoldQty",      "ppVAdjustmentQty",
    "ppVClosingBalance"};

// Valuation.
inline constexpr const char* kItemGroup = "ppGroupItem";
inline constexpr const char* kGroupShape = "ppshpGroup";
inline constexpr const char* kSummaryShape = "ppshpSummary";
// Drawn white on the blue shapes when the reports are highlighted.
inline constexpr const char* kHighlightTexts[] = {"pplblItemID", "pplblUOM", "pplblTotal",
                                                  "ppDBItemID",  "ppDBUOM",  "ppCalcTotal"};

// Formats of the cards and the valuation. A card's quantities have the
// four decimals a quantity is typed with: the part of an issue a lot of
// another unit served may be a third of a unit, shown 0.3333, not ten
// digits of it.
inline constexpr const char* kQtyFormat = "#,0.####;(#,0.####)";
inline constexpr const char* kUnitCostFormat = "#,0.0000;(#,0.0000)";
inline constexpr const char* kLineTotalFormat = "#,0.00;(#,0.00)";
// The card's and the valuation's money, as the screens show it.
inline constexpr const char* kSummaryMoneyFormat = display::kCurrencyFormatName;
inline constexpr const char* kValuationQtyFormat = "#,0.############;(#,0.############)";

report::Layout StockLedgerLayout();            // FIFO and LIFO: "Stock Ledger LIFO-FIFO"
report::Layout WeightedAverageLedgerLayout();  // "Stock Ledger Weighted Average"
report::Layout StockValuationLayout();         // "Stock Valuation"

}  // namespace analysis_layout
