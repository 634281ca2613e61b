/*
 * Turns SQLite failures into DbError values that carry a kind for code to test and a text for the
 * user. errorFromSqlite first matches the extended result code, where the constraint kinds differ,
 * then falls back to the primary code. The text functions hold the shared wording, and some of
 * them are used by that mapping.
 */
#include "platform/db/db_error.h"

#include <sqlite3.h>

#include <QLocale>

namespace db {

// The text is kept twice, as UTF-8 for what() and as a QString for text(), so handlers that know
// only std::exception still get the full message.
DbError::DbError(ErrorKind kind, const QString& text, int sqliteCode, QString field)
    : std::runtime_error(text.toStdString()),
      kind_(kind),
      text_(text),
      code_(sqliteCode),
      field_(std::move(field)) {}

// The name is empty when the failure comes from a foreign key, since SQLite's message names no
// table. The words "includes related records" are also what errorFromSqlite looks for in trigger
// messages, so both must change together.
QString relatedRecordsText(const QString& table) {
    if (table.isEmpty()) {
        return QStringLiteral(
            "The record cannot be deleted or changed because another table includes related "
            "records.");
    }
    return QStringLiteral(
               "The record cannot be deleted or changed because table '%1' includes related "
               "records.")
        .arg(table);
}

QString duplicateKeyText(const QString& detail) {
    QString text = QStringLiteral(
        "The changes were not saved because they would create duplicate values in the index or "
        "primary key");
    // A detail of "Orders.Id" ends the sentence with "primary key (Orders.Id)."
    if (!detail.isEmpty()) {
        text += QStringLiteral(" (%1)").arg(detail);
    }
    return text + QLatin1Char('.');
}

QString staleRowText() {
    return QStringLiteral(
        "The record could not be saved because another user changed or deleted it after it was "
        "read. Refresh the data and try again.");
}

QString oneStatementText() {
    return QStringLiteral("Only one SQL statement can run at a time.");
}

QString cancelledText() {
    return QStringLiteral("The query was cancelled before it finished. Nothing was changed.");
}

QString tooManyRowsText(qint64 limit) {
    return QStringLiteral(
               "The query returns more than %1 records, more than can be loaded at once. Please "
               "narrow the conditions.")
        .arg(QLocale().toString(limit));
}

QString notANumberText(const QString& field) {
    return field.isEmpty() ? QStringLiteral("The value is not a number.")
                           : QStringLiteral("The value of %1 is not a number.").arg(field);
}

// Gives the leading letters in upper case: "  insert into T" becomes "INSERT". Text that starts
// with anything but a letter gives an empty word.
static QString firstWord(const QString& sql) {
    const QString s = sql.trimmed();
    qsizetype end = 0;
    while (end < s.size() && s.at(end).isLetter()) {
        ++end;
    }
    return s.left(end).toUpper();
}

// Call this straight after the failure, before another call on the same connection replaces its
// error code and message. The code argument is used only when db is null.
DbError errorFromSqlite(sqlite3* db, int code, const QString& sql) {
    const int extended = db ? sqlite3_extended_errcode(db) : code;
    const QString message =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    switch (extended) {
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_ROWID: {
            QString detail = message;
            // SQLite lists the columns after this prefix, so "UNIQUE constraint failed: T.A, T.B"
            // leaves "T.A, T.B" as the detail.
            detail.remove(QStringLiteral("UNIQUE constraint failed: "));
            return DbError(ErrorKind::DuplicateKey, duplicateKeyText(detail), extended);
        }
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            // An inserted row lacks the parent it refers to. Any other statement, and a call
            // without sql, is reported as rows elsewhere still naming this one.
            if (firstWord(sql) == QLatin1String("INSERT")) {
                return DbError(ErrorKind::Other,
                               QStringLiteral("The record cannot be added or changed because a "
                                              "related record is required in another table."),
                               extended);
            }
            return DbError(ErrorKind::RelatedRecords, relatedRecordsText(QString()), extended);
        case SQLITE_CONSTRAINT_TRIGGER:
            // A trigger raises its own text, so the wording is the only way to tell a refused
            // delete or key change from other trigger failures. The message is passed on
            // unchanged.
            if (message.contains(QLatin1String("includes related records"))) {
                return DbError(ErrorKind::RelatedRecords, message, extended);
            }
            return DbError(ErrorKind::Other, message, extended);
        case SQLITE_CONSTRAINT_CHECK: {
            QString text = message;
            // What remains is the constraint's name or expression, shown to the user as it stands.
            text.remove(QStringLiteral("CHECK constraint failed: "));
            return DbError(ErrorKind::Other, text, extended);
        }
        case SQLITE_CONSTRAINT_NOTNULL: {
            QString field = message;
            // The remainder includes the table, so the user reads "The field Items.Name cannot be
            // empty."
            field.remove(QStringLiteral("NOT NULL constraint failed: "));
            return DbError(ErrorKind::Other,
                           QStringLiteral("The field %1 cannot be empty.").arg(field), extended);
        }
        default:
            break;
    }
    // The low byte is the primary code, so variants share a case: SQLITE_BUSY_SNAPSHOT is 517, and
    // 517 & 0xff is 5, SQLITE_BUSY. Constraint kinds not matched above end in Other.
    switch (extended & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return DbError(ErrorKind::Busy,
                           QStringLiteral("The database is in use by another workstation and "
                                          "could not be locked in time (%1).")
                               .arg(message),
                           extended);
        case SQLITE_NOTADB:
            return DbError(ErrorKind::NotADatabase, message, extended);
        case SQLITE_CANTOPEN:
            return DbError(ErrorKind::CannotOpen, message, extended);
        case SQLITE_INTERRUPT:
            return DbError(ErrorKind::Cancelled, cancelledText(), extended);
        case SQLITE_RANGE:
            // Raised by RoundMoney only: statements bind their parameters
            // through calls that never end here.
            return DbError(ErrorKind::BeyondRange, message, extended);
        case SQLITE_MISMATCH:
            // SQLite's own mismatch (a rowid that is no integer) stays as
            // SQLite says it.
            if (message.startsWith(QLatin1String(kNotANumberPrefix))) {
                // The prefix is 13 characters long, so "StoredNumber:OnHand" gives "OnHand". With
                // nothing after the prefix the field is empty and the text names none. No other
                // branch fills field().
                const QString field = message.mid(qsizetype(qstrlen(kNotANumberPrefix)));
                return DbError(ErrorKind::NotANumber, notANumberText(field), extended, field);
            }
            return DbError(ErrorKind::Other, message, extended);
        default:
            return DbError(ErrorKind::Other, message, extended);
    }
}

}  // namespace db
