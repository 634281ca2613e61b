#include "platform/grid/lookup_edit.h"

#include "platform/grid/grid_internal.h"
#include "platform/grid/lookup_index.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace grid {

// The rows of the list that a text shared by several of them names, and no
// others: what the list opens on for the user to choose among them.
class LookupChoices : public QAbstractProxyModel {
  public:
    explicit LookupChoices(QAbstractItemModel* source, QObject* parent)
        : QAbstractProxyModel(parent) {
        setSourceModel(source);
        // Rows of a list read again are other rows.
        const auto drop = [this] { setRows({}); };
        connect(source, &QAbstractItemModel::modelReset, this, drop);
        connect(source, &QAbstractItemModel::layoutChanged, this, drop);
        connect(source, &QAbstractItemModel::rowsInserted, this, drop);
        connect(source, &QAbstractItemModel::rowsRemoved, this, drop);
        connect(source, &QAbstractItemModel::rowsMoved, this, drop);
    }

    void setRows(std::vector<int> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const std::vector<int>& rows() const { return rows_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
        if (parent.isValid() || row < 0 || row >= int(rows_.size()) || column < 0 ||
            column >= columnCount()) {
            return {};
        }
        return createIndex(row, column);
    }
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || sourceModel() == nullptr ? 0 : sourceModel()->columnCount();
    }
    QModelIndex mapToSource(const QModelIndex& proxy) const override {
        if (!proxy.isValid() || sourceModel() == nullptr) {
            return {};
        }
        return sourceModel()->index(rows_[std::size_t(proxy.row())], proxy.column());
    }
    QModelIndex mapFromSource(const QModelIndex& source) const override {
        const auto at = std::find(rows_.begin(), rows_.end(), source.row());
        return source.isValid() && at != rows_.end()
                   ? index(int(at - rows_.begin()), source.column())
                   : QModelIndex();
    }

  private:
    std::vector<int> rows_;
};

LookupEdit::LookupEdit(const LookupIndex* index, std::vector<int> listColumns, int dropDownRows,
                       QWidget* parent)
    : QLineEdit(parent),
      index_(index),
      listColumns_(std::move(listColumns)),
      dropDownRows_(std::max(1, dropDownRows)) {
    setFrame(false);
    QAction* open = addAction(
        QIcon::fromTheme(QStringLiteral("go-down"), style()->standardIcon(QStyle::SP_ArrowDown)),
        QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("lookupOpenList"));
    open->setToolTip(QStringLiteral("Open the list (Alt+Down)"));
    connect(open, &QAction::triggered, this, [this] {
        if (isPopupVisible()) {
            hidePopup();
        } else {
            showPopup();
        }
    });
    connect(this, &QLineEdit::textEdited, this, &LookupEdit::textWasEdited);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!completing_) {
            typed_ = text;
        }
    });
}

LookupEdit::~LookupEdit() = default;

void LookupEdit::setRow(int row) {
    chosen_ = row;
    chosenKey_ = row >= 0 ? index_->key(row) : QVariant();
    setText(row >= 0 ? index_->text(row) : QString());
}

int LookupEdit::row() const {
    return resolve(nullptr);
}

std::vector<int> LookupEdit::choices() const {
    std::vector<int> several;
    resolve(&several);
    return several;
}

int LookupEdit::resolve(std::vector<int>* several) const {
    const QString shown = text();
    if (chosen_ >= 0 && !chosenKey_.isNull() && index_->key(chosen_) != chosenKey_) {
        // The list was read again since the row was picked: the row is
        // where its key is now.
        chosen_ = index_->rowOfKey(chosenKey_.toString());
    }
    if (chosen_ >= 0 && foldedLookupText(index_->text(chosen_)) == foldedLookupText(shown)) {
        return chosen_;
    }
    for (const QString& t : {typed_, shown}) {
        if (t.trimmed().isEmpty()) {
            continue;
        }
        std::vector<int> rows = index_->rowsOfText(t);
        if (rows.size() > 1) {
            // Shared by several rows, the text names none of them: the
            // user chooses.
            if (several != nullptr) {
                *several = std::move(rows);
            }
            return -1;
        }
        int r = rows.empty() ? -1 : rows.front();
        if (r < 0) {
            r = index_->rowOfKey(t);
        }
        if (r >= 0) {
            return r;
        }
    }
    return -1;
}

bool LookupEdit::takesCompletion() const {
    if (foldedLookupText(typed_).isEmpty() ||
        foldedLookupText(typed_) == foldedLookupText(text())) {
        return false;
    }
    return !namesRow(typed_) && row() >= 0;
}

bool LookupEdit::namesRow(const QString& text) const {
    return !index_->rowsOfText(text).empty() || index_->rowOfKey(text) >= 0;
}

bool LookupEdit::catchUp() {
    if (!catchUp_) {
        return false;
    }
    const auto unresolved = [this] {
        return (row() < 0 && choices().empty()) || takesCompletion();
    };
    // A row added elsewhere is found at once by its id; the rows changed
    // elsewhere, which take a look at every row of the file, only while the
    // text still names none.
    bool changed = catchUp_(false);
    if (unresolved()) {
        changed = catchUp_(true) || changed;
    }
    if (!changed) {
        return false;
    }
    if (text() != typed_ && namesRow(typed_)) {
        // What was typed is taken, not the rest the list offered.
        setText(typed_);
    }
    return true;
}

void LookupEdit::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_F4 && mods == Qt::NoModifier) ||
        ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && mods == Qt::AltModifier)) {
        showPopup();
        event->accept();
        return;
    }
    // Only a key that types completes: a deletion takes the offered rest
    // away and offers none, and a text pasted whole is the text meant.
    typing_ = !event->text().isEmpty() && event->text().front().isPrint() &&
              !event->matches(QKeySequence::Paste);
    QLineEdit::keyPressEvent(event);
    typing_ = false;
}

void LookupEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Text composed through an input method is typed as well.
    typing_ = true;
    QLineEdit::inputMethodEvent(event);
    typing_ = false;
}

void LookupEdit::textWasEdited(const QString& text) {
    chosen_ = -1;
    chosenKey_ = QVariant();
    // What is typed is completed from the list, as long as the user adds
    // to the end.
    if (!typing_ || cursorPosition() != text.size() || text.trimmed().isEmpty()) {
        return;
    }
    const int row = index_->completion(text);
    if (row < 0) {
        return;
    }
    const QString full = index_->text(row);
    if (full.size() <= text.size() ||
        foldedLookupText(full.left(text.size())) != foldedLookupText(text)) {
        return;
    }
    completing_ = true;
    setText(text + full.mid(text.size()));
    setSelection(int(text.size()), int(full.size() - text.size()));
    setModified(true);
    completing_ = false;
}

bool LookupEdit::isPopupVisible() const {
    return popup_ != nullptr && popup_->isVisible();
}

void LookupEdit::showPopup() {
    QAbstractItemModel* m = index_->model();
    if (m == nullptr) {
        return;
    }
    // The list dropped down shows the rows the file holds now.
    if (catchUp_ && catchUp_(true) && text() != typed_ && namesRow(typed_)) {
        setText(typed_);
    }
    if (popup_ == nullptr) {
        popup_ = new QFrame(this, Qt::Popup);
        popup_->setObjectName(QStringLiteral("lookupPopup"));
        popup_->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(popup_);
        layout->setContentsMargins(1, 1, 1, 1);
        list_ = new QTreeView(popup_);
        list_->setObjectName(QStringLiteral("lookupList"));
        list_->setRootIsDecorated(false);
        list_->setUniformRowHeights(true);
        list_->setAllColumnsShowFocus(true);
        list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list_->setSelectionBehavior(QAbstractItemView::SelectRows);
        list_->setSelectionMode(QAbstractItemView::SingleSelection);
        list_->header()->hide();
        list_->header()->setStretchLastSection(true);
        list_->installEventFilter(this);
        layout->addWidget(list_);
        connect(list_, &QTreeView::clicked, this,
                [this](const QModelIndex& index) { choose(sourceRow(index)); });
        choices_ = new LookupChoices(m, this);
    }
    // A text several rows share opens the list on those rows alone.
    std::vector<int> several = choices();
    const bool choosing = !several.empty();
    choices_->setRows(std::move(several));
    QAbstractItemModel* shown = choosing ? static_cast<QAbstractItemModel*>(choices_) : m;
    if (list_->model() != shown) {
        list_->setModel(shown);
    }
    for (int k = 0; k < m->columnCount(); ++k) {
        const auto at = std::find(listColumns_.begin(), listColumns_.end(), k);
        list_->setColumnHidden(k, at == listColumns_.end());
    }
    for (std::size_t k = 0; k < listColumns_.size(); ++k) {
        list_->header()->moveSection(list_->header()->visualIndex(listColumns_[k]), int(k));
    }

    int current = 0;
    if (!choosing) {
        current = row();
        if (current < 0) {
            current = index_->completion(typed_);
        }
        current = std::max(0, current);
    }
    // The rows the list opens on are measured: those it shows at first.
    std::vector<int> measured;
    if (choosing) {
        measured = choices_->rows();
    } else {
        const int first =
            std::clamp(current - dropDownRows_ / 2, 0, std::max(0, m->rowCount() - dropDownRows_));
        for (int r = first; r < std::min(m->rowCount(), first + dropDownRows_); ++r) {
            measured.push_back(r);
        }
    }
    const QFontMetrics fm(font());
    const int rowHeight = std::max(fm.height() + 4, list_->sizeHintForRow(0));
    const int rows = std::min(dropDownRows_, std::max(1, shown->rowCount()));
    const int height = rows * rowHeight + 2 * list_->frameWidth() + 2;
    int width = fitColumns(measured) + 2 * list_->frameWidth() + 2;
    if (shown->rowCount() > rows) {
        width += list_->verticalScrollBar()->sizeHint().width();
    }
    width = std::max(width, this->width());

    QPoint at = mapToGlobal(QPoint(0, this->height()));
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        width = std::min(width, area.width());
        if (at.y() + height > area.bottom()) {
            at.setY(mapToGlobal(QPoint(0, 0)).y() - height);
        }
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width)));
    }
    popup_->setGeometry(QRect(at, QSize(width, height)));

    const QModelIndex start =
        shown->index(current, listColumns_.empty() ? 0 : listColumns_.front());
    list_->setCurrentIndex(start);
    list_->scrollTo(start, QAbstractItemView::PositionAtCenter);
    popup_->show();
    list_->setFocus(Qt::PopupFocusReason);
}

int LookupEdit::fitColumns(const std::vector<int>& rows) {
    QAbstractItemModel* m = index_->model();
    const QFontMetrics fm(list_->font());
    const int keyColumn = findModelField(m, index_->keyField());
    // Each column as wide as the widest of its texts among the rows the
    // list opens on, so that a description is read whole; a key at least
    // as wide as a short code, any other text as a short description.
    int width = 0;
    for (int column : listColumns_) {
        const bool key = column == keyColumn && listColumns_.size() > 1;
        int w = fm.averageCharWidth() * (key ? 12 : 28);
        for (int r : rows) {
            w = std::max(w, fm.horizontalAdvance(m->index(r, column).data().toString()));
        }
        w += 2 * fm.averageCharWidth();
        list_->setColumnWidth(column, w);
        width += w;
    }
    return width;
}

int LookupEdit::sourceRow(const QModelIndex& index) const {
    if (!index.isValid()) {
        return -1;
    }
    return index.model() == choices_ ? choices_->mapToSource(index).row() : index.row();
}

void LookupEdit::hidePopup() {
    if (popup_ != nullptr) {
        popup_->hide();
    }
    setFocus(Qt::PopupFocusReason);
}

void LookupEdit::choose(int row) {
    hidePopup();
    if (row < 0) {
        return;
    }
    setRow(row);
    setModified(true);
    selectAll();
}

bool LookupEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                choose(sourceRow(list_->currentIndex()));
                return true;
            case Qt::Key_Escape:
                hidePopup();
                return true;
            case Qt::Key_F4:
                hidePopup();
                return true;
            case Qt::Key_Up:
            case Qt::Key_Down:
                if (mods == Qt::AltModifier) {
                    hidePopup();
                    return true;
                }
                break;
            case Qt::Key_Tab:
            case Qt::Key_Backtab: {
                // Tab takes the row the list is on and moves on, as from
                // the text box.
                choose(sourceRow(list_->currentIndex()));
                QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers());
                QCoreApplication::sendEvent(this, &again);
                return true;
            }
            default:
                break;
        }
    }
    return QLineEdit::eventFilter(watched, event);
}

}  // namespace grid
