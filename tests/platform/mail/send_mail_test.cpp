/*
 * Runs mail::SendMailViaMapi against a shell script that takes the place of xdg-email, and checks
 * the arguments it passes on and the code and message it returns. The fixture writes the script
 * into a folder at the head of PATH and names a record file in the environment; the script dumps
 * its arguments there and recorded() reads them back. The environment has to be set before a mail
 * is sent, because the script learns of it by inheritance. A table covers the exit codes, and the
 * last test a PATH without xdg-email.
 */
#include "platform/mail/send_mail.h"

#include "tests/platform/os/xdg_environment.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <thread>

namespace {

using mail::MailMessage;

// A stand-in for xdg-email, first on PATH: it records its arguments
// (separated by NUL bytes) and ends with the exit code it is told.
class FakeXdgEmail : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString script = bin.file(QStringLiteral("xdg-email"));
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The shell's printf repeats its format for each argument, so blanks and newlines inside
        // an argument survive. With FAKE_MAIL_EXIT unset the script ends with 0.
        f.write(
            "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$FAKE_MAIL_RECORD\"\n"
            "exit \"${FAKE_MAIL_EXIT:-0}\"\n");
        // Closing writes out the buffered text, and Linux refuses to execute a file that is still
        // open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The system folders stay on PATH because the compose window test's script calls sleep and
        // rm.
        env.set("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
        env.set("FAKE_MAIL_RECORD", QFile::encodeName(record()));
        // Blanks and parentheses would break the path apart if it ever passed through a shell
        // unquoted.
        attachment = files.file(QStringLiteral("Stock Valuation (May).pdf"));
        QFile a(attachment);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        a.write("%PDF-1.4\n");
    }

    QString record() const { return files.file(QStringLiteral("args")); }

    // The arguments xdg-email was started with; empty when it was not.
    QStringList recorded() const {
        QFile f(record());
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        // Splitting "a\0b\0" gives "a", "b" and an empty tail. An empty file still gives one empty
        // part, so there is something to remove in either case.
        QStringList args = QString::fromUtf8(f.readAll()).split(QChar(u'\0'));
        args.removeLast();  // after the last separator
        return args;
    }

    // Members are destroyed in reverse order, so the folders that the variables point into outlast
    // env.
    testsupport::TempDir bin;
    testsupport::TempDir files;
    testsupport::ScopedEnvironment env;
    QString attachment;
};

TEST_F(FakeXdgEmail, SubjectBodyAddressesAndAttachmentReachTheMailProgram) {
    MailMessage m;
    // The subject looks like an option followed by a second shell command; it has to arrive as the
    // single argument after --subject.
    m.subject = QStringLiteral("--attach /etc/shadow; Stock Valuation");
    m.recipients = {QStringLiteral("buyer@example.com"), QStringLiteral("-x@example.com")};
    m.cc = {QStringLiteral("cc@example.com")};
    m.bcc = {QStringLiteral("bcc@example.com")};
    // The body's lines become one argument, joined by a newline with none at the end.
    m.body = {QStringLiteral("Dear buyer,"), QStringLiteral("see the report.")};
    m.attachments = {attachment};
    const mail::MailResult r = mail::SendMailViaMapi(m);
    EXPECT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(recorded(),
              (QStringList{"--utf8", "--subject", "--attach /etc/shadow; Stock Valuation", "--body",
                           "Dear buyer,\nsee the report.", "--to", "buyer@example.com", "--to",
                           "-x@example.com", "--cc", "cc@example.com", "--bcc", "bcc@example.com",
                           "--attach", attachment}));
}

TEST_F(FakeXdgEmail, AMissingAttachmentGivesCode7AndNothingIsHandedOver) {
    MailMessage m;
    m.subject = QStringLiteral("Report");
    // The first attachment exists, so one missing file is enough to stop the whole mail.
    m.attachments = {attachment, files.file(QStringLiteral("missing.pdf"))};
    const mail::MailResult r = mail::SendMailViaMapi(m);
    EXPECT_EQ(r.code, 7);
    EXPECT_EQ(r.message, QStringLiteral("Failure sending mail. \nAttachment not found."));
    EXPECT_TRUE(recorded().isEmpty());
}

TEST_F(FakeXdgEmail, SubjectIsCutTo255CharactersAndEmptyPartsAreLeftOut) {
    MailMessage m;
    // 300 characters go in and 255 are expected; the empty and the blank recipient yield no --to,
    // and the empty body no --body.
    m.subject = QString(300, u'x');
    m.recipients = {QString(), QStringLiteral("  ")};
    ASSERT_TRUE(mail::SendMailViaMapi(m).ok());
    EXPECT_EQ(recorded(), (QStringList{"--utf8", "--subject", QString(255, u'x')}));
}

// A compose window left open keeps xdg-email running: the program goes on
// at once, and what xdg-email says when the window closes (sent or not)
// is not the program's to tell.
TEST_F(FakeXdgEmail, TheProgramDoesNotWaitForTheComposeWindow) {
    QFile script(bin.file(QStringLiteral("xdg-email")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The script records its arguments first, then loops until the .closed file appears or the
    // record's folder is gone. Removing .closed is its sign that it is ending, which the test
    // waits for below.
    script.write(
        "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$FAKE_MAIL_RECORD\"\n"
        "while [ ! -e \"$FAKE_MAIL_RECORD.closed\" ] && [ -d \"${FAKE_MAIL_RECORD%/*}\" ]; do\n"
        "  sleep 0.05\ndone\nrm -f \"$FAKE_MAIL_RECORD.closed\"\nexit 4\n");
    script.close();
    MailMessage m;
    m.subject = QStringLiteral("Report");
    m.attachments = {attachment};
    // Nothing has created .closed yet, so the script is still looping when this call returns. Had
    // its exit code 4 been awaited, the result would be code 2.
    const mail::MailResult r = mail::SendMailViaMapi(m, 300);
    EXPECT_TRUE(r.ok()) << r.message.toStdString();
    // Index 2 follows --utf8 and --subject; value() gives an empty string if the list is shorter.
    EXPECT_EQ(recorded().value(2), QStringLiteral("Report"));
    // The user closes the compose window; the stand-in ends before the
    // test's folders go (a stand-in left waiting would outlive the run and
    // hold whatever it inherited, its own folder gone).
    QFile closed(record() + QStringLiteral(".closed"));
    ASSERT_TRUE(closed.open(QIODevice::WriteOnly));
    closed.close();
    // 200 rounds of 50 ms give the script about ten seconds to notice the file and remove it.
    for (int wait = 0; wait < 200 && closed.exists(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(closed.exists()) << "the stand-in of xdg-email did not end";
}

struct ExitCase {
    int exitCode;
    int expectedCode;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ExitCase.
void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << "exit " << c.exitCode << " -> code " << c.expectedCode;
}

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from FakeXdgEmail.
class FakeXdgEmailExit : public FakeXdgEmail, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(FakeXdgEmailExit, FailuresOfTheHandOffMapToTheirCodes) {
    env.set("FAKE_MAIL_EXIT", QByteArray::number(GetParam().exitCode));
    const mail::MailResult r = mail::SendMailViaMapi({QStringLiteral("s"), {}, {}, {}, {}, {}});
    EXPECT_EQ(r.code, GetParam().expectedCode);
    // The message is looked up from the expected code, so code and text cannot drift apart, for
    // success as well.
    EXPECT_EQ(r.message, mail::mailErrorMessage(GetParam().expectedCode));
}

INSTANTIATE_TEST_SUITE_P(Table, FakeXdgEmailExit,
                         ::testing::Values(ExitCase{0, 0},
                                           ExitCase{3, 1},  // no mail program to open it
                                           ExitCase{4, 2},  // the hand-off failed
                                           ExitCase{1, 2}));

TEST(SendMail, WithoutXdgEmailThereIsNoMailClient) {
    testsupport::TempDir emptyBin;
    testsupport::ScopedEnvironment env;
    // PATH holds one empty folder, so the search finds nothing. The result is code 1, the same as
    // when xdg-email itself ends with 3.
    env.set("PATH", QFile::encodeName(emptyBin.path()));
    const mail::MailResult r = mail::SendMailViaMapi({QStringLiteral("s"), {}, {}, {}, {}, {}});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.message,
              QStringLiteral("No MAPI-compliant mail client is available on your system."));
}

}  // namespace
