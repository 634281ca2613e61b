/*
 * Costs the chosen items one by one into a run held in memory, then writes that run to Item.
 * ValueItems only reads; TotalClosing and StoreValuation work from the run it returns, so valuing
 * comes first. ValuationColumns and StoredValues are paired by position alone. An overflow in the
 * arithmetic leaves as EAmountBeyondRange, with a text saying which value it was.
 */
#include "analysis/engine/valuation.h"

#include "data/money_range.h"
#include "data/progress.h"
#include "platform/db/connection.h"

namespace costing {

std::vector<TItemValuation> ValueItems(db::Connection& Company, const TValuationChoice& Choice,
                                       TProgress* Progress) {
    TProgressScope progress(Progress, QString(),
                            Progress ? TItemStream::CountItems(Company, Choice.Filter) : 0);
    std::vector<TItemValuation> run;
    TItemStream stream(Company, Choice.Filter, Choice.Place);
    TItemHeader header;
    TItemMovements rows;
    while (stream.Next(&header, &rows)) {
        // Next stays outside the try: a range error raised while reading passes on unchanged
        // instead of being reported as a computed value.
        try {
            run.push_back({header, CostItem(Choice.Method, rows)});
        } catch (const db::CurrencyRangeError&) {
            // Each amount on file within the range, and yet a value of
            // the item beyond it: the item (and the place) says where.
            throw EAmountBeyondRange(TotalBeyondRangeText(
                Choice.Place.LocID ? QStringLiteral("valuation of item %1 at location %2")
                                         .arg(header.ItemID, *Choice.Place.LocID)
                                   : QStringLiteral("valuation of item %1").arg(header.ItemID)));
        }
        progress.StepIt();
    }
    return run;
}

db::Currency TotalClosing(const std::vector<TItemValuation>& Run) {
    db::Currency total;
    try {
        for (const TItemValuation& item : Run) {
            total += item.Totals.Closing;
        }
    } catch (const db::CurrencyRangeError&) {
        throw EAmountBeyondRange(TotalBeyondRangeText(QStringLiteral("Total Closing Inventory")));
    }
    return total;
}

const QStringList& ValuationColumns() {
    static const QStringList columns{"OpeningBalance",  "OpeningQty",    "ClosingInv",
                                     "ClosingQty",      "Purchase",      "PurchaseQty",
                                     "CostOfGoodsSold", "GoodsSoldQty",  "AdjustmentValue",
                                     "AdjustmentQty",   "WriteOffValue", "WriteOffQty"};
    return columns;
}

// Each value stands at the place of its column in ValuationColumns; reorder both or neither. A
// CostOfGoodsSold of 120 with a SoldQty of 8 is stored as -120 and 8.
QVariantList StoredValues(const TCostTotals& t) {
    return {QVariant::fromValue(t.Opening),          t.OpeningQty,
            QVariant::fromValue(t.Closing),          t.ClosingQty,
            QVariant::fromValue(t.Purchase),         t.PurchaseQty,
            QVariant::fromValue(-t.CostOfGoodsSold), t.SoldQty,
            QVariant::fromValue(-t.AdjustmentValue), t.AdjustmentQty,
            QVariant::fromValue(-t.WriteOff),        0.0};
}

void StoreValuation(db::Connection& Company, const std::vector<TItemValuation>& Run) {
    QStringList zero;
    QStringList notZero;
    QStringList assign;
    for (const QString& column : ValuationColumns()) {
        zero << column + QStringLiteral(" = 0");
        notZero << column + QStringLiteral(" <> 0");
        assign << column + QStringLiteral(" = ?");
    }
    db::TransactionGuard transaction(Company);
    // Clearing must precede the writes, or it would wipe them; items outside the run stay at 0.
    // Rows whose columns are all 0 or null match no test and are not updated.
    Company.exec(QStringLiteral("UPDATE Item SET ") + zero.join(QStringLiteral(", ")) +
                 QStringLiteral(" WHERE ") + notZero.join(QStringLiteral(" OR ")));
    db::Statement write(Company, QStringLiteral("UPDATE Item SET ") +
                                     assign.join(QStringLiteral(", ")) +
                                     QStringLiteral(" WHERE ItemID = ?"));
    for (const TItemValuation& item : Run) {
        QVariantList values = StoredValues(item.Totals);
        // ItemID goes last, for the placeholder in the WHERE clause.
        values << item.Item.ItemID;
        write.bindAll(values);
        write.exec();
    }
    // Reached only when every update ran; an exception before it leaves the guard uncommitted.
    transaction.commit();
}

}  // namespace costing
