/*
 * Gives a report one view of its data, as numbered records with named fields, whether they come
 * from an item model, a data set or values in memory. The base class keeps the field names, the
 * current record and the binding to a master's key, and asks the subclasses for names, counts and
 * values. prepare comes before a run and forgets what was learned from the source. While bound,
 * record numbers count through the matching rows and sourceRow translates them back.
 */
#include "platform/report/pipeline.h"

#include "platform/db/currency.h"
#include "platform/db/dataset.h"

#include <QAbstractItemModel>
#include <QDateTime>

namespace report {

// The prefix keeps kinds apart while numeric types share one: the integer 5, the double 5.0 and a
// currency of 5 all give "n:5", but the text "5" gives "s:5" and does not match them. Nulls match
// each other, and text matches without regard to case. Integers pass through double, so beyond
// 2^53 neighbours can share a key.
QString matchKey(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return QStringLiteral("\x01");
    }
    const int type = value.typeId();
    if (type == qMetaTypeId<db::Currency>()) {
        return QStringLiteral("n:") +
               QString::number(value.value<db::Currency>().toDouble(), 'g', 17);
    }
    switch (type) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Double:
        case QMetaType::Float:
            return QStringLiteral("n:") + QString::number(value.toDouble(), 'g', 17);
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("b:1") : QStringLiteral("b:0");
        case QMetaType::QDate:
            return QStringLiteral("d:") + value.toDate().toString(Qt::ISODate);
        case QMetaType::QDateTime:
            return QStringLiteral("d:") + value.toDateTime().toString(Qt::ISODate);
        default:
            return QStringLiteral("s:") + value.toString().toCaseFolded();
    }
}

Pipeline::Pipeline(const QString& name) : name_(name) {}

Pipeline::~Pipeline() = default;

QStringList Pipeline::fieldNames() const {
    if (!fieldsKnown_) {
        fields_ = sourceFields();
        fieldIndex_.clear();
        for (int i = 0; i < fields_.size(); ++i) {
            const QString key = fields_[i].toCaseFolded();
            // When two fields have the same name apart from case, the first one keeps it.
            if (!fieldIndex_.contains(key)) {
                fieldIndex_.insert(key, i);
            }
        }
        fieldsKnown_ = true;
    }
    return fields_;
}

int Pipeline::fieldIndex(const QString& field) const {
    // Called for its side effect: it fills fieldIndex_ if prepare has emptied the cache.
    fieldNames();
    return fieldIndex_.value(field.toCaseFolded(), -1);
}

void Pipeline::prepare() {
    fieldsKnown_ = false;
    index_.clear();
    indexFields_.clear();
    bound_ = false;
    rows_.clear();
    boundValues_.clear();
    current_ = -1;
}

int Pipeline::recordCount() const {
    return bound_ ? int(rows_.size()) : sourceCount();
}

int Pipeline::sourceRow(int record) const {
    if (record < 0 || record >= recordCount()) {
        return -1;
    }
    // With rows_ holding 2, 5 and 9, record 1 is source row 5.
    return bound_ ? rows_[record] : record;
}

void Pipeline::setCurrent(int record) {
    // Out of range means no current record; the source is left where it stands and value gives an
    // invalid QVariant.
    if (record < 0 || record >= recordCount()) {
        current_ = -1;
        return;
    }
    current_ = record;
    sourceMoved(sourceRow(record));
}

QVariant Pipeline::value(int field) const {
    return valueAt(current_, field);
}

QVariant Pipeline::valueAt(int record, int field) const {
    const int row = sourceRow(record);
    // Negative rows and fields end here, so the sourceValue methods below have just the upper end
    // to check.
    if (row < 0 || field < 0) {
        return QVariant();
    }
    return sourceValue(row, field);
}

void Pipeline::bind(const QStringList& fields, const QVariantList& values) {
    // The index lives on through unbind and further binds on the same fields. Rows that change in
    // the source meanwhile are not noticed until prepare drops it.
    if (indexFields_ != fields) {
        // One pass over the source builds an index of every key, so binding
        // each master row costs a look-up, not a scan.
        index_.clear();
        indexFields_ = fields;
        std::vector<int> columns;
        for (const QString& f : fields) {
            columns.push_back(fieldIndex(f));
        }
        const int n = sourceCount();
        for (int row = 0; row < n; ++row) {
            QString key;
            for (int c : columns) {
                // An unknown field counts as null in every row, so it matches just a master value
                // that is null or missing.
                key += matchKey(c < 0 ? QVariant() : sourceValue(row, c));
                // The separator marks where one value ends, so that the parts of a key made of
                // several fields cannot run together. The look-up key below must be built in the
                // same way.
                key += QChar(0x1f);
            }
            index_[key].push_back(row);
        }
    }
    QString key;
    for (int i = 0; i < fields.size(); ++i) {
        key += matchKey(i < values.size() ? values[i] : QVariant());
        key += QChar(0x1f);
    }
    // A key that is not in the index gives an empty list: bound, with no records. Rows were added
    // in source order, so the matches keep that order.
    rows_ = index_.value(key);
    bound_ = true;
    boundValues_ = values;
    current_ = -1;
}

void Pipeline::unbind() {
    bound_ = false;
    rows_.clear();
    boundValues_.clear();
    current_ = -1;
}

// ----- ModelPipeline

ModelPipeline::ModelPipeline(const QString& name, QAbstractItemModel* model, int role,
                             const QStringList& fieldNames)
    : Pipeline(name), model_(model), role_(role), names_(fieldNames) {}

QStringList ModelPipeline::sourceFields() const {
    // Names given to the constructor win over the model's headers.
    if (!names_.isEmpty() || !model_) {
        return names_;
    }
    QStringList out;
    for (int c = 0; c < model_->columnCount(); ++c) {
        out << model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return out;
}

int ModelPipeline::sourceCount() const {
    return model_ ? model_->rowCount() : 0;
}

QVariant ModelPipeline::sourceValue(int row, int field) const {
    if (!model_ || field >= model_->columnCount()) {
        return QVariant();
    }
    return model_->data(model_->index(row, field), role_);
}

// ----- DataSetPipeline

DataSetPipeline::DataSetPipeline(const QString& name, db::DataSet* dataSet)
    : Pipeline(name), ds_(dataSet) {}

void DataSetPipeline::prepare() {
    Pipeline::prepare();
    // Remembered because sourceMoved drags the data set's own cursor along during the run; finish
    // puts it back. -1 means it was closed and there is nothing to restore.
    startRow_ = ds_ && ds_->isOpen() ? ds_->recNo() : -1;
}

void DataSetPipeline::finish() {
    if (ds_ && ds_->isOpen() && startRow_ >= 0 && ds_->recNo() != startRow_) {
        ds_->moveTo(startRow_);
    }
}

namespace {

// The fields of a data set: those read when it is open, else the columns
// its statement or table would give, prepared but not run (so that a
// designer lists them before the report ever ran).
QStringList dataSetFields(const db::DataSet* ds) {
    QStringList out;
    if (ds == nullptr) {
        return out;
    }
    if (ds->isOpen()) {
        for (int i = 0; i < ds->fieldCount(); ++i) {
            out << ds->field(i).name;
        }
        return out;
    }
    db::Connection* connection = ds->connection();
    if (connection == nullptr || !connection->isOpen()) {
        return out;
    }
    try {
        // A table name takes precedence over the statement text.
        if (!ds->tableName().isEmpty()) {
            return connection->columnNames(ds->tableName());
        }
        if (!ds->sql().trimmed().isEmpty()) {
            const db::Statement statement(*connection, ds->sql());
            for (int i = 0; i < statement.columnCount(); ++i) {
                out << statement.columnName(i);
            }
        }
    } catch (const std::exception&) {
        // A text that cannot be prepared lists no fields.
        out.clear();
    }
    return out;
}

}  // namespace

QStringList DataSetPipeline::sourceFields() const {
    return dataSetFields(ds_.data());
}

int DataSetPipeline::sourceCount() const {
    return ds_ && ds_->isOpen() ? ds_->recordCount() : 0;
}

QVariant DataSetPipeline::sourceValue(int row, int field) const {
    if (!ds_ || !ds_->isOpen() || field >= ds_->fieldCount()) {
        return QVariant();
    }
    return ds_->valueAt(row, field);
}

void DataSetPipeline::sourceMoved(int row) {
    // Moves the data set along with the pipeline, so code that reads its current row sees the same
    // record. The comparison avoids a move to the row it is already on.
    if (ds_ && ds_->isOpen() && ds_->recNo() != row) {
        ds_->moveTo(row);
    }
}

// ----- CurrentRowPipeline

CurrentRowPipeline::CurrentRowPipeline(const QString& name, db::DataSet* dataSet)
    : Pipeline(name), ds_(dataSet) {}

QStringList CurrentRowPipeline::sourceFields() const {
    return dataSetFields(ds_.data());
}

int CurrentRowPipeline::sourceCount() const {
    // One record at most: the row the data set stands on, or none when it is closed or has no
    // current row.
    return ds_ && ds_->isOpen() && ds_->recNo() >= 0 ? 1 : 0;
}

QVariant CurrentRowPipeline::sourceValue(int, int field) const {
    if (!ds_ || !ds_->isOpen() || field >= ds_->fieldCount()) {
        return QVariant();
    }
    return ds_->value(field);
}

// ----- ValuesPipeline

ValuesPipeline::ValuesPipeline(const QString& name, const QStringList& fields,
                               std::vector<QVariantList> rows)
    : Pipeline(name), fields_(fields), rows_(std::move(rows)) {}

std::unique_ptr<ValuesPipeline> ValuesPipeline::singleRow(const QString& name,
                                                          const QVariantHash& values) {
    QStringList fields = values.keys();
    // A hash returns its keys in no fixed order; sorting gives the columns the same order each
    // time. Values for b and a become the fields a, b with the row filled to match.
    fields.sort();
    QVariantList row;
    for (const QString& f : fields) {
        row << values.value(f);
    }
    auto p = std::make_unique<ValuesPipeline>(name, fields);
    p->addRow(row);
    return p;
}

QVariant ValuesPipeline::sourceValue(int row, int field) const {
    // rows_ here is this class's own list of records, not the base class's list of bound row
    // numbers. The row is not checked, as valueAt and bind pass on rows within the source's count.
    const QVariantList& r = rows_[row];
    return field < r.size() ? r[field] : QVariant();
}

}  // namespace report
