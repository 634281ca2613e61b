#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <utility>
#include <vector>

class QAbstractItemModel;

namespace grid {

// What a look-up cell finds in its list, by key and by the text it shows,
// letter case ignored: read from the list's model once, then answered from
// hashes and from the texts in order, so that no keystroke walks a list of
// a hundred thousand items. Rows added at the end of the list and rows
// changed or removed are taken into the index as they come (a list brought
// up to date with its file); any other change of the list is read again
// whole at the next question.
class LookupIndex : public QObject {
    Q_OBJECT
  public:
    // The model's fields of the key and of the text shown; `textField` may
    // be `keyField` (a cell that shows its key).
    LookupIndex(QAbstractItemModel* model, const QString& keyField, const QString& textField,
                QObject* parent = nullptr);

    QAbstractItemModel* model() const { return model_; }
    const QString& keyField() const { return keyField_; }
    const QString& textField() const { return textField_; }

    // The first row whose key, or whose shown text, is `value` (letter case
    // and surrounding blanks ignored); -1 when none is.
    int rowOfKey(const QString& value) const;
    int rowOfText(const QString& value) const;
    // Every row whose shown text is `value`, in the list's order: a
    // description several items share names each of them.
    std::vector<int> rowsOfText(const QString& value) const;
    // The row a typed text offers to complete to: the one whose text is
    // the typed text itself, else the first in the order of the texts that
    // begins with it; -1 when none does.
    int completion(const QString& typed) const;
    // A row's key and shown text as the model holds them.
    QVariant key(int row) const;
    QString text(int row) const;
    // The shown text of the row whose key is `key`; empty when none is.
    QString textOfKey(const QString& key) const;

    // Reads the model again at the next question.
    void invalidate();
    // Whether the model has been read since it was last dropped; prepare()
    // reads it now (the questions are then answered at once).
    bool isBuilt() const { return built_; }
    void prepare() const { build(); }

  signals:
    // The model changed what the index answers from.
    void changed();

  private:
    void build() const;
    // The folded key and text of a row of the model.
    QString foldedKey(int row) const;
    QString foldedText(int row) const;
    bool sameColumn() const { return keyColumn_ == textColumn_; }
    void rowsAppended(int first, int last);
    void rowsGone(int first, int last);
    void rowChanged(int row);
    // The first row whose folded text is `text`, by the texts in order;
    // -1 when none is.
    int firstRowOfText(const QString& text) const;
    // The first row whose folded key is `key`; -1 when none is.
    int firstRowOfKey(const QString& key) const;
    // Puts `row` into a hash under `folded` where no earlier row is.
    static void claim(QHash<QString, int>& hash, const QString& folded, int row);

    QPointer<QAbstractItemModel> model_;
    QString keyField_;
    QString textField_;
    // The fields' columns, found again at each build (a model may change
    // its columns when it is reset).
    mutable int keyColumn_ = -1;
    mutable int textColumn_ = -1;
    mutable bool built_ = false;
    mutable QHash<QString, int> keys_;   // folded key -> first row
    mutable QHash<QString, int> texts_;  // folded text -> first row (keys_ when the same column)
    // Folded texts with their rows, in order of the text and then the row.
    mutable std::vector<std::pair<QString, int>> ordered_;
    // Each row's folded key and text (the texts only when another column).
    mutable std::vector<QString> rowKeys_;
    mutable std::vector<QString> rowTexts_;
};

// The form a text is compared in: trimmed, letter case folded.
QString foldedLookupText(const QString& text);

}  // namespace grid
