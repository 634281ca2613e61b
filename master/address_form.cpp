/*
 * Lays out a modal dialog for one postal address and moves its texts between a TAddress and the
 * boxes. A caller fills it with LoadFields, sets Save and runs it; OK passes Fields() to Save,
 * whose answer decides whether the dialog closes. The dialog stores nothing itself, so writing and
 * reporting errors are up to Save. One instance serves repeated calls through AddressDialog, so
 * the boxes and Save keep their last contents until a caller replaces them.
 */
#include "master/address_form.h"

#include "app/icon_table.h"
#include "app/lookup_form.h"
#include "master/master_widgets.h"
#include "platform/widgets/window_frame.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A text longer than its box shows from its start, not scrolled to its
// end with its first letters cut off.
void showFromStart(QLineEdit* edit, const QString& value) {
    edit->setText(value);
    edit->setCursorPosition(0);
}

// The index goes first: setting it to -1 empties the edit text, so the other order would wipe the
// value just shown. The box has to be editable, since lineEdit() is null otherwise.
void setPickText(QComboBox* box, const QString& value) {
    box->setCurrentIndex(-1);
    box->setEditText(value);
    box->lineEdit()->setCursorPosition(0);
}

// Wide enough for `characters` average letters: a box sized by a pick list
// that has no entries yet would show only a few.
void showCharacters(QComboBox* box, int characters) {
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(characters);
}
void showCharacters(QLineEdit* edit, int characters) {
    const QFontMetrics metrics = edit->fontMetrics();
    // The extra two thirds of a line height leave room for frame and margins: with letters 7 wide
    // and a height of 15, 50 characters give 350 + 10 = 360 pixels.
    edit->setMinimumWidth(metrics.averageCharWidth() * characters + 2 * metrics.height() / 3);
}

}  // namespace

TfrmAddress::TfrmAddress(QWidget* parent) : TzqvForm(parent) {
    setObjectName(S("frmAddress"));
    setWindowTitle(S("Address"));
    setModal(true);
    pnlAddress = new widgets::FillPanel(this);
    pnlAddress->setObjectName(S("pnlAddress"));

    edStreet = NewEdit(pnlAddress, "edStreet", 50);
    edStreet2 = NewEdit(pnlAddress, "edStreet2", 50);
    cbCity = NewPickList(pnlAddress, "cbCity", 30);
    cbState = NewPickList(pnlAddress, "cbState", 30);
    edZip = NewEdit(pnlAddress, "edZip", 10);
    cbCountry = NewPickList(pnlAddress, "cbCountry", 30);
    lblCity = NewLabel(pnlAddress, "lblCity", S("Cit&y :"), cbCity);
    lblState = NewLabel(pnlAddress, "lblState", S("State/&Province :"), cbState);
    lblCountry = NewLabel(pnlAddress, "lblCountry", S("Co&untry :"), cbCountry);
    HookPickList(cbCity, PickListGroup::City, lblCity);
    HookPickList(cbState, PickListGroup::State, lblState);
    HookPickList(cbCountry, PickListGroup::Country, lblCountry);
    // Room for the texts people type there ("Rancho Santa Margarita",
    // "United States"); a longer one shows from its start.
    for (QComboBox* box : {cbCity, cbState, cbCountry}) {
        showCharacters(box, 22);
    }
    showCharacters(edStreet, 50);
    showCharacters(edZip, 10);

    btnOK = new QPushButton(FormIcon(TFormIcon::Ok), S("&OK"), pnlAddress);
    btnOK->setObjectName(S("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(FormIcon(TFormIcon::Cancel), S("&Cancel"), pnlAddress);
    btnCancel->setObjectName(S("btnCancel"));
    // Push buttons in a dialog are auto-default unless told otherwise; switched off so that OK
    // stays the default when Cancel has the focus.
    btnCancel->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(NewLabel(pnlAddress, "lblStreet", S("&Street :"), edStreet), 0, 0);
    grid->addWidget(edStreet, 0, 1, 1, 3);
    grid->addWidget(edStreet2, 1, 1, 1, 3);
    grid->addWidget(lblCity, 2, 0);
    grid->addWidget(cbCity, 2, 1);
    grid->addWidget(lblState, 2, 2);
    grid->addWidget(cbState, 2, 3);
    grid->addWidget(NewLabel(pnlAddress, "lblZip", S("&Zip/Postal code :"), edZip), 3, 0);
    grid->addWidget(edZip, 3, 1);
    grid->addWidget(lblCountry, 3, 2);
    grid->addWidget(cbCountry, 3, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* column = new QVBoxLayout(pnlAddress);
    column->addLayout(grid);
    column->addStretch(1);
    column->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlAddress);

    connect(btnOK, &QPushButton::clicked, this, &TfrmAddress::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Needs pnlAddress, so it comes after the panel is made. Called from the constructor, it runs
    // this class's version, not one of a derived class.
    RefreshBackground();
}

void TfrmAddress::RefreshBackground() {
    TzqvForm::RefreshBackground();
    ApplyBackgroundFill(pnlAddress);
}

void TfrmAddress::showEvent(QShowEvent* event) {
    TzqvForm::showEvent(event);
    edStreet->setFocus();
    // Selected whole, as the first box of a dialog is, so that typing
    // replaces it; but with the caret at its start, so that a street
    // longer than the box shows from its first letter.
    const int length = int(edStreet->text().size());
    if (length > 0) {
        // A negative length selects backwards: for a text of 4 letters, (4, -4) starts behind the
        // last letter and leaves the caret at 0.
        edStreet->setSelection(length, -length);
    }
}

// Without an address every box is emptied, which matters because the dialog still holds the texts
// of its previous use.
void TfrmAddress::LoadFields(const std::optional<TAddress>& address) {
    const TAddress a = address.value_or(TAddress{});
    showFromStart(edStreet, a.Add1);
    showFromStart(edStreet2, a.Add2);
    setPickText(cbCity, a.City);
    setPickText(cbState, a.State);
    showFromStart(edZip, a.Zip);
    setPickText(cbCountry, a.Country);
}

TAddress TfrmAddress::Fields() const {
    TAddress a;
    a.Add1 = edStreet->text();
    a.Add2 = edStreet2->text();
    a.City = cbCity->currentText();
    a.State = cbState->currentText();
    a.Zip = edZip->text();
    a.Country = cbCountry->currentText();
    return a;
}

// Without a Save the dialog just closes as accepted.
void TfrmAddress::btnOKClick() {
    if (!Save || Save(Fields())) {
        accept();
    }
}

// The QPointer turns null when the parent window deletes the dialog, and the next call then makes
// a new one. While the dialog lives, a different parent passed in is ignored.
TfrmAddress& AddressDialog(QWidget* parent) {
    static QPointer<TfrmAddress> dialog;
    if (!dialog) {
        dialog = new TfrmAddress(parent != nullptr ? parent->window() : nullptr);
    }
    widgets::centreOnParent(dialog);
    return *dialog;
}
