/*
 * Ties a look-up box to a data set that can refresh itself on demand, and restores the current row
 * after a full requery.
 */
#include "app/lookup_binding.h"

#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/db/db_error.h"
#include "platform/widgets/lookup_combo.h"

#include <QPointer>

#include <algorithm>

void BindLookup(widgets::LookupCombo& box, db::DataSetModel& model, const QString& keyField,
                const QStringList& listFields) {
    box.setLookup(&model, keyField, listFields);
    // The guarded pointer turns null when the data set is destroyed, so a late callback answers
    // false.
    const QPointer<db::DataSet> rows = model.dataSet();
    box.setCatchUp(
        [rows](bool everything) { return rows != nullptr && CatchUpWithFile(*rows, everything); });
}

bool CatchUpWithFile(db::DataSet& rows, bool everything) {
    try {
        return rows.catchUp(everything);
    } catch (const db::DbError&) {
        // The text is judged by the rows as they stand; the user may try
        // again.
        return false;
    }
}

void RequeryKeeping(db::DataSet& rows, const QString& keyField) {
    const QVariant was = rows.isEmpty() ? QVariant() : rows.value(keyField);
    const int row = rows.recNo();
    rows.requery();
    if (rows.isEmpty()) {
        return;
    }
    if (!was.isValid() || !rows.locate(keyField, {was})) {
        // The old position is clamped to the rows left: 7 with five rows gives 4, and -1 gives 0.
        rows.moveTo(std::min(std::max(row, 0), rows.recordCount() - 1));
    }
}
