#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class QAbstractItemModel;

namespace db {
class DataSet;
}

namespace report {

// A named source of records that a report reads. Records are reached by
// position among the visible ones; a pipeline bound to a master row (a
// sub-report's detail) shows only the rows whose detail fields equal the
// master's values. Field names are matched without regard to case.
class Pipeline {
  public:
    explicit Pipeline(const QString& name);
    virtual ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    const QString& name() const { return name_; }

    QStringList fieldNames() const;
    int fieldIndex(const QString& field) const;  // -1 when absent
    bool hasField(const QString& field) const { return fieldIndex(field) >= 0; }

    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int current() const { return current_; }  // -1 before the first record
    void setCurrent(int record);
    void first() { setCurrent(recordCount() > 0 ? 0 : -1); }

    QVariant value(int field) const;
    QVariant value(const QString& field) const { return value(fieldIndex(field)); }
    QVariant valueAt(int record, int field) const;

    // Shows only the rows whose fields equal the given values (text ignoring case).
    void bind(const QStringList& fields, const QVariantList& values);
    void unbind();
    bool isBound() const { return bound_; }
    const QStringList& boundFields() const { return indexFields_; }
    const QVariantList& boundValues() const { return boundValues_; }

    // Called when a generation starts and ends: forgets cached field
    // positions and indexes (the data may have changed) and, at the end,
    // puts a data set back on the row it was on.
    virtual void prepare();
    virtual void finish() {}

  protected:
    virtual QStringList sourceFields() const = 0;
    virtual int sourceCount() const = 0;
    virtual QVariant sourceValue(int row, int field) const = 0;
    // A data set moves its own current row so that its detail data sets follow.
    virtual void sourceMoved(int /*row*/) {}

  private:
    int sourceRow(int record) const;

    QString name_;
    int current_ = -1;
    mutable QStringList fields_;
    mutable QHash<QString, int> fieldIndex_;
    mutable bool fieldsKnown_ = false;

    bool bound_ = false;
    QVariantList boundValues_;
    std::vector<int> rows_;  // source rows while bound
    mutable QHash<QString, std::vector<int>> index_;
    mutable QStringList indexFields_;
};

// Key of a value for grouping and matching: numbers by value, text ignoring case.
QString matchKey(const QVariant& value);

// Over any item model: one record per row, fields named by the horizontal
// header texts (or given names), values read in the given role.
class ModelPipeline : public Pipeline {
  public:
    ModelPipeline(const QString& name, QAbstractItemModel* model, int role = Qt::EditRole,
                  const QStringList& fieldNames = QStringList());

  protected:
    QStringList sourceFields() const override;
    int sourceCount() const override;
    QVariant sourceValue(int row, int field) const override;

  private:
    QPointer<QAbstractItemModel> model_;
    int role_;
    QStringList names_;
};

// Over a data set of platform/db: its visible rows, moving its current row
// while the report reads so that detail data sets bound to it follow.
class DataSetPipeline : public Pipeline {
  public:
    DataSetPipeline(const QString& name, db::DataSet* dataSet);

    void prepare() override;
    void finish() override;

  protected:
    QStringList sourceFields() const override;
    int sourceCount() const override;
    QVariant sourceValue(int row, int field) const override;
    void sourceMoved(int row) override;

  private:
    QPointer<db::DataSet> ds_;
    int startRow_ = -1;
};

// The current row of a data set as a one-record pipeline (the company record).
class CurrentRowPipeline : public Pipeline {
  public:
    CurrentRowPipeline(const QString& name, db::DataSet* dataSet);

  protected:
    QStringList sourceFields() const override;
    int sourceCount() const override;
    QVariant sourceValue(int row, int field) const override;

  private:
    QPointer<db::DataSet> ds_;
};

// Records held in memory: fixed rows of values, or a single row.
class ValuesPipeline : public Pipeline {
  public:
    ValuesPipeline(const QString& name, const QStringList& fields,
                   std::vector<QVariantList> rows = {});
    static std::unique_ptr<ValuesPipeline> singleRow(const QString& name,
                                                     const QVariantHash& values);

    void addRow(const QVariantList& row) { rows_.push_back(row); }
    void clear() { rows_.clear(); }

  protected:
    QStringList sourceFields() const override { return fields_; }
    int sourceCount() const override { return int(rows_.size()); }
    QVariant sourceValue(int row, int field) const override;

  private:
    QStringList fields_;
    std::vector<QVariantList> rows_;
};

}  // namespace report
