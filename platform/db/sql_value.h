#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

struct sqlite3_stmt;
struct sqlite3_value;

namespace db {

class Currency;
struct StoredPlace;

// The one conversion each way between Qt's dates and the ISO text the
// database holds: date-only columns 'YYYY-MM-DD', date-and-time columns
// 'YYYY-MM-DD HH:MM:SS' (local time, no zone). Nothing else formats a date for SQL.
QString dateToSql(const QDate& date);
QString dateTimeToSql(const QDateTime& dateTime);
// Both accept either form; a text that is no date gives an invalid value.
QDate dateFromSql(const QString& text);
// The same reading of the UTF-8 bytes a statement hands out.
QDate dateFromSqlUtf8(const char* text, qsizetype size);
QDateTime dateTimeFromSql(const QString& text);

// What a column holds, told by its declared type in the schema.
enum class FieldType {
    Unknown,
    Text,
    Memo,
    Integer,
    Double,
    Currency,
    Boolean,
    Date,
    DateTime,
    Blob
};

struct DeclaredType {
    FieldType type = FieldType::Unknown;
    int width = 0;  // for TEXT(n); 0 when unbounded
};
DeclaredType parseDeclaredType(const QString& declared);

// Binds a value to a statement parameter (1-based). Null or invalid
// variants and invalid dates bind NULL; Currency binds its REAL; dates bind
// their ISO text.
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value);
// Reads column `col` of the current row; `type` says how to present it.
// Money as storedAmount() reads it; a floating-point column's number as
// storedNumber() reads it, and a stored value that is no number as it
// stands (a text as its text, never 0).
QVariant columnValue(sqlite3_stmt* stmt, int col, FieldType type);

// The number a stored value stands for where money is read: a REAL or an
// INTEGER as it is (NULL as 0); a TEXT only when it is exactly a number as
// SQLite itself would store it in a money column (REAL affinity): digits
// with a sign, a decimal point and an exponent as SQL writes numbers
// ("191.2058", "-5", "1e3"), blanks before and after allowed as SQLite
// allows them. Any other TEXT ('NaN', 'inf', 'abc', '0x10', '1,91.2058', '')
// and every BLOB is no number: nothing.
std::optional<double> storedNumber(sqlite3_value* value);
// A stored value as money shows it (Currency::fromStoredDouble); one that
// is no number (storedNumber) lies beyond the range too, at the end a
// leading minus points to.
Currency shownStoredAmount(sqlite3_value* value, bool* beyond);

// The money in column `col` of the statement's current row. A value
// beyond the range of money (an infinity included), or no number at all
// (storedNumber), is kept as one (Currency::beyondRange), with the table,
// the row and the column it was read from: it shows as the end of the range and refuses every
// calculation in words that say where it lies. Such a value is rare; only
// then is the row looked up by its key.
Currency storedAmount(sqlite3_stmt* stmt, int col);

// Where column `col` of the statement's current row was read from: the
// table, the row by its key (found as for money, storedAmount) and the
// field; a column the query computed has no table.
StoredPlace storedPlace(sqlite3_stmt* stmt, int col);

// The number a floating-point column (a quantity, a factor, a balance)
// holds, read as money reads its numbers (storedNumber), NULL as 0;
// nothing when it is no number or not finite (an infinity, a text such as
// '1e999' that makes one).
std::optional<double> storedFiniteNumber(sqlite3_value* value);
// The number in column `col` of the statement's current row, as
// storedFiniteNumber reads it. One that is none raises StoredNotANumber
// with the table, row and field it was read from: it is never taken for 0.
double storedDouble(sqlite3_stmt* stmt, int col);
// A number field's value as columnValue and the data sets present it (a
// stored value that is no number kept as it was stored, a text as its
// text): the number, no value as 0; nothing for one that is no finite
// number, so that the caller can name where it lies.
std::optional<double> numberOf(const QVariant& value);

// A value as money: a Currency as it is (one beyond the range stays so),
// no value as 0, a number or its text as the nearest amount. A value that
// is no number, infinite or beyond the range of money raises
// CurrencyRangeError: it is never taken for 0 or the end of the range.
Currency currencyOf(const QVariant& value);

// Converts a value to the form a field of `type` holds (used when code
// assigns a double to a money field, a string to a date field and so on).
// A value that is no date gives null for a date field.
QVariant coerceToFieldType(const QVariant& value, FieldType type);

// Equality as the database would see it for a stored value: used to tell
// whether an edit changed a field.
bool sameStoredValue(const QVariant& a, const QVariant& b);

void registerMetaTypes();

}  // namespace db
