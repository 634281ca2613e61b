/*
 * Puts the stock location card on the shared maintenance frame. The constructor hands the base a
 * spec, fills the details box and the card area with entries, and binds the table once they stand.
 * LoadCard copies the current row into the entries, and Card gathers them into one value for the
 * check and the save. A delete passes BeforeDelete, which holds back the default location, before
 * it reaches DeleteRow.
 */
#include "master/location_form.h"

#include "data/app_context.h"
#include "data/messages.h"
#include "data/tdm.h"
#include "master/contact_info_box.h"
#include "master/master_widgets.h"
#include "platform/db/dataset.h"
#include "platform/grid/grid_types.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// SearchLayoutKey stays unset, and the frame builds its Search tab only for a non-empty key, so
// this module has just the list. KeyFields is how the frame finds the same row again after a
// requery.
TMaintenanceFormSpec locationSpec() {
    TMaintenanceFormSpec spec;
    spec.Member = &MaintenanceMember::Location();
    spec.FormName = S("frmLocMtn");
    spec.WindowCaption = S("Location Maintenance");
    spec.PanelName = S("pnlMaintenanceLocation");
    spec.GridName = S("dxdbgLocation");
    spec.HeaderCaption = S("Location");
    spec.HeaderImage = 3;
    spec.LayoutKey = S("Maintenance\\Location");
    spec.ListHint = S("List|List all locations");
    spec.DeleteQuestion = S("Are you sure that you want to delete this location?");
    spec.KeyFields = S("LocID");
    return spec;
}

}  // namespace

TfrmLocMtn::TfrmLocMtn(TModuleSwitcher& switcher) : TMaintenanceForm(switcher, locationSpec()) {
    edLocID = NewEdit(gbDetails, "edLocID", 20);
    // The cap is sixteen times the width of a W in the entry's own font, so it grows with the
    // font: a W of 10 pixels gives 160.
    edLocID->setMaximumWidth(edLocID->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 16);
    // Alt+L is the card's way back to the list.
    lblLocID = NewLabel(gbDetails, "lblLocID", S("Location &ID :"), edLocID);
    edLocDesc = NewEdit(gbDetails, "edLocDesc", 50);
    // "&Description" would open the Document menu.
    lblLocDesc = NewLabel(gbDetails, "lblLocDesc", S("D&escription :"), edLocDesc);
    auto* header = new QGridLayout(gbDetails);
    header->addWidget(lblLocID, 0, 0);
    header->addWidget(edLocID, 0, 1, Qt::AlignLeft);
    header->addWidget(lblLocDesc, 1, 0);
    header->addWidget(edLocDesc, 1, 1);
    header->setColumnStretch(1, 1);

    pnlContactInfo = new widgets::FillPanel(pnlCard);
    pnlContactInfo->setObjectName(S("pnlContactInfo"));
    gbContactInfo = new TContactInfoBox(pnlContactInfo);
    gbContactInfo->FocusAfterName = edLocID;
    auto* contact = new QVBoxLayout(pnlContactInfo);
    contact->setContentsMargins(8, 4, 8, 8);
    contact->addWidget(gbContactInfo);
    CardLayout->addWidget(pnlContactInfo);

    // This cannot move into the base constructor: it calls Table() and ListColumns(), which reach
    // this class only once the base part is complete.
    BindTables();
    // Fills pnlContactInfo as well, so the panel has to exist by now.
    RefreshBackground();
}

void TfrmLocMtn::RefreshBackground() {
    TMaintenanceForm::RefreshBackground();
    ApplyBackgroundFill(pnlContactInfo);
}

db::DataSet& TfrmLocMtn::Table() {
    return dm().tblLocation;
}

std::vector<grid::GridColumn> TfrmLocMtn::ListColumns() const {
    return ListGridColumns({
        {"LocID", "Location ID"},
        {"LocDesc", "Description"},
        {"Phone1", "Tel 1"},
        {"Phone2", "Tel 2"},
        {"Fax", ""},
        {"Contact", ""},
        {"Email", ""},
        {"Default", "", false},
        {"CreatedBy", "Created By", false},
        {"Web", ""},
        {"CreatedAt", "Created At", false},
    });
}

void TfrmLocMtn::ClearCard() {
    edLocID->clear();
    edLocDesc->clear();
    gbContactInfo->Clear();
}

// With no row to read, each entry gets an empty string, so the card does not keep showing the last
// record after it was deleted.
void TfrmLocMtn::LoadCard() {
    const db::DataSet& t = Table();
    const bool empty = t.isEmpty();
    const auto str = [&t, empty](const char* field) {
        return empty ? QString() : t.asString(S(field));
    };
    const std::pair<QLineEdit*, const char*> edits[] = {
        {edLocID, "LocID"},
        {edLocDesc, "LocDesc"},
        {gbContactInfo->edContact, "Contact"},
        {gbContactInfo->edPhone1, "Phone1"},
        {gbContactInfo->edPhone2, "Phone2"},
        {gbContactInfo->edFax, "Fax"},
        {gbContactInfo->edEmail, "Email"},
        {gbContactInfo->edWeb, "Web"},
    };
    for (const auto& [e, field] : edits) {
        e->setText(str(field));
    }
}

// Takes the texts as typed, without trimming. CheckCard and WriteCard each build their own copy,
// so the entries must not change between the two.
TLocationCard TfrmLocMtn::Card() const {
    TLocationCard c;
    c.LocID = edLocID->text();
    c.LocDesc = edLocDesc->text();
    c.Contact = gbContactInfo->edContact->text();
    c.Phone1 = gbContactInfo->edPhone1->text();
    c.Phone2 = gbContactInfo->edPhone2->text();
    c.Fax = gbContactInfo->edFax->text();
    c.Email = gbContactInfo->edEmail->text();
    c.Web = gbContactInfo->edWeb->text();
    return c;
}

// SaveRecord returns at once on false, before its own FocusId, so the focus set here stays on the
// entry to correct. Anything other than the name field leads to the ID.
bool TfrmLocMtn::CheckCard() {
    const TCardCheck check = CheckLocationCard(Card());
    if (check.Passed()) {
        return true;
    }
    ShowInfoMessage(check.Message);
    (check.Field == TCardField::Name ? edLocDesc : edLocID)->setFocus();
    return false;
}

void TfrmLocMtn::WriteCard(const TMaintenanceWork& work, bool New) {
    SaveLocation(work, Table(), Card(), New);
}

void TfrmLocMtn::DeleteRow(const TMaintenanceWork& work) {
    DeleteLocation(work, Table());
}

// Asks about the LocID of the table's current row, not the text in the card, so an ID typed over
// but not saved makes no difference.
bool TfrmLocMtn::BeforeDelete() {
    if (IsDefaultLocation(dm().InvDatabase, Table().asString(S("LocID")))) {
        ShowInfoMessage(DefaultLocationDeleteText);
        return false;
    }
    return true;
}
