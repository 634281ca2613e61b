/*
 * Answers which row of a model holds a given key or text, from hashes for exact matches and from a
 * sorted list of texts for shared texts and prefixes. The first question after a drop runs
 * build(), which reads the model once; the model's signals then either patch the result row by row
 * or drop it through invalidate(). Between patches, a row's position in the per-row lists is its
 * row number, each hash value is the first row holding that text, and the sorted list is ordered
 * by text, then row. The patching methods rely on this, and bring the lists up to date before they
 * settle the hashes from them.
 */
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
    // Leaving halfway for Unicode's folding is harmless: the letters already lowered fold to
    // themselves.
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

namespace {

using Entry = std::pair<QString, int>;

// The texts in order: by the text, then by the row.
bool entryBefore(const Entry& a, const Entry& b) {
    // The row as tie-breaker lets a binary search land on one exact entry, or, with row -1, just
    // before all the rows of a text.
    return a.first < b.first || (a.first == b.first && a.second < b.second);
}

}  // namespace

LookupIndex::LookupIndex(QAbstractItemModel* model, const QString& keyField,
                         const QString& textField, QObject* parent)
    : QObject(parent), model_(model), keyField_(keyField), textField_(textField) {
    // With no model there are no signals to follow; build() then finds no columns and the
    // questions answer -1 or empty.
    if (!model) {
        return;
    }
    const auto drop = [this] { invalidate(); };
    connect(model, &QAbstractItemModel::modelReset, this, drop);
    connect(model, &QAbstractItemModel::layoutChanged, this, drop);
    connect(model, &QAbstractItemModel::rowsMoved, this, drop);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                // Rows under a parent are not indexed, and an index not yet built will read the
                // new rows anyway.
                if (parent.isValid() || !built_) {
                    return;
                }
                // Rows added after the others (a list brought up to date)
                // join the index; rows put between others move every row
                // after them: the index is read again.
                if (first == int(rowKeys_.size()) && model_->rowCount() == last + 1) {
                    rowsAppended(first, last);
                } else {
                    invalidate();
                }
            });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (parent.isValid() || !built_) {
                    return;
                }
                // The same check for a removal: with 10 rows indexed and rows 3 to 4 gone, the
                // model must count 8.
                if (last < int(rowKeys_.size()) &&
                    model_->rowCount() == int(rowKeys_.size()) - (last - first + 1)) {
                    rowsGone(first, last);
                } else {
                    invalidate();
                }
            });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                // A change of other columns (an item's balance) leaves the
                // keys and texts as they were.
                const auto covers = [&](int column) {
                    return column >= topLeft.column() && column <= bottomRight.column();
                };
                if (!built_ || !(covers(keyColumn_) || covers(textColumn_))) {
                    return;
                }
                // A change may move an entry within ordered_, shifting those between, so the cost
                // grows with the rows changed. The limit is 64 rows for a list of 500 and 6250 for
                // one of 100000.
                const int rows = bottomRight.row() - topLeft.row() + 1;
                // Many rows at once are read again in one go.
                if (topLeft.parent().isValid() || bottomRight.row() >= int(rowKeys_.size()) ||
                    rows > std::max(64, int(rowKeys_.size()) / 16)) {
                    invalidate();
                    return;
                }
                for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
                    rowChanged(r);
                }
                // One signal for the whole range, sent once the last row is in: rowChanged()
                // itself emits nothing.
                emit changed();
            });
}

// A second call before the next question does nothing, so a burst of model changes gives one
// changed(). The signal goes out last, when a listener that asks a question at once gets a fresh
// build.
void LookupIndex::invalidate() {
    if (!built_) {
        return;
    }
    built_ = false;
    keys_.clear();
    texts_.clear();
    ordered_.clear();
    ordered_.shrink_to_fit();
    rowKeys_.clear();
    rowKeys_.shrink_to_fit();
    rowTexts_.clear();
    rowTexts_.shrink_to_fit();
    emit changed();
}

// Needs a live model and a column already found by build().
QString LookupIndex::foldedKey(int row) const {
    return foldedLookupText(model_->index(row, keyColumn_).data(Qt::EditRole).toString());
}

QString LookupIndex::foldedText(int row) const {
    return foldedLookupText(model_->index(row, textColumn_).data(Qt::EditRole).toString());
}

void LookupIndex::build() const {
    if (built_) {
        return;
    }
    // Set before the columns are looked up, so that a model lacking a field is not searched again
    // at each question, only after the next invalidate().
    built_ = true;
    QAbstractItemModel* m = model_;
    keyColumn_ = findModelField(m, keyField_);
    textColumn_ = findModelField(m, textField_);
    if (!m || keyColumn_ < 0 || textColumn_ < 0) {
        // One missing field disables both: the hashes stay empty and the patching methods take a
        // negative key column as nothing to do.
        keyColumn_ = textColumn_ = -1;
        return;
    }
    const int rows = m->rowCount();
    const bool same = sameColumn();
    rowKeys_.reserve(std::size_t(rows));
    if (!same) {
        rowTexts_.reserve(std::size_t(rows));
    }
    ordered_.reserve(std::size_t(rows));
    for (int r = 0; r < rows; ++r) {
        const QString text = foldedText(r);
        ordered_.emplace_back(text, r);
        if (same) {
            rowKeys_.push_back(text);
        } else {
            rowTexts_.push_back(text);
            rowKeys_.push_back(foldedKey(r));
        }
    }
    // A key or text that several rows share names the first of them, as a
    // walk from the top would find it: the rows go in from the last, each
    // replacing the one after it.
    QHash<QString, int>& texts = same ? keys_ : texts_;
    texts.reserve(rows);
    // This must run before the sort below, while position r of ordered_ is still row r. With
    // "bolt" in rows 2 and 7, 7 goes in first and 2 replaces it.
    for (int r = rows - 1; r >= 0; --r) {
        texts.insert(ordered_[std::size_t(r)].first, r);
    }
    if (!same) {
        keys_.reserve(rows);
        for (int r = rows - 1; r >= 0; --r) {
            keys_.insert(rowKeys_[std::size_t(r)], r);
        }
    }
    // The entries went in by row, so a stable sort on the text alone gives the same order as
    // entryBefore, which the later searches and merges need.
    std::stable_sort(ordered_.begin(), ordered_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

// If the hash holds row 7, a claim by row 3 takes the text over and one by row 9 changes nothing.
void LookupIndex::claim(QHash<QString, int>& hash, const QString& folded, int row) {
    const auto at = hash.find(folded);
    if (at == hash.end()) {
        hash.insert(folded, row);
    } else if (at.value() > row) {
        at.value() = row;
    }
}

// Row -1 sorts before row 0 of the same text, so the search stops at the text's lowest row, or at
// a different text when no row has it.
int LookupIndex::firstRowOfText(const QString& text) const {
    const auto at =
        std::lower_bound(ordered_.begin(), ordered_.end(), Entry(text, -1), entryBefore);
    return at != ordered_.end() && at->first == text ? at->second : -1;
}

// With a key column of its own there is no sorted list of keys, so this walks rowKeys_ from the
// top. Only the patching methods pay for it, when a key loses its first row.
int LookupIndex::firstRowOfKey(const QString& key) const {
    if (sameColumn()) {
        return firstRowOfText(key);
    }
    const auto at = std::find(rowKeys_.begin(), rowKeys_.end(), key);
    return at != rowKeys_.end() ? int(at - rowKeys_.begin()) : -1;
}

// Expects `first` to equal the size of rowKeys_: push_back then puts each key at the position of
// its row.
void LookupIndex::rowsAppended(int first, int last) {
    if (keyColumn_ < 0) {
        return;
    }
    const bool same = sameColumn();
    std::vector<Entry> added;
    added.reserve(std::size_t(last - first + 1));
    for (int r = first; r <= last; ++r) {
        const QString text = foldedText(r);
        added.emplace_back(text, r);
        // The rows before them keep the keys and texts they share.
        if (same) {
            rowKeys_.push_back(text);
            claim(keys_, text, r);
        } else {
            rowTexts_.push_back(text);
            claim(texts_, text, r);
            rowKeys_.push_back(foldedKey(r));
            claim(keys_, rowKeys_.back(), r);
        }
    }
    // Merged into the texts in order: sorting the few added, not all.
    std::sort(added.begin(), added.end(), entryBefore);
    // insert() returns the first added entry even if the vector was reallocated, which is the
    // border between the two sorted runs the merge needs.
    const auto middle = ordered_.insert(ordered_.end(), std::make_move_iterator(added.begin()),
                                        std::make_move_iterator(added.end()));
    std::inplace_merge(ordered_.begin(), middle, ordered_.end(), entryBefore);
    emit changed();
}

// Rows a, b, a, c with row 0 removed: the hash a=0, b=1, c=3 is renumbered to a=-1, b=0, c=2, then
// a is settled on row 1, where the second a now stands.
void LookupIndex::rowsGone(int first, int last) {
    if (keyColumn_ < 0) {
        return;
    }
    const int count = last - first + 1;
    const bool same = sameColumn();
    // Copied before the erase, because the hash entries to settle are found by these keys.
    std::vector<QString> keys(rowKeys_.begin() + first, rowKeys_.begin() + last + 1);
    std::vector<QString> texts;
    rowKeys_.erase(rowKeys_.begin() + first, rowKeys_.begin() + last + 1);
    if (!same) {
        texts.assign(rowTexts_.begin() + first, rowTexts_.begin() + last + 1);
        rowTexts_.erase(rowTexts_.begin() + first, rowTexts_.begin() + last + 1);
    }
    // The rows after them move up; their order stays.
    std::erase_if(ordered_,
                  [first, last](const Entry& e) { return e.second >= first && e.second <= last; });
    // Every later row drops by the same count, so the entries keep their order and no sort is
    // needed.
    for (Entry& e : ordered_) {
        if (e.second > last) {
            e.second -= count;
        }
    }
    // A key or text the rows named goes to the next row that shares it.
    const auto renumber = [first, last, count](QHash<QString, int>& hash) {
        for (auto at = hash.begin(); at != hash.end(); ++at) {
            if (at.value() > last) {
                at.value() -= count;
            } else if (at.value() >= first) {
                // -1 marks an entry whose first row is gone, until settle() gives it a new row or
                // erases it.
                at.value() = -1;
            }
        }
    };
    const auto settle = [](QHash<QString, int>& hash, const std::vector<QString>& gone,
                           const auto& firstRow) {
        for (const QString& folded : gone) {
            const auto at = hash.find(folded);
            // A text held twice among the removed rows is settled the first time; the second time
            // it is either absent or has a valid row. One whose first row stayed is left alone
            // too.
            if (at == hash.end() || at.value() >= 0) {
                continue;
            }
            const int next = firstRow(folded);
            if (next >= 0) {
                at.value() = next;
            } else {
                hash.erase(at);
            }
        }
    };
    renumber(keys_);
    // The lookup must see the new row numbers, so this comes after both rowKeys_ and ordered_ were
    // changed.
    settle(keys_, keys, [this](const QString& k) { return firstRowOfKey(k); });
    if (!same) {
        renumber(texts_);
        settle(texts_, texts, [this](const QString& t) { return firstRowOfText(t); });
    }
    emit changed();
}

// The model already holds the new values, while rowKeys_ and rowTexts_ still hold the old ones, by
// which the row's entries are found.
void LookupIndex::rowChanged(int row) {
    const bool same = sameColumn();
    const QString key = foldedKey(row);
    const QString text = same ? key : foldedText(row);
    const QString oldKey = rowKeys_[std::size_t(row)];
    const QString oldText = same ? oldKey : rowTexts_[std::size_t(row)];
    if (text != oldText) {
        const auto at =
            std::lower_bound(ordered_.begin(), ordered_.end(), Entry(oldText, row), entryBefore);
        if (at != ordered_.end() && at->second == row && at->first == oldText) {
            ordered_.erase(at);
        }
        ordered_.insert(
            std::lower_bound(ordered_.begin(), ordered_.end(), Entry(text, row), entryBefore),
            Entry(text, row));
    }
    // The row gives up what it named to the next row that shares it, and
    // names what it holds now where no earlier row does.
    const auto move = [row](QHash<QString, int>& hash, const QString& was, const QString& now,
                            const auto& firstRow) {
        if (was == now) {
            return;
        }
        // Only the first row of a text has something to hand over. With "bolt" in rows 2 and 5,
        // changing row 2 passes it to 5, while changing row 5 leaves it at 2.
        if (const auto at = hash.find(was); at != hash.end() && at.value() == row) {
            const int next = firstRow(was);
            if (next >= 0) {
                at.value() = next;
            } else {
                hash.erase(at);
            }
        }
        claim(hash, now, row);
    };
    // Stored before move(), since firstRowOfKey() scans rowKeys_ and would otherwise find this row
    // under its old key.
    rowKeys_[std::size_t(row)] = key;
    if (same) {
        move(keys_, oldKey, key, [this](const QString& t) { return firstRowOfText(t); });
        return;
    }
    rowTexts_[std::size_t(row)] = text;
    move(keys_, oldKey, key, [this](const QString& k) { return firstRowOfKey(k); });
    move(texts_, oldText, text, [this](const QString& t) { return firstRowOfText(t); });
}

int LookupIndex::rowOfKey(const QString& value) const {
    build();
    return keys_.value(foldedLookupText(value), -1);
}

int LookupIndex::rowOfText(const QString& value) const {
    build();
    // With one column for both, build() fills keys_ alone and texts_ stays empty.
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
    // Every text begins with an empty one, so without this a blank input would offer the first
    // text in order.
    if (folded.isEmpty()) {
        return -1;
    }
    // Also builds the index, which the search in ordered_ below depends on.
    const int exact = rowOfText(folded);
    if (exact >= 0) {
        return exact;
    }
    // Texts that begin with the typed one sort directly from its place on, so one look is enough:
    // "A10" against a100 and a20 lands on a100, "A3" lands past the end.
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
    // Checked against the model's present count, so -1 or a row past the end gives an empty value.
    // A kept row number still in range reads whatever row stands there now.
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
    // Reads the display role, whereas foldedText() compares by the edit role.
    return m->index(row, textColumn_).data(Qt::DisplayRole).toString();
}

QString LookupIndex::textOfKey(const QString& key) const {
    // An unknown key arrives in text() as -1 and comes back as an empty string.
    return text(rowOfKey(key));
}

}  // namespace grid
