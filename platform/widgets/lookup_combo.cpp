#include "platform/widgets/lookup_combo.h"

#include "platform/db/dataset_model.h"
#include "platform/widgets/refusal_word.h"

#include <QAbstractItemModel>
#include <QCompleter>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTreeView>

namespace widgets {

namespace {

bool sameKey(const QVariant& a, const QVariant& b) {
    return a.isNull() == b.isNull() && a.toString() == b.toString();
}

}  // namespace

LookupCombo::LookupCombo(QWidget* parent) : QComboBox(parent) {
    empty_ = new QStandardItemModel(this);
    list_ = new QTreeView(this);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setItemsExpandable(false);
    list_->header()->hide();
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    setView(list_);
    // A key may be typed as well as picked.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    connect(this, &QComboBox::currentIndexChanged, this, &LookupCombo::indexChanged);
    connect(lineEdit(), &QLineEdit::editingFinished, this, &LookupCombo::typed);
    // Only a text the user typed (or pasted) is judged; one the program
    // showed is the program's.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { edited_ = true; });
}

int LookupCombo::columnOf(const QString& field) const {
    if (model_ == nullptr) {
        return -1;
    }
    if (const auto* dsm = qobject_cast<const db::DataSetModel*>(model_)) {
        return dsm->columnOfField(field);
    }
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (model_->headerData(c, Qt::Horizontal).toString().compare(field, Qt::CaseInsensitive) ==
            0) {
            return c;
        }
    }
    return -1;
}

void LookupCombo::setLookup(QAbstractItemModel* model, const QString& keyField,
                            const QStringList& listFields) {
    for (const QMetaObject::Connection& c : connections_) {
        disconnect(c);
    }
    connections_.clear();
    model_ = model;
    // The file behind another list is another question.
    catchUp_ = nullptr;
    {
        const QSignalBlocker quiet(this);
        setModel(model != nullptr ? model : empty_);
    }
    keyField_ = keyField;
    listFields_ = listFields.isEmpty() ? QStringList{keyField} : listFields;
    resolveColumns();
    attach();
    const QVariant before = key_;
    key_ = QVariant();
    {
        const QSignalBlocker quiet(this);
        setCurrentIndex(-1);
        setEditText(QString());
    }
    if (!before.isNull()) {
        emit keyChanged(key_);
    }
}

void LookupCombo::resolveColumns() {
    keyColumn_ = std::max(0, columnOf(keyField_));
    listColumns_.clear();
    for (const QString& f : listFields_) {
        if (const int c = columnOf(f); c >= 0) {
            listColumns_ << c;
        }
    }
    {
        const QSignalBlocker quiet(this);
        setModelColumn(keyColumn_);
    }
    if (model_ != nullptr) {
        for (int c = 0; c < model_->columnCount(); ++c) {
            list_->setColumnHidden(c, !listColumns_.contains(c));
        }
    }
    if (completer() != nullptr) {
        completer()->setCaseSensitivity(Qt::CaseInsensitive);
        completer()->setCompletionColumn(keyColumn_);
        completer()->setCompletionMode(QCompleter::InlineCompletion);
    }
}

void LookupCombo::attach() {
    if (model_ == nullptr) {
        return;
    }
    // A requery keeps the chosen key when it is still there.
    connections_ << connect(model_, &QAbstractItemModel::modelAboutToBeReset, this,
                            [this] { quiet_ = true; });
    connections_ << connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        resolveColumns();
        quiet_ = false;
        const QVariant before = key_;
        const int row = findKey(before);
        {
            const QSignalBlocker quiet(this);
            setCurrentIndex(row);
        }
        if (row < 0) {
            key_ = QVariant();
            setEditText(QString());
            if (!before.isNull()) {
                emit keyChanged(key_);
            }
        }
    });
    // The chosen row removed: nothing is chosen (not its neighbour).
    connections_ << connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                            [this](const QModelIndex&, int first, int last) {
                                if (currentIndex() >= first && currentIndex() <= last) {
                                    losingCurrent_ = true;
                                    quiet_ = true;
                                }
                            });
    connections_ << connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!losingCurrent_) {
            return;
        }
        losingCurrent_ = false;
        quiet_ = false;
        {
            const QSignalBlocker quiet(this);
            setCurrentIndex(-1);
            setEditText(QString());
        }
        key_ = QVariant();
        emit keyChanged(key_);
    });
}

void LookupCombo::setDropDownRows(int rows) {
    setMaxVisibleItems(std::max(1, rows));
}

int LookupCombo::findKey(const QVariant& key) const {
    if (model_ == nullptr || key.isNull()) {
        return -1;
    }
    const QString wanted = key.toString();
    for (int r = 0; r < model_->rowCount(); ++r) {
        const QString k = model_->index(r, keyColumn_).data(Qt::EditRole).toString();
        if (k.compare(wanted, Qt::CaseInsensitive) == 0) {
            return r;
        }
    }
    return -1;
}

bool LookupCombo::setKeyValue(const QVariant& key) {
    const int row = findKey(key);
    choose(row);
    return row >= 0;
}

void LookupCombo::clearKey() {
    choose(-1);
}

void LookupCombo::choose(int row) {
    if (row == currentIndex()) {
        // QComboBox tells nothing; the edit text may still need putting back.
        indexChanged(row);
        return;
    }
    setCurrentIndex(row);
}

QVariant LookupCombo::value(const QString& field) const {
    const int column = columnOf(field);
    if (model_ == nullptr || key_.isNull() || currentIndex() < 0 || column < 0) {
        return {};
    }
    return model_->index(currentIndex(), column).data(Qt::EditRole);
}

void LookupCombo::indexChanged(int row) {
    if (quiet_) {
        return;
    }
    const QVariant key = row >= 0 && model_ != nullptr
                             ? model_->index(row, keyColumn_).data(Qt::EditRole)
                             : QVariant();
    {
        const QSignalBlocker quiet(lineEdit());
        setEditText(row >= 0 ? itemText(row) : QString());
    }
    edited_ = false;
    WithdrawRefusal(this);
    if (!sameKey(key, key_)) {
        key_ = key;
        emit keyChanged(key_);
    }
}

void LookupCombo::typed() {
    settle();
}

QString LookupCombo::typedBeforeOffer() const {
    const QLineEdit* edit = lineEdit();
    if (edit->hasSelectedText() && edit->selectionStart() > 0 &&
        edit->selectionEnd() == edit->text().size()) {
        return edit->text().left(edit->selectionStart()).trimmed();
    }
    return QString();
}

void LookupCombo::focusOutEvent(QFocusEvent* event) {
    // Judged before the box's own leaving, which drops the completion's
    // selection and takes any row the completed text names: C10 offered
    // after C1 typed would be chosen. A popup or another window takes the
    // focus only for a while.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) {
        settle();
    }
    QComboBox::focusOutEvent(event);
}

bool LookupCombo::settle(QString* why) {
    if (!edited_) {
        return true;  // nothing typed since the key was chosen or set
    }
    QLineEdit* edit = lineEdit();
    if (currentIndex() >= 0 && edit->text() == itemText(currentIndex())) {
        edited_ = false;
        return true;  // the key chosen, as it shows
    }
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) {
        choose(-1);
        return true;
    }
    // A key typed whole is that key, even where the completion offers a
    // longer one that comes first in the list (C1 typed, C10 offered), and
    // even where only the file holds it yet.
    const QString typed = typedBeforeOffer();
    if (const int row = typed.isEmpty() ? -1 : findKey(typed); row >= 0) {
        choose(row);
        return true;
    }
    // Among the rows added elsewhere first, then among those changed.
    const QString key = typed.isEmpty() ? text : typed;
    for (const bool everything : {false, true}) {
        if (catchUpKeepingText(everything)) {
            if (const int row = findKey(key); row >= 0) {
                choose(row);
                return true;
            }
        }
    }
    if (const int row = findKey(text); row >= 0) {
        choose(row);
        return true;
    }
    // Not a key of the list: the text stays to be put right, told where
    // the user looks and in the status bar; the key chosen before stays.
    const QString message =
        (unknownText_.isEmpty() ? QStringLiteral("\"%1\" is not in the list.") : unknownText_)
            .arg(text);
    TellRefusal(this, message);
    edit->selectAll();
    if (why != nullptr) {
        *why = message;
    }
    return false;
}

bool LookupCombo::catchUpKeepingText(bool everything) {
    if (!catchUp_) {
        return false;
    }
    // A row of the list changed or gone puts the chosen key's text back
    // into the box: what the user typed, the completion with it, stays.
    QLineEdit* edit = lineEdit();
    const QString shown = edit->text();
    const int start = edit->selectionStart();
    const int length = edit->selectionLength();
    const int cursor = edit->cursorPosition();
    const bool edited = edited_;
    if (!catchUp_(everything)) {
        return false;
    }
    if (edit->text() != shown) {
        const QSignalBlocker quiet(edit);
        edit->setText(shown);
        if (start >= 0) {
            edit->setSelection(start, length);
        } else {
            edit->setCursorPosition(cursor);
        }
    }
    edited_ = edited;
    return true;
}

bool LookupCombo::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && edited_) {
        // Escape over a typed text is the box's before the window's.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            key->accept();
            return true;
        }
    }
    return QComboBox::event(event);
}

void LookupCombo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && edited_ &&
        !view()->isVisible()) {
        // What was typed goes; the box shows its key again, as before.
        choose(findKey(key_));
        lineEdit()->selectAll();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !view()->isVisible() &&
        !settle()) {
        // The window's default command waits for a text it can take.
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

bool LookupCombo::focusNextPrevChild(bool next) {
    if (hasFocus() && !settle()) {
        return true;
    }
    return QComboBox::focusNextPrevChild(next);
}

void LookupCombo::showPopup() {
    // The list dropped down shows the rows the file holds now.
    catchUpKeepingText(true);
    int width = 0;
    for (int c : listColumns_) {
        list_->resizeColumnToContents(c);
        width += list_->columnWidth(c);
    }
    width += 2 * list_->frameWidth() + list_->verticalScrollBar()->sizeHint().width();
    list_->setMinimumWidth(std::max(width, this->width()));
    QComboBox::showPopup();
}

}  // namespace widgets
