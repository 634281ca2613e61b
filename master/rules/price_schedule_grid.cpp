#include "master/rules/price_schedule_grid.h"

#include "platform/db/connection.h"
#include "platform/db/currency.h"
#include "platform/db/db_error.h"

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const char* const kFields[] = {"Type",      "LocID",    "ID",        "ItemID",    "Max",
                               "Min",       "Last",     "Price1",    "Discount1", "Price2",
                               "Discount2", "Price3",   "Discount3", "Price4",    "Discount4",
                               "Name",      "ItemDesc", "LocDesc"};
const char* const kCaptions[] = {
    "Type",       "Location ID", "ID",         "Item ID", "Max",         "Min",
    "Last",       "Price 1",     "Discount 1", "Price 2", "Discount 2",  "Price 3",
    "Discount 3", "Price 4",     "Discount 4", "Name",    "Description", "Location"};

}  // namespace

struct TPriceScheduleModel::Node {
    int level = -1;  // -1 the root
    Node* parent = nullptr;
    int row = 0;   // in the parent
    QString key;   // LocID, ItemID or Type of a group
    QString text;  // the location's or item's description
    bool fetched = false;
    std::vector<std::unique_ptr<Node>> children;
    // A row: its AutoKey, and its values by column (the group columns and
    // the descriptions come from its groups).
    qint64 autoKey = 0;
    std::vector<QVariant> values;

    const Node* ancestor(int lvl) const {
        const Node* n = this;
        while (n != nullptr && n->level != lvl) {
            n = n->parent;
        }
        return n;
    }
};

TPriceScheduleModel::TPriceScheduleModel(db::Connection& connection, QObject* parent)
    : QAbstractItemModel(parent), c_(connection), root_(std::make_unique<Node>()) {
    Reload();
}

TPriceScheduleModel::~TPriceScheduleModel() = default;

QString TPriceScheduleModel::FieldName(int column) {
    return column >= 0 && column < ColumnCount ? S(kFields[column]) : QString();
}

void TPriceScheduleModel::Reload() {
    beginResetModel();
    root_ = std::make_unique<Node>();
    readChildren(root_.get());
    endResetModel();
}

qint64 TPriceScheduleModel::RowTotal() const {
    return c_.scalar(S("SELECT count(*) FROM PriceSchedule WHERE Type <> 'I'")).toLongLong();
}

TPriceScheduleModel::Node* TPriceScheduleModel::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

void TPriceScheduleModel::readChildren(Node* node) {
    node->fetched = true;
    const Node* loc = node->ancestor(0);
    const Node* item = node->ancestor(1);
    std::unique_ptr<db::Statement> st;
    switch (node->level) {
        case -1:
            // Locations that hold rows, found by the key index's first column.
            st = std::make_unique<db::Statement>(
                c_, S("SELECT l.LocID, l.LocDesc FROM Location l WHERE EXISTS (SELECT 1 FROM "
                      "PriceSchedule p WHERE p.LocID = l.LocID AND p.Type <> 'I') ORDER BY "
                      "l.LocID"));
            break;
        case 0:
            st = std::make_unique<db::Statement>(
                c_, S("SELECT i.ItemID, i.ItemDesc FROM Item i WHERE EXISTS (SELECT 1 FROM "
                      "PriceSchedule p WHERE p.LocID = ? AND p.ItemID = i.ItemID AND p.Type <> "
                      "'I') ORDER BY i.ItemID"));
            st->bind(1, node->key);
            break;
        case 1:
            st = std::make_unique<db::Statement>(
                c_, S("SELECT DISTINCT Type, '' FROM PriceSchedule WHERE LocID = ? AND ItemID = ? "
                      "AND Type <> 'I' ORDER BY Type"));
            st->bind(1, loc->key).bind(2, node->key);
            break;
        case 2:
            st = std::make_unique<db::Statement>(
                c_, S("SELECT p.AutoKey, p.ID, p.Max, p.Min, p.Last, p.Price1, p.Discount1, "
                      "p.Price2, p.Discount2, p.Price3, p.Discount3, p.Price4, p.Discount4, "
                      "c.Name FROM PriceSchedule p JOIN Contact c ON c.Type = p.Type AND c.ID = "
                      "p.ID WHERE p.LocID = ? AND p.ItemID = ? AND p.Type = ? ORDER BY p.ID"));
            st->bind(1, loc->key).bind(2, item->key).bind(3, node->key);
            break;
        default:
            return;
    }
    while (st->next()) {
        auto child = std::make_unique<Node>();
        child->level = node->level + 1;
        child->parent = node;
        child->row = int(node->children.size());
        if (child->level == 3) {
            child->fetched = true;
            child->autoKey = st->value(0).toLongLong();
            child->values.assign(ColumnCount, QVariant());
            child->values[colID] = st->value(1);
            for (int col = colMax; col <= colDiscount4; ++col) {
                child->values[std::size_t(col)] = st->value(col - colMax + 2).toDouble();
            }
            child->values[colName] = st->value(13);
        } else {
            child->key = st->value(0).toString();
            child->text = st->value(1).toString();
        }
        node->children.push_back(std::move(child));
    }
}

QModelIndex TPriceScheduleModel::index(int row, int column, const QModelIndex& parent) const {
    const Node* p = nodeOf(parent);
    if (row < 0 || row >= int(p->children.size()) || column < 0 || column >= ColumnCount) {
        return {};
    }
    return createIndex(row, column, p->children[std::size_t(row)].get());
}

QModelIndex TPriceScheduleModel::parent(const QModelIndex& child) const {
    const Node* n = nodeOf(child);
    if (!child.isValid() || n->parent == nullptr || n->parent == root_.get()) {
        return {};
    }
    return createIndex(n->parent->row, 0, n->parent);
}

int TPriceScheduleModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0) {
        return 0;
    }
    return int(nodeOf(parent)->children.size());
}

int TPriceScheduleModel::columnCount(const QModelIndex&) const {
    return ColumnCount;
}

bool TPriceScheduleModel::hasChildren(const QModelIndex& parent) const {
    const Node* n = nodeOf(parent);
    if (parent.isValid() && parent.column() != 0) {
        return false;
    }
    return n->level < 3 && (!n->fetched || !n->children.empty());
}

bool TPriceScheduleModel::canFetchMore(const QModelIndex& parent) const {
    const Node* n = nodeOf(parent);
    return n->level < 3 && !n->fetched;
}

void TPriceScheduleModel::fetchMore(const QModelIndex& parent) {
    Node* n = nodeOf(parent);
    if (n->fetched || n->level >= 3) {
        return;
    }
    Node scratch;
    scratch.level = n->level;
    scratch.parent = n->parent;
    scratch.key = n->key;
    readChildren(&scratch);
    n->fetched = true;
    if (scratch.children.empty()) {
        return;
    }
    beginInsertRows(parent, 0, int(scratch.children.size()) - 1);
    n->children = std::move(scratch.children);
    for (auto& child : n->children) {
        child->parent = n;
    }
    endInsertRows();
}

QVariant TPriceScheduleModel::cell(const Node* n, int column) const {
    if (n->level < 3) {
        // A group row names its group in the first column.
        if (column != 0) {
            return {};
        }
        switch (n->level) {
            case 0:
                return S("Location ID : %1 - %2").arg(n->key, n->text);
            case 1:
                return S("Item ID : %1 - %2").arg(n->key, n->text);
            default:
                return S("Type : %1").arg(n->key);
        }
    }
    switch (column) {
        case colType:
            return n->ancestor(2)->key;
        case colLocID:
            return n->ancestor(0)->key;
        case colLocDesc:
            return n->ancestor(0)->text;
        case colItemID:
            return n->ancestor(1)->key;
        case colItemDesc:
            return n->ancestor(1)->text;
        default:
            break;
    }
    if (IsMoneyColumn(column)) {
        const auto row = edits_.constFind(n->autoKey);
        if (row != edits_.cend()) {
            const auto edit = row->constFind(column);
            if (edit != row->cend()) {
                return edit->value;
            }
        }
    }
    return n->values[std::size_t(column)];
}

QVariant TPriceScheduleModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const Node* n = nodeOf(index);
    switch (role) {
        case LevelRole:
            return n->level;
        case Qt::DisplayRole:
        case Qt::EditRole:
        case ValueRole:
            return cell(n, index.column());
        case Qt::TextAlignmentRole:
            return n->level == 3 && IsMoneyColumn(index.column())
                       ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                       : QVariant();
        default:
            return {};
    }
}

bool TPriceScheduleModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const Node* n = nodeOf(index);
    if (role != Qt::EditRole || !index.isValid() || n->level != 3 ||
        !IsMoneyColumn(index.column())) {
        return false;
    }
    bool ok = false;
    const double typed = value.userType() == qMetaTypeId<db::Currency>()
                             ? value.value<db::Currency>().toDouble()
                             : value.toDouble(&ok);
    if (value.userType() != qMetaTypeId<db::Currency>() && !ok) {
        return false;
    }
    // Stored as money is: four decimals, ties to even.
    const QVariant stored = db::Currency::fromDouble(typed).toDouble();
    const QVariant read = n->values[std::size_t(index.column())];
    QHash<int, Edit>& row = edits_[n->autoKey];
    if (stored == read) {
        row.remove(index.column());
        if (row.isEmpty()) {
            edits_.remove(n->autoKey);
        }
    } else {
        row[index.column()] = Edit{read, stored};
    }
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TPriceScheduleModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (nodeOf(index)->level == 3 && IsMoneyColumn(index.column())) {
        f |= Qt::ItemIsEditable;
    }
    if (nodeOf(index)->level == 3) {
        f |= Qt::ItemNeverHasChildren;
    }
    return f;
}

QVariant TPriceScheduleModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return S(kCaptions[section]);
    }
    if (role == Qt::UserRole) {
        return FieldName(section);
    }
    return {};
}

void TPriceScheduleModel::SaveEdits() {
    if (edits_.isEmpty()) {
        return;
    }
    db::TransactionGuard transaction(c_);
    for (auto row = edits_.cbegin(); row != edits_.cend(); ++row) {
        QStringList sets;
        QStringList checks;
        QVariantList values;
        QVariantList reads;
        for (auto edit = row->cbegin(); edit != row->cend(); ++edit) {
            const QString column = db::quoteIdentifier(FieldName(edit.key()));
            sets << column + S(" = ?");
            values << edit->value;
            checks << column + S(" = ?");
            reads << edit->read;
        }
        values << row.key();
        values += reads;
        const int changed = c_.exec(S("UPDATE PriceSchedule SET %1 WHERE AutoKey = ? AND %2")
                                        .arg(sets.join(S(", ")), checks.join(S(" AND "))),
                                    values);
        if (changed != 1) {
            db::Statement who(
                c_, S("SELECT Type, ID, ItemID, LocID FROM PriceSchedule WHERE AutoKey = ?"));
            who.bind(1, row.key());
            const QString name = who.next()
                                     ? S("%1 %2, item %3 at location %4")
                                           .arg(who.value(0).toString(), who.value(1).toString(),
                                                who.value(2).toString(), who.value(3).toString())
                                     : S("%1").arg(row.key());
            throw db::DbError(
                db::ErrorKind::StaleRow,
                S("The price schedule of %1 was changed or removed at another workstation "
                  "after it was read. Nothing was saved and your changes are kept; refresh "
                  "the list to see the stored values.")
                    .arg(name));
        }
    }
    transaction.commit();
    // What was written now counts as read: the rows shown take the values.
    QHash<qint64, QHash<int, Edit>> written = std::move(edits_);
    edits_.clear();
    std::vector<Node*> pending{root_.get()};
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        if (n->level == 3) {
            const auto row = written.constFind(n->autoKey);
            if (row != written.cend()) {
                for (auto edit = row->cbegin(); edit != row->cend(); ++edit) {
                    n->values[std::size_t(edit.key())] = edit->value;
                }
            }
            continue;
        }
        for (auto& child : n->children) {
            pending.push_back(child.get());
        }
    }
}

void TPriceScheduleModel::DropEdits() {
    beginResetModel();
    edits_.clear();
    endResetModel();
}
