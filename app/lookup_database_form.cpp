/*
 * Shows the module page on which the user maintains the one-line pick lists, with a group box, a
 * description field and two buttons above a grid over the shared table tblLookup. The constructor
 * builds the widgets, fills the group list and binds the grid once. After that a chosen group goes
 * through SelectedGroup() to FilterPickList, which filters the shared table itself, and the grid
 * shows what remains. Adding and deleting act on that same table through the pick-list helpers. As
 * the filter sits on shared data, each ActivateModule() needs its DeactivateModule().
 */
#include "app/lookup_database_form.h"

#include "app/module_switcher.h"
#include "data/app_context.h"
#include "data/messages.h"
#include "data/pick_lists.h"
#include "data/schema_upgrade.h"
#include "data/tdm.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/keyboard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kChooseGroup = QStringLiteral("Please select a group to add your lookup item.");
const QString kEnterDescription =
    QStringLiteral("Please enter a description for this lookup item.");
const QString kDuplicate = QStringLiteral(
    "This lookup item has already existed in the database for this group. Please enter a unique "
    "lookup item.");

}  // namespace

TfrmLookupDatabase::TfrmLookupDatabase(TModuleSwitcher& switcher) : switcher_(switcher) {
    setObjectName(QStringLiteral("frmLookupDatabase"));
    setWindowTitle(QStringLiteral("Lookup Database"));

    pnlLookupDatabase = new QWidget(this);
    pnlLookupDatabase->setObjectName(QStringLiteral("pnlLookupDatabase"));

    pnlHeader = new widgets::FillPanel(pnlLookupDatabase);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    gbDetails = new QGroupBox(QStringLiteral("Details"), pnlHeader);
    gbDetails->setObjectName(QStringLiteral("gbDetails"));
    lblGroup = new QLabel(QStringLiteral("Group :"), gbDetails);
    lblGroup->setObjectName(QStringLiteral("lblGroup"));
    cbGroup = new QComboBox(gbDetails);
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    cbGroup->setEditable(false);
    cbGroup->setMaxVisibleItems(16);
    lblGroup->setBuddy(cbGroup);
    lblDesc = new QLabel(QStringLiteral("Description :"), gbDetails);
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    edDesc = new QLineEdit(gbDetails);
    edDesc->setObjectName(QStringLiteral("edDesc"));
    edDesc->setMaxLength(PickListEntryLength);
    lblDesc->setBuddy(edDesc);
    btnAdd = new QPushButton(QStringLiteral("Add"), gbDetails);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setDefault(true);
    btnDelete = new QPushButton(QStringLiteral("Delete"), gbDetails);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnDelete->setAutoDefault(false);

    auto* details = new QGridLayout(gbDetails);
    details->addWidget(lblGroup, 0, 0);
    details->addWidget(cbGroup, 0, 1);
    details->addWidget(btnAdd, 0, 2);
    details->addWidget(lblDesc, 1, 0);
    details->addWidget(edDesc, 1, 1);
    details->addWidget(btnDelete, 1, 2);
    details->setColumnStretch(1, 1);
    auto* header = new QVBoxLayout(pnlHeader);
    header->setContentsMargins(8, 8, 8, 8);
    header->addWidget(gbDetails);

    dxdbgLookup = new grid::DataGrid(pnlLookupDatabase);
    dxdbgLookup->setObjectName(QStringLiteral("dxdbgLookup"));
    dxdbgLookup->setEditable(false);
    dxdbgLookup->setMultiSelect(true);
    // The View menu's Auto Width is down at design time: the one column
    // fills the grid.
    dxdbgLookup->setAutoWidth(true);
    // Only a bare Delete removes an entry; with a modifier held the handler returns false and
    // leaves the key alone.
    dxdbgLookup->setKeyHandler([this](QKeyEvent* event) {
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
            btnDeleteClick();
            return true;
        }
        return false;
    });

    auto* column = new QVBoxLayout(pnlLookupDatabase);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pnlHeader);
    column->addWidget(dxdbgLookup, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlLookupDatabase);

    // cbGroup and groups_ are filled in step, so a row of the box is also the index of its group
    // number. Sorting the box or inserting into it alone would pair names with wrong groups.
    for (const TPickListGroupName& g : LookupDatabaseGroups()) {
        cbGroup->addItem(g.Name);
        groups_.push_back(g.Group);
    }
    // The first item added to an empty combo box becomes current by itself, so the choice is taken
    // back. This happens before the signals are connected, which keeps cbGroupChange() from
    // running during the fill.
    cbGroup->setCurrentIndex(-1);

    connect(cbGroup, &QComboBox::currentIndexChanged, this, [this] { cbGroupChange(); });
    connect(btnAdd, &QPushButton::clicked, this, &TfrmLookupDatabase::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmLookupDatabase::btnDeleteClick);
    // "Add" is the default button: the panel lives in the main window,
    // where no dialog would press it on Enter.
    widgets::pressOnEnter(pnlHeader, btnAdd);

    bindTable();
    RefreshBackground();
}

TfrmLookupDatabase::~TfrmLookupDatabase() {
    // model_ is a member and dies before the child widgets, which the QWidget base deletes later.
    // Without this line the grid would still point at a destroyed model in between.
    dxdbgLookup->setModel(nullptr);
}

// Runs only from the constructor, so the data module must exist by then; otherwise the grid is
// left without model and columns.
void TfrmLookupDatabase::bindTable() {
    AppContext* context = AppContext::current();
    if (context == nullptr || !context->dm) {
        return;
    }
    model_ = std::make_unique<db::DataSetModel>(&context->dm->tblLookup);
    dxdbgLookup->setModel(model_.get());
    grid::GridColumn entry;
    entry.field = QStringLiteral("Lookup");
    entry.caption = QStringLiteral("Lookup");
    entry.width = 300;
    dxdbgLookup->setColumns({entry});
    dxdbgLookup->sortBy(QStringLiteral("Lookup"), Qt::AscendingOrder);
}

void TfrmLookupDatabase::RefreshBackground() {
    TzqvForm::RefreshBackground();
    ApplyBackgroundFill(pnlHeader);
}

void TfrmLookupDatabase::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    // The View menu, the grid's menu and the print preview act on the list.
    main.BindGrid(dxdbgLookup);
    main.SetGridReportTitle(QStringLiteral("Lookup Database"));
    main.EnableGridMenus(true, false);
    main.SetHeaderCaption(QStringLiteral("Lookup Database"));
    main.SetHeaderImage(-1);
    {
        // The signal is blocked because the filter is set below in any case. It could not be
        // relied on: an index that is already -1 emits nothing when set to -1 again.
        const QSignalBlocker quiet(cbGroup);
        cbGroup->setCurrentIndex(-1);
    }
    edDesc->clear();
    FilterPickList(dm().tblLookup, -1);
}

void TfrmLookupDatabase::DeactivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    main.EnableGridMenus(false, false);
    main.UnbindGrid();
    // The filter must not outlast the module, so it is dropped in both states of the table, by a
    // different call for a closed one.
    db::DataSet& table = dm().tblLookup;
    if (table.isOpen()) {
        table.clearFilter();
    } else {
        table.setFilter(nullptr);
    }
}

int TfrmLookupDatabase::SelectedGroup() const {
    const int index = cbGroup->currentIndex();
    // Also covers the box with nothing chosen: index -1 gives group -1, while index 2 gives
    // groups_[2].
    return index >= 0 && index < int(groups_.size()) ? groups_[std::size_t(index)] : -1;
}

void TfrmLookupDatabase::cbGroupChange() {
    FilterPickList(dm().tblLookup, SelectedGroup());
}

void TfrmLookupDatabase::btnAddClick() {
    // The start value matters when the add throws: result then remains Added, and that case of the
    // switch below shows the error text.
    TLookupAddResult result = TLookupAddResult::Added;
    QString error;
    try {
        result = AddLookupDatabaseEntry(dm().tblLookup, SelectedGroup(), edDesc->text());
    } catch (const std::exception& e) {
        error = UpgradeErrorText(e);
    }
    switch (result) {
        case TLookupAddResult::NoGroup:
            ShowInfoMessage(kChooseGroup);
            cbGroup->setFocus();
            cbGroup->showPopup();
            // Returns early so that the focus stays on the group box and its open list instead of
            // moving to the description.
            return;
        case TLookupAddResult::EmptyDescription:
            ShowInfoMessage(kEnterDescription);
            edDesc->setFocus();
            return;
        case TLookupAddResult::Duplicate:
            ShowErrorMessage(kDuplicate);
            // A duplicate leaves the switch rather than returning, so the rejected text is
            // selected and can be overtyped.
            break;
        case TLookupAddResult::Added:
            if (!error.isEmpty()) {
                ShowErrorMessage(error);
            }
            break;
    }
    // The next entry is typed over this one.
    edDesc->setFocus();
    edDesc->selectAll();
}

// Reached from the button and from the grid's Delete key. Errors are caught here because an
// exception must not pass through Qt's event delivery.
void TfrmLookupDatabase::btnDeleteClick() {
    try {
        DeletePickListEntry(dm().tblLookup);
    } catch (const std::exception& e) {
        ShowErrorMessage(UpgradeErrorText(e));
    }
}
