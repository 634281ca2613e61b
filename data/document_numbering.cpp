#include "data/document_numbering.h"

#include "data/exceptions.h"
#include "platform/db/connection.h"

namespace {

QString counterColumn(const DocumentNumberingKind& kind) {
    return db::quoteIdentifier(QLatin1String(kind.counterColumn));
}

qint64 readCounter(db::Connection& c, const DocumentNumberingKind& kind) {
    return c.scalar(QStringLiteral("SELECT %1 FROM Company LIMIT 1").arg(counterColumn(kind)))
        .toLongLong();
}

void writeCounter(db::Connection& c, const DocumentNumberingKind& kind, qint64 value) {
    c.exec(QStringLiteral("UPDATE Company SET %1 = ?").arg(counterColumn(kind)), {value});
}

}  // namespace

qint64 NewDocumentCounter(db::Connection& connection, const DocumentNumberingKind& kind) {
    const qint64 counter = readCounter(connection, kind);
    if (counter != 0) {
        return counter;
    }
    // Only a counter still at 0 becomes 1: another workstation may have
    // saved a document of the kind since it was read.
    connection.exec(
        QStringLiteral("UPDATE Company SET %1 = 1 WHERE %1 = 0").arg(counterColumn(kind)));
    return readCounter(connection, kind);
}

DocumentNumber DocumentNumbering(db::Connection& connection, const DocumentNumberingKind& kind,
                                 qint64 shown) {
    // Read again here, under the write lock: another workstation may have
    // taken the shown number since New.
    const qint64 counter = readCounter(connection, kind);
    if (shown == counter) {
        writeCounter(connection, kind, FollowingNumber(kind, counter));
        return {shown, QString()};
    }
    // The table's own highest number decides, not the counter; an empty
    // table numbers from 1, as the counter does.
    const qint64 highest = connection
                               .scalar(QStringLiteral("SELECT coalesce(max(DocNo), 0) FROM %1")
                                           .arg(db::quoteIdentifier(QLatin1String(kind.table))))
                               .toLongLong();
    const qint64 next = FollowingNumber(kind, highest);
    writeCounter(connection, kind, FollowingNumber(kind, next));
    const QString noun = QLatin1String(kind.noun);
    return {next, QStringLiteral("%1 no %2 has just been taken. New %1 no is %3.")
                      .arg(noun)
                      .arg(shown)
                      .arg(next)};
}

qint64 FollowingNumber(const DocumentNumberingKind& kind, qint64 taken) {
    if (taken >= kMaxDocumentCounter) {
        throw EInvException(NoNumberFollowsText(kind, taken));
    }
    return taken + 1;
}

QString NoNumberFollowsText(const DocumentNumberingKind& kind, qint64 number) {
    const QString noun = QLatin1String(kind.noun);
    return QStringLiteral(
               "The %1 no %2 cannot be followed by another number. Please set the %1 no to a new "
               "value in Company Info.")
        .arg(noun)
        .arg(number);
}

QString DuplicateNumberText(const DocumentNumberingKind& kind) {
    const QString noun = QLatin1String(kind.noun);
    return QStringLiteral(
               "This %1 no has already been used. Please set the %1 no to a new value in Company "
               "Info.")
        .arg(noun);
}
