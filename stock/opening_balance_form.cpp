/*
 * Supplies the contact document frame with what an opening balance needs: the settings, the
 * tables, the list's columns and a footer of one money field. That field, ceNetTotal, is the whole
 * footer state, since the gross and net accessors all go to it. It is zeroed for a new document,
 * filled from NetTotal when a stored header is shown, and totalled again from the line buffer
 * after a reference copy.
 */
#include "stock/opening_balance_form.h"

#include "app/icon_table.h"
#include "app/module_host.h"
#include "data/app_context.h"
#include "data/tdm.h"
#include "master/master_widgets.h"
#include "platform/db/dataset.h"
#include "platform/grid/grid_types.h"
#include "platform/widgets/money_edit.h"
#include "stock/lines/reference_copy.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using db::Currency;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Evaluated before the base constructor runs, when no member of the form exists yet, so it must
// not depend on the form.
TStockDocumentFormSpec openingSpec() {
    TStockDocumentFormSpec spec;
    spec.Kind = stock::StockDocumentKind::OpeningBalance;
    spec.FormName = S("frmOpeningBalance");
    spec.WindowCaption = S("Opening Balance");
    spec.HeaderImage = picture::OpeningBalance;
    spec.ListGridName = S("dxdbgOpenBal");
    spec.LinesGridName = S("dxdbgOpenBalDetail");
    spec.TypedLines = true;
    return spec;
}

}  // namespace

TfrmOpeningBalance::TfrmOpeningBalance(TModuleSwitcher& switcher)
    : TfrmContactDocument(switcher, openingSpec()) {
    auto* box = new QWidget(pnlFooter);
    box->setObjectName(S("pnlTotals"));
    ceNetTotal = NewMoneyEdit(box, "ceNetTotal", CurrencyFormat());
    // Closes the field to typing only; the accessors, ClearTotals and ShowHeader still fill it
    // through setValue.
    ceNetTotal->setReadOnly(true);
    ceNetTotal->setFocusPolicy(Qt::NoFocus);
    lblNetTotal = NewLabel(box, "lblNetTotal", S("Net Total :"), ceNetTotal);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(lblNetTotal);
    row->addWidget(ceNetTotal);
    FooterLayout->addWidget(box);
    // The offset indicator of the lot-taking documents means nothing here.
    connect(tbCloseFile, &QAction::triggered, this, [this] { MainWindow().SetStatusText({}); });

    RefreshBackground();
}

// Gross and net are one number here, so of setGrossTotal and setNetTotal the later call wins:
// gross 100 followed by net 90 leaves both reading 90.
Currency TfrmOpeningBalance::grossTotal() const {
    return ceNetTotal->value();
}
void TfrmOpeningBalance::setGrossTotal(Currency value) {
    ceNetTotal->setValue(value);
}
Currency TfrmOpeningBalance::netTotal() const {
    return ceNetTotal->value();
}
void TfrmOpeningBalance::setNetTotal(Currency value) {
    ceNetTotal->setValue(value);
}

db::DataSet& TfrmOpeningBalance::Header() const {
    return dm().tblOpenBal;
}

db::DataSet& TfrmOpeningBalance::Detail() {
    return dm().tblOpenBalDetail;
}

void TfrmOpeningBalance::OpenTables() {
    dm().OpenOpeningBalanceTables();
}

std::vector<grid::GridColumn> TfrmOpeningBalance::ListColumns() const {
    std::vector<grid::GridColumn> columns = ListGridColumns({{"DocNo", "Doc No"},
                                                             {"Type", ""},
                                                             {"ID", ""},
                                                             {"TranDate", "Date"},
                                                             {"Status", ""},
                                                             {"RefNo", "Ref No"},
                                                             {"NetTotal", "Net"},
                                                             {"CreatedAt", "Created At", false},
                                                             {"CreatedBy", "Created By", false}});
    // front() is DocNo, the first entry of the list above; put another column first and it would
    // get this format instead.
    columns.front().displayFormat = S(",0;(0)");
    return columns;
}

// Also puts the date back to today, so it suits the start of a document, not one being shown.
void TfrmOpeningBalance::ClearTotals() {
    dtpDate->setDate(QDate::currentDate());
    ceNetTotal->setValue(Currency());
}

void TfrmOpeningBalance::NewHeader() {
    // Comes first, so the base's NewHeader starts with today's date and a zero total.
    ClearTotals();
    TfrmContactDocument::NewHeader();
}

void TfrmOpeningBalance::ShowHeader() {
    MainWindow().SetStatusText({});
    TfrmContactDocument::ShowHeader();
    // Set after the base has shown the header, so the stored figure is what the field ends with.
    ceNetTotal->setValue(Header().asCurrency(S("NetTotal")));
}

std::vector<QWidget*> TfrmOpeningBalance::HeaderInputs() const {
    std::vector<QWidget*> inputs = TfrmContactDocument::HeaderInputs();
    inputs.push_back(ceNetTotal);
    return inputs;
}

db::DataSet* TfrmOpeningBalance::ReportHeaderQuery() const {
    return &dm().dmReport.queOpening;
}

void TfrmOpeningBalance::OnDeactivate() {
    MainWindow().SetStatusText({});
}

void TfrmOpeningBalance::AfterReferenceAdd() {
    // The sum is taken over the buffer tblDocDetails, not over the table that Detail() returns.
    ReTotalAfterCopy(*this, BufferLinesTotal(dm().tblDocDetails));
}
