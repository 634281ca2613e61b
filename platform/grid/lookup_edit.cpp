#include "platform/grid/lookup_edit.h"

#include "platform/grid/lookup_index.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace grid {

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
    setText(row >= 0 ? index_->text(row) : QString());
}

int LookupEdit::row() const {
    const QString shown = text();
    if (chosen_ >= 0 && foldedLookupText(index_->text(chosen_)) == foldedLookupText(shown)) {
        return chosen_;
    }
    for (const QString& t : {typed_, shown}) {
        if (t.trimmed().isEmpty()) {
            continue;
        }
        int r = index_->rowOfText(t);
        if (r < 0) {
            r = index_->rowOfKey(t);
        }
        if (r >= 0) {
            return r;
        }
    }
    return -1;
}

void LookupEdit::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_F4 && mods == Qt::NoModifier) ||
        ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && mods == Qt::AltModifier)) {
        showPopup();
        event->accept();
        return;
    }
    deleting_ = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
                event->matches(QKeySequence::Cut);
    QLineEdit::keyPressEvent(event);
    deleting_ = false;
}

void LookupEdit::textWasEdited(const QString& text) {
    chosen_ = -1;
    // What is typed is completed from the list, as long as the user adds
    // to the end; a deletion takes the offered rest away and offers none.
    if (deleting_ || cursorPosition() != text.size() || text.trimmed().isEmpty()) {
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
        list_->setModel(m);
        list_->installEventFilter(this);
        layout->addWidget(list_);
        connect(list_, &QTreeView::clicked, this,
                [this](const QModelIndex& index) { choose(index.row()); });
    }
    const QFontMetrics fm(font());
    int width = 0;
    for (int k = 0; k < m->columnCount(); ++k) {
        const auto at = std::find(listColumns_.begin(), listColumns_.end(), k);
        list_->setColumnHidden(k, at == listColumns_.end());
    }
    // Shown in the order given, the first of several narrower than the
    // last (an ID before a description).
    for (std::size_t k = 0; k < listColumns_.size(); ++k) {
        const int w = fm.averageCharWidth() * (k + 1 < listColumns_.size() ? 14 : 30);
        list_->header()->moveSection(list_->header()->visualIndex(listColumns_[k]), int(k));
        list_->setColumnWidth(listColumns_[k], w);
        width += w;
    }
    width = std::max(width + 24, this->width());
    const int rowHeight = std::max(fm.height() + 4, list_->sizeHintForRow(0));
    const int rows = std::min(dropDownRows_, std::max(1, m->rowCount()));
    const int height = rows * rowHeight + 2 * list_->frameWidth() + 2;

    QPoint at = mapToGlobal(QPoint(0, this->height()));
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        if (at.y() + height > area.bottom()) {
            at.setY(mapToGlobal(QPoint(0, 0)).y() - height);
        }
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width)));
    }
    popup_->setGeometry(QRect(at, QSize(width, height)));

    int current = row();
    if (current < 0) {
        current = index_->completion(typed_);
    }
    const QModelIndex start =
        m->index(std::max(0, current), listColumns_.empty() ? 0 : listColumns_.front());
    list_->setCurrentIndex(start);
    list_->scrollTo(start, QAbstractItemView::PositionAtCenter);
    popup_->show();
    list_->setFocus(Qt::PopupFocusReason);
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
                choose(list_->currentIndex().isValid() ? list_->currentIndex().row() : -1);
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
                choose(list_->currentIndex().isValid() ? list_->currentIndex().row() : -1);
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
