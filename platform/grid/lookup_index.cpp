#include "platform/grid/lookup_index.h"

#include "platform/grid/grid_internal.h"

#include <QAbstractItemModel>

#include <algorithm>

namespace grid {

QString foldedLookupText(const QString& text) {
    QString folded = text.trimmed();
    // Most keys and descriptions are plain ASCII, folded here a letter at a
    // time (a list of a hundred thousand items is folded whole at each
    // change); anything else goes through Unicode's folding.
    QChar* c = folded.data();
    for (const QChar* end = c + folded.size(); c != end; ++c) {
        const char16_t u = c->unicode();
        if (u >= 0x80) {
            return folded.toCaseFolded();
        }
        if (u >= 'A' && u <= 'Z') {
            *c = QChar(char16_t(u + ('a' - 'A')));
        }
    }
    return folded;
}

LookupIndex::LookupIndex(QAbstractItemModel* model, const QString& keyField,
                         const QString& textField, QObject* parent)
    : QObject(parent), model_(model), keyField_(keyField), textField_(textField) {
    if (!model) {
        return;
    }
    const auto drop = [this] { invalidate(); };
    connect(model, &QAbstractItemModel::modelReset, this, drop);
    connect(model, &QAbstractItemModel::layoutChanged, this, drop);
    connect(model, &QAbstractItemModel::rowsInserted, this, drop);
    connect(model, &QAbstractItemModel::rowsRemoved, this, drop);
    connect(model, &QAbstractItemModel::rowsMoved, this, drop);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                // A change of other columns (an item's balance) leaves the
                // keys and texts as they were.
                const auto covers = [&](int column) {
                    return column >= topLeft.column() && column <= bottomRight.column();
                };
                if (covers(keyColumn_) || covers(textColumn_)) {
                    invalidate();
                }
            });
}

void LookupIndex::invalidate() {
    if (!built_) {
        return;
    }
    built_ = false;
    keys_.clear();
    texts_.clear();
    ordered_.clear();
    ordered_.shrink_to_fit();
    emit invalidated();
}

void LookupIndex::build() const {
    if (built_) {
        return;
    }
    built_ = true;
    QAbstractItemModel* m = model_;
    keyColumn_ = findModelField(m, keyField_);
    textColumn_ = findModelField(m, textField_);
    if (!m || keyColumn_ < 0 || textColumn_ < 0) {
        keyColumn_ = textColumn_ = -1;
        return;
    }
    const int rows = m->rowCount();
    const bool same = keyColumn_ == textColumn_;
    std::vector<QString> keys(std::size_t(same ? 0 : rows));
    ordered_.reserve(std::size_t(rows));
    for (int r = 0; r < rows; ++r) {
        const QString text =
            foldedLookupText(m->index(r, textColumn_).data(Qt::EditRole).toString());
        ordered_.emplace_back(text, r);
        if (!same) {
            keys[std::size_t(r)] =
                foldedLookupText(m->index(r, keyColumn_).data(Qt::EditRole).toString());
        }
    }
    // A key or text that several rows share names the first of them, as a
    // walk from the top would find it: the rows go in from the last, each
    // replacing the one after it.
    QHash<QString, int>& texts = same ? keys_ : texts_;
    texts.reserve(rows);
    for (int r = rows - 1; r >= 0; --r) {
        texts.insert(ordered_[std::size_t(r)].first, r);
    }
    if (!same) {
        keys_.reserve(rows);
        for (int r = rows - 1; r >= 0; --r) {
            keys_.insert(keys[std::size_t(r)], r);
        }
    }
    std::stable_sort(ordered_.begin(), ordered_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

int LookupIndex::rowOfKey(const QString& value) const {
    build();
    return keys_.value(foldedLookupText(value), -1);
}

int LookupIndex::rowOfText(const QString& value) const {
    build();
    const QHash<QString, int>& texts = keyColumn_ == textColumn_ ? keys_ : texts_;
    return texts.value(foldedLookupText(value), -1);
}

std::vector<int> LookupIndex::rowsOfText(const QString& value) const {
    build();
    const QString folded = foldedLookupText(value);
    // The texts in order keep a shared text's rows together, in the
    // list's order.
    const auto [from, to] =
        std::equal_range(ordered_.begin(), ordered_.end(), std::pair<QString, int>(folded, 0),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> rows;
    rows.reserve(std::size_t(to - from));
    for (auto at = from; at != to; ++at) {
        rows.push_back(at->second);
    }
    return rows;
}

int LookupIndex::completion(const QString& typed) const {
    const QString folded = foldedLookupText(typed);
    if (folded.isEmpty()) {
        return -1;
    }
    const int exact = rowOfText(folded);
    if (exact >= 0) {
        return exact;
    }
    const auto at = std::lower_bound(
        ordered_.begin(), ordered_.end(), folded,
        [](const std::pair<QString, int>& entry, const QString& f) { return entry.first < f; });
    if (at == ordered_.end() || !at->first.startsWith(folded)) {
        return -1;
    }
    return at->second;
}

QVariant LookupIndex::key(int row) const {
    build();
    QAbstractItemModel* m = model_;
    if (!m || keyColumn_ < 0 || row < 0 || row >= m->rowCount()) {
        return QVariant();
    }
    return m->index(row, keyColumn_).data(Qt::EditRole);
}

QString LookupIndex::text(int row) const {
    build();
    QAbstractItemModel* m = model_;
    if (!m || textColumn_ < 0 || row < 0 || row >= m->rowCount()) {
        return QString();
    }
    return m->index(row, textColumn_).data(Qt::DisplayRole).toString();
}

QString LookupIndex::textOfKey(const QString& key) const {
    return text(rowOfKey(key));
}

}  // namespace grid
