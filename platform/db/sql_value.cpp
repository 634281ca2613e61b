#include "platform/db/sql_value.h"

#include "platform/db/currency.h"

#include <sqlite3.h>

#include <QRegularExpression>

namespace db {

QString dateToSql(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString dateTimeToSql(const QDateTime& dateTime) {
    return dateTime.isValid() ? dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                              : QString();
}

namespace {

// Read by hand: this runs for every date of every row a data set loads,
// and QDate::fromString with a format is many times slower.
template <typename Char>
QDate parseDate(const Char* text, qsizetype size) {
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
            parts[p] = parts[p] * 10 + int(ch - Char('0'));
        }
    }
    return QDate(parts[0], parts[1], parts[2]);
}

}  // namespace

QDate dateFromSql(const QString& text) {
    return parseDate(text.utf16(), text.size());
}

QDate dateFromSqlUtf8(const char* text, qsizetype size) {
    return text ? parseDate(text, size) : QDate();
}

QDateTime dateTimeFromSql(const QString& text) {
    if (text.size() <= 10) {
        const QDate d = dateFromSql(text);
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    QString t = text;
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    return QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

DeclaredType parseDeclaredType(const QString& declared) {
    DeclaredType result;
    const QString d = declared.trimmed().toUpper();
    if (d.isEmpty()) {
        return result;
    }
    if (d.startsWith(QLatin1String("CURRENCY"))) {
        result.type = FieldType::Currency;
    } else if (d.startsWith(QLatin1String("LONGTEXT"))) {
        result.type = FieldType::Memo;
    } else if (d.startsWith(QLatin1String("TEXT")) || d.contains(QLatin1String("CHAR"))) {
        result.type = FieldType::Text;
        static const QRegularExpression width(QStringLiteral("\\((\\d+)\\)"));
        const auto m = width.match(d);
        if (m.hasMatch()) {
            result.width = m.captured(1).toInt();
        }
    } else if (d.startsWith(QLatin1String("BOOLEAN"))) {
        result.type = FieldType::Boolean;
    } else if (d.startsWith(QLatin1String("DATETIME"))) {
        result.type = FieldType::DateTime;
    } else if (d.startsWith(QLatin1String("DATE"))) {
        result.type = FieldType::Date;
    } else if (d.contains(QLatin1String("INT"))) {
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
    if (value.metaType() == QMetaType::fromType<Currency>()) {
        sqlite3_bind_double(stmt, index, value.value<Currency>().toDouble());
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
            sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            return;
        }
        default: {
            const QByteArray t = value.toString().toUtf8();
            sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            return;
        }
    }
}

static QString columnText(sqlite3_stmt* stmt, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt, col));
}

QVariant columnValue(sqlite3_stmt* stmt, int col, FieldType type) {
    const int storage = sqlite3_column_type(stmt, col);
    if (storage == SQLITE_NULL) {
        return QVariant();
    }
    switch (type) {
        case FieldType::Currency:
            return QVariant::fromValue(Currency::fromDouble(sqlite3_column_double(stmt, col)));
        case FieldType::Boolean:
            return QVariant(sqlite3_column_int64(stmt, col) != 0);
        case FieldType::Integer:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, col)));
        case FieldType::Double:
            return QVariant(sqlite3_column_double(stmt, col));
        case FieldType::Date:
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
                if (Currency::parse(value.toString(), &c)) {
                    return QVariant::fromValue(c);
                }
                return QVariant();
            }
            return QVariant::fromValue(Currency::fromDouble(value.toDouble()));
        case FieldType::Boolean:
            if (value.typeId() == QMetaType::QString) {
                const QString s = value.toString().trimmed().toLower();
                return QVariant(s == QLatin1String("true") || s == QLatin1String("1") ||
                                s == QLatin1String("yes") || s == QLatin1String("y"));
            }
            return QVariant(value.toBool());
        case FieldType::Integer:
            if (isCurrency) {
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
                dt = d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
            } else {
                dt = value.toDateTime();
            }
            return dt.isValid() ? QVariant(dt) : QVariant();
        }
        case FieldType::Text:
        case FieldType::Memo:
            if (isCurrency) {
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
        return an == bn;
    }
    const auto cur = QMetaType::fromType<Currency>();
    if (a.metaType() == cur && b.metaType() == cur) {
        return a.value<Currency>() == b.value<Currency>();
    }
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        // Text compares exactly here: a change of letter case is a change
        // the user wants written, although the database would find it equal.
        return a.toString() == b.toString();
    }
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
