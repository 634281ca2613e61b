/*
 * Asks whether the program may take over a file type, and stores whether to ask again. Ask sets
 * the window up for the type and runs it modally; a click on one of the four buttons goes through
 * answer, which writes the registry value and then ends the dialog with that button's code. Each
 * showing reads the stored value back to preset the check box.
 */
#include "app/associate_registry_form.h"

#include "app/icon_table.h"
#include "data/app_context.h"
#include "platform/widgets/window_frame.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString storedAnswer() {
    return RegSettings().ReadStringValue(TRegRoot::ClassesRoot, TRegEdit::NoAskKey,
                                         TRegEdit::NoAskValue);
}

}  // namespace

TfrmAssociateRegistry::TfrmAssociateRegistry(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmAssociateRegistry"));
    setWindowTitle(QStringLiteral("Associate Registry"));

    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setFixedSize(48, 48);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);

    // The four buttons share one path: each passes its own result code to answer. With autoDefault
    // off, none of them becomes the default by getting the focus, so Yes keeps that role.
    auto makeButton = [this](const QString& text, const char* name, int result) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, result] { answer(result); });
        return button;
    };
    btnYes = makeButton(QStringLiteral("Yes"), "btnYes", TAssociationPrompt::mrYes);
    btnNo = makeButton(QStringLiteral("No"), "btnNo", TAssociationPrompt::mrNo);
    btnYesToAll =
        makeButton(QStringLiteral("Yes To All"), "btnYesToAll", TAssociationPrompt::mrYesToAll);
    btnNoToAll =
        makeButton(QStringLiteral("No To All"), "btnNoToAll", TAssociationPrompt::mrNoToAll);
    btnYes->setDefault(true);

    chkNoAsk = new QCheckBox(QStringLiteral("Do not ask me again"), this);
    chkNoAsk->setObjectName(QStringLiteral("chkNoAsk"));

    auto* top = new QHBoxLayout;
    top->addWidget(imgIcon, 0, Qt::AlignTop);
    top->addWidget(lblMessage, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    buttons->addWidget(btnYesToAll);
    buttons->addWidget(btnNoToAll);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(chkNoAsk);
    main->addLayout(buttons);
    SetupDataFileQuestion();
}

// The number chosen here is also cast to TFileTypeIcon, so 0, 1 and 2 must stay in step with that
// enumeration. For a backup file, picture_ becomes 1 and the icon is TFileTypeIcon(1).
void TfrmAssociateRegistry::SetupQuestion(TFileType type) {
    lblMessage->setText(AssociationQuestion(type));
    switch (type) {
        case TFileType::Data:
            picture_ = 0;
            break;
        case TFileType::Backup:
            picture_ = 1;
            break;
        case TFileType::Template:
            picture_ = 2;
            break;
    }
    imgIcon->setPixmap(FileTypeIcon(TFileTypeIcon(picture_)).pixmap(48, 48));
}

void TfrmAssociateRegistry::SetupDataFileQuestion() {
    SetupQuestion(TFileType::Data);
}

void TfrmAssociateRegistry::SetupBackupFileQuestion() {
    SetupQuestion(TFileType::Backup);
}

void TfrmAssociateRegistry::SetupTemplateFileQuestion() {
    SetupQuestion(TFileType::Template);
}

void TfrmAssociateRegistry::showEvent(QShowEvent* event) {
    // Only "Y" ticks the box; a stored "A" or "N", or no value, leaves it clear.
    chkNoAsk->setChecked(storedAnswer() == QLatin1String("Y"));
    // Over the main window, or the screen while it is not shown yet (the
    // question comes at start-up).
    widgets::centreOnParent(this);
    QDialog::showEvent(event);
}

// The stored letter depends on the box first and the button second. Ticked with Yes To All gives
// "A", ticked with No gives "Y", and Yes To All without the tick gives "N". The value is written
// before done() so that it is in place when exec() returns.
void TfrmAssociateRegistry::answer(int result) {
    QString stored = QStringLiteral("N");
    if (chkNoAsk->isChecked()) {
        stored =
            result == TAssociationPrompt::mrYesToAll ? QStringLiteral("A") : QStringLiteral("Y");
    }
    RegSettings().WriteStringValue(TRegRoot::ClassesRoot, TRegEdit::NoAskKey, TRegEdit::NoAskValue,
                                   stored);
    done(result);
}

int TAssociateRegistryPrompt::Ask(TFileType type) {
    // activeWindow() is null when no window of the program is active; the prompt then has no
    // parent.
    TfrmAssociateRegistry prompt(QApplication::activeWindow());
    prompt.SetupQuestion(type);
    const int result = prompt.exec();
    // Closed by the window's own box or Escape: the stored answer stays.
    return result == QDialog::Rejected ? TAssociationPrompt::mrNo : result;
}
