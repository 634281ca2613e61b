#pragma once

#include "platform/db/connection.h"
#include "platform/db/currency.h"
#include "platform/db/row_values.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace db {

enum class LockType {
    Optimistic,  // a posted row is written at once
    Batch        // edits stay in memory until updateBatch() or cancelBatch()
};

enum class DataSetState { Inactive, Browse, Edit, Insert };

// Which stored values a write checks before it changes a row.
enum class UpdateCriteria {
    ChangedColumns,  // the key and the values read of the columns being written
    AllColumns,      // the key and every value read
    KeyOnly
};

struct FieldInfo {
    QString name;
    FieldType type = FieldType::Unknown;
    int width = 0;         // TEXT(n) width, 0 when unbounded
    QString originTable;   // base table of the column, empty for expressions
    QString originColumn;  // column name in that table
    // Presentation, read by grids and reports.
    QString displayLabel;
    bool visible = true;
    bool currency = false;  // money shown with the currency format
    bool readOnly = false;
};

class DataSet;
class QueryControl;
namespace detail {
struct SelectBinding;
}

// The rows a data set's open() would read, read ahead of it: taken from
// the data set by DataSet::prepareRead() (its select text and parameter
// values as they stand), read by read() on any connection to the same
// file and on any thread, since it touches nothing of the data set, and
// handed to DataSet::open(ReadAhead&&), which opens on them without going
// to the file. For a query whose text comes from the user: the rows are
// read on another thread while the window stays responsive.
class ReadAhead {
  public:
    ReadAhead(ReadAhead&& other) noexcept;
    ReadAhead& operator=(ReadAhead&& other) noexcept;
    ~ReadAhead();

    // Runs the select on `connection` and reads every row, under
    // `control`: it stops when cancelled or past the row bound.
    void read(Connection& connection, const QueryControl& control);

  private:
    friend class DataSet;
    struct Data;
    explicit ReadAhead(std::unique_ptr<Data> data);
    std::unique_ptr<Data> d_;
};

// Raised by an event handler to cancel what the data set was doing, without
// a message: the operation stops and the data set stays as it was.
class Abort : public std::exception {
  public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// Read access to one stored row, for filter predicates.
class RowRef {
  public:
    RowRef(const DataSet& dataSet, int storeIndex) : ds_(dataSet), index_(storeIndex) {}
    QVariant value(const QString& field) const;
    QVariant value(int column) const;
    // The value as read from the file: differs from value() only on a row
    // with a change not yet written.
    QVariant originalValue(int column) const;

  private:
    const DataSet& ds_;
    int index_;
};

// The client-side data set that the modules call a table or a query: a
// whole result read into memory, a current row, edits through an edit
// buffer, optimistic or batch writing, a filter, locate, master-detail
// binding, row events and field-change handlers.
class DataSet : public QObject {
    Q_OBJECT
  public:
    using Event = std::function<void(DataSet&)>;
    using FieldHandler = std::function<void(DataSet&, const QString& field)>;
    using Predicate = std::function<bool(const RowRef&)>;

    explicit DataSet(const QString& name = QString(), QObject* parent = nullptr);
    ~DataSet() override;

    // ----- configuration (set while closed)
    void setConnection(Connection* connection);
    Connection* connection() const { return connection_; }
    // Table mode: the whole table, ordered by index fields or a named index.
    void setTableName(const QString& table);
    const QString& tableName() const { return table_; }
    // "A;B" or "A; B": the sort order.
    void setIndexFieldNames(const QString& fields);
    // A named index of the table ("PrimaryKey" is the primary key).
    void setIndexName(const QString& name);
    // Query mode: any SELECT; parameters by name (":DocNo") or position.
    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }
    // Memory mode: a data set of the given fields whose rows live only in
    // memory. Posts keep the row, nothing is ever written, requery()
    // empties it; it needs no connection.
    void setFieldDefs(std::vector<FieldInfo> fields);
    bool inMemory() const { return memory_; }
    // Memory mode: replaces every row by `rows` (values in field order,
    // converted to the fields' types) in one step, without row events or
    // field handlers, and makes the first row current. For rows a routine
    // computes whole; opens the data set when it is closed.
    void setRows(std::vector<std::vector<QVariant>> rows);
    void setParameter(const QString& name, const QVariant& value);
    void setParameters(const QVariantList& values);
    // Lets a query write its rows back into one base table, finding them by
    // the given key fields. Table mode writes to its table by row id.
    void setUpdateTable(const QString& table, const QStringList& keyFields);
    // Table and query mode: open() reads the fields only, and the rows at
    // their first use (counting, moving, reading a value, editing,
    // filtering, locating); the row events of the opening come then. For a
    // large table that is open from the start but may never be used.
    void setReadOnDemand(bool onDemand) { readOnDemand_ = onDemand; }
    bool readOnDemand() const { return readOnDemand_; }
    void setLockType(LockType lock) { lock_ = lock; }
    LockType lockType() const { return lock_; }
    void setUpdateCriteria(UpdateCriteria criteria) { criteria_ = criteria; }

    // ----- lifecycle
    void open();
    // The rows open() would read, to be read elsewhere (ReadAhead); query
    // and table mode. The data set must not change until they are opened.
    ReadAhead prepareRead() const;
    // Opens on rows read ahead (closing first when open), with the events
    // of open(); the rows must have been read.
    void open(ReadAhead&& rows);
    void close();
    bool isOpen() const { return state_ != DataSetState::Inactive; }
    // Reads the rows again (pending batch edits are dropped); the current
    // row becomes the first one.
    void requery();
    DataSetState state() const { return state_; }

    // ----- navigation over the visible rows (filtered, master-bound)
    int recordCount() const {
        ensureRows();
        return int(view_.size());
    }
    bool isEmpty() const {
        ensureRows();
        return view_.empty();
    }
    int recNo() const {  // 0-based, -1 when empty
        ensureRows();
        return current_;
    }
    bool bof() const {
        ensureRows();
        return bof_;
    }
    bool eof() const {
        ensureRows();
        return eof_;
    }
    void first();
    void last();
    void next();
    void prior();
    bool moveTo(int row);

    // ----- fields
    int fieldCount() const { return int(fields_.size()); }
    const FieldInfo& field(int index) const { return fields_.at(index); }
    FieldInfo& field(int index) { return fields_.at(index); }
    int fieldIndex(const QString& name) const;  // -1 when absent; ignores case
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    FieldInfo& fieldByName(const QString& name);
    void setCurrencyFields(const QStringList& names, bool currency = true);

    // Values of the current row (the edit buffer while editing); null at
    // end of data.
    QVariant value(const QString& field) const;
    QVariant value(int column) const;
    QString asString(const QString& field) const;
    double asDouble(const QString& field) const;
    qint64 asInt(const QString& field) const;
    bool asBool(const QString& field) const;
    Currency asCurrency(const QString& field) const;
    QDate asDate(const QString& field) const;
    QDateTime asDateTime(const QString& field) const;
    bool isNull(const QString& field) const;
    // Value of a visible row that is not necessarily current.
    QVariant valueAt(int row, int column) const;
    // Every row held, in the order read, filtered or not (deleted batch rows
    // excepted), as stored: post an edit first to see it.
    void forEachRow(const std::function<void(const RowRef&)>& visit) const;
    // Every row with a change not yet written (batch lock: edited or
    // inserted, not deleted), in the order held.
    void forEachChangedRow(const std::function<void(const RowRef&)>& visit) const;

    // Assigns a field of the row being edited or inserted; the value is
    // converted to the field's type and the field's change handler runs.
    // The row is told changed (rowChanged) once the handler is done, with
    // whatever fields it set in turn: once, not once per field.
    void setValue(const QString& field, const QVariant& value);
    void setValue(int column, const QVariant& value);

    // ----- editing
    void edit();
    void insert();  // a new row before the current one
    void append();  // a new row at the end
    void post();
    void cancel();
    void remove();  // deletes the current row
    // Edit: a value differs from the row's; Insert: a value was set after
    // the new row's defaults (onNewRecord).
    bool isModified() const;

    // Batch lock: writes every pending change in one transaction (joined
    // to an open one), failing on a row another connection changed. Either
    // every change is written or none is, also inside an open transaction.
    // Joined to an open transaction, the changes stay pending until it
    // ends, and cannot be written a second time before then.
    void updateBatch();
    // Batch lock: drops every pending change.
    void cancelBatch();
    bool hasPendingUpdates() const;
    // Batch lock: calls `visit` with every changed row not yet written
    // (inserted and deleted rows too), in stored order.
    void forEachPendingRow(const std::function<void(const RowRef&)>& visit) const;

    // ----- filter and search
    void setFilter(Predicate predicate);
    void setFiltered(bool filtered);
    bool isFiltered() const { return filtered_; }
    void clearFilter();
    // Case-insensitive search over the visible rows for values of
    // "A;B"-style fields; moves to the row found. Partial matches a prefix.
    bool locate(const QString& fields, const QVariantList& values, bool partialKey = false);

    // ----- catching up with the file
    // Lets catchUp() bring the rows up to date with what changed in the
    // file rather than by reading them all again: `changedAtField` is a
    // column of the rows' table that every writer sets to the time of its
    // change (as text that sorts in time order); empty reads the rows
    // again whole. The rows must carry their table's row id: a table's do,
    // and a query's when it selects it first, named __rowid__ ("SELECT
    // rowid AS __rowid__, ... FROM Item ..."), which then is no field.
    void setCatchUpField(const QString& changedAtField) { catchUpField_ = changedAtField; }
    const QString& catchUpField() const { return catchUpField_; }
    // Brings the rows up to date with the file when it changed since they
    // were read: nothing is read while it has not. With a catch-up field,
    // the rows added since come after the others (in the select's order
    // among themselves, and each through the filter), the rows removed go
    // and, with `everything`, the rows changed since are read again in
    // place, each told as a row of its own. The rows added and removed are
    // found at once; the rows changed take a look at every row of the
    // table, so a caller that only needs what was added (a key typed) may
    // leave them for a later catch-up of everything, which looks for them
    // then even if the file has not changed since. Without a catch-up
    // field, or where what changed cannot be told, every row is read again,
    // the current row kept by its row id where the rows have them. The
    // current row stays current while it is there. Nothing while a row is
    // edited, batch changes wait or a transaction is open. True when the
    // rows changed.
    bool catchUp(bool everything = true);

    // ----- master-detail: shows only the rows whose detail fields equal
    // the master's current values; new rows take those values.
    void setMaster(DataSet* master, const QString& masterFields, const QString& detailFields);
    void clearMaster();

    // ----- events (any may be empty)
    Event beforeOpen, afterOpen, beforeClose, beforeInsert, onNewRecord, beforeEdit, beforePost,
        afterPost, afterCancel, beforeDelete, afterDelete, afterScroll;

    void setFieldHandler(const QString& field, FieldHandler handler);
    FieldHandler fieldHandler(const QString& field) const;
    void clearFieldHandler(const QString& field) { setFieldHandler(field, nullptr); }

    // Display updates: while disabled no row signals are sent and detail
    // data sets are not refreshed; enabling sends one reset.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }

    // Position by stored row, stable across filtering.
    using Bookmark = const void*;
    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark bookmark);

  signals:
    void aboutToReset();
    void wasReset();
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    // Several rows at once, `first` to `last` of the visible rows.
    void aboutToInsertRows(int first, int last);
    void rowsInserted(int first, int last);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentRowChanged(int row);
    void stateChanged();

  private:
    friend class RowRef;
    friend class ReadAhead;
    enum class RowStatus { Unchanged, Modified, Inserted, Deleted };
    struct Row {
        RowValues values;
        std::unique_ptr<RowValues> original;  // as read, kept once changed
        qint64 rowId = 0;
        RowStatus status = RowStatus::Unchanged;
        bool stored = false;  // the row exists in the file
    };

    // Reads the rows of a data set read on demand, at their first use.
    void ensureRows() const {
        if (rowsPending_) {
            const_cast<DataSet*>(this)->readPendingRows();
        }
    }
    void readPendingRows();
    std::unique_ptr<Statement> boundSelect() const;
    detail::SelectBinding selectBinding() const;
    QVariantList currentMasterValues() const;
    void readRows(Statement& st);
    // Steps `st` to its end, each row into a block of `rows` (taking the
    // blocks of `spare` first), its values from column `first` on as
    // `types` present them; a first column is the row id. With a control,
    // stops when it says so. The columns in which it read money beyond the
    // range go into `beyond`, each once.
    static void readInto(Statement& st, int first, const std::vector<FieldType>& types,
                         ValuePool& pool, std::vector<std::unique_ptr<Row>>& rows,
                         std::vector<std::unique_ptr<Row>>& spare, const QueryControl* control,
                         std::vector<MoneyBeyondRange>& beyond);
    // Hands the columns in which money beyond the range was read to the
    // connection, which keeps them for the program to tell.
    void noteBeyondRange(const std::vector<MoneyBeyondRange>& beyond) const;
    // The columns of `st` from `first` on, as the database describes them.
    static std::vector<FieldInfo> columnsOf(Statement& st, int first);
    // 1 when the first column of `st` is the row id (a table's select, or
    // a query's first column named __rowid__), else 0.
    static int rowIdColumns(Statement& st, bool tableMode);
    // What the rows are about to be read from, noted before they are:
    // the file's change stamp and, for a catch-up, its table's rows.
    void markFile();
    bool catchesUpByRows() const;
    // catchUp() with a catch-up field: the rows `added` and removed, the
    // rows changed with `changes`; true when the rows did.
    bool catchUpRows(bool added, bool changes);
    // The select narrowed by `condition`, its own parameters bound (those
    // of the condition come after them, for the caller to bind).
    Statement narrowedSelect(const QString& condition) const;
    // Reads the rows of a narrowed select (row id first) into `into`.
    void readNarrowed(Statement& st, std::vector<std::unique_ptr<Row>>& into);
    // Puts rows read again from the file among the rows held: each in
    // place of the held row of its id (the filter deciding again whether it
    // shows), or after the others; the held rows of the ids `read` that did
    // not come back (no longer shown by the select) go, and, with
    // `inFile`, the held rows whose ids it lacks. True when the rows changed.
    bool takeRows(std::vector<std::unique_ptr<Row>> fetched, const std::vector<qint64>& read,
                  const std::unordered_set<qint64>* inFile);
    // The rows read again, the current one found again by its row id.
    void requeryKeepingCurrent();
    // A row that `now` replaces (read again): its values and, where that
    // changes, whether the filter shows it.
    bool replaceRow(Row& row, std::unique_ptr<Row> now, std::size_t storeIndex);
    bool passesFilter(std::size_t storeIndex) const;
    void setFields(std::vector<FieldInfo> columns);
    // Fills the rows by `read` and ends the opening: state, reset, events
    // and the current row (none yet while the rows wait to be read).
    void finishOpen(const std::function<void()>& read, bool onDemand);
    void requireOpen() const;
    void requireConnection() const;
    QString buildSelect() const;
    void load();
    void buildFields(Statement& st);
    void indexField(const QString& name, int index);
    void rebuildView();
    void setCurrent(int row, bool fireScroll = true, bool forceDetails = false);
    void addNewRow(int viewPos, std::size_t storePos);
    void checkBrowseMode();
    // Ends the edit of the current row before the cursor moves; the
    // position of the row left when it was a new row and was dropped, else -1.
    int leaveRow();
    void refreshDetails(bool force = false);
    void masterChanged(bool force = false);
    void fire(const Event& event);
    Row* currentRow() const;
    QVariant cell(const Row& row, int column) const { return row.values.get(column, pool_); }
    std::vector<QVariant> variants(const RowValues& values) const {
        return values.toVariants(pool_);
    }
    void resetSignals(const std::function<void()>& change);
    void writeRow(Row& row, const std::vector<QVariant>& newValues, bool isInsert);
    void deleteRow(Row& row);
    // The table writes go to; raises when the data set has none.
    QString writeTarget() const;
    // The condition that finds `row` in the file: its row id, or the update
    // table's key with the values read.
    void findRow(const Row& row, const std::vector<QVariant>& original, QStringList* where,
                 QVariantList* values) const;
    std::vector<int> writableColumns() const;
    QStringList keyColumns() const;
    void reloadStoredRow(Row& row);
    int findViewIndex(const Row* row) const;
    void deferUntilTransactionEnds(const std::function<void()>& onCommit,
                                   const std::function<void()>& onRollback);

    QPointer<Connection> connection_;
    QMetaObject::Connection closeConnection_;
    QString table_;
    QString indexFields_;
    QString indexName_;
    QString sql_;
    QHash<QString, QVariant> namedParams_;
    QVariantList positionalParams_;
    std::vector<FieldInfo> fieldDefs_;
    bool memory_ = false;
    QString updateTable_;
    QStringList updateKeys_;
    LockType lock_ = LockType::Optimistic;
    bool readOnDemand_ = false;
    bool rowsPending_ = false;                // open, its rows not read yet
    std::unique_ptr<Statement> pendingRead_;  // the select they will be read by
    UpdateCriteria criteria_ = UpdateCriteria::ChangedColumns;

    DataSetState state_ = DataSetState::Inactive;
    std::vector<FieldInfo> fields_;
    QHash<QString, int> fieldIndex_;       // by the lowered name
    QHash<QString, int> exactFieldIndex_;  // by the name as spelled
    bool hasRowIdColumn_ = false;
    std::vector<std::unique_ptr<Row>> rows_;
    ValuePool pool_;                // the texts and odd values of rows_
    std::vector<FieldType> types_;  // of fields_, for reading rows
    std::vector<Row*> view_;
    int current_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    std::vector<QVariant> buffer_;  // edit buffer of Edit and Insert
    Row* insertedRow_ = nullptr;    // the provisional row of Insert
    // A value of the provisional row was set after its defaults: leaving
    // the row then keeps it; untouched, it goes as it came.
    bool insertTouched_ = false;

    Predicate filter_;
    bool filtered_ = false;

    QPointer<DataSet> master_;
    QStringList masterFields_;
    QStringList detailFields_;
    std::vector<QPointer<DataSet>> details_;
    QVariantList masterValues_;

    QHash<QString, FieldHandler> handlers_;
    int disabled_ = 0;
    // setValue() calls under way (a field's handler setting other fields).
    int settingValues_ = 0;
    bool detailRefreshPending_ = false;
    // Counts the times the rows were replaced (read again or closed); work
    // deferred to a transaction's end applies only to the rows it was for.
    quint64 generation_ = 0;
    // updateBatch() wrote the rows in a transaction that has not ended yet.
    bool batchAwaitingTransaction_ = false;

    // The table whose row id the rows carry (table mode: the table).
    QString rowIdTable_;
    QString catchUpField_;
    // What the file was when the rows were read (or last caught up).
    struct FileMark {
        bool known = false;
        qint64 dataVersion = 0;
        qint64 changes = 0;  // this connection's own, in all
        // With a catch-up field: the rows of the table then, the largest
        // row id, and the latest time of a change (null: none had one).
        bool rows = false;
        qint64 count = 0;
        qint64 maxRowId = 0;
        QVariant changedAt;
        // The file changed since the rows changed were last looked for.
        bool changesPending = false;
    };
    FileMark mark_;
    // The time of change each row a catch-up read had then, by row id:
    // a row still changed at that time needs no reading again.
    std::unordered_map<qint64, QString> caughtUpAt_;
};

// Takes field-change handlers off a data set for the life of the guard and
// puts them back whatever happens, for code that fills fields in bulk.
class FieldHandlerDetach {
  public:
    FieldHandlerDetach(DataSet& dataSet, const QStringList& fields);
    ~FieldHandlerDetach();
    FieldHandlerDetach(const FieldHandlerDetach&) = delete;
    FieldHandlerDetach& operator=(const FieldHandlerDetach&) = delete;

  private:
    DataSet& ds_;
    std::vector<std::pair<QString, DataSet::FieldHandler>> saved_;
};

// disableControls() for the life of the guard.
class ControlsDisabled {
  public:
    explicit ControlsDisabled(DataSet& dataSet) : ds_(dataSet) { ds_.disableControls(); }
    ~ControlsDisabled() { ds_.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

  private:
    DataSet& ds_;
};

QStringList splitFieldList(const QString& fields);

}  // namespace db
