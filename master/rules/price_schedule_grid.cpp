/*
 * Presents the price schedule to a Qt view as a tree read on demand: locations, items, contact
 * types and, below them, price rows. Groups are Nodes filled by readChildren; price rows are plain
 * values that rowAt loads for a whole contact-type group and keeps in a least-recently-used cache.
 * A model index carries the Node that contains its row, and groupOf finds the group the index
 * stands for. Edits are held apart from the cache, by AutoKey and column, so they survive evicted
 * rows and a Reload until SaveEdits writes them or DropEdits discards them.
 */
#include "master/rules/price_schedule_grid.h"

#include "platform/db/connection.h"
#include "platform/db/currency.h"
#include "platform/db/db_error.h"

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Indexed by the model's column number, like kCaptions, so a new column needs an entry at the same
// place in both. The names of the money columns also go into the UPDATE of SaveEdits and must be
// real columns of PriceSchedule.
const char* const kFields[] = {"Type",      "LocID",    "ID",        "ItemID",    "Max",
                               "Min",       "Last",     "Price1",    "Discount1", "Price2",
                               "Discount2", "Price3",   "Discount3", "Price4",    "Discount4",
                               "Name",      "ItemDesc", "LocDesc"};
const char* const kCaptions[] = {
    "Type",       "Location ID", "ID",         "Item ID", "Max",         "Min",
    "Last",       "Price 1",     "Discount 1", "Price 2", "Discount 2",  "Price 3",
    "Discount 3", "Price 4",     "Discount 4", "Name",    "Description", "Location"};

}  // namespace

// A row of prices as read: the money columns Max .. Discount4 in order.
struct TPriceScheduleModel::Row {
    // Identifies the row in edits_ and in the UPDATE, whether or not the row is still cached.
    qint64 autoKey = 0;
    QString id;
    QString name;
    double money[colDiscount4 - colMax + 1] = {};
};

// A group row (or the root). Rows of prices are no nodes: a contact-type
// group knows how many it holds and reads them when one is asked for.
struct TPriceScheduleModel::Node {
    int level = -1;  // -1 the root, 0 location, 1 item, 2 contact type
    Node* parent = nullptr;
    int row = 0;   // in the parent
    QString key;   // LocID, ItemID or Type of a group
    QString text;  // the location's or item's description
    bool fetched = false;
    std::vector<std::unique_ptr<Node>> children;
    // A contact-type group: its rows counted when its item was opened, and
    // the rows themselves while they are kept.
    int count = 0;
    bool loaded = false;
    std::vector<Row> rows;
    // The group's place in kept_, meaningful only while `loaded` is true; it lets rowAt move the
    // group to the front without a search.
    std::list<Node*>::iterator kept;

    // The search starts with the node itself, so ancestor(0) of a location is that location. The
    // root has no such ancestor and yields null.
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

QString TPriceScheduleModel::Caption(int column) {
    return column >= 0 && column < ColumnCount ? S(kCaptions[column]) : QString();
}

void TPriceScheduleModel::Reload() {
    beginResetModel();
    // The list points into the tree, so it is emptied before the old root is destroyed. Pending
    // edits are left in place and show again once their rows are read.
    kept_.clear();
    cachedRows_ = 0;
    root_ = std::make_unique<Node>();
    readChildren(root_.get());
    endResetModel();
}

qint64 TPriceScheduleModel::RowTotal() const {
    // Counted in the database, not from the groups opened so far, with the same exclusion of Type
    // 'I' as the tree's queries.
    return c_.scalar(S("SELECT count(*) FROM PriceSchedule WHERE Type <> 'I'")).toLongLong();
}

TPriceScheduleModel::Node* TPriceScheduleModel::containerOf(const QModelIndex& index) const {
    // The pointer is the node holding the index's row, not the row's own node: for a location it
    // is the root, for a price row its contact-type group.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

TPriceScheduleModel::Node* TPriceScheduleModel::groupOf(const QModelIndex& index) const {
    if (!index.isValid()) {
        return root_.get();
    }
    Node* c = containerOf(index);
    // An index inside a contact-type group is a price row, which has no node, so the answer is
    // null and callers treat it as a leaf.
    if (c == nullptr || c->level >= 2 || index.row() >= int(c->children.size())) {
        return nullptr;
    }
    return c->children[std::size_t(index.row())].get();
}

void TPriceScheduleModel::readChildren(Node* node) {
    node->fetched = true;
    // Null for the root; only the item level below uses it.
    const Node* loc = node->ancestor(0);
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
            // The contact types and how many rows each holds, from the same
            // run of the key index; the rows wait until they are shown.
            st = std::make_unique<db::Statement>(
                c_, S("SELECT Type, '', count(*) FROM PriceSchedule WHERE LocID = ? AND ItemID "
                      "= ? AND Type <> 'I' GROUP BY Type ORDER BY Type"));
            st->bind(1, loc->key).bind(2, node->key);
            break;
        default:
            return;
    }
    while (st->next()) {
        auto child = std::make_unique<Node>();
        child->level = node->level + 1;
        child->parent = node;
        // The position among the siblings, which parent() needs to build an index for this node.
        child->row = int(node->children.size());
        child->key = st->value(0).toString();
        child->text = st->value(1).toString();
        if (child->level == 2) {
            // Nothing is left to fetch at this level: the count is known and rowAt reads the rows
            // themselves when a cell is asked for.
            child->fetched = true;
            child->count = st->value(2).toInt();
        }
        node->children.push_back(std::move(child));
    }
}

// Returns a price row, reading its whole group on first use. The pointer leads into the group's
// vector, so a later call for another group may evict the rows and leave it dangling; use it
// before calling again.
const TPriceScheduleModel::Row* TPriceScheduleModel::rowAt(Node* group, int row) const {
    if (group == nullptr || group->level != 2 || row < 0 || row >= group->count) {
        return nullptr;
    }
    if (group->loaded) {
        // Splicing within the list keeps iterators valid, so group->kept still points to this
        // group.
        kept_.splice(kept_.begin(), kept_, group->kept);  // used last
    } else {
        db::Statement st(
            c_, S("SELECT p.AutoKey, p.ID, p.Max, p.Min, p.Last, p.Price1, p.Discount1, "
                  "p.Price2, p.Discount2, p.Price3, p.Discount3, p.Price4, p.Discount4, "
                  "c.Name FROM PriceSchedule p JOIN Contact c ON c.Type = p.Type AND c.ID = "
                  "p.ID WHERE p.LocID = ? AND p.ItemID = ? AND p.Type = ? ORDER BY p.ID"));
        st.bind(1, group->ancestor(0)->key).bind(2, group->ancestor(1)->key).bind(3, group->key);
        // As many as were counted: rows added meanwhile elsewhere wait for
        // the next re-read of the groups.
        group->rows.reserve(std::size_t(group->count));
        while (int(group->rows.size()) < group->count && st.next()) {
            Row r;
            r.autoKey = st.value(0).toLongLong();
            r.id = st.value(1).toString();
            for (int col = colMax; col <= colDiscount4; ++col) {
                // AutoKey and ID take result columns 0 and 1, so the money columns start at 2 in
                // model order, and Name follows them at 13.
                r.money[col - colMax] = st.value(col - colMax + 2).toDouble();
            }
            r.name = st.value(13).toString();
            group->rows.push_back(std::move(r));
        }
        group->loaded = true;
        kept_.push_front(group);
        group->kept = kept_.begin();
        cachedRows_ += int(group->rows.size());
        // The groups used longest ago go, the one just read stays.
        while (cachedRows_ > CachedRows && kept_.size() > 1) {
            // Were the limit 100, with groups of 60 and 30 rows kept and the 60 used longest ago,
            // reading 40 more would make 130; dropping the 60 leaves 70 and the loop ends. A
            // single group above the limit stays, because the caller is about to use it.
            Node* old = kept_.back();
            kept_.pop_back();
            cachedRows_ -= int(old->rows.size());
            old->rows = {};
            old->loaded = false;
        }
    }
    // The query can return fewer rows than were counted; the positions past the end then give null
    // and show as empty cells.
    return row < int(group->rows.size()) ? &group->rows[std::size_t(row)] : nullptr;
}

QModelIndex TPriceScheduleModel::index(int row, int column, const QModelIndex& parent) const {
    Node* p = groupOf(parent);
    // Only column 0 has children, the usual Qt convention for trees; rowCount and hasChildren keep
    // to the same rule.
    if (p == nullptr || (parent.isValid() && parent.column() != 0) || row < 0 || column < 0 ||
        column >= ColumnCount) {
        return {};
    }
    // Price rows are counted from the group's stored count, so making an index does not read them.
    const int n = p->level == 2 ? p->count : int(p->children.size());
    return row < n ? createIndex(row, column, p) : QModelIndex();
}

QModelIndex TPriceScheduleModel::parent(const QModelIndex& child) const {
    const Node* c = containerOf(child);
    // Top-level rows lie in the root, which has no index of its own, so their parent is the
    // invalid index.
    if (c == nullptr || c == root_.get()) {
        return {};
    }
    // The container becomes the parent index, and the node above it becomes that index's own
    // container.
    return createIndex(c->row, 0, c->parent);
}

int TPriceScheduleModel::rowCount(const QModelIndex& parent) const {
    const Node* g = groupOf(parent);
    if (g == nullptr || (parent.isValid() && parent.column() != 0)) {
        return 0;
    }
    // A location or item not yet fetched counts 0 rows here until fetchMore has inserted its
    // children.
    return g->level == 2 ? g->count : int(g->children.size());
}

int TPriceScheduleModel::columnCount(const QModelIndex&) const {
    return ColumnCount;
}

bool TPriceScheduleModel::hasChildren(const QModelIndex& parent) const {
    const Node* g = groupOf(parent);
    if (g == nullptr || (parent.isValid() && parent.column() != 0)) {
        return false;
    }
    // A group not yet fetched claims to have children, so that the view offers to expand it and
    // the fetch gets started.
    return g->level == 2 ? g->count > 0 : (!g->fetched || !g->children.empty());
}

bool TPriceScheduleModel::canFetchMore(const QModelIndex& parent) const {
    const Node* g = groupOf(parent);
    return g != nullptr && !g->fetched;
}

void TPriceScheduleModel::fetchMore(const QModelIndex& parent) {
    Node* n = groupOf(parent);
    if (n == nullptr || n->fetched) {
        return;
    }
    // The children are read into a separate node because beginInsertRows needs their number and
    // must come before the tree changes. The copied level, parent and key are what readChildren
    // uses to build its query. If the query throws, the real node stays unfetched and can be tried
    // again.
    Node scratch;
    scratch.level = n->level;
    scratch.parent = n->parent;
    scratch.key = n->key;
    readChildren(&scratch);
    // Set before the check for no children, so an empty group is not queried again.
    n->fetched = true;
    if (scratch.children.empty()) {
        return;
    }
    beginInsertRows(parent, 0, int(scratch.children.size()) - 1);
    n->children = std::move(scratch.children);
    for (auto& child : n->children) {
        // The children still point to the scratch node, which dies with this call; they must point
        // to the real one before views ask for their parents.
        child->parent = n;
    }
    endInsertRows();
}

QVariant TPriceScheduleModel::money(const Row& row, int column) {
    return row.money[column - colMax];
}

// Gives the content of one cell. Without a row, `n` is the group itself; with one, `n` is the
// contact-type group holding the row. `value` asks for the bare key of a group instead of its
// caption.
QVariant TPriceScheduleModel::cell(const Node* n, const Row* row, int column, bool value) const {
    if (row == nullptr) {
        // A group row names its group in the first column and holds the
        // key it groups by in its own column.
        if (n == nullptr || n->level < 0) {
            return {};
        }
        const int own = n->level == 0 ? colLocID : n->level == 1 ? colItemID : colType;
        // A location "MAIN" reads "Location ID : MAIN - ..." in the first column and "MAIN" in the
        // LocID column. With `value` set the first column gets no caption, and holds a key only
        // for a contact-type group.
        if (column != 0 || value) {
            return column == own ? QVariant(n->key) : QVariant();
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
            return n->key;
        case colLocID:
            return n->ancestor(0)->key;
        case colLocDesc:
            return n->ancestor(0)->text;
        case colItemID:
            return n->ancestor(1)->key;
        case colItemDesc:
            return n->ancestor(1)->text;
        case colID:
            return row->id;
        case colName:
            return row->name;
        default:
            break;
    }
    if (IsMoneyColumn(column)) {
        // A pending edit hides the value read, which stays unchanged in the cached row for
        // comparison.
        const auto edited = edits_.constFind(row->autoKey);
        if (edited != edits_.cend()) {
            const auto edit = edited->constFind(column);
            if (edit != edited->cend()) {
                return edit->value;
            }
        }
        return money(*row, column);
    }
    return {};
}

QVariant TPriceScheduleModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    Node* c = containerOf(index);
    const bool isRow = c->level == 2;
    switch (role) {
        case LevelRole:
            // The container's level plus one is the level of the index itself: 0 location, 1 item,
            // 2 contact type, 3 price row.
            return c->level + 1;
        case Qt::DisplayRole:
        case Qt::EditRole:
        case ValueRole: {
            if (!isRow) {
                return cell(groupOf(index), nullptr, index.column(), role == ValueRole);
            }
            const Row* row = rowAt(c, index.row());
            return row != nullptr ? cell(c, row, index.column(), false) : QVariant();
        }
        case Qt::TextAlignmentRole:
            return isRow && IsMoneyColumn(index.column())
                       ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                       : QVariant();
        default:
            return {};
    }
}

// Records a typed price as a pending edit; nothing reaches the database before SaveEdits. Group
// rows, columns without money and text that is no number are refused with false.
bool TPriceScheduleModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    Node* c = containerOf(index);
    if (role != Qt::EditRole || !index.isValid() || c->level != 2 ||
        !IsMoneyColumn(index.column())) {
        return false;
    }
    const Row* r = rowAt(c, index.row());
    if (r == nullptr) {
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
    // The value from the database, not an earlier edit, so that typing it back can be recognised.
    const QVariant read = money(*r, index.column());
    // The lookup creates an empty entry when the row has no edits yet.
    QHash<int, Edit>& row = edits_[r->autoKey];
    // Read as 10, changed to 12 and then back to 10, the cell has no edit left. The emptied row
    // entry must go too, or SaveEdits would build an UPDATE with nothing to set.
    if (stored == read) {
        row.remove(index.column());
        if (row.isEmpty()) {
            edits_.remove(r->autoKey);
        }
    } else {
        // The value read is kept beside the new one because SaveEdits checks it against the
        // database.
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
    // Told without reading the row: the view asks for every row it lays out.
    if (containerOf(index)->level == 2) {
        // Spares the view from asking each price row for children.
        f |= Qt::ItemNeverHasChildren;
        if (IsMoneyColumn(index.column())) {
            f |= Qt::ItemIsEditable;
        }
    }
    return f;
}

QVariant TPriceScheduleModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return Caption(section);
    }
    // The field name, for grids that find their columns by it.
    if (role == Qt::UserRole || role == FieldNameRole) {
        return FieldName(section);
    }
    return {};
}

// Writes the pending edits, one UPDATE per price row, all in one transaction. Each statement also
// requires the edited columns to hold the values that were read, so a change made elsewhere to the
// same price stops the save, while one to another price of the row does not.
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
        // The order must follow the markers in the statement: new values, AutoKey, then the values
        // read. Changing Price1 from 10 to 12 in row 7 binds 12, 7, 10 to "SET Price1 = ? WHERE
        // AutoKey = ? AND Price1 = ?".
        values << row.key();
        values += reads;
        const int changed = c_.exec(S("UPDATE PriceSchedule SET %1 WHERE AutoKey = ? AND %2")
                                        .arg(sets.join(S(", ")), checks.join(S(" AND "))),
                                    values);
        // No row matched: it is gone, or an edited column no longer holds the value read. The
        // throw leaves the transaction uncommitted and edits_ as it was, so the user can go on
        // from there.
        if (changed != 1) {
            db::Statement who(
                c_, S("SELECT Type, ID, ItemID, LocID FROM PriceSchedule WHERE AutoKey = ?"));
            who.bind(1, row.key());
            // A row that no longer exists cannot be described, so the message falls back to its
            // AutoKey.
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
    // What was written now counts as read: the rows kept take the values.
    QHash<qint64, QHash<int, Edit>> written = std::move(edits_);
    // A moved-from container should not be relied on to be empty.
    edits_.clear();
    // Only cached rows need the new values; evicted ones come from the database when they are next
    // read. No dataChanged is needed, since the cells already showed the edits.
    for (Node* group : kept_) {
        for (Row& r : group->rows) {
            const auto row = written.constFind(r.autoKey);
            if (row == written.cend()) {
                continue;
            }
            for (auto edit = row->cbegin(); edit != row->cend(); ++edit) {
                r.money[edit.key() - colMax] = edit->value.toDouble();
            }
        }
    }
}

void TPriceScheduleModel::DropEdits() {
    // The reset makes views ask for every cell again. The tree and the cached rows stay, so the
    // values read earlier reappear without a new query for them.
    beginResetModel();
    edits_.clear();
    endResetModel();
}
