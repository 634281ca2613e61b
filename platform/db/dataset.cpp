/*
 * Holds the rows of a SQLite select, or rows handed over by code, and keeps a cursor, an edit
 * buffer and change states over them. rows_ owns the rows, view_ points at those neither deleted
 * nor filtered out, and current_ is a place in view_, not in rows_. Opening prepares the select,
 * derives the fields, reads the rows, builds the view and places the cursor. edit() and insert()
 * fill a buffer that setValue() changes; post() writes it to the file at once or keeps it in the
 * row until updateBatch(). Detail data sets read again when their master's values change, and
 * catchUp() merges later changes of the file.
 */
#include "platform/db/dataset.h"

#include "platform/db/query_control.h"
#include "platform/db/sql_value.h"

#include <sqlite3.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace db {

namespace {

// Table selects put the row id first under this name. A select given as SQL text is searched for
// it too: when its first column bears exactly this name, letter case included, rowIdColumns()
// takes that column as the row id and not as a field.
const QString kRowIdColumn = QStringLiteral("__rowid__");

// fieldIndex_, handlers_ and named parameters are stored under this form, so a look-up in them has
// to pass through here as well; a name in its original spelling would miss its entry.
QString key(const QString& name) {
    return name.toLower();
}

// A value that was not set at all counts the same as a typed null. An insert leaves such columns
// out of its statement, and locate() matches them with nulls alone.
bool isNullValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// The condition that a column still holds the value read, for the WHERE of
// an optimistic write.
// The value a still-holds check compares with: an amount beyond the range
// as the end of the range it shows as, which is what the check makes of
// the stored value (the amount itself may never be bound).
QVariant stillHoldsValue(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<Currency>()) {
        const Currency amount = value.value<Currency>();
        if (amount.isBeyondRange()) {
            return QVariant::fromValue(Currency::fromRaw(amount.shownRaw()));
        }
    }
    return value;
}

// Gives one condition with exactly one parameter, which stillHoldsValue() supplies. IS is used
// because a column read as null has to match the null in the file: with =, comparing null to null
// is not true in SQL and an unchanged row would look stale.
QString stillHoldsCondition(const FieldInfo& field) {
    const QString col = quoteIdentifier(field.originColumn);
    // Money is compared as it was read: a value stored by another program
    // with more decimals must not look changed; nor must one beyond the
    // range of money or a text that is no number, read as the end of the
    // range, so that the user can correct it.
    if (field.type == FieldType::Currency) {
        return QStringLiteral("ShownMoney(%1) IS ?").arg(col);
    }
    // Text columns compare without regard to case, but another user who
    // changed only the letter case still changed the value: compare exactly.
    return col + QStringLiteral(" IS ? COLLATE BINARY");
}

// The rows of a batch share a few statement texts: each is prepared once
// for the connection rather than once a row.
int execPrepared(Connection& connection, const QString& sql, const QVariantList& values) {
    // The statement belongs to the connection, so it is used by reference and not kept. The
    // callers compare the result with 1: a 0, from a row that is gone or a still-holds condition
    // that failed, becomes a StaleRow error.
    Statement& st = connection.cached(sql);
    st.bindAll(values);
    return st.exec();
}

}  // namespace

// Blank parts are dropped: "DocNo; ;Num " gives DocNo and Num. An empty text gives an empty list,
// which buildSelect() takes as no order asked for.
QStringList splitFieldList(const QString& fields) {
    QStringList result;
    for (const QString& part : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty()) {
            result << name;
        }
    }
    return result;
}

QVariant RowRef::value(const QString& field) const {
    const int col = ds_.fieldIndex(field);
    if (col < 0) {
        throw DbError(ErrorKind::Other,
                      QStringLiteral("Field %1 not found in %2.").arg(field, ds_.objectName()));
    }
    return value(col);
}

// index_ is a place in rows_, not in the view, so a row the filter hides can be read as well. The
// stored values are read, not the edit buffer: a filter or visitor does not see what is being
// typed until it is posted.
QVariant RowRef::value(int column) const {
    return ds_.cell(*ds_.rows_.at(index_), column);
}

// A batch change keeps the values as read in `original`; while there is none, the present values
// are the ones read and are given instead.
QVariant RowRef::originalValue(int column) const {
    const auto& row = ds_.rows_.at(index_);
    return row->original ? row->original->get(column, ds_.pool_) : ds_.cell(*row, column);
}

DataSet::DataSet(const QString& name, QObject* parent) : QObject(parent) {
    setObjectName(name);
    registerMetaTypes();
}

DataSet::~DataSet() {
    // Leaves the master's list, so that the master's next refresh does not reach a data set that
    // no longer exists.
    if (master_) {
        auto& list = master_->details_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

// ------------------------------------------------------------ configuration

void DataSet::setConnection(Connection* connection) {
    if (connection_ == connection) {
        return;
    }
    // The rows and a select still pending belong to the old connection, so they go before it is
    // exchanged. The old aboutToClose link is cut as well; otherwise closing the former connection
    // would close a data set that reads from another one by then.
    close();
    QObject::disconnect(closeConnection_);
    connection_ = connection;
    if (connection) {
        closeConnection_ =
            connect(connection, &Connection::aboutToClose, this, [this] { close(); });
    }
}

// The rows come from one of three sources: field definitions with rows in memory, a table, or SQL
// text. Setting one closes the data set and clears table_ and sql_ as needed, since buildSelect()
// prefers a table to SQL text and memory_ keeps load() from the database altogether.
void DataSet::setFieldDefs(std::vector<FieldInfo> fields) {
    close();
    table_.clear();
    sql_.clear();
    fieldDefs_ = std::move(fields);
    memory_ = true;
}

void DataSet::setTableName(const QString& table) {
    close();
    memory_ = false;
    table_ = table;
    sql_.clear();
}

// An order by fields and an order by index name exclude each other: setting one clears the other.
// An open data set keeps the order it has until it is next read, because the order is applied by
// buildSelect().
void DataSet::setIndexFieldNames(const QString& fields) {
    indexFields_ = fields;
    indexName_.clear();
}

void DataSet::setIndexName(const QString& name) {
    indexName_ = name;
    indexFields_.clear();
}

void DataSet::setSql(const QString& sql) {
    close();
    memory_ = false;
    sql_ = sql;
    table_.clear();
}

void DataSet::setParameter(const QString& name, const QVariant& value) {
    QString k = name;
    // Names are kept without their prefix and in lower case, so ":DocNo", "@docno" and "DocNo" all
    // set the same parameter. The value is bound when the select is next prepared; rows already
    // read stay as they are.
    if (k.startsWith(QLatin1Char(':')) || k.startsWith(QLatin1Char('@'))) {
        k.remove(0, 1);
    }
    namedParams_.insert(key(k), value);
}

void DataSet::setParameters(const QVariantList& values) {
    positionalParams_ = values;
}

// For a select given as SQL text this names the table its changes go to and the columns that find
// the row. Set it before opening: setFields() decides at that moment which fields are read-only by
// comparing their table with this one.
void DataSet::setUpdateTable(const QString& table, const QStringList& keyFields) {
    updateTable_ = table;
    updateKeys_ = keyFields;
}

// ---------------------------------------------------------------- lifecycle

void DataSet::requireConnection() const {
    if (!connection_ || !connection_->isOpen()) {
        throw DbError(ErrorKind::Other,
                      QStringLiteral("%1: the database is not connected.").arg(objectName()));
    }
}

void DataSet::requireOpen() const {
    // The state is checked before rows are asked for, so a closed data set raises the error and
    // does not start a read.
    if (state_ == DataSetState::Inactive) {
        throw DbError(ErrorKind::Other,
                      QStringLiteral("%1: cannot perform this operation on a closed data set.")
                          .arg(objectName()));
    }
    ensureRows();
}

// SQL text is used as it stands; master conditions and index order are added to a plain table
// alone. With quoting left out, table Lines linked by DocNo and ordered by Num gives SELECT rowid
// AS __rowid__, * FROM Lines WHERE DocNo = ? ORDER BY Num.
QString DataSet::buildSelect() const {
    if (table_.isEmpty()) {
        return sql_;
    }
    QString sql = QStringLiteral("SELECT rowid AS %1, * FROM %2")
                      .arg(quoteIdentifier(kRowIdColumn), quoteIdentifier(table_));
    if (master_) {
        QStringList conditions;
        // One parameter for each detail field, in the order in which the master values are bound.
        // The plain = is what keeps a detail empty while its master has no row: the values are
        // null then, and nothing equals null.
        for (const QString& f : detailFields_) {
            conditions << quoteIdentifier(f) + QStringLiteral(" = ?");
        }
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
    QStringList order = splitFieldList(indexFields_);
    if (!indexName_.isEmpty()) {
        // The name is tried in three ways: "PrimaryKey" asks for the table's key, then an index of
        // that name is looked up, and if that yields no columns either the name itself is read as
        // a field list such as "DocNo;Num".
        if (indexName_.compare(QLatin1String("PrimaryKey"), Qt::CaseInsensitive) == 0) {
            order = connection_->primaryKey(table_);
        }
        if (order.isEmpty()) {
            order = connection_->indexColumns(table_, indexName_);
        }
        if (order.isEmpty()) {
            order = splitFieldList(indexName_);
        }
    }
    if (!order.isEmpty()) {
        QStringList quoted;
        for (const QString& f : order) {
            quoted << quoteIdentifier(f);
        }
        sql += QStringLiteral(" ORDER BY ") + quoted.join(QStringLiteral(", "));
    } else {
        // Without an ORDER BY, SQLite may return rows in whatever order its plan yields; ordering
        // by row id keeps the order the same from one read to the next.
        sql += QStringLiteral(" ORDER BY rowid");
    }
    return sql;
}

// Skips the first `first` columns, which hold the row id where there is one, so field 0 is the
// first column of data. Needs just the statement, which lets ReadAhead use it on another
// connection.
std::vector<FieldInfo> DataSet::columnsOf(Statement& st, int first) {
    std::vector<FieldInfo> columns;
    for (int c = first; c < st.columnCount(); ++c) {
        FieldInfo f;
        f.name = st.columnName(c);
        const DeclaredType t = st.columnType(c);
        f.type = t.type;
        f.width = t.width;
        f.originTable = st.columnTable(c);
        f.originColumn = st.columnOrigin(c);
        f.displayLabel = f.name;
        columns.push_back(std::move(f));
    }
    return columns;
}

// Takes over the columns of a new read and rebuilds what hangs on them: the name look-ups and
// types_, which runs parallel to fields_ and tells readInto() how to read each column. The old
// fields are set aside first, because their display settings are copied to columns of the same
// name.
void DataSet::setFields(std::vector<FieldInfo> columns) {
    std::vector<FieldInfo> previous = std::move(fields_);
    fields_ = std::move(columns);
    fieldIndex_.clear();
    exactFieldIndex_.clear();
    for (int i = 0; i < int(fields_.size()); ++i) {
        FieldInfo& f = fields_[i];
        if (table_.isEmpty()) {
            // In a select given as SQL text a column can be written if it comes straight from the
            // update table. An expression has no origin column and stays read-only, as does a
            // column joined in from another table.
            f.readOnly = f.originColumn.isEmpty() ||
                         f.originTable.compare(updateTable_, Qt::CaseInsensitive) != 0;
        }
        // Presentation chosen by the code survives a reopen of the same columns.
        for (const FieldInfo& old : previous) {
            if (old.name.compare(f.name, Qt::CaseInsensitive) == 0) {
                f.displayLabel = old.displayLabel;
                f.visible = old.visible;
                f.currency = old.currency;
                break;
            }
        }
        indexField(f.name, i);
    }
    types_.clear();
    for (const FieldInfo& f : fields_) {
        types_.push_back(f.type);
    }
}

// The condition is (tableMode or the named first column), then 1 or 0, as || binds tighter than
// ?:. The result serves both as the number of row id columns and as the place of the first data
// column.
int DataSet::rowIdColumns(Statement& st, bool tableMode) {
    return tableMode || (st.columnCount() > 0 && st.columnName(0) == kRowIdColumn) ? 1 : 0;
}

// rowIdTable_ names the table the row ids belong to, for SQL text by the origin of the first
// column. catchesUpByRows() needs it to look for added and changed rows.
void DataSet::buildFields(Statement& st) {
    hasRowIdColumn_ = rowIdColumns(st, !table_.isEmpty()) > 0;
    rowIdTable_ = !table_.isEmpty() ? table_ : hasRowIdColumn_ ? st.columnTable(0) : QString();
    setFields(columnsOf(st, hasRowIdColumn_ ? 1 : 0));
}

void DataSet::load() {
    // A read still pending from an open on demand is dropped first, since its statement may carry
    // old parameters. A data set in memory then comes out with its fields and no rows; setRows()
    // builds on that. Otherwise the select is prepared anew, so changed parameters and order take
    // effect here.
    rowsPending_ = false;
    pendingRead_.reset();
    if (memory_) {
        fields_ = fieldDefs_;
        fieldIndex_.clear();
        exactFieldIndex_.clear();
        for (int i = 0; i < int(fields_.size()); ++i) {
            indexField(fields_[i].name, i);
        }
        hasRowIdColumn_ = false;
        rows_.clear();
        pool_.clear();
        // Goes up whenever the rows are replaced or emptied as a whole. Endings deferred to a
        // transaction hold bare row pointers, and comparing this number keeps them from touching
        // rows that are gone.
        ++generation_;
        batchAwaitingTransaction_ = false;
        return;
    }
    std::unique_ptr<Statement> st = boundSelect();
    buildFields(*st);
    readRows(*st);
}

// What a select binds, taken from a data set, so that it can be bound as
// well on another thread to a statement of another connection.
struct detail::SelectBinding {
    bool masterTable = false;  // a table bound to its master: every parameter a master value
    QHash<QString, QVariant> named;
    QVariantList positional;
    QStringList detailFields;
    QVariantList masterValues;

    // Goes through the parameters by number, counted from 1. For "A = ? AND B = :b AND C = ?" with
    // the positional values 5 and 6 and b set to 9, it binds 5, 9 and 6: a named parameter uses up
    // no positional value. Where nothing fits, null is bound.
    void bindTo(Statement& st) const {
        int positionalIndex = 0;
        int masterIndex = 0;
        for (int i = 1; i <= st.parameterCount(); ++i) {
            const QString name = st.parameterName(i);
            if (masterTable) {
                st.bind(i, masterValues.value(masterIndex++));
                continue;
            }
            if (name.isEmpty() || name.at(0).isDigit()) {
                st.bind(i, positional.value(positionalIndex++));
                continue;
            }
            const auto found = named.constFind(key(name));
            if (found != named.constEnd()) {
                st.bind(i, found.value());
                continue;
            }
            // A parameter without a value of its own may be named after a detail field and then
            // takes the master value at the same place in the list. Linking master field DocNo to
            // detail field Doc thus fills :doc from the master's DocNo.
            int byName = -1;
            for (int d = 0; d < detailFields.size(); ++d) {
                if (detailFields.at(d).compare(name, Qt::CaseInsensitive) == 0) {
                    byName = d;
                }
            }
            st.bind(i, byName >= 0 ? masterValues.value(byName) : QVariant());
        }
    }
};

detail::SelectBinding DataSet::selectBinding() const {
    return {!table_.isEmpty() && master_, namedParams_, positionalParams_, detailFields_,
            masterValues_};
}

// Needs a master whenever fields are linked; the callers check for one. A closed master counts as
// null in each linked field rather than as an error.
QVariantList DataSet::currentMasterValues() const {
    QVariantList values;
    for (const QString& f : masterFields_) {
        values << (master_->isOpen() ? master_->value(f) : QVariant());
    }
    return values;
}

// Binds masterValues_ as last stored, not as the master stands now, so whoever changes them has to
// do it before calling this. The statement lives on the heap so that open() can keep it until the
// rows are wanted.
std::unique_ptr<Statement> DataSet::boundSelect() const {
    requireConnection();
    auto st = std::make_unique<Statement>(*connection_, buildSelect());
    selectBinding().bindTo(*st);
    return st;
}

namespace {

// The money columns of the statement's row whose amount lies beyond the
// range, by the table and column they come from, added to `notes` once.
void noteColumnsBeyondRange(sqlite3_stmt* handle, int first, const std::vector<FieldType>& types,
                            std::vector<MoneyBeyondRange>& notes) {
    for (int c = 0; c < int(types.size()); ++c) {
        const int col = first + c;
        if (types[c] != FieldType::Currency || sqlite3_column_type(handle, col) == SQLITE_NULL) {
            continue;
        }
        bool beyond = false;
        shownStoredAmount(sqlite3_column_value(handle, col), &beyond);
        if (!beyond) {
            continue;
        }
        const char* table = sqlite3_column_table_name(handle, col);
        const char* origin = sqlite3_column_origin_name(handle, col);
        // A computed column has no table or origin, so it is noted with an empty table and the
        // name the select gives it.
        MoneyBeyondRange note{
            table ? QString::fromUtf8(table) : QString(),
            QString::fromUtf8(origin ? origin : sqlite3_column_name(handle, col))};
        // One note stands for a column, however many rows hold such an amount: a thousand bad rows
        // in one column leave a single note.
        const bool known = std::any_of(notes.begin(), notes.end(), [&](const auto& n) {
            return n.table == note.table && n.column == note.column;
        });
        if (!known) {
            notes.push_back(std::move(note));
        }
    }
}

}  // namespace

// Passing the notes on is a separate step because readInto() may run for a ReadAhead on another
// connection; the notes are collected there and reach this data set's own connection when the rows
// are taken over.
void DataSet::noteBeyondRange(const std::vector<MoneyBeyondRange>& beyond) const {
    if (connection_ != nullptr) {
        for (const MoneyBeyondRange& note : beyond) {
            connection_->noteMoneyBeyondRange(note);
        }
    }
}

void DataSet::readInto(Statement& st, int first, const std::vector<FieldType>& types,
                       ValuePool& pool, std::vector<std::unique_ptr<Row>>& rows,
                       std::vector<std::unique_ptr<Row>>& spare, const QueryControl* control,
                       std::vector<MoneyBeyondRange>& beyond) {
    const int columns = int(types.size());
    // Straight from the statement into the packed rows: no QVariant per value.
    sqlite3_stmt* handle = st.handle();
    while (st.next()) {
        std::unique_ptr<Row> row;
        // A spare row is used again if it has the right number of columns; after a change of
        // columns new rows are made. Its batch state and original values are cleared with it, or a
        // fresh row would carry an old pending change.
        if (!spare.empty() && spare.back()->values.size() == columns) {
            row = std::move(spare.back());
            spare.pop_back();
            row->original.reset();
            row->status = RowStatus::Unchanged;
            row->values.clear();
        } else {
            row = std::make_unique<Row>();
            row->values = RowValues(columns);
        }
        // The closer look at the columns is taken just for rows where reading reports something,
        // so ordinary rows cost nothing extra.
        if (row->values.read(handle, first, types, pool)) {
            noteColumnsBeyondRange(handle, first, types, beyond);
        }
        // Without a row id column the id is 0, which requeryKeepingCurrent() takes as unknown.
        row->rowId = first > 0 ? sqlite3_column_int64(handle, 0) : 0;
        row->stored = true;
        rows.push_back(std::move(row));
        if (control != nullptr) {
            control->check(qint64(rows.size()));
        }
    }
}

void DataSet::readRows(Statement& st) {
    // A data set read again reads about as many rows as it had: their
    // blocks are filled again instead of freeing tens of thousands of rows
    // and asking for as many anew.
    std::vector<std::unique_ptr<Row>> spare = std::move(rows_);
    // A vector that was moved from may hold anything valid, so it is emptied explicitly before it
    // is filled.
    rows_.clear();
    rows_.reserve(spare.size());
    pool_.clear();
    ++generation_;
    batchAwaitingTransaction_ = false;
    markFile();
    std::vector<MoneyBeyondRange> beyond;
    readInto(st, hasRowIdColumn_ ? 1 : 0, types_, pool_, rows_, spare, nullptr, beyond);
    noteBeyondRange(beyond);
}

void DataSet::readPendingRows() {
    // Nobody has seen a row yet, so no reset is sent: the rows are simply
    // there, and the row events of the opening come now.
    rowsPending_ = false;
    // The statement is taken out of the member and the pending mark cleared before reading, so
    // that a filter or an event handler run below finds no read outstanding. The statement then
    // ends with this method.
    const std::unique_ptr<Statement> st = std::move(pendingRead_);
    readRows(*st);
    rebuildView();
    setCurrent(view_.empty() ? -1 : 0, true, true);
    bof_ = true;
}

void DataSet::open() {
    if (isOpen()) {
        return;
    }
    if (!memory_) {
        requireConnection();
    }
    fire(beforeOpen);
    if (master_) {
        // Taken after beforeOpen, whose handler may still move the master, and before the select
        // is bound, which uses these values.
        masterValues_ = currentMasterValues();
    }
    const bool onDemand = readOnDemand_ && !memory_;
    finishOpen(
        [this, onDemand] {
            // On demand, the select is prepared and bound but not stepped: fields and their types
            // are known at once, while the rows wait in the statement for readPendingRows().
            if (onDemand) {
                rows_.clear();
                pool_.clear();
                ++generation_;
                pendingRead_ = boundSelect();
                buildFields(*pendingRead_);
                rowsPending_ = true;
            } else {
                load();
            }
        },
        onDemand);
}

void DataSet::finishOpen(const std::function<void()>& read, bool onDemand) {
    // The state turns to Browse after the read, so a select that fails leaves the data set
    // inactive. The view is built inside the same reset, so that a listener finds the rows and the
    // view agreeing when the reset ends.
    resetSignals([this, &read] {
        read();
        state_ = DataSetState::Browse;
        rebuildView();
    });
    emit stateChanged();
    fire(afterOpen);
    if (rowsPending_) {
        current_ = -1;
        bof_ = eof_ = true;
        return;
    }
    // Reached on demand when the afterOpen handler already asked for a row: readPendingRows() has
    // placed the cursor and sent the row events by then, and doing it again would move the cursor
    // back to the first row.
    if (!onDemand) {
        setCurrent(view_.empty() ? -1 : 0, true, true);
        // setCurrent() clears both end marks when there are rows, so the mark for standing at the
        // start is set after it. The other methods that go to the first row keep the same order.
        bof_ = true;
    }
}

// ------------------------------------------------------------- read ahead

struct ReadAhead::Data {
    // Carries a read to another connection without a reference to the data set. prepareRead()
    // fills in sql, binding and tableMode; read() fills in the rest, which open() then takes over.
    QString sql;
    detail::SelectBinding binding;
    bool tableMode = false;
    int first = 0;  // 1 where the first column is the row id
    QString rowIdTable;
    bool read = false;
    std::vector<FieldInfo> columns;
    std::vector<std::unique_ptr<DataSet::Row>> rows;
    ValuePool pool;
    std::vector<MoneyBeyondRange> beyond;
};

// The constructor, moves and destructor are defined here because unique_ptr has to see the
// complete Data to delete it.
ReadAhead::ReadAhead(std::unique_ptr<Data> data) : d_(std::move(data)) {}
ReadAhead::ReadAhead(ReadAhead&& other) noexcept = default;
ReadAhead& ReadAhead::operator=(ReadAhead&& other) noexcept = default;
ReadAhead::~ReadAhead() = default;

// Can be run again: what an earlier run left is cleared first. `read` turns true as the last step,
// so a run ended by an error leaves a state that open() refuses rather than half of the rows.
void ReadAhead::read(Connection& connection, const QueryControl& control) {
    Data& d = *d_;
    d.read = false;
    d.rows.clear();
    d.pool.clear();
    Statement st(connection, d.sql);
    d.binding.bindTo(st);
    d.first = DataSet::rowIdColumns(st, d.tableMode);
    if (d.first > 0) {
        d.rowIdTable = st.columnTable(0);
    }
    d.columns = DataSet::columnsOf(st, d.first);
    std::vector<FieldType> types;
    for (const FieldInfo& f : d.columns) {
        types.push_back(f.type);
    }
    std::vector<std::unique_ptr<DataSet::Row>> spare;
    d.beyond.clear();
    DataSet::readInto(st, d.first, types, d.pool, d.rows, spare, &control, d.beyond);
    d.read = true;
}

ReadAhead DataSet::prepareRead() const {
    if (memory_) {
        throw DbError(ErrorKind::Other,
                      QStringLiteral("%1 holds its rows in memory only.").arg(objectName()));
    }
    requireConnection();
    auto data = std::make_unique<ReadAhead::Data>();
    data->sql = buildSelect();
    data->binding = selectBinding();
    if (master_) {
        // The data set may be closed, with its stored master values out of date, so the master is
        // asked for the present ones. The select is built from the same settings that open() uses.
        data->binding.masterValues = currentMasterValues();
    }
    data->tableMode = !table_.isEmpty();
    return ReadAhead(std::move(data));
}

void DataSet::open(ReadAhead&& rows) {
    if (!rows.d_ || !rows.d_->read) {
        throw DbError(ErrorKind::Other,
                      QStringLiteral("%1: its rows have not been read.").arg(objectName()));
    }
    // The data moves out here, after the check, so the same ReadAhead cannot be opened twice: the
    // second attempt finds it empty and raises the error above.
    const std::unique_ptr<ReadAhead::Data> d = std::move(rows.d_);
    close();
    fire(beforeOpen);
    // These are the values the rows were read with, though the master may have moved since.
    // masterChanged() compares with them and so can tell that the rows belong to another master
    // row.
    masterValues_ = d->binding.masterValues;
    finishOpen(
        [this, &d] {
            rowsPending_ = false;
            pendingRead_.reset();
            hasRowIdColumn_ = d->first > 0;
            rowIdTable_ = d->rowIdTable;
            // Read on another connection, at a moment this one cannot
            // place: a catch-up reads them again.
            mark_ = FileMark();
            setFields(std::move(d->columns));
            rows_ = std::move(d->rows);
            // The rows find some of their values through the pool they were read with, so rows and
            // pool are taken over together.
            pool_ = std::move(d->pool);
            noteBeyondRange(d->beyond);
            ++generation_;
            batchAwaitingTransaction_ = false;
        },
        false);
}

void DataSet::setRows(std::vector<std::vector<QVariant>> rows) {
    if (!memory_) {
        throw DbError(ErrorKind::Other,
                      QStringLiteral("%1 reads its rows from the database.").arg(objectName()));
    }
    open();
    if (state_ != DataSetState::Browse) {
        cancel();
    }
    resetSignals([&] {
        // Empties the rows and sets up the fields from the definitions; the new rows are then
        // added in the order given.
        load();
        rows_.reserve(rows.size());
        for (std::vector<QVariant>& values : rows) {
            // A row shorter than the fields is filled up with nulls and a longer one is cut: with
            // three fields, two values leave the third null. Values are then brought to the
            // field's type, so that later comparisons meet like with like.
            values.resize(fields_.size());
            for (std::size_t c = 0; c < fields_.size(); ++c) {
                values[c] = coerceToFieldType(values[c], fields_[c].type);
            }
            auto row = std::make_unique<Row>();
            row->values.assign(values, pool_);
            rows_.push_back(std::move(row));
        }
        rebuildView();
    });
    setCurrent(view_.empty() ? -1 : 0, true, true);
    bof_ = true;
}

void DataSet::close() {
    if (state_ == DataSetState::Inactive) {
        return;
    }
    // The handler still sees the rows and the state as they were. An open edit is not posted and
    // pending batch changes are not written by closing: a handler is the last place to save them.
    fire(beforeClose);
    rowsPending_ = false;
    pendingRead_.reset();
    mark_ = FileMark();
    caughtUpAt_.clear();
    resetSignals([this] {
        rows_.clear();
        pool_.clear();
        ++generation_;
        batchAwaitingTransaction_ = false;
        view_.clear();
        buffer_.clear();
        insertedRow_ = nullptr;
        state_ = DataSetState::Inactive;
        current_ = -1;
        bof_ = eof_ = true;
    });
    emit stateChanged();
    // With this data set closed, its open details compute null for their linked fields and read
    // again, so lines of a master row that is gone do not stay on view.
    refreshDetails(true);
}

void DataSet::requery() {
    // Called to raise the error for a closed data set; on an open one it would first ask for rows
    // that are about to be replaced. An edit under way is cancelled, not posted, and batch changes
    // not yet written go with the old rows.
    if (state_ == DataSetState::Inactive) {
        requireOpen();
    }
    if (state_ != DataSetState::Browse) {
        cancel();
    }
    resetSignals([this] {
        load();
        rebuildView();
    });
    setCurrent(view_.empty() ? -1 : 0, true, true);
    bof_ = true;
}

void DataSet::resetSignals(const std::function<void()>& change) {
    // Read once, so that both signals of the pair are sent or neither, even if the change itself
    // switches the controls on or off.
    const bool notify = disabled_ == 0;
    if (notify) {
        emit aboutToReset();
    }
    change();
    if (notify) {
        emit wasReset();
    }
}

// --------------------------------------------------------------- navigation

void DataSet::rebuildView() {
    // view_ holds bare pointers into rows_, so it has to be rebuilt after the rows are replaced.
    // The order of rows_ is kept.
    view_.clear();
    view_.reserve(rows_.size());
    const bool useFilter = filtered_ && filter_;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row* r = rows_[i].get();
        if (r->status == RowStatus::Deleted) {
            continue;
        }
        // A new row still being typed is shown whatever the filter says, since its stored values
        // are empty until it is posted. The filter is applied when the view is built; posting a
        // row does not rebuild it, so an edited row stays on view even if it no longer passes.
        if (useFilter && r != insertedRow_ && !filter_(RowRef(*this, int(i)))) {
            continue;
        }
        view_.push_back(r);
    }
}

// Brings the position into range: in a view of three rows 7 becomes 2 and -1 becomes 0, and an
// empty view gives -1 with both end marks set. It does not end an edit, so callers that leave a
// row run checkBrowseMode() first. Views hear of the move before afterScroll, and the details
// follow last.
void DataSet::setCurrent(int row, bool fireScroll, bool forceDetails) {
    if (view_.empty()) {
        current_ = -1;
        bof_ = eof_ = true;
    } else {
        current_ = std::clamp(row, 0, int(view_.size()) - 1);
        bof_ = eof_ = false;
    }
    if (disabled_ == 0) {
        emit currentRowChanged(current_);
    }
    if (fireScroll) {
        fire(afterScroll);
    }
    refreshDetails(forceDetails);
}

void DataSet::checkBrowseMode() {
    // Leaving a row ends its edit: a new row nobody typed into is dropped
    // (a blank line added by the keyboard and left again), any other is
    // posted. A handler may start editing again after the post (the line
    // buffer sets a quantity of 1); that edit is posted too, so that the
    // buffer is never carried to the row the cursor moves to.
    for (int pass = 0; pass < 4; ++pass) {
        if (state_ == DataSetState::Insert && !insertTouched_) {
            cancel();
        } else if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
            // An error from the post passes straight through: the buffer and the state stay as
            // they are and the caller's move does not take place, so nothing typed is lost.
            post();
        } else {
            return;
        }
    }
    if (state_ != DataSetState::Browse) {
        throw DbError(ErrorKind::Other,
                      QStringLiteral("%1: the row keeps being edited after it was posted.")
                          .arg(objectName()));
    }
}

void DataSet::first() {
    requireOpen();
    checkBrowseMode();
    setCurrent(0);
    bof_ = true;
}

void DataSet::last() {
    requireOpen();
    checkBrowseMode();
    setCurrent(int(view_.size()) - 1);
    eof_ = true;
}

// Gives the position of a new row that was dropped on leaving, or -1. With rows A, new, B and the
// cursor on the new row at 1, dropping it puts B at 1; next() must go to 1, not 2, and prior() to
// 0. The pointer `was` is just compared, as the row may already be deleted.
int DataSet::leaveRow() {
    const int from = current_;
    const Row* was = currentRow();
    checkBrowseMode();
    // The row left was a new one and is gone: the rows after it moved up
    // into its place.
    return was != nullptr && findViewIndex(was) < 0 ? from : -1;
}

void DataSet::next() {
    requireOpen();
    const int dropped = leaveRow();
    const int target = dropped >= 0 ? dropped : current_ + 1;
    if (target >= int(view_.size())) {
        // Passing the last row sets the mark and leaves the cursor where it is, so a loop over the
        // rows ends here without an error.
        eof_ = true;
        return;
    }
    setCurrent(target);
}

void DataSet::prior() {
    requireOpen();
    const int dropped = leaveRow();
    const int target = (dropped >= 0 ? dropped : current_) - 1;
    if (target < 0) {
        bof_ = true;
        return;
    }
    setCurrent(target);
}

bool DataSet::moveTo(int row) {
    requireOpen();
    if (row < 0 || row >= int(view_.size())) {
        return false;
    }
    // Staying on the same row does not end its edit: it is neither posted nor dropped.
    if (row == current_) {
        return true;
    }
    // Found again after the row left is posted or dropped: dropping a new
    // row above it moves it up.
    const Row* target = view_[std::size_t(row)];
    checkBrowseMode();
    const int at = findViewIndex(target);
    if (at < 0) {
        return false;
    }
    setCurrent(at);
    return true;
}

// A bookmark is the address of a row. It survives filtering and sorting into the view, but not a
// new read: readRows() fills the same blocks with other rows, so take a new bookmark after that.
DataSet::Bookmark DataSet::bookmark() const {
    ensureRows();
    return currentRow();
}

bool DataSet::gotoBookmark(Bookmark bookmark) {
    ensureRows();
    for (std::size_t i = 0; i < view_.size(); ++i) {
        if (view_[i] == bookmark) {
            return moveTo(int(i));
        }
    }
    return false;
}

// Gives -1 for a row that is filtered out, deleted or no longer held. The pointer is compared and
// not followed, so it may be one whose row is gone.
int DataSet::findViewIndex(const Row* row) const {
    for (std::size_t i = 0; i < view_.size(); ++i) {
        if (view_[i] == row) {
            return int(i);
        }
    }
    return -1;
}

// -------------------------------------------------------------------- fields

void DataSet::indexField(const QString& name, int index) {
    const QString k = key(name);
    // Where a join yields the same name twice, the first column wins. With "Num" at 0 and "num" at
    // 3, both spellings lead to 0, because the exact look-up takes its answer from the case-blind
    // one.
    if (!fieldIndex_.contains(k)) {
        fieldIndex_.insert(k, index);
    }
    // The name as the file spells it finds the field the case-blind look-up
    // would, without lowering the name first: filters and look-ups ask for
    // a field once a row.
    if (!exactFieldIndex_.contains(name)) {
        exactFieldIndex_.insert(name, fieldIndex_.value(k));
    }
}

int DataSet::fieldIndex(const QString& name) const {
    const auto exact = exactFieldIndex_.constFind(name);
    if (exact != exactFieldIndex_.constEnd()) {
        return exact.value();
    }
    return fieldIndex_.value(key(name), -1);
}

FieldInfo& DataSet::fieldByName(const QString& name) {
    const int i = fieldIndex(name);
    if (i < 0) {
        throw DbError(ErrorKind::Other,
                      QStringLiteral("Field %1 not found in %2.").arg(name, objectName()));
    }
    // The reference points into fields_ and ends with the next open or requery, which replaces the
    // list; display settings made through it are carried over by setFields().
    return fields_[i];
}

void DataSet::setCurrencyFields(const QStringList& names, bool currency) {
    for (const QString& n : names) {
        fieldByName(n).currency = currency;
    }
}

DataSet::Row* DataSet::currentRow() const {
    return current_ >= 0 && current_ < int(view_.size()) ? view_[current_] : nullptr;
}

QVariant DataSet::value(const QString& field) const {
    const int col = fieldIndex(field);
    if (col < 0) {
        throw DbError(ErrorKind::Other,
                      QStringLiteral("Field %1 not found in %2.").arg(field, objectName()));
    }
    return value(col);
}

QVariant DataSet::value(int column) const {
    ensureRows();
    // While a row is edited, the current row is read from the buffer; a handler therefore sees the
    // values just typed, before they are posted. Without a current row the result is an invalid
    // value, which counts as null.
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        return buffer_.at(column);
    }
    const Row* r = currentRow();
    return r ? cell(*r, column) : QVariant();
}

QString DataSet::asString(const QString& field) const {
    const QVariant v = value(field);
    // Money and dates get fixed forms that do not depend on the locale: an amount of 12.5 gives
    // "12.5000", and dates are written as they are in SQL.
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        return v.value<Currency>().toString();
    }
    if (v.typeId() == QMetaType::QDate) {
        return dateToSql(v.toDate());
    }
    if (v.typeId() == QMetaType::QDateTime) {
        return dateTimeToSql(v.toDateTime());
    }
    return v.toString();
}

double DataSet::asDouble(const QString& field) const {
    const QVariant v = value(field);
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        // Gives the amount as shown, so one beyond the range yields the end of the range here and
        // raises nothing; figures that are computed with should come through asCurrency().
        return v.value<Currency>().toDouble();
    }
    return v.toDouble();
}

qint64 DataSet::asInt(const QString& field) const {
    const QVariant v = value(field);
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        // Money loses its decimals toward zero: 2.75 gives 2 and -2.75 gives -2.
        return static_cast<qint64>(v.value<Currency>().toDouble());
    }
    return v.toLongLong();
}

bool DataSet::asBool(const QString& field) const {
    return value(field).toBool();
}

Currency DataSet::asCurrency(const QString& field) const {
    return currencyOf(value(field));
}

QDate DataSet::asDate(const QString& field) const {
    const QVariant v = value(field);
    // A date in a column not declared as one arrives as text and is parsed from its SQL form;
    // other values are left to the variant's own conversion.
    if (v.typeId() == QMetaType::QString) {
        return dateFromSql(v.toString());
    }
    return v.toDate();
}

QDateTime DataSet::asDateTime(const QString& field) const {
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::QString) {
        return dateTimeFromSql(v.toString());
    }
    return v.toDateTime();
}

bool DataSet::isNull(const QString& field) const {
    return isNullValue(value(field));
}

void DataSet::forEachRow(const std::function<void(const RowRef&)>& visit) const {
    // Visits the rows as held, so those hidden by the filter are included, in the order of rows_.
    // The cursor does not move and no scroll events are sent.
    ensureRows();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i]->status != RowStatus::Deleted) {
            visit(RowRef(*this, int(i)));
        }
    }
}

void DataSet::forEachChangedRow(const std::function<void(const RowRef&)>& visit) const {
    ensureRows();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const RowStatus status = rows_[i]->status;
        // The new row still being typed is left out, since its values lie in the buffer and its
        // own are empty. Deleted rows are left out too; forEachPendingRow() visits both.
        if ((status == RowStatus::Modified || status == RowStatus::Inserted) &&
            rows_[i].get() != insertedRow_) {
            visit(RowRef(*this, int(i)));
        }
    }
}

QVariant DataSet::valueAt(int row, int column) const {
    ensureRows();
    // `row` is a place in the view. The current row shows the buffer during an edit, as value()
    // does, so a grid and the edit fields agree.
    if (row == current_ && (state_ == DataSetState::Edit || state_ == DataSetState::Insert)) {
        return buffer_.at(column);
    }
    return cell(*view_.at(row), column);
}

void DataSet::setValue(const QString& field, const QVariant& value) {
    const int col = fieldIndex(field);
    if (col < 0) {
        throw DbError(ErrorKind::Other,
                      QStringLiteral("Field %1 not found in %2.").arg(field, objectName()));
    }
    setValue(col, value);
}

void DataSet::setValue(int column, const QVariant& value) {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) {
        throw DbError(ErrorKind::Other,
                      QStringLiteral("%1 is not in edit or insert mode.").arg(objectName()));
    }
    const FieldInfo& f = fields_.at(column);
    // The buffer holds values of the column's type from here on, which sameStoredValue() and the
    // writing of the row build on.
    buffer_.at(column) = coerceToFieldType(value, f.type);
    // Counts as touched even if the value is the one already there; for a new row this decides
    // whether leaving it posts or drops it.
    insertTouched_ = true;
    // A handler fills in the rest of the row (an item's description, unit,
    // price and amounts): the views hear of the row once it is whole, not
    // once for every field, each time reading the row and its look-ups.
    const auto tellRow = [this] {
        if (--settingValues_ == 0 && disabled_ == 0) {
            emit rowChanged(current_);
        }
    };
    ++settingValues_;
    // A copy is taken, so a handler may be replaced or removed while it runs.
    if (const auto handler = handlers_.value(key(f.name))) {
        try {
            handler(*this, f.name);
        } catch (...) {
            // The counter has to come down on an error as well; left above 0, it would keep
            // rowChanged from being sent for later edits.
            tellRow();
            throw;
        }
    }
    tellRow();
}

// ------------------------------------------------------------------- editing

void DataSet::fire(const Event& event) {
    if (event) {
        event(*this);
    }
}

void DataSet::edit() {
    requireOpen();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        return;
    }
    if (view_.empty()) {
        // An empty view has no row to edit, so a new one is started, and with it the insert events
        // rather than beforeEdit.
        append();
        return;
    }
    fire(beforeEdit);
    // The edit works on a copy and the row keeps its values until post(), which is why cancel()
    // has nothing to restore. A beforeEdit handler that raises an error stops before this and
    // leaves the data set browsing.
    buffer_ = variants(currentRow()->values);
    state_ = DataSetState::Edit;
    emit stateChanged();
}

void DataSet::insert() {
    requireOpen();
    checkBrowseMode();
    fire(beforeInsert);
    const int viewPos = current_ < 0 ? 0 : current_;
    // The place in the view and the place in rows_ differ once rows are hidden. With A, B and C
    // held and B filtered out, the current row C is at 1 in the view and at 2 in rows_; the new
    // row goes before C in both.
    std::size_t storePos = rows_.size();
    if (Row* cur = currentRow()) {
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i].get() == cur) {
                storePos = i;
                break;
            }
        }
    }
    addNewRow(viewPos, storePos);
}

void DataSet::append() {
    requireOpen();
    checkBrowseMode();
    if (view_.empty()) {
        insert();
        return;
    }
    // A new row at the end: insert() puts it before the current row.
    fire(beforeInsert);
    addNewRow(int(view_.size()), rows_.size());
}

// Expects the data set to be browsing and beforeInsert to have been fired. The row joins rows_ and
// the view with empty values, and what is typed stays in the buffer until post(); insertedRow_
// marks it until then for cancel(), the filter and the checks for pending changes.
void DataSet::addNewRow(int viewPos, std::size_t storePos) {
    auto row = std::make_unique<Row>();
    row->values = RowValues(int(fields_.size()));
    row->status = RowStatus::Inserted;
    Row* raw = row.get();
    if (disabled_ == 0) {
        emit aboutToInsertRow(viewPos);
    }
    rows_.insert(rows_.begin() + std::ptrdiff_t(storePos), std::move(row));
    view_.insert(view_.begin() + viewPos, raw);
    insertedRow_ = raw;
    buffer_.assign(fields_.size(), QVariant());
    if (master_) {
        for (int i = 0; i < detailFields_.size(); ++i) {
            const int col = fieldIndex(detailFields_.at(i));
            if (col >= 0) {
                // The linked columns take the master's values, so a new line belongs to the master
                // row it is entered under and is still selected by the next read.
                buffer_[col] = coerceToFieldType(masterValues_.value(i), fields_[col].type);
            }
        }
    }
    // The edit buffer is shown for the current row, so the new row must be
    // current before the models hear of it; otherwise a model reading the
    // rows on rowInserted sees the empty buffer in the old current row.
    current_ = viewPos;
    state_ = DataSetState::Insert;
    if (disabled_ == 0) {
        emit rowInserted(viewPos);
    }
    emit stateChanged();
    // The new row's defaults are in place before anything hears it is current.
    fire(onNewRecord);
    // Defaults set in onNewRecord go through setValue() and leave the mark set. Cleared here, it
    // tells what the user typed from defaults, and a row with nothing but defaults is dropped when
    // left.
    insertTouched_ = false;
    setCurrent(viewPos);
}

bool DataSet::isModified() const {
    if (state_ == DataSetState::Insert) {
        return insertTouched_;
    }
    if (state_ != DataSetState::Edit) {
        return false;
    }
    const Row* r = currentRow();
    for (std::size_t c = 0; c < buffer_.size(); ++c) {
        // The values are compared, so a field changed and then changed back does not count as
        // modified.
        if (!sameStoredValue(buffer_[c], cell(*r, int(c)))) {
            return true;
        }
    }
    return false;
}

void DataSet::deferUntilTransactionEnds(const std::function<void()>& onCommit,
                                        const std::function<void()>& onRollback) {
    // The rows may be gone by then: the data set closed (a connection
    // closes its data sets before it rolls back) or read its rows again.
    QPointer<DataSet> self(this);
    const quint64 generation = generation_;
    // Wraps each ending so that it runs just if the data set still exists and its rows are those
    // of the time of deferring. An empty function is allowed: post() and remove() have nothing to
    // do on commit and pass none.
    const auto guard = [self, generation](const std::function<void()>& f) {
        return [self, generation, f] {
            if (self && f && self->generation_ == generation) {
                f();
            }
        };
    };
    connection_->onCommit(guard(onCommit));
    connection_->onRollback(guard(onRollback));
}

void DataSet::post() {
    requireOpen();
    if (state_ == DataSetState::Browse) {
        return;
    }
    // The buffer is still open here, so the handler can fill in or correct values, or raise an
    // error to refuse the post; the edit then goes on.
    fire(beforePost);
    Row* r = currentRow();
    const bool wasInsert = state_ == DataSetState::Insert;
    // A row in memory just takes the buffer: there is no file to write to and no change to keep
    // pending.
    if (memory_) {
        r->values.assign(buffer_, pool_);
        r->status = RowStatus::Unchanged;
    } else if (lock_ == LockType::Optimistic) {
        // post() starts no transaction of its own, so an open one belongs to a caller who may
        // still roll it back. What was done to the row then has to be undone here too, or the rows
        // would show what the file does not hold.
        const bool foreign = connection_ && connection_->inTransaction();
        if (wasInsert) {
            // Written before the row takes the buffer: if the file refuses it, the row and the
            // edit stand as before. The row is read back afterwards to pick up what the database
            // filled in.
            writeRow(*r, buffer_, true);
            r->values.assign(buffer_, pool_);
            reloadStoredRow(*r);
            r->status = RowStatus::Unchanged;
            if (foreign) {
                // The insert is undone if the caller's transaction rolls back.
                deferUntilTransactionEnds(nullptr, [this, r] {
                    // The row is looked up again by its address, since it may have been removed
                    // since; not found, nothing happens.
                    for (std::size_t i = 0; i < rows_.size(); ++i) {
                        if (rows_[i].get() == r) {
                            const int v = findViewIndex(r);
                            if (v >= 0 && disabled_ == 0) {
                                emit aboutToRemoveRow(v);
                            }
                            if (v >= 0) {
                                view_.erase(view_.begin() + v);
                            }
                            rows_.erase(rows_.begin() + std::ptrdiff_t(i));
                            if (v >= 0 && disabled_ == 0) {
                                emit rowRemoved(v);
                            }
                            setCurrent(current_, false);
                            return;
                        }
                    }
                });
            }
        } else {
            // writeRow() takes the values as read from the row itself, so the buffer replaces them
            // after it and not before. The copy serves the rollback and depends on pool_, which
            // has not been emptied as long as the generation is unchanged.
            const RowValues before = r->values;
            writeRow(*r, buffer_, false);
            r->values.assign(buffer_, pool_);
            if (foreign) {
                deferUntilTransactionEnds(nullptr, [this, r, before] {
                    for (const auto& row : rows_) {
                        if (row.get() == r) {
                            r->values = before;
                            const int v = findViewIndex(r);
                            if (v >= 0 && disabled_ == 0) {
                                emit rowChanged(v);
                            }
                            return;
                        }
                    }
                });
            }
        }
    } else {
        if (!wasInsert && r->status == RowStatus::Unchanged) {
            bool changed = false;
            for (std::size_t c = 0; c < buffer_.size(); ++c) {
                changed = changed || !sameStoredValue(buffer_[c], cell(*r, int(c)));
            }
            if (changed) {
                // The first change keeps the values as read, and later ones leave them alone. With
                // 5 in the file, changed to 7 and then to 9, the original stays 5, and that is
                // what the update checks for. A new row stays Inserted however often it is edited.
                r->original = std::make_unique<RowValues>(r->values);
                r->status = RowStatus::Modified;
            }
        }
        r->values.assign(buffer_, pool_);
    }
    // The edit is over before the signals go out, so listeners read the row's stored values. An
    // afterPost handler may start another edit, which checkBrowseMode() allows for.
    insertedRow_ = nullptr;
    buffer_.clear();
    state_ = DataSetState::Browse;
    emit stateChanged();
    if (disabled_ == 0) {
        emit rowChanged(current_);
    }
    fire(afterPost);
    refreshDetails();
}

void DataSet::cancel() {
    if (state_ == DataSetState::Edit) {
        // The row itself was not changed during the edit, so dropping the buffer brings back its
        // values.
        buffer_.clear();
        state_ = DataSetState::Browse;
        emit stateChanged();
        if (disabled_ == 0) {
            emit rowChanged(current_);
        }
        fire(afterCancel);
        return;
    }
    if (state_ != DataSetState::Insert) {
        return;
    }
    // A cancelled new row leaves both rows_ and the view; it was not written, so the file is not
    // involved.
    Row* r = insertedRow_;
    const int v = findViewIndex(r);
    if (v >= 0 && disabled_ == 0) {
        emit aboutToRemoveRow(v);
    }
    if (v >= 0) {
        view_.erase(view_.begin() + v);
    }
    rows_.erase(
        std::remove_if(rows_.begin(), rows_.end(), [r](const auto& row) { return row.get() == r; }),
        rows_.end());
    // Out of Insert before the models hear of the removal: the row that
    // moved up into the current position must show its own values, not the
    // dropped edit buffer.
    insertedRow_ = nullptr;
    buffer_.clear();
    state_ = DataSetState::Browse;
    if (v >= 0 && disabled_ == 0) {
        emit rowRemoved(v);
    }
    emit stateChanged();
    // The row that moved up becomes current, or the one before it if the last was dropped: from
    // position 2 of three rows the cursor goes to 1.
    setCurrent(v >= int(view_.size()) ? v - 1 : v);
    fire(afterCancel);
}

void DataSet::remove() {
    requireOpen();
    // A new row still being typed is not in the file, so removing it amounts to cancelling it, and
    // the delete events are not fired.
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (state_ == DataSetState::Edit) {
        cancel();
    }
    Row* r = currentRow();
    if (!r) {
        throw DbError(ErrorKind::Other,
                      QStringLiteral("%1: there is no row to delete.").arg(objectName()));
    }
    fire(beforeDelete);
    const int v = current_;
    // The file comes first: if the delete fails there, the error leaves before the view or the
    // rows are touched. A row that is not stored, as in a data set held in memory, needs no
    // statement.
    if (lock_ == LockType::Optimistic) {
        if (r->stored) {
            deleteRow(*r);
        }
    }
    if (disabled_ == 0) {
        emit aboutToRemoveRow(v);
    }
    view_.erase(view_.begin() + v);
    // A batch keeps a row the file holds, marked as deleted and out of the view, until
    // updateBatch() deletes it there or cancelBatch() brings it back. A row not yet in the file is
    // dropped outright, since there is nothing to delete later.
    if (lock_ == LockType::Batch && r->stored) {
        r->status = RowStatus::Deleted;
    } else {
        std::unique_ptr<Row> removed;
        for (auto it = rows_.begin(); it != rows_.end(); ++it) {
            if (it->get() == r) {
                removed = std::move(*it);
                rows_.erase(it);
                break;
            }
        }
        if (lock_ == LockType::Optimistic && connection_ && connection_->inTransaction()) {
            // Kept alive for a possible rollback. A shared pointer is needed because std::function
            // copies what it holds, which a unique_ptr does not allow.
            std::shared_ptr<Row> keep(std::move(removed));
            deferUntilTransactionEnds(nullptr, [this, keep] {
                // The delete did not reach the file: show the row again.
                auto restored = std::make_unique<Row>(
                    Row{keep->values, nullptr, keep->rowId, RowStatus::Unchanged, true});
                resetSignals([&] {
                    rows_.push_back(std::move(restored));
                    rebuildView();
                });
                setCurrent(current_, false);
            });
        }
    }
    if (disabled_ == 0) {
        emit rowRemoved(v);
    }
    setCurrent(v >= int(view_.size()) ? v - 1 : v);
    fire(afterDelete);
}

// -------------------------------------------------------------- writing rows

std::vector<int> DataSet::writableColumns() const {
    std::vector<int> cols;
    for (int c = 0; c < int(fields_.size()); ++c) {
        const FieldInfo& f = fields_[c];
        // A table's columns count by their origin; for SQL text the read-only marks of setFields()
        // decide. The row id is not among the fields and so is not written.
        if (!table_.isEmpty()) {
            if (!f.originColumn.isEmpty()) {
                cols.push_back(c);
            }
        } else if (!f.readOnly) {
            cols.push_back(c);
        }
    }
    return cols;
}

QStringList DataSet::keyColumns() const {
    return updateKeys_;
}

void DataSet::writeRow(Row& row, const std::vector<QVariant>& newValues, bool isInsert) {
    requireConnection();
    const QString target = writeTarget();
    const std::vector<int> cols = writableColumns();
    if (isInsert) {
        QStringList names;
        QStringList marks;
        QVariantList values;
        for (int c : cols) {
            // Null columns are left out so that the table's defaults and counters apply; naming
            // them would store null in their place. reloadStoredRow() brings what the database put
            // there back into the row.
            if (!isNullValue(newValues[c])) {
                names << quoteIdentifier(fields_[c].originColumn);
                marks << QStringLiteral("?");
                values << newValues[c];
            }
        }
        QString sql =
            names.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(target))
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoteIdentifier(target), names.join(QStringLiteral(", ")),
                           marks.join(QStringLiteral(", ")));
        connection_->exec(sql, values);
        // Asked for directly after the insert, before another statement can change it. The new id
        // is what later updates and reloadStoredRow() find the row by.
        row.rowId = connection_->lastInsertId();
        row.stored = true;
        return;
    }
    const std::vector<QVariant> original =
        variants(row.original ? *row.original : row.values);  // values as read
    QStringList sets;
    QVariantList values;
    std::vector<int> changed;
    for (int c : cols) {
        // Just the changed columns are set, so a change another user made to a different column is
        // not overwritten with an old value. If nothing differs, no statement is run and the row
        // cannot turn out stale.
        if (!sameStoredValue(original[c], newValues[c])) {
            changed.push_back(c);
            sets << quoteIdentifier(fields_[c].originColumn) + QStringLiteral(" = ?");
            values << newValues[c];
        }
    }
    if (changed.empty()) {
        return;
    }
    QStringList where;
    // `values` has to follow the order of the parameters in the text: new values first, then those
    // that find the row, then those of the still-holds conditions.
    findRow(row, original, &where, &values);
    std::vector<int> checked;
    // The criteria set how much must be unchanged in the file: the columns being written, all that
    // can be written, or, with neither of these, just that the row is found.
    if (criteria_ == UpdateCriteria::ChangedColumns) {
        checked = changed;
    } else if (criteria_ == UpdateCriteria::AllColumns) {
        checked = cols;
    }
    for (int c : checked) {
        where << stillHoldsCondition(fields_[c]);
        values << stillHoldsValue(original[c]);
    }
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(quoteIdentifier(target), sets.join(QStringLiteral(", ")),
                                 where.join(QStringLiteral(" AND ")));
    // For a quantity changed from 5 to 7, the statement sets it to 7 where the row id fits and the
    // quantity still is 5. Another user's 6 makes it touch no row, and the stale row is reported
    // instead of overwritten.
    if (execPrepared(*connection_, sql, values) != 1) {
        throw DbError(ErrorKind::StaleRow, staleRowText());
    }
}

QString DataSet::writeTarget() const {
    const QString target = table_.isEmpty() ? updateTable_ : table_;
    if (target.isEmpty()) {
        throw DbError(
            ErrorKind::Other,
            QStringLiteral("%1 cannot be updated: it has no base table.").arg(objectName()));
    }
    return target;
}

void DataSet::findRow(const Row& row, const std::vector<QVariant>& original, QStringList* where,
                      QVariantList* values) const {
    if (!table_.isEmpty()) {
        *where << QStringLiteral("rowid = ?");
        *values << row.rowId;
        return;
    }
    for (const QString& k : updateKeys_) {
        // The key is taken from the values as read, because the edit may have changed the key
        // itself and the file still has the old one. A key field the select does not give is bound
        // as null, which matches no row.
        const int c = fieldIndex(k);
        *where << quoteIdentifier(c >= 0 ? fields_[c].originColumn : k) + QStringLiteral(" = ?");
        *values << (c >= 0 ? original[c] : QVariant());
    }
}

void DataSet::deleteRow(Row& row) {
    requireConnection();
    const QString target = writeTarget();
    const std::vector<QVariant> original = variants(row.original ? *row.original : row.values);
    QStringList where;
    QVariantList values;
    findRow(row, original, &where, &values);
    // A delete has no changed columns, so ChangedColumns asks for no more than that the row is
    // found; AllColumns refuses the delete if another user changed any writable column.
    if (criteria_ == UpdateCriteria::AllColumns) {
        for (int c : writableColumns()) {
            where << stillHoldsCondition(fields_[c]);
            values << stillHoldsValue(original[c]);
        }
    }
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2")
                            .arg(quoteIdentifier(target), where.join(QStringLiteral(" AND ")));
    if (execPrepared(*connection_, sql, values) != 1) {
        throw DbError(ErrorKind::StaleRow, staleRowText());
    }
}

void DataSet::reloadStoredRow(Row& row) {
    // Defaults and counters filled by the database come back into the row.
    const QString target = table_.isEmpty() ? updateTable_ : table_;
    Statement st(*connection_,
                 QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoteIdentifier(target)));
    // The row is found by the id its insert gave it. If it is not there, the values written stand
    // as they are.
    st.bind(1, row.rowId);
    if (!st.next()) {
        return;
    }
    for (int c = 0; c < st.columnCount(); ++c) {
        const QString column = st.columnName(c);
        for (int f = 0; f < int(fields_.size()); ++f) {
            const FieldInfo& info = fields_[f];
            const bool fromTarget =
                !table_.isEmpty() || info.originTable.compare(target, Qt::CaseInsensitive) == 0;
            // For SQL text, a column of another table may bear the same name, so the table is
            // compared too. A stored column the select does not show is skipped.
            if (fromTarget && info.originColumn.compare(column, Qt::CaseInsensitive) == 0) {
                row.values.readOne(f, st.handle(), c, info.type, pool_);
            }
        }
    }
}

void DataSet::forEachPendingRow(const std::function<void(const RowRef&)>& visit) const {
    ensureRows();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Includes deleted rows, hidden rows and a new row still being typed, whose values here
        // are empty until it is posted.
        if (rows_[i]->status != RowStatus::Unchanged) {
            visit(RowRef(*this, int(i)));
        }
    }
}

void DataSet::updateBatch() {
    requireOpen();
    if (memory_) {
        throw DbError(
            ErrorKind::Other,
            QStringLiteral("%1 is held in memory only and is never written.").arg(objectName()));
    }
    // An edit still open is posted first, so that it belongs to the batch. If nothing is pending
    // after that, no transaction is started.
    checkBrowseMode();
    if (!hasPendingUpdates()) {
        return;
    }
    requireConnection();
    if (batchAwaitingTransaction_) {
        // Writing the same rows twice in one transaction would insert the
        // new ones again and find the changed ones stale.
        throw DbError(ErrorKind::Other,
                      QStringLiteral("%1: the changes were saved already in the open "
                                     "transaction; they can be saved again once it ends.")
                          .arg(objectName()));
    }
    // What was written, to settle exactly those rows when the transaction
    // commits: a row changed again in the meantime keeps that change pending.
    struct Written {
        Row* row;
        RowStatus status;
        std::vector<QVariant> values;
    };
    // Shared by the two endings rather than copied into each: a batch of a
    // thousand rows holds tens of thousands of values.
    const auto written = std::make_shared<std::vector<Written>>();
    for (const auto& row : rows_) {
        if (row->status != RowStatus::Unchanged) {
            // The values are copied because the row may be edited again before an outer
            // transaction ends; settle() compares with the copy to find out.
            written->push_back({row.get(), row->status, variants(row->values)});
        }
    }
    // Begins a transaction if none is open and otherwise joins the caller's. One it owns is rolled
    // back when the guard goes without a commit, as on an error below.
    TransactionGuard guard(*connection_);
    // Inside the caller's transaction a savepoint keeps the batch all or
    // nothing: a failure takes back this batch's rows and nothing else.
    const bool joined = !guard.ownsTransaction();
    if (joined) {
        connection_->execScript(QStringLiteral("SAVEPOINT dataset_batch"));
    }
    try {
        for (const Written& w : *written) {
            switch (w.status) {
                case RowStatus::Deleted:
                    deleteRow(*w.row);
                    break;
                case RowStatus::Modified:
                    writeRow(*w.row, w.values, false);
                    break;
                case RowStatus::Inserted:
                    writeRow(*w.row, w.values, true);
                    break;
                case RowStatus::Unchanged:
                    break;
            }
        }
        if (joined) {
            connection_->execScript(QStringLiteral("RELEASE dataset_batch"));
        }
    } catch (...) {
        for (auto& row : rows_) {
            // writeRow() has already marked new rows as stored with an id, and those inserts are
            // being undone. Left so, cancelBatch() would keep them as rows of the file, since it
            // drops just new rows that are not stored.
            if (row->status == RowStatus::Inserted) {
                row->stored = false;
                row->rowId = 0;
            }
        }
        // SQLite ends the whole transaction itself on some errors, and the savepoint is gone with
        // it; hence the check.
        if (joined && connection_->inTransaction()) {
            try {
                // ROLLBACK TO undoes the work but leaves the savepoint open, so it is released as
                // well.
                connection_->execScript(
                    QStringLiteral("ROLLBACK TO dataset_batch; RELEASE dataset_batch"));
            } catch (const DbError&) {
                // The caller's rollback takes the rows back all the same.
            }
        }
        throw;
    }
    // Runs once the batch is surely in the file: at once for its own transaction, otherwise at the
    // caller's commit. Until then the rows keep their pending states.
    const auto settle = [this, written] {
        batchAwaitingTransaction_ = false;
        // The rows written that are still shown, found in one pass: a
        // search of every row for each one written grows with their product.
        std::unordered_set<const Row*> present;
        {
            std::unordered_set<const Row*> wanted;
            for (const Written& w : *written) {
                wanted.insert(w.row);
            }
            for (const auto& row : rows_) {
                if (wanted.count(row.get()) != 0) {
                    present.insert(row.get());
                }
            }
        }
        for (const Written& w : *written) {
            if (w.status == RowStatus::Deleted || present.count(w.row) == 0) {
                continue;
            }
            Row& r = *w.row;
            bool changedSince = r.status == RowStatus::Deleted;
            for (std::size_t c = 0; !changedSince && c < w.values.size(); ++c) {
                // A row counts as changed since if its present values differ from those written,
                // or if it was deleted in the meantime; an edit that ended up at the same values
                // does not count.
                changedSince = !sameStoredValue(cell(r, int(c)), w.values[c]);
            }
            if (!changedSince) {
                if (w.status == RowStatus::Inserted) {
                    reloadStoredRow(r);
                }
                r.status = RowStatus::Unchanged;
                r.original.reset();
                continue;
            }
            // The file now holds what was written (with the counter and
            // defaults of a new row); the later change is made against that.
            Row inFile;
            inFile.values.assign(w.values, pool_);
            inFile.rowId = r.rowId;
            if (w.status == RowStatus::Inserted) {
                reloadStoredRow(inFile);
            }
            for (std::size_t c = 0; c < w.values.size(); ++c) {
                // Columns not touched since take what the file holds, the others keep the later
                // change. Written with quantity 5 and no number, then edited to 7 while the file
                // gave number 12, the row ends with 7 and 12, and its original holds 5 and 12.
                if (sameStoredValue(cell(r, int(c)), w.values[c])) {
                    r.values.set(int(c), cell(inFile, int(c)), pool_);
                }
            }
            r.original = std::make_unique<RowValues>(inFile.values);
            r.stored = true;
            // A new row deleted after it was written stays marked as deleted: the file has it now,
            // so the next batch has to delete it there.
            if (r.status != RowStatus::Deleted) {
                r.status = RowStatus::Modified;
            }
        }
        // Deleted rows are out of the view already; one that cancelBatch()
        // brought back meanwhile is shown and stays.
        rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                                   [&written = *written](const auto& r) {
                                       return r->status == RowStatus::Deleted &&
                                              std::any_of(written.begin(), written.end(),
                                                          [&r](const Written& w) {
                                                              return w.row == r.get() &&
                                                                     w.status == RowStatus::Deleted;
                                                          });
                                   }),
                    rows_.end());
    };
    // The opposite ending: the inserts did not reach the file, so the new rows lose their ids and
    // count as not stored. Their states were not settled, so the next updateBatch() writes the
    // same changes again.
    const auto unsettle = [this, written] {
        batchAwaitingTransaction_ = false;
        std::unordered_set<const Row*> inserted;
        for (const Written& w : *written) {
            if (w.status == RowStatus::Inserted) {
                inserted.insert(w.row);
            }
        }
        for (auto& row : rows_) {
            if (inserted.count(row.get()) != 0) {
                row->stored = false;
                row->rowId = 0;
            }
        }
    };
    if (guard.ownsTransaction()) {
        try {
            guard.commit();
        } catch (...) {
            unsettle();  // the guard rolls back: the new rows are not in the file
            throw;
        }
        settle();
    } else {
        // The caller's transaction decides: the edits stay pending until it
        // commits, so a rollback leaves them to be saved or cancelled again.
        batchAwaitingTransaction_ = true;
        deferUntilTransactionEnds(settle, unsettle);
    }
}

void DataSet::cancelBatch() {
    requireOpen();
    // Drops an edit still open, and with it a new row being typed, before the posted changes are
    // taken back.
    cancel();
    resetSignals([this] {
        rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                                   [](const auto& r) {
                                       // A new row already written in a transaction still open is
                                       // kept, since the commit may yet put it in the file.
                                       return r->status == RowStatus::Inserted && !r->stored;
                                   }),
                    rows_.end());
        for (auto& row : rows_) {
            if (row->original) {
                // The values as read return, and with the state cleared below, deleted rows come
                // back into the view when it is rebuilt.
                row->values = *row->original;
                row->original.reset();
            }
            row->status = RowStatus::Unchanged;
        }
        rebuildView();
    });
    setCurrent(current_ < 0 ? 0 : current_);
}

bool DataSet::hasPendingUpdates() const {
    for (const auto& row : rows_) {
        // The new row still being typed does not count until it is posted. Rows not read yet
        // cannot have changes, so they are not asked for.
        if (row->status != RowStatus::Unchanged && row.get() != insertedRow_) {
            return true;
        }
    }
    return false;
}

// --------------------------------------------------------- filter and search

void DataSet::setFilter(Predicate predicate) {
    // Stored even while filtering is off; it takes effect when setFiltered() turns it on. If it is
    // on already, the view is rebuilt and the cursor goes to the first row that passes.
    filter_ = std::move(predicate);
    // Rows still to be read take the filter when they are read.
    if (isOpen() && filtered_ && !rowsPending_) {
        checkBrowseMode();
        resetSignals([this] { rebuildView(); });
        setCurrent(0);
    }
}

void DataSet::setFiltered(bool filtered) {
    // Setting the same state again does nothing, so an open edit is not posted and the cursor
    // stays.
    if (filtered_ == filtered) {
        return;
    }
    filtered_ = filtered;
    if (isOpen() && !rowsPending_) {
        checkBrowseMode();
        resetSignals([this] { rebuildView(); });
        setCurrent(0);
    }
}

void DataSet::clearFilter() {
    filter_ = nullptr;
    setFiltered(false);
}

bool DataSet::locate(const QString& fields, const QVariantList& values, bool partialKey) {
    // Searches the view from its start, whatever row is current, and compares the stored values
    // rather than the edit buffer. If no row fits, the cursor and an open edit are left as they
    // are.
    requireOpen();
    const QStringList names = splitFieldList(fields);
    std::vector<int> cols;
    for (const QString& n : names) {
        const int c = fieldIndex(n);
        if (c < 0) {
            throw DbError(ErrorKind::Other,
                          QStringLiteral("Field %1 not found in %2.").arg(n, objectName()));
        }
        cols.push_back(c);
    }
    std::vector<QVariant> wanted;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        // A value missing from the list counts as null, so its column has to be null for a row to
        // match.
        wanted.push_back(values.value(int(i)));
    }
    for (std::size_t r = 0; r < view_.size(); ++r) {
        bool match = true;
        for (std::size_t i = 0; i < cols.size() && match; ++i) {
            const QVariant have = cell(*view_[r], cols[i]);
            const QVariant& want = wanted[i];
            const FieldType type = fields_[cols[i]].type;
            if (isNullValue(want) || isNullValue(have)) {
                match = isNullValue(want) && isNullValue(have);
            } else if (have.typeId() == QMetaType::QString) {
                const QString h = have.toString();
                const QString w = want.toString();
                // Text is compared without regard to case, and with partialKey the beginning is
                // enough, in each text column and not just the last. DocNo and Name with 3 and
                // "ab" find the first row of document 3 whose name begins with "ab" or "AB".
                match = partialKey ? h.startsWith(w, Qt::CaseInsensitive)
                                   : h.compare(w, Qt::CaseInsensitive) == 0;
            } else {
                // The value sought takes the column's type first, so that a number given as text,
                // for example, is compared as the column holds it.
                match = sameStoredValue(have, coerceToFieldType(want, type));
            }
        }
        if (match) {
            const Row* found = view_[r];
            // Leaving the row may post or drop it and shift the others, so the match is looked up
            // again before the cursor moves.
            checkBrowseMode();
            const int at = findViewIndex(found);
            if (at < 0) {
                return false;
            }
            setCurrent(at);
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------- catching up

namespace {

// What tells whether a file changed: SQLite's count of the commits other
// connections made to it, as this connection last saw it, and the rows
// this connection itself changed.
struct FileStamp {
    qint64 dataVersion = 0;
    qint64 changes = 0;
};

FileStamp fileStamp(Connection& connection) {
    Statement& st = connection.cached(QStringLiteral("PRAGMA data_version"));
    FileStamp stamp;
    if (st.next()) {
        stamp.dataVersion = sqlite3_column_int64(st.handle(), 0);
    }
    // Not left stepped: it would hold a read of the file open.
    st.reset();
    stamp.changes = sqlite3_total_changes64(connection.handle());
    return stamp;
}

// A column's value as stored, text as text: the times of change are
// compared as the file holds them, whatever their declared type makes of
// them.
QVariant storedText(Statement& st, int column) {
    sqlite3_stmt* handle = st.handle();
    if (sqlite3_column_type(handle, column) == SQLITE_NULL) {
        return QVariant();
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(handle, column)),
                             sqlite3_column_bytes(handle, column));
}

bool later(const QVariant& time, const QVariant& than) {
    // Compares as text, which gives the order in time just for a form that sorts that way, such as
    // year, month, day and time with fixed widths. Null counts as earlier than any time.
    return !isNullValue(time) && (isNullValue(than) || time.toString() > than.toString());
}

// Row ids asked for at once: SQLite takes some 32,000 parameters to a
// statement.
constexpr std::size_t kRowIdsAtOnce = 8000;

}  // namespace

bool DataSet::catchesUpByRows() const {
    // Merging by rows needs a row id for each row, the table it belongs to, and the time-of-change
    // column in that table. Lacking one of these, catchUp() reads everything again.
    return !catchUpField_.isEmpty() && hasRowIdColumn_ && !rowIdTable_.isEmpty() &&
           connection_ != nullptr && connection_->columnExists(rowIdTable_, catchUpField_);
}

void DataSet::markFile() {
    // Starts as unknown, and the new mark is stored once it is complete. If a query here fails,
    // the mark stays unknown and the next catchUp() treats the file as changed.
    mark_ = FileMark();
    caughtUpAt_.clear();
    if (memory_ || connection_ == nullptr || !connection_->isOpen()) {
        return;
    }
    try {
        FileMark mark;
        const FileStamp stamp = fileStamp(*connection_);
        mark.dataVersion = stamp.dataVersion;
        mark.changes = stamp.changes;
        mark.known = true;
        // Taken before the rows are read: a row another workstation adds
        // or changes meanwhile is looked at again by the next catch-up,
        // which finds it held and reads it in place.
        if (catchesUpByRows()) {
            Statement st(*connection_,
                         QStringLiteral("SELECT count(*), max(rowid), max(%2) FROM %1")
                             .arg(quoteIdentifier(rowIdTable_), quoteIdentifier(catchUpField_)));
            if (st.next()) {
                mark.count = sqlite3_column_int64(st.handle(), 0);
                // An empty table gives null here, which reads as 0, so the next catch-up finds
                // rows with ids above 0 as added.
                mark.maxRowId = sqlite3_column_int64(st.handle(), 1);
                mark.changedAt = storedText(st, 2);
                mark.rows = true;
            }
        }
        mark_ = mark;
    } catch (const DbError&) {
        // Not told what the file was: a catch-up reads the rows again.
    }
}

bool DataSet::catchUp(bool everything) {
    // Leaves the rows alone while they are being edited, not yet read, or part of a transaction
    // still open. The result tells whether rows were taken in, not whether the file changed.
    if (memory_ || state_ != DataSetState::Browse || rowsPending_ || connection_ == nullptr ||
        !connection_->isOpen() || connection_->inTransaction() || batchAwaitingTransaction_) {
        return false;
    }
    // Taken before the file is read, as when the rows were read.
    const FileStamp now = fileStamp(*connection_);
    const bool fileChanged =
        !mark_.known || mark_.dataVersion != now.dataVersion || mark_.changes != now.changes;
    // A catch-up that looked just for added rows leaves changesPending set. A later one with
    // `everything` then goes on to the changed rows even though the file is the same since.
    if (!fileChanged && !(everything && mark_.changesPending)) {
        return false;
    }
    // Rows changed here and not yet written are not put over.
    if (hasPendingUpdates()) {
        return false;
    }
    if (!mark_.rows || !catchesUpByRows()) {
        requeryKeepingCurrent();
        return true;
    }
    const bool changed = catchUpRows(fileChanged, everything);
    // The stamp from before the read is kept, so that a change made while reading makes the next
    // catch-up look again.
    mark_.dataVersion = now.dataVersion;
    mark_.changes = now.changes;
    return changed;
}

bool DataSet::catchUpRows(bool added, bool changes) {
    Connection& c = *connection_;
    const QString table = quoteIdentifier(rowIdTable_);
    const QString changedAt = quoteIdentifier(catchUpField_);
    FileMark mark = mark_;
    // The rows up to this id were read before; those beyond are new.
    const qint64 readUpTo = mark_.maxRowId;
    // The rows to read, with the time of change the file has for each.
    std::vector<std::pair<qint64, QVariant>> touched;
    bool someGone = false;
    if (added) {
        // The rows added since: a larger row id, found by it at once.
        const qint64 count =
            c.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
        Statement st(
            c, QStringLiteral("SELECT rowid, %2 FROM %1 WHERE rowid > ?").arg(table, changedAt));
        st.bind(1, readUpTo);
        while (st.next()) {
            touched.emplace_back(sqlite3_column_int64(st.handle(), 0), storedText(st, 1));
            mark.maxRowId = std::max(mark.maxRowId, touched.back().first);
        }
        // Fewer rows than the ones read and the ones added: some went.
        someGone = count != mark_.count + qint64(touched.size());
        mark.count = count;
        mark.changesPending = !changes;
    }
    if (changes) {
        // The rows changed since: changed no earlier than the latest change
        // looked at (a change within the same second is not missed). Every
        // row of the table is looked at for it.
        const bool noneChanged = isNullValue(mark_.changedAt);
        Statement st(
            c, QStringLiteral("SELECT rowid, %2 FROM %1 WHERE rowid <= ? AND %2 %3")
                   .arg(table, changedAt,
                        noneChanged ? QStringLiteral("IS NOT NULL") : QStringLiteral(">= ?")));
        st.bind(1, readUpTo);
        if (!noneChanged) {
            st.bind(2, mark_.changedAt);
        }
        while (st.next()) {
            const qint64 id = sqlite3_column_int64(st.handle(), 0);
            const QVariant at = storedText(st, 1);
            if (later(at, mark.changedAt)) {
                mark.changedAt = at;
            }
            // A row a catch-up read with the time of change the file has
            // for it now was read since that change. (Only a second change
            // of it within the same second, after it was read, would go
            // unseen until its next change.)
            const auto seen = caughtUpAt_.find(id);
            if (seen == caughtUpAt_.end() || seen->second != at.toString()) {
                touched.emplace_back(id, at);
            }
        }
        mark.changesPending = false;
    }

    // The rows' ids tell which went.
    std::unordered_set<qint64> inFile;
    if (someGone) {
        // Runs the data set's own select, not a plain look at the table, so a row counts as
        // present if its conditions still let it through.
        Statement st(c, QStringLiteral("SELECT %1 FROM (%2)")
                            .arg(quoteIdentifier(kRowIdColumn), buildSelect()));
        selectBinding().bindTo(st);
        while (st.next()) {
            inFile.insert(sqlite3_column_int64(st.handle(), 0));
        }
    }

    // The rows touched as the data set shows them: its select narrowed to
    // their row ids, SQLite finding each by its id.
    std::vector<qint64> ids;
    ids.reserve(touched.size());
    for (const auto& row : touched) {
        ids.push_back(row.first);
    }
    std::vector<std::unique_ptr<Row>> fetched;
    // Goes in portions: 20,000 ids take three statements, for 8,000, 8,000 and 4,000 rows.
    for (std::size_t from = 0; from < ids.size(); from += kRowIdsAtOnce) {
        const std::size_t n = std::min(kRowIdsAtOnce, ids.size() - from);
        QStringList marks;
        for (std::size_t i = 0; i < n; ++i) {
            marks << QStringLiteral("?");
        }
        const QString where = QStringLiteral("%1 IN (%2)")
                                  .arg(quoteIdentifier(kRowIdColumn), marks.join(QLatin1Char(',')));
        Statement st = narrowedSelect(where);
        // The select's own parameters are numbered first. If it has one and three ids are asked
        // for, the statement has four; `own` is 1, and the ids go to 2, 3 and 4.
        const int own = st.parameterCount() - int(n);
        for (std::size_t i = 0; i < n; ++i) {
            st.bind(own + 1 + int(i), ids[from + i]);
        }
        readNarrowed(st, fetched);
    }
    for (const auto& [id, at] : touched) {
        caughtUpAt_[id] = at.toString();
    }
    const bool changed = takeRows(std::move(fetched), ids, someGone ? &inFile : nullptr);
    // Stored after the rows were taken over: if a statement above fails, the old mark stands and
    // the next catch-up covers the same ground again.
    mark_ = mark;
    return changed;
}

Statement DataSet::narrowedSelect(const QString& condition) const {
    // The select is wrapped as a subquery, so the condition can use the row id's name and no
    // knowledge of the select's own WHERE or ORDER BY is needed.
    Statement st(*connection_,
                 QStringLiteral("SELECT * FROM (%1) WHERE %2").arg(buildSelect(), condition));
    // The select's own parameters come first; the condition's after them,
    // bound by the caller.
    selectBinding().bindTo(st);
    return st;
}

void DataSet::readNarrowed(Statement& st, std::vector<std::unique_ptr<Row>>& into) {
    std::vector<std::unique_ptr<Row>> spare;
    std::vector<MoneyBeyondRange> beyond;
    // The 1 skips the row id column, which is there because catchesUpByRows() requires it. The
    // values go into the data set's own pool, so the rows can be moved straight into rows_.
    readInto(st, 1, types_, pool_, into, spare, nullptr, beyond);
    noteBeyondRange(beyond);
}

bool DataSet::takeRows(std::vector<std::unique_ptr<Row>> fetched, const std::vector<qint64>& read,
                       const std::unordered_set<qint64>* inFile) {
    // The rows held that were read, and those gone from the file.
    const std::unordered_set<qint64> asked(read.begin(), read.end());
    std::unordered_map<qint64, std::size_t> held;  // row id -> place among the rows
    std::vector<std::size_t> gone;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& r = *rows_[i];
        // A row that is not in the file has no id to be found by and is not judged gone.
        if (!r.stored) {
            continue;
        }
        if (asked.count(r.rowId) != 0) {
            held.emplace(r.rowId, i);
        } else if (inFile != nullptr && inFile->count(r.rowId) == 0) {
            gone.push_back(i);
        }
    }

    // Kept to find the cursor's row again afterwards. It is compared and not followed, as the row
    // may be erased below.
    const Row* current = currentRow();
    bool changed = false;
    std::vector<std::unique_ptr<Row>> fresh;
    std::unordered_set<qint64> answered;
    for (std::unique_ptr<Row>& row : fetched) {
        answered.insert(row->rowId);
        const auto at = held.find(row->rowId);
        if (at == held.end()) {
            fresh.push_back(std::move(row));
        } else {
            // The call stands before the ||, so it runs for each row; the other way round, the
            // first change would keep the following rows from being replaced.
            changed = replaceRow(*rows_[at->second], std::move(row), at->second) || changed;
        }
    }
    // Read and no longer shown by the select (its condition no longer
    // holds for them): gone as well.
    for (const qint64 id : read) {
        const auto h = held.find(id);
        if (h != held.end() && answered.count(id) == 0) {
            gone.push_back(h->second);
        }
    }

    if (!gone.empty()) {
        // Two searches filled the list, so it is put in order for removing from the end, and a
        // place listed twice is reduced to one: erased twice, it would take a neighbour with it.
        std::sort(gone.begin(), gone.end());
        gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
        // From the last, so that the places of the others stay.
        for (auto at = gone.rbegin(); at != gone.rend(); ++at) {
            const Row* r = rows_[*at].get();
            const int v = findViewIndex(r);
            if (v >= 0) {
                if (disabled_ == 0) {
                    emit aboutToRemoveRow(v);
                }
                view_.erase(view_.begin() + v);
                if (disabled_ == 0) {
                    emit rowRemoved(v);
                }
            }
            rows_.erase(rows_.begin() + std::ptrdiff_t(*at));
        }
        changed = true;
    }

    if (!fresh.empty()) {
        std::vector<Row*> shown;
        for (std::unique_ptr<Row>& row : fresh) {
            // Added rows go to the end, whatever order the select asks for; they take their proper
            // place at the next full read. Those the filter hides are held but not shown.
            rows_.push_back(std::move(row));
            if (passesFilter(rows_.size() - 1)) {
                shown.push_back(rows_.back().get());
            }
        }
        if (!shown.empty()) {
            const int first = int(view_.size());
            const int last = first + int(shown.size()) - 1;
            if (disabled_ == 0) {
                emit aboutToInsertRows(first, last);
            }
            view_.insert(view_.end(), shown.begin(), shown.end());
            if (disabled_ == 0) {
                emit rowsInserted(first, last);
            }
        }
        changed = true;
    }

    if (changed) {
        // The current row stays current where it is now; gone, the row at
        // its place is.
        const int at = current != nullptr ? findViewIndex(current) : -1;
        if (at >= 0) {
            // With the cursor on row 5 and two rows above it gone, it is now at 3. The views are
            // told the new position, but afterScroll is not fired, as the row is the same.
            if (at != current_) {
                current_ = at;
                if (disabled_ == 0) {
                    emit currentRowChanged(current_);
                }
            }
        } else {
            setCurrent(std::max(current_, 0));
        }
    }
    return changed;
}

bool DataSet::passesFilter(std::size_t storeIndex) const {
    // The same test as in rebuildView(): without an active filter a row passes.
    return !(filtered_ && filter_) || filter_(RowRef(*this, int(storeIndex)));
}

bool DataSet::replaceRow(Row& row, std::unique_ptr<Row> now, std::size_t storeIndex) {
    bool same = true;
    for (int c = 0; same && c < int(fields_.size()); ++c) {
        same = sameStoredValue(cell(row, c), cell(*now, c));
    }
    // An unchanged row sends no signal, so a row read again to be sure costs the views nothing.
    if (same) {
        return false;
    }
    const int was = findViewIndex(&row);
    // The values move into the row already held, so that the pointers to it in the view and in
    // bookmarks stay good. The catch-up starts just when no changes are pending, so clearing the
    // original loses nothing.
    row.values = std::move(now->values);
    row.original.reset();
    row.status = RowStatus::Unchanged;
    const bool shown = passesFilter(storeIndex);
    if (was >= 0 && shown) {
        if (disabled_ == 0) {
            emit rowChanged(was);
        }
    } else if (was >= 0) {
        if (disabled_ == 0) {
            emit aboutToRemoveRow(was);
        }
        view_.erase(view_.begin() + was);
        if (disabled_ == 0) {
            emit rowRemoved(was);
        }
    } else if (shown) {
        // Shown now: among the visible rows in the order they are held.
        int at = 0;
        for (std::size_t i = 0; i < storeIndex; ++i) {
            if (at < int(view_.size()) && view_[std::size_t(at)] == rows_[i].get()) {
                ++at;
            }
        }
        if (disabled_ == 0) {
            emit aboutToInsertRow(at);
        }
        view_.insert(view_.begin() + at, &row);
        if (disabled_ == 0) {
            emit rowInserted(at);
        }
    }
    return true;
}

void DataSet::requeryKeepingCurrent() {
    const Row* r = currentRow();
    // The id and the position are noted instead of the pointer, because the read may put another
    // row into the same block.
    const qint64 id = r != nullptr && hasRowIdColumn_ ? r->rowId : 0;
    const int at = current_;
    requery();
    if (view_.empty()) {
        return;
    }
    if (id != 0) {
        for (std::size_t i = 0; i < view_.size(); ++i) {
            if (view_[i]->rowId == id) {
                moveTo(int(i));
                return;
            }
        }
    }
    // Without an id, or with the row gone, the cursor goes to the same position or the last row:
    // from 9, with six rows left, it goes to 5.
    moveTo(std::clamp(at, 0, int(view_.size()) - 1));
}

// ------------------------------------------------------------- master-detail

void DataSet::setMaster(DataSet* master, const QString& masterFields, const QString& detailFields) {
    // An earlier link is undone first, so the data set stands in one master's list at a time. The
    // two field lists pair up by position: the first master field gives the value for the first
    // detail field.
    clearMaster();
    master_ = master;
    masterFields_ = splitFieldList(masterFields);
    detailFields_ = splitFieldList(detailFields);
    if (master) {
        master->details_.push_back(this);
    }
    if (isOpen()) {
        masterChanged(true);
    }
}

void DataSet::clearMaster() {
    if (master_) {
        auto& list = master_->details_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    master_ = nullptr;
    masterFields_.clear();
    detailFields_.clear();
    masterValues_.clear();
}

void DataSet::refreshDetails(bool force) {
    if (details_.empty()) {
        return;
    }
    if (disabled_ > 0) {
        // While the controls are disabled the refresh is just noted, so moving the master through
        // many rows reads the details once, in enableControls().
        detailRefreshPending_ = true;
        return;
    }
    // Goes over a copy, since handlers run by a detail may link or unlink data sets and change the
    // list meanwhile.
    const auto details = details_;
    for (const auto& d : details) {
        if (d && d->isOpen()) {
            d->masterChanged(force);
        }
    }
}

void DataSet::masterChanged(bool force) {
    QVariantList values;
    for (const QString& f : masterFields_) {
        // A closed or empty master gives nulls, which leaves a linked table without rows. While
        // the master is being edited, its values come from the edit buffer.
        values << (master_ && master_->isOpen() && !master_->isEmpty() ? master_->value(f)
                                                                       : QVariant());
    }
    bool same = values.size() == masterValues_.size();
    for (int i = 0; same && i < values.size(); ++i) {
        same = sameStoredValue(values[i], masterValues_[i]);
    }
    // Moving between master rows with the same linked values costs no read; `force` asks for one
    // regardless, as when the master was read again.
    if (same && !force) {
        return;
    }
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        // The edit belongs to the former master row and is dropped, not posted.
        cancel();
    }
    // Has to be set before load(), which binds the select from these values; new rows take them
    // over as well.
    masterValues_ = values;
    resetSignals([this] {
        load();
        rebuildView();
    });
    setCurrent(view_.empty() ? -1 : 0);
}

// ------------------------------------------------------------------ handlers

void DataSet::setFieldHandler(const QString& field, FieldHandler handler) {
    // A field has one handler, and setting another replaces it. An empty one removes the entry,
    // which lets FieldHandlerDetach restore a field that had none.
    if (handler) {
        handlers_.insert(key(field), std::move(handler));
    } else {
        handlers_.remove(key(field));
    }
}

DataSet::FieldHandler DataSet::fieldHandler(const QString& field) const {
    return handlers_.value(key(field));
}

void DataSet::disableControls() {
    // Counted, so that calls can be nested; the signals about rows resume at the last
    // enableControls().
    ++disabled_;
}

void DataSet::enableControls() {
    if (disabled_ == 0) {
        return;
    }
    if (--disabled_ == 0) {
        // Row changes were not reported in the meantime, so the views are told to read everything
        // anew and then where the cursor stands. Details that waited are read after that.
        emit aboutToReset();
        emit wasReset();
        emit currentRowChanged(current_);
        if (detailRefreshPending_) {
            detailRefreshPending_ = false;
            refreshDetails(true);
        }
    }
}

// While this object lives, setValue() on these fields runs no handler. The data set has to outlive
// it. List a field once: a second entry would save the handler as empty, and restoring in order
// would end with none.
FieldHandlerDetach::FieldHandlerDetach(DataSet& dataSet, const QStringList& fields) : ds_(dataSet) {
    for (const QString& f : fields) {
        saved_.emplace_back(f, ds_.fieldHandler(f));
        ds_.clearFieldHandler(f);
    }
}

// Runs on an error too, so the handlers return however the block is left. What was set for these
// fields in between is replaced.
FieldHandlerDetach::~FieldHandlerDetach() {
    for (auto& [field, handler] : saved_) {
        ds_.setFieldHandler(field, handler);
    }
}

}  // namespace db
