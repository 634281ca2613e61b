/*
 * Adds one document line at a time to the running totals of Inventory, Item and Contact, and
 * writes the StockIn or StockOut row that goes with a stock-in or an issue. Each Post routine runs
 * inside guarded(), turns the entered quantity into base units with BaseQuantity, and changes the
 * totals through updateOne, which insists on exactly one changed row. The statements come from
 * sql() and do the adding in the database. No transaction is opened here: when a later step
 * throws, the line's earlier updates are undone only if the caller rolls back.
 */
#include "data/posting.h"

#include "data/money_range.h"
#include "data/price_history.h"
#include "platform/db/connection.h"
#include "platform/db/sql_value.h"

#include <QLocale>

#include <cmath>

namespace {

using db::Currency;
using db::PreparedSql;

// Runs a relative update that must change exactly one row: the dense
// Inventory rows and the Item row always exist for a valid item and
// location, so a miss means the document names something that is not
// there, and its totals would silently go missing. The message is made
// only then; `total` names the row's totals, `money` the money column the
// statement adds to (UpdateRunningTotals).
template <typename Missing, typename Total, typename... Values>
void updateOne(db::Connection& c, const PreparedSql& sql, Missing missing, const char* money,
               Total total, const Values&... values) {
    // The values must come in the order of the question marks in the statement, and money must
    // name the column inside its RoundMoney, or be empty when it has none. Zero changed rows, as
    // for an unknown item, throws with the text missing() makes.
    if (UpdateRunningTotals(c.prepared(sql).bindValues(values...), QLatin1String(money), total) !=
        1) {
        throw EInvException(missing());
    }
}

auto inventoryMissing(const QString& itemId, const QString& locId) {
    // This and the three makers below capture the caller's strings by reference, so the result may
    // be used only while those strings live. The callers here pass it straight into updateOne,
    // within the life of their own parameters.
    return [&itemId, &locId] {
        return QStringLiteral("There is no inventory record for Item ID : %1 at Location : %2.")
            .arg(itemId, locId);
    };
}

auto itemMissing(const QString& itemId) {
    return [&itemId] {
        return QStringLiteral("There is no item record for Item ID : %1.").arg(itemId);
    };
}

auto inventoryTotal(const QString& itemId, const QString& locId) {
    return [&itemId, &locId](const QString& column) {
        return InventoryTotalName(column, itemId, locId);
    };
}

auto itemTotal(const QString& itemId) {
    return [&itemId](const QString& column) { return ItemTotalName(column, itemId); };
}

// A document without a contact leaves the contact totals alone; one that
// names a contact that does not exist is refused.
void updateContact(db::Connection& c, const PreparedSql& sql, const char* column,
                   const QString& type, const QString& id, Currency value) {
    // Trimmed only for this test: an ID of blanks counts as no contact, while any other ID is
    // bound as it was given.
    if (id.trimmed().isEmpty()) {
        return;
    }
    // The last lambda receives a column name: PtdIssV with type V and ID ACME becomes
    // "Contact.PtdIssV of vendor ACME".
    updateOne(
        c, sql,
        [&] { return QStringLiteral("There is no contact record for %1 %2.").arg(type, id); },
        column, [&](const QString& total) { return ContactTotalName(total, type, id); }, value,
        type, id);
}

QDate dateOnly(const QDateTime& dt) {
    return dt.isValid() ? dt.date() : QDate();
}

// Runs `body`; any failure leaves as EPostingError with the routine's
// message, "<routine text><item>".
template <typename Body>
void guarded(const char* message, const QString& itemId, Body body) {
    try {
        body();
    } catch (const EPostingError&) {
        // This one already carries a routine's message; wrapping it again would bury that under a
        // second one.
        throw;
    } catch (const std::exception& e) {
        throw EPostingError(QLatin1String(message) + itemId, QString::fromUtf8(e.what()),
                            std::current_exception());
    }
}

// The statements of the routines, prepared once per connection. Made at
// the first posting, not while the program starts. Each adds to at most
// one money column, through RoundMoney, which refuses a sum beyond the
// range of money; each reads the totals it adds to through StoredMoney and
// StoredNumber, which refuse one the file holds that is no number.
struct Statements {
    // The first two marks both take the base quantity and the third the value: opening stock of 10
    // worth 50 raises OnHand and OpenBal by 10 and OpenCost by 50.
    const PreparedSql kOpeningInventory{QStringLiteral(
        "UPDATE Inventory SET OnHand = StoredNumber(OnHand, 'OnHand') + ?, OpenBal = "
        "StoredNumber(OpenBal, 'OpenBal') + ?, OpenCost = RoundMoney(StoredMoney(OpenCost) + ?) "
        "WHERE LocID = ? AND ItemID = ?")};
    const PreparedSql kOpeningItem{QStringLiteral(
        "UPDATE Item SET BalQty = StoredNumber(BalQty, 'BalQty') + ?, OpenBal = "
        "StoredNumber(OpenBal, 'OpenBal') + ?, OpenCost = RoundMoney(StoredMoney(OpenCost) + ?) "
        "WHERE ItemID = ?")};
    const PreparedSql kInventoryIn{
        QStringLiteral("UPDATE Inventory SET OnHand = StoredNumber(OnHand, 'OnHand') + ? WHERE "
                       "LocID = ? AND ItemID = ?")};
    const PreparedSql kItemIn{QStringLiteral(
        "UPDATE Item SET BalQty = StoredNumber(BalQty, 'BalQty') + ? WHERE ItemID = ?")};
    // Three columns are fixed in the text and take no bound value: ConvertedFactor is 1, Proposed
    // is 0 and All is 0. All is quoted because it is an SQL keyword. The bindings in
    // PostStockInLine skip these three.
    const PreparedSql kLotInsert{QStringLiteral(
        "INSERT INTO StockIn (ItemID, Type, DocNo, Num, LocID, TranDate, Batch, SerialNo, "
        "ExpDate, Notes, Qty, Original_Qty, Balance, Factor, ProposedFactor, ConvertedFactor, "
        "Proposed, UOM, ProposedUOM, Original_Cost, New_Cost, ProposedCost, Action, Serialized, "
        "StkType, \"All\", TransferType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, "
        "0, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)")};
    // The quantity is bound twice, once to raise PtdIssQ and once, after the value, to lower
    // OnHand. With 10 on hand, an issue of 4 leaves 6.
    const PreparedSql kInventoryIssue{QStringLiteral(
        "UPDATE Inventory SET PtdIssQ = StoredNumber(PtdIssQ, 'PtdIssQ') + ?, PtdIssV = "
        "RoundMoney(StoredMoney(PtdIssV) + ?), OnHand = StoredNumber(OnHand, 'OnHand') - ? WHERE "
        "LocID = ? AND ItemID = ?")};
    const PreparedSql kItemIssue{QStringLiteral(
        "UPDATE Item SET BalQty = StoredNumber(BalQty, 'BalQty') - ? WHERE ItemID = ?")};
    const PreparedSql kContactIssue{
        QStringLiteral("UPDATE Contact SET PtdIssV = RoundMoney(StoredMoney(PtdIssV) + ?) WHERE "
                       "Type = ? AND ID = ?")};
    const PreparedSql kIssuedInsert{QStringLiteral(
        "INSERT INTO StockOut (ItemID, Type, DocNo, Num, LocID, TranDate, Batch, SerialNo, "
        "ExpDate, Qty, Factor, UOM, Original_Cost, New_Cost, Balance, Action) VALUES (?, 'I', ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 4)")};
    const PreparedSql kInventoryTransferOut{QStringLiteral(
        "UPDATE Inventory SET PtdTrnOQ = StoredNumber(PtdTrnOQ, 'PtdTrnOQ') + ?, PtdTrnOV = "
        "RoundMoney(StoredMoney(PtdTrnOV) + ?), OnHand = StoredNumber(OnHand, 'OnHand') - ? "
        "WHERE LocID = ? AND ItemID = ?")};
    const PreparedSql kInventoryTransferIn{QStringLiteral(
        "UPDATE Inventory SET PtdTrnIQ = StoredNumber(PtdTrnIQ, 'PtdTrnIQ') + ?, PtdTrnIV = "
        "RoundMoney(StoredMoney(PtdTrnIV) + ?), OnHand = StoredNumber(OnHand, 'OnHand') + ? "
        "WHERE LocID = ? AND ItemID = ?")};
    // The two quantities move in opposite directions: a positive adjustment lowers the stock and a
    // negative one raises it. From OnHand 10, an adjustment of 3 adds 3 to PtdAdjQ and leaves
    // OnHand 7; one of -3 leaves OnHand 13.
    const PreparedSql kInventoryAdjustment{QStringLiteral(
        "UPDATE Inventory SET PtdAdjQ = StoredNumber(PtdAdjQ, 'PtdAdjQ') + ?, PtdAdjV = "
        "RoundMoney(StoredMoney(PtdAdjV) + ?), OnHand = StoredNumber(OnHand, 'OnHand') - ? "
        "WHERE LocID = ? AND ItemID = ?")};
    // OnHand is not changed here: PostStockInLine is the routine that raises the stock, and this
    // statement keeps only the receipt totals.
    const PreparedSql kInventoryReceipt{QStringLiteral(
        "UPDATE Inventory SET PtdRecQ = StoredNumber(PtdRecQ, 'PtdRecQ') + ?, PtdRecV = "
        "RoundMoney(StoredMoney(PtdRecV) + ?) WHERE LocID = ? AND ItemID = ?")};
    const PreparedSql kContactReceipt{
        QStringLiteral("UPDATE Contact SET PtdRecV = RoundMoney(StoredMoney(PtdRecV) + ?) WHERE "
                       "Type = ? AND ID = ?")};
};

const Statements& sql() {
    static const Statements statements;
    return statements;
}

}  // namespace

void PostStockInLine(db::Connection& c, const QString& ItemID, const QString& LocID,
                     const QString& UOM, const QString& Batch, const QString& SerialNo,
                     const QString& Notes, double Qty, double Factor, Currency Value,
                     Currency UCost, qint64 DocNo, int Num, int StkType, const QDateTime& TranDate,
                     const QDateTime& ExpDate, bool HasExpDate, bool Serialized, int Action,
                     int TransferType) {
    guarded("There is an error updating stock-in item quantity for Item ID : ", ItemID, [&] {
        // The totals count base units, while the lot row below keeps the entered Qty together with
        // its Factor.
        const double q = BaseQuantity(Qty, Factor);
        // An opening lot also raises OpenBal and OpenCost. Any other action raises only OnHand and
        // BalQty, and Value is then not used.
        if (Action == lot::kOpening) {
            updateOne(c, sql().kOpeningInventory, inventoryMissing(ItemID, LocID), "OpenCost",
                      inventoryTotal(ItemID, LocID), q, q, Value, LocID, ItemID);
            updateOne(c, sql().kOpeningItem, itemMissing(ItemID), "OpenCost", itemTotal(ItemID), q,
                      q, Value, ItemID);
        } else {
            updateOne(c, sql().kInventoryIn, inventoryMissing(ItemID, LocID), "",
                      inventoryTotal(ItemID, LocID), q, LocID, ItemID);
            updateOne(c, sql().kItemIn, itemMissing(ItemID), "", itemTotal(ItemID), q, ItemID);
        }
        static const QString receiptType = QStringLiteral("R");
        static const QString openingType = QStringLiteral("O");
        // Any action but kReceipt is filed as type O, not only openings. Qty fills Qty,
        // Original_Qty and Balance alike, so a new lot starts with its whole quantity as balance,
        // and UCost starts all three cost columns.
        c.prepared(sql().kLotInsert)
            .bindValues(ItemID, Action == lot::kReceipt ? receiptType : openingType, DocNo, Num,
                        LocID, dateOnly(TranDate), Batch, SerialNo,
                        HasExpDate ? dateOnly(ExpDate) : QDate(), Notes, Qty, Qty, Qty, Factor,
                        Factor, UOM, UOM, UCost, UCost, UCost, Action, Serialized, StkType,
                        TransferType)
            .exec();
    });
}

void PostIssueLine(db::Connection& c, const QString& ItemID, const QString& LocID,
                   const QString& UOM, const QString& Batch, const QString& SerialNo,
                   const QString& Type, const QString& ID, double Qty, double Factor,
                   Currency UCost, Currency Value, qint64 DocNo, int Num, const QDateTime& TranDate,
                   const QDateTime& ExpDate, bool HasExpDate) {
    guarded("There is an error updating issue for Item ID : ", ItemID, [&] {
        const double q = BaseQuantity(Qty, Factor);
        updateOne(c, sql().kInventoryIssue, inventoryMissing(ItemID, LocID), "PtdIssV",
                  inventoryTotal(ItemID, LocID), q, Value, q, LocID, ItemID);
        updateOne(c, sql().kItemIssue, itemMissing(ItemID), "", itemTotal(ItemID), q, ItemID);
        updateContact(c, sql().kContactIssue, "PtdIssV", Type, ID, Value);
        // HasExpDate decides: without it a null date is bound even when ExpDate holds one. UCost
        // goes into both Original_Cost and New_Cost, and Qty, in the entered unit, also starts
        // Balance.
        c.prepared(sql().kIssuedInsert)
            .bindValues(ItemID, DocNo, Num, LocID, dateOnly(TranDate), Batch, SerialNo,
                        HasExpDate ? dateOnly(ExpDate) : QDate(), Qty, Factor, UOM, UCost, UCost,
                        Qty)
            .exec();
    });
}

void PostTransferLine(db::Connection& c, const QString& ItemID, const QString& LocFrom,
                      const QString& LocTo, Currency Value, double Factor, double Qty) {
    guarded("There is an error updating transfer for Item ID : ", ItemID, [&] {
        const double q = BaseQuantity(Qty, Factor);
        // Item is not touched, as the quantity only changes its location: a transfer of 5 base
        // units takes 5 from LocFrom, adds 5 to LocTo and leaves BalQty the same. The outgoing
        // side runs first, so when neither location has a record the refusal names LocFrom.
        updateOne(c, sql().kInventoryTransferOut, inventoryMissing(ItemID, LocFrom), "PtdTrnOV",
                  inventoryTotal(ItemID, LocFrom), q, Value, q, LocFrom, ItemID);
        updateOne(c, sql().kInventoryTransferIn, inventoryMissing(ItemID, LocTo), "PtdTrnIV",
                  inventoryTotal(ItemID, LocTo), q, Value, q, LocTo, ItemID);
    });
}

void PostAdjustmentLine(db::Connection& c, const QString& ItemID, const QString& LocID, double Qty,
                        double Factor, Currency Value) {
    guarded("There is an error updating adjustment for Item ID : ", ItemID, [&] {
        const double q = BaseQuantity(Qty, Factor);
        updateOne(c, sql().kInventoryAdjustment, inventoryMissing(ItemID, LocID), "PtdAdjV",
                  inventoryTotal(ItemID, LocID), q, Value, q, LocID, ItemID);
        // The issue statement serves here because it also subtracts, so BalQty moves the same way
        // as OnHand.
        updateOne(c, sql().kItemIssue, itemMissing(ItemID), "", itemTotal(ItemID), q, ItemID);
    });
}

void PostReceiptTotals(db::Connection& c, const QString& ItemID, const QString& LocID,
                       const QString& Type, const QString& ID, double Qty, double Factor,
                       Currency Original_Cost, Currency UCost, Currency Value,
                       const QDateTime& TranDate, bool recHisPrice) {
    Q_UNUSED(Original_Cost);
    guarded("There is an error updating receipt for Item ID : ", ItemID, [&] {
        const double q = BaseQuantity(Qty, Factor);
        updateOne(c, sql().kInventoryReceipt, inventoryMissing(ItemID, LocID), "PtdRecV",
                  inventoryTotal(ItemID, LocID), q, Value, LocID, ItemID);
        updateContact(c, sql().kContactReceipt, "PtdRecV", Type, ID, Value);
        // The totals are already posted at this point; the flag holds back only the price history.
        if (!recHisPrice) {
            return;
        }
        // A receipt dated before the latest one on file is history, not
        // the last price. The caller's own header already counts.
        // The Receive table's index on (Voided, TranDate) answers it at once.
        static const QString receipts = QStringLiteral("Receive");
        PostPriceHistory(c, Type, ID, LocID, ItemID, UCost, Factor, TranDate.date(),
                         LatestDocumentDate(c, receipts));
    });
}

void RefuseRunningTotal(const QString& total) {
    throw EAmountBeyondRange(RunningTotalBeyondRangeText(total));
}

void RefuseRunningTotalNotANumber(const QString& total) {
    throw EInvException(RunningTotalNotANumberText(total));
}

double BaseQuantity(double Qty, double Factor) {
    // Qty 24 with Factor 12 makes 2 base units, and Qty 3 with Factor 0.5 makes 6. A Factor of 0
    // gives infinity, or NaN when Qty is 0 too, and a quotient too large for a double is infinite
    // as well. The test below refuses all of these before they can reach a total.
    const double q = Qty / Factor;
    if (!std::isfinite(q)) {
        throw EInvException(QStringLiteral("The quantity %1 in a unit of factor %2 is no number "
                                           "of base units: nothing can be posted with it.")
                                .arg(QString::number(Qty, 'g', QLocale::FloatingPointShortest),
                                     QString::number(Factor, 'g', QLocale::FloatingPointShortest)));
    }
    return q;
}

double StoredFactor(const db::Statement& st, int col) {
    const double factor = st.number(col);
    // Written as !(factor > 0) so that NaN, which is never greater than 0, is refused along with
    // zero and negative factors. The reciprocal catches factors too small to divide by: 1e-310
    // passes the first test, but 1 / 1e-310 is beyond the range of a double and becomes infinite.
    if (!(factor > 0) || !std::isfinite(1.0 / factor)) {
        throw EInvException(
            QStringLiteral("The unit factor in %1 is %2: no quantity can be counted in base units "
                           "by it. Please correct it.")
                .arg(db::storedPlace(st.handle(), col).text(),
                     QString::number(factor, 'g', QLocale::FloatingPointShortest)));
    }
    return factor;
}
