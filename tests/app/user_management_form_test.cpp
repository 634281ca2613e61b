/*
 * Drives the user management module through its real widgets and checks three results of each
 * step: what the widgets show, which message boxes came up, and what the company file holds. The
 * fixture builds a company file with three users, logs the administrator on and enters the module,
 * so a test body starts on the first tab with the form ready. Tests then fill fields, click
 * buttons or send keys, and read the Users and Log tables through the connection the program
 * itself uses. The helpers look users and rights up by their visible text, so a changed caption
 * fails a test just as a changed behaviour does. Tests that leave the module or open the file
 * again must call the entering helper once more before they use the form.
 */
#include "app/user_management_form.h"

#include "data/audit_log.h"
#include "data/exceptions.h"
#include "platform/db/dataset.h"
#include "tests/app/shell_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

using apptest::S;
using os::MessageKind;
using os::MessageResult;
using os::ShownMessage;

// boss (an administrator), clerk and temp, with boss logged on and the
// module entered.
class UserManagementTest : public apptest::ShellTest {
  protected:
    // The order matters: the module is registered under 12 before anything asks for it, the file
    // is opened before the module is entered, and the window is active before the first focus
    // check. Qt reports hasFocus() as true only inside the active window, so without the wait the
    // focus expectations would fail whatever the form did.
    void SetUp() override {
        ShellTest::SetUp();
        frm->Registry().Register<TfrmUserManagement>(12);
        // The third argument makes boss the administrator, and the list in the second holds the
        // rights granted at the start. Clerk therefore begins with Backup and temp with none,
        // which later tests use to tell the two apart.
        path = companyFile("company.zqv",
                           {user("boss", {}, true), user("clerk", {S("Backup")}), user("temp")});
        ASSERT_TRUE(openAs(path, "boss"));
        frm->show();
        QApplication::setActiveWindow(frm.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
        enter();
    }

    // Goes in through the menu action, as a user would, and fetches the form anew. A failed ASSERT
    // here leaves only this function, so the caller would run on with a null form.
    void enter() {
        action("miUserManagement")->trigger();
        form = frm->Switcher().FormAs<TfrmUserManagement>(12);
        ASSERT_NE(form, nullptr);
    }

    // Keeps the order of the list, so comparing the result also checks how the users are sorted.
    static QStringList ids(const QTreeWidget* list) {
        QStringList result;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            result << list->topLevelItem(i)->text(0);
        }
        return result;
    }
    // MatchFixedString ignores letter case, and exactly one hit is required, so a missing or
    // doubled user is reported with its ID. On failure only this helper returns and the earlier
    // selection stays.
    static void select(QTreeWidget* list, const char* id) {
        const QList<QTreeWidgetItem*> found = list->findItems(S(id), Qt::MatchFixedString, 0);
        ASSERT_EQ(found.size(), 1) << id;
        list->setCurrentItem(found.first());
    }

    // A column name can't be bound as a parameter, so it is quoted into the text, while the user
    // ID is bound. The value comes from the database and not from the form, which shows that a
    // change was really written.
    QVariant column(const char* id, const char* name) {
        return dm().InvDatabase.scalar(QStringLiteral("SELECT %1 FROM Users WHERE UserID = ?")
                                           .arg(db::quoteIdentifier(S(name))),
                                       {S(id)});
    }
    int users() { return dm().InvDatabase.scalar(S("SELECT count(*) FROM Users")).toInt(); }
    // Reads the log in rowid order, which stands for the order of writing, so last() is the newest
    // event.
    QList<int> events() {
        QList<int> result;
        db::Statement st(dm().InvDatabase, S("SELECT Event FROM Log ORDER BY rowid"));
        while (st.next()) {
            result << st.value(0).toInt();
        }
        return result;
    }
    // Uses EXPECT because an ASSERT can't be used in a function that returns a value. With no
    // match value(0) gives null, and the callers dereference the result at once, so a wrong
    // caption ends in a crash after the message.
    QListWidgetItem* right(QListWidget* list, const char* caption) {
        const QList<QListWidgetItem*> found = list->findItems(S(caption), Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1) << caption;
        return found.value(0);
    }
    // Tab 2 is the rights page, 0 the list of users and 1 the page for changing them; the tests
    // switch pages by these numbers.
    bool rightsPageVisible() const { return form->pcUserManagement->isTabVisible(2); }

    QString path;
    // Not owned here. It is null until enter() has run and is set again by each further call.
    TfrmUserManagement* form = nullptr;
};

TEST_F(UserManagementTest, EnteringListsTheUsersAndOnlyNonAdministratorsForRights) {
    EXPECT_EQ(frm->lblHeaderCaption->text(), S("User Management"));
    // The whole log is compared, so this also shows that opening the file and logging on left no
    // entries of their own in it.
    EXPECT_EQ(events(), QList<int>{LogEvent::UserManagementOpened});
    EXPECT_EQ(ids(form->lvUsers), (QStringList{S("boss"), S("clerk"), S("temp")}));
    EXPECT_EQ(ids(form->lvChangeUsers), ids(form->lvUsers));
    // Boss is missing here although he is in both other lists.
    EXPECT_EQ(ids(form->lvRightsUsers), (QStringList{S("clerk"), S("temp")}));
    EXPECT_EQ(form->pcUserManagement->currentIndex(), 0);
    // A doubled ampersand is how Qt writes a literal one in a tab's text; a single one would mark
    // a shortcut key.
    EXPECT_EQ(form->pcUserManagement->tabText(1), S("User ID && Password"));
    EXPECT_TRUE(rightsPageVisible());
    EXPECT_FALSE(form->tbSave->isEnabled());
    EXPECT_TRUE(form->edUserID->hasFocus());
    // The first user's rights are shown.
    EXPECT_EQ(form->lvRightsUsers->currentItem()->text(0), S("clerk"));
    EXPECT_EQ(right(form->clbGeneral, "Backup")->checkState(), Qt::Checked);
    EXPECT_EQ(right(form->clbGeneral, "Void Transaction")->checkState(), Qt::Unchecked);
    EXPECT_EQ(form->clbReport->count(), 44);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(UserManagementTest, OnlyAnAdministratorEntersTheModule) {
    // Leaves the module boss entered in SetUp before another user opens the same file.
    frm->ShowModule(13);
    ASSERT_TRUE(openAs(path, "clerk"));
    EXPECT_FALSE(action("miUserManagement")->isVisible());
    // Whatever leads there, the module itself refuses.
    EXPECT_THROW(frm->ShowModule(12), EValdermok);
    EXPECT_NE(frm->GetActiveModule(), 12);
    // The log belongs to the file, so boss's entry from SetUp is still there after clerk opened
    // it. A count of 2 would mean the refused entry was logged too.
    EXPECT_EQ(events().count(LogEvent::UserManagementOpened), 1);  // boss's entry only
}

// Where several entries are wrong, only the first is told: the row with a blank name and nothing
// else filled in gets the message about the name. Blanks count as empty, and the confirmation is
// compared with its letter case, so "PW" does not confirm "pw".
TEST_F(UserManagementTest, AddingAUserChecksItsEntriesInOrder) {
    const struct {
        const char *name, *id, *password, *confirmation;
        const char* message;
        // A pointer to member lets a row name the field that should get the focus; it is applied
        // to the current form inside the loop.
        QLineEdit* TfrmUserManagement::*focus;
    } cases[] = {
        {"", "jane", "pw", "pw", "Please enter a proper user name.",
         &TfrmUserManagement::edUserName},
        {"   ", "", "", "", "Please enter a proper user name.", &TfrmUserManagement::edUserName},
        {"Jane", "  ", "pw", "pw", "Please enter a unique user ID.", &TfrmUserManagement::edUserID},
        {"Jane", "jane", "  ", "  ", "Please enter a default user password.",
         &TfrmUserManagement::edPassword},
        {"Jane", "jane", "pw", "pwx", "Please enter the user password again.",
         &TfrmUserManagement::edPasswordConfirmation},
        {"Jane", "jane", "pw", "PW", "Please enter the user password again.",
         &TfrmUserManagement::edPasswordConfirmation},
        // Taken, in other letter case: AddUser tells, the ID entry gets the focus.
        {"Clerk Two", "CLERK", "pw", "pw",
         "This user ID has already been used. Please enter another unique user ID.",
         &TfrmUserManagement::edUserID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.id + "/" + c.password + "/" + c.confirmation);
        boxes.clear();
        form->edUserName->setText(S(c.name));
        form->edUserID->setText(S(c.id));
        form->edPassword->setText(S(c.password));
        form->edPasswordConfirmation->setText(S(c.confirmation));
        form->btnAdd->click();
        // Has to be an ASSERT, since the next line reads the last box and needs one to exist.
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last().text, S(c.message));
        EXPECT_TRUE((form->*c.focus)->hasFocus());
        // Still the three users of the fixture, so a refused entry added no row.
        EXPECT_EQ(users(), 3);
        EXPECT_EQ(form->edUserName->text(), S(c.name));  // the entries stay as typed
    }

    boxes.clear();
    // Name and ID are typed with blanks around them and must be stored without: the lookup by
    // "jane" finds the row only if the ID was trimmed.
    form->edUserName->setText(S(" Jane Doe "));
    form->edUserID->setText(S(" jane "));
    form->edPassword->setText(S("pw"));
    form->edPasswordConfirmation->setText(S("pw"));
    form->btnAdd->click();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(column("jane", "UserName").toString(), S("Jane Doe"));
    EXPECT_TRUE(column("jane", "FirstTime").toBool());
    EXPECT_EQ(events().last(), LogEvent::UserAdded);
    // Jane appears between clerk and temp and not at the end, so the lists are in order of user ID
    // after an addition as well.
    EXPECT_EQ(ids(form->lvUsers), (QStringList{S("boss"), S("clerk"), S("jane"), S("temp")}));
    EXPECT_EQ(ids(form->lvRightsUsers), (QStringList{S("clerk"), S("jane"), S("temp")}));
    for (QLineEdit* e :
         {form->edUserName, form->edUserID, form->edPassword, form->edPasswordConfirmation}) {
        EXPECT_TRUE(e->text().isEmpty());
    }
    EXPECT_TRUE(form->edUserID->hasFocus());
}

TEST_F(UserManagementTest, DeletingAUser) {
    // On entering, no user is selected in this list, unlike the rights list, where the first one
    // is current from the start.
    form->btnDelete->click();
    EXPECT_EQ(boxes.shown(),
              (std::vector<ShownMessage>{
                  {MessageKind::Information, S("Please select a user to be deleted.")}}));

    boxes.clear();
    // The refusal comes without a question: the only box shown is the information.
    select(form->lvUsers, "boss");
    form->btnDelete->click();
    EXPECT_EQ(boxes.shown(),
              (std::vector<ShownMessage>{
                  {MessageKind::Information, S("You can not delete an administrator.")}}));
    EXPECT_EQ(users(), 3);

    const ShownMessage question{MessageKind::Question,
                                S("Are you sure that you want to delete this user?")};
    boxes.clear();
    select(form->lvUsers, "clerk");
    // The answer has to be set before the click, because click() returns only after the question
    // has been shown and its result acted on.
    boxes.answer(MessageResult::No);
    form->btnDelete->click();
    EXPECT_EQ(boxes.shown(), std::vector<ShownMessage>{question});
    EXPECT_EQ(users(), 3);

    // The user is looked up again in each round, since a deletion changes the list and items found
    // earlier may be gone.
    for (const char* id : {"clerk", "temp"}) {
        select(form->lvUsers, id);
        boxes.answer(MessageResult::Yes);
        form->btnDelete->click();
    }
    EXPECT_EQ(users(), 1);
    EXPECT_EQ(events().count(LogEvent::UserDeleted), 2);
    EXPECT_EQ(ids(form->lvUsers), QStringList{S("boss")});
    EXPECT_TRUE(ids(form->lvRightsUsers).isEmpty());
    // With the administrator alone there are no rights to set.
    EXPECT_FALSE(rightsPageVisible());
    EXPECT_TRUE(form->lvUsers->hasFocus());
}

TEST_F(UserManagementTest, ChangingNameIDAndPassword) {
    form->pcUserManagement->setCurrentIndex(1);
    form->btnProperties->click();
    EXPECT_EQ(boxes.last().text, S("Please select a user account to be changed."));
    EXPECT_TRUE(form->lvChangeUsers->hasFocus());
    EXPECT_TRUE(form->edChangeUserName->isReadOnly());

    select(form->lvChangeUsers, "clerk");
    // The same button does two jobs: the first click loads the chosen user into the fields and
    // turns edit mode on, the next one checks the fields and writes them.
    form->btnProperties->click();
    EXPECT_TRUE(form->EditMode());
    EXPECT_EQ(form->btnProperties->text(), S("&Update"));
    EXPECT_TRUE(form->btnCancel->isVisible());
    EXPECT_FALSE(form->lvChangeUsers->isEnabled());
    EXPECT_EQ(form->edChangeUserName->text(), S("Name of clerk"));
    EXPECT_EQ(form->edChangeUserID->text(), S("clerk"));
    // Only an administrator's account asks for the old password.
    EXPECT_TRUE(form->edOldPassword->isReadOnly());
    EXPECT_EQ(form->edOldPassword->focusPolicy(), Qt::NoFocus);

    const struct {
        const char *name, *id, *password, *confirmation, *message;
        QLineEdit* TfrmUserManagement::*focus;
    } cases[] = {
        {" ", "clerk", "pw", "pw", "Please enter a proper user name.",
         &TfrmUserManagement::edChangeUserName},
        {"Clara", "", "pw", "pw", "Please enter a unique user ID.",
         &TfrmUserManagement::edChangeUserID},
        {"Clara", "clara", " ", " ", "Please enter a new user password.",
         &TfrmUserManagement::edChangePassword},
        {"Clara", "clara", "pw", "pw2", "Please enter the user password again.",
         &TfrmUserManagement::edChangePasswordConfirmation},
        // An ID in use: told, and the row is left as it was.
        {"Clara", "TEMP", "pw", "pw",
         "This user ID has already been used. Please enter another unique user ID.",
         &TfrmUserManagement::edChangeUserID},
    };
    // A refused update stays in edit mode, so each case can simply overwrite the fields of the one
    // before. The row is read under "clerk" every time, which also shows that the ID was not
    // changed by half an update.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        boxes.clear();
        form->edChangeUserName->setText(S(c.name));
        form->edChangeUserID->setText(S(c.id));
        form->edChangePassword->setText(S(c.password));
        form->edChangePasswordConfirmation->setText(S(c.confirmation));
        form->btnProperties->click();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last().text, S(c.message));
        EXPECT_TRUE((form->*c.focus)->hasFocus());
        EXPECT_TRUE(form->EditMode());
        EXPECT_EQ(column("clerk", "UserName").toString(), S("Name of clerk"));
        EXPECT_FALSE(column("clerk", "FirstTime").toBool());
        // "TEMP" differs from an existing ID only in letter case, so this checks that the other
        // user's row was not overwritten.
        EXPECT_EQ(column("temp", "UserName").toString(), S("Name of temp"));
    }
    // The refused ID must not leave a changed row waiting in the table's buffer, where a later
    // write could carry it into the file.
    EXPECT_FALSE(dm().tblUsers.hasPendingUpdates());

    boxes.clear();
    form->edChangeUserName->setText(S("Clara"));
    form->edChangeUserID->setText(S("clara"));
    form->edChangePassword->setText(S("pw"));
    form->edChangePasswordConfirmation->setText(S("pw"));
    form->btnProperties->click();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(form->EditMode());
    EXPECT_EQ(form->btnProperties->text(), S("Pr&operties"));
    EXPECT_TRUE(form->edChangeUserName->text().isEmpty());
    // The renamed user picks a new password at his next log-on.
    EXPECT_TRUE(column("clara", "FirstTime").toBool());
    // Compared through PasswordMatches, as the log-on needs it, and not as plain text against the
    // column.
    EXPECT_TRUE(PasswordMatches(column("clara", "Password").toString(), S("pw")));
    EXPECT_EQ(events().last(), LogEvent::UserChanged);
    EXPECT_EQ(ids(form->lvUsers), (QStringList{S("boss"), S("clara"), S("temp")}));
    EXPECT_EQ(ids(form->lvRightsUsers), (QStringList{S("clara"), S("temp")}));
}

TEST_F(UserManagementTest, AnAdministratorsChangeNeedsHisOldPassword) {
    form->pcUserManagement->setCurrentIndex(1);
    select(form->lvChangeUsers, "boss");
    form->btnProperties->click();
    EXPECT_FALSE(form->edOldPassword->isReadOnly());
    // Only the password fields are filled; name and ID keep what the first click loaded, so those
    // checks pass and the old password decides.
    form->edChangePassword->setText(S("new"));
    form->edChangePasswordConfirmation->setText(S("new"));
    form->edOldPassword->setText(S("wrong"));
    form->btnProperties->click();
    EXPECT_EQ(boxes.last().text, S("Please enter the old administrator password."));
    EXPECT_TRUE(form->edOldPassword->hasFocus());

    boxes.clear();
    form->edOldPassword->setText(S("secret"));
    form->btnProperties->click();
    EXPECT_TRUE(boxes.shown().empty());
    // Unlike clerk after his change, boss is not asked for a new password at his next log-on.
    EXPECT_FALSE(column("boss", "FirstTime").toBool());
    EXPECT_TRUE(PasswordMatches(column("boss", "Password").toString(), S("new")));
    // Boss is the user logged on, so the copy in memory has to follow the file; otherwise it would
    // still hold the old password.
    EXPECT_TRUE(PasswordMatches(CurrentUser().Password, S("new")));

    // Cancel, and leaving the page, go back to viewing without writing.
    select(form->lvChangeUsers, "temp");
    form->btnProperties->click();
    form->edChangeUserName->setText(S("Changed"));
    form->btnCancel->click();
    EXPECT_FALSE(form->EditMode());
    // Temp is still selected after Cancel, so this click begins a second edit, which changing the
    // page then ends.
    form->btnProperties->click();
    form->pcUserManagement->setCurrentIndex(0);
    EXPECT_FALSE(form->EditMode());
    EXPECT_EQ(column("temp", "UserName").toString(), S("Name of temp"));
}

TEST_F(UserManagementTest, ATickedRightIsInTheFileAtOnceAndStaysAfterReopening) {
    form->pcUserManagement->setCurrentIndex(2);
    select(form->lvRightsUsers, "temp");
    EXPECT_EQ(right(form->clbGeneral, "Backup")->checkState(), Qt::Unchecked);
    // Setting the state from code reaches the form as a click on the mark would, and the column is
    // read straight after it with no save in between.
    right(form->clbReport, "Cross-Tab Analysis - Write-Off")->setCheckState(Qt::Checked);
    right(form->clbGeneral, "Enabled")->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(column("temp", "Report_XT_WO").toBool());
    EXPECT_FALSE(column("temp", "Enabled").toBool());
    // Guards against a right being written to the first user of the list instead of the selected
    // one.
    EXPECT_FALSE(column("clerk", "Report_XT_WO").toBool());
    EXPECT_FALSE(form->tbSave->isEnabled());  // nothing is left to save

    // The module left and the file opened again.
    frm->ShowModule(13);
    ASSERT_TRUE(openAs(path, "boss"));
    enter();
    form->pcUserManagement->setCurrentIndex(2);
    // Entering the module makes the first user current again, so temp has to be chosen before his
    // marks can be read.
    select(form->lvRightsUsers, "temp");
    EXPECT_EQ(right(form->clbReport, "Cross-Tab Analysis - Write-Off")->checkState(), Qt::Checked);
    EXPECT_EQ(right(form->clbGeneral, "Enabled")->checkState(), Qt::Unchecked);
}

TEST_F(UserManagementTest, RightsNeedAUserChosenOnTheLeft) {
    form->pcUserManagement->setCurrentIndex(2);
    // Clears the selection but not the current item, as Qt keeps the two apart. The form must
    // therefore go by the selection, or the click would change clerk's rights.
    form->lvRightsUsers->clearSelection();
    // A click on the mark of "Void Transaction".
    const QRect rect = form->clbGeneral->visualItemRect(form->clbGeneral->item(1));
    // Half a row's height in from the left edge falls on the check mark: for a row 20 pixels high
    // starting at 0 that is x = 10. A click further right would hit the caption and tick nothing.
    const QPoint mark(rect.left() + rect.height() / 2, rect.center().y());
    QTest::mouseClick(form->clbGeneral->viewport(), Qt::LeftButton, {}, mark);
    EXPECT_EQ(boxes.shown(),
              (std::vector<ShownMessage>{
                  {MessageKind::Information,
                   S("Please select a user on the left pane to set his/her access rights.")}}));
    EXPECT_TRUE(form->lvRightsUsers->hasFocus());
    EXPECT_EQ(form->lvRightsUsers->currentItem()->text(0), S("clerk"));
    // Nothing was ticked for nobody.
    EXPECT_FALSE(column("clerk", "VoidTransaction").toBool());
    EXPECT_FALSE(column("temp", "VoidTransaction").toBool());
}

// By the keys alone: the module starts in User ID, the first entry, where
// a user is typed and added with Enter and the next one starts again; a
// right ticked with Space is in the file at once, which the status bar
// says while Save, with nothing left to write, stays off.
TEST_F(UserManagementTest, TheKeysAddAUserAndTickARightSavedAtOnce) {
    ASSERT_EQ(QApplication::focusWidget(), form->edUserID);
    for (const char* typed : {"jane", "Jane Doe", "pw"}) {
        // Asked anew in each round, because Tab has moved on: the three texts go to User ID, user
        // name and password in that order, which makes this a check of the tab order too.
        QWidget* entry = QApplication::focusWidget();
        QTest::keyClicks(entry, S(typed));
        QTest::keyClick(entry, Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), form->edPasswordConfirmation);
    QTest::keyClicks(form->edPasswordConfirmation, S("pw"));
    QTest::keyClick(form->edPasswordConfirmation, Qt::Key_Return);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(column("jane", "UserName").toString(), S("Jane Doe"));
    EXPECT_EQ(QApplication::focusWidget(), form->edUserID);

    form->pcUserManagement->setCurrentIndex(2);
    form->lvRightsUsers->setFocus(Qt::TabFocusReason);
    // End goes to the last user; the list now holds clerk, jane and temp.
    QTest::keyClick(form->lvRightsUsers, Qt::Key_End);
    ASSERT_EQ(form->lvRightsUsers->currentItem()->text(0), S("temp"));
    form->clbGeneral->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->clbGeneral, Qt::Key_Home);
    // Home stands on row 0, so three steps down reach row 3. The ASSERT after the loop stops the
    // test if the rights are ever reordered, before Space ticks another one.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(form->clbGeneral, Qt::Key_Down);
    }
    ASSERT_EQ(form->clbGeneral->currentItem()->text(), S("Backup"));
    QTest::keyClick(form->clbGeneral, Qt::Key_Space);
    EXPECT_TRUE(column("temp", "Backup").toBool());
    EXPECT_FALSE(form->tbSave->isEnabled());
    EXPECT_EQ(frm->StatusPanelText(1), S("The rights of temp are saved."));
    // Leaving the module takes its word with it.
    frm->ShowModule(13);
    EXPECT_TRUE(frm->StatusPanelText(1).isEmpty());
}

}  // namespace
