#pragma once

// The pick lists behind the free-text combo boxes of the forms (payment
// terms, shipment, status, category, batch, ...): two modal windows made
// once, frmLookup over table Lookup for one-line entries and frmLookupMemo
// over table LookupMemo for titled blocks of text. A form hooks each such
// combo box, and the label in front of it, in one call:
//
//     HookPickList(cbTerms, PickListGroup::PaymentTerm, lblTerms);
//
// From then on the box lists its group when dropped down, shows the
// window on a double click (or a click on the label), and adds a new
// text to its group when it is left or Enter is pressed in it.

#include "data/pick_lists.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
namespace db {
class DataSet;
class DataSetModel;
}  // namespace db
namespace grid {
class DataGrid;
}

// The group of a pick-list box or label: its Tag (a dynamic property
// "Tag" of the control); -1 when none is set.
int ControlTag(const QObject* control);
void SetControlTag(QObject* control, int tag);

// What frmLookup and frmLookupMemo share: the window (a grid over their
// table, "OK", "Delete", "Cancel") and the hooks of the boxes and labels.
class TfrmPickList : public QDialog {
    Q_OBJECT
  public:
    ~TfrmPickList() override;

    // Hooks a combo box: its double click, drop-down, exit and Enter run
    // the routines below. Its own insertion of typed texts is switched
    // off (the exit adds them). The group is read from the box's Tag each
    // time, so the form may set it before or after.
    void AttachComboBox(QComboBox* box);
    // Makes a label a link to the list of its buddy (the box it opens the
    // list for): the UI font in blue with the hand cursor, red and
    // underlined under the mouse, a click opens the list.
    void AttachLabel(QLabel* label);

    // Shows the window over the box's group; OK puts the current entry's
    // text into the box (an empty list an empty text), Cancel leaves it.
    void ComboBoxDblClick(QComboBox* box);
    // Fills the box's list with its group's entries, sorted; the text
    // typed stays.
    void ComboBoxDropDown(QComboBox* box);
    // Adds the box's text, trimmed, to its group unless it is empty or
    // listed already (in any letter case); the box keeps what was typed.
    void ComboBoxExit(QComboBox* box);
    // Enter (13) runs the exit and selects the box's whole text.
    void ComboBoxKeyDown(QComboBox* box, int key);
    void LabelMouseEnter(QLabel* label);
    void LabelMouseLeave(QLabel* label);
    void LabelClick(QLabel* label);

    // Deletes the current entry (no question) when the list is not empty.
    void btnDeleteClick();

    QPushButton* btnOK;
    QPushButton* btnDelete;
    QPushButton* btnCancel;

    // The table of the window (dm's tblLookup or tblLookupMemo); nullptr
    // while no company data exists.
    db::DataSet* Table() const;

  protected:
    TfrmPickList(const QString& name, bool memo, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    grid::DataGrid* grid_ = nullptr;

  private:
    void bindTable();
    void runGuarded(const std::function<void()>& action);

    bool memo_;
    std::unique_ptr<db::DataSetModel> model_;
};

// Table Lookup: one-line entries (grid dxdbgLookup, column "Look-up").
class TfrmLookup : public TfrmPickList {
    Q_OBJECT
  public:
    explicit TfrmLookup(QWidget* parent = nullptr);
    grid::DataGrid* dxdbgLookup;
};

// Table LookupMemo: a title ("Type") and its text ("Remarks"), edited in
// place (F2 edits).
class TfrmLookupMemo : public TfrmPickList {
    Q_OBJECT
  public:
    explicit TfrmLookupMemo(QWidget* parent = nullptr);
    grid::DataGrid* dxdbgLookupMemo;
};

// Makes the two windows (frmLookup, frmLookupMemo) as hidden children of
// `owner` (the main window), for the rest of the run; windows made before
// are replaced.
void CreatePickListWindows(QWidget* owner);
// The windows; made on first use (children of the main window when there
// is one) when CreatePickListWindows has not made them.
TfrmLookup& frmLookup();
TfrmLookupMemo& frmLookupMemo();

// The one call with which a form hooks a pick-list box: sets the box's Tag
// to `group`, hooks it to frmLookupMemo for the memo groups (7 and 8) and
// to frmLookup for all others, and makes `label` (when given) the box's
// link label.
void HookPickList(QComboBox* box, int group, QLabel* label = nullptr);
// The same for a box whose Tag is set already.
void HookPickList(QComboBox* box, QLabel* label = nullptr);
