#include "master/price_schedule_form.h"

#include "app/icon_table.h"
#include "app/module_host.h"
#include "app/module_switcher.h"
#include "data/app_context.h"
#include "data/footer.h"
#include "data/messages.h"
#include "data/schema_upgrade.h"
#include "data/tdm.h"
#include "data/users.h"
#include "master/maintenance_form.h"
#include "master/rules/price_schedule_grid.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/wait_cursor.h"

#include <QAction>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString kRight = S("PriceSchedule");

QString currencyFormat() {
    return AppContext::current() != nullptr ? DisplayFormats().CurrencyDisplayFormat : QString();
}

// The grid's columns in the order of the model; the keys grey with white
// text, as they cannot be edited; the prices shown as currency; the
// names and descriptions hidden until the field chooser brings them.
std::vector<grid::GridColumn> priceScheduleColumns() {
    using M = TPriceScheduleModel;
    std::vector<grid::GridColumn> columns;
    for (int col = 0; col < M::ColumnCount; ++col) {
        grid::GridColumn c;
        c.field = M::FieldName(col);
        if (M::IsMoneyColumn(col)) {
            c.editor = grid::EditorKind::Money;
            c.alignment = Qt::AlignRight | Qt::AlignVCenter;
            const bool discount = (col - M::colPrice1) % 2 == 1 && col > M::colPrice1;
            c.displayFormat = discount ? S(",0.0000") : currencyFormat();
            if (discount) {
                // A document takes this discount on the contact's lines:
                // beyond 0 to 100 it would add to a sale or pay it out.
                c.check = DiscountCellCheck(M::Caption(col));
            }
            c.width = 90;
        } else {
            c.readOnly = true;
            c.editor = grid::EditorKind::None;
            c.background = QColor(Qt::gray);
            c.foreground = QColor(Qt::white);
            c.visible = col != M::colName && col != M::colItemDesc && col != M::colLocDesc;
            c.width = col == M::colName || col == M::colItemDesc ? 180 : 90;
        }
        columns.push_back(c);
    }
    return columns;
}

}  // namespace

const QString TfrmPriceSchedule::LayoutKey = S("Maintenance\\Price Schedule");

TfrmPriceSchedule::TfrmPriceSchedule(TModuleSwitcher& switcher) : switcher_(switcher) {
    setObjectName(S("frmPriceSchedule"));
    setWindowTitle(S("Price Schedule"));
    pnlPriceSchedule = new QWidget(this);
    pnlPriceSchedule->setObjectName(S("pnlPriceSchedule"));

    tbPriceSchedule = new QToolBar(pnlPriceSchedule);
    tbPriceSchedule->setObjectName(S("tbPriceSchedule"));
    tbPriceSchedule->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbPriceSchedule->setMovable(false);
    if (AppContext::current() != nullptr && !DisplayFormats().UIFontName.isEmpty()) {
        QFont font = tbPriceSchedule->font();
        font.setFamily(DisplayFormats().UIFontName);
        tbPriceSchedule->setFont(font);
    }
    // Each command answers the letter of its caption.
    const auto button = [this](const char* name, const QString& caption, const QString& hint,
                               TFormIcon icon) {
        QAction* a = tbPriceSchedule->addAction(FormIcon(icon), caption);
        a->setObjectName(S(name));
        SetHint(a, hint);
        a->setShortcut(QKeySequence::mnemonic(caption));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        pnlPriceSchedule->addAction(a);
        return a;
    };
    tbSave = button("tbSave", S("&Save"), S("Save|Save all changes made"), TFormIcon::Save);
    tbExpandAll = button("tbExpandAll", S("E&xpand All"), S("Expand All|Open every group"),
                         TFormIcon::MoveDown);
    tbCollapseAll = button("tbCollapseAll", S("C&ollapse All"), S("Collapse All|Close every group"),
                           TFormIcon::MoveUp);
    connect(tbSave, &QAction::triggered, this, &TfrmPriceSchedule::tbSaveClick);
    connect(tbExpandAll, &QAction::triggered, this, &TfrmPriceSchedule::tbExpandAllClick);
    connect(tbCollapseAll, &QAction::triggered, this, &TfrmPriceSchedule::tbCollapseAllClick);

    dxdbgPriceSchedule = new grid::DataGrid(pnlPriceSchedule);
    dxdbgPriceSchedule->setObjectName(S("dxdbgPriceSchedule"));
    dxdbgPriceSchedule->setEditable(true);
    dxdbgPriceSchedule->setRowSelect(false);
    dxdbgPriceSchedule->setMultiSelect(false);
    dxdbgPriceSchedule->setColumns(priceScheduleColumns());
    // The model groups by location, item and contact type itself: ten
    // million rows would not fit the grid's own grouping.
    dxdbgPriceSchedule->setModelGroups({{S("LocID")}, {S("ItemID")}, {S("Type")}});
    dxdbgPriceSchedule->setGroupPanelVisible(true);
    dxdbgPriceSchedule->setExpandAllLimit(TPriceScheduleModel::ExpandAllRows);
    dxdbgPriceSchedule->captureDefaultLayout();
    connect(dxdbgPriceSchedule, &grid::DataGrid::expandAllLimited, this, [this](qint64 rows) {
        switcher_.MainWindow().SetStatusText(
            S("The price schedule holds %L1 rows: open a contact group to see its rows.")
                .arg(rows));
    });
    connect(dxdbgPriceSchedule, &grid::DataGrid::fieldChooserClosed, this,
            [this] { switcher_.MainWindow().ResetFieldChooserMenu(); });

    auto* v = new QVBoxLayout(pnlPriceSchedule);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(tbPriceSchedule);
    v->addWidget(dxdbgPriceSchedule, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlPriceSchedule);
    resize(800, 480);
}

TfrmPriceSchedule::~TfrmPriceSchedule() {
    dxdbgPriceSchedule->setModel(nullptr);
}

void TfrmPriceSchedule::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    dxdbgPriceSchedule->setModel(nullptr);
    model_ = std::make_unique<TPriceScheduleModel>(dm().InvDatabase);
    dxdbgPriceSchedule->setModel(model_.get());
    main.BindGrid(dxdbgPriceSchedule, LayoutKey);
    main.SetGridReportTitle(S("Price Schedule"));
    main.SetHeaderCaption(S("Price Schedule"));
    main.SetHeaderImage(20);
    main.EnableGridMenus(true, true);
    // A new customer, vendor, item or location adds rows, a posted
    // document moves the price history: the groups are read again and the
    // edits stay.
    const auto reload = [this] {
        if (model_) {
            model_->Reload();
        }
    };
    notice_ = connect(&dm().DenseRowsNotice, &TDenseRowsNotice::DenseRowsChanged, this, reload);
    posted_ = connect(&dm().PostingNotice, &TPostingNotice::Posted, this, reload);
}

void TfrmPriceSchedule::DeactivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    CurrentUser().EndGrant(kRight);
    disconnect(notice_);
    disconnect(posted_);
    main.EnableGridMenus(false, false);
    main.UnbindGrid();
    // Leaving drops what was not saved.
    dxdbgPriceSchedule->setModel(nullptr);
    model_.reset();
}

bool TfrmPriceSchedule::CanLeaveModule() {
    if (!model_) {
        return true;
    }
    // A price still in its cell's editor is an edit too; one that is no
    // number keeps the user here, told, to put it right.
    QString why;
    if (!dxdbgPriceSchedule->commitEdit(&why)) {
        ShowInfoMessage(why);
        return false;
    }
    if (!model_->HasEdits()) {
        return true;
    }
    return AskToSaveChanges([this] { return saveEdits(); }, [this] { model_->DropEdits(); });
}

void TfrmPriceSchedule::tbSaveClick() {
    saveEdits();
}

bool TfrmPriceSchedule::saveEdits() {
    if (!model_) {
        return true;
    }
    // An open editor hands its value over first.
    if (QString why; !dxdbgPriceSchedule->commitEdit(&why)) {
        ShowInfoMessage(why);
        return false;
    }
    QString error;
    {
        const widgets::WaitCursor hourglass;
        try {
            model_->SaveEdits();
        } catch (const std::exception& e) {
            error = UpgradeErrorText(e);
        }
    }
    if (!error.isEmpty()) {
        ShowErrorMessage(error);
        return false;
    }
    return true;
}

void TfrmPriceSchedule::tbExpandAllClick() {
    if (!model_) {
        return;
    }
    // Every group opens (the contact groups up to ExpandAllRows rows of the model); the
    // rows of a contact type are read only as they come into sight, so the
    // model never holds them all.
    const widgets::WaitCursor hourglass;
    dxdbgPriceSchedule->expandAll();
}

void TfrmPriceSchedule::tbCollapseAllClick() {
    dxdbgPriceSchedule->collapseAll();
}
