/*
 * Checks how RegisterFileTypes() claims the program's file types, at a first start and at later
 * ones when another program has taken them over. The fixture works in a sandboxed desktop:
 * firstStart() registers the types, takeOver() gives one to other.desktop or another type name,
 * and ours() asks the desktop who has it. What happens next hangs on the stored answer: "N" asks
 * for the types taken over, "Y" leaves them and "A" takes them back. ScriptedPrompt answers the
 * questions and records them, so tests check both what was asked and what was changed. The last
 * tests cover the desktop entry, other processes, and the question's text.
 */
#include "data/file_associations.h"

#include "data/app_paths.h"
#include "data/messages.h"
#include "data/reg_settings.h"
#include "platform/os/process.h"
#include "platform/os/xdg_desktop.h"
#include "tests/platform/os/xdg_environment.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <deque>

namespace {

const TRegRoot CR = TRegRoot::ClassesRoot;

// Answers the association prompt from a script and records what it was
// asked. An answer may also store the prompt's "do not ask again" choice.
class ScriptedPrompt : public TAssociationPrompt {
  public:
    struct Answer {
        int result;
        QString stores;  // the "AssociateRegistry" value the prompt writes, or empty
    };

    // Keeps a reference, so the settings must outlive the prompt; the fixture declares them in
    // that order.
    explicit ScriptedPrompt(TRegEdit& settings) : settings_(settings) {}

    // Left out, stores is empty and the stored answer stays as it is.
    void answer(int result, const QString& stores = {}) { answers_.push_back({result, stores}); }

    int Ask(TFileType type) override {
        // Recorded before the script is looked at, so an unexpected prompt is listed too.
        asked.push_back(FileTypeInfo(type).extension);
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected prompt for " << asked.back().toStdString();
            // Reports the failure but returns No, so the run goes on without claiming the type and
            // without reading from an empty queue.
            return mrNo;
        }
        const Answer a = answers_.front();
        answers_.pop_front();
        // Written while the prompt is still up, before Ask() returns. RegisterFileTypes() has to
        // notice this change in the middle of its run, not just at the next start.
        if (!a.stores.isEmpty()) {
            settings_.WriteStringValue(CR, TRegEdit::NoAskKey, TRegEdit::NoAskValue, a.stores);
        }
        return a.result;
    }

    QStringList asked;

  private:
    TRegEdit& settings_;
    std::deque<Answer> answers_;
};

class FileAssociations : public ::testing::Test {
  protected:
    // The initialisers depend on each other in declaration order: dir gives the paths, paths go
    // into settings, and settings into prompt. The space in "Program Files" puts the quoting of
    // commands to the test.
    FileAssociations()
        : paths(dir.file(QStringLiteral("Program Files/tallivex")),
                dir.file(QStringLiteral("user"))),
          settings(dir.file(QStringLiteral("Tallivex.ini")), paths),
          prompt(settings) {}

    void SetUp() override {
        // Stops the test before the desktop file is written if the sandbox could not be set up.
        ASSERT_TRUE(sandbox.isValid());
        // Another program that can open the same files.
        ASSERT_TRUE(os::XdgDesktop::writeFileIfChanged(
            sandbox.dataHome() + QStringLiteral("/applications/other.desktop"),
            "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %f\n"));
    }

    // What the desktop says now.
    bool ours(TFileType type) const { return TDesktopAssociations().isOurs(type); }
    QString storedAnswer() const {
        return settings.ReadStringValue(CR, TRegEdit::NoAskKey, TRegEdit::NoAskValue);
    }

    // Another program takes the type over, as the user or its installer
    // would do it.
    void takeOver(TFileType type) {
        const TFileTypeInfo& t = FileTypeInfo(type);
        // Types the program opens are decided by the desktop's default application for their MIME
        // type. The others have no such default, so their owner is the type name stored under the
        // extension.
        if (t.opensInProgram) {
            ASSERT_TRUE(os::XdgDesktop().setDefaultApplication(QStringLiteral("other.desktop"),
                                                               {t.mimeType}));
        } else {
            settings.WriteStringValue(CR, t.extension, QString(), QStringLiteral("Other Template"));
        }
        // A failed ASSERT leaves this helper only; the calling test goes on, already marked as
        // failed.
        ASSERT_FALSE(ours(type));
    }

    // Leaves the types registered and "N" stored, the state in which later starts ask. It uses a
    // prompt of its own, so the fixture's record stays empty for the start under test.
    void firstStart() {
        ScriptedPrompt none(settings);
        settings.RegisterFileTypes(none);
        ASSERT_TRUE(none.asked.isEmpty());
    }

    // Declared first, so it is in place before the other members are built and goes after them.
    testsupport::XdgSandbox sandbox;
    testsupport::TempDir dir;
    TPaths paths;
    TRegEdit settings;
    ScriptedPrompt prompt;
};

TEST_F(FileAssociations, AFirstStartAssociatesEverythingWithoutAskingAndStoresN) {
    settings.RegisterFileTypes(prompt);
    EXPECT_TRUE(prompt.asked.isEmpty());
    EXPECT_EQ(storedAnswer(), QStringLiteral("N"));
    for (const TFileTypeInfo& t : FileTypes()) {
        EXPECT_TRUE(ours(t.type)) << t.extension.toStdString();
        // The empty value name addresses the key's default value, which links the extension to its
        // type name.
        EXPECT_EQ(settings.ReadStringValue(CR, t.extension, QString()), t.typeName);
        EXPECT_TRUE(QFileInfo::exists(TDesktopAssociations().iconFile(t.type)));
    }
    // Program and %1 are quoted separately, so a space in either path does not split the command.
    EXPECT_EQ(settings.ReadStringValue(
                  CR, QStringLiteral("Valdermok Tallivex\\Shell\\Open\\Command"), QString()),
              QStringLiteral("\"") + paths.ProgramFile + QStringLiteral("\" \"%1\""));
    EXPECT_FALSE(settings.KeyExists(CR, QStringLiteral("Valdermok Tallivex\\Shell\\Backup")));
}

TEST_F(FileAssociations, WhenAllIsOursNothingIsAskedAndNothingChanges) {
    firstStart();
    const QStringList written = {
        os::XdgDesktop().mimePackageFile(TDesktopAssociations::PackageName),
        TDesktopAssociations().desktopFile(), os::XdgDesktop().userMimeAppsList()};
    // Setting the files back a day makes a rewrite visible even if it happens at once with the
    // same contents.
    const QDateTime past = QDateTime::currentDateTime().addDays(-1);
    for (const QString& path : written) {
        QFile f(path);
        // Setting a file time needs an open file; ReadWrite keeps the contents, where WriteOnly
        // alone would empty it.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << path.toStdString();
        ASSERT_TRUE(f.setFileTime(past, QFileDevice::FileModificationTime));
    }
    settings.RegisterFileTypes(prompt);
    EXPECT_TRUE(prompt.asked.isEmpty());
    for (const TFileTypeInfo& t : FileTypes()) {
        EXPECT_TRUE(ours(t.type));
    }
    for (const QString& path : written) {
        // Compared in whole seconds, so finer time stamps lost by the file system do not matter.
        EXPECT_EQ(QFileInfo(path).lastModified().secsTo(past), 0) << path.toStdString();
    }
}

TEST_F(FileAssociations, StoredAnswerYNeverAsksButStillCreatesMissingTypes) {
    firstStart();
    settings.WriteStringValue(CR, TRegEdit::NoAskKey, TRegEdit::NoAskValue, QStringLiteral("Y"));
    takeOver(TFileType::Data);
    // Unlike Data, whose key exists but whose owner has changed, Backup now has no key at all. "Y"
    // protects the first case only: a missing type is still created.
    settings.DeleteKeyIfExists(CR, QStringLiteral(".zqb"));  // as if never registered
    ASSERT_FALSE(ours(TFileType::Backup));

    settings.RegisterFileTypes(prompt);
    EXPECT_TRUE(prompt.asked.isEmpty());
    EXPECT_FALSE(ours(TFileType::Data));  // left with the other program
    EXPECT_EQ(os::XdgDesktop().defaultApplication(FileTypeInfo(TFileType::Data).mimeType),
              QStringLiteral("other.desktop"));
    EXPECT_TRUE(ours(TFileType::Backup));
    EXPECT_EQ(storedAnswer(), QStringLiteral("Y"));
}

TEST_F(FileAssociations, StoredAnswerAAssociatesEverythingWithoutAsking) {
    firstStart();
    settings.WriteStringValue(CR, TRegEdit::NoAskKey, TRegEdit::NoAskValue, QStringLiteral("A"));
    for (const TFileTypeInfo& t : FileTypes()) {
        // Taken over first, so that "A" has something to win back; types still ours would pass
        // without any work.
        takeOver(t.type);
    }
    settings.RegisterFileTypes(prompt);
    EXPECT_TRUE(prompt.asked.isEmpty());
    for (const TFileTypeInfo& t : FileTypes()) {
        EXPECT_TRUE(ours(t.type)) << t.extension.toStdString();
    }
}

// The prompt's answers with every type taken over and "N" stored.
struct PromptCase {
    const char* name;
    // Used in the order of the prompts, which follows data, backup, template. A "to all" answer
    // ends the list early.
    std::vector<ScriptedPrompt::Answer> answers;
    QStringList asked;
    bool dataOurs, backupOurs, templateOurs;
};

// GoogleTest finds this by argument lookup, so it has to stay in PromptCase's namespace. Failures
// then show the case's name instead of its raw bytes.
void PrintTo(const PromptCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds GetParam() to the fixture, so the cases can use firstStart(), takeOver() and ours() as they
// are.
class FileAssociationPrompts : public FileAssociations,
                               public ::testing::WithParamInterface<PromptCase> {};

TEST_P(FileAssociationPrompts, ActOnEachAnswer) {
    firstStart();
    // Types that are still ours bring no prompt, so all of them have to change hands first.
    for (const TFileTypeInfo& t : FileTypes()) {
        takeOver(t.type);
    }
    for (const ScriptedPrompt::Answer& a : GetParam().answers) {
        prompt.answer(a.result, a.stores);
    }
    settings.RegisterFileTypes(prompt);
    EXPECT_EQ(prompt.asked, GetParam().asked);
    EXPECT_EQ(ours(TFileType::Data), GetParam().dataOurs);
    EXPECT_EQ(ours(TFileType::Backup), GetParam().backupOurs);
    EXPECT_EQ(ours(TFileType::Template), GetParam().templateOurs);
}

using P = TAssociationPrompt;
// The three flags stand for data, backup and template. In "Yes To All on the second", No leaves
// .zqv with the other program, Yes To All takes .zqb, and .zqt follows without a prompt: two
// extensions asked, and false, true, true.
INSTANTIATE_TEST_SUITE_P(
    Table, FileAssociationPrompts,
    ::testing::Values(
        PromptCase{"each answered",
                   {{P::mrYes, {}}, {P::mrNo, {}}, {P::mrYes, {}}},
                   {".zqv", ".zqb", ".zqt"},
                   true,
                   false,
                   true},
        PromptCase{"Yes To All on the first", {{P::mrYesToAll, {}}}, {".zqv"}, true, true, true},
        PromptCase{"Yes To All on the second",
                   {{P::mrNo, {}}, {P::mrYesToAll, {}}},
                   {".zqv", ".zqb"},
                   false,
                   true,
                   true},
        PromptCase{"No To All on the first", {{P::mrNoToAll, {}}}, {".zqv"}, false, false, false},
        PromptCase{"No To All on the last",
                   {{P::mrYes, {}}, {P::mrYes, {}}, {P::mrNoToAll, {}}},
                   {".zqv", ".zqb", ".zqt"},
                   true,
                   true,
                   false},
        // "Do not ask me again" ticked with No stores "Y": no further prompt.
        PromptCase{
            "do not ask again", {{P::mrNo, QStringLiteral("Y")}}, {".zqv"}, false, false, false}));

TEST_F(FileAssociations, TheDesktopEntryPassesTheFileToTheProgramAndValidates) {
    settings.RegisterFileTypes(prompt);
    const QString entry = TDesktopAssociations().desktopFile();
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The program's path is quoted because it may contain spaces, while %f stays outside the
    // quotes, as desktop entries require for field codes.
    EXPECT_TRUE(
        text.contains(QStringLiteral("\nExec=\"") + paths.ProgramFile + QStringLiteral("\" %f\n")))
        << text.toStdString();
    // The template type is absent: the entry lists just the types the program opens.
    EXPECT_TRUE(
        text.contains(QStringLiteral("\nMimeType=application/x-valdermok-tallivex-data;application/"
                                     "x-valdermok-tallivex-backup;\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nName=Valdermok Tallivex 2001\n")));

    const QString validator = os::findProgram(QStringLiteral("desktop-file-validate"));
    // Comes after the checks of the text, so those run even where the validator is missing.
    if (validator.isEmpty()) {
        GTEST_SKIP() << "desktop-file-validate is not installed";
    }
    const os::ProcessResult r = os::runProgram(validator, {entry});
    // The output must be empty as well, so a remark from the validator fails the test even when it
    // reports success.
    EXPECT_TRUE(r.ok() && r.output.trimmed().isEmpty())
        << r.output.toStdString() << r.errorOutput.toStdString();
}

TEST_F(FileAssociations, ProgramsStartedAfterwardsSeeOurTypes) {
    // Looked for beside the test program itself, so it has to be built into the same directory.
    const QString probe = QCoreApplication::applicationDirPath() + QStringLiteral("/mime_probe");
    if (!QFileInfo::exists(probe)) {
        GTEST_SKIP() << "mime_probe is not built";
    }
    if (os::findProgram(QStringLiteral("update-mime-database")).isEmpty()) {
        GTEST_SKIP() << "update-mime-database is not installed";
    }
    settings.RegisterFileTypes(prompt);
    testsupport::TempDir files;
    QStringList args;
    // The upper-case .ZQB must match like .zqb, and zqv.zqt must go by its last extension. The
    // files stay empty, so the type can come from the name alone.
    for (const char* name : {"ACME.zqv", "ACME 2001-05-01.ZQB", "zqv.zqt"}) {
        QFile f(files.file(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        args << f.fileName();
    }
    QProcess p;
    // Started after the registration, so the probe has no earlier state of the MIME database in
    // memory, as this process might.
    p.start(probe, args);
    ASSERT_TRUE(p.waitForFinished(30000));
    // One line per file in the order of the arguments: MIME type, a tab, then the description.
    EXPECT_EQ(
        QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
        (QStringList{
            QStringLiteral("application/x-valdermok-tallivex-data\tValdermok Tallivex"),
            QStringLiteral("application/x-valdermok-tallivex-backup\tValdermok Tallivex Backup"),
            QStringLiteral("application/x-valdermok-tallivex-template\tValdermok Tallivex "
                           "Database Template")}));
}

TEST_F(FileAssociations, ThePreferencesWayOfWritingKeepsTheDesktopInStep) {
    firstStart();
    // Unticking the data type writes an empty default value.
    settings.WriteStringValue(CR, QStringLiteral(".zqv"), QString(), QString());
    EXPECT_FALSE(ours(TFileType::Data));
    // No default is left at all; the type does not pass to another program.
    EXPECT_EQ(os::XdgDesktop().defaultApplication(FileTypeInfo(TFileType::Data).mimeType),
              QString());
    // The key stays with an empty value. If it were gone, the next start would take the type for
    // one that was missing and create it again.
    EXPECT_TRUE(settings.KeyExists(CR, QStringLiteral(".zqv")));
    // Ticking it again, with the unquoted command.
    settings.WriteStringValue(CR, QStringLiteral(".zqv"), QString(),
                              QStringLiteral("Valdermok Tallivex"));
    settings.WriteStringValue(CR, QStringLiteral("Valdermok Tallivex\\Shell\\Open\\Command"),
                              QString(), settings.OpenCommand(false));
    // The type counts as ours with the unquoted command too, so both forms of OpenCommand() have
    // to be accepted.
    EXPECT_TRUE(ours(TFileType::Data));
    EXPECT_TRUE(settings.ValueEquals(CR, QStringLiteral(".zqv"), QString(),
                                     QStringLiteral("Valdermok Tallivex")));
}

TEST(AssociationQuestion, NamesTheExtensionAndTheProduct) {
    EXPECT_EQ(AssociationQuestion(TFileType::Backup),
              QStringLiteral("Do you wish to associate all files with extension \".zqb\" to\n"
                             "Valdermok Tallivex 2001?"));
    os::ScriptedMessages boxes;
    // Covers the first question alone. The second Ask() finds no answer waiting and must come back
    // as mrNo, so a type is not claimed without a Yes.
    boxes.answer(MessageResult::Yes);
    TMessageBoxAssociationPrompt prompt;
    EXPECT_EQ(prompt.Ask(TFileType::Data), TAssociationPrompt::mrYes);
    EXPECT_EQ(prompt.Ask(TFileType::Template), TAssociationPrompt::mrNo);
    EXPECT_EQ(boxes.last(),
              (os::ShownMessage{MessageKind::Question, AssociationQuestion(TFileType::Template)}));
}

}  // namespace
