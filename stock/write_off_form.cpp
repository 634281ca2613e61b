/*
 * Fits the adjustment form to write-offs by supplying a different spec, offset page, pair of
 * tables and lot query. Lots are picked in the page's query, ConfirmLines turns those picks into
 * document lines, and ReapplyConfirmed carries the lines back onto the page after a save failed on
 * a changed lot. What is not overridden here, such as collecting and checking the header, is left
 * to the base forms.
 */
#include "stock/write_off_form.h"

#include "app/icon_table.h"
#include "data/app_context.h"
#include "data/data_modules.h"
#include "data/lot_picks.h"
#include "data/tdm.h"
#include "platform/db/dataset.h"
#include "stock/engine/write_off.h"

#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

TStockDocumentFormSpec writeOffSpec() {
    TStockDocumentFormSpec spec;
    spec.Kind = stock::StockDocumentKind::WriteOff;
    spec.FormName = S("frmWriteOff");
    spec.WindowCaption = S("Write-Off");
    spec.HeaderImage = picture::WriteOff;
    spec.ListGridName = S("dxdbgWriteOff");
    spec.LinesGridName = S("dxdbgWriteOffDetail");
    spec.LineCostShown = true;
    return spec;
}

// Passed to the adjustment form as a function, not called in the argument list, so dm() is not
// touched until the base asks for the query.
db::DataSet& writeOffPage() {
    return dm().queWOStockIn;
}

TOffsetPageSpec writeOffPageSpec() {
    TOffsetPageSpec offset = TOffsetPage::WriteOffPage();
    // A key of its own keeps this page's layout apart from the transfer page's.
    offset.LayoutKey = S("Software\\Valdermok\\Tallivex\\Transaction\\Offset\\Write Off");
    return offset;
}

}  // namespace

// Virtual calls made while a base constructor runs do not reach the overrides below, so the page's
// query and spec go in as arguments.
TfrmWriteOff::TfrmWriteOff(TModuleSwitcher& switcher)
    : TfrmAdjustment(switcher, writeOffSpec(), {writeOffPage, writeOffPageSpec}) {}

// Each line shows its location, because the lots are not limited to one chosen in the header as
// they are for a transfer.
std::vector<TListColumn> TfrmWriteOff::OffsetLineColumns() const {
    return {{"ItemID", "Item ID"}, {"ItemDesc", "Description"},    {"LocID", "Location"},
            {"UOM", "Unit"},       {"ExpDate", "Expiration Date"}, {"Qty", "Qty"},
            {"Notes", "Notes"},    {"SerialNo", "Serial No"},      {"Batch", "Batch"}};
}

// Needs no header choice first, so it never refuses; parameters are cleared so that none from an
// earlier use remain.
bool TfrmWriteOff::OffsetQuery(QString& sql, QVariantMap& parameters) {
    sql = TLotPicks::writeOffSql();
    parameters.clear();
    return true;
}

std::vector<stock::StockDocumentLine> TfrmWriteOff::ConfirmLines() {
    return stock::ConfirmWriteOffPicks(pgOffset->Query());
}

// The counterpart of ConfirmLines on the same query: a change to what a pick holds has to be made
// in both engine routines.
void TfrmWriteOff::ReapplyConfirmed(const std::vector<stock::StockDocumentLine>& lines) {
    stock::ReapplyWriteOffPicks(pgOffset->Query(), lines);
}

db::DataSet& TfrmWriteOff::Header() const {
    return dm().tblWriteOff;
}

db::DataSet& TfrmWriteOff::Detail() {
    return dm().tblWriteOffDetail;
}

void TfrmWriteOff::OpenTables() {
    dm().OpenWriteOffTables();
}

std::vector<grid::GridColumn> TfrmWriteOff::ListColumns() const {
    std::vector<grid::GridColumn> columns = ListGridColumns({{"WriteOffID", "Write-Off ID"},
                                                             {"WriteOffDate", "Date"},
                                                             {"Status", ""},
                                                             {"Remarks", ""},
                                                             {"GrossTotal", "Gross Total", false},
                                                             {"NetTotal", "Net Total", false},
                                                             {"Voided", "", false},
                                                             {"CreatedBy", "Created By", false},
                                                             {"CreatedAt", "Created At", false}});
    // Meant for the write-off number, so WriteOffID must stay the first column.
    columns.front().displayFormat = S(",0;(0)");
    return columns;
}

void TfrmWriteOff::ShowHeader() {
    db::DataSet& header = Header();
    dtpDate->setDate(header.asDate(S("WriteOffDate")));
    mmRemarks->setPlainText(header.asString(S("Remarks")));
    // The number is shown as a caption and not in an edit box: write-off 17 reads "Write-Off ID :
    // 17".
    lblID->setText(S("Write-Off ID : %1").arg(header.asInt(S("WriteOffID"))));
    lblID->show();
}

db::DataSet* TfrmWriteOff::ReportHeaderQuery() const {
    return &dm().dmReport.queWO;
}
