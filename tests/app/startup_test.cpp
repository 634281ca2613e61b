#include "app/startup.h"
#include "tests/app/shell_fixture.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

namespace {

using apptest::S;
using os::MessageKind;
using os::MessageResult;
using os::ShownMessage;

// The welcome, backup and restore windows, reduced to a record of how they
// were called.
class RecordingWindows : public IShellWindows {
  public:
    explicit RecordingWindows(QStringList& calls) : calls_(calls) {}
    bool Available(TShellWindow) const override { return true; }
    bool ShowWelcome(TfrmMain&, TWelcomeMode mode, const QString& openDataFile) override {
        calls_ << QStringLiteral("welcome %1 %2").arg(int(mode)).arg(openDataFile);
        return true;
    }
    void ShowBackup(TfrmMain& main, bool commandLineMode) override {
        calls_ << QStringLiteral("backup %1 %2")
                      .arg(commandLineMode ? S("command line") : S("menu"))
                      .arg(main.CompanyOpen() ? S("open") : S("connected"));
    }
    void ShowRestore(TfrmMain&, const QString& sourceFile) override {
        calls_ << S("restore ") + sourceFile;
    }

  private:
    QStringList& calls_;
};

class StartupTest : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        frm->SetShellWindows(std::make_unique<RecordingWindows>(calls));
        frm->show();
    }

    TStartupState run(const QStringList& arguments) {
        return RunCommandLine(ParseCommandLine(arguments), *frm);
    }

    QStringList calls;
};

const QString kNotData = S("This is not a valid Valdermok Tallivex 2001 data file.");

TEST_F(StartupTest, ACompanyFileOnTheCommandLineOpensOrEndsTheProgram) {
    const QString good = companyFile("good.zqv", {user("clerk")});
    prompt->logOn(S("clerk"), S("secret"));
    TStartupState state = run({good});
    EXPECT_FALSE(state.StartupAborted);
    EXPECT_EQ(state.CommandLineFile, good);
    EXPECT_EQ(frm->GetActiveModule(), 13);
    EXPECT_TRUE(boxes.shown().empty());

    // Refused inside (here: the log-on cancelled): the program ends
    // without a further word.
    state = run({good});
    EXPECT_TRUE(state.StartupAborted);
    EXPECT_FALSE(state.LeaveAtOnce);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(frm->isVisible());
}

TEST_F(StartupTest, FilesThatCannotBeOpenedAreToldAndEndTheProgram) {
    const QString garbage = dir.file(S("notes.zqv"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    const QString empty = dir.file(S("empty.zqv"));
    QFile(empty).open(QIODevice::WriteOnly);
    const struct {
        const char* name;
        QStringList arguments;
        ShownMessage box;
    } cases[] = {
        {"not a database", {garbage}, {MessageKind::Error, kNotData}},
        {"an empty file", {empty}, {MessageKind::Error, kNotData}},
        {"/B on an empty file", {S("/B"), empty}, {MessageKind::Error, kNotData}},
        {"/B on a file that is not a database", {S("/B"), garbage}, {MessageKind::Error, kNotData}},
        {"/B alone",
         {S("/B")},
         {MessageKind::Information, S("Please pass in the path of the "
                                      "Valdermok Tallivex 2001 data file "
                                      "that you want to backup.")}},
        {"/B on a backup", {S("/b"), S("x.zqb")}, {MessageKind::Information, kNotData}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        const TStartupState state = run(c.arguments);
        EXPECT_TRUE(state.StartupAborted);
        EXPECT_EQ(boxes.shown(), std::vector<ShownMessage>{c.box});
    }

    // A file that is not there is a database error of another kind: it is
    // told with the general text rather than ending in silence.
    boxes.clear();
    const TStartupState state = run({dir.file(S("gone.zqv"))});
    EXPECT_TRUE(state.StartupAborted);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageKind::Error);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(
        S("An error has occurred while trying to open this Valdermok Tallivex 2001 data file. "
          "The error message is:\n\nDbError\n")))
        << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(StartupTest, OtherArgumentsAndBackupFiles) {
    TStartupState state = run({});
    EXPECT_FALSE(state.StartupAborted);
    EXPECT_TRUE(state.CommandLineFile.isEmpty());  // the welcome screen follows

    state = run({S("/x"), S("stock.zqv")});
    EXPECT_FALSE(state.StartupAborted);
    EXPECT_TRUE(state.CommandLineFile.isEmpty());

    // Any other file keeps the welcome screen away; nothing is opened.
    state = run({S("price"), S("list.txt")});
    EXPECT_FALSE(state.StartupAborted);
    EXPECT_EQ(state.CommandLineFile, S("price list.txt"));
    EXPECT_FALSE(frm->CompanyOpen());

    // A backup goes to the restore window, and the program ends after it.
    state = run({S("/tmp/Monday"), S("night.zqb")});
    EXPECT_TRUE(state.StartupAborted);
    EXPECT_EQ(calls, QStringList{S("restore /tmp/Monday night.zqb")});
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(StartupTest, BackupFromTheCommandLineUpgradesTheUsersBeforeTheLogOn) {
    // A file whose users lack the rights of this version.
    const QString path = dir.file(S("older.zqv"));
    usertest::makeOlderCompanyFile(path, 3.00, 3.00, 0);
    {
        db::Connection file;
        file.open(path);
        file.exec(S("UPDATE Users SET Backup = 1 WHERE UserID = 'ADMIN'"));
    }
    std::size_t boxesAtLogOn = 0;
    prompt->onAsk = [&] { boxesAtLogOn = boxes.shown().size(); };
    boxes.answer(MessageResult::Yes);
    prompt->logOn(S("ADMIN"), S("secret"));

    const TStartupState state = run({S("/b"), path});
    EXPECT_TRUE(state.StartupAborted);
    EXPECT_FALSE(state.LeaveAtOnce);
    EXPECT_EQ(calls, QStringList{S("backup command line connected")});
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageKind::WarningQuestion);
    EXPECT_EQ(boxesAtLogOn, 1u);  // the question came first
    db::Connection file;
    file.open(path);
    EXPECT_EQ(file.scalar(S("SELECT Control FROM Version")).toInt(), 1);
    EXPECT_FALSE(frm->isVisible());
}

TEST_F(StartupTest, BackupFromTheCommandLineNeedsItsGateLogOnAndRight) {
    const QString path = dir.file(S("older.zqv"));
    usertest::makeOlderCompanyFile(path, 3.00, 3.00, 0);
    {
        db::Connection file;
        file.open(path);
        usertest::addUser(file, user("clerk"));
    }
    // The upgrade declined: no log-on, no backup.
    boxes.answer(MessageResult::No);
    TStartupState state = run({S("/B"), path});
    EXPECT_TRUE(state.StartupAborted);
    EXPECT_TRUE(prompt->asks.empty());

    // Upgraded, but the log-on is cancelled.
    boxes.answer(MessageResult::Yes);
    state = run({S("/B"), path});
    EXPECT_TRUE(state.StartupAborted);
    EXPECT_EQ(prompt->asks.size(), 1u);

    // A user without the Backup right whose supervisor does not come.
    prompt->logOn(S("clerk"), S("secret"));
    state = run({S("/B"), path});
    EXPECT_TRUE(state.StartupAborted);
    EXPECT_EQ(prompt->asks.back().mode, TPasswordMode::Supervisor);
    EXPECT_TRUE(calls.isEmpty());
}

}  // namespace

namespace {

// The File menu's windows, once they exist.
TEST_F(StartupTest, TheFileMenusWindows) {
    fake({6});
    const QString path = companyFile("company.zqv", {user("clerk", {S("Receive"), S("Restore")})});
    prompt->logOn(S("clerk"), S("secret"));
    ASSERT_TRUE(frm->OpenCompanyFile(path));
    for (const char* name : {"miNewCompany", "miOpenCompany", "miBackup", "miRestore"}) {
        EXPECT_TRUE(frm->Action(S(name))->isEnabled()) << name;
    }

    // Restore keeps the module shown.
    frm->Action(S("miReceive"))->trigger();
    frm->Action(S("miRestore"))->trigger();
    EXPECT_EQ(frm->GetActiveModule(), 6);
    // New Company and Open Company go to the information pane first and
    // tell the welcome screen which file was open.
    frm->Action(S("miOpenCompany"))->trigger();
    EXPECT_EQ(frm->GetActiveModule(), 13);
    frm->Action(S("miReceive"))->trigger();
    frm->Action(S("miNewCompany"))->trigger();
    EXPECT_EQ(frm->GetActiveModule(), 13);
    // Backup needs its right; a cancelled supervisor leaves the module.
    frm->Action(S("miReceive"))->trigger();
    frm->Action(S("miBackup"))->trigger();
    EXPECT_EQ(frm->GetActiveModule(), 6);
    holdOnly({S("Backup")});
    frm->Action(S("miBackup"))->trigger();
    EXPECT_EQ(frm->GetActiveModule(), 13);
    // So does Restore: without it, and with the supervisor's dialog
    // cancelled, no restore window.
    const size_t asked = prompt->asks.size();
    frm->Action(S("miRestore"))->trigger();
    ASSERT_EQ(prompt->asks.size(), asked + 1);
    EXPECT_EQ(prompt->asks.back().mode, TPasswordMode::Supervisor);
    EXPECT_EQ(
        calls,
        (QStringList{S("restore "),
                     QStringLiteral("welcome %1 %2").arg(int(TWelcomeMode::OpenCompany)).arg(path),
                     QStringLiteral("welcome %1 %2").arg(int(TWelcomeMode::NewCompany)).arg(path),
                     S("backup menu open")}));
    EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace

namespace {

// Qt appends an application display name to every window title, which
// would name the product twice; the program's windows get its icon.
TEST(ApplicationLook, NoDisplayNameAndTheProgramsIcon) {
    SetApplicationLook();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_FALSE(QIcon::themeName().isEmpty());
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

}  // namespace
