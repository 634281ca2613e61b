/*
 * Builds the adjustment form on top of TfrmStockDocument: a header of date, status and remarks,
 * and an offset page where lots are picked. The public constructor only chooses the specification
 * and hands on to the protected one, which a twin kind can call with its own. ShowHeader copies
 * the current header row into the controls, and CollectHeader copies the controls into the header
 * structure for saving. The tables are reached through dm() at each call and none is held by the
 * form.
 */
#include "stock/adjustment_form.h"

#include "app/icon_table.h"
#include "data/app_context.h"
#include "data/data_modules.h"
#include "data/tdm.h"
#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/fill_panel.h"
#include "stock/offset_page.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The offset page and the hint for empty lines are missing here on purpose: adjustmentLayout adds
// them in the protected constructor, so that a twin kind gets them too.
TStockDocumentFormSpec adjustmentSpec() {
    TStockDocumentFormSpec spec;
    spec.Kind = stock::StockDocumentKind::Adjustment;
    spec.FormName = S("frmAdjustment");
    spec.WindowCaption = S("Adjustment");
    spec.HeaderImage = picture::Adjustment;
    spec.ListGridName = S("dxdbgAdjustment");
    spec.LinesGridName = S("dxdbgAdjustDetail");
    return spec;
}

// What every kind laid out as an adjustment shares: the offset page and
// what its empty lines say.
TStockDocumentFormSpec adjustmentLayout(TStockDocumentFormSpec spec) {
    // The specification is taken by value, so the caller's copy is untouched; whatever it held in
    // these two fields is replaced.
    spec.OffsetPage = true;
    spec.LinesHint = S("Double click on the grid to display and adjust inventory items");
    return spec;
}

// This is a function and not a stored reference, so that dm() is first called when the page is
// built and not when the constructor's arguments are made.
db::DataSet& adjustmentPage() {
    return dm().queAdjStockIn;
}

TOffsetPageSpec adjustmentPageSpec() {
    TOffsetPageSpec offset = TOffsetPage::QuantityPage(S("Adjustment"), QString());
    // Lots of one item at two locations look alike but for it: the
    // location stays in sight, first in the sort.
    for (grid::GridColumn& c : offset.Columns) {
        // The column is hidden and not removed, so it remains in the page's column list.
        if (c.field == QLatin1String("Qty")) {
            c.visible = false;
        }
    }
    offset.Sorting = {{S("LocID"), Qt::AscendingOrder}, {S("Type"), Qt::AscendingOrder}};
    // The key is the adjustment's own. The BOM page uses one ending in BOM, so the two pages do
    // not share a layout.
    offset.LayoutKey = S("Software\\Valdermok\\Tallivex\\Transaction\\Offset\\Adjustment");
    return offset;
}

}  // namespace

// adjustmentSpec is called here, but the two page functions are passed uncalled; the protected
// constructor calls them once it knows that an application context exists.
TfrmAdjustment::TfrmAdjustment(TModuleSwitcher& switcher)
    : TfrmAdjustment(switcher, adjustmentSpec(), {adjustmentPage, adjustmentPageSpec}) {}

TfrmAdjustment::TfrmAdjustment(TModuleSwitcher& switcher, TStockDocumentFormSpec spec,
                               TOffsetSource source)
    : TfrmStockDocument(switcher, adjustmentLayout(std::move(spec))) {
    // The parent widget owns the box, and the box owns the controls created in it, so nothing here
    // needs deleting.
    auto* box = new QWidget(pnlHeader);
    box->setObjectName(S("pnlHeaderFields"));
    dtpDate = widgets::NewDateEdit(box, S("dtpDate"));
    lblDate = NewLabel(box, "lblDate", S("Dat&e :"), dtpDate);
    mmRemarks = new QPlainTextEdit(box);
    mmRemarks->setObjectName(S("mmRemarks"));
    // Tab leaves the remarks instead of typing a tab character; without this the tab order set
    // below would stop here.
    mmRemarks->setTabChangesFocus(true);
    // Room for three lines of text and 12 pixels more: with a line spacing of 16 the height is 16
    // * 3 + 12 = 60.
    mmRemarks->setFixedHeight(QFontMetrics(mmRemarks->font()).lineSpacing() * 3 + 12);
    lblRemarks = NewLabel(box, "lblRemarks", S("Remar&ks :"), mmRemarks);
    lblRemarks->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblID = new QLabel(box);
    lblID->setObjectName(S("lblID"));
    QFont bold = lblID->font();
    bold.setBold(true);
    lblID->setFont(bold);

    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(lblDate, 0, 0);
    grid->addWidget(dtpDate, 0, 1);
    // The status label, the status box and the voided label are inherited. Adding them to this
    // grid also moves them into the box that holds it.
    grid->addWidget(rxlblStatus, 0, 2);
    grid->addWidget(cbStatus, 0, 3);
    grid->addWidget(lblID, 0, 4);
    grid->addWidget(lblDocVoided, 0, 5);
    grid->addWidget(lblRemarks, 1, 0);
    grid->addWidget(mmRemarks, 1, 1, 1, 5);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    HeaderLayout->addWidget(box);
    // Each call puts its second widget behind its first, so the pairs have to run from front to
    // back to form one chain: date, status, remarks, lines.
    setTabOrder(dtpDate, cbStatus);
    setTabOrder(cbStatus, mmRemarks);
    setTabOrder(mmRemarks, dxdbgDetail->view());
    // An adjustment shows no totals (a write-off's are unit costs summed).
    pnlFooter->hide();

    // Without an application context there is no data module to take the query from. The form is
    // then still built, but without its offset page.
    if (AppContext::current() != nullptr) {
        BuildOffsetPage(source.page(), source.spec());
    }
    RefreshBackground();
}

std::vector<TListColumn> TfrmAdjustment::OffsetLineColumns() const {
    return {{"ItemID", "Item ID"}, {"ItemDesc", "Description"},
            {"LocID", "Location"}, {"ExpDate", "Expiration Date"},
            {"Qty", "Qty"},        {"UOM", "Unit"},
            {"Notes", "Notes"},    {"SerialNo", "Serial No"},
            {"Batch", "Batch"}};
}

db::DataSet& TfrmAdjustment::Header() const {
    return dm().tblAdjustment;
}

db::DataSet& TfrmAdjustment::Detail() {
    return dm().tblAdjustmentDetail;
}

void TfrmAdjustment::OpenTables() {
    dm().OpenAdjustmentTables();
}

std::vector<grid::GridColumn> TfrmAdjustment::ListColumns() const {
    std::vector<grid::GridColumn> columns = ListGridColumns({{"AdjustID", "Adjustment ID"},
                                                             {"AdjDate", "Date"},
                                                             {"Status", ""},
                                                             {"Remarks", ""},
                                                             {"NetTotal", "Net Total"},
                                                             {"GrossTotal", "Gross Total", false},
                                                             {"Voided", "", false},
                                                             {"CreatedBy", "Created By", false},
                                                             {"CreatedAt", "Created At", false}});
    // The format goes to the first column by position, which is AdjustID. A column inserted before
    // it would take the format instead.
    columns.front().displayFormat = S(",0;(0)");
    return columns;
}

// There are no totals to clear in this form, so the entry fields are reset instead. lblID is left
// alone; NewHeader clears it.
void TfrmAdjustment::ClearTotals() {
    dtpDate->setDate(QDate::currentDate());
    mmRemarks->clear();
}

void TfrmAdjustment::NewHeader() {
    ClearTotals();
    lblID->clear();
    // The label is hidden because a new adjustment has no number yet; ShowHeader must show it
    // again for a saved one.
    lblID->hide();
    dtpDate->setFocus();
}

void TfrmAdjustment::ShowHeader() {
    db::DataSet& header = Header();
    dtpDate->setDate(header.asDate(S("AdjDate")));
    mmRemarks->setPlainText(header.asString(S("Remarks")));
    // arg inserts the number without grouping, so 1234 reads "Adjustment ID : 1234".
    lblID->setText(S("Adjustment ID : %1").arg(header.asInt(S("AdjustID"))));
    lblID->show();
}

// Only this form's own inputs are listed; the inherited status box is not among them.
std::vector<QWidget*> TfrmAdjustment::HeaderInputs() const {
    return {dtpDate, mmRemarks};
}

void TfrmAdjustment::CollectHeader(stock::StockDocumentHeader& header) const {
    // Just these two fields are written; the other members of the header stay as the caller left
    // them.
    header.TranDate = dtpDate->date();
    header.Remarks = mmRemarks->toPlainText();
}

QWidget* TfrmAdjustment::FieldControl(stock::StockField field) const {
    // Only the date has a control of its own here; other fields, the remarks included, are left to
    // the base class.
    return field == stock::StockField::Date ? dtpDate : TfrmStockDocument::FieldControl(field);
}

void TfrmAdjustment::FocusAfterSave() {
    dtpDate->setFocus();
}

db::DataSet* TfrmAdjustment::ReportHeaderQuery() const {
    // The query belongs to the data module; the caller gets a borrowed pointer.
    return &dm().dmReport.queAdj;
}
