/*
 * Brings an older company file up to the current schema and recomputes totals stored in it.
 * ApplySchemaUpgrades reads the version row once, then runs the steps the file still needs, oldest
 * first, inside one transaction. The steps take table, column and index definitions from the
 * schema by name, so they build what the schema describes now. Functions that open their own
 * TransactionGuard can run alone or within that outer transaction. Notices for the user are queued
 * in TPendingMessages, tied to either commit or failure.
 */
#include "data/schema_upgrade.h"

#include "data/db_version.h"
#include "data/exceptions.h"
#include "data/pending_messages.h"
#include "data/schema.h"
#include "data/tdm.h"
#include "platform/db/connection.h"
#include "platform/db/sql_value.h"

#include <QDateTime>
#include <QSet>

#include <initializer_list>

using db::quoteIdentifier;

namespace {

const QString kTotalsFailure =
    QStringLiteral("There is an error while updating the ") +
    QStringLiteral("Item and Contact tables. Please try to log on again.");
const QString kDuplicateBarcodes = QStringLiteral(
    "Valdermok Tallivex 2001 has detected that there are duplicate values in the Barcode Number "
    "field. In order to upgrade current database to utilize the newly added barcode interface, "
    "Valdermok Tallivex 2001 has changed all the Barcode Number values to the corresponding Item "
    "IDs.");

// Throws for an unknown name instead of returning null, so callers use the result without a check.
// The reference points to the shared schema definition; createIndexSql takes a copy before it
// changes the index list.
const schema::Table& companyTable(const QString& name) {
    const schema::Table* table = schema::findTable(schema::companyTables(), name);
    if (!table) {
        throw EValdermok(QStringLiteral("The table %1 is not part of the company file.").arg(name));
    }
    return *table;
}

QStringList names(std::initializer_list<const char*> list) {
    QStringList result;
    for (const char* n : list) {
        result << QString::fromLatin1(n);
    }
    return result;
}

// A table with its indexes and triggers, as a new company file has it.
void createTable(db::Connection& c, const QString& name) {
    const schema::Table& table = companyTable(name);
    // The table has to exist before SQLite accepts an index or trigger on it.
    c.exec(schema::createTableSql(table));
    for (const QString& sql : schema::createIndexSql(table)) {
        c.exec(sql);
    }
    for (const QString& sql : schema::triggerSql(table)) {
        c.exec(sql);
    }
}

// Gives the statement for one named index. It trims a copy of the table to the matching index and
// lets schema::createIndexSql write the SQL, so the text agrees with what createTable runs. Case
// is ignored in the name, and a name without a match throws.
QString createIndexSql(const QString& tableName, const QString& indexName) {
    schema::Table table = companyTable(tableName);
    std::vector<schema::Index> wanted;
    for (const schema::Index& index : table.indexes) {
        if (index.name.compare(indexName, Qt::CaseInsensitive) == 0) {
            wanted.push_back(index);
        }
    }
    table.indexes = wanted;
    const QStringList sql = schema::createIndexSql(table);
    if (sql.isEmpty()) {
        throw EValdermok(QStringLiteral("The index %1 of %2 is not part of the company file.")
                             .arg(indexName, tableName));
    }
    return sql.first();
}

// The template database for the life of the scope.
class TemplateConnection {
  public:
    // The destructor disconnects on early returns and exceptions too. Copying is forbidden because
    // each copy would disconnect again.
    explicit TemplateConnection(Tdm& dm) : dm_(dm) { dm_.ConnectTemplate(); }
    ~TemplateConnection() { dm_.DisconnectTemplate(); }
    TemplateConnection(const TemplateConnection&) = delete;
    TemplateConnection& operator=(const TemplateConnection&) = delete;

  private:
    Tdm& dm_;
};

// Drops the milliseconds, so 10:15:30.123 becomes 10:15:30.000.
QDateTime now() {
    QDateTime t = QDateTime::currentDateTime();
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

// Wraps the sum as db::Currency, so that the statement binds a money value and not a bare number.
QVariant money(const QVariant& sum) {
    return QVariant::fromValue(db::currencyOf(sum));
}

// ----- the steps

void rebuildTotals(Tdm& dm, TPendingMessages& messages, TProgress* progress) {
    // The 2 matches the two StepIt calls below, one for each rebuild.
    TProgressScope window(progress, QStringLiteral("Upgrading database..."), 2);
    try {
        db::TransactionGuard transaction(dm.InvDatabase);
        RebuildItemTotals(dm);
        window.StepIt();
        RebuildContactTotals(dm);
        window.StepIt();
        transaction.commit();
    } catch (const std::exception& e) {
        messages.AddOnFailure(MessageKind::Error,
                              UpgradeErrorText(e) + QLatin1Char('\n') + kTotalsFailure);
        // Passing the error on makes ApplySchemaUpgrades leave before its commit, so the later
        // steps don't run on totals that failed.
        throw;
    }
}

void addBackgrounds(db::Connection& c) {
    createTable(c, QStringLiteral("Background"));
    AddSchemaColumns(c, QStringLiteral("Preference"), names({"Back_TileMode", "Back_FillStyle"}));
    // Rows that exist already got only the column default from ADD COLUMN, so each Preference row
    // is given its values here.
    c.exec(
        QStringLiteral("UPDATE \"Preference\" SET \"Back_TileMode\" = 3, \"Back_FillStyle\" = 3"));
}

void copyLedgerTemplates(Tdm& dm) {
    // Declared before the statements because locals are destroyed in reverse order: the one
    // reading InvTemplate is gone before the template is disconnected.
    const TemplateConnection templ(dm);
    db::Statement read(
        dm.InvTemplate,
        QStringLiteral("SELECT \"Template\" FROM \"ReportItem\" WHERE \"ItemID\" = ?"));
    db::Statement write(
        dm.InvDatabase,
        QStringLiteral("UPDATE \"ReportItem\" SET \"Template\" = ?, \"Modified\" = ? "
                       "WHERE \"ItemID\" = ?"));
    // The two stock ledger layouts (LIFO-FIFO and weighted average).
    for (int itemId : {16, 17}) {
        read.bind(1, itemId);
        // A layout missing from the template is skipped, and the company file keeps its own.
        if (read.next()) {
            write.bind(1, read.value(0)).bind(2, now()).bind(3, itemId);
            write.exec();
        }
    }
}

// Creates the barcode index and, if duplicate values prevent it, rewrites the barcodes and tries
// again. No step adds the BarcodeNo column, so Item must already have it.
void addBarcodeIndex(db::Connection& c, TPendingMessages& messages) {
    const QString sql = createIndexSql(QStringLiteral("Item"), QStringLiteral("BarcodeNo_X"));
    try {
        c.exec(sql);
    } catch (const db::DbError& e) {
        if (!c.inTransaction()) {
            // SQLite gave up the whole transaction (a full disk, say): going
            // on would write the rest outside it.
            throw;
        }
        if (e.kind() != db::ErrorKind::DuplicateKey) {
            // The barcode search works without the index.
            return;
        }
        // Every item gets its ItemID as barcode, not just the clashing ones: if A1 and A2 both
        // hold 123, they end up with A1 and A2. An error from this update or the second attempt
        // leaves the handler and fails the upgrade.
        c.exec(QStringLiteral("UPDATE \"Item\" SET \"BarcodeNo\" = \"ItemID\""));
        c.exec(sql);
        // Queued for the commit, so the user isn't told of changed barcodes when a later step
        // fails and the change is undone.
        messages.AddOnCommit(MessageKind::Information, kDuplicateBarcodes);
    }
}

void upgradeTo210(Tdm& dm, TPendingMessages& messages) {
    db::Connection& c = dm.InvDatabase;
    AddSchemaColumns(c, QStringLiteral("Company"), names({"Email", "Web"}));
    AddSchemaColumns(c, QStringLiteral("Item"), names({"PriceAlias"}));
    AddSchemaColumns(c, QStringLiteral("Preference"), names({"CheckReorderQty", "CheckMinQty"}));
    copyLedgerTemplates(dm);
    AddSchemaColumns(c, QStringLiteral("Preference"), names({"UseBarcodeNo"}));
    addBarcodeIndex(c, messages);
}

// The BOM tables are new and come whole from createTable, while Item exists and only gains a
// column.
void upgradeTo300(Tdm& dm) {
    db::Connection& c = dm.InvDatabase;
    AddSchemaColumns(c, QStringLiteral("Item"), names({"BOMContainer"}));
    createTable(c, QStringLiteral("BOM"));
    createTable(c, QStringLiteral("BOMDetail"));
    // The single internal party of the bill-of-materials documents.
    const QDateTime moment = now();
    // The ten Ptd columns are the ones RebuildContactTotals fills. They are set to zero here
    // because that function updates only contacts for which it finds documents. One moment is
    // bound twice, so the created and modified times are equal.
    c.exec(QStringLiteral(
               "INSERT INTO \"Contact\" (\"Type\", \"ID\", \"Name\", \"PriceSchedule\", "
               "\"CreditLimit\", \"Discount\", \"Balance\", \"PtdRecV\", \"PtdIssV\", \"PtdQuoV\", "
               "\"PtdSlsV\", \"PtdDelV\", \"PtdCashV\", \"PtdInvV\", \"PtdPurV\", \"PtdCNV\", "
               "\"PtdDNV\", \"CreatedBy\", \"CreatedAt\", \"ModifiedBy\", \"ModifiedAt\") VALUES "
               "('I', 'Internal', 'Internal', -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
               "'System', ?, 'System', ?)"),
           {moment, moment});
    // In a file that also went through upgradeTo210 this writes layouts 16 and 17 again, now with
    // the template's own Modified value in place of the current time.
    RefreshReportTemplates(dm);
}

}  // namespace

// Picks the text by the exception's real type, so pass it as caught by reference; a copy made as
// std::exception would lose that type. Other exceptions fall back to what(), read as UTF-8.
QString UpgradeErrorText(const std::exception& e) {
    if (const auto* dbError = dynamic_cast<const db::DbError*>(&e)) {
        return dbError->text();
    }
    if (const auto* own = dynamic_cast<const EValdermok*>(&e)) {
        return own->message();
    }
    return QString::fromUtf8(e.what());
}

QString UpgradeErrorClass(const std::exception& e) {
    if (dynamic_cast<const db::DbError*>(&e)) {
        return QStringLiteral("DbError");
    }
    // Asked before EValdermok, so an exception that is both is reported under this name.
    if (dynamic_cast<const EInvException*>(&e)) {
        return QStringLiteral("EInvException");
    }
    if (dynamic_cast<const EValdermok*>(&e)) {
        return QStringLiteral("EValdermok");
    }
    return QStringLiteral("Exception");
}

// Adds the named columns with their definitions from the schema. SQLite refuses a column that
// exists already, so callers must know the file lacks them. No transaction is opened here: if the
// third name fails, the first two stay added unless the caller rolls back.
void AddSchemaColumns(db::Connection& c, const QString& tableName, const QStringList& columns) {
    const schema::Table& table = companyTable(tableName);
    for (const QString& name : columns) {
        const schema::Column* column = table.column(name);
        if (!column) {
            throw EValdermok(
                QStringLiteral("The column %1 is not part of the table %2.").arg(name, tableName));
        }
        // SQLite adds one column per statement.
        c.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                   .arg(quoteIdentifier(table.name), schema::columnDefinition(*column)));
    }
}

void ApplySchemaUpgrades(Tdm& dm, TPendingMessages& messages, TProgress* progress) {
    // Read before any step changes the file, so all four tests below judge the same starting
    // version.
    const TVersionRow row = ReadVersionRow(dm);
    db::Connection& c = dm.InvDatabase;

    // The queries the steps were written for work on the company file.
    for (db::DataSet* query : {&dm.queGeneral, &dm.dmQue.queUpgrade}) {
        // Closed first, so no result set is open on the old connection when it is switched.
        query->close();
        query->setConnection(&c);
    }

    // SQLite changes its schema inside transactions: every step of one
    // upgrade commits together or not at all, so a failed upgrade leaves the
    // file as it was and the next opening runs it again from the start.
    db::TransactionGuard transaction(c);
    // Raw values are compared as whole numbers, so no rounding can blur a version boundary. The
    // limits must use the same raw scale.
    const auto atMost = [](db::Currency v, long long limit) { return v.raw() <= limit; };
    const auto below = [](db::Currency v, long long limit) { return v.raw() < limit; };
    // The first two tests use Version and include the limit; the last two use DatabaseVersion and
    // exclude it. A file exactly at kVersion202 still gets its totals rebuilt, while one exactly
    // at kVersion210 skips upgradeTo210.
    if (atMost(row.Version, upgrade::kVersion202)) {
        rebuildTotals(dm, messages, progress);
    }
    if (atMost(row.Version, upgrade::kVersion205)) {
        addBackgrounds(c);
    }
    if (below(row.DatabaseVersion, upgrade::kVersion210)) {
        upgradeTo210(dm, messages);
    }
    if (below(row.DatabaseVersion, upgrade::kVersion300)) {
        upgradeTo300(dm);
    }
    transaction.commit();
}

// Creates the non-unique indexes of the schema that the file lacks and returns their names. The
// list is empty when nothing was missing and also when the file couldn't be written.
QStringList AddMissingIndexes(db::Connection& c) {
    QSet<QString> present;
    {
        // The inner block ends this read before any index is created. Names go into the set in
        // lower case because SQLite ignores case in them.
        db::Statement st(c, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
        while (st.next()) {
            present.insert(st.value(0).toString().toLower());
        }
    }
    QStringList missing;
    QStringList statements;
    for (const schema::Table& table : schema::companyTables()) {
        // A copy that carries only the missing indexes makes schema::createIndexSql write just
        // those.
        schema::Table plain = table;
        plain.indexes.clear();
        for (const schema::Index& index : table.indexes) {
            // Must match the name schema::createIndexSql gives the index, or it would look missing
            // each time. Index BarcodeNo_X of Item is looked up as item_barcodeno_x.
            const QString name = table.name + QLatin1Char('_') + index.name;
            // Unique indexes are left out: creating one fails if the rows already hold duplicates,
            // and that would undo the whole batch.
            if (!index.unique && !present.contains(name.toLower())) {
                plain.indexes.push_back(index);
                missing << name;
            }
        }
        statements += schema::createIndexSql(plain);
    }
    if (statements.isEmpty()) {
        return {};
    }
    // Noted before the guard below opens a transaction, since afterwards inTransaction() couldn't
    // tell the caller's from this one.
    const bool joined = c.inTransaction();
    try {
        db::TransactionGuard transaction(c);
        for (const QString& sql : statements) {
            c.exec(sql);
        }
        transaction.commit();
    } catch (const db::DbError&) {
        if (joined) {
            // Inside a caller's transaction the error may have spoiled earlier work as well, so
            // the caller has to hear of it.
            throw;
        }
        // A file we cannot write now keeps working without them.
        return {};
    }
    return missing;
}

// Recomputes the opening and on-hand figures of Item from their detail rows. Only items that occur
// in those rows are updated; the others keep their stored values.
void RebuildItemTotals(Tdm& dm) {
    db::Connection& c = dm.InvDatabase;
    db::TransactionGuard transaction(c);
    // Each quantity is divided by its own Factor before summing, so rows in different units add
    // up: 24 at factor 12 and 5 at factor 1 give 2 + 5 = 7.
    db::Statement opening(
        c, QStringLiteral(
               "SELECT \"ItemID\", Sum(\"Qty\" / \"Factor\") AS OpenBal, "
               "Sum(StoredMoney(\"ExtCost\")) AS OpenCost FROM \"OpeningBalanceDetail\" WHERE "
               "\"Voided\" = 0 GROUP BY \"ItemID\""));
    db::Statement setOpening(c, QStringLiteral("UPDATE \"Item\" SET \"OpenBal\" = ?, "
                                               "\"OpenCost\" = ? WHERE \"ItemID\" = ?"));
    while (opening.next()) {
        setOpening.bind(1, opening.value(1).toDouble())
            .bind(2, money(opening.value(2)))
            .bind(3, opening.value(0));
        setOpening.exec();
    }

    // Here the quantity is column 0 and the ItemID column 1, the reverse of the query above, and
    // the binds below follow that.
    db::Statement onHand(c, QStringLiteral("SELECT Sum(\"Balance\" / \"Factor\") AS OnHandQty, "
                                           "\"ItemID\" FROM \"StockIn\" GROUP BY \"ItemID\""));
    db::Statement setOnHand(
        c, QStringLiteral("UPDATE \"Item\" SET \"BalQty\" = ? WHERE \"ItemID\" = ?"));
    while (onHand.next()) {
        setOnHand.bind(1, onHand.value(0).toDouble()).bind(2, onHand.value(1));
        setOnHand.exec();
    }
    transaction.commit();
}

// Sums the documents that aren't voided for each contact and stores one total per document kind. A
// contact is identified by Type and ID together, so the same ID under two types gets separate
// totals.
void RebuildContactTotals(Tdm& dm) {
    db::Connection& c = dm.InvDatabase;
    db::TransactionGuard transaction(c);
    // Pairs each document table with the Contact column that takes its sum; a new kind with a
    // GrossTotal needs just another pair.
    const struct {
        const char* table;
        const char* column;
    } kinds[] = {{"Receive", "PtdRecV"}, {"Issue", "PtdIssV"},    {"Quotation", "PtdQuoV"},
                 {"Sales", "PtdSlsV"},   {"DO", "PtdDelV"},       {"CashOrder", "PtdCashV"},
                 {"Invoice", "PtdInvV"}, {"Purchase", "PtdPurV"}, {"CN", "PtdCNV"},
                 {"DN", "PtdDNV"}};
    for (const auto& kind : kinds) {
        // Quoting is required, since DO is an SQL keyword.
        const QString table = quoteIdentifier(QString::fromLatin1(kind.table));
        QString sql;
        // QLatin1String compares the characters; == on the bare pointers would compare addresses.
        // With lines of 10.00 and 15.50 a delivery order adds 25.50, and one without lines adds
        // nothing.
        if (QLatin1String(kind.table) == QLatin1String("DO")) {
            // Delivery orders carry no total of their own: their lines are summed.
            sql = QStringLiteral(
                "SELECT Sum(StoredMoney(\"DODetail\".\"ExtPrice\")) AS Gross, \"DO\".\"Type\", "
                "\"DO\".\"ID\" "
                "FROM \"DO\" INNER JOIN \"DODetail\" ON \"DO\".\"DocNo\" = \"DODetail\".\"DocNo\" "
                "WHERE \"DO\".\"Voided\" = 0 GROUP BY \"DO\".\"Type\", \"DO\".\"ID\"");
        } else {
            // arg() replaces every %1 with the table name. The result columns stand in the same
            // order as in the DO query, so one loop below serves both.
            sql = QStringLiteral(
                      "SELECT Sum(StoredMoney(%1.\"GrossTotal\")) AS Gross, \"Contact\".\"Type\", "
                      "\"Contact\".\"ID\" FROM \"Contact\", %1 WHERE %1.\"Voided\" = 0 AND "
                      "\"Contact\".\"Type\" = %1.\"Type\" AND \"Contact\".\"ID\" = %1.\"ID\" "
                      "GROUP BY \"Contact\".\"Type\", \"Contact\".\"ID\"")
                      .arg(table);
        }
        db::Statement totals(c, sql);
        db::Statement set(c, QStringLiteral("UPDATE \"Contact\" SET %1 = ? WHERE \"Type\" = ? "
                                            "AND \"ID\" = ?")
                                 .arg(quoteIdentifier(QString::fromLatin1(kind.column))));
        while (totals.next()) {
            set.bind(1, money(totals.value(0))).bind(2, totals.value(1)).bind(3, totals.value(2));
            set.exec();
        }
    }
    transaction.commit();
}

// Overwrites the layouts whose ItemID is also in the template and adds those the file lacks.
// Layouts found only in the company file aren't touched.
void RefreshReportTemplates(Tdm& dm) {
    db::Connection& c = dm.InvDatabase;
    db::TransactionGuard transaction(c);
    const TemplateConnection templ(dm);
    db::Statement read(dm.InvTemplate,
                       QStringLiteral("SELECT \"ItemID\", \"FolderID\", \"Name\", \"Size\", "
                                      "\"ItemType\", \"Modified\", \"Deleted\", \"Template\" "
                                      "FROM \"ReportItem\" ORDER BY \"ItemID\""));
    db::Statement update(c, QStringLiteral("UPDATE \"ReportItem\" SET \"FolderID\" = ?, "
                                           "\"Name\" = ?, \"Size\" = ?, \"ItemType\" = ?, "
                                           "\"Modified\" = ?, \"Deleted\" = ?, \"Template\" = ? "
                                           "WHERE \"ItemID\" = ?"));
    // A layout the file lacks gets a number of the file's own.
    db::Statement append(c, QStringLiteral("INSERT INTO \"ReportItem\" (\"FolderID\", \"Name\", "
                                           "\"Size\", \"ItemType\", \"Modified\", \"Deleted\", "
                                           "\"Template\") VALUES (?, ?, ?, ?, ?, ?, ?)"));
    while (read.next()) {
        QVariantList values;
        // Columns 1 to 7 follow the order of both the SET list and the INSERT list. ItemID, column
        // 0, is kept apart because it goes last, into the WHERE of the update, and the insert
        // doesn't use it.
        for (int col = 1; col <= 7; ++col) {
            values << read.value(col);
        }
        update.bindAll(values + QVariantList{read.value(0)});
        // No changed row means the file has no such ItemID, so the same seven values are inserted
        // instead.
        if (update.exec() == 0) {
            append.bindAll(values);
            append.exec();
        }
    }
    transaction.commit();
}
