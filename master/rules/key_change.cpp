/*
 * Decides whether a master record's key may change or the record may go, and then moves or deletes
 * the rows it owns. MoveOwnedRows and DeleteOwnedRows both ask FindKeyHolder first and throw
 * before their first write. Neither opens a transaction: if a later statement fails, it is the
 * caller's rollback that undoes the earlier ones. The WHERE texts and their bound values are built
 * side by side by the small helpers, so their order must stay in step.
 */
#include "master/rules/key_change.h"

#include "data/exceptions.h"
#include "data/schema.h"
#include "platform/db/connection.h"

using db::quoteIdentifier;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Serves for column names as well as table names; both are compared without regard to letter case.
bool sameTable(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Position counts: the same columns in another order do not match, since key values are paired
// with columns by index.
bool sameColumns(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (int i = 0; i < a.size(); ++i) {
        if (!sameTable(a.at(i), b.at(i))) {
            return false;
        }
    }
    return true;
}

// The columns must match as well as the table, so a table that owns rows through one set of
// columns can still hold the record through another.
bool owned(const TMaintenanceMember& member, const QString& table, const QStringList& columns) {
    for (const TOwnedRows& o : member.Owned) {
        if (sameTable(o.Table, table) && sameColumns(o.Columns, columns)) {
            return true;
        }
    }
    return false;
}

// "a = ? AND b = ?" over `columns`, with `key` appended to `values`.
QString matching(const QStringList& columns, const QVariantList& key, QVariantList* values) {
    // Values are appended, never replaced, because MoveOwnedRows passes a list that already holds
    // its SET values.
    QStringList parts;
    for (int i = 0; i < columns.size(); ++i) {
        parts << S("%1 = ?").arg(quoteIdentifier(columns.at(i)));
        *values << key.value(i);
    }
    return parts.join(S(" AND "));
}

bool anyRow(db::Connection& c, const QString& table, const QStringList& columns,
            const QVariantList& key) {
    QVariantList values;
    const QString where = matching(columns, key, &values);
    // The same few checks run for every save and delete: kept prepared.
    db::Statement& exists =
        c.cached(S("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2)").arg(quoteIdentifier(table), where));
    exists.bindAll(values);
    // The row has to be fetched with next() before its value can be read.
    const bool found = exists.next() && exists.value(0).toBool();
    exists.reset();  // no read left open across the writes that follow
    return found;
}

void requireKey(const TMaintenanceMember& member, const QVariantList& key) {
    // A missing part would be bound as a null value, and in SQL a comparison with NULL is never
    // true, so a holding row would go unnoticed.
    if (key.size() != member.Key.size()) {
        throw EValdermok(S("The key of the %1 record is incomplete.").arg(member.Table));
    }
}

// The owned rows' condition: their key columns and the fixed column.
QString ownedWhere(const TOwnedRows& o, const QVariantList& key, QVariantList* values) {
    // The fixed value goes in after the key values, as its placeholder comes last in the text.
    QString where = matching(o.Columns, key, values);
    if (!o.FixedColumn.isEmpty()) {
        where += S(" AND %1 = ?").arg(quoteIdentifier(o.FixedColumn));
        *values << o.FixedValue;
    }
    return where;
}

}  // namespace

QString FindKeyHolder(db::Connection& c, const TMaintenanceMember& member, const QVariantList& key,
                      TKeyUse use) {
    requireKey(member, key);
    // These restrictions hold against both uses; only the member's own rows are exempt. The query
    // comes last in the condition, so it runs only for restrictions that concern this table.
    for (const schema::Restriction& r : schema::companyRestrictions()) {
        if (sameTable(r.parentTable, member.Table) &&
            !owned(member, r.childTable, r.childColumns) &&
            anyRow(c, r.childTable, r.childColumns, key)) {
            return r.childTable;
        }
    }
    // Declared relations follow a key change by their cascade; those that
    // do not cascade a delete hold the record against it.
    for (const schema::Table& t : schema::companyTables()) {
        for (const schema::ForeignKey& fk : t.foreignKeys) {
            if (!sameTable(fk.refTable, member.Table)) {
                continue;
            }
            // A foreign key that cascades updates but not deletes lets the key change and yet
            // blocks the delete as soon as one row uses it.
            const bool holds = use == TKeyUse::Change ? !fk.cascadeUpdate : !fk.cascadeDelete;
            if (holds && anyRow(c, t.name, fk.columns, key)) {
                return t.name;
            }
        }
    }
    return {};
}

bool KeyChanged(const QVariantList& oldKey, const QVariantList& newKey) {
    if (oldKey.size() != newKey.size()) {
        return true;
    }
    for (int i = 0; i < oldKey.size(); ++i) {
        // Parts are compared as text, so the number 5 equals "5" but not "05", and a null equals
        // an empty string.
        if (oldKey.at(i).toString() != newKey.at(i).toString()) {
            return true;
        }
    }
    return false;
}

void MoveOwnedRows(db::Connection& c, const TMaintenanceMember& member, const QVariantList& oldKey,
                   const QVariantList& newKey) {
    requireKey(member, oldKey);
    requireKey(member, newKey);
    if (!KeyChanged(oldKey, newKey)) {
        return;
    }
    const QString holder = FindKeyHolder(c, member, oldKey, TKeyUse::Change);
    if (!holder.isEmpty()) {
        throw db::DbError(db::ErrorKind::RelatedRecords, db::relatedRecordsText(holder));
    }
    // A change of letter case keeps the record its own key; any other new
    // key must be free.
    bool sameIgnoringCase = true;
    // Every part must match apart from case: "abc" to "ABC" skips the duplicate test, which could
    // otherwise find the record itself, while "abc" to "abd" is tested.
    for (int i = 0; i < oldKey.size(); ++i) {
        sameIgnoringCase =
            sameIgnoringCase &&
            oldKey.at(i).toString().compare(newKey.at(i).toString(), Qt::CaseInsensitive) == 0;
    }
    if (!sameIgnoringCase && anyRow(c, member.Table, member.Key, newKey)) {
        throw db::DbError(db::ErrorKind::DuplicateKey,
                          db::duplicateKeyText(member.Key.join(QLatin1Char(','))));
    }
    // Rows are updated in the order of the member's list, so that order matters where owned tables
    // depend on each other.
    for (const TOwnedRows& o : member.Owned) {
        QVariantList values;
        QStringList sets;
        for (int i = 0; i < o.Columns.size(); ++i) {
            sets << S("%1 = ?").arg(quoteIdentifier(o.Columns.at(i)));
            values << newKey.value(i);
        }
        // Called after the SET loop so that new values precede old ones: moving A1 to B2 in one
        // column binds B2, then A1.
        const QString where = ownedWhere(o, oldKey, &values);
        c.exec(
            S("UPDATE %1 SET %2 WHERE %3").arg(quoteIdentifier(o.Table), sets.join(S(", ")), where),
            values);
    }
}

void DeleteOwnedRows(db::Connection& c, const TMaintenanceMember& member, const QVariantList& key) {
    // This call also checks that the key is complete, so the deletes below never run with a part
    // missing.
    const QString holder = FindKeyHolder(c, member, key, TKeyUse::Delete);
    if (!holder.isEmpty()) {
        throw db::DbError(db::ErrorKind::RelatedRecords, db::relatedRecordsText(holder));
    }
    for (const TOwnedRows& o : member.Owned) {
        QVariantList values;
        const QString where = ownedWhere(o, key, &values);
        c.exec(S("DELETE FROM %1 WHERE %2").arg(quoteIdentifier(o.Table), where), values);
    }
}
