/*
 * Compares and carries over what the user entered around lines made from lots. PicksOnPage takes a
 * snapshot of the changed lots that can be compared with a later one. ReadPickedLineValues saves
 * chosen fields before the lines are made again, and PutBackPickedLineValues matches them to the
 * new lines by StockInKey.
 */
#include "stock/lines/picked_line_values.h"

#include "platform/db/dataset.h"

#include <algorithm>

namespace {

void postEdit(db::DataSet& ds) {
    if (ds.state() == db::DataSetState::Edit || ds.state() == db::DataSetState::Insert) {
        ds.post();
    }
}

}  // namespace

PagePicks PicksOnPage(db::DataSet& page) {
    PagePicks picks;
    if (!page.isOpen()) {
        return picks;
    }
    postEdit(page);
    const int key = page.fieldIndex(QStringLiteral("AutoKey"));
    const int columns = page.fieldCount();
    page.forEachChangedRow([&](const db::RowRef& row) {
        QVariantList values;
        bool picked = false;
        for (int c = 0; c < columns; ++c) {
            // Every column is stored, in column order, so two snapshots differ as soon as one
            // value of a picked lot does.
            values.push_back(row.value(c));
            picked = picked || row.value(c) != row.originalValue(c);
        }
        if (picked) {
            picks.emplace(row.value(key).toLongLong(), std::move(values));
        }
    });
    return picks;
}

std::vector<PickedLineValues> ReadPickedLineValues(db::DataSet& buffer, const QStringList& fields) {
    std::vector<PickedLineValues> lines;
    if (!buffer.isOpen()) {
        return lines;
    }
    postEdit(buffer);
    const int key = buffer.fieldIndex(QStringLiteral("StockInKey"));
    const int uom = buffer.fieldIndex(QStringLiteral("UOM"));
    std::vector<std::pair<QString, int>> columns;
    for (const QString& f : fields) {
        if (const int c = buffer.fieldIndex(f); c >= 0) {
            columns.emplace_back(f, c);
        }
    }
    for (int row = 0; key >= 0 && row < buffer.recordCount(); ++row) {
        PickedLineValues line;
        line.StockInKey = buffer.valueAt(row, key).toLongLong();
        // An empty key reads as 0 as well, so both count as a line without a lot.
        if (line.StockInKey == 0) {
            continue;
        }
        line.UOM = uom >= 0 ? buffer.valueAt(row, uom).toString() : QString();
        for (const auto& [field, c] : columns) {
            line.values.emplace_back(field, buffer.valueAt(row, c));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void PutBackPickedLineValues(db::DataSet& buffer, const std::vector<PickedLineValues>& kept) {
    if (!buffer.isOpen() || kept.empty()) {
        return;
    }
    postEdit(buffer);
    const int key = buffer.fieldIndex(QStringLiteral("StockInKey"));
    for (int row = 0; key >= 0 && row < buffer.recordCount(); ++row) {
        const qint64 lot = buffer.valueAt(row, key).toLongLong();
        // If two kept lines name the same lot, the first one's values go to every new line of that
        // lot.
        const auto line = std::find_if(kept.begin(), kept.end(), [lot](const PickedLineValues& l) {
            return lot != 0 && l.StockInKey == lot;
        });
        if (line == kept.end()) {
            continue;
        }
        buffer.moveTo(row);
        const bool sameUnit =
            buffer.asString(QStringLiteral("UOM")).compare(line->UOM, Qt::CaseInsensitive) == 0;
        for (const auto& [field, value] : line->values) {
            // An equal value is not written again, so no field handler runs for it. A UPrice of 12
            // kept from a BOX line is skipped when the line is now in PCS, while its Notes still
            // come back.
            if (buffer.value(field) == value ||
                (!sameUnit && field.compare(QLatin1String("UPrice"), Qt::CaseInsensitive) == 0)) {
                continue;
            }
            // Each field gets its own edit and post, so the next comparison sees the line as
            // posted.
            buffer.edit();
            buffer.setValue(field, value);
            postEdit(buffer);
        }
    }
    buffer.first();
}
