#pragma once

// The program's one costing code: the stock ledger cards and the stock
// valuation cost an item's lots and issues here, by FIFO, LIFO or the
// weighted average, so that a card and a valuation of the same item, place
// and date always agree.
//
// The rows come in the order of the cost lists (TranDate, then Action,
// then the order they were stored in); the reader (cost_reader.h) reads
// them so. Costing is one pass over them, without going back.

#include "platform/db/currency.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace db {
class DataSet;
}

namespace costing {

// Lot kinds as the costing reads them: Action 0 is an opening, any other
// but 4 a purchase (receipts and transfers in); issues carry 4.
constexpr int kOpeningAction = 0;
constexpr int kIssueAction = 4;

// A lot (StockIn row) or an issue (StockOut row). Quantities in the row's
// unit; Factor units make one base unit.
struct TStockRow {
    QString Type;
    qint64 DocNo = 0;
    int Num = 0;
    QString LocID;
    QDate TranDate;
    double Qty = 0;
    double Factor = 1;
    QString UOM;
    db::Currency Original_Cost;
    db::Currency New_Cost;
    double Balance = 0;
    int Action = 0;
    double Original_Qty = 0;  // lots only
};

// One item's rows for one run.
struct TItemMovements {
    QString ItemID;
    // StockIn rows: the openings of the location whatever their date, the
    // other lots up to the cut date.
    std::vector<TStockRow> Lots;
    // StockOut rows up to the cut date.
    std::vector<TStockRow> Issues;
};

enum class TCostMethod { FIFO = 0, LIFO = 1, WeightedAverage = 2 };

// What tells the three methods apart, one row each.
struct TCostMethodInfo {
    TCostMethod Method;
    const char* Caption;  // the method's name in the criteria lists: "FIFO"
    const char* Title;    // ends the headings: "FIFO Method"
    bool Average;         // a running average instead of cost layers
    bool NewestFirst;     // layers taken newest first (LIFO)
};
const TCostMethodInfo& MethodInfo(TCostMethod Method);
// The method of a list index or of Company.StkMtd; any other value is FIFO.
TCostMethod MethodFromIndex(int Index);

struct TCostTotals {
    double OpeningQty = 0;  // base units
    double PurchaseQty = 0;
    double SoldQty = 0;
    double AdjustmentQty = 0;
    double ClosingQty = 0;
    db::Currency Opening;
    db::Currency Purchase;
    db::Currency CostOfGoodsSold;
    db::Currency AdjustmentValue;
    db::Currency WriteOff;
    db::Currency Closing;
};

// One row of a stock ledger card: the StockMovement columns and the values
// the card prints beside them, computed here so that every pass of the
// report prints the same.
struct TCardRow {
    QString Type;
    qint64 DocNo = 0;
    int Num = 0;
    int PartNo = 0;
    QString LocID;
    QDate TranDate;  // null on opening rows: they head the card
    double Qty = 0;
    std::optional<double> Factor;  // the weighted-average card only
    QString UOM;
    db::Currency Original_Cost;
    db::Currency New_Cost;
    std::optional<double> Balance;  // lot rows: what is left (FIFO, LIFO); issues (average)
    int Action = 0;
    int State = 0;  // 1: a rest part, an issue no layer could serve

    // Running values.
    db::Currency TotalCostIn;   // lot rows: Qty x Original_Cost
    db::Currency TotalCostOut;  // issue rows: what the issue costs
    db::Currency CostOut;       // average card: the issue's unit cost
    double BalQty = 0;          // average card: quantity after the row
    db::Currency BalCost;       // average card: average per base unit
    db::Currency BalTotal;      // average card: value after the row

    bool IsIn() const { return Action != kIssueAction; }
};

// Costs one item's rows. With Card, also the card's rows in the order the
// card prints them (openings first, then by TranDate and Action; rows with
// equal keys in the order the costing met them).
TCostTotals CostItem(TCostMethod Method, const TItemMovements& Rows,
                     std::vector<TCardRow>* Card = nullptr);

// Puts a card's rows into a data set held in memory with the columns of
// StockMovement (dm.tblStockMovement), the rows its report reads, in order.
void FillMovements(db::DataSet& Movements, const QString& ItemID,
                   const std::vector<TCardRow>& Rows);

// a - b, or exactly 0 when the two differ by less than the stored values
// can tell apart (the rule of a lot's whole balance taken).
double SubtractQty(double a, double b);

}  // namespace costing
