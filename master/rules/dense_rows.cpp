/*
 * Generates and runs the upserts that fill the tables holding one row per combination of master
 * records. Two static descriptions, of the dimensions and of the dense tables, drive the SQL; the
 * statements for each dimension are built once and then reused. A write lists the keys of the
 * outer dimension, binds the new record's key and the audit values once, then executes every
 * insert for successive ranges of outer keys. Listing and writing share one transaction.
 */
#include "master/rules/dense_rows.h"

#include "data/exceptions.h"
#include "data/progress.h"
#include "data/schema.h"
#include "platform/db/connection.h"

#include <map>

using db::quoteIdentifier;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A dimension as the statements read it.
struct Dimension {
    TDenseDimension kind;
    QString table;
    // The expressions in DenseTable::values are written with this alias, so the two must change
    // together.
    QString alias;
    QStringList key;
    // Applied whether the dimension is the new record's own or one it is combined with. A contact
    // of Type 'I' therefore gets no rows, even when its key is passed in.
    QString condition;  // which of its rows take part
};

const std::vector<Dimension>& dimensions() {
    static const std::vector<Dimension> d{
        {TDenseDimension::Item, S("Item"), S("i"), {S("ItemID")}, {}},
        {TDenseDimension::Location, S("Location"), S("l"), {S("LocID")}, {}},
        // The internal party of the assemblies is no trading partner.
        {TDenseDimension::Contact,
         S("Contact"),
         S("c"),
         {S("Type"), S("ID")},
         S("c.\"Type\" <> 'I'")},
    };
    return d;
}

const Dimension& dimension(TDenseDimension kind) {
    for (const Dimension& d : dimensions()) {
        if (d.kind == kind) {
            return d;
        }
    }
    throw EValdermok(S("No dense rows belong to this kind of record."));
}

// A dense table: the dimensions it spans, the columns taken from them and
// the unique index of its pairs.
struct DenseTable {
    QString table;
    std::vector<TDenseDimension> spans;
    // An expression may use only the aliases of the dimensions in `spans`, as no others appear in
    // the FROM clause.
    std::vector<std::pair<QString, QString>> values;  // column, expression
    // Becomes the ON CONFLICT target, so it has to name exactly the columns of a unique index on
    // the table.
    QStringList pair;
    bool audit;
};

const std::vector<DenseTable>& denseTables() {
    static const std::vector<DenseTable> t{
        {S("Inventory"),
         {TDenseDimension::Item, TDenseDimension::Location},
         {{S("ItemID"), S("i.\"ItemID\"")},
          {S("LocID"), S("l.\"LocID\"")},
          {S("UOM"), S("i.\"UOM\"")}},
         {S("LocID"), S("ItemID")},
         true},
        {S("PriceSchedule"),
         {TDenseDimension::Item, TDenseDimension::Location, TDenseDimension::Contact},
         {{S("Type"), S("c.\"Type\"")},
          {S("ID"), S("c.\"ID\"")},
          {S("ItemID"), S("i.\"ItemID\"")},
          {S("LocID"), S("l.\"LocID\"")}},
         {S("LocID"), S("ItemID"), S("Type"), S("ID")},
         false},
    };
    return t;
}

const QStringList& auditColumns() {
    static const QStringList a{S("CreatedBy"), S("CreatedAt"), S("ModifiedBy"), S("ModifiedAt")};
    return a;
}

// The dimension the progress steps over for a new record of `kind`: the
// locations of a new item, the items of a new location or contact.
TDenseDimension outerOf(TDenseDimension kind) {
    // The result is always Item or Location, whose keys have one column. That is why taking the
    // first key column of the outer dimension is enough wherever a range is built.
    return kind == TDenseDimension::Item ? TDenseDimension::Location : TDenseDimension::Item;
}

QString parameter(const QString& column) {
    return S(":") + column;
}

// Builds one upsert for `target`. The column list and the select list grow in step, while `sets`
// also covers columns that the insert leaves to their defaults.
QString insertSql(const DenseTable& target, TDenseDimension own, TDenseDimension outer) {
    const schema::Table* table = schema::findTable(schema::companyTables(), target.table);
    if (!table) {
        throw EValdermok(S("The table %1 is not part of the company file.").arg(target.table));
    }
    QStringList columns;
    QStringList selected;
    QStringList sets;
    for (const auto& [column, expression] : target.values) {
        columns << quoteIdentifier(column);
        selected << expression;
        // `excluded` is the value the insert would have stored. The key columns are set too, so a
        // leftover row takes over the new record's spelling of the key.
        sets << S("%1 = excluded.%1").arg(quoteIdentifier(column));
    }
    if (target.audit) {
        for (const QString& column : auditColumns()) {
            columns << quoteIdentifier(column);
            // Columns ending in "By" take the user and the other two take the time. On a conflict
            // the Created pair is overwritten as well, as the row counts as new.
            selected << (column.endsWith(QLatin1String("By")) ? S(":UserID") : S(":Now"));
            sets << S("%1 = excluded.%1").arg(quoteIdentifier(column));
        }
    }
    // Every other column starts over as a new row has it: its default.
    for (const schema::Column& column : table->columns) {
        // Columns already set above are skipped, and so is a counter, which lets a reused row keep
        // its own number.
        const bool written = std::any_of(target.values.begin(), target.values.end(),
                                         [&](const auto& v) { return v.first == column.name; }) ||
                             (target.audit && auditColumns().contains(column.name)) ||
                             column.type == schema::Type::Counter;
        if (!written) {
            // Needed only for a conflict, since a plain insert gets these defaults from the table.
            // A column with no declared default is set to 0.
            sets << S("%1 = %2").arg(quoteIdentifier(column.name),
                                     column.defaultSql.value_or(S("0")));
        }
    }
    QStringList from;
    QStringList where;
    // A dimension that is neither own nor outer gets no key condition and is joined whole: for a
    // new contact, each item in the range is combined with every location.
    for (TDenseDimension kind : target.spans) {
        const Dimension& d = dimension(kind);
        from << S("%1 AS %2").arg(quoteIdentifier(d.table), d.alias);
        if (kind == own) {
            for (const QString& k : d.key) {
                where << S("%1.%2 = %3").arg(d.alias, quoteIdentifier(k), parameter(k));
            }
        } else if (kind == outer) {
            // A run of outer rows, first to last in key order.
            const QString k = quoteIdentifier(d.key.first());
            where << S("%1.%2 >= :OuterFirst AND %1.%2 <= :OuterLast").arg(d.alias, k);
        }
        if (!d.condition.isEmpty()) {
            where << d.condition;
        }
    }
    QStringList pair;
    for (const QString& column : target.pair) {
        pair << quoteIdentifier(column);
    }
    // The own key puts at least one term in the WHERE. SQLite needs that clause here, or it could
    // read ON CONFLICT as the ON of a join.
    return S("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE %5 ON CONFLICT (%6) DO UPDATE SET %7")
        .arg(quoteIdentifier(target.table), columns.join(S(", ")), selected.join(S(", ")),
             from.join(S(", ")), where.join(S(" AND ")), pair.join(S(", ")), sets.join(S(", ")));
}

TDenseRowsSql buildSql(TDenseDimension kind) {
    const Dimension& own = dimension(kind);
    const Dimension& outer = dimension(outerOf(kind));
    TDenseRowsSql sql;
    // The list is sorted by the same column that the inserts compare with :OuterFirst and
    // :OuterLast, so a range covers the keys listed between its two ends.
    const QString key = S("%1.%2").arg(outer.alias, quoteIdentifier(outer.key.first()));
    sql.Outer = S("SELECT %1 FROM %2 AS %3%4 ORDER BY %1")
                    .arg(key, quoteIdentifier(outer.table), outer.alias,
                         outer.condition.isEmpty() ? QString() : S(" WHERE ") + outer.condition);
    for (const QString& k : own.key) {
        sql.KeyParameters << k;
    }
    for (const DenseTable& target : denseTables()) {
        // A new item or location yields two inserts, for Inventory and PriceSchedule; a contact
        // yields only the PriceSchedule one.
        if (std::find(target.spans.begin(), target.spans.end(), kind) != target.spans.end()) {
            sql.Inserts << insertSql(target, kind, outer.kind);
        }
    }
    return sql;
}

}  // namespace

const TDenseRowsSql& DenseRowsSql(TDenseDimension dimension) {
    static const std::map<TDenseDimension, TDenseRowsSql> all{
        {TDenseDimension::Item, buildSql(TDenseDimension::Item)},
        {TDenseDimension::Location, buildSql(TDenseDimension::Location)},
        {TDenseDimension::Contact, buildSql(TDenseDimension::Contact)},
    };
    const auto found = all.find(dimension);
    if (found == all.end()) {
        throw EValdermok(S("No dense rows belong to this kind of record."));
    }
    return found->second;
}

// The new record must already be stored on this connection: the inserts select from its own table
// by `key`, and without that row they would write nothing.
void AddDenseRows(db::Connection& c, TDenseDimension dimension, const QVariantList& key,
                  const QString& userId, const QDateTime& now, TProgress* progress) {
    const TDenseRowsSql& sql = DenseRowsSql(dimension);
    // Checked before anything is bound, because the values are later picked from `key` by the
    // position of their parameter name.
    if (key.size() != sql.KeyParameters.size()) {
        throw EValdermok(S("The key of the new record is incomplete."));
    }
    db::TransactionGuard transaction(c);
    QVariantList outer;
    {
        // Read fully into memory inside its own block, so the query is finished before the writes
        // begin.
        db::Statement rows(c, sql.Outer);
        while (rows.next()) {
            outer << rows.value(0);
        }
    }
    // The audit values and the new key are bound once; each run of outer
    // rows binds its first and last key.
    struct Run {
        db::Statement* statement;
        // Parameter positions count from 1, so 0 means not found yet.
        int first = 0;
        int last = 0;
    };
    std::vector<Run> runs;
    for (const QString& insert : sql.Inserts) {
        Run run{&c.cached(insert)};
        db::Statement& st = *run.statement;
        // Parameters are bound by name because their positions differ between the statements.
        for (int i = 1; i <= st.parameterCount(); ++i) {
            const QString name = st.parameterName(i);
            if (name == QLatin1String("UserID")) {
                st.bind(i, userId);
            } else if (name == QLatin1String("Now")) {
                st.bind(i, now);
            } else if (name == QLatin1String("OuterFirst")) {
                run.first = i;
            } else if (name == QLatin1String("OuterLast")) {
                run.last = i;
            } else if (const qsizetype k = sql.KeyParameters.indexOf(name); k >= 0) {
                st.bind(i, key.at(k));
            }
        }
        runs.push_back(run);
    }
    TProgressScope steps(progress, QString(), int(outer.size()));
    for (qsizetype from = 0; from < outer.size(); from += DenseRowsRun) {
        // The index of the last row in the run, inclusive. With 250 outer rows the runs are 0 to
        // 99, 100 to 199 and 200 to 249; with none the loop is skipped.
        const qsizetype to = std::min(outer.size(), from + DenseRowsRun) - 1;
        for (Run& run : runs) {
            // Only the two range ends change between runs; the other bindings stay from the setup
            // above.
            run.statement->bind(run.first, outer.at(from));
            run.statement->bind(run.last, outer.at(to));
            run.statement->exec();
        }
        // Progress was sized in outer rows, not runs, so a finished run steps once for each row it
        // covered.
        for (qsizetype n = from; n <= to; ++n) {
            steps.StepIt();
        }
    }
    transaction.commit();
}
