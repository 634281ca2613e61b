/*
 * Builds a modal dialog with four entries and closes it as accepted once a check approves them. OK
 * leads to btnOKClick, which takes the trimmed entries, writes them back into the edits and puts
 * them to check_. An accepted verdict ends the dialog, and the caller can then read the same
 * values through Entries(). A refusal shows its message and moves the focus, leaving the dialog
 * open for another try.
 */
#include "app/admin_password_form.h"

#include "data/messages.h"
#include "platform/widgets/window_frame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TfrmAdminPassword::TfrmAdminPassword(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAdminPassword"));
    setWindowTitle(QStringLiteral("Administrator's User ID and Password Setup"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    lblDescription = new QLabel(
        QStringLiteral("Valdermok Tallivex 2001 will assign the person who created this company "
                       "database as the Administrator. Please enter your preferred User ID and "
                       "Password so that you would be successfully granted with all the "
                       "Administrative Rights."),
        this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    layout->addWidget(lblDescription);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    // The label and edit parameters are references to the member pointers, which have no value
    // until this lambda sets them. An empty QGridLayout already counts one row, so the four calls
    // fill rows 1 to 4. Tab order follows creation, so the order of the calls also decides how the
    // focus travels.
    const auto entry = [this, grid](QLabel*& label, QLineEdit*& edit, const char* name,
                                    const char* text, int maxLength, bool masked) {
        const int row = grid->rowCount();
        label = new QLabel(QString::fromUtf8(text), this);
        label->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(name));
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edt") + QString::fromLatin1(name));
        edit->setMaxLength(maxLength);
        if (masked) {
            edit->setEchoMode(QLineEdit::Password);
        }
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
    };
    entry(lblUserName, edtUserName, "UserName", "User Name :", 50, false);
    entry(lblUserID, edtUserID, "UserID", "User ID :", 10, false);
    entry(lblPassword, edtPassword, "Password", "Password :", MaxPasswordLength, true);
    entry(lblConfirmation, edtConfirmation, "Confirmation",
          "Password Confirmation :", MaxPasswordLength, true);
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Without autoDefault, Cancel does not become the default button when it gets the focus; OK
    // keeps that role.
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // The masks show "*" whatever the style would draw.
    setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Wide enough for the title; the description wraps to that width.
    lblDescription->setMinimumWidth(std::max(440, widgets::widthForTitle(windowTitle())) -
                                    layout->contentsMargins().left() -
                                    layout->contentsMargins().right());
    // The window is held at its layout's size hint, so the label's minimum width decides its
    // width. If the title needs no more than 440 pixels, the label gets 440 - 16 - 16 = 408.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    edtUserName->setFocus(Qt::OtherFocusReason);
    // Centred on the window that asks (the welcome screen or the main
    // window); on the screen when none is shown yet.
    widgets::centreOnParent(this);
}

// The four texts are passed by position, so their order must match the fields of TAdminSetup.
TAdminSetup TfrmAdminPassword::Entries() const {
    return TrimmedAdminSetup(
        {edtUserName->text(), edtUserID->text(), edtPassword->text(), edtConfirmation->text()});
}

void TfrmAdminPassword::btnOKClick() {
    const TAdminSetup entries = Entries();
    edtUserName->setText(entries.UserName);
    edtUserID->setText(entries.UserID);
    edtPassword->setText(entries.Password);
    edtConfirmation->setText(entries.Confirmation);
    // An empty check_ is not called; a default TEntryCheck then serves as the verdict.
    const TEntryCheck verdict = check_ ? check_(entries) : TEntryCheck{};
    if (verdict.accepted()) {
        accept();
        return;
    }
    ShowInfoMessage(verdict.Message);
    // Starting from a real edit keeps the pointer valid even if Focus holds a value the switch
    // does not list.
    QLineEdit* focus = edtUserName;
    switch (verdict.Focus) {
        case TEntryCheck::UserName:
            focus = edtUserName;
            break;
        case TEntryCheck::UserID:
            focus = edtUserID;
            break;
        case TEntryCheck::Password:
            focus = edtPassword;
            break;
        case TEntryCheck::Confirmation:
            focus = edtConfirmation;
            break;
    }
    focus->setFocus(Qt::OtherFocusReason);
    // Setting the focus this way does not select the text; selecting it lets the next keystroke
    // replace the masked confirmation.
    if (verdict.Focus == TEntryCheck::Confirmation) {
        focus->selectAll();
    }
}
