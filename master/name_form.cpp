/*
 * Builds a modal dialog that composes a person's name from five fields, and keeps it for reuse.
 * NameDialog makes or finds the dialog and centres it; the caller then empties it with
 * ClearFields, runs it and, once it is accepted, reads ComposedName. That still works after
 * closing, because the widgets live on with the dialog.
 */
#include "master/name_form.h"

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

}  // namespace

TfrmName::TfrmName(QWidget* parent) : TzqvForm(parent) {
    setObjectName(S("frmName"));
    setWindowTitle(S("Name"));
    setModal(true);
    pnlName = new widgets::FillPanel(this);
    pnlName->setObjectName(S("pnlName"));

    cbTitle = NewPickList(pnlName, "cbTitle", 50);
    edFirst = NewEdit(pnlName, "edFirst", 50);
    edMiddle = NewEdit(pnlName, "edMiddle", 50);
    edLast = NewEdit(pnlName, "edLast", 50);
    cbSuffix = NewPickList(pnlName, "cbSuffix", 50);
    lblTitle = NewLabel(pnlName, "lblTitle", S("&Title :"), cbTitle);
    lblSuffix = NewLabel(pnlName, "lblSuffix", S("&Suffix :"), cbSuffix);
    // The hooks take the box and its label, so they come after the labels, which in turn need the
    // boxes as buddies.
    HookPickList(cbTitle, PickListGroup::Title, lblTitle);
    HookPickList(cbSuffix, PickListGroup::Suffix, lblSuffix);

    btnOK = new QPushButton(FormIcon(TFormIcon::Ok), S("&OK"), pnlName);
    btnOK->setObjectName(S("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(FormIcon(TFormIcon::Cancel), S("&Cancel"), pnlName);
    btnCancel->setObjectName(S("btnCancel"));
    // Keeps Cancel from becoming the default button when it has the focus, so Enter stays with OK.
    btnCancel->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(lblTitle, 0, 0);
    grid->addWidget(cbTitle, 0, 1);
    grid->addWidget(NewLabel(pnlName, "lblFirst", S("&First :"), edFirst), 1, 0);
    grid->addWidget(edFirst, 1, 1);
    grid->addWidget(NewLabel(pnlName, "lblMiddle", S("&Middle :"), edMiddle), 2, 0);
    grid->addWidget(edMiddle, 2, 1);
    grid->addWidget(NewLabel(pnlName, "lblLast", S("&Last :"), edLast), 3, 0);
    grid->addWidget(edLast, 3, 1);
    grid->addWidget(lblSuffix, 4, 0);
    grid->addWidget(cbSuffix, 4, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* column = new QVBoxLayout(pnlName);
    column->addLayout(grid);
    column->addStretch(1);
    column->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlName);
    // Room for 26 capital Ms in the current font: at 10 pixels each, 260 pixels.
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 26);

    connect(btnOK, &QPushButton::clicked, this, &TfrmName::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    RefreshBackground();
}

void TfrmName::RefreshBackground() {
    TzqvForm::RefreshBackground();
    ApplyBackgroundFill(pnlName);
}

void TfrmName::showEvent(QShowEvent* event) {
    TzqvForm::showEvent(event);
    // The dialog is reused, so the focus could otherwise still be where the last use left it.
    cbTitle->setFocus();
}

void TfrmName::ClearFields() {
    for (QComboBox* box : {cbTitle, cbSuffix}) {
        box->setCurrentIndex(-1);
        // ComposedName reads the edit text and not the index, so typed text has to go as well as a
        // chosen entry.
        box->setEditText(QString());
    }
    for (QLineEdit* e : {edFirst, edMiddle, edLast}) {
        e->clear();
    }
}

QString TfrmName::ComposedName() const {
    return ComposeName({cbTitle->currentText(), edFirst->text(), edMiddle->text(), edLast->text(),
                        cbSuffix->currentText()});
}

void TfrmName::btnOKClick() {
    accept();
}

TfrmName& NameDialog(QWidget* parent) {
    // QPointer turns null when the dialog is deleted along with its parent window, and the next
    // call then makes a new one. While the dialog lives, the parent given by a later call is
    // ignored.
    static QPointer<TfrmName> dialog;
    if (!dialog) {
        dialog = new TfrmName(parent != nullptr ? parent->window() : nullptr);
    }
    widgets::centreOnParent(dialog);
    return *dialog;
}
