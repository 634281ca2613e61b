#include "data/posting.h"

#include "platform/db/connection.h"

namespace {

using db::Currency;

// Runs a relative update that must change exactly one row: the dense
// Inventory rows and the Item row always exist for a valid item and
// location, so a miss means the document names something that is not
// there, and its totals would silently go missing.
void updateOne(db::Connection& c, const QString& sql, const QVariantList& params,
               const QString& missing) {
    db::Statement& st = c.cached(sql);
    st.bindAll(params);
    if (st.exec() != 1) {
        throw EInvException(missing);
    }
}

QString inventoryMissing(const QString& itemId, const QString& locId) {
    return QStringLiteral("There is no inventory record for Item ID : %1 at Location : %2.")
        .arg(itemId, locId);
}

QString itemMissing(const QString& itemId) {
    return QStringLiteral("There is no item record for Item ID : %1.").arg(itemId);
}

// A document without a contact leaves the contact totals alone; one that
// names a contact that does not exist is refused.
void updateContact(db::Connection& c, const QString& column, const QString& type, const QString& id,
                   Currency value) {
    if (id.trimmed().isEmpty()) {
        return;
    }
    updateOne(c,
              QStringLiteral("UPDATE Contact SET %1 = ROUND(%1 + ?, 4) WHERE Type = ? AND ID = ?")
                  .arg(column),
              {QVariant::fromValue(value), type, id},
              QStringLiteral("There is no contact record for %1 %2.").arg(type, id));
}

QVariant dateOnly(const QDateTime& dt) {
    return dt.isValid() ? QVariant(dt.date()) : QVariant();
}

// Runs `body`; any failure leaves as EPostingError with the routine's message.
template <typename Body>
void guarded(const QString& message, Body body) {
    try {
        body();
    } catch (const EPostingError&) {
        throw;
    } catch (const std::exception& e) {
        throw EPostingError(message, QString::fromUtf8(e.what()), std::current_exception());
    }
}

}  // namespace

void PostStockInLine(db::Connection& c, const QString& ItemID, const QString& LocID,
                     const QString& UOM, const QString& Batch, const QString& SerialNo,
                     const QString& Notes, double Qty, double Factor, Currency Value,
                     Currency UCost, qint64 DocNo, int Num, int StkType, const QDateTime& TranDate,
                     const QDateTime& ExpDate, bool HasExpDate, bool Serialized, int Action,
                     int TransferType) {
    guarded(
        QStringLiteral("There is an error updating stock-in item quantity for Item ID : ") + ItemID,
        [&] {
            const double q = Qty / Factor;
            const QVariant value = QVariant::fromValue(Value);
            if (Action == lot::kOpening) {
                updateOne(c,
                          QStringLiteral("UPDATE Inventory SET OnHand = OnHand + ?, OpenBal = "
                                         "OpenBal + ?, OpenCost = ROUND(OpenCost + ?, 4) "
                                         "WHERE LocID = ? AND ItemID = ?"),
                          {q, q, value, LocID, ItemID}, inventoryMissing(ItemID, LocID));
                updateOne(c,
                          QStringLiteral("UPDATE Item SET BalQty = BalQty + ?, OpenBal = "
                                         "OpenBal + ?, OpenCost = ROUND(OpenCost + ?, 4) "
                                         "WHERE ItemID = ?"),
                          {q, q, value, ItemID}, itemMissing(ItemID));
            } else {
                updateOne(c,
                          QStringLiteral("UPDATE Inventory SET OnHand = OnHand + ? WHERE "
                                         "LocID = ? AND ItemID = ?"),
                          {q, LocID, ItemID}, inventoryMissing(ItemID, LocID));
                updateOne(c, QStringLiteral("UPDATE Item SET BalQty = BalQty + ? WHERE ItemID = ?"),
                          {q, ItemID}, itemMissing(ItemID));
            }
            db::Statement& insert = c.cached(QStringLiteral(
                "INSERT INTO StockIn (ItemID, Type, DocNo, Num, LocID, TranDate, Batch, "
                "SerialNo, ExpDate, Notes, Qty, Original_Qty, Balance, Factor, "
                "ProposedFactor, ConvertedFactor, Proposed, UOM, ProposedUOM, Original_Cost, "
                "New_Cost, ProposedCost, Action, Serialized, StkType, \"All\", TransferType) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, ?, ?, ?, ?, ?, ?, "
                "?, ?, 0, ?)"));
            const QVariant cost = QVariant::fromValue(UCost);
            insert.bindAll({ItemID,
                            Action == lot::kReceipt ? QStringLiteral("R") : QStringLiteral("O"),
                            DocNo,
                            Num,
                            LocID,
                            dateOnly(TranDate),
                            Batch,
                            SerialNo,
                            HasExpDate ? dateOnly(ExpDate) : QVariant(),
                            Notes,
                            Qty,
                            Qty,
                            Qty,
                            Factor,
                            Factor,
                            UOM,
                            UOM,
                            cost,
                            cost,
                            cost,
                            Action,
                            Serialized,
                            StkType,
                            TransferType});
            insert.exec();
        });
}

void PostIssueLine(db::Connection& c, const QString& ItemID, const QString& LocID,
                   const QString& UOM, const QString& Batch, const QString& SerialNo,
                   const QString& Type, const QString& ID, double Qty, double Factor,
                   Currency UCost, Currency Value, qint64 DocNo, int Num, const QDateTime& TranDate,
                   const QDateTime& ExpDate, bool HasExpDate) {
    guarded(QStringLiteral("There is an error updating issue for Item ID : ") + ItemID, [&] {
        const double q = Qty / Factor;
        updateOne(c,
                  QStringLiteral("UPDATE Inventory SET PtdIssQ = PtdIssQ + ?, PtdIssV = "
                                 "ROUND(PtdIssV + ?, 4), OnHand = OnHand - ? WHERE LocID = ? AND "
                                 "ItemID = ?"),
                  {q, QVariant::fromValue(Value), q, LocID, ItemID},
                  inventoryMissing(ItemID, LocID));
        updateOne(c, QStringLiteral("UPDATE Item SET BalQty = BalQty - ? WHERE ItemID = ?"),
                  {q, ItemID}, itemMissing(ItemID));
        updateContact(c, QStringLiteral("PtdIssV"), Type, ID, Value);
        db::Statement& insert = c.cached(QStringLiteral(
            "INSERT INTO StockOut (ItemID, Type, DocNo, Num, LocID, TranDate, Batch, SerialNo, "
            "ExpDate, Qty, Factor, UOM, Original_Cost, New_Cost, Balance, Action) VALUES (?, "
            "'I', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 4)"));
        const QVariant cost = QVariant::fromValue(UCost);
        insert.bindAll({ItemID, DocNo, Num, LocID, dateOnly(TranDate), Batch, SerialNo,
                        HasExpDate ? dateOnly(ExpDate) : QVariant(), Qty, Factor, UOM, cost, cost,
                        Qty});
        insert.exec();
    });
}

void PostReceiptTotals(db::Connection& c, const QString& ItemID, const QString& LocID,
                       const QString& Type, const QString& ID, double Qty, double Factor,
                       Currency Original_Cost, Currency UCost, Currency Value,
                       const QDateTime& TranDate, bool recHisPrice) {
    Q_UNUSED(Original_Cost);
    guarded(QStringLiteral("There is an error updating receipt for Item ID : ") + ItemID, [&] {
        const double q = Qty / Factor;
        updateOne(c,
                  QStringLiteral("UPDATE Inventory SET PtdRecQ = PtdRecQ + ?, PtdRecV = "
                                 "ROUND(PtdRecV + ?, 4) WHERE LocID = ? AND ItemID = ?"),
                  {q, QVariant::fromValue(Value), LocID, ItemID}, inventoryMissing(ItemID, LocID));
        updateContact(c, QStringLiteral("PtdRecV"), Type, ID, Value);
        if (!recHisPrice) {
            return;
        }
        db::Statement& read = c.cached(QStringLiteral(
            "SELECT AutoKey, \"Max\", \"Min\", \"Last\", \"New\" FROM PriceSchedule WHERE Type = ? "
            "AND ID = ? AND LocID = ? AND ItemID = ?"));
        read.bindAll({Type, ID, LocID, ItemID});
        if (!read.next()) {
            throw EInvException(QStringLiteral("A record in price schedule is missing."));
        }
        const qint64 key = read.value(0).toLongLong();
        Currency max = read.value(1).value<Currency>();
        Currency min = read.value(2).value<Currency>();
        Currency last = read.value(3).value<Currency>();
        bool isNew = read.value(4).toBool();
        read.reset();

        // The cost of one base unit.
        const Currency cost = UCost.times(Factor);
        if (max < cost) {
            max = cost;
        }
        if (isNew) {
            min = cost;
            isNew = false;
        }
        if (cost < min) {
            min = cost;
        }
        // A receipt dated before the latest one on file is history, not
        // the last price. The caller's own header already counts.
        db::Statement& latestQuery = c.cached(
            QStringLiteral("SELECT MAX(TranDate) AS MaxDate FROM Receive WHERE Voided = 0"));
        const QVariant latest = latestQuery.next() ? latestQuery.value(0) : QVariant();
        latestQuery.reset();
        const QDate latestDate = latest.isNull() ? QDate() : db::dateFromSql(latest.toString());
        if (!latestDate.isValid() || !(TranDate.date() < latestDate)) {
            last = cost;
        }
        db::Statement& write = c.cached(QStringLiteral(
            "UPDATE PriceSchedule SET \"Max\" = ?, \"Min\" = ?, \"Last\" = ?, \"New\" = ? WHERE "
            "AutoKey = ?"));
        write.bindAll({QVariant::fromValue(max), QVariant::fromValue(min),
                       QVariant::fromValue(last), isNew, key});
        write.exec();
    });
}
