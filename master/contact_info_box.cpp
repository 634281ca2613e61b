/*
 * Groups the phone, fax, contact, email and web edits in one box that a form can place on its
 * card. The owner reads and writes the edits directly, and may set FocusAfterName and RunDialog to
 * steer what the contact button does. That button composes a name in a dialog and puts it into the
 * contact edit, while the email and web captions open what their edits hold.
 */
#include "master/contact_info_box.h"

#include "app/about_box.h"
#include "app/help.h"
#include "app/icon_table.h"
#include "master/master_widgets.h"
#include "master/name_form.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The buddy is what an access letter in the caption reaches: Alt+W in "&Web :" moves to the edit,
// whereas a click on the caption raises clicked.
TLinkLabel* link(QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
    auto* l = new TLinkLabel(text, parent);
    l->setObjectName(S(name));
    l->setBuddy(buddy);
    // Blue with the hand cursor; red and underlined under the mouse.
    l->setColours(Qt::blue, Qt::red, true);
    return l;
}

}  // namespace

TContactInfoBox::TContactInfoBox(QWidget* parent) : QGroupBox(S("Contact Info"), parent) {
    setObjectName(S("gbContactInfo"));
    edPhone1 = NewEdit(this, "edPhone1", 20);
    edPhone2 = NewEdit(this, "edPhone2", 20);
    edFax = NewEdit(this, "edFax", 20);
    edContact = NewEdit(this, "edContact", 50);
    btnContact = new QPushButton(FormIcon(TFormIcon::User), S("C&ontact..."), this);
    btnContact->setObjectName(S("btnContact"));
    // Inside a dialog a push button is auto-default, and Enter typed in an edit could then press
    // it.
    btnContact->setAutoDefault(false);
    edEmail = NewEdit(this, "edEmail", 50);
    edWeb = NewEdit(this, "edWeb", 50);
    rxlblEmail = link(this, "rxlblEmail", S("Email :"), edEmail);
    rxlblWeb = link(this, "rxlblWeb", S("&Web :"), edWeb);

    auto* grid = new QGridLayout(this);
    grid->addWidget(NewLabel(this, "lblPhone1", S("Tel &1 :"), edPhone1), 0, 0);
    grid->addWidget(edPhone1, 0, 1);
    grid->addWidget(NewLabel(this, "lblPhone2", S("Tel &2 :"), edPhone2), 0, 2);
    grid->addWidget(edPhone2, 0, 3);
    grid->addWidget(NewLabel(this, "lblFax", S("Fa&x :"), edFax), 1, 0);
    grid->addWidget(edFax, 1, 1);
    grid->addWidget(btnContact, 2, 0);
    grid->addWidget(edContact, 2, 1, 1, 3);
    grid->addWidget(rxlblEmail, 3, 0);
    grid->addWidget(edEmail, 3, 1, 1, 3);
    grid->addWidget(rxlblWeb, 4, 0);
    grid->addWidget(edWeb, 4, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Row 5 holds nothing and takes the spare height, so the rows above stay together.
    grid->setRowStretch(5, 1);

    // Tab follows the rows: the button stands before its edit.
    QWidget* chain[] = {edPhone1, edPhone2, edFax, btnContact, edContact, edEmail, edWeb};
    // Seven widgets make six links, each from one to the next.
    for (std::size_t i = 1; i < std::size(chain); ++i) {
        setTabOrder(chain[i - 1], chain[i]);
    }

    connect(btnContact, &QPushButton::clicked, this, &TContactInfoBox::btnContactClick);
    connect(rxlblEmail, &TLinkLabel::clicked, this, &TContactInfoBox::rxlblEmailClick);
    connect(rxlblWeb, &TLinkLabel::clicked, this, &TContactInfoBox::rxlblWebClick);
}

void TContactInfoBox::btnContactClick() {
    TfrmName& dialog = NameDialog(this);
    // Emptied before each run, so the dialog does not open with a name from an earlier one.
    dialog.ClearFields();
    // RunDialog, when set, stands in for exec() and must return the same result codes.
    const int result = RunDialog ? RunDialog(dialog) : dialog.exec();
    if (result == QDialog::Accepted) {
        // The edit keeps the column's 50 characters of a longer name.
        edContact->setText(dialog.ComposedName());
    }
    // Runs after a cancel as well, when the contact edit keeps its old text; null leaves the focus
    // alone.
    if (FocusAfterName != nullptr) {
        FocusAfterName->setFocus();
    }
}

void TContactInfoBox::rxlblEmailClick() {
    OpenMailLink(edEmail->text());
}

void TContactInfoBox::rxlblWebClick() {
    OpenWebLink(edWeb->text());
}

// Empties the edits alone; FocusAfterName and RunDialog stay as the owner set them.
void TContactInfoBox::Clear() {
    for (QLineEdit* e : {edPhone1, edPhone2, edFax, edContact, edEmail, edWeb}) {
        e->clear();
    }
}
