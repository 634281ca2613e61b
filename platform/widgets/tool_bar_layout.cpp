/*
 * Converts a tool bar to a list of names and back, and lets the user edit such a list in a dialog.
 * Object names are the only link between a list and its actions, so a command needs a name of its
 * own to be found again. The dialog works on list rows and holds no bar: its caller reads
 * editedLayout() and passes it to applyToolBarLayout(), which also tidies what the dialog lets
 * through, such as doubled separators. Refilling makes new buttons, so setToolBarFlat() comes
 * after it.
 */
#include "platform/widgets/tool_bar_layout.h"

#include "platform/widgets/window_frame.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace widgets {

namespace {

// Null entries are skipped, and the first match wins when two actions share a name.
QAction* findAction(const QList<QAction*>& actions, const QString& name) {
    for (QAction* action : actions) {
        if (action != nullptr && action->objectName() == name) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace

QStringList toolBarLayout(const QToolBar* bar) {
    QStringList layout;
    for (const QAction* action : bar->actions()) {
        layout << (action->isSeparator() ? ToolBarSeparator : action->objectName());
    }
    return layout;
}

void applyToolBarLayout(QToolBar* bar, const QStringList& layout,
                        const QList<QAction*>& available) {
    // The bar's own separator actions go with it; command actions are
    // shared and stay alive.
    for (QAction* action : bar->actions()) {
        // actions() returned a copy of the list, so taking actions off the bar does not disturb
        // this loop.
        bar->removeAction(action);
        if (action->isSeparator() && action->parent() == bar) {
            delete action;
        }
    }
    bool pendingSeparator = false;
    for (const QString& name : layout) {
        if (name == ToolBarSeparator) {
            // A separator is only remembered here and added once a command follows it. So "-, A,
            // -, -, B, -" becomes A, separator, B: the first finds the bar empty, the middle two
            // set the same flag, and the last is never followed up.
            pendingSeparator = !bar->actions().isEmpty();
            continue;
        }
        QAction* action = findAction(available, name);
        // A name listed twice keeps its first place. Skipping leaves a pending separator waiting
        // for the next command that is added.
        if (action == nullptr || bar->actions().contains(action)) {
            continue;
        }
        if (pendingSeparator) {
            bar->addSeparator();
            pendingSeparator = false;
        }
        bar->addAction(action);
    }
}

void setToolBarFlat(QToolBar* bar, bool flat) {
    // Kept on the bar itself, so the choice can still be read when the bar is empty or its buttons
    // have been replaced.
    bar->setProperty("flatButtons", flat);
    for (QToolButton* button : bar->findChildren<QToolButton*>()) {
        // The bar's own extension button keeps its look.
        if (button->objectName() != QLatin1String("qt_toolbar_ext_button")) {
            button->setAutoRaise(flat);
        }
    }
}

bool isToolBarFlat(const QToolBar* bar) {
    const QVariant flat = bar->property("flatButtons");
    // A bar that was never given a style counts as flat.
    return !flat.isValid() || flat.toBool();
}

// ---------------------------------------------------------------- dialog

ToolBarCustomizeDialog::ToolBarCustomizeDialog(const QList<QAction*>& available,
                                               const QStringList& current,
                                               const QStringList& defaults, QWidget* parent)
    : QDialog(parent), available_(available), defaults_(defaults) {
    setObjectName(QStringLiteral("dlgCustomizeToolBar"));
    setWindowTitle(tr("Customize Toolbar"));

    lstCommands = new QListWidget(this);
    lstCommands->setObjectName(QStringLiteral("lstCommands"));
    lstCommands->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const QAction* action : available_) {
        // A command without a name could not be found again from a layout, so it is not offered.
        if (action != nullptr && !action->objectName().isEmpty()) {
            lstCommands->addItem(makeItem(action->objectName()));
        }
    }
    lstButtons = new QListWidget(this);
    lstButtons->setObjectName(QStringLiteral("lstButtons"));

    auto button = [this](const QString& text, const char* name, auto&& slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Otherwise Enter would press one of these buttons while it has the focus, instead of the
        // dialog's default button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(button(tr("&Add >>"), "btnAdd", [this] { addSelected(); }));
    // A command that takes something away holds no letter a menu bar
    // commonly uses (R: Report), in case the user meant the menu.
    buttons->addWidget(button(tr("<< R&emove"), "btnRemove", [this] { removeSelected(); }));
    buttons->addWidget(button(tr("&Separator"), "btnSeparator", [this] { addSeparator(); }));
    buttons->addWidget(button(tr("Move &Up"), "btnUp", [this] { moveSelected(-1); }));
    buttons->addWidget(button(tr("Move &Down"), "btnDown", [this] { moveSelected(1); }));
    buttons->addSpacing(12);
    buttons->addWidget(button(tr("Rese&t"), "btnReset", [this] { resetToDefault(); }));
    buttons->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(tr("Commands:"), this));
    left->addWidget(lstCommands, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(tr("Toolbar buttons:"), this));
    right->addWidget(lstButtons, 1);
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

    fill(current);
    // Both lists as roomy as the one that holds every command.
    giveListRoom(lstCommands, 16);
    // Has to follow giveListRoom(), which sets this minimum by measuring the filled command list.
    lstButtons->setMinimumSize(lstCommands->minimumSize());
    // Sized now, so that it opens centred on its owner at this size.
    adjustSize();
}

// The name under UserRole is what editedLayout() reads back; text and icon are for display only.
// The new item belongs to no list yet, so the caller must insert it into one.
QListWidgetItem* ToolBarCustomizeDialog::makeItem(const QString& name) const {
    auto* item = new QListWidgetItem;
    item->setData(Qt::UserRole, name);
    if (name == ToolBarSeparator) {
        item->setText(tr("--- separator ---"));
    } else if (const QAction* action = findAction(available_, name)) {
        item->setText(action->iconText());
        item->setIcon(action->icon());
    } else {
        // A name without an available action stays visible and stays in the edited layout,
        // although applyToolBarLayout() skips it.
        item->setText(name);
    }
    return item;
}

void ToolBarCustomizeDialog::fill(const QStringList& layout) {
    lstButtons->clear();
    for (const QString& name : layout) {
        lstButtons->addItem(makeItem(name));
    }
}

QStringList ToolBarCustomizeDialog::editedLayout() const {
    QStringList layout;
    for (int row = 0; row < lstButtons->count(); ++row) {
        layout << lstButtons->item(row)->data(Qt::UserRole).toString();
    }
    return layout;
}

void ToolBarCustomizeDialog::addSelected() {
    const QStringList present = editedLayout();
    // New rows go below the current one, or to the end when there is none. With row 1 current, two
    // added commands land in rows 2 and 3, in the order of the command list.
    int at = lstButtons->currentRow() < 0 ? lstButtons->count() : lstButtons->currentRow() + 1;
    for (int row = 0; row < lstCommands->count(); ++row) {
        const QListWidgetItem* item = lstCommands->item(row);
        const QString name = item->data(Qt::UserRole).toString();
        if (item->isSelected() && !present.contains(name)) {
            lstButtons->insertItem(at++, makeItem(name));
        }
    }
    // The last added row becomes current, so the next Add continues below it.
    lstButtons->setCurrentRow(at - 1);
}

void ToolBarCustomizeDialog::addSeparator() {
    const int at =
        lstButtons->currentRow() < 0 ? lstButtons->count() : lstButtons->currentRow() + 1;
    lstButtons->insertItem(at, makeItem(ToolBarSeparator));
    lstButtons->setCurrentRow(at);
}

void ToolBarCustomizeDialog::removeSelected() {
    const int row = lstButtons->currentRow();
    if (row < 0) {
        return;
    }
    // takeItem() hands the item over to the caller, so it must be deleted here.
    delete lstButtons->takeItem(row);
    // The row that moved up becomes current, so repeated clicks remove one after another. Past the
    // end it is the new last row, and -1 (none) once the list is empty.
    lstButtons->setCurrentRow(std::min(row, lstButtons->count() - 1));
}

void ToolBarCustomizeDialog::moveSelected(int step) {
    const int row = lstButtons->currentRow();
    const int to = row + step;
    // `row` needs its own test: with nothing current, -1 + 1 gives 0, which looks like a valid
    // target.
    if (row < 0 || to < 0 || to >= lstButtons->count()) {
        return;
    }
    QListWidgetItem* item = lstButtons->takeItem(row);
    // `to` counts in the finished list: moving B down in A, B, C leaves A, C, and inserting at 2
    // gives A, C, B.
    lstButtons->insertItem(to, item);
    lstButtons->setCurrentRow(to);
}

void ToolBarCustomizeDialog::resetToDefault() {
    // Replaces only the rows shown; the dialog stays open and Cancel can still drop the change.
    fill(defaults_);
}

}  // namespace widgets
