#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <vector>

class QFrame;
class QTreeView;

namespace grid {

class LookupIndex;
class LookupChoices;

// The editor of a look-up cell: typed into like a text box, completing
// what is typed from the list as it is typed (letter case ignored), the
// list itself opening only when asked for (Alt+Down, F4 or the arrow at
// the right). The text names a row of the list by the rule users expect:
// the row picked from the list while the text is still its own; else the
// row whose text or key is what the user typed; else the one whose text
// or key is the completion offered. A completion only offers: a shorter
// text that names a row exactly is that row, whatever the list's order.
// A text that several rows share (a description of two items) names none
// of them until one is picked: the list then opens on those rows alone.
class LookupEdit : public QLineEdit {
    Q_OBJECT
  public:
    // Brings the list up to date with its file: the rows added and removed
    // since it was read, and with `true` the rows changed too (see catchUp).
    using CatchUp = std::function<bool(bool everything)>;

    // `listColumns`: the model's columns the list shows, in that order.
    LookupEdit(const LookupIndex* index, std::vector<int> listColumns, int dropDownRows,
               QWidget* parent = nullptr);
    ~LookupEdit() override;

    // Shows a row's text as the cell's choice; -1 empties the text.
    void setRow(int row);
    // The row the text names; -1 when it names none, or several (or is
    // empty).
    int row() const;
    // The rows the text names when it names several and none of them was
    // picked, in the list's order; empty otherwise.
    std::vector<int> choices() const;
    // What the user typed, the completion offered after it aside.
    QString typedText() const { return typed_; }

    // A text that names no row may name one the list lacks, added since
    // the list was read (elsewhere, by someone else); so may a text typed
    // that the list only completes (A10 typed, A100 offered): the file may
    // hold A10 itself. `catchUp` brings the list up to date with its file
    // (true when the list changed); it is asked before such a text is
    // judged, and before the list drops down.
    void setCatchUp(CatchUp catchUp) { catchUp_ = std::move(catchUp); }
    // Whether the row the text names is a completion offered after what
    // was typed, which itself names no row of the list.
    bool takesCompletion() const;
    // Brings the list up to date (setCatchUp) for the text as it stands:
    // with the rows added and removed and, while the text still names no
    // row (or only its completion does), with the rows changed as well (a
    // row renamed to it elsewhere); true when the list changed. The offered
    // rest goes once the text typed names a row of the list brought up to
    // date.
    bool catchUp();

    bool isPopupVisible() const;
    // Opens the list: on the rows the text names when it names several,
    // else on the whole list at the row the text names or offers.
    void showPopup();
    void hidePopup();
    // The list the popup shows (created with the first popup).
    QTreeView* popupView() const { return list_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void textWasEdited(const QString& text);
    void choose(int row);
    // The list's row under `index` of the popup's list.
    int sourceRow(const QModelIndex& index) const;
    // What the text names: the row, or the rows when several.
    int resolve(std::vector<int>* several) const;
    // Whether `text` is a key or a text of one or more rows of the list.
    bool namesRow(const QString& text) const;
    // The widths of the list's columns for the rows it opens on.
    int fitColumns(const std::vector<int>& rows);

    const LookupIndex* index_;
    std::vector<int> listColumns_;
    int dropDownRows_;
    QFrame* popup_ = nullptr;
    QTreeView* list_ = nullptr;
    LookupChoices* choices_ = nullptr;
    QString typed_;
    // The row picked or set, and its key: the row found again by its key
    // once the list was read again.
    mutable int chosen_ = -1;
    QVariant chosenKey_;
    CatchUp catchUp_;
    // A key that adds to the text is being handled: only typing completes.
    bool typing_ = false;
    bool completing_ = false;
};

}  // namespace grid
