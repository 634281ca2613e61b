#include "app/lookup_binding.h"

#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/db/db_error.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/wait_cursor.h"

#include <algorithm>

namespace {

// `rows` read again, under a wait cursor, keeping its current row (false
// when it is closed).
bool ReadAgain(db::DataSet& rows, const QString& keyField) {
    if (!rows.isOpen()) {
        return false;
    }
    const widgets::WaitCursor wait;
    RequeryKeeping(rows, keyField);
    return true;
}

}  // namespace

void BindLookup(widgets::LookupCombo& box, db::DataSetModel& model, const QString& keyField,
                const QStringList& listFields) {
    box.setLookup(&model, keyField, listFields);
    db::DataSet* rows = model.dataSet();
    box.setReread([rows, keyField](const QString& key) {
        return rows != nullptr && LookAgainInFile(*rows, keyField, key);
    });
}

bool LookAgainInFile(db::DataSet& rows, const QString& keyField, const QString& key) {
    try {
        return rows.showsInFile(keyField, key.trimmed()) && ReadAgain(rows, keyField);
    } catch (const db::DbError&) {
        // The text is refused as the list stands; the user may try again.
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
        rows.moveTo(std::min(std::max(row, 0), rows.recordCount() - 1));
    }
}
