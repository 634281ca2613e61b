/*
 * Builds the form for issue documents on top of TfrmContactDocument and ties it to the issue
 * tables of the data module. The overrides supply the tables, list columns and report query, and
 * carry the number and totals between record and widgets. A new document is set up by NewHeader
 * and a saved one by ShowHeader; CollectHeader reads the number back from its box. The gross and
 * net totals live in two edits on a hidden panel, which act as plain storage behind the footer's
 * getters and setters.
 */
#include "stock/issue_form.h"

#include "app/icon_table.h"
#include "data/app_context.h"
#include "data/data_modules.h"
#include "data/document_numbering.h"
#include "data/tdm.h"
#include "master/master_widgets.h"
#include "platform/db/dataset.h"
#include "platform/grid/grid_types.h"
#include "platform/widgets/money_edit.h"
#include "stock/offset_page.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using db::Currency;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

TStockDocumentFormSpec issueSpec() {
    TStockDocumentFormSpec spec;
    spec.Kind = stock::StockDocumentKind::Issue;
    spec.FormName = S("frmIssue");
    spec.WindowCaption = S("Issue Goods");
    spec.HeaderImage = picture::Issue;
    spec.ListGridName = S("dxdbgIssue");
    spec.LinesGridName = S("dxdbgIssueDetail");
    spec.OffsetPage = true;
    return spec;
}

}  // namespace

TfrmIssue::TfrmIssue(TModuleSwitcher& switcher) : TfrmContactDocument(switcher, issueSpec()) {
    CustomerFirst = true;
    InternalTargetName = S("Bill Of Materials Issue");
    QWidget* header = HeaderGrid->parentWidget();
    // The number cannot be typed: NewHeader or ShowHeader fills the box, and CollectHeader takes
    // the document number from its text.
    edIssNo = NewEdit(header, "edIssNo", 12);
    edIssNo->setReadOnly(true);
    edIssNo->setEnabled(false);
    edIssNo->setAlignment(Qt::AlignRight);
    lblIssNo = NewLabel(header, "lblIssNo", S("Issue No. :"), edIssNo);
    HeaderGrid->addWidget(lblIssNo, 0, 6);
    HeaderGrid->addWidget(edIssNo, 0, 7);

    // The footer of the line engine's protocol; an issue shows no totals.
    ceGrossTotal = NewMoneyEdit(pnlFooter, "ceGrossTotal", CurrencyFormat());
    ceNetTotal = NewMoneyEdit(pnlFooter, "ceNetTotal", CurrencyFormat());
    for (widgets::MoneyEdit* e : {ceGrossTotal, ceNetTotal}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        FooterLayout->addWidget(e);
    }
    pnlFooter->hide();

    // The offset page works on the data module's queStockIn, so it is built only when an
    // application context exists. Without one the form still comes up, minus that page.
    if (AppContext::current() != nullptr) {
        TOffsetPageSpec offset = TOffsetPage::QuantityPage(S("Proposed"), S("LocID"));
        offset.LayoutKey = S("Software\\Valdermok\\Tallivex\\Transaction\\Offset\\Issue");
        BuildOffsetPage(dm().queStockIn, std::move(offset));
    }
    RefreshBackground();
}

Currency TfrmIssue::grossTotal() const {
    return ceGrossTotal->value();
}
void TfrmIssue::setGrossTotal(Currency value) {
    ceGrossTotal->setValue(value);
}
Currency TfrmIssue::netTotal() const {
    return ceNetTotal->value();
}
void TfrmIssue::setNetTotal(Currency value) {
    ceNetTotal->setValue(value);
}

db::DataSet& TfrmIssue::Header() const {
    return dm().tblIssue;
}

db::DataSet& TfrmIssue::Detail() {
    return dm().tblIssueDetail;
}

void TfrmIssue::OpenTables() {
    dm().OpenIssueTables();
}

std::vector<grid::GridColumn> TfrmIssue::ListColumns() const {
    std::vector<grid::GridColumn> columns = ListGridColumns({{"DocNo", "Issue No"},
                                                             {"Type", ""},
                                                             {"ID", ""},
                                                             {"TranDate", "Date"},
                                                             {"Status", ""},
                                                             {"RefNo", "Ref No"},
                                                             {"Voided", "", false},
                                                             {"CreatedBy", "Created By", false},
                                                             {"CreatedAt", "Created At", false}});
    // The format goes to whichever column is first, so DocNo must stay at the head of the list
    // above.
    columns.front().displayFormat = S(",0;(0)");
    return columns;
}

// This also puts the date back to today, so calling it on a document in progress replaces the date
// entered.
void TfrmIssue::ClearTotals() {
    dtpDate->setDate(QDate::currentDate());
    ceGrossTotal->setValue(Currency());
    ceNetTotal->setValue(Currency());
}

// Gross and net take the same figure: lines that total 120.00 give 120.00 in both.
void TfrmIssue::ShowLinesTotal(Currency total) {
    ceGrossTotal->setValue(total);
    ceNetTotal->setValue(total);
}

void TfrmIssue::NewHeader() {
    edIssNo->setText(QString::number(NewDocumentCounter(dm().InvDatabase, kIssueNumbering)));
    ClearTotals();
    TfrmContactDocument::NewHeader();
}

// The base class goes first here, unlike in NewHeader. The totals come from the stored header and
// are not added up from the lines again.
void TfrmIssue::ShowHeader() {
    TfrmContactDocument::ShowHeader();
    db::DataSet& header = Header();
    edIssNo->setText(QString::number(header.asInt(S("DocNo"))));
    ceGrossTotal->setValue(header.asCurrency(S("GrossTotal")));
    ceNetTotal->setValue(header.asCurrency(S("NetTotal")));
}

bool TfrmIssue::CheckHeader() {
    return CheckContact();
}

// toLongLong gives 0 for text that is not a number, so an empty box is collected as document 0.
void TfrmIssue::CollectHeader(stock::StockDocumentHeader& header) const {
    TfrmContactDocument::CollectHeader(header);
    header.DocNo = edIssNo->text().toLongLong();
}

db::DataSet* TfrmIssue::ReportHeaderQuery() const {
    return &dm().dmReport.queIssue;
}
