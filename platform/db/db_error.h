#pragma once

#include <QString>

#include <stdexcept>

struct sqlite3;

namespace db {

// How a caller tells database failures apart. Code that reacts to a kind of
// failure tests the kind, never the text.
enum class ErrorKind {
    DuplicateKey,    // a primary key or unique index would hold the same value twice
    RelatedRecords,  // a delete or key change refused because other rows still name the row
    Busy,            // another connection held the lock beyond the busy timeout
    StaleRow,        // the row was changed or removed by someone else since it was read
    NotADatabase,    // the file is not a database file of ours
    CannotOpen,      // the file is missing or cannot be opened
    Cancelled,       // the user stopped the statement before it finished
    TooManyRows,     // a query returned more rows than may be loaded at once
    BeyondRange,     // an amount beyond the range of money (RoundMoney refused it)
    NotANumber,      // a stored value read as a number is none (StoredNumber refused it)
    Other,
};

class DbError : public std::runtime_error {
  public:
    DbError(ErrorKind kind, const QString& text, int sqliteCode = 0, QString field = QString());

    ErrorKind kind() const { return kind_; }
    const QString& text() const { return text_; }
    int sqliteCode() const { return code_; }
    // NotANumber: the field the statement named where it read the value
    // (StoredNumber(value, 'field')); empty when it named none.
    const QString& field() const { return field_; }

  private:
    ErrorKind kind_;
    QString text_;
    int code_;
    QString field_;
};

// Builds the error for the last failure on `db`; `sql` is the statement
// that failed (its first word tells a refused delete from a refused insert).
DbError errorFromSqlite(sqlite3* db, int code, const QString& sql = QString());

// Message texts of the kinds, shared so the users' boxes read alike.
QString relatedRecordsText(const QString& table);
QString duplicateKeyText(const QString& detail);
QString staleRowText();
// Why a text holding more than one statement was refused.
QString oneStatementText();
// What a query stopped by the user says.
QString cancelledText();
// What a query that returned more than `limit` rows says.
QString tooManyRowsText(qint64 limit);
// What a statement says of a stored value that is no number: "The value of
// OnHand is not a number." (of `field`; "The value" without one).
QString notANumberText(const QString& field);

// How the SQL functions that read stored numbers fail a statement on a
// value that is none: SQLITE_MISMATCH, with this prefix and the field
// named as the message, which errorFromSqlite turns into
// ErrorKind::NotANumber.
constexpr const char* kNotANumberPrefix = "StoredNumber:";

}  // namespace db
