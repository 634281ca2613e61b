/*
 * Builds the criteria page of the stock ledger card and hands its choices to the card views.
 * ActivateModule presets the costing method, refills both lists and sets today's date.
 * tbReportClick then checks the choices, keeps the item and location in itemId_ and locId_, and
 * opens the card for the method. The card reads back through ItemID, Place and PickerDate, so the
 * ids have to be stored before the view is shown. The ids stay as the last click left them, while
 * the date and both check boxes are read from the widgets at the time of the call.
 */
#include "analysis/stock_ledger_form.h"

#include "analysis/criteria_widgets.h"
#include "app/icon_table.h"
#include "app/module_switcher.h"
#include "data/app_context.h"
#include "data/messages.h"
#include "data/tdm.h"
#include "data/users.h"
#include "platform/db/connection.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/keyboard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QTreeWidget* NewList(const QString& name, const QString& column, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setColumnCount(1);
    list->setHeaderLabels({column});
    // The label or check box above the list is its header.
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    return list;
}

// Every key of a master table, in key order; the first row selected.
void Refill(QTreeWidget* list, const QString& sql) {
    list->clear();
    // Without a data module or an open company database the list stays empty, because the old rows
    // have already been cleared. tbReportClick then finds no selection and asks for one.
    if (AppContext::current() == nullptr || !AppContext::current()->dm ||
        !dm().InvDatabase.isOpen()) {
        return;
    }
    // The rows are gathered first and added in one call. The tree owns the items from then on, so
    // nothing here deletes them.
    QList<QTreeWidgetItem*> rows;
    db::Statement st(dm().InvDatabase, sql);
    while (st.next()) {
        rows << new QTreeWidgetItem(QStringList{st.value(0).toString()});
    }
    list->addTopLevelItems(rows);
    // In a single-selection list, making a row current also selects it, so Selected returns the
    // first key until the user picks another. An empty table has no first row to take.
    if (!rows.isEmpty()) {
        list->setCurrentItem(rows.front());
    }
}

// The key of the selected row, or an empty string when there is none; callers treat the empty
// string as nothing chosen.
QString Selected(const QTreeWidget* list) {
    const QList<QTreeWidgetItem*> rows = list->selectedItems();
    return rows.isEmpty() ? QString() : rows.front()->text(0);
}

}  // namespace

// Falls back to FIFO when there is no open database to ask. An invalid query result is passed on
// as index 0, and MethodFromIndex turns the stored index into a method. ActivateModule uses the
// result as a combo index.
costing::TCostMethod CompanyCostMethod() {
    if (AppContext::current() == nullptr || !AppContext::current()->dm ||
        !dm().InvDatabase.isOpen()) {
        return costing::TCostMethod::FIFO;
    }
    const QVariant stored = dm().InvDatabase.scalar(QStringLiteral("SELECT StkMtd FROM Company"));
    return costing::MethodFromIndex(stored.isValid() ? stored.toInt() : 0);
}

// Creates the widgets, lays them out, sets the tab order and only then connects the signals, since
// connect and setTabOrder need widgets that exist. The widgets hang below this form as Qt children
// and are destroyed with it.
TfrmInterfaceStockLedger::TfrmInterfaceStockLedger(TModuleSwitcher& switcher)
    : switcher_(switcher) {
    setObjectName(QStringLiteral("frmInterfaceStockLedger"));
    setWindowTitle(QStringLiteral("Stock Ledger Card"));
    pnlInterfaceStockLedger = new QWidget(this);
    pnlInterfaceStockLedger->setObjectName(QStringLiteral("pnlInterfaceStockLedger"));

    pnlDesc = new widgets::FillPanel(pnlInterfaceStockLedger);
    pnlDesc->setObjectName(QStringLiteral("pnlDesc"));
    // The doubled ampersand shows as a single one, because a group box title reads one ampersand
    // as a shortcut mark.
    gbValuation = new QGroupBox(QStringLiteral("Valuation Method && Period"), pnlDesc);
    gbValuation->setObjectName(QStringLiteral("gbValuation"));
    lblPrompt = new QLabel(QStringLiteral("Please select a valuation method & period below :"),
                           gbValuation);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setWordWrap(true);
    // The helper makes the label, combo, check box and date picker together with the row that
    // holds them. The pointers are copied into the form's fields, and the row is placed under the
    // prompt below.
    TMethodAndDate method = MakeMethodAndDate(gbValuation);
    lblValuationMethod = method.Label;
    cbValuationMethod = method.Combo;
    chkByDate = method.ByDate;
    dtpByDate = method.Date;
    auto* group = new QVBoxLayout(gbValuation);
    group->addWidget(lblPrompt);
    group->addLayout(method.Row);
    auto* desc = new QVBoxLayout(pnlDesc);
    desc->setContentsMargins(8, 8, 8, 8);
    desc->addWidget(gbValuation);

    tbarReport = new QToolBar(pnlInterfaceStockLedger);
    tbarReport->setObjectName(QStringLiteral("tbarReport"));
    tbReport = AddReportButton(tbarReport);

    lblItem = new QLabel(QStringLiteral("&Item ID"), pnlInterfaceStockLedger);
    lblItem->setObjectName(QStringLiteral("lblItem"));
    lvItem = NewList(QStringLiteral("lvItem"), QStringLiteral("Item ID"), pnlInterfaceStockLedger);
    lblItem->setBuddy(lvItem);
    chkLocationID = new QCheckBox(QStringLiteral("&Location ID"), pnlInterfaceStockLedger);
    chkLocationID->setObjectName(QStringLiteral("chkLocationID"));
    lvLocation = NewList(QStringLiteral("lvLocation"), QStringLiteral("Location ID"),
                         pnlInterfaceStockLedger);
    // Matches the unticked location box. The handler runs only when the box changes, so the
    // starting state has to be set here.
    lvLocation->setEnabled(false);
    auto* items = new QVBoxLayout;
    items->addWidget(lblItem);
    items->addWidget(lvItem, 1);
    auto* locations = new QVBoxLayout;
    locations->addWidget(chkLocationID);
    locations->addWidget(lvLocation, 1);
    auto* lists = new QHBoxLayout;
    lists->setContentsMargins(8, 8, 8, 8);
    lists->addLayout(items, 1);
    lists->addLayout(locations, 1);

    auto* column = new QVBoxLayout(pnlInterfaceStockLedger);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pnlDesc);
    column->addWidget(tbarReport);
    column->addLayout(lists, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlInterfaceStockLedger);

    // Each call puts its second widget right after its first, so the calls form a chain and must
    // stay in this order.
    setTabOrder(cbValuationMethod, chkByDate);
    setTabOrder(chkByDate, dtpByDate);
    setTabOrder(dtpByDate, tbReport);
    setTabOrder(tbReport, lvItem);
    setTabOrder(lvItem, chkLocationID);
    setTabOrder(chkLocationID, lvLocation);

    // The toggled signal also fires when code changes a box, so the location list and the date
    // picker follow the box in that case too.
    connect(chkLocationID, &QCheckBox::toggled, this,
            &TfrmInterfaceStockLedger::chkLocationIDClick);
    connect(chkByDate, &QCheckBox::toggled, this, &TfrmInterfaceStockLedger::chkByDateClick);
    connect(tbReport, &QToolButton::clicked, this, &TfrmInterfaceStockLedger::tbReportClick);
    // Docked in the main window, no dialog answers Enter: in a choice it
    // shows the card, and so does an item chosen in the list (Enter or a
    // double click).
    widgets::pressOnEnter(pnlInterfaceStockLedger, tbReport);
    // The call goes through the button's click, so choosing an item runs the same checks as
    // pressing Report. With tbReport as the context object, the connection ends when the button is
    // destroyed.
    connect(lvItem, &QTreeWidget::itemActivated, tbReport, [this] { tbReport->click(); });
    FormCreate();
    // A virtual call inside a constructor reaches this class's own version, which needs pnlDesc to
    // exist already.
    RefreshBackground();
}

void TfrmInterfaceStockLedger::FormCreate() {
    for (QWidget* w : std::initializer_list<QWidget*>{lblItem, chkLocationID, tbarReport}) {
        UseUIFont(w);
    }
}

// Each activation presets the method again, reselects the first item and location, and returns the
// date to today. The two check boxes keep their state. The method is set as a combo index, so the
// combo must list the methods in the order of TCostMethod.
void TfrmInterfaceStockLedger::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    main.SetHeaderCaption(QStringLiteral("Report : Stock Ledger Card"));
    main.SetHeaderImage(-1);
    cbValuationMethod->setCurrentIndex(int(CompanyCostMethod()));
    Refill(lvItem, QStringLiteral("SELECT ItemID FROM Item ORDER BY ItemID"));
    Refill(lvLocation, QStringLiteral("SELECT LocID FROM Location ORDER BY LocID"));
    dtpByDate->setDate(QDate::currentDate());
}

void TfrmInterfaceStockLedger::DeactivateModule() {
    // The page can be left when no user is signed in or the context is gone, and then there is no
    // user object to call.
    if (AppContext::current() != nullptr && AppContext::current()->currentUser) {
        CurrentUser().EndGrant(QStringLiteral("Report_StockLedgerCard"));
    }
}

void TfrmInterfaceStockLedger::RefreshBackground() {
    TzqvForm::RefreshBackground();
    ApplyPanelBackground();
}

void TfrmInterfaceStockLedger::ApplyPanelBackground() {
    ApplyBackgroundFill(pnlDesc);
}

// Clearing the box only disables the list. Its selection stays and applies again when the box is
// ticked.
void TfrmInterfaceStockLedger::chkLocationIDClick() {
    lvLocation->setEnabled(chkLocationID->isChecked());
}

void TfrmInterfaceStockLedger::chkByDateClick() {
    EnableDatePicker(chkByDate, dtpByDate);
}

// Checks the item, then the location, then the method. The first one missing gets a message and
// the focus, and no card opens.
void TfrmInterfaceStockLedger::tbReportClick() {
    const QString item = Selected(lvItem);
    if (item.isEmpty()) {
        ShowInfoMessage(QStringLiteral("Please select an item for the stock valuation report."));
        lvItem->setFocus();
        return;
    }
    itemId_ = item;
    if (chkLocationID->isChecked()) {
        const QString loc = Selected(lvLocation);
        if (loc.isEmpty()) {
            ShowInfoMessage(QStringLiteral("Please select a location for the selected item."));
            lvLocation->setFocus();
            return;
        }
        // Kept only while the box is ticked. An older value may remain in locId_ otherwise, and
        // Place leaves it out.
        locId_ = loc;
    }
    // The position in this table is the combo index: 0 opens module 52, 1 opens 53 and 2 opens 54.
    // A combo without a choice gives -1, which the range check below catches before the table is
    // read.
    static constexpr int kCards[] = {52, 53, 54};
    const int index = cbValuationMethod->currentIndex();
    if (index < 0 || index >= int(std::size(kCards))) {
        ShowInfoMessage(QStringLiteral("Please select a stock valuation method."));
        cbValuationMethod->setFocus();
        cbValuationMethod->showPopup();
        return;
    }
    ShowReportView(switcher_, kCards[index]);
}

// A member is set only when its box is ticked. With both boxes clear the place comes back unset,
// which means all locations up to now.
costing::TCostPlace TfrmInterfaceStockLedger::Place() const {
    costing::TCostPlace place;
    if (ByLocation()) {
        place.LocID = locId_;
    }
    if (ByDate()) {
        place.CutDate = PickerDate();
    }
    return place;
}

// Returns the date whether or not the date box is ticked; Place is what applies the box.
QDate TfrmInterfaceStockLedger::PickerDate() const {
    return dtpByDate->date();
}

bool TfrmInterfaceStockLedger::ByDate() const {
    return chkByDate->isChecked();
}

bool TfrmInterfaceStockLedger::ByLocation() const {
    return chkLocationID->isChecked();
}
