#pragma once

// The three posting routines every stock and trade document calls inside
// its save transaction: a new lot with its on-hand totals, an issued line
// with its totals and stock-out row, and a receipt line's period totals and
// price history. They run on the caller's connection and transaction and
// never commit or show anything themselves.

#include "data/exceptions.h"
#include "platform/db/connection.h"
#include "platform/db/currency.h"

#include <QDateTime>
#include <QString>

#include <exception>

// A posting routine failed. Carries the routine's own message (shown first,
// once the caller has rolled back) and the text of what went wrong inside it.
class EPostingError : public EInvException {
  public:
    EPostingError(const QString& routineMessage, const QString& cause, std::exception_ptr inner)
        : EInvException(cause), routineMessage_(routineMessage), inner_(std::move(inner)) {}
    // "There is an error updating ... for Item ID : <item>"
    const QString& routineMessage() const { return routineMessage_; }
    // The exception raised inside the routine (a db::DbError or EInvException).
    const std::exception_ptr& inner() const { return inner_; }

  private:
    QString routineMessage_;
    std::exception_ptr inner_;
};

// Lot kinds (StockIn.Action) and their type letters.
namespace lot {
constexpr int kOpening = 0;   // "O"
constexpr int kReceipt = 1;   // "R"
constexpr int kTransfer = 2;  // "T"
constexpr int kIssued = 4;    // StockOut rows, "I"
}  // namespace lot

void PostStockInLine(db::Connection& connection, const QString& ItemID, const QString& LocID,
                     const QString& UOM, const QString& Batch, const QString& SerialNo,
                     const QString& Notes, double Qty, double Factor, db::Currency Value,
                     db::Currency UCost, qint64 DocNo, int Num, int StkType,
                     const QDateTime& TranDate, const QDateTime& ExpDate, bool HasExpDate,
                     bool Serialized, int Action, int TransferType);

void PostIssueLine(db::Connection& connection, const QString& ItemID, const QString& LocID,
                   const QString& UOM, const QString& Batch, const QString& SerialNo,
                   const QString& Type, const QString& ID, double Qty, double Factor,
                   db::Currency UCost, db::Currency Value, qint64 DocNo, int Num,
                   const QDateTime& TranDate, const QDateTime& ExpDate, bool HasExpDate);

// Moves a transfer line's base quantity and value between the running
// totals of two locations; BalQty and contacts stay as they are. A void
// calls it with the quantity and value negated.
void PostTransferLine(db::Connection& connection, const QString& ItemID, const QString& LocFrom,
                      const QString& LocTo, db::Currency Value, double Factor, double Qty);

// Takes an adjustment line out of stock: the location's adjustment
// totals count it as a positive quantity and value. A void calls it with
// both negated.
void PostAdjustmentLine(db::Connection& connection, const QString& ItemID, const QString& LocID,
                        double Qty, double Factor, db::Currency Value);

// `recHisPrice` is the company's Rec_HisPrice preference: keep the purchase
// price history of PriceSchedule.
void PostReceiptTotals(db::Connection& connection, const QString& ItemID, const QString& LocID,
                       const QString& Type, const QString& ID, double Qty, double Factor,
                       db::Currency Original_Cost, db::Currency UCost, db::Currency Value,
                       const QDateTime& TranDate, bool recHisPrice);

// Raises EAmountBeyondRange with RunningTotalBeyondRangeText(total).
[[noreturn]] void RefuseRunningTotal(const QString& total);
// Raises EInvException with RunningTotalNotANumberText(total).
[[noreturn]] void RefuseRunningTotalNotANumber(const QString& total);

// Runs a relative update of running totals and returns the rows it
// changed. Every posting and its reversal adds its money this way, as
// `col = RoundMoney(StoredMoney(col) + ?)`, and its quantities as
// `col = StoredNumber(col, 'col') + ?`: a sum beyond the range of money,
// or a total the file holds that is no number, fails the statement before
// its row is written, and leaves here as EAmountBeyondRange or
// EInvException naming the total (`total(column)`, one of the names of
// data/money_range.h: `money` for the money column, else the column the
// statement named), so that the save is refused whole.
template <typename Total>
int UpdateRunningTotals(db::Statement& update, const QString& money, const Total& total) {
    try {
        return update.exec();
    } catch (const db::DbError& e) {
        if (e.kind() == db::ErrorKind::BeyondRange) {
            RefuseRunningTotal(total(money));
        }
        if (e.kind() == db::ErrorKind::NotANumber) {
            RefuseRunningTotalNotANumber(total(e.field().isEmpty() ? money : e.field()));
        }
        throw;
    }
}

// A line's quantity in base units, Qty / Factor. A quotient that is no
// finite number (a factor of 0 among them) would leave every running
// total it goes into infinite: it is refused instead.
double BaseQuantity(double Qty, double Factor);

// A line's unit factor in column `col` of `st`, as the file holds it: a
// number above 0 (units of the line per base unit). A value that is no
// number, or one no quantity can be divided by, is refused naming the
// table, row and field it was read from.
double StoredFactor(const db::Statement& st, int col);

// Several event handlers have nothing to do; they call this.
inline void NoOp() {}
