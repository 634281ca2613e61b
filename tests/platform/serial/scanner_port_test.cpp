/*
 * Tests ScannerPort against a real terminal device by sending bytes through a socat process and
 * collecting the codes the port signals. The fixture starts socat, waits for both device links,
 * opens the host end itself and then opens the port on the other end. Tests write with send and
 * read back through a signal spy, whose waits run the event loop in which the port receives its
 * data. Tests on the fixture are skipped where socat is not installed; the missing-device test
 * needs no fixture and runs regardless.
 */
#include "platform/serial/scanner_port.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using serial::ScannerPort;
using serial::ScannerPortSettings;

// Two pseudo-terminals joined by socat: the port opens one end as the
// scanner's device, the test writes to the other as the scanner would.
class ScannerPortTest : public ::testing::Test {
  protected:
    // When this skips or fails part way, the test body is not run but TearDown still is, so
    // TearDown has to cope with a process that never started and a descriptor that was never
    // opened.
    void SetUp() override {
        const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        if (socat.isEmpty()) {
            GTEST_SKIP() << "socat is not installed";
        }
        device_ = tmp_.file(QStringLiteral("scanner"));
        const QString host = tmp_.file(QStringLiteral("host"));
        socat_.start(socat, {QStringLiteral("-d"), QStringLiteral("-d"),
                             QStringLiteral("pty,raw,echo=0,link=") + device_,
                             QStringLiteral("pty,raw,echo=0,link=") + host});
        ASSERT_TRUE(socat_.waitForStarted()) << socat_.errorString().toStdString();
        // socat makes the links once both ends exist.
        QElapsedTimer clock;
        clock.start();
        while (!(QFileInfo::exists(device_) && QFileInfo::exists(host)) &&
               clock.elapsed() < 10000) {
            QTest::qWait(10);
        }
        ASSERT_TRUE(QFileInfo::exists(device_) && QFileInfo::exists(host))
            << socat_.readAllStandardError().toStdString();
        // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
        // process, and O_CLOEXEC keeps the descriptor out of programs it starts.
        hostFd_ = ::open(QFile::encodeName(host).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(hostFd_, 0);

        ScannerPortSettings settings;
        settings.portName = device_;
        port_.setSettings(settings);
        ASSERT_TRUE(port_.open()) << port_.errorString().toStdString();
    }

    // The port is closed before socat is stopped, so the device does not vanish under an open
    // port. A socat that ignores terminate for five seconds is killed.
    void TearDown() override {
        port_.close();
        if (hostFd_ >= 0) {
            ::close(hostFd_);
        }
        if (socat_.state() != QProcess::NotRunning) {
            socat_.terminate();
            if (!socat_.waitForFinished(5000)) {
                socat_.kill();
                socat_.waitForFinished();
            }
        }
    }

    // A chunk has to be taken by a single write; a short write fails the test. The assertion
    // leaves only this helper, so the calling test runs on after a failure.
    void send(const QByteArray& bytes) {
        ASSERT_EQ(::write(hostFd_, bytes.constData(), static_cast<size_t>(bytes.size())),
                  bytes.size());
    }

    // The codes signalled once `count` have come (or a generous wait has
    // passed), plus any that follow straight after.
    static QStringList codesAfter(QSignalSpy& spy, qsizetype count) {
        QElapsedTimer clock;
        clock.start();
        while (spy.size() < count && clock.elapsed() < 10000) {
            spy.wait(50);
        }
        // This extra wait gives surplus codes time to arrive, so that they spoil the comparison
        // instead of going unnoticed.
        spy.wait(50);
        QStringList codes;
        for (const QList<QVariant>& args : spy) {
            codes << args.at(0).toString();
        }
        return codes;
    }

    // Declared first and therefore destroyed last, after the port and the process that use the
    // links inside it.
    testsupport::TempDir tmp_;
    QProcess socat_;
    QString device_;
    // Stays -1 until the host end is open, which tells TearDown whether there is anything to
    // close.
    int hostFd_ = -1;
    ScannerPort port_;
};

TEST_F(ScannerPortTest, ACodeWrittenInTwoChunksArrivesAsOneCode) {
    QSignalSpy spy(&port_, &ScannerPort::codeScanned);
    send("ITEM-");
    // The first chunk is read, but no code is complete yet.
    EXPECT_FALSE(spy.wait(200));
    send("0042\r");
    EXPECT_EQ(codesAfter(spy, 1), QStringList{QStringLiteral("ITEM-0042")});
}

struct LineCase {
    const char* label;
    std::vector<QByteArray> chunks;  // written one after another, each read on its own
    QStringList codes;
};

// GoogleTest finds this function through the argument's type and prints the label for a case
// instead of its raw content.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.label;
}

class ScannerPortLines : public ScannerPortTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ScannerPortLines, OneSignalPerCode) {
    const LineCase& c = GetParam();
    QSignalSpy spy(&port_, &ScannerPort::codeScanned);
    for (const QByteArray& chunk : c.chunks) {
        send(chunk);
        // The result is ignored because a chunk need not complete a code. The wait lets the port
        // read this chunk before the next one is written.
        spy.wait(30);
    }
    EXPECT_EQ(codesAfter(spy, c.codes.size()), c.codes);
}

// 70 000 bytes without a line end, in chunks a pseudo-terminal takes at once.
std::vector<QByteArray> overlongThenCode() {
    std::vector<QByteArray> chunks(14, QByteArray(5000, '9'));
    // The first CR ends the overlong line. The code after it must still arrive, so dropping may
    // not go beyond that line end.
    chunks.push_back("\rab-12\r");
    return chunks;
}

const QStringList kTwo{QStringLiteral("4006381333931"), QStringLiteral("ab-12")};

// Empty lines give no signal, which is why CRLF, whole or split between reads, still yields one
// code. In the last two cases the same letter comes as the two bytes C3 A9 and as the single byte
// E9, which is not valid UTF-8 before a space; both must give the same text.
INSTANTIATE_TEST_SUITE_P(
    Endings, ScannerPortLines,
    ::testing::Values(
        LineCase{"CR", {"4006381333931\rab-12\r"}, kTwo},
        LineCase{"LF", {"4006381333931\nab-12\n"}, kTwo},
        LineCase{"CRLF", {"4006381333931\r\nab-12\r\n"}, kTwo},
        LineCase{"CRLF split between reads", {"4006381333931\r", "\nab-12\r", "\n"}, kTwo},
        LineCase{
            "two codes in one write, the second in chunks", {"4006381333931\rab", "-12\r"}, kTwo},
        LineCase{"empty lines ignored", {"\r\n\r\n4006381333931\n\n\rab-12\r\r"}, kTwo},
        LineCase{"overlong line dropped", overlongThenCode(), {QStringLiteral("ab-12")}},
        LineCase{"UTF-8 text", {"Caf\xc3\xa9 7\r"}, {QStringLiteral("Caf\u00e9 7")}},
        LineCase{"Latin-1 text", {"Caf\xe9 7\r"}, {QStringLiteral("Caf\u00e9 7")}}));

TEST_F(ScannerPortTest, CloseDropsAHalfReadCodeAndStopsDelivery) {
    QSignalSpy spy(&port_, &ScannerPort::codeScanned);
    send("HALF");
    // Gives the port time to read the half code, so that the close has something to drop.
    spy.wait(100);
    port_.close();
    EXPECT_FALSE(port_.isOpen());
    send("-DONE\r");
    EXPECT_FALSE(spy.wait(100));

    ASSERT_TRUE(port_.open()) << port_.errorString().toStdString();
    send("NEXT\r");
    // Only NEXT may be in the list: neither HALF from before the close nor -DONE, written while
    // the port was closed, may turn up after reopening.
    EXPECT_EQ(codesAfter(spy, 1), QStringList{QStringLiteral("NEXT")});
}

TEST_F(ScannerPortTest, ADeviceThatGoesAwayClosesThePortWithAMessage) {
    QSignalSpy errors(&port_, &ScannerPort::errorOccurred);
    // With socat gone its pseudo-terminals go too, which to the port looks like an unplugged
    // scanner.
    socat_.kill();
    socat_.waitForFinished();
    ASSERT_TRUE(errors.wait(5000));
    // Leaves time for a repeated report of the same loss; the next line allows just one.
    errors.wait(50);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(port_.isOpen());
    EXPECT_TRUE(errors.at(0).at(0).toString().contains(device_))
        << errors.at(0).at(0).toString().toStdString();
}

TEST_F(ScannerPortTest, AnOpenPortCannotBeOpenedTwice) {
    ScannerPortSettings settings = port_.settings();
    QString error;
    // The fixture's port holds the device at this point, so the check has to fail until that port
    // is closed.
    EXPECT_FALSE(ScannerPort::canOpen(settings, &error));
    EXPECT_TRUE(error.contains(device_)) << error.toStdString();
    port_.close();
    EXPECT_TRUE(ScannerPort::canOpen(settings, &error)) << error.toStdString();
}

TEST(ScannerPortMissing, AMissingDeviceFailsWithAClearMessage) {
    testsupport::TempDir tmp;
    // The port name may be a full path or a bare device name; the message must repeat it as it was
    // given.
    for (const QString& name :
         {tmp.file(QStringLiteral("ttyUSB9")), QStringLiteral("ttyNOSUCH7")}) {
        ScannerPortSettings settings;
        settings.portName = name;
        ScannerPort port;
        port.setSettings(settings);
        QSignalSpy errors(&port, &ScannerPort::errorOccurred);
        EXPECT_FALSE(port.open());
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(port.errorString(),
                  QStringLiteral("The scanner port %1 cannot be opened: the device does not exist.")
                      .arg(name));
        // A failed open is told by its return value and errorString alone, without the
        // errorOccurred signal.
        EXPECT_EQ(errors.size(), 0);
        QString error;
        EXPECT_FALSE(ScannerPort::canOpen(settings, &error));
        EXPECT_EQ(error, port.errorString());
    }
}

}  // namespace
