/*
 * Builds a modal dialog with two text entries whose wording and masking depend on the mode, and
 * keeps OK disabled until both are filled. The constructor creates the widgets and then applies
 * the log-on mode through SetMode. FocusEntry picks the entry to start in, and showEvent repeats
 * that choice when the dialog appears. Typing runs UpdateOK. A click, or Enter caught in
 * eventFilter, leads to btnOKClick, which accepts the dialog or keeps it open with the focus on
 * the refused entry.
 */
#include "app/password_form.h"

#include "data/messages.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/window_frame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The masks show "*" whatever the style would draw.
const QString kMaskStyle = QStringLiteral("QLineEdit { lineedit-password-character: 42; }");

// The wording of one mode. The pointers refer to string literals, which live as long as the
// program, so the struct can be returned and copied freely.
struct ModeTexts {
    const char* caption;
    const char* description;
    const char* first;
    const char* second;
};

ModeTexts textsOf(TPasswordMode mode) {
    switch (mode) {
        case TPasswordMode::Supervisor:
            return {"Supervisor Login",
                    "Please enter your user ID and password for verification of your right to "
                    "carry on with current action :",
                    "User ID :", "Password :"};
        case TPasswordMode::NewPassword:
            return {"New User Login",
                    "Please enter a new password for your user account and log on again.",
                    "New Password :", "Confirm Password :"};
        // Log-on leaves the switch for the return below, so a value outside the three cases would
        // get the log-on wording too.
        case TPasswordMode::LogOn:
            break;
    }
    return {"Login", "Please enter your User ID and Password for this log-on session.",
            "User ID :", "Password :"};
}

}  // namespace

TfrmPassword::TfrmPassword(QWidget* parent) : TzqvForm(parent) {
    setObjectName(QStringLiteral("frmPassword"));
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pnlBackground = new widgets::FillPanel(this);
    pnlBackground->setObjectName(QStringLiteral("pnlBackground"));
    outer->addWidget(pnlBackground);

    auto* layout = new QVBoxLayout(pnlBackground);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    lblDescription = new QLabel(pnlBackground);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    layout->addWidget(lblDescription);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    lblUserID = new QLabel(pnlBackground);
    lblUserID->setObjectName(QStringLiteral("lblUserID"));
    edtUserID = new QLineEdit(pnlBackground);
    edtUserID->setObjectName(QStringLiteral("edtUserID"));
    lblUserID->setBuddy(edtUserID);
    lblPassword = new QLabel(pnlBackground);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    edtPassword = new QLineEdit(pnlBackground);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    lblPassword->setBuddy(edtPassword);
    grid->addWidget(lblUserID, 0, 0);
    grid->addWidget(edtUserID, 0, 1);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(edtPassword, 1, 1);
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("&OK"), pnlBackground);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), pnlBackground);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // An auto-default button becomes the dialog's default when it gets the focus. Cancel is kept
    // out of that, so OK stays the default.
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    setStyleSheet(kMaskStyle);
    setTabOrder(edtUserID, edtPassword);
    setTabOrder(edtPassword, btnOK);
    setTabOrder(btnOK, btnCancel);

    edtUserID->installEventFilter(this);
    edtPassword->installEventFilter(this);
    connect(edtUserID, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
    connect(edtPassword, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    mode_ = TPasswordMode::Supervisor;  // so that the first SetMode applies everything
    SetMode(TPasswordMode::LogOn);
    // Fills pnlBackground, so it has to come after the panel is created.
    RefreshBackground();
}

void TfrmPassword::SetMode(TPasswordMode Mode) {
    // The texts are cleared before the echo mode changes below. Otherwise a new password typed
    // under the mask would become readable when the first entry turns back into a plain user ID.
    if (Mode != mode_) {
        edtUserID->clear();
        edtPassword->clear();
    }
    mode_ = Mode;
    const ModeTexts texts = textsOf(Mode);
    setWindowTitle(QString::fromUtf8(texts.caption));
    // Room for the title and for the description on few lines.
    setMinimumWidth(std::max(420, widgets::widthForTitle(windowTitle())));
    lblDescription->setText(QString::fromUtf8(texts.description));
    lblUserID->setText(QString::fromUtf8(texts.first));
    lblPassword->setText(QString::fromUtf8(texts.second));
    edtUserID->setEchoMode(Mode == TPasswordMode::NewPassword ? QLineEdit::Password
                                                              : QLineEdit::Normal);
    edtPassword->setEchoMode(QLineEdit::Password);
    // Drops an earlier FocusEntry choice, so a caller who wants the second entry must call
    // FocusEntry after SetMode.
    focus_ = TPasswordEntry::First;
    // clear() reaches UpdateOK through textChanged only if there was text to clear. In the
    // constructor both entries are empty from the start, and without this call OK would stay
    // enabled.
    UpdateOK();
}

void TfrmPassword::RefreshBackground() {
    TzqvForm::RefreshBackground();
    ApplyBackgroundFill(pnlBackground);
}

void TfrmPassword::select(QLineEdit* entry) {
    entry->setFocus(Qt::OtherFocusReason);
    entry->selectAll();
}

void TfrmPassword::FocusEntry(TPasswordEntry Entry) {
    // Remembered as well as applied, because showEvent repeats the choice when the dialog is shown
    // later.
    focus_ = Entry;
    select(Entry == TPasswordEntry::First ? edtUserID : edtPassword);
}

void TfrmPassword::showEvent(QShowEvent* event) {
    TzqvForm::showEvent(event);
    FocusEntry(focus_);
}

void TfrmPassword::UpdateOK() {
    // Only emptiness counts: a single space enables OK, and the two entries are not compared here.
    btnOK->setEnabled(!edtUserID->text().isEmpty() && !edtPassword->text().isEmpty());
}

void TfrmPassword::btnOKClick() {
    // This method is public and can be called without the button, so the rule of UpdateOK is
    // checked again.
    if (!btnOK->isEnabled()) {
        return;
    }
    if (mode_ == TPasswordMode::NewPassword && check_) {
        const TEntryCheck verdict = check_(edtUserID->text(), edtPassword->text());
        if (!verdict.accepted()) {
            ShowInfoMessage(verdict.Message);
            // A verdict on the confirmation leads to the second entry, and any other leads to the
            // first. The refused text stays but is selected, so typing replaces it.
            FocusEntry(verdict.Focus == TEntryCheck::Confirmation ? TPasswordEntry::Second
                                                                  : TPasswordEntry::First);
            return;
        }
    }
    accept();
}

// Enter walks through the dialog: from the first entry to the second, and from there to OK, or
// back to the first entry while one of them is empty.
bool TfrmPassword::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edtUserID) {
                FocusEntry(TPasswordEntry::Second);
                // Returning true ends the key press here. Passed on, it would also press the
                // dialog's default button.
                return true;
            }
            if (watched == edtPassword) {
                if (btnOK->isEnabled()) {
                    btnOK->click();
                } else {
                    FocusEntry(TPasswordEntry::First);
                }
                return true;
            }
        }
    }
    return TzqvForm::eventFilter(watched, event);
}
