#pragma once

// The price-schedule grid's rows, read as the user opens them: the groups
// (location, item, contact type) come from the key index, a group's rows
// when it is opened. Ten million dense rows are never read at once.
// Edits are kept by AutoKey with the values read, across re-reads of the
// rows, until Save writes them in one transaction that checks only the
// edited columns: a document posted meanwhile at another workstation
// changes Max, Min and Last, which must not fail a save of the prices.

#include <QAbstractItemModel>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace db {
class Connection;
}

class TPriceScheduleModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    // The columns, in the grid's order.
    enum Column {
        colType,
        colLocID,
        colID,
        colItemID,
        colMax,
        colMin,
        colLast,
        colPrice1,
        colDiscount1,
        colPrice2,
        colDiscount2,
        colPrice3,
        colDiscount3,
        colPrice4,
        colDiscount4,
        colName,
        colItemDesc,
        colLocDesc,
        ColumnCount
    };
    // The stored value (a double for money) of a cell; the display role
    // gives the same value for a row, the group's text for a group.
    static constexpr int ValueRole = Qt::UserRole + 1;
    // 0 a location group, 1 an item group, 2 a contact-type group, 3 a row.
    static constexpr int LevelRole = Qt::UserRole + 2;

    explicit TPriceScheduleModel(db::Connection& connection, QObject* parent = nullptr);
    ~TPriceScheduleModel() override;

    // The column's field name ("Price1").
    static QString FieldName(int column);
    static bool IsMoneyColumn(int column) { return column >= colMax && column <= colDiscount4; }

    // Reads the location groups again; every group is closed. Edits stay.
    void Reload();
    // How many rows the grid shows, all groups open.
    qint64 RowTotal() const;

    // ----- edits
    bool HasEdits() const { return !edits_.isEmpty(); }
    int EditedRowCount() const { return int(edits_.size()); }
    // Writes every edit in one transaction (joined to an open one): each
    // edited row's edited columns, checked to still hold the values read.
    // A row changed or removed elsewhere fails the whole save with an error
    // naming it, and every edit is kept; after a commit the edited values
    // count as read.
    void SaveEdits();
    void DropEdits();

    // ----- QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    struct Node;
    struct Edit {
        QVariant read;
        QVariant value;
    };
    Node* nodeOf(const QModelIndex& index) const;
    void readChildren(Node* node);
    QVariant cell(const Node* node, int column) const;

    db::Connection& c_;
    std::unique_ptr<Node> root_;
    // AutoKey -> column -> the value read and the value typed.
    QHash<qint64, QHash<int, Edit>> edits_;
};
