// The command line's backup and restore with the real windows: each window
// is driven from a timer while it runs modally.

#include "app/backup_form.h"
#include "app/command_link.h"
#include "app/restore_form.h"
#include "platform/zip/zip_archive.h"
#include "tests/app/shell_fixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include <functional>

namespace {

using apptest::S;

class CommandLineWindowsTest : public apptest::ShellTest {
  protected:
    TStartupState run(const QStringList& arguments) {
        return RunCommandLine(ParseCommandLine(arguments), *frm);
    }

    // Runs `step` on the modal window of type T once it is up, then closes
    // whatever modal window is left, so that a test never hangs.
    template <class T>
    void whenShown(std::function<void(T&)> step) {
        QTimer::singleShot(0, qApp, [this, step] {
            if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
                ++shown;
                step(*window);
            }
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
        });
    }

    int shown = 0;
};

TEST_F(CommandLineWindowsTest, SlashBShowsTheBackupWindowInCommandLineModeAndEnds) {
    const QString path = companyFile("company.zqv", {user("clerk", {S("Backup")})});
    const QString archive = dir.file(S("nightly.zqb"));
    prompt->logOn(S("clerk"), S("secret"));
    frm->show();
    whenShown<TfrmBackup>([&](TfrmBackup& window) {
        EXPECT_TRUE(window.CommandLineMode);
        window.edZipFileName->setText(archive);
        window.lblBackup->Click();
        window.lblClose->Click();
    });
    const TStartupState state = run({S("/b"), path});
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(state.StartupAborted);
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(boxes.last().text, S("This backup process has completed successfully."));
    EXPECT_TRUE(QFileInfo::exists(archive));
    // Nothing reopened, nothing logged: the program ends here.
    EXPECT_FALSE(dm().InvDatabase.isOpen());
    db::Connection file;
    file.open(path);
    EXPECT_EQ(file.scalar(S("SELECT count(*) FROM Log")).toInt(), 0);
}

TEST_F(CommandLineWindowsTest, ABackupFileFillsTheRestoreWindowAndEnds) {
    const QString company = companyFile("company.zqv");
    QDir().mkpath(dir.file(S("My backups")));
    const QString archive = dir.file(S("My backups/Monday night.zqb"));
    ASSERT_TRUE(archive::createArchive(archive, company, S("plomvira")).ok());
    const QString out = dir.file(S("out"));

    frm->show();
    QString source;
    QPoint offCentre;
    whenShown<TfrmRestore>([&](TfrmRestore& window) {
        source = window.edSourceFile->text();
        offCentre = window.frameGeometry().center() - frm->frameGeometry().center();
        window.edDestDir->setText(out);
        window.lblRestore->Click();
    });
    // The blanks of an unquoted path split it; it is joined again.
    const TStartupState state = run(archive.split(QLatin1Char(' ')));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(source, archive);
    // Over the main window, like every dialog (on the screen while the
    // main window is not shown yet).
    EXPECT_LE(offCentre.manhattanLength(), 2);
    EXPECT_TRUE(state.StartupAborted);
    EXPECT_FALSE(frm->isVisible());
    EXPECT_TRUE(QFileInfo::exists(out + S("/company.zqv")));

    // Closed without a restore, the program ends all the same.
    frm->show();
    whenShown<TfrmRestore>([](TfrmRestore&) {});
    EXPECT_TRUE(run({archive}).StartupAborted);
    EXPECT_EQ(shown, 2);
}

}  // namespace
