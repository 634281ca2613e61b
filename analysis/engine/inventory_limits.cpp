/*
 * Saves the pending edits as one batch and, when that fails with a stale row, reads each pending
 * row again to tell the user which items and locations clash. The second look relies on the data
 * set still holding its edits and the original values after the failed batch.
 */
#include "analysis/engine/inventory_limits.h"

#include "platform/db/dataset.h"
#include "platform/db/db_error.h"

#include <QStringList>

namespace stockwatch {

namespace {

// The rows whose edited columns no longer hold, in the file, what was read.
QStringList ConflictingRows(db::DataSet& Inventory) {
    db::Connection& c = *Inventory.connection();
    const int key = Inventory.fieldIndex(QStringLiteral("AutoKey"));
    QStringList rows;
    Inventory.forEachPendingRow([&](const db::RowRef& row) {
        db::Statement st(c, QStringLiteral("SELECT * FROM Inventory WHERE AutoKey = ?"));
        st.bind(1, row.originalValue(key));
        // A row that is gone counts as a conflict too.
        if (!st.next()) {
            rows << QStringLiteral("%1 at %2")
                        .arg(row.value(QStringLiteral("ItemID")).toString(),
                             row.value(QStringLiteral("LocID")).toString());
            return;
        }
        for (int col = 0; col < Inventory.fieldCount(); ++col) {
            const db::FieldInfo& f = Inventory.field(col);
            // Columns from other tables and columns not edited are skipped. With ReorderQty read
            // as 10 and edited to 15, a stored 12 is a conflict, while a changed OnHand is not.
            if (f.originTable.compare(QStringLiteral("Inventory"), Qt::CaseInsensitive) != 0 ||
                row.value(col) == row.originalValue(col)) {
                continue;
            }
            if (st.value(f.originColumn) != row.originalValue(col)) {
                rows << QStringLiteral("%1 at %2")
                            .arg(row.value(QStringLiteral("ItemID")).toString(),
                                 row.value(QStringLiteral("LocID")).toString());
                // One differing column is enough, so a row is named once; the return ends only
                // this row's turn.
                return;
            }
        }
    });
    return rows;
}

}  // namespace

void SaveInventoryLimits(db::DataSet& Inventory) {
    try {
        Inventory.updateBatch();
    } catch (const db::DbError& e) {
        if (e.kind() != db::ErrorKind::StaleRow) {
            throw;
        }
        const QStringList rows = ConflictingRows(Inventory);
        // With no difference found there is no row to name, so the first error goes on as it was.
        if (rows.isEmpty()) {
            throw;
        }
        throw db::DbError(
            db::ErrorKind::StaleRow,
            QStringLiteral("Another user changed the limits of %1 since they were read. Nothing "
                           "was saved; your changes are kept. Enter the module again to see the "
                           "other user's values.")
                .arg(rows.join(QStringLiteral(", "))));
    }
}

}  // namespace stockwatch
