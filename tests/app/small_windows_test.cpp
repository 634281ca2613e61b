/*
 * Drives the association prompt, the about box, the information pane, the progress window and the
 * opening of help through clicks and direct calls. The shared fixture gives each test its own
 * program folder and settings file, records the message boxes, and swaps the desktop opener for
 * one that only notes the addresses. A test writes the page files it needs before the window or
 * call that reads them. It then compares the widgets, the stored answer, the opened addresses and
 * the boxes with what is expected.
 */
#include "app/about_box.h"
#include "app/associate_registry_form.h"
#include "app/help.h"
#include "app/info_form.h"
#include "app/progress_ani.h"
#include "data/app_context.h"
#include "data/messages.h"
#include "platform/os/message_service.h"
#include "tests/app/module_fakes.h"
#include "tests/platform/os/xdg_environment.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>

#include <vector>

namespace {

using os::MessageKind;
using os::ShownMessage;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The program in a folder of the test's own: its Help/ and Info/ are made
// by the tests. Addresses handed to the desktop are recorded.
class SmallWindowsTest : public ::testing::Test {
  protected:
    // The paths are made before the settings, because TRegEdit is built from *context.paths.
    SmallWindowsTest() {
        context.paths =
            std::make_unique<TPaths>(dir.file(S("program/tallivex")), dir.file(S("user")));
        context.settings = std::make_unique<TRegEdit>(dir.file(S("Tallivex.ini")), *context.paths);
        // SetDesktopOpener returns the opener it replaces, which is kept for the destructor. The
        // true returned by the lambda reports the address as opened, so callers take the path of a
        // working desktop.
        previous = SetDesktopOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
    }
    // The recording lambda holds this, so it must be taken out before the fixture goes; left in
    // place, a later call would write into a destroyed list.
    ~SmallWindowsTest() override { SetDesktopOpener(previous); }

    // Makes the missing folders first and replaces a file that is already there, which lets a test
    // change a page halfway through. The content is complete on disk on return, as the QFile
    // closes when it leaves scope. A failed ASSERT leaves only this helper, not the calling test.
    void writeFile(const QString& path, const QByteArray& content) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QString storedAnswer() {
        return RegSettings().ReadStringValue(TRegRoot::ClassesRoot, TRegEdit::NoAskKey,
                                             TRegEdit::NoAskValue);
    }

    // Declared first and so destroyed last: the folder outlives the settings object that has its
    // file in it.
    testsupport::TempDir dir;
    AppContext context;
    os::ScriptedMessages boxes;
    QStringList opened;
    TDesktopOpener previous;
};

// ---- the association prompt

TEST_F(SmallWindowsTest, TheAssociationPromptStoresWhatItsBoxSays) {
    // With the box clear the stored answer is N whichever button is pressed. With it ticked, Yes,
    // No and No to all store Y, and only Yes to all stores A.
    const struct {
        const char* button;
        bool ticked;
        int result;
        const char* stored;
    } cases[] = {
        {"btnYes", false, TAssociationPrompt::mrYes, "N"},
        {"btnYes", true, TAssociationPrompt::mrYes, "Y"},
        {"btnNo", true, TAssociationPrompt::mrNo, "Y"},
        {"btnNoToAll", true, TAssociationPrompt::mrNoToAll, "Y"},
        {"btnNoToAll", false, TAssociationPrompt::mrNoToAll, "N"},
        {"btnYesToAll", true, TAssociationPrompt::mrYesToAll, "A"},
        {"btnYesToAll", false, TAssociationPrompt::mrYesToAll, "N"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.ticked ? " ticked" : " clear"));
        // Puts the stored answer back to N for each row. Otherwise the Y of the second row would
        // still be there in the third, which expects Y as well, and would hide a button that
        // stores nothing.
        RegSettings().WriteStringValue(TRegRoot::ClassesRoot, TRegEdit::NoAskKey,
                                       TRegEdit::NoAskValue, S("N"));
        TfrmAssociateRegistry prompt;
        prompt.SetupBackupFileQuestion();
        prompt.show();
        // Ticked after show(), because showing the window sets the box from the stored answer.
        prompt.chkNoAsk->setChecked(c.ticked);
        prompt.findChild<QPushButton*>(S(c.button))->click();
        EXPECT_EQ(prompt.result(), c.result);
        EXPECT_EQ(storedAnswer(), S(c.stored));
    }
}

TEST_F(SmallWindowsTest, TheAssociationPromptAsksForEachType) {
    TfrmAssociateRegistry prompt;
    EXPECT_EQ(prompt.windowTitle(), S("Associate Registry"));
    const struct {
        // A pointer to the setup method, so that one and the same window is set up for the three
        // types in turn and each call has to replace the text and picture of the one before.
        void (TfrmAssociateRegistry::*setup)();
        const char* extension;
        int picture;
    } types[] = {
        {&TfrmAssociateRegistry::SetupDataFileQuestion, ".zqv", 0},
        {&TfrmAssociateRegistry::SetupBackupFileQuestion, ".zqb", 1},
        {&TfrmAssociateRegistry::SetupTemplateFileQuestion, ".zqt", 2},
    };
    for (const auto& t : types) {
        (prompt.*t.setup)();
        EXPECT_EQ(prompt.lblMessage->text(),
                  S("Do you wish to associate all files with extension \"") + S(t.extension) +
                      S("\" to\nValdermok Tallivex 2001?"));
        EXPECT_EQ(prompt.Picture(), t.picture);
    }
    // Opened while "Y" is stored, the box is ticked.
    RegSettings().WriteStringValue(TRegRoot::ClassesRoot, TRegEdit::NoAskKey, TRegEdit::NoAskValue,
                                   S("Y"));
    prompt.show();
    EXPECT_TRUE(prompt.chkNoAsk->isChecked());
    prompt.hide();

    // As the start-up check uses it: modal, its button's result back;
    // closed with Escape it counts as No and stores nothing.
    TAssociateRegistryPrompt ask;
    // Ask does not return until its window is closed, so the click is queued beforehand and runs
    // from the window's own event loop. Called without it, Ask would wait for a user.
    QTimer::singleShot(0, qApp, [] {
        auto* shown = qobject_cast<TfrmAssociateRegistry*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        shown->btnYesToAll->click();
    });
    EXPECT_EQ(ask.Ask(TFileType::Template), TAssociationPrompt::mrYesToAll);
    // The Y stored above ticked the box when the window opened, and Yes to all with a ticked box
    // stores A.
    EXPECT_EQ(storedAnswer(), S("A"));
    QTimer::singleShot(0, qApp, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(ask.Ask(TFileType::Data), TAssociationPrompt::mrNo);
    EXPECT_EQ(storedAnswer(), S("A"));
}

// ---- the about box

TEST_F(SmallWindowsTest, TheAboutBox) {
    TfrmAbout box;
    FillAboutBox(box);
    EXPECT_EQ(box.windowTitle(), S("About Valdermok Tallivex 2000"));
    const QTextDocument* text = box.rxreLicence->document();
    // Fatal, since the checks below read the first fragment of blocks 0 and 2, which must exist.
    ASSERT_EQ(text->blockCount(), 3);
    EXPECT_EQ(text->findBlockByNumber(0).text(), S("Valdermok Tallivex 2001"));
    EXPECT_EQ(text->findBlockByNumber(1).text(), QString());
    EXPECT_EQ(text->findBlockByNumber(2).text(), S("Version 3.00"));
    EXPECT_EQ(text->findBlockByNumber(0).begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_NE(text->findBlockByNumber(2).begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(box.rxreLicence->textCursor().position(), 0);
    EXPECT_EQ(box.lblHomePageCaption->text(), S("Homepage :"));
    EXPECT_EQ(box.lblEmailCaption->text(), S("Email          :"));
    EXPECT_EQ(box.lblClose->toolTip(), S("Close About window"));

    QTest::mouseClick(box.lblHomePage, Qt::LeftButton);
    QTest::mouseClick(box.lblEmail, Qt::LeftButton);
    // The home page goes out as it is, the mail address with mailto: put before it, in the order
    // of the two clicks.
    EXPECT_EQ(opened, (QStringList{ProductHomePage, S("mailto:") + ProductInquiryAddress}));

    box.show();
    QTest::mouseClick(box.lblClose, Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    box.show();
    // Sent to the licence text rather than to the window, so Escape has to close the box even when
    // the text receives the key.
    QTest::keyClick(box.rxreLicence, Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible());
}

// ---- the information pane

TEST_F(SmallWindowsTest, TheInformationPaneReadsItsPageOnce) {
    const QString page = TfrmInfo::InfoPage(AppPaths());
    EXPECT_EQ(page, dir.file(S("program/Info/Info.html")));
    writeFile(page,
              "<html><body><p>Spring offer</p>"
              "<a href=\"https://www.valdermok.example/tallivex/\">home</a></body></html>");
    fakes::Bench bench;
    bench.switcher.Registry().Register<TfrmInfo>(13);
    // A second module, so that the pane can be left and come back to further down.
    bench.fake(1);
    bench.switcher.ShowModule(13);
    EXPECT_EQ(bench.main.caption, S("Infomercial"));
    EXPECT_TRUE(bench.journal.trace.contains(S("header image 22")));
    auto* info = bench.switcher.FormAs<TfrmInfo>(13);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->reInfo->toPlainText().contains(S("Spring offer")));
    EXPECT_EQ(info->lblHeader->text(), S("Place your ad here..."));
    EXPECT_EQ(bench.docked(), S("pnlInfo"));

    // Back again later: the same page, not read again.
    writeFile(page, "<p>Summer offer</p>");
    bench.switcher.ShowModule(1);
    bench.switcher.ShowModule(13);
    // The same pointer shows that the form was kept while module 1 was up, not made again; that is
    // why the old text is still in it.
    EXPECT_EQ(bench.switcher.FormAs<TfrmInfo>(13), info);
    EXPECT_TRUE(info->reInfo->toPlainText().contains(S("Spring offer")));

    info->reInfoLinkClick(QUrl(ProductHomePage));
    info->reInfoLinkClick(QUrl(S("mailto:someone@example.org")));
    // The second link named a different address, yet the mail goes to ProductInquiryAddress: for a
    // mailto link the pane does not use the address written in the page.
    EXPECT_EQ(opened, (QStringList{ProductHomePage, S("mailto:") + ProductInquiryAddress}));
}

TEST_F(SmallWindowsTest, AMissingInformationPageLeavesThePaneEmpty) {
    // No page is written here, so the Info folder itself is absent too. The module must still
    // become the active one, and without a message box.
    fakes::Bench bench;
    bench.switcher.Registry().Register<TfrmInfo>(13);
    bench.switcher.ShowModule(13);
    EXPECT_EQ(bench.switcher.GetActiveModule(), 13);
    EXPECT_TRUE(bench.switcher.FormAs<TfrmInfo>(13)->reInfo->toPlainText().isEmpty());
    EXPECT_TRUE(boxes.shown().empty());
}

// ---- the progress window

TEST_F(SmallWindowsTest, TheProgressWindow) {
    TfrmProgressAni progress;
    EXPECT_EQ(progress.gbProgress->title(), S("Progress"));
    EXPECT_EQ(progress.dxfpbMain->maximum(), 100);
    progress.SetProgress(30);
    progress.StepIt();
    EXPECT_EQ(progress.dxfpbMain->value(), 31);
    progress.Restart(7);
    EXPECT_EQ(progress.dxfpbMain->value(), 0);
    EXPECT_EQ(progress.dxfpbMain->maximum(), 7);
    progress.ShowNow();
    EXPECT_TRUE(progress.isVisible());
    progress.close();  // only hides
    EXPECT_FALSE(progress.isVisible());
    progress.SetProgress(9);  // past the end: held at the maximum
    EXPECT_EQ(progress.dxfpbMain->value(), 7);

    // The one window of the program, as the upgrade drives it.
    TfrmProgressAni& shared = frmProgressAni();
    // Two calls give the same object, so the reference taken above can be used to watch what the
    // upgrade's progress does.
    EXPECT_EQ(&shared, &frmProgressAni());
    TProgressAniProgress upgrade;
    upgrade.Show(S("Upgrading"), 3);
    upgrade.StepIt();
    EXPECT_TRUE(shared.isVisible());
    EXPECT_EQ(shared.gbProgress->title(), S("Upgrading"));
    EXPECT_EQ(shared.dxfpbMain->value(), 1);
    upgrade.Close();
    EXPECT_FALSE(shared.isVisible());

    // Many steps move the bar in visible slices, and the last one shows
    // the end.
    upgrade.Show(S(""), 10000);
    EXPECT_EQ(shared.gbProgress->title(), S("Progress"));
    for (int i = 0; i < 9999; ++i) {
        upgrade.StepIt();
    }
    // The bar may lag behind the count between slices: after 9999 steps it may stand up to 49
    // short, at 9950. The 10000th step must bring it to the exact end.
    EXPECT_GE(shared.dxfpbMain->value(), 9950);
    upgrade.StepIt();
    EXPECT_EQ(shared.dxfpbMain->value(), 10000);
    upgrade.Close();
}

// ---- help

TEST_F(SmallWindowsTest, TheHelpOpensInTheBrowserOrIsMissing) {
    ShowHelpContents();
    EXPECT_EQ(boxes.shown(),
              (std::vector<ShownMessage>{
                  {MessageKind::Information, S("Tallivex.html could not be located.")}}));
    // The file is looked for before the desktop is asked, so a missing one leads to the box and no
    // address is handed on.
    EXPECT_TRUE(opened.isEmpty());

    writeFile(dir.file(S("program/Help/Tallivex.html")), "<p>Help</p>");
    ShowHelpContents();
    EXPECT_EQ(opened, QStringList{QUrl::fromLocalFile(HelpContentsFile()).toString()});
    // Still the one box from the first call; opening the help adds none.
    EXPECT_EQ(boxes.shown().size(), 1u);
}

// Without a browser the desktop's opener (xdg-open) tells at once that
// nothing opens web pages; the user is told where the help file is.
TEST_F(SmallWindowsTest, WithoutABrowserTheHelpSaysSoAndNamesItsFile) {
    writeFile(dir.file(S("program/Help/Tallivex.html")), "<p>Help</p>");
    testsupport::TempDir bin;
    writeFile(bin.file(S("xdg-open")), "#!/bin/sh\nexit 3\n");
    // A newly written file is not executable, and the opener could not be run without this.
    QFile(bin.file(S("xdg-open")))
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    testsupport::ScopedEnvironment env;
    // The folder made here is the whole PATH, so no real opener of the machine can be found and
    // start a browser. The script still runs, as it names its shell by full path.
    env.set("PATH", QFile::encodeName(bin.path()));
    // Takes the fixture's recorder out for this test; the destructor puts the earlier opener back
    // all the same.
    SetDesktopOpener({});  // the desktop's own, as in the program
    ShowHelpContents();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageKind::Information);
    EXPECT_EQ(boxes.shown()[0].text, HelpNotOpenedText(HelpContentsFile()));
    // Checked apart from the comparison above, which takes its expected text from
    // HelpNotOpenedText itself and so would not notice if that text left the path out.
    EXPECT_TRUE(boxes.shown()[0].text.contains(HelpContentsFile()));
}

}  // namespace
