/*
 * Checks the scanner's port settings on their way from the choices through the registry to the
 * setup form and the open port. The first test stores and reads choices without the form, the
 * second edits them on it, and the third saves while a port is connected. The fixture opens a
 * company as a user and stands in for the scanner with a pair of pseudo-terminals: bytes written
 * to the host end arrive at the port the program has open. Expectations are read back from the
 * registry, the message boxes shown and the port itself.
 */
#include "app/scanner_input.h"
#include "data/reg_settings.h"
#include "master/barcode_setup_form.h"
#include "platform/serial/scanner_port.h"
#include "tests/app/shell_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

using apptest::S;

class BarcodeSetupTest : public apptest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The form is registered before the company is opened; enter() asks for it by the same
        // number.
        frm->Registry().Register<TfrmBarcodeSetup>(110);
        path = companyFile("company.zqv", {user("clerk", {S("COMPort")})});
        ASSERT_TRUE(openAs(path, "clerk"));
    }
    // The program's port is closed first, while its device still exists, then the host end, and
    // last the process that joins them. Tests that start no scanner skip the last two.
    void TearDown() override {
        frm->ComPort->close();
        if (hostFd >= 0) {
            ::close(hostFd);
        }
        if (socat.state() != QProcess::NotRunning) {
            socat.terminate();
            socat.waitForFinished(5000);
        }
        ShellTest::TearDown();
    }

    // Goes through the menu command as a user would; callers check the result for null before
    // using it.
    TfrmBarcodeSetup* enter() {
        action("miCOMPortSettings")->trigger();
        return frm->Switcher().FormAs<TfrmBarcodeSetup>(110);
    }
    QString stored(const char* name) {
        return RegSettings().ReadStringValue(TRegRoot::CurrentUser, ScannerSettingsKey(), S(name));
    }
    // Tells a value that is absent from one that is stored empty, which stored() alone can't show.
    bool has(const char* name) {
        return RegSettings().ValueExists(TRegRoot::CurrentUser, ScannerSettingsKey(), S(name));
    }

    // A pseudo-terminal pair joined by socat: `device` is the scanner's end.
    bool startScanner() {
        const QString program = QStandardPaths::findExecutable(S("socat"));
        if (program.isEmpty()) {
            return false;
        }
        device = dir.file(S("scanner"));
        const QString host = dir.file(S("host"));
        socat.start(program,
                    {S("pty,raw,echo=0,link=") + device, S("pty,raw,echo=0,link=") + host});
        QElapsedTimer clock;
        clock.start();
        // socat makes the two links some time after it starts, so they are polled for up to 10
        // seconds; qWait keeps the event loop running meanwhile.
        while (!(QFileInfo::exists(device) && QFileInfo::exists(host)) && clock.elapsed() < 10000) {
            QTest::qWait(10);
        }
        // O_NOCTTY keeps the terminal from becoming the controlling one of the test process,
        // O_CLOEXEC keeps the descriptor out of programs it starts.
        hostFd = ::open(QFile::encodeName(host).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        return hostFd >= 0;
    }

    QString path;
    QString device;
    QProcess socat;
    // -1 until startScanner() has opened the host end.
    int hostFd = -1;
};

TEST_F(BarcodeSetupTest, TheStoredValuesRoundTripAsTheListsSpellThem) {
    struct Case {
        const char* name;
        TScannerChoices choices;
        // Whether the store accepts the choices. baud and custom are what the registry holds
        // afterwards, either way.
        bool stored;
        const char* baud;
        int custom;  // 0: no CustomBaudRate value
    };
    const auto with = [](const char* baud, int custom, const char* data = "8",
                         const char* stop = "1") {
        TScannerChoices c;
        c.Port = S("/dev/ttyUSB0");
        c.BaudRate = S(baud);
        c.CustomBaudRate = custom;
        c.DataBits = S(data);
        c.StopBits = S(stop);
        c.Parity = S("Even");
        c.FlowControl = S("Hardware");
        return c;
    };
    // The order matters, because the cases share one registry: the refused third case expects the
    // 19200 left by the second, without a custom rate. The second in turn must remove the 250000
    // stored by the first.
    const Case cases[] = {
        {"custom 250000", with("Custom", 250000), true, "Custom", 250000},
        {"19200 drops the custom rate", with("19200", 250000), true, "19200", 0},
        {"5 with 2 refused", with("9600", 9600, "5", "2"), false, "19200", 0},
        {"5 with 1.5 accepted", with("4800", 9600, "5", "1.5"), true, "4800", 0},
        {"custom 0", with("Custom", 0), true, "Custom", 9600},
        {"custom 1", with("Custom", 1), true, "Custom", 9600},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(StoreScannerChoices(RegSettings(), k.choices), k.stored);
        EXPECT_EQ(stored("BaudRate"), S(k.baud));
        EXPECT_EQ(has("CustomBaudRate"), k.custom != 0);
        if (!k.stored) {
            continue;
        }
        // What comes back may differ from what was given: custom rates of 0 and 1 are both stored
        // as 9600.
        TScannerChoices expected = k.choices;
        if (k.custom != 0) {
            EXPECT_EQ(RegSettings().ReadIntValue(TRegRoot::CurrentUser, ScannerSettingsKey(),
                                                 S("CustomBaudRate")),
                      k.custom);
            expected.CustomBaudRate = k.custom;
        }
        EXPECT_EQ(stored("RxDoneChar"), S("#13"));
        TScannerChoices back = ScannerChoicesFromRegistry(RegSettings());
        if (k.custom == 0) {
            // With a listed rate such as 19200 the given 250000 is dropped, so this field is left
            // out of the comparison.
            back.CustomBaudRate = expected.CustomBaudRate;  // not stored
        }
        EXPECT_EQ(back, expected);
    }
}

TEST_F(BarcodeSetupTest, DefaultThenSaveKeepsThePortAndRefusals) {
    TScannerChoices start;
    start.Port = S("/dev/ttyS7");  // not present here: kept in the list
    start.BaudRate = S("Custom");
    start.CustomBaudRate = 1200;
    start.DataBits = S("7");
    start.Parity = S("Odd");
    start.FlowControl = S("Software");
    ASSERT_TRUE(StoreScannerChoices(RegSettings(), start));

    TfrmBarcodeSetup* f = enter();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(frm->lblHeaderCaption->text(), S("COM Port Settings"));
    // Entering the form loads what is stored, including the port that the machine doesn't have.
    EXPECT_EQ(f->Choices(), start);
    EXPECT_TRUE(f->rxseCustomRate->isEnabled());
    EXPECT_TRUE(f->chkFlowControl->isChecked());
    EXPECT_TRUE(f->rbSoftware->isChecked());
    EXPECT_TRUE(f->chkStatus->isChecked());

    // 5 data bits with 2 stop bits: the warning, nothing stored.
    f->ccbDataBits->setCurrentText(S("5"));
    f->ccbStopBits->setCurrentText(S("2"));
    f->tbSaveClick();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().text,
              S("The use of 5 data bits with 2 stop bits is an invalid combination."));
    // Still the value from the start: the combination is refused before anything is written.
    EXPECT_EQ(stored("DataBits"), S("7"));

    // A custom rate of 0 becomes 9600 when the box is left.
    f->rxseCustomRate->setValue(0);
    // Called directly, in place of moving the focus away from the box.
    f->rxseCustomRateExit();
    EXPECT_EQ(f->rxseCustomRate->value(), 9600);

    // Only changes the form; the save that follows writes the defaults to the registry.
    f->tbDefaultClick();
    EXPECT_FALSE(f->chkFlowControl->isChecked());
    EXPECT_FALSE(f->rxseCustomRate->isEnabled());
    f->tbSaveClick();
    // Still the one warning from before, so this save raised none.
    EXPECT_EQ(boxes.shown().size(), 1u);
    const std::pair<const char*, const char*> expected[] = {
        {"Port", "/dev/ttyS7"}, {"BaudRate", "9600"}, {"DataBits", "8"},
        {"StopBits", "1"},      {"Parity", "None"},   {"FlowControl", "None"}};
    for (const auto& [name, value] : expected) {
        EXPECT_EQ(stored(name), S(value)) << name;
    }
    // The 1200 stored at the start has to be removed, not just ignored, once the rate is no longer
    // custom.
    EXPECT_FALSE(has("CustomBaudRate"));
}

TEST_F(BarcodeSetupTest, SaveReconnectsAConnectedPortAndRxLightsOnData) {
    if (!startScanner()) {
        GTEST_SKIP() << "socat is not installed";
    }
    TScannerChoices start;
    start.Port = device;
    ASSERT_TRUE(StoreScannerChoices(RegSettings(), start));
    // The port is closed at this point, so the toggle opens it with the stored settings.
    frm->ToggleScannerPort();
    ASSERT_TRUE(frm->ComPort->isOpen()) << frm->ComPort->errorString().toStdString();

    TfrmBarcodeSetup* f = enter();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ccbPort->currentText(), device);
    f->ccbBaud->setCurrentText(S("19200"));
    f->tbSaveClick();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(frm->ComPort->isOpen());
    // Read from the open port, not the registry: saving has to reconnect for the new rate to take
    // effect.
    EXPECT_EQ(frm->ComPort->settings().baudRate, 19200);
    EXPECT_TRUE(action("miActivateScanner")->isChecked());

    QLabel* rx = f->Indicators[4];
    EXPECT_FALSE(rx->property("lit").toBool());
    ASSERT_EQ(::write(hostFd, "X1\r", 3), 3);
    QElapsedTimer clock;
    clock.start();
    // The bytes pass through another process and the event loop before the light can react, hence
    // the wait of up to 5 seconds.
    while (!rx->property("lit").toBool() && clock.elapsed() < 5000) {
        QTest::qWait(5);
    }
    EXPECT_TRUE(rx->property("lit").toBool());

    // A port that cannot be opened: the port's reason, the command shows
    // the scanner disconnected.
    f->ccbPort->addItem(S("/dev/no-such-scanner"), S("/dev/no-such-scanner"));
    f->ccbPort->setCurrentIndex(f->ccbPort->count() - 1);
    f->tbSaveClick();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.last().text.contains(S("/dev/no-such-scanner")));
    EXPECT_FALSE(frm->ComPort->isOpen());
    EXPECT_FALSE(action("miActivateScanner")->isChecked());
}

}  // namespace
