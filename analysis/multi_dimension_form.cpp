/*
 * Collects search criteria on four tab pages, turns them into one parameterised query, shows the
 * rows in a grid on a fifth page and prints them through a second form. The query result lives in
 * the shared dataset queDoc: the first form fills it, and the grid and the report both read it, so
 * printing needs a query that has been opened before. The page builders register each tick box
 * with its input in ranges_, which then drives enabling and focus. While printing, the report form
 * tallies the units of the rows, to decide whether a quantity total can carry a unit or must be
 * left blank.
 */
#include "analysis/multi_dimension_form.h"

#include "analysis/criteria_widgets.h"
#include "analysis/layouts/analysis_layouts.h"
#include "analysis/layouts/multi_dimension_layout.h"
#include "analysis/stock_ledger_report.h"
#include "app/lookup_binding.h"
#include "app/lookup_form.h"
#include "app/module_switcher.h"
#include "app/quantity_columns.h"
#include "data/app_context.h"
#include "data/data_modules.h"
#include "data/messages.h"
#include "data/pick_lists.h"
#include "data/reg_settings.h"
#include "data/schema_upgrade.h"
#include "data/tdm.h"
#include "data/users.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"
#include "platform/report/report.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/input_values.h"
#include "platform/widgets/keyboard.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/query_progress.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The access right whose grant both forms end when they are deactivated.
const QString kRight = QStringLiteral("Report_MultiD");
const QString kTitle = QStringLiteral("Multi Dimensional Stock Movement Analysis");

QString S(const char* text) {
    return QString::fromLatin1(text);
}

// The checks must keep this order: dm() is used only once a context with data modules is known to
// exist.
bool HaveData() {
    return AppContext::current() != nullptr && AppContext::current()->dm &&
           dm().InvDatabase.isOpen();
}

// The locale's currency symbol in front, negatives in parentheses.
QString CurrencyFormat() {
    QString symbol = QLocale().currencySymbol(QLocale::CurrencySymbol);
    if (symbol.isEmpty()) {
        // Used for a locale that supplies no symbol, so that amounts still read as money: -5 then
        // shows as ($5.00).
        symbol = QStringLiteral("$");
    }
    return symbol + QStringLiteral("#,0.00;(") + symbol + QStringLiteral("#,0.00)");
}

// The result grid's columns: caption (empty: the field's name), field,
// shown at first.
struct TGridColumn {
    // Must be an empty string, not null, when the field's name is to serve as caption, because
    // SetColumns reads its first character.
    const char* Caption;
    const char* Field;
    bool Visible;
};
// The order here is the order of the columns handed to the grid. DocType is hidden because the
// rows are grouped by it.
constexpr TGridColumn kColumns[] = {
    {"Doc Type", "DocType", false},
    {"Date", "TranDate", true},
    {"Doc No", "DocNo", true},
    {"", "Type", true},
    {"", "ID", true},
    {"Ref No", "RefNo", true},
    {"", "Status", true},
    {"Item ID", "ItemID", true},
    {"Description", "ItemDesc", true},
    {"Location", "LocID", true},
    {"", "Qty", true},
    {"Unit", "UOM", true},
    {"", "Batch", true},
    {"Serial No", "SerialNo", true},
    {"Exp. Date", "ExpDate", true},
    {"Unit Price", "UPrice", true},
    {"", "Notes", false},
    {"Amount", "ExtPrice", true},
    {"", "Discount", false},
    {"", "Tax", false},
    {"Sales Person", "SlsPerson", false},
    {"", "Attention", false},
};

// The text can be typed freely, and NoInsert keeps what was typed out of the list. Criteria
// therefore reads the current text, not the selected entry.
QComboBox* PickBox(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(S(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(16);
    return box;
}

QDateEdit* DatePicker(QWidget* parent, const char* name) {
    auto* picker = new widgets::DateEdit(parent);
    picker->setObjectName(S(name));
    picker->setCalendarPopup(true);
    return picker;
}

widgets::LookupCombo* Lookup(QWidget* parent, const char* name) {
    auto* box = new widgets::LookupCombo(parent);
    box->setObjectName(S(name));
    box->setDropDownRows(12);
    box->setMinimumContentsLength(16);
    return box;
}

QLabel* Description(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// A titled "From :"/"To :" pair of ranges in one row of a group box.
QGroupBox* RangeGroup(QWidget* parent, const QString& title, QCheckBox* from, QWidget* fromValue,
                      QCheckBox* to, QWidget* toValue) {
    // The four widgets were created on the page's panel and move into the group box here, which
    // then owns them.
    auto* group = new QGroupBox(title, parent);
    auto* row = new QGridLayout(group);
    row->addWidget(from, 0, 0);
    row->addWidget(fromValue, 0, 1);
    row->addWidget(to, 0, 2);
    row->addWidget(toValue, 0, 3);
    row->setColumnStretch(1, 1);
    row->setColumnStretch(3, 1);
    from->setParent(group);
    fromValue->setParent(group);
    to->setParent(group);
    toValue->setParent(group);
    return group;
}

// A box that is ticked but disabled gives no value. This lets the unused half of the item criteria
// keep its ticks without affecting the query. A ticked box with an empty input still gives a
// value, the empty text.
std::optional<QString> TextOf(const QCheckBox* box, const QString& text) {
    return box->isEnabled() && box->isChecked() ? std::optional<QString>(text) : std::nullopt;
}

// Looks at the tick alone, since this form doesn't disable the date tick boxes themselves.
std::optional<QDate> DateOf(const QCheckBox* box, const QDateEdit* picker) {
    return box->isChecked() ? std::optional<QDate>(picker->date()) : std::nullopt;
}

// A lookup without a key falls back on the typed text, so a bound can be used even when no row was
// picked for it.
QString KeyOf(const widgets::LookupCombo* box) {
    return box->keyValue().isNull() ? box->currentText() : box->keyValue().toString();
}

// A criteria page: a background panel filling it.
QWidget* NewPage(const char* pageName, const char* panelName, widgets::FillPanel** panel) {
    // Created without a parent; the tab widget takes ownership when the page is added. The panel
    // goes back through the pointer argument, as the page builders put their inputs on it.
    auto* page = new QWidget;
    page->setObjectName(S(pageName));
    *panel = new widgets::FillPanel(page);
    (*panel)->setObjectName(S(panelName));
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(*panel);
    return page;
}

}  // namespace

// ---------------------------------------------------------------- module 49

TfrmInterfaceMultiDimension::TfrmInterfaceMultiDimension(TModuleSwitcher& switcher)
    : switcher_(switcher) {
    // The order in here matters. The page builders create the inputs and fill ranges_, the
    // connections then need both, and FormCreate comes last because it loads and enables what the
    // builders made.
    setObjectName(S("frmInterfaceMultiDimension"));
    setWindowTitle(kTitle);

    tbarQuery = new QToolBar(this);
    tbarQuery->setObjectName(S("tbarQuery"));
    // The pages' own buttons show "&Query"; on the results, where none is,
    // F5 queries again.
    tbQuery = AddToolButton(tbarQuery, "tbQuery", S("Query"), S("Query"),
                            S("List the sample records with selected search conditions"),
                            TFormIcon::List, widgets::CommandKeys::Refresh);
    tbarQuery->addSeparator();
    tbReport = AddReportButton(tbarQuery);

    pcAnalysis = new QTabWidget(this);
    pcAnalysis->setObjectName(S("pcAnalysis"));
    // Each builder returns its page without adding it, so the tab order is set by the addTab calls
    // further down.
    tsDocument = BuildDocumentPage();
    tsTarget = BuildTargetPage();
    tsTransaction = BuildTransactionPage();
    tsPerformance = BuildPerformancePage();
    tsResult = new QWidget;
    tsResult->setObjectName(S("tsResult"));
    dxdbgAnalysis = new grid::DataGrid(tsResult);
    dxdbgAnalysis->setObjectName(S("dxdbgAnalysis"));
    dxdbgAnalysis->setEditable(false);
    dxdbgAnalysis->setRowSelect(true);
    auto* result = new QVBoxLayout(tsResult);
    result->setContentsMargins(0, 0, 0, 0);
    result->addWidget(dxdbgAnalysis);
    pcAnalysis->addTab(tsDocument, S("Document"));
    pcAnalysis->addTab(tsTarget, S("Target && Item"));
    pcAnalysis->addTab(tsTransaction, S("Transaction"));
    pcAnalysis->addTab(tsPerformance, S("Performance"));
    pcAnalysis->addTab(tsResult, S("Result"));

    pnlInterfaceMultiDimension = new QWidget(this);
    pnlInterfaceMultiDimension->setObjectName(S("pnlInterfaceMultiDimension"));
    tbarQuery->setParent(pnlInterfaceMultiDimension);
    pcAnalysis->setParent(pnlInterfaceMultiDimension);
    auto* column = new QVBoxLayout(pnlInterfaceMultiDimension);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tbarQuery);
    column->addWidget(pcAnalysis, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlInterfaceMultiDimension);

    // Captures the pointer to the tick box and not r, which is gone once the loop ends. Boxes
    // registered after this loop would not be connected.
    for (const TRangeBox& r : ranges_) {
        connect(r.Box, &QCheckBox::toggled, this, [this, box = r.Box] { RangeBoxClick(box); });
    }
    // Switching fires the signal twice, once from each button. The handler works out the state
    // from scratch, so the second run changes nothing.
    for (QRadioButton* rb : {rbItemSelection, rbItemClassification}) {
        connect(rb, &QRadioButton::toggled, this,
                &TfrmInterfaceMultiDimension::rbItemSelectionEnter);
    }
    // The four page buttons and the toolbar button share one handler, and it reads the criteria of
    // every page, whichever is in front.
    for (QPushButton* b : {dxfcbtnDoc, dxfcbtnTarget, dxfcbtnTransaction, dxfcbtnPerformance}) {
        connect(b, &QPushButton::clicked, this, &TfrmInterfaceMultiDimension::dxfcbtnDocClick);
    }
    connect(tbQuery, &QToolButton::clicked, this, &TfrmInterfaceMultiDimension::dxfcbtnDocClick);
    connect(tbReport, &QToolButton::clicked, this, &TfrmInterfaceMultiDimension::tbReportClick);
    connect(pcAnalysis, &QTabWidget::currentChanged, this, &TfrmInterfaceMultiDimension::PageShown);
    connect(dxdbgAnalysis, &grid::DataGrid::fieldChooserClosed, this,
            [this] { switcher_.MainWindow().ResetFieldChooserMenu(); });
    FormCreate();
    RefreshBackground();
}

// The models are members and are destroyed before the base class deletes the child widgets. The
// grid and the six lookups are detached first, so that none of them is left pointing at a deleted
// model.
TfrmInterfaceMultiDimension::~TfrmInterfaceMultiDimension() {
    dxdbgAnalysis->setModel(nullptr);
    for (widgets::LookupCombo* box : {rxdblkCustomerFrom, rxdblkCustomerTo, rxdblkVendorFrom,
                                      rxdblkVendorTo, rxdblkItemFrom, rxdblkItemTo}) {
        box->setLookup(nullptr, QString());
    }
}

QPushButton* TfrmInterfaceMultiDimension::QueryButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(S("&Query"), parent);
    button->setObjectName(S(name));
    button->setToolTip(S("Click here to generate the query result"));
    button->setIcon(FormIcon(TFormIcon::List));
    return button;
}

// Ties a tick box to the input it governs. The input has to exist already, which is why the
// builders create the inputs first. Without the entry in ranges_ the input would neither follow
// its tick nor get the focus.
QCheckBox* TfrmInterfaceMultiDimension::RangeBox(QWidget* parent, const char* name,
                                                 const QString& caption, QWidget* value) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(S(name));
    ranges_.push_back({box, value});
    return box;
}

QWidget* TfrmInterfaceMultiDimension::BuildDocumentPage() {
    QWidget* page = NewPage("tsDocument", "pnlHeader", &pnlHeader);
    lvDoc = new QListWidget(pnlHeader);
    lvDoc->setObjectName(S("lvDoc"));
    // The row number of an entry is later passed on as the index of its kind, so the list must
    // keep the order of MultiDimensionKinds and must not be sorted or filtered.
    for (const analysis::TMultiDimensionKind& kind : analysis::MultiDimensionKinds()) {
        auto* item = new QListWidgetItem(S(kind.Caption), lvDoc);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    dxfcbtnDoc = QueryButton(pnlHeader, "dxfcbtnDoc");
    auto* column = new QVBoxLayout(pnlHeader);
    column->addWidget(Description(
        pnlHeader, S("Please select the documents that you want to generate the query result.")));
    column->addWidget(lvDoc, 1);
    column->addWidget(dxfcbtnDoc, 0, Qt::AlignRight);
    return page;
}

QWidget* TfrmInterfaceMultiDimension::BuildTargetPage() {
    QWidget* page = NewPage("tsTarget", "pnlTarget", &pnlTarget);
    QWidget* p = pnlTarget;
    rxdblkCustomerFrom = Lookup(p, "rxdblkCustomerFrom");
    rxdblkCustomerTo = Lookup(p, "rxdblkCustomerTo");
    chkCustomerFrom = RangeBox(p, "chkCustomerFrom", S("From :"), rxdblkCustomerFrom);
    chkCustomerTo = RangeBox(p, "chkCustomerTo", S("To :"), rxdblkCustomerTo);
    rxdblkVendorFrom = Lookup(p, "rxdblkVendorFrom");
    rxdblkVendorTo = Lookup(p, "rxdblkVendorTo");
    chkVendorFrom = RangeBox(p, "chkVendorFrom", S("From :"), rxdblkVendorFrom);
    chkVendorTo = RangeBox(p, "chkVendorTo", S("To :"), rxdblkVendorTo);
    rxdblkItemFrom = Lookup(p, "rxdblkItemFrom");
    rxdblkItemTo = Lookup(p, "rxdblkItemTo");
    chkItemFrom = RangeBox(p, "chkItemFrom", S("From :"), rxdblkItemFrom);
    chkItemTo = RangeBox(p, "chkItemTo", S("To :"), rxdblkItemTo);
    cbClass = PickBox(p, "cbClass");
    cbGroup = PickBox(p, "cbGroup");
    cbCategory = PickBox(p, "cbCategory");
    chkClass = RangeBox(p, "chkClass", S("Class :"), cbClass);
    chkGroup = RangeBox(p, "chkGroup", S("Group :"), cbGroup);
    chkCategory = RangeBox(p, "chkCategory", S("Category :"), cbCategory);
    // The two radio buttons end up in the same group box and so exclude each other. The first is
    // checked before anything is connected, so no handler runs for it; FormCreate applies the
    // matching state later.
    rbItemSelection = new QRadioButton(S("Item Selection"), p);
    rbItemSelection->setObjectName(S("rbItemSelection"));
    rbItemSelection->setChecked(true);
    rbItemClassification = new QRadioButton(S("Item Classification"), p);
    rbItemClassification->setObjectName(S("rbItemClassification"));

    auto* items = new QGroupBox(S("Item"), p);
    auto* grid = new QGridLayout(items);
    grid->addWidget(rbItemSelection, 0, 0, 1, 4);
    grid->addWidget(chkItemFrom, 1, 0);
    grid->addWidget(rxdblkItemFrom, 1, 1);
    grid->addWidget(chkItemTo, 1, 2);
    grid->addWidget(rxdblkItemTo, 1, 3);
    grid->addWidget(rbItemClassification, 2, 0, 1, 4);
    grid->addWidget(chkClass, 3, 0);
    grid->addWidget(cbClass, 3, 1);
    grid->addWidget(chkGroup, 3, 2);
    grid->addWidget(cbGroup, 3, 3);
    grid->addWidget(chkCategory, 4, 0);
    grid->addWidget(cbCategory, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    dxfcbtnTarget = QueryButton(p, "dxfcbtnTarget");
    auto* column = new QVBoxLayout(pnlTarget);
    column->addWidget(Description(p, S("Please set the target, i.e. customer or vendor,  and "
                                       "specify those items or item classifications to shortlist "
                                       "the query result.")));
    column->addWidget(RangeGroup(p, S("Customer Selection"), chkCustomerFrom, rxdblkCustomerFrom,
                                 chkCustomerTo, rxdblkCustomerTo));
    column->addWidget(RangeGroup(p, S("Vendor Selection"), chkVendorFrom, rxdblkVendorFrom,
                                 chkVendorTo, rxdblkVendorTo));
    column->addWidget(items);
    column->addStretch(1);
    column->addWidget(dxfcbtnTarget, 0, Qt::AlignRight);
    return page;
}

QWidget* TfrmInterfaceMultiDimension::BuildTransactionPage() {
    QWidget* page = NewPage("tsTransaction", "pnlTransaction", &pnlTransaction);
    QWidget* p = pnlTransaction;
    // The pickers get today's date in FormCreate. The dates count only once their boxes are
    // ticked.
    dtpFrom = DatePicker(p, "dtpFrom");
    dtpTo = DatePicker(p, "dtpTo");
    chkFrom = RangeBox(p, "chkFrom", S("From :"), dtpFrom);
    chkTo = RangeBox(p, "chkTo", S("To :"), dtpTo);
    cbBatchFrom = PickBox(p, "cbBatchFrom");
    cbBatchTo = PickBox(p, "cbBatchTo");
    chkBatchFrom = RangeBox(p, "chkBatchFrom", S("From :"), cbBatchFrom);
    chkBatchTo = RangeBox(p, "chkBatchTo", S("To :"), cbBatchTo);
    edSerialFrom = new QLineEdit(p);
    edSerialFrom->setObjectName(S("edSerialFrom"));
    edSerialFrom->setMaxLength(20);
    edSerialTo = new QLineEdit(p);
    edSerialTo->setObjectName(S("edSerialTo"));
    edSerialTo->setMaxLength(20);
    chkSerialFrom = RangeBox(p, "chkSerialFrom", S("From :"), edSerialFrom);
    chkSerialTo = RangeBox(p, "chkSerialTo", S("To :"), edSerialTo);
    dtpExpDateFrom = DatePicker(p, "dtpExpDateFrom");
    dtpExpDateTo = DatePicker(p, "dtpExpDateTo");
    chkExpDateFrom = RangeBox(p, "chkExpDateFrom", S("From :"), dtpExpDateFrom);
    chkExpDateTo = RangeBox(p, "chkExpDateTo", S("To :"), dtpExpDateTo);
    // Left out of PickLists because its entries are merged from several status groups;
    // FillComboBoxes loads it separately.
    cbStatus = PickBox(p, "cbStatus");
    chkStatus = RangeBox(p, "chkStatus", S("Status :"), cbStatus);

    dxfcbtnTransaction = QueryButton(p, "dxfcbtnTransaction");
    auto* status = new QHBoxLayout;
    status->addWidget(chkStatus);
    status->addWidget(cbStatus, 1);
    status->addStretch(1);
    auto* column = new QVBoxLayout(pnlTransaction);
    column->addWidget(Description(
        p, S("Narrow down your query result by specifying transaction dates, batch or status.")));
    column->addWidget(RangeGroup(p, S("Date"), chkFrom, dtpFrom, chkTo, dtpTo));
    column->addWidget(RangeGroup(p, S("Batch"), chkBatchFrom, cbBatchFrom, chkBatchTo, cbBatchTo));
    column->addWidget(
        RangeGroup(p, S("Serial No"), chkSerialFrom, edSerialFrom, chkSerialTo, edSerialTo));
    column->addWidget(RangeGroup(p, S("Expiration Date"), chkExpDateFrom, dtpExpDateFrom,
                                 chkExpDateTo, dtpExpDateTo));
    column->addLayout(status);
    column->addStretch(1);
    column->addWidget(dxfcbtnTransaction, 0, Qt::AlignRight);
    return page;
}

QWidget* TfrmInterfaceMultiDimension::BuildPerformancePage() {
    QWidget* page = NewPage("tsPerformance", "pnlPerformance", &pnlPerformance);
    QWidget* p = pnlPerformance;
    cbSlsFrom = PickBox(p, "cbSlsFrom");
    cbSlsTo = PickBox(p, "cbSlsTo");
    chkSlsFrom = RangeBox(p, "chkSlsFrom", S("From :"), cbSlsFrom);
    chkSlsTo = RangeBox(p, "chkSlsTo", S("To :"), cbSlsTo);
    cbAttnFrom = PickBox(p, "cbAttnFrom");
    cbAttnTo = PickBox(p, "cbAttnTo");
    chkAttnFrom = RangeBox(p, "chkAttnFrom", S("From :"), cbAttnFrom);
    chkAttnTo = RangeBox(p, "chkAttnTo", S("To :"), cbAttnTo);
    dxfcbtnPerformance = QueryButton(p, "dxfcbtnPerformance");
    auto* column = new QVBoxLayout(pnlPerformance);
    column->addWidget(Description(p, S("Lastly, you may want to analyze your sales performance "
                                       "based on sales person etc.")));
    column->addWidget(RangeGroup(p, S("Sales Person"), chkSlsFrom, cbSlsFrom, chkSlsTo, cbSlsTo));
    column->addWidget(RangeGroup(p, S("Attention"), chkAttnFrom, cbAttnFrom, chkAttnTo, cbAttnTo));
    column->addStretch(1);
    column->addWidget(dxfcbtnPerformance, 0, Qt::AlignRight);
    return page;
}

// Pairs each combo box with the pick list group that feeds it. From and To boxes share a group.
// The same pairs serve for hooking the boxes once and for refilling them on each activation, so a
// new box needs only an entry here.
std::vector<std::pair<QComboBox*, int>> TfrmInterfaceMultiDimension::PickLists() const {
    return {{cbClass, PickListGroup::Class},       {cbGroup, PickListGroup::ProductGroup},
            {cbCategory, PickListGroup::Category}, {cbBatchFrom, PickListGroup::Batch},
            {cbBatchTo, PickListGroup::Batch},     {cbSlsFrom, PickListGroup::SalesPerson},
            {cbSlsTo, PickListGroup::SalesPerson}, {cbAttnFrom, PickListGroup::Attention},
            {cbAttnTo, PickListGroup::Attention}};
}

// One-time setup after the widgets exist. It binds the grid and the lookups to their datasets but
// opens none of them here: ActivateModule opens the lookups, and the query handler opens the
// result.
void TfrmInterfaceMultiDimension::FormCreate() {
    UseUIFont(tbarQuery);
    for (QPushButton* b : {dxfcbtnDoc, dxfcbtnTarget, dxfcbtnTransaction, dxfcbtnPerformance}) {
        UseUIFont(b);
    }
    for (QDateEdit* picker : {dtpFrom, dtpTo, dtpExpDateFrom, dtpExpDateTo}) {
        picker->setDate(QDate::currentDate());
    }
    for (const auto& [box, group] : PickLists()) {
        HookPickList(box, group);
    }
    // Applies the starting state: item selection is active and no box is ticked, so every range
    // input begins disabled.
    rbItemSelectionEnter();
    SetColumns();
    // Only the data modules are needed for binding, so this doesn't ask for an open database as
    // HaveData does.
    if (AppContext::current() != nullptr && AppContext::current()->dm) {
        // The grid watches the shared result dataset itself, so the query handler only has to
        // reopen that dataset and doesn't touch the grid.
        model_ = std::make_unique<db::DataSetModel>(&dm().queDoc);
        dxdbgAnalysis->setModel(model_.get());
        TdmLookup& lookups = dm().dmLookup;
        customers_ = std::make_unique<db::DataSetModel>(&lookups.queCustomer);
        vendors_ = std::make_unique<db::DataSetModel>(&lookups.queVendor);
        items_ = std::make_unique<db::DataSetModel>(&lookups.queItem);
        // From and To share one model but keep their own keys. The key is ID, and the drop-down
        // lists ID and Name.
        for (widgets::LookupCombo* box : {rxdblkCustomerFrom, rxdblkCustomerTo}) {
            BindLookup(*box, *customers_, S("ID"), {S("ID"), S("Name")});
        }
        for (widgets::LookupCombo* box : {rxdblkVendorFrom, rxdblkVendorTo}) {
            BindLookup(*box, *vendors_, S("ID"), {S("ID"), S("Name")});
        }
        for (widgets::LookupCombo* box : {rxdblkItemFrom, rxdblkItemTo}) {
            BindLookup(*box, *items_, S("ItemID"), {S("ItemID"), S("ItemDesc")});
        }
    }
}

// Describes the result grid before any data is there: columns, totals and the grouping by document
// type.
void TfrmInterfaceMultiDimension::SetColumns() {
    std::vector<grid::GridColumn> columns;
    for (const TGridColumn& c : kColumns) {
        grid::GridColumn column;
        column.field = S(c.Field);
        // For example, the Type entry has an empty caption and so shows the field name, while UOM
        // is shown as Unit.
        column.caption = *c.Caption ? S(c.Caption) : S(c.Field);
        column.visible = c.Visible;
        column.readOnly = true;
        columns.push_back(column);
    }
    // Works on the list of columns, so it has to come before the grid receives it.
    ShowQuantities(columns);
    dxdbgAnalysis->setColumns(columns);
    // Lines of several units (BOX and PC) make no quantity total.
    dxdbgAnalysis->setSummaries(
        {grid::SummaryItem(S("TranDate"), grid::SummaryKind::Count), QuantityTotal(S("Qty")),
         grid::SummaryItem(S("ExtPrice"), grid::SummaryKind::Sum, CurrencyFormat())});
    // Groups by a column that is itself hidden; the group rows show the document type instead.
    dxdbgAnalysis->setGrouping({{S("DocType"), Qt::AscendingOrder}});
    dxdbgAnalysis->setGroupPanelVisible(true);
    dxdbgAnalysis->setGroupFootersVisible(true);
    dxdbgAnalysis->setFooterVisible(true);
}

// Runs each time the module is shown. It hooks the grid into the main window, returns to the first
// page and reloads the lookups and pick lists, so entries changed elsewhere become available.
// Criteria already entered are kept.
void TfrmInterfaceMultiDimension::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    main.BindGrid(dxdbgAnalysis, S("Interface\\Multi Dimensional Analysis"));
    main.SetGridReportTitle(kTitle);
    main.SetHeaderCaption(S("Report : ") + kTitle);
    main.SetHeaderImage(-1);
    pcAnalysis->setCurrentWidget(tsDocument);
    // Called directly because the tab widget sends no signal when the document page is already the
    // current one, and the grid menus would then keep their earlier state.
    PageShown(pcAnalysis->currentIndex());
    if (HaveData()) {
        TdmLookup& lookups = dm().dmLookup;
        lookups.OpenCustomers();
        lookups.OpenVendors();
        lookups.OpenItems();
        FillComboBoxes();
    }
    // The format is read from the locale at the moment of the call, so it is set again here and
    // not left as it was when the form was built.
    dxdbgAnalysis->setSummaryFormat(S("ExtPrice"), CurrencyFormat());
}

// Reloads the lists without losing what the user has entered in them.
void TfrmInterfaceMultiDimension::FillComboBoxes() {
    const db::DataSet& table = dm().tblLookup;
    for (const auto& [box, group] : PickLists()) {
        // Clearing an editable combo box also empties its text, so the text is saved first and put
        // back afterwards. It comes back even if the new list no longer contains it.
        const QString shown = box->currentText();
        box->clear();
        box->addItems(PickListEntries(table, group));
        box->setCurrentText(shown);
    }
    // The eight trade kinds' status lists as one, each text once.
    const QString shown = cbStatus->currentText();
    QStringList statuses;
    // Counts through the group numbers, so the status groups from quotation to debit note must
    // stay consecutive, with no other kind of list between them.
    for (int group = PickListGroup::StatusQuotation; group <= PickListGroup::StatusDebitNote;
         ++group) {
        for (const QString& text : PickListEntries(table, group)) {
            // The comparison is case sensitive: a status written as Open in one list and OPEN in
            // another would appear twice. The order is that of first appearance.
            if (!statuses.contains(text)) {
                statuses << text;
            }
        }
    }
    cbStatus->clear();
    cbStatus->addItems(statuses);
    cbStatus->setCurrentText(shown);
}

void TfrmInterfaceMultiDimension::DeactivateModule() {
    // The module can be closed when no user is set, and there is then no grant to end.
    if (AppContext::current() != nullptr && AppContext::current()->currentUser) {
        CurrentUser().EndGrant(kRight);
    }
    IMainWindow& main = switcher_.MainWindow();
    // The grid menus are switched off before the grid they act on is unbound.
    main.EnableGridMenus(false, false);
    main.UnbindGrid();
}

void TfrmInterfaceMultiDimension::RefreshBackground() {
    TzqvForm::RefreshBackground();
    ApplyPanelBackground();
}

void TfrmInterfaceMultiDimension::ApplyPanelBackground() {
    // Only the four criteria pages have such a panel; the result page is filled by the grid.
    for (widgets::FillPanel* panel : {pnlHeader, pnlTarget, pnlTransaction, pnlPerformance}) {
        ApplyBackgroundFill(panel);
    }
}

// Brings every input in line with its tick box, not just the one clicked, so it can also be called
// after boxes were enabled or disabled. Box is the one just toggled, or null when no input should
// take the focus.
void TfrmInterfaceMultiDimension::RangeBoxClick(QCheckBox* Box) {
    for (const TRangeBox& r : ranges_) {
        // A ticked box that is disabled counts as off, the same test TextOf uses, so an input is
        // editable exactly when its text would reach the query.
        const bool on = r.Box->isEnabled() && r.Box->isChecked();
        r.Value->setEnabled(on);
        r.Value->setBackgroundRole(on ? QPalette::Base : QPalette::Button);
        // Comes after the input was enabled, since a disabled widget can't take the focus.
        // Unticking a box moves no focus.
        if (r.Box == Box && on) {
            r.Value->setFocus();
        }
    }
}

// Enables either the item range or the three classification boxes. Ticks are left alone: with a
// From item ticked, choosing classification greys it and drops it from the criteria, and switching
// back restores it.
void TfrmInterfaceMultiDimension::rbItemSelectionEnter() {
    const bool selection = rbItemSelection->isChecked();
    for (QCheckBox* box : {chkItemFrom, chkItemTo}) {
        box->setEnabled(selection);
    }
    for (QCheckBox* box : {chkClass, chkGroup, chkCategory}) {
        box->setEnabled(!selection);
    }
    // The boxes' enabled state has changed without a toggle signal, so the inputs are brought in
    // line here. Null keeps the focus where it is.
    RangeBoxClick(nullptr);
}

// The grid menus are on for the result page only, as no other page shows the grid.
void TfrmInterfaceMultiDimension::PageShown(int Index) {
    GridMenusForPage(switcher_, pcAnalysis->widget(Index) == tsResult);
}

// Takes a snapshot of the inputs on the four pages without changing anything. Text that is still
// being typed must be settled first, which the query handler does before calling it.
analysis::TMultiDimensionCriteria TfrmInterfaceMultiDimension::Criteria() const {
    analysis::TMultiDimensionCriteria c;
    for (int i = 0; i < lvDoc->count(); ++i) {
        if (lvDoc->item(i)->checkState() == Qt::Checked) {
            // Stores the row number, which is the position of the kind in MultiDimensionKinds.
            c.Kinds.push_back(i);
        }
    }
    // Each range has two independent optional ends. With From ticked at C001 and To unticked the
    // pair is C001 and no value, leaving the upper end open.
    c.Customer = {TextOf(chkCustomerFrom, KeyOf(rxdblkCustomerFrom)),
                  TextOf(chkCustomerTo, KeyOf(rxdblkCustomerTo))};
    c.Vendor = {TextOf(chkVendorFrom, KeyOf(rxdblkVendorFrom)),
                TextOf(chkVendorTo, KeyOf(rxdblkVendorTo))};
    c.SlsPerson = {TextOf(chkSlsFrom, cbSlsFrom->currentText()),
                   TextOf(chkSlsTo, cbSlsTo->currentText())};
    c.Attention = {TextOf(chkAttnFrom, cbAttnFrom->currentText()),
                   TextOf(chkAttnTo, cbAttnTo->currentText())};
    // Says which half of the item criteria was chosen. The other half arrives without values in
    // any case, as its boxes are disabled.
    c.ItemClassification = rbItemClassification->isChecked();
    c.Item = {TextOf(chkItemFrom, KeyOf(rxdblkItemFrom)), TextOf(chkItemTo, KeyOf(rxdblkItemTo))};
    c.Class = TextOf(chkClass, cbClass->currentText());
    c.ProductGroup = TextOf(chkGroup, cbGroup->currentText());
    c.Category = TextOf(chkCategory, cbCategory->currentText());
    c.TranDate = {DateOf(chkFrom, dtpFrom), DateOf(chkTo, dtpTo)};
    c.Batch = {TextOf(chkBatchFrom, cbBatchFrom->currentText()),
               TextOf(chkBatchTo, cbBatchTo->currentText())};
    c.SerialNo = {TextOf(chkSerialFrom, edSerialFrom->text()),
                  TextOf(chkSerialTo, edSerialTo->text())};
    c.ExpDate = {DateOf(chkExpDateFrom, dtpExpDateFrom), DateOf(chkExpDateTo, dtpExpDateTo)};
    c.Status = TextOf(chkStatus, cbStatus->currentText());
    return c;
}

// Runs the query in fixed steps: settle the inputs, read the criteria, build the statement, reopen
// the dataset and show the result page. Each early return leaves the previous result as it was,
// because the dataset is closed only after the checks have passed.
void TfrmInterfaceMultiDimension::dxfcbtnDocClick() {
    // A range bound typed and not yet taken counts; one that names
    // nothing stops the run, told, with the caret on it.
    if (QString why; !widgets::SettleInputs({pcAnalysis}, &why)) {
        ShowInfoMessage(why);
        return;
    }
    const analysis::TMultiDimensionCriteria criteria = Criteria();
    // At least one document kind is required. The document page is brought forward so that the
    // list the message speaks of is visible.
    if (criteria.Kinds.empty()) {
        ShowInfoMessage(S("Please select at least one document for your analysis."));
        pcAnalysis->setCurrentWidget(tsDocument);
        lvDoc->setFocus();
        return;
    }
    // The statement carries the SQL text and its values separately, and the values are passed as
    // parameters rather than written into the text.
    const analysis::TMultiDimensionStatement statement =
        analysis::BuildMultiDimensionQuery(criteria);
    db::DataSet& result = dm().queDoc;
    try {
        // The dataset may still be open from the last query, so it is closed before the text and
        // the parameters are replaced. From here on the old rows are gone, even if the new query
        // fails.
        result.close();
        result.setSql(statement.Sql);
        result.setParameters(statement.Values);
        showAsMoney(result, {S("UPrice"), S("ExtPrice")});
        // Every line of every document kind chosen: it can take long.
        widgets::QueryProgress queries(this, ProductTitle);
        // The progress object lives inside the try block, so after a failure it is already
        // destroyed when the message appears.
        db::openDataSets(queries, {&result});
    } catch (const std::exception& e) {
        // Leaves the dataset closed after a failure, so that the report button refuses to print
        // instead of using a half-opened result. The user stays on the page in front.
        result.close();
        ShowQueryFailure(e);
        return;
    }
    // Changing the page also triggers PageShown, which turns on the grid menus. When F5 is pressed
    // on the result page itself, the page and menus stay as they are.
    pcAnalysis->setCurrentWidget(tsResult);
}

void TfrmInterfaceMultiDimension::tbReportClick() {
    // The database is checked first because queDoc can only be reached through the data modules.
    // An open result is enough, even an empty one.
    if (!HaveData() || !dm().queDoc.isOpen()) {
        ShowInfoMessage(S("Please set your query criteria first."));
        pcAnalysis->setCurrentWidget(tsDocument);
        return;
    }
    // 74 is the module number of the report form below, which prints the dataset this form has
    // filled.
    ShowReportView(switcher_, 74);
}

// ---------------------------------------------------------------- module 74

namespace L = multi_dimension_layout;

// Binds the report to the rows already fetched and runs no query of its own. The hooks work
// together: tallies are cleared at the start and at each group header, fed by each detail row, and
// read when the two quantity totals get their text.
TfrmReportMultiDimension::TfrmReportMultiDimension(TModuleSwitcher& switcher)
    : TfrmReportView(S("Multi Dimensional Analysis"), &L::MultiDimensionLayout),
      switcher_(switcher) {
    setObjectName(S("frmReportMultiDimension"));
    if (AppContext::current() != nullptr && AppContext::current()->dm) {
        Report().addPipeline(
            std::make_shared<report::DataSetPipeline>(S(L::kDocuments), &dm().queDoc));
    }
    Report().setBeforePrint(QString(),
                            [this](report::PrintContext& ctx) { rptMultiDBeforePrint(ctx); });
    // Clears the group tally only; the report tally has to go on across the groups.
    Report().setBeforePrint(S("ppGroupHeaderBand1"),
                            [this](report::PrintContext&) { groupUnits_ = TUnitTally(); });
    // The row counts towards both tallies, so the group footer and the summary can differ: one
    // group in BOX and one in PC each show a unit, while the overall total is blank.
    Report().setBeforePrint(S("ppDetailBand1"), [this](report::PrintContext& ctx) {
        const double qty = ctx.value(S(L::kDocuments), S("Qty")).toDouble();
        const QString unit = ctx.value(S(L::kDocuments), S("UOM")).toString();
        groupUnits_.Add(qty, unit);
        reportUnits_.Add(qty, unit);
    });
    // Changes only the text of a total that has been formatted already. The component names must
    // match those given in MultiDimensionLayout.
    Report().setGetText(S("ppCalcQty"),
                        [this](report::PrintContext&, QString& text) { groupUnits_.Label(text); });
    Report().setGetText(S("ppCalcTotQty"),
                        [this](report::PrintContext&, QString& text) { reportUnits_.Label(text); });
}

// Remembers the first unit met and notes whether a different one follows. For 5 BOX, 0 PC and 3
// box the unit stays BOX and nothing is mixed.
void TfrmReportMultiDimension::TUnitTally::Add(double qty, const QString& unit) {
    // A zero quantity adds nothing to the total, so its unit must not spoil it.
    if (qty == 0) {
        return;
    }
    const QString trimmed = unit.trimmed();
    // A separate flag is needed because a blank unit counts as a unit as well: a blank one
    // followed by PC is mixed, which an empty Unit alone could not tell from no rows at all.
    if (!Any) {
        Any = true;
        Unit = trimmed;
    } else if (trimmed.compare(Unit, Qt::CaseInsensitive) != 0) {
        Mixed = true;
    }
}

// Turns a total of 8 into 8 BOX when the rows agree. With mixed units the text is emptied, as a
// sum of boxes and pieces means nothing. With no unit known the number stays bare.
void TfrmReportMultiDimension::TUnitTally::Label(QString& text) const {
    if (Mixed) {
        text.clear();
    } else if (!Unit.isEmpty()) {
        text += u' ' + Unit;
    }
}

void TfrmReportMultiDimension::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    main.SetHeaderCaption(S("Report : ") + kTitle);
    main.SetHeaderImage(-1);
    // Printed anew on each activation, so the view follows the latest query result.
    PrintToScreen();
}

void TfrmReportMultiDimension::DeactivateModule() {
    // Ends the same right as the criteria form. No grid was bound here, so there are no menus to
    // reset.
    if (AppContext::current() != nullptr && AppContext::current()->currentUser) {
        CurrentUser().EndGrant(kRight);
    }
}

void TfrmReportMultiDimension::rptMultiDBeforePrint(report::PrintContext& ctx) {
    // Every pass counts the units afresh.
    groupUnits_ = TUnitTally();
    reportUnits_ = TUnitTally();
    ApplyReportOptions(ctx);
    // The header and the summary shapes are grey and the group's own shapes green, so group totals
    // stand apart from the overall ones.
    HighlightShape(ctx, S(L::kHeaderShape), QColor(128, 128, 128));
    for (const char* name : L::kSummaryShapes) {
        HighlightShape(ctx, S(name), QColor(128, 128, 128));
    }
    HighlightShape(ctx, S(L::kGroupShape), QColor(0, 128, 0));
    for (const char* name : L::kFooterShapes) {
        HighlightShape(ctx, S(name), QColor(0, 128, 0));
    }
    // Text and shapes have to change together, since white text on an uncoloured white shape would
    // be invisible. Black is set explicitly, so that a pass with highlighting off undoes an
    // earlier one.
    const bool highlight = RegSettings().ReportHighLight;
    for (const char* name : L::kHighlightTexts) {
        // A layout the user has redesigned may lack some of these names, and those are skipped.
        if (report::TextComponent* text = ctx.text(S(name))) {
            text->color = highlight ? Qt::white : Qt::black;
        }
    }
}
