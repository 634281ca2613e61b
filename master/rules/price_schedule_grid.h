#pragma once

// The price-schedule grid's rows, read as the user opens them: the groups
// (location, item, contact type) come from the key index, an item's
// contact types with the number of their rows when the item is opened, and
// a contact type's rows only when one of them is asked for (shown,
// edited, exported), a bounded number of groups' rows kept at a time. Ten
// million dense rows are never read at once, and every group may be open.
// Edits are kept by AutoKey with the values read, across re-reads of the
// rows, until Save writes them in one transaction that checks only the
// edited columns: a document posted meanwhile at another workstation
// changes Max, Min and Last, which must not fail a save of the prices.

#include <QAbstractItemModel>
#include <QHash>
#include <QString>
#include <QVariant>

#include <list>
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
    // Header role of the column's field name, the role a grid finds its
    // columns by (ValueRole is the grid's value role as well).
    static constexpr int FieldNameRole = Qt::UserRole + 2;
    // Up to this many rows Expand All opens every group; beyond, the
    // contact groups stay closed and open one by one. The rows themselves
    // are read only as they come into sight, but a grid lays out every row
    // it opens (some 64 bytes each): a million stays well within the memory
    // the module may take, ten million would not.
    static constexpr qint64 ExpandAllRows = 1000000;
    // Rows of contact-type groups kept read at most (the groups read
    // last; a group's rows are read whole, so one big group may exceed it).
    static constexpr int CachedRows = 20000;

    explicit TPriceScheduleModel(db::Connection& connection, QObject* parent = nullptr);
    ~TPriceScheduleModel() override;

    // The column's field name ("Price1").
    static QString FieldName(int column);
    // The column's caption ("Price 1").
    static QString Caption(int column);
    static bool IsMoneyColumn(int column) { return column >= colMax && column <= colDiscount4; }

    // Reads the location groups again; every group is closed. Edits stay.
    void Reload();
    // How many rows the grid shows, all groups open.
    qint64 RowTotal() const;
    // Rows read and kept now (the contact-type groups' cache).
    int CachedRowCount() const { return cachedRows_; }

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
    struct Row;
    struct Edit {
        QVariant read;
        QVariant value;
    };
    // The group an index lies in (the root for the top rows).
    Node* containerOf(const QModelIndex& index) const;
    // The group row an index stands for; null for a row of prices.
    Node* groupOf(const QModelIndex& index) const;
    void readChildren(Node* node);
    // A contact-type group's rows, read when not kept; null past their end.
    const Row* rowAt(Node* group, int row) const;
    // A row's cell, or a group row's (`row` null): its text in the first
    // column, the key it groups by in its own column (only that with
    // `value`).
    QVariant cell(const Node* group, const Row* row, int column, bool value) const;
    static QVariant money(const Row& row, int column);

    db::Connection& c_;
    std::unique_ptr<Node> root_;
    // Contact-type groups whose rows are kept, the one used last first.
    mutable std::list<Node*> kept_;
    mutable int cachedRows_ = 0;
    // AutoKey -> column -> the value read and the value typed.
    QHash<qint64, QHash<int, Edit>> edits_;
};
