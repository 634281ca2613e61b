/*
 * Drives the password dialogs the way a user would, first each form by itself, then through the
 * prompt object, and finally through a complete log-on against a company file. The forms are
 * filled by setting text or sending key strokes, and the outcome is read from the dialog result,
 * the focused entry, the selected text and the messages recorded in boxes. Calls that block in a
 * modal dialog need their user actions queued beforehand with whenShown. The refusals are checked
 * together with the entry they send the user back to.
 */
#include "app/password_form.h"
#include "app/admin_password_form.h"
#include "app/password_dialogs.h"
#include "data/app_context.h"
#include "data/users.h"
#include "platform/db/dataset.h"
#include "platform/os/message_service.h"
#include "platform/widgets/fill_panel.h"
#include "platform/widgets/window_frame.h"
#include "tests/support/company_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using os::MessageKind;
using os::ShownMessage;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The dialogs take the shared background from the settings.
class PasswordDialogs : public ::testing::Test {
  protected:
    // The settings are built from *context.paths, so the paths must exist first. Both point into
    // the temporary directory, which keeps each test's settings file apart from the others.
    PasswordDialogs() {
        context.paths =
            std::make_unique<TPaths>(dir.file(S("program/tallivex")), dir.file(S("user")));
        context.settings = std::make_unique<TRegEdit>(dir.file(S("Tallivex.ini")), *context.paths);
    }

    // Runs `step` once the next modal dialog is up.
    static void whenShown(std::function<void()> step) {
        // A zero timer fires on the next pass of an event loop, and that pass comes from the modal
        // dialog's own loop. The step must therefore be queued before the blocking call; queued
        // afterwards, it would not run until the dialog had already been closed.
        QTimer::singleShot(0, qApp, std::move(step));
    }

    // Declared first, so it is constructed before the constructor body asks it for file names and
    // is destroyed after the context that holds those names.
    testsupport::TempDir dir;
    AppContext context;
    os::ScriptedMessages boxes;
};

TEST_F(PasswordDialogs, EachModeHasItsCaptionTextsAndMasks) {
    // The order of the cases matters. The form starts out titled "Login", and each case below
    // switches to a mode other than the one before it, which is what makes SetMode empty the
    // entries. With LogOn first, the typed text would be expected to vanish without a change of
    // mode.
    const struct {
        TPasswordMode mode;
        const char* caption;
        const char* description;
        const char* first;
        const char* second;
        QLineEdit::EchoMode firstEcho;
    } cases[] = {
        {TPasswordMode::Supervisor, "Supervisor Login",
         "Please enter your user ID and password for verification of your right to carry on with "
         "current action :",
         "User ID :", "Password :", QLineEdit::Normal},
        {TPasswordMode::NewPassword, "New User Login",
         "Please enter a new password for your user account and log on again.",
         "New Password :", "Confirm Password :", QLineEdit::Password},
        {TPasswordMode::LogOn, "Login",
         "Please enter your User ID and Password for this log-on session.",
         "User ID :", "Password :", QLineEdit::Normal},
    };
    TfrmPassword form;
    EXPECT_EQ(form.windowTitle(), S("Login"));
    for (const char* name : {"pnlBackground", "lblDescription", "lblUserID", "lblPassword",
                             "edtUserID", "edtPassword", "btnOK", "btnCancel"}) {
        EXPECT_NE(form.findChild<QWidget*>(S(name)), nullptr) << name;
    }
    EXPECT_EQ(form.btnOK->text(), S("&OK"));
    EXPECT_TRUE(form.btnOK->isDefault());
    EXPECT_EQ(form.btnCancel->text(), S("&Cancel"));
    // The style sheet property takes a character code, and 42 is the asterisk, so masked entries
    // show asterisks whatever the desktop style would use.
    EXPECT_TRUE(form.styleSheet().contains(S("lineedit-password-character: 42")));
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.caption);
        // Gives the change of mode something to clear; without it, the check for an empty entry
        // below would pass even if SetMode left the text alone.
        form.edtUserID->setText(S("typed"));
        form.SetMode(tc.mode);
        EXPECT_EQ(form.windowTitle(), S(tc.caption));
        // Wide enough for the title bar to show the caption whole.
        EXPECT_GE(form.minimumWidth(), widgets::widthForTitle(form.windowTitle()));
        EXPECT_EQ(form.lblDescription->text(), S(tc.description));
        EXPECT_EQ(form.lblUserID->text(), S(tc.first));
        EXPECT_EQ(form.lblPassword->text(), S(tc.second));
        EXPECT_EQ(form.edtUserID->echoMode(), tc.firstEcho);
        EXPECT_EQ(form.edtPassword->echoMode(), QLineEdit::Password);
        // A new mode starts empty; the same mode again keeps what was typed.
        EXPECT_TRUE(form.edtUserID->text().isEmpty());
        form.edtUserID->setText(S("typed"));
        form.SetMode(tc.mode);
        EXPECT_EQ(form.edtUserID->text(), S("typed"));
        form.edtUserID->clear();
    }
}

TEST_F(PasswordDialogs, EnterMovesToThePasswordThenPressesOkOnceBothHoldText) {
    TfrmPassword form;
    form.show();
    EXPECT_EQ(form.focusWidget(), form.edtUserID);
    EXPECT_FALSE(form.btnOK->isEnabled());

    QTest::keyClicks(form.edtUserID, S("clerk"));
    // The password is filled and emptied again so that the OK button has to follow the text in
    // both directions: with "clerk" beside an empty password it must be disabled once more.
    form.edtPassword->setText(S("old"));
    form.edtPassword->clear();
    QTest::keyClick(form.edtUserID, Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), form.edtPassword);

    // Nothing to send yet: back to the user ID, selected.
    EXPECT_FALSE(form.btnOK->isEnabled());
    // Key_Enter is the key of the numeric keypad and Key_Return the main one; the dialog has to
    // treat them alike, so both are used here.
    QTest::keyClick(form.edtPassword, Qt::Key_Enter);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.focusWidget(), form.edtUserID);
    EXPECT_EQ(form.edtUserID->selectedText(), S("clerk"));

    QTest::keyClick(form.edtUserID, Qt::Key_Return);
    QTest::keyClicks(form.edtPassword, S("pw"));
    EXPECT_TRUE(form.btnOK->isEnabled());
    QTest::keyClick(form.edtPassword, Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(PasswordDialogs, ShownAgainWithTheWrongEntrySelected) {
    TfrmPassword form;
    form.edtUserID->setText(S("clerk"));
    form.edtPassword->setText(S("wrong"));
    // The entry is named while the form is still hidden, and the choice has to last until show()
    // gives it the focus. Selecting the whole text lets the user type over the wrong entry at
    // once.
    form.FocusEntry(TPasswordEntry::Second);
    form.show();
    EXPECT_EQ(form.focusWidget(), form.edtPassword);
    EXPECT_EQ(form.edtPassword->selectedText(), S("wrong"));

    form.hide();
    form.FocusEntry(TPasswordEntry::First);
    form.show();
    EXPECT_EQ(form.focusWidget(), form.edtUserID);
    EXPECT_EQ(form.edtUserID->selectedText(), S("clerk"));

    // Escape rejects the dialog without a message, even though both entries hold text.
    QTest::keyClick(form.edtUserID, Qt::Key_Escape);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PasswordDialogs, NewPasswordStaysOpenUntilTheCheckAcceptsIt) {
    TfrmPassword form;
    form.SetMode(TPasswordMode::NewPassword);
    // The check runs when OK is pressed and decides whether the dialog may close. A refusal shows
    // its message and moves the focus to the entry at fault.
    form.SetNewPasswordCheck(CheckNewPassword);
    form.show();
    form.edtUserID->setText(S("abc"));
    form.edtPassword->setText(S("abd"));
    // "abc" and "abd" differ, so the confirmation is the entry to correct: it gets the focus with
    // its text selected.
    form.btnOK->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(boxes.shown(),
              (std::vector<ShownMessage>{
                  {MessageKind::Information, S("Please verify your password again.")}}));
    EXPECT_EQ(form.focusWidget(), form.edtPassword);
    EXPECT_EQ(form.edtPassword->selectedText(), S("abd"));

    // Eleven characters, typed the same way twice, so the two entries agree and only the length
    // can be refused. The focus therefore goes to the first entry rather than to the confirmation.
    form.edtUserID->setText(S("12345678901"));
    form.edtPassword->setText(S("12345678901"));
    QTest::keyClick(form.edtPassword, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(boxes.last().text, PasswordLengthMessage());
    EXPECT_EQ(form.focusWidget(), form.edtUserID);

    form.edtUserID->setText(S("abc"));
    form.edtPassword->setText(S("abc"));
    form.btnOK->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Still the two messages of the refusals: an accepted password is not announced.
    EXPECT_EQ(boxes.shown().size(), 2u);
}

TEST_F(PasswordDialogs, AdministratorSetUpChecksItsEntriesInOrder) {
    TfrmAdminPassword form;
    EXPECT_EQ(form.windowTitle(), S("Administrator's User ID and Password Setup"));
    EXPECT_TRUE(form.lblDescription->text().startsWith(
        S("Valdermok Tallivex 2001 will assign the person who created this company database")));
    EXPECT_EQ(form.layout()->sizeConstraint(), QLayout::SetFixedSize);
    EXPECT_TRUE(form.btnOK->isDefault());
    const struct {
        QLineEdit* edit;
        const char* label;
        int maxLength;
        QLineEdit::EchoMode echo;
    } entries[] = {{form.edtUserName, "User Name :", 50, QLineEdit::Normal},
                   {form.edtUserID, "User ID :", 10, QLineEdit::Normal},
                   {form.edtPassword, "Password :", 10, QLineEdit::Password},
                   {form.edtConfirmation, "Password Confirmation :", 10, QLineEdit::Password}};
    for (const auto& e : entries) {
        SCOPED_TRACE(e.label);
        EXPECT_EQ(e.edit->maxLength(), e.maxLength);
        EXPECT_EQ(e.edit->echoMode(), e.echo);
        // The label is found through the entry's object name: "edtUserName" without its first
        // three characters gives "UserName", and so "lblUserName". Renaming an entry means
        // renaming its label too.
        const auto* label =
            form.findChild<QLabel*>(QStringLiteral("lbl") + e.edit->objectName().mid(3));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), S(e.label));
    }

    form.show();
    const struct {
        TAdminSetup typed;
        const char* message;
        QLineEdit* focus;
    } refusals[] = {
        {{S("  "), S("boss"), S("pw"), S("pw")},
         "Please enter a proper Administrator's name.",
         form.edtUserName},
        {{S("Boss"), S(" "), S("pw"), S("pw")},
         "Please enter a proper Administrator's User ID.",
         form.edtUserID},
        {{S("Boss"), S("boss"), S(" "), S("")},
         "Please enter a proper Administrator's Password.",
         form.edtPassword},
        {{S("Boss"), S("boss"), S("pw"), S("pw2")},
         "Please verify your password again.",
         form.edtConfirmation},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.message);
        // Empties the record so that the comparison below sees the message of this row alone.
        boxes.clear();
        form.edtUserName->setText(r.typed.UserName);
        form.edtUserID->setText(r.typed.UserID);
        form.edtPassword->setText(r.typed.Password);
        form.edtConfirmation->setText(r.typed.Confirmation);
        form.btnOK->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(boxes.shown(),
                  (std::vector<ShownMessage>{{MessageKind::Information, S(r.message)}}));
        EXPECT_EQ(form.focusWidget(), r.focus);
    }
    // Left over from the last row of the loop: a confirmation that does not match is selected for
    // retyping.
    EXPECT_EQ(form.edtConfirmation->selectedText(), S("pw2"));

    form.edtUserName->setText(S(" Big Boss "));
    form.edtUserID->setText(S("boss "));
    form.edtPassword->setText(S("pw"));
    // The spaces around the entries are dropped before they are compared, so " pw" confirms "pw".
    // The trimmed text is also written back into the form, as the last check shows for " Big Boss
    // ".
    form.edtConfirmation->setText(S(" pw"));
    QTest::keyClick(form.edtConfirmation, Qt::Key_Return);  // OK is the default button
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const TAdminSetup accepted = form.Entries();
    EXPECT_EQ(accepted.UserName, S("Big Boss"));
    EXPECT_EQ(accepted.UserID, S("boss"));
    EXPECT_EQ(accepted.Password, S("pw"));
    EXPECT_EQ(form.edtUserName->text(), S("Big Boss"));
}

TEST_F(PasswordDialogs, ThePromptKeepsTheLogOnDialogUntilTheLogOnEnds) {
    TDialogPasswordPrompt prompt;
    whenShown([&prompt] {
        TfrmPassword* f = prompt.Form();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), S("Login"));
        f->edtUserID->setText(S("clerk"));
        f->edtPassword->setText(S("wrong"));
        f->btnOK->click();
    });
    // Blocks until the queued step has pressed OK, then returns what was typed. Nothing judges the
    // password here; the caller does that and asks again, naming the entry to correct.
    const auto first = prompt.AskLogOn(TPasswordMode::LogOn, TPasswordEntry::First);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->UserID, S("clerk"));
    EXPECT_EQ(first->Password, S("wrong"));

    // After a wrong password: the same dialog, the password selected.
    whenShown([&prompt] {
        TfrmPassword* f = prompt.Form();
        EXPECT_EQ(f->edtUserID->text(), S("clerk"));
        EXPECT_EQ(f->focusWidget(), f->edtPassword);
        EXPECT_EQ(f->edtPassword->selectedText(), S("wrong"));
        f->btnCancel->click();
    });
    // Cancel comes back as an empty result, which the caller can tell from a pair of entries.
    EXPECT_FALSE(prompt.AskLogOn(TPasswordMode::LogOn, TPasswordEntry::Second));

    whenShown([&prompt] {
        TfrmPassword* f = prompt.Form();
        EXPECT_EQ(f->windowTitle(), S("New User Login"));
        // "clerk" was still in the dialog after the cancelled log-on; the switch to the new
        // password mode has emptied it.
        EXPECT_TRUE(f->edtUserID->text().isEmpty());
        f->edtUserID->setText(S("new"));
        f->edtPassword->setText(S("new"));
        f->btnOK->click();
    });
    EXPECT_EQ(prompt.AskNewPassword(CheckNewPassword), S("new"));
    prompt.Close();
    EXPECT_EQ(prompt.Form(), nullptr);

    whenShown([] {
        // The administrator's dialog is a form of another class and is not reached through
        // prompt.Form(), so the step looks for the modal window on screen.
        auto* f = qobject_cast<TfrmAdminPassword*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        f->edtUserName->setText(S("Owner"));
        f->edtUserID->setText(S("owner"));
        f->edtPassword->setText(S("pw"));
        f->edtConfirmation->setText(S("pw"));
        f->btnOK->click();
    });
    const auto setup = prompt.AskAdministrator(CheckAdministratorSetup);
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->UserID, S("owner"));
}

TEST_F(PasswordDialogs, TheLogOnRunsWithTheProgramsDialogs) {
    db::Connection c;
    testsupport::makeCompanyFile(dir.file(S("company.zqv")), c);
    c.exec(
        S("INSERT INTO Users (UserName, UserID, Password, Enabled, Receive) VALUES ('Clerk', "
          "'clerk', 'pw', 1, 1)"));
    // The data set keeps a pointer to the connection and the user works on the data set, so the
    // three must be declared in this order to be destroyed in the reverse one.
    db::DataSet users(S("tblUsers"));
    users.setConnection(&c);
    users.setTableName(S("Users"));
    users.setLockType(db::LockType::Batch);
    users.open();
    TUser user(users);
    InstallPasswordDialogs(user);
    whenShown([] {
        auto* f = qobject_cast<TfrmPassword*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        // The ID is typed in capitals but stored as "clerk". It has to match regardless of case,
        // and user.UserID takes the stored spelling, not the typed one.
        QTest::keyClicks(f->edtUserID, S("CLERK"));
        QTest::keyClick(f->edtUserID, Qt::Key_Return);
        QTest::keyClicks(f->edtPassword, S("pw"));
        QTest::keyClick(f->edtPassword, Qt::Key_Return);
    });
    EXPECT_EQ(user.LogOn(), lsLoggedOn);
    EXPECT_EQ(user.UserID, S("clerk"));
    EXPECT_TRUE(user.Receive);
    EXPECT_TRUE(boxes.shown().empty());
    // The dialog went with the log-on.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The cast relies on InstallPasswordDialogs having given the user a TDialogPasswordPrompt. The
    // prompt itself outlives the log-on; only its form is gone.
    EXPECT_EQ(static_cast<TDialogPasswordPrompt*>(user.PasswordPrompt())->Form(), nullptr);
}

}  // namespace
