/*
 * Turns the table descriptions of the schema into SQLite statements and uses them to build new
 * database files. The functions that return SQL have no side effects; the create functions run
 * that SQL for the company or the system tables inside a transaction. Filling comes second and
 * needs the tables: seedCompany writes the first rows of a company file, fillDataDictionary
 * describes the company tables inside the system file. Both builds go through buildAtomically,
 * which works on a temporary file and renames it only when everything has succeeded. Names are
 * compared without regard to letter case nearly throughout, as SQLite compares identifiers.
 */
#include "data/schema.h"

#include "platform/db/connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace schema {

using db::quoteIdentifier;
using db::quoteLiteral;

// The result points into the columns of this table, so it is valid only while that list stays
// unchanged. A name that is not found gives nullptr.
const Column* Table::column(const QString& name) const {
    for (const Column& c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) {
            return &c;
        }
    }
    return nullptr;
}

QStringList Table::columnNames() const {
    QStringList names;
    for (const Column& c : columns) {
        names << c.name;
    }
    return names;
}

// Returns a pointer into the given vector, so never pass a temporary whose result is used later.
// An unknown name gives nullptr, and callers here test for that.
const Table* findTable(const std::vector<Table>& tables, const QString& name) {
    for (const Table& t : tables) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) {
            return &t;
        }
    }
    return nullptr;
}

// Gives 0 for an unknown table, an unknown column and a column that is not Text, so 0 means "no
// width known" and must not be used as a limit.
int companyTextWidth(const QString& table, const QString& column) {
    const Table* t = findTable(companyTables(), table);
    const Column* c = t != nullptr ? t->column(column) : nullptr;
    return c != nullptr && c->type == Type::Text ? c->width : 0;
}

namespace {

// Quotes the names one by one and joins them in the given order, which matters because keys and
// indexes depend on the column order.
QString quotedList(const QStringList& names) {
    QStringList quoted;
    for (const QString& n : names) {
        quoted << quoteIdentifier(n);
    }
    return quoted.join(QStringLiteral(", "));
}

// Goes by the column name alone: a Double column called Factor, in whichever table, gets the
// default 1 and the check for a positive value.
bool isUnitFactor(const Column& c) {
    return c.name.compare(QLatin1String("Factor"), Qt::CaseInsensitive) == 0;
}

// A column's own default wins over the usual one of its type. The text goes into the statement as
// it is, so defaultSql must already be valid SQL, with quotes around a string.
QString withDefault(const Column& c, const QString& usual) {
    return QStringLiteral(" NOT NULL DEFAULT ") + c.defaultSql.value_or(usual);
}

// One common name is enough. The callers use it to leave out an index or a foreign key as soon as
// one of its columns is omitted, because the statement would otherwise name a column that the
// table lacks.
bool containsAny(const QStringList& list, const QStringList& names) {
    for (const QString& n : names) {
        if (list.contains(n, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Builds one line of CREATE TABLE. The declared type names do double duty: SQLite derives the
// storage affinity from them, and they keep kinds apart that are stored alike, such as TEXT and
// LONGTEXT. A default given for a Memo, Counter, Date, DateTime or Binary column is not used here.
QString columnDefinition(const Column& c, bool inPrimaryKey) {
    const QString name = quoteIdentifier(c.name);
    QString sql = name + QLatin1Char(' ');
    switch (c.type) {
        case Type::Text:
            // SQLite does not enforce the width in TEXT(30), so the CHECK below does it. A column
            // Name of width 30 gets the constraint "Name holds at most 30 characters" with
            // length("Name") <= 30. A null passes, since a CHECK fails only on a false result.
            sql += QStringLiteral("TEXT(%1) COLLATE NOCASE").arg(c.width);
            if (inPrimaryKey) {
                // SQLite accepts nulls in a primary key unless the column forbids them, and nulls
                // count as different from each other, so several rows without a key could exist.
                sql += QStringLiteral(" NOT NULL");
            }
            if (c.defaultSql) {
                sql += QStringLiteral(" DEFAULT ") + *c.defaultSql;
            }
            // The constraint's name is the text the user reads when it fails.
            sql += QStringLiteral(" CONSTRAINT %1 CHECK (length(%2) <= %3)")
                       .arg(quoteIdentifier(QStringLiteral("%1 holds at most %2 characters")
                                                .arg(c.name)
                                                .arg(c.width)),
                            name)
                       .arg(c.width);
            break;
        case Type::Memo:
            sql += QStringLiteral("LONGTEXT COLLATE NOCASE");
            break;
        case Type::Long:
        case Type::Integer:
            sql += QStringLiteral("INTEGER") + withDefault(c, QStringLiteral("0"));
            break;
        case Type::Short:
            // Any type name containing INT gives integer affinity, so this stores the same as
            // INTEGER. The name sets no smaller range.
            sql += QStringLiteral("SMALLINT") + withDefault(c, QStringLiteral("0"));
            break;
        case Type::Counter:
            // The key is part of the column here, because AUTOINCREMENT is allowed only in this
            // form. createTableSql must then leave out its own PRIMARY KEY clause. AUTOINCREMENT
            // also keeps the number of a deleted row from being given out again.
            sql += QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
            break;
        case Type::Double:
            if (isUnitFactor(c)) {
                // A zero or negative factor would make every base quantity
                // derived from the row meaningless (or a division by zero).
                sql += QStringLiteral("DOUBLE") + withDefault(c, QStringLiteral("1")) +
                       QStringLiteral(" CONSTRAINT %1 CHECK (%2 > 0)")
                           .arg(quoteIdentifier(
                                    QStringLiteral("%1 must be greater than zero").arg(c.name)),
                                name);
            } else {
                sql += QStringLiteral("DOUBLE") + withDefault(c, QStringLiteral("0"));
            }
            break;
        case Type::Currency:
            // REAL affinity keeps 5.0 a real, so that 5 / 2 stays 2.5 in SQL.
            sql += QStringLiteral("CURRENCY REAL") + withDefault(c, QStringLiteral("0"));
            break;
        case Type::YesNo:
            // BOOLEAN is only a name to SQLite and would let any number in; the check limits the
            // column to 0 and 1.
            sql += QStringLiteral("BOOLEAN") + withDefault(c, QStringLiteral("0")) +
                   QStringLiteral(" CHECK (%1 IN (0, 1))").arg(name);
            break;
        case Type::Date:
            // Dates have neither NOT NULL nor a default, so a date that is not known is stored as
            // null.
            sql += QStringLiteral("DATE");
            break;
        case Type::DateTime:
            sql += QStringLiteral("DATETIME");
            break;
        case Type::Binary:
            sql += QStringLiteral("BLOB");
            break;
    }
    return sql;
}

// Writes the columns first, then the key, then the foreign keys, as SQLite's grammar demands.
// `omit` lists columns to leave out. It must not name a column of the primary key, because the key
// clause lists the key columns in full.
QString createTableSql(const Table& table, const QStringList& omit) {
    QStringList parts;
    bool counterKey = false;
    for (const Column& c : table.columns) {
        if (omit.contains(c.name, Qt::CaseInsensitive)) {
            continue;
        }
        // Remembers that a column carries the primary key itself; a second PRIMARY KEY clause
        // would make SQLite reject the table.
        counterKey = counterKey || c.type == Type::Counter;
        parts << QStringLiteral("  ") +
                     columnDefinition(c, table.primaryKey.contains(c.name, Qt::CaseInsensitive));
    }
    if (!table.primaryKey.isEmpty() && !counterKey) {
        parts << QStringLiteral("  PRIMARY KEY (%1)").arg(quotedList(table.primaryKey));
    }
    for (const ForeignKey& fk : table.foreignKeys) {
        // A foreign key over several columns goes as a whole when one of them is omitted, since
        // the rest would no longer identify the parent row.
        if (containsAny(omit, fk.columns)) {
            continue;
        }
        // Without a cascade, SQLite's default action refuses a change that would leave child rows
        // without their parent. SQLite enforces these clauses only on connections that have
        // foreign keys switched on.
        QString clause = QStringLiteral("  CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3 (%4)")
                             .arg(quoteIdentifier(fk.name), quotedList(fk.columns),
                                  quoteIdentifier(fk.refTable), quotedList(fk.refColumns));
        if (fk.cascadeUpdate) {
            clause += QStringLiteral(" ON UPDATE CASCADE");
        }
        if (fk.cascadeDelete) {
            clause += QStringLiteral(" ON DELETE CASCADE");
        }
        parts << clause;
    }
    // Both texts are filled in by one arg call. With two calls in a row, a percent sign and digit
    // inside the first text could be taken for a marker by the second.
    return QStringLiteral("CREATE TABLE %1 (\n%2\n)")
        .arg(quoteIdentifier(table.name), parts.join(QStringLiteral(",\n")));
}

// Index names share one namespace in an SQLite database, so the table name is put in front: an
// index Name of the table Item becomes Item_Name. Indexes that use an omitted column are skipped.
QStringList createIndexSql(const Table& table, const QStringList& omitColumns) {
    QStringList statements;
    for (const Index& index : table.indexes) {
        if (containsAny(omitColumns, index.columns)) {
            continue;
        }
        QString sql = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                          .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                               quoteIdentifier(table.name + QLatin1Char('_') + index.name),
                               quoteIdentifier(table.name), quotedList(index.columns));
        // Makes a partial index. The condition goes in unquoted and must be valid SQL; in a unique
        // index, rows outside the condition may repeat.
        if (!index.where.isEmpty()) {
            sql += QStringLiteral(" WHERE ") + index.where;
        }
        statements << sql;
    }
    return statements;
}

namespace {

// True when the child's columns lead its key or one of its indexes, so the
// restriction's check can use it.
bool childColumnsIndexed(const Restriction& r) {
    const Table* child = findTable(companyTables(), r.childTable);
    if (!child) {
        return false;
    }
    // Compares from the first column on and in order: columns (A, B) lead for the child columns A
    // or A, B, but not for B alone, because an index can be searched only from its left end.
    const auto leads = [&r](const QStringList& columns) {
        if (columns.size() < r.childColumns.size()) {
            return false;
        }
        for (int i = 0; i < r.childColumns.size(); ++i) {
            if (columns.at(i).compare(r.childColumns.at(i), Qt::CaseInsensitive) != 0) {
                return false;
            }
        }
        return true;
    };
    if (leads(child->primaryKey)) {
        return true;
    }
    for (const Index& index : child->indexes) {
        if (leads(index.columns)) {
            return true;
        }
    }
    return false;
}

// Builds the test whether the child table has a row naming the old parent row. Child and parent
// columns are paired by position, so both lists need the same length and order. A null in the
// parent's column matches no child, because = is not true for null.
QString matchChild(const Restriction& r) {
    QStringList conditions;
    for (int i = 0; i < r.childColumns.size(); ++i) {
        conditions << QStringLiteral("%1 = OLD.%2")
                          .arg(quoteIdentifier(r.childColumns.at(i)),
                               quoteIdentifier(r.parentColumns.at(i)));
    }
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2)")
        .arg(quoteIdentifier(r.childTable), conditions.join(QStringLiteral(" AND ")));
}

}  // namespace

// Returns the statements that keep a parent row from being deleted or renumbered while child rows
// name it. The parent and child tables must exist before they run, so createCompanySchema runs
// them last.
QStringList restrictionSql(const Restriction& r) {
    QStringList statements;
    // Child table and columns make the trigger names distinct when several restrictions share one
    // parent, for example Item_NoDelete_Child_ItemID. The same text names the index, so it must
    // not already be in use for another one.
    const QString suffix = r.childTable + QLatin1Char('_') + r.childColumns.join(QLatin1Char('_'));
    // The triggers search the child table at every delete of a parent row, which without an index
    // means reading the whole table. No second index is made where the key or an existing index
    // already begins with these columns.
    if (r.indexChild && !childColumnsIndexed(r)) {
        statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                          .arg(quoteIdentifier(suffix), quoteIdentifier(r.childTable),
                               quotedList(r.childColumns));
    }
    // ABORT undoes the statement that fired the trigger but leaves the surrounding transaction
    // open, so the caller decides what becomes of the rest. quoteLiteral keeps an apostrophe in
    // the message from ending the SQL string.
    const QString raise = QStringLiteral("SELECT RAISE(ABORT, %1);")
                              .arg(quoteLiteral(db::relatedRecordsText(r.childTable)));
    statements << QStringLiteral("CREATE TRIGGER %1 BEFORE DELETE ON %2 WHEN %3 BEGIN %4 END")
                      .arg(quoteIdentifier(r.parentTable + QStringLiteral("_NoDelete_") + suffix),
                           quoteIdentifier(r.parentTable), matchChild(r), raise);
    QStringList keyChanged;
    for (const QString& col : r.parentColumns) {
        // IS NOT, unlike <>, also gives a plain answer when one side is null, so a change from or
        // to null counts as a change.
        keyChanged << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(quoteIdentifier(col));
    }
    // UPDATE OF fires as soon as a key column is named in the statement, even with its old value.
    // The comparison in WHEN lets such an update pass, so a record can be saved with its key
    // unchanged while child rows exist.
    statements << QStringLiteral(
                      "CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 WHEN (%4) AND %5 BEGIN %6 END")
                      .arg(
                          quoteIdentifier(r.parentTable + QStringLiteral("_NoKeyChange_") + suffix),
                          quotedList(r.parentColumns), quoteIdentifier(r.parentTable),
                          keyChanged.join(QStringLiteral(" OR ")), matchChild(r), raise);
    return statements;
}

// Gives the triggers that belong to a table itself, apart from the restrictions; only Item has
// some, and other tables give an empty list.
QStringList triggerSql(const Table& table) {
    QStringList statements;
    if (table.name == QLatin1String("Item")) {
        // An empty barcode is stored as no barcode, so that it stays out of
        // the unique index as it always did.
        for (const char* when : {"INSERT", "UPDATE OF \"BarcodeNo\""}) {
            const QString event = QString::fromLatin1(when);
            // The UPDATE inside the trigger fires the update trigger in turn, but the barcode is
            // then null, and null = '' is not true, so the chain ends there. The comparison in the
            // WHEN clause thus also prevents endless repetition.
            statements << QStringLiteral(
                              "CREATE TRIGGER %1 AFTER %2 ON \"Item\" WHEN NEW.\"BarcodeNo\" = '' "
                              "BEGIN UPDATE \"Item\" SET \"BarcodeNo\" = NULL WHERE rowid = "
                              "NEW.rowid; END")
                              .arg(
                                  quoteIdentifier(event.startsWith(QLatin1String("INSERT"))
                                                      ? QStringLiteral("Item_EmptyBarcode_Insert")
                                                      : QStringLiteral("Item_EmptyBarcode_Update")),
                                  event);
        }
    }
    return statements;
}

// Meant for an empty database, as the statements have no IF NOT EXISTS and fail on a second run.
// The commit is reached only when every statement has succeeded.
void createCompanySchema(db::Connection& connection) {
    db::TransactionGuard guard(connection);
    for (const Table& table : companyTables()) {
        connection.exec(createTableSql(table));
        for (const QString& sql : createIndexSql(table)) {
            connection.exec(sql);
        }
        for (const QString& sql : triggerSql(table)) {
            connection.exec(sql);
        }
    }
    // The restrictions need a loop of their own after the tables: an index or a trigger can be
    // created only on a table that exists, and a restriction may join any two tables whatever
    // their order in the list. Foreign keys need no such care, since SQLite lets them name a table
    // that is created later.
    for (const Restriction& r : companyRestrictions()) {
        for (const QString& sql : restrictionSql(r)) {
            connection.exec(sql);
        }
    }
    guard.commit();
}

// Writes the rows that a new company file starts with. Run it once, after createCompanySchema; a
// second run would try to insert the same rows again. The document numbers start at 1.
void seedCompany(db::Connection& connection) {
    db::TransactionGuard guard(connection);
    connection.exec(QStringLiteral(
        "INSERT INTO \"Company\" (\"CompNo\", \"IssDocNo\", \"RecDocNo\", \"TrnDocNo\", "
        "\"QuoDocNo\", \"SlsDocNo\", \"DelDocNo\", \"CashDocNo\", \"InvDocNo\", \"PurDocNo\", "
        "\"CNDocNo\", \"DNDocNo\") VALUES ('', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)"));
    connection.exec(QStringLiteral(
        "INSERT INTO \"Preference\" (\"DisplayInventory\", \"DisplayAsset\", \"DisplayService\") "
        "VALUES (1, 1, 1)"));
    // The same constant fills both version columns, so a new file starts with the two in
    // agreement.
    connection.exec(QStringLiteral("INSERT INTO \"Version\" (\"Version\", \"DatabaseVersion\", "
                                   "\"Control\") VALUES (?, ?, 1)"),
                    {kDatabaseVersion, kDatabaseVersion});
    connection.exec(
        QStringLiteral("INSERT INTO \"Contact\" (\"Type\", \"ID\", \"Name\", "
                       "\"PriceSchedule\") VALUES ('I', 'Internal', 'Internal', -1)"));
    // The built-in default location: new document lines take it, and it can
    // never be deleted. A new company's first item gets its stock row here.
    connection.exec(QStringLiteral("INSERT INTO \"Location\" (\"LocID\", \"LocDesc\", "
                                   "\"Default\") VALUES (?, ?, 1)"),
                    {DefaultLocationID, QStringLiteral("Main Location")});
    // Prepared once and used for each report; only the item number and the name change from row to
    // row. The reset before binding is needed because SQLite refuses to bind to a statement that
    // has been run and not reset.
    db::Statement report(
        connection, QStringLiteral("INSERT INTO \"ReportItem\" (\"ItemID\", \"FolderID\", "
                                   "\"Name\", \"Size\", \"ItemType\") VALUES (?, 0, ?, 0, 1)"));
    for (const ReportItemSeed& seed : factoryReports()) {
        report.reset();
        report.bind(1, seed.itemId).bind(2, QString::fromUtf8(seed.name));
        report.exec();
    }
    guard.commit();
}

// Creates tables and indexes only; the system tables get no triggers and no restrictions.
void createSystemSchema(db::Connection& connection) {
    db::TransactionGuard guard(connection);
    for (const Table& table : systemTables()) {
        connection.exec(createTableSql(table));
        for (const QString& sql : createIndexSql(table)) {
            connection.exec(sql);
        }
    }
    guard.commit();
}

namespace {

// Translates a column type into the type name written to the dictionary. The four whole-number
// types become one "Integer". The switch has no default branch, so a compiler can warn when a new
// Type is not handled.
QString dictionaryType(Type type) {
    switch (type) {
        case Type::Text:
            return QStringLiteral("String");
        case Type::Memo:
            return QStringLiteral("Memo");
        case Type::Long:
        case Type::Short:
        case Type::Integer:
        case Type::Counter:
            return QStringLiteral("Integer");
        case Type::Double:
            return QStringLiteral("Float");
        case Type::Currency:
            return QStringLiteral("Currency");
        case Type::YesNo:
            return QStringLiteral("Boolean");
        case Type::Date:
            return QStringLiteral("Date");
        case Type::DateTime:
            return QStringLiteral("DateTime");
        case Type::Binary:
            return QStringLiteral("Blob");
    }
    return QString();
}

// The report designer lists the company file's tables, their fields and
// the joins along which rows name each other.
void fillDataDictionary(db::Connection& connection) {
    // Works from the table descriptions and never opens a company file, so the dictionary matches
    // the schema that this program creates. The system tables must exist already.
    db::TransactionGuard guard(connection);
    db::Statement table(connection, QStringLiteral("INSERT INTO \"Tables\" (\"TableName\", "
                                                   "\"TableAlias\") VALUES (?, ?)"));
    // Selectable and AutoSearch are constants in the statement and take no parameter number.
    // Parameter 4 is therefore Searchable, 5 Sortable, 6 DataType and 7 Mandatory.
    db::Statement field(connection,
                        QStringLiteral("INSERT INTO \"Fields\" (\"TableName\", \"FieldName\", "
                                       "\"FieldAlias\", \"Selectable\", \"Searchable\", "
                                       "\"Sortable\", \"DataType\", \"AutoSearch\", \"Mandatory\") "
                                       "VALUES (?, ?, ?, 1, ?, ?, ?, 0, ?)"));
    for (const Table& t : companyTables()) {
        table.reset();
        table.bind(1, t.name).bind(2, t.name).exec();
        for (const Column& c : t.columns) {
            // Memo columns can be searched but not sorted, binary ones neither; the other types
            // allow both.
            const bool plain = c.type != Type::Memo && c.type != Type::Binary;
            field.reset();
            field.bind(1, t.name)
                .bind(2, c.name)
                .bind(3, c.name)
                .bind(4, c.type != Type::Binary)
                .bind(5, plain)
                .bind(6, dictionaryType(c.type))
                .bind(7,
                      t.primaryKey.contains(c.name, Qt::CaseInsensitive) || c.type == Type::Counter)
                .exec();
        }
    }
    db::Statement join(connection,
                       QStringLiteral("INSERT INTO \"Joins\" (\"TableName1\", \"TableName2\", "
                                      "\"JoinType\", \"FieldNames1\", \"FieldNames2\", "
                                      "\"Operators\") VALUES (?, ?, 'INNER', ?, ?, ?)"));
    // Writes one join with the parent's or header's side first. Lists become comma-separated texts
    // of equal length: two columns A and B give "A,B" with the operators "=,=". Fields are paired
    // by position, so f1 and f2 must correspond.
    const auto addJoin = [&join](const QString& t1, const QString& t2, const QStringList& f1,
                                 const QStringList& f2) {
        join.reset();
        join.bind(1, t1)
            .bind(2, t2)
            .bind(3, f1.join(QLatin1Char(',')))
            .bind(4, f2.join(QLatin1Char(',')))
            .bind(5, QStringList(f1.size(), QStringLiteral("=")).join(QLatin1Char(',')))
            .exec();
    };
    for (const Restriction& r : companyRestrictions()) {
        addJoin(r.parentTable, r.childTable, r.parentColumns, r.childColumns);
    }
    for (const Table& t : companyTables()) {
        // Foreign keys are stored with the child table, so the sides are turned round here to put
        // the referenced table first, as with the restrictions above.
        for (const ForeignKey& fk : t.foreignKeys) {
            addJoin(fk.refTable, t.name, fk.refColumns, fk.columns);
        }
    }
    // Every document header with its lines.
    for (const Table& t : companyTables()) {
        if (!t.name.endsWith(QLatin1String("Detail")) || t.name == QLatin1String("BOMDetail")) {
            continue;
        }
        // Cuts off the six letters of "Detail", so a table XDetail belongs to the header X. The
        // join uses the first column of the detail table's key on both sides, so the header must
        // have a column of that name.
        const QString header = t.name.left(t.name.size() - 6);
        const QString key = t.primaryKey.value(0);
        // Leaves out tables whose name merely ends this way, with no header table to match, and
        // those without a primary key, for which value(0) gave an empty text.
        if (findTable(companyTables(), header) && !key.isEmpty()) {
            addJoin(header, t.name, {key}, {key});
        }
    }
    guard.commit();
}

// Builds into a temporary file beside `path` and renames it into place, so
// that a failed build leaves nothing that looks like a finished database.
template <typename Build>
void buildAtomically(const QString& path, Build build) {
    // Refuses before any work is done, so an existing database is never touched.
    if (QFileInfo::exists(path)) {
        throw db::DbError(db::ErrorKind::CannotOpen,
                          QStringLiteral("The file %1 exists already.").arg(path));
    }
    const QString temp = path + QStringLiteral(".building");
    // Clears away what an interrupted earlier build may have left under the temporary name, so
    // that the build starts from nothing.
    QFile::remove(temp);
    try {
        // The connection lives inside the try block on purpose: if a step throws, it is destroyed
        // before the catch block runs, so the file is no longer held open when it is removed.
        db::Connection connection;
        connection.open(temp, db::Connection::OpenMode::CreateNew);
        build(connection);
        // Closed before the rename, so that the finished file is complete and no handle to the
        // temporary name remains.
        connection.close();
    } catch (...) {
        QFile::remove(temp);
        // Passes the original error on unchanged after the clean-up, so the caller sees what
        // really failed.
        throw;
    }
    // QFile::rename does not overwrite. If another file has appeared at `path` in the meantime,
    // the call fails, that file stays and the new one is discarded.
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        throw db::DbError(db::ErrorKind::Other,
                          QStringLiteral("The file %1 could not be written.").arg(path));
    }
}

}  // namespace

// Schema and seed rows are two transactions, but the temporary file makes them one step for the
// outside: if seeding fails, no file with empty tables is left at `path`.
void buildTemplateDatabase(const QString& path) {
    buildAtomically(path, [](db::Connection& c) {
        createCompanySchema(c);
        seedCompany(c);
    });
}

// The order matters, because the dictionary rows go into tables that the first call creates.
void buildSystemDatabase(const QString& path) {
    buildAtomically(path, [](db::Connection& c) {
        createSystemSchema(c);
        fillDataDictionary(c);
    });
}

}  // namespace schema
