#include "platform/widgets/side_bar.h"

#include "platform/widgets/window_frame.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace widgets {

namespace {

// Bumped when the stored form changes; an older or newer text is not read.
constexpr int kLayoutVersion = 1;

QString itemText(const QAction* action) {
    return action ? action->iconText() : QString();
}

}  // namespace

// ---------------------------------------------------------------- layout

QString SideBarLayout::toText() const {
    QJsonArray groupArray;
    for (const SideBarGroup& group : groups) {
        QJsonObject object;
        object.insert(QStringLiteral("caption"), group.caption);
        object.insert(QStringLiteral("items"), QJsonArray::fromStringList(group.items));
        groupArray.append(object);
    }
    QJsonObject root;
    root.insert(QStringLiteral("version"), kLayoutVersion);
    root.insert(QStringLiteral("groups"), groupArray);
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

std::optional<SideBarLayout> SideBarLayout::fromText(const QString& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("version")).toInt() != kLayoutVersion ||
        !root.value(QStringLiteral("groups")).isArray()) {
        return std::nullopt;
    }
    SideBarLayout layout;
    for (const QJsonValue& value : root.value(QStringLiteral("groups")).toArray()) {
        if (!value.isObject()) {
            return std::nullopt;
        }
        const QJsonObject object = value.toObject();
        SideBarGroup group;
        group.caption = object.value(QStringLiteral("caption")).toString();
        for (const QJsonValue& item : object.value(QStringLiteral("items")).toArray()) {
            if (!item.isString()) {
                return std::nullopt;
            }
            group.items << item.toString();
        }
        layout.groups.push_back(group);
    }
    return layout;
}

// ---------------------------------------------------------------- the bar

SideBar::SideBar(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(1, 1, 1, 1);
    box_->setSpacing(0);
    rebuild();
}

SideBar::~SideBar() = default;

void SideBar::addStoreItem(const QString& id, QAction* action) {
    const qsizetype at = storeIds_.indexOf(id);
    if (at >= 0) {
        storeActions_[std::size_t(at)] = action;
    } else {
        storeIds_ << id;
        storeActions_.emplace_back(action);
    }
    // A group may name the item already (a layout restored first).
    layout_ = sanitized(layout_);
    rebuild();
}

QAction* SideBar::storeAction(const QString& id) const {
    const qsizetype at = storeIds_.indexOf(id);
    return at < 0 ? nullptr : storeActions_[std::size_t(at)].data();
}

void SideBar::setDefaultLayout(const SideBarLayout& layout) {
    default_ = layout;
}

SideBarLayout SideBar::sanitized(const SideBarLayout& layout) const {
    SideBarLayout result;
    for (const SideBarGroup& group : layout.groups) {
        SideBarGroup kept{group.caption, {}};
        for (const QString& id : group.items) {
            if (storeAction(id) != nullptr && !kept.items.contains(id)) {
                kept.items << id;
            }
        }
        result.groups.push_back(kept);
    }
    return result;
}

void SideBar::setBarLayout(const SideBarLayout& layout) {
    layout_ = sanitized(layout);
    open_ = 0;
    rebuild();
}

bool SideBar::restoreLayout(const QString& text) {
    const std::optional<SideBarLayout> layout = SideBarLayout::fromText(text);
    if (!layout) {
        return false;
    }
    setBarLayout(*layout);
    return true;
}

void SideBar::setOpenGroup(int index) {
    if (index < 0 || index >= groupCount() || index == open_) {
        return;
    }
    open_ = index;
    rebuild();
}

void SideBar::changed() {
    if (open_ >= groupCount()) {
        open_ = std::max(0, groupCount() - 1);
    }
    rebuild();
    emit layoutChanged();
}

void SideBar::addGroup(const QString& caption) {
    layout_.groups.push_back({caption, {}});
    open_ = groupCount() - 1;
    changed();
}

void SideBar::renameGroup(int group, const QString& caption) {
    if (group < 0 || group >= groupCount()) {
        return;
    }
    layout_.groups[std::size_t(group)].caption = caption;
    changed();
}

void SideBar::removeGroup(int group) {
    if (group < 0 || group >= groupCount()) {
        return;
    }
    layout_.groups.erase(layout_.groups.begin() + group);
    if (open_ > group) {
        --open_;
    }
    changed();
}

void SideBar::addItem(int group, const QString& id, int position) {
    if (group < 0 || group >= groupCount() || storeAction(id) == nullptr) {
        return;
    }
    QStringList& items = layout_.groups[std::size_t(group)].items;
    items.removeAll(id);
    if (position < 0 || position > items.size()) {
        position = int(items.size());
    }
    items.insert(position, id);
    changed();
}

void SideBar::removeItem(int group, int position) {
    if (group < 0 || group >= groupCount()) {
        return;
    }
    QStringList& items = layout_.groups[std::size_t(group)].items;
    if (position < 0 || position >= items.size()) {
        return;
    }
    items.removeAt(position);
    changed();
}

void SideBar::moveItem(int group, int from, int to) {
    if (group < 0 || group >= groupCount()) {
        return;
    }
    QStringList& items = layout_.groups[std::size_t(group)].items;
    if (from < 0 || from >= items.size() || to < 0 || to >= items.size() || from == to) {
        return;
    }
    items.move(from, to);
    changed();
}

bool SideBar::customize() {
    SideBarCustomizeDialog dialog(*this, window());
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    const SideBarLayout edited = sanitized(dialog.editedLayout());
    if (edited == layout_) {
        return false;
    }
    layout_ = edited;
    changed();
    return true;
}

QToolButton* SideBar::groupButton(int group) const {
    return group >= 0 && group < int(groupButtons_.size()) ? groupButtons_[std::size_t(group)]
                                                           : nullptr;
}

QToolButton* SideBar::itemButton(int position) const {
    return position >= 0 && position < int(itemButtons_.size())
               ? itemButtons_[std::size_t(position)]
               : nullptr;
}

void SideBar::rebuild() {
    // Everything is made again: a bar holds a few dozen buttons at most.
    while (QLayoutItem* item = box_->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // Later, not now: the click of a group caption rebuilds the bar
            // from inside that caption's own signal.
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    groupButtons_.clear();
    itemButtons_.clear();
    items_ = nullptr;
    neededWidth_ = -1;
    updateGeometry();

    for (int g = 0; g < groupCount(); ++g) {
        const SideBarGroup& group = layout_.groups[std::size_t(g)];
        auto* header = new QToolButton(this);
        header->setObjectName(QStringLiteral("sbGroup%1").arg(g));
        header->setText(group.caption);
        header->setToolButtonStyle(Qt::ToolButtonTextOnly);
        header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        header->setCheckable(true);
        header->setChecked(g == open_);
        connect(header, &QToolButton::clicked, this, [this, g] {
            setOpenGroup(g);
            // A click on the open group's caption must not un-press it.
            if (QToolButton* button = groupButton(open_)) {
                button->setChecked(true);
            }
        });
        box_->addWidget(header);
        groupButtons_.push_back(header);

        if (g != open_) {
            continue;
        }
        items_ = new QScrollArea(this);
        items_->setObjectName(QStringLiteral("sbItems"));
        items_->setFrameShape(QFrame::NoFrame);
        items_->setWidgetResizable(true);
        // The bar is made wide enough for its widest item (neededWidth), so
        // a sideways scroll bar would only ever hide the last item.
        items_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget(items_);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(4, 4, 4, 4);
        column->setSpacing(2);
        for (const QString& id : group.items) {
            QAction* action = storeAction(id);
            auto* button = new QToolButton(content);
            button->setObjectName(QStringLiteral("sbItem_") + id);
            button->setDefaultAction(action);
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setIconSize(QSize(32, 32));
            button->setAutoRaise(true);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setVisible(action->isVisible());
            // QToolButton follows the action's enabled and checked states
            // but not its visibility.
            connect(action, &QAction::changed, button,
                    [button, action] { button->setVisible(action->isVisible()); });
            column->addWidget(button);
            itemButtons_.push_back(button);
        }
        column->addStretch(1);
        items_->setWidget(content);
        box_->addWidget(items_, 1);
    }
    if (items_ == nullptr) {
        box_->addStretch(1);
    }
}

int SideBar::neededWidth() const {
    if (neededWidth_ >= 0) {
        return neededWidth_;
    }
    // Every item of the store and every group caption, not only the open
    // group's items: the bar keeps its width when another group opens, and
    // a long caption ("Global Cost/Price Change") is never cut.
    QToolButton item;
    item.setFont(font());
    item.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    item.setIconSize(QSize(32, 32));
    item.setAutoRaise(true);
    int widest = 0;
    for (const QPointer<QAction>& action : storeActions_) {
        if (action) {
            item.setText(itemText(action));
            item.setIcon(action->icon());
            widest = std::max(widest, item.sizeHint().width());
        }
    }
    // The item column's margins (4 each side) and room for its scroll bar.
    widest += 8 + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    QToolButton header;
    header.setFont(font());
    header.setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const SideBarGroup& group : layout_.groups) {
        header.setText(group.caption);
        widest = std::max(widest, header.sizeHint().width());
    }
    const QMargins margins = box_->contentsMargins();
    neededWidth_ = widest + margins.left() + margins.right() + 2 * frameWidth();
    return neededWidth_;
}

QSize SideBar::sizeHint() const {
    const QSize hint = QFrame::sizeHint();
    return {std::max(hint.width(), neededWidth()), hint.height()};
}

QSize SideBar::minimumSizeHint() const {
    return {neededWidth(), QFrame::minimumSizeHint().height()};
}

void SideBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        neededWidth_ = -1;
        updateGeometry();
    }
    QFrame::changeEvent(event);
}

void SideBar::contextMenuEvent(QContextMenuEvent* event) {
    int group = open_;
    int item = -1;
    for (QWidget* under = childAt(event->pos()); under != nullptr && under != this;
         under = under->parentWidget()) {
        const auto header = std::find(groupButtons_.begin(), groupButtons_.end(), under);
        if (header != groupButtons_.end()) {
            group = int(header - groupButtons_.begin());
            break;
        }
        const auto button = std::find(itemButtons_.begin(), itemButtons_.end(), under);
        if (button != itemButtons_.end()) {
            item = int(button - itemButtons_.begin());
            break;
        }
    }

    QMenu menu(this);
    menu.addAction(tr("&Add Group..."), this, [this] {
        bool ok = false;
        const QString caption = QInputDialog::getText(this, tr("Add Group"), tr("Group name:"),
                                                      QLineEdit::Normal, QString(), &ok);
        if (ok && !caption.trimmed().isEmpty()) {
            addGroup(caption.trimmed());
        }
    });
    if (group < groupCount()) {
        menu.addAction(tr("Re&name Group..."), this, [this, group] {
            bool ok = false;
            const QString caption = QInputDialog::getText(
                this, tr("Rename Group"), tr("Group name:"), QLineEdit::Normal,
                layout_.groups[std::size_t(group)].caption, &ok);
            if (ok && !caption.trimmed().isEmpty()) {
                renameGroup(group, caption.trimmed());
            }
        });
        menu.addAction(tr("&Remove Group"), this, [this, group] { removeGroup(group); });
    }
    if (item >= 0) {
        menu.addAction(tr("Remove &Item"), this, [this, item] { removeItem(open_, item); });
    }
    menu.addSeparator();
    menu.addAction(tr("&Customize..."), this, [this] { customize(); });
    menu.exec(event->globalPos());
}

// --------------------------------------------------------------- the dialog

SideBarCustomizeDialog::SideBarCustomizeDialog(const SideBar& bar, QWidget* parent)
    : QDialog(parent), bar_(bar), layout_(bar.barLayout()) {
    setObjectName(QStringLiteral("dlgCustomizeSideBar"));
    setWindowTitle(tr("Customize Side Bar"));

    lstStore = new QListWidget(this);
    lstStore->setObjectName(QStringLiteral("lstStore"));
    lstStore->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const QString& id : bar.storeItems()) {
        QAction* action = bar.storeAction(id);
        auto* item = new QListWidgetItem(action->icon(), itemText(action), lstStore);
        item->setData(Qt::UserRole, id);
    }

    cbGroup = new QComboBox(this);
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    lstGroupItems = new QListWidget(this);
    lstGroupItems->setObjectName(QStringLiteral("lstGroupItems"));

    auto button = [this](const QString& text, const char* name, auto&& slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(button(tr("&Add >>"), "btnAdd", [this] { addSelected(); }));
    // A command that takes something away holds no letter a menu bar
    // commonly uses (R: Report), in case the user meant the menu.
    buttons->addWidget(button(tr("<< R&emove"), "btnRemove", [this] { removeSelected(); }));
    buttons->addWidget(button(tr("Move &Up"), "btnUp", [this] { moveSelected(-1); }));
    buttons->addWidget(button(tr("Move &Down"), "btnDown", [this] { moveSelected(1); }));
    buttons->addSpacing(12);
    buttons->addWidget(button(tr("&New Group..."), "btnNewGroup", [this] {
        bool ok = false;
        const QString caption = QInputDialog::getText(this, tr("New Group"), tr("Group name:"),
                                                      QLineEdit::Normal, QString(), &ok);
        if (ok) {
            newGroup(caption);
        }
    }));
    buttons->addWidget(button(tr("Rena&me Group..."), "btnRenameGroup", [this] {
        if (group() < 0) {
            return;
        }
        bool ok = false;
        const QString caption =
            QInputDialog::getText(this, tr("Rename Group"), tr("Group name:"), QLineEdit::Normal,
                                  layout_.groups[std::size_t(group())].caption, &ok);
        if (ok) {
            renameCurrentGroup(caption);
        }
    }));
    buttons->addWidget(
        button(tr("De&lete Group"), "btnDeleteGroup", [this] { deleteCurrentGroup(); }));
    buttons->addSpacing(12);
    buttons->addWidget(button(tr("Rese&t"), "btnReset", [this] { resetToDefault(); }));
    buttons->addStretch(1);

    auto* right = new QVBoxLayout;
    // The label's letter moves to the list it names (without a buddy the
    // "&" would show as it is).
    auto* groupLabel = new QLabel(tr("&Group:"), this);
    groupLabel->setBuddy(cbGroup);
    right->addWidget(groupLabel);
    right->addWidget(cbGroup);
    right->addWidget(lstGroupItems, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(tr("Available items:"), this));
    left->addWidget(lstStore, 1);

    auto* lists = new QHBoxLayout;
    lists->addLayout(left, 1);
    lists->addLayout(buttons);
    lists->addLayout(right, 1);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* main = new QVBoxLayout(this);
    main->addLayout(lists, 1);
    main->addWidget(box);

    connect(cbGroup, &QComboBox::currentIndexChanged, this, [this] { fillItems(); });
    fillGroups(bar.openGroup());
    // Both lists as roomy as the one that holds every item.
    giveListRoom(lstStore, 16);
    lstGroupItems->setMinimumSize(lstStore->minimumSize());
    // Sized now, so that it opens centred on its owner at this size.
    adjustSize();
}

int SideBarCustomizeDialog::group() const {
    const int g = cbGroup->currentIndex();
    return g >= 0 && g < int(layout_.groups.size()) ? g : -1;
}

void SideBarCustomizeDialog::setEditedLayout(const SideBarLayout& layout) {
    layout_ = layout;
    fillGroups(0);
}

void SideBarCustomizeDialog::fillGroups(int current) {
    const QSignalBlocker block(cbGroup);
    cbGroup->clear();
    for (const SideBarGroup& g : layout_.groups) {
        cbGroup->addItem(g.caption);
    }
    const int count = int(layout_.groups.size());
    cbGroup->setCurrentIndex(count == 0 ? -1 : std::clamp(current, 0, count - 1));
    fillItems();
}

void SideBarCustomizeDialog::fillItems() {
    lstGroupItems->clear();
    if (group() < 0) {
        return;
    }
    for (const QString& id : layout_.groups[std::size_t(group())].items) {
        QAction* action = bar_.storeAction(id);
        auto* item =
            new QListWidgetItem(action ? action->icon() : QIcon(), itemText(action), lstGroupItems);
        item->setData(Qt::UserRole, id);
    }
}

void SideBarCustomizeDialog::addSelected() {
    if (group() < 0) {
        return;
    }
    QStringList& items = layout_.groups[std::size_t(group())].items;
    for (int row = 0; row < lstStore->count(); ++row) {
        const QListWidgetItem* item = lstStore->item(row);
        const QString id = item->data(Qt::UserRole).toString();
        if (item->isSelected() && !items.contains(id)) {
            items << id;
        }
    }
    fillItems();
}

void SideBarCustomizeDialog::removeSelected() {
    const int row = lstGroupItems->currentRow();
    if (group() < 0 || row < 0) {
        return;
    }
    layout_.groups[std::size_t(group())].items.removeAt(row);
    fillItems();
    lstGroupItems->setCurrentRow(std::min(row, lstGroupItems->count() - 1));
}

void SideBarCustomizeDialog::moveSelected(int step) {
    const int row = lstGroupItems->currentRow();
    if (group() < 0 || row < 0) {
        return;
    }
    QStringList& items = layout_.groups[std::size_t(group())].items;
    const int to = row + step;
    if (to < 0 || to >= items.size()) {
        return;
    }
    items.move(row, to);
    fillItems();
    lstGroupItems->setCurrentRow(to);
}

void SideBarCustomizeDialog::newGroup(const QString& caption) {
    if (caption.trimmed().isEmpty()) {
        return;
    }
    layout_.groups.push_back({caption.trimmed(), {}});
    fillGroups(int(layout_.groups.size()) - 1);
}

void SideBarCustomizeDialog::renameCurrentGroup(const QString& caption) {
    if (group() < 0 || caption.trimmed().isEmpty()) {
        return;
    }
    const int g = group();
    layout_.groups[std::size_t(g)].caption = caption.trimmed();
    fillGroups(g);
}

void SideBarCustomizeDialog::deleteCurrentGroup() {
    const int g = group();
    if (g < 0) {
        return;
    }
    layout_.groups.erase(layout_.groups.begin() + g);
    fillGroups(std::max(0, g - 1));
}

void SideBarCustomizeDialog::resetToDefault() {
    layout_ = bar_.defaultLayout();
    fillGroups(0);
}

}  // namespace widgets
