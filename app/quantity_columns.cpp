/*
 * Decides by field name which grid columns hold quantities, then gives them the quantity format
 * and builds their totals.
 */
#include "app/quantity_columns.h"

#include "data/utilities.h"

#include <QRegularExpression>
#include <QStringList>

bool IsQuantityField(const QString& field) {
    static const QStringList quantities{
        QStringLiteral("Qty"),           QStringLiteral("Original_Qty"),
        QStringLiteral("OpenBal"),       QStringLiteral("BalQty"),
        QStringLiteral("OnHand"),        QStringLiteral("ReorderQty"),
        QStringLiteral("MinQty"),        QStringLiteral("OpeningQty"),
        QStringLiteral("PurchaseQty"),   QStringLiteral("GoodsSoldQty"),
        QStringLiteral("AdjustmentQty"), QStringLiteral("WriteOffQty"),
        QStringLiteral("ClosingQty")};
    // The period quantities of an inventory row or a contact: PtdRecQ ...
    static const QRegularExpression period(QStringLiteral("^Ptd[A-Za-z]+Q$"));
    // The list ignores case but the pattern does not: "qty" and "PtdRecQ" count as quantities,
    // "ptdrecq" and "PtdRecQty" do not.
    return quantities.contains(field, Qt::CaseInsensitive) || period.match(field).hasMatch();
}

void ShowQuantities(std::vector<grid::GridColumn>& columns) {
    for (grid::GridColumn& c : columns) {
        // A format the column already has is kept, so special columns can be set up before this
        // call.
        if (c.displayFormat.isEmpty() && IsQuantityField(c.field)) {
            c.displayFormat = QuantityDisplayFormat;
        }
    }
}

grid::SummaryItem QuantityTotal(const QString& field, const QString& unitField, bool inFooter,
                                bool inGroupFooter) {
    grid::SummaryItem total(field, grid::SummaryKind::Sum, QuantityDisplayFormat, QString(),
                            inFooter, inGroupFooter);
    // The unit field is set apart from the constructor; it names the column whose unit the added
    // records must share.
    total.unitField = unitField;
    return total;
}
