/*
 * Fills, reads and checks the part of a stock document's header that names its counterparty, date
 * and reference. The type box drives the rest: its text becomes a one-letter code, the code
 * filters the contact table behind the look-up, and the contact picked there sets the name label
 * and the price fields in the shared data module. NewHeader and ShowHeader change the type with
 * its signal blocked and then call cbTypeChange themselves. That call must come before a contact
 * is set, because it empties the look-up. CheckContact and CollectHeader read the same controls
 * back for saving.
 */
#include "stock/contact_document_form.h"

#include "app/lookup_binding.h"
#include "data/app_context.h"
#include "data/messages.h"
#include "data/tdm.h"
#include "master/master_widgets.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/data_grid.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/lookup_combo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The type box stores no codes, so these texts are the only link between a choice and its letter:
// FillTypes, ContactType and ShowHeader must all use the same ones.
const QString kVendor = QStringLiteral("Vendor");
const QString kCustomer = QStringLiteral("Customer");
const QString kInternal = QStringLiteral("Internal");

}  // namespace

TfrmContactDocument::TfrmContactDocument(TModuleSwitcher& switcher, TStockDocumentFormSpec spec)
    : TfrmStockDocument(switcher, std::move(spec)) {
    auto* box = new QWidget(pnlHeader);
    box->setObjectName(S("pnlHeaderFields"));
    cbType = new QComboBox(box);
    cbType->setObjectName(S("cbType"));
    lblType = NewLabel(box, "lblType", S("T&ype :"), cbType);
    rxdblkContact = new widgets::LookupCombo(box);
    rxdblkContact->setObjectName(S("rxdblkContact"));
    rxdblkContact->setMinimumWidth(140);
    lblContact = NewLabel(box, "lblContact", S("&ID :"), rxdblkContact);
    lblTargetName = new QLabel(box);
    lblTargetName->setObjectName(S("lblTargetName"));
    lblTargetName->setMinimumWidth(200);
    dtpDate = widgets::NewDateEdit(box, S("dtpDate"));
    lblDate = NewLabel(box, "lblDate", S("Dat&e :"), dtpDate);
    edRefNo = NewEdit(box, "edRefNo", 20);
    lblRefNo = NewLabel(box, "lblRefNo", S("Ref No &:"), edRefNo);

    HeaderGrid = new QGridLayout(box);
    HeaderGrid->setContentsMargins(0, 0, 0, 0);
    HeaderGrid->addWidget(lblType, 0, 0);
    HeaderGrid->addWidget(cbType, 0, 1);
    HeaderGrid->addWidget(lblContact, 0, 2);
    HeaderGrid->addWidget(rxdblkContact, 0, 3);
    HeaderGrid->addWidget(lblTargetName, 0, 4, 1, 2);
    HeaderGrid->addWidget(lblDate, 1, 0);
    HeaderGrid->addWidget(dtpDate, 1, 1);
    HeaderGrid->addWidget(lblRefNo, 1, 2);
    HeaderGrid->addWidget(edRefNo, 1, 3);
    // The status controls and the voided label belong to the base form; adding them to this grid
    // moves them under the box.
    HeaderGrid->addWidget(rxlblStatus, 1, 4);
    HeaderGrid->addWidget(cbStatus, 1, 5);
    HeaderGrid->addWidget(lblDocVoided, 2, 0, 1, 2);
    HeaderGrid->setColumnStretch(3, 1);
    HeaderGrid->setColumnStretch(5, 1);
    HeaderLayout->addWidget(box);
    // Each call continues from the control before it, so Tab runs through the header and from the
    // status box straight into the lines.
    setTabOrder(cbType, rxdblkContact);
    setTabOrder(rxdblkContact, dtpDate);
    setTabOrder(dtpDate, edRefNo);
    setTabOrder(edRefNo, cbStatus);
    setTabOrder(cbStatus, dxdbgDetail->view());

    if (AppContext::current() != nullptr) {
        contactModel_ = std::make_unique<db::DataSetModel>(&dm().tblContact);
        BindLookup(*rxdblkContact, *contactModel_, S("ID"), {S("ID"), S("Name")});
    }
    // Connected last, so nothing done while building the controls reaches the handlers.
    connect(cbType, &QComboBox::currentIndexChanged, this, &TfrmContactDocument::cbTypeChange);
    connect(rxdblkContact, &widgets::LookupCombo::keyChanged, this,
            &TfrmContactDocument::rxdblkContactChange);
}

TfrmContactDocument::~TfrmContactDocument() {
    // The model is a member and is destroyed before the base class deletes the child widgets, so
    // the look-up must let go of it first.
    rxdblkContact->setLookup(nullptr, QString());
}

QString TfrmContactDocument::ContactType() const {
    const QString text = cbType->currentText();
    if (text == kCustomer) {
        return S("C");
    }
    if (text == kInternal) {
        return S("I");
    }
    // Also the answer when nothing is selected, so a "V" alone doesn't prove that a type was
    // chosen; CheckContact tests the index for that.
    return S("V");
}

void TfrmContactDocument::FillTypes(bool withInternal) {
    const QSignalBlocker quiet(cbType);
    const QString was = cbType->currentText();
    cbType->clear();
    cbType->addItems(CustomerFirst ? QStringList{kCustomer, kVendor}
                                   : QStringList{kVendor, kCustomer});
    if (withInternal) {
        cbType->addItem(kInternal);
    }
    // A choice that is no longer offered leaves the box with no selection: "Internal" refilled
    // without the internal entry gives findText -1. The callers settle the index afterwards.
    cbType->setCurrentIndex(cbType->findText(was));
}

void TfrmContactDocument::cbTypeChange() {
    Tdm& d = dm();
    const QString type = ContactType();
    // The filter keeps its own copy of the code and stays on the shared contact table until the
    // next type change replaces it.
    d.tblContact.setFilter(
        [type](const db::RowRef& row) { return row.value(QStringLiteral("Type")) == type; });
    d.tblContact.setFiltered(true);
    // A contact of the former type would not pass the new filter, so the key, the name and the
    // price fields go together.
    rxdblkContact->clearKey();
    lblTargetName->clear();
    d.PriceLevel = 0;
    d.PriceContactType.clear();
    d.PriceContactID.clear();
}

void TfrmContactDocument::rxdblkContactChange() {
    Tdm& d = dm();
    if (rxdblkContact->keyValue().isNull()) {
        lblTargetName->hide();
        d.PriceLevel = 0;
        d.PriceContactID.clear();
        return;
    }
    const QString type = ContactType();
    // An internal party has no price schedule: PriceLevel stays at the 0 set by cbTypeChange, so
    // PriceContactID ends up empty below.
    if (type == QLatin1String("I")) {
        lblTargetName->setText(InternalTargetName);
    } else {
        d.PriceContactType = type;
        lblTargetName->setText(rxdblkContact->value(S("Name")).toString());
        // Runs with the name already shown but before PriceLevel takes the new contact's schedule.
        ContactChosen();
        d.PriceLevel = rxdblkContact->value(S("PriceSchedule")).toInt();
    }
    lblTargetName->show();
    // The ID is kept only with a price level: schedule 2 for contact "A1" gives level 2 and "A1",
    // schedule 0 gives an empty ID.
    d.PriceContactID = d.PriceLevel != 0 ? rxdblkContact->keyValue().toString() : QString();
}

void TfrmContactDocument::NewHeader() {
    dtpDate->setDate(QDate::currentDate());
    edRefNo->clear();
    FillTypes(false);
    {
        const QSignalBlocker quiet(cbType);
        cbType->setCurrentIndex(0);
    }
    // Called directly because the signal is blocked; this also drops the previous document's
    // contact when the type was already the first one.
    cbTypeChange();
    lblTargetName->clear();
    cbType->setFocus();
}

void TfrmContactDocument::ShowHeader() {
    db::DataSet& header = Header();
    FillTypes(true);
    const QString type = header.asString(S("Type"));
    const int found = cbType->findText(type == QLatin1String("V")   ? kVendor
                                       : type == QLatin1String("C") ? kCustomer
                                       : type == QLatin1String("I") ? kInternal
                                                                    : QString());
    // An unknown type code finds nothing (-1), and the box then keeps the selection FillTypes
    // restored.
    const int index = found >= 0 ? found : cbType->currentIndex();
    {
        const QSignalBlocker quiet(cbType);
        cbType->setCurrentIndex(index);
    }
    cbTypeChange();
    // Only after cbTypeChange, which has set the filter for this type and would otherwise clear
    // the key again.
    rxdblkContact->setKeyValue(header.asString(S("ID")));
    dtpDate->setDate(header.asDate(S("TranDate")));
    edRefNo->setText(header.asString(S("RefNo")));
}

bool TfrmContactDocument::CheckContact() {
    if (cbType->currentIndex() < 0) {
        ShowInfoMessage(S("Please select a proper target."));
        cbType->setFocus();
        cbType->showPopup();
        return false;
    }
    if (rxdblkContact->keyValue().isNull()) {
        ShowInfoMessage(ContactType() == QLatin1String("V")
                            ? S("Please select a valid vendor ID.")
                            : S("Please select a valid customer ID."));
        rxdblkContact->setFocus();
        return false;
    }
    return true;
}

std::vector<QWidget*> TfrmContactDocument::HeaderInputs() const {
    return {cbType, rxdblkContact, dtpDate, edRefNo};
}

void TfrmContactDocument::CollectHeader(stock::StockDocumentHeader& header) const {
    header.Type = ContactType();
    header.ID =
        rxdblkContact->keyValue().isNull() ? QString() : rxdblkContact->keyValue().toString();
    header.TranDate = dtpDate->date();
    header.RefNo = edRefNo->text();
}

QWidget* TfrmContactDocument::FieldControl(stock::StockField field) const {
    switch (field) {
        case stock::StockField::ContactType:
            return cbType;
        case stock::StockField::Contact:
            return rxdblkContact;
        case stock::StockField::Date:
            return dtpDate;
        case stock::StockField::RefNo:
            return edRefNo;
        default:
            // Fields this header doesn't own are left to the base form.
            return TfrmStockDocument::FieldControl(field);
    }
}

void TfrmContactDocument::FocusAfterSave() {
    rxdblkContact->setFocus();
}
