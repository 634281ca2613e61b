/*
 * Builds the customer, vendor and location dialogs from one form class. Each dialog's constructor
 * fills a TQuickMasterSpec with captions, switches for the optional widgets and two callbacks,
 * Check and Add; the shared form lays itself out from it. Pressing Add runs Check on the typed
 * texts, then the spec's Add through RunQuickAdd, and a success empties the fields for the next
 * record. What differs between the tables stays in the callbacks, so the form itself names no
 * table.
 */
#include "master/quick_master_forms.h"

#include "app/icon_table.h"
#include "data/app_context.h"
#include "data/messages.h"
#include "data/tdm.h"
#include "master/master_widgets.h"
#include "master/rules/contact_rules.h"
#include "master/rules/location_rules.h"
#include "platform/widgets/window_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The callbacks hold `kind` by reference and run long after this function has returned, from the
// copy of the spec the form keeps. `kind` must therefore outlive the dialog; a local or temporary
// kind would leave them dangling.
TQuickMasterSpec contactSpec(const TContactKind& kind, const char* name, const char* caption,
                             const char* idCaption, const char* nameCaption) {
    TQuickMasterSpec spec;
    spec.FormName = S(name);
    spec.Caption = S(caption);
    spec.IdCaption = S(idCaption);
    spec.NameCaption = S(nameCaption);
    spec.PriceSchedule = true;
    spec.HiddenHold = kind.KeepsHold;
    spec.Member = kind.Member;
    // The form checks the card before it reads the schedule list, so index 0 stands in for the
    // schedule here.
    spec.Check = [&kind](const QString& id, const QString& name) {
        return CheckContactCard(kind, QuickContactCard(id, name, 0));
    };
    // The contact table shows every kind while the dialog is open (the
    // main window lifts the module's filter), so the new row joins it.
    spec.Add = [&kind](const TMaintenanceWork& work, const QString& id, const QString& name,
                       int schedule) {
        SaveContact(work, kind, dm().tblContact, QuickContactCard(id, name, schedule), true);
    };
    return spec;
}

TQuickMasterSpec locationSpec() {
    TQuickMasterSpec spec;
    spec.FormName = S("frmQLoc");
    spec.Caption = S("Location Quick Entry Form");
    spec.IdCaption = S("&Location ID :");
    spec.NameCaption = S("&Description :");
    spec.Member = &MaintenanceMember::Location();
    spec.Check = [](const QString& id, const QString& name) {
        return CheckLocationCard(QuickLocationCard(id, name));
    };
    // The last argument, the schedule index, is unnamed because locations have none: PriceSchedule
    // stays false, no list is created and the form passes 0.
    spec.Add = [](const TMaintenanceWork& work, const QString& id, const QString& name, int) {
        SaveLocation(work, dm().tblLocation, QuickLocationCard(id, name), true);
    };
    return spec;
}

}  // namespace

TfrmQCustomer::TfrmQCustomer(QWidget* parent)
    : TfrmQuickMaster(
          contactSpec(ContactKind::Customer(), "frmQCustomer", "Customer Quick Entry Form",
                      "Customer &ID :", "Customer &Name :"),
          parent) {}

TfrmQVendor::TfrmQVendor(QWidget* parent)
    : TfrmQuickMaster(contactSpec(ContactKind::Vendor(), "frmQVendor", "Vendor Quick Entry Form",
                                  "&Vendor ID :", "Vendor &Name :"),
                      parent) {}

TfrmQLoc::TfrmQLoc(QWidget* parent) : TfrmQuickMaster(locationSpec(), parent) {}

// Copies the spec, so the caller's object may go away; the pointer in Member and whatever the
// callbacks refer to must still live as long as the form.
TfrmQuickMaster::TfrmQuickMaster(const TQuickMasterSpec& spec, QWidget* parent)
    : TzqvForm(parent), spec_(spec) {
    setObjectName(spec_.FormName);
    setWindowTitle(spec_.Caption);
    setModal(true);
    pnlQuick = new widgets::FillPanel(this);
    pnlQuick->setObjectName(S("pnlQuick"));

    // The edits come before their labels because NewLabel is handed the edit; in the other order
    // it would get an uninitialised pointer.
    edID = NewEdit(pnlQuick, "edID", 20);
    edName = NewEdit(pnlQuick, "edName", 50);
    lblID = NewLabel(pnlQuick, "lblID", spec_.IdCaption, edID);
    lblName = NewLabel(pnlQuick, "lblName", spec_.NameCaption, edName);
    auto* grid = new QGridLayout;
    grid->addWidget(lblID, 0, 0);
    grid->addWidget(edID, 0, 1);
    grid->addWidget(lblName, 1, 0);
    // The name spans columns 1 and 2 while the ID sits in column 1. Column 2 has the only stretch,
    // so a wider window lengthens the name field and not the ID.
    grid->addWidget(edName, 1, 1, 1, 2);
    // Without a schedule the pointer stays null, which ClearFields and btnAddClick test before
    // using it.
    if (spec_.PriceSchedule) {
        cbPriceSchedule = new QComboBox(pnlQuick);
        cbPriceSchedule->setObjectName(S("cbPriceSchedule"));
        cbPriceSchedule->addItems(PriceScheduleNames());
        grid->addWidget(
            NewLabel(pnlQuick, "lblPriceSchedule", S("&Price Schedule :"), cbPriceSchedule), 2, 0);
        grid->addWidget(cbPriceSchedule, 2, 1);
    }
    if (spec_.HiddenHold) {
        chkHold = new QCheckBox(S("On Hold &?"), pnlQuick);
        chkHold->setObjectName(S("chkHold"));
        chkHold->hide();
    }
    grid->setColumnStretch(2, 1);

    btnAdd = new QPushButton(FormIcon(TFormIcon::Add), S("&Add"), pnlQuick);
    btnAdd->setObjectName(S("btnAdd"));
    // Enter in a field presses Add, so records can be typed one after the other. Cancel gives up
    // autoDefault so that it does not become the default button by taking the focus.
    btnAdd->setDefault(true);
    btnCancel = new QPushButton(FormIcon(TFormIcon::Cancel), S("&Cancel"), pnlQuick);
    btnCancel->setObjectName(S("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnCancel);
    auto* column = new QVBoxLayout(pnlQuick);
    column->addLayout(grid);
    column->addStretch(1);
    column->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlQuick);
    // Takes the larger of 30 "M" widths and the width for the title: with an "M" of 12 pixels the
    // form is at least 360 wide.
    setMinimumWidth(std::max(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 30,
                             widgets::widthForTitle(spec_.Caption)));
    widgets::centreOnParent(this);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmQuickMaster::btnAddClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ClearFields();
    // Needs pnlQuick to exist already. Called from a constructor, the virtual call runs this
    // class's version, even if a subclass overrides it.
    RefreshBackground();
}

void TfrmQuickMaster::RefreshBackground() {
    TzqvForm::RefreshBackground();
    ApplyBackgroundFill(pnlQuick);
}

void TfrmQuickMaster::ClearFields() {
    edID->clear();
    edName->clear();
    if (cbPriceSchedule != nullptr) {
        cbPriceSchedule->setCurrentIndex(0);
    }
    if (chkHold != nullptr) {
        chkHold->setChecked(false);
    }
}

void TfrmQuickMaster::btnAddClick() {
    // A failed check leaves the typed texts alone. Focus goes to the name only for
    // TCardField::Name; other field values lead to the ID.
    const TCardCheck check = spec_.Check(edID->text(), edName->text());
    if (!check.Passed()) {
        ShowInfoMessage(check.Message);
        (check.Field == TCardField::Name ? edName : edID)->setFocus();
        return;
    }
    const QString id = edID->text();
    const QString name = edName->text();
    // A list with nothing selected reports -1, which becomes 0; a selected index such as 2 passes
    // unchanged.
    const int schedule =
        cbPriceSchedule != nullptr ? std::max(0, cbPriceSchedule->currentIndex()) : 0;
    // The fields are cleared only when RunQuickAdd reports success, so after a failure the user
    // can correct the entry and press Add again. The lambda refers to locals of this method and
    // must not be kept beyond the call.
    if (RunQuickAdd([&](const TMaintenanceWork& work) { spec_.Add(work, id, name, schedule); },
                    [this](const std::exception& e) {
                        return MaintenanceErrorText(*spec_.Member, TMaintenanceAction::Save, e);
                    })) {
        ClearFields();
    }
    // Runs after success and failure alike: a kept ID is selected so that typing replaces it, an
    // emptied one just gets the focus.
    edID->setFocus();
    edID->selectAll();
}
