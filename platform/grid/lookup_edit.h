#pragma once

#include <QLineEdit>
#include <QPointer>

#include <vector>

class QFrame;
class QTreeView;

namespace grid {

class LookupIndex;

// The editor of a look-up cell: typed into like a text box, completing
// what is typed from the list as it is typed (letter case ignored), the
// list itself opening only when asked for (Alt+Down, F4 or the arrow at
// the right). The text names a row of the list by the rule users expect:
// the row picked from the list while the text is still its own; else the
// row whose text or key is what the user typed; else the one whose text
// or key is the completion offered. A completion only offers: a shorter
// text that names a row exactly is that row, whatever the list's order.
class LookupEdit : public QLineEdit {
    Q_OBJECT
  public:
    // `listColumns`: the model's columns the list shows, the first widest.
    LookupEdit(const LookupIndex* index, std::vector<int> listColumns, int dropDownRows,
               QWidget* parent = nullptr);
    ~LookupEdit() override;

    // Shows a row's text as the cell's choice; -1 empties the text.
    void setRow(int row);
    // The row the text names; -1 when it names none (or is empty).
    int row() const;
    // What the user typed, the completion offered after it aside.
    QString typedText() const { return typed_; }

    bool isPopupVisible() const;
    void showPopup();
    void hidePopup();
    // The list the popup shows (created with the first popup).
    QTreeView* popupView() const { return list_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void textWasEdited(const QString& text);
    void choose(int row);

    const LookupIndex* index_;
    std::vector<int> listColumns_;
    int dropDownRows_;
    QFrame* popup_ = nullptr;
    QTreeView* list_ = nullptr;
    QString typed_;
    int chosen_ = -1;
    bool completing_ = false;
    bool deleting_ = false;
};

}  // namespace grid
