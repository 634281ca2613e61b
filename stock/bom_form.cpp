/*
 * Builds the form on which an item is assembled out of material lots. The header sits on a Main
 * tab in front of the lines, and the chosen item steers the rest: its units, its description and
 * the query of the offset page. The total of the lines becomes the material cost, which feeds the
 * total cost together with labour and other cost. For saving, assembly() gathers the controls,
 * CheckHeader has them checked and SaveNewDocument passes them to the stock engine. OnActivate has
 * to open the lookup lists before the header is used, and OnDeactivate closes them and gives the
 * shared item list its usual query back.
 */
#include "stock/bom_form.h"

#include "app/icon_table.h"
#include "app/lookup_binding.h"
#include "app/lookup_form.h"
#include "app/module_host.h"
#include "data/app_context.h"
#include "data/data_modules.h"
#include "data/lot_picks.h"
#include "data/messages.h"
#include "data/pick_lists.h"
#include "data/query_texts.h"
#include "data/reg_settings.h"
#include "data/tdm.h"
#include "master/master_widgets.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/money_edit.h"
#include "stock/engine/assembly.h"
#include "stock/offset_page.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

using db::Currency;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

TStockDocumentFormSpec bomSpec() {
    TStockDocumentFormSpec spec;
    spec.Kind = stock::StockDocumentKind::Assembly;
    spec.FormName = S("frmBOM");
    spec.WindowCaption = S("Bill Of Materials");
    spec.HeaderImage = picture::BillOfMaterials;
    spec.ListGridName = S("dxdbgBOM");
    spec.LinesGridName = S("dxdbgBOMDetail");
    spec.OffsetPage = true;
    spec.LineCostShown = true;
    return spec;
}

TOffsetPageSpec bomPageSpec() {
    TOffsetPageSpec offset = TOffsetPage::QuantityPage(S("Proposed"), QString());
    // Lots of one material at two locations look alike but for it: the
    // location stays in sight, first in the sort.
    offset.Sorting = {{S("LocID"), Qt::AscendingOrder}, {S("Type"), Qt::AscendingOrder}};
    // This key differs from the adjustment page's, so the two offset pages do not share a layout
    // although they sort alike.
    offset.LayoutKey = S("Software\\Valdermok\\Tallivex\\Transaction\\Offset\\BOM");
    offset.ConfirmHint = S("Confirm|Confirm the materials and close");
    return offset;
}

widgets::LookupCombo* newLookup(QWidget* parent, const char* name) {
    auto* box = new widgets::LookupCombo(parent);
    box->setObjectName(S(name));
    box->setMinimumWidth(150);
    return box;
}

QDateEdit* newDate(QWidget* parent, const char* name) {
    return widgets::NewDateEdit(parent, S(name));
}

QString textOf(const widgets::LookupCombo* box) {
    // Only the key counts, not the text in the box. A text without a chosen row has no valid key
    // and gives an empty string, which OffsetQuery takes as "no item chosen".
    const QVariant key = box->keyValue();
    return key.isValid() ? key.toString() : QString();
}

// The item lists of the module: only items that can be assembled, the
// discontinued ones too when the preferences show them.
QString bomItemsSql() {
    // Both statements must return the same columns: the lookup is keyed on ItemID, and showItem
    // reads ItemDesc and UOM from the chosen row. They differ only in the condition on
    // Discontinue.
    return RegSettings().DisplayDicontinued
               ? S("SELECT ItemID, ItemDesc, UOM, Serialized, StkType FROM Item WHERE "
                   "BOMContainer = 1 ORDER BY ItemID")
               : S("SELECT ItemID, ItemDesc, UOM, Serialized, StkType FROM Item WHERE "
                   "BOMContainer = 1 AND Discontinue = 0 ORDER BY ItemID");
}

}  // namespace

TfrmBOM::TfrmBOM(TModuleSwitcher& switcher) : TfrmStockDocument(switcher, bomSpec()) {
    // The header lies on its own tab before the lines.
    pnlMain = NewTabPanel(pcDisplay, &tsMain, "tsMain", "pnlMain", S("Main"));
    // removeTab takes the page out of the tab widget without deleting it, so the same page can be
    // inserted again at position 0.
    pcDisplay->removeTab(pcDisplay->indexOf(tsMain));
    pcDisplay->insertTab(0, tsMain, S("Main"));
    // tsDetails is a second pointer to the inherited page, not a new page. Renaming it through one
    // pointer is seen through the other.
    tsDetails = tsDetail;
    tsDetails->setObjectName(S("tsDetails"));
    pcDisplay->setTabText(pcDisplay->indexOf(tsDetails), S("Details"));
    pcDisplay->setCurrentIndex(0);

    QWidget* p = pnlMain;
    edBOMID = NewEdit(p, "edBOMID", 20);
    lblBOMID = NewLabel(p, "lblBOMID", S("&BOM ID :"), edBOMID);
    rxdblkItem = newLookup(p, "rxdblkItem");
    lblItem = NewLabel(p, "lblItem", S("It&em ID :"), rxdblkItem);
    rxdblkUOM = newLookup(p, "rxdblkUOM");
    lblUOM = NewLabel(p, "lblUOM", S("&Unit :"), rxdblkUOM);
    rxdblkLoc = newLookup(p, "rxdblkLoc");
    lblLoc = NewLabel(p, "lblLoc", S("Locat&ion :"), rxdblkLoc);
    dtpDate = newDate(p, "dtpDate");
    lblDate = NewLabel(p, "lblDate", S("Date :"), dtpDate);
    cbBatch = NewPickList(p, "cbBatch", 20);
    rxlblBatch = NewLabel(p, "rxlblBatch", S("Batch :"));
    // The label is created without a partner and tied to the box here. HookPickList then gets
    // both, as the label is where the user opens the batch list for editing.
    rxlblBatch->setBuddy(cbBatch);
    HookPickList(cbBatch, PickListGroup::Batch, rxlblBatch);
    edSerial = NewEdit(p, "edSerial", 20);
    lblSerial = NewLabel(p, "lblSerial", S("Seria&l No :"), edSerial);
    dtpExpDate = newDate(p, "dtpExpDate");
    chkExpDate = new QCheckBox(S("E&xp. Date :"), p);
    chkExpDate->setObjectName(S("chkExpDate"));
    // A date typed or picked for the expiry is the assembly's expiry: the
    // box beside it is ticked, so the save keeps it.
    const auto expires = [this] { chkExpDate->setChecked(true); };
    // newDate returns the general QDateEdit, while the signal for a typed date exists only in the
    // derived class, so the cast is checked before connecting.
    if (auto* typed = qobject_cast<widgets::DateEdit*>(dtpExpDate)) {
        connect(typed, &widgets::DateEdit::dateTyped, chkExpDate, expires);
    }
    // calendarWidget is null when the date box has no calendar popup.
    if (QCalendarWidget* calendar = dtpExpDate->calendarWidget()) {
        // The calendar reports a mouse click and a choice by keyboard with different signals, so
        // both are connected. dateChanged would not do: setDate in NewHeader and ShowHeader can
        // emit it too and would tick the box without the user.
        connect(calendar, &QCalendarWidget::clicked, chkExpDate, expires);
        connect(calendar, &QCalendarWidget::activated, chkExpDate, expires);
    }
    rxceLabourCost = NewMoneyEdit(p, "rxceLabourCost", CurrencyFormat());
    lblLabourCost = NewLabel(p, "lblLabourCost", S("L&abour Cost :"), rxceLabourCost);
    rxceOtherCost = NewMoneyEdit(p, "rxceOtherCost", CurrencyFormat());
    lblOtherCost = NewLabel(p, "lblOtherCost", S("Other &Cost :"), rxceOtherCost);
    ceMaterialCost = NewMoneyEdit(p, "ceMaterialCost", CurrencyFormat());
    lblMaterialCost = NewLabel(p, "lblMaterialCost", S("Material Cost :"));
    ceTotalCost = NewMoneyEdit(p, "ceTotalCost", CurrencyFormat());
    lblTotalCost = NewLabel(p, "lblTotalCost", S("Total Cost :"));
    // Computed: read-only, silver and out of the tab order.
    for (widgets::MoneyEdit* e : {ceMaterialCost, ceTotalCost}) {
        // The locked boxes still take setValue from code: ShowLinesTotal and rxceLabourCostChange
        // fill them.
        e->setLocked(true);
    }
    // The bold font is made once from the total's font and used again for lblID below.
    QFont bold = ceTotalCost->font();
    bold.setBold(true);
    ceTotalCost->setFont(bold);
    mmRemarks = new QPlainTextEdit(p);
    mmRemarks->setObjectName(S("mmRemarks"));
    // Tab moves on from the remarks instead of typing a tab character.
    mmRemarks->setTabChangesFocus(true);
    // At least three lines of text and 12 pixels: with a line spacing of 16 that is 60. It is a
    // minimum and not a fixed height, because the row of the remarks takes the spare height of the
    // tab.
    mmRemarks->setMinimumHeight(QFontMetrics(mmRemarks->font()).lineSpacing() * 3 + 12);
    lblRemarks = NewLabel(p, "lblRemarks", S("Remar&ks :"), mmRemarks);
    lblRemarks->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblID = new QLabel(p);
    lblID->setObjectName(S("lblID"));
    lblID->setFont(bold);

    auto* grid = new QGridLayout(p);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->addWidget(lblBOMID, 0, 0);
    grid->addWidget(edBOMID, 0, 1);
    grid->addWidget(lblID, 0, 2, 1, 2);
    // The voided label here, and the status label and box further down, are inherited. Adding them
    // to this grid moves them onto the Main tab, which they need because pnlHeader is hidden.
    grid->addWidget(lblDocVoided, 0, 4);
    grid->addWidget(lblItem, 1, 0);
    grid->addWidget(rxdblkItem, 1, 1);
    grid->addWidget(lblUOM, 1, 2);
    grid->addWidget(rxdblkUOM, 1, 3);
    grid->addWidget(lblLoc, 2, 0);
    grid->addWidget(rxdblkLoc, 2, 1);
    grid->addWidget(lblDate, 2, 2);
    grid->addWidget(dtpDate, 2, 3);
    grid->addWidget(rxlblStatus, 3, 0);
    grid->addWidget(cbStatus, 3, 1);
    grid->addWidget(rxlblBatch, 3, 2);
    grid->addWidget(cbBatch, 3, 3);
    grid->addWidget(lblSerial, 4, 0);
    grid->addWidget(edSerial, 4, 1);
    grid->addWidget(chkExpDate, 4, 2);
    grid->addWidget(dtpExpDate, 4, 3);
    grid->addWidget(lblLabourCost, 5, 0);
    grid->addWidget(rxceLabourCost, 5, 1);
    grid->addWidget(lblMaterialCost, 5, 2);
    grid->addWidget(ceMaterialCost, 5, 3);
    grid->addWidget(lblOtherCost, 6, 0);
    grid->addWidget(rxceOtherCost, 6, 1);
    grid->addWidget(lblTotalCost, 6, 2);
    grid->addWidget(ceTotalCost, 6, 3);
    grid->addWidget(lblRemarks, 7, 0);
    // The remarks span columns 1 to 4, the full width beside their label.
    grid->addWidget(mmRemarks, 7, 1, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(7, 1);
    // Everything of the header is on the Main tab.
    pnlHeader->hide();
    pnlFooter->hide();

    // The order follows the rows of the grid, left to right. The two computed cost boxes are left
    // out, since nothing can be typed into them.
    QWidget* order[] = {edBOMID,        rxdblkItem,    rxdblkUOM, rxdblkLoc,  dtpDate,
                        cbStatus,       cbBatch,       edSerial,  chkExpDate, dtpExpDate,
                        rxceLabourCost, rxceOtherCost, mmRemarks};
    // The loop starts at 1 because each step links a control to the one before it: 13 controls
    // give 12 links, made from front to back.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    // The models and the offset page need the data module. Without an application context the form
    // is built with unbound lookups.
    if (AppContext::current() != nullptr) {
        TdmLookup& lookup = dm().dmLookup;
        // Each model is given the address of a query of the data module, so that module has to
        // outlive the form's use of the models.
        itemModel_ = std::make_unique<db::DataSetModel>(&lookup.queItem);
        unitModel_ = std::make_unique<db::DataSetModel>(&lookup.queConversion);
        locationModel_ = std::make_unique<db::DataSetModel>(&lookup.queLocation);
        BindLookup(*rxdblkItem, *itemModel_, S("ItemID"), {S("ItemID"), S("ItemDesc")});
        // The unit list belongs to one item: it is bound here, but showItem opens it only when an
        // item is chosen.
        BindLookup(*rxdblkUOM, *unitModel_, S("ConvertedUOM"), {S("ConvertedUOM")});
        BindLookup(*rxdblkLoc, *locationModel_, S("LocID"), {S("LocID"), S("LocDesc")});
        BuildOffsetPage(dm().queStockIn, bomPageSpec());
    }
    // The handlers are connected after the binding, so a key change caused by the binding itself
    // does not run them on a half-built form.
    connect(rxdblkItem, &widgets::LookupCombo::keyChanged, this, &TfrmBOM::rxdblkItemChange);
    for (widgets::MoneyEdit* e : {rxceLabourCost, rxceOtherCost, ceMaterialCost}) {
        // One handler serves all three parts of the total. The material cost is included although
        // it is locked, because ShowLinesTotal changes it from code.
        connect(e, &widgets::MoneyEdit::valueChanged, this, &TfrmBOM::rxceLabourCostChange);
    }
    RefreshBackground();
}

// The models are members of this class and are destroyed after this body, while the boxes are
// child widgets that go later, with the base class. Unbinding them here keeps a box from pointing
// at a destroyed model in between.
TfrmBOM::~TfrmBOM() {
    // The boxes go before their models.
    for (widgets::LookupCombo* box : {rxdblkItem, rxdblkUOM, rxdblkLoc}) {
        box->setLookup(nullptr, QString());
    }
}

void TfrmBOM::RefreshBackground() {
    TfrmStockDocument::RefreshBackground();
    // pnlMain is created by this form, so it is filled here in addition to what the base class
    // paints.
    ApplyBackgroundFill(pnlMain);
}

void TfrmBOM::EnableLookupLabels(bool Enabled) {
    TfrmStockDocument::EnableLookupLabels(Enabled);
    // The batch label opens its list on a click, so it follows the same switch as the inherited
    // lookup labels. The tooltip goes when it is disabled, as it would promise a click that does
    // nothing.
    rxlblBatch->setEnabled(Enabled);
    rxlblBatch->setToolTip(Enabled ? S("Click here to edit the batch list") : QString());
}

// ------------------------------------------------------------ the kind's tables

db::DataSet& TfrmBOM::Header() const {
    return dm().dmTran.tblBOM;
}

db::DataSet& TfrmBOM::Detail() {
    return dm().dmTran.tblBOMDetail;
}

void TfrmBOM::OpenTables() {
    dm().dmTran.OpenBOMTables();
}

std::vector<grid::GridColumn> TfrmBOM::ListColumns() const {
    std::vector<grid::GridColumn> columns =
        ListGridColumns({{"BOMID", "BOM ID"},
                         {"ItemID", "Item ID"},
                         {"UOM", "Unit"},
                         {"LocID", "Location"},
                         {"Date", ""},
                         {"Status", ""},
                         {"TotalCost", "Total Cost"},
                         {"ItemDesc", "Item Description", false},
                         {"Batch", "", false},
                         {"SerialNo", "Serial No", false},
                         {"ExpDate", "Exp. Date", false},
                         {"Remarks", "", false},
                         {"MaterialCost", "Material Cost", false},
                         {"LabourCost", "Labour Cost", false},
                         {"OtherCost", "Other Cost", false},
                         {"IssDocNo", "Issue No", false},
                         {"RecDocNo", "Receipt No", false},
                         {"Voided", "", false},
                         {"CreatedBy", "Created By", false},
                         {"CreatedAt", "Created At", false}});
    for (grid::GridColumn& c : columns) {
        // The field name decides, with letter case: TotalCost, MaterialCost, LabourCost and
        // OtherCost get the currency format. A money column whose name does not end in Cost would
        // have to be given it separately.
        if (c.field.endsWith(QLatin1String("Cost"))) {
            c.displayFormat = CurrencyFormat();
        }
    }
    return columns;
}

std::vector<TListColumn> TfrmBOM::OffsetLineColumns() const {
    return {{"ItemID", "Item ID"}, {"ItemDesc", "Description"},
            {"LocID", "Location"}, {"ExpDate", "Expiration Date"},
            {"UOM", "Unit"},       {"Qty", "Qty"},
            {"Notes", "Notes"},    {"SerialNo", "Serial No"},
            {"Batch", "Batch"}};
}

db::DataSet* TfrmBOM::ReportHeaderQuery() const {
    return &dm().dmReport.queBOM;
}

// ------------------------------------------------------------ module protocol

void TfrmBOM::OnActivate() {
    TdmLookup& lookup = dm().dmLookup;
    // The query is closed before its text is replaced and then opened again. bomItemsSql reads the
    // preferences at this moment, so a change to the discontinued setting shows at the next
    // activation.
    lookup.queItem.close();
    lookup.queItem.setSql(bomItemsSql());
    lookup.queItem.open();
    lookup.OpenLocations();
    lblID->clear();
    pcDisplay->setCurrentIndex(0);
}

void TfrmBOM::OnDeactivate() {
    // Closing the item list clears the item: nothing is left to drop.
    const QScopedValueRollback leaving(leaving_, true);
    // leaving_ is put back when the function ends, also by an exception, so later item changes are
    // handled normally again.
    TdmLookup& lookup = dm().dmLookup;
    lookup.queItem.close();
    lookup.queLocation.close();
    // This list is opened by showItem and not by OnActivate, but it has to be closed here as well.
    // The item query stays closed after its text is replaced below; its next user opens it, as
    // OnActivate does for this form.
    lookup.queConversion.close();
    // The other users of the item list expect every item in it.
    lookup.queItem.setSql(querytext::lookupItems());
}

// ------------------------------------------------------------ the header

void TfrmBOM::NewHeader() {
    lblID->clear();
    edBOMID->clear();
    rxdblkLoc->clearKey();
    // The lines are empty by now, so the item's change handler only clears
    // the unit, its list and the item's description; the unit is cleared
    // here too, for a saved assembly whose item was shown as a text alone.
    rxdblkItem->clearKey();
    rxdblkUOM->clearKey();
    dtpDate->setDate(QDate::currentDate());
    // ceTotalCost is not in the list: each change of these three runs rxceLabourCostChange, which
    // brings the total to zero.
    for (widgets::MoneyEdit* e : {rxceLabourCost, rxceOtherCost, ceMaterialCost}) {
        e->setValue(Currency());
    }
    cbBatch->setCurrentText(QString());
    edSerial->clear();
    // Today's date is only a starting point for the picker. With the box beside it unticked,
    // assembly() leaves the expiry out.
    dtpExpDate->setDate(QDate::currentDate());
    chkExpDate->setChecked(false);
    mmRemarks->clear();
    FocusAfterSave();
}

void TfrmBOM::ShowHeader() {
    db::DataSet& bom = Header();
    edBOMID->setText(bom.asString(S("BOMID")));
    // An item no longer offered for assembly (discontinued, or no longer
    // a container) still names the saved BOM's item and unit, read-only.
    for (const auto& [box, field] : {std::pair{rxdblkItem, "ItemID"}, std::pair{rxdblkUOM, "UOM"},
                                     std::pair{rxdblkLoc, "LocID"}}) {
        // The item has to come before the unit. Setting the item runs rxdblkItemChange, which
        // clears the unit and opens the list of that item's units; a unit set earlier would be
        // lost, and its key would be looked up in the wrong list.
        const QString key = bom.asString(S(field));
        // When the list has no row for the key, the saved text is shown instead. The box then
        // displays the value but has no key behind it.
        if (!box->setKeyValue(key)) {
            box->setEditText(key);
        }
    }
    dtpDate->setDate(bom.asDate(S("Date")));
    rxceLabourCost->setValue(bom.asCurrency(S("LabourCost")));
    rxceOtherCost->setValue(bom.asCurrency(S("OtherCost")));
    // The saved total is not read: setting the three parts makes rxceLabourCostChange add them up
    // again.
    ceMaterialCost->setValue(bom.asCurrency(S("MaterialCost")));
    cbBatch->setCurrentText(bom.asString(S("Batch")));
    edSerial->setText(bom.asString(S("SerialNo")));
    const QDate expires = bom.asDate(S("ExpDate"));
    // A row without an expiry gives an invalid date. The box is then unticked and the picker shows
    // today's date, as it does for a new assembly.
    chkExpDate->setChecked(expires.isValid());
    dtpExpDate->setDate(expires.isValid() ? expires : QDate::currentDate());
    mmRemarks->setPlainText(bom.asString(S("Remarks")));
    // The description as saved: the item may no longer be offered.
    lblID->setText(S("Item : ") + bom.asString(S("ItemDesc")));
    pcDisplay->setCurrentIndex(0);
}

void TfrmBOM::ClearTotals() {
    // The header keeps its values after a save: Save & New clears it
    // through New, Save & close shows the saved BOM.
}

void TfrmBOM::FocusAfterSave() {
    // The Main tab is brought to the front first, because a control on a tab that is not showing
    // cannot take the keyboard focus.
    pcDisplay->setCurrentIndex(0);
    edBOMID->setFocus();
}

std::vector<QWidget*> TfrmBOM::HeaderInputs() const {
    // The computed material and total costs are left out, as they are not entered. The inherited
    // status box is not listed either.
    return {edBOMID,  rxdblkItem, rxdblkUOM,  rxdblkLoc,      dtpDate,       cbBatch,
            edSerial, chkExpDate, dtpExpDate, rxceLabourCost, rxceOtherCost, mmRemarks};
}

// This is the one place where the controls become an assembly header. CheckHeader and
// SaveNewDocument both call it, so what is checked and what is saved are gathered in the same way.
stock::AssemblyHeader TfrmBOM::assembly() const {
    stock::AssemblyHeader h;
    h.BOMID = edBOMID->text();
    h.ItemID = textOf(rxdblkItem);
    h.UOM = textOf(rxdblkUOM);
    h.LocID = textOf(rxdblkLoc);
    h.Date = dtpDate->date();
    h.Status = cbStatus->currentText();
    h.Batch = cbBatch->currentText();
    h.SerialNo = edSerial->text();
    // Without the tick ExpDate keeps its initial value, whatever date the picker shows.
    if (chkExpDate->isChecked()) {
        h.ExpDate = dtpExpDate->date();
    }
    h.Remarks = mmRemarks->toPlainText();
    // Only the entered costs go into the header. The material cost is left out here;
    // SaveNewDocument hands over the lines it comes from.
    h.LabourCost = rxceLabourCost->value();
    h.OtherCost = rxceOtherCost->value();
    return h;
}

void TfrmBOM::CollectHeader(stock::StockDocumentHeader& header) const {
    // Not saved as a numbered document: SaveNewDocument takes the
    // assembly's own header.
    header.TranDate = dtpDate->date();
    header.Remarks = mmRemarks->toPlainText();
}

bool TfrmBOM::CheckHeader() {
    // An empty optional means that the header was accepted. Otherwise the refusal carries both the
    // text to show and the field to go to.
    const std::optional<stock::StockRefusal> refusal =
        stock::CheckAssemblyHeader(dm().InvDatabase, assembly());
    if (!refusal) {
        return true;
    }
    ShowInfoMessage(refusal->text);
    FocusField(refusal->focus);
    return false;
}

QWidget* TfrmBOM::FieldControl(stock::StockField field) const {
    switch (field) {
        case stock::StockField::BOMID:
            return edBOMID;
        case stock::StockField::Location:
            return rxdblkLoc;
        case stock::StockField::Item:
            return rxdblkItem;
        case stock::StockField::Unit:
            return rxdblkUOM;
        case stock::StockField::Date:
            return dtpDate;
        case stock::StockField::Batch:
            return cbBatch;
        case stock::StockField::SerialNo:
            return edSerial;
        default:
            // Fields without a control of this form's own, the status among them, are left to the
            // base class.
            return TfrmStockDocument::FieldControl(field);
    }
}

// ------------------------------------------------------------ handlers

void TfrmBOM::showItem() {
    TdmLookup& lookup = dm().dmLookup;
    const QVariant item = rxdblkItem->keyValue();
    // An invalid key means that no item is chosen. The unit list is closed in that case, so that
    // it cannot offer the units of the item before.
    if (item.isValid()) {
        lblID->setText(S("Item : ") + rxdblkItem->value(S("ItemDesc")).toString());
        // The units are looked up by the item's own unit, taken from the chosen row of the item
        // list, not by its ID.
        lookup.OpenConversions(rxdblkItem->value(S("UOM")).toString());
    } else {
        lblID->clear();
        lookup.queConversion.close();
    }
}

void TfrmBOM::rxdblkItemChange() {
    // A unit of the item chosen before means nothing for this one.
    rxdblkUOM->clearKey();
    showItem();
    // Lines are dropped only when the user changes the item of a new assembly that already has
    // lines or picks. leaving_ keeps the closing of the item list in OnDeactivate from doing it,
    // and the mode test protects a saved assembly being shown. The picks were selected with the
    // former item left out, so they could include the one now to be assembled.
    if (!leaving_ && RecordMode() == rmNew &&
        (!dm().tblDocDetails.isEmpty() || pgOffset->HoldsPicks())) {
        DropLinesAndPicksTold();
    }
}

void TfrmBOM::rxceLabourCostChange() {
    // The sum is always taken afresh from the three boxes, so the order in which they change does
    // not matter: labour 20.00, other 5.00 and material 75.00 give 100.00.
    ceTotalCost->setValue(rxceLabourCost->value() + rxceOtherCost->value() +
                          ceMaterialCost->value());
}

// ------------------------------------------------------------ the offset page

bool TfrmBOM::OffsetQuery(QString& sql, QVariantMap& parameters) {
    const QString item = textOf(rxdblkItem);
    if (item.isEmpty()) {
        ShowInfoMessage(S("Please select an item to be assembled first."));
        // The item box is on the Main tab, while the user may be on the lines, so the tab is
        // changed before the focus is set.
        pcDisplay->setCurrentIndex(0);
        rxdblkItem->setFocus();
        // On refusal neither output has been written, so the caller must not use them when the
        // result is false.
        return false;
    }
    // The assembled item's own lots are never its materials; the item is
    // bound, so that no ID can change what the query selects.
    sql = TLotPicks::assemblySql();
    // The map key is the name of the parameter in the statement, so the two must be changed
    // together.
    parameters = {{S("ItemID"), item}};
    return true;
}

void TfrmBOM::ShowLinesTotal(Currency total) {
    // The new value also runs rxceLabourCostChange, so the total cost follows the lines without a
    // call from here.
    ceMaterialCost->setValue(total);
}

// ------------------------------------------------------------ the engine

stock::StockDocumentResult TfrmBOM::SaveNewDocument(
    const std::vector<stock::StockDocumentLine>& lines, QVariant& key) {
    // The header is gathered once and kept, so the key below comes from the same values that were
    // handed to the engine.
    const stock::AssemblyHeader header = assembly();
    const stock::AssemblyResult result =
        stock::SaveAssembly(stock::StockDocumentContext::Current(), header, lines);
    if (result.ok) {
        // The key is set only after a successful save and without outer blanks: " B-12 " gives
        // "B-12". After a refusal the caller's key stays as it was.
        key = header.BOMID.trimmed();
    }
    return result;
}

stock::StockDocumentResult TfrmBOM::VoidCurrentDocument() {
    // The key of an assembly is the BOM ID typed by the user, so it is passed as text and not as a
    // number. Erasing and reading the state below use it in the same way.
    return stock::VoidAssembly(stock::StockDocumentContext::Current(), CurrentKey().toString());
}

stock::StockDocumentResult TfrmBOM::EraseCurrentDocument() {
    return stock::EraseAssembly(stock::StockDocumentContext::Current(), CurrentKey().toString());
}

stock::StockDocumentState TfrmBOM::CurrentDocumentState() {
    return stock::ReadAssemblyState(stock::StockDocumentContext::Current(),
                                    CurrentKey().toString());
}
