/*
 * Moves stock between two locations on top of the shared stock document form. The chosen
 * from-location feeds the lot query of the offset page, the lots picked there become the lines,
 * and the header is read back from the controls for the check and the save. OffsetLocation ties
 * these steps together: OffsetQuery records the location the page is asked for, and a later change
 * of the look-up is compared with it to decide whether lines and picks must go. GrossTotal takes
 * the lines' total from the base form, because the footer that would show it is hidden.
 */
#include "stock/transfer_form.h"

#include "app/icon_table.h"
#include "app/lookup_binding.h"
#include "app/module_host.h"
#include "data/app_context.h"
#include "data/data_modules.h"
#include "data/document_numbering.h"
#include "data/lot_picks.h"
#include "data/messages.h"
#include "data/tdm.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/lookup_combo.h"
#include "stock/engine/stock_out_documents.h"
#include "stock/offset_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

using db::Currency;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// TypedLines and LineCostShown keep their default of false, so the form gets neither the Search
// and Reference tabs nor a cost in its lines.
TStockDocumentFormSpec transferSpec() {
    TStockDocumentFormSpec spec;
    spec.Kind = stock::StockDocumentKind::Transfer;
    spec.FormName = S("frmTransfer");
    spec.WindowCaption = S("Transfer");
    spec.HeaderImage = picture::Transfer;
    spec.ListGridName = S("dxdbgTransfer");
    spec.LinesGridName = S("dxdbgTransferDetail");
    spec.OffsetPage = true;
    spec.LinesHint = S(
        "Double click on the grid to display and transfer available inventory items from selected "
        "location");
    return spec;
}

// The box comes back without a look-up; the constructor binds it later, and only when there is an
// application context.
widgets::LookupCombo* newLocationBox(QWidget* parent, const char* name) {
    auto* box = new widgets::LookupCombo(parent);
    box->setObjectName(S(name));
    box->setMinimumWidth(140);
    return box;
}

}  // namespace

// The body relies on what the base constructor has already made: the header panel and its layout,
// the status controls and the lines grid are placed or linked here, not created.
TfrmTransfer::TfrmTransfer(TModuleSwitcher& switcher)
    : TfrmStockDocument(switcher, transferSpec()) {
    auto* box = new QWidget(pnlHeader);
    box->setObjectName(S("pnlHeaderFields"));
    edTranNo = NewEdit(box, "edTranNo", 12);
    edTranNo->setReadOnly(true);
    // The number is filled by NewHeader or ShowHeader, and CollectHeader reads it back from this
    // text, so the box has to hold a plain number.
    edTranNo->setEnabled(false);
    edTranNo->setAlignment(Qt::AlignRight);
    lblTranNo = NewLabel(box, "lblTranNo", S("Transfer No. :"), edTranNo);
    dtpDate = widgets::NewDateEdit(box, S("dtpDate"));
    lblDate = NewLabel(box, "lblDate", S("Transfer Dat&e :"), dtpDate);
    edRefNo = NewEdit(box, "edRefNo", 20);
    lblRefNo = NewLabel(box, "lblRefNo", S("Ref No. &:"), edRefNo);
    rxdblkLocFrom = newLocationBox(box, "rxdblkLocFrom");
    lblLocFrom = NewLabel(box, "lblLocFrom", S("From &Location :"), rxdblkLocFrom);
    rxdblkLocTo = newLocationBox(box, "rxdblkLocTo");
    lblLocTo = NewLabel(box, "lblLocTo", S("To Lo&cation :"), rxdblkLocTo);

    // Read as it is typed: the reference (where New leaves the focus) and
    // the date, then the two locations and the status; the number, which
    // nobody types, at the right.
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(lblRefNo, 0, 0);
    grid->addWidget(edRefNo, 0, 1);
    grid->addWidget(lblDate, 0, 2);
    grid->addWidget(dtpDate, 0, 3);
    grid->addWidget(lblTranNo, 0, 5);
    grid->addWidget(edTranNo, 0, 6);
    grid->addWidget(lblLocFrom, 1, 0);
    grid->addWidget(rxdblkLocFrom, 1, 1);
    grid->addWidget(lblLocTo, 1, 2);
    grid->addWidget(rxdblkLocTo, 1, 3);
    grid->addWidget(rxlblStatus, 1, 5);
    grid->addWidget(cbStatus, 1, 6);
    grid->addWidget(lblDocVoided, 2, 0, 1, 2);
    // Column 4 holds no control and takes all the spare width, which pushes the number and the
    // status to the right edge.
    grid->setColumnStretch(4, 1);
    edTranNo->setMaximumWidth(edTranNo->sizeHint().width());
    HeaderLayout->addWidget(box);
    // Each call links one pair, so the calls must follow the chain from first to last; after the
    // status the focus moves on to the lines grid.
    setTabOrder(edRefNo, dtpDate);
    setTabOrder(dtpDate, rxdblkLocFrom);
    setTabOrder(rxdblkLocFrom, rxdblkLocTo);
    setTabOrder(rxdblkLocTo, cbStatus);
    setTabOrder(cbStatus, dxdbgDetail->view());
    // A transfer shows no totals.
    pnlFooter->hide();

    // dm() is asked for only when an application context exists. Without one the look-ups stay
    // unbound and no offset page is built here.
    if (AppContext::current() != nullptr) {
        fromModel_ = std::make_unique<db::DataSetModel>(&dm().tblLocation);
        toModel_ = std::make_unique<db::DataSetModel>(&dm().tblLocation);
        // LocID is the key of both look-ups, so keyValue() gives the very value that goes into the
        // lot query and the header.
        BindLookup(*rxdblkLocFrom, *fromModel_, S("LocID"), {S("LocID"), S("LocDesc")});
        BindLookup(*rxdblkLocTo, *toModel_, S("LocID"), {S("LocID"), S("LocDesc")});
        TOffsetPageSpec offset = TOffsetPage::QuantityPage(S("Proposed"), S("ItemID"));
        offset.OffsetTabName = S("tsMain");
        offset.ReferenceTabName = S("tsReference");
        offset.LayoutKey = S("Software\\Valdermok\\Tallivex\\Transaction\\Offset\\Transfer");
        // Only the query object is handed over here; its text and LocID parameter come from
        // OffsetQuery, once a from-location is chosen.
        BuildOffsetPage(dm().queStockIn, std::move(offset));
    }
    // Connected after the binding, so a key change caused by setting up the look-up does not reach
    // the handler.
    connect(rxdblkLocFrom, &widgets::LookupCombo::keyChanged, this,
            &TfrmTransfer::rxdblkLocFromChange);
    RefreshBackground();
}

// The two models are members and die before the base classes delete the combo boxes, so the boxes
// must let go of them first.
TfrmTransfer::~TfrmTransfer() {
    rxdblkLocFrom->setLookup(nullptr, QString());
    rxdblkLocTo->setLookup(nullptr, QString());
}

// A look-up with nothing chosen yields an empty string, which OffsetQuery tests for and
// CollectHeader passes on as the missing location.
QString TfrmTransfer::locationOf(const widgets::LookupCombo* box) const {
    return box->keyValue().isNull() ? QString() : box->keyValue().toString();
}

// Acts only while a new document is entered and there are lines or picks to lose. Case does not
// count: with the page built for "MAIN", choosing "main" keeps the lines, while "EAST" or an
// emptied look-up drops them. OffsetLocation is not updated here; the next OffsetQuery does that.
void TfrmTransfer::rxdblkLocFromChange() {
    // Lines picked at one location never survive a change of it; the
    // user is told they went.
    if (RecordMode() == rmNew && (!dm().tblDocDetails.isEmpty() || pgOffset->HoldsPicks()) &&
        locationOf(rxdblkLocFrom).compare(OffsetLocation, Qt::CaseInsensitive) != 0) {
        DropLinesAndPicksTold();
    }
}

bool TfrmTransfer::OffsetQuery(QString& sql, QVariantMap& parameters) {
    // Recorded before the test, so a refused request leaves OffsetLocation empty.
    OffsetLocation = locationOf(rxdblkLocFrom);
    if (OffsetLocation.isEmpty()) {
        ShowInfoMessage(
            S("Please select a proper location from where you want to initiate this transfer."));
        rxdblkLocFrom->setFocus();
        return false;
    }
    sql = TLotPicks::transferSql();
    parameters = {{S("LocID"), OffsetLocation}};
    return true;
}

void TfrmTransfer::ShowLinesTotal(Currency total) {
    GrossTotal = total;
}

std::vector<TListColumn> TfrmTransfer::OffsetLineColumns() const {
    // The lines of a transfer keep no location of their own: the header's.
    return {{"ItemID", "Item ID"}, {"ItemDesc", "Description"}, {"Qty", "Qty"},
            {"UOM", "Unit"},       {"Notes", "Notes"},          {"SerialNo", "Serial No"},
            {"Batch", "Batch"},    {"Factor", "Factor", false}, {"StockInKey", "Lot", false}};
}

db::DataSet& TfrmTransfer::Header() const {
    return dm().tblTransfer;
}

db::DataSet& TfrmTransfer::Detail() {
    return dm().tblTransferDetail;
}

void TfrmTransfer::OpenTables() {
    dm().OpenTransferTables();
}

std::vector<grid::GridColumn> TfrmTransfer::ListColumns() const {
    std::vector<grid::GridColumn> columns = ListGridColumns({{"DocNo", "Transfer No"},
                                                             {"TranDate", "Date"},
                                                             {"Status", ""},
                                                             {"RefNo", "Ref No"},
                                                             {"LocFrom", "From"},
                                                             {"LocTo", "To"},
                                                             {"NetTotal", "Net Total", false},
                                                             {"Voided", "", false},
                                                             {"CreatedBy", "Created By", false},
                                                             {"CreatedAt", "Created At", false}});
    // The format is meant for the document number, so DocNo has to stay first in the list above.
    columns.front().displayFormat = S(",0;(0)");
    return columns;
}

// Also puts the date back to today, so both New and a finished save leave the form dated for the
// next transfer.
void TfrmTransfer::ClearTotals() {
    dtpDate->setDate(QDate::currentDate());
    GrossTotal = Currency();
}

void TfrmTransfer::NewHeader() {
    edTranNo->setText(QString::number(NewDocumentCounter(dm().InvDatabase, kTransferNumbering)));
    OffsetLocation.clear();
    ClearTotals();
    {
        // Emptying the look-up for a new document is not a change made by the user, so the handler
        // must not run and announce dropped lines. The to-location has no handler connected here
        // and needs no blocker.
        const QSignalBlocker quiet(rxdblkLocFrom);
        rxdblkLocFrom->clearKey();
    }
    rxdblkLocTo->clearKey();
    edRefNo->clear();
    edRefNo->setFocus();
}

void TfrmTransfer::ShowHeader() {
    db::DataSet& header = Header();
    edTranNo->setText(QString::number(header.asInt(S("DocNo"))));
    dtpDate->setDate(header.asDate(S("TranDate")));
    edRefNo->setText(header.asString(S("RefNo")));
    // Stays in force to the end of the method: showing a saved document must not look like a new
    // choice of from-location.
    const QSignalBlocker quiet(rxdblkLocFrom);
    rxdblkLocFrom->setKeyValue(header.asString(S("LocFrom")));
    rxdblkLocTo->setKeyValue(header.asString(S("LocTo")));
}

// Collects the header the same way as the save does, so the values checked are the ones on screen.
// A refusal brings its own text and the field it is about, which FocusField turns into a control
// by way of FieldControl.
bool TfrmTransfer::CheckHeader() {
    // Both locations, and two different ones, before any line is looked at.
    stock::StockDocumentHeader header;
    CollectHeader(header);
    const std::optional<stock::StockRefusal> refusal =
        stock::CheckStockOutHeader(dm().InvDatabase, Kind(), header);
    if (!refusal) {
        return true;
    }
    ShowInfoMessage(refusal->text);
    FocusField(refusal->focus);
    return false;
}

// The number box is left out on purpose: EnableHeader switches what is listed here, and the number
// must stay disabled.
std::vector<QWidget*> TfrmTransfer::HeaderInputs() const {
    return {dtpDate, edRefNo, rxdblkLocFrom, rxdblkLocTo};
}

void TfrmTransfer::CollectHeader(stock::StockDocumentHeader& header) const {
    // Text that is not a number gives 0.
    header.DocNo = edTranNo->text().toLongLong();
    header.TranDate = dtpDate->date();
    header.RefNo = edRefNo->text();
    header.LocFrom = locationOf(rxdblkLocFrom);
    header.LocTo = locationOf(rxdblkLocTo);
}

// Fields without a control of their own here fall through to the base form's answer. A refusal
// about LocTo, for example, puts the focus in rxdblkLocTo.
QWidget* TfrmTransfer::FieldControl(stock::StockField field) const {
    switch (field) {
        case stock::StockField::LocFrom:
            return rxdblkLocFrom;
        case stock::StockField::LocTo:
            return rxdblkLocTo;
        case stock::StockField::Date:
            return dtpDate;
        case stock::StockField::RefNo:
            return edRefNo;
        default:
            return TfrmStockDocument::FieldControl(field);
    }
}

// Unlike New, which starts at the reference, a save leaves the focus on the from-location, without
// which no offset page opens.
void TfrmTransfer::FocusAfterSave() {
    rxdblkLocFrom->setFocus();
}

// The query belongs to the report data module; the caller gets a pointer to it, not ownership.
db::DataSet* TfrmTransfer::ReportHeaderQuery() const {
    return &dm().dmReport.queTransfer;
}
