/*
 * Provides two tabs that feed lines into the document being entered: one finds single items by
 * criteria, the other finds an earlier document and copies its lines. Each tab shows a dataset of
 * the data module in a read-only grid; its query button fills that dataset and its Add button
 * writes to the shared buffer tblDocDetails. Both adds first call PrepareBufferForAppend, so that
 * new rows follow the last real line. The owning form is told through ILineTabsForm only after the
 * rows are in. Whether the dataset is open serves as the sign that there is a result to add from,
 * which is why a failed query closes it.
 */
#include "stock/item_search_tabs.h"

#include "app/grid_binding.h"
#include "app/icon_table.h"
#include "app/lookup_form.h"
#include "data/app_context.h"
#include "data/data_modules.h"
#include "data/messages.h"
#include "data/pick_lists.h"
#include "data/tdm.h"
#include "master/maintenance_form.h"
#include "master/master_widgets.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/number_spin_box.h"
#include "platform/widgets/wait_cursor.h"
#include "stock/lines/item_display_filter.h"
#include "stock/lines/item_search.h"
#include "stock/lines/reference_copy.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Auto-default is turned off so that Enter elsewhere in a dialog does not press the button; where
// Enter should act, the tabs connect it themselves.
QPushButton* newButton(QWidget* parent, const char* name, const QString& caption, TFormIcon icon) {
    auto* button = new QPushButton(FormIcon(icon), caption, parent);
    button->setObjectName(S(name));
    button->setAutoDefault(false);
    return button;
}

std::vector<grid::GridColumn> searchColumns() {
    const std::vector<TListColumn> columns = {
        {"ItemID", "Item ID"},
        {"OpenBal", "Opening Balance"},
        {"BalQty", "Balance"},
        {"UOM", "Unit"},
        {"Perishable", ""},
        {"ItemDesc", "Description"},
        {"Category", ""},
        {"Class", ""},
        {"ProductGroup", "Group"},
        {"UCost", "Unit Cost"},
        {"UPrice", "Unit Price"},
        {"Discontinue", ""},
        {"BarcodeNo", "Barcode No"},
        {"OpenCost", "Opening Cost", false},
        {"PurDiscount", "Purchase Discount %", false},
        {"PurTax", "Purchase Tax %", false},
        {"SlsDiscount", "Sales Discount %", false},
        {"SlsTax", "Sales Tax %", false},
        {"ProfitMargin", "Profit Margin %", false},
        {"BarcodeType", "Barcode Type", false},
        {"ReadableBarcodeNo", "Readable Barcode No", false},
        {"Weight", "", false},
        {"Height", "", false},
        {"Width", "", false},
        {"Length", "", false},
        {"Voided", "", false},
        {"CreatedBy", "Created By", false},
        {"CreatedAt", "Created At", false},
        {"StkType", "Stock Type", false},
    };
    return ListGridColumns(columns);
}

// The found lines, three rows a line as the documents' own line grids
// show them: the item with its notes below, then its price, batch and
// serial number, then its discount, tax and extended amount.
void showReferenceColumns(grid::DataGrid& grid) {
    // Columns not named in the table below stay in band 0 on the row they start with, so ItemID,
    // ItemDesc, LocID, Qty and UOM share the item's line.
    std::vector<grid::GridColumn> columns = ListGridColumns({{"ItemID", "Item ID"},
                                                             {"ItemDesc", "Description"},
                                                             {"LocID", "Location"},
                                                             {"Qty", ""},
                                                             {"UOM", "Unit"},
                                                             {"Notes", ""},
                                                             {"UPrice", "Unit Price"},
                                                             {"Batch", ""},
                                                             {"SerialNo", "Serial No"},
                                                             {"Discount", "Discount %"},
                                                             {"Tax", "Tax %"},
                                                             {"ExtPrice", "Extended"}});
    // field -> band, row
    static const std::tuple<const char*, int, int> places[] = {
        {"Notes", 0, 1},    {"UPrice", 1, 0}, {"Batch", 1, 1},    {"SerialNo", 1, 2},
        {"Discount", 2, 0}, {"Tax", 2, 1},    {"ExtPrice", 2, 2},
    };
    for (grid::GridColumn& c : columns) {
        c.band = 0;
        for (const auto& [field, band, row] : places) {
            if (c.field == QLatin1String(field)) {
                c.band = band;
                c.row = row;
            }
        }
        if (c.field == QLatin1String("Discount") || c.field == QLatin1String("Tax")) {
            c.displayFormat = DisplayFormats().Amount4DisplayFormat;
        }
    }
    // The band numbers used above are positions in this list: 0 is Item, 1 is Price and 2 is
    // Amount. Reordering the list moves the columns with it.
    grid.setBands(
        {grid::GridBand(S("Item")), grid::GridBand(S("Price")), grid::GridBand(S("Amount"))});
    grid.setColumns(columns);
}

}  // namespace

// Leaves the buffer open, out of any edit and without a blank last line. With rows A, B and one
// whose ItemID is only spaces, the blank one is removed and the next append follows B. Only the
// last row is looked at; blank rows further up stay.
void PrepareBufferForAppend(db::DataSet& buffer) {
    if (!buffer.isOpen()) {
        buffer.open();
    }
    if (buffer.state() == db::DataSetState::Edit || buffer.state() == db::DataSetState::Insert) {
        // A line in progress is kept if it can be posted. An Abort means it was turned down, so it
        // is dropped; other exceptions pass to the caller, and both Add handlers report them.
        try {
            buffer.post();
        } catch (const db::Abort&) {
            buffer.cancel();
        }
    }
    // An empty buffer has no last row to inspect, so the check below must not be reached.
    if (buffer.isEmpty()) {
        return;
    }
    buffer.last();
    if (buffer.asString(S("ItemID")).trimmed().isEmpty()) {
        buffer.remove();
    }
}

// ------------------------------------------------------------ Search

TfrmItemSearchTab::TfrmItemSearchTab(ILineTabsForm& form, QWidget* parent)
    : QWidget(parent), form_(form) {
    setObjectName(S("tsSearch"));
    pnlSearch = new widgets::FillPanel(this);
    pnlSearch->setObjectName(S("pnlSearch"));
    gbCriteria = new QGroupBox(S("Criteria"), pnlSearch);
    gbCriteria->setObjectName(S("gbCriteria"));

    cbSearchCategory = NewPickList(gbCriteria, "cbSearchCategory", 20);
    rxlblSearchCategory =
        NewLabel(gbCriteria, "rxlblSearchCategory", S("&Category :"), cbSearchCategory);
    cbSearchClass = NewPickList(gbCriteria, "cbSearchClass", 20);
    rxlblSearchClass = NewLabel(gbCriteria, "rxlblSearchClass", S("C&lass :"), cbSearchClass);
    cbSearchGroup = NewPickList(gbCriteria, "cbSearchGroup", 20);
    rxlblSearchGroup = NewLabel(gbCriteria, "rxlblSearchGroup", S("&Group :"), cbSearchGroup);
    edSearchItemID = NewEdit(gbCriteria, "edSearchItemID", 20);
    lblSearchItemID = NewLabel(gbCriteria, "lblSearchItemID", S("Item ID :"), edSearchItemID);
    HookPickList(cbSearchCategory, PickListGroup::Category, rxlblSearchCategory);
    HookPickList(cbSearchClass, PickListGroup::Class, rxlblSearchClass);
    HookPickList(cbSearchGroup, PickListGroup::ProductGroup, rxlblSearchGroup);
    btnQuery = newButton(gbCriteria, "btnQuery", S("&Query"), TFormIcon::Find);
    SetHint(btnQuery, S("|Click here to list the query result"));
    btnAdd = newButton(gbCriteria, "btnAdd", S("&Add"), TFormIcon::Add);
    SetHint(btnAdd, S("|Add the selected item as a new line"));

    auto* grid = new QGridLayout(gbCriteria);
    grid->addWidget(rxlblSearchCategory, 0, 0);
    grid->addWidget(cbSearchCategory, 0, 1);
    grid->addWidget(rxlblSearchClass, 0, 2);
    grid->addWidget(cbSearchClass, 0, 3);
    grid->addWidget(btnQuery, 0, 4);
    grid->addWidget(rxlblSearchGroup, 1, 0);
    grid->addWidget(cbSearchGroup, 1, 1);
    grid->addWidget(lblSearchItemID, 1, 2);
    grid->addWidget(edSearchItemID, 1, 3);
    grid->addWidget(btnAdd, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto* panel = new QVBoxLayout(pnlSearch);
    panel->setContentsMargins(8, 8, 8, 8);
    panel->addWidget(gbCriteria);

    dxdbgSearch = new grid::DataGrid(this);
    dxdbgSearch->setObjectName(S("dxdbgSearch"));
    dxdbgSearch->setEditable(false);
    dxdbgSearch->setRowSelect(true);
    // Several rows may be selected, to compare them; Add takes the focused
    // one only.
    dxdbgSearch->setMultiSelect(true);
    if (AppContext::current() != nullptr) {
        model_ = std::make_unique<db::DataSetModel>(&dm().queSearch);
        dxdbgSearch->setModel(model_.get());
    }
    dxdbgSearch->setColumns(searchColumns());
    if (AppContext::current() != nullptr) {
        KeepGridLayout(dxdbgSearch, S("Maintenance\\Search\\Item"));
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pnlSearch);
    column->addWidget(dxdbgSearch, 1);
    setTabOrder(cbSearchCategory, cbSearchClass);
    setTabOrder(cbSearchClass, cbSearchGroup);
    setTabOrder(cbSearchGroup, edSearchItemID);
    setTabOrder(edSearchItemID, btnQuery);
    setTabOrder(btnQuery, btnAdd);
    setTabOrder(btnAdd, dxdbgSearch);

    connect(btnQuery, &QPushButton::clicked, this, &TfrmItemSearchTab::btnQueryClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmItemSearchTab::btnAddClick);
    if (AppContext::current() != nullptr) {
        // The result shows the items' balances, which a saved document moves.
        connect(&dm().PostingNotice, &TPostingNotice::Posted, this,
                &TfrmItemSearchTab::readResultAgain);
    }
    // A double click on a row goes through the same handler, and so the same checks, as the Add
    // button, while Enter in the item box runs the query.
    connect(dxdbgSearch, &grid::DataGrid::doubleClicked, this, &TfrmItemSearchTab::btnAddClick);
    connect(edSearchItemID, &QLineEdit::returnPressed, btnQuery, &QPushButton::click);
}

// model_ is a member and is destroyed before QWidget's destructor deletes the child grid. The grid
// has to let go of the model here, or it would outlive what it points to.
TfrmItemSearchTab::~TfrmItemSearchTab() {
    dxdbgSearch->setModel(nullptr);
}

// Closing the query empties the grid and makes Add ask for a new search. The category, class and
// group chosen earlier are kept; only the item ID is cleared.
void TfrmItemSearchTab::Reset() {
    dm().queSearch.close();
    edSearchItemID->clear();
}

void TfrmItemSearchTab::btnQueryClick() {
    db::DataSet& search = dm().queSearch;
    // The error text is held until the inner block ends, so that the wait cursor is gone before
    // the message box opens.
    QString failure;
    {
        const widgets::WaitCursor wait;
        const auto [sql, values] =
            ItemSearchStatement({cbSearchCategory->currentText(), cbSearchClass->currentText(),
                                 cbSearchGroup->currentText(), edSearchItemID->text()});
        try {
            // The dataset is closed before its statement and parameters are replaced. The money
            // fields are set up after the open and inside the try, so a failure there also counts
            // as a failed query.
            search.close();
            search.setSql(sql);
            search.setParameters(values);
            search.open();
            showAsMoney(search, {S("UPrice"), S("UCost"), S("OpenCost")});
        } catch (const std::exception& e) {
            // No result stands in view, so Add asks for a query first.
            search.close();
            failure = QString::fromUtf8(e.what());
        }
    }
    if (!failure.isEmpty()) {
        ShowErrorMessage(failure);
    }
}

// Does nothing while no result is open or a row is not at rest in Browse. The statement and
// parameters of the last query are kept, so edits made to the criteria since then have no effect
// until Query is pressed.
void TfrmItemSearchTab::readResultAgain() {
    db::DataSet& search = dm().queSearch;
    if (!search.isOpen() || search.state() != db::DataSetState::Browse) {
        return;
    }
    // The focused item is remembered by its ID, because its row may stand elsewhere after the
    // requery. With an empty result there is nothing to return to.
    const QVariant item = search.isEmpty() ? QVariant() : search.value(S("ItemID"));
    search.requery();
    if (item.isValid()) {
        search.locate(S("ItemID"), {item});
    }
}

// The checks run from no query, to no match, to an item the user's display options leave out; each
// ends with its own message before the buffer is touched.
void TfrmItemSearchTab::btnAddClick() {
    db::DataSet& search = dm().queSearch;
    if (!search.isOpen()) {
        ShowInfoMessage(
            S("Please make a search query first and select one item from the search result."));
        return;
    }
    if (search.isEmpty()) {
        ShowInfoMessage(
            S("There is no matched item in this search query. Please search again "
              "with other criteria."));
        return;
    }
    const widgets::WaitCursor wait;
    if (!ItemShown(CurrentItemDisplayFlags(), int(search.asInt(S("StkType"))),
                   search.asBool(S("Discontinue")))) {
        ShowErrorMessage(
            S("The selected item is not currently available. If you want to add this item, you "
              "may change the options under Inventory Lookup page in Preferences."));
        return;
    }
    db::DataSet& buffer = dm().tblDocDetails;
    try {
        PrepareBufferForAppend(buffer);
        buffer.append();
        // Only ItemID is set here; the search result's prices and description are not copied by
        // this handler.
        buffer.setValue(S("ItemID"), search.asString(S("ItemID")));
        buffer.post();
    } catch (const db::Abort&) {
        buffer.cancel();
        return;
    } catch (const std::exception& e) {
        if (buffer.state() != db::DataSetState::Browse) {
            buffer.cancel();
        }
        ShowErrorMessage(QString::fromUtf8(e.what()));
        return;
    }
    // Reached only after the post went through, so the form never reacts to a line that was
    // refused.
    form_.AfterSearchAdd();
}

// ------------------------------------------------------------ Reference

TfrmReferenceTab::TfrmReferenceTab(ILineTabsForm& form, QWidget* parent)
    : TfrmReferenceTab(parent) {
    form_ = &form;
    bbtnAdd->show();
}

TfrmReferenceTab::TfrmReferenceTab(QWidget* parent) : QWidget(parent), form_(nullptr) {
    setObjectName(S("tsReference"));
    pnlDocHeader = new widgets::FillPanel(this);
    pnlDocHeader->setObjectName(S("pnlDocHeader"));

    cbDocType = new QComboBox(pnlDocHeader);
    cbDocType->setObjectName(S("cbDocType"));
    cbDocType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The position in this box is passed on as the kind to OpenReferenceLines and
    // DescribeReference, so the entries must stay in the order of ReferenceKinds, with none left
    // out or sorted.
    for (const TReferenceKind& kind : ReferenceKinds()) {
        cbDocType->addItem(S(kind.Caption));
    }
    lblDocType = NewLabel(pnlDocHeader, "lblDocType", S("Do&cument :"), cbDocType);
    ceDocNo = new widgets::WholeSpinBox(pnlDocHeader);
    ceDocNo->setObjectName(S("ceDocNo"));
    // The upper bound is the largest signed 32-bit integer.
    ceDocNo->setRange(0, 2147483647);
    ceDocNo->setButtonSymbols(QAbstractSpinBox::NoButtons);
    ceDocNo->setAlignment(Qt::AlignRight);
    lblDocNo = NewLabel(pnlDocHeader, "lblDocNo", S("Doc&ument No :"), ceDocNo);
    // Find shows no letter: F and D open the File and Document menus, N is
    // the toolbar's New and I the contact's ID (Confirm's on an offset
    // page). Enter in the number finds.
    bbtnFind = newButton(pnlDocHeader, "bbtnFind", S("Find"), TFormIcon::Find);
    bbtnAdd = newButton(pnlDocHeader, "bbtnAdd", S("&Add"), TFormIcon::Add);
    SetHint(bbtnAdd, S("|Copy all lines of the document found"));
    lblTarget = new QLabel(pnlDocHeader);
    lblTarget->setObjectName(S("lblTarget"));
    lblVoided = new QLabel(S("*Voided*"), pnlDocHeader);
    lblVoided->setObjectName(S("lblVoided"));
    QPalette red = lblVoided->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblVoided->setPalette(red);
    lblVoided->hide();
    // Without a form to copy into, Find takes the place of Add.
    bbtnAdd->hide();

    auto* row = new QHBoxLayout(pnlDocHeader);
    row->setContentsMargins(8, 8, 8, 8);
    row->addWidget(lblDocType);
    row->addWidget(cbDocType);
    row->addSpacing(12);
    row->addWidget(lblDocNo);
    row->addWidget(ceDocNo);
    row->addWidget(bbtnFind);
    row->addWidget(bbtnAdd);
    row->addSpacing(12);
    row->addWidget(lblTarget);
    row->addWidget(lblVoided);
    row->addStretch(1);

    dxdbgDocDetail = new grid::DataGrid(this);
    dxdbgDocDetail->setObjectName(S("dxdbgDocDetail"));
    dxdbgDocDetail->setEditable(false);
    dxdbgDocDetail->setRowSelect(true);
    dxdbgDocDetail->setMultiSelect(false);
    if (AppContext::current() != nullptr) {
        model_ = std::make_unique<db::DataSetModel>(&dm().queReference);
        dxdbgDocDetail->setModel(model_.get());
    }
    showReferenceColumns(*dxdbgDocDetail);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pnlDocHeader);
    column->addWidget(dxdbgDocDetail, 1);
    setTabOrder(cbDocType, ceDocNo);
    setTabOrder(ceDocNo, bbtnFind);
    setTabOrder(bbtnFind, bbtnAdd);
    setTabOrder(bbtnAdd, dxdbgDocDetail);

    connect(bbtnFind, &QPushButton::clicked, this, &TfrmReferenceTab::bbtnFindClick);
    connect(bbtnAdd, &QPushButton::clicked, this, &TfrmReferenceTab::bbtnAddClick);
    ceDocNo->installEventFilter(this);
    // returnPressed is a signal of QLineEdit, so the edit inside the spin box is looked up as its
    // child and connected to Find.
    connect(ceDocNo->findChild<QLineEdit*>(), &QLineEdit::returnPressed, bbtnFind,
            &QPushButton::click);
}

// As in the search tab, the grid is a child widget that outlives the member model_, so it is
// detached first.
TfrmReferenceTab::~TfrmReferenceTab() {
    dxdbgDocDetail->setModel(nullptr);
}

bool TfrmReferenceTab::eventFilter(QObject* watched, QEvent* event) {
    // ceDocNoEnter: the number is selected whole, to be typed over.
    if (watched == ceDocNo && event->type() == QEvent::FocusIn) {
        // The selection waits for the next pass of the event loop, so that the box's own handling
        // of the focus event does not undo it. Naming ceDocNo as context drops the call if the box
        // is destroyed first. The event itself still goes on to the base class.
        QTimer::singleShot(0, ceDocNo, [box = ceDocNo] { box->selectAll(); });
    }
    return QWidget::eventFilter(watched, event);
}

// Index -1 leaves no document type chosen, so the next Find asks for one. Closing the query also
// turns Add into a no-op until something is found.
void TfrmReferenceTab::Reset() {
    dm().queReference.close();
    cbDocType->setCurrentIndex(-1);
    ceDocNo->setValue(0);
    lblTarget->clear();
    lblVoided->hide();
}

// A tab built without a form keeps Add hidden even when a copy is offered, because there is
// nowhere to report the added lines.
void TfrmReferenceTab::OfferCopy(bool offered) {
    bbtnAdd->setVisible(offered && form_ != nullptr);
}

void TfrmReferenceTab::bbtnFindClick() {
    if (cbDocType->currentIndex() < 0) {
        ShowInfoMessage(S("Please select a document type."));
        cbDocType->setFocus();
        cbDocType->showPopup();
        return;
    }
    QString failure;
    {
        const widgets::WaitCursor wait;
        Tdm& d = dm();
        const int kind = cbDocType->currentIndex();
        const qint64 number = ceDocNo->value();
        // Stays at its defaults if opening or describing the document throws. The labels below are
        // set from it either way, so the target of an earlier find does not remain beside an empty
        // grid.
        TReferenceFound found;
        try {
            OpenReferenceLines(d.queReference, d.InvDatabase, kind, number);
            showAsMoney(d.queReference, {S("UPrice"), S("ExtPrice")});
            found = DescribeReference(d.InvDatabase, kind, number, d.queReference);
        } catch (const std::exception& e) {
            // Nothing half found stays in view for Add to copy.
            d.queReference.close();
            failure = QString::fromUtf8(e.what());
        }
        showReferenceColumns(*dxdbgDocDetail);
        lblTarget->setText(found.Target);
        lblVoided->setVisible(found.Voided);
    }
    if (!failure.isEmpty()) {
        ShowErrorMessage(failure);
    }
    // Selecting the number again lets the next one be typed straight over it, after a failed find
    // as well as a good one.
    ceDocNo->selectAll();
}

void TfrmReferenceTab::bbtnAddClick() {
    Tdm& d = dm();
    // Returns without a message, unlike Add on the search tab: no form means no receiver, and a
    // closed query means nothing was found.
    if (form_ == nullptr || !d.queReference.isOpen()) {
        return;
    }
    const widgets::WaitCursor wait;
    // The item facts are read once for the whole copy, under the display options in force now, and
    // handed to CopyReferenceLines. This stands outside the try, so an error here is not reported
    // through CopyRefusedText.
    const TItemFacts facts = ItemFactsOnFile(d.InvDatabase, CurrentItemDisplayFlags());
    try {
        PrepareBufferForAppend(d.tblDocDetails);
        CopyReferenceLines(d.queReference, d.tblDocDetails, facts);
    } catch (const std::exception& e) {
        // All or none: the copy took back what it had appended, so the
        // buffer and the footer stand as they were.
        ShowErrorMessage(CopyRefusedText(e));
        return;
    }
    // One call covers the whole document, however many lines were copied, and a refused copy
    // returns before it.
    form_->AfterReferenceAdd();
}
