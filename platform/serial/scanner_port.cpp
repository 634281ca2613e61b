#include "platform/serial/scanner_port.h"

#include <QPointer>
#include <QSerialPortInfo>
#include <QStringDecoder>

#include <utility>

namespace serial {

namespace {

// No scanner sends a code this long; a line that grows beyond it (a device
// that is not a scanner, or one set up without a line end) is dropped up to
// its line end rather than kept without bound or passed on in part.
constexpr qsizetype kMaxCodeLength = 64 * 1024;

QString openFailureText(const QString& portName, QSerialPort::SerialPortError error,
                        const QString& detail) {
    const QString start = QStringLiteral("The scanner port %1 cannot be opened: ").arg(portName);
    switch (error) {
        case QSerialPort::DeviceNotFoundError:
            return start + QStringLiteral("the device does not exist.");
        case QSerialPort::PermissionError:
            return start +
                   QStringLiteral("access is denied, or another program is using the port (%1).")
                       .arg(detail);
        case QSerialPort::OpenError:
            return start + QStringLiteral("the port is already open.");
        case QSerialPort::UnsupportedOperationError:
            return start +
                   QStringLiteral("the device does not accept these settings (%1).").arg(detail);
        default:
            return start + detail;
    }
}

}  // namespace

ScannerPort::ScannerPort(QObject* parent) : QObject(parent), port_(new QSerialPort(this)) {
    connect(port_, &QSerialPort::readyRead, this, &ScannerPort::readAvailable);
    connect(port_, &QSerialPort::errorOccurred, this, &ScannerPort::handleError);
    connect(port_, &QSerialPort::bytesWritten, this, &ScannerPort::txActivity);
}

ScannerPort::~ScannerPort() {
    close();
}

void ScannerPort::setSettings(const ScannerPortSettings& settings) {
    settings_ = settings;
}

bool ScannerPort::open() {
    close();
    error_.clear();
    port_->setPortName(settings_.portName);
    port_->setBaudRate(settings_.baudRate);
    port_->setDataBits(settings_.dataBits);
    port_->setParity(settings_.parity);
    port_->setStopBits(settings_.stopBits);
    port_->setFlowControl(settings_.flowControl);
    if (!port_->open(QIODevice::ReadWrite)) {
        error_ = openFailureText(settings_.portName, port_->error(), port_->errorString());
        port_->clearError();
        return false;
    }
    // Scanners are read with the modem lines down, as the program always
    // did. Pseudo-terminals and some adapters have no such lines; that is
    // no reason to refuse the port.
    port_->setDataTerminalReady(false);
    if (settings_.flowControl != QSerialPort::HardwareControl) {
        port_->setRequestToSend(false);
    }
    port_->clearError();
    port_->clear(QSerialPort::Input);
    return true;
}

void ScannerPort::close() {
    if (port_->isOpen()) {
        port_->close();
    }
    pending_.clear();
    overlong_ = false;
}

bool ScannerPort::isOpen() const {
    return port_->isOpen();
}

bool ScannerPort::canOpen(const ScannerPortSettings& settings, QString* error) {
    ScannerPort probe;
    probe.setSettings(settings);
    const bool ok = probe.open();
    if (error) {
        *error = probe.errorString();
    }
    probe.close();
    return ok;
}

QStringList ScannerPort::availablePorts() {
    QStringList ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ports << info.systemLocation();
    }
    ports.sort();
    return ports;
}

LineStates ScannerPort::lineStates() {
    LineStates lines;
    if (!port_->isOpen()) {
        return lines;
    }
    const QSerialPort::PinoutSignals pins = port_->pinoutSignals();
    // Devices without modem lines (pseudo-terminals) refuse the question;
    // that is no failure of the port.
    port_->clearError();
    lines.cts = pins.testFlag(QSerialPort::ClearToSendSignal);
    lines.dsr = pins.testFlag(QSerialPort::DataSetReadySignal);
    lines.rlsd = pins.testFlag(QSerialPort::DataCarrierDetectSignal);
    return lines;
}

void ScannerPort::readAvailable() {
    const QByteArray data = port_->readAll();
    QPointer<ScannerPort> self(this);
    if (!data.isEmpty()) {
        emit rxActivity();
        if (!self) {
            return;
        }
    }
    for (char c : data) {
        // CR, LF and CRLF all end a code: the LF of a CRLF merely ends an
        // empty line, and empty lines are not codes.
        if (c == '\r' || c == '\n') {
            const QByteArray line = std::exchange(pending_, QByteArray());
            if (!std::exchange(overlong_, false)) {
                emitLine(line);
            }
            // A receiver may close or delete the port on a code.
            if (!self || !port_->isOpen()) {
                return;
            }
            continue;
        }
        if (pending_.size() >= kMaxCodeLength) {
            pending_.clear();
            overlong_ = true;
        }
        if (!overlong_) {
            pending_.append(c);
        }
    }
}

void ScannerPort::emitLine(const QByteArray& line) {
    if (line.isEmpty()) {
        return;
    }
    // Scanners send ASCII, and UTF-8 or a Latin code page for anything else;
    // text that is not valid UTF-8 is taken as Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString code = utf8.decode(line);
    if (utf8.hasError()) {
        code = QString::fromLatin1(line);
    }
    emit codeScanned(code);
}

void ScannerPort::handleError(QSerialPort::SerialPortError error) {
    // Only a failure of the open port concerns the owner; failures of open()
    // are reported by its result. A device that goes away shows as a
    // resource error, or (a pseudo-terminal whose other end closed, some USB
    // adapters) as reads that return nothing over and over: either way the
    // port is of no more use, and keeping it open would spin on the reads.
    if ((error != QSerialPort::ResourceError && error != QSerialPort::ReadError) ||
        !port_->isOpen()) {
        return;
    }
    port_->clearError();
    close();
    emit errorOccurred(
        QStringLiteral("The scanner port %1 stopped working: the device was disconnected or "
                       "failed.")
            .arg(settings_.portName));
}

}  // namespace serial
