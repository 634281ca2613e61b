/*
 * Copies factory report layouts from the template database over the matching rows of the company
 * file. RestoreTickedReports handles the user's side: it asks, opens the template, runs the
 * restore, closes the template and only then reports the outcome. RestoreFactoryReports does the
 * work on two open connections, pairing rows by ItemID or, where the company file lacks that ID,
 * by name. It updates rows and inserts none, and it answers with one match result for each index
 * it was given.
 */
#include "reports/restore_reports.h"

#include "data/exceptions.h"
#include "data/messages.h"
#include "data/tdm.h"
#include "platform/db/connection.h"
#include "platform/widgets/wait_cursor.h"
#include "reports/report_catalogue.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>

namespace {

// The current time cut to whole seconds: 10:15:30.750 becomes 10:15:30.000.
QDateTime Now() {
    QDateTime t = QDateTime::currentDateTime();
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

struct FactoryRow {
    QVariant name, size, layout;
};

// A template row by ItemID or by Name (the column ignores letter case).
bool ReadFactoryRow(db::Statement& query, const QVariant& key, FactoryRow& row) {
    // The values are copied into row before the reset, which readies the statement for the next
    // report in the loop. When nothing is found, row stays as it was.
    query.bind(1, key);
    const bool found = query.next();
    if (found) {
        row = {query.value(0), query.value(1), query.value(2)};
    }
    query.reset();
    return found;
}

}  // namespace

std::vector<TRestoreMatch> RestoreFactoryReports(db::Connection& Company, db::Connection& Template,
                                                 const std::vector<int>& ListIndexes) {
    const auto reports = ReportEntries();
    std::vector<int> order = ListIndexes;
    // All indexes are checked before a statement is prepared or the transaction begins, so one bad
    // number refuses the whole list with nothing changed.
    for (int index : order) {
        if (index < 0 || index >= int(reports.size())) {
            throw EValdermok(QStringLiteral("There is no report number %1 to restore.").arg(index));
        }
    }
    // The list's order, whatever order the ticks were collected in.
    std::sort(order.begin(), order.end());

    db::Statement factoryById(Template, QStringLiteral("SELECT \"Name\", \"Size\", \"Template\" "
                                                       "FROM \"ReportItem\" WHERE \"ItemID\" = ?"));
    db::Statement factoryByName(
        Template, QStringLiteral("SELECT \"Name\", \"Size\", \"Template\" FROM \"ReportItem\" "
                                 "WHERE \"Name\" = ? ORDER BY \"ItemID\" LIMIT 1"));
    db::Statement companyById(
        Company, QStringLiteral("SELECT \"ItemID\" FROM \"ReportItem\" WHERE \"ItemID\" = ?"));
    db::Statement companyByName(Company, QStringLiteral("SELECT \"ItemID\" FROM \"ReportItem\" "
                                                        "WHERE \"Name\" = ? ORDER BY \"ItemID\" "
                                                        "LIMIT 1"));

    // All or nothing: a half-restored set of reports is worse than none,
    // since the user cannot tell which ones took.
    db::TransactionGuard transaction(Company);
    db::Statement update(Company, QStringLiteral("UPDATE \"ReportItem\" SET \"Name\" = ?, "
                                                 "\"Size\" = ?, \"Template\" = ?, "
                                                 "\"Modified\" = ? WHERE \"ItemID\" = ?"));
    // Taken once, so that all rows restored in one run carry the same Modified value.
    const QDateTime modified = Now();
    std::vector<std::pair<int, TRestoreMatch>> matches;
    for (int index : order) {
        const TReportEntry& report = reports[index];
        const QString name = QString::fromLatin1(report.TemplateName);
        FactoryRow factory;
        QVariant target;
        TRestoreMatch match = TRestoreMatch::None;

        companyById.bind(1, report.ItemID);
        const bool hasRow = companyById.next();
        companyById.reset();
        if (hasRow) {
            // The name is tried only when the company file has no row with this ItemID. If the row
            // is there but the template lacks that ID, the report stays unmatched and its row is
            // left alone.
            if (ReadFactoryRow(factoryById, report.ItemID, factory)) {
                target = report.ItemID;
                match = TRestoreMatch::ByItemID;
            }
        } else {
            companyByName.bind(1, name);
            if (companyByName.next()) {
                // The company row keeps its own ItemID. If the catalogue says 12 and the row of
                // that name has 40, the update goes to row 40 and takes the factory's name, size
                // and layout.
                target = companyByName.value(0);
                if (ReadFactoryRow(factoryByName, name, factory)) {
                    match = TRestoreMatch::ByName;
                }
            }
            companyByName.reset();
        }
        if (match != TRestoreMatch::None) {
            update.bind(1, factory.name)
                .bind(2, factory.size)
                .bind(3, factory.layout)
                .bind(4, modified)
                .bind(5, target);
            update.exec();
        }
        // Unmatched reports are recorded too, so the lookup after the commit finds an entry for
        // each index.
        matches.emplace_back(index, match);
    }
    transaction.commit();

    // Puts the results back into the caller's order. For {5, 2, 5} the loop works through 2, 5, 5,
    // and the answer holds the matches of 5, 2 and 5; a repeated index takes its first entry.
    std::vector<TRestoreMatch> result;
    for (int index : ListIndexes) {
        const auto found = std::find_if(matches.begin(), matches.end(),
                                        [index](const auto& m) { return m.first == index; });
        result.push_back(found->second);
    }
    return result;
}

void RestoreTickedReports(Tdm& dm, const std::vector<int>& TickedListIndexes) {
    if (TickedListIndexes.empty()) {
        ShowInfoMessage(QStringLiteral("No report is selected yet."));
        return;
    }
    if (AskYesNo(QStringLiteral("Are you sure that you want to restore the selected reports to "
                                "the default format?")) != MessageResult::Yes) {
        return;
    }
    // Errors are kept as text here, and an empty text means success.
    QString failure;
    {
        widgets::WaitCursor wait;
        try {
            // The template has to be connected first, since the restore prepares its factory
            // queries on that connection.
            dm.ConnectTemplate();
            RestoreFactoryReports(dm.InvDatabase, dm.InvTemplate, TickedListIndexes);
            // The open copy of the table shows the restored rows too.
            if (dm.tblReportItem.isOpen()) {
                dm.tblReportItem.requery();
            }
        } catch (const EValdermok& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        // Reached after success and after a caught error alike, because both handlers only store
        // the message.
        dm.DisconnectTemplate();
    }
    // Boxes only once the transaction has ended and the template is closed.
    if (!failure.isEmpty()) {
        ShowErrorMessage(failure);
        return;
    }
    ShowInfoMessage(
        QStringLiteral("You have to exit and restart Valdermok Tallivex 2001 in order "
                       "to make those newly restored reports effective."));
}
