/*
 * Lets an administrator add and delete users, change their ID, name and password, and tick their
 * rights, on three tabs over one users table. The user lists are copies filled from that table. An
 * action takes the ID selected in a list, moves the table's shared cursor to it with locateUser
 * and then works on the current record, so the locating has to come first. Adding, deleting and
 * renaming refill the lists, while a ticked right is written at once. ActivateModule checks the
 * user and loads the lists; DeactivateModule drops what is still pending.
 */
#include "app/user_management_form.h"

#include "app/icon_table.h"
#include "app/module_switcher.h"
#include "data/app_context.h"
#include "data/audit_log.h"
#include "data/exceptions.h"
#include "data/messages.h"
#include "data/schema_upgrade.h"
#include "data/tdm.h"
#include "data/users.h"
#include "platform/db/dataset.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/keyboard.h"

#include <QAction>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kNotGranted = QStringLiteral(
    "Sorry, you are not granted with the right to access this function. Please consult you account "
    "administrator on your user rights.");
const QString kSelectUserToDelete = QStringLiteral("Please select a user to be deleted.");
const QString kNoAdministratorDelete = QStringLiteral("You can not delete an administrator.");
const QString kConfirmDelete = QStringLiteral("Are you sure that you want to delete this user?");
const QString kSelectAccount = QStringLiteral("Please select a user account to be changed.");
const QString kSelectRightsUser =
    QStringLiteral("Please select a user on the left pane to set his/her access rights.");

// Password entries show an asterisk, character code 42, for each character typed.
const QString kMaskStyle = QStringLiteral("QLineEdit { lineedit-password-character: 42; }");
// The item data role under which a rights item keeps the name of its column in the users table.
// ShowUserRights reads that column and rightChanged writes it, so the captions can change freely.
const int kColumnRole = Qt::UserRole + 1;

// The same two-column list for all three pages. Column 0 has to stay the user ID: selectedID reads
// it and btnPropertiesClick searches it after a rename.
QTreeWidget* userList(const QString& name, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("User ID"), QStringLiteral("Name")});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    list->header()->setStretchLastSection(true);
    list->setMinimumWidth(220);
    return list;
}

// The length limit holds for text set by the program as well as for typing: Qt cuts a longer text
// to maxLength characters.
QLineEdit* entry(const QString& name, int maxLength, bool masked, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    if (masked) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(kMaskStyle);
    }
    return edit;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Enter is given to one button per page by pressOnEnter, so no button may claim it as a
    // dialog's automatic default.
    b->setAutoDefault(false);
    return b;
}

// A group box of labelled entries, one per line.
QGroupBox* entryGroup(const QString& name, const QString& caption,
                      const std::vector<std::pair<QString, QLineEdit*>>& entries, QWidget* parent) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(name);
    auto* layout = new QGridLayout(group);
    int row = 0;
    for (const auto& [text, edit] : entries) {
        auto* label = new QLabel(text, group);
        label->setBuddy(edit);
        // The entries are made as children of the page's panel; from here on the group box is
        // their parent and deletes them.
        edit->setParent(group);
        layout->addWidget(label, row, 0);
        layout->addWidget(edit, row, 1);
        ++row;
    }
    layout->setColumnStretch(1, 1);
    return group;
}

// An entry that cannot be typed into: the button-face colour, out of the
// tab order.
void setEntryEditable(QLineEdit* edit, bool editable) {
    edit->setReadOnly(!editable);
    QPalette palette = edit->palette();
    // Both colours are taken from the style's standard palette. The entry's own Base colour may
    // already have been replaced by an earlier call and could not be restored from there.
    palette.setColor(QPalette::Base,
                     editable ? edit->style()->standardPalette().color(QPalette::Base)
                              : edit->style()->standardPalette().color(QPalette::Button));
    edit->setPalette(palette);
    edit->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
}

}  // namespace

TfrmUserManagement::TfrmUserManagement(TModuleSwitcher& switcher) : switcher_(switcher) {
    setObjectName(QStringLiteral("frmUserManagement"));
    setWindowTitle(QStringLiteral("User Management"));

    pnlUserManagement = new QWidget(this);
    pnlUserManagement->setObjectName(QStringLiteral("pnlUserManagement"));

    tbUserManagement = new QToolBar(pnlUserManagement);
    tbUserManagement->setObjectName(QStringLiteral("tbUserManagement"));
    tbUserManagement->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The font's name is read only when an application context exists; without one the toolbar
    // keeps the font it was made with.
    if (AppContext::current() != nullptr) {
        QFont font = tbUserManagement->font();
        font.setFamily(DisplayFormats().UIFontName);
        tbUserManagement->setFont(font);
    }
    tbSave = tbUserManagement->addAction(QStringLiteral("&Save"));
    tbSave->setObjectName(QStringLiteral("tbSave"));
    tbSave->setToolTip(QStringLiteral("Save"));
    tbSave->setStatusTip(QStringLiteral("Save all changes made"));
    // Alt+S as the button shows it, while the keyboard is anywhere on the
    // pages: the toolbar's button takes no Tab stop.
    tbSave->setShortcut(QKeySequence(QStringLiteral("Alt+S")));
    tbSave->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut's context is counted from the widgets that hold the action. The toolbar alone
    // would cover only itself; this panel is the parent of the toolbar and the tabs, so the focus
    // may be in any entry on the pages.
    pnlUserManagement->addAction(tbSave);
    tbSave->setEnabled(false);
    connect(tbSave, &QAction::triggered, this, &TfrmUserManagement::tbSaveClick);

    pcUserManagement = new QTabWidget(pnlUserManagement);
    pcUserManagement->setObjectName(QStringLiteral("pcUserManagement"));
    tsUserAdministration = buildAdministrationPage();
    tsUserPassword = buildPasswordPage();
    tsUserRights = buildRightsPage();
    pcUserManagement->addTab(tsUserAdministration, QStringLiteral("User Administration"));
    // The doubled ampersand shows as one; a single one would be taken as the mark of a key letter.
    pcUserManagement->addTab(tsUserPassword, QStringLiteral("User ID && Password"));
    pcUserManagement->addTab(tsUserRights, QStringLiteral("User Rights"));
    // Connected after the tabs are added: the first addTab makes its page current and would
    // otherwise run pageChanged while the form is still being built.
    connect(pcUserManagement, &QTabWidget::currentChanged, this, &TfrmUserManagement::pageChanged);

    auto* column = new QVBoxLayout(pnlUserManagement);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tbUserManagement);
    column->addWidget(pcUserManagement, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlUserManagement);

    // Needs the entries and buttons of the second page, so it follows the page builders. With
    // false it does not touch the data module, which lets the form be made before the users table
    // is open.
    ToggleEditMode(false);
    RefreshBackground();
}

QWidget* TfrmUserManagement::buildAdministrationPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsUserAdministration"));
    lvUsers = userList(QStringLiteral("lvUsers"), page);

    pnlAdministration = new widgets::FillPanel(page);
    pnlAdministration->setObjectName(QStringLiteral("pnlAdministration"));
    edUserID = entry(QStringLiteral("edUserID"), 10, false, pnlAdministration);
    edUserName = entry(QStringLiteral("edUserName"), 50, false, pnlAdministration);
    edPassword = entry(QStringLiteral("edPassword"), 10, true, pnlAdministration);
    edPasswordConfirmation =
        entry(QStringLiteral("edPasswordConfirmation"), 10, true, pnlAdministration);
    auto* user = entryGroup(
        QStringLiteral("gbUser"), QStringLiteral("User"),
        {{QStringLiteral("User ID :"), edUserID}, {QStringLiteral("User Name :"), edUserName}},
        pnlAdministration);
    auto* password =
        entryGroup(QStringLiteral("gbPassword"), QStringLiteral("Password"),
                   {{QStringLiteral("Password :"), edPassword},
                    {QStringLiteral("Password Confirmation :"), edPasswordConfirmation}},
                   pnlAdministration);
    btnAdd = button(QStringLiteral("btnAdd"), QStringLiteral("&Add"), pnlAdministration);
    // Docked in the main window, a key letter of the main menu (File,
    // Maintenance, Transaction, Document, View, Report, Setup, Help) would
    // open that menu instead: "De&lete", "Pr&operties".
    btnDelete = button(QStringLiteral("btnDelete"), QStringLiteral("De&lete"), pnlAdministration);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmUserManagement::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmUserManagement::btnDeleteClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDelete);
    auto* right = new QVBoxLayout(pnlAdministration);
    right->addWidget(user);
    right->addWidget(password);
    right->addLayout(buttons);
    right->addStretch(1);

    auto* row = new QHBoxLayout(page);
    row->addWidget(lvUsers, 1);
    row->addWidget(pnlAdministration, 1);
    // Tab follows the layout; Enter adds.
    widgets::chainTabs(
        {lvUsers, edUserID, edUserName, edPassword, edPasswordConfirmation, btnAdd, btnDelete});
    widgets::pressOnEnter(pnlAdministration, btnAdd);
    return page;
}

// Builds the page on which btnProperties has two jobs: it opens the selected account for editing
// and, in edit mode, saves it. Enter presses the same button, so it does whichever job is due.
QWidget* TfrmUserManagement::buildPasswordPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsUserPassword"));
    lvChangeUsers = userList(QStringLiteral("lvChangeUsers"), page);

    pnlChangeUser = new widgets::FillPanel(page);
    pnlChangeUser->setObjectName(QStringLiteral("pnlChangeUser"));
    edChangeUserID = entry(QStringLiteral("edChangeUserID"), 10, false, pnlChangeUser);
    edChangeUserName = entry(QStringLiteral("edChangeUserName"), 50, false, pnlChangeUser);
    edOldPassword = entry(QStringLiteral("edOldPassword"), 10, true, pnlChangeUser);
    edChangePassword = entry(QStringLiteral("edChangePassword"), 10, true, pnlChangeUser);
    edChangePasswordConfirmation =
        entry(QStringLiteral("edChangePasswordConfirmation"), 10, true, pnlChangeUser);
    auto* user = entryGroup(QStringLiteral("gbChangeUser"), QStringLiteral("User"),
                            {{QStringLiteral("User ID :"), edChangeUserID},
                             {QStringLiteral("User Name :"), edChangeUserName}},
                            pnlChangeUser);
    auto* password =
        entryGroup(QStringLiteral("gbChangePassword"), QStringLiteral("Password"),
                   {{QStringLiteral("Old Password :"), edOldPassword},
                    {QStringLiteral("Password :"), edChangePassword},
                    {QStringLiteral("Password Confirmation :"), edChangePasswordConfirmation}},
                   pnlChangeUser);
    btnProperties =
        button(QStringLiteral("btnProperties"), QStringLiteral("Pr&operties"), pnlChangeUser);
    btnCancel = button(QStringLiteral("btnCancel"), QStringLiteral("&Cancel"), pnlChangeUser);
    connect(btnProperties, &QPushButton::clicked, this, &TfrmUserManagement::btnPropertiesClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmUserManagement::btnCancelClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnProperties);
    buttons->addWidget(btnCancel);
    auto* right = new QVBoxLayout(pnlChangeUser);
    right->addWidget(user);
    right->addWidget(password);
    right->addLayout(buttons);
    right->addStretch(1);

    auto* row = new QHBoxLayout(page);
    row->addWidget(lvChangeUsers, 1);
    row->addWidget(pnlChangeUser, 1);
    widgets::chainTabs({lvChangeUsers, edChangeUserID, edChangeUserName, edOldPassword,
                        edChangePassword, edChangePasswordConfirmation, btnProperties, btnCancel});
    widgets::pressOnEnter(pnlChangeUser, btnProperties);
    return page;
}

QWidget* TfrmUserManagement::buildRightsPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsUserRights"));
    lvRightsUsers = userList(QStringLiteral("lvRightsUsers"), page);
    // Every change of the selected user reloads the marks, whether it comes from a click, the
    // keyboard or selectFirstRightsUser.
    connect(lvRightsUsers, &QTreeWidget::itemSelectionChanged, this,
            &TfrmUserManagement::ShowUserRights);

    pcRights = new QTabWidget(page);
    pcRights->setObjectName(QStringLiteral("pcRights"));
    const char* const names[] = {"clbGeneral", "clbTransactions", "clbMaintenance", "clbDocuments",
                                 "clbReport"};
    // Runs parallel to the names above and to UserRightLists(): entry i of each describes the same
    // tab. A new group of rights needs a name, a pointer and a place in checkLists; the loop
    // leaves out an entry beyond these five, and ShowUserRights counts on all five lists being
    // made.
    QListWidget** lists[] = {&clbGeneral, &clbTransactions, &clbMaintenance, &clbDocuments,
                             &clbReport};
    const std::vector<TRightList>& rights = UserRightLists();
    for (std::size_t i = 0; i < rights.size() && i < std::size(lists); ++i) {
        auto* list = new QListWidget(pcRights);
        list->setObjectName(QString::fromLatin1(names[i]));
        for (const TRightItem& right : rights[i].Items) {
            auto* item = new QListWidgetItem(right.Caption, list);
            item->setData(kColumnRole, right.Column);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        // Connected only once the items are complete. Setting their data and marks above also
        // raises itemChanged, and rightChanged would take each one for a tick by the user.
        connect(list, &QListWidget::itemChanged, this, &TfrmUserManagement::rightChanged);
        // Both are watched because Qt sends the focus events to the list itself and the mouse
        // events to its viewport.
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
        pcRights->addTab(list, rights[i].Caption);
        *lists[i] = list;
    }

    auto* row = new QHBoxLayout(page);
    row->addWidget(lvRightsUsers, 1);
    row->addWidget(pcRights, 2);
    return page;
}

QList<QListWidget*> TfrmUserManagement::checkLists() const {
    return {clbGeneral, clbTransactions, clbMaintenance, clbDocuments, clbReport};
}

// Repeats the fill for the two panels of this form after the base class has done its part. The
// panels must exist, so the constructor calls it last.
void TfrmUserManagement::RefreshBackground() {
    TzqvForm::RefreshBackground();
    ApplyBackgroundFill(pnlAdministration);
    ApplyBackgroundFill(pnlChangeUser);
}

// ---------------------------------------------------------------- module

void TfrmUserManagement::ActivateModule() {
    // The command is shown to administrators only; entering must not rely
    // on that alone.
    if (!CurrentUser().Administrator) {
        // Thrown before the header, the audit log or the lists are touched, so a refused entry
        // leaves no trace of this module in the main window and logs no opening.
        throw EValdermok(kNotGranted);
    }
    IMainWindow& main = switcher_.MainWindow();
    main.SetHeaderCaption(QStringLiteral("User Management"));
    main.SetHeaderImage(picture::UserManagement);
    AuditLog().AddEvent(LogEvent::UserManagementOpened);
    // Leaves no user selected on any page; the selection made next is what loads the first user's
    // rights.
    FillUserLists();
    if (lvRightsUsers->topLevelItemCount() > 0) {
        selectFirstRightsUser();
    }
    // Going back to the first page also ends an edit left open on the second, through pageChanged.
    // If the first page is already current no signal comes, but then leaving the second page has
    // ended the edit before.
    pcUserManagement->setCurrentIndex(0);
    pcRights->setCurrentIndex(0);
    pcUserManagement->setTabVisible(2, true);
    tbSave->setEnabled(false);
}

// Clears the "rights are saved" text that rightChanged may have left in the status bar, and gives
// up pending changes so that they do not stay in the shared table after the module is left.
void TfrmUserManagement::DeactivateModule() {
    switcher_.MainWindow().SetStatusText(QString());
    db::DataSet& users = dm().tblUsers;
    if (users.isOpen()) {
        users.cancelBatch();
        users.first();
    }
}

// Reads the table again and rebuilds the three lists from it; administrators are left out of the
// rights list. The loop ends with the cursor past the last record, so a caller that wants a user's
// fields afterwards must locate the user again.
void TfrmUserManagement::FillUserLists() {
    db::DataSet& users = dm().tblUsers;
    users.requery();
    // Clearing the list can raise a selection change, which would run ShowUserRights in the middle
    // of the rebuild. It is called once at the end instead, when nothing is selected and every
    // mark is cleared.
    const QSignalBlocker quiet(lvRightsUsers);
    lvUsers->clear();
    lvChangeUsers->clear();
    lvRightsUsers->clear();
    for (users.first(); !users.eof(); users.next()) {
        const QStringList row{users.asString(QStringLiteral("UserID")),
                              users.asString(QStringLiteral("UserName"))};
        new QTreeWidgetItem(lvUsers, row);
        new QTreeWidgetItem(lvChangeUsers, row);
        if (!users.asBool(QStringLiteral("Administrator"))) {
            new QTreeWidgetItem(lvRightsUsers, row);
        }
    }
    ShowUserRights();
}

// On success the shared cursor stands on the user, and the callers go on to read that record's
// fields. An empty ID, which is what selectedID gives for no selection, fails without a search.
bool TfrmUserManagement::locateUser(const QString& id) {
    return !id.isEmpty() && dm().tblUsers.locate(QStringLiteral("UserID"), {id});
}

QString TfrmUserManagement::selectedID(QTreeWidget* list) const {
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

// Selecting the item raises itemSelectionChanged, so the marks follow by themselves. With an empty
// list there is no first item and nothing happens.
void TfrmUserManagement::selectFirstRightsUser() {
    if (QTreeWidgetItem* first = lvRightsUsers->topLevelItem(0)) {
        lvRightsUsers->setCurrentItem(first);
        first->setSelected(true);
    }
}

// The count takes in administrators. With two users the rights page shows; when one of them is
// deleted the count is 1 and the page is hidden.
void TfrmUserManagement::updateRightsPage() {
    pcUserManagement->setTabVisible(2, dm().tblUsers.recordCount() > 1);
}

void TfrmUserManagement::updateSave() {
    db::DataSet& users = dm().tblUsers;
    tbSave->setEnabled(users.isOpen() && users.hasPendingUpdates());
}

// Turns the entry named by a refused check into the widget that gets the focus; changePage picks
// the second page's set. The old password exists on that page only. None gives null, and the
// callers use the result at once, so a refused check has to name an entry.
QLineEdit* TfrmUserManagement::entryOf(TUserEntry which, bool changePage) const {
    switch (which) {
        case TUserEntry::Name:
            return changePage ? edChangeUserName : edUserName;
        case TUserEntry::ID:
            return changePage ? edChangeUserID : edUserID;
        case TUserEntry::OldPassword:
            return edOldPassword;
        case TUserEntry::Password:
            return changePage ? edChangePassword : edPassword;
        case TUserEntry::Confirmation:
            return changePage ? edChangePasswordConfirmation : edPasswordConfirmation;
        case TUserEntry::None:
            break;
    }
    return nullptr;
}

// Leaving the second page throws away an unfinished edit, and its entries are cleared. Choosing
// the rights page goes back to the first user each time, so its marks always belong to a selected
// user if the list has one.
void TfrmUserManagement::pageChanged(int index) {
    if (index != 1 && editMode_) {
        ToggleEditMode(false);
    }
    tbSave->setEnabled(false);
    if (index == 2) {
        selectFirstRightsUser();
    }
}

// ---------------------------------------------------------------- page 1

void TfrmUserManagement::btnAddClick() {
    // Name and ID lose their outer blanks, so " ANNA " is checked and stored as "ANNA". The
    // passwords are passed on as typed, blanks included.
    const QString name = edUserName->text().trimmed();
    const QString id = edUserID->text().trimmed();
    const TUserCheck check =
        CheckNewUser(name, id, edPassword->text(), edPasswordConfirmation->text());
    if (!check.accepted()) {
        ShowInfoMessage(check.Message);
        entryOf(check.Focus, false)->setFocus();
        return;
    }
    try {
        CurrentUser().AddUser(name, id, edPassword->text());
    } catch (const std::exception&) {
        // AddUser has told why.
        edUserID->setFocus();
        return;
    }
    // Kept apart from the adding above: the user exists by now, so a failed log entry or refill is
    // only reported. The entries are still cleared, and a second press does not try to add the
    // same user again.
    try {
        AuditLog().AddEvent(LogEvent::UserAdded);
        FillUserLists();
    } catch (const std::exception& e) {
        ShowErrorMessage(UpgradeErrorText(e));
    }
    updateRightsPage();
    for (QLineEdit* edit : {edUserID, edUserName, edPassword, edPasswordConfirmation}) {
        edit->clear();
    }
    // The next user is typed from the top, as the entries stand.
    edUserID->setFocus();
}

void TfrmUserManagement::btnDeleteClick() {
    const QString id = selectedID(lvUsers);
    if (id.isEmpty()) {
        ShowInfoMessage(kSelectUserToDelete);
        return;
    }
    // The list is a copy and may name a user who is gone from the table. The locating also places
    // the cursor for the Administrator test that follows.
    if (!locateUser(id)) {
        return;
    }
    if (dm().tblUsers.asBool(QStringLiteral("Administrator"))) {
        ShowInfoMessage(kNoAdministratorDelete);
        return;
    }
    if (AskYesNo(kConfirmDelete) == MessageResult::Yes) {
        try {
            // The order matters: if the deletion throws, neither the log entry nor the refill is
            // reached, and the list keeps showing the user.
            CurrentUser().DeleteUser(id);
            AuditLog().AddEvent(LogEvent::UserDeleted);
            FillUserLists();
        } catch (const std::exception& e) {
            ShowErrorMessage(UpgradeErrorText(e));
        }
    }
    lvUsers->setFocus();
    updateRightsPage();
}

// ---------------------------------------------------------------- page 2

void TfrmUserManagement::ToggleEditMode(bool edit) {
    // Switches the second page between choosing and editing an account. For true the cursor must
    // already stand on the account, since the Administrator field is read from the current record
    // below. For false the entries and the remembered ID are wiped.
    editMode_ = edit;
    btnProperties->setText(edit ? QStringLiteral("&Update") : QStringLiteral("Pr&operties"));
    btnCancel->setVisible(edit);
    // The list is locked while editing, so the selected user and the account in the entries stay
    // the same.
    lvChangeUsers->setEnabled(!edit);
    for (QLineEdit* entry :
         {edChangeUserName, edChangeUserID, edChangePassword, edChangePasswordConfirmation}) {
        if (!edit) {
            entry->clear();
        }
        entry->setReadOnly(!edit);
    }
    if (!edit) {
        edOldPassword->clear();
        editedID_.clear();
    }
    // Only an administrator's own password guards his account.
    const bool administrator =
        edit && dm().tblUsers.isOpen() && dm().tblUsers.asBool(QStringLiteral("Administrator"));
    setEntryEditable(edOldPassword, administrator);
}

// The first press locates the selected user, enters edit mode and fills the entries; the second
// checks and saves them. If "ANNA" is changed to "ANN", the second press still locates "ANNA"
// through editedID_, because the entry already holds the new ID, and the refilled list is then
// searched for "ANN".
void TfrmUserManagement::btnPropertiesClick() {
    db::DataSet& users = dm().tblUsers;
    if (!editMode_) {
        const QString id = selectedID(lvChangeUsers);
        if (id.isEmpty() || !locateUser(id)) {
            ShowInfoMessage(kSelectAccount);
            lvChangeUsers->setFocus();
            return;
        }
        ToggleEditMode(true);
        editedID_ = users.asString(QStringLiteral("UserID"));
        edChangeUserName->setText(users.asString(QStringLiteral("UserName")));
        edChangeUserID->setText(editedID_);
        edOldPassword->clear();
        edChangePassword->clear();
        edChangePasswordConfirmation->clear();
        return;
    }

    // The cursor is shared and may have moved since the first press. The check below reads the
    // stored password and the Administrator field from the current record, so it must be this
    // account's. If the account is gone, the edit ends.
    if (!locateUser(editedID_)) {
        ToggleEditMode(false);
        return;
    }
    const QString name = edChangeUserName->text().trimmed();
    const QString id = edChangeUserID->text().trimmed();
    const TUserCheck check =
        CheckAccountChange(name, id, users.asBool(QStringLiteral("Administrator")),
                           users.asString(QStringLiteral("Password")), edOldPassword->text(),
                           edChangePassword->text(), edChangePasswordConfirmation->text());
    if (!check.accepted()) {
        ShowInfoMessage(check.Message);
        entryOf(check.Focus, true)->setFocus();
        return;
    }
    QString error;
    try {
        // Only the new values are handed over, not the old ID: the record located above tells
        // whose account is changed.
        ChangeUserAccount(users, dm().InvDatabase, CurrentUser(), AuditLog(),
                          {name, id, edChangePassword->text()});
    } catch (const std::exception& e) {
        error = AccountChangeErrorText(e);
    }
    if (!error.isEmpty()) {
        ShowErrorMessage(error);
        edChangeUserID->setFocus();
        // Edit mode stays on and the entries keep their text, so the user can correct the input
        // and press Update again.
        return;
    }
    // Every list shows the new ID, and the IDs in the file were renamed
    // behind the table's back: read it again.
    try {
        FillUserLists();
    } catch (const std::exception& e) {
        ShowErrorMessage(UpgradeErrorText(e));
    }
    // Qt's fixed-string match ignores case, so the account is found even if the table gives the ID
    // in other capitals than were typed.
    const QList<QTreeWidgetItem*> found = lvChangeUsers->findItems(id, Qt::MatchFixedString, 0);
    if (!found.isEmpty()) {
        lvChangeUsers->setCurrentItem(found.first());
    }
    // Comes after the search because it clears the entries; the ID searched for is a copy taken
    // earlier.
    ToggleEditMode(false);
    edChangeUserName->setFocus();
}

void TfrmUserManagement::btnCancelClick() {
    ToggleEditMode(false);
}

// ---------------------------------------------------------------- page 3

void TfrmUserManagement::ShowUserRights() {
    // Loads the marks of the selected user. While the flag is set rightChanged returns at once, so
    // marks set by the program are not written back to the file as if the user had ticked them.
    showingRights_ = true;
    const QString id = selectedID(lvRightsUsers);
    const bool found = locateUser(id);
    db::DataSet& users = dm().tblUsers;
    for (QListWidget* list : checkLists()) {
        const QSignalBlocker quiet(list);
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            // Without a located user the column is not read and the mark is cleared; otherwise it
            // would show the rights of whatever record the cursor happened to be on.
            const bool on = found && users.asBool(item->data(kColumnRole).toString());
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    }
    showingRights_ = false;
}

// Besides answering, this leaves the cursor on the selected user, which is what rightChanged
// relies on when it writes.
bool TfrmUserManagement::rightsTargetValid() {
    const QString id = selectedID(lvRightsUsers);
    return locateUser(id) && !dm().tblUsers.asBool(QStringLiteral("Administrator"));
}

// When no valid user is selected, this tells so and selects the first one, but still returns
// false: the click that led here is lost, and the user clicks again with the selection in view.
bool TfrmUserManagement::checkRightsTarget() {
    if (rightsTargetValid()) {
        return true;
    }
    ShowInfoMessage(kSelectRightsUser);
    lvRightsUsers->setFocus();
    selectFirstRightsUser();
    return false;
}

bool TfrmUserManagement::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A quick second click arrives as a double click and not as another press, so both are tested.
    // Returning true swallows the event before the list can change a mark.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        for (QListWidget* list : checkLists()) {
            if (watched == list->viewport()) {
                // Nothing is ticked for nobody.
                return !checkRightsTarget();
            }
        }
    } else if (type == QEvent::FocusIn) {
        // Clicks are answered above; here the list is entered by keyboard.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Other reasons are passed over, such as the window becoming active again when a message
        // box closes, which would bring the message up once more.
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
             reason == Qt::ShortcutFocusReason) &&
            checkLists().contains(qobject_cast<QListWidget*>(watched))) {
            checkRightsTarget();
        }
    }
    return TzqvForm::eventFilter(watched, event);
}

// Writes one right as soon as its mark changes. If that is not possible the mark is put back: a
// tick just set becomes unticked again, and a tick just removed returns.
void TfrmUserManagement::rightChanged(QListWidgetItem* item) {
    if (showingRights_ || item == nullptr) {
        return;
    }
    const bool on = item->checkState() == Qt::Checked;
    // The mark shows what the file holds.
    auto revert = [item, on] {
        // Putting the mark back raises itemChanged too; unblocked, it would run this method again
        // for the opposite value.
        const QSignalBlocker quiet(item->listWidget());
        item->setCheckState(on ? Qt::Unchecked : Qt::Checked);
    };
    if (!rightsTargetValid()) {
        // Has to come before checkRightsTarget, which may select the first user and load his
        // marks. Reverting afterwards would overwrite one of those with the old user's value.
        revert();
        checkRightsTarget();
        return;
    }
    QString error;
    try {
        // The table, the column and the value are all that is passed; the user is the current
        // record, placed there by rightsTargetValid just above.
        WriteUserRight(dm().tblUsers, item->data(kColumnRole).toString(), on);
    } catch (const std::exception& e) {
        error = UpgradeErrorText(e);
    }
    if (!error.isEmpty()) {
        revert();
        ShowErrorMessage(error);
    } else {
        // The mark is in the file already, so Save stays off with nothing
        // waiting; the status bar says so.
        switcher_.MainWindow().SetStatusText(
            QStringLiteral("The rights of %1 are saved.").arg(selectedID(lvRightsUsers)));
    }
    updateSave();
}

void TfrmUserManagement::tbSaveClick() {
    try {
        db::DataSet& users = dm().tblUsers;
        if (users.hasPendingUpdates()) {
            users.updateBatch();
        }
    } catch (const std::exception& e) {
        // A failed save gives up all pending changes, not only the one that failed, and updateSave
        // then sets the button by what the table reports.
        dm().tblUsers.cancelBatch();
        ShowErrorMessage(UpgradeErrorText(e));
    }
    updateSave();
}
