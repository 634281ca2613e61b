#include "app/command_link.h"
#include "app/info_form.h"
#include "app/new_company.h"
#include "app/startup.h"
#include "app/welcome_form.h"
#include "data/audit_log.h"
#include "data/db_version.h"
#include "platform/db/file_lock.h"
#include "tests/app/shell_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using apptest::S;
using os::MessageKind;
using os::MessageResult;
using os::ShownMessage;

// ---------------------------------------------------------------- the path rule

TEST(CompanyPathTest, TheNumberGivesTheFileUntilAPathIsBrowsed) {
    TCompanyPath path(S("/data/My Valdermok/Tallivex"));
    EXPECT_EQ(path.DefaultFolder(), S("/data/My Valdermok/Tallivex/"));

    const struct {
        const char* number;
        const char* expected;
    } typed[] = {
        {"AB/12", "/data/My Valdermok/Tallivex/AB_12.zqv"},
        {"  co 7  ", "/data/My Valdermok/Tallivex/co 7.zqv"},
        {".hidden:1", "/data/My Valdermok/Tallivex/_hidden_1.zqv"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& t : typed) {
        SCOPED_TRACE(t.number);
        path.NumberChanged(S(t.number));
        EXPECT_EQ(path.Path(), S(t.expected));
        EXPECT_FALSE(path.PathBrowsed());
    }

    // A browsed path stays while the number changes ...
    path.NumberChanged(S("AB/12"));
    EXPECT_EQ(path.DialogFileName(), S("AB_12"));
    EXPECT_TRUE(path.Browsed(S("/srv/books/Mine.zqv")).isEmpty());
    EXPECT_TRUE(path.PathBrowsed());
    EXPECT_EQ(path.Path(), S("/srv/books/Mine.zqv"));
    EXPECT_EQ(path.DefaultFolder(), S("/srv/books/"));
    path.NumberChanged(S("AB/123"));
    EXPECT_EQ(path.Path(), S("/srv/books/Mine.zqv"));
    // ... blanks are not a cleared number ...
    path.NumberChanged(S("  "));
    EXPECT_EQ(path.Path(), S("/srv/books/Mine.zqv"));
    // ... and clearing it rebuilds the path in the browsed folder.
    path.NumberChanged(QString());
    EXPECT_FALSE(path.PathBrowsed());
    path.NumberChanged(S("Z9"));
    EXPECT_EQ(path.Path(), S("/srv/books/Z9.zqv"));

    // A browsed name loses what a file name cannot hold.
    EXPECT_TRUE(path.Browsed(S("/srv/books/a*b?.zqv")).isEmpty());
    EXPECT_EQ(path.Path(), S("/srv/books/a_b_.zqv"));
}

TEST(CompanyPathTest, OverLongPathsFallBackToTheDefaultName) {
    TCompanyPath path(S("/data/"));
    const QString longFolder = S("/x/") + QString(230, QLatin1Char('f'));
    EXPECT_EQ(path.Browsed(longFolder + S("/a.zqv")),
              S("File path may have at most 224 elements."));
    EXPECT_EQ(path.Path(), S("/data/Valdermok.zqv"));
    EXPECT_EQ(path.DefaultFolder(), S("/data/"));

    // Just under the limit is taken as it is.
    const QString fits = S("/d/") + QString(223 - 3 - 4, QLatin1Char('n')) + S(".zqv");
    ASSERT_EQ(fits.size(), 223);
    EXPECT_TRUE(path.Browsed(fits).isEmpty());
    EXPECT_EQ(path.Path(), fits);
}

TEST(NewCompanyDefaultsTest, TheWizardStartsWithTheseValues) {
    const TNewCompany d = TNewCompany::Defaults(2024);
    EXPECT_EQ(d.CurYr, 2024);
    EXPECT_EQ(d.StkMtd, 0);
    EXPECT_FALSE(d.ApplyTax1);
    EXPECT_EQ(d.Tax1, S("Goods Tax"));
    EXPECT_EQ(d.Tax2, S("Serv. Tax"));
    QStringList prefixes;
    for (const TDocumentSeries& s : d.Series) {
        prefixes << s.Prefix;
        EXPECT_EQ(s.NextNo, 1);
    }
    EXPECT_EQ(prefixes, (QStringList{S("Trn #: "), S("Rec #: "), S("Iss #: "), S("D/O #: "),
                                     S("C/O #: "), S("S/O #: "), S("Quo #: "), S("C/N #: "),
                                     S("D/N #: "), S("P/O #: "), S("Inv #: ")}));
    EXPECT_EQ(CostingMethodNames(), (QStringList{S("FIFO"), S("LIFO"), S("Weighted Average")}));
}

// ---------------------------------------------------------------- the window

class WelcomeTest : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        welcome = std::make_unique<TfrmWelcome>(*frm);
        welcome->SaveDialog = [this](const QString&, const QString&) { return browseTo; };
        welcome->OpenDialog = [this](const QString&) { return browseTo; };
    }
    void TearDown() override {
        welcome.reset();
        ShellTest::TearDown();
    }

    // Fills the wizard with padded values and browses to `path`.
    void fillWizard(const QString& path) {
        welcome->StartWizard();
        QTest::keyClicks(welcome->edCompNo, S(" 88-X "));
        welcome->edCompName->setText(S("  Tall Goods Ltd "));
        welcome->edAdd1->setText(S(" 1 Quay "));
        welcome->edCity->setText(S("Harbour "));
        welcome->edFax->setText(S(" 555 "));
        welcome->cbTax1->setChecked(true);
        welcome->seTax1->setValue(7.5);
        welcome->edTax1->setText(S(" VAT "));
        welcome->seCurYr->setValue(2031);
        welcome->cbStkMtd->setCurrentIndex(2);
        welcome->seNextNo[1]->setValue(500);  // Receive
        welcome->edPrefix[10]->setText(S("  INV-  "));
        browseTo = path;
        welcome->btnBrowseFileClick();
    }

    QString company(const QString& path, const char* column) {
        db::Connection c;
        c.open(path);
        return c.scalar(S("SELECT %1 FROM Company").arg(db::quoteIdentifier(S(column)))).toString();
    }

    std::unique_ptr<TfrmWelcome> welcome;
    QString browseTo;
};

TEST_F(WelcomeTest, FinishMakesTheCompanyFileFromTheTemplate) {
    const QString path = dir.file(S("books/new.zqv"));
    fillWizard(path);
    EXPECT_EQ(welcome->edFileName->text(), path);
    EXPECT_TRUE(welcome->lblFinish->isEnabled());
    prompt->administrator({S("Boss"), S("BOSS"), S("secret"), S("secret")});

    welcome->btnFinishClick();
    EXPECT_EQ(welcome->result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.shown().empty());
    ASSERT_TRUE(QFileInfo::exists(path));
    // The main window shows the new file as after an opening.
    EXPECT_TRUE(frm->CompanyOpen());
    EXPECT_EQ(frm->windowTitle(), S("Valdermok Tallivex 2001 - new.zqv"));
    EXPECT_EQ(frm->GetActiveModule(), 13);
    EXPECT_EQ(CurrentUser().UserID, S("BOSS"));
    EXPECT_EQ(RegSettings().ReadRecentFiles().value(0), path);

    const struct {
        const char* column;
        const char* value;
    } stored[] = {
        {"CompNo", "88-X"},    {"CompName", "Tall Goods Ltd"},
        {"Add1", "1 Quay"},    {"Add2", ""},
        {"City", "Harbour"},   {"Fax", "555"},
        {"ApplyTax1", "true"}, {"Tax1%", "7.5000"},
        {"Tax1", "VAT"},       {"ApplyTax2", "false"},
        {"Tax2", "Serv. Tax"}, {"CurYr", "2031"},
        {"StkMtd", "2"},       {"RecDocNo", "500"},
        {"IssDocNo", "1"},     {"InvPre", "INV-"},
        {"IssPre", "Iss #:"},  {"TraPre", "Trn #:"},
        {"DelPre", "D/O #:"},  {"CNPre", "C/N #:"},
    };
    for (const auto& s : stored) {
        EXPECT_EQ(company(path, s.column), S(s.value)) << s.column;
    }
    EXPECT_EQ(company(path, "SysDate"), QDate::currentDate().toString(Qt::ISODate));
    db::Connection c;
    c.open(path);
    EXPECT_EQ(c.scalar(S("SELECT Version FROM Version")).toDouble(), 3.0);
    EXPECT_EQ(c.scalar(S("SELECT DatabaseVersion FROM Version")).toDouble(), 3.0);
    EXPECT_EQ(c.scalar(S("SELECT Control FROM Version")).toInt(), 1);
    EXPECT_EQ(c.scalar(S("SELECT count(*) FROM Version")).toInt(), 1);
    EXPECT_EQ(c.scalar(S("SELECT UserID FROM Users WHERE Administrator = 1")).toString(),
              S("BOSS"));
    // Everything else of the template came along.
    EXPECT_GT(c.scalar(S("SELECT count(*) FROM ReportItem")).toInt(), 0);
}

TEST_F(WelcomeTest, ARefusedLogOnLeavesNoFileBehind) {
    const QString folder = dir.file(S("books"));
    fillWizard(folder + S("/refused.zqv"));
    // No administrator is set up: the log-on is cancelled.
    welcome->btnFinishClick();
    EXPECT_NE(welcome->result(), QDialog::Accepted);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    EXPECT_FALSE(frm->CompanyOpen());
    EXPECT_FALSE(dm().InvDatabase.isOpen());
    // At start-up the window goes back to its first page.
    EXPECT_EQ(welcome->Page(), TfrmWelcome::TPage::Main);
}

TEST_F(WelcomeTest, FinishNeverDeletesAnOpenCompanyFile) {
    const QString open = companyFile("open.zqv", {user("clerk")});
    ASSERT_TRUE(openAs(open, "clerk"));
    const QByteArray before = [&] {
        QFile f(open);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const QString elsewhere = companyFile("elsewhere.zqv");
    const QString kCannot =
        S("Valdermok Tallivex 2001 could not overwrite the specified fle. Please check if this "
          "file is currently in use or write-protected.");

    // The file open here, and one another workstation has open.
    db::FileLock otherWorkstation(elsewhere);
    ASSERT_TRUE(otherWorkstation.lockShared());
    for (const QString& target : {open, elsewhere}) {
        SCOPED_TRACE(target.toStdString());
        boxes.clear();
        boxes.answer(MessageResult::Yes);
        fillWizard(target);
        welcome->btnFinishClick();
        EXPECT_EQ(boxes.shown(),
                  (std::vector<ShownMessage>{
                      {MessageKind::Question,
                       S("The database file at the path specified has already existed, do you "
                         "want to replace it?")},
                      {MessageKind::Error, kCannot}}));
        EXPECT_TRUE(QFileInfo::exists(target));
    }
    QFile f(open);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_TRUE(dm().InvDatabase.isOpen());
    EXPECT_EQ(AppPaths().DataFile, open);

    // Nobody has it open any more: Yes replaces it with the new company.
    otherWorkstation.unlock();
    boxes.clear();
    boxes.answer(MessageResult::Yes);
    prompt->administrator({S("Boss"), S("BOSS"), S("secret"), S("secret")});
    fillWizard(elsewhere);
    welcome->btnFinishClick();
    EXPECT_EQ(welcome->result(), QDialog::Accepted);
    EXPECT_EQ(company(elsewhere, "CompNo"), S("88-X"));
}

TEST_F(WelcomeTest, NextAndFinishFollowTheCompanyNumber) {
    welcome->StartWizard();
    EXPECT_EQ(welcome->Page(), TfrmWelcome::TPage::Wizard);
    EXPECT_EQ(welcome->WizardPage(), 0);
    EXPECT_FALSE(welcome->lblBack->isEnabled());
    EXPECT_TRUE(welcome->lblNext->isEnabled());
    EXPECT_FALSE(welcome->lblFinish->isEnabled());

    welcome->btnNextClick();  // page 1 with nothing typed
    EXPECT_EQ(welcome->WizardPage(), 1);
    EXPECT_TRUE(welcome->lblBack->isEnabled());
    EXPECT_FALSE(welcome->lblNext->isEnabled());
    // A name alone: Next comes back when the page is entered again, Finish
    // does not.
    welcome->edCompName->setText(S("Name only"));
    welcome->btnBackClick();
    welcome->btnNextClick();
    EXPECT_TRUE(welcome->lblNext->isEnabled());
    EXPECT_FALSE(welcome->lblFinish->isEnabled());
    // A number enables both; blanks count as none.
    welcome->edCompNo->setText(S("7"));
    EXPECT_TRUE(welcome->lblFinish->isEnabled());
    welcome->edCompNo->setText(S("  "));
    EXPECT_FALSE(welcome->lblNext->isEnabled());
    EXPECT_FALSE(welcome->lblFinish->isEnabled());
    welcome->edCompNo->setText(S("7"));
    for (int i = 0; i < 12; ++i) {
        welcome->btnNextClick();
    }
    EXPECT_EQ(welcome->WizardPage(), 9);
    EXPECT_FALSE(welcome->lblNext->isEnabled());

    // Starting again resets every field.
    welcome->StartWizard();
    EXPECT_TRUE(welcome->edCompNo->text().isEmpty());
    EXPECT_TRUE(welcome->edCompName->text().isEmpty());
    EXPECT_TRUE(welcome->edFileName->text().isEmpty());
    EXPECT_EQ(welcome->seCurYr->value(), QDate::currentDate().year());
    EXPECT_EQ(welcome->cbStkMtd->currentText(), S("FIFO"));
}

TEST_F(WelcomeTest, KeysOfTheWindow) {
    welcome->show();
    ASSERT_EQ(welcome->Page(), TfrmWelcome::TPage::Main);
    QTest::keyClick(welcome.get(), Qt::Key_N);
    EXPECT_EQ(welcome->Page(), TfrmWelcome::TPage::Wizard);
    // On the wizard's pages letters are text; Alt+F finishes once a number
    // is typed (here: the file cannot be made, which is told).
    welcome->btnNextClick();
    QTest::keyClicks(welcome->edCompNo, S("cnio"));
    EXPECT_EQ(welcome->edCompNo->text(), S("cnio"));
    EXPECT_EQ(welcome->Page(), TfrmWelcome::TPage::Wizard);
    browseTo = S("/proc/no/such/folder/x.zqv");
    welcome->btnBrowseFileClick();
    QTest::keyClick(welcome->edCompNo, Qt::Key_F, Qt::AltModifier);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageKind::Error);
    // Close goes back to the first page at start-up.
    QTest::keyClick(welcome->edCompNo, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(welcome->Page(), TfrmWelcome::TPage::Main);
    QTest::keyClick(welcome.get(), Qt::Key_O);
    EXPECT_EQ(welcome->Page(), TfrmWelcome::TPage::Open);
    QTest::keyClick(welcome->lvRecent, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(welcome->Page(), TfrmWelcome::TPage::Main);
    QTest::keyClick(welcome.get(), Qt::Key_C);
    EXPECT_FALSE(welcome->isVisible());
    EXPECT_EQ(welcome->result(), QDialog::Rejected);
}

TEST_F(WelcomeTest, TheRecentListOpensRemovesAndBrowses) {
    const QString good = companyFile("good.zqv", {user("clerk")});
    const QString gone = dir.file(S("gone.zqv"));
    RegSettings().AddToNumberedList(TRegRoot::CurrentUser, TRegEdit::RecentFileKey, good);
    RegSettings().AddToNumberedList(TRegRoot::CurrentUser, TRegEdit::RecentFileKey, gone);
    welcome->ShowOpenPage();
    welcome->show();
    ASSERT_EQ(welcome->lvRecent->topLevelItemCount(), 2);
    EXPECT_EQ(welcome->lvRecent->topLevelItem(0)->text(0), S("gone.zqv"));
    EXPECT_EQ(welcome->lvRecent->topLevelItem(0)->text(1), gone);
    EXPECT_TRUE(welcome->lvRecent->topLevelItem(0)->isSelected());

    // A file that is gone may leave the list.
    boxes.answer(MessageResult::Yes);
    QTest::keyClick(welcome->lvRecent, Qt::Key_Return);
    EXPECT_EQ(boxes.last(),
              (ShownMessage{MessageKind::Question,
                            gone + S(" does not exist any more. Do you want to remove this item "
                                     "from the list?")}));
    EXPECT_EQ(RegSettings().ReadRecentFiles(), QStringList{good});
    ASSERT_EQ(welcome->lvRecent->topLevelItemCount(), 1);

    // Delete asks first; with nothing selected it says so.
    welcome->lvRecent->clearSelection();
    welcome->miDeleteClick();
    EXPECT_EQ(boxes.last(),
              (ShownMessage{MessageKind::Information,
                            S("Please select an entry to be removed from the list.")}));
    welcome->lvRecent->topLevelItem(0)->setSelected(true);
    boxes.answer(MessageResult::No);
    QTest::keyClick(welcome->lvRecent, Qt::Key_Delete);
    EXPECT_EQ(boxes.last().text,
              S("Are you sure that you want to remove this entry from the list?"));
    EXPECT_EQ(RegSettings().ReadRecentFiles(), QStringList{good});

    // Open with nothing selected browses; a cancelled log-on keeps the
    // window open, a good one closes it.
    welcome->lvRecent->clearSelection();
    browseTo = good;
    welcome->btnOpenClick();
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_FALSE(frm->CompanyOpen());
    prompt->logOn(S("clerk"), S("secret"));
    welcome->lvRecent->topLevelItem(0)->setSelected(true);
    QTest::keyClick(welcome->lvRecent, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(welcome->result(), QDialog::Accepted);
    EXPECT_TRUE(frm->CompanyOpen());
}

// A failed opening from the main window's menu has closed the file that
// was open; leaving the window opens it again, with its user.
TEST_F(WelcomeTest, LeavingAfterAFailedOpeningGoesBackToThePreviousFileAndUser) {
    const QString previous =
        companyFile("previous.zqv", {user("clerk", {S("Receive"), S("Backup")})});
    ASSERT_TRUE(openAs(previous, "clerk"));
    const TUserState clerk = TUserState::Capture(CurrentUser());
    ASSERT_FALSE(CurrentUser().Administrator);

    // An older file: its administrator logs on, then the upgrade is
    // declined, so the opening fails with somebody else logged on.
    const QString older = dir.file(S("older.zqv"));
    usertest::makeOlderCompanyFile(older, 2.00, 2.00, 1);

    auto fromMenu = std::make_unique<TfrmWelcome>(*frm);
    fromMenu->OpenDialog = [&](const QString&) { return older; };
    fromMenu->OpenedFromMainWindow(previous);
    fromMenu->ShowOpenPage();
    fromMenu->show();
    prompt->logOn(S("ADMIN"), S("secret"));
    boxes.answer(MessageResult::No);
    fromMenu->btnBrowseClick();
    EXPECT_TRUE(fromMenu->RestoreNeeded);
    EXPECT_FALSE(frm->CompanyOpen());
    EXPECT_EQ(CurrentUser().UserID, S("ADMIN"));

    // While it is closed, the file to go back to is not replaced either.
    fromMenu->SaveDialog = [&](const QString&, const QString&) { return previous; };
    fromMenu->StartWizard();
    fromMenu->edCompNo->setText(S("X"));
    fromMenu->btnBrowseFileClick();
    boxes.answer(MessageResult::Yes);
    fromMenu->btnFinishClick();
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(QFileInfo::exists(previous));
    EXPECT_TRUE(fromMenu->isVisible());

    fromMenu->CloseOrBack();
    EXPECT_FALSE(fromMenu->isVisible());
    EXPECT_TRUE(frm->CompanyOpen());
    EXPECT_EQ(AppPaths().DataFile, previous);
    EXPECT_EQ(frm->windowTitle(), S("Valdermok Tallivex 2001 - previous.zqv"));
    EXPECT_TRUE(dm().tblCompany.isOpen());
    EXPECT_EQ(dm().InvDatabase.path(), previous);
    EXPECT_EQ(CurrentUser().UserID, S("clerk"));
    EXPECT_EQ(CurrentUser().ActingUserID, S("clerk"));
    EXPECT_FALSE(CurrentUser().Administrator);
    EXPECT_TRUE(CurrentUser().Receive);
    EXPECT_EQ(TUserState::Capture(CurrentUser()).Rights, clerk.Rights);
    // The audit log writes under the clerk again.
    AuditLog().AddEvent(LogEvent::BackupMade);
    EXPECT_EQ(dm().InvDatabase.scalar(S("SELECT UserID FROM Log")).toString(), S("clerk"));
}

TEST_F(WelcomeTest, ARefusedNewFileFromTheMenuClosesTheWindowAndReopensThePrevious) {
    const QString previous = companyFile("previous.zqv", {user("clerk")});
    ASSERT_TRUE(openAs(previous, "clerk"));
    auto fromMenu = std::make_unique<TfrmWelcome>(*frm);
    fromMenu->SaveDialog = [&](const QString&, const QString&) { return dir.file(S("n.zqv")); };
    fromMenu->OpenedFromMainWindow(previous);
    fromMenu->StartWizard();
    EXPECT_EQ(fromMenu->lblWizardClose->toolTip(), S("Back to Main screen"));
    fromMenu->show();
    fromMenu->edCompNo->setText(S("N"));
    fromMenu->btnBrowseFileClick();
    fromMenu->btnFinishClick();  // no administrator: refused
    EXPECT_FALSE(fromMenu->isVisible());
    EXPECT_FALSE(QFileInfo::exists(dir.file(S("n.zqv"))));
    EXPECT_TRUE(frm->CompanyOpen());
    EXPECT_EQ(AppPaths().DataFile, previous);
    EXPECT_EQ(CurrentUser().UserID, S("clerk"));
}

TEST_F(WelcomeTest, TheShellOpensTheWelcomeScreenAtStartUp) {
    // Closing the first page ends the program.
    QTimer::singleShot(0, qApp, [] {
        auto* shown = qobject_cast<TfrmWelcome*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->Page(), TfrmWelcome::TPage::Main);
        shown->lblClose->Click();
    });
    EXPECT_FALSE(frm->ShellWindows().ShowWelcome(*frm, TWelcomeMode::Startup, QString()));

    // New Company from the menu starts on the wizard, whose first page is
    // left with Next (Alt+N) as at start-up.
    QTimer::singleShot(0, qApp, [] {
        auto* shown = qobject_cast<TfrmWelcome*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->Page(), TfrmWelcome::TPage::Wizard);
        EXPECT_TRUE(shown->FromMainWindow);
        EXPECT_TRUE(shown->lblNext->isEnabled());
        EXPECT_FALSE(shown->lblFinish->isEnabled());
        QTest::keyClick(shown, Qt::Key_N, Qt::AltModifier);
        EXPECT_EQ(shown->WizardPage(), 1);
        shown->CloseOrBack();
    });
    EXPECT_FALSE(frm->ShellWindows().ShowWelcome(*frm, TWelcomeMode::NewCompany, QString()));
}

// Enter runs the page's default link, drawn bold: New on the first page
// while no company file was ever opened, Next through the wizard and
// Finish on its last page. A new company is made by the keys alone.
TEST_F(WelcomeTest, EnterRunsThePagesDefaultLinkThroughTheWizard) {
    const QString path = dir.file(S("books/keys.zqv"));
    browseTo = path;
    welcome->show();
    QApplication::setActiveWindow(welcome.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(welcome.get()));
    const auto enter = [this] {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : welcome.get(), Qt::Key_Return);
    };

    ASSERT_EQ(welcome->Page(), TfrmWelcome::TPage::Main);
    EXPECT_EQ(welcome->DefaultLink(), welcome->lblNew);
    EXPECT_TRUE(welcome->lblNew->font().bold());
    EXPECT_FALSE(welcome->lblOpen->font().bold());
    enter();
    ASSERT_EQ(welcome->Page(), TfrmWelcome::TPage::Wizard);
    EXPECT_EQ(welcome->WizardPage(), 0);
    enter();
    ASSERT_EQ(welcome->WizardPage(), 1);
    // Number, name, and the file chosen with the "..." button's Space.
    ASSERT_EQ(QApplication::focusWidget(), welcome->edCompNo);
    QTest::keyClicks(welcome->edCompNo, S("K-7"));
    QTest::keyClick(welcome->edCompNo, Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), S("Keys Ltd"));
    welcome->btnBrowseFile->setFocus(Qt::TabFocusReason);
    QTest::keyClick(welcome->btnBrowseFile, Qt::Key_Space);
    EXPECT_EQ(welcome->edFileName->text(), path);
    for (int page = 2; page <= 9; ++page) {
        enter();
        ASSERT_EQ(welcome->WizardPage(), page);
    }
    EXPECT_EQ(welcome->DefaultLink(), welcome->lblFinish);
    EXPECT_TRUE(welcome->lblFinish->font().bold());
    EXPECT_FALSE(welcome->lblNext->font().bold());
    prompt->administrator({S("Boss"), S("BOSS"), S("secret"), S("secret")});
    enter();
    EXPECT_EQ(welcome->result(), QDialog::Accepted);
    EXPECT_EQ(company(path, "CompNo"), S("K-7"));
    EXPECT_EQ(company(path, "CompName"), S("Keys Ltd"));
}

// The company file is named by the "..." button alone: Tab goes from the
// company's name past the file's box to the button and back, and the box
// looks read-only (the grey of a box that takes no typing) and takes none.
TEST_F(WelcomeTest, TabPassesOverTheReadOnlyCompanyFilename) {
    const QString path = dir.file(S("books/tab.zqv"));
    browseTo = path;
    welcome->show();
    QApplication::setActiveWindow(welcome.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(welcome.get()));
    QTest::keyClick(welcome.get(), Qt::Key_N);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(welcome->WizardPage(), 1);
    ASSERT_EQ(QApplication::focusWidget(), welcome->edCompNo);

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget* from;
        QWidget* to;
    } steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, welcome->edCompNo, welcome->edCompName},
        {Qt::Key_Tab, Qt::NoModifier, welcome->edCompName, welcome->btnBrowseFile},
        {Qt::Key_Backtab, Qt::ShiftModifier, welcome->btnBrowseFile, welcome->edCompName},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.from->objectName().toStdString());
        ASSERT_EQ(QApplication::focusWidget(), step.from);
        QTest::keyClick(step.from, step.key, step.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), step.to);
    }
    QTest::keyClick(welcome->edCompName, Qt::Key_Tab);
    QTest::keyClick(welcome->btnBrowseFile, Qt::Key_Space);
    EXPECT_EQ(welcome->edFileName->text(), path);

    EXPECT_TRUE(welcome->edFileName->isReadOnly());
    EXPECT_EQ(welcome->edFileName->focusPolicy() & Qt::TabFocus, 0);
    EXPECT_EQ(welcome->edFileName->palette().color(QPalette::Active, QPalette::Base),
              QApplication::palette(welcome->edFileName).color(QPalette::Disabled, QPalette::Base));
    EXPECT_NE(welcome->edCompName->palette().color(QPalette::Active, QPalette::Base),
              welcome->edFileName->palette().color(QPalette::Active, QPalette::Base));
    // Clicked into, it still takes no typing.
    QTest::mouseClick(welcome->edFileName, Qt::LeftButton);
    QTest::keyClicks(welcome->edFileName, S("typed.zqv"));
    EXPECT_EQ(welcome->edFileName->text(), path);
}

// With company files to open, the first page's Enter opens the list of
// them, where Enter opens the one chosen.
TEST_F(WelcomeTest, EnterOpensTheRecentFileChosen) {
    const QString path = companyFile("recent.zqv", {user("clerk")});
    ASSERT_TRUE(openAs(path, "clerk"));
    frm->CompanyFileChanged(false);
    dm().DisconnectCompanyFile();
    welcome->show();
    QApplication::setActiveWindow(welcome.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(welcome.get()));
    EXPECT_EQ(welcome->DefaultLink(), welcome->lblOpen);
    QTest::keyClick(welcome.get(), Qt::Key_Return);
    ASSERT_EQ(welcome->Page(), TfrmWelcome::TPage::Open);
    prompt->logOn(S("clerk"), S("secret"));
    QTest::keyClick(welcome->lvRecent, Qt::Key_Return);
    EXPECT_EQ(welcome->result(), QDialog::Accepted);
    EXPECT_TRUE(frm->CompanyOpen());
}

// The splash goes as soon as the welcome screen, the first window of the
// start-up, shows; a menu or a tooltip over it is no window of its own.
TEST_F(WelcomeTest, TheSplashGoesWhenTheFirstWindowShows) {
    TfrmSplash splash;
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    QMenu menu;
    menu.addAction(S("&Open"));
    menu.popup(splash.geometry().center());
    EXPECT_TRUE(splash.isVisible());
    menu.close();

    welcome->show();
    EXPECT_FALSE(splash.isVisible());
    // The keys go to the welcome screen, which the splash no longer hides.
    QApplication::setActiveWindow(welcome.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(welcome.get()));
    QTest::keyClick(welcome.get(), Qt::Key_N);
    EXPECT_EQ(welcome->Page(), TfrmWelcome::TPage::Wizard);
    EXPECT_FALSE(splash.isVisible());
}

// The home pane behind the welcome screen says whether a company file is
// open: not while a log-on to another file was cancelled (the file that
// was open is closed meanwhile), again once that file is back.
TEST_F(WelcomeTest, TheHomePaneSaysWhenNoCompanyFileIsOpen) {
    // The page the program ships.
    AppPaths().InfoFile = dir.file(S("Info/Info.zqi"));
    ASSERT_TRUE(QDir().mkpath(dir.file(S("Info"))));
    ASSERT_TRUE(QFile::copy(S(TALLIVEX_SOURCE_DIR "/resources/Info/Info.html"),
                            TfrmInfo::InfoPage(AppPaths())));
    frm->Registry().Register<TfrmInfo>(13);
    frm->UpdateCommands();
    const QString first = companyFile("first.zqv", {user("clerk")});
    const QString second = companyFile("second.zqv", {user("temp")});
    openShown(first, "clerk");
    auto* info = frm->Switcher().FormAs<TfrmInfo>(13);
    ASSERT_NE(info, nullptr);
    const QString open = S("Your company file is open.");
    const QString none = S("No company file is open.");
    EXPECT_TRUE(info->reInfo->toPlainText().contains(open));

    bool checked = false;
    QTimer::singleShot(0, qApp, [&] {
        auto* shown = qobject_cast<TfrmWelcome*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        shown->OpenDialog = [&](const QString&) { return second; };
        prompt->cancelLogOn();
        QTest::keyClick(shown, Qt::Key_B, Qt::AltModifier);
        EXPECT_FALSE(frm->CompanyOpen());
        EXPECT_TRUE(info->reInfo->toPlainText().contains(none));
        EXPECT_FALSE(info->reInfo->toPlainText().contains(open));
        checked = true;
        QTest::keyClick(shown, Qt::Key_C, Qt::AltModifier);
    });
    QTest::keyClick(frm.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(frm->CompanyOpen());
    EXPECT_EQ(AppPaths().DataFile, first);
    EXPECT_TRUE(info->reInfo->toPlainText().contains(open));
}

}  // namespace
