/*
 * Presents a DataSet to Qt views as a flat table. The list of visible field indexes, columns_,
 * turns a model column into a field for reading, writing, flags and headers, while row counts and
 * values are read live from the data set and not cached. The data set's signals come in pairs
 * around a change, and each pair becomes the matching begin and end call that Qt requires. Edits
 * travel the other way, through setData into the data set's edit, setValue and post.
 */
#include "platform/db/dataset_model.h"
#include "platform/db/date_text.h"

namespace db {

// The column list is filled before the signals are connected. Each begin call must run while
// recordCount() still gives the old count, and its end call once the new count is in place,
// because rowCount() reads the data set directly.
DataSetModel::DataSetModel(DataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), ds_(dataSet) {
    refreshColumns();
    connect(dataSet, &DataSet::aboutToReset, this, [this] { beginResetModel(); });
    connect(dataSet, &DataSet::wasReset, this, [this] {
        // The columns are rebuilt inline because refreshColumns() would open a second reset inside
        // the one begun at aboutToReset.
        columns_.clear();
        for (int i = 0; ds_ && i < ds_->fieldCount(); ++i) {
            if (ds_->field(i).visible) {
                columns_.push_back(i);
            }
        }
        endResetModel();
    });
    connect(dataSet, &DataSet::aboutToInsertRow, this,
            [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    connect(dataSet, &DataSet::rowInserted, this, [this](int) { endInsertRows(); });
    connect(dataSet, &DataSet::aboutToInsertRows, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(dataSet, &DataSet::rowsInserted, this, [this](int, int) { endInsertRows(); });
    connect(dataSet, &DataSet::aboutToRemoveRow, this,
            [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    connect(dataSet, &DataSet::rowRemoved, this, [this](int) { endRemoveRows(); });
    connect(dataSet, &DataSet::rowChanged, this, [this](int row) {
        // With no visible column, columnCount() - 1 would be -1 and the index invalid, so nothing
        // is emitted.
        if (row >= 0 && row < rowCount() && columnCount() > 0) {
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
    });
}

void DataSetModel::refreshColumns() {
    beginResetModel();
    columns_.clear();
    for (int i = 0; ds_ && i < ds_->fieldCount(); ++i) {
        if (ds_->field(i).visible) {
            columns_.push_back(i);
        }
    }
    endResetModel();
}

int DataSetModel::fieldOfColumn(int column) const {
    // An invalid QModelIndex has column -1 and so gives -1 here, which data, setData and flags
    // rely on to turn it away.
    return column >= 0 && column < int(columns_.size()) ? columns_[column] : -1;
}

int DataSetModel::columnOfField(const QString& name) const {
    const int f = ds_ ? ds_->fieldIndex(name) : -1;
    for (int c = 0; c < int(columns_.size()); ++c) {
        // An unknown name gives f = -1, which columns_ never holds, so unknown and hidden fields
        // both end in -1.
        if (columns_[c] == f) {
            return c;
        }
    }
    return -1;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells in a table have no children.
    return parent.isValid() || !ds_ ? 0 : ds_->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

// The format follows the type the value actually holds, not the field's declared type; the field
// only decides whether a Currency value is shown as money.
QString DataSetModel::displayText(const QVariant& value, const FieldInfo& field,
                                  const QLocale& locale) {
    if (!value.isValid() || value.isNull()) {
        return QString();
    }
    if (value.metaType() == QMetaType::fromType<Currency>()) {
        const Currency c = value.value<Currency>();
        if (field.currency) {
            // Formatted from the exact amount: a double would round ties
            // away from zero where the stored amounts round to even.
            const std::int64_t raw = c.shownRaw();
            // The sign is taken off first so that it can stand before the currency symbol: in a US
            // locale minus five reads -$5.00, not $-5.00.
            const QString amount = Currency::fromRaw(raw < 0 ? -raw : raw).format(locale, 2);
            return (raw < 0 ? locale.negativeSign() : QString()) + locale.currencySymbol() + amount;
        }
        return c.format(locale, 4);
    }
    switch (value.typeId()) {
        case QMetaType::QDate:
            return shortDateText(value.toDate(), locale);
        case QMetaType::QDateTime:
            return shortDateTimeText(value.toDateTime(), locale);
        case QMetaType::Double:
            // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as 0.3, not
            // 0.30000000000000004.
            return locale.toString(value.toDouble(), 'g', 15);
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::QByteArray:
            return QStringLiteral("(Blob)");
        default:
            return value.toString();
    }
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    const int f = fieldOfColumn(index.column());
    if (!ds_ || f < 0 || index.row() < 0 || index.row() >= ds_->recordCount()) {
        return QVariant();
    }
    const FieldInfo& info = ds_->field(f);
    const QVariant v = ds_->valueAt(index.row(), f);
    switch (role) {
        case Qt::DisplayRole:
            if (info.type == FieldType::Boolean) {
                // A Boolean field shows as a check box through CheckStateRole, so text beside it
                // is suppressed.
                return QVariant();
            }
            return displayText(v, info, locale_);
        case Qt::EditRole:
        case ValueRole:
            return v;
        case Qt::CheckStateRole:
            if (info.type == FieldType::Boolean) {
                // A null value converts to false and so shows unchecked.
                return v.toBool() ? Qt::Checked : Qt::Unchecked;
            }
            return QVariant();
        case Qt::TextAlignmentRole:
            switch (info.type) {
                case FieldType::Currency:
                case FieldType::Double:
                case FieldType::Integer:
                    return int(Qt::AlignRight | Qt::AlignVCenter);
                default:
                    return int(Qt::AlignLeft | Qt::AlignVCenter);
            }
        default:
            return QVariant();
    }
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int f = fieldOfColumn(index.column());
    if (!ds_ || f < 0 || (flags(index) & Qt::ItemIsEditable) == 0) {
        return false;
    }
    QVariant v = value;
    if (role == Qt::CheckStateRole) {
        // Only Qt::Checked stores true; a partially checked state stores false.
        v = QVariant(value.toInt() == Qt::Checked);
    } else if (role != Qt::EditRole) {
        return false;
    }
    // Exceptions must not cross Qt's event handling: a refused write is
    // reported by signal and the row goes back to what it held.
    try {
        ds_->moveTo(index.row());
        ds_->edit();
        ds_->setValue(f, v);
        // Under any other lock type the row is not posted here: the method returns true with the
        // edit still open.
        if (ds_->lockType() == LockType::Optimistic) {
            ds_->post();
        }
    } catch (const std::exception& e) {
        // Cancelling comes before the signal, so slots run once the edit has been dropped. DbError
        // stores its text as UTF-8 in what(), hence the conversion.
        ds_->cancel();
        emit writeFailed(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        // Row headers and the other roles keep Qt's defaults, which number the rows from 1.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const int f = fieldOfColumn(section);
    return f >= 0 ? QVariant(ds_->field(f).displayLabel) : QVariant();
}

// Also the gate for setData: a read-only field lacks ItemIsEditable, so a write to it is refused
// before the data set is touched.
Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    const int f = fieldOfColumn(index.column());
    if (!ds_ || f < 0) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const FieldInfo& info = ds_->field(f);
    if (!info.readOnly) {
        flags |= Qt::ItemIsEditable;
        if (info.type == FieldType::Boolean) {
            flags |= Qt::ItemIsUserCheckable;
        }
    }
    return flags;
}

}  // namespace db
