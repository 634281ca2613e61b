/*
 * Lets tests log on without dialogs, and build and compare company files. A test hands a
 * ScriptedPrompt to a TUser through script(), queues the answers, runs the log-on and then reads
 * the prompt's public record of what was asked. Rows go into Users by plain SQL through addUser,
 * usually with a password form from the cache behind hashed(). The two functions that picture a
 * file open it by its path on a connection of their own, so changes must be committed before they
 * show.
 */
#pragma once

// Shared by the tests of the version gate, the upgrade and the users: a
// log-on dialog that answers from a script, company files of earlier
// versions made from the schema code, and readable pictures of a file.

#include "data/messages.h"
#include "data/password_prompt.h"
#include "data/schema.h"
#include "data/schema_upgrade.h"
#include "data/users.h"
#include "platform/db/connection.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace usertest {

// Answers the log-on dialogs from queues; an empty queue answers Cancel.
// A refused new password or set-up shows its box as the dialog would and
// takes the next answer.
class ScriptedPrompt : public TPasswordPrompt {
  public:
    // How one dialog was opened. The defaulted comparison lets a test match a whole vector of
    // these at once.
    struct Ask {
        TPasswordMode mode;
        TPasswordEntry focus;
        friend bool operator==(const Ask&, const Ask&) = default;
    };

    // Answers are used in the order they were queued, and returning the prompt lets a test chain
    // them.
    ScriptedPrompt& logOn(const QString& id, const QString& password) {
        logOns.push_back(TLogOnEntries{id, password});
        return *this;
    }
    // Acts like an empty queue, but makes the Cancel explicit and allows further answers to follow
    // it.
    ScriptedPrompt& cancelLogOn() {
        logOns.push_back(std::nullopt);
        return *this;
    }
    ScriptedPrompt& newPassword(const QString& password, const QString& confirmation) {
        newPasswords.push_back(std::make_pair(password, confirmation));
        return *this;
    }
    // Kept as typed; blanks are trimmed only after the check has accepted the entries.
    ScriptedPrompt& administrator(const TAdminSetup& entries) {
        admins.push_back(entries);
        return *this;
    }

    // Takes one answer for each call. Trying again after a wrong entry is up to the caller, so a
    // wrong password followed by Cancel records two asks.
    std::optional<TLogOnEntries> AskLogOn(TPasswordMode mode, TPasswordEntry focus) override {
        asks.push_back({mode, focus});
        // Runs after the ask is recorded and before an answer is taken, so the hook can change
        // things while the dialog would be open, or still queue the answer.
        if (onAsk) {
            onAsk();
        }
        return take(logOns);
    }

    // Records one ask however many entries are refused, because the repeats happen inside this
    // call and not in the caller.
    std::optional<QString> AskNewPassword(const TNewPasswordCheck& check) override {
        asks.push_back({TPasswordMode::NewPassword, TPasswordEntry::First});
        // Each pass uses up an answer and an empty queue counts as Cancel, so a check that keeps
        // refusing cannot make this loop run on.
        for (;;) {
            const auto answer = take(newPasswords);
            if (!answer) {
                return std::nullopt;
            }
            const TEntryCheck verdict = check(answer->first, answer->second);
            if (verdict.accepted()) {
                return answer->first;
            }
            ShowInfoMessage(verdict.Message);
        }
    }

    // Counted in adminAsks and not in asks, so a test can show that neither a log-on nor a new
    // password was asked for. The count goes up once per call, not once per entry.
    std::optional<TAdminSetup> AskAdministrator(const TAdminSetupCheck& check) override {
        ++adminAsks;
        for (;;) {
            const auto answer = take(admins);
            if (!answer) {
                return std::nullopt;
            }
            // The check sees the entries untrimmed, as a dialog would pass them; the caller gets "
            // boss " back as "boss".
            const TEntryCheck verdict = check(*answer);
            if (verdict.accepted()) {
                return TrimmedAdminSetup(*answer);
            }
            ShowInfoMessage(verdict.Message);
        }
    }

    void Close() override { ++closes; }

    // The queues are public so that a test can push a ready optional, where an empty one stands
    // for Cancel.
    std::deque<std::optional<TLogOnEntries>> logOns;
    std::deque<std::optional<std::pair<QString, QString>>> newPasswords;
    std::deque<std::optional<TAdminSetup>> admins;
    std::vector<Ask> asks;
    int adminAsks = 0;
    int closes = 0;
    std::function<void()> onAsk;

  private:
    // Gives an empty optional both for a queued Cancel and for a queue that has run out. The swap
    // moves the answer out before its slot is popped.
    template <typename T>
    static std::optional<T> take(std::deque<std::optional<T>>& queue) {
        std::optional<T> front;
        if (!queue.empty()) {
            front.swap(queue.front());
            queue.pop_front();
        }
        return front;
    }
};

// GoogleTest prints the asks with this when a comparison fails. It has to be in this namespace to
// be found through the type of its argument.
inline std::ostream& operator<<(std::ostream& os, const ScriptedPrompt::Ask& a) {
    return os << "{mode " << int(a.mode) << ", focus " << int(a.focus) << '}';
}

// Gives `user` a scripted prompt and returns it.
inline ScriptedPrompt& script(TUser& user) {
    auto prompt = std::make_unique<ScriptedPrompt>();
    // Taken before the pointer is moved away. The object itself stays where it is, so the
    // reference holds for as long as the user keeps the prompt.
    ScriptedPrompt& result = *prompt;
    user.SetPasswordPrompt(std::move(prompt));
    return result;
}

// Hashing is slow on purpose; the tests reuse one hash per password.
inline const QString& hashed(const QString& password) {
    // Being static in an inline function, the cache is shared by all the test sources of one
    // program. A map does not move its entries when it grows, so references handed out earlier
    // stay valid.
    static std::map<QString, QString> cache;
    auto it = cache.find(password);
    if (it == cache.end()) {
        it = cache.emplace(password, StoredPassword(password)).first;
    }
    return it->second;
}

struct UserRow {
    QString id;
    QString password;  // stored form
    bool administrator = false;
    bool enabled = true;
    bool firstTime = false;
    QStringList rights;  // rights set true; the others are false
};

// Writes the row as given, with no trimming, checking or hashing. A password passed in plain form
// therefore makes a row like those of earlier files.
inline void addUser(db::Connection& c, const UserRow& u) {
    c.exec(QStringLiteral("INSERT INTO Users (UserName, UserID, Password, Administrator, "
                          "Enabled, FirstTime) VALUES (?, ?, ?, ?, ?, ?)"),
           {QStringLiteral("Name of ") + u.id, u.id, u.password, u.administrator, u.enabled,
            u.firstTime});
    // A column name cannot be bound as a parameter, so it is quoted into the text, while the user
    // ID is bound.
    for (const QString& right : u.rights) {
        c.exec(QStringLiteral("UPDATE Users SET %1 = 1 WHERE UserID = ?")
                   .arg(db::quoteIdentifier(right)),
               {u.id});
    }
}

// A company file as an earlier version of the program left it: the schema
// without what the upgrade steps after `databaseVersion` add (and without
// the rights of 3.00 while `control` is 0), the seed rows of such a file,
// and one administrator ADMIN with the password "secret".
inline void makeOlderCompanyFile(const QString& path, double version, double databaseVersion,
                                 int control) {
    // The two limits are exclusive: a databaseVersion of 2.10 keeps PriceAlias, Email and Web but
    // still lacks BOM and BOMContainer.
    const bool before210 = databaseVersion < 2.10;
    const bool before300 = databaseVersion < 3.00;
    // Goes by the program's version, not by databaseVersion, and includes 2.05 itself.
    const bool noBackgrounds = version <= 2.05;
    db::Connection c;
    c.open(path, db::Connection::OpenMode::CreateNew);
    // One transaction covers the whole build, so the many statements are written together at the
    // commit in the last line.
    db::TransactionGuard transaction(c);
    for (const schema::Table& t : schema::companyTables()) {
        const QString& name = t.name;
        // A table that is skipped loses its indexes and triggers too, since they are made further
        // down in the same pass.
        if ((before300 && (name == QLatin1String("BOM") || name == QLatin1String("BOMDetail"))) ||
            (noBackgrounds && name == QLatin1String("Background"))) {
            continue;
        }
        QStringList omit;
        QStringList omitIndexes;
        if (name == QLatin1String("Item")) {
            // PriceAlias is left out as a column, BarcodeNo as an index only.
            if (before210) {
                omit << QStringLiteral("PriceAlias");
                omitIndexes << QStringLiteral("BarcodeNo");
            }
            if (before300) {
                omit << QStringLiteral("BOMContainer");
            }
        } else if (name == QLatin1String("Company") && before210) {
            omit << QStringLiteral("Email") << QStringLiteral("Web");
        } else if (name == QLatin1String("Preference")) {
            if (before210) {
                omit << QStringLiteral("UseBarcodeNo") << QStringLiteral("CheckReorderQty")
                     << QStringLiteral("CheckMinQty");
            }
            if (noBackgrounds) {
                omit << QStringLiteral("Back_TileMode") << QStringLiteral("Back_FillStyle");
            }
        } else if (name == QLatin1String("Users") && control == 0) {
            // These rights depend on control alone, so a file can have the tables of 3.00 and
            // still lack them.
            omit << schema::rights300();
        }
        c.exec(schema::createTableSql(t, omit));
        for (const QString& sql : schema::createIndexSql(t, omitIndexes)) {
            c.exec(sql);
        }
        for (const QString& sql : schema::triggerSql(t)) {
            c.exec(sql);
        }
    }
    // A second pass, run when the tables of this file all exist.
    for (const schema::Restriction& r : schema::companyRestrictions()) {
        for (const QString& sql : schema::restrictionSql(r)) {
            c.exec(sql);
        }
    }
    c.exec(QStringLiteral("INSERT INTO Company (CompNo) VALUES ('')"));
    c.exec(QStringLiteral("INSERT INTO Preference (DisplayInventory) VALUES (1)"));
    c.exec(QStringLiteral("INSERT INTO Version (Version, DatabaseVersion, Control) "
                          "VALUES (?, ?, ?)"),
           {version, databaseVersion, control});
    for (const schema::ReportItemSeed& seed : schema::factoryReports()) {
        c.exec(QStringLiteral("INSERT INTO ReportItem (ItemID, FolderID, Name, Size, ItemType) "
                              "VALUES (?, 0, ?, 0, 1)"),
               {seed.itemId, QString::fromUtf8(seed.name)});
    }
    if (!before300) {
        c.exec(
            QStringLiteral("INSERT INTO Contact (Type, ID, Name, PriceSchedule) "
                           "VALUES ('I', 'Internal', 'Internal', -1)"));
    }
    // Enabled and without FirstTime, so a test logs on with it directly and is not asked for a new
    // password.
    addUser(c, {QStringLiteral("ADMIN"), hashed(QStringLiteral("secret")), true, true, false, {}});
    transaction.commit();
}

// Everything a file holds, as text: its schema and every row of every table.
inline QString dumpDatabase(const QString& path) {
    db::Connection c;
    c.open(path);
    QStringList out;
    QStringList tables;
    // The fixed order makes two dumps of an unchanged file the same text, so they can be compared
    // as strings.
    db::Statement master(c, QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                           "ORDER BY type, name"));
    while (master.next()) {
        out << master.value(2).toString();
        if (master.value(0).toString() == QLatin1String("table")) {
            tables << master.value(1).toString();
        }
    }
    for (const QString& table : tables) {
        // Ordering by rowid needs tables that have one, and it shows a row that was deleted and
        // inserted again in its new place.
        db::Statement rows(
            c, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(db::quoteIdentifier(table)));
        while (rows.next()) {
            QStringList values;
            for (int i = 0; i < rows.columnCount(); ++i) {
                // Blobs are written as hex, because reading arbitrary bytes as text could make
                // different values look alike.
                const QVariant v = rows.value(i);
                values << (v.typeId() == QMetaType::QByteArray
                               ? QString::fromLatin1(v.toByteArray().toHex())
                               : v.toString());
            }
            out << table + QStringLiteral(": ") + values.join(QLatin1Char('|'));
        }
    }
    return out.join(QLatin1Char('\n'));
}

// The shape of a file's schema, column order aside (the upgrade appends the
// columns it adds): each table's columns with their declarations, the
// indexes and the triggers.
inline std::map<QString, QString> schemaShape(const QString& path) {
    db::Connection c;
    c.open(path);
    std::map<QString, QString> shape;
    // The filter drops SQLite's own objects, such as the automatic indexes, which have no SQL text
    // to compare.
    db::Statement master(c, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                           "WHERE name NOT LIKE 'sqlite_%'"));
    while (master.next()) {
        const QString type = master.value(0).toString();
        const QString name = master.value(1).toString();
        if (type != QLatin1String("table")) {
            // The key starts with the type, so a trigger named like a table still gets an entry of
            // its own.
            shape[type + QLatin1Char(' ') + name] = master.value(3).toString();
            continue;
        }
        QStringList columns;
        db::Statement info(c, QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk "
                                             "FROM pragma_table_info(?)"));
        info.bind(1, name);
        while (info.next()) {
            // All five values are filled in by one call, so a percent sign inside a default value
            // is not taken for a place marker.
            columns << QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(info.value(0).toString(), info.value(1).toString(),
                                info.value(2).toString(), info.value(3).toString(),
                                info.value(4).toString());
        }
        // Sorting is what removes the column order: a table with b before a gives the same text as
        // one with a before b.
        columns.sort();
        shape[QStringLiteral("table ") + name] = columns.join(QStringLiteral("; "));
    }
    return shape;
}

// Records what the progress window was asked to do.
class RecordingProgress : public TProgress {
  public:
    // Each call becomes one line, such as "show Upgrade 3" followed by "step", so a test can
    // compare the whole sequence.
    void Show(const QString& caption, int steps) override {
        events << QStringLiteral("show %1 %2").arg(caption).arg(steps);
    }
    void StepIt() override { events << QStringLiteral("step"); }
    void Close() override { events << QStringLiteral("close"); }
    QStringList events;
};

}  // namespace usertest
