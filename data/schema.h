#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace db {
class Connection;
}

// The company file, the template and the system database, defined once.
// Every table, column, key, index and relation is described here as data;
// the DDL, the template and system databases built at compile time and the
// data dictionary of the report designer are all derived from it.
namespace schema {

// Column kinds of the data model, named after the types the tables were
// first defined with.
enum class Type {
    Text,      // TEXT(n): case-insensitive, at most n characters
    Memo,      // long text
    Long,      // 32-bit integer
    Short,     // 16-bit integer
    Integer,   // whole number of open width
    Counter,   // number handed out by the database, never twice
    Double,    // quantities and unit factors
    Currency,  // money, costs, prices, discounts and tax rates: four decimals
    YesNo,     // 0 or 1
    Date,      // 'YYYY-MM-DD'
    DateTime,  // 'YYYY-MM-DD HH:MM:SS'
    Binary     // pictures and report layouts
};

struct Column {
    QString name;
    Type type = Type::Text;
    int width = 0;                      // Text only
    std::optional<QString> defaultSql;  // replaces the kind's usual default
};

struct Index {
    QString name;  // as the table's users know it; stored as <table>_<name>
    QStringList columns;
    bool unique = false;
    QString where;  // partial index condition, empty for none
};

struct ForeignKey {
    QString name;
    QStringList columns;
    QString refTable;
    QStringList refColumns;
    bool cascadeUpdate = false;
    bool cascadeDelete = false;
};

struct Table {
    QString name;
    std::vector<Column> columns;
    QStringList primaryKey;  // empty: the table has no declared key
    std::vector<Index> indexes;
    std::vector<ForeignKey> foreignKeys;

    const Column* column(const QString& name) const;
    QStringList columnNames() const;
};

// A master row that other rows still name cannot be deleted, nor its key
// changed. Document and lot rows may hold an empty contact or location,
// which a declared foreign key would refuse, so the refusal is a trigger
// on the master side only.
struct Restriction {
    QString parentTable;
    QStringList parentColumns;
    QString childTable;
    QStringList childColumns;
    bool indexChild = true;  // give the child columns an index for the check
};

const std::vector<Table>& companyTables();
const std::vector<Table>& systemTables();
const std::vector<Restriction>& companyRestrictions();
const Table* findTable(const std::vector<Table>& tables, const QString& name);
// The width of a TEXT(n) column of the company file's `table`: what an
// edit of it may take. 0 for a column of open width or none of that name.
int companyTextWidth(const QString& table, const QString& column);

// Rights of the users table: those of the earlier versions and those that
// version 3.00 added, in column order.
const QStringList& rightsBefore300();
const QStringList& rights300();
QStringList allRights();

// The factory reports of ReportItem: fixed number and template name.
struct ReportItemSeed {
    int itemId;
    const char* name;
};
const std::vector<ReportItemSeed>& factoryReports();

// DDL of one column (as in CREATE TABLE and ALTER TABLE ADD COLUMN).
QString columnDefinition(const Column& column, bool inPrimaryKey = false);
// CREATE TABLE with every column except those in `omit` (older files lack
// some of them).
QString createTableSql(const Table& table, const QStringList& omit = {});
QStringList createIndexSql(const Table& table, const QStringList& omitColumns = {});
QStringList restrictionSql(const Restriction& restriction);
QStringList triggerSql(const Table& table);

// Builds the tables, indexes and triggers of a company file on an open,
// empty database, and its seed rows.
void createCompanySchema(db::Connection& connection);
// The seed rows of a new company file: the company and preference rows,
// the version row, the internal party of the assemblies, the default
// location and the factory report list.
void seedCompany(db::Connection& connection);
void createSystemSchema(db::Connection& connection);

// Makes a new company file (the template) or system database at `path`,
// which must not exist; all or nothing.
void buildTemplateDatabase(const QString& path);
void buildSystemDatabase(const QString& path);

// The key of the default location every new company file brings.
inline const QString DefaultLocationID = QStringLiteral("MAIN");

// Schema version of the files this program makes.
constexpr double kDatabaseVersion = 3.00;

}  // namespace schema
