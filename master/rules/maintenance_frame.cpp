/*
 * Saving and deleting a master record each run as one transaction: owned rows are moved or
 * removed, the record is written through the caller's data set, the log event is added and the
 * commit comes last. Both act on the row the data set stands on, so the caller must position it
 * first. What differs between kinds comes from the TMaintenanceMember passed in. The dense-rows
 * notice waits for the commit, so nobody is told of rows that a rollback takes away. Failures
 * leave as exceptions, which MaintenanceErrorText turns into the text to show.
 */
#include "master/rules/maintenance_frame.h"

#include "data/audit_log.h"
#include "data/dense_rows_notice.h"
#include "data/exceptions.h"
#include "data/schema_upgrade.h"
#include "master/rules/dense_rows.h"
#include "master/rules/key_change.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <QDateTime>
#include <QPointer>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Now, to the second: what the audit columns hold, read back the same.
QDateTime auditTime() {
    QDateTime now = QDateTime::currentDateTime();
    // QTime without a fourth argument has zero milliseconds: 10:15:30.789 becomes 10:15:30.000.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now;
}

// Picks the key out of the columns to be written, in the order of member.Key whatever order the
// columns have. The values are trimmed as they will be stored, so typing " A1 " over "A1" does not
// count as a key change.
QVariantList keyOf(const TMaintenanceMember& member, const TColumnValues& columns) {
    QVariantList key;
    for (const QString& k : member.Key) {
        const auto found = std::find_if(columns.begin(), columns.end(), [&k](const auto& c) {
            return c.first.compare(k, Qt::CaseInsensitive) == 0;
        });
        if (found == columns.end()) {
            throw EValdermok(S("The %1 record has no %2 to save.").arg(member.Table, k));
        }
        key << TrimmedValue(found->second);
    }
    return key;
}

// Sends the notice once the transaction has committed (at once when the
// work ran in a transaction of its own that is already committed).
void noticeOnCommit(db::Connection& c, TDenseRowsNotice* notice) {
    if (notice == nullptr) {
        return;
    }
    if (c.inTransaction()) {
        // The callback can outlive the notice object; the QPointer is null by then and the send is
        // skipped.
        QPointer<TDenseRowsNotice> guarded(notice);
        c.onCommit([guarded] {
            if (guarded) {
                guarded->Send();
            }
        });
    } else {
        notice->Send();
    }
}

// Leaves the data set out of Edit and Insert when the scope is left by an
// exception before the row was posted.
class PendingRow {
  public:
    explicit PendingRow(db::DataSet& table) : table_(table) {}
    ~PendingRow() {
        if (table_.state() == db::DataSetState::Edit ||
            table_.state() == db::DataSetState::Insert) {
            table_.cancel();
        }
    }
    PendingRow(const PendingRow&) = delete;
    PendingRow& operator=(const PendingRow&) = delete;

  private:
    db::DataSet& table_;
};

}  // namespace

QVariant TrimmedValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) {
        return value.toString().trimmed();
    }
    return value;
}

QVariantList CurrentKey(const TMaintenanceMember& member, const db::DataSet& table) {
    QVariantList key;
    for (const QString& k : member.Key) {
        // Taken as stored, without trimming, unlike the key built by keyOf.
        key << table.value(k);
    }
    return key;
}

void SaveMasterRecord(const TMaintenanceMember& member, db::DataSet& table,
                      const TMasterRecord& record, const TMaintenanceWork& work) {
    db::Connection& c = work.Database;
    // Built before the transaction starts, so a missing key column raises before anything is
    // touched.
    const QVariantList key = keyOf(member, record.Columns);
    if (!record.New && table.isEmpty()) {
        throw db::DbError(db::ErrorKind::StaleRow, db::staleRowText());
    }
    // One time for the whole save: CreatedAt, ModifiedAt and the new dense rows carry the same
    // value.
    const QDateTime now = auditTime();
    db::TransactionGuard transaction(c);
    bool denseChanged = false;
    {
        // Declared after the transaction guard and in an inner scope, so on an exception the data
        // set is cancelled before the guard is left.
        PendingRow pending(table);
        if (record.New) {
            table.append();
        } else {
            // The old key has to be read before setValue overwrites the key columns below.
            const QVariantList oldKey = CurrentKey(member, table);
            if (KeyChanged(oldKey, key)) {
                MoveOwnedRows(c, member, oldKey, key);
                denseChanged = member.Dense != TDenseDimension::None;
            }
            table.edit();
        }
        for (const auto& [column, value] : record.Columns) {
            table.setValue(column, TrimmedValue(value));
        }
        if (record.New) {
            // These come after Columns, so a column named in both lists ends with the value given
            // here.
            for (const auto& [column, value] : record.NewColumns) {
                table.setValue(column, TrimmedValue(value));
            }
            table.setValue(S("CreatedBy"), work.UserID);
            table.setValue(S("CreatedAt"), now);
        }
        table.setValue(S("ModifiedBy"), work.UserID);
        table.setValue(S("ModifiedAt"), now);
        table.post();
    }
    if (record.AfterWrite) {
        // Runs after the post, so the record's row is already there for rows that refer to it; an
        // exception here undoes the whole save.
        record.AfterWrite(c, key);
    }
    if (record.New && member.Dense != TDenseDimension::None) {
        AddDenseRows(c, member.Dense, key, work.UserID, now, work.Progress);
        denseChanged = true;
    }
    work.Log.AddEvent(record.New ? member.AddedEvent : member.EditedEvent);
    if (denseChanged) {
        noticeOnCommit(c, work.Notice);
    }
    transaction.commit();
}

void DeleteMasterRecord(const TMaintenanceMember& member, db::DataSet& table,
                        const TMaintenanceWork& work) {
    if (table.isEmpty()) {
        throw db::DbError(db::ErrorKind::StaleRow, db::staleRowText());
    }
    db::Connection& c = work.Database;
    // Read while the row still exists; after the remove the data set no longer stands on it.
    const QVariantList key = CurrentKey(member, table);
    db::TransactionGuard transaction(c);
    // Comes before the remove, so a refusal raised here leaves the record's own row untouched.
    DeleteOwnedRows(c, member, key);
    table.remove();
    work.Log.AddEvent(member.DeletedEvent);
    if (member.Dense != TDenseDimension::None) {
        noticeOnCommit(c, work.Notice);
    }
    transaction.commit();
}

QString MaintenanceErrorText(const TMaintenanceMember& member, TMaintenanceAction action,
                             const std::exception& error) {
    if (const auto* e = dynamic_cast<const db::DbError*>(&error)) {
        switch (e->kind()) {
            case db::ErrorKind::DuplicateKey:
                return member.DuplicateText;
            case db::ErrorKind::RelatedRecords:
                return action == TMaintenanceAction::Delete ? member.RelatedText : e->text();
            case db::ErrorKind::StaleRow:
                return db::staleRowText();
            default:
                return e->text();
        }
    }
    return UpgradeErrorText(error);
}
