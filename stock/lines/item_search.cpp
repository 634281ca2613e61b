/*
 * Builds the item query from the typed criteria, adding one equality condition per criterion that
 * is not blank and collecting its value for binding.
 */
#include "stock/lines/item_search.h"

#include <QStringList>

std::pair<QString, QVariantList> ItemSearchStatement(const TItemSearchCriteria& criteria) {
    const std::pair<const char*, QString> columns[] = {{"Category", criteria.Category},
                                                       {"Class", criteria.Class},
                                                       {"ProductGroup", criteria.Group},
                                                       {"ItemID", criteria.ItemID}};
    QStringList conditions;
    QVariantList values;
    for (const auto& [column, typed] : columns) {
        const QString value = typed.trimmed();
        if (value.isEmpty()) {
            continue;
        }
        // Condition and value are added together, so the placeholders and values stay in step:
        // Class A with ItemID X1 gives Class = ? AND ItemID = ? and the values A, X1.
        conditions << QStringLiteral("%1 = ?").arg(QLatin1String(column));
        values << value;
    }
    QString sql = QStringLiteral("SELECT * FROM Item");
    if (!conditions.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
    sql += QStringLiteral(" ORDER BY ItemID");
    return {sql, values};
}
