/*
 * Shows the Inventory rows in a grid and keeps edited limits in the dataset's batch until they are
 * saved or dropped. The constructor builds the widgets and has FormCreate set up columns and cell
 * colours once; ActivateModule then opens the rows and binds the grid to the main window, and
 * DeactivateModule undoes that. In between, two notices from the data module make ReadRowsAgain
 * fetch the rows anew and put the pending edits back. All of these share dmMtn.queInventory, which
 * the grid sees through model_, so the grid is detached before the model is replaced or the
 * dataset closed.
 */
#include "analysis/inventory_info_form.h"

#include "analysis/criteria_widgets.h"
#include "analysis/engine/inventory_limits.h"
#include "app/module_host.h"
#include "app/module_switcher.h"
#include "app/quantity_columns.h"
#include "data/app_context.h"
#include "data/messages.h"
#include "data/schema_upgrade.h"
#include "data/tdm.h"
#include "data/users.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/wait_cursor.h"

#include <QPalette>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString kRight = S("InventoryInfo");

// The form can be built without a company; it then goes without the UI font, the currency format
// and the state colours. ActivateModule makes no such test and needs one.
bool HasCompany() {
    return AppContext::current() != nullptr && AppContext::current()->dm;
}

// SetColumns turns each entry into a grid column and works out editing, colours, format and width
// from the field name.
struct TColumn {
    const char* Field;
    const char* Caption;
    bool Visible;
};
// In the grid's order: the keys and fixed values, the on-hand quantity and
// the two limits, then what the field chooser offers.
const TColumn kColumns[] = {
    {"ItemID", "Item ID", true},
    {"LocID", "Location ID", true},
    {"OpenBal", "Opening Balance", true},
    {"UOM", "Unit", true},
    {"OnHand", "On Hand Qty", true},
    {"ReorderQty", "Reorder Qty", true},
    {"MinQty", "Minimun Qty", true},
    {"OpenCost", "Opening Cost", false},
    {"PtdRecQ", "Receipt Qty", false},
    {"PtdRecV", "Receipt Value", false},
    {"PtdIssQ", "Issue Qty", false},
    {"PtdTrnIQ", "Transfer In Qty", false},
    {"PtdTrnOQ", "Transfer Out Qty", false},
    {"PtdQuoQ", "Quotation Qty", false},
    {"PtdQuoV", "Quotation Value", false},
    {"PtdSlsQ", "S/O Qty", false},
    {"PtdSlsV", "S/O Value", false},
    {"PtdDelQ", "D/O Qty", false},
    {"PtdCashQ", "C/O Qty", false},
    {"PtdCashV", "C/O Value", false},
    {"PtdInvQ", "Invoice Qty", false},
    {"PtdInvV", "Invoice Value", false},
    {"PtdPurQ", "P/O Qty", false},
    {"PtdPurV", "P/O Value", false},
    {"PtdCNQ", "C/N Qty", false},
    {"PtdCNV", "C/N Value", false},
    {"PtdDNQ", "D/N Qty", false},
    {"PtdDNV", "D/N Value", false},
    {"PtdAdjQ", "Adjustment Qty", false},
    {"CreatedBy", "Created By", false},
    {"CreatedAt", "Created At", false},
    {"ItemDesc", "Description", false},
    {"LocDesc", "Location", false},
};

// Serves both the grid's display format and the dataset's currency fields. It is wider than
// kColumns: PtdIssV or ClosingInv, for instance, have no grid column.
const QStringList& MoneyFields() {
    static const QStringList fields{
        S("OpenCost"), S("PtdRecV"),         S("PtdIssV"),         S("PtdTrnIV"),
        S("PtdTrnOV"), S("PtdQuoV"),         S("PtdSlsV"),         S("PtdDelV"),
        S("PtdCashV"), S("PtdInvV"),         S("PtdPurV"),         S("PtdCNV"),
        S("PtdDNV"),   S("PtdAdjV"),         S("OpeningBalance"),  S("ClosingInv"),
        S("Purchase"), S("CostOfGoodsSold"), S("AdjustmentValue"), S("WriteOffValue")};
    return fields;
}

}  // namespace

const QString TfrmInventoryInfo::LayoutKey = S("Maintenance\\Inventory Info\\Grid");

TfrmInventoryInfo::TfrmInventoryInfo(TModuleSwitcher& switcher) : switcher_(switcher) {
    setObjectName(S("frmInventoryInfo"));
    setWindowTitle(S("Inventory Info"));
    pnlInventoryInfo = new QWidget(this);
    pnlInventoryInfo->setObjectName(S("pnlInventoryInfo"));

    tbarModule = new QToolBar(pnlInventoryInfo);
    tbarModule->setObjectName(S("tbarModule"));
    tbarModule->setMovable(false);
    tbSave = AddToolButton(tbarModule, "tbSave", S("&Save"), S("Save"), S("Save all changes made"),
                           TFormIcon::Save);
    tbExpandAll = AddToolButton(tbarModule, "tbExpandAll", S("E&xpand All"), S("Expand All"),
                                S("Open every group"), TFormIcon::MoveDown);
    tbCollapseAll = AddToolButton(tbarModule, "tbCollapseAll", S("C&ollapse All"),
                                  S("Collapse All"), S("Close every group"), TFormIcon::MoveUp);
    connect(tbSave, &QToolButton::clicked, this, &TfrmInventoryInfo::tbSaveClick);
    connect(tbExpandAll, &QToolButton::clicked, this, &TfrmInventoryInfo::tbExpandAllClick);
    connect(tbCollapseAll, &QToolButton::clicked, this, &TfrmInventoryInfo::tbCollapseAllClick);

    dxdbgInventoryInfo = new grid::DataGrid(pnlInventoryInfo);
    dxdbgInventoryInfo->setObjectName(S("dxdbgInventoryInfo"));
    dxdbgInventoryInfo->setEditable(true);
    dxdbgInventoryInfo->setRowSelect(false);
    dxdbgInventoryInfo->setMultiSelect(false);
    dxdbgInventoryInfo->setGroupPanelVisible(true);
    connect(dxdbgInventoryInfo, &grid::DataGrid::fieldChooserClosed, this,
            [this] { switcher_.MainWindow().ResetFieldChooserMenu(); });

    auto* v = new QVBoxLayout(pnlInventoryInfo);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(tbarModule);
    v->addWidget(dxdbgInventoryInfo, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlInventoryInfo);
    resize(800, 480);
    // Comes last because it works on the toolbar and the grid created above.
    FormCreate();
}

TfrmInventoryInfo::~TfrmInventoryInfo() {
    // Members are destroyed before the base class deletes the child widgets, so model_ would be
    // gone while the grid still pointed at it.
    dxdbgInventoryInfo->setModel(nullptr);
}

void TfrmInventoryInfo::FormCreate() {
    if (HasCompany()) {
        UseUIFont(tbarModule);
    }
    SetColumns();
    // Only the on-hand cells of records take the state's colours; a group
    // row or a selected cell keeps the grid's own.
    dxdbgInventoryInfo->setCellStyler([this](const grid::CellInfo& cell, grid::CellStyle& style) {
        // The company is tested at each call, since the styler runs long after FormCreate and
        // needs dm() below.
        if (cell.kind != grid::RowKind::Record || cell.selected || cell.sourceRow < 0 ||
            cell.column != QLatin1String("OnHand") || !HasCompany()) {
            return;
        }
        // On a false result the cell takes the palette's button colour with black text.
        if (!ColourOnHandCell(dm().dmMtn.queInventory, cell.sourceRow, style)) {
            style.background = palette().color(QPalette::Button);
            style.foreground = QColor(Qt::black);
        }
    });
}

void TfrmInventoryInfo::SetColumns() {
    const QString money = HasCompany() ? DisplayFormats().CurrencyDisplayFormat : QString();
    std::vector<grid::GridColumn> columns;
    for (const TColumn& c : kColumns) {
        grid::GridColumn column;
        column.field = S(c.Field);
        column.caption = S(c.Caption);
        column.visible = c.Visible;
        // Only the two limits can be edited. They keep the grid's own colours, OnHand gets a pale
        // yellow, and everything else is marked as fixed by grey.
        const bool limit =
            column.field == QLatin1String("ReorderQty") || column.field == QLatin1String("MinQty");
        column.readOnly = !limit;
        if (limit) {
            column.editor = grid::EditorKind::Auto;
        } else if (column.field == QLatin1String("OnHand")) {
            column.background = QColor(255, 255, 225);
        } else {
            // Fixed values: grey with white text.
            column.background = QColor(Qt::gray);
            column.foreground = QColor(Qt::white);
        }
        if (MoneyFields().contains(column.field)) {
            column.displayFormat = money;
        }
        // The rest as wide as their captions, so that none is cut short.
        const bool text =
            column.field == QLatin1String("ItemDesc") || column.field == QLatin1String("LocDesc");
        column.width = text ? 180 : 0;
        columns.push_back(column);
    }
    // Needs the complete list, and has to run before setColumns hands it to the grid.
    ShowQuantities(columns);
    dxdbgInventoryInfo->setColumns(columns);
    // The rows' items are counted in their own units.
    dxdbgInventoryInfo->setSummaries(
        {QuantityTotal(S("OnHand")), QuantityTotal(S("ReorderQty")), QuantityTotal(S("MinQty"))});
    dxdbgInventoryInfo->setFooterVisible(true);
    // Taken last, so that the default layout includes the columns, the totals and the footer.
    dxdbgInventoryInfo->captureDefaultLayout();
}

void TfrmInventoryInfo::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    db::DataSet& inventory = dm().dmMtn.queInventory;
    // The grid lets go of the old model before the model is deleted and the rows are read again
    // under it.
    dxdbgInventoryInfo->setModel(nullptr);
    model_.reset();
    if (inventory.isOpen()) {
        inventory.requery();
    } else {
        inventory.open();
    }
    inventory.setCurrencyFields(MoneyFields());
    model_ = std::make_unique<db::DataSetModel>(&inventory);
    dxdbgInventoryInfo->setModel(model_.get());
    main.BindGrid(dxdbgInventoryInfo, LayoutKey);
    main.SetGridReportTitle(S("Inventory Info"));
    main.SetHeaderCaption(S("Inventory Info"));
    main.SetHeaderImage(24);
    main.EnableGridMenus(true, true);
    // Both connections are kept so that DeactivateModule can end them; a form that is not active
    // has no rows to read again.
    notice_ = connect(&dm().DenseRowsNotice, &TDenseRowsNotice::DenseRowsChanged, this,
                      &TfrmInventoryInfo::ReadRowsAgain);
    posted_ = connect(&dm().PostingNotice, &TPostingNotice::Posted, this,
                      &TfrmInventoryInfo::ReadRowsAgain);
}

void TfrmInventoryInfo::DeactivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    CurrentUser().EndGrant(kRight);
    // Ended before the grid and the rows are taken down, so that no notice can start a new read
    // halfway through.
    disconnect(notice_);
    disconnect(posted_);
    main.EnableGridMenus(false, false);
    main.UnbindGrid();
    dxdbgInventoryInfo->setModel(nullptr);
    model_.reset();
    // Leaving drops what was not saved; other modules see what was.
    db::DataSet& inventory = dm().dmMtn.queInventory;
    if (inventory.isOpen()) {
        inventory.cancelBatch();
        inventory.close();
    }
    if (dm().tblInventory.isOpen()) {
        dm().tblInventory.requery();
    }
}

void TfrmInventoryInfo::ReadRowsAgain() {
    db::DataSet& inventory = dm().dmMtn.queInventory;
    if (!inventory.isOpen()) {
        return;
    }
    // A value typed into the current row is held by it until the cursor
    // moves on: it is one of the edits.
    if (inventory.state() != db::DataSetState::Browse) {
        inventory.post();
    }
    // The edits by row key, put back on the rows read again.
    struct Edit {
        QVariant key;
        int column;
        QVariant value;
    };
    std::vector<Edit> edits;
    const int key = inventory.fieldIndex(S("AutoKey"));
    const int limits[] = {inventory.fieldIndex(S("ReorderQty")), inventory.fieldIndex(S("MinQty"))};
    // Compares each limit with the value it was read with. If the row with key 17 had MinQty
    // changed from 5 to 8 and ReorderQty left at 20, the list gets one entry: 17, the MinQty
    // column, 8. The key is taken from the original values.
    inventory.forEachPendingRow([&](const db::RowRef& row) {
        for (int col : limits) {
            if (row.value(col) != row.originalValue(col)) {
                edits.push_back({row.originalValue(key), col, row.value(col)});
            }
        }
    });
    // From here on the edits exist only in the list above, so it must be complete before the batch
    // is cancelled.
    inventory.cancelBatch();
    inventory.requery();
    for (const Edit& e : edits) {
        // A row that is no longer there is not found and its edit lapses. A row with both limits
        // edited is located twice, once for each column.
        if (inventory.locate(S("AutoKey"), {e.key})) {
            inventory.edit();
            inventory.setValue(e.column, e.value);
            // Puts the value back into the batch as a pending edit; it still waits for Save.
            inventory.post();
        }
    }
    // Locating has moved the cursor about, so the read ends on the first row, whichever row was
    // current before.
    inventory.first();
}

void TfrmInventoryInfo::tbSaveClick() {
    // An open editor hands its value over first.
    dxdbgInventoryInfo->view()->setFocus();
    // The text is kept and shown only after the inner block, when the wait cursor has been taken
    // away again. An empty text means the save went through.
    QString error;
    {
        const widgets::WaitCursor hourglass;
        try {
            stockwatch::SaveInventoryLimits(dm().dmMtn.queInventory);
        } catch (const std::exception& e) {
            error = UpgradeErrorText(e);
        }
    }
    if (!error.isEmpty()) {
        ShowErrorMessage(error);
    }
}

void TfrmInventoryInfo::tbExpandAllClick() {
    dxdbgInventoryInfo->expandAll();
}

void TfrmInventoryInfo::tbCollapseAllClick() {
    dxdbgInventoryInfo->collapseAll();
}
