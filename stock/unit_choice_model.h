#pragma once

// The units a lot or a line can be taken or entered in, for the unit
// look-up of a grid: whatever list the source hands over (the line
// engine's for the current buffer line, the lot picks' for the current
// lot), read again by reload() when the current row changes.

#include "data/unit_choice.h"
#include "platform/grid/grid_types.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

class TUnitChoiceModel : public QAbstractTableModel {
  public:
    using Source = std::function<const std::vector<UnitChoice>&()>;
    explicit TUnitChoiceModel(Source source, QObject* parent = nullptr)
        : QAbstractTableModel(parent), source_(std::move(source)) {}

    void reload() {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(source_().size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : 1;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() ||
            (role != Qt::DisplayRole && role != Qt::EditRole && role != grid::ValueRole)) {
            return {};
        }
        return source_().at(std::size_t(index.row())).uom;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && section == 0 &&
            (role == Qt::DisplayRole || role == grid::FieldNameRole)) {
            return QStringLiteral("UOM");
        }
        return {};
    }

  private:
    Source source_;
};
