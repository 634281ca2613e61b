/*
 * Collects the criteria of a stock valuation and lists the matching Inventory rows in a grid. The
 * constructor builds the widgets, then FormCreate hooks up the pick lists, the columns and the
 * model over dm().queReport, which the grid displays. Both toolbar buttons end in tbQueryClick,
 * which keeps the item condition in filter_, reopens the query and, for Report only, opens module
 * 80. That module reads filter_ through ItemFilter() but takes location, method and date from the
 * widgets as they stand when it asks. The method and the cut date have no effect on the grid's
 * rows.
 */
#include "analysis/stock_valuation_form.h"

#include "analysis/criteria_widgets.h"
#include "analysis/stock_ledger_form.h"
#include "app/module_switcher.h"
#include "app/quantity_columns.h"
#include "data/app_context.h"
#include "data/messages.h"
#include "data/schema_upgrade.h"
#include "data/tdm.h"
#include "data/users.h"
#include "data/utilities.h"
#include "platform/db/connection.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/keyboard.h"
#include "reports/item_criteria.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The Inventory columns of the grid: caption, column, shown at first.
struct TGridColumn {
    const char* Caption;
    // The column's name in Inventory, which SetColumns also reads as a type marker: a new money
    // column must end in V or be named in the test there.
    const char* Field;
    // Only the starting state: the query selects every Inventory column, so a hidden one already
    // has its data when it is shown.
    bool Visible;
};
constexpr TGridColumn kColumns[] = {
    {"Location", "LocID", true},
    {"Item ID", "ItemID", true},
    {"Unit", "UOM", true},
    {"Opening Balance", "OpenBal", true},
    {"Opening Cost", "OpenCost", false},
    {"Receipt Qty", "PtdRecQ", true},
    {"Receipt Value", "PtdRecV", false},
    {"Issue Qty", "PtdIssQ", true},
    {"Issue Value", "PtdIssV", false},
    {"Transfer In Qty", "PtdTrnIQ", true},
    {"Transfer In Value", "PtdTrnIV", false},
    {"Transfer Out Qty", "PtdTrnOQ", true},
    {"Transfer Out Value", "PtdTrnOV", false},
    {"Quotation Qty", "PtdQuoQ", false},
    {"Quotation Value", "PtdQuoV", false},
    {"S/O Qty", "PtdSlsQ", false},
    {"S/O Value", "PtdSlsV", false},
    {"D/O Qty", "PtdDelQ", false},
    {"D/O Value", "PtdDelV", false},
    {"C/O Qty", "PtdCashQ", false},
    {"C/O Value", "PtdCashV", false},
    {"Invoice Qty", "PtdInvQ", false},
    {"Invoice Value", "PtdInvV", false},
    {"P/O Qty", "PtdPurQ", false},
    {"P/O Value", "PtdPurV", false},
    {"C/N Qty", "PtdCNQ", false},
    {"C/N Value", "PtdCNV", false},
    {"D/N Qty", "PtdDNQ", false},
    {"D/N Value", "PtdDNV", false},
    {"Adjustment Qty", "PtdAdjQ", true},
    {"Adjustment Value", "PtdAdjV", false},
    {"Reorder Qty", "ReorderQty", false},
    {"Minimum Qty", "MinQty", false},
    {"On Hand Qty", "OnHand", true},
};

// The order of the tests matters: && stops at the first one that fails, so dm() is called only
// once a context with a data module is known to exist.
bool CompanyOpen() {
    return AppContext::current() != nullptr && AppContext::current()->dm &&
           dm().InvDatabase.isOpen();
}

}  // namespace

// The widgets are raw pointers owned through Qt's parent chain, so the form never deletes them
// itself. FormCreate runs only after the toolbar, the criteria, the date picker and the grid
// exist, because it uses them all.
TfrmInterfaceStockValuation::TfrmInterfaceStockValuation(TModuleSwitcher& switcher)
    : switcher_(switcher) {
    setObjectName(QStringLiteral("frmInterfaceStockValuation"));
    setWindowTitle(QStringLiteral("Stock Valuation"));
    pnlInterfaceStockValuation = new QWidget(this);
    pnlInterfaceStockValuation->setObjectName(QStringLiteral("pnlInterfaceStockValuation"));

    pnlHeader = new widgets::FillPanel(pnlInterfaceStockValuation);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    gbStockValuation = new QGroupBox(QStringLiteral("Stock Valuation"), pnlHeader);
    gbStockValuation->setObjectName(QStringLiteral("gbStockValuation"));
    lblPrompt = new QLabel(QStringLiteral("Please query those products that you want to generate "
                                          "Stock Valuation report by setting the criteria below :"),
                           gbStockValuation);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setWordWrap(true);
    // Assigns only the TItemCriteria part of this object, filling in its widget pointers and Grid
    // in one step. It has to come before Grid is placed below and before the tab order reads the
    // combo boxes.
    static_cast<TItemCriteria&>(*this) = MakeItemCriteria(gbStockValuation);
    auto* top = new QVBoxLayout(gbStockValuation);
    top->addWidget(lblPrompt);
    top->addLayout(Grid);

    gbOptions = new QGroupBox(QStringLiteral("Valuation &Options"), pnlHeader);
    gbOptions->setObjectName(QStringLiteral("gbOptions"));
    TMethodAndDate method = MakeMethodAndDate(gbOptions);
    lblValuationMethod = method.Label;
    cbValuationMethod = method.Combo;
    chkByDate = method.ByDate;
    dtpByDate = method.Date;
    auto* options = new QVBoxLayout(gbOptions);
    options->addLayout(method.Row);

    auto* header = new QVBoxLayout(pnlHeader);
    header->setContentsMargins(8, 8, 8, 8);
    header->addWidget(gbStockValuation);
    header->addWidget(gbOptions);

    tbarQuery = new QToolBar(pnlInterfaceStockValuation);
    tbarQuery->setObjectName(QStringLiteral("tbarQuery"));
    tbQuery = AddToolButton(
        tbarQuery, "tbQuery", QStringLiteral("&Query"), QStringLiteral("Query"),
        QStringLiteral("List the sample records with selected search conditions"), TFormIcon::List);
    tbarQuery->addSeparator();
    tbReport = AddReportButton(tbarQuery);

    dxdbgStockValuation = new grid::DataGrid(pnlInterfaceStockValuation);
    dxdbgStockValuation->setObjectName(QStringLiteral("dxdbgStockValuation"));
    dxdbgStockValuation->setEditable(false);
    dxdbgStockValuation->setMultiSelect(true);
    dxdbgStockValuation->setRowSelect(true);

    auto* column = new QVBoxLayout(pnlInterfaceStockValuation);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pnlHeader);
    column->addWidget(tbarQuery);
    column->addWidget(dxdbgStockValuation, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlInterfaceStockValuation);

    QWidget* order[] = {cbCategory, cbClass,   cbGroup, cbLocation, cbValuationMethod,
                        chkByDate,  dtpByDate, tbQuery, tbReport,   dxdbgStockValuation};
    // Links neighbours in pairs, hence the start at 1: cbCategory to cbClass, cbClass to cbGroup,
    // and so on until tbReport to the grid. A new control is added to the array at its place in
    // the chain.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    connect(chkByDate, &QCheckBox::toggled, this, &TfrmInterfaceStockValuation::chkByDateClick);
    // Each button passes itself as the sender, which is how the shared handler tells Query from
    // Report.
    connect(tbQuery, &QToolButton::clicked, this, [this] { tbQueryClick(tbQuery); });
    connect(tbReport, &QToolButton::clicked, this, [this] { tbQueryClick(tbReport); });
    connect(dxdbgStockValuation, &grid::DataGrid::fieldChooserClosed, this,
            &TfrmInterfaceStockValuation::dxdbgStockValuationEndColumnsCustomizing);
    FormCreate();
    // Docked in the main window, no dialog answers Enter: in a criterion
    // or an option it queries (before the pick lists' own handling of the
    // key, as in the maintenance modules' searches).
    widgets::pressOnEnter(pnlHeader, tbQuery);
    RefreshBackground();
}

// model_ is destroyed right after this body, while the grid, a child widget, lives on until the
// QWidget base is destroyed. Detaching the model first keeps the grid from holding a pointer to a
// deleted one.
TfrmInterfaceStockValuation::~TfrmInterfaceStockValuation() {
    dxdbgStockValuation->setModel(nullptr);
}

void TfrmInterfaceStockValuation::FormCreate() {
    UseUIFont(tbarQuery);
    HookItemPickLists(*this);
    dtpByDate->setDate(QDate::currentDate());
    SetColumns();
    // Without a data module there is no dataset to wrap, so the grid keeps its columns but gets no
    // model.
    if (AppContext::current() != nullptr && AppContext::current()->dm) {
        model_ = std::make_unique<db::DataSetModel>(&dm().queReport);
        dxdbgStockValuation->setModel(model_.get());
    }
}

// Builds the grid's columns and footer from kColumns, in the order of that table. Columns and
// summaries are gathered in two lists and handed over together at the end.
void TfrmInterfaceStockValuation::SetColumns() {
    std::vector<grid::GridColumn> columns;
    std::vector<grid::SummaryItem> summaries;
    const QString money =
        AppContext::current() != nullptr ? DisplayFormats().CurrencyDisplayFormat : QString();
    for (const TGridColumn& c : kColumns) {
        grid::GridColumn column;
        column.field = QString::fromLatin1(c.Field);
        column.caption = QString::fromLatin1(c.Caption);
        column.visible = c.Visible;
        column.readOnly = true;
        // The test goes by name: PtdRecV ends in V, so it gets the currency format and a plain
        // sum, while PtdRecQ falls through to the quantity test. OpenCost is money without the
        // ending and is therefore named.
        const bool value = column.field.endsWith(u'V') || column.field == QLatin1String("OpenCost");
        if (value) {
            column.displayFormat = money;
            summaries.emplace_back(column.field, grid::SummaryKind::Sum);
        } else if (IsQuantityField(column.field)) {
            // The rows' items are counted in their own units.
            summaries.push_back(QuantityTotal(column.field));
        }
        columns.push_back(column);
    }
    // Has to run before setColumns, so that the grid receives the columns as this call leaves
    // them.
    ShowQuantities(columns);
    summaries.emplace_back(QStringLiteral("ItemID"), grid::SummaryKind::Count);
    summaries.emplace_back(QStringLiteral("LocID"), grid::SummaryKind::Count);
    dxdbgStockValuation->setColumns(columns);
    dxdbgStockValuation->setSummaries(summaries);
    dxdbgStockValuation->setFooterVisible(true);
}

// Binds the grid to the main window and resets two choices on each activation: the method returns
// to the company's own and the location to All. The item criteria and the cut date are not
// touched.
void TfrmInterfaceStockValuation::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    main.BindGrid(dxdbgStockValuation, QStringLiteral("Interface\\Stock Valuation"));
    main.SetGridReportTitle(QStringLiteral("Stock Valuation"));
    main.SetHeaderCaption(QStringLiteral("Report : Stock Valuation"));
    main.SetHeaderImage(-1);
    main.EnableGridMenus(true, true);
    // The cast uses the enum value as the row of the list, so the two must keep the same order;
    // Method() makes the opposite step through MethodFromIndex.
    cbValuationMethod->setCurrentIndex(int(CompanyCostMethod()));
    // The list is rebuilt each time, so locations added since the last activation appear. "All"
    // must stay the first entry, as index 0 stands for no location condition in the rest of the
    // form. With no company open it is the only entry.
    cbLocation->clear();
    cbLocation->addItem(QStringLiteral("All"));
    if (CompanyOpen()) {
        db::Statement st(dm().InvDatabase,
                         QStringLiteral("SELECT LocID FROM Location ORDER BY LocID"));
        while (st.next()) {
            cbLocation->addItem(st.value(0).toString());
        }
    }
    cbLocation->setCurrentIndex(0);
}

// Ends the user's grant for this report, if a user is logged on, and releases what ActivateModule
// took in the main window: the grid menus and the bound grid.
void TfrmInterfaceStockValuation::DeactivateModule() {
    if (AppContext::current() != nullptr && AppContext::current()->currentUser) {
        CurrentUser().EndGrant(QStringLiteral("Report_StockValuation"));
    }
    IMainWindow& main = switcher_.MainWindow();
    main.EnableGridMenus(false, false);
    main.UnbindGrid();
}

// The base class does its own refresh first, then the header panel gets its fill.
void TfrmInterfaceStockValuation::RefreshBackground() {
    TzqvForm::RefreshBackground();
    ApplyPanelBackground();
}

void TfrmInterfaceStockValuation::ApplyPanelBackground() {
    ApplyBackgroundFill(pnlHeader);
}

// Connected to toggled, so the date picker follows the check box whether a click or code changes
// it.
void TfrmInterfaceStockValuation::chkByDateClick() {
    EnableDatePicker(chkByDate, dtpByDate);
}

// Builds the WHERE clause from up to two conditions and runs it on the shared dataset. With an
// item condition and a location the text is SELECT * FROM Inventory WHERE ItemID IN (...) AND
// LocID = ? ORDER BY LocID; with neither, the WHERE is left out and all rows are listed.
void TfrmInterfaceStockValuation::tbQueryClick(QObject* Sender) {
    filter_ = {cbCategory->currentText(), cbClass->currentText(), cbGroup->currentText()};
    QVariantList values;
    // The placeholders are positional: the item condition puts its values in the list first, and
    // the location's value follows. The conditions must be added to the WHERE text in that same
    // order.
    const QString items = costing::ItemConditionSql(filter_, QString(), &values);
    QStringList where;
    if (!items.isEmpty()) {
        where << QStringLiteral("ItemID IN (SELECT ItemID FROM Item WHERE ") + items + u')';
    }
    // Tests the index, not the text, so a location whose ID happens to be "All" can still be
    // chosen. The index is 0 for All and -1 for an empty list, and neither adds a condition.
    if (cbLocation->currentIndex() > 0) {
        where << QStringLiteral("LocID = ?");
        values << cbLocation->currentText();
    }
    db::DataSet& grid = dm().queReport;
    try {
        // The dataset is closed before its SQL and parameters are replaced, since it may still be
        // open from the previous query.
        grid.close();
        grid.setSql(QStringLiteral("SELECT * FROM Inventory") +
                    (where.isEmpty()
                         ? QString()
                         : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))) +
                    QStringLiteral(" ORDER BY LocID"));
        grid.setParameters(values);
        grid.open();
    } catch (const std::exception& e) {
        // After a failed query the dataset is left closed and the user sees the error. The return
        // also keeps Report from opening the valuation.
        grid.close();
        ShowErrorMessage(UpgradeErrorText(e));
        return;
    }
    // Reached only when the query has opened, by which time filter_ already holds the condition
    // that module 80 reads.
    if (Sender == tbReport) {
        ShowReportView(switcher_, 80);
    }
}

void TfrmInterfaceStockValuation::dxdbgStockValuationEndColumnsCustomizing() {
    switcher_.MainWindow().ResetFieldChooserMenu();
}

QString TfrmInterfaceStockValuation::LocationText() const {
    return cbLocation->currentIndex() > 0 ? cbLocation->currentText() : QStringLiteral("All");
}

// A field is set only when its criterion is in use: LocID stays at its default for All, and
// CutDate stays at its default while the check box is off.
costing::TCostPlace TfrmInterfaceStockValuation::Place() const {
    costing::TCostPlace place;
    if (cbLocation->currentIndex() > 0) {
        place.LocID = cbLocation->currentText();
    }
    if (ByDate()) {
        place.CutDate = PickerDate();
    }
    return place;
}

// The row chosen in the method list, or -1 when none is; module 80 branches on this number.
int TfrmInterfaceStockValuation::MethodIndex() const {
    return cbValuationMethod->currentIndex();
}

costing::TCostMethod TfrmInterfaceStockValuation::Method() const {
    return costing::MethodFromIndex(MethodIndex());
}

bool TfrmInterfaceStockValuation::ByDate() const {
    return chkByDate->isChecked();
}

// Returns the picker's date even when the check box is off, so a caller has to ask ByDate() before
// relying on it.
QDate TfrmInterfaceStockValuation::PickerDate() const {
    return dtpByDate->date();
}
