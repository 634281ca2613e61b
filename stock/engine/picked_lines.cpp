/*
 * Copies priced stock lines field by field into a dataset, one posted record a line, while the
 * field handlers that would react to the values are kept off.
 */
#include "stock/engine/picked_lines.h"

#include "data/line_engine.h"
#include "platform/db/dataset.h"

#include <QVariant>

#include <utility>

namespace stock {

void AppendPickedLines(db::DataSet& buffer, const std::vector<StockDocumentLine>& lines) {
    // Both guards hold until the function returns, so first() below still runs under them; they
    // are released in reverse order, the controls before the handlers.
    const db::FieldHandlerDetach detached(buffer, TLineEngine::handlerFields());
    const db::ControlsDisabled quiet(buffer);
    for (const StockDocumentLine& l : lines) {
        buffer.append();
        // An invalid ExpDate becomes a null QVariant, so the field is empty rather than holding a
        // date that is none.
        const std::pair<const char*, QVariant> values[] = {
            {"ItemID", l.ItemID},
            {"ItemDesc", l.ItemDesc},
            {"LocID", l.LocID},
            {"Notes", l.Notes},
            {"Batch", l.Batch},
            {"SerialNo", l.SerialNo},
            {"ExpDate", l.ExpDate.isValid() ? QVariant(l.ExpDate) : QVariant()},
            {"Qty", l.Qty},
            {"Factor", l.Factor},
            {"UOM", l.UOM},
            {"Serialized", l.Serialized},
            {"StkType", l.StkType},
            {"UPrice", QVariant::fromValue(l.UCost)},
            {"Original_Price", QVariant::fromValue(l.Original_Cost)},
            {"Discount", QVariant::fromValue(l.Discount)},
            {"Tax", QVariant::fromValue(l.Tax)},
            {"Discount$", QVariant::fromValue(l.DiscountAmount)},
            {"Voided", false},
            {"StockInKey", l.StockInKey},
            {"ExtPrice", QVariant::fromValue(l.ExtCost)}};
        for (const auto& [field, value] : values) {
            buffer.setValue(QString::fromUtf8(field), value);
        }
        buffer.post();
    }
    buffer.first();
}

}  // namespace stock
