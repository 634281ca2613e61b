/*
 * Runs the document for goods received and keeps its footer in step while the user types. Discount
 * percentage and discount amount are two views of one value: a change to either works out the
 * other, then the net from gross, discount, taxes and shipping. Most fields the code writes itself
 * are silenced with QSignalBlocker, because their handlers would otherwise recompute from a
 * half-updated footer. A new document takes its tax names, flags and rates from the company
 * record, a stored one shows those of its own header, and CollectHeader gathers the fields into
 * the header structure.
 */
#include "stock/receive_form.h"

#include "app/icon_table.h"
#include "app/module_host.h"
#include "data/app_context.h"
#include "data/document_numbering.h"
#include "data/footer.h"
#include "data/messages.h"
#include "data/tdm.h"
#include "master/master_widgets.h"
#include "platform/db/dataset.h"
#include "platform/db/sql_value.h"
#include "platform/grid/data_grid.h"
#include "platform/grid/grid_types.h"
#include "platform/widgets/anchors.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/money_edit.h"
#include "stock/document_frame_parts.h"
#include "stock/lines/reference_copy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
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

TStockDocumentFormSpec receiveSpec() {
    TStockDocumentFormSpec spec;
    spec.Kind = stock::StockDocumentKind::Receive;
    spec.FormName = S("frmReceive");
    spec.WindowCaption = S("Receive Goods");
    spec.HeaderImage = picture::Receive;
    spec.ListGridName = S("dxdbgReceive");
    spec.LinesGridName = S("dxdbgReceiveDetail");
    spec.TypedLines = true;
    return spec;
}

}  // namespace

TfrmReceive::TfrmReceive(TModuleSwitcher& switcher) : TfrmContactDocument(switcher, receiveSpec()) {
    QWidget* header = HeaderGrid->parentWidget();
    edRecNo = NewEdit(header, "edRecNo", 12);
    edRecNo->setReadOnly(true);
    edRecNo->setEnabled(false);
    edRecNo->setAlignment(Qt::AlignRight);
    lblRecNo = NewLabel(header, "lblRecNo", S("Receipt No :"), edRecNo);
    HeaderGrid->addWidget(lblRecNo, 0, 6);
    HeaderGrid->addWidget(edRecNo, 0, 7);

    auto* box = new QWidget(pnlFooter);
    box->setObjectName(S("pnlTotals"));
    // The members assigned below point at the same widgets as Totals, so showTaxNames, which
    // passes Totals on, works on the very labels this form uses.
    Totals = NewDocumentFooterEdits(box);
    lblGrossTotal = Totals.lblGrossTotal;
    ceGrossTotal = Totals.ceGrossTotal;
    lblDisc = Totals.lblDisc;
    ceDisc = Totals.ceDisc;
    lblDiscount = Totals.lblDiscount;
    ceDiscount = Totals.ceDiscount;
    chkTax1 = Totals.chkTax1;
    lblTax1 = Totals.lblTax1;
    ceTax1 = Totals.ceTax1;
    chkTax2 = Totals.chkTax2;
    lblTax2 = Totals.lblTax2;
    ceTax2 = Totals.ceTax2;
    lblShpCost = Totals.lblShpCost;
    ceShpCost = Totals.ceShpCost;
    lblNetTotal = Totals.lblNetTotal;
    ceNetTotal = Totals.ceNetTotal;
    FooterLayout->addWidget(box);
    setTabOrder(dxdbgDetail->view(), ceDisc);

    // The gross and net fields get no handler here, so writing the net does not start another
    // round. Whoever calls setGrossTotal has to bring the net up to date as well.
    connect(ceDisc, &widgets::MoneyEdit::valueChanged, this, [this] { ceDiscChange(); });
    connect(ceDiscount, &widgets::MoneyEdit::valueChanged, this, &TfrmReceive::ceDiscountChange);
    for (widgets::MoneyEdit* e : {ceTax1, ceTax2, ceShpCost}) {
        connect(e, &widgets::MoneyEdit::valueChanged, this, &TfrmReceive::ceTax1Change);
    }
    // setChecked does not emit clicked. NewHeader therefore calls chkTax1Click itself, while
    // ShowHeader can tick the boxes without the company's rates replacing the stored ones.
    connect(chkTax1, &QCheckBox::clicked, this, [this] { chkTax1Click(chkTax1); });
    connect(chkTax2, &QCheckBox::clicked, this, [this] { chkTax1Click(chkTax2); });

    RefreshBackground();
}

// ------------------------------------------------------------ footer

Currency TfrmReceive::grossTotal() const {
    return ceGrossTotal->value();
}
void TfrmReceive::setGrossTotal(Currency value) {
    ceGrossTotal->setValue(value);
}
Currency TfrmReceive::discount() const {
    return ceDiscount->value();
}
// A percentage, not a money amount: ceTax1 is filled from the Tax1% columns and goes out as
// Tax1Pct. The column Tax1, without the sign, holds the tax's name.
Currency TfrmReceive::tax1() const {
    return ceTax1->value();
}
Currency TfrmReceive::tax2() const {
    return ceTax2->value();
}
Currency TfrmReceive::shippingCost() const {
    return ceShpCost->value();
}
Currency TfrmReceive::netTotal() const {
    return ceNetTotal->value();
}
void TfrmReceive::setNetTotal(Currency value) {
    ceNetTotal->setValue(value);
}
Currency TfrmReceive::discountPercent() const {
    return ceDisc->value();
}

void TfrmReceive::showNet() {
    ceNetTotal->setValue(FooterNet(grossTotal(), discount(), tax1(), tax2(), shippingCost()));
}

// The percentage leads: the discount amount and the net follow from it and the current gross. When
// ComputeDiscChange gives no result, both fields keep what they held.
void TfrmReceive::ceDiscChange() {
    const std::optional<DiscChange> change =
        ComputeDiscChange(grossTotal(), discountPercent(), tax1(), tax2(), shippingCost());
    if (!change) {
        return;
    }
    {
        // The amount is rounded: the percent must not be worked back from it.
        const QSignalBlocker quiet(ceDiscount);
        // Suppose the rounding is to cents: 5 percent of 9.99 is 0.4995, held as 0.50, and worked
        // back that would put 5.005 in ceDisc.
        ceDiscount->setValue(change->discount);
    }
    ceNetTotal->setValue(change->net);
}

// Here the amount leads. Its sign is settled first, because discount() is read again from the
// field for the percentage and then for the net.
void TfrmReceive::ceDiscountChange() {
    // An amount typed without its sign is the discount it names.
    if (const Currency held = HeaderDiscountAmount(discount()); held != discount()) {
        const QSignalBlocker quiet(ceDiscount);
        ceDiscount->setValue(held);
    }
    // With a zero gross there is nothing to take a percentage of.
    const std::optional<Currency> percent = DiscountPercentOf(grossTotal(), discount());
    if (!percent) {
        return;
    }
    {
        const QSignalBlocker quiet(ceDisc);
        ceDisc->setValue(*percent);
    }
    showNet();
}

// Serves ceTax2 and ceShpCost as well as ceTax1; showNet reads all the fields afresh, so it need
// not know which one changed.
void TfrmReceive::ceTax1Change() {
    showNet();
}

// A box other than chkTax1 counts as the second tax. With the company's Tax1% at 7, ticking
// chkTax1 unlocks ceTax1 and puts 7 in it; unticking locks it and puts 0. A rate typed before is
// replaced either way.
void TfrmReceive::chkTax1Click(QCheckBox* box) {
    widgets::MoneyEdit* rate = box == chkTax1 ? ceTax1 : ceTax2;
    const char* column = box == chkTax1 ? "Tax1%" : "Tax2%";
    rate->setLocked(!box->isChecked());
    {
        const QSignalBlocker quiet(rate);
        rate->setValue(box->isChecked() ? dm().tblCompany.asCurrency(S(column)) : Currency());
    }
    // With a zero gross the net is left alone; in NewHeader it thus stays at the zero ClearTotals
    // has just written.
    if (!grossTotal().isZero()) {
        showNet();
    }
}

void TfrmReceive::showTaxNames() {
    const db::DataSet& company = dm().tblCompany;
    ShowTaxNames(Totals, company.asString(S("Tax1")), company.asString(S("Tax2")));
}

// Leaves the percentage in ceDisc alone; NewHeader zeroes that itself. Silencing keeps the
// clearing of one field from computing a net out of others that still hold the previous document.
void TfrmReceive::ClearTotals() {
    dtpDate->setDate(QDate::currentDate());
    for (widgets::MoneyEdit* e :
         {ceGrossTotal, ceDiscount, ceTax1, ceTax2, ceShpCost, ceNetTotal}) {
        const QSignalBlocker quiet(e);
        e->setValue(Currency());
    }
}

// ------------------------------------------------------------ the frame's hooks

db::DataSet& TfrmReceive::Header() const {
    return dm().tblReceive;
}

db::DataSet& TfrmReceive::Detail() {
    return dm().tblReceiveDetail;
}

void TfrmReceive::OpenTables() {
    dm().OpenReceiveTables();
}

std::vector<grid::GridColumn> TfrmReceive::ListColumns() const {
    std::vector<grid::GridColumn> columns =
        ListGridColumns({{"DocNo", "Receipt No"},
                         {"Type", ""},
                         {"ID", ""},
                         {"TranDate", "Date"},
                         {"Status", ""},
                         {"RefNo", "Ref No"},
                         {"GrossTotal", "Gross"},
                         {"NetTotal", "Net"},
                         {"Discount", "Discount %", false},
                         {"Discount$", "Discount", false},
                         {"ShpCost", "Shipment & Handling", false},
                         {"ApplyTax1", "Apply Tax 1", false},
                         {"Tax1", "Tax 1", false},
                         {"Tax1%", "Tax 1 %", false},
                         {"ApplyTax2", "Apply Tax 2", false},
                         {"Tax2", "Tax 2", false},
                         {"Tax2%", "Tax 2 %", false},
                         {"CreatedBy", "Created By", false},
                         {"CreatedAt", "Created At", false}});
    columns.front().displayFormat = S(",0;(0)");
    return columns;
}

// The order counts: the company record is read again before its names, flags and rates are used,
// and ClearTotals comes before chkTax1Click because it zeroes the very rates that call loads.
void TfrmReceive::NewHeader() {
    Tdm& d = dm();
    edRecNo->setText(QString::number(NewDocumentCounter(d.InvDatabase, kReceiveNumbering)));
    d.tblCompany.requery();
    ClearTotals();
    {
        const QSignalBlocker quiet(ceDisc);
        ceDisc->setValue(Currency());
    }
    showTaxNames();
    chkTax1->setChecked(d.tblCompany.asBool(S("ApplyTax1")));
    chkTax1Click(chkTax1);
    chkTax2->setChecked(d.tblCompany.asBool(S("ApplyTax2")));
    chkTax1Click(chkTax2);
    TfrmContactDocument::NewHeader();
}

void TfrmReceive::ShowHeader() {
    TfrmContactDocument::ShowHeader();
    db::DataSet& header = Header();
    edRecNo->setText(QString::number(header.asInt(S("DocNo"))));
    // The names come from the document, not from the company as in showTaxNames; one that is blank
    // after trimming becomes "Tax 1" or "Tax 2".
    const QString tax1 = header.asString(S("Tax1")).trimmed();
    const QString tax2 = header.asString(S("Tax2")).trimmed();
    chkTax1->setText(tax1.isEmpty() ? S("Tax 1") : tax1);
    chkTax2->setText(tax2.isEmpty() ? S("Tax 2") : tax2);
    lblTax1->setText(chkTax1->text() + S(" :"));
    lblTax2->setText(chkTax2->text() + S(" :"));
    chkTax1->setChecked(header.asBool(S("ApplyTax1")));
    chkTax2->setChecked(header.asBool(S("ApplyTax2")));
    // Loaded silently, so the stored figures appear as they are. Otherwise the first rate would
    // already call showNet with the gross shown before, and the percentage would overwrite the
    // discount amount.
    const std::pair<widgets::MoneyEdit*, const char*> shown[] = {
        {ceTax1, "Tax1%"},       {ceTax2, "Tax2%"},         {ceShpCost, "ShpCost"},
        {ceDisc, "Discount"},    {ceDiscount, "Discount$"}, {ceGrossTotal, "GrossTotal"},
        {ceNetTotal, "NetTotal"}};
    for (const auto& [edit, column] : shown) {
        const QSignalBlocker quiet(edit);
        edit->setValue(header.asCurrency(S(column)));
    }
}

bool TfrmReceive::CheckHeader() {
    return CheckContact();
}

std::vector<QWidget*> TfrmReceive::HeaderInputs() const {
    std::vector<QWidget*> inputs = TfrmContactDocument::HeaderInputs();
    inputs.insert(inputs.end(), {ceDisc, ceGrossTotal, ceNetTotal, ceDiscount, chkTax1, ceTax1,
                                 chkTax2, ceTax2, ceShpCost});
    return inputs;
}

void TfrmReceive::CollectHeader(stock::StockDocumentHeader& header) const {
    TfrmContactDocument::CollectHeader(header);
    // toLongLong gives 0 for text that is not a number, an empty field included.
    header.DocNo = edRecNo->text().toLongLong();
    header.Discount = ceDisc->value();
    header.DiscountAmount = ceDiscount->value();
    header.ApplyTax1 = chkTax1->isChecked();
    header.ApplyTax2 = chkTax2->isChecked();
    header.Tax1 = dm().tblCompany.asString(S("Tax1"));
    header.Tax2 = dm().tblCompany.asString(S("Tax2"));
    // An unticked tax goes out at 0 whatever its field holds: 7 in ceTax1 with chkTax1 clear gives
    // a Tax1Pct of 0.
    header.Tax1Pct = chkTax1->isChecked() ? ceTax1->value() : Currency();
    header.Tax2Pct = chkTax2->isChecked() ? ceTax2->value() : Currency();
    header.ShpCost = ceShpCost->value();
}

QWidget* TfrmReceive::FieldControl(stock::StockField field) const {
    switch (field) {
        case stock::StockField::Tax1:
            return ceTax1;
        case stock::StockField::Tax2:
            return ceTax2;
        // Leads to the discount amount, not to the percentage in ceDisc.
        case stock::StockField::Discount:
            return ceDiscount;
        default:
            return TfrmContactDocument::FieldControl(field);
    }
}

db::DataSet* TfrmReceive::ReportHeaderQuery() const {
    return &dm().dmReport.queReceive;
}

void TfrmReceive::ContactChosen() {
    // The vendor's or customer's own discount becomes the document's.
    const Currency discount = db::currencyOf(rxdblkContact->value(S("Discount")));
    // One below 0, stored before the cards refused it, would add to the
    // total: the document keeps the percentage it had, and a new one says
    // why (a saved one shows what it was saved with).
    if (const auto refusal =
            ContactDiscountRefusal(ContactType(), rxdblkContact->keyValue().toString(), discount)) {
        if (RecordMode() == rmNew) {
            ShowInfoMessage(*refusal);
        }
        return;
    }
    // Deliberately left audible: valueChanged runs ceDiscChange, which brings the discount amount
    // and the net into line with the contact's percentage.
    ceDisc->setValue(discount);
}

void TfrmReceive::AfterSearchAdd() {
    // Applies the percentage again to the gross as it now stands. At 10 percent, a gross grown
    // from 100 to 200 takes the discount from 10 to 20 in size, while the percentage stays.
    ceDiscChange();
}

void TfrmReceive::AfterReferenceAdd() {
    // Totals the buffered lines, the copied ones among them, and passes the form along as the
    // footer to be updated.
    ReTotalAfterCopy(*this, BufferLinesTotal(dm().tblDocDetails));
}
