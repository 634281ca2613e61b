/*
 * Inserts audit events into Log; user_ is a reference, so each row takes the ID that is acting at
 * that moment.
 */
#include "data/audit_log.h"

#include "data/users.h"
#include "platform/db/connection.h"

#include <QDateTime>

TLog::TLog(const TUser& user, db::Connection& company) : user_(user), company_(company) {}

void TLog::AddEvent(int EventNo) {
    company_.exec(QStringLiteral("INSERT INTO \"Log\" (\"UserID\", \"Time\", \"Event\") "
                                 "VALUES (?, ?, ?)"),
                  {user_.ActingUserID, QDateTime::currentDateTime(), EventNo});
}
