/*
 * Checks the single-instance guard with real processes. A helper program claims a name and prints
 * "first" or "second", and the tests follow its output and exit code. The helpers meet through a
 * lock and a socket in a runtime folder that the fixture sets in the environment, so SetUp has to
 * run before a helper starts or a guard is built. TearDown ends the helpers before that folder is
 * destroyed.
 */
#include "platform/os/single_instance.h"

#include "tests/platform/os/xdg_environment.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace {

const QString kHelper = QStringLiteral(TALLIVEX_SINGLE_INSTANCE_HELPER);

// Each test runs the helpers in a runtime folder of its own.
class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override { env.set("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path())); }

    void TearDown() override {
        for (QProcess* p : started) {
            p->kill();
            p->waitForFinished(5000);
            delete p;
        }
    }

    QProcess* start() {
        auto* p = new QProcess;
        // The list owns the process from here on, so TearDown ends and deletes it even if the
        // start fails; callers must not delete it.
        started.push_back(p);
        p->start(kHelper, {name});
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    // Waits until the process has printed `line`.
    static bool waitForLine(QProcess* p, const QByteArray& line, QByteArray* seen) {
        // 100 rounds of up to 100 ms make a limit of about ten seconds. Lines read on the way are
        // added to seen for the failure message, and lines after the match stay buffered for the
        // next call.
        for (int i = 0; i < 100; ++i) {
            // Buffered lines come first, because waitForReadyRead reports new data only.
            while (p->canReadLine()) {
                const QByteArray l = p->readLine().trimmed();
                *seen += l + ' ';
                if (l == line) {
                    return true;
                }
            }
            // A false result may be a mere timeout; waiting ends early only when the process has
            // also stopped. Its last output is then still read.
            if (!p->waitForReadyRead(100) && p->state() == QProcess::NotRunning) {
                while (p->canReadLine()) {
                    const QByteArray l = p->readLine().trimmed();
                    *seen += l + ' ';
                    if (l == line) {
                        return true;
                    }
                }
                return false;
            }
        }
        return false;
    }

    testsupport::TempDir runtime;
    testsupport::ScopedEnvironment env;
    QString name = QStringLiteral("TALLIVEX_TEST_{4C1E}");
    std::vector<QProcess*> started;
};

TEST_F(SingleInstanceTest, ASecondStartEndsWithZeroAndTheFirstIsAskedToRaise) {
    QByteArray firstOutput;
    QProcess* first = start();
    ASSERT_TRUE(waitForLine(first, "first", &firstOutput)) << firstOutput.constData();

    QProcess* second = start();
    ASSERT_TRUE(second->waitForFinished(15000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(second->readAllStandardOutput().trimmed(), QByteArray("second"));

    // The second start caused this line, while the first process keeps running.
    EXPECT_TRUE(waitForLine(first, "raised", &firstOutput)) << firstOutput.constData();
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, AKilledFirstInstanceDoesNotBlockTheNextStart) {
    QByteArray output;
    QProcess* first = start();
    ASSERT_TRUE(waitForLine(first, "first", &output)) << output.constData();
    first->kill();  // SIGKILL: no chance to clean up
    ASSERT_TRUE(first->waitForFinished(5000));

    // The probe never calls claim(); it serves to learn the paths that the killed helper used
    // under the same name.
    os::SingleInstanceGuard probe(name);
    EXPECT_TRUE(QFileInfo::exists(probe.lockPath()));    // left behind
    EXPECT_TRUE(QFileInfo::exists(probe.socketPath()));  // likewise

    QByteArray nextOutput;
    QProcess* next = start();
    EXPECT_TRUE(waitForLine(next, "first", &nextOutput)) << nextOutput.constData();

    // And the new first instance is guarding again.
    QProcess* third = start();
    ASSERT_TRUE(third->waitForFinished(15000));
    EXPECT_EQ(third->readAllStandardOutput().trimmed(), QByteArray("second"));
}

TEST_F(SingleInstanceTest, TheNameIsPerUserAndLivesInThePrivateRuntimeFolder) {
    os::SingleInstanceGuard guard(name);
    EXPECT_TRUE(guard.socketPath().startsWith(runtime.path() + u'/'));
    // The user's numeric id ends the socket name, so two users with the same program name do not
    // share a socket.
    EXPECT_TRUE(guard.socketPath().endsWith(u'-' + QString::number(::getuid())));
    ASSERT_TRUE(guard.claim());
    EXPECT_TRUE(guard.isFirst());
    EXPECT_TRUE(QFileInfo::exists(guard.socketPath()));
}

}  // namespace
