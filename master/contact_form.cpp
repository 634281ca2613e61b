/*
 * Shows and edits the customers or the vendors of one shared contact table, with a single form
 * class for both and a TContactFormKind that supplies the captions, columns and rules each needs.
 * The constructor builds the header, the billing tab, the contact tab and the search box in that
 * order, since later steps use controls made earlier. Entering the module filters the table to the
 * kind's type, and leaving it takes the filter off. LoadCard moves the current row into the
 * controls and Card() reads them back as a record, which CheckCard and WriteCard hand to the rules
 * functions. A control that a kind lacks stays null, so code that touches it tests the pointer
 * first.
 */
#include "master/contact_form.h"

#include "app/lookup_form.h"
#include "data/app_context.h"
#include "data/footer.h"
#include "data/messages.h"
#include "data/pick_lists.h"
#include "data/tdm.h"
#include "master/contact_info_box.h"
#include "platform/db/dataset.h"
#include "platform/grid/data_grid.h"
#include "platform/grid/grid_types.h"
#include "platform/widgets/money_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Derives the names from the kind's word: "Customer" gives frmCustMtn (its first four letters),
// pnlMaintenanceCustomer, dxdbgCustomer and "Customer Maintenance". Renaming a kind therefore
// changes its layout keys as well. Member is not filled here; the callers copy it from the rules'
// kind.
TMaintenanceFormSpec spec(const char* noun, const char* plural, const char* kind, int picture) {
    const QString k = S(kind);
    TMaintenanceFormSpec s;
    s.FormName = S("frm") + k.left(4) + S("Mtn");
    s.WindowCaption = k + S(" Maintenance");
    s.PanelName = S("pnlMaintenance") + k;
    s.GridName = S("dxdbg") + k;
    s.HeaderCaption = k;
    s.HeaderImage = picture;
    s.LayoutKey = S("Maintenance\\") + k;
    s.SearchLayoutKey = S("Maintenance\\Search\\") + k;
    s.ListHint = S("List|List all %1").arg(S(plural));
    s.DeleteQuestion = S("Are you sure that you want to delete this %1?").arg(S(noun));
    // Both kinds lie in one table, so a row is named by its type together with its ID, not by the
    // ID alone.
    s.KeyFields = S("Type;ID");
    return s;
}

// The vendors' list, which both search lists show as well.
const std::vector<TListColumn>& vendorColumns() {
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const std::vector<TListColumn> columns{
        {"ID", ""},
        {"Name", ""},
        {"Phone1", "Tel 1"},
        {"Phone2", "Tel 2"},
        {"Fax", ""},
        {"Contact", ""},
        {"Email", ""},
        {"PriceSchedule", "Price Schedule"},
        {"Web", ""},
        {"CreditLimit", "Credit Limit"},
        {"Terms", ""},
        {"Discount", "Discount %"},
        {"SalesPerson", "Sales Person"},
        {"Region", ""},
        {"PtdRecV", "Receipt Value"},
        {"Shipment", ""},
        {"PtdIssV", "Issue Value"},
        {"BussType", "Business Type"},
        {"PtdPurV", "P/O Value"},
        {"BankID", "Bank ID"},
        {"PtdCNV", "C/N Value"},
        {"PtdDNV", "D/N Value"},
        {"CreatedBy", "Created By"},
        {"CreatedAt", "Created At"},
    };
    return columns;
}

// Card() and SearchStatement() both read pick lists through this, so blanks around a typed value
// make no difference: " North " is taken as "North" in either.
QString text(const QComboBox* box) {
    return box->currentText().trimmed();
}

// Shows a value whether or not the list has it; the box must be editable, as setEditText does
// nothing otherwise. The index is dropped first because setEditText leaves it on the earlier
// entry, and dropping it afterwards would wipe the text just set.
void setPickText(QComboBox* box, const QString& value) {
    box->setCurrentIndex(-1);
    box->setEditText(value);
}

}  // namespace

// Built once, on the first call. The form keeps a reference to the result rather than a copy,
// which works because the static outlives the forms that use it.
const TContactFormKind& CustomerFormKind() {
    static const TContactFormKind k = [] {
        TContactFormKind c;
        c.Kind = &ContactKind::Customer();
        c.Spec = spec("customer", "customers", "Customer", 1);
        // The rules' kind is the one source of Member, so Kind has to be set before this line.
        c.Spec.Member = c.Kind->Member;
        c.IdCaption = S("Customer ID&. :");
        c.NameCaption = S("C&ustomer Name :");
        c.PriceScheduleCaption = S("Pr&ice Schedule :");
        c.ListColumns = {
            {"ID", ""},
            {"Name", ""},
            {"Phone2", "Tel 2"},
            {"Phone1", "Tel 1"},
            {"SalesPerson", "Sales Person"},
            {"Region", ""},
            {"Shipment", ""},
            {"BussType", "Business Type"},
            {"Fax", ""},
            {"Contact", ""},
            {"Email", ""},
            {"PriceSchedule", "Price Schedule"},
            {"Web", ""},
            {"CreditLimit", "Credit Limit"},
            {"Terms", ""},
            {"PtdRecV", "Receipt Value"},
            {"Discount", "Discount %"},
            {"PtdIssV", "Issue Value"},
            {"PtdQuoV", "Quotation"},
            {"PtdSlsV", "S/O Value"},
            {"PtdDelV", "D/O Value"},
            {"PtdCashV", "C/O Value"},
            {"PtdInvV", "Invoice Value"},
            {"PtdCNV", "C/N Value"},
            {"PtdDNV", "D/N Value"},
            {"CreatedBy", "Created By"},
            {"CreatedAt", "Created At"},
        };
        return c;
    }();
    return k;
}

// The vendors' counterpart of CustomerFormKind(), with the same lifetime. Its captions carry other
// access letters, because the letters must not clash with the menus or with one another on the
// same card.
const TContactFormKind& VendorFormKind() {
    static const TContactFormKind k = [] {
        TContactFormKind v;
        v.Kind = &ContactKind::Vendor();
        v.Spec = spec("vendor", "vendors", "Vendor", 2);
        v.Spec.Member = v.Kind->Member;
        v.IdCaption = S("Vendor &ID :");
        // "&Vendor" would open the View menu.
        v.NameCaption = S("Vendor N&ame :");
        // "Pr&ice" is the ID's letter here.
        v.PriceScheduleCaption = S("Pri&ce Schedule :");
        // A copy of the list that SearchColumns() uses for both kinds, so a column added there
        // appears in the vendors' list and in both search lists.
        v.ListColumns = vendorColumns();
        // The constructor turns this into the box's FocusAfterName: the ID edit for vendors, the
        // contact edit when it is left false.
        v.FocusIdAfterName = true;
        return v;
    }();
    return k;
}

TfrmCustMtn::TfrmCustMtn(TModuleSwitcher& switcher)
    : TfrmContactMtn(switcher, CustomerFormKind()) {}

TfrmVendMtn::TfrmVendMtn(TModuleSwitcher& switcher) : TfrmContactMtn(switcher, VendorFormKind()) {}

// The kind is kept by reference and must outlive the form. The order of the steps matters:
// buildHeader() makes pcDetails, into which the two tabs go, and edID, which may take the focus
// after the name dialog; buildSearch() hooks the card's pick lists too and so needs buildBilling()
// to have run.
TfrmContactMtn::TfrmContactMtn(TModuleSwitcher& switcher, const TContactFormKind& kind)
    : TMaintenanceForm(switcher, kind.Spec), kind_(kind) {
    buildHeader();
    buildBilling();
    pnlContactInfo = NewTabPanel(pcDetails, &tsContactInfo, "tsContactInfo", "pnlContactInfo",
                                 S("Contact Info"));
    gbContactInfo = new TContactInfoBox(pnlContactInfo);
    // The tab already carries this title, so the box goes without its own and is drawn flat.
    gbContactInfo->setTitle(QString());
    gbContactInfo->setFlat(true);
    gbContactInfo->FocusAfterName =
        kind_.FocusIdAfterName ? static_cast<QWidget*>(edID) : gbContactInfo->edContact;
    auto* contact = new QVBoxLayout(pnlContactInfo);
    contact->addWidget(gbContactInfo);
    buildSearch();
    // Tab follows the card: the header's ID and name (then the hold box at
    // its right), the billing column on the left before the one on the right.
    std::vector<QWidget*> chain{edID, edName};
    if (chkHold != nullptr) {
        chain.push_back(chkHold);
    }
    chain.insert(chain.end(), {ceCreditLimit, ceDiscount, cbPriceSchedule});
    if (edBankID != nullptr) {
        chain.push_back(edBankID);
    }
    chain.insert(chain.end(), {cbTerms, cbBussType, cbSalesPerson, cbRegion, cbShipment});
    // setTabOrder links just two widgets, so the chain is linked pair by pair from front to back.
    // The optional controls were left out above when null, which closes the gap: without edBankID,
    // cbPriceSchedule leads straight to cbTerms.
    for (std::size_t i = 1; i < chain.size(); ++i) {
        setTabOrder(chain[i - 1], chain[i]);
    }
    BindTables();
    // While the base constructor ran, this class's override was not yet in force, so the call is
    // made here, once the two tab panels it fills exist.
    RefreshBackground();
}

// Builds the ID and name rows and, below them, the tab widget that the later steps add their pages
// to.
void TfrmContactMtn::buildHeader() {
    edID = NewEdit(gbDetails, "edID", 20);
    // Limits the width on screen to 16 capital Ws in the edit's own font; the 20 given above is a
    // separate limit and is not changed by this.
    edID->setMaximumWidth(edID->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 16);
    lblID = NewLabel(gbDetails, "lblID", kind_.IdCaption, edID);
    edName = NewEdit(gbDetails, "edName", 50);
    lblName = NewLabel(gbDetails, "lblName", kind_.NameCaption, edName);
    // The header gives this pointer no initial value, so it is set before the test below.
    // ClearCard(), LoadCard(), Card() and the constructor rely on null meaning that the kind has
    // no hold box.
    chkHold = nullptr;
    auto* grid = new QGridLayout(gbDetails);
    grid->addWidget(lblID, 0, 0);
    grid->addWidget(edID, 0, 1);
    if (kind_.Kind->KeepsHold) {
        chkHold = new QCheckBox(S("On Hold &?"), gbDetails);
        chkHold->setObjectName(S("chkHold"));
        grid->addWidget(chkHold, 0, 2, Qt::AlignRight);
    }
    grid->addWidget(lblName, 1, 0);
    // The name spans the column of the hold box as well, and that column takes the spare width.
    // The ID edit therefore stays short while the hold box sits at the far right.
    grid->addWidget(edName, 1, 1, 1, 2);
    grid->setColumnStretch(2, 1);

    pcDetails = new QTabWidget(pnlCard);
    pcDetails->setObjectName(S("pcDetails"));
    CardLayout->setContentsMargins(8, 0, 8, 8);
    CardLayout->addWidget(pcDetails);
}

// Lays out the billing tab in two columns of caption and control. It also creates the labels that
// buildSearch() later passes to HookPickList, so it must run first.
void TfrmContactMtn::buildBilling() {
    pnlBillingInfo = NewTabPanel(pcDetails, &tsBillingInfo, "tsBillingInfo", "pnlBillingInfo",
                                 S("Billing Info"));
    // The tab names the page; a box of the same name inside would repeat it.
    QWidget* gbBilling = pnlBillingInfo;
    ceCreditLimit = NewMoneyEdit(gbBilling, "ceCreditLimit", CurrencyFormat());
    ceDiscount = NewMoneyEdit(gbBilling, "ceDiscount", PercentFormat);
    // A document takes this discount; below 0 it would add to the total,
    // above 100 turn the sale into a payment.
    ceDiscount->refuseBelow(db::Currency(), NegativeDiscountPercentText());
    ceDiscount->refuseAbove(WholeDiscountPercent(), DiscountAboveWholeText());
    cbPriceSchedule = new QComboBox(gbBilling);
    cbPriceSchedule->setObjectName(S("cbPriceSchedule"));
    // The position in this list is the stored number: LoadCard() selects by it and Card() returns
    // it. Reordering the names would give existing records another schedule.
    cbPriceSchedule->addItems(PriceScheduleNames());
    // Null until the kind is found to write a bank ID, for the same reason as chkHold in
    // buildHeader().
    edBankID = nullptr;
    cbTerms = NewPickList(gbBilling, "cbTerms", 30);
    cbBussType = NewPickList(gbBilling, "cbBussType", 30);
    cbSalesPerson = NewPickList(gbBilling, "cbSalesPerson", 50);
    cbRegion = NewPickList(gbBilling, "cbRegion", 30);
    cbShipment = NewPickList(gbBilling, "cbShipment", 20);
    lblTerms = NewLabel(gbBilling, "lblTerms", S("Terms Type &:"), cbTerms);
    lblBussType = NewLabel(gbBilling, "lblBussType", S("&Business Type :"), cbBussType);
    // "Sales &Person" would open the Setup menu and "Sa&les" be the card's
    // Alt+L, which goes back to the list; "S&ales" is the vendor's name.
    lblSalesPerson = NewLabel(gbBilling, "lblSalesPerson", S("Sales Pers&on :"), cbSalesPerson);
    lblRegion = NewLabel(gbBilling, "lblRegion", S("Re&gion :"), cbRegion);
    lblShipment = NewLabel(gbBilling, "lblShipment", S("Shipment :"), cbShipment);

    auto* grid = new QGridLayout(gbBilling);
    // The right-hand control closes each row with row++, so the left-hand one must be added before
    // it. The rows run 0 credit limit, 1 discount, 2 price schedule, 3 bank ID and 4 shipment on
    // the right alone.
    int row = 0;
    // "Cre&dit" would open the Document menu.
    grid->addWidget(NewLabel(gbBilling, "lblCreditLimit", S("Cr&edit Limit :"), ceCreditLimit), row,
                    0);
    grid->addWidget(ceCreditLimit, row, 1);
    grid->addWidget(lblTerms, row, 2);
    grid->addWidget(cbTerms, row++, 3);
    grid->addWidget(NewLabel(gbBilling, "lblDiscount", S("Discount &% :"), ceDiscount), row, 0);
    grid->addWidget(ceDiscount, row, 1);
    grid->addWidget(lblBussType, row, 2);
    grid->addWidget(cbBussType, row++, 3);
    grid->addWidget(
        NewLabel(gbBilling, "lblPriceSchedule", kind_.PriceScheduleCaption, cbPriceSchedule), row,
        0);
    grid->addWidget(cbPriceSchedule, row, 1);
    grid->addWidget(lblSalesPerson, row, 2);
    grid->addWidget(cbSalesPerson, row++, 3);
    if (kind_.Kind->WritesBankID) {
        edBankID = NewEdit(gbBilling, "edBankID", 20);
        // "&Bank ID" would share its letter with "&Business Type".
        grid->addWidget(NewLabel(gbBilling, "lblBankID", S("Ban&k ID :"), edBankID), row, 0);
        grid->addWidget(edBankID, row, 1);
    }
    // Added outside the test above, so the row advances for both kinds; without a bank ID the left
    // half of row 3 stays empty and the region keeps its place.
    grid->addWidget(lblRegion, row, 2);
    grid->addWidget(cbRegion, row++, 3);
    grid->addWidget(lblShipment, row, 2);
    grid->addWidget(cbShipment, row++, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // The counter now stands at 5, one past the last used row. That empty row takes the spare
    // height and keeps the controls together at the top.
    grid->setRowStretch(row, 1);
}

// Builds the criteria in two rows of three, then hooks the pick lists of the whole form, the
// card's included.
void TfrmContactMtn::buildSearch() {
    cbSearchBussType = NewPickList(gbCriteria, "cbSearchBussType", 30);
    cbSearchRegion = NewPickList(gbCriteria, "cbSearchRegion", 30);
    cbSearchTerms = NewPickList(gbCriteria, "cbSearchTerms", 30);
    cbSearchSalesPerson = NewPickList(gbCriteria, "cbSearchSalesPerson", 50);
    edSearchID = NewEdit(gbCriteria, "edSearchID", 20);
    cbSearchPriceSchedule = new QComboBox(gbCriteria);
    cbSearchPriceSchedule->setObjectName(S("cbSearchPriceSchedule"));
    // This extra entry moves each schedule down by one against the card's list; SearchStatement()
    // takes the 1 off again.
    cbSearchPriceSchedule->addItem(S("All"));
    cbSearchPriceSchedule->addItems(PriceScheduleNames());
    lblSearchBussType = NewLabel(gbCriteria, "lblSearchBussType", S("B. Type :"), cbSearchBussType);
    lblSearchRegion = NewLabel(gbCriteria, "lblSearchRegion", S("Region :"), cbSearchRegion);
    lblSearchTerms = NewLabel(gbCriteria, "lblSearchTerms", S("Terms :"), cbSearchTerms);
    lblSearchSalesPerson =
        NewLabel(gbCriteria, "lblSearchSalesPerson", S("S. Person :"), cbSearchSalesPerson);
    auto* grid = new QGridLayout(gbCriteria);
    grid->addWidget(lblSearchBussType, 0, 0);
    grid->addWidget(cbSearchBussType, 0, 1);
    grid->addWidget(lblSearchRegion, 0, 2);
    grid->addWidget(cbSearchRegion, 0, 3);
    grid->addWidget(lblSearchTerms, 0, 4);
    grid->addWidget(cbSearchTerms, 0, 5);
    grid->addWidget(lblSearchSalesPerson, 1, 0);
    grid->addWidget(cbSearchSalesPerson, 1, 1);
    grid->addWidget(NewLabel(gbCriteria, "lblSearchID", S("ID :"), edSearchID), 1, 2);
    grid->addWidget(edSearchID, 1, 3);
    grid->addWidget(
        NewLabel(gbCriteria, "lblSearchPriceSchedule", S("P. Sch. :"), cbSearchPriceSchedule), 1,
        4);
    grid->addWidget(cbSearchPriceSchedule, 1, 5);
    // Just the columns holding controls grow; the caption columns 0, 2 and 4 keep their natural
    // width.
    for (int c : {1, 3, 5}) {
        grid->setColumnStretch(c, 1);
    }
    // The pick lists of the card and of the search, their captions links.
    const struct {
        QComboBox* box;
        QLabel* label;
        int group;
    } hooks[] = {
        {cbTerms, lblTerms, PickListGroup::PaymentTerm},
        {cbBussType, lblBussType, PickListGroup::BusinessType},
        {cbSalesPerson, lblSalesPerson, PickListGroup::SalesPerson},
        {cbRegion, lblRegion, PickListGroup::Region},
        {cbShipment, lblShipment, PickListGroup::Shipment},
        {cbSearchBussType, lblSearchBussType, PickListGroup::BusinessType},
        {cbSearchRegion, lblSearchRegion, PickListGroup::Region},
        {cbSearchTerms, lblSearchTerms, PickListGroup::PaymentTerm},
        {cbSearchSalesPerson, lblSearchSalesPerson, PickListGroup::SalesPerson},
    };
    // A card list and its search counterpart share a group, so both offer the same kind of
    // entries. Shipment has a list on the card alone, hence nine hooks and not ten.
    for (const auto& h : hooks) {
        HookPickList(h.box, h.group, h.label);
    }
}

// The base fills its own panels; the two tab panels belong to this class and are added here.
void TfrmContactMtn::RefreshBackground() {
    TMaintenanceForm::RefreshBackground();
    for (widgets::FillPanel* panel : {pnlBillingInfo, pnlContactInfo}) {
        ApplyBackgroundFill(panel);
    }
}

// The customers' and the vendors' form return the same dataset, so its filter must be set on
// entering and removed on leaving.
db::DataSet& TfrmContactMtn::Table() {
    return dm().tblContact;
}

std::vector<grid::GridColumn> TfrmContactMtn::ListColumns() const {
    return ListGridColumns(kind_.ListColumns);
}

// The same columns for both kinds, unlike ListColumns(): a customer search shows no PtdQuoV,
// though the customers' list does.
std::vector<grid::GridColumn> TfrmContactMtn::SearchColumns() const {
    return ListGridColumns(vendorColumns());
}

// ------------------------------------------------------------ entering and leaving

void TfrmContactMtn::OnActivate() {
    pcDetails->setCurrentWidget(tsBillingInfo);
    db::DataSet& contacts = Table();
    // Copied into the filter by value, because the dataset keeps the filter after this method has
    // returned.
    const QString type = kind_.Kind->Type;
    contacts.setFilter([type](const db::RowRef& row) {
        return row.value(QStringLiteral("Type")).toString() == type;
    });
    contacts.setFiltered(true);
    // Read afresh: what documents posted meanwhile is in.
    contacts.requery();
    dm().PostingNotice.CatchUp(&contacts);
    edSearchID->clear();
    // Entry 0 is "All", so a fresh visit does not narrow the search by schedule.
    cbSearchPriceSchedule->setCurrentIndex(0);
}

// The dataset is shared, so a filter left on would hide the other kind's rows from whoever uses it
// next.
void TfrmContactMtn::OnDeactivate() {
    Table().clearFilter();
}

// ------------------------------------------------------------ the card

void TfrmContactMtn::ClearCard() {
    for (QLineEdit* e : {edID, edName}) {
        e->clear();
    }
    if (edBankID != nullptr) {
        edBankID->clear();
    }
    if (chkHold != nullptr) {
        chkHold->setChecked(false);
    }
    for (widgets::MoneyEdit* e : {ceCreditLimit, ceDiscount}) {
        e->setValue(db::Currency());
    }
    // The first schedule, number 0, which LoadCard() also falls back on.
    cbPriceSchedule->setCurrentIndex(0);
    for (QComboBox* c : {cbTerms, cbBussType, cbSalesPerson, cbRegion, cbShipment}) {
        setPickText(c, QString());
    }
    gbContactInfo->Clear();
    // A cleared card starts on the billing tab even when the user last looked at the contact tab.
    pcDetails->setCurrentWidget(tsBillingInfo);
}

// Fills the card from the table's current row. With no rows there is no current one to read, so
// the controls get blank text, zero amounts, schedule 0 and an unticked hold box. The tab in view
// is left as it is, unlike in ClearCard().
void TfrmContactMtn::LoadCard() {
    const db::DataSet& t = Table();
    const bool empty = t.isEmpty();
    const auto str = [&t, empty](const char* field) {
        return empty ? QString() : t.asString(S(field));
    };
    edID->setText(str("ID"));
    edName->setText(str("Name"));
    if (chkHold != nullptr) {
        chkHold->setChecked(!empty && t.asBool(S("Hold")));
    }
    ceCreditLimit->setValue(empty ? db::Currency() : t.asCurrency(S("CreditLimit")));
    ceDiscount->setValue(empty ? db::Currency() : t.asCurrency(S("Discount")));
    const int schedule = empty ? 0 : int(t.asInt(S("PriceSchedule")));
    // A stored number outside the list shows the first schedule instead of an empty box. With four
    // names, 3 selects the last one, while 4 or -1 selects entry 0, and Card() then reports 0.
    cbPriceSchedule->setCurrentIndex(schedule >= 0 && schedule < cbPriceSchedule->count() ? schedule
                                                                                          : 0);
    if (edBankID != nullptr) {
        edBankID->setText(str("BankID"));
    }
    const std::pair<QComboBox*, const char*> picks[] = {{cbTerms, "Terms"},
                                                        {cbBussType, "BussType"},
                                                        {cbSalesPerson, "SalesPerson"},
                                                        {cbRegion, "Region"},
                                                        {cbShipment, "Shipment"}};
    for (const auto& [box, field] : picks) {
        // Goes through setPickText so that a value since removed from the pick list is still
        // shown, and is kept by the next save.
        setPickText(box, str(field));
    }
    const std::pair<QLineEdit*, const char*> edits[] = {
        {gbContactInfo->edPhone1, "Phone1"}, {gbContactInfo->edPhone2, "Phone2"},
        {gbContactInfo->edFax, "Fax"},       {gbContactInfo->edContact, "Contact"},
        {gbContactInfo->edEmail, "Email"},   {gbContactInfo->edWeb, "Web"}};
    for (const auto& [e, field] : edits) {
        e->setText(str(field));
    }
}

// Reads the controls afresh on each call and keeps nothing. CheckCard() and WriteCard() both call
// it, so an edit made between the two would be saved without having been checked.
TContactCard TfrmContactMtn::Card() const {
    TContactCard c;
    c.ID = edID->text();
    c.Name = edName->text();
    c.Hold = chkHold != nullptr && chkHold->isChecked();
    c.CreditLimit = ceCreditLimit->value();
    c.Discount = ceDiscount->value();
    // A combo box with nothing selected reports -1; that counts as schedule 0.
    c.PriceSchedule = std::max(0, cbPriceSchedule->currentIndex());
    c.BankID = edBankID != nullptr ? edBankID->text() : QString();
    c.Terms = text(cbTerms);
    c.BussType = text(cbBussType);
    c.SalesPerson = text(cbSalesPerson);
    c.Region = text(cbRegion);
    c.Shipment = text(cbShipment);
    c.Phone1 = gbContactInfo->edPhone1->text();
    c.Phone2 = gbContactInfo->edPhone2->text();
    c.Fax = gbContactInfo->edFax->text();
    c.Contact = gbContactInfo->edContact->text();
    c.Email = gbContactInfo->edEmail->text();
    c.Web = gbContactInfo->edWeb->text();
    return c;
}

// Leaves the judgement to the rules, which return a message and the field at fault. On refusal the
// user is told first, then the focus goes to that field; returning false reports the card as not
// passed.
bool TfrmContactMtn::CheckCard() {
    const TCardCheck check = CheckContactCard(*kind_.Kind, Card());
    if (check.Passed()) {
        return true;
    }
    ShowInfoMessage(check.Message);
    switch (check.Field) {
        case TCardField::Name:
            edName->setFocus();
            break;
        case TCardField::Discount:
            // The discount may be on the page not in view, and a hidden control cannot take the
            // focus, so its tab is brought forward first. The ID and name stand above the tabs and
            // need no such step.
            pcDetails->setCurrentWidget(tsBillingInfo);
            ceDiscount->setFocus();
            break;
        // Takes the ID itself and whatever other field the rules may name.
        default:
            edID->setFocus();
            break;
    }
    return false;
}

// Takes the card from the controls at this moment; New goes through to SaveContact unchanged.
void TfrmContactMtn::WriteCard(const TMaintenanceWork& work, bool New) {
    SaveContact(work, *kind_.Kind, Table(), Card(), New);
}

void TfrmContactMtn::DeleteRow(const TMaintenanceWork& work) {
    DeleteContact(work, *kind_.Kind, Table());
}

// Returns the statement and, apart from it, the list of its values. The criteria are collected
// here, while the kind and the SQL are left to ContactSearchSql.
std::pair<QString, QVariantList> TfrmContactMtn::SearchStatement() const {
    TContactSearch search;
    search.BussType = text(cbSearchBussType);
    search.Region = text(cbSearchRegion);
    search.Terms = text(cbSearchTerms);
    search.SalesPerson = text(cbSearchSalesPerson);
    search.ID = edSearchID->text();
    // Undoes the shift made by the "All" entry: index 0 becomes -1 for no choice, index 1 becomes
    // schedule 0, and so on.
    search.PriceSchedule = cbSearchPriceSchedule->currentIndex() - 1;
    return ContactSearchSql(*kind_.Kind, search);
}

QStringList TfrmContactMtn::SearchMoneyFields() const {
    return {S("CreditLimit"), S("Balance")};
}
