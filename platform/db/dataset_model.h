#pragma once

#include "platform/db/dataset.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QPointer>

namespace db {

// Item model over a data set, for grids: one row per visible row, one
// column per visible field. Editing a cell edits, assigns and posts the
// data set's row, so the data set's own writing rules apply.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    // Role holding the stored value (Currency, QDate, bool ...) unformatted.
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit DataSetModel(DataSet* dataSet, QObject* parent = nullptr);

    DataSet* dataSet() const { return ds_; }
    // Column of the model -> field index of the data set.
    int fieldOfColumn(int column) const;
    int columnOfField(const QString& name) const;
    void setLocale(const QLocale& locale) { locale_ = locale; }
    // Re-reads which fields are visible (after FieldInfo::visible changed).
    void refreshColumns();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Text of a value as the grid shows it.
    static QString displayText(const QVariant& value, const FieldInfo& field,
                               const QLocale& locale);

  signals:
    // A cell edit the data set refused (its text, for the user).
    void writeFailed(const QString& text);

  private:
    QPointer<DataSet> ds_;
    std::vector<int> columns_;
    QLocale locale_;
};

}  // namespace db
