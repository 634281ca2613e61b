/*
 * Connects the forms' combo boxes to two modal pick-list windows that share one base class and
 * differ in table and columns. HookPickList() chooses the window by the box's Tag and installs
 * that window as event filter on the box, its line edit and its label. eventFilter() then turns
 * mouse, key and focus events into the ComboBox and Label routines, which look up the table and
 * the Tag anew on each call. Opening a window filters the shared table for as long as it is shown,
 * while dropping down or leaving a box works without opening it.
 */
#include "app/lookup_form.h"

#include "app/main_window.h"
#include "data/app_context.h"
#include "data/messages.h"
#include "data/schema_upgrade.h"
#include "data/tdm.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"

#include <QAbstractItemDelegate>
#include <QChildEvent>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const char* const kTag = "Tag";

// The windows belong to their parent widget. A QPointer turns null when the parent deletes them,
// so the accessors below notice this and make new ones.
QPointer<TfrmLookup> gLookup;
QPointer<TfrmLookupMemo> gLookupMemo;

// Removes the filter of a pick-list table however the list was left.
class PickListFilter {
  public:
    // The filter is set on construction and taken off on destruction, so it covers exactly the
    // scope of the object, early returns and exceptions included.
    PickListFilter(db::DataSet& table, int group) : table_(table) { FilterPickList(table_, group); }
    ~PickListFilter() {
        if (table_.isOpen()) {
            table_.clearFilter();
        } else {
            table_.setFilter(nullptr);
        }
    }
    // A copy would take the filter off when it dies, while the first object still relies on it.
    PickListFilter(const PickListFilter&) = delete;
    PickListFilter& operator=(const PickListFilter&) = delete;

  private:
    db::DataSet& table_;
};

// The hooked box a watched object belongs to: the box itself or its line
// edit. A box being destroyed is no longer a combo box here.
QComboBox* hookedBox(QObject* watched) {
    if (auto* box = qobject_cast<QComboBox*>(watched)) {
        return box;
    }
    // The line edit of an editable box is a direct child of the box. A line edit with another kind
    // of parent gives nullptr here.
    if (qobject_cast<QLineEdit*>(watched) != nullptr) {
        return qobject_cast<QComboBox*>(watched->parent());
    }
    return nullptr;
}

// Font and palette are copied, changed and set back, so the label keeps its family, size and other
// colours.
void setLinkLook(QLabel* label, const QColor& colour, bool underline) {
    QFont font = label->font();
    font.setUnderline(underline);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// Ctrl+Enter ends the editing of a memo cell (Enter starts a new line in
// it): the text is written and the editor closed.
class MemoEditorKeys : public QObject {
  public:
    MemoEditorKeys(QAbstractItemView* view) : QObject(view), view_(view) {
        // Cell editors are children of the viewport, not of the view, so the events announcing
        // them arrive at the viewport. The view owns this object and deletes it with itself.
        view->viewport()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Polished, unlike added, means the editor is fully made.
        if (event->type() == QEvent::ChildPolished) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (qobject_cast<QPlainTextEdit*>(child) != nullptr) {
                // Each edit creates a new editor, so the filter is installed anew each time; Qt
                // drops it when the editor is deleted.
                child->installEventFilter(this);
            }
            return false;
        }
        auto* editor = qobject_cast<QPlainTextEdit*>(watched);
        if (editor == nullptr || event->type() != QEvent::KeyPress) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            QAbstractItemDelegate* delegate = view_->itemDelegate();
            // The commit has to come first: closing discards the editor, and text not yet written
            // would go with it. NoHint keeps the view from opening a neighbouring cell.
            emit delegate->commitData(editor);
            emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
            return true;
        }
        return false;
    }

  private:
    QAbstractItemView* view_;
};

}  // namespace

// An unset property converts to 0 with ok false. Testing ok therefore keeps "no group" (-1) apart
// from a group numbered 0.
int ControlTag(const QObject* control) {
    if (control == nullptr) {
        return -1;
    }
    bool ok = false;
    const int tag = control->property(kTag).toInt(&ok);
    return ok ? tag : -1;
}

void SetControlTag(QObject* control, int tag) {
    if (control != nullptr) {
        control->setProperty(kTag, tag);
    }
}

// ------------------------------------------------------------ the window

TfrmPickList::TfrmPickList(const QString& name, bool memo, QWidget* parent)
    : QDialog(parent), memo_(memo) {
    setObjectName(name);
    setWindowTitle(QStringLiteral("Look-up"));
    setModal(true);
    // Leaves room for the columns set in bindTable(): 140 + 280 = 420 of 480 in the memo window,
    // 260 of 320 in the other.
    resize(memo ? 480 : 320, 360);

    grid_ = new grid::DataGrid(this);
    grid_->setLook(grid::Look::Flat);
    grid_->setMultiSelect(false);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnDelete = new QPushButton(QStringLiteral("Delete"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    // An auto-default button becomes the default while it has the focus. With this off, Enter
    // stays with OK even when Delete is focused.
    btnDelete->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnCancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(grid_, 1);
    column->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmPickList::btnDeleteClick);
    // A double click and Enter press the button rather than calling accept(), so all three ways of
    // confirming take one path.
    connect(grid_, &grid::DataGrid::doubleClicked, btnOK, &QPushButton::click);
    grid_->setKeyHandler([this](QKeyEvent* event) {
        // Only Shift and Ctrl count. The Enter key of the numeric pad carries a keypad modifier,
        // which would otherwise make it differ from a plain Enter.
        const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
        if (event->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
            btnDelete->click();
            return true;
        }
        // Shift+Enter and Ctrl+Enter belong to the incremental search.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            mods == Qt::NoModifier) {
            btnOK->click();
            return true;
        }
        return false;
    });
}

TfrmPickList::~TfrmPickList() {
    // The grid lets go of the model before the model goes.
    if (grid_ != nullptr) {
        grid_->setModel(nullptr);
    }
}

// Looked up on each call and not stored, because the data context can be absent or replaced during
// the window's life.
db::DataSet* TfrmPickList::Table() const {
    AppContext* context = AppContext::current();
    if (context == nullptr || !context->dm) {
        return nullptr;
    }
    return memo_ ? &context->dm->tblLookupMemo : &context->dm->tblLookup;
}

void TfrmPickList::bindTable() {
    db::DataSet* table = Table();
    // Called before each showing, this rebuilds the model only when the table is another object
    // than last time. Otherwise the grid's columns and sorting stay as they are.
    if (model_ && model_->dataSet() == table) {
        return;
    }
    // The grid must release the old model before reset() destroys it.
    grid_->setModel(nullptr);
    model_.reset();
    if (table == nullptr) {
        return;
    }
    model_ = std::make_unique<db::DataSetModel>(table);
    connect(model_.get(), &db::DataSetModel::writeFailed, this,
            [](const QString& text) { ShowErrorMessage(text); });
    grid_->setModel(model_.get());
    if (memo_) {
        grid::GridColumn type;
        type.field = QStringLiteral("Type");
        type.caption = QStringLiteral("Type");
        type.width = 140;
        type.maxLength = PickListEntryLength;
        grid::GridColumn text;
        text.field = QStringLiteral("Memo");
        text.caption = QStringLiteral("Remarks");
        text.width = 280;
        text.editor = grid::EditorKind::Memo;
        grid_->setColumns({type, text});
    } else {
        grid::GridColumn entry;
        entry.field = QStringLiteral("Lookup");
        entry.caption = QStringLiteral("Look-up");
        entry.width = 260;
        grid_->setColumns({entry});
    }
    grid_->sortBy(memo_ ? QStringLiteral("Type") : QStringLiteral("Lookup"), Qt::AscendingOrder);
}

void TfrmPickList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Gives the keys to the list at once: Delete, Enter and the search by typing are handled by
    // the grid.
    grid_->setFocus();
}

void TfrmPickList::runGuarded(const std::function<void()>& action) {
    // These run from the boxes' events: an error is told here, as Qt's
    // event delivery must not be left by an exception.
    try {
        action();
    } catch (const std::exception& e) {
        ShowErrorMessage(UpgradeErrorText(e));
    }
}

// ------------------------------------------------------------ the hooks

void TfrmPickList::AttachComboBox(QComboBox* box) {
    if (box == nullptr) {
        return;
    }
    box->setInsertPolicy(QComboBox::NoInsert);
    box->installEventFilter(this);
    // Mouse events over the text of an editable box go to its line edit, so that needs the filter
    // too. The box must already be editable when it is hooked, or there is no edit to find here.
    if (QLineEdit* edit = box->lineEdit()) {
        edit->installEventFilter(this);
    }
}

void TfrmPickList::AttachLabel(QLabel* label) {
    if (label == nullptr) {
        return;
    }
    QFont font = label->font();
    if (AppContext::current() != nullptr) {
        // The font name comes from the display formats, which are asked for only when a data
        // context exists.
        font.setFamily(DisplayFormats().UIFontName);
    }
    label->setFont(font);
    setLinkLook(label, Qt::blue, false);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
}

bool TfrmPickList::eventFilter(QObject* watched, QEvent* event) {
    if (auto* label = qobject_cast<QLabel*>(watched)) {
        switch (event->type()) {
            case QEvent::Enter:
                LabelMouseEnter(label);
                break;
            case QEvent::Leave:
                LabelMouseLeave(label);
                break;
            // The click counts on release and only inside the label, so the user can press, drag
            // away and let go without opening the list.
            case QEvent::MouseButtonRelease:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                    label->rect().contains(
                        static_cast<QMouseEvent*>(event)->position().toPoint())) {
                    LabelClick(label);
                    return true;
                }
                break;
            default:
                break;
        }
        return false;
    }
    QComboBox* box = hookedBox(watched);
    if (box == nullptr) {
        return false;
    }
    switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            ComboBoxDblClick(box);
            // The event is consumed, as the line edit would otherwise select the word under the
            // mouse.
            return true;
        case QEvent::MouseButtonPress:
            // A press on the box itself (not on its edit) opens its list.
            if (watched == box && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // The filter runs before the box sees the press. The list is filled here, and the
                // false returned below lets the box open it with the new entries.
                ComboBoxDropDown(box);
            }
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool alt = key->modifiers() & Qt::AltModifier;
            if (key->key() == Qt::Key_F4 ||
                (alt && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up))) {
                ComboBoxDropDown(box);
            } else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // The box handles the key first, so that its own handling
                // of Enter does not undo the selection. An Enter the box
                // ignores still goes on to its parents. The box keeps the
                // text as typed, not as a listed entry spells it.
                const QString typed = box->currentText();
                // Calling event() directly passes by the event filters, so this does not come back
                // into eventFilter().
                watched->event(event);
                if (box->isEditable() && box->currentText() != typed) {
                    box->setEditText(typed);
                }
                // Return and the keypad's Enter are both passed on as 13, the one key
                // ComboBoxKeyDown() acts on.
                ComboBoxKeyDown(box, 13);
                return true;
            }
            break;
        }
        case QEvent::FocusOut: {
            // Dropping the list down or opening a window is no leaving.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                ComboBoxExit(box);
            }
            break;
        }
        default:
            break;
    }
    return false;
}

void TfrmPickList::ComboBoxDblClick(QComboBox* box) {
    db::DataSet* table = Table();
    if (box == nullptr || table == nullptr || !table->isOpen()) {
        return;
    }
    runGuarded([&] {
        bindTable();
        // exec() runs its own event loop, in which the form and its box may be destroyed. The
        // pointer is therefore tested before the box is touched again.
        const QPointer<QComboBox> target(box);
        const QString field = PickListEntryField(*table);
        // Must stand before exec(), so that the window opens on the box's group only. It lasts to
        // the end of this block, so the chosen entry is read below while the table is still
        // filtered.
        const PickListFilter filter(*table, ControlTag(box));
        if (exec() != QDialog::Accepted || target.isNull()) {
            return;
        }
        const QString text = table->isEmpty() ? QString() : table->asString(field);
        // A box that is not editable can only show texts from its list, and setCurrentText()
        // ignores others. An entry it lacks is therefore added first.
        if (!target->isEditable() && !text.isEmpty() && target->findText(text) < 0) {
            target->addItem(text);
        }
        target->setCurrentText(text);
    });
}

void TfrmPickList::ComboBoxDropDown(QComboBox* box) {
    db::DataSet* table = Table();
    if (box == nullptr || table == nullptr || !table->isOpen()) {
        return;
    }
    const QString typed = box->currentText();
    const QStringList entries = PickListEntries(*table, ControlTag(box));
    // Clearing and refilling would emit change signals, and the form would take them for a choice
    // by the user.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(entries);
    // Filling the list must not replace what the box shows.
    const int at = box->findText(typed, Qt::MatchFixedString);
    if (box->isEditable()) {
        // The index is set first because it overwrites the edit text. In the example "Net 30"
        // becomes the current row, then the next line puts "net 30" back.
        box->setCurrentIndex(at);
        box->setEditText(typed);
    } else {
        box->setCurrentIndex(at);
    }
}

void TfrmPickList::ComboBoxExit(QComboBox* box) {
    db::DataSet* table = Table();
    if (box == nullptr || table == nullptr || !table->isOpen()) {
        return;
    }
    runGuarded([&] {
        const QString typed = box->currentText();
        // True means that a new entry was made, and only then does the box's own list need it as
        // well.
        if (AddPickListEntry(*table, ControlTag(box), typed)) {
            const QSignalBlocker quiet(box);
            // The list gets the trimmed text while the edit keeps the typed one: " Net 30 " is
            // listed as "Net 30". The text is set again because the first item added to an empty
            // box becomes current and replaces it.
            box->addItem(typed.trimmed());
            if (box->isEditable()) {
                box->setEditText(typed);
            }
        }
    });
}

void TfrmPickList::ComboBoxKeyDown(QComboBox* box, int key) {
    if (box == nullptr || key != 13) {
        return;
    }
    // The entry is added before the text is selected, since adding may set the edit text again and
    // so lose the selection.
    ComboBoxExit(box);
    if (QLineEdit* edit = box->lineEdit()) {
        edit->selectAll();
    }
}

void TfrmPickList::LabelMouseEnter(QLabel* label) {
    setLinkLook(label, Qt::red, true);
}

void TfrmPickList::LabelMouseLeave(QLabel* label) {
    setLinkLook(label, Qt::blue, false);
}

void TfrmPickList::LabelClick(QLabel* label) {
    // The box is found through the buddy that HookPickList() sets; a label without a combo box as
    // buddy does nothing.
    if (auto* box = qobject_cast<QComboBox*>(label->buddy())) {
        ComboBoxDblClick(box);
    }
}

void TfrmPickList::btnDeleteClick() {
    db::DataSet* table = Table();
    if (table == nullptr) {
        return;
    }
    // Acts on the table as filtered by ComboBoxDblClick(), and the window stays open for further
    // deletions.
    runGuarded([&] { DeletePickListEntry(*table); });
}

// ------------------------------------------------------------ the two windows

TfrmLookup::TfrmLookup(QWidget* parent) : TfrmPickList(QStringLiteral("frmLookup"), false, parent) {
    // Only another name for the base class's grid, which the base constructor has already made;
    // there is no second grid.
    dxdbgLookup = grid_;
    dxdbgLookup->setObjectName(QStringLiteral("dxdbgLookup"));
    dxdbgLookup->setEditable(false);
}

TfrmLookupMemo::TfrmLookupMemo(QWidget* parent)
    : TfrmPickList(QStringLiteral("frmLookupMemo"), true, parent) {
    dxdbgLookupMemo = grid_;
    dxdbgLookupMemo->setObjectName(QStringLiteral("dxdbgLookupMemo"));
    dxdbgLookupMemo->setEditable(true);
    // F2 edits a cell; a double click is OK and typing searches, as in the
    // one-line list.
    dxdbgLookupMemo->view()->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // Not stored, because the view is its parent and deletes it.
    new MemoEditorKeys(dxdbgLookupMemo->view());
    const QString hint = QStringLiteral(
        "Press F2 to edit. \r\nPress Ctrl + Enter to exit edit mode.|Start searching an entry by "
        "entering the initial characters of an entry and press Shift + Enter or Ctrl + Enter to "
        "navigate.");
    // The part before "|" becomes the tooltip, the rest the status bar text.
    dxdbgLookupMemo->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
    dxdbgLookupMemo->setStatusTip(hint.section(QLatin1Char('|'), 1));
}

void CreatePickListWindows(QWidget* owner) {
    // Deleting a window also removes its event filters, so boxes hooked to it earlier lose their
    // pick list. This call therefore belongs before the forms hook their boxes, and references
    // from frmLookup() or frmLookupMemo() must not be kept across it.
    delete gLookup.data();
    delete gLookupMemo.data();
    gLookup = new TfrmLookup(owner);
    gLookupMemo = new TfrmLookupMemo(owner);
}

TfrmLookup& frmLookup() {
    if (gLookup.isNull()) {
        gLookup = new TfrmLookup(frmMainWindow());
    }
    return *gLookup;
}

TfrmLookupMemo& frmLookupMemo() {
    if (gLookupMemo.isNull()) {
        gLookupMemo = new TfrmLookupMemo(frmMainWindow());
    }
    return *gLookupMemo;
}

void HookPickList(QComboBox* box, int group, QLabel* label) {
    // The Tag is set first because the call below picks the window by it.
    SetControlTag(box, group);
    HookPickList(box, label);
}

void HookPickList(QComboBox* box, QLabel* label) {
    if (box == nullptr) {
        return;
    }
    // The window is fixed at this moment. A later change of Tag is followed within the same table,
    // but does not move the box between the one-line and the memo window.
    TfrmPickList& window = IsMemoPickList(ControlTag(box))
                               ? static_cast<TfrmPickList&>(frmLookupMemo())
                               : static_cast<TfrmPickList&>(frmLookup());
    window.AttachComboBox(box);
    if (label != nullptr) {
        SetControlTag(label, ControlTag(box));
        // LabelClick() finds its box through this buddy.
        label->setBuddy(box);
        window.AttachLabel(label);
    }
}
