/*
 * Runs the address book page: the user picks an owner type, an owner and an address type, and the
 * matching address appears with its two marks. Each choice resets what depends on it: cbTypeChange
 * refills the owner list, rxdblkIDChange finds the owner and loads its address types,
 * cbAddrTypeChange shows the address. addressExists_ records whether the shown type has a stored
 * address, and steers marking, editing and deleting. Signals are blocked or ignored while code
 * fills the boxes, so that filling them sets off no further queries or writes.
 */
#include "master/address_info_form.h"

#include "app/icon_table.h"
#include "app/lookup_binding.h"
#include "app/module_host.h"
#include "app/module_switcher.h"
#include "data/app_context.h"
#include "data/data_modules.h"
#include "data/messages.h"
#include "data/schema_upgrade.h"
#include "data/tdm.h"
#include "data/users.h"
#include "master/address_form.h"
#include "master/master_widgets.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/widgets/input_values.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/wait_cursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The query belongs to the shared lookup module, not to this form: cbTypeChange gives it the SQL
// of the picked type, and DeactivateModule closes it.
db::DataSet& owners() {
    return dm().dmLookup.queAddressID;
}

}  // namespace

TfrmAddressInfo::TfrmAddressInfo(TModuleSwitcher& switcher) : switcher_(switcher) {
    setObjectName(S("frmAddressInfo"));
    setWindowTitle(S("Address"));
    pnlAddressInfo = new QWidget(this);
    pnlAddressInfo->setObjectName(S("pnlAddressInfo"));
    pnlBook = new widgets::FillPanel(pnlAddressInfo);
    pnlBook->setObjectName(S("pnlBook"));

    gbDetails = new QGroupBox(S("Details"), pnlBook);
    gbDetails->setObjectName(S("gbDetails"));
    cbType = new QComboBox(gbDetails);
    cbType->setObjectName(S("cbType"));
    for (const TAddressOwnerKind& kind : AddressOwnerKinds()) {
        // The type travels as item data behind the shown text; Owner() and cbTypeChange read it
        // back with currentData().
        cbType->addItem(kind.Text, kind.Type);
    }
    rxdblkID = new widgets::LookupCombo(gbDetails);
    rxdblkID->setObjectName(S("rxdblkID"));
    rxdblkID->lineEdit()->setMaxLength(20);
    ownersModel_ = std::make_unique<db::DataSetModel>(&owners());
    BindLookup(*rxdblkID, *ownersModel_, S("ID"), {S("ID"), S("Name")});
    rxdblkID->setDropDownRows(8);
    lblOwnerName = new QLabel(gbDetails);
    lblOwnerName->setObjectName(S("lblOwnerName"));
    lblOwnerName->setFrameShape(QFrame::StyledPanel);
    lblOwnerName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (AppContext::current() != nullptr && !DisplayFormats().UIFontName.isEmpty()) {
        QFont font = lblOwnerName->font();
        font.setFamily(DisplayFormats().UIFontName);
        lblOwnerName->setFont(font);
    }
    auto* details = new QGridLayout(gbDetails);
    details->addWidget(NewLabel(gbDetails, "lblType", S("Type :"), cbType), 0, 0);
    details->addWidget(cbType, 0, 1);
    details->addWidget(NewLabel(gbDetails, "lblID", S("ID :"), rxdblkID), 1, 0);
    details->addWidget(rxdblkID, 1, 1);
    details->addWidget(lblOwnerName, 1, 2);
    details->setColumnStretch(1, 1);
    details->setColumnStretch(2, 2);

    gbAddress = new QGroupBox(S("Address"), pnlBook);
    gbAddress->setObjectName(S("gbAddress"));
    cbAddrType = new QComboBox(gbAddress);
    cbAddrType->setObjectName(S("cbAddrType"));
    cbAddrType->setEditable(true);
    // Pressing Enter must not add a typed text to the list: a new type joins it only once its
    // address is saved, in btnAddressClick.
    cbAddrType->setInsertPolicy(QComboBox::NoInsert);
    cbAddrType->lineEdit()->setMaxLength(20);
    // Room for the longest type the column takes, whatever the list holds.
    cbAddrType->setMinimumContentsLength(20);
    cbAddrType->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    memAddress = new QPlainTextEdit(gbAddress);
    memAddress->setObjectName(S("memAddress"));
    memAddress->setReadOnly(true);
    memAddress->setTabChangesFocus(true);
    chkMailing = new QCheckBox(S("Mailing"), gbAddress);
    chkMailing->setObjectName(S("chkMailing"));
    chkShipping = new QCheckBox(S("Shipping"), gbAddress);
    chkShipping->setObjectName(S("chkShipping"));
    btnAddress = new QPushButton(FormIcon(TFormIcon::Edit), S("&Address..."), gbAddress);
    btnAddress->setObjectName(S("btnAddress"));
    btnAddress->setAutoDefault(false);
    // "&Delete" would open the main window's Document menu.
    btnDelete = new QPushButton(FormIcon(TFormIcon::Delete), S("De&lete"), gbAddress);
    btnDelete->setObjectName(S("btnDelete"));
    btnDelete->setAutoDefault(false);
    auto* marks = new QHBoxLayout;
    marks->addWidget(chkMailing);
    marks->addWidget(chkShipping);
    marks->addStretch(1);
    marks->addWidget(btnAddress);
    marks->addWidget(btnDelete);
    auto* address = new QGridLayout(gbAddress);
    address->addWidget(NewLabel(gbAddress, "lblAddrType", S("Address Type :"), cbAddrType), 0, 0);
    address->addWidget(cbAddrType, 0, 1);
    address->addWidget(memAddress, 1, 0, 1, 3);
    address->addLayout(marks, 2, 0, 1, 3);
    address->setColumnStretch(2, 1);
    address->setRowStretch(1, 1);

    auto* book = new QVBoxLayout(pnlBook);
    book->addWidget(gbDetails);
    book->addWidget(gbAddress, 1);
    auto* panel = new QVBoxLayout(pnlAddressInfo);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(pnlBook);
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->addWidget(pnlAddressInfo);
    resize(550, 400);

    // Connected only after the boxes are filled: the first item added to cbType selects itself,
    // and cbTypeChange would then run before the widgets it uses exist.
    connect(cbType, &QComboBox::currentIndexChanged, this, &TfrmAddressInfo::cbTypeChange);
    connect(rxdblkID, &widgets::LookupCombo::keyChanged, this, &TfrmAddressInfo::rxdblkIDChange);
    connect(cbAddrType, &QComboBox::currentTextChanged, this, &TfrmAddressInfo::cbAddrTypeChange);
    connect(chkMailing, &QCheckBox::toggled, this, &TfrmAddressInfo::chkMailingClick);
    connect(chkShipping, &QCheckBox::toggled, this, &TfrmAddressInfo::chkShippingClick);
    connect(btnAddress, &QPushButton::clicked, this, &TfrmAddressInfo::btnAddressClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmAddressInfo::btnDeleteClick);
    RefreshBackground();
}

// Members are destroyed before the base class deletes the child widgets, so without this the box
// would outlive ownersModel_ while still pointing at it.
TfrmAddressInfo::~TfrmAddressInfo() {
    // The owners' model goes before the box that shows it.
    rxdblkID->setLookup(nullptr, QString());
}

void TfrmAddressInfo::RefreshBackground() {
    TzqvForm::RefreshBackground();
    ApplyBackgroundFill(pnlBook);
}

// ------------------------------------------------------------ module protocol

void TfrmAddressInfo::ActivateModule() {
    IMainWindow& main = switcher_.MainWindow();
    main.SetHeaderCaption(S("Address"));
    main.SetHeaderImage(18);
    // The book reads the addresses itself; the contact table shows every
    // kind while it is shown.
    dm().tblAddress.clearMaster();
    dm().tblContact.clearFilter();
    lblOwnerName->clear();
    {
        // Blocked, since the change to -1 would otherwise run cbTypeChange and open the owner
        // query for an empty type.
        const QSignalBlocker quiet(cbType);
        cbType->setCurrentIndex(-1);
    }
    {
        const QSignalBlocker quiet(rxdblkID);
        owners().close();
        rxdblkID->clearKey();
    }
    rxdblkID->setEnabled(false);
    resetAddress(false);
}

void TfrmAddressInfo::DeactivateModule() {
    owners().close();
    CurrentUser().EndGrant(S("Address"));
}

// ------------------------------------------------------------ handlers

TAddressOwner TfrmAddressInfo::Owner() const {
    // Gives both parts or neither: a type without a picked ID yields an empty owner, so callers
    // need to test Type alone.
    if (cbType->currentIndex() < 0 || rxdblkID->keyValue().isNull()) {
        return {};
    }
    return {cbType->currentData().toString(), rxdblkID->keyValue().toString()};
}

// Trimmed, so that "Home " and "Home" mean the same address and a text of spaces counts as no
// type.
QString TfrmAddressInfo::shownType() const {
    return cbAddrType->currentText().trimmed();
}

// setChecked raises toggled, which leads to markClicked; the flag makes it return at once. Without
// it, merely showing an address could write its marks back to the database.
void TfrmAddressInfo::setChecks(bool mailing, bool shipping) {
    settingChecks_ = true;
    chkMailing->setChecked(mailing);
    chkShipping->setChecked(shipping);
    settingChecks_ = false;
}

// Empties everything that belongs to an address. The type and mark boxes open up once the owner is
// known, but both buttons stay off until cbAddrTypeChange sees a type.
void TfrmAddressInfo::resetAddress(bool ownerKnown) {
    addressExists_ = false;
    {
        const QSignalBlocker quiet(cbAddrType);
        cbAddrType->clear();
        cbAddrType->setEditText(QString());
    }
    memAddress->clear();
    setChecks(false, false);
    for (QWidget* w : std::initializer_list<QWidget*>{cbAddrType, chkMailing, chkShipping}) {
        w->setEnabled(ownerKnown);
    }
    btnAddress->setEnabled(false);
    btnDelete->setEnabled(false);
}

void TfrmAddressInfo::cbTypeChange() {
    lblOwnerName->clear();
    resetAddress(false);
    const QString type = cbType->currentData().toString();
    const auto [sql, values] = AddressOwnersSql(type);
    db::DataSet& ds = owners();
    const widgets::WaitCursor wait;
    {
        // The key is cleared silently, as what rxdblkIDChange would reset is already reset above.
        // It can't be kept: an ID picked under the previous type need not name an owner of the new
        // one.
        const QSignalBlocker quiet(rxdblkID);
        ds.close();
        ds.setSql(sql);
        ds.setParameters(values);
        ds.open();
        rxdblkID->clearKey();
    }
    rxdblkID->setEnabled(!type.isEmpty());
}

void TfrmAddressInfo::rxdblkIDChange() {
    const TAddressOwner owner = Owner();
    // The name lookup doubles as the check that the owner exists: without a name the address boxes
    // stay disabled and the type list stays empty.
    const std::optional<QString> name =
        owner.Type.isEmpty() ? std::nullopt : AddressOwnerName(dm().InvDatabase, owner);
    // An owner deleted at another workstation meanwhile is not found.
    lblOwnerName->setText(name.value_or(QString()));
    lblOwnerName->setVisible(name.has_value());
    resetAddress(name.has_value());
    if (name) {
        const QSignalBlocker quiet(cbAddrType);
        cbAddrType->addItems(AddressTypesOf(dm().InvDatabase, owner));
        // Adding to an empty box selects its first entry, so the selection and text are taken
        // back: no address shows until a type is chosen.
        cbAddrType->setCurrentIndex(-1);
        cbAddrType->setEditText(QString());
    }
}

// Runs at each change of the text, not just on a pick: typing "Home" with an owner chosen looks up
// "H", "Ho", "Hom" and "Home". The address button needs only a type, stored or not, since it also
// makes new addresses.
void TfrmAddressInfo::cbAddrTypeChange() {
    btnAddress->setEnabled(!shownType().isEmpty());
    showAddress();
}

void TfrmAddressInfo::showAddress() {
    // Cleared before the lookup, so that a type without a stored address leaves no text or marks
    // of the one shown before.
    memAddress->clear();
    setChecks(false, false);
    const std::optional<TAddress> found = shownType().isEmpty() || Owner().Type.isEmpty()
                                              ? std::nullopt
                                              : FindAddress(dm().InvDatabase, Owner(), shownType());
    addressExists_ = found.has_value();
    btnDelete->setEnabled(addressExists_);
    if (found) {
        memAddress->setPlainText(AddressMemoLines(*found).join(QLatin1Char('\n')));
        memAddress->moveCursor(QTextCursor::Start);
        setChecks(found->Mailing, found->Shipping);
    }
}

// Settling the input may change the owner and so reset the address part. Callers therefore read
// Owner(), shownType() and addressExists_ for their action after this call.
bool TfrmAddressInfo::ownerTaken() {
    // The owner's ID still being typed counts: the address acted on is the
    // one of the owner the box shows. One that names nobody stops the
    // action, told, with the caret in the box.
    if (QString why; !widgets::SettleInputs({gbDetails}, &why)) {
        ShowInfoMessage(why);
        return false;
    }
    return true;
}

void TfrmAddressInfo::markClicked(QCheckBox* box, TAddressMark mark) {
    // A new address only remembers the box for its OK.
    if (settingChecks_ || !addressExists_) {
        return;
    }
    const TAddressOwner before = Owner();
    if (!ownerTaken()) {
        // Puts the box back as it was before the click; unblocked, the change would raise toggled
        // and enter this method again.
        const QSignalBlocker quiet(box);
        box->setChecked(!box->isChecked());
        return;
    }
    if (Owner().Type != before.Type || Owner().ID != before.ID) {
        return;  // another owner's address is shown now, its marks with it
    }
    QString failure;
    {
        const widgets::WaitCursor wait;
        try {
            SetAddressMark(dm().InvDatabase, Owner(), shownType(), mark, box->isChecked());
        } catch (const std::exception& e) {
            // The text is kept and shown after the block, when the wait cursor is gone.
            failure = UpgradeErrorText(e);
        }
        rereadAddressTable();
    }
    if (!failure.isEmpty()) {
        ShowErrorMessage(failure);
        // The boxes show what the file holds.
        showAddress();
    }
}

void TfrmAddressInfo::chkMailingClick() {
    markClicked(chkMailing, TAddressMark::Mailing);
}

void TfrmAddressInfo::chkShippingClick() {
    markClicked(chkShipping, TAddressMark::Shipping);
}

void TfrmAddressInfo::btnAddressClick() {
    // ownerTaken() has to come first, because the type and owner tested after it may change while
    // it settles the ID.
    if (!ownerTaken() || shownType().isEmpty() || Owner().Type.isEmpty()) {
        return;
    }
    TfrmAddress& dialog = AddressDialog(pnlAddressInfo);
    // Read afresh from the database, so the dialog starts from the stored fields rather than from
    // the memo's lines.
    dialog.LoadFields(addressExists_ ? FindAddress(dm().InvDatabase, Owner(), shownType())
                                     : std::nullopt);
    const TAddressOwner owner = Owner();
    const QString type = shownType();
    // Owner and type are captured by value, so the save goes to the address the dialog was opened
    // for. Returning false keeps the dialog open.
    dialog.Save = [this, owner, type](const TAddress& fields) {
        TAddress address = fields;
        address.AddType = type;
        // The dialog has no mark boxes, so the marks come from this form; that is how boxes ticked
        // for a new address get stored with it.
        address.Mailing = chkMailing->isChecked();
        address.Shipping = chkShipping->isChecked();
        QString failure;
        {
            const widgets::WaitCursor wait;
            try {
                SaveAddress(dm().InvDatabase, owner, address);
            } catch (const std::exception& e) {
                failure = UpgradeErrorText(e);
            }
            rereadAddressTable();
        }
        if (!failure.isEmpty()) {
            ShowErrorMessage(failure);
            return false;
        }
        // MatchFixedString ignores case, so saving "home" adds no second entry beside "Home". The
        // signal is blocked because showAddress() follows anyway.
        if (cbAddrType->findText(type, Qt::MatchFixedString) < 0) {
            const QSignalBlocker quiet(cbAddrType);
            cbAddrType->addItem(type);
            cbAddrType->setEditText(type);
        }
        // Besides the text, this sets addressExists_ and enables Delete for an address that was
        // new until now.
        showAddress();
        return true;
    };
    // RunDialog, when set, takes the place of the modal exec().
    if (RunDialog) {
        RunDialog(dialog);
    } else {
        dialog.exec();
    }
    // The dialog outlives this call, so the callback holding this form is dropped; left in place,
    // a later OK could reach a form already destroyed.
    dialog.Save = nullptr;
    memAddress->setFocus();
}

void TfrmAddressInfo::btnDeleteClick() {
    // The question comes last in the condition, so it is asked only when the owner is settled and
    // a stored address is shown.
    if (!ownerTaken() || !addressExists_ ||
        AskYesNo(S("Are you sure that you want to delete this address?")) != MessageResult::Yes) {
        return;
    }
    const QString type = shownType();
    QString failure;
    {
        const widgets::WaitCursor wait;
        try {
            DeleteAddress(dm().InvDatabase, Owner(), type);
        } catch (const std::exception& e) {
            failure = UpgradeErrorText(e);
        }
        rereadAddressTable();
    }
    // After a failure the page stays as it is, with the address still shown and Delete still
    // enabled.
    if (!failure.isEmpty()) {
        ShowErrorMessage(failure);
        return;
    }
    {
        // Removing the entry can change the shown text; with the signal blocked, cbAddrTypeChange
        // doesn't run, and the fields and buttons are reset by hand below.
        const QSignalBlocker quiet(cbAddrType);
        const int index = cbAddrType->findText(type, Qt::MatchFixedString);
        if (index >= 0) {
            cbAddrType->removeItem(index);
        }
        cbAddrType->setCurrentIndex(-1);
        cbAddrType->setEditText(QString());
    }
    memAddress->clear();
    setChecks(false, false);
    // Unlike resetAddress, this keeps the remaining types listed and the boxes enabled, since the
    // owner is still chosen.
    addressExists_ = false;
    btnAddress->setEnabled(false);
    btnDelete->setEnabled(false);
}

// Saving, marking and deleting are given the database, not this table, so an open table is queried
// again to pick up the change. A closed one is left closed. It runs after failures too.
void TfrmAddressInfo::rereadAddressTable() {
    db::DataSet& table = dm().tblAddress;
    if (table.isOpen()) {
        table.requery();
    }
}
