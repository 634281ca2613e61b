/*
 * Shows the inventory in a grid grouped by location and prints it as a reorder schedule.
 * TfrmInterfaceReorder holds the three choices and the grid, which reads dm().tblInventory through
 * model_. The choices do not filter that grid: TfrmReportReorder, opened by the report button,
 * fetches the form from the module switcher, asks for its Choice and runs a query of its own. The
 * model must be taken off the grid before it is destroyed, both on re-entry and in the destructor.
 */
#include "analysis/reorder_form.h"

#include "analysis/criteria_widgets.h"
#include "app/module_host.h"
#include "app/module_switcher.h"
#include "app/quantity_columns.h"
#include "data/app_context.h"
#include "data/data_modules.h"
#include "data/tdm.h"
#include "data/users.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/keyboard.h"
#include "reports/listing_printouts.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromLatin1(text);
}

// Used by both modules: the criteria form ends this grant when it is left, and the print view is
// constructed with the same name.
const QString kRight = S("Report_ReorderSchedule");
const QString kTitle = S("Reorder Schedule");

// Asked before dm() is used wherever the form may be alive without an open company: while it is
// built, while cells are styled and while it is destroyed.
bool HasCompany() {
    return AppContext::current() != nullptr && AppContext::current()->dm;
}

// The period totals of an Inventory row: a quantity and a value column
// each, shown through the field chooser.
struct TPeriodTotal {
    // "PtdRec" stands for the two columns PtdRecQ and PtdRecV.
    const char* Prefix;  // the columns are Prefix + "Q" and Prefix + "V"
    const char* Caption;
};
// An entry added here reaches both the grid's columns and MoneyFields, so the inventory table must
// have both of its columns.
constexpr TPeriodTotal kPeriodTotals[] = {
    {"PtdRec", "Receipt"},       {"PtdIss", "Issue"},     {"PtdTrnI", "Transfer In"},
    {"PtdTrnO", "Transfer Out"}, {"PtdQuo", "Quotation"}, {"PtdSls", "S/O"},
    {"PtdDel", "D/O"},           {"PtdCash", "C/O"},      {"PtdInv", "Invoice"},
    {"PtdPur", "P/O"},           {"PtdCN", "C/N"},        {"PtdDN", "D/N"},
    {"PtdAdj", "Adjustment"}};

// The value columns shown as money.
QStringList MoneyFields() {
    QStringList fields{S("OpenCost")};
    for (const TPeriodTotal& t : kPeriodTotals) {
        fields << S(t.Prefix) + u'V';
    }
    return fields;
}

}  // namespace

// ---------------------------------------------------------------- module 55

const QString TfrmInterfaceReorder::LayoutKey = S("Interface\\Reorder");

TfrmInterfaceReorder::TfrmInterfaceReorder(TModuleSwitcher& switcher) : switcher_(switcher) {
    setObjectName(S("frmInterfaceReorder"));
    setWindowTitle(kTitle);
    pnlInterfaceReorder = new QWidget(this);
    pnlInterfaceReorder->setObjectName(S("pnlInterfaceReorder"));

    pnlHeader = new widgets::FillPanel(pnlInterfaceReorder);
    pnlHeader->setObjectName(S("pnlHeader"));
    gbReorder = new QGroupBox(kTitle, pnlHeader);
    gbReorder->setObjectName(S("gbReorder"));
    auto* text = new QLabel(
        S("Please select the criterion of the reorder schedule to be generated  :"), gbReorder);
    text->setWordWrap(true);
    // The buttons share gbReorder as their parent, and Qt lets only one radio button of a parent
    // be checked at a time. Choice relies on this.
    auto radio = [this](const char* name, const char* caption, const char* hint) {
        auto* button = new QRadioButton(S(caption), gbReorder);
        button->setObjectName(S(name));
        button->setToolTip(S(hint));
        return button;
    };
    // As the hints word it, with a reorder quantity of 20 and a minimum of 5, a balance of 12
    // belongs to the second choice and a balance of 5 to the third.
    rbAll = radio("rbAll", "&All Items", "Generate reorder schedule for all items");
    rbReorder =
        radio("rbReorder", "Reorder &Items Only",
              "Items with current balance <= reorder quantity but current balance > minimum "
              "quantity");
    rbMinimum = radio("rbMinimum", "Items &Less Than Minimum Quantity",
                      "Items with current balance <= minimum quantity");
    rbAll->setChecked(true);
    auto* choices = new QVBoxLayout(gbReorder);
    choices->addWidget(text);
    choices->addWidget(rbAll);
    choices->addWidget(rbReorder);
    choices->addWidget(rbMinimum);
    (new QVBoxLayout(pnlHeader))->addWidget(gbReorder);

    tbarReorder = new QToolBar(pnlInterfaceReorder);
    tbarReorder->setObjectName(S("tbarReorder"));
    tbarReorder->setMovable(false);
    tbReport = AddReportButton(tbarReorder);

    dxdbgReorderSchedule = new grid::DataGrid(pnlInterfaceReorder);
    dxdbgReorderSchedule->setObjectName(S("dxdbgReorderSchedule"));
    dxdbgReorderSchedule->setEditable(false);
    dxdbgReorderSchedule->setRowSelect(true);
    dxdbgReorderSchedule->setGroupPanelVisible(true);

    auto* column = new QVBoxLayout(pnlInterfaceReorder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pnlHeader);
    column->addWidget(tbarReorder);
    column->addWidget(dxdbgReorderSchedule, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlInterfaceReorder);

    setTabOrder(rbMinimum, tbReport);
    setTabOrder(tbReport, dxdbgReorderSchedule);
    connect(tbReport, &QToolButton::clicked, this, &TfrmInterfaceReorder::tbReportClick);
    connect(dxdbgReorderSchedule, &grid::DataGrid::fieldChooserClosed, this,
            [this] { switcher_.MainWindow().ResetFieldChooserMenu(); });
    // Docked in the main window, no dialog answers Enter: on a choice it
    // prints.
    widgets::pressOnEnter(pnlHeader, tbReport);
    // Has to follow the creation of the toolbar and the grid, since it sets the font of the one
    // and the columns of the other.
    FormCreate();
    RefreshBackground();
}

// The grid is a child widget and is deleted only after this body and the members are done, so it
// would outlive the model. Hence it lets go of the model first.
TfrmInterfaceReorder::~TfrmInterfaceReorder() {
    dxdbgReorderSchedule->setModel(nullptr);
    model_.reset();
    // The table is large and read for this grid alone.
    if (HasCompany() && dm().tblInventory.isOpen()) {
        dm().tblInventory.close();
    }
}

void TfrmInterfaceReorder::FormCreate() {
    if (HasCompany()) {
        UseUIFont(tbarReorder);
    }
    SetColumns();
    // Every on-hand cell of a record takes its state's colours, the
    // selected row's too, so the state shows wherever the cursor stands.
    dxdbgReorderSchedule->setCellStyler([](const grid::CellInfo& cell, grid::CellStyle& style) {
        // Group rows and footers are passed over, as are cells without a source row. The company
        // is looked up on each call because the styler stays with the grid long after this method
        // returns.
        if (cell.kind != grid::RowKind::Record || cell.sourceRow < 0 ||
            cell.column != QLatin1String("OnHand") || !HasCompany()) {
            return;
        }
        // Takes the row number in the table, not the position on screen, which grouping and
        // sorting change.
        ColourOnHandCell(dm().tblInventory, cell.sourceRow, style);
    });
}

// Columns and totals are collected in two lists side by side and handed to the grid together.
// Without a company the money format is empty.
void TfrmInterfaceReorder::SetColumns() {
    const QString money = HasCompany() ? DisplayFormats().CurrencyDisplayFormat : QString();
    std::vector<grid::GridColumn> columns;
    std::vector<grid::SummaryItem> totals;
    // Group footers only: per location. A location's items are counted in
    // their own units, so a quantity is totalled only over one unit.
    auto add = [&](const QString& field, const QString& caption, bool visible) {
        grid::GridColumn column;
        column.field = field;
        column.caption = caption;
        column.visible = visible;
        column.readOnly = true;
        // The field decides its total: PtdRecV is listed in MoneyFields, so it is summed in the
        // currency format, while LocID is neither a quantity nor money and gets no total.
        if (IsQuantityField(field)) {
            totals.push_back(QuantityTotal(field, S("UOM"), false, true));
        } else if (MoneyFields().contains(field)) {
            column.displayFormat = money;
            totals.emplace_back(field, grid::SummaryKind::Sum, money, QString(), false, true);
        }
        columns.push_back(column);
    };
    add(S("LocID"), S("Location ID"), true);
    add(S("ItemID"), S("Item ID"), true);
    add(S("ReorderQty"), S("Reorder Qty"), true);
    add(S("MinQty"), S("Minimun Qty"), true);
    add(S("OnHand"), S("On Hand"), true);
    add(S("UOM"), S("Unit"), true);
    // From here on the columns start hidden.
    add(S("OpenBal"), S("Opening Balance"), false);
    add(S("OpenCost"), S("Cost"), false);
    // "PtdTrnI" yields PtdTrnIQ, captioned "Transfer In Qty", and PtdTrnIV, captioned "Transfer In
    // Value".
    for (const TPeriodTotal& t : kPeriodTotals) {
        add(S(t.Prefix) + u'Q', S(t.Caption) + S(" Qty"), false);
        add(S(t.Prefix) + u'V', S(t.Caption) + S(" Value"), false);
    }
    // Works on the finished list, so it comes after the last add and before the grid receives the
    // columns.
    ShowQuantities(columns);
    // Placed ahead of the sums: the number of items in each location.
    totals.emplace(totals.begin(), S("ItemID"), grid::SummaryKind::Count, S("#,0"), QString(),
                   false, true);
    dxdbgReorderSchedule->setColumns(columns);
    dxdbgReorderSchedule->setSummaries(totals);
    dxdbgReorderSchedule->setGrouping({{S("LocID"), Qt::AscendingOrder}});
    dxdbgReorderSchedule->setGroupFootersVisible(true);
    // Comes last, so that the default layout includes the grouping, the totals and the hidden
    // columns set above.
    dxdbgReorderSchedule->captureDefaultLayout();
}

void TfrmInterfaceReorder::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    db::DataSet& inventory = dm().tblInventory;
    // The grid lets go of the old model before the table is read again, and gets a new one once
    // the table is open.
    dxdbgReorderSchedule->setModel(nullptr);
    model_.reset();
    // Read again on every entry: the limits and balances move elsewhere.
    showAsMoney(inventory, MoneyFields());
    requeryOrOpen(inventory);
    model_ = std::make_unique<db::DataSetModel>(&inventory);
    dxdbgReorderSchedule->setModel(model_.get());
    main.BindGrid(dxdbgReorderSchedule, LayoutKey);
    main.SetGridReportTitle(kTitle);
    main.SetHeaderCaption(S("Report : ") + kTitle);
    main.SetHeaderImage(-1);
    main.EnableGridMenus(true, false);
}

// Gives back the main window's grid commands taken by ActivateModule. The table stays open and the
// model stays on the grid until the next entry or the destructor.
void TfrmInterfaceReorder::DeactivateModule() {
    if (AppContext::current() != nullptr && AppContext::current()->currentUser) {
        CurrentUser().EndGrant(kRight);
    }
    IMainWindow& main = switcher_.MainWindow();
    main.EnableGridMenus(false, false);
    main.UnbindGrid();
}

void TfrmInterfaceReorder::RefreshBackground() {
    TzqvForm::RefreshBackground();
    ApplyPanelBackground();
}

void TfrmInterfaceReorder::ApplyPanelBackground() {
    ApplyBackgroundFill(pnlHeader);
}

// All items is the answer when neither of the other two buttons is checked.
stockwatch::TReorderChoice TfrmInterfaceReorder::Choice() const {
    if (rbReorder->isChecked()) {
        return stockwatch::TReorderChoice::ReorderItemsOnly;
    }
    if (rbMinimum->isChecked()) {
        return stockwatch::TReorderChoice::BelowMinimumQuantity;
    }
    return stockwatch::TReorderChoice::AllItems;
}

void TfrmInterfaceReorder::tbReportClick() {
    ShowReportView(switcher_, 76);
}

// ---------------------------------------------------------------- module 76

TfrmReportReorder::TfrmReportReorder(TModuleSwitcher& switcher)
    : TPrintOutView(switcher, kTitle, &listprint::ReorderLayout, S("TfrmReportReorder"),
                    S("Report : ") + kTitle, kRight) {
    // Passed as a function, so dm() is asked when the data set is wanted and not while the view is
    // being built.
    AddDataSet(listprint::kInventory, [] { return &dm().dmReport.queInventory; });
    listprint::InstallReorderHooks(Report(), &CurrentPrintLook,
                                   [] { return QDate::currentDate(); });
}

void TfrmReportReorder::ActivateModule() {
    // Opened from the designer there is no criteria form: every row.
    const auto* criteria = Switcher().FormAs<TfrmInterfaceReorder>(55);
    const stockwatch::TReorderChoice choice =
        criteria != nullptr ? criteria->Choice() : stockwatch::TReorderChoice::AllItems;
    db::DataSet& inventory = dm().dmReport.queInventory;
    // Closed first because the statement changes with the choice. The choice is part of the
    // statement's text, so the parameter list is emptied.
    inventory.close();
    inventory.setSql(stockwatch::ReorderStatement(choice));
    inventory.setParameters({});
    inventory.open();
    // The base class goes last, so that it finds the query already open on the chosen rows.
    TPrintOutView::ActivateModule();
}
