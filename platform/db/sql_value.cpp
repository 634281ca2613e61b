/*
 * Carries values both ways between SQLite and the Qt variants that fields hold. On the way in,
 * parseDeclaredType turns a column's declared type into a FieldType and columnValue presents the
 * stored value by it; on the way out, bindValue writes a variant to a statement parameter. Money
 * and floating-point columns share storedNumber, which decides whether a stored value is a number
 * at all. When one is not, or lies beyond the range, storedPlace and storedRow run further
 * statements on the same connection to name its table, row and field, so they need the reading
 * statement still on that row.
 */
#include "platform/db/sql_value.h"

#include "platform/db/connection.h"
#include "platform/db/currency.h"

#include <sqlite3.h>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace db {

// An invalid date gives a null QString, whose UTF-8 bytes would bind as '' and not as NULL. That
// is why bindValue tests the date's validity before it calls this.
QString dateToSql(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// Writes the clock time the value carries, without converting it from its zone, and drops the
// milliseconds: two values within the same second give the same text.
QString dateTimeToSql(const QDateTime& dateTime) {
    return dateTime.isValid() ? dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                              : QString();
}

namespace {

// Read by hand: this runs for every date of every row a data set loads,
// and QDate::fromString with a format is many times slower.
template <typename Char>
QDate parseDate(const Char* text, qsizetype size) {
    // The length is tested first, as the lines below read up to index 9. A longer text is accepted
    // and its tail ignored, so '2024-03-07 14:30:00' gives 2024-03-07.
    if (size < 10 || text[4] != Char('-') || text[7] != Char('-')) {
        return QDate();
    }
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < lengths[p]; ++i) {
            const Char ch = text[starts[p] + i];
            if (ch < Char('0') || ch > Char('9')) {
                return QDate();
            }
            // Builds the number digit by digit: '2024' goes 2, 20, 202, 2024. With at most four
            // digits a part cannot overflow.
            parts[p] = parts[p] * 10 + int(ch - Char('0'));
        }
    }
    // The digits alone do not make a date: for a day the calendar lacks, such as 2023-02-30, QDate
    // itself comes out invalid.
    return QDate(parts[0], parts[1], parts[2]);
}

}  // namespace

QDate dateFromSql(const QString& text) {
    return parseDate(text.utf16(), text.size());
}

// Takes the bytes without decoding them. A byte of a non-ASCII character among the first ten is
// neither a digit nor a dash, so such a text gives an invalid date, as does a null pointer.
QDate dateFromSqlUtf8(const char* text, qsizetype size) {
    return text ? parseDate(text, size) : QDate();
}

QDateTime dateTimeFromSql(const QString& text) {
    // Ten characters or fewer can hold only a date, which becomes midnight of that day. Anything
    // shorter than ten fails in parseDate and comes back invalid.
    if (text.size() <= 10) {
        const QDate d = dateFromSql(text);
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    QString t = text;
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    // Only the first 19 characters count, so '2024-03-07T14:30:00.250Z' is read as 14:30:00 local
    // time, its fraction and zone mark dropped. The format must match in full: '2024-03-07 14:30',
    // without seconds, gives an invalid value.
    return QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

DeclaredType parseDeclaredType(const QString& declared) {
    DeclaredType result;
    const QString d = declared.trimmed().toUpper();
    // No declared type leaves the field Unknown, for which columnValue goes by each value's own
    // storage class. A type that matches no test below, such as NUMERIC, ends the same way.
    if (d.isEmpty()) {
        return result;
    }
    if (d.startsWith(QLatin1String("CURRENCY"))) {
        result.type = FieldType::Currency;
    } else if (d.startsWith(QLatin1String("LONGTEXT"))) {
        result.type = FieldType::Memo;
    } else if (d.startsWith(QLatin1String("TEXT")) || d.contains(QLatin1String("CHAR"))) {
        result.type = FieldType::Text;
        // Takes the first number in brackets: VARCHAR(40) gives 40. Without brackets, or with a
        // number too large for an int, the width stays 0, which means unbounded.
        static const QRegularExpression width(QStringLiteral("\\((\\d+)\\)"));
        const auto m = width.match(d);
        if (m.hasMatch()) {
            result.width = m.captured(1).toInt();
        }
    } else if (d.startsWith(QLatin1String("BOOLEAN"))) {
        result.type = FieldType::Boolean;
    } else if (d.startsWith(QLatin1String("DATETIME"))) {
        // Has to be tested before DATE, because DATETIME starts with DATE as well; the other way
        // round such columns would be read as dates and lose their time.
        result.type = FieldType::DateTime;
    } else if (d.startsWith(QLatin1String("DATE"))) {
        result.type = FieldType::Date;
    } else if (d.contains(QLatin1String("INT"))) {
        // Matches INT anywhere in the type, so BIGINT and SMALLINT count too. The tests above have
        // first claim on a type that fits several.
        result.type = FieldType::Integer;
    } else if (d.contains(QLatin1String("DOUB")) || d.contains(QLatin1String("REAL")) ||
               d.contains(QLatin1String("FLOA"))) {
        result.type = FieldType::Double;
    } else if (d.contains(QLatin1String("BLOB"))) {
        result.type = FieldType::Blob;
    }
    return result;
}

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    // The type id of Currency is assigned at run time, so it cannot be a case label below. Without
    // this test an amount would fall to the default branch and be bound as text.
    if (value.metaType() == QMetaType::fromType<Currency>()) {
        // An amount beyond the range is never written back as the end of
        // the range it shows as.
        const Currency amount = value.value<Currency>();
        amount.requireAmount();
        sqlite3_bind_double(stmt, index, amount.toDouble());
        return;
    }
    switch (value.typeId()) {
        case QMetaType::Bool:
            sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
            return;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            sqlite3_bind_int64(stmt, index, value.toLongLong());
            return;
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(value.toULongLong()));
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(stmt, index, value.toDouble());
            return;
        // An invalid date (a cleared date edit) is no date: NULL, never ''.
        // Qt 6 does not count a variant holding one as null.
        case QMetaType::QDate: {
            if (!value.toDate().isValid()) {
                sqlite3_bind_null(stmt, index);
                return;
            }
            const QByteArray t = dateToSql(value.toDate()).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. The copy is needed
            // because `t` is gone when this case ends, before the statement is stepped; the same
            // holds for the other texts and blobs bound here.
            sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            return;
        }
        case QMetaType::QDateTime: {
            if (!value.toDateTime().isValid()) {
                sqlite3_bind_null(stmt, index);
                return;
            }
            const QByteArray t = dateTimeToSql(value.toDateTime()).toUtf8();
            sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            return;
        }
        case QMetaType::QByteArray: {
            const QByteArray b = value.toByteArray();
            // An empty array binds a blob of length zero, not NULL, since constData() does not
            // return a null pointer.
            sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            return;
        }
        default: {
            // Strings come here, along with every type not named above, in the text form QVariant
            // gives them. An empty string is stored as '', not as NULL.
            const QByteArray t = value.toString().toUtf8();
            sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            return;
        }
    }
}

static QString columnText(sqlite3_stmt* stmt, int col) {
    // The text is fetched before its length: the call may convert the stored value to UTF-8, and
    // sqlite3_column_bytes then gives the size of the converted text. Taking the length with it
    // keeps zero characters inside the text.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt, col));
}

namespace {

// A statement of its own on the statement's connection, run while the
// statement stands on its row (SQLite allows that); nothing when it
// cannot be prepared (a connection restricted to reading some tables).
class Lookup {
  public:
    Lookup(sqlite3* db, const QString& sql) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st_, nullptr) !=
            SQLITE_OK) {
            // A failed prepare leaves a null statement, so next() reports no row and callers need
            // no error path of their own. Finalizing a null statement does nothing.
            sqlite3_finalize(st_);
            st_ = nullptr;
        }
    }
    ~Lookup() { sqlite3_finalize(st_); }
    Lookup(const Lookup&) = delete;
    Lookup& operator=(const Lookup&) = delete;
    sqlite3_stmt* get() const { return st_; }
    // False covers the end of the rows, an error while stepping and a statement that was never
    // prepared; a caller that must tell the last case apart asks get().
    bool next() { return st_ && sqlite3_step(st_) == SQLITE_ROW; }

  private:
    sqlite3_stmt* st_ = nullptr;
};

QString utf8(const unsigned char* text) {
    // Reads up to the terminating zero; a null pointer, which SQLite returns for a NULL value,
    // gives an empty string.
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

// "AutoKey 7", "Type C, ID JOE": the key of the row that `keys` (the
// columns of the table's primary key) take from `st`'s columns `at`.
QString keyText(const QStringList& keys, sqlite3_stmt* st, const std::vector<int>& at) {
    QStringList parts;
    for (int k = 0; k < keys.size(); ++k) {
        // `at` must hold one column index per key, in the order of `keys`.
        parts << keys[k] + QLatin1Char(' ') + utf8(sqlite3_column_text(st, at[std::size_t(k)]));
    }
    return parts.join(QStringLiteral(", "));
}

// The row of `table` that `stmt`'s current row read its money from, named
// by the table's primary key (or as "row <rowid>" without one). Taken from
// the row's own columns where it holds the key or the rowid; else found by
// the values the row read from that table.
QString storedRow(sqlite3_stmt* stmt, const QString& schema, const QString& table) {
    sqlite3* db = sqlite3_db_handle(stmt);
    // Identifiers cannot be bound as parameters, so schema and table go into the SQL text and have
    // to be quoted.
    const QString qualified = quoteIdentifier(schema) + QLatin1Char('.') + quoteIdentifier(table);
    QStringList keys;
    {
        Lookup pk(db, QStringLiteral("SELECT name FROM pragma_table_info(%1, %2) WHERE pk > 0 "
                                     "ORDER BY pk")
                          .arg(quoteLiteral(table), quoteLiteral(schema)));
        while (pk.next()) {
            keys << utf8(sqlite3_column_text(pk.get(), 0));
        }
    }
    // The columns of the row that come from the same table.
    std::vector<int> same;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        // These names are those of the underlying table and schema, whatever alias the query uses,
        // and null for a computed column. SQLite offers them only when built with
        // SQLITE_ENABLE_COLUMN_METADATA.
        const char* t = sqlite3_column_table_name(stmt, c);
        const char* s = sqlite3_column_database_name(stmt, c);
        if (t && s && table.compare(QString::fromUtf8(t), Qt::CaseInsensitive) == 0 &&
            schema.compare(QString::fromUtf8(s), Qt::CaseInsensitive) == 0) {
            same.push_back(c);
        }
    }
    const auto columnOf = [&](const QString& name) {
        for (int c : same) {
            // Compares the column's name in its table, so a key selected under an alias is still
            // found.
            if (name.compare(QString::fromUtf8(sqlite3_column_origin_name(stmt, c)),
                             Qt::CaseInsensitive) == 0) {
                return c;
            }
        }
        return -1;
    };
    std::vector<int> keyAt;
    for (const QString& key : keys) {
        keyAt.push_back(columnOf(key));
    }
    // Every part of the key must be in the row; if one column of a composite key is missing, the
    // search goes on by rowid. The test for an empty list is needed because no key at all would
    // also contain no -1 and give an empty name.
    if (!keys.isEmpty() && std::find(keyAt.begin(), keyAt.end(), -1) == keyAt.end()) {
        return keyText(keys, stmt, keyAt);
    }
    // The rowid, read by the row or found by what it read. Rows that
    // cannot be told apart by that are all named: each holds such an
    // amount in that field.
    constexpr int kNamed = 3;
    std::vector<sqlite3_int64> rowids;
    if (const int at = columnOf(QStringLiteral("rowid")); at >= 0) {
        rowids.push_back(sqlite3_column_int64(stmt, at));
    } else {
        QStringList where;
        // IS is used in place of = because it also matches NULL with NULL; with = a row holding
        // one NULL would never be found. The list is not empty, as the column being located comes
        // from this table itself.
        for (int c : same) {
            where << quoteIdentifier(QString::fromUtf8(sqlite3_column_origin_name(stmt, c))) +
                         QStringLiteral(" IS ?");
        }
        // Asks for one row more than is named: a fourth result only tells that there are more than
        // three. On a table without rowids this does not prepare, and `rowids` stays empty.
        Lookup find(db, QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY rowid LIMIT %3")
                            .arg(qualified, where.join(QStringLiteral(" AND ")))
                            .arg(kNamed + 1));
        // Parameters count from 1, the vector from 0. The stored values are bound as they are,
        // without a detour through QVariant that could change them.
        for (std::size_t i = 0; find.get() && i < same.size(); ++i) {
            sqlite3_bind_value(find.get(), int(i) + 1, sqlite3_column_value(stmt, same[i]));
        }
        while (find.next()) {
            rowids.push_back(sqlite3_column_int64(find.get(), 0));
        }
    }
    QStringList quoted;
    for (const QString& key : keys) {
        quoted << quoteIdentifier(key);
    }
    Lookup row(db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                       .arg(quoted.join(QStringLiteral(", ")), qualified));
    // The lookup selects the key columns in the order of `keys`, so the k-th key stands in column
    // k.
    std::vector<int> at(std::size_t(keys.size()));
    for (int k = 0; k < keys.size(); ++k) {
        at[std::size_t(k)] = k;
    }
    QStringList rows;
    for (const sqlite3_int64 rowid : rowids) {
        // With rowids 4, 9, 12 and 20 in a table without a key, the fourth pass adds the dots and
        // the result reads "one of row 4; row 9; row 12; ...".
        if (rows.size() == kNamed) {
            rows << QStringLiteral("...");
            break;
        }
        // Must come before the test of `row`: without a key its column list is empty, the
        // statement does not prepare, and the rowid is the only name there is.
        if (keys.isEmpty()) {
            rows << QStringLiteral("row %1").arg(rowid);
            continue;
        }
        if (!row.get()) {
            return QString();
        }
        // A statement that has been stepped must be reset before SQLite accepts a new binding.
        sqlite3_reset(row.get());
        sqlite3_bind_int64(row.get(), 1, rowid);
        if (!row.next()) {
            return QString();
        }
        rows << keyText(keys, row.get(), at);
    }
    // With no rowid found, value(0) gives an empty string where an index would be out of range.
    return rows.size() > 1 ? QStringLiteral("one of ") + rows.join(QStringLiteral("; "))
                           : rows.value(0);
}

}  // namespace

std::optional<double> storedNumber(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_FLOAT:
        case SQLITE_INTEGER:
        case SQLITE_NULL:
            // SQLite gives 0.0 for NULL here. Callers that must tell NULL from 0 have to test for
            // it beforehand, as columnValue does.
            return sqlite3_value_double(value);
        case SQLITE_TEXT: {
            // SQLite's own test, on a copy: the value may be a statement's
            // column, which must stay as it was read.
            sqlite3_value* copy = sqlite3_value_dup(value);
            std::optional<double> number;
            if (copy != nullptr) {
                // Tries to turn the copy into a number: '12' becomes an INTEGER and '12.50' a
                // FLOAT, while 'abc' stays TEXT and leaves `number` empty. If memory runs out the
                // copy is null, and the text counts as no number.
                const int type = sqlite3_value_numeric_type(copy);
                if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) {
                    number = sqlite3_value_double(copy);
                }
            }
            sqlite3_value_free(copy);
            return number;
        }
        default:
            return std::nullopt;
    }
}

Currency shownStoredAmount(sqlite3_value* value, bool* beyond) {
    if (const std::optional<double> number = storedNumber(value)) [[likely]] {
        return Currency::fromStoredDouble(*number, beyond);
    }
    // No number: shown as the end of the range a leading minus points to.
    *beyond = true;
    // So ' -abc' shows as the lowest amount, while 'abc' and any blob show as the highest.
    bool negative = false;
    if (sqlite3_value_type(value) == SQLITE_TEXT) {
        const QString text = utf8(sqlite3_value_text(value)).trimmed();
        negative = text.startsWith(QLatin1Char('-'));
    }
    return negative ? -Currency::max() : Currency::max();
}

Currency storedAmount(sqlite3_stmt* stmt, int col) {
    bool beyond = false;
    // A REAL is read straight from the column; the other storage classes need storedNumber's
    // decision first.
    const Currency shown =
        sqlite3_column_type(stmt, col) == SQLITE_FLOAT
            ? Currency::fromStoredDouble(sqlite3_column_double(stmt, col), &beyond)
            : shownStoredAmount(sqlite3_column_value(stmt, col), &beyond);
    if (!beyond) [[likely]] {
        return shown;
    }
    StoredPlace place = storedPlace(stmt, col);
    // Tells a value such as 'abc' from a real number that is merely too large. The column can
    // still be asked here because storedNumber converted only a copy.
    place.noNumber = sqlite3_column_type(stmt, col) != SQLITE_FLOAT &&
                     !storedNumber(sqlite3_column_value(stmt, col));
    // The sign of the amount shown is what carries over which end of the range the value lies
    // beyond.
    return Currency::beyondRange(place, shown < Currency());
}

StoredPlace storedPlace(sqlite3_stmt* stmt, int col) {
    StoredPlace place;
    const char* table = sqlite3_column_table_name(stmt, col);
    const char* origin = sqlite3_column_origin_name(stmt, col);
    // A computed column has no origin, so it goes by its name in the result; its table and row
    // stay empty.
    place.column = QString::fromUtf8(origin ? origin : sqlite3_column_name(stmt, col));
    if (table) {
        place.table = QString::fromUtf8(table);
        place.row = storedRow(stmt, QString::fromUtf8(sqlite3_column_database_name(stmt, col)),
                              place.table);
    }
    return place;
}

std::optional<double> storedFiniteNumber(sqlite3_value* value) {
    const std::optional<double> number = storedNumber(value);
    // storedNumber lets an infinity through, because money shows it as an end of its range. A
    // quantity has no such end, so here it counts as no number.
    if (number && std::isfinite(*number)) [[likely]] {
        return number;
    }
    return std::nullopt;
}

double storedDouble(sqlite3_stmt* stmt, int col) {
    // An infinite REAL skips the else branch and falls through to the throw. An INTEGER, a numeric
    // TEXT and a NULL, read as 0, return from the else branch.
    if (sqlite3_column_type(stmt, col) == SQLITE_FLOAT) [[likely]] {
        const double number = sqlite3_column_double(stmt, col);
        if (std::isfinite(number)) [[likely]] {
            return number;
        }
    } else if (const std::optional<double> number =
                   storedFiniteNumber(sqlite3_column_value(stmt, col))) {
        return *number;
    }
    throw StoredNotANumber(storedPlace(stmt, col));
}

std::optional<double> numberOf(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return 0.0;
    }
    if (value.metaType() == QMetaType::fromType<Currency>()) {
        const Currency amount = value.value<Currency>();
        return amount.isBeyondRange() ? std::nullopt : std::optional<double>(amount.toDouble());
    }
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            const double number = value.toDouble();
            return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
        }
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Bool:
            return value.toDouble();
        default:
            // A number field holds a text or a blob only where the file
            // held one that is no number (columnValue).
            return std::nullopt;
    }
}

namespace {

// A floating-point column's value: its number, read as storedNumber()
// reads it, or a stored value that is none as it stands.
QVariant doubleColumnValue(sqlite3_stmt* stmt, int col, int storage) {
    if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER) [[likely]] {
        return QVariant(sqlite3_column_double(stmt, col));
    }
    // A numeric text such as '12.5' becomes the double 12.5. What remains is kept as its blob or
    // text, and numberOf later refuses it instead of counting it as 0.
    if (const std::optional<double> number = storedNumber(sqlite3_column_value(stmt, col))) {
        return QVariant(*number);
    }
    if (storage == SQLITE_BLOB) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, col));
        return QVariant(QByteArray(p, sqlite3_column_bytes(stmt, col)));
    }
    return QVariant(columnText(stmt, col));
}

}  // namespace

QVariant columnValue(sqlite3_stmt* stmt, int col, FieldType type) {
    // Read before anything else, because SQLite leaves the reported type undefined once a value
    // has been converted, and columnText may convert it.
    const int storage = sqlite3_column_type(stmt, col);
    // NULL becomes an invalid variant for every field type. Without this an empty money or number
    // field would show as 0, as storedNumber reads NULL that way.
    if (storage == SQLITE_NULL) {
        return QVariant();
    }
    switch (type) {
        case FieldType::Currency:
            return QVariant::fromValue(storedAmount(stmt, col));
        case FieldType::Boolean:
            // Any number but 0 is true, so -1 counts as true just as 1 does.
            return QVariant(sqlite3_column_int64(stmt, col) != 0);
        case FieldType::Integer:
            // A REAL in an integer column is cut toward zero: 7.9 gives 7.
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, col)));
        case FieldType::Double:
            return doubleColumnValue(stmt, col, storage);
        case FieldType::Date:
            // A text that is no date gives a variant holding an invalid QDate, which is not the
            // invalid variant that NULL gives.
            return QVariant(dateFromSql(columnText(stmt, col)));
        case FieldType::DateTime:
            return QVariant(dateTimeFromSql(columnText(stmt, col)));
        case FieldType::Text:
        case FieldType::Memo:
            return QVariant(columnText(stmt, col));
        case FieldType::Blob: {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, col));
            return QVariant(QByteArray(p, sqlite3_column_bytes(stmt, col)));
        }
        case FieldType::Unknown:
            break;
    }
    switch (storage) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, col)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, col));
        case SQLITE_BLOB: {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, col));
            return QVariant(QByteArray(p, sqlite3_column_bytes(stmt, col)));
        }
        default:
            return QVariant(columnText(stmt, col));
    }
}

Currency currencyOf(const QVariant& value) {
    // Comes first so that an amount beyond the range passes through with its mark; by way of a
    // double it would be lost.
    if (value.metaType() == QMetaType::fromType<Currency>()) {
        return value.value<Currency>();
    }
    if (!value.isValid() || value.isNull() ||
        (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())) {
        return Currency();
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok) {
        throw CurrencyRangeError(QStringLiteral("The amount is not a number."));
    }
    return Currency::fromDouble(number);
}

QVariant coerceToFieldType(const QVariant& value, FieldType type) {
    if (!value.isValid() || value.isNull()) {
        return QVariant();
    }
    const bool isCurrency = value.metaType() == QMetaType::fromType<Currency>();
    switch (type) {
        case FieldType::Currency:
            if (isCurrency) {
                return value;
            }
            if (value.typeId() == QMetaType::QString) {
                Currency c;
                // A text that does not parse as money makes the field null, not 0.
                if (Currency::parse(value.toString(), &c)) {
                    return QVariant::fromValue(c);
                }
                return QVariant();
            }
            return QVariant::fromValue(Currency::fromDouble(value.toDouble()));
        case FieldType::Boolean:
            if (value.typeId() == QMetaType::QString) {
                // QVariant's own conversion takes every text except '', '0' and 'false' as true,
                // so 'no' would turn true. Here only the four listed words are true, in either
                // letter case.
                const QString s = value.toString().trimmed().toLower();
                return QVariant(s == QLatin1String("true") || s == QLatin1String("1") ||
                                s == QLatin1String("yes") || s == QLatin1String("y"));
            }
            return QVariant(value.toBool());
        case FieldType::Integer:
            if (isCurrency) {
                // The cast cuts toward zero: 12.75 gives 12 and -12.75 gives -12.
                return QVariant(static_cast<qlonglong>(value.value<Currency>().toDouble()));
            }
            return QVariant(value.toLongLong());
        case FieldType::Double:
            if (isCurrency) {
                return QVariant(value.value<Currency>().toDouble());
            }
            return QVariant(value.toDouble());
        case FieldType::Date: {
            // No date (an empty text, a cleared edit) makes the field null,
            // so that isNull() and "IS NULL" agree.
            QDate d;
            if (value.typeId() == QMetaType::QString) {
                // Reads the stored ISO form only, and a time after the date is dropped.
                d = dateFromSql(value.toString());
            } else if (value.typeId() == QMetaType::QDateTime) {
                d = value.toDateTime().date();
            } else {
                d = value.toDate();
            }
            return d.isValid() ? QVariant(d) : QVariant();
        }
        case FieldType::DateTime: {
            QDateTime dt;
            if (value.typeId() == QMetaType::QString) {
                dt = dateTimeFromSql(value.toString());
            } else if (value.typeId() == QMetaType::QDate) {
                const QDate d = value.toDate();
                // A date alone becomes midnight; an invalid one stays invalid and makes the field
                // null below.
                dt = d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
            } else {
                dt = value.toDateTime();
            }
            return dt.isValid() ? QVariant(dt) : QVariant();
        }
        case FieldType::Text:
        case FieldType::Memo:
            if (isCurrency) {
                // Calls Currency directly, so this does not depend on registerMetaTypes having
                // run.
                return QVariant(value.value<Currency>().toString());
            }
            return QVariant(value.toString());
        case FieldType::Blob:
            return QVariant(value.toByteArray());
        case FieldType::Unknown:
            break;
    }
    return value;
}

bool sameStoredValue(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn) {
        // Two nulls are equal and a null differs from any value, so changing NULL to '' counts as
        // an edit.
        return an == bn;
    }
    const auto cur = QMetaType::fromType<Currency>();
    if (a.metaType() == cur && b.metaType() == cur) {
        // An amount typed over one beyond the range is a change, even the
        // end of the range it shows as.
        const Currency x = a.value<Currency>();
        const Currency y = b.value<Currency>();
        return x == y && x.isBeyondRange() == y.isBeyondRange();
    }
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        // Text compares exactly here: a change of letter case is a change
        // the user wants written, although the database would find it equal.
        return a.toString() == b.toString();
    }
    // Variants of different numeric types compare by value here: an integer 5 equals a double 5.0.
    return a == b;
}

void registerMetaTypes() {
    static const bool done = [] {
        QMetaType::registerConverter<Currency, double>(&Currency::toDouble);
        QMetaType::registerConverter<Currency, QString>(&Currency::toString);
        QMetaType::registerConverter<double, Currency>(&Currency::fromDouble);
        return true;
    }();
    (void)done;
}

}  // namespace db
